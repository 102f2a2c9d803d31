#pragma once
// GPX files of Garmin units as GPS records, and records as a GPX 1.1 file.
//
// Reading takes the tracks (the points of all segments of a <trk> form one
// track), routes and waypoints of one file: positions, heights, UTC times
// and, from Garmin's TrackPointExtension (v1 or v2), heart rate and cadence.
// Points without a usable position (missing, not finite, off the globe) are
// skipped, as our GPX import does; a point without a time, height, heart
// rate or cadence has none. The file is read through the capped XML reader:
// a document over the caps or not well-formed fails whole.
//
//   GarminGpx::Content c;
//   if (GarminGpx::read(bytes, caps, c, &error)) ... c.tracks
//   const QByteArray gpx = GarminGpx::write({}, routes, {});

#include <QByteArray>
#include <QString>

#include <functional>
#include <vector>

#include "GPSModels/GPSRecords.h"
#include "UtilsLib/CappedXmlReader.h"

namespace GarminGpx {

struct Content {
    std::vector<GPSTrack> tracks;
    std::vector<GPSRoute> routes;
    std::vector<GPSWaypoint> waypoints;
    // Track, route and waypoint points together.
    qint64 points() const;
};

// Told every kProgressPoints points of the document with the points read
// from it so far; false stops the read.
constexpr qint64 kProgressPoints = 10'000;
using PointProgress = std::function<bool(qint64 points)>;

// Appends what the document holds to `out`; false (out unchanged) with a
// German reason when the document fails or would take `out` beyond
// `maxPoints` points (with `counted` points read elsewhere), or when
// `progress` stopped it (*stopped then true).
bool read(const QByteArray& document, const XmlCaps& caps, qint64 maxPoints, Content& out, QString* error,
          const PointProgress& progress = {}, bool* stopped = nullptr, qint64 counted = 0);

// The point elements (trkpt, rtept, wpt, with any prefix) of a document,
// outside comments and CDATA sections, counted without parsing it: never
// fewer than a read of a well-formed document takes.
qint64 countPointElements(QByteArrayView document);

// Why the capped reader refused a file, in German.
QString readerProblem(const XmlReadResult& r);

// A GPX 1.1 document (creator "Glidora") of the records: waypoints with
// their heights, routes and tracks with their points' heights and, where
// set, times. Names are made legal XML text.
QByteArray write(const std::vector<GPSTrack>& tracks, const std::vector<GPSRoute>& routes,
                 const std::vector<GPSWaypoint>& waypoints);

}  // namespace GarminGpx
