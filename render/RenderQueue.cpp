/*
 * Keeps drawables in lists and rebuilds a drawing order from them for each frame. render first
 * calls prepare, then sends each drawable through drawOne, which brackets it with the observer's
 * save and restore; depth-range drawables get the same bracket once per slice. The plain group
 * sorts by negated view depth, the priority group by priority. The groups hold plain pointers and
 * own no drawable, so a drawable must be removed before it is destroyed.
 */
#include "render/RenderQueue.h"

#include <algorithm>

#include "render/DrawableObject.h"

namespace {

constexpr int kArrayGrowStep = 100;
// Open ends of the depth slices: 1e35 starts the slice behind the farthest sorted drawable, -1e35
// ends the one in front of the nearest.
constexpr double kOpenNear = 1e35;
constexpr double kOpenFar = -1e35;

bool eraseFirst(std::vector<DrawableObject*>& list, DrawableObject* drawable) {
    auto it = std::find(list.begin(), list.end(), drawable);
    if (it == list.end()) return false;
    list.erase(it);
    return true;
}

bool contains(const std::vector<DrawableObject*>& list, const DrawableObject* drawable) {
    return std::find(list.begin(), list.end(), drawable) != list.end();
}

// Drops a removed drawable from the order of the last frame as well, so that
// no array keeps a reference to it.
void dropFromFrame(DoubleArray& array, const DrawableObject* drawable) {
    // Removal shifts the later entries, so the search starts again after each one until indexOf
    // gives a negative index.
    for (int i = array.indexOf(drawable); i >= 0; i = array.indexOf(drawable)) array.removeAt(i);
}

}  // namespace

RenderQueueGroup::RenderQueueGroup(StateManagement* stateObserver) : observer(stateObserver) {
    sortedArray.growStep = kArrayGrowStep;
}

RenderQueueGroup::~RenderQueueGroup() = default;

void RenderQueueGroup::drawOne(DrawableObject* drawable) {
    if (observer) observer->saveState();
    drawable->preDraw();
    drawable->draw();
    drawable->postDraw();
    if (observer) observer->restoreState();
}

// Each visible depth-range drawable is drawn again for every slice, so its drawing cost grows with
// the number of sorted drawables. The first bound is the larger depth, since slices run from far
// to near.
void RenderQueueGroup::drawDepthRanges(double nearDepth, double farDepth) {
    for (DrawableObject* d : depthRangeList) {
        if (!d->visible) continue;
        if (observer) observer->saveState();
        d->drawDepthRange(nearDepth, farDepth);
        if (observer) observer->restoreState();
    }
}

void RenderQueueGroup::prepare() {
    sortedArray.count = 0;
    unsortedList.clear();
    for (DrawableObject* d : mainList) {
        if (d->isCulled()) continue;
        // The sort is ascending, so the depth is negated to put the farthest first: depths 5 and
        // 20 give keys -5 and -20, and 20 is drawn before 5.
        if (d->depthSorted)
            sortedArray.insertSorted(d, -d->viewDepth());
        else
            unsortedList.push_back(d);
    }
}

void RenderQueueGroup::render() {
    prepare();
    for (DrawableObject* d : unsortedList) drawOne(d);
    // Without both kinds there is nothing to interleave: depth-range drawables get one slice over
    // the whole range, then the sorted ones follow.
    if (sortedArray.count == 0 || depthRangeList.empty()) {
        drawDepthRanges(kOpenNear, kOpenFar);
        for (int i = 0; i < sortedArray.count; ++i)
            drawOne(static_cast<DrawableObject*>(sortedArray.items[i]));
        return;
    }
    double previous = kOpenNear;
    for (int i = 0; i < sortedArray.count; ++i) {
        // Undoes the negation of the key. With sorted depths 20 and 5 the slices are 1e35 to 20,
        // 20 to 5 and 5 to -1e35, with one sorted drawable drawn after each of the first two.
        const double depth = -sortedArray.keys[i];
        drawDepthRanges(previous, depth);
        drawOne(static_cast<DrawableObject*>(sortedArray.items[i]));
        previous = depth;
    }
    drawDepthRanges(previous, kOpenFar);
}

