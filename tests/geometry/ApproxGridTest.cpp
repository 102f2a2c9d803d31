#include "geometry/core/Mat.h"
#include "geometry/core/PointerArray.h"
#include "geometry/meshes/GrVertexArray.h"
#include "geometry/meshes/MeshElement.h"
#include "geometry/surfaces/RegularApproxGrid.h"
#include "geometry/triangulation/ConstrDelMesh2D.h"
#include "geometry/triangulation/DelaunayMesh2D.h"
#include "geometry/triangulation/Domain2D.h"
#include "tests/geometry/SurfaceTestSupport.h"
#include "tests/support/GermanLocale.h"
#include "tests/support/KexCapture.h"
#include "tests/support/TestData.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <limits>
#include <memory>

namespace {

using Height = std::function<double(double, double)>;

// nx x ny samples (u, v, f(u, v)) over the unit square.
GrVertexArray* sampleGrid(int nx, int ny, const Height& f) {
    GrVertexArray* va = new GrVertexArray(nx * ny, 0, 3);
    for (int r = 0; r < ny; ++r)
        for (int c = 0; c < nx; ++c) {
            const double u = double(c) / (nx - 1), v = double(r) / (ny - 1);
            va->setP3D(c + r * nx, P3D(u, v, f(u, v)));
        }
    return va;
}

std::unique_ptr<RegularApproxGrid> unitGrid(int nx, int ny, const Height& f) {
    std::unique_ptr<GrVertexArray> samples(sampleGrid(nx, ny, f));
    return std::make_unique<RegularApproxGrid>(nx, ny, 1.0 / (nx - 1), 1.0 / (ny - 1), P2D(0, 0),
                                               samples.get());
}

int liveTriangles(Mesh2D* mesh) {
    int n = 0;
    for (int i = 0; i < mesh->elementCount(); ++i)
        if (mesh->element(i) && !mesh->element(i)->deleted) ++n;
    return n;
}

// Largest deviation of the samples from the piecewise-linear interpolation
// of the result.
double worstSampleError(RegularApproxGrid& g) {
    Mesh2D* mesh = g.getTriangulation();
    GrVertexArray* values = g.getValues();
    GrVertexArray* samples = g.getSamples();
    double worst = 0.0;
    for (int s = 0; s < samples->getNumVertices(); ++s) {
        const P3D w = samples->getP3D(s);
        const P2D p(w.x, w.y);
        bool located = false;
        for (int i = 0; i < mesh->elementCount() && !located; ++i) {
            const MeshEl* t = mesh->element(i);
            if (!t || t->deleted) continue;
            const Tr2D tri(mesh->getVertex(t->getVertex(0)), mesh->getVertex(t->getVertex(1)),
                           mesh->getVertex(t->getVertex(2)));
            if (!tri.contains(p)) continue;
            const V3D b = tri.Bary(p);
            const Tr3D vt(values->getP3D(t->getVertex(0)), values->getP3D(t->getVertex(1)),
                          values->getP3D(t->getVertex(2)));
            worst = std::max(worst, distance(w, vt.pointAt(b.x, b.y, b.z)));
            located = true;
        }
        EXPECT_TRUE(located) << "sample " << s << " lies in no triangle";
    }
    return worst;
}

TEST(RegularApproxGrid, AdaptiveApproximationMeetsTheToleranceAtEverySample) {
    test::KexCapture cap;
    const Height bump = [](double u, double v) {
        return std::exp(-20.0 * ((u - 0.4) * (u - 0.4) + (v - 0.6) * (v - 0.6))) + 0.3 * std::sin(4 * u);
    };
    for (double tol : {0.05, 0.01}) {
        auto g = unitGrid(33, 29, bump);
        ASSERT_EQ(g->approximate(tol, 0, nullptr), 1) << tol;
        Mesh2D* mesh = g->getTriangulation();
        ASSERT_NE(mesh, nullptr);
        // Values run parallel to the vertices.
        EXPECT_EQ(g->getValues()->getNumVertices(), mesh->getVertexArray()->getNumVertices());
        EXPECT_GT(mesh->getVertexArray()->getNumVertices(), 4);
        EXPECT_LT(mesh->getVertexArray()->getNumVertices(), 33 * 29);
        EXPECT_LE(worstSampleError(*g), tol * (1 + 1e-6)) << tol;
    }
    EXPECT_TRUE(cap.has(1, " Anzahl Punkte :"));
}

TEST(RegularApproxGrid, PlaneKeepsTheStartTriangulation) {
    test::KexCapture cap;
    // One cell per axis and a larger grid of a tilted plane.
    for (int n : {2, 9}) {
        auto g = unitGrid(n, n, [](double u, double v) { return 0.5 * u - 0.25 * v + 1.0; });
        ASSERT_EQ(g->approximate(0.001, 1, nullptr), 1) << n;
        EXPECT_EQ(g->getTriangulation()->getVertexArray()->getNumVertices(), 4) << n;
        EXPECT_EQ(liveTriangles(g->getTriangulation()), 2) << n;
        EXPECT_LE(worstSampleError(*g), 1e-6);
        // A second run replaces the triangulation and the values.
        ASSERT_EQ(g->approximate(0.001, 0, nullptr), 1);
        EXPECT_EQ(g->getValues()->getNumVertices(), 4);
    }
}

TEST(RegularApproxGrid, HostileParametersStopWithAReport) {
    auto g = unitGrid(5, 5, [](double u, double v) { return u * v; });
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    for (double tol : {0.0, -1.0, nan, inf}) {
        test::KexCapture cap;
        EXPECT_EQ(g->approximate(tol, 0, nullptr), 0) << tol;
        EXPECT_TRUE(cap.contains("Tolerance")) << tol;
        EXPECT_EQ(g->getTriangulation(), nullptr);
    }
    {
        // An unknown error mode changes nothing and says nothing.
        test::KexCapture cap;
        EXPECT_EQ(g->approximate(0.01, 3, nullptr), 0);
        EXPECT_TRUE(cap.empty());
        EXPECT_EQ(g->getTriangulation(), nullptr);
    }

    std::unique_ptr<GrVertexArray> few(sampleGrid(3, 3, [](double, double) { return 0.0; }));
    struct Bad {
        int nx, ny;
        double du, dv;
        const char* text;
    };
    const Bad cases[] = {
        {1, 3, 0.5, 0.5, "Grid of 1 x 3"},  // no cell on one axis: empty domain
        {3, 0, 0.5, 0.5, "Grid of 3 x 0"}, {3, 3, 0.0, 0.5, "Cell size"},
        {3, 3, 0.5, nan, "Cell size"},     {4, 4, 0.5, 0.5, "9 samples given"},  // more cells than samples
    };
    for (const Bad& b : cases) {
        test::KexCapture cap;
        RegularApproxGrid bad(b.nx, b.ny, b.du, b.dv, P2D(0, 0), few.get());
        EXPECT_TRUE(cap.contains(b.text)) << b.text;
        EXPECT_EQ(bad.getSamples(), nullptr);
        EXPECT_EQ(bad.approximate(0.01, 0, nullptr), 0);
        EXPECT_TRUE(cap.contains("No triangulation")) << b.text;
        // The function reads as the default vertex, never outside the samples.
        EXPECT_EQ(bad.getVertex(0.5, 0.5).getP3D(), P3D(0, 0, 0));
    }
}

TEST(RegularApproxGrid, BilinearValuesStayOnTheGrid) {
    auto g = unitGrid(3, 3, [](double u, double v) { return u + 10 * v; });
    struct Case {
        double u, v, z;
    };
    const Case cases[] = {
        {0.25, 0.25, 2.75}, {1.0, 1.0, 11.0}, {1.0, 0.75, 8.5},   // last column used twice
        {0.5, 1.0, 10.5},   {2.0, 3.0, 11.0}, {-5.0, -1.0, 0.0},  // off the grid: the nearest sample
    };
    for (const Case& c : cases)
        EXPECT_NEAR(g->getVertex(c.u, c.v).getP3D().z, c.z, 1e-5) << c.u << " " << c.v;
    EXPECT_NEAR(g->getVertex(std::nan(""), 0.5).getP3D().z, 5.0, 1e-5);
}

TEST(RegularApproxGrid, GridFromTextureCoordinates) {
    GrVertexArray in(0, GRV_TEXTURE, 3);
    in.addVertex(P3D(7, 8, 9), V3D(), P2D(3, 2), RGBAColor(), 0, 0, 0);
    in.addVertex(P3D(1, 1, 1), V3D(), P2D(12, 0), RGBAColor(), 0, 0, 0);  // outside the grid
    test::KexCapture cap;
    RegularApproxGrid g(10, 4, &in, new RectangleDomain2D(P2D(0, 0), P2D(9, 3)));
    ASSERT_NE(g.getSamples(), nullptr);
    EXPECT_EQ(g.getSamples()->getNumVertices(), 40);
    EXPECT_EQ(g.getSamples()->getP3D(23), P3D(7, 8, 9));
    EXPECT_EQ(g.getSamples()->getExtra(23), 1);
    EXPECT_EQ(g.getSamples()->getExtra(22), 0);
    EXPECT_TRUE(cap.contains("1 vertices lie outside"));

    GrVertexArray plain(4, 0, 3);
    RegularApproxGrid none(2, 2, &plain, nullptr);
    EXPECT_TRUE(cap.has(4, "no UV-chanal for constructor"));
    EXPECT_EQ(none.getSamples(), nullptr);
}

TEST(RegularApproxGrid, InactiveSamplesAreNeverCandidates) {
    // A spike in the middle of a flat 5 x 5 grid; the structure uses the
    // samples without owning them.
    GrVertexArray samples(25, GRV_EXTRA, 3);
    for (int r = 0; r < 5; ++r)
        for (int c = 0; c < 5; ++c) {
            samples.setP3D(c + 5 * r, P3D(c, r, (c == 2 && r == 2) ? 5.0 : (c == 1 && r == 3) ? 1.0 : 0.0));
            samples.setExtra(c + 5 * r, 1);
        }
    RectangleDomain2D domain(P2D(0, 0), P2D(4, 4));
    RefCounter_addRef(&domain);  // held by the test
    auto holds = [](Mesh2D* mesh, const P2D& p) {
        GrVertexArray* va = mesh->getVertexArray();
        for (int i = 0; i < va->getNumVertices(); ++i)
            if (va->getP2D(i) == p) return true;
        return false;
    };
    test::KexCapture cap;
    {
        RegularApproxGrid g(5, 5, 1.0, 1.0, P2D(0, 0), &samples, &domain);
        ASSERT_EQ(g.approximate(0.5, 0, nullptr), 1);
        EXPECT_TRUE(holds(g.getTriangulation(), P2D(2, 2)));
        EXPECT_TRUE(holds(g.getTriangulation(), P2D(1, 3)));
    }
    samples.setExtra(12, 0);
    {
        RegularApproxGrid g(5, 5, 1.0, 1.0, P2D(0, 0), &samples, &domain);
        ASSERT_EQ(g.approximate(0.5, 0, nullptr), 1);
        EXPECT_FALSE(holds(g.getTriangulation(), P2D(2, 2)));
        ASSERT_TRUE(holds(g.getTriangulation(), P2D(1, 3)));
        GrVertexArray* va = g.getTriangulation()->getVertexArray();
        // The worst active sample comes first; alpha holds its error.
        ASSERT_GE(va->getNumVertices(), 5);
        EXPECT_EQ(va->getP2D(4), P2D(1, 3));
        EXPECT_NEAR(va->getAlpha(4), 1.0, 1e-6);
        EXPECT_NEAR(va->getAlpha(0), -100.0, 1e-6);
    }
}

TEST(RegularApproxGrid, FullResolutionTriangles) {
    auto g = unitGrid(3, 2, [](double u, double v) { return u * v; });
    std::unique_ptr<PointerArray> list(g->getTriangles());
    ASSERT_EQ(list->count, 4);
    auto* t1 = static_cast<ApproxTriangle*>(list->items[1]);
    EXPECT_EQ(t1->param.v0, P2D(0, 0));
    EXPECT_EQ(t1->param.v1, P2D(0.5, 1));
    EXPECT_EQ(t1->param.v2, P2D(0, 1));
    EXPECT_EQ(t1->space.v1, P3D(0.5, 1, 0.5));
    for (int i = 0; i < list->count; ++i) delete static_cast<ApproxTriangle*>(list->items[i]);
}

TEST(ApproxStruct, BaseHooksAndDebugOutput) {
    ApproxStruct base;
    P2D p;
    GrVertex v;
    int idx[3];
    {
        test::KexCapture cap;
        EXPECT_EQ(base.getMax(nullptr, p, v, idx), 0.0);
        EXPECT_EQ(base.getMaxFlip(), P2D(0, 0));
        base.initializeAdapMesh();
        EXPECT_TRUE(cap.has(4, "ApproxStruct::getMax - virtual function"));
        EXPECT_TRUE(cap.has(4, "ApproxStruct::getMaxFlip -- virtual , non implemented"));
        EXPECT_TRUE(cap.has(4, "ApproxStruct::initializeAdapMesh -- NULL - Pointer"));
        cap.clear();
        EXPECT_EQ(base.approximate(0.1, 0, nullptr), 0);
        EXPECT_TRUE(cap.contains("No triangulation"));
    }

    VnD counter(4);
    base.addVertexValue(GrVertex(P3D(1, 2, 3)), &counter);
    base.candidateQueued(P2D(0, 0), &counter);
    EXPECT_EQ(counter[0], 2.0);
    EXPECT_EQ(base.knownValues.count, 1);

    // Debug steps go to a fresh folder in the temporary folder, never to the
    // current one.
    test::TempDir tmp;
    const char* old = std::getenv("TMPDIR");
    const std::string saved = old ? old : "";
    setenv("TMPDIR", tmp.path().c_str(), 1);
    auto g = unitGrid(5, 5, [](double u, double v) { return u * u + v; });
    g->debugFlag = 1;
    test::KexCapture cap;
    {
        test::KexCapture cap;
        ASSERT_EQ(g->approximate(0.01, 0, nullptr), 1);
    }
    if (old)
        setenv("TMPDIR", saved.c_str(), 1);
    else
        unsetenv("TMPDIR");
    const std::filesystem::path dir = g->debugFolder();
    ASSERT_FALSE(dir.empty());
    EXPECT_EQ(dir.parent_path(), std::filesystem::path(tmp.path()));
    EXPECT_TRUE(std::filesystem::exists(dir / "searchDebug_0000"));
    EXPECT_FALSE(std::filesystem::exists("searchDebug_0000"));
}

}  // namespace

