// The Suunto model on the stand-in library of the test tree, and without
// it: capabilities, index clamping, counts from the unit that must not size
// a buffer, route uploads stopping at the first failure, the port search.
#include "GPSModels/SuuntoGPS.h"

#include <gtest/gtest.h>

#include <QLibrary>

#include <cstddef>
#include <cstring>

#include "vendorfakes/FakeSuunto.h"

namespace {

// Sample point in the unit's integer scaling, one step apart per index. For i = 0 the latitude
// 481234567 stands for 48.1234567 degrees, the speed 523 for 5.23 and the course 2705 for 270.5;
// TrackPointFields checks these conversions.
SuuntoTrackPoint trackPoint(int i) {
    return SuuntoTrackPoint{2024, 6, 30, 23, 59, 58, 481234567 + i, -115000000 - i, 520 + i, 523, 2705};
}

// The header count is held apart from the points, so a test can overwrite it and let the header
// announce something other than what is stored.
FakeSuuntoTrack track(int n) {
    FakeSuuntoTrack t;
    t.headerCount = n;
    for (int i = 0; i < n; ++i) t.points.push_back(trackPoint(i));
    return t;
}

// The name must be shorter than the header's field: strncpy pads a short name with zeros but
// writes no terminator after one that fills the field.
FakeSuuntoRoute route(const char* name, int n, int extra = 0) {
    FakeSuuntoRoute r;
    std::strncpy(r.header.name, name, sizeof r.header.name);
    r.header.pointCount = n;
    r.header.extraCount = extra;
    // The extra points follow directly after the n route points and continue their numbering. With
    // n = 3 and extra = 2, P0 to P2 belong to the route and P3 and P4 are surplus.
    for (int i = 0; i < n + extra; ++i) {
        SuuntoRoutePoint p{};
        std::snprintf(p.name, sizeof p.name, "P%d", i);
        p.latitude = 470000000 + i;
        p.longitude = 110000000 + i;
        p.altitude = 1000 + i;
        r.points.push_back(p);
    }
    return r;
}

class SuuntoDeviceTest : public ::testing::Test {
protected:
    SuuntoDeviceTest() : library(QStringLiteral(GPS_FAKE_LIBRARY_DIR "libx9.so")) {
        auto set = reinterpret_cast<FakeSuuntoSetScenario>(library.resolve("Fake_SetScenario"));
        // An ASSERT cannot be used in a constructor because it expands to a return with a value
        // expression, so a failed lookup is reported here and the call below is guarded
        // separately.
        EXPECT_NE(set, nullptr);
        if (set) set(&scenario);
    }
    QLibrary library;
    FakeSuuntoScenario scenario;
    SuuntoGPS model{QStringLiteral(GPS_FAKE_LIBRARY_DIR)};
};

// The records cross the library boundary as plain memory, so a field that is moved, resized or
// padded differently would be read from the wrong bytes. In a track point six four-byte date and
// time fields put the latitude at 24; in the route records a 20-byte name comes first.
TEST(SuuntoRecordsTest, FieldsLieAtTheirOffsets) {
    EXPECT_EQ(offsetof(SuuntoTrackHeader, pointCount), 24u);
    EXPECT_EQ(offsetof(SuuntoTrackPoint, latitude), 24u);
    EXPECT_EQ(offsetof(SuuntoTrackPoint, speed), 36u);
    EXPECT_EQ(offsetof(SuuntoTrackPoint, course), 40u);
    EXPECT_EQ(offsetof(SuuntoRouteHeader, pointCount), 20u);
    EXPECT_EQ(offsetof(SuuntoRouteHeader, extraCount), 24u);
    EXPECT_EQ(offsetof(SuuntoRoutePoint, latitude), 20u);
    EXPECT_EQ(offsetof(SuuntoRoutePoint, altitude), 28u);
}

TEST_F(SuuntoDeviceTest, AnswersTheCapabilityQueriesWithItsLibrary) {
    ASSERT_TRUE(model.libraryLoaded());
    EXPECT_EQ(model.deviceName(), QStringLiteral("Suunto GPS"));
    EXPECT_EQ(model.connectionType, 0);
    EXPECT_EQ(model.maxRoutePoints, 50);
    const bool expectedTrue[] = {model.canTestPort(),
                                 model.canSearchPorts(),
                                 model.supportsTracks(),
                                 model.canCountTracks(),
                                 model.canLoadSingleTrack(),
                                 model.supportsRoutes(),
                                 model.canCountRoutes(),
                                 model.canNameRoutes(),
                                 model.canLoadSingleRoute(),
                                 model.canSendRoutes(),
                                 model.supportsSerialConnection(),
                                 model.supportsUSBConnection()};
    for (bool b : expectedTrue) EXPECT_TRUE(b);
    EXPECT_FALSE(model.canNameTracks());
    // Empties the text so that the check after the loop speaks for these four queries alone: a
    // feature that is merely unsupported answers false without leaving an error. canNameTracks is
    // asked before this, so its text is not examined.
    model.lastError.clear();
    const bool expectedFalse[] = {model.canSendTracks(), model.supportsWaypoints(), model.supportsTracking(),
                                  model.canSplitTracks()};
    for (bool b : expectedFalse) EXPECT_FALSE(b);
    EXPECT_TRUE(model.lastError.isEmpty());
    // Unlike the capability query, an actual attempt to use an unsupported feature does leave a
    // message.
    EXPECT_FALSE(model.sendTrack(GPSTrack()));
    EXPECT_EQ(model.takeErrorText(), QStringLiteral("Es können keine Tracks gesendet werden."));
    EXPECT_EQ(model.waypointCount(), -1);
    EXPECT_EQ(model.takeErrorText(), QStringLiteral("Es können keine Wegpunkte verwaltet werden."));
}

TEST(SuuntoLibraryTest, WithoutItsLibraryEveryQueryAnswersFalse) {
    const QString noLibrary = QStringLiteral("Suunto-DLL konnte nicht geladen werden.");
    SuuntoGPS model{QStringLiteral("/nonexistent/lib/")};
    EXPECT_FALSE(model.libraryLoaded());
    using Query = bool (SuuntoGPS::*)();
    // Contains queries such as canSendTracks and supportsWaypoints that are false with the library
    // too. There they stay silent; here they must name the missing library as the reason.
    const Query queries[] = {
        &SuuntoGPS::canTestPort,        &SuuntoGPS::canSearchPorts,     &SuuntoGPS::supportsTracks,
        &SuuntoGPS::canCountTracks,     &SuuntoGPS::canLoadSingleTrack, &SuuntoGPS::canSendTracks,
        &SuuntoGPS::supportsRoutes,     &SuuntoGPS::canCountRoutes,     &SuuntoGPS::canNameRoutes,
        &SuuntoGPS::canLoadSingleRoute, &SuuntoGPS::canSendRoutes,      &SuuntoGPS::supportsWaypoints,
        &SuuntoGPS::canSendWaypoints,   &SuuntoGPS::testPort,           &SuuntoGPS::searchPorts};
    for (Query q : queries) {
        EXPECT_FALSE((model.*q)());
        EXPECT_EQ(model.takeErrorText(), noLibrary);
    }
    // A count uses -1 for failure, which keeps it distinct from a unit that holds nothing.
    EXPECT_EQ(model.trackCount(), -1);
    // The loaders return a raw pointer that the caller has to delete, hence the unique_ptr around
    // the result, even where null is expected.
    EXPECT_EQ(std::unique_ptr<std::vector<GPSRoute>>(model.loadAllRoutes()), nullptr);
    EXPECT_EQ(model.takeErrorText(), noLibrary);
    // Even an empty list fails here, whereas with the library present it counts as sent.
    EXPECT_FALSE(model.sendRoutes({}));
    // The failed searchPorts call in the loop above must not have altered the port.
    EXPECT_EQ(model.port, 1);

    // Present but lacking its functions.
    SuuntoGPS broken{QStringLiteral(GPS_BROKEN_LIBRARY_DIR)};
    ASSERT_TRUE(broken.libraryLoaded());
    // Loading succeeds in this case, so the fault shows up at the first function needed. The route
    // count is then 0 and not -1, and the error text is what tells it from an empty unit.
    EXPECT_EQ(broken.routeCount(), 0);
    EXPECT_EQ(broken.takeErrorText(), QStringLiteral("Suunto-DLL fehlerhaft."));
    GPSTrack t;
    EXPECT_FALSE(broken.loadTrack(0, t));
    EXPECT_EQ(broken.takeErrorText(), QStringLiteral("Suunto-DLL fehlerhaft."));
    GPSRoute r;
    EXPECT_FALSE(broken.loadRoute(0, r));  // no route count to ask
    EXPECT_EQ(broken.takeErrorText(), QStringLiteral("Suunto-DLL fehlerhaft."));
    EXPECT_EQ(std::unique_ptr<std::vector<GPSRoute>>(broken.loadAllRoutes()), nullptr);
    EXPECT_EQ(broken.takeErrorText(), QStringLiteral("Suunto-DLL fehlerhaft."));
    // Sending reports the failed transfer, not the faulty library as the loading calls do.
    EXPECT_FALSE(broken.sendRoutes({GPSRoute(QStringLiteral("R"))}));
    EXPECT_EQ(broken.takeErrorText(), QStringLiteral("Übertragen der Routen fehlgeschlagen."));
}

TEST_F(SuuntoDeviceTest, TrackIndicesAreClampedAndNamed) {
    // Track i gets i + 1 points, so the number of points loaded reveals which track was read.
    for (int i = 0; i < 5; ++i) scenario.tracks.push_back(track(i + 1));
    // Out-of-range indices go to the nearest end: with five tracks, -3 becomes 0 and 99 becomes 4.
    // The library numbers tracks from 1 while the name keeps the index from 0, so index 2 asks for
    // number 3 and yields "Track 2".
    const struct {
        int index, number;
        const char* name;
    } cases[] = {{-3, 1, "Track 0"}, {99, 5, "Track 4"}, {2, 3, "Track 2"}};
    for (const auto& c : cases) {
        GPSTrack t(QStringLiteral("-"));
        // The library appends to this list, so it is emptied to show that one load asks for
        // exactly one header.
        scenario.trackHeaderCalls.clear();
        ASSERT_TRUE(model.loadTrack(c.index, t));
        EXPECT_EQ(scenario.trackHeaderCalls, std::vector<int>{c.number});
        EXPECT_EQ(t.name, QString::fromLatin1(c.name));
        EXPECT_EQ(t.points.size(), size_t(c.number));
    }
}

TEST_F(SuuntoDeviceTest, TrackPointFields) {
    scenario.tracks = {track(2)};
    // An impossible date costs the point its time but does not make the load fail.
    scenario.tracks[0].points[1].month = 13;
    GPSTrack t;
    ASSERT_TRUE(model.loadTrack(0, t));
    const GPSTrackPoint& p = t.points.at(0);
    EXPECT_DOUBLE_EQ(p.latitude, 48.1234567);
    EXPECT_DOUBLE_EQ(p.longitude, -11.5);
    EXPECT_DOUBLE_EQ(p.altitude, 520);
    EXPECT_TRUE(p.hasAltitude);
    ASSERT_TRUE(p.hasTime);
    EXPECT_EQ(p.time(), QDateTime(QDate(2024, 6, 30), QTime(23, 59, 58)));
    EXPECT_DOUBLE_EQ(p.speed, 5.23);
    EXPECT_DOUBLE_EQ(p.course, 270.5);
    EXPECT_FALSE(p.hasHeartRate);
    EXPECT_FALSE(t.points.at(1).hasTime);  // no thirteenth month
}

TEST_F(SuuntoDeviceTest, TrackCountsFromTheUnitAreChecked) {
    const QString cannot = QStringLiteral("Konnte Track nicht laden.");
    struct Case {
        int32_t count;
        int headerResult, pointsResult;
        bool ok;
        QString error;
        size_t pointCalls;
    };
    // A count of 0 is a valid empty track and needs no point call. A count of -1 or 1000001 is
    // refused before points are requested, so it never sizes a buffer. For a single track a
    // positive header result such as 2 is a failure as well.
    const Case cases[] = {
        {0, 0, 0, true, QString(), 0},
        {1000001, 0, 0, false, cannot, 0},
        {-1, 0, 0, false, cannot, 0},
        {3, 2, 0, false, cannot, 0},
        {3, 0, -4, false, QStringLiteral("Trackpunkte konnten nicht gelesen werden."), 1},
    };
    for (const Case& c : cases) {
        scenario.tracks = {track(3)};
        // Three points stay stored whatever the header claims, so a refusal comes from the count
        // or result under test.
        scenario.tracks[0].headerCount = c.count;
        scenario.tracks[0].headerResult = c.headerResult;
        scenario.tracks[0].pointsResult = c.pointsResult;
        scenario.trackPointCalls.clear();
        // Starts with a name and a point of its own, so that a failed load that had already
        // cleared or filled the track would be noticed.
        GPSTrack t(QStringLiteral("alt"));
        t.addPoint(GPSTrackPoint(1, 2));
        EXPECT_EQ(model.loadTrack(0, t), c.ok) << c.count;
        EXPECT_EQ(model.takeErrorText(), c.error) << c.count;
        EXPECT_EQ(scenario.trackPointCalls.size(), c.pointCalls) << c.count;
        if (c.ok) {
            EXPECT_EQ(t.name, QStringLiteral("Track 0"));
        } else {
            EXPECT_EQ(t.points.size(), 1u);  // the track is left as it was
        }
    }

    // One unreadable header in the middle makes the whole list null; the tracks around it are not
    // handed out as a partial result.
    scenario.tracks = {track(2), track(2), track(2)};
    scenario.tracks[1].headerResult = 1;
    EXPECT_EQ(std::unique_ptr<std::vector<GPSTrack>>(model.loadAllTracks()), nullptr);
    EXPECT_EQ(model.takeErrorText(), QStringLiteral("Fehler beim Laden der Tracks."));
    // An empty unit gives null with its own message, so callers cannot take null to mean a read
    // error.
    scenario.tracks.clear();
    EXPECT_EQ(std::unique_ptr<std::vector<GPSTrack>>(model.loadAllTracks()), nullptr);
    EXPECT_EQ(model.takeErrorText(), QStringLiteral("Konnte keine Tracks laden."));
    GPSTrack t;
    EXPECT_FALSE(model.loadTrack(0, t));
    EXPECT_EQ(model.takeErrorText(), QStringLiteral("Keine Tracks gefunden."));
}

TEST_F(SuuntoDeviceTest, RoutesAndTheirSecondCount) {
    // The first route announces 3 points and 2 extras, five records in all; the loaded route must
    // keep the first three.
    scenario.routes = {route("Gipfeltour", 3, 2), route("Abstieg", 1)};
    scenario.routes[1].headerResult = 5;  // only a negative answer fails
    std::unique_ptr<std::vector<GPSRoute>> routes(model.loadAllRoutes());
    ASSERT_NE(routes, nullptr);
    ASSERT_EQ(routes->size(), 2u);
    EXPECT_EQ(routes->at(0).name, QStringLiteral("Gipfeltour"));
    ASSERT_EQ(routes->at(0).points.size(), 3u);
    EXPECT_EQ(routes->at(0).points[2].name(), QStringLiteral("P2"));
    EXPECT_DOUBLE_EQ(routes->at(0).points[2].latitude, 47.0000002);
    EXPECT_DOUBLE_EQ(routes->at(0).points[2].altitude, 1002);
    // Route indices are clamped like track indices, but the library counts routes from 0, so -7
    // asks for header 0 where a track would ask for 1.
    EXPECT_EQ(model.routeName(-7), QStringLiteral("Gipfeltour"));
    EXPECT_EQ(scenario.routeHeaderCalls.back(), 0);
    // Stricter than loadAllRoutes, which accepted the same header above: for a single name any
    // non-zero answer seen here is a failure.
    EXPECT_TRUE(model.routeName(1).isEmpty());  // the header answered 5
    EXPECT_EQ(model.takeErrorText(), QStringLiteral("Konnte Route nicht laden."));

    // The second count needs its own range check before it is added to the first: INT32_MAX plus
    // the 3 route points would overflow a 32-bit sum.
    const int32_t badExtras[] = {-1, 1000001, INT32_MAX};
    for (int32_t extra : badExtras) {
        scenario.routes[0].header.extraCount = extra;
        GPSRoute r;
        EXPECT_FALSE(model.loadRoute(0, r)) << extra;
        EXPECT_EQ(model.takeErrorText(), QStringLiteral("Konnte Route nicht laden."));
    }
    // With the extras back at 0, the first count alone has to cause the refusal.
    scenario.routes[0].header.extraCount = 0;
    scenario.routes[0].header.pointCount = 1000001;
    GPSRoute r;
    EXPECT_FALSE(model.loadRoute(0, r));
    scenario.routes[0] = route("Gipfeltour", 3);
    scenario.routes[0].pointsResult = 1;
    EXPECT_FALSE(model.loadRoute(0, r));
    EXPECT_EQ(model.takeErrorText(), QStringLiteral("Routepunkte konnten nicht gelesen werden."));
    scenario.routes.clear();
    EXPECT_FALSE(model.loadRoute(0, r));
    EXPECT_EQ(model.takeErrorText(), QStringLiteral("Keine Routen gefunden."));
}

TEST_F(SuuntoDeviceTest, RoutesGoOutUntilTheFirstFailure) {
    GPSRoute first(QStringLiteral("Eine sehr lange Routenbezeichnung"));
    // The waypoint takes longitude before latitude, the reverse of the order in the library's
    // records.
    first.addWaypoint(
        GPSWaypoint(QStringLiteral("Hütte am Waldrand beim See"), -11.99999999, 48.12345678, 1500.9));
    first.addWaypoint(GPSWaypoint(QStringLiteral("Ziel"), 179.5, -89.5));
    const GPSRoute second(QStringLiteral("Zwei")), third(QStringLiteral("Drei"));

    scenario.putResult = -1;
    // Puts are counted from 0, so the second route fails: two calls are made, one header is
    // recorded, and the third route is never offered.
    scenario.failingPut = 1;
    EXPECT_FALSE(model.sendRoutes({first, second, third}));
    EXPECT_EQ(model.takeErrorText(), QStringLiteral("Übertragen der Routen fehlgeschlagen."));
    EXPECT_EQ(scenario.putCalls, 2);
    ASSERT_EQ(scenario.putHeaders.size(), 1u);
    const SuuntoRouteHeader& h = scenario.putHeaders[0];
    // The 20-byte field takes 19 characters and the terminator; longer names are cut.
    EXPECT_STREQ(h.name, "Eine sehr lange Rou");
    EXPECT_EQ(h.pointCount, 2);
    EXPECT_EQ(h.extraCount, 0);
    const SuuntoRoutePoint& p = scenario.putPoints[0][0];
    // Names travel as Latin-1, where the umlaut is the single byte fc. In UTF-8 it would take two
    // bytes and the cut would fall one character earlier.
    EXPECT_STREQ(p.name, "H\xfctte am Waldrand b");
    // Degrees times ten million, with the fraction dropped: 48.12345678 gives 481234567.8 and is
    // stored as 481234567.
    EXPECT_EQ(p.latitude, 481234567);
    // The product is -119999999.9; rounding to nearest or downward would give -120000000.
    EXPECT_EQ(p.longitude, -119999999);  // toward zero
    EXPECT_EQ(p.altitude, 1500);
    EXPECT_EQ(scenario.putPoints[0][1].altitude, 0);  // none given

    // The library would now accept a put, so the refusal below comes from the model itself.
    scenario.putResult = 0;
    EXPECT_TRUE(model.sendRoutes({}));
    GPSRoute far(QStringLiteral("Weit"));
    // 400 degrees would become 4000000000, above the 32-bit limit of 2147483647. The route is
    // refused before the library is called, which is why the put count stays at 2; the empty list
    // adds no call either.
    far.addWaypoint(GPSWaypoint(QString(), 400, 12));  // does not fit a record
    EXPECT_FALSE(model.sendRoute(far));
    EXPECT_EQ(scenario.putCalls, 2);
}

TEST_F(SuuntoDeviceTest, PortSearchKeepsThePortWhenNothingAnswers) {
    model.port = 2;
    EXPECT_FALSE(model.testPort());
    model.port = 3;
    EXPECT_TRUE(model.testPort());
    // A negative answer means nothing was found and leaves the port at 3; the answer 6 further
    // down is taken over as the new port.
    scenario.searchPortsAnswer = -1;
    EXPECT_FALSE(model.searchPorts());
    EXPECT_EQ(model.port, 3);
    scenario.searchPortsAnswer = 6;
    EXPECT_TRUE(model.searchPorts());
    EXPECT_EQ(model.port, 6);
}

}  // namespace
