#pragma once
// The text blocks Garmin units exchange through the transfer layer, built
// from and parsed into the GPS records.
//
// A block is a run of fields, each Latin-1 text ended by NUL; an empty field
// ends a list. Numbers are written with six decimals. Reading is bounded by
// the block's length: a field without its NUL, or a list without its ending
// empty field, makes the whole block incomplete, and nothing of it is kept.
//
// Over-long tracks and routes are split into parts of at most the limit's
// points, the point at each joint belonging to both parts (1,201 points at
// 500: 0-499, 499-998, 998-1200); without splitting the rest is dropped. A
// limit below 1 is no limit.

#include <QByteArray>
#include <QString>

#include <vector>

#include "GPSModels/GPSRecords.h"

namespace GarminBlocks {

enum class ReadResult { Ok, Empty, WrongVersion, Incomplete };

// Track names are cut to `nameLimit` characters (0: whole names).
QByteArray tracksBlock(const std::vector<GPSTrack>& tracks, int maxPoints, bool split, int nameLimit = 13);
QByteArray routesBlock(const std::vector<GPSRoute>& routes, int maxPoints, bool split);
QByteArray waypointsBlock(const std::vector<GPSWaypoint>& waypoints);

// The track block a unit answers with (version 300): per point the local
// date and time (fields of zeros without a time), position, altitude (0
// without one), heart rate (0 without one) and cadence (255 without one).
QByteArray unitTracksBlock(const std::vector<GPSTrack>& tracks);

ReadResult readTracks(const char* block, qsizetype length, std::vector<GPSTrack>& out);
// A track block as the model sends it (version 100: position and altitude
// per point); the points carry their altitude.
ReadResult readSentTracks(const char* block, qsizetype length, std::vector<GPSTrack>& out);
ReadResult readRoutes(const char* block, qsizetype length, std::vector<GPSRoute>& out);
// An empty block is a wrong version here: waypoint blocks have no other
// way of saying the unit holds none.
ReadResult readWaypoints(const char* block, qsizetype length, std::vector<GPSWaypoint>& out);

// The name of part k + 1 (k >= 1) of a track whose name was cut to
// `nameLimit` characters (0: no limit), and of a route.
QString trackPartName(const QString& cutName, int k, int nameLimit = 13);
QString routePartName(const QString& name, int k);

}  // namespace GarminBlocks
