/*
 * Turns parametric surfaces into step widths, regular grids, contour lines, border nets and
 * triangle meshes, and compares the results with values worked out by hand. Most surfaces are
 * short functions of u and v whose second derivatives are known. A surface gets its parameter mesh
 * from a helper or from approximate(), which either refines a start mesh passed in or begins with
 * the border net. Surfaces share meshes by reference, so a test that owns the mesh must detach it
 * before the mesh is destroyed. Calls that write to stderr are wrapped in a capture, which must be
 * closed before the next one is opened.
 */
#include "geometry/core/PointerArray.h"
#include "geometry/core/Tr2D.h"
#include "geometry/curves/Domain1D.h"
#include "geometry/curves/ParamCurve.h"
#include "geometry/meshes/GrVertexArray.h"
#include "geometry/meshes/Mesh2D.h"
#include "geometry/surfaces/AdapLeafQuad.h"
#include "geometry/surfaces/ParamSurface.h"
#include "geometry/surfaces/RotSurface.h"
#include "geometry/surfaces/SphereSurface.h"
#include "geometry/triangulation/ConstrDelMesh2D.h"
#include "geometry/triangulation/Domain2D.h"
#include "geometry/triangulation/PolygonalDomain2D.h"
#include "tests/geometry/SurfaceTestSupport.h"
#include "tests/support/KexCapture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <memory>
#include <string>
#include <vector>

namespace {

constexpr double kPi = 3.14159265358979323846;

using test::FunctionSurface;

// A surface over [lo, hi] with a regular triangle mesh of its rectangle.
std::unique_ptr<FunctionSurface> meshed(const P2D& lo, const P2D& hi, FunctionSurface::Function f,
                                        int n = 9) {
    auto s = std::make_unique<FunctionSurface>(lo, hi, std::move(f));
    // The cast relies on FunctionSurface having made a rectangle domain from lo and hi. The
    // arguments count points, not cells: n = 5 on a unit side puts vertices at multiples of 0.25.
    s->setParamMesh(static_cast<RectangleDomain2D*>(s->getDomain())->triangulate(n, n));
    return s;
}

// Takes the segments out of the list (the caller of intersection owns them).
std::vector<std::pair<P2D, P2D>> takeSegments(PointerArray& list) {
    std::vector<std::pair<P2D, P2D>> out;
    for (int i = 0; i < list.count; ++i) {
        // Each entry is an array of two points, start and end, so it has to be freed with
        // delete[].
        P2D* s = static_cast<P2D*>(list.get(i));
        out.emplace_back(s[0], s[1]);
        delete[] s;
    }
    // The entries are gone, so the count is reset to keep the list from offering dangling
    // pointers. The same list can then be filled again.
    list.count = 0;
    return out;
}

// A plane with its exact (zero) second derivatives.
class FlatSurface : public FunctionSurface {
public:
    FlatSurface(const P2D& lo, const P2D& hi, Function f) : FunctionSurface(lo, hi, std::move(f)) {
        setParamMesh(static_cast<RectangleDomain2D*>(getDomain())->triangulate(5, 5));
    }
    // Exact zeros matter here: a derivative taken from differences could leave a tiny remainder,
    // and the step would then be large but finite.
    V3D getuuDerivation(double, double) const override { return V3D(0, 0, 0); }
    V3D getuvDerivation(double, double) const override { return V3D(0, 0, 0); }
    V3D getvvDerivation(double, double) const override { return V3D(0, 0, 0); }
};

}  // namespace

