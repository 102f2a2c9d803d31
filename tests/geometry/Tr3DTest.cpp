/*
 * Checks the triangle in space together with its circumsphere and its meetings with lines,
 * segments and other triangles. Most tests use one shared triangle whose results can be read off
 * by hand, while the distance and barycentric tests add random points. A triangle is sorted by
 * kind into point, line or proper triangle, and the degenerate kinds must still give usable
 * distances. Edges, plane, sphere and planar image are cached by the triangle, so changing,
 * copying and assigning are tested for stale or shared results.
 */
#include "geometry/core/Tr2D.h"
#include "geometry/core/Tr3D.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <string>

namespace {

// Right triangle in z = 0 with legs of length 4 along x and y.
const Tr3D base(P3D(0, 0, 0), P3D(4, 0, 0), P3D(0, 4, 0));

TEST(Tr3D, KindAndNormal)
{
    // The third vertex is 5e-7 away, which is within the tolerance for equal points, so the kind
    // is 1, a single point. Kind 2 means collinear and kind 3 a proper triangle; only the last has
    // a normal.
    const Tr3D point(P3D(1, 2, 3), P3D(1, 2, 3), P3D(1, 2, 3 + 5e-7));
    EXPECT_EQ(point.kind, 1);
    EXPECT_EQ(point.normal(), V3D(0, 0, 0));
    const Tr3D line(P3D(0, 0, 0), P3D(1, 1, 0), P3D(3, 3, 0));
    EXPECT_EQ(line.kind, 2);
    EXPECT_EQ(line.normal(), V3D(0, 0, 0));
    EXPECT_EQ(base.kind, 3);
    EXPECT_EQ(base.normal(), V3D(0, 0, 1));
    EXPECT_DOUBLE_EQ(base.area(), 8.0);
    EXPECT_EQ(base.centroid(), P3D(4.0 / 3, 4.0 / 3, 0));
    // The weights belong to v0, v1 and v2 in this order: 0.25 * (4, 0, 0) + 0.25 * (0, 4, 0) = (1,
    // 1, 0).
    EXPECT_EQ(base.pointAt(0.5, 0.25, 0.25), P3D(1, 1, 0));
    EXPECT_EQ(base.vertex(2), P3D(0, 4, 0));
    EXPECT_EQ(base[1], P3D(4, 0, 0));
    EXPECT_EQ(base.vertex(3), P3D(0, 0, 0));
    EXPECT_EQ(base.edge(3), nullptr);
    EXPECT_EQ(base.edge(1)->a, P3D(4, 0, 0));
    EXPECT_EQ(base.edge(1)->b, P3D(0, 4, 0));

    Tr3D changed(base);
    changed.set(P3D(0, 0, 0), P3D(0, 0, 1), P3D(0, 1, 0));
    // New vertices must replace the old normal and plane: (0, 0, 1) x (0, 1, 0) = (-1, 0, 0).
    EXPECT_EQ(changed.normal(), V3D(-1, 0, 0));
    EXPECT_EQ(changed.planeOf().normal(), V3D(-1, 0, 0));
}

TEST(Tr3D, AnglesInDegrees)
{
    // The kit's degree factor 57.29577952383886 lies slightly above 180/pi.
    const Tr3D t(P3D(0, 0, 1), P3D(1, 0, 1), P3D(0, 1, 1));
    EXPECT_DOUBLE_EQ(t.angle(0), std::acos(0.0) * 57.29577952383886);
    EXPECT_NEAR(t.angle(1), 45.0, 1e-7);
    EXPECT_NEAR(t.angle(2), 45.0, 1e-7);
    double lo, hi;
    t.minMaxAngle(lo, hi);
    EXPECT_NEAR(lo, 45.0, 1e-7);
    EXPECT_NEAR(hi, 90.0, 1e-7);
    EXPECT_EQ(t.cosAngle(3), 0.0);
    // The side from v0 to v1 has length zero, so no angle exists at v0; the cosine is 0 and not a
    // division by zero.
    EXPECT_EQ(Tr3D(P3D(0, 0, 0), P3D(0, 0, 0), P3D(1, 0, 0)).cosAngle(0), 0.0);
    // A straight angle stays a number.
    EXPECT_NEAR(Tr3D(P3D(0.1, 0, 0), P3D(0.3, 0, 0), P3D(0.7, 0, 0)).angle(1), 180.0, 1e-6);
}

TEST(Tr3D, BarycentricCoordinates)
{
    double b[3];
    base.barycentric(P3D(1, 1, 1), b);
    // The point lies 1 above the plane, which is answered with three times -1. They sum to -3, so
    // they cannot be taken for real coordinates, which sum to 1.
    EXPECT_EQ(b[0], -1);
    EXPECT_EQ(b[1], -1);
    EXPECT_EQ(b[2], -1);

    const Tr3D tilted(P3D(1, 0, 0), P3D(0, 2, 0), P3D(0, 0, 3));
    std::mt19937 gen(5);
    // Weights from -0.5 to 1.5 also produce points of the plane outside the triangle, where the
    // coordinates must stay exact instead of being clamped.
    std::uniform_real_distribution<double> w(-0.5, 1.5);
    for (int i = 0; i < 20; ++i) {
        const double s = w(gen), t = w(gen);
        const P3D p = tilted.pointAt(1 - s - t, s, t);
        tilted.barycentric(p, b);
        EXPECT_NEAR(b[0], 1 - s - t, 1e-9);
        EXPECT_NEAR(b[1], s, 1e-9);
        EXPECT_NEAR(b[2], t, 1e-9);
    }

    const Tr3D point(P3D(1, 1, 1), P3D(1, 1, 1), P3D(1, 1, 1));
    // For a triangle shrunk to a point only that point has coordinates, with the whole weight on
    // v0; another point gets -1.
    point.barycentric(P3D(1, 1, 1), b);
    EXPECT_EQ(b[0], 1);
    point.barycentric(P3D(1, 1, 2), b);
    EXPECT_EQ(b[0], -1);
}

TEST(Tr3D, ClosestPointFeatures)
{
    struct Case {
        P3D p;
        double distance;
        P3D closest;
        // Where the closest point was found: 1 for the face, 2 for an edge, 3 for a vertex.
        int feature;
        // A point counts as contained within a small tolerance: 5e-7 above the face still does,
        // although its distance is reported unrounded.
        int contains;
    } cases[] = {
        {P3D(1, 1, 3), 3.0, P3D(1, 1, 0), 1, 0},           // above the face
        {P3D(2, -1, 0), 1.0, P3D(2, 0, 0), 2, 0},          // beside edge 0
        {P3D(3, 3, 0), std::sqrt(2.0), P3D(2, 2, 0), 2, 0},  // beside edge 1
        {P3D(-1, -1, 2), std::sqrt(6.0), P3D(0, 0, 0), 3, 0},  // beyond a corner
        {P3D(6, -1, 0), std::sqrt(5.0), P3D(4, 0, 0), 3, 0},
        {P3D(1, 1, 0), 0.0, P3D(1, 1, 0), 1, 1},
        {P3D(2, 0, 0), 0.0, P3D(2, 0, 0), 1, 1},  // on an edge, found as a face point
        {P3D(2, 0, 5e-7), 5e-7, P3D(2, 0, 0), 1, 1},
    };
    for (const Case& c : cases) {
        P3D closest;
        double b[3];
        int feature = -1;
        EXPECT_NEAR(base.closestPoint(c.p, closest, b, feature), c.distance, 1e-12) << c.p.x << " " << c.p.y;
        EXPECT_EQ(closest, c.closest) << c.p.x << " " << c.p.y;
        EXPECT_EQ(feature, c.feature) << c.p.x << " " << c.p.y;
        // The weights must rebuild the closest point, not the query point. For (3, 3, 0) they have
        // to give (2, 2, 0), its foot on edge 1.
        EXPECT_EQ(base.pointAt(b[0], b[1], b[2]), c.closest) << c.p.x << " " << c.p.y;
        EXPECT_EQ(base.contains(c.p), c.contains) << c.p.x << " " << c.p.y;
        EXPECT_NEAR(base.distance(c.p), c.distance, 1e-12) << c.p.x << " " << c.p.y;
    }
    EXPECT_EQ(base.contains(P3D(4, 0, 0)), 1);
}

TEST(Tr3D, DegenerateTrianglesUseOneSegment)
{
    P3D closest;
    double b[3];
    int feature;
    // Three distinct collinear points: edge 0, from v0 to v1, stands for the triangle.
    const Tr3D line(P3D(0, 0, 0), P3D(1, 0, 0), P3D(3, 0, 0));
    EXPECT_DOUBLE_EQ(line.closestPoint(P3D(0.5, 1, 0), closest, b, feature), 1.0);
    EXPECT_EQ(closest, P3D(0.5, 0, 0));
    EXPECT_EQ(feature, 2);
    EXPECT_NEAR(b[0], 0.5, 1e-12);
    EXPECT_NEAR(b[1], 0.5, 1e-12);
    // Only edge 0, from x = 0 to 1, is searched, so the answer is its end (1, 0, 0) at distance
    // sqrt(1 + 1), even though v2 lies further out at x = 3.
    EXPECT_DOUBLE_EQ(line.closestPoint(P3D(2, 1, 0), closest, b, feature), std::sqrt(2.0));
    EXPECT_EQ(closest, P3D(1, 0, 0));
    EXPECT_EQ(feature, 3);
    EXPECT_DOUBLE_EQ(line.distance2(P3D(2, 1, 0)), 2.0);
    // For a collinear triangle edge(2) hands out the same substitute segment, ending at v1; in a
    // proper triangle edge 2 ends at v0.
    EXPECT_EQ(line.edge(2)->b, P3D(1, 0, 0));

    // v0 on v1: the segment between the distinct vertices, vertices untouched.
    const Tr3D folded(P3D(1, 1, 1), P3D(1, 1, 1), P3D(3, 1, 1));
    EXPECT_EQ(folded.kind, 2);
    // Edge 0 would have length zero here, so it takes the segment from (1, 1, 1) to (3, 1, 1)
    // instead.
    EXPECT_DOUBLE_EQ(folded.edge(0)->length, 2.0);
    EXPECT_DOUBLE_EQ(folded.closestPoint(P3D(2.5, 5, 1), closest, b, feature), 4.0);
    EXPECT_EQ(closest, P3D(2.5, 1, 1));
    EXPECT_EQ(feature, 2);
    // The weights refer to the real vertices and not to the ends of the substitute segment, so
    // pointAt still rebuilds the closest point.
    EXPECT_EQ(folded.pointAt(b[0], b[1], b[2]), P3D(2.5, 1, 1));
    EXPECT_EQ(folded.v0, P3D(1, 1, 1));
    EXPECT_EQ(folded.v2, P3D(3, 1, 1));
    EXPECT_DOUBLE_EQ(folded.distance(P3D(2, 1, 4)), 3.0);

    const Tr3D point(P3D(1, 1, 1), P3D(1, 1, 1), P3D(1, 1, 1));
    EXPECT_DOUBLE_EQ(point.closestPoint(P3D(1, 1, 3), closest, b, feature), 2.0);
    // A triangle of kind 1 has neither face nor edges, so the closest feature is a vertex.
    EXPECT_EQ(feature, 3);
    EXPECT_EQ(point.contains(P3D(1, 1, 1)), 1);
    EXPECT_DOUBLE_EQ(point.distance2(P3D(1, 1, 3)), 4.0);
}

TEST(Tr3D, DistanceAgreesWithClosestPoint)
{
    const Tr3D triangles[] = {
        base,
        Tr3D(P3D(1, 0, 0), P3D(0, 2, 0), P3D(0, 0, 3)),
        Tr3D(P3D(0, 0, 0), P3D(10, 0, 1), P3D(5, 0.5, -2)),  // obtuse sliver
    };
    std::mt19937 gen(11);
    std::uniform_real_distribution<double> coord(-6, 8);
    for (const Tr3D& t : triangles) {
        for (int i = 0; i < 200; ++i) {
            // C++ leaves open in which order these three calls run, so the points may differ
            // between platforms. The checks below hold for any point.
            const P3D p(coord(gen), coord(gen), coord(gen));
            P3D closest;
            double b[3];
            int feature;
            const double d = t.closestPoint(p, closest, b, feature);
            // distance() must agree with closestPoint(), and the point returned must really lie at
            // the distance reported. The loop below then rules out a nearer point on the border.
            EXPECT_NEAR(t.distance(p), d, 1e-9);
            EXPECT_NEAR(distance(p, closest), d, 1e-9);
            // No vertex and no edge point is nearer.
            for (int k = 0; k < 3; ++k) {
                EXPECT_LE(d, distance(p, t.vertex(k)) + 1e-9);
                P3D onEdge;
                EXPECT_LE(d, t.edge(k)->distance(p, onEdge) + 1e-9);
            }
        }
    }
}

TEST(Tr3D, LinesAndSegments)
{
    P3D point;
    // A line extends both ways: it starts at z = 5 and points upwards, yet it hits the triangle
    // below. rayIntersects further down gives 0 for the same line.
    EXPECT_TRUE(base.intersect(Line3D(P3D(1, 1, 5), V3D(0, 0, 1)), point));
    EXPECT_EQ(point, P3D(1, 1, 0));
    EXPECT_TRUE(base.intersects(Line3D(P3D(4, 0, 5), V3D(0, 0, -1))));  // through a vertex
    EXPECT_FALSE(base.intersects(Line3D(P3D(3, 3, 5), V3D(0, 0, 1))));

    // A line within the triangle's plane has no single hit point. It counts as a miss, even when
    // it passes over the triangle, and a message goes to stderr, which is captured here to check
    // its text.
    testing::internal::CaptureStderr();
    EXPECT_FALSE(base.intersects(Line3D(P3D(1, 1, 0), V3D(1, 0, 0))));
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "Line and Plane coplanar\n");

