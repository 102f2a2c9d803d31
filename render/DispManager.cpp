/*
 * Keeps the state of one view and drives its frame, while the OpenGL steps are virtual calls
 * filled in by a derived display. Drawables are filed by key into render-queue groups in an
 * ordered map, which gives drawing, hit tests and collecting the same key order. renderPass() sets
 * up a pass and calls renderFrame() once, or once for each pass of the actions. The groups in the
 * map are owned here and non-null, which the loops over them rely on.
 */
#include "render/DispManager.h"

#include <algorithm>
#include <atomic>
#include <set>

#include "render/Action.h"
#include "render/DrawableObject.h"
#include "render/Light.h"
#include "render/RenderQueue.h"

namespace {

// Numbers of the lights of every display of the process.
std::atomic<int> nextLightNumber{0};

// The displays that exist (GUI thread only).
std::set<const DispManager*>& liveDisplays() {
    static std::set<const DispManager*> displays;
    return displays;
}

}  // namespace

DispManager::DispManager(int tag) : tag_(tag) {
    resetState();
    liveDisplays().insert(this);
}

DispManager::DispManager(const Camera& cam, int tag) : camera(cam), tag_(tag) {
    resetState();
    liveDisplays().insert(this);
}

// Compares the address without following it, so a pointer to a destroyed display may be passed.
bool DispManager::exists(const DispManager* display) { return liveDisplays().count(display) != 0; }

DispManager::~DispManager() {
    // Taken out first, so exists() already answers false while the rest is torn down.
    liveDisplays().erase(this);
    for (Action* a : actions) delete a;
    for (Light* l : lights) delete l;
    // Drawables outlive their display in some owners: they must not call
    // back into it afterwards.
    for (auto& [key, group] : queueGroups) {
        // A drawable may have been given to another display since; only a pointer that still names
        // this one is cleared.
        for (DrawableObject* d : group->drawables())
            if (d->dispManager == this) d->dispManager = nullptr;
        for (DrawableObject* d : group->depthRangeDrawables())
            if (d->dispManager == this) d->dispManager = nullptr;
        delete group;
    }
    for (DrawableObject* d : initEachDisplayList)
        if (d->dispManager == this) d->dispManager = nullptr;
    // The groups were built with this observer, so it goes after them.
    delete queueObserver;
}

void DispManager::resetState() {
    redrawRequested = false;
    viewRenderMode = RenderMode(-1);
    passRenderMode = RenderMode(-1);
    aspectFactor = 1.0;
    pickSize = 0.1;
    windowWidth = windowHeight = 0;
    headlight = nullptr;
    texturing = false;
    selectionMode = false;
    stereo = false;
    doubleBuffered = true;
    stereoFocus = 0.5f;
    eyeSeparation = 0.08f;
    depthTest = true;
    initEachDisplayList.clear();
    backgroundColour = RGBAColor(0.0f, 0.0f, 0.0f, 1.0f);
    offscreenCamera = nullptr;
    std::fill(std::begin(names), std::end(names), -1);
    std::fill(std::begin(selectionBuffer), std::end(selectionBuffer), 0u);
}

void DispManager::setCamera(const Camera& cam) {
    camera = cam;
    setResolution(static_cast<int>(camera.xRes), static_cast<int>(camera.yRes));
}

void DispManager::setResolution(int width, int height) {
    windowWidth = viewportWidth = width;
    windowHeight = viewportHeight = height;
    viewportX = viewportY = 0;
    camera.setResolution(width, height);
}

void DispManager::addDrawable(DrawableObject* drawable, int key) {
    if (!drawable) return;
    drawable->setDispManager(this);
    if (drawable->initEachDisplay) initEachDisplayList.push_back(drawable);
    // For a new key operator[] enters a null pointer, and the reference lets the next line fill
    // that slot before anything walks the map.
    RenderQueueGroup*& group = queueGroups[key];
    if (!group) group = new RenderQueueGroup(queueObserver);
    group->add(drawable);
}

