/*
 * Checks the sweep-line triangulation from its parts up to the whole. The event heap comes first,
 * then the links and circle events of single arcs, then the beach line that places, finds and
 * removes arcs, and at the end full runs over point sets. The sweep moves towards larger y, and a
 * new arc is queued under the y of its site. The part tests own their arcs and lend raw pointers
 * to the heap and the line. The full runs go through runSweep, and the larger ones are judged by
 * expectDelaunay, which tests geometric properties instead of a fixed list of triangles.
 */
#include "geometry/core/KexRandom.h"
#include "geometry/core/Tr2D.h"
#include "geometry/meshes/GrVertexArray.h"
#include "geometry/meshes/PolygonalMesh.h"
#include "geometry/triangulation/SweepLine.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

namespace {

// Vertex i receives pts[i], so the vertex numbers found in the mesh later index straight back into
// the input vector.
std::unique_ptr<GrVertexArray> vertices(const std::vector<P2D>& pts) {
    auto va = std::make_unique<GrVertexArray>(int(pts.size()), 0, 2);
    for (size_t i = 0; i < pts.size(); ++i) va->setP2D(int(i), pts[i]);
    return va;
}

// Lists the site indices along the beach line from left to right by draining the queue that
// listArcs fills. A site whose arc has been split appears twice, as in 1, 0, 1.
std::vector<int> arcIndices(const SweepLine& line) {
    PtrQueue q;
    line.listArcs(q);
    std::vector<int> out;
    while (q.count) out.push_back(static_cast<SweepArc*>(q.takeFirst())->index);
    return out;
}

// ---------------------------------------------------------------- event heap

TEST(SweepEventHeap, PopsInKeyOrderAndTracksPositions) {
    // The vector owns the arcs and the heap only borrows them. It is declared before the heap, so
    // the arcs outlive the heap when the test ends.
    std::vector<std::unique_ptr<SweepArc>> arcs;
    SweepEventHeap heap(4);
    const double keys[] = {5, 1, 4, 1, 3, 9, 2, 7};
    for (int i = 0; i < 8; ++i) {
        arcs.push_back(std::make_unique<SweepArc>(P2D(0, keys[i]), i));
        heap.push(arcs.back().get());
    }
    // heapIndex must name the slot an arc really occupies after the pushes have moved entries
    // about; -1 marks an arc that is not queued.
    for (int i = 0; i < heap.items.count; ++i)
        EXPECT_EQ(static_cast<SweepArc*>(heap.items.get(i))->heapIndex, i);
    // Equal keys: the later push comes first.
    EXPECT_EQ(heap.top()->index, 3);
    // Removing from the middle keeps the order of the rest.
    heap.remove(arcs[4].get());
    EXPECT_EQ(arcs[4]->heapIndex, -1);
    heap.remove(arcs[4].get());  // not queued: nothing
    std::vector<double> popped;
    while (SweepArc* a = heap.pop()) {
        EXPECT_EQ(a->heapIndex, -1);
        popped.push_back(a->key);
    }
    // Seven keys are left of eight: the 3 of arc 4 is gone, while the duplicate 1 is kept and
    // comes out twice.
    EXPECT_EQ(popped, (std::vector<double>{1, 1, 2, 4, 5, 7, 9}));
    EXPECT_TRUE(heap.isEmpty());
    EXPECT_EQ(heap.top(), nullptr);
}

TEST(SweepEventHeap, UpdateRekeysQueuesAndDrops) {
    std::vector<std::unique_ptr<SweepArc>> arcs;
    SweepEventHeap heap(10);
    for (int i = 0; i < 6; ++i) {
        arcs.push_back(std::make_unique<SweepArc>(P2D(0, 10.0 * i), i));
        heap.push(arcs.back().get());
    }
    // Key 50 becomes 5, which still lies behind the 0 of arc 0, so the top must not change yet;
    // only the next update, to -1, brings arc 5 to the front.
    heap.update(arcs[5].get(), 5, 1);  // decreased: moves up
    EXPECT_EQ(heap.top()->index, 0);
    heap.update(arcs[5].get(), -1, 1);
    EXPECT_EQ(heap.top()->index, 5);
    const int before = arcs[3]->heapIndex;
    heap.update(arcs[3].get(), 30, 1);  // same key: stays
    EXPECT_EQ(arcs[3]->heapIndex, before);
    heap.update(arcs[5].get(), 100, 1);  // increased: moves down
    EXPECT_EQ(heap.top()->index, 0);
    // The last argument says whether the arc's neighbours converge. With 0 there is no circle
    // event to wait for, so the arc leaves the heap whatever key is passed.
    heap.update(arcs[2].get(), 0, 0);  // not converging: dropped
    EXPECT_EQ(arcs[2]->heapIndex, -1);
    SweepArc extra(P2D(0, 0), 9);
    heap.update(&extra, 15, 1);  // not queued: pushed with the key
    EXPECT_EQ(extra.key, 15);
    std::vector<int> order;
    while (SweepArc* a = heap.pop()) order.push_back(a->index);
    // By now the keys are 0, 10, 15 (the extra arc), 30, 40 and 100 (arc 5); arc 2 was dropped.
    // Draining the heap also takes out the extra arc, which lives on the stack.
    EXPECT_EQ(order, (std::vector<int>{0, 1, 9, 3, 4, 5}));
}

// ---------------------------------------------------------------- arcs and line

TEST(SweepArc, CircleEventAndLinks) {
    SweepLine line;
    SweepArc l(P2D(0, 0), 0), m(P2D(1, -1), 1), r(P2D(2, 0), 2);
    // The three arcs are chained by hand between the sentinels of an otherwise unused line. Only
    // the arcs' own pointers are set; the sentinels do not point back.
    l.left = line.leftEnd;
    l.right = &m;
    m.left = &l;
    m.right = &r;
    r.left = &m;
    r.right = line.rightEnd;
    // Starts at a value that is neither 0 nor 1, so the check below fails if circleEvent does not
    // write the flag.
    int converging = 5;
    // Circumcircle of (0,0), (1,-1), (2,0): centre (1, 0), radius 1.
    EXPECT_DOUBLE_EQ(m.circleEvent(converging), 1.0);
    EXPECT_EQ(converging, 1);
    EXPECT_EQ(l.circleEvent(converging), 0.0);  // next to a sentinel
    EXPECT_EQ(converging, 0);
    // (1, 1) lies on the same circle as (1, -1), so the circle is unchanged and only the turn of
    // the three sites differs. The event must vanish because of the turn alone.
    m.site = P2D(1, 1);  // now diverging
    EXPECT_EQ(m.circleEvent(converging), 0.0);
    EXPECT_EQ(converging, 0);
    // The left field holds the sentinel here, yet leftArc() reports null: the accessors hide the
    // sentinels from callers.
    EXPECT_EQ(l.leftArc(), nullptr);
    EXPECT_EQ(l.rightArc(), &m);
    EXPECT_EQ(r.rightArc(), nullptr);

    EdgeRef* a = new EdgeRef();
    // With a twin, giveLink stores the reference in the twin and dissolves the pair on both sides.
    // The second call finds no twin, so the arc keeps the reference itself.
    l.twin = &r;
    r.twin = &l;
    l.giveLink(a);
    EXPECT_EQ(r.link, a);
    EXPECT_EQ(l.link, nullptr);
    EXPECT_EQ(l.twin, nullptr);
    EXPECT_EQ(r.twin, nullptr);
    EdgeRef* b = new EdgeRef();
    l.giveLink(b);
    EXPECT_EQ(l.link, b);
    // Both arcs still hold these pointers when they go out of scope, so an arc must not delete its
    // link.
    delete a;
    delete b;
}

TEST(SweepLine, BreakpointLiesBetweenTheArcs) {
    // Two sites of equal height have congruent parabolas, which meet midway: (0 + 4) / 2 = 2.
    EXPECT_DOUBLE_EQ(SweepLine::breakpointX(P2D(0, 1), P2D(4, 1), 3), 2.0);
    // Height of a site's parabola at x with the sweep line at y.
    auto height = [](const P2D& s, double x, double y) {
        return ((x - s.x) * (x - s.x) + s.y * s.y - y * y) / (2.0 * (s.y - y));
    };
    // The first two cases swap the same pair of sites. Two such parabolas cross twice, and the
    // left-right order of the arguments decides which crossing is meant.
    const struct {
        P2D a, b;
        double y;
    } cases[] = {{P2D(0, 0), P2D(2, 1), 3}, {P2D(2, 1), P2D(0, 0), 3}, {P2D(-1, 2), P2D(3, -1), 2.5}};
    for (const auto& c : cases) {
        const double x = SweepLine::breakpointX(c.a, c.b, c.y);
        EXPECT_NEAR(height(c.a, x, c.y), height(c.b, x, c.y), 1e-9);
        // The left arc is the upper envelope left of the breakpoint.
        EXPECT_GT(height(c.a, x - 0.1, c.y), height(c.b, x - 0.1, c.y));
        EXPECT_LT(height(c.a, x + 0.1, c.y), height(c.b, x + 0.1, c.y));
    }
}

TEST(SweepLine, FirstSitesOfOneHeight) {
    std::vector<std::unique_ptr<SweepArc>> arcs;
    SweepEventHeap heap(5);
    // Two sites share the lowest height and the third lies higher; initFirstSites must take the
    // first two and leave the third queued.
    const P2D pts[] = {P2D(0, 1), P2D(5, 1), P2D(2, 3)};
    for (int i = 0; i < 3; ++i) {
        arcs.push_back(std::make_unique<SweepArc>(pts[i], i));
        heap.push(arcs.back().get());
    }
    SweepLine line;
    line.initFirstSites(heap);
    // The larger x first; the second splits it, its copy taking the left part.
    EXPECT_EQ(arcIndices(line), (std::vector<int>{1, 0, 1}));
    EXPECT_EQ(arcs[0]->state, 1);
    EXPECT_EQ(arcs[1]->state, 1);
    // The split-in arc and the copy on its left are twins: the breakpoints on both sides of arc 0
    // trace the same edge.
    EXPECT_EQ(arcs[0]->twin, line.leftEnd->right);
    EXPECT_EQ(heap.top(), arcs[2].get());
    // Removing the middle arc joins its neighbours.
    SweepArc* copy = line.leftEnd->right;
    line.removeArc(arcs[0].get());
    EXPECT_EQ(copy->right, arcs[1].get());
    EXPECT_EQ(arcs[0]->inTree, 0);
    // The copy was created by the split and is not in the vector, so the test has to free it.
    delete copy;

    // A line without arcs has nothing to locate, and an empty heap leaves it empty.
    SweepLine empty;
    SweepArc lone(P2D(0, 0), 0);
    EXPECT_EQ(empty.locateArc(&lone), nullptr);
    SweepEventHeap none(1);
    empty.initFirstSites(none);
    EXPECT_TRUE(arcIndices(empty).empty());
}

TEST(SweepLine, LocateFindsTheArcAboveTheSite) {
    SweepLine line;
    SweepArc a(P2D(0, 0), 0), b(P2D(3, 2), 1);
    EXPECT_EQ(line.locateArc(&b), nullptr);
    // A null arc to split means that the line is still empty and the new arc becomes its first.
    line.splitArc(nullptr, &a);
    EXPECT_EQ(line.locateArc(&b), &a);
    line.insertSite(&b);
    SweepArc* copy = line.leftEnd->right;
    EXPECT_EQ(arcIndices(line), (std::vector<int>{0, 1, 0}));
    EXPECT_EQ(b.twin, copy);
    EXPECT_EQ(copy->twin, &b);
    // The y of the probe is also the height of the sweep line. At y = 3 the arc of b spans roughly
    // x = 1.38 to 7.62, so -5 falls to the copy on the left and 10 to a on the right.
    const struct {
        P2D site;
        SweepArc* above;
    } cases[] = {{P2D(-5, 3), copy}, {P2D(10, 3), &a}, {P2D(3, 5), &b}, {P2D(2.9, 2.5), &b}};
    for (const auto& c : cases) {
        SweepArc s(c.site, 9);
        EXPECT_EQ(line.locateArc(&s), c.above) << c.site.x;
    }
    // A site at the height of an arc's own site does not lie above that arc.
    SweepArc level(P2D(3.5, 2), 9);
    // With the line at y = 2 the parabola of b has shrunk to a vertical line at x = 3, which a
    // site at x = 3.5 misses.
    EXPECT_NE(line.locateArc(&level), &b);
    line.removeArc(copy);
    EXPECT_EQ(line.leftEnd->right, &b);
    EXPECT_EQ(copy->left, nullptr);
    line.removeArc(copy);  // no longer linked: nothing happens
    delete copy;
}

// ---------------------------------------------------------------- the sweep

struct SweepResult {
    PolygonalMesh mesh;
    int triangles = 0;
};

void runSweep(SweepResult& r, const std::vector<P2D>& pts) {
    // The vertex array lives only for this call. Afterwards the mesh is read by vertex number,
    // with coordinates looked up in the input points.
    const auto va = vertices(pts);
    r.triangles = sweepTriangulate(r.mesh, *va);
}

TEST(SweepTriangulate, ThreeSitesMakeOneTriangle) {
    SweepResult r;
    runSweep(r, {P2D(0, 0), P2D(4, 1), P2D(1, 3)});
    ASSERT_EQ(r.triangles, 1);
    ASSERT_EQ(r.mesh.elements.count, 1);
    const MeshEl* t = r.mesh.element(0);
    EXPECT_EQ(t->orientation, 2);
    // Beach-line order left, middle, right: counter-clockwise.
    EXPECT_EQ(t->getVertex(0), 2);
    EXPECT_EQ(t->getVertex(1), 0);
    EXPECT_EQ(t->getVertex(2), 1);
    ASSERT_EQ(r.mesh.borderElements.count, 1);
    const MeshEl* b = r.mesh.borderElement(0);
    ASSERT_EQ(b->vertexCount(), 3);
    EXPECT_EQ(b->isBorder, 1);
    EXPECT_EQ(b->orientation, 1);
    // The single triangle and the border loop are neighbours across all three edges, so the
    // outside is reached through a real element and not through null.
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(b->getNeighbour(i).element(), t);
        EXPECT_EQ(t->getNeighbour(i).element(), b);
    }
}

