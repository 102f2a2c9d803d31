#pragma once
// The process-wide client of the cloud tour service: the account's e-mail
// and password, its session (opened and renewed here), and the three tour
// calls: list, upload, delete. It is also the remote service of the service
// library, whose web requests it carries on worker threads.
//
// Every call goes over TLS with the certificate checks on, to the server of
// the setting "Web/CloudServer" (plus the CA of "Web/CloudCaFile" for that
// host only). Tour calls block the calling (GUI) thread; failures leave a
// code and a text for the caller (getLastError, getErrorMessage). The
// password and the session id are never logged.

#include "app/mapservices/LCRemoteService.h"
#include "services/CloudTour.h"

#include <json/value.h>

#include <QDateTime>
#include <QList>
#include <QString>
#include <QUrl>

#include <functional>
#include <memory>
#include <mutex>
#include <vector>

class QThread;

// One account session of the tour service.
struct CloudLogin {
    QString email;
    QString sessionId;
    QDateTime expire;  // when the service ends the session
    QString publisherName;
};

class CloudConnection : public LCRemoteService {
public:
    // Error codes.
    enum {
        NoError = 0,
        ConnectFailed = 1,
        SendFailed = 2,
        ReadFailed = 3,
        HarmfulReply = 4,
        ParseFailed = 5,
        LoginRefused = 6,
        TourCallFailed = 7
    };

    // Made on first use from the settings; lives until the process ends.
    static CloudConnection* instance();

    CloudConnection();
    // Waits for the library requests still running.
    ~CloudConnection() override;

    int getLastError() const { return lastError_; }
    QString getErrorMessage() const { return lastErrorText_; }

    QString getEmail() const { return email_; }
    void setEmail(const QString& email);
    QString getPassword() const { return password_; }
    // A password that differs from the current one drops the library's own
    // session too.
    void setPassword(const QString& password);

    CloudLogin login();
    // Clears the error, renews the session when due and returns it (the
    // default record when that failed).
    CloudLogin currentLogin();
    void clearLogin();

    // All tours of the account, in the service's order; empty on failure.
    QList<CloudTour> getAllTours();
    // Uploads the tours; one result per reply element; the guids of the
    // tours stored are set in place.
    QList<bool> saveTours(QList<CloudTour>& tours);
    // Asks the service to delete the tour with this guid.
    void deleteTour(const QString& guid);

    // Runs a library request on a worker thread of its own; the response's
    // listeners hear of the outcome there.
    void send(std::shared_ptr<LCHttpRequest> request, std::shared_ptr<LCHttpResponse> response) override;
    std::string platform() const override { return {}; }
    std::string platformUser() const override { return {}; }

    // The service's address ("https://host[:port]"); only https is taken.
    void setServer(const QUrl& server);
    QUrl server() const;
    // Reads "Web/CloudServer" and "Web/CloudCaFile".
    void configureFromSettings();
    // The clock of the session renewal (tests set their own).
    void setClock(std::function<QDateTime()> clock);
    // Time limits of a tour call: the connection, then the whole reply.
    void setTimeouts(int connectMs, int receiveMs);
    // Waits until every library request has ended; run before the service
    // library shuts down.
    void finishWorkers();

    // The session is renewed when less than this remains of it.
    static constexpr int RenewBeforeSeconds = 600;

private:
    bool ensureSession();
    void clearError();
    void setError(int code, const QString& text);
    QList<std::pair<QByteArray, QByteArray>> sessionHeaders() const;
    // A tour-service call: POST of the JSON body to "/<service>.asmx/<method>".
    // False with the error set when the transport, the reply's check, the
    // JSON or the HTTP status fails.
    bool callService(const QString& service, const QString& method, const QString& body, bool withSession,
                     Json::Value& result);
    bool postRequest(const QString& path, const QString& body, bool withSession, std::string& reply,
                     int& status);
    static void transfer(const QUrl& url, std::shared_ptr<LCHttpRequest> request,
                         std::shared_ptr<LCHttpResponse> response, int timeoutMs);
    void pruneWorkers();

    int lastError_ = 0;
    QString lastErrorText_;
    CloudLogin session_;
    QString email_;
    QString password_;
    QUrl server_;
    std::function<QDateTime()> clock_;
    int connectMs_ = 30000;
    int receiveMs_ = 120000;

    mutable std::mutex workersLock_;
    std::vector<QThread*> workers_;
};
