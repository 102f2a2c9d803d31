// The approximation operations of ParamSurface: the adaptive parameter mesh,
// the regular-grid approximation structure and the adaptive leaf quads.

#include "geometry/core/BBox2D.h"
#include "geometry/core/Tr3D.h"
#include "geometry/meshes/GrVertex.h"
#include "geometry/meshes/Mesh2D.h"
#include "geometry/surfaces/AdapLeafQuad.h"
#include "geometry/surfaces/ParamSurface.h"
#include "geometry/surfaces/RegularApproxGrid.h"
#include "geometry/triangulation/ConstrDelMesh2D.h"
#include "geometry/triangulation/Domain2D.h"
#include "geometry/triangulation/PolygonalDomain2D.h"
#include "geometry/triangulation/TriangleMesh2D.h"

#include <cmath>

// Returns 1 or the grid's result on success and 0 when a mesh or grid cannot be made. Mode 2
// refines the parameter mesh by a step length; the other modes refine it against sampled surface
// points.
int ParamSurface::approximate(double tol, int mode, double step, Mesh2D* mesh) {
    tol = surfaceTolerance(tol);
    if (mesh) {
        // The caller keeps its reference; the surface takes one of its own.
        if (mesh != paramMesh) {
            RefCounter_addRef(mesh);
            setParamMesh(mesh);
        }
        if (domain) domain->setConstrainedMesh(mesh);
    } else {
        // The member is assigned directly further down, so the previous mesh is dropped first. A
        // failure before that assignment leaves the surface without a parameter mesh.
        setParamMesh(nullptr);
        PolygonalDomain2D* border = getAdapBorderNet(tol / 2.0);
        if (!border) return 0;
        ConstrDelMesh2D* start = border->triangulate(2, 2);
        if (!start) {
            RefCounter_releaseAndDelete(border);
            return 0;
        }
        // The domain exists here, because getAdapBorderNet returns null without one.
        domain->setConstrainedMesh(start);
        delete start;
        paramMesh = border->triangulateAdaptive();
        RefCounter_releaseAndDelete(border);
        if (!paramMesh) return 0;
    }
    if (paramMesh->vertexCount() < 3) return 0;

    if (mode == 2) {
        TriangleMesh2D* triangles = dynamic_cast<TriangleMesh2D*>(paramMesh);
        if (!triangles) return 0;
        // Zeros mean that getParamStep applies no upper limit to the derivatives. It also
        // overwrites step, so the caller's value has no effect in this mode.
        double uu = 0.0, uv = 0.0, vv = 0.0;
        getParamStep(uu, uv, vv, tol, step);
        triangles->refine(step);
        return 1;
    }
    // Here step is passed on as the upper limit for the second derivatives, not as a length.
    // Sampling uses half the tolerance, the refinement below the full one.
    RegularApproxGrid* grid = createRegularApproxGrid(tol / 2.0, step);
    if (!grid) return 0;
    grid->setDomain(domain);
    grid->valueMode = GRV_EXTRA;
    grid->valueDimension = 3;
    const int result = grid->approximate(tol, mode, paramMesh);
    RefCounter_releaseAndDelete(grid);
    return result;
}

// The returned grid belongs to the caller but only borrows its samples, which the surface holds in
// vertexArray. Another getRegularGrid call releases that array, so the grid should be finished
// with by then.
RegularApproxGrid* ParamSurface::createRegularApproxGrid(double tol, double cap) {
    tol = surfaceTolerance(tol);
    if (!paramMesh && domain) paramMesh = domain->getNet(tol);
    int nx = 0, ny = 0;
    double du = 0.0, dv = 0.0, corner[2] = {0.0, 0.0};
    GrVertexArray* samples = getRegularGrid(nx, ny, du, dv, corner, tol, cap);
    if (!samples) return nullptr;
    return new RegularApproxGrid(nx, ny, du, dv, P2D(corner[0], corner[1]), samples, domain);
}

// ---------------------------------------------------------------- leaf quads

AdapLeafQuad* ParamSurface::buildAdapLeafQuad(double tol, int nu, int nv, int depthLimit) {
    BBox2D box;
    if (domain) {
        Mesh2D* net = domain->getNet(0.0);
        if (net) box = net->getBoundingBox();
        delete net;
    }
    // The recursion reads its depth limit from this member, so it is set before the first quad is
    // refined.
    maxDepth = depthLimit;
    AdapLeafQuad* quad = new AdapLeafQuad(box.min, box.max, 0, nullptr);
    refineAdapLeafQuad(quad, tol, nu, nv);
    return quad;
}

// Measures how far surface points lie from the two triangles spanned by the quad's corner points,
// and splits the quad in four when the distance exceeds the tolerance.
void ParamSurface::refineAdapLeafQuad(AdapLeafQuad* quad, double tol, int nu, int nv) {
    if (!quad || !quad->box) return;
    tol = surfaceTolerance(tol);
    const BBox2D& box = *quad->box;
    P2D c[4];
    P3D p[4];
    for (int i = 0; i < 4; ++i) {
        c[i] = box.corner(i);
        p[i] = getPoint(c[i]);
    }
    const Tr3D t1(p[0], p[1], p[2]);
    const Tr3D t2(p[0], p[2], p[3]);
    double worst = 0.0;
    if (nu > 0 && nv > 0) {
        const V2D du = (c[1] - c[0]) * (1.0 / nu);
        const V2D dv = (c[2] - c[1]) * (1.0 / nv);
        // Both loops end at the first distance above tol, since one is enough to decide the split.
        // With nu = nv = 4 at most 25 points are tested.
        for (int i = 0; i <= nu && worst <= tol; ++i) {
            for (int j = 0; j <= nv && worst <= tol; ++j) {
                const V2D e = dv * double(j) + du * double(i);
                const P3D s = getPoint(c[0] + e);
                P3D closest;
                double bary[3];
                int feature = 0;
                const double d = e.x >= e.y ? t1.closestPoint(s, closest, bary, feature)
                                            : t2.closestPoint(s, closest, bary, feature);
                worst = std::fmax(worst, d);
            }
        }
    }
    if (worst > tol && quad->depth < maxDepth) {
        AdapLeafQuad** children = quad->subdivideQuadrangle();
        if (!children) return;
        // Halving the counts keeps the sample spacing roughly constant. Starting from 4 the levels
        // use 4, 2, 1 and 0; at 0 nothing is tested, worst stays 0 and the recursion ends even
        // below maxDepth.
        for (int k = 0; k < 4; ++k) refineAdapLeafQuad(children[k], tol, nu / 2, nv / 2);
    }
}
