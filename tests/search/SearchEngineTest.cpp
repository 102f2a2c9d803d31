// The older search engine on the demo town's product: place text splitting,
// place and POI searches, POI details by polling, queue and cache limits,
// cancel and the reopening of a product switch.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QStandardPaths>

#include <algorithm>
#include <cmath>
#include <mutex>

#include "UtilsLib/SQLiteConnection.h"
#include "coords/CoordManager.h"
#include "features/Feature.h"
#include "features/FeatureLog.h"
#include "features/FeatureManager.h"
#include "features/FeaturePOIData.h"
#include "search/SearchEngine.h"
#include "search/SearchEngineV6.h"
#include "tests/search/SearchFixture.h"

namespace {

// The application object is made once and left alive for the rest of the process, so several tests
// can call this in any order. argc and argv are static because QCoreApplication keeps referring to
// them for as long as it exists.
QCoreApplication* app() {
    if (!QCoreApplication::instance()) {
        static int argc = 1;
        static char name[] = "test_search";
        static char* argv[] = {name, nullptr};
        new QCoreApplication(argc, argv);
    }
    return QCoreApplication::instance();
}

// Receiver for the finished-search events of both engines. It notes request ids in order of
// arrival and passes other events on to QObject. Ids of both engines land in one list, so a test
// that runs two engines whose ids overlap needs two receivers to tell them apart.
class Events : public QObject {
public:
    std::vector<int> ids;
    bool event(QEvent* e) override {
        // The type is compared before the cast because static_cast checks nothing at run time;
        // requestId is read only from an event of the matching class.
        if (e->type() == SearchEngineEvent::EventType) {
            ids.push_back(static_cast<SearchEngineEvent*>(e)->requestId());
            return true;
        }
        if (e->type() == SearchEngineEventV6::EventType) {
            ids.push_back(static_cast<SearchEngineEventV6*>(e)->requestId());
            return true;
        }
        return QObject::event(e);
    }
    // Ids are not removed from the list, so this stays true once an event has arrived. A second
    // wait for the same id would return at once.
    bool has(int id) const { return std::find(ids.begin(), ids.end(), id) != ids.end(); }
};

// Polls a condition while keeping this thread's event loop turning, without which events posted to
// a receiver here would not be delivered. The condition is tested before events are processed and
// is not called again once it is true, so it may itself fetch a result that is handed out once.
// After 120,000 ms it gives up and returns false, which the callers turn into a test failure
// instead of a hang.
template <class Cond>
bool until(Cond cond) {
    QElapsedTimer t;
    t.start();
    while (!cond()) {
        if (t.elapsed() > 120000) return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    }
    return true;
}

// Leading digits are read as the start of a five-digit postcode and widened to the range they can
// begin. "123" gives 12300 to 12399, and "01" gives 01000 to 01999, which as numbers is 1000 to
// 1999. A leading blank counts as a postcode of no digits, hence the full range 0 to 99999. Digits
// after the name, as in "Glidorf 7", stay part of the name.
TEST(SearchEngineV2, PlaceTextTable) {
    struct Case {
        const char* text;
        bool postcode;
        const char* name;
        int low, high;
    } cases[] = {
        {"12345", true, "", 12345, 12345},
        {"12345 Glidorf", true, "Glidorf", 12345, 12345},
        {"123", true, "", 12300, 12399},
        {"01", true, "", 1000, 1999},
        {"1067", true, "", 10670, 10679},
        {"Glidorf 7", false, "Glidorf 7", -1, -1},
        {"", false, "", -1, -1},
        {" Glidorf", true, "Glidorf", 0, 99999},
    };
    for (const Case& c : cases) {
        std::string name;
        // Both bounds start at -1, the value the table expects for texts without a postcode, so
        // those rows hold whether the function leaves the bounds alone or sets them.
        int low = -1, high = -1;
        EXPECT_EQ(SearchEngine::splitPlaceText(c.text, nullptr, 5, name, low, high), c.postcode) << c.text;
        EXPECT_EQ(name, c.name) << c.text;
        EXPECT_EQ(low, c.low) << c.text;
        EXPECT_EQ(high, c.high) << c.text;
    }
    // With mode 1 the postcode comes from the parameters' text and the name from the typed text:
    // "Glidorf" has no digits, yet the split reports a postcode and the range starts at 12346.
    SearchParameters inside;
    inside.mode = 1;
    inside.text = QStringLiteral("12346");
    std::string name;
    int low = 0, high = 0;
    EXPECT_TRUE(SearchEngine::splitPlaceText("Glidorf", &inside, 5, name, low, high));
    EXPECT_EQ(name, "Glidorf");
    EXPECT_EQ(low, 12346);
}

// Opens the shared demo product anew for each test. The engine is built here but not opened,
// because some tests need requests to wait in the queue before a worker exists; the others call
// open() themselves.
class SearchV2 : public testing::Test {
protected:
    void SetUp() override {
        app();
        product = test::SearchProduct::get();
        ASSERT_TRUE(product->error.empty()) << product->error;
        features = std::make_unique<FeatureManager>(false);
        features->setDataFolder(product->folder());
        ASSERT_TRUE(features->readConfig());
        ASSERT_TRUE(features->openDatabase());
        engine = std::make_unique<SearchEngine>(features.get());
    }
    // The engine goes first since it works on the feature manager's database. The null check
    // covers a SetUp that stopped at a failed assertion, after which TearDown still runs.
    void TearDown() override {
        engine.reset();
        if (features) features->closeDatabase();
    }
    // Runs one search through the engine's two-step protocol. The first call, with id 0, queues
    // the request, fills in the new id and returns false; after the event, a second call with that
    // id and a null text hands over the result, which the caller then owns. Callers allocate p
    // with new and neither use nor delete it afterwards.
    std::unique_ptr<PlaceSearchResult> places(const char* text, SearchParameters* p) {
        int id = 0;
        PlaceSearchResult* out = nullptr;
        EXPECT_FALSE(engine->searchPlace(id, text, p, &out, &events));
        EXPECT_TRUE(until([&] { return events.has(id); }));
        EXPECT_TRUE(engine->searchPlace(id, nullptr, nullptr, &out, &events));
        return std::unique_ptr<PlaceSearchResult>(out);
    }
    // Turns the marks into sorted texts, so comparisons do not depend on the order in which the
    // engine returns them. The fields are name, level, postcode and place; a municipality has no
    // place text, which is why its line ends with a bar, as in "Glidorf|Gemeinde|12345|".
    static std::vector<std::string> marks(const PlaceSearchResult& r) {
        std::vector<std::string> v;
        for (const auto& m : r.items)
            v.push_back(m.nameText().toStdString() + "|" + m.levelText.toStdString() + "|" + m.postcodeText().toStdString() +
                        "|" + m.placeText.toStdString());
        std::sort(v.begin(), v.end());
        return v;
    }
    test::SearchProduct* product = nullptr;
    std::unique_ptr<FeatureManager> features;
    std::unique_ptr<SearchEngine> engine;
    Events events;
};

TEST_F(SearchV2, PlacesAndPois) {
    engine->open();
    // Kind 1 restricts the search to places and kind 2 to POIs of the listed subtypes. Glidorf
    // appears twice in the first result because a place gives one mark for each of its postcodes.
    auto* onlyPlaces = new SearchParameters;
    onlyPlaces->kind = 1;
    auto r = places("Glid", onlyPlaces);
    ASSERT_TRUE(r);
    EXPECT_EQ(marks(*r), (std::vector<std::string>{"Glidorf|Gemeinde|12345|", "Glidorf|Gemeinde|12346|"}));

    auto* restaurants = new SearchParameters;
    restaurants->kind = 2;
    restaurants->subtypes = {101};
    r = places("", restaurants);
    ASSERT_TRUE(r);
    EXPECT_EQ(marks(*r), (std::vector<std::string>{"Trattoria Sole|POI|12345|Glidorf", "Zum L\u00F6wen|POI|12345|Glidorf"}));

    // Wildcards of the user match themselves.
    for (const char* hostile : {"%", "_lidorf", "Glid'", "\\"}) {
        // Taken as LIKE patterns, "%" and "_lidorf" would both find Glidorf, so a count of 0 shows
        // that they are matched literally. The quote and the backslash must likewise end in an
        // empty result and not in a missing one.
        r = places(hostile, nullptr);
        ASSERT_TRUE(r);
        EXPECT_EQ(r->count(), 0) << hostile;
    }
    // A POI search without subtypes finds nothing, even though "Zum" alone would match a
    // restaurant. An empty subtype list therefore does not mean all subtypes.
    auto* noSubtypes = new SearchParameters;
    noSubtypes->kind = 2;
    r = places("Zum", noSubtypes);
    ASSERT_TRUE(r);
    EXPECT_EQ(r->count(), 0);
}

// Places and POIs inside the 2D map extent (mode 2), given in degrees: the
// whole product finds what an unrestricted search finds, a corner nothing.
TEST_F(SearchV2, RestrictedToTheMapExtent) {
    // The coordinate manager is one instance shared by the whole process, so its state is copied
    // before the 2D system is changed and assigned back in the last line of the test.
    CoordManager* coords = CoordManager::instance();
    const CoordManager saved = *coords;
    coords->system2D = csGK;
    coords->zone2D = demo::kGKZone;
    coords->origin2D = P2D(0, 0);
    engine->open();
    const BBox2D all = features->bbox();
    // The search area is expected in degrees while the product's box is in grid coordinates. The
    // conversion depends on the 2D system, zone and origin set above, so those have to be in place
    // before this is called.
    auto geo = [&](const BBox2D& grid) {
        return BBox2D(coords->convert2DToGeo(grid.min.x, grid.min.y, false),
                      coords->convert2DToGeo(grid.max.x, grid.max.y, false));
    };
    // A missing result becomes the text "none", which keeps it distinct from an empty list.
    // Otherwise the corner check below, which expects no marks, would also pass when the search
    // gave no result at all.
    auto inside = [&](const BBox2D& grid) {
        auto* p = new SearchParameters;
        p->mode = 2;
        p->area = geo(grid);
        auto r = places("Glid", p);
        return r ? marks(*r) : std::vector<std::string>{"none"};
    };
    const auto everywhere = marks(*places("Glid", nullptr));
    // If the unrestricted search found nothing, the comparison for the whole extent would hold
    // trivially and prove nothing.
    ASSERT_FALSE(everywhere.empty());
    EXPECT_EQ(inside(all), everywhere);
    EXPECT_EQ(inside(BBox2D(all.min, P2D(all.min.x + 10, all.min.y + 10))), std::vector<std::string>{});
    *coords = saved;
}

// Lookups use one call for asking and fetching. With id 0 it queues a request, stores the id and
// returns false; repeated with that id it returns false until the record is ready, then hands it
// over to the caller.
TEST_F(SearchV2, PoiDetailsByPolling) {
    engine->open();
    auto* restaurants = new SearchParameters;
    restaurants->kind = 2;
    restaurants->subtypes = {101};
    auto r = places("Zum", restaurants);
    ASSERT_TRUE(r);
    ASSERT_EQ(r->count(), 1);
    const int featureId = r->at(0)->id;

    int id = 0;
    FeaturePOIData* details = nullptr;
    EXPECT_FALSE(engine->poiDetails(id, featureId, details));
    const int first = id;
    ASSERT_TRUE(until([&] { return engine->poiDetails(id, featureId, details); }));
    EXPECT_EQ(id, first);  // polling made no new request
    std::unique_ptr<FeaturePOIData> owned(details);
    // The record's texts are Latin-1 bytes, so the umlaut is the single byte F6 here, whereas the
    // marks of a place search pass through toStdString and are compared as UTF-8.
    EXPECT_EQ(owned->name(), "Zum L\xF6wen");
    // The literal is split because a hexadecimal escape takes in all hex digits that follow it,
    // and "e" is one of them.
    EXPECT_EQ(owned->streetName(), "Hauptstra\xDF" "e");
    EXPECT_EQ(owned->houseNumber(), "3");
    // Delivers whatever is already posted, so that the check below would see an event if the
    // lookup had sent one.
    QCoreApplication::processEvents();
    EXPECT_FALSE(events.has(first));  // details post no event

    // Street details of the Kirchgasse's segment, by polling as well.
    const QStringList kirch = test::sqliteRows(
        product->mainDatabase(), QStringLiteral("SELECT s.ID FROM FeatureStreet s JOIN StreetNames n ON "
                                                "n.NameID = s.NameID WHERE n.Name = 'Kirchgasse'"));
    // The segment's id is read from the database instead of being fixed here; exactly one row is
    // required because the lookups below use the first one.
    ASSERT_EQ(kirch.size(), 1);
    int sid = 0;
    FeatureSimpleStreetData* street = nullptr;
    EXPECT_FALSE(engine->streetDetails(sid, kirch[0].toInt(), street));
    ASSERT_TRUE(until([&] { return engine->streetDetails(sid, kirch[0].toInt(), street); }));
    std::unique_ptr<FeatureSimpleStreetData> ownedStreet(street);
    EXPECT_EQ(ownedStreet->id(), kirch[0].toInt());
    ASSERT_EQ(ownedStreet->nameCount(), 1);
    EXPECT_STREQ(ownedStreet->name(0), "Kirchgasse");

    // A highway lookup has no statement and ends with an empty record.
    int hid = 0;
    FeatureHighwayData* highway = nullptr;
    EXPECT_FALSE(engine->highwayDetails(hid, 5, highway));
    ASSERT_TRUE(until([&] { return engine->highwayDetails(hid, 5, highway); }));
    delete highway;
}

// After reset(true) a search runs inside the call, so the first call already returns true. No
// request is queued and the id stays 0. The result is held for a later call of the same kind:
// asking for a street result returns false and leaves the held place result where it is.
TEST_F(SearchV2, SynchronousModeRunsOnTheCallersThread) {
    engine->open();
    engine->reset(true);
    // A search without out runs and is held; its event carries the id 0.
    int id = 0;
    auto* restaurants = new SearchParameters;
    restaurants->kind = 2;
    restaurants->subtypes = {101};
    EXPECT_TRUE(engine->searchPlace(id, "Zum", restaurants, nullptr, &events));
    StreetSearchResult* streets = nullptr;
    EXPECT_FALSE(
        engine->searchStreet(id, nullptr, nullptr, nullptr, nullptr, &streets, &events));  // other kind
    PlaceSearchResult* places = nullptr;
    ASSERT_TRUE(engine->searchPlace(id, nullptr, nullptr, &places, &events));
    std::unique_ptr<PlaceSearchResult> held(places);
    ASSERT_EQ(held->count(), 1);
    EXPECT_FALSE(engine->searchPlace(id, nullptr, nullptr, &places, &events));  // taken once
    ASSERT_TRUE(until([&] { return events.has(0); }));

    // A lookup answers at once.
    FeaturePOIData* poi = nullptr;
    ASSERT_TRUE(engine->poiDetails(id, held->at(0)->id, poi));
    std::unique_ptr<FeaturePOIData> owned(poi);
    ASSERT_TRUE(owned);
    EXPECT_EQ(owned->name(), "Zum L\xF6wen");
    EXPECT_EQ(id, 0);  // nothing was queued
    EXPECT_EQ(engine->queuedCount(), 0);
    engine->close();
}

TEST_F(SearchV2, DiagnosticsOnlyWhenSwitchedOn) {
    // The sink runs on the worker thread too.
    std::mutex linesLock;
    std::string lines;
    // Returns a copy made under the lock, since the worker may append to the text while the test
    // is comparing it.
    auto written = [&] {
        std::lock_guard<std::mutex> lock(linesLock);
        return lines;
    };
    features::setLogSink([&](const std::string& text) {
        std::lock_guard<std::mutex> lock(linesLock);
        lines += text;
    });
    engine->open();
    // Builds new parameters for each call, because an object already passed to a search is not
    // used again.
    auto restaurants = [] {
        auto* p = new SearchParameters;
        p->kind = 2;
        p->subtypes = {101};
        return p;
    };
    ASSERT_TRUE(places("Zum", restaurants()));
    EXPECT_EQ(written(), "");
    SearchEngineV6::setDiagnostics(true);
    // The worker writes the counts after it has told the receiver: taken
    // only once they are written, the result is still counted as cached.
    const std::string counts = "DatabaseMediator Caches: 0 requests; 1 results\r";
    int id = 0;
    PlaceSearchResult* out = nullptr;
    EXPECT_FALSE(engine->searchPlace(id, "Zum", restaurants(), &out, &events));
    EXPECT_TRUE(until([&] { return events.has(id) && written().find(counts) != std::string::npos; })) << written();
    ASSERT_TRUE(engine->searchPlace(id, nullptr, nullptr, &out, &events));
    EXPECT_TRUE(std::unique_ptr<PlaceSearchResult>(out));
    SearchEngineV6::setDiagnostics(false);
    // The sink refers to this test's local text and lock, so it is removed before they go out of
    // scope.
    features::setLogSink({});
    EXPECT_NE(lines.find("FROM FeaturePOI p WHERE Name LIKE ? ESCAPE"), std::string::npos) << lines;
    EXPECT_EQ(lines.find("Zum"), std::string::npos);  // the bound word is no part of the text
}

TEST_F(SearchV2, QueueAndCacheLimits) {
    // Not opened: nothing runs, requests wait.
    for (int i = 0; i < 501; ++i) engine->request(i, SearchEngine::PoiDetails);
    // The 501 requests get the ids 1 to 501. The queue holds 500, so the last one pushes out id 1
    // and leaves id 2 as the oldest.
    EXPECT_EQ(engine->queuedCount(), 500);
    EXPECT_FALSE(engine->isPending(1));  // the oldest was dropped
    EXPECT_TRUE(engine->isPending(2));
    engine->open();
    // Both conditions are needed: a request that is being worked on is no longer counted as
    // queued, so an empty queue alone does not mean that the last lookup is done.
    ASSERT_TRUE(until([&] { return engine->queuedCount() == 0 && engine->runningId() == 0; }));
    // Feature ids 0..500: the POIs that exist give results.
    const int cached = engine->cachedCount();
    EXPECT_GT(cached, 0);
    // Closing empties the cache but does not restart the numbering. Ids 1 to 501 are used up, so
    // the next request gets 502 and cannot be confused with an earlier one.
    engine->close();
    EXPECT_EQ(engine->cachedCount(), 0);
    EXPECT_EQ(engine->request(1, SearchEngine::PoiDetails), 502);  // ids go on counting
}

TEST_F(SearchV2, CollectingTrimsTheCacheToTheNewest) {
    engine->open();
    // POI 1 exists: every lookup gives a record.
    for (int round = 0; round < 2; ++round) {
        // The 600 lookups are sent as 500 and then 100, with a wait in between, because the queue
        // holds 500 and would drop the oldest requests of a larger batch.
        for (int i = 0; i < (round ? 100 : 500); ++i) engine->request(1, SearchEngine::PoiDetails);
        ASSERT_TRUE(until([&] { return engine->queuedCount() == 0 && engine->runningId() == 0; }));
    }
    // Uncollected results may pile up beyond 500; the cache is trimmed when one is collected.
    // Taking id 300 leaves 599, and cutting those to 500 removes the 99 oldest, ids 1 to 99. Id
    // 100 is then the oldest one left and can still be fetched further down.
    ASSERT_EQ(engine->cachedCount(), 600);
    int id = 300;
    FeaturePOIData* out = nullptr;
    ASSERT_TRUE(engine->poiDetails(id, 1, out));
    delete out;
    EXPECT_EQ(engine->cachedCount(), 500);
    id = 99;  // the 99 oldest of the other 599 were evicted; polling asks anew
    EXPECT_FALSE(engine->poiDetails(id, 1, out));
    // The evicted id is unknown by now, so the poll queues a new request; after ids 1 to 600 it
    // gets 601.
    EXPECT_EQ(id, 601);
    id = 100;
    ASSERT_TRUE(engine->poiDetails(id, 1, out));
    delete out;
}

TEST_F(SearchV2, CancelOfTheRunningSearchKeepsItsEvent) {
    int id = 0;
    {
        // Holding the connection's mutex from before open() keeps the worker stuck in the search.
        // The cancel below then meets a running request, not one still queued or already finished.
        // The lock is released at the end of the block, which lets the worker go on.
        std::unique_lock<std::recursive_mutex> hold(features->connection()->mutex());
        engine->open();
        PlaceSearchResult* out = nullptr;
        engine->searchPlace(id, "Glid", nullptr, &out, &events);
        ASSERT_TRUE(until([&] { return engine->runningId() == id; }));
        engine->cancel(id);
    }
    ASSERT_TRUE(until([&] { return events.has(id); }));
    PlaceSearchResult* out = nullptr;
    ASSERT_TRUE(engine->searchPlace(id, nullptr, nullptr, &out, &events));
    std::unique_ptr<PlaceSearchResult> owned(out);
    // A cancelled running search still delivers its event and a result; the aborted flag is what
    // tells it from a complete one.
    EXPECT_TRUE(owned->aborted);
}

// Without an open database no worker starts, yet searches keep to the usual protocol: the first
// call returns false and sets an id, an event arrives, and the second call hands over an empty
// result. Callers need no special path for a missing database.
TEST_F(SearchV2, WithoutDatabaseSearchesAnswerAtOnce) {
    FeatureManager none(false);
    SearchEngine idle(&none);
    idle.open();
    EXPECT_FALSE(idle.isRunning());
    int place = 0, street = 0;
    PlaceSearchResult* places = nullptr;
    StreetSearchResult* streets = nullptr;
    EXPECT_FALSE(idle.searchPlace(place, "Glid", nullptr, &places, &events));
    EXPECT_FALSE(idle.searchStreet(street, "Glidorf", "Hauptstr", "3", nullptr, &streets, &events));
    ASSERT_TRUE(until([&] { return events.has(place) && events.has(street); }));
    EXPECT_FALSE(idle.isPending(place));
    ASSERT_TRUE(idle.searchPlace(place, nullptr, nullptr, &places, &events));
    ASSERT_TRUE(idle.searchStreet(street, nullptr, nullptr, nullptr, nullptr, &streets, &events));
    std::unique_ptr<PlaceSearchResult> a(places);
    std::unique_ptr<StreetSearchResult> b(streets);
    EXPECT_EQ(a->count(), 0);
    EXPECT_EQ(b->count(), 0);
    // A lookup is not queued; polling again asks anew and queues nothing.
    int details = 0;
    FeaturePOIData* poi = nullptr;
    for (int i = 0; i < 3; ++i) EXPECT_FALSE(idle.poiDetails(details, 1, poi));
    EXPECT_FALSE(idle.isPending(details));
    EXPECT_EQ(idle.queuedCount(), 0);
}

TEST_F(SearchV2, CloseAnswersTheQueuedSearches) {
    // Not opened: the requests wait in the queue until close drops them.
    int place = 0, details = 0;
    PlaceSearchResult* out = nullptr;
    FeaturePOIData* poi = nullptr;
    engine->searchPlace(place, "Glid", nullptr, &out, &events);
    engine->poiDetails(details, 1, poi);
    EXPECT_TRUE(engine->isPending(place));
    // Closing treats the two waiting requests differently. The search gets an empty result and its
    // event, so its receiver does not wait forever; the lookup is dropped silently, since lookups
    // are polled and announce nothing. The search's result can still be fetched after the close.
    engine->close();
    EXPECT_EQ(engine->queuedCount(), 0);
    EXPECT_FALSE(engine->isPending(details));
    ASSERT_TRUE(until([&] { return events.has(place); }));
    ASSERT_TRUE(engine->searchPlace(place, nullptr, nullptr, &out, &events));
    std::unique_ptr<PlaceSearchResult> owned(out);
    EXPECT_EQ(owned->count(), 0);
    EXPECT_EQ(engine->cachedCount(), 0);
    QCoreApplication::processEvents();
    EXPECT_FALSE(events.has(details));
}

}  // namespace

