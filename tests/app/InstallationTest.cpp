// Installation folder, regions and data discs: the registry variants, region
// descriptions and data-file lists, discs and the rescan after a medium was
// ejected or inserted.

#include "UtilsLib/BlobSourceList.h"
#include "UtilsLib/LocalSettings.h"
#include "app/Product.h"
#include "app/mapservices/MapTileService.h"
#include "tests/app/AppTestSupport.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>

namespace {

using apptest::FakeVolumes;
using apptest::Workspace;

const QString kKey = QString::fromLatin1(apptest::kRegistryPath);

void writeText(const QString& path, const std::string& text) {
    QDir().mkpath(QFileInfo(path).absolutePath());
    test::writeFile(path.toStdString(), text);
}

TEST(Installation, RegistryVariants) {
    struct Variant {
        const char* what;
        std::function<void(const Workspace&)> registry;
        const char* keys;
        bool result;
        const char* error;
        int regions;
    };
    const Variant variants[] = {
        {"no key", [](const Workspace&) {}, "", false,
         "Registrypfad SOFTWARE\\Test\\P konnte nicht geöffnet werden", 0},
        {"a key without sub-keys",
         [](const Workspace&) {
             LocalSettings::setMachineValue(kKey, {"INSTDIR", RegistryValue::String, "/x"});
         },
         "", false, "Kein Glidora in der Registry unter SOFTWARE\\Test\\P gefunden.", 0},
        {"only a region", [](const Workspace& ws) { ws.registerPart(kKey, "Nord", ws.path()); }, "", false,
         "Es wurde kein Glidora-Installationspfad in der Registry unter SOFTWARE\\Test\\P gefunden.", 0},
        {"INSTDIR in another case",
         [](const Workspace& ws) {
             LocalSettings::setMachineValue(kKey + "\\Glidora\\2.0",
                                            {"InstDir", RegistryValue::String, ws.path()});
         },
         "", false,
         "Es wurde kein Glidora-Installationspfad in der Registry unter SOFTWARE\\Test\\P gefunden.", 0},
        {"INSTDIR as an expandable string",
         [](const Workspace& ws) {
             LocalSettings::setMachineValue(kKey + "\\Glidora\\2.0",
                                            {"INSTDIR", RegistryValue::ExpandString, ws.path()});
         },
         "", false,
         "Es wurde kein Glidora-Installationspfad in der Registry unter SOFTWARE\\Test\\P gefunden.", 0},
        {"only the program, no regions wanted",
         [](const Workspace& ws) { ws.registerPart(kKey, "Glidora", ws.path()); }, "", true, "", 0},
        {"only the program, regions wanted",
         [](const Workspace& ws) { ws.registerPart(kKey, "Glidora", ws.path()); },
         "<HASREGIONS>True</HASREGIONS>", false, "", 0},
        {"only the program, a virtual map",
         [](const Workspace& ws) { ws.registerPart(kKey, "Glidora", ws.path()); },
         "<HASREGIONS>True</HASREGIONS><VIRTUALMAP>True</VIRTUALMAP>", true, "", 1},
        {"another version key",
         [](const Workspace& ws) {
             LocalSettings::setMachineValue(kKey + "\\Glidora\\3.0",
                                            {"INSTDIR", RegistryValue::String, ws.path()});
         },
         "<REGISTRYVERSIONVALUE>\\3.0</REGISTRYVERSIONVALUE>", true, "", 0},
    };
    for (const Variant& v : variants) {
        Workspace ws;
        FakeVolumes none;
        apptest::writeArchive(ws.file("Product.xml.blob"), "Product.xml", apptest::productXml(v.keys));
        v.registry(ws);
        Product p;
        EXPECT_EQ(p.init(), v.result) << v.what;
        EXPECT_EQ(Product::lastError().toStdString(), v.error) << v.what;
        EXPECT_EQ(p.countRegions(), v.regions) << v.what;
        if (v.result) {
            EXPECT_EQ(p.getInstallDir(), ws.path()) << v.what;
        }
    }
}

// A product with one update configuration: "Maps\\files.lst" in each region.
const char kRegionKeys[] =
    "<HASREGIONS>True</HASREGIONS><UPDATECONFIGS>1</UPDATECONFIGS>"
    "<UPDATECONFIG_0><CONFIGRELATIVEPATH>Maps</CONFIGRELATIVEPATH><CONFIG>files.lst</CONFIG></"
    "UPDATECONFIG_0>";

TEST(Installation, RegionsAndTheirDataFiles) {
    Workspace ws;
    FakeVolumes none;
    ws.installProduct(kRegionKeys);
    const QString north = ws.mkdir("regions/north");
    const QString south = ws.mkdir("regions/south");
    const QString gone = ws.mkdir("regions/gone");
    // The list names its files in other letter case than the folder on disk.
    writeText(north + "/maps/FILES.LST", "A.blob\r\n\r\nsub\\B.blob\n");
    writeText(north + "/maps/a.blob", "");
    writeText(north + "/Product.cfg", apptest::fixture("region_product.cfg"));
    writeText(south + "/Maps/files.lst", "s.blob\n");
    ws.registerPart(kKey, "North", north);
    ws.registerPart(kKey, "South", south);
    ws.registerPart(kKey, "Gone", gone);  // its list is missing: dropped

    Product p;
    ASSERT_TRUE(p.init()) << Product::lastError().toStdString();
    ASSERT_EQ(p.getRegions().size(), 3);  // Glidora, North, South in name order
    EXPECT_EQ(p.getRegions()[0].key, "Glidora");
    EXPECT_EQ(p.getRegions()[1].name, "Allgäu");
    EXPECT_EQ(p.getRegions()[1].translations.size(), 2);
    EXPECT_EQ(p.getRegions()[2].name, "South");  // no Product.cfg: the key
    EXPECT_EQ(p.countRegions(), 2);

    const QString name = ws.path() + "/Maps/files.lst:MAP";
    ASSERT_EQ(p.getBlobSources().size(), 3);
    EXPECT_EQ(p.getBlobSources()[0].virtualName, name);
    EXPECT_EQ(p.getBlobSources()[0].realPath, north + "/maps/a.blob");
    EXPECT_EQ(p.getBlobSources()[1].realPath, north + "/maps/sub/B.blob");
    EXPECT_EQ(p.getBlobSources()[2].realPath, south + "/Maps/s.blob");

    p.activateDataSources();
    const std::vector<std::string> registered =
        BlobSourceList::registeredSources(name.toUpper().toStdString());
    ASSERT_EQ(registered.size(), 3u);
    EXPECT_EQ(registered[2], (south + "/Maps/s.blob").toStdString());
    clearBlobRegistryCache();
}

struct Disc {
    QString root;
    void write(const std::string& datlc, const std::string& regionName = std::string()) const {
        writeText(root + "/DAT.LC", datlc);
        writeText(root + "/data/Maps/files.lst", "d.blob\n");
        if (!regionName.empty())
            writeText(root + "/data/Product.cfg", "<Root><NAME>" + regionName + "</NAME></Root>");
    }
    void eject() const {
        QDir(root).removeRecursively();
        QDir().mkpath(root);
    }
};

TEST(Installation, DataDiscs) {
    struct Variant {
        const char* what;
        std::string first, second;
        int regions;
    };
    const Variant variants[] = {
        {"two discs of the product", "TEST\ndata\nDisc1\n", "TEST\ndata\nDisc2\n", 2},
        {"the same region name twice", "TEST\ndata\nDisc1\n", "TEST\ndata\nDisc1\n", 1},
        {"a compatible product and another one", "OTHER\ndata\nDisc1\n", "ALT\ndata\nDisc2", 1},
        {"a folder that leaves the disc", "TEST\n../data\nDisc1\n", "TEST\n/etc\nDisc2\n", 0},
        {"too few lines and a line too long", "TEST\ndata\n", "TEST\n" + std::string(1024, 'd') + "\nDisc2\n",
         0},
        {"backslashes and dot steps", "TEST\r\n.\\data\\.\r\nDisc1\r\n", "", 1},
    };
    for (const Variant& v : variants) {
        Workspace ws;
        FakeVolumes volumes;
        const Disc one{ws.mkdir("cdrom0")}, two{ws.mkdir("cdrom1")};
        volumes.roots = {one.root, two.root};
        one.write(v.first);
        if (!v.second.empty()) two.write(v.second);
        ws.installProduct(std::string(kRegionKeys) + "<COMPATIBLEPRODUCT>ALT</COMPATIBLEPRODUCT>");
        Product p;
        EXPECT_EQ(p.init(), v.regions > 0) << v.what;
        EXPECT_EQ(p.countRegions(), v.regions) << v.what;
        EXPECT_EQ(p.getDiscFolders().size(), v.regions) << v.what;
        EXPECT_EQ(p.getOpticalDrives(), volumes.roots) << v.what;
        if (v.regions > 0) {
            EXPECT_TRUE(p.getRegions().last().dataFolder.endsWith("/data")) << v.what;
        }
    }
}

TEST(Installation, RescanAfterEjectAndInsert) {
    Workspace ws;
    FakeVolumes volumes;
    const Disc one{ws.mkdir("cdrom0")}, two{ws.mkdir("cdrom1")};
    volumes.roots = {one.root, two.root};
    one.write("TEST\ndata\nAlpen/Nord\n", "Nordalpen");
    ws.installProduct(kRegionKeys);
    const QString hd = ws.mkdir("regions/hd");
    writeText(hd + "/Maps/files.lst", "h.blob\n");
    ws.registerPart(kKey, "Platte", hd);

    // The 2D map service's current map takes the border files of the present
    // regions; each file's polygon starts at its own x.
    const QString folder = Product::getBorderFolder();
    int x = 0;
    for (const char* name : {"Platte", "Alpen Nord", "Sued", "Ost"}) {
        const std::string first = std::to_string(++x);
        writeText(folder + "/" + name + ".dat", first + ",0\n" + first + ",1\n9,9\nEND\n");
    }
    auto service = std::make_shared<MapTileService>();
    ASSERT_TRUE(MapTileServiceManager::instance().registerService(Product::kMapService2D, service));
    Maptype current;
    current.setKey("current");
    service->addMapAndSelect(current);
    auto borders = [&service] {
        std::vector<double> firstX;
        for (const auto& polygon : service->getCurrentMap()->getBorder()) firstX.push_back(polygon[0].x);
        return firstX;
    };

    Product p;
    ASSERT_TRUE(p.init());
    EXPECT_EQ(p.countRegions(), 2);
    EXPECT_FALSE(service->getCurrentMap()->hasBorder());  // only the rescan loads borders

    ASSERT_TRUE(p.scanDataFolders());
    EXPECT_EQ(p.countRegions(), 2);
    EXPECT_EQ(borders(), (std::vector<double>{1, 2}));
    EXPECT_EQ(p.getBlobSources().size(), 2);

    // The first disc is ejected and another one inserted in the second drive.
    one.eject();
    two.write("TEST\ndata\nSued\n", "Südalpen");
    ASSERT_TRUE(p.scanDataFolders());
    ASSERT_EQ(p.getRegions().size(), 3);
    EXPECT_EQ(p.getRegions()[2].name, "Südalpen");
    EXPECT_EQ(p.getDiscFolders(), QStringList({two.root}));
    EXPECT_EQ(borders(), (std::vector<double>{1, 3}));

    // A volume mounted under a new root after start-up is found too.
    const Disc three{ws.mkdir("media/disc")};
    three.write("TEST\ndata\nOst\n", "Ostalpen");
    volumes.roots << three.root;
    ASSERT_TRUE(p.scanDataFolders());
    EXPECT_EQ(p.countRegions(), 3);
    EXPECT_EQ(borders(), (std::vector<double>{1, 3, 4}));

    // Without the service the border step is skipped.
    MapTileServiceManager::instance().removeService(Product::kMapService2D);
    EXPECT_TRUE(p.scanDataFolders());
}

TEST(Installation, DataOnADiscIsAvailableOnceTheDiscIsIn) {
    Workspace ws;
    FakeVolumes volumes;
    const Disc drive{ws.mkdir("cdrom0")};
    volumes.roots = {drive.root};
    ws.installProduct("<READDATAFROMDVD>True</READDATAFROMDVD><HASREGIONS>True</HASREGIONS>");
    Product p;
    EXPECT_FALSE(p.init());  // no region and no disc

    Product current;
    EXPECT_TRUE(current.isDataAvailable(nullptr));
    EXPECT_FALSE(current.isDataAvailable(&p));
    drive.write("TEST\ndata\nGlidora\n");
    EXPECT_TRUE(current.isDataAvailable(&p));
    EXPECT_TRUE(current.isProductDiscPresent("TEST"));
    EXPECT_FALSE(current.isProductDiscPresent("test"));

    // With the program's own data on the disc the look-up succeeds.
    Product fromDisc;
    EXPECT_TRUE(fromDisc.init());
    EXPECT_EQ(fromDisc.countRegions(), 0);
}

TEST(Installation, RegionBookkeeping) {
    Product p;
    p.regionList() = {RegionEntry{"Glidora", "Glidora", "/opt", {}, false},
                      RegionEntry{"A", "Alpha", "/a", {}, true}, RegionEntry{"B", "Beta", "/b", {}, false}};
    EXPECT_EQ(p.countRegions(), 1);
    EXPECT_TRUE(p.isRegionKnown(RegionEntry{"X", "Beta", "/x", {}, false}));
    EXPECT_FALSE(p.isRegionKnown(RegionEntry{"B", "beta", "/b", {}, false}));
    p.removeMissingRegions();
    ASSERT_EQ(p.getRegions().size(), 2);  // the program's own entry stays
    EXPECT_EQ(p.getRegions()[1].key, "A");
    EXPECT_EQ(Product::borderFileOf("a/b/c"), "a b c.dat");
}

}  // namespace
