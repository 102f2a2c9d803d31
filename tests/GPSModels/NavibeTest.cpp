// The Navibe transfers against the unit emulator in process: command
// framing, tracks split at the unit's marks, the 99 route slots, the four
// waypoints, and every fault the emulator can inject.
#include "GPSModels/GPSNavibe.h"

#include <gtest/gtest.h>

#include <QFileInfo>
#include <QProcess>

#include <memory>

#include "NavibeEmulator.h"
#include "tests/support/TestData.h"

namespace {

using Fault = NavibeEmulator::Fault;

// The emulator as the port: what the host writes is answered at once; a
// read with nothing waiting is a read time-out.
class EmulatorLink : public SerialLink {
public:
    // Each opening of the port makes a new link to the same unit. Dropping waiting output here
    // keeps a late or broken reply to an earlier command from being read as the answer to the next
    // one.
    explicit EmulatorLink(NavibeEmulator& unit) : unit_(unit) { unit_.clearOutput(); }
    // Returns 1 with a byte, or 0 at once when the unit has nothing to say. The waiting for a
    // reply is thus left to the caller's reply windows.
    int readByte(char* out) override {
        if (!unit_.hasOutput()) return 0;
        *out = unit_.takeByte();
        return 1;
    }
    qint64 write(const char* data, qint64 size) override {
        unit_.write(data, size_t(size));
        return size;
    }

private:
    // Not owned. The unit must outlive every link, as its track, slots and faults have to survive
    // a reopened port.
    NavibeEmulator& unit_;
};

// Gives each test a fresh unit and a model whose opener leads to it. Tests set up the unit, run a
// transfer on the model, then look at the result, at what the unit stored and at the commands it
// received.
class NavibeTest : public ::testing::Test {
protected:
    NavibeTest() {
        // Short windows: a silent unit costs 50 ms per attempt, not 100 or 300.
        model.timing = NavibeTiming{50, 50, 50};
        // Replaces the serial port layer, so no device or port map is needed. The port parameters
        // are ignored, and refused openings are counted as well.
        model.opener = [this](int, int, int) -> std::unique_ptr<SerialLink> {
            ++opens;
            if (refuseOpen) return nullptr;
            return std::make_unique<EmulatorLink>(unit);
        };
    }

    // The commands of one kind the unit received ("$BG728,1,15," ...).
    int commandsStartingWith(const std::string& head) const {
        // Counts over everything received since the unit was made or the list was last cleared.
        // Tests that count per transfer clear unit.received first.
        int n = 0;
        // rfind with position 0 can match just at the start, which makes it a prefix test. End the
        // head with ',' or '*' where a longer number could follow: "1,15,1" would count slots 10
        // to 19 too.
        for (const std::string& c : unit.received) n += c.rfind(head, 0) == 0;
        return n;
    }

