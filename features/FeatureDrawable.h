#pragma once
// The two drawables of the vector layer: FeatureDrawable in the 2D display
// (render queue 11), FeatureDrawable3D in the 3D display's default queue.
// Each frame they hand to the feature manager's passes. Both live from their
// first use to the end of the process. GUI thread, GL context current.

#include <functional>

#include "geometry/core/BBox2D.h"
#include "render/DrawableObject.h"

class FeatureDrawable : public DrawableObject {
public:
    // What the 2D view shows: its region in grid coordinates, and its scale
    // and zoom values; false while there is no view.
    using ViewSource = std::function<bool(BBox2D& region, double& scale, double& zoom)>;

    static FeatureDrawable* instance();
    ~FeatureDrawable() override = default;

    // Set by the 2D view that shows the layer.
    void setViewSource(ViewSource source) { source_ = std::move(source); }
    // Drawn over the streets and under their names each frame.
    void setBeforeLabels(std::function<void()> draw) { beforeLabels_ = std::move(draw); }
    // The view values (the zoom truncated to a whole number), then the pass;
    // nothing while not visible.
    void draw() override;

private:
    FeatureDrawable() = default;
    ViewSource source_;
    std::function<void()> beforeLabels_;
};

class FeatureDrawable3D : public DrawableObject {
public:
    static FeatureDrawable3D* instance();
    ~FeatureDrawable3D() override = default;
    // The 3D pass with the camera of the display it belongs to.
    void draw() override;

private:
    FeatureDrawable3D() = default;
};
