#pragma once
// WGlidora: the 3D terrain view. An OpenGL widget over the installed terrain
// through which the user flies with the mouse (left drag turns and flies,
// Shift pitches, Alt or the middle button move sideways and up, the wheel
// pitches, the right button asks for the context menu). It owns the 3D
// display with the sky (queue 0), the terrain (49) and the gadgets (120),
// the fly-through viewer, the terrain objects and the scene settings read
// from the data set's scene description.
//
//   auto* view = new WGlidora(window, "3D");
//   view->build(window, "Scene/demo.cfg", folder, 700, 500, 1);
//   WGlidora::publish(view, view->display());
//   ...
//   view->rebuild(window, otherScene, otherFolder, 700, 500, 1);  // product switch
//
// One view per process; the 3D window publishes it. GUI thread only.

#include <QString>

#include <memory>
#include <string>
#include <vector>

#include "geometry/core/BBox3D.h"
#include "geometry/core/Points.h"
#include "gui/Views/SceneDescription.h"
#include "gui/Views/WGLQt.h"
#include "render/Camera.h"
#include "render/ProjectiveCamera.h"
#include "terrain/core/Handle.h"
#include "terrain/lod/Quad.h"

class BackgroundGouraud;
class CameraGadget;
class DispOpenGL;
class DrawableObject;
class FlyPlaneViewer;
class GadgetDrawable;
class HeightfieldMRModel;
class Light;
class MRModelManager;
class OverviewMap;
class QuadTreeMediator;
class RedrawDispOpenGLMediator;

class WGlidora : public WGLQt {
    Q_OBJECT
public:
    // The button code of the idle loop's repeated move.
    static constexpr int kRepeatCode = 1000;
    // Button-and-modifier state bits of the mouse flight.
    enum StateBits {
        LeftBit = 1,
        RightBit = 2,
        MiddleBit = 4,
        ShiftBit = 0x100,
        ControlBit = 0x200,
        AltBit = 0x400
    };
    // Render queues.
    static constexpr int kSkyQueue = 0, kTerrainQueue = 49, kDefaultQueue = 50, kGadgetQueue = 120;

    explicit WGlidora(QWidget* parent = nullptr, const char* name = nullptr);
    ~WGlidora() override;

    // ---- process-wide pointers (set by the 3D window after every build)
    static WGlidora* instance();
    static DispOpenGL* display3D();
    static void publish(WGlidora* view, DispOpenGL* display);

    // ---- building
    // The first build: scene, cameras, display, terrain, viewer, gadgets.
    DispOpenGL* build(QWidget* owner, const char* sceneFile, const QString& dataFolder, int width, int height,
                      int flag);
    // After a product or 3D data-set change: the terrain objects anew, the
    // display, the sky and the gadgets kept.
    DispOpenGL* rebuild(QWidget* owner, const char* sceneFile, const QString& dataFolder, int width,
                        int height, int flag);
    void readSceneDescription(const char* fileName);
    void setSceneDefaults();

    // ---- view and camera
    void updateView();
    void refreshView(bool update);
    FlyPlaneViewer* getViewer() const { return viewer_.get(); }
    void cameraChanged(const Camera& camera);
    // Raises the camera (a copy of the display's when null) to the ground
    // clearance above the terrain; its eye.
    P3D getGroundPoint(Camera* camera = nullptr);
    bool getTerrainBounds(P2D& min, P2D& max) const;
    P3D map2DTo3D(const P2D& point) const;
    // The same point with its ground height from the finest terrain tile
    // loaded there; false (height 0) while no loaded tile covers it.
    bool terrainPointAt(const P2D& point, P3D& out) const;
    // Lets the terrain load on: paints a frame and takes the tiles that came
    // in; false when nothing is loading any more (or the view is hidden, so
    // that nothing would).
    bool loadTerrainStep();
    bool needsRepaint() const;
    void setOverlaysVisible(bool on);
    void showGadgets(bool on);
    void resetQuadTree();
    void releaseResources();
    void setVerticalScale(double factor);
    void setDetailLevel(int level);
    void applyMipMapping();
    void levelView();
    void birdView();
    void resetToViewerStart(bool update);
    void createOverviewMap();
    void removeOverviewMap();
    void setNavigationSpeed(double value);
    void fitClipPlanes();
    void updateLinked2DPosition();
    // Fog on or off: the display's fog and the sky's colours.
    void setFog(bool on);

