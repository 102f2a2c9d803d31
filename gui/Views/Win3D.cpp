/*
 * Turns menu actions, arrow keys and product changes into moves of one camera and into rebuilds of
 * the 3D view. A typical camera move copies the display's camera, changes the copy, sets it back
 * and then brings the picture, the status text and the view's cameraChanged() up to date. A
 * product change takes two calls: slotPreSwitchProduct() must run while the old coordinates still
 * hold, because it stores the eye as longitude and latitude, and slotSwitchProduct() converts that
 * back after the rebuild. Rebuilding replaces display_, so the pointer is published again through
 * WGlidora, where the static couplings with the 2D view pick it up.
 */
#include "gui/Views/Win3D.h"

#include <QApplication>
#include <QCursor>
#include <QDir>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QPainter>
#include <QPixmap>
#include <QStatusBar>
#include <QWheelEvent>

#include <algorithm>
#include <cmath>

#include "LCGeoObj/GeoObjectManager.h"
#include "LCGeoObj/POI.h"
#include "LCGeoObj/Path.h"
#include "app/ConfigManager.h"
#include "app/Product.h"
#include "coords/CoordManager.h"
#include "features/FeatureDrawable.h"
#include "gui/Widgets/GuiHelpers.h"
#include "gui/Views/CameraJumps.h"
#include "gui/Views/ViewPictures.h"
#include "gui/Widgets/MainWindowAccess.h"
#include "gui/Views/Viewer2D.h"
#include "gui/Views/WGlidora.h"
#include "render/DispOpenGL.h"
#include "render/RenderTexture.h"
#include "render/TrAction.h"
#include "render/Viewer.h"
#include "render/search/SearchMarkManager.h"
#include "terrain/lod/QuadTreeMediator.h"
#include "terrain/texture/TextureManager.h"

namespace {

constexpr const char* kContext = "Win3D";

}  // namespace

void Win3D::setForceRenderTargetFailure(bool on) { viewpictures::setForceTargetFailure(on); }

// The added 0.001 keeps the divisor above zero for a scaleZ of 0. The cast cuts toward zero
// instead of rounding: an eye height of 1500 at scaleZ 100 gives 150000 / 100.001 = 1499.98 and
// reads 1499.
int Win3D::heightReading(double eyeHeight, int scaleZ) { return int(eyeHeight * 100.0 / (scaleZ + 0.001)); }

// The z of the drag is no distance: slotMoveCam() takes it as the viewer's mode, here 1 or 2.
// Control or Alt is tested first and so wins over Shift. Both show up only as mode 2, and the alt
// and ctrl flags stay 0. The move pointer may be null when a caller just wants to know whether the
// key counts.
bool Win3D::keyMove(int key, Qt::KeyboardModifiers modifiers, KeyMove* move) {
    const bool shift = modifiers & Qt::ShiftModifier;
    const bool ctrlOrAlt = modifiers & (Qt::ControlModifier | Qt::AltModifier);
    KeyMove m;
    switch (key) {
        case Qt::Key_Up:
        case Qt::Key_Down: {
            const double sign = key == Qt::Key_Up ? -1.0 : 1.0;
            // Up gives (0, -60, 1), with Control or Alt (0, -60, 2), and with Shift (0, -120, 1)
            // plus the shift flag. Down has the same values with a positive y.
            if (ctrlOrAlt) {
                m.drag = P3D(0, sign * 60, 2);
            } else if (shift) {
                m.drag = P3D(0, sign * 120, 1);
                m.shift = 1;
            } else {
                m.drag = P3D(0, sign * 60, 1);
            }
            break;
        }
        case Qt::Key_Left:
        case Qt::Key_Right: {
            const double sign = key == Qt::Key_Left ? -1.0 : 1.0;
            // Shift turns like the plain key.
            m.drag = ctrlOrAlt ? P3D(sign * 60, 0, 2) : P3D(sign * 120, 0, 1);
            break;
        }
        default:
            // *move keeps its old contents here, so a caller must look at the result before using
            // it.
            return false;
    }
    if (move) *move = m;
    return true;
}

// ------------------------------------------------------------ construction

