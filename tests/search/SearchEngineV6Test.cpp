// The current search engine on the demo town's product: every request type
// through the queue, the event and the collect-by-id protocol, with results
// against the names of the town (listed by hand from the generator).
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>

#include <algorithm>
#include <vector>

#include "features/FeatureManager.h"
#include "geometry/core/NumberText.h"
#include "coords/CoordManager.h"
#include "search/SearchEngineV6.h"
#include "tests/search/SearchFixture.h"
#include "UtilsLib/SQLiteConnection.h"

namespace {

using test::application;

// Receives the "search finished" events.
class Receiver : public QObject {
public:
    // Both values are kept as int, so has() casts the unsigned id the engine hands out before it
    // compares.
    struct Got {
        int type, id;
    };
    std::vector<Got> events;
    // Qt calls this while the test thread runs processEvents, so an event posted by the worker
    // shows up in the list only after the test has pumped the queue. Events of other types go on
    // to QObject, which still needs them for its own work.
    bool event(QEvent* e) override {
        if (e->type() == SearchEngineEventV6::EventType) {
            auto* s = static_cast<SearchEngineEventV6*>(e);
            events.push_back({s->requestType(), s->requestId()});
            return true;
        }
        return QObject::event(e);
    }
    bool has(unsigned id) const {
        return std::any_of(events.begin(), events.end(), [id](const Got& g) { return g.id == int(id); });
    }
};

// Processes events until the condition holds (a generous cap only guards
// against a hang).
template <class Cond>
bool waitFor(Cond cond) {
    // The condition is tested before the clock, so one that already holds returns true without
    // pumping a single event. The cap is 120000 ms, two minutes. processEvents gets a limit of 5
    // ms and doesn't wait for new events, so the loop also notices conditions that change on the
    // worker's side without an event, such as isPending() turning false.
    QElapsedTimer t;
    t.start();
    while (!cond()) {
        if (t.elapsed() > 120000) return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    }
    return true;
}

// Fixture that opens the demo product and builds an engine on it but leaves it stopped, because
// some tests queue requests before start(). The helpers wrap the asynchronous protocol into plain
// calls that return lists of strings. ask() carries the protocol, and fastPlaces() and
// fastStreets() turn its holders into text that can be compared.
class SearchV6 : public testing::Test {
protected:
    // The application object comes first because the events need it. The asserts leave SetUp at
    // the first failure, so engine and features can still be null when TearDown runs.
    void SetUp() override {
        application();
        product = test::SearchProduct::get();
        ASSERT_TRUE(product->error.empty()) << product->error;
        features = std::make_unique<FeatureManager>(false);
        features->setDataFolder(product->folder());
        ASSERT_TRUE(features->readConfig());
        ASSERT_TRUE(features->openDatabase());
        ASSERT_TRUE(features->hasSecondSchema());
        // The engine works on a plain pointer to the feature manager, so features must outlive
        // engine.
        engine = std::make_unique<SearchEngineV6>(features.get());
        // The override is static and so outlives this engine. With a length of 5, typed digits can
        // be read as a whole postcode or as the beginning of one, and TearDown sets it back to 0
        // for the tests that follow.
        SearchEngineV6::setPostcodeLengthOverride(5);
    }
    // The engine goes before the database is closed, so no request is still at work on the
    // connection. It also has to go here and not with the members: receiver is declared last and
    // would be destroyed before the engine that posts to it.
    void TearDown() override {
        engine.reset();
        // googletest runs TearDown after a failed SetUp too, when features may not have been
        // created.
        if (features) features->closeDatabase();
        SearchEngineV6::setPostcodeLengthOverride(0);
    }

    // Runs a request through queue, event and collecting call.
    template <class Holder, class Call>
    std::unique_ptr<Holder> ask(Call call) {
        // An id of 0 asks for a new request: the first call queues it, writes the id and returns
        // false. The second call passes the same variable, now non-zero, and so collects the
        // answer instead of queueing again. The call object must therefore hand both pointers
        // through unchanged.
        unsigned id = 0;
        Holder* out = nullptr;
        // EXPECT and not ASSERT, because a fatal assertion can't be used in a function that
        // returns a value. After a failure the code runs on and may return a null holder, which is
        // why callers test the result first.
        EXPECT_FALSE(call(&id, &out));
        EXPECT_GT(id, 0u);
        EXPECT_TRUE(waitFor([&] { return receiver.has(id); }));
        EXPECT_TRUE(call(&id, &out));
        // Collecting removes the request, so its id is no longer pending afterwards.
        EXPECT_FALSE(engine->isPending(int(id)));
        // The holder belongs to the caller once it is collected; the unique_ptr takes it over.
        return std::unique_ptr<Holder>(out);
    }
    // Gives "name|postcode" in the engine's order, with the first postcode of the row. The
    // postcode keeps rows of equal name apart, as with Glidorf am Glidbach under 12345 and 12346.
    // The names are Latin-1 bytes, so expected values spell umlauts as single bytes such as \xFC.
    std::vector<std::string> fastPlaces(const QString& text) {
        auto r = ask<FastPlaceResultList>([&](unsigned* id, FastPlaceResultList** out) {
            return engine->fastSearchCity(id, text, out, &receiver);
        });
        std::vector<std::string> names;
        if (r)
            for (const FastPlaceResult& p : *r) names.push_back(p.name + "|" + std::to_string(p.postcodes.at(0)));
        return names;
    }
    // Keeps the engine's order, which the tests compare directly or check for being sorted.
    std::vector<std::string> fastStreets(const QString& text) {
        auto r = ask<FastStreetResultList>([&](unsigned* id, FastStreetResultList** out) {
            return engine->fastSearchStreet(id, text, -1, out, &receiver);
        });
        std::vector<std::string> names;
        if (r)
            for (const FastStreetResult& s : *r) names.push_back(s.name);
        return names;
    }

