/*
 * Passes id and terrain requests on to the engine and keeps a drawable's dispManager pointer in
 * step with its registration.
 */
#include "LCGeoObj/GeoServices.h"

#include "render/DispManager.h"
#include "render/RenderBlocker.h"
#include "terrain/height/HeightModel.h"

namespace geo {

LCGUID newId(int salt) { return IdGenerator::instance().newId(salt); }

double terrainHeight(const P2D& grid) { return HeightModel::instance()->getHeight(grid); }

double eyeHeight(const DispManager* display) { return display ? display->camera.EyePos.z : 0.0; }

void addToDisplay(DispManager* display, DrawableObject* drawable, int group) {
    if (!display || !drawable) return;
    if (group < 0)
        display->addDrawableToDefaultQueue(drawable);
    else
        display->addDrawable(drawable, group);
}

void removeFromDisplay(DrawableObject* drawable) {
    if (!drawable || !drawable->dispManager) return;
    // The display may be gone before the drawable, so the pointer is used only while exists()
    // knows it and is cleared either way.
    if (DispManager::exists(drawable->dispManager)) drawable->dispManager->removeDrawable(drawable);
    drawable->dispManager = nullptr;
}

void forgetDisplay(DrawableObject* drawable) {
    drawable->dispManager = nullptr;
    drawable->queueIndex = -1;
}

}  // namespace geo
