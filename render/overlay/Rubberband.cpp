/*
 * Draws dashed lines from the path points beside the insertion place to the mouse pointer. On each
 * draw, anchors asks the installed editor state for up to two points, and draw joins each one
 * found to the pointer in two passes, one per colour.
 */
#include "render/overlay/Rubberband.h"

#include <GL/gl.h>

#include "app/ConfigManager.h"

namespace {
// A plain pointer read on every draw: the installer must set it to null before the state object
// goes away.
const LineEditState* g_state = nullptr;

std::optional<P2D> pointAt(const LineEditState& state, int index) {
    P2D p;
    if (index < 0 || !state.point2D(index, p)) return std::nullopt;
    return p;
}
}  // namespace

void Rubberband::setLineEditState(const LineEditState* state) { g_state = state; }

// The modes are tested one after the other without else, so when several are on, the last one that
// applies decides. An empty result means no line on that side.
void Rubberband::anchors(const LineEditState& state, std::optional<P2D>& a, std::optional<P2D>& b) {
    a.reset();
    b.reset();
    if (!state.hasPath()) return;
    const int count = state.pointCount();
    const int s = state.selectedPoint();
    const int type = state.pathDrawType();
    if (type == kLineDrawType) {
        if (state.addAtBegin()) {
            a.reset();
            b = pointAt(state, 0);
        }
        if (state.addAtEnd()) {
            a = pointAt(state, count - 1);
            b.reset();
        }
        if (state.addBeforeCurrent()) {
            b = pointAt(state, s);
            // The neighbour is asked for only when the selected point exists. Before the first
            // point of a line the index is -1, which pointAt turns into no point, leaving a single
            // line.
            a = b ? pointAt(state, s - 1) : std::nullopt;
        }
        if (state.addAfterCurrent()) {
            a = pointAt(state, s);
            b = a && s + 1 < count ? pointAt(state, s + 1) : std::nullopt;
        }
    } else if (type == kAreaDrawType && count > 0) {
        if (state.addBeforeCurrent()) {
            b = pointAt(state, s);
            // The ring closes here: with 4 points and the first selected, the neighbour before 0
            // is 3; below, the one after 3 is 0.
            a = b ? pointAt(state, s - 1 < 0 ? count - 1 : s - 1) : std::nullopt;
        }
        if (state.addAfterCurrent()) {
            a = pointAt(state, s);
            b = a ? pointAt(state, s + 1 == count ? 0 : s + 1) : std::nullopt;
        }
    }
}

void Rubberband::draw() {
    if (!visible || !enabled || !g_state || !ConfigManager::instance()->getMap2DShowRubberBand()) return;
    std::optional<P2D> a, b;
    anchors(*g_state, a, b);
    if (!a && !b) return;

    auto lines = [&] {
        glBegin(GL_LINES);
        for (const std::optional<P2D>& p : {a, b}) {
            if (!p) continue;
            glVertex3d(p->x, p->y, 0.0);
            glVertex3d(pointerX, pointerY, 0.0);
        }
        glEnd();
    };
    GLfloat savedWidth = 1.0f;
    glGetFloatv(GL_LINE_WIDTH, &savedWidth);
    glLineWidth(lineWidth);
    // Each pattern bit covers 10 pixels, and the second pattern fills exactly the gaps of the
    // first. GL restarts the pattern at each separate line, so both passes must draw the same
    // vertices in the same order. With equal colours the line looks solid.
    glLineStipple(10, 0xAAAA);
    glEnable(GL_LINE_STIPPLE);
    glColor4f(color1.r, color1.g, color1.b, color1.a);
    lines();
    glLineStipple(10, 0x5555);
    glColor4f(color2.r, color2.g, color2.b, color2.a);
    lines();
    glDisable(GL_LINE_STIPPLE);
    glLineWidth(savedWidth);
}
