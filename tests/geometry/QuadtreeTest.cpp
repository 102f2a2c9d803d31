/*
 * Tests the quadtree on three levels: the grid that cuts a box into cells, the single tree that
 * splits a cell into quadrants, and the vertex grid that files vertex numbers in chains at the
 * leaves. A vertex must be in the position array before it is filed, because the grid takes the
 * number and reads the position from the array. Small cases with known numbers come first. After
 * them two random tests drive the grid and the plainer ReferenceGrid with the same calls and
 * compare return values and whole trees. Since a leaf is looked up from the current position of a
 * vertex, moving a vertex after filing it is a case of its own.
 */
#include "geometry/core/Quadtree.h"
#include "tests/support/GermanLocale.h"
#include "tests/support/KexCapture.h"

#include <gtest/gtest.h>

#include <random>
#include <vector>

namespace {

// Vertex array of 2D positions.
struct Positions {
    GrVertexArray va{0, 0, 2};
    // Appends the position and returns its index, the number under which the grid files it.
    int add(double x, double y) {
        va.AddVert(P2D(x, y));
        return va.getNumVertices() - 1;
    }
};

// Element stand-in with what the grid check reads.
struct Tri {
    Tri(int a, int b, int c) : v{a, b, c} {}
    int getVertex(int i) const { return v[i]; }
    int v[3];
    char deleted = 0;
};

// Quadrilateral stand-in for the leaf mesh.
struct Quad {
    Quad(int a, int b, int c, int d) : v{a, b, c, d} {}
    int v[4];
};

// Collects a leaf's chain from its head to the negative end mark. Filing puts a vertex at the
// head, so in a leaf that has not split the newest comes first.
std::vector<int> chain(const VertexQuadtreeGrid& g, int first) {
    std::vector<int> out;
    for (int u = first; u >= 0; u = g.nextVertex(u)) out.push_back(u);
    return out;
}

TEST(QuadtreeGrid, InitShapesCells) {
    const struct {
        BBox2D box;
        int n, nx, ny;
    } cases[] = {{BBox2D(P2D(0, 0), P2D(10, 2)), 3, 15, 3},
                 {BBox2D(P2D(0, 0), P2D(2, 10)), 3, 3, 15},
                 {BBox2D(P2D(0, 0), P2D(10, 0)), 3, 3, 3},
                 {BBox2D(P2D(0, 0), P2D(4, 4)), 0, 1, 1}};
    for (const auto& c : cases) {
        QuadtreeGrid g(c.box, c.n);
        EXPECT_EQ(g.getNx(), c.nx);
        EXPECT_EQ(g.getNy(), c.ny);
    }
    QuadtreeGrid g(BBox2D(P2D(0, 0), P2D(10, 2)), 3);
    const Quadtree* cell = g.cellAt(14, 2);  // top right
    ASSERT_NE(cell, nullptr);
    // Column 14 is the last of 15 columns, each 10 / 15 wide.
    EXPECT_NEAR(cell->box.min.x, 14 * 10.0 / 15, 1e-9);
    EXPECT_NEAR(cell->box.max.y, 2, 1e-9);
    EXPECT_EQ(g.cellAt(15, 0), nullptr);
    EXPECT_EQ(g.cellAt(0, -1), nullptr);
    EXPECT_EQ(g.findCell(P2D(11, 1)), nullptr);
    EXPECT_EQ(g.findCell(P2D(0.1, 0.1)), g.cellAt(0, 0));
}

TEST(Quadtree, SubdivideAndQuadrantRule) {
    Quadtree root;  // (-1, -1) to (1, 1)
    // The split point need not be the centre. Quadrants 0 and 1 are the upper left and right ones,
    // 2 and 3 the lower left and right ones.
    root.subdivide(P2D(0.5, -0.5));
    ASSERT_FALSE(root.isLeaf());
    EXPECT_EQ(root.child(4), nullptr);
    EXPECT_EQ(root.child(0)->level, 1);
    EXPECT_EQ(root.child(0)->parent, &root);
    EXPECT_NEAR(root.child(0)->box.min.y, -0.5, 1e-12);
    EXPECT_NEAR(root.child(3)->box.max.y, -0.5, 1e-12);
    // On the split lines a point goes right and down.
    EXPECT_EQ(root.findLeaf(P2D(0.5, 0)), root.child(1));
    EXPECT_EQ(root.findLeaf(P2D(0, -0.5)), root.child(2));
    EXPECT_EQ(root.findLeaf(P2D(0.9, -0.9)), root.child(3));
    EXPECT_EQ(root.findLeaf(P2D(2, 0)), nullptr);
    root.removeChildren();
    EXPECT_TRUE(root.isLeaf());

    Positions pos;
    PointerArray quads;
    // Without a point the box is split at its centre, here (0, 0).
    root.subdivide();
    root.addLeafQuads<Quad>(pos.va, quads);
    ASSERT_EQ(quads.count, 4);
    ASSERT_EQ(pos.va.getNumVertices(), 16);
    const Quad* q0 = static_cast<Quad*>(quads.get(0));
    // The quad lists its corners in the reverse of the order in which they were added, which is
    // why it begins with 3 and ends with 0.
    EXPECT_EQ(q0->v[0], 3);
    EXPECT_EQ(q0->v[3], 0);
    // Corners of the upper-left quadrant: upper right first, upper left last.
    EXPECT_EQ(pos.va.getP2D(0), P2D(0, 1));
    EXPECT_EQ(pos.va.getP2D(3), P2D(-1, 1));
    // The quads belong to the caller. The cast is needed so that they are deleted as the type they
    // were created with.
    for (int i = 0; i < quads.count; ++i) delete static_cast<Quad*>(quads.get(i));
}

TEST(VertexQuadtreeGrid, SplitsAtTwentyFirstAndMergesBelowTwenty) {
    test::KexCapture cap;
    Positions pos;
    VertexQuadtreeGrid g(BBox2D(P2D(0, 0), P2D(8, 8)), 2);  // cells of 4 by 4
    // The last point is (3.5, 3.6), so all 21 stay within the first cell and the last of them
    // makes it split.
    for (int i = 0; i < 21; ++i) g.insertVertex(pos.va, pos.add(0.5 + 0.15 * i, 0.2 + 0.17 * i));
    VertexQuadtree* cell = g.vcellAt(0, 0);
    ASSERT_FALSE(cell->isLeaf());
    // An inner node keeps counting the vertices below it; the merge on removal relies on this
    // number.
    EXPECT_EQ(cell->count, 21);
    int below = 0;
    for (int i = 0; i < 4; ++i) below += cell->vchild(i)->count;
    EXPECT_EQ(below, 21);
    // One flag for each vertex number tells the check which vertices the mesh uses. The grid must
    // hold exactly those.
    std::vector<char> all(21, 1);
    EXPECT_EQ(g.checkQuadtreeGrid(pos.va, all), 1);

    EXPECT_EQ(g.removeVertex(pos.va, 20), 1);
    EXPECT_FALSE(cell->isLeaf());  // 20 left: not below 20
    EXPECT_EQ(g.removeVertex(pos.va, 0), 1);
    ASSERT_TRUE(cell->isLeaf());
    EXPECT_EQ(cell->count, 19);
    EXPECT_EQ(chain(g, cell->first).size(), 19u);
    // The two removed vertices are no longer expected in the grid.
    all[0] = all[20] = 0;
    EXPECT_EQ(g.checkQuadtreeGrid(pos.va, all), 1);
    EXPECT_TRUE(cap.empty());

    // Vertex 0 is already gone, so a second removal is refused with a message and leaves the tree
    // unchanged.
    EXPECT_EQ(g.removeVertex(pos.va, 0), 0);
    EXPECT_TRUE(cap.has(4, "Vertex does not belong to quadtree, can't remove it"));
    EXPECT_EQ(cap.last().where, "VertexQuadtreeGrid::removeVertex()");
    EXPECT_EQ(g.removeVertex(pos.va, -1), 0);
    EXPECT_EQ(g.removeVertex(pos.va, 99), 0);

    // Filing a stored vertex again would join chains: refused, nothing changes.
    g.insertVertex(pos.va, 5);
    EXPECT_TRUE(cap.has(4, "Vertex 5 is already in the grid"));
    EXPECT_EQ(cell->count, 19);
    EXPECT_EQ(chain(g, cell->first).size(), 19u);
    EXPECT_EQ(g.checkQuadtreeGrid(pos.va, all), 1);

    // New cells drop the stored vertices; they can be filed again.
    g.init(BBox2D(P2D(0, 0), P2D(8, 8)), 1);
    // The new grid has a single cell and starts empty, although the position array still holds the
    // vertices.
    EXPECT_EQ(g.vcellAt(0, 0)->count, 0);
    EXPECT_EQ(g.holdsVertex(pos.va, 5), false);
    g.insertVertex(pos.va, 5);
    EXPECT_EQ(g.vcellAt(0, 0)->count, 1);
    EXPECT_EQ(g.removeVertex(pos.va, 5), 1);
}

TEST(VertexQuadtreeGrid, OnePositionSplitsDownToLevelFive) {
    Positions pos;
    VertexQuadtreeGrid g(BBox2D(P2D(0, 0), P2D(4, 4)), 1);
    // Follows the quadrant of (1, 1) from the cell down to its leaf and returns the level reached.
    auto depth = [&] {
        const Quadtree* n = g.cellAt(0, 0);
        while (!n->isLeaf()) n = n->child(n->quadrantOf(P2D(1, 1)));
        return n->level;
    };
    // One insertion splits at most one leaf. The 21st vertex moves all of them into one child,
    // which now holds 21 itself but is not split until the 22nd arrives.
    for (int i = 0; i < 21; ++i) g.insertVertex(pos.va, pos.add(1, 1));
    EXPECT_EQ(depth(), 1);
    g.insertVertex(pos.va, pos.add(1, 1));
    EXPECT_EQ(depth(), 2);
    for (int i = 0; i < 10; ++i) g.insertVertex(pos.va, pos.add(1, 1));
    // Vertices 22 to 25 add one level each, up to level 5. From then on the leaf simply fills, and
    // it ends with 32 vertices, more than the usual limit of 20.
    EXPECT_EQ(depth(), 5);
    const Quadtree* leaf = g.findCell(P2D(1, 1));
    EXPECT_EQ(static_cast<const VertexQuadtree*>(leaf)->count, 32);
    EXPECT_EQ(static_cast<VertexQuadtree*>(g.cellAt(0, 0))->count, 32);

    // Removing all but one merges level by level back to the cell.
    for (int v = 31; v > 0; --v) ASSERT_EQ(g.removeVertex(pos.va, v), 1);
    // Vertex 0 is the one left, so it is the head of the cell's chain as well as its whole
    // content.
    VertexQuadtree* cell = g.vcellAt(0, 0);
    EXPECT_TRUE(cell->isLeaf());
    EXPECT_EQ(cell->first, 0);
    EXPECT_EQ(cell->count, 1);
}

TEST(VertexQuadtreeGrid, InsertOutsideExtendsWithTheOldCellSize) {
    Positions pos;
    VertexQuadtreeGrid g(BBox2D(P2D(0, 0), P2D(4, 2)), 2);  // 4 by 2 cells of 1
    const int low = pos.add(0.5, 0.5);
    g.insertVertex(pos.va, low);
    // The address is kept to show that extending the grid moves the existing cells to new places
    // and does not rebuild them.
    const Quadtree* oldCell = g.cellAt(0, 0);
    g.insertVertex(pos.va, pos.add(1.5, 4.5));  // 2.5 above the top
    // The grid grows by whole cells: 2.5 above the top needs three more rows of height 1, so the
    // top moves from 2 to 5.
    EXPECT_EQ(g.getNy(), 5);
    EXPECT_EQ(g.getNx(), 4);
    EXPECT_NEAR(g.getBox().max.y, 5, 1e-12);
    EXPECT_NEAR(g.cellAt(3, 4)->box.min.y, 4, 1e-12);
    EXPECT_NEAR(g.cellAt(3, 4)->box.max.x, 4, 1e-12);
    EXPECT_EQ(g.cellAt(0, 0), oldCell);

    g.insertVertex(pos.va, pos.add(-0.5, -1.5));  // left and below
    EXPECT_EQ(g.getNx(), 5);
    EXPECT_EQ(g.getNy(), 7);
    // One column was added on the left and two rows below, so the old cell (0, 0) is now (1, 2).
    EXPECT_EQ(g.cellAt(1, 2), oldCell);
    EXPECT_NEAR(g.getBox().min.x, -1, 1e-12);
    EXPECT_NEAR(g.getBox().min.y, -2, 1e-12);
    EXPECT_EQ(g.findCell(P2D(0.5, 0.5)), oldCell);
    EXPECT_EQ(g.findCell(P2D(-0.5, -1.5)), g.cellAt(0, 0));
    std::vector<char> all(3, 1);
    EXPECT_EQ(g.checkQuadtreeGrid(pos.va, all), 1);
}

TEST(VertexQuadtreeGrid, RenumberFollowsTheTable) {
    Positions pos;
    VertexQuadtreeGrid g(BBox2D(P2D(0, 0), P2D(2, 2)), 1);
    for (int i = 0; i < 4; ++i) g.insertVertex(pos.va, pos.add(0.5 + 0.2 * i, 0.5));
    ASSERT_EQ(g.removeVertex(pos.va, 1), 1);
    EXPECT_EQ(chain(g, g.vcellAt(0, 0)->first), (std::vector<int>{3, 2, 0}));

    // The grid accepts a table type that offers size() and at(), where at() gives the new number
    // or -1 for a dropped vertex.
    struct Table {
        std::vector<int> e;
        int size() const { return static_cast<int>(e.size()); }
        int at(int i) const { return e[i]; }
    } table{{2, -1, 0, 1}};
    EXPECT_EQ(g.renumberVertices(table), 1);
    // The old chain 3, 2, 0 becomes 1, 0, 2 through the table. The order stays and just the
    // numbers change.
    EXPECT_EQ(chain(g, g.vcellAt(0, 0)->first), (std::vector<int>{1, 0, 2}));
    // Three vertices are left, so 3 is no longer a valid number and reads as the end of a chain.
    EXPECT_EQ(g.nextVertex(3), -1);
    EXPECT_EQ(g.nextVertex(-1), -1);
}

TEST(VertexQuadtreeGrid, CheckReportsEveryMismatch) {
    test::KexCapture cap;
    Positions pos;
    VertexQuadtreeGrid g(BBox2D(P2D(0, 0), P2D(2, 2)), 1);
    for (int i = 0; i < 3; ++i) g.insertVertex(pos.va, pos.add(0.5 + 0.5 * i, 0.5));
    pos.add(1.5, 1.5);  // vertex 3: in the mesh only

    // The first element uses vertices 0, 1 and 3. The second is marked as deleted, so it does not
    // count as a use of vertex 2.
    Tri used(0, 1, 3), gone(2, 2, 2);
    gone.deleted = 1;
    PointerArray elements;
    elements.append(&used);
    elements.append(&gone);
    EXPECT_EQ(g.checkQuadtreeGrid<Tri>(pos.va, elements), 0);
    // The coordinates are printed with the decimal sign of the current locale, so the expected
    // text is converted in the same way.
    EXPECT_TRUE(cap.contains(test::localeDecimals("Vertex 3=(1.5,1.5) belongs to mesh, but not to grid")));
    EXPECT_TRUE(cap.contains("Vertex 2 belongs to grid, but not to mesh"));
    EXPECT_EQ(cap.count(), 2u);
    EXPECT_EQ(cap.last().where, "VertexQuadtree::checkQuadtreeGrid()");

    // A vertex that moved out of its cell.
    cap.clear();
    // Moves the point in the array without telling the grid, which still has it chained in its old
    // cell. The flags match the filed vertices, so the wrong place is the one thing to report.
    pos.va.setP2D(0, P2D(5, 5));
    std::vector<char> all{1, 1, 1, 0};
    EXPECT_EQ(g.checkQuadtreeGrid(pos.va, all), 0);
    EXPECT_TRUE(cap.has(4, "Quadtree cell contains wrong point 0"));
}

// The vertex grid as first written: one singly linked chain per leaf, whose
// predecessor is found by walking the chain. The grid under test must store
// the same vertices in the same order, in the same tree, and answer every
// removal the same way.
class ReferenceGrid : public QuadtreeGrid {
public:
    // Calls init() in the body and not through a base class constructor, because the newQuadtree()
    // below takes part in virtual calls only once the base part is constructed. The casts to
    // VertexQuadtree in this class depend on it.
    ReferenceGrid(const BBox2D& b, int n) { init(b, n); }
    Quadtree* newQuadtree(const BBox2D& b, int lvl, Quadtree* up) override {
        return new VertexQuadtree(b, lvl, up);
    }

