#include "tests/support/LoopbackServer.h"

#include "tests/support/TestData.h"

#include <QHostAddress>
#include <QSslCertificate>
#include <QSslConfiguration>
#include <QSslKey>
#include <QSslSocket>

#include <gtest/gtest.h>

namespace apptest {

namespace {

QByteArray fixtureBytes(const char* name) {
    return QByteArray::fromStdString(test::readFile(test::dataPath(std::string("app/") + name)));
}

QSslCertificate loopbackCertificate() { return QSslCertificate(fixtureBytes("loopback.crt"), QSsl::Pem); }

}  // namespace

void trustLoopbackCertificate() {
    QSslConfiguration config = QSslConfiguration::defaultConfiguration();
    config.addCaCertificate(loopbackCertificate());
    QSslConfiguration::setDefaultConfiguration(config);
}

LoopbackServer::LoopbackServer() {
    QSslConfiguration config = QSslConfiguration::defaultConfiguration();
    config.setLocalCertificate(loopbackCertificate());
    config.setPrivateKey(QSslKey(fixtureBytes("loopback.key"), QSsl::Rsa, QSsl::Pem));
    config.setPeerVerifyMode(QSslSocket::VerifyNone);  // the clients carry no certificate
    server_.setSslConfiguration(config);
    QObject::connect(&server_, &QTcpServer::pendingConnectionAvailable, &server_, [this] {
        while (server_.hasPendingConnections()) {
            auto* socket = qobject_cast<QSslSocket*>(server_.nextPendingConnection());
            if (!socket) continue;
            QObject::connect(socket, &QSslSocket::readyRead, socket, [this, socket] { answer(socket); });
            QObject::connect(socket, &QSslSocket::disconnected, socket, [this, socket] {
                pending_.remove(socket);
                socket->deleteLater();
            });
            if (socket->bytesAvailable() > 0) answer(socket);
        }
    });
    EXPECT_TRUE(server_.listen(QHostAddress::LocalHost, 0)) << server_.errorString().toStdString();
}

QString LoopbackServer::origin() const {
    return QStringLiteral("https://127.0.0.1:%1").arg(server_.serverPort());
}

void LoopbackServer::answer(QSslSocket* socket) {
    QByteArray& head = pending_[socket];
    head += socket->readAll();
    const qsizetype end = head.indexOf("\r\n\r\n");
    if (end < 0) return;
    // The body's length, when the request has one.
    qsizetype length = 0;
    for (const QByteArray& line : head.left(end).split('\n'))
        if (line.trimmed().toLower().startsWith("content-length:"))
            length = line.mid(line.indexOf(':') + 1).trimmed().toLongLong();
    if (head.size() < end + 4 + length) return;
    // A request is its first line: "GET <path> HTTP/1.1".
    const QList<QByteArray> words = head.left(head.indexOf("\r\n")).split(' ');
    const QString path = words.size() >= 2 ? QString::fromLatin1(words[1]) : QString();
    requests_ << path;
    records_ << Record{words.value(0), head.left(end), head.mid(end + 4, length)};
    pending_.remove(socket);
    const Reply reply = replies_.value(path, Reply{404, QByteArray("not found")});
    if (reply.hold) return;
    socket->write("HTTP/1.1 " + QByteArray::number(reply.status) + " X\r\nContent-Length: " +
                  QByteArray::number(reply.body.size()) + "\r\nConnection: close\r\n\r\n" + reply.body);
    socket->disconnectFromHost();
}

}  // namespace apptest
