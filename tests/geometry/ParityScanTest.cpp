// The ordered count of loop edges right of a point against the rule as
// described: for every point, every loop edge is tested.

#include "geometry/meshes/MeshElement.h"
#include "geometry/triangulation/ConstrDelMesh2D.h"
#include "geometry/triangulation/ParityScan.h"
#include "tests/support/KexCapture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <memory>
#include <random>
#include <vector>

namespace {

using Loop = std::vector<P2D>;

// The rule as described, for one point: parity aside, the number of loop
// edges (horizontal ones within 1e-6 left out, lower end first) that are
// active at the point's height and whose x there exceeds the point's x by
// more than 1e-6.
int describedCount(const std::vector<Loop>& loops, double px, double py) {
    int count = 0;
    for (const Loop& l : loops) {
        for (size_t k = 0; k < l.size(); ++k) {
            P2D d = l[k], c = l[(k + 1) % l.size()];
            if (std::abs(d.y - c.y) <= 1e-6) continue;
            if (d.y > c.y) std::swap(d, c);
            if (!(d.y - py < 1e-6) || c.y - py < 1e-6) continue;
            const double x = c.x - (c.x - d.x) * (c.y - py) / (c.y - d.y);
            if (x - px > 1e-6) ++count;
        }
    }
    return count;
}

std::vector<ScanEdge> scanEdges(const std::vector<Loop>& loops) {
    std::vector<ScanEdge> edges;
    for (const Loop& l : loops)
        for (size_t k = 0; k < l.size(); ++k) {
            const P2D d = l[k], c = l[(k + 1) % l.size()];
            if (std::abs(d.y - c.y) <= 1e-6) continue;
            edges.push_back(d.y < c.y ? ScanEdge{d.x, d.y, c.x, c.y} : ScanEdge{c.x, c.y, d.x, d.y});
        }
    std::sort(edges.begin(), edges.end(),
              [](const ScanEdge& a, const ScanEdge& b) { return a.yLow < b.yLow; });
    return edges;
}

// Points that test the tolerances: random ones, and at every vertex height
// (and 1e-6 around it) points on, beside and just past the edges.
std::vector<ScanPoint> probePoints(const std::vector<Loop>& loops, std::mt19937& rng, int randomCount) {
    BBox2D box;
    for (const Loop& l : loops)
        for (const P2D& p : l) box.add(p);
    std::uniform_real_distribution<double> ux(box.min.x - 1, box.max.x + 1), uy(box.min.y - 1, box.max.y + 1);
    std::vector<ScanPoint> points;
    for (int i = 0; i < randomCount; ++i) points.push_back({ux(rng), uy(rng)});
    std::uniform_int_distribution<size_t> pickLoop(0, loops.size() - 1);
    for (int i = 0; i < randomCount; ++i) {
        const Loop& l = loops[pickLoop(rng)];
        const size_t k = rng() % l.size();
        const P2D d = l[k], c = l[(k + 1) % l.size()];
        const double heights[] = {d.y, d.y + 1e-6, d.y - 1e-6, d.y + 5e-7, (d.y + c.y) / 2, c.y - 1e-6};
        const double y = heights[rng() % 6];
        double x = d.x;
        if (std::abs(c.y - d.y) > 1e-6) x = c.x - (c.x - d.x) * (c.y - y) / (c.y - d.y);
        const double offsets[] = {0.0, -1e-6, 1e-6, -2e-6, 3e-7, -1e-9};
        points.push_back({x + offsets[rng() % 6], y});
    }
    std::sort(points.begin(), points.end(), [](const ScanPoint& a, const ScanPoint& b) { return a.y < b.y; });
    return points;
}

// Whether the ordered search is expected to answer (loops that do not cross).
enum class Path { Ordered, Either };

void expectDescribedCounts(const std::vector<Loop>& loops, std::mt19937& rng, int randomCount,
                           const char* what, Path path = Path::Ordered) {
    const std::vector<ScanEdge> edges = scanEdges(loops);
    const std::vector<ScanPoint> points = probePoints(loops, rng, randomCount);
    bool ordered = false;
    const std::vector<int> fast = countEdgesRight(edges, points, &ordered);
    if (path == Path::Ordered) {
        EXPECT_TRUE(ordered) << what;
    }
    const std::vector<int> scan = countEdgesRightByScan(edges, points);
    ASSERT_EQ(fast.size(), points.size());
    int mismatches = 0;
    for (size_t i = 0; i < points.size(); ++i) {
        const int described = describedCount(loops, points[i].x, points[i].y);
        if (fast[i] != described || scan[i] != described ||
            countEdgesRightOf(edges, points[i]) != described) {
            if (++mismatches <= 5)
                ADD_FAILURE() << what << ": point (" << points[i].x << ", " << points[i].y << ") counts "
                              << fast[i] << " / " << scan[i] << ", described " << described;
        }
    }
    EXPECT_EQ(mismatches, 0) << what;
}

// A star-shaped loop around c: n vertices, radius r plus up to jitter.
Loop star(P2D c, int n, double r, double jitter, bool clockwise, std::mt19937& rng) {
    std::uniform_real_distribution<double> u(0.0, 1.0);
    Loop l;
    for (int i = 0; i < n; ++i) {
        const double phi = (clockwise ? -2.0 : 2.0) * M_PI * i / n;
        const double rad = r + jitter * u(rng);
        l.emplace_back(c.x + rad * std::cos(phi), c.y + rad * std::sin(phi));
    }
    return l;
}

TEST(ParityScan, RandomPolygonsWithHoles) {
    std::mt19937 rng(3301);
    for (int round = 0; round < 20; ++round) {
        std::vector<Loop> loops{star(P2D(0, 0), 30 + round * 10, 100, 40, false, rng)};
        const int holes = 1 + round % 6;
        for (int h = 0; h < holes; ++h) {
            const double a = 2 * M_PI * h / holes;
            loops.push_back(star(P2D(45 * std::cos(a), 45 * std::sin(a)), 5 + h * 3, 8, 6, true, rng));
        }
        expectDescribedCounts(loops, rng, 400, "polygon with holes");
    }
}

TEST(ParityScan, JaggedStars) {
    std::mt19937 rng(3302);
    // Radii jumping by up to 80 % between neighbours: at the top and the
    // bottom a scan line meets thousands of edges.
    for (const int n : {500, 8000}) {
        std::vector<Loop> loops{star(P2D(5000, 5000), n, 4000, 3200, false, rng)};
        loops.push_back(star(P2D(5000, 5000), n / 10, 300, 250, true, rng));
        expectDescribedCounts(loops, rng, 1500, "jagged star");
    }
}

TEST(ParityScan, LoopsSharingVertices) {
    std::mt19937 rng(3303);
    // Two square holes touching at a corner, a triangle hole touching the
    // outer loop, and a loop passing one vertex twice (a figure of eight
    // pinched at a point); vertices on a grid so many share their height.
    const std::vector<Loop> loops{
        {P2D(0, 0), P2D(10, 0), P2D(10, 10), P2D(5, 10), P2D(5, 6), P2D(3, 8), P2D(5, 10), P2D(0, 10)},
        {P2D(2, 2), P2D(2, 4), P2D(4, 4), P2D(4, 2)},
        {P2D(4, 4), P2D(4, 6), P2D(6, 6), P2D(6, 4)},
        {P2D(10, 5), P2D(8, 4), P2D(8, 6)},
        {P2D(7, 1), P2D(7, 3), P2D(9, 1), P2D(9, 3)}};  // crossing itself
    expectDescribedCounts(loops, rng, 2000, "shared vertices", Path::Either);
}

TEST(ParityScan, CrossingAndCollinearEdges) {
    std::mt19937 rng(3304);
    // Self-crossing zigzags and edges lying on each other: the order of the
    // active edges does not hold, the counts must still be the rule's.
    std::vector<Loop> loops;
    std::uniform_real_distribution<double> u(0.0, 50.0);
    for (int i = 0; i < 5; ++i) {
        Loop l;
        for (int k = 0; k < 12; ++k) l.emplace_back(u(rng), u(rng));
        loops.push_back(l);
    }
    loops.push_back({P2D(0, 0), P2D(20, 20), P2D(20, 0)});
    loops.push_back({P2D(20, 20), P2D(0, 0), P2D(0, 20)});
    bool ordered = true;
    countEdgesRight(scanEdges(loops), probePoints(loops, rng, 10), &ordered);
    EXPECT_FALSE(ordered);
    expectDescribedCounts(loops, rng, 2000, "crossing", Path::Either);
}

TEST(ParityScan, NearlyHorizontalAndTinyEdges) {
    std::mt19937 rng(3305);
    // Edges whose heights differ by just over 1e-6 and a sawtooth whose
    // teeth are narrower than the tolerance.
    Loop saw{P2D(0, 0), P2D(100, 0)};
    for (int k = 0; k < 200; ++k) saw.emplace_back(100 - k * 0.5, 10 + (k % 2) * 2e-6 + k * 1e-7);
    saw.emplace_back(0, 10);
    const Loop flat{P2D(10, 2), P2D(90, 2.0000015), P2D(90, 8), P2D(60, 8.0000012), P2D(10, 8)};
    expectDescribedCounts({saw, flat}, rng, 3000, "nearly horizontal");
}

// Edges fanning out of shared lower ends: at the height of such an end their
// x values differ only by rounding, in no particular order, while the
// active edges are ordered by where they go. Points are placed at the
// rule's threshold of each edge there.
TEST(ParityScan, FansAtSharedEnds) {
    std::mt19937 rng(3307);
    std::uniform_real_distribution<double> angle(0.05, M_PI - 0.05), length(1.0, 30.0), jitter(-3e-16, 3e-16);
    std::vector<ScanEdge> edges;
    std::vector<P2D> ends;
    for (int f = 0; f < 40; ++f) {
        const P2D v(0.1 + 100.7 * f, 0.3 + 0.37 * f);
        ends.push_back(v);
        std::vector<double> angles(25);
        for (double& a : angles) a = angle(rng);
        std::sort(angles.begin(), angles.end());
        for (double a : angles) {
            const double r = length(rng);
            edges.push_back({v.x, v.y, v.x + r * std::cos(a), v.y + r * std::sin(a)});
        }
    }
    std::sort(edges.begin(), edges.end(),
              [](const ScanEdge& a, const ScanEdge& b) { return a.yLow < b.yLow; });
    std::vector<ScanPoint> points;
    for (const P2D& v : ends)
        for (const ScanEdge& e : edges)
            if (e.yLow == v.y) {
                const double x = e.xUp - (e.xUp - e.xLow) * (e.yUp - v.y) / (e.yUp - e.yLow);
                points.push_back({x - 1e-6 + x * jitter(rng), v.y});
                points.push_back({std::nextafter(x - 1e-6, -1.0), v.y});
            }
    std::sort(points.begin(), points.end(), [](const ScanPoint& a, const ScanPoint& b) { return a.y < b.y; });
    bool ordered = false;
    const std::vector<int> fast = countEdgesRight(edges, points, &ordered);
    EXPECT_TRUE(ordered);
    int mismatches = 0;
    for (size_t i = 0; i < points.size(); ++i) {
        int described = 0;
        for (const ScanEdge& e : edges) {
            if (!(e.yLow - points[i].y < 1e-6) || e.yUp - points[i].y < 1e-6) continue;
            const double x = e.xUp - (e.xUp - e.xLow) * (e.yUp - points[i].y) / (e.yUp - e.yLow);
            if (x - points[i].x > 1e-6) ++described;
        }
        mismatches += fast[i] != described;
    }
    EXPECT_EQ(mismatches, 0);
}

// The vertex array of the loops (and extra points) and their elements.
struct LoopMesh {
    GrVertexArray va{0, 0, 2};
    std::vector<std::unique_ptr<MeshElN>> owned;
    PointerArray loopList;
    std::vector<Loop> stored;  // the loops as the vertex array holds them (floats)

