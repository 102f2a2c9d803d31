// The installed products: the product list of the generated installation and
// its failures, the version rule, the product switch with its disc prompt,
// the online maps of the virtual-map product with their border update, and
// the virtual map's window.

#include "UtilsLib/LocalSettings.h"
#include "UtilsLib/XML_File.h"
#include "app/ConfigManager.h"
#include "app/Prompt.h"
#include "app/UserDatabase.h"
#include "app/VersionControl.h"
#include "app/mapservices/MapTileService.h"
#include "app/mapservices/RemoteTiles.h"
#include "coords/CoordManager.h"
#include "tests/app/AppTestSupport.h"
#include "tests/app/InstalledProducts.h"
#include "tests/support/LoopbackServer.h"
#include "tests/app/RecordingPorts.h"
#include "tools/demodata/DemoData.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QTest>

#include <cmath>
#include <memory>
#include <optional>

namespace {

using apptest::RecordingPorts;

// UTM positions on WGS84 computed with PROJ (cs2cs +proj=utm +datum=WGS84);
// the program's UTM eastings carry the zone in their millions.
const P2D kUtm32At10E49N(32e6 + 573142.012283, 5427937.523465);
// Zone 33 gives 33,000,000 plus the plain easting 280,586.30, so x is about 33,280,586.30.
// Northings carry no zone.
const P2D kUtm33At12E49N(33e6 + 280586.298659, 5431792.864547);

using apptest::fileBytes;
using Installed = apptest::InstalledProducts;

TEST_F(Installed, LoadsTheListAndSelectsTheStartFoldersProduct) {
    ASSERT_TRUE(load()) << vc->takeError().toStdString();
    EXPECT_TRUE(vc->takeError().isEmpty());
    ASSERT_EQ(vc->getNumProducts(), 4);
    EXPECT_EQ(vc->currentIndex(), 0);
    EXPECT_EQ(Product::current(), vc.get());
    EXPECT_EQ(vc->getProduct(), demo::kProductKey);
    // Loading also moves the process into the selected product's folder, so relative paths mean
    // something else afterwards.
    EXPECT_EQ(QDir::currentPath(), set.demo);
    const QString folders[] = {set.demo, set.west, set.disc, set.live};
    const char* keys[] = {demo::kProductKey, demo::kWestKey, demo::kDiscKey, demo::kLiveKey};
    // The indexes follow the order of the product list, and indexOfProduct() is the way back from
    // a key to its index.
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(vc->getEntries()[size_t(i)].installDir, folders[i]);
        EXPECT_EQ(vc->getProduct(i)->getProduct(), keys[i]);
        EXPECT_EQ(vc->indexOfProduct(keys[i]), i);
    }
    // The demo searches with the current panel, the West product with the
    // older one over features without the current search tables.
    EXPECT_EQ(vc->getProduct(0)->getSearchVersion(), 5);
    EXPECT_EQ(vc->getProduct(1)->getSearchVersion(), 2);
    EXPECT_TRUE(QFileInfo::exists(set.west + "/Features/FeatureData.dbc"));
    EXPECT_FALSE(QFileInfo::exists(set.west + "/Features/FeatureData2.dbc"));
    EXPECT_EQ(vc->getEntries()[1].name, "Glidora West");
    EXPECT_EQ(vc->getEntries()[1].registryPath, "SOFTWARE\\Lumicarta\\Glidora Demo West");
    // The product's name is not the name of its list entry, "Glidora West"; the two are kept
    // apart.
    EXPECT_EQ(vc->getProductName(1), "Glidora Westhang");
    // Four products have the indexes 0 to 3. An index outside gives an empty name or a null
    // product, and an unknown or empty key gives -1.
    EXPECT_EQ(vc->getProductName(4), "");
    EXPECT_EQ(vc->getProduct(4), nullptr);
    EXPECT_EQ(vc->getProduct(-1), nullptr);
    EXPECT_EQ(vc->indexOfProduct(""), -1);
    EXPECT_EQ(vc->indexOfProduct("NONE"), -1);

    // The demo takes over the region of the compatible West product.
    QStringList keysOfRegions;
    for (const RegionEntry& r : vc->getRegions()) keysOfRegions << r.key;
    EXPECT_EQ(keysOfRegions, QStringList({"Glidora", demo::kWestRegionKey}));
    EXPECT_EQ(vc->getRegions()[1].name, "Westhang");
    // The region taken over shows up in getRegions() but is not counted here: two entries, yet a
    // count of 1.
    EXPECT_EQ(vc->countRegions(), 1);
    EXPECT_EQ(vc->getProduct(1)->countRegions(), 1);

    // No global product, so the working folder.
    EXPECT_FALSE(vc->hasGlobalProduct());
    // With no global product the folder look-ups fall back to the working folder instead of
    // returning an empty path.
    EXPECT_EQ(vc->getGlobalProductIndex(), -1);
    EXPECT_EQ(vc->findProductByGlobalName(), QDir::currentPath());
    EXPECT_EQ(vc->getSelectedToursFolder(), QDir::currentPath());
}

