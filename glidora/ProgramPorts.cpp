/*
 * Connects the abstract ports of the start-up, the idle tick and the options dialog to the real
 * windows, views and engines. Small adapters, owned together by the start-up object, are handed to
 * SystemPorts so that the product layer can reach the same objects during a product switch.
 * Registration comes in stages: geo objects, heights and routing at construction, features once
 * their database is opened, the main window and its views when the window is created. Most calls
 * look their target up through its instance() function at the moment of the call, and calls into
 * the main window or the 2D view check for null first where those may not exist yet.
 */
#include "glidora/ProgramPorts.h"

#include "LCGeoObj/GeoObjectManager.h"
#include "LCGeoObj/SignPicture.h"
#include "app/Prompt.h"
#include "app/mapservices/DunmereHelper.h"
#include "app/startup/LCApplication.h"
#include "features/FeatureDesignManager.h"
#include "features/FeatureManager.h"
#include "gui/Features/WinOsmTour.h"
#include "gui/ObjectManager/WinObject.h"
#include "gui/Services/WinCloudLogin.h"
#include "gui/Views/Win2D.h"
#include "gui/Views/Win3D.h"
#include "gui/TiravelGUI/WinBrevant.h"
#include "gui/Views/Viewer2D.h"
#include "render/DispOpenGL.h"
#include "render/Material.h"
#include "render/overlay/CoordGrid.h"
#include "render/overlay/ScaleInfo.h"
#include "render/search/SearchMarkManager.h"
#include "routing/RoutingEngine.h"
#include "search/SearchEngineV6.h"
#include "services/CloudConnection.h"
#include "terrain/files/FileManager.h"
#include "terrain/height/HeightModel.h"
#include "terrain/height/HeightModelAdapter.h"
#include "terrain/lod/QuadTreeMediator.h"
#include "terrain/pictures/Scramblers.h"
#include "terrain/pictures/TileFiles.h"
#include "terrain/texture/TextureManager.h"
#include "tiles/BundleOutlines.h"
#include "tiles/DrawingTileService.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QCursor>
#include <QGroupBox>
#include <QGuiApplication>
#include <QIcon>
#include <QProgressDialog>
#include <QScreen>

// --- The product layer's ports over the real objects -----------------------------

namespace {

// Looks the window up at each call and keeps no pointer, so a call without a main window does
// nothing.
struct MainWindowAdapter : MainWindowPort {
    void slotApplyOptions() override {
        if (WinBrevant* w = WinBrevant::instance()) w->slotApplyOptions();
    }
};

// The product switch hands the routing controller the new product's marker
// look: pictures, where a flag stands on its point, size and labels.
struct RoutingAdapter : RoutingPort {
    void setMarkerPath(const QString& folder) override { RoutingEngine::instance()->setMarkerPath(folder); }
    void setMarkerOffset(double x, double y) override { RoutingEngine::instance()->setMarkerOffset(V2D(x, y)); }
    void setMarkerSize(double size) override { RoutingEngine::instance()->markerSize = size; }
    void setLabelFontSize(int size) override { RoutingEngine::instance()->markerFontSize = size; }
    void setLabelRect(int x, int y, int width, int height) override {
        // The rectangle is written in place into the engine's array in the order x, y, width,
        // height. For (2, 4, 30, 12) the third entry is the width 30, not the right edge 32.
        // startRouting fills the same array in the same order, so both places must change
        // together.
        std::int32_t* r = RoutingEngine::instance()->markerTextRect;
        r[0] = x;
        r[1] = y;
        r[2] = width;
        r[3] = height;
    }
    void setUseStreetType(bool use) override { RoutingEngine::instance()->setUseStreetType(use); }
};

// The busy indicator of online routing: a window-modal progress dialog
// without percentage over the active window.
class RoutingProgressDialog : public RoutingProgress {
public:
    // Minimum and maximum are both 0, which makes QProgressDialog show a busy bar instead of a
    // percentage. The dialog is a member, so it disappears when the routing code destroys this
    // object.
    RoutingProgressDialog()
        : dialog_(QCoreApplication::translate("QApplication", "Route wird berechnet"),
                  QCoreApplication::translate("QApplication", "Abbrechen"), 0, 0,
                  QApplication::activeWindow(), Qt::WindowStaysOnTopHint) {
        dialog_.setWindowModality(Qt::WindowModal);
        dialog_.show();
    }
    // This reports that the user pressed the button and stops nothing by itself; the routing code
    // has to ask for it while it works.
    bool wasCancelled() override { return dialog_.wasCanceled(); }

private:
    QProgressDialog dialog_;
};

// Works on whatever mediator was set last and does not check it for null. Viewer2DAdapter sets it
// and hands this object out only when there is one.
struct QuadTreeAdapter : QuadTreeMediatorPort {
    QuadTreeMediator* mediator = nullptr;
    void extendModelBBox(const BBox2D& box) override {
        // The box is enlarged in a local copy, so the change reaches the mediator only through the
        // setter below. The model box and the general box are kept apart, and extending one leaves
        // the other as it was.
        BBox2D b = mediator->getModelBBox2D();
        b.add(box);
        mediator->setModelBBox(b);
    }
    void extendBBox(const BBox2D& box) override {
        BBox2D b = mediator->getBBox();
        b.add(box);
        mediator->setBBox(b);
    }
    void releaseTextures() override { mediator->releaseTextures(); }
    void deleteSubtrees() override { mediator->deleteSubtrees(); }
};

// Gives access to the quad tree of the 2D view that exists at the time of the call.
struct Viewer2DAdapter : Viewer2DPort {
    QuadTreeAdapter quadtree;
    QuadTreeMediatorPort* getQuadTreeMediator() override {
        Viewer2D* view = Viewer2D::instance();
        // The mediator is fetched anew each time, because the view may appear or go between calls.
        // The same adapter object is returned every time, so a caller should ask again and test
        // for null: after a call that finds no view, a pointer kept from before leads to an
        // adapter without a mediator.
        quadtree.mediator = view ? view->quadTreeMediator() : nullptr;
        return quadtree.mediator ? &quadtree : nullptr;
    }
};

struct GeoObjectAdapter : GeoObjectPort {
    void updateProjection() override { GeoObjectManager::instance()->updateProjection(); }
};

// The product switch takes the vector layer, the search engines and the
// router over to the new product's feature data.
struct FeatureAdapter : FeaturePort {
    void reload() override { FeatureManager::instance()->reload(); }
};

}  // namespace