    // Declared before the model so that it is destroyed after it; links made by the opener refer
    // to it.
    NavibeEmulator unit;
    GPSNavibe model;
    int opens = 0;
    bool refuseOpen = false;
};

TEST(NavibeLinkTest, CommandsCarryTwoLowerCaseChecksumDigits) {
    // The checksum is the XOR of the characters between '$' and '*'. A comma before the '*' is
    // part of it: "BG728,0,16" gives 0f, and the comma (2c) turns that into 23. The second case
    // shows that a small value keeps its leading zero, 0d.
    EXPECT_EQ(NavibeLink::framed("$BG728,0,16,*"), QByteArray("$BG728,0,16,*23\r\n"));
    EXPECT_EQ(NavibeLink::framed("$BG728,0,14*"), QByteArray("$BG728,0,14*0d\r\n"));
    EXPECT_EQ(NavibeLink::framed("$BG728,0,17,2*"), QByteArray("$BG728,0,17,2*10\r\n"));
}

TEST(NavibeLinkTest, ReplyChecksumsAreCheckedWhenPresent) {
    // The command name counts as a field and the checksum does not: "$BG728", "0", "16" and "5"
    // make four.
    EXPECT_EQ(NavibeLink::replyFields("$BG728,0,16,5*16").size(), 4);
    EXPECT_EQ(NavibeLink::replyFields("$BG728,0,14*0D").size(), 3);  // either case
    EXPECT_EQ(NavibeLink::replyFields("$BG728,0,16,5").size(), 4);   // none given
    // An empty list is how a refused reply is told: a wrong value, a single digit and characters
    // that are not hexadecimal digits all end there, and no field of such a reply is used.
    EXPECT_TRUE(NavibeLink::replyFields("$BG728,0,16,5*17").isEmpty());
    EXPECT_TRUE(NavibeLink::replyFields("$BG728,0,16,5*2").isEmpty());
    EXPECT_TRUE(NavibeLink::replyFields("$BG728,0,16,5*zz").isEmpty());
}

TEST(NavibeLinkTest, CoordinatesGoOutWithSixSignificantDigits) {
    // Six significant digits leave four decimals below 100 degrees but three from 100 on, so
    // 120.12345 goes out as 120.123. Code that compares a stored position with the original has to
    // allow for this.
    EXPECT_EQ(NavibeLink::coordinateText(48.123456), QByteArray("48.1235"));
    EXPECT_EQ(NavibeLink::coordinateText(120.12345), QByteArray("120.123"));
    EXPECT_EQ(NavibeLink::coordinateText(-11.5), QByteArray("-11.5"));
    // 99 and 199 are the latitude and longitude of an empty slot and must go out as plain whole
    // numbers.
    EXPECT_EQ(NavibeLink::coordinateText(99), QByteArray("99"));
    EXPECT_EQ(NavibeLink::coordinateText(199), QByteArray("199"));
}

TEST_F(NavibeTest, AnswersTheCapabilityQueries) {
    EXPECT_EQ(model.deviceName(), QStringLiteral("Navibe GPS"));
    EXPECT_EQ(model.baud, 115200);
    EXPECT_EQ(model.connectionType, 2);
    EXPECT_FALSE(model.canTestPort());
    EXPECT_FALSE(model.canSearchPorts());
    EXPECT_TRUE(model.supportsTracks());
    EXPECT_TRUE(model.canCountTracks());
    EXPECT_FALSE(model.canLoadSingleTrack());
    EXPECT_FALSE(model.canSendTracks());
    EXPECT_TRUE(model.canLoadSingleRoute());
    EXPECT_TRUE(model.canSendRoutes());
    EXPECT_FALSE(model.canCountRoutes());
    EXPECT_TRUE(model.supportsWaypoints());
    EXPECT_FALSE(model.canCountWaypoints());
    // Goes with canCountWaypoints being false: -1 tells that the number is not known, where 0
    // would claim an empty unit.
    EXPECT_EQ(model.waypointCount(), -1);
    EXPECT_TRUE(model.canSendWaypoints());
    EXPECT_FALSE(model.supportsUSBConnection());
    EXPECT_TRUE(model.supportsTracking());
    EXPECT_FALSE(model.canSplitTracks());
    EXPECT_TRUE(model.lastError.isEmpty());
}

TEST_F(NavibeTest, TracksSplitAtTheUnitsMarksWithoutLosingPoints) {
    struct Case {
        int points;
        // Indexes, from 0, of the points at which a new track begins. For 100 points, marks 10 and
        // 40 give the points 0 to 9, 10 to 39 and 40 to 99.
        std::vector<int> marks;
        std::vector<size_t> sizes;
    };
    const Case cases[] = {
        {100, {0, 40}, {40, 60}},
        {100, {10, 40}, {10, 30, 60}},  // the points before the first mark form a track
        {7, {}, {7}},
        {1, {0}, {1}},
        {0, {}, {}},
    };
    for (const Case& c : cases) {
        unit.setTrack(c.points, c.marks);
        // loadAllTracks returns a vector the caller owns. Null means failure; a unit without
        // points gives an empty vector, as the last case expects.
        std::unique_ptr<std::vector<GPSTrack>> tracks(model.loadAllTracks());
        ASSERT_NE(tracks, nullptr) << c.points;
        ASSERT_EQ(tracks->size(), c.sizes.size()) << c.points;
        for (size_t i = 0; i < c.sizes.size(); ++i) {
            EXPECT_EQ((*tracks)[i].points.size(), c.sizes[i]);
            EXPECT_EQ((*tracks)[i].name, QStringLiteral("Track"));
        }
    }
    EXPECT_EQ(unit.rejectedChecksums, 0);
    // Each download enters the transfer mode with "0" and leaves it with "1". Without faults the
    // port is opened once per download, so both counts equal the number of openings, the download
    // without points included.
    EXPECT_EQ(commandsStartingWith("$BG728,1,20,0*"), opens);
    EXPECT_EQ(commandsStartingWith("$BG728,1,20,1*"), opens);
}

TEST_F(NavibeTest, TrackPointFields) {
    unit.setTrack(3, {0});
    // The date of the unit is month, day, year, unlike the ddmmyy of an NMEA sentence: 031594 is
    // 15 March. The year 94 is read as 2094.
    unit.track[1] = {-33.8568, 151.2153, 58, 10.0, 271.5, "12:35:19", "031594", false};
    // A date that cannot be read costs the point just its time; the point itself stays in the
    // track.
    unit.track[2].date = "139994";  // no thirteenth month
    std::unique_ptr<std::vector<GPSTrack>> tracks(model.loadAllTracks());
    ASSERT_NE(tracks, nullptr);
    ASSERT_EQ(tracks->size(), 1u);
    const GPSTrackPoint& p = (*tracks)[0].points.at(1);
    EXPECT_DOUBLE_EQ(p.latitude, -33.8568);
    EXPECT_DOUBLE_EQ(p.longitude, 151.2153);
    EXPECT_TRUE(p.hasAltitude);
    EXPECT_EQ(p.altitude, 58);
    EXPECT_TRUE(p.hasSpeed);
    // The unit sends knots, the track point holds metres per second: 10 * 1852 / 3600 = 5.14444.
    EXPECT_NEAR(p.speed, 5.14444, 1e-5);  // 10 kn
    EXPECT_TRUE(p.hasCourse);
    EXPECT_DOUBLE_EQ(p.course, 271.5);
    ASSERT_TRUE(p.hasTime);
    EXPECT_EQ(p.time(), QDateTime(QDate(2094, 3, 15), QTime(12, 35, 19), Qt::UTC));
    EXPECT_FALSE(p.hasHeartRate);
    EXPECT_FALSE((*tracks)[0].points.at(2).hasTime);
}

TEST_F(NavibeTest, TrackPointsAreRetriedOnAReopenedPortAndNeverSkipped) {
    const Fault faults[] = {Fault::Silence, Fault::Short, Fault::Garbled, Fault::WrongChecksum,
                            Fault::Unreadable};
    for (Fault fault : faults) {
        // Nine bad replies are recovered from.
        unit.setTrack(20, {0});
        unit.clearFaults();
        // Spoils the first 9 replies to command 17 for point index 5. Ten attempts are made for a
        // point, so the tenth still succeeds.
        unit.inject(fault, 17, 5, 9);
        std::unique_ptr<std::vector<GPSTrack>> tracks(model.loadAllTracks());
        ASSERT_NE(tracks, nullptr) << int(fault);
        ASSERT_EQ(tracks->size(), 1u);
        EXPECT_EQ((*tracks)[0].points.size(), 20u);
        // The number of points alone would not show a neighbour stored in place of point 5, so its
        // position is compared as well.
        EXPECT_DOUBLE_EQ((*tracks)[0].points[5].latitude, unit.track[5].latitude);
        EXPECT_TRUE(model.lastError.isEmpty());

        // Ten fail the download rather than dropping the point.
        unit.clearFaults();
        unit.inject(fault, 17, 5, 10);
        // Set back after the recovered download, whose reopenings were counted too.
        opens = 0;
        tracks.reset(model.loadAllTracks());
        EXPECT_EQ(tracks, nullptr) << int(fault);
        // The message counts points from 1, the command from 0: index 5 is "Trackpunkt 6".
        EXPECT_EQ(model.takeErrorText(), QStringLiteral("Trackpunkt 6 konnte nicht gelesen werden."));
        EXPECT_EQ(opens, 10);  // the first open and nine reopenings
    }
}

TEST_F(NavibeTest, AUnitFilledFromAGpxFileKeepsItsSegments) {
    // The file's two segments have to come back as two tracks, so loading it must also set the
    // unit's marks.
    ASSERT_TRUE(unit.loadFile(test::dataPath("GPSModels/navibe-two-segments.gpx")));
    std::unique_ptr<std::vector<GPSTrack>> tracks(model.loadAllTracks());
    ASSERT_NE(tracks, nullptr);
    ASSERT_EQ(tracks->size(), 2u);
    EXPECT_EQ(tracks->at(0).points.size(), 2u);
    ASSERT_EQ(tracks->at(1).points.size(), 1u);
    EXPECT_DOUBLE_EQ(tracks->at(1).points[0].longitude, 151.2153);
    EXPECT_DOUBLE_EQ(tracks->at(1).points[0].latitude, -33.8568);
}

TEST_F(NavibeTest, ATrackCountWithoutReplyIsNoUnitRatherThanAnEmptyOne) {
    unit.setTrack(5, {0});
    // Command 16 asks for the number of points. Its silence must give null and an error text,
    // because an empty vector would tell the user that the unit holds no tracks.
    unit.inject(Fault::Silence, 16);
    EXPECT_EQ(std::unique_ptr<std::vector<GPSTrack>>(model.loadAllTracks()), nullptr);
    EXPECT_EQ(model.takeErrorText(), QStringLiteral("Das Navibe-GPS an COM1 antwortet nicht."));
}

TEST_F(NavibeTest, ClaimedCountsBeyondTheLimitsAreNotRead) {
    // A unit claiming two billion points, with the per-track limit and
    // without one (0): the download ends before the first point with the
    // numbers. The unit's count covers all its tracks, so a count beyond the
    // per-track limit is read whole, as is one at the ceiling's side.
    unit.setTrack(7, {0});
    const struct {
        long long claimed;
        int maxTrackPoints;
        // Null where the download is to succeed.
        const char* error;
    } cases[] = {
        {2'000'000'000, 500, "Das GPS meldet 2000000000 Trackpunkte, gelesen werden höchstens 1000000."},
        {2'000'000'000, 0, "Das GPS meldet 2000000000 Trackpunkte, gelesen werden höchstens 1000000."},
        {1'000'001, 500, "Das GPS meldet 1000001 Trackpunkte, gelesen werden höchstens 1000000."},
        {600, 500, nullptr},
        {30, 30, nullptr},
    };
    for (const auto& c : cases) {
        // The command counts below are per row, so what earlier rows sent has to go.
        unit.received.clear();
        unit.claimedCount = c.claimed;
        model.maxTrackPoints = c.maxTrackPoints;
        std::unique_ptr<std::vector<GPSTrack>> tracks(model.loadAllTracks());
        if (c.error) {
            EXPECT_EQ(tracks, nullptr);
            EXPECT_EQ(model.takeErrorText(), QString::fromUtf8(c.error));
            // Refused on the count alone: not one point was asked for.
            EXPECT_EQ(commandsStartingWith("$BG728,0,17,"), 0);
        } else {
            ASSERT_NE(tracks, nullptr);
            ASSERT_EQ(tracks->size(), 1u);
            // The unit was given 7 points but answers for each index below the claimed count, so
            // 600 claimed points arrive as one track of 600, in spite of the per-track limit of
            // 500.
            EXPECT_EQ(tracks->front().points.size(), size_t(c.claimed));
        }
        // Holds for the refused rows too. A download that ends early must still switch the unit
        // back, and do so once.
        EXPECT_EQ(commandsStartingWith("$BG728,1,20,1*"), 1) << "transfer mode left";
    }
}

TEST_F(NavibeTest, DownloadsTellTheirProgressAndEndWhenCancelled) {
    unit.setTrack(10, {0});
    unit.claimedCount = 400;
    std::vector<std::pair<qint64, qint64>> told;
    // Called with the points done and the total. Returning false cancels the transfer.
    model.progress = [&](qint64 done, qint64 total) {
        told.emplace_back(done, total);
        return true;
    };
    std::unique_ptr<std::vector<GPSTrack>> tracks(model.loadAllTracks());
    ASSERT_NE(tracks, nullptr);
    EXPECT_EQ(tracks->front().points.size(), 400u);
    // One call with 0 before the first point and one after each of the 400 points.
    ASSERT_EQ(told.size(), 401u);
    EXPECT_EQ(told.front(), std::make_pair(qint64(0), qint64(400)));
    EXPECT_EQ(told.back(), std::make_pair(qint64(400), qint64(400)));

    // Cancelled at the hundredth point: nothing is kept, the unit is left
    // in its normal mode.
    unit.received.clear();
    model.progress = [](qint64 done, qint64) { return done < 100; };
    EXPECT_EQ(std::unique_ptr<std::vector<GPSTrack>>(model.loadAllTracks()), nullptr);
    EXPECT_EQ(model.takeErrorText(), QStringLiteral("Die Übertragung wurde abgebrochen."));
    // The callback first returns false at done = 100, when 100 points have been asked for; no
    // further one follows.
    EXPECT_EQ(commandsStartingWith("$BG728,0,17,"), 100);
    // Cancelling takes the same way out as a finished download as far as the transfer mode is
    // concerned.
    EXPECT_EQ(commandsStartingWith("$BG728,1,20,1*"), 1);

    // The route's 99 slots likewise.
    model.progress = [](qint64 done, qint64 total) { return total == 99 && done < 50; };
    GPSRoute route;
    EXPECT_FALSE(model.loadRoute(0, route));
    EXPECT_TRUE(route.points.empty());
    EXPECT_EQ(model.takeErrorText(), QStringLiteral("Die Übertragung wurde abgebrochen."));
}

TEST_F(NavibeTest, UpperCaseReplyChecksumsAreAccepted) {
    // Checksums made of the digits 0 to 9 look the same in both cases; the replies with a letter
    // from A to F are the ones that matter here.
    unit.upperCaseChecksums = true;
    unit.setTrack(12, {0});
    std::unique_ptr<std::vector<GPSTrack>> tracks(model.loadAllTracks());
    ASSERT_NE(tracks, nullptr);
    EXPECT_EQ(tracks->at(0).points.size(), 12u);
}

TEST_F(NavibeTest, RoutesFillTheNinetyNineSlots) {
    GPSRoute longRoute, shortRoute;
    for (int i = 0; i < 120; ++i)
        longRoute.addWaypoint(GPSWaypoint(QString(), 11.0 + i * 0.01, 48.0 + i * 0.001));
    for (int i = 0; i < 3; ++i) shortRoute.addWaypoint(GPSWaypoint(QString(), 7.5 + i, 50.25));

    // 120 points for 99 slots: the first 99 are stored, the other 21 are left out, and the
    // transfer still counts as a success.
    ASSERT_TRUE(model.sendRoute(longRoute));
    for (int slot = 1; slot <= 99; ++slot) {
        // Slots are numbered from 1, the arrays from 0. The tolerance allows for the rounding to
        // six significant digits.
        EXPECT_NEAR(unit.routeLongitude[slot - 1], longRoute.points[size_t(slot - 1)].longitude, 1e-4);
        EXPECT_NEAR(unit.routeLatitude[slot - 1], longRoute.points[size_t(slot - 1)].latitude, 1e-4);
    }
    // Of several routes the first one is sent. It has three points, so slot 3 holds 7.5 + 2 = 9.5,
    // and slots 4 to 99 must be emptied, or the rest of the long route sent before would hang on
    // to the short one.
    ASSERT_TRUE(model.sendRoutes({shortRoute, longRoute}));
    EXPECT_DOUBLE_EQ(unit.routeLongitude[2], 9.5);
    for (int slot = 4; slot <= 99; ++slot) {
        EXPECT_EQ(unit.routeLatitude[slot - 1], 99);
        EXPECT_EQ(unit.routeLongitude[slot - 1], 199);
    }
    // With no route there is nothing to send, which counts as a failure.
    EXPECT_FALSE(model.sendRoutes({}));
}

TEST_F(NavibeTest, RouteSlotsAreReadSkippingEmptyOnes) {
    unit.routeLatitude[0] = 48.5;
    unit.routeLongitude[0] = 11.25;
    // Index 4 is slot 5. Slots 2 to 4 between the two positions are empty and are skipped, so this
    // becomes the second point of the route.
    unit.routeLatitude[4] = -12.0;
    unit.routeLongitude[4] = 120.0;  // east of 100 degrees
    std::unique_ptr<std::vector<GPSRoute>> routes(model.loadAllRoutes());
    ASSERT_NE(routes, nullptr);
    ASSERT_EQ(routes->size(), 1u);
    EXPECT_EQ(routes->at(0).name, QStringLiteral("Route"));
    ASSERT_EQ(routes->at(0).points.size(), 2u);
    EXPECT_DOUBLE_EQ(routes->at(0).points[1].longitude, 120.0);
    EXPECT_DOUBLE_EQ(routes->at(0).points[1].latitude, -12.0);

    GPSWaypoint w(QStringLiteral("keep"), 0, 0);
    // loadWaypoint reads a single route slot, with an index from 0: 4 is slot 5. It sets the
    // position and leaves the name alone.
    EXPECT_TRUE(model.loadWaypoint(4, w));
    EXPECT_DOUBLE_EQ(w.longitude, 120.0);
    EXPECT_EQ(w.name(), QStringLiteral("keep"));
    EXPECT_FALSE(model.loadWaypoint(1, w));  // an empty slot
    // Index 98 is the last slot, so 99 lies outside.
    EXPECT_FALSE(model.loadWaypoint(99, w));

    // The unit holds one route, index 0. Another index is refused before the port is opened.
    opens = 0;
    GPSRoute other;
    EXPECT_FALSE(model.loadRoute(1, other));
    EXPECT_EQ(opens, 0);
}

TEST_F(NavibeTest, ARouteSlotThatNeverAnswersFailsTheRoute) {
    unit.routeLatitude[6] = 48.5;
    unit.routeLongitude[6] = 11.25;
    // For command 15 the second number is the slot, counted from 1, so 7 is the slot filled above
    // at index 6. Leaving it out would give a route that looks complete but lacks a point, hence
    // the whole route fails.
    unit.inject(Fault::Silence, 15, 7);
    GPSRoute route;
    EXPECT_FALSE(model.loadRoute(0, route));
    EXPECT_TRUE(route.points.empty());
}

TEST_F(NavibeTest, WritesAreVerifiedAgainstThePositionSent) {
    GPSRoute route;
    route.addWaypoint(GPSWaypoint(QString(), 120.12345, -33.123456));
    ASSERT_TRUE(model.sendRoute(route));
    // One write is enough, so the check after it compares with the rounded position that was sent.
    // Compared with 120.12345, the stored 120.123 would be off by 0.00045 and the slot might be
    // written again and again.
    EXPECT_EQ(commandsStartingWith("$BG728,1,15,1,"), 1);
    // In the command the latitude comes before the longitude, the reverse of the GPSWaypoint
    // constructor.
    EXPECT_EQ(commandsStartingWith("$BG728,1,15,1,-33.1235,120.123*"), 1);
    EXPECT_TRUE(model.lastError.isEmpty());
}

TEST_F(NavibeTest, WritesTheUnitNeverConfirmsAreFailures) {
    // The unit now stores each position shifted by 0.001 degrees. It answers properly, so just
    // reading the position back can reveal the failure.
    unit.storingOffset = 0.001;
    GPSRoute route;
    route.addWaypoint(GPSWaypoint(QString(), 11.5, 48.25));
    EXPECT_FALSE(model.sendRoute(route));
    EXPECT_EQ(model.takeErrorText(),
              QStringLiteral("Die Route konnte nicht auf das Gerät geschrieben werden."));
    // Ten attempts at slot 1, then the route is given up.
    EXPECT_EQ(commandsStartingWith("$BG728,1,15,1,"), 10);

    EXPECT_FALSE(model.sendWaypoints({GPSWaypoint(QStringLiteral("x"), 11.5, 48.25)}));
    EXPECT_EQ(model.takeErrorText(),
              QStringLiteral("Die Wegpunkte konnten nicht auf das Gerät geschrieben werden."));
    // Waypoints get three attempts.
    EXPECT_EQ(commandsStartingWith("$BG728,1,14,"), 3);

    unit.storingOffset = 0;
    // The other way to fail: the unit stores correctly again but gives no reply to the slot
    // command.
    unit.inject(Fault::Silence, 15);
    EXPECT_FALSE(model.sendRoute(route));
    EXPECT_FALSE(model.lastError.isEmpty());
}

TEST_F(NavibeTest, WaypointsAToD) {
    std::vector<GPSWaypoint> six;
    for (int i = 0; i < 6; ++i) six.emplace_back(QString::number(i), 1.5 + i, 40.25 + i);
    // The unit has four places, A to D. The first four waypoints are stored, and the two left over
    // are no error.
    ASSERT_TRUE(model.sendWaypoints(six));
    for (int i = 0; i < 4; ++i) {
        EXPECT_DOUBLE_EQ(unit.waypointLongitude[i], 1.5 + i);
        EXPECT_DOUBLE_EQ(unit.waypointLatitude[i], 40.25 + i);
    }

    unit.waypointLatitude[2] = 47.75;
    unit.waypointLongitude[2] = 9.5;
    // 99 and 199 mark D as empty.
    unit.waypointLatitude[3] = 99;
    unit.waypointLongitude[3] = 199;
    ASSERT_TRUE(
        model.sendWaypoints({GPSWaypoint(QStringLiteral("a"), -3.5, 51.5), GPSWaypoint("b", -4.5, 52.5)}));
    EXPECT_DOUBLE_EQ(unit.waypointLongitude[1], -4.5);
    EXPECT_DOUBLE_EQ(unit.waypointLatitude[2], 47.75);  // C and D written back unchanged
    EXPECT_DOUBLE_EQ(unit.waypointLongitude[2], 9.5);
    EXPECT_DOUBLE_EQ(unit.waypointLongitude[3], 199);

    // A single waypoint goes to A; B keeps its value from the transfer before.
    ASSERT_TRUE(model.sendWaypoint(GPSWaypoint(QStringLiteral("z"), 8.25, 49.5)));
    EXPECT_DOUBLE_EQ(unit.waypointLongitude[0], 8.25);
    EXPECT_DOUBLE_EQ(unit.waypointLongitude[1], -4.5);

    std::unique_ptr<std::vector<GPSWaypoint>> read(model.loadAllWaypoints());
    ASSERT_NE(read, nullptr);
    ASSERT_EQ(read->size(), 3u);  // D is empty
    // Names come from the place in the unit, not from what was sent: the third place is "C".
    EXPECT_EQ(read->at(2).name(), QStringLiteral("C"));
    EXPECT_DOUBLE_EQ(read->at(2).longitude, 9.5);
    // Unlike an empty list of routes, an empty list of waypoints is a success.
    EXPECT_TRUE(model.sendWaypoints({}));
}

// The unit of the GPS demo: the tour in two tracks, a route of 20 of its
// points from the first to the last, and the waypoints A to C.
TEST_F(NavibeTest, TheDemoUnitsTracksRouteAndWaypoints) {
    unit.setTrack(36, {0});
    // Splits the 36 points at index 18 into two tracks of 18.
    unit.setMarks({0, 18});
    unit.setRouteFromTrack(20);
    unit.setWaypointsFromTrack(3);
    // The count is read from the unit's marks, each time asked.
    EXPECT_EQ(model.trackCount(), 2);
    unit.setMarks({0, 10, 20});
    EXPECT_EQ(model.trackCount(), 3);
    unit.setMarks({0, 18});
    std::unique_ptr<std::vector<GPSTrack>> tracks(model.loadAllTracks());
    ASSERT_NE(tracks, nullptr);
    ASSERT_EQ(tracks->size(), 2u);
    EXPECT_EQ(tracks->at(0).points.size(), 18u);
    EXPECT_EQ(tracks->at(1).points.size(), 18u);

    GPSRoute route(QStringLiteral("Route"));
    // The caller's route is filled in place, here with the 20 points taken from the track.
    ASSERT_TRUE(model.loadRoute(0, route));
    ASSERT_EQ(route.points.size(), 20u);
    const NavibeEmulator::TrackPoint &first = unit.track.front(), &last = unit.track.back();
    EXPECT_NEAR(route.points.front().longitude, first.longitude, 1e-7);
    EXPECT_NEAR(route.points.back().latitude, last.latitude, 1e-7);
    // Point 10 of 20 lies at track index round(10 * 35 / 19) = 18.
    EXPECT_NEAR(route.points[10].longitude, unit.track[18].longitude, 1e-7);

    std::unique_ptr<std::vector<GPSWaypoint>> waypoints(model.loadAllWaypoints());
    ASSERT_NE(waypoints, nullptr);
    ASSERT_EQ(waypoints->size(), 3u);
    EXPECT_EQ(waypoints->at(2).name(), QStringLiteral("C"));
    EXPECT_NEAR(waypoints->at(1).longitude, unit.track[18].longitude, 1e-7);  // round(35 / 2)
    EXPECT_NEAR(waypoints->at(2).latitude, last.latitude, 1e-7);
}

// sendWaypoint and sendWaypoints read the unit first, because the places not being replaced are
// written back unchanged. Without a valid reply those values are unknown, and writing anyway would
// destroy them.
TEST_F(NavibeTest, AWaypointReadWithoutReplyWritesNothing) {
    const Fault faults[] = {Fault::Silence, Fault::Short, Fault::WrongChecksum};
    for (Fault fault : faults) {
        unit.received.clear();
        unit.clearFaults();
        // Without a count the fault lasts through all three transfers below.
        unit.inject(fault, 14);
        EXPECT_FALSE(model.sendWaypoint(GPSWaypoint(QStringLiteral("a"), 1, 2))) << int(fault);
        EXPECT_FALSE(model.sendWaypoints({GPSWaypoint(QStringLiteral("a"), 1, 2)}));
        EXPECT_EQ(commandsStartingWith("$BG728,1,14,"), 0);
        EXPECT_EQ(std::unique_ptr<std::vector<GPSWaypoint>>(model.loadAllWaypoints()), nullptr);
    }
    // 11.1 is the longitude the emulator starts with for A: it is still there.
    EXPECT_DOUBLE_EQ(unit.waypointLongitude[0], 11.1);
}

TEST_F(NavibeTest, APortThatCannotBeOpenedFailsEveryTransferWithItsText) {
    // The opener now returns null. Each kind of transfer is tried, since each must report the
    // failure and set the text itself.
    refuseOpen = true;
    GPSRoute route;
    GPSWaypoint w;
    const QString text = QStringLiteral("Die Schnittstelle COM1 kann nicht geöffnet werden.");
    EXPECT_EQ(std::unique_ptr<std::vector<GPSTrack>>(model.loadAllTracks()), nullptr);
    EXPECT_EQ(model.takeErrorText(), text);
    EXPECT_EQ(std::unique_ptr<std::vector<GPSRoute>>(model.loadAllRoutes()), nullptr);
    EXPECT_EQ(model.takeErrorText(), text);
    EXPECT_EQ(std::unique_ptr<std::vector<GPSWaypoint>>(model.loadAllWaypoints()), nullptr);
    EXPECT_EQ(model.takeErrorText(), text);
    EXPECT_FALSE(model.loadRoute(0, route));
    EXPECT_EQ(model.takeErrorText(), text);
    EXPECT_FALSE(model.sendRoute(route));
    EXPECT_EQ(model.takeErrorText(), text);
    EXPECT_FALSE(model.sendWaypoint(w));
    EXPECT_EQ(model.takeErrorText(), text);
    EXPECT_FALSE(model.sendWaypoints({w}));
    EXPECT_EQ(model.takeErrorText(), text);
    EXPECT_FALSE(model.loadWaypoint(0, w));
    EXPECT_EQ(model.takeErrorText(), text);

    // Through the port map: a port that names no device, and one whose
    // device is gone.
    GPSNavibe serial;
    // The variable maps port numbers to devices as "number=path". This model has no opener set by
    // the test, so it goes through the real serial port layer.
    qputenv("GLIDORA_SERIAL_PORTS", "2=/nonexistent/gps-navibe");
    serial.port = 2;
    EXPECT_EQ(std::unique_ptr<std::vector<GPSTrack>>(serial.loadAllTracks()), nullptr);
    EXPECT_EQ(serial.takeErrorText(),
              QStringLiteral("Die Schnittstelle COM2 (/nonexistent/gps-navibe) kann nicht geöffnet werden."));
    // Port 99 has no entry in the map, which gives another text than a mapped device that cannot
    // be opened.
    serial.port = 99;
    EXPECT_EQ(std::unique_ptr<std::vector<GPSTrack>>(serial.loadAllTracks()), nullptr);
    EXPECT_EQ(serial.takeErrorText(), QStringLiteral("An der Schnittstelle COM99 ist kein Gerät angeschlossen."));
    // The environment belongs to the whole process, so a mapping left behind would reach the tests
    // that follow.
    qunsetenv("GLIDORA_SERIAL_PORTS");
}

TEST_F(NavibeTest, RunsWithTheRealReplyWindows) {
    // Brings back the default windows in place of the fixture's 50 ms.
    model.timing = NavibeTiming{};
    unit.setTrack(3, {0});
    std::unique_ptr<std::vector<GPSTrack>> tracks(model.loadAllTracks());
    ASSERT_NE(tracks, nullptr);
    EXPECT_EQ(tracks->at(0).points.size(), 3u);
}

TEST(NavibeLinkTest, AnOverlongLineEndsAtTheLimit) {
    // Bytes as the port delivers them.
    struct Feed : SerialLink {
        std::string bytes;
        size_t next = 0;
        // Once the bytes are used up it returns 0, as a port does on a read time-out.
        int readByte(char* out) override {
            if (next >= bytes.size()) return 0;
            *out = bytes[next++];
            return 1;
        }
    };
    // The first line is longer than kMaxLine, with a stray byte in front of it; a normal reply
    // follows directly after its '\r'.
    const std::string bytes = "x$" + std::string(NavibeLink::kMaxLine + 10, 'a') + "\r$BG728,0,16,4\r";
    NavibeLink link(NavibeTiming{}, [&bytes](int, int, int) -> std::unique_ptr<SerialLink> {
        auto feed = std::make_unique<Feed>();
        feed->bytes = bytes;
        return feed;
    });
    ASSERT_TRUE(link.open(1, 115200, 8, 0, 0));
    // The line is cut at the limit, so a unit that sends without end cannot make the buffer grow
    // further.
    EXPECT_EQ(link.receive(1000).size(), NavibeLink::kMaxLine);
    // The rest of the long line is skipped up to the next '$', so the following reply is read
    // whole and without its '\r'.
    EXPECT_EQ(link.receive(1000), QByteArray("$BG728,0,16,4"));
}

#ifdef NAVIBE_EMU_PROGRAM
// The emulator program on a pseudo terminal, reached through the serial
// port layer with the real time-outs and reply windows.
TEST(NavibeEmuTest, TransfersOverAPseudoTerminal) {
    test::TempDir dir;
    // The path at which the program offers its pseudo terminal as a link.
    const QString link = QString::fromStdString(dir.file("navibe"));
    QProcess emu;
    emu.start(QStringLiteral(NAVIBE_EMU_PROGRAM), {QStringLiteral("--points"), QStringLiteral("30"),
                                                   QStringLiteral("--marks"), QStringLiteral("0,10"), link});
    ASSERT_TRUE(emu.waitForStarted(20000));
    // The port may be opened just after the program has said "ready". The 20 seconds are upper
    // limits; the waits end as soon as the event comes.
    ASSERT_TRUE(emu.waitForReadyRead(20000));
    EXPECT_EQ(emu.readLine().trimmed(), QByteArray("ready"));
    // Port 1 is the one the model uses unless told otherwise.
    qputenv("GLIDORA_SERIAL_PORTS", ("1=" + link).toLocal8Bit());

    GPSNavibe model;
    std::unique_ptr<std::vector<GPSTrack>> tracks(model.loadAllTracks());
    ASSERT_NE(tracks, nullptr);
    ASSERT_EQ(tracks->size(), 2u);
    // 30 points with marks at 0 and 10 make tracks of 10 and 20 points.
    EXPECT_EQ(tracks->at(0).points.size(), 10u);
    EXPECT_EQ(tracks->at(1).points.size(), 20u);
    ASSERT_TRUE(model.sendWaypoints({GPSWaypoint(QStringLiteral("A"), 120.12345, -33.5)}));
    std::unique_ptr<std::vector<GPSWaypoint>> waypoints(model.loadAllWaypoints());
    ASSERT_NE(waypoints, nullptr);
    // One waypoint was sent, but B to D still hold the unit's own values and are read as well.
    ASSERT_EQ(waypoints->size(), 4u);
    // The position went through the unit as text with six significant digits, so 120.12345 comes
    // back as 120.123.
    EXPECT_DOUBLE_EQ(waypoints->at(0).longitude, 120.123);

    qunsetenv("GLIDORA_SERIAL_PORTS");
    // On ending, the program must also remove its link, which is checked below.
    emu.terminate();
    EXPECT_TRUE(emu.waitForFinished(20000));
    EXPECT_FALSE(QFileInfo::exists(link));

    // A file that is not a link stays where it is, and no unit starts.
    test::writeFile(dir.file("taken"), "keep me");
    QProcess refused;
    // Here the path for the link is already taken by an ordinary file. The program has to end by
    // itself with an error code and leave the file's content as it was.
    refused.start(QStringLiteral(NAVIBE_EMU_PROGRAM), {QString::fromStdString(dir.file("taken"))});
    ASSERT_TRUE(refused.waitForFinished(20000));
    EXPECT_NE(refused.exitCode(), 0);
    EXPECT_EQ(test::readFile(dir.file("taken")), "keep me");
}
#endif

}  // namespace
