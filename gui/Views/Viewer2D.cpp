/*
 * Draws the 2D map through an OpenGL display and turns tool, mouse and key input into camera moves
 * and signals. The constructor builds the camera, display and navigation; setMapFile only notes a
 * name, and the next paintGL loads it into a quadtree that the display draws together with the
 * other layers, ordered by numbered queues. Navigation, scale, grid and display share one camera
 * object, so its users have to let go before the display dies. A change asks for a frame either at
 * once through slotProcessPaintGL or through repaintOnce_, which needsRepaint hands out and
 * clears.
 */
#include "gui/Views/Viewer2D.h"
#include "gui/Widgets/GuiHelpers.h"
#include "render/gadgets/Gadget.h"
#include "render/gadgets/ToggleButtonGadget.h"
#include "render/gadgets/OverviewMap.h"

#include <GL/gl.h>

#include <QBitmap>
#include <QCoreApplication>
#include <QDir>
#include <QFontMetrics>
#include <QIcon>
#include <QImage>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPixmap>
#include <QTimer>
#include <QWheelEvent>

#include <algorithm>
#include <climits>
#include <cmath>

#include "LCGeoObj/GeoObjectManager.h"
#include "LCGeoObj/PathPoint.h"
#include "app/ConfigManager.h"
#include "app/Product.h"
#include "app/VersionControl.h"
#include "coords/CoordManager.h"
#include "features/FeatureDrawable.h"
#include "features/FeatureManager.h"
#include "gui/Photos/WinImageviewer.h"
#include "gui/Views/Win2D.h"
#include "photos/Diashow.h"
#include "photos/PhotoDrawable.h"
#include "render/DispOpenGL.h"
#include "render/Material.h"
#include "render/RawImage.h"
#include "render/RenderBlocker.h"
#include "render/RenderQueue.h"
#include "render/Simple2D.h"
#include "render/overlay/CoordGrid.h"
#include "render/overlay/Overlay2DDraw.h"
#include "render/overlay/Rubberband.h"
#include "render/overlay/OverlayFrame.h"
#include "render/overlay/ScaleInfo.h"
#include "render/search/SearchMarkManager.h"
#include "render/viewer2d/Map2DViewer.h"
#include "render/viewer2d/MapTileBoundsDrawable.h"
#include "terrain/files/FileManager.h"
#include "terrain/pyramid/MpfFileResource.h"
#include "terrain/lod/QuadTreeMediator.h"
#include "terrain/lod/RedrawMediator.h"

// The view that instance() returns: the constructor sets it, and the destructor clears it only if
// no later view has replaced it.
Viewer2D* g_viewer2D = nullptr;

namespace {

constexpr double kPi = 3.141592653589793;

// The texture tile of a map pyramid, in pixels.
constexpr int kPyramidTile = 256;

// The callers multiply the result by the eye height to get half the visible extent, so the
// camera's fovX and fovY count from the view axis to the edge: 45 degrees at a height of 1000
// shows 2000 across.
float tanDegrees(float degrees) { return float(std::tan(double(degrees) * kPi / 180.0)); }

// The magnifier of the zoom tools: a ring in the upper left, a handle to the
// lower right; the mask is the same shape two pixels thicker.
QCursor makeZoomCursor() {
    QImage picture(32, 32, QImage::Format_Mono), mask(32, 32, QImage::Format_Mono);
    picture.fill(0);
    mask.fill(0);
    auto shape = [](QImage& img, double grow) {
        for (int y = 0; y < 32; ++y)
            for (int x = 0; x < 32; ++x) {
                // The ring lies around (10, 10) with a radius of 6: the picture takes distances
                // from 5 to 7, the mask, with grow 1, those from 4 to 8.
                const double d = std::hypot(x - 10.0, y - 10.0);
                const bool ring = std::abs(d - 6.0) <= 1.0 + grow;
                // The handle along the diagonal from the ring to the corner.
                const double along = (x + y - 30.0) / std::sqrt(2.0);
                // Turns the pixel into coordinates along and across the diagonal. The handle
                // begins at (15, 15), where along is 0, just outside the ring, and ends at (24,
                // 24), where along is about 12.7; (25, 25) gives 14.1 and is left out.
                const double across = std::abs(x - y) / std::sqrt(2.0);
                const bool handle = along >= -1.0 && along <= 13.0 && across <= 1.5 + grow;
                if (ring || handle) img.setPixel(x, y, 1);
            }
    };
    shape(picture, 0.0);
    shape(mask, 1.0);
    // A negative hot spot makes Qt take the middle of the bitmap, here (16, 16).
    return QCursor(QBitmap::fromImage(picture), QBitmap::fromImage(mask), -1, -1);
}

}  // namespace

Viewer2D* Viewer2D::instance() { return g_viewer2D; }

// The box's x and y are the data set's corners; its z holds no terrain heights but the smallest
// and largest viewing distance, which setModelBox turns into the limits of the camera height.
BBox3D Viewer2D::modelBoxOf(const Product& p) {
    return BBox3D(P3D(p.getCoordLUX(), p.getCoordLUY(), p.getMinDist2D()),
                  P3D(p.getCoordROX(), p.getCoordROY(), p.getMaxDist2D()));
}

Viewer2D::Viewer2D(QWidget* parent, const char* name, const BBox3D& modelBox)
    : Wid2D(parent, name), modelBox_(modelBox) {
    overlaysOn_ = true;
    // The map picture is opaque. The drawables blend with the source alpha
    // and leave partial alpha where they draw (text edges, the grid's label
    // boxes); in a framebuffer with an alpha channel Qt would show those
    // pixels translucent, and thin texts come out faint and broken.
    setTextureFormat(GL_RGB8);
    // From here on the code may rely on an OpenGL context; the texture format above is chosen
    // before that.
    ensureContextOrExit();

    // Camera, display and navigation.
    Camera camera(P3D(0.5, 0.5, 0.3), P3D(0.5, 0.5, 0.299), V3D(0, 1, 0), 45, 45, 512, 512);
    camera.setClip(10.0f, 16000000.0f);
    auto* disp = new DispOpenGL(camera, 0);
    disp->setResolution(512, 512);
    disp->viewRenderMode = RenderMode(21);
    disp->setQueuePriority(50, true);
    // The photo layer is put into this default queue and the search marks into the one after it,
    // 51, so a change here moves both.
    disp->defaultQueueKey = 50;
    disp->setTag(0);
    // The widget shows its frame itself.
    disp->swapCallback = nullptr;
    disp->doubleBuffered = false;
    display = disp;
    // Points at the camera inside the display, not at the local one above. Moving camera_
    // therefore moves what is drawn, and the pointer is valid only as long as the display lives.
    camera_ = &disp->camera;

    viewer_ = new Map2DViewer(modelBox);
    viewer_->camera = camera_;
    viewer_->dispManager = disp;
    viewer_->minHeight = float(modelBox.min.z);
    // The camera may rise a fifth above the box: a top of 100000 allows 120000. setModelBox
    // repeats these limits and has to stay in step with them.
    viewer_->maxHeight = float(1.2 * modelBox.max.z);
    viewer_->moveSpeed = 80.0f;

    // These shared objects keep a pointer to this view's camera or display; the destructor takes
    // it back from them if it is still theirs.
    ScaleInfo::instance()->setCamera(camera_);
    CoordGrid::instance()->setCamera(camera_);
    GeoObjectManager::instance()->setDisplay2D(disp);

    // Background in the data set's colour.
    const Product* product = Product::current();
    // Colour bytes from 0 to 255 become 0 to 1; without a data set the background is white.
    const float r = product ? product->getBackgroundRed() / 255.0f : 1.0f;
    const float g = product ? product->getBackgroundGreen() / 255.0f : 1.0f;
    const float b = product ? product->getBackgroundBlue() / 255.0f : 1.0f;
    const RGBAColor colour{r, g, b, 1.0f};
    // All four corners get the same colour, so paintGL can take any one of them, it uses
    // bottomLeft, when it has to clear the view without a map.
    background_ = new BackgroundGouraud(colour, colour, colour, colour, 0.0f);
    background_->setDispManager(disp);
    // Queue 0 lies under the map at 10, the vector layer at 11, the region boundaries at 13 and
    // the overlays at 120 and 121.
    disp->addDrawable(background_, 0);

    redrawTimer_ = new QTimer(this);
    redrawTimer_->setInterval(200);
    slotRenderThreadActive(true);

    zoomCursor_ = makeZoomCursor();
    paintingEnabled_ = true;
    setMouseTracking(true);
    setFocusPolicy(Qt::StrongFocus);
    g_viewer2D = this;
    createOverviewMap();

    // The switch between the global and the local map product, top left.
    if (VersionControl::instance()->hasGlobalProduct()) {
        // The button exists only with a global product, so globe_ and globeDrawable_ may stay null
        // for the whole life of the view.
        globe_ = new ToggleButtonGadget(this);
        globe_->setGeometry(10, 10, 50, 50);
        globe_->setState(false);
        globe_->setToggleOnDoubleClick(true);
        globe_->setImageOn(programDataFile(QStringLiteral("data/globe.tif")).toStdString());
        globe_->setImageOff(programDataFile(QStringLiteral("data/local.tif")).toStdString());
        globe_->setToolTip(tr("Wechsel zwischen globaler und lokaler Kartenansicht"));
        globeDrawable_ = new GadgetDrawable;
        globeDrawable_->addGadget(globe_);
        globeDrawable_->setDispManager(disp);
        disp->addDrawable(globeDrawable_, 120);
        // As an event filter the button gets the view's events before the view's own handlers do.
        installEventFilter(globe_);
        // Connected after setState, so setting the first state cannot send sigSwitchGlobalProduct.
        connect(globe_, &ToggleButtonGadget::sigStateChanged, this, &Viewer2D::slotGlobeButtonStateChanged);
    }
}

