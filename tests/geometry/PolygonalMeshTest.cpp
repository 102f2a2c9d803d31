/*
 * Feeds small, hand-checked index lists to PolygonalMesh and compares the resulting links, border
 * loops and vertex numbers with values worked out on paper. The tests append triangles or polygons
 * to the element list, then call establishNeighbourInfos(), which links edge to edge and gathers
 * the open edges into border elements; later steps such as walking around a vertex, removing or
 * appending elements start from those links. Edge k of an element runs from its vertex k to the
 * next one, and a partner is an edge with the same two ends in the opposite direction. Tests that
 * depend on positions use VertexMesh, while the others work on indices alone.
 */
#include "geometry/meshes/GrVertexArray.h"
#include "geometry/meshes/PolygonalMesh.h"

#include "tests/support/KexCapture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <memory>
#include <random>
#include <vector>

namespace {

// A polygonal mesh with a 2D vertex array, as the vertex-holding meshes have.
class VertexMesh : public PolygonalMesh {
public:
    VertexMesh() { dimension = 2; }
    GrVertexArray* getVertexArray() const override { return &va; }
    int vertexCount() const override { return va.getNumVertices(); }
    // Moves the kept vertices to their new numbers. The table gives the new index for an old one,
    // and a negative entry drops the vertex. When two old vertices share a new index, the later
    // one overwrites the earlier.
    int compactVertices(const IndexTable& t) override
    {
        // The array is created with its final size because setP2D() below writes by index, in
        // whatever order the table gives, and does not append.
        GrVertexArray n(t.newCount, 0, 2);
        for (int i = 0; i < va.getNumVertices(); ++i)
            if (t.at(i) >= 0)
                n.setP2D(t.at(i), va.getP2D(i));
        va = n;
        return 1;
    }
    void add(double x, double y) { va.AddVert(P2D(x, y)); }

    // It is mutable because the const getVertexArray() hands out a pointer through which the array
    // can be changed.
    mutable GrVertexArray va{0, 0, 2};
};

MeshEl* el(PolygonalMesh& m, int i)
{
    return m.element(i);
}

// Appends the triangles without any links between them; a test has to call
// establishNeighbourInfos() before it asks for neighbours.
void addTriangles(PolygonalMesh& m, const std::vector<std::array<int, 3>>& tris)
{
    for (const auto& t : tris)
        m.elements.append(m.newMeshEl3(t[0], t[1], t[2]));
}

std::vector<int> vertices(const MeshEl* e)
{
    std::vector<int> v;
    for (int i = 0; i < e->vertexCount(); ++i)
        v.push_back(e->getVertex(i));
    return v;
}

// Places the vertices on the parabola y = x * x, so no two of them coincide and no three lie on
// one line.
void addVertices(VertexMesh& m, int n)
{
    for (int i = 0; i < n; ++i)
        m.add(i, i * i);
}

TEST(PolygonalMesh, EstablishNeighbourInfosOfTwoTriangles)
{
    VertexMesh m;
    addVertices(m, 4);
    // Edge 1 of the first triangle runs 1 to 2 and edge 0 of the second runs 2 to 1, so these two
    // pair up and the other four edges stay open.
    addTriangles(m, {{0, 1, 2}, {2, 1, 3}});
    MeshEl* a = el(m, 0);
    MeshEl* b = el(m, 1);
    ASSERT_EQ(m.establishNeighbourInfos(0), 1);
    // An EdgeRef names the edge within the neighbour, the neighbour itself and a flag. Edge 1 of a
    // therefore refers to edge 0 of b.
    EXPECT_EQ(a->getNeighbour(1), EdgeRef(0, b, 0));
    EXPECT_EQ(b->getNeighbour(0), EdgeRef(1, a, 0));
    ASSERT_EQ(m.borderElementCount(), 1);
    MeshEl* border = m.borderElement(0);
    // The border runs against its triangles: its first edge 0 to 2 lies along edge 2 of a, which
    // runs 2 to 0.
    EXPECT_EQ(vertices(border), (std::vector<int>{0, 2, 3, 1}));
    EXPECT_EQ(border->isBorder, 1);
    // Entry i is the triangle edge across border edge i. The loop checks the link in both
    // directions, since code that walks the mesh steps across an edge from either side.
    const EdgeRef expected[] = {{2, a, 0}, {2, b, 0}, {1, b, 0}, {0, a, 0}};
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(border->getNeighbour(i), expected[i]) << i;
        EXPECT_EQ(expected[i].elem->getNeighbour(expected[i].edge), EdgeRef(i, border, 0));
    }
    EXPECT_EQ(vertices(a), (std::vector<int>{0, 1, 2}));
    EXPECT_EQ(m.checkNeighbourInfos(), 0);
    EXPECT_EQ(m.checkIdenticalEdges(), 0);
}

