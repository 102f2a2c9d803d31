// The GPS mouse window against a pseudo terminal: the port settings it opens
// with and the codes of its lists, the failure to open, the line list, and
// recording the received positions into the chosen line only, "* Neue
// Linie" making the new line the one recorded into, and a mouse that goes
// and comes back.

#include "GPSModels/NMEAGPS.h"
#include "LCGeoObj/PathPoint.h"
#include "UtilsLib/XML_File.h"
#include "gui/GPS/WinGPSMaus.h"
#include "tests/gui/GpsTestSupport.h"

#include <QElapsedTimer>
#include <QFile>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <cstdio>

#include <sys/resource.h>
#include <unistd.h>

using gpstest::addLine;
using gpstest::eventually;
using gpstest::gom;

namespace {

class GpsMouse : public gpstest::ProjectTest {};

}  // namespace

TEST_F(GpsMouse, OpensCom1With9600Baud8N1AndPassesTheListCodes) {
    gpstest::Pty pty;
    ASSERT_TRUE(pty.ok());
    WinGPSMaus live;
    EXPECT_EQ(live.windowTitle(), QStringLiteral("Live GPS Position"));
    EXPECT_EQ(live.combo_SerialPort->count(), 32);
    EXPECT_EQ(live.combo_SerialBaud->currentText(), QStringLiteral("9600"));
    EXPECT_EQ(live.combo_SerialBits->currentText(), QStringLiteral("8"));
    EXPECT_FALSE(live.button_EndReceive->isEnabled());

    live.slotStartReceive();
    ASSERT_TRUE(live.receiver()->isTracking());
    EXPECT_TRUE(prompt.boxes().isEmpty());
    const termios tio = pty.settings();
    EXPECT_EQ(cfgetispeed(&tio), speed_t(B9600));
    EXPECT_EQ(tio.c_cflag & CSIZE, tcflag_t(CS8));
    EXPECT_EQ(tio.c_cflag & (PARENB | CSTOPB), tcflag_t(0));
    EXPECT_FALSE(live.group_Port->isEnabled());
    EXPECT_TRUE(live.button_EndReceive->isEnabled());

    // A change while receiving reopens the port with it.
    live.combo_SerialBaud->setCurrentIndex(8);
    live.slotBaudChanged(8);
    EXPECT_EQ(live.baud(), 57600);
    EXPECT_TRUE(live.receiver()->isTracking());
    const termios after = pty.settings();
    EXPECT_EQ(cfgetispeed(&after), speed_t(B57600));

    // The codes of the lists (a pseudo terminal takes no parity, so they are
    // read from the window).
    const struct {
        void (WinGPSMaus::*slot)(int);
        int row;
        int (WinGPSMaus::*value)() const;
        int code;
    } codes[] = {
        {&WinGPSMaus::slotStopChanged, 1, &WinGPSMaus::stopBits, 1},  // "1,5"
        {&WinGPSMaus::slotStopChanged, 2, &WinGPSMaus::stopBits, 2},  // "2"
        {&WinGPSMaus::slotStopChanged, 0, &WinGPSMaus::stopBits, 0},  // "1"
        {&WinGPSMaus::slotParityChanged, 1, &WinGPSMaus::parity, 2},  // "Gerade (Even)"
        {&WinGPSMaus::slotParityChanged, 2, &WinGPSMaus::parity, 1},  // "Ungerade (Odd)"
        {&WinGPSMaus::slotParityChanged, 0, &WinGPSMaus::parity, 0},  // "Keine"
        {&WinGPSMaus::slotPortChanged, 2, &WinGPSMaus::port, 3},      // "COM3"
    };
    for (const auto& c : codes) {
        (live.*c.slot)(c.row);
        EXPECT_EQ((live.*c.value)(), c.code) << c.row;
    }
    live.combo_SerialBits->setCurrentIndex(3);
    live.slotBitsChanged(3);
    EXPECT_EQ(live.dataBits(), 6);

    live.slotEndReceive();
    EXPECT_FALSE(live.receiver()->isTracking());
    EXPECT_TRUE(live.button_StartReceive->isEnabled());
}

