// The camera control: its parts, the camera moves they emit, the compass
// snap, folding and unfolding, and drags that only pass over it.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QSignalSpy>
#include <QWidget>

#include <cmath>

#include "FakeTextureAccess.h"
#include "GLTestSupport.h"
#include "GadgetTestSupport.h"
#include "render/DispOpenGL.h"
#include "render/gadgets/CameraGadget.h"
#include "tests/support/TestData.h"
#include "tools/demodata/DemoData.h"

Q_DECLARE_METATYPE(Camera)

namespace {

constexpr double kPi = 3.141592653589793;

double degrees(double radians) { return radians * 180.0 / kPi; }

// The control as the 3D view places it: (-10, -10), 100 x 100, in an
// 800 x 600 view, so its rectangle is x 690..790, y 490..590 (y upwards).
class CameraControl : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(target.ok());
        qRegisterMetaType<Camera>();
        view.resize(800, 600);
        // Eye 1000 up, looking north and level.
        display.setCamera(Camera(P3D(0, 0, 1000), P3D(0, 1000, 1000), V3D(0, 0, 1), 45, 45, 800, 600));
        gadget = new CameraGadget(&view);
        gadget->setGeometry(-10, -10, 100, 100);
        drawable.addGadget(gadget);
        display.addDrawable(&drawable, 120);
        gadget->setWindowSize(800, 600);
    }
    void TearDown() override { display.removeDrawable(&drawable); }

    // The widget pixel (y downwards) of local position (u, v).
    static QPointF widgetPoint(double u, double v) {
        const double x = 690 + (u + 0.5) * 100, y = 490 + (v + 0.5) * 100;
        return QPointF(x, 600 - y - 1);
    }
    bool send(QEvent::Type type, double u, double v, Qt::MouseButton button, Qt::MouseButtons held) {
        const QPointF p = widgetPoint(u, v);
        QMouseEvent e = test::mouseAt(type, p.x(), p.y(), button, held);
        return gadget->eventFilter(&view, &e);
    }
    static V3D direction(const Camera& c) { return c.Poi - c.EyePos; }

    test::GLTarget target{32, 32};
    QWidget view;
    DispOpenGL display;
    GadgetDrawable drawable;
    CameraGadget* gadget = nullptr;
};

TEST_F(CameraControl, PartsByDistanceFromTheCentreAndButton) {
    struct Case {
        double u, v;
        Qt::MouseButton button;
        int part;
    };
    const Case cases[] = {
        {0.0, 0.0, Qt::LeftButton, CameraGadget::Translate},
        {0.0, 0.0, Qt::MiddleButton, CameraGadget::Drive},
        {0.0, 0.0, Qt::RightButton, CameraGadget::None},
        {0.22, 0.0, Qt::LeftButton, CameraGadget::None},  // between the disc and the ring
        {0.0, -0.3, Qt::LeftButton, CameraGadget::Rotate},
        {0.3, 0.0, Qt::MiddleButton, CameraGadget::None},
        {-0.43, 0.0, Qt::LeftButton, CameraGadget::Tilt},
        {0.43, 0.0, Qt::LeftButton, CameraGadget::Height},
        {0.0, 0.43, Qt::LeftButton, CameraGadget::Height},  // u = 0 belongs to the height half
        {0.36, 0.0, Qt::LeftButton, CameraGadget::None},
        {0.48, 0.0, Qt::LeftButton, CameraGadget::None},
    };
    for (const Case& c : cases)
        EXPECT_EQ(CameraGadget::partAt(c.u, c.v, c.button), c.part)
            << c.u << ", " << c.v << " button " << c.button;
}

