// The cloud client against the loopback HTTPS server: the exact bodies and
// headers of each call, the session and its renewal on an injected clock,
// the reply checks and the failures of the wire.
#include "services/CloudConnection.h"

#include "services/CloudReply.h"
#include "tests/services/CloudServicePaths.h"
#include "tests/services/ServicesTestSupport.h"
#include "tests/support/AllocationWatch.h"
#include "tests/support/LoopbackServer.h"
#include "tests/support/TestData.h"
#include "tiles/HttpsClient.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QThread>

#include <atomic>

namespace {

using namespace cloudpaths;

// Noon UTC is 1699963200 in seconds since the epoch; the expiry times below are counted from it.
const QDateTime kNow(QDate(2023, 11, 14), QTime(12, 0, 0), Qt::UTC);

// The expiry is in seconds since the epoch. The session id is "S" in each reply, so a renewal
// shows in the number of login requests and not in the id.
QByteArray loginReply(qint64 expire) {
    return "{\"d\":{\"status\":0,\"session_id\":\"S\",\"expire\":" + QByteArray::number(expire) +
           ",\"publisher_name\":\"P\"}}";
}

// Each test gets its own server, client and clock. Members are destroyed in reverse order, so the
// time that the client's clock reads goes before the client itself; no worker may be left running
// by then.
class CloudConnectionTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { servicestest::ensureApplication(); }
    void SetUp() override {
        // The certificates are held by HttpsClient for the whole process and not by the client
        // under test, which is why TearDown has to clear them.
        HttpsClient::addCaCertificate(
            QStringLiteral("127.0.0.1"),
            QSslCertificate(QByteArray::fromStdString(test::readFile(test::dataPath("app/loopback.crt"))),
                            QSsl::Pem));
        cloud.setServer(QUrl(server.origin()));
        // The clock reads the member at each call, so a test moves the client's time by assigning
        // to it, without waiting.
        cloud.setClock([this] { return now; });
        cloud.setEmail(QStringLiteral("wander@example.org"));
        // The quote makes the login body show that strings are escaped.
        cloud.setPassword(QStringLiteral("pa\"ss"));
        // A session of one hour, good until 13:00 on the test's clock. A test that needs another
        // answer serves the same path again.
        server.serve(kLogin, {200, loginReply(kNow.toSecsSinceEpoch() + 3600)});
    }
    void TearDown() override {
        // Workers started by send have to end while the certificates and the members they may use
        // still exist.
        cloud.finishWorkers();
        HttpsClient::clearCaCertificates();
    }
    // Counts from the start of the test, so a check on one step takes the count before it and
    // compares the difference.
    int count(const QString& path) const { return int(server.requests().count(path)); }
    // Requests and records run in parallel, so the index found in one is used in the other. The
    // path must have been requested before: otherwise lastIndexOf gives -1, which is no valid
    // index.
    const apptest::LoopbackServer::Record& last(const QString& path) const {
        return server.records()[int(server.requests().lastIndexOf(path))];
    }

    apptest::LoopbackServer server;
    CloudConnection cloud;
    QDateTime now = kNow;
};

