/*
 * Carries out one web exchange at a time for the calling thread and returns when it has ended.
 * get() and post() only fill in arguments for send(), which checks the address, adds the host's
 * extra CAs, starts the request on the thread's own manager and waits in a local event loop.
 * Timer, size limit, redirect check, sink and cancel all end the exchange through one shared
 * failure value. The extra CAs are shared by all threads; a generation counter tells each thread's
 * manager when its kept connections are out of date.
 */
#include "tiles/HttpsClient.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QHostAddress>
#include <QMetaObject>
#include <QMap>
#include <QNetworkAccessManager>
#include <QNetworkProxyFactory>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QSslConfiguration>
#include <QThread>
#include <QThreadStorage>
#include <QTimer>

#include <algorithm>
#include <atomic>
#include <memory>
#include <mutex>

namespace {

// Guards g_extraCa. The generation is atomic because threadManager() reads it without this lock.
std::mutex g_caLock;
QMap<QString, QList<QSslCertificate>> g_extraCa;
std::atomic<int> g_caGeneration{0};

// One manager per thread, deleted when its thread ends (the main thread's
// with the application object).
QThreadStorage<QNetworkAccessManager*> g_managers;

// Creates the thread's manager at its first request. The generation seen last is kept per thread:
// one that last saw 2 and now finds 3 drops its kept connections, so the next https request makes
// a new handshake with the present CAs.
QNetworkAccessManager& threadManager() {
    static std::once_flag proxies;
    std::call_once(proxies, [] { QNetworkProxyFactory::setUseSystemConfiguration(true); });
    thread_local int generation = -1;
    if (!g_managers.hasLocalData()) {
        g_managers.setLocalData(new QNetworkAccessManager());
        generation = -1;
        if (QCoreApplication::instance() && QThread::currentThread() == QCoreApplication::instance()->thread())
            qAddPostRoutine([] { g_managers.setLocalData(nullptr); });
    }
    QNetworkAccessManager* manager = g_managers.localData();
    // Open connections were checked against the CAs of their time.
    if (generation != g_caGeneration) {
        manager->clearConnectionCache();
        manager->clearAccessCache();
        generation = g_caGeneration;
    }
    return *manager;
}

bool isLoopbackHost(const QString& host) {
    if (host.compare(QStringLiteral("localhost"), Qt::CaseInsensitive) == 0) return true;
    // Only a literal address is recognised here; a name is not resolved, so one that merely points
    // to the loopback address does not count.
    const QHostAddress address(host);
    return !address.isNull() && address.isLoopback();
}

}  // namespace

bool HttpsClient::isAllowed(const QUrl& url) {
    if (!url.isValid() || url.host().isEmpty()) return false;
    const QString scheme = url.scheme().toLower();
    return scheme == QLatin1String("https") || (scheme == QLatin1String("http") && isLoopbackHost(url.host()));
}

void HttpsClient::addCaCertificate(const QString& host, const QSslCertificate& ca) {
    std::lock_guard guard(g_caLock);
    // Lower case here matches the lookup in send(). Several CAs for one host add up.
    g_extraCa[host.toLower()].append(ca);
    ++g_caGeneration;
}

void HttpsClient::clearCaCertificates() {
    std::lock_guard guard(g_caLock);
    g_extraCa.clear();
    ++g_caGeneration;
}

HttpsResult HttpsClient::get(const QUrl& url, const HttpsOptions& options) {
    return send("GET", url, {}, {}, options);
}

HttpsResult HttpsClient::post(const QUrl& url, const QByteArray& body, const QByteArray& contentType,
                              const HttpsOptions& options) {
    return send("POST", url, body, {{"Content-Type", contentType}}, options);
}

