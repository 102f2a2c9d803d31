/*
 * Builds Delaunay triangulations from point sets, changes them by inserting and removing vertices,
 * and compares the outcome with what geometry demands. Most tests check two separate things:
 * validate looks at the structure of the mesh, checkDelaunay at the choice of its edges. Triangle
 * counts follow from the numbers of vertices and border vertices, and edge sets allow two meshes
 * to be compared whatever the order of their triangles. Some tests drive lower steps by hand, such
 * as filling the star of a vertex, and then have to update the element lists themselves.
 */
#include "geometry/meshes/TriangulationServices.h"
#include "geometry/triangulation/DelaunayMesh2D.h"

#include "tests/geometry/TriangulationTestSupport.h"
#include "tests/support/KexCapture.h"

#include <cmath>
#include <random>

using namespace tritest;

TEST(DelaunayMesh2D, RandomPointsAreDelaunayAndValid) {
    test::KexCapture cap;
    GrVertexArray va = randomPoints(400, 7);
    DelaunayMesh2D mesh;
    ASSERT_EQ(mesh.insert(va), 1);
    EXPECT_EQ(validate(mesh), "");
    EXPECT_EQ(mesh.checkDelaunay(0), 1);
    EXPECT_EQ(mesh.checkDelaunay(1), 1);
    // By Euler's formula a triangulation without holes has triangles = edges - vertices + 1; a
    // single triangle gives 3 - 3 + 1 = 1. The equality also fails if one of the 400 points did
    // not become part of the mesh.
    EXPECT_EQ(liveTriangles(mesh).size(), edgeSet(mesh).size() - 400 + 1);
    EXPECT_TRUE(cap.empty()) << (cap.empty() ? "" : cap.last().message);
}

// Insertion over the vertex search grid starts its walks elsewhere than the
// plain location does; the mesh must come out the same, triangle for
// triangle in list order, corners in the same order. The cluster fills
// leaves at the tree's depth limit with long vertex chains; the second
// array goes into the mesh already built.
TEST(DelaunayMesh2D, InsertionOverTheSearchGridMatchesThePlainLocation) {
    test::KexCapture cap;
    // The standard fixes the engine's sequence but not the distribution's arithmetic, so the
    // points may differ between libraries. Both meshes read the same two arrays, so the comparison
    // does not depend on that.
    std::mt19937 rng(20261217u);
    std::uniform_real_distribution<double> u(0.0, 1.0);
    GrVertexArray first(0, 0, 2), second(0, 0, 2);
    for (int i = 0; i < 2500; ++i) first.AddVert(P2D(400.0 + 30.0 * u(rng), 600.0 + 20.0 * u(rng)));
    for (int i = 0; i < 600; ++i) first.AddVert(P2D(1000.0 * u(rng), 1000.0 * u(rng)));
    for (int i = 0; i < 800; ++i) second.AddVert(P2D(405.0 + 20.0 * u(rng), 605.0 + 10.0 * u(rng)));
    BBox2D box;
    for (int i = 0; i < first.getNumVertices(); ++i) box.add(first.getP2D(i));

    DelaunayMesh2D plain, searched;
    // The box is taken from the first array alone. The second array's range, 405 to 425 by 605 to
    // 615, lies within the first one's cluster of 400 to 430 by 600 to 620. The search grid exists
    // before the first vertex goes in.
    searched.buildSearchGrid(box, 1);
    for (DelaunayMesh2D* mesh : {&plain, &searched}) {
        ASSERT_EQ(mesh->insert(first), 1);
        ASSERT_EQ(mesh->insert(second), 1);
    }
    EXPECT_EQ(validate(searched), "");
    EXPECT_EQ(searched.checkDelaunay(1), 1);
    const auto a = liveTriangles(plain), b = liveTriangles(searched);
    ASSERT_EQ(a.size(), b.size());
    // A triangulation of n points with h on the border has 2n - 2 - h triangles, here 7798 - h for
    // 3900 points. The bound of 7600 keeps two nearly empty meshes from passing as equal.
    ASSERT_GT(a.size(), 2u * (first.getNumVertices() + second.getNumVertices()) - 200);
    for (std::size_t i = 0; i < a.size(); ++i)
        for (int k = 0; k < 3; ++k)
            ASSERT_EQ(a[i]->getVertex(k), b[i]->getVertex(k)) << "triangle " << i << " corner " << k;
    EXPECT_TRUE(cap.empty()) << (cap.empty() ? "" : cap.last().message);
}

