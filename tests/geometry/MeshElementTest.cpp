/*
 * Checks the mesh elements by themselves, without a mesh around them: vertex access, the
 * references that tie an edge to a neighbour's edge, reversing and copying, and the working state
 * of the triangulation. The three element classes, with three, four and a variable number of
 * vertices, are driven through their common base so that they have to behave alike. A link is held
 * by both elements, each naming the other's edge, and several tests look at it from both ends.
 * Elements mostly live on the stack, since neighbour references do not own what they point to.
 */
#include "geometry/meshes/MeshElement.h"
#include "geometry/meshes/TriangulationState.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

TEST(EdgeRef, ClearAssignAndAccessors)
{
    MeshEl3 e;
    // The order of the arguments is edge number, element, flag.
    EdgeRef r(5, &e, 1);
    r.clear();
    EXPECT_TRUE(r.isNull());
    r.assign(2, &e, 1);
    EXPECT_EQ(r.element(), &e);
    EXPECT_EQ(r.index(), 2);
    EXPECT_EQ(r.flag, 1);
}

TEST(MeshEl, OutOfRangeEdgesAndPositionsChangeNothing)
{
    MeshEl3 t(1, 2, 3);
    MeshEl4 q(1, 2, 3, 4);
    MeshElN p(4);
    MeshEl3 other;
    std::vector<MeshEl*> all = {&t, &q, &p};
    for (MeshEl* e : all) {
        // n is one past the last position, the nearest index that must be refused; -1 covers the
        // other end.
        const int n = e->vertexCount();
        e->setNeighbour(n, 0, &other, 1);
        e->setNeighbour(-1, 0, &other, 1);
        e->setEdgeFlag(n, 1);
        e->setVertex(n, 77);
        e->setVertex(-1, 77);
        EXPECT_TRUE(e->getNeighbour(n).isNull());
        EXPECT_EQ(e->neighbourRef(n), nullptr);
        EXPECT_EQ(e->neighbourRef(-1), nullptr);
        // Reading outside the range gives 0, which is also an ordinary vertex index, so a caller
        // cannot tell the two apart by the result.
        EXPECT_EQ(e->getVertex(n), 0);
        // 77 is in none of the elements, so finding it would mean that a refused write had landed
        // on some position.
        EXPECT_EQ(e->indexOfVertex(77), -1);
        for (int i = 0; i < n; ++i) {
            // The refused links must not have reached a valid edge either. An edge without a
            // neighbour answers -1 and null.
            EXPECT_FALSE(e->hasNeighbour(i));
            EXPECT_EQ(e->neighbourEdge(i), -1);
            EXPECT_EQ(e->neighbourElement(i), nullptr);
        }
    }
    EXPECT_EQ(q.indexOfVertex(3), 2);
    EXPECT_EQ(MeshElN().vertexCount(), 0);
    EXPECT_FALSE(MeshElN().hasNeighbour(0));
}

TEST(MeshEl, LinkingWritesBothSides)
{
    MeshEl3 a(0, 1, 2), b(2, 1, 3);
    // Linking goes by the edge numbers given and does not compare vertices: edge 1 of a is 1-2,
    // edge 2 of b is 3-2.
    a.linkNeighbour(1, EdgeRef(2, &b, 1));
    EXPECT_EQ(a.getNeighbour(1), EdgeRef(2, &b, 1));
    EXPECT_EQ(b.getNeighbour(2), EdgeRef(1, &a, 1));
    // The flag belongs to the edge, so changing it from a also changes the entry held by b.
    a.linkEdgeFlag(1, 0);
    EXPECT_EQ(b.getNeighbour(2).flag, 0);
    // Without a neighbour element there is no second side to write: a keeps edge number and flag,
    // b stays as it was.
    a.linkNeighbour(0, EdgeRef(1, nullptr, 1));
    EXPECT_EQ(a.getNeighbour(0), EdgeRef(1, nullptr, 1));
    EXPECT_TRUE(b.getNeighbour(1).isNull());

    MeshElN n;  // no table: a flag alone does not create one
    n.setEdgeFlag(0, 1);
    EXPECT_FALSE(n.hasReferenceTable());
}