    // ---- the mouse flight
    // Posts the idle loop's repetition of the last move (button code 1000).
    void postRepeatMove();
    // The move handler with a state of StateBits; code 1000 repeats.
    void handleMove(int x, int y, int state);
    // The button-and-modifier state of the last move (0: no button).
    int mouseState() const { return lastState_; }
    bool rightButtonHeld() const { return (lastState_ & RightBit) != 0; }

    // ---- accessors
    DispOpenGL* display() const { return display_; }
    Camera* currentCamera() const { return currentCamera_; }
    const std::vector<Camera>& cameraList() const { return cameras_; }
    const std::vector<Camera>& overviewCameraList() const { return overviewCameras_; }
    const ProjectiveCamera& projectiveCamera() const { return projectiveCamera_; }
    double groundClearance() const { return groundClearance_; }
    void setGroundClearance(double clearance) { groundClearance_ = clearance; }
    int detailLevel() const { return detailLevel_; }
    int readoutSystem() const { return readoutSystem_; }
    int readoutFormat() const { return readoutFormat_; }
    void setReadout(int system, int format) {
        readoutSystem_ = system;
        readoutFormat_ = format;
    }
    bool pickMode() const { return pickMode_; }
    void setPickMode(bool on) { pickMode_ = on; }
    // Drawable selection on (set by the main window with the 2D view's).
    bool selectionActive() const { return selectionActive_; }
    void setSelectionActive(bool on) { selectionActive_ = on; }
    bool isPaintingEnabled() const { return paintingEnabled_; }
    void setPaintingEnabled(bool on) { paintingEnabled_ = on; }
    bool interactionEnabled() const { return interactionEnabled_; }
    bool fogOn() const { return scene_.fog; }
    bool mipMapping() const { return mipMapping_; }
    void setMipMapping(bool on) { mipMapping_ = on; }
    bool trilinear() const { return trilinear_; }
    void setTrilinear(bool on) { trilinear_ = on; }
    QuadTreeMediator* terrainMediator() const { return mediator_; }
    HeightfieldMRModel* heightModel() const { return heightModel_.get(); }
    const BBox3D& terrainBox() const { return terrainBox_; }
    const SceneSettings& sceneSettings() const { return scene_; }
    SceneSettings& sceneSettings() { return scene_; }
    const SceneMaterialRecord& terrainMaterial() const { return material_; }
    const QString& dataFolder() const { return dataFolder_; }
    const P3D& startEye() const { return startEye_; }
    BackgroundGouraud* sky() const { return sky_; }
    CameraGadget* cameraGadget() const { return cameraGadget_; }
    OverviewMap* overviewMap() const { return overviewMap_; }
    Light* sunLight() const { return sunLight_.get(); }