    EXPECT_EQ(base.rayIntersects(Line3D(P3D(1, 1, 5), V3D(0, 0, -1))), 1);
    EXPECT_EQ(base.rayIntersects(Line3D(P3D(1, 1, 5), V3D(0, 0, 1))), 0);
    // 3 instead of 1 tells that the ray starts on the triangle itself.
    EXPECT_EQ(base.rayIntersects(Line3D(P3D(1, 1, 0), V3D(0, 1, 1))), 3);
    EXPECT_EQ(base.rayIntersects(Line3D(P3D(5, 5, 5), V3D(0, 0, -1))), 0);

    // Unlike a line, a segment lying in the plane is not refused but tested within the plane, so
    // it meets the triangle when it crosses an edge.
    struct Case {
        P3D a, b;
        bool meets;
    } cases[] = {
        {P3D(1, 1, -1), P3D(1, 1, 1), true},       // through the face
        {P3D(1, 1, 0), P3D(1, 1, 1), true},        // ends on the face
        {P3D(3, 3, -1), P3D(3, 3, 1), false},      // through the plane beside it
        {P3D(1, 1, 0.5), P3D(1, 1, 1), false},     // above it
        {P3D(1, 1, 0), P3D(5, 1, 0), true},        // in the plane, crossing edge 1
        {P3D(5, 5, 0), P3D(6, 5, 0), false},       // in the plane, outside
        {P3D(-1, 2, 0), P3D(1, 2, 0), true},       // in the plane, crossing edge 2
    };
    for (const Case& c : cases)
        EXPECT_EQ(base.intersects(LineSegment3D(c.a, c.b)), c.meets) << c.a.x << " " << c.a.z << " " << c.b.x;
}

