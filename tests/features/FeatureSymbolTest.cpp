// Symbols of points of interest and places: pushing place labels down below
// placed ones, the ranks and sizes of place labels in a frame, POI icons in
// the 2D map and their hit list.
#include <gtest/gtest.h>

#include <GL/gl.h>

#include "RecordingLabels.h"
#include "coords/CoordManager.h"
#include "features/Feature.h"
#include "features/FeatureDesignManager.h"
#include "features/FeatureManager.h"
#include "features/FeatureSymbols.h"
#include "features/FeatureText.h"
#include "tests/render/GLTestSupport.h"
#include "tests/support/TestData.h"

namespace {

BBox2D box(double x0, double y0, double x1, double y1) { return BBox2D(P2D(x0, y0), P2D(x1, y1)); }

// View values for the scope.
struct ViewValues {
    // The old values are read in the initialiser list, before the body overwrites them. They are
    // static in the manager and would otherwise leak into other tests.
    ViewValues(double scale, double zoom)
        : scale_(FeatureManager::viewScale()), zoom_(FeatureManager::zoomLevel()) {
        FeatureManager::setViewScale(scale);
        FeatureManager::setZoomLevel(zoom);
    }
    ~ViewValues() {
        FeatureManager::setViewScale(scale_);
        FeatureManager::setZoomLevel(zoom_);
        // The shared text size is not saved; it is simply set back to 1.
        FeatureText::instance()->setSize(1.0);
    }
    double scale_, zoom_;
};

TEST(CityLabels, PushedDownBelowPlacedLabels) {
    // A label whose centre is at or above the bottom of a placed box it overlaps is dropped; a
    // lower one moves until its top is 0.01 under that box. The label from 85 to 105 has its
    // centre at 95, so its top goes to 99.99, which is 5.01 down. With p2 placed too, the top must
    // end at 95.99, another 4.0 down.
    const BBox2D p1 = box(0, 100, 100, 120), p2 = box(120, 96, 200, 99.5);
    struct Case {
        const char* what;
        std::vector<BBox2D> placed;
        BBox2D label;
        bool dropped;
        double down;  // how far the label moves
    } cases[] = {
        {"overlap, centre inside the placed height", {p1}, box(50, 105, 150, 125), true, 0},
        {"centre exactly at the placed bottom", {p1}, box(50, 90, 150, 110), true, 0},
        {"centre below: 0.01 under the placed box", {p1}, box(50, 85, 150, 105), false, 5.01},
        {"moved, then again below the next one down", {p1, p2}, box(50, 85, 150, 105), false, 5.01 + 4.0},
        {"beside the placed box", {p1}, box(150, 105, 200, 125), false, 0},
        {"nothing placed", {}, box(50, 105, 150, 125), false, 0},
    };
    for (const Case& c : cases) {
        PlacedLabelBoxes placed;
        for (const BBox2D& b : c.placed) placed.emplace(b.max.y, b);
        // The anchor is deliberately not a corner of the label. Anchor and box must move by the
        // same distance, and neither may be derived from the other.
        P2D anchor(c.label.min.x + 1, c.label.min.y + 2);
        const P2D start = anchor;
        const BBox2D moved = pushCityLabelDown(anchor, c.label, placed);
        if (c.dropped) {
            // An anchor of (0, 0) is the sign for a dropped label; the box comes back unmoved.
            EXPECT_EQ(anchor, P2D(0, 0)) << c.what;
            EXPECT_EQ(moved.min, c.label.min) << c.what;
            continue;
        }
        EXPECT_NEAR(anchor.y, start.y - c.down, 1e-9) << c.what;
        EXPECT_EQ(anchor.x, start.x) << c.what;
        EXPECT_NEAR(moved.max.y, c.label.max.y - c.down, 1e-9) << c.what;
        EXPECT_NEAR(moved.min.y, c.label.min.y - c.down, 1e-9) << c.what;
        for (const BBox2D& b : c.placed) EXPECT_TRUE(moved.isDisjoint(b)) << c.what;
    }
}

// The caller owns the returned city. The id and name are set before the level because data() has
// no record to offer until then.
FeatureCity* city(int id, double x, double y, const char* name, int level) {
    auto* c = new FeatureCity;
    c->setId(id);
    c->setPosition(x, y, 0);
    c->setName(name);
    c->data()->setAdminLevel(level);
    return c;
}

TEST(CityLabels, RanksStylesSizesAndPushedLabelsOfAFrame) {
    test::RecordingLabels rec;
    // The guard is needed because scale and zoom feed the label size, which the expected numbers
    // below depend on.
    ViewValues view(55.0, 1000.0);  // size factor 1 before the rank's factor
    std::vector<std::unique_ptr<FeatureCity>> cities;
    // The last argument is the admin level, and it decides size and style: level 1 gives factor
    // 1.6 and style 2, level 2 gives 1.4 and style 1, level 4 gives 1 and level 6 gives 0.6, both
    // with style 0.
    cities.emplace_back(city(1, 1000, 1000, "Ahorn", 2));
    cities.emplace_back(city(2, 5000, 5000, "Berg", 1));
    cities.emplace_back(city(3, 1000, 1010, "Cilli", 3));  // over Ahorn: dropped
    cities.emplace_back(city(4, 9000, 2000, "Dorf", 6));
    cities.emplace_back(city(5, 1000, 975, "Eck", 4));  // below Ahorn: pushed down
    cities.emplace_back(city(6, 3000, 3000, "X", 1));   // too short
    // Drawing just queues the label; nothing reaches the renderer until placeCityLabels. The
    // one-letter name also returns true but is not queued, hence five labels from six cities.
    for (auto& c : cities) EXPECT_TRUE(c->draw(false)) << c->data()->name();
    EXPECT_EQ(queuedCityLabelCount(), 5);
    EXPECT_TRUE(rec.labels.empty());
    placeCityLabels();
    EXPECT_EQ(queuedCityLabelCount(), 0);

    // Measured (10 per character, 12 high, the style's factor) times 1.5:
    // Ahorn s = 1.4, style 1: W = 105, H = 26.46, anchor (947.5, 986.77).
    // Eck s = 1, style 0: W = 45, H = 18, box top 985.8 over Ahorn's bottom
    // 976.186, so 9.624 down from 966.
    struct Expect {
        // The rows follow the admin level, not the order of drawing. Ahorn is therefore placed
        // before Cilli and Eck, which have to give way to it.
        QString text;
        int style;
        // The size is the factor times 18, and the anchor lies half the measured width and height
        // below and left of the place. Dorf measures 4 * 10 * 0.6 = 24 wide, so x is 9000 - 18 =
        // 8982.
        double size, x, y;
    } expected[] = {
        {"Berg", 2, 1.6 * 18, 5000 - 0.5 * 1.5 * 64, 5000 - 0.5 * 1.5 * 12 * 1.6 * 1.1},
        {"Ahorn", 1, 1.4 * 18, 947.5, 986.77},
        {"Eck", 0, 18, 1000 - 22.5, 966 - 9.624},
        {"Dorf", 0, 0.6 * 18, 9000 - 0.5 * 1.5 * 24, 2000 - 0.5 * 1.5 * 7.2},
    };
    // The loop indexes the recorded labels, so a wrong count must end the test here.
    ASSERT_EQ(rec.labels.size(), std::size(expected));
    for (size_t i = 0; i < std::size(expected); ++i) {
        const TextLabelParams& l = rec.labels[i];
        EXPECT_EQ(l.text, expected[i].text);
        EXPECT_EQ(l.frameCount, expected[i].style) << i;
        EXPECT_NEAR(l.size, expected[i].size, 1e-9) << i;
        EXPECT_NEAR(l.x, expected[i].x, 1e-9) << i;
        EXPECT_NEAR(l.y, expected[i].y, 1e-9) << i;
        EXPECT_EQ(l.dx, 1.0);
        EXPECT_EQ(l.dy, 0.0);
    }
    // The next frame starts with nothing placed: Cilli alone is drawn.
    rec.labels.clear();
    cities[2]->draw(false);
    placeCityLabels();
    ASSERT_EQ(rec.labels.size(), 1u);
    EXPECT_EQ(rec.labels[0].text, "Cilli");
}

TEST(CityLabels, WithoutViewScaleOrDataNothingIsQueued) {
    test::RecordingLabels rec;
    // A view scale of 0 makes the label size 0, which is under the limit for drawing.
    ViewValues view(0.0, 1000.0);
    std::unique_ptr<FeatureCity> c(city(1, 1000, 1000, "Ahorn", 2));
    EXPECT_FALSE(c->draw(false));  // size below 0.0001: drawn again later
    FeatureCity nameless;
    EXPECT_FALSE(nameless.draw(false));
    // The queue is shared, so a label left in it would turn up in the next frame placed.
    EXPECT_EQ(queuedCityLabelCount(), 0);
}

TEST(POISymbols, IconSquareAndItsHit) {
    test::GLTarget gl(100, 100);
    ASSERT_TRUE(gl.ok());
    CoordManager* cm = CoordManager::instance();
    cm->origin2D = P2D(3500000, 5400000);
    ViewValues view(1.0, 2.0);  // half size 1 / 24 * 24 / 2 * 20 = 10
    FeatureManager* manager = FeatureManager::instance();
    // The manager is shared as well; hits left by earlier tests could answer the queries below.
    manager->clearPOIHits();

    FeaturePOIDesign design;
    design.opacity = 1.0;
    FeaturePOI poi;
    poi.setId(4711);
    poi.setPoiType(3);
    poi.setPoiSubType(301);
    poi.setPosition(3500040, 5400060, 0);
    poi.setDesign(&design);
    // Both copies are taken after the design is set, so each differs from the drawable POI in one
    // point: this one in its position, the other in its missing design.
    FeaturePOI nearOrigin = poi;
    nearOrigin.setPosition(0.6, 0.7, 0);
    FeaturePOI bare = poi;
    bare.setDesign(nullptr);

    glViewport(0, 0, 100, 100);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    // One unit is one pixel, so the POI at 40, 60 from the origin is drawn around pixel (40, 60)
    // with a half size of 10.
    glOrtho(0, 100, 0, 100, -5, 5);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    glClearColor(0, 0, 1, 1);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    poi.beginDraw(false);
    EXPECT_TRUE(poi.draw(false));
    // A position within a unit of the origin counts as unset, not just exactly (0, 0).
    EXPECT_FALSE(nearOrigin.draw(false));
    EXPECT_FALSE(bare.draw(false));
    poi.endDraw(false);
    // Drawing has to be complete before the image is read.
    glFinish();
    const QImage image = gl.image();
    if (test::keepPictures()) image.save(QString::fromStdString(test::keptPath("poi.png")));
    cm->origin2D = P2D(0, 0);

    const QRgb background = qRgb(0, 0, 255);
    // GL counts y from the bottom and the image counts rows from the top, hence 100 - y.
    EXPECT_NE(image.pixel(40, 100 - 60), background);  // the icon from (30, 50) to (50, 70)
    // the built-in icon is a ring: its edges touch the square's sides
    EXPECT_NE(image.pixel(31, 100 - 60), background);
    EXPECT_NE(image.pixel(49, 100 - 60), background);
    EXPECT_NE(image.pixel(40, 100 - 69), background);
    // The next three points lie 2 units outside the left, right and top sides, so an icon drawn
    // too large or shifted fails here.
    EXPECT_EQ(image.pixel(28, 100 - 60), background);
    EXPECT_EQ(image.pixel(52, 100 - 60), background);
    EXPECT_EQ(image.pixel(40, 100 - 72), background);
    // endDraw must leave texturing and blending off, or whatever is drawn next would inherit them.
    EXPECT_FALSE(glIsEnabled(GL_TEXTURE_2D));
    EXPECT_FALSE(glIsEnabled(GL_BLEND));

    // Hits in local coordinates of the 2D view, the origin taken off.
    cm->origin2D = P2D(3500000, 5400000);
    EXPECT_EQ(manager->poiAt(40, 60), 4711);
    // The hit area is the full square, not the ring that was drawn: this point is close to the
    // corner and still hits, while x = 52 is past the side at 50 and gives 0.
    EXPECT_EQ(manager->poiAt(49.5, 69.5), 4711);
    EXPECT_EQ(manager->poiAt(52, 60), 0);
    cm->origin2D = P2D(0, 0);
    manager->clearPOIHits();
}

}  // namespace