TEST(DelaunayMesh2D, StartTriangleErrors) {
    struct Case {
        std::vector<P2D> points;
        const char* message;
    };
    const Case cases[] = {
        {{P2D(1, 1)}, "Vertices are coincident"},
        {{P2D(1, 1), P2D(1, 1), P2D(1, 1)}, "Vertices are coincident"},
        {{P2D(0, 0), P2D(1, 1)}, "Vertices are collinear"},
        {{P2D(0, 0), P2D(1, 1), P2D(2, 2)}, "Vertices are collinear"},
    };
    for (const Case& c : cases) {
        // A new capture for each case matters because neighbouring cases expect the same text; a
        // message left from the case before would hide a missing one.
        test::KexCapture cap;
        GrVertexArray va(0, 0, 2);
        for (const P2D& p : c.points) va.AddVert(p);
        DelaunayMesh2D mesh;
        EXPECT_EQ(mesh.insert(va), 0) << c.message;
        EXPECT_TRUE(cap.has(4, c.message)) << c.message;
        // A failed start must leave the mesh empty, with neither a vertex array nor elements,
        // rather than half built.
        EXPECT_EQ(mesh.getVertexArray(), nullptr);
        EXPECT_EQ(mesh.elementList().count, 0);
    }
    test::KexCapture cap;
    DelaunayMesh2D empty;
    EXPECT_EQ(empty.insert(GrVertexArray(0, 0, 2)), 0);
    GrVertexArray line(0, 0, 2);
    // The points (0,0), (1,2) and (2,4) lie on y = 2x. The constructor has no return value, so the
    // failure shows in the message and the empty element list.
    for (int i = 0; i < 3; ++i) line.AddVert(P2D(i, 2 * i));
    DelaunayMesh2D collinear(line, 0, 1, 2, 2);
    EXPECT_TRUE(cap.has(4, "Start triangle is collinear, cannot create Delaunay triangulation"));
    EXPECT_EQ(collinear.elementList().count, 0);
}

TEST(DelaunayMesh2D, GridCocircularAndDuplicateSets) {
    test::KexCapture cap;
    // Regular grid: every cell is cocircular.
    GrVertexArray grid(0, 0, 2);
    for (int i = 0; i < 12; ++i)
        for (int j = 0; j < 9; ++j) grid.AddVert(P2D(i * 1.5, j * 1.5));
    DelaunayMesh2D g;
    ASSERT_EQ(g.insert(grid), 1);
    EXPECT_EQ(validate(g), "");
    EXPECT_EQ(g.checkDelaunay(0), 1);
    EXPECT_EQ(g.checkDelaunay(1), 1);
    // Twelve by nine points make 11 * 8 = 88 cells of two triangles, 176 in all. Multiples of 1.5
    // are exact in binary, so the four corners of a cell are truly cocircular and either diagonal
    // is allowed.
    EXPECT_EQ(liveTriangles(g).size(), 2u * 11 * 8);

    // Points on one circle plus its centre; and a collinear run inside a box.
    GrVertexArray circle(0, 0, 2);
    for (int i = 0; i < 24; ++i)
        circle.AddVert(P2D(10 * std::cos(i * M_PI / 12), 10 * std::sin(i * M_PI / 12)));
    // These 19 points run along y = x / 2 from (-4.5,-2.25) to (4.5,2.25), and i = 0 gives the
    // centre of the circle. With the 24 on the circle the array holds 43.
    for (int i = -9; i <= 9; ++i) circle.AddVert(P2D(i * 0.5, 0.25 * i));
    DelaunayMesh2D c;
    ASSERT_EQ(c.insert(circle), 1);
    EXPECT_EQ(validate(c), "");
    EXPECT_EQ(c.checkDelaunay(0), 1);
    EXPECT_EQ(c.checkDelaunay(1), 1);
    EXPECT_TRUE(cap.empty());

    // The same array again: every copy is reported as coincident.
    const auto before = edgeSet(c);
    ASSERT_EQ(c.insert(circle), 1);
    // Nothing had been captured before the second insertion, so the count must be one report for
    // each of the 43 points. Coincident points do not make insert fail: it still returns 1 and the
    // edges stay as they were.
    EXPECT_EQ(cap.count(), static_cast<size_t>(circle.getNumVertices()));
    EXPECT_TRUE(cap.has(4, "Can't insert vertex 5, vertex is coincident"));
    EXPECT_EQ(edgeSet(c), before);
}

