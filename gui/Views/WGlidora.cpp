/*
 * Builds a 3D terrain view from a scene description, turns mouse, wheel and repeat events into
 * camera moves, and paints the result. build comes first, since it makes the display and the
 * viewer that the input handlers test for; rebuild then swaps scene and terrain on the same
 * display. The display's camera is the shared state: viewer, gadgets and slots change it, the
 * ground check lifts it above the terrain, and updateView refits clip planes and speeds and asks
 * for a paint. Positions from the 2D map reach the terrain's coordinates through terrainPointAt.
 */
#include "gui/Views/WGlidora.h"

#include "app/ProgramFiles.h"

#include <QApplication>
#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QThread>
#include <QWheelEvent>

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "LCGeoObj/GeoObjectManager.h"
#include "LCGeoObj/LCGeoObject.h"
#include "LCGeoObj/POI.h"
#include "LCGeoObj/POIDrawable2D.h"
#include "LCGeoObj/ViewHooks.h"
#include "app/ConfigManager.h"
#include "app/Product.h"
#include "app/startup/OpenGlInit.h"
#include "coords/CoordManager.h"
#include "gui/Views/ObjectLinks.h"
#include "gui/Views/Viewer2D.h"
#include "render/DispOpenGL.h"
#include "render/GLFormat.h"
#include "render/Light.h"
#include "render/Material.h"
#include "render/RenderBlocker.h"
#include "render/Simple2D.h"
#include "render/Viewer.h"
#include "render/gadgets/CameraGadget.h"
#include "render/gadgets/OverviewMap.h"
#include "terrain/files/FileManager.h"
#include "terrain/lod/MRModelManager.h"
#include "terrain/lod/QuadTreeMediator.h"
#include "terrain/lod/RedrawMediator.h"

namespace {

constexpr double kPi = 3.14159265358979323846;
constexpr double kDegree = kPi / 180.0;

// The pair that instance() and display3D() hand out. publish sets both; the destructor clears them
// only when they still name the view being destroyed, so a view published later is left alone.
WGlidora* g_view3D = nullptr;
DispOpenGL* g_display3D = nullptr;

// The event the idle loop posts while a button is held.
const QEvent::Type kRepeatEvent = static_cast<QEvent::Type>(QEvent::User + 1000);

// A camera list file's cameras by value.
std::vector<Camera> readCameras(const std::string& fileName) {
    // The cameras are copied before the list is deleted, so the result does not depend on it. A
    // list with count 0 gives an empty vector, which build treats as a failure.
    std::vector<Camera> out;
    PointerArray list = readCameraList(fileName.c_str());
    for (int i = 0; i < list.count; ++i) out.push_back(*static_cast<Camera*>(list.get(i)));
    deleteCameraList(list);
    return out;
}

// The display measures its clip values beyond the point of interest and the
// viewer fits them as distances from the eye: cameras of the view keep their
// point of interest one unit ahead of the eye, in the same direction.
void pointOfInterestAtUnitDistance(Camera& c) {
    // An eye at (0, 0, 10) looking at (0, 50, 10) gets its point of interest at (0, 1, 10). Where
    // both points coincide there is no direction to normalise, and the camera stays as it is.
    const V3D d = c.Poi - c.EyePos;
    if (d.length() <= 0.0) return;
    c.setEyePOIUp(c.EyePos, c.EyePos + d.getNormalized(), c.up);
}

// A percentage, 100 where there is no configuration. Callers divide it by 100 or pass it through
// verticalScaleFactor.
double heightScaleSetting() {
    return ConfigManager::instance() ? ConfigManager::instance()->getScaleZ() : 100;
}

}  // namespace

// ------------------------------------------------------------ construction

WGlidora::WGlidora(QWidget* parent, const char* name) : WGLQt(parent, name) {
    // An opaque picture: blended signs, labels and gadgets leave partial
    // alpha where they draw, which Qt would show see-through (as in the 2D
    // view).
    setTextureFormat(GL_RGB8);
    setMouseTracking(true);
    resize(640, 480);
    setMinimumSize(500, 300);
    setFocusPolicy(Qt::StrongFocus);
    // The entry points are checked on the program's shared context where
    // there is one; without any context the check records its failure.
    if (!withProbeContext([](QOpenGLContext&) { OpenGlInit::init(); })) OpenGlInit::init();
}

// Users outside the view are detached first, then the scene is taken apart with the GL context
// current, and the display goes last: drawables and lights must be taken out of it while it still
// exists.
WGlidora::~WGlidora() {
    if (g_view3D == this) {
        g_view3D = nullptr;
        g_display3D = nullptr;
    }
    // The hook reaches this view only.
    if (display_) ViewHooks::current().map2DTo3DPoint = nullptr;
    if (GeoObjectManager* gom = GeoObjectManager::instance()) {
        if (mediator_) gom->setTerrain3D(nullptr);
        // The object list hands this display to the objects added later.
        if (display_ && gom->display3D() == display_) gom->setDisplay3D(nullptr);
    }
    // GL objects can only be deleted with their context current, so this precedes the terrain, the
    // gadgets and the display.
    makeCurrent();
    removeOverviewMap();
    deleteTerrain();
    if (display_) {
        if (gadgetDrawable_) display_->removeDrawable(gadgetDrawable_);
        if (sky_) display_->removeDrawable(sky_);
        removeSceneLights();
    }
    delete gadgetDrawable_;
    delete cameraGadget_;
    delete sky_;
    if (textureHandle_) CFileManager::instance()->closeFile(textureHandle_);
    // The base class points at the same display; it is cleared before the delete so that it never
    // names a freed object.
    ViewerWindow::display = nullptr;
    delete display_;
    doneCurrent();
}

WGlidora* WGlidora::instance() { return g_view3D; }
DispOpenGL* WGlidora::display3D() { return g_display3D; }

void WGlidora::publish(WGlidora* view, DispOpenGL* display) {
    g_view3D = view;
    g_display3D = display;
}

