// Route point edits of the routing controller, the place for a new via point,
// naming by the nearest address, the flag markers and the numbered via-point
// pictures.
#include <QFileInfo>
#include <QImage>

#include "LCGeoObj/POI.h"
#include "app/Product.h"
#include "tests/routing/EngineFixture.h"

using namespace enginetest;

namespace {

class RoutePointsTest : public EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        engine_.createFlagPois();
        engine_.setMarkerPath(Product::getCommonAppDataDir() + QStringLiteral("Marker/"));
    }
    // The points' x positions and kinds.
    std::vector<std::pair<double, int>> layout() {
        std::vector<std::pair<double, int>> out;
        for (const RoutePoint& p : engine_.points) out.emplace_back(p.position.x, p.kind);
        return out;
    }
    int recomputed() {
        receiver_.deliver();
        const int n = receiver_.count(3);
        receiver_.kinds.clear();
        return n;
    }
    bool shownAt(POI* flag, const P2D& grid) {
        const P2D m = CoordManager::instance()->subtractOrigin(grid);
        return flag && flag->isVisible() && std::abs(flag->position2D().x - m.x) < 1e-6 &&
               std::abs(flag->position2D().y - m.y) < 1e-6;
    }
};

using Layout = std::vector<std::pair<double, int>>;

}  // namespace

TEST_F(RoutePointsTest, StartDestinationAndViaPoints) {
    engine_.setEndPoint(B);  // a destination needs a start
    EXPECT_EQ(engine_.pointCount(), 0);
    engine_.setStartPoint(B);
    engine_.setEndPoint(C);
    EXPECT_EQ(layout(), (Layout{{B.x, 1}, {C.x, 2}}));
    EXPECT_EQ(path_.pointCount(), 4);
    recomputed();

    // A new start makes the former start via point 1.
    engine_.setStartPoint(A);
    EXPECT_EQ(layout(), (Layout{{A.x, 1}, {B.x, 3}, {C.x, 2}}));
    EXPECT_EQ(recomputed(), 1);
    ASSERT_EQ(engine_.viaFlags.size(), 1u);
    EXPECT_TRUE(shownAt(engine_.startFlag.get(), A));
    EXPECT_TRUE(shownAt(engine_.viaFlags[0].get(), B));
    EXPECT_TRUE(shownAt(engine_.destinationFlag.get(), C));
    expectPoints(line(), join({kAB, kBC}));

    // A new destination makes the former one via point 2.
    engine_.setEndPoint(F);
    EXPECT_EQ(layout(), (Layout{{A.x, 1}, {B.x, 3}, {C.x, 3}, {F.x, 2}}));
    EXPECT_EQ(recomputed(), 1);

    // Via points: index 0 goes to 1, the number of points does nothing.
    engine_.addIntermediatePoint(4, P2D(2000, 120));
    EXPECT_EQ(engine_.pointCount(), 4);
    engine_.addIntermediatePoint(0, P2D(1000, 120));
    EXPECT_EQ(layout(), (Layout{{A.x, 1}, {1000, 3}, {B.x, 3}, {C.x, 3}, {F.x, 2}}));
    EXPECT_EQ(recomputed(), 2);

    // Removing a via point recomputes the one segment that joins its
    // neighbours and hides the last via marker.
    engine_.removePoint(1);
    EXPECT_EQ(layout(), (Layout{{A.x, 1}, {B.x, 3}, {C.x, 3}, {F.x, 2}}));
    EXPECT_EQ(recomputed(), 1);
    ASSERT_EQ(engine_.viaFlags.size(), 3u);
    EXPECT_FALSE(engine_.viaFlags[2]->isVisible());
    engine_.removePoint(9);
    EXPECT_EQ(engine_.pointCount(), 4);
}

