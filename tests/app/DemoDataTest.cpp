// The generated demo data install as a product whose settings load.

#include "UtilsLib/LocalSettings.h"
#include "UtilsLib/XML_File.h"
#include "app/ConfigManager.h"
#include "app/Product.h"
#include "app/Prompt.h"
#include "app/SystemPorts.h"
#include "app/VersionControl.h"
#include "app/mapservices/DunmereHelper.h"
#include "app/mapservices/LCRegistry.h"
#include "app/mapservices/LCTileBundle.h"
#include "coords/CoordManager.h"
#include "terrain/demo/DemoTerrain.h"
#include "terrain/height/HeightModel.h"
#include "terrain/height/HeightModelAdapter.h"
#include "tests/app/AppTestSupport.h"
#include "tools/demodata/DemoData.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace {

// The demo data at a small size, entered in the workspace's registry.
void generate(const apptest::Workspace& ws, const QString& folder) {
    demo::Options options;
    options.size = 64;
    options.registryFolder = ws.path() + "/registry";
    QString error;
    ASSERT_TRUE(demo::generateDemoData(folder, options, &error)) << error.toStdString();
    EXPECT_TRUE(QFileInfo(folder + "/" + demo::kDemoProject).isFile()) << "part 3, the demo project";
}

// The demo photo service's folder: fifteen photos inside the demo area (its
// corners in degrees from cs2cs EPSG:31467 -> EPSG:4326: 48.73753 N
// 8.99898 E, 48.82738 N 9.13517 E), each in four sizes, all but one with
// the square thumbnail.
void checkPhotoService(const QString& folder) {
    const QDir dir(folder + "/" + demo::kPhotoServiceFolder);
    QFile index(dir.filePath(demo::kPhotoServiceIndex));
    ASSERT_TRUE(index.open(QIODevice::ReadOnly));
    const QJsonArray photos = QJsonDocument::fromJson(index.readAll()).array();
    ASSERT_EQ(photos.size(), 15);
    for (const QJsonValue& v : photos) {
        const QJsonObject p = v.toObject();
        const QString id = p["id"].toString();
        EXPECT_GT(p["latitude"].toDouble(), 48.73753) << id.toStdString();
        EXPECT_LT(p["latitude"].toDouble(), 48.82738) << id.toStdString();
        EXPECT_GT(p["longitude"].toDouble(), 8.99898) << id.toStdString();
        EXPECT_LT(p["longitude"].toDouble(), 9.13517) << id.toStdString();
        for (const char* size : {"_S", "_M", "_L", ""})
            EXPECT_TRUE(QFileInfo(dir.filePath(id + size + ".jpg")).isFile()) << id.toStdString() << size;
    }
    EXPECT_EQ(dir.entryList({"*_SQ.jpg"}, QDir::Files).size(), 14);
}