// Holds the adapters whose addresses are given to SystemPorts, so they have to stay in place as
// long as they are registered. The heights adapter is bound to the height model as soon as this
// struct is built, which is already in the constructor of ProgramStartPorts. The others find their
// engine or window when called.
struct ProgramStartPorts::Adapters {
    MainWindowAdapter main;
    Viewer2DAdapter viewer2D;
    GeoObjectAdapter geo;
    HeightModelAdapter heights{HeightModel::instance()};
    RoutingAdapter routing;
    FeatureAdapter features;
    ProgramOptionsPorts options;
};

// Registers just the ports that need no window and no open feature database. The main window, the
// 2D and 3D views and the features follow in createMainWindow and startFeatures.
ProgramStartPorts::ProgramStartPorts() : adapters_(std::make_unique<Adapters>()) {
    // Before the products register their map services.
    installDrawingTileService();
    SystemPorts::setGeoObjects(&adapters_->geo);
    SystemPorts::setHeightModel(&adapters_->heights);
    SystemPorts::setRouting(&adapters_->routing);
}

// Every port is taken back here, because the adapters are destroyed right after this body and
// SystemPorts would otherwise keep pointers to freed objects. An adapter registered elsewhere in
// this class needs its line here too.
ProgramStartPorts::~ProgramStartPorts() {
    SystemPorts::setMainWindow(nullptr);
    SystemPorts::setViewer2D(nullptr);
    SystemPorts::setGeoObjects(nullptr);
    SystemPorts::setHeightModel(nullptr);
    SystemPorts::setRouting(nullptr);
    SystemPorts::setFeatures(nullptr);
    SystemPorts::setView3D(nullptr);
}

// When the service library cannot be initialised, the function returns before the outline source
// and the clean-up routine are installed, so no shutdown is run for a library that never started.
bool ProgramStartPorts::initBackend(const QByteArray& userConfigFolderUtf8) {
    // The cloud connection carries the service library's web requests.
    if (!DunmereHelper::init(userConfigFolderUtf8.toStdString(), CloudConnection::instance())) return false;
    installBundleOutlineSource();
    // The databases are closed when the application object goes, once the
    // library's requests still running on the connection's workers ended.
    if (QCoreApplication::instance())
        qAddPostRoutine([] {
            // qAddPostRoutine takes a plain function pointer, so the lambda may not capture
            // anything and reaches the connection through its instance. Without an application
            // object the routine is not registered at all.
            CloudConnection::instance()->finishWorkers();
            DunmereHelper::shutdown();
        });
    return true;
}

