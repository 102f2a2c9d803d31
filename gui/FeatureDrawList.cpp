/*
 * Keeps the callback in a function-local static, so it is constructed on first use, even when
 * installed during static initialization.
 */
#include "gui/FeatureDrawList.h"

namespace featuredraw {

namespace {
UpdateDrawList& installed() {
    static UpdateDrawList update;
    return update;
}
}  // namespace

void setUpdateDrawList(UpdateDrawList update) { installed() = std::move(update); }

void updateDrawList(const BBox2D& gridRegion, int dpi) {
    if (installed()) installed()(gridRegion, dpi);
}

}  // namespace featuredraw