TEST(SurfaceMeshing, ParamStepOfAPlaneIsInfiniteAndCapsHold) {
    FlatSurface flat(P2D(0, 0), P2D(2, 1), [](double u, double v) { return P3D(u, v, 0.5 * u - v); });
    auto* plane = &flat;
    double uu = 0, uv = 0, vv = 0, step = 0;
    // The step is the square root of 8 times the tolerance over the summed second derivatives. For
    // a plane that sum is 0, and the division gives infinity.
    plane->getParamStep(uu, uv, vv, 0.01, step);
    EXPECT_EQ(uu, 0.0);
    EXPECT_EQ(uv, 0.0);
    EXPECT_EQ(vv, 0.0);
    EXPECT_TRUE(std::isinf(step));

    // z = 3 u^2 + v^2: second derivatives 6 and 2; an incoming cap of 2 wins.
    auto bowl = meshed(P2D(0, 0), P2D(1, 1), [](double u, double v) { return P3D(u, v, 3 * u * u + v * v); });
    // The three derivative arguments are read as caps and then overwritten, so they are reset in
    // the call itself. Zero means no cap: 6 and 2 come back in full, and the step is sqrt(0.08 /
    // 8) = 0.1.
    bowl->getParamStep(uu = 0, uv = 0, vv = 0, 0.01, step);
    EXPECT_NEAR(uu, 6.0, 1e-4);
    EXPECT_NEAR(uv, 0.0, 1e-4);
    EXPECT_NEAR(vv, 2.0, 1e-4);
    EXPECT_NEAR(step, std::sqrt(0.08 / 8.0), 1e-4);
    uu = uv = vv = 2.0;
    bowl->getParamStep(uu, uv, vv, 0.01, step);
    EXPECT_LE(uu, 2.0);
    EXPECT_LE(uv, 2.0);
    EXPECT_LE(vv, 2.0);
}

TEST(SurfaceMeshing, RegularGridOfASphere) {
    SphereSurface s(1.0, P3D(0, 0, 0));
    auto* d = new RectangleDomain2D(P2D(0, 0), P2D(2 * kPi, kPi));
    s.setDomain(d);
    s.setParamMesh(d->triangulate(5, 5));
    int nx = 0, ny = 0;
    // The corner starts at -1 so that the zeros expected later prove it was written.
    double du = 0, dv = 0, corner[2] = {-1, -1};
    testing::internal::CaptureStderr();
    GrVertexArray* grid = s.getRegularGrid(nx, ny, du, dv, corner, 0.001, 0.0);
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_NE(err.find("xanzahl: "), std::string::npos);
    EXPECT_NE(err.find("yanzahl: "), std::string::npos);
    ASSERT_TRUE(grid);
    EXPECT_EQ(grid, s.getVertexArray());
    EXPECT_GT(nx, 2);
    EXPECT_GT(ny, 2);
    EXPECT_EQ(grid->getNumVertices(), nx * ny);
    EXPECT_NEAR(corner[0], 0.0, 1e-6);
    EXPECT_NEAR(corner[1], 0.0, 1e-6);
    // The counts include both ends, so there are nx - 1 intervals across the full width.
    EXPECT_NEAR(du * (nx - 1), 2 * kPi, 1e-5);
    EXPECT_NEAR(dv * (ny - 1), kPi, 1e-5);
    // Row-major samples of the surface, all inside the rectangle.
    const int j = nx / 2, i = ny / 3;
    const P3D expected = s.getPoint(P2D(j * du, i * dv));
    const P3D got = grid->getP3D(j + i * nx);
    EXPECT_NEAR(got.x, expected.x, 1e-6);
    EXPECT_NEAR(got.z, expected.z, 1e-6);
    EXPECT_EQ(grid->getExtra(j + i * nx), 1);
}

