/*
 * Checks the 3D bounding box: the empty state, growth, tolerant and strict queries, corner
 * numbers, and the triangles that cover its faces. The triangles exist only after an explicit
 * rebuild, later growth keeps them current, and copies start without them. Small tables and exact
 * corner values fix the tolerance of 1e-6 and the numbering of sides, corners and triangles that
 * calling code may index by.
 */
#include "geometry/core/BBox3D.h"
#include "geometry/core/Tr3D.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

// Compares vertex by vertex, so the same triangle started at another vertex or wound the other way
// fails.
void expectTriangle(const Tr3D& t, const P3D& a, const P3D& b, const P3D& c)
{
    EXPECT_EQ(t.v0, a);
    EXPECT_EQ(t.v1, b);
    EXPECT_EQ(t.v2, c);
}

TEST(BBox3D, EmptyBoxContainsNothing)
{
    BBox3D box;
    EXPECT_TRUE(box.isEmpty());
    for (const P3D& p : {P3D(0, 0, 0), P3D(1e300, -1e300, 5)}) {
        // 63 sets all six side bits. Even coordinates of 1e300 lie outside, because the empty
        // bounds are beyond every finite number.
        EXPECT_EQ(box.outcode(p), 63);
        EXPECT_FALSE(box.contains(p));
        EXPECT_FALSE(box.containsStrictly(p));
    }
    EXPECT_TRUE(box.isDisjoint(BBox3D(P3D(0, 0, 0), P3D(1, 1, 1))));
    EXPECT_TRUE(unite(BBox3D(), BBox3D()).isEmpty());

    box.add(P3D(1, 2, 3));
    EXPECT_FALSE(box.isEmpty());
    // The first point must replace both bounds. The box then has no extent but isn't empty, and it
    // contains that point.
    EXPECT_EQ(box.min, P3D(1, 2, 3));
    EXPECT_EQ(box.max, P3D(1, 2, 3));
    EXPECT_TRUE(box.contains(P3D(1, 2, 3)));
}

TEST(BBox3D, ConstructionSortsCornersAndGrows)
{
    // Each axis is sorted on its own: min takes x and z from the second point and y from the
    // first, so it is none of the points given.
    const BBox3D box(P3D(1, -2, 3), P3D(-1, 2, 0), P3D(0, 0, 5));
    EXPECT_EQ(box.min, P3D(-1, -2, 0));
    EXPECT_EQ(box.max, P3D(1, 2, 5));
    EXPECT_DOUBLE_EQ(box.width(), 2);
    EXPECT_DOUBLE_EQ(box.height(), 4);
    EXPECT_DOUBLE_EQ(box.depth(), 5);

    BBox3D grown(P3D(0, 0, 0), P3D(1, 1, 1));
    // All three values are exact in single precision, so the results can be compared for equality.
    grown.add(2.5f, -1.0f, 0.5f);
    EXPECT_EQ(grown.min, P3D(0, -1, 0));
    EXPECT_EQ(grown.max, P3D(2.5, 1, 1));
    grown += P3D(0, 0, -4);
    EXPECT_EQ(grown.min, P3D(0, -1, -4));
}

TEST(BBox3D, TolerantAndStrictContainment)
{
    const BBox3D box(P3D(0, 0, 0), P3D(1, 1, 1));
    // In each row outcode is 0 exactly when contains is true, so both must use the same tolerance.
    // The bits are 1 and 2 for x above and below, 4 and 8 for y below and above, 16 and 32 for z
    // above and below; (2, 2, 2) gives 1 + 8 + 16 = 25.
    struct Case {
        P3D p;
        bool contains;
        bool strictly;
        int outcode;
    } cases[] = {
        {P3D(0.5, 0.5, 0.5), true, true, 0},
        {P3D(1, 1, 1), true, false, 0},
        {P3D(1 + 1e-6, 0.5, 0.5), true, false, 0},
        {P3D(1 + 3e-6, 0.5, 0.5), false, false, 1},
        {P3D(-3e-6, 0.5, 0.5), false, false, 2},
        {P3D(0.5, -1, 0.5), false, false, 4},
        {P3D(0.5, 2, 0.5), false, false, 8},
        {P3D(0.5, 0.5, 2), false, false, 16},
        {P3D(0.5, 0.5, -2), false, false, 32},
        {P3D(2, 2, 2), false, false, 25},
        {P3D(0.5, 0.5, 1e-6), true, true, 0},
        {P3D(0.5, 0.5, 5e-7), true, false, 0},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(box.contains(c.p), c.contains) << c.p.x << " " << c.p.y << " " << c.p.z;
        EXPECT_EQ(box.containsStrictly(c.p), c.strictly) << c.p.x << " " << c.p.y << " " << c.p.z;
        EXPECT_EQ(box.outcode(c.p), c.outcode) << c.p.x << " " << c.p.y << " " << c.p.z;
    }
    EXPECT_TRUE(box.contains(BBox3D(P3D(0, 0, 0), P3D(1, 1, 1))));
    EXPECT_FALSE(box.containsStrictly(BBox3D(P3D(0, 0, 0), P3D(1, 1, 1))));
    EXPECT_TRUE(box.containsStrictly(BBox3D(P3D(0.1, 0.1, 0.1), P3D(0.9, 0.9, 0.9))));
}