TEST(DelaunayMesh2D, PointsOutsideExtendTheBorder) {
    GrVertexArray va(0, 0, 2);
    for (const P2D& p : {P2D(0, 0), P2D(4, 0), P2D(0, 4)}) va.AddVert(p);
    DelaunayMesh2D mesh(va, 0, 1, 2, 2);
    ASSERT_EQ(mesh.elementList().count, 1);
    EXPECT_EQ(static_cast<MeshEl*>(mesh.borderList().items[0])->vertexCount(), 3);
    // Outside, seeing two edges of the single triangle from beyond its corner.
    EXPECT_EQ(mesh.insertVertex(P2D(5, 5), nullptr, nullptr, nullptr), 3);
    // The point (-1,-1) lies beyond the corner (0,0) and sees both legs of the first triangle, so
    // (0,0) stops being a border vertex. The return value is the number of the new vertex,
    // following on from the 0 to 3 in use.
    EXPECT_EQ(mesh.insertVertex(P2D(-1, -1), nullptr, nullptr, nullptr), 4);
    EXPECT_EQ(mesh.insertVertex(P2D(2, -3), nullptr, nullptr, nullptr), 5);
    EXPECT_EQ(validate(mesh), "");
    EXPECT_EQ(mesh.checkDelaunay(0), 1);
    ASSERT_EQ(mesh.borderList().count, 1);
    auto* border = static_cast<MeshEl*>(mesh.borderList().items[0]);
    EXPECT_EQ(border->indexOfVertex(3) >= 0 && border->indexOfVertex(4) >= 0 && border->indexOfVertex(5) >= 0,
              true);
    // On a vertex: the existing number, the array unchanged.
    EXPECT_EQ(mesh.insertVertex(P2D(4, 0), nullptr, nullptr, nullptr), 1);
    EXPECT_EQ(mesh.getVertexArray()->getNumVertices(), 6);
    EXPECT_EQ(mesh.getCavitySize(P2D(4, 0), nullptr), 0);
    EXPECT_EQ(mesh.getCavitySize(P2D(40, 40), nullptr), 0);
    EXPECT_GE(mesh.getCavitySize(P2D(1, 1), nullptr), 1);
}

