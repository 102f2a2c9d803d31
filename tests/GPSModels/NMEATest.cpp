// The NMEA sentence parser: the reference sentences of the NMEA 0183
// descriptions with their published checksums, the comma counts per type,
// the conversions of times, dates and hemispheres, and values that survive
// sentences with empty fields.
#include "GPSModels/NMEA.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

// Both reference sentences give the same position in degrees and minutes: 4807.038 is 48 + 7.038 /
// 60 = 48.1173 degrees, 01131.000 is 11 + 31 / 60. The checksums belong to exactly this text, so a
// changed copy needs its own or none.
const char* kGGA = "$GPGGA,123519,4807.038,N,01131.000,E,1,08,0.9,545.4,M,46.9,M,,*47";
const char* kRMC = "$GPRMC,123519,A,4807.038,N,01131.000,E,022.4,084.4,230394,003.1,W*6A";

// Hands one sentence to the parser and returns its result. The object keeps what earlier sentences
// gave it, so calling this again on the same object tests how values carry over.
int parse(NMEA& n, const char* s) {
    n.setSentence(QString::fromLatin1(s));
    return n.parseAvailable();
}

TEST(NMEATest, ReferenceSentences) {
    NMEA gga;
    ASSERT_EQ(parse(gga, kGGA), 1);
    double lat = 0, lon = 0, alt = 0;
    int h = 0, m = 0, s = 0, sats = 0;
    ASSERT_TRUE(gga.latitude(&lat) && gga.longitude(&lon) && gga.altitude(&alt));
    EXPECT_NEAR(lat, 48.1173, 1e-12);
    EXPECT_NEAR(lon, 11.0 + 31.0 / 60.0, 1e-12);
    EXPECT_DOUBLE_EQ(alt, 545.4);
    ASSERT_TRUE(gga.dateTime(&h, &m, &s));
    // Folds the three numbers back into the hhmmss form of the sentence: 12, 35 and 19 give
    // 123519.
    EXPECT_EQ(h * 10000 + m * 100 + s, 123519);
    ASSERT_TRUE(gga.satellites(&sats));
    EXPECT_EQ(sats, 8);
    // fixDateTime gives the date, not the time. A GGA sentence has neither a date nor a speed, so
    // both calls report that there is no value.
    EXPECT_FALSE(gga.fixDateTime(&h, &m, &s));
    double v = 0;
    EXPECT_FALSE(gga.speed(&v));

    NMEA rmc;
    ASSERT_EQ(parse(rmc, kRMC), 1);
    double speed = 0, course = 0;
    int d = 0, mo = 0, y = 0;
    ASSERT_TRUE(rmc.speed(&speed) && rmc.course(&course) && rmc.fixDateTime(&d, &mo, &y));
    // Speed arrives in knots and is given in km/h: 22.4 * 1.852 = 41.4848.
    EXPECT_NEAR(speed, 41.4848, 1e-9);
    EXPECT_DOUBLE_EQ(course, 84.4);
    // The date field is ddmmyy and fixDateTime fills day, month and year in that order, so 230394
    // is 23 March 1994.
    EXPECT_EQ(QDate(y, mo, d), QDate(1994, 3, 23));
    EXPECT_FALSE(rmc.altitude(&v));
    EXPECT_FALSE(rmc.satellites(&sats));

    // Lower-case checksum digits never match.
    NMEA lower;
    QString text = QString::fromLatin1(kRMC);
    text.replace(QStringLiteral("*6A"), QStringLiteral("*6a"));
    lower.setSentence(text);
    // Only the case of one digit differs from kRMC, which was taken above. A refused checksum
    // gives 0 and leaves no position behind.
    EXPECT_EQ(lower.parseAvailable(), 0);
    EXPECT_FALSE(lower.latitude(&lat));
}

