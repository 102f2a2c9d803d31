// The cut of lines along the terrain's quad tiles: tile keys, the walk from
// tile to tile, draw points with their simplification, bridges, areas and the
// rebuild cycle. Expected values are worked by hand on a tree of 1600 m
// square (tiles of 100 m at level 4) whose south-west corner is the 2D origin.

#include "tests/LCGeoObj/FakeTerrain.h"
#include "tests/LCGeoObj/GeoTestSupport.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <random>
#include <sstream>

using namespace geotest;

namespace {

const BBox2D kTree(P2D(kWest, kSouth), P2D(kWest + 1600.0, kSouth + 1600.0));

class PathSegmentsTest : public GeoTest {
protected:
    // A path of a kind through 2D-model points, cut on a tree of 5 levels.
    Path* cut(int kind, const std::vector<PathPoint>& points) {
        auto* p = new Path(kind);
        for (const PathPoint& q : points) p->addPoint(q, true);
        p->setTerrainTree(kTree, 4);
        EXPECT_TRUE(p->buildSegments());
        gom()->addObject(p);
        return p;
    }
    static std::vector<P2D> drawPositions(const PathSegment* s) {
        std::vector<P2D> out;
        for (const PathPoint& p : s->drawPoints) out.push_back(p.cached2DPosition());
        return out;
    }
    static int chainLength(PathSegment* s) {
        int n = 0;
        for (; s; s = s->next()) ++n;
        return n;
    }
};

PathPoint bridgePoint(double x, double y, int mode, double height) {
    PathPoint p = pointAt(x, y);
    p.setBridgeMode(mode);
    p.setBridgeHeight(height);
    return p;
}

void expectNear(const P2D& a, const P2D& b, const char* what) {
    EXPECT_NEAR(a.x, b.x, 1e-6) << what;
    EXPECT_NEAR(a.y, b.y, 1e-6) << what;
}

}  // namespace

TEST(PathQuadtreeKeys, KeysOfPositionsAndNeighbours) {
    PathQuadtree tree;
    tree.setBox(BBox2D(P2D(0.0, 0.0), P2D(1600.0, 1600.0)));
    tree.setMaxLevel(4);
    struct Case {
        double x, y;
        int level;
        std::uint32_t key;
        const char* what;
    } cases[] = {
        {800.0, 800.0, 0, 3, "the root"},
        {100.0, 1500.0, 1, 12, "north-west quadrant"},
        {1500.0, 1500.0, 1, 13, "north-east quadrant"},
        {100.0, 100.0, 1, 14, "south-west quadrant"},
        {1500.0, 100.0, 1, 15, "south-east quadrant"},
        {1600.0, 1600.0, 2, 53, "north-east corner: last column"},
        {0.0, 0.0, 2, 58, "south-west corner: last row"},
        {1600.0, 0.0, 2, 63, "south-east corner: last column and row"},
        {1600.0, 700.0, 2, 4 * 15 + 1, "east edge"},
        {700.0, 0.0, 2, 4 * 14 + 3, "south edge"},
        {1600.1, 800.0, 2, 0, "outside the box"},
        {800.0, 800.0, 5, 0, "below the deepest level"},
        {800.0, 800.0, -1, 0, "negative level"},
    };
    for (const Case& c : cases) EXPECT_EQ(tree.keyAt(c.x, c.y, c.level), c.key) << c.what;

    PathQuadTile* t = tree.tileByKey(53);  // column 3, row 0 at level 2
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(t->depth(), 2);
    EXPECT_DOUBLE_EQ(t->box().min.x, 1200.0);
    EXPECT_DOUBLE_EQ(t->box().min.y, 1200.0);
    EXPECT_EQ(t->neighbourKey(1, 0), 0u) << "beyond the east edge";
    EXPECT_EQ(t->neighbourKey(0, -1), 0u) << "beyond the north edge";
    EXPECT_EQ(t->neighbourKey(-1, 0), 52u);
    EXPECT_EQ(t->neighbourKey(0, 1), 55u);
    EXPECT_EQ(t->neighbourKey(-1, 1), 54u);
    EXPECT_TRUE(tree.hasTile(53));
    EXPECT_FALSE(tree.hasTile(54));
    EXPECT_EQ(tree.root()->findByKey(4u << 30, true), nullptr) << "keys beyond level 15 do not exist";
}

