/*
 * Builds SparseVectors from small meshes and checks how their edge nodes are paired into neighbour
 * links, how unpaired edges come back as outline loops, and how orientation spreads over connected
 * elements. PointMesh supplies the vertices and the equality test, and loops() turns the resulting
 * queue into vectors and frees its entries. Linking and orienting use up the nodes, so a mesh that
 * is to be linked again gets a newly built vector. The last test stands apart and covers the copy
 * and reset rules of two triangulation records.
 */
#include "geometry/meshes/GrVertexArray.h"
#include "geometry/meshes/PolygonalMesh.h"
#include "geometry/meshes/SparseNeighbours.h"

#include "tests/support/KexCapture.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <vector>

namespace {

// Answers for its vertices the way the domains answer for their curves.
class PointMesh : public PolygonalMesh {
public:
    // SparseVector looks at the dimension: with 1 it reports an error and builds no nodes, as the
    // end of BucketsAndReports shows.
    PointMesh() { dimension = 2; }
    int vertexCount() const override { return va.getNumVertices(); }
    GrVertexArray* getVertexArray() const override { return &va; }
    // The x coordinate alone does not identify a vertex: in BucketsAndReports vertices 0 and 2
    // both give 0.0 and still belong to different buckets, because curvesEqual compares y as well.
    double curveValue(int i) override { return ok(i) ? va.getP2D(i).x : 0.0; }
    int curvesEqual(int i, int j, void*) override
    {
        // The range check comes before i == j, so an invalid index equals nothing, not even
        // itself.
        if (!ok(i) || !ok(j))
            return 0;
        return i == j || (std::fabs(va.getP2D(i).x - va.getP2D(j).x) < 1e-6 &&
                          std::fabs(va.getP2D(i).y - va.getP2D(j).y) < 1e-6);
    }
    int curveIndicesValid(int i, int j) override { return ok(i) && ok(j); }
    bool ok(int i) const { return i >= 0 && i < va.getNumVertices(); }
    void tri(int a, int b, int c) { elements.append(newMeshEl3(a, b, c)); }

