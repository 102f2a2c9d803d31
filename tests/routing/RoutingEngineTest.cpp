// The routing controller over a hand-drawn road graph: segments joined into
// the routed line with their route points, partial recomputation, failures,
// cancel, the undo step per computation and write/load round trips.
#include <QGuiApplication>

#include "tests/routing/EngineFixture.h"
#include "tests/support/TempHome.h"

namespace {

// One application (the numbered flags draw text: a GUI application on Qt's
// offscreen platform), a temporary home for the app-data folder and the
// undo stack, for every test of the program.
class CoreEnvironment : public ::testing::Environment {
public:
    void SetUp() override {
        home_ = new test::TempHome();
        static int argc = 1;
        static char name[] = "test_routing";
        static char* argv[] = {name, nullptr};
        if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
        if (!QCoreApplication::instance()) new QGuiApplication(argc, argv);
        stackParent_ = new QObject();
        QtUndoStack::instance(stackParent_);
    }
    void TearDown() override {
        delete stackParent_;
        delete home_;
    }

private:
    test::TempHome* home_ = nullptr;
    QObject* stackParent_ = nullptr;
};

[[maybe_unused]] ::testing::Environment* const env = ::testing::AddGlobalTestEnvironment(new CoreEnvironment);

}  // namespace

using namespace enginetest;

class RoutingEngineTest : public EngineTest {};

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
    receiver_.deliver();
    EXPECT_EQ(receiver_.kinds, (std::vector<int>{2, 3, 3, 1}));
    EXPECT_EQ(undoCount(), 1);
    // The search thread of the last segment is joined with its route.
    EXPECT_FALSE(engine_.router().holdsThread());

    // Moving C recomputes only the segment into it; one more undo step.
    engine_.points[2].set2DPosition(F);
    invalidate(1);
    receiver_.forget();
    engine_.computeRoute();
    receiver_.deliver();
    EXPECT_EQ(receiver_.count(3), 1);
    EXPECT_EQ(path_.pointCount(), 9);
    EXPECT_NEAR(line().back().x, 2900.0, 1e-6);
    EXPECT_EQ(undoCount(), 2);

    // Rerouting recomputes valid segments too.
    receiver_.forget();
    engine_.rerouteAll();
    receiver_.deliver();
    EXPECT_EQ(receiver_.count(3), 2);
}

TEST_F(RoutingEngineTest, FewerThanTwoPointsEmptyTheLineWithoutEvents) {
    for (const std::vector<P2D>& positions : {std::vector<P2D>{}, std::vector<P2D>{A}}) {
        setPoints({A, B});
        engine_.computeRoute();
        ASSERT_EQ(path_.pointCount(), 5);
        setPoints(positions);
        receiver_.forget();
        engine_.computeRoute();
        receiver_.deliver();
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
    // The earlier computations' last events are still queued when a router
    // answered before the first wait: delivered here, not counted below.
    receiver_.forget();
    engine_.computeRoute();
    receiver_.deliver();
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
        receiver_.forget();
        const int undoBefore = undoCount();
        engine_.computeRoute();
        receiver_.deliver();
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

// The cancel and the result are ordered: a cancel handled after the search
// has stored its route, but before the controller took it, still keeps the
// segment out of the line - with the search slowed (another thread holds the
// database until the segment's event came) and running free.
TEST_F(RoutingEngineTest, ACancelAfterTheSearchEndedStillDropsItsSegment) {
    for (const bool slowed : {true, false}) {
        SCOPED_TRACE(slowed ? "search slowed" : "search free");
        setPoints({A, B, C});
        engine_.computeRoute();
        expectPoints(line(), join({kAB, kBC}));
        invalidate(1);
        int status = 0;
        auto cancelOnceFound = [&] {
            // The search ends on its own; the cancel comes after its code.
            while ((status = engine_.router().isFinished()) == 0) std::this_thread::yield();
            engine_.cancel();
        };
        if (slowed) {
            computeHeld(cancelOnceFound);
        } else {
            receiver_.onKind = [&](int kind) {
                if (kind == 3) cancelOnceFound();
            };
            engine_.computeRoute();
            receiver_.onKind = nullptr;
        }
        EXPECT_EQ(status, 1);  // the route was found, and is dropped all the same
        EXPECT_FALSE(engine_.noRoute());
        EXPECT_FALSE(engine_.isBusy());
        EXPECT_FALSE(engine_.point(1)->outgoingValid);
        expectPoints(line(), kAB);
        // The next computation takes the segment up.
        engine_.computeRoute();
        expectPoints(line(), join({kAB, kBC}));
    }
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