// Does nothing when the map exists already. When the product cannot be loaded, overview_ stays
// null, which lets a later call try again.
void Viewer2D::createOverviewMap() {
    if (overview_ || !display) return;
    makeCurrent();
    auto* map = new OverviewMap(this);
    if (!map->loadProduct(0)) {
        delete map;
        return;
    }
    // A map made while the overlays are switched off starts hidden and without input, as
    // setOverlaysVisible would have left it.
    map->setVisible(overlaysOn_);
    map->setEnabled(overlaysOn_);
    overview_ = map;
    overviewDrawable_ = new GadgetDrawable;
    overviewDrawable_->addGadget(map);
    overviewDrawable_->setDispManager(display);
    display->addDrawable(overviewDrawable_, 121);
    installEventFilter(map);
    // Mouse events and the visible region go to the overview map, and its own wishes come back as
    // a camera position or a repaint. slotCameraPosition does not emit sigClippingArea, so a jump
    // that starts in the overview map is not reported back to it from there.
    connect(this, &Viewer2D::sigMapMouseEvent, map, &OverviewMap::slotSetPosition);
    connect(this, &Viewer2D::sigClippingArea, map, &OverviewMap::slotClippingArea);
    connect(map, &OverviewMap::sigFlyToCoordiantes, this, &Viewer2D::slotCameraPosition);
    connect(map, &OverviewMap::sigUpdate2D, this, &Viewer2D::slotProcessPaintGL);
}

void Viewer2D::deleteOverviewMap() {
    if (!overview_) return;
    makeCurrent();
    // The drawable leaves the display before it is deleted, and it is deleted before the gadget it
    // refers to; the reverse order would leave a dangling pointer in between.
    if (overviewDrawable_ && display) display->removeDrawable(overviewDrawable_);
    delete overviewDrawable_;
    overviewDrawable_ = nullptr;
    delete overview_;
    overview_ = nullptr;
}

void Viewer2D::setGlobeButtonState(bool on) {
    if (globe_) globe_->setState(on);
}

// The context is made current first because textures are released below, and the display goes last
// because the drawables have to be taken out of it before they are deleted.
Viewer2D::~Viewer2D() {
    if (g_viewer2D == this) g_viewer2D = nullptr;
    makeCurrent();
    deleteOverviewMap();
    if (globeDrawable_ && display) display->removeDrawable(globeDrawable_);
    delete globeDrawable_;
    delete globe_;
    deleteQuadTree();
    if (mapHandle_) CFileManager::instance()->closeFile(mapHandle_);
    // Takes a drawable out of the display, releases its OpenGL objects and deletes it; null is
    // skipped, since the overlays are created only when first needed.
    auto drop = [this](DrawableObject* d) {
        if (!d) return;
        if (display) display->removeDrawable(d);
        d->releaseGL();
        delete d;
    };
    // The image window was given the photo layer by slotShowPhoto, so it has to go before the
    // layer does.
    delete imageViewer_;
    imageViewer_ = nullptr;
    drop(photoLayer_);
    photoLayer_ = nullptr;
    drop(markers_);
    drop(rubberband_);
    drop(attribution_);
    drop(background_);
    if (bounds_ && display) display->removeDrawable(bounds_);
    delete bounds_;
    if (SearchMarkManager::instance()->drawable2D() && display)
        display->removeDrawable(reinterpret_cast<DrawableObject*>(SearchMarkManager::instance()->drawable2D()));
    // The feature drawable is shared and outlives the view: it is only taken out of the display.
    // Its view source, set in loadMap, captures this view and would be called on a destroyed
    // object if it stayed.
    if (display) display->removeDrawable(FeatureDrawable::instance());
    FeatureDrawable::instance()->setViewSource({});
    // Another view may have registered itself since, so each shared object is reset only if it
    // still holds this view's display or camera.
    if (GeoObjectManager::instance()->display2D() == display) GeoObjectManager::instance()->setDisplay2D(nullptr);
    if (ScaleInfo::instance()->camera == camera_) ScaleInfo::instance()->setCamera(nullptr);
    if (CoordGrid::instance()->camera == camera_) CoordGrid::instance()->setCamera(nullptr);
    delete viewer_;
    viewer_ = nullptr;
    delete display;
    display = nullptr;
    doneCurrent();
}

// ------------------------------------------------------------ map loading

bool Viewer2D::setMapFile(const char* name, double, double, double, double, bool resetView) {
    // Only records the request; paintGL loads the map, so true means accepted and not loaded. The
    // four numbers are ignored, and of several calls before a frame the last one wins.
    if (!name) return false;
    pendingName_ = name;
    pendingReset_ = resetView;
    loadPending_ = true;
    // The markers and the rubberband are created with the first map request and kept for later
    // ones. Until then the GPS and marker setters find no markers_ and their values are dropped.
    if (!markers_) {
        markers_ = new Overlay2DDraw();
        markers_->setDispManager(display);
        display->addDrawable(markers_, 120);
        rubberband_ = new Rubberband();
        rubberband_->color1 = RGBAColor{1, 1, 1, 1};
        rubberband_->color2 = RGBAColor{0, 0, 0, 1};
        rubberband_->lineWidth = 3.0f;
        rubberband_->setDispManager(display);
        display->addDrawable(rubberband_, 120);
    }
    return true;
}

// Needs a current context, which loadMap and the destructor provide. The redraw mediator points at
// the quadtree mediator and therefore goes first; the display must not keep either of them.
void Viewer2D::deleteQuadTree() {
    if (!mediator_) return;
    if (display) display->removeDrawable(mediator_);
    mediator_->releaseTextures();
    mediator_->deleteSubtrees();
    delete redraw_;
    redraw_ = nullptr;
    delete mediator_;  // owns the root node
    mediator_ = nullptr;
}

