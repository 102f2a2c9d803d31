/*
 * Checks a quadtree cell over a parameter plane, first as bare geometry and then with samples of a
 * surface attached. The first group splits boxes and triangles by hand and checks child order,
 * path codes, neighbour search, mesh export and triangle overlap, with no surface involved. The
 * second group calls prepare with a surface, which links cells to shared corner samples, and then
 * reads edges, colours and approximation triangles from them. Codes have to be assigned before
 * neighbours or common ancestors are asked for, and corners have to be linked before triangles can
 * be collected.
 */
#include "geometry/core/Line2D.h"
#include "geometry/core/PointerArray.h"
#include "geometry/meshes/GrVertexArray.h"
#include "geometry/meshes/Mesh3D.h"
#include "geometry/surfaces/AdapLeafQuad.h"
#include "geometry/surfaces/ApproxTriangle.h"
#include "geometry/triangulation/DelaunayMesh2D.h"
#include "geometry/triangulation/Domain2D.h"
#include "tests/geometry/SurfaceTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>

namespace {

// The root covers (0, 0) to (2, 2) at depth 0 without a parent, so one split gives four unit cells
// whose borders are whole numbers and compare exactly. No codes, values or corners are set yet;
// each test adds what it needs.
std::unique_ptr<AdapLeafQuad> splitRoot() {
    auto root = std::make_unique<AdapLeafQuad>(P2D(0, 0), P2D(2, 2), 0, nullptr);
    root->subdivideQuadrangle();
    return root;
}

TEST(AdapLeafQuad, SplittingABoxGivesTheFourQuarters) {
    auto root = splitRoot();
    ASSERT_NE(root->children, nullptr);
    // Child index is column + 2 * row, counted from the lower left: child 1 is lower right, child
    // 2 upper left. The neighbour tables and the code digits below rest on this order.
    const P2D mins[4] = {P2D(0, 0), P2D(1, 0), P2D(0, 1), P2D(1, 1)};
    for (int i = 0; i < 4; ++i) {
        AdapLeafQuad* c = root->children[i];
        ASSERT_NE(c, nullptr);
        EXPECT_EQ(c->kind, 4);
        EXPECT_EQ(c->depth, 1);
        EXPECT_EQ(c->parent, root.get());
        EXPECT_EQ(c->box->min, mins[i]);
        EXPECT_EQ(c->box->max, P2D(mins[i].x + 1, mins[i].y + 1));
    }
    // A second split of the same cell is refused and keeps the children.
    AdapLeafQuad* first = root->children[0];
    root->subdivideQuadrangle();
    EXPECT_EQ(root->children[0], first);
    // The exact centre belongs to the upper right child.
    EXPECT_EQ(root->findLeaf(P2D(1, 1)), root->children[3]);
    EXPECT_EQ(root->findLeaf(P2D(0.5, 1.5)), root->children[2]);
}

TEST(AdapLeafQuad, SplittingATriangleAtItsEdgeMidpoints) {
    // Depth starts at 2 without a parent, to show that children take the depth of the split cell
    // plus one and do not count from a root.
    AdapLeafQuad t(P2D(0, 0), P2D(4, 0), P2D(0, 4), 2, nullptr);
    ASSERT_NE(t.subdivideTriangle(), nullptr);
    // Children 0 to 2 each keep one corner of the big triangle, in its vertex order; child 3 is
    // the middle one and has the three edge midpoints as vertices.
    const P2D expect[4][3] = {{P2D(0, 0), P2D(2, 0), P2D(0, 2)},
                              {P2D(2, 0), P2D(4, 0), P2D(2, 2)},
                              {P2D(0, 2), P2D(2, 2), P2D(0, 4)},
                              {P2D(2, 0), P2D(2, 2), P2D(0, 2)}};
    for (int i = 0; i < 4; ++i) {
        ASSERT_NE(t.children[i]->triangle, nullptr);
        EXPECT_EQ(t.children[i]->depth, 3);
        for (int k = 0; k < 3; ++k)
            EXPECT_EQ(t.children[i]->triangle->vertex(k), expect[i][k]) << i << " " << k;
    }
    EXPECT_EQ(t.findLeaf(P2D(0.5, 0.5)), t.children[0]);
    // 1.5 + 1.5 = 3 is past the line x + y = 2 that cuts off child 0, while both coordinates stay
    // below 2, so the point falls in the middle triangle.
    EXPECT_EQ(t.findLeaf(P2D(1.5, 1.5)), t.children[3]);
    // A box split is not a triangle split and the other way round.
    EXPECT_EQ(t.children[0]->subdivideQuadrangle(), nullptr);
    EXPECT_EQ(t.neighbour(AdapLeafQuad::East), nullptr);
}

TEST(AdapLeafQuad, CodesFollowThePaths) {
    auto root = splitRoot();
    root->children[1]->subdivideQuadrangle();
    // A code holds one digit per level, the child index, and a leaf gets an L at its end. Child 2
    // of child 1 is therefore 12L, while child 1 itself, being split, is just 1.
    root->assignCodes("");
    EXPECT_STREQ(root->code, "");
    EXPECT_STREQ(root->children[0]->code, "0L");
    EXPECT_STREQ(root->children[1]->code, "1");
    EXPECT_STREQ(root->children[3]->code, "3L");
    EXPECT_STREQ(root->children[1]->children[2]->code, "12L");

    AdapLeafQuad* c10 = root->children[1]->children[0];
    AdapLeafQuad* c13 = root->children[1]->children[3];
    // The cells 10, 13 and 12 share the leading digit 1, which leads to child 1. In the next check
    // the path 0 differs from the others in its first digit, so only the root is left.
    EXPECT_EQ(AdapLeafQuad::commonAncestor(c10, c13, root->children[1]->children[2]), root->children[1]);
    EXPECT_EQ(AdapLeafQuad::commonAncestor(c10, root->children[0], c13), root.get());
    // Without codes there is no answer.
    AdapLeafQuad bare(P2D(0, 0), P2D(1, 1), 0, nullptr);
    EXPECT_EQ(AdapLeafQuad::commonAncestor(&bare, &bare, &bare), nullptr);
}

TEST(AdapLeafQuad, NeighboursAcrossLevels) {
    auto root = splitRoot();
    root->children[1]->subdivideQuadrangle();
    root->assignCodes("");
    AdapLeafQuad** ch = root->children;
    AdapLeafQuad** ch1 = ch[1]->children;

    struct Case {
        AdapLeafQuad* from;
        int direction;
        AdapLeafQuad* expected;
    };
    const Case cases[] = {
        {ch[0], AdapLeafQuad::East, ch[1]},    // sibling
        {ch[0], AdapLeafQuad::West, nullptr},  // border of the tree
        {ch[0], AdapLeafQuad::South, nullptr},
        {ch[0], AdapLeafQuad::North, ch[2]},
        {ch[0], AdapLeafQuad::NorthEast, ch[3]},
        {ch[3], AdapLeafQuad::South, ch[1]},
        {ch[3], AdapLeafQuad::SouthWest, ch[0]},
        {ch1[0], AdapLeafQuad::West, ch[0]},  // into a larger cell
        {ch1[2], AdapLeafQuad::West, ch[0]},
        {ch1[2], AdapLeafQuad::North, ch[3]},
        {ch1[3], AdapLeafQuad::North, ch[3]},
        {ch1[0], AdapLeafQuad::NorthWest, ch[0]},  // first step already larger
        {ch1[1], AdapLeafQuad::East, nullptr},
        {ch1[2], AdapLeafQuad::NorthWest, ch[3]},  // the cell to the north is larger: no second step
        {root.get(), AdapLeafQuad::East, nullptr},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.from->neighbour(c.direction), c.expected) << c.from->code << " dir " << c.direction;

    // Going down into a split neighbour picks the facing child.
    EXPECT_EQ(ch[0]->neighbour(AdapLeafQuad::East), ch[1]);
    // This split changes the code 0L to 0 and adds four cells below it, so the codes are assigned
    // again before the next neighbour search.
    ch[0]->subdivideQuadrangle();
    root->assignCodes("");
    // Both cells now have the same size, and the neighbour is the one at the same height: lower
    // right (y 0 to 0.5) meets lower left, and in the next check upper right meets upper left.
    EXPECT_EQ(ch[0]->children[1]->neighbour(AdapLeafQuad::East), ch1[0]);
    EXPECT_EQ(ch[0]->children[3]->neighbour(AdapLeafQuad::East), ch1[2]);
    EXPECT_EQ(ch1[2]->neighbour(AdapLeafQuad::West), ch[0]->children[3]);
    EXPECT_EQ(ch[0]->children[3]->neighbour(AdapLeafQuad::SouthEast), ch1[0]);
}

TEST(AdapLeafQuad, MeshesOfTheLeaves) {
    auto root = splitRoot();
    root->children[2]->subdivideQuadrangle();
    // Each value carries its index in x and ten times that in y, so a vertex read back from the
    // mesh shows which value it came from.
    for (int i = 0; i < 4; ++i) root->children[0]->values[i] = GrVertex(P3D(i, 10 * i, 0));

    std::unique_ptr<Mesh3D> m3(root->toMesh3D());
    ASSERT_NE(m3, nullptr);
    // Three unsplit quarters and the four parts of child 2 make 7 leaves. Vertices are not shared
    // between leaves in either mesh, hence 7 * 4 = 28.
    EXPECT_EQ(m3->elementCount(), 7);
    ASSERT_EQ(m3->getVertexArray()->getNumVertices(), 28);
    // The first leaf's values in the order 0, 1, 3, 2.
    EXPECT_EQ(m3->getVertex(2), P3D(3, 30, 0));
    EXPECT_EQ(m3->getVertex(3), P3D(2, 20, 0));

    std::unique_ptr<DelaunayMesh2D> m2(root->toMesh2D());
    ASSERT_NE(m2, nullptr);
    EXPECT_EQ(m2->elementCount(), 7);
    GrVertexArray* va = m2->getVertexArray();
    ASSERT_EQ(va->getNumVertices(), 28);
    EXPECT_EQ(va->getDimension(), 2);
    // Unlinked corners: positions of the leaf boxes, marked as outside.
    EXPECT_EQ(va->getP2D(4 + 2), P2D(2, 1));
    // Red stands for a corner not known to be inside the domain; the surface test below gets green
    // for the same vertex once its corner is linked and inside.
    const RGBAColor c = va->getColor(0);
    EXPECT_FLOAT_EQ(c.r, 1.0f);
    EXPECT_FLOAT_EQ(c.g, 0.0f);

    // Without linked corners there are no samples to make triangles of.
    PointerArray list;
    root->collectTriangles(list);
    EXPECT_EQ(list.count, 0);
    EXPECT_EQ(root->children[0]->isActive(), 0);
    EXPECT_EQ(root->isActive(), 1);
}

TEST(AdapLeafQuad, ChildrenMeetingATriangle) {
    auto root = splitRoot();
    // The result is a bit mask in which child i sets bit 1 << i. This triangle stays within the
    // lower left quarter and sets bit 0 alone.
    EXPECT_EQ(root->childrenMeeting(Tr2D(P2D(0.1, 0.1), P2D(0.5, 0.1), P2D(0.1, 0.5))), 1);
    // The long side runs along x + y = 2 and meets child 3 only at its corner (1, 1). Contact in a
    // single point does not count, so bit 8 stays clear.
    EXPECT_EQ(root->childrenMeeting(Tr2D(P2D(0.1, 0.1), P2D(1.9, 0.1), P2D(0.1, 1.9))), 1 | 2 | 4);
    EXPECT_EQ(root->childrenMeeting(Tr2D(P2D(5, 5), P2D(6, 5), P2D(5, 6))), 0);
    // The triangle lies within this cell, but a leaf has no children to report, so the mask is 0.
    EXPECT_EQ(root->children[0]->childrenMeeting(Tr2D(P2D(0, 0), P2D(1, 0), P2D(0, 1))), 0);
}

}  // namespace