TEST_F(CloudConnectionTest, LoginBodyAndSession) {
    const CloudLogin s = cloud.login();
    EXPECT_EQ(cloud.getLastError(), 0);
    EXPECT_EQ(s.sessionId, QStringLiteral("S"));
    EXPECT_EQ(s.publisherName, QStringLiteral("P"));
    EXPECT_EQ(s.email, QStringLiteral("wander@example.org"));
    const auto& r = last(kLogin);
    EXPECT_EQ(r.method, "POST");
    EXPECT_EQ(r.body, "{\"email\":\"wander@example.org\",\"password\":\"pa\\\"ss\"}");
    EXPECT_TRUE(r.head.contains("Content-Type: application/json; charset=utf-8"));
    EXPECT_FALSE(r.head.contains("DMSessionID"));

    // The worked example's expiry.
    server.serve(kLogin, {200, loginReply(1700000000)});
    EXPECT_EQ(cloud.login().expire, QDateTime(QDate(2023, 11, 14), QTime(22, 13, 20), Qt::UTC));

    // A refusal keeps the earlier session.
    server.serve(kLogin, {200, "{\"d\":{\"status\":-1,\"errorMessage\":\"x\"}}"});
    EXPECT_TRUE(cloud.login().sessionId.isEmpty());
    EXPECT_EQ(cloud.getLastError(), 6);
    EXPECT_EQ(cloud.getErrorMessage(), QStringLiteral("x"));
    // 20:00 is long past the first session's end at 13:00, but 8000 seconds before the second
    // one's at 22:13:20. The session is therefore used as it is; an attempt to renew it would meet
    // the refusal still being served. The call also resets the error 6 left by the refused login.
    now = QDateTime(QDate(2023, 11, 14), QTime(20, 0, 0), Qt::UTC);
    EXPECT_EQ(cloud.currentLogin().sessionId, QStringLiteral("S"));
    EXPECT_EQ(cloud.getLastError(), 0);
}

TEST_F(CloudConnectionTest, SessionRenewedWhileTimeRemains) {
    struct Case {
        qint64 expiresIn;
        // The limit lies between 599 and 601 seconds: with about ten minutes or less to go, or
        // with the time already over, currentLogin logs in again.
        bool renewed;
    } cases[] = {{3600, false}, {601, false}, {599, true}, {-599, true}, {-601, true}};
    for (const Case& c : cases) {
        cloud.login();
        server.serve(kLogin, {200, loginReply(kNow.toSecsSinceEpoch() + c.expiresIn)});
        // This login takes the expiry under test; the reply served after it is for the renewal.
        // The count is read only after both logins, so it covers currentLogin alone.
        cloud.login();
        server.serve(kLogin, {200, loginReply(kNow.toSecsSinceEpoch() + 7200)});
        const int before = count(kLogin);
        const CloudLogin s = cloud.currentLogin();
        EXPECT_EQ(count(kLogin) - before, c.renewed ? 1 : 0) << c.expiresIn;
        EXPECT_EQ(s.sessionId, QStringLiteral("S")) << c.expiresIn;
    }
    // No session at all: a tour call logs in first.
    cloud.clearLogin();
    server.serve(kChanged, {200, "{\"d\":{\"status\":0,\"tours\":[]}}"});
    server.serve(kTours, {200, "{\"d\":{\"tours\":[]}}"});
    // One login serves both requests of getAllTours, since the second finds the session the first
    // one needed.
    const int before = count(kLogin);
    cloud.getAllTours();
    EXPECT_EQ(count(kLogin) - before, 1);
    EXPECT_EQ(cloud.getLastError(), 0);
}

TEST(CloudReply, CharacterCheckAndParse) {
    // Code 4 is for a character that JSON does not use outside strings, or a string left open,
    // even one that ends right after a backslash. Code 5 is for text that passes this check but is
    // empty, cut off or no object. Inside a string, brackets and letters are free.
    struct Case {
        const char* reply;
        int code;
    } cases[] = {
        {"{\"d\":{\"a\":true,\"b\":false,\"c\":null,\"n\":-1.5E+3}}", 0},
        {"{\"a\":\"(x) \\\" <script>\"}", 0},
        {"{\"a\":(1)}", 4},
        {"{\"a\":x}", 4},
        {"{\"a\":\"open}", 4},
        {"<html><body>Fehler</body></html>", 4},
        {"", 5},
        {"{\"a\":", 5},
        {"[1,2]", 5},
        {"{\"a\":\"\\", 4},
    };
    for (const Case& c : cases) {
        Json::Value v;
        EXPECT_EQ(cloudreply::parseReply(c.reply, v), c.code) << c.reply;
    }
    Json::Value v;
    // The content of "d" takes the place of the whole reply only when it is an object. With "d":1
    // the outer object stays, and "k" is read from there.
    ASSERT_EQ(cloudreply::parseReply("{\"d\":{\"k\":1}}", v), 0);
    EXPECT_EQ(v["k"].asInt(), 1);
    ASSERT_EQ(cloudreply::parseReply("{\"d\":1,\"k\":2}", v), 0);
    EXPECT_EQ(v["k"].asInt(), 2);
}

