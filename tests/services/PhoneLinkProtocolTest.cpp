// The phone link's protocol against a fake phone on 127.0.0.1: the pairing
// code, the refusals of lines from hosts that are not paired or not asked,
// the tour import as one undo step, and the PC's own lines.
#include "services/PhoneLinkProtocol.h"

#include "LCGeoObj/GeoObjectManager.h"
#include "UtilsLib/QtUndoStack.h"
#include "app/mapservices/JsonAnswer.h"
#include "tests/services/FakePhone.h"
#include "tests/services/ServicesTestSupport.h"

#include <QLocale>
#include <QSignalSpy>
#include <QTimer>
#include <QUndoStack>

namespace {

using phonetest::waitFor;

// The published polyline example: (38.5, -120.2), (40.7, -120.95),
// (43.252, -126.453).
const char* const kThreePoints = "_p~iF~ps|U_ulLnnqC_mqNvxq`@";

QByteArray tourList(int tours, const QByteArray& latLngs = kThreePoints) {
    QByteArray list;
    for (int i = 0; i < tours; ++i)
        list += QByteArray(i ? "," : "") + "{\"name\":\"Tour " + QByteArray::number(i + 1) +
                "\",\"encodedLatLngs\":\"" + latLngs + "\"}";
    return "{\"cmd\":\"TourListResponse\",\"version\":1,\"tourList\":[" + list + "]}\n";
}

// A line of more values than the protocol parses: `before` and `after` stand
// around a member "pad" of MaxLineValues zeros.
QByteArray overCap(const QByteArray& before, const QByteArray& after) {
    QByteArray pad = "\"pad\":[0";
    pad.reserve(qsizetype(2 * PhoneLinkProtocol::MaxLineValues) + 16);
    for (std::size_t i = 0; i < PhoneLinkProtocol::MaxLineValues; ++i) pad += ",0";
    return "{" + before + pad + "]" + after + "}\n";
}

// Numbers as the screen shows them in the locale of the run.
QString number(qulonglong n) { return QLocale().toString(n); }

class PhoneLinkProtocolTest : public servicestest::LineTest {
protected:
    void SetUp() override {
        LineTest::SetUp();
        undo = QtUndoStack::instance(QCoreApplication::instance());
        undo->stack()->clear();
        GeoObjectManager::instance()->clear();
        ASSERT_TRUE(net.link->startServer());
        protocol = std::make_unique<PhoneLinkProtocol>(net.link.get());
        QObject::connect(net.link.get(), &Connection::sigMessage, protocol.get(),
                         &PhoneLinkProtocol::parseCMD);
        phone = net.attachPhone();
    }
    void TearDown() override {
        protocol.reset();
        GeoObjectManager::instance()->clear();
    }
    // Sends lines from the phone and waits until the link has read them and
    // the protocol has handled them (long ones are parsed meanwhile).
    void phoneSays(const QByteArray& lines) {
        int expected = lines.count('\n'), seen = 0;
        auto counter = QObject::connect(net.link.get(), &Connection::sigMessage, [&] { ++seen; });
        phone->write(lines);
        EXPECT_TRUE(waitFor([&] { return seen == expected && !protocol->isBusy(); }));
        QObject::disconnect(counter);
    }
    void pair(const char* hello = "{\"cmd\":\"HelloMessage\",\"password\":42}\n") {
        phoneSays(hello);
        ASSERT_TRUE(protocol->acceptCode(QString::number(protocol->pairingCode())));
    }
    int lines() const { return GeoObjectManager::instance()->count(); }

