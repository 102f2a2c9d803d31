// The export targets of the map export dialog on fake volumes and a remote-API
// device double: the set-up of every target and mode, the device detection
// with its warnings, the single map of a Windows CE device, the file-name
// validator, the device folder search and the tour export.
#include "gui/MobileExport/WinMobileExportDirectoryTrees.h"
#include "tests/gui/MobileExportDialogSupport.h"

using namespace exporttest;

namespace {

// A device whose deletions and folder creations can fail.
class Device : public test::RapiFolderDevice {
public:
    using RapiFolderDevice::RapiFolderDevice;
    // While set, deleteFile returns false before the base class is called, so the file stays in
    // the folder behind the device and a test can still look at it afterwards.
    bool failDelete = false;
    bool failMkdir = false;
    bool deleteFile(const QString& path) override {
        return !failDelete && RapiFolderDevice::deleteFile(path);
    }
    // The refusal comes before the base call here too: no folder appears on disk, and whatever
    // needs a new device folder meets the error path.
    bool createDirectory(const QString& path) override {
        return !failMkdir && RapiFolderDevice::createDirectory(path);
    }
};

// ASSERT_TRUE needs a void function and leaves just this helper when the file cannot be opened;
// the calling test goes on with a recorded failure. The destructor of QFile closes and flushes the
// file, so the content is on disk when put returns.
void put(const QString& path, const QByteArray& bytes = "x") {
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

// Keeps the order of the box, so a comparison with an expected list checks the sequence of the
// formats as well as their names.
QStringList entries(const QComboBox* box) {
    QStringList out;
    for (int i = 0; i < box->count(); ++i) out << box->itemText(i);
    return out;
}

class TargetTest : public ExportTest {
protected:
    // The base set-up runs before the paths below root_ are used. The two profiles carry the same
    // names as the two folders made under "ce", which gives the device a card ("Storage Card") and
    // an internal memory ("My Flash"); SingleMapQuestion later removes the card's folder to make
    // the export fall back to the other.
    void SetUp() override {
        ExportTest::SetUp();
        dev_ = std::make_unique<Device>(root_ + "/ce");
        dev_->profiles.insert(QStringLiteral("SDMemory"), QStringLiteral("Storage Card"));
        dev_->profiles.insert(QStringLiteral("PocketMory"), QStringLiteral("My Flash"));
        QDir().mkpath(root_ + "/ce/Storage Card");
        QDir().mkpath(root_ + "/ce/My Flash");
        // RapiHelper gets a plain pointer while dev_ keeps the ownership, so the device has to
        // stay alive for as long as it is installed. Tests that need "no device" install nullptr
        // instead of destroying it.
        RapiHelper::instance().setDevice(dev_.get());
    }
    // A removable stick on which every drive target is found.
    QString stick() {
        // One volume serves several targets: RoamlyPND at the root is what targets 3 and 4 find,
        // App/RoamlyPND is for 6 and 8, User for 13, My Raster for 9 and MapRegions for 10.
        const QString e =
            volume("E", true, {"RoamlyPND", "App/RoamlyPND", "Garmin", "User", "My Raster", "MapRegions"});
        // The Garmin folder is not enough for target 7; the search also wants this marker file in
        // it, seen from the volume root.
        put(e + "/Garmin/GarminDevice.xml");
        return e;
    }
    std::unique_ptr<Device> dev_;
};

}  // namespace

// Every target and mode on volumes and a device where each is found: the
// format list, the name field, the validator, the widgets, the folder pane.
TEST_F(TargetTest, SetupOfEveryTarget) {
    // Records the boxes without a script of answers. Since every row expects a set-up without
    // questions, one unexpected box fails the row.
    RecordingPrompt prompt;
    const QString e = stick();
    // Gives the device a "My Raster" folder outside the two profile folders. Target 9 in mode 2
    // has to find it there and add "Lumicarta" below it; the file x just makes put create the
    // folder.
    put(root_ + "/ce/SDMMC/My Raster/x");
    const QString appData = root_ + "/appdata";
    QDir().mkpath(appData + "/Teasi");
    // Written into the name field before the set-up. A row that expects it back proves that the
    // target left the name alone, while targets 5, 9, 10, 11 and 12 replace it with a name of
    // their own.
    const QString keep = QStringLiteral("<keep>");  // name field untouched
    // One expected state of the dialog after setupForTarget(target, mode). The codes are powers of
    // two, but targets 11 and 12 share 16384, so the format code alone does not tell these two
    // apart.
    struct Row {
        int target, mode;
        QStringList formats;
        QString current;
        int code;
        bool listEnabled;
        QString extension, name;
        bool nameEnabled;
        int validator;
        bool sizeRow, storage, objects, alongEnabled;
        // In the table, modes 16 and 22 come with a preset targetPath, while 5, 6 and 0 leave it
        // empty; 0 appears together with a disabled tree. A new row should keep treeMode,
        // targetPath and treeEnabled consistent in this way.
        int treeMode;
        QString deviceRoot, targetPath;
        bool treeEnabled;
    };
    // Target 1 is the one row group with a choice of formats: its list stays enabled and the last
    // entry, v3, is preselected with code 2. The other targets have a single entry and a disabled
    // list.
    const QString v1 = "Lumicarta2Go Version 1.x", v2 = "Lumicarta2Go Version 2.x",
                  v3 = "Lumicarta2Go Version 3.x";
    // Target 2 in mode 2: the device tree, switched on last, empties the path field.
    // clang-format off
    const Row rows[] = {
        {1, 1, {v1, v2, v3}, v3, 2, true, ".l2g", keep, true, 1, true, true, true, true, 5, "", "", true},
        {1, 2, {v1, v2, v3}, v3, 2, true, ".l2g", keep, true, 1, true, true, true, true, 6, "", "", true},
        {2, 1, {"Falk Roamly PND"}, "Falk Roamly PND", 16, false, ".l2g", keep, true, 1, true, true, true, true, 5, "", "", true},
        {2, 2, {"Falk Roamly PND"}, "Falk Roamly PND", 16, false, ".l2g", keep, true, 1, true, true, true, true, 6, "\\Storage Card\\App\\RoamlyPND\\Maps", "", true},
        {3, 1, {"Navigon Roamly PND"}, "Navigon Roamly PND", 32, false, ".l2g", keep, true, 1, true, true, true, true, 16, "", e + "/RoamlyPND/Maps", true},
        {4, 3, {"MyGuide BikeRoamly PND"}, "MyGuide BikeRoamly PND", 128, false, ".l2g", keep, true, 1, true, true, true, true, 16, "", e + "/RoamlyPND/Maps", true},
        {5, 1, {"Xplova"}, "Xplova", 256, false, ".psf", "Rastermaps", false, 2, false, true, true, true, 5, "", "", true},
        {5, 2, {"Xplova"}, "Xplova", 256, false, ".psf", "Rastermaps", false, 2, false, true, true, true, 16, "\\Storage Card\\MapRegions", "\\Storage Card\\MapRegions", true},
        {6, 1, {"Lowrance PND"}, "Lowrance PND", 512, false, ".l2g", keep, true, 1, true, true, true, true, 5, "", "", true},
        {6, 3, {"Lowrance PND"}, "Lowrance PND", 512, false, ".l2g", keep, true, 1, true, true, true, true, 16, "", e + "/App/RoamlyPND/Maps", true},
        {7, 3, {"Garmin GPS"}, "Garmin GPS", 1024, false, "", keep, true, 2, false, false, true, true, 16, "", e + "/Garmin/CustomMaps", true},
        {8, 1, {"Mando"}, "Mando", 2048, false, ".l2g", keep, true, 1, true, true, true, true, 5, "", "", true},
        {8, 3, {"Mando"}, "Mando", 2048, false, ".l2g", keep, true, 1, true, true, true, true, 16, "", e + "/App/RoamlyPND/Maps", true},
        {9, 1, {"MyNav"}, "MyNav", 4096, false, ".bin", "Raster", false, 1, true, true, true, false, 5, "", "", true},
        {9, 2, {"MyNav"}, "MyNav", 4096, false, ".bin", "Raster", false, 1, true, true, true, false, 22, "", "\\SDMMC\\My Raster\\Lumicarta", true},
        {9, 3, {"MyNav"}, "MyNav", 4096, false, ".bin", "Raster", false, 1, true, true, true, false, 22, "", e + "/My Raster/Lumicarta", true},
        {10, 1, {"Falk IBEX"}, "Falk IBEX", 8192, false, "", "Lumicarta", true, 1, false, false, true, true, 5, "", "", true},
        {10, 2, {"Falk IBEX"}, "Falk IBEX", 8192, false, "", "Lumicarta", true, 1, false, false, true, true, 16, "\\Storage Card\\MapRegions", "\\Storage Card\\MapRegions", true},
        {10, 3, {"Falk IBEX"}, "Falk IBEX", 8192, false, "", "Lumicarta", true, 1, false, false, true, true, 22, "", e + "/MapRegions", true},
        {11, 1, {"iPhone"}, "iPhone", 16384, false, ".db", "Karte", true, 1, false, false, false, false, 5, "c:", "", true},
        {11, 4, {"iPhone"}, "iPhone", 16384, false, "", "Karte", true, 1, false, false, false, false, 0, "", "", false},
        {12, 1, {"Android"}, "Android", 16384, false, ".db", "Karte", true, 1, false, false, false, false, 5, "c:", "", true},
        {12, 4, {"Android"}, "Android", 16384, false, "", "Karte", true, 1, false, false, false, false, 0, "", "", false},
        {13, 3, {"Navad"}, "Navad", 32768, false, ".map", keep, true, 2, false, false, true, true, 16, "", e + "/User/Maps", true},
        {14, 3, {"Teasi"}, "Teasi", 65536, false, ".lcdb", keep, true, 2, false, false, true, true, 16, "", appData + "/Teasi/RasterMap/", true},
    };
    // clang-format on
    for (const Row& r : rows) {
        SCOPED_TRACE(QStringLiteral("target %1 mode %2").arg(r.target).arg(r.mode).toStdString());
        // A fresh dialog for each row keeps widget states from leaking into the next one. The
        // volumes and the device are shared, however, so folders made by one row are still there
        // for the following rows.
        WinMobileDeviceExportDialog d;
        d.setLocalAppDataFolder(appData);
        d.filenameLineEdit->setText(keep);
        prompt.clear();
        // An ASSERT ends the whole test, not just this row: the checks below would say nothing
        // about a dialog whose set-up had stopped halfway.
        ASSERT_TRUE(d.setupForTarget(r.target, r.mode));
        EXPECT_TRUE(prompt.boxes().isEmpty());
        EXPECT_TRUE(d.isEnabled());
        EXPECT_EQ(entries(d.exportFormatComboBox), r.formats);
        EXPECT_EQ(d.exportFormatComboBox->currentText(), r.current);
        EXPECT_EQ(d.formatCode(), r.code);
        EXPECT_EQ(d.exportFormatComboBox->isEnabled(), r.listEnabled);
        EXPECT_EQ(d.extentionLabel->text(), r.extension);
        EXPECT_EQ(d.filenameLineEdit->text(), r.name);
        EXPECT_EQ(d.filenameLineEdit->isEnabled(), r.nameEnabled);
        auto* validator = dynamic_cast<const FileNameValidator*>(d.filenameLineEdit->validator());
        ASSERT_NE(validator, nullptr);
        EXPECT_EQ(validator->mode(), r.validator);
        // The dialog is never shown here, so isVisible() would be false for every child.
        // isHidden() tells whether the widget itself was hidden, which is what the set-up decides.
        EXPECT_EQ(!d.filesizeLabel->isHidden(), r.sizeRow);
        EXPECT_EQ(!d.filesizeValueLabel->isHidden(), r.sizeRow);
        EXPECT_EQ(!d.mbLabel->isHidden(), r.sizeRow);
        EXPECT_EQ(!d.groupBoxStorageOnDevice->isHidden(), r.storage);
        EXPECT_EQ(!d.exportObjectsCheckBox->isHidden(), r.objects);
        // One column drives two checks: the corridor box is expected to be either enabled and
        // present or disabled and hidden, never a mixture.
        EXPECT_EQ(d.exportAlongALineGroupBox->isEnabled(), r.alongEnabled);
        EXPECT_EQ(!d.exportAlongALineGroupBox->isHidden(), r.alongEnabled);
        EXPECT_EQ(d.directoryTreeWidget->mode(), r.treeMode);
        EXPECT_EQ(d.directoryTreeWidget->deviceRoot(), r.deviceRoot);
        EXPECT_EQ(d.directoryTreeWidget->targetPath(), r.targetPath);
        EXPECT_EQ(d.directoryTreeWidget->isEnabled(), r.treeEnabled);
        EXPECT_EQ(d.targetCode(), r.target);
        EXPECT_EQ(d.exportMode(), r.mode);
    }
    // The detections leave their sub-folders behind (MyGuide: "My Raster"
    // inside "RoamlyPND"), and MyNav's device folder is made on the device.
    EXPECT_TRUE(QFileInfo(e + "/RoamlyPND/My Raster").isDir());
    // stick() makes Garmin with its marker but no CustomMaps, so this folder can only come from
    // the set-up of target 7. The next checks work alike: the fixture made just the parent
    // folders.
    EXPECT_TRUE(QFileInfo(e + "/Garmin/CustomMaps").isDir());
    EXPECT_TRUE(QFileInfo(root_ + "/ce/SDMMC/My Raster/Lumicarta").isDir());
    EXPECT_TRUE(QFileInfo(appData + "/Teasi/RasterMap").isDir());
    EXPECT_TRUE(QFileInfo(root_ + "/ce/Storage Card/MapRegions").isDir());
}

// "Falk Tiger" when the navigator detection gives 3, with the same code; an
// unknown target disables the whole dialog and still succeeds, and the next
// run starts from a usable dialog again.
TEST_F(TargetTest, TigerUnknownTargetAndTheNextRun) {
    RecordingPrompt prompt;
    stick();
    WinMobileDeviceExportDialog d;
    // Replaces the detection with a fixed result. With 3 the format is named "Falk Tiger" instead
    // of the "Falk IBEX" of the table above, while the code stays 8192, so code that tells the two
    // apart must not go by formatCode().
    d.setNavigatorDetection([] { return 3; });
    ASSERT_TRUE(d.setupForTarget(10, 1));
    EXPECT_EQ(entries(d.exportFormatComboBox), QStringList{"Falk Tiger"});
    EXPECT_EQ(d.formatCode(), 8192);

    // 15 and 0 lie just outside the known targets 1 to 14, one at each end. Both return true
    // without a box, so a caller cannot recognise an unknown target by the return value; the
    // disabled dialog is the sign.
    EXPECT_TRUE(d.setupForTarget(15, 1));
    EXPECT_FALSE(d.isEnabled());
    EXPECT_TRUE(d.setupForTarget(0, 1));
    EXPECT_FALSE(d.isEnabled());
    EXPECT_TRUE(prompt.boxes().isEmpty());
    // The same dialog is reused on purpose. This set-up switches the folder tree off, and the next
    // one, for target 1, has to switch it on again; a set-up that only ever disabled widgets would
    // fail there.
    ASSERT_TRUE(d.setupForTarget(11, 4));
    EXPECT_FALSE(d.directoryTreeWidget->isEnabled());
    ASSERT_TRUE(d.setupForTarget(1, 1));
    EXPECT_TRUE(d.isEnabled());
    EXPECT_TRUE(d.directoryTreeWidget->isEnabled());
}

// Without the device or tool: each target's warning and title, and false.
TEST_F(TargetTest, DetectionWarnings) {
    RecordingPrompt prompt;
    // Without a device, the rows in mode 2 have nothing to find. The rows for drives fail for
    // another reason: at this point the one volume is the fixed drive C.
    RapiHelper::instance().setDevice(nullptr);
    const QString fixed = volume("C", false, {"RoamlyPND", "User", "Garmin"});  // fixed: not a device
    // Only the beginning of each message is compared, so the advice that follows may change. The
    // strings are UTF-8 bytes with umlauts and go through QString::fromUtf8 before the comparison.
    const struct {
        int target, mode;
        const char* title;
        const char* start;
    } rows[] = {
        {3, 1, "Kein Navigongerät gefunden", "Es konnte kein Navigon-Gerät am PC gefunden werden."},
        {4, 2, "Kein MyGuidegerät gefunden", "Es konnte kein MyGuide-Gerät am PC gefunden werden."},
        {6, 3, "Kein Lowrancegerät gefunden", "Es konnte kein Lowrance-Gerät am PC gefunden werden."},
        {7, 3, "Kein unterstütztes Garmingerät gefunden", "Es konnte kein unterstütztes Garmin-Gerät am PC"},
        {8, 3, "Kein Mandogerät gefunden", "Es konnte kein Mando-Gerät am PC gefunden werden."},
        {9, 2, "Kein MyNavgerät gefunden", "Es konnte kein MyNav-Gerät am PC gefunden werden."},
        {9, 3, "Kein MyNavgerät gefunden", "Es konnte kein MyNav-Gerät am PC gefunden werden."},
        {10, 3, "Kein Falk IBEX, Lux oder Tiger gefunden",
         "Es konnte kein Falk IBEX, Falk Lux oder Falk Tiger"},
        {13, 3, "Kein NAVAD gefunden", "Es konnte kein NAVAD am PC gefunden werden."},
        {14, 3, "Keine TEASI-Tool gefunden",
         "Es konnte keine Installation des TEASI-Tools im PC gefunden werden."},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(QStringLiteral("target %1 mode %2").arg(r.target).arg(r.mode).toStdString());
        WinMobileDeviceExportDialog d;
        // This folder is never created, so target 14 finds no installation, whatever the machine
        // running the test has installed.
        d.setLocalAppDataFolder(root_ + "/no-appdata");
        prompt.clear();
        EXPECT_FALSE(d.setupForTarget(r.target, r.mode));
        // Has to be an ASSERT, as the lines below index the first box. Together with clear()
        // above, it also proves that the row warned exactly once.
        ASSERT_EQ(prompt.boxes().size(), 1);
        EXPECT_EQ(prompt.boxes()[0].kind, Prompt::Warning);
        EXPECT_EQ(prompt.boxes()[0].title, QString::fromUtf8(r.title));
        EXPECT_TRUE(prompt.boxes()[0].text.startsWith(QString::fromUtf8(r.start)))
            << prompt.boxes()[0].text.toStdString();
    }
    // The Garmin marker counts at the volume root only; a fixed drive is
    // enough for Mando, the IBEX and MyNav.
    const QString g = volume("G", true, {"Garmin/Garmin"});
    // The marker is at Garmin/Garmin/GarminDevice.xml, one level too deep. The volume is removable
    // and has a Garmin folder, so the refusal of target 7 comes from the marker's place alone.
    put(g + "/Garmin/Garmin/GarminDevice.xml");
    WinMobileDeviceExportDialog d;
    prompt.clear();
    EXPECT_FALSE(d.setupForTarget(7, 3));
    // Target 8 failed in the table above because C had no App/RoamlyPND. Adding just this folder
    // to the fixed drive makes the same set-up succeed, and "Maps" is appended to the path found.
    QDir().mkpath(fixed + "/App/RoamlyPND");
    EXPECT_TRUE(d.setupForTarget(8, 3));
    EXPECT_EQ(d.directoryTreeWidget->targetPath(), root_ + "/C/App/RoamlyPND/Maps");
}

// Targets 5 and 10 in mode 2 keep one map on the device: the old one is
// deleted after Ok, Cancel ends the set-up, a failed delete is reported.
TEST_F(TargetTest, SingleMapQuestion) {
    ScriptedPrompt prompt;
    // The file name depends on the target: target 5 looks for Rastermaps.psf, target 10 for
    // Lumicarta.psf, both in MapRegions. These are the names the set-up puts into the name field.
    const QString card = root_ + "/ce/Storage Card/MapRegions/Rastermaps.psf";
    const QString flash = root_ + "/ce/My Flash/MapRegions/Rastermaps.psf";
    const QString question = QString::fromUtf8(
        "Die auf dem Gerät vorhandene Rasterkarte muss ausgetauscht werden. Es darf nur eine Karte auf dem "
        "Gerät "
        "sein. Die alte Rasterkarte jetzt löschen?");
    WinMobileDeviceExportDialog d;

    // Only the card holds a map at first, hence one question. After Cancel the map must still be
    // there, because the next step counts it again.
    put(card);
    prompt.answer(QMessageBox::Cancel);
    EXPECT_FALSE(d.setupForTarget(5, 2));
    EXPECT_TRUE(QFileInfo::exists(card));
    ASSERT_EQ(prompt.boxes().size(), 1);
    EXPECT_EQ(prompt.boxes()[0].title, "Kartenexport auf Xplova");
    EXPECT_EQ(prompt.boxes()[0].text, question);
    EXPECT_EQ(prompt.boxes()[0].buttons, QMessageBox::Ok | QMessageBox::Cancel);

    // The map in the internal memory goes as well as the one on the card.
    put(flash);
    // The card's map is left from the cancelled run and the internal memory now has one too, so
    // two questions come, one for each storage. No answer is scripted after clear(); the test
    // relies on the prompt agreeing by itself.
    prompt.clear();
    EXPECT_TRUE(d.setupForTarget(5, 2));
    EXPECT_EQ(prompt.boxes().size(), 2);
    EXPECT_FALSE(QFileInfo::exists(card));
    EXPECT_FALSE(QFileInfo::exists(flash));

    put(root_ + "/ce/Storage Card/MapRegions/Lumicarta.psf");
    // The internal memory was emptied above, so there is one question, which is agreed to. The
    // delete then fails and adds the error as a second box, which is why the message is expected
    // at index 1.
    dev_->failDelete = true;
    prompt.clear();
    EXPECT_FALSE(d.setupForTarget(10, 2));
    ASSERT_EQ(prompt.boxes().size(), 2);
    EXPECT_EQ(prompt.boxes()[1].title, "Kartenexport auf Falk IBEX");
    EXPECT_EQ(prompt.boxes()[1].text, "Die Rasterkarte Lumicarta.psf konnte nicht gelöscht werden.");

    // Without a card the internal memory takes the map.
    dev_->failDelete = false;
    // Takes away the card together with the map that could not be deleted. The card's profile
    // stays registered, so the choice of the internal memory rests on the missing folder, not on a
    // missing profile.
    QDir(root_ + "/ce/Storage Card").removeRecursively();
    prompt.clear();
    EXPECT_TRUE(d.setupForTarget(10, 2));
    EXPECT_EQ(d.directoryTreeWidget->targetPath(), "\\My Flash\\MapRegions");
    EXPECT_TRUE(QFileInfo(root_ + "/ce/My Flash/MapRegions").isDir());
}

// Mode 1 takes spaces, dots and umlauts but refuses path separators and a set of special
// characters. Mode 2 is narrower: "Karte_1-b" passes, whereas a space, "ü" or a dot does not.
// Modes 0 and 3 restrict nothing in these rows. Empty input is Intermediate rather than Invalid in
// modes 1 and 2, as a line edit refuses a change that its validator calls Invalid and the user
// could then not clear the field.
TEST(FileNameValidator, Modes) {
    const struct {
        int mode;
        const char* input;
        QValidator::State state;
    } rows[] = {
        {1, "", QValidator::Intermediate},
        {2, "", QValidator::Intermediate},
        {1, "Karte Nord.ä", QValidator::Acceptable},
        {1, "a/b", QValidator::Invalid},
        {1, "a\\b", QValidator::Invalid},
        {1, "c:", QValidator::Invalid},
        {1, "§1", QValidator::Invalid},
        {1, "x²", QValidator::Invalid},
        {1, "°", QValidator::Invalid},
        {1, "a|b", QValidator::Invalid},
        {1, "it's", QValidator::Invalid},
        {2, "Karte_1-b", QValidator::Acceptable},
        {2, "Karte 1", QValidator::Invalid},
        {2, "Müll", QValidator::Invalid},
        {2, "a.b", QValidator::Invalid},
        {0, "a/b:?", QValidator::Acceptable},
        {3, "", QValidator::Acceptable},
    };
    for (const auto& r : rows) {
        FileNameValidator v(r.mode);
        QString text = QString::fromUtf8(r.input);
        // validate takes the text and the cursor position by non-const reference, so both have to
        // be variables.
        int pos = 0;
        EXPECT_EQ(v.validate(text, pos), r.state) << r.mode << " " << r.input;
    }
}

// The marker lies at the volume root; an empty sub-folder gives the root;
// the sub-folder is made; fixed volumes only when allowed.
TEST_F(TargetTest, DeviceFolderSearch) {
    // Both volumes have RoamlyPND. With fixed drives allowed the search gives C, without them E,
    // so the flag alone decides between the two otherwise equal calls below.
    const QString fixed = volume("C", false, {"RoamlyPND"});
    const QString stickRoot = volume("E", true, {"RoamlyPND", "Garmin/GPX"});
    put(stickRoot + "/Garmin/GarminDevice.xml");
    using D = WinMobileDeviceExportDialog;
    EXPECT_EQ(D::findDeviceFolder("Maps", "RoamlyPND", true), fixed + "/RoamlyPND/Maps");
    EXPECT_TRUE(QFileInfo(fixed + "/RoamlyPND/Maps").isDir());
    EXPECT_EQ(D::findDeviceFolder("Maps", "RoamlyPND", false), stickRoot + "/RoamlyPND/Maps");
    // With an empty sub-folder the result is the volume root with a slash at its end, not the
    // marker folder. Code that appends to it must not add a second slash.
    EXPECT_EQ(D::findDeviceFolder(QString(), "RoamlyPND", false), stickRoot + "/");
    // The marker path is given with backslashes and counts from the volume root, not from the
    // Garmin folder. That is why the bare file name in the next check finds nothing, although the
    // file exists one level down.
    EXPECT_EQ(D::findDeviceFolder("CustomMaps", "Garmin", false, "Garmin\\GarminDevice.xml"),
              stickRoot + "/Garmin/CustomMaps");
    EXPECT_EQ(D::findDeviceFolder("CustomMaps", "Garmin", false, "GarminDevice.xml"), QString());
    EXPECT_EQ(D::findDeviceFolder("Maps", "Navigator", true), QString());

    // Unlike findDeviceFolder, this search takes the whole path and creates nothing: RoamlyPND
    // exists on the stick, but the missing Tracks gives an empty result and is still missing
    // afterwards.
    EXPECT_EQ(D::findRemovableDriveFolder("Garmin/GPX"), stickRoot + "/Garmin/GPX");
    EXPECT_EQ(D::findRemovableDriveFolder("RoamlyPND/Tracks"), QString());
    EXPECT_FALSE(QFileInfo::exists(stickRoot + "/RoamlyPND/Tracks"));
}

// ------------------------------------------------------------ tour export

TEST_F(TargetTest, TourFilesIntoAFolder) {
    ScriptedPrompt prompt;
    const QString out = root_ + "/out";
    QDir().mkpath(out);
    line("A", {{100, 100}, {200, 100}}, true);
    line("B", {{100, 200}, {200, 250}}, true);
    // Only A has a file already. A is handled before B, so a missing B.gpx after the refused
    // question shows that the whole export stopped and did not just skip A.
    put(out + "/A.gpx", "old");
    WinMobileDeviceExportDialog d;

    // No and Cancel end the whole export; B is not written.
    for (QMessageBox::StandardButton answer : {QMessageBox::No, QMessageBox::Cancel}) {
        prompt.clear();
        prompt.answer(answer);
        // The second argument picks the file format, here 0 for .gpx and further down 3 for .pth.
        // The third is true for a folder on the PC and false for one on the device.
        EXPECT_FALSE(d.exportSelectedLines(out, 0, true));
        ASSERT_EQ(prompt.boxes().size(), 1);
        EXPECT_EQ(prompt.boxes()[0].title, "Datei überschreiben?");
        EXPECT_EQ(prompt.boxes()[0].text,
                  "Eine Datei mit dem folgenden Dateinamen existiert bereits: A.gpx\nWollen Sie diese "
                  "überschreiben?");
        EXPECT_FALSE(QFileInfo::exists(out + "/B.gpx"));
        EXPECT_EQ(test::readFile((out + "/A.gpx").toStdString()), "old");
    }
    prompt.clear();
    prompt.answer(QMessageBox::Yes);
    EXPECT_TRUE(d.exportSelectedLines(out, 0, true));
    EXPECT_NE(test::readFile((out + "/A.gpx").toStdString()), "old");
    EXPECT_TRUE(QFileInfo::exists(out + "/B.gpx"));
    // A.pth does not exist yet, so no question comes up although A.gpx is there: the check for an
    // existing file includes the extension.
    EXPECT_TRUE(d.exportSelectedLines(out, 3, true));
    EXPECT_TRUE(QFileInfo::exists(out + "/A.pth"));

    // A folder that cannot be written: the error-20 text with the folder.
    prompt.clear();
    // The export does not create a missing target folder. Two lines are selected but one message
    // is expected, so the first failure ends the export.
    EXPECT_FALSE(d.exportSelectedLines(out + "/missing", 0, true));
    ASSERT_EQ(prompt.texts().size(), 1);
    EXPECT_EQ(prompt.texts()[0],
              "Der Export des folgenden Objektes schlug fehl, da nicht in das Zielverzeichnis "
              "geschrieben werden konnte: " +
                  out + "/missing");

    // Empty folder, no line.
    prompt.clear();
    EXPECT_FALSE(d.exportSelectedLines(QString(), 0, true));
    EXPECT_EQ(prompt.texts(), QStringList{"Das Exportverzeichnis ist ungültig."});
    // Deselects the lines instead of removing them: the objects still exist, and the message must
    // come from the empty selection.
    for (LCGeoObject* o : gom()->allObjects()) o->setSelected(false);
    prompt.clear();
    EXPECT_FALSE(d.exportSelectedLines(out, 0, true));
    EXPECT_EQ(prompt.texts(),
              QStringList{"Sie müssen mindestens eine Linie auswählen, die exportiert werden soll."});
}

// Line names from projects are no paths: "../x" and ".." stay inside the
// folder and inside the device folder.
TEST_F(TargetTest, HostileLineNamesStayInside) {
    RecordingPrompt prompt;
    // The folder lies two levels below root_ so that a name that climbs up lands where the test
    // looks. Joined as they are, "../x" would give deep/x.gpx and "a/../../b" would give
    // deep/b.gpx.
    const QString out = root_ + "/deep/out";
    QDir().mkpath(out);
    line("../x", {{100, 100}, {200, 100}}, true);
    line("..", {{100, 200}, {200, 250}}, true);
    line("a/../../b", {{100, 200}, {200, 250}}, true);
    WinMobileDeviceExportDialog d;
    ASSERT_TRUE(d.exportSelectedLines(out, 0, true));
    // Three files for three lines also means that no two cleaned names collide and overwrite each
    // other. QDir::Hidden is needed because a name made from ".." may begin with a dot, and such
    // files are left out of a listing by default.
    EXPECT_EQ(QDir(out).entryList(QDir::Files | QDir::Hidden).size(), 3);
    EXPECT_EQ(QDir(root_ + "/deep").entryList(QDir::Files | QDir::Hidden).size(), 0);
    EXPECT_FALSE(QFileInfo::exists(root_ + "/deep/x.gpx"));
    EXPECT_FALSE(QFileInfo::exists(root_ + "/b.gpx"));

    // The same three names go to the device, whose folders are real ones below root_/ce. The count
    // in the parent folder shows that nothing was written one level up.
    QDir().mkpath(root_ + "/ce/Storage Card/Tracks");
    ASSERT_TRUE(d.exportSelectedLines("\\Storage Card\\Tracks", 0, false));
    EXPECT_EQ(QDir(root_ + "/ce/Storage Card/Tracks").entryList(QDir::Files | QDir::Hidden).size(), 3);
    EXPECT_EQ(QDir(root_ + "/ce/Storage Card").entryList(QDir::Files | QDir::Hidden).size(), 0);
}

// To the device: through a private temporary file that is gone afterwards,
// also after a failed copy; on the Xplova an existing tour is deleted first
// after Ok, other devices ask through the copy.
TEST_F(TargetTest, TourFilesOntoTheDevice) {
    ScriptedPrompt prompt;
    // Kept for the end of the test, since the environment belongs to the whole process and would
    // otherwise affect later tests.
    const QByteArray tmp = qgetenv("TMPDIR");
    const QString temp = root_ + "/tmp";
    QDir().mkpath(temp);
    // Points the temporary files to an empty folder of this test, so the check further down sees
    // what the export leaves behind and nothing from other programs.
    qputenv("TMPDIR", temp.toUtf8());
    line("A", {{100, 100}, {200, 100}}, true);
    const QString tracks = root_ + "/ce/Storage Card/GPXTracks";
    put(tracks + "/A.gpx", "old");
    WinMobileDeviceExportDialog d;

    // Code 5 selects the path with its own question and a delete before the copy. On Cancel
    // neither happens, and the old content is still there.
    d.setDeviceCode(5);
    prompt.answer(QMessageBox::Cancel);
    EXPECT_FALSE(d.exportSelectedLines("\\Storage Card\\GPXTracks", 0, false));
    ASSERT_EQ(prompt.boxes().size(), 1);
    EXPECT_EQ(prompt.boxes()[0].title, "Tourexport auf Xplova");
    EXPECT_EQ(prompt.boxes()[0].text, "Die Tour besteht schon auf dem Gerät. Wollen Sie sie überschreiben?");
    EXPECT_EQ(test::readFile((tracks + "/A.gpx").toStdString()), "old");

    prompt.clear();
    prompt.answer(QMessageBox::Ok);
    EXPECT_TRUE(d.exportSelectedLines("\\Storage Card\\GPXTracks", 0, false));
    EXPECT_NE(test::readFile((tracks + "/A.gpx").toStdString()), "old");
    // One box in total: the old file is deleted before the copy starts, so the copy finds nothing
    // to overwrite and does not ask a second time.
    EXPECT_EQ(prompt.boxes().size(), 1);

    // The question is agreed to without a scripted answer, then the delete fails. The error is
    // therefore the last text, not the first.
    dev_->failDelete = true;
    prompt.clear();
    EXPECT_FALSE(d.exportSelectedLines("\\Storage Card\\GPXTracks", 0, false));
    EXPECT_EQ(prompt.texts().last(), "Die Tour konnte nicht gelöscht werden.");
    dev_->failDelete = false;

    // Another target: the copy's own question.
    d.setDeviceCode(2);
    prompt.clear();
    // Refusing the copy's question counts as a failed transfer: the export returns false and the
    // message with the tour's name follows the question. Deletion works again by now, so the
    // result comes from the answer alone.
    prompt.answer(QMessageBox::No);
    EXPECT_FALSE(d.exportSelectedLines("\\Storage Card\\GPXTracks", 0, false));
    EXPECT_EQ(prompt.texts().first(), "Vorhandene Datei überschreiben?");
    EXPECT_EQ(prompt.texts().last(),
              "Die Tour mit dem folgenden Namen konnte nicht auf das Gerät übertragen werden: A");

    // A folder that cannot be made on the device: the copy fails.
    dev_->failMkdir = true;
    // \Storage Card\New does not exist, so the copy needs createDirectory, which now refuses.
    prompt.clear();
    EXPECT_FALSE(d.exportSelectedLines("\\Storage Card\\New", 0, false));
    EXPECT_EQ(prompt.texts().last(),
              "Die Tour mit dem folgenden Namen konnte nicht auf das Gerät übertragen werden: A");
    // Placed after all the runs above, so it covers the successful copy as well as the cancelled,
    // refused and failed ones. AllEntries with Hidden also catches a leftover temporary folder,
    // not just files.
    EXPECT_TRUE(QDir(temp).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden).isEmpty());

    // No device.
    RapiHelper::instance().setDevice(nullptr);
    prompt.clear();
    EXPECT_FALSE(d.exportSelectedLines("\\Storage Card\\GPXTracks", 0, false));
    EXPECT_TRUE(
        prompt.texts().last().startsWith("Es konnte keine Verbindung zum mobilen Gerät hergestellt werden. "
                                         "Überprüfen Sie"));
    // exportLine is called directly, past the checks of exportSelectedLines, and has to report the
    // missing device by itself.
    EXPECT_FALSE(d.exportLine(gom()->allObjects().front(), "\\x", 0, 3));
    // A null array means that the variable was not set at all. It is then removed again, as
    // setting it to an empty value would not be the same state.
    if (tmp.isNull())
        qunsetenv("TMPDIR");
    else
        qputenv("TMPDIR", tmp);
}