QString WGlidora::programFolder() { return programFilesFolder(); }

// ------------------------------------------------------------ scene

void WGlidora::setSceneDefaults() { scene_ = SceneSettings(); }

// The file fills scene_ and, through the targets, the material, the sun light and the overview
// cameras of this view directly. build resets scene_ to its defaults beforehand; rebuild reads
// over the values of the previous scene.
void WGlidora::readSceneDescription(const char* fileName) {
    SceneTargets targets;
    targets.display = display_;
    targets.dataFolder = dataFolder_;
    targets.terrainMaterial = &material_;
    targets.sunLight = &sunLight_;
    targets.overviewCameras = &overviewCameras_;
    readSceneFile(fileName, scene_, targets);
}

void WGlidora::removeSceneLights() {
    // The display deletes its ordinary lights and forgets the sun light,
    // which is the view's.
    if (display_) display_->removeLights();
    // Reset only after the display has let go of the light, otherwise the display would hold a
    // dangling pointer.
    sunLight_.reset();
}

// ------------------------------------------------------------ building

DispOpenGL* WGlidora::build(QWidget*, const char* sceneFile, const QString& dataFolder, int width, int height,
                            int) {
    // A repeated call keeps the display and the camera control but makes terrain and viewer anew.
    // An empty data folder keeps the earlier one. If the height model cannot be opened the display
    // is still returned; on a first build there is then no viewer, and the mouse button and move
    // handlers return at once.
    setSceneDefaults();
    if (!dataFolder.isEmpty()) dataFolder_ = dataFolder;
    makeCurrent();
    if (!display_) {
        Camera camera;
        display_ = new DispOpenGL(camera, 0);
    }
    display_->defaultQueueKey = kDefaultQueue;
    ViewerWindow::display = display_;

    removeSceneLights();
    readSceneDescription(sceneFile);

    cameras_.clear();
    if (!scene_.cameraFile.empty()) {
        cameras_ = readCameras(scenePath(dataFolder_, scene_.cameraFile));
        // A named file that yields no cameras ends the program, so cameras_.front() below is valid
        // in both branches.
        if (cameras_.empty()) {
            std::printf("Can't open camerafile.\n");
            std::fflush(stdout);
            std::exit(-1);
        }
        for (Camera& c : cameras_) {
            // The scene's height scale lifts eye and point of interest by the same amount, which
            // keeps the viewing direction: with the eye at height 500 and a scale of 2, both rise
            // by 500.
            const double lift = c.EyePos.z * scene_.scaleZ - c.EyePos.z;
            c.setEyePOIUp(P3D(c.EyePos.x, c.EyePos.y, c.EyePos.z + lift),
                          P3D(c.Poi.x, c.Poi.y, c.Poi.z + lift), c.up);
            pointOfInterestAtUnitDistance(c);
        }
    } else {
        Camera c;
        c.setResolution(width, height);
        cameras_.push_back(c);
    }
    cameraIndex_ = 0;
    currentCamera_ = &cameras_.front();

    // Set on the list's first entry itself, so that resetToViewerStart, which copies that entry,
    // starts with the same opening angle.
    currentCamera_->setFovY(30.0f);
    projectiveCamera_ = ProjectiveCamera(*currentCamera_, scene_.projectionMode);
    display_->setCamera(*currentCamera_);

    // Here the scene file decides on mipmapping; rebuild takes the configuration's setting where
    // there is one.
    mipMapping_ = scene_.mipmapping != 0;
    trilinear_ = mipMapping_;
    deleteTerrain();
    if (!buildTerrain(true)) return display_;

    // Made after buildTerrain because it needs the terrain's box. The viewer gets the address of
    // the display's camera and moves it in place.
    viewer_ = std::make_unique<FlyPlaneViewer>(terrainBox_);
    viewer_->camera = &display_->camera;
    viewer_->dispManager = display_;
    // Until here the pointer named an entry of cameras_, from which buildTerrain took startEye_;
    // from now on it names the camera the viewer moves.
    currentCamera_ = &display_->camera;
    // false leaves out the ground check, which follows below once clip planes and speeds are set.
    resetToViewerStart(false);
    viewer_->fitClipPlanes(terrainBox_, 0.5, 2.0, false);
    setNavigationSpeed(1.0);
    getGroundPoint();

    // The camera control, 100 x 100 pixels, 10 pixels from the right and
    // bottom edges; its pictures come with the program, not the working folder.
    if (!cameraGadget_) {
        cameraGadget_ = new CameraGadget(this);
        cameraGadget_->setGeometry(-10, -10, 100, 100);
        const QString prefix = programFolder() + QStringLiteral("/data/camview");
        cameraGadget_->loadTextures(QFile::encodeName(prefix).constData());
        gadgetDrawable_ = new GadgetDrawable;
        gadgetDrawable_->addGadget(cameraGadget_);
        display_->addDrawable(gadgetDrawable_, kGadgetQueue);
        // As an event filter the gadget gets the view's events before the view's own handlers and
        // can keep them. Its camera comes back through slotSetCameraCorrect, which applies the
        // ground clearance.
        installEventFilter(cameraGadget_);
        connect(cameraGadget_, &CameraGadget::sigCameraChanged, this, &WGlidora::slotSetCameraCorrect);
    }
    createOverviewMap();
    if (overviewMap_)
        connect(cameraGadget_, &CameraGadget::sigCameraChanged, overviewMap_,
                &OverviewMap::slotCameraChanged);

    // The lambda holds this view's pointer, which is why the destructor clears the hook.
    ViewHooks::current().map2DTo3DPoint = [this](const P2D& p) { return map2DTo3D(p); };
    // A view already on the screen draws at its own size.
    if (isVisible() && QWidget::width() > 0 && QWidget::height() > 0)
        display_->setResolution(deviceWidth(), deviceHeight());
    return display_;
}

