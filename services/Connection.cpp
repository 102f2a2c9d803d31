/*
 * Announces this computer by UDP, accepts one phone over TCP and passes its lines on as
 * sigMessage. startServer chooses an address, listens and sends the announcement; newTCPconnect
 * then takes the phone, and slotTCPdataReady feeds what it sends through lines_. Every way of
 * letting the phone go ends in forgetClient, which clears client_. That can happen in the middle
 * of a method that emits or lets events run, so such code compares client_ with the socket it
 * started with.
 */
#include "services/Connection.h"

#include "UtilsLib/LocalSettings.h"
#include "app/Prompt.h"

#include <QCoreApplication>
#include <QHostInfo>
#include <QNetworkInterface>
#include <QNetworkProxy>
#include <QTcpServer>
#include <QUdpSocket>

#include <algorithm>

namespace {

QNetworkProxy noProxy() { return QNetworkProxy(QNetworkProxy::NoProxy); }

void warn(const QString& text) { Prompt::warning(nullptr, Connection::tr("Fehler"), text); }

QList<LinkInterface> systemInterfaces() {
    QList<LinkInterface> list;
    for (const QNetworkInterface& i : QNetworkInterface::allInterfaces()) {
        LinkInterface e;
        e.up = i.flags().testFlag(QNetworkInterface::IsUp);
        e.canBroadcast = i.flags().testFlag(QNetworkInterface::CanBroadcast);
        e.loopback = i.flags().testFlag(QNetworkInterface::IsLoopBack);
        for (const QNetworkAddressEntry& a : i.addressEntries()) e.addresses << a.ip().toString();
        list << e;
    }
    return list;
}

}  // namespace

namespace {
Connection* gInstalled = nullptr;
}

void Connection::setInstance(Connection* link) { gInstalled = link; }

// A link given to setInstance wins on each call. Otherwise the settings are read once, when the
// static link is first built, so a later change to them has no effect on it.
Connection* Connection::instance() {
    if (gInstalled) return gInstalled;
    static Connection* connection = [] {
        const QString broadcast = LocalSettings::value(QStringLiteral("PhoneLink/BroadcastAddress"),
                                                       QStringLiteral("255.255.255.255"))
                                      .toString();
        QHostAddress address(broadcast);
        if (address.isNull()) address = QHostAddress::Broadcast;
        const auto port = [](const char* key, quint16 fallback) {
            bool ok = false;
            // The range is checked before the cast: 65537 as quint16 would quietly become 1. Text
            // that is no number and 0 also give the fallback.
            const uint v = LocalSettings::value(QString::fromLatin1(key), fallback).toUInt(&ok);
            return ok && v > 0 && v < 65536 ? quint16(v) : fallback;
        };
        return new Connection(address, port("PhoneLink/AnnouncePort", DefaultAnnouncePort),
                              port("PhoneLink/ServerPort", DefaultServerPort));
    }();
    return connection;
}

Connection::Connection(const QHostAddress& broadcast, quint16 announcePort, quint16 serverPort,
                       QObject* parent)
    : QObject(parent),
      broadcast_(broadcast),
      announcePort_(announcePort),
      serverPortSetting_(serverPort),
      interfaces_(&systemInterfaces) {
    udp_ = new QUdpSocket(this);
    udp_->setProxy(noProxy());
    if (!udp_->bind(QHostAddress::AnyIPv4, announcePort_,
                    QUdpSocket::ShareAddress | QUdpSocket::ReuseAddressHint))
        warn(tr("Port konnte nicht geöffnet werden!"));
}

Connection::~Connection() { forgetClient(true); }

void Connection::setInterfaceSource(std::function<QList<LinkInterface>()> source) {
    interfaces_ = source ? std::move(source) : std::function<QList<LinkInterface>()>(&systemInterfaces);
}

bool Connection::chooseAddress(const QList<LinkInterface>& interfaces, QString& address) {
    address.clear();
    for (const LinkInterface& i : interfaces) {
        if (!i.up || !i.canBroadcast || i.loopback) continue;
        for (const QString& text : i.addresses) {
            // Length stands in for the address family: a dotted IPv4 text has 7 to 15 characters.
            // A text of 25 characters is kept only while nothing else is, and a later one of 11
            // replaces it and ends the search.
            if ((address.isEmpty() || text.size() < 16) && text.size() > 6) address = text;
            if (!address.isEmpty() && text.size() < 16 && text.size() > 6) return true;
        }
    }
    return !address.isEmpty();
}

bool Connection::findLocalAddress(QString& host, QString& address) const {
    host = QHostInfo::localHostName();
    return chooseAddress(interfaces_(), address);
}

quint16 Connection::serverPort() const {
    return server_ && server_->isListening() ? server_->serverPort() : 0;
}

bool Connection::startServer() {
    QString host, address;
    if (!findLocalAddress(host, address)) {
        warn(tr("IP-Adresse des Rechners konnte nicht ermittelt werden!"));
        return false;
    }
    if (!server_) {
        server_ = new QTcpServer(this);
        server_->setProxy(noProxy());
        connect(server_, &QTcpServer::newConnection, this, &Connection::newTCPconnect);
    }
    // Listening comes before the announcement, so that a phone answering at once finds the port
    // open. A further call skips this and just announces again.
    if (!server_->isListening() && !server_->listen(QHostAddress::Any, serverPortSetting_)) {
        warn(tr("TCP-Server konnte nicht geöffnet werden!"));
        return false;
    }
    const QByteArray datagram = QStringLiteral("Broadcast von %1 (%2)").arg(host, address).toLatin1();
    udp_->writeDatagram(datagram, broadcast_, announcePort_);
    return true;
}

