// Transfers of lines to and from devices against fake drive roots and a
// remote-API double that maps "\Storage Card\..." onto a temporary folder.
#include "gui/ObjectManager/DeviceTransfers.h"

#include "LCGeoObj/GeoObjectManager.h"
#include "LCGeoObj/ImportExport/GPXFormatNavad.h"
#include "LCGeoObj/POI.h"
#include "LCGeoObj/Path.h"
#include "LCGeoObj/ProjectManager.h"
#include "app/Product.h"
#include "app/Prompt.h"
#include "gui/MobileExport/DirectoryBrowser.h"
#include "gui/MobileExport/PDAWidget.h"
#include "gui/MobileExport/WinMobileDeviceExportDialog.h"
#include "MobileDeviceExport/RapiHelper.h"
#include "tests/LCGeoObj/DemoArea.h"
#include "tests/gui/GuiTestSupport.h"
#include "tests/support/RapiFolderDevice.h"
#include "tests/support/TestData.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

namespace {

class FakeVolumes : public MountedVolumeProvider {
public:
    QList<MountedVolume> list;
    QList<MountedVolume> volumes() const override { return list; }
};

// "\Storage Card\x\y" -> <root>/Storage Card/x/y; the profile "PocketMory"
// keeps its files on the "SD Card".
class CardDouble : public test::RapiFolderDevice {
public:
    explicit CardDouble(QString root) : RapiFolderDevice(std::move(root)) {
        profiles.insert(QStringLiteral("PocketMory"), QStringLiteral("SD Card"));
    }
};

class TransferTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        test::ensureApplication();
        geotest::useDemoArea();
        product_ = geotest::makeCurrentTestProduct(QString::fromStdString(productDir_.path()));
        gom()->clear();
        MountedVolumeProvider::install(&volumes_);
        // Garmin units are searched only where a test lays one out.
        qputenv("GLIDORA_GARMIN_MOUNTS", "");
    }
    void TearDown() override
    {
        qunsetenv("GLIDORA_GARMIN_MOUNTS");
        MountedVolumeProvider::install(nullptr);
        RapiHelper::instance().setDevice(nullptr);
        gom()->clear();
        Product::setCurrent(nullptr);
    }
    static GeoObjectManager* gom() { return GeoObjectManager::instance(); }
    QString volume(const QString& name, bool removable, const QStringList& folders)
    {
        const QString root = QString::fromStdString(dir_.path()) + "/" + name;
        for (const QString& f : folders) QDir().mkpath(root + "/" + f);
        QDir().mkpath(root);
        volumes_.list.append({root, removable});
        return root;
    }
    Path* selectedLine(const QString& name)
    {
        auto* line = new Path(Path::kLine);
        for (int i = 0; i < 3; ++i) {
            PathPoint p;
            p.set2DPosition(1000.0 + 100 * i, 2000.0);
            line->addPoint(p, true);
        }
        gom()->addObjectNamed(line, name);
        line->setSelected(true);
        return line;
    }

    test::TempDir dir_, productDir_;
    FakeVolumes volumes_;
    std::unique_ptr<Product> product_;
};

}  // namespace

