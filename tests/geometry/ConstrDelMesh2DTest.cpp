#include "geometry/triangulation/ConstrDelMesh2D.h"

#include "geometry/core/Tr2D.h"
#include "geometry/meshes/Mesh2D.h"
#include "geometry/meshes/MeshElement.h"
#include "tests/geometry/TriangulationTestSupport.h"
#include "tests/support/KexCapture.h"

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#pragma GCC diagnostic ignored "-Wunused-parameter"
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"
#include <CGAL/Constrained_Delaunay_triangulation_2.h>
#include <CGAL/Exact_predicates_inexact_constructions_kernel.h>
#include <CGAL/Triangulation_face_base_with_info_2.h>
#include <CGAL/Triangulation_vertex_base_with_info_2.h>
#pragma GCC diagnostic pop

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <list>
#include <map>
#include <memory>
#include <random>
#include <vector>

using namespace tritest;

namespace {

double coveredArea(TriangleMesh2D& m)
{
    double a = 0.0;
    for (MeshEl* t : liveTriangles(m)) {
        Tr2D tr(MeshView::at(m, t->getVertex(0)), MeshView::at(m, t->getVertex(1)), MeshView::at(m, t->getVertex(2)));
        a += std::fabs(tr.signedArea());
    }
    return a;
}

int edgeFlag(TriangleMesh2D& m, int a, int b)
{
    for (MeshEl* t : liveTriangles(m))
        for (int i = 0; i < 3; ++i)
            if ((t->getVertex(i) == a && t->getVertex((i + 1) % 3) == b) ||
                (t->getVertex(i) == b && t->getVertex((i + 1) % 3) == a))
                return t->getNeighbour(i).flag;
    return -1;
}

// Outer square 10 x 10 (counter-clockwise), square hole 4 x 4 (clockwise),
// as a vertex array and the two loops.
struct SquareWithHole {
    GrVertexArray va{0, 0, 2};
    std::vector<std::unique_ptr<MeshElN>> owned;
    PointerArray loops;

    explicit SquareWithHole(int extraPoints = 0)
    {
        for (P2D p : {P2D(0, 0), P2D(10, 0), P2D(10, 10), P2D(0, 10), P2D(3, 3), P2D(3, 7), P2D(7, 7), P2D(7, 3)})
            va.AddVert(p);
        kex::srand(9);
        for (int i = 0; i < extraPoints; ++i) {
            const P2D p(0.5 + 9.0 * kex::randomUnit(), 0.5 + 9.0 * kex::randomUnit());
            if (p.x > 2.5 && p.x < 7.5 && p.y > 2.5 && p.y < 7.5)
                continue;
            va.AddVert(p);
        }
        owned.emplace_back(new MeshElN(0, 1, 2, 3));
        owned.emplace_back(new MeshElN(4, 5, 6, 7));
        for (auto& l : owned)
            loops.append(l.get());
    }

    // A mesh whose elements are the loops, closed by border elements.
    std::unique_ptr<Mesh2D> polygonMesh() const
    {
        auto m = std::make_unique<Mesh2D>();
        m->setVertexArray(new GrVertexArray(va));
        for (const auto& l : owned)
            m->elementList().append(new MeshElN(*l));
        m->establishNeighbourInfos(0);
        return m;
    }
};

}  // namespace

TEST(ConstrDelMesh2D, RectangleBorderIsConstrained)
{
    ConstrDelMesh2D mesh(P2D(0, 0), P2D(4, 2), 2, 2, 2);
    EXPECT_EQ(validate(mesh), "");
    ASSERT_EQ(liveTriangles(mesh).size(), 2u);
    // Vertices: 0 (0,0), 1 (0,2), 2 (4,0), 3 (4,2); the diagonal joins 0 and 3.
    EXPECT_EQ(edgeFlag(mesh, 0, 1), 1);
    EXPECT_EQ(edgeFlag(mesh, 1, 3), 1);
    EXPECT_EQ(edgeFlag(mesh, 3, 2), 1);
    EXPECT_EQ(edgeFlag(mesh, 2, 0), 1);
    EXPECT_EQ(edgeFlag(mesh, 0, 3), 0);
}

TEST(ConstrDelMesh2D, OutsideTrianglesAreRemovedByParity)
{
    for (int parity : {0, 1}) {
        SCOPED_TRACE(parity);
        SquareWithHole shape(60);
        ConstrDelMesh2D mesh;
        ASSERT_EQ(mesh.triangulate(shape.va, shape.loops, 0), 1);
        EXPECT_NEAR(coveredArea(mesh), 100.0, 1e-9);
        mesh.removeOutsideTriangles(shape.va, shape.loops, parity);
        EXPECT_EQ(validate(mesh), "");
        EXPECT_NEAR(coveredArea(mesh), parity == 0 ? 84.0 : 16.0, 1e-9);
        EXPECT_EQ(mesh.isConvex, 0);
    }
}