TEST(DemoData, InstallsAndLoadsItsSettings) {
    apptest::Workspace ws;
    apptest::FakeVolumes none;
    const QString folder = ws.path() + "/Glidora Demo";
    ASSERT_NO_FATAL_FAILURE(generate(ws, folder));

    // The product list names the registry key that holds the installation.
    XML_File list;
    ASSERT_TRUE(list.openForLoad(folder + "/ProductsList.xml", "Product-List-File"));
    ASSERT_EQ(list.readInt("PRODUCTS", 0), 1);
    const QString key = list.getListElement("PRODUCT", 0).readString("REGISTRYPATH", QString());
    list.close();
    QString instDir;
    for (const RegistryValue& v : LocalSettings::machineValues(key))
        if (v.name == "INSTDIR" && v.type == RegistryValue::String) instDir = v.data.toString();
    EXPECT_EQ(instDir, folder);

    ASSERT_TRUE(QDir::setCurrent(folder));
    Product p;
    ASSERT_TRUE(p.init()) << Product::lastError().toStdString();
    EXPECT_EQ(p.getInstallDir(), folder);
    EXPECT_EQ(p.getProduct(), demo::kProductKey);
    EXPECT_EQ(p.getVersionText(), "8.0");
    EXPECT_EQ(p.getCoordSystem(), csGK);
    EXPECT_EQ(p.getGKZone(), 3);
    EXPECT_EQ(p.getCoordSystem3D(), csGK);
    EXPECT_TRUE(p.isMode3D());
    EXPECT_FALSE(p.hasRegions() || p.readsDataFromDvd() || p.isVirtualMap() || p.isCompoundMap());
    // The photo layer on the demo photo service, with a request grid.
    EXPECT_TRUE(p.hasPhotoLayer());
    int gridX = 0, gridY = 0;
    EXPECT_TRUE(p.getPhotoLayerRequestCacheSize(gridX, gridY));
    checkPhotoService(folder);
    EXPECT_EQ(gridX * gridY, 16);
    EXPECT_GT(p.getPhotoLayerIconDistance(), demo::kStartHeight2D);
    EXPECT_GT(p.getPhotoLayerLoadDistance(), p.getPhotoLayerIconDistance());
    EXPECT_TRUE(p.hasFeatures());  // the demo town
    EXPECT_EQ(p.getNumLanguages(), 2);
    EXPECT_STREQ(p.getHeightBase(), demo::kHeightBase);
    ASSERT_EQ(p.getNumDataSets2D(), 2);
    EXPECT_EQ(p.getDataSet2D(1)->mapFile, demo::kLevelTileSet2D);
    EXPECT_TRUE(p.getDrawCopyright2D());
    EXPECT_TRUE(p.getMissingDataControl2D());
    EXPECT_EQ(p.getMissingDataControlMin2D(), 1);
    EXPECT_EQ(p.getMissingDataControlMax2D(), 3);
    ASSERT_EQ(p.getNumDataSets3D(), 2);
    EXPECT_EQ(p.getDataSet2D(0)->mapFile, demo::kMapFile2D);
    EXPECT_EQ(p.getDataSet2D(0)->mpp, 10000.0 / 64);
    EXPECT_EQ(p.getDataSet3D(0)->configFileName, demo::kSceneFile3D);
    EXPECT_EQ(p.getDataSet3D(0)->minHeight, 50.0);
    EXPECT_EQ(p.getDataSet3D(1)->configFileName, demo::kSceneFile3DFog);
    EXPECT_EQ(p.getDataSet3D(1)->minHeight, 120.0);
    EXPECT_EQ(p.getDataFolder2D(), folder + "/");
    ASSERT_TRUE(p.applyCurrentDataSet2D());
    EXPECT_EQ(p.getCoordLUX(), demo::kAreaWest);
    EXPECT_EQ(p.getCoordROY(), demo::kAreaNorth);
    EXPECT_STREQ(p.getCopyright2D(), "Demodaten © Glidora");

    // The terrain lies where the product's files point: the height model of
    // HEIGHTBASE/HEIGHTMAP answers the hills, the data sets' files exist.
    HeightModel heights;
    heights.setBasePath((folder + "/" + p.getHeightBase()).toStdString());
    ASSERT_TRUE(heights.readDescriptor(demo::kHeightMap));
    const P2D middle(demo::kAreaWest + 5000.0, demo::kAreaSouth + 5000.0);
    EXPECT_NEAR(heights.getHeight(middle), demoHillHeight(middle.x, middle.y), 1.0);
    EXPECT_TRUE(QFileInfo::exists(folder + "/" + demo::kMapFile2D));
    EXPECT_TRUE(QFileInfo::exists(folder + "/" + demo::kLevelTileSet2D));
    EXPECT_TRUE(QFileInfo::exists(folder + "/" + demo::kSceneFile3D));

    Product::setCurrent(&p);
    ConfigManager settings;
    RecordingPrompt prompt;
    ASSERT_TRUE(settings.load(false));
    ASSERT_TRUE(settings.load(true));
    EXPECT_TRUE(prompt.boxes().isEmpty());
    EXPECT_TRUE(settings.userFilePath().startsWith(Product::getAppDataDir() + "Lumicarta/Glidora Demo/"));
    // The back-end's main database there holds the demo area's bundle around
    // the area's middle.
    ASSERT_TRUE(DunmereHelper::init(p.getUserConfigDir().toStdString()));
    LCTileBundle bundle;
    EXPECT_TRUE(LCTileBundle::findByName(LCRegistry::instance().getMainDatabase(), "Glidora Demo", bundle));
    DunmereHelper::shutdown();
    ASSERT_EQ(bundle.getPolygon().size(), 4u);
    const P2D centre = CoordManager::instance()->convertSystemToGeo(middle.x, middle.y, csGK, demo::kGKZone);
    EXPECT_TRUE(bundle.getPolygon()[0].getLat() < centre.y && centre.y < bundle.getPolygon()[2].getLat());
    EXPECT_TRUE(bundle.getPolygon()[0].getLng() < centre.x && centre.x < bundle.getPolygon()[2].getLng());
    EXPECT_EQ(settings.getFieldOfView(), 45);
    EXPECT_EQ(settings.getScaleZ(), 100);
    // The 3D start view: 2 km south of the 10 km area, 3 km up, looking at its middle.
    EXPECT_EQ(settings.getStartEye(), P3D(5000.0, -2000.0, 3000.0));
    EXPECT_EQ(settings.getStartPoi(), P3D(5000.0, 5000.0, 0.0));
    EXPECT_EQ(settings.getStartUp(), P3D(0.0, 0.0, 1.0));
    EXPECT_FALSE(settings.getCheckUpdates());
    EXPECT_EQ(settings.getStartView2D(), P3D(demo::kAreaWest + 5000.0, demo::kAreaSouth + 5000.0, 12000.0));
    EXPECT_EQ(settings.getMouseWheelFunc(), 1);
    EXPECT_TRUE(settings.getStartInfoShow());
    EXPECT_EQ(settings.getStartInfoFileName(), demo::kStartInfoFile);
    EXPECT_TRUE(QFileInfo::exists(folder + "/" + demo::kStartInfoFile));
    // The start page states its character set and reads as written.
    QFile page(folder + "/" + demo::kStartInfoFile);
    ASSERT_TRUE(page.open(QIODevice::ReadOnly));
    const QByteArray pageBytes = page.readAll();
    EXPECT_TRUE(pageBytes.contains("<meta charset=\"utf-8\">"));
    // It names the ribbon tab and button where the settings are.
    EXPECT_TRUE(QString::fromUtf8(pageBytes).contains(QString::fromUtf8("„Datei“ › „Einstellungen“")));
    EXPECT_FALSE(QString::fromUtf8(pageBytes).contains(QString::fromUtf8("Extras")));
    // The route flags are flags on a pole: the cloth waves (its lower edge
    // swings up between pole and tip), the destination's is chequered, and
    // the via flag keeps the white field for its number.
    const QImage start(folder + "/" + demo::kFlagStartPicture);
    const QImage destination(folder + "/" + demo::kFlagDestinationPicture);
    const QImage via(folder + "/" + demo::kFlagViaPicture);
    ASSERT_FALSE(start.isNull() || destination.isNull() || via.isNull());
    EXPECT_EQ(qAlpha(start.pixel(29, 25)), 0);
    EXPECT_EQ(qAlpha(start.pixel(36, 14)), 255);
    EXPECT_EQ(qAlpha(start.pixel(3, 30)), 255);  // the pole
    int dark = 0, light = 0;
    for (int x = 8; x < 66; ++x) {
        const QRgb c = destination.pixel(x, 14);
        dark += qGray(c) < 64 && qAlpha(c) == 255;
        light += qGray(c) > 192 && qAlpha(c) == 255;
    }
    EXPECT_GT(dark, 15);
    EXPECT_GT(light, 15);
    EXPECT_EQ(via.pixel(55, 15), QColor(Qt::white).rgba());
    // A user's language, as an installer gives it: one the product offers,
    // so the options list it and help and tutorial find their folders.
    Product::setCurrent(&p);
    EXPECT_EQ(settings.getLanguage(), 1031);
    EXPECT_EQ(settings.getLanguageIndex(), 0);
    EXPECT_EQ(settings.getLanguageShortName(), "de");
    EXPECT_EQ(p.getFontText(), demo::kFontText);
    EXPECT_FALSE(settings.getShowTutorialOnStart());
    EXPECT_TRUE(settings.getAutoSaveConfig());
    EXPECT_EQ(settings.getProjectDir(), Product::getDocumentsDir() + "Glidora Demo/Projekte/");
    XML_File defaults;
    ASSERT_TRUE(defaults.openForLoad(settings.defaultFilePath(), "Glidora-Config-File"));
    XML_File windows = defaults.getElement("WINDOW_SETTINGS");
    for (const char* section : {"GPS", "SEARCH", "PDA", "PATHS"})
        EXPECT_TRUE(windows.getElement(section).isValid());
    // The GPS assistant starts on the Navibe unit at COM2, where the GPS demo
    // puts its emulator.
    XML_File gps = windows.getElement("GPS");
    EXPECT_EQ(gps.readString("Selected_Model", QString()), "Navibe GPS");
    EXPECT_EQ(gps.readInt("NumModels", -1), 2);
    XML_File navibe = gps.getListElement("Model", 1);
    EXPECT_EQ(navibe.readString("Type", QString()), "Navibe GPS");
    EXPECT_EQ(navibe.readInt("Port", -1), 2);
    defaults.close();
    Product::setCurrent(nullptr);
}

