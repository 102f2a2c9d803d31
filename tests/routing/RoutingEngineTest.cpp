// The routing controller over a hand-drawn road graph: segments joined into
// the routed line with their route points, partial recomputation, failures,
// cancel, the undo step per computation and write/load round trips.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QObject>
#include <QUndoStack>

#include <atomic>
#include <functional>
#include <thread>

#include "LCGeoObj/Path.h"
#include "UtilsLib/QtUndoStack.h"
#include "coords/CoordManager.h"
#include "features/FeatureManager.h"
#include "routing/RoutingEngine.h"
#include "tests/routing/GraphFixture.h"

using test::GraphDb;
using test::TestEdge;
using test::TestNode;

namespace {

class CoreEnvironment : public ::testing::Environment {
public:
    void SetUp() override {
        static int argc = 1;
        static char name[] = "test_routing";
        static char* argv[] = {name, nullptr};
        if (!QCoreApplication::instance()) new QCoreApplication(argc, argv);
        stackParent_ = new QObject();
        QtUndoStack::instance(stackParent_);
    }
    void TearDown() override { delete stackParent_; }

private:
    QObject* stackParent_ = nullptr;
};

[[maybe_unused]] ::testing::Environment* const env = ::testing::AddGlobalTestEnvironment(new CoreEnvironment);

// Collects the kinds of the progress events and runs a handler on each.
class Receiver : public QObject {
public:
    std::vector<int> kinds;  // without the progress kind 0
    std::function<void(int)> onKind;
    bool event(QEvent* e) override {
        if (e->type() != static_cast<QEvent::Type>(RoutingEngineEvent::kType)) return QObject::event(e);
        const int kind = static_cast<RoutingEngineEvent*>(e)->kind;
        if (kind != 0) kinds.push_back(kind);
        if (onKind) onKind(kind);
        return true;
    }
    int count(int kind) const { return int(std::count(kinds.begin(), kinds.end(), kind)); }
};

// A chain of streets along y = 100 and an island far north-east:
//
//   1 --(700)-- 2 ---- 3 ---- 4          6 ---- 7
//  100        1100   2100   3100      3500    3900 (y 3500)
//
// Edge 1-2 has a shape point at x 700. The points A, B, C lie 20 m north of
// the chain, so their feet are (300,100), (1600,100), (2600,100): A to B
// runs (300) (700) (1100) (1100) (1600), 5 points and 1300 m; B to C runs
// (1600) (2100) (2100) (2600), 4 points and 1000 m. D1 and D2 lie on the
// island's one edge (no route from the chain; between them 2 points).
const P2D A(300, 120), B(1600, 120), C(2600, 120), F(2900, 120), D1(3600, 3520), D2(3800, 3520);
const std::vector<P2D> kAB = {P2D(300, 100), P2D(700, 100), P2D(1100, 100), P2D(1100, 100), P2D(1600, 100)};
const std::vector<P2D> kBC = {P2D(1600, 100), P2D(2100, 100), P2D(2100, 100), P2D(2600, 100)};
// The 2D model's origin: the line holds grid positions minus it.
const P2D kOrigin(40, 30);

class RoutingEngineTest : public ::testing::Test {
protected:
    void SetUp() override {
        CoordManager* cm = CoordManager::instance();
        cm->reset();
        cm->system2D = csMERCATORMETRIC;
        cm->origin2D = kOrigin;

        GraphDb db;
        db.add(
            {{1, 100, 100}, {2, 1100, 100}, {3, 2100, 100}, {4, 3100, 100}, {6, 3500, 3500}, {7, 3900, 3500}},
            {{1, 1, 2, {P2D(700, 100)}}, {2, 2, 3}, {3, 3, 4}, {6, 6, 7}});
        const QString folder = QString::fromStdString(dir_.path());
        QDir(folder).mkpath(QStringLiteral("Features"));
        QDir(folder).mkpath(QStringLiteral("features"));
        ASSERT_TRUE(QFile::copy(QString::fromStdString(db.path()), folder + "/Features/FeatureData.dbc"));
        test::writeFile(dir_.file("features/features.cfg"), "BBOX\n0 0 4096 4096\nDEFLEVEL\n2\n");
        features_.setDataFolder(folder);
        ASSERT_TRUE(features_.readConfig());
        ASSERT_TRUE(features_.openDatabase());
        engine_.initLocalRouting();
        engine_.setReceiver(&receiver_);
        engine_.loadFromPath(&path_);
        QtUndoStack::instance()->clear();
    }
    void TearDown() override { QtUndoStack::instance()->clear(); }

