#pragma once
// Line files (".pth"): one line as short 8-bit text (Windows-1252), lines
// ended by LF, none after the last point line:
//
//   # Path2D file format V1.0 - Lumicarta
//   Pathsize: <number of point lines>
//   selectedPoint: <index of the selected point, -1 for none>
//   <easting> \t <northing>[\t<text of the linked text point>]   (per point)
//
// Gauss-Krueger metres with 2 decimals on the DHDN datum, 3-degree zones
// (zone number = the easting's millions, central meridian 3 x zone); the
// writer takes each point's nearest central meridian. A point linked to a
// text point whose trimmed text has two characters or more carries that
// text (line breaks written as blanks); reading such a field creates a text
// point named "Pfadpunkt" (made unique) linked to the point.
//
// Codes: import 0, 21 (cannot be opened or larger than kMaxBytes), 24;
// exportAll 0, 10, 11 (no line in the selection), 24; exportObject 0, 24.
// A failed import adds nothing; a successful one emits sigObjectListChanged.

#include <QString>

#include "LCGeoObj/ImportExport/BaseFormat.h"

class Path;

class PTHFormat : public BaseFormat {
public:
    static constexpr qint64 kMaxBytes = qint64(64) << 20;

    bool exportObject(LCGeoObject* object, const QString& file) override;
    bool exportAll(const QString& file) override;
    bool import(const QString& file) override;

    // Writes the line into the file (replaced atomically); false with code 24.
    bool writePath(const QString& file, Path* line);
    // Reads the file into the line (named after the file). On success the
    // text points of the file are added to the manager, linked to their
    // points; on failure nothing is added.
    bool readPath(const QString& file, Path* line);

    // The 3-degree central meridian of a longitude, 0..357.
    static int centralMeridian(double longitude);
};