TEST_F(CloudConnectionTest, ReplyFailuresGiveTheirCodes) {
    cloud.login();
    // The body's characters are judged before the HTTP status: the 500 with an HTML page gives 4,
    // while the 503 with a well-formed body gives 3.
    struct Case {
        int status;
        QByteArray body;
        int code;
    } cases[] = {
        {500, "<html>Internal Server Error</html>", 4},
        {200, "<html>ok</html>", 4},
        {200, "", 5},
        {503, "{\"d\":{\"status\":0}}", 3},
    };
    for (const Case& c : cases) {
        server.serve(kDelete, {c.status, c.body});
        // A valid session first, so that the failure comes from the delete request and not from a
        // login.
        cloud.login();
        // Every failure of deleteTour ends as its own message.
        cloud.deleteTour(QStringLiteral("g1"));
        EXPECT_EQ(cloud.getLastError(), 7) << c.body.constData();
        EXPECT_EQ(cloud.getErrorMessage(), QStringLiteral("DeleteTour failed.")) << c.body.constData();
        // The same answer to a login shows the code itself, which deleteTour replaces by 7.
        server.serve(kLogin, {c.status, c.body});
        cloud.login();
        EXPECT_EQ(cloud.getLastError(), c.code) << c.body.constData();
        // The next round and the successful delete after the loop both need a login that works.
        server.serve(kLogin, {200, loginReply(kNow.toSecsSinceEpoch() + 3600)});
    }
    server.serve(kDelete, {200, "{\"d\":{\"status\":0}}"});
    cloud.deleteTour(QStringLiteral("g\"1"));
    EXPECT_EQ(cloud.getLastError(), 0);
    EXPECT_EQ(last(kDelete).body, "{\"tourId\":\"g\\\"1\"}");
    EXPECT_TRUE(last(kDelete).head.contains("DMSessionID: S"));
}

TEST_F(CloudConnectionTest, GetAllToursTwoCalls) {
    // One id is a number and one a string; the second request must send both as strings, 12 as
    // "12". The second tour comes without a guid and is still taken.
    server.serve(kChanged, {200, "{\"d\":{\"status\":0,\"tours\":[12,\"ab\"]}}"});
    server.serve(kTours,
                 {200, "{\"d\":{\"tours\":[{\"name\":\"Eins\",\"guid\":\"12\"},{\"name\":\"Zwei\"}]}}"});
    const QList<CloudTour> tours = cloud.getAllTours();
    EXPECT_EQ(cloud.getLastError(), 0);
    ASSERT_EQ(tours.size(), 2);
    EXPECT_EQ(tours[0].name, QStringLiteral("Eins"));
    EXPECT_EQ(tours[0].guid, QStringLiteral("12"));
    EXPECT_EQ(tours[1].name, QStringLiteral("Zwei"));
    EXPECT_EQ(last(kChanged).body, "{\"changeDate\":1}");
    EXPECT_EQ(last(kTours).body, "{\"tourIDs\":[\"12\",\"ab\"]}");
    EXPECT_TRUE(last(kChanged).head.contains("DMSessionID: S\r\n"));
    EXPECT_TRUE(last(kTours).head.contains("DMSessionID: S\r\n"));

    // In the first two rows the answer "x" would itself be invalid, but the expected text names
    // the first call or no call, so the failure is reported from there.
    struct Case {
        QByteArray changed;
        QByteArray got;  // empty: not served
        const char* text;
    } cases[] = {
        {"{\"d\":{\"status\":-1}}", "x", "GetAllTours failed."},
        {"{\"d\":{\"status\":0,\"tours\":{}}}", "x", "GetAllTours failed: Invalid response from getChanged."},
        {"{\"d\":{\"status\":0,\"tours\":[1]}}", "", "GetAllTours failed: Invalid response from getTours."},
        {"{\"d\":{\"status\":0,\"tours\":[1]}}", "{\"d\":{\"tours\":7}}",
         "GetAllTours failed: Invalid response from getTours."},
    };
    for (const Case& c : cases) {
        server.serve(kChanged, {200, c.changed});
        if (c.got.isEmpty())
            server.serve(kTours, {200, QByteArray(), true});  // never answered: a wire failure
        else
            server.serve(kTours, {200, c.got});
        // Short limits, since the row without an answer ends only when they run out.
        cloud.setTimeouts(300, 300);
        EXPECT_TRUE(cloud.getAllTours().isEmpty()) << c.text;
        EXPECT_EQ(cloud.getLastError(), 7) << c.text;
        EXPECT_EQ(cloud.getErrorMessage(), QString::fromLatin1(c.text));
    }
}

