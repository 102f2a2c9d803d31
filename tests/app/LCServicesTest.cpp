// The service library: blob codec, responses and listeners, the remote
// service's session queue, and the guidance service's requests and answers.
#include "app/mapservices/LCBlob.h"
#include "app/mapservices/LCGuidance.h"
#include "app/mapservices/LCRegistry.h"
#include "app/mapservices/LCRemoteService.h"

#include <gtest/gtest.h>

#include <cmath>
#include <condition_variable>
#include <thread>

namespace {

LCBlobType latLngType() {
    LCBlobType type("polyline");
    type.addField(LCBlobField("lat", LCBlobField::Real));
    type.addField(LCBlobField("lng", LCBlobField::Real));
    return type;
}

std::vector<std::pair<double, double>> decodeAll(const std::string& text) {
    LCBlob blob(latLngType(), LCBlobRecord(text));
    std::vector<std::pair<double, double>> out;
    for (bool ok = blob.reload(); ok; ok = blob.decode()) {
        LCModelData d;
        blob.currentRecord(d);
        out.emplace_back(d.getDouble("lat"), d.getDouble("lng"));
    }
    EXPECT_FALSE(blob.failed());
    return out;
}

TEST(LCBlobTest, RealsRoundToWholeUnits) {
    int64_t units = 0;
    ASSERT_TRUE(LCBlob::toUnits(48.123456789, units));
    EXPECT_EQ(units, 4812346);
    ASSERT_TRUE(LCBlob::toUnits(-0.000004, units));
    EXPECT_EQ(units, 0);  // floor(-0.4 + 0.5)
    EXPECT_FALSE(LCBlob::toUnits(1e20, units));
    EXPECT_FALSE(LCBlob::toUnits(std::nan(""), units));
}

// The published example of the encoded polyline format, both ways.
TEST(LCBlobTest, PublishedPolylineExample) {
    const std::string expected = "_p~iF~ps|U_ulLnnqC_mqNvxq`@";
    LCBlob blob(latLngType(), LCBlobRecord(std::string()));
    for (auto [lat, lng] : {std::pair{38.5, -120.2}, {40.7, -120.95}, {43.252, -126.453}}) {
        LCModelData d;
        d.set8ByteValue("lat", lat);
        d.set8ByteValue("lng", lng);
        ASSERT_TRUE(blob.store(d));
    }
    EXPECT_EQ(blob.text(), expected);
    const auto points = decodeAll(expected);
    ASSERT_EQ(points.size(), 3u);
    EXPECT_NEAR(points[2].first, 43.252, 1e-9);
    EXPECT_NEAR(points[2].second, -126.453, 1e-9);
}

TEST(LCBlobTest, IntegerFieldsAndExtremesRoundTrip) {
    LCBlobType type("mixed");
    type.addField(LCBlobField("n", LCBlobField::Int32));
    type.addField(LCBlobField("big", LCBlobField::Int64));
    const std::vector<std::pair<int32_t, int64_t>> rows = {
        {0, 0}, {INT32_MAX, INT64_MAX}, {INT32_MIN, INT64_MIN}, {-1, 1}, {7, -(int64_t(1) << 40)}};
    LCBlob writer(type, LCBlobRecord(std::string()));
    for (auto [n, big] : rows) {
        LCModelData d;
        d.setInt("n", n);
        d.set8ByteValue2("big", big);
        // INT64_MIN after INT64_MAX: the difference does not fit 64 bits.
        const bool fits = !(big == INT64_MIN);
        EXPECT_EQ(writer.store(d), fits) << big;
    }
    LCBlob reader(type, LCBlobRecord(writer.text()));
    std::vector<std::pair<int32_t, int64_t>> got;
    for (bool ok = reader.reload(); ok; ok = reader.decode()) {
        LCModelData d;
        reader.currentRecord(d);
        got.emplace_back(d.getInt("n"), d.getInt64("big"));
    }
    EXPECT_FALSE(reader.failed());
    const std::vector<std::pair<int32_t, int64_t>> expected = {
        {0, 0}, {INT32_MAX, INT64_MAX}, {-1, 1}, {7, -(int64_t(1) << 40)}};
    EXPECT_EQ(got, expected);
}

TEST(LCBlobTest, EndEmptyAndUnnamedFields) {
    LCBlob empty(latLngType(), LCBlobRecord(std::string()));
    EXPECT_FALSE(empty.reload());
    EXPECT_FALSE(empty.failed());

    LCBlob one(latLngType(), LCBlobRecord(std::string("_p~iF~ps|U")));
    ASSERT_TRUE(one.reload());
    EXPECT_FALSE(one.decode());  // at the end: the running values stay
    LCModelData d;
    one.currentRecord(d);
    EXPECT_DOUBLE_EQ(d.getDouble("lat"), 38.5);
    EXPECT_FALSE(one.failed());

    LCBlobType partial("partial");
    partial.addField(LCBlobField("", LCBlobField::Real));
    partial.addField(LCBlobField("lng", LCBlobField::Real));
    LCBlob blob(partial, LCBlobRecord(std::string("_p~iF~ps|U")));
    ASSERT_TRUE(blob.reload());
    LCModelData p;
    blob.currentRecord(p);
    EXPECT_EQ(p.size(), 1u);
    EXPECT_DOUBLE_EQ(p.getDouble("lng"), -120.2);
    EXPECT_EQ(p.getInt("missing"), 0);
}

// Malformed texts end decoding with false and leave the running values.
TEST(LCBlobTest, MalformedTextsFail) {
    const std::string sixtyFiveBits = std::string(13, char(63 + 0x3f)) + char(63 + 1);
    // Two records of the largest value: the running sum overflows.
    LCBlobType one("one");
    one.addField(LCBlobField("v", LCBlobField::Int64));
    LCBlob big(one, LCBlobRecord(std::string()));
    LCModelData max;
    max.set8ByteValue2("v", INT64_MAX);
    ASSERT_TRUE(big.store(max));
    const std::string overflow = big.text() + big.text();

    struct Case {
        const char* what;
        std::string text;
        size_t goodRecords;
    };
    const Case cases[] = {
        {"character below the alphabet", std::string("_p~iF ps|U"), 0},
        {"value cut off", std::string("_p~iF~ps|U_ulL"), 1},
        {"record cut off", std::string("_p~iF~ps|U_ulLnnqC_mqN"), 2},
        {"more than 64 bits", sixtyFiveBits, 0},
        {"running sum overflows", overflow, 1},
    };
    for (const Case& c : cases) {
        LCBlobType type =
            c.what == std::string("running sum overflows") || c.what == std::string("more than 64 bits")
                ? one
                : latLngType();
        LCBlob blob(type, LCBlobRecord(c.text));
        size_t records = 0;
        for (bool ok = blob.reload(); ok; ok = blob.decode()) ++records;
        EXPECT_EQ(records, c.goodRecords) << c.what;
        EXPECT_TRUE(blob.failed()) << c.what;
        LCModelData appended;
        EXPECT_FALSE(blob.store(appended)) << c.what;
    }
    LCBlob cut(one, LCBlobRecord(overflow));
    ASSERT_TRUE(cut.reload());
    EXPECT_FALSE(cut.decode());
    LCModelData d;
    cut.currentRecord(d);
    EXPECT_EQ(d.getInt64("v"), INT64_MAX);
}

// A value that does not fit, in the second field: the record is not written
// and the next one is still the difference to the last good record
// (python3-polyline encodes (1, 2), (1.00001, 2) as "_ibE_seKA?").
TEST(LCBlobTest, ARefusedRecordLeavesTextAndRunningValues) {
    LCBlob blob(latLngType(), LCBlobRecord(std::string()));
    LCModelData d;
    d.set8ByteValue("lat", 1.0);
    d.set8ByteValue("lng", 2.0);
    ASSERT_TRUE(blob.store(d));
    d.set8ByteValue("lat", 5.0);
    d.set8ByteValue("lng", NAN);
    EXPECT_FALSE(blob.store(d));
    EXPECT_EQ(blob.text(), "_ibE_seK");
    d.set8ByteValue("lat", 1.00001);
    d.set8ByteValue("lng", 2.0);
    ASSERT_TRUE(blob.store(d));
    EXPECT_EQ(blob.text(), "_ibE_seKA?");
}

TEST(LCModelDataTest, ValuesByNameAndType) {
    LCModelData d;
    d.setInt("a", -5);
    d.set8ByteValue("b", 2.75);
    d.set8ByteValue2("c", int64_t(1) << 40);
    EXPECT_EQ(d.getInt("a"), -5);
    EXPECT_DOUBLE_EQ(d.getDouble("a"), -5.0);
    EXPECT_EQ(d.getInt("b"), 2);
    EXPECT_EQ(d.getInt64("c"), int64_t(1) << 40);
    EXPECT_EQ(d.getDouble("nothing"), 0.0);
    EXPECT_EQ(d.getInt64("nothing"), 0);
}

// ---------------------------------------------------------------- responses

struct Counter {
    int finished = 0;
    std::thread::id thread;
    void onFinished(LCEvent& e) {
        ++finished;
        thread = std::this_thread::get_id();
        auto* http = dynamic_cast<LCHttpEvent*>(&e);
        ASSERT_NE(http, nullptr);
        EXPECT_EQ(http->getResponse()->body(), "abcdef");
    }
};

TEST(LCHttpResponseTest, ListenersHearTheirEventOnceOnTheRaisingThread) {
    auto response = std::make_shared<LCHttpResponse>();
    Counter counter;
    int failed = 0;
    response->addListener(std::make_shared<LCListenerDelegate<Counter>>(15, &counter, &Counter::onFinished));
    response->addListener(std::make_shared<LCFunctionListener>(17, [&](LCEvent&) { ++failed; }));
    response->appendData("abc", 3);
    response->appendData("def", 3);
    std::thread::id worker;
    std::thread t([&] {
        worker = std::this_thread::get_id();
        response->notifyFinished();
        response->notifyFailed();  // a second outcome is ignored
    });
    t.join();
    EXPECT_EQ(counter.finished, 1);
    EXPECT_EQ(counter.thread, worker);
    EXPECT_EQ(failed, 0);
    EXPECT_EQ(response->outcome(), 15);
}

// ---------------------------------------------------------------- remote service

// Records what is sent; the test answers on a worker thread.
class RecordingService : public LCRemoteService {
public:
    struct Sent {
        std::shared_ptr<LCHttpRequest> request;
        std::shared_ptr<LCHttpResponse> response;
        std::thread::id thread;
    };
    void send(std::shared_ptr<LCHttpRequest> request, std::shared_ptr<LCHttpResponse> response) override {
        std::lock_guard guard(lock);
        sent.push_back({std::move(request), std::move(response), std::this_thread::get_id()});
        changed.notify_all();
    }
    Sent waitFor(size_t index) {
        std::unique_lock guard(lock);
        changed.wait(guard, [&] { return sent.size() > index; });
        return sent[index];
    }
    size_t count() {
        std::lock_guard guard(lock);
        return sent.size();
    }
    std::mutex lock;
    std::condition_variable changed;
    std::vector<Sent> sent;
};

class PlainRequest : public LCHttpRequest {
public:
    std::string getUrl() const override { return "https://example.invalid/TourService/getChanged"; }
};

// The worker's thread id.
std::thread::id answerOnWorker(const std::shared_ptr<LCHttpResponse>& response, const std::string& body,
                               bool ok) {
    std::thread worker([&] {
        response->appendData(body.data(), body.size());
        ok ? response->notifyFinished() : response->notifyFailed();
    });
    const std::thread::id id = worker.get_id();
    worker.join();
    return id;
}

TEST(LCRemoteServiceTest, QueuesUntilTheSessionArrives) {
    RecordingService service;
    service.setServer("cloud.example.invalid");
    service.setEmail("a\"b@example.invalid");
    service.setPassword("pw");
    auto r1 = std::make_shared<PlainRequest>();
    auto r2 = std::make_shared<PlainRequest>();
    auto a1 = std::make_shared<LCHttpResponse>();
    auto a2 = std::make_shared<LCHttpResponse>();
    service.request(r1, a1);
    service.request(r2, a2);
    // One session request, nothing else yet.
    ASSERT_EQ(service.count(), 1u);
    auto session = service.waitFor(0);
    EXPECT_EQ(session.request->getUrl(),
              "https://cloud.example.invalid/SessionService/startAccountSessionWithoutDevice");
    EXPECT_EQ(session.request->getBody(), R"({"email":"a\"b@example.invalid","password":"pw"})");
    const std::thread::id worker =
        answerOnWorker(session.response, R"({"status":0,"session_id":"S-1"})", true);
    ASSERT_EQ(service.count(), 3u);
    // The queue went out from the thread that raised the session's event.
    EXPECT_EQ(service.sent[1].thread, worker);
    EXPECT_EQ(service.sent[2].thread, worker);
    EXPECT_EQ(service.sent[1].request, r1);
    EXPECT_EQ(service.sent[2].request, r2);
    EXPECT_EQ(r2->headers().at("DMsessionID"), "S-1");
    // With the session, requests go out at once.
    auto r3 = std::make_shared<PlainRequest>();
    service.request(r3, std::make_shared<LCHttpResponse>());
    ASSERT_EQ(service.count(), 4u);
    EXPECT_EQ(r3->headers().at("DMsessionID"), "S-1");
    // A reset starts a new session with the next request.
    service.resetSession();
    EXPECT_EQ(service.sessionId(), "");
    service.request(std::make_shared<PlainRequest>(), std::make_shared<LCHttpResponse>());
    ASSERT_EQ(service.count(), 5u);
    EXPECT_NE(service.sent[4].request->getUrl().find("startAccountSessionWithoutDevice"), std::string::npos);
}