TEST(SurfaceMeshing, RegularGridOfAPlaneHasAtLeastOneCellPerAxis) {
    FlatSurface flat(P2D(0, 0), P2D(3, 2), [](double u, double v) { return P3D(u, v, 1.0); });
    auto* plane = &flat;
    int nx = 0, ny = 0;
    double du = 0, dv = 0, corner[2];
    testing::internal::CaptureStderr();
    GrVertexArray* grid = plane->getRegularGrid(nx, ny, du, dv, corner, 0.01, 0.0);
    testing::internal::GetCapturedStderr();
    ASSERT_TRUE(grid);
    // An infinite step must still leave one cell on each axis, that is two points, with the
    // spacing equal to the side lengths 3 and 2.
    EXPECT_EQ(nx, 2);
    EXPECT_EQ(ny, 2);
    EXPECT_DOUBLE_EQ(du, 3.0);
    EXPECT_DOUBLE_EQ(dv, 2.0);
    EXPECT_EQ(grid->getNumVertices(), 4);
    // Infinity times a zero index would give NaN, so the last grid point is checked for being
    // finite.
    EXPECT_TRUE(std::isfinite(grid->getP3D(3).x));
}

TEST(SurfaceMeshing, BadTolerancesFallBackToTheDefault) {
    auto bowl = meshed(P2D(0, 0), P2D(1, 1), [](double u, double v) { return P3D(u, v, u * u + v * v); });
    double uu = 0, uv = 0, vv = 0, reference = 0;
    // The default tolerance, passed explicitly, sets the step and the grid size that the bad
    // values must reproduce.
    bowl->getParamStep(uu, uv, vv, kDefaultSurfaceTolerance, reference);
    int nx = 0, ny = 0;
    double du = 0, dv = 0, corner[2];
    testing::internal::CaptureStderr();
    bowl->getRegularGrid(nx, ny, du, dv, corner, kDefaultSurfaceTolerance, 0.0);
    const int refCount = nx * ny;
    // NaN needs its own handling, since a test such as tol <= 0 is false for it, and infinity
    // passes any test for a positive number.
    for (double tol :
         {0.0, -1.0, std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::infinity()}) {
        double step = 0;
        bowl->getParamStep(uu = 0, uv = 0, vv = 0, tol, step);
        EXPECT_DOUBLE_EQ(step, reference) << tol;
        GrVertexArray* grid = bowl->getRegularGrid(nx, ny, du, dv, corner, tol, 0.0);
        ASSERT_TRUE(grid) << tol;
        EXPECT_EQ(nx * ny, refCount) << tol;
    }
    testing::internal::GetCapturedStderr();
}

TEST(SurfaceMeshing, ContourLinesOfAParaboloid) {
    auto bowl = meshed(P2D(-1, -1), P2D(1, 1), [](double u, double v) { return P3D(u, v, u * u + v * v); });
    PointerArray list;
    // On this surface the height is the squared radius, so the levels 0.25 and 0.64 are circles of
    // radius 0.5 and 0.8.
    const double levels[2] = {0.25, 0.64};
    bowl->intersection(levels, 2, &list);
    auto segments = takeSegments(list);
    ASSERT_GT(segments.size(), 8u);
    int onFirst = 0, onSecond = 0;
    for (const auto& [a, b] : segments) {
        const double ra = std::hypot(a.x, a.y), rb = std::hypot(b.x, b.y);
        // The crossings lie on the circles of radius 0.5 and 0.8 (bisection
        // on the surface, not on the chords).
        EXPECT_NEAR(ra, rb, 1e-3);
        // A segment belongs to one level only, so the radius of its first end is enough to sort it
        // once both ends are known to agree.
        if (std::fabs(ra - 0.5) < 1e-3)
            ++onFirst;
        else if (std::fabs(ra - 0.8) < 1e-3)
            ++onSecond;
        else
            ADD_FAILURE() << "crossing at radius " << ra;
    }
    EXPECT_GT(onFirst, 3);
    EXPECT_GT(onSecond, 3);

    // The stepped form gives the same levels.
    bowl->intersection(0.25, &list, 0.39, 2);
    auto stepped = takeSegments(list);
    EXPECT_EQ(stepped.size(), segments.size());
}

