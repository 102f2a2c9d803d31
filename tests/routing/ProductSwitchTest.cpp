// The product switch over the generated product set: the feature manager's
// reload takes the loader, both search engines and the router, through the
// hooks they installed, to the demo product (both databases), the West
// product (its town 2.5 km west, no second database) and the live product
// (no feature data: nothing runs, routes go online), and back; a switch
// while a route search, a search and a route-marker load still run on their
// threads ends them before the connection closes.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEvent>
#include <QFile>

#include <sqlite3.h>

#include <algorithm>
#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "LCGeoObj/Path.h"
#include "UtilsLib/SQLiteConnection.h"
#include "app/mapservices/LCRegistry.h"
#include "coords/CoordManager.h"
#include "features/FeatureManager.h"
#include "features/FeatureSet.h"
#include "features/TourMarker.h"
#include "routing/RoutingEngine.h"
#include "search/SearchEngine.h"
#include "search/SearchEngineV6.h"
#include "tests/routing/OnlineService.h"
#include "tests/support/TestData.h"
#include "tools/demodata/DemoData.h"

namespace {

// Waits, handling events, until the condition holds (at most a minute).
bool until(const std::function<bool()>& condition) {
    QElapsedTimer t;
    t.start();
    while (!condition()) {
        if (t.elapsed() > 60000) return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        std::this_thread::yield();
    }
    return true;
}

// Every statement run on a watched connection, on whatever thread.
class StatementLog {
public:
    static StatementLog& instance() {
        static auto* log = new StatementLog;  // outlives every connection
        return *log;
    }
    void watch(SQLiteConnection* connection) {
        if (connection)
            sqlite3_trace_v2(connection->handle(), SQLITE_TRACE_STMT, &StatementLog::onStatement, this);
    }
    void clear() {
        std::lock_guard<std::mutex> lock(mutex_);
        sql_.clear();
    }
    // Statements naming the text, letter case aside.
    int count(std::string needle) {
        std::transform(needle.begin(), needle.end(), needle.begin(), ::tolower);
        std::lock_guard<std::mutex> lock(mutex_);
        return int(std::count_if(sql_.begin(), sql_.end(),
                                 [&](const std::string& s) { return s.find(needle) != std::string::npos; }));
    }
    int total() {
        std::lock_guard<std::mutex> lock(mutex_);
        return int(sql_.size());
    }

private:
    static int onStatement(unsigned, void* context, void* statement, void*) {
        auto* log = static_cast<StatementLog*>(context);
        const char* text = sqlite3_sql(static_cast<sqlite3_stmt*>(statement));
        std::string lower = text ? text : "";
        std::transform(lower.begin(), lower.end(), lower.begin(), ::tolower);
        std::lock_guard<std::mutex> lock(log->mutex_);
        log->sql_.push_back(std::move(lower));
        return 0;
    }
    std::mutex mutex_;
    std::vector<std::string> sql_;
};

// The ids of the finished searches of both engines.
class Finished : public QObject {
public:
    std::set<int> v2, v6;
    bool event(QEvent* e) override {
        if (e->type() == SearchEngineEventV6::EventType) {
            v6.insert(static_cast<SearchEngineEventV6*>(e)->requestId());
            return true;
        }
        if (e->type() == SearchEngineEvent::EventType) {
            v2.insert(static_cast<SearchEngineEvent*>(e)->requestId());
            return true;
        }
        return QObject::event(e);
    }
};

// Counts the controller's "computation started a segment" events and runs
// a handler on the first.
class RouteEvents : public QObject {
public:
    std::function<void()> onFirstSegment;
    bool event(QEvent* e) override {
        if (e->type() != static_cast<QEvent::Type>(RoutingEngineEvent::kType)) return QObject::event(e);
        if (static_cast<RoutingEngineEvent*>(e)->kind == 3 && onFirstSegment) {
            auto handler = std::move(onFirstSegment);
            onFirstSegment = nullptr;
            handler();
        }
        return true;
    }
};

// The demo town's centre in grid metres; the West product's lies
// kWestTownShift east of it.
const P2D kDemoCentre((demo::kAreaWest + demo::kAreaEast) / 2, (demo::kAreaSouth + demo::kAreaNorth) / 2);

struct ProductSet {
    ProductSet() {
        demo::Options options;
        options.size = 64;
        QString text;
        if (!demo::writeProductSet(QString::fromStdString(dir.path()), options, &set, &text))
            error = text.toStdString();
        // The demo product scales heights; the West product's file does not.
        QFile cfg(set.demo + "/features/features.cfg");
        if (!cfg.open(QIODevice::Append) || cfg.write("ZSCALEFACTOR\n3\n") < 0) error = "features.cfg";
    }
    test::TempDir dir;
    demo::ProductSet set;
    std::string error;
};

ProductSet& products() {
    static ProductSet p;
    return p;
}

class ProductSwitch : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_EQ(products().error, "");
        CoordManager* cm = CoordManager::instance();
        cm->reset();
        cm->system2D = csGK;
        cm->zone2D = demo::kGKZone;
        features = FeatureManager::instance();
        search::installServiceHooks(features);
        engine.installServiceHooks();
        engine.setReceiver(&routeEvents);
        features->setDataFolder(products().set.demo);
        ASSERT_TRUE(features->readConfig());
        ASSERT_TRUE(features->openDatabase());
        engine.initLocalRouting();
        StatementLog::instance().watch(features->connection());
        // Without feature data the controller asks the loopback server.
        apptest::trustLoopbackCertificate();
        LCRegistry::instance().setValue("Web/GuidanceServer", server.origin().toStdString());
        LCRegistry::instance().setValue("Keys/GuidanceService", "K1");
        LCRegistry::instance().setRemoteService(&service);
    }
    void TearDown() override {
        LCRegistry::instance().setRemoteService(nullptr);
        features->removeServiceHooks(10);
        features->removeServiceHooks(20);
        SearchEngine::instance()->close();
        SearchEngineV6::instance()->stop();
    }

    // The switch as the product layer makes it.
    void switchTo(const QString& folder) {
        features->setStreetNamesVisible(true);
        features->setDataFolder(folder);
        features->reload();
        StatementLog::instance().watch(features->connection());
    }

    // The loader fills the cells round a grid position; true when it loaded
    // features there.
    bool loaderFills(const P2D& at) {
        features->setViewBox(BBox2D(P2D(at.x - 400, at.y - 400), P2D(at.x + 400, at.y + 400)));
        features->requestCells();
        std::vector<FeatureSet*> sets;
        for (TreeID id : features->wantedCells()) sets.push_back(features->getCell(id));
        if (sets.empty() || !until([&] {
                return std::all_of(sets.begin(), sets.end(),
                                   [](FeatureSet* s) { return s && s->isLoaded(); });
            }))
            return false;
        int lists = 0;
        for (FeatureSet* s : sets) lists += s->listCount();
        return lists > 0;
    }

    // The place "Glidorf" found by the older engine: its grid position.
    std::vector<P2D> placesV2(const char* text) {
        auto* onlyPlaces = new SearchParameters;  // the engine takes it over
        onlyPlaces->kind = 1;
        int id = 0;
        PlaceSearchResult* out = nullptr;
        SearchEngine* v2 = SearchEngine::instance();
        v2->searchPlace(id, text, onlyPlaces, &out, &finished);
        std::vector<P2D> at;
        if (!until([&] { return finished.v2.count(id) != 0; }) ||
            !v2->searchPlace(id, nullptr, nullptr, &out, &finished))
            return at;
        std::unique_ptr<PlaceSearchResult> owned(out);
        for (const auto& m : owned->items) at.emplace_back(m.x, m.y);
        return at;
    }

    std::vector<std::string> citiesV6(const char* text) {
        unsigned id = 0;
        FastPlaceResultList* out = nullptr;
        SearchEngineV6* v6 = SearchEngineV6::instance();
        v6->fastSearchCity(&id, QString::fromLatin1(text), &out, &finished);
        std::vector<std::string> names;
        if (!until([&] { return finished.v6.count(int(id)) != 0; }) ||
            !v6->fastSearchCity(&id, QString(), &out, &finished))
            return names;
        std::unique_ptr<FastPlaceResultList> owned(out);
        for (const FastPlaceResult& r : *owned) names.push_back(r.name);
        return names;
    }

    // The route points along the town's Hauptstraße (the grid's southern
    // street, 500 m south of the centre): 300 m west and 300 m east of the
    // centre, both 15 m north of the street.
    void pointsAlongHauptstrasse(const P2D& centre) {
        engine.loadFromPath(&line);
        engine.points.clear();
        for (double dx : {-300.0, 300.0}) {
            RoutePoint r;
            r.set2DPosition(P2D(centre.x + dx, centre.y - 485));
            engine.points.push_back(r);
        }
    }
    // Their route: the routed line in grid metres.
    std::vector<P2D> routeAlongHauptstrasse(const P2D& centre) {
        pointsAlongHauptstrasse(centre);
        engine.computeRoute();
        std::vector<P2D> out;
        for (int i = 0; i < line.pointCount(); ++i)
            out.push_back(CoordManager::instance()->addOrigin(line.point(i)->get2DPosition()));
        return out;
    }

    // The line runs from the first route point to its foot on the street,
    // along the street eastwards and up to the second route point.
    static void expectHauptstrasse(const std::vector<P2D>& route, const P2D& centre) {
        ASSERT_GE(route.size(), 4u);
        EXPECT_NEAR(route.front().x, centre.x - 300, 0.01);
        EXPECT_NEAR(route.front().y, centre.y - 485, 0.01);
        EXPECT_NEAR(route.back().x, centre.x + 300, 0.01);
        EXPECT_NEAR(route.back().y, centre.y - 485, 0.01);
        for (std::size_t i = 1; i + 1 < route.size(); ++i) {
            EXPECT_NEAR(route[i].y, centre.y - 500, 0.01) << i;
            EXPECT_GE(route[i].x, route[i - 1].x - 0.01) << i;
        }
        EXPECT_NEAR(route[1].x, centre.x - 300, 0.01);
        EXPECT_NEAR(route[route.size() - 2].x, centre.x + 300, 0.01);
    }

    onlinetest::WorkerService service;  // first made, last gone
    apptest::LoopbackServer server;
    FeatureManager* features = nullptr;
    RoutingEngine engine{FeatureManager::instance()};
    RouteEvents routeEvents;
    Finished finished;
    Path line;
};