TEST(LCRemoteServiceTest, AFailedSessionFailsTheQueue) {
    struct Case {
        const char* what;
        std::string answer;
        bool finished;
    };
    const Case cases[] = {{"transport failure", "", false},
                          {"refused login", R"({"status":-1,"errorMessage":"no"})", true},
                          {"answer without session", R"({"status":0})", true},
                          {"not JSON", "<html>", true}};
    for (const Case& c : cases) {
        RecordingService service;
        auto answer = std::make_shared<LCHttpResponse>();
        std::atomic<int> failed{0};
        std::thread::id heard;
        answer->addListener(std::make_shared<LCFunctionListener>(17, [&](LCEvent&) {
            ++failed;
            heard = std::this_thread::get_id();
        }));
        service.request(std::make_shared<PlainRequest>(), answer);
        const std::thread::id worker = answerOnWorker(service.waitFor(0).response, c.answer, c.finished);
        EXPECT_EQ(failed, 1) << c.what;
        EXPECT_EQ(heard, worker) << c.what;
        EXPECT_EQ(service.count(), 1u) << c.what;
        EXPECT_EQ(service.sessionId(), "") << c.what;
    }
}

// ---------------------------------------------------------------- guidance

TEST(LCGuidanceTest, RequestsNameServerKeyAndQuery) {
    LCRegistry::instance().setValue("Web/GuidanceServer", "guide.example.invalid/");
    LCRegistry::instance().setValue("Keys/GuidanceService", "k&y");
    LCRoutingRequest route;
    route.setLocations({LCLatLng(48.1, 11.5), LCLatLng(48.2, -11.25)});
    route.setRouteType(7);
    EXPECT_EQ(route.getMethod(), "GET");
    EXPECT_EQ(
        route.getUrl(),
        "https://guide.example.invalid/route?key=k%26y&locations=48.1000000%2C11.5000000%3B48.2000000%2C-11."
        "2500000&routeType=bicycle&unit=k&shape=full&ambiguities=ignore");
    LCGeoCodeRequest geo;
    geo.setCity("M%C3%BCnchen");
    geo.setStreet("a&b");
    geo.setLanguage("de");
    EXPECT_EQ(geo.getUrl(),
              "https://guide.example.invalid/"
              "geocode?key=k%26y&city=M%C3%BCnchen&street=a%26b&country=&language=de");
    LCRegistry::instance().setValue("Web/GuidanceServer", "");
    EXPECT_EQ(route.getUrl(), "");
}