// Exchanges scene and terrain but keeps display, viewer and gadgets. It needs an earlier build:
// without a display it just stores the folder and returns null. If the new height model cannot be
// opened, the display comes back without a terrain.
DispOpenGL* WGlidora::rebuild(QWidget*, const char* sceneFile, const QString& dataFolder, int, int, int) {
    dataFolder_ = dataFolder;
    makeCurrent();
    if (!display_) return nullptr;
    deleteTerrain();
    // The lights of the previous scene go first, so that they are not added
    // a second time.
    removeSceneLights();
    readSceneDescription(sceneFile);
    if (ConfigManager* c = ConfigManager::instance()) mipMapping_ = c->getMipmapping() != 0;
    if (viewer_) {
        viewer_->camera = &display_->camera;
        viewer_->fitClipPlanes(terrainBox_, 0.5, 1.0, false);
    }
    currentCamera_ = &display_->camera;
    if (!buildTerrain(false)) return display_;
    startEye_ = currentCamera_->EyePos;
    if (viewer_) viewer_->setSceneBox(terrainBox_);
    resetToViewerStart(false);
    if (viewer_) viewer_->fitClipPlanes(terrainBox_, 0.5, 2.0, false);
    setNavigationSpeed(1.0);
    getGroundPoint();
    return display_;
}

// Users go before what they use: the redraw mediator refers to the terrain mediator, that one to
// the model manager, and the manager to the height model. The other order would leave dangling
// pointers. It may be called with no terrain present; its callers make the GL context current
// first.
void WGlidora::deleteTerrain() {
    delete redraw_;
    redraw_ = nullptr;
    if (mediator_) {
        if (GeoObjectManager* gom = GeoObjectManager::instance()) gom->setTerrain3D(nullptr);
        if (display_) display_->removeDrawable(mediator_);
        mediator_->releaseTextures();
        mediator_->deleteSubtrees();
        delete mediator_;
        mediator_ = nullptr;
        tree_ = nullptr;
    }
    modelManager_.reset();
    heightModel_.reset();
}

// Expects a display and a preceding deleteTerrain, since redraw_, tree_ and mediator_ are
// overwritten here without being freed. On false the height model and its manager are null again
// and no terrain has been added to the display.
bool WGlidora::buildTerrain(bool firstBuild) {
    DispOpenGL& d = *display_;
    if (ConfigManager* c = ConfigManager::instance()) setReadout(c->getCoordSystem(), c->getCoordSubSystem());
    d.setBackgroundColour(0.31f, 0.89f, 1.0f);
    if (mipMapping_) {
        d.setMipMapping(true);
        d.setTrilinearFiltering(true);
    }
    d.backfaceCulling = scene_.backfaceRemoval != 0;
    // An existing sky is kept; applySkyColours below gives it the colours of the new scene.
    if (scene_.background && !sky_) {
        sky_ = new BackgroundGouraud(scene_.south, scene_.north, scene_.horizon);
        d.addDrawable(sky_, kSkyQueue);
    }
    // Handed on; the display draws mono.
    d.stereo = scene_.stereo != 0;
    if (d.stereo) {
        d.stereoFocus = scene_.stereoZeroParallax;
        d.eyeSeparation = scene_.stereoEyeDistance;
    }
    applySkyColours();
    d.fogOn = scene_.fog;
    d.fogMode = scene_.fogMode;
    d.fogDensity = scene_.fogDensity;
    d.fogStart = scene_.fogStart;
    d.fogEnd = scene_.fogEnd;
    d.fogColour = scene_.fogColour;
    d.viewRenderMode = RenderMode(scene_.normalMode);
    d.passRenderMode = d.viewRenderMode;
    d.doubleBuffered = scene_.doubleBuffer;
    // The display must not swap through a callback here: the widget swaps.
    d.swapCallback = nullptr;

    startEye_ = currentCamera_ ? currentCamera_->EyePos : P3D(0, 0, 0);
    // The block above can only switch filtering on; this also switches it off after a scene that
    // had it.
    d.setMipMapping(mipMapping_);
    d.setTrilinearFiltering(trilinear_);

    // The terrain's map picture.
    CFileManager* files = CFileManager::instance();
    // The handle is overwritten next, so a file still open from the previous terrain is closed
    // first.
    if (textureHandle_) files->closeFile(textureHandle_);
    textureHandle_ = FileHandle();
    textureWidth_ = textureHeight_ = 0;
    int tileWidth = 0, tileHeight = 0, textureDepth = 0;
    // A missing map picture does not stop the build: sizes, tile sizes and texture depth then stay
    // 0 and are handed to the mediator like that.
    if (material_.textured) {
        files->openFile(textureHandle_, material_.texturePath);
        if (textureHandle_) {
            textureWidth_ = files->getImageWidth(textureHandle_);
            textureHeight_ = files->getImageHeight(textureHandle_);
            tileWidth = files->getTileWidth(textureHandle_);
            tileHeight = files->getTileHeight(textureHandle_);
            textureDepth = files->getMaxQuadtreeDepth(textureHandle_);
        }
    }

    modelManager_ = std::make_unique<MRModelManager>();
    heightModel_ = std::make_unique<HeightfieldMRModel>();
    if (scene_.heightModel.empty() ||
        !heightModel_->open(scenePath(dataFolder_, scene_.heightModel), true, 1, INT_MAX)) {
        // An empty model name ends up here too, because the || skips the open call. Manager and
        // model are dropped together so that later tests of heightModel_ see no terrain.
        std::fprintf(stderr, "Kann das Höhenmodell '%s' nicht öffnen.\n",
                     scenePath(dataFolder_, scene_.heightModel).c_str());
        heightModel_.reset();
        modelManager_.reset();
        return false;
    }
    modelManager_->setModel(heightModel_.get());
    const BBox3D qt = heightModel_->getQuadtreeBBox();

    CoordManager* cm = CoordManager::instance();
    const Product* product = Product::current();
    // Chooses whether 3D coordinates count from the terrain's corner or from the grid's own zero.
    // With a corner at (4400000, 5500000), the grid point (4400500, 5500200) becomes (500, 200). A
    // first build keeps the grid's zero for the two Mercator systems; a rebuild asks the product
    // and takes the corner without one.
    bool cornerOrigin;
    if (firstBuild)
        cornerOrigin = !(cm->system3D == csMERCATOR || cm->system3D == csMERCATORMETRIC);
    else
        cornerOrigin = product ? product->isMode3D() : true;
    cm->origin3D = cornerOrigin ? P2D(qt.min.x, qt.min.y) : P2D(0, 0);
    if (firstBuild && !cornerOrigin)
        modelManager_->setOrigin(0, 0);
    else
        modelManager_->setOrigin(qt.min.x, qt.min.y);

    // The terrain in the cameras' coordinates: the files' grid minus the
    // manager's offset.
    const double ox = modelManager_->originX(), oy = modelManager_->originY();
    const BBox3D mb = heightModel_->getModelBBox();
    terrainBox_ =
        BBox3D(P3D(mb.min.x - ox, mb.min.y - oy, mb.min.z), P3D(mb.max.x - ox, mb.max.y - oy, mb.max.z));
    // This is the area of the quadtree, while terrainBox_ is that of the model; the mediator gets
    // both.
    const BBox2D local(P2D(qt.min.x - ox, qt.min.y - oy), P2D(qt.max.x - ox, qt.max.y - oy));

    redraw_ = new RedrawDispOpenGLMediator(display_, nullptr);
    tree_ = new QuadNode(Quad(local), 0, nullptr);
    mediator_ = new QuadTreeMediator(modelManager_.get(), tree_);
    redraw_->setMediator(mediator_);
    if (product) {
        mediator_->detailDepthMin = product->getMissingDataControlMin3D();
        mediator_->detailDepthMax = product->getMissingDataControlMax3D();
    }
    if (GeoObjectManager* gom = GeoObjectManager::instance()) gom->setTerrain3D(mediator_);
    mediator_->setBBox(local);
    mediator_->setModelBBox(
        BBox2D(P2D(terrainBox_.min.x, terrainBox_.min.y), P2D(terrainBox_.max.x, terrainBox_.max.y)));
    if (material_.textured) {
        terrain::TextureDesc desc;
        desc.set(material_.texturePath, 1, 255, 0, false, material_.mipmapped, material_.border,
                 terrain::TextureDesc::kImage);
        desc.asynchronous = material_.asynchronous;
        mediator_->setTextureDesc(desc);
    }
    mediator_->textureOwnerKey = material_.handle;
    mediator_->setMaterial(materialField(material_.handle));
    setDetailLevel(0);
    mediator_->polygonMode = 2;
    mediator_->smoothShading = true;
    // The setting is cut to a whole percentage before it becomes a factor.
    mediator_->updateModel(verticalScaleFactor(int(heightScaleSetting())));
    d.addDrawable(mediator_, kTerrainQueue);

    d.backfaceCulling = true;
    mediator_->textureTileWidth = tileWidth;
    mediator_->textureTileHeight = tileHeight;
    mediator_->setMaxDepth(heightModel_->maxDepth());
    mediator_->realDataDepth = heightModel_->realDepth();
    mediator_->maxTextureDepth = textureDepth;
    return true;
}