TEST_F(CloudConnectionTest, ToursAnswersAreRefusedOrReadWithinAFewTimesTheirSize) {
    // 62914560 bytes, below the 64 MiB at which a reply is refused for its size alone, so the
    // refusals here come from the number of tours.
    const qsizetype size = qsizetype(60) << 20;
    auto tourList = [](int count, const QByteArray& element) {
        QByteArray list = "{\"d\":{\"tours\":[";
        for (int i = 0; i < count; ++i) list += (i ? "," : "") + element;
        return list + "]}}";
    };
    // Empty objects, each the cost of a tour for three bytes.
    QByteArray empties = "{\"d\":{\"tours\":[{}";
    // The loop passes the size by at most two bytes and the end adds three, so the 16 spare bytes
    // avoid a second large allocation. The text holds about 21 million empty tours.
    empties.reserve(size + 16);
    while (empties.size() < size) empties += ",{}";
    empties += "]}}";
    // Sixty tours of a megabyte each.
    const QByteArray bigTour = "{\"name\":\"T\",\"encodedLatLngs\":\"" + QByteArray(1 << 20, '_') + "\"}";
    struct Case {
        const char* what;
        QByteArray got;
        int tours;  // -1: refused
    } cases[] = {
        {"60 MB of empty tours", empties, -1},
        {"one tour beyond the most", tourList(cloudtour::MaxTours + 1, "{}"), -1},
        {"the most tours", tourList(cloudtour::MaxTours, "{\"name\":\"x\"}"), cloudtour::MaxTours},
        {"60 MB in 60 tours", tourList(60, bigTour), 60},
    };
    server.serve(kChanged, {200, "{\"d\":{\"status\":0,\"tours\":[1]}}"});
    for (Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Taken before the clear below, which leaves a size of 0.
        const qsizetype bytes = c.got.size();
        // In pieces, so that the server holds no second copy of its own.
        server.serve(kTours, {200, c.got, false, false, 64});
        c.got.clear();
        test::AllocationWatch watch;
        const QList<CloudTour> tours = cloud.getAllTours();
        const size_t peak = watch.peakGrowth();
        if (c.tours < 0) {
            EXPECT_TRUE(tours.isEmpty());
            EXPECT_EQ(cloud.getLastError(), 7);
            EXPECT_EQ(cloud.getErrorMessage(), QStringLiteral("GetAllTours failed: Invalid response from getTours."));
        } else {
            ASSERT_EQ(tours.size(), c.tours);
            EXPECT_EQ(cloud.getLastError(), 0);
            EXPECT_EQ(tours.last().name.size(), 1);
        }
        // The bound holds only for the two large replies, about 240 MiB for 60 MiB received; in a
        // small reply, costs that do not depend on its size would count too much. Where
        // allocations can't be watched, only the results are checked.
        if (test::AllocationWatch::available() && bytes >= size) {
            EXPECT_LT(peak, 4 * size_t(bytes));
        }
        // Replaces the reply before the next case is measured.
        server.serve(kTours, {});
    }
    // A getChanged list beyond the most tours asks for none of them.
    server.serve(kChanged, {200, tourList(cloudtour::MaxTours + 1, "1")});
    const int asked = count(kTours);
    EXPECT_TRUE(cloud.getAllTours().isEmpty());
    EXPECT_EQ(cloud.getErrorMessage(), QStringLiteral("GetAllTours failed: Invalid response from getChanged."));
    EXPECT_EQ(count(kTours), asked);
}