    // Fetched in SetUp and not deleted by the fixture. It stays null in fixtures that replace
    // SetUp without calling this one.
    test::SearchProduct* product = nullptr;
    std::unique_ptr<FeatureManager> features;
    std::unique_ptr<SearchEngineV6> engine;
    Receiver receiver;
};

// Takes the vector by value, so the caller's list keeps the engine's order.
std::vector<std::string> sorted(std::vector<std::string> v) {
    std::sort(v.begin(), v.end());
    return v;
}

TEST_F(SearchV6, FastPlaceSearchTable) {
    engine->start();
    // The literal is split because a hex escape takes in all hex digits that follow: in
    // "\xFCdstadt" the d would become part of the number. The same split appears before b, d and e
    // in other names, while "\xC4hrenfeld" needs none, as h is no hex digit.
    const std::string sued = "Glidorf S\xFC" "dstadt|12346";
    // With a postcode length of 5, the digits 1234 stand for 12340 to 12349 and match the rows of
    // 12345 and 12346. The text 01067 is complete and names the number 1067, which is how the row
    // stores it, without the leading zero.
    struct Case {
        QString text;
        std::vector<std::string> names;  // sorted
    } cases[] = {
        {QStringLiteral("glid"),
         {"Glidorf Nordviertel|12345", sued, "Glidorf am Glidbach|12345", "Glidorf am Glidbach|12346"}},
        {QStringLiteral("GLIDORF s"), {sued}},                      // place and district
        {QStringLiteral("nord"), {"Glidorf Nordviertel|12345"}},    // second statement: districts
        {QStringLiteral("12346"), {sued, "Glidorf am Glidbach|12346"}},
        {QStringLiteral("1234 glidorf"), {"Glidorf Nordviertel|12345", sued, "Glidorf am Glidbach|12345",
                                          "Glidorf am Glidbach|12346"}},
        {QStringLiteral("01067"), {"Klein\xF6" "d|1067"}},
        {QStringLiteral("1067"), {}},  // 10670 to 10679
        {QStringLiteral("\u00FCb"), {"\xDC" "berau|12360"}},
        {QStringLiteral("\u00DCB"), {"\xDC" "berau|12360"}},
        {QStringLiteral("\u00E4hrenf"), {"\xC4hrenfeld|12350"}},
        // Typed letters outside Latin-1 in the form the names were stored in.
        {QStringLiteral("\u0170b"), {"\xDC" "berau|12360"}},
        {QStringLiteral("Klein\u0151d"), {"Klein\xF6" "d|1067"}},
        {QStringLiteral("%"), {}},
        {QStringLiteral("_lidorf"), {}},
        {QStringLiteral("Glid'"), {}},
        {QStringLiteral("\\"), {}},
        {QStringLiteral("\"); DROP TABLE Ortsnamen; --"), {}},
        {QString(10000, QLatin1Char('g')), {}},
        {QString(), {}},
    };
    // Both sides are sorted because the table checks which rows are found, not their order. The
    // failure message takes the first 40 characters, so the text of 10000 letters doesn't flood
    // the log.
    for (const Case& c : cases)
        EXPECT_EQ(sorted(fastPlaces(c.text)), sorted(c.names)) << c.text.left(40).toStdString();
    // The weightiest place comes first.
    const auto glid = fastPlaces(QStringLiteral("glid"));
    // Fatal, because the next lines index into the list.
    ASSERT_EQ(glid.size(), 4u);
    // The first 19 characters are exactly "Glidorf am Glidbach", without the bar and the postcode.
    // The rows for 12345 and 12346 may therefore come in either order as long as both stand ahead
    // of the districts.
    EXPECT_EQ(glid[0].substr(0, 19), "Glidorf am Glidbach");
    EXPECT_EQ(glid[1].substr(0, 19), "Glidorf am Glidbach");
}

// Percent sign and underscore are wildcards in SQL's LIKE, but here they have to match themselves.
// "weg_" finds Weg_am_Bach and no other street beginning with Weg, and "%" finds nothing, since no
// name begins with that character, not even 100%-Gasse.
TEST_F(SearchV6, FastStreetSearchMatchesLiterally) {
    engine->start();
    struct Case {
        QString text;
        std::vector<std::string> names;
    } cases[] = {
        {QStringLiteral("100% 3"), {"100%-Gasse"}},  // a lone word of digits would be the number
        {QStringLiteral("%"), {}},
        {QStringLiteral("weg_"), {"Weg_am_Bach"}},
        {QStringLiteral("st. peter's"), {"St. Peter's Weg"}},
        {QStringLiteral("\u00D6L"), {"\xD6lbergweg"}},
        {QStringLiteral("\u0150lbergw"), {"\xD6lbergweg"}},
        {QStringLiteral("hauptstr 7"), {"Hauptstra\xDF" "e"}},  // the number is no part of the name
        {QStringLiteral("hauptstra\u00DFe"), {"Hauptstra\xDF" "e"}},
        {QStringLiteral("Parallelweg   O"), {"Parallelweg Ost"}},
        // Names that end in a number, typed whole or in part.
        {QStringLiteral("Umgehung B 42"), {"Umgehung B 42"}},
        {QStringLiteral("umgehung b 4"), {"Umgehung B 42"}},
        {QStringLiteral("100%-Gasse"), {"100%-Gasse"}},
        {QStringLiteral("100%-G"), {"100%-Gasse"}},
    };
    // The same table runs with the side index on and off, so both ways of searching must give
    // identical lists in identical order. The value of side is printed to tell which pass failed.
    for (bool side : {true, false}) {
        engine->setSideIndexEnabled(side);
        for (const Case& c : cases) EXPECT_EQ(fastStreets(c.text), c.names) << c.text.toStdString() << side;
    }
    // Switched back on so that the check of the empty text runs with the index.
    engine->setSideIndexEnabled(true);
    // An empty street lists the names in order, at most 51.
    const auto all = fastStreets(QString());
    // A lower bound makes sure the sort check below isn't passed by an empty or tiny list.
    EXPECT_GT(all.size(), 20u);
    // std::string compares bytes as unsigned values, so the expected order is that of the Latin-1
    // codes: a name that begins with \xD6 belongs after those that begin with Z.
    EXPECT_TRUE(std::is_sorted(all.begin(), all.end()));
}

// The full search puts the country in brackets right after the place name, ahead of the district
// or the addition: "Glidorf (Deutschland) Nordviertel". The fast search gives the same row without
// it.
TEST_F(SearchV6, PlaceSearchAddsTheCountry) {
    engine->start();
    auto r = ask<SearchResultListV6>([&](unsigned* id, SearchResultListV6** out) {
        return engine->searchCity(id, QStringLiteral("glidorf"), -1, false, BBox2D(), out, &receiver);
    });
    ASSERT_TRUE(r);
    std::vector<std::string> names;
    // The postcode is a number here, so a leading zero wouldn't show in these strings.
    for (const SearchResultV6& s : r->items) names.push_back(s.name + "|" + std::to_string(s.postcode));
    // The second statement finds the same rows again; they are listed once.
    EXPECT_EQ(sorted(names), sorted({"Glidorf (Deutschland) am Glidbach|12345", "Glidorf (Deutschland) am Glidbach|12346",
                                     "Glidorf (Deutschland) Nordviertel|12345",
                                     "Glidorf (Deutschland) S\xFC" "dstadt|12346"}));
    // The flag tells a search that ran to its end from one that was cancelled; RunningCancel
    // checks the other value.
    EXPECT_FALSE(r->aborted);
    // Rough lower bounds: they show that the position was filled in, since coordinates left at
    // zero would fail.
    EXPECT_GT(r->items[0].x, 5.0);
    EXPECT_GT(r->items[0].y, 40.0);
}

// Covers a street searched within a place, the same search with a place that doesn't exist, and
// the search without a place. The digits in the place text narrow the postcode, and those after
// the street name give the house.
TEST_F(SearchV6, StreetSearchesFindAddresses) {
    engine->start();
    auto inCity = ask<StreetSearchResult>([&](unsigned* id, StreetSearchResult** out) {
        return engine->searchStreetInCity(id, QStringLiteral("12346 glidorf"), QStringLiteral("Hauptstr 12"), -1, -1,
                                          false, BBox2D(), out, &receiver);
    });
    ASSERT_TRUE(inCity);
    std::vector<std::string> houses;
    for (const auto& item : inCity->items) {
        houses.push_back(item.houseText);
        // These fields are C strings, so they need EXPECT_STREQ; EXPECT_EQ would compare
        // addresses.
        EXPECT_STREQ(item.name, "Hauptstra\xDF" "e");
        EXPECT_STREQ(item.postcodeText, "12346");
        EXPECT_STREQ(item.placeName, "Glidorf (Deutschland) am Glidbach");
        // Both rows carry the number 12. The letter of "12 a" is found only in houseText.
        EXPECT_EQ(item.houseNumber, 12);
    }
    // The number is padded on the left to three characters and the letter follows after a blank:
    // 12 becomes " 12", 12 a becomes " 12 a", and 3 becomes "  3" further down.
    EXPECT_EQ(sorted(houses), (std::vector<std::string>{" 12", " 12 a"}));
    EXPECT_TRUE(inCity->streetNames.empty());

    // A place that matches nothing: every place; the restaurant lies at
    // number 3 with the postcode 12345.
    auto any = ask<StreetSearchResult>([&](unsigned* id, StreetSearchResult** out) {
        return engine->searchStreetInCity(id, QStringLiteral("Nirgendwo"), QStringLiteral("hauptstra\u00DFe 3"), -1,
                                          -1, false, BBox2D(), out, &receiver);
    });
    ASSERT_TRUE(any);
    std::vector<std::string> codes;
    for (const auto& item : any->items) codes.push_back(std::string(item.houseText) + "|" + item.postcodeText);
    EXPECT_EQ(sorted(codes), (std::vector<std::string>{"  3|12345", "  3|12346"}));

    // The plain street search: no country; Kleinöd's postcode padded.
    auto plain = ask<StreetSearchResult>([&](unsigned* id, StreetSearchResult** out) {
        return engine->searchStreet(id, QStringLiteral("M\u00FCllerweg 7"), -1, false, BBox2D(), out, &receiver);
    });
    ASSERT_TRUE(plain);
    // Fatal, because at(0) below needs a row.
    ASSERT_EQ(plain->count(), 1);
    EXPECT_STREQ(plain->at(0)->houseText, "  7");
    EXPECT_STREQ(plain->at(0)->placeName, "Glidorf am Glidbach");
}

// A street whose name ends in a number is found by its whole name or a
// prefix of it; a number typed after a street's name is still the house,
// at the house's position; a lone number gives every house of that number.
TEST_F(SearchV6, StreetSearchFindsNamesEndingInANumber) {
    engine->start();
    auto search = [&](const QString& text) {
        return ask<StreetSearchResult>([&](unsigned* id, StreetSearchResult** out) {
            return engine->searchStreet(id, text, -1, false, BBox2D(), out, &receiver);
        });
    };
    // Reduces the result to distinct "name|house" pairs. One street can give several rows with the
    // same pair, for instance under two postcodes, and the table shouldn't depend on how many
    // there are or on their order.
    auto rows = [&](const QString& text) {
        std::vector<std::string> v;
        if (auto r = search(text))
            for (const StreetResultItem& item : r->items) v.push_back(std::string(item.name) + "|" + item.houseText);
        std::sort(v.begin(), v.end());
        v.erase(std::unique(v.begin(), v.end()), v.end());
        return v;
    };
    // An empty part after the bar is a row without a house number. The 42 of Umgehung B 42 belongs
    // to the name and must not turn up as a house, whereas 100%-Gasse is listed through its house
    // 7.
    const std::vector<std::string> bypass{"Umgehung B 42|"}, gasse{"100%-Gasse|  7"};
    // One entry for each street that has a house 7, in byte order: the M of M\xFCllerweg comes
    // before the S of St. Peter's Weg.
    const std::vector<std::string> sevens{"100%-Gasse|  7", "Hauptstra\xDF" "e|  7", "Kirchgasse|  7",
                                          "M\xFCllerweg|  7", "St. Peter's Weg|  7"};
    struct Case {
        QString text;
        std::vector<std::string> rows;
    } cases[] = {
        {QStringLiteral("Umgehung B 42"), bypass},
        {QStringLiteral("umgehung   b 4"), bypass},
        {QStringLiteral("Umgehung B 43"), {}},  // no street of that name, no such house
        {QStringLiteral("100%-Gasse"), gasse},
        {QStringLiteral("100"), gasse},          // no house 100
        {QStringLiteral("100%-Gasse 7"), gasse},
        {QStringLiteral("100%-Gasse 8"), {}},
        {QStringLiteral("Hauptstr 12"), {"Hauptstra\xDF" "e| 12", "Hauptstra\xDF" "e| 12 a"}},
        {QStringLiteral("7"), sevens},
    };
    // Names that end in a number must be told from house numbers in the same way with and without
    // the side index.
    for (bool side : {true, false}) {
        engine->setSideIndexEnabled(side);
        for (const Case& c : cases) EXPECT_EQ(rows(c.text), c.rows) << c.text.toStdString() << side;
    }
    engine->setSideIndexEnabled(true);

    // The house found by its number is the one row of the street's whole
    // name, at the same position.
    const auto whole = search(QStringLiteral("100%-Gasse")), house = search(QStringLiteral("100%-gasse 7"));
    // Either pointer is null if its search gave no holder, and the lines below read through both.
    ASSERT_TRUE(whole && house);
    ASSERT_EQ(whole->count(), 1);
    ASSERT_EQ(house->count(), 1);
    // Equal ids and exactly equal coordinates show that both texts lead to the same stored row,
    // not to two similar ones.
    EXPECT_EQ(house->at(0)->id, whole->at(0)->id);
    EXPECT_EQ(house->at(0)->houseNumber, 7);
    EXPECT_EQ(house->at(0)->x, whole->at(0)->x);
    EXPECT_EQ(house->at(0)->y, whole->at(0)->y);
}

// The subtype list arrives as text. The cases cover a plain list, a name with blanks around it, an
// entry that is no number, and text that tries to break out of the SQL.
TEST_F(SearchV6, PoiSearchParsesTheSubtypeList) {
    engine->start();
    auto names = [&](const QString& name, const QString& list) {
        auto r = ask<PlaceSearchResult>([&](unsigned* id, PlaceSearchResult** out) {
            return engine->searchPOI(id, QString(), -1, name, list, false, BBox2D(), out, &receiver);
        });
        std::vector<std::string> v;
        if (r)
            for (const auto& m : r->items) v.push_back(m.nameText().toStdString() + "|" + std::to_string(m.typeCode));
        return sorted(v);
    };
    EXPECT_EQ(names(QString(), QStringLiteral("101,202")),
              (std::vector<std::string>{"Backstube Ost|202", "B\u00E4ckerei Korn|202", "Trattoria Sole|101",
                                        "Zum L\u00F6wen|101"}));
    EXPECT_EQ(names(QStringLiteral(" ZUM "), QStringLiteral("101")), (std::vector<std::string>{"Zum L\u00F6wen|101"}));
    // An entry that is no number is dropped and the rest of the list still counts, so "101,x"
    // gives what "101" gives.
    EXPECT_EQ(names(QString(), QStringLiteral("101,x")), names(QString(), QStringLiteral("101")));
    // The text isn't read as a condition: if it were, 1=1 would be true for each row and the list
    // would be full.
    EXPECT_EQ(names(QString(), QStringLiteral("1) OR (1=1")), std::vector<std::string>{});
    EXPECT_EQ(names(QStringLiteral("%"), QStringLiteral("101")), std::vector<std::string>{});
}

// Walks through the life of a request: queued, cancelled, run, collected once. The engine starts
// halfway, so the first checks see a queue that nothing is working on.
TEST_F(SearchV6, QueueProtocol) {
    // Not started: requests wait in the queue.
    unsigned a = 0, b = 0, c = 0;
    FastPlaceResultList* places = nullptr;
    FastStreetResultList* streets = nullptr;
    engine->fastSearchCity(&a, QStringLiteral("glid"), &places, &receiver);
    engine->fastSearchCity(&b, QStringLiteral("nord"), &places, &receiver);
    engine->fastSearchStreet(&c, QStringLiteral("haupt"), -1, &streets, nullptr);
    // Ids begin at 1 and count up. 0 stays free to mean "no request yet", which is what makes a
    // call queue one.
    EXPECT_EQ(a, 1u);
    EXPECT_EQ(b, 2u);
    EXPECT_EQ(c, 3u);
    EXPECT_TRUE(engine->isPending(2));
    // b is already 2, so the text "x" isn't queued. There is no answer yet, hence false.
    EXPECT_FALSE(engine->fastSearchCity(&b, QStringLiteral("x"), &places, &receiver));  // only collects
    EXPECT_TRUE(engine->cancel(2));    // queued: skipped later
    EXPECT_TRUE(engine->cancel(4711));  // unknown: nothing happens
    engine->start();
    // Request c has no receiver and b is skipped, so neither sends an event to wait for. Their end
    // shows in isPending() alone.
    ASSERT_TRUE(waitFor([&] { return receiver.has(a) && !engine->isPending(3) && !engine->isPending(2); }));
    // One more round of events before the negative checks, so that an event already posted for b
    // or c would be seen.
    QCoreApplication::processEvents();
    EXPECT_FALSE(receiver.has(b));
    EXPECT_FALSE(receiver.has(c));  // no receiver, no event

    // A collecting call of another holder type leaves the result alone.
    FastSearchResultList* wrong = nullptr;
    // The id a belongs to a place search. The call for the combined search returns false, and the
    // next line still gets the answer.
    EXPECT_FALSE(engine->fastSearchCityAndStreet(&a, QString(), &wrong, &receiver));
    EXPECT_TRUE(engine->fastSearchCity(&a, QString(), &places, &receiver));
    // From here on the holder belongs to the test; the engine has given it up.
    std::unique_ptr<FastPlaceResultList> owned(places);
    EXPECT_EQ(owned->size(), 4u);
    EXPECT_FALSE(engine->fastSearchCity(&a, QString(), &places, &receiver));  // handed over once
    EXPECT_FALSE(engine->fastSearchCity(&b, QString(), &places, &receiver));  // skipped
    // A request without a receiver still keeps its answer for collection.
    EXPECT_TRUE(engine->fastSearchStreet(&c, QString(), -1, &streets, nullptr));
    std::unique_ptr<FastStreetResultList> ownedStreets(streets);
    EXPECT_EQ(ownedStreets->at(0).name, "Hauptstra\xDF" "e");

    // A finished result that is cancelled is dropped.
    unsigned d = 0;
    engine->fastSearchCity(&d, QStringLiteral("glid"), &places, &receiver);
    ASSERT_TRUE(waitFor([&] { return receiver.has(d); }));
    EXPECT_TRUE(engine->cancel(int(d)));
    EXPECT_FALSE(engine->fastSearchCity(&d, QString(), &places, &receiver));
    // Ids go on rising after requests were collected or cancelled, so an old id can't come to mean
    // a newer request.
    EXPECT_GT(d, c);
}

// stop() ends the worker but not the engine: a request made afterwards gets an id and waits, and a
// second start() works it off.
TEST_F(SearchV6, StopKeepsQueuedRequestsForTheNextStart) {
    engine->start();
    engine->stop();
    unsigned id = 0;
    FastPlaceResultList* out = nullptr;
    engine->fastSearchCity(&id, QStringLiteral("glid"), &out, &receiver);
    // Gives a wrongly sent answer the chance to arrive before the check that the request is still
    // pending.
    QCoreApplication::processEvents();
    EXPECT_TRUE(engine->isPending(int(id)));
    engine->start();
    ASSERT_TRUE(waitFor([&] { return receiver.has(id); }));
    EXPECT_TRUE(engine->fastSearchCity(&id, QString(), &out, &receiver));
    delete out;
}

// Without an open database start() brings up no worker, yet it must not leave waiting callers
// without an answer. The queued request gets its event and an empty holder, and the cancelled one
// is dropped without an event.
TEST_F(SearchV6, StartWithoutDatabaseAnswersTheQueue) {
    unsigned queued = 0, skipped = 0;
    FastPlaceResultList* out = nullptr;
    engine->fastSearchCity(&queued, QStringLiteral("glid"), &out, &receiver);
    engine->fastSearchCity(&skipped, QStringLiteral("nord"), &out, &receiver);
    EXPECT_TRUE(engine->cancel(int(skipped)));
    features->closeDatabase();  // as a switch to a product without features
    engine->start();
    EXPECT_FALSE(engine->isRunning());
    ASSERT_TRUE(waitFor([&] { return receiver.has(queued); }));
    EXPECT_FALSE(engine->isPending(int(queued)));
    EXPECT_FALSE(engine->isPending(int(skipped)));
    // Fatal, because the holder is read below and out stays null unless the call succeeds.
    ASSERT_TRUE(engine->fastSearchCity(&queued, QString(), &out, &receiver));
    std::unique_ptr<FastPlaceResultList> owned(out);
    EXPECT_TRUE(owned->empty());
    // Pumps once more, so that an event posted for the cancelled request couldn't arrive unnoticed
    // after the check.
    QCoreApplication::processEvents();
    EXPECT_FALSE(receiver.has(skipped));
}

// Here start() comes before the request, the reverse of the test above: a request made after a
// start without a database must be answered as well, not left in the queue.
TEST_F(SearchV6, EngineWithoutDatabaseAnswersEmpty) {
    // Declared before the engine that points to it, so it is destroyed after that engine.
    FeatureManager none(false);
    SearchEngineV6 empty(&none);
    empty.start();
    EXPECT_FALSE(empty.isRunning());
    unsigned id = 0;
    StreetSearchResult* out = nullptr;
    // The first call returns false even though nothing has to be searched. The caller goes through
    // event and collection as with a real answer.
    EXPECT_FALSE(empty.searchStreet(&id, QStringLiteral("Hauptstr"), -1, false, BBox2D(), &out, &receiver));
    ASSERT_TRUE(waitFor([&] { return receiver.has(id); }));
    EXPECT_FALSE(empty.isPending(int(id)));
    ASSERT_TRUE(empty.searchStreet(&id, QString(), -1, false, BBox2D(), &out, &receiver));
    EXPECT_EQ(out->count(), 0);
    delete out;
}

// Compares the whole database file before and after searches with texts that would delete rows or
// drop tables if they were pasted into the SQL.
TEST_F(SearchV6, HostileTextsLeaveTheDatabaseUnchanged) {
    // Hashes the bytes of the file, so a change in any table is noticed, not just one in Strassen.
    auto digest = [&] {
        QFile f(product->searchDatabase());
        f.open(QIODevice::ReadOnly);
        return QCryptographicHash::hash(f.readAll(), QCryptographicHash::Sha256);
    };
    const QByteArray before = digest();
    engine->start();
    const QString hostile[] = {QStringLiteral("'); DELETE FROM Strassen; --"), QStringLiteral("\"); DROP TABLE Strassen; --"),
                               QStringLiteral("\\%_'"), QString(10000, QLatin1Char('\''))};
    for (const QString& h : hostile) {
        // None of these texts is the beginning of a street name, so an empty list is the right
        // answer and not a sign of failure.
        EXPECT_TRUE(fastStreets(h).empty());
        auto r = ask<StreetSearchResult>([&](unsigned* id, StreetSearchResult** out) {
            // The same text goes in as place and as street, so both ways into the query are tried.
            return engine->searchStreetInCity(id, h, h, -1, -1, false, BBox2D(), out, &receiver);
        });
        ASSERT_TRUE(r);
        EXPECT_EQ(r->count(), 0);
    }
    // Shows that the street table still answers; without this, the empty lists above could also
    // come from a table that is gone.
    EXPECT_FALSE(fastStreets(QStringLiteral("haupt")).empty());
    // Engine and database are closed before the second digest, so writes held back by the
    // connection would have reached the file by then.
    engine->stop();
    features->closeDatabase();
    EXPECT_EQ(digest(), before);
}

}  // namespace

