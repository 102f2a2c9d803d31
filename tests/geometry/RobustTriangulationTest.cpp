// Delaunay meshes of point sets at map scales, checked with CGAL's exact
// predicates: random points in a 0.003 x 0.003 square (about 300 m when the
// coordinates are degrees), lattices and cocircular sets scaled down and
// shifted to degree-like offsets. Every construction (incremental insertion
// with and without search grid, advancing front over both structures, plane
// sweep, wall algorithm) must give a valid mesh whose triangles all turn the
// mesh's way, whose border is the convex hull of all input points, whose
// every edge is locally Delaunay (which makes the whole mesh Delaunay) and
// which loses no vertex other than exact duplicates.

#include "geometry/meshes/GrVertexArray.h"
#include "geometry/triangulation/DelaunayMesh2D.h"

#include "tests/geometry/TriangulationTestSupport.h"
#include "tests/support/KexCapture.h"

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#pragma GCC diagnostic ignored "-Wunused-parameter"
#include <CGAL/Exact_predicates_inexact_constructions_kernel.h>
#pragma GCC diagnostic pop

#include <cmath>
#include <map>
#include <random>
#include <set>
#include <string>
#include <vector>

using namespace tritest;

namespace {

using K = CGAL::Exact_predicates_inexact_constructions_kernel;

K::Point_2 cg(const P2D& p) { return K::Point_2(p.x, p.y); }

int exactOrient(const P2D& a, const P2D& b, const P2D& c) {
    return static_cast<int>(CGAL::orientation(cg(a), cg(b), cg(c)));
}

// +1 strictly inside the circle of the counter-clockwise triangle a, b, c.
int exactInCircle(const P2D& a, const P2D& b, const P2D& c, const P2D& d) {
    return static_cast<int>(CGAL::side_of_oriented_circle(cg(a), cg(b), cg(c), cg(d)));
}

const char* methodName(int method) {
    static const char* names[] = {"insertion",           "insertion over a search grid",
                                  "front over the grid", "front over the matrix",
                                  "plane sweep",         "wall algorithm"};
    return names[method];
}

// Empty when the mesh of `va` passes every exact check (the mesh is
// counter-clockwise); otherwise what failed first.
std::string exactCheck(TriangleMesh2D& mesh, const GrVertexArray& va) {
    if (!mesh.getVertexArray()) return "no vertex array";
    const std::string structure = validate(mesh);
    if (!structure.empty()) return structure;
    auto at = [&](int v) { return mesh.getVertexArray()->getP2D(v); };
    const int n = va.getNumVertices();
    std::vector<char> used(static_cast<size_t>(mesh.getVertexArray()->getNumVertices()), 0);
    const std::vector<MeshEl*> tris = liveTriangles(mesh);
    for (MeshEl* t : tris) {
        const P2D a = at(t->getVertex(0)), b = at(t->getVertex(1)), c = at(t->getVertex(2));
        if (exactOrient(a, b, c) != 1) return "triangle not counter-clockwise";
        for (int k = 0; k < 3; ++k) used[static_cast<size_t>(t->getVertex(k))] = 1;
        for (int k = 0; k < 3; ++k) {
            const EdgeRef r = t->getNeighbour(k);
            if (!r.elem || r.elem->isBorder) continue;
            const P2D d = at(r.elem->getVertex((r.edge + 2) % 3));
            if (exactInCircle(a, b, c, d) == 1) return "edge not locally Delaunay";
        }
    }
    // Lost vertices: each input vertex is used or repeats a used position.
    std::map<std::pair<double, double>, int> usedAt;
    for (int v = 0; v < n; ++v)
        if (used[static_cast<size_t>(v)]) usedAt[{va.getP2D(v).x, va.getP2D(v).y}] = v;
    int usedCount = 0;
    for (int v = 0; v < n; ++v) {
        if (used[static_cast<size_t>(v)]) {
            ++usedCount;
            continue;
        }
        if (!usedAt.count({va.getP2D(v).x, va.getP2D(v).y})) return "vertex " + std::to_string(v) + " lost";
    }
    // One border, convex, holding every input point.
    if (mesh.borderList().count != 1) return "not one border element";
    auto* border = static_cast<MeshEl*>(mesh.borderList().items[0]);
    const int m = border->vertexCount();
    for (int k = 0; k < m; ++k) {
        // The border runs clockwise around a counter-clockwise mesh.
        const P2D p = at(border->getVertex(k)), q = at(border->getVertex((k + 1) % m)),
                  r = at(border->getVertex((k + 2) % m));
        if (exactOrient(p, q, r) == 1) return "border not convex";
        for (int v = 0; v < n; ++v)
            if (exactOrient(p, q, va.getP2D(v)) == 1) return "input vertex outside the border";
    }
    // Euler: a triangulation of V vertices with B on its border has
    // 2V - B - 2 triangles; overlapping or missing triangles break it.
    if (static_cast<int>(tris.size()) != 2 * usedCount - m - 2) return "triangle count does not match";
    return "";
}

std::string buildAndCheck(const GrVertexArray& va, int method) {
    test::KexCapture quiet;
    DelaunayMesh2D mesh(va, 2, method);
    return exactCheck(mesh, va);
}

GrVertexArray randomSquare(unsigned seed, P2D origin, double side, int n) {
    std::mt19937 rng(seed);
    std::uniform_real_distribution<double> u(0.0, side);
    GrVertexArray va(0, 0, 2);
    for (int i = 0; i < n; ++i) va.AddVert(P2D(origin.x + u(rng), origin.y + u(rng)));
    return va;
}

GrVertexArray lattice(P2D origin, double step, int nx, int ny) {
    GrVertexArray va(0, 0, 2);
    for (int i = 0; i < nx; ++i)
        for (int j = 0; j < ny; ++j) va.AddVert(P2D(origin.x + i * step, origin.y + j * step));
    return va;
}

// Points on one circle: the 12 integer points of x^2 + y^2 = 25 and 65^2
// (exactly cocircular before the shift), scaled and shifted, plus its centre.
GrVertexArray cocircular(P2D origin, double scale) {
    const int pts[][2] = {{65, 0},    {63, 16},   {60, 25},   {56, 33},   {52, 39},   {39, 52},
                          {33, 56},   {25, 60},   {16, 63},   {0, 65},    {-16, 63},  {-25, 60},
                          {-33, 56},  {-39, 52},  {-52, 39},  {-56, 33},  {-60, 25},  {-63, 16},
                          {-65, 0},   {-63, -16}, {-60, -25}, {-56, -33}, {-52, -39}, {-39, -52},
                          {-33, -56}, {-25, -60}, {-16, -63}, {0, -65},   {16, -63},  {25, -60},
                          {33, -56},  {39, -52},  {52, -39},  {56, -33},  {60, -25},  {63, -16}};
    GrVertexArray va(0, 0, 2);
    for (const auto& p : pts) va.AddVert(P2D(origin.x + scale * p[0], origin.y + scale * p[1]));
    va.AddVert(origin);
    return va;
}

// A ring of n points on a circle, rounded to floats: nearly cocircular.
GrVertexArray ring(P2D centre, double radius, int n) {
    GrVertexArray va(0, 0, 2);
    for (int i = 0; i < n; ++i) {
        const double t = 6.283185307179586 * i / n;
        va.AddVert(P2D(centre.x + radius * std::cos(t), centre.y + radius * std::sin(t)));
    }
    return va;
}

}  // namespace