namespace {

TEST_F(SearchV2, StreetSearchPlacesTheHouseNumber) {
    engine->open();
    // Same two calls as for places: queue with id 0, wait for the event, then fetch with null
    // texts. Names are passed as Latin-1 bytes.
    auto streets = [&](const char* place, const char* street, const char* number) {
        int id = 0;
        StreetSearchResult* out = nullptr;
        EXPECT_FALSE(engine->searchStreet(id, place, street, number, nullptr, &out, &events));
        EXPECT_TRUE(until([&] { return events.has(id); }));
        EXPECT_TRUE(engine->searchStreet(id, nullptr, nullptr, nullptr, nullptr, &out, &events));
        return std::unique_ptr<StreetSearchResult>(out);
    };
    // The Müllerweg runs east with number 7 on its north (left) side.
    auto r = streets("Glidorf", "m\xFCllerweg", "7");
    ASSERT_TRUE(r);
    ASSERT_EQ(r->count(), 1);
    EXPECT_STREQ(r->at(0)->name, "M\xFCllerweg");
    EXPECT_STREQ(r->at(0)->houseText, "7");
    EXPECT_STREQ(r->at(0)->placeName, "Glidorf");
    EXPECT_STREQ(r->at(0)->postcodeText, "12345");
    ASSERT_TRUE(r->at(0)->shape);
    EXPECT_GT(r->at(0)->shape->pointCount(), 1);

    // Without a number: the ranges at the segment's position.
    r = streets("", "Kirchgasse", "");
    ASSERT_TRUE(r);
    ASSERT_EQ(r->count(), 1);
    // Without a typed number the text lists the ranges of the segment's sides, left before right
    // and separated by a slash, as in "1-11/2-12" for the Hauptstraße. Here one range is shown,
    // and it begins and ends at 7.
    EXPECT_STREQ(r->at(0)->houseText, "7-7");

    // "STR." is searched without its dot; wildcards match themselves.
    EXPECT_EQ(streets("", "Schulstr.", "")->count(), 1);
    EXPECT_EQ(streets("", "%", "")->count(), 0);
    EXPECT_EQ(streets("", "Weg_", "")->count(), 1);
    // The Hauptstraße holds 1-11 on its left and 2-12 on its right side: a
    // number lands on the side of its parity, 10 m off the line, and the
    // two sides lie apart.
    auto six = streets("12346", "Hauptstr.", "6"), five = streets("12346", "Hauptstr.", "5");
    ASSERT_EQ(six->count(), 1);
    ASSERT_EQ(five->count(), 1);
    EXPECT_STREQ(six->at(0)->houseText, "6");
    EXPECT_STREQ(five->at(0)->houseText, "5");
    EXPECT_STREQ(six->at(0)->postcodeText, "12346");
    EXPECT_GT(std::hypot(six->at(0)->x - five->at(0)->x, six->at(0)->y - five->at(0)->y), 1e-5);
    // 13 is odd like the left side's numbers but lies beyond 11. A number outside the ranges drops
    // the segment instead of being placed at its end.
    EXPECT_EQ(streets("12346", "Hauptstr.", "13")->count(), 0);
    EXPECT_EQ(streets("12345", "Hauptstr.", "6")->count(), 0);  // another postcode
    EXPECT_STREQ(streets("",
                         "Hauptstra\xDF"
                         "e",
                         "")
                     ->at(0)
                     ->houseText,
                 "1-11/2-12");

    // Upper-casing keeps the sharp s (it has no capital of one letter).
    EXPECT_GE(streets("",
                      "Hauptstra\xDF"
                      "e",
                      "")
                  ->count(),
              1);
    EXPECT_GE(streets("", "hauptstr.", "")->count(), 1);
}

}  // namespace