namespace {

TEST(RegularApproxGrid, SurfaceApproximationRefinesTheParameterMesh) {
    test::KexCapture cap;
    struct Case {
        const char* name;
        test::FunctionSurface::Function f;
    };
    const Case cases[] = {
        {"plane", [](double u, double v) { return P3D(u, v, 0.5 * u + 0.25 * v); }},
        {"paraboloid", [](double u, double v) { return P3D(u, v, u * u + v * v); }},
    };
    int vertices[2] = {0, 0};
    for (int k = 0; k < 2; ++k) {
        test::FunctionSurface s(P2D(0, 0), P2D(1, 1), cases[k].f);
        test::KexCapture cap;
        std::unique_ptr<RegularApproxGrid> g(s.createRegularApproxGrid(0.005, 0.0));
        ASSERT_NE(g, nullptr) << cases[k].name;
        g->setDomain(s.getDomain());
        ASSERT_EQ(g->approximate(0.01, 0, s.getParamMesh()), 1) << cases[k].name;
        EXPECT_EQ(g->getTriangulation(), s.getParamMesh());
        EXPECT_EQ(g->ownsTriangulation, 0);
        vertices[k] = s.getParamMesh()->getVertexArray()->getNumVertices();
        EXPECT_EQ(g->getValues()->getNumVertices(), vertices[k]);
        // Every value is the surface point at its vertex, up to the
        // interpolation between samples (the grid is built for tol / 2).
        for (int i = 0; i < vertices[k]; ++i) {
            const P2D p = s.getParamMesh()->getVertex(i);
            EXPECT_LT(distance(g->getValues()->getP3D(i), s.getPoint(p)), 0.005) << cases[k].name << " " << i;
        }
        g->setDomain(nullptr);
    }
    EXPECT_GT(vertices[1], vertices[0]);
}

}  // namespace