// Product lists that fail, in scratch folders of their own.
class ProductList : public ::testing::Test {
protected:
    // A product "K" installed in `folder` and listed under its own key.
    void install(const QString& folder, const std::string& key, const std::string& version,
                 const std::string& keys = std::string()) {
        QDir().mkpath(folder);
        const std::string registry = "SOFTWARE\\Test\\" + key;
        apptest::writeArchive((folder + "/Product.xml.blob").toStdString(), "Product.xml",
                              "<Root FileFormat=\"Product-Config-File\">" + keys + "<PRODUCT>" + key +
                                  "</PRODUCT><VERSION_TEXT>" + version + "</VERSION_TEXT><REGISTRY_PATH>" +
                                  registry + "</REGISTRY_PATH><HASREGIONS>False</HASREGIONS></Root>");
        ws.registerPart(QString::fromStdString(registry), "Glidora", folder);
    }
    // The product list in the working folder; each entry names a registry key
    // whose INSTDIR is the given text.
    void list(const std::vector<QString>& instDirs) {
        XML_File f;
        f.openForSave(ws.path() + "/ProductsList.xml", "Product-List-File");
        f.writeInt("PRODUCTS", int(instDirs.size()));
        for (size_t i = 0; i < instDirs.size(); ++i) {
            const QString key = QStringLiteral("SOFTWARE\\List\\%1").arg(i);
            XML_File e = f.addListElement("PRODUCT", int(i));
            e.writeString("NAME", QStringLiteral("Eintrag %1").arg(i));
            e.writeString("REGISTRYPATH", key);
            // A null text means that the entry is listed but its registry key gets no INSTDIR.
            // This is not the same as an empty text, which would be written as a value.
            if (!instDirs[i].isNull())
                LocalSettings::setMachineValue(key, {"INSTDIR", RegistryValue::String, instDirs[i]});
        }
        ASSERT_TRUE(f.close());
    }
    bool load() {
        // Each load starts from a new object. The new one is built before the assignment destroys
        // the old one, so for a moment both exist.
        vc = std::make_unique<VersionControl>();
        const bool ok = vc->loadProductList("ProductsList.xml");
        // A successful load leaves the process in the selected product's folder. Going back to the
        // workspace lets the next load() find ProductsList.xml by its relative name, and it makes
        // the workspace the start folder again.
        QDir::setCurrent(ws.path());
        return ok;
    }
    void TearDown() override { vc.reset(); }

    apptest::Workspace ws;
    apptest::FakeVolumes none;
    std::unique_ptr<VersionControl> vc;
};

TEST_F(ProductList, Failures) {
    const QString here = ws.path();
    const QString other = ws.path() + "/other";
    // Both products are installed and registered, so the failures below come from the list and not
    // from the products.
    install(here, "HERE", "8.0");
    install(other, "OTHER", "8.0");
    const QString notFound = "Kein Produkt gefunden.";
    const QString notHere = "Kein Produkt im aktuellen Verzeichnis gefunden.";

    EXPECT_FALSE(load());
    EXPECT_EQ(vc->takeError(), notFound);  // no list at all
    EXPECT_EQ(vc->takeError(), "");        // taken once

    list({});
    EXPECT_FALSE(load());
    EXPECT_EQ(vc->takeError(), notFound);

    // The start folder's product has no INSTDIR: only the other one is listed.
    list({QString(), other});
    EXPECT_FALSE(load());
    // An entry without a folder is skipped and not counted, so one product is left. It lies
    // outside the start folder, so none becomes current.
    EXPECT_EQ(vc->getNumProducts(), 1);
    EXPECT_EQ(vc->currentIndex(), -1);
    EXPECT_EQ(vc->takeError(), notHere);

    // A folder that differs from the start folder only in letter case is
    // another folder, even where it leads to the same files.
    const QString otherCase = ws.path() + "/CASE";
    ASSERT_TRUE(QFile::link(here, otherCase));
    // The link leads to the start folder, so the product behind it loads and counts. Its path text
    // ends in "/case", however, and the selection goes by the text, so no product is current.
    ASSERT_TRUE(QFile::link(here, ws.path() + "/case"));
    const QString lower = ws.path() + "/case";
    list({lower});
    EXPECT_FALSE(load());
    EXPECT_EQ(vc->getNumProducts(), 1);
    EXPECT_EQ(vc->takeError(), notHere);
}

TEST_F(ProductList, FoldersAndSelection) {
    const QString here = ws.path();
    install(here, "HERE", "8.0");
    install(ws.path() + "/other", "OTHER", "8.0");

    // Backslashes become "/" and the trailing one goes.
    QString windows = here;
    windows.replace('/', '\\');
    list({ws.path() + "/other", windows + "\\"});
    ASSERT_TRUE(load());
    EXPECT_EQ(vc->currentIndex(), 1);
    EXPECT_EQ(vc->getEntries()[1].installDir, here);
    EXPECT_EQ(vc->getProduct(), "HERE");

    // Two entries in the start folder: both are activated, the second stays.
    list({here, ws.path() + "/other", here + "//"});
    ASSERT_TRUE(load());
    // The two slashes at the end of the third entry are cut off as well, so it matches the start
    // folder. The current index ends at 2, while the last regular index stays at the first match,
    // 0.
    EXPECT_EQ(vc->getNumProducts(), 3);
    EXPECT_EQ(vc->currentIndex(), 2);
    EXPECT_EQ(vc->getLastRegularIndex(), 0);
}

