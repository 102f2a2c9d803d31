#include "services/CloudConnection.h"

#include "UtilsLib/LocalSettings.h"
#include "services/CloudReply.h"
#include "services/JsonText.h"
#include "tiles/HttpsClient.h"
#include "tiles/LibraryTransfer.h"

#include <QFile>
#include <QSslCertificate>
#include <QThread>

using namespace jsontext;

namespace {

constexpr const char* kDefaultServer = "https://live.lumicarta.de";

// A host given without a scheme is taken as https.
QUrl serverUrl(const QString& text) {
    QUrl url = QUrl::fromUserInput(text.trimmed());
    if (url.scheme().isEmpty()) url.setScheme(QStringLiteral("https"));
    return url;
}

int codeOfTransport(const HttpsResult& r) {
    switch (r.failure) {
        case HttpsResult::None:
            return 0;
        case HttpsResult::Refused:
            return CloudConnection::ConnectFailed;
        case HttpsResult::Network:
            return r.status == 0 ? CloudConnection::ConnectFailed : CloudConnection::ReadFailed;
        default:
            return CloudConnection::ReadFailed;  // time-out, too large
    }
}

QString textOfCode(int code) {
    switch (code) {
        case CloudConnection::ConnectFailed:
            return QStringLiteral("Connection failed to establish.");
        case CloudConnection::SendFailed:
            return QStringLiteral("Sending of request failed.");
        case CloudConnection::ReadFailed:
            return QStringLiteral("Reading the response failed.");
        case CloudConnection::HarmfulReply:
            return QStringLiteral("JSON response contained potentially harmful code.");
        case CloudConnection::ParseFailed:
            return QStringLiteral("Error in parsing the JSON response.");
        default:
            return {};
    }
}

}  // namespace

CloudConnection* CloudConnection::instance() {
    static CloudConnection* connection = [] {
        auto* c = new CloudConnection();
        c->configureFromSettings();
        return c;
    }();
    return connection;
}

CloudConnection::CloudConnection() : server_(QString::fromLatin1(kDefaultServer)) {}

CloudConnection::~CloudConnection() { finishWorkers(); }

void CloudConnection::configureFromSettings() {
    setServer(
        serverUrl(LocalSettings::value(QStringLiteral("Web/CloudServer"), QString::fromLatin1(kDefaultServer))
                      .toString()));
    const QString caFile = LocalSettings::value(QStringLiteral("Web/CloudCaFile"), QString()).toString();
    if (!caFile.isEmpty()) {
        QFile file(caFile);
        // A CA file is a few kilobytes; anything large is not one.
        if (file.size() <= (1 << 20) && file.open(QIODevice::ReadOnly)) {
            for (const QSslCertificate& ca : QSslCertificate::fromData(file.readAll(), QSsl::Pem))
                HttpsClient::addCaCertificate(server_.host(), ca);
        }
    }
}

void CloudConnection::setServer(const QUrl& server) {
    // Plain http is not taken: the session id must not travel in clear.
    if (server.scheme() != QLatin1String("https") || server.host().isEmpty()) return;
    server_ = server.adjusted(QUrl::RemovePath | QUrl::RemoveQuery | QUrl::RemoveFragment);
    LCRemoteService::setServer(server_.authority(QUrl::FullyEncoded).toStdString());
}

QUrl CloudConnection::server() const { return server_; }

void CloudConnection::setClock(std::function<QDateTime()> clock) { clock_ = std::move(clock); }

void CloudConnection::setTimeouts(int connectMs, int receiveMs) {
    connectMs_ = connectMs;
    receiveMs_ = receiveMs;
}

void CloudConnection::setEmail(const QString& email) {
    email_ = email;
    LCRemoteService::setEmail(email.toStdString());
}

void CloudConnection::setPassword(const QString& password) {
    if (password != password_) resetSession();
    password_ = password;
    LCRemoteService::setPassword(password.toStdString());
}

void CloudConnection::clearError() {
    lastError_ = 0;
    lastErrorText_.clear();
}

void CloudConnection::setError(int code, const QString& text) {
    lastError_ = code;
    lastErrorText_ = text;
}

QList<std::pair<QByteArray, QByteArray>> CloudConnection::sessionHeaders() const {
    return {{QByteArrayLiteral("DMSessionID"), session_.sessionId.toUtf8()}};
}

