// The device and app selector: its pages and target buttons, "Zurück" and
// the keys, the Garmin flag, and every action reaching its object-manager
// command (maps: the export dialog with the target and mode of the command)
// after hiding the window and unchecking the main window's action.
#include "gui/MobileExport/WinMobileSelect.h"
#include "gui/ObjectManager/WinObject.h"
#include "tests/gui/MobileExportDialogSupport.h"
#include "tests/gui/ObjectManagerSupport.h"
#include "tests/services/FakePhone.h"

#include <QAction>
#include <QKeyEvent>
#include <QToolButton>

using namespace exporttest;

namespace {

class SelectTest : public ExportTest {
protected:
    void SetUp() override {
        ExportTest::SetUp();
        objmgr_test::resetProject();
        owned_ = std::make_unique<QAction>();
        owned_->setCheckable(true);
        select_ = std::make_unique<WinMobileSelect>();
        select_->setMobileAction(owned_.get());
        WinMobileDeviceExportDialog::setInstance(dialog_.get());
        // The phone links search on the loopback, never by broadcast.
        Connection::setInstance(phoneNet_.link.get());
    }
    void TearDown() override {
        select_.reset();
        objects_.reset();
        Connection::setInstance(nullptr);
        owned_.reset();
        WinMobileDeviceExportDialog::setInstance(nullptr);
        ExportTest::TearDown();
    }
    // The enabled target buttons as their bits.
    int enabledBits() const {
        int bits = 0;
        const struct {
            QToolButton* b;
            int bit;
        } buttons[] = {
            {select_->buttonIPhone, 0x2000}, {select_->buttonPDA, 0x1},     {select_->buttonLowrance, 0x20},
            {select_->buttonFalk, 0x2},      {select_->buttonIBEX, 0x1000}, {select_->buttonAndroid, 0x4000},
            {select_->buttonTeasi, 0x10000}, {select_->buttonXPlova, 0x40}, {select_->buttonMyNav, 0x400},
            {select_->buttonNavad, 0x8000},  {select_->buttonGPS, 0x100}};
        for (const auto& b : buttons)
            if (b.b->isEnabled()) bits |= b.bit;
        return bits;
    }
    void open() {
        select_->show();
        owned_->setChecked(true);
    }
    // The main window's mobile action (made after the application).
    std::unique_ptr<QAction> owned_;
    std::unique_ptr<WinMobileSelect> select_;
    std::unique_ptr<WinObject> objects_;
    phonetest::FakeNetwork phoneNet_;
};

}  // namespace

TEST_F(SelectTest, PagesAndBack) {
    EXPECT_TRUE(select_->deviceChoiceShown());
    EXPECT_TRUE(select_->stackedWidget->isHidden());
    EXPECT_TRUE(select_->line_2->isHidden());
    EXPECT_EQ(enabledBits(), 0x1f563);
    const struct {
        QToolButton* button;
        int bit, page;
    } rows[] = {{select_->buttonPDA, 0x1, 0},        {select_->buttonFalk, 0x2, 1},
                {select_->buttonLowrance, 0x20, 2},  {select_->buttonXPlova, 0x40, 3},
                {select_->buttonGPS, 0x100, 4},      {select_->buttonMyNav, 0x400, 5},
                {select_->buttonIBEX, 0x1000, 6},    {select_->buttonNavad, 0x8000, 7},
                {select_->buttonAndroid, 0x4000, 8}, {select_->buttonTeasi, 0x10000, 9}};
    for (const auto& r : rows) {
        SCOPED_TRACE(r.button->objectName().toStdString());
        open();
        r.button->click();
        EXPECT_FALSE(select_->deviceChoiceShown());
        EXPECT_EQ(enabledBits(), r.bit);
        EXPECT_FALSE(select_->stackedWidget->isHidden());
        EXPECT_FALSE(select_->line_2->isHidden());
        EXPECT_EQ(select_->stackedWidget->currentIndex(), r.page);
        // "Zurück": the device choice again, the window still open ...
        select_->buttonClose->click();
        EXPECT_TRUE(select_->deviceChoiceShown());
        EXPECT_EQ(enabledBits(), 0x1f563);
        EXPECT_TRUE(select_->stackedWidget->isHidden());
        EXPECT_TRUE(select_->isVisible());
        EXPECT_TRUE(owned_->isChecked());
        // ... and a second time it closes.
        select_->buttonClose->click();
        EXPECT_FALSE(select_->isVisible());
        EXPECT_FALSE(owned_->isChecked());
    }

    // Escape is "Zurück"; other keys do nothing.
    open();
    select_->slotFalk();
    for (int key : {Qt::Key_Return, Qt::Key_Space, Qt::Key_A, Qt::Key_Backspace}) {
        QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier);
        QCoreApplication::sendEvent(select_.get(), &press);
        EXPECT_TRUE(press.isAccepted());
        EXPECT_FALSE(select_->deviceChoiceShown());
        EXPECT_TRUE(select_->isVisible());
    }
    QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
    QCoreApplication::sendEvent(select_.get(), &escape);
    EXPECT_TRUE(select_->deviceChoiceShown());
    EXPECT_TRUE(select_->isVisible());
    QCoreApplication::sendEvent(select_.get(), &escape);
    EXPECT_FALSE(select_->isVisible());
    EXPECT_FALSE(owned_->isChecked());
}