TEST_F(PathSegmentsTest, DiagonalCrossingAddsTheTileOnTheWay) {
    // From (150, 150) to (250, 260): the line crosses y = 200 at x = 195.45
    // (into the tile north of the start) before it crosses x = 200.
    Path* p = cut(Path::kLine, {pointAt(150.0, 150.0), pointAt(250.0, 260.0)});
    PathSegment* first = p->firstPointSegment(4);
    ASSERT_NE(first, nullptr);
    ASSERT_EQ(chainLength(first), 3) << "start, the tile on the way, target";
    PathSegment* between = first->next();
    EXPECT_TRUE(between->sourcePoints.empty());
    EXPECT_EQ(between->tile()->key(), PathQuadtree::keyOf(1, 13, 4));
    EXPECT_EQ(between->next(), p->lastPointSegment(4));
    const std::vector<P2D> d = drawPositions(between);
    ASSERT_EQ(d.size(), 4u) << "lead-in, entry, exit, lead-out";
    const double xEntry = 150.0 + 100.0 * 50.0 / 110.0;
    expectNear(d[1], P2D(xEntry, 200.0), "entry");
    expectNear(d[2], P2D(200.0, 205.0), "exit");
    // Lead points one unit beyond the ends, along the piece.
    const V2D along = (d[2] - d[1]) * (1.0 / (d[2] - d[1]).length());
    expectNear(d[0], d[1] - along, "lead-in");
    expectNear(d[3], d[2] + along, "lead-out");
    // At level 1 (800 m tiles) both points share one tile.
    EXPECT_EQ(chainLength(p->firstPointSegment(1)), 1);
    EXPECT_EQ(p->firstPointSegment(1)->sourcePoints.size(), 2u);
}

TEST_F(PathSegmentsTest, StraightLineKeepsOnlyEntryAndExit) {
    std::vector<PathPoint> points;
    for (double x = 55.0; x < 350.0; x += 10.0) points.push_back(pointAt(x, 150.0));
    Path* p = cut(Path::kLine, points);
    PathSegment* middle = p->firstPointSegment(4)->next();
    ASSERT_NE(middle, nullptr);
    EXPECT_EQ(middle->sourcePoints.size(), 10u);
    const std::vector<P2D> d = drawPositions(middle);
    ASSERT_EQ(d.size(), 4u);
    expectNear(d[0], P2D(99.0, 150.0), "lead-in");
    expectNear(d[1], P2D(100.0, 150.0), "entry");
    expectNear(d[2], P2D(200.0, 150.0), "exit");
    expectNear(d[3], P2D(201.0, 150.0), "lead-out");

    // A bend farther than the tolerance (100 m / 200 = 0.5 m) survives.
    points[9] = pointAt(145.0, 150.6);
    Path* bent = cut(Path::kLine, points);
    EXPECT_EQ(bent->firstPointSegment(4)->next()->drawPoints.size(), 5u);
}

TEST_F(PathSegmentsTest, AreaClosingEdgeIsCut) {
    Path* p = cut(Path::kArea, {pointAt(150.0, 150.0), pointAt(450.0, 150.0), pointAt(150.0, 450.0)});
    EXPECT_EQ(p->pointCount(), 3) << "the closing point is taken out again";
    // From (150, 450) down to (150, 150): rows 12, 13 and 14 follow the
    // last point's tile, the last one being the first point's tile.
    PathSegment* last = p->lastPointSegment(4);
    ASSERT_NE(last, nullptr);
    EXPECT_EQ(chainLength(last), 4);
    PathSegment* end = last;
    while (end->next()) end = end->next();
    EXPECT_EQ(end->tile(), p->firstPointSegment(4)->tile());
    EXPECT_NE(end, p->firstPointSegment(4)) << "a segment of its own in the start tile";
    // An open line of the same points ends at its last point.
    Path* line = cut(Path::kLine, {pointAt(150.0, 150.0), pointAt(450.0, 150.0), pointAt(150.0, 450.0)});
    EXPECT_EQ(line->lastPointSegment(4)->next(), nullptr);
}

