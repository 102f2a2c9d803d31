// The phone link's transport with a fake phone on 127.0.0.1: a UDP receiver
// for the announcement and a TCP client; free ports, never a broadcast.
#include "services/Connection.h"

#include "app/Prompt.h"
#include "tests/services/FakePhone.h"
#include "tests/services/ServicesTestSupport.h"
#include "tests/support/LoopbackSocket.h"

#include <QHostInfo>
#include <QNetworkProxy>
#include <QTcpServer>
#include <QTcpSocket>
#include <QUdpSocket>

#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <memory>
#include <thread>
#include <vector>

namespace {

class RecordingPrompt : public Prompt {
public:
    QMessageBox::StandardButton show(Kind, QWidget*, const QString& title, const QString& text,
                                     QMessageBox::StandardButtons, QMessageBox::StandardButton) override {
        shown << title + QStringLiteral(": ") + text;
        return QMessageBox::Ok;
    }
    QStringList shown;
};

using phonetest::iface;
using phonetest::waitFor;

class ConnectionTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { servicestest::ensureApplication(); }
    void SetUp() override { Prompt::install(&prompt); }
    void TearDown() override {
        net.link.reset();
        Prompt::install(nullptr);
    }
    QByteArray nextDatagram() {
        if (!waitFor([&] { return phoneUdp.hasPendingDatagrams(); })) return {};
        QByteArray d(int(phoneUdp.pendingDatagramSize()), '\0');
        phoneUdp.readDatagram(d.data(), d.size());
        return d;
    }
    std::unique_ptr<QTcpSocket> attachPhone() { return net.attachPhone(); }

    RecordingPrompt prompt;
    phonetest::FakeNetwork net;
    QUdpSocket& phoneUdp = net.phoneUdp;
    const quint16& udpPort = net.udpPort;
    QList<LinkInterface>& interfaces = net.interfaces;
    std::unique_ptr<Connection>& link = net.link;
};

TEST(ConnectionAddress, ChoosesTheFirstIPv4) {
    struct Case {
        const char* what;
        QList<LinkInterface> interfaces;
        const char* chosen;  // null: none
    } cases[] = {
        {"IPv4 after IPv6", {iface({"fe80::1c2d:3e4f:5a6b:7c8d", "10.0.0.7"})}, "10.0.0.7"},
        {"IPv4 on a later interface",
         {iface({"fe80::1c2d:3e4f:5a6b:7c8d"}), iface({"10.0.0.8"})},
         "10.0.0.8"},
        {"only IPv6: the first",
         {iface({"fe80::1c2d:3e4f:5a6b:7c8d", "fe80::aaaa:bbbb:cccc:dddd"})},
         "fe80::1c2d:3e4f:5a6b:7c8d"},
        {"loopback and down ones skipped",
         {iface({"127.0.0.1"}, true, true, true), iface({"10.0.0.9"}, false),
          iface({"10.0.0.10"}, true, false)},
         nullptr},
        {"none", {}, nullptr},
        {"too short texts", {iface({"::1", "1.2.3"})}, nullptr},
    };
    for (const Case& c : cases) {
        QString address;
        EXPECT_EQ(Connection::chooseAddress(c.interfaces, address), c.chosen != nullptr) << c.what;
        if (c.chosen) {
            EXPECT_EQ(address, QString::fromLatin1(c.chosen)) << c.what;
        }
    }
}

TEST_F(ConnectionTest, AnnouncesAndListensOnce) {
    ASSERT_TRUE(link->startServer());
    const quint16 port = link->serverPort();
    ASSERT_NE(port, 0);
    ASSERT_TRUE(link->startServer());
    EXPECT_EQ(link->serverPort(), port);
    const QByteArray expected = "Broadcast von " + QHostInfo::localHostName().toLatin1() + " (192.168.17.5)";
    EXPECT_EQ(nextDatagram(), expected);
    EXPECT_EQ(nextDatagram(), expected);
    EXPECT_TRUE(prompt.shown.isEmpty());

    // Another link on the same port.
    Connection second(QHostAddress::LocalHost, udpPort, port);
    second.setInterfaceSource([this] { return interfaces; });
    EXPECT_FALSE(second.startServer());
    EXPECT_EQ(prompt.shown, QStringList{QStringLiteral("Fehler: TCP-Server konnte nicht geöffnet werden!")});

    // No usable interface: a warning, no announcement.
    interfaces = {iface({"127.0.0.1"}, true, true, true)};
    prompt.shown.clear();
    EXPECT_FALSE(link->startServer());
    EXPECT_EQ(prompt.shown,
              QStringList{QStringLiteral("Fehler: IP-Adresse des Rechners konnte nicht ermittelt werden!")});
    EXPECT_FALSE(phoneUdp.hasPendingDatagrams());
}

