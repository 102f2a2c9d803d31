#pragma once
// The fake phone of the phone link tests: a UDP receiver for the
// announcement and a TCP client, on 127.0.0.1 and free ports, never a
// broadcast. Used by the service and the dialog tests.

#include "services/Connection.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QNetworkProxy>
#include <QTcpSocket>
#include <QUdpSocket>

#include <memory>

namespace phonetest {

// Runs events until the condition holds (false after a minute).
template <class Condition>
bool waitFor(Condition condition) {
    QDeadlineTimer deadline(60000);
    while (!condition()) {
        if (deadline.hasExpired()) return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents, 10);
    }
    return true;
}

inline LinkInterface iface(QStringList addresses, bool up = true, bool broadcast = true,
                           bool loopback = false) {
    LinkInterface i;
    i.up = up;
    i.canBroadcast = broadcast;
    i.loopback = loopback;
    i.addresses = std::move(addresses);
    return i;
}

// A link that announces to 127.0.0.1 on a free port, where the phone
// listens, and serves on a free TCP port.
struct FakeNetwork {
    FakeNetwork() {
        QUdpSocket probe;
        EXPECT_TRUE(probe.bind(QHostAddress::LocalHost, 0));
        udpPort = probe.localPort();
        probe.close();
        EXPECT_TRUE(phoneUdp.bind(QHostAddress::LocalHost, udpPort, QUdpSocket::ShareAddress));
        link = std::make_unique<Connection>(QHostAddress::LocalHost, udpPort, 0);
        link->setInterfaceSource([this] { return interfaces; });
    }

    // A phone connected and held by the link (the link must listen).
    std::unique_ptr<QTcpSocket> attachPhone() {
        auto phone = std::make_unique<QTcpSocket>();
        phone->setProxy(QNetworkProxy::NoProxy);
        const quint64 before = link->clientSerial();
        phone->connectToHost(QHostAddress::LocalHost, link->serverPort());
        EXPECT_TRUE(waitFor([&] {
            return link->isConnected() && link->clientSerial() != before &&
                   phone->state() == QAbstractSocket::ConnectedState;
        }));
        return phone;
    }

    quint16 udpPort = 0;
    QUdpSocket phoneUdp;
    QList<LinkInterface> interfaces{iface({QStringLiteral("192.168.17.5")})};
    std::unique_ptr<Connection> link;
};

// Reads what the phone received, line by line.
struct PhoneReader {
    explicit PhoneReader(QTcpSocket& s) : socket(s) {}
    // The next line (line feed included); empty after a minute without one.
    QByteArray nextLine() {
        if (!waitFor(
                [&] { return socket.canReadLine() || socket.state() != QAbstractSocket::ConnectedState; }))
            return {};
        return socket.canReadLine() ? socket.readLine() : QByteArray();
    }
    QTcpSocket& socket;
};

}  // namespace phonetest