Win3D::Win3D(const QString& sceneFile, const QString& dataFolder, QWidget* parent, const char* name,
             Qt::WindowFlags flags)
    : QMainWindow(parent, flags) {
    if (name) setObjectName(QString::fromLatin1(name));
    // Creates the actions of the Ui base class, so it has to come before the connects and
    // addActions() below.
    setupUi(this);
    connect(ACopy, &QAction::triggered, this, &Win3D::slotCopy);
    connect(ASave, &QAction::triggered, this, &Win3D::slotSave);
    connect(APrint, &QAction::triggered, this, &Win3D::slotPrint);
    connect(A2D3D, &QAction::triggered, this, &Win3D::slot2D3D);
    connect(A3D2D, &QAction::triggered, this, &Win3D::slot3D2D);
    connect(ABirdView, &QAction::triggered, this, &Win3D::slotBirdView);
    connect(AStraight, &QAction::triggered, this, &Win3D::slotStraight);
    connect(ALeft, &QAction::triggered, this, &Win3D::slotLeft);
    connect(ARight, &QAction::triggered, this, &Win3D::slotRight);
    connect(APrintSetup, &QAction::triggered, this, &Win3D::slotPrinterSetup);
    connect(AClose, &QAction::triggered, this, &Win3D::slotClose);
    connect(AViewAll, &QAction::triggered, this, &Win3D::slotViewAll);
    connect(AGreen, &QAction::triggered, this, &Win3D::slotGreen);
    connect(AMap, &QAction::triggered, this, &Win3D::slotMap);
    connect(ACamWin, &QAction::toggled, this, &Win3D::slotCamWin);
    connect(ALight, &QAction::toggled, this, &Win3D::slotLight);
    connect(AFog, &QAction::toggled, this, &Win3D::slotFog);
    // The window's keys work while it has the focus or is a window of its own.
    addActions({ACopy, ASave, APrint, A2D3D, A3D2D, ABirdView, AStraight, ALeft, ARight, AClose, AViewAll,
                ALight, AFlight, actionFullscreen});

    interactive_ = true;
    // Without a product, dataSet_ stays 0 and the view is built from the constructor's scene file.
    // With one, the data set is chosen and applied before the build, which looks up its
    // configuration by dataSet_.
    Product* product = Product::current();
    if (product) {
        dataSet_ = product->getCurrentDataSet3D();
        ConfigManager::instance()->setStartData(dataSet_);
        product->applyCurrentDataSet3D();
    }
    setMouseTracking(true);
    // Strong focus accepts both a click and the Tab key, so the window itself can receive the
    // arrow keys.
    setFocusPolicy(Qt::StrongFocus);

    view_ = new WGlidora(this);
    // The display exists only once build() returns, so the view is published alone at first. Until
    // the second publish() the static couplings find no display and return early.
    WGlidora::publish(view_, nullptr);
    // Deleting null is harmless if the form brought no central widget. setCentralWidget() makes
    // the window the owner of view_, which is why the destructor has nothing to delete.
    delete centralWidget();
    setCentralWidget(view_);
    widget = view_;

    const DataSet3D* set = product ? product->getDataSet3D(dataSet_) : nullptr;
    if (set) {
        const QString folder = product->getDataFolder3D();
        // The byte array behind constData() lives until the end of this statement, so the path
        // pointer is valid during build() but not after it.
        display_ =
            view_->build(this, (folder + set->configFileName).toLocal8Bit().constData(), folder, 700, 500, 1);
    } else {
        // An absolute scene file stays as it is.
        const QString file = dataFolder.isEmpty() ? sceneFile : QDir(dataFolder).filePath(sceneFile);
        display_ = view_->build(this, file.toLocal8Bit().constData(), dataFolder, 700, 500, 1);
    }
    WGlidora::publish(view_, display_);

    pictureFolder_ = Product::getDocumentsDir();
    pictureName_ = QStringLiteral("Karte3D");
    popup_ = new QMenu(this);
    popup_->addAction(tr("Startansicht"), this, &Win3D::slotViewAll);
    popup_->addAction(tr("Draufsicht"), this, &Win3D::slotBirdView);
    popup_->addAction(tr("Blick horizontal ausrichten"), this, &Win3D::slotStraight);
    // The main window is looked up when the entry is chosen, not when the menu is made, so it may
    // come into being after this window.
    popup_->addAction(tr("Einstellungen..."), this, [] {
        if (MainWindowAccess* main = MainWindowAccess::current()) main->openOptions();
    });
    connect(view_, &WGlidora::sigOpenPopupMenu, this, &Win3D::slotOpenPopupMenu);

    applyFeatureLayer();
    if (display_) display_->addDrawableToDefaultQueue(SearchMarkManager::instance()->drawable3D());
}

