#pragma once
// Where the 2D view gets the outlines of the map bundles of the main tile
// database. The map-tile library installs a source; without one (or while
// the source has no main database) no outline is drawn.

#include <vector>

struct BundleOutlinePoint {
    double latitude = 0.0;  // WGS84 degrees
    double longitude = 0.0;
};

class BundleOutlineSource {
public:
    virtual ~BundleOutlineSource() = default;
    // Whether the main tile database is open.
    virtual bool hasMainDatabase() const = 0;
    // The outline of every bundle of the main database, one polygon each.
    virtual std::vector<std::vector<BundleOutlinePoint>> bundleOutlines() const = 0;
};

// The installed source (not owned; null uninstalls it).
void setBundleOutlineSource(BundleOutlineSource* source);
BundleOutlineSource* bundleOutlineSource();