TEST(SweepTriangulate, EmptyAndSingleInputs) {
    SweepResult none;
    runSweep(none, {});
    EXPECT_EQ(none.triangles, 0);
    EXPECT_EQ(none.mesh.borderElements.count, 0);
    SweepResult one;
    runSweep(one, {P2D(1, 1)});
    EXPECT_EQ(one.triangles, 0);
    SweepResult two;
    runSweep(two, {P2D(1, 1), P2D(3, 2)});
    EXPECT_EQ(two.triangles, 0);
    ASSERT_EQ(two.mesh.borderElements.count, 1);
    // Two sites give no triangle but still a border, a loop of two vertices that runs along the
    // segment and back.
    EXPECT_EQ(two.mesh.borderElement(0)->vertexCount(), 2);
}

// Checks a triangulation of the points: counter-clockwise triangles with
// empty circumcircles, symmetric neighbour references across shared edges,
// and areas adding up to the convex hull's (the border loop's) area.
void expectDelaunay(const SweepResult& r, const std::vector<P2D>& pts) {
    ASSERT_EQ(r.mesh.borderElements.count, 1);
    const MeshEl* border = r.mesh.borderElement(0);
    const int h = border->vertexCount();
    // Euler's formula for n points with h of them on the border: 2n - 2 - h triangles. Three
    // points give 6 - 2 - 3 = 1, a 3 by 3 lattice 18 - 2 - 8 = 8. Points in the middle of a
    // straight hull side must count in h.
    EXPECT_EQ(r.triangles, int(2 * pts.size()) - 2 - h);
    double area = 0.0;
    for (int i = 0; i < r.mesh.elements.count; ++i) {
        const MeshEl* t = r.mesh.element(i);
        const Tr2D tri(pts[t->getVertex(0)], pts[t->getVertex(1)], pts[t->getVertex(2)]);
        EXPECT_GT(tri.signedArea(), 0.0) << i;
        area += tri.signedArea();
        for (size_t k = 0; k < pts.size(); ++k) {
            if (int(k) == t->getVertex(0) || int(k) == t->getVertex(1) || int(k) == t->getVertex(2)) continue;
            // Only 1, strictly inside, is refused. A point on the circle is allowed, since
            // cocircular sites have more than one valid triangulation.
            EXPECT_NE(tri.inCircumcircle(pts[k]), 1) << "triangle " << i << " holds " << k;
        }
        for (int e = 0; e < 3; ++e) {
            const EdgeRef ref = t->getNeighbour(e);
            // An assertion, because the neighbour is dereferenced right below. On the hull the
            // neighbour is the border loop, which is why its vertex count n is used instead of 3.
            ASSERT_NE(ref.element(), nullptr) << "triangle " << i << " edge " << e;
            const MeshEl* o = ref.element();
            EXPECT_EQ(o->getNeighbour(ref.index()).element(), t);
            const int n = o->vertexCount();
            // The two elements run along their shared edge in opposite directions, so its start in
            // one is its end in the other.
            EXPECT_EQ(o->getVertex(ref.index()), t->getVertex((e + 1) % 3));
            EXPECT_EQ(o->getVertex((ref.index() + 1) % n), t->getVertex(e));
        }
    }
    double hull = 0.0;
    for (int i = 0; i < h; ++i) {
        const P2D& p = pts[border->getVertex(i)];
        const P2D& q = pts[border->getVertex((i + 1) % h)];
        hull += p.x * q.y - q.x * p.y;
    }
    // hull is twice the signed area and negative for a clockwise loop, hence the -1/2. The
    // tolerance grows with the area.
    EXPECT_NEAR(area, -hull / 2.0, 1e-6 * std::fabs(hull));  // the border runs clockwise
}

