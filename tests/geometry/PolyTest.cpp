/*
 * Checks the measures of a face (area, length, normal, centroid), its behaviour with too few or
 * collinear corners, and the layout of its vertex data. The normal must follow each way of moving
 * a corner shown here, through setP3D() or copyVertex(), and copies must keep their own corners.
 */
#include "geometry/core/Poly.h"

#include "tests/support/KexCapture.h"

#include <gtest/gtest.h>

namespace {

Poly fromCorners(std::initializer_list<P3D> pts, int mode = 0) {
    Poly p(int(pts.size()), mode);
    int i = 0;
    for (const P3D& q : pts) p.setP3D(i++, q);
    return p;
}

}  // namespace

// The length is that of the open polyline, without the closing edge: 3 for the unit square. The
// centroid is the mean of the corners, not of the surface: for the second face x = (0 + 2 + 3 + 0)
// / 4 = 1.25.
TEST(PolyTest, MeasuresOfPlanarFaces) {
    struct Case {
        std::vector<P3D> pts;
        double area, length;
        V3D normal;
        P3D centroid;
    } cases[] = {
        {{{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}}, 1.0, 3.0, {0, 0, 1}, {0.5, 0.5, 0}},
        {{{0, 0, 0}, {2, 0, 0}, {3, 2, 0}, {0, 1, 0}},
         3.5,
         2 + std::sqrt(5.0) + std::sqrt(10.0),
         {0, 0, 1},
         {1.25, 0.75, 0}},
        // concave L shape, clockwise seen from +z
        {{{0, 0, 0}, {0, 2, 0}, {1, 2, 0}, {1, 1, 0}, {2, 1, 0}, {2, 0, 0}}, 3.0, 6.0, {0, 0, -1}, {1, 1, 0}},
    };
    for (const Case& c : cases) {
        Poly p(int(c.pts.size()), 0);
        for (size_t i = 0; i < c.pts.size(); ++i) p.setP3D(int(i), c.pts[i]);
        EXPECT_NEAR(p.area(), c.area, 1e-9);
        EXPECT_NEAR(p.length(), c.length, 1e-9);
        EXPECT_EQ(p.getNormal(), c.normal);
        EXPECT_EQ(p.centroid(), c.centroid);
    }
    Poly q(P3D(0, 0, 0), P3D(2, 0, 0), P3D(3, 2, 0), P3D(0, 1, 0));
    EXPECT_NEAR(q.area(), 3.5, 1e-9);
    EXPECT_EQ(Poly().centroid(), P3D(0, 0, 0));
    EXPECT_EQ(Poly().length(), 0.0);
}

TEST(PolyTest, DegenerateFaces) {
    test::KexCapture cap;
    Poly two = fromCorners({{0, 0, 0}, {1, 0, 0}});
    EXPECT_EQ(two.area(), 0.0);
    EXPECT_EQ(two.getNormal(), V3D(0, 0, 0));
    EXPECT_TRUE(cap.empty());

    // Two corners give a zero normal silently, but three collinear ones get as far as normalizing
    // a null vector, which is reported.
    Poly line = fromCorners({{0, 0, 0}, {1, 0, 0}, {2, 0, 0}});
    EXPECT_EQ(line.area(), 0.0);
    EXPECT_TRUE(cap.contains("Can't normalize"));
    EXPECT_EQ(line.getNormal(), V3D(0, 0, 0));
}

TEST(PolyTest, CachedNormalFollowsCornerChanges) {
    Poly p = fromCorners({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}});
    EXPECT_EQ(p.getNormal(), V3D(0, 0, 1));
    // Asking for the normal before the move matters, as a stale value would otherwise go
    // unnoticed. The new one is (1, 0, 0) x (0, 0, 1) = (0, -1, 0).
    p.setP3D(2, P3D(0, 0, 1));
    EXPECT_EQ(p.getNormal(), V3D(0, -1, 0));

    // Copying a vertex onto a corner also moves the corner.
    GrVertexArray src(1, 0, 3);
    src.setP3D(0, P3D(0, 1, 0));
    EXPECT_EQ(p.copyVertex(src, 0, 2), 1);
    EXPECT_EQ(p.getNormal(), V3D(0, 0, 1));
    // The source holds one vertex, so index 1 is out of range and nothing is copied.
    EXPECT_EQ(p.copyVertex(src, 1, 2), 0);

    Poly c(p);
    Poly d;
    d = p;
    // Self-assignment must leave the corners intact; d is compared again below, after p has
    // changed.
    d = d;
    p.setP3D(1, P3D(-1, 0, 0));
    EXPECT_EQ(p.getNormal(), V3D(0, 0, -1));
    EXPECT_EQ(c.getNormal(), V3D(0, 0, 1));
    EXPECT_EQ(d.getNormal(), V3D(0, 0, 1));
}

TEST(PolyTest, CornerAttributesAndRawData) {
    Poly p(3, GRV_COLOR | GRV_NORMAL);
    p.setVertexNormal(1, V3D(0, 1, 0));
    p.setColor(2, RGBAColor(0.5f, 0, 0));
    EXPECT_EQ(p.getVertexNormal(1), V3D(0, 1, 0));
    EXPECT_EQ(p.getColor(2).r, 0.5f);
    EXPECT_EQ(p.getNumVertices(), 3);
    // Records of 9 floats: position, colour, normal.
    EXPECT_EQ(p.vertexData(1) - p.vertexData(0), 9);
    EXPECT_EQ(p.normalData(1), p.vertexData(1) + 6);
    EXPECT_EQ(p.normalData(1)[1], 1.0f);
    // Colour starts after the three position floats, so index 3 is red.
    EXPECT_EQ(p.vertexData(2)[3], 0.5f);
    EXPECT_EQ(Poly(2, GRV_COLOR).normalData(0), nullptr);
}
