/*
 * Runs the 2D map window around one Viewer2D, view_: actions and keys end in calls on it, mostly
 * followed by slotProcessPaintGL to show the result. Line editing goes to the shared PathEditLogic
 * instead, which answers through slotPathLogicUpdate. tool_ holds the chosen tool, and
 * updateToolActions mirrors it into the checkable actions. Map data comes from the current
 * Product, which may be null; a switch of product takes two calls, slotPreSwitchProduct under the
 * old one and slotSwitchProduct under the new one. Copy, save and print share renderToImage, whose
 * null image means failure.
 */
#include "gui/Views/Win2D.h"

#include "gui/Profile/WinProfile.h"

#include <QApplication>
#include <QDir>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFileInfo>
#include <QKeyEvent>
#include <QLabel>
#include <QMimeData>
#include <QPainter>
#include <QPixmap>
#include <QScopedValueRollback>

#include <algorithm>

#include "LCGeoObj/GeoObjectManager.h"
#include "LCGeoObj/POI.h"
#include "LCGeoObj/Path.h"
#include "LCGeoObj/PathEditLogic.h"
#include "app/ConfigManager.h"
#include "app/Product.h"
#include "coords/CoordManager.h"
#include "gui/Widgets/GuiHelpers.h"
#include "gui/Views/ViewPictures.h"
#include "gui/Views/Win3D.h"
#include "gui/Widgets/MainWindowAccess.h"
#include "gui/Views/WinLinePOIConnect.h"
#include "gui/Views/Viewer2D.h"
#include "photos/Diashow.h"
#include "render/DispOpenGL.h"
#include "render/RenderTexture.h"
#include "render/TrAction.h"
#include "terrain/lod/QuadTreeMediator.h"

void Win2D::setForceRenderTargetFailure(bool on) { viewpictures::setForceTargetFailure(on); }

void Win2D::setOpenGLFacts(std::function<bool()> loaderOk, std::function<double()> version) {
    viewpictures::setOpenGLFacts(std::move(loaderOk), std::move(version));
}

