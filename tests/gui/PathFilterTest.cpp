// "Linienfilterung" driven as the line pages drive it: the list of plain
// lines, both tools through the form, one undo step per run, Cancel.
// Expected positions are worked by hand from the tools' rules.
#include "gui/ObjectManager/WinPathFilter.h"

#include "LCGeoObj/GeoObjectManager.h"
#include "LCGeoObj/Path.h"
#include "tests/LCGeoObj/DemoArea.h"
#include "tests/gui/GuiTestSupport.h"
#include "tests/gui/ObjectManagerSupport.h"

#include <QTest>
#include <QUndoStack>

#include <gtest/gtest.h>

#include <vector>

namespace {

// The lines lie 1000 m into the demo area; positions below are relative.
constexpr double kOffset = 1000.0;

// Runs the line filter dialog against a project held in the process-wide object manager. Tests put
// lines in with addLine or the compact text of build, press the dialog's buttons, usually through
// run, and read the result back with positions and the undo stack. The undo counts they check are
// absolute, so project and stack have to be empty before a case starts.
class PathFilter : public ::testing::Test {
protected:
    void SetUp() override {
        // The application object has to exist before a test constructs a widget, and the demo area
        // is set up before lines get positions in it.
        test::ensureApplication();
        geotest::useDemoArea();
        objmgr_test::resetProject();
    }
    // The object manager and the undo stack outlive the fixture, so objects left here would turn
    // up in the next test's line list.
    void TearDown() override { objmgr_test::resetProject(); }

    // Adds the line straight to the manager, which leaves the undo stack untouched; a later count
    // of 1 therefore belongs to the dialog's run alone. The returned pointer is the registered
    // object itself, so a test can read it again after the run.
    static Path* addLine(const QString& name, const std::vector<P2D>& points) {
        auto* line = new Path(Path::kLine);
        for (const P2D& q : points) {
            PathPoint p;
            p.set2DPosition(q.x + kOffset, q.y + kOffset);
            line->addPoint(p, true);
        }
        line->setName(name);
        GeoObjectManager::instance()->addObject(line);
        return line;
    }
    // Takes the offset off again, so a point stored at (1030, 1000) reads as (30, 0). Adding and
    // subtracting it can leave rounding errors, which is why results are compared with a
    // tolerance.
    static std::vector<P2D> positions(const Path* line) {
        std::vector<P2D> out;
        for (int i = 0; i < line->pointCount(); ++i) {
            const P2D p = line->pointPosition(i);
            out.emplace_back(p.x - kOffset, p.y - kOffset);
        }
        return out;
    }
    static Path* lineNamed(const QString& name) {
        // The cast checks no type: pass only the name of a path. Looking the line up afresh also
        // spares a test from relying on a pointer kept across undo.
        return static_cast<Path*>(GeoObjectManager::instance()->findObjectByName(name));
    }
    static QUndoStack* undo() { return objmgr_test::undoStack()->stack(); }

    // Opens the dialog on the project, picks the tool and its value and
    // presses OK.
    static void run(int tab, int value) {
        WinPathFilter dialog;
        // Filling the list comes first, since it also chooses the line to work on. With nothing
        // selected that is the first entry, so callers keep a single line in the project. A failed
        // ASSERT leaves only this helper, not the calling test.
        ASSERT_TRUE(dialog.fillPathList());
        dialog.tabWidget->setCurrentIndex(tab);
        (tab == 0 ? dialog.spinEpsilon : dialog.spinRunden)->setValue(value);
        QTest::mouseClick(dialog.buttonAccept, Qt::LeftButton);
        EXPECT_EQ(dialog.result(), QDialog::Accepted);
    }
};

void expectPositions(const std::vector<P2D>& actual, const std::vector<P2D>& expected,
                     double tolerance = 1e-9) {
    // Stops before the loop when the sizes differ, as the loop indexes both lists by the length of
    // the first.
    ASSERT_EQ(actual.size(), expected.size());
    for (size_t i = 0; i < actual.size(); ++i) {
        EXPECT_NEAR(actual[i].x, expected[i].x, tolerance) << "point " << i;
        EXPECT_NEAR(actual[i].y, expected[i].y, tolerance) << "point " << i;
    }
}

// These are tab indices of the dialog; run also uses index 0 to decide which spin box receives the
// value.
constexpr int kOutliers = 0;
constexpr int kRounding = 1;

}  // namespace