TEST(MeshEl, ReverseKeepsNeighboursOnTheirEdges)
{
    // Each element class, reversed once and twice, with a neighbour on every edge.
    struct Case {
        std::unique_ptr<MeshEl> e;
        std::vector<int> reversed;
    };
    Case cases[] = {{std::make_unique<MeshEl3>(7, 8, 9), {9, 8, 7}},
                    {std::make_unique<MeshEl4>(1, 2, 3, 4), {4, 3, 2, 1}},
                    {std::make_unique<MeshElN>(1, 2, 3, 4, 5), {5, 4, 3, 2, 1}}};
    for (Case& c : cases) {
        MeshEl& e = *c.e;
        const int n = e.vertexCount();
        std::vector<std::unique_ptr<MeshElN>> nb;
        for (int i = 0; i < n; ++i) {
            // neighbour i holds the edge (v[i+1], v[i]) as its edge 0
            nb.push_back(std::make_unique<MeshElN>(e.getVertex((i + 1) % n), e.getVertex(i), 100 + i));
            // One call sets both directions. The flags alternate, so a flag that moves to the
            // wrong edge shows up.
            e.linkNeighbour(i, EdgeRef(0, nb.back().get(), i % 2));
        }
        e.orientation = 2;
        // Reversing swaps orientation 1 and 2 and moves the edges: edge i becomes edge n - 2 - i,
        // and the last edge keeps its number. In 7, 8, 9 the edge 7-8 is number 0; in 9, 8, 7 it
        // is number 1.
        e.reverse();
        EXPECT_EQ(e.orientation, 1);
        for (int k = 0; k < n; ++k)
            EXPECT_EQ(e.getVertex(k), c.reversed[k]);
        for (int k = 0; k < n; ++k) {
            // same geometric edge; the unreversed neighbour now runs the same way
            MeshEl* o = e.neighbourElement(k);
            ASSERT_NE(o, nullptr);
            const int j = e.neighbourEdge(k);
            EXPECT_EQ(o->getVertex(j), e.getVertex(k));
            EXPECT_EQ(o->getVertex((j + 1) % o->vertexCount()), e.getVertex((k + 1) % n));
            // The neighbour's own entry has to follow the edge to its new number, or the link
            // would lead back to a different edge.
            EXPECT_EQ(o->getNeighbour(j).elem, &e);
            EXPECT_EQ(o->getNeighbour(j).edge, k);
        }
        // A second reversal must restore everything, on both sides of each link.
        e.reverse();
        EXPECT_EQ(e.orientation, 2);
        for (int i = 0; i < n; ++i) {
            EXPECT_EQ(e.getNeighbour(i), EdgeRef(0, nb[i].get(), i % 2));
            EXPECT_EQ(nb[i]->getNeighbour(0).edge, i);
        }
    }
    MeshEl3 t(7, 8, 9);
    MeshEl3 old;
    t.linkNeighbour(0, EdgeRef(0, &old, 0));
    t.reverse();
    EXPECT_EQ(t.neighbourElement(1), &old);
}

TEST(MeshElN, CopiesKeepOrOmitTheTable)
{
    MeshElN a(4);
    for (int i = 0; i < 4; ++i)
        a.setVertex(i, 10 + i);
    MeshElN noTable;
    const int idx[] = {3, 3, 4};
    noTable = MeshElN(idx, 3);
    MeshElN b(noTable);
    EXPECT_EQ(b.vertexCount(), 3);
    // Vertices may repeat; the search returns the first position.
    EXPECT_EQ(b.indexOfVertex(3), 0);
    EXPECT_TRUE(b.hasReferenceTable());

    MeshElN empty;
    // An element without vertices has no position 0, so this changes nothing, and copying it makes
    // no reference table.
    empty.setVertex(0, 1);
    MeshElN c(empty);
    EXPECT_FALSE(c.hasReferenceTable());

    MeshEl3 nb;
    a.setNeighbour(2, 1, &nb, 1);
    a.userWord = 9;
    // Self-assignment must not release the data it is about to copy. The copy into d below shows
    // that vertices, neighbours and user word are still there.
    a = a;
    MeshElN d;
    d = a;
    EXPECT_EQ(d.getVertex(3), 13);
    EXPECT_EQ(d.getNeighbour(2), EdgeRef(1, &nb, 1));
    EXPECT_EQ(d.userWord, 9u);
    std::unique_ptr<MeshEl> cl(a.clone());
    EXPECT_EQ(cl->typeInfo().name(), "MeshElN");
    EXPECT_EQ(MeshEl4().typeInfo().name(), "MeshEl4");
    // A negative count is taken as zero.
    EXPECT_EQ(MeshElN(-3).vertexCount(), 0);
}

TEST(TriangulationState, ResetKeepsStorage)
{
    TriangulationState s(3);
    EXPECT_EQ(s.mode, 3);
    EXPECT_EQ(s.elementList.count, 0);
    // -1 stands for an edge or vertex not chosen yet, as 0 is a valid number.
    EXPECT_EQ(s.firstEdge, -1);
    EXPECT_EQ(s.vertexB, -1);
    MeshEl3 e;
    // The list holds the bare pointer and must not delete it: e lives on the stack. A copied state
    // points to the same element.
    s.elementList.append(&e);
    s.startElement = &e;
    TriangulationState c(s);
    EXPECT_EQ(c.elementList.get(0), &e);
    EXPECT_EQ(c.mode, 3);
    void** storage = s.elementList.items;
    s.reset();
    EXPECT_EQ(s.mode, 0);
    EXPECT_EQ(s.elementList.count, 0);
    // reset empties the list but keeps its array, so a state used again need not allocate anew.
    EXPECT_EQ(s.elementList.items, storage);
    EXPECT_EQ(s.startElement, nullptr);
}

}  // namespace