TEST(Tr3D, CircumsphereAndImage)
{
    const Tr3D tilted(P3D(1, 0, 0), P3D(0, 1, 0), P3D(0, 0, 1));
    const Sphere3D& s = tilted.circumsphere();
    EXPECT_EQ(s.centre, P3D(1.0 / 3, 1.0 / 3, 1.0 / 3));
    // The triangle is equilateral with side sqrt(2), so the radius is sqrt(2) / sqrt(3). The
    // sphere is centred in the triangle's plane.
    EXPECT_NEAR(s.radius, std::sqrt(2.0 / 3.0), 1e-12);
    EXPECT_EQ(&tilted.circumsphere(), &s);  // built once
    EXPECT_EQ(s.classify(P3D(0, 1, 0)), 2);
    EXPECT_EQ(s.classify(P3D(0.3, 0.3, 0.3)), 1);

    const Tr3D right(P3D(0, 0, 1), P3D(2, 0, 1), P3D(0, 2, 1));
    EXPECT_EQ(right.circumsphere().centre, P3D(1, 1, 1));
    // Collinear vertices get the sphere over the longest side, here from x = 0 to 4, which also
    // holds the middle vertex. A single point gets radius 0.
    EXPECT_EQ(Tr3D(P3D(0, 0, 0), P3D(4, 0, 0), P3D(1, 0, 0)).circumsphere().centre, P3D(2, 0, 0));
    EXPECT_DOUBLE_EQ(Tr3D(P3D(0, 0, 0), P3D(4, 0, 0), P3D(1, 0, 0)).circumsphere().radius, 2.0);
    EXPECT_EQ(Tr3D(P3D(5, 5, 5), P3D(5, 5, 5), P3D(5, 5, 5)).circumsphere().radius, 0.0);

    const Tr3D upright(P3D(0, 0, 0), P3D(0, 0, 3), P3D(2, 2, 0));
    const Tr2D* image = upright.image2D();
    ASSERT_NE(image, nullptr);
    // The image puts v0 at the origin and v1 at (1, 0), and keeps the angle at v0 but not the side
    // lengths. The legs here measure 3 and sqrt(8), yet both become 1.
    EXPECT_EQ(image->vertex(0), P2D(0, 0));
    EXPECT_EQ(image->vertex(1), P2D(1, 0));
    EXPECT_EQ(image->vertex(2), P2D(0, 1));
    const Tr3D equilateral(P3D(0, 0, 0), P3D(2, 0, 0), P3D(1, std::sqrt(3.0), 0));
    EXPECT_EQ(equilateral.image2D()->vertex(2), P2D(0.5, std::sqrt(3.0) / 2));
    EXPECT_EQ(Tr3D(P3D(0, 0, 0), P3D(1, 0, 0), P3D(2, 0, 0)).image2D(), nullptr);
}