TEST(RobustTriangulation, RandomPointsInATinySquare) {
    // 400 points in a 0.003 square at a degree-like origin, 20 seeds.
    for (int method = 0; method <= 5; ++method)
        for (unsigned seed = 1; seed <= 20; ++seed) {
            const GrVertexArray va = randomSquare(seed, P2D(9.0, 47.0), 0.003, 400);
            EXPECT_EQ(buildAndCheck(va, method), "") << methodName(method) << ", seed " << seed;
        }
}

TEST(RobustTriangulation, RandomPointsNearTheOrigin) {
    // The same square without offset, and a still smaller one.
    for (int method = 0; method <= 5; ++method)
        for (unsigned seed = 1; seed <= 5; ++seed) {
            EXPECT_EQ(buildAndCheck(randomSquare(seed, P2D(0, 0), 0.003, 400), method), "")
                << methodName(method) << ", seed " << seed;
            EXPECT_EQ(buildAndCheck(randomSquare(seed, P2D(1e-4, 2e-4), 1e-5, 200), method), "")
                << methodName(method) << ", small square, seed " << seed;
        }
}

TEST(RobustTriangulation, LatticesScaledDownAndShifted) {
    struct Case {
        P2D origin;
        double step;
        int nx, ny;
    };
    const Case cases[] = {
        {P2D(9.0, 47.0), 0.003 / 19, 20, 20},
        {P2D(9.0, 47.0), 0.0001, 13, 7},
        {P2D(0.0, 0.0), 1e-5, 15, 15},
        {P2D(-71.0625, 42.25), 1.0 / 8192, 12, 12},
    };
    for (int method = 0; method <= 5; ++method)
        for (const Case& c : cases)
            EXPECT_EQ(buildAndCheck(lattice(c.origin, c.step, c.nx, c.ny), method), "")
                << methodName(method) << ", step " << c.step << " at " << c.origin.x;
}

