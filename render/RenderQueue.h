#pragma once
// Render-queue groups: a display keeps its drawables in one group per integer
// key and renders the groups in ascending key order. A plain group draws its
// drawables in list order, then the depth-sorted ones back to front, with
// depth-range drawables drawn in slices between them; a priority group draws
// strictly by each drawable's priority. Every drawable is drawn between the
// two calls of the group's state observer.

#include <vector>

#include "geometry/core/PointerArray.h"

class DrawableObject;

// Wraps the drawing of one drawable (the GL one saves and restores all
// attributes).
class StateManagement {
public:
    virtual ~StateManagement() = default;
    virtual void saveState() = 0;
    virtual void restoreState() = 0;
};

class RenderQueueGroup {
public:
    explicit RenderQueueGroup(StateManagement* observer = nullptr);
    RenderQueueGroup(const RenderQueueGroup&) = delete;
    RenderQueueGroup& operator=(const RenderQueueGroup&) = delete;
    // The drawables are not deleted.
    virtual ~RenderQueueGroup();

    virtual void render();
    // False when the drawable is in the group already.
    virtual bool add(DrawableObject* drawable);
    // The removed drawable (its queueIndex -1), or null when it is not here.
    virtual DrawableObject* remove(DrawableObject* drawable);
    virtual void setRenderModeAll(const class RenderMode& mode);
    virtual void resetRenderModeAll();
    virtual const std::vector<DrawableObject*>& drawables() const { return mainList; }
    virtual void setDrawModeAll(bool mode);
    virtual void clear();
    virtual int isPriority() const { return 0; }
    // Appends every drawable hit at (x, y).
    virtual void collectHits(std::vector<DrawableObject*>& hits, double x, double y, double radius);
    // Rebuilds the order of the coming frame.
    virtual void prepare();

    // Drawables of the depth-range list (depthRangeKind 1); empty in a
    // priority group.
    const std::vector<DrawableObject*>& depthRangeDrawables() const { return depthRangeList; }

protected:
    // saveState, preDraw, draw, postDraw, restoreState.
    void drawOne(DrawableObject* drawable);

    StateManagement* observer = nullptr;
    std::vector<DrawableObject*> mainList;
    std::vector<DrawableObject*> depthRangeList;
    DoubleArray sortedArray;  // key -viewDepth, farthest first
    std::vector<DrawableObject*> unsortedList;

private:
    void drawDepthRanges(double nearDepth, double farDepth);
};

class RenderQueueGroupPrio : public RenderQueueGroup {
public:
    explicit RenderQueueGroupPrio(StateManagement* observer = nullptr);

    void render() override;
    bool add(DrawableObject* drawable) override;
    DrawableObject* remove(DrawableObject* drawable) override;
    void clear() override;
    int isPriority() const override { return 1; }
    void collectHits(std::vector<DrawableObject*>& hits, double x, double y, double radius) override;
    void prepare() override;

private:
    DoubleArray priorityArray;  // key priority, ascending
};
