// Garmin units mounted as a drive, through GarminGPS: units found by their
// "Garmin/GarminDevice.xml" among the mount points (the list of our own
// variable, and /proc/self/mounts with tmpfs mounts where the test may
// mount), the unit's GPX files read into records (the hand-written ride of
// tests/data/GPSModels), lines written as new files in "Garmin/GPX"
// without replacing any, and drives that are read-only or full.
#include "GPSModels/GarminDrive.h"
#include "GPSModels/GarminGPS.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QTemporaryDir>

#include <sys/mount.h>
#include <unistd.h>

#include <functional>
#include <memory>

#include "tests/support/TestData.h"

namespace {

// A unit folder: the device file and, when given, GPX files at their paths
// below "Garmin/GPX".
bool makeUnit(const QString& root, const QList<std::pair<QString, QByteArray>>& gpx = {}) {
    if (!QDir().mkpath(root + "/Garmin/GPX")) return false;
    QFile device(root + "/Garmin/GarminDevice.xml");
    if (!device.open(QIODevice::WriteOnly)) return false;
    device.write("<?xml version=\"1.0\"?><Device xmlns=\"http://www.garmin.com/xmlschemas/GarminDevice/v2\">"
                 "<Model><Description>Edge</Description></Model></Device>");
    for (const auto& [path, bytes] : gpx) {
        const QString file = root + "/Garmin/GPX/" + path;
        QDir().mkpath(QFileInfo(file).absolutePath());
        QFile f(file);
        if (!f.open(QIODevice::WriteOnly) || f.write(bytes) != bytes.size()) return false;
    }
    return true;
}

QByteArray ride() {
    QFile f(QString::fromStdString(test::dataPath("GPSModels/garmin-ride.gpx")));
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

QStringList newFiles(const QString& root) {
    return QDir(root + "/Garmin/GPX").entryList(QDir::Files | QDir::Hidden, QDir::Name);
}

class Mounts {
public:
    explicit Mounts(const QStringList& folders) { qputenv("GLIDORA_GARMIN_MOUNTS", folders.join(':').toLocal8Bit()); }
    // Test programs search no mounted folder (tests/support).
    ~Mounts() { qputenv("GLIDORA_GARMIN_MOUNTS", ""); }
};

// A tmpfs at the folder (the drive of a unit) while it lives; ok() false
// where the test may not mount.
class Tmpfs {
public:
    Tmpfs(const QString& folder, const char* options) : folder_(QFile::encodeName(folder)) {
        QDir().mkpath(folder);
        ok_ = ::mount("tmpfs", folder_.constData(), "tmpfs", 0, options) == 0;
    }
    ~Tmpfs() {
        if (ok_) ::umount2(folder_.constData(), MNT_DETACH);
    }
    bool ok() const { return ok_; }
    bool makeReadOnly() {
        return ::mount("tmpfs", folder_.constData(), "tmpfs", MS_REMOUNT | MS_RDONLY, nullptr) == 0;
    }

private:
    QByteArray folder_;
    bool ok_ = false;
};

TEST(GarminDrive, UnitsAreFoundInMountOrder) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString a = dir.filePath("a"), b = dir.filePath("b"), plain = dir.filePath("stick");
    ASSERT_TRUE(makeUnit(a) && makeUnit(b));
    QDir().mkpath(plain + "/Garmin");  // a Garmin folder without the device file is no unit
    {
        Mounts m({plain, b, a});
        EXPECT_EQ(GarminDriveTransport::unitFolders(), QStringList({b, a}));
        GarminDriveTransport t;
        qsizetype n = 0;
        // Serial addresses and -1 reach nothing, nor a code not handed out.
        for (int address : {1, 2, -1, 0}) EXPECT_EQ(t.grm_read_wp(address, &n), nullptr) << address;
        EXPECT_EQ(t.grm_find_drive(), 1);
        EXPECT_EQ(t.grm_read_wp(2, &n), nullptr);
        const char* block = t.grm_read_wp(1, &n);
        ASSERT_NE(block, nullptr);
        t.grm_free(block);
    }
    {
        Mounts none({plain});
        GarminDriveTransport t;
        EXPECT_EQ(t.grm_find_drive(), 0);
        GarminGPS model;
        EXPECT_EQ(std::unique_ptr<std::vector<GPSTrack>>(model.loadAllTracks()), nullptr);
        EXPECT_EQ(model.takeErrorText(), QStringLiteral("Es wurde kein Garmin-GPS gefunden."));
        EXPECT_FALSE(model.sendWaypoints({GPSWaypoint("A", 1, 2)}));
        EXPECT_EQ(model.takeErrorText(), QStringLiteral("Es wurde kein Garmin-GPS gefunden."));
    }
    // The real mount table: a tmpfs holding a unit is found there.
    const QString drive = dir.filePath("drive");
    Tmpfs mounted(drive, "size=1m");
    if (!mounted.ok()) GTEST_SKIP() << "this test may not mount a tmpfs";
    ASSERT_TRUE(makeUnit(drive));
    qunsetenv("GLIDORA_GARMIN_MOUNTS");
    const QStringList found = GarminDriveTransport::unitFolders();
    qputenv("GLIDORA_GARMIN_MOUNTS", "");
    EXPECT_TRUE(found.contains(drive)) << found.join(',').toStdString();
}

TEST(GarminDrive, TheUnitsFilesBecomeRecords) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString unit = dir.filePath("unit");
    // The ride as the current track, an archive holding the first track
    // again under another name, and a file that is no GPX (skipped by name).
    QByteArray archive = ride();
    archive.replace("Morgenrunde", "Archiv");
    ASSERT_TRUE(makeUnit(unit, {{"Current/Current.gpx", ride()},
                                {"Archive/1.gpx", archive},
                                {"notes.txt", "not a gpx file"}}));
    Mounts m({unit});
    GarminGPS model;
    std::unique_ptr<std::vector<GPSTrack>> tracks(model.loadAllTracks());
    ASSERT_NE(tracks, nullptr) << model.lastError.toStdString();
    ASSERT_EQ(tracks->size(), 4u);
    EXPECT_EQ((*tracks)[0].name, "Morgenrunde");
    EXPECT_EQ((*tracks)[1].name, "Abendrunde");
    EXPECT_EQ((*tracks)[2].name, "Archiv");
    const GPSTrack& morning = (*tracks)[0];
    ASSERT_EQ(morning.points.size(), 3u);
    struct Expected {
        double lat, lon, ele;
        QDateTime utc;
        double hr, cad;  // 0: none
    } const expected[] = {
        {48.100001, 11.500002, 501.2, QDateTime(QDate(2024, 6, 15), QTime(5, 30, 0), Qt::UTC), 92, 71},
        {48.100051, 11.500102, 502.4, QDateTime(QDate(2024, 6, 15), QTime(5, 30, 7), Qt::UTC), 118, 84},
        {48.100101, 11.500202, 503.6, QDateTime(QDate(2024, 6, 15), QTime(5, 30, 14), Qt::UTC), 0, 0},
    };
    for (size_t i = 0; i < 3; ++i) {
        const GPSTrackPoint& p = morning.points[i];
        const Expected& e = expected[i];
        EXPECT_NEAR(p.latitude, e.lat, 1e-6) << i;
        EXPECT_NEAR(p.longitude, e.lon, 1e-6) << i;
        EXPECT_NEAR(p.altitude, e.ele, 1e-6) << i;
        ASSERT_TRUE(p.hasTime) << i;
        EXPECT_EQ(p.time().toUTC(), e.utc) << i;
        EXPECT_EQ(p.hasHeartRate, e.hr > 0) << i;
        EXPECT_EQ(p.hasCadence, e.cad > 0) << i;
        if (e.hr > 0) {
            EXPECT_EQ(p.heartRate, e.hr);
        }
        if (e.cad > 0) {
            EXPECT_EQ(p.cadence, e.cad);
        }
    }
    // Across the year's end on the other side of the globe.
    EXPECT_EQ((*tracks)[1].points[1].time().toUTC(), QDateTime(QDate(2025, 1, 1), QTime(0, 0, 1), Qt::UTC));
    EXPECT_NEAR((*tracks)[1].points[1].longitude, 151.2154, 1e-6);