TEST_F(RoutePointsTest, MovesAndReordering) {
    engine_.setStartPoint(A);
    engine_.setEndPoint(C);
    engine_.addIntermediatePoint(1, B);
    recomputed();
    const int undoBefore = undoCount();

    // Less than 0.1 m is no move; more is, and recomputes both segments.
    engine_.movePointTo(1, P2D(B.x + 0.0625, B.y));
    EXPECT_EQ(undoCount(), undoBefore);
    EXPECT_EQ(recomputed(), 0);
    engine_.movePointTo(1, P2D(B.x + 0.125, B.y));
    EXPECT_EQ(undoCount(), undoBefore + 1);
    EXPECT_EQ(recomputed(), 2);
    EXPECT_EQ(engine_.point(1)->position.x, B.x + 0.125);

    // Reordering; the kinds follow the places.
    struct Case {
        int index, offset;
        Layout after;
    };
    const double b = B.x + 0.125;
    const Case cases[] = {
        {1, -1, {{b, 1}, {A.x, 3}, {C.x, 2}}},  // start and first via point swap
        {0, 1, {{A.x, 1}, {b, 3}, {C.x, 2}}},   // the start behind the first via point
        {2, 1, {{A.x, 1}, {b, 3}, {C.x, 2}}},   // the last point cannot go further
        {0, -1, {{A.x, 1}, {b, 3}, {C.x, 2}}},  // nor the first one before it
    };
    for (const Case& c : cases) {
        engine_.movePoint(c.index, c.offset);
        EXPECT_EQ(layout(), c.after) << c.index << " " << c.offset;
    }
    engine_.movePoint(1, -1);
    EXPECT_TRUE(shownAt(engine_.startFlag.get(), P2D(b, B.y)));
    EXPECT_TRUE(shownAt(engine_.viaFlags[0].get(), A));

    // A typed name (8-bit Latin-1) stays, and names the marker.
    engine_.setPointName(1, "H\xfctte", true);
    EXPECT_EQ(engine_.viaFlags[0]->name(), QStringLiteral("Hütte"));
    engine_.movePointTo(1, P2D(A.x + 5, A.y));
    EXPECT_EQ(engine_.point(1)->name, "H\xfctte");
}

TEST_F(RoutePointsTest, BestInsertIndex) {
    setPoints({P2D(0, 0), P2D(1000, 0), P2D(2000, 0)});
    struct Case {
        P2D p;
        int index;
    };
    const Case cases[] = {
        {P2D(900, 50), 1},    // nearest B, closer to A
        {P2D(1100, 50), 2},   // nearest B, closer to C
        {P2D(1000, 300), 2},  // nearest B, A and C equally close
        {P2D(1900, 0), 2},    // nearest C: before the destination
        {P2D(-50, 0), 1},     // nearest A: after the start
    };
    for (const Case& c : cases) EXPECT_EQ(engine_.bestInsertIndex(c.p), c.index) << c.p.x << " " << c.p.y;
    setPoints({});
    EXPECT_EQ(engine_.bestInsertIndex(P2D(0, 0)), 1);
}

TEST_F(RoutePointsTest, NamesByTheNearestAddressInGridMetres) {
    addAddresses({{P2D(1700, 600), 1067, "Dresden", "",
                   "Hauptstra\xdf"
                   "e",
                   5, ""},
                  {P2D(1200, 600), 1069, "Dresden", "Altstadt", "Markt", 12, "a"},
                  {P2D(3000, 3000), 1099, "Dresden", "", "Fern", 1, ""},
                  // A place without a postcode (0 in the table) names none.
                  {P2D(500, 2500), 0, "Frederiksberg", "", "Forbindelsesvej", 50, ""}});
    struct Case {
        P2D origin;
        P2D p;
        std::string name;
    };
    // With a 2D origin far off the grid, the rows must still be compared in
    // the grid: the result may not depend on the origin.
    const Case cases[] = {
        {P2D(0, 0), P2D(1650, 600),
         "1067 Dresden, Hauptstra\xdf"
         "e 5 "},
        {P2D(-400, 0), P2D(1650, 600),
         "1067 Dresden, Hauptstra\xdf"
         "e 5 "},
        {P2D(0, 0), P2D(1300, 600), "1069 Dresden Altstadt, Markt 12 a"},
        {P2D(600, 0), P2D(1300, 600), "1069 Dresden Altstadt, Markt 12 a"},
        {P2D(0, 0), P2D(100, 3900), ""},  // nothing within 1000 m
        {P2D(0, -900), P2D(100, 3900), ""},
        {P2D(0, 0), P2D(500, 2550), "Frederiksberg, Forbindelsesvej 50 "},
    };
    for (const Case& c : cases) {
        CoordManager::instance()->origin2D = c.origin;
        EXPECT_EQ(engine_.getNameForPoint(c.p), c.name) << c.origin.x << " " << c.origin.y;
    }
}

