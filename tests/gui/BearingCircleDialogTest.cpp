// The bearing and circle dialogs and the object manager's commands: a
// text point at a true bearing, a circle area round the current point.
#include "gui/ObjectManager/WinObject.h"
#include "gui/ObjectManager/WinBearingCircle.h"

#include "app/Prompt.h"
#include "coords/CoordManager.h"
#include "tests/LCGeoObj/DemoArea.h"
#include "tests/gui/GuiTestSupport.h"
#include "tests/gui/ObjectManagerSupport.h"

#include <QUndoStack>

#include <gtest/gtest.h>

#include <memory>

// Types text into the bearing and circle dialogs and reads back the values they accept, then runs
// the object manager's two commands on a project with one selected point. The commands take their
// centre from the selection and the dialog's outcome from the prompt; the new objects are looked
// up by name.
TEST(BearingCircleDialogs, TypedValuesSteerDialAndSliders)
{
    test::ensureApplication();
    WinBearing bearing;
    EXPECT_EQ(bearing.windowTitle(), "Ort anpeilen");
    // Neither -1 is an expected result, so values() must have written both.
    int b = -1, d = -1;
    bearing.values(b, d);
    EXPECT_EQ(b, 0);
    EXPECT_EQ(d, 100);
    struct Typed {
        const char* text;
        int bearing;
    };
    // Angles from 360 up wrap round (370 gives 10), while negative numbers and plain text give 0.
    for (const Typed& t : {Typed{"370", 10}, Typed{"360", 0}, Typed{"-5", 0}, Typed{"abc", 0}, Typed{"45", 45}}) {
        bearing.editAngle->setText(t.text);
        bearing.values(b, d);
        EXPECT_EQ(b, t.bearing) << t.text;
    }
    // A distance of 12000 is not cut to a largest value but reads as 100, the same as at the
    // start.
    bearing.editDist->setText("12000");
    bearing.values(b, d);
    EXPECT_EQ(d, 100);
    bearing.editDist->setText("2500");
    bearing.values(b, d);
    EXPECT_EQ(d, 2500);

    WinCircle circle;
    EXPECT_EQ(circle.radius(), 1000.0f);
    EXPECT_FLOAT_EQ(circle.detail(), 0.3f);
    // A radius that is too small is raised to the limit instead.
    circle.editRadius->setText("5");
    EXPECT_EQ(circle.radius(), 10.0f);  // the slider's minimum
    circle.editRadius->setText("0");
    EXPECT_EQ(circle.radius(), 10.0f);
}

TEST(BearingCircleDialogs, CommandsMakeOnePointOrAreaAsOneStep)
{
    test::ensureApplication();
    geotest::useDemoArea();
    objmgr_test::resetProject();
    auto window = std::make_unique<WinObject>();
    auto* poi = new POI(1, 1);
    poi->setPosition2D(P2D(9000.0, 5000.0));
    poi->setName("Start");
    GeoObjectManager::instance()->addObject(poi);
    poi->setSelected(true);

    RecordingPrompt prompt;
    prompt.answerDialog(0);  // Cancel: nothing
    window->slotAddBearing();
    EXPECT_EQ(GeoObjectManager::instance()->count(), 1);
    prompt.answerDialog(1);
    window->slotAddBearing();
    ASSERT_EQ(GeoObjectManager::instance()->count(), 2);
    auto* peil = dynamic_cast<POI*>(GeoObjectManager::instance()->findObjectByName("Peilung"));
    ASSERT_NE(peil, nullptr);
    // Nothing was typed, so the point has the dialog's starting values, 0 degrees and 100 m.
    EXPECT_EQ(peil->text(0, nullptr), QStringLiteral("0°,100m"));
    EXPECT_NEAR(peil->geoPosition().x, poi->geoPosition().x, 1e-7);  // due north in true north
    // A degree of latitude is about 111,195 m on a sphere of 6,371 km radius, so 100 m is about
    // 0.0009 degrees.
    EXPECT_NEAR((peil->geoPosition().y - poi->geoPosition().y) * 111195.0, 100.0, 0.5);
    EXPECT_EQ(objmgr_test::undoStack()->stack()->command(0)->text(), "Objekt erstellt");

    // The circle round the current point (select it again).
    GeoObjectManager::instance()->setAllSelected(false);
    poi->setSelected(true);
    prompt.answerDialog(1);
    window->slotCircle();
    auto* area = dynamic_cast<Path*>(GeoObjectManager::instance()->findObjectByName(QStringLiteral("Umkreisfläche")));
    ASSERT_NE(area, nullptr);
    EXPECT_EQ(area->pathDrawType(), 6);
    ASSERT_EQ(area->pointCount(), 13);
    // The outline starts due east of the centre at the starting radius: 9000 + 1000 = 10000, with
    // y still 5000.
    EXPECT_NEAR(area->pointPosition(0).x, poi->position2D().x + 1000.0, 1e-6);
    EXPECT_NEAR(area->pointPosition(0).y, poi->position2D().y, 1e-6);
    EXPECT_FLOAT_EQ(area->alpha(0), 0.4f);
    EXPECT_FLOAT_EQ(area->alpha(1), 0.4f);
    // A single undo must take away the whole area with its 13 points.
    objmgr_test::undoStack()->undo();
    EXPECT_EQ(GeoObjectManager::instance()->findObjectByName(QStringLiteral("Umkreisfläche")), nullptr);

    // A line selected first: nothing.
    GeoObjectManager::instance()->setAllSelected(false);
    auto* line = new Path(Path::kLine);
    GeoObjectManager::instance()->addObject(line);
    line->setSelected(true);
    // Counted with the line already added, so any object made by the two commands would show.
    const int before = GeoObjectManager::instance()->count();
    prompt.answerDialog(1);
    window->slotCircle();
    // Both commands get an accepting answer, so the unchanged count is due to the selected line
    // and not to a cancelled dialog.
    prompt.answerDialog(1);
    window->slotAddBearing();
    EXPECT_EQ(GeoObjectManager::instance()->count(), before);
    // The window goes first, so none is open while the project's objects are cleared.
    window.reset();
    objmgr_test::resetProject();
}