TEST(DelaunayMesh2D, RemovalRestoresTheTriangulationOfTheRest) {
    test::KexCapture cap;
    GrVertexArray va = randomPoints(200, 11);
    DelaunayMesh2D mesh;
    ASSERT_EQ(mesh.insert(va), 1);
    mesh.buildSearchGrid(2);
    // Remove every third vertex, interior and border ones alike.
    std::vector<char> gone(200, 0);
    int refused = 0, onBorder = 0;
    for (int v = 0; v < 200; v += 3) {
        // The border is read before the removal, since afterwards the vertex is gone from it. The
        // count is checked below to make sure that border vertices were really among those
        // removed.
        onBorder += static_cast<MeshEl*>(mesh.borderList().items[0])->indexOfVertex(v) >= 0;
        const int r = mesh.removePoint(v, nullptr, nullptr, nullptr);
        if (r == 1)
            gone[v] = 1;
        else
            ++refused;
        ASSERT_EQ(validate(mesh), "") << "after removing " << v;
    }
    EXPECT_GE(onBorder, 2);
    EXPECT_EQ(mesh.checkDelaunay(0), 1);
    EXPECT_EQ(mesh.checkDelaunay(1), 1);
    GrVertexArray rest(0, 0, 2);
    std::vector<int> map;
    for (int v = 0; v < 200; ++v)
        if (!gone[v]) {
            // The remaining points are renumbered without gaps, and map leads from the new number
            // to the old one. With 0 and 3 removed it starts 1, 2, 4, 5, so the edge {0, 2} of the
            // fresh mesh stands for {1, 4} here.
            rest.AddVert(va.getP2D(v));
            map.push_back(v);
        }
    DelaunayMesh2D fresh;
    ASSERT_EQ(fresh.insert(rest), 1);
    std::set<std::pair<int, int>> expected;
    for (auto [a, b] : edgeSet(fresh)) expected.insert({std::min(map[a], map[b]), std::max(map[a], map[b])});
    EXPECT_EQ(refused, 0);
    // Edge sets can be compared because a Delaunay triangulation is unique when no four
    // neighbouring points are cocircular. On a regular grid the two meshes could differ and both
    // be right.
    EXPECT_EQ(edgeSet(mesh), expected);
    // The removed vertices have no table entry; every vertex of a live
    // triangle points to a live triangle that holds it.
    PointerArray* table = mesh.vertexElList;
    ASSERT_NE(table, nullptr);
    for (int v = 0; v < 200; ++v) {
        // The table may be shorter than the vertex array, so an index past its end is treated as a
        // null entry.
        auto* e = v < table->count ? static_cast<MeshEl*>(table->items[v]) : nullptr;
        if (gone[v]) {
            EXPECT_EQ(e, nullptr);
        } else {
            EXPECT_TRUE(e && !e->deleted && e->indexOfVertex(v) >= 0) << v;
        }
    }
}

TEST(DelaunayMesh2D, RemovalEdgeCases) {
    test::KexCapture cap;
    GrVertexArray va(0, 0, 2);
    for (const P2D& p : {P2D(0, 0), P2D(4, 0), P2D(0, 4)}) va.AddVert(p);
    DelaunayMesh2D single(va, 0, 1, 2, 2);
    // Taking a corner from the only triangle would leave no mesh, so the call answers -1 and
    // changes nothing. An unknown number gives 0 and a message instead.
    EXPECT_EQ(single.removePoint(0, nullptr, nullptr, nullptr), -1);
    EXPECT_EQ(single.elementList().count, 1);
    EXPECT_EQ(single.removePoint(7, nullptr, nullptr, nullptr), 0);
    EXPECT_TRUE(cap.has(4, "Vertex does not belong to triangulation"));

    // Interior vertex with four neighbours in convex position.
    GrVertexArray kite(0, 0, 2);
    for (const P2D& p : {P2D(0, 1.5), P2D(1, 0), P2D(2, 1.5), P2D(1, 3), P2D(1, 1.4)}) kite.AddVert(p);
    DelaunayMesh2D mesh;
    ASSERT_EQ(mesh.insert(kite), 1);
    PointerArray created, removed;
    ASSERT_EQ(mesh.removePoint(4, &created, &removed, nullptr), 1);
    EXPECT_EQ(created.count, 2);
    EXPECT_EQ(removed.count, 4);
    EXPECT_EQ(validate(mesh), "");
    const auto edges = edgeSet(mesh);
    // The angles at vertices 1 and 3 are about 67 degrees each. Their sum of 135 is below 180, so
    // the Delaunay diagonal joins the other two vertices, 0 and 2.
    EXPECT_TRUE(edges.count({0, 2})) << "the Delaunay diagonal";
    EXPECT_FALSE(edges.count({1, 3}));
}

