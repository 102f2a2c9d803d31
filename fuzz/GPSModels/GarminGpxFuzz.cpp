// The Garmin drive layer's reading of a unit's GPX file into the text blocks
// the Garmin model reads: every block made from what was read must read back
// whole, with as many tracks, routes and waypoints and points.
#include "fuzz/support/Fuzz.h"

#include "GPSModels/GarminBlocks.h"
#include "GPSModels/GarminGpx.h"

namespace {

// Sums the points over all tracks, so the target can notice points lost or added even when the
// number of tracks still agrees.
size_t pointsOf(const std::vector<GPSTrack>& tracks) {
    size_t n = 0;
    for (const GPSTrack& t : tracks) n += t.points.size();
    return n;
}

}  // namespace

GLIDORA_FUZZ_SEEDS(seeds) {
    GPSTrack track(QStringLiteral("Morgenrunde"));
    GPSTrackPoint p(11.5, 48.1, 501.2);
    p.setTime(QDateTime(QDate(2024, 6, 15), QTime(5, 30, 0), Qt::UTC));
    track.addPoint(p);
    // Given neither height nor time, so the written seed holds a full track point and a bare one.
    track.addPoint(GPSTrackPoint(11.6, 48.2));
    GPSRoute route(QStringLiteral("Hochwald"));
    route.addWaypoint(GPSWaypoint(QStringLiteral("Hütte"), 11.52, 48.11));
    const std::vector<GPSWaypoint> waypoints{GPSWaypoint(QStringLiteral("Gipfel"), 11.7, 48.12, 520.5)};
    const QByteArray gpx = GarminGpx::write({track}, {route}, waypoints);
    seeds.add("written.gpx", gpx.toStdString());
    // Written by hand to bring in heart rate and cadence, nested in an extension element whose
    // prefix is bound to a namespace on the root element.
    seeds.add("extensions.gpx",
              "<gpx xmlns:t=\"http://www.garmin.com/xmlschemas/TrackPointExtension/v2\"><trk><name>a</name><trkseg>"
              "<trkpt lat=\"1\" lon=\"2\"><ele>3</ele><time>2024-01-01T00:00:00Z</time><extensions>"
              "<t:TrackPointExtension><t:hr>120</t:hr><t:cad>80</t:cad></t:TrackPointExtension></extensions>"
              "</trkpt></trkseg></trk></gpx>");
}

// Input that does not read as GPX ends the run quietly; once it has been read, any block that
// fails to read back is a trap.
GLIDORA_FUZZ_TARGET(data, size) {
    XmlCaps caps;
    caps.maxDepth = 64;
    // 1 << 20 is 1048576 bytes. The same caps also apply to the second reading at the end.
    caps.maxBytes = 1 << 20;
    GarminGpx::Content content;
    if (!GarminGpx::read(QByteArray(reinterpret_cast<const char*>(data), qsizetype(size)), caps, 100'000, content,
                         nullptr))
        return;
    // Tracks and routes are checked only when there are some, while the waypoint block below is
    // built and read even from an empty list.
    if (!content.tracks.empty()) {
        const QByteArray block = GarminBlocks::unitTracksBlock(content.tracks);
        std::vector<GPSTrack> back;
        // The read result is tested first, so the counts are compared only for a block that was
        // read whole. The point sum covers all tracks together, not each track by itself.
        if (GarminBlocks::readTracks(block.constData(), block.size(), back) != GarminBlocks::ReadResult::Ok ||
            back.size() != content.tracks.size() || pointsOf(back) != pointsOf(content.tracks))
            __builtin_trap();
    }
    if (!content.routes.empty()) {
        const QByteArray block = GarminBlocks::routesBlock(content.routes, 0, false);
        std::vector<GPSRoute> back;
        // For routes only their number is compared, not their points.
        if (GarminBlocks::readRoutes(block.constData(), block.size(), back) != GarminBlocks::ReadResult::Ok ||
            back.size() != content.routes.size())
            __builtin_trap();
    }
    const QByteArray block = GarminBlocks::waypointsBlock(content.waypoints);
    std::vector<GPSWaypoint> back;
    if (GarminBlocks::readWaypoints(block.constData(), block.size(), back) != GarminBlocks::ReadResult::Ok ||
        back.size() != content.waypoints.size())
        __builtin_trap();
    // What the unit would be sent reads as GPX again.
    GarminGpx::Content again;
    // Passes ten times the number given to the first reading, 1,000,000 against 100,000, and traps
    // on failure, because this text comes from the writer and not from the input.
    if (!GarminGpx::read(GarminGpx::write(content.tracks, content.routes, content.waypoints), caps, 1'000'000, again,
                         nullptr))
        __builtin_trap();
}