TEST_F(GpsMouse, WarnsWhenThePortCannotBeOpened) {
    qputenv("GLIDORA_SERIAL_PORTS", "1=/nonexistent/gps");
    WinGPSMaus live;
    live.slotStartReceive();
    qunsetenv("GLIDORA_SERIAL_PORTS");
    ASSERT_EQ(prompt.boxes().size(), 1);
    EXPECT_EQ(prompt.boxes().front().title, QStringLiteral("Verbindungsproblem"));
    EXPECT_EQ(prompt.boxes().front().text, QStringLiteral("Port konnte nicht geöffnet werden."));
    EXPECT_TRUE(live.button_StartReceive->isEnabled());
    EXPECT_FALSE(live.button_EndReceive->isEnabled());
}

TEST_F(GpsMouse, LineListAndNewLine) {
    WinGPSMaus live;
    live.show();
    EXPECT_EQ(live.combo_Line->count(), 1);
    EXPECT_EQ(live.combo_Line->itemText(0), QStringLiteral("-"));
    EXPECT_TRUE(live.targetLine().isEmpty());
    EXPECT_FALSE(live.button_StartTracking->isEnabled());

    live.slotNewLine();
    ASSERT_EQ(gom()->allObjects().size(), 1);
    EXPECT_EQ(live.combo_Line->count(), 1);
    EXPECT_EQ(live.targetLine(), gom()->allObjects().front()->name());
    EXPECT_FALSE(live.targetLine().isEmpty());
    // Not receiving yet: recording cannot start.
    EXPECT_FALSE(live.button_StartTracking->isEnabled());
    live.hide();
}

TEST_F(GpsMouse, RecordsIntoTheChosenLineOnly) {
    gpstest::Pty pty;
    ASSERT_TRUE(pty.ok());
    Path* first = addLine(QStringLiteral("Live"), 1, false);
    Path* second = addLine(QStringLiteral("Live"), 1, false);
    Path* other = addLine(QStringLiteral("Andere"), 1, false);
    WinGPSMaus live;
    QSignalSpy changed(&live, &WinGPSMaus::sigSelectionChanged);
    live.show();
    EXPECT_EQ(live.combo_Line->count(), 3);
    EXPECT_EQ(live.targetLine(), QStringLiteral("Live"));
    EXPECT_EQ(live.targetLineId(), first->id());
    EXPECT_EQ(live.combo_Line->currentIndex(), 0);
    live.slotStartReceive();
    ASSERT_TRUE(live.receiver()->isTracking());
    live.receiver()->setPollInterval(20);
    live.receiver()->setArea(BBox2D(P2D(11, 48), P2D(12, 49)));
    EXPECT_TRUE(live.button_StartTracking->isEnabled());
    live.slotStartTracking();
    EXPECT_TRUE(live.isRecording());
    EXPECT_FALSE(live.combo_Line->isEnabled());
    EXPECT_FALSE(live.button_NewLine->isEnabled());

    // 19.43844924 knots are 36 km/h; the sentence carries no altitude.
    const QByteArray rmc =
        gpstest::withSum("GPRMC,123519,A,4807.038,N,01131.000,E,19.43844924,084.4,230394,003.1,W");
    ASSERT_TRUE(eventually([&] {
        pty.send(rmc);
        return first->pointCount() >= 3;
    }));
    live.slotEndTracking();
    // A second line of the same name was not chosen and stays as it was.
    EXPECT_EQ(second->pointCount(), 1);
    EXPECT_EQ(other->pointCount(), 1);
    EXPECT_GE(changed.size(), 2);
    const PathPoint* p = first->point(first->pointCount() - 1);
    EXPECT_NEAR(p->geoPosition().x, 11.0 + 31.0 / 60.0, 1e-9);
    EXPECT_NEAR(p->geoPosition().y, 48.0 + 7.038 / 60.0, 1e-9);
    ASSERT_TRUE(p->hasSpeed());
    EXPECT_NEAR(p->speed(), 10.0, 1e-5);  // 36 km/h
    EXPECT_FALSE(p->hasHeight());
    EXPECT_EQ(live.label_Receiving->text(), QStringLiteral("(Signal empfangen)"));
    EXPECT_TRUE(live.label_Receiving->isEnabled());

    live.slotEndReceive();
    EXPECT_EQ(live.label_Receiving->text(), QStringLiteral("(Kein Signal)"));
    EXPECT_FALSE(live.isRecording());
    live.hide();
}

