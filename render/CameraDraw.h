#pragma once
// CameraDraw: a camera shown as a 3D symbol - a ball at the eye and two rods
// opening towards the left and right edges of its image plane, or the whole
// viewing pyramid with a small ball. The surfaces are sampled anew on every
// draw and drawn through an embedded mesh drawable.

#include <vector>

#include "geometry/core/Points.h"
#include "render/DrawableObject.h"
#include "render/MeshDraw.h"

class Camera;
class Mesh3D;

class CameraDraw : public DrawableObject {
public:
    CameraDraw();
    ~CameraDraw() override;

    void draw() override;
    // The meshes of the symbol for the camera, in drawing order (rods then
    // ball, or pyramid then ball); the caller deletes them.
    std::vector<Mesh3D*> buildMeshes(const Camera& shown) const;

    double symbolSize = 1.0;
    V3D symbolOffset{0.0, 0.0, 0.0};
    int resolution = 10;
    Camera* camera = nullptr;
    MeshDraw meshDraw;
    int pyramidMode = 0;
};