TEST(Tr3D, SphereClassification)
{
    Sphere3D sphere(P3D(1, 1, 1), 2.0);
    // A point counts as on the sphere when it is 5e-7 off but no longer at 2e-6, where it is
    // outside (0) or inside (1).
    EXPECT_EQ(sphere.classify(P3D(1, 1, 3 + 5e-7)), 2);
    EXPECT_EQ(sphere.classify(P3D(1, 1, 3 + 2e-6)), 0);
    EXPECT_EQ(sphere.classify(P3D(1, 1, 3 - 2e-6)), 1);
    // The new radius must take effect in classify at once: the point that was just outside at
    // radius 2 is now inside.
    sphere.setRadius(3.0);
    EXPECT_EQ(sphere.classify(P3D(1, 1, 3 + 2e-6)), 1);
    sphere.set(P3D(0, 0, 0), 1.0);
    EXPECT_EQ(sphere.classify(P3D(1, 0, 0)), 2);

    // The centre is 2 above the face point (1, 1, 0). Radius 3 cuts the face and gives 1 although
    // the corner (4, 0, 0) is sqrt(14) away; radius 2 touches it and gives 2; radius 1 falls
    // short.
    EXPECT_EQ(Sphere3D(P3D(1, 1, 2), 3.0).classify(base), 1);
    EXPECT_EQ(Sphere3D(P3D(1, 1, 2), 2.0).classify(base), 2);
    EXPECT_EQ(Sphere3D(P3D(1, 1, 2), 1.0).classify(base), 0);
}

