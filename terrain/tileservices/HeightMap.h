#pragma once
// Online height tiles as a height source for positions outside the height
// model's own area.

class HeightMap {
public:
    virtual ~HeightMap() = default;
    // Height at a geographic position (WGS84 degrees); 0 when no tile covers it.
    virtual double getHeightAt(double longitude, double latitude) = 0;
    // True when a tile covering the position is present or could be loaded.
    virtual bool hasHeightAt(double longitude, double latitude) = 0;
};