bool Viewer2D::loadMap(const std::string& nameIn, bool resetView) {
    makeCurrent();
    const Product* product = Product::current();
    std::string name = nameIn;
    // A virtual or compound map has no file of its own to open here: the requested name is
    // replaced by that of the tile service, for the material, the texture request and the file
    // alike.
    if (product && (product->isVirtualMap() || product->isCompoundMap())) name = "2D.maptileservice";

    // The map material and its texture request.
    MaterialManager& materials = MaterialManager::instance();
    material_ = materials.findOrCreate(name);
    materials.setAmbient(material_, 1, 1, 1, 1);
    materials.setDiffuse(material_, 1, 1, 1, 1);
    mapFile_ = name;
    terrain::TextureDesc desc;
    desc.set(name, 1, 255, 0, false, mipmapping_, false, detectTextureType(name));
    // The filter settings exist only on the OpenGL display, while display is held as the general
    // type.
    if (auto* gl = dynamic_cast<DispOpenGL*>(display)) {
        gl->setMipMapping(mipmapping_);
        gl->setTrilinearFiltering(trilinear_);
    }

    deleteQuadTree();

    CFileManager* files = CFileManager::instance();
    // The old file is closed and the handle emptied before opening, so the handle never refers to
    // two maps. An empty handle is also what the destructor tests for.
    if (mapHandle_) files->closeFile(mapHandle_);
    mapHandle_ = FileHandle();
    // The boxes are needed at once: the header is read before returning.
    files->openFile(mapHandle_, name, false, 4, INT_MAX);
    BBox2D modelBox = files->getModelBBox(mapHandle_);
    BBox2D quadBox = files->getQuadtreeBBox(mapHandle_);
    int tileWidth = files->getTileWidth(mapHandle_), tileHeight = files->getTileHeight(mapHandle_);
    int depth = files->getMaxQuadtreeDepth(mapHandle_);
    int sourceWidth = 0, sourceHeight = 0;
    MpfDescriptionRecord pyramid;
    if (files->isMpfFile(mapHandle_) && files->getPyramidDescription(mapHandle_, pyramid) && product) {
        // A texture pyramid knows no map coordinates: it covers the data
        // set's corners, cut into tiles of the texture size.
        quadBox = modelBox = BBox2D(P2D(product->getCoordLUX(), product->getCoordLUY()),
                                    P2D(product->getCoordROX(), product->getCoordROY()));
        // The size of the source image doubles as the mark of a pyramid: it stays 0 for other
        // maps, and setSourceImageSize is then skipped below.
        sourceWidth = pyramid.resolution[0];
        sourceHeight = pyramid.resolution[1];
        tileWidth = tileHeight = kPyramidTile;
        // Looks for the smallest depth at which the tiles cover the longer side. An image of 5000
        // by 3000 gives 5, since 256 << 4 is 4096 and 256 << 5 is 8192; one of at most 256 pixels
        // stays at 0.
        depth = 0;
        while ((kPyramidTile << depth) < std::max(sourceWidth, sourceHeight)) ++depth;
    }
    // Product::current() hands out a const object, yet the quadtree box is written into it here,
    // for plain maps as well as compound ones.
    if (product) const_cast<Product*>(product)->setCompoundBounds(quadBox);

    auto* root = new QuadNode(Quad(quadBox), 0, nullptr);
    mediator_ = new QuadTreeMediator(nullptr, root);
    // Connects the display with the quadtree; paintGL passes the camera to this object and draws
    // through it.
    redraw_ = new RedrawDispOpenGLMediator(display, mediator_);
    mediator_->mode = 2;
    mediator_->polygonMode = 2;
    if (product) {
        mediator_->detailDepthMin = product->getMissingDataControlMin2D();
        mediator_->detailDepthMax = product->getMissingDataControlMax2D();
    }
    mediator_->origin = CoordManager::instance()->origin2D;
    BBox2D model = (product && product->isCompoundMap()) ? quadBox : modelBox;
    // Written as a negated test so that a box with NaN in it fails too, besides an empty or
    // reversed one; the quadtree's box then takes its place.
    if (!(model.max.x > model.min.x && model.max.y > model.min.y)) model = quadBox;
    mediator_->setModelBBox(model);
    mediator_->setBBox(quadBox);
    mediator_->clipToFootprint = true;
    for (float& c : mediator_->colour) c = 1.0f;  // the map's own colours
    mediator_->textureOwnerKey = 2;
    mediator_->setTextureDesc(desc);
    mediator_->setDispManager(display);
    display->addDrawable(mediator_, 10);

    // The vector layer above the map tiles. Its symbols and names keep their
    // size on screen: the pass takes 60 times the metres per pixel as its
    // scale over a zoom of 100 (icons of 24 pixels, names about 10 high).
    FeatureDrawable* features = FeatureDrawable::instance();
    display->removeDrawable(features);  // once, also after a map reload
    if (product && product->hasFeatures() && product->hasVectorLayer()) {
        features->setDispManager(display);
        // Tells the feature pass which region is visible, in map coordinates with the origin
        // added, and at what scale; false means there is nothing to draw. With 2000 m over 1000
        // pixels the scale is 60 * 2000 / 1000 = 120.
        features->setViewSource([this](BBox2D& region, double& scale, double& zoom) {
            // Off screen the whole picture counts, not the tile a pass draws:
            // names and symbols are sized and placed once for all of it.
            if (const Camera* whole = display ? display->offscreenCamera : nullptr; whole && whole->xRes > 0) {
                // Half the picture's extent on the ground: the tangent of the angle from the axis
                // times the eye height.
                const double hw = std::tan(whole->fovX * kPi / 180.0) * whole->EyePos.z;
                const double hh = std::tan(whole->fovY * kPi / 180.0) * whole->EyePos.z;
                const CoordManager* coords = CoordManager::instance();
                region = BBox2D(coords->addOrigin(P2D(whole->EyePos.x - hw, whole->EyePos.y - hh)),
                                coords->addOrigin(P2D(whole->EyePos.x + hw, whole->EyePos.y + hh)));
                if (!(region.width() > 0.0)) return false;
                scale = 60.0 * region.width() / whole->xRes;
                zoom = 100.0;
                return true;
            }
            getViewRegion(&region, false);
            if (width() <= 0 || !(region.width() > 0.0)) return false;
            // width() counts logical pixels while the region is taken over device pixels. On a
            // screen with two device pixels per logical one the scale thus still refers to the
            // logical size.
            scale = 60.0 * region.width() / width();
            zoom = 100.0;
            return true;
        });
        // A marked street lies on its street and under its name.
        features->setBeforeLabels([] { SearchMarkManager::instance()->drawStreetsUnderLabels(); });
        display->addDrawable(features, 11);
    }

    // The search marks above the project's objects and the photo layer's
    // thumbnails (the default queue), so that a chosen place is seen.
    if (SearchMarkManager::instance()->drawable2D()) {
        auto* marks = reinterpret_cast<DrawableObject*>(SearchMarkManager::instance()->drawable2D());
        marks->setDispManager(display);
        display->addDrawable(marks, display->defaultQueueKey + 1);
    }
    // The boundaries are created once and then kept over map reloads; setTextureOptions and
    // applyOverlayVisibility later follow the same setting.
    if (!bounds_) {
        bounds_ = new MapTileBoundsDrawable();
        bounds_->visible = ConfigManager::instance()->getShowRegionBoundaries();
    }
    bounds_->setDispManager(display);
    display->addDrawable(bounds_, 13);

    mediator_->textureTileWidth = tileWidth;
    mediator_->textureTileHeight = tileHeight;
    if (sourceWidth > 0) mediator_->setSourceImageSize(sourceWidth, sourceHeight);
    mediator_->setMaxDepth(depth);
    mediator_->maxTextureDepth = depth;
    mediator_->collapseDepth = 0;
    // Handed over again now that the tile size, the boxes and the depths are set.
    redraw_->setMediator(mediator_);

    // Without a reset the camera stays where it was, also when the new map covers another region.
    if (resetView) viewer_->home();
    return true;
}