TEST(ConstrDelMesh2D, FromMeshTriangulatesTheLoops)
{
    SquareWithHole shape;
    auto polygon = shape.polygonMesh();
    ConstrDelMesh2D mesh(*polygon, 1, 2);
    EXPECT_EQ(validate(mesh), "");
    EXPECT_EQ(liveTriangles(mesh).size(), 8u);
    EXPECT_NEAR(coveredArea(mesh), 84.0, 1e-9);

    ConstrDelMesh2D inserted;
    EXPECT_EQ(inserted.initFromBorder(*polygon, 2), 1);
    EXPECT_EQ(validate(inserted), "");
    EXPECT_EQ(liveTriangles(inserted).size(), 8u);
    EXPECT_NEAR(coveredArea(inserted), 84.0, 1e-9);

    ConstrDelMesh2D copied;
    EXPECT_EQ(copied.fromTriangulation(mesh), 1);
    EXPECT_EQ(validate(copied), "");
    EXPECT_EQ(edgeSet(copied), edgeSet(mesh));

    test::KexCapture cap;
    Mesh2D empty;
    ConstrDelMesh2D none;
    EXPECT_EQ(none.initFromMesh(empty, 0, 2), 0);
    EXPECT_TRUE(cap.has(4, "Cannot triangulate border of mesh"));
    cap.clear();
    EXPECT_EQ(none.initFromMesh(empty, 1, 2), 0);
    EXPECT_TRUE(cap.empty());
    EXPECT_EQ(none.initFromMesh(*polygon, 5, 2), 0);
}

TEST(ConstrDelMesh2D, TriangulatePolygonCutsEars)
{
    {
        GrVertexArray va(0, 0, 2);
        for (P2D p : {P2D(0, 0), P2D(5, 1), P2D(6, 4), P2D(1, 5)})
            va.AddVert(p);
        Mesh2D quad;
        quad.setVertexArray(new GrVertexArray(va));
        quad.elementList().append(new MeshElN(0, 1, 2, 3));
        quad.establishNeighbourInfos(0);
        ConstrDelMesh2D mesh;
        ASSERT_TRUE(mesh.triangulatePolygon(quad, 2, 2));
        EXPECT_EQ(validate(mesh), "");
        EXPECT_EQ(liveTriangles(mesh).size(), 2u);
    }
    for (short rule : {1, 2, 3, 4, 5}) {
        SCOPED_TRACE(rule);
        SquareWithHole shape;
        auto polygon = shape.polygonMesh();
        ConstrDelMesh2D mesh;
        ASSERT_TRUE(mesh.triangulatePolygon(*polygon, rule, 2));
        EXPECT_EQ(validate(mesh), "");
        EXPECT_EQ(liveTriangles(mesh).size(), 8u);
        EXPECT_NEAR(coveredArea(mesh), 84.0, 1e-9);
    }
}

TEST(ConstrDelMesh2D, LargePolygonWithOutsideRemoved)
{
    // A star-shaped polygon of 10^4 vertices around a point.
    const int n = 10000;
    GrVertexArray va(0, 0, 2);
    kex::srand(17);
    double polygonArea = 0.0;
    std::vector<P2D> pts;
    for (int i = 0; i < n; ++i) {
        const double phi = 2.0 * M_PI * i / n;
        const double rad = 50.0 + 30.0 * kex::randomUnit();
        pts.emplace_back(rad * std::cos(phi), rad * std::sin(phi));
        va.AddVert(pts.back());
    }
    for (int i = 0; i < n; ++i)
        polygonArea += cross(pts[i] - P2D(0, 0), pts[(i + 1) % n] - P2D(0, 0)) / 2.0;
    std::vector<int> idx(n);
    for (int i = 0; i < n; ++i)
        idx[i] = i;
    MeshElN loop(idx.data(), n);
    PointerArray loops;
    loops.append(&loop);

    // Delaunay insertion, the loop edges constrained one by one, then the
    // outside cut away.
    test::KexCapture cap;
    ConstrDelMesh2D mesh;
    ASSERT_EQ(mesh.insert(va), 1);
    mesh.buildVertexElList();
    for (int i = 0; i < n; ++i)
        ASSERT_GT(mesh.insertEdge(i, (i + 1) % n, nullptr, nullptr, nullptr), 0) << i;
    mesh.removeOutsideTriangles(va, loops, 0);
    EXPECT_EQ(validate(mesh), "");
    EXPECT_EQ(liveTriangles(mesh).size(), static_cast<size_t>(n - 2));
    EXPECT_NEAR(coveredArea(mesh), polygonArea, 1e-6 * polygonArea);
}