Win2D::Win2D(QWidget* parent, Qt::WindowFlags flags) : QMainWindow(parent, flags) {
    saveFolder_ = Product::getDocumentsDir();
    setupUi(this);
    // The slots are connected before view_ is created further down. Several of them, such as
    // slotScaleBar and slotUpdate, use view_ without a check, so no action may fire before that.
    connect(A2D3D, &QAction::triggered, this, &Win2D::slot2D3D);
    connect(A3D2D, &QAction::triggered, this, &Win2D::slot3D2D);
    connect(AClose, &QAction::triggered, this, &Win2D::slotClose);
    connect(ACopy, &QAction::triggered, this, &Win2D::slotCopy);
    connect(APrint, &QAction::triggered, this, &Win2D::slotPrint);
    connect(APrinterSetup, &QAction::triggered, this, &Win2D::slotPrinterSetup);
    connect(ASave, &QAction::triggered, this, &Win2D::slotSave);
    connect(AViewAll, &QAction::triggered, this, &Win2D::slotViewAll);
    connect(APrintLine, &QAction::triggered, this, &Win2D::slotPrintLine);
    connect(actionZoomOnSelection, &QAction::triggered, this, &Win2D::slotZoomOnSelection);
    connect(AScaleBar, &QAction::toggled, this, &Win2D::slotScaleBar);
    connect(AShowGrid, &QAction::toggled, this, &Win2D::slotShowGrid);
    connect(AZoom, &QAction::toggled, this, &Win2D::slotZoom);
    connect(APan, &QAction::toggled, this, &Win2D::slotMove);
    connect(ASelect, &QAction::toggled, this, &Win2D::slotSelect);
    connect(ADistance, &QAction::toggled, this, &Win2D::slotDistance);
    connect(AArea, &QAction::toggled, this, &Win2D::slotArea);
    connect(AZoomOut, &QAction::toggled, this, &Win2D::slotZoomOut);
    // The editing actions go straight to the shared logic and not through this window. Their
    // enabled and checked states come back with signalUpdate.
    PathEditLogic* logic = PathEditLogic::instance();
    connect(actionAddPointAfterCurrentPos, &QAction::toggled, logic,
            &PathEditLogic::slotAddPointAfterCurrent);
    connect(actionAddPointAtBegin, &QAction::toggled, logic, &PathEditLogic::slotAddPointAtBegin);
    connect(actionAddPointAtEnd, &QAction::toggled, logic, &PathEditLogic::slotAddPointAtEnd);
    connect(actionAddPointBeforeCurrentPos, &QAction::toggled, logic,
            &PathEditLogic::slotAddPointBeforeCurrent);
    connect(actionDelPoint, &QAction::triggered, logic, &PathEditLogic::slotDeleteCurrent);
    connect(actionReverseLine, &QAction::triggered, logic, &PathEditLogic::slotReversePath);
    connect(actionSplittLine, &QAction::triggered, logic, &PathEditLogic::slotSplitPath);
    connect(actionSetBridge, &QAction::triggered, logic, &PathEditLogic::slotSetBridge);
    connect(actionDelBridge, &QAction::triggered, logic, &PathEditLogic::slotDelBridge);
    connect(logic, &PathEditLogic::signalUpdate, this, &Win2D::slotPathLogicUpdate);
    connect(actionSetRoutingStart, &QAction::toggled, this, &Win2D::slotSetRoutingStart);
    connect(actionSetRoutingEnd, &QAction::toggled, this, &Win2D::slotSetRoutingEnd);
    connect(actionAddRoutingPoint, &QAction::toggled, this, &Win2D::slotAddRoutingPoint);
    connect(actionRoundTrip, &QAction::toggled, this, &Win2D::slotRoundTrip);
    connect(actionEndRouting, &QAction::triggered, this, &Win2D::slotEndRouting);
    connect(actionShowPhotoLayer, &QAction::toggled, this, &Win2D::slotPhotolayer);

    setFocusPolicy(Qt::StrongFocus);
    AProfile->setEnabled(true);
    interactive_ = true;

    Product* product = Product::current();
    // The data set must be applied before the box is read and the view is built from it.
    if (product) {
        ConfigManager::instance()->setStartData2D(product->getCurrentDataSet2D());
        dataSetCount_ = product->getNumDataSets2D();
        product->applyCurrentDataSet2D();
    }
    // Without a product the view still needs a box, so it gets a small fixed one.
    const BBox3D box = product ? Viewer2D::modelBoxOf(*product) : BBox3D(P3D(0, 0, 10), P3D(1, 1, 100));
    view_ = new Viewer2D(this, "Viewer2D", box);
    applyDataSet(true);
    setCentralWidget(view_);
    widget = view_;

    connect(view_, &Viewer2D::sigMapMouseEvent, this, &Win2D::slotMapMouseEvent);
    if (MainWindowAccess* main = MainWindowAccess::current())
        main->onSelectedDrawables2D(this, [this](std::vector<DrawableObject*> drawables) {
            slotGetSelectedDrawables2D(std::move(drawables));
        });
    connect(view_, &Viewer2D::sigSwitchGlobalProduct, this, &Win2D::sigSwitchGlobalProduct);
    connect(AProfile, &QAction::triggered, this, &Win2D::slotWinProfile);
    WinProfile::instance()->setWindowIcon(
        QIcon(QStringLiteral(":/Tiravel_Icons/Tiravel_Icons/hoehenprofil.png")));

    setTool(-1, 0);
    setAcceptDrops(true);
    view_->slotCanEmitSignals(true);
    applyMarkerImages();
    // This replaces the policy set above: from here on the window takes the keyboard by a click,
    // not by the Tab key.
    setFocusPolicy(Qt::ClickFocus);
    for (QAction* a : {actionDelPoint, actionAddPointAfterCurrentPos, actionAddPointBeforeCurrentPos,
                       actionAddPointAtBegin, actionAddPointAtEnd, actionReverseLine, actionSplittLine,
                       actionSetBridge, actionDelBridge}) {
        // The editing actions are visible but disabled until slotPathLogicUpdate finds an unlocked
        // line or area selected.
        a->setVisible(true);
        a->setEnabled(false);
    }
    connect(&blinkTimer_, &QTimer::timeout, this, &Win2D::slotBlinkData);
    // Each tick flips the colour once, so a full blink takes two seconds.
    blinkTimer_.start(1000);
    actionRoundTrip->setVisible(false);
    const bool photos = product && product->hasPhotoLayer();
    actionShowPhotoLayer->setVisible(photos);
    actionShowPhotoLayer->setEnabled(photos);
    actionDia->setVisible(false);
    // Has to follow the loop above, which makes the two bridge actions visible along with the
    // others.
    actionSetBridge->setVisible(false);
    actionDelBridge->setVisible(false);
}

Win2D::~Win2D() = default;

void Win2D::applyDataSet(bool resetView) {
    const Product* product = Product::current();
    if (!product) return;
    // The byte array is a named variable because setMapFile gets a pointer into it, which must
    // stay valid during the call.
    const QByteArray map =
        (product->getDataFolder2D() + QString::fromLocal8Bit(product->getMapFile2D())).toLocal8Bit();
    view_->setMapFile(map.constData(), product->getCoordLUX(), product->getCoordLUY(), product->getCoordROX(),
                      product->getCoordROY(), resetView);
    view_->setMetersPerPixel(product->getMetersPerPixel2D());
}

void Win2D::applyMarkerImages() {
    const QByteArray gps = programDataFile(QStringLiteral("gps_tex.tif")).toLocal8Bit();
    const QByteArray camera = programDataFile(QStringLiteral("camera_tex.tif")).toLocal8Bit();
    // An empty path goes on as a null pointer and not as an empty name.
    view_->setGpsMarkerImage(gps.isEmpty() ? nullptr : gps.constData());
    view_->setCameraMarkerImage(camera.isEmpty() ? nullptr : camera.constData());
}

