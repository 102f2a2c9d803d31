// The Garmin block readers: the first byte picks tracks, routes or
// waypoints, the rest is the block exactly as long as the transport said.
#include "fuzz/support/Fuzz.h"

#include <cstring>
#include <memory>

#include "GPSModels/GarminBlocks.h"

namespace {
std::string view(char kind, const QByteArray& block) { return std::string(1, kind) + block.toStdString(); }
}  // namespace

GLIDORA_FUZZ_SEEDS(seeds) {
    GPSTrack track(QStringLiteral("Runde"));
    for (int i = 0; i < 3; ++i) track.addPoint(GPSTrackPoint(11 + i, 48, 500));
    // A written track block differs from a read one; the read form by hand.
    const char readTrack[] =
        "300\0Runde\0"
        "20240229\0"
        "235959\0"
        "11.5\0"
        "48.25\0"
        "520\0"
        "72\0"
        "255\0\0\0";
    seeds.add("track.bin", std::string(1, '\0') + std::string(readTrack, sizeof readTrack - 1));
    GPSRoute route(QStringLiteral("Tour"));
    route.addWaypoint(GPSWaypoint(QStringLiteral("A"), 1.5, 2.5));
    seeds.add("route.bin", view('\1', GarminBlocks::routesBlock({route}, 100, true)));
    seeds.add("waypoints.bin",
              view('\2', GarminBlocks::waypointsBlock({GPSWaypoint(QStringLiteral("B"), 3, 4, 5)})));
    seeds.add("written-track.bin", view('\0', GarminBlocks::tracksBlock({track}, 2, true)));
}

GLIDORA_FUZZ_TARGET(data, size) {
    if (size < 1) return;
    // A copy of exactly the block's bytes, so reading past them is caught.
    const size_t n = size - 1;
    std::unique_ptr<char[]> block(new char[n ? n : 1]);
    if (n) std::memcpy(block.get(), data + 1, n);
    switch (data[0] % 3) {
        case 0: {
            std::vector<GPSTrack> out;
            GarminBlocks::readTracks(block.get(), qsizetype(n), out);
            break;
        }
        case 1: {
            // Route and waypoint blocks go back to the unit in the form they
            // came in: what was read is written and reads back alike.
            std::vector<GPSRoute> out, again;
            if (GarminBlocks::readRoutes(block.get(), qsizetype(n), out) != GarminBlocks::ReadResult::Ok)
                break;
            const QByteArray written = GarminBlocks::routesBlock(out, 0, false);
            if (GarminBlocks::readRoutes(written.constData(), written.size(), again) !=
                    GarminBlocks::ReadResult::Ok ||
                again.size() != out.size())
                __builtin_trap();
            for (size_t i = 0; i < out.size(); ++i)
                if (again[i].name != out[i].name || again[i].points.size() != out[i].points.size())
                    __builtin_trap();
            break;
        }
        default: {
            std::vector<GPSWaypoint> out, again;
            if (GarminBlocks::readWaypoints(block.get(), qsizetype(n), out) != GarminBlocks::ReadResult::Ok)
                break;
            const QByteArray written = GarminBlocks::waypointsBlock(out);
            if (GarminBlocks::readWaypoints(written.constData(), written.size(), again) !=
                    GarminBlocks::ReadResult::Ok ||
                again.size() != out.size())
                __builtin_trap();
            for (size_t i = 0; i < out.size(); ++i)
                if (again[i].name() != out[i].name()) __builtin_trap();
            break;
        }
    }
}
