// The route marker: join passes and ranking on hand-drawn segment sets, the
// longest parts against a greedy chain, cancelling, and loading the demo
// town's routes from its feature database.
#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QProgressDialog>
#include <QTimer>

#include <algorithm>
#include <cmath>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <vector>

#include "UtilsLib/SQLiteConnection.h"
#include "features/FeatureManager.h"
#include "features/TourMarker.h"
#include "tests/gui/GuiTestSupport.h"
#include "tests/support/TestData.h"
#include "tools/demodata/DemoData.h"

namespace {

double dist(const P2D& a, const P2D& b) { return std::hypot(a.x - b.x, a.y - b.y); }

// A segment from node a to node b over the given points.
TMShape* segment(int a, int b, std::vector<P2D> points) {
    auto* s = new TMShape;
    for (const P2D& p : points) s->addPoint(p);
    s->startId = a;
    s->endId = b;
    return s;
}

struct Seg {
    int a, b;
    P2D p, q;
};

void load(TourMarker& marker, const std::vector<Seg>& segs) {
    marker.clear();
    for (const Seg& s : segs) marker.data()->list.append(segment(s.a, s.b, {s.p, s.q}));
    marker.data()->loaded = true;
}

double totalLength(const TourMarkerData& d) {
    double sum = 0;
    for (const TMShape* s : d.list) sum += s->length();
    return sum;
}

// The points of a shape follow one another without jumps of more than `step`.
bool isContinuous(const StreetShape& s, double step) {
    for (int i = 1; i < s.pointCount(); ++i)
        if (dist(s.point(i - 1), s.point(i)) > step + 1e-9) return false;
    return true;
}

class TourMarkerTest : public testing::Test {
protected:
    void SetUp() override { test::ensureApplication(); }
    FeatureManager manager{false};
    TourMarker& marker = *manager.tourMarker();
};

TEST_F(TourMarkerTest, JoinPassesMeetOnlyWhereTwoSegmentsMeet) {
    const struct {
        const char* what;
        std::vector<Seg> segs;
        int shapes;
        bool closed;
    } cases[] = {
        {"line in shuffled order",
         {{2, 3, {100, 0}, {200, 0}}, {1, 2, {0, 0}, {100, 0}}, {4, 3, {300, 0}, {200, 0}}},
         1,
         false},
        {"ring",
         {{1, 2, {0, 0}, {100, 0}}, {2, 3, {100, 0}, {100, 100}}, {3, 1, {100, 100}, {0, 0}}},
         1,
         true},
        {"two segments between the same nodes",
         {{1, 2, {0, 0}, {100, 0}}, {2, 1, {100, 0}, {0, 0}}},
         1,
         true},
        {"branch",
         {{1, 2, {0, 0}, {100, 0}}, {2, 3, {100, 0}, {200, 0}}, {2, 4, {100, 0}, {100, 100}}},
         3,
         false},
        {"gap", {{1, 2, {0, 0}, {100, 0}}, {2, 3, {100, 0}, {200, 0}}, {5, 6, {300, 0}, {400, 0}}}, 2, false},
        {"one segment", {{1, 2, {0, 0}, {100, 0}}}, 1, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        load(marker, c.segs);
        const double before = totalLength(*marker.data());
        marker.joinAll();
        ASSERT_EQ(marker.segmentCount(), c.shapes);
        EXPECT_NEAR(totalLength(*marker.data()), before, 1e-9);
        for (const TMShape* s : marker.data()->list) EXPECT_TRUE(isContinuous(*s, 150));
        if (c.closed) {
            EXPECT_EQ(marker.data()->list[0]->startId, marker.data()->list[0]->endId);
        }
        // A finished network joins nothing more.
        EXPECT_FALSE(marker.data()->joinPass());
    }
    load(marker, cases[0].segs);
    marker.joinAll();
    const TMShape* line = marker.data()->list[0];
    EXPECT_EQ(std::minmax(line->startId, line->endId), std::minmax<std::int64_t>(1, 4));
}

TEST_F(TourMarkerTest, RankingByLengthPutsTheLaterOfEqualShapesFirst) {
    load(marker, {{1, 2, {0, 0}, {50, 0}}, {3, 4, {0, 10}, {80, 10}}, {5, 6, {0, 20}, {50, 20}}});
    TMShape* first = marker.data()->list[0];
    TMShape* third = marker.data()->list[2];
    EXPECT_EQ(marker.longestSegment(0), marker.data()->list[1]);
    EXPECT_EQ(marker.longestSegment(1), third);
    EXPECT_EQ(marker.longestSegment(2), first);
    EXPECT_EQ(marker.longestSegment(3), nullptr);
    EXPECT_EQ(marker.longestSegment(-1), nullptr);
}

TEST_F(TourMarkerTest, RelationIdsOfOneOrLessClearWithoutAWait) {
    load(marker, {{1, 2, {0, 0}, {50, 0}}});
    for (int id : {0, 1, -5}) {
        marker.showRelation(id);
        EXPECT_EQ(marker.data()->pendingId, 0u);
        EXPECT_EQ(marker.workerCount(), 0);
        // Nothing pending: this returns at once.
        EXPECT_EQ(marker.segmentCount(), 0);
    }
}

// A ladder: two rails of n rungs' distance; node ids 1.. on the left rail,
// 1001.. on the right.
std::vector<Seg> ladder(int rungs, double spacing, double width) {
    std::vector<Seg> s;
    for (int i = 0; i < rungs; ++i) {
        const double y = i * spacing;
        s.push_back({1 + i, 1001 + i, {0, y}, {width, y}});
        if (i + 1 < rungs) {
            s.push_back({1 + i, 2 + i, {0, y}, {0, y + spacing}});
            s.push_back({1001 + i, 1002 + i, {width, y}, {width, y + spacing}});
        }
    }
    return s;
}

// The greedy chain of the test: from every segment, extend both ends by the
// longest unused neighbour until none is left; the longest such chain.
double greedyChain(const std::vector<Seg>& segs) {
    double best = 0;
    for (size_t f = 0; f < segs.size(); ++f) {
        std::set<size_t> used{f};
        int ends[2] = {segs[f].a, segs[f].b};
        double length = dist(segs[f].p, segs[f].q);
        for (int side = 0; side < 2; ++side)
            for (;;) {
                size_t pick = segs.size();
                double longest = -1;
                for (size_t i = 0; i < segs.size(); ++i) {
                    if (used.count(i) || (segs[i].a != ends[side] && segs[i].b != ends[side])) continue;
                    const double l = dist(segs[i].p, segs[i].q);
                    if (l > longest) longest = l, pick = i;
                }
                if (pick == segs.size()) break;
                used.insert(pick);
                length += longest;
                ends[side] = segs[pick].a == ends[side] ? segs[pick].b : segs[pick].a;
            }
        best = std::max(best, length);
    }
    return best;
}

TEST_F(TourMarkerTest, LongestPartsAreNeverShorterThanAGreedyChain) {
    for (int rungs : {2, 3, 5, 8}) {
        SCOPED_TRACE(rungs);
        const auto segs = ladder(rungs, 60, 45);
        load(marker, segs);
        std::unique_ptr<std::vector<StreetShape>> parts(marker.longestParts(nullptr));
        ASSERT_TRUE(parts);
        ASSERT_EQ(parts->size(), 1u);
        // Simplifying a chain of straight pieces keeps its corners.
        EXPECT_GE(parts->at(0).length(), greedyChain(segs) - 1e-6);
        double all = 0;
        for (const Seg& s : segs) all += dist(s.p, s.q);
        EXPECT_LE(parts->at(0).length(), all + 1e-6);
    }
}

TEST_F(TourMarkerTest, LongestPartsPerConnectedPart) {
    // A ring of 400, a line of 90 (too short) and a line of 300 far away.
    load(marker, {{1, 2, {0, 0}, {100, 0}},
                  {2, 3, {100, 0}, {100, 100}},
                  {3, 4, {100, 100}, {0, 100}},
                  {4, 1, {0, 100}, {0, 0}},
                  {10, 11, {1000, 0}, {1090, 0}},
                  {20, 21, {0, 2000}, {150, 2000}},
                  {21, 22, {150, 2000}, {300, 2000}}});
    std::unique_ptr<std::vector<StreetShape>> parts(marker.longestParts(nullptr));
    ASSERT_TRUE(parts);
    ASSERT_EQ(parts->size(), 2u);
    EXPECT_NEAR(parts->at(0).length(), 400, 1e-9);  // the whole ring, in the order found
    EXPECT_NEAR(parts->at(1).length(), 300, 1e-9);
    // A part longer than 100 whose longest chain is not: a star of three 40s.
    load(marker, {{1, 2, {0, 0}, {40, 0}}, {1, 3, {0, 0}, {0, 40}}, {1, 4, {0, 0}, {-40, 0}}});
    parts.reset(marker.longestParts(nullptr));
    ASSERT_TRUE(parts);
    EXPECT_TRUE(parts->empty());
}

TEST_F(TourMarkerTest, CancellingTheSearchEndsWithin100Milliseconds) {
    load(marker, ladder(500, 60, 45));
    QProgressDialog dialog;
    QElapsedTimer sinceCancel;
    // Cancels as soon as the chain search of the first part has begun (it
    // sets the part's node count as the maximum).
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, [&] {
        if (!sinceCancel.isValid() && dialog.labelText().startsWith(QStringLiteral("Untersuche")) &&
            dialog.maximum() > 0) {
            dialog.cancel();
            sinceCancel.start();
        }
    });
    poll.start(0);
    std::unique_ptr<std::vector<StreetShape>> parts(marker.longestParts(&dialog));
    if (!sinceCancel.isValid()) GTEST_SKIP() << "the search ended before the cancel";
    EXPECT_LT(sinceCancel.elapsed(), 100);
    EXPECT_FALSE(parts);
}

// The demo town's product, built once.
class DemoRoutes : public testing::Test {
protected:
    static void SetUpTestSuite() {
        test::ensureApplication();
        dir_ = new test::TempDir;
        demo::Options options;
        options.size = 64;
        ok_ = demo::writeFeatureFiles(QString::fromStdString(dir_->path()), options, nullptr);
    }
    static void TearDownTestSuite() {
        delete dir_;
        dir_ = nullptr;
    }
    void SetUp() override {
        ASSERT_TRUE(ok_);
        manager = std::make_unique<FeatureManager>(false);
        manager->setDataFolder(QString::fromStdString(dir_->path()));
        ASSERT_TRUE(manager->readConfig());
        ASSERT_TRUE(manager->openDatabase());
    }
    // The relation id of a route reference, from the database.
    int relation(const char* reference) {
        std::unique_ptr<SQLDataSet> row(manager->connection()->query(
            (std::string("SELECT relation_Id FROM RouteRelations WHERE reference = '") + reference + "'")
                .c_str()));
        return row && !row->isEof() ? row->getInt(0) : 0;
    }
    static test::TempDir* dir_;
    static bool ok_;
    std::unique_ptr<FeatureManager> manager;
};

test::TempDir* DemoRoutes::dir_ = nullptr;
bool DemoRoutes::ok_ = false;

TEST_F(DemoRoutes, TheHikingRouteLoadsWithItsBranchAndGap) {
    TourMarker& m = *manager->tourMarker();
    const int bw = relation("BW");
    ASSERT_GT(bw, 1);
    m.showRelation(bw);
    m.showRelation(bw);  // still pending: no second worker
    EXPECT_LE(m.workerCount(), 1);
    // Five pieces: the main line cut at the branch, the branch, and the piece beyond the gap.
    EXPECT_EQ(m.segmentCount(), 5);
    EXPECT_TRUE(m.data()->loaded);
    m.joinAll();
    // The branch node keeps three segments apart; the piece after it joins the line's end.
    EXPECT_EQ(m.segmentCount(), 4);
    std::unique_ptr<std::vector<StreetShape>> parts(m.longestParts(nullptr));
    ASSERT_TRUE(parts);
    EXPECT_EQ(parts->size(), 2u);  // the branched line and the piece beyond the gap
    // Marking it again after it loaded loads it again.
    m.showRelation(bw);
    EXPECT_EQ(m.data()->pendingId, std::uint32_t(bw));
    EXPECT_EQ(m.segmentCount(), 5);
}

// Node ids of current extracts need more than 32 bits: segments that meet at
// node 2^32 + 7 join there, and the segment at node 7 stays apart from them
// (its own pair joins at node 11).
TEST_F(DemoRoutes, SegmentsJoinByTheirWholeNodeIds) {
    const std::int64_t high = (std::int64_t(1) << 32) + 7;
    {
        SQLiteConnection db;
        db.setPath((dir_->path() + "/Features/FeatureData.dbc").c_str());
        ASSERT_TRUE(db.open());
        std::unique_ptr<SQLPreparedCommand> street(
            db.prepare("INSERT INTO FeatureStreet (NameID, VecData, OSM_Way_ID, startpoint_id, endpoint_id) "
                       "VALUES (0,?,?,?,?)"));
        std::unique_ptr<SQLPreparedCommand> member(db.prepare("INSERT INTO RelationMember VALUES (4242, ?)"));
        ASSERT_TRUE(street && member);
        const struct { std::int64_t from, to; } segments[] = {{5, high}, {high, 9}, {7, 11}, {11, 13}};
        std::int64_t way = 9000000001;
        for (const auto& s : segments) {
            StreetShape shape;
            shape.addPoint(P2D(double(way % 10) * 100, 0));
            shape.addPoint(P2D(double(way % 10) * 100 + 50, 50));
            const std::vector<std::uint8_t> blob = shape.toBlob();
            street->reset();
            street->bindBlob(0, blob.data(), int(blob.size()));
            street->bindInt64(1, way);
            street->bindInt64(2, s.from);
            street->bindInt64(3, s.to);
            ASSERT_TRUE(street->execute());
            member->reset();
            member->bindInt64(0, way++);
            ASSERT_TRUE(member->execute());
        }
    }
    TourMarker& m = *manager->tourMarker();
    m.showRelation(4242);
    ASSERT_EQ(m.segmentCount(), 4);
    std::set<std::pair<std::int64_t, std::int64_t>> ends;
    for (const TMShape* s : m.data()->list) ends.emplace(s->startId, s->endId);
    EXPECT_TRUE(ends.count({5, high}));
    m.joinAll();
    EXPECT_EQ(m.segmentCount(), 2);
}

TEST_F(DemoRoutes, AStaleResultIsDroppedAndAnEmptyOneEndsTheWait) {
    TourMarker& m = *manager->tourMarker();
    m.showRelation(relation("GR"));
    m.showRelation(999999);  // no members: an empty result
    EXPECT_EQ(m.segmentCount(), 0);
    EXPECT_TRUE(m.data()->loaded);
    // The ring's result came first or later; either way it was not taken.
    test::ensureApplication()->processEvents();
    EXPECT_TRUE(m.data()->drawList.isEmpty());
}

TEST_F(DemoRoutes, AProductSwitchWhileARouteLoadsEndsCleanly) {
    TourMarker& m = *manager->tourMarker();
    m.showRelation(relation("GR"));
    manager->reload();  // the switch closes the database the worker reads
    // The load still ends (possibly empty), and a new one works on the new database.
    m.waitForLoad();
    EXPECT_EQ(m.data()->pendingId, 0u);
    manager->setDataFolder(QString::fromStdString(dir_->path()));
    manager->reload();
    const int gr = relation("GR");
    std::unique_ptr<SQLDataSet> rows(
        manager->connection()->query(("SELECT COUNT(*) FROM FeatureStreet WHERE OSM_Way_ID IN (SELECT ref "
                                      "FROM RelationMember WHERE relation_Id = " +
                                      std::to_string(gr) + ")")
                                         .c_str()));
    ASSERT_TRUE(rows && !rows->isEof());
    const int pieces = rows->getInt(0);
    rows.reset();
    EXPECT_GT(pieces, 3);
    m.showRelation(gr);
    EXPECT_EQ(m.segmentCount(), pieces);
}

}  // namespace
