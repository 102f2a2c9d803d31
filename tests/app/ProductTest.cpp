// The product description (its keys, defaults and odd values) and the
// product-wide operations on languages, folders and coordinate systems.

#include "app/ConfigManager.h"
#include "app/Product.h"
#include "coords/CoordManager.h"
#include "tests/app/AppTestSupport.h"

#include <gtest/gtest.h>

#include <QDir>

#include <functional>
#include <string>

namespace {

using apptest::Workspace;

// Keeps a null pointer apart from an empty text in the expected values. Building a std::string
// from null is undefined, so the getters that return const char* go through here.
std::string str(const char* s) { return s ? std::string(s) : std::string("<null>"); }

// Reads a fixture as "Product.xml.blob" of the working folder.
Product loadFixture(const Workspace& ws, const std::string& name) {
    // The archive has to lie in the working folder under exactly this name before the load,
    // because loadProductDescription takes no path.
    apptest::writeArchive(ws.file("Product.xml.blob"), "Product.xml", apptest::fixture(name));
    Product p;
    // ASSERT_TRUE cannot stand in a function that returns a value, so after a failed load the
    // product is still returned and the caller's checks fail as well.
    EXPECT_TRUE(p.loadProductDescription()) << name << ": " << Product::lastError().toStdString();
    return p;
}

// One row of a table of getters. Each getter turns its result into text, so numbers, flags and
// strings fit in one table, and what names the row when it fails.
struct Case {
    const char* what;
    std::function<std::string(const Product&)> got;
    std::string expected;
};

// EXPECT_EQ goes on after a mismatch, so one run reports all the wrong rows.
void checkCases(const Product& p, const std::vector<Case>& cases) {
    for (const Case& c : cases) EXPECT_EQ(c.got(p), c.expected) << c.what;
}

// Twelve digits without trailing zeros: 312.5 stays "312.5", while the float 1.05f gives
// 1.04999995232 and so differs from the double 1.05. With six digits both would read 1.05.
std::string num(double v) { return QString::number(v, 'g', 12).toStdString(); }

TEST(ProductDescription, EveryKeyOfAFullDescription) {
    Workspace ws;
    const Product p = loadFixture(ws, "product_full.xml");
    // The documents folder depends on the user and the machine, so the expected project path is
    // built from it at run time.
    const std::string docs = Product::getDocumentsDir().toStdString();
    int x = 0, y = 0;
    ASSERT_TRUE(p.getPhotoLayerRequestCacheSize(x, y));
    // Packs both sizes into one number: 4 and 3 give 43.
    EXPECT_EQ(x * 10 + y, 43);
    // The expected values belong to product_full.xml and have to change with it. The systems are
    // codes: 0 is csGK and 2 is csUTM, so 2D and 3D differ in this product. PROJECT_BASE keeps its
    // backslashes; nothing is turned into slashes while reading. Toward zero means that a height
    // of -2500.7 would give -2500, where rounding down would give -2501.
    checkCases(
        p,
        {
            {"PRODUCT", [](const Product& p) { return p.getProduct().toStdString(); }, "ALPS25"},
            {"CLVA", [](const Product& p) { return str(p.getClva()); }, "Karten © Alpenverlag"},
            {"QMFILE", [](const Product& p) { return str(p.getQmFile()); }, "glidora_alps"},
            {"HELPFILE", [](const Product& p) { return str(p.getHelpFile()); }, "hilfe.chm"},
            {"HELPFILEPRODUCT missing: empty", [](const Product& p) { return str(p.getHelpFileProduct()); },
             ""},
            {"update lists",
             [](const Product& p) {
                 // Joins the paths with a bar, then a semicolon, then the file names, so the order
                 // within both lists is checked too.
                 return p.getUpdateConfigPaths().join('|').toStdString() + ";" +
                        p.getUpdateConfigs().join('|').toStdString();
             },
             "Maps|Height\\Tiles;maps.lst|tiles.lst"},
            {"2D system", [](const Product& p) { return std::to_string(p.getCoordSystem()); }, "0"},
            {"3D system", [](const Product& p) { return std::to_string(p.getCoordSystem3D()); }, "2"},
            {"3D zone", [](const Product& p) { return std::to_string(p.getGKZone3D()); }, "32"},
            {"MINHEIGHT", [](const Product& p) { return num(p.getMinHeight()); }, "312.5"},
            {"FEATURES", [](const Product& p) { return std::to_string(p.hasFeatures()); }, "1"},
            {"languages", [](const Product& p) { return std::to_string(p.getNumLanguages()); }, "3"},
            {"INFO keeps its low 16 bits",
             [](const Product& p) { return std::to_string(p.getLanguageId(1)); }, "1033"},
            {"short name of 1036",
             [](const Product& p) { return p.getLanguageShortName(1036).toStdString(); }, "fr"},
            {"third language without texts",
             [](const Product& p) { return p.getLanguageTexts(2)->prodName.toStdString(); }, ""},
            {"PDAEXPORTLEVEL", [](const Product& p) { return std::to_string(p.getPdaExportLevel()); }, "14"},
            {"METERPROPIXELPDAEXPORT", [](const Product& p) { return num(p.getExportMetersPerPixel()); },
             "2.5"},
            {"3D metres per pixel: the 2D value",
             [](const Product& p) { return num(p.getMetersPerPixel3D()); }, "0"},
            {"registry key path", [](const Product& p) { return p.getRegistryKeyPath().toStdString(); },
             "Lumicarta/Alpen/Glidora/3.1"},
            {"PROJECT_BASE", [](const Product& p) { return p.getProjectBase().toStdString(); },
             docs + "Alpen\\Projekte\\"},
            {"user configuration folder", [](const Product& p) { return p.getUserConfigDir().toStdString(); },
             Product::getAppDataDir().toStdString() + "Lumicarta/Alpen/"},
            {"compatible",
             [](const Product& p) {
                 // One digit per question, in this order: ALPS50 and TIROL are compatible, tirol
                 // is not because case counts, and an empty name is not. Together they read 1100.
                 return std::to_string(p.isCompatibleProduct("ALPS50")) +
                        std::to_string(p.isCompatibleProduct("TIROL")) +
                        std::to_string(p.isCompatibleProduct("tirol")) +
                        std::to_string(p.isCompatibleProduct(""));
             },
             "1100"},
            {"MODE3D", [](const Product& p) { return std::to_string(p.isMode3D()); }, "0"},
            {"tool directory", [](const Product& p) { return p.getToolDirectory(); }, "/Tools/Export"},
            {"GPSEXPORTCOPYRIGHT", [](const Product& p) { return p.getMapExportCopyright(); },
             "(c) Alpenverlag"},
            {"MAXEXPORTTILES", [](const Product& p) { return std::to_string(p.getMaxExportTiles()); },
             "5000"},
            {"routing marker path", [](const Product& p) { return p.getRoutingMarkerPath().toStdString(); },
             "Lumicarta/Marker/"},
            {"routing marker offset",
             [](const Product& p) {
                 return num(p.getRoutingMarkerOffset2D().x) + "," + num(p.getRoutingMarkerOffset2D().y);
             },
             "3.5,-2"},
            {"ROUTINGMARKERSIZE2D", [](const Product& p) { return num(p.getRoutingMarkerSize2D()); }, "0.75"},
            {"font rectangle",
             [](const Product& p) {
                 // Position first, then size: x 41, y 7, width 31, height 16.
                 return std::to_string(p.getRoutingMarkerFontRectX()) + " " +
                        std::to_string(p.getRoutingMarkerFontRectY()) + " " +
                        std::to_string(p.getRoutingMarkerFontRectWidth()) + " " +
                        std::to_string(p.getRoutingMarkerFontRectHeight());
             },
             "41 7 31 16"},
            {"VIRTUALMAPHEIGHT toward zero",
             [](const Product& p) { return std::to_string(p.getVirtualMapHeight()); }, "-2500"},
            {"GEOBOOKMARKS", [](const Product& p) { return std::to_string(p.hasGeoBookmarks()); }, "1"},
            {"global product", [](const Product& p) { return p.getGlobalProduct().toStdString(); }, "WORLD"},
        });
}

TEST(ProductDescription, DefaultsOfAMinimalDescription) {
    Workspace ws;
    // Only these four elements are given, so the rows below show what a successful load puts in
    // place of absent ones.
    apptest::writeArchive(ws.file("Product.xml.blob"), "Product.xml",
                          "<Root><PRODUCT>MIN</PRODUCT><CLVA>c</CLVA><PRODNAME>Mini</PRODNAME>"
                          "<DATEN_TEXT>d</DATEN_TEXT></Root>");
    Product p;
    ASSERT_TRUE(p.loadProductDescription());
    const std::string docs = Product::getDocumentsDir().toStdString();
    // The value -1 stands for no coordinate system, and 3D takes it over from 2D. The marker size
    // is expected as a float widened to double, because a plain 1.05 would not match at twelve
    // digits. Absent switches are not all off: HASREGIONS is 1.
    checkCases(
        p,
        {
            {"no COORDSYSTEM", [](const Product& p) { return std::to_string(p.getCoordSystem()); }, "-1"},
            {"no COORDSYSTEM_3D follows 2D",
             [](const Product& p) { return std::to_string(p.getCoordSystem3D()); }, "-1"},
            {"ROUTINGMARKERSIZE2D as a float",
             [](const Product& p) { return num(p.getRoutingMarkerSize2D()); }, num(double(1.05f))},
            {"VIRTUALMAPWIDTH", [](const Product& p) { return std::to_string(p.getVirtualMapWidth()); },
             "1000000"},
            {"PROJECT_BASE is the documents folder",
             [](const Product& p) { return p.getProjectBase().toStdString(); }, docs},
            {"default language",
             [](const Product& p) {
                 // Without any LANGUAGE element the product still has one language, so index 0 can
                 // be used without a null check. Index 1 gives null, as a later row shows.
                 const ProductLanguage* l = p.getLanguage(0);
                 return std::to_string(p.getNumLanguages()) + " " + l->name.toStdString() + " " +
                        std::to_string(l->id) + " " + l->shortName.toStdString();
             },
             "1 Deutsch 1031 de"},
            {"default language texts",
             [](const Product& p) {
                 // The default language takes its texts from the top-level elements: "c", "Mini"
                 // and "d" join to "cMinid".
                 const LanguageTexts* t = p.getLanguageTexts(0);
                 return (t->clva + t->prodName + t->datenText).toStdString();
             },
             "cMinid"},
            {"short name of 1031",
             [](const Product& p) { return p.getLanguageShortName(1031).toStdString(); }, "de"},
            {"short name of 1033",
             [](const Product& p) {
                 // An unknown language gives a null QString, not just an empty one. toStdString
                 // would turn both into "", so the row asks isNull instead.
                 return p.getLanguageShortName(1033).isNull() ? std::string("null") : std::string("not null");
             },
             "null"},
            {"index of 1033", [](const Product& p) { return std::to_string(p.indexOfLanguage(1033)); }, "-1"},
            {"no such language", [](const Product& p) { return std::to_string(p.getLanguage(1) == nullptr); },
             "1"},
            {"VERSION_TEXT", [](const Product& p) { return p.getVersionText().toStdString(); }, ""},
            {"FONT_TEXT", [](const Product& p) { return p.getFontText().toStdString(); }, ""},
            {"PICSIGNTEXSIZE", [](const Product& p) { return std::to_string(p.getPicSignTexSize()); }, "0"},
            {"SEARCHVERSION", [](const Product& p) { return std::to_string(p.getSearchVersion()); }, "2"},
            {"MAXEXPORTTILES", [](const Product& p) { return std::to_string(p.getMaxExportTiles()); }, "-1"},
            {"HASREGIONS", [](const Product& p) { return std::to_string(p.hasRegions()); }, "1"},
            {"registry key path", [](const Product& p) { return p.getRegistryKeyPath().toStdString(); },
             "/Glidora/2.0"},
            {"window layout", [](const Product& p) { return p.getWindowLayoutFileName().toStdString(); },
             "WindowLayout"},
            {"photo layer cache",
             [](const Product& p) {
                 return std::to_string(p.getPhotoLayerTextureCacheSize()) + " " +
                        std::to_string(p.getPhotoLayerTextureCacheTileSize());
             },
             "1024 100"},
            {"shop link path",
             [](const Product& p) {
                 // Only the end of the link is compared, which leaves the part before the path
                 // open.
                 return std::to_string(
                     p.getShopLink().endsWith("/shop/produktliste/kategorie/lumicarta-karten.html"));
             },
             "1"},
            {"tool directory", [](const Product& p) { return p.getToolDirectory(); }, ""},
            {"map export copyright", [](const Product& p) { return p.getMapExportCopyright(); }, ""},
        });
}

TEST(ProductDescription, OddValuesTakeTheirDefaults) {
    Workspace ws;
    const Product p = loadFixture(ws, "product_odd.xml");
    // Names are matched by case, so csgk counts as no system. Fractions are cut off, 1500.9 to
    // 1500, and text that is no number gives the same 2 as an absent SEARCHVERSION. A switch with
    // an unknown word takes its own default: HASLEGEND ends at 1, FEATURES at 0. A list count
    // above kMaxListCount gives just that many entries, so the file cannot ask for a list of any
    // size.
    checkCases(
        p,
        {
            {"csgk is not csGK", [](const Product& p) { return std::to_string(p.getCoordSystem()); }, "-1"},
            {"3D zone follows the system test",
             [](const Product& p) { return std::to_string(p.getGKZone3D()); }, "3"},
            {"VIRTUALMAPWIDTH 1500.9",
             [](const Product& p) { return std::to_string(p.getVirtualMapWidth()); }, "1500"},
            {"HASLEGEND true is not True", [](const Product& p) { return std::to_string(p.hasLegend()); },
             "1"},
            {"FEATURES yes", [](const Product& p) { return std::to_string(p.hasFeatures()); }, "0"},
            {"SEARCHVERSION not a number",
             [](const Product& p) { return std::to_string(p.getSearchVersion()); }, "2"},
            {"a LANGUAGE entry before CLVA gives its CLVA", [](const Product& p) { return str(p.getClva()); },
             "Sprach-CLVA"},
            {"NUMLANGUAGES 2 with one entry",
             [](const Product& p) {
                 // The stated count sets the number of languages, not the entries found. The
                 // second slot exists with id 0 and an empty name, so getLanguage(1) is not null
                 // here and the row reads "2 0 ''".
                 return std::to_string(p.getNumLanguages()) + " " + std::to_string(p.getLanguageId(1)) +
                        " '" + p.getLanguage(1)->name.toStdString() + "'";
             },
             "2 0 ''"},
            {"a huge count is capped",
             [](const Product& p) { return std::to_string(p.getUpdateConfigs().size()); },
             std::to_string(Product::kMaxListCount)},
        });
}

TEST(ProductDescription, UnreadableDescriptionsFailWithTheirText) {
    Workspace ws;
    // One way for a read to fail: prepare sets up the folder, archive selects the packed or the
    // plain form, and text is the expected message.
    struct Failure {
        const char* what;
        std::function<void()> prepare;
        QString path;
        bool archive;
        const char* text;
    };
    // The rows share one folder, so their order matters. The row without an archive must come
    // before the two that write one, and the third row overwrites the file of the second.
    const Failure failures[] = {
        {"no archive", [] {}, "Product.xml.blob", true, "Product.xml.blob konnte nicht gelesen werden"},
        {"archive without the entry",
         [&ws] { apptest::writeArchive(ws.file("Product.xml.blob"), "Other.xml", "<Root/>"); },
         "Product.xml.blob", true, "Product.xml.blob konnte nicht gelesen werden"},
        {"entry that is not XML",
         [&ws] { apptest::writeArchive(ws.file("Product.xml.blob"), "Product.xml", "<Root><PRODUCT>"); },
         "Product.xml.blob", true, "Product.xml.blob konnte nicht gelesen werden"},
        {"no plain file", [] {}, "Product.xml", false, "Product.xml konnte nicht gelesen werden"},
    };
    for (const Failure& f : failures) {
        f.prepare();
        // A fresh product for each row, so nothing read earlier can hide a failure.
        Product p;
        EXPECT_FALSE(p.readProductXml(f.path, f.archive)) << f.what;
        // lastError is static and belongs to no single product, so it is read straight after the
        // call that set it. The message names the file as it was passed in.
        EXPECT_EQ(Product::lastError().toStdString(), f.text) << f.what;
    }
    // The loader keeps its pre-read values when the read fails.
    Product p;
    // The folder still holds the broken archive of the third row, so this load fails. The values
    // below differ from those of a load that works but lacks the elements: VERSION_TEXT is then
    // empty instead of X.X.X, and PICSIGNTEXSIZE is 0 instead of 64.
    EXPECT_FALSE(p.loadProductDescription());
    EXPECT_EQ(p.getVersionText(), "X.X.X");
    EXPECT_EQ(p.getFontText(), "<font face=arial size=3>");
    EXPECT_EQ(p.getPicSignTexSize(), 64);
    EXPECT_EQ(p.getMetersPerPixel3D(), -1.0);

    // The plain form of the same file reads the same.
    test::writeFile(ws.file("Product.xml"), apptest::fixture("product_full.xml"));
    Product plain;
    // The flag false selects the plain file, so the broken archive still lying beside it plays no
    // part.
    ASSERT_TRUE(plain.readProductXml("product.XML", false));  // matched without regard to case
    EXPECT_EQ(plain.getProduct(), "ALPS25");
}

TEST(ProductDescription, CoordinateSystemNames) {
    // The known names have the codes 0 to 7 without a gap. The last three rows are a wrong case,
    // an empty name and csNone itself, and all give -1.
    const std::pair<const char*, int> names[] = {
        {"csGK", 0},     {"csGEO", 1}, {"csUTM", 2},      {"csLUREF", 3},
        {"csCH1903", 4}, {"csBMN", 5}, {"csMERCATOR", 6}, {"csMERCATORMETRIC", 7},
        {"csgk", -1},    {"", -1},     {"csNone", -1}};
    for (const auto& [name, code] : names) {
        EXPECT_EQ(coordSystemFromString(name), code) << name;
        // Only known names survive the way back. Every unknown one shares the code -1, which turns
        // into csNone, so csgk could not return as itself.
        if (code >= 0) {
            EXPECT_EQ(coordSystemToString(code), name);
        }
    }
    // The codes just below and just above the valid range 0 to 7.
    EXPECT_EQ(coordSystemToString(-1), "csNone");
    EXPECT_EQ(coordSystemToString(8), "csNone");
}

TEST(Product, CopiesAreDeepAndIndependent) {
    Workspace ws;
    Product three = loadFixture(ws, "product_full.xml");
    Product one;
    // The target already owns a language before the assignment, so the copy has to replace its
    // list: the result is 3 languages, not 4.
    ASSERT_EQ(one.getNumLanguages(), 1);
    one = three;
    EXPECT_EQ(one.getNumLanguages(), 3);
    // On two const char* values EXPECT_NE compares the addresses, while EXPECT_STREQ compares the
    // characters. Both are needed to show equal text in separate memory.
    EXPECT_NE(one.getClva(), three.getClva());  // its own copy of the text
    EXPECT_STREQ(one.getClva(), three.getClva());
    // Changing the source after the copy must leave the copy at its old value.
    three.setHeightMap("changed.cfg");
    EXPECT_STREQ(one.getHeightMap(), "alps.cfg");

    // Assigns the product to itself through a reference. An assignment that released its own texts
    // before copying them would lose them here.
    Product& self = one;
    one = self;
    EXPECT_EQ(one.getNumLanguages(), 3);
    EXPECT_STREQ(one.getHeightMap(), "alps.cfg");
    // A null text is kept as null and does not become an empty string.
    one.setMapFile2D(nullptr);
    EXPECT_EQ(one.getMapFile2D(), nullptr);
}

TEST(Product, LanguageTextsFollowTheConfiguredLanguage) {
    Workspace ws;
    Product p = loadFixture(ws, "product_full.xml");
    // The settings are one shared object, so the language is saved here and put back at the end;
    // otherwise later tests would run in another language.
    ConfigManager* settings = ConfigManager::instance();
    const int saved = settings->getLanguage();

    settings->setLanguage(1033);
    // applyLanguage takes the language from the settings, so it has to follow setLanguage.
    p.applyLanguage();
    EXPECT_STREQ(p.getProdName(), "Alps 1:25,000");
    EXPECT_STREQ(p.getClva(), "Maps © Alpine Press");
    EXPECT_EQ(p.getDatenText(), "Alpine data");
    EXPECT_EQ(p.getRoutingNetName(), "Path network");

    // A language the product does not offer changes no text.
    settings->setLanguage(1049);
    // 1049 is not among the product's languages. The English texts of the previous step stay, with
    // no return to the first language.
    p.applyLanguage();
    EXPECT_STREQ(p.getProdName(), "Alps 1:25,000");
    settings->setLanguage(saved);
}

TEST(Product, InstalledRegionsText) {
    Workspace ws;
    Product p = loadFixture(ws, "product_full.xml");
    // With no region in the list the result is null, without even a heading.
    EXPECT_TRUE(p.getInstalledRegionsText().isNull());

    const QString heading = "<b>Installierte Regionen: </b>";  // the file has no FONT_TEXT
    // The entry named Glidora brings up the heading but gets no line of its own.
    p.regionList().append(RegionEntry{"Glidora", "Glidora", "/opt", {}, true});
    EXPECT_EQ(p.getInstalledRegionsText(), heading);

    ConfigManager* settings = ConfigManager::instance();
    const int saved = settings->getLanguage();
    settings->setLanguage(1033);
    // Four regions cover the choice of name under language 1033. Nord has no translations and
    // falls back to Norden, and Sued has one for 1033 and gives South. Ost has translations but
    // none for 1033, so it is left out, and West is left out because its last field is false.
    p.regionList().append(RegionEntry{"Nord", "Norden", "/n", {}, true});
    p.regionList().append(RegionEntry{"Sued", "Süden", "/s", {{1031, "Süden"}, {1033, "South"}}, true});
    p.regionList().append(RegionEntry{"Ost", "Osten", "/o", {{1031, "Osten"}}, true});
    p.regionList().append(RegionEntry{"West", "Westen", "/w", {}, false});
    EXPECT_EQ(p.getInstalledRegionsText(), heading + "<br/> Norden<br/> South");
    settings->setLanguage(saved);
}

}  // namespace