// ------------------------------------------------------------ rules

double WGlidora::verticalScaleFactor(int scaleZSetting) {
    // 150 gives 1.5. A setting of 0 becomes 0.001, so that the terrain keeps some extent in height
    // and does not collapse into a plane.
    return scaleZSetting == 0 ? 0.001 : scaleZSetting / 100.0;
}

double WGlidora::speedRatio(double eyeHeight, double low, double high) {
    // The eye's place between the lowest terrain (0) and the highest (1), held between 0.1 and 10
    // so that navigation neither stalls near the bottom nor runs away high up. With low 100 and
    // high 600, an eye at 1100 gives 2 and one at 100 gives 0.1.
    const double span = high - low;
    // A flat terrain: above it as far as can be, at or below it the least.
    const double ratio = span > 0.0 ? (eyeHeight - low) / span : (eyeHeight > low ? 10.0 : 0.1);
    return std::clamp(ratio, 0.1, 10.0);
}

// Lifts eye and point of interest by the same amount, so the viewing direction stays, and never
// lowers a camera. With ground at 200 and clearance 10, an eye at 195 rises by 15 and the result
// is true; an eye at exactly 210 stays and gives false.
bool WGlidora::keepAbove(Camera& camera, double groundHeight, double clearance) {
    const double least = groundHeight + clearance;
    if (least <= camera.EyePos.z) return false;
    const double lift = least - camera.EyePos.z;
    camera.setEyePOIUp(P3D(camera.EyePos.x, camera.EyePos.y, least),
                       P3D(camera.Poi.x, camera.Poi.y, camera.Poi.z + lift), camera.up);
    return true;
}

V3D WGlidora::wheelDirection(const V3D& direction, double delta) {
    const V3D d = direction.getNormalized();
    // Pitch is measured up from the horizon. The clamp keeps rounding from handing acos a value
    // just past 1, which would give NaN.
    const double pitch = 90.0 - std::acos(std::clamp(d.z, -1.0, 1.0)) / kDegree;
    double heading = std::atan2(d.x, d.y) / kDegree;
    if (heading < 0.0) heading += 360.0;
    // A wheel step of 120 lowers the pitch by 3.6 degrees. The limit of 89 degrees keeps the
    // direction off the vertical, where the heading would be lost.
    const double p = std::clamp(pitch - delta * 0.03, -89.0, 89.0) * kDegree;
    // Headings run clockwise from the y axis but rotations about z run the other way, hence the
    // minus: a heading of 90 degrees gives x = y1 and y = 0.
    const double h = -heading * kDegree;
    // (0, 1, 0) about x by the pitch, then about z by minus the heading.
    const double y1 = std::cos(p), z1 = std::sin(p);
    return V3D(-y1 * std::sin(h), y1 * std::cos(h), z1);
}