namespace {

// The lines as the project file writes them.
QString savedLines(const QList<LCGeoObject*>& lines) {
    XML_File root;
    if (!root.openForSaveToString(QStringLiteral("Projekt"))) return {};
    root.setIndexedLists(true);
    XML_File content = root.addElement(QStringLiteral("Content"));
    gom()->saveObjects(content, lines);
    // Without the drawing-order number, which the project renumbers when a
    // line is added.
    return root.closeToString().remove(QRegularExpression(QStringLiteral(" *<Priority>\\d+</Priority>\n")));
}

}  // namespace

TEST_F(GpsMouse, NewLineIsRecordedIntoAndOtherLinesStayAsTheyWere) {
    gpstest::Pty pty;
    ASSERT_TRUE(pty.ok());
    Path* tour = addLine(QStringLiteral("Meine Tour"), 5, false);
    Path* other = addLine(QStringLiteral("Andere"), 2, false);
    const QList<LCGeoObject*> planned{tour, other};
    const QString before = savedLines(planned);
    ASSERT_FALSE(before.isEmpty());

    WinGPSMaus live;
    live.show();
    ASSERT_EQ(live.combo_Line->currentText(), QStringLiteral("Meine Tour"));
    QTest::mouseClick(live.button_StartReceive, Qt::LeftButton);
    ASSERT_TRUE(live.receiver()->isTracking());
    live.receiver()->setPollInterval(20);
    live.receiver()->setArea(BBox2D(P2D(11, 48), P2D(12, 49)));

    QTest::mouseClick(live.button_NewLine, Qt::LeftButton);
    ASSERT_EQ(gom()->allObjects().size(), 3);
    auto* created = static_cast<Path*>(gom()->allObjects().back());
    ASSERT_NE(created, tour);
    ASSERT_NE(created, other);
    // The box shows the new line and the points go there.
    EXPECT_EQ(live.combo_Line->count(), 3);
    EXPECT_EQ(live.combo_Line->currentText(), created->name());
    EXPECT_EQ(live.targetLineId(), created->id());
    ASSERT_TRUE(live.button_StartTracking->isEnabled());
    QTest::mouseClick(live.button_StartTracking, Qt::LeftButton);
    ASSERT_TRUE(live.isRecording());

    const QByteArray rmc =
        gpstest::withSum("GPRMC,123519,A,4807.038,N,01131.000,E,0.0,084.4,230394,003.1,W");
    ASSERT_TRUE(eventually([&] {
        pty.send(rmc);
        return created->pointCount() >= 3;
    }));
    QTest::mouseClick(live.button_EndTracking, Qt::LeftButton);
    QTest::mouseClick(live.button_EndReceive, Qt::LeftButton);
    EXPECT_NEAR(created->pointPosition(0).x, created->pointPosition(1).x, 1e-6);
    EXPECT_EQ(tour->pointCount(), 5);
    EXPECT_EQ(other->pointCount(), 2);
    EXPECT_EQ(savedLines(planned).toStdString(), before.toStdString());
    live.hide();
}