TEST(ConstrDelMesh2D, ReplaceEdgeRefusals)
{
    ConstrDelMesh2D mesh(P2D(0, 0), P2D(4, 4), 3, 3, 2);
    // Vertex (i, j) has index 3i + j: 0-3 is a border edge, 4 the centre, 8 the far corner.
    GrVertexArray* va = mesh.getVertexArray();
    va->AddVert(P2D(0, 0));
    va->AddVert(P2D(1, -0.3));
    const int coincident = va->getNumVertices() - 2;
    const int outside = va->getNumVertices() - 1;
    test::KexCapture cap;
    EXPECT_EQ(mesh.replaceEdge(0, coincident, 3, nullptr, 0), -1);
    EXPECT_TRUE(cap.has(4, "Cannot insert new vertex"));
    cap.clear();
    EXPECT_EQ(mesh.replaceEdge(0, outside, 4, nullptr, 0), -1);
    EXPECT_TRUE(cap.has(4, "is not on border"));
    cap.clear();
    EXPECT_EQ(mesh.replaceEdge(0, outside, 8, nullptr, 0), -1);
    EXPECT_TRUE(cap.has(4, "not found"));
    EXPECT_EQ(validate(mesh), "");
    EXPECT_EQ(liveTriangles(mesh).size(), 8u);
}

TEST(ConstrDelMesh2D, ReplaceEdgeBendsTheBorder)
{
    ConstrDelMesh2D mesh(P2D(0, 0), P2D(4, 4), 3, 3, 2);
    GrVertexArray* va = mesh.getVertexArray();
    // Border edge from (0,0) to (2,0): vertices 0 and 3.
    va->AddVert(P2D(1, -0.3));
    const int v = va->getNumVertices() - 1;
    PointerArray changed;
    test::KexCapture cap;
    EXPECT_EQ(mesh.replaceEdge(0, v, 3, &changed, 7), 1);
    EXPECT_EQ(validate(mesh), "");
    EXPECT_GT(changed.count, 0);
    for (int i = 0; i < changed.count; ++i)
        EXPECT_EQ(static_cast<MeshEl*>(changed.items[i])->label, 7);
    EXPECT_NEAR(coveredArea(mesh), 16.0 + 0.3, 1e-6);
    int borderVertices = 0;
    for (int i = 0; i < mesh.borderList().count; ++i)
        borderVertices += static_cast<MeshEl*>(mesh.borderList().items[i])->vertexCount();
    EXPECT_EQ(borderVertices, 9);
}

TEST(ConstrDelMesh2D, SmoothingKeepsTheBorder)
{
    GrVertexArray va = randomPoints(150, 31, 20.0);
    ConstrDelMesh2D mesh(va, 2);
    ASSERT_EQ(validate(mesh), "");
    auto* border = static_cast<MeshEl*>(mesh.borderList().items[0]);
    std::vector<P2D> before;
    for (int k = 0; k < border->vertexCount(); ++k)
        before.push_back(MeshView::at(mesh, border->getVertex(k)));
    const double area = coveredArea(mesh);
    mesh.smooth(2);
    mesh.smoothBorderNeighbours(1);
    for (int k = 0; k < border->vertexCount(); ++k)
        EXPECT_TRUE(MeshView::at(mesh, border->getVertex(k)) == before[static_cast<size_t>(k)]) << k;
    EXPECT_NEAR(coveredArea(mesh), area, 1e-9);
}

TEST(ConstrDelMesh2D, OutsideRemovalKeepsConstrainedEdges)
{
    SquareWithHole shape(40);
    ConstrDelMesh2D mesh;
    ASSERT_EQ(mesh.insert(shape.va), 1);
    mesh.buildVertexElList();
    for (const auto& loop : shape.owned)
        for (int k = 0; k < 4; ++k)
            ASSERT_GT(mesh.insertEdge(loop->getVertex(k), loop->getVertex((k + 1) % 4), nullptr, nullptr, nullptr), 0);
    // An inner constrained edge between the loops: vertex 0 (0, 0) to 4 (3, 3).
    ASSERT_GT(mesh.insertEdge(0, 4, nullptr, nullptr, nullptr), 0);
    mesh.removeOutsideTriangles(shape.va, shape.loops, 0);
    EXPECT_EQ(validate(mesh), "");
    EXPECT_NEAR(coveredArea(mesh), 84.0, 1e-9);
    for (int i = 0; i < mesh.borderList().count; ++i) {
        auto* b = static_cast<MeshEl*>(mesh.borderList().items[i]);
        for (int k = 0; k < b->vertexCount(); ++k)
            EXPECT_EQ(b->getNeighbour(k).flag, 1);
    }
    EXPECT_EQ(edgeFlag(mesh, 0, 4), 1);
}