TEST(SweepTriangulate, RandomPointsGiveADelaunayTriangulation) {
    for (unsigned seed : {1u, 2u, 3u, 4u}) {
        SCOPED_TRACE(seed);
        kex::srand(seed);
        std::vector<P2D> pts;
        for (int i = 0; i < 300; ++i) pts.emplace_back(kex::rand() / 32.0, kex::rand() / 32.0);
        SweepResult r;
        runSweep(r, pts);
        expectDelaunay(r, pts);
    }
}

TEST(SweepTriangulate, SitesSharingHeights) {
    // Rows of equal y (the first row is placed at once), but no four
    // points on one circle.
    std::vector<P2D> pts;
    kex::srand(8);
    for (int row = 0; row < 6; ++row)
        for (int i = 0; i < 5; ++i) pts.emplace_back(kex::rand() / 64.0, row * 50.0);
    SweepResult r;
    runSweep(r, pts);
    expectDelaunay(r, pts);
}

TEST(SweepTriangulate, LatticesAndCocircularSites) {
    // Rows of one height, columns of one x, four points on every unit
    // square's circle; then points on one circle.
    for (int columns : {2, 3, 5}) {
        for (int rows : {2, 3, 4}) {
            SCOPED_TRACE(columns * 10 + rows);
            std::vector<P2D> pts;
            for (int r = 0; r < rows; ++r)
                for (int c = 0; c < columns; ++c) pts.emplace_back(c, r);
            SweepResult res;
            runSweep(res, pts);
            expectDelaunay(res, pts);
            // The points in the middle of a side belong to the border as well: 3 columns and 3
            // rows give 2 * 6 - 4 = 8.
            EXPECT_EQ(res.mesh.borderElement(0)->vertexCount(), 2 * (columns + rows) - 4);
        }
    }
    // The cast to float shifts the points off the circle by less than 1e-6, so this run covers
    // sites that are cocircular only up to rounding.
    std::vector<P2D> circle;
    for (int i = 0; i < 12; ++i)
        circle.emplace_back(float(10 * std::cos(i * M_PI / 6)), float(10 * std::sin(i * M_PI / 6)));
    SweepResult rc;
    runSweep(rc, circle);
    expectDelaunay(rc, circle);
}

}  // namespace