TEST_F(PathFilter, OffersPlainLinesAndPreselectsTheFirstSelectedOne) {
    objmgr_test::build("L:Erste F:Fläche R:Route D:Ordner ( T:Punkt L:Innen ) L:Letzte");
    WinPathFilter dialog;
    EXPECT_EQ(dialog.windowTitle(), "Linienfilterung");
    EXPECT_EQ(dialog.tabWidget->currentIndex(), 0);
    EXPECT_EQ(dialog.tabWidget->tabText(0), "Ausreißer entfernen");
    EXPECT_EQ(dialog.tabWidget->tabText(1), "Abrunden");

    ASSERT_TRUE(dialog.fillPathList());
    QStringList names;
    for (int i = 0; i < dialog.comboLineName->count(); ++i) names << dialog.comboLineName->itemText(i);
    EXPECT_EQ(names, QStringList({"Erste", "Innen", "Letzte"}));  // depth first, areas and routes left out
    ASSERT_EQ(dialog.lineList().size(), 3);
    EXPECT_EQ(dialog.lineList()[1].second, lineNamed("Innen"));
    EXPECT_EQ(dialog.chosenIndex(), 0);  // nothing selected: the first entry
    EXPECT_FALSE(dialog.buttonBefore->isEnabled());
    EXPECT_TRUE(dialog.buttonAfter->isEnabled());
    // Called directly because the button is disabled here and a click would not reach the slot.
    dialog.slotBefore();  // nothing before the first entry
    EXPECT_EQ(dialog.comboLineName->currentIndex(), 0);

    // The selected area is no line; the last selected line comes after it.
    GeoObjectManager::instance()->findObjectByName("Fläche")->setSelected(true);
    lineNamed("Letzte")->setSelected(true);
    // Filling the same dialog again works out the choice anew from the current selection.
    ASSERT_TRUE(dialog.fillPathList());
    EXPECT_EQ(dialog.chosenLine(), lineNamed("Letzte"));
    EXPECT_TRUE(dialog.buttonBefore->isEnabled());
    EXPECT_FALSE(dialog.buttonAfter->isEnabled());

    // Of two selected lines the first in the project's order.
    lineNamed("Innen")->setSelected(true);
    // "Letzte" is still selected too; "Innen" wins with index 1 against 2, although it was
    // selected later.
    ASSERT_TRUE(dialog.fillPathList());
    EXPECT_EQ(dialog.chosenIndex(), 1);
    QTest::mouseClick(dialog.buttonAfter, Qt::LeftButton);
    EXPECT_EQ(dialog.chosenLine(), lineNamed("Letzte"));
    // Two steps back from index 2 pass "Innen" and end at 0, where the button turns itself off.
    QTest::mouseClick(dialog.buttonBefore, Qt::LeftButton);
    QTest::mouseClick(dialog.buttonBefore, Qt::LeftButton);
    EXPECT_EQ(dialog.chosenLine(), lineNamed("Erste"));
    EXPECT_FALSE(dialog.buttonBefore->isEnabled());
}

TEST_F(PathFilter, WithoutLinesOkOnlyCloses) {
    objmgr_test::build("F:Fläche R:Route T:Punkt");
    WinPathFilter dialog;
    EXPECT_FALSE(dialog.fillPathList());
    EXPECT_EQ(dialog.comboLineName->count(), 0);
    // With no line to work on, OK still accepts but records nothing, unlike a run that has a line
    // and leaves it unchanged.
    QTest::mouseClick(dialog.buttonAccept, Qt::LeftButton);
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_EQ(undo()->count(), 0);
}