bool CloudConnection::postRequest(const QString& path, const QString& body, bool withSession,
                                  std::string& reply, int& status) {
    QUrl url = server_;
    url.setPath(path);
    HttpsClient::Headers headers;
    if (withSession) headers << sessionHeaders();
    headers << qMakePair(QByteArrayLiteral("Content-Type"),
                         QByteArrayLiteral("application/json; charset=utf-8"));
    HttpsOptions options;
    // The client knows one limit for the whole exchange: the longer one.
    options.timeoutMs = std::max(connectMs_, receiveMs_);
    options.maxBodyBytes = qint64(cloudreply::MaxReplyBytes);
    options.chunkSize = 4096;
    const HttpsResult r = HttpsClient::send("POST", url, body.toUtf8(), headers, options);
    status = r.status;
    reply = r.body.toStdString();
    if (const int code = codeOfTransport(r)) {
        setError(code, textOfCode(code));
        return false;
    }
    return true;
}

bool CloudConnection::callService(const QString& service, const QString& method, const QString& body,
                                  bool withSession, Json::Value& result) {
    clearError();
    result = Json::Value();
    std::string reply;
    int status = 0;
    if (!postRequest(QLatin1Char('/') + service + QStringLiteral(".asmx/") + method, body, withSession, reply,
                     status))
        return false;
    // The body is checked first, so that an error page stays a harmful
    // reply whatever its status.
    if (const int code = cloudreply::parseReply(reply, result)) {
        setError(code, textOfCode(code));
        return false;
    }
    if (status < 200 || status > 299) {
        result = Json::Value();
        setError(ReadFailed, textOfCode(ReadFailed));
        return false;
    }
    return true;
}

CloudLogin CloudConnection::login() {
    clearError();
    const QString body = jsonObject({jsonStringMember(QStringLiteral("email"), email_),
                                     jsonStringMember(QStringLiteral("password"), password_)});
    Json::Value r;
    if (!callService(QStringLiteral("SessionService"), QStringLiteral("startAccountSessionWithoutDevice"),
                     body, false, r))
        return {};
    if (readInt(r["status"]) < 0) {
        setError(LoginRefused, readText(r["errorMessage"]));
        return {};
    }
    CloudLogin login;
    login.email = email_;
    login.sessionId = readText(r["session_id"]);
    login.expire = readTime(r["expire"]);
    login.publisherName = readText(r["publisher_name"]);
    session_ = login;
    return login;
}

bool CloudConnection::ensureSession() {
    const QDateTime now = clock_ ? clock_() : QDateTime::currentDateTimeUtc();
    // Renewed while some time is left, so that no call goes out with a
    // session the service has just ended.
    if (session_.sessionId.isEmpty() || !session_.expire.isValid() ||
        now.secsTo(session_.expire) < RenewBeforeSeconds)
        login();
    return lastError_ == 0;
}

CloudLogin CloudConnection::currentLogin() {
    clearError();
    if (!ensureSession()) return {};
    return session_;
}

void CloudConnection::clearLogin() { session_ = CloudLogin(); }

QList<CloudTour> CloudConnection::getAllTours() {
    clearError();
    if (!ensureSession()) return {};
    Json::Value changed;
    if (!callService(QStringLiteral("TourService"), QStringLiteral("getChanged"),
                     jsonIntObject(QStringLiteral("changeDate"), 1), true, changed))
        return {};
    if (readInt(changed["status"]) < 0) {
        setError(TourCallFailed, QStringLiteral("GetAllTours failed."));
        return {};
    }
    const Json::Value& ids = changed["tours"];
    if (!ids.isArray() || ids.size() > Json::ArrayIndex(cloudtour::MaxTours)) {
        setError(TourCallFailed, QStringLiteral("GetAllTours failed: Invalid response from getChanged."));
        return {};
    }
    QStringList list;
    for (const Json::Value& id : ids) list << jsonString(readText(id));
    const QString body =
        QStringLiteral("{\"tourIDs\":[") + list.join(QLatin1Char(',')) + QStringLiteral("]}");

    if (!ensureSession()) {
        setError(TourCallFailed, QStringLiteral("GetAllTours failed: Could not re-establish connection."));
        return {};
    }
    Json::Value got;
    callService(QStringLiteral("TourService"), QStringLiteral("getTours"), body, true, got);
    Json::Value& tours = got["tours"];
    if (!tours.isArray() || tours.size() > Json::ArrayIndex(cloudtour::MaxTours)) {
        setError(TourCallFailed, QStringLiteral("GetAllTours failed: Invalid response from getTours."));
        return {};
    }
    clearError();
    QList<CloudTour> result;
    result.reserve(qsizetype(tours.size()));
    // Each element is let go once read, so that the reply and the tours
    // are not held in full side by side.
    for (Json::Value& t : tours) {
        result << cloudtour::fromJson(t);
        t = Json::Value();
    }
    return result;
}