TEST_F(CloudConnectionTest, SaveToursSetsGuids) {
    server.serve(
        kSave,
        {200, "{\"d\":{\"tours\":[{\"result\":-1},{\"result\":0,\"tourId\":\"77\"},{\"result\":0}]}}"});
    // Two tours meet three results. Results belong to tours by position: the refused first one
    // keeps its guid, the second gets 77, and the third result is returned although there is no
    // tour for it.
    QList<CloudTour> tours(2);
    tours[0].name = QStringLiteral("A");
    tours[0].guid = QStringLiteral("old");
    tours[1].name = QStringLiteral("B\n");
    const QList<bool> results = cloud.saveTours(tours);
    EXPECT_EQ(results, (QList<bool>{false, true, true}));
    EXPECT_EQ(tours[0].guid, QStringLiteral("old"));
    EXPECT_EQ(tours[1].guid, QStringLiteral("77"));
    const QByteArray body = last(kSave).body;
    EXPECT_TRUE(body.startsWith("{\"tours\":[{\"notice\":\"\",\"isPublic\":false,")) << body.constData();
    EXPECT_TRUE(body.contains("\"name\":\"B\\u000a\"")) << body.constData();
    EXPECT_TRUE(body.endsWith("\"activities\":[]}]}")) << body.constData();

    // Status 0 alone is not enough: without a list of results the call fails and returns an empty
    // list, not one false per tour.
    server.serve(kSave, {200, "{\"d\":{\"status\":0}}"});
    EXPECT_TRUE(cloud.saveTours(tours).isEmpty());
    EXPECT_EQ(cloud.getErrorMessage(), QStringLiteral("SaveTours failed: Invalid response"));
}

TEST_F(CloudConnectionTest, WireFailures) {
    // Held reply: the time limit ends the call.
    cloud.setTimeouts(200, 200);
    server.serve(kLogin, {200, QByteArray(), true});
    cloud.login();
    EXPECT_EQ(cloud.getLastError(), 3);
    EXPECT_EQ(cloud.getErrorMessage(), QStringLiteral("Reading the response failed."));

    // Over 64 MiB.
    cloud.setTimeouts(30000, 120000);
    server.serve(kLogin, {200, QByteArray((64 << 20) + 1, ' ')});
    cloud.login();
    EXPECT_EQ(cloud.getLastError(), 3);

    // Nobody listening.
    CloudConnection closed;
    {
        apptest::LoopbackServer gone;
        closed.setServer(QUrl(gone.origin()));
    }
    closed.login();
    EXPECT_EQ(closed.getLastError(), 1);
    EXPECT_EQ(closed.getErrorMessage(), QStringLiteral("Connection failed to establish."));

    // Plain http is never taken as the service's address.
    const QUrl before = closed.server();
    closed.setServer(QUrl(QStringLiteral("http://127.0.0.1:1")));
    EXPECT_EQ(closed.server(), before);
}