namespace {

// A square whose border polyline (edge id 1) runs through five vertices of
// which the start triangulation uses only the four corners.
ConstrDelMesh2D* squareWithBorderVertex() {
    GrVertexArray va(0, GRV_EXTRA, 2);
    const P2D ring[5] = {P2D(0, 0), P2D(0.5, 0), P2D(1, 0), P2D(1, 1), P2D(0, 1)};
    for (const P2D& p : ring) va.addVertex(P3D(p.x, p.y, 0), V3D(), P2D(), RGBAColor(), 0, 0, 1);
    DelaunayMesh2D start(va, 0, 2, 3, 2);
    PointerArray created, removed;
    EXPECT_EQ(start.insertVertex(4, &created, &removed, nullptr), 4);
    auto* mesh = new ConstrDelMesh2D();
    mesh->fromTriangulation(start);
    return mesh;
}

TEST(ApproxStruct, BorderVerticesJoinTheTriangulation) {
    std::unique_ptr<ConstrDelMesh2D> mesh(squareWithBorderVertex());
    auto g = unitGrid(5, 5, [](double u, double v) { return u * v; });
    g->collectEdgeVertices(mesh.get());
    ASSERT_EQ(g->edgeVertices.count, 5);
    g->markInsertedEdgeVertices(mesh.get());
    EXPECT_EQ(static_cast<ApproxEdgeVertex*>(g->edgeVertices.items[1])->inserted, -1);
    EXPECT_EQ(static_cast<ApproxEdgeVertex*>(g->edgeVertices.items[2])->inserted, 2);
    {
        test::KexCapture cap;
        EXPECT_EQ(g->insertEdgeVertex(2, mesh.get(), nullptr), -1);
        EXPECT_TRUE(cap.has(4, "Point already inserted!"));
    }
    // A loose tolerance: only the border vertex is added.
    test::KexCapture cap;
    ASSERT_EQ(g->approximate(10.0, 0, mesh.get()), 1);
    EXPECT_EQ(static_cast<ApproxEdgeVertex*>(g->edgeVertices.items[1])->inserted, 1);
    int triangles = 0, usesVertex1 = 0;
    for (int i = 0; i < mesh->elementCount(); ++i) {
        const MeshEl* t = mesh->element(i);
        if (!t || t->deleted) continue;
        ++triangles;
        usesVertex1 += t->indexOfVertex(1) >= 0;
    }
    EXPECT_EQ(triangles, 3);
    EXPECT_GE(usesVertex1, 2);
    GrVertexArray* va = mesh->getVertexArray();
    EXPECT_EQ(g->getValues()->getNumVertices(), va->getNumVertices());
    EXPECT_NEAR(va->getAlpha(va->getNumVertices() - 1), -50.0, 1e-6);
}

}  // namespace