    std::unique_ptr<std::vector<GPSRoute>> routes(model.loadAllRoutes());
    ASSERT_NE(routes, nullptr);
    ASSERT_EQ(routes->size(), 2u);
    ASSERT_EQ(routes->front().points.size(), 3u);
    EXPECT_EQ(routes->front().name, "Hochwald");
    EXPECT_EQ(routes->front().points[1].name(), QStringLiteral("Hütte"));
    EXPECT_NEAR(routes->front().points[2].longitude, 11.54, 1e-6);

    std::unique_ptr<std::vector<GPSWaypoint>> waypoints(model.loadAllWaypoints());
    ASSERT_NE(waypoints, nullptr);
    ASSERT_EQ(waypoints->size(), 4u);
    EXPECT_EQ(waypoints->front().name(), "Gipfel");
    EXPECT_NEAR(waypoints->front().latitude, 48.1234567, 1e-6);
    EXPECT_NEAR(waypoints->front().altitude, 520.5, 1e-6);
}

TEST(GarminDrive, FilesOverTheCapsOrBrokenFailTheRead) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const struct {
        const char* name;
        QByteArray bytes;
        const char* error;
    } cases[] = {
        {"broken", "<gpx><trk><trkseg>",
         "Die Datei Garmin/GPX/a.gpx des Garmin-GPS kann nicht gelesen werden: sie ist kein vollständiges, gültiges "
         "XML (Zeile 1)."},
        {"kml", "<kml/>",
         "Die Datei Garmin/GPX/a.gpx des Garmin-GPS kann nicht gelesen werden: das erste Element ist nicht „gpx“."},
        {"entity", "<!DOCTYPE gpx [<!ENTITY a \"b\">]><gpx>&a;</gpx>",
         "Die Datei Garmin/GPX/a.gpx des Garmin-GPS kann nicht gelesen werden: sie enthält Entitäten, die nicht "
         "gelesen werden"},
        {"deep", "<gpx>" + QByteArray(64 * 3, 'x').replace("xxx", "<a>"),
         "Die Datei Garmin/GPX/a.gpx des Garmin-GPS kann nicht gelesen werden: ihre Elemente sind zu tief "
         "verschachtelt"},
        {"large", "<gpx>" + QByteArray(300, ' ') + "</gpx>", "Die Datei Garmin/GPX/a.gpx des Garmin-GPS ist zu groß."},
    };
    for (const auto& c : cases) {
        const QString unit = dir.filePath(c.name);
        ASSERT_TRUE(makeUnit(unit, {{"a.gpx", c.bytes}, {"b.gpx", ride()}}));
        Mounts m({unit});
        auto transport = std::make_unique<GarminDriveTransport>();
        transport->limits.maxFileBytes = 200;
        GarminGPS model(std::move(transport));
        EXPECT_EQ(std::unique_ptr<std::vector<GPSTrack>>(model.loadAllTracks()), nullptr) << c.name;
        const QString error = model.takeErrorText();
        EXPECT_TRUE(error.startsWith(QString::fromUtf8(c.error))) << c.name << ": " << error.toStdString();
    }
    // More points than the cap, over two files: refused before any point is
    // parsed (no track is handed over), the cap in the user's digit
    // grouping; the reads and counts of the other kinds fail at once with
    // the same reason while the files stay as they are.
    QByteArray many = "<gpx><trk><trkseg>";
    for (int i = 0; i < 1200; ++i) many += "<trkpt lat=\"48.1\" lon=\"11.5\"/>";
    many += "<!-- <trkpt lat=\"0\" lon=\"0\"/> --></trkseg></trk></gpx>";
    const QString unit = dir.filePath("points");
    ASSERT_TRUE(makeUnit(unit, {{"a.gpx", many}, {"b.gpx", many}}));
    Mounts m({unit});
    auto transport = std::make_unique<GarminDriveTransport>();
    transport->limits.maxPoints = 2000;
    GarminGPS model(std::move(transport));
    const QLocale userLocale;
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    int told = 0, taken = 0;
    model.progress = [&](qint64, qint64) {
        ++told;
        return true;
    };
    EXPECT_FALSE(model.loadAllTracks([&](GPSTrack&, const std::function<bool(qint64, qint64)>&) {
        ++taken;
        return true;
    }));
    EXPECT_EQ(taken, 0);
    const QString refused = QStringLiteral("Auf dem Garmin-GPS liegen mehr als 2.000 Punkte (Tracks, Routen und "
                                           "Wegpunkte zusammen), mehr werden nicht gelesen.");
    EXPECT_EQ(model.takeErrorText(), refused);
    told = 0;
    EXPECT_EQ(std::unique_ptr<std::vector<GPSRoute>>(model.loadAllRoutes()), nullptr);
    EXPECT_EQ(model.takeErrorText(), refused);
    EXPECT_EQ(std::unique_ptr<std::vector<GPSWaypoint>>(model.loadAllWaypoints()), nullptr);
    EXPECT_EQ(model.takeErrorText(), refused);
    EXPECT_EQ(model.waypointCount(), -1);
    EXPECT_EQ(model.takeErrorText(), refused);
    EXPECT_EQ(told, 0) << "the files were read again";
    QLocale::setDefault(userLocale);
    // Within the cap (the points in the comment do not count) the same
    // files are read whole.
    auto roomy = std::make_unique<GarminDriveTransport>();
    roomy->limits.maxPoints = 2400;
    GarminGPS fits(std::move(roomy));
    EXPECT_EQ(fits.trackCount(), 2) << fits.lastError.toStdString();
}