    void insertVertex(const GrVertexArray& va, int v) {
        const P2D p = va.getP2D(v);
        if (!box.containsStrictly(p)) extend(p);
        // If the point is still outside after extending, the vertex is not stored and no count
        // changes.
        if (!box.contains(p)) return;
        int c, r;
        cellIndex(p, c, r);
        auto* node = static_cast<VertexQuadtree*>(cells[r * nx + c]);
        // The counts on the way down are raised first, so each inner node covers its whole
        // subtree.
        while (!node->isLeaf()) {
            ++node->count;
            node = node->vchild(node->quadrantOf(p));
        }
        // New entries are -1, which marks the end of a chain as well as a vertex that is not
        // filed.
        if (v >= static_cast<int>(next.size())) next.resize(v + 1, -1);
        next[v] = node->first;
        node->first = v;
        ++node->count;
        // Splitting happens above 20 vertices and below level 5. It is done once per insertion and
        // not repeated for the new children.
        if (node->count > VertexQuadtree::maxPoints && node->level < VertexQuadtree::maxLevel) {
            node->subdivide();
            // Refiles the chain into the children by current positions. Each vertex is put in
            // front, so the order within a child is reversed and the vertex filed first ends up at
            // the head. The node keeps its own first as a representative of the subtree.
            for (int u = node->first; u >= 0;) {
                // Read before the link is overwritten two lines below; otherwise the rest of the
                // old chain would be lost.
                const int following = next[u];
                VertexQuadtree* target = node->vchild(node->quadrantOf(va.getP2D(u)));
                next[u] = target->first;
                target->first = u;
                ++target->count;
                u = following;
            }
        }
    }

