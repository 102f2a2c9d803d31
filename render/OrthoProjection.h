#pragma once
// Drawing in a flat 2D frame over the view (backgrounds, overlays): the
// projection is pushed and set to the rectangle, the model-view pushed and
// reset; popOrtho2D restores both.

#include <GL/gl.h>
#include <GL/glu.h>

inline void pushOrtho2D(double left, double right, double bottom, double top) {
    glMatrixMode(GL_PROJECTION);
    glPushMatrix();
    glLoadIdentity();
    gluOrtho2D(left, right, bottom, top);
    glMatrixMode(GL_MODELVIEW);
    glPushMatrix();
    glLoadIdentity();
}

inline void popOrtho2D() {
    glMatrixMode(GL_PROJECTION);
    glPopMatrix();
    glMatrixMode(GL_MODELVIEW);
    glPopMatrix();
}