TEST_F(ConnectionTest, LinesSplitAndJoined) {
    ASSERT_TRUE(link->startServer());
    QStringList lines;
    QObject::connect(link.get(), &Connection::sigMessage, [&](const QString& l) { lines << l; });
    auto phone = attachPhone();
    phone->write("{\"cmd\":");
    phone->flush();
    QCoreApplication::processEvents();
    phone->write("\"HELLO");
    phone->flush();
    QCoreApplication::processEvents();
    EXPECT_TRUE(lines.isEmpty());
    phone->write("MESSAGE\"}\n{\"a\":\"\xc3\xa4\"}\n");
    ASSERT_TRUE(waitFor([&] { return lines.size() == 2; }));
    EXPECT_EQ(lines[0], QStringLiteral("{\"cmd\":\"HELLOMESSAGE\"}\n"));
    EXPECT_EQ(lines[1], QStringLiteral("{\"a\":\"ä\"}\n"));

    // Text goes out as Latin-1 bytes; empty texts and data are refused.
    EXPECT_TRUE(link->sendText(QStringLiteral("\xc3\xa4x\n")));
    EXPECT_FALSE(link->sendText(QString()));
    EXPECT_FALSE(link->sendData(QByteArray()));
    ASSERT_TRUE(waitFor([&] { return phone->bytesAvailable() >= 4; }));
    EXPECT_EQ(phone->readAll(), QByteArray("\xc3\xa4x\n"));
}

TEST_F(ConnectionTest, OnePhoneAndItsGoing) {
    ASSERT_TRUE(link->startServer());
    auto phone = attachPhone();
    // A second phone is turned away at once.
    QTcpSocket other;
    other.setProxy(QNetworkProxy::NoProxy);
    other.connectToHost(QHostAddress::LocalHost, link->serverPort());
    ASSERT_TRUE(waitFor([&] { return other.state() == QAbstractSocket::UnconnectedState; }));
    EXPECT_TRUE(link->isConnected());
    EXPECT_TRUE(link->sendText(QStringLiteral("x\n")));
    ASSERT_TRUE(waitFor([&] { return phone->bytesAvailable() == 2; }));

    // The phone closes its side: the link lets it go.
    phone->disconnectFromHost();
    ASSERT_TRUE(waitFor([&] { return !link->isConnected(); }));
    EXPECT_FALSE(link->sendText(QStringLiteral("y\n")));
    EXPECT_EQ(link->pendingBytes(), 0);

    // Without a phone nothing is written.
    EXPECT_FALSE(link->sendData("z"));
    auto again = attachPhone();
    link->abortClient();
    EXPECT_FALSE(link->isConnected());
    ASSERT_TRUE(waitFor([&] { return again->state() == QAbstractSocket::UnconnectedState; }));
}

TEST_F(ConnectionTest, OverlongLineEndsTheConnection) {
    ASSERT_TRUE(link->startServer());
    int lines = 0;
    QObject::connect(link.get(), &Connection::sigMessage, [&](const QString&) { ++lines; });
    auto phone = attachPhone();
    const QByteArray block(1 << 20, 'a');
    for (int i = 0; i <= 64 && phone->state() == QAbstractSocket::ConnectedState; ++i) {
        phone->write(block);
        waitFor(
            [&] { return phone->bytesToWrite() == 0 || phone->state() != QAbstractSocket::ConnectedState; });
    }
    ASSERT_TRUE(waitFor([&] { return !link->isConnected(); }));
    EXPECT_EQ(lines, 0);
}