// The counts are those the reads hand over, from the one parse that serves
// the reads as well.
TEST(GarminDrive, CountsAreWhatTheReadsHandOver) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString unit = dir.filePath("unit");
    ASSERT_TRUE(makeUnit(unit, {{"Current/Current.gpx", ride()}, {"b.gpx", ride()}}));
    Mounts m({unit});
    GarminGPS model;
    int told = 0;
    model.progress = [&](qint64, qint64) {
        ++told;
        return true;
    };
    ASSERT_TRUE(model.canCountTracks() && model.canCountRoutes() && model.canCountWaypoints());
    EXPECT_EQ(model.trackCount(), 4);
    EXPECT_EQ(model.routeCount(), 2);
    EXPECT_EQ(model.waypointCount(), 4);
    EXPECT_GT(told, 0);
    told = 0;
    std::unique_ptr<std::vector<GPSTrack>> tracks(model.loadAllTracks());
    std::unique_ptr<std::vector<GPSRoute>> routes(model.loadAllRoutes());
    std::unique_ptr<std::vector<GPSWaypoint>> waypoints(model.loadAllWaypoints());
    ASSERT_TRUE(tracks && routes && waypoints);
    EXPECT_EQ(tracks->size(), 4u);
    EXPECT_EQ(routes->size(), 2u);
    EXPECT_EQ(waypoints->size(), 4u);
    EXPECT_EQ(told, 0) << "parsed again";
    // Counted again after the reads: the same.
    EXPECT_EQ(model.trackCount(), 4);

    Mounts none({});
    GarminGPS nothing;
    EXPECT_EQ(nothing.trackCount(), -1);
    EXPECT_EQ(nothing.takeErrorText(), QStringLiteral("Es wurde kein Garmin-GPS gefunden."));
}