    void setPoints(const std::vector<P2D>& positions) {
        engine_.points.clear();
        for (const P2D& p : positions) {
            RoutePoint r;
            r.set2DPosition(p);
            engine_.points.push_back(r);
        }
        engine_.updateFlagPois();
    }
    // The routed line in grid metres.
    std::vector<P2D> line() {
        std::vector<P2D> out;
        for (int i = 0; i < path_.pointCount(); ++i)
            out.push_back(CoordManager::instance()->addOrigin(path_.point(i)->get2DPosition()));
        return out;
    }
    std::vector<int> pathIndices() {
        std::vector<int> out;
        for (int i = 0; i < path_.routingPointCount(); ++i) out.push_back(path_.routingPoint(i).pathIndex);
        return out;
    }
    static void expectPoints(const std::vector<P2D>& got, const std::vector<P2D>& want) {
        ASSERT_EQ(got.size(), want.size());
        for (std::size_t i = 0; i < got.size(); ++i) {
            EXPECT_NEAR(got[i].x, want[i].x, 1e-6) << "point " << i;
            EXPECT_NEAR(got[i].y, want[i].y, 1e-6) << "point " << i;
        }
    }
    static std::vector<P2D> join(std::initializer_list<std::vector<P2D>> parts) {
        std::vector<P2D> out;
        for (const auto& p : parts) out.insert(out.end(), p.begin(), p.end());
        return out;
    }
    int undoCount() const { return QtUndoStack::instance()->stack()->count(); }
    void invalidate(int segment) {
        engine_.points[std::size_t(segment)].outgoingValid = false;
        engine_.points[std::size_t(segment + 1)].incomingValid = false;
    }

    // Runs a computation while another thread holds the database, so that
    // the router is still searching when the handler of the first segment
    // computed runs; the handler lets the database go, then acts.
    void computeHeld(const std::function<void()>& whileSearching) {
        std::atomic<bool> held{false}, release{false};
        std::thread holder([&] {
            std::lock_guard<std::recursive_mutex> lock(features_.connection()->mutex());
            held = true;
            while (!release) std::this_thread::yield();
        });
        while (!held) std::this_thread::yield();
        bool first = true;
        receiver_.onKind = [&](int kind) {
            if (kind != 3 || !first) return;
            first = false;
            // The search goes on once the database is free; a cancel waits for it.
            release = true;
            whileSearching();
        };
        engine_.computeRoute();
        release = true;
        holder.join();
        receiver_.onKind = nullptr;
    }

    test::TempDir dir_;
    FeatureManager features_{false};
    RoutingEngine engine_{&features_};
    Receiver receiver_;
    Path path_;
};

}  // namespace

TEST_F(RoutingEngineTest, SegmentsJoinIntoTheLineWithTheirRoutePoints) {
    setPoints({A, B, C});
    engine_.computeRoute();
    EXPECT_FALSE(engine_.noRoute());
    EXPECT_FALSE(engine_.isBusy());
    expectPoints(line(), join({kAB, kBC}));
    EXPECT_EQ(pathIndices(), (std::vector<int>{0, 5, 8}));
    EXPECT_NEAR(engine_.point(0)->segmentLength, 1300.0, 1e-6);
    EXPECT_NEAR(engine_.point(1)->segmentLength, 1000.0, 1e-6);
    EXPECT_TRUE(engine_.point(2)->segment.empty());
    // The route points: on the route and where the user put them (2D model).
    const P2D onRoute[] = {kAB.front(), kAB.back(), kBC.back()};
    const P2D chosen[] = {A, B, C};
    for (int i = 0; i < 3; ++i) {
        const P2D want = CoordManager::instance()->subtractOrigin(onRoute[i]);
        EXPECT_NEAR(path_.routingPoint(i).position().x, want.x, 1e-4) << i;
        EXPECT_NEAR(path_.routingPoint(i).position().y, want.y, 1e-4) << i;
        const P2D user = CoordManager::instance()->subtractOrigin(chosen[i]);
        EXPECT_NEAR(path_.routingPoint(i).userPosition().x, user.x, 1e-4) << i;
        EXPECT_NEAR(path_.routingPoint(i).userPosition().y, user.y, 1e-4) << i;
    }
    QCoreApplication::processEvents();
    EXPECT_EQ(receiver_.kinds, (std::vector<int>{2, 3, 3, 1}));
    EXPECT_EQ(undoCount(), 1);

    // Moving C recomputes only the segment into it; one more undo step.
    engine_.points[2].set2DPosition(F);
    invalidate(1);
    receiver_.kinds.clear();
    engine_.computeRoute();
    QCoreApplication::processEvents();
    EXPECT_EQ(receiver_.count(3), 1);
    EXPECT_EQ(path_.pointCount(), 9);
    EXPECT_NEAR(line().back().x, 2900.0, 1e-6);
    EXPECT_EQ(undoCount(), 2);

    // Rerouting recomputes valid segments too.
    receiver_.kinds.clear();
    engine_.rerouteAll();
    QCoreApplication::processEvents();
    EXPECT_EQ(receiver_.count(3), 2);
}

