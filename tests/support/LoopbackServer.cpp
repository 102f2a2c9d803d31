/*
 * Accepts TLS connections on a loopback port and gathers each one's bytes in pending_ until a
 * whole request is there. The request is then recorded and its path looked up in replies_, so a
 * reply must be in the table before its request is complete. Socket signals and timers drive the
 * writing, which means the server's thread has to run its event loop. Large replies are fed to the
 * socket bit by bit and wait while about a megabyte is unsent. TestCa::make stands apart: it runs
 * openssl in a scratch folder and loads the results into memory.
 */
#include "tests/support/LoopbackServer.h"

#include "tests/support/TestData.h"

#include <QHostAddress>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPointer>
#include <QProcess>
#include <QSslCertificate>
#include <QSslConfiguration>
#include <QSslKey>
#include <QSslSocket>
#include <QTemporaryDir>
#include <QTimer>

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>

namespace apptest {

namespace {

QByteArray fixtureBytes(const char* name) {
    return QByteArray::fromStdString(test::readFile(test::dataPath(std::string("app/") + name)));
}

QSslCertificate loopbackCertificate() { return QSslCertificate(fixtureBytes("loopback.crt"), QSsl::Pem); }

}  // namespace

void trustLoopbackCertificate() {
    // The default configuration is handed out as a copy, so the addition counts only once it is
    // set again. Connections that already exist keep their old CA list; call this before the
    // client connects.
    QSslConfiguration config = QSslConfiguration::defaultConfiguration();
    config.addCaCertificate(loopbackCertificate());
    QSslConfiguration::setDefaultConfiguration(config);
}

TestCa TestCa::make(const QString& commonName) {
    TestCa out;
    // The folder and its files go when this object does, so the certificates and the key are read
    // into `out` before the return.
    QTemporaryDir dir;
    auto run = [&](const QStringList& arguments) {
        QProcess openssl;
        openssl.setWorkingDirectory(dir.path());
        openssl.start(QStringLiteral("openssl"), arguments);
        // -1 waits without a time limit. The wait also fails when openssl cannot be started;
        // errorString() then tells why, as there is no error output to show.
        if (!openssl.waitForFinished(-1) || openssl.exitStatus() != QProcess::NormalExit ||
            openssl.exitCode() != 0) {
            out.error = QStringLiteral("openssl ") + arguments.value(0) + QStringLiteral(": ") +
                        QString::fromLocal8Bit(openssl.readAllStandardError()) + openssl.errorString();
            return false;
        }
        return true;
    };
    // -nodes leaves the private keys unencrypted, so they can be read back below without a
    // passphrase.
    const QStringList ec = {QStringLiteral("-newkey"), QStringLiteral("ec"), QStringLiteral("-pkeyopt"),
                            QStringLiteral("ec_paramgen_curve:prime256v1"), QStringLiteral("-nodes")};
    QFile extensions(dir.filePath(QStringLiteral("server.ext")));
    if (!extensions.open(QIODevice::WriteOnly) ||
        extensions.write("basicConstraints=CA:FALSE\nsubjectAltName=DNS:localhost,IP:127.0.0.1\n") <= 0) {
        out.error = QStringLiteral("scratch folder not writable");
        return out;
    }
    // Closing flushes the text to disk before the signing step reads it through -extfile.
    extensions.close();
    // The steps build on each other: the CA's key and certificate, the server's key and request,
    // then the request signed with the CA's key. && stops at the first failure, so `error` holds
    // that step's message.
    const bool made =
        run(QStringList{QStringLiteral("req"), QStringLiteral("-x509")} + ec +
            QStringList{QStringLiteral("-keyout"), QStringLiteral("ca.key"), QStringLiteral("-out"),
                        QStringLiteral("ca.crt"), QStringLiteral("-days"), QStringLiteral("1"),
                        QStringLiteral("-subj"), QStringLiteral("/CN=") + commonName,
                        QStringLiteral("-addext"), QStringLiteral("basicConstraints=critical,CA:TRUE"),
                        QStringLiteral("-addext"),
                        QStringLiteral("keyUsage=critical,keyCertSign,cRLSign")}) &&
        run(QStringList{QStringLiteral("req")} + ec +
            QStringList{QStringLiteral("-keyout"), QStringLiteral("server.key"), QStringLiteral("-out"),
                        QStringLiteral("server.csr"), QStringLiteral("-subj"),
                        QStringLiteral("/CN=localhost")}) &&
        run({QStringLiteral("x509"), QStringLiteral("-req"), QStringLiteral("-in"),
             QStringLiteral("server.csr"), QStringLiteral("-CA"), QStringLiteral("ca.crt"),
             QStringLiteral("-CAkey"), QStringLiteral("ca.key"), QStringLiteral("-set_serial"),
             QStringLiteral("2"), QStringLiteral("-days"), QStringLiteral("1"), QStringLiteral("-extfile"),
             QStringLiteral("server.ext"), QStringLiteral("-out"), QStringLiteral("server.crt")});
    if (!made) return out;
    // A file that cannot be read gives empty bytes and from them a null certificate or key, which
    // ok() catches below.
    auto bytes = [&](const char* name) {
        QFile f(dir.filePath(QLatin1String(name)));
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    };
    out.ca = QSslCertificate(bytes("ca.crt"), QSsl::Pem);
    out.certificate = QSslCertificate(bytes("server.crt"), QSsl::Pem);
    out.key = QSslKey(bytes("server.key"), QSsl::Ec, QSsl::Pem);
    if (!out.ok()) out.error = QStringLiteral("openssl wrote nothing readable");
    return out;
}

LoopbackServer::LoopbackServer() {
    start(loopbackCertificate(), QSslKey(fixtureBytes("loopback.key"), QSsl::Rsa, QSsl::Pem));
}

// Only the signed certificate is presented, not the CA, so a client has to trust identity.ca by
// itself.
LoopbackServer::LoopbackServer(const TestCa& identity) { start(identity.certificate, identity.key); }

// One point (52.5, 13.4) becomes {"shape":[[52.5,13.4]]}; an empty list gives an empty array.
QByteArray LoopbackServer::routeAnswer(const QList<QPair<double, double>>& shape) {
    QJsonArray points;
    for (const auto& [lat, lng] : shape) points.append(QJsonArray{lat, lng});
    return QJsonDocument(QJsonObject{{QStringLiteral("shape"), points}}).toJson(QJsonDocument::Compact);
}

QByteArray LoopbackServer::geocodeAnswer(const QList<QPair<QPair<double, double>, QString>>& results) {
    QJsonArray list;
    for (const auto& [position, address] : results)
        list.append(QJsonObject{{QStringLiteral("lat"), position.first},
                                {QStringLiteral("lng"), position.second},
                                {QStringLiteral("address"), address}});
    return QJsonDocument(QJsonObject{{QStringLiteral("results"), list}}).toJson(QJsonDocument::Compact);
}

void LoopbackServer::start(const QSslCertificate& certificate, const QSslKey& key) {
    QSslConfiguration config = QSslConfiguration::defaultConfiguration();
    config.setLocalCertificate(certificate);
    config.setPrivateKey(key);
    config.setPeerVerifyMode(QSslSocket::VerifyNone);  // the clients carry no certificate
    server_.setSslConfiguration(config);
    QObject::connect(&server_, &QTcpServer::pendingConnectionAvailable, &server_, [this] {
        // One signal may stand for several waiting connections, so the queue is emptied.
        while (server_.hasPendingConnections()) {
            auto* socket = qobject_cast<QSslSocket*>(server_.nextPendingConnection());
            if (!socket) continue;
            QObject::connect(socket, &QSslSocket::readyRead, socket, [this, socket] { answer(socket); });
            QObject::connect(socket, &QSslSocket::disconnected, socket, [this, socket] {
                // Drops a half-received request, so that a later socket at the same address does
                // not inherit its bytes.
                pending_.remove(socket);
                socket->deleteLater();
            });
            // Bytes that came before readyRead was connected give no new signal by themselves; a
            // request that is already whole would wait forever.
            if (socket->bytesAvailable() > 0) answer(socket);
        }
    });
    // Port 0 lets the system choose a free port, which origin() reports. A failure marks the test
    // as failed but does not stop it.
    EXPECT_TRUE(server_.listen(QHostAddress::LocalHost, 0)) << server_.errorString().toStdString();
}

QString LoopbackServer::origin() const {
    return QStringLiteral("https://127.0.0.1:%1").arg(server_.serverPort());
}

void LoopbackServer::answer(QSslSocket* socket) {
    // Runs again for each arrival of data, adding to what is there. The reference is valid only
    // until the entry is removed below, so all that is needed from it is copied first.
    QByteArray& head = pending_[socket];
    head += socket->readAll();
    const qsizetype end = head.indexOf("\r\n\r\n");
    if (end < 0) return;
    // The body's length, when the request has one.
    qsizetype length = 0;
    for (const QByteArray& line : head.left(end).split('\n'))
        if (line.trimmed().toLower().startsWith("content-length:"))
            length = line.mid(line.indexOf(':') + 1).trimmed().toLongLong();
    // With the blank line found at 50 and a length of 5, the request is whole at 59 bytes: 50 + 4
    // + 5.
    if (head.size() < end + 4 + length) return;
    // A request is its first line: "GET <path> HTTP/1.1".
    const QList<QByteArray> words = head.left(head.indexOf("\r\n")).split(' ');
    const QString path = words.size() >= 2 ? QString::fromLatin1(words[1]) : QString();
    // Recorded before the lookup, so requests that get a 404 or are held back are listed too. A
    // query string stays part of the path.
    requests_ << path;
    records_ << Record{words.value(0), head.left(end), head.mid(end + 4, length)};
    pending_.remove(socket);
    const Reply reply = replies_.value(path, Reply{404, QByteArray("not found")});
    // The connection stays open without a byte sent, until the client gives up.
    if (reply.hold) return;
    QByteArray status = "HTTP/1.1 " + QByteArray::number(reply.status) + " X\r\n";
    // Endless wins over chunked, pieces and pauseMs, which are not looked at here.
    if (reply.endless) {
        socket->write(status + "Transfer-Encoding: chunked\r\nConnection: close\r\n\r\n");
        writeEndless(socket, reply.body);
        return;
    }
    status += reply.chunked ? QByteArray("Transfer-Encoding: chunked\r\n")
                            : "Content-Length: " + QByteArray::number(reply.body.size()) + "\r\n";
    socket->write(status + "Connection: close\r\n\r\n");
    writePieces(socket, reply, 0);
}

void LoopbackServer::writeEndless(QSslSocket* socket, const QByteArray& body) {
    // About a megabyte waits at any time; more follows as it leaves.
    const QByteArray unit = body.isEmpty() ? QByteArray(4096, ' ') : body;
    // Whole copies of the body are joined up to at least 64 KiB: 14 copies of a 5000-byte body
    // make 70000 bytes, announced in hexadecimal as 11170.
    QByteArray block;
    while (block.size() < (64 << 10)) block += unit;
    const QByteArray chunk = QByteArray::number(block.size(), 16) + "\r\n" + block + "\r\n";
    // Holds the chunk by value, since it is called long after this function has returned. Both
    // counters are needed: one is plain data not yet encrypted, the other encrypted data not yet
    // sent.
    auto more = [socket, chunk] {
        while (socket->state() == QAbstractSocket::ConnectedState &&
               socket->bytesToWrite() + socket->encryptedBytesToWrite() < (1 << 20))
            socket->write(chunk);
    };
    QObject::connect(socket, &QSslSocket::encryptedBytesWritten, socket, more);
    more();
}

void LoopbackServer::writePieces(QSslSocket* socket, const Reply& reply, int next) {
    const int pieces = std::max(1, reply.pieces);
    // A piece waits while a megabyte is still unsent, so that a reply in
    // pieces is never buffered whole however slowly the client reads.
    if (next > 0 && socket->bytesToWrite() + socket->encryptedBytesToWrite() > (1 << 20)) {
        // Shared, because the lambda must know its own connection, which exists only after
        // connect() returns.
        auto resume = std::make_shared<QMetaObject::Connection>();
        *resume = QObject::connect(socket, &QSslSocket::encryptedBytesWritten, socket,
                                   [this, socket, reply, next, resume] {
                                       if (socket->bytesToWrite() + socket->encryptedBytesToWrite() > (1 << 20))
                                           return;
                                       // Without this, the next bytes written would send the same
                                       // piece again.
                                       QObject::disconnect(*resume);
                                       writePieces(socket, reply, next);
                                   });
        return;
    }
    const qsizetype size = reply.body.size();
    // Rounding down at both ends leaves no gap or overlap: 10 bytes in 3 pieces are 0-3, 3-6 and
    // 6-10.
    const qsizetype from = size * next / pieces, to = size * (next + 1) / pieces;
    const QByteArray piece = reply.body.mid(from, to - from);
    // An empty piece, as when there are more pieces than bytes, is skipped: a chunk of size zero
    // would end the body early.
    if (reply.chunked && !piece.isEmpty())
        socket->write(QByteArray::number(piece.size(), 16) + "\r\n" + piece + "\r\n");
    if (!reply.chunked) socket->write(piece);
    if (next + 1 < pieces) {
        QPointer<QSslSocket> alive(socket);
        // The first piece leaves at once; the pause lies only between pieces. With the socket as
        // context, the timer's call is dropped when the socket is deleted.
        QTimer::singleShot(reply.pauseMs, socket, [this, alive, reply, next] {
            if (alive) writePieces(alive, reply, next + 1);
        });
        return;
    }
    if (reply.chunked) socket->write("0\r\n\r\n");
    // Closes only after the data still waiting has been written.
    socket->disconnectFromHost();
}

}  // namespace apptest
