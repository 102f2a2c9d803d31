#pragma once
// The records and callbacks through which the Magellan transfer library
// (libtn_wpt.so) exchanges waypoints, routes and track points with the
// program. The records are packed little-endian structs; the callbacks are
// C functions that get the record number, one record and the context the
// program handed to the library.
//
// The callbacks never write past their tables: a record number outside the
// table is answered with a negative code, which the library passes on as
// the result of the transfer.

#include <cstdint>
#include <vector>

#pragma pack(push, 1)
struct MagellanWaypointRecord {
    double latitude;
    double longitude;
    double altitude;
    int32_t symbol;
    char name[8];
    char comment[36];
};
struct MagellanRouteRecord {
    char name[8];
    int32_t count;
    int32_t waypoints[30];  // waypoint table numbers counted from 1
};
struct MagellanTrackRecord {
    double latitude;
    double longitude;
    double altitude;
    double constant;  // 10.0 when sent
    int32_t flag;     // 1 when sent
    int32_t reserved;
};
#pragma pack(pop)
static_assert(sizeof(MagellanWaypointRecord) == 72);
static_assert(sizeof(MagellanRouteRecord) == 132);
static_assert(sizeof(MagellanTrackRecord) == 40);

// The tables of one waypoint and route transfer.
struct MagellanTransfer {
    static constexpr int kWaypointCapacity = 500;
    static constexpr int kRouteCapacity = 20;
    static constexpr int kRoutePoints = 30;
    MagellanWaypointRecord waypoints[kWaypointCapacity] = {};
    int waypointCount = 0;
    MagellanRouteRecord routes[kRouteCapacity] = {};
    int routeCount = 0;
};

// The track points of one track transfer.
struct MagellanTrackStore {
    static constexpr int kMaxPoints = 2000;
    std::vector<MagellanTrackRecord> points;
};

extern "C" {
typedef int (*MagellanRecordCallback)(int index, void* record, void* context);
typedef int (*MagellanProgressCallback)(unsigned line, unsigned total, void* context);

typedef int (*MagellanTransferFunction)(int port, int baud, MagellanRecordCallback waypoint,
                                        MagellanRecordCallback route, MagellanProgressCallback progress,
                                        void* context);
typedef int (*MagellanTrackFunction)(int port, int baud, MagellanRecordCallback point,
                                     MagellanProgressCallback progress, void* context);

// Context: a MagellanTransfer.
int magellanPutWaypoint(int index, void* record, void* context);
int magellanGetWaypoint(int index, void* record, void* context);
int magellanPutRoute(int index, void* record, void* context);
int magellanGetRoute(int index, void* record, void* context);
// Context: a MagellanTrackStore.
int magellanPutTrackPoint(int index, void* record, void* context);
int magellanGetTrackPoint(int index, void* record, void* context);
int magellanReportProgress(unsigned line, unsigned total, void* context);
int magellanReportTrackProgress(unsigned line, unsigned total, void* context);
}
