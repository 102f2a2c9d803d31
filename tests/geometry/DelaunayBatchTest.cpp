/*
 * Runs the batch constructions of a Delaunay mesh over the same point sets and compares them with
 * a reference: incremental insertion, CGAL, or counts that follow from the shape of the set.
 * batchCases supplies the constructions as callables, so a test loops over them with a fresh mesh
 * for each. Triangulations are compared as sets of edges between vertex numbers, which does not
 * depend on the order in which triangles were made. Where cocircular points leave a choice of
 * diagonals, counts and the Delaunay check take the place of that comparison.
 */
#include "geometry/triangulation/DelaunayMesh2D.h"

#include "geometry/meshes/MeshElement.h"
#include "tests/geometry/TriangulationTestSupport.h"
#include "tests/support/KexCapture.h"

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#pragma GCC diagnostic ignored "-Wunused-parameter"
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"
#include <CGAL/Delaunay_triangulation_2.h>
#include <CGAL/Exact_predicates_inexact_constructions_kernel.h>
#include <CGAL/Triangulation_vertex_base_with_info_2.h>
#pragma GCC diagnostic pop

#include <algorithm>
#include <functional>
#include <random>
#include <set>
#include <string>

using namespace tritest;

namespace {

// A Delaunay mesh whose orientation code the test chooses before a batch run.
struct OrientedMesh : DelaunayMesh2D {
    // The code is set after the base has been constructed and before a batch call, so the
    // construction starts with it.
    explicit OrientedMesh(int code) { orientation = code; }
};

struct BatchCase {
    const char* name;
    std::function<void(DelaunayMesh2D&, const GrVertexArray&)> run;
};

// Every batch construction, run on a fresh mesh of the orientation given.
const std::vector<BatchCase>& batchCases()
{
    // The number passed on selects the search structure: 0 grid, 1 matrix, 2 none. The sweep takes
    // no such number.
    static const std::vector<BatchCase> cases = {
        {"front/grid", [](DelaunayMesh2D& m, const GrVertexArray& v) { m.triangulate(v, 0); }},
        {"front/matrix", [](DelaunayMesh2D& m, const GrVertexArray& v) { m.triangulate(v, 1); }},
        {"front/none", [](DelaunayMesh2D& m, const GrVertexArray& v) { m.triangulate(v, 2); }},
        {"dewall/grid", [](DelaunayMesh2D& m, const GrVertexArray& v) { m.triangulateDewall(v, 0); }},
        {"dewall/matrix", [](DelaunayMesh2D& m, const GrVertexArray& v) { m.triangulateDewall(v, 1); }},
        {"dewall/none", [](DelaunayMesh2D& m, const GrVertexArray& v) { m.triangulateDewall(v, 2); }},
        {"sweep", [](DelaunayMesh2D& m, const GrVertexArray& v) { m.triangulateSweep(v); }},
    };
    return cases;
}

GrVertexArray gridPoints(int nx, int ny)
{
    // Multiples of 1.5 are exact in binary, so the corners of a cell are cocircular exactly and
    // not just nearly.
    GrVertexArray va(0, 0, 2);
    for (int i = 0; i < nx; ++i)
        for (int j = 0; j < ny; ++j)
            va.AddVert(P2D(i * 1.5, j * 1.5));
    return va;
}

int borderVertexCount(TriangleMesh2D& m)
{
    int n = 0;
    // The counts of separate border loops are added up, so a test that needs a single loop checks
    // borderList().count as well.
    for (int i = 0; i < m.borderList().count; ++i)
        n += static_cast<MeshEl*>(m.borderList().items[i])->vertexCount();
    return n;
}

}  // namespace

TEST(DelaunayBatch, EveryMethodGivesTheIncrementalTriangulation)
{
    GrVertexArray va = randomPoints(300, 11);
    DelaunayMesh2D reference;
    ASSERT_EQ(reference.insert(va), 1);
    const auto expected = edgeSet(reference);
    const int expectedBorder = borderVertexCount(reference);
    for (int orientation : {2, 1}) {
        for (const BatchCase& c : batchCases()) {
            SCOPED_TRACE(std::string(c.name) + " orientation " + std::to_string(orientation));
            test::KexCapture cap;
            OrientedMesh mesh(orientation);
            c.run(mesh, va);
            EXPECT_EQ(validate(mesh), "");
            EXPECT_EQ(edgeSet(mesh), expected);
            ASSERT_EQ(mesh.borderList().count, 1);
            EXPECT_EQ(borderVertexCount(mesh), expectedBorder);
            // The border is expected to carry the opposite code of the mesh: 1 for mesh code 2,
            // and 2 for mesh code 1.
            EXPECT_EQ(static_cast<MeshEl*>(mesh.borderList().items[0])->orientation, orientation == 2 ? 1 : 2);
            EXPECT_EQ(mesh.checkDelaunay(0), 1);
            EXPECT_TRUE(cap.empty()) << (cap.empty() ? "" : cap.last().message);
        }
    }
}

