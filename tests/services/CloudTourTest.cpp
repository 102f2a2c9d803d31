// The cloud tour record: its JSON form and the two conversions, against the
// published encoded-polyline example and values worked by hand.
#include "services/CloudTour.h"

#include "app/mapservices/LCBlob.h"
#include "services/JsonText.h"
#include "tests/services/ServicesTestSupport.h"

#include <json/json.h>

#include <memory>

using servicestest::LineTest;

namespace {

// Checks the text helpers and the record's JSON as exact strings first, then the conversions
// between a line and a record, which use the fixture because they build Path objects. A line goes
// through pathToCloudTour into five encoded text columns (positions, residuals, heights, times,
// pulses), and cloudTourToPath turns these back into points. Each column is checked as text, by
// decoding it directly, or by a round trip, so a change in rounding, delta order or the value for
// "nothing" shows up here. The tests share no state and can run in any order.
class CloudTourTest : public LineTest {};

TEST(JsonText, EscapesQuotesBackslashesAndControlCharacters) {
    EXPECT_EQ(jsontext::jsonEscape(QStringLiteral("a\n\"b\\\x01")),
              QStringLiteral("a\\u000a\\\"b\\\\\\u0001"));
    // The member's key is escaped like its value, while letters outside ASCII stay as they are.
    EXPECT_EQ(jsontext::jsonStringMember(QStringLiteral("k\""), QStringLiteral("Straße")),
              QStringLiteral("\"k\\\"\":\"Straße\""));
    // Doubles are shortened: 11.5678912 is written as 11.5679. Whatever is sent this way loses its
    // further digits.
    EXPECT_EQ(jsontext::jsonDoubleMember(QStringLiteral("x"), 11.5678912), QStringLiteral("\"x\":11.5679"));
    EXPECT_EQ(jsontext::jsonIntObject(QStringLiteral("changeDate"), 1), QStringLiteral("{\"changeDate\":1}"));
    // The largest 32-bit unsigned value; written through a signed int it would come out as -1.
    EXPECT_EQ(jsontext::jsonUIntMember(QStringLiteral("t"), 4294967295u), QStringLiteral("\"t\":4294967295"));
}

TEST(CloudTourJson, DefaultRecordInUploadOrder) {
    // Compared as text, not as parsed JSON, so the order of the members counts too. The unset
    // times recorded and changed are written as 0, and no member is left out for being empty.
    EXPECT_EQ(cloudtour::toJson(CloudTour()).toStdString(),
              "{\"notice\":\"\",\"isPublic\":false,\"isFavorite\":false,\"encodedLatLngs\":\"\","
              "\"encodedAltitudes\":\"\",\"encodedTimestamps\":\"\",\"encodedHeartRates\":\"\","
              "\"encodedLatLngsOffset\":\"\",\"tourId\":\"\",\"name\":\"\",\"author\":\"\",\"isOwner\":false,"
              "\"ratingLandscape\":0,\"ratingCondition\":0,\"ratingTechnique\":0,\"ratingAdventure\":0,"
              "\"recorded\":0,\"length\":0,\"countCoordinates\":0,\"minAltitude\":0,\"maxAltitude\":0,"
              "\"bboxNorth\":0,\"bboxEast\":0,\"bboxSouth\":0,\"bboxWest\":0,\"changed\":0,\"guid\":\"\","
              "\"activities\":[]}");
}

TEST(CloudTourJson, ReadsMembersAndTakesWrongTypesAsDefaults) {
    // One input mixes good members with wrong types, null and a number out of range, to show that
    // a bad member falls back alone and does not spoil the others.
    const CloudTour t = cloudtour::fromJson(servicestest::parsedJson(
        "{\"bboxNorth\":47.5,\"bboxEast\":\"x\",\"tourId\":12,\"name\":\"Runde\\n\",\"guid\":null,"
        "\"recorded\":1700000000,\"changed\":\"soon\",\"activities\":[3,\"a\",7],\"length\":12345,"
        "\"minAltitude\":1e12,\"isPublic\":true,\"isOwner\":\"yes\",\"notice\":[1]}"));
    EXPECT_DOUBLE_EQ(t.bboxNorth, 47.5);
    EXPECT_EQ(t.bboxEast, 0.0);
    // A number where a text is expected is not dropped: 12 becomes "12".
    EXPECT_EQ(t.tourId, QStringLiteral("12"));
    EXPECT_EQ(t.name, QStringLiteral("Runde\n"));
    EXPECT_TRUE(t.guid.isEmpty());
    EXPECT_TRUE(t.notice.isEmpty());
    EXPECT_EQ(t.recorded, QDateTime(QDate(2023, 11, 14), QTime(22, 13, 20), Qt::UTC));
    EXPECT_FALSE(t.changed.isValid());
    // The text "a" becomes 0 and keeps its place, so the list stays three long and 7 does not move
    // up.
    EXPECT_EQ(t.activities, (QList<int32_t>{3, 0, 7}));
    EXPECT_EQ(t.length, 12345);
    // 1e12 does not fit into 32 bits and is held at the largest value instead of wrapping round.
    EXPECT_EQ(t.minAltitude, INT32_MAX);
    EXPECT_TRUE(t.isPublic);
    EXPECT_FALSE(t.isOwner);
    // A written record reads back.
    CloudTour w;
    w.name = QStringLiteral("\"Tal\"");
    w.bboxWest = 11.5678912;
    w.activities = {1, -2};
    w.changed = QDateTime::fromSecsSinceEpoch(86400, Qt::UTC);
    const CloudTour r = cloudtour::fromJson(servicestest::parsedJson(cloudtour::toJson(w).toStdString()));
    EXPECT_EQ(r.name, w.name);
    // Equal only to the shortened 11.5679, not to the 11.5678912 that was set: the JSON form is
    // where the digits are lost.
    EXPECT_DOUBLE_EQ(r.bboxWest, 11.5679);
    EXPECT_EQ(r.activities, w.activities);
    EXPECT_EQ(r.changed, w.changed);
}

TEST_F(CloudTourTest, LineToRecordColumns) {
    // The published example of the encoded-polyline format, on positions
    // whole in 0.00001 degree (residual 0), with heights, times and pulses
    // worked by hand: 100 m -> 200 -> "gE", 71.9 -> 71 -> 142 -> "mC".
    Path line(Path::kLine);
    line.setName(QStringLiteral("Beispiel"));
    line.setRemark(QStringLiteral("Notiz"));
    line.setCloudId(QStringLiteral("g-1"));
    // geoPoint takes the longitude first, then the latitude; the encoded column has the latitude
    // first.
    PathPoint a = geoPoint(-120.2, 38.5), b = geoPoint(-120.95, 40.7), c = geoPoint(-126.453, 43.252);
    // Heights are rounded, not cut: 100.4 and 99.6 both become 100, which makes the second delta
    // 0. Pulses are cut, as 71.9 shows.
    a.setHeight(100.4);
    b.setHeight(99.6);
    c.setHeight(0.0);
    a.setDateTime(QDateTime::fromSecsSinceEpoch(1, Qt::UTC));
    a.setPulse(71.9);
    b.setPulse(71.0);
    line.addPoint(a, true);
    line.addPoint(b, true);
    line.addPoint(c, true);

    const CloudTour t = cloudtour::pathToCloudTour(line);
    EXPECT_EQ(t.encodedLatLngs.toStdString(), "_p~iF~ps|U_ulLnnqC_mqNvxq`@");
    // Three points with two numbers each give six zeros, and a zero is encoded as "?" (0 + 63).
    EXPECT_EQ(t.encodedLatLngsOffset.toStdString(), "??????");
    // 100, 100 (delta 0), 0 (delta -100 -> 199 -> "fE").
    EXPECT_EQ(t.encodedAltitudes.toStdString(), "gE?fE");
    // 1 -> "A"; then no time (0: -1 -> "@"), 0 again.
    EXPECT_EQ(t.encodedTimestamps.toStdString(), "A@?");
    // 71, 71, none (-71 -> 141 -> "lC").
    EXPECT_EQ(t.encodedHeartRates.toStdString(), "mC?lC");
    EXPECT_EQ(t.name, QStringLiteral("Beispiel"));
    EXPECT_EQ(t.notice, QStringLiteral("Notiz"));
    EXPECT_EQ(t.guid, QStringLiteral("g-1"));
    EXPECT_DOUBLE_EQ(t.bboxNorth, 43.252);
    EXPECT_DOUBLE_EQ(t.bboxSouth, 38.5);
    // East gets the smallest longitude, west the largest.
    EXPECT_DOUBLE_EQ(t.bboxEast, -126.453);
    EXPECT_DOUBLE_EQ(t.bboxWest, -120.2);
    // The conversion leaves length, countCoordinates and recorded at their defaults, even though
    // the line has three points and the first one has a time.
    EXPECT_EQ(t.length, 0);
    EXPECT_EQ(t.countCoordinates, 0);
    EXPECT_FALSE(t.recorded.isValid());
    EXPECT_LE(qAbs(t.changed.secsTo(QDateTime::currentDateTimeUtc())), 60);
}

TEST_F(CloudTourTest, EmptyLineAndFineResidual) {
    Path empty(Path::kLine);
    const CloudTour e = cloudtour::pathToCloudTour(empty);
    EXPECT_TRUE(e.encodedLatLngs.isEmpty() && e.encodedLatLngsOffset.isEmpty() &&
                e.encodedAltitudes.isEmpty() && e.encodedTimestamps.isEmpty() &&
                e.encodedHeartRates.isEmpty());
    EXPECT_EQ(e.bboxNorth + e.bboxEast + e.bboxSouth + e.bboxWest, 0.0);

    // 48.123456789 is carried as 4812346 and a residual of -32110.
    Path line(Path::kLine);
    line.addPoint(geoPoint(6.0, 48.123456789), true);
    line.addPoint(geoPoint(15.0, 48.0), true);
    const CloudTour t = cloudtour::pathToCloudTour(line);
    // One type serves both columns, since each holds pairs of latitude and longitude in that
    // order.
    LCBlobType type("encodedLatLngsOffset");
    type.addField(LCBlobField("lat", LCBlobField::Int64));
    type.addField(LCBlobField("lng", LCBlobField::Int64));
    LCBlob coarse(type, LCBlobRecord(t.encodedLatLngs.toStdString()));
    LCBlob fine(type, LCBlobRecord(t.encodedLatLngsOffset.toStdString()));
    ASSERT_TRUE(coarse.reload() && fine.reload());
    LCModelData c, f;
    coarse.currentRecord(c);
    fine.currentRecord(f);
    EXPECT_EQ(c.getInt64("lat"), 4812346);
    // The residual counts in units of 1e-10 degree: 48.123456789 - 48.12346 = -0.000003211, which
    // is -32110 units. It is negative because the coarse value was rounded up from 4812345.6789.
    EXPECT_EQ(f.getInt64("lat"), -32110);
    EXPECT_EQ(c.getInt64("lng"), 600000);
    EXPECT_EQ(f.getInt64("lng"), 0);
    EXPECT_DOUBLE_EQ(t.bboxEast, 6.0);
    EXPECT_DOUBLE_EQ(t.bboxWest, 15.0);

    // cloudTourToPath returns a raw pointer that the caller owns.
    std::unique_ptr<Path> back(cloudtour::cloudTourToPath(t));
    ASSERT_EQ(back->pointCount(), 2);
    // The coarse column alone is off by about 3.2e-6 degree, so this tolerance holds only if the
    // residual is added back.
    EXPECT_NEAR(back->point(0)->latitude(), 48.123456789, 1e-10);
    EXPECT_NEAR(back->point(0)->longitude(), 6.0, 1e-10);
}

TEST_F(CloudTourTest, RecordToLine) {
    struct Case {
        const char* what;
        const char* latLngs;
        const char* altitudes;
        const char* times;
        const char* pulses;
        int points;
    } cases[] = {
        {"no positions, whatever else", "", "gE", "A", "mC", 0},
        {"short columns repeat their last record", "_p~iF~ps|U_ulLnnqC_mqNvxq`@", "gE", "A", "mC", 3},
        {"empty columns read as nothing", "_p~iF~ps|U_ulLnnqC", "", "", "", 2},
        {"a position cut off ends the line", "_p~iF~ps|U_ulLnn", "", "", "", 1},
    };
    for (const Case& k : cases) {
        CloudTour t;
        t.name = QStringLiteral("Runde");
        t.notice = QStringLiteral("Bem");
        t.guid = QStringLiteral("77");
        // The residual column stays empty in every case; positions must decode without it.
        t.encodedLatLngs = QString::fromLatin1(k.latLngs);
        t.encodedAltitudes = QString::fromLatin1(k.altitudes);
        t.encodedTimestamps = QString::fromLatin1(k.times);
        t.encodedHeartRates = QString::fromLatin1(k.pulses);
        std::unique_ptr<Path> p(cloudtour::cloudTourToPath(t));
        EXPECT_EQ(p->pathDrawType(), Path::kLine) << k.what;
        EXPECT_EQ(p->name(), QStringLiteral("Runde")) << k.what;
        EXPECT_EQ(p->remark(), QStringLiteral("Bem")) << k.what;
        EXPECT_EQ(p->cloudId(), QStringLiteral("77")) << k.what;
        // Must stop the test here, because the loop below asks for points by index up to this
        // count.
        ASSERT_EQ(p->pointCount(), k.points) << k.what;
        for (int i = 0; i < k.points; ++i) {
            const PathPoint* q = p->point(i);
            // The altitudes stand for all three columns, as a case fills either all of them or
            // none. A new case that mixes them needs a check per column.
            const bool full = *k.altitudes != 0;
            EXPECT_EQ(q->hasHeight(), full) << k.what;
            if (full) {
                // Also holds for the second and third point, for which the columns have no record
                // of their own.
                EXPECT_EQ(q->height(), 100.0) << k.what;
                EXPECT_EQ(q->getDateTime(), QDateTime::fromSecsSinceEpoch(1, Qt::UTC)) << k.what;
                EXPECT_EQ(q->pulse(), 71.0) << k.what;
            }
            EXPECT_EQ(q->getDateTime().isValid(), full) << k.what;
            EXPECT_EQ(q->hasPulse(), full) << k.what;
        }
        if (k.points == 3) {
            // Positions are stored as deltas, so the last point is right only if every delta
            // before it was added up.
            EXPECT_NEAR(p->point(2)->latitude(), 43.252, 1e-9);
            EXPECT_NEAR(p->point(2)->longitude(), -126.453, 1e-9);
        }
    }
}

TEST_F(CloudTourTest, HeightZeroAndEpochTimeAreNotCarried) {
    Path line(Path::kLine);
    PathPoint a = geoPoint(8.0, 47.0);
    // Rounds to 0, the same value a point without a height gets, so it reads back as no height.
    a.setHeight(0.2);
    // A valid time, but its 0 seconds are also what a missing time is written as.
    a.setDateTime(QDateTime::fromSecsSinceEpoch(0, Qt::UTC));
    line.addPoint(a, true);
    PathPoint b = geoPoint(8.1, 47.1);
    b.setHeight(-12.0);
    b.setDateTime(QDateTime(QDate(2024, 5, 1), QTime(10, 0, 0, 700), Qt::UTC));
    b.setPulse(140.0);
    line.addPoint(b, true);
    std::unique_ptr<Path> back(cloudtour::cloudTourToPath(cloudtour::pathToCloudTour(line)));
    ASSERT_EQ(back->pointCount(), 2);
    EXPECT_FALSE(back->point(0)->hasHeight());
    EXPECT_FALSE(back->point(0)->getDateTime().isValid());
    EXPECT_FALSE(back->point(0)->hasPulse());
    EXPECT_FALSE(back->point(1)->hasHeight());
    // The 700 ms are cut off, not rounded up to the next second.
    EXPECT_EQ(back->point(1)->getDateTime(), QDateTime(QDate(2024, 5, 1), QTime(10, 0, 0), Qt::UTC));
    // The point before has no pulse and is written as 0, so the 140 comes back from a delta
    // against that 0.
    EXPECT_EQ(back->point(1)->pulse(), 140.0);
}

}  // namespace