namespace {

// A copy of the product: without its search database, or with equality
// comparisons of names (COLLATIONSUPPORT 1).
class ProductCopy : public testing::Test {
protected:
    // Copies the product's files to a temporary folder, so a test can alter the databases without
    // touching the product shared with other tests. The collation switch is appended before
    // readConfig, which is where the setting has to be found.
    void build(bool searchDatabase, bool collation) {
        app();
        product = test::SearchProduct::get();
        ASSERT_TRUE(product->error.empty()) << product->error;
        const QString to = QString::fromStdString(dir.path());
        for (const char* f : {"features/features.cfg", "Features/FeatureData.dbc", "Features/FeatureData2.dbc"}) {
            // Of the three names only FeatureData2.dbc ends in "2.dbc", so this leaves out just
            // the search database.
            if (!searchDatabase && QLatin1String(f).endsWith(QLatin1String("2.dbc"))) continue;
            test::putFile(dir.path(), f, test::readFile((product->folder() + QLatin1Char('/') + QLatin1String(f)).toStdString()));
        }
        if (collation) {
            const std::string cfg = dir.file("features/features.cfg");
            test::writeFile(cfg, test::readFile(cfg) + "COLLATIONSUPPORT\n1\n");
        }
        features = std::make_unique<FeatureManager>(false);
        features->setDataFolder(to);
        ASSERT_TRUE(features->readConfig());
        ASSERT_TRUE(features->openDatabase());
        ASSERT_EQ(features->hasCollationSupport(), collation);
    }
    // The tests' engines are local variables and are gone before this runs, so the database is
    // closed after its users.
    void TearDown() override {
        if (features) features->closeDatabase();
    }
    test::SearchProduct* product = nullptr;
    test::TempDir dir;
    std::unique_ptr<FeatureManager> features;
    Events events;
};

TEST_F(ProductCopy, CollationComparesWholeNames) {
    build(true, true);
    SearchEngine engine(features.get());
    engine.open();
    // Returns -1 for a missing result, so that it cannot pass for a search with 0 hits. With
    // collation on, the start of a name no longer matches: "Glid" finds nothing here, though it
    // finds both marks of Glidorf in the plain product.
    auto count = [&](const char* text) {
        int id = 0;
        PlaceSearchResult* out = nullptr;
        engine.searchPlace(id, text, new SearchParameters, &out, &events);
        EXPECT_TRUE(until([&] { return events.has(id); }));
        EXPECT_TRUE(engine.searchPlace(id, nullptr, nullptr, &out, &events));
        std::unique_ptr<PlaceSearchResult> owned(out);
        return owned ? owned->count() : -1;
    };
    EXPECT_EQ(count("Glidorf"), 2);  // two postcodes
    EXPECT_EQ(count("Glid"), 0);
    engine.close();
}

// A data set ends after 100,000 rows: of 100,010 POIs of one subtype the
// POI search keeps 100,001 (the limit names the last row index read).
TEST_F(ProductCopy, PoiSearchStopsAtTheRowLimit) {
    if (QStandardPaths::findExecutable(QStringLiteral("sqlite3")).isEmpty())
        GTEST_SKIP() << "sqlite3 not installed";
    build(true, false);
    // The database is closed while the rows are added from outside the feature manager, and opened
    // again before the engine is built.
    features->closeDatabase();
    EXPECT_TRUE(
        test::sqliteRows(QString::fromStdString(dir.file("Features/FeatureData.dbc")),
                         QStringLiteral("INSERT INTO FeaturePOI (FeatureID, TreeID, POISubType, Name, X, Y, "
                                        "AREA_ID) WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 "
                                        "FROM n WHERE i < 100010) SELECT 5000000 + i, 0, 999, 'Massen' || i, "
                                        "9.5, 48.5, 0 FROM n;"))
            .isEmpty());
    ASSERT_TRUE(features->openDatabase());
    SearchEngine engine(features.get());
    engine.open();
    auto* many = new SearchParameters;
    many->kind = 2;
    many->subtypes = {999};
    int id = 0;
    PlaceSearchResult* out = nullptr;
    engine.searchPlace(id, "", many, &out, &events);
    ASSERT_TRUE(until([&] { return events.has(id); }));
    ASSERT_TRUE(engine.searchPlace(id, nullptr, nullptr, &out, &events));
    std::unique_ptr<PlaceSearchResult> owned(out);
    EXPECT_EQ(owned->count(), 100001);
    // Of the 100,010 rows 9 are left out, and the result does not show it: aborted marks a
    // cancelled search, not a list cut at the limit.
    EXPECT_FALSE(owned->aborted);
    engine.close();
}

TEST_F(ProductCopy, WithoutSearchDatabaseEverySearchEndsEmptyWithItsEvent) {
    build(false, false);
    ASSERT_FALSE(features->hasSecondSchema());
    SearchEngineV6 engine(features.get());
    engine.start();
    unsigned fast = 0, street = 0, city = 0;
    FastStreetResultList* streets = nullptr;
    StreetSearchResult* addresses = nullptr;
    SearchResultListV6* places = nullptr;
    // These calls queue the searches and fill in the ids. The same functions called later with a
    // set id and an empty text fetch the results.
    engine.fastSearchStreet(&fast, QStringLiteral("haupt"), -1, &streets, &events);
    engine.searchStreet(&street, QStringLiteral("haupt 3"), -1, false, BBox2D(), &addresses, &events);
    engine.searchCity(&city, QStringLiteral("glid"), -1, false, BBox2D(), &places, &events);
    ASSERT_TRUE(until([&] { return events.has(int(fast)) && events.has(int(street)) && events.has(int(city)); }));
    ASSERT_TRUE(engine.fastSearchStreet(&fast, QString(), -1, &streets, &events));
    ASSERT_TRUE(engine.searchStreet(&street, QString(), -1, false, BBox2D(), &addresses, &events));
    ASSERT_TRUE(engine.searchCity(&city, QString(), -1, false, BBox2D(), &places, &events));
    std::unique_ptr<FastStreetResultList> a(streets);
    std::unique_ptr<StreetSearchResult> b(addresses);
    std::unique_ptr<SearchResultListV6> c(places);
    EXPECT_TRUE(a->empty());
    EXPECT_EQ(b->count(), 0);
    EXPECT_TRUE(c->items.empty());
}

}  // namespace

