#pragma once
// Place labels of the 2D map: FeatureCity::draw2D queues a label per place
// by administrative rank (levels 1-4, then every other level); after the
// cells and the street names of a frame, placeCityLabels draws the queues
// rank after rank, each in the order of the labels' top edges from the
// south, moving a label down below one placed before it or dropping it when
// its centre lies inside that label's height. The queues hold nothing
// between frames. GUI thread only.

#include <map>
#include <string>

#include "geometry/core/BBox2D.h"
#include "geometry/core/Points.h"

struct CityLabel {
    BBox2D box;
    std::string text;  // Latin-1
    P2D anchor;        // lower left of the text
    double size = 0.0;
};

// Boxes placed in the current frame by their top edge.
using PlacedLabelBoxes = std::multimap<double, BBox2D>;

// Queues a place label of an administrative level (1-4; any other level
// goes into the last queue).
void queueCityLabel(int adminLevel, CityLabel label);
// Draws and empties the queues.
void placeCityLabels();
// Labels queued and not yet placed.
int queuedCityLabelCount();

// The box of a label moved down below the overlapping placed boxes; the
// anchor moves with it, or becomes (0, 0) when the label is dropped.
BBox2D pushCityLabelDown(P2D& anchor, const BBox2D& box, const PlacedLabelBoxes& placed);