void DispManager::addDrawableToDefaultQueue(DrawableObject* drawable) {
    addDrawable(drawable, defaultQueueKey);
}

void DispManager::removeDrawable(DrawableObject* drawable) {
    initEachDisplayList.erase(std::remove(initEachDisplayList.begin(), initEachDisplayList.end(), drawable),
                              initEachDisplayList.end());
    // A drawable may sit under several keys: every group lets it go, so that
    // none keeps a reference to a destroyed drawable.
    for (auto& [key, group] : queueGroups)
        while (group->remove(drawable)) {
        }
    allDrawables.erase(std::remove(allDrawables.begin(), allDrawables.end(), drawable), allDrawables.end());
    hitList.erase(std::remove(hitList.begin(), hitList.end(), drawable), hitList.end());
    // It no longer belongs here, so it must not call back when this display is gone.
    if (drawable && drawable->dispManager == this) drawable->dispManager = nullptr;
}

void DispManager::addPickable(DrawableObject* drawable) {
    if (drawable) drawable->pickable = true;
}

void DispManager::removePickable(DrawableObject* drawable) {
    if (drawable) drawable->pickable = false;
}

// Changes the kind of a group by building a new one and adding the drawables of both old lists to
// it. A pointer obtained earlier from queueGroup() for this key dangles afterwards. For an unknown
// key only a priority group is made, since addDrawable() creates plain ones on demand.
void DispManager::setQueuePriority(int key, bool priority) {
    auto it = queueGroups.find(key);
    if (it == queueGroups.end()) {
        if (priority) queueGroups[key] = new RenderQueueGroupPrio(queueObserver);
        return;
    }
    RenderQueueGroup* old = it->second;
    if ((old->isPriority() != 0) == priority) return;
    RenderQueueGroup* group =
        priority ? new RenderQueueGroupPrio(queueObserver) : new RenderQueueGroup(queueObserver);
    for (DrawableObject* d : old->drawables()) group->add(d);
    for (DrawableObject* d : old->depthRangeDrawables()) group->add(d);
    it->second = group;
    delete old;
}

// Uses find(), since operator[] would leave a null group in the map for an unknown key.
RenderQueueGroup* DispManager::queueGroup(int key) const {
    auto it = queueGroups.find(key);
    return it == queueGroups.end() ? nullptr : it->second;
}

// The returned list is reused: the next call refills it, and removeDrawable() takes entries out of
// it.
const std::vector<DrawableObject*>& DispManager::drawablesAt(double x, double y, double radius) {
    hitList.clear();
    for (auto& [key, group] : queueGroups) group->collectHits(hitList, x, y, radius);
    return hitList;
}

void DispManager::addAction(Action* action) {
    if (!action || std::find(actions.begin(), actions.end(), action) != actions.end()) return;
    actions.push_back(action);
}

bool DispManager::removeAction(Action* action) {
    auto it = std::find(actions.begin(), actions.end(), action);
    if (it == actions.end()) return false;
    actions.erase(it);
    return true;
}

int DispManager::addLight(Light* light) {
    if (!light) return -1;
    // The counter spans the displays of the process, so the number is no index into lights: if one
    // display takes 0 and 1, the first light of the next gets 2.
    light->lightNumber = nextLightNumber++;
    lights.push_back(light);
    return light->lightNumber;
}

void DispManager::setHeadlight(Light* light) {
    if (!light || light->lightType != Light::Omni) return;
    headlight = light;
    useHeadlight = true;
}

void DispManager::removeLights() {
    for (Light* l : lights) delete l;
    lights.clear();
    headlight = nullptr;
    useHeadlight = false;
}

void DispManager::setBackgroundColour(float r, float g, float b) {
    backgroundColour = RGBAColor(r, g, b, 1.0f);
}