namespace {

// Rows of wrong types, NULLs, huge numbers and broken shape blobs: every
// search still ends with its result and its event.
TEST_F(ProductCopy, DamagedRowsAreReadSafely) {
    if (QStandardPaths::findExecutable(QStringLiteral("sqlite3")).isEmpty()) GTEST_SKIP() << "sqlite3 not installed";
    build(true, false);
    features->closeDatabase();
    const QString folder = QString::fromStdString(dir.path());
    // SQLite stores a value that does not fit the column's type as it is, so texts, blobs and
    // NULLs really reach the reading code. 99999999999 and -99999999999 lie outside the 32-bit
    // range.
    EXPECT_TRUE(test::sqliteRows(folder + QStringLiteral("/Features/FeatureData2.dbc"),
                                 QStringLiteral("UPDATE Ortsnamen SET Lat='x', PLZ=NULL, Zusatz=X'FF00FF' WHERE ID=1;"
                                                "INSERT INTO Ortsnamen VALUES (100, NULL, 'Glid', NULL, 99999999999, "
                                                "'a', 'b', NULL, 'c', 'd');"
                                                "UPDATE Strassen SET Name=NULL WHERE ID=2;"
                                                "UPDATE LCAdressen SET HNrID='x', Lat=1e300;"
                                                "UPDATE Hausnummern SET Hausnummer=-99999999999, Hausnummerzusatz=X'00';"))
                    .isEmpty());
    // Odd and even ids together give every street segment an unusable shape. 2147483647 is the
    // largest 32-bit integer, so a house number range ending there would overflow if one were
    // added to it.
    EXPECT_TRUE(test::sqliteRows(folder + QStringLiteral("/Features/FeatureData.dbc"),
                                 QStringLiteral("UPDATE FeatureStreet SET VecData=X'00000000FFFFFF7F0000', "
                                                "LeftStartNumber='abc', RightEndNumber=2147483647 WHERE ID % 2 = 1;"
                                                "UPDATE FeatureStreet SET VecData=X'01' WHERE ID % 2 = 0;"
                                                "UPDATE PLZ SET X='x', PLZ=NULL;"
                                                "UPDATE FeaturePOI SET AREA_ID='z', Name=NULL WHERE FeatureID % 2 = 0;"))
                    .isEmpty());
    ASSERT_TRUE(features->openDatabase());
    SearchEngineV6 v6(features.get());
    SearchEngine v2(features.get());
    v6.start();
    v2.open();
    unsigned a = 0, b = 0, c = 0, d = 0;
    SearchResultListV6* cities = nullptr;
    FastPlaceResultList* fast = nullptr;
    StreetSearchResult* addresses = nullptr;
    PlaceSearchResult* pois = nullptr;
    v6.searchCity(&a, QStringLiteral("glid"), -1, false, BBox2D(), &cities, &events);
    v6.fastSearchCity(&b, QStringLiteral("glid"), &fast, &events);
    v6.searchStreetInCity(&c, QStringLiteral("glidorf"), QStringLiteral("hauptstr 3"), -1, -1, false, BBox2D(),
                          &addresses, &events);
    v6.searchPOI(&d, QString(), -1, QString(), QStringLiteral("101,202"), false, BBox2D(), &pois, &events);
    int e = 0, f = 0;
    PlaceSearchResult* places = nullptr;
    StreetSearchResult* streets = nullptr;
    // The ids of the two engines overlap: each gets a receiver of its own.
    Events older;
    v2.searchPlace(e, "Glid", nullptr, &places, &older);
    v2.searchStreet(f, "Glidorf", "M\xFCllerweg", "7", nullptr, &streets, &older);
    ASSERT_TRUE(until([&] {
        return events.has(int(a)) && events.has(int(b)) && events.has(int(c)) && events.has(int(d)) &&
               older.has(e) && older.has(f);
    }));
    // The contents are not compared, since the damaged rows leave no meaningful expectation; what
    // counts is that each search ends with its event and can be fetched.
    EXPECT_TRUE(v6.searchCity(&a, QString(), -1, false, BBox2D(), &cities, &events));
    EXPECT_TRUE(v6.fastSearchCity(&b, QString(), &fast, &events));
    EXPECT_TRUE(v6.searchStreetInCity(&c, QString(), QString(), -1, -1, false, BBox2D(), &addresses, &events));
    EXPECT_TRUE(v6.searchPOI(&d, QString(), -1, QString(), QString(), false, BBox2D(), &pois, &events));
    delete cities;
    delete fast;
    delete addresses;
    delete pois;
    // The results are found by id, so it does not matter that another receiver is passed here than
    // the one that got the events.
    EXPECT_TRUE(v2.searchPlace(e, nullptr, nullptr, &places, &events));
    EXPECT_TRUE(v2.searchStreet(f, nullptr, nullptr, nullptr, nullptr, &streets, &events));
    delete places;
    delete streets;
    v2.close();
    v6.stop();
}

}  // namespace
