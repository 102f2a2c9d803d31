// "Linie aufteilen": pieces at gaps above the threshold, named after the line,
// one undo step; the threshold remembered between dialogs.
#include "gui/ObjectManager/WinPathSplit.h"

#include "LCGeoObj/GeoObjectManager.h"
#include "LCGeoObj/Path.h"
#include "tests/LCGeoObj/DemoArea.h"
#include "tests/gui/GuiTestSupport.h"
#include "tests/gui/ObjectManagerSupport.h"

#include <QUndoStack>

#include <gtest/gtest.h>

namespace {

// Splits lines built from a list of x values and compares the whole project, written as name and
// point count, with the expected pieces. tour adds each line and selects it, because the dialog
// works on the selection. The threshold is kept outside the dialogs, so the order in which they
// are built and accepted matters. All points share one y, so a gap is simply the difference of two
// neighbouring x values.
Path* tour(const QString& name, std::initializer_list<double> xs)
{
    auto* line = new Path(Path::kLine);
    for (double x : xs) {
        PathPoint p;
        p.set2DPosition(x, 100.0);
        line->addPoint(p, true);
    }
    line->setName(name);
    GeoObjectManager::instance()->addObject(line);
    line->setSelected(true);
    return line;
}

QStringList names()
{
    QStringList out;
    for (LCGeoObject* o : GeoObjectManager::instance()->allObjects())
        out << o->name() + QLatin1Char(':') + QString::number(static_cast<Path*>(o)->pointCount());
    return out;
}

}  // namespace

TEST(PathSplit, PiecesAtGapsAsOneUndoStep)
{
    test::ensureApplication();
    geotest::useDemoArea();
    objmgr_test::resetProject();
    // The only gap above 100 is 5000 - 40 = 4960, which gives two pieces of five points. The
    // original line stays beside them.
    tour("Tour", {0, 10, 20, 30, 40, 5000, 5010, 5020, 5030, 5040});
    // Set before the dialog is built, which takes its starting text from it.
    WinPathSplit::setRememberedThreshold(100.0);
    WinPathSplit dialog;
    EXPECT_EQ(dialog.windowTitle(), "Linie aufteilen");
    EXPECT_EQ(dialog.lineEditThreshold->text(), "100");
    dialog.slotAccept();
    EXPECT_EQ(names(), QStringList({"Tour:10", "Tour_1:5", "Tour_2:5"}));
    ASSERT_EQ(objmgr_test::undoStack()->stack()->count(), 1);
    EXPECT_EQ(objmgr_test::undoStack()->stack()->command(0)->text(), "Linie aufgeteilt");
    objmgr_test::undoStack()->undo();
    EXPECT_EQ(names(), QStringList({"Tour:10"}));

    // Gaps at both ends drop the single points; a gap equal to the threshold
    // does not split; a decimal comma reads as 0.
    objmgr_test::resetProject();
    tour("Runde", {-500, 0, 10, 20, 30, 40, 50, 60, 70, 5000});
    WinPathSplit second;
    second.lineEditThreshold->setText("10");
    second.slotAccept();
    // The gaps of 500 and 4930 cut off one point at each end, which leaves 8 of the 10 in a single
    // piece.
    EXPECT_EQ(names(), QStringList({"Runde:10", "Runde_1:8"}));
    EXPECT_EQ(WinPathSplit::rememberedThreshold(), 10.0);
    WinPathSplit third;
    EXPECT_EQ(third.lineEditThreshold->text(), "10");
    third.lineEditThreshold->setText("1,5");
    objmgr_test::resetProject();
    // With a threshold of 0 the gaps are 0, 10 and 0. Only the 10 is above it, so points at the
    // same place stay together. The line was added after the dialog was built, so the selection
    // counts at the moment of accepting.
    tour("Flach", {0, 0, 10, 10});
    third.slotAccept();
    EXPECT_EQ(names(), QStringList({"Flach:4", "Flach_1:2", "Flach_2:2"}));
    EXPECT_EQ(WinPathSplit::rememberedThreshold(), 0.0);

    // Two lines selected: nothing changes.
    objmgr_test::resetProject();
    tour("A", {0, 10, 5000, 5010});
    tour("B", {0, 10, 5000, 5010});
    WinPathSplit fourth;
    fourth.slotAccept();
    EXPECT_EQ(names().size(), 2);
    EXPECT_EQ(objmgr_test::undoStack()->stack()->count(), 0);
    // The remembered value outlasts the test, so it is not left at the 0 stored above.
    WinPathSplit::setRememberedThreshold(10000.0);
    objmgr_test::resetProject();
}
