// The track import and the PC/device file sync dialogs.
#include "gui/MobileExport/PDAWidget.h"
#include "gui/MobileExport/SyncWidget.h"

#include "app/Prompt.h"
#include "tests/gui/GuiTestSupport.h"
#include "tests/gui/MobileExportFixtures.h"

#include <QPushButton>

#include <gtest/gtest.h>

using namespace mobiletest;

namespace {

// Drives the import dialog and the two-pane sync dialog over temporary folders that stand for the
// PC and the device. The fixture builds both trees and installs the PC tree as the sole volume; a
// test that wants a device registers one with the RapiHelper singleton, from which the dialogs
// reach it. Tests then open rows, pick or double-click them, and check emitted paths, copied files
// and recorded message boxes. Both singletons hold plain pointers, so what they point to has to be
// withdrawn before it goes away.
class DeviceDialogTest : public ::testing::Test {
protected:
    // The application comes first, since Qt widgets cannot exist without one. device_ is created
    // but not registered here, so a test starts disconnected until it calls setDevice().
    void SetUp() override {
        test::ensureApplication();
        root_ = QString::fromStdString(dir_.path());
        pc_ = makePcTree(root_);
        makeDeviceTree(root_, device_);
        volumes_.list = {{pc_, false}};
        MountedVolumeProvider::install(&volumes_);
    }
    // Unregisters device and volumes before deleting device_, so neither singleton is left with a
    // pointer to a dead object when the next test starts.
    void TearDown() override {
        RapiHelper::instance().setDevice(nullptr);
        MountedVolumeProvider::install(nullptr);
        delete device_;
    }
    static void open(QTreeWidgetItem* item) { item->setExpanded(true); }
    // Goes through the item's own tree, so selecting in one pane leaves the other pane's current
    // row alone. The item must sit in a tree; a null from childNamed() would crash here.
    static void select(QTreeWidgetItem* item) { item->treeWidget()->setCurrentItem(item); }

    test::TempDir dir_;
    QString root_, pc_;
    Device* device_ = nullptr;
    Volumes volumes_;
};

}  // namespace

TEST_F(DeviceDialogTest, TrackImportWithoutDevice) {
    RecordingPrompt prompt;
    PDAWidget dialog(nullptr);
    QtDirectoryBrowser* b = dialog.browser();
    ASSERT_EQ(b->topLevelItemCount(), 1);
    EXPECT_EQ(top(*b, 0)->path(), PDAWidget::AppTrackFolder);
    EXPECT_EQ(top(*b, 0)->text(0), "Tracks");
    // The parentheses around the list are needed: the preprocessor would otherwise split the macro
    // arguments at the commas inside the braces.
    EXPECT_EQ(b->columnMap(), (QList<int>{0, 1, 2, 4, 8}));
    EXPECT_FALSE(b->dragDropEnabled());
    EXPECT_FALSE(b->copyPasteEnabled());
    EXPECT_EQ(dialog.size(), QSize(400, 480));

    EXPECT_FALSE(dialog.openDevice());
    EXPECT_FALSE(dialog.isVisible());
    ASSERT_EQ(prompt.boxes().size(), 1);
    EXPECT_EQ(prompt.boxes()[0].title, "Fehler");
    EXPECT_EQ(prompt.boxes()[0].text, "Es konnte keine Verbindung zum mobilen Gerät hergestellt werden.");
}

