#pragma once
// Garmin custom maps: a KMZ archive whose "doc.kml" lays one GroundOverlay
// per tile over the map, each naming its picture "files/<n>.jpg" and its
// LatLonBox (north, south, east, west in WGS84 degrees). The units take
// baseline JPEG tiles of at most 1024 x 1024 pixels, at most 100 of them in
// a file, and do not rotate overlays: the tiles are cut from a raster that
// is axis-aligned in longitude and latitude, resampled from the map's grid
// picture through the coordinate conversion handed in.

#include "geometry/core/BBox2D.h"
#include "geometry/core/Points.h"

#include <QImage>
#include <QString>

#include <functional>
#include <vector>

namespace garminkmz {

constexpr int MaxTileSize = 1024;
constexpr int MaxTiles = 100;
constexpr int DefaultDrawOrder = 50;

// Local grid position to (longitude, latitude), and back.
using ToGeo = std::function<P2D(const P2D& grid)>;
using ToGrid = std::function<P2D(double lon, double lat)>;

// The geographic raster of a grid region: its box (degrees), its size and
// the degrees per pixel, cut into columns x rows tiles of at most
// MaxTileSize pixels.
struct Layout {
    double west = 0, south = 0, east = 0, north = 0;
    double degreesLon = 0, degreesLat = 0;  // per pixel
    int width = 0, height = 0;
    int columns = 0, rows = 0;
    int tiles() const { return columns * rows; }
    // Tile (column, row) in pixels of the raster.
    int tileX(int column) const;
    int tileY(int row) const;
    int tileWidth(int column) const { return tileX(column + 1) - tileX(column); }
    int tileHeight(int row) const { return tileY(row + 1) - tileY(row); }
};

// The raster covering the region (its border sampled through toGeo) with
// pixels of about `metresPerPixel` at the region's centre. Empty (width 0)
// for an empty region or a conversion that gives no finite positions.
Layout layoutFor(const BBox2D& region, double metresPerPixel, const ToGeo& toGeo);

// The grid picture of the region (rows from the top) resampled into the
// layout's raster: every pixel takes the bilinear blend of the grid picture
// at its centre's grid position (toGrid exact every 16 pixels, interpolated
// between); transparent pixels and everything outside the picture show
// `background`.
QImage resample(const QImage& grid, const BBox2D& region, const Layout& layout, const ToGrid& toGrid,
                QRgb background);

// The archive's "doc.kml" for the layout.
QByteArray documentKml(const Layout& layout, const QString& name, const QString& credit, int drawOrder);

// A baseline (not progressive) JPEG.
QByteArray encodeJpeg(const QImage& image, int quality = 88);

// Writes the archive atomically: doc.kml, then files/1.jpg ... in row order
// from the north-west. False when the file could not be written (the old
// file, if any, stays).
bool writeKmz(const QString& file, const QImage& raster, const Layout& layout, const QString& name,
              const QString& credit, int drawOrder);

}  // namespace garminkmz