TEST_F(PathSegmentsTest, BridgeAcrossATileBorder) {
    // A bridge from (120, 150) at 10 m to (250, 150) at 36 m: the border
    // x = 200 lies at u = 80/130, height 10 + 26 * 80/130 = 26.
    Path* p = cut(Path::kLine, {bridgePoint(120.0, 150.0, 3, 10.0), bridgePoint(140.0, 150.0, 1, 14.0),
                                bridgePoint(160.0, 150.0, 1, 18.0), bridgePoint(250.0, 150.0, 4, 36.0)});
    PathSegment* first = p->firstPointSegment(4);
    ASSERT_EQ(chainLength(first), 2);
    const std::vector<PathPoint>& a = first->drawPoints;
    ASSERT_EQ(a.size(), 6u) << "lead-in, 3 bridge points kept though in line, exit, lead-out";
    EXPECT_NEAR(a[4].cached2DPosition().x, 200.0, 1e-6);
    EXPECT_EQ(a[4].bridgeMode(), 1);
    EXPECT_NEAR(a[4].bridgeHeight().value_or(-1.0), 26.0, 1e-9);
    EXPECT_EQ(a[0].bridgeMode(), 1) << "lead-in beside a bridge point";
    EXPECT_NEAR(a[0].bridgeHeight().value_or(-1.0), 10.0, 1e-9);
    const std::vector<PathPoint>& b = first->next()->drawPoints;
    ASSERT_EQ(b.size(), 4u);
    EXPECT_EQ(b[1].bridgeMode(), 1) << "entry";
    EXPECT_NEAR(b[1].bridgeHeight().value_or(-1.0), 26.0, 1e-9);
}

TEST_F(PathSegmentsTest, OutsideTheTreeAndTheRebuildCycle) {
    // The second point lies west of the tree: the line ends there at every
    // level, and so do all later points.
    Path* p = cut(Path::kLine, {pointAt(150.0, 150.0), pointAt(-50.0, 150.0), pointAt(170.0, 150.0)});
    for (int level = 0; level <= 4; ++level) {
        EXPECT_NE(p->point(0)->segmentAt(level), nullptr);
        EXPECT_EQ(p->point(1)->segmentAt(level), nullptr);
        EXPECT_EQ(p->point(2)->segmentAt(level), nullptr);
    }
    EXPECT_FALSE(p->buildSegments()) << "nothing changed since";
    p->movePoint(1, 160.0, 150.0);
    EXPECT_TRUE(p->buildSegments());
    EXPECT_FALSE(p->buildSegments());
    EXPECT_EQ(p->point(2)->segmentAt(4), p->point(0)->segmentAt(4));
    EXPECT_TRUE(gom()->updatePathSegments() == false);
}

TEST_F(PathSegmentsTest, ABrokenChainLeavesTheLevelWithoutSegments) {
    // A previous point whose segment holds no point and follows none: the
    // link to walk from is missing. The cut reports it and goes on.
    PathQuadtree tree;
    tree.setBox(kTree);
    tree.setMaxLevel(4);
    LinkedPathPoint a(pointAt(150.0, 150.0)), b(pointAt(350.0, 150.0));
    PathSegment orphan;
    orphan.setTile(tree.tileAt(kWest + 150.0, kSouth + 150.0, 4));
    a.setSegmentAt(4, &orphan);
    std::vector<PathSegment*> finished;
    testing::internal::CaptureStderr();
    EXPECT_FALSE(tree.extendChain(&a, &b, 4, finished));
    EXPECT_NE(testing::internal::GetCapturedStderr().find("Missing Point"), std::string::npos);
    EXPECT_EQ(b.segmentAt(4), nullptr);
    EXPECT_TRUE(finished.empty());
}

TEST_F(PathSegmentsTest, DrapingRemembersTilesAndThinsCloseVertices) {
    FakeTerrain terrain(kTree, 3);
    gom()->setPathTerrain(&terrain);
    auto* p = new Path(Path::kLine);
    EXPECT_EQ(p->quadtree().maxLevel(), 4) << "sized to the terrain's depth plus one";
    // Two bridge points 0.03 m apart survive the simplification; draped,
    // the second lies closer than 0.05 to the first and goes.
    p->addPoint(pointAt(120.0, 150.0), true);
    p->addPoint(bridgePoint(150.0, 150.0, 3, 0.0), true);
    p->addPoint(bridgePoint(150.03, 150.0, 4, 0.0), true);
    p->addPoint(pointAt(180.0, 150.0), true);
    gom()->addObject(p);
    ASSERT_TRUE(p->buildSegments());
    PathSegment* s = p->firstPointSegment(4);
    ASSERT_EQ(s->drawPoints.size(), 6u);
    EXPECT_TRUE(s->isDirty());
    const std::uint32_t key = s->tile()->key();

    gom()->terrainTileChanged(key ^ 1u, 7);  // a tile the line does not touch
    EXPECT_EQ(p->changedTileCount(), 0);
    gom()->terrainTileChanged(key, 7);
    EXPECT_EQ(p->changedTileCount(), 1);
    EXPECT_FALSE(s->isDirty());
    EXPECT_EQ(s->vertices.size(), 5u);
    EXPECT_EQ(terrain.pieces, 1);
    gom()->terrainTileChanged(key, 7);
    EXPECT_EQ(terrain.pieces, 1) << "an unchanged tile is not draped again";
    EXPECT_EQ(p->changedTileCount(), 2) << "but remembered for the next draw";

    gom()->setPathTerrain(nullptr);
    gom()->terrainTileChanged(key, 7);
    EXPECT_EQ(p->changedTileCount(), 2) << "nothing without a terrain";
}