    explicit LoopMesh(const std::vector<Loop>& loops) {
        for (const Loop& l : loops) {
            std::vector<int> index;
            stored.emplace_back();
            for (const P2D& p : l) {
                index.push_back(va.getNumVertices());
                va.AddVert(p);
                stored.back().push_back(va.getP2D(index.back()));
            }
            owned.emplace_back(new MeshElN(index.data(), static_cast<int>(index.size())));
            loopList.append(owned.back().get());
        }
    }
};

std::vector<std::array<int, 3>> liveCorners(ConstrDelMesh2D& mesh) {
    std::vector<std::array<int, 3>> out;
    PointerArray& list = mesh.elementList();
    for (int i = 0; i < list.count; ++i) {
        auto* t = static_cast<MeshEl*>(list.items[i]);
        if (t && !t->deleted) out.push_back({t->getVertex(0), t->getVertex(1), t->getVertex(2)});
    }
    std::sort(out.begin(), out.end());
    return out;
}

// removeOutsideTriangles keeps exactly the triangles whose centroid has an
// odd count (parity added) by the described rule; the number kept.
size_t expectDescribedRemoval(ConstrDelMesh2D& mesh, const LoopMesh& lm, int parity) {
    std::vector<std::array<int, 3>> expected;
    const std::vector<std::array<int, 3>> before = liveCorners(mesh);
    for (const auto& t : before) {
        const P2D a = mesh.getVertex(t[0]), b = mesh.getVertex(t[1]), c = mesh.getVertex(t[2]);
        const int count =
            parity + describedCount(lm.stored, (a.x + b.x + c.x) / 3.0, (a.y + b.y + c.y) / 3.0);
        if (count % 2 != 0) expected.push_back(t);
    }
    mesh.removeOutsideTriangles(lm.va, lm.loopList, parity);
    const std::vector<std::array<int, 3>> kept = liveCorners(mesh);
    EXPECT_EQ(kept, expected) << "parity " << parity;
    EXPECT_GT(before.size(), kept.size());
    return kept.size();
}

// removeOutsideTriangles keeps exactly the triangles whose centroid has an
// odd count (parity added) by the described rule.
TEST(ParityScan, OutsideRemovalKeepsTheDescribedTriangles) {
    test::KexCapture quiet;
    std::mt19937 rng(3306);
    for (int parity = 0; parity < 2; ++parity) {
        std::vector<Loop> loops{star(P2D(50, 50), 300, 40, 25, false, rng)};
        loops.push_back(star(P2D(35, 50), 40, 6, 5, true, rng));
        Loop touching = star(P2D(65, 50), 40, 6, 5, true, rng);
        touching[0] = loops[1][20];  // shares a vertex position with the other hole
        loops.push_back(touching);
        LoopMesh lm(loops);
        std::uniform_real_distribution<double> u(0.0, 100.0);
        for (int i = 0; i < 2000; ++i) lm.va.AddVert(P2D(u(rng), u(rng)));
        ConstrDelMesh2D mesh(lm.va, 2);
        EXPECT_GT(expectDescribedRemoval(mesh, lm, parity), 100u);
    }
}

// The same where the loops are edges of the mesh (inserted, then forced in):
// jagged stars at the float resolution of coordinates near 1000, loops on
// whole numbers over a lattice (centroids on the vertex rows, loop edges on
// the convex hull), a loop given twice (its edges cancel out), loops left
// unforced, and a loop vertex from which a nearly horizontal edge runs on,
// with centroids a hair below its height beside it: the rule takes that edge
// and not the one reaching the vertex from below, and counts them outside;
// so too a centroid a hair left of a loop edge.
TEST(ParityScan, OutsideRemovalOfForcedLoopsKeepsTheDescribedTriangles) {
    test::KexCapture quiet;
    std::mt19937 rng(4711);
    std::uniform_real_distribution<double> u(0.0, 1.0);
    const std::vector<Loop> stars{star(P2D(1000, 1000), 1500, 300, 200, false, rng),
                                  star(P2D(850, 1000), 60, 40, 20, true, rng),
                                  star(P2D(1150, 1000), 60, 40, 20, true, rng)};
    std::vector<P2D> starPoints;
    for (int i = 0; i < 800; ++i) starPoints.push_back(P2D(800 + 400 * u(rng), 800 + 400 * u(rng)));
    std::vector<Loop> lattice(2);
    for (int i = 0; i < 20; ++i) lattice[0].push_back(P2D(i, 0));
    for (int j = 0; j < 20; ++j) lattice[0].push_back(P2D(20, j));
    for (int i = 20; i > 0; --i) lattice[0].push_back(P2D(i, 20));
    for (int j = 20; j > 0; --j) lattice[0].push_back(P2D(0, j));
    lattice[1] = {P2D(3, 3), P2D(4, 9), P2D(9, 12), P2D(12, 5)};
    std::vector<P2D> latticePoints;
    for (int j = 1; j < 20; ++j)
        for (int i = 1; i < 20; ++i)
            if (std::find(lattice[1].begin(), lattice[1].end(), P2D(i, j)) == lattice[1].end())
                latticePoints.push_back(P2D(i, j));
    // (The edge from (0, 0) on runs 40 across for 4e-6 up; two rows of
    // points give triangles whose centroids lie 3.2e-7 below 0 within 3.2 of
    // the vertex. A point 1.4e-6 left of the edge reaching (0, 0) makes a
    // triangle with it whose centroid lies within 1e-6 left of it, which the
    // rule does not count either.)
    const std::vector<Loop> notch{
        {P2D(0, 0), P2D(40, 4e-6), P2D(40, 10), P2D(-10, 10), P2D(-10, -10), P2D(-5, -10)}};
    std::vector<P2D> notchPoints;
    for (int k = 0; k <= 5; ++k) notchPoints.push_back(P2D(-2.3 + 0.4 * k, 1));
    for (int k = 0; k <= 2; ++k) notchPoints.push_back(P2D(-2.1 + 0.4 * k, -2.0000009));
    notchPoints.push_back(P2D(-2.0000015, -4));
    const struct {
        const char* what;
        const std::vector<Loop>& loops;
        const std::vector<P2D>& points;  // besides the loops' vertices
        bool twice;                      // the first loop given twice
        bool forced;                     // the loop edges forced into the mesh
    } cases[] = {{"stars", stars, starPoints, false, true},
                 {"lattice", lattice, latticePoints, false, true},
                 {"outer loop twice", stars, starPoints, true, true},
                 {"unforced", stars, starPoints, false, false},
                 {"notch", notch, notchPoints, false, true}};
    for (const auto& c : cases) {
        for (int parity = 0; parity < 2; ++parity) {
            SCOPED_TRACE(testing::Message() << c.what << ", parity " << parity);
            LoopMesh lm(c.loops);
            if (c.twice) {
                lm.loopList.append(lm.loopList.items[0]);
                lm.stored.push_back(lm.stored[0]);
            }
            BBox2D box;
            for (const Loop& l : lm.stored)
                for (const P2D& p : l) box.add(p);
            for (const P2D& p : c.points) lm.va.AddVert(p);
            ConstrDelMesh2D mesh;
            mesh.buildSearchGrid(box, 1);
            mesh.insert(lm.va);
            mesh.buildVertexElList();
            if (c.forced)
                for (int e = 0; e < static_cast<int>(c.loops.size()); ++e) {
                    const auto* loop = static_cast<const MeshEl*>(lm.loopList.items[e]);
                    const int n = loop->vertexCount();
                    for (int k = 0; k < n; ++k)
                        ASSERT_GT(mesh.insertEdge(loop->getVertex(k), loop->getVertex((k + 1) % n), nullptr,
                                                  nullptr, nullptr),
                                  0);
                }
            expectDescribedRemoval(mesh, lm, parity);
        }
    }
}

}  // namespace
