// The Suunto device records as the device library fills the model's
// buffers: the input scripts the stand-in library of the test tree (built
// into the targets' library folder, where the model looks for it) with
// track and route headers, their counts, answers and records; the model
// reads every track and route and sends the routes back.
#include "fuzz/support/Fuzz.h"

#include <QCoreApplication>
#include <QLibrary>

#include <cstring>
#include <memory>

#include "GPSModels/SuuntoGPS.h"
#include "tests/vendorfakes/FakeSuunto.h"

namespace {

struct Input {
    const uint8_t* data;
    size_t size;
    size_t at = 0;
    uint8_t u8() { return at < size ? data[at++] : 0; }
    int32_t i32() {
        uint32_t v = 0;
        for (int i = 0; i < 4; ++i) v |= uint32_t(u8()) << (8 * i);
        return int32_t(v);
    }
    // A count from the unit: values the model must refuse stay as they are,
    // the ones it accepts are kept small so that one input stays fast.
    int32_t count() {
        const int32_t v = i32();
        return v < 0 || v > SuuntoGPS::kMaxPoints ? v : v % 64;
    }
    // A library answer: mostly 0, else from -32 to 31.
    int answer() {
        const int v = u8();
        return v < 192 ? 0 : v - 224;
    }
    template <typename Record>
    void records(std::vector<Record>& out, int64_t count) {
        for (int64_t i = 0; i < count && at + sizeof(Record) <= size; ++i, at += sizeof(Record)) {
            Record r;
            std::memcpy(&r, data + at, sizeof r);
            out.push_back(r);
        }
    }
};

struct Library {
    QLibrary library;
    FakeSuuntoSetScenario set = nullptr;
    std::unique_ptr<SuuntoGPS> model;
    Library() : library(QCoreApplication::applicationDirPath() + QStringLiteral("/lib/libx9.so")) {
        set = reinterpret_cast<FakeSuuntoSetScenario>(library.resolve("Fake_SetScenario"));
        if (!set) __builtin_trap();  // the stand-in belongs beside the target
        model = std::make_unique<SuuntoGPS>();
        if (!model->libraryLoaded()) __builtin_trap();
    }
};

// Seeds in the input layout: per track its count, two answers and points;
// per route its header, two answers and points.
void put(std::string& s, const void* p, size_t n) { s.append(static_cast<const char*>(p), n); }
void put32(std::string& s, int32_t v) { put(s, &v, 4); }

}  // namespace

GLIDORA_FUZZ_SEEDS(seeds) {
    SuuntoTrackPoint t{2024, 6, 30, 23, 59, 58, 481234567, -115000000, 520, 523, 2705};
    SuuntoRoutePoint r{"Hütte", 470000000, 110000000, 1000};
    std::string bytes;
    bytes.push_back(2);  // tracks
    for (int n : {1, 0}) {
        put32(bytes, n);
        bytes.append(2, '\0');
        for (int i = 0; i < n; ++i) put(bytes, &t, sizeof t);
    }
    bytes.push_back(1);  // routes
    SuuntoRouteHeader h{"Gipfeltour", 2, 1};
    put(bytes, &h, sizeof h);
    bytes.append(2, '\0');
    for (int i = 0; i < 3; ++i) put(bytes, &r, sizeof r);
    seeds.add("records.bin", bytes);
}

GLIDORA_FUZZ_TARGET(data, size) {
    static Library* lib = new Library;  // loaded once for the process
    Input in{data, size};
    FakeSuuntoScenario scenario;
    scenario.tracks.resize(in.u8() % 6);
    for (FakeSuuntoTrack& t : scenario.tracks) {
        t.headerCount = in.count();
        t.headerResult = in.answer();
        t.pointsResult = in.answer();
        in.records(t.points, t.headerCount);
    }
    scenario.routes.resize(in.u8() % 6);
    for (FakeSuuntoRoute& r : scenario.routes) {
        if (in.at + sizeof r.header <= in.size) std::memcpy(&r.header, in.data + in.at, sizeof r.header);
        in.at += sizeof r.header;
        r.header.pointCount = r.header.pointCount < 0 || r.header.pointCount > SuuntoGPS::kMaxPoints
                                  ? r.header.pointCount
                                  : r.header.pointCount % 64;
        r.header.extraCount = r.header.extraCount < 0 || r.header.extraCount > SuuntoGPS::kMaxPoints
                                  ? r.header.extraCount
                                  : r.header.extraCount % 64;
        r.headerResult = in.answer();
        r.pointsResult = in.answer();
        in.records(r.points, int64_t(r.header.pointCount) + r.header.extraCount);
    }
    lib->set(&scenario);
    SuuntoGPS& model = *lib->model;

    if (std::unique_ptr<std::vector<GPSTrack>> t{model.loadAllTracks()}) {
        // Every track holds exactly the points its header announced.
        if (t->size() != scenario.tracks.size()) __builtin_trap();
        for (size_t i = 0; i < t->size(); ++i)
            if ((*t)[i].points.size() != size_t(scenario.tracks[i].headerCount)) __builtin_trap();
    }
    GPSTrack one;
    model.loadTrack(int(in.u8()) - 128, one);
    model.routeName(int(in.u8()) - 128);
    if (std::unique_ptr<std::vector<GPSRoute>> r{model.loadAllRoutes()}) {
        if (r->size() != scenario.routes.size()) __builtin_trap();
        for (size_t i = 0; i < r->size(); ++i)
            if ((*r)[i].points.size() != size_t(scenario.routes[i].header.pointCount)) __builtin_trap();
        model.sendRoutes(*r);
    }
    lib->set(nullptr);
    model.takeErrorText();
}
