// Library requests carried over the web client against the loopback server:
// a reply that never ends stops at the response's own limit, and a cancel
// ends a download whose answer is held back, long before its time limit.
#include "tiles/LibraryTransfer.h"

#include "app/mapservices/LCGuidance.h"
#include "tests/support/AllocationWatch.h"
#include "tests/support/LoopbackServer.h"
#include "tests/support/TestData.h"

#include <QCoreApplication>
#include <QDeadlineTimer>

#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <limits>
#include <thread>

namespace {

class GetRequest : public LCHttpRequest {
public:
    explicit GetRequest(std::string url) : url_(std::move(url)) {}
    std::string getUrl() const override { return url_; }
    std::string getMethod() const override { return "GET"; }

private:
    std::string url_;
};

class LibraryTransferTest : public ::testing::Test {
public:
    void SetUp() override {
        HttpsClient::addCaCertificate(
            QStringLiteral("127.0.0.1"),
            QSslCertificate(QByteArray::fromStdString(test::readFile(test::dataPath("app/loopback.crt"))),
                            QSsl::Pem));
    }
    void TearDown() override { HttpsClient::clearCaCertificates(); }

    // Runs the transfer on a worker (the server answers on this thread)
    // until the response has raised its event, calling `meanwhile` while
    // it runs; the time limit is far beyond any wait of the test.
    HttpsResult carry(const char* path, const std::shared_ptr<LCHttpResponse>& response,
                      const std::function<void()>& meanwhile = {}) {
        GetRequest request((server.origin() + QLatin1String(path)).toStdString());
        HttpsResult result;
        std::atomic<bool> done{false};
        std::thread worker([&] {
            result = transferLibraryRequest(QUrl(QString::fromStdString(request.getUrl())), request, response,
                                            {}, 600000);
            done = true;
        });
        QDeadlineTimer deadline(120000);
        while (!done && !deadline.hasExpired()) {
            if (meanwhile) meanwhile();
            QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents, 10);
        }
        if (!done) response->cancel();  // the test fails; the worker ends
        worker.join();
        return result;
    }

    apptest::LoopbackServer server;
};

TEST_F(LibraryTransferTest, AnEndlessReplyStopsAtTheResponsesLimit) {
    EXPECT_EQ(LCRoutingResponse().maxBodyBytes(), guidance::MaxAnswerBytes);
    EXPECT_EQ(LCGeoCodeResponse().maxBodyBytes(), guidance::MaxAnswerBytes);

    apptest::LoopbackServer::Reply endless;
    endless.endless = true;
    endless.body = "[48.1,11.5],";
    server.serve(QStringLiteral("/route"), endless);
    const size_t limit = size_t(8) << 20;
    auto response = std::make_shared<LCHttpResponse>(limit);
    test::AllocationWatch watch;
    const HttpsResult result = carry("/route", response);
    EXPECT_EQ(result.failure, HttpsResult::TooLarge);
    EXPECT_EQ(response->outcome(), LCEvent::Failed);
    EXPECT_LE(response->body().size(), limit);
    // The body's growth (doubling) and the network layer's buffers aside,
    // nothing grows with the answer.
    if (test::AllocationWatch::available()) {
        EXPECT_LT(watch.peakGrowth(), 4 * limit + (size_t(32) << 20));
    }

    // A body within the limit arrives whole.
    server.serve(QStringLiteral("/small"), {200, QByteArray(limit, 'a'), false, true, 4});
    auto small = std::make_shared<LCHttpResponse>(limit);
    EXPECT_TRUE(carry("/small", small).ok());
    EXPECT_EQ(small->outcome(), LCEvent::Finished);
    EXPECT_EQ(small->body().size(), limit);
    // One byte more and the response drops its body and takes no more.
    EXPECT_FALSE(small->appendData("x", 1));
    EXPECT_TRUE(small->overflowed());
    EXPECT_TRUE(small->body().empty());
    EXPECT_FALSE(small->appendData("", 0));
}

TEST_F(LibraryTransferTest, ACancelEndsTheDownloadAtOnce) {
    apptest::LoopbackServer::Reply held;
    held.hold = true;
    server.serve(QStringLiteral("/held"), held);
    apptest::LoopbackServer::Reply endless;
    endless.endless = true;
    server.serve(QStringLiteral("/endless"), endless);

    for (const char* path : {"/held", "/endless"}) {
        SCOPED_TRACE(path);
        auto response = std::make_shared<LCHttpResponse>(std::numeric_limits<size_t>::max());
        const int requests = int(server.requests().size());
        // Cancelled once the server has the request (and, endless, some of
        // the body has come).
        const HttpsResult result = carry(path, response, [&] {
            if (server.requests().size() > requests && (path[1] == 'h' || !response->body().empty()))
                response->cancel();
        });
        EXPECT_EQ(result.failure, HttpsResult::Cancelled);
        EXPECT_EQ(response->outcome(), LCEvent::Cancelled);
    }

    // Cancelled before it started: nothing is waited for.
    auto early = std::make_shared<LCHttpResponse>();
    early->cancel();
    EXPECT_EQ(carry("/held", early).failure, HttpsResult::Cancelled);
    EXPECT_EQ(early->outcome(), LCEvent::Cancelled);
    EXPECT_FALSE(early->appendData("x", 1));
}

}  // namespace
