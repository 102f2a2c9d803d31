/*
 * Draws a camera as a solid symbol. buildMeshes() turns the eye, the point of interest and the
 * half vectors of the image plane into triangle meshes without changing the drawable, and draw()
 * hands them one after the other to the embedded meshDraw. The meshes are made for a single draw,
 * so a changed size, offset or camera shows the next time.
 */
#include "render/CameraDraw.h"

#include <GL/gl.h>

#include "geometry/core/RefCounter.h"
#include "geometry/curves/Domain1D.h"
#include "geometry/curves/ParamCurve.h"
#include "geometry/meshes/GrVertexArray.h"
#include "geometry/meshes/Mesh3D.h"
#include "geometry/meshes/MeshElement.h"
#include "geometry/surfaces/RotSurface.h"
#include "geometry/surfaces/SphereSurface.h"
#include "geometry/triangulation/DelaunayMesh2D.h"
#include "geometry/triangulation/Domain2D.h"
#include "render/Camera.h"
#include "render/DispManager.h"

namespace {
constexpr double kPi = 3.14159265359;
constexpr double kTwoPi = 6.28318530718;
}  // namespace

CameraDraw::CameraDraw() = default;
CameraDraw::~CameraDraw() = default;

std::vector<Mesh3D*> CameraDraw::buildMeshes(const Camera& c) const {
    std::vector<Mesh3D*> meshes;
    const double s = symbolSize;
    const int n = resolution;
    const P3D eye = c.EyePos + symbolOffset;
    const P3D poi = c.Poi + symbolOffset;
    const V3D view = poi - eye;
    const V3D& h = c.HorizHalfVector;
    const V3D& v = c.VertHalfVector;
    if (pyramidMode == 0) {
        for (const P3D target : {poi - h, poi + h}) {
            const V3D d = 8.0 * s * (target - eye).getNormalized();
            // The cross product is perpendicular to the rod's axis d, so the profile line runs
            // parallel to that axis and sweeps out a cylinder when turned about it. A symbolSize
            // of 1 gives a rod 8 long with radius 0.35.
            const V3D q = 0.35 * s * view.cross(d).getNormalized();
            ParamLine profile(eye + q, eye + d + q);
            auto* domain = new Domain1D(0.0, 1.0);
            profile.setParams(domain);
            RefCounter_release(domain);
            RotSurface rod(eye, d, &profile);
            rod.setDomain(new RectangleDomain2D(P2D(0, 0), P2D(1, kTwoPi)));
            rod.setParamMesh(new DelaunayMesh2D(P2D(0, 0), P2D(1, kTwoPi), 3, n, 2));
            if (Mesh3D* net = rod.getNet()) {
                net->calcMeshElMormals(-1);
                meshes.push_back(net);
            }
        }
    } else {
        const P3D c1 = poi - h - v, c2 = poi + h - v, c3 = poi + h + v, c4 = poi - h + v;
        // Corners are repeated so that no two triangles share a vertex: 0 to 11 are the four
        // sides, 12 to 17 the two halves of the base.
        const P3D corners[18] = {eye, c1, c2, eye, c2, c3, eye, c3, c4, eye, c4, c1, c2, c4, c1, c2, c3, c4};
        auto* va = new GrVertexArray(18, 4);
        for (int i = 0; i < 18; ++i) va->setP3D(i, corners[i]);
        auto* pyramid = new Mesh3D();
        pyramid->setVertexArray(va);
        // The swapped indices orient the base like the sides: the first side runs from c1 to c2,
        // while triangle 12, 14, 13 runs from c2 to c1 along that edge.
        const int elements[6][3] = {{0, 1, 2}, {3, 4, 5}, {6, 7, 8}, {9, 10, 11}, {12, 14, 13}, {15, 17, 16}};
        for (const auto& e : elements) pyramid->elements.append(new MeshEl3(e[0], e[1], e[2]));
        pyramid->calcMeshElMormals(1);
        meshes.push_back(pyramid);
    }
    SphereSurface ball(pyramidMode == 0 ? s : s / 4, eye);
    ball.setDomain(new RectangleDomain2D(P2D(0, 0), P2D(kTwoPi, kPi)));
    ball.setParamMesh(new DelaunayMesh2D(P2D(0, 0), P2D(kTwoPi, kPi), n, n, 2));
    if (Mesh3D* net = ball.getNet()) meshes.push_back(net);
    return meshes;
}

void CameraDraw::draw() {
    if (!dispManager || !visible) return;
    // Points at the display's own camera, not at a copy, so later changes of that camera show in
    // the symbol.
    if (!camera) camera = &dispManager->camera;
    meshDraw.keepFog = false;
    meshDraw.setDispManager(dispManager);
    const std::vector<Mesh3D*> meshes = buildMeshes(*camera);
    for (std::size_t i = 0; i < meshes.size(); ++i) {
        Mesh3D* mesh = meshes[i];
        const bool pyramid = pyramidMode != 0 && i == 0;
        meshDraw.setMesh(mesh, nullptr, false);
        meshDraw.setMaterial(material);
        meshDraw.setRenderMode(RenderMode(renderMode.code));
        if (!pyramid && meshDraw.frontFace == GL_CCW) meshDraw.frontFace = GL_CW;
        meshDraw.draw();
        // The mesh drawable holds the last reference until its next mesh.
        RefCounter_releaseAndDelete(mesh);
    }
}