namespace {

const Height kBump = [](double u, double v) {
    return std::exp(-20.0 * ((u - 0.4) * (u - 0.4) + (v - 0.6) * (v - 0.6)));
};

TEST(ApproxStruct, FrequentHeapCleanUpsKeepTheResult) {
    auto reference = unitGrid(17, 17, kBump);
    auto g = unitGrid(17, 17, kBump);
    g->heapPeriod = 3;
    test::KexCapture cap;
    ASSERT_EQ(reference->approximate(0.02, 0, nullptr), 1);
    ASSERT_EQ(g->approximate(0.02, 0, nullptr), 1);
    EXPECT_TRUE(cap.has(1, " zaehler : 3  Heapsize : "));
    EXPECT_EQ(g->getTriangulation()->getVertexArray()->getNumVertices(),
              reference->getTriangulation()->getVertexArray()->getNumVertices());
    EXPECT_LE(worstSampleError(*g), 0.02 * (1 + 1e-6));
}

TEST(ApproxStruct, ShapeFilterStopsRefinement) {
    // Every triangle has an angle below 70 degrees: only the start triangles
    // (examined without the filter) are refined. The first insertion
    // replaces both of them, so one point is added, whatever the errors.
    auto g = unitGrid(17, 17, kBump);
    g->shapeFilter = 1;
    g->minAngleLimit = 70.0;
    test::KexCapture cap;
    ASSERT_EQ(g->approximate(0.001, 0, nullptr), 1);
    EXPECT_EQ(g->getTriangulation()->getVertexArray()->getNumVertices(), 5);

    // A circumradius limit above every triangle's radius filters nothing.
    auto h = unitGrid(17, 17, kBump);
    h->shapeFilter = 2;
    h->circumradiusLimit = 10.0;
    test::KexCapture quiet;
    ASSERT_EQ(h->approximate(0.02, 0, nullptr), 1);
    EXPECT_LE(worstSampleError(*h), 0.02 * (1 + 1e-6));
}

TEST(ApproxStruct, AttractorPath) {
    test::TempDir tmp;
    const std::string path = tmp.file("path.txt");
    test::writeFile(path, "100 200\n150 250\n300 200\n");
    ApproxStruct a;
    const BBox2D box(P2D(100, 200), P2D(200, 300));
    {
        test::KexCapture cap;
        ASSERT_TRUE(a.loadAttractorPath(path.c_str(), box, 10.0, 30.0, 0.001));
        EXPECT_TRUE(cap.has(1, "Path contains points outside bounding box."));
    }
    ASSERT_NE(a.attractorPath, nullptr);
    ASSERT_EQ(a.attractorPath->getNumVertices(), 3);
    EXPECT_EQ(a.attractorPath->getP2D(1), P2D(0.5, 0.5));
    EXPECT_EQ(a.attractorPath->getP2D(2), P2D(2, 0));  // kept though outside
    EXPECT_DOUBLE_EQ(a.innerDistance, 0.1);
    EXPECT_DOUBLE_EQ(a.outerDistance, 0.3);

    struct Case {
        P2D p;
        double allowed;
    };
    const Case cases[] = {
        {P2D(0.5, 0.5), 0.001},   // on the path
        {P2D(0.5, 0.6), 0.001},   // inner band
        {P2D(0.5, 0.7), 0.0505},  // half way between the bands
        {P2D(0.5, 0.9), 0.1},     // beyond the outer distance
    };
    for (const Case& c : cases) EXPECT_NEAR(a.allowedError(c.p, 0.1), c.allowed, 1e-9) << c.p.y;

    ApproxStruct b;
    EXPECT_FALSE(b.loadAttractorPath(tmp.file("missing.txt").c_str(), box, 10.0, 30.0, 0.001));
    test::KexCapture cap;
    const double nan = std::numeric_limits<double>::quiet_NaN();
    EXPECT_FALSE(b.loadAttractorPath(path.c_str(), box, 10.0, 30.0, 0.0));
    EXPECT_FALSE(b.loadAttractorPath(path.c_str(), box, 10.0, 30.0, nan));
    EXPECT_FALSE(b.loadAttractorPath(path.c_str(), BBox2D(P2D(0, 0), P2D(0, 1)), 10.0, 30.0, 0.01));
    EXPECT_EQ(cap.count(), 3u);
    EXPECT_EQ(b.attractorPath, nullptr);
    EXPECT_DOUBLE_EQ(b.allowedError(P2D(0, 0), 0.1), 0.1);
}

TEST(ApproxStruct, AttractorPathNumbersHaveADecimalPointWhateverTheLocale) {
    test::GermanLocale german;
    ASSERT_TRUE(german.active());
    test::TempDir tmp;
    const std::string good = tmp.file("good.txt");
    const BBox2D box(P2D(100, 200), P2D(200, 300));
    // Any blanks between the numbers, CR LF line ends, no line end at the end.
    test::writeFile(good, "100.5 200.25\n  150 250.75\r\n199.5\t299");
    ApproxStruct a;
    ASSERT_TRUE(a.loadAttractorPath(good.c_str(), box, 10.0, 30.0, 0.001));
    ASSERT_EQ(a.attractorPath->getNumVertices(), 3);
    const P2D expected[] = {P2D(0.005, 0.0025), P2D(0.5, 0.5075), P2D(0.995, 0.99)};  // (v - min) / 100
    for (int i = 0; i < 3; ++i) {
        EXPECT_NEAR(a.attractorPath->getP2D(i).x, expected[i].x, 1e-7) << i;
        EXPECT_NEAR(a.attractorPath->getP2D(i).y, expected[i].y, 1e-7) << i;
    }

    // A file that yields no path fails with a report and keeps no path.
    struct Case {
        const char* text;
        const char* report;
    };
    const Case cases[] = {
        {"", "No points in attractor path"},
        {" \n\n", "No points in attractor path"},
        {"100,5 200,25\n", "Unreadable point 1 in attractor path"},  // decimal commas
        {"100 200\n150\n", "Unreadable point 2 in attractor path"},  // a lone number
        {"100 200\n150 x\n", "Unreadable point 2 in attractor path"},
        {"100 200\n1e999 250\n", "Unreadable point 2 in attractor path"},  // overflow
        {"100 200\nnan 250\n", "Unreadable point 2 in attractor path"},
    };
    const std::string bad = tmp.file("bad.txt");
    for (const Case& c : cases) {
        test::writeFile(bad, c.text);
        ApproxStruct b;
        ASSERT_TRUE(b.loadAttractorPath(good.c_str(), box, 10.0, 30.0, 0.001));
        test::KexCapture cap;
        EXPECT_FALSE(b.loadAttractorPath(bad.c_str(), box, 10.0, 30.0, 0.001)) << c.text;
        EXPECT_TRUE(cap.has(4, c.report)) << c.text;
        EXPECT_EQ(b.attractorPath, nullptr) << c.text;
        EXPECT_DOUBLE_EQ(b.allowedError(P2D(0.5, 0.5), 0.1), 0.1) << c.text;
    }
}

}  // namespace