TEST(DelaunayMesh2D, RegisteredAsTheMeshLayersBuilder) {
    registerDelaunayMeshBuilder();
    GrVertexArray va = randomPoints(30, 2);
    Mesh2D* mesh = newDelaunayMesh(va);
    ASSERT_NE(mesh, nullptr);
    EXPECT_EQ(mesh->typeInfo().name(), C_Str("DelaunayMesh2D"));
    EXPECT_EQ(mesh->getVertexArray()->getNumVertices(), 30);
    EXPECT_GT(mesh->elementCount(), 0);
    // The caller owns the mesh returned by newDelaunayMesh. The builder is a shared setting, so it
    // is reset afterwards to keep it from reaching other tests.
    delete mesh;
    setDelaunayMeshBuilder(nullptr);
}

TEST(DelaunayMesh2D, SingleInsertionWithListsLabelsAndCompaction) {
    test::KexCapture cap;
    DelaunayMesh2D mesh(P2D(0, 0), P2D(4, 4), 5, 5, 2);
    mesh.compactThreshold = 2;
    PointerArray created, removed;
    ASSERT_EQ(mesh.insertVertex(P2D(1.5, 1.6), &created, &removed, nullptr), 25);
    // Inserting a point inside the mesh replaces n triangles by n + 2. The removed ones are marked
    // deleted and can still be read through the list until a compaction.
    EXPECT_EQ(created.count, removed.count + 2);
    for (int i = 0; i < removed.count; ++i) EXPECT_TRUE(static_cast<MeshEl*>(removed.items[i])->deleted);
    EXPECT_EQ(mesh.pendingCompactions, 2) << "location and fan each count";
    EXPECT_EQ(validate(mesh), "");
    // The next insertion compacts first: no deleted element is left.
    ASSERT_EQ(mesh.insertVertex(P2D(2.5, 2.6), &created, &removed, nullptr), 26);
    int deleted = 0;
    for (int i = 0; i < mesh.elementList().count; ++i)
        deleted += static_cast<MeshEl*>(mesh.elementList().items[i])->deleted;
    // The count matches only if the elements deleted by the first insertion have left the list and
    // removed, used a second time, holds those of the second insertion alone.
    EXPECT_EQ(deleted, removed.count);
    // An existing vertex inserted with a label: its new triangles carry it.
    mesh.getVertexArray()->AddVert(P2D(3.3, 0.7));
    ASSERT_EQ(mesh.insert(27, 5), 27);
    int labelled = 0;
    for (MeshEl* t : liveTriangles(mesh))
        if (t->indexOfVertex(27) >= 0) labelled += t->label == 5;
    EXPECT_GE(labelled, 3);
    EXPECT_EQ(validate(mesh), "");
    EXPECT_EQ(mesh.checkDelaunay(0), 1);
    EXPECT_TRUE(cap.empty());
}

TEST(DelaunayMesh2D, StarFilledByEarsIsTheDelaunayStar) {
    GrVertexArray va = randomPoints(60, 17);
    DelaunayMesh2D mesh;
    ASSERT_EQ(mesh.insert(va), 1);
    // An interior vertex: the one nearest to the centre.
    int v = 0;
    for (int i = 1; i < 60; ++i)
        if (distance(va.getP2D(i), P2D(50, 50)) < distance(va.getP2D(v), P2D(50, 50))) v = i;
    // Its star in turning order, each with the reference opposite v.
    TriangulationState star(4);
    MeshEl* start = nullptr;
    for (MeshEl* t : liveTriangles(mesh))
        if (t->indexOfVertex(v) >= 0) start = t;
    ASSERT_NE(start, nullptr);
    // Edge i starts at corner i, so this steps across the edge that leaves v. The walk begins with
    // the neighbour of start and ends at start, which is therefore appended last and just once.
    EdgeRef next = start->getNeighbour(start->indexOfVertex(v));
    while (true) {
        MeshEl* x = next.elem;
        const int k = next.edge;
        ASSERT_FALSE(x->isBorder);
        star.elementList.append(x);
        // The neighbour runs along the shared edge k in the opposite direction, so v is its corner
        // k + 1. The edge opposite v is then k + 2, and k + 1 leads on around v. For k = 2, v is
        // corner 0, the opposite edge is 1 and the next step crosses edge 0.
        star.boundaryList.append(x->neighbourRef((k + 2) % 3));
        if (x == start) break;
        next = x->getNeighbour((k + 1) % 3);
    }
    PointerArray created, removed;
    ASSERT_EQ(mesh.fillStarHoleByEars(v, star, created, removed), 1);
    // A hole with n boundary edges is filled by n - 2 triangles, so six edges give four. The fill
    // only hands over the two lists; the calls below take the old triangles out and put the new
    // ones in.
    EXPECT_EQ(created.count, star.boundaryList.count - 2);
    mesh.deleteElements(&removed, 0);
    mesh.appendElements(created);
    EXPECT_EQ(validate(mesh), "");
    EXPECT_EQ(mesh.checkDelaunay(0), 1);
    // The plain fill refuses a state of another mode.
    TriangulationState other(1);
    EXPECT_EQ(mesh.fillStarHole(other, created, removed), 0);
}