    int removeVertex(const GrVertexArray& va, int v) {
        if (v < 0 || v >= static_cast<int>(next.size()) || v >= va.getNumVertices()) return 0;
        // The leaf is found from the present position. A vertex that was moved out of its leaf is
        // looked for in the wrong chain and refused.
        auto* leaf = static_cast<VertexQuadtree*>(findCell(va.getP2D(v)));
        if (!leaf || leaf->first < 0) return 0;
        if (leaf->first == v) {
            leaf->first = next[v];
        } else {
            // Looks for the predecessor, since a singly linked chain cannot be cut at v itself. If
            // the walk reaches the end, v is not in this leaf.
            int u = leaf->first;
            while (u >= 0 && next[u] != v) u = next[u];
            if (u < 0) return 0;
            next[u] = next[v];
        }
        --leaf->count;
        next[v] = -1;
        // The leaf's new head is saved now, because a merge in the loop below deletes the leaf.
        const int g = leaf->first;
        bool mergeRefused = false;
        // Goes from the leaf up to the cell. The order matters: a node may merge once its children
        // are leaves, which a merge one level below can have just brought about, so one removal
        // can collapse several levels.
        for (auto* a = static_cast<VertexQuadtree*>(leaf->parent); a;
             a = static_cast<VertexQuadtree*>(a->parent)) {
            --a->count;
            if (!mergeRefused && a->count < VertexQuadtree::maxPoints && !a->isLeaf()) {
                bool grandchildren = false;
                for (int i = 0; i < 4; ++i) grandchildren = grandchildren || !a->child(i)->isLeaf();
                // A node with a divided child cannot merge, and the nodes above it then have a
                // divided child too, so none of them needs to be tried.
                if (grandchildren) {
                    mergeRefused = true;
                } else {
                    int head = -1, tail = -1;
                    // Joins the children's chains in quadrant order. The chains 5, 2 and 7 in
                    // quadrants 0 and 2 become 5, 2, 7, and empty children are skipped.
                    for (int i = 0; i < 4; ++i) {
                        const VertexQuadtree* ch = a->vchild(i);
                        if (ch->first < 0) continue;
                        if (tail < 0)
                            head = ch->first;
                        else
                            next[tail] = ch->first;
                        tail = ch->first;
                        while (next[tail] >= 0) tail = next[tail];
                    }
                    // The joined chain is attached before the children that held its parts are
                    // deleted.
                    a->first = head;
                    a->removeChildren();
                }
            }
            // The representative must be a vertex that is still stored. It becomes the leaf's new
            // head or, if the leaf is empty, the representative of the last child that has one.
            // The children on the path have already been corrected by then.
            if (a->first == v) {
                a->first = g;
                if (a->first == -1 && !a->isLeaf())
                    for (int i = 0; i < 4; ++i)
                        if (a->vchild(i)->first != -1) a->first = a->vchild(i)->first;
            }
        }
        return 1;
    }