// Starting on the generated installation: the product list selects the demo
// product, and entering its folder hands the height model its heights.
TEST(DemoData, StartsOnTheDemoProductWithItsHeights) {
    apptest::Workspace ws;
    apptest::FakeVolumes none;
    const QString folder = ws.path() + "/Glidora Demo";
    ASSERT_NO_FATAL_FAILURE(generate(ws, folder));
    ASSERT_TRUE(QDir::setCurrent(folder));

    HeightModel heights;
    HeightModelAdapter port(&heights);
    SystemPorts::setHeightModel(&port);
    RecordingPrompt prompt;
    {
        VersionControl vc;
        ASSERT_TRUE(vc.loadProductList("ProductsList.xml")) << vc.takeError().toStdString();
        EXPECT_EQ(vc.getProduct(), demo::kProductKey);
        vc.enterProductFolder();
        EXPECT_TRUE(prompt.boxes().isEmpty());
        const P2D middle(demo::kAreaWest + 5000.0, demo::kAreaSouth + 5000.0);
        EXPECT_NEAR(heights.getHeight(middle), demoHillHeight(middle.x, middle.y), 1.0);
        EXPECT_EQ(ConfigManager::instance()->getStartInfoFileName(), demo::kStartInfoFile);
    }
    SystemPorts::setHeightModel(nullptr);
}

}  // namespace

