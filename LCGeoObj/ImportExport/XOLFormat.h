#pragma once
// Swiss map overlays (".xol"): XML documents of shapes drawn over a map in
// the CH1903 grid (points, polylines, polygons, text boxes, rectangles,
// ellipses, triangles), read into lines, areas, text points, markers and
// annotations. Element names and shape types compare without case,
// attribute names are exact. The document goes through the capped XML
// reader, so outside files cannot nest or grow without bound.
//
// Codes: 20 the file cannot be opened, 21 the file is larger than the cap,
// not well-formed, or its root is not "overlays". Shapes of unknown types or
// with the wrong number of points yield nothing and do not stop the import.
//
// There is no writer: exportAll writes nothing and refuses with 11 (none of
// the selected objects suits the format), so no export is taken for done.

#include <QDomElement>

#include "LCGeoObj/ImportExport/BaseFormat.h"
#include "geometry/core/Points.h"
#include "geometry/core/RGBAColor.h"

class XOLFormat : public BaseFormat {
public:
    XOLFormat();
    bool exportAll(const QString& file) override;
    bool import(const QString& file) override;

    void setMaxBytes(qint64 bytes) { maxBytes_ = bytes; }

    // The "x" (easting) and "y" (northing) attributes in CH1903 metres as
    // WGS84 (longitude, latitude); a missing or unreadable value counts as 0.
    // Values off the grid give a position off the globe (not finite or out
    // of range), which the reader leaves out.
    static P2D readPoint(const QDomElement& point);
    // "RRGGBB" or "#RRGGBB", opaque; a shorter text gives opaque black.
    static RGBAColor parseColour(const QString& text);

private:
    qint64 maxBytes_;
};