TEST(DelaunayMesh2D, BorderRemovalCutsTheEarsOfTheOpenStar) {
    test::KexCapture cap;
    GrVertexArray va(0, 0, 2);
    for (const P2D& p : {P2D(0, 0), P2D(4, 0), P2D(4, 4), P2D(0, 4), P2D(2, -1), P2D(2, 0.2)}) va.AddVert(p);
    DelaunayMesh2D mesh;
    ASSERT_EQ(mesh.insert(va), 1);
    const size_t before = liveTriangles(mesh).size();
    PointerArray created, removed;
    // The chain (4,0) (2,0.2) (0,0) left by (2,-1) closes with one ear.
    ASSERT_EQ(mesh.removePoint(4, &created, &removed, nullptr), 1);
    // Vertex 5 at (2,0.2) lies above the line from (0,0) to (4,0), so the chain bends inward there
    // and one triangle closes it. The mesh goes from 5 triangles to 4: two are removed and one is
    // created.
    EXPECT_EQ(created.count, 1);
    EXPECT_EQ(liveTriangles(mesh).size(), before - removed.count + 1);
    EXPECT_EQ(validate(mesh), "");
    EXPECT_EQ(mesh.checkDelaunay(0), 1);
    ASSERT_EQ(mesh.borderList().count, 1);
    auto* border = static_cast<MeshEl*>(mesh.borderList().items[0]);
    EXPECT_EQ(border->vertexCount(), 4);
    EXPECT_LT(border->indexOfVertex(4), 0);
    EXPECT_TRUE(cap.empty());
}

TEST(DelaunayMesh2D, BorderRemovalWithoutEarsMakesTheChainBorder) {
    test::KexCapture cap;
    GrVertexArray va(0, 0, 2);
    for (const P2D& p : {P2D(4, 0), P2D(8, 6), P2D(4, 3), P2D(3, 5), P2D(8, 1), P2D(7, 1), P2D(6, 7)})
        va.AddVert(p);
    DelaunayMesh2D mesh;
    ASSERT_EQ(mesh.insert(va), 1);
    PointerArray created, removed;
    ASSERT_EQ(mesh.removePoint(0, &created, &removed, nullptr), 1);
    // Vertex 0 leaves the chain (3,5) (4,3) (7,1) (8,1). It bends outward at both (4,3) and (7,1),
    // so there is no ear to cut. Vertices 2 and 5 move onto the border, and all six remaining
    // vertices lie on it.
    EXPECT_EQ(created.count, 0);
    EXPECT_EQ(removed.count, 3);
    EXPECT_EQ(validate(mesh), "");
    auto* border = static_cast<MeshEl*>(mesh.borderList().items[0]);
    EXPECT_EQ(border->vertexCount(), 6);
    EXPECT_GE(border->indexOfVertex(2), 0);
    EXPECT_GE(border->indexOfVertex(5), 0);
    EXPECT_TRUE(cap.empty());
}