QList<bool> CloudConnection::saveTours(QList<CloudTour>& tours) {
    clearError();
    if (!ensureSession()) return {};
    QStringList objects;
    for (const CloudTour& t : tours) objects << cloudtour::toJson(t);
    const QString body =
        QStringLiteral("{\"tours\":[") + objects.join(QLatin1Char(',')) + QStringLiteral("]}");
    Json::Value got;
    callService(QStringLiteral("TourService"), QStringLiteral("saveTours"), body, true, got);
    const Json::Value& replies = got["tours"];
    if (!replies.isArray()) {
        setError(TourCallFailed, QStringLiteral("SaveTours failed: Invalid response"));
        return {};
    }
    clearError();
    QList<bool> results;
    int i = 0;
    for (const Json::Value& r : replies) {
        const bool stored = readInt(r["result"]) >= 0;
        results << stored;
        // Surplus elements have no tour to update.
        if (stored && i < tours.size()) tours[i].guid = readText(r["tourId"]);
        ++i;
    }
    return results;
}

void CloudConnection::deleteTour(const QString& guid) {
    clearError();
    if (!ensureSession()) return;
    Json::Value got;
    if (!callService(QStringLiteral("TourService"), QStringLiteral("deleteTour"),
                     jsonStringObject(QStringLiteral("tourId"), guid), true, got) ||
        readInt(got["status"]) < 0)
        setError(TourCallFailed, QStringLiteral("DeleteTour failed."));
}

// --- Library requests --------------------------------------------------------------

void CloudConnection::transfer(const QUrl& url, std::shared_ptr<LCHttpRequest> request,
                               std::shared_ptr<LCHttpResponse> response, int timeoutMs) {
    transferLibraryRequest(url, *request, response,
                           {qMakePair(QByteArrayLiteral("Content-Type"),
                                      QByteArrayLiteral("application/json; charset=utf-8"))},
                           timeoutMs);
}

void CloudConnection::pruneWorkers() {
    std::lock_guard guard(workersLock_);
    for (auto it = workers_.begin(); it != workers_.end();) {
        if ((*it)->isFinished()) {
            (*it)->wait();
            delete *it;
            it = workers_.erase(it);
        } else {
            ++it;
        }
    }
}

void CloudConnection::send(std::shared_ptr<LCHttpRequest> request, std::shared_ptr<LCHttpResponse> response) {
    if (!request || !response) return;
    const std::string text = request->getUrl();
    if (text.empty()) {
        response->notifyFailed();
        return;
    }
    pruneWorkers();
    const QUrl server = server_;
    const int timeoutMs = std::max(connectMs_, receiveMs_);
    QThread* worker = QThread::create([text, request, response, server, timeoutMs] {
        QUrl url(QString::fromStdString(text), QUrl::StrictMode);
        const QString scheme = url.scheme().toLower();
        if (!url.isValid() || (scheme != QLatin1String("https") && scheme != QLatin1String("http"))) {
            response->notifyFailed();
            return;
        }
        if (url.host().isEmpty()) {
            // A URL without a host goes to the service's own host.
            url.setScheme(server.scheme());
            url.setHost(server.host());
            url.setPort(server.port());
        }
        transfer(url, request, response, timeoutMs);
    });
    worker->setObjectName(QStringLiteral("CloudRequest"));
    {
        std::lock_guard guard(workersLock_);
        workers_.push_back(worker);
    }
    worker->start();
}

void CloudConnection::finishWorkers() {
    std::vector<QThread*> workers;
    {
        std::lock_guard guard(workersLock_);
        workers.swap(workers_);
    }
    for (QThread* w : workers) {
        w->wait();
        delete w;
    }
}