TEST_F(CameraControl, TiltStaysWithinEightyNineDegreesAndHeightStepsByTheCube) {
    QSignalSpy moves(gadget, &CameraGadget::sigCameraChanged);
    ASSERT_TRUE(gadget->runPart(CameraGadget::Tilt, -0.43, 0.0, true));  // exactly left: level
    Camera c = moves.takeLast()[0].value<Camera>();
    EXPECT_NEAR(direction(c).z, 0.0, 1e-9);
    EXPECT_NEAR(direction(c).length(), 1000.0, 1e-9);

    ASSERT_TRUE(gadget->runPart(CameraGadget::Tilt, 0.0, 0.43, true));  // straight up
    c = moves.takeLast()[0].value<Camera>();
    const V3D d = direction(c);
    const double pitch = degrees(std::atan2(d.z, std::hypot(d.x, d.y)));
    EXPECT_NEAR(pitch, 89.0, 1e-9);
    EXPECT_NEAR(d.length(), 1000.0, 1e-9);
    EXPECT_EQ(c.up, V3D(0, 0, 1));
    EXPECT_FALSE(gadget->runPart(CameraGadget::Tilt, 0.2, 0.43, true));  // right half: not tilt

    // Height, pointer straight up: 100 (0.98889 pi/2)^3 = 100 * 1.5533430^3.
    ASSERT_TRUE(gadget->runPart(CameraGadget::Height, 0.0, 0.43, true));
    c = moves.takeLast()[0].value<Camera>();
    EXPECT_NEAR(c.EyePos.z - 1000.0, 374.80, 0.01);
    EXPECT_NEAR(c.Poi.z - c.EyePos.z, 0.0, 1e-9);
    ASSERT_TRUE(gadget->runPart(CameraGadget::Height, 0.0, -0.43, true));  // down by as much
    EXPECT_NEAR(moves.takeLast()[0].value<Camera>().EyePos.z - 1000.0, -374.80, 0.01);
}

TEST_F(CameraControl, TranslateDriveAndRotateMoveTheCopy) {
    QSignalSpy moves(gadget, &CameraGadget::sigCameraChanged);
    // Translate: v 0.1 forward (north) by 100, u 0.1 to the right (east) by 100.
    gadget->runPart(CameraGadget::Translate, 0.1, 0.1, true);
    Camera c = moves.takeLast()[0].value<Camera>();
    EXPECT_NEAR(c.EyePos.x, 100.0, 1e-9);
    EXPECT_NEAR(c.EyePos.y, 100.0, 1e-9);
    EXPECT_NEAR(direction(c).y, 1000.0, 1e-9);
    // Every action starts from the display's camera (eye at the origin).
    // Drive straight ahead: forward by 100, no turn.
    gadget->runPart(CameraGadget::Drive, 0.0, 0.1, true);
    c = moves.takeLast()[0].value<Camera>();
    EXPECT_NEAR(c.EyePos.x, 0.0, 1e-9);
    EXPECT_NEAR(c.EyePos.y, 100.0, 1e-9);
    EXPECT_NEAR(direction(c).x, 0.0, 1e-9);
    // The pointer right of the centre: turns right (clockwise) by 0.05 rad on the spot.
    gadget->runPart(CameraGadget::Drive, 0.1, 0.0, true);
    c = moves.takeLast()[0].value<Camera>();
    EXPECT_NEAR(std::atan2(direction(c).x, direction(c).y), 0.05, 1e-9);
    EXPECT_NEAR(c.EyePos.x, 0.0, 1e-9);
    EXPECT_NEAR(c.EyePos.y, 0.0, 1e-9);
    // Rotate: the ring is the compass; dragging it a quarter turn counter-
    // clockwise (from its right to its top) turns the view from north to
    // east, absolutely from the press however often it repeats.
    gadget->runPart(CameraGadget::Rotate, 0.3, 0.0, true);
    gadget->runPart(CameraGadget::Rotate, 0.0, 0.3, false);
    gadget->runPart(CameraGadget::Rotate, 0.0, 0.3, false);
    c = moves.takeLast()[0].value<Camera>();
    EXPECT_NEAR(direction(c).x, 1000.0, 1e-9);
    EXPECT_NEAR(direction(c).y, 0.0, 1e-9);
}