// ------------------------------------------------------------ view and camera

void WGlidora::fitClipPlanes() {
    if (!viewer_ || !heightModel_) return;
    // The model's box holds unscaled heights, so they are multiplied here: at a setting of 200, a
    // top of 800 counts as 1600.
    const double scale = heightScaleSetting() / 100.0;
    const BBox3D qt = heightModel_->getQuadtreeBBox();
    const BBox3D box(P3D(qt.min.x, qt.min.y, qt.min.z * scale), P3D(qt.max.x, qt.max.y, qt.max.z * scale));
    viewer_->fitClipPlanes(box, 0.1, 0.1, true);
}

void WGlidora::updateView() {
    if (!display_) return;
    // A hidden view skips everything below, so clip planes and speeds are brought up to date by
    // the next call once it is shown.
    if (!isVisible()) return;
    double low = 0.0, high = 0.0;
    if (heightModel_) {
        const BBox3D qt = heightModel_->getQuadtreeBBox();
        const double scale = heightScaleSetting() / 100.0;
        low = qt.min.z * scale;
        high = qt.max.z * scale;
    }
    fitClipPlanes();
    update();
    if (ConfigManager* c = ConfigManager::instance(); c && c->getMap2DLink2D3D()) updateLinked2DPosition();
    currentCamera_ = &display_->camera;
    if (viewer_) {
        const Product* p = Product::current();
        // Movement is fine near the ground and covers more of it from high up. A ratio of 2 with a
        // sensibility of 0.5 gives a moveSpeed of 0.0025 and a panSpeed of 0.005; turnSpeed stays
        // as setNavigationSpeed left it.
        const double factor =
            speedRatio(display_->camera.EyePos.z, low, high) + (p ? p->getSensibility() : 0.0);
        viewer_->moveSpeed = float(factor * 0.001);
        viewer_->panSpeed = float(factor * 0.002);
    }
}

void WGlidora::refreshView(bool on) {
    if (on) updateView();
}

// Starting values: updateView replaces panSpeed and moveSpeed by values that depend on height, and
// leaves turnSpeed.
void WGlidora::setNavigationSpeed(double v) {
    if (!viewer_) return;
    viewer_->panSpeed = float(v * 0.001);
    viewer_->turnSpeed = float(v * 0.15);
    viewer_->moveSpeed = float(v * 0.0015);
}

void WGlidora::cameraChanged(const Camera& camera) {
    emit sigCameraChanged(camera);
    if (overviewMap_) overviewMap_->slotCameraChanged(camera);
}

// Returns the eye position after lifting it to at least groundClearance_ above the terrain. A
// camera passed in is changed itself and the display is left alone; with null, the display's
// camera is meant. Where no terrain height is known the position comes back unchanged.
P3D WGlidora::getGroundPoint(Camera* camera) {
    if (camera) {
        double h = 0.0;
        if (mediator_ && mediator_->getHeightAt(camera->EyePos.x, camera->EyePos.y, h))
            keepAbove(*camera, h, groundClearance_);
        return camera->EyePos;
    }
    if (!display_) return P3D(0, 0, 0);
    // Working on a copy means the display's camera changes through setCamera, and only when a lift
    // was needed.
    Camera copy = display_->camera;
    double h = 0.0;
    if (mediator_ && mediator_->getHeightAt(copy.EyePos.x, copy.EyePos.y, h) &&
        keepAbove(copy, h, groundClearance_))
        display_->setCamera(copy);
    return copy.EyePos;
}

void WGlidora::keepCameraAboveGround() { getGroundPoint(); }

// The bounds are in the terrain's own coordinates, after the origin has been subtracted. On false
// the arguments are left untouched.
bool WGlidora::getTerrainBounds(P2D& min, P2D& max) const {
    if (!mediator_) return false;
    min = P2D(terrainBox_.min.x, terrainBox_.min.y);
    max = P2D(terrainBox_.max.x, terrainBox_.max.y);
    return true;
}

// Drops the information whether the height is known: a point off the terrain comes back with
// height 0.
P3D WGlidora::map2DTo3D(const P2D& point) const {
    P3D out;
    terrainPointAt(point, out);
    return out;
}

bool WGlidora::loadTerrainStep() {
    if (!mediator_ || !isVisible()) return false;
    repaint();
    QCoreApplication::processEvents();
    // Tested again because an event handled just before may have removed the terrain. True means
    // tiles are still missing, so a caller repeats the step until it gets false.
    if (!mediator_ || !mediator_->isIncomplete()) return false;
    QThread::msleep(2);  // the file workers' turn
    return true;
}

// Takes a point of the 2D map to full grid coordinates, converts it if system or zone differ,
// subtracts the 3D origin and looks up the height. A failed conversion goes on with the
// unconverted point. Without a terrain the 3D origin is not subtracted, the height is 0 and the
// result false.
bool WGlidora::terrainPointAt(const P2D& point, P3D& out) const {
    const CoordManager* cm = CoordManager::instance();
    P2D p = cm->addOrigin(point);
    if (cm->system2D != cm->system3D || cm->zone2D != cm->zone3D) {
        double x = p.x, y = p.y;
        if (cm->convert(p.x, p.y, cm->system2D, cm->zone2D, x, y, cm->system3D, cm->zone3D)) p = P2D(x, y);
    }
    if (!mediator_) {
        out = P3D(p.x, p.y, 0.0);
        return false;
    }
    p = P2D(p.x - cm->origin3D.x, p.y - cm->origin3D.y);
    double h = 0.0;
    const bool known = mediator_->getHeightAt(p.x, p.y, h);
    out = P3D(p.x, p.y, known ? h : 0.0);
    return known;
}