TEST(RobustTriangulation, CocircularSetsScaledDownAndShifted) {
    for (int method = 0; method <= 5; ++method) {
        // Exactly cocircular (power-of-two scale, exact offsets).
        EXPECT_EQ(buildAndCheck(cocircular(P2D(9.0, 47.0), 1.0 / 65536), method), "")
            << methodName(method) << ", exact circle";
        // Not exactly representable: nearly cocircular after rounding.
        EXPECT_EQ(buildAndCheck(cocircular(P2D(9.0, 47.0), 0.0015 / 65), method), "")
            << methodName(method) << ", rounded circle";
        EXPECT_EQ(buildAndCheck(ring(P2D(9.0015, 47.0015), 0.0015, 64), method), "")
            << methodName(method) << ", ring of 64";
        EXPECT_EQ(buildAndCheck(ring(P2D(0.0, 0.0), 1e-5, 50), method), "")
            << methodName(method) << ", tiny ring";
    }
}

namespace {

// A closed star polygon of k corners around a centre, as loop corners
// appended to the vertex array; answers the loop (a MeshElN of their
// indices).
MeshElN* appendStar(GrVertexArray& va, P2D centre, double r, int k) {
    auto* loop = new MeshElN(k);
    for (int i = 0; i < k; ++i) {
        const double t = 6.283185307179586 * i / k, rr = i % 2 ? 0.45 * r : r;
        loop->setVertex(i, va.getNumVertices());
        va.AddVert(P2D(centre.x + rr * std::cos(t), centre.y + rr * std::sin(t)));
    }
    return loop;
}

// Empty when every loop edge is an edge of the mesh, every triangle turns
// counter-clockwise, and for an incremental mesh (`inserted`) every loop edge
// is flagged on both sides and every unflagged edge between two triangles is
// locally Delaunay; all decided exactly. (The advancing front respects its
// constraints without flagging them, and its triangles beside them need not
// be Delaunay at any scale.)
std::string constrainedCheck(DelaunayMesh2D& mesh, const MeshElN& loop, bool inserted) {
    const std::string structure = validate(mesh);
    if (!structure.empty()) return structure;
    auto at = [&](int v) { return mesh.getVertexArray()->getP2D(v); };
    std::map<std::pair<int, int>, int> flags;
    for (MeshEl* t : liveTriangles(mesh)) {
        const P2D a = at(t->getVertex(0)), b = at(t->getVertex(1)), c = at(t->getVertex(2));
        if (exactOrient(a, b, c) != 1) return "triangle not counter-clockwise";
        for (int k = 0; k < 3; ++k) {
            const EdgeRef r = t->getNeighbour(k);
            flags[{t->getVertex(k), t->getVertex((k + 1) % 3)}] = r.flag;
            if (!inserted || !r.elem || r.elem->isBorder || r.flag) continue;
            if (exactInCircle(a, b, c, at(r.elem->getVertex((r.edge + 2) % 3))) == 1)
                return "unconstrained edge not locally Delaunay";
        }
    }
    const int k = loop.vertexCount();
    for (int i = 0; i < k; ++i) {
        const int u = loop.getVertex(i), v = loop.getVertex((i + 1) % k);
        auto it = flags.find({u, v});
        if (it == flags.end()) it = flags.find({v, u});
        if (it == flags.end()) return "loop edge " + std::to_string(i) + " missing";
        if (inserted && !it->second) return "loop edge " + std::to_string(i) + " not constrained";
    }
    return "";
}

}  // namespace