// The view withdraws its published pointers and hooks itself.
Win3D::~Win3D() = default;

// The constructor and slotSwitchProduct() both call this. Removing the layer first keeps a
// repeated call from queueing it twice, and also takes it out when the new product has no features
// or no vector layer. The display is set again because a rebuild may have replaced it.
void Win3D::applyFeatureLayer() {
    DrawableObject* layer = FeatureDrawable3D::instance();
    if (!display_) return;
    const Product* product = Product::current();
    display_->removeDrawable(layer);
    if (product && product->hasFeatures() && product->hasVectorLayer()) {
        layer->setDispManager(display_);
        display_->addDrawableToDefaultQueue(layer);
    }
}

// ------------------------------------------------------------ product and data set

void Win3D::slotPreSwitchProduct() {
    if (display_) {
        // Model coordinates count from an origin that can differ between products, so the ground
        // position is kept as longitude and latitude. The height and the view direction are kept
        // as they are, since they do not depend on the horizontal origin.
        const Camera& cam = display_->camera;
        const P2D geo = CoordManager::instance()->convert3DToGeo(cam.EyePos.x, cam.EyePos.y);
        savedLon_ = geo.x;
        savedLat_ = geo.y;
        savedHeight_ = cam.EyePos.z;
        savedView_ = cam.Poi - cam.EyePos;
    }
    // slotSwitchProduct() creates the overview map again after its rebuild.
    view_->removeOverviewMap();
}

// Rebuilds the view for the current 3D data set: ground clearance, terrain,
// detail level, read-out, vertical scale and the 3D area of the coordinates.
void Win3D::rebuildView() {
    // The product and its data set are used without a null test here; both callers check them
    // first.
    Product* product = Product::current();
    const DataSet3D* set = product->getDataSet3D(dataSet_);
    ConfigManager* config = ConfigManager::instance();
    view_->setGroundClearance(set->minHeight);
    // OpenGL calls act on the current context, so the view's own must be current before its
    // contents are replaced.
    view_->makeCurrent();
    const QString folder = product->getDataFolder3D();
    // The result may be another display than before. Callers must read display_ again afterwards
    // and carry the old camera over as a copy, not as a reference.
    display_ = view_->rebuild(this, (folder + set->configFileName).toLocal8Bit().constData(), folder, width(),
                              height(), 1);
    WGlidora::publish(view_, display_);
    view_->setDetailLevel(4);
    view_->setReadout(config->getCoordSystem(), config->getCoordSubSystem());
    view_->setVerticalScale(WGlidora::verticalScaleFactor(config->getScaleZ()));
    // The view's bounds are in the camera's coordinates; the 3D area of the
    // coordinates is in grid coordinates, the origin added.
    P2D min, max;
    CoordManager* coords = CoordManager::instance();
    // With an origin of (3500000, 5400000), a lower corner of (-5000, -5000) becomes (3495000,
    // 5395000). If the view has no bounds, the extent keeps its former value, and the callers test
    // the eye against that.
    if (view_->getTerrainBounds(min, max))
        coords->extent3D = BBox2D(coords->origin3D + V2D(min.x, min.y), coords->origin3D + V2D(max.x, max.y));
}

// Pass true after a rebuild, when the paths must be tied to the new terrain, and false when only
// the vertical scale has changed and the terrain is the same.
void Win3D::refreshGeoObjects(bool lines) {
    const BBox3D& box3 = view_->terrainBox();
    const bool terrain = view_->terrainMediator() != nullptr;
    const BBox2D box(P2D(box3.min.x, box3.min.y), P2D(box3.max.x, box3.max.y));
    for (LCGeoObject* object : GeoObjectManager::instance()->allObjects()) {
        if (auto* poi = dynamic_cast<POI*>(object)) {
            // The position does not change; the call is made for the work the setter does with it.
            poi->setGeoPosition(poi->geoPosition());
        } else if (auto* path = dynamic_cast<Path*>(object)) {
            if (lines) {
                // Tiles noted for the former terrain are dropped before the path gets the new
                // tree. Without a terrain mediator there is no tree to set, and the path just goes
                // through update3D().
                path->clearChangedTiles();
                if (terrain) path->setTerrainTree(box, 10);
            }
            path->update3D(true);
        }
    }
}