    bool holds(const GrVertexArray& va, int v) const {
        auto* leaf = static_cast<const VertexQuadtree*>(findCell(va.getP2D(v)));
        // A point outside the grid has no leaf, and the walk then ends at once.
        for (int u = leaf ? leaf->first : -1; u >= 0; u = next[u])
            if (u == v) return true;
        return false;
    }

    // Renumbering as first written: breadth first, links mapped one by one.
    void renumber(const std::vector<int>& table) {
        // The new links go into a separate array, because the walk below still follows the old
        // numbers. A dropped vertex must already be out of its chain, since a link to it would
        // turn into -1 and end the chain there.
        std::vector<int> renumbered(table.size(), -1);
        auto mapped = [&](int i) { return i >= 0 && i < static_cast<int>(table.size()) ? table[i] : -1; };
        std::vector<VertexQuadtree*> queue;
        for (int c = 0; c < nx * ny; ++c) queue.push_back(static_cast<VertexQuadtree*>(cells[c]));
        for (size_t k = 0; k < queue.size(); ++k) {
            VertexQuadtree* node = queue[k];
            // The old head is needed for the walk after node->first has been replaced by the new
            // number.
            const int oldFirst = node->first;
            if (oldFirst >= 0) node->first = mapped(oldFirst);
            if (node->isLeaf()) {
                for (int u = oldFirst; u >= 0 && u < static_cast<int>(next.size()); u = next[u])
                    if (const int from = mapped(u); from >= 0)
                        renumbered[from] = next[u] >= 0 ? mapped(next[u]) : -1;
            } else {
                for (int i = 0; i < 4; ++i) queue.push_back(node->vchild(i));
            }
        }
        next = renumbered;
    }