// One parse of the unit's files serves the reads of tracks, routes and
// waypoints (the progress is told by the parse only); a file changed in
// between is read again. The progress ends at the files' bytes and a cancel
// fails the read saying so.
TEST(GarminDrive, OneParseServesTheThreeKindsWithProgressAndCancel) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString unit = dir.filePath("unit");
    ASSERT_TRUE(makeUnit(unit, {{"Current/Current.gpx", ride()}, {"b.gpx", ride()}}));
    const qint64 bytes = 2 * ride().size();
    Mounts m({unit});
    GarminGPS model;
    std::vector<std::pair<qint64, qint64>> told;
    model.progress = [&](qint64 done, qint64 total) {
        told.emplace_back(done, total);
        return true;
    };
    std::unique_ptr<std::vector<GPSTrack>> tracks(model.loadAllTracks());
    ASSERT_NE(tracks, nullptr);
    EXPECT_EQ(tracks->size(), 4u);
    ASSERT_FALSE(told.empty());
    EXPECT_EQ(told.front(), std::make_pair(qint64(0), bytes));
    EXPECT_EQ(told.back(), std::make_pair(bytes, bytes));
    for (size_t i = 1; i < told.size(); ++i) EXPECT_GE(told[i].first, told[i - 1].first);
    told.clear();
    std::unique_ptr<std::vector<GPSRoute>> routes(model.loadAllRoutes());
    ASSERT_NE(routes, nullptr);
    EXPECT_EQ(routes->size(), 2u);
    EXPECT_TRUE(told.empty()) << "parsed again";

    // A changed file is parsed again: the waypoints are those of now.
    QByteArray fewer = ride();
    fewer.replace("<wpt lat=\"-33.8568000\" lon=\"151.2153000\"><ele>4</ele><name>Oper</name></wpt>", "");
    QFile b(unit + "/Garmin/GPX/b.gpx");
    ASSERT_TRUE(b.open(QIODevice::WriteOnly | QIODevice::Truncate));
    b.write(fewer);
    b.close();
    std::unique_ptr<std::vector<GPSWaypoint>> waypoints(model.loadAllWaypoints());
    ASSERT_NE(waypoints, nullptr);
    EXPECT_EQ(waypoints->size(), 3u);
    EXPECT_FALSE(told.empty());

    // That parse kept the tracks for the next read of them.
    told.clear();
    tracks.reset(model.loadAllTracks());
    ASSERT_NE(tracks, nullptr);
    EXPECT_EQ(tracks->size(), 4u);
    EXPECT_TRUE(told.empty());

    // Cancelled after the first file: nothing, and why.
    GarminGPS fresh;
    fresh.progress = [](qint64 done, qint64) { return done == 0; };
    EXPECT_EQ(std::unique_ptr<std::vector<GPSTrack>>(fresh.loadAllTracks()), nullptr);
    EXPECT_EQ(fresh.takeErrorText(), "Die Übertragung wurde abgebrochen.");
}