TEST(SurfaceMeshing, ContourThroughAVertexAndOnAPlainMesh) {
    // z = u over [0, 1]^2 with vertices at multiples of 0.25: the level 0.5
    // runs along a column of vertices, which are no crossings, so only
    // triangles with a vertex on each side give segments.
    auto ramp = meshed(
        P2D(0, 0), P2D(1, 1), [](double u, double v) { return P3D(u, v, u); }, 5);
    PointerArray list;
    const double level = 0.5;
    ramp->intersection(&level, 1, &list);
    for (const auto& [a, b] : takeSegments(list)) {
        EXPECT_NEAR(a.x, 0.5, 1e-4);
        EXPECT_NEAR(b.x, 0.5, 1e-4);
    }
    // The level 0.6 lies between the vertex columns at 0.5 and 0.75, so it crosses triangles
    // without meeting a vertex.
    const double between = 0.6;
    ramp->intersection(&between, 1, &list);
    EXPECT_GT(takeSegments(list).size(), 0u);

    // A mesh that is no triangle mesh: the message, nothing appended.
    auto* plain = new Mesh2D(*ramp->getParamMesh());
    ramp->setParamMesh(plain);
    testing::internal::CaptureStderr();
    ramp->intersection(&between, 1, &list);
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              " Kein Triangle Mesh in Flaeche 1 -- Abbruch in intersection \n");
    // takeSegments() emptied the list before, so a count of 0 means that this call added nothing.
    EXPECT_EQ(list.count, 0);
}

TEST(SurfaceMeshing, AdaptiveBorderNetOfACylinder) {
    // A line parallel to the z axis at distance 1, turned around that axis, gives a cylinder of
    // radius 1. The first parameter follows the line from 0 to 1 and the second the angle from 0
    // to two pi.
    ParamLine line(P3D(1, 0, 0), P3D(1, 0, 1));
    line.setParams(new Domain1D(0.0, 1.0));
    // The line keeps its own reference to the domain, so the one that came with new is given back
    // here.
    RefCounter_release(line.getDomain());
    RotSurface r(&line);
    PolygonalDomain2D* net = r.getAdapBorderNet(0.01);
    ASSERT_TRUE(net);
    EXPECT_EQ(net->loopCount(), 1);
    GrVertexArray* va = net->getVertexArray();
    ASSERT_TRUE(va);
    // The straight sides give their end points only; the sides around the
    // axis are split until the chords stay within the tolerance.
    EXPECT_GT(va->getNumVertices(), 8);
    EXPECT_EQ(net->loopSize(0), va->getNumVertices());
    for (int i = 0; i < va->getNumVertices(); ++i) {
        const P2D p = va->getP2D(i);
        const bool onBorder = std::fabs(p.x) < 1e-6 || std::fabs(p.x - 1) < 1e-6 || std::fabs(p.y) < 1e-6 ||
                              std::fabs(p.y - 6.283185306) < 1e-5;
        EXPECT_TRUE(onBorder) << p.x << " " << p.y;
        EXPECT_EQ(va->getExtra(i), 1);
    }
    // The domain holds the net; the caller's reference goes back.
    RefCounter_releaseAndDelete(net);
}

TEST(SurfaceMeshing, BoundingBoxFromTheStartNet) {
    auto bowl = meshed(P2D(-1, 0), P2D(1, 2), [](double u, double v) { return P3D(u, v, u * u); });
    BBox3D box;
    bowl->getBBox(box);
    // The extremes lie at u = -1, u = 1 and v = 2, on the border of the net where vertices sit, so
    // the box is exact there although it comes from samples.
    EXPECT_NEAR(box.min.x, -1.0, 1e-6);
    EXPECT_NEAR(box.max.y, 2.0, 1e-6);
    EXPECT_NEAR(box.max.z, 1.0, 1e-6);
}