    // ---- rules of the view, also used by the tests
    // SCALEZ setting (percent) to the terrain's vertical factor; 0.001 for 0.
    static double verticalScaleFactor(int scaleZSetting);
    // (eye height - low) / (high - low) limited to 0.1 .. 10.
    static double speedRatio(double eyeHeight, double low, double high);
    // The eye raised to `height + clearance` when below it, the point of
    // interest by the same amount; false when nothing changed.
    static bool keepAbove(Camera& camera, double groundHeight, double clearance);
    // The wheel's new view direction: pitch lowered by delta x 0.03 degrees
    // and limited to -89 .. 89, heading kept; a unit vector.
    static V3D wheelDirection(const V3D& direction, double delta);
    // The folder of the program's own files: the camera control's pictures
    // ("data/camview_*.tif") are looked up there, never in the working folder.
    static QString programFolder();

public slots:
    void slotGetSelectedDrawable3D(DrawableObject* drawable);
    void slotSetCamera(Camera camera);
    void slotSetCameraCorrect(Camera camera);

signals:
    // sigCameraChanged(Camera) comes from WGLQt.
    void sigOpenPopupMenu();
    void sigHideMainWindow();
    void sigShowMainWindow();
    void sig3DPointPicked(P2D point);
    void sigGetSelectedDrawable3D(P2D point);
    void sigFullscreenMode(bool on);

protected:
    void initializeGL() override;
    void resizeGL(int w, int h) override;
    void paintGL() override;
    bool event(QEvent* e) override;
    void mousePressEvent(QMouseEvent* e) override;
    void mouseReleaseEvent(QMouseEvent* e) override;
    void mouseDoubleClickEvent(QMouseEvent* e) override;
    void mouseMoveEvent(QMouseEvent* e) override;
    void wheelEvent(QWheelEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;
    void showEvent(QShowEvent* e) override;
    void hideEvent(QHideEvent* e) override;

private:
    // Steps 6 to 15 of a build; mode3DOrigin: the 3D origin is the
    // quadtree box's corner (rebuild with MODE3D) rather than by system.
    bool buildTerrain(bool firstBuild);
    void deleteTerrain();
    void removeSceneLights();
    void applySkyColours();
    void navigationStep();
    void keepCameraAboveGround();
    static int stateOf(Qt::MouseButtons buttons, Qt::KeyboardModifiers modifiers);

    DispOpenGL* display_ = nullptr;  // owned
    Camera* currentCamera_ = nullptr;
    std::vector<Camera> cameras_;
    int cameraIndex_ = 0;
    std::vector<Camera> overviewCameras_;
    ProjectiveCamera projectiveCamera_;
    std::unique_ptr<FlyPlaneViewer> viewer_;
    FileHandle textureHandle_;
    int textureWidth_ = 0, textureHeight_ = 0;
    std::unique_ptr<MRModelManager> modelManager_;
    std::unique_ptr<HeightfieldMRModel> heightModel_;
    QuadNode* tree_ = nullptr;                    // owned by the mediator
    QuadTreeMediator* mediator_ = nullptr;        // owned
    RedrawDispOpenGLMediator* redraw_ = nullptr;  // owned
    BBox3D terrainBox_;
    BackgroundGouraud* sky_ = nullptr;  // owned
    SceneMaterialRecord material_;
    QString dataFolder_;
    P3D startEye_{0, 0, 0};
    SceneSettings scene_;
    std::unique_ptr<Light> sunLight_;
    double groundClearance_ = 50.0;
    int detailLevel_ = 0;
    int readoutSystem_ = 0, readoutFormat_ = 0;
    P3D linkedEye_{0, 0, 0}, linkedPoi_{0, 0, 0};
    CameraGadget* cameraGadget_ = nullptr;        // child of the view
    GadgetDrawable* gadgetDrawable_ = nullptr;    // owned
    GadgetDrawable* overviewDrawable_ = nullptr;  // owned
    OverviewMap* overviewMap_ = nullptr;          // owned
    bool interactionEnabled_ = true;
    bool paintingEnabled_ = true;
    bool paintSkipped_ = false;  // a paint was skipped while drawing was blocked
    bool texturesInvalid_ = false;
    bool pickMode_ = false;
    bool selectionActive_ = false;
    bool mipMapping_ = true;
    bool trilinear_ = true;
    // Mouse flight.
    int lastX_ = 0, lastY_ = 0;
    int lastState_ = 0;
    float offsetX_ = 0.0f, offsetY_ = 0.0f;
    int previousBits_ = 0;
    int pressState_ = 0;
    int pressedButton_ = 0;
};
