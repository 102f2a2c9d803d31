// The Magellan device records as the transfer library hands them to the
// model's callbacks: the input scripts the stand-in library of the test tree
// (built into the targets' library folder, where the model looks for it)
// with waypoint, route and track point records and its result codes; the
// model downloads them and sends what it got back.
#include "fuzz/support/Fuzz.h"

#include <QCoreApplication>
#include <QLibrary>

#include <cstdio>
#include <cstring>
#include <memory>

#include "GPSModels/GPSMagellan.h"
#include "tests/vendorfakes/FakeMagellan.h"

namespace {

// Input layout: three little-endian 16-bit counts (waypoints, routes, track
// points), one byte each for the transfer and the track result, then the
// records in that order as far as the input reaches.
struct Input {
    const uint8_t* data;
    size_t size;
    size_t at = 0;
    unsigned u16() {
        unsigned v = 0;
        for (int i = 0; i < 2; ++i) v |= unsigned(at < size ? data[at++] : 0) << (8 * i);
        return v;
    }
    int result() { return at < size ? -int(data[at++] % 50) : 0; }
    template <typename Record>
    void records(std::vector<Record>& out, unsigned count) {
        for (unsigned i = 0; i < count && at + sizeof(Record) <= size; ++i, at += sizeof(Record)) {
            Record r;
            std::memcpy(&r, data + at, sizeof r);
            out.push_back(r);
        }
    }
};

std::string seedOf(const std::vector<MagellanWaypointRecord>& w, const std::vector<MagellanRouteRecord>& r,
                   const std::vector<MagellanTrackRecord>& t) {
    std::string bytes;
    for (size_t n : {w.size(), r.size(), t.size()}) {
        bytes.push_back(char(n & 0xff));
        bytes.push_back(char(n >> 8));
    }
    bytes.append(2, '\0');
    bytes.append(reinterpret_cast<const char*>(w.data()), w.size() * sizeof(w[0]));
    bytes.append(reinterpret_cast<const char*>(r.data()), r.size() * sizeof(r[0]));
    bytes.append(reinterpret_cast<const char*>(t.data()), t.size() * sizeof(t[0]));
    return bytes;
}

struct Library {
    QLibrary library;
    FakeMagellanSetScenario set = nullptr;
    std::unique_ptr<GPSMagellan> model;
    Library() : library(QCoreApplication::applicationDirPath() + QStringLiteral("/lib/libtn_wpt.so")) {
        set = reinterpret_cast<FakeMagellanSetScenario>(library.resolve("Fake_SetScenario"));
        if (!set) __builtin_trap();  // the stand-in belongs beside the target
        model = std::make_unique<GPSMagellan>();
        if (!model->libraryLoaded()) __builtin_trap();
        // The callbacks report every record on standard output.
        if (!std::freopen("/dev/null", "w", stdout)) __builtin_trap();
    }
};

}  // namespace

GLIDORA_FUZZ_SEEDS(seeds) {
    MagellanWaypointRecord a{48.5, 11.5, 500, 3, "Hütte", "Kommentar"};
    MagellanWaypointRecord b{0, 0, 0, 0, "Null", ""};
    MagellanWaypointRecord c{47.25, -3.5, 12, 1, "Frei", "ohne Route"};
    MagellanRouteRecord r{"Runde", 3, {1, 2, 9}};
    MagellanTrackRecord t1{48.1, 11.5, 500, 10, 1, 0}, t2{0, 11.6, 501, 10, 1, 0};
    seeds.add("records.bin", seedOf({a, b, c}, {r}, {t1, t2, t1}));
    seeds.add("waypoints-only.bin", seedOf({a, c}, {}, {}));
}

GLIDORA_FUZZ_TARGET(data, size) {
    static Library* lib = new Library;  // loaded once for the process
    Input in{data, size};
    FakeMagellanScenario scenario;
    const unsigned waypoints = in.u16() % 600, routes = in.u16() % 30, points = in.u16() % 2100;
    scenario.result = in.result();
    scenario.trackResult = in.result();
    in.records(scenario.waypoints, waypoints);
    in.records(scenario.routes, routes);
    in.records(scenario.trackPoints, points);
    lib->set(&scenario);
    GPSMagellan& model = *lib->model;

    if (std::unique_ptr<std::vector<GPSRoute>> r{model.loadAllRoutes()}) {
        for (const GPSRoute& route : *r) {
            if (route.points.size() > size_t(MagellanTransfer::kRoutePoints)) __builtin_trap();
            for (const GPSWaypoint& w : route.points)
                if (w.latitude == 0 && w.longitude == 0) __builtin_trap();  // an empty entry
        }
        model.sendRoutes(*r);
    }
    if (std::unique_ptr<std::vector<GPSWaypoint>> w{model.loadAllWaypoints()}) {
        if (w->size() > scenario.waypoints.size()) __builtin_trap();
        model.sendWaypoints(*w);
    }
    if (std::unique_ptr<std::vector<GPSTrack>> t{model.loadAllTracks()}) {
        if (t->size() != 1 || t->front().points.size() > scenario.trackPoints.size()) __builtin_trap();
        model.sendTracks(*t);
    }
    lib->set(nullptr);
    model.takeErrorText();
}
