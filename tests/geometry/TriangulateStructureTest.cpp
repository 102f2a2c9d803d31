#include "geometry/core/KexRandom.h"
#include "geometry/core/RobustPredicates.h"
#include "geometry/core/Tr2D.h"
#include "geometry/meshes/GrVertexArray.h"
#include "geometry/meshes/Mesh2D.h"
#include "geometry/meshes/MeshElement.h"
#include "geometry/triangulation/TriangulateGrid2D.h"
#include "geometry/triangulation/TriangulateMatrix2D.h"
#include "geometry/triangulation/TriangulateNone2D.h"
#include "tests/support/KexCapture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <set>
#include <vector>

namespace {

enum class Kind { Matrix, Grid, None };

std::string kindName(const ::testing::TestParamInfo<Kind>& info) {
    switch (info.param) {
        case Kind::Matrix:
            return "Matrix";
        case Kind::Grid:
            return "Grid";
        default:
            return "None";
    }
}

std::unique_ptr<GrVertexArray> vertices(const std::vector<P2D>& pts) {
    auto va = std::make_unique<GrVertexArray>(int(pts.size()), 0, 2);
    for (size_t i = 0; i < pts.size(); ++i) va->setP2D(int(i), pts[i]);
    return va;
}

std::unique_ptr<TriangulateStructure2D> make(Kind kind, const Mesh2D& mesh, int type) {
    switch (kind) {
        case Kind::Matrix:
            return std::make_unique<TriangulateMatrix2D>(mesh, type);
        case Kind::Grid:
            return std::make_unique<TriangulateGrid2D>(mesh, type);
        default:
            return std::make_unique<TriangulateNone2D>(mesh, type);
    }
}

std::unique_ptr<TriangulateStructure2D> make(Kind kind, const GrVertexArray& va,
                                             const PointerArray* elements = nullptr) {
    switch (kind) {
        case Kind::Matrix:
            return elements ? std::make_unique<TriangulateMatrix2D>(va, *elements)
                            : std::make_unique<TriangulateMatrix2D>(va);
        case Kind::Grid:
            return elements ? std::make_unique<TriangulateGrid2D>(va, *elements)
                            : std::make_unique<TriangulateGrid2D>(va);
        default:
            return elements ? std::make_unique<TriangulateNone2D>(va, *elements)
                            : std::make_unique<TriangulateNone2D>(va);
    }
}

// Random points exactly representable in the vertex array's floats.
std::vector<P2D> randomPoints(int n, unsigned seed) {
    kex::srand(seed);
    std::vector<P2D> pts;
    for (int i = 0; i < n; ++i) pts.emplace_back(kex::rand() / 32.0, kex::rand() / 32.0);
    return pts;
}

// Every node the structure's cell model still holds.
std::set<TriangulateNode*> modelNodes(TriangulateStructure2D& s) {
    std::set<TriangulateNode*> out;
    if (s.columnEnd() <= s.minColumn() || s.rowEnd() <= s.minRow()) return out;
    TriangulateCandidate w;
    s.cellWindow(w, s.minColumn(), s.columnEnd() - 1, s.minRow(), s.rowEnd() - 1);
    PtrQueue q;
    s.collectNodes(q, w, nullptr);
    while (q.count) out.insert(static_cast<TriangulateNode*>(q.takeFirst()));
    return out;
}

// The Delaunay third point on the right of a->b among `among`, accepting a
// node only when `accept` does; null when there is none.
template <class Accept>
TriangulateNode* bruteThird(const std::set<TriangulateNode*>& among, TriangulateNode* a, TriangulateNode* b,
                            Accept accept) {
    const Line2D line(a->p, b->p);
    TriangulateNode* best = nullptr;
    for (TriangulateNode* c : among) {
        if (c == a || c == b || line.side(c->p) != 1 || collinear(a->p, b->p, c->p) || !accept(c)) continue;
        if (!best || Tr2D(a->p, b->p, best->p).inCircumcircle(c->p) == 1) best = c;
    }
    return best;
}

TriangulateNode* bruteThird(const std::set<TriangulateNode*>& among, TriangulateNode* a, TriangulateNode* b) {
    return bruteThird(among, a, b, [](TriangulateNode*) { return true; });
}

double nearestDistance(const std::set<TriangulateNode*>& among, const P2D& q, const TriangulateNode* except) {
    double best = HUGE_VAL;
    for (const TriangulateNode* n : among) {
        const double d = distance(n->p, q);
        if (n != except && d > 1e-6) best = std::min(best, d);
    }
    return best;
}

// Both null, or two different nodes on either side whose diametral circle
// holds no other node of the structure.
void expectWallPair(TriangulateStructure2D& s, short axis, const std::set<TriangulateNode*>& all) {
    TriangulateNode* first = nullptr;
    TriangulateNode* second = nullptr;
    s.getFirstSecond(first, second, axis);
    ASSERT_EQ(first == nullptr, second == nullptr);
    if (!first) return;
    EXPECT_NE(first, second);
    if (axis == 0) {
        EXPECT_LE(first->p.x, second->p.x);
    } else {
        EXPECT_LE(first->p.y, second->p.y);
    }
    const P2D centre = AffinComb(first->p, 0.5, second->p);
    const double radius = distance(first->p, second->p) / 2.0;
    for (const TriangulateNode* n : all) {
        if (n == first || n == second) continue;
        EXPECT_GE(distance(n->p, centre), radius - 1e-6) << n->index;
    }
}

class Variants : public ::testing::TestWithParam<Kind> {};

INSTANTIATE_TEST_SUITE_P(All, Variants, ::testing::Values(Kind::Matrix, Kind::Grid, Kind::None), kindName);

// ---------------------------------------------------------------- searches on random data

TEST_P(Variants, ThirdPointIsTheDelaunayNeighbour) {
    const auto va = vertices(randomPoints(200, 7));
    auto s = make(GetParam(), *va);
    const auto all = modelNodes(*s);
    ASSERT_EQ(all.size(), 200u);
    kex::srand(99);
    int found = 0, outer = 0;
    for (int k = 0; k < 400; ++k) {
        TriangulateNode* a = s->nodeAt(kex::rand() % 200);
        TriangulateNode* b = s->nodeAt(kex::rand() % 200);
        if (a == b) continue;
        int f1 = 7, f2 = 7;
        TriangulateNode* c = s->getThird(a, b, f1, f2);
        ASSERT_EQ(c, bruteThird(all, a, b)) << a->index << "->" << b->index;
        if (c) {
            ++found;
            EXPECT_EQ(f1, 0);
            EXPECT_EQ(f2, 0);
        } else {
            ++outer;
            EXPECT_EQ(f1, 7);  // left as they were
            EXPECT_EQ(f2, 7);
        }
    }
    EXPECT_GT(found, 100);
    EXPECT_GT(outer, 0);
}

TEST_P(Variants, NearestSearchesMatchBruteForce) {
    const auto va = vertices(randomPoints(150, 11));
    auto s = make(GetParam(), *va);
    const auto all = modelNodes(*s);
    for (int i = 0; i < 150; ++i) {
        TriangulateNode* n = s->nodeAt(i);
        int on = 5;
        TriangulateNode* m = s->nearestNode(n, on);
        ASSERT_NE(m, nullptr);
        EXPECT_DOUBLE_EQ(distance(m->p, n->p), nearestDistance(all, n->p, n));
        EXPECT_EQ(on, 0);
    }
    for (int c = s->minColumn(); c < s->columnEnd(); c += 3) {
        for (int r = s->minRow(); r < s->rowEnd(); r += 3) {
            TriangulateCandidate w;
            s->cellWindow(w, c, c, r, r);
            const P2D q((w.xmin + w.xmax) / 2, (w.ymin + w.ymax) / 2);
            TriangulateNode* m = s->nearestToCell(c, r);
            ASSERT_NE(m, nullptr);
            EXPECT_DOUBLE_EQ(distance(m->p, q), nearestDistance(all, q, nullptr)) << c << "," << r;
        }
    }
    EXPECT_EQ(s->nearestToCell(s->columnEnd(), 0), nullptr);
    EXPECT_EQ(s->nodeAt(-1), nullptr);
    EXPECT_EQ(s->nodeAt(150), nullptr);
}

TEST_P(Variants, WallPairHasAnEmptyDiametralCircle) {
    for (unsigned seed : {3u, 4u, 5u}) {
        const auto va = vertices(randomPoints(400, seed));
        auto s = make(GetParam(), *va);
        const auto all = modelNodes(*s);
        for (short axis : {0, 1}) {
            SCOPED_TRACE(axis);
            TriangulateNode* first = nullptr;
            TriangulateNode* second = nullptr;
            s->getFirstSecond(first, second, axis);
            ASSERT_NE(first, nullptr);
            expectWallPair(*s, axis, all);
        }
    }
}

TEST_P(Variants, ConstrainedThirdPointSkipsBlockedCandidates) {
    const auto pts = randomPoints(120, 21);
    const auto va = vertices(pts);
    PointerArray elements;
    std::vector<std::unique_ptr<MeshElN>> owned;
    kex::srand(5);
    for (int i = 0; i < 6; ++i) {
        owned.push_back(std::make_unique<MeshElN>(kex::rand() % 120, kex::rand() % 120));
        elements.append(owned.back().get());
    }
    auto s = make(GetParam(), *va, &elements);
    ASSERT_EQ(s->constraints.count, 6);
    const auto all = modelNodes(*s);
    test::KexCapture cap;
    for (int k = 0; k < 200; ++k) {
        TriangulateNode* a = s->nodeAt(kex::rand() % 120);
        TriangulateNode* b = s->nodeAt(kex::rand() % 120);
        if (a == b) continue;
        int f1, f2, on;
        TriangulateNode* c = s->getThird(a, b, f1, f2);
        TriangulateNode* expected = bruteThird(all, a, b, [&](TriangulateNode* n) {
            return !s->checkConstrained(a, n, on) && !s->checkConstrained(b, n, on);
        });
        ASSERT_EQ(c, expected) << a->index << "->" << b->index;
    }
}

// ---------------------------------------------------------------- degenerate inputs

TEST_P(Variants, EmptyAndSinglePointStructures) {
    const auto none = vertices({});
    auto empty = make(GetParam(), *none);
    EXPECT_EQ(empty->nearestToCell(0, 0), nullptr);
    expectWallPair(*empty, 0, {});
    EXPECT_EQ(empty->nodeAt(0), nullptr);

    const auto one = vertices({P2D(3, 4)});
    auto single = make(GetParam(), *one);
    TriangulateNode* n = single->nodeAt(0);
    ASSERT_NE(n, nullptr);
    EXPECT_EQ(single->nearestToCell(0, 0), nullptr);  // the node sits at the centre
    int on = 5;
    EXPECT_EQ(single->nearestNode(n, on), nullptr);
    EXPECT_EQ(on, -1);
    int f1 = 3, f2 = 3;
    EXPECT_EQ(single->getThird(n, n, f1, f2), nullptr);
    expectWallPair(*single, 0, {n});
    expectWallPair(*single, 1, {n});
}

TEST_P(Variants, CollinearVerticesHaveNoThirdPoint) {
    // Horizontal, vertical (zero-width box) and diagonal lines.
    for (const V2D step : {V2D(1, 0), V2D(0, 1), V2D(1, 1)}) {
        std::vector<P2D> pts;
        for (int i = 0; i < 30; ++i) pts.push_back(P2D(2, 5) + step * double(i));
        const auto va = vertices(pts);
        auto s = make(GetParam(), *va);
        const auto all = modelNodes(*s);
        int f1, f2, on;
        for (int i : {0, 7, 29}) {
            for (int j : {1, 8, 28}) {
                EXPECT_EQ(s->getThird(s->nodeAt(i), s->nodeAt(j), f1, f2), nullptr);
                EXPECT_EQ(s->getThird(s->nodeAt(j), s->nodeAt(i), f1, f2), nullptr);
            }
        }
        TriangulateNode* m = s->nearestNode(s->nodeAt(10), on);
        ASSERT_NE(m, nullptr);
        EXPECT_TRUE(m->index == 9 || m->index == 11);
        for (short axis : {0, 1}) expectWallPair(*s, axis, all);
    }
}

TEST_P(Variants, CocircularCornersAreResolvedSilently) {
    const auto va = vertices({P2D(0, 0), P2D(0, 1), P2D(1, 0), P2D(1, 1)});
    auto s = make(GetParam(), *va);
    test::KexCapture cap;
    int f1, f2;
    // Right of (0,0)->(0,1) lie both (1,0) and (1,1), on one circle.
    TriangulateNode* c = s->getThird(s->nodeAt(0), s->nodeAt(1), f1, f2);
    ASSERT_NE(c, nullptr);
    EXPECT_TRUE(c->index == 2 || c->index == 3);
    EXPECT_TRUE(cap.empty());
}

TEST_P(Variants, DuplicateVertexDropsOutOfTheSearch) {
    // Vertex 3 repeats vertex 0.
    const auto va = vertices({P2D(0, 0), P2D(4, 0), P2D(2, -3), P2D(0, 0), P2D(1, 5), P2D(5, 4)});
    auto s = make(GetParam(), *va);
    TriangulateNode* dup = s->nodeAt(3);
    EXPECT_EQ(modelNodes(*s).count(dup), 1u);
    int f1, f2, on;
    // Direction (0,0)->(4,0): the right side is below.
    TriangulateNode* c = s->getThird(s->nodeAt(0), s->nodeAt(1), f1, f2);
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(c->index, 2);
    EXPECT_EQ(modelNodes(*s).count(dup), 0u);
    // No later search returns it, not even from its twin.
    TriangulateNode* m = s->nearestNode(s->nodeAt(0), on);
    ASSERT_NE(m, nullptr);
    EXPECT_NE(m, dup);
    for (int i : {1, 2, 4, 5}) EXPECT_NE(s->nearestNode(s->nodeAt(i), on), dup);
    EXPECT_EQ(s->nodeAt(3), dup);  // still a node of its vertex
}

TEST_P(Variants, DuplicateRemovedByNearestNodeExclusion) {
    const auto va = vertices({P2D(1, 1), P2D(1, 1), P2D(3, 1), P2D(1, 4)});
    auto s = make(GetParam(), *va);
    int on;
    TriangulateNode* m = s->nearestNode(s->nodeAt(0), on);
    ASSERT_NE(m, nullptr);
    EXPECT_EQ(m->index, 2);
    EXPECT_EQ(modelNodes(*s).count(s->nodeAt(1)), 0u);
}

TEST_P(Variants, DuplicateNodeJoinsTheModel) {
    const auto va = vertices(randomPoints(40, 2));
    auto s = make(GetParam(), *va);
    TriangulateNode* n = s->nodeAt(5);
    n->state = 3;
    n->angle = 45;
    TriangulateNode* copy = s->duplicateNode(n);
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(s->nodes.count, 41);
    EXPECT_EQ(s->nodes.get(40), copy);
    EXPECT_EQ(copy->index, 5);
    EXPECT_EQ(copy->p, n->p);
    EXPECT_EQ(copy->state, 3);
    EXPECT_EQ(copy->angle, 45);
    EXPECT_EQ(copy->column, n->column);
    EXPECT_EQ(copy->bucketPrev, nullptr);
    EXPECT_EQ(modelNodes(*s).count(copy), 1u);
    s->removeNode(copy);
    EXPECT_EQ(modelNodes(*s).count(copy), 0u);
    EXPECT_EQ(modelNodes(*s).size(), 40u);
}

// ---------------------------------------------------------------- constrained edges

TEST_P(Variants, ConstraintTestCases) {
    const auto va = vertices({P2D(0, 0), P2D(4, 0), P2D(2, -1), P2D(2, 1),      // constraints 0-1, 2-3
                              P2D(0.5, 0), P2D(1.5, 0), P2D(1, -1), P2D(1, 1),  // along, across
                              P2D(1, 0), P2D(3, 0), P2D(5, 5), P2D(6, 6),       // both, apart
                              P2D(6, 0), P2D(1.5, 1e-9), P2D(2, 5)});           // from the constraints' ends
    MeshElN e1(0, 1), e2(2, 3);
    PointerArray elements;
    elements.append(&e1);
    elements.append(&e2);
    auto s = make(GetParam(), *va, &elements);
    struct Case {
        int a, b;
        bool blocked;
        int on;
        bool reported;
    };
    const Case cases[] = {
        {4, 5, false, 1, false},  // lies along 0-1
        {6, 7, true, 0, false},   // crosses 0-1
        {8, 9, false, 1, true},   // along 0-1 and across 2-3
        {10, 11, false, 0, false},
        // Segments from a constraint's end: along it, on its line beyond
        // it, at an angle, a hair off its line.
        {0, 8, false, 1, false},
        {1, 0, false, 1, true},  // all of 0-1, across 2-3
        {1, 12, false, 0, false},
        {0, 7, false, 0, false},
        {0, 13, false, 0, false},
        {3, 14, false, 0, false},
        {3, 2, false, 1, true},  // along 2-3 and across 0-1
    };
    for (const Case& c : cases) {
        test::KexCapture cap;
        int on = 9;
        EXPECT_EQ(s->checkConstrained(s->nodeAt(c.a), s->nodeAt(c.b), on), c.blocked) << c.a;
        EXPECT_EQ(on, c.on) << c.a;
        EXPECT_EQ(cap.has(4, "Intersection detected"), c.reported) << c.a;
    }
}

TEST_P(Variants, NearestNodeIsNotTakenAcrossAConstraint) {
    // Constraint (0,0)-(4,0); from (2,-0.5) the node (2,0.4) is nearest but
    // across it, so (3,-1.5) is taken.
    const auto va = vertices({P2D(0, 0), P2D(4, 0), P2D(2, -0.5), P2D(2, 0.4), P2D(3, -1.5)});
    MeshElN e(0, 1);
    PointerArray elements;
    elements.append(&e);
    auto s = make(GetParam(), *va, &elements);
    int on = 9;
    TriangulateNode* m = s->nearestNode(s->nodeAt(2), on);
    ASSERT_NE(m, nullptr);
    EXPECT_EQ(m->index, 4);
    EXPECT_EQ(on, 0);
    // Along the constraint: its other end is nearer than the node above.
    const auto va2 = vertices({P2D(0, 0), P2D(1, 0), P2D(0.5, 3), P2D(0, 2)});
    auto t = make(GetParam(), *va2, &elements);
    m = t->nearestNode(t->nodeAt(0), on);
    ASSERT_NE(m, nullptr);
    EXPECT_EQ(m->index, 1);
    EXPECT_EQ(on, 1);
}

TEST_P(Variants, AddConstraintsFromElements) {
    const auto va = vertices({P2D(0, 0), P2D(1, 0), P2D(1, 1), P2D(0, 1)});
    MeshElN edge(0, 2), loop(0, 1, 2, 3);
    PointerArray elements;
    elements.append(&edge);
    elements.append(&loop);
    auto s = make(GetParam(), *va, &elements);
    ASSERT_EQ(s->constraints.count, 5);
    const int expected[5][2] = {{0, 2}, {0, 1}, {1, 2}, {2, 3}, {3, 0}};
    for (int i = 0; i < 5; ++i) {
        auto* e = static_cast<TriangulateEdge*>(s->constraints.get(i));
        EXPECT_EQ(e->a, expected[i][0]);
        EXPECT_EQ(e->b, expected[i][1]);
    }
}

// ---------------------------------------------------------------- polygon mode

// Nodes linked as a loop in the given order (right = next, left = previous),
// the way a counter-clockwise domain loop is linked.
void linkLoop(TriangulateStructure2D& s, const std::vector<int>& order) {
    const int n = int(order.size());
    for (int i = 0; i < n; ++i) {
        TriangulateNode* v = s.nodeAt(order[i]);
        v->right = s.nodeAt(order[(i + 1) % n]);
        v->left = s.nodeAt(order[(i + n - 1) % n]);
    }
    for (int i : order) s.updateAngle(s.nodeAt(i));
}

TEST_P(Variants, LoopOrientationAndAngles) {
    // An L shape, counter-clockwise; its reflex corner is (1, 1).
    const auto va = vertices({P2D(0, 0), P2D(2, 0), P2D(2, 1), P2D(1, 1), P2D(1, 2), P2D(0, 2)});
    auto s = make(GetParam(), *va);
    s->mode = 1;
    linkLoop(*s, {0, 1, 2, 3, 4, 5});
    EXPECT_EQ(s->loopOrientation(s->nodeAt(0)), 2);  // walked through left: clockwise
    const double angles[6] = {90, 90, 90, 270, 90, 90};
    for (int i = 0; i < 6; ++i) EXPECT_NEAR(s->nodeAt(i)->angle, angles[i], 1e-4) << i;
    EXPECT_TRUE(s->inSameLoop(s->nodeAt(4), s->nodeAt(1)));
    s->flipAngles(s->nodeAt(2));
    EXPECT_NEAR(s->nodeAt(3)->angle, 90, 1e-4);
    EXPECT_NEAR(s->nodeAt(0)->angle, 270, 1e-4);

    linkLoop(*s, {5, 4, 3, 2, 1, 0});
    EXPECT_EQ(s->loopOrientation(s->nodeAt(0)), 1);
    // A loop without area.
    const auto flat = vertices({P2D(0, 0), P2D(1, 0), P2D(2, 0)});
    auto f = make(GetParam(), *flat);
    linkLoop(*f, {0, 1, 2});
    EXPECT_EQ(f->loopOrientation(f->nodeAt(0)), 2);
    EXPECT_FALSE(f->inSameLoop(f->nodeAt(0), s->nodeAt(0)));
}

TEST_P(Variants, ChooseEarByRule) {
    const std::vector<double> angles = {20, 10, 20, 110, 20, 260, 10, 290};
    std::vector<P2D> pts;
    for (size_t i = 0; i < angles.size(); ++i) pts.emplace_back(double(i), double(i * i));
    const auto va = vertices(pts);
    auto s = make(GetParam(), *va);
    const int n = int(angles.size());
    for (int i = 0; i < n; ++i) {
        s->nodeAt(i)->left = s->nodeAt((i + 1) % n);
        s->nodeAt(i)->right = s->nodeAt((i + n - 1) % n);
        s->nodeAt(i)->angle = angles[i];
    }
    TriangulateNode* start = s->nodeAt(0);
    const int expected[] = {0, 6, 4, 5, 2, 3};  // rules 0 (none) to 5
    for (short rule = 0; rule <= 5; ++rule) {
        s->earRule = rule;
        EXPECT_EQ(s->chooseEar(start)->index, expected[rule]) << rule;
    }
    s->earRule = 9;
    EXPECT_EQ(s->chooseEar(start), start);

    // Rule 6 walks k = r * 8 / 32767 steps for the next random r.
    s->earRule = 6;
    for (unsigned seed : {1u, 2u, 3u}) {
        kex::srand(seed);
        const int k = int(kex::rand() * n / 32767.0);
        kex::srand(seed);
        EXPECT_EQ(s->chooseEar(start)->index, k % n);
    }
    unsigned seed = 0;
    for (;; ++seed) {
        kex::srand(seed);
        if (kex::rand() == 32767) break;
    }
    kex::srand(seed);
    EXPECT_EQ(s->chooseEar(start), start);  // k = n: once round the loop
    // A loop of one node has no pair to score.
    TriangulateNode* lone = s->nodeAt(7);
    lone->left = lone->right = lone;
    s->earRule = 2;
    EXPECT_EQ(s->chooseEar(lone), lone);
}

TEST_P(Variants, VisibilityInPolygonMode) {
    // A square with a dent whose tip (2, 2) touches the diagonal (0,0)-(4,4);
    // 7 and 8 lie outside the loop.
    const auto va = vertices(
        {P2D(0, 0), P2D(4, 0), P2D(4, 4), P2D(3, 4), P2D(2, 2), P2D(1, 4), P2D(0, 4), P2D(3, 1), P2D(1, 1)});
    const int idx[] = {0, 1, 2, 3, 4, 5, 6};
    MeshElN loop(idx, 7);
    PointerArray elements;
    elements.append(&loop);
    auto s = make(GetParam(), *va, &elements);
    linkLoop(*s, {0, 1, 2, 3, 4, 5, 6});
    for (int mode : {1, 2}) {
        SCOPED_TRACE(mode);
        s->mode = mode;
        // Only the matrix lets an edge that merely touches the segment pass.
        EXPECT_EQ(s->isVisible(s->nodeAt(0), s->nodeAt(2)), GetParam() == Kind::Matrix);
        EXPECT_TRUE(s->isVisible(s->nodeAt(0), s->nodeAt(1)));
        EXPECT_TRUE(s->isVisible(s->nodeAt(7), s->nodeAt(1)));
        // (1, 1) to (3, 4) crosses the dent's edge (2,2)-(1,4).
        EXPECT_FALSE(s->isVisible(s->nodeAt(8), s->nodeAt(3)));
    }
    // In point-set mode there are no loops to test against; the grid still
    // walks its registered edges.
    s->mode = 0;
    EXPECT_EQ(s->isVisible(s->nodeAt(8), s->nodeAt(3)), GetParam() != Kind::Grid);
}

TEST_P(Variants, PolygonCandidatesComeFromTheLoop) {
    // A loop around the square, walked clockwise through right, and a node
    // (1, 2) off the loop that is the Delaunay third point of (0,0)->(0,4)
    // in point-set mode.
    const auto va = vertices({P2D(0, 0), P2D(0, 4), P2D(4, 4), P2D(4, 0), P2D(1, 2)});
    auto s = make(GetParam(), *va);
    int f1, f2;
    TriangulateNode* a = s->nodeAt(0);
    TriangulateNode* b = s->nodeAt(1);
    ASSERT_NE(s->getThird(a, b, f1, f2), nullptr);
    EXPECT_EQ(s->getThird(a, b, f1, f2)->index, 4);
    linkLoop(*s, {0, 1, 2, 3});
    s->mode = 1;
    TriangulateNode* c = s->getThird(a, b, f1, f2);
    ASSERT_NE(c, nullptr);
    EXPECT_TRUE(c->index == 2 || c->index == 3);
    // From inside the loop the edge's right side is outside: nothing.
    EXPECT_EQ(s->getThird(b, a, f1, f2), nullptr);
}

// A square domain (0..4) with a square hole (1..2), each loop both an
// element and a border element, and vertex 8 outside every loop.
void fillDomain(Mesh2D& mesh, bool withHole) {
    auto* va = new GrVertexArray(9, 0, 2);
    const P2D pts[9] = {P2D(0, 0), P2D(4, 0), P2D(4, 4), P2D(0, 4),  P2D(1, 1),
                        P2D(1, 2), P2D(2, 2), P2D(2, 1), P2D(3, 3.5)};
    for (int i = 0; i < 9; ++i) va->setP2D(i, pts[i]);
    mesh.setVertexArray(va);
    const int outer[4] = {0, 1, 2, 3}, hole[4] = {4, 5, 6, 7};  // outer ccw, hole cw
    for (const int* loop : {outer, hole}) {
        if (loop == hole && !withHole) break;
        MeshEl* el = mesh.newMeshElN(4);
        MeshEl* border = mesh.newMeshElN(4);
        for (int i = 0; i < 4; ++i) {
            el->setVertex(i, loop[i]);
            border->setVertex(i, loop[3 - i]);
        }
        border->isBorder = 1;
        mesh.elements.append(el);
        mesh.borderElements.append(border);
    }
}

TEST_P(Variants, BuiltFromADomainMesh) {
    Mesh2D mesh;
    fillDomain(mesh, true);
    auto poly = make(GetParam(), mesh, 2);
    EXPECT_EQ(poly->mode, 2);
    EXPECT_EQ(poly->earRule, 2);
    EXPECT_EQ(poly->nodes.count, 9);
    EXPECT_EQ(poly->nodeAt(8), nullptr);
    EXPECT_EQ(poly->constraints.count, 8);
    EXPECT_EQ(poly->box.max, P2D(4, 4));
    EXPECT_EQ(poly->nodeAt(0)->right, poly->nodeAt(1));
    EXPECT_EQ(poly->nodeAt(1)->left, poly->nodeAt(0));
    EXPECT_EQ(poly->nodeAt(4)->right, poly->nodeAt(5));
    EXPECT_NEAR(poly->nodeAt(2)->angle, 90, 1e-4);
    EXPECT_NEAR(poly->nodeAt(6)->angle, 270, 1e-4);  // a hole corner, seen from the domain
    EXPECT_FALSE(poly->inSameLoop(poly->nodeAt(5), poly->nodeAt(0)));
    EXPECT_EQ(modelNodes(*poly).size(), 8u);
    // From the bottom edge, walked against the loop, into the domain: the
    // hole corner (2, 1) is the Delaunay third point.
    int f1, f2;
    TriangulateNode* c = poly->getThird(poly->nodeAt(1), poly->nodeAt(0), f1, f2);
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(c->index, 7);

    auto constrained = make(GetParam(), mesh, 1);
    EXPECT_EQ(constrained->mode, 0);
    EXPECT_EQ(constrained->constraints.count, 8);
    EXPECT_NE(constrained->nodeAt(8), nullptr);
    EXPECT_EQ(constrained->nodeAt(0)->right, nullptr);
    auto plain = make(GetParam(), mesh, 0);
    EXPECT_EQ(plain->constraints.count, 0);
    EXPECT_EQ(modelNodes(*plain).size(), 9u);

    Mesh2D single;
    fillDomain(single, false);
    EXPECT_EQ(make(GetParam(), single, 2)->mode, 1);
}

// ---------------------------------------------------------------- division

TEST_P(Variants, SplitHalvesKeepTheirSearches) {
    const auto va = vertices(randomPoints(600, 13));
    auto s = make(GetParam(), *va);
    short axis = 0, next = -1;
    double value = 0;
    ASSERT_EQ(s->chooseSplit(axis, next, value), 1);
    EXPECT_EQ(axis, 0);
    EXPECT_EQ(next, 1);
    const auto all = modelNodes(*s);
    TriangulateStructure2D* low = nullptr;
    TriangulateStructure2D* high = nullptr;
    s->split(low, high, 0);
    ASSERT_NE(low, nullptr);
    ASSERT_NE(high, nullptr);
    EXPECT_EQ(low->ownsNodes, 0);
    const auto lowNodes = modelNodes(*low);
    const auto highNodes = modelNodes(*high);
    EXPECT_GE(lowNodes.size() + highNodes.size(), all.size());
    for (TriangulateNode* n : lowNodes) EXPECT_LE(n->p.x, value + 1e-6);
    for (TriangulateNode* n : highNodes) EXPECT_GE(n->p.x, value - 1e-6);
    for (auto* half : {low, high}) {
        const auto own = modelNodes(*half);
        std::vector<TriangulateNode*> list(own.begin(), own.end());
        kex::srand(17);
        for (int k = 0; k < 100; ++k) {
            TriangulateNode* a = list[kex::rand() % list.size()];
            TriangulateNode* b = list[kex::rand() % list.size()];
            if (a == b) continue;
            int f1, f2;
            ASSERT_EQ(half->getThird(a, b, f1, f2), bruteThird(own, a, b));
        }
        expectWallPair(*half, 1, own);
    }
    delete low;
    delete high;
}

TEST_P(Variants, SplitOnAnUnknownAxisMakesNothing) {
    const auto va = vertices(randomPoints(50, 1));
    auto s = make(GetParam(), *va);
    TriangulateStructure2D* low = reinterpret_cast<TriangulateStructure2D*>(1);
    TriangulateStructure2D* high = low;
    s->split(low, high, 2);
    EXPECT_EQ(low, nullptr);
    EXPECT_EQ(high, nullptr);
    TriangulateCandidate w1, w2;
    EXPECT_EQ(s->wallWindows(w1, w2, 2), 0);
    short axis = 7, next = 7;
    double value;
    // No axis asked for: no division (the matrix and the list have both
    // counts large enough; the grid's 3 x 3 cells are too few anyway).
    EXPECT_EQ(s->chooseSplit(axis, next, value), 0);
    EXPECT_EQ(axis, 7);
    axis = 1;
    EXPECT_EQ(s->chooseSplit(axis, next, value), GetParam() == Kind::Grid ? 0 : 1);
}

namespace {

// Opens the structures' meeting rule for constrained edges to the test.
struct MeetingRule : TriangulateNone2D {
    using TriangulateStructure2D::constraintMeeting;
};

// What the constraint tests made of the general segment predicate: a crossing
// (1) counts, and a collinear meeting (3) counts when both ends of a-b lie on
// u-v; touching and other overlaps count for nothing.
int meetingFromSegmentsMeet(const P2D& u, const P2D& v, const P2D& a, const P2D& b) {
    const int code = kex::segmentsMeet(u, v, a, b);
    if (code == 3) return kex::onSegment(u, v, a) && kex::onSegment(u, v, b) ? 3 : 0;
    return code == 1 ? 1 : 0;
}

}  // namespace

// The constraint tests decide with a shortened rule; it must answer as the
// general predicate does, above all in the degenerate cases: ends on the
// other segment, shared ends, collinear pieces inside, overlapping and apart,
// points instead of segments. Small integer coordinates make such cases
// common among the random ones.
TEST(GridConstraints, MeetingRuleAnswersAsTheSegmentPredicate) {
    const P2D o(0, 0), e(4, 0), f(4, 4), g(0, 4);
    const struct {
        P2D u, v, a, b;
        int expected;
    } cases[] = {
        {o, f, e, g, 1},                    // cross inside both
        {o, e, P2D(2, 0), P2D(2, 3), 0},    // a on u-v: touching
        {o, e, P2D(2, -1), P2D(2, 3), 1},   // crosses
        {o, e, e, f, 0},                    // shared end
        {o, e, P2D(1, 0), P2D(3, 0), 3},    // collinear, inside
        {o, e, o, e, 3},                    // the same edge
        {o, e, P2D(3, 0), P2D(6, 0), 0},    // collinear, overlapping
        {o, e, P2D(5, 0), P2D(6, 0), 0},    // collinear, apart
        {o, o, P2D(-1, -1), P2D(1, 1), 0},  // the edge a point
        {o, e, P2D(2, 0), P2D(2, 0), 0},    // the segment a point on the edge
        {o, f, P2D(1, 2), P2D(3, 2), 1},    // crosses at (2, 2)
        {o, f, P2D(1, 2), P2D(2, 2), 0},    // ends on the edge
    };
    for (const auto& c : cases) {
        EXPECT_EQ(MeetingRule::constraintMeeting(c.u, c.v, c.a, c.b), c.expected)
            << c.u.x << "," << c.u.y << " " << c.v.x << "," << c.v.y << " / " << c.a.x << "," << c.a.y << " "
            << c.b.x << "," << c.b.y;
        EXPECT_EQ(meetingFromSegmentsMeet(c.u, c.v, c.a, c.b), c.expected);
    }
    kex::srand(53);
    auto point = [] { return P2D(kex::rand() % 5, kex::rand() % 5); };
    int counts[4] = {0, 0, 0, 0};
    for (int k = 0; k < 20000; ++k) {
        const P2D u = point(), v = point(), a = point(), b = point();
        const int expected = meetingFromSegmentsMeet(u, v, a, b);
        ++counts[expected];
        ASSERT_EQ(MeetingRule::constraintMeeting(u, v, a, b), expected)
            << u.x << "," << u.y << " " << v.x << "," << v.y << " / " << a.x << "," << a.y << " " << b.x
            << "," << b.y;
    }
    EXPECT_GT(counts[1], 100);  // the random cases reach every answer
    EXPECT_GT(counts[3], 100);
}

// The grid's constraint test against the unaccelerated list's on a jagged
// loop with points inside and out: every segment asked twice (the grid keeps
// recent answers), then again after edges were added to the grid, where a
// kept answer must not outlive the edges it was found with.
TEST(GridConstraints, AnswersMatchTheListBeforeAndAfterEdgesAreAdded) {
    std::vector<P2D> pts;
    kex::srand(41);
    const int loop = 90;
    for (int i = 0; i < loop; ++i) {
        const double phi = 2.0 * M_PI * i / loop, r = 100.0 + (kex::rand() % 1000) / 100.0;
        pts.emplace_back(r * std::cos(phi), r * std::sin(phi));
    }
    for (int i = 0; i < 150; ++i)
        pts.emplace_back((kex::rand() % 24000) / 100.0 - 120.0, (kex::rand() % 24000) / 100.0 - 120.0);
    const int n = static_cast<int>(pts.size());
    const auto va = vertices(pts);
    std::vector<int> ring(loop);
    for (int i = 0; i < loop; ++i) ring[i] = i;
    MeshElN ringElement(ring.data(), loop);
    // Added later: a chord across the loop and an edge along a loop edge.
    MeshElN chord(0, loop / 2), along(3, 4);
    PointerArray before, after;
    before.append(&ringElement);
    after.append(&ringElement);
    after.append(&chord);
    after.append(&along);
    TriangulateGrid2D grid(*va, before);
    TriangulateNone2D listBefore(*va, before), listAfter(*va, after);

    std::vector<std::pair<int, int>> segments;
    for (int k = 0; k < 600; ++k) {
        const int a = kex::rand() % n, b = kex::rand() % n;
        if (a != b) segments.emplace_back(a, b);
    }
    for (int i = 0; i + 1 < loop; i += 7) segments.emplace_back(i, i + 1);  // along loop edges
    segments.emplace_back(0, loop / 2);
    segments.emplace_back(4, 3);

    auto compare = [&](TriangulateNone2D& list, const char* stage) {
        int crossing = 0;
        for (int round = 0; round < 2; ++round)
            for (std::size_t k = 0; k < segments.size(); ++k) {
                const auto [a, b] = segments[round == 0 ? k : segments.size() - 1 - k];
                int onGrid = 9, onList = 9;
                const bool g = grid.checkConstrained(grid.nodeAt(a), grid.nodeAt(b), onGrid);
                const bool l = list.checkConstrained(list.nodeAt(a), list.nodeAt(b), onList);
                if (g != l || onGrid != onList) {
                    ADD_FAILURE() << stage << " round " << round << ": " << a << "-" << b << " grid " << g << "/"
                                  << onGrid << ", list " << l << "/" << onList;
                    return -1;
                }
                crossing += g;
            }
        return crossing;
    };
    test::KexCapture cap;
    const int blockedBefore = compare(listBefore, "before");
    grid.addConstraint(0, loop / 2);
    grid.addConstraint(3, 4);
    const int blockedAfter = compare(listAfter, "after");
    // The fixture means something: segments blocked, more once the chord is in.
    EXPECT_GT(blockedBefore, 50);
    EXPECT_GT(blockedAfter, blockedBefore);
}

}  // namespace