namespace {

// A polygon mesh as a window hands it over: a star-shaped outer loop
// (counter-clockwise) with `jitter` in its radius, holes (clockwise) and
// inner points that lie on no loop; the loops are its elements.
std::unique_ptr<Mesh2D> starPolygonMesh(int outer, int holes, int holeSize, int inner, double jitter,
                                        unsigned seed) {
    std::mt19937 rng(seed);
    std::uniform_real_distribution<double> u(0.0, 1.0);
    auto* va = new GrVertexArray(0, 0, 2);
    std::vector<std::vector<int>> loops(1);
    for (int i = 0; i < outer; ++i) {
        const double phi = 2 * M_PI * i / outer, r = 1000 + jitter * u(rng);
        loops[0].push_back(va->getNumVertices());
        va->AddVert(P2D(r * std::cos(phi), r * std::sin(phi)));
    }
    for (int h = 0; h < holes; ++h) {
        loops.emplace_back();
        const double a = 2 * M_PI * h / holes;
        const P2D c(450 * std::cos(a), 450 * std::sin(a));
        for (int i = 0; i < holeSize; ++i) {
            const double phi = -2 * M_PI * i / holeSize, r = 120 + 30 * u(rng);
            loops.back().push_back(va->getNumVertices());
            va->AddVert(P2D(c.x + r * std::cos(phi), c.y + r * std::sin(phi)));
        }
    }
    for (int i = 0; i < inner; ++i) {
        const double phi = 2 * M_PI * u(rng), r = 900 * std::sqrt(u(rng));
        va->AddVert(P2D(r * std::cos(phi), r * std::sin(phi)));
    }
    auto m = std::make_unique<Mesh2D>();
    m->setVertexArray(va);
    for (auto& l : loops) m->elementList().append(new MeshElN(l.data(), static_cast<int>(l.size())));
    m->establishNeighbourInfos(0);
    return m;
}

// The construction from a mesh as it reads with the unaccelerated search
// structure (structure code 3): triangulate the vertices with the loops,
// then remove what lies outside them.
struct UnacceleratedFromMesh : ConstrDelMesh2D {
    explicit UnacceleratedFromMesh(const Mesh2D& m, int source) {
        PointerArray loops = source == 0 ? m.copyBorderList() : m.copyElementList();
        if (triangulate(*m.getVertexArray(), loops, 3)) removeOutsideTriangles(*m.getVertexArray(), loops, 0);
    }
};

std::vector<std::array<int, 3>> triangleSet(TriangleMesh2D& m) {
    std::vector<std::array<int, 3>> out;
    for (MeshEl* t : liveTriangles(m)) {
        std::array<int, 3> k{t->getVertex(0), t->getVertex(1), t->getVertex(2)};
        std::sort(k.begin(), k.end());
        out.push_back(k);
    }
    std::sort(out.begin(), out.end());
    return out;
}

}  // namespace

