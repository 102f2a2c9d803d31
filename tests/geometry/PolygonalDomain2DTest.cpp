/*
 * Checks a domain bounded by closed loops, where loop 0 is the outer border and runs
 * counterclockwise and later loops are holes and run clockwise. A loop is made with addLoop() and
 * then filled entry by entry; each loop is a mesh element with a border element linked to it in
 * the opposite direction. On top of that the tests cover the loop check, point location,
 * extraction of one loop, joining two domains, and the points generated inside and along the
 * border. Results returned as raw pointers are owned by the caller, hence the unique_ptr wrappers.
 */
#include "geometry/triangulation/PolygonalDomain2D.h"

#include "geometry/meshes/GrVertexArray.h"
#include "tests/support/KexCapture.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace {

// Adds a loop through the points in the given order.
int addPointLoop(PolygonalDomain2D& d, const std::vector<P2D>& pts)
{
    const int loop = d.addLoop(static_cast<int>(pts.size()));
    for (size_t j = 0; j < pts.size(); ++j)
        d.setLoopPoint(loop, static_cast<int>(j), pts[j]);
    return loop;
}

std::vector<P2D> squareCcw(double x0, double y0, double x1, double y1)
{
    return {P2D(x0, y0), P2D(x1, y0), P2D(x1, y1), P2D(x0, y1)};
}

// Starts at the same corner as squareCcw() but goes up first, so entry 1 is (x0, y1).
std::vector<P2D> squareCw(double x0, double y0, double x1, double y1)
{
    return {P2D(x0, y0), P2D(x0, y1), P2D(x1, y1), P2D(x1, y0)};
}

// Outer square 0..4 with the hole 1..2 x 1..2.
void squareWithHole(PolygonalDomain2D& d)
{
    addPointLoop(d, squareCcw(0, 0, 4, 4));
    addPointLoop(d, squareCw(1, 1, 2, 2));
}

}  // namespace

TEST(PolygonalDomain2D, LoopEntriesFillLoopAndBorder)
{
    PolygonalDomain2D d;
    EXPECT_EQ(d.addLoop(3), 0);
    EXPECT_EQ(d.loopSize(0), 3);
    EXPECT_EQ(d.loopSize(1), 0);
    EXPECT_EQ(d.loopSize(-1), 0);
    ASSERT_EQ(d.borderElements.count, 1);
    MeshEl* loop = d.element(0);
    MeshEl* border = d.borderElement(0);
    EXPECT_EQ(border->isBorder, 1);
    for (int j = 0; j < 3; ++j) {
        EXPECT_EQ(loop->getVertex(j), -1);
        // neighbour j -> border edge (2n - 2 - j) mod n, linked both ways
        EXPECT_EQ(loop->getNeighbour(j).element(), border);
        EXPECT_EQ(loop->getNeighbour(j).index(), (4 - j) % 3);
        EXPECT_EQ(border->getNeighbour((4 - j) % 3).element(), loop);
    }

    // An unset entry appends a vertex and fills both elements.
    EXPECT_EQ(d.setLoopPoint(0, 1, P2D(1, 0)), 1);
    EXPECT_EQ(d.vertexCount(), 1);
    EXPECT_EQ(loop->getVertex(1), 0);
    EXPECT_EQ(border->getVertex(1), 0);
    EXPECT_EQ(d.setLoopPoint(0, 0, P2D(0, 0)), 1);
    // Vertices are numbered in the order of the calls: entry 1 was set first and has vertex 0, so
    // entry 0 gets vertex 1. The border runs backwards, with loop entry j at border entry n - 1 -
    // j, here 2 for j = 0.
    EXPECT_EQ(border->getVertex(2), 1);
    // A set entry moves its vertex.
    EXPECT_EQ(d.setLoopPoint(0, 1, P2D(2, 0)), 1);
    EXPECT_EQ(d.vertexCount(), 2);
    EXPECT_EQ(d.getLoopPoint(0, 1), P2D(2, 0));

    // Out of range: nothing happens.
    EXPECT_EQ(d.setLoopPoint(0, 3, P2D(5, 5)), 0);
    EXPECT_EQ(d.setLoopPoint(1, 0, P2D(5, 5)), 0);
    EXPECT_EQ(d.setLoopVertex(0, 2, -1), 0);
    EXPECT_EQ(d.getLoopPoint(0, 2), P2D(0, 0));  // unset
    EXPECT_EQ(d.getLoopPoint(4, 0), P2D(0, 0));
    EXPECT_EQ(d.getLoopGrVertex(0, 2).getNumValues(), GrVertex().getNumValues());

    // Entry 2 takes a vertex that entry 1 already uses. No vertex is added, and the border entry
    // is filled as well.
    EXPECT_EQ(d.setLoopVertex(0, 2, 0), 1);
    EXPECT_EQ(border->getVertex(0), 0);
}