TEST_F(ConnectionTest, UntilPairedOnlyShortLinesAreTaken) {
    ASSERT_TRUE(link->startServer());
    QList<qsizetype> lines;
    QObject::connect(link.get(), &Connection::sigMessage, [&](const QString& l) { lines << l.size(); });
    const qsizetype limit = Connection::MaxUnpairedLineBytes;
    struct Case {
        const char* what;
        qsizetype length;  // line feed included
        bool paired;
        bool kept;
    } cases[] = {
        {"the longest pairing line", limit, false, true},
        {"one byte more", limit + 1, false, false},
        {"a megabyte unpaired", 1 << 20, false, false},
        {"a megabyte paired", 1 << 20, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        lines.clear();
        auto phone = attachPhone();
        EXPECT_EQ(link->lineLimit(), limit);  // every phone starts unpaired
        if (c.paired) link->allowLongLines();
        phone->write(QByteArray(c.length - 1, 'a') + '\n');
        ASSERT_TRUE(waitFor([&] { return !lines.isEmpty() || !link->isConnected(); }));
        EXPECT_EQ(link->isConnected(), c.kept);
        ASSERT_EQ(lines.size(), c.kept ? 1 : 0);
        if (c.kept) {
            EXPECT_EQ(lines[0], c.length);
        }
        link->abortClient();
    }
}

TEST_F(ConnectionTest, BackPressureOnLargeData) {
    ASSERT_TRUE(link->startServer());
    auto phone = attachPhone();
    qint64 received = 0;
    QObject::connect(phone.get(), &QTcpSocket::readyRead, [&] { received += phone->readAll().size(); });
    const QByteArray data(50 << 20, 'm');
    link->resetPeakPendingBytes();
    ASSERT_TRUE(link->sendData(data));
    EXPECT_LE(link->pendingBytes(), Connection::ResumeAt);
    // Written in pieces: never more than 20 MiB wait in the socket.
    EXPECT_LE(link->peakPendingBytes(), Connection::WaitAbove);
    EXPECT_GT(link->peakPendingBytes(), Connection::ResumeAt);
    ASSERT_TRUE(waitFor([&] { return received == data.size(); }));
}

// A phone (on a thread of its own, as a real one is elsewhere) that closes
// as soon as it has read everything: its going may be seen while the link
// still waits for the last bytes to leave. It got all of them, so the
// sending succeeded. Data over the waiting mark, so that the link waits at
// the end; several rounds, as the system's buffers decide when the last
// bytes leave.
TEST_F(ConnectionTest, APhoneThatClosesAfterReadingEverythingGotTheData) {
    ASSERT_TRUE(link->startServer());
    const QByteArray data(int(Connection::WaitAbove + (1 << 20)), 'd');
    const quint16 port = link->serverPort();
    for (int round = 0; round < 100; ++round) {
        SCOPED_TRACE(round);
        std::atomic<qint64> received{0};
        std::thread phone([&] {
            // A small window, as a phone's: the link waits often.
            const int fd = connectLoopback(port, 128 << 10);
            if (fd >= 0) {
                std::vector<char> block(1 << 16);
                while (received < data.size()) {
                    const ssize_t n = ::recv(fd, block.data(), block.size(), 0);
                    if (n <= 0) break;
                    received += n;
                }
            }
            if (fd >= 0) ::close(fd);
        });
        const bool held = waitFor([&] { return link->isConnected(); });
        EXPECT_TRUE(held);
        if (held) {
            EXPECT_TRUE(link->sendData(data));
        }
        // What is still unsent leaves while events run.
        waitFor([&] { return received == data.size() || !link->isConnected(); });
        link->closeClient();
        phone.join();
        EXPECT_EQ(received, data.size());
    }
}

}  // namespace

namespace {

// The splitter alone at a small limit: a line of exactly the limit (line
// feed included) passes, one byte more ends it, finished or not; bytes fed
// one at a time give the same lines as one block.
TEST(PhoneLineSplitter, LimitAndPieces) {
    struct Case {
        const char* what;
        QByteArray input;
        QList<QByteArray> lines;
        bool overflow;
    } cases[] = {
        {"two lines and a rest", "ab\ncd\nef", {"ab\n", "cd\n"}, false},
        {"empty lines", "\n\n", {"\n", "\n"}, false},
        {"a line at the limit", "1234567\n", {"1234567\n"}, false},
        {"a line over the limit", "a\n12345678\nb\n", {"a\n"}, true},
        {"a rest at the limit", "x\n12345678", {"x\n"}, false},
        {"a rest over the limit", "x\n123456789", {"x\n"}, true},
    };
    for (const Case& c : cases) {
        for (bool bytewise : {false, true}) {
            PhoneLineSplitter splitter(8);
            QList<QByteArray> lines;
            QByteArray line;
            for (qsizetype at = 0; at < c.input.size(); at += bytewise ? 1 : c.input.size()) {
                splitter.append(c.input.mid(at, bytewise ? 1 : c.input.size()));
                while (splitter.next(line)) lines << line;
            }
            EXPECT_EQ(lines, c.lines) << c.what << " bytewise " << bytewise;
            EXPECT_EQ(splitter.overflowed(), c.overflow) << c.what << " bytewise " << bytewise;
            EXPECT_FALSE(c.overflow && splitter.append("z\n")) << c.what;
        }
    }
}

}  // namespace