TEST(Tr3D, CopiesOwnTheirCaches)
{
    // Allocated with new because the last release deletes it.
    Tr3D* source = new Tr3D(P3D(0, 0, 0), P3D(1, 0, 0), P3D(0, 1, 0));
    // The next four calls fill the caches, so that the copy below would expose a shared or stale
    // one.
    source->edge(0);
    source->planeOf();
    source->circumsphere();
    source->image2D();
    source->stamp = 5;
    RefCounter_addRef(source);

    Tr3D* copy = new Tr3D(*source);
    // Stamp and reference count belong to the object and not to its geometry, so a copy starts
    // both at 0.
    EXPECT_EQ(copy->stamp, 0);
    EXPECT_EQ(copy->refCount(), 0);
    EXPECT_NE(copy->edge(0), source->edge(0));
    EXPECT_EQ(copy->edge(0)->b, P3D(1, 0, 0));
    EXPECT_NE(&copy->planeOf(), &source->planeOf());
    EXPECT_EQ(copy->circumsphere().centre, P3D(0.5, 0.5, 0));
    EXPECT_NE(copy->image2D(), source->image2D());

    Tr3D target(P3D(5, 5, 5), P3D(6, 5, 5), P3D(5, 6, 5));
    // Builds an edge of the old vertices, which the assignment must throw away; keeping it would
    // make edge(1) start at (6, 5, 5).
    target.edge(1);
    target.stamp = 2;
    target = *source;
    // Assignment takes over the geometry but leaves the target's own stamp alone.
    EXPECT_EQ(target.stamp, 2);
    EXPECT_EQ(target.edge(1)->a, P3D(1, 0, 0));
    EXPECT_NE(target.edge(1), source->edge(1));

    // A new object has count 0 and is deleted by its first release, as the copy shows. The source
    // had one reference added, so its first release returns 0 and only the second deletes it and
    // returns 1.
    EXPECT_EQ(RefCounter_releaseAndDelete(source), 0);
    EXPECT_EQ(RefCounter_releaseAndDelete(source), 1);
    EXPECT_EQ(RefCounter_releaseAndDelete(copy), 1);
}

