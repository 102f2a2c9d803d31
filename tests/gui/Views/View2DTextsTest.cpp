// Texts and small pieces of the 2D map window and view that need no GL:
// status-line texts in both locales, the feature information texts, the
// quadtree split and the line written when no GL context can be had.

#include <gtest/gtest.h>

#include <QLocale>

#include "LCGeoObj/POI.h"
#include "gui/Views/FeatureInfo2D.h"
#include "gui/Views/Win2D.h"
#include "gui/Views/WGLQt.h"
#include "terrain/lod/Quad.h"
#include "tests/gui/GuiTestSupport.h"

namespace {

// Goes by the decimal separator of the default locale, so every locale with a decimal comma counts
// as German here.
bool german() { return QLocale().decimalPoint() == QLatin1Char(','); }

TEST(Win2DTexts, StatusLine) {
    test::ensureApplication();
    EXPECT_EQ(Win2D::cursorText("3500100", "5400200", false, 512), "(3500100, 5400200)");
    // The height takes the locale's digit grouping (%L).
    EXPECT_EQ(Win2D::cursorText("a", "b", true, 512), "(a, b), 512 m ü. NN");
    // 512 is too short for a group separator and can be written out above. 2345 becomes 2.345 or
    // 2,345 depending on the locale, so the expected text is built with QLocale.
    EXPECT_EQ(Win2D::cursorText("a", "b", true, 2345),
              QStringLiteral("(a, b), %1 m ü. NN").arg(QLocale().toString(2345)));
    // 0.05 km² stays in km², just below it goes to m².
    struct Case {
        double km2;
        // The number expected after the unit is chosen: 0.0499 km² times 1,000,000 gives 49900 m²,
        // while values from 0.05 up keep their km² figure.
        double shown;
        const char* unit;
    } cases[] = {{0.05, 0.05, "km²"}, {0.0499, 49900.0, "m²"}, {0.0, 0.0, "m²"}, {12.345, 12.35, "km²"}};
    for (const Case& c : cases) {
        // Two decimals with the locale's separators.
        const QString value = QLocale().toString(c.shown, 'f', 2);
        // The expected value comes from QLocale itself, so this one case also pins the literal
        // text. The exact comparison holds because both sides are the same literal 0.05.
        if (c.km2 == 0.05) {
            EXPECT_EQ(value, german() ? "0,05" : "0.05");
        }
        EXPECT_EQ(Win2D::areaText(c.km2),
                  QStringLiteral("Fläche: %1 %2").arg(value, QString::fromUtf8(c.unit)))
            << c.km2;
    }
    const char* names[] = {"GK", "GEO", "UTM", "LUREF", "CH1903", "BMN", "None", "None"};
    // Runs parallel to names, and the loop bound of 8 must grow with both. The numbers 6 and -1
    // both have to give "None".
    const int systems[] = {0, 1, 2, 3, 4, 5, 6, -1};
    for (int i = 0; i < 8; ++i) EXPECT_EQ(Win2D::coordSystemShortName(systems[i]), names[i]);
}

TEST(Win2DTexts, DroppedTextIsCutTo50Characters) {
    // Each ä is one QChar but two bytes in UTF-8, so the text has 60 characters and 90 bytes. A
    // cut that counted bytes would keep only 25 ä and no x.
    const QString sixty = QString(30, QChar(u'ä')) + QString(30, QLatin1Char('x'));
    EXPECT_EQ(Win2D::droppedText(sixty), QString(30, QChar(u'ä')) + QString(20, QLatin1Char('x')));
    EXPECT_EQ(Win2D::droppedText("kurz"), "kurz");
}

TEST(FeatureInfo2D, RouteTooltips) {
    struct Case {
        // Filled by position: type number, label, name, remark, operator, start, end, symbol. The
        // type 7 row shows where each one lands. In the type 16 row start, end and symbol are set,
        // yet the tooltip leaves them out.
        RouteInfo2D route;
        const char* text;
    } cases[] = {
        {{14, "E1", "Europaweg", "", "", "", "", ""},
         "<p>Wanderweg <b>\"Europaweg\"</b></p>Kürzel: E1<br><br><br>"},
        // A one-character name shows no quoted name; the label line is always there.
        {{19, "", "X", "", "", "", "", ""}, "<p>Überregionale Radweg</p>Kürzel: <br><br><br>"},
        {{7, "R4", "Ruhrtal", "Am Fluss", "Verein", "Essen", "Hagen", "rot"},
         "<p>Radweg <b>\"Ruhrtal\"</b></p>Kürzel: R4<br>Symbol: rot<br>von Essen nach Hagen<br>Betreiber: "
         "Verein<br><i>Am Fluss</i>"},
        {{16, "", "", "", "", "A", "B", "c"}, "<p>Überregionaler Wanderweg</p>Kürzel: <br><br><br>"},
    };
    for (const Case& c : cases) EXPECT_EQ(routeTooltip(c.route), QString::fromUtf8(c.text));
    EXPECT_EQ(routeTypeText(15), "Regionaler Wanderweg");
    EXPECT_EQ(routeTypeText(18), "Regionaler Radweg");
}

TEST(FeatureInfo2D, AddressTidying) {
    // Only the first run of four or more spaces with text on both sides becomes a line break, and
    // the whole run is consumed. A run at the end shrinks to one space, a run at the start stays,
    // and three spaces are no separator.
    struct Case {
        const char* in;
        const char* out;
    } cases[] = {
        {"Hauptstr. 5    12345 Berlin", "Hauptstr. 5\n12345 Berlin"},
        {"Hauptstr. 5      12345 Berlin", "Hauptstr. 5\n12345 Berlin"},
        {"Hauptstr. 5    ", "Hauptstr. 5 "},
        {"    Anfang bleibt", "    Anfang bleibt"},
        {"a    b    c", "a\nb    c"},
        {"nur   drei", "nur   drei"},
    };
    for (const Case& c : cases) EXPECT_EQ(tidyAddress(c.in), c.out) << c.in;
}

TEST(FeatureInfo2D, PoiTextsAndBox) {
    PoiInfo2D city;
    city.category = "Stadt";
    city.name = "Musterstadt";
    city.population = 12000;
    // City and address are filled in on purpose: with a population set, the expected texts show
    // neither.
    city.city = "Kreis";
    city.address = "nicht gezeigt";
    EXPECT_EQ(poiTooltip(city), "Stadt\nMusterstadt\n12000 Einwohner");
    QString box, point;
    poiBoxTexts(city, box, point);
    EXPECT_EQ(box, "Stadt\nMusterstadt\n12000 Einwohner");
    EXPECT_EQ(point, "Stadt, Musterstadt, 12000 Einwohner");

    PoiInfo2D shop;
    shop.category = "Bäckerei";
    shop.name = "Korn";
    shop.city = "Essen";
    shop.street = "Markt";
    shop.streetNumber = "3";
    shop.phone = "0201 1";
    EXPECT_EQ(poiTooltip(shop), "Bäckerei\nKorn\n(Essen)\nMarkt 3\n0201 1");
    // Reuses the two strings that still hold the city's texts, so poiBoxTexts must replace their
    // content and not append. In the one-line text the city follows the name after a space, while
    // the other parts are joined by commas.
    poiBoxTexts(shop, box, point);
    EXPECT_EQ(box, "Bäckerei\nKorn\n(Essen)\nMarkt 3\n0201 1");
    EXPECT_EQ(point, "Bäckerei, Korn (Essen), Markt 3, 0201 1");
    // The address takes the place of street and number, which is why "Markt 3" appears only once
    // below.
    shop.address = "Markt 3    45127 Essen";
    EXPECT_EQ(poiTooltip(shop), "Bäckerei\nKorn\n(Essen)\nMarkt 3\n45127 Essen\n0201 1");

    EXPECT_EQ(poiTooltip(PoiInfo2D()), QString());

    shop.position = P2D(7.01, 51.45);
    // The caller owns the returned point. Its text is the string passed in, here still the one
    // made before the address was set.
    std::unique_ptr<POI> poi(makePoiTextPoint(shop, point));
    EXPECT_TRUE(poi->isLocked());
    EXPECT_EQ(poi->name(), "POI");
    EXPECT_EQ(poi->text(0, nullptr), point);
    EXPECT_EQ(poi->text(1, nullptr), point);
}

TEST(FeatureInfo2D, DetailsAreAskedOncePerPoint) {
    PoiDetailsCache cache;
    int asked = 0;
    bool available = false;
    // Captures by reference, so setting available later changes what the next lookup reports, and
    // asked counts the calls that really reach it.
    auto lookup = [&](int id, PoiInfo2D& out) {
        ++asked;
        out.name = QString::number(id);
        return available;
    };
    PoiInfo2D out;
    EXPECT_FALSE(cache.details(7, lookup, out));  // not there yet: asked again next time
    available = true;
    EXPECT_TRUE(cache.details(7, lookup, out));
    // Answered from the cache: the failed first call and the successful second one make two
    // lookups, and this one adds none.
    EXPECT_TRUE(cache.details(7, lookup, out));
    EXPECT_EQ(asked, 2);
    EXPECT_EQ(out.name, "7");
    EXPECT_TRUE(cache.details(8, lookup, out));
    EXPECT_EQ(asked, 3);
    EXPECT_EQ(out.name, "8");
}

TEST(QuadTreeSplit, ChildKeysAndBoxes) {
    QuadNode root(Quad(BBox2D(P2D(0, 0), P2D(8, 4))), 0, nullptr);
    root.split();
    ASSERT_TRUE(root.hasChildren());
    struct Case {
        uint64_t key;
        // The 8 by 4 box splits at (4, 2), with y pointing up: child 0 is upper left, 1 upper
        // right, 2 lower left, 3 lower right. The keys are 4 · 3 + k, as the root's key is 3.
        P2D min, max;
    } cases[] = {{12, {0, 2}, {4, 4}}, {13, {4, 2}, {8, 4}}, {14, {0, 0}, {4, 2}}, {15, {4, 0}, {8, 2}}};
    for (int k = 0; k < 4; ++k) {
        const QuadNode* c = root.child(k);
        EXPECT_EQ(c->quad().key, cases[k].key) << k;
        EXPECT_EQ(c->quad().box.min, cases[k].min) << k;
        EXPECT_EQ(c->quad().box.max, cases[k].max) << k;
        EXPECT_EQ(c->depth(), 1);
        EXPECT_EQ(c->parent(), &root);
    }
    // Keys grow by two bits a level; the 64-bit key carries past 32 bits.
    QuadNode* n = &root;
    // The first pass splits the root again, so split() is also called on a node that already has
    // children.
    for (int level = 0; level < 20; ++level) {
        n->split();
        n = n->child(3);
    }
    // Child 3 appends the bits 11 each time: 3, 15, 63 and so on. After 20 levels the key is 2^42
    // - 1; it fills 32 bits after 15 levels and passes them at the 16th.
    uint64_t expected = 3;
    for (int level = 0; level < 20; ++level) expected = expected * 4 + 3;
    EXPECT_EQ(n->quad().key, expected);
    EXPECT_GT(n->quad().key, uint64_t(0xffffffffu));
}

TEST(WGLQt, NoContextMessages) {
    // The View2DNoGL test looks for this same sentence on a child process's standard error, so a
    // change of wording affects both.
    EXPECT_EQ(WGLQt::noContextMessage(false, true),
              "Error: No OpenGL rendering context. The system hasn't got any OpenGL support.");
    EXPECT_EQ(WGLQt::noContextMessage(true, false),
              "Error: No OpenGL rendering context. Try to use double buffering.");
    EXPECT_EQ(WGLQt::noContextMessage(true, true), "Error: No OpenGL rendering context.");
}

}  // namespace
