#pragma once
// COGLCamera holds the projection and modelview matrices OpenGL uses for a
// view and half the viewport size, and answers where a point lands on the
// screen and which pixel rectangle a box covers. ProjectiveCamera is a Camera
// that carries one; level-of-detail drawables capture the GL matrices into it
// while they draw and then measure their boxes in pixels.

#include "geometry/core/BBox3D.h"
#include "geometry/core/Points.h"
#include "render/Camera.h"

class COGLCamera {
public:
    COGLCamera() = default;
    virtual ~COGLCamera() = default;

    // Reads both matrices of the current context and recomputes `combined`.
    void readGLMatrices();
    // Sets both matrices (column-major, as GL stores them).
    void setMatrices(const float projectionMatrix[16], const float modelviewMatrix[16]);
    // Window coordinates: origin at the lower left of the viewport, z the
    // normalised depth. A point in the eye plane gives 2^31 sentinels.
    P3D project(double x, double y, double z) const;
    // The pixel rectangle of the box, measured from the viewport centre;
    // false when it lies outside the view (see the mixed case for boxes
    // reaching behind the eye).
    bool projectBox(const BBox3D& box, int& x0, int& y0, int& x1, int& y1) const;

    float projection[16] = {};
    float modelview[16] = {};
    float combined[16] = {};
    int halfWidth = 0;
    int halfHeight = 0;

private:
    void combine();
};

class ProjectiveCamera : public Camera {
public:
    explicit ProjectiveCamera(int mode = 0);
    ProjectiveCamera(const Camera& camera, int mode);

    // Camera assignment and the other's mode; glCamera stays.
    void assign(const ProjectiveCamera& other);
    // Camera assignment; mode and glCamera stay.
    void setCamera(const Camera& camera);
    // Half sizes from the resolution, then the current GL matrices. Call it
    // while the view's projection and modelview are loaded.
    void updateFromGL();
    bool projectBox(const BBox3D& box, int& x0, int& y0, int& x1, int& y1) const {
        return glCamera.projectBox(box, x0, y0, x1, y1);
    }

    int mode = 0;
    COGLCamera glCamera;
};
