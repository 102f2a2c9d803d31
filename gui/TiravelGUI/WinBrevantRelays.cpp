// The main window's relays: the ribbon's check marks follow the windows that
// own the real actions, picks and drawable selections pass from the views to
// the tool windows while their mode is on, and the tool windows are switched
// on and off.

#include "gui/Routing/WinRouting.h"
#include "gui/Routing/WinRoutingOptions.h"
#include "gui/TiravelGUI/WinBrevant.h"
#include "routing/RoutingEngine.h"
#include "routing/RoutingOptions.h"

#include "gui/Profile/WinProfile.h"

#include "LCGeoObj/GeoObjectManager.h"
#include "LCGeoObj/PathEditLogic.h"
#include "app/Product.h"
#include "app/WinAbout.h"
#include "coords/CoordManager.h"
#include "gui/GPS/WinGPSMaus.h"
#include "gui/GPS/WinGPS_Assistent.h"
#include "gui/KorvanGUI/RibbonWidgets.h"
#include "gui/MobileExport/WinMobileDeviceExportDialog.h"
#include "gui/MobileExport/WinMobileSelect.h"
#include "gui/ObjectManager/WinObject.h"
#include "gui/TiravelGUI/ToolWindowCalls.h"
#include "gui/Views/Win2D.h"
#include "gui/Views/Win3D.h"
#include "gui/TiravelGUI/WinAssistant.h"
#include "gui/Views/WMinCamera.h"
#include "gui/Views/Viewer2D.h"
#include "gui/Printing/WPrintPath.h"
#include "gui/Printing/WPrintPoster.h"
#include "gui/Views/WGlidora.h"
#include "gui/Views/WSunlight.h"
#include "render/DispManager.h"
#include "render/DispOpenGL.h"
#include "render/DrawableObject.h"

#include <QAction>
#include <QCoreApplication>
#include <QSignalBlocker>

namespace {

// Sets a check mark only when it differs, so no toggle signal runs for
// nothing.
void follow(QAbstractButton* button, bool on) {
    // setChecked emits toggled but not clicked, so mirroring a state here cannot start a command
    // that is connected to clicked.
    if (button->isChecked() != on) button->setChecked(on);
}

}  // namespace

// --- Ribbon tabs and check marks ---------------------------------------------------

// Leaving a tab ends what its buttons started: 2D measuring and zooming,
// point creation, adding line points.
void WinBrevant::slot_Ribbon_Changed(int index) {
    // Remembers the last tab that is not the routing tab. For an index without a page, such as -1,
    // widget() gives null and the remembered tab stays. Going from tab 2 to routing therefore
    // leaves tab 2 stored.
    if (QWidget* tab = Ribbon->widget(index); tab && tab != tab_Routing) tabBeforeRouting_ = tab;
    // Each test names the one tab whose modes may go on: 2 for the 2D mouse modes, 3 for object
    // creation, 4 for line points. Going from tab 2 to tab 4 triggers ASelect if it is not yet
    // checked and unchecks the create actions, but leaves an active add mode alone. win2D_ and
    // objectManager_ must exist before the first tab change.
    if (index != 2 && !win2D_->ASelect->isChecked()) {
        win2D_->ASelect->trigger();
        setOrientButtons(0);
    }
    if (index != 3) objectManager_->uncheckCreateActions(nullptr);
    PathEditLogic* lines = PathEditLogic::instance();
    if (index != 4 && lines->isAddModeActive()) lines->resetAddModes();
    // Comes last so that the ribbon state is worked out after the modes above have ended.
    updateRibbonState();
}

// The three change slots ignore their argument, because updateRibbonState works the state out
// anew.
void WinBrevant::slot_Path_Selected(bool) { updateRibbonState(); }
void WinBrevant::slotPointChanged(int) { updateRibbonState(); }
void WinBrevant::slot_PathPointChanged(int) { updateRibbonState(); }

void WinBrevant::slot_textpoi_changed(bool on) { follow(tb_create_object_textpoi, on); }
void WinBrevant::slot_picpoi_changed(bool on) { follow(tb_create_object_picpoi, on); }
void WinBrevant::slot_markerpoi_changed(bool on) { follow(tb_create_object_marker, on); }
void WinBrevant::slot_annotation_changed(bool on) { follow(tb_create_object_annotation, on); }