    // Mutable, because the const getVertexArray() hands out a non-const pointer to this member.
    // The array lives and dies with the mesh.
    mutable GrVertexArray va{0, 0, 2};
};

// Loops from the queue: each a list of references; the queue's user owns them.
std::vector<std::vector<EdgeRef>> loops(PtrQueue& q)
{
    std::vector<std::vector<EdgeRef>> out;
    while (q.count > 0) {
        EdgeRef* r = static_cast<EdgeRef*>(q.takeFirst());
        // A null entry opens a new loop. The queue must therefore begin with one, since back() on
        // an empty vector is undefined.
        if (!r) {
            out.emplace_back();
            continue;
        }
        out.back().push_back(*r);
        delete r;
    }
    return out;
}

TEST(SparseVector, JoinsTwoTrianglesAndReturnsTheOutline)
{
    PointMesh m;
    for (auto p : {P2D(0, 0), P2D(1, 0), P2D(0, 1), P2D(1, 1)})
        m.va.AddVert(p);
    m.tri(0, 1, 2);
    m.tri(2, 1, 3);
    MeshEl* a = m.element(0);
    MeshEl* b = m.element(1);
    SparseVector sv(&m, m.elements, nullptr);
    // Two triangles with three edges each give six nodes.
    EXPECT_EQ(sv.nodeCount(), 6);
    PtrQueue q;
    ASSERT_EQ(sv.linkNeighbours(&m, q), 1);
    // The shared edge runs 1 to 2 as edge 1 of a and 2 to 1 as edge 0 of b. A reference names the
    // edge number on the neighbour's side, hence 0 here and 1 in the opposite direction.
    EXPECT_EQ(a->getNeighbour(1), EdgeRef(0, b, 0));
    EXPECT_EQ(b->getNeighbour(0), EdgeRef(1, a, 0));
    const auto l = loops(q);
    ASSERT_EQ(l.size(), 1u);
    ASSERT_EQ(l[0].size(), 4u);
    // ring order A0, B1, B2, A2, starting wherever the first node was
    const std::vector<EdgeRef> ring = {{0, a, 0}, {1, b, 0}, {2, b, 0}, {2, a, 0}};
    // Finds the offset at which the loop enters the ring. If it starts with B2, s is 2 and the
    // comparison runs over ring entries 2, 3, 0 and 1.
    size_t s = 0;
    while (s < 4 && !(ring[s] == l[0][0]))
        ++s;
    ASSERT_LT(s, 4u);
    for (size_t i = 0; i < 4; ++i)
        EXPECT_EQ(l[0][i], ring[(s + i) % 4]);
    EXPECT_EQ(sv.nodeCount(), 0);
}

TEST(SparseVector, OutlinesThroughOneVertexSplitIntoLoops)
{
    // two triangles touching at vertex 2 only; then a bow-tie joined by a
    // third triangle so that one outline passes vertex 2 twice
    PointMesh m;
    for (auto p : {P2D(0, 0), P2D(1, 0), P2D(1, 1), P2D(2, 1), P2D(2, 2), P2D(1, 2)})
        m.va.AddVert(p);
    m.tri(0, 1, 2);
    m.tri(2, 3, 4);
    {
        // The inner block ends the life of the vector and its queue before m.clear() empties the
        // mesh they refer to.
        SparseVector sv(&m, m.elements, nullptr);
        PtrQueue q;
        ASSERT_EQ(sv.linkNeighbours(&m, q), 1);
        const auto l = loops(q);
        ASSERT_EQ(l.size(), 2u);
        EXPECT_EQ(l[0].size(), 3u);
        EXPECT_EQ(l[1].size(), 3u);
    }
    // a quadrangle joins them away from vertex 2: the outline passes 2 twice
    m.clear();
    m.tri(0, 1, 2);
    m.tri(2, 3, 4);
    MeshEl* quad = m.newMeshElN(4);
    // The quadrangle's edges are 1-0, 0-4, 4-3 and 3-1. The first and third pair with the
    // triangles, which leaves six of the ten edges: 1-2, 2-3, 3-1 form one loop and 2-0, 0-4, 4-2
    // the other, both through vertex 2.
    const int idx[] = {1, 0, 4, 3};
    for (int i = 0; i < 4; ++i)
        quad->setVertex(i, idx[i]);
    m.elements.append(quad);
    SparseVector sv(&m, m.elements, nullptr);
    PtrQueue q;
    ASSERT_EQ(sv.linkNeighbours(&m, q), 1);
    EXPECT_EQ(quad->neighbourElement(0), m.element(0));
    EXPECT_EQ(quad->neighbourElement(2), m.element(1));
    const auto l = loops(q);
    ASSERT_EQ(l.size(), 2u);
    EXPECT_EQ(l[0].size(), 3u);
    EXPECT_EQ(l[1].size(), 3u);
}

TEST(SparseVector, BucketsAndReports)
{
    test::KexCapture cap;
    PointMesh m;
    // vertices 0 and 3 coincide; 1 and 4 differ by less than 1e-6 in x only
    for (auto p : {P2D(0, 0), P2D(1, 0), P2D(0, 1), P2D(0, 0), P2D(1 + 1e-7, 5), P2D(1, 0)})
        m.va.AddVert(p);
    SparseVector vertices(&m, nullptr);
    EXPECT_EQ(vertices.nodeCount(), 6);
    EXPECT_EQ(vertices.buckets.count, 4);  // {0,3} {2} {1,5} {4}
    std::vector<int> bucket(6);
    for (int i = 0; i < vertices.nodes.count; ++i) {
        const EdgeNode* n = static_cast<EdgeNode*>(vertices.nodes.items[i]);
        bucket[static_cast<size_t>(n->vertex)] = n->bucket;
    }
    EXPECT_EQ(bucket[0], bucket[3]);
    EXPECT_EQ(bucket[1], bucket[5]);
    EXPECT_NE(bucket[1], bucket[4]);

    // iteration visits each node once and survives removal at the cursor
    int seen = 0;
    // The first, third and fifth visited nodes are removed, so nextNode() has to go on from a node
    // that is already gone. Three of six remain.
    for (EdgeNode* n = vertices.firstNode(); n; n = vertices.nextNode()) {
        ++seen;
        if (seen % 2)
            vertices.removeNode(n);
    }
    EXPECT_EQ(seen, 6);
    EXPECT_EQ(vertices.nodeCount(), 3);

    // three triangles on one edge 0-1
    PointMesh t;
    for (auto p : {P2D(0, 0), P2D(1, 0), P2D(0, 1), P2D(0, -1), P2D(1, 1)})
        t.va.AddVert(p);
    t.tri(0, 1, 2);
    t.tri(1, 0, 3);
    t.tri(1, 0, 4);
    SparseVector sv(&t, t.elements, nullptr);
    PtrQueue q;
    sv.linkNeighbours(&t, q);
    EXPECT_TRUE(cap.has(4, "more than 2 edges fitting together"));
    int linked = 0;
    // Either of the two later triangles may win the link to the first one, so the links are
    // counted instead of tested one by one.
    for (int i = 1; i < 3; ++i)
        linked += t.element(i)->neighbourElement(0) == t.element(0);
    EXPECT_EQ(linked, 1);
    // Called for its side effect: it deletes the references still queued and leaves q empty for
    // reuse below.
    loops(q);

    PointMesh line;
    line.dimension = 1;
    SparseVector none(&line, line.elements, nullptr);
    EXPECT_TRUE(cap.has(4, "dimension not implemented"));
    EXPECT_EQ(none.nodeCount(), 0);
    // With no nodes there is nothing to link and the call still returns 1, while
    // establishNeighbourInfos() returns 0 and reports.
    EXPECT_EQ(none.linkNeighbours(&line, q), 1);
    EXPECT_EQ(none.establishNeighbourInfos(q, nullptr), 0);
    EXPECT_TRUE(cap.has(4, "Can't determine border correctly"));
}

TEST(SparseVector, PropagatesOrientationOverGroups)
{
    PointMesh m;
    for (auto p : {P2D(0, 0), P2D(1, 0), P2D(0, 1), P2D(1, 1), P2D(5, 5), P2D(6, 5), P2D(5, 6)})
        m.va.AddVert(p);
    m.tri(0, 1, 2);
    m.tri(1, 2, 3);  // against the first one across 1-2
    m.tri(4, 5, 6);  // a group of its own
    SparseVector sv(&m, m.elements, nullptr);
    EXPECT_EQ(sv.propagateOrientation(), 2);
    EXPECT_EQ(sv.nodeCount(), 0);
    // The first two triangles both run 1 to 2 along their common edge, so they need opposite
    // values. Which of them gets 2 depends on where the walk starts, while a triangle on its own
    // gets 2.
    const int a = m.element(0)->orientation, b = m.element(1)->orientation;
    EXPECT_TRUE((a == 2 && b == 1) || (a == 1 && b == 2));
    EXPECT_EQ(m.element(2)->orientation, 2);
}

TEST(TriangulateRecords, CopyLeavesAuxiliaryLinksOut)
{
    // The element is on the stack, so the nodes may only point to it and must not own it.
    MeshEl3 e;
    TriangulateNode n(7, P2D(1, 2));
    n.cellX = 3;
    n.flagB = 1;
    n.link1 = &e;
    n.aux1 = &e;
    n.aux2 = &e;
    n.value = 2.5;
    n.edge = EdgeRef(2, &e, 1);
    const TriangulateNode c(n);
    EXPECT_EQ(c.index, 7);
    EXPECT_EQ(c.cellX, 3);
    EXPECT_EQ(c.flagB, 1);
    EXPECT_EQ(c.point, P2D(1, 2));
    EXPECT_EQ(c.link1, &e);
    EXPECT_EQ(c.aux1, nullptr);
    EXPECT_EQ(c.aux2, nullptr);
    EXPECT_EQ(c.value, 2.5);
    EXPECT_EQ(c.edge, EdgeRef(2, &e, 1));
    EXPECT_EQ(TriangulateNode().index, -1);

    TriangulateCandidate t;
    // The fourth integer lands in j1 and the third double in y0.
    t.set(1, 2, 3, 4, 0.5, 1.5, 2.5, 3.5);
    EXPECT_EQ(t.j1, 4);
    EXPECT_EQ(t.y0, 2.5);
    t.clear();
    EXPECT_EQ(t.i0, 0);
    EXPECT_EQ(t.x1, 0.0);
}

}  // namespace
