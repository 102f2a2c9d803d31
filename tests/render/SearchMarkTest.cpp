// Search marks: tool tips of places, addresses, points of interest and
// streets, and the marks drawn in the 2D view (nothing in the 3D view).
// The 2D model is geographic, so map coordinates are longitude and latitude.
#include <gtest/gtest.h>

#include <GL/gl.h>

#include "GLTestSupport.h"
#include "coords/CoordManager.h"
#include "render/Camera.h"
#include "render/DispOpenGL.h"
#include "render/search/SearchMarkManager.h"

namespace {

class SearchMarks : public ::testing::Test {
protected:
    void SetUp() override {
        saved = *CoordManager::instance();
        CoordManager::instance()->system2D = csGEO;
        CoordManager::instance()->zone2D = 0;
        CoordManager::instance()->origin2D = P2D(0, 0);
        // Eye height 1 over 500 rows: a symbol of 24 has the half size
        // 24 * (1 / 24) / 500 * 25 = 0.05; 5 pixels are 0.01.
        marks.setCamera2D(&camera);
    }
    void TearDown() override {
        *CoordManager::instance() = saved;
        SearchMarkManager::setPoiDesignSource({});
    }
    static marks::SearchResultV6 result(int kind, const char* name, double lon, double lat) {
        marks::SearchResultV6 r;
        r.kind = kind;
        r.name = name;
        r.longitude = lon;
        r.latitude = lat;
        return r;
    }

    CoordManager saved;
    Camera camera{P3D(10, 50, 1), P3D(10, 50, 0), V3D(0, 1, 0), 30, 30, 500, 500};
    SearchMarkManager marks;
};

TEST_F(SearchMarks, ToolTips) {
    marks.addAddressMark(result(0,
                                "Hauptstra\xc3\x9f"
                                "e 5",
                                10.0, 50.0));
    marks.addPlaceMark(result(3,
                              "\xc3\x9c"
                              "berlingen",
                              10.0, 50.0));
    marks.addAddressMark(result(0, "Am Bach 1", 10.3, 50.0));
    marks.addFeatureMark({QStringLiteral("Aussichtsturm"), 10.6, 50.0, 7});
    marks.addStreetMark(StreetShape{{11.0, 50.0}, {11.5, 50.0}}, QStringLiteral("Lindenallee"));
    marks.addStreetMark(StreetShape{P2D(12.0, 50.0)}, QStringLiteral("Einzelpunkt"));
    marks.addStreetMark(StreetShape(), QStringLiteral("Leer"));

    const QString place = QStringLiteral("3 Überlingen");
    struct Case {
        double x, y;
        QString text;
    } cases[] = {
        {10.0, 50.0, place},              // a place before the address at the same spot
        {10.05, 50.05, place},            // the box's corner
        {10.05 + 5e-7, 50.0, place},      // on the edge within 1e-6
        {10.05 + 1e-5, 50.0, QString()},  // just outside
        {10.3, 49.96, QStringLiteral("Am Bach 1")},
        {10.64, 50.04, QStringLiteral("Aussichtsturm")},
        {11.2, 50.009, QStringLiteral("Lindenallee")},  // 4.5 pixels from an east-west street
        {11.2, 49.991, QStringLiteral("Lindenallee")},
        {11.2, 50.011, QString()},                      // 5.5 pixels
        {11.509, 50.0, QStringLiteral("Lindenallee")},  // beyond its end, within 5 pixels
        {11.52, 50.0, QString()},
        {12.006, 50.006, QStringLiteral("Einzelpunkt")},  // 4.2 pixels from the one point
        {12.009, 50.009, QString()},
    };
    for (const Case& c : cases) EXPECT_EQ(marks.mouseEvent(P2D(c.x, c.y)), c.text) << c.x << ", " << c.y;

    marks.clearPlaceMarks();
    EXPECT_EQ(marks.mouseEvent(P2D(10.0, 50.0)), QStringLiteral("Hauptstraße 5"));
    marks.clearAddressMarks();
    marks.clearFeatureMarks();
    marks.clearStreetMarks();
    EXPECT_EQ(marks.mouseEvent(P2D(11.2, 50.0)), QString());
}

// Street shapes hold map coordinates while the pointer is local: with an
// origin the tool tip is found at the local place of the street.
TEST_F(SearchMarks, StreetToolTipWithAnOrigin) {
    CoordManager::instance()->origin2D = P2D(1.0, 0.0);
    marks.addStreetMark(StreetShape{{11.0, 50.0}, {11.5, 50.0}}, QStringLiteral("Lindenallee"));
    EXPECT_EQ(marks.mouseEvent(P2D(10.2, 50.009)), QStringLiteral("Lindenallee"));
    EXPECT_EQ(marks.mouseEvent(P2D(11.2, 50.0)), QString());
}

TEST_F(SearchMarks, DrawnIn2DButNotIn3D) {
    test::GLTarget target(100, 100);
    ASSERT_TRUE(target.ok());
    DispOpenGL display;
    display.setBackgroundColour(0, 0, 1);
    // 100 units above the ground (the marks lie at height 1): 1.155 units a
    // pixel. One place mark at the centre, half size 24 * (100 / 24) / 100 *
    // 25 = 25 units = 21.7 pixels; its icon file is missing: the built-in
    // ring on white, outlined in red.
    display.setCamera(Camera(P3D(10, 50, 100), P3D(10, 50, 0), V3D(0, 1, 0), 30, 30, 100, 100));
    SearchMarkManager* manager = SearchMarkManager::instance();
    manager->clearPlaceMarks();
    manager->placeDesign.icon = "no/such/icon.png";
    manager->addPlaceMark(result(1, "Mitte", 10.0, 50.0));
    SearchDrawable3D* in3D = manager->drawable3D();
    EXPECT_EQ(manager->drawable3D(), in3D);
    display.addDrawable(in3D, 120);
    display.display();
    EXPECT_EQ(target.image().pixel(50, 50), qRgb(0, 0, 255));
    display.removeDrawable(in3D);

    display.addDrawable(manager->drawable2D(), 120);
    display.display();
    const QImage image = target.image();
    EXPECT_EQ(image.pixel(50, 50), qRgb(255, 255, 255));
    EXPECT_EQ(image.pixel(50, 50 - 22), qRgb(255, 0, 0));  // the red frame
    EXPECT_EQ(image.pixel(50, 50 - 26), qRgb(0, 0, 255));
    display.removeDrawable(manager->drawable2D());
    manager->clearPlaceMarks();
    manager->placeDesign.release();
    manager->placeDesign.icon = "Features/Icons/suchmarke.png";
}

}  // namespace