// 0 stands for no material. From then until the next loadMap, setTextureOptions leaves the texture
// settings alone, since it asks for a material first.
void Viewer2D::releaseMapMaterial() {
    makeCurrent();
    if (material_) MaterialManager::instance().remove(material_);
    material_ = 0;
}

// Sets new limits for navigation, with the same factor 1.2 as the constructor; the camera itself
// is not moved here.
void Viewer2D::setModelBox(const BBox3D& box) {
    modelBox_ = box;
    viewer_->setSceneBox(box);
    viewer_->minHeight = float(box.min.z);
    viewer_->maxHeight = float(1.2 * box.max.z);
    viewer_->moveSpeed = 80.0f;
}

void Viewer2D::invalidateMapFile() {
    if (mapHandle_) CFileManager::instance()->invalidateFile(mapHandle_);
}

// Unlike deleteQuadTree this keeps the mediator with its boxes, depths and texture request, so
// that the next frames fill the tree anew. Pass false only when the view's context is current
// already.
void Viewer2D::resetQuadTree(bool makeCurrentFirst) {
    if (!mediator_) return;
    repaintOnce_ = true;
    if (makeCurrentFirst) makeCurrent();
    mediator_->releaseTextures();
    mediator_->deleteSubtrees();
}

void Viewer2D::setQuadTreeFlag(int flag) { quadTreeFlag_ = flag; }

void Viewer2D::setTextureOptions(int, bool mipmapping, bool trilinear, int, int) {
    ConfigManager* cfg = ConfigManager::instance();
    // Acts only when the configuration says that the 2D texture settings have changed, and clears
    // that mark afterwards, so a second call with the same settings does not load the textures
    // again.
    if (material_ && cfg->textureSettingsChanged2D()) {
        if (auto* gl = dynamic_cast<DispOpenGL*>(display)) {
            gl->setMipMapping(mipmapping);
            gl->setTrilinearFiltering(trilinear);
        }
        if (mediator_ && mediator_->textureDesc()) {
            // The request is copied, changed and set again. The mipmap flag and the one for
            // separate levels are switched together, never one alone.
            terrain::TextureDesc desc = *mediator_->textureDesc();
            if (mipmapping)
                desc.flags |= terrain::TextureDesc::kMipmapping | terrain::TextureDesc::kSeparateLevels;
            else
                desc.flags &= ~uint32_t(terrain::TextureDesc::kMipmapping | terrain::TextureDesc::kSeparateLevels);
            mediator_->setTextureDesc(desc);
        }
        // The tree is not emptied here but in the next paintGL, where the context is current. The
        // two members below keep the choice for maps loaded later.
        reloadRequested_ = true;
        cfg->clearTextureSettingsChanged2D();
        mipmapping_ = mipmapping;
        trilinear_ = trilinear;
    }
    if (bounds_) bounds_->visible = cfg->getShowRegionBoundaries();
}

// ------------------------------------------------------------ attribution

QImage Viewer2D::renderTextTexture(const QString& text, const QFont& font) {
    const QFontMetrics metrics(font);
    // An empty text has no width; at least one pixel keeps the pixmap from being null, on which
    // QPainter could not begin.
    const int w = std::max(1, metrics.horizontalAdvance(text));
    const int h = std::max(1, metrics.height());
    QPixmap pixmap(w, h);
    pixmap.fill(Qt::white);
    {
        // The inner block ends the painter before the pixmap is read below.
        QPainter painter(&pixmap);
        painter.setFont(font);
        painter.setPen(Qt::black);
        painter.drawText(0, metrics.ascent(), text);
    }
    const QImage painted = pixmap.toImage().convertToFormat(QImage::Format_RGB32);
    QImage result(w, h, QImage::Format_RGBA8888);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            // Black on white becomes white with the darkness as alpha: a black pixel (red 0) turns
            // opaque, a white one (255) transparent, and a grey of 200 gets alpha 55.
            const int red = qRed(painted.pixel(x, y));
            result.setPixel(x, y, qRgba(255, 255, 255, 255 - red));
        }
    return result;
}

void Viewer2D::showAttribution() {
    // The text is built once and not compared later. After a change of the data set
    // hideAttribution has to remove the old one, and the next frame then builds the new one.
    if (attribution_) return;
    const Product* product = Product::current();
    const QString text = product ? QString::fromLocal8Bit(product->getCopyright2D()) : QString();
    QFont font(QStringLiteral("Arial"), 30, 99, false);
    // Without smoothing the pixels are plain black or white, so the alpha made from them is either
    // 255 or 0.
    font.setStyleStrategy(QFont::NoAntialias);
    const QImage image = renderTextTexture(text, font);
    auto raw = std::make_unique<RawImage>();
    raw->channels = 4;
    raw->alpha = true;
    raw->width = image.width();
    raw->height = image.height();
    raw->pixels.resize(size_t(raw->width) * raw->height * 4);
    for (int y = 0; y < image.height(); ++y) {
        const uchar* src = image.constScanLine(y);
        // Format_RGBA8888 keeps its bytes in the order red, green, blue, alpha on any machine, so
        // the rows can be copied as they are into the four-channel picture.
        std::copy(src, src + 4 * image.width(), raw->pixels.data() + size_t(y) * 4 * image.width());
    }
    attributionSprite_ = new Simple2D();
    attributionSprite_->setImage(std::move(raw));
    attributionSprite_->x = kAttributionX;
    attributionSprite_->y = kAttributionY;
    attributionSprite_->scaleX = attributionSprite_->scaleY = 200;
    attribution_ = new Simple2DDraw();
    attribution_->sprites.append(attributionSprite_);
    attribution_->setDispManager(display);
    display->addDrawable(attribution_, 120);
    attributionShown_ = true;
}

// The attribution stands at the bottom left, above the grid's bottom labels
// and right of its left ones when the grid is shown (their band is the last frame's: a change of it
// asks for one more frame).
void Viewer2D::placeAttribution() {
    if (!attributionSprite_) return;
    const bool grid = ConfigManager::instance()->getMap2DGrid() != 0;
    const double x = kAttributionX + (grid ? CoordGrid::instance()->leftLabelBand() : 0);
    const double y = kAttributionY + (grid ? CoordGrid::instance()->bottomLabelBand() : 0);
    // A frame is requested only when the place really changes. Doing it without this test would
    // ask for another frame from within each paintGL and the view would never come to rest.
    if (attributionSprite_->x != x || attributionSprite_->y != y) {
        attributionSprite_->x = x;
        attributionSprite_->y = y;
        repaintOnce_ = true;
    }
}

void Viewer2D::setAttributionVisible(bool on) {
    attributionShown_ = on;
    if (attribution_) attribution_->visible = on;
}

void Viewer2D::hideAttribution() {
    if (!attribution_) return;
    makeCurrent();
    display->removeDrawable(attribution_);
    attribution_->releaseGL();
    delete attribution_;
    attribution_ = nullptr;
    // The sprite pointer is cleared too, because placeAttribution runs in the next frame and tests
    // only this one.
    attributionSprite_ = nullptr;
}

void Viewer2D::setBackgroundLoading(bool on) {
    // Besides the loading this stops the drawing: while it is false, paintGL returns before it
    // touches the display.
    paintingEnabled_ = on;
    if (redraw_) redraw_->setMediatorFlag(on);
}

// ------------------------------------------------------------ camera

P3D Viewer2D::getCameraPosition() const { return display ? display->camera.EyePos : P3D(0, 0, 0); }

void Viewer2D::setCameraPosition(const P3D& eye) {
    // The offset from the eye to the point looked at is taken before the eye moves; keeping it
    // keeps the viewing direction.
    const V3D offset = camera_->Poi - camera_->EyePos;
    camera_->setEye(eye);
    camera_->setPOI(eye + offset);
}

