/*
 * Runs the frame passes of the vector layer. The drawables pass the current view or camera to the
 * manager, whose passes choose the wanted cells, draw those at hand and ask for another frame when
 * one is not ready. The list drawn is kept for the next frame's comparison and is drawn again
 * while the loader is paused.
 */
#include "features/FeatureDrawable.h"

#include <cmath>

#include "features/FeatureManager.h"
#include "features/FeatureSet.h"
#include "features/FeatureSymbols.h"
#include "features/StreetLabels.h"
#include "features/TourMarker.h"
#include "render/DispManager.h"

FeatureDrawable* FeatureDrawable::instance() {
    static FeatureDrawable* drawable = new FeatureDrawable;
    return drawable;
}

void FeatureDrawable::draw() {
    if (!visible) return;
    FeatureManager* manager = FeatureManager::instance();
    BBox2D region;
    double scale = 0.0, zoom = 0.0;
    // Without a view the values of the last frame stay and the pass still runs. They are set
    // before the pass because requestCells() reads the view box.
    if (source_ && source_(region, scale, zoom)) {
        manager->setViewBox(region);
        FeatureManager::setViewScale(scale);
        FeatureManager::setZoomLevel(std::trunc(zoom));
    }
    manager->draw(beforeLabels_);
}

FeatureDrawable3D* FeatureDrawable3D::instance() {
    static FeatureDrawable3D* drawable = new FeatureDrawable3D;
    return drawable;
}

void FeatureDrawable3D::draw() {
    FeatureManager::instance()->draw3D(dispManager ? &dispManager->camera : nullptr);
}

// ------------------------------------------------------------ the passes

void FeatureManager::draw(const std::function<void()>& beforeLabels) {
    wanted2D_.clear();
    if (!drawList_.empty()) tourMarker_->selectLevel(drawList_.begin()->level());
    if (paused_.load())
        wanted2D_ = drawList_;
    else
        requestCells();
    // Compares the wanted cells with the list of the frame before, so it must run before drawList_
    // is replaced below.
    checkViewComplete();
    // Route hits outlive a frame with an unchanged view, while POI hits are collected anew each
    // time.
    if (viewChanged_.load()) clearRouteHits();
    clearPOIHits();
    redraw2D_ = false;
    // Copied: drawing a cell may touch the cache, never the wanted set.
    const std::set<TreeID> cells = wanted2D_;
    for (TreeID id : cells) {
        if (!id.isValid()) continue;
        FeatureSet* set = getCell(id);
        if (!set) {
            redraw2D_ = true;
            continue;
        }
        set->ensureLoaded(false);
        if (!set->draw(false)) redraw2D_ = true;
    }
    if (beforeLabels) beforeLabels();
    placeStreetNameLabels();
    placeCityLabels();
    if (!paused_.load()) {
        // Not done while paused: the list made by updateDrawList() must stay until the pause ends.
        drawList_ = wanted2D_;
        wanted2D_.clear();
    }
    tourMarker_->draw();
}

void FeatureManager::draw3D(const Camera* camera) {
    wanted3D_.clear();
    if (paused_.load()) {
        wanted3D_ = drawList3D_;
    } else {
        // Not reached while paused, when the last 3D list is drawn whatever the camera shows. A
        // null camera leaves the list empty.
        camera3D_ = camera;
        collectCells3D(camera);
    }
    redraw3D_ = false;
    const std::set<TreeID> cells = wanted3D_;
    for (TreeID id : cells) {
        if (!id.isValid()) continue;
        FeatureSet* set = getCell(id);
        if (!set) {
            redraw3D_ = true;
            continue;
        }
        set->ensureLoaded(true);
        if (!set->draw(true)) redraw3D_ = true;
    }
    if (!paused_.load()) {
        drawList3D_ = wanted3D_;
        wanted3D_.clear();
    }
}
