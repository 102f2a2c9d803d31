// "Linienvereinfachung" on the worked line: the ranking's choices coupled
// both ways, the kept points, one undo step.
#include "gui/ObjectManager/WinPathReduction.h"

#include "LCGeoObj/GeoObjectManager.h"
#include "LCGeoObj/Path.h"
#include "tests/LCGeoObj/DemoArea.h"
#include "tests/gui/GuiTestSupport.h"
#include "tests/gui/ObjectManagerSupport.h"

#include <QUndoStack>

#include <gtest/gtest.h>

// Runs the simplification dialog on a small zigzag line and checks the sliders, the points that
// remain and the undo step. The project also holds an empty line and an area, which test how the
// dialog fills and steps through its list. The dialog is built after the line is selected, then
// filled, adjusted and accepted, and it stays in use afterwards to show the empty line.
TEST(PathReduction, WorkedLine)
{
    test::ensureApplication();
    geotest::useDemoArea();
    objmgr_test::resetProject();
    auto* other = new Path(Path::kLine);
    other->setName("Andere");
    GeoObjectManager::instance()->addObject(other);
    // Lies between the two lines in the project, so a list that did not leave areas out would
    // count 3.
    auto* area = new Path(Path::kArea);
    GeoObjectManager::instance()->addObject(area);
    auto* line = new Path(Path::kLine);
    for (const P2D& q : {P2D(0, 0), P2D(10, 5), P2D(20, 0), P2D(30, 10), P2D(40, 0)}) {
        PathPoint p;
        // The shift by 1000 changes no distance between the points; it only explains the x values
        // of 1030 and 1040 expected below.
        p.set2DPosition(q.x + 1000, q.y + 1000);
        line->addPoint(p, true);
    }
    line->setName("Zickzack");
    GeoObjectManager::instance()->addObject(line);
    line->setSelected(true);

    WinPathReduction dialog;
    EXPECT_EQ(dialog.windowTitle(), "Linienvereinfachung");
    ASSERT_TRUE(dialog.fillPathList());
    EXPECT_EQ(dialog.comboLineName->count(), 2);  // plain lines only
    EXPECT_EQ(dialog.comboLineName->currentIndex(), 1);  // the selected line
    EXPECT_TRUE(dialog.buttonBefore->isEnabled());
    EXPECT_FALSE(dialog.buttonAfter->isEnabled());
    EXPECT_EQ(dialog.sliderNumPoints->maximum(), 5);
    EXPECT_EQ(dialog.sliderNumPoints->value(), 5);
    EXPECT_EQ(dialog.sliderMaxError->maximum(), 11);

    dialog.sliderNumPoints->setValue(3);
    dialog.slotNumChanged(3);
    // Point 3 is the farthest from the straight line between the ends, at a distance of 10.
    // Keeping three points therefore goes with an error of 10.
    EXPECT_EQ(dialog.sliderMaxError->value(), 10);
    EXPECT_TRUE(dialog.radioByNumPoints->isChecked());
    dialog.sliderMaxError->setValue(6);
    dialog.slotErrorChanged(6);
    // Point 2 lies about 6.3 from the line through points 0 and 3, which is above 6, so it stays
    // as the fourth point. Point 1 is only 5 from the line through 0 and 2 and goes.
    EXPECT_EQ(dialog.sliderNumPoints->value(), 4);
    EXPECT_TRUE(dialog.radioByError->isChecked());

    dialog.sliderNumPoints->setValue(3);
    dialog.slotAccept();
    // The last move of the number slider decides: the earlier error of 6 would have kept four
    // points.
    ASSERT_EQ(line->pointCount(), 3);
    EXPECT_DOUBLE_EQ(line->pointPosition(1).x, 1030.0);  // points 0, 3 and 4 stay
    EXPECT_DOUBLE_EQ(line->pointPosition(2).x, 1040.0);
    ASSERT_EQ(objmgr_test::undoStack()->stack()->count(), 1);
    EXPECT_EQ(objmgr_test::undoStack()->stack()->command(0)->text(), "Linie vereinfachen");

    // The other line has no points: both choices are off; OK keeps everything.
    dialog.slotBefore();
    EXPECT_EQ(dialog.comboLineName->currentIndex(), 0);
    EXPECT_FALSE(dialog.sliderNumPoints->isEnabled());
    objmgr_test::resetProject();
}