// 1 text point, 2 picture point, 3 marker, 4 annotation; else none.
void WinBrevant::deselectAllCreate(int index) {
    // Turns the index into a mask with one bit per button: 1 gives 1, 3 gives 4, 4 gives 8. An
    // index of 0 or 5 gives 0, which clears them. The range test also keeps the shift count from
    // going negative.
    setCreateButtons(index >= 1 && index <= 4 ? 1 << (index - 1) : 0);
}

void WinBrevant::deselectAllEdit(int) {}

void WinBrevant::slot_lpistart(bool on) { follow(tb_line_points_start, on); }
void WinBrevant::slot_lpibefore(bool on) { follow(tb_line_points_before, on); }
void WinBrevant::slot_lpiafter(bool on) { follow(tb_line_points_after, on); }
void WinBrevant::slot_lpiend(bool on) { follow(tb_line_points_end, on); }

// Pulls the four add modes from PathEditLogic and sends them through the single relays, so a
// button whose mode has not changed emits nothing.
void WinBrevant::slot_lpiupdate() {
    const PathEditLogic* lines = PathEditLogic::instance();
    slot_lpiafter(lines->addAfterCurrent());
    slot_lpibefore(lines->addBeforeCurrent());
    slot_lpistart(lines->addAtBegin());
    slot_lpiend(lines->addAtEnd());
}

// Mirrors the same four buttons as slot_lpiupdate, but reads the 2D window's actions instead of
// PathEditLogic.
void WinBrevant::slot_lineActionChanged() {
    follow(tb_line_points_start, win2D_->actionAddPointAtBegin->isChecked());
    follow(tb_line_points_end, win2D_->actionAddPointAtEnd->isChecked());
    follow(tb_line_points_before, win2D_->actionAddPointBeforeCurrentPos->isChecked());
    follow(tb_line_points_after, win2D_->actionAddPointAfterCurrentPos->isChecked());
}

void WinBrevant::slot_modeActionChanged() {
    follow(tb_orient_move2d_pan, win2D_->APan->isChecked());
    follow(tb_orient_move2d_zoomin, win2D_->AZoom->isChecked());
    follow(tb_orient_move2d_zoomout, win2D_->AZoomOut->isChecked());
    follow(tb_orient_measure_area, win2D_->AArea->isChecked());
    follow(tb_orient_measure_length, win2D_->ADistance->isChecked());
}

void WinBrevant::slot_PathEdit_closed() { tb_line_analyse_edit->setChecked(false); }

// Two ribbon buttons stand for the one profile window, so its closing has to release both.
void WinBrevant::slot_Profile_closed() {
    tb_line_analyse_profile->setChecked(false);
    tb_look_tour_profile->setChecked(false);
}

void WinBrevant::slotPathFlightClosed() {
    // The button is already catching up with a closed window, so toggled must not go out and be
    // taken for a new command. The blocker ends with the function.
    const QSignalBlocker quiet(tb_look_tour_flight);
    tb_look_tour_flight->setChecked(false);
}

void WinBrevant::slotDiashowClosed() { tb_look_tour_dia->setChecked(false); }

// --- Tool box --------------------------------------------------------------------

// The grip bar beside the tool box shows and hides it; the layout settles
// before and after the grip's cursor changes.
void WinBrevant::slot_Scaler() {
    // isHidden reports an explicit hide, unlike !isVisible(), which is also true while a parent is
    // not shown. It is read before setVisible changes it, and the cursor below depends on the same
    // value.
    const bool show = toolBox->isHidden();
    toolBox->setVisible(show);
    // Handles pending events for up to 20 ms. Other slots can run inside this call, so code after
    // it must not assume that the rest of the window is unchanged.
    QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    resizeTools->setCursor(show ? rightCursor_ : leftCursor_);
    QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
}

void WinBrevant::slotOpenTourList() { showToolBoxPage(page_OsmTour); }