TEST_F(PathFilter, SliderAndSpinBoxShowTheSameValue) {
    WinPathFilter dialog;
    EXPECT_EQ(dialog.sliderEpsilon->value(), 50);
    EXPECT_EQ(dialog.sliderEpsilon->maximum(), 100);
    EXPECT_EQ(dialog.sliderRunden->value(), 0);
    EXPECT_EQ(dialog.sliderRunden->maximum(), 175);
    // The values set differ from the current ones, 50 to 80 to 20, so a change really has to
    // travel, once in either direction.
    dialog.spinEpsilon->setValue(80);
    EXPECT_EQ(dialog.sliderEpsilon->value(), 80);
    dialog.sliderEpsilon->setValue(20);
    EXPECT_EQ(dialog.spinEpsilon->value(), 20);
    dialog.spinRunden->setValue(120);
    EXPECT_EQ(dialog.sliderRunden->value(), 120);
    dialog.sliderRunden->setValue(175);
    EXPECT_EQ(dialog.spinRunden->value(), 175);
}

TEST_F(PathFilter, RemovesOutliers) {
    // A straight line of 12 points 10 apart whose point 5 lies 30 to the side.
    std::vector<P2D> bent;
    for (int i = 0; i < 12; ++i) bent.emplace_back(10.0 * i, i == 5 ? 30.0 : 0.0);
    const std::vector<P2D> four{{0, 0}, {10, 0}, {20, 0}, {30, 0}};
    struct Case {
        const char* what;
        std::vector<P2D> line;
        int percent;
        std::vector<int> kept;
    };
    // The last column lists the indices that survive. In the bent line the outlier 5 goes together
    // with its successor 6, which lies on the straight; at 100 % point 4 goes as well. Of four
    // points in a row, point 1 is dropped even at 0 %.
    const Case cases[] = {
        {"4 points at 0 %", four, 0, {0, 2, 3}},
        {"4 points at 100 %", four, 100, {0, 2, 3}},
        {"bent at 0 %", bent, 0, {0, 1, 2, 3, 4, 7, 8, 9, 10, 11}},
        {"bent at 50 %", bent, 50, {0, 1, 2, 3, 4, 7, 8, 9, 10, 11}},
        {"bent at 100 %", bent, 100, {0, 1, 2, 3, 7, 8, 9, 10, 11}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        objmgr_test::resetProject();
        Path* line = addLine("Spur", c.line);
        // The last index is in all the kept lists, so this point survives and can show that its
        // height came through.
        line->point(line->pointCount() - 1)->setHeight(512.0);
        run(kOutliers, c.percent);
        std::vector<P2D> expected;
        for (int i : c.kept) expected.push_back(c.line[static_cast<size_t>(i)]);
        expectPositions(positions(line), expected);
        // The remaining points keep their values.
        EXPECT_TRUE(line->point(line->pointCount() - 1)->hasHeight());
        ASSERT_EQ(undo()->count(), 1);
        EXPECT_EQ(undo()->command(0)->text(), "Linie filtern");
    }
}

TEST_F(PathFilter, RoundsCorners) {
    // The right angle at (30, 0): the new point goes a third of the outgoing
    // leg (30 / 3 = 10) from the corner along the direction first -> last
    // point, (1, 1) / sqrt 2: (30 + 7.071, 7.071).
    const std::vector<P2D> corner{{0, 0}, {30, 0}, {30, 30}};
    const double s = 10.0 / std::sqrt(2.0);
    struct Case {
        int degrees;
        int count;
    };
    // The corner measures 90 degrees. A setting of 90 leaves it alone, 100 adds one point and 120
    // adds two.
    for (const Case c : {Case{90, 3}, Case{100, 4}, Case{120, 5}}) {
        SCOPED_TRACE(c.degrees);
        objmgr_test::resetProject();
        Path* line = addLine("Ecke", corner);
        run(kRounding, c.degrees);
        const std::vector<P2D> p = positions(line);
        ASSERT_EQ(static_cast<int>(p.size()), c.count);
        // Added points lie between the corner and the end, so the first two and the last position
        // are the original ones for all three counts.
        expectPositions({p.front(), p[1], p.back()}, corner);
        // Only here is index 2 the single new point, expected at (37.071, 7.071); at 90 degrees it
        // would be the line's end.
        if (c.degrees == 100) {
            expectPositions({p[2]}, {P2D(30 + s, s)}, 1e-6);
            // The new point carries its position only.
            EXPECT_FALSE(line->point(2)->hasHeight());
            EXPECT_FALSE(line->point(2)->getDateTime().isValid());
        }
        ASSERT_EQ(undo()->count(), 1);
        EXPECT_EQ(undo()->command(0)->text(), "Linie abrunden");
    }
}

TEST_F(PathFilter, EachRunIsOneStepThatUndoRestores) {
    std::vector<P2D> bent;
    for (int i = 0; i < 12; ++i) bent.emplace_back(10.0 * i, i == 5 ? 30.0 : 0.0);
    addLine("Spur", bent);
    run(kOutliers, 50);
    run(kRounding, 120);
    ASSERT_EQ(undo()->count(), 2);
    EXPECT_EQ(undo()->command(0)->text(), "Linie filtern");
    EXPECT_EQ(undo()->command(1)->text(), "Linie abrunden");
    EXPECT_NE(lineNamed("Spur")->pointCount(), 12);

    // Undo runs backwards: the first takes back the rounding and leaves the filter's 10 points, 12
    // less points 5 and 6. The second brings those two back.
    undo()->undo();
    EXPECT_EQ(lineNamed("Spur")->pointCount(), 10);
    undo()->undo();
    // Restored from the stored geographic positions: the datum shift's
    // round trip is good to 2 cm.
    expectPositions(positions(lineNamed("Spur")), bent, 0.02);
}

TEST_F(PathFilter, RunsThatChangeNothingStillRecordOneStep) {
    struct Case {
        const char* what;
        std::vector<P2D> line;
        int tab;
        int value;
        const char* text;
    };
    // The first line is the corner that gains points at 100 degrees, so only the angle 0 holds the
    // tool back. The other two use the highest settings, 175 and 100, so there it is the small
    // number of points: two have no inner corner, and three stay whole although the middle one
    // lies 30 off.
    const Case cases[] = {
        {"angle 0", {{0, 0}, {30, 0}, {30, 30}}, kRounding, 0, "Linie abrunden"},
        {"rounding 2 points", {{0, 0}, {30, 0}}, kRounding, 175, "Linie abrunden"},
        {"filtering 3 points", {{0, 0}, {10, 30}, {20, 0}}, kOutliers, 100, "Linie filtern"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        objmgr_test::resetProject();
        Path* line = addLine("Linie", c.line);
        run(c.tab, c.value);
        expectPositions(positions(line), c.line);
        ASSERT_EQ(undo()->count(), 1);
        EXPECT_EQ(undo()->command(0)->text(), c.text);
    }
}

TEST_F(PathFilter, CancelAndCloseChangeNothing) {
    const std::vector<P2D> corner{{0, 0}, {30, 0}, {30, 30}};
    Path* line = addLine("Ecke", corner);
    for (int way = 0; way < 3; ++way) {
        SCOPED_TRACE(way);
        WinPathFilter dialog;
        ASSERT_TRUE(dialog.fillPathList());
        dialog.tabWidget->setCurrentIndex(kRounding);
        // A setting of 120 already adds points to this corner, so an unchanged line shows that the
        // value has no effect until OK.
        dialog.spinRunden->setValue(150);
        dialog.show();
        if (way == 0)
            QTest::mouseClick(dialog.buttonCancel, Qt::LeftButton);
        else if (way == 1)
            QTest::keyClick(&dialog, Qt::Key_Escape);
        else
            dialog.close();
        EXPECT_EQ(dialog.result(), QDialog::Rejected);
        EXPECT_FALSE(dialog.isVisible());
    }
    // Checked once after all three ways of leaving, on the line they shared, so a change made by
    // one of them would still show.
    expectPositions(positions(line), corner);
    EXPECT_EQ(undo()->count(), 0);
}