// ------------------------------------------------------------ tools

void Win2D::setTool(int tool, int mode) {
    // tool_ has to be set before updateToolActions reads it. For tool -1 the mode always ends at
    // 0: setTool(-1, 3) first sets 3, then updateToolActions puts back 0.
    tool_ = tool;
    view_->setInteractionMode(mode);
    updateToolActions();
}

// The actions announce their new states (the ribbon's mode buttons follow
// them through their links and `changed()`); only the tool slots themselves
// are kept from running again while the states are set.
void Win2D::updateToolActions() {
    const QScopedValueRollback guard(updatingTools_, true);
    APan->setChecked(tool_ == 0);
    AZoom->setChecked(tool_ == 1);
    ADistance->setChecked(tool_ == 2);
    AArea->setChecked(tool_ == 3);
    AZoomOut->setChecked(tool_ == 4);
    ASelect->setChecked(tool_ == -1);
    if (tool_ == -1) view_->setInteractionMode(0);
}

void Win2D::setPointPickMode(bool on) {
    // 9 is the number of none of the six tool actions, so all of them are unchecked while a point
    // is picked. Switching off returns to the select tool and with it to interaction mode 0;
    // switching on leaves the interaction mode as it was.
    tool_ = on ? 9 : -1;
    updateToolActions();
}

void Win2D::setOverlaysVisible(bool on) {
    // interactive_ also gates the keyboard: while it is false the key handlers ignore map keys.
    interactive_ = on;
    view_->setOverlaysVisible(on);
}

// ------------------------------------------------------------ status line

QString Win2D::cursorText(const QString& first, const QString& second, bool heightKnown, int height) {
    if (heightKnown)
        return tr("(%1, %2), %L3 m ü. NN").arg(first, second).arg(height, 0, 10, QLatin1Char(' '));
    return tr("(%1, %2)").arg(first, second);
}

QString Win2D::areaText(double km2) {
    // Below 0.05 km², which is 50,000 m², the area is given in square metres: 0.0123 becomes
    // 12,300.00 m², with separators as the locale has them. 0.05 itself is shown in km².
    if (km2 < 0.05) return tr("Fläche: %L1 %2").arg(km2 * 1000000.0, 0, 'f', 2).arg(QStringLiteral("m²"));
    return tr("Fläche: %L1 %2").arg(km2, 0, 'f', 2).arg(QStringLiteral("km²"));
}

QString Win2D::coordSystemShortName(int system) {
    // The position in the table is the system number, so the order must not change. -1, used when
    // there is no product, gives "None", as does 6.
    static const char* const names[] = {"GK", "GEO", "UTM", "LUREF", "CH1903", "BMN"};
    return system >= 0 && system < 6 ? QLatin1String(names[system]) : QStringLiteral("None");
}

QString Win2D::droppedText(const QString& text) { return text.left(50); }

void Win2D::setCursorPosition(int x, int y) {
    height_.x = x;
    height_.y = y;
    cursorKnown_ = true;
}

void Win2D::updateStatusText() {
    // Until the pointer has been over the map there is no position to show.
    if (cursorKnown_) {
        // Each value is read once into a local, so the conversion and the height check below work
        // on the same position even if the pointer position changes meanwhile.
        const int x = height_.x.load(), y = height_.y.load();
        const P2D geo = CoordManager::instance()->convert2DToGeo(x, y, false);
        QString first, second;
        CoordManager::instance()->formatCoordinates(geo.x, geo.y, first, second, false);
        // The stored height belongs to the position lastX, lastY. Until that equals the pointer
        // position the text goes without a height, so a height of another place is not shown.
        const bool known = height_.lastX.load() == x && height_.lastY.load() == y;
        cursorText_ = cursorText(first, second, known, height_.height.load());
    } else {
        cursorText_.clear();
    }
    // Mode 4 shows the measured area in place of the cursor position; mode 3 shows the distance,
    // but only while pressed_ is above 0.
    if (view_->interactionMode() == 4) {
        statusMessage_ = areaText(view_->areaPath().area());
    } else if (pressed_ > 0 && view_->interactionMode() == 3) {
        // The distance read-out shows the loading label itself.
        updateDistanceMeasure();
        return;
    } else {
        statusMessage_ = cursorText_;
    }
    updateDataLoadingLabel();
}