bool Connection::isConnected() const { return server_ && client_; }

void Connection::newTCPconnect() {
    while (QTcpSocket* socket = server_->nextPendingConnection()) {
        if (client_) {
            // One phone at a time: a second one is turned away at once.
            socket->abort();
            socket->deleteLater();
            continue;
        }
        // The serial and the line limit are renewed before any byte is read, so a phone cannot
        // inherit a half line or the long limit from the one before.
        client_ = socket;
        ++clientSerial_;
        lines_.clear();
        lines_.setMaxLineBytes(MaxUnpairedLineBytes);
        client_->setProxy(noProxy());
        // Connected before the buffer is looked at. readyRead is not repeated for bytes that came
        // earlier, hence the direct call below, which may already let the phone go.
        connect(client_, &QTcpSocket::disconnected, this, &Connection::slotTCPdisconnected);
        connect(client_, &QTcpSocket::errorOccurred, this, &Connection::slotTCPerror);
        connect(client_, &QTcpSocket::readyRead, this, &Connection::slotTCPdataReady);
        // Lines already in the buffer.
        if (client_->bytesAvailable() > 0) slotTCPdataReady();
    }
}

void Connection::slotTCPdisconnected() {
    // The phone went: its socket is let go, so that the dialog notices.
    forgetClient(false);
}

void Connection::slotTCPerror(QAbstractSocket::SocketError) { forgetClient(false); }

void Connection::slotTCPdataReady() {
    if (!client_) return;
    // A receiver of sigMessage may close this phone, so the loop goes on only while the same
    // socket is held. Overflow is tested last, after the lines that could be taken out were
    // delivered.
    QTcpSocket* reading = client_;
    lines_.append(reading->readAll());
    QByteArray line;
    while (client_ == reading && lines_.next(line)) {
        emit sigMessage(QString::fromUtf8(line));
    }
    if (client_ == reading && lines_.overflowed()) forgetClient(true);
}

bool Connection::sendText(const QString& text) {
    if (!isConnected() || text.isEmpty()) return false;
    const QByteArray bytes = text.toLatin1();
    // True means that the socket took the bytes into its queue, not that the phone has them.
    const bool ok = client_->write(bytes) == bytes.size();
    notePending();
    return ok;
}

void Connection::notePending() { peakPending_ = std::max(peakPending_, pendingBytes()); }

bool Connection::waitForPending(QTcpSocket* socket, qint64 bytes) {
    // The phone may go while events run: the socket is only touched while
    // it is still the one held.
    while (client_ == socket && socket->bytesToWrite() > bytes) {
        socket->flush();
        if (client_ != socket) break;
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents, 10);
    }
    return client_ == socket;
}

bool Connection::sendData(const QByteArray& data) {
    if (!isConnected() || data.isEmpty()) return false;
    QTcpSocket* socket = client_;
    qint64 offset = 0;
    // Sending 30 MiB over an idle link: up to 20 MiB are queued, the wait lasts until at most 5
    // are left, then the other 10 fit in one piece. Events run meanwhile, so nothing else may be
    // sent from them, or its bytes would land between two pieces.
    while (offset < data.size()) {
        const qint64 room = WaitAbove - socket->bytesToWrite();
        if (room <= 0) {
            if (!waitForPending(socket, ResumeAt)) return false;
            continue;
        }
        const qint64 piece = std::min<qint64>(room, data.size() - offset);
        if (socket->write(data.constData() + offset, piece) != piece) return false;
        notePending();
        offset += piece;
    }
    // Small data usually returns at once with its bytes still queued. The serial is noted before
    // the wait, since another phone may have been accepted by the time it ends.
    if (data.size() > WaitAbove || socket->bytesToWrite() >= WaitAbove) {
        const quint64 serial = clientSerial_;
        // The last bytes may reach the phone, and the phone close, while
        // events run: then it got everything.
        return waitForPending(socket, ResumeAt) || (lostSerial_ == serial && unsentAtLoss_ == 0);
    }
    return true;
}

qint64 Connection::pendingBytes() const { return isConnected() ? client_->bytesToWrite() : 0; }

void Connection::forgetClient(bool abort) {
    if (!client_) return;
    QTcpSocket* socket = client_;
    // Cleared first, so that a nested call returns at once. The unsent count has to be read before
    // abort(), which empties the queue; read afterwards it would be 0, and sendData would report a
    // cut transfer as complete.
    client_ = nullptr;
    lostSerial_ = clientSerial_;
    unsentAtLoss_ = socket->bytesToWrite();
    lines_.clear();
    disconnect(socket, nullptr, this, nullptr);
    // Deleted later in either case: this may run inside one of the socket's
    // own signals.
    if (abort) {
        socket->abort();
        socket->deleteLater();
        return;
    }
    // Closing lets what is still queued go out first.
    socket->disconnectFromHost();
    // A socket already unconnected sends no further disconnected signal, so waiting for one would
    // never delete it.
    if (socket->state() == QAbstractSocket::UnconnectedState)
        socket->deleteLater();
    else
        connect(socket, &QAbstractSocket::disconnected, socket, &QObject::deleteLater);
}

void Connection::closeClient() { forgetClient(false); }

void Connection::allowLongLines() {
    // Without a phone nothing changes; the next one accepted starts at the short limit in any
    // case.
    if (client_) lines_.setMaxLineBytes(MaxLineBytes);
}

void Connection::abortClient() { forgetClient(true); }