TEST(SurfaceApproximation, GridApproximationOfAGivenMeshAndDefaultTolerance) {
    std::vector<int> counts;
    // Tolerance 0 selects the default, and the equal vertex counts at the end show that it refines
    // this surface just as 0.01 does.
    for (double tol : {0.01, 0.0}) {
        auto bowl = std::make_unique<FunctionSurface>(
            P2D(0, 0), P2D(1, 1), [](double u, double v) { return P3D(u, v, u * u + v * v); });
        // The test owns this mesh, and approximate() refines it in place. It is declared after the
        // surface and so destroyed before it, which is why the surface has to let go of it at the
        // end of each round.
        std::unique_ptr<ConstrDelMesh2D> start(
            static_cast<RectangleDomain2D*>(bowl->getDomain())->getNet(0.0));
        const int before = start->vertexCount();
        testing::internal::CaptureStderr();
        EXPECT_EQ(bowl->approximate(tol, 0, 0.0, start.get()), 1) << tol;
        testing::internal::GetCapturedStderr();
        EXPECT_EQ(bowl->getParamMesh(), start.get());
        EXPECT_GT(start->vertexCount(), before);
        counts.push_back(start->vertexCount());
        // The surface shares the caller's mesh: it gives back its reference.
        bowl->setParamMesh(nullptr);
    }
    EXPECT_EQ(counts[0], counts[1]);
}

TEST(SurfaceApproximation, AdaptiveMeshFromTheBorderNet) {
    ParamLine line(P3D(1, 0, 0), P3D(1, 0, 1));
    line.setParams(new Domain1D(0.0, 1.0));
    RefCounter_release(line.getDomain());
    RotSurface r(&line);
    testing::internal::CaptureStderr();
    // With no start mesh the surface builds its own from the adaptive border net.
    EXPECT_EQ(r.approximate(0.2, 0, 0.0, nullptr), 1);
    testing::internal::GetCapturedStderr();
    ASSERT_TRUE(r.getParamMesh());
    EXPECT_GE(r.getParamMesh()->vertexCount(), 3);

    // Without a domain there is no border net and no mesh.
    FunctionSurface none(P2D(0, 0), P2D(1, 1), [](double u, double v) { return P3D(u, v, 0.0); });
    none.setDomain(nullptr);
    EXPECT_EQ(none.approximate(0.01, 0, 0.0, nullptr), 0);
}

TEST(SurfaceApproximation, LeafQuadsRefineWhereTheSurfaceBends) {
    FlatSurface flat(P2D(0, 0), P2D(1, 1), [](double u, double v) { return P3D(u, v, 0.3 * u); });
    // A plane is met exactly by its root cell, so nothing is split, and the depth limit of 4 is
    // still stored in the surface.
    std::unique_ptr<AdapLeafQuad> leaf(flat.buildAdapLeafQuad(0.001, 8, 8, 4));
    ASSERT_TRUE(leaf);
    EXPECT_TRUE(leaf->isLeaf());
    EXPECT_EQ(flat.getMaxDepth(), 4);

    auto bowl = meshed(P2D(0, 0), P2D(1, 1), [](double u, double v) { return P3D(u, v, u * u + v * v); });
    // The last two tolerances are unusable and fall back to the default, which still has to split
    // the root of this curved surface.
    for (double tol : {0.001, 0.0, -2.0}) {
        std::unique_ptr<AdapLeafQuad> root(bowl->buildAdapLeafQuad(tol, 8, 8, 3));
        ASSERT_TRUE(root);
        ASSERT_FALSE(root->isLeaf()) << tol;
        EXPECT_NEAR(root->box->max.x, 1.0, 1e-9);
        // No cell below the depth limit.
        std::vector<AdapLeafQuad*> stack{root.get()};
        int deepest = 0;
        while (!stack.empty()) {
            AdapLeafQuad* q = stack.back();
            stack.pop_back();
            deepest = std::max(deepest, int(q->depth));
            if (!q->isLeaf())
                for (int k = 0; k < 4; ++k) stack.push_back(q->children[k]);
        }
        EXPECT_LE(deepest, 3);
    }
}

