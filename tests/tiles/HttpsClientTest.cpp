// The web client against the loopback HTTPS server, whose certificate this
// program does not trust unless a test registers it for the host.
#include "tiles/HttpsClient.h"

#include "tests/support/LoopbackServer.h"
#include "tests/support/TestData.h"

#include <QCoreApplication>

#include <gtest/gtest.h>

namespace {

class HttpsEnvironment : public ::testing::Environment {
public:
    void SetUp() override {
        static int argc = 1;
        static char name[] = "test_tiles";
        static char* argv[] = {name, nullptr};
        if (!QCoreApplication::instance()) app_ = new QCoreApplication(argc, argv);
    }
    void TearDown() override { delete app_; }

private:
    QCoreApplication* app_ = nullptr;
};
::testing::Environment* const kEnvironment = ::testing::AddGlobalTestEnvironment(new HttpsEnvironment);

QSslCertificate loopbackCa() {
    return QSslCertificate(QByteArray::fromStdString(test::readFile(test::dataPath("app/loopback.crt"))), QSsl::Pem);
}

class HttpsClientTest : public ::testing::Test {
public:
    void SetUp() override { HttpsClient::addCaCertificate(QStringLiteral("127.0.0.1"), loopbackCa()); }
    void TearDown() override { HttpsClient::clearCaCertificates(); }
    QUrl url(const char* path) const { return QUrl(server.origin() + QLatin1String(path)); }
    apptest::LoopbackServer server;
};

TEST_F(HttpsClientTest, GetAndPostWithTheHostsCa) {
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
    EXPECT_EQ(blocks.join().size(), 300000);
    for (const QByteArray& block : blocks) EXPECT_LE(block.size(), 4096);
    EXPECT_TRUE(server.records()[0].head.contains("User-Agent: GlidoraTest/1"));
    EXPECT_TRUE(server.records()[0].head.contains("DMsessionID: abc"));

    const HttpsResult posted = HttpsClient::post(url("/session"), "{\"email\":\"e\"}", "application/json");
    ASSERT_TRUE(posted.ok()) << posted.error.toStdString();
    EXPECT_EQ(posted.body, QByteArray("{\"session_id\":\"S\"}"));
    EXPECT_EQ(server.records()[1].method, QByteArray("POST"));
    EXPECT_EQ(server.records()[1].body, QByteArray("{\"email\":\"e\"}"));

    const HttpsResult missing = HttpsClient::get(url("/nothing"));
    EXPECT_FALSE(missing.ok());
    EXPECT_EQ(missing.status, 404);
}

TEST_F(HttpsClientTest, RefusalsTimeOutsAndCaps) {
    server.serve(QStringLiteral("/big"), {200, QByteArray(2 << 20, 'b')});
    server.serve(QStringLiteral("/never"), {200, {}, true});
    HttpsOptions small;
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
    EXPECT_EQ(untrusted.status, 0);

    // Plain http leaves the machine only never.
    const int asked = int(server.requests().size());
    for (const char* address : {"http://example.invalid/x", "http://10.0.0.1/x", "ftp://127.0.0.1/x", "x"}) {
        EXPECT_FALSE(HttpsClient::isAllowed(QUrl(QLatin1String(address)))) << address;
        EXPECT_EQ(HttpsClient::get(QUrl(QLatin1String(address))).failure, HttpsResult::Refused) << address;
    }
    EXPECT_EQ(int(server.requests().size()), asked);
    for (const char* address : {"http://127.0.0.1:9/x", "http://localhost/x", "http://[::1]/x", "https://example.invalid/"})
        EXPECT_TRUE(HttpsClient::isAllowed(QUrl(QLatin1String(address)))) << address;
}

}  // namespace
