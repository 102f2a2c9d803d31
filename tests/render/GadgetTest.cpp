// The gadget framework: placement in the window, buttons inside gadgets, the
// drawable that draws them, and the toggle button.
#include <gtest/gtest.h>

#include <GL/gl.h>

#include <QImage>
#include <QSignalSpy>
#include <QWidget>

#include "FakeTextureAccess.h"
#include "GLTestSupport.h"
#include "GadgetTestSupport.h"
#include "render/DispOpenGL.h"
#include "render/gadgets/ToggleButtonGadget.h"
#include "tests/support/TestData.h"

namespace {

// Draws nothing and only counts its calls, so placement and the number of notifications can be
// checked without any picture.
class PlainGadget : public Gadget {
public:
    void draw() override { ++draws; }
    void geometryChanged() override { ++changes; }
    int draws = 0;
    int changes = 0;
};

// Corners as left, bottom, right, top with y upwards, the order in which the tables below write
// them.
struct Box {
    double x0, y0, x1, y1;
};

void expectRect(const BBox2D& rect, const Box& box) {
    EXPECT_DOUBLE_EQ(rect.min.x, box.x0);
    EXPECT_DOUBLE_EQ(rect.min.y, box.y0);
    EXPECT_DOUBLE_EQ(rect.max.x, box.x1);
    EXPECT_DOUBLE_EQ(rect.max.y, box.y1);
}

// A negative anchor is the gap between the far edges of window and gadget: x -10 with width 100
// gives 800 - 10 - 100 = 690 for the left side. Zero still counts from the near edge, and a
// rectangle outside the window is not clamped, as 600 - 600 - 50 = -50 shows.
TEST(Gadget, AnchorsCountFromTheFarEdgesWhenNegative) {
    struct Case {
        int x, y, w, h;
        Box rect;
    };
    // In an 800 x 600 window, y upwards.
    const Case cases[] = {
        {-10, -10, 100, 100, {690, 490, 790, 590}},  // top right
        {10, 20, 100, 50, {10, 20, 110, 70}},        // bottom left
        {-1, 0, 30, 40, {769, 0, 799, 40}},          // bottom right
        {0, -600, 50, 50, {0, -50, 50, 0}},          // off the bottom edge
    };
    for (const Case& c : cases) {
        PlainGadget g;
        g.setGeometry(c.x, c.y, c.w, c.h);
        g.setWindowSize(800, 600);
        expectRect(g.getRect(), c.rect);
        // Setting the geometry without a window size notifies nobody; the one call comes from
        // setWindowSize, once a rectangle can be computed.
        EXPECT_EQ(g.changes, 1);
    }
}

// aspect is width over height, while aspectX and aspectY are the sides divided by the longer one:
// 50 x 100 gives 0.5, 0.5 and 1.
TEST(Gadget, AspectsFollowTheSizeAndIgnoreAZeroSide) {
    PlainGadget g;
    g.setGeometry(0, 0, 200, 100);
    EXPECT_DOUBLE_EQ(g.aspect, 2.0);
    EXPECT_DOUBLE_EQ(g.aspectX, 1.0);
    EXPECT_DOUBLE_EQ(g.aspectY, 0.5);
    g.setGeometry(0, 0, 50, 100);
    EXPECT_DOUBLE_EQ(g.aspect, 0.5);
    EXPECT_DOUBLE_EQ(g.aspectX, 0.5);
    EXPECT_DOUBLE_EQ(g.aspectY, 1.0);
    // Neither call may divide by zero or store a new ratio, so the values of 50 x 100 must survive
    // both.
    g.setGeometry(0, 0, 0, 100);
    g.setGeometry(0, 0, 40, 0);
    EXPECT_DOUBLE_EQ(g.aspect, 0.5);
    EXPECT_DOUBLE_EQ(g.aspectX, 0.5);
    EXPECT_DOUBLE_EQ(g.aspectY, 1.0);
}

// The same rule as for gadgets, inside the parent's rectangle: offset -3 puts the left side at 300
// - 3 - 12 = 285, offset -2 the bottom at 150 - 2 - 10 = 138.
TEST(GadgetButton, OffsetsCountFromTheParentsFarEdgesWhenNegative) {
    struct Case {
        double ox, oy;
        Box rect;
    };
    // Parent (100, 50)-(300, 150), button 12 x 10.
    for (const Case& c : {Case{5, 5, {105, 55, 117, 65}}, Case{-3, -2, {285, 138, 297, 148}},
                          Case{-3, 4, {285, 54, 297, 64}}}) {
        GadgetButton b;
        b.offsetX = c.ox;
        b.offsetY = c.oy;
        b.width = 12;
        b.height = 10;
        b.layout(100, 50, 300, 150);
        expectRect(b.rect, c.rect);
        // The left and top edges themselves belong to the button; a hundredth of a unit further
        // left misses.
        EXPECT_TRUE(b.hitTest(c.rect.x0, c.rect.y1));
        EXPECT_FALSE(b.hitTest(c.rect.x0 - 0.01, c.rect.y0));
    }
}

TEST(GadgetDrawable, GivesTheWindowSizeBeforeEveryDrawAndNothingWhenHidden) {
    test::GLTarget target(160, 120);
    ASSERT_TRUE(target.ok());
    DispOpenGL display;
    display.setCamera(Camera(P3D(0, 0, 10), P3D(0, 0, 0), V3D(0, 1, 0), 30, 30, 160, 120));
    GadgetDrawable drawable;
    PlainGadget first, second;
    first.setGeometry(-10, -10, 20, 20);  // before any window size: no rectangle yet
    EXPECT_EQ(first.changes, 0);
    drawable.addGadget(&first);
    drawable.addGadget(&second);
    EXPECT_EQ(first.getDrawable(), &drawable);
    display.addDrawable(&drawable, 120);
    display.display();
    // The drawable passed on 160 x 120 before drawing: 160 - 10 - 20 = 130 and 120 - 10 - 20 = 90.
    expectRect(first.getRect(), {130, 90, 150, 110});
    EXPECT_EQ(first.draws, 1);
    // This gadget never got a geometry and is drawn all the same.
    EXPECT_EQ(second.draws, 1);

    display.setResolution(200, 100);  // the view was resized
    display.display();
    expectRect(first.getRect(), {170, 70, 190, 90});
    drawable.visible = false;
    display.display();
    EXPECT_EQ(first.draws, 2);
    // The drawable is destroyed before the display, so it is taken off the display while it still
    // exists.
    display.removeDrawable(&drawable);
}

// Events go straight into the gadget's filter without an event loop, so the result of send tells
// whether the button consumed the event (true) or passed it on.
class ToggleButton : public ::testing::Test {
protected:
    void SetUp() override {
        view.resize(400, 300);
        button = new ToggleButtonGadget(&view);
        button->setGeometry(10, 10, 40, 20);  // y 10..30 upwards: widget rows 270..290
        button->setWindowSize(400, 300);
    }
    bool send(QEvent::Type type, double x, double y, Qt::MouseButton b = Qt::LeftButton) {
        // A release reports no button as held any more, which is how Qt describes the state after
        // the event.
        QMouseEvent e = test::mouseAt(type, x, y, b, type == QEvent::MouseButtonRelease ? Qt::NoButton : b);
        return button->eventFilter(&view, &e);
    }
    // Members are constructed in the order of declaration and Qt aborts when a widget is built
    // without an application, so this line must stay above view.
    QApplication* app = test::ensureGLApplication();  // before the widget
    QWidget view;
    ToggleButtonGadget* button = nullptr;
};

TEST_F(ToggleButton, TogglesOnReleaseInsideAndPassesEverythingElse) {
    QSignalSpy changes(button, &ToggleButtonGadget::sigStateChanged);
    EXPECT_FALSE(send(QEvent::MouseButtonPress, 20, 280));
    EXPECT_TRUE(send(QEvent::MouseButtonRelease, 20, 280));
    ASSERT_EQ(changes.size(), 1);
    EXPECT_TRUE(changes[0][0].toBool());
    EXPECT_TRUE(button->getState());
    EXPECT_TRUE(button->isActive());
    EXPECT_FALSE(send(QEvent::MouseButtonRelease, 60, 280));  // right of it
    EXPECT_FALSE(send(QEvent::MouseButtonRelease, 20, 260));  // above it
    EXPECT_FALSE(send(QEvent::MouseButtonDblClick, 20, 280));
    EXPECT_EQ(changes.size(), 1);
    // Column 49 is the last before the right edge at 50, row 289 the last before the button's
    // lower edge at 290. This second toggle switches the state off again.
    EXPECT_TRUE(send(QEvent::MouseButtonRelease, 49, 289));  // the top-right pixel row and column inside
    EXPECT_FALSE(button->getState());
}

// In this mode a plain press and release pass through unchanged; the double click itself toggles,
// and only inside the rectangle.
TEST_F(ToggleButton, WithDoubleClicksOnlyADoubleClickToggles) {
    QSignalSpy changes(button, &ToggleButtonGadget::sigStateChanged);
    button->setToggleOnDoubleClick(true);
    EXPECT_FALSE(send(QEvent::MouseButtonPress, 20, 280));
    EXPECT_FALSE(send(QEvent::MouseButtonRelease, 20, 280));
    EXPECT_TRUE(changes.isEmpty());
    EXPECT_TRUE(send(QEvent::MouseButtonDblClick, 20, 280));
    ASSERT_EQ(changes.size(), 1);
    EXPECT_TRUE(changes[0][0].toBool());
    EXPECT_FALSE(send(QEvent::MouseButtonDblClick, 100, 100));
    EXPECT_EQ(changes.size(), 1);
}

TEST(ToggleButtonGL, DrawsTheImageOfItsStateAndRetriesAMissingOne) {
    test::ensureGLApplication();
    test::TempDir dir;
    QImage red(8, 8, QImage::Format_RGB32), blue(8, 8, QImage::Format_RGB32);
    red.fill(qRgb(255, 0, 0));
    blue.fill(qRgb(0, 0, 255));
    ASSERT_TRUE(red.save(QString::fromStdString(dir.file("on.png"))));
    ASSERT_TRUE(blue.save(QString::fromStdString(dir.file("off.png"))));

    test::GLTarget target(64, 48);
    ASSERT_TRUE(target.ok());
    // Declared after the target and so destroyed before it: the destructor deletes GL textures and
    // needs the context still current.
    test::FileTextureAccess textures;
    test::ScopedTextureAccess installed(&textures);
    test::LockRecorder locks;
    DispOpenGL display;
    display.setCamera(Camera(P3D(0, 0, 10), P3D(0, 0, 0), V3D(0, 1, 0), 30, 30, 64, 48));
    GadgetDrawable drawable;
    {
        ToggleButtonGadget button;
        button.setGeometry(8, 8, 16, 16);
        button.setImageOn(dir.file("on.png"));
        button.setImageOff(dir.file("missing.png"));
        drawable.addGadget(&button);
        display.addDrawable(&drawable, 120);

        display.display();  // off: its picture is missing, nothing is drawn, the on picture is loaded ahead
        QImage picture = target.image();
        // The button covers x 8 to 24 and, counted from the top, rows 24 to 40, so (16, 32) is its
        // middle. No red there means the on picture does not stand in for the missing one.
        EXPECT_EQ(qRed(picture.pixel(16, 48 - 16)), 0);
        EXPECT_EQ(textures.requests.size(), 1u);  // a missing file asks nothing of the manager
        EXPECT_NE(button.onTexture, 0u);
        EXPECT_EQ(button.offTexture, 0u);

        button.setImageOff(dir.file("off.png"));
        display.display();  // tried again
        picture = target.image();
        EXPECT_EQ(picture.pixel(16, 48 - 16), qRgb(0, 0, 255));
        button.setState(true);
        display.display();
        picture = target.image();
        EXPECT_EQ(picture.pixel(16, 48 - 16), qRgb(255, 0, 0));
        EXPECT_EQ(picture.pixel(4, 48 - 4), qRgb(0, 0, 0));  // outside
        // Three frames were drawn since this texture was loaded, yet it is locked once, not once
        // per frame.
        EXPECT_EQ(locks.locks[button.onTexture], 1);
        display.removeDrawable(&drawable);
    }
    // The inner scope ends the button's life while the recorder is still installed, so the
    // releases from its destruction can be counted here.
    EXPECT_EQ(locks.released.size(), 2u);  // both pictures, when the button goes
}

}  // namespace