// CGAL's constrained Delaunay triangulation of the mesh's vertices and loop
// edges, the faces inside the loops (odd nesting from the outside) as
// triangles of vertex numbers.
std::vector<std::array<int, 3>> cgalInside(const Mesh2D& m) {
    using K = CGAL::Exact_predicates_inexact_constructions_kernel;
    using Vb = CGAL::Triangulation_vertex_base_with_info_2<int, K>;
    using Fb =
        CGAL::Constrained_triangulation_face_base_2<K, CGAL::Triangulation_face_base_with_info_2<int, K>>;
    using Cdt = CGAL::Constrained_Delaunay_triangulation_2<K, CGAL::Triangulation_data_structure_2<Vb, Fb>,
                                                           CGAL::Exact_predicates_tag>;
    Cdt cdt;
    const GrVertexArray& va = *m.getVertexArray();
    std::vector<Cdt::Vertex_handle> handle;
    for (int i = 0; i < va.getNumVertices(); ++i) {
        handle.push_back(cdt.insert(K::Point_2(va.getP2D(i).x, va.getP2D(i).y)));
        handle.back()->info() = i;
    }
    for (int e = 0; e < m.elementCount(); ++e) {
        const MeshEl* loop = m.element(e);
        for (int k = 0; k < loop->vertexCount(); ++k)
            cdt.insert_constraint(handle[loop->getVertex(k)],
                                  handle[loop->getVertex((k + 1) % loop->vertexCount())]);
    }
    for (auto f = cdt.all_faces_begin(); f != cdt.all_faces_end(); ++f) f->info() = -1;
    std::list<std::pair<Cdt::Face_handle, int>> pending{{cdt.infinite_face(), 0}};
    while (!pending.empty()) {
        auto [start, level] = pending.front();
        pending.pop_front();
        if (start->info() != -1) continue;
        std::list<Cdt::Face_handle> queue{start};
        while (!queue.empty()) {
            Cdt::Face_handle f = queue.front();
            queue.pop_front();
            if (f->info() != -1) continue;
            f->info() = level;
            for (int i = 0; i < 3; ++i)
                if (f->neighbor(i)->info() == -1) {
                    if (cdt.is_constrained(Cdt::Edge(f, i)))
                        pending.push_back({f->neighbor(i), level + 1});
                    else
                        queue.push_back(f->neighbor(i));
                }
        }
    }
    std::vector<std::array<int, 3>> out;
    for (auto f = cdt.finite_faces_begin(); f != cdt.finite_faces_end(); ++f) {
        if (f->info() % 2 != 1) continue;
        std::array<int, 3> k{f->vertex(0)->info(), f->vertex(1)->info(), f->vertex(2)->info()};
        std::sort(k.begin(), k.end());
        out.push_back(k);
    }
    std::sort(out.begin(), out.end());
    return out;
}

// The construction from a mesh searches over the bucket grid; it must keep
// the triangles of the unaccelerated search, on smooth and on jagged loops,
// with holes and inner points, from the elements and from the border: the
// constrained Delaunay triangulation inside the loops, as CGAL makes it.
TEST(ConstrDelMesh2D, FromMeshOverTheGridKeepsTheTriangles) {
    const struct {
        int outer, holes, holeSize, inner;
        double jitter;
    } cases[] = {{100, 2, 16, 80, 20.0}, {100, 1, 20, 80, 150.0}, {160, 0, 0, 0, 60.0}, {60, 3, 8, 150, 5.0}};
    unsigned seed = 40;
    for (const auto& c : cases) {
        for (int source = 0; source < 2; ++source) {
            SCOPED_TRACE(testing::Message()
                         << "outer " << c.outer << " jitter " << c.jitter << " source " << source);
            test::KexCapture quiet;
            auto polygon = starPolygonMesh(c.outer, c.holes, c.holeSize, c.inner, c.jitter, ++seed);
            ConstrDelMesh2D mesh(*polygon, source, 2);
            UnacceleratedFromMesh reference(*polygon, source);
            EXPECT_EQ(validate(mesh), "");
            const auto triangles = triangleSet(mesh);
            EXPECT_EQ(triangles, triangleSet(reference));
            EXPECT_EQ(triangles, cgalInside(*polygon));
            EXPECT_GE(triangles.size(), static_cast<size_t>(c.outer - 2));
        }
    }
}