    QtUndoStack* undo = nullptr;
    phonetest::FakeNetwork net;
    std::unique_ptr<PhoneLinkProtocol> protocol;
    std::unique_ptr<QTcpSocket> phone;
};

TEST_F(PhoneLinkProtocolTest, PairingCode) {
    struct Case {
        const char* hello;
        int code;
        const char* typed;
        bool matches;
    } cases[] = {
        {"{\"cmd\":\"hellomessage\",\"password\":42}", 42, "0042", true},
        {"{\"cmd\":\"HelloMessage\",\"password\":42}", 42, "42  ", true},
        {"{\"cmd\":\"HELLOMESSAGE\",\"password\":\"0815\"}", 815, "815", true},
        {"{\"cmd\":\"HelloMessage\",\"password\":7}", 7, "0070", false},
        {"{\"cmd\":\"HelloMessage\",\"password\":\"zwölf\"}", 0, "", false},
        {"{\"cmd\":\"HelloMessage\",\"password\":[1]}", 0, "0000", true},
    };
    QSignalSpy hellos(protocol.get(), &PhoneLinkProtocol::sigHello);
    for (const Case& c : cases) {
        phoneSays(QByteArray(c.hello) + "\n");
        EXPECT_EQ(protocol->pairingCode(), c.code) << c.hello;
        EXPECT_EQ(protocol->codeMatches(QString::fromLatin1(c.typed)), c.matches) << c.hello;
        EXPECT_FALSE(protocol->isPaired());
    }
    EXPECT_EQ(hellos.count(), int(std::size(cases)));
    EXPECT_TRUE(protocol->acceptCode(QStringLiteral("0000")));
    EXPECT_TRUE(protocol->isPaired());

    // Another phone in its place is not paired, and the code of the first
    // one's hello does not pair it.
    net.link->closeClient();
    phone = net.attachPhone();
    EXPECT_FALSE(protocol->isPaired());
    EXPECT_FALSE(protocol->acceptCode(QStringLiteral("0000")));
}

TEST_F(PhoneLinkProtocolTest, RefusesWhatWasNotAskedFor) {
    QSignalSpy unknown(protocol.get(), &PhoneLinkProtocol::sigUnknownCommand);
    QSignalSpy read(protocol.get(), &PhoneLinkProtocol::sigToursRead);
    // Before the code was typed only a hello counts.
    phoneSays(tourList(1) + "{\"cmd\":\"Rm\"}\nnot json\n");
    EXPECT_EQ(unknown.count(), 0);
    EXPECT_EQ(read.count(), 0);
    EXPECT_FALSE(protocol->requestTourList());

    pair();
    // Paired, but not asked: a tour list is ignored.
    phoneSays(tourList(1));
    EXPECT_EQ(read.count(), 0);
    EXPECT_EQ(lines(), 0);

    // Asked once, taken once.
    ASSERT_TRUE(protocol->requestTourList());
    EXPECT_EQ(phonetest::PhoneReader(*phone).nextLine(), "{\"cmd\":\"TourListRequest\",\"version\":1}\n");
    phoneSays(tourList(1) + tourList(1));
    ASSERT_EQ(read.count(), 1);
    EXPECT_EQ(lines(), 1);

    // Asked, but the phone went and another took its place.
    ASSERT_TRUE(protocol->requestTourList());
    net.link->closeClient();
    phone = net.attachPhone();
    phoneSays(tourList(1));
    EXPECT_EQ(read.count(), 1);
    EXPECT_EQ(lines(), 1);
}

TEST_F(PhoneLinkProtocolTest, UnknownCommandsReportedOneAtATime) {
    pair();
    QStringList reports;
    QObject::connect(protocol.get(), &PhoneLinkProtocol::sigUnknownCommand,
                     [&](const QString& command, const QString& line) {
                         reports << command + QStringLiteral(" | ") + line;
                         // While the report is shown the next line arrives.
                         protocol->parseCMD(QStringLiteral("{\"cmd\":\"other\"}\n"));
                     });
    phoneSays("{\"cmd\":\"deletealltours\",\"x\":1}\n");
    ASSERT_EQ(reports.size(), 1);
    EXPECT_EQ(reports[0], QStringLiteral("DELETEALLTOURS | {\"cmd\":\"deletealltours\",\"x\":1}\n"));

    // Long lines and commands are cut.
    reports.clear();
    const QByteArray word(2000, 'q');
    phoneSays("{\"cmd\":\"" + word + "\"}\n");
    ASSERT_EQ(reports.size(), 1);
    const QString expected =
        QString(500, QLatin1Char('Q')) + QStringLiteral(" | {\"cmd\":\"") + QString(492, 'q');
    EXPECT_EQ(reports[0], expected);
}

TEST_F(PhoneLinkProtocolTest, LinesTooLargeToParseAreRefusedByName) {
    pair();
    QStringList refused;
    QSignalSpy unknown(protocol.get(), &PhoneLinkProtocol::sigUnknownCommand);
    QObject::connect(protocol.get(), &PhoneLinkProtocol::sigLineRefused,
                     [&](const QString& text) { refused << text; });
    const QString values = number(1000000);
    struct Case {
        const char* what;
        QByteArray line;
        QString said;
    } cases[] = {
        {"command first", overCap("\"cmd\":\"SaveEverything\",", ""),
         QStringLiteral("Die Nachricht „SAVEEVERYTHING“ des Mobiltelefons wurde nicht gelesen: sie enthält mehr "
                        "als %1 Werte.")
             .arg(values)},
        {"command last, blanks around", overCap("", " , \"cmd\" : \"extraData\" "),
         QStringLiteral("Die Nachricht „EXTRADATA“ des Mobiltelefons wurde nicht gelesen: sie enthält "
                        "mehr als %1 Werte.")
             .arg(values)},
        // Only a member of the line itself names it, not one of a nested
        // object, nor a text that looks like one.
        {"no command of its own", overCap("\"inner\":{\"cmd\":\"X\"},\"t\":\"\\\",\\\"cmd\\\":\",", ""),
         QStringLiteral("Eine Nachricht des Mobiltelefons wurde nicht gelesen: sie enthält mehr als %1 Werte.")
             .arg(values)},
    };
    for (const Case& c : cases) {
        refused.clear();
        phoneSays(c.line);
        ASSERT_EQ(refused.size(), 1) << c.what;
        EXPECT_EQ(refused[0], c.said) << c.what;
    }
    // A tour list that was not asked for is ignored, however large.
    refused.clear();
    QSignalSpy read(protocol.get(), &PhoneLinkProtocol::sigToursRead);
    phoneSays(overCap("\"cmd\":\"TourListResponse\",", ""));
    EXPECT_TRUE(refused.isEmpty());
    EXPECT_EQ(read.count(), 0);
    EXPECT_EQ(unknown.count(), 0);
    EXPECT_EQ(lines(), 0);
}

TEST_F(PhoneLinkProtocolTest, ImportsAsOneUndoStep) {
    const QString points = number(PhoneLinkProtocol::MaxTourPoints);
    struct Case {
        const char* what;
        QByteArray response;
        int added;
        QString refusal;  // what the refusal says
    } cases[] = {
        {"empty list", tourList(0), 0, {}},
        {"three tours", tourList(3), 3, {}},
        {"no list", "{\"cmd\":\"TOURLISTRESPONSE\",\"tourList\":{}}\n", 0, {}},
        {"too many tours", tourList(PhoneLinkProtocol::MaxTours + 1, "??"), 0,
         QStringLiteral("Die Tourenliste des Mobiltelefons wurde nicht übernommen: sie enthält %1 Touren, "
                        "erlaubt sind höchstens %2.")
             .arg(number(10001), number(10000))},
        // One record of two numbers more than allowed.
        {"too many points", tourList(1, QByteArray(2 * (PhoneLinkProtocol::MaxTourPoints + 1), '?')), 0,
         QStringLiteral("Die Tourenliste des Mobiltelefons wurde nicht übernommen: ihre 1. Tour „Tour 1“ hat "
                        "mehr als %1 Punkte.")
             .arg(points)},
        // Too large to be parsed at all, its command after the pad.
        {"too many values", overCap("", ",\"cmd\":\"TourListResponse\",\"tourList\":[]"), 0,
         QStringLiteral("Die Tourenliste des Mobiltelefons wurde nicht gelesen: sie enthält mehr als %1 Werte.")
             .arg(number(1000000))},
    };
    // The limits themselves, counted before anything is decoded ("??" is one
    // record of two numbers).
    auto list = [](int tours, size_t records) {
        const Json::Value tour =
            servicestest::parsedJson("{\"encodedLatLngs\":\"" + std::string(2 * records, '?') + "\"}");
        Json::Value l(Json::arrayValue);
        for (int i = 0; i < tours; ++i) l.append(tour);
        return l;
    };
    EXPECT_TRUE(PhoneLinkProtocol::withinLimits(list(PhoneLinkProtocol::MaxTours, 1)));
    EXPECT_FALSE(PhoneLinkProtocol::withinLimits(list(PhoneLinkProtocol::MaxTours + 1, 1)));
    EXPECT_TRUE(PhoneLinkProtocol::withinLimits(list(1, PhoneLinkProtocol::MaxTourPoints)));
    EXPECT_FALSE(PhoneLinkProtocol::withinLimits(list(1, PhoneLinkProtocol::MaxTourPoints + 1)));

    QSignalSpy listChanged(GeoObjectManager::instance(), &GeoObjectManager::sigObjectListChanged);
    for (const Case& c : cases) {
        pair();
        GeoObjectManager::instance()->clear();
        undo->stack()->clear();
        listChanged.clear();
        QSignalSpy read(protocol.get(), &PhoneLinkProtocol::sigToursRead);
        ASSERT_TRUE(protocol->requestTourList());
        phoneSays(c.response);
        ASSERT_EQ(read.count(), 1) << c.what;
        EXPECT_EQ(read[0][0].toInt(), c.added) << c.what;
        EXPECT_EQ(read[0][1].toString(), c.refusal) << c.what;
        EXPECT_EQ(lines(), c.added) << c.what;
        EXPECT_EQ(listChanged.count(), 1) << c.what;
        // The undo step is there in every case.
        ASSERT_EQ(undo->stack()->count(), 1) << c.what;
        EXPECT_EQ(undo->undoText(), QStringLiteral("Linien importiert")) << c.what;
    }
    // The three tours: names made unique in the project, points decoded,
    // one undo removes all of them and redo brings them back.
    pair();
    GeoObjectManager::instance()->clear();
    undo->stack()->clear();
    ASSERT_TRUE(protocol->requestTourList());
    phoneSays(tourList(3));
    ASSERT_EQ(lines(), 3);
    auto* first = dynamic_cast<Path*>(GeoObjectManager::instance()->object(0));
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->name(), QStringLiteral("Tour 1"));
    ASSERT_EQ(first->pointCount(), 3);
    EXPECT_NEAR(first->point(2)->latitude(), 43.252, 1e-9);
    EXPECT_NEAR(first->point(2)->longitude(), -126.453, 1e-9);
    undo->stack()->undo();
    EXPECT_EQ(lines(), 0);
    undo->stack()->redo();
    EXPECT_EQ(lines(), 3);
}