TEST(RobustTriangulation, ConstrainedLoopInATinySquare) {
    // Random points in the 0.003 square at (9, 47) with a star-shaped loop
    // of constrained edges through them: inserted edge by edge into the
    // incremental mesh (method 0) and respected by the advancing front
    // (methods 2 and 3).
    for (int method : {0, 2, 3})
        for (unsigned seed = 1; seed <= 10; ++seed) {
            GrVertexArray va = randomSquare(seed, P2D(9.0, 47.0), 0.003, 300);
            MeshElN* loop = appendStar(va, P2D(9.0015, 47.0015), 0.0012, 14);
            PointerArray loops;
            loops.append(loop);
            {
                test::KexCapture quiet;
                DelaunayMesh2D mesh(va, loops, 2, method);
                EXPECT_EQ(constrainedCheck(mesh, *loop, method == 0), "")
                    << methodName(method) << ", seed " << seed;
            }
            delete loop;
        }
}

TEST(RobustTriangulation, MapCoordinatesSnapToTheFloatLattice) {
    // A 10 x 10 grid of 0.2 m spacing at Gauss-Krueger coordinates: stored
    // as floats the eastings snap to 0.25 m and the northings to 0.5 m, so
    // nearer points become duplicates; relative to a local origin all 100
    // stay apart. Both meshes are exact triangulations of what is stored.
    GrVertexArray map(0, 0, 2), local(0, 0, 2);
    for (int i = 0; i < 10; ++i)
        for (int j = 0; j < 10; ++j) {
            map.AddVert(P2D(3500000.0 + 0.2 * i, 5500000.0 + 0.2 * j));
            local.AddVert(P2D(0.2 * i, 0.2 * j));
        }
    EXPECT_EQ(map.getP2D(1).y, 5500000.0);  // 0.2 m north rounds back down
    EXPECT_EQ(map.getP2D(10).x, 3500000.25);
    for (int method : {0, 2, 4}) {
        test::KexCapture quiet;
        DelaunayMesh2D inMap(map, 2, method), inLocal(local, 2, method);
        EXPECT_EQ(exactCheck(inMap, map), "") << methodName(method);
        EXPECT_EQ(exactCheck(inLocal, local), "") << methodName(method);
        std::set<int> usedMap, usedLocal;
        for (MeshEl* t : liveTriangles(inMap))
            for (int k = 0; k < 3; ++k) usedMap.insert(t->getVertex(k));
        for (MeshEl* t : liveTriangles(inLocal))
            for (int k = 0; k < 3; ++k) usedLocal.insert(t->getVertex(k));
        // 0, 0.2, ..., 1.8 m snap to 8 eastings (multiples of 0.25 m) and 5
        // northings (multiples of 0.5 m).
        EXPECT_EQ(usedMap.size(), 40u) << methodName(method);
        EXPECT_EQ(usedLocal.size(), 100u) << methodName(method);
    }
}