TEST(DelaunayBatch, CocircularGridPassesTheDelaunayCheck)
{
    // A regular grid: every cell is a cocircular quadruple, and the set is
    // larger than the split threshold of every structure, so the wall runs.
    GrVertexArray va = gridPoints(13, 11);
    for (const BatchCase& c : batchCases()) {
        SCOPED_TRACE(c.name);
        test::KexCapture cap;
        DelaunayMesh2D mesh;
        c.run(mesh, va);
        EXPECT_EQ(validate(mesh), "");
        // 13 by 11 points make 12 * 10 cells of two triangles, 240 in total, with 2 * (12 + 10) =
        // 44 border vertices. Edges are not compared with a reference, since either diagonal of a
        // cell is a valid Delaunay edge.
        EXPECT_EQ(liveTriangles(mesh).size(), 2u * 12u * 10u);
        EXPECT_EQ(borderVertexCount(mesh), 2 * (12 + 10));
        EXPECT_EQ(mesh.checkDelaunay(0), 1);
        EXPECT_EQ(mesh.checkDelaunay(1), 1);
    }
}

TEST(DelaunayBatch, ThreeVerticesGiveOneTriangleAndAThreeVertexBorder)
{
    GrVertexArray va(0, 0, 2);
    va.AddVert(P2D(0, 0));
    va.AddVert(P2D(4, 1));
    va.AddVert(P2D(1, 3));
    for (const BatchCase& c : batchCases()) {
        SCOPED_TRACE(c.name);
        DelaunayMesh2D mesh;
        c.run(mesh, va);
        EXPECT_EQ(validate(mesh), "");
        EXPECT_EQ(liveTriangles(mesh).size(), 1u);
        ASSERT_EQ(mesh.borderList().count, 1);
        auto* border = static_cast<MeshEl*>(mesh.borderList().items[0]);
        EXPECT_EQ(border->vertexCount(), 3);
        EXPECT_EQ(border->orientation, 1);
    }
}

TEST(DelaunayBatch, CollinearVerticesAreReported)
{
    GrVertexArray va(0, 0, 2);
    for (int i = 0; i < 5; ++i)
        va.AddVert(P2D(i, 2 * i));
    {
        // A capture of its own in each block keeps the message of one construction from satisfying
        // the check of the next. The wall reports the same input with the word coplanar, not
        // collinear.
        test::KexCapture cap;
        DelaunayMesh2D mesh;
        EXPECT_EQ(mesh.triangulate(va, 0), 0);
        EXPECT_TRUE(cap.has(4, "Vertices are collinear"));
        EXPECT_EQ(mesh.getVertexArray(), nullptr);
        EXPECT_EQ(mesh.elementList().count, 0);
    }
    {
        test::KexCapture cap;
        DelaunayMesh2D mesh;
        mesh.triangulateDewall(va, 0);
        EXPECT_TRUE(cap.has(4, "Vertices are coplanar"));
        EXPECT_TRUE(liveTriangles(mesh).empty());
    }
    {
        test::KexCapture cap;
        DelaunayMesh2D mesh;
        mesh.triangulateSweep(va);
        EXPECT_TRUE(cap.has(4, "Vertices are collinear"));
        EXPECT_TRUE(liveTriangles(mesh).empty());
        EXPECT_EQ(mesh.borderList().count, 0);
    }
}