TEST_F(PhoneLinkProtocolTest, TheWindowAnswersWhileALongLineArrives) {
    pair();
    ASSERT_TRUE(protocol->requestTourList());
    // A tour list of 60 MB, nearly all of it a member nobody reads: some
    // 900,000 texts, seconds of parsing.
    QByteArray line = "{\"cmd\":\"TourListResponse\",\"version\":1,\"pad\":[\"\"";
    line.reserve((60 << 20) + 200);
    const QByteArray text = ",\"" + QByteArray(64, 'x') + "\"";
    while (line.size() < (60 << 20)) line += text;
    line += QByteArray("],\"tourList\":[{\"name\":\"Lang\",\"encodedLatLngs\":\"") + kThreePoints + "\"}]}\n";
    ASSERT_LT(jsonanswer::valueBound(line.toStdString()), PhoneLinkProtocol::MaxLineValues);
    QSignalSpy read(protocol.get(), &PhoneLinkProtocol::sigToursRead);
    // A timer's ticks while the line is being parsed: the event loop runs
    // meanwhile.
    int ticksWhileParsing = 0;
    QTimer ticker;
    ticker.setInterval(1);
    QObject::connect(&ticker, &QTimer::timeout, [&] { ticksWhileParsing += protocol->isBusy() ? 1 : 0; });
    ticker.start();
    phone->write(line);
    ASSERT_TRUE(waitFor([&] { return read.count() == 1; }));
    ticker.stop();
    EXPECT_EQ(read[0][0].toInt(), 1);
    EXPECT_EQ(lines(), 1);
    EXPECT_GE(ticksWhileParsing, 2);
    EXPECT_FALSE(protocol->isBusy());
}