TEST_F(RoutingEngineTest, FewerThanTwoPointsEmptyTheLineWithoutEvents) {
    for (const std::vector<P2D>& positions : {std::vector<P2D>{}, std::vector<P2D>{A}}) {
        setPoints({A, B});
        engine_.computeRoute();
        ASSERT_EQ(path_.pointCount(), 5);
        setPoints(positions);
        QCoreApplication::processEvents();
        receiver_.kinds.clear();
        engine_.computeRoute();
        QCoreApplication::processEvents();
        EXPECT_EQ(path_.pointCount(), 0);
        EXPECT_EQ(path_.routingPointCount(), int(positions.size()));
        EXPECT_TRUE(receiver_.kinds.empty());
        EXPECT_FALSE(engine_.isBusy());
    }
}

TEST_F(RoutingEngineTest, ASegmentWithoutRouteAddsNothingAndIsNotCounted) {
    // B to D1 has no route; D1 to D2 lies on one edge (2 points).
    setPoints({A, B, D1, D2});
    engine_.computeRoute();
    EXPECT_TRUE(engine_.noRoute());
    const std::vector<P2D> island = {P2D(3600, 3500), P2D(3800, 3500)};
    expectPoints(line(), join({kAB, island}));
    EXPECT_EQ(pathIndices(), (std::vector<int>{0, 5, 5, 6}));
    EXPECT_EQ(path_.routingPoint(2).geoPosition.x, 0.0);
    EXPECT_EQ(path_.routingPoint(2).geoPosition.y, 0.0);
    EXPECT_NEAR(path_.routingPoint(2).userPosition().x, D1.x - kOrigin.x, 1e-4);

    // A segment that had a route and then fails keeps its old geometry but
    // is not in the line: the destination's index is the line's last point.
    setPoints({A, B, C});
    engine_.computeRoute();
    ASSERT_FALSE(engine_.noRoute());
    engine_.points[2].set2DPosition(D1);
    invalidate(1);
    engine_.computeRoute();
    EXPECT_TRUE(engine_.noRoute());
    EXPECT_EQ(path_.pointCount(), 5);
    EXPECT_EQ(pathIndices(), (std::vector<int>{0, 5, 4}));
    EXPECT_EQ(path_.routingPoint(2).geoPosition.x, 0.0);

    // Loaded back, the failed segment is invalid and computed again.
    engine_.loadFromPath(&path_);
    EXPECT_TRUE(engine_.point(0)->outgoingValid);
    EXPECT_FALSE(engine_.point(1)->outgoingValid);
    EXPECT_TRUE(engine_.point(1)->segment.empty());
    engine_.points[2].set2DPosition(C);
    receiver_.kinds.clear();
    engine_.computeRoute();
    QCoreApplication::processEvents();
    EXPECT_EQ(receiver_.count(3), 1);
    expectPoints(line(), join({kAB, kBC}));
}

