// A stand-in for the Magellan transfer library with its exported symbols,
// driven by the scenario the test sets.
#include "FakeMagellan.h"

#include <cstddef>

namespace {
// Plays the library's side of a transfer: downloads push the scenario's records into the caller's
// callbacks, uploads pull records out of them into the scenario. Fake_SetScenario must come before
// any transfer, since the transfers use this pointer unchecked, and the scenario must outlive
// them. Waypoints are handled before routes, and the first failing callback code ends the transfer
// and becomes its result.
FakeMagellanScenario* scenario = nullptr;

// Hands records to a callback; the first answer other than 0 ends it.
template <typename Record>
int give(const std::vector<Record>& records, MagellanRecordCallback put, MagellanProgressCallback progress,
         void* context) {
    for (std::size_t i = 0; i < records.size(); ++i) {
        // The callback gets a copy, so whatever it writes into the record leaves the scenario as
        // the test set it.
        Record copy = records[i];
        if (const int code = put(int(i), &copy, context); code != 0) return code;
        // Progress follows only an accepted record: if the second of three is answered with 5,
        // progress has run once, for index 0, and 5 is returned.
        progress(unsigned(i), 0, context);
    }
    return 0;
}

// Asks for records until the callback answers 1, which means the end and stores nothing; three
// records thus take four calls. Any other code except 0 is passed on, and the records taken so far
// stay in out.
template <typename Record>
int take(std::vector<Record>& out, MagellanRecordCallback get, void* context) {
    // The bound ends a callback that never answers 1; the transfer then returns -7 instead of
    // running on.
    for (int i = 0; i < 100000; ++i) {
        Record r{};
        const int code = get(i, &r, context);
        if (code == 1) return 0;
        if (code != 0) return code;
        out.push_back(r);
    }
    return -7;
}
}  // namespace

extern "C" {

__attribute__((visibility("default"))) void Fake_SetScenario(FakeMagellanScenario* s) { scenario = s; }

__attribute__((visibility("default"))) int LoadFile() { return -7; }
__attribute__((visibility("default"))) int SaveFile() { return -7; }

__attribute__((visibility("default"))) int DownloadFromGPS(int port, int baud,
                                                           MagellanRecordCallback putWaypoint,
                                                           MagellanRecordCallback putRoute,
                                                           MagellanProgressCallback progress, void* context) {
    scenario->port = port;
    scenario->baud = baud;
    if (const int code = give(scenario->waypoints, putWaypoint, progress, context); code != 0) return code;
    if (const int code = give(scenario->routes, putRoute, progress, context); code != 0) return code;
    return scenario->result;
}

__attribute__((visibility("default"))) int UploadToGPS(int port, int baud, MagellanRecordCallback getWaypoint,
                                                       MagellanRecordCallback getRoute,
                                                       MagellanProgressCallback, void* context) {
    scenario->port = port;
    scenario->baud = baud;
    // Waypoints and routes show the latest upload only, whereas sentTracks and trackUploads add up
    // over all track uploads.
    scenario->sentWaypoints.clear();
    scenario->sentRoutes.clear();
    if (const int code = take(scenario->sentWaypoints, getWaypoint, context); code != 0) return code;
    if (const int code = take(scenario->sentRoutes, getRoute, context); code != 0) return code;
    return scenario->result;
}

__attribute__((visibility("default"))) int DownloadTrackFromGPS(int, int, MagellanRecordCallback putPoint,
                                                                MagellanProgressCallback progress,
                                                                void* context) {
    if (const int code = give(scenario->trackPoints, putPoint, progress, context); code != 0) return code;
    return scenario->trackResult;
}

__attribute__((visibility("default"))) int UploadTrackToGPS(int, int, MagellanRecordCallback getPoint,
                                                            MagellanProgressCallback, void* context) {
    // Counted before any callback runs, so an upload that fails still uses up its number.
    const int upload = scenario->trackUploads++;
    std::vector<MagellanTrackRecord> points;
    if (const int code = take(points, getPoint, context); code != 0) return code;
    // The points are taken before the failure is decided. With failingTrackUpload 1 and
    // trackResult 5, uploads 0 and 2 are stored, and upload 1 returns 5 and stores nothing. A
    // trackResult of 0 makes no upload fail.
    if (scenario->failingTrackUpload < 0 || scenario->failingTrackUpload == upload) {
        if (scenario->trackResult != 0) return scenario->trackResult;
    }
    scenario->sentTracks.push_back(points);
    return 0;
}
}