TEST_F(SelectTest, ShowAndCloseSignals) {
    QList<bool> seen;
    QObject::connect(select_.get(), &WinMobileSelect::sigShow, [&](bool on) { seen << on; });
    QObject::connect(select_.get(), &WinMobileSelect::sigClose, [&](bool on) { seen << on; });
    select_->show();
    select_->close();
    EXPECT_EQ(seen, (QList<bool>{true, false}));
}

// The Garmin map export is offered only with the product's flag; the
// Garmin tour buttons always.
TEST_F(SelectTest, GarminFlag) {
    select_->showDeviceChoice();
    EXPECT_FALSE(select_->b_Garmin_Map2Mobile->isEnabled());
    EXPECT_TRUE(select_->b_Garmin_Export->isEnabled());
    EXPECT_TRUE(select_->b_Garmin_Import->isEnabled());
    useProduct("<GARMINGPSMAPEXPORT>True</GARMINGPSMAPEXPORT>");
    select_->showDeviceChoice();
    EXPECT_TRUE(select_->b_Garmin_Map2Mobile->isEnabled());
}

// Every action hides the window and unchecks the action first; the map
// actions open the export dialog with their target and mode.
TEST_F(SelectTest, ActionsReachTheirCommands) {
    ScriptedPrompt prompt;
    useProduct("<GARMINGPSMAPEXPORT>True</GARMINGPSMAPEXPORT>");
    objects_ = std::make_unique<WinObject>();
    select_->setObjectManager(objects_.get());
    device();
    select_->showDeviceChoice();
    bool hiddenFirst = true;
    prompt.onExec = [&](QDialog&) {
        hiddenFirst = hiddenFirst && !select_->isVisible() && !owned_->isChecked();
        return int(QDialog::Rejected);
    };
    WinMobileSelect* s = select_.get();
    const struct {
        QToolButton* button;
        int target, mode;
    } maps[] = {
        {s->b_LC2Go_Map2PDA, 1, 2},       {s->b_LC2Go_Map2PC, 1, 1},        {s->b_Falk_Map2Mobile, 2, 2},
        {s->b_Falk_Map2PC, 2, 1},         {s->b_Lowrance_Map2Mobile, 6, 3}, {s->b_Lowrance_Map2PC, 6, 1},
        {s->b_Xplova_Map2Mobile, 5, 2},   {s->b_Xplova_Map2PC, 5, 1},       {s->b_MyNav_Map2Mobile, 9, 2},
        {s->b_MyNav_Map2MobileUSB, 9, 3}, {s->b_MyNav_Map2PC, 9, 1},        {s->b_Garmin_Map2Mobile, 7, 3},
        {s->b_IBEX_Map2Mobile, 10, 3},    {s->b_IBEX_Map2PC, 10, 1},        {s->b_Navad_Map2Mobile, 13, 3},
        {s->b_Teasi_Map2Mobile, 14, 3},   {s->b_Android_Map2PC, 12, 1},
    };
    for (const auto& m : maps) {
        SCOPED_TRACE(m.button->objectName().toStdString());
        dialog_->setupForTarget(0, 0);
        open();
        m.button->click();
        EXPECT_FALSE(select_->isVisible());
        EXPECT_FALSE(owned_->isChecked());
        EXPECT_EQ(dialog_->targetCode(), m.target);
        EXPECT_EQ(dialog_->exportMode(), m.mode);
    }
    EXPECT_TRUE(hiddenFirst);

    // The other actions: the tour transfers answer the empty selection, the
    // phone links start at once (iPhone without a page).
    prompt.clear();
    for (QToolButton* b :
         {s->b_Falk_Export, s->b_Lowrance_Export, s->b_Xplova_Export, s->b_Garmin_Export, s->b_IBEX_Export,
          s->b_Teasi_Export, s->b_Navad_Export, s->b_LC2Go, s->b_Falk_Import, s->b_Lowrance_Import,
          s->b_Xplova_Import, s->b_Garmin_Import, s->b_IBEX_Import, s->b_Navad_Import, s->b_Teasi_Import,
          s->b_GPS_AssistentGarmin, s->b_Android_WLAN, s->buttonIPhone}) {
        SCOPED_TRACE(b->objectName().toStdString());
        open();
        b->click();
        EXPECT_FALSE(select_->isVisible());
        EXPECT_FALSE(owned_->isChecked());
    }
    EXPECT_TRUE(prompt.texts().contains("Es wurden keine Objekte für den Export ausgewählt / selektiert."));
    EXPECT_TRUE(
        prompt.texts().contains("Es wurde kein Garmin-GPS gefunden.\nÜberprüfen Sie die Verbindung zwischen "
                                "Gerät und PC\noder nutzen Sie den "
                                "manuellen GPX-Import."));
    // Both phone link dialogs were opened on their search page.
    for (WinAndroidIPhoneConnect* phone : {objects_->iPhoneConnect(), objects_->androidConnect()}) {
        EXPECT_TRUE(phone->isVisible());
        EXPECT_EQ(phone->stackedWidget->currentIndex(), WinAndroidIPhoneConnect::SearchPage);
        phone->hide();
    }
}