TEST(Tr3D, MeetingOfTwoTriangles)
{
    P3D p, q;
    // A triangle standing in the plane y = 1 through the base.
    const Tr3D standing(P3D(1, 1, -1), P3D(3, 1, -1), P3D(2, 1, 2));
    EXPECT_TRUE(mayIntersect(base, standing));
    ASSERT_EQ(intersect(base, standing, p, q), 1);
    // At z = 0 the standing triangle spans x from 4/3 to 8/3, and at y = 1 the base spans 0 to 3.
    // The common piece is the smaller span, so its ends are the two results.
    EXPECT_EQ(p, P3D(8.0 / 3, 1, 0));
    EXPECT_EQ(q, P3D(4.0 / 3, 1, 0));

    // Crossing planes, overlapping boxes, but the pieces miss each other.
    const Tr3D beside(P3D(3.5, 3, -1), P3D(4.5, 3, -1), P3D(4, 3, 2));
    // At y = 3 the base covers x from 0 to 1, while the other triangle meets z = 0 between about
    // 3.67 and 4.33.
    EXPECT_EQ(intersect(base, beside, p, q), 0);
    // Wholly above the base's plane.
    const Tr3D above(P3D(1, 1, 1), P3D(3, 1, 1), P3D(2, 1, 2));
    EXPECT_FALSE(mayIntersect(base, above));
    EXPECT_EQ(intersect(base, above, p, q), 0);
    // Far away.
    EXPECT_EQ(intersect(base, Tr3D(P3D(10, 1, -1), P3D(13, 1, -1), P3D(12, 1, 2)), p, q), 0);

    struct Case {
        Tr3D other;
        // 2 stands for triangles that overlap in a common plane, 1 for a crossing along a segment,
        // and 0 for no meeting.
        int result;
    } coplanar[] = {
        {Tr3D(P3D(1, 1, 0), P3D(5, 1, 0), P3D(1, 5, 0)), 2},
        {Tr3D(P3D(1, 1, 0), P3D(1, 5, 0), P3D(5, 1, 0)), 2},  // opposite normal
        {Tr3D(P3D(1, 1, 1), P3D(5, 1, 1), P3D(1, 5, 1)), 0},  // parallel, apart
        {Tr3D(P3D(1, 1, 1), P3D(1, 5, 1), P3D(5, 1, 1)), 0},
    };
    for (const Case& c : coplanar) {
        EXPECT_EQ(intersect(base, c.other, p, q), c.result) << c.other.normal().z << " " << c.other.v0.z;
        EXPECT_EQ(intersect(c.other, base, p, q), c.result) << c.other.normal().z << " " << c.other.v0.z;
        // mayIntersect is false even for the coplanar pairs that overlap, so a false answer does
        // not rule out a result of 2 from intersect.
        EXPECT_FALSE(mayIntersect(base, c.other));
    }
}