TEST(PolygonalDomain2D, LoopCheckReportsOrientationAndUnsetEntries)
{
    // A null message marks loops that must pass the check without any report.
    struct Case {
        std::vector<std::vector<P2D>> loops;
        const char* message;
    } cases[] = {
        {{squareCw(0, 0, 1, 1)}, "Loop 0 not ccw !"},
        {{squareCcw(0, 0, 4, 4), squareCw(1, 1, 2, 2), squareCcw(2.5, 2.5, 3, 3)}, "Loop 2 not cw !"},
        {{squareCcw(0, 0, 4, 4), squareCw(1, 1, 2, 2)}, nullptr},
    };
    for (const Case& c : cases) {
        test::KexCapture cap;
        PolygonalDomain2D d;
        for (const auto& l : c.loops)
            addPointLoop(d, l);
        EXPECT_EQ(d.checkLoops(), c.message ? 0 : 1);
        if (c.message)
            EXPECT_TRUE(cap.has(4, c.message)) << c.message;
        else
            EXPECT_TRUE(cap.empty());
    }

    test::KexCapture cap;
    PolygonalDomain2D empty;
    // A domain without loops fails the check too, but silently.
    EXPECT_EQ(empty.checkLoops(), 0);
    EXPECT_TRUE(cap.empty());

    PolygonalDomain2D unset;
    unset.addLoop(3);
    unset.setLoopPoint(0, 0, P2D(0, 0));
    EXPECT_EQ(unset.checkLoops(), 0);
    EXPECT_TRUE(cap.has(4, "Loop 0 not correctly set"));

    // An entry naming a vertex that does not exist is not trusted either.
    PolygonalDomain2D dangling;
    addPointLoop(dangling, squareCcw(0, 0, 1, 1));
    // Only vertices 0 to 3 exist. With the bad entry even the middle of the square does not count
    // as inside.
    dangling.setLoopVertex(0, 2, 17);
    EXPECT_EQ(dangling.checkLoops(), 0);
    EXPECT_EQ(dangling.contains(P2D(0.5, 0.5)), 0);
}