// Moves the eye sideways only: the height stays, and north is set as up again. The coordinates are
// relative to the origin, like the camera's.
void Viewer2D::slotCameraPosition(int x, int y) {
    const P3D old = camera_->EyePos;
    const V3D offset = camera_->Poi - old;
    const P3D eye(x, y, old.z);
    camera_->setEyePOIUp(eye, eye + offset, V3D(0, 1, 0));
    slotProcessPaintGL();
}

void Viewer2D::zoomCounterStep() {
    // Repaints only now and then during a run of zoom steps. After a repaint the counter stands at
    // 1, ten more steps bring it to 11, and the eleventh repaints again; the new region is
    // reported at every step.
    if (zoomRepaintCounter_ > 10) {
        slotProcessPaintGL();
        zoomRepaintCounter_ = 0;
    }
    ++zoomRepaintCounter_;
    notifyRegionChanged();
}

void Viewer2D::zoomToRegion(double x1, double y1, double x2, double y2, bool exact) {
    const double cx = (x1 + x2) / 2.0, cy = (y1 + y2) / 2.0;
    const float tx = tanDegrees(camera_->fovX), ty = tanDegrees(camera_->fovY);
    // The height at which both half extents fit: with 45 degrees both ways, a region of 2000 by
    // 1000 needs max(1000, 500) = 1000.
    float h = std::max(float(std::abs(x1 - cx)) / tx, float(std::abs(y1 - cy)) / ty);
    const Product* product = Product::current();
    // Unless the height is wanted exactly, a margin of a quarter is added, so 1000 becomes 1250. A
    // height below the data set's smallest distance is raised to it without a margin, and one
    // above 115200 jumps to 240000.
    if (!exact) {
        const double minDist = product ? product->getMinDist2D() : 0;
        if (minDist > h) h = float(minDist);
        else if (h > 115200.0f) h = 240000.0f;
        else h = 1.25f * h;
    }
    // Lowers the centre by half a pixel. A pixel is 2 * h * ty / yRes high: with h = 1250, ty = 1
    // and 500 rows that is 5 m, and the shift is 2.5 m.
    double ex = cx, ey = cy - h * ty / camera_->yRes;
    if (!exact && product) {
        // The camera works relative to the origin while the data set's corners do not, so the
        // origin is subtracted before clamping. The centre may lie up to 5000 outside the data
        // set.
        const P2D o = CoordManager::instance()->origin2D;
        ex = std::clamp(ex, product->getCoordLUX() - o.x - 5000.0, product->getCoordROX() - o.x + 5000.0);
        ey = std::clamp(ey, product->getCoordLUY() - o.y - 5000.0, product->getCoordROY() - o.y + 5000.0);
    }
    const V3D offset = camera_->Poi - camera_->EyePos;
    const P3D eye(ex, ey, h);
    camera_->setEyePOIUp(eye, eye + offset, V3D(0, 1, 0));
    zoomCounterStep();
}

void Viewer2D::zoomToWindowRect(int x1, int, int x2, int) {
    const double w = x2 - x1;
    const double z = camera_->EyePos.z;
    double h = z;
    // A width of zero or less, as from a rectangle given from right to left, leaves the height
    // unchanged and avoids the division. The y values are not used, and the eye does not move
    // sideways.
    if (w > 1e-6) h = std::max(z * int(camera_->xRes) / w, z * int(camera_->yRes) / w);
    if (const Product* product = Product::current())
        h = std::clamp(h, double(product->getMinDist2D()), double(product->getMaxDist2D()));
    const V3D offset = camera_->Poi - camera_->EyePos;
    const P3D eye(camera_->EyePos.x, camera_->EyePos.y, h);
    camera_->setEyePOIUp(eye, eye + offset, V3D(0, 1, 0));
    zoomCounterStep();
}

// QRect::right() is left plus width minus 1, so a rectangle 100 pixels wide arrives as a width of
// 99.
void Viewer2D::zoomToWindowRect(const QRect& r) { zoomToWindowRect(r.left(), r.top(), r.right(), r.bottom()); }

// Plays a mouse drag to the navigation: an update at rest, a press at the pointer, then a move by
// (dx, dy). The navigation compares mode with lastMode, so the order of these assignments and
// updates is what makes it a drag.
void Viewer2D::dragBy(int code, int dx, int dy) {
    // Modifier keys left from real input would otherwise take part in the imitated drag.
    viewer_->shiftHeld = viewer_->controlHeld = viewer_->altHeld = 0;
    viewer_->cursorX = pointerX_;
    viewer_->cursorY = pointerY_;
    viewer_->lastMode = viewer_->mode;
    viewer_->mode = 0;
    viewer_->update();
    viewer_->lastMode = 0;
    viewer_->mode = code;
    viewer_->update();
    // Only the cursor changes between this update and the one before, so the whole step counts as
    // movement under the same mode.
    viewer_->cursorX = pointerX_ + dx;
    viewer_->cursorY = pointerY_ + dy;
    viewer_->lastMode = code;
    viewer_->update();
    // Leaves the navigation as if the button had just been released; the next update, whoever
    // calls it, sees that change.
    viewer_->lastMode = code;
    viewer_->mode = 0;
    // The stored pointer moves along, so that a following call continues where this one ended.
    pointerX_ += dx;
    pointerY_ += dy;
    slotProcessPaintGL();
}

void Viewer2D::panBy(int dx, int dy) { dragBy(2, dx, dy); }

void Viewer2D::zoomByPixels(int dy) { dragBy(4, 0, dy); }

void Viewer2D::home() {
    viewer_->home();
    notifyRegionChanged();
}

void Viewer2D::setExtremeHeight(bool top) { viewer_->setExtremeHeight(top); }

void Viewer2D::pixelToWorld(int x, int y, float* wx, float* wy) const {
    // Gives coordinates relative to the origin, for a camera looking straight down. With the eye
    // at x = 0, a height of 1000, 45 degrees and 800 columns a pixel is 2.5 m wide: column 0 gives
    // -1000, column 400 gives 0. Either output may be null.
    const Camera& c = *camera_;
    const int rx = int(c.xRes), ry = int(c.yRes);
    const float ez = float(c.EyePos.z);
    const float px = tanDegrees(c.fovX) * ez / float(rx);
    const float py = tanDegrees(c.fovY) * ez / float(ry);
    if (wx) *wx = float(c.EyePos.x) + float(x - rx / 2) * 2.0f * px;
    // Rows count downwards and map coordinates upwards, hence the minus.
    if (wy) *wy = float(c.EyePos.y) - float(y - ry / 2) * 2.0f * py;
}

void Viewer2D::getViewRegion(BBox2D* out, bool local) const {
    if (!out) return;
    // Expects the camera's resolution to equal the device size, as paintGL sets it; after a resize
    // the region is therefore right only from the next frame on. The first corner is the upper
    // left one, with the larger y.
    float x0, y0, x1, y1;
    pixelToWorld(0, 0, &x0, &y0);
    pixelToWorld(deviceWidth(), deviceHeight(), &x1, &y1);
    P2D a(x0, y0), b(x1, y1);
    if (!local) {
        a = CoordManager::instance()->addOrigin(a);
        b = CoordManager::instance()->addOrigin(b);
    }
    *out = BBox2D(a, b);
}

void Viewer2D::notifyRegionChanged() {
    // The signal carries the region relative to the origin, not in map coordinates.
    BBox2D region;
    getViewRegion(&region, true);
    emit sigClippingArea(region);
}

// ------------------------------------------------------------ repaint

bool Viewer2D::repaintPending() const {
    // Only looks and changes nothing, so it may be asked as often as wanted; needsRepaint is the
    // one that uses up the single request.
    if (repaintOnce_) return true;
    if (mediator_ && mediator_->isIncomplete()) return true;
    if (GeoObjectManager::instance()->redraw2D) return true;
    return display && display->redrawRequested;
}