namespace {

TEST(RegularApproxGrid, SmallTriangleExaminesOneSample) {
    // Corners that all round to sample (2, 2), which is the only one raised.
    auto g = unitGrid(5, 5, [](double u, double v) { return (u == 0.5 && v == 0.5) ? 1.0 : 0.0; });
    const double h = 0.25;  // cell size
    DelaunayMesh2D mesh(P2D(1.9 * h, 1.9 * h), P2D(2.1 * h, 1.95 * h), P2D(2.0 * h, 2.1 * h), 2);
    GrVertexArray values(3, GRV_EXTRA, 3);
    for (int i = 0; i < 3; ++i) {
        const P2D p = mesh.getVertex(i);
        values.setP3D(i, P3D(p.x, p.y, 0));
    }
    g->setMesh(&mesh, &values);
    g->edgeScan = 0;
    g->debugFlag = 1;
    g->debugMesh.setVertexArray(new GrVertexArray(0, GRV_ALPHA, 2));
    MeshEl* t = nullptr;
    for (int i = 0; i < mesh.elementCount() && !t; ++i)
        if (mesh.element(i) && !mesh.element(i)->isBorder) t = mesh.element(i);
    ASSERT_NE(t, nullptr);
    P2D p;
    GrVertex v;
    int idx[3];
    EXPECT_NEAR(g->getMax(t, p, v, idx), 1.0, 1e-6);
    EXPECT_EQ(p, P2D(0.5, 0.5));
    EXPECT_EQ(g->debugMesh.getVertexArray()->getNumVertices(), 1);
    for (int k = 0; k < 3; ++k) EXPECT_EQ(g->cornerCells[2 * k], 2);

    // The edges of a triangle on the border of the triangulation are not
    // scanned: again the one sample only.
    g->edgeScan = 1;
    EXPECT_NEAR(g->getMax(t, p, v, idx), 1.0, 1e-6);
    EXPECT_EQ(g->debugMesh.getVertexArray()->getNumVertices(), 2);
    g->debugFlag = 0;
    g->setMesh(nullptr, nullptr);
}

}  // namespace