void Win3D::slotSwitchProduct() {
    Product* product = Product::current();
    if (!product) return;
    dataSet_ = product->getCurrentDataSet3D();
    ConfigManager* config = ConfigManager::instance();
    config->setStartData(dataSet_);
    product->applyCurrentDataSet3D();
    // If the product has no such 3D data set, the old view and camera stay, but the feature layer
    // and the picture defaults below are still renewed.
    if (product->getDataSet3D(dataSet_) && display_) {
        rebuildView();
        CoordManager* coords = CoordManager::instance();
        Camera cam = display_->camera;
        // The conversion has to follow rebuildView(), so that the saved longitude and latitude
        // land in the new product's model coordinates.
        const P2D model = coords->convertGeoTo3D(savedLon_, savedLat_);
        P3D eye(model.x, model.y, savedHeight_);
        P3D poi = eye + savedView_;
        V3D up = cam.up;
        // The extent is in grid coordinates, so the origin is added for the test alone: eye (2000,
        // 3000) with origin (3500000, 5400000) is looked up as (3502000, 5403000). An eye outside
        // the new terrain is given up for the start view.
        const P2D absolute(eye.x + coords->origin3D.x, eye.y + coords->origin3D.y);
        if (coords->extent3D.contains(absolute))
            cam.setEyePOIUp(eye, poi, up);
        else
            setStartView(cam);
        display_->setCamera(cam);
        refreshGeoObjects(true);
        view_->createOverviewMap();
        view_->cameraChanged(display_->camera);
        // Showing or hiding here runs showEvent() or hideEvent(), which may emit
        // visibilityChanged().
        setVisible(product->isMode3D());
        view_->refreshView(true);
    }
    applyFeatureLayer();
    pictureFolder_ = Product::getDocumentsDir();
    pictureName_ = QStringLiteral("Karte3D");
}

void Win3D::slotSelectDatabasis(int index) {
    // There must be no early return between this and unsetWaitCursor(), or the wait cursor would
    // stay.
    setWaitCursor();
    Product* product = Product::current();
    if (index != dataSet_ && product && display_) {
        dataSet_ = index;
        product->setCurrentDataSet3D(index);
        if (product->getDataSet3D(index) && product->applyCurrentDataSet3D()) {
            CoordManager* coords = CoordManager::instance();
            // Origin and camera are copied by value before rebuildView(), because both are read
            // again from the same places after it.
            const P2D oldOrigin = coords->origin3D;
            const Camera old = display_->camera;
            rebuildView();
            const P2D origin = coords->origin3D;
            P3D eye = old.EyePos;
            const V3D offset = old.Poi - old.EyePos;
            const P2D absolute(eye.x + oldOrigin.x, eye.y + oldOrigin.y);
            if (coords->extent3D.contains(absolute)) {
                // Keeps the eye over the same ground point. An eye x of 1000 with an old origin of
                // 3500000 lies at 3501000; with a new origin of 3490000 it becomes 11000. The
                // height is not touched.
                eye.x = absolute.x - origin.x;
                eye.y = absolute.y - origin.y;
            } else {
                const BBox2D& area = coords->extent3D;
                // An eye outside the new area moves to its centre, less the origin: an area from
                // 3480000 to 3520000 with origin 3490000 gives 10000. Height and view direction
                // are kept, unlike in slotSwitchProduct(), which falls back to the start view.
                eye.x = (area.min.x + area.max.x) / 2 - origin.x;
                eye.y = (area.min.y + area.max.y) / 2 - origin.y;
            }
            Camera cam = display_->camera;
            cam.setEyePOIUp(eye, eye + offset, old.up);
            display_->setCamera(cam);
            refreshGeoObjects(true);
            view_->refreshView(true);
        }
    }
    unsetWaitCursor();
}

// ------------------------------------------------------------ camera moves

