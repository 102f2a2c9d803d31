#pragma once
// The records and functions of the Suunto device library (libx9.so): packed
// little-endian structs exchanged by pointer, the route header also by
// value, and the functions looked up by name at each call.

#include <cstdint>

#pragma pack(push, 1)
struct SuuntoTrackHeader {
    char unused1[24];
    int32_t pointCount;
    char unused2[42];
};
struct SuuntoTrackPoint {
    int32_t year, month, day, hour, minute, second;
    int32_t latitude;   // 1e-7 degree
    int32_t longitude;  // 1e-7 degree
    int32_t altitude;   // metres
    int32_t speed;      // 1/100 m/s
    uint16_t course;    // 1/10 degree
};
struct SuuntoRouteHeader {
    char name[20];
    int32_t pointCount;
    // More records the unit may write after the points: the point buffer
    // is sized for both. 0 when sending.
    int32_t extraCount;
};
struct SuuntoRoutePoint {
    char name[20];
    int32_t latitude;   // 1e-7 degree
    int32_t longitude;  // 1e-7 degree
    int32_t altitude;   // metres
};
#pragma pack(pop)
static_assert(sizeof(SuuntoTrackHeader) == 70);
static_assert(sizeof(SuuntoTrackPoint) == 42);
static_assert(sizeof(SuuntoRouteHeader) == 28);
static_assert(sizeof(SuuntoRoutePoint) == 32);

extern "C" {
typedef int (*SuuntoSearchOnPort)(int64_t access, int port);
typedef int (*SuuntoSearchOnPorts)(int64_t access);
typedef int (*SuuntoCount)();
typedef int (*SuuntoGetTrackHeader)(int track, SuuntoTrackHeader* header);
typedef int (*SuuntoGetTrackPoints)(int track, SuuntoTrackPoint* points);
typedef int (*SuuntoGetRouteHeader)(int route, SuuntoRouteHeader* header);
typedef int (*SuuntoGetRoutePoints)(int route, SuuntoRoutePoint* points);
typedef int (*SuuntoPutRoute)(SuuntoRouteHeader header, const SuuntoRoutePoint* points);
}