// The object list ends routing: the routing tab goes with it.
void WinBrevant::slotToolboxCurrentChanged(QWidget* page) {
    if (page != page_Objekte) return;
    // Routing is ended first, and its tab is hidden afterwards. Without a routing window the tab
    // is still hidden.
    if (routing_) routing_->slotEndRouting();
    hideRoutingTab();
}

// The height-profile window of the profile buttons; it reports its closing.
QWidget* WinBrevant::heightProfileWindow() {
    // The profile window is a shared instance, fetched on first use and then kept in
    // heightProfile_. UniqueConnection prevents a second connection to the same slot, which would
    // make one closing run it twice.
    if (!heightProfile_) {
        WinProfile* profile = WinProfile::instance();
        connect(profile, &WinProfile::closed, this, &WinBrevant::slot_Profile_closed, Qt::UniqueConnection);
        heightProfile_ = profile;
    }
    return heightProfile_;
}

// --- Views -----------------------------------------------------------------------

void WinBrevant::slotCollapseQuadtree2D() {
    if (Viewer2D* view = win2D_->view()) view->resetQuadTree(true);
}

void WinBrevant::addGeoObject(LCGeoObject* object) {
    // Without an object manager nothing happens to the object, so it is not taken over from the
    // caller.
    if (objectManager_) objectManager_->addObjectUndoable(object);
}

// --- Picking and selection -------------------------------------------------------

void WinBrevant::slotActivatePicking(bool on) { setPickingMode(on); }

void WinBrevant::slotActivateSelection(bool on) { setSelectionMode(on); }

void WinBrevant::slotGetPickedPoint2D(P2D p) {
    if (!picking_) return;
    // The 2D view is made current before the signal goes out, so directly connected receivers run
    // with it current. Without a view the point is still passed on.
    if (Viewer2D* view = win2D_->view()) view->makeCurrent();
    emit sig2DPointPicked(p);
}

// p is a window position of the 3D view; the pick's hit point is a point of
// the 3D scene.
void WinBrevant::slotGetPickedPoint3D(P2D p) {
    if (!picking_) return;
    WGlidora* view = win3D_->view();
    if (!view || !view->display()) return;
    view->makeCurrent();
    // The view is made current before the pick. A click that hits nothing emits no signal, so
    // receivers hear only of real hits.
    if (DrawableObject* hit = view->display()->pick(p.x, p.y)) emit sig3DPointPicked(hit->getHitPoint());
}

void WinBrevant::slotGetSelectedDrawables2D(P2D p, int distance) {
    if (!selection_) return;
    // The 2D search asks the display held by GeoObjectManager, not the view. An empty result is
    // not reported, so a click on empty ground does not tell receivers to clear anything.
    DispManager* display = GeoObjectManager::instance()->display2D();
    if (!display) return;
    const std::vector<DrawableObject*> found = display->drawablesAt(p.x, p.y, distance);
    if (!found.empty()) emit sigSelectedDrawables2D(found);
}

void WinBrevant::slotGetSelectedDrawables3D(P2D p) {
    if (!selection_) return;
    WGlidora* view = win3D_->view();
    if (!view || !view->display()) return;
    view->makeCurrent();
    GeoObjectManager* objects = GeoObjectManager::instance();
    // The 3D pick mode is on for this one pick only. It is switched off before the signal, so
    // receivers do not run in it, and the early returns above lie before it is switched on.
    objects->setPickMode3D(true);
    DrawableObject* hit = view->display()->pick(p.x, p.y);
    objects->setPickMode3D(false);
    if (hit) emit sigSelectedDrawables3D(hit);
}

// --- Tool windows ----------------------------------------------------------------

void WinBrevant::slotGPS(bool on) {
    if (gpsAssistant_) {
        // The live receiver reports positions inside the current 2D data set.
        const Product* product = Product::current();
        // The area is needed only when switching on. Two opposite corners of the product are
        // converted to geographic coordinates and joined into one box, which is set before the
        // window shows.
        if (on && product) {
            const CoordManager* cm = CoordManager::instance();
            BBox2D area;
            area.add(cm->convert2DToGeo(product->getCoordLUX(), product->getCoordLUY(), false));
            area.add(cm->convert2DToGeo(product->getCoordROX(), product->getCoordROY(), false));
            gpsAssistant_->emptyBoxSetter(area);
        }
        // Runs for on and off alike, so the assistant starts at its first page whenever it is
        // shown from here.
        gpsAssistant_->resetToFirstPage();
        gpsAssistant_->setVisible(on);
    }
    // The action takes the requested state even when there is no assistant window.
    AGPS->setChecked(on);
}