TEST_F(ProductList, VersionsAndBrokenProducts) {
    const QString conflict =
        "Versionskonflikt: Die installierte Softwareversion\npasst nicht zu den installierten Daten.";
    // The data versions 10.0 and 8.1 are both too new for the program, while the 7.9 used further
    // down is old enough.
    install(ws.path() + "/new", "NEW", "10.0");
    install(ws.path() + "/newer", "NEWER", "8.1");
    const QString broken = ws.mkdir("broken");
    // The product is registered and its file exists, but the content is no archive, so reading the
    // description fails rather than finding the folder.
    test::writeFile((broken + "/Product.xml.blob").toStdString(), "not an archive");
    ws.registerPart("SOFTWARE\\Test\\BROKEN", "Glidora", broken);

    list({broken});
    EXPECT_FALSE(load());
    EXPECT_EQ(vc->takeError(), "Produktinitialisierung fehlgeschlagen.");
    list({ws.path() + "/new", ws.path() + "/newer"});
    EXPECT_FALSE(load());
    EXPECT_EQ(vc->getNumProducts(), 0);
    EXPECT_EQ(vc->takeError(), conflict);
    list({broken, ws.path() + "/new"});
    EXPECT_FALSE(load());
    EXPECT_EQ(vc->takeError(), conflict);  // the conflict wins

    // The refused product is dropped from the list, so the second entry gets index 0. One usable
    // product in the start folder is enough, and the conflict is then no longer reported.
    install(ws.path(), "HERE", "7.9");
    list({ws.path() + "/new", ws.path()});
    ASSERT_TRUE(load());
    EXPECT_EQ(vc->getNumProducts(), 1);
    EXPECT_EQ(vc->currentIndex(), 0);
    EXPECT_TRUE(vc->takeError().isEmpty());
}

TEST_F(ProductList, GlobalProduct) {
    const QString here = ws.path(), world = ws.path() + "/world";
    // The two products name each other as global product, so the key that comes back tells which
    // description was read.
    install(here, "HERE", "8.0",
            "<GLOBALPRODUCT>WORLD</GLOBALPRODUCT><SELECTEDTOURSPRODUCT>WORLD</SELECTEDTOURSPRODUCT>");
    install(world, "WORLD", "8.0", "<GLOBALPRODUCT>HERE</GLOBALPRODUCT>");
    // One product alone has no global product.
    list({here});
    ASSERT_TRUE(load());
    EXPECT_EQ(vc->getGlobalProduct(), "");
    EXPECT_EQ(vc->getGlobalProductIndex(), -1);
    EXPECT_EQ(vc->findProductByGlobalName(), QDir::currentPath());

    // The first listed product names it, whichever is current.
    list({world, here});
    ASSERT_TRUE(load());
    EXPECT_EQ(vc->currentIndex(), 1);
    EXPECT_EQ(vc->getGlobalProduct(), "HERE");
    EXPECT_TRUE(vc->hasGlobalProduct());
    EXPECT_EQ(vc->getGlobalProductIndex(), 1);
    EXPECT_EQ(vc->findProductByGlobalName(), here);
    EXPECT_EQ(vc->getSelectedToursFolder(), world);
    // With the order turned round HERE is listed first and names WORLD, which again has index 1
    // but another folder.
    list({here, world});
    ASSERT_TRUE(load());
    EXPECT_EQ(vc->getGlobalProductIndex(), 1);
    EXPECT_EQ(vc->findProductByGlobalName(), world);
}

TEST(BorderUpdateCallback, NothingReplacedTouchesNothing) {
    apptest::Workspace ws;
    RecordingPorts ports;
    ports.setViewer2D(true);
    // The cache manager is one shared object, so the last two lines close its database and clear
    // its folder before the workspace goes.
    RemoteTileCacheManager& caches = RemoteTileCacheManager::instance();
    caches.setCacheDir((ws.path() + "/maps").toStdString());
    FileUpdateManagerUpdateCompleteVC callback;
    callback.setMapService(std::make_shared<MapTileService>());
    callback.setMapView(SystemPorts::viewer2D());
    // An empty list of replaced files is a success without work: no database is opened and the
    // view is not touched.
    EXPECT_TRUE(callback.updateComplete({}));
    EXPECT_FALSE(caches.isDatabaseOpen());
    EXPECT_TRUE(ports.log.isEmpty());
    EXPECT_TRUE(callback.updateComplete({(ws.path() + "/border_tk50.dat").toStdString()}));
    EXPECT_TRUE(caches.isDatabaseOpen());
    // Textures are released before the subtrees that may hold them are deleted; the exact
    // comparison fixes that order.
    EXPECT_EQ(ports.log, QStringList({"quadtree.releaseTextures", "quadtree.deleteSubtrees"}));
    caches.closeDatabase();
    caches.setCacheDir(std::string());
}