TEST(LCGuidanceTest, AnswersAreReadOrRefused) {
    auto route = std::make_shared<LCRoutingResponse>();
    const std::string shape = R"({"shape":[[48.5,11.25],[-33.0,151.0]]})";
    route->appendData(shape.data(), shape.size());
    route->notifyFinished();
    ASSERT_EQ(route->getResult().size(), 2u);
    EXPECT_EQ(route->getResult()[1].getLng(), 151.0);

    std::vector<LCLatLng> points;
    for (const char* bad : {R"({"shape":[[91,0]]})", R"({"shape":[[1]]})", R"({"shape":"x"})", R"([1,2])",
                            R"({"shape":[[1,"2"]]})", ""}) {
        EXPECT_FALSE(guidance::parseShape(bad, points)) << bad;
        EXPECT_TRUE(points.empty());
    }
    EXPECT_FALSE(guidance::parseShape(std::string(guidance::MaxAnswerBytes + 1, ' '), points));
    std::string many = R"({"shape":[)";
    for (size_t i = 0; i <= guidance::MaxAnswerEntries; ++i) many += i ? ",[0,0]" : "[0,0]";
    many += "]}";
    EXPECT_FALSE(guidance::parseShape(many, points));
    // Nesting deeper than the reader's limit is refused, not thrown.
    const std::string deep = std::string(2000, '[') + std::string(2000, ']');
    EXPECT_FALSE(guidance::parseShape(deep, points));
    EXPECT_FALSE(guidance::parseShape(R"({"shape":)" + deep + "}", points));

    auto geo = std::make_shared<LCGeoCodeResponse>();
    const std::string found = R"({"results":[{"lat":48.1,"lng":11.6,"address":"Marienplatz 1, München"}]})";
    geo->appendData(found.data(), found.size());
    geo->notifyFinished();
    ASSERT_EQ(geo->getResults().size(), 1u);
    EXPECT_EQ(geo->getResults()[0].getAddress(), "Marienplatz 1, München");
    std::vector<LCLocation> results;
    EXPECT_FALSE(guidance::parseLocations(R"({"results":[{"lat":1}]})", results));
    EXPECT_FALSE(guidance::parseLocations(R"({"results":[{"lat":1,"lng":2,"address":3}]})", results));
    EXPECT_FALSE(guidance::parseLocations(R"({"results":)" + deep + "}", results));
}

}  // namespace