TEST_F(ProductSwitch, EveryServiceFollowsTheProductAndReturns) {
    const demo::ProductSet& set = products().set;
    struct Step {
        const char* name;
        QString folder;
        bool features, second;
        P2D centre;
    };
    const P2D west(kDemoCentre.x + demo::kWestTownShift, kDemoCentre.y);
    const Step steps[] = {{"West", set.west, true, false, west},
                          {"Live", set.live, false, false, {}},
                          {"Demo", set.demo, true, true, kDemoCentre},
                          {"West again", set.west, true, false, west}};
    for (const Step& s : steps) {
        SCOPED_TRACE(s.name);
        switchTo(s.folder);
        StatementLog::instance().clear();
        EXPECT_FALSE(features->streetNamesVisible());
        EXPECT_FLOAT_EQ(features->zScaleFactor(), 3.0f);  // only the demo's file sets it
        EXPECT_EQ(features->isLoaderRunning(), s.features);
        EXPECT_EQ(features->connection() != nullptr, s.features);
        EXPECT_EQ(SearchEngine::instance()->isRunning(), s.features);
        EXPECT_EQ(SearchEngineV6::instance()->isRunning(), s.features);
        EXPECT_EQ(engine.hasLocalRoutingData(), s.features);
        EXPECT_EQ(features->hasSecondSchema(), s.second);
        EXPECT_EQ(features->secondSchemaName(), s.second ? "secondDB" : "");
        EXPECT_EQ(features->statement(FeatureManager::SelectCellPOIsSecond) != nullptr, s.second);
        EXPECT_EQ(features->statement(FeatureManager::SelectCellShapesSecond) != nullptr, s.second);
        if (!s.features) {
            // Without features.cfg: no loader, the searches are answered
            // empty at once, the route is the routing service's.
            EXPECT_TRUE(citiesV6("Glid").empty());
            EXPECT_TRUE(engine.isOnlineOnly());
            const P2D a(kDemoCentre.x - 300, kDemoCentre.y - 485),
                b(kDemoCentre.x + 300, kDemoCentre.y - 485);
            const std::vector<P2D> online = {a, P2D(a.x, a.y + 200), P2D(b.x, b.y + 200), b};
            server.serve(onlinetest::requestPath(server, a, b), {200, onlinetest::answer(online)});
            const std::vector<P2D> route = routeAlongHauptstrasse(kDemoCentre);
            ASSERT_EQ(route.size(), online.size());
            for (std::size_t i = 0; i < route.size(); ++i) {
                EXPECT_NEAR(route[i].x, online[i].x, 0.05) << i;
                EXPECT_NEAR(route[i].y, online[i].y, 0.05) << i;
            }
            EXPECT_EQ(StatementLog::instance().total(), 0);
            continue;
        }

        EXPECT_TRUE(loaderFills(s.centre));
        // The place lies at the product's town centre (longitude, latitude;
        // 1e-4 degrees are some 10 m).
        const P2D centreGeo =
            CoordManager::instance()->convertSystemToGeo(s.centre.x, s.centre.y, csGK, demo::kGKZone);
        const std::vector<P2D> glidorf = placesV2("Glidorf");
        ASSERT_FALSE(glidorf.empty());
        for (const P2D& p : glidorf) {
            EXPECT_NEAR(p.x, centreGeo.x, 1e-4);
            EXPECT_NEAR(p.y, centreGeo.y, 1e-4);
        }
        // The current search tables only with the second database.
        const std::vector<std::string> cities = citiesV6("Glid");
        EXPECT_EQ(std::count(cities.begin(), cities.end(), "Glidorf am Glidbach") != 0, s.second);
        expectHauptstrasse(routeAlongHauptstrasse(s.centre), s.centre);
        EXPECT_FALSE(engine.noRoute());

        // Statements were watched; the second schema was named only where
        // it is attached.
        EXPECT_GT(StatementLog::instance().total(), 0);
        if (s.second)
            EXPECT_GT(StatementLog::instance().count("secondDB."), 0);
        else
            EXPECT_EQ(StatementLog::instance().count("secondDB"), 0);
    }
}

