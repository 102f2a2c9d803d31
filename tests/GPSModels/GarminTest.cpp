// The Garmin model against a scripted transport: the blocks it builds byte
// for byte, the parts of over-long tracks and routes, the order in which it
// tries the addresses, and blocks from the unit that are short or damaged.
#include "GPSModels/GarminGPS.h"

#include <gtest/gtest.h>

#include <ctime>
#include <map>
#include <memory>
#include <set>

#include "GPSModels/GarminBlocks.h"

namespace {

// Fields each ended by NUL, as the blocks hold them.
QByteArray fields(std::initializer_list<const char*> list) {
    QByteArray b;
    for (const char* f : list) {
        // An empty string adds nothing here, so its field is just the NUL added next;
        // fields({"100", ""}) gives the five bytes 1 0 0 NUL NUL. Such empty fields are the end
        // marks of the blocks.
        b += f;
        b += '\0';
    }
    return b;
}

// Takes a block apart into the fields that fields() would join. Every NUL ends a field, so
// QByteArray::split leaves one empty piece more than there are fields.
QList<QByteArray> split(const QByteArray& block) {
    QList<QByteArray> f = block.split('\0');
    f.removeLast();  // after the final NUL
    return f;
}

// Blocks scripted per address; every call and written block is recorded.
class FakeTransport : public GarminTransport {
public:
    // Keyed by address. An address without an entry gives a null pointer, while an entry holding
    // an empty array gives a pointer and length 0, so tests can tell "no unit" from "empty block".
    std::map<int, QByteArray> tracks, routes, waypoints;
    signed char drive = 0;
    std::set<int> accepting;  // addresses whose writes succeed
    // Entries are "find" or a kind and an address, such as "wp -1". Reads and writes share the
    // same form, so comparing the whole vector checks the order of the attempts.
    std::vector<QString> calls;
    std::vector<std::pair<int, QByteArray>> written;
    // Tests compare this with the number of blocks handed out, to see that the model gives back
    // each one, also after a failed parse.
    int freed = 0;

