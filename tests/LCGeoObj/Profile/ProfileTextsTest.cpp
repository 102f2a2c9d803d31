// The statistics texts of the height profile in the C and the German locale.
#include "LCGeoObj/Profile/ProfileTexts.h"

#include "LCGeoObj/Profile/ProfileData.h"
#include "tests/LCGeoObj/GeoTestSupport.h"

#include <memory>

using namespace geotest;

namespace {

// Compares the texts ProfileTexts builds with literal strings, passing the locale explicitly
// wherever a text depends on it. The plain tests hand over bare numbers, colours and flags. The
// fixture tests build a small line, update a ProfileData on it and pass that on, so their expected
// texts follow from the node values set in tour().
const QLocale kC = QLocale::c();
const QLocale kGerman(QLocale::German, QLocale::Germany);

class ProfileTextsTest : public GeoTest {
protected:
    // A line 100 m long (nodes every 10 m) with heights 0..20 m, a time
    // stamp every 10 s and the speed given at every node.
    std::unique_ptr<ProfileData> tour(double speed, bool withPulse) {
        auto* p = new Path(Path::kLine);
        const QDateTime t0(QDate(2026, 5, 1), QTime(8, 0), Qt::UTC);
        // Eleven nodes only 10 m apart get no points in between, so the profile has exactly these
        // eleven points.
        for (int i = 0; i <= 10; ++i) {
            PathPoint q = pointAt(10.0 * i, 4000.0);
            // Up 4 m per node to 20 m at node 5, then down 2 m per node to 10 m at node 10: ascent
            // 20, descent 10.
            q.setHeight(i <= 5 ? 4.0 * i : 20.0 - 2.0 * (i - 5));
            // The stamps alone would mean 1 m/s; the speed set here is the one the speed texts
            // show.
            q.setSpeed(speed);
            q.setDateTime(t0.addSecs(10 * i));
            if (withPulse) q.setPulse(100.0 + i);
            p->addPoint(q, true);
        }
        gom()->addObject(p);
        auto data = std::make_unique<ProfileData>(p);
        data->update();
        return data;
    }
};

}  // namespace

TEST(ProfileTexts, LengthsAndDurations) {
    struct Case {
        double metres;
        const char *c, *german;
    };
    // Exactly 1000 m still reads in metres, and anything above it in kilometres. The decimals
    // shrink as the length grows: 1000.5 m has two, 12345 m one, 100001 m none. 99999 m is below
    // the last step, so it keeps its decimal and rounds to 100.0.
    for (const Case& k : {Case{99999.0, "100.0 km", "100,0 km"}, Case{100001.0, "100 km", "100 km"},
                          Case{1000.0, "1000 m", "1.000 m"}, Case{1000.5, "1.00 km", "1,00 km"},
                          Case{12345.0, "12.3 km", "12,3 km"}, Case{999.4, "999 m", "999 m"}}) {
        EXPECT_EQ(ProfileTexts::entryLength(k.metres, kC), QString::fromUtf8(k.c)) << k.metres;
        EXPECT_EQ(ProfileTexts::entryLength(k.metres, kGerman), QString::fromUtf8(k.german)) << k.metres;
        EXPECT_EQ(ProfileTexts::linePageLength(k.metres, kC), QString::fromUtf8(k.c)) << k.metres;
        EXPECT_EQ(ProfileTexts::linePageLength(k.metres, kGerman), QString::fromUtf8(k.german)) << k.metres;
    }
    EXPECT_EQ(ProfileTexts::linePageDuration(3725.0), "1:02:05");
    EXPECT_EQ(ProfileTexts::entryDuration(3725.0), "1 : 2 : 5");
    EXPECT_EQ(ProfileTexts::overviewDuration(3725.0), "1:02:05");
    EXPECT_EQ(ProfileTexts::overviewDuration(125.0), "02:05");
    EXPECT_EQ(ProfileTexts::entryDuration(0.0), "0 : 0 : 0");
    // Hours run on past 24, and the fraction of a second is cut: 90061.9 s is 25 h, 1 min and 1 s.
    EXPECT_EQ(ProfileTexts::linePageDuration(90061.9), "25:01:01");
    // A tour between time stamps decades apart (a receiver without its date
    // writes 1970) lasts longer than an int holds seconds.
    EXPECT_EQ(ProfileTexts::linePageDuration(2.5e9), "694444:26:40");
    EXPECT_EQ(ProfileTexts::overviewDuration(2.5e9), "694444:26:40");
    EXPECT_EQ(ProfileTexts::entryDuration(2.5e9), "694444 : 26 : 40");
    // This one takes minutes, not seconds: 125.2 is 2 h and 5 min.
    EXPECT_EQ(ProfileTexts::hoursMinutes(125.2), "2:05");
    EXPECT_EQ(ProfileTexts::hoursMinutes(0.0), "0:00");
}

TEST(ProfileTexts, ColumnTextColour) {
    EXPECT_EQ(ProfileTexts::columnTextColor(QColor(255, 0, 10)), QColor(Qt::white));     // "Rot"
    EXPECT_EQ(ProfileTexts::columnTextColor(QColor(130, 255, 130)), QColor(Qt::black));  // "Hellgrün"
    // The sum of red, green and blue decides: up to 400 the text is white, from 401 it is black.
    EXPECT_EQ(ProfileTexts::columnTextColor(QColor(200, 200, 0)), QColor(Qt::white));    // 400
    EXPECT_EQ(ProfileTexts::columnTextColor(QColor(200, 200, 1)), QColor(Qt::black));    // 401
}

