// The camera dialog: direction and tilt read from the camera and written to
// the fields and dials, typed values applied with Return, the dials, and the
// text point at the camera position with its undo step. The 2D and 3D models
// are Gauss-Krueger zone 3 with the origin (3500000, 5400000); there is no 3D
// view, so the ground is at height 0.
#include "gui/Views/WMinCamera.h"
#include "tests/gui/GuiTestSupport.h"

#include "LCGeoObj/GeoObjectManager.h"
#include "LCGeoObj/POI.h"
#include "UtilsLib/QtUndoStack.h"
#include "app/Prompt.h"
#include "coords/CoordManager.h"

#include <gtest/gtest.h>
#include <QSignalSpy>
#include <QTest>

#include <cmath>

namespace {

class CameraDialog : public ::testing::Test {
protected:
    void SetUp() override {
        test::ensureApplication();
        saved_ = *CoordManager::instance();
        CoordManager* cm = CoordManager::instance();
        cm->reset();
        cm->system2D = cm->system3D = csGK;
        cm->zone2D = cm->zone3D = 3;
        cm->origin2D = cm->origin3D = P2D(3500000.0, 5400000.0);
        cm->setDisplaySystem(csGK, 0);
        GeoObjectManager::instance()->clear();
        if (!QtUndoStack::instance()) QtUndoStack::instance(&stackParent_);
        QtUndoStack::instance()->clear();
    }
    void TearDown() override {
        GeoObjectManager::instance()->clear();
        *CoordManager::instance() = saved_;
    }

    // A camera at (1000, 2000, 500) in the model looking along v.
    static Camera cameraLooking(const V3D& v) {
        Camera c;
        const P3D eye(1000.0, 2000.0, 500.0);
        c.setEyePOIUp(eye, eye + v, V3D(0, 0, 1));
        return c;
    }
    static void pressReturn(WMinCamera& d, Qt::KeyboardModifiers mods = Qt::NoModifier) {
        QTest::keyClick(&d, Qt::Key_Return, mods);
    }