TEST(PolygonalMesh, EstablishNeighbourInfosSkipsEmptyAndDeletedEntries)
{
    PolygonalMesh m;
    m.elements.append(nullptr);
    // With the leading null entry the deleted triangle (9, 9, 9) sits at index 2. Had it been
    // counted, it would have brought open edges of its own and the border would not be one loop of
    // four.
    addTriangles(m, {{0, 1, 2}, {9, 9, 9}, {2, 1, 3}});
    m.elements.append(nullptr);
    m.element(2)->deleted = 1;
    ASSERT_EQ(m.establishNeighbourInfos(0), 1);
    ASSERT_EQ(m.borderElementCount(), 1);
    EXPECT_EQ(m.borderElement(0)->vertexCount(), 4);

    // appending a copy beside it keeps the dead entries out as well
    PolygonalMesh other;
    other.elements.append(nullptr);
    // This triangle uses vertices 0 and 1 of the first mesh, and its edge 1 to 0 meets the open
    // edge 0 to 1. Indices are taken over without an offset, so the loop of 4 loses one edge and
    // gains two, which makes 5.
    addTriangles(other, {{1, 0, 5}});
    other.establishNeighbourInfos(0);
    m.appendTopology(other);
    EXPECT_EQ(m.borderElementCount(), 1);
    EXPECT_EQ(m.borderElement(0)->vertexCount(), 5);
}

// Every element edge without an element across it refers to an edge of a
// border element that refers back.
void expectOpenEdgesOnTheBorder(PolygonalMesh& m) {
    // The mesh must hold nothing but triangles and no null entries, because three edges are read
    // from each element without a check.
    for (int i = 0; i < m.elementCount(); ++i) {
        for (int k = 0; k < 3; ++k) {
            const EdgeRef r = m.element(i)->getNeighbour(k);
            ASSERT_NE(r.elem, nullptr) << i << " " << k;
            if (r.elem->isBorder) {
                EXPECT_EQ(r.elem->getNeighbour(r.edge), EdgeRef(k, m.element(i), 0)) << i << " " << k;
            }
        }
    }
}

