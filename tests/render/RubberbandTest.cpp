// Rubber-band anchors by the editor's insertion mode, and the dashed lines.
#include <gtest/gtest.h>

#include <GL/gl.h>

#include "GLTestSupport.h"
#include "app/ConfigManager.h"
#include "render/Camera.h"
#include "render/DispOpenGL.h"
#include "render/overlay/Rubberband.h"

namespace {

// Tests which existing points a rubber band starts from, then draws one and reads its pixels back.
// FakeEditor supplies the editing state that Rubberband asks for, with plain fields each test can
// set. Its default path is a square of four points. Rubberband reaches the editor through a static
// pointer, so the drawing test sets it before display and clears it before the editor ends.
class FakeEditor : public LineEditState {
public:
    bool hasPath() const override { return path; }
    int pathDrawType() const override { return type; }
    int pointCount() const override { return static_cast<int>(points.size()); }
    // An index out of range returns false and leaves p untouched, which the cases with no points
    // or with selected point 9 rely on.
    bool point2D(int index, P2D& p) const override {
        if (index < 0 || index >= pointCount()) return false;
        p = points[static_cast<size_t>(index)];
        return true;
    }
    int selectedPoint() const override { return selected; }
    // One number drives all four answers, so at most one is true, and 0 means no insertion mode.
    bool addAtBegin() const override { return mode == 1; }
    bool addAtEnd() const override { return mode == 2; }
    bool addBeforeCurrent() const override { return mode == 3; }
    bool addAfterCurrent() const override { return mode == 4; }

    bool path = true;
    int type = 5;
    int selected = 0;
    int mode = 0;
    std::vector<P2D> points{{0, 0}, {10, 0}, {10, 10}, {0, 10}};
};

TEST(Rubberband, AnchorsByInsertionMode) {
    // The values must match the numbers FakeEditor compares mode with, 1 to 4 in this order.
    enum { AtBegin = 1, AtEnd, Before, After };
    const std::optional<P2D> none;
    const P2D p0(0, 0), p1(10, 0), p3(0, 10);
    struct Case {
        const char* what;
        bool path;
        int type, mode, selected, points;
        std::optional<P2D> a, b;
    } cases[] = {
        {"line, after the last point: one line", true, 5, After, 3, 4, p3, none},
        {"area, after the last point: to last and first", true, 6, After, 3, 4, p3, p0},
        {"line, before the first point", true, 5, Before, 0, 4, none, p0},
        {"area, before the first point wraps", true, 6, Before, 0, 4, p3, p0},
        {"line, after the first point", true, 5, After, 0, 4, p0, p1},
        {"line, at the beginning", true, 5, AtBegin, 2, 4, none, p0},
        {"line, at the end", true, 5, AtEnd, 0, 4, p3, none},
        {"area, at the end: not an area mode", true, 6, AtEnd, 0, 4, none, none},
        {"empty area", true, 6, After, 0, 0, none, none},
        {"missing selected point", true, 5, After, 9, 4, none, none},
        {"other draw type", true, 3, After, 1, 4, none, none},
        {"no path", false, 5, After, 1, 4, none, none},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        FakeEditor editor;
        editor.path = c.path;
        editor.type = c.type;
        editor.mode = c.mode;
        editor.selected = c.selected;
        editor.points.resize(static_cast<size_t>(c.points));
        std::optional<P2D> a, b;
        Rubberband::anchors(editor, a, b);
        EXPECT_EQ(a.has_value(), c.a.has_value());
        EXPECT_EQ(b.has_value(), c.b.has_value());
        // Values are compared only when both exist. A missing anchor is already reported by the
        // has_value checks, and dereferencing an empty optional would be undefined.
        if (a && c.a) EXPECT_EQ(*a, *c.a);
        if (b && c.b) EXPECT_EQ(*b, *c.b);
    }
}

TEST(Rubberband, DashesAlternateBetweenTheTwoColours) {
    test::GLTarget target(200, 100);
    ASSERT_TRUE(target.ok());
    ConfigManager* cfg = ConfigManager::instance();
    // The configuration is one shared instance, so the old setting is kept and put back at the end
    // for other tests.
    const bool saved = cfg->getMap2DShowRubberBand();
    cfg->setMap2DShowRubberBand(true);
    FakeEditor editor;
    editor.points = {{-80, 0}};  // a line of one point, extended at its end
    editor.mode = 2;
    Rubberband::setLineEditState(&editor);

    DispOpenGL display;
    // Blue is neither dash colour, so a blue pixel shows that no line covers it. In the camera
    // below the eye stands 50 / tan 30° high, about 86.6, so a half angle of 30 degrees sees 50
    // units up and down.
    display.setBackgroundColour(0, 0, 1);
    // 200 x 100 pixels of one unit each around (0, 0).
    display.setCamera(
        Camera(P3D(0, 0, 50 / 0.57735026918962576), P3D(0, 0, 0), V3D(0, 1, 0), 30, 30, 200, 100));
    Rubberband band;
    band.color1 = RGBAColor(1, 1, 1, 1);
    band.color2 = RGBAColor(0, 0, 0, 1);
    band.lineWidth = 3.0f;
    // The band runs from x = -80 to 80, which is pixel column 20 to 180 in the middle row.
    band.pointerX = 80;
    display.addDrawable(&band, 120);
    display.display();
    const QImage on = target.image();
    int white = 0, black = 0, changes = 0;
    // Scanning columns 25 to 174 stays clear of both line ends. Starting with the first pixel's
    // own colour keeps it from counting as a change.
    QRgb previous = on.pixel(25, 50);
    for (int x = 25; x < 175; ++x) {
        const QRgb p = on.pixel(x, 50);
        white += p == qRgb(255, 255, 255);
        black += p == qRgb(0, 0, 0);
        changes += p != previous;
        previous = p;
    }
    // 10-pixel dashes: 150 pixels hold about 7 of each colour.
    EXPECT_GT(white, 60);
    EXPECT_GT(black, 60);
    EXPECT_GE(changes, 12);
    // Ten rows off the line, well beyond its width of 3, the background is unchanged.
    EXPECT_EQ(on.pixel(100, 40), qRgb(0, 0, 255));

    // Switched off by the setting or when the pointer has left the view.
    for (int step = 0; step < 2; ++step) {
        if (step == 0)
            cfg->setMap2DShowRubberBand(false);
        else {
            // The setting is turned on again so that the second step tests the enabled flag alone.
            cfg->setMap2DShowRubberBand(true);
            band.enabled = false;
        }
        display.display();
        EXPECT_EQ(target.image().pixel(100, 50), qRgb(0, 0, 255)) << step;
    }
    display.removeDrawable(&band);
    Rubberband::setLineEditState(nullptr);
    cfg->setMap2DShowRubberBand(saved);
}

}  // namespace