// A library request's response that records where its listener ran; the
// record is shared, since the listener may still run when the test goes on.
struct Probe {
    struct Heard {
        // 0 means that nothing has been heard yet. Both fields are atomic because a worker writes
        // them while the test's thread reads.
        std::atomic<int> event{0};
        std::atomic<bool> onWorker{false};
    };
    std::shared_ptr<LCHttpResponse> response = std::make_shared<LCHttpResponse>();
    std::shared_ptr<Heard> heard = std::make_shared<Heard>();
    Probe() {
        for (int type : {int(LCEvent::Finished), int(LCEvent::Failed)}) {
            // The listener holds its own reference to the record and none to the Probe, so it can
            // run after the Probe is gone.
            response->addListener(std::make_shared<LCFunctionListener>(type, [h = heard](LCEvent& e) {
                // Stored before the event: wait looks at the event, and once it is set the thread
                // must be known as well.
                h->onWorker = QThread::currentThread() != QCoreApplication::instance()->thread();
                h->event = e.getType();
            }));
        }
    }
    // Keeps the event loop of the calling thread running while it waits. After 60 seconds without
    // an event it returns 0, which fails the comparison at the caller.
    int wait() const {
        QDeadlineTimer deadline(60000);
        while (heard->event == 0 && !deadline.hasExpired())
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        return heard->event;
    }
};

// Hands out its address unchanged, so that malformed ones reach send as well.
class UrlRequest : public LCHttpRequest {
public:
    UrlRequest(std::string url, std::string method, std::string body = {})
        : url_(std::move(url)), method_(std::move(method)), body_(std::move(body)) {}
    std::string getUrl() const override { return url_; }
    std::string getMethod() const override { return method_; }
    std::string getBody() const override { return body_; }

private:
    std::string url_, method_, body_;
};

TEST_F(CloudConnectionTest, LibraryRequestsOnWorkers) {
    server.serve(QStringLiteral("/x?y=1"), {200, QByteArray(10000, 'b'), false, true, 3});
    auto request = std::make_shared<UrlRequest>(server.origin().toStdString() + "/x?y=1", "GET");
    // Spelled differently from the client's own DMSessionID header; a library request's header
    // goes out as the caller wrote it.
    request->setHeader("DMsessionID", "L");
    Probe ok;
    cloud.send(request, ok.response);
    ASSERT_EQ(ok.wait(), LCEvent::Finished);
    EXPECT_TRUE(ok.heard->onWorker);
    EXPECT_EQ(ok.response->body(), std::string(10000, 'b'));
    ASSERT_EQ(server.requests().last(), QStringLiteral("/x?y=1"));
    EXPECT_EQ(server.records().last().method, "GET");
    EXPECT_TRUE(server.records().last().head.contains("DMsessionID: L"));

    // An empty host means the service's host; POST carries the body.
    server.serve(QStringLiteral("/post"), {200, "done"});
    Probe posted;
    cloud.send(std::make_shared<UrlRequest>("https:///post", "POST", "{\"a\":1}"), posted.response);
    ASSERT_EQ(posted.wait(), LCEvent::Finished);
    EXPECT_EQ(server.records().last().body, "{\"a\":1}");

    // Refused on the worker, reported through the response.
    for (const char* url : {"ftp://127.0.0.1/x", "https://127.0.0.1:1/x", "https://[::1/x", "/x"}) {
        // A new one for each address, since the record keeps its event and a second wait on it
        // would return at once.
        Probe bad;
        cloud.send(std::make_shared<UrlRequest>(url, "GET"), bad.response);
        EXPECT_EQ(bad.wait(), LCEvent::Failed) << url;
    }
    // Failed library requests are reported only through their response and leave the client's own
    // error as it was.
    EXPECT_EQ(cloud.getLastError(), 0);
    // An empty address fails at once in the caller's thread.
    Probe empty;
    cloud.send(std::make_shared<UrlRequest>("", "GET"), empty.response);
    // Read without wait, since the event must be there when send returns; waiting would also
    // accept a later report.
    EXPECT_EQ(empty.heard->event, LCEvent::Failed);
    EXPECT_FALSE(empty.heard->onWorker);
}

}  // namespace