namespace {

// The first steps of the domain triangulations on a polygon mesh (its
// elements are the loops): the vertices inserted over the quadtree and the
// loop edges forced in.
void forceLoops(ConstrDelMesh2D& mesh, const Mesh2D& polygon) {
    const GrVertexArray& va = *polygon.getVertexArray();
    BBox2D box;
    for (int i = 0; i < va.getNumVertices(); ++i) box.add(va.getP2D(i));
    mesh.buildSearchGrid(box, 1);
    mesh.insert(va);
    mesh.buildVertexElList();
    for (int e = 0; e < polygon.elementCount(); ++e) {
        const MeshEl* loop = polygon.element(e);
        const int n = loop->vertexCount();
        for (int k = 0; k < n; ++k)
            mesh.insertEdge(loop->getVertex(k), loop->getVertex((k + 1) % n), nullptr, nullptr, nullptr);
    }
}

// Then the triangles outside the loops removed.
void triangulateLoops(ConstrDelMesh2D& mesh, const Mesh2D& polygon, int parity) {
    forceLoops(mesh, polygon);
    PointerArray loops = polygon.copyElementList();
    mesh.removeOutsideTriangles(*polygon.getVertexArray(), loops, parity);
}

// A square lattice (each cell cocircular) with its outline as the outer
// loop, a hole whose edges cut the cells at slants, and two square holes
// touching at a corner.
std::unique_ptr<Mesh2D> latticePolygonMesh(int n) {
    auto* va = new GrVertexArray(0, 0, 2);
    for (int j = 0; j <= n; ++j)
        for (int i = 0; i <= n; ++i) va->AddVert(P2D(i, j));
    auto at = [n](int i, int j) { return j * (n + 1) + i; };
    std::vector<int> outline;
    for (int i = 0; i < n; ++i) outline.push_back(at(i, 0));
    for (int j = 0; j < n; ++j) outline.push_back(at(n, j));
    for (int i = n; i > 0; --i) outline.push_back(at(i, n));
    for (int j = n; j > 0; --j) outline.push_back(at(0, j));
    const std::vector<std::vector<int>> loops{outline,
                                              {at(3, 3), at(4, 9), at(9, 12), at(11, 4)},
                                              {at(13, 13), at(13, 16), at(16, 16), at(16, 13)},
                                              {at(16, 16), at(16, 18), at(18, 18), at(18, 16)}};
    auto m = std::make_unique<Mesh2D>();
    m->setVertexArray(va);
    for (const auto& l : loops) m->elementList().append(new MeshElN(l.data(), static_cast<int>(l.size())));
    m->establishNeighbourInfos(0);
    return m;
}

// The 36 lattice points on the circle of radius 65 in the order of their
// angle, triangulated, then chords forced in: every pocket of a chord is
// cocircular with its base, so which of two points at the same distance
// from a base is taken first decides the triangles.
void chordsOfLatticeCircle(ConstrDelMesh2D& mesh, const std::vector<std::pair<int, int>>& chords) {
    std::vector<P2D> points;
    for (int x = -65; x <= 65; ++x)
        for (int y = -65; y <= 65; ++y)
            if (x * x + y * y == 65 * 65) points.push_back(P2D(x, y));
    std::sort(points.begin(), points.end(),
              [](const P2D& a, const P2D& b) { return std::atan2(a.y, a.x) < std::atan2(b.y, b.x); });
    GrVertexArray va(0, 0, 2);
    for (const P2D& p : points) va.AddVert(p);
    mesh.buildSearchGrid(BBox2D(P2D(-65, -65), P2D(65, 65)), 1);
    mesh.insert(va);
    mesh.buildVertexElList();
    for (const auto& [a, b] : chords) mesh.insertEdge(a, b, nullptr, nullptr, nullptr);
}

// FNV-1a over the live elements in list order (corners, edge flags and the
// neighbours' edge numbers) and then the border elements in order.
std::uint64_t meshFingerprint(TriangleMesh2D& m) {
    std::uint64_t h = 1469598103934665603ull;
    auto mix = [&h](long long v) {
        h ^= static_cast<std::uint64_t>(v);
        h *= 1099511628211ull;
    };
    auto element = [&](MeshEl* e) {
        mix(e->vertexCount());
        for (int k = 0; k < e->vertexCount(); ++k) {
            mix(e->getVertex(k));
            mix(e->getNeighbour(k).flag);
            mix(e->getNeighbour(k).edge);
        }
    };
    for (MeshEl* e : liveTriangles(m)) element(e);
    mix(-1);
    PointerArray& borders = m.borderList();
    for (int i = 0; i < borders.count; ++i)
        if (auto* e = static_cast<MeshEl*>(borders.items[i])) element(e);
    return h;
}

}  // namespace

// The pocket filling takes the candidates of a base in a fixed order; on
// cocircular points that order picks the triangles. Fingerprints recorded
// with the filler as it was before it kept its work storage between calls.
TEST(ConstrDelMesh2D, ChordsOfCocircularPointsKeepTheirTriangles) {
    const struct {
        std::vector<std::pair<int, int>> chords;
        std::uint64_t fingerprint;
    } cases[] = {{{{19, 2}, {25, 30}, {10, 4}}, 0x6e5a19df44287620ull},
                 {{{34, 32}, {19, 6}, {35, 30}}, 0xfd6a369249eb097eull}};
    for (const auto& c : cases) {
        test::KexCapture quiet;
        ConstrDelMesh2D mesh;
        chordsOfLatticeCircle(mesh, c.chords);
        EXPECT_EQ(validate(mesh), "");
        EXPECT_EQ(meshFingerprint(mesh), c.fingerprint);
    }
}

