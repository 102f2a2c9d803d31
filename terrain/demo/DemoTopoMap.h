#pragma once
// The demo area drawn as a topographic map from its own height model: hill
// shading, contour lines every 10 m (every fifth thicker and labelled),
// forest and meadow, a lake with its streams, a road, footpaths, a village
// with its houses, summits and names. Every picture is drawn for its own box
// and pixel size, so tiles of any level meet at their edges and line widths,
// symbols and labels suit the level. No font system is needed: the letters
// are drawn as strokes. The same box and size always give the same pixels.

#include "geometry/core/BBox2D.h"
#include "geometry/core/Points.h"
#include "terrain/pictures/PicImage.h"

#include <string>
#include <vector>

// An RGB picture of `width` x `height` pixels over `box` (Gauss-Krueger
// metres of the demo area), top row north.
PicImage renderDemoTopoMap(const BBox2D& box, int width, int height);

// What the map shows, for the tests and the legend.
enum class DemoLandCover { Meadow, Forest, Water, Village };
DemoLandCover demoLandCoverAt(double x, double y);

struct DemoSummit {
    std::string name;
    P2D position;   // the highest point of the hill
    double height;  // metres
};
const std::vector<DemoSummit>& demoSummits();
