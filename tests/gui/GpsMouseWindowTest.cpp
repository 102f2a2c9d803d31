// The GPS mouse window against a pseudo terminal: the port settings it opens
// with and the codes of its lists, the failure to open, the line list, and
// recording the received positions into the chosen line only, and "* Neue
// Linie" making the new line the one recorded into.

#include "GPSModels/NMEAGPS.h"
#include "LCGeoObj/PathPoint.h"
#include "UtilsLib/XML_File.h"
#include "gui/GPS/WinGPSMaus.h"
#include "tests/gui/GpsTestSupport.h"

#include <QRegularExpression>
#include <QSignalSpy>
#include <QTest>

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
