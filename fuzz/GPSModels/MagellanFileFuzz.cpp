// Magellan text files: one input read as waypoint, track, route and geocache
// file; every record read is written back as that kind.
#include "fuzz/support/Fuzz.h"

#include "GPSModels/MagellanFile.h"

// The first four seeds come from the model's own writers, each through a scratch file, so they
// follow the format it writes; the other three are typed by hand for field layouts of their own.
GLIDORA_FUZZ_SEEDS(seeds) {
    MagellanFile* file = MagellanFile::instance();
    // The second waypoint has a comma, the field separator, in its name, and negative coordinates,
    // so the seeds also cover west and south.
    std::vector<GPSWaypoint> waypoints{GPSWaypoint(QStringLiteral("Gipfel"), 11.5167, 48.1173, 520.7),
                                       GPSWaypoint(QStringLiteral("A,B"), -70.25, -33.5)};
    GPSTrack track(QStringLiteral("Runde"));
    GPSTrackPoint p(11.5, 48.1, 500);
    p.setTime(QDateTime(QDate(2013, 6, 1), QTime(8, 15, 30, 250), Qt::UTC));
    track.addPoint(p);
    track.addPoint(GPSTrackPoint(11.6, 48.2));
    GPSRoute route(QStringLiteral("R"));
    for (const GPSWaypoint& w : waypoints) route.addWaypoint(w);
    const std::vector<GPSTrack> tracks{track};
    const std::vector<GPSRoute> routes{route};
    // One scratch name per kind, because all four files are written before the first is added.
    const std::string w = seeds.scratch("w.upt"), t = seeds.scratch("t.log"), r = seeds.scratch("r.rte"),
                      g = seeds.scratch("g.gs");
    file->writeWaypoints(QString::fromStdString(w), &waypoints);
    file->writeTracks(QString::fromStdString(t), &tracks);
    file->writeRoutes(QString::fromStdString(r), &routes);
    file->writeGeocaches(QString::fromStdString(g), &waypoints);
    seeds.addFile("w.upt", w);
    seeds.addFile("t.log", t);
    seeds.addFile("r.rte", r);
    seeds.addFile("g.gs", g);
    // Here the header line declares DATE as the last field, and the record uses S, W and the
    // height unit F.
    seeds.add("dated.log",
              "$PMGNFMT,%TRK,LAT,HEMI,LON,HEMI,ALT,UNIT,TIME,VALID,NAME,DATE\n"
              "$PMGNTRK,4807.0380,S,1131.0020,W,1000,F,101500.00,A,A,150624\n");
    // Empty fields between read ones, and the date after the declared fields.
    seeds.add("empty.upt",
              "$PMGNFMT,%WPL,LAT,HEMI,LON,HEMI,ALT,UNIT,NAME,MSG,ICON,CHKSUM,%META,ASCII\n"
              "$PMGNWPL,4807.0380,N,1131.0020,E,,M,,Brunnen,a\n");
    seeds.add("undeclared-date.log",
              "$PMGNFMT,%TRK,LAT,HEMI,LON,HEMI,ALT,UNIT,TIME,VALID,NAME,%META,ASCII\n"
              "$PMGNTRK,4807.0380,N,1131.0020,E,,M,101500.00,A,,010150\n");
}

// All four readers get the same file, so at least three of them meet records of a foreign kind.
GLIDORA_FUZZ_TARGET(data, size) {
    MagellanFile* file = MagellanFile::instance();
    const QString in = QString::fromStdString(fuzz::writeInput("input.txt", data, size));
    const QString out = QString::fromStdString(fuzz::scratchDir() + "/output.txt");
    std::vector<GPSWaypoint> waypoints, caches;
    std::vector<GPSTrack> tracks;
    std::vector<GPSRoute> routes;
    // Each reader has to report success whatever the bytes are; a file without matching records
    // must give an empty list and not a failure.
    if (!file->readWaypoints(in, &waypoints) || !file->readTracks(in, &tracks) ||
        !file->readRoutes(in, &routes) || !file->readGeocaches(in, &caches))
        __builtin_trap();
    // The writers share one output path, and neither their results nor the file are looked at:
    // this half only shows that writing whatever was read runs through.
    file->writeWaypoints(out, &waypoints);
    // One track at a time: several would go to files named after them.
    for (const GPSTrack& t : tracks) {
        const std::vector<GPSTrack> one{t};
        file->writeTracks(out, &one);
    }
    file->writeRoutes(out, &routes);
    file->writeGeocaches(out, &caches);
}