namespace {

// A cell without children counts as one leaf; a split cell does not count itself, only the leaves
// below it.
int countLeaves(AdapLeafQuad* q) {
    if (!q->children) return 1;
    int n = 0;
    for (int i = 0; i < 4; ++i) n += countLeaves(q->children[i]);
    return n;
}

TEST(AdapLeafQuadSurface, PrepareSharesTheCornerSamples) {
    // The domain ends at u = 1.5: the right-hand corners lie outside.
    test::FunctionSurface s(P2D(0, 0), P2D(1.5, 2), [](double u, double v) { return P3D(u, v, u * v); });
    auto root = splitRoot();
    // Besides sampling the corners, this sets their inside flags from the surface's domain and
    // assigns the codes, as the check for 2L further down shows.
    root->prepare(&s);
    AdapLeafQuad** ch = root->children;

    // Corners run counter-clockwise from the lower left, unlike children. The centre is thus
    // corner 2 of child 0, 3 of child 1, 1 of child 2 and 0 of child 3, all pointing to one
    // sample.
    AdapLeafCorner* centre = ch[0]->corners[2];
    ASSERT_NE(centre, nullptr);
    EXPECT_EQ(centre->refCount, 4);
    EXPECT_EQ(ch[1]->corners[3], centre);
    EXPECT_EQ(ch[2]->corners[1], centre);
    EXPECT_EQ(ch[3]->corners[0], centre);
    EXPECT_EQ(root->findCorner(P2D(1, 1)), centre);
    EXPECT_EQ(root->findCorner(P2D(0.5, 0.5)), nullptr);
    EXPECT_EQ(centre->value.getP3D(), P3D(1, 1, 1));

    // The root's corners are its children's outer corners.
    EXPECT_EQ(root->corners[0], ch[0]->corners[0]);
    EXPECT_EQ(root->corners[1], ch[1]->corners[1]);
    EXPECT_EQ(root->corners[2], ch[3]->corners[2]);
    EXPECT_EQ(root->corners[3], ch[2]->corners[3]);
    // The count covers every cell that holds the corner, parents included: here child 3 and the
    // root. The centre has 4 because it is no corner of the root.
    EXPECT_EQ(root->corners[2]->refCount, 2);
    // u = 2 lies past the end of the domain at 1.5, yet the corner still gets a value; being
    // outside shows only in its flag.
    EXPECT_EQ(root->corners[2]->value.getP3D(), P3D(2, 2, 4));
    EXPECT_EQ(ch[0]->corners[1]->refCount, 2);  // (1, 0) shared by children 0 and 1

    EXPECT_EQ(root->corners[0]->inside, 1);
    EXPECT_EQ(root->corners[1]->inside, 0);
    EXPECT_EQ(centre->inside, 1);
    EXPECT_STREQ(ch[2]->code, "2L");

    // Leaf edges with both corners inside: the four edges of each left cell
    // and the left edge of each right cell (shared edges once per leaf).
    PointerArray edges;
    root->collectInsideEdges(edges);
    EXPECT_EQ(edges.count, 10);
    EXPECT_EQ(centre->edgeMark, 1);
    EXPECT_EQ(root->corners[1]->edgeMark, -1);
    // The collected segments belong to the caller, and the list does not know their type, so they
    // are cast back before being deleted.
    for (int i = 0; i < edges.count; ++i) delete static_cast<LineSegment2D*>(edges.items[i]);
    root->resetEdgeMarks();
    EXPECT_EQ(centre->edgeMark, -1);

    // A wider domain makes every corner inside.
    RectangleDomain2D wide(P2D(-1, -1), P2D(3, 3));
    root->markInside(&wide);
    EXPECT_EQ(root->corners[1]->inside, 1);

    std::unique_ptr<DelaunayMesh2D> m2(root->toMesh2D());
    const RGBAColor green = m2->getVertexArray()->getColor(0);
    EXPECT_FLOAT_EQ(green.g, 1.0f);
    EXPECT_FLOAT_EQ(green.r, 0.0f);
}

TEST(AdapLeafQuadSurface, LeavesOfAFlatAndACurvedSurface) {
    struct Case {
        const char* name;
        test::FunctionSurface::Function f;
        bool splits;
    };
    const Case cases[] = {
        {"plane", [](double u, double v) { return P3D(u, v, 0.3 * u - 0.2 * v); }, false},
        {"paraboloid", [](double u, double v) { return P3D(u, v, u * u + v * v); }, true},
    };
    for (const Case& c : cases) {
        test::FunctionSurface s(P2D(0, 0), P2D(1, 1), c.f);
        std::unique_ptr<AdapLeafQuad> root(s.buildAdapLeafQuad(0.01, 8, 8, 4));
        ASSERT_NE(root, nullptr) << c.name;
        // The triangles are built from the linked corner samples, so this has to come before
        // collectTriangles; without it the list would stay empty.
        root->prepare(&s);
        const int leaves = countLeaves(root.get());
        EXPECT_EQ(leaves > 1, c.splits) << c.name;

        PointerArray triangles;
        root->collectTriangles(triangles);
        ASSERT_EQ(triangles.count, 2 * leaves) << c.name;
        double worst = 0.0;
        for (int i = 0; i < triangles.count; ++i) {
            auto* t = static_cast<ApproxTriangle*>(triangles.items[i]);
            for (int k = 0; k < 3; ++k)
                EXPECT_EQ(t->space.vertex(k), s.getPoint(t->param.vertex(k))) << c.name;
            // Deviation of the surface from the triangle at its centroid.
            worst = std::max(worst, t->space.distance(s.getPoint(t->param.centroid())));
            delete t;
        }
        // The plane is matched up to rounding. The paraboloid needs real splitting to pass: over
        // the unsplit unit square the height gap at a centroid would be 4/9, about 0.26 measured
        // square to the triangle.
        EXPECT_LE(worst, c.splits ? 0.05 : 1e-6) << c.name;

        // Every leaf finds itself and its corners.
        AdapLeafQuad* leaf = root->findLeaf(P2D(0.1, 0.1));
        ASSERT_NE(leaf, nullptr);
        EXPECT_TRUE(leaf->isLeaf());
        // The box numbers its corners in the same order as the cell's samples, so index k names
        // the same point in both.
        for (int k = 0; k < 4; ++k)
            EXPECT_EQ(root->findCorner(leaf->box->corner(k)), leaf->corners[k]) << c.name;
    }
}

}  // namespace
