// The web client against the loopback HTTPS server, whose certificate this
// program does not trust unless a test registers it for the host.
#include "tiles/HttpsClient.h"

#include "tests/support/LoopbackServer.h"
#include "tests/support/TestData.h"

#include <QCoreApplication>

#include <gtest/gtest.h>

namespace {

// Runs HttpsClient's blocking calls against a loopback HTTPS server and checks the result, the
// body and what the server recorded. Qt's network classes need an application object, so a global
// test environment supplies one before the first test. Certificates are registered per host in
// state that all tests of the process share; the fixture registers the loopback one before each
// test and clears it afterwards, and the chain test does both by itself. Replies must be set up
// with serve() before the request that asks for them.
class HttpsEnvironment : public ::testing::Environment {
public:
    void SetUp() override {
        // QCoreApplication keeps references to argc and argv for its whole life, so they are
        // static and not locals of SetUp.
        static int argc = 1;
        static char name[] = "test_tiles";
        static char* argv[] = {name, nullptr};
        // An application that already exists is used as it is; app_ then stays null and the delete
        // in TearDown does nothing.
        if (!QCoreApplication::instance()) app_ = new QCoreApplication(argc, argv);
    }
    void TearDown() override { delete app_; }

private:
    QCoreApplication* app_ = nullptr;
};
::testing::Environment* const kEnvironment = ::testing::AddGlobalTestEnvironment(new HttpsEnvironment);

QSslCertificate loopbackCa() {
    return QSslCertificate(QByteArray::fromStdString(test::readFile(test::dataPath("app/loopback.crt"))),
                           QSsl::Pem);
}

class HttpsClientTest : public ::testing::Test {
public:
    // The host must be the one in the server's origin, because a certificate counts only for the
    // host it is registered for.
    void SetUp() override { HttpsClient::addCaCertificate(QStringLiteral("127.0.0.1"), loopbackCa()); }
    void TearDown() override { HttpsClient::clearCaCertificates(); }
    QUrl url(const char* path) const { return QUrl(server.origin() + QLatin1String(path)); }
    apptest::LoopbackServer server;
};

TEST_F(HttpsClientTest, GetAndPostWithTheHostsCa) {
    // At 4096 bytes a block, 300000 bytes need at least 74 blocks, so the body cannot reach the
    // callback in one piece.
    server.serve(QStringLiteral("/route?x=1"), {200, QByteArray(300000, 'r')});
    server.serve(QStringLiteral("/session"), {200, QByteArray("{\"session_id\":\"S\"}")});
    HttpsOptions options;
    options.userAgent = "GlidoraTest/1";
    options.chunkSize = 4096;
    QList<QByteArray> blocks;
    const HttpsResult got = HttpsClient::send("GET", url("/route?x=1"), {}, {{"DMsessionID", "abc"}}, options,
                                              [&](const QByteArray& block) {
                                                  blocks << block;
                                                  return true;
                                              });
    ASSERT_TRUE(got.ok()) << got.error.toStdString();
    // The joined size shows that no bytes were lost or delivered twice at the block borders.
    EXPECT_EQ(blocks.join().size(), 300000);
    for (const QByteArray& block : blocks) EXPECT_LE(block.size(), 4096);
    // Records are kept in the order of the requests: index 0 is the GET above and index 1 the POST
    // below, so a request put in between would shift them.
    EXPECT_TRUE(server.records()[0].head.contains("User-Agent: GlidoraTest/1"));
    EXPECT_TRUE(server.records()[0].head.contains("DMsessionID: abc"));

    const HttpsResult posted = HttpsClient::post(url("/session"), "{\"email\":\"e\"}", "application/json");
    ASSERT_TRUE(posted.ok()) << posted.error.toStdString();
    EXPECT_EQ(posted.body, QByteArray("{\"session_id\":\"S\"}"));
    EXPECT_EQ(server.records()[1].method, QByteArray("POST"));
    EXPECT_EQ(server.records()[1].body, QByteArray("{\"email\":\"e\"}"));

    // No reply was set for this path. The 404 makes ok() false, yet the status stays readable,
    // unlike a connection that failed, where it is 0.
    const HttpsResult missing = HttpsClient::get(url("/nothing"));
    EXPECT_FALSE(missing.ok());
    EXPECT_EQ(missing.status, 404);
}

TEST_F(HttpsClientTest, RefusalsTimeOutsAndCaps) {
    server.serve(QStringLiteral("/big"), {200, QByteArray(2 << 20, 'b')});
    // This answer is held back, so only the 300 ms limit below can end the call.
    server.serve(QStringLiteral("/never"), {200, {}, true});
    HttpsOptions small;
    // The cap is 1048576 bytes and the body has 2097152. An oversized body is dropped altogether,
    // not handed over cut off at the cap.
    small.maxBodyBytes = 1 << 20;
    const HttpsResult big = HttpsClient::get(url("/big"), small);
    EXPECT_EQ(big.failure, HttpsResult::TooLarge);
    EXPECT_TRUE(big.body.isEmpty());

    HttpsOptions quick;
    quick.timeoutMs = 300;
    EXPECT_EQ(HttpsClient::get(url("/never"), quick).failure, HttpsResult::Timeout);

    // Without the registered CA the server's certificate is unknown.
    HttpsClient::clearCaCertificates();
    const HttpsResult untrusted = HttpsClient::get(url("/big"));
    EXPECT_EQ(untrusted.failure, HttpsResult::Network);
    // The handshake fails before any HTTP answer exists, so there is no status to report.
    EXPECT_EQ(untrusted.status, 0);

    // Plain http leaves the machine only never.
    const int asked = int(server.requests().size());
    for (const char* address : {"http://example.invalid/x", "http://10.0.0.1/x", "ftp://127.0.0.1/x", "x"}) {
        EXPECT_FALSE(HttpsClient::isAllowed(QUrl(QLatin1String(address)))) << address;
        // Refused, not Network: the address itself is turned down, so the outcome does not depend
        // on whether such a host can be reached.
        EXPECT_EQ(HttpsClient::get(QUrl(QLatin1String(address))).failure, HttpsResult::Refused) << address;
    }
    EXPECT_EQ(int(server.requests().size()), asked);
    // Only the address rule is asked here and nothing is sent, so port 9 needs no listener. Plain
    // http passes for the three spellings of the local machine, https for an outside host too.
    for (const char* address :
         {"http://127.0.0.1:9/x", "http://localhost/x", "http://[::1]/x", "https://example.invalid/"})
        EXPECT_TRUE(HttpsClient::isAllowed(QUrl(QLatin1String(address)))) << address;
}

// Answers without a length are capped while they arrive; the time-out is
// the whole exchange's, however steadily a slow server sends.
TEST_F(HttpsClientTest, ChunkedAndSlowReplies) {
    apptest::LoopbackServer::Reply chunked{200, QByteArray(2 << 20, 'c')};
    chunked.chunked = true;
    // 2 MiB in 64 pieces makes 32 KiB each, so the 1 MiB cap is passed about halfway through the
    // reply.
    chunked.pieces = 64;
    server.serve(QStringLiteral("/chunked"), chunked);
    apptest::LoopbackServer::Reply pieces{200, QByteArray("0123456789abcdefghij")};
    pieces.chunked = true;
    // Twenty bytes in five pieces, with pauses between them, must come back joined in their order.
    pieces.pieces = 5;
    pieces.pauseMs = 20;
    server.serve(QStringLiteral("/pieces"), pieces);
    apptest::LoopbackServer::Reply slow{200, QByteArray(1000, 's')};
    slow.pieces = 10;
    // Ten pieces have nine pauses of 200 ms, 1.8 s together. Each pause is shorter than the 500 ms
    // limit, so a limit that started anew with each piece would not end this reply.
    slow.pauseMs = 200;
    server.serve(QStringLiteral("/slow"), slow);

    HttpsOptions capped;
    capped.maxBodyBytes = 1 << 20;
    const HttpsResult big = HttpsClient::get(url("/chunked"), capped);
    EXPECT_EQ(big.failure, HttpsResult::TooLarge);
    EXPECT_TRUE(big.body.isEmpty());
    // The same reply under a 4 MiB cap arrives whole, which shows that the cap alone ended the
    // first attempt.
    capped.maxBodyBytes = 4 << 20;
    const HttpsResult whole = HttpsClient::get(url("/chunked"), capped);
    ASSERT_TRUE(whole.ok()) << whole.error.toStdString();
    EXPECT_EQ(whole.body, chunked.body);

    const HttpsResult joined = HttpsClient::get(url("/pieces"));
    ASSERT_TRUE(joined.ok()) << joined.error.toStdString();
    EXPECT_EQ(joined.body, pieces.body);

    HttpsOptions quick;
    quick.timeoutMs = 500;  // the reply takes 1.8 s
    const HttpsResult late = HttpsClient::get(url("/slow"), quick);
    EXPECT_EQ(late.failure, HttpsResult::Timeout);
    // Pieces that came before the time ran out are not passed off as a body.
    EXPECT_TRUE(late.body.isEmpty());
}

// A server whose certificate a CA made now signed: trusted only where that
// CA is registered for the host asked.
TEST(HttpsClientChain, TheHostsCaAndNoOther) {
    const apptest::TestCa made = apptest::TestCa::make();
    ASSERT_TRUE(made.ok()) << made.error.toStdString();
    apptest::LoopbackServer server(made);
    server.serve(QStringLiteral("/x"), {200, QByteArray("chain")});
    const QUrl address(server.origin() + QStringLiteral("/x"));

    // Each of the first two registrations gets one half wrong, first the CA and then the host.
    // Only the third joins the right CA with the host asked.
    HttpsClient::addCaCertificate(QStringLiteral("127.0.0.1"), loopbackCa());  // another CA
    EXPECT_EQ(HttpsClient::get(address).failure, HttpsResult::Network);
    HttpsClient::addCaCertificate(QStringLiteral("localhost"), made.ca);  // another host
    EXPECT_EQ(HttpsClient::get(address).failure, HttpsResult::Network);
    HttpsClient::addCaCertificate(QStringLiteral("127.0.0.1"), made.ca);
    const HttpsResult trusted = HttpsClient::get(address);
    // Cleared before the assertion, since a failing ASSERT leaves the function at once and this
    // test has no fixture to clean up after it.
    HttpsClient::clearCaCertificates();
    ASSERT_TRUE(trusted.ok()) << trusted.error.toStdString();
    EXPECT_EQ(trusted.body, QByteArray("chain"));
    // The server saw the refused attempts break off before any request.
    EXPECT_EQ(server.requests().size(), 1);
}

}  // namespace