namespace {

// A GPS mouse behind a pseudo terminal whose slave a fixed link names, as
// the demo's replay program lays it out: it can go (the master closed, the
// link removed) and come back on a new terminal under the same link.
class Mouse {
public:
    explicit Mouse(const QString& link) : link_(QFile::encodeName(link)) {}
    ~Mouse() { stop(); }
    bool start() {
        int slave = -1;
        char name[256] = {};
        if (openpty(&master_, &slave, name, nullptr, nullptr) != 0) return false;
        termios tio{};
        tcgetattr(slave, &tio);
        cfmakeraw(&tio);
        tcsetattr(slave, TCSANOW, &tio);
        ::close(slave);
        ::unlink(link_.constData());
        return ::symlink(name, link_.constData()) == 0;
    }
    void stop() {
        if (master_ >= 0) ::close(master_);
        master_ = -1;
        ::unlink(link_.constData());
    }
    void send(const QByteArray& line) const {
        const QByteArray bytes = line + "\r\n";
        if (master_ < 0 || ::write(master_, bytes.constData(), size_t(bytes.size())) != bytes.size()) return;
    }

private:
    QByteArray link_;
    int master_ = -1;
};

// The process's processor time (all threads) in seconds.
double cpuSeconds() {
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return double(u.ru_utime.tv_sec + u.ru_stime.tv_sec) + double(u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e6;
}

}  // namespace

// The mouse goes: "(Kein Signal)" a few seconds after its last sentence,
// nothing recorded meanwhile, and the program idles while it waits; the
// mouse comes back on a new terminal: read again without a click.
TEST_F(GpsMouse, ALostMouseIsSaidAndReadAgainWhenItComesBack) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString link = dir.filePath("gps-mouse");
    Mouse mouse(link);
    ASSERT_TRUE(mouse.start());
    qputenv("GLIDORA_SERIAL_PORTS", ("1=" + link).toLocal8Bit());
    Path* line = addLine(QStringLiteral("Live"), 1, false);
    WinGPSMaus live;
    live.show();
    live.slotStartReceive();
    ASSERT_TRUE(live.receiver()->isTracking());
    live.receiver()->setPollInterval(100);
    live.receiver()->setArea(BBox2D(P2D(11, 48), P2D(12, 49)));
    live.slotStartTracking();
    const QByteArray gga = gpstest::withSum("GPGGA,123519,4807.038,N,01131.000,E,1,08,0.9,545.4,M,46.9,M,,");
    const auto signal = [&] { return live.label_Receiving->text() == QStringLiteral("(Signal empfangen)"); };
    ASSERT_TRUE(eventually([&] {
        mouse.send(gga);
        return signal() && line->pointCount() >= 2;
    }));

    // Gone: said within the timeout and a few ticks, nothing recorded.
    mouse.stop();
    QElapsedTimer since;
    since.start();
    ASSERT_TRUE(eventually([&] { return !signal(); }));
    EXPECT_LT(since.elapsed(), NMEAGPS::kSignalTimeoutMs + 3000);
    EXPECT_EQ(live.label_Receiving->text(), QStringLiteral("(Kein Signal)"));
    ASSERT_TRUE(eventually([&] { return live.receiver()->receiver().portLost(); }));
    const int recorded = line->pointCount();
    // While it waits the program takes a small share of a core (the
    // window's ticks and one open attempt a second).
    const double cpu0 = cpuSeconds();
    QElapsedTimer idle;
    idle.start();
    QTest::qWait(3000);
    const double share = (cpuSeconds() - cpu0) / (double(idle.elapsed()) / 1000.0);
    std::printf("processor share while the mouse is gone: %.2f %%\n", share * 100.0);
    EXPECT_LT(share, 0.05);
    EXPECT_EQ(line->pointCount(), recorded);
    EXPECT_TRUE(live.receiver()->isTracking());

    // Back on a new terminal: read again by itself.
    ASSERT_TRUE(mouse.start());
    ASSERT_TRUE(eventually([&] {
        mouse.send(gga);
        return signal() && line->pointCount() > recorded;
    }));
    EXPECT_FALSE(live.receiver()->receiver().portLost());
    live.slotEndReceive();
    qunsetenv("GLIDORA_SERIAL_PORTS");
}