TEST(DelaunayBatch, DuplicateVerticesStayOutside)
{
    GrVertexArray single = randomPoints(150, 8);
    GrVertexArray doubled(0, 0, 2);
    for (int i = 0; i < single.getNumVertices(); ++i) {
        doubled.AddVert(single.getP2D(i));
        doubled.AddVert(single.getP2D(i));
    }
    DelaunayMesh2D reference;
    reference.insert(single);
    // Vertex i of the single set is vertex 2i or 2i + 1 of the doubled one.
    std::set<std::pair<int, int>> expected;
    for (auto [a, b] : edgeSet(reference))
        expected.insert({a, b});
    for (const BatchCase& c : batchCases()) {
        SCOPED_TRACE(c.name);
        test::KexCapture cap;
        DelaunayMesh2D mesh;
        c.run(mesh, doubled);
        EXPECT_EQ(validate(mesh), "");
        std::set<std::pair<int, int>> halved;
        // Halving maps both copies of a point to its number in the single set: edge 7-12 becomes
        // 3-6. If both copies of a point were joined by an edge, as 6-7, the result would hold
        // 3-3, which is not in the expected set.
        for (auto [a, b] : edgeSet(mesh))
            halved.insert({std::min(a / 2, b / 2), std::max(a / 2, b / 2)});
        EXPECT_EQ(halved, expected);
        EXPECT_EQ(liveTriangles(mesh).size(), liveTriangles(reference).size());
    }
}

TEST(DelaunayBatch, DewallReplacesTheContentOfAMeshInUse)
{
    GrVertexArray first = randomPoints(200, 3);
    GrVertexArray second = randomPoints(150, 4);
    DelaunayMesh2D mesh;
    mesh.triangulate(first, 0);
    mesh.triangulateDewall(second, 0);
    DelaunayMesh2D fresh;
    fresh.triangulateDewall(second, 0);
    EXPECT_EQ(validate(mesh), "");
    // The first set has 200 points and the second 150, so an edge left from the first run, such as
    // one to vertex 180, would show up as a difference. The single border below rules out an old
    // loop kept beside the new one.
    EXPECT_EQ(edgeSet(mesh), edgeSet(fresh));
    EXPECT_EQ(mesh.borderList().count, 1);
}

TEST(DelaunayBatch, MethodCodes)
{
    GrVertexArray va = randomPoints(120, 21);
    DelaunayMesh2D reference;
    reference.insert(va);
    for (int method : {0, 1, 2, 3, 4, 5}) {
        SCOPED_TRACE(method);
        DelaunayMesh2D mesh(va, 2, method);
        EXPECT_EQ(validate(mesh), "");
        EXPECT_EQ(edgeSet(mesh), edgeSet(reference));
        EXPECT_EQ(mesh.isConvex, 1);
    }
    // A method code that selects no construction leaves the mesh without elements and border.
    DelaunayMesh2D none(va, 2, 7);
    EXPECT_EQ(none.elementList().count, 0);
    EXPECT_EQ(none.borderList().count, 0);
}

TEST(DelaunayBatch, LoopsBecomeConstrainedExceptWithTheWall)
{
    // Points around a closed square loop 0-1-2-3.
    GrVertexArray va(0, 0, 2);
    va.AddVert(P2D(2, 2));
    va.AddVert(P2D(8, 2.5));
    va.AddVert(P2D(8.5, 8));
    va.AddVert(P2D(2.5, 7.5));
    GrVertexArray more = randomPoints(80, 5, 10.0);
    for (int i = 0; i < more.getNumVertices(); ++i)
        va.AddVert(more.getP2D(i));
    // The array gets the address of this local element, which therefore has to live until both
    // meshes have been constructed.
    MeshElN loop(0, 1, 2, 3);
    PointerArray loops;
    loops.append(&loop);

    // Finds edge a-b in either direction and returns its flag, or -1 if no live triangle has it.
    // Edge i runs from vertex i to vertex i + 1, modulo 3, and neighbour i belongs to that edge.
    // The cast gives both return statements the type int, as the deduced return type of a lambda
    // must be the same in each.
    auto flagOf = [](DelaunayMesh2D& m, int a, int b) {
        for (MeshEl* t : liveTriangles(m))
            for (int i = 0; i < 3; ++i)
                if ((t->getVertex(i) == a && t->getVertex((i + 1) % 3) == b) ||
                    (t->getVertex(i) == b && t->getVertex((i + 1) % 3) == a))
                    return static_cast<int>(t->getNeighbour(i).flag);
        return -1;
    };
    test::KexCapture cap;
    DelaunayMesh2D inserted(va, loops, 2, 0);
    EXPECT_EQ(validate(inserted), "");
    DelaunayMesh2D walled(va, loops, 2, 5);
    EXPECT_EQ(validate(walled), "");
    for (int k = 0; k < 4; ++k) {
        EXPECT_EQ(flagOf(inserted, k, (k + 1) % 4), 1) << k;
        // Compared with 1 instead of with a fixed flag, because without the constraint the edge
        // may be unmarked or missing altogether, which gives -1.
        EXPECT_EQ(flagOf(walled, k, (k + 1) % 4) == 1, false) << k;
    }
}