// An edge used by more than two triangles, or twice the same way: an edge
// pairs with the open edge running the other way that was left open last,
// the rest stays on the border (worked by hand from that rule and the start
// of each loop at the lowest bucket of its end vertex, latest edge first).
TEST(PolygonalMesh, EdgesOfMoreThanTwoTriangles) {
    struct Case {
        const char* name;
        std::vector<std::array<int, 3>> triangles;
        std::array<int, 4> pair;  // element, edge, element, edge
        // The vertices of the expected loops, compared as plain lists, so the start vertex and the
        // order of the loops count as well.
        std::vector<std::vector<int>> borders;
    };
    const Case cases[] = {
        {"third triangle on a paired edge",
         {{0, 1, 2}, {1, 0, 3}, {1, 0, 4}},
         {0, 0, 1, 0},
         {{0, 1, 4}, {0, 2, 1, 3}}},
        {"two open edges the same way",
         {{0, 1, 2}, {0, 1, 3}, {1, 0, 4}},
         {1, 0, 2, 0},
         {{0, 3, 1, 4}, {0, 2, 1}}},
        {"duplicate triangle", {{0, 1, 2}, {0, 1, 2}, {2, 1, 3}}, {1, 1, 2, 0}, {{0, 2, 3, 1}, {0, 2, 1}}},
    };
    // In the first case edge 0 to 1 of triangle 0 takes the 1 to 0 of triangle 1. Triangle 2 comes
    // too late for a partner and is enclosed by its own loop 0, 1, 4. In the second case the 1 to
    // 0 of triangle 2 takes the edge left open last, that of triangle 1, and triangle 0 stays
    // alone.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PolygonalMesh m;
        addTriangles(m, c.triangles);
        ASSERT_EQ(m.establishNeighbourInfos(0), 1);
        MeshEl* a = m.element(c.pair[0]);
        MeshEl* b = m.element(c.pair[2]);
        EXPECT_EQ(a->getNeighbour(c.pair[1]), EdgeRef(c.pair[3], b, 0));
        EXPECT_EQ(b->getNeighbour(c.pair[3]), EdgeRef(c.pair[1], a, 0));
        ASSERT_EQ(m.borderElementCount(), static_cast<int>(c.borders.size()));
        for (int i = 0; i < m.borderElementCount(); ++i)
            EXPECT_EQ(vertices(m.borderElement(i)), c.borders[static_cast<size_t>(i)]) << i;
        expectOpenEdgesOnTheBorder(m);
    }
}

// A grid of 24 x 24 squares, two triangles each, listed in a shuffled order
// so that many edges stand open at once: every inner edge finds the triangle
// that a plain search over all pairs finds, the outer edges form one loop.
TEST(PolygonalMesh, ShuffledGridPairsEveryInnerEdge) {
    // A row of 24 squares needs 25 vertices, numbered row by row. The first square gives the
    // triangles (0, 1, 26) and (0, 26, 25), which share the diagonal between 0 and 26 in opposite
    // directions.
    constexpr int cells = 24, side = cells + 1;
    std::vector<std::array<int, 3>> tris;
    for (int y = 0; y < cells; ++y)
        for (int x = 0; x < cells; ++x) {
            const int p = y * side + x;
            tris.push_back({p, p + 1, p + side + 1});
            tris.push_back({p, p + side + 1, p + side});
        }
    // The expectations below hold for any order of the triangles, because an inner edge of the
    // grid has exactly one partner. The shuffle varies just the order in which edges are opened
    // and closed.
    std::mt19937 random(7);
    std::shuffle(tris.begin(), tris.end(), random);
    PolygonalMesh m;
    addTriangles(m, tris);
    ASSERT_EQ(m.establishNeighbourInfos(0), 1);
    int paired = 0;
    for (size_t i = 0; i < tris.size(); ++i)
        for (int k = 0; k < 3; ++k) {
            const int from = tris[i][static_cast<size_t>(k)], to = tris[i][static_cast<size_t>((k + 1) % 3)];
            // Stays without an element when no triangle runs the edge the other way, which marks
            // an outer edge.
            EdgeRef expected;
            for (size_t j = 0; j < tris.size(); ++j)
                for (int l = 0; l < 3; ++l)
                    if (tris[j][static_cast<size_t>(l)] == to &&
                        tris[j][static_cast<size_t>((l + 1) % 3)] == from)
                        expected = EdgeRef(l, m.element(static_cast<int>(j)), 0);
            const EdgeRef got = m.element(static_cast<int>(i))->getNeighbour(k);
            if (expected.elem) {
                EXPECT_EQ(got, expected) << i << " " << k;
                ++paired;
            } else {
                EXPECT_TRUE(got.elem && got.elem->isBorder) << i << " " << k;
            }
        }
    // There are 24 * 23 horizontal and as many vertical inner edges plus 576 diagonals, 1680 in
    // all. Each is met from both sides, hence 3360 of the 3456 triangle edges, and the remaining
    // 96 form the outer loop.
    EXPECT_EQ(paired, 2 * (2 * cells * (cells - 1) + cells * cells));
    ASSERT_EQ(m.borderElementCount(), 1);
    EXPECT_EQ(m.borderElement(0)->vertexCount(), 4 * cells);
    expectOpenEdgesOnTheBorder(m);
}

