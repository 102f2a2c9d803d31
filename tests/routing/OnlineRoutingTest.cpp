// Online routing of the routing controller against the loopback server: the
// requests of the invalid segments, the answer cut to the route points, no
// route, server and connection failures, a cancelled wait and a late answer
// of an abandoned request that must not mix into the next one.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QUrl>

#include <functional>
#include <thread>

#include "LCGeoObj/Path.h"
#include "app/mapservices/LCGuidance.h"
#include "app/mapservices/LCRegistry.h"
#include "app/mapservices/LCRemoteService.h"
#include "coords/CoordManager.h"
#include "features/FeatureManager.h"
#include "routing/RoutingEngine.h"
#include "tests/routing/OnlineService.h"

namespace {

using onlinetest::WorkerService;

class FakeProgress : public RoutingProgress {
public:
    explicit FakeProgress(std::function<bool()> cancel) : cancel_(std::move(cancel)) {}
    bool wasCancelled() override { return cancel_ && cancel_(); }

private:
    std::function<bool()> cancel_;
};

// Route points in grid metres (the 2D model near 0 degrees, Mercator metres).
const P2D P0(1000, 1000), P1(3000, 1000), P2(3000, 3000);

class OnlineRoutingTest : public ::testing::Test {
protected:
    void SetUp() override {
        CoordManager* cm = CoordManager::instance();
        cm->reset();
        cm->system2D = csMERCATORMETRIC;
        cm->origin2D = P2D(40, 30);
        apptest::trustLoopbackCertificate();
        LCRegistry::instance().setValue("Web/GuidanceServer", server_.origin().toStdString());
        LCRegistry::instance().setValue("Keys/GuidanceService", "K1");
        LCRegistry::instance().setRemoteService(&service_);
        engine_.loadFromPath(&path_);
        for (const P2D& p : {P0, P1, P2}) {
            RoutePoint r;
            r.set2DPosition(p);
            engine_.points.push_back(r);
        }
        engine_.updateFlagPois();
    }
    void TearDown() override { LCRegistry::instance().setRemoteService(nullptr); }

    QString requestPath(const P2D& a, const P2D& b, int type = 0) {
        return onlinetest::requestPath(server_, a, b, type);
    }
    static QByteArray answer(const std::vector<P2D>& grid) { return onlinetest::answer(grid); }
    std::vector<P2D> line() {
        std::vector<P2D> out;
        for (int i = 0; i < path_.pointCount(); ++i)
            out.push_back(CoordManager::instance()->addOrigin(path_.point(i)->get2DPosition()));
        return out;
    }
    static void expectNear(const std::vector<P2D>& got, const std::vector<P2D>& want) {
        ASSERT_EQ(got.size(), want.size());
        for (std::size_t i = 0; i < got.size(); ++i) {
            EXPECT_NEAR(got[i].x, want[i].x, 0.05) << i;
            EXPECT_NEAR(got[i].y, want[i].y, 0.05) << i;
        }
    }

    WorkerService service_;  // first made, last gone: its workers end after the controller
    apptest::LoopbackServer server_;
    FeatureManager features_{false};  // no feature database: online
    RoutingEngine engine_{&features_};
    Path path_;
};

// The first segment's answer runs beyond both route points at its ends.
const std::vector<P2D> kLong = {P2D(900, 900), P2D(1000, 1010), P2D(2000, 1000), P2D(3000, 990),
                                P2D(3100, 1100)};
const std::vector<P2D> kCut = {P2D(1000, 1010), P2D(2000, 1000), P2D(3000, 990)};
const std::vector<P2D> kSecond = {P2D(3000, 1000), P2D(3000, 3000)};

}  // namespace

TEST_F(OnlineRoutingTest, AnswersFailuresAndUntrustedShapes) {
    using Reply = apptest::LoopbackServer::Reply;
    struct Case {
        const char* what;
        Reply first;
        bool noRoute;
        std::vector<P2D> line;
    };
    // A latitude beyond the pole among good points.
    Reply outOfRange{200,
                     apptest::LoopbackServer::routeAnswer({{0.009, 0.009}, {95.0, 0.01}, {0.009, 0.027}})};
    const Case cases[] = {
        {"a route cut to the route points",
         {200, answer(kLong)},
         false,
         {kCut[0], kCut[1], kCut[2], kSecond[0], kSecond[1]}},
        {"no route", {200, QByteArray("{\"shape\":[]}")}, true, kSecond},
        {"one point", {200, answer({P0})}, true, kSecond},
        {"server error", {500, QByteArray("{}")}, true, kSecond},
        {"a position off the globe", outOfRange, true, kSecond},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        server_.serve(requestPath(P0, P1), c.first);
        server_.serve(requestPath(P1, P2), {200, answer(kSecond)});
        const int requestsBefore = int(server_.requests().size());
        engine_.rerouteAll();
        EXPECT_FALSE(engine_.isBusy());
        EXPECT_EQ(engine_.noRoute(), c.noRoute);
        expectNear(line(), c.line);
        EXPECT_EQ(engine_.point(0)->outgoingValid, !c.noRoute);
        // One request per invalid segment, each with two locations.
        ASSERT_EQ(int(server_.requests().size()), requestsBefore + 2);
        EXPECT_EQ(server_.requests()[requestsBefore], requestPath(P0, P1));
        EXPECT_EQ(server_.requests()[requestsBefore + 1], requestPath(P1, P2));
    }
    // Valid segments are reused without a request.
    const int requestsBefore = int(server_.requests().size());
    engine_.computeRoute();
    EXPECT_EQ(int(server_.requests().size()), requestsBefore + 1);
}