void WinBrevant::slotLiveGPS(bool on) {
    if (gpsMouse_) gpsMouse_->setVisible(on);
}

// The lite edition has no device selector: it goes straight to the map
// export.
void WinBrevant::slotMobile(bool on) {
    const Product* product = Product::current();
    if (!on) {
        if (mobileSelect_) mobileSelect_->hide();
    } else if (product && product->isGlidoraLite()) {
        // Without a product the lite test fails and the device selector is used. Switching off
        // later hides the selector only and does not touch this export.
        if (mobileExport_) mobileExport_->startExport(2, 2, 0);
    } else if (mobileSelect_) {
        mobileSelect_->showDeviceChoice();
        mobileSelect_->show();
    }
    AMobile->setChecked(on);
}

// The argument is not used: this slot only shows the window. Hiding belongs to slotLightWinToggled
// and slotHideLightWin.
void WinBrevant::slotLight(bool) {
    if (sunlight_) sunlight_->show();
}

void WinBrevant::slotLightWinToggled(bool on) {
    if (!on && sunlight_) sunlight_->hide();
}

void WinBrevant::slotHideLightWin() {
    {
        // Blocks the action's signals while its check mark is cleared, so the change does not come
        // back as a toggle. The inner block ends the silence before the window is hidden.
        const QSignalBlocker quiet(win3D_->ALight);
        win3D_->ALight->setChecked(false);
    }
    if (sunlight_) sunlight_->hide();
}

// --- Routing options -------------------------------------------------------------

bool WinBrevant::applyRoutingOptions() {
    // True means the options were already in force and nothing was done; false means a reroute was
    // run, not that it failed.
    if (routeOptions_ == appliedRouteOptions_) return true;
    RoutingEngine* engine = RoutingEngine::instance();
    // The engine must have the new options before rerouteAll, and the view is refreshed only after
    // that, so it shows the new routes.
    toRoutingOptions(routeOptions_).applyTo(*engine);
    engine->rerouteAll();
    if (routing_) routing_->slotRefreshView();
    warnIfNoRoute(this, "WinBrevant");
    tb_route_option_apply->setEnabled(false);
    // Stored at the end; from here on a call with the same options returns at the top.
    appliedRouteOptions_ = routeOptions_;
    return false;
}

// --- Window icons ----------------------------------------------------------------

void WinBrevant::setIcon(QPixmap& logo) {
    const QIcon icon(logo);
    setWindowIcon(icon);
    if (about_) about_->setWindowIcon(icon);
    // The element type is spelled out because the two pointers may be of different classes, from
    // which a plain braced list could not be deduced.
    for (QWidget* w : std::initializer_list<QWidget*>{cameraDialog_, assistant_})
        if (w) w->setWindowIcon(icon);
    // The leading colon marks a path in Qt's resource system, so these icons are built into the
    // program and not read from disk.
    const QString korvan = QStringLiteral(":/Korvan_Icons/KorvanGUI/Icon/");
    if (printPath_) printPath_->setWindowIcon(QIcon(korvan + QStringLiteral("drucken_linie_32.png")));
    if (printPoster_) printPoster_->setWindowIcon(QIcon(korvan + QStringLiteral("drucken_poster_32.png")));
    if (mobileSelect_)
        mobileSelect_->setWindowIcon(QIcon(korvan + QStringLiteral("assistent_starten_32.png")));
    if (gpsMouse_) gpsMouse_->setWindowIcon(QIcon(korvan + QStringLiteral("positionsmarke_32.png")));
    if (gpsAssistant_)
        gpsAssistant_->setWindowIcon(QIcon(QStringLiteral(":/Tiravel_Icons/Tiravel_Icons/GPS.png")));
    if (sunlight_) sunlight_->setWindowIcon(QIcon(korvan + QStringLiteral("beleuchtung_32.png")));
}