TEST(SurfaceApproximation, ModeTwoRefinesTheParameterMeshToTheStep) {
    auto bowl = std::make_unique<FunctionSurface>(
        P2D(0, 0), P2D(1, 1), [](double u, double v) { return P3D(u, v, u * u + v * v); });
    std::unique_ptr<ConstrDelMesh2D> start(static_cast<RectangleDomain2D*>(bowl->getDomain())->getNet(0.0));
    // The bound checked below follows from the tolerance 0.01 alone, so the 123.0 must not loosen
    // it.
    ASSERT_EQ(bowl->approximate(0.01, 2, 123.0, start.get()), 1);
    // Second derivatives 2 and 2: the step is sqrt(8 * 0.01 / 4).
    const double step = std::sqrt(0.02);
    // Half the diagonal of the unit square is about 0.71, far more than the step of about 0.14, so
    // the start net cannot meet the bound without new vertices.
    EXPECT_GT(start->vertexCount(), 4);
    for (int i = 0; i < start->elementCount(); ++i) {
        const MeshEl* t = start->element(i);
        // The element list can hold empty places, deleted elements and border elements besides the
        // live triangles, and the bound applies to the triangles only.
        if (!t || t->deleted || t->isBorder || t->vertexCount() != 3) continue;
        const Tr2D tri(start->getVertex(t->getVertex(0)), start->getVertex(t->getVertex(1)),
                       start->getVertex(t->getVertex(2)));
        EXPECT_LE(tri.circumcircle().radius, step + 1e-6);
    }
    // The surface gives up the mesh here, because start is destroyed before the surface.
    bowl->setParamMesh(nullptr);

    // A plane needs no refinement (infinite step); tolerance 0 is the default.
    FlatSurface flat(P2D(0, 0), P2D(1, 1), [](double u, double v) { return P3D(u, v, 0.0); });
    const int before = flat.getParamMesh()->vertexCount();
    // The surface's own mesh is passed as the start mesh, so it must survive being set again.
    EXPECT_EQ(flat.approximate(0.0, 2, 0.0, flat.getParamMesh()), 1);
    EXPECT_EQ(flat.getParamMesh()->vertexCount(), before);
}

TEST(SurfaceMeshing, BorderNetSkipsLoopsWithUnsetEntries) {
    auto* d = new Domain2D();
    const P2D corners[4] = {P2D(0, 0), P2D(2, 0), P2D(2, 1), P2D(0, 1)};
    const int outer = d->addLoop(4);
    // The index wraps around, so the last line runs from corner 3 back to corner 0 and closes the
    // loop.
    for (int j = 0; j < 4; ++j) ASSERT_EQ(d->setLoopLine(outer, j, corners[j], corners[(j + 1) % 4]), 1);
    d->addLoop(3);  // never set
    FunctionSurface s(P2D(0, 0), P2D(1, 1), [](double u, double v) { return P3D(u, v, 0.0); });
    // The new domain replaces the unit square given to the constructor, so the corners expected
    // below are those of the 2 by 1 rectangle.
    s.setDomain(d);
    test::KexCapture cap;
    PolygonalDomain2D* net = s.getAdapBorderNet(0.01);
    // An unset loop is reported and left out, and the net is still built from the other one.
    EXPECT_TRUE(cap.has(4, "Domain loop not correctly set"));
    EXPECT_EQ(cap.last().where, "ParamSurface::getAdapBorderNet()");
    ASSERT_TRUE(net);
    // The flat rectangle keeps its four corners, in loop order.
    EXPECT_EQ(net->loopCount(), 1);
    ASSERT_EQ(net->getVertexArray()->getNumVertices(), 4);
    for (int j = 0; j < 4; ++j) EXPECT_EQ(net->getLoopPoint(0, j), corners[j]);
    RefCounter_releaseAndDelete(net);
}
