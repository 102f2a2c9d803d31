// Street drawing: a cell's highway lists drawn in the 2D pass with the width
// of the cell's level and the colours of their designs, later lists over
// earlier ones; the 3D pass draws no streets; a highway without design
// fails its list.
#include <gtest/gtest.h>

#include <GL/gl.h>

#include "FeatureFixture.h"
#include "coords/CoordManager.h"
#include "features/Feature.h"
#include "features/FeatureManager.h"
#include "features/FeatureSet.h"
#include "render/streets/StreetDesign.h"
#include "render/streets/StreetShape.h"
#include "tests/render/GLTestSupport.h"

namespace {

// Root box 409600 units wide: a level-12 cell is 100 x 100 units, drawn here
// one unit to a pixel.
constexpr double kRoot = 409600.0;

void cellCamera() {
    glViewport(0, 0, 100, 100);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glOrtho(0, 100, 0, 100, -1, 1);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    glClearColor(0, 0, 1, 1);
    glClear(GL_COLOR_BUFFER_BIT);
}

FeatureHighway* highway(int id, int type, StreetDesign* design, std::initializer_list<P2D> points) {
    auto* h = new FeatureHighway;
    h->setId(id);
    h->setType(type);
    h->setEnabled(1);
    h->setDesign(design);
    if (points.size()) h->setShape(new StreetShape(points));
    return h;
}

StreetDesign design(double width0, double width12, RGBAColor fill, RGBAColor border) {
    StreetDesign d;
    d.setWidth(0, width0);
    d.setWidth(12, width12);
    d.setFillColor(fill);
    d.setBorderColor(border);
    return d;
}

TEST(StreetDrawing, ListsOfACellByLevelWidthAndOrder) {
    test::GLTarget gl(100, 100);
    ASSERT_TRUE(gl.ok());
    CoordManager::instance()->origin2D = P2D(0, 0);
    FeatureManager manager(false);
    manager.setBBox(BBox2D(P2D(0, 0), P2D(kRoot, kRoot)));
    for (int type : {9, 13}) manager.setStreetTypeVisible(type, true);

    // Type 13 (drawn before 9 in a cell): 4 wide at level 0, 14 at level 12.
    StreetDesign trunk = design(4, 14, RGBAColor(1, 0, 0, 1), RGBAColor(0, 0, 0, 1));
    // Type 9: 3 wide at level 12, below 4 so without border.
    StreetDesign track = design(20, 3, RGBAColor(1, 1, 0, 1), RGBAColor(0, 1, 0, 1));

    const TreeID cell = manager.treeIdAt(50, 50, 12);
    ASSERT_EQ(cell.level(), 12);
    FeatureSet set(cell, &manager);
    set.addFeature(highway(1, 13, &trunk, {{0, 50}, {100, 50}}));  // horizontal at y = 50
    set.addFeature(highway(2, 9, &track, {{30, 0}, {30, 100}}));   // vertical at x = 30
    set.addFeature(highway(3, 9, &track, {{70, 0}, {70, 100}}));
    set.setLoaded(true);
    ASSERT_EQ(set.listCount(), 2);

    cellCamera();
    EXPECT_TRUE(set.draw(false));
    glFinish();
    const QImage image = gl.image();
    const int row = 100 - 50;  // top row first
    // the trunk: fill 12 wide between a border of 1 on each side, 14 in all
    EXPECT_EQ(image.pixel(50, row), qRgb(255, 0, 0));
    EXPECT_EQ(image.pixel(50, row - 5), qRgb(255, 0, 0));
    EXPECT_EQ(image.pixel(50, row - 7), qRgb(0, 0, 0));
    EXPECT_EQ(image.pixel(50, row - 9), qRgb(0, 0, 255));
    EXPECT_EQ(image.pixel(50, row + 9), qRgb(0, 0, 255));
    // the track lists, 3 wide in fill colour only, over the trunk where they cross
    EXPECT_EQ(image.pixel(30, 20), qRgb(255, 255, 0));
    EXPECT_EQ(image.pixel(70, 20), qRgb(255, 255, 0));
    EXPECT_EQ(image.pixel(70, row), qRgb(255, 255, 0));
    EXPECT_EQ(image.pixel(33, 20), qRgb(0, 0, 255));
    EXPECT_EQ(trunk.selectedLevel(), 12);

    // The 3D pass paints no street and succeeds.
    cellCamera();
    EXPECT_TRUE(set.draw(true));
    glFinish();
    EXPECT_EQ(gl.image().pixel(50, row), qRgb(0, 0, 255));
}

TEST(StreetDrawing, HighwayWithoutDesignOrShapeFailsItsList) {
    test::GLTarget gl(100, 100);
    ASSERT_TRUE(gl.ok());
    FeatureManager manager(false);
    manager.setBBox(BBox2D(P2D(0, 0), P2D(kRoot, kRoot)));
    manager.setStreetTypeVisible(5, true);
    StreetDesign d = design(4, 6, RGBAColor(1, 0, 0, 1), RGBAColor(0, 0, 0, 1));
    struct Case {
        const char* what;
        bool withDesign, withShape;
    } cases[] = {{"no design", false, true}, {"no shape", true, false}};
    for (const Case& c : cases) {
        FeatureSet set(manager.treeIdAt(50, 50, 12), &manager);
        set.addFeature(highway(1, 5, &d, {{0, 50}, {100, 50}}));
        FeatureHighway* bad =
            c.withShape ? highway(2, 5, nullptr, {{0, 20}, {100, 20}}) : highway(2, 5, &d, {});
        if (!c.withDesign) bad->setDesign(nullptr);
        set.addFeature(bad);
        set.setLoaded(true);
        EXPECT_FALSE(bad->isDrawable()) << c.what;
        cellCamera();
        EXPECT_FALSE(set.draw(false)) << c.what;
        EXPECT_TRUE(set.draw(true)) << c.what;
    }
}

}  // namespace