bool WGlidora::needsRepaint() const {
    // This counts even without a terrain, because the blocked frame was never drawn.
    if (paintSkipped_) return true;
    if (!mediator_) return false;
    return mediator_->isIncomplete() || (cameraGadget_ && cameraGadget_->isActive());
}

// Also switches off mouse flight, since the button and move handlers test interactionEnabled_;
// showGadgets changes nothing but the visibility of the pictures.
void WGlidora::setOverlaysVisible(bool on) {
    interactionEnabled_ = on;
    for (Gadget* g : {static_cast<Gadget*>(cameraGadget_), static_cast<Gadget*>(overviewMap_)}) {
        if (!g) continue;
        g->setVisible(on);
        g->setEnabled(on);
    }
}

void WGlidora::showGadgets(bool on) {
    if (cameraGadget_) cameraGadget_->setVisible(on);
    if (overviewMap_) overviewMap_->setVisible(on);
}

// Empties the tree but keeps mediator and root, unlike deleteTerrain, so the terrain can be
// refined again in later frames.
void WGlidora::resetQuadTree() {
    makeCurrent();
    if (!mediator_) return;
    mediator_->releaseTextures();
    mediator_->deleteSubtrees();
}

void WGlidora::releaseResources() {
    if (textureHandle_) CFileManager::instance()->invalidateFile(textureHandle_);
    if (heightModel_) heightModel_->invalidate();
}

// Takes a factor, 1.0 for true height, not the percentage of the setting. Higher terrain may rise
// past the eye, hence the ground check afterwards.
void WGlidora::setVerticalScale(double factor) {
    if (!mediator_) return;
    mediator_->updateModel(factor);
    getGroundPoint();
}

void WGlidora::setDetailLevel(int level) {
    detailLevel_ = level;
    // Level 0 gives 0.6 and each level adds 0.125, so level 4 gives 1.1. buildTerrain returns to
    // level 0.
    if (mediator_) mediator_->sizeScale = level * 0.125 + 0.6;
}

// Expects mipMapping_ and trilinear_ to be set already. The texture description is copied, changed
// in its one flag and set again as a whole, so its other values survive.
void WGlidora::applyMipMapping() {
    if (display_) {
        display_->setMipMapping(mipMapping_);
        display_->setTrilinearFiltering(trilinear_);
    }
    if (mediator_ && mediator_->textureDesc()) {
        terrain::TextureDesc desc = *mediator_->textureDesc();
        if (mipMapping_)
            desc.flags |= terrain::TextureDesc::kMipmapping;
        else
            desc.flags &= ~uint32_t(terrain::TextureDesc::kMipmapping);
        mediator_->setTextureDesc(desc);
    }
    material_.mipmapped = mipMapping_;
    texturesInvalid_ = true;
}

// Looks level in the same compass direction: the point of interest is brought to the eye's height
// and its x and y stay.
void WGlidora::levelView() {
    if (!display_) return;
    Camera c = display_->camera;
    c.setEyePOIUp(c.EyePos, P3D(c.Poi.x, c.Poi.y, c.EyePos.z), V3D(0, 0, 1));
    display_->setCamera(c);
    updateView();
}

void WGlidora::birdView() {
    if (!display_) return;
    // A quarter of the longer side: for a terrain of 40000 by 20000 the eye goes to height 10000,
    // about 100 south of its former place.
    const double d = std::max(terrainBox_.width(), terrainBox_.height()) / 4.0;
    const P3D e = getGroundPoint();
    Camera c = display_->camera;
    const P3D eye(e.x, e.y - d * std::sin(0.01), d * std::cos(0.01));
    // The view is tilted 0.01 radian from straight down, so that its direction is not parallel to
    // a vertical up vector, which would leave the picture's rotation undefined.
    c.setEyePOIUp(eye, eye + V3D(0.0, std::sin(0.01), -std::cos(0.01)), c.up);
    display_->setCamera(c);
    // The height above was chosen without regard to the ground; terrain that reaches higher lifts
    // the eye again here.
    getGroundPoint();
    updateView();
}

void WGlidora::resetToViewerStart(bool updateNow) {
    if (!viewer_ || !display_) return;
    viewer_->camera = &display_->camera;
    viewer_->setSceneBox(terrainBox_);
    // The start position: the first camera of the scene's list, otherwise
    // the viewer's home above the terrain's south edge.
    if (!cameras_.empty() && !scene_.cameraFile.empty()) {
        // cameras_ also holds a default camera when the scene names no file, so the test above
        // looks at the file name as well. The entry is copied and given the window's size; the
        // list stays as it was.
        Camera start = cameras_.front();
        if (display_->windowWidth > 0 && display_->windowHeight > 0)
            start.setResolution(display_->windowWidth, display_->windowHeight);
        display_->setCamera(start);
    } else {
        viewer_->home();
    }
    currentCamera_ = &display_->camera;
    if (updateNow) {
        getGroundPoint();
        updateView();
    }
}

// Does nothing when a map exists already, and leaves overviewMap_ null when its product cannot be
// loaded, so callers must test it.
void WGlidora::createOverviewMap() {
    if (overviewMap_ || !display_) return;
    makeCurrent();
    auto* map = new OverviewMap(this);
    map->mode = 1;
    if (!map->loadProduct(1)) {
        delete map;
        return;
    }
    map->setVisible(true);
    overviewMap_ = map;
    overviewDrawable_ = new GadgetDrawable;
    overviewDrawable_->addGadget(map);
    display_->addDrawable(overviewDrawable_, kGadgetQueue);
    // Qt calls the filter installed last first, so the map sees events before the camera control
    // that build installed earlier.
    installEventFilter(map);
    connect(this, &WGLQt::sigCameraChanged, map, &OverviewMap::slotCameraChanged);
}

