// The object manager's transfer commands reach their work: the map-export
// starters pass their device and mode, the pairing windows start, and the
// container commands answer an empty selection.
#include "app/Prompt.h"
#include "gui/MobileExport/WinMobileDeviceExportDialog.h"
#include "gui/ObjectManager/WinObject.h"
#include "MobileDeviceExport/RapiHelper.h"
#include "tests/gui/GuiTestSupport.h"
#include "tests/gui/ObjectManagerSupport.h"

#include "tests/services/FakePhone.h"

#include <gtest/gtest.h>

#include <memory>
#include <tuple>

namespace {

// A device that answers but holds nothing.
class AnyDevice : public RapiDevice {
public:
    bool connect() override { return true; }
    void disconnect() override {}
    quint32 fileAttributes(const QString&) override { return Missing; }
    bool createDirectory(const QString&) override { return false; }
    bool deleteFile(const QString&) override { return false; }
    std::unique_ptr<QIODevice> openFile(const QString&, QIODevice::OpenMode) override { return nullptr; }
    QStringList registrySubkeys(const QString&) override { return {}; }
    QString registryString(const QString&, const QString&) override { return {}; }
};

}  // namespace

TEST(ObjMgrTransfers, CommandsReachTheirWork)
{
    test::ensureApplication();
    objmgr_test::resetProject();
    RecordingPrompt prompt;
    auto w = std::make_unique<WinObject>();
    WinMobileDeviceExportDialog* dialog = WinMobileDeviceExportDialog::instance();
    dialog->setupForTarget(0, 0);

    // Mode 2 needs a Windows CE device: without one the warning, no export.
    w->slotExportMapToFalkDevice();
    EXPECT_EQ(dialog->targetCode(), 0);
    ASSERT_EQ(prompt.boxes().size(), 1);
    AnyDevice device;
    RapiHelper::instance().setDevice(&device);
    struct Row {
        void (WinObject::*slot)();
        int device, mode;
    };
    for (const Row& r : {Row{&WinObject::slotExportMapToFalkDevice, 2, 2}, Row{&WinObject::slot_Becker_Map2Mobile, 2, 3},
                         Row{&WinObject::slotNavadMap2Mobile, 13, 3}, Row{&WinObject::slotLC2GoExportMapToPC, 1, 1}}) {
        (w.get()->*r.slot)();
        EXPECT_EQ(dialog->targetCode(), r.device);
        EXPECT_EQ(dialog->exportMode(), r.mode);
    }
    RapiHelper::instance().setDevice(nullptr);

    // The phone link dialogs (searching on the loopback): top-level, hidden until their command opens
    // them on the search page.
    phonetest::FakeNetwork phoneNet;
    Connection::setInstance(phoneNet.link.get());
    for (auto [slot, dialogOf, title] :
         {std::tuple{&WinObject::slot_IPhoneConnect, &WinObject::iPhoneConnect, "Verbindung zum iPhone"},
          std::tuple{&WinObject::slot_AndroidConnect, &WinObject::androidConnect, "Verbindung zu Android"}}) {
        WinAndroidIPhoneConnect* phone = (w.get()->*dialogOf)();
        ASSERT_NE(phone, nullptr);
        EXPECT_EQ(phone->parent(), nullptr);
        EXPECT_FALSE(phone->isVisible());
        (w.get()->*slot)();
        EXPECT_TRUE(phone->isVisible());
        EXPECT_EQ(phone->windowTitle(), QString::fromUtf8(title));
        EXPECT_EQ(phone->stackedWidget->currentIndex(), WinAndroidIPhoneConnect::SearchPage);
        phone->hide();
    }
    w.reset();
    Connection::setInstance(nullptr);
    w = std::make_unique<WinObject>();

    prompt.clear();
    w->slotPackContainer();
    ASSERT_EQ(prompt.boxes().size(), 1);
    EXPECT_EQ(prompt.boxes()[0].text, "Keine Objekte für den Export ausgewählt.");
    prompt.clear();
    w->slotExportTourForVantaPulsorII();
    ASSERT_EQ(prompt.boxes().size(), 1);
    EXPECT_EQ(prompt.boxes()[0].text, "Es muß ein Linienobjekt ausgewählt sein.");
}