namespace {

// Holding the connection's lock keeps the worker inside its routine, so a
// cancel reaches the request while it runs.
class RunningCancel : public SearchV6 {
protected:
    // Queues a request through start, waits until the worker has taken it, cancels it and returns
    // its id. The worker can't finish in between, because it needs the connection's mutex that
    // this thread holds. The mutex is released when the function returns, and only then does the
    // worker go on and notice the abort.
    template <class Start>
    unsigned startBlocked(Start start) {
        unsigned id = 0;
        // Taken before the request is queued; otherwise the worker could be done before the cancel
        // and the test would hit a finished result instead of a running one.
        std::unique_lock<std::recursive_mutex> hold(features->connection()->mutex());
        engine->start();
        start(&id);
        // runningId() shows that the request has left the queue. A cancel before that would take
        // the path of queued requests, which returns true.
        EXPECT_TRUE(waitFor([&] { return engine->runningId() == int(id); }));
        EXPECT_FALSE(engine->cancel(int(id)));  // running: told to abort
        return id;
    }
};

// A full search that is cancelled while running still sends its event and leaves a holder, empty
// and marked as aborted, so the caller can collect it and tell it from a search without hits.
TEST_F(RunningCancel, FullSearchDeliversAnAbortedHolder) {
    SearchResultListV6* out = nullptr;
    const unsigned id = startBlocked([&](unsigned* i) {
        engine->searchCity(i, QStringLiteral("glid"), -1, false, BBox2D(), &out, &receiver);
    });
    ASSERT_TRUE(waitFor([&] { return receiver.has(id); }));
    // The collecting call takes a pointer to a changeable id, so the constant one is copied.
    unsigned collect = id;
    ASSERT_TRUE(engine->searchCity(&collect, QString(), -1, false, BBox2D(), &out, &receiver));
    std::unique_ptr<SearchResultListV6> owned(out);
    EXPECT_TRUE(owned->aborted);
    EXPECT_TRUE(owned->items.empty());
    EXPECT_FALSE(engine->isPending(int(id)));
}

// A window that asked and went while its search ran (closed, or the program
// ending) is not posted to: the aborted search's event would be written
// into the freed window (the sanitizers report it).
TEST_F(RunningCancel, AReceiverThatWentIsNotTold) {
    // Held by pointer so that it can be destroyed in the middle of the test, while its request is
    // running.
    auto gone = std::make_unique<Receiver>();
    SearchResultListV6* out = nullptr;
    unsigned id = 0;
    {
        // The inner block sets how long the worker is held. The receiver is destroyed inside it,
        // so that surely happens before the aborted search can try to post.
        std::unique_lock<std::recursive_mutex> hold(features->connection()->mutex());
        engine->start();
        engine->searchCity(&id, QStringLiteral("glid"), -1, false, BBox2D(), &out, gone.get());
        ASSERT_TRUE(waitFor([&] { return engine->runningId() == int(id); }));
        EXPECT_FALSE(engine->cancel(int(id)));
        gone.reset();
    }
    // With the receiver gone there is no event to wait for, so the wait goes by the pending state.
    ASSERT_TRUE(waitFor([&] { return !engine->isPending(int(id)); }));
    // Nobody will collect the aborted answer: the engine did not keep it.
    unsigned collect = id;
    EXPECT_FALSE(engine->searchCity(&collect, QString(), -1, false, BBox2D(), &out, nullptr));
    // A receiver made afterwards is told as before, also one that took the
    // freed one's place.
    auto next = std::make_unique<Receiver>();
    unsigned again = 0;
    engine->searchCity(&again, QStringLiteral("glid"), -1, false, BBox2D(), &out, next.get());
    ASSERT_TRUE(waitFor([&] { return next->has(again); }));
    // The new receiver must not get the event of the old request, even if it lies at the same
    // address.
    EXPECT_FALSE(next->has(id));
    ASSERT_TRUE(engine->searchCity(&again, QString(), -1, false, BBox2D(), &out, next.get()));
    std::unique_ptr<SearchResultListV6> owned(out);
    // The new search brings rows, so the earlier abort hasn't carried over to it.
    EXPECT_FALSE(owned->items.empty());
}

// Unlike the full search, a fast search cancelled while running ends without event and without
// holder.
TEST_F(RunningCancel, FastSearchEndsWithoutEvent) {
    FastPlaceResultList* out = nullptr;
    const unsigned id = startBlocked([&](unsigned* i) { engine->fastSearchCity(i, QStringLiteral("glid"), &out, &receiver); });
    // isPending() is the one sign of the end here, since this request sends no event.
    ASSERT_TRUE(waitFor([&] { return !engine->isPending(int(id)); }));
    // The next request runs normally: the abort and the cancel are gone.
    unsigned next = 0;
    engine->fastSearchCity(&next, QStringLiteral("glid"), &out, &receiver);
    ASSERT_TRUE(waitFor([&] { return receiver.has(next); }));
    // Checked after the later request's event has come: Qt delivers events posted to one object in
    // the order of posting, so one for the first request would be there by now.
    EXPECT_FALSE(receiver.has(id));
    ASSERT_TRUE(engine->fastSearchCity(&next, QString(), &out, &receiver));
    std::unique_ptr<FastPlaceResultList> owned(out);
    // Four rows, the full answer for "glid" in the place table, so the second request wasn't cut
    // short.
    EXPECT_EQ(owned->size(), 4u);
}

}  // namespace