// With a sink the body goes there and result.body stays empty. A refused address returns before
// any network use, with the failure still at its initial Refused.
HttpsResult HttpsClient::send(const QByteArray& method, const QUrl& url, const QByteArray& body,
                              const Headers& headers, const HttpsOptions& options, const ChunkSink& sink) {
    HttpsResult result;
    if (!isAllowed(url)) {
        result.error = QStringLiteral("address refused: ") + url.toDisplayString();
        return result;
    }
    QNetworkRequest request(url);
    request.setHeader(QNetworkRequest::UserAgentHeader, options.userAgent);
    for (const auto& [name, value] : headers) request.setRawHeader(name, value);
    // With this policy a redirect goes on only after redirectAllowed() is emitted, which the
    // handler below does for permitted targets.
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::UserVerifiedRedirectPolicy);
    if (url.scheme().toLower() == QLatin1String("https")) {
        QSslConfiguration tls = QSslConfiguration::defaultConfiguration();
        tls.setPeerVerifyMode(QSslSocket::VerifyPeer);
        std::lock_guard guard(g_caLock);
        const auto extra = g_extraCa.value(url.host().toLower());
        if (!extra.isEmpty()) tls.addCaCertificates(extra);
        request.setSslConfiguration(tls);
    }

    QNetworkAccessManager& manager = threadManager();
    QNetworkReply* reply = manager.sendCustomRequest(request, method, body);
    // abort() emits signals whose handlers use the locals below, and those are destroyed before
    // this owner, so the reply is disconnected first.
    std::unique_ptr<QNetworkReply, void (*)(QNetworkReply*)> owner(reply, [](QNetworkReply* r) {
        r->disconnect();
        r->abort();
        delete r;
    });
    QEventLoop loop;
    QTimer timer;
    timer.setSingleShot(true);
    HttpsResult::Failure failure = HttpsResult::None;
    qint64 received = 0;
    // Zero or less falls back to 64 KiB. Sixteen such blocks make the 1 MiB read buffer used with
    // a sink, which is also its minimum: blocks of 4 KiB would otherwise give just 64 KiB.
    const qint64 chunk = options.chunkSize > 0 ? options.chunkSize : 64 * 1024;
    // A streamed answer waits in the network layer only a little ahead of
    // the sink, however fast it arrives.
    if (sink) reply->setReadBufferSize(std::max<qint64>(chunk * 16, qint64(1) << 20));
    // The first reason is kept. It is set before abort(), whose signals can arrive at once and
    // must find the exchange already failed.
    auto fail = [&](HttpsResult::Failure why) {
        if (failure == HttpsResult::None) failure = why;
        reply->abort();
        loop.quit();
    };
    // Bytes are counted before they are handed on, so the block that passes the limit is not
    // delivered: with a limit of 10000 and full blocks of 4096, two go out and the third fails the
    // exchange.
    auto drain = [&] {
        while (reply->bytesAvailable() > 0 && failure == HttpsResult::None) {
            const QByteArray block = reply->read(chunk);
            received += block.size();
            if (received > options.maxBodyBytes) return fail(HttpsResult::TooLarge);
            // The comma expression yields false, so collecting into the body never counts as a
            // refusal.
            if (sink ? !sink(block) : (result.body += block, false)) return fail(HttpsResult::Refused);
        }
    };
    QObject::connect(&timer, &QTimer::timeout, &loop, [&] { fail(HttpsResult::Timeout); });
    QObject::connect(reply, &QNetworkReply::metaDataChanged, &loop, [&] {
        // Ends an oversized answer before its body is read. Without a declared length the count in
        // drain() is what catches it.
        const QVariant length = reply->header(QNetworkRequest::ContentLengthHeader);
        if (length.isValid() && length.toLongLong() > options.maxBodyBytes) fail(HttpsResult::TooLarge);
    });
    QObject::connect(reply, &QNetworkReply::redirected, &loop, [&](const QUrl& target) {
        if (isAllowed(target))
            emit reply->redirectAllowed();
        else
            fail(HttpsResult::Refused);
    });
    QObject::connect(reply, &QNetworkReply::readyRead, &loop, drain);
    QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
    // A cancel from another thread reaches the loop as a queued call; the
    // stop is taken back before the loop goes, so none is posted later.
    if (options.cancel)
        options.cancel->setHook([&loop, &fail] {
            // The hook only posts the call, because fail() touches the reply and the loop, which
            // belong to the waiting thread.
            QMetaObject::invokeMethod(&loop, [&fail] { fail(HttpsResult::Cancelled); }, Qt::QueuedConnection);
        });
    // Started once and not extended by arriving data, so a slow but steady answer also runs out of
    // time.
    timer.start(options.timeoutMs);
    // A reply that is already finished would not emit finished() again, and the loop would wait
    // for the timer. Leaving out user input keeps clicks and keys from starting other work during
    // the wait.
    if (!reply->isFinished() && failure == HttpsResult::None) loop.exec(QEventLoop::ExcludeUserInputEvents);
    timer.stop();
    if (options.cancel) {
        options.cancel->setHook({});
        // A sink that refused a block because of the cancel counts as the
        // cancel too.
        if (options.cancel->cancelled() && (failure == HttpsResult::None || failure == HttpsResult::Refused))
            failure = HttpsResult::Cancelled;
    }
    // Takes what is still buffered when the reply finishes. It can still fail on size or by the
    // sink, so it comes before the result is judged.
    if (failure == HttpsResult::None) drain();

    result.status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    // Qt numbers the HTTP content errors from ContentAccessDenied upwards. A 404 therefore leaves
    // the failure at None with status 404, and ok() is false because of the status.
    if (failure == HttpsResult::None && reply->error() != QNetworkReply::NoError &&
        reply->error() < QNetworkReply::ContentAccessDenied)
        failure = HttpsResult::Network;  // transport and TLS failures; HTTP errors keep their status
    result.failure = failure;
    // A partial body is dropped, but blocks already given to a sink cannot be taken back.
    if (failure != HttpsResult::None) {
        result.body.clear();
        result.error = failure == HttpsResult::Timeout     ? QStringLiteral("time-out")
                       : failure == HttpsResult::TooLarge  ? QStringLiteral("answer too large")
                       : failure == HttpsResult::Cancelled ? QStringLiteral("cancelled")
                                                           : reply->errorString();
    }
    return result;
}
