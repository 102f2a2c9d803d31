// The phone link's tour records: the save-tour line and the tour object read
// back, against values worked by hand and the published polyline example.
#include "services/PhoneTour.h"

#include "tests/services/ServicesTestSupport.h"

#include <json/json.h>

#include <memory>

namespace {

class PhoneTourTest : public servicestest::LineTest {};

TEST_F(PhoneTourTest, SaveTourLine) {
    Path line(Path::kLine);
    line.setName(QStringLiteral("Tal \"Süd\" a\\b\nc"));
    line.setId(LCGUID(0x1234567880000001ull));
    PathPoint a = geoPoint(-120.2, 38.5);
    a.setHeight(0.5);
    a.setPulse(71.9);
    a.setDateTime(QDateTime::fromSecsSinceEpoch(1, Qt::UTC));
    PathPoint b = geoPoint(-120.2, 38.5);
    b.setHeight(0.4);
    line.addPoint(a, true);
    line.addPoint(b, true);
    line.addPoint(geoPoint(-120.95, 40.7), true);
    const QString message = phonetour::sendTour(line);
    // Name as UTF-8 bytes, one character each; low 32 bits of the id signed;
    // heights 0.5 -> 1 ("A"), 0.4 -> 0, none -> 0; the same position twice
    // gives "??"; a missing time and pulse send 0.
    const QByteArray expected =
        "{\"cmd\":\"SaveTourMessage\",\"version\":1,\"name\":\"Tal \\\"S\xc3\xbc"
        "d\\\" a\\\\b\\u000ac\","
        "\"tourId\":\"-2147483647\",\"encodedLatLngs\":\"_p~iF~ps|U??_ulLnnqC\",\"encodedAltitudes\":\"A@?\","
        "\"encodedTimestamps\":\"A@?\",\"encodedHeartRates\":\"mClC?\"}\n";
    EXPECT_EQ(message.toLatin1(), expected);
    // The line holds no raw line feed but its end.
    EXPECT_EQ(message.count(QLatin1Char('\n')), 1);
}

TEST_F(PhoneTourTest, TourObjectToLine) {
    struct Case {
        const char* what;
        const char* json;
        int points;
        bool heights;
        bool times;
    } cases[] = {
        {"all columns",
         "{\"name\":\"R\\u00fcck\",\"encodedLatLngs\":\"_p~iF~ps|U_ulLnnqC\",\"encodedAltitudes\":\"gE?\","
         "\"encodedTimestamps\":\"A\",\"encodedHeartRates\":\"mC\",\"x\":1}",
         2, true, true},
        {"null heights", "{\"name\":\"R\",\"encodedLatLngs\":\"_p~iF~ps|U\",\"encodedAltitudes\":null}", 1,
         false, false},
        {"no positions", "{\"name\":\"R\",\"encodedLatLngs\":\"\",\"encodedAltitudes\":\"gE\"}", 0, false,
         false},
        {"positions missing", "{\"name\":\"R\",\"encodedAltitudes\":\"gE\"}", 0, false, false},
    };
    for (const Case& c : cases) {
        std::unique_ptr<Path> p(phonetour::tourToPath(servicestest::parsedJson(c.json)));
        EXPECT_EQ(p->pathDrawType(), Path::kLine) << c.what;
        ASSERT_EQ(p->pointCount(), c.points) << c.what;
        for (int i = 0; i < c.points; ++i) {
            EXPECT_EQ(p->point(i)->hasHeight(), c.heights) << c.what;
            // A short time column repeats its last record.
            EXPECT_EQ(p->point(i)->getDateTime().isValid(), c.times) << c.what;
            if (c.times) {
                EXPECT_EQ(p->point(i)->getDateTime(), QDateTime::fromSecsSinceEpoch(1, Qt::UTC)) << c.what;
            }
        }
    }
    std::unique_ptr<Path> p(phonetour::tourToPath(servicestest::parsedJson(cases[0].json)));
    EXPECT_EQ(p->name(), QStringLiteral("Rück"));
    EXPECT_NEAR(p->point(1)->latitude(), 40.7, 1e-9);
    EXPECT_NEAR(p->point(1)->longitude(), -120.95, 1e-9);
    EXPECT_EQ(p->point(0)->height(), 100.0);
    EXPECT_EQ(p->point(1)->pulse(), 71.0);
}

TEST_F(PhoneTourTest, TimesReadAsSigned32Bits) {
    // 2^31 + 5 seconds: the low 32 bits read as signed go before 1970.
    Path line(Path::kLine);
    PathPoint a = geoPoint(8.0, 47.0);
    a.setDateTime(QDateTime::fromSecsSinceEpoch((qint64(1) << 31) + 5, Qt::UTC));
    line.addPoint(a, true);
    line.addPoint(geoPoint(8.0, 47.0), true);
    const Json::Value tour = servicestest::parsedJson(phonetour::sendTour(line).toStdString());
    std::unique_ptr<Path> p(phonetour::tourToPath(tour));
    ASSERT_EQ(p->pointCount(), 2);
    EXPECT_EQ(p->point(0)->getDateTime(), QDateTime::fromSecsSinceEpoch(-(qint64(1) << 31) + 5, Qt::UTC));
    EXPECT_FALSE(p->point(1)->getDateTime().isValid());
    EXPECT_FALSE(p->point(0)->hasHeight());
}

}  // namespace
