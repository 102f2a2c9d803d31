/*
 * Converts between metres in a map tile and WGS84 positions by way of Gauss-Krueger coordinates.
 * Both directions use the same edition row and tile, so they undo each other up to rounding.
 */
#include "LCGeoObj/ImportExport/SignGrid.h"

#include "LCGeoObj/GeoPositionCheck.h"

#include <cmath>

#include "coords/GeoConverter.h"

namespace {

constexpr double kSmall = 5000.0 / 1024.0;  // tiles of 5000 m
constexpr double kLarge = 6400.0 / 1024.0;  // tiles of 6400 m

constexpr SignGrid::Row kRows[SignGrid::kRowCount] = {
    {3380000, 5519999, kSmall, 9}, {4269500, 5609250, kLarge, 12}, {3490000, 5610000, kSmall, 9},
    {3650000, 5950000, kSmall, 9}, {3407824, 5730242, kLarge, 9},  {3410000, 5730000, kSmall, 9},
    {3600000, 6080000, kSmall, 9}, {3340000, 5980000, kSmall, 9},  {3276350, 5824400, kLarge, 9},
    {3250000, 5830000, kSmall, 9}, {3290000, 5649999, kSmall, 9},  {3700000, 5740000, kSmall, 9},
    {3600000, 5890000, kSmall, 9}, {3420000, 6110000, kSmall, 9},  {3560000, 5730000, kSmall, 9},
};

}  // namespace

const SignGrid::Row& SignGrid::row(int index) { return kRows[index >= 0 && index < kRowCount ? index : 0]; }

// With row 0, column 5 and x = 100 the tile is 5000 m wide and the easting is 3380000 - 5000 + 100
// + 25000 = 3400100. Rows count southwards, hence the minus before tileRow_.
bool SignGrid::sign2Geo(double x, double y, double& l, double& b) const {
    const Row& r = row(row_);
    const double tile = 1024.0 * r.s;
    const double easting = r.e0 - tile + x + column_ * tile;
    const double northing = r.n0 - tile + y - tileRow_ * tile;
    if (!std::isfinite(easting) || !std::isfinite(northing)) return false;
    const double zone = std::trunc(easting / 1e6);
    // The leading digit of the easting is the zone, and three times the zone is its meridian:
    // 3400100 gives 3 and 9.
    if (zone < 3 || zone > 4 || int(3 * zone) != int(r.cm)) return false;
    GeoConverter converter;
    converter.setGKToWGS84();
    double lat = 0.0, lon = 0.0;
    converter.gkToGeo(int(r.cm), easting, northing, lat, lon);
    // Northings far off the tile give positions off the globe.
    if (!geocheck::validPosition(lon, lat)) return false;
    l = lon;
    b = lat;
    return true;
}

// The reverse of the example above: 3400100 - 3375000 - 25000 = 100.
bool SignGrid::geo2Sign(double l, double b, double& x, double& y) const {
    const Row& r = row(row_);
    const double tile = 1024.0 * r.s;
    GeoConverter converter;
    converter.setWGS84ToGK();
    double easting = 0.0, northing = 0.0;
    converter.geoToGK(int(r.cm), b, l, easting, northing);
    x = easting - (r.e0 - tile) - column_ * tile;
    y = northing - (r.n0 - tile) + tileRow_ * tile;
    return true;
}