void Win2D::updateDataLoadingLabel() {
    const Product* product = Product::current();
    const int system = product ? product->getCoordSystem() : -1;
    const int zone = product ? product->getGKZone() : -1;
    StatusLine& line = statusLine_;
    // The text is put together again only when one of its four inputs has changed; the null text
    // covers the first call. With system 2 and zone 32 the line ends in "UTM 32".
    if (line.text.isNull() || line.message != statusMessage_ || line.product != product || line.system != system ||
        line.zone != zone) {
        line = StatusLine{statusMessage_, product, system, zone,
                          statusMessage_ + QStringLiteral("    ") + tr("Kartenbasis: ")};
        if (product) line.text += coordSystemShortName(system) + QLatin1Char(' ') + QString::number(zone);
    }
    const bool control = product && product->getMissingDataControl2D();
    // This stands outside the comparison above because loading and missing data can change while
    // the text stays the same.
    labels_.update(status, control, view_->repaintPending(), view_->quadTreeMediator());
    status->showMessage(line.text);
}

void Win2D::slotBlinkData() {
    const Product* product = Product::current();
    const bool control = product && product->getMissingDataControl2D();
    // The state flips only while data is reported missing and the product wants the check;
    // otherwise it falls back to false, so the label does not stay coloured.
    blink_ = (labels_.missingShown() && control) ? !blink_ : false;
    QLabel* label = labels_.missingLabel();
    // Nothing is set again when this label already shows this state. A new label object differs
    // from blinkLabel_ and is coloured afresh.
    if (!label || (label == blinkLabel_ && blinkShown_ == int(blink_))) return;
    blinkLabel_ = label;
    blinkShown_ = int(blink_);
    label->setAutoFillBackground(true);
    label->setBackgroundRole(QPalette::Window);
    if (blink_) {
        QPalette pal = label->palette();
        pal.setColor(QPalette::WindowText, Qt::black);
        pal.setColor(QPalette::Window, QColor(255, 100, 120));
        label->setPalette(pal);
    } else {
        // An empty palette gives the label back the colours it inherits.
        label->setPalette(QPalette());
    }
}

void Win2D::hideStatusBar() { status->hide(); }

void Win2D::applyStatusBarOption() { status->setVisible(ConfigManager::instance()->getMap2DShowState()); }

void Win2D::slotApplyOptions() {
    ConfigManager* c = ConfigManager::instance();
    view_->setTextureOptions(c->getMap2DBilinear(), c->getMap2DMipmapping() != 0, c->getMap2DTrilinear() != 0,
                             c->getMap2DMassstab(), c->getMap2DGrid());
    applyStatusBarOption();
    view_->slotProcessPaintGL();
}

void Win2D::slotPhotolayer(bool on) {
    if (!view_) return;
    if (on) {
        // -1 for both sizes stands for no known cache size. They are reset together, so a failed
        // query cannot leave one of them changed.
        int sizeX = -1, sizeY = -1;
        double load = 0.0, icon = 0.0;
        if (const Product* product = Product::current()) {
            if (!product->getPhotoLayerRequestCacheSize(sizeX, sizeY)) sizeX = sizeY = -1;
            load = product->getPhotoLayerLoadDistance();
            icon = product->getPhotoLayerIconDistance();
        }
        const QString folder = ConfigManager::instance()->getPhotoLayerCacheDir();
        // mkpath also creates missing parent folders. An empty setting creates nothing and is
        // passed on as it is.
        if (!folder.isEmpty()) QDir().mkpath(folder);
        view_->createPhotoLayer(folder, load, icon, sizeX, sizeY);
    }
    // Switching off leaves the layer in place and only deactivates it; switching on creates it
    // first and then activates it.
    view_->setPhotoLayerActive(on);
    view_->slotProcessPaintGL();
}

void Win2D::slotScaleBar(bool on) {
    ConfigManager* c = ConfigManager::instance();
    // The setting is stored first, because slotApplyOptions reads the options back from the
    // ConfigManager and not from the action.
    c->setMap2DMassstab(on ? 1 : 0);
    slotApplyOptions();
    // The slot can also be called directly, so the action has to follow. Blocked signals keep
    // setChecked from calling this slot a second time; other listeners of the action hear nothing
    // either.
    const QSignalBlocker block(AScaleBar);
    AScaleBar->setChecked(on);
}

void Win2D::slotShowGrid(bool on) {
    ConfigManager* c = ConfigManager::instance();
    c->setMap2DGrid(on ? 1 : 0);
    slotApplyOptions();
    const QSignalBlocker block(AShowGrid);
    AShowGrid->setChecked(on);
}

// ------------------------------------------------------------ views and data sets

void Win2D::slotUpdate() { view_->slotProcessPaintGL(); }

// Closing by the action only hides the window; the object and its view live on.
void Win2D::slotClose() { hide(); }

void Win2D::slotViewAll() {
    const Product* product = Product::current();
    const DataSet2D* set = product ? product->getDataSet2D(product->getCurrentDataSet2D()) : nullptr;
    // A stored height of 1.0 or less counts as no stored position, and the view then uses its own
    // home position.
    if (set && set->viewAllPosition.z > 1.0)
        view_->setCameraPosition(set->viewAllPosition);
    else
        view_->home();
    view_->slotProcessPaintGL();
}