TEST_F(OnlineRoutingTest, RouteTypesAndARefusedConnection) {
    for (int type : {0, 1, 2}) {
        engine_.onlineRouteType = type;
        server_.serve(requestPath(P0, P1, type), {200, answer(kLong)});
        server_.serve(requestPath(P1, P2, type), {200, answer(kSecond)});
        engine_.rerouteAll();
        EXPECT_FALSE(engine_.noRoute()) << type;
    }
    EXPECT_TRUE(server_.requests().back().contains(QStringLiteral("routeType=fastest")));
    // Nobody listens on port 1.
    LCRegistry::instance().setValue("Web/GuidanceServer", "https://127.0.0.1:1");
    engine_.rerouteAll();
    EXPECT_TRUE(engine_.noRoute());
    EXPECT_EQ(path_.pointCount(), 0);
    EXPECT_FALSE(engine_.isBusy());
}

TEST_F(OnlineRoutingTest, CancelEndsTheWaitForAnAnswerThatNeverComes) {
    apptest::LoopbackServer::Reply held;
    held.hold = true;
    server_.serve(requestPath(P0, P1), held);
    server_.serve(requestPath(P1, P2), {200, answer(kSecond)});
    int polls = 0;
    engine_.setProgressFactory([&] { return std::make_unique<FakeProgress>([&] { return ++polls >= 3; }); });
    engine_.rerouteAll();
    EXPECT_GE(polls, 3);
    EXPECT_FALSE(engine_.noRoute());
    EXPECT_FALSE(engine_.isBusy());
    EXPECT_FALSE(engine_.point(0)->outgoingValid);
    EXPECT_FALSE(engine_.point(1)->outgoingValid);  // abandoned at once after the cancel
    EXPECT_EQ(path_.pointCount(), 0);
    // The held download itself ended with the cancel, not with its time
    // limit (as does the next segment's, abandoned at once).
    ASSERT_FALSE(service_.responses.empty());
    for (const auto& response : service_.responses) {
        QDeadlineTimer deadline(60000);
        while (response->outcome() == 0 && !deadline.hasExpired())
            QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents, 10);
        EXPECT_EQ(response->outcome(), LCEvent::Cancelled);
    }
}

TEST_F(OnlineRoutingTest, AProductSwitchDuringTheWaitEndsItWithoutWriting) {
    apptest::LoopbackServer::Reply held;
    held.hold = true;
    server_.serve(requestPath(P0, P1), held);
    engine_.installServiceHooks();
    // The switch comes from an event handled while the answer is awaited.
    int polls = 0;
    engine_.setProgressFactory([&] {
        return std::make_unique<FakeProgress>([&] {
            if (++polls == 3) features_.reload();
            return false;
        });
    });
    engine_.rerouteAll();
    EXPECT_EQ(polls, 3);  // the wait ended with the switch
    EXPECT_FALSE(engine_.isBusy());
    EXPECT_EQ(engine_.pointCount(), 0);
    EXPECT_EQ(engine_.path(), nullptr);
    EXPECT_EQ(path_.pointCount(), 0);
    features_.removeServiceHooks(10);
}

TEST_F(OnlineRoutingTest, ALateAnswerOfAnAbandonedRequestIsDropped) {
    // The first request's answer comes slowly; the user cancels at once.
    apptest::LoopbackServer::Reply slow{200, answer({P2D(5000, 5000), P2D(6000, 6000)})};
    slow.pieces = 2;
    slow.pauseMs = 200;
    server_.serve(requestPath(P0, P1), slow);
    engine_.points.pop_back();
    engine_.updateFlagPois();
    engine_.setProgressFactory([] { return std::make_unique<FakeProgress>([] { return true; }); });
    engine_.rerouteAll();
    EXPECT_FALSE(engine_.point(0)->outgoingValid);

    // The next request is never answered; while it waits the late answer
    // comes and must be dropped, then the user cancels.
    engine_.onlineRouteType = 1;
    apptest::LoopbackServer::Reply held;
    held.hold = true;
    server_.serve(requestPath(P0, P1, 1), held);
    engine_.setProgressFactory(
        [&] { return std::make_unique<FakeProgress>([&] { return engine_.droppedAnswers() >= 1; }); });
    engine_.computeRoute();
    EXPECT_EQ(engine_.droppedAnswers(), 1);
    EXPECT_FALSE(engine_.point(0)->outgoingValid);
    EXPECT_TRUE(engine_.point(0)->segment.empty());
    EXPECT_EQ(path_.pointCount(), 0);
    EXPECT_FALSE(engine_.noRoute());
}