TEST(NMEATest, ChecksumsCommaCountsAndTypes) {
    // A result of 1 does not mean that something was stored: wrong comma counts, unknown types and
    // even an empty text give 1, and just a wrong or incomplete checksum gives 0. Without a '*' no
    // checksum is required. The rows take positions from a GGA with 14 commas, a GLL with 6 and
    // RMC sentences, where 11 commas (kRMC) and 12 both pass but 10 do not.
    const struct {
        const char* sentence;
        int result;
        bool position;
    } rows[] = {
        {"$GPGGA,123519,4807.038,N,01131.000,E,1,08,0.9,545.4,M,46.9,M,,*48", 0, false},
        {"$GPGGA,123519,4807.038,N,01131.000,E,1,08,0.9,545.4,M,46.9,M,,*4", 0, false},
        {"$GPGGA,123519,4807.038,N,01131.000,E,1,08,0.9,545.4,M,46.9,M,,", 1, true},
        {"$GPGGA,123519,4807.038,N,01131.000,E,1,08,0.9,545.4,M,46.9,M,,,", 1, false},
        {"$GPGGA,123519,4807.038,N,01131.000,E,1,08,0.9,545.4,M,46.9,M,", 1, false},
        {"$GNGGA,123519,4807.038,N,01131.000,E,1,08,0.9,545.4,M,46.9,M,,", 1, true},
        {"$GLRMC,123519,A,4807.038,N,01131.000,E,022.4,084.4,230394,003.1,W,A", 1, true},
        {"$GPRMC,123519,A,4807.038,N,01131.000,E,022.4,084.4,230394,003.1", 1, false},
        {"$GPGSV,123519,4807.038,N,01131.000,E,1,08,0.9,545.4,M,46.9,M,,", 1, false},
        {"$GPGLL,4807.038,N,01131.000,E,123519,A", 1, true},
        {"$GPGLL,4807.038,N,01131.000,E,123519,A,A", 1, false},
        {"not a sentence", 1, false},
        {"", 1, false},
    };
    for (const auto& row : rows) {
        // A new parser for each row, since a position kept from the row before would hide a
        // refusal.
        NMEA n;
        EXPECT_EQ(parse(n, row.sentence), row.result) << row.sentence;
        double lat = 0;
        EXPECT_EQ(n.latitude(&lat), row.position) << row.sentence;
        if (row.position) {
            EXPECT_NEAR(lat, 48.1173, 1e-12) << row.sentence;
        }
    }
}

TEST(NMEATest, GllTimesDatesAndHemispheres) {
    NMEA gll;
    ASSERT_EQ(parse(gll, "$GPGLL,4916.45,N,12311.12,W,225444,A"), 1);
    double lat = 0, lon = 0;
    int h = 0, m = 0, s = 0;
    ASSERT_TRUE(gll.latitude(&lat) && gll.longitude(&lon) && gll.dateTime(&h, &m, &s));
    // West and south are negative: 12311.12,W is -(123 + 11.12 / 60).
    EXPECT_NEAR(lon, -(123.0 + 11.12 / 60.0), 1e-12);
    EXPECT_NEAR(lat, 49.0 + 16.45 / 60.0, 1e-12);
    EXPECT_EQ(QTime(h, m, s), QTime(22, 54, 44));

    // Second 60 counts; hour 24 does not, while the position still does.
    NMEA t;
    parse(t, "$GPGLL,1000.0,S,02000.0,w,235960.99,A");
    ASSERT_TRUE(t.dateTime(&h, &m, &s));
    // The fraction of 60.99 is cut off, not rounded. The numbers are compared directly because
    // QTime does not accept a second 60.
    EXPECT_EQ(h * 10000 + m * 100 + s, 235960);
    ASSERT_TRUE(t.latitude(&lat) && t.longitude(&lon));
    EXPECT_DOUBLE_EQ(lat, -(10.0));
    EXPECT_DOUBLE_EQ(lon, 20.0) << "a lower-case hemisphere leaves the value positive";
    // The same parser goes on: the refused 240000 leaves hour 23 from the sentence before, while
    // the new latitude replaces -10. With its hemisphere field empty, 1100.0 stays positive.
    parse(t, "$GPGLL,1100.0,,02100.0,E,240000,A");
    ASSERT_TRUE(t.dateTime(&h, &m, &s));
    EXPECT_EQ(h, 23) << "hour 24 is refused";
    ASSERT_TRUE(t.latitude(&lat));
    EXPECT_DOUBLE_EQ(lat, 11.0);

    // Status V is stored like A; two-digit years up to 50 are this century.
    const struct {
        const char* date;
        QDate expected;
    } dates[] = {
        {"010150", QDate(2050, 1, 1)}, {"010151", QDate(1951, 1, 1)}, {"311299", QDate(1999, 12, 31)}};
    for (const auto& row : dates) {
        NMEA r;
        // The two commas at the end stand for empty fields and bring the sentence to the 11 commas
        // an RMC needs.
        const QString s = QStringLiteral("$GPRMC,081500,V,4807.038,N,01131.000,E,0,0,%1,,").arg(row.date);
        r.setSentence(s);
        ASSERT_EQ(r.parseAvailable(), 1);
        int d = 0, mo = 0, y = 0;
        ASSERT_TRUE(r.fixDateTime(&d, &mo, &y)) << row.date;
        EXPECT_EQ(QDate(y, mo, d), row.expected) << row.date;
        // A null pointer asks just whether there is a value.
        EXPECT_TRUE(r.latitude(nullptr));
    }
}