namespace {

// The demo town with 60 numbered hamlets "Weiler 1" .. "Weiler 60" added
// (weights 2 .. 61).
class ScaledSearch : public SearchV6 {
protected:
    // Lets the base fixture open the demo product, builds a larger one from the same OSM file in
    // its own folder and moves the feature manager over to it. The engine is already running when
    // the test body begins.
    void SetUp() override {
        SearchV6::SetUp();
        featuredb::OsmData data;
        QString error;
        ASSERT_TRUE(featuredb::readOsmFile(product->folder() + QLatin1Char('/') + QLatin1String(demo::kFeatureOsm), data,
                                           &error))
            << error.toStdString();
        featuredb::BuildOptions options;
        options.coordSystem = csGK;
        options.zone = demo::kGKZone;
        options.extraPlaces = 60;
        // Written to the temporary folder, so the demo product used by the other tests stays as it
        // is.
        ASSERT_TRUE(featuredb::buildFeatures(data, QString::fromStdString(dir.path()), options, &error))
            << error.toStdString();
        // The engine has to go before the database it works on is closed, and the database before
        // the folder is changed.
        engine.reset();
        features->closeDatabase();
        features->setDataFolder(QString::fromStdString(dir.path()));
        ASSERT_TRUE(features->readConfig());
        ASSERT_TRUE(features->openDatabase());
        engine = std::make_unique<SearchEngineV6>(features.get());
        engine->start();
    }
    // Destroyed after TearDown has closed the database inside it.
    test::TempDir dir;
};

TEST_F(ScaledSearch, RowLimits) {
    const auto fast = fastPlaces(QStringLiteral("weiler"));
    ASSERT_EQ(fast.size(), 51u);  // a limit of 50 ends the set after 51 rows
    // The heaviest place comes first: Weiler 60 has weight 61. With 60 hamlets and 51 rows, the
    // nine lightest are cut off.
    EXPECT_EQ(fast.front(), "Weiler 60|20059");

    auto city = ask<SearchResultListV6>([&](unsigned* id, SearchResultListV6** out) {
        return engine->searchCity(id, QStringLiteral("weiler"), -1, false, BBox2D(), out, &receiver);
    });
    ASSERT_TRUE(city);
    EXPECT_EQ(city->items.size(), 51u);  // both statements find the same 51

    auto route = ask<FastSearchResultList>([&](unsigned* id, FastSearchResultList** out) {
        return engine->fastSearchCityAndStreet(id, QStringLiteral("weiler"), out, &receiver);
    });
    ASSERT_TRUE(route);
    // The combined search isn't cut at 51 rows: all 60 hamlets are listed.
    EXPECT_EQ(route->size(), 60u);
    for (const FastSearchResult& r : *route) {
        EXPECT_FALSE(r.flag);
        EXPECT_EQ(r.number, -1);
    }
}

// The fast street search against an FTS5 prefix query on the first word,
// over a UTF-8 copy of the street names.
TEST_F(SearchV6, FastStreetsAgreeWithFts5) {
    // The comparison needs the sqlite3 command line tool; without it the test counts as skipped,
    // not as failed.
    if (QStandardPaths::findExecutable(QStringLiteral("sqlite3")).isEmpty()) GTEST_SKIP() << "sqlite3 not installed";
    engine->start();
    test::TempDir dir;
    const QString fts = QString::fromStdString(dir.file("fts.db"));
    QString script = QStringLiteral("CREATE VIRTUAL TABLE f USING fts5(name, tokenize='unicode61');\n");
    // Quotes are doubled so that a name such as St. Peter's Weg stays one SQL string.
    for (const QString& name : test::sqliteRows(product->searchDatabase(), QStringLiteral("SELECT Name FROM Strassen")))
        script += QStringLiteral("INSERT INTO f VALUES ('%1');\n").arg(QString(name).replace(QLatin1Char('\''), QStringLiteral("''")));
    QProcess p;
    p.start(QStringLiteral("sqlite3"), {fts});
    p.write(script.toUtf8());
    // Closing the input gives sqlite3 the end of its script. Without it the tool would wait for
    // more and waitForFinished would run into its 60 seconds.
    p.closeWriteChannel();
    ASSERT_TRUE(p.waitForFinished(60000));
    ASSERT_EQ(p.exitCode(), 0);
    for (const char* prefix : {"h", "ha", "park", "weg", "r", "ring", "s", "sch", "gar", "x"}) {
        QProcess q;
        // The caret ties the match to the first word of the name and the star makes it a prefix:
        // "ring" matches names that begin with Ring but not one where it comes later.
        q.start(QStringLiteral("sqlite3"), {fts, QStringLiteral("SELECT name FROM f WHERE f MATCH '^%1*'").arg(QLatin1String(prefix))});
        ASSERT_TRUE(q.waitForFinished(60000));
        std::vector<std::string> expected;
        // The tool prints UTF-8, while the engine's names are Latin-1, so the lines are converted
        // before the comparison.
        for (const QString& n : QString::fromUtf8(q.readAllStandardOutput()).split(QLatin1Char('\n'), Qt::SkipEmptyParts))
            expected.push_back(n.toLatin1().toStdString());
        // The query has no ORDER BY, so both lists are sorted first.
        EXPECT_EQ(sorted(fastStreets(QLatin1String(prefix))), sorted(expected)) << prefix;
    }
}

// The fast place search against FTS5 prefix queries on the first word of
// the place name, then (below 20 rows) of the district, over a UTF-8 copy
// of the place table ordered by the same weight.
TEST_F(SearchV6, FastPlacesAgreeWithFts5) {
    if (QStandardPaths::findExecutable(QStringLiteral("sqlite3")).isEmpty())
        GTEST_SKIP() << "sqlite3 not installed";
    engine->start();
    test::TempDir dir;
    const QString fts = QString::fromStdString(dir.file("places.db"));
    // Takes a copy, because replace() changes the string it is called on.
    auto quoted = [](QString t) {
        return QLatin1Char('\'') + t.replace(QLatin1Char('\''), QStringLiteral("''")) + QLatin1Char('\'');
    };
    QString script = QStringLiteral(
        "CREATE VIRTUAL TABLE f USING fts5(ortsname, ortsteil, zusatz UNINDEXED, plz UNINDEXED, hcount "
        "UNINDEXED, "
        "tokenize='unicode61 remove_diacritics 0');\n");
    // ifnull turns missing parts into empty text, so each row has its five fields.
    const QStringList rows = test::sqliteRows(
        product->searchDatabase(), QStringLiteral("SELECT ifnull(Ortsname,''), ifnull(Ortsteil,''), "
                                                  "ifnull(Zusatz,''), PLZ, HCount FROM Ortsnamen"));
    ASSERT_GT(rows.size(), 3);
    for (const QString& row : rows) {
        const QStringList c = row.split(QLatin1Char('|'));
        // A name with a bar in it would shift the fields; the count catches that before wrong
        // values go into the copy.
        ASSERT_EQ(c.size(), 5) << row.toStdString();
        // The call with several arguments fills the placeholders in one pass, so a percent sign in
        // a name isn't taken for a placeholder. Postcode and weight go in without quotes and stay
        // numbers; as text, a weight of 9 would sort above 10.
        script += QStringLiteral("INSERT INTO f VALUES (%1, %2, %3, %4, %5);\n")
                      .arg(quoted(c[0]), quoted(c[1]), quoted(c[2]), c[3], c[4]);
    }
    QProcess p;
    p.start(QStringLiteral("sqlite3"), {fts});
    p.write(script.toUtf8());
    p.closeWriteChannel();
    ASSERT_TRUE(p.waitForFinished(60000));
    ASSERT_EQ(p.exitCode(), 0);
    // Runs one prefix query on the given column, heaviest rows first and at most 51, the size at
    // which the engine's own list ends. The rows come back in the form that fastPlaces() uses.
    auto match = [&](const char* column, const char* prefix) {
        QProcess q;
        q.start(
            QStringLiteral("sqlite3"),
            {fts, QStringLiteral("SELECT ortsname, ortsteil, zusatz, plz FROM f WHERE f MATCH '%1 : ^%2*' "
                                 "ORDER BY hcount DESC LIMIT 51")
                      .arg(QLatin1String(column), QLatin1String(prefix))});
        EXPECT_TRUE(q.waitForFinished(60000));
        std::vector<std::string> names;
        for (const QString& line :
             QString::fromUtf8(q.readAllStandardOutput()).split(QLatin1Char('\n'), Qt::SkipEmptyParts)) {
            const QStringList c = line.split(QLatin1Char('|'));
            // Joins place, district and addition with blanks and leaves out empty parts, which
            // gives "Glidorf Nordviertel" or "Glidorf am Glidbach".
            QString name = c.value(0);
            if (!c.value(1).isEmpty()) name += QLatin1Char(' ') + c.value(1);
            if (!c.value(2).isEmpty()) name += QLatin1Char(' ') + c.value(2);
            names.push_back(name.toLatin1().toStdString() + "|" + c.value(3).toStdString());
        }
        return names;
    };
    size_t found = 0;
    for (const char* prefix :
         {"g", "gl", "glid", "n", "nord", "s", "k", "kl", "a", "b", "w", "u", "h", "x"}) {
        std::vector<std::string> expected = match("ortsname", prefix);
        // Mirrors the engine's second statement: districts are added when the place names gave
        // fewer than 20 rows. The prefix "nord" gets its row in this way.
        if (expected.size() < 20) {
            const std::vector<std::string> districts = match("ortsteil", prefix);
            expected.insert(expected.end(), districts.begin(), districts.end());
        }
        EXPECT_EQ(sorted(fastPlaces(QLatin1String(prefix))), sorted(expected)) << prefix;
        found += expected.size();
    }
    // Keeps the test from passing on empty lists alone: a prefix like "x" may agree simply because
    // neither side finds anything.
    EXPECT_GT(found, 10u);
}

}  // namespace

