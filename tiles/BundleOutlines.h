#pragma once
// The 2D view's bundle outlines, read from the back-end's main database.

#include "render/viewer2d/BundleOutlineSource.h"

class TileBundleOutlineSource : public BundleOutlineSource {
public:
    bool hasMainDatabase() const override;
    std::vector<std::vector<BundleOutlinePoint>> bundleOutlines() const override;
};

// Installs the process-wide source for the 2D view (idempotent).
void installBundleOutlineSource();
