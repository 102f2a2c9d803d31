#pragma once
// DispManager: the renderer of one OpenGL view. It holds the view's camera,
// window and viewport size, lights, render-pass actions and the render-queue
// groups with the drawables, and runs the frame: one pass (or two in stereo),
// each walking the groups in ascending key order, with picking in selection
// mode. DispOpenGL is the OpenGL implementation; everything runs in the GUI
// thread with the view's GL context current.

#include <map>
#include <memory>
#include <vector>

#include "geometry/core/Points.h"
#include "geometry/core/RGBAColor.h"
#include "render/Camera.h"
#include "render/RawImage.h"
#include "render/RenderMode.h"

class Action;
class DrawableObject;
class Light;
class RenderQueueGroup;
class StateManagement;
class DisplayTexture;

class DispManager {
public:
    using SwapCallback = void (*)();

    explicit DispManager(int tag = 0);
    DispManager(const Camera& camera, int tag);
    DispManager(const DispManager&) = delete;
    DispManager& operator=(const DispManager&) = delete;
    // Deletes the actions, the lights and the queue observer; the drawables
    // stay with their owners and forget this display.
    virtual ~DispManager();

    // Whether the display exists (a drawable's copy may name one that is gone).
    static bool exists(const DispManager* display);

    // ---- configuration
    // Copies the camera and takes its resolution as the window size.
    void setCamera(const Camera& camera);
    // Window and viewport size (viewport at the origin); passed on to the camera.
    void setResolution(int width, int height);
    void addDrawable(DrawableObject* drawable, int key);
    void addDrawableToDefaultQueue(DrawableObject* drawable);
    void removeDrawable(DrawableObject* drawable);
    // Let the drawable take part in picking, or not.
    void addPickable(DrawableObject* drawable);
    void removePickable(DrawableObject* drawable);
    // Makes the group of the key a priority group (true) or a plain one.
    void setQueuePriority(int key, bool priority);
    // Drawables whose isHit is true at (x, y), groups in key order.
    const std::vector<DrawableObject*>& drawablesAt(double x, double y, double radius);
    // The display owns the action from here on; an action already added is
    // not added twice.
    void addAction(Action* action);
    // Takes the action out without deleting it; false when it was not there.
    bool removeAction(Action* action);
    // Numbers the light with a process-wide counter, keeps it (owned) and
    // returns the number; -1 for a null light.
    int addLight(Light* light);
    // Only an omni light is taken; it is not owned.
    void setHeadlight(Light* light);
    // The sun light of a 3D scene is the light drawn first, ahead of the
    // ordinary lights: the headlight slot (omni only, not owned).
    void setSunLight(Light* light) { setHeadlight(light); }
    Light* sunLight() const { return headlight; }
    // Deletes the ordinary lights and forgets the sun light (its owner
    // deletes it), so a scene read again does not add its lights twice.
    void removeLights();
    void setBackgroundColour(float r, float g, float b);
    void requestAbort() { abortRequested = true; }
    void setTag(int value) { tag_ = value; }
    int tag() const { return tag_; }
    void setTileRect(int left, int right, int bottom, int top, int fullWidth, int fullHeight);
    RenderQueueGroup* queueGroup(int key) const;
    // Every drawable of the groups' main lists, groups in key order.
    const std::vector<DrawableObject*>& collectDrawables();

    // ---- frame
    // One pass: GL state, projection, lighting, fog, texturing, then the
    // frame (or the passes of every action). eye: 0 left, 1 right or mono.
    void renderPass(int eye);
    // The selection (in selection mode), then every group in key order.
    void renderFrame(int eye);

    // ---- light model, textures, read-back, display and picking
    virtual void setAmbientLight(const RGBAColor& colour) = 0;
    virtual RGBAColor ambientLight() const = 0;
    virtual void setTwoSidedLighting(bool on) = 0;
    virtual bool twoSidedLighting() const = 0;
    virtual void setLocalViewer(bool on) = 0;
    virtual bool localViewer() const = 0;
    virtual void setSeparateSpecular(bool on) = 0;
    virtual bool separateSpecular() const = 0;
    virtual DisplayTexture* setupTextureFile(const char* fileName, int mode, const float* borderColour) = 0;
    virtual void flush() = 0;
    virtual void setMipMapping(bool on) = 0;
    virtual void setTrilinearFiltering(bool on) = 0;
    virtual std::unique_ptr<RawImage> getImage() = 0;
    virtual std::unique_ptr<RawImage> getSubImage(int x, int y, int width, int height) = 0;
    virtual void display() = 0;
    virtual DrawableObject* pick(double x, double y) = 0;
    virtual P3D worldPointAtCursor() = 0;

    // ---- state (read and written by viewers, actions and drawables)
    int windowWidth = 0;
    int windowHeight = 0;
    int viewportWidth = 0;
    int viewportHeight = 0;
    int viewportX = 0;
    int viewportY = 0;
    Camera camera;
    int cursorX = 0;  // window pixels, origin at the top
    int cursorY = 0;
    std::vector<Light*> lights;
    Light* headlight = nullptr;
    bool texturing = false;
    bool singleLevelTextures = false;
    int names[32];
    bool selectionMode = false;
    double pickX = 0.0;  // window pixels, y from the top; negative: the cursor
    double pickY = 0.0;
    double pickSize = 0.1;
    unsigned int selectionBuffer[512];
    double aspectFactor = 1.0;
    bool backfaceCulling = false;
    bool doubleBuffered = true;
    SwapCallback swapCallback = nullptr;
    bool stereo = false;
    float stereoFocus = 0.5f;
    float eyeSeparation = 0.08f;
    std::vector<Action*> actions;
    int defaultQueueKey = 100;
    StateManagement* queueObserver = nullptr;
    std::vector<DrawableObject*> initEachDisplayList;
    RGBAColor backgroundColour{0.0f, 0.0f, 0.0f, 1.0f};
    bool depthTest = true;
    int tileRect[6] = {0, 0, 0, 0, 0, 0};  // left, right, bottom, top, full width, full height
    Camera* offscreenCamera = nullptr;
    bool abortRequested = false;
    bool redrawRequested = false;
    bool lightingOn = false;
    bool useHeadlight = false;
    bool fogOn = false;
    RenderMode viewRenderMode{-1};
    RenderMode passRenderMode{-1};
    // Read by the terrain quadtree: draw its geometry without textures.
    bool geometryOnly = false;

protected:
    // GL side of a pass, implemented by the OpenGL display.
    virtual void resetPassState() = 0;
    virtual void setupProjection(int eye) = 0;
    virtual void applyLighting(const RenderMode& mode) = 0;
    virtual void applyFog() = 0;
    virtual void applyTexturing(const RenderMode& mode) = 0;
    virtual void processSelection(int eye) = 0;

    // The near and far distances of the projection, measured from the eye:
    // the camera's clip values beyond the point of interest.
    void projectionDepthRange(double& nearDistance, double& farDistance) const;
    // Eye and point of interest of a pass (shifted per eye in stereo).
    void passEye(int eye, P3D& eyePos, P3D& poi) const;

    std::map<int, RenderQueueGroup*> queueGroups;
    std::vector<DrawableObject*> allDrawables;
    std::vector<DrawableObject*> hitList;

private:
    void resetState();
    int tag_ = 0;
};

// The near and far distances from the eye that a display uses for a camera
// (clip values beyond the point of interest; unset values get a range around
// the point of interest). Tiled rendering uses the same range.
void displayDepthRange(const Camera& camera, double& nearDistance, double& farDistance);