// Polygons with holes through insertion, forced loop edges and outside
// removal: the same elements in the same order, the same corners, flags and
// border elements as before the faster paths (fingerprints recorded then),
// and inside the loops CGAL's constrained Delaunay triangles. The lattice
// has two holes touching at a corner and cocircular cells.
TEST(ConstrDelMesh2D, PolygonPipelineKeepsElementsAndBorders) {
    const struct {
        const char* name;
        int parity;
        std::uint64_t fingerprint;
        std::size_t triangles;
    } cases[] = {{"jagged star", 0, 0x8ef56918246b3876ull, 3174},
                 {"star with holes", 0, 0xa59be974397aaea2ull, 5803},
                 {"lattice", 0, 0xbee5c275f18dcca0ull, 681},
                 {"jagged star", 1, 0x6f79ae6980dbcf8full, 2248},
                 {"star with holes", 1, 0xfb9e5cd569f9946aull, 1679},
                 {"lattice", 1, 0x90210fcc01290326ull, 119}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.name << ", parity " << c.parity);
        test::KexCapture quiet;
        const std::string name = c.name;
        auto polygon = name == "lattice"       ? latticePolygonMesh(20)
                       : name == "jagged star" ? starPolygonMesh(2000, 4, 60, 500, 250.0, 3301)
                                               : starPolygonMesh(600, 7, 25, 3000, 40.0, 3302);
        ConstrDelMesh2D mesh;
        triangulateLoops(mesh, *polygon, c.parity);
        EXPECT_EQ(validate(mesh), "");
        EXPECT_EQ(liveTriangles(mesh).size(), c.triangles);
        EXPECT_EQ(meshFingerprint(mesh), c.fingerprint);
        if (c.parity == 0 && name != "lattice") {
            EXPECT_EQ(triangleSet(mesh), cgalInside(*polygon));
        }
    }
}

// The construction from a mesh picks each front edge's third point by the
// circle order of the candidates (the constraint tests asked only of those
// that could win) where the choice is clear, and by the scan otherwise: the
// same elements in the same order as with the scan alone (fingerprints
// recorded with the scan alone), inside the loops CGAL's triangles. The
// lattice is cocircular throughout (the scan decides there); the shifted
// star has map coordinates of the size of a projected grid's.
TEST(ConstrDelMesh2D, FromMeshKeepsElementsInOrder) {
    const struct {
        const char* name;
        std::uint64_t fingerprint;
    } cases[] = {{"jagged star", 0xd104ed2d9c0461daull},
                 {"star with holes", 0x71d6178c5b313821ull},
                 {"lattice", 0x7bb6940c782dabebull},
                 {"shifted star", 0x41848bc96d38fb96ull}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        test::KexCapture quiet;
        const std::string name = c.name;
        auto polygon = name == "lattice"           ? latticePolygonMesh(20)
                       : name == "jagged star"     ? starPolygonMesh(1500, 4, 60, 400, 250.0, 3401)
                       : name == "star with holes" ? starPolygonMesh(600, 7, 25, 2500, 40.0, 3402)
                                                   : starPolygonMesh(800, 3, 30, 900, 60.0, 3403);
        if (name == "shifted star") {
            GrVertexArray& va = *polygon->getVertexArray();
            for (int i = 0; i < va.getNumVertices(); ++i) {
                const P2D p = va.getP2D(i);
                va.setP2D(i, P2D(p.x + 512345.0, p.y + 5312345.0));
            }
        }
        ConstrDelMesh2D mesh(*polygon, 1, 2);
        EXPECT_EQ(validate(mesh), "");
        EXPECT_EQ(meshFingerprint(mesh), c.fingerprint);
        if (name != "lattice") {
            EXPECT_EQ(triangleSet(mesh), cgalInside(*polygon));
        }
    }
}

namespace {

// The removal of outside triangles as the rule describes its last step: the
// triangles deleted, neighbour links and border elements rebuilt from
// scratch, the flags of the remaining edges put back and the vertex table
// rebuilt. `keep` names the triangles to keep by their corners.
void removeByRebuild(ConstrDelMesh2D& mesh, const std::vector<std::array<int, 3>>& keep) {
    std::map<std::pair<int, int>, int> flags;
    PointerArray outside;
    for (MeshEl* t : liveTriangles(mesh)) {
        std::array<int, 3> corners{t->getVertex(0), t->getVertex(1), t->getVertex(2)};
        for (int i = 0; i < 3; ++i)
            if (const int f = t->getNeighbour(i).flag)
                flags[std::minmax(corners[i], corners[(i + 1) % 3])] = f;
        std::sort(corners.begin(), corners.end());
        if (!std::binary_search(keep.begin(), keep.end(), corners)) outside.append(t);
    }
    mesh.deleteElements(&outside, 2);
    mesh.establishNeighbourInfos(0);
    for (MeshEl* t : liveTriangles(mesh))
        for (int i = 0; i < 3; ++i)
            if (const auto f = flags.find(std::minmax(t->getVertex(i), t->getVertex((i + 1) % 3))); f != flags.end())
                t->linkEdgeFlag(i, f->second);
    mesh.buildVertexElList();
}

// Each vertex's entry of the vertex table as a position in the element list.
std::vector<int> vertexEntries(ConstrDelMesh2D& mesh) {
    std::vector<int> out;
    for (int v = 0; v < mesh.vertexCount(); ++v) out.push_back(mesh.elementList().indexOf(mesh.vertexElement(v)));
    return out;
}

}  // namespace