// The drawable leaves the display before it is deleted, and the map goes after the drawable that
// refers to it.
void WGlidora::removeOverviewMap() {
    if (overviewDrawable_ && display_) display_->removeDrawable(overviewDrawable_);
    delete overviewDrawable_;
    overviewDrawable_ = nullptr;
    delete overviewMap_;
    overviewMap_ = nullptr;
}

void WGlidora::updateLinked2DPosition() {
    if (!display_) return;
    const Camera& c = display_->camera;
    // updateView comes here at each refresh, so an unchanged camera is not sent again. An eye at
    // exactly (0, 0, 0) is the exception and is sent each time.
    if (linkedEye_ == c.EyePos && linkedPoi_ == c.Poi && !(linkedEye_ == P3D(0, 0, 0))) return;
    const CoordManager* cm = CoordManager::instance();
    const P2D geo = cm->convert3DToGeo(c.EyePos.x, c.EyePos.y);
    const P2D map = cm->convertGeoTo2D(geo.x, geo.y, true);
    linkedEye_ = c.EyePos;
    linkedPoi_ = c.Poi;
    if (Viewer2D* v = Viewer2D::instance()) v->slotCameraPosition(int(map.x), int(map.y));
}

void WGlidora::setFog(bool on) {
    scene_.fog = on;
    if (display_) display_->fogOn = on;
    applySkyColours();
    update();
}

void WGlidora::applySkyColours() {
    // With fog on, the sky's two other colours become the fog's, so that terrain fading into fog
    // meets a sky of the same colour; the horizon colour is kept.
    if (!sky_) return;
    if (scene_.fog)
        sky_->setColours(scene_.fogColour, scene_.fogColour, scene_.horizon);
    else
        sky_->setColours(scene_.south, scene_.north, scene_.horizon);
}

// ------------------------------------------------------------ slots

void WGlidora::slotSetCamera(Camera camera) {
    // Applies no ground clearance and emits no camera signal itself; slotSetCameraCorrect lifts
    // its copy of the camera first and then comes here.
    if (!display_) return;
    pointOfInterestAtUnitDistance(camera);
    display_->setCamera(camera);
    fitClipPlanes();
    update();
    if (ConfigManager* c = ConfigManager::instance(); c && c->getMap2DLink2D3D()) updateLinked2DPosition();
}

void WGlidora::slotSetCameraCorrect(Camera camera) {
    getGroundPoint(&camera);
    slotSetCamera(camera);
}

void WGlidora::slotGetSelectedDrawable3D(DrawableObject* drawable) {
    GeoObjectManager* gom = GeoObjectManager::instance();
    LCGeoObject* object = gom ? gom->findObjectByDrawable(drawable) : nullptr;
    if (!object) return;
    // The first pick makes the object the sole selection; picking an object that is already
    // selected goes on to its link.
    if (!object->isSelected()) {
        gom->setAllSelected(false);
        object->setSelected(true);
        gom->sendSigSelectionChanged();
        updateView();
        if (Viewer2D* v = Viewer2D::instance()) v->update();
        return;
    }
    // A link or picture of a project file: opened only through the safe
    // opener, after the user agreed.
    openGeoObjectLink(object, this);
}

// ------------------------------------------------------------ frames

void WGlidora::initializeGL() { checkContext(); }

void WGlidora::resizeGL(int, int) {
    // Sizes are taken in device pixels: a width of 640 at a ratio of 1.5 gives 960. An unchanged
    // size returns below, so no camera signal goes out without a change.
    const int w = deviceWidth(), h = deviceHeight();
    if (!display_ || w < 1 || h < 1) return;
    if (w == display_->windowWidth && h == display_->windowHeight) return;
    display_->setResolution(w, h);
    emit sigCameraChanged(display_->camera);
    updateView();
}

void WGlidora::paintGL() {
    if (RenderBlocker::instance().is3DBlocked()) {
        // Drawn by the next idle tick once the block is released.
        paintSkipped_ = true;
        return;
    }
    if (!paintingEnabled_ || !display_) return;
    paintSkipped_ = false;
    const Camera camera = display_->camera;
    if (redraw_) {
        // Done here because Qt has the widget's context current during paintGL; applyMipMapping
        // just sets the flag and need not care about the context.
        if (texturesInvalid_ && mediator_) {
            mediator_->releaseTextures();
            mediator_->deleteSubtrees();
            texturesInvalid_ = false;
        }
        // The redraw mediator learns the camera before it draws. Without a terrain the display
        // draws its other drawables directly.
        redraw_->cameraChanged(camera);
        redraw_->redraw();
    } else {
        display_->display();
    }
}

void WGlidora::showEvent(QShowEvent* e) {
    WGLQt::showEvent(e);
    emit sigShowMainWindow();
}

void WGlidora::hideEvent(QHideEvent* e) {
    WGLQt::hideEvent(e);
    emit sigHideMainWindow();
}

// ------------------------------------------------------------ mouse flight

int WGlidora::stateOf(Qt::MouseButtons buttons, Qt::KeyboardModifiers modifiers) {
    int s = 0;
    if (buttons & Qt::LeftButton) s |= LeftBit;
    if (buttons & Qt::RightButton) s |= RightBit;
    if (buttons & Qt::MiddleButton) s |= MiddleBit;
    if (modifiers & Qt::ShiftModifier) s |= ShiftBit;
    if (modifiers & Qt::ControlModifier) s |= ControlBit;
    if (modifiers & Qt::AltModifier) s |= AltBit;
    return s;
}

// Posted, not sent, so the call returns at once and the step runs from the event loop. Qt deletes
// a posted event, hence the new.
void WGlidora::postRepeatMove() { QCoreApplication::postEvent(this, new QEvent(kRepeatEvent)); }

bool WGlidora::event(QEvent* e) {
    if (e->type() == kRepeatEvent) {
        // The position is a filler: on kRepeatCode handleMove puts the last position and state in
        // its place.
        handleMove(10, 10, kRepeatCode);
        return true;
    }
    return WGLQt::event(e);
}