TEST_F(DeviceDialogTest, TrackImportEmitsGpxFilesPerMode) {
    // route.gpx and ROUTE.GPX become two rows only on a file system that tells case apart.
    put(root_ + "/dev/Storage Card/RoamlyPND/Tracks/route.gpx");
    for (const char* name : {"ROUTE.GPX", "a.Gpx", "route.gpx.bak"})
        put(root_ + "/dev/Storage Card/RoamlyPND/Tracks/" + name);
    QDir().mkpath(root_ + "/dev/Storage Card/RoamlyPND/Tracks/ordner.gpx");
    // Registered ahead of the dialog, because the root rows are counted right after construction,
    // before openDevice().
    RapiHelper::instance().setDevice(device_);
    RecordingPrompt prompt;
    // A list of device folders: only the existing ones get a root.
    const QStringList folders{"\\Storage Card\\Fehlt", "\\Storage Card\\RoamlyPND\\Tracks"};
    PDAWidget dialog(nullptr, {}, &folders);
    QtDirectoryBrowser* b = dialog.browser();
    ASSERT_EQ(b->topLevelItemCount(), 1);
    QStringList emitted;
    QList<PDAWidget::TransferMode> modes;
    QObject::connect(&dialog, &PDAWidget::sigFileSelected, [&](QString* path, PDAWidget::TransferMode mode) {
        // Copies the text while the signal is being delivered, so the test does not depend on how
        // long the pointer stays valid.
        emitted.append(*path);
        modes.append(mode);
    });
    EXPECT_TRUE(dialog.openDevice());
    EXPECT_TRUE(dialog.isVisible());
    open(top(*b, 0));
    struct Case {
        const char* name;
        bool emits;
    };
    const Case device[] = {{"route.gpx", true},
                           {"ROUTE.GPX", true},
                           {"a.Gpx", true},
                           {"route.gpx.bak", false},
                           {"ordner.gpx", false}};
    for (const Case& c : device) {
        // Cleared per case so that each double-click is judged alone. modes keeps growing: after
        // the loop it holds three entries, the first from route.gpx.
        emitted.clear();
        dialog.slotItemDoubleClicked(childNamed(top(*b, 0), c.name));
        EXPECT_EQ(emitted, c.emits ? QStringList{QString("\\Storage Card\\RoamlyPND\\Tracks\\") + c.name}
                                   : QStringList{})
            << c.name;
    }
    EXPECT_EQ(modes.value(0), PDAWidget::RapiTransfer);
    // No row under the double-click: the call just has to return without crashing.
    dialog.slotItemDoubleClicked(nullptr);
    dialog.close();

    // Drive mode: PC rows, a folder named like a GPX file counts too; no
    // device is needed.
    RapiHelper::instance().setDevice(nullptr);
    QDir().mkpath(pc_ + "/Data/alt.gpx");
    PDAWidget drive(nullptr);
    drive.setDeviceMode(PDAWidget::DriveTransfer);
    drive.setStartPaths({pc_ + "/Data"});
    QObject::connect(&drive, &PDAWidget::sigFileSelected, [&](QString* path, PDAWidget::TransferMode mode) {
        emitted.append(*path);
        modes.append(mode);
    });
    EXPECT_TRUE(drive.openDevice());
    open(top(*drive.browser(), 0));
    // Both dialogs write to the same lists. Without clearing modes, value(0) would still be the
    // RapiTransfer of the first dialog.
    emitted.clear();
    modes.clear();
    drive.slotItemDoubleClicked(childNamed(top(*drive.browser(), 0), "a.gpx"));
    drive.slotItemDoubleClicked(childNamed(top(*drive.browser(), 0), "alt.gpx"));
    drive.slotItemDoubleClicked(childNamed(top(*drive.browser(), 0), "Tracks"));
    EXPECT_EQ(emitted, (QStringList{pc_ + "/Data/a.gpx", pc_ + "/Data/alt.gpx"}));
    EXPECT_EQ(modes.value(0), PDAWidget::DriveTransfer);
    drive.close();
}