TEST_F(TransferTest, DriveFolderRulesPerDevice)
{
    const QString r1 = volume("stick", true, {"RoamlyPND"});
    const QString f1 = volume("platte", false, {"App/RoamlyPND", "BikeNav"});
    const QString r2 = volume("ibex", true, {"Navigator/Save/RecordedTracks", "GPXImport"});
    using D = DeviceTransfers;
    struct Case {
        D::DriveDevice device;
        bool import;
        QString folder;
    };
    const Case cases[] = {
        {D::Pnd, false, r1 + "/RoamlyPND/Tracks"},  // "Tracks" is created
        {D::Becker, false, QString()},                // App\RoamlyPND only on a fixed drive
        {D::Lowrance, true, QString()},
        {D::Mando, false, f1 + "/App/RoamlyPND/Tracks"},
        {D::Teasi, false, f1 + "/BikeNav/ImportedTrips"},
        {D::Teasi, true, QString()},                  // the import wants a removable drive
        {D::Ibex, false, r2 + "/GPXImport"},
        {D::Ibex, true, r2 + "/Navigator/Save/RecordedTracks"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(D::driveFolder(c.device, c.import).toStdString(), c.folder.toStdString())
            << c.device << " " << c.import;
        if (!c.folder.isEmpty()) {
            EXPECT_TRUE(QFileInfo(c.folder).isDir());
        }
    }
}

TEST_F(TransferTest, LinesToADriveAndBackThroughTheBrowser)
{
    const QString r1 = volume("pnd", true, {"RoamlyPND"});
    selectedLine("Runde");
    selectedLine("../Weg/nach:Hause");
    auto* poi = new POI(1, 1);
    gom()->addObjectNamed(poi, "Punkt");
    poi->setSelected(true);
    RecordingPrompt prompt;
    DeviceTransfers t(nullptr);
    t.exportLinesToDrive(DeviceTransfers::Pnd);
    ASSERT_EQ(prompt.boxes().size(), 1);
    EXPECT_EQ(prompt.boxes()[0].text, "Die Tour(en) wurde erfolgreich exportiert.");
    const QStringList files = QDir(r1 + "/RoamlyPND/Tracks").entryList(QDir::Files | QDir::Hidden);
    ASSERT_EQ(files.size(), 2);  // the lines only, both inside the folder
    EXPECT_TRUE(files.contains("Runde.gpx"));
    EXPECT_TRUE(files.contains(".._Weg_nach_Hause.gpx")) << files.join(" ").toStdString();
    EXPECT_EQ(QDir(QString::fromStdString(dir_.path())).entryList(QDir::Dirs | QDir::NoDotAndDotDot),
              QStringList{"pnd"});

    // No folder for Becker: the export dialog's message and the failure box.
    prompt.clear();
    t.exportLinesToDrive(DeviceTransfers::Becker);
    ASSERT_EQ(prompt.boxes().size(), 2);
    EXPECT_EQ(prompt.boxes()[0].text, "Das Exportverzeichnis ist ungültig.");
    EXPECT_EQ(prompt.boxes()[1].text, "Die Tour(en) konnte nicht exportiert werden.");

    // The import browser lists the track folder; a picked file (forward
    // slashes) is imported as a new line.
    gom()->clear();
    prompt.clear();
    t.importLineFromDrive(DeviceTransfers::Pnd);
    ASSERT_EQ(t.browsers().size(), 1);
    PDAWidget* browser = t.browsers().front();
    ASSERT_NE(browser, nullptr);
    EXPECT_EQ(browser->windowTitle(), "PND Tourimport");
    // The track folder is the one start row of the browser.
    ASSERT_EQ(browser->browser()->topLevelItemCount(), 1);
    EXPECT_EQ(browser->browser()->startPaths(), QStringList{r1 + "/RoamlyPND/Tracks"});
    QString picked = r1 + "/RoamlyPND/Tracks/Runde.gpx";
    t.pdaGpxSelected(&picked, PDAWidget::DriveTransfer);
    EXPECT_EQ(gom()->count(), 1);
    ASSERT_EQ(prompt.boxes().size(), 1);
    EXPECT_EQ(prompt.boxes()[0].text, "Die Tour wurde erfolgreich importiert.");
    QString missing = r1 + "/RoamlyPND/Tracks/fehlt.gpx";
    t.pdaGpxSelected(&missing, PDAWidget::DriveTransfer);
    EXPECT_EQ(prompt.boxes().back().text, "Die Tour konnte nicht importiert werden.");
    browser->close();
}

TEST_F(TransferTest, GarminNavadAndIbexMessages)
{
    RecordingPrompt prompt;
    DeviceTransfers t(nullptr);
    QString importedFrom;
    t.importFilesDialog = [&](const QString& folder) { importedFrom = folder; };
    t.exportToGarmin();
    t.importFromGarmin();
    t.importIbex();
    t.importNavad();
    ASSERT_EQ(prompt.boxes().size(), 4);
    EXPECT_TRUE(prompt.boxes()[0].text.endsWith("manuellen GPX-Export."));
    EXPECT_TRUE(prompt.boxes()[1].text.endsWith("manuellen GPX-Import."));
    EXPECT_EQ(prompt.boxes()[2].title, "Kein angeschlossenes Gerät gefunden");
    EXPECT_TRUE(prompt.boxes()[3].text.startsWith("Es wurden kein angeschlossenes Navad-Device gefunden."));
    EXPECT_TRUE(importedFrom.isEmpty());

    // A Garmin unit is found where the GPS windows find it, on any mount:
    // a drive the volume list does not call removable; the folders in the
    // case the unit gave them.
    const QString g = volume("garmin", false, {"GARMIN/GPX"});
    test::writeFile((g + "/GARMIN/GarminDevice.xml").toStdString(), "<Device/>");
    qputenv("GLIDORA_GARMIN_MOUNTS", g.toLocal8Bit());
    t.importFromGarmin();
    EXPECT_EQ(importedFrom, g + "/GARMIN/GPX");

    // "GPX" as a link to a folder off the unit: refused, saying so, for
    // both directions; nothing written there.
    const QString outside = volume("outside", false, {});
    ASSERT_TRUE(QDir(g + "/GARMIN/GPX").removeRecursively());
    ASSERT_TRUE(QFile::link(outside, g + "/GARMIN/GPX"));
    importedFrom.clear();
    selectedLine("Linie");
    prompt.clear();
    t.importFromGarmin();
    t.exportToGarmin();
    EXPECT_TRUE(importedFrom.isEmpty());
    ASSERT_EQ(prompt.boxes().size(), 2);
    for (const auto& box : prompt.boxes())
        EXPECT_EQ(box.text, "„GARMIN/GPX“ auf dem Garmin-GPS ist ein symbolischer Link. Links führen vom Gerät weg "
                            "und werden nicht verfolgt.");
    EXPECT_TRUE(QDir(outside).isEmpty());
    gom()->clear();

    // A line and a point for NAVAD: the separation warning, no file dialog.
    selectedLine("Linie");
    auto* poi = new POI(1, 1);
    gom()->addObjectNamed(poi, "Punkt");
    poi->setSelected(true);
    prompt.clear();
    t.exportNavad();
    ASSERT_EQ(prompt.boxes().size(), 1);
    EXPECT_TRUE(prompt.boxes()[0].text.startsWith("Auf NAVAD-Geräte müssen Linien"));
}

TEST_F(TransferTest, WindowsCeDevicesThroughTheRemoteApi)
{
    RecordingPrompt prompt;
    WinMobileDeviceExportDialog dialog;
    DeviceTransfers t(nullptr, &dialog);
    selectedLine("Runde");

    // Not connected: the browser and the mode-2 map export say so.
    t.importLineFromFalkDevice();
    EXPECT_FALSE(t.startMapExport(1, 2));
    ASSERT_EQ(prompt.boxes().size(), 2);
    const QString noDevice = "Es konnte keine Verbindung zum mobilen Gerät hergestellt werden.";
    EXPECT_EQ(prompt.boxes()[0].text, noDevice);
    EXPECT_EQ(prompt.boxes()[1].text, noDevice);

    const QString root = QString::fromStdString(dir_.path()) + "/ce";
    QDir().mkpath(root + "/Storage Card/App/RoamlyPND/Tracks");
    QDir().mkpath(root + "/SD Card");
    CardDouble card(root);
    RapiHelper::instance().setDevice(&card);
    prompt.clear();
    t.exportLinesToFalkDevice();  // "\Storage Card\RoamlyPND\Tracks" is missing: the App folder
    EXPECT_TRUE(QFileInfo::exists(root + "/Storage Card/App/RoamlyPND/Tracks/Runde.gpx"));
    dialog.setDeviceCode(3);
    t.exportLinesToFalkCrossover();
    EXPECT_TRUE(QFileInfo::exists(root + "/SD Card/GPXTracks/Runde.gpx"));
    EXPECT_EQ(dialog.deviceCode(), 3);
    ASSERT_EQ(prompt.boxes().size(), 2);
    EXPECT_EQ(prompt.boxes()[1].text, "Die Tour(en) wurde erfolgreich exportiert.");

    // A track picked on the device is copied over and imported.
    gom()->clear();
    prompt.clear();
    QString picked = "\\Storage Card\\App\\RoamlyPND\\Tracks\\Runde.gpx";
    t.pdaGpxSelected(&picked, PDAWidget::RapiTransfer);
    EXPECT_EQ(gom()->count(), 1);
    EXPECT_EQ(prompt.boxes().back().text, "Die Tour wurde erfolgreich importiert.");
}

TEST_F(TransferTest, MapExportStartersPassTheirCodes)
{
    RecordingPrompt prompt;  // every export dialog is cancelled
    WinMobileDeviceExportDialog dialog;
    DeviceTransfers t(nullptr, &dialog);
    CardDouble card(QString::fromStdString(dir_.path()));
    RapiHelper::instance().setDevice(&card);
    for (const auto& row : DeviceTransfers::mapExports()) {
        SCOPED_TRACE(row.command);
        EXPECT_FALSE(t.startMapExport(row.device, row.mode));
        EXPECT_EQ(dialog.targetCode(), row.device);
        EXPECT_EQ(dialog.exportMode(), row.mode);
    }

    // Garmin only on a full edition with the flag.
    dialog.setupForTarget(0, 0);
    t.startGarminMapExport();
    EXPECT_EQ(dialog.targetCode(), 0);
    const auto useProduct = [&](const char* flags) {
        const QString file = QString::fromStdString(productDir_.file("Flags.xml"));
        test::writeFile(file.toStdString(), std::string("<Root FileFormat=\"Product-Config-File\"><PRODUCT>TEST</PRODUCT>") +
                                                flags + "</Root>");
        auto p = std::make_unique<Product>();
        EXPECT_TRUE(p->readProductXml(file, false));
        Product::setCurrent(p.get());
        product_ = std::move(p);
    };
    useProduct("<GARMINGPSMAPEXPORT>True</GARMINGPSMAPEXPORT><GLIDORALITE>True</GLIDORALITE>");
    t.startGarminMapExport();
    EXPECT_EQ(dialog.targetCode(), 0);
    useProduct("<GARMINGPSMAPEXPORT>True</GARMINGPSMAPEXPORT>");
    t.startGarminMapExport();
    EXPECT_EQ(dialog.targetCode(), 7);
    EXPECT_EQ(dialog.exportMode(), 3);
}