bool RenderQueueGroup::add(DrawableObject* drawable) {
    // Both lists are searched, so a drawable whose depthRangeKind changed after it was added
    // cannot enter a second time.
    if (!drawable || contains(mainList, drawable) || contains(depthRangeList, drawable)) return false;
    if (drawable->depthRangeKind == 1) {
        depthRangeList.push_back(drawable);
    } else {
        drawable->queueIndex = static_cast<int>(mainList.size());
        mainList.push_back(drawable);
    }
    return true;
}

DrawableObject* RenderQueueGroup::remove(DrawableObject* drawable) {
    if (!drawable) return nullptr;
    // The list is chosen by the present depthRangeKind, so the kind must not change between add
    // and remove; otherwise the drawable is not found and null comes back.
    auto& list = drawable->depthRangeKind == 1 ? depthRangeList : mainList;
    if (!eraseFirst(list, drawable)) return nullptr;
    dropFromFrame(sortedArray, drawable);
    unsortedList.erase(std::remove(unsortedList.begin(), unsortedList.end(), drawable), unsortedList.end());
    drawable->queueIndex = -1;
    return drawable;
}

void RenderQueueGroup::setRenderModeAll(const RenderMode& mode) {
    for (DrawableObject* d : mainList) d->setRenderMode(mode);
    for (DrawableObject* d : depthRangeList) d->setRenderMode(mode);
}

void RenderQueueGroup::resetRenderModeAll() {
    for (DrawableObject* d : mainList) d->renderMode = d->defaultRenderMode;
    for (DrawableObject* d : depthRangeList) d->renderMode = d->defaultRenderMode;
}

void RenderQueueGroup::setDrawModeAll(bool mode) {
    for (DrawableObject* d : mainList) d->setDrawMode(mode);
    for (DrawableObject* d : depthRangeList) d->setDrawMode(mode);
}

void RenderQueueGroup::clear() {
    mainList.clear();
    depthRangeList.clear();
    sortedArray.count = 0;
    unsortedList.clear();
}

// Hits follow list order, not depth, with the depth-range drawables last.
void RenderQueueGroup::collectHits(std::vector<DrawableObject*>& hits, double x, double y, double radius) {
    for (DrawableObject* d : mainList)
        if (d->isHit(x, y, radius)) hits.push_back(d);
    for (DrawableObject* d : depthRangeList)
        if (d->isHit(x, y, radius)) hits.push_back(d);
}

// ------------------------------------------------------------ priority group

RenderQueueGroupPrio::RenderQueueGroupPrio(StateManagement* stateObserver) : RenderQueueGroup(stateObserver) {
    priorityArray.growStep = kArrayGrowStep;
}

void RenderQueueGroupPrio::prepare() {
    priorityArray.count = 0;
    // Takes in every drawable of the group without asking isCulled, unlike the plain group.
    for (DrawableObject* d : mainList) priorityArray.insertSorted(d, d->priority);
}

void RenderQueueGroupPrio::render() {
    prepare();
    for (int i = 0; i < priorityArray.count; ++i)
        drawOne(static_cast<DrawableObject*>(priorityArray.items[i]));
}

// depthRangeKind is ignored here: such a drawable joins the main list and is drawn by priority
// like the rest.
bool RenderQueueGroupPrio::add(DrawableObject* drawable) {
    if (!drawable || contains(mainList, drawable)) return false;
    drawable->queueIndex = static_cast<int>(mainList.size());
    mainList.push_back(drawable);
    return true;
}

DrawableObject* RenderQueueGroupPrio::remove(DrawableObject* drawable) {
    if (!drawable || !eraseFirst(mainList, drawable)) return nullptr;
    dropFromFrame(priorityArray, drawable);
    drawable->queueIndex = -1;
    return drawable;
}

void RenderQueueGroupPrio::clear() {
    mainList.clear();
    priorityArray.count = 0;
}

void RenderQueueGroupPrio::collectHits(std::vector<DrawableObject*>& hits, double x, double y,
                                       double radius) {
    // Sorts afresh, so priorities changed since the last frame already count.
    prepare();
    // Runs against the drawing order: what is painted last, the highest priority, is reported
    // first.
    for (int i = priorityArray.count - 1; i >= 0; --i) {
        auto* d = static_cast<DrawableObject*>(priorityArray.items[i]);
        if (d->visible && d->isHit(x, y, radius)) hits.push_back(d);
    }
}