void WGlidora::mousePressEvent(QMouseEvent* e) {
    if (!interactionEnabled_ || !viewer_) return;
    // Set before the move, because handleMove opens the popup menu only while pressState_ is not
    // 0. The press itself goes through the move handler, as its buttons() already contain the new
    // button.
    pressState_ = 1;
    pressedButton_ = stateOf(e->button(), Qt::NoModifier);
    mouseMoveEvent(e);
}

void WGlidora::mouseReleaseEvent(QMouseEvent* e) {
    if (!interactionEnabled_ || !viewer_) return;
    pressState_ = 0;
    // On release, buttons() no longer contains the button let go, and that is how handleMove
    // recognises the end of a drag.
    mouseMoveEvent(e);
}

void WGlidora::mouseDoubleClickEvent(QMouseEvent* e) {
    if (!interactionEnabled_ || !viewer_) return;
    pressState_ = 2;
    e->accept();
    // The main window answers with the drawable under the point
    // (slotGetSelectedDrawable3D) and switches to selection mode.
    const QPoint p = devicePoint(e->position());
    emit sigGetSelectedDrawable3D(P2D(p.x(), p.y()));
}

void WGlidora::mouseMoveEvent(QMouseEvent* e) {
    if (!interactionEnabled_ || !viewer_) return;
    const QPoint p = devicePoint(e->position());
    handleMove(p.x(), p.y(), stateOf(e->buttons(), e->modifiers()));
}

// The viewer moves the camera, the ground check lifts it, and only then are observers and
// listeners told, so they get the lifted position. Needs viewer_ and display_, which handleMove
// has tested.
void WGlidora::navigationStep() {
    viewer_->update();
    getGroundPoint();
    display_->camera.notifyObservers();
    emit sigCameraChanged(Camera(display_->camera));
    updateView();
}

// Compares the buttons now held with those of the previous call: none to some starts a drag, some
// to some continues it, some to none ends it. A repeat takes over the last position, so its
// movement is 0.
void WGlidora::handleMove(int x, int y, int state) {
    if (!interactionEnabled_ || !viewer_ || !display_) return;
    if (state == kRepeatCode) {
        x = lastX_;
        y = lastY_;
        state = lastState_;
    }
    lastState_ = state;
    const bool shift = state & ShiftBit, control = state & ControlBit, alt = state & AltBit;

    if ((state & RightBit) && previousBits_ != 16 && pressState_ != 0) {
        // 16 marks a popup menu just opened. Clearing the last state and pressState_ keeps a
        // repeat, or a move with the right button still down, from opening it again.
        previousBits_ = 16;
        lastState_ = 0;
        pressState_ = 0;
        emit sigOpenPopupMenu();
        return;
    }

    int buttons = 0;
    if (state & LeftBit) buttons |= Viewer::LeftButton;
    if (state & MiddleBit) buttons |= Viewer::MiddleButton;
    viewer_->lastMode = viewer_->mode;
    viewer_->mode = buttons;

    // The popup mark is not a held button; counted as one, it would make the next event look like
    // the end of a drag.
    const int previous = previousBits_ == 16 ? 0 : previousBits_;
    if (previous && !buttons) {
        // Release: the last movement, then one more step.
        offsetX_ = float(x - lastX_);
        offsetY_ = float(y - lastY_);
        lastX_ = x;
        lastY_ = y;
        viewer_->cursorX = x;
        viewer_->cursorY = y;
        viewer_->moveCursor(int(offsetX_), int(offsetY_));
        navigationStep();
    } else if (!previous && !buttons) {
        offsetX_ = offsetY_ = 0.0f;
    } else if (!previous && buttons) {
        // Start of a drag.
        offsetX_ = offsetY_ = 0.0f;
        lastX_ = x;
        lastY_ = y;
        viewer_->cursorX = x;
        viewer_->cursorY = y;
        viewer_->moveCursor(0, 0);
        viewer_->shiftHeld = shift;
        viewer_->altHeld = alt;
        viewer_->controlHeld = control;
        // Picking happens at the start of a drag only, so one press picks one point however far
        // the mouse then moves.
        if ((buttons & Viewer::LeftButton) && pickMode_) emit sig3DPointPicked(P2D(x, y));
    } else {
        // Drag: the offsets grow with the distance from the start, like a
        // joystick; a repeat (no movement) steps by the same amount again.
        offsetX_ += float(x - lastX_);
        // After a start at 0, movements of 5 and then 3 pixels give offsets of 5 and 8; a repeat
        // adds 0 and steps by 8 again.
        offsetY_ += float(y - lastY_);
        lastX_ = x;
        lastY_ = y;
        viewer_->moveCursor(int(offsetX_), int(offsetY_));
        viewer_->shiftHeld = shift;
        viewer_->altHeld = alt;
        viewer_->controlHeld = control;
        navigationStep();
    }
    previousBits_ = buttons;
}

void WGlidora::wheelEvent(QWheelEvent* e) {
    if (!display_) return;
    // A reference, so the display's camera is turned in place. The eye does not move, which makes
    // a ground check unnecessary, and the direction has unit length, so the point of interest ends
    // up one unit ahead again.
    Camera& c = display_->camera;
    const V3D d = wheelDirection(c.Poi - c.EyePos, e->angleDelta().y());
    c.setPOI(c.EyePos + d);
    cameraChanged(c);
    update();
    e->accept();
}

void WGlidora::keyPressEvent(QKeyEvent* e) {
    if (e->key() == Qt::Key_Escape) {
        emit sigFullscreenMode(false);
        e->accept();
        // An accepted key event does not travel on to the parents, so the window is sent it
        // directly. The test against this prevents endless recursion when the view is itself the
        // window.
        if (QWidget* w = window(); w && w != this) QCoreApplication::sendEvent(w, e);
        return;
    }
    WGLQt::keyPressEvent(e);
}