TEST_F(DeviceDialogTest, SyncDestinationsBothWays) {
    RapiHelper::instance().setDevice(device_);
    SyncWidget sync(nullptr);
    QtDirectoryBrowser* pc = sync.pcPane();
    QtDirectoryBrowser* dev = sync.devicePane();
    QtDirectoryBrowserItem* start = top(*pc, 0);
    open(start);
    QtDirectoryBrowserItem* data = childNamed(start, "Data");
    open(data);
    QtDirectoryBrowserItem* a = childNamed(data, "a.gpx");
    QtDirectoryBrowserItem* root = top(*dev, 0);
    open(root);
    QtDirectoryBrowserItem* card = childNamed(root, "Storage Card");
    open(card);
    QtDirectoryBrowserItem* ro = childNamed(card, "ro.gpx");
    QtDirectoryBrowserItem* tracks = childNamed(card, "Tracks");

    struct Case {
        QtDirectoryBrowserItem *source, *target;
        QString destination;
    };
    // An empty destination means the pair is refused. A file as target stands for its folder:
    // a.gpx onto ro.gpx gives "\Storage Card\a.gpx". The device root must not double the
    // separator.
    const Case toDevice[] = {
        {a, root, "\\a.gpx"}, {a, card, "\\Storage Card\\a.gpx"}, {a, ro, "\\Storage Card\\a.gpx"},
        {data, card, ""},  // a folder as source
        {a, a, ""},        // a destination on the PC
        {nullptr, card, ""},
    };
    for (const Case& c : toDevice)
        EXPECT_EQ(SyncWidget::deviceDestination(c.source, c.target), c.destination);
    const Case toPc[] = {
        {ro, start, pc_ + "/ro.gpx"},
        {ro, data, pc_ + "/Data/ro.gpx"},
        {ro, a, pc_ + "/Data/ro.gpx"},
        {tracks, data, ""},  // a device folder as source
        {ro, card, ""},
    };
    for (const Case& c : toPc) EXPECT_EQ(SyncWidget::pcDestination(c.source, c.target), c.destination);

    // ">>" copies and shows the new row; "<<" the other way.
    RecordingPrompt prompt;
    select(a);
    select(card);
    sync.leftToRightButton()->click();
    // QFile::size() is 0 for a missing file, so the 3 bytes here and the 5 below prove both that
    // the file exists and that its content arrived.
    EXPECT_EQ(QFile(root_ + "/dev/Storage Card/a.gpx").size(), 3);
    EXPECT_NE(childNamed(card, "a.gpx"), nullptr);
    open(tracks);
    select(childNamed(tracks, "t1.gpx"));
    select(start);
    sync.rightToLeftButton()->click();
    EXPECT_EQ(QFile(pc_ + "/t1.gpx").size(), 5);
    EXPECT_NE(childNamed(start, "t1.gpx"), nullptr);
    // A wrong selection is ignored.
    select(tracks);
    sync.rightToLeftButton()->click();
    EXPECT_FALSE(QFileInfo::exists(pc_ + "/Tracks"));
    EXPECT_TRUE(prompt.boxes().isEmpty());
}

TEST_F(DeviceDialogTest, SyncRefreshAndButtonsDuringACopy) {
    // A device that looks at the dialog while a copy writes to it.
    class Watching : public Device {
    public:
        using Device::Device;
        std::unique_ptr<QIODevice> openFile(const QString& path, QIODevice::OpenMode mode) override {
            // watch is empty until the copy is prepared, so files opened earlier leave no entry in
            // seen.
            if (watch) seen.append(watch());
            return Device::openFile(path, mode);
        }
        std::function<bool()> watch;
        QList<bool> seen;
    };
    Watching device(root_ + "/dev");
    RapiHelper::instance().setDevice(&device);
    RecordingPrompt prompt;
    SyncWidget sync(nullptr);
    EXPECT_TRUE(sync.openDevice());
    QtDirectoryBrowserItem* root = top(*sync.devicePane(), 0);
    open(root);
    QtDirectoryBrowserItem* card = childNamed(root, "Storage Card");
    open(card);
    // Written after the folder was opened, so the row has to come from the refresh. card is used
    // again afterwards, which requires the refresh to keep that item instead of replacing it.
    put(root_ + "/dev/Storage Card/anderes.gpx");
    sync.refreshButton()->click();
    EXPECT_NE(childNamed(card, "anderes.gpx"), nullptr);

    QtDirectoryBrowserItem* start = top(*sync.pcPane(), 0);
    open(start);
    childNamed(start, "Data")->setExpanded(true);
    select(childNamed(childNamed(start, "Data"), "a.gpx"));
    select(card);
    device.watch = [&] {
        return !sync.leftToRightButton()->isEnabled() && !sync.rightToLeftButton()->isEnabled() &&
               !sync.refreshButton()->isEnabled() && QtDirectoryBrowser::copyRunning();
    };
    sync.leftToRightButton()->click();
    // Exactly one entry: the copy opened one device file, and at that moment all three buttons
    // were disabled and copyRunning() was true.
    EXPECT_EQ(device.seen, QList<bool>{true});
    EXPECT_TRUE(sync.leftToRightButton()->isEnabled());
    EXPECT_FALSE(QtDirectoryBrowser::copyRunning());
    sync.close();
}