// The tracks straight as records: each file's tracks are handed over as
// soon as that file is read, within its share of the progress, and the
// taker's own steps carry the bar to the file's end; a taker that stops
// fails the read saying so.
TEST(GarminDrive, EachFilesTracksAreTakenOnceItIsRead) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString unit = dir.filePath("unit");
    ASSERT_TRUE(makeUnit(unit, {{"Current/Current.gpx", ride()}, {"b.gpx", ride()}}));
    const qint64 file = ride().size();
    Mounts m({unit});
    GarminGPS model;
    qint64 last = -1;
    model.progress = [&](qint64 done, qint64 total) {
        EXPECT_EQ(total, 2 * file);
        EXPECT_GE(done, last);
        last = done;
        return true;
    };
    std::vector<std::pair<QString, qint64>> taken;  // name, progress when taken
    ASSERT_TRUE(model.loadAllTracks([&](GPSTrack& t, const std::function<bool(qint64, qint64)>& step) {
        taken.emplace_back(t.name, last);
        EXPECT_TRUE(step(1, 2));
        EXPECT_TRUE(step(2, 2));
        return true;
    })) << model.lastError.toStdString();
    ASSERT_EQ(taken.size(), 4u);
    EXPECT_EQ(taken[0].first, "Morgenrunde");
    EXPECT_EQ(taken[1].first, "Abendrunde");
    EXPECT_LT(taken[0].second, file);  // the first file's, before the second is read
    EXPECT_GT(taken[1].second, taken[0].second);  // the first track's steps moved the bar
    EXPECT_LT(taken[1].second, file);
    EXPECT_LT(taken[2].second, 2 * file);
    EXPECT_EQ(last, 2 * file);

    // A taker that stops: nothing more is read, and the reason.
    int calls = 0;
    last = -1;
    EXPECT_FALSE(model.loadAllTracks([&](GPSTrack&, const std::function<bool(qint64, qint64)>&) {
        return ++calls < 2;
    }));
    EXPECT_EQ(calls, 2);
    EXPECT_EQ(model.takeErrorText(), "Die Übertragung wurde abgebrochen.");
}