TEST(PolygonalMesh, ShapesOfTheBorder)
{
    VertexMesh m;
    for (int i = 0; i < 8; ++i)
        m.add(i, i * i);
    m.add(4, 16);  // vertex 8 lies on vertex 4
    // two triangles touching at vertex 2 only
    addTriangles(m, {{0, 1, 2}, {2, 3, 4}});
    // The triangles share a vertex but no edge, so each has a border loop of its own although the
    // loops meet at vertex 2.
    ASSERT_EQ(m.establishNeighbourInfos(0), 1);
    EXPECT_EQ(m.borderElementCount(), 2);
    test::KexCapture cap;
    // The message is read from stderr. GoogleTest allows one stderr capture at a time, so each
    // capture has to be ended by GetCapturedStderr() before the next one starts.
    testing::internal::CaptureStderr();
    EXPECT_EQ(m.checkComplexVertices(), 1);
    EXPECT_NE(testing::internal::GetCapturedStderr().find("Complex vertex 2 found!"), std::string::npos);
    // the second fan gets a copy of the vertex
    EXPECT_EQ(m.splitComplexVertices(), 1);
    // Vertices 0 to 8 existed before, so the copy gets number 9. Triangle 0 keeps vertex 2 and
    // triangle 1 is switched over to the copy.
    EXPECT_EQ(m.vertexCount(), 10);
    EXPECT_EQ(vertices(m.element(1)), (std::vector<int>{9, 3, 4}));
    EXPECT_EQ(m.va.getP2D(9), m.va.getP2D(2));
    ASSERT_EQ(m.establishNeighbourInfos(0), 1);
    testing::internal::CaptureStderr();
    EXPECT_EQ(m.checkComplexVertices(), 0);
    // The text is not needed here; the call ends the capture.
    testing::internal::GetCapturedStderr();

    // with a mask, coinciding vertices 4 and 8 join edges (4, 5) and (5, 8)
    VertexMesh c;
    for (int i = 0; i < 9; ++i)
        c.add(i == 8 ? 4 : i, i == 8 ? 16 : i * i);
    addTriangles(c, {{4, 5, 6}, {5, 8, 7}});
    ASSERT_EQ(c.establishNeighbourInfos(1), 1);
    EXPECT_EQ(c.element(0)->neighbourElement(0), c.element(1));
    // The mask affects the comparison of vertices alone: the element still names vertex 8 and not
    // 4.
    EXPECT_EQ(vertices(c.element(1)), (std::vector<int>{5, 8, 7}));
    // A second call without the mask builds the links anew. The edges 4 to 5 and 5 to 8 no longer
    // match by index, so the earlier pairing must be gone.
    ASSERT_EQ(c.establishNeighbourInfos(0), 1);
    EXPECT_TRUE(c.element(0)->neighbourElement(0)->isBorder);
}