TEST(NMEATest, EmptyFieldsKeepEarlierValues) {
    NMEA n;
    int sats = 0;
    parse(n, kRMC);
    EXPECT_FALSE(n.satellites(&sats));
    // Position, satellites and other fields are empty here, but the altitude is filled. The
    // position must therefore still be the one from the RMC, and the altitude the new 550.0.
    parse(n, "$GPGGA,123520,,,,,0,,,550.0,M,,M,,");
    EXPECT_FALSE(n.satellites(&sats)) << "a GGA without a readable count";
    double lat = 0, alt = 0;
    ASSERT_TRUE(n.latitude(&lat));
    EXPECT_NEAR(lat, 48.1173, 1e-12);
    ASSERT_TRUE(n.altitude(&alt));
    EXPECT_DOUBLE_EQ(alt, 550.0);
    // The altitude "inf" is refused by itself: the satellite count 08 of the same sentence is
    // taken.
    parse(n, "$GPGGA,123521,4807.038,N,01131.000,E,1,08,0.9,inf,M,46.9,M,,");
    ASSERT_TRUE(n.altitude(&alt));
    EXPECT_DOUBLE_EQ(alt, 550.0) << "a value that is not finite is no value";
    EXPECT_TRUE(n.satellites(&sats));
}

TEST(NMEATest, ValuesOffTheGlobeOrNotFiniteAreRefused) {
    // Each sentence follows the reference GGA and RMC (48.1173 N, 11.5167 E,
    // 41.4848 km/h): a refused value keeps the earlier one, the sentence's
    // other values are still taken.
    const struct {
        const char* sentence;
        // The limits themselves are valid: 9000.000,S is -90 and 18000.000,W is -180, but 91
        // degrees and 180 degrees 1 minute are refused. For the speed the converted value counts:
        // 1e308 * 1.852 exceeds the range of a double, 1e306 * 1.852 does not.
        double lat, lon, kmh;
    } cases[] = {
        {"$GPRMC,123520,A,4807.038,N,01131.000,E,1e308,084.4,230394,003.1,W", 48.1173, 11.0 + 31.0 / 60.0,
         41.4848},
        {"$GPRMC,123520,A,4807.038,N,01131.000,E,1e306,084.4,230394,003.1,W", 48.1173, 11.0 + 31.0 / 60.0,
         1e306 * 1.852},
        {"$GPGGA,123520,9100.000,N,01200.000,E,1,08,0.9,545.4,M,46.9,M,,", 48.1173, 12.0, 41.4848},
        {"$GPGGA,123520,9000.000,S,01200.000,E,1,08,0.9,545.4,M,46.9,M,,", -90.0, 12.0, 41.4848},
        {"$GPGLL,4900.000,N,18001.000,W,225444,A", 49.0, 11.0 + 31.0 / 60.0, 41.4848},
        {"$GPGLL,4900.000,N,18000.000,W,225444,A", 49.0, -180.0, 41.4848},
        {"$GPGLL,4900.000,N,4.37e11,E,225444,A", 49.0, 11.0 + 31.0 / 60.0, 41.4848},
        {"$GPGLL,nan,N,01200.000,E,225444,A", 48.1173, 12.0, 41.4848},
    };
    for (const auto& c : cases) {
        NMEA n;
        // Both are needed for a full set of earlier values, as the speed comes from the RMC alone.
        parse(n, kGGA);
        parse(n, kRMC);
        ASSERT_EQ(parse(n, c.sentence), 1) << c.sentence;
        double lat = 0, lon = 0, kmh = 0;
        // position takes the longitude first, then the latitude.
        ASSERT_TRUE(n.position(&lon, &lat) && n.speed(&kmh));
        EXPECT_NEAR(lat, c.lat, 1e-9) << c.sentence;
        EXPECT_NEAR(lon, c.lon, 1e-9) << c.sentence;
        EXPECT_DOUBLE_EQ(kmh, c.kmh) << c.sentence;
    }
    // A receiver whose first speed is not finite has none.
    NMEA first;
    // With no earlier speed to fall back on, the getter must report none, while the course from
    // the same sentence is there.
    parse(first, "$GPRMC,123520,A,4807.038,N,01131.000,E,1e308,084.4,230394,003.1,W");
    EXPECT_FALSE(first.speed(nullptr));
    EXPECT_TRUE(first.course(nullptr));
}

}  // namespace