TEST(VersionRule, Cases) {
    struct Case {
        const char* data;
        const char* software;
        bool fits;
    };
    const Case cases[] = {
        {"8.0", "8.0.7", true}, {"7.9", "8.0.7", true}, {"7.5", "8.0.7", true},    {"8.1", "8.0.7", false},
        {"8", "8.0.7", false},  {"8.0", "8", false},    {"10.0", "8.0.7", false},  {"10.0", "10.2", true},
        {"9.10", "9.9", false}, {"9.9", "9.10", true},  {"08.00", "8.0.7", true},  {"8.0.99", "8.0.7", true},
        {"", "8.0.7", false},   {"8..", "8.0.7", true}, {"8.0", "9.0", true},      {"7.x", "8.0.7", true},
        {"8.b", "8.a", false},  {"8.a", "8.b", true},   {"X.X.X", "8.0.7", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(VersionControl::isDataVersionCompatible(c.data, c.software), c.fits)
            << c.data << " / " << c.software;
}

TEST(VersionRule, InstallDirLookUp) {
    apptest::Workspace ws;
    const QString key = "SOFTWARE\\Test\\Look";
    LocalSettings::setMachineValue(key, {"INSTDIR", RegistryValue::String, "C:\\Programme\\Glidora\\"});
    // Backslashes are turned round, but the trailing slash stays; it is cut off later, when the
    // product list is loaded.
    EXPECT_EQ(VersionControl::readInstallDir("SOFTWARE\\Test\\Look"), "C:/Programme/Glidora/");
    EXPECT_EQ(VersionControl::readInstallDir("SOFTWARE\\Test\\Missing"), "");
    // A value before INSTDIR that does not fit the buffers ends the look-up.
    LocalSettings::setMachineValue(key, {"A" + QString(300, 'x'), RegistryValue::String, "x"});
    EXPECT_EQ(VersionControl::readInstallDir("SOFTWARE\\Test\\Look"), "");
    // The key is removed so that the overlong value no longer ends the look-up. What is left to
    // fail is the type: INSTDIR counts as a plain string but not as an expandable one.
    LocalSettings::removeMachineKey(key);
    LocalSettings::setMachineValue(key, {"INSTDIR", RegistryValue::ExpandString, "/x"});
    EXPECT_EQ(VersionControl::readInstallDir("SOFTWARE\\Test\\Look"), "");
}

TEST_F(Installed, SwitchKeepsLanguageAndVectorSettings) {
    ASSERT_TRUE(load());
    RecordingPorts ports;
    RecordingPrompt prompt;
    ConfigManager* settings = ConfigManager::instance();
    // These two values are set before the switch and must survive it, whereas the field of view
    // checked below is taken from the new product.
    settings->setLanguage(1033);
    settings->setVectorSettings("Ebene=1");
    QStringList events;
    // During the first signal the old product is still current. Writing into the log of the ports
    // puts the signals and the port calls into one sequence, which the order check at the end
    // reads.
    QObject::connect(vc.get(), &VersionControl::sigPreSwitchProduct, [&] {
        events << "pre:" + vc->getProduct();
        ports.log << "pre";
    });
    // By the second signal the new product is in place and the language and vector settings are
    // back, so receivers may read all of them.
    QObject::connect(vc.get(), &VersionControl::sigSwitchProduct, [&] {
        events << QStringLiteral("switch:%1:%2:%3:%4")
                      .arg(vc->getProduct())
                      .arg(settings->getLanguage())
                      .arg(settings->getVectorSettings())
                      .arg(QString::fromLocal8Bit(vc->getProdName()));
        ports.log << "switch";
    });

    vc->selectProduct(1);
    EXPECT_EQ(events,
              QStringList({"pre:GLIDORA_DEMO", "switch:GLIDORA_DEMO_WEST:1033:Ebene=1:Glidora West Slope"}));
    EXPECT_EQ(settings->getFieldOfView(), 50);  // the West product's settings
    EXPECT_TRUE(settings->isChanged());
    EXPECT_EQ(vc->currentIndex(), 1);
    EXPECT_EQ(vc->getLastRegularIndex(), 1);
    EXPECT_EQ(QDir::currentPath(), set.west);
    EXPECT_EQ(UserDatabase::instance()->getProduct(), demo::kWestKey);
    EXPECT_TRUE(prompt.boxes().isEmpty());
    // The order: the settings are loaded (and applied) between the signals.
    const int pre = int(ports.log.indexOf("pre"));
    const int apply = int(ports.log.indexOf("main.slotApplyOptions"));
    const int sw = int(ports.log.indexOf("switch"));
    // indexOf() gives -1 for a missing entry. The chain catches that for all three: a missing
    // "pre" fails the first test, and a missing later entry cannot be greater than the one before
    // it.
    EXPECT_TRUE(pre >= 0 && pre < apply && apply < sw) << ports.log.join(" | ").toStdString();

    // The current product again, or none: nothing happens.
    events.clear();
    // Index 1 is current already, while 4 and -1 name no product. None of the calls may send a
    // signal.
    vc->selectProduct(1);
    vc->selectProduct(4);
    vc->selectProduct(-1);
    EXPECT_TRUE(events.isEmpty());
    EXPECT_EQ(vc->currentIndex(), 1);
}

TEST_F(Installed, DiscPromptOkThenCancel) {
    ASSERT_TRUE(load());
    RecordingPorts ports;
    RecordingPrompt prompt;
    int emitted = 0;
    QObject::connect(vc.get(), &VersionControl::sigPreSwitchProduct, [&] { ++emitted; });
    QObject::connect(vc.get(), &VersionControl::sigSwitchProduct, [&] { ++emitted; });
    // The answers are used in this order. Ok makes the program look for the disc once more; it is
    // still missing, so a second box appears, and Cancel ends the attempt.
    prompt.answer(QMessageBox::Ok);
    prompt.answer(QMessageBox::Cancel);
    vc->selectProduct(2);
    ASSERT_EQ(prompt.boxes().size(), 2);
    for (const RecordingPrompt::Box& b : prompt.boxes()) {
        EXPECT_EQ(b.kind, Prompt::Information);
        EXPECT_EQ(b.title, "Information");
        EXPECT_EQ(b.text, "Bitte legen Sie eine Daten-DVD in Ihr DVD-Laufwerk ein.");
        EXPECT_EQ(b.buttons, QMessageBox::Ok | QMessageBox::Cancel);
    }
    // The disc is asked for before the first signal, so a cancelled switch leaves the old product
    // and the program as they were.
    EXPECT_EQ(emitted, 0);
    EXPECT_EQ(vc->currentIndex(), 0);
    EXPECT_EQ(vc->getProduct(), demo::kProductKey);
    EXPECT_TRUE(ports.log.isEmpty());

    // With the disc in the drive the switch runs without a question.
    prompt.clear();
    // The drives are read at the time of the switch, so adding the root here is enough; the
    // product list is not loaded again.
    volumes.roots = {set.discRoot};
    vc->selectProduct(2);
    EXPECT_TRUE(prompt.boxes().isEmpty());
    // One signal before the switch and one after it.
    EXPECT_EQ(emitted, 2);
    EXPECT_EQ(vc->getProduct(), demo::kDiscKey);
}

TEST_F(Installed, ApplyingAProductToTheProgram) {
    ASSERT_TRUE(load());
    RecordingPorts ports;
    RecordingPrompt prompt;
    // This box is what the 3D view reports as terrain bounds. Its upper corner (3, 4) returns
    // below as extent3D.max.y == 4.0.
    ports.terrain = BBox2D(P2D(1, 2), P2D(3, 4));
    ports.descriptorReadable = false;
    vc->selectProduct(1);
    // The list is compared as a whole, so both the calls and their order count. The base path is
    // set before the descriptor is read, because the descriptor is given by its bare file name.
    // The marker offset is 1 - 7/72, about 0.903, across and 1 down.
    const QStringList expected = {
        "height.setHeightSource(none)",
        "view3D.getTerrainBounds",
        "main.slotApplyOptions",
        "height.clearParts",
        "height.setBasePath(" + set.west + "/Height/)",
        "height.readDescriptor(heightmodel.cfg)",
        "routing.setMarkerPath(" + common() + "/Lumicarta/)",
        // The foot of the flag pictures' pole (7 of 72 pixels from the left
        // edge, at the bottom) on the route point.
        QStringLiteral("routing.setMarkerOffset(%1,%2)").arg(1.0 - 7.0 / 72.0).arg(1.0),
        "routing.setMarkerSize(1.05)",
        "routing.setLabelFontSize(14)",
        "routing.setLabelRect(41,7,29,16)",
        "routing.setUseStreetType(0)",
        "features.reload",
        "geo.updateProjection",
    };
    EXPECT_EQ(ports.log, expected);
    CoordManager* coords = CoordManager::instance();
    EXPECT_EQ(coords->system2D, csGK);
    EXPECT_EQ(coords->zone2D, demo::kGKZone);
    EXPECT_EQ(coords->extent3D.max.y, 4.0);
    // The unreadable height model is reported, and the switch goes on.
    ASSERT_EQ(prompt.boxes().size(), 1);
    EXPECT_EQ(prompt.boxes()[0].kind, Prompt::Warning);
    EXPECT_EQ(prompt.boxes()[0].title, "Fehler");
    EXPECT_EQ(prompt.boxes()[0].text, "Kann Profildaten nicht laden.");
    EXPECT_EQ(vc->getProduct(), demo::kWestKey);
}

TEST_F(Installed, VirtualMapProductSetsUpTheOnlineMaps) {
    // Cached tiles of tk50 that the served map update purges.
    const QString cache = common() + "/Lumicarta/Vistaro Live/maps";
    // Two of these tiles, 12/1/1 and 13/4300/2800, have to go, while the neighbour 13/4300/2801
    // has to stay, so the test also notices a purge that takes too much.
    for (const char* f : {"tk50/12/1/1.png", "tk50/13/4300/2800.png", "tk50/13/4300/2801.png"}) {
        QDir().mkpath(QFileInfo(cache + "/" + f).absolutePath());
        test::writeFile((cache + "/" + f).toStdString(), "tile");
    }
    ASSERT_TRUE(load());
    RecordingPorts ports;
    // A 2D view has to be present, since the update checked at the end reloads it.
    ports.setViewer2D(true);
    RecordingPrompt prompt;
    vc->selectProduct(3);
    EXPECT_EQ(vc->getProduct(), demo::kLiveKey);
    EXPECT_EQ(vc->getLastRegularIndex(), 0);  // a virtual map is not regular

    auto service = MapTileServiceManager::instance().getService(Product::kMapService2D);
    ASSERT_TRUE(service);
    std::vector<std::string> keys;
    for (const auto& m : service->getMaps()) keys.push_back(m->getKey());
    // The demo product, which took over the West region, and the West
    // product describe their maps; the disc product has no present region.
    EXPECT_EQ(keys, (std::vector<std::string>{"Glidora DemoDemokarte", "Glidora WesthangDemokarte",
                                              "Glidora LiveDemokarte", "tk25dovrin", "tk25altrevo", "tk50",
                                              "branvik", "osmbasemap"}));
    // An unknown key gives an empty pointer, and the checks below use the result without asking.
    // They rely on the keys compared just above.
    auto mapOf = [&service](const std::string& key) {
        for (const auto& m : service->getMaps())
            if (m->getKey() == key) return m;
        return std::shared_ptr<Map>();
    };
    ASSERT_EQ(service->getMaps().size(), 8u);
    const auto live = service->getCurrentMap();
    ASSERT_TRUE(live);
    EXPECT_EQ(live->getKey(), "Glidora LiveDemokarte");
    // The virtual map: 5000 km around UTM zone 32's point at 10° E, 49° N.
    EXPECT_EQ(live->getZone(), 32);
    EXPECT_EQ(vc->getGKZone(), 32);
    // Half of 5000 km lies on either side: 32,573,142 - 2,500,000 is 30,073,142. The millions of a
    // bound therefore no longer tell the zone, which has to be read from getZone(). The tolerance
    // is a millimetre.
    EXPECT_NEAR(live->getBounds().min.x, kUtm32At10E49N.x - 2500000, 1e-3);
    EXPECT_NEAR(live->getBounds().max.y, kUtm32At10E49N.y + 2500000, 1e-3);
    EXPECT_EQ(live->getGeoBounds().min.x, live->getBounds().min.x);
    EXPECT_EQ(live->getResolutionX(), 1.0);
    // 5000 km at one metre per pixel make 5,000,000 pixels.
    EXPECT_EQ(live->getRasterWidth(), 5000000);
    EXPECT_EQ(live->getTileWidth(), 512);
    EXPECT_EQ(live->getLastLevel(), 13);
    EXPECT_TRUE(live->isListed());
    EXPECT_EQ(live->getCoordSystem(), csUTM);
    // The product's own corner coordinates repeat the bounds of the map, so code that asks the
    // product sees the same window.
    EXPECT_EQ(vc->getCoordLUX(), live->getBounds().min.x);
    EXPECT_EQ(vc->getDataSet2D(0)->coordROY, live->getBounds().max.y);
    EXPECT_STREQ(vc->getMapFile2D(), "2D.maptileservice");
    // The other products' maps at 1.5 times their pixel size, not listed,
    // with the border of their product.
    EXPECT_TRUE(mapOf("Glidora DemoDemokarte")->hasBorder());
    const auto west = mapOf("Glidora WesthangDemokarte");
    // 10000.0 / 64 is 156.25 per pixel, and 1.5 times that is 234.375.
    EXPECT_EQ(west->getResolutionX(), 1.5 * 10000.0 / 64);
    EXPECT_FALSE(west->isListed());
    EXPECT_FALSE(west->hasBorder());  // no "border_GLIDORA_DEMO_WEST.dat"
    EXPECT_EQ(west->getLocalPath(), (set.west + "/Map2D/demo.mpf").toStdString());

    const auto tk50 = mapOf("tk50");
    EXPECT_EQ(tk50->getTitle(), "Topografische Karte 1:50000 LC Live");
    EXPECT_EQ(tk50->getServer(), "https://tiles.lumicarta.de");
    EXPECT_EQ(tk50->getServerPath(), "/tk50/");
    EXPECT_EQ(tk50->getOption2(), 1);
    EXPECT_EQ(tk50->getLastLevel(), 15);
    EXPECT_TRUE(tk50->hasBorder());
    EXPECT_EQ(tk50->getBorder()[0][1].x, 15.0);  // the installation's copy
    const auto branvik = mapOf("branvik");
    EXPECT_EQ(branvik->getId(), "brv50");
    EXPECT_EQ(branvik->getId2(), "brv50");
    EXPECT_EQ(mapOf("osmbasemap")->getOption2(), 0);
    EXPECT_EQ(mapOf("osmbasemap")->getResolutionX(), 611.5);
    EXPECT_FALSE(mapOf("tk25dovrin")->hasBorder());  // not shipped

    // The online heights.
    ASSERT_TRUE(ports.heightSource);
    const Maptype& dem = ports.heightSource->getMaptype();
    EXPECT_EQ(dem.getKey(), "dem");
    EXPECT_EQ(dem.getServerPath(), "/dem/");
    EXPECT_EQ(dem.getTileWidth(), 128);
    EXPECT_EQ(dem.getLastLevel(), 12);
    // 443 is the standard port of HTTPS.
    EXPECT_EQ(ports.heightSource->getRemoteService()->getPort(), 443);
    // The height tiles have a folder of their own beside those of the maps, named after the key of
    // their map type.
    EXPECT_EQ(QString::fromStdString(ports.heightSource->getCache()->getFolder()), cache + "/dem");

    // The border update: the newer tk50 border and the new Dovrin border
    // arrive, the map update purges its tiles and the 2D view reloads.
    ASSERT_TRUE(updateEnded());
    const QString borders = common() + "/Lumicarta/Vistaro Live/borders";
    // Equal bytes show that the installed copy, present before, was really replaced by the one
    // from the server.
    EXPECT_EQ(fileBytes(borders + "/border_tk50.dat"),
              fileBytes(set.server + "/downloads/lc_products/borders/border_tk50.dat"));
    EXPECT_TRUE(QFileInfo::exists(borders + "/border_dovrin.dat"));
    EXPECT_TRUE(QFileInfo::exists(borders + "/" + demo::kWestRegionKey + ".dat"));
    // The whole folder of level 12 is gone, not just its tile. On level 13 one tile is removed and
    // the one beside it is kept.
    EXPECT_FALSE(QFileInfo::exists(cache + "/tk50/12"));
    EXPECT_FALSE(QFileInfo::exists(cache + "/tk50/13/4300/2800.png"));
    EXPECT_TRUE(QFileInfo::exists(cache + "/tk50/13/4300/2801.png"));
    EXPECT_TRUE(RemoteTileCacheManager::instance().isDatabaseOpen());
    EXPECT_TRUE(ports.log.contains("quadtree.releaseTextures"));
    EXPECT_TRUE(ports.log.contains("quadtree.deleteSubtrees"));
    EXPECT_TRUE(server.requests().contains("/downloads/lc_products/borders/borders.txt"));
}

TEST_F(Installed, VirtualMapWindowMoves) {
    ASSERT_TRUE(load());
    RecordingPorts ports;
    RecordingPrompt prompt;
    // A product that is no virtual map keeps its window.
    EXPECT_FALSE(vc->recenterVirtualMap(P2D(13.0, 50.0)));
    vc->selectProduct(3);
    // Waiting for the border update first, and clearing the log afterwards, keeps the update's own
    // calls out of the sequence compared below.
    ASSERT_TRUE(updateEnded());
    // The map is fetched once and used to the end: moving the window changes this object instead
    // of putting a new one in its place.
    auto map = MapTileServiceManager::instance().getService(Product::kMapService2D)->getCurrentMap();
    ports.setViewer2D(true);
    ports.log.clear();

    EXPECT_FALSE(vc->recenterVirtualMap(P2D(10.5, 49.2)));  // inside, same zone
    // A coordinate that is not a number is refused and leaves the window alone.
    EXPECT_FALSE(vc->recenterVirtualMap(P2D(std::nan(""), 49.0)));
    EXPECT_TRUE(ports.log.isEmpty());

    // 12° E is the first meridian of zone 33.
    ASSERT_TRUE(vc->recenterVirtualMap(P2D(12.0, 49.0)));
    EXPECT_EQ(vc->getGKZone(), 33);
    EXPECT_EQ(map->getZone(), 33);
    // After a move the window reaches 1000 km to each side of the point, 2000 km across, instead
    // of the 5000 km it starts with.
    const BBox2D box(P2D(kUtm33At12E49N.x - 1000000, kUtm33At12E49N.y - 1000000),
                     P2D(kUtm33At12E49N.x + 1000000, kUtm33At12E49N.y + 1000000));
    EXPECT_NEAR(map->getBounds().min.x, box.min.x, 1e-3);
    EXPECT_NEAR(map->getGeoBounds().max.y, box.max.y, 1e-3);
    EXPECT_EQ(vc->getCoordROX(), map->getBounds().max.x);
    EXPECT_EQ(vc->getMaxDist2D(), 40000);
    // The bounds are written with three decimals, the form in which they appear in the recorded
    // calls.
    const QString b = QStringLiteral("%1,%2,%3,%4")
                          .arg(map->getBounds().min.x, 0, 'f', 3)
                          .arg(map->getBounds().min.y, 0, 'f', 3)
                          .arg(map->getBounds().max.x, 0, 'f', 3)
                          .arg(map->getBounds().max.y, 0, 'f', 3);
    // The tree gets its new boxes before the old textures and subtrees are dropped, and the height
    // source, projection and features follow. The page is shown last, when all of them have the
    // new zone.
    EXPECT_EQ(ports.log,
              QStringList({"quadtree.extendModelBBox(" + b + ")", "quadtree.extendBBox(" + b + ")",
                           "viewer2D.updateOverviewMap(" + b + ",100,40000)", "quadtree.releaseTextures",
                           "quadtree.deleteSubtrees", "height.setSourceOrigin(2,33)", "geo.updateProjection",
                           "features.reload", "main.showVirtualMapPage"}));
    // The shared coordinate settings must follow the map, or 2D and 3D positions would be read in
    // the old zone.
    EXPECT_EQ(CoordManager::instance()->zone2D, 33);
    EXPECT_EQ(CoordManager::instance()->zone3D, vc->getGKZone3D());

    // Inside the new window; then back into zone 32, without a 2D view.
    EXPECT_FALSE(vc->recenterVirtualMap(P2D(12.5, 49.5)));
    ports.setViewer2D(false);
    ports.log.clear();
    EXPECT_TRUE(vc->recenterVirtualMap(P2D(10.0, 49.0)));
    EXPECT_EQ(vc->getGKZone(), 32);
    EXPECT_NEAR(map->getBounds().min.x, kUtm32At10E49N.x - 1000000, 1e-3);
    // Without a 2D view the calls to the tree and the overview map are left out, so the height
    // source comes first. The bounds and the zone change all the same.
    EXPECT_EQ(ports.log.first(), "height.setSourceOrigin(2,32)");
}

TEST_F(Installed, ProductMapOfAnotherProduct) {
    ASSERT_TRUE(load());
    Product* live = vc->getProduct(3);
    // The product registers its map in a service other than its own, under a name used just by
    // this test.
    live->registerLocalMap(false, "test.maptileservice", QFile::encodeName(common()).toStdString());
    auto service = MapTileServiceManager::instance().getService("test.maptileservice");
    ASSERT_TRUE(service);
    ASSERT_EQ(service->getMaps().size(), 1u);
    // The map is added but not made current; in this service nothing has been chosen yet.
    EXPECT_EQ(service->getCurrentMap(), nullptr);
    const auto map = service->getMaps()[0];
    EXPECT_EQ(map->getResolutionX(), 1.5);  // MPP 1.0
    EXPECT_EQ(map->getResolutionY(), 1.5);
    EXPECT_EQ(map->getZone(), 32);
    // Zone 32 in the millions plus an easting of 500,000.
    EXPECT_EQ(map->getBounds().min.x, 32500000.0);
    // Here the map is listed, unlike the maps of other products in the virtual map's service
    // above.
    EXPECT_TRUE(map->isListed());
    EXPECT_TRUE(map->getOption3());
    EXPECT_EQ(live->getGKZone(), 32);
    // A product without present regions registers no map.
    vc->getProduct(2)->registerLocalMap(false, "test.maptileservice", "");
    // The count is still the one map registered before.
    EXPECT_EQ(service->getMaps().size(), 1u);
    // The service manager is shared by all tests, so the test's own service is taken out again.
    MapTileServiceManager::instance().removeService("test.maptileservice");
}

// The border of a product map: the files of its regions for the products
// that have several, else the product's own file.
TEST(ProductMap, BorderListOrSingleFile) {
    apptest::Workspace ws;
    apptest::FakeVolumes none;
    const QString borders = ws.mkdir("borders");
    int n = 0;
    // The files are numbered as they are written and carry the number as the x of their first
    // point: Nord 1, Sued Ost 2, West 3, then 4 and 5 for the two product files. The x values read
    // back thus tell which files were used.
    for (const char* name : {"Nord", "Sued Ost", "West", "border_VAZAVIDADIDARA 6", "border_TEST"}) {
        const std::string x = std::to_string(++n);
        test::writeFile((borders + "/" + name + ".dat").toStdString(), x + ",0\n" + x + ",1\n9,9\nEND\n");
    }
    struct Case {
        const char* product;
        std::vector<const char*> regions;
        std::vector<double> firstX;  // one per border polygon read
    };
    // With three regions their files are read in order. "Fehlt" has no file and is passed over,
    // which leaves 1 and 3. A single region leads to the product's own file, 4. TEST is not one of
    // the products with a file per region, so it gets 5 in spite of its two regions.
    const Case cases[] = {
        {"VAZAVIDADIDARA 6", {"Nord", "Sued Ost", "West"}, {1, 2, 3}},
        {"VAZAVIDADIDARA 6", {"Nord", "Fehlt", "West"}, {1, 3}},
        {"VAZAVIDADIDARA 6", {"Nord"}, {4}},
        {"TEST", {"Nord", "West"}, {5}},
    };
    for (const Case& c : cases) {
        // A new workspace for each case keeps the regions registered for one case from counting in
        // the next.
        apptest::Workspace product;
        product.installProduct(
            "<PRODUCT>" + std::string(c.product) + "</PRODUCT><HASREGIONS>True</HASREGIONS>",
            apptest::fixture("dataconfig.xml"));
        for (const char* key : c.regions)
            product.registerPart(QString::fromLatin1(apptest::kRegistryPath), key, product.mkdir(key));
        Product p;
        ASSERT_TRUE(p.init()) << c.product;
        p.registerLocalMap(false, "borders.maptileservice", QFile::encodeName(borders).toStdString());
        auto service = MapTileServiceManager::instance().getService("borders.maptileservice");
        // The pointer is tested first, so a missing service ends the test instead of being
        // dereferenced. Exactly one map is expected, since the code below reads just the first.
        ASSERT_TRUE(service && service->getMaps().size() == 1) << c.product;
        std::vector<double> firstX;
        for (const auto& polygon : service->getMaps()[0]->getBorder()) firstX.push_back(polygon[0].x);
        EXPECT_EQ(firstX, c.firstX) << c.product << " " << c.regions.size();
        EXPECT_EQ(service->getMaps()[0]->getKey(), "Übersicht") << c.product;
        // Without this the next case would find the map of this one still registered, and the
        // count of one would not hold.
        MapTileServiceManager::instance().removeService("borders.maptileservice");
    }
}

}  // namespace