    int nextOf(int v) const { return v >= 0 && v < static_cast<int>(next.size()) ? next[v] : -1; }

private:
    std::vector<int> next;
};

// Node by node: boxes, levels, counts, representatives and leaf chains.
void expectSameTree(const VertexQuadtree* a, const VertexQuadtree* b, const VertexQuadtreeGrid& g,
                    const ReferenceGrid& ref, int& leaves) {
    ASSERT_EQ(a->isLeaf(), b->isLeaf());
    ASSERT_EQ(a->level, b->level);
    ASSERT_EQ(a->count, b->count);
    ASSERT_EQ(a->first, b->first);
    ASSERT_EQ(a->box.min, b->box.min);
    ASSERT_EQ(a->box.max, b->box.max);
    if (a->isLeaf()) {
        ++leaves;
        std::vector<int> ours, theirs;
        // The length limit ends the loop if a faulty link closes a chain into a ring; the
        // comparison then fails instead of the test hanging.
        for (int u = a->first; u >= 0 && ours.size() < 100000; u = g.nextVertex(u)) ours.push_back(u);
        for (int u = b->first; u >= 0 && theirs.size() < 100000; u = ref.nextOf(u)) theirs.push_back(u);
        ASSERT_EQ(ours, theirs);
        // The chain length has to agree with the stored count as well, since two trees could carry
        // the same wrong number.
        ASSERT_EQ(static_cast<int>(ours.size()), a->count);
        return;
    }
    // A failed ASSERT ends just one level of this recursion, so the tests ask HasFatalFailure()
    // afterwards.
    for (int i = 0; i < 4; ++i) expectSameTree(a->vchild(i), b->vchild(i), g, ref, leaves);
}

void expectSameGrid(const VertexQuadtreeGrid& g, const ReferenceGrid& ref, int& leaves) {
    ASSERT_EQ(g.getNx(), ref.getNx());
    ASSERT_EQ(g.getNy(), ref.getNy());
    for (int r = 0; r < g.getNy(); ++r)
        for (int c = 0; c < g.getNx(); ++c)
            expectSameTree(g.vcellAt(c, r), static_cast<const VertexQuadtree*>(ref.cellAt(c, r)), g, ref,
                           leaves);
}

TEST(VertexQuadtreeGrid, ConstantTimeRemovalMatchesTheChainWalk) {
    test::KexCapture cap;
    // A fixed seed makes mt19937 give the same sequence of numbers in each run.
    std::mt19937 rng(33);
    std::uniform_real_distribution<double> u(0.0, 10.0);
    Positions pos;
    VertexQuadtreeGrid g(BBox2D(P2D(0, 0), P2D(10, 10)), 2);
    ReferenceGrid ref(BBox2D(P2D(0, 0), P2D(10, 10)), 2);
    std::vector<int> stored;
    int refusals = 0, leaves = 0;
    // Clusters on one position fill level-5 leaves; points beyond the box
    // extend the grid; the rest is spread.
    auto addPoint = [&](int round) {
        // About one point in ten goes to a single position and another to one of five positions
        // 0.0001 apart. In each third round one in ten is drawn from -3 to 13, partly outside the
        // box.
        const int kind = static_cast<int>(rng() % 10);
        P2D p(u(rng), u(rng));
        if (kind == 0) p = P2D(2.5, 7.5);
        if (kind == 1) p = P2D(2.5 + 1e-4 * (rng() % 5), 7.5);
        if (kind == 2 && round % 3 == 0) p = P2D(u(rng) * 1.6 - 3, u(rng) * 1.6 - 3);
        const int v = pos.add(p.x, p.y);
        // Both grids get the same vertex at the same time, because the order of filing decides the
        // order of the chains.
        g.insertVertex(pos.va, v);
        ref.insertVertex(pos.va, v);
        stored.push_back(v);
    };
    for (int round = 0; round < 12; ++round) {
        for (int i = 0; i < 400; ++i) addPoint(round);
        // Move a few stored vertices: within their leaf or out of it.
        for (int i = 0; i < 5; ++i) {
            const int v = stored[rng() % stored.size()];
            const P2D p = pos.va.getP2D(v);
            // Odd steps shift the vertex by a tiny amount that rarely changes its leaf, and even
            // steps send it to a random place in the original box. The grids are not told in
            // either case.
            pos.va.setP2D(v, i % 2 ? P2D(p.x + 1e-7, p.y) : P2D(u(rng), u(rng)));
        }
        // Remove about two thirds, with some already gone or never stored.
        std::shuffle(stored.begin(), stored.end(), rng);
        const size_t keep = stored.size() / 3;
        std::vector<int> stuck;  // moved out of their leaf: still chained
        for (size_t i = keep; i < stored.size(); ++i) {
            const int v = stored[i];
            // Asked before the removal, which would change the answer.
            const bool held = ref.holds(pos.va, v);
            ASSERT_EQ(g.holdsVertex(pos.va, v), held) << "vertex " << v;
            const int expected = ref.removeVertex(pos.va, v);
            ASSERT_EQ(g.removeVertex(pos.va, v), expected) << "vertex " << v;
            // The second attempt follows directly, so that a vertex just taken out is requested
            // again from both grids.
            ASSERT_EQ(g.removeVertex(pos.va, v), ref.removeVertex(pos.va, v));
            if (expected == 0) {
                ++refusals;
                // A refused vertex is still chained in its old leaf. It goes back among the stored
                // ones, so that later rounds try it again and the renumbering keeps it.
                stuck.push_back(v);
            }
        }
        stored.resize(keep);
        stored.insert(stored.end(), stuck.begin(), stuck.end());
        EXPECT_EQ(g.removeVertex(pos.va, -1), ref.removeVertex(pos.va, -1));
        EXPECT_EQ(g.removeVertex(pos.va, pos.va.getNumVertices()), 0);
        expectSameGrid(g, ref, leaves);
        if (HasFatalFailure()) return;
    }
    // Renumbering: the vertices no longer stored are dropped, the others
    // (those moved out of their leaf included) numbered in reverse.
    const int n = pos.va.getNumVertices();
    // Entries stay -1 for vertices that are dropped. The loop below runs downwards, so the highest
    // vertex kept gets number 0.
    std::vector<int> table(n, -1);
    std::vector<char> keepIt(n, 0);
    for (int v : stored) keepIt[v] = 1;
    GrVertexArray moved(0, 0, 2);
    for (int v = n - 1; v >= 0; --v)
        if (keepIt[v]) table[v] = moved.getNumVertices(), moved.AddVert(pos.va.getP2D(v));
    // From here on the numbers refer to the array moved, which has the positions in their new
    // order.
    g.renumberVertices(table.data(), n);
    ref.renumber(table);
    expectSameGrid(g, ref, leaves);
    // Takes out every second vertex, so the chains have gaps before the full pass.
    for (int v = moved.getNumVertices() - 1; v >= 0; v -= 2)
        ASSERT_EQ(g.removeVertex(moved, v), ref.removeVertex(moved, v));
    expectSameGrid(g, ref, leaves);
    // Ascending order (as renumbering removes): the removals fetch ahead.
    for (int v = 0; v < moved.getNumVertices(); ++v) {
        // The vertices removed above come up again here, and both grids have to refuse them alike.
        ASSERT_EQ(g.removeVertex(moved, v), ref.removeVertex(moved, v)) << "vertex " << v;
        // Comparing whole trees is expensive, so it is done at each 97th vertex.
        if (v % 97 == 0) expectSameGrid(g, ref, leaves);
    }
    expectSameGrid(g, ref, leaves);
    // These limits make sure the random data reached the cases that matter: refused removals of
    // moved vertices, many leaves, and a grid that grew beyond its two starting columns.
    EXPECT_GT(refusals, 10);
    EXPECT_GT(leaves, 300);
    EXPECT_GT(g.getNx(), 2);
}

// A removal takes a vertex found where it was filed without checking its
// leaf again. Vertices moved away while their leaf splits and then moved back,
// points on the cell borders and split lines, and new cells after filing
// must still get the answers of the chain walk.
TEST(VertexQuadtreeGrid, VerticesMovedBackOrUnderNewCellsMatchTheChainWalk) {
    test::KexCapture cap;
    std::mt19937 rng(71);
    std::uniform_real_distribution<double> u(0.0, 8.0);
    // These values lie on the lines where the grid divides: 4 separates the cells, 2 and 6 halve
    // them, the odd numbers come a level deeper and the halves one deeper still. A third of the
    // coordinates is taken from here.
    const double borders[] = {0.0, 1.0, 2.0, 3.0, 4.0, 5.0, 6.0, 7.0, 8.0, 0.5, 1.5, 2.5, 6.5};
    auto coordinate = [&] {
        return rng() % 3 == 0 ? borders[rng() % (sizeof borders / sizeof borders[0])] : u(rng);
    };
    for (int round = 0; round < 4; ++round) {
        Positions pos;
        VertexQuadtreeGrid g(BBox2D(P2D(0, 0), P2D(8, 8)), 2);
        ReferenceGrid ref(BBox2D(P2D(0, 0), P2D(8, 8)), 2);
        auto add = [&](const P2D& p) {
            const int v = pos.add(p.x, p.y);
            g.insertVertex(pos.va, v);
            ref.insertVertex(pos.va, v);
        };
        for (int i = 0; i < 300; ++i) add(P2D(coordinate(), coordinate()));
        // Some vertices leave while the leaves they are chained in split
        // (the moved ones are refiled by their new positions), then most
        // return.
        std::vector<int> moved;
        // The position each vertex had when it was drawn, so that it can be put back later.
        std::vector<P2D> home;
        for (int i = 0; i < 40; ++i) {
            const int v = static_cast<int>(rng() % 300);
            moved.push_back(v);
            home.push_back(pos.va.getP2D(v));
            pos.va.setP2D(v, P2D(coordinate(), coordinate()));
        }
        // These insertions make leaves split while some of their vertices are away, so those are
        // filed in the wrong quadrant or cell side of their home.
        for (int i = 0; i < 400; ++i) add(P2D(coordinate(), coordinate()));
        // Runs backwards because a vertex can be drawn twice. Its second saved position is the one
        // it was moved to, so the first saved position has to be restored last.
        for (size_t i = moved.size(); i-- > 0;)
            if (i % 4 != 0) pos.va.setP2D(moved[i], home[i]);  // a fourth stays away
        // New cells around the grid: the cell borders of the old points may
        // fall a little differently.
        if (round % 2 == 1)
            for (int i = 0; i < 20; ++i) add(P2D(u(rng) * 1.5 - 2.0, u(rng) * 1.5 - 2.0));
        int leaves = 0;
        // The trees must already agree before any removal; otherwise a later difference would say
        // nothing about removing.
        expectSameGrid(g, ref, leaves);
        if (HasFatalFailure()) return;
        const int n = pos.va.getNumVertices();
        for (int v = 0; v < n; ++v)
            ASSERT_EQ(g.holdsVertex(pos.va, v), ref.holds(pos.va, v)) << "vertex " << v;
        // Ascending for the first half (fetching ahead), the rest shuffled.
        std::vector<int> order(n);
        // The first half stays in ascending order, and the shuffle starts at n / 2, so one pass
        // covers both kinds of access.
        for (int v = 0; v < n; ++v) order[v] = v;
        std::shuffle(order.begin() + n / 2, order.end(), rng);
        for (int k = 0; k < n; ++k) {
            const int v = order[k];
            ASSERT_EQ(g.removeVertex(pos.va, v), ref.removeVertex(pos.va, v)) << "vertex " << v;
            if (k % 61 == 0) {
                expectSameGrid(g, ref, leaves);
                if (HasFatalFailure()) return;
            }
        }
        expectSameGrid(g, ref, leaves);
        if (HasFatalFailure()) return;
    }
}

}  // namespace