void Win2D::focusOn(P2D lu, P2D ro, bool exact) {
    if (view_) view_->zoomToRegion(lu.x, lu.y, ro.x, ro.y, exact);
}

void Win2D::slot2D3D() { Win3D::show2DPositionIn3D(); }

void Win2D::slot3D2D() { Win3D::show3DPositionIn2D(); }

void Win2D::slotPreSwitchProduct() {
    // Must run while the old product's coordinate settings are still in force. The camera position
    // is kept as geographic coordinates, which still mean the same place after the switch.
    const P3D eye = view_->getCameraPosition();
    rememberedGeo_ = CoordManager::instance()->convert2DToGeo(eye.x, eye.y, true);
}

void Win2D::slotSwitchProduct() {
    Product* product = Product::current();
    if (!product) return;
    product->setCurrentDataSet2D(ConfigManager::instance()->getStartData2D());
    dataSetCount_ = product->getNumDataSets2D();
    product->applyCurrentDataSet2D();
    chosenDataSet_ = 0;
    applyDataSet(false);
    view_->setModelBox(Viewer2D::modelBoxOf(*product));
    applyMarkerImages();
    // The remembered place is converted with the new product's settings, so its data set has to be
    // applied first. The camera keeps its height and with it the zoom.
    const P2D local = CoordManager::instance()->convertGeoTo2D(rememberedGeo_.x, rememberedGeo_.y, true);
    const P3D eye = view_->getCameraPosition();
    view_->setCameraPosition(P3D(local.x, local.y, eye.z));
    // Camera positions are relative to origin2D while the corners are absolute. With an origin of
    // 4,000,000 a local x of 500 is compared as 4,000,500.
    const P2D o = CoordManager::instance()->origin2D;
    const bool outside = local.x + o.x < product->getCoordLUX() || local.x + o.x > product->getCoordROX() ||
                         local.y + o.y < product->getCoordLUY() || local.y + o.y > product->getCoordROY();
    if (outside) {
        // When the new map does not cover the old place, the configured start view is used. It is
        // absolute, so the origin is taken off; all zeros means that none is set, and the view is
        // reset to the data set.
        const P3D start = ConfigManager::instance()->getStartView2D();
        if (start != P3D(0, 0, 0))
            view_->setCameraPosition(P3D(start.x - o.x, start.y - o.y, start.z));
        else
            applyDataSet(true);
    }
    view_->hideAttribution();
    view_->slotProcessPaintGL();
    saveFolder_ = Product::getDocumentsDir();
    saveFileName_ = QStringLiteral("Karte2D");
}

void Win2D::slotSelectDatabasis(int i) {
    // Choosing the current data set again does nothing. The checks come before the wait cursor, so
    // no early return can leave it on.
    if (i == chosenDataSet_) return;
    Product* product = Product::current();
    if (!product || !product->getDataSet2D(i)) return;
    setWaitCursor();
    chosenDataSet_ = i;
    product->setCurrentDataSet2D(i);
    product->applyCurrentDataSet2D();
    view_->hideAttribution();
    // The material of the old map is released before applyDataSet names the new file; false keeps
    // the present view where it can be kept.
    view_->releaseMapMaterial();
    view_->setMetersPerPixel(product->getMetersPerPixel2D());
    view_->setModelBox(Viewer2D::modelBoxOf(*product));
    applyDataSet(false);
    const P3D eye = view_->getCameraPosition();
    const P2D o = CoordManager::instance()->origin2D;
    // If the camera is outside the new map it goes to the centre. With x corners 1000 and 3000 and
    // an origin of 500 the local x is 1500.
    const double gx = eye.x + o.x, gy = eye.y + o.y;
    if (gx < product->getCoordLUX() || gx > product->getCoordROX() || gy < product->getCoordLUY() ||
        gy > product->getCoordROY())
        view_->slotCameraPosition(int((product->getCoordLUX() + product->getCoordROX()) / 2 - o.x),
                                  int((product->getCoordLUY() + product->getCoordROY()) / 2 - o.y));
    view_->slotProcessPaintGL();
    unsetWaitCursor();
}

void Win2D::slotPathLogicUpdate() {
    PathEditLogic* logic = PathEditLogic::instance();
    const bool line = logic->isLineSelected(), area = logic->isAreaSelected();
    // A locked object disables all the editing actions. Those for begin, end, reversing, splitting
    // and bridges need a line; an area has just the other three.
    const bool editable = (line || area) && !logic->isObjectLocked();
    actionDelPoint->setEnabled(editable);
    actionAddPointAfterCurrentPos->setEnabled(editable);
    actionAddPointBeforeCurrentPos->setEnabled(editable);
    for (QAction* a : {actionAddPointAtBegin, actionAddPointAtEnd, actionReverseLine, actionSplittLine,
                       actionSetBridge, actionDelBridge})
        a->setEnabled(editable && line);
    if (editable) {
        // The toggled signals of these actions lead to the logic's slots. Without the blockers,
        // showing its state would be taken as a new command to it.
        const QSignalBlocker b1(actionAddPointAfterCurrentPos), b2(actionAddPointBeforeCurrentPos),
            b3(actionAddPointAtBegin), b4(actionAddPointAtEnd);
        actionAddPointAfterCurrentPos->setChecked(logic->addAfterCurrent());
        actionAddPointBeforeCurrentPos->setChecked(logic->addBeforeCurrent());
        actionAddPointAtBegin->setChecked(logic->addAtBegin());
        actionAddPointAtEnd->setChecked(logic->addAtEnd());
    }
}