void Win3D::slotUpdate() { view_->updateView(); }

void Win3D::show2DPositionIn3D() {
    Viewer2D* view2D = Viewer2D::instance();
    WGlidora* view = WGlidora::instance();
    DispOpenGL* display = WGlidora::display3D();
    if (!view2D || !view || !display) return;
    const P3D pos2D = view2D->getCameraPosition();
    CoordManager* coords = CoordManager::instance();
    // The two views have separate map coordinates, so the position goes through longitude and
    // latitude as their common ground.
    const P2D geo = coords->convert2DToGeo(pos2D.x, pos2D.y, true);
    const P2D model = coords->convertGeoTo3D(geo.x, geo.y);
    Camera cam = display->camera;
    const V3D offset = cam.Poi - cam.EyePos;
    const P3D eye(model.x, model.y, std::trunc(cam.EyePos.z));
    cam.setEyePOIUp(eye, eye + offset, cam.up);
    display->setCamera(cam);
    view->updateView();
    view->cameraChanged(display->camera);
}

void Win3D::show3DPositionIn2D() {
    const DispOpenGL* display = WGlidora::display3D();
    if (!display) return;
    CoordManager* coords = CoordManager::instance();
    const P3D& eye = display->camera.EyePos;
    const P2D geo = coords->convert3DToGeo(eye.x, eye.y);
    const P2D p = coords->convertGeoTo2D(geo.x, geo.y, true);
    if (Viewer2D* view2D = Viewer2D::instance()) view2D->setQuadTreeFlag(1);
    show2DAround(p.x, p.y);
}

void Win3D::slot2D3D() { show2DPositionIn3D(); }

P2D Win3D::cameraPosition2D() const {
    // Without a display the result is (0, 0), which looks the same as a real position there.
    if (!display_) return P2D(0, 0);
    CoordManager* coords = CoordManager::instance();
    const P3D& eye = display_->camera.EyePos;
    const P2D geo = coords->convert3DToGeo(eye.x, eye.y);
    return coords->convertGeoTo2D(geo.x, geo.y, true);
}

void Win3D::slot3D2D() { show2DAround(cameraPosition2D().x, cameraPosition2D().y); }

void Win3D::slotBirdView() {
    view_->birdView();
    // birdView() has already moved the camera, so the viewer's camera is read only now. Without a
    // viewer the status text is left as it was.
    if (FlyPlaneViewer* viewer = view_->getViewer(); viewer && viewer->camera) {
        slotAktPosition(*viewer->camera);
        view_->cameraChanged(*viewer->camera);
    }
}

void Win3D::slotStraight() {
    view_->levelView();
    if (display_) slotAktPosition(display_->camera);
    if (FlyPlaneViewer* viewer = view_->getViewer(); viewer && viewer->camera)
        view_->cameraChanged(*viewer->camera);
}

// The start view of the settings, its point of interest one unit ahead of
// the eye like every camera of the view (the view fits its clip planes to
// that distance; a far point of interest would cut the near terrain off).
void Win3D::setStartView(Camera& cam) {
    const ConfigManager* config = ConfigManager::instance();
    const P3D eye = config->getStartEye(), poi = config->getStartPoi(), u = config->getStartUp();
    V3D d = poi - eye;
    // An eye at (0, 0, 1000) looking at (300, 400, 1000) has a distance of 500 and gets the
    // direction (0.6, 0.8, 0). The test avoids a division by zero when both points coincide.
    if (d.length() > 1e-9) d = d * (1.0 / d.length());
    cam.setEyePOIUp(eye, eye + d, V3D(u.x, u.y, u.z));
}

void Win3D::slotViewAll() {
    if (!display_) return;
    Camera cam = display_->camera;
    setStartView(cam);
    display_->setCamera(cam);
    slotAktPosition(display_->camera);
    if (FlyPlaneViewer* viewer = view_->getViewer(); viewer && viewer->camera)
        view_->cameraChanged(*viewer->camera);
    view_->updateView();
}