void ProgramStartPorts::setCloudLogin(const QString& email, const QString& password) {
    CloudConnection* cloud = CloudConnection::instance();
    cloud->setEmail(email);
    cloud->setPassword(password);
}

// The same options object also serves the main window's view ports, so the dialog and the stop
// sequence read the cameras through one implementation.
OptionsPorts& ProgramStartPorts::optionsPorts() { return adapters_->options; }

// --- Platform and engines -----------------------------------------------------

void ProgramStartPorts::installTiffWarningHandler() { silenceTiffWarnings(); }

// The leading :: selects the free function; without it the method would call itself forever. The
// cast widens before the value becomes signed, so a budget of 3 GiB (3221225472 bytes) stays
// positive, where a 32-bit signed number would turn negative.
void ProgramStartPorts::setTextureMemoryBudget(quint32 bytes) { ::setTextureMemoryBudget(int64_t(bytes)); }

// The order of the arguments changes here: build takes the size first and the seed second. A
// negative seed wraps around to unsigned, so -1 becomes 4294967295.
void ProgramStartPorts::buildTilePermutations(int seed, int size) {
    RowPermutation::build(size, static_cast<uint32_t>(seed));
}

void ProgramStartPorts::setRasterCacheConfig(int key, long value) {
    // Key 2 is the cache size; key 1 (caching on) is how the raster layer
    // always works.
    if (key == 2) setEcwCacheSize(value);
}

double ProgramStartPorts::openGLVersion() { return getOpenGLVersion(); }

// The returned objects are not used; the calls are made so that both overlays exist from here on.
void ProgramStartPorts::createOverlays() {
    ScaleInfo::instance();
    CoordGrid::instance();
}

void ProgramStartPorts::setPictureSignTextureSize(int size) { setSignTextureSize(size); }

// The order of the steps matters. Language and category names are set before the configuration is
// read, the search hooks are in place before the database opens, and the features port is
// registered last, so a product switch cannot reload features that were never opened.
void ProgramStartPorts::startFeatures(int language, bool keepCategoryNames) {
    FeatureManager* features = FeatureManager::instance();
    // A negative language means none was given, and the manager then keeps the one it has.
    if (language >= 0) features->setLanguage(language);
    features->setCategoryNamesRead(keepCategoryNames);
    features->readConfig(QStringLiteral("features/features.cfg"));
    // The search engines start once the database is open and stop before
    // a product switch closes it.
    search::installServiceHooks(features);
    features->openDatabase();
    // From now on a product switch reloads them.
    SystemPorts::setFeatures(&adapters_->features);
    // The search marks draw points of interest with the features' icons.
    SearchMarkManager::setPoiDesignSource([](int subType) -> const marks::FeaturePOIDesign* {
        // The design is looked up at each request and not stored here, so a mark gets the design
        // that the manager holds at that time.
        return FeatureDesignManager::instance()->poiDesign(subType);
    });
}

// Sets the same marker values that RoutingAdapter changes on a product switch, so a new marker
// setting usually belongs in both places. Local routing is initialised after the look and the
// street type setting are in place.
void ProgramStartPorts::startRouting(const RoutingStart& start) {
    RoutingEngine* routing = RoutingEngine::instance();
    routing->setMarkerPath(start.markerPath);
    routing->markerSize = start.markerSize;
    routing->setMarkerOffset(V2D(start.markerOffset.x, start.markerOffset.y));
    routing->markerFontSize = start.fontSize;
    routing->markerTextRect[0] = start.fontRectX;
    routing->markerTextRect[1] = start.fontRectY;
    routing->markerTextRect[2] = start.fontRectWidth;
    routing->markerTextRect[3] = start.fontRectHeight;
    routing->setUseStreetType(start.useStreetType);
    routing->initLocalRouting();
    // A product switch detaches the router before the database closes and
    // loads it again afterwards.
    routing->installServiceHooks();
    // The factory builds a new dialog for each call and passes its ownership to the caller; the
    // dialog shows itself in its constructor.
    routing->setProgressFactory([] { return std::make_unique<RoutingProgressDialog>(); });
}

void ProgramStartPorts::createFlagPoints() { RoutingEngine::instance()->createFlagPois(); }

// --- Main window and views ------------------------------------------------------