// ------------------------------------------------------------ pictures

QImage Win2D::renderToImage() {
    // The action gets a painter on a white pixmap of the window's size, the frame is drawn through
    // an offscreen target, and the pixmap is returned as the image. Attribution and background
    // loading are switched off meanwhile, so both ways out must switch them on again.
    DispManager* display = view_->display;
    auto* action = new OffscreenAction2D();
    view_->setAttributionVisible(false);
    const int w = display->windowWidth, h = display->windowHeight;
    // At least one pixel each way: a pixmap of size zero is null and cannot be painted on.
    QPixmap pixmap(std::max(1, w), std::max(1, h));
    pixmap.fill(Qt::white);
    QPainter painter(&pixmap);
    action->init(display, &painter, w, h, 0, 0, nullptr);
    view_->slotProcessPaintGL();
    view_->setBackgroundLoading(false);
    RenderTexture target(std::max(1, w), std::max(1, h));
    // A forced failure is tested first, so the target is not even initialised and the path below
    // runs as for a real one.
    if (viewpictures::targetFailureForced() ||
        !target.Initialize(true, true, true, false, false, 8, 8, 8, 8)) {
        delete action;
        painter.end();
        viewpictures::warnTargetFailure(this, "Win2D");
        view_->setBackgroundLoading(true);
        view_->setAttributionVisible(true);
        return QImage();
    }
    view_->applyOverlayVisibility(false);
    viewpictures::drawFrameInto(display, action, target);
    // The action holds the painter's address and goes first. The painter must end before the
    // pixmap is read.
    delete action;
    painter.end();
    view_->setBackgroundLoading(true);
    view_->applyOverlayVisibility(true);
    view_->setAttributionVisible(true);
    return pixmap.toImage();
}

QPixmap Win2D::stampedPicture() { return viewpictures::stamped(renderToImage(), 1); }

void Win2D::slotCopy() {
    // The picture is passed as a function, so it is rendered when the helper asks for it. Saving
    // does the same.
    viewpictures::copyToClipboard(this, "Win2D", [this] { return stampedPicture(); });
}

void Win2D::slotSave() {
    viewpictures::saveWithDialog(this, "Win2D", saveFolder_, saveFileName_,
                                 [this] { return stampedPicture(); });
}

void Win2D::slotPrint() {
    const QImage image = renderToImage();
    const viewpictures::PrintDialog& dialog = viewpictures::printDialog();
    // The image goes to the print dialog without the stamp that copy and save add. Without a
    // registered dialog, or after a failed rendering, nothing opens.
    if (!dialog.openForMap || image.isNull()) return;
    BBox2D region;
    view_->getViewRegion(&region, false);
    dialog.openForMap(image, true, region);
}

void Win2D::slotPrintLine() {
    const viewpictures::PrintDialog& dialog = viewpictures::printDialog();
    if (!dialog.openForLine) return;
    // A picture as a check that the offscreen rendering works at all.
    if (renderToImage().isNull()) return;
    dialog.openForLine();
}

// ------------------------------------------------------------ events

bool Win2D::event(QEvent* e) {
    // Tool tip events are reported as handled and go no further, so the main window shows no tips
    // of its own.
    if (e->type() == QEvent::ToolTip) {
        e->accept();
        return true;
    }
    return QMainWindow::event(e);
}

