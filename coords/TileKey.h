#pragma once
// Quadtree tile keys and the small geometry the map-tile code needs.
//
// A tile key is a signed 64-bit integer holding the base-4 digits of the tile
// path, most significant first, below a leading sentinel digit 3; the root
// tile has the key 3 and the empty digit string. The digit string holds the
// characters '0'..'3', coarsest level first, without the sentinel.

#include "geometry/core/BBox2D.h"
#include "geometry/core/Points.h"

#include <cstdint>
#include <string>
#include <vector>

// Longest digit string that converts to a key and back (the sentinel must
// stay below the sign bit).
constexpr size_t kMaxTileKeyDigits = 30;

std::string tileKeyToString(std::int64_t key);
// A malformed string (empty, longer than 30 digits, or holding a character
// other than '0'..'3') gives the root key 3.
std::int64_t tileKeyFromString(const std::string& digits);

// Crossing-number test over the closed ring of the polygon; fewer than three
// points are never inside.
bool pointInPolygon(const std::vector<P2D>& polygon, const P2D& p);
// Whether the polygon (a closed ring) meets the box: an edge, the closing
// edge included, passes through it, or the box lies within the polygon.
// `polygonBox`, when given, is the polygon's own box for a quick rejection.
bool polygonIntersectsBox(const std::vector<P2D>& polygon, const BBox2D& box, const BBox2D* polygonBox = nullptr);

// Turns the tile grid's Mercator ordinate (in degrees) back into a latitude.
struct TileProjection {
    int mode = 2;  // 1 identity, 2 spherical Mercator, anything else (0, 0)
    float scale = 1.0f;

    P2D unproject(const P2D& p) const;
};