bool ProgramStartPorts::createMainWindow(const QString& title, const QString& config3D,
                                         const QString& baseFolder, bool* openGLFeatures) {
    (void)openGLFeatures;  // the windows ask OpenGlInit themselves
    // Later methods such as loadWindowLayout, disableLookGroups and loadProject use window_
    // without a null check, so this function has to run before them. The static helpers go through
    // WinBrevant::instance() instead and return null while there is no window.
    window_ = new WinBrevant(title, config3D, baseFolder);
    window_->setFocusPolicy(Qt::ClickFocus);
    QPixmap logo(QStringLiteral(":/Tiravel_Icons/Tiravel_Icons/lc_logo_32px.png"));
    window_->setIcon(logo);
    // The window ports are registered only now that the window exists, and before the options
    // dialog and the medium signals are connected.
    SystemPorts::setMainWindow(&adapters_->main);
    SystemPorts::setViewer2D(&adapters_->viewer2D);
    install3DPorts();
    if (WinOptions* options = window_->optionsDialog()) options->setPorts(&adapters_->options);
    // With an application object of another type the cast gives null; the window then works
    // without hearing about inserted or removed media.
    if (auto* app = qobject_cast<LCApplication*>(QCoreApplication::instance())) {
        QObject::connect(app, &LCApplication::sigMediumInserted, window_, &WinBrevant::slotMediumInserted);
        QObject::connect(app, &LCApplication::sigMediumRemoved, window_, &WinBrevant::slotMediumRemoved);
    }
    // The stop sequence (closing the window, "Beenden") stores the start
    // views from the real cameras and ends through this port.
    window_->setViewPorts(&adapters_->options);
    // The lambda keeps this pointer, so the ports object has to live for as long as the window can
    // end the program.
    WinBrevant::setExitFunction([this](int code) { exitProcess(code); });
    return true;
}

QWidget* ProgramStartPorts::mainWidget() { return window_; }

Win2D* ProgramStartPorts::win2D() {
    WinBrevant* w = WinBrevant::instance();
    return w ? w->win2D() : nullptr;
}

Viewer2D* ProgramStartPorts::view2D() { return Viewer2D::instance(); }

HeightUnderCursor* ProgramStartPorts::heightUnderCursor() {
    Win2D* w = win2D();
    return w ? &w->heightUnderCursor() : nullptr;
}

void ProgramStartPorts::loadWindowLayout() {
    // Whether a stored layout was applied is read from the window itself: if it is still hidden
    // after this call, the default layout below is used.
    window_->slotLoadWins();
    // Without a stored layout the window comes up maximized with both view
    // windows shown in their frames, as the default layout has it (also
    // where no window manager maximizes it).
    if (!window_->isVisible()) {
        if (const QScreen* screen = QGuiApplication::primaryScreen())
            window_->setGeometry(screen->availableGeometry());
        // A view without a parent widget is left out, since show() would open it as a separate
        // top-level window. The views are shown while the main window is still hidden, so they
        // appear together with it.
        for (QWidget* view :
             {static_cast<QWidget*>(window_->win2D()), static_cast<QWidget*>(window_->win3D())})
            if (view && view->parentWidget()) view->show();
        window_->showMaximized();
    }
}

void ProgramStartPorts::disableLookGroups(const QString& toolTip) {
    // Either group may be missing and is then skipped.
    for (QGroupBox* group : {window_->printGroup(), window_->exportGroup()}) {
        if (!group) continue;
        group->setEnabled(false);
        group->setToolTip(toolTip);
    }
}

void ProgramStartPorts::connectProductSwitch() { window_->connectProductSwitch(); }

// Does nothing before the 2D view exists, so a start position given too early is lost, not stored
// for later.
void ProgramStartPorts::move2DCamera(double x, double y, double z) {
    if (Viewer2D* view = view2D()) view->setCameraPosition(P3D(x, y, z));
}

void ProgramStartPorts::slotVantaPulsor() { window_->slotVantaPulsor(); }
void ProgramStartPorts::slotPavorin2() { window_->slotPavorin2(); }
void ProgramStartPorts::loadProject(const QString& file) { window_->loadProject(file); }
void ProgramStartPorts::importFile(const QString& file) { window_->importFile(file); }

// --- Idle tick: engines, geo objects and the 2D side ------------------------------

bool ProgramIdlePorts::loadHeightModel(const std::string& basePath, const std::string& descriptor) {
    HeightModel* model = HeightModel::instance();
    // The base path is set before the descriptor is read and stays set even if reading fails.
    model->setBasePath(basePath);
    return model->readDescriptor(descriptor);
}

double ProgramIdlePorts::heightAt(double x, double y) {
    return HeightModel::instance()->getHeight(P2D(x, y));
}

// The instances are not used here; asking for them makes sure that they exist before the rest of
// the tick works with them.
void ProgramIdlePorts::ensureEngines() {
    MaterialManager::instance();
    CTextureManager::instance();
    GeoObjectManager::instance();
}