TEST(PolygonalDomain2D, ContainsHonoursHoles)
{
    PolygonalDomain2D d;
    squareWithHole(d);
    // The expected codes are 1 for inside, 2 for on an edge, including the edges of the hole, and
    // 0 for outside or within the hole.
    struct Case {
        P2D p;
        int expected;
    } cases[] = {
        {P2D(0.5, 0.5), 1}, {P2D(3, 3), 1},   {P2D(0, 2), 2},   {P2D(4, 1), 2},
        {P2D(1.5, 1.5), 0}, {P2D(1, 1.5), 2}, {P2D(5, 5), 0},   {P2D(-0.1, 2), 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(d.contains(c.p), c.expected) << c.p.x << "," << c.p.y;
    // Orientation 2 stands for counterclockwise and 1 for clockwise, so the hole differs from the
    // domain.
    EXPECT_EQ(d.getOrientation(), 2);
    EXPECT_EQ(d.element(1)->orientation, 1);
}

TEST(PolygonalDomain2D, PolygonOfOneLoop)
{
    test::KexCapture cap;
    PolygonalDomain2D d;
    squareWithHole(d);
    std::unique_ptr<Polygon2D> hole(d.getPolygon(1));
    ASSERT_TRUE(hole);
    EXPECT_EQ(hole->vertexCount(), 4);
    EXPECT_EQ(hole->getVertex(1), P2D(1, 2));
    EXPECT_EQ(d.getPolygon(2), nullptr);
    d.addLoop(2);
    // Index 2 returned null above because there was no such loop; now it exists but its two
    // entries are unset, which also brings a report.
    EXPECT_EQ(d.getPolygon(2), nullptr);
    EXPECT_TRUE(cap.has(4, "Loop not correctly set"));
}

TEST(PolygonalDomain2D, TwoMeshesJoinIntoLoopsFromTheirBorders)
{
    PolygonalDomain2D a, b;
    addPointLoop(a, squareCcw(0, 0, 1, 1));
    addPointLoop(b, squareCcw(2, 0, 3, 1));
    PolygonalDomain2D joined(a, b);
    EXPECT_EQ(joined.vertexCount(), 8);
    ASSERT_EQ(joined.loopCount(), 2);
    for (int i = 0; i < 2; ++i) {
        const MeshEl* loop = joined.element(i);
        const MeshEl* border = joined.borderElement(i);
        // The joined loops must keep the reversed pairing between loop and border, entry j against
        // 3 - j.
        for (int j = 0; j < 4; ++j)
            EXPECT_EQ(loop->getVertex(j), border->getVertex(3 - j));
    }
    // The loops of the second domain come after those of the first: all points with x from 2
    // upwards belong to b.
    for (int j = 0; j < 4; ++j)
        EXPECT_GE(joined.getLoopPoint(1, j).x, 2.0);
}

TEST(PolygonalDomain2D, GridPoints)
{
    PolygonalDomain2D unit;
    addPointLoop(unit, squareCcw(0, 0, 1, 1));
    std::unique_ptr<GrVertexArray> square(unit.getGridPoints(0.25, 0));
    ASSERT_TRUE(square);
    // At a spacing of 0.25 the coordinates 0.25, 0.5 and 0.75 lie strictly inside, which makes 3 *
    // 3 points, stored from the lower left to the upper right.
    EXPECT_EQ(square->getNumVertices(), 9);  // the inner 3 by 3
    EXPECT_EQ(square->getP2D(0), P2D(0.25, 0.25));
    EXPECT_EQ(square->getP2D(8), P2D(0.75, 0.75));

    std::unique_ptr<GrVertexArray> lattice(unit.getGridPoints(0.25, 1));
    ASSERT_TRUE(lattice);
    EXPECT_GT(lattice->getNumVertices(), 0);
    for (int i = 0; i < lattice->getNumVertices(); ++i)
        EXPECT_EQ(unit.contains(lattice->getP2D(i)), 1);

    EXPECT_EQ(unit.getGridPoints(0.0, 0), nullptr);
    EXPECT_EQ(unit.getGridPoints(-0.25, 0), nullptr);
    EXPECT_EQ(unit.getGridPoints(5.0, 0), nullptr);  // no point far enough inside

    PolygonalDomain2D flat;
    addPointLoop(flat, {P2D(0, 0), P2D(1, 0), P2D(0.5, 0)});
    // All three points lie on one line, so there is no interior to fill.
    EXPECT_EQ(flat.getGridPoints(0.1, 0), nullptr);
}

TEST(PolygonalDomain2D, GridPointsAvoidTheHole)
{
    PolygonalDomain2D d;
    squareWithHole(d);
    for (int lattice : {0, 1}) {
        std::unique_ptr<GrVertexArray> pts(d.getGridPoints(0.5, lattice));
        ASSERT_TRUE(pts);
        // For scale, a square grid of spacing 0.5 has 7 * 7 = 49 points strictly inside the outer
        // square, and 9 of them lie in or on the hole.
        EXPECT_GT(pts->getNumVertices(), 20);
        for (int i = 0; i < pts->getNumVertices(); ++i) {
            const P2D p = pts->getP2D(i);
            EXPECT_EQ(d.contains(p), 1) << lattice << ": " << p.x << "," << p.y;
            // Stricter than contains(): points must also keep a margin of 0.2 around the hole.
            EXPECT_FALSE(p.x > 0.8 && p.x < 2.2 && p.y > 0.8 && p.y < 2.2) << p.x << "," << p.y;
        }
    }
}

TEST(PolygonalDomain2D, BorderPoints)
{
    PolygonalDomain2D d;
    squareWithHole(d);
    std::unique_ptr<GrVertexArray> pts(d.getBorderPoints(1.0));
    ASSERT_TRUE(pts);
    EXPECT_EQ(pts->getNumVertices(), 12);  // 3 on each outer edge, none on the hole
    std::unique_ptr<GrVertexArray> none(d.getBorderPoints(0.0));
    // A spacing of zero gives an empty array here, whereas getGridPoints() answers it with null.
    EXPECT_EQ(none->getNumVertices(), 0);
}