namespace {

TEST_F(SearchV6, RestrictedToAnArea) {
    CoordManager* coords = CoordManager::instance();
    // The coordinate manager is one object for the whole program, so its state is copied here and
    // put back at the end for the tests that follow.
    const CoordManager saved = *coords;
    // The boxes below are given in the grid of the demo product, so the program's current system,
    // zone and origin are set to match.
    coords->system2D = csGK;
    coords->zone2D = demo::kGKZone;
    coords->origin2D = P2D(0, 0);
    engine->start();
    const BBox2D all = features->bbox();
    // A square of 10 by 10 units at the lower left end of the data's bounds, where no place or
    // restaurant lies.
    const BBox2D corner(all.min, P2D(all.min.x + 10, all.min.y + 10));
    // The flag before the box is true here, so the box counts. The other tests pass false with an
    // empty box.
    auto cities = [&](const BBox2D& area) {
        auto r = ask<SearchResultListV6>([&](unsigned* id, SearchResultListV6** out) {
            return engine->searchCity(id, QStringLiteral("glid"), -1, true, area, out, &receiver);
        });
        // 99 is neither of the expected counts, so a search without a holder fails both checks
        // instead of passing as an empty one.
        return r ? r->items.size() : size_t(99);
    };
    EXPECT_EQ(cities(all), 4u);
    EXPECT_EQ(cities(corner), 0u);
    auto pois = [&](const BBox2D& area) {
        auto r = ask<PlaceSearchResult>([&](unsigned* id, PlaceSearchResult** out) {
            return engine->searchPOI(id, QString(), -1, QString(), QStringLiteral("101,102,103,201,202,301,302,303"),
                                     true, area, out, &receiver);
        });
        return r ? r->count() : 99;
    };
    EXPECT_EQ(pois(all), 10);
    EXPECT_EQ(pois(corner), 0);
    *coords = saved;
}


// --- Countries and postcodes outside Germany -----------------------------------------
// A small extract by the coast of Monaco (a place inside the country's
// boundary, places beyond it tagged with their country or not at all, no
// postcodes anywhere) and one that holds only its country's boundary
// relation, built by the product builder and searched as the panel does.

// A product folder built from OSM XML; error set when that failed.
struct OsmProduct {
    // Writes the text to a file, reads it back, chooses a grid that fits the data and builds the
    // product into the same temporary folder. A constructor can't use the fatal assertions, so
    // failures go into error and the test checks that before it opens the product.
    explicit OsmProduct(const std::string& xml) {
        const QString osm = folder() + QStringLiteral("/extract.osm");
        QFile f(osm);
        // A short write counts as a failure too; a cut file would otherwise surface later as a
        // puzzling read error.
        if (!f.open(QIODevice::WriteOnly) || f.write(xml.data(), qint64(xml.size())) != qint64(xml.size())) {
            error = "cannot write the extract";
            return;
        }
        // Closed before reading, so that buffered text is in the file.
        f.close();
        featuredb::OsmData data;
        featuredb::BuildOptions options;
        QString e;
        // The steps run from left to right and stop at the first that fails, so e holds the
        // message of that step.
        if (!featuredb::readOsmFile(osm, data, &e) || !featuredb::gridForData(data, options.coordSystem, options.zone, &e) ||
            !featuredb::buildFeatures(data, folder(), options, &e))
            error = e.toStdString();
    }
    QString folder() const { return QString::fromStdString(dir.path()); }
    QString searchDatabase() const { return folder() + QStringLiteral("/Features/FeatureData2.dbc"); }
    test::TempDir dir;
    std::string error;
};

// Writes one OSM node with six decimals. Keys and values go in without escaping, so they must not
// contain a double quote, & or <; the apostrophe of Cap-d'Ail is fine inside double quotes.
std::string node(long id, double lat, double lon, const std::vector<std::pair<std::string, std::string>>& tags = {}) {
    std::string s = "  <node id=\"" + std::to_string(id) + "\" version=\"1\" lat=\"" + kex::num::fixed(lat, 6) +
                    "\" lon=\"" + kex::num::fixed(lon, 6) + "\">\n";
    for (const auto& [k, v] : tags) s += "    <tag k=\"" + k + "\" v=\"" + v + "\"/>\n";
    return s + "  </node>\n";
}

// The order of refs is the course of the line. A ring is closed by naming its first node again at
// the end, as {1, 2, 3, 4, 1} does.
std::string way(long id, const std::vector<long>& refs, const std::vector<std::pair<std::string, std::string>>& tags) {
    std::string s = "  <way id=\"" + std::to_string(id) + "\" version=\"1\">\n";
    for (long r : refs) s += "    <nd ref=\"" + std::to_string(r) + "\"/>\n";
    for (const auto& [k, v] : tags) s += "    <tag k=\"" + k + "\" v=\"" + v + "\"/>\n";
    return s + "  </way>\n";
}

std::string osm(const std::string& body) {
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<osm version=\"0.6\">\n" + body + "</osm>\n";
}

// Monaco's boundary as a closed ring around La Condamine; Beausoleil,
// Cap-d'Ail and Roquebrune outside it. A French department's code beside
// Monaco's leaves the extract without one country of its own.
std::string coastXml() {
    std::string b;
    // The ring spans latitudes 43.720 to 43.752 and longitudes 7.400 to 7.440.
    b += node(1, 43.720, 7.400) + node(2, 43.720, 7.440) + node(3, 43.752, 7.440) + node(4, 43.752, 7.400);
    b += node(10, 43.735, 7.420, {{"place", "suburb"}, {"name", "La Condamine"}});
    // At 43.742, 7.424 this node is within the ring's range of coordinates, so the expected
    // Frankreich shows that a place's own country tag counts before the boundary.
    b += node(11, 43.742, 7.424, {{"place", "town"}, {"name", "Beausoleil"}, {"addr:country", "FR"}});
    // Longitude 7.396 is just west of the ring's edge at 7.400, so the country can come from the
    // tag alone.
    b += node(12, 43.722, 7.396, {{"place", "village"}, {"name", "Cap-d'Ail"}, {"is_in:country", "France"}});
    // Outside the ring and without a country tag, so no country can be found for it.
    b += node(13, 43.760, 7.470, {{"place", "village"}, {"name", "Roquebrune"}});
    // Two nodes for each of two streets, one beside La Condamine and one beside Roquebrune, so
    // there is a street near a place with a country and one near a place without.
    b += node(20, 43.7340, 7.4190) + node(21, 43.7350, 7.4210) + node(22, 43.7600, 7.4690) + node(23, 43.7610, 7.4710);
    // The ring has no tags of its own; relation 200 names it as its outer member and gives it its
    // meaning.
    b += way(100, {1, 2, 3, 4, 1}, {});
    b += way(101, {20, 21}, {{"highway", "residential"}, {"name", "Rue Grimaldi"}});
    b += way(102, {22, 23}, {{"highway", "residential"}, {"name", "Avenue de la Gare"}});
    b += "  <relation id=\"200\" version=\"1\">\n    <member type=\"way\" ref=\"100\" role=\"outer\"/>\n"
         "    <tag k=\"type\" v=\"boundary\"/>\n    <tag k=\"boundary\" v=\"administrative\"/>\n"
         "    <tag k=\"admin_level\" v=\"2\"/>\n    <tag k=\"name\" v=\"Monaco\"/>\n"
         "    <tag k=\"ISO3166-1\" v=\"MC\"/>\n  </relation>\n";
    // This relation has no members. It contributes nothing but its code, FR-06.
    b += "  <relation id=\"201\" version=\"1\">\n    <tag k=\"type\" v=\"boundary\"/>\n"
         "    <tag k=\"boundary\" v=\"administrative\"/>\n    <tag k=\"admin_level\" v=\"6\"/>\n"
         "    <tag k=\"name\" v=\"Alpes-Maritimes\"/>\n    <tag k=\"ISO3166-2\" v=\"FR-06\"/>\n  </relation>\n";
    return osm(b);
}

// The engine on a product of its own, made from OSM XML.
class SearchCountries : public SearchV6 {
protected:
    // Replaces the base SetUp completely: product, features and engine stay null until open() is
    // called. The inherited TearDown copes with that.
    void SetUp() override { application(); }
    // Does for a product of its own what the base SetUp does for the demo town, including the
    // postcode length, and starts the engine as well.
    void open(const OsmProduct& product) {
        features = std::make_unique<FeatureManager>(false);
        features->setDataFolder(product.folder());
        ASSERT_TRUE(features->readConfig());
        ASSERT_TRUE(features->openDatabase());
        engine = std::make_unique<SearchEngineV6>(features.get());
        SearchEngineV6::setPostcodeLengthOverride(5);
        engine->start();
    }
    // Full place search in the form "name (country)|postcode". The list is sorted, so the engine's
    // order plays no part.
    std::vector<std::string> places(const QString& text) {
        auto r = ask<SearchResultListV6>([&](unsigned* id, SearchResultListV6** out) {
            return engine->searchCity(id, text, -1, false, BBox2D(), out, &receiver);
        });
        std::vector<std::string> names;
        if (r)
            for (const SearchResultV6& s : r->items) names.push_back(s.name + "|" + std::to_string(s.postcode));
        return sorted(names);
    }
};

TEST_F(SearchCountries, PlacesTakeTheirCountryFromTheExtract) {
    const OsmProduct coast(coastXml());
    // The product must have been built before open() can read it; the message names the step that
    // failed.
    ASSERT_TRUE(coast.error.empty()) << coast.error;
    open(coast);
    struct Case {
        const char* text;
        std::vector<std::string> names;
    } cases[] = {
        {"La Condamine", {"La Condamine (Monaco)|0"}},   // inside the boundary
        {"Beausoleil", {"Beausoleil (Frankreich)|0"}},   // addr:country, a code
        {"Cap-d'Ail", {"Cap-d'Ail (Frankreich)|0"}},     // is_in:country, a name
        {"Roquebrune", {"Roquebrune|0"}},                // none known: no country
    };
    // The country must come out the same with and without the side index.
    for (bool side : {true, false}) {
        engine->setSideIndexEnabled(side);
        for (const Case& c : cases) EXPECT_EQ(places(QString::fromUtf8(c.text)), c.names) << c.text << side;
    }

    // The street rows of places without a postcode show none.
    for (bool side : {true, false}) {
        engine->setSideIndexEnabled(side);
        for (const char* text : {"Rue Grimaldi", "Avenue de la Gare"}) {
            auto r = ask<StreetSearchResult>([&](unsigned* id, StreetSearchResult** out) {
                return engine->searchStreet(id, QString::fromUtf8(text), -1, false, BBox2D(), out, &receiver);
            });
            ASSERT_TRUE(r);
            // Makes sure the loop below has rows to look at; with none it would pass without
            // checking anything.
            ASSERT_GT(r->count(), 0) << text;
            for (int i = 0; i < r->count(); ++i) EXPECT_STREQ(r->at(i)->postcodeText, "") << text << side;
        }
    }
    // Only this look into the table needs the sqlite3 tool. The searches above have been checked
    // by now, so the test isn't skipped as a whole.
    if (!QStandardPaths::findExecutable(QStringLiteral("sqlite3")).isEmpty()) {
        // Entry 0 has no name, in line with Roquebrune being shown without a country. The code FR
        // and the name France both lead to the one entry Frankreich.
        EXPECT_EQ(test::sqliteRows(coast.searchDatabase(), QStringLiteral("SELECT * FROM Laender ORDER BY ID")),
                  (QStringList{QStringLiteral("0|"), QStringLiteral("1|Monaco"), QStringLiteral("2|Frankreich")}));
    }
}

// An extract that cuts its country's border keeps the country's relation
// without the border's ways: its ISO code names the country of every place.
TEST_F(SearchCountries, TheExtractsCodeNamesTheCountryOfItsPlaces) {
    // The relation has no members, so there is no boundary a place could lie in, and neither place
    // has a country tag. The texts are UTF-8, as the XML header says.
    const OsmProduct city(osm(node(1, 55.676, 12.568, {{"place", "city"}, {"name", "K\xC3\xB8" "benhavn"}}) +
                              node(2, 55.660, 12.600, {{"place", "suburb"}, {"name", "Amager"}}) +
                              "  <relation id=\"50046\" version=\"1\">\n    <tag k=\"type\" v=\"boundary\"/>\n"
                              "    <tag k=\"boundary\" v=\"administrative\"/>\n"
                              "    <tag k=\"admin_level\" v=\"2\"/>\n    <tag k=\"name\" v=\"Danmark\"/>\n"
                              "    <tag k=\"name:de\" v=\"D\xC3\xA4nemark\"/>\n"
                              "    <tag k=\"ISO3166-1\" v=\"DK\"/>\n  </relation>\n"));
    ASSERT_TRUE(city.error.empty()) << city.error;
    open(city);
    // The German name from name:de is shown, not Danmark from name. The result is Latin-1: the two
    // bytes C3 A4 of the extract come back as the single byte E4.
    EXPECT_EQ(places(QStringLiteral("Amager")), std::vector<std::string>{"Amager (D\xE4nemark)|0"});
    EXPECT_EQ(places(QString::fromUtf8("K\xC3\xB8" "benhavn")), std::vector<std::string>{"K\xF8" "benhavn (D\xE4nemark)|0"});
}

}  // namespace
