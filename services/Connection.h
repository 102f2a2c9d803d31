#pragma once
// The phone link's transport: a UDP announcement that names this host and
// its address, a TCP server the phone app connects to, and lines of text
// both ways. One phone at a time; what the lines mean is the dialog's.
//
// Everything runs in the GUI thread. The sockets never use the system
// proxy. The broadcast address and both ports are settings
// ("PhoneLink/BroadcastAddress", "PhoneLink/AnnouncePort",
// "PhoneLink/ServerPort").

#include "services/PhoneLineSplitter.h"

#include <QByteArray>
#include <QHostAddress>
#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QTcpSocket>

#include <functional>

class QTcpServer;
class QUdpSocket;

// One network interface as the address choice sees it.
struct LinkInterface {
    bool up = false;
    bool canBroadcast = false;
    bool loopback = false;
    QStringList addresses;  // in the system's order
};

class Connection : public QObject {
    Q_OBJECT

public:
    static constexpr quint16 DefaultAnnouncePort = 45555;
    static constexpr quint16 DefaultServerPort = 45556;
    static constexpr qint64 WaitAbove = qint64(20) << 20;
    static constexpr qint64 ResumeAt = qint64(5) << 20;
    // A line longer than this ends the connection.
    static constexpr qint64 MaxLineBytes = qint64(64) << 20;
    // Until the phone held is paired it may send only the short lines of
    // the pairing exchange: a longer one ends the connection.
    static constexpr qint64 MaxUnpairedLineBytes = 4096;

    // Made on first use from the settings.
    static Connection* instance();
    // Another link in its place (not owned; tests give one on the loopback);
    // null: the one from the settings again.
    static void setInstance(Connection* link);

    // Binds the announcement's port (a warning when that fails).
    explicit Connection(const QHostAddress& broadcast = QHostAddress::Broadcast,
                        quint16 announcePort = DefaultAnnouncePort, quint16 serverPort = DefaultServerPort,
                        QObject* parent = nullptr);
    ~Connection() override;

    // Listens (once) and sends one announcement; false after a failure
    // already shown to the user.
    bool startServer();
    bool isConnected() const;
    // The text as Latin-1 bytes; false without a phone, for an empty text or
    // when the socket took fewer bytes.
    bool sendText(const QString& text);
    // Raw bytes, written in pieces so that no more than 20 MiB ever wait
    // unsent: at that mark it lets events run in steps of 10 ms until 5 MiB
    // are left. Data larger than the mark returns with 5 MiB or less
    // waiting. False when the phone went before every byte was handed to
    // the system (a phone that reads everything and closes got it all).
    bool sendData(const QByteArray& data);
    qint64 pendingBytes() const;
    // The most bytes that waited unsent at any moment since the last reset.
    qint64 peakPendingBytes() const { return peakPending_; }
    void resetPeakPendingBytes() { peakPending_ = pendingBytes(); }
    // A number for the phone held now, new for every phone accepted; 0
    // without one. Whoever paired with a phone checks that it is still the
    // same.
    quint64 clientSerial() const { return client_ ? clientSerial_ : 0; }
    void closeClient();
    void abortClient();
    // The phone held now was paired: its lines may be up to MaxLineBytes
    // long. Every phone accepted starts at MaxUnpairedLineBytes.
    void allowLongLines();
    qint64 lineLimit() const { return lines_.maxLineBytes(); }

    quint16 serverPort() const;
    // The interfaces the address is chosen from (tests give their own).
    void setInterfaceSource(std::function<QList<LinkInterface>()> source);
    // The first address text of 7 to 15 characters (IPv4), else the first
    // longer one; false when there is none.
    static bool chooseAddress(const QList<LinkInterface>& interfaces, QString& address);

signals:
    void sigMessage(const QString& line);

private slots:
    void newTCPconnect();
    void slotTCPdisconnected();
    void slotTCPerror(QAbstractSocket::SocketError error);
    void slotTCPdataReady();

private:
    bool findLocalAddress(QString& host, QString& address) const;
    void forgetClient(bool abort);
    void notePending();
    // Lets events run until no more than `bytes` wait; false when the phone
    // went meanwhile.
    bool waitForPending(QTcpSocket* socket, qint64 bytes);

    QTcpServer* server_ = nullptr;
    QTcpSocket* client_ = nullptr;
    QUdpSocket* udp_ = nullptr;
    QHostAddress broadcast_;
    quint16 announcePort_;
    quint16 serverPortSetting_;
    std::function<QList<LinkInterface>()> interfaces_;
    PhoneLineSplitter lines_{MaxUnpairedLineBytes};
    quint64 clientSerial_ = 0;
    qint64 peakPending_ = 0;
    // The last phone let go (its serial) and the bytes it left unsent.
    quint64 lostSerial_ = 0;
    qint64 unsentAtLoss_ = 0;
};