TEST(PolygonalMesh, IdenticalVerticesAndRemovingUnused)
{
    VertexMesh m;
    // Fills a 10 by 10 lattice of distinct points, where vertex i lies at (i % 10, i / 10). Two
    // duplicates follow at the end.
    for (int i = 0; i < 100; ++i)
        m.add(i % 10, i / 10);
    m.add(3, 3);  // 100 == 33
    m.add(9, 9);  // 101 == 99
    IndexTable t;
    m.findIdenticalVertices(t, 0);
    // Of 102 vertices, two repeat earlier positions. The first vertex of each group keeps its
    // number, so 101 maps to 99, and an index past the end reads as -1.
    EXPECT_EQ(t.newCount, 100);
    EXPECT_EQ(t.at(100), t.at(33));
    EXPECT_EQ(t.at(101), 99);
    EXPECT_EQ(t.at(34), 34);
    EXPECT_EQ(t.at(102), -1);

    // The triangles refer to the duplicates 100 and 101 on purpose, so merging has to rewrite the
    // indices in the elements as well as shorten the array.
    addTriangles(m, {{0, 1, 100}, {100, 1, 101}});
    EXPECT_EQ(m.mergeIdenticalVertices(0), 1);
    EXPECT_EQ(m.vertexCount(), 100);
    EXPECT_EQ(vertices(m.element(1)), (std::vector<int>{33, 1, 99}));
    // The return value is the number of vertices removed: 0, 1, 33 and 99 are in use, so 96 of the
    // 100 go. The rest close up in their old order, which turns 33 into 2 and 99 into 3.
    EXPECT_EQ(m.removeUnusedVertices(), 96);
    EXPECT_EQ(vertices(m.element(0)), (std::vector<int>{0, 1, 2}));
    EXPECT_EQ(vertices(m.element(1)), (std::vector<int>{2, 1, 3}));
    EXPECT_EQ(m.va.getP2D(3), P2D(9, 9));
}

// A fan of four triangles around vertex 0 with its border.
void buildFan(PolygonalMesh& m)
{
    addTriangles(m, {{0, 1, 2}, {0, 2, 3}, {0, 3, 4}, {0, 4, 1}});
    // A failed ASSERT leaves just this helper, and the calling test runs on. The four spokes are
    // paired here, so the border is the rim through vertices 1 to 4.
    ASSERT_EQ(m.establishNeighbourInfos(0), 1);
}

TEST(PolygonalMesh, WalksAroundAVertex)
{
    PolygonalMesh m;
    addTriangles(m, {{0, 1, 2}, {0, 2, 3}, {0, 3, 4}});
    ASSERT_EQ(m.establishNeighbourInfos(0), 1);
    PointerArray fan = m.elementsAroundVertex(0, nullptr);
    ASSERT_EQ(fan.count, 3);
    // In an open fan the walk gives the triangles in turn from one open side to the other, here
    // the order in which they were listed.
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(fan.get(i), m.element(i));
    fan = m.elementsAroundVertex(3, nullptr);
    EXPECT_EQ(fan.count, 2);
    // Both edges of triangle 1 at vertex 0 are shared with other triangles, so the border has to
    // be found by going around the vertex rather than by looking at this triangle alone.
    EXPECT_EQ(m.findBorderElement(0, m.element(1)), m.borderElement(0));

    PolygonalMesh closed;
    buildFan(closed);
    EXPECT_EQ(closed.elementsAroundVertex(0, nullptr).count, 4);
    // Vertex 0 is enclosed by the fan and has no border, while vertex 1 lies on the rim.
    EXPECT_EQ(closed.findBorderElement(0, closed.element(0)), nullptr);
    EXPECT_EQ(closed.findBorderElement(1, closed.element(0)), closed.borderElement(0));
}

