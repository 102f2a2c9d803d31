// The data-set configuration and the selection of the current data sets.

#include "app/ConfigManager.h"
#include "app/Product.h"
#include "coords/CoordManager.h"
#include "tests/app/AppTestSupport.h"

#include <gtest/gtest.h>

#include <QDir>

namespace {

using apptest::Workspace;

// Installs the product with the extra keys and the shared data configuration, then opens it. The
// workspace must outlive the use of the product, whose data folder is the working folder. EXPECT
// is needed because a function that returns a value cannot use the fatal assertions.
Product installed(const Workspace& ws, const std::string& keys = std::string()) {
    ws.installProduct(keys, apptest::fixture("dataconfig.xml"));
    Product p;
    EXPECT_TRUE(p.init()) << Product::lastError().toStdString();
    return p;
}

TEST(DataSets, ReadWithTheirDefaults) {
    Workspace ws;
    const Product p = installed(ws);
    // The data folder is expected with its closing slash, which currentPath() does not supply.
    const QString folder = QDir::currentPath() + "/";
    ASSERT_EQ(p.getNumDataSets2D(), 3);  // the third is missing from the file: defaults
    ASSERT_EQ(p.getNumDataSets3D(), 1);

    const DataSet2D* a = p.getDataSet2D(0);
    EXPECT_EQ(a->name, "Übersicht");
    EXPECT_EQ(a->coordLUY, 5400000.5);
    EXPECT_EQ(a->mapFile, "Map\\uebersicht.mpf");
    EXPECT_EQ(a->exportMpp, 2.5);  // no EMPP: its own MPP
    EXPECT_EQ(a->exportLevel, -1);
    EXPECT_EQ(a->backgroundR, 255);
    EXPECT_EQ(a->backgroundG, 200);
    EXPECT_EQ(a->dataFolder, folder);
    EXPECT_EQ(a->viewAllPosition.z, 3.0);
    ASSERT_EQ(a->nameTranslations.size(), 1);
    EXPECT_EQ(a->copyrightTranslations[0].text, "(c) Overview");

    const DataSet2D* b = p.getDataSet2D(1);
    EXPECT_EQ(b->exportMpp, 0.5);
    EXPECT_EQ(b->exportLevel, 16);
    EXPECT_TRUE(b->nameTranslations.isEmpty());  // each set carries only its own translations

    const DataSet2D* c = p.getDataSet2D(2);
    EXPECT_TRUE(c->name.isEmpty());
    EXPECT_EQ(c->exportLevel, -1);
    EXPECT_EQ(c->backgroundB, 255);

    const DataSet3D* t = p.getDataSet3D(0);
    EXPECT_EQ(t->configFileName, "Scene\\alps.cfg");
    EXPECT_EQ(t->minHeight, 250.0);
    EXPECT_EQ(t->nameTranslations.size(), 2);

    // An index below zero or equal to the count gives a null pointer, so callers can ask without
    // checking the range first; with three 2D sets, 3 is the first index outside.
    EXPECT_EQ(p.getDataSet2D(-1), nullptr);
    EXPECT_EQ(p.getDataSet2D(3), nullptr);
    EXPECT_EQ(p.getDataSet3D(1), nullptr);
    EXPECT_EQ(p.getDataFolder2D(0), "Übersicht");  // with an index: the name
    EXPECT_TRUE(p.getDataFolder3D(4).isEmpty());
}

TEST(DataSets, CountsAndMissingArchives) {
    struct Variant {
        const char* what;
        std::string dataConfig;
        int sets2D;
    };
    // The stated count decides, not the entries: with 0, the DATA2D_0 that is present is ignored.
    // The huge count, 2000000000, still fits a 32-bit int (up to 2147483647), so the row tests the
    // cap and not a failed number conversion.
    const Variant variants[] = {
        {"count 0 with entries present",
         "<Root><NUMBEROFELEMENTS2D>0</NUMBEROFELEMENTS2D><DATA2D_0><NAME>x</NAME></DATA2D_0></Root>", 0},
        {"a huge count is capped", "<Root><NUMBEROFELEMENTS2D>2000000000</NUMBEROFELEMENTS2D></Root>",
         Product::kMaxListCount},
        {"not XML", "<Root><NUMBEROFELEMENTS2D>2", 0},
        {"no archive", "", 0},
    };
    for (const Variant& v : variants) {
        Workspace ws;
        ws.installProduct("", v.dataConfig);
        Product p;
        // A broken or absent data configuration is no reason for init to fail; the product opens
        // with empty lists.
        ASSERT_TRUE(p.init()) << v.what;
        EXPECT_EQ(p.getNumDataSets2D(), v.sets2D) << v.what;
        EXPECT_EQ(p.getNumDataSets3D(), 0) << v.what;
    }

    // An archive without the entry leaves a table unchanged.
    Workspace ws;
    apptest::writeArchive(ws.file("d.blob"), "Other.xml", "<Root/>");
    DataSetTable table;
    // One entry is put in first, so that a table cleared by the failing read would be noticed.
    table.sets2D.resize(1);
    EXPECT_FALSE(Product::readDataConfig(ws.file("d.blob"), "/", table));
    EXPECT_EQ(table.sets2D.size(), 1u);
}

TEST(DataSets, ApplyingTheCurrentDataSets) {
    Workspace ws;
    // Not const here: applying a set copies its values into the product, and the getters below
    // read these current values, not the list.
    Product p = installed(ws);
    ASSERT_TRUE(p.applyCurrentDataSet2D());
    EXPECT_EQ(p.getCoordLUX(), 3500000.0);
    EXPECT_EQ(p.getCoordROY(), 5410000.0);
    EXPECT_STREQ(p.getMapFile2D(), "Map\\uebersicht.mpf");
    EXPECT_EQ(p.getMetersPerPixel2D(), 2.5);
    EXPECT_EQ(p.getExportMetersPerPixel(), 2.5);
    EXPECT_EQ(p.getPdaExportLevel(), -1);
    EXPECT_TRUE(p.getDrawCopyright2D());
    EXPECT_EQ(p.getBackgroundGreen(), 200);
    EXPECT_EQ(p.getMaxDist2D(), 40000);
    EXPECT_STREQ(p.getCopyright2D(), "© Übersicht");
    EXPECT_EQ(p.getMapExportCopyright(), "Export © Übersicht");
    EXPECT_EQ(p.getDataFolder2D(), QDir::currentPath() + "/");
    EXPECT_FALSE(p.isMapExportAllowed2D());  // the product does not allow map export

    ASSERT_TRUE(p.applyCurrentDataSet3D());
    EXPECT_EQ(p.getMetersPerPixel3D(), 5.0);
    EXPECT_EQ(p.getMinHeight(), 250.0);
    EXPECT_STREQ(p.getCopyright3D(), "© Gelände");

    // A data set beyond the list: false, and the current values stay.
    p.setCurrentDataSet2D(7);
    EXPECT_FALSE(p.applyCurrentDataSet2D());
    EXPECT_EQ(p.getCoordLUX(), 3500000.0);
    EXPECT_STREQ(p.getCopyright2D(), "");  // CLVA of a product without one
    p.setCurrentDataSet3D(-1);
    EXPECT_FALSE(p.applyCurrentDataSet3D());
    EXPECT_TRUE(p.getDataFolder3D().isEmpty());

    // Activating the product puts the 2D origin at the current set's corner.
    p.setCurrentDataSet2D(0);
    p.activateDataSources();
    // The origin lives in the shared CoordManager instance, so activating a product has an effect
    // outside the product object.
    EXPECT_EQ(CoordManager::instance()->origin2D.y, 5400000.5);
}

TEST(DataSets, MapKindsAndExport) {
    // Each row gives the product keys and the expected outcome; the last field is the left X after
    // a compound box was offered.
    struct Kind {
        const char* keys;
        bool folderEmpty;
        const char* mapFile;
        bool exportAllowed;
        double luxAfterCompound;
    };
    // The left X turns to -10 in the third row alone: a compound map takes the box, but with
    // VIRTUALMAP set as well the virtual map wins and the data set's 3500000 stays.
    const Kind kinds[] = {
        {"<GARMINGPSMAPEXPORT>True</GARMINGPSMAPEXPORT>", false, "Map\\uebersicht.mpf", true, 3500000},
        {"<VIRTUALMAP>True</VIRTUALMAP>", true, "2D.maptileservice", false, 3500000},
        {"<COMPOUNDMAP>True</COMPOUNDMAP>", true, "2D.maptileservice", false, -10},
        {"<COMPOUNDMAP>True</COMPOUNDMAP><VIRTUALMAP>True</VIRTUALMAP>", true, "2D.maptileservice", false,
         3500000},
    };
    for (const Kind& k : kinds) {
        Workspace ws;
        Product p = installed(ws, k.keys);
        ASSERT_TRUE(p.applyCurrentDataSet2D()) << k.keys;
        EXPECT_EQ(p.getDataFolder2D().isEmpty(), k.folderEmpty) << k.keys;
        EXPECT_STREQ(p.getMapFile2D(), k.mapFile) << k.keys;
        EXPECT_EQ(p.isMapExportAllowed2D(), k.exportAllowed) << k.keys;
        // Called for every kind of product, so the rows also show that the box is ignored where it
        // does not apply.
        p.setCompoundBounds(BBox2D(P2D(-10, -20), P2D(30, 40)));
        EXPECT_EQ(p.getCoordLUX(), k.luxAfterCompound) << k.keys;
        ASSERT_TRUE(p.applyCurrentDataSet2D());  // the data sets keep the compound box
        EXPECT_EQ(p.getCoordLUX(), k.luxAfterCompound) << k.keys;
    }
}

TEST(DataSets, LanguageRenamesOnlyTranslatedSets) {
    Workspace ws;
    Product p = installed(ws);
    // The settings object is shared by the whole process, so the language is saved here and put
    // back at the end; otherwise later tests would run in language 1033.
    ConfigManager* settings = ConfigManager::instance();
    const int saved = settings->getLanguage();
    settings->setLanguage(1033);  // not offered by this product, but the sets know it
    p.applyLanguage();
    EXPECT_EQ(p.getDataSet2D(0)->name, "Overview");
    EXPECT_EQ(p.getDataSet2D(0)->copyright, "(c) Overview");
    // This set has no translations, so its own name stays instead of becoming empty.
    EXPECT_EQ(p.getDataSet2D(1)->name, "Detail");
    EXPECT_EQ(p.getDataSet3D(0)->name, "Terrain 3D");              // the last matching entry wins
    EXPECT_EQ(p.getDataSetsAsRead().sets2D[0].name, "Übersicht");  // the table as read stays
    settings->setLanguage(saved);
}

}  // namespace