void Win2D::keyPressEvent(QKeyEvent* e) {
    // A running slide show takes its keys in the view first.
    if (Diashow::instance()->isShowing() && view_) {
        // The event is marked as ignored first; if it is accepted after sending, a receiver has
        // really taken it and the map must not react as well.
        e->ignore();
        QCoreApplication::sendEvent(view_, e);
        if (e->isAccepted()) return;
    }
    if (!interactive_) return;
    view_->setQuadTreeFlag(1);
    // Other modifiers are masked out, so arrow keys on the number pad, which carry a keypad flag,
    // behave like the normal ones.
    const Qt::KeyboardModifiers mods = e->modifiers() & (Qt::ShiftModifier | Qt::ControlModifier);
    const int key = e->key();
    if (key == Qt::Key_Escape) {
        // With the area tool, Escape first makes the area path visible and repaints, then is
        // passed on like with the other tools.
        if (tool_ == 3) {
            view_->setAreaPathVisible(true);
            view_->slotProcessPaintGL();
        }
        e->accept();
        QWidget* receiver = tool_ == -1 ? static_cast<QWidget*>(view_) : window();
        // This window can be its own top-level window. Sending the event to itself would then call
        // this handler again without end.
        if (receiver != this) QCoreApplication::sendEvent(receiver, e);
        return;
    }
    if (key == Qt::Key_Control && tool_ == -1) {
        e->accept();
        view_->setCursor(Qt::CrossCursor);
        // Both flags and the cross cursor last until keyReleaseEvent sees the key go up. This
        // works with the select tool only; with another tool Ctrl falls through to the switches
        // below.
        addToSelection_ = ctrlHeld_ = true;
        return;
    }
    if ((key == Qt::Key_Home || key == Qt::Key_End) && mods == Qt::NoModifier) {
        view_->setExtremeHeight(key == Qt::Key_End);
        view_->slotProcessPaintGL();
        e->accept();
        return;
    }
    bool handled = true;
    // Without a modifier the arrows pan by 10 and the page keys zoom by 20. The pan sign is
    // opposite for right and left: Right passes -10.
    if (mods == Qt::NoModifier) {
        switch (key) {
            case Qt::Key_Up:
                view_->panBy(0, 10);
                break;
            case Qt::Key_Down:
                view_->panBy(0, -10);
                break;
            case Qt::Key_Right:
                view_->panBy(-10, 0);
                break;
            case Qt::Key_Left:
                view_->panBy(10, 0);
                break;
            case Qt::Key_PageUp:
                view_->zoomByPixels(-20);
                break;
            case Qt::Key_PageDown:
                view_->zoomByPixels(20);
                break;
            default:
                handled = false;
        }
    } else if (mods == Qt::ShiftModifier) {
        // Shift gives the same directions in single steps, for fine positioning.
        switch (key) {
            case Qt::Key_Up:
                view_->panBy(0, 1);
                break;
            case Qt::Key_Down:
                view_->panBy(0, -1);
                break;
            case Qt::Key_Right:
                view_->panBy(-1, 0);
                break;
            case Qt::Key_Left:
                view_->panBy(1, 0);
                break;
            case Qt::Key_PageUp:
                view_->zoomByPixels(-1);
                break;
            case Qt::Key_PageDown:
                view_->zoomByPixels(1);
                break;
            default:
                handled = false;
        }
    } else if (mods == Qt::ControlModifier) {
        // Ctrl with Up or Down zooms just as Page Up or Page Down does. Left and Right walk along
        // the points of the selected line; with Shift added they extend the marked range.
        switch (key) {
            case Qt::Key_Up:
                view_->zoomByPixels(-20);
                break;
            case Qt::Key_Down:
                view_->zoomByPixels(20);
                break;
            case Qt::Key_Right:
            case Qt::Key_Left:
                stepSelectedPoint(key == Qt::Key_Right ? 1 : -1, false);
                break;
            default:
                handled = false;
        }
    } else if (mods == (Qt::ControlModifier | Qt::ShiftModifier) &&
               (key == Qt::Key_Right || key == Qt::Key_Left)) {
        stepSelectedPoint(key == Qt::Key_Right ? 1 : -1, true);
    } else {
        handled = false;
    }
    if (handled) {
        // One report for all handled keys, after the view has moved. A key counts as handled even
        // if stepSelectedPoint found nothing to step.
        view_->notifyRegionChanged();
        e->accept();
    }
}

void Win2D::stepSelectedPoint(int step, bool extend) {
    const QList<LCGeoObject*> selected = GeoObjectManager::instance()->selectedObjects();
    // Exactly one object must be selected and it must be a Path. The cast gives null for other
    // kinds, and the key then has no effect.
    auto* line = selected.size() == 1 ? dynamic_cast<Path*>(selected.front()) : nullptr;
    if (!line) return;
    const int current = line->selectedPoint(), target = current + step;
    // A negative index means no current point. The ends do not wrap: from point 4 of 5 a step of 1
    // would give 5, so nothing happens.
    if (current < 0 || target < 0 || target >= line->pointCount()) return;
    // With points 2, 3 and 4 marked and 4 current, a step back finds 3 marked, takes the mark off
    // 4 and makes 3 current. A step to an unmarked point leaves the old marks alone.
    if (extend) {
        // Back over a marked point the range shrinks.
        if (line->isPointMarked(target)) line->toggleMark(current);
        line->setSelectedPoint(target, false);
    } else {
        line->setSelectedPoint(target, true);
    }
    view_->slotProcessPaintGL();
}

void Win2D::keyReleaseEvent(QKeyEvent* e) {
    if (interactive_ && e->key() == Qt::Key_Control) {
        e->accept();
        // The arrow comes back only if the cross is still there, so a cursor set meanwhile by
        // something else is kept.
        if (view_->cursor().shape() == Qt::CrossCursor) view_->setCursor(Qt::ArrowCursor);
        addToSelection_ = ctrlHeld_ = false;
    }
}