namespace {

// Every level's chain as text: per segment its tile, source point count and
// draw points with their bridge values, and its state.
std::string describeSegments(const Path& p, int levels) {
    std::ostringstream out;
    out.precision(17);
    for (int level = 0; level <= levels; ++level) {
        out << "level " << level << "\n";
        for (const PathSegment* s = p.firstPointSegment(level); s; s = s->next()) {
            out << s->tile()->key() << " " << s->tile()->segments().size() << " " << s->sourcePoints.size()
                << " " << s->isDirty() << s->isListStale() << " " << s->displayList << " " << s->listCompiles
                << " " << (s->previous() ? s->previous()->tile()->key() : 0u) << ":";
            for (const PathPoint& d : s->drawPoints)
                out << " (" << d.cached2DPosition().x << " " << d.cached2DPosition().y << " "
                    << d.bridgeMode() << " " << d.bridgeHeight().value_or(-1.0) << ")";
            out << "\n";
        }
        const PathSegment* last = p.lastPointSegment(level);
        out << "last " << (last ? last->tile()->key() : 0u) << "\n";
    }
    return out.str();
}

// A walk of `count` 7 m steps from the middle of the tree whose heading
// drifts, with a bridge over every 40th to 45th point.
std::vector<PathPoint> wanderingLine(int count, unsigned seed) {
    std::mt19937 random(seed);
    std::uniform_real_distribution<double> turn(-0.35, 0.35);
    std::vector<PathPoint> points;
    double x = 800.0, y = 800.0, heading = 0.5;
    for (int i = 0; i < count; ++i) {
        const int inBridge = i % 40;
        if (inBridge >= 1 && inBridge <= 5) {
            const int mode = inBridge == 1 ? 3 : inBridge == 5 ? 4 : 1;
            points.push_back(bridgePoint(x, y, mode, 2.0 * inBridge));
        } else {
            points.push_back(pointAt(x, y));
        }
        heading += turn(random);
        x = std::clamp(x + 7.0 * std::cos(heading), 10.0, 1590.0);
        y = std::clamp(y + 7.0 * std::sin(heading), 10.0, 1590.0);
    }
    return points;
}

}  // namespace

TEST_F(PathSegmentsTest, ACutAfterOthersEqualsAFreshCut) {
    // One path cut again and again with other points (more, fewer, then an
    // area) must give what a new path gives: the tiles and segments of an
    // earlier cut are taken over and must carry nothing from it.
    constexpr int kLevels = 6;
    auto reused = std::make_unique<Path>(Path::kLine);
    reused->setTerrainTree(kTree, kLevels);
    struct Step {
        int kind;
        int points;
        unsigned seed;
    } steps[] = {
        {Path::kLine, 1500, 1u}, {Path::kLine, 300, 2u}, {Path::kArea, 2500, 3u}, {Path::kLine, 1, 4u}};
    for (const Step& step : steps) {
        const std::vector<PathPoint> line = wanderingLine(step.points, step.seed);
        auto fresh = std::make_unique<Path>(step.kind);
        for (const PathPoint& q : line) fresh->addPoint(q, true);
        fresh->setTerrainTree(kTree, kLevels);
        ASSERT_TRUE(fresh->buildSegments());

        reused->removeAllPoints();
        reused->setPathDrawTypeValue(step.kind);
        for (const PathPoint& q : line) reused->addPoint(q, true);
        reused->update3D(false);
        ASSERT_TRUE(reused->buildSegments());
        const std::string expected = describeSegments(*fresh, kLevels);
        EXPECT_EQ(describeSegments(*reused, kLevels), expected) << step.points << " points";
        reused->update3D(false);
        ASSERT_TRUE(reused->buildSegments());
        EXPECT_EQ(describeSegments(*reused, kLevels), expected) << step.points << " points, cut twice";
    }
}