TEST_F(PhoneLinkProtocolTest, LinesOfTheSelectionElseAll) {
    GeoObjectManager* gom = GeoObjectManager::instance();
    auto addLine = [&](const char* name, int points) {
        auto* line = new Path(Path::kLine);
        line->setName(QString::fromLatin1(name));
        for (int i = 0; i < points; ++i) line->addPoint(geoPoint(8.0 + 0.01 * i, 47.0), true);
        gom->addObject(line);
        return line;
    };
    addLine("A", 2);
    Path* b = addLine("B", 3);
    Path* single = addLine("C", 1);
    auto names = [] {
        QStringList out;
        for (const QString& l : PhoneLinkProtocol::linesText().split(QLatin1Char('\n'), Qt::SkipEmptyParts))
            out << QString::fromStdString(servicestest::parsedJson(l.toStdString())["name"].asString());
        return out;
    };
    // Nothing selected, or only a line of one point: every line of two
    // points or more.
    EXPECT_FALSE(PhoneLinkProtocol::selectionHasLine());
    EXPECT_EQ(names(), (QStringList{"A", "B"}));
    single->setSelected(true);
    EXPECT_FALSE(PhoneLinkProtocol::selectionHasLine());
    EXPECT_EQ(names(), (QStringList{"A", "B"}));
    b->setSelected(true);
    EXPECT_TRUE(PhoneLinkProtocol::selectionHasLine());
    EXPECT_EQ(names(), QStringList{"B"});

    // One write; the goodbye follows as its own line.
    ASSERT_TRUE(protocol->sendLines());
    ASSERT_TRUE(protocol->sendGoodbye());
    phonetest::PhoneReader reader(*phone);
    EXPECT_EQ(servicestest::parsedJson(reader.nextLine().toStdString())["cmd"].asString(), "SaveTourMessage");
    EXPECT_EQ(reader.nextLine(), "{\"cmd\":\"GoodbyeMessage\",\"version\":1}\n");
    gom->clear();
    EXPECT_FALSE(protocol->sendLines());
}

}  // namespace