void Win2D::closeEvent(QCloseEvent* e) {
    // Closing a visible window also hides it, so hideEvent sends the same signal again; receivers
    // must cope with a repeated false. While mainWindowHidden_ is set, no change is reported at
    // all.
    if (!mainWindowHidden_) emit visibilityChanged(false);
    QMainWindow::closeEvent(e);
}

void Win2D::hideEvent(QHideEvent* e) {
    if (!mainWindowHidden_) emit visibilityChanged(false);
    QMainWindow::hideEvent(e);
}

void Win2D::showEvent(QShowEvent* e) {
    if (!mainWindowHidden_) emit visibilityChanged(true);
    ConfigManager* c = ConfigManager::instance();
    {
        // The actions catch up with options changed elsewhere while the window was hidden.
        // Unblocked, they would run their slots and write the settings back.
        const QSignalBlocker b1(AScaleBar), b2(AShowGrid);
        AScaleBar->setChecked(c->getMap2DMassstab() != 0);
        AShowGrid->setChecked(c->getMap2DGrid() != 0);
    }
    viewpictures::applyCommandRule("Win2D",
                                   {{APrint, "Drucken (Strg+P)", "Druck deaktiviert."},
                                    {APrintLine, "Drucken entlang einer Linie", "Druck deaktiviert."},
                                    {ACopy, "In Zwischenablage kopieren (Strg+C)", "Ablage deaktiviert."},
                                    {ASave, "Als Bilddatei speichern (F8)", "Speichern deaktiviert."}});
    view_->showGpsPosition(false);
    QMainWindow::showEvent(e);
}

void Win2D::dragEnterEvent(QDragEnterEvent* e) {
    const QMimeData* data = e->mimeData();
    if (data->hasText() || data->hasImage() || data->hasUrls())
        e->acceptProposedAction();
    else
        e->ignore();
}

void Win2D::createPointAt(const QPoint& windowPos, int type, const QString& text, const QString& picture) {
    // The position passes through four systems: window, view, device pixels and world units of the
    // map, before it becomes geographic. Leaving out the device step would misplace the point on
    // scaled screens.
    const QPoint local = view_->devicePoint(view_->mapFrom(this, windowPos));
    float wx = 0, wy = 0;
    view_->pixelToWorld(local.x(), local.y(), &wx, &wy);
    const P2D geo = CoordManager::instance()->convert2DToGeo(wx, wy, true);
    auto* poi = new POI(type, type);
    if (!picture.isEmpty()) poi->storePicFileName(picture);
    if (!text.isEmpty()) poi->setText(2, text);
    poi->setGeoPosition(geo);
    // The point is complete before it is added, and the list signal comes last, so listeners find
    // it with text and position.
    GeoObjectManager::instance()->addObject(poi);
    GeoObjectManager::instance()->sendSigObjectListChanged();
}

void Win2D::dropEvent(QDropEvent* e) {
    // The drop is accepted only when dropData made use of it; otherwise the source learns that
    // nothing was taken.
    if (dropData(e->mimeData(), e->position().toPoint())) e->acceptProposedAction();
}

bool Win2D::dropData(const QMimeData* data, const QPoint& pos) {
    // Order matters for mixed data: an image is refused even if text comes with it, and links are
    // looked at before text.
    if (!data || data->hasImage()) return false;
    if (data->hasUrls()) {
        QStringList files;
        for (const QUrl& url : data->urls())
            if (url.isLocalFile()) files << url.toLocalFile();
        // Links without a local file end here, even when the data also holds text.
        if (files.isEmpty()) return false;
        // The import of dropped files is not part of the program yet: every
        // import counts as failed. One file becomes a picture point that is
        // shown, never run (the point's picture opens through the desktop's
        // safe opener).
        if (files.size() == 1) createPointAt(pos, 0, QString(), files.first());
        return true;
    }
    if (data->hasText()) {
        createPointAt(pos, 1, droppedText(data->text()), QString());
        return true;
    }
    return false;
}

// The height profile of the selected lines (or of all lines).
void Win2D::slotWinProfile() { WinProfile::instance()->showProfile(); }

namespace {

// The main window, when it has a routing panel.
MainWindowAccess* routingWindow() {
    // Null stands both for no main window and for one without a routing panel, so the callers need
    // a single test.
    MainWindowAccess* main = MainWindowAccess::current();
    return main && main->hasRoutingPanel() ? main : nullptr;
}

void showRouting() {
    if (MainWindowAccess* main = routingWindow()) main->showRouting();
}

}  // namespace

// The three routing toggles ignore their on or off state: either change asks the main window to
// show the routing panel.
void Win2D::slotSetRoutingStart(bool) { showRouting(); }
void Win2D::slotSetRoutingEnd(bool) { showRouting(); }
void Win2D::slotAddRoutingPoint(bool) { showRouting(); }

void Win2D::slotEndRouting() {
    if (MainWindowAccess* main = routingWindow()) main->finishRouting();
}