TEST(ProfileTexts, CaptionsFollowTheAxisAndTheUnit) {
    // The first flag selects the time axis, the second pace instead of speed. The captions name
    // the quantity the axis does not show: distance on a time axis, duration on a distance axis.
    const ProfilePositionCaptions time = ProfileTexts::positionCaptions(true, true);
    EXPECT_EQ(time.travelled, "Bisherige Strecke");
    EXPECT_EQ(time.remainingUnit, "[km]");
    EXPECT_EQ(time.speedUnit, "[min/km]");
    const ProfilePositionCaptions way = ProfileTexts::positionCaptions(false, false);
    EXPECT_EQ(way.remaining, "Verbleibende Tourdauer");
    EXPECT_EQ(way.travelledUnit, "[h:min]");
    EXPECT_EQ(way.speedUnit, "[km/h]");
    const QStringList headers = ProfileTexts::overviewHeaders(true);
    ASSERT_EQ(headers.size(), 21);
    EXPECT_EQ(headers[9], "Durchschnittsgeschwindigkeit in Min/km");
    EXPECT_EQ(headers[20], "Mittlere Trittfrequenz in 1/Minute");
    EXPECT_EQ(ProfileTexts::overviewHeaders(false)[11], "Minimale Geschwindigkeit in km/h");
}

TEST_F(ProfileTextsTest, TotalsOfALine) {
    auto data = tour(2.5, false);
    const ProfileTotalsTexts c = ProfileTexts::linePageTexts(*data, kC);
    EXPECT_EQ(c.pointCount, "11");
    EXPECT_EQ(c.length, "100 m");
    EXPECT_EQ(c.maxHeight, "20.0 m");
    EXPECT_EQ(c.ascent, "20 m");
    EXPECT_EQ(c.descent, "10 m");
    EXPECT_EQ(c.duration, "0:01:40");
    EXPECT_TRUE(c.heightsEnabled);
    EXPECT_TRUE(c.speedsEnabled);
    const ProfileTotalsTexts de = ProfileTexts::entryTexts(*data, kGerman);
    EXPECT_EQ(de.maxClimb.right(2), " %");
    EXPECT_EQ(de.duration, "0 : 1 : 40");
    EXPECT_EQ(de.maxSpeed, "9,0 km/h");

    const QStringList values = ProfileTexts::overviewValues(*data, false, kGerman);
    ASSERT_EQ(values.size(), 21);
    EXPECT_EQ(values[0], "0,100");
    EXPECT_EQ(values[1], "01:40");
    EXPECT_EQ(values[5], "20");
    EXPECT_EQ(values[10], "9,0");
    // This tour was built without pulse, and it has no power or cadence either, so the last nine
    // entries stay dashes.
    for (int k = 12; k < 21; ++k) EXPECT_EQ(values[k], "-") << k;
    // 2.5 m/s is 9 km/h, and 60 / 9 gives 6.67 min/km.
    EXPECT_EQ(ProfileTexts::overviewValues(*data, true, kC)[10], "6.7");
}

TEST_F(ProfileTextsTest, ValuesAtAPosition) {
    auto data = tour(2.5, true);
    // 25 m along: 25 s of 100 s; height 10 m on the way up.
    const ProfilePositionColumn way = ProfileTexts::positionColumn(*data, 0.025, false, false, kGerman);
    ASSERT_TRUE(way.onLine);
    EXPECT_DOUBLE_EQ(way.distance, 25.0);
    EXPECT_EQ(way.values[0], "10,0");
    EXPECT_EQ(way.values[2], "9,0");
    // Pulse is 100 + i at node i, so halfway between nodes 2 and 3 it is 102.5, shown as 103.
    EXPECT_EQ(way.values[3], "103");
    EXPECT_EQ(way.values[5], "-");
    EXPECT_EQ(way.values[6], "0:00");
    // The remaining 75 s.
    EXPECT_EQ(way.values[7], "0:01");
    // Time axis: 0.5 minutes give 30 m.
    const ProfilePositionColumn time = ProfileTexts::positionColumn(*data, 0.5, true, true, kC);
    EXPECT_EQ(time.values[6], "0.03");
    EXPECT_EQ(time.values[7], "0.07");
    EXPECT_EQ(time.values[2], "6.7");
    // Beyond the line or before it: only "-".
    for (const ProfilePositionColumn& out : {ProfileTexts::positionColumn(*data, 0.1001, false, false, kC),
                                             ProfileTexts::positionColumn(*data, 1.7, true, false, kC),
                                             ProfileTexts::positionColumn(*data, -0.1, false, false, kC)}) {
        EXPECT_FALSE(out.onLine);
        for (const QString& v : out.values) EXPECT_EQ(v, "-");
    }
    // Almost standing: the pace cannot be shown.
    auto slow = tour(0.005, false);
    // 0.005 m/s would be a pace of about 3333 min/km, while as a speed it is 0.018 km/h and simply
    // rounds to 0.0.
    EXPECT_EQ(ProfileTexts::positionColumn(*slow, 0.05, false, true, kC).values[2], "<<");
    EXPECT_EQ(ProfileTexts::positionColumn(*slow, 0.05, false, false, kC).values[2], "0.0");
}