TEST(PolygonalMesh, RemovingAnInnerTriangleOpensAHole)
{
    // triangle 0 = (0, 1, 2) surrounded by three triangles
    VertexMesh m;
    addVertices(m, 6);
    addTriangles(m, {{0, 1, 2}, {1, 0, 3}, {2, 1, 4}, {0, 2, 5}});
    ASSERT_EQ(m.establishNeighbourInfos(0), 1);
    // Kept to show that removal leaves the existing border object in place and merely moves it
    // behind the new one.
    MeshEl* outer = m.borderElement(0);
    PointerArray list;
    list.append(m.element(0));
    m.removeElements(list);
    EXPECT_EQ(m.elementCount(), 3);
    ASSERT_EQ(m.borderElementCount(), 2);
    EXPECT_EQ(m.borderElement(1), outer);
    // The hole touches the outer loop at vertices 0, 1 and 2, yet it has to stay a loop of its
    // own.
    MeshEl* hole = m.borderElement(0);
    EXPECT_EQ(hole->vertexCount(), 3);
    for (int i = 0; i < 3; ++i) {
        MeshEl* nb = hole->neighbourElement(i);
        ASSERT_NE(nb, nullptr);
        // Goes from the hole to the surrounding triangle and back across the same edge, so a link
        // left pointing at the removed triangle would show.
        EXPECT_EQ(nb->neighbourElement(hole->neighbourEdge(i)), hole);
    }
    EXPECT_EQ(m.checkNeighbourInfos(), 0);
}

TEST(PolygonalMesh, DegenerateEdgesAndDeletion)
{
    PolygonalMesh m;
    MeshEl* p = m.newMeshElN(5);
    // Vertex 5 appears twice in a row, so edge 1 runs from 5 to 5 and has no length.
    const int idx[] = {4, 5, 5, 6, 7};
    for (int i = 0; i < 5; ++i)
        p->setVertex(i, idx[i]);
    m.elements.append(p);
    ASSERT_EQ(m.establishNeighbourInfos(0), 1);
    MeshEl* border = m.borderElement(0);
    m.removeDegenerateEdges();
    EXPECT_TRUE(p->deleted);
    // The old polygon stays in the list, marked as deleted, and the shortened one is appended
    // behind it. Indices of other elements therefore do not shift.
    ASSERT_EQ(m.elementCount(), 2);
    MeshEl* q = m.element(1);
    EXPECT_EQ(vertices(q), (std::vector<int>{4, 5, 6, 7}));
    // the border was degenerate as well and was rebuilt
    MeshEl* nb = m.borderElement(0);
    EXPECT_NE(nb, border);
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(q->neighbourElement(i), nb);

    PointerArray list;
    list.append(q);
    m.deleteElements(&list, 1);  // out of the list, still allocated
    EXPECT_EQ(m.elementCount(), 0);
    EXPECT_EQ(q->vertexCount(), 4);
    // The element count of 0 shows that both polygons have left the list, so the test frees them
    // itself.
    delete p;
    delete q;
    m.clear();
}

TEST(PolygonalMesh, CopiesPointToTheirOwnElements)
{
    PolygonalMesh src;
    buildFan(src);
    // Marks one edge, so that the copy can be seen to carry the flags along with the links.
    src.element(1)->linkEdgeFlag(0, 1);
    PolygonalMesh copy(src);
    ASSERT_EQ(copy.elementCount(), 4);
    for (int i = 0; i < 4; ++i) {
        MeshEl* e = copy.element(i);
        EXPECT_EQ(e->number, i);
        for (int j = 0; j < 3; ++j) {
            MeshEl* nb = e->neighbourElement(j);
            ASSERT_NE(nb, nullptr);
            // The lists are searched by address. A neighbour pointer that still led into the
            // source mesh would be found in neither of them.
            EXPECT_TRUE(copy.elementList().indexOf(nb) >= 0 || copy.borderList().indexOf(nb) >= 0);
        }
    }
    EXPECT_EQ(copy.element(1)->getNeighbour(0).flag, 1);
    PolygonalMesh assigned;
    assigned.copy2(src);
    EXPECT_EQ(assigned.borderElementCount(), 1);
}

