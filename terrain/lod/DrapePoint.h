#pragma once
// One point of a path piece handed to the terrain for draping. The geo
// objects convert their path points into these records, so the terrain never
// needs to know their classes.

struct DrapePoint {
    double x = 0.0, y = 0.0;  // model (grid) position of the point
    double height = 0.0;      // the point's own stored height (0 when it has none)
    int bridgeMode = 0;       // 0 none, 1 inside, 2 end+start, 3 bridge start, 4 bridge end
};
