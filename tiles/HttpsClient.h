#pragma once
// The program's one blocking web client. Each calling thread has its own
// network access manager and waits in a local event loop. Requests go over
// https with the certificate checks on (plus any extra CA registered for the
// host); plain http only to the loopback address. The system's proxy is
// used. Redirects are followed only to addresses that pass the same rule.

#include "UtilsLib/CancelHook.h"

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QSslCertificate>
#include <QString>
#include <QUrl>

#include <functional>

struct HttpsOptions {
    int timeoutMs = 30000;                  // the whole exchange
    qint64 maxBodyBytes = qint64(64) << 20;  // larger answers fail
    qint64 chunkSize = 64 * 1024;           // bytes handed on at a time
    QByteArray userAgent = "Glidora";
    CancelHook* cancel = nullptr;            // ends the exchange; not owned
};

struct HttpsResult {
    enum Failure { None, Refused, Timeout, TooLarge, Network, Cancelled };
    Failure failure = Refused;
    int status = 0;  // the HTTP status, 0 without an answer
    QByteArray body;
    QString error;
    bool ok() const { return failure == None && status >= 200 && status < 300; }
};

class HttpsClient {
public:
    using Headers = QList<QPair<QByteArray, QByteArray>>;
    // Receives the answer's body block by block (each at most the chunk size);
    // false ends the exchange. Without it the body is collected.
    using ChunkSink = std::function<bool(const QByteArray&)>;

    static HttpsResult get(const QUrl& url, const HttpsOptions& options = {});
    static HttpsResult post(const QUrl& url, const QByteArray& body, const QByteArray& contentType,
                            const HttpsOptions& options = {});
    static HttpsResult send(const QByteArray& method, const QUrl& url, const QByteArray& body,
                            const Headers& headers, const HttpsOptions& options, const ChunkSink& sink = {});

    // Whether the address may be asked: https, or http to 127.0.0.1, ::1 or
    // "localhost".
    static bool isAllowed(const QUrl& url);
    // Trusts the CA for the host's certificates besides the system's.
    static void addCaCertificate(const QString& host, const QSslCertificate& ca);
    static void clearCaCertificates();
};
