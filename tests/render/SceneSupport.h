#pragma once
// Drawables for the GL tests.
#include <GL/gl.h>

#include <functional>
#include <vector>

#include "geometry/core/RGBAColor.h"
#include "render/DrawableObject.h"

namespace test {

// An axis-parallel rectangle in the plane z, in one colour.
class Rect : public DrawableObject {
public:
    Rect(double x0, double y0, double x1, double y1, double z, const RGBAColor& c) : colour(c) {
        boundingBox = BBox3D(P3D(x0, y0, z), P3D(x1, y1, z));
        pickable = true;
    }
    void draw() override {
        if (!visible) return;
        const P3D& a = boundingBox.min;
        const P3D& b = boundingBox.max;
        glColor3f(colour.r, colour.g, colour.b);
        glNormal3f(0.0f, 0.0f, 1.0f);
        glBegin(GL_QUADS);
        glVertex3d(a.x, a.y, a.z);
        glVertex3d(b.x, a.y, a.z);
        glVertex3d(b.x, b.y, a.z);
        glVertex3d(a.x, b.y, a.z);
        glEnd();
    }
    RGBAColor colour;
};

// A triangle in the plane z.
class Triangle : public DrawableObject {
public:
    Triangle(P3D a, P3D b, P3D c, const RGBAColor& colour) : a_(a), b_(b), c_(c), colour_(colour) {
        boundingBox = BBox3D(a, b, c);
    }
    void draw() override {
        if (!visible) return;
        glColor3f(colour_.r, colour_.g, colour_.b);
        glBegin(GL_TRIANGLES);
        glVertex3d(a_.x, a_.y, a_.z);
        glVertex3d(b_.x, b_.y, b_.z);
        glVertex3d(c_.x, c_.y, c_.z);
        glEnd();
    }

private:
    P3D a_, b_, c_;
    RGBAColor colour_;
};

// Runs a probe whenever it is drawn (to look at the GL state of a frame).
class Probe : public DrawableObject {
public:
    explicit Probe(std::function<void()> f) : probe(std::move(f)) {}
    void draw() override { probe(); }
    std::function<void()> probe;
};

}  // namespace test