namespace {

// A product around an extract names itself after its largest place (by
// kind, then population), else after the file; its title, data text and
// getting-started page say what it holds and nothing of the invented town.
TEST(DemoData, AProductOfAnExtractIsNamedAfterItAndSaysWhatItHolds) {
    const char* const street =
        "<node id=\"1\" lat=\"48.7800\" lon=\"9.0500\"/><node id=\"2\" lat=\"48.7830\" lon=\"9.0560\"/>"
        "<way id=\"10\"><nd ref=\"1\"/><nd ref=\"2\"/><tag k=\"highway\" v=\"residential\"/>"
        "<tag k=\"name\" v=\"Bachweg\"/></way>";
    const char* const places =
        "<node id=\"3\" lat=\"48.7810\" lon=\"9.0510\"><tag k=\"place\" v=\"village\"/>"
        "<tag k=\"name\" v=\"Großdorf\"/><tag k=\"population\" v=\"90000\"/></node>"
        "<node id=\"4\" lat=\"48.7820\" lon=\"9.0520\"><tag k=\"place\" v=\"town\"/>"
        "<tag k=\"name\" v=\"Kleinstadt\"/><tag k=\"population\" v=\"900\"/></node>"
        "<node id=\"5\" lat=\"48.7825\" lon=\"9.0530\"><tag k=\"place\" v=\"town\"/>"
        "<tag k=\"name\" v=\"Mittelstadt an der Enz\"/><tag k=\"population\" v=\"5 000\"/></node>";
    struct Case {
        const char* file;
        std::string nodes;
        const char* name;
    };
    const Case cases[] = {
        {"kreis.osm", std::string(street) + places, "Mittelstadt an der Enz"},
        {"ostrand.osm", street, "ostrand"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        apptest::Workspace ws;
        const QString extract = ws.path() + "/" + c.file;
        test::writeFile(extract.toStdString(),
                        "<?xml version=\"1.0\" encoding=\"UTF-8\"?><osm version=\"0.6\">" + c.nodes + "</osm>");
        const QString folder = ws.path() + "/product";
        demo::Options options;
        options.size = 16;
        options.registryFolder = ws.path() + "/registry";
        options.osmExtract = extract;
        QString error;
        ASSERT_TRUE(demo::generateDemoData(folder, options, &error)) << error.toStdString();
        const QString previous = QDir::currentPath();
        ASSERT_TRUE(QDir::setCurrent(folder));
        Product product;
        const bool opened = product.init();
        QDir::setCurrent(previous);
        ASSERT_TRUE(opened) << Product::lastError().toStdString();

        const QString name = QString::fromUtf8(c.name);
        EXPECT_EQ(QString::fromLocal8Bit(product.getNameLang()), "Glidora " + name);
        const QString data = product.getDatenText();
        EXPECT_TRUE(data.startsWith(name + ": ")) << data.toStdString();
        EXPECT_TRUE(data.contains("OpenStreetMap")) << data.toStdString();
        EXPECT_TRUE(data.contains("10 x 10 km")) << data.toStdString();
        EXPECT_FALSE(data.contains("Erfundenes")) << data.toStdString();
        QFile page(folder + "/" + demo::kStartInfoFile);
        ASSERT_TRUE(page.open(QIODevice::ReadOnly));
        const QString html = QString::fromUtf8(page.readAll());
        EXPECT_TRUE(html.contains("Willkommen bei Glidora " + name.toHtmlEscaped())) << html.toStdString();
        EXPECT_TRUE(html.contains(QString::fromUtf8("echten Straßen"))) << html.toStdString();
        EXPECT_TRUE(html.contains(QString::fromUtf8("10 × 10 km"))) << html.toStdString();
        for (const char* invented : {"Demokarte", "erfundenes"})
            EXPECT_FALSE(html.contains(QString::fromUtf8(invented))) << invented;
    }
}

}  // namespace