// Reading and clearing are separate calls, so the tick decides when a change counts as handled.
// The 2D and 3D flags are independent: clearing one leaves the other view's redraw pending.
bool ProgramIdlePorts::geoChanged3D() { return GeoObjectManager::instance()->redraw3D; }
void ProgramIdlePorts::clearGeoChanged3D() { GeoObjectManager::instance()->redraw3D = false; }
bool ProgramIdlePorts::geoChanged2D() { return GeoObjectManager::instance()->redraw2D; }
void ProgramIdlePorts::clearGeoChanged2D() { GeoObjectManager::instance()->redraw2D = false; }
bool ProgramIdlePorts::updatePathSegments() { return GeoObjectManager::instance()->updatePathSegments(); }

bool ProgramIdlePorts::hasMainWindow() { return WinBrevant::instance() != nullptr; }

void ProgramIdlePorts::selectObjectsOfSelectedItems() {
    if (WinBrevant* w = WinBrevant::instance())
        if (WinObject* objects = w->objectManager()) objects->objectTree->selectObjectsOfSelectedItems();
}

void ProgramIdlePorts::updateStatusText2D() {
    if (Win2D* w = ProgramStartPorts::win2D()) w->updateStatusText();
}

// Without a 2D view the answer is false, so a missing view never asks for a frame.
bool ProgramIdlePorts::needsRepaint2D() {
    Viewer2D* view = ProgramStartPorts::view2D();
    return view && view->needsRepaint();
}

// Cells still loading: the feature layer asks for the next frame.
bool ProgramIdlePorts::featuresNeedRedraw() { return FeatureManager::instance()->needsRedraw(); }

// The OSM route tree follows the 2D view.
void ProgramIdlePorts::osmIdleUpdate() { WinOsmTour::idleUpdateAll(); }

void ProgramIdlePorts::processPaint2D() {
    if (Viewer2D* view = ProgramStartPorts::view2D()) view->slotProcessPaintGL();
}

void ProgramIdlePorts::updateDataLoadingLabel2D() {
    if (Win2D* w = ProgramStartPorts::win2D()) w->updateDataLoadingLabel();
}

void ProgramIdlePorts::notifyRegionChanged2D() {
    if (Viewer2D* view = ProgramStartPorts::view2D()) view->notifyRegionChanged();
}

void ProgramIdlePorts::updateOverlayRegion2D() {
    if (Viewer2D* view = ProgramStartPorts::view2D()) view->updateOverlayRegion();
}

// --- Options dialog -------------------------------------------------------------------

bool ProgramOptionsPorts::cameraPosition2D(P3D& position) {
    Viewer2D* view = ProgramStartPorts::view2D();
    // On false the caller's position is left untouched and must not be taken for a camera
    // position.
    if (!view) return false;
    position = view->getCameraPosition();
    return true;
}

// Qt keeps override cursors on a stack, so each call needs one matching unsetWaitCursor, also on
// early returns. After two calls and one unset the wait cursor is still shown.
void ProgramOptionsPorts::setWaitCursor() { QApplication::setOverrideCursor(QCursor(Qt::WaitCursor)); }
void ProgramOptionsPorts::unsetWaitCursor() { QApplication::restoreOverrideCursor(); }

void ProgramOptionsPorts::clearProjectFolderFlag() {
    if (WinBrevant* w = WinBrevant::instance()) w->clearProjectFolderFlag();
}

void ProgramOptionsPorts::switchOffCloudConnection() {
    // Unchecking the button runs its "off" branch.
    if (WinBrevant* w = WinBrevant::instance()) w->tb_transfer_online_cloud->setChecked(false);
}

// Without a main window the result is Rejected, the same as when the user cancels the dialog.
int ProgramOptionsPorts::execCloudLogin() {
    WinBrevant* w = WinBrevant::instance();
    return w ? Prompt::exec(*w->cloudLoginDialog()) : int(QDialog::Rejected);
}

void ProgramOptionsPorts::reloadCloudLogin() {
    if (WinBrevant* w = WinBrevant::instance()) w->cloudLoginDialog()->loadSettings();
}

// This clears the login held by the connection and does not touch the fields of the login dialog;
// reloadCloudLogin refreshes those from the settings.
void ProgramOptionsPorts::clearCloudConnectionLogin() { CloudConnection::instance()->clearLogin(); }

// False means that there is no 2D view and nothing was cleared.
bool ProgramOptionsPorts::clearPhotoCache() {
    Viewer2D* view = ProgramStartPorts::view2D();
    if (!view) return false;
    view->clearPhotoCache();
    return true;
}