TEST(GarminDrive, SentListsBecomeNewFilesThatReplaceNothing) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString unit = dir.filePath("unit");
    ASSERT_TRUE(makeUnit(unit));
    Mounts m({unit});
    GarminGPS model;
    GPSTrack track(QStringLiteral("Rund/um ../den See"));
    track.addPoint(GPSTrackPoint(11.5, 48.1, 500));
    track.addPoint(GPSTrackPoint(11.6, 48.2, 510));
    for (int i = 0; i < 3; ++i) ASSERT_TRUE(model.sendTracks({track})) << model.lastError.toStdString();
    EXPECT_TRUE(model.sendRoutes({GPSRoute(QStringLiteral("Leer"))}));  // no points: a route without any
    EXPECT_TRUE(model.sendWaypoints({GPSWaypoint("Brunnen", 11.7, 48.3, 600)}));
    const QStringList files = newFiles(unit);
    // The whole name, made safe for the file system: a drive has no name
    // limit.
    EXPECT_EQ(files, QStringList({"Brunnen.gpx", "Leer.gpx", "Rund_um .._den See.gpx", "Rund_um .._den See_1.gpx",
                                  "Rund_um .._den See_2.gpx"}));
    // What was written reads back as the unit's own: the three tracks and
    // the waypoint.
    std::unique_ptr<std::vector<GPSTrack>> back(model.loadAllTracks());
    ASSERT_NE(back, nullptr);
    ASSERT_EQ(back->size(), 3u);
    for (const GPSTrack& t : *back) {
        EXPECT_EQ(t.name, QStringLiteral("Rund/um ../den See"));
        ASSERT_EQ(t.points.size(), 2u);
        EXPECT_NEAR(t.points[1].latitude, 48.2, 1e-9);
        EXPECT_NEAR(t.points[1].altitude, 510, 1e-9);
    }
    std::unique_ptr<std::vector<GPSWaypoint>> points(model.loadAllWaypoints());
    ASSERT_NE(points, nullptr);
    ASSERT_EQ(points->size(), 1u);
    EXPECT_EQ(points->front().name(), QStringLiteral("Brunnen"));
}

TEST(GarminDrive, AReadOnlyOrFullDriveFailsAndLeavesNothing) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    GPSTrack big(QStringLiteral("Lang"));
    for (int i = 0; i < 4000; ++i) big.addPoint(GPSTrackPoint(11 + i * 1e-4, 48 + i * 1e-4, 500));
    struct Case {
        const char* name;
        const char* options;
        bool readOnly;
        const char* problem;
    } const cases[] = {
        {"full", "size=64k", false, "Auf dem Garmin-GPS ist nicht genug Platz frei."},
        {"readonly", "size=1m", true, "Das Garmin-GPS ist schreibgeschützt."},
    };
    for (const Case& c : cases) {
        const QString unit = dir.filePath(c.name);
        Tmpfs drive(unit, c.options);
        if (!drive.ok()) {
            if (geteuid() == 0) GTEST_SKIP() << "this test may not mount a tmpfs";
            // Without the right to mount, a folder that may not be written.
            ASSERT_TRUE(makeUnit(unit));
            QFile(unit + "/Garmin/GPX").setPermissions(QFileDevice::ReadOwner | QFileDevice::ExeOwner);
        } else {
            ASSERT_TRUE(makeUnit(unit));
            if (c.readOnly) {
                ASSERT_TRUE(drive.makeReadOnly());
            }
        }
        Mounts m({unit});
        GarminGPS model;
        model.maxTrackPoints = 0;
        EXPECT_FALSE(model.sendTracks({big})) << c.name;
        const QString error = model.takeErrorText();
        EXPECT_TRUE(error.startsWith(QStringLiteral("Die Tracks konnten nicht übertragen werden.\n"))) << c.name;
        if (drive.ok()) {
            EXPECT_TRUE(error.endsWith(QString::fromUtf8(c.problem))) << error.toStdString();
        }
        EXPECT_TRUE(newFiles(unit).isEmpty()) << newFiles(unit).join(',').toStdString();
        // A small file still fits the drive that is only full.
        if (drive.ok() && !c.readOnly) {
            EXPECT_TRUE(model.sendWaypoints({GPSWaypoint("A", 1, 2)}));
            EXPECT_EQ(newFiles(unit), QStringList({"A.gpx"}));
        }
    }
}

}  // namespace