TEST_F(RoutingEngineTest, WriteAndLoadReproduceTheLine) {
    struct Case {
        const char* what;
        std::vector<P2D> positions;
    };
    const Case cases[] = {{"three segments", {A, B, C, F}}, {"two points", {A, C}}, {"one edge", {B, B}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        engine_.loadFromPath(&path_);
        setPoints(c.positions);
        engine_.computeRoute();
        const std::vector<P2D> written = line();
        const std::vector<int> indices = pathIndices();
        ASSERT_GE(written.size(), 2u);
        EXPECT_EQ(indices.back(), int(written.size()) - 1);

        engine_.loadFromPath(&path_);
        ASSERT_EQ(engine_.pointCount(), int(c.positions.size()));
        for (int i = 0; i < engine_.pointCount(); ++i) {
            EXPECT_NEAR(engine_.point(i)->position.x, c.positions[std::size_t(i)].x, 1e-4);
            EXPECT_NEAR(engine_.point(i)->position.y, c.positions[std::size_t(i)].y, 1e-4);
        }
        receiver_.kinds.clear();
        const int undoBefore = undoCount();
        engine_.computeRoute();
        QCoreApplication::processEvents();
        expectPoints(line(), written);
        EXPECT_EQ(pathIndices(), indices);
        EXPECT_EQ(undoCount(), undoBefore + 1);
        EXPECT_EQ(receiver_.count(3), 0);  // nothing computed again
    }
}

TEST_F(RoutingEngineTest, ParametersRoundTripThroughTheLine) {
    setPoints({A, B});
    engine_.setParameter("Typ", 6);
    engine_.setParameter("heightdifferenceOptimisation", 0);
    engine_.computeRoute();
    engine_.clearParameters();
    engine_.loadFromPath(&path_);
    EXPECT_EQ(engine_.parameters,
              (std::map<std::string, std::int32_t>{{"Typ", 6}, {"heightdifferenceOptimisation", 0}}));
}

TEST_F(RoutingEngineTest, CancelKeepsTheSegmentsBeforeAndTheNextComputationTheRest) {
    setPoints({A, B, C, F});
    engine_.computeRoute();
    const std::vector<P2D> full = line();
    ASSERT_EQ(full.size(), 5u + 4u + 2u);

    // The middle segment is computed again and cancelled while it searches;
    // the valid third segment is not appended either.
    invalidate(1);
    engine_.initLocalRouting();
    computeHeld([&] { engine_.cancel(); });
    EXPECT_FALSE(engine_.noRoute());
    EXPECT_FALSE(engine_.isBusy());
    expectPoints(line(), kAB);
    EXPECT_EQ(pathIndices(), (std::vector<int>{0, 5, 5, 4}));

    // Loaded back: the cancelled and the skipped segment are not taken over.
    engine_.loadFromPath(&path_);
    EXPECT_TRUE(engine_.point(0)->outgoingValid);
    EXPECT_FALSE(engine_.point(1)->outgoingValid);
    EXPECT_FALSE(engine_.point(2)->outgoingValid);
    receiver_.kinds.clear();
    engine_.computeRoute();
    expectPoints(line(), full);
}

TEST_F(RoutingEngineTest, ANestedComputationReturnsAtOnce) {
    setPoints({A, B, C});
    engine_.computeRoute();
    const int undoBefore = undoCount();
    invalidate(0);
    int nestedUndo = -1;
    computeHeld([&] {
        engine_.computeRoute();
        nestedUndo = undoCount();
    });
    EXPECT_EQ(nestedUndo, undoBefore + 1);  // only the outer computation's step
    expectPoints(line(), join({kAB, kBC}));
}

TEST_F(RoutingEngineTest, ReloadThroughTheFeatureManagerDropsTheRoute) {
    setPoints({A, B});
    engine_.computeRoute();
    engine_.installServiceHooks();
    features_.reload();
    EXPECT_EQ(engine_.pointCount(), 0);
    EXPECT_EQ(engine_.path(), nullptr);
    EXPECT_FALSE(path_.isEditedByRouting());
    EXPECT_EQ(path_.pointCount(), 5);  // the line keeps what was written
    ASSERT_TRUE(engine_.hasLocalRoutingData());
    // The router works on the reopened database.
    engine_.loadFromPath(&path_);
    setPoints({A, C});
    engine_.computeRoute();
    EXPECT_FALSE(engine_.noRoute());
    features_.removeServiceHooks(10);
}