bool Viewer2D::needsRepaint() {
    // Read before repaintOnce_ is cleared, or the request would be lost. The other reasons are not
    // reset here; paintGL clears redraw2D itself.
    const bool pending = repaintPending();
    repaintOnce_ = false;
    return pending;
}

void Viewer2D::slotUpdatePhotolayerRequestCache(std::vector<P2D> positions) {
    if (photoLayer_) photoLayer_->updateRequestCache(positions);
}

// ------------------------------------------------------------ photo layer

void Viewer2D::createPhotoLayer(const QString& cacheFolder, double loadDistance, double iconDistance,
                                int requestCacheSizeX, int requestCacheSizeY) {
    makeCurrent();
    const Product* product = Product::current();
    // The layer is built on the first call only; later calls just change the distances, the cache
    // folder and the request grid.
    if (!photoLayer_) {
        photoLayer_ = new PhotoDrawable();
        photoLayer_->setOffsetFinder(findFreeOffset);
        connect(photoLayer_, &PhotoDrawable::sigShowPhoto, this, &Viewer2D::slotShowPhoto);
        photoLayer_->setIconSize(64.0, 64.0);
        const QByteArray frame = programDataFile(QStringLiteral("locr.tif")).toLocal8Bit();
        // The frame is optional: if the file is missing, has fewer than three channels or holds
        // fewer pixel bytes than its size demands, the layer goes without it. The size test keeps
        // the copy below inside the buffer.
        if (std::unique_ptr<RawImage> picture =
                frame.isEmpty() ? nullptr : readDisplayPicture(frame.constData());
            picture && picture->channels >= 3 && picture->width > 0 && picture->height > 0 &&
            picture->pixels.size() >=
                std::size_t(picture->width) * std::size_t(picture->height) * std::size_t(picture->channels)) {
            // Drops any channel after the third, since the frame is passed on as plain RGB: with
            // four channels, pixel i is read from byte 4 * i and written to byte 3 * i.
            std::vector<unsigned char> rgb(std::size_t(picture->width) * std::size_t(picture->height) * 3);
            for (std::size_t i = 0, n = rgb.size() / 3; i < n; ++i)
                std::copy_n(picture->pixels.begin() + std::ptrdiff_t(i * std::size_t(picture->channels)), 3,
                            rgb.begin() + std::ptrdiff_t(i * 3));
            photoLayer_->setFrameImage(rgb.data(), picture->width, picture->height);
        }
        photoLayer_->createTextureCache(product ? product->getPhotoLayerTextureCacheSize() : 1024,
                                        product ? product->getPhotoLayerTextureCacheTileSize() : 100);
        photoLayer_->setClientName(product ? product->getClientName().toStdString() : std::string());
        photoLayer_->setDispManager(display);
        photoLayer_->visible = overlaysOn_;
        display->addDrawable(photoLayer_, display->defaultQueueKey);
    }
    photoLayer_->loadDistance = loadDistance;
    photoLayer_->iconDistance = iconDistance;
    photoLayer_->setCacheDir(cacheFolder);
    // The grid needs the extent of a loaded map, so before the first load, or with a negative
    // size, the layer keeps the grid it had.
    if (mediator_ && requestCacheSizeX >= 0 && requestCacheSizeY >= 0) {
        // The map's extent, in map coordinates.
        const BBox2D box = mediator_->getModelBBox2D();
        if (box.min.x <= box.max.x && box.min.y <= box.max.y) {
            const CoordManager* coords = CoordManager::instance();
            // These are map coordinates, hence false as the last argument; updateOverlayRegion
            // passes true with coordinates relative to the origin.
            const P2D a = coords->convert2DToGeo(box.min.x, box.min.y, false);
            const P2D b = coords->convert2DToGeo(box.max.x, box.max.y, false);
            photoLayer_->setRequestGrid(BBox2D(a, b), requestCacheSizeX, requestCacheSizeY);
        }
    }
}

void Viewer2D::setPhotoLayerActive(bool on) {
    if (photoLayer_) photoLayer_->enabled = on;
}

void Viewer2D::clearPhotoCache() {
    if (photoLayer_) {
        photoLayer_->clearPhotoCache();
        return;
    }
    const QString folder = ConfigManager::instance()->getPhotoLayerCacheDir();
    // The layer may not exist yet, so the configured folder is cleared directly. The test for an
    // empty name matters: QDir takes an empty path as the working directory, which exists, so the
    // second test alone would let it through.
    if (!folder.isEmpty() && QDir(folder).exists()) PhotoLoader::deleteCacheFiles(folder);
}

void Viewer2D::updateOverlayRegion() {
    if (!photoLayer_) return;
    BBox2D region;
    getViewRegion(&region, true);
    const CoordManager* coords = CoordManager::instance();
    // Both corners are converted to geographic coordinates before the layer gets its new area;
    // only then does tick work with it.
    const P2D a = coords->convert2DToGeo(region.min.x, region.min.y, true);
    const P2D b = coords->convert2DToGeo(region.max.x, region.max.y, true);
    photoLayer_->setVisibleArea(BBox2D(a, b));
    photoLayer_->tick();
}

void Viewer2D::slotShowPhoto(const Photo* photo) {
    if (!photo) return;
    // The window is created for the first photo and used again for the following ones.
    if (!imageViewer_) {
        imageViewer_ = new WinImageviewer(parentWidget(), QStringLiteral("ImageViewer"),
                                          Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint);
        imageViewer_->setWindowIcon(QIcon(QStringLiteral(":/Tiravel_Icons/Tiravel_Icons/lcicon.png")));
    }
    imageViewer_->showPhoto(photoLayer_, photo);
    imageViewer_->show();
}

void Viewer2D::slotProcessPaintGL() {
    // A hidden view draws nothing and the request is not kept. Otherwise repaint() draws before it
    // returns, which showGpsFix depends on.
    if (!isVisible()) return;
    if (markers_) markers_->cameraSymbolVisible = ConfigManager::instance()->getMap2DShow3D2D() != 0;
    repaint();
}

void Viewer2D::slotRenderThreadActive(bool on) {
    // The timer is touched only on a real change, because start() on a running timer would begin
    // its interval anew.
    if (on && !redrawTimer_->isActive()) redrawTimer_->start();
    else if (!on && redrawTimer_->isActive()) redrawTimer_->stop();
}

void Viewer2D::slotGlobeButtonStateChanged(bool state) {
    if (VersionControl::instance()->hasGlobalProduct()) emit sigSwitchGlobalProduct(state);
}

void Viewer2D::paintGL() {
    if (RenderBlocker::instance().is2DBlocked()) {
        // Drawn by the next idle tick once the block is released.
        repaintOnce_ = true;
        return;
    }
    if (!paintingEnabled_) return;
    // A view without area has no camera to draw with.
    if (width() < 1 || height() < 1) return;
    makeCurrent();
    // Cleared before the drawing, so that a change reported while the frame is being drawn asks
    // for the next one.
    GeoObjectManager::instance()->redraw2D = false;
    const Product* product = Product::current();
    if (product && product->getDrawCopyright2D()) showAttribution();
    placeAttribution();
    if (loadPending_) {
        // The name is copied and the request cleared before loading, so a setMapFile that arrives
        // meanwhile is kept for the next frame.
        const std::string name = pendingName_;
        pendingName_.clear();
        loadPending_ = false;
        loadMap(name, pendingReset_);
        }
    if (reloadRequested_) {
        // This also sets repaintOnce_, so another frame follows the one that starts with an empty
        // tree.
        resetQuadTree(true);
        reloadRequested_ = false;
    }
    // The widget draws into its own framebuffer object, in device pixels.
    const int w = deviceWidth(), h = deviceHeight();
    OverlayFrame::setScreenPixelRatio(devicePixelRatioF());
    // The resolution is set only when the device size has changed, for instance after the window
    // moved to a screen with another pixel ratio.
    if (display->windowWidth != w || display->windowHeight != h) display->setResolution(w, h);
    Camera copy = display->camera;
    copy.setResolution(w, h);
    if (redraw_) {
        // The quadtree must know the camera before redraw(), since it chooses its nodes and
        // textures from it.
        redraw_->cameraChanged(copy);
        redraw_->redraw();
    } else {
        const RGBAColor& c = background_->bottomLeft;
        glClearColor(c.r, c.g, c.b, 1.0f);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    }
    // Comes after the map's own queues so that the tool drawings lie on top.
    drawToolOverlays();
    // The grid's labels of this frame may have moved the attribution's place.
    placeAttribution();
    // A frame that read its textures at once still counts the nodes its
    // camera pass found without one as loading: a second camera pass, once
    // the frame is drawn, tells whether anything is really missing (a finer
    // level that splits now), else no further frame is asked for.
    if (redraw_ && mediator_ && mediator_->readTexturesAtOnce && mediator_->isIncomplete())
        mediator_->cameraChanged(copy);
}

