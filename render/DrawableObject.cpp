/*
 * Implements the copying, sorting depth, hit test and clean-up that drawables share. Copies go
 * through one helper, which any new base field must be added to. The display pointer is a plain
 * reference, so the destructor checks that the display still exists before using it.
 */
#include "render/DrawableObject.h"

#include "render/DispManager.h"

DrawableObject::DrawableObject(const DrawableObject& other) { copyBase(other); }

DrawableObject& DrawableObject::operator=(const DrawableObject& other) {
    if (this != &other) copyBase(other);
    return *this;
}

// The derived part is already destroyed here, so virtual calls made during removal reach only the
// base versions.
DrawableObject::~DrawableObject() {
    // A copy carries the display of its original, which may be gone already.
    if (dispManager && DispManager::exists(dispManager)) dispManager->removeDrawable(this);
}

void DrawableObject::copyBase(const DrawableObject& other) {
    pickDetail = other.pickDetail;
    hasHitPoint = other.hasHitPoint;
    hitPoint = other.hitPoint;
    boundingBox = other.boundingBox;
    boundingBox.mark1 = other.boundingBox.mark1;
    boundingBox.mark2 = other.boundingBox.mark2;
    dispManager = other.dispManager;
    renderMode = other.renderMode;
    drawMode = other.drawMode;
    queueIndex = other.queueIndex;
    depthSorted = other.depthSorted;
    pickable = other.pickable;
    visible = other.visible;
    material = other.material;
    priority = other.priority;
    defaultRenderMode = other.defaultRenderMode;
    depthRangeKind = other.depthRangeKind;
    initEachDisplay = other.initEachDisplay;
}

double DrawableObject::viewDepth() const {
    if (!dispManager) return 0.0;
    const Camera& camera = dispManager->camera;
    // With the eye at (0,0,10), Poi at the origin and a box minimum of (0,0,2), the depth is 8;
    // corners behind the eye give negative values.
    const V3D direction = (camera.Poi - camera.EyePos).getNormalized();
    return dot(boundingBox.min - camera.EyePos, direction);
}

void DrawableObject::setHitPoint(double x, double y, double z) {
    hitPoint = P3D(x, y, z);
    hasHitPoint = true;
}

// The box is tested at z = 0, so one lying wholly above or below that plane is not hit.
bool DrawableObject::isHit(double x, double y, double) const { return boundingBox.contains(P3D(x, y, 0.0)); }

void DrawableObject::drawDepthRange(double, double) {}