// Larger sets than the structures' split thresholds, where the wall's table
// of claimed edges and the fronts' searches run many levels deep: on random
// points (no cocircular quadruples) every construction must give CGAL's
// Delaunay triangulation.
TEST(DelaunayBatch, LargeRandomSetsGiveCgalsTriangulation) {
    using K = CGAL::Exact_predicates_inexact_constructions_kernel;
    using Vb = CGAL::Triangulation_vertex_base_with_info_2<int, K>;
    using Dt = CGAL::Delaunay_triangulation_2<K, CGAL::Triangulation_data_structure_2<Vb>>;
    std::mt19937 rng(3304);
    std::uniform_real_distribution<double> u(0.0, 1000.0);
    GrVertexArray va(0, 0, 2);
    std::vector<std::pair<K::Point_2, int>> points;
    for (int i = 0; i < 12000; ++i) {
        va.AddVert(P2D(u(rng), u(rng)));
        // The coordinates are read back from the array, so CGAL works on the values as stored
        // there. This also makes it irrelevant which of the two u(rng) arguments above is
        // evaluated first, an order C++ leaves open. The index i goes along as the info of the
        // vertex.
        points.emplace_back(K::Point_2(va.getP2D(i).x, va.getP2D(i).y), i);
    }
    Dt dt(points.begin(), points.end());
    std::set<std::pair<int, int>> expected;
    for (auto e = dt.finite_edges_begin(); e != dt.finite_edges_end(); ++e) {
        // A CGAL edge is a face and the index of the vertex opposite to it, so its two ends are
        // the vertices at cw and ccw of that index. The finite iterator leaves out edges to the
        // infinite vertex.
        const int a = e->first->vertex(Dt::cw(e->second))->info(),
                  b = e->first->vertex(Dt::ccw(e->second))->info();
        expected.insert({std::min(a, b), std::max(a, b)});
    }
    for (const BatchCase& c : batchCases()) {
        const std::string name = c.name;
        // Four constructions remain: front/grid, both dewall searches with a structure, and the
        // sweep. The name is held as a std::string because == on two char pointers would compare
        // addresses.
        if (name.find("none") != std::string::npos || name == "front/matrix")
            continue;  // searches whose windows grow point by point: too slow here
        SCOPED_TRACE(c.name);
        DelaunayMesh2D mesh;
        c.run(mesh, va);
        EXPECT_EQ(validate(mesh), "");
        EXPECT_EQ(edgeSet(mesh), expected);
    }
}

// A shuffled grid: every cell is cocircular, so the wall must keep the
// triangles of one circle from overlapping through its claims, whatever the
// order of the vertex numbers.
TEST(DelaunayBatch, ShuffledCocircularGridStaysATriangulation) {
    std::vector<P2D> at;
    for (int i = 0; i < 70; ++i)
        for (int j = 0; j < 70; ++j) at.emplace_back(i * 2.0, j * 2.0);
    std::mt19937 rng(3305);
    // The order a given seed produces can differ between standard libraries, so the checks below
    // rest on counts that hold for any order.
    std::shuffle(at.begin(), at.end(), rng);
    GrVertexArray va(0, 0, 2);
    for (const P2D& p : at) va.AddVert(p);
    // The wall runs with the grid and the matrix; code 2, the search without a structure, is left
    // out.
    for (int structure = 0; structure < 2; ++structure) {
        SCOPED_TRACE(structure);
        test::KexCapture cap;
        DelaunayMesh2D mesh;
        mesh.triangulateDewall(va, structure);
        EXPECT_EQ(validate(mesh), "");
        // 70 by 70 points make 69 * 69 cells and so 9522 triangles. Overlapping or missing
        // triangles within a cell would change this number or fail validate.
        EXPECT_EQ(liveTriangles(mesh).size(), 2u * 69u * 69u);
        EXPECT_EQ(borderVertexCount(mesh), 4 * 69);
        EXPECT_EQ(mesh.checkDelaunay(1), 1);
    }
}