TEST(PolygonalMesh, AppendingJoinsAlongTheCommonEdge)
{
    // two squares of two triangles each, side by side, with their borders
    PolygonalMesh left, right;
    addTriangles(left, {{0, 1, 4}, {0, 4, 3}});
    addTriangles(right, {{1, 2, 5}, {1, 5, 4}});
    ASSERT_EQ(left.establishNeighbourInfos(0), 1);
    ASSERT_EQ(right.establishNeighbourInfos(0), 1);
    left.appendTopology(right);
    // The elements of the right mesh follow those of the left one, so its triangle 1 becomes
    // element 3.
    ASSERT_EQ(left.elementCount(), 4);
    ASSERT_EQ(left.borderElementCount(), 1);
    // Both squares have a border of four edges, and the shared edge disappears from each: 4 + 4 -
    // 2 = 6.
    EXPECT_EQ(left.borderElement(0)->vertexCount(), 6);
    // the edge 1-4 now joins the two halves
    EXPECT_EQ(left.element(0)->neighbourElement(1), left.element(3));
    EXPECT_EQ(left.element(3)->neighbourElement(2), left.element(0));
    // the source mesh keeps its own references
    EXPECT_TRUE(right.element(1)->neighbourElement(2)->isBorder);
}

TEST(PolygonalMesh, IndexArraysOrientationAndVertexRelation)
{
    PolygonalMesh m;
    buildFan(m);
    // Marks the triangle without taking it out of the list. Its links stay as they are, so
    // clearing the flag further down brings it back.
    m.element(2)->deleted = 1;
    int total = 0, count = 0;
    // The caller owns the returned array. Each polygon ends with -1, so three triangles take 3 * 4
    // = 12 entries, and the marked one is left out.
    std::unique_ptr<int[]> idx(m.getElementIndexArray(total, &count));
    EXPECT_EQ(count, 3);
    EXPECT_EQ(std::vector<int>(idx.get(), idx.get() + total),
              (std::vector<int>{0, 1, 2, -1, 0, 2, 3, -1, 0, 4, 1, -1}));
    std::unique_ptr<int[]> border(m.getBorderIndexArray(total));
    // The loop has 4 vertices, then repeats the first one to close it and ends with -1, which
    // makes 6 entries.
    EXPECT_EQ(total, 6);
    EXPECT_EQ(border[4], border[0]);
    EXPECT_EQ(border[5], -1);

    m.element(2)->deleted = 0;
    m.reverseOrientation();
    EXPECT_EQ(vertices(m.element(0)), (std::vector<int>{2, 1, 0}));
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 3; ++j) {
            // Reversing the vertices also changes which edge has which number, so the links must
            // be renumbered on both sides to lead back.
            const EdgeRef r = m.element(i)->getNeighbour(j);
            ASSERT_NE(r.elem, nullptr);
            EXPECT_EQ(r.elem->getNeighbour(r.edge).elem, m.element(i));
        }

    // The relation has not been built yet, so the check fails. The lambda limits the capture of
    // messages to this one call.
    EXPECT_FALSE([&] {
        test::KexCapture cap;
        return m.checkVertexElList();
    }());
    m.buildVertexElList();
    EXPECT_TRUE(m.checkVertexElList());
    // Vertex 0 belongs to all four triangles, and the relation names the last of them in the list.
    EXPECT_EQ(m.vertexElement(0), m.element(3));
    EXPECT_EQ(m.elementsAroundVertex(0, nullptr).count, 4);
    // deleting elements clears the relation's entries that named them
    PointerArray list;
    list.append(m.element(3));
    m.deleteElements(&list, 2);
    EXPECT_EQ(m.elementCount(), 3);
    EXPECT_EQ(m.vertexElement(0), nullptr);
    EXPECT_EQ(m.vertexElement(4), nullptr);

    // The table has a fixed size of 3. Writing to index 7 is ignored, and an entry that was not
    // set or lies outside reads as -1.
    IndexTable t(3);
    t.set(1, 5);
    t.set(7, 9);
    EXPECT_EQ(t.at(1), 5);
    EXPECT_EQ(t.at(0), -1);
    EXPECT_EQ(t.at(7), -1);
    EXPECT_EQ(t.at(-1), -1);
    IndexTable u(t);
    EXPECT_EQ(u.at(1), 5);
}

}  // namespace
