#pragma once
// Street and route names of the 2D map. While the view changes, every
// visible street-name feature queues its label positions as candidates (its
// end positions at the front, the middle ones at the back); after the cells
// of a frame placeStreetNameLabels accepts them greedily in queue order,
// refusing one that overlaps an accepted label or repeats an accepted name
// within sixteen times that label's size, and draws the accepted ones. On
// frames without view change the accepted labels are drawn again as they
// are. GUI thread only.

#include <memory>
#include <string>
#include <vector>

#include "geometry/core/BBox2D.h"

#include "geometry/core/RGBAColor.h"

class SimpleNamePosition;

// The colours of one label subtype (0-19; 14-19 route names).
class StreetNameDesign {
public:
    virtual ~StreetNameDesign() = default;
    RGBAColor textColour{0.0f, 0.0f, 0.0f, 1.0f};
    RGBAColor secondColour{0.0f, 0.0f, 0.0f, 1.0f};
    double unused1 = 0.0;
    RGBAColor plateColour{1.0f, 1.0f, 1.0f, 1.0f};
    double plateOpacity = 0.7;
    double unused2 = 0.0;
};

// The design of a subtype; null outside 0-19.
const StreetNameDesign* streetNameDesign(int subType);

// viewScale / 60 * 1000 / zoomLevel; 0 without a zoom value.
double streetLabelScale();

// Queues a sized copy of the position with a copy of the text.
void queueStreetLabel(const SimpleNamePosition& position, const std::string& text, bool atFront);
// The placement pass of a frame.
void placeStreetNameLabels();
int queuedStreetLabelCount();
int placedStreetLabelCount();
// A label accepted by the last placement: its text (Latin-1) and its box
// in grid coordinates.
struct PlacedStreetLabel {
    std::string text;
    BBox2D box;
};
std::vector<PlacedStreetLabel> placedStreetLabels();
// Empties queue and placed list (a product switch, tests).
void clearStreetLabels();