// Links on the unit lead off it: a link named like one of the unit's
// folders fails the read and the write, naming it, and nothing is read from
// or written to where it points.
TEST(GarminDrive, LinksOnTheUnitAreNotFollowed) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString outside = dir.filePath("outside");
    ASSERT_TRUE(makeUnit(outside, {{"Current/Current.gpx", ride()}, {"Archive/a.gpx", ride()}}));
    const struct {
        const char* link;    // below the unit
        const char* target;  // below the outside folder
        bool read, write;    // fails the read, the write
    } cases[] = {
        {"Garmin", "Garmin", true, true},
        {"Garmin/GPX", "Garmin/GPX", true, true},
        {"Garmin/GPX/Archive", "Garmin/GPX/Archive", true, false},
        {"Garmin/GPX/Current", "Garmin/GPX/Current", true, false},
    };
    int n = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.link);
        const QString unit = dir.filePath(QStringLiteral("unit%1").arg(n++));
        ASSERT_TRUE(makeUnit(unit, {{"b.gpx", ride()}}));
        const QString link = unit + "/" + c.link;
        QDir(link).removeRecursively();
        QDir().mkpath(QFileInfo(link).absolutePath());
        ASSERT_TRUE(QFile::link(outside + "/" + c.target, link));
        Mounts m({unit});
        GarminGPS model;
        const QString refused = QStringLiteral("„%1“ auf dem Garmin-GPS ist ein symbolischer Link. Links führen vom "
                                               "Gerät weg und werden nicht verfolgt.")
                                    .arg(c.link);
        std::unique_ptr<std::vector<GPSTrack>> tracks(model.loadAllTracks());
        if (c.read) {
            EXPECT_EQ(tracks, nullptr);
            EXPECT_EQ(model.takeErrorText(), refused);
        } else {
            EXPECT_NE(tracks, nullptr);
        }
        GPSTrack track(QStringLiteral("Weg"));
        track.addPoint(GPSTrackPoint(11.5, 48.1, 500));
        const QStringList before = QDir(outside + "/" + c.target).entryList(QDir::Files);
        if (c.write) {
            EXPECT_FALSE(model.sendTracks({track}));
            EXPECT_TRUE(model.takeErrorText().endsWith(refused));
            EXPECT_EQ(QDir(outside + "/" + c.target).entryList(QDir::Files), before);
        } else {
            EXPECT_TRUE(model.sendTracks({track})) << model.lastError.toStdString();
        }
    }
    // A link that leads nowhere (here to itself, `Current -> Current`) is
    // refused the same way, not taken for a unit without tracks.
    const QString unit = dir.filePath("dangling");
    ASSERT_TRUE(makeUnit(unit, {{"b.gpx", ride()}}));
    ASSERT_EQ(::symlink("Current", QFile::encodeName(unit + "/Garmin/GPX/Current").constData()), 0);
    Mounts m({unit});
    GarminGPS model;
    EXPECT_EQ(std::unique_ptr<std::vector<GPSTrack>>(model.loadAllTracks()), nullptr);
    EXPECT_EQ(model.takeErrorText(), QStringLiteral("„Garmin/GPX/Current“ auf dem Garmin-GPS ist ein symbolischer Link. "
                                                    "Links führen vom Gerät weg und werden nicht verfolgt."));
}

// Without a unit every transfer says so: the sent tracks and routes with
// their failure and the reason.
TEST(GarminDrive, WithoutAUnitTransfersSaySo) {
    Mounts m({});
    GarminGPS model;
    GPSTrack track(QStringLiteral("Weg"));
    track.addPoint(GPSTrackPoint(11.5, 48.1, 500));
    EXPECT_FALSE(model.sendTracks({track}));
    EXPECT_EQ(model.takeErrorText(), "Die Tracks konnten nicht übertragen werden.\nEs wurde kein Garmin-GPS gefunden.");
    EXPECT_FALSE(model.sendRoutes({GPSRoute(QStringLiteral("R"))}));
    EXPECT_EQ(model.takeErrorText(), "Die Routen konnten nicht übertragen werden.\nEs wurde kein Garmin-GPS gefunden.");
    EXPECT_FALSE(model.sendWaypoints({GPSWaypoint("W", 11.5, 48.1, 0)}));
    EXPECT_EQ(model.takeErrorText(), "Es wurde kein Garmin-GPS gefunden.");
    EXPECT_EQ(std::unique_ptr<std::vector<GPSTrack>>(model.loadAllTracks()), nullptr);
    EXPECT_EQ(model.takeErrorText(), "Es wurde kein Garmin-GPS gefunden.");
}