// A quarter turn about the up vector; the view keeps its tilt.
void Win3D::turn(bool left) {
    if (!display_) return;
    Camera cam = display_->camera;
    const V3D d = cam.Poi - cam.EyePos;
    // The cross product with the up vector points sideways, and the order of its operands picks
    // the side. With up (0, 0, 1) and direction (0, 0.8, -0.6), a left turn gives (-0.8, 0, 0) and
    // a right turn (0.8, 0, 0).
    const V3D c = left ? cam.up.cross(d) : d.cross(cam.up);
    // The old z is put back, because the cross product with a vertical up vector has none: the
    // left turn above ends at (-0.8, 0, -0.6), as steep as before. The product's own z is used
    // only below -0.9.
    const double z = c.z < -0.9 ? c.z : d.z;
    cam.setPOI(cam.EyePos + V3D(c.x, c.y, z));
    display_->setCamera(cam);
    view_->updateView();
    if (FlyPlaneViewer* viewer = view_->getViewer(); viewer && viewer->camera) {
        slotAktPosition(*viewer->camera);
        view_->cameraChanged(*viewer->camera);
    }
}

void Win3D::slotLeft() { turn(true); }

void Win3D::slotRight() { turn(false); }

// Plays a mouse drag to the viewer instead of computing a camera, so keys and mouse share the
// viewer's movement code. v holds the drag in x and y and the mode in z.
void Win3D::slotMoveCam(P3D v, int shift, int alt, int ctrl) {
    FlyPlaneViewer* viewer = view_->getViewer();
    if (!viewer || !viewer->camera) return;
    // Last and current cursor start at the same point, so no distance left from an earlier mouse
    // move enters this drag.
    viewer->lastX = viewer->cursorX = 100;
    viewer->lastY = viewer->cursorY = 100;
    viewer->mode = int(v.z);
    viewer->moveCursor(0, 0);
    // All three flags are written on each call, so Shift from one key move does not carry over to
    // the next.
    viewer->shiftHeld = shift;
    viewer->altHeld = alt;
    viewer->controlHeld = ctrl;
    viewer->update();
    // The actual drag: the step from the (0, 0) above to v, taken up by the second update().
    viewer->moveCursor(int(v.x), int(v.y));
    viewer->update();
    view_->updateView();
    slotAktPosition(*viewer->camera);
    if (display_) view_->cameraChanged(display_->camera);
}

// ------------------------------------------------------------ status line

void Win3D::slotAktPosition(Camera cam) {
    ConfigManager* config = ConfigManager::instance();
    const int height = heightReading(cam.EyePos.z, config->getScaleZ());
    CoordManager* coords = CoordManager::instance();
    const P2D geo = coords->convert3DToGeo(cam.EyePos.x, cam.EyePos.y);
    QString first, second;
    coords->formatCoordinates(geo.x, geo.y, first, second, false);
    // The two-string arg() fills %1 and %2 in one pass; the next arg() takes the lowest marker
    // left, %3.
    statusText_ = tr("Kameraposition (%1, %2), Höhe ca. %3 m über dem Meer.").arg(first, second).arg(height);
    updateDataLoadingLabel();
}

void Win3D::updateDataLoadingLabel() {
    const Product* product = Product::current();
    const bool control = product && product->getMissingDataControl3D();
    labels_.update(status, control, view_->needsRepaint(), view_->terrainMediator());
    // Without a timeout the message stays until another one replaces it.
    status->showMessage(statusText_);
}

void Win3D::hideStatusBar() { status->hide(); }

void Win3D::showStatusBar() { status->show(); }

// ------------------------------------------------------------ switches

void Win3D::setOverlaysVisible(bool on) {
    interactive_ = on;
    view_->setOverlaysVisible(on);
}

void Win3D::setPickMode(bool on) { view_->setPickMode(on); }

// Only hides the window: the view, its display and the camera live on for the next show.
void Win3D::slotClose() { hide(); }

void Win3D::slotFog(bool on) { view_->setFog(on); }

void Win3D::slotGreen() { qDebug("Win3D::slotGreen() not yet implemented!"); }

void Win3D::slotMap() { qDebug("Win3D::slotMap() not yet implemented!"); }

void Win3D::slotCamWin(bool on) {
    if (MainWindowAccess* main = MainWindowAccess::current()) main->showCameraWindow(on);
}

void Win3D::slotLight(bool on) {
    if (MainWindowAccess* main = MainWindowAccess::current()) main->showLightWindow(on);
}

