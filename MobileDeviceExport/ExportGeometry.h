#pragma once
// Sizes and corridors of a map export.

#include "geometry/core/BBox2D.h"
#include "geometry/core/Points.h"

#include <vector>

class QBitmap;

// width × height / 1,000,000 of a box in metres.
double areaInSquareKilometres(const BBox2D& box);

// The expected size in MB of an export of x (square kilometres) at the
// resolution index; never below 0.1.
double estimateExportSize(int resolutionIndex, double x);

// The corridor's edges: for every segment, both ends moved by the distance
// to the left (direction turned by +90°) and to the right. Both lists are
// emptied first; fewer than two points give nothing.
void buildCorridorEdges(const std::vector<P2D>& points, double distance, std::vector<P2D>& left,
                        std::vector<P2D>& right);

// Fills the bitmap with colour 0, then paints the corridor with colour 1:
// for each segment the quadrilateral of its edges and around every point an
// ellipse of half-axes distance / scale. Map position (x, y) is pixel
// ((x - min x) / scaleX, (height - (y - min y)) / scaleY) of the region,
// height being the region's height.
void paintCorridorMask(QBitmap& bitmap, const std::vector<P2D>& left, const std::vector<P2D>& right,
                       double scaleX, double scaleY, double distance, const BBox2D& region,
                       const std::vector<P2D>& points);