TEST_F(CameraControl, ADoubleClickOnTheRingSnapsWithinFiveDegreesNotTen) {
    struct Case {
        double headingDeg;        // of the view, clockwise from north
        double clickDeg;          // on screen, counter-clockwise from the right
        double expectX, expectY;  // view direction afterwards; (0, 0): no change
    };
    const Case cases[] = {
        {0, 5, 1, 0},   {0, -5, 1, 0},  {0, 10, 0, 0},   {0, 95, 0, 1},
        {90, 95, 1, 0}, {90, 5, 0, -1}, {90, 100, 0, 0},
    };
    for (const Case& c : cases) {
        const double h = c.headingDeg * kPi / 180.0;
        display.camera.setEyePOIUp(P3D(0, 0, 500), P3D(1000 * std::sin(h), 1000 * std::cos(h), 400),
                                   V3D(0, 0, 1));
        gadget->updateState();
        QSignalSpy moves(gadget, &CameraGadget::sigCameraChanged);
        const double a = c.clickDeg * kPi / 180.0;
        EXPECT_TRUE(send(QEvent::MouseButtonDblClick, 0.3 * std::cos(a), 0.3 * std::sin(a), Qt::LeftButton,
                         Qt::LeftButton));
        if (c.expectX == 0 && c.expectY == 0) {
            EXPECT_TRUE(moves.isEmpty()) << c.headingDeg << " " << c.clickDeg;
            continue;
        }
        ASSERT_EQ(moves.size(), 1) << c.headingDeg << " " << c.clickDeg;
        const V3D d = direction(moves[0][0].value<Camera>());
        EXPECT_NEAR(d.x, 1000 * c.expectX, 1e-6);
        EXPECT_NEAR(d.y, 1000 * c.expectY, 1e-6);
        EXPECT_NEAR(d.z, -100, 1e-9);
    }
    // Not on the ring: passed on.
    EXPECT_FALSE(send(QEvent::MouseButtonDblClick, 0.0, 0.0, Qt::LeftButton, Qt::LeftButton));
}

TEST_F(CameraControl, FoldsTenUpdatesAfterThePointerLeftInEighteenSteps) {
    gadget->foldAngle = 0.0f;  // open
    gadget->pointerX = gadget->pointerY = -1;
    for (int i = 1; i <= 10; ++i) {
        EXPECT_FALSE(gadget->updateState());
        EXPECT_EQ(gadget->foldAngle, 0.0f) << i;
        EXPECT_TRUE(gadget->isActive()) << i;
    }
    for (int i = 1; i <= 18; ++i) {
        gadget->updateState();
        EXPECT_EQ(gadget->foldAngle, -10.0f * i);
        if (i < 18) {
            EXPECT_TRUE(gadget->isActive()) << i;
        }
    }
    EXPECT_FALSE(gadget->isActive());
    gadget->updateState();
    EXPECT_EQ(gadget->foldAngle, -180.0f);

    // The pointer comes over it: it opens by ten degrees per update.
    gadget->pointerX = 740;
    gadget->pointerY = 540;
    for (int i = 1; i <= 18; ++i) {
        EXPECT_TRUE(gadget->updateState());
        EXPECT_EQ(gadget->foldAngle, -180.0f + 10.0f * i);
    }
    EXPECT_FALSE(gadget->isActive());  // open and still
    EXPECT_EQ(gadget->countdown, 10);
}

TEST_F(CameraControl, PressesAreConsumedAndHeldPartsRepeatOncePerPass) {
    QSignalSpy moves(gadget, &CameraGadget::sigCameraChanged);
    // Between disc and ring: consumed, no part.
    EXPECT_TRUE(send(QEvent::MouseButtonPress, 0.22, 0.0, Qt::LeftButton, Qt::LeftButton));
    EXPECT_EQ(gadget->activePart, CameraGadget::None);
    EXPECT_TRUE(moves.isEmpty());
    send(QEvent::MouseButtonRelease, 0.22, 0.0, Qt::LeftButton, Qt::NoButton);

    // Held on the disc: one move per event-loop pass through the posted move.
    view.installEventFilter(gadget);
    const QPointF p = widgetPoint(0.0, 0.1);
    QMouseEvent press = test::mouseAt(QEvent::MouseButtonPress, p.x(), p.y(), Qt::LeftButton, Qt::LeftButton);
    EXPECT_TRUE(QCoreApplication::sendEvent(&view, &press));
    EXPECT_EQ(gadget->activePart, CameraGadget::Translate);
    ASSERT_EQ(moves.size(), 1);
    EXPECT_NEAR(moves[0][0].value<Camera>().EyePos.y, 100.0, 1e-9);
    QCoreApplication::sendPostedEvents(&view, QEvent::MouseMove);
    EXPECT_EQ(moves.size(), 2);
    QCoreApplication::sendPostedEvents(&view, QEvent::MouseMove);
    EXPECT_EQ(moves.size(), 3);
    QMouseEvent release =
        test::mouseAt(QEvent::MouseButtonRelease, p.x(), p.y(), Qt::LeftButton, Qt::NoButton);
    QCoreApplication::sendEvent(&view, &release);
    EXPECT_EQ(gadget->activePart, CameraGadget::None);
    QCoreApplication::sendPostedEvents(&view, QEvent::MouseMove);
    EXPECT_EQ(moves.size(), 3);  // the repeat ended with the release
    view.removeEventFilter(gadget);
}