TEST(Tr3D, LargestDistances)
{
    P3D closest, segmentPoint;
    double b[3];
    // Measures how far the segment gets from the triangle: the largest of the distances from its
    // points to the nearest triangle point. Here that is the upper end, 3 above the face.
    EXPECT_DOUBLE_EQ(base.maxDistance(LineSegment3D(P3D(1, 1, 1), P3D(1, 1, 3)), &closest, b, &segmentPoint), 3.0);
    EXPECT_EQ(closest, P3D(1, 1, 0));
    EXPECT_EQ(segmentPoint, P3D(1, 1, 3));
    EXPECT_NEAR(b[0] + b[1] + b[2], 1.0, 1e-12);

    // The segment passes over two edges; the farthest point is still an end.
    const LineSegment3D over(P3D(-2, 1, 1), P3D(6, 1, 0.5));
    // The distance to a convex shape is a convex function along a segment, so its maximum lies at
    // an end. Here the ends are sqrt(5) and sqrt(5.25) away, and b wins.
    const double expected = std::max(base.distance(over.a), base.distance(over.b));
    EXPECT_NEAR(base.maxDistance(over, nullptr, nullptr, &segmentPoint), expected, 1e-12);
    EXPECT_EQ(segmentPoint, base.distance(over.a) > base.distance(over.b) ? over.a : over.b);

    EXPECT_DOUBLE_EQ(base.maxDistance(LineSegment3D(P3D(1, 1, 2), P3D(1, 1, 2))), 2.0);
    EXPECT_DOUBLE_EQ(Tr3D(P3D(0, 0, 0), P3D(0, 0, 0), P3D(0, 0, 0)).maxDistance(LineSegment3D(P3D(1, 0, 0), P3D(0, 3, 0))), 3.0);
    // The collinear triangle is again represented by edge 0, from x = 0 to 1; the segment's ends
    // are 2 and 1 away from it.
    EXPECT_DOUBLE_EQ(Tr3D(P3D(0, 0, 0), P3D(1, 0, 0), P3D(2, 0, 0)).maxDistance(LineSegment3D(P3D(0, 2, 0), P3D(0.5, 1, 0))), 2.0);

    const Tr3D small(P3D(1, 1, 0), P3D(2, 1, 0), P3D(1, 2, 0));
    // The free function is one-sided: it takes the point of the second triangle that is farthest
    // from the first. The small triangle lies inside the base, which gives 0 one way and sqrt(5)
    // the other.
    EXPECT_NEAR(maxDistance(base, small), 0.0, 1e-12);
    EXPECT_NEAR(maxDistance(small, base), std::sqrt(5.0), 1e-12);  // base's corner (4, 0) from small's (2, 1)
    // The member function is symmetric and returns the larger of the two one-sided values,
    // whichever triangle it is called on.
    EXPECT_DOUBLE_EQ(small.maxDistance(base), maxDistance(small, base));
    EXPECT_DOUBLE_EQ(base.maxDistance(small), maxDistance(small, base));

    const Tr3D lifted(P3D(0, 0, 2), P3D(4, 0, 2), P3D(0, 4, 2));
    EXPECT_NEAR(base.maxDistance(lifted), 2.0, 1e-12);
    EXPECT_NEAR(base.maxDistance(base), 0.0, 1e-12);
}

}  // namespace