// The removal keeps the links the triangles have and builds the border from
// them where the mesh allows; the result must be the rebuild's, element for
// element, with the same border loops, flags and vertex table. Loops apart,
// touching at a vertex (the border would pass it twice) and the inverse
// parity (kept triangles on the convex hull and between the loops), with
// constrained edges inside the kept part.
TEST(ConstrDelMesh2D, OutsideRemovalLinksAsTheRebuildDoes) {
    for (unsigned seed = 1; seed <= 6; ++seed) {
        for (int parity = 0; parity < 2; ++parity) {
            SCOPED_TRACE(testing::Message() << "seed " << seed << ", parity " << parity);
            test::KexCapture quiet;
            auto polygon = seed == 6   ? latticePolygonMesh(20)
                           : seed == 5 ? SquareWithHole(300).polygonMesh()
                                       : starPolygonMesh(200 + 150 * seed, seed % 4, 20 + 10 * seed, 400,
                                                         40.0 * seed, 500 + seed);
            ConstrDelMesh2D mesh;
            forceLoops(mesh, *polygon);
            // A constrained edge between two points off the loops.
            const int last = polygon->getVertexArray()->getNumVertices() - 1;
            ASSERT_GT(mesh.insertEdge(last, last - 1, nullptr, nullptr, nullptr), 0);
            ConstrDelMesh2D described(mesh);
            ASSERT_EQ(meshFingerprint(described), meshFingerprint(mesh));
            described.buildVertexElList();
            PointerArray loops = polygon->copyElementList();
            mesh.removeOutsideTriangles(*polygon->getVertexArray(), loops, parity);
            ASSERT_EQ(validate(mesh), "");
            removeByRebuild(described, triangleSet(mesh));
            EXPECT_EQ(meshFingerprint(mesh), meshFingerprint(described));
            EXPECT_EQ(mesh.borderList().count, described.borderList().count);
            EXPECT_EQ(vertexEntries(mesh), vertexEntries(described));
        }
    }
}

namespace {

// A 40 x 10 rectangle whose lower edge passes between points a hair above
// and below it (inside and outside the loop); forced in, the edge leaves
// pockets whose points lie nearly on their bases, and so do the bases cut
// off within them.
std::unique_ptr<Mesh2D> hairlinePolygonMesh(double hair, unsigned seed) {
    auto* va = new GrVertexArray(0, 0, 2);
    for (P2D p : {P2D(0, 0), P2D(40, 0), P2D(40, 10), P2D(0, 10)}) va->AddVert(p);
    std::mt19937 rng(seed);
    std::uniform_real_distribution<double> u(0.0, 1.0);
    for (int k = 0; k < 40; ++k) {
        const double side = u(rng) < 0.5 ? -1.0 : 1.0;
        va->AddVert(P2D(k + 0.2 + 0.6 * u(rng), side * hair * (1.0 + u(rng))));
    }
    for (int k = 0; k < 30; ++k) va->AddVert(P2D(1.0 + 38.0 * u(rng), 1.0 + 8.0 * u(rng)));
    auto m = std::make_unique<Mesh2D>();
    m->setVertexArray(va);
    const int loop[] = {0, 1, 2, 3};
    m->elementList().append(new MeshElN(loop, 4));
    m->establishNeighbourInfos(0);
    return m;
}

}  // namespace

// Pockets whose points lie nearly on the base (the circles through them are
// computed least accurately): CGAL's triangles inside the loop, and the same
// elements in the same order, corners, flags and borders as before the
// pocket filling chose its vertex in one pass (fingerprints recorded then).
TEST(ConstrDelMesh2D, HairlinePocketsKeepTheirTriangles) {
    const struct {
        double hair;
        unsigned seed;
        std::uint64_t fingerprint;
    } cases[] = {{1e-4, 41, 0xd80cb6a66b73c7bfull},
                 {1e-5, 42, 0x6d26765d20b74ca9ull},
                 {3e-3, 43, 0xddcfbf9149c05758ull}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "hair " << c.hair);
        test::KexCapture quiet;
        auto polygon = hairlinePolygonMesh(c.hair, c.seed);
        ConstrDelMesh2D mesh;
        triangulateLoops(mesh, *polygon, 0);
        EXPECT_EQ(validate(mesh), "");
        EXPECT_EQ(triangleSet(mesh), cgalInside(*polygon));
        EXPECT_EQ(meshFingerprint(mesh), c.fingerprint);
    }
}