TEST_F(RoutePointsTest, NumberedFlagPictures) {
    const QString folder = Product::getCommonAppDataDir() + QStringLiteral("Marker/");
    const QString file = folder + QStringLiteral("flag_yellow_3.tif");
    EXPECT_TRUE(engine_.makeNumberedFlagIcon(folder, file, 3));
    QImage image(file, "TIFF");
    ASSERT_FALSE(image.isNull());
    // The number stands in its field, nothing outside it.
    const QRect field(engine_.markerTextRect[0], engine_.markerTextRect[1], engine_.markerTextRect[2],
                      engine_.markerTextRect[3]);
    int inked = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (qAlpha(image.pixel(x, y)) > 0) {
                EXPECT_TRUE(field.contains(x, y)) << x << " " << y;
                ++inked;
            }
    EXPECT_GT(inked, 0);

    // Made once: later font settings do not rewrite it.
    const QByteArray before = test::readFile(file.toStdString()).c_str();
    engine_.markerFontSize = 30;
    engine_.makeNumberedFlagIcon(folder, file, 3);
    EXPECT_EQ(QByteArray(test::readFile(file.toStdString()).c_str()), before);

    // The product names one folder directly below the app-data folder.
    const QString base = Product::getCommonAppDataDir();
    for (const QString& bad : {base + QStringLiteral("../Outside/"), base + QStringLiteral("A/B/"),
                               QStringLiteral("/tmp/glidora-marker-test/"), base + QStringLiteral("./")}) {
        EXPECT_TRUE(engine_.makeNumberedFlagIcon(bad, bad + QStringLiteral("flag_yellow_1.tif"), 1));
        EXPECT_FALSE(QFileInfo::exists(bad + QStringLiteral("flag_yellow_1.tif"))) << bad.toStdString();
    }
    EXPECT_FALSE(QFileInfo::exists(base + QStringLiteral("../Outside")));
    EXPECT_FALSE(QFileInfo::exists(base + QStringLiteral("A")));

    // A via point made through the route uses the picture of its number.
    engine_.setStartPoint(A);
    engine_.setEndPoint(C);
    engine_.addIntermediatePoint(1, B);
    EXPECT_TRUE(QFileInfo::exists(folder + QStringLiteral("flag_yellow_1.tif")));
}

TEST_F(RoutePointsTest, DraggedAndDeletedMarkers) {
    engine_.setStartPoint(A);
    engine_.setEndPoint(C);
    engine_.addIntermediatePoint(1, B);
    POI* via = engine_.viaFlags[0].get();
    EXPECT_EQ(engine_.flagPoiForObject(via->drawable2D()), via);
    EXPECT_EQ(engine_.flagPoiForObject(nullptr), nullptr);
    EXPECT_EQ(engine_.flagPois(),
              (std::vector<POI*>{engine_.startFlag.get(), engine_.destinationFlag.get(), via}));

    // The 2D window dragged the selected via marker to (1800, 120).
    via->setSelected(true);
    EXPECT_EQ(engine_.selectedFlagPois(), (std::vector<POI*>{via}));
    via->setPosition2D(CoordManager::instance()->subtractOrigin(P2D(1800, 120)));
    engine_.onFlagPoiMoved();
    EXPECT_NEAR(engine_.point(1)->position.x, 1800.0, 1e-6);
    EXPECT_NEAR(line()[kAB.size() - 1].x, 1800.0, 1e-6);  // the route follows

    // Delete removes the selected marker's point and hides the marker.
    engine_.removeSelectedPoint();
    EXPECT_EQ(engine_.pointCount(), 2);
    EXPECT_FALSE(via->isVisible());
    EXPECT_EQ(engine_.flagPoiForObject(via->drawable2D()), nullptr);
    engine_.deselectFlagPois();
    EXPECT_TRUE(engine_.selectedFlagPois().empty());
}