TEST_F(CameraControl, ADragFromTheViewPassesOverIt) {
    QSignalSpy moves(gadget, &CameraGadget::sigCameraChanged);
    gadget->foldAngle = -180.0f;
    EXPECT_FALSE(send(QEvent::MouseMove, -2.0, 0.0, Qt::NoButton, Qt::LeftButton));  // in the view
    EXPECT_FALSE(send(QEvent::MouseMove, 0.0, 0.0, Qt::NoButton, Qt::LeftButton));   // over the disc
    EXPECT_FALSE(send(QEvent::MouseMove, 0.3, 0.0, Qt::NoButton, Qt::LeftButton));   // over the ring
    EXPECT_EQ(gadget->foldAngle, -180.0f);
    EXPECT_TRUE(moves.isEmpty());
    // Released over it: the view gets a plain move; then hovering opens it.
    EXPECT_FALSE(send(QEvent::MouseButtonRelease, 0.3, 0.0, Qt::LeftButton, Qt::NoButton));
    EXPECT_FALSE(gadget->dragFromOutside);
    QCoreApplication::removePostedEvents(&view, QEvent::MouseMove);
    EXPECT_TRUE(send(QEvent::MouseMove, 0.3, 0.0, Qt::NoButton, Qt::NoButton));
    EXPECT_EQ(gadget->foldAngle, -170.0f);
}

TEST(CameraControlGL, DrawsOpenAndFoldedWithTheDemoImages) {
    test::ensureGLApplication();
    test::TempDir dir;
    const QString folder = QString::fromStdString(dir.path());
    QString error;
    ASSERT_TRUE(demo::writeViewAidFiles(folder, demo::Options(), &error)) << error.toStdString();

    test::GLTarget target(240, 120);
    ASSERT_TRUE(target.ok());
    test::FileTextureAccess textures;
    test::ScopedTextureAccess installed(&textures);
    DispOpenGL display;
    display.setBackgroundColour(0.3f, 0.4f, 0.5f);
    // Looking north-east and 30 degrees down.
    display.setCamera(Camera(P3D(0, 0, 1000), P3D(600, 600, 1000 - 490), V3D(0, 0, 1), 45, 45, 240, 120));
    GadgetDrawable drawable;
    CameraGadget open, folded;
    for (CameraGadget* g : {&open, &folded}) {
        g->loadTextures((folder.toStdString() + "/data/camview").c_str());
        drawable.addGadget(g);
    }
    EXPECT_EQ(open.imageNames[CameraGadget::TiltMarker],
              folder.toStdString() + "/data/camview_inc_marker.tif");
    open.setGeometry(10, 10, 100, 100);
    open.foldAngle = 0.0f;
    open.activePart = CameraGadget::Rotate;  // with the ring's glow
    open.pointerX = 60;
    open.pointerY = 60;
    folded.setGeometry(-10, 10, 100, 100);
    folded.foldAngle = -180.0f;
    display.addDrawable(&drawable, 120);
    display.display();
    EXPECT_NEAR(degrees(open.heading), 45.0, 1e-9);
    EXPECT_EQ(open.foldAngle, 0.0f);
    EXPECT_EQ(textures.requests.size(), 5u);  // open: glow, background, ring, marker; folded: compass
    EXPECT_TRUE(test::matchesReference(target.image(), "camera_gadget.png", 24));
    display.removeDrawable(&drawable);
}

}  // namespace