void Viewer2D::drawToolOverlays() {
    if (areaShown_ && areaPath_.pointCount() > 0) {
        // Saves the OpenGL state that the frame leaves behind. The area is drawn with the matrices
        // of the map still set, so its points are ground coordinates.
        glPushAttrib(GL_ALL_ATTRIB_BITS);
        glDisable(GL_TEXTURE_2D);
        glDisable(GL_LIGHTING);
        glDisable(GL_DEPTH_TEST);
        glColor4f(0, 0, 0, 1);
        // A single point shows as a dot, more of them as a closed outline. The size and the width
        // are set before glBegin because OpenGL does not accept them inside a primitive.
        if (areaPath_.pointCount() == 1) {
            glPointSize(3.0f);
            glBegin(GL_POINTS);
        } else {
            glLineWidth(2.0f);
            glBegin(GL_LINE_LOOP);
        }
        for (int i = 0; i < areaPath_.pointCount(); ++i) {
            const P2D p = areaPath_.point(i)->cached2DPosition();
            glVertex3d(p.x, p.y, 0.0);
        }
        glEnd();
        glPopAttrib();
    }
    if (!(dashedShown_ || rectShown_ || distanceShown_)) return;
    const int W = deviceWidth(), H = deviceHeight();
    glPushAttrib(GL_ALL_ATTRIB_BITS);
    glDisable(GL_TEXTURE_2D);
    glDisable(GL_LIGHTING);
    glDisable(GL_DEPTH_TEST);
    glMatrixMode(GL_PROJECTION);
    glPushMatrix();
    glLoadIdentity();
    // Makes one unit a device pixel with the origin at the lower left. The tools count rows from
    // the top, so they are drawn at H - y: row 10 of 600 lies at 590.
    glOrtho(0, W, 0, H, -10, 10);
    glMatrixMode(GL_MODELVIEW);
    glPushMatrix();
    glLoadIdentity();
    glColor4f(0, 0, 0, 1);
    glLineWidth(2.0f);
    auto rect = [H](const int* r) {
        glBegin(GL_LINE_STRIP);
        glVertex2i(r[0], H - r[3]);
        glVertex2i(r[2], H - r[3]);
        glVertex2i(r[2], H - r[1]);
        glVertex2i(r[0], H - r[1]);
        glVertex2i(r[0], H - r[3]);
        glEnd();
    };
    if (dashedShown_) {
        glEnable(GL_LINE_STIPPLE);
        // Each bit of the pattern covers three pixels and the bits alternate, which gives dashes
        // and gaps of three pixels each.
        glLineStipple(3, 0xAAAA);
        rect(dashedRect_);
        glDisable(GL_LINE_STIPPLE);
    }
    if (rectShown_) rect(rect_);
    if (distanceShown_) {
        const double* d = distanceLine_;
        const float L = float(std::hypot(d[2] - d[0], d[3] - d[1]));
        // The circle has the first point as centre and the distance as radius. Up to one pixel
        // nothing is drawn, up to three only the circle, and the line is added beyond that.
        if (L > 1.0f) {
            if (L > 3.0f) {
                glBegin(GL_LINES);
                glVertex2d(d[0], H - d[1]);
                glVertex2d(d[2], H - d[3]);
                glEnd();
            }
            glTranslated(d[0], H - d[1], 0.0);
            glBegin(GL_LINE_STRIP);
            // 37 points in steps of 10 degrees; the last falls on the first, so that the strip
            // closes.
            for (int a = 0; a <= 360; a += 10)
                glVertex2d(L * std::cos(a * kPi / 180.0), L * std::sin(a * kPi / 180.0));
            glEnd();
        }
    }
    // glPopAttrib does not bring back matrices, so both stacks are popped here; that also undoes
    // the translation to the circle's centre.
    glMatrixMode(GL_PROJECTION);
    glPopMatrix();
    glMatrixMode(GL_MODELVIEW);
    glPopMatrix();
    glPopAttrib();
}

// ------------------------------------------------------------ tool drawings, markers

void Viewer2D::setRect(int x1, int y1, int x2, int y2) {
    // Device pixels with y from the top. Storing them does not repaint; the rectangle appears with
    // the next frame while rectShown_ is on.
    rect_[0] = x1, rect_[1] = y1, rect_[2] = x2, rect_[3] = y2;
}

void Viewer2D::setDashedRect(int x1, int y1, int x2, int y2) {
    dashedRect_[0] = x1, dashedRect_[1] = y1, dashedRect_[2] = x2, dashedRect_[3] = y2;
}

void Viewer2D::setDistanceLine(double x1, double y1, double x2, double y2) {
    distanceLine_[0] = x1, distanceLine_[1] = y1, distanceLine_[2] = x2, distanceLine_[3] = y2;
}

void Viewer2D::setAreaPathVisible(bool on) {
    // The points go whether the area is switched on or off, so a new measurement starts empty.
    areaPath_.removeAllPoints();
    areaShown_ = on;
}

void Viewer2D::addAreaPoint(double x, double y) {
    PathPoint p;
    p.set2DPosition(x, y);
    areaPath_.addPoint(p);
    // Draws at once, so the outline grows with the point just added.
    repaint();
}

void Viewer2D::setGpsMarkerImage(const char* file) {
    if (markers_) markers_->setMarkerImage(file);
}

void Viewer2D::setCameraMarkerImage(const char* file) {
    if (markers_) markers_->setOverlayImage(file);
}

void Viewer2D::showGpsPosition(bool on) {
    if (markers_) markers_->setMarkerVisible(on);
}

void Viewer2D::setGpsPosition(double x, double y, bool repaintNow) {
    if (!markers_) return;
    markers_->setMarkerPosition(x, y);
    if (repaintNow) slotProcessPaintGL();
}

bool Viewer2D::showGpsFix(double x, double y, bool moveMarker, bool centre) {
    bool moved = false;
    if (moveMarker && markers_ && (markers_->markerX != x || markers_->markerY != y)) {
        markers_->setMarkerPosition(x, y);
        moved = true;
    }
    if (centre && camera_) {
        const P3D old = camera_->EyePos;
        // The eye goes to whole coordinates: a fix at 1234.9 gives 1234. A following fix at 1234.2
        // ends at the same place and does not count as a camera move.
        const P3D eye(int(x), int(y), old.z);
        if (old.x != eye.x || old.y != eye.y) {
            camera_->setEyePOIUp(eye, eye + (camera_->Poi - old), V3D(0, 1, 0));
            moved = true;
        }
    }
    if (moved) {
        // A fix far from the last one (the receiver's fixes may lie hundreds
        // of metres apart) brings new map into view: its frame reads those
        // textures and feature cells before it draws, so that it shows the
        // place whole and the idle tick has nothing left to draw until the
        // next fix.
        FeatureManager* features = FeatureManager::instance();
        // Both switches hold for this one frame only. They work because the frame is drawn inside
        // slotProcessPaintGL, before they are reset; left on, they would make later frames wait
        // for their data as well.
        if (mediator_) mediator_->readTexturesAtOnce = true;
        features->setReadCellsAtOnce(true);
        slotProcessPaintGL();
        features->setReadCellsAtOnce(false);
        if (mediator_) mediator_->readTexturesAtOnce = false;
    }
    return moved;
}

