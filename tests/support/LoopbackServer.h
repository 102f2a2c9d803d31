#pragma once
// A small HTTPS server on 127.0.0.1 for the network tests: it answers
// requests (GET, POST, ...) from a table of paths, one request per
// connection; a reply may be held back to show a client's time-out. Its
// certificate (tests/data/app/loopback.crt, self-signed for "localhost" and
// 127.0.0.1, valid 2000-2100) is made trusted for the test program by
// trustLoopbackCertificate(); certificate checks stay on.
//
// Made once with "openssl req -new -newkey rsa:2048 -nodes" (CN=localhost)
// and "openssl ca -selfsign -startdate 20000101000000Z -enddate
// 21000101000000Z" with the extensions subjectAltName DNS:localhost,
// IP:127.0.0.1 and basicConstraints CA:TRUE.
//
// TestCa makes a CA and a certificate it signed for the server with the
// openssl program at test time, for tests of certificate chains.

#include <QByteArray>
#include <QHash>
#include <QMap>
#include <QSslCertificate>
#include <QSslKey>
#include <QSslServer>
#include <QString>
#include <QStringList>

class QSslSocket;

namespace apptest {

// Adds the loopback certificate to the default TLS configuration's CA list.
void trustLoopbackCertificate();

// A CA and a server certificate (CN=localhost, 127.0.0.1) it signed, made
// with openssl in a scratch folder; valid for a day.
struct TestCa {
    QSslCertificate ca;
    QSslCertificate certificate;
    QSslKey key;
    QString error;  // why it could not be made
    bool ok() const { return !ca.isNull() && !certificate.isNull() && !key.isNull(); }
    static TestCa make(const QString& commonName = QStringLiteral("Glidora Test CA"));
};

class LoopbackServer {
public:
    struct Reply {
        int status = 200;
        QByteArray body;
        bool hold = false;     // never answered
        bool chunked = false;  // "Transfer-Encoding: chunked", no length
        // The body in this many pieces (chunks when chunked), each after a
        // pause: a slow reply.
        int pieces = 1;
        int pauseMs = 0;
        // The body sent again and again as chunks, never ending: a reply
        // that would fill the client's memory.
        bool endless = false;
    };

    // With the fixture certificate, or with the given one.
    LoopbackServer();
    explicit LoopbackServer(const TestCa& identity);
    // "https://127.0.0.1:<port>"
    QString origin() const;
    // Answers `path` (as sent, percent-encoded) with the reply; any other
    // path gets 404.
    void serve(const QString& path, const Reply& reply) { replies_[path] = reply; }
    // The paths requested so far, in order, and each request's method,
    // head and body.
    const QStringList& requests() const { return requests_; }
    struct Record {
        QByteArray method;
        QByteArray head;
        QByteArray body;
    };
    const QList<Record>& records() const { return records_; }

    // The guidance service's answers: a route's shape and geocoding
    // results.
    static QByteArray routeAnswer(const QList<QPair<double, double>>& shape);
    static QByteArray geocodeAnswer(const QList<QPair<QPair<double, double>, QString>>& results);

private:
    void start(const QSslCertificate& certificate, const QSslKey& key);
    void answer(QSslSocket* socket);
    void writePieces(QSslSocket* socket, const Reply& reply, int next);
    static void writeEndless(QSslSocket* socket, const QByteArray& body);

    QMap<QString, Reply> replies_;
    QStringList requests_;
    QList<Record> records_;
    QHash<QSslSocket*, QByteArray> pending_;
    // Last, so that it closes its connections while the tables above exist.
    QSslServer server_;
};

}  // namespace apptest