TEST_F(ProductSwitch, ASwitchWhileARouteASearchAndAMarkerLoadRunEndsThemFirst) {
    pointsAlongHauptstrasse(kDemoCentre);
    TourMarker* marker = features->tourMarker();
    SearchEngineV6* v6 = SearchEngineV6::instance();
    // Queued as the entry points queue them (these would ask the held
    // connection whether it is open).
    auto queueSearch = [&] {
        auto* r = new SearchRequestV6;
        r->type = SearchEngineV6::FastSearchCity;
        r->text = QStringLiteral("Glid");
        r->receiver = &finished;
        return v6->enqueue(r);
    };
    int running = 0, pending = 0;
    bool switched = false;

    // Another thread holds the connection: the route search, the first
    // search and the marker's load wait in their first statement until the
    // switch has begun (the loader, which has nothing to load, has left).
    std::atomic<bool> held{false};
    std::thread holder([&] {
        std::lock_guard<std::recursive_mutex> lock(features->connection()->mutex());
        held = true;
        QElapsedTimer t;
        t.start();
        while (features->isLoaderRunning() && t.elapsed() < 60000) std::this_thread::yield();
    });
    ASSERT_TRUE(until([&] { return held.load(); }));

    routeEvents.onFirstSegment = [&] {
        running = queueSearch();
        pending = queueSearch();
        marker->showRelation(101);  // the town's cycle ring
        ASSERT_TRUE(until([&] { return v6->runningId() == running; }));
        ASSERT_TRUE(v6->isPending(pending));
        ASSERT_EQ(marker->workerCount(), 1);
        ASSERT_TRUE(engine.isBusy());
        // The switch comes from an event handled during the route's wait.
        switchTo(products().set.west);
        switched = true;
    };
    engine.computeRoute();
    holder.join();
    ASSERT_TRUE(switched);

    // The computation ended without writing into the line it had.
    EXPECT_FALSE(engine.isBusy());
    EXPECT_EQ(engine.pointCount(), 0);
    EXPECT_EQ(engine.path(), nullptr);
    EXPECT_EQ(line.pointCount(), 0);
    // Both searches are answered (the one that waited on the new data);
    // the marker's worker goes away.
    EXPECT_TRUE(until([&] { return finished.v6.count(running) && finished.v6.count(pending); }));
    EXPECT_TRUE(until([&] { return marker->workerCount() == 0; }));
    // The new product's services run.
    EXPECT_TRUE(features->isLoaderRunning());
    EXPECT_TRUE(v6->isRunning());
    EXPECT_TRUE(SearchEngine::instance()->isRunning());
    const P2D west(kDemoCentre.x + demo::kWestTownShift, kDemoCentre.y);
    expectHauptstrasse(routeAlongHauptstrasse(west), west);
}

}  // namespace
