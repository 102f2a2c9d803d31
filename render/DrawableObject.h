#pragma once
// DrawableObject: the base of everything a display draws - maps, overlays,
// meshes, lines and points of geo objects, gadgets, backgrounds, sprites. It
// holds what the display needs to sort, pick and render it: a bounding box
// (whose mark2 is the culled mark, 1 = culled), the display it belongs to, the
// render settings, a few flags, a material reference and the last hit point.
// The drawable belongs to its user; a display only references it.

#include "geometry/core/BBox3D.h"
#include "geometry/core/Points.h"
#include "render/RenderMode.h"

class DispManager;

class DrawableObject {
public:
    DrawableObject() = default;
    // Copies every base field (display reference and queue index included);
    // the copy is not queued until it is added itself.
    DrawableObject(const DrawableObject& other);
    DrawableObject& operator=(const DrawableObject& other);
    // Takes the drawable out of its display's queues.
    virtual ~DrawableObject();

    // Distance of the box's minimum corner along the viewing direction of the
    // display's camera; 0 without a display.
    virtual double viewDepth() const;
    virtual void setDispManager(DispManager* display) { dispManager = display; }
    // Creates GL objects that need a current context; nothing in the base.
    virtual void initGL() {}
    // Frees what initGL created; nothing in the base.
    virtual void releaseGL() {}
    virtual void setDrawMode(bool mode) { drawMode = mode; }
    // The world point of the last pick on this drawable.
    virtual void setHitPoint(double x, double y, double z);
    virtual void setRenderMode(const RenderMode& mode) { renderMode = mode; }
    // (x, y, 0) inside the box (tolerance 1e-6); the radius is not used here.
    virtual bool isHit(double x, double y, double radius) const;
    virtual void setMaterial(void* materialRecord) { material = materialRecord; }
    // Issues the GL commands; draws nothing while not visible.
    virtual void draw() = 0;
    virtual void preDraw() {}
    virtual void postDraw() {}
    // Drawables with depthRangeKind 1: draws the part whose view depth lies
    // between the two values (1e35 and -1e35 are open ends).
    virtual void drawDepthRange(double nearDepth, double farDepth);

    bool isCulled() const { return boundingBox.mark2 == 1; }
    const P3D& getHitPoint() const { return hitPoint; }
    DispManager* getDispManager() const { return dispManager; }

    int pickDetail = 0;  // 1: pushes a selection name per element while picking
    bool hasHitPoint = false;
    P3D hitPoint{0.0, 0.0, 0.0};
    BBox3D boundingBox;
    DispManager* dispManager = nullptr;
    RenderMode renderMode{-1};
    bool drawMode = false;
    int queueIndex = -1;
    bool depthSorted = false;
    bool pickable = false;
    bool visible = true;
    void* material = nullptr;
    int priority = 0;
    RenderMode defaultRenderMode{-1};
    int depthRangeKind = 0;
    bool initEachDisplay = false;

private:
    void copyBase(const DrawableObject& other);
};