    CoordManager saved_;
    QObject stackParent_;
};

TEST_F(CameraDialog, ShowsDirectionTiltAndDials) {
    struct Case {
        const char* name;
        V3D view;
        const char* direction;
        const char* tilt;
        int dialDirection, dialTilt;
    };
    // Dials: direction dial = 1000 x (direction + 180, wrapped), tilt dial =
    // 1000 x (270 - tilt).
    const Case cases[] = {
        {"due east, horizontal", V3D(1, 0, 0), "90.00", "0.00", 270000, 270000},
        {"north, 45 degrees down", V3D(0, 1, -1), "0.00", "-45.00", 180000, 315000},
        {"south-west, 30 degrees up", V3D(-std::sqrt(0.5), -std::sqrt(0.5), std::tan(M_PI / 6)), "225.00",
         "30.00", 45000, 240000},
    };
    for (const Case& c : cases) {
        WMinCamera d;
        d.setCamera(cameraLooking(c.view));
        EXPECT_EQ(d.LineEdit_dir->text(), c.direction) << c.name;
        EXPECT_EQ(d.LineEdit_decl->text(), c.tilt) << c.name;
        EXPECT_NEAR(d.Slider_dir->value(), c.dialDirection, 1) << c.name;
        EXPECT_NEAR(d.Slider_decl->value(), c.dialTilt, 1) << c.name;
        EXPECT_EQ(d.LineEdit_ez->text(), "500.0") << c.name;
        EXPECT_EQ(d.xan->text(), "Rechts:");
    }
}

TEST_F(CameraDialog, ReturnAppliesTheFieldsAndLimitsTheTilt) {
    WMinCamera d;
    d.setCamera(cameraLooking(V3D(1, 0, 0)));
    QSignalSpy changed(&d, &WMinCamera::sigCameraChanged);
    d.LineEdit_decl->setText("120");
    pressReturn(d);
    ASSERT_EQ(changed.count(), 1);
    EXPECT_EQ(d.LineEdit_decl->text(), "89.00");
    EXPECT_EQ(d.LineEdit_dir->text(), "90.00");
    const Camera c = d.camera();
    const V3D v = c.Poi - c.EyePos;
    EXPECT_NEAR(v.z, std::sin(89.0 * M_PI / 180.0), 1e-9);
    EXPECT_NEAR(v.x, std::cos(89.0 * M_PI / 180.0), 1e-9);
    // The position went through the coordinate texts and came back.
    EXPECT_NEAR(c.EyePos.x, 1000.0, 1.0);
    EXPECT_NEAR(c.EyePos.y, 2000.0, 1.0);
    EXPECT_NEAR(c.EyePos.z, 500.0, 1e-9);

    // Shift+Return changes nothing; Escape does not close the dialog.
    d.show();
    d.LineEdit_decl->setText("10");
    pressReturn(d, Qt::ShiftModifier);
    QTest::keyClick(&d, Qt::Key_Escape);
    EXPECT_EQ(changed.count(), 1);
    EXPECT_TRUE(d.isVisible());
    EXPECT_NEAR((d.camera().Poi - d.camera().EyePos).z, v.z, 1e-12);

    // A position that cannot be read leaves the eye where it was.
    d.LineEdit_ex->setText("kein Wert");
    d.LineEdit_decl->setText("0");
    pressReturn(d);
    EXPECT_NEAR(d.camera().EyePos.x, c.EyePos.x, 1e-9);
    EXPECT_NEAR(d.camera().EyePos.y, c.EyePos.y, 1e-9);
}

TEST_F(CameraDialog, DialsSetDirectionAndTilt) {
    WMinCamera d;
    d.setCamera(cameraLooking(V3D(1, 0, 0)));
    QSignalSpy changed(&d, &WMinCamera::sigCameraChanged);
    d.Slider_dir->setValue(180000);
    EXPECT_EQ(d.LineEdit_dir->text(), "360.00") << "north reads 360, not 0";
    ASSERT_EQ(changed.count(), 1);
    V3D v = d.camera().Poi - d.camera().EyePos;
    EXPECT_NEAR(v.x, 0.0, 1e-9);
    EXPECT_NEAR(v.y, 1.0, 1e-9);
    // 240000 on the tilt dial: 30 degrees up.
    d.Slider_decl->setValue(240000);
    EXPECT_EQ(d.LineEdit_decl->text(), "30.00");
    v = d.camera().Poi - d.camera().EyePos;
    EXPECT_NEAR(v.z, 0.5, 1e-6);
    // Steps of the tilt dial stop at the limit.
    d.Slider_decl->setValue(181000);  // 89 degrees up
    d.slotRotDecl(-1);
    EXPECT_EQ(d.Slider_decl->value(), 181000);
    d.slotRotDecl(1);
    EXPECT_EQ(d.Slider_decl->value(), 181005);
}

TEST_F(CameraDialog, MarkedPositionIsOneUndoStep) {
    WMinCamera d;
    d.setCamera(cameraLooking(V3D(1, 0, 0)));
    d.LineEdit_ex->setText("3500000");
    d.LineEdit_ey->setText("5400000");
    GeoObjectManager* gom = GeoObjectManager::instance();
    QSignalSpy listChanged(gom, &GeoObjectManager::sigObjectListChanged);
    emit d.button_markPos->pressed();
    ASSERT_EQ(gom->count(), 1);
    auto* point = dynamic_cast<POI*>(gom->object(0));
    ASSERT_NE(point, nullptr);
    EXPECT_EQ(point->name(), "( 3500000 / 5400000 )");
    EXPECT_EQ(point->kindName(), "Textpunkt");
    EXPECT_EQ(point->text(0, nullptr), "( 3500000 / 5400000 )");
    EXPECT_EQ(point->text(1, nullptr), "( 3500000 / 5400000 )");
    // At the 2D origin, up to the centimetres of the conversion's round trip.
    EXPECT_NEAR(point->position2D().x, 0.0, 0.05);
    EXPECT_NEAR(point->position2D().y, 0.0, 0.05);
    EXPECT_GE(listChanged.count(), 1);
    EXPECT_EQ(QtUndoStack::instance()->undoText(), "Objekt erstellt");
    QtUndoStack::instance()->undo();
    EXPECT_EQ(gom->count(), 0);

    // Texts that are no position create nothing and say so.
    RecordingPrompt prompt;
    d.LineEdit_ex->setText("abc");
    emit d.button_markPos->pressed();
    EXPECT_EQ(gom->count(), 0);
    EXPECT_EQ(prompt.boxes().size(), 1);
}

}  // namespace