void DispManager::setTileRect(int left, int right, int bottom, int top, int fullWidth, int fullHeight) {
    tileRect[0] = left;
    tileRect[1] = right;
    tileRect[2] = bottom;
    tileRect[3] = top;
    tileRect[4] = fullWidth;
    tileRect[5] = fullHeight;
}

// A drawable's position in this list serves as its name in picking, so the groups must stay
// unchanged between drawing for selection and looking up the result.
const std::vector<DrawableObject*>& DispManager::collectDrawables() {
    allDrawables.clear();
    for (auto& [key, group] : queueGroups)
        allDrawables.insert(allDrawables.end(), group->drawables().begin(), group->drawables().end());
    return allDrawables;
}

// The projection step comes before lighting because OpenGL transforms a light position by the
// model-view matrix current when it is set. An action must not add or remove actions from its
// callbacks, as the loop below iterates over the vector itself.
void DispManager::renderPass(int eye) {
    resetPassState();
    setupProjection(eye);
    applyLighting(passRenderMode);
    applyFog();
    applyTexturing(passRenderMode);
    abortRequested = false;
    if (actions.empty()) {
        renderFrame(eye);
        return;
    }
    for (Action* action : actions) {
        action->begin(this);
        // The abort flag stays set, so it also skips the passes of later actions, though their
        // begin() and end() still run. With two actions of 3 passes, a request during the second
        // pass of the first action leaves 2 passes for it and 0 for the other.
        for (int pass = 0; pass < action->passCount && !abortRequested; ++pass) {
            action->beginPass(pass);
            renderFrame(eye);
            action->endPass();
        }
        action->end();
    }
}

void DispManager::renderFrame(int eye) {
    if (selectionMode) processSelection(eye);
    for (auto& [key, group] : queueGroups) group->render();
}

// A negative clip value counts as unset. At distance 10 with both unset, near becomes 0.1 - 10 +
// 10 = 0.1 and far 1000 + 10 = 1010.
void displayDepthRange(const Camera& cam, double& nearDistance, double& farDistance) {
    const double distance = cam.distance;
    const double scale = std::max(distance, 1.0);
    // Unset clip values: from a hundredth of the way to the point of
    // interest to a hundred times beyond it.
    double nearBeyond = cam.nearClip >= 0.0f ? cam.nearClip : 0.01 * scale - distance;
    double farBeyond = cam.farClip >= 0.0f ? cam.farClip : 100.0 * scale;
    if (farBeyond <= nearBeyond) farBeyond = 2.0 * nearBeyond;
    nearDistance = nearBeyond + distance;
    farDistance = farBeyond + distance;
    // A perspective needs 0 < near < far.
    if (nearDistance <= 0.0) nearDistance = 1e-3 * scale;
    // Needed when both clip values are 0: at distance 10 both results are 10, since doubling 0
    // above changed nothing, and far becomes 20.
    if (farDistance <= nearDistance) farDistance = 2.0 * nearDistance;
}

void DispManager::projectionDepthRange(double& nearDistance, double& farDistance) const {
    displayDepthRange(camera, nearDistance, farDistance);
}

void DispManager::passEye(int eye, P3D& eyePos, P3D& poi) const {
    eyePos = camera.EyePos;
    poi = camera.Poi;
    if (!stereo) return;
    const V3D side = camera.HorizHalfVector.getNormalized();
    V3D view = camera.Poi - camera.EyePos;
    const double length = view.length();
    view = view.getNormalized();
    // Each eye moves half the separation sideways, 0.04 by default, and then aims at a common
    // point stereoFocus ahead of the unshifted eye, where the two lines of sight cross. The
    // distance to the point of interest is kept. Selection uses the offset of eye 1.
    const double shift = (eye == 1 || selectionMode ? 0.5 : -0.5) * eyeSeparation;
    const P3D shifted = camera.EyePos + side * shift;
    const P3D converge = camera.EyePos + view * stereoFocus;
    eyePos = shifted;
    poi = shifted + (converge - shifted).getNormalized() * length;
}