    signed char grm_find_drive() override {
        calls.push_back(QStringLiteral("find"));
        return drive;
    }
    const char* grm_read_tr3(int a, qsizetype* n) override { return read("tr", tracks, a, n); }
    const char* grm_read_rte(int a, qsizetype* n) override { return read("rte", routes, a, n); }
    const char* grm_read_wp(int a, qsizetype* n) override { return read("wp", waypoints, a, n); }
    int grm_write_tr(int a, const char* b, qsizetype n) override { return write("tr", a, b, n); }
    int grm_write_rte(int a, const char* b, qsizetype n) override { return write("rte", a, b, n); }
    int grm_write_wp(int a, const char* b, qsizetype n) override { return write("wp", a, b, n); }
    void grm_free(const char* block) override {
        ++freed;
        // Pairs with the new[] in read(); the two must stay the same kind of allocation.
        delete[] block;
    }

private:
    const char* read(const char* kind, const std::map<int, QByteArray>& blocks, int address, qsizetype* n) {
        calls.push_back(QStringLiteral("%1 %2").arg(QLatin1String(kind)).arg(address));
        const auto it = blocks.find(address);
        // The call is already recorded at this point, so a failed attempt still shows in the
        // order. The length is left untouched.
        if (it == blocks.end()) return nullptr;
        // A copy of exactly the block's length, so reading past it is caught.
        char* copy = new char[size_t(std::max<qsizetype>(1, it->second.size()))];
        std::memcpy(copy, it->second.constData(), size_t(it->second.size()));
        *n = it->second.size();
        return copy;
    }
    // Records the attempt first and keeps the block only if the address accepts. A refused write
    // thus appears in calls but not in written.
    int write(const char* kind, int address, const char* block, qsizetype n) {
        calls.push_back(QStringLiteral("%1 %2").arg(QLatin1String(kind)).arg(address));
        if (!accepting.count(address)) return 0;
        // QByteArray copies the n bytes, NULs included, so the record does not depend on the
        // buffer of the caller.
        written.emplace_back(address, QByteArray(block, n));
        return 1;
    }
};

// The model owns the transport through the unique_ptr, and fake is a second, plain pointer for
// scripting it. It is valid as long as the model keeps the transport, and a test must not delete
// it.
class GarminTest : public ::testing::Test {
protected:
    // Members are initialised in the order of their declaration, so fake must stay declared before
    // model: the model's initialiser reads it. Port 3 makes 3 the first address that the tests
    // expect.
    GarminTest() : fake(new FakeTransport), model(std::unique_ptr<GarminTransport>(fake)) { model.port = 3; }
    FakeTransport* fake;
    GarminGPS model;
};

// Point i has longitude i, latitude 10 + i and altitude 100 + i, so point 4 goes out as 4, 14,
// 104. The first number of a point is its index, which lets the split tests tell where a part
// starts. With n = 0 the track has a name and no points.
GPSTrack lineTrack(const QString& name, int n) {
    GPSTrack t(name);
    for (int i = 0; i < n; ++i) t.addPoint(GPSTrackPoint(i, 10 + i, 100 + i));
    return t;
}

TEST_F(GarminTest, AnswersTheCapabilityQueries) {
    EXPECT_EQ(model.deviceName(), QStringLiteral("Garmin GPS"));
    EXPECT_EQ(model.connectionType, 2);  // a transport that reaches serial units
    EXPECT_TRUE(model.supportsSerialConnection());
    // The program's own transport reaches units on a drive only: USB, and a
    // stored serial connection reads as USB.
    GarminGPS drive;
    EXPECT_EQ(drive.connectionType, 1);
    EXPECT_FALSE(drive.supportsSerialConnection());
    EXPECT_TRUE(model.canSendTracks());
    EXPECT_TRUE(model.canSendRoutes());
    EXPECT_TRUE(model.canSendWaypoints());
    EXPECT_TRUE(model.canSplitTracks());
    EXPECT_FALSE(model.canCountTracks()) << "a transport of text blocks only";
    EXPECT_TRUE(drive.canCountTracks());
    EXPECT_FALSE(model.canLoadSingleTrack());
    EXPECT_FALSE(model.canNameRoutes());
    EXPECT_FALSE(model.canLoadSingleRoute());
    EXPECT_FALSE(model.canLoadSingleWaypoint());
    EXPECT_TRUE(model.supportsUSBConnection());
    EXPECT_TRUE(model.supportsTracking());
    EXPECT_EQ(model.routeCount(), -1);
    // Checked before loadRoute() sets an error: none of the queries above, not even the route
    // count of -1, may leave one behind.
    EXPECT_TRUE(model.lastError.isEmpty());
    GPSRoute r;
    EXPECT_FALSE(model.loadRoute(0, r));
    EXPECT_EQ(model.takeErrorText(), QStringLiteral("Es kann keine einzelne Route geladen werden."));
}

TEST_F(GarminTest, BlocksAreBuiltByteForByte) {
    fake->accepting = {3};
    // Five points at a limit of 3 become points 0 to 2 and 2 to 4. Point 2 is sent twice, so that
    // the line has no gap between "Weg" and "Weg1".
    model.maxTrackPoints = 3;
    ASSERT_TRUE(model.sendTrack(lineTrack(QStringLiteral("Weg"), 5)));
    // Two edge cases of names: the first is cut to its first 13 characters, "Rundwanderung", and
    // the empty one becomes "Track". The second track has no points, so the end mark of its points
    // follows its name directly.
    ASSERT_TRUE(
        model.sendTracks({lineTrack(QStringLiteral("Rundwanderung Nord"), 1), lineTrack(QString(), 0)}));

    // Three points at a limit of 2 give Start, WP1 and then WP1, Ziel. The nameless point is
    // numbered by its place in the whole route: in the second part it comes first and is still
    // WP1.
    model.maxRoutePoints = 2;
    GPSRoute route(QStringLiteral("Tour"));
    route.addWaypoint(GPSWaypoint(QStringLiteral("Start"), 11.5, 48.25));
    route.addWaypoint(GPSWaypoint(QString(), -0.125, 51.5));
    route.addWaypoint(GPSWaypoint(QStringLiteral("Ziel"), 7, -33));
    ASSERT_TRUE(model.sendRoute(route));

    // Elements 1 and 2 stay default-constructed and go out as WP1 and WP2 with zeros, so the
    // number in a made-up name is the index in the list.
    std::vector<GPSWaypoint> wps(4);
    // The umlaut must go out as the single byte 0xFC, which is Latin-1; UTF-8 would take two
    // bytes.
    wps[0] = GPSWaypoint(QStringLiteral("Hütte"), 11.5, 48.25, 1234.5);
    wps[3] = GPSWaypoint(QString(), -3, 4);  // no altitude flag: its value goes out
    ASSERT_TRUE(model.sendWaypoints(wps));
    // An empty list is still sent, as a block of the version and the end mark. An empty list of
    // tracks, in contrast, is refused.
    ASSERT_TRUE(model.sendWaypoints({}));

    const QByteArray expected[] = {
        fields({"100",        "Weg",        "0.000000",  "10.000000",  "100.000000", "1.000000",
                "11.000000",  "101.000000", "2.000000",  "12.000000",  "102.000000", "",
                "Weg1",       "2.000000",   "12.000000", "102.000000", "3.000000",   "13.000000",
                "103.000000", "4.000000",   "14.000000", "104.000000", "",           ""}),
        fields({"100", "Rundwanderung", "0.000000", "10.000000", "100.000000", "", "Track", "", ""}),
        fields({"100",        "Tour",      "Start",     "11.500000", "48.250000", "0",
                "WP1",        "-0.125000", "51.500000", "0",         "",          "Tour1",
                "WP1",        "-0.125000", "51.500000", "0",         "Ziel",      "7.000000",
                "-33.000000", "0",         "",          ""}),
        fields({"100", "H\xfctte", "11.500000", "48.250000", "1234.500000", "WP1", "0.000000", "0.000000",
                "0.000000", "WP2", "0.000000", "0.000000", "0.000000", "WP3", "-3.000000", "4.000000",
                "0.000000", ""}),
        fields({"100", ""}),
    };
    // Five sends must give five blocks: the parts of a split track or route travel in one block,
    // not one write each. The assertion also keeps the loop from indexing past what was written.
    ASSERT_EQ(fake->written.size(), std::size(expected));
    for (size_t i = 0; i < std::size(expected); ++i) {
        EXPECT_EQ(fake->written[i].second, expected[i]) << i;
        EXPECT_EQ(fake->written[i].first, 3);
    }
}

// Each part starts at the last point of the one before, so the start advances by limit - 1: 1201
// points at 500 start at 0, 499 and 998, and the last part holds 1201 - 998 = 203. Without
// splitting, the track is cut at the limit. A limit of 0 or less means no limit. A limit of 1
// leaves no room for a shared point, so the start advances by 1.
TEST(GarminBlocksTest, OverLongTracksAndRoutesSplitWithSharedJoints) {
    struct Case {
        int points, limit;
        bool split;
        QString name;
        std::vector<std::pair<QString, int>> parts;  // name and first point
        std::vector<int> sizes;
    };
    const Case cases[] = {
        {1201,
         500,
         true,
         "Wanderung",
         {{"Wanderung", 0}, {"Wanderung1", 499}, {"Wanderung2", 998}},
         {500, 500, 203}},
        {1201, 500, false, "Wanderung", {{"Wanderung", 0}}, {500}},
        {1201, 0, true, "Wanderung", {{"Wanderung", 0}}, {1201}},
        {1201, -5, false, "Wanderung", {{"Wanderung", 0}}, {1201}},
        {500, 500, true, "Wanderung", {{"Wanderung", 0}}, {500}},
        {3, 1, true, "Einzeln", {{"Einzeln", 0}, {"Einzeln1", 1}, {"Einzeln2", 2}}, {1, 1, 1}},
    };
    for (const Case& c : cases) {
        const QList<QByteArray> f =
            split(GarminBlocks::tracksBlock({lineTrack(c.name, c.points)}, c.limit, c.split));
        // Field 0 is the version; at then walks over the parts and stands on a part's name at the
        // top of the loop.
        qsizetype at = 1;
        for (size_t k = 0; k < c.parts.size(); ++k) {
            ASSERT_LT(at, f.size());
            EXPECT_EQ(QString::fromLatin1(f[at]), c.parts[k].first) << c.points << " " << c.limit;
            EXPECT_EQ(f[at + 1], QByteArray::number(c.parts[k].second) + ".000000");
            int n = 0;
            // Steps from the name to the first point and then three fields at a time, until an
            // empty field stands where a longitude would be. That is the end of the points, which
            // the ++at below skips.
            for (++at; !f[at].isEmpty(); at += 3) ++n;
            EXPECT_EQ(n, c.sizes[k]) << c.points << " " << c.limit << " part " << k;
            ++at;
        }
        // Catches parts too many. For 3 points at limit 1 there are 1 + 3 * 5 + 1 = 17 fields, and
        // at must stop at 16.
        EXPECT_EQ(at, f.size() - 1);  // only the block's end remains
    }
}

// In a track name the number takes the place of the tail, so that the result keeps to 13
// characters: 12 + "1", or 11 + "10". In a route name the number goes in after the first 12
// characters in place of the 13th, and the rest follows: "Radweg Nordost" loses its "s" and
// becomes "Radweg Nordo1t". A two-digit number makes such a name longer.
TEST(GarminBlocksTest, PartNames) {
    const struct {
        bool route;
        const char* name;
        int k;
        const char* expected;
    } cases[] = {
        {false, "Rundwanderung", 1, "Rundwanderun1"},
        {false, "Rundwanderung", 10, "Rundwanderu10"},
        {false, "Wanderung", 2, "Wanderung2"},
        {true, "Tour", 1, "Tour1"},  // short route names are told apart too
        {true, "Tour", 12, "Tour12"},
        {true, "Zwoelf Zeich", 1, "Zwoelf Zeich1"},
        {true, "Radweg Nordost", 1, "Radweg Nordo1t"},
        {true, "Radweg Nordost", 2, "Radweg Nordo2t"},
        {true, "Radweg Nordost", 10, "Radweg Nordo10t"},
    };
    for (const auto& c : cases) {
        const QString n = c.route ? GarminBlocks::routePartName(QString::fromUtf8(c.name), c.k)
                                  : GarminBlocks::trackPartName(QString::fromUtf8(c.name), c.k);
        EXPECT_EQ(n, QString::fromUtf8(c.expected));
    }

    // The eleventh part of a cut track name, and a route of 250 at 100.
    const QList<QByteArray> t =
        split(GarminBlocks::tracksBlock({lineTrack(QStringLiteral("Rundwanderung Nord"), 12)}, 2, true));
    QList<QByteArray> names;
    // Twelve points at a limit of 2 advance by one point per part, which gives 11 parts of 1 + 2 *
    // 3 + 1 = 8 fields. The bound leaves out the block's end at index 89.
    for (qsizetype i = 1; i < t.size() - 1; i += 8) names.push_back(t[i]);  // name, 2 points, end
    ASSERT_EQ(names.size(), 11);
    EXPECT_EQ(names[0], QByteArray("Rundwanderung"));
    EXPECT_EQ(names[1], QByteArray("Rundwanderun1"));
    EXPECT_EQ(names[10], QByteArray("Rundwanderu10"));

    GPSRoute tour(QStringLiteral("Radweg Nordost"));
    // The longitude is the index, so the first point of a part shows where it starts.
    for (int i = 0; i < 250; ++i) tour.addWaypoint(GPSWaypoint(QStringLiteral("P"), i, 1));
    const QList<QByteArray> r = split(GarminBlocks::routesBlock({tour}, 100, true));
    // The first part keeps the full 14 characters; route names are not cut to 13 as track names
    // are.
    EXPECT_EQ(r[1], QByteArray("Radweg Nordost"));
    // A full part takes a name, 100 points of 4 fields and an end mark, 402 fields in all. After
    // the version at 0, the parts start at 1, 403 and 805.
    EXPECT_EQ(r[1 + 1 + 400 + 1], QByteArray("Radweg Nordo1t"));
    EXPECT_EQ(r[1 + 1 + 400 + 1 + 1], QByteArray("P"));
    EXPECT_EQ(r[1 + 1 + 400 + 1 + 2], QByteArray("99.000000"));
    EXPECT_EQ(r[2 * (1 + 400 + 1) + 1], QByteArray("Radweg Nordo2t"));
    // The parts start at points 0, 99 and 198, so the last holds 52. Added to their points are
    // three names, three end marks, the version and the block's end.
    EXPECT_EQ(r.size(), 3 * 2 + (100 + 100 + 52) * 4 + 2);
}

TEST_F(GarminTest, ReadsTryThePortThenMinusOneThenTheDrive) {
    const QByteArray block = fields({"100", "A", "1.5", "2.5", "3", ""});
    struct Case {
        int answering;
        signed char drive;
        std::vector<QString> calls;
    };
    const Case cases[] = {
        {3, 0, {"wp 3"}},
        {-1, 0, {"wp 3", "wp -1"}},
        {7, 7, {"wp 3", "wp -1", "find", "wp 7"}},
        {99, 0, {"wp 3", "wp -1", "find"}},  // a drive of 0 is not read
    };
    for (const Case& c : cases) {
        fake->calls.clear();
        // Replaces the whole map, so exactly one address answers in each case. Address 99 is one
        // that the model does not try, which stands for no unit at all.
        fake->waypoints = {{c.answering, block}};
        fake->drive = c.drive;
        // The caller owns the vector that the load functions return, hence the unique_ptr here and
        // in the other tests.
        std::unique_ptr<std::vector<GPSWaypoint>> w(model.loadAllWaypoints());
        EXPECT_EQ(fake->calls, c.calls);
        if (c.answering == 99) {
            EXPECT_EQ(w, nullptr);
            EXPECT_EQ(model.takeErrorText(), QStringLiteral("Es wurde kein Garmin-GPS gefunden."));
        } else {
            ASSERT_NE(w, nullptr);
            ASSERT_EQ(w->size(), 1u);
            EXPECT_EQ(w->at(0).comment(), QStringLiteral("A"));
            EXPECT_DOUBLE_EQ(w->at(0).altitude, 3);
        }
    }
    // Three of the four cases handed out a block; the failed one had nothing to free.
    EXPECT_EQ(fake->freed, 3);
}

// Unlike reading, writing asks for the drive before the first attempt, and tries it last even when
// it is 0.
TEST_F(GarminTest, WritesTryThePortMinusOneAndEvenDriveZero) {
    fake->drive = 0;
    EXPECT_FALSE(model.sendWaypoints({GPSWaypoint(QStringLiteral("A"), 1, 2)}));
    EXPECT_EQ(fake->calls, (std::vector<QString>{"find", "wp 3", "wp -1", "wp 0"}));
    EXPECT_EQ(model.takeErrorText(), QStringLiteral("Es wurde kein Garmin-GPS gefunden."));

    fake->calls.clear();
    fake->accepting = {0};
    EXPECT_TRUE(model.sendRoutes({}));
    EXPECT_EQ(fake->calls.back(), QStringLiteral("rte 0"));

    // When no address accepts, routes and tracks report their own transfer error, while waypoints
    // above report that no unit was found.
    fake->accepting.clear();
    EXPECT_FALSE(model.sendRoutes({}));
    EXPECT_EQ(model.takeErrorText(), QStringLiteral("Die Routen konnten nicht übertragen werden."));
    EXPECT_FALSE(model.sendTrack(lineTrack(QStringLiteral("T"), 2)));
    EXPECT_EQ(model.takeErrorText(), QStringLiteral("Die Tracks konnten nicht übertragen werden."));
    // Emptied so that the check below proves that an empty list of tracks is refused before the
    // transport is asked for anything, even the drive.
    fake->calls.clear();
    EXPECT_FALSE(model.sendTracks({}));
    EXPECT_EQ(model.takeErrorText(), QStringLiteral("Keine Tracks zum Übertragen ausgewählt."));
    EXPECT_TRUE(fake->calls.empty());
}

// Each point has seven fields: date, time, longitude, latitude, altitude, heart rate and cadence.
// A heart rate of 0 or -1 counts as absent, and so does a cadence of 255, while 254 is a real
// value. An empty field in place of a date ends the points, so "Leer" is read as a track without
// points and is kept.
TEST_F(GarminTest, TrackPointsFromTheUnit) {
    fake->tracks[3] =
        fields({"300",      "Morgenrunde", "20240229", "235959", "11.5", "48.25", "520.5", "0",        "255",
                "20240301", "000000",      "11.6",     "48.3",   "521",  "72",    "90",    "2024xx01", "0000",
                "11.7",     "48.35",       "522",      "-1",     "254",  "",      "Leer",  "",         ""});
    std::unique_ptr<std::vector<GPSTrack>> tracks(model.loadAllTracks());
    ASSERT_NE(tracks, nullptr);
    ASSERT_EQ(tracks->size(), 2u);
    EXPECT_TRUE(tracks->at(1).points.empty());
    const auto& p = tracks->at(0).points;
    ASSERT_EQ(p.size(), 3u);
    EXPECT_DOUBLE_EQ(p[0].longitude, 11.5);
    EXPECT_DOUBLE_EQ(p[0].latitude, 48.25);
    EXPECT_DOUBLE_EQ(p[0].altitude, 520.5);
    ASSERT_TRUE(p[0].hasTime);
    EXPECT_EQ(p[0].time(), QDateTime(QDate(2024, 2, 29), QTime(23, 59, 59)));
    EXPECT_FALSE(p[0].hasHeartRate);
    EXPECT_FALSE(p[0].hasCadence);
    EXPECT_TRUE(p[1].hasHeartRate);
    EXPECT_DOUBLE_EQ(p[1].heartRate, 72);
    EXPECT_TRUE(p[1].hasCadence);
    EXPECT_DOUBLE_EQ(p[1].cadence, 90);
    // An unreadable date costs the point only its time; the position and the cadence stay.
    EXPECT_FALSE(p[2].hasTime);  // fields that are no date and time
    EXPECT_FALSE(p[2].hasHeartRate);
    EXPECT_TRUE(p[2].hasCadence);
    EXPECT_EQ(fake->freed, 1);
}

TEST(GarminBlocksTest, TrackTimesAreLocalAcrossSummerTimeChanges) {
    // Kept to restore the environment for later tests. A null array means that the variable was
    // not set, which differs from set but empty.
    const QByteArray oldTz = qgetenv("TZ");
    qputenv("TZ", "Europe/Berlin");
    // Makes the C library read TZ again; changing the variable alone need not affect conversions
    // to local time.
    tzset();
    // 2 a.m. on 31 March 2024 jumps to 3 a.m. in Berlin, so the first two times are one second
    // apart. On 27 October, 02:30 occurs twice, and the result must be the same choice that
    // QDateTime makes.
    const char* times[][2] = {{"20240331", "015959"}, {"20240331", "030000"}, {"20240331", "033000"},
                              {"20241027", "023000"}, {"20241027", "031500"}, {"20240715", "120000"}};
    QByteArray block = fields({"300", "T"});
    // Blocks can be put together piece by piece, since each field brings its own NUL.
    for (const auto& t : times) block += fields({t[0], t[1], "1", "2", "3", "0", "0"});
    block += fields({"", ""});
    std::vector<GPSTrack> tracks;
    ASSERT_EQ(GarminBlocks::readTracks(block.constData(), block.size(), tracks),
              GarminBlocks::ReadResult::Ok);
    ASSERT_EQ(tracks.at(0).points.size(), std::size(times));
    for (size_t i = 0; i < std::size(times); ++i) {
        const QDateTime expected(
            QDate::fromString(QString::fromLatin1(times[i][0]), QStringLiteral("yyyyMMdd")),
            QTime::fromString(QString::fromLatin1(times[i][1]), QStringLiteral("hhmmss")));
        const QDateTime got = tracks[0].points[i].time();
        // The instant, the clock time and the offset are compared separately: a wrong offset could
        // otherwise hide behind a right clock time.
        EXPECT_EQ(got.toMSecsSinceEpoch(), expected.toMSecsSinceEpoch()) << i;
        EXPECT_EQ(got.time(), expected.time()) << i;
        EXPECT_EQ(got.offsetFromUtc(), expected.offsetFromUtc()) << i;
    }
    // The comparisons above would hold in any zone, since both sides use the same one. Only the
    // fixed offsets of one hour in winter and two in summer show that Berlin is being used.
    EXPECT_EQ(tracks[0].points[0].time().offsetFromUtc(), 3600);  // the zone is in effect
    EXPECT_EQ(tracks[0].points[5].time().offsetFromUtc(), 7200);
    // Where local time is UTC, the times are UTC times.
    qputenv("TZ", "UTC");
    tzset();
    // With the first result gone, at(0) below can only come from the second read.
    tracks.clear();
    ASSERT_EQ(GarminBlocks::readTracks(block.constData(), block.size(), tracks),
              GarminBlocks::ReadResult::Ok);
    const QDateTime noon = tracks.at(0).points.at(5).time();
    EXPECT_EQ(noon, QDateTime(QDate(2024, 7, 15), QTime(12, 0), Qt::UTC));
    EXPECT_EQ(noon.timeSpec(), Qt::UTC);
    if (oldTz.isNull())
        qunsetenv("TZ");
    else
        qputenv("TZ", oldTz);
    tzset();
}

// A damaged block is rejected as a whole, with no partial result. An "x" as longitude makes the
// block incomplete, unlike a bad date. An empty version field means no tracks or no routes, but
// for waypoints it is an unreadable version. Track blocks of version 100, which the model writes
// itself, are not read back.
TEST_F(GarminTest, DamagedOrEmptyBlocksGiveNothing) {
    const QString incomplete = QStringLiteral("Die Daten des Garmin-GPS sind unvollständig.");
    const QString version = QStringLiteral("Diese Version des Garmin-Protokolls kann nicht gelesen werden.");
    const QByteArray whole = fields({"300", "T", "20240101", "120000", "1", "2", "3", "0", "0", "", ""});
    const struct {
        QByteArray block;
        QString error;
    } trackCases[] = {
        {whole.left(whole.size() - 1), incomplete},  // the block's end is missing
        {whole.left(whole.size() - 2), incomplete},  // the points' end too
        {whole.left(20), incomplete},                // cut inside a point
        {QByteArray("300"), incomplete},             // not even the version ended
        {QByteArray(), incomplete},
        {fields({"300", "T", "20240101", "120000", "x", "2", "3", "0", "0", "", ""}), incomplete},
        {fields({"", ""}), QStringLiteral("Es wurden keine Tracks auf dem Gerät gefunden.")},
        {fields({"100", ""}), version},
    };
    for (const auto& c : trackCases) {
        // The block of no bytes still comes with a valid pointer, so it must be reported as
        // incomplete and not as a missing unit.
        fake->tracks[3] = c.block;
        EXPECT_EQ(std::unique_ptr<std::vector<GPSTrack>>(model.loadAllTracks()), nullptr) << c.block.size();
        EXPECT_EQ(model.takeErrorText(), c.error);
    }
    // Damaged blocks have to be freed as well, the empty one included.
    EXPECT_EQ(fake->freed, int(std::size(trackCases)));

    // The block stops after a complete point, without the end of the points or of the block, and
    // that is enough to reject it.
    fake->routes[3] = fields({"100", "R", "A", "1", "2", "0"});
    EXPECT_EQ(std::unique_ptr<std::vector<GPSRoute>>(model.loadAllRoutes()), nullptr);
    EXPECT_EQ(model.takeErrorText(), incomplete);
    fake->routes[3] = fields({""});
    EXPECT_EQ(std::unique_ptr<std::vector<GPSRoute>>(model.loadAllRoutes()), nullptr);
    EXPECT_EQ(model.takeErrorText(), QStringLiteral("Es wurden keine Routen auf dem Gerät gefunden."));
    fake->waypoints[3] = fields({""});
    EXPECT_EQ(std::unique_ptr<std::vector<GPSWaypoint>>(model.loadAllWaypoints()), nullptr);
    EXPECT_EQ(model.takeErrorText(), version);

    // An unreadable altitude in a route is no damage: the point stays and merely has no altitude.
    fake->routes[3] = fields({"100", "R", "A", "1", "2", "0", "B", "3", "4", "x", "", ""});
    std::unique_ptr<std::vector<GPSRoute>> routes(model.loadAllRoutes());
    ASSERT_NE(routes, nullptr);
    ASSERT_EQ(routes->at(0).points.size(), 2u);
    EXPECT_EQ(routes->at(0).points[1].name(), QStringLiteral("B"));
    EXPECT_FALSE(routes->at(0).points[1].hasAltitude);
}

// Built without a transport argument, the model uses the program's own. Reading tracks and sending
// a waypoint must then both end in the ordinary error text.
TEST(GarminTransportTest, TheProgramsTransportFindsNoUnit) {
    GarminGPS model;
    EXPECT_EQ(std::unique_ptr<std::vector<GPSTrack>>(model.loadAllTracks()), nullptr);
    EXPECT_EQ(model.takeErrorText(), QStringLiteral("Es wurde kein Garmin-GPS gefunden."));
    EXPECT_FALSE(model.sendWaypoint(GPSWaypoint(QStringLiteral("A"), 1, 2)));
    EXPECT_EQ(model.takeErrorText(), QStringLiteral("Es wurde kein Garmin-GPS gefunden."));
}

}  // namespace