void Win3D::slotPathActive(bool on) { AFlight->setEnabled(on); }

void Win3D::slotApplyOptions() {
    ConfigManager* config = ConfigManager::instance();
    view_->setTrilinear(config->getTrilinear() != 0);
    const bool mip = config->getMipmapping() != 0;
    // Mipmapping is touched only on a real change. The context must be current first, since
    // texture settings belong to OpenGL state.
    if (mip != view_->mipMapping()) {
        view_->makeCurrent();
        view_->setMipMapping(mip);
        CTextureManager::instance()->setMipmappingAll(mip);
        view_->applyMipMapping();
    }
    view_->setVerticalScale(WGlidora::verticalScaleFactor(config->getScaleZ()));
    // Comes after setVerticalScale(), so the objects are updated with the new scale, and before
    // the signal, so receivers find them already updated.
    refreshGeoObjects(false);
    emit sigElevationChanged();
    view_->updateView();
    if (display_) view_->cameraChanged(display_->camera);
}

void Win3D::slotOpenPopupMenu() {
    // popup() wants global coordinates, which QCursor::pos() delivers, and returns at once instead
    // of waiting for a choice.
    if (interactive_) popup_->popup(QCursor::pos());
}

// ------------------------------------------------------------ pictures

QImage Win3D::captureView() {
    // slotPrint() tests for this null image and then opens no dialog.
    if (!display_) return QImage();
    return viewpictures::render3DView(view_, display_, 0, 0, this, kContext);
}

QPixmap Win3D::stampedPicture() { return viewpictures::stamped(captureView(), 2); }

void Win3D::slotCopy() {
    // Hands over a callback, not a finished picture, so the view is rendered only when the helper
    // asks for it.
    viewpictures::copyToClipboard(this, kContext, [this] { return stampedPicture(); });
}

void Win3D::slotSave() {
    viewpictures::saveWithDialog(this, kContext, pictureFolder_, pictureName_,
                                 [this] { return stampedPicture(); });
}

void Win3D::slotPrint() {
    const QImage image = captureView();
    const viewpictures::PrintDialog& dialog = viewpictures::printDialog();
    // The dialog stamps the attribution itself.
    if (dialog.openForImage && !image.isNull()) dialog.openForImage(image, true);
}

// ------------------------------------------------------------ events

void Win3D::keyPressEvent(QKeyEvent* e) {
    // The event is not ignored, so it counts as handled and the key does not travel on to the
    // parent while interaction is off.
    if (!interactive_) return;
    if (e->key() == Qt::Key_Escape) {
        e->ignore();
        QCoreApplication::sendEvent(view_, e);
        return;
    }
    if (e->key() == Qt::Key_Delete) {
        e->ignore();
        if (MainWindowAccess* main = MainWindowAccess::current())
            QCoreApplication::sendEvent(main->mainWidget(), e);
        return;
    }
    KeyMove move;
    if (keyMove(e->key(), e->modifiers(), &move)) {
        slotMoveCam(move.drag, move.shift, move.alt, move.ctrl);
        e->accept();
        return;
    }
    // The base class ignores keys it has no use for, which lets the parent widget have them.
    QMainWindow::keyPressEvent(e);
}

// An ignored wheel event is passed on to the parent widget.
void Win3D::wheelEvent(QWheelEvent* e) { e->ignore(); }

void Win3D::showEvent(QShowEvent* e) {
    // Qt also sends show and hide events when the window system restores or minimises a window, so
    // the signal does not come from show() and hide() calls alone.
    if (reportVisibility_) emit visibilityChanged(true);
    // Applied on each show and not just once in the constructor, so a rule that has changed
    // meanwhile reaches the three actions the next time the window appears.
    viewpictures::applyCommandRule(kContext,
                                   {{APrint, "Drucken (Strg+P)", "Druck deaktiviert."},
                                    {ACopy, "In Zwischenablage kopieren (Strg+C)", "Ablage deaktiviert."},
                                    {ASave, "Als Bilddatei speichern (F8)", "Speichern deaktiviert."}});
    QMainWindow::showEvent(e);
}

void Win3D::hideEvent(QHideEvent* e) {
    if (reportVisibility_) emit visibilityChanged(false);
    QMainWindow::hideEvent(e);
}