TEST(BBox3D, DisjointnessAndIntersection)
{
    const BBox3D box(P3D(0, 0, 0), P3D(1, 1, 1));
    EXPECT_FALSE(box.isDisjoint(BBox3D(P3D(1, 0, 0), P3D(2, 1, 1))));          // touching
    EXPECT_FALSE(box.isDisjoint(BBox3D(P3D(1 + 1e-6, 0, 0), P3D(2, 1, 1))));   // within tolerance
    EXPECT_TRUE(box.isDisjoint(BBox3D(P3D(0, 0, 1 + 2e-6), P3D(1, 1, 2))));    // above in z
    EXPECT_TRUE(box.isDisjointTriangle(P3D(2, 0, 0), P3D(3, 0, 0), P3D(2, 1, 0)));
    // No vertex is inside, but the first edge runs through the box from x = -1 to 2.
    EXPECT_FALSE(box.isDisjoint(Tr3D(P3D(-1, 0.5, 0.5), P3D(2, 0.5, 0.5), P3D(0.5, 3, 0.5))));

    const BBox3D touching = intersection(box, BBox3D(P3D(1, 0, 0), P3D(2, 1, 1)));
    EXPECT_FALSE(touching.isEmpty());
    // A shared face gives a flat box of width 0, which must not be taken for an empty one.
    EXPECT_DOUBLE_EQ(touching.width(), 0);
    EXPECT_TRUE(intersection(box, BBox3D(P3D(0, 0, 1.5), P3D(1, 1, 2))).isEmpty());
    const BBox3D both = unite(box, BBox3D(P3D(-1, 2, 0), P3D(0, 3, 4)));
    EXPECT_EQ(both.min, P3D(-1, 0, 0));
    EXPECT_EQ(both.max, P3D(1, 3, 4));
}

TEST(BBox3D, CornerNumbering)
{
    // Three different edge lengths make swapped axes visible. Corners 0 to 3 go round the bottom
    // and 4 to 7 lie above them in the same order, so 6 is above 2. Other indices fall back to
    // min.
    const BBox3D box(P3D(0, 0, 0), P3D(1, 2, 3));
    EXPECT_EQ(box.corner(0), P3D(0, 0, 0));
    EXPECT_EQ(box.corner(2), P3D(1, 2, 0));
    EXPECT_EQ(box.corner(5), P3D(1, 0, 3));
    EXPECT_EQ(box.corner(6), P3D(1, 2, 3));
    EXPECT_EQ(box.corner(7), P3D(0, 2, 3));
    EXPECT_EQ(box.corner(8), P3D(0, 0, 0));
    EXPECT_EQ(box.corner(-1), P3D(0, 0, 0));
}

TEST(BBox3D, FaceTrianglesFollowGrowth)
{
    BBox3D box(P3D(0, 0, 0), P3D(1, 1, 1));
    // Construction doesn't build the triangles, so code that reads faceTriangles must call
    // rebuildFaceTriangles first.
    EXPECT_EQ(box.trianglesBuilt, 0);
    box.rebuildFaceTriangles();
    ASSERT_EQ(box.trianglesBuilt, 1);
    expectTriangle(box.faceTriangles[8], P3D(0, 0, 0), P3D(1, 0, 0), P3D(1, 1, 0));
    expectTriangle(box.faceTriangles[10], P3D(0, 0, 1), P3D(1, 0, 1), P3D(1, 1, 1));
    expectTriangle(box.faceTriangles[5], P3D(0, 1, 0), P3D(1, 1, 1), P3D(0, 1, 1));

    // Once built, the triangles follow the box without another rebuild: number 10 moves from z = 1
    // to z = 2.
    box.add(P3D(2, 2, 2));
    ASSERT_EQ(box.trianglesBuilt, 1);
    expectTriangle(box.faceTriangles[10], P3D(0, 0, 2), P3D(2, 0, 2), P3D(2, 2, 2));

    // Every face triangle lies on the box surface.
    for (int i = 0; i < 12; ++i)
        EXPECT_NEAR(box.faceTriangles[i].area(), 2.0, 1e-12);
    // The point is 1 away from the face at x = 2, which shows that triangle 3 belongs to that
    // face.
    EXPECT_NEAR(box.faceTriangles[3].distance(P3D(3, 1, 1)), 1.0, 1e-12);
}

TEST(BBox3D, CopiesNeverShareTriangles)
{
    BBox3D box(P3D(0, 0, 0), P3D(1, 1, 1));
    box.rebuildFaceTriangles();
    box.mark1 = 7;
    {
        BBox3D copy(box);
        // A copy takes the bounds but neither the triangle array nor the marks. With a shared
        // pointer both destructors would free the same array.
        EXPECT_EQ(copy.trianglesBuilt, 0);
        EXPECT_EQ(copy.faceTriangles, nullptr);
        EXPECT_EQ(copy.mark1, -1);
        copy.rebuildFaceTriangles();
    }  // each box frees its own array once (the sanitizer watches)
    BBox3D target(P3D(5, 5, 5), P3D(6, 6, 6));
    // The target owns an array of its own before set and must drop it, since its triangles
    // describe the old bounds. The source keeps its own.
    target.rebuildFaceTriangles();
    target.mark2 = 3;
    target.set(box);
    EXPECT_EQ(target.trianglesBuilt, 0);
    EXPECT_EQ(target.mark2, -1);
    EXPECT_EQ(target.max, P3D(1, 1, 1));
    target = box;
    EXPECT_EQ(target.trianglesBuilt, 0);
    EXPECT_EQ(box.trianglesBuilt, 1);
}

}  // namespace