void Viewer2D::setOverlaysVisible(bool on) {
    // This flag also makes the mouse handlers ignore events and decides whether an overview map or
    // photo layer created later starts visible. applyOverlayVisibility alone leaves it untouched
    // and so can hide things for a while.
    overlaysOn_ = on;
    applyOverlayVisibility(on);
    if (overview_) overview_->setEnabled(on);
}

void Viewer2D::applyOverlayVisibility(bool on) {
    ConfigManager* cfg = ConfigManager::instance();
    if (markers_) markers_->cameraSymbolVisible = on && cfg->getMap2DShow3D2D() != 0;
    if (rubberband_) rubberband_->visible = on;
    // The boundaries and the camera symbol show only if the configuration wants them too;
    // switching the overlays on does not override that.
    if (bounds_) bounds_->visible = on && cfg->getShowRegionBoundaries();
    if (overview_) overview_->setVisible(on);
    if (globe_) globe_->setVisible(on);
    if (photoLayer_) {
        photoLayer_->visible = on;
        // A hidden layer is not drawn, so its loader is stopped here.
        if (!on) photoLayer_->loader().requestStop();
    }
}

// ------------------------------------------------------------ input

void Viewer2D::reportMouseEvent(int x, int y, int code) {
    // The codes are 0 for a left press, 1 release, 2 move, 3 double click, 4 middle press and 5
    // right press. The handlers pass ground coordinates cut to whole numbers, except the middle
    // press, which passes 0, 0.
    emit sigMapMouseEvent(x, y, code);
    if (photoLayer_) photoLayer_->mouseEvent(float(x), float(y), code);
}

void Viewer2D::resizeEvent(QResizeEvent* e) {
    Wid2D::resizeEvent(e);
    emit sigMapResizeEvent();
}

void Viewer2D::mousePressEvent(QMouseEvent* e) {
    if (!overlaysOn_) return;
    buttonHeld_ = true;
    setQuadTreeFlag(1);
    Wid2D::mousePressEvent(e);
    const Qt::MouseButton button = e->button();
    // Only these three keys are kept, so that the keypad flag, for one, does not spoil the
    // comparisons below. They ask for exactly one key: Shift together with Ctrl is not a pan.
    const Qt::KeyboardModifiers mods = e->modifiers() & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier);
    if (button == Qt::MiddleButton || (button == Qt::LeftButton && mods == Qt::ShiftModifier) ||
        (button == Qt::LeftButton && interactionMode_ == 1)) {
        setCursor(Qt::SizeAllCursor);
    } else if (button == Qt::RightButton || (button == Qt::LeftButton && mods == Qt::AltModifier) ||
               (button == Qt::LeftButton && interactionMode_ == 2)) {
        setCursor(zoomCursor_);
        // Zooming changes the places of the thumbnails on screen, so an open fan is closed first,
        // as it is for the wheel.
        if (photoLayer_) photoLayer_->closeFan();
    }
    const QPoint p = devicePoint(e->position());
    pointerX_ = p.x();
    pointerY_ = p.y();
    // Button and modifier bits share one number: the left button with Shift gives 0x02000001.
    pressButtons_ = int(button) | int(e->modifiers());
    float wx, wy;
    pixelToWorld(p.x(), p.y(), &wx, &wy);
    if (button == Qt::LeftButton) {
        reportMouseEvent(int(wx), int(wy), 0);
    } else {
        QCursor::setPos(QCursor::pos() + QPoint(1, 0));
        if (button == Qt::MiddleButton) reportMouseEvent(0, 0, 4);
        else if (button == Qt::RightButton) reportMouseEvent(int(wx), int(wy), 5);
    }
}

void Viewer2D::mouseMoveEvent(QMouseEvent* e) {
    if (!overlaysOn_) return;
    Wid2D::mouseMoveEvent(e);
    const QPoint p = devicePoint(e->position());
    pointerX_ = p.x();
    pointerY_ = p.y();
    float wx, wy;
    pixelToWorld(p.x(), p.y(), &wx, &wy);
    if (rubberband_) {
        // The lines follow the pointer in ground coordinates, which takes a full frame for each
        // move; mouse tracking makes this happen without a button pressed as well.
        rubberband_->pointerX = wx;
        rubberband_->pointerY = wy;
        repaint();
    }
    reportMouseEvent(int(wx), int(wy), 2);
}

void Viewer2D::mouseReleaseEvent(QMouseEvent* e) {
    if (!overlaysOn_) return;
    QWidget::mouseReleaseEvent(e);
    buttonHeld_ = false;
    // A cross cursor stays as it is; the pan and zoom cursors set on the press go back to the
    // arrow.
    if (cursor().shape() != Qt::CrossCursor) setCursor(Qt::ArrowCursor);
    const QPoint p = devicePoint(e->position());
    pointerX_ = p.x();
    pointerY_ = p.y();
    float wx, wy;
    pixelToWorld(p.x(), p.y(), &wx, &wy);
    reportMouseEvent(int(wx), int(wy), 1);
    // The release is followed by a move at the same place, so receivers of code 2 learn the
    // position without waiting for the mouse to move.
    reportMouseEvent(int(wx), int(wy), 2);
}

void Viewer2D::mouseDoubleClickEvent(QMouseEvent* e) {
    if (!overlaysOn_) return;
    const QPoint p = devicePoint(e->position());
    pointerX_ = p.x();
    pointerY_ = p.y();
    float wx, wy;
    pixelToWorld(p.x(), p.y(), &wx, &wy);
    reportMouseEvent(int(wx), int(wy), 3);
}

void Viewer2D::wheelEvent(QWheelEvent* e) {
    if (!overlaysOn_) return;
    Wid2D::wheelEvent(e);
    if (photoLayer_) photoLayer_->closeFan();
}

void Viewer2D::enterEvent(QEnterEvent*) {
    if (!rubberband_) return;
    rubberband_->visible = true;
    repaint();
}

void Viewer2D::leaveEvent(QEvent*) {
    if (!rubberband_) return;
    rubberband_->visible = false;
    repaint();
}

void Viewer2D::keyPressEvent(QKeyEvent* e) {
    // The keys of a running slide show.
    Diashow* show = Diashow::instance();
    if (show->isShowing()) {
        // Shift with an arrow key skips ten pictures at a time.
        const int steps = (e->modifiers() & Qt::ShiftModifier) ? 10 : 1;
        switch (e->key()) {
            case Qt::Key_Right:
            case Qt::Key_Left:
                // Stepping by hand ends the automatic run, or the timer would soon change the
                // chosen picture.
                show->running = false;
                show->timer.stop();
                if (e->key() == Qt::Key_Right)
                    show->showNext(steps);
                else
                    show->showPrevious(steps);
                e->accept();
                return;
            case Qt::Key_Space:
                show->togglePause();
                e->accept();
                return;
            case Qt::Key_Return:
                show->toggleSlideVisible();
                e->accept();
                return;
            default:
                break;
        }
    }
    // Escape ends full screen whether or not a show is running, and stop() is called in both
    // cases.
    if (e->key() == Qt::Key_Escape) {
        show->stop();
        emit sigFullscreenMode(false);
        e->accept();
        // The main window gets the key too. The test against this view matters when the view is a
        // window of its own: it would otherwise send itself the same event without end.
        if (QWidget* main = window(); main && main != this && parentWidget())
            QCoreApplication::sendEvent(main, e);
        return;
    }
    // The map's keys belong to the 2D window around the view; during a
    // slide show the window has handed them here, and here they end.
    if (!show->isShowing()) e->ignore();
}
