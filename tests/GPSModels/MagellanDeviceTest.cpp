// The Magellan model on the stand-in library of the test tree: record
// layouts, the callbacks' limits, what goes out on upload and what comes
// back from a download, the result codes and a library that is missing.
#include "GPSModels/GPSMagellan.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QLibrary>

#include <cstddef>
#include <cstring>

#include "vendorfakes/FakeMagellan.h"

namespace {

// A name of eight characters or more fills the field without a terminating zero, because strncpy
// adds one only when there is room. A shorter name is padded with zeros. The downloads use this to
// offer the model a name such as "12345678" that ends only with its field.
MagellanWaypointRecord record(const char* name, double lat, double lon) {
    MagellanWaypointRecord r{};
    r.latitude = lat;
    r.longitude = lon;
    r.altitude = 12.5;
    r.symbol = 7;
    std::strncpy(r.name, name, sizeof r.name);
    std::strncpy(r.comment, "Bemerkung", sizeof r.comment);
    return r;
}

// With the default count of -1 the record reports as many points as numbers are given. An explicit
// count may disagree with them, so {4} with a count of 31 claims more points than the 30 slots
// hold. The loop's own limit of 30 keeps the copy inside the array, and unused slots stay 0.
MagellanRouteRecord routeRecord(const char* name, std::vector<int> numbers, int count = -1) {
    MagellanRouteRecord r{};
    std::strncpy(r.name, name, sizeof r.name);
    r.count = count >= 0 ? count : int(numbers.size());
    for (size_t i = 0; i < numbers.size() && i < 30; ++i) r.waypoints[i] = numbers[i];
    return r;
}

// The length is capped at the field's 8 bytes because a full name has no terminator. Reading it as
// Latin-1 makes one character of each byte.
QString nameOf(const MagellanWaypointRecord& r) {
    return QString::fromLatin1(r.name, qsizetype(strnlen(r.name, 8)));
}

// Longitude comes before latitude in the constructor, so point 0 lies at 10 east, 50 north. The
// names P0, P1 and so on differ from the WP names expected after an upload, which shows that the
// model replaces them.
GPSRoute route(const QString& name, int n) {
    GPSRoute r(name);
    for (int i = 0; i < n; ++i)
        r.addWaypoint(GPSWaypoint(QStringLiteral("P%1").arg(i), 10 + i * 0.01, 50 + i * 0.01));
    return r;
}

// Connects a test with the library through one scenario: the test fills in what the unit holds and
// which result it reports, runs the model, then reads from the same object what was sent. The
// constructor body runs after all members exist, so the address it hands over is that of a
// finished scenario. The fixture and the model have to load the same library file, since the
// scenario pointer is kept inside the library.
class MagellanDeviceTest : public ::testing::Test {
protected:
    // The folder macro is joined to the file name as adjacent string literals, so it has to be a
    // literal that ends with a slash.
    MagellanDeviceTest() : library(QStringLiteral(GPS_FAKE_LIBRARY_DIR "libtn_wpt.so")) {
        // resolve() loads the library on demand and returns null if the file or the symbol is not
        // found. The test then records a failure instead of calling through a null pointer.
        auto set = reinterpret_cast<FakeMagellanSetScenario>(library.resolve("Fake_SetScenario"));
        EXPECT_NE(set, nullptr);
        if (set) set(&scenario);
    }
    QLibrary library;
    FakeMagellanScenario scenario;
    GPSMagellan model{QStringLiteral(GPS_FAKE_LIBRARY_DIR)};
};

// The library reads and writes these records as plain memory, so a moved field would be misread
// without any error. The expected numbers follow from the sizes: three doubles fill bytes 0 to 23,
// the 4-byte symbol 24 to 27 and the 8-byte name 28 to 35, which puts the comment at 36.
TEST(MagellanRecordsTest, FieldsLieAtTheirOffsets) {
    EXPECT_EQ(offsetof(MagellanWaypointRecord, longitude), 8u);
    EXPECT_EQ(offsetof(MagellanWaypointRecord, altitude), 16u);
    EXPECT_EQ(offsetof(MagellanWaypointRecord, symbol), 24u);
    EXPECT_EQ(offsetof(MagellanWaypointRecord, name), 28u);
    EXPECT_EQ(offsetof(MagellanWaypointRecord, comment), 36u);
    EXPECT_EQ(offsetof(MagellanRouteRecord, count), 8u);
    EXPECT_EQ(offsetof(MagellanRouteRecord, waypoints), 12u);
    EXPECT_EQ(offsetof(MagellanTrackRecord, constant), 24u);
    EXPECT_EQ(offsetof(MagellanTrackRecord, flag), 32u);
}

// Pins the callbacks' return codes without the library: 0 goes on, 1 marks the regular end of a
// list, and the negative codes refuse an index.
TEST(MagellanRecordsTest, CallbacksStayInsideTheirTables) {
    auto t = std::make_unique<MagellanTransfer>();
    MagellanWaypointRecord w = record("A", 1, 2);
    MagellanRouteRecord r = routeRecord("R", {1});
    EXPECT_EQ(magellanPutWaypoint(1, &w, t.get()), -1000);  // not the next one
    EXPECT_EQ(magellanGetWaypoint(0, &w, t.get()), 1);
    for (int i = 0; i < 500; ++i) ASSERT_EQ(magellanPutWaypoint(i, &w, t.get()), 0);
    // Index 500 would be the next one in sequence, yet the table is full after 0 to 499. The
    // answer is therefore the range code -1001 and not the -1000 for a wrong order.
    EXPECT_EQ(magellanPutWaypoint(500, &w, t.get()), -1001);
    EXPECT_EQ(magellanPutWaypoint(-1, &w, t.get()), -1001);
    EXPECT_EQ(magellanGetWaypoint(499, &w, t.get()), 0);
    // With 500 entries stored, index 500 is one past the last and means the end, while 501 is an
    // error.
    EXPECT_EQ(magellanGetWaypoint(500, &w, t.get()), 1);
    EXPECT_EQ(magellanGetWaypoint(501, &w, t.get()), -1001);
    EXPECT_EQ(magellanGetWaypoint(-1, &w, t.get()), -1001);
    for (int i = 0; i < 20; ++i) ASSERT_EQ(magellanPutRoute(i, &r, t.get()), 0);
    EXPECT_EQ(magellanPutRoute(20, &r, t.get()), -1002);
    EXPECT_EQ(magellanGetRoute(21, &r, t.get()), -1002);

    MagellanTrackStore store;
    MagellanTrackRecord p{48.1, 11.5, 500, 10, 1, 0}, onEquator{0.0, 11.5, 500, 10, 1, 0};
    EXPECT_EQ(magellanPutTrackPoint(0, &p, &store), 0);
    // A point with latitude 0 is answered with 0 like a stored one but is not kept, so the
    // transfer goes on and the store still holds one point. That is why reading index 1 below
    // already gives the end code.
    EXPECT_EQ(magellanPutTrackPoint(1, &onEquator, &store), 0);
    EXPECT_EQ(magellanPutTrackPoint(2000, &p, &store), -1000);
    EXPECT_EQ(store.points.size(), 1u);
    EXPECT_EQ(magellanGetTrackPoint(1, &p, &store), 1);
    EXPECT_EQ(magellanGetTrackPoint(2, &p, &store), -1000);
}

TEST_F(MagellanDeviceTest, AnswersTheCapabilityQueries) {
    ASSERT_TRUE(model.libraryLoaded());
    EXPECT_EQ(model.deviceName(), QStringLiteral("Magellan GPS"));
    // Equals the number of waypoint slots in a route record.
    EXPECT_EQ(model.maxRoutePoints, 30);
    EXPECT_TRUE(model.canSendTracks());
    EXPECT_TRUE(model.canSendRoutes());
    EXPECT_TRUE(model.canSendWaypoints());
    EXPECT_FALSE(model.canLoadSingleRoute());
    EXPECT_FALSE(model.supportsUSBConnection());
    EXPECT_FALSE(model.supportsTracking());
    EXPECT_FALSE(model.canSplitTracks());
    EXPECT_EQ(model.trackCount(), -1);
    EXPECT_TRUE(model.trackName(0).isEmpty());
    EXPECT_TRUE(model.lastError.isEmpty());
    GPSWaypoint w;
    EXPECT_FALSE(model.loadWaypoint(0, w));
    EXPECT_EQ(model.takeErrorText(), QStringLiteral("Es kann kein einzelner Wegpunkt geladen werden."));
}

TEST_F(MagellanDeviceTest, LibraryResultsBecomeTexts) {
    // The last three rows have no text of their own and fall back to the general one. Among them
    // are 1 and -1001, which the callbacks themselves return.
    const std::pair<int, const char*> codes[] = {
        {-1, "Waypoint-Datei nicht gefunden."},
        {-2, "Waypoint-Datei beschädigt."},
        {-3, "Kein GPS gefunden."},
        {-5, "Das angeschlossene GPS ist fehlerhaft."},
        {-7, "Fehlerhafter Aufruf der DLL."},
        {-9, "Geforderter Dateityp wird nicht unterstützt."},
        {-21, "Breitengrad außerhalb der erlaubten Spanne von -90 bis +90."},
        {-22, "Längengrad außerhalb der erlaubten Spanne von -180 bis +180."},
        {-23, "Wegpunktname enthält unerlaubte Zeichen."},
        {-24, "Kommentar zum Wegpunkt enthält nicht erlaubte Zeichen."},
        {-25, "Höhe des Wepunktes außerhalb der erlaubten Spanne von -199 bis 12192."},
        {-26, "Wegpunktname ist nicht eindeutig."},
        {-41, "Sinnloser Wegpunktindex in einer Route."},
        {-44, "Eine Route enthält einen Punkt gleich zwei mal direkt nebeneinander."},
        {-4, "Unbekannter Fehler aufgetreten."},
        {1, "Unbekannter Fehler aufgetreten."},
        {-1001, "Unbekannter Fehler aufgetreten."},
    };
    for (const auto& [code, message] : codes)
        EXPECT_EQ(GPSMagellan::codeText(code), QString::fromUtf8(message));

    // Both tables hold an entry, so the null results below come from the result code -3 and not
    // from an empty unit, which would give a different text.
    scenario.waypoints = {record("A", 1, 2)};
    scenario.routes = {routeRecord("R", {1})};
    scenario.result = -3;
    // The model hands out a raw pointer that the caller owns. Wrapping it at once frees the vector
    // even when the expectation fails.
    EXPECT_EQ(std::unique_ptr<std::vector<GPSRoute>>(model.loadAllRoutes()), nullptr);
    EXPECT_EQ(model.takeErrorText(), QStringLiteral("Kein GPS gefunden."));
    EXPECT_EQ(std::unique_ptr<std::vector<GPSWaypoint>>(model.loadAllWaypoints()), nullptr);
    EXPECT_FALSE(model.sendWaypoints({GPSWaypoint(QStringLiteral("A"), 1, 2)}));
    EXPECT_EQ(model.takeErrorText(), QStringLiteral("Kein GPS gefunden."));

    // A unit with more waypoints than the table: the callback's refusal ends it.
    scenario.result = 0;
    // Indexes 0 to 499 fit. The 501st waypoint has index 500 and gets -1001, which has no text of
    // its own.
    scenario.waypoints.assign(501, record("A", 1, 2));
    EXPECT_EQ(std::unique_ptr<std::vector<GPSWaypoint>>(model.loadAllWaypoints()), nullptr);
    EXPECT_EQ(model.takeErrorText(), QStringLiteral("Unbekannter Fehler aufgetreten."));
}

TEST_F(MagellanDeviceTest, RoutesGoOutWithUniqueRunningNames) {
    ASSERT_TRUE(model.sendRoutes({route(QStringLiteral("Erste Runde"), 4), route(QStringLiteral("Zwei"), 2),
                                  route(QStringLiteral("Leer"), 0)}));
    // The points of all routes go into one list, 4 + 2 + 0 = 6, and the empty route still gets its
    // own route record.
    ASSERT_EQ(scenario.sentWaypoints.size(), 6u);
    ASSERT_EQ(scenario.sentRoutes.size(), 3u);
    for (int i = 0; i < 6; ++i) {
        EXPECT_EQ(nameOf(scenario.sentWaypoints[size_t(i)]), QStringLiteral("WP%1").arg(i + 1));
        EXPECT_STREQ(scenario.sentWaypoints[size_t(i)].comment,
                     qPrintable(QStringLiteral("WP%1").arg(i + 1)));
    }
    // Index 4 is the first point of the second route, after the four of the first, and so has the
    // starting latitude 50.
    EXPECT_DOUBLE_EQ(scenario.sentWaypoints[4].latitude, 50.0);
    // Seven characters and the terminating zero fill the 8-byte name field.
    EXPECT_STREQ(scenario.sentRoutes[0].name, "Erste R");
    EXPECT_EQ(scenario.sentRoutes[0].count, 4);
    // Route records refer to waypoints by numbers that start at 1 and run on across routes, so the
    // second route begins at 5.
    EXPECT_EQ(scenario.sentRoutes[1].waypoints[0], 5);
    EXPECT_EQ(scenario.sentRoutes[1].waypoints[1], 6);
    EXPECT_EQ(scenario.sentRoutes[2].count, 0);

    // Twelve routes: route 1 point 12 and route 11 point 2 must differ.
    std::vector<GPSRoute> many(12, route(QStringLiteral("R"), 13));
    // Joining route and point number would give 112 for both of these points. The running number
    // keeps all 12 * 13 = 156 names apart, and the set below would be smaller if two were equal.
    ASSERT_TRUE(model.sendRoutes(many));
    QSet<QString> names;
    for (const auto& w : scenario.sentWaypoints) names.insert(nameOf(w));
    EXPECT_EQ(names.size(), 156);

    // A route of 45 points is cut to the 30 slots of its record and not refused. The 15 points
    // left over are not sent as waypoints either.
    ASSERT_TRUE(model.sendRoute(route(QStringLiteral("Lang"), 45)));
    EXPECT_EQ(scenario.sentRoutes.at(0).count, 30);
    EXPECT_EQ(scenario.sentWaypoints.size(), 30u);
}

TEST_F(MagellanDeviceTest, UploadsBeyondTheTablesAreRefused) {
    const QString tooMany = QStringLiteral("Zu viele Routen oder Wegpunkte für das Gerät.");
    // Serves as a marker: an upload replaces this list, so finding the one old record afterwards
    // proves that nothing went out.
    scenario.sentWaypoints = {record("old", 1, 1)};
    // Only the route limit is exceeded here: 21 routes against 20, with just 21 points in total.
    EXPECT_FALSE(model.sendRoutes(std::vector<GPSRoute>(21, route(QStringLiteral("R"), 1))));
    EXPECT_EQ(model.takeErrorText(), tooMany);
    // Here 17 routes are within the limit, and it is the sum of their points that exceeds the 500
    // waypoints.
    EXPECT_FALSE(model.sendRoutes(std::vector<GPSRoute>(17, route(QStringLiteral("R"), 30))));  // 510 points
    EXPECT_EQ(model.takeErrorText(), tooMany);
    EXPECT_FALSE(model.sendWaypoints(std::vector<GPSWaypoint>(501, GPSWaypoint(QStringLiteral("A"), 1, 2))));
    EXPECT_EQ(model.takeErrorText(), tooMany);
    EXPECT_EQ(scenario.sentWaypoints.size(), 1u);  // the library was never called

    // Exactly at both limits, 20 routes and 20 * 25 = 500 points, the upload must still go
    // through.
    EXPECT_TRUE(model.sendRoutes(std::vector<GPSRoute>(20, route(QStringLiteral("R"), 25))));
    EXPECT_EQ(scenario.sentWaypoints.size(), 500u);
    EXPECT_EQ(nameOf(scenario.sentWaypoints.back()), QStringLiteral("WP500"));
}

TEST_F(MagellanDeviceTest, WaypointNamesKeepTheirTerminatingZero) {
    // The umlaut takes one byte in Latin-1, so seven bytes hold "Hütte a". In UTF-8 it would take
    // two and the name would be cut one character earlier.
    GPSWaypoint hut(QStringLiteral("Hütte am See"), 11.5, 47.25, 1500);
    hut.setComment(QStringLiteral("Einkehr mit Blick auf den See und die Berge"));
    ASSERT_TRUE(model.sendWaypoint(hut));
    ASSERT_EQ(scenario.sentWaypoints.size(), 1u);
    EXPECT_EQ(nameOf(scenario.sentWaypoints[0]), QStringLiteral("Hütte a"));
    EXPECT_EQ(scenario.sentWaypoints[0].name[7], '\0');
    // The model cuts the comment to 29 characters, fewer than the field's 36 bytes, so a
    // terminator is left here as well.
    EXPECT_EQ(QString::fromLatin1(scenario.sentWaypoints[0].comment), hut.comment().left(29));
    EXPECT_DOUBLE_EQ(scenario.sentWaypoints[0].altitude, 1500);

    ASSERT_TRUE(model.sendWaypoints({hut, GPSWaypoint(QStringLiteral("Bank"), 1, 2)}));
    EXPECT_EQ(nameOf(scenario.sentWaypoints[0]), QStringLiteral("Hütte a"));
    // A waypoint sent on its own keeps an empty comment, unlike route points, whose comment
    // repeats the generated name.
    EXPECT_EQ(scenario.sentWaypoints[1].comment[0], '\0');
    EXPECT_DOUBLE_EQ(scenario.sentWaypoints[1].altitude, 0);  // none given
}

// Waypoint numbers count from 1: 1 is the full record, 2 "Null", 3 "Frei" and 4 "Ziel". The first
// route therefore keeps only its entries 1 and 4.
TEST_F(MagellanDeviceTest, DownloadsSkipNumbersOutsideTheTable) {
    MagellanWaypointRecord full = record("12345678", 48.5, 11.5);
    std::memcpy(full.comment, "abcdefghijklmnopqrstuvwxyz0123456789", 36);  // no terminator at all
    scenario.waypoints = {full, record("Null", 0, 0), record("Frei", 49, 12), record("Ziel", 47, 10)};
    scenario.routes = {routeRecord("Runde", {1, 2, 0, -5, 4, 999}), routeRecord("Kaputt", {4}, 31)};

    std::unique_ptr<std::vector<GPSRoute>> routes(model.loadAllRoutes());
    ASSERT_NE(routes, nullptr);
    ASSERT_EQ(routes->size(), 2u);
    ASSERT_EQ(routes->at(0).points.size(), 2u);  // 0/0, 0, -5 and 999 left out
    EXPECT_EQ(routes->at(0).points[0].name(), QStringLiteral("12345678"));
    // All 36 bytes arrive and nothing after them, so the field's size ends the text when no zero
    // does.
    EXPECT_EQ(routes->at(0).points[0].comment().size(), 36);
    EXPECT_EQ(routes->at(0).points[0].icon, 7);
    EXPECT_TRUE(routes->at(0).points[0].hasIcon);
    EXPECT_EQ(routes->at(0).points[1].name(), QStringLiteral("Ziel"));
    // The record claims 31 points but has 30 slots. Its first slot names "Ziel" and the other 29
    // are 0, which is no waypoint number, so one point remains.
    EXPECT_EQ(routes->at(1).points.size(), 1u);

    std::unique_ptr<std::vector<GPSWaypoint>> waypoints(model.loadAllWaypoints());
    ASSERT_NE(waypoints, nullptr);
    // Numbers 1, 2 and 4 occur in a route and are left out. Number 2 counts as used although its
    // 0/0 position kept it out of the route's points.
    ASSERT_EQ(waypoints->size(), 1u);  // the others belong to routes
    EXPECT_EQ(waypoints->at(0).name(), QStringLiteral("Frei"));

    scenario.routes = {routeRecord("Runde", {1})};
    waypoints.reset(model.loadAllWaypoints());
    ASSERT_NE(waypoints, nullptr);
    EXPECT_EQ(waypoints->size(), 3u);  // 0/0 outside a route is listed
    EXPECT_EQ(waypoints->at(0).name(), QStringLiteral("Null"));

    scenario.routes.clear();
    // An empty unit gives null and a message, not an empty vector, so callers have to test the
    // pointer first.
    EXPECT_EQ(std::unique_ptr<std::vector<GPSRoute>>(model.loadAllRoutes()), nullptr);
    EXPECT_EQ(model.takeErrorText(), QStringLiteral("Keine Route gefunden."));
    scenario.waypoints.clear();
    EXPECT_EQ(std::unique_ptr<std::vector<GPSWaypoint>>(model.loadAllWaypoints()), nullptr);
    EXPECT_EQ(model.takeErrorText(), QStringLiteral("Keine Wegpunkte gefunden."));
}

TEST_F(MagellanDeviceTest, TrackTransfers) {
    scenario.trackPoints = {
        {48.1, 11.5, 500, 10, 1, 0}, {0.0, 11.6, 501, 10, 1, 0}, {48.2, 11.7, 502, 10, 1, 0}};
    std::unique_ptr<std::vector<GPSTrack>> tracks(model.loadAllTracks());
    ASSERT_NE(tracks, nullptr);
    ASSERT_EQ(tracks->size(), 1u);
    // The middle point has latitude 0 and is dropped, but the one after it still arrives, so index
    // 1 holds longitude 11.7.
    ASSERT_EQ(tracks->at(0).points.size(), 2u);
    EXPECT_DOUBLE_EQ(tracks->at(0).points[1].longitude, 11.7);
    EXPECT_TRUE(tracks->at(0).points[1].hasAltitude);
    EXPECT_FALSE(tracks->at(0).points[1].hasTime);

    scenario.trackResult = -5;
    EXPECT_EQ(std::unique_ptr<std::vector<GPSTrack>>(model.loadAllTracks()), nullptr);
    EXPECT_EQ(model.takeErrorText(), QStringLiteral("Das angeschlossene GPS ist fehlerhaft."));

    GPSTrack t(QStringLiteral("T"));
    for (int i = 0; i < 7; ++i) t.addPoint(GPSTrackPoint(11 + i * 0.1, 48, 100));
    model.maxTrackPoints = 5;
    // Uploads count from 0 here: the first succeeds and the second reports the trackResult of -5
    // set above. Only one track is then recorded, so the one before the failure stays sent.
    scenario.failingTrackUpload = 1;
    EXPECT_FALSE(model.sendTracks({t, t, t}));
    EXPECT_EQ(model.takeErrorText(), QStringLiteral("Das angeschlossene GPS ist fehlerhaft."));
    ASSERT_EQ(scenario.sentTracks.size(), 1u);
    EXPECT_EQ(scenario.sentTracks[0].size(), 5u);
    // A track point of the program has no such values, so the model fills in 10 and 1 itself.
    EXPECT_EQ(scenario.sentTracks[0][0].constant, 10.0);
    EXPECT_EQ(scenario.sentTracks[0][0].flag, 1);

    scenario.trackResult = 0;
    // maxTrackPoints is still 5, yet all 7 points go out: the limit applies to sendTracks() and
    // not to sendTrack().
    ASSERT_TRUE(model.sendTrack(t));
    EXPECT_EQ(scenario.sentTracks.back().size(), 7u);
    model.maxTrackPoints = 0;  // no limit rather than nothing sent
    ASSERT_TRUE(model.sendTracks({t}));
    EXPECT_EQ(scenario.sentTracks.back().size(), 7u);
}

TEST(MagellanLibraryTest, OnlyTheProgramsLibraryFolderIsUsed) {
    // The working folder holds lib/ with the library, but only the absolute
    // folder counts.
    const char* folders[] = {"/nonexistent/lib/", "lib", "lib/", "./lib"};
    // The relative names would be looked up from the working folder, so accepting one would make
    // the loaded library depend on where the program was started.
    for (const char* folder : folders) {
        GPSMagellan model{QString::fromUtf8(folder)};
        EXPECT_FALSE(model.libraryLoaded()) << folder;
        EXPECT_EQ(std::unique_ptr<std::vector<GPSTrack>>(model.loadAllTracks()), nullptr);
        EXPECT_EQ(model.takeErrorText(), QStringLiteral("DLL konnte nicht geladen werden."));
        // Even an empty list reports the missing library, so that check comes before any look at
        // the routes.
        EXPECT_FALSE(model.sendRoutes({}));
        EXPECT_EQ(model.takeErrorText(), QStringLiteral("DLL konnte nicht geladen werden."));
    }
    // By default the program's folder: the test program's lib/ holds the stand-in.
    if (QCoreApplication::instance()) {
        // Qt can tell the program's folder only while an application object exists, hence the
        // condition around this check.
        EXPECT_TRUE(GPSMagellan().libraryLoaded());
    }
}

}  // namespace
