// The ribbon's commands: each button's slot first returns while its button is
// disabled (so the button's key does nothing then), brings the button's tab
// to the front and hands the command to the window that carries it out.

#include "gui/Routing/WinRouting.h"
#include "gui/TiravelGUI/WinBrevant.h"

#include "LCGeoObj/Path.h"
#include "LCGeoObj/PathEditLogic.h"
#include "app/ConfigManager.h"
#include "app/Prompt.h"
#include "gui/KorvanGUI/RibbonWidgets.h"
#include "gui/KorvanGUI/WinPathFlight.h"
#include "gui/ObjectManager/WinObject.h"
#include "gui/Photos/WinDiashow.h"
#include "gui/Services/TourList.h"
#include "gui/Services/WinCloudLogin.h"
#include "gui/TiravelGUI/ToolWindowCalls.h"
#include "gui/Views/Win2D.h"
#include "gui/Views/Win3D.h"
#include "render/RenderBlocker.h"
#include "services/CloudConnection.h"

#include <QAction>
#include <QApplication>
#include <QMenu>
#include <QSignalBlocker>

// --- Helpers -------------------------------------------------------------------

QObject* WinBrevant::pathPropertiesPage() const {
    // Callers hand this page to callToolWindow together with a slot name as text, such as
    // "slotFilter". The compiler can't check those names, so renaming one of these slots on the
    // line page means changing the strings in this file too.
    return propertyPageWidget(objectManager_->propertyPanel(), WinObjectProperties::PageLine);
}

// Opens the tool box if it is hidden, then turns to the page. The index test covers pages that
// aren't in the tool box: indexOf gives -1 for them and the current page stays.
void WinBrevant::showToolBoxPage(QWidget* page) {
    // isHidden() asks about the tool box itself. When only a window around it is hidden it returns
    // false, and slot_Scaler() is not run.
    if (toolBox->isHidden()) slot_Scaler();
    if (toolBox->indexOf(page) >= 0) toolBox->setCurrentWidget(page);
}

// The shared path for buttons that stand for one of the object manager's actions. With objectsPage
// set, the tool box turns to page_Objekte after the action has run. keepTab names a ribbon tab
// that may stay in front instead of tab.
void WinBrevant::triggerObjectAction(QAbstractButton* button, int tab, QAction* action, bool objectsPage,
                                     int keepTab) {
    if (!button->isEnabled()) return;
    checkRibbon(tab, keepTab);
    action->trigger();
    if (objectsPage) toolBox->setCurrentWidget(page_Objekte);
}

// --- Datei ---------------------------------------------------------------------

void WinBrevant::slot_file_project_new() {
    // The number given to startCommand is the ribbon tab of the button: 0 Datei, 1 Ansicht, 2
    // Orientieren, 3 Erstellen, 4 Linie, 5 Transfer, 6 Hilfe. When it returns false, the command
    // must not run.
    if (startCommand(tb_file_project_new, 0)) slotNewProject();
}

void WinBrevant::slot_file_project_open() {
    if (startCommand(tb_file_project_open, 0)) slotLoadProject();
}

// Adding projects from the ribbon is the same command as from the menu.
void WinBrevant::slot_file_project_add() {
    if (startCommand(tb_file_project_add, 0)) slotAddProject();
}

void WinBrevant::slot_file_project_save() {
    if (startCommand(tb_file_project_save, 0)) slotSaveProject();
}

void WinBrevant::slot_file_project_saveas() {
    if (startCommand(tb_file_project_saveas, 0)) slotSaveAs();
}

void WinBrevant::slot_file_project_text() {
    if (startCommand(tb_file_project_text, 0)) slotShowProjectProperties();
}

// The data collection is the project browser on the product's tour folders.
void WinBrevant::slot_file_collection_open() {
    if (startCommand(tb_file_collection_open, 0)) slotBrowseProjects();
}

void WinBrevant::slot_file_collection_osmlist() {
    if (startCommand(tb_file_collection_osmlist, 0)) slotOpenTourList();
}

// Import and export keep the "Datei" tab when they start from it (also those
// of the "Transfer" tab).
void WinBrevant::slot_file_formats_import() {
    triggerObjectAction(tb_file_formats_import, 5, objectManager_->fileImportAction, false, 0);
}

void WinBrevant::slot_file_formats_export() {
    triggerObjectAction(tb_file_formats_export, 5, objectManager_->fileExportAction, false, 0);
}

void WinBrevant::slot_file_container_unpack() {
    // The false leaves the tool box on its current page, and with no keepTab given the default of
    // the declaration applies.
    triggerObjectAction(tb_file_container_unpack, 0, objectManager_->datei_Projekt_Container_expand_Action,
                        false);
}

void WinBrevant::slot_file_container_pack() {
    triggerObjectAction(tb_file_container_pack, 0, objectManager_->datei_Projekt_Container_packing_Action,
                        false);
}

void WinBrevant::slot_file_product_DVD() {
    if (startCommand(tb_file_product_DVD, 0)) slotDVDaktualisieren();
}

void WinBrevant::slot_file_software_options() {
    if (startCommand(tb_file_software_options, 0)) slotOptions();
}

void WinBrevant::slot_file_software_exit() {
    if (startCommand(tb_file_software_exit, 0)) slotExit();
}

// --- Ansicht -------------------------------------------------------------------

void WinBrevant::slot_look_content_vector() {
    if (startCommand(tb_look_content_vector, 1)) showToolBoxPage(page_Vektor);
}

void WinBrevant::slot_look_scale_grid() {
    // The button's checked state is passed on, so the command sets the grid to what the button
    // shows and doesn't just flip it.
    if (startCommand(tb_look_scale_grid, 1)) win2D_->slotShowGrid(tb_look_scale_grid->isChecked());
}

void WinBrevant::slot_look_scale_scalebar() {
    if (startCommand(tb_look_scale_scalebar, 1)) win2D_->slotScaleBar(tb_look_scale_scalebar->isChecked());
}

// Both profile buttons (this tab's and the line tab's) follow the window.
void WinBrevant::slot_look_tour_profile() {
    // The enabled test stands alone here, without startCommand, so no tab is brought to the front.
    // slot_line_analyse_profile runs this same slot, and the line tab thus stays where it is.
    if (!tb_look_tour_profile->isEnabled()) return;
    QWidget* profile = heightProfileWindow();
    // The state to reach, not the present one: with no window yet, or a hidden one, open is true
    // and slotWinProfile() is called; with a visible one it is false. A false value therefore
    // proves that profile is not null, which the hide() below relies on.
    const bool open = !(profile && profile->isVisible());
    if (!open)
        profile->hide();
    else
        win2D_->slotWinProfile();
    // setChecked() emits toggled but not clicked, so a slot connected to clicked is not run again
    // by bringing the two buttons into line.
    tb_look_tour_profile->setChecked(open);
    tb_line_analyse_profile->setChecked(open);
}

void WinBrevant::slot_look_tour_flight() {
    // startCommand comes first in the test, so the tab is brought to the front even when there is
    // no flight window to show or hide.
    if (!startCommand(tb_look_tour_flight, 1) || !pathFlight_) return;
    if (!tb_look_tour_flight->isChecked()) {
        pathFlight_->hide();
        return;
    }
    // The 3D view is made ready before the flight window appears. Switching the flight off returns
    // earlier and leaves the views as they are.
    ensure3D();
    pathFlight_->showAtParent();
}

void WinBrevant::slot_look_tour_dia() {
    // As with the flight, the tab change happens even when diashow_ is null; only the showing and
    // hiding need the window.
    if (!startCommand(tb_look_tour_dia, 1)) return;
    if (!diashow_) return;
    if (tb_look_tour_dia->isChecked())
        diashow_->showAtParent();
    else
        diashow_->hide();
}

// --- Orientieren ---------------------------------------------------------------

// The 2D mode buttons change the mode through their link to the 2D window's
// actions; their slots only bring the ribbon up to date.
void WinBrevant::slot_orient_move2d_zoomin() {
    if (startCommand(tb_orient_move2d_zoomin, 2)) updateRibbonState();
}

void WinBrevant::slot_orient_move2d_zoomout() {
    if (startCommand(tb_orient_move2d_zoomout, 2)) updateRibbonState();
}

void WinBrevant::slot_orient_move2d_pan() {
    if (startCommand(tb_orient_move2d_pan, 2)) updateRibbonState();
}

void WinBrevant::slot_orient_measure_length() {
    if (startCommand(tb_orient_measure_length, 2)) updateRibbonState();
}

void WinBrevant::slot_orient_measure_area() {
    if (startCommand(tb_orient_measure_area, 2)) updateRibbonState();
}

void WinBrevant::slot_orient_move2d_zoomselected() {
    if (startCommand(tb_orient_move2d_zoomselected, 2)) win2D_->slotZoomOnSelection();
}

// A product with only the classic search page keeps the tool box's page.
void WinBrevant::slot_orient_place_search() {
    // page_SuchenV5 is taken when the tool box has it, otherwise page_Suchen. If that one is
    // missing as well, showToolBoxPage ignores it and only makes sure that the tool box is open.
    if (startCommand(tb_orient_place_search, 2))
        showToolBoxPage(toolBox->indexOf(page_SuchenV5) >= 0 ? page_SuchenV5 : page_Suchen);
}

// --- Erstellen -----------------------------------------------------------------

void WinBrevant::slot_create_object_routing() {
    // Starts a new route: the creation buttons are reset, the routing tab is brought up, and the
    // path is created with rendering blocked. The ribbon, the tool box page and the 2D view follow
    // once the path exists.
    if (!startCommand(tb_create_object_routing, 3)) return;
    deselectAllCreate(0);
    setCreateButtons(0);
    showRoutingTab();
    // The tab is selected only if it is in the ribbon after showRoutingTab(); otherwise the
    // current tab stays.
    if (Ribbon->indexOf(tab_Routing) >= 0) Ribbon->setCurrentWidget(tab_Routing);
    RenderBlocker& blocker = RenderBlocker::instance();
    // The blocker is one shared object and not a scope guard. A return added between here and
    // release() would leave rendering blocked.
    blocker.block();
    // The cast yields null when createPath returns null or an object that is no Path, so
    // updateRoutingButtonsFrom has to accept a null path.
    const Path* path = dynamic_cast<const Path*>(objectManager_->createPath(7));
    updateRoutingButtonsFrom(path);
    blocker.release();
    updateRibbonState();
    showToolBoxPage(page_Routing);
    ensure2D();
}

// Point creation: the ribbon button shows the object manager's creation
// mode, which the object manager reports back (slot_textpoi_changed, ...).
void WinBrevant::startPointCreation(QAbstractButton* button, int index, QAction* action, bool need2D) {
    if (!button->isEnabled()) return;
    // Read before the calls below, which reset the creation buttons and refresh the ribbon. Read
    // later, it might no longer be the state that the click left.
    const bool on = button->isChecked();
    checkRibbon(3);
    deselectAllCreate(index);
    updateRibbonState();
    // trigger() flips a checkable action. When a mode is switched on, the creation actions are
    // unchecked first, so that the flip ends in "on". When the button was switched off, this step
    // is skipped and the flip ends the running mode.
    if (on) objectManager_->uncheckCreateActions(nullptr);
    action->trigger();
    toolBox->setCurrentWidget(page_Objekte);
    if (need2D) ensure2D();
}

void WinBrevant::slot_create_object_textpoi() {
    // The index tells deselectAllCreate which point button is meant: 1 to 4 for text, picture,
    // marker and annotation. Line, polygon and routing pass 0.
    startPointCreation(tb_create_object_textpoi, 1, objectManager_->createTextPointAction, false);
}

void WinBrevant::slot_create_object_picpoi() {
    startPointCreation(tb_create_object_picpoi, 2, objectManager_->createImagePointAction, false);
}

void WinBrevant::slot_create_object_marker() {
    startPointCreation(tb_create_object_marker, 3, objectManager_->createMarkerPointAction, true);
}

void WinBrevant::slot_create_object_annotation() {
    startPointCreation(tb_create_object_annotation, 4, objectManager_->createAnnotationAction, true);
}

// Starts a line or polygon. Both are drawn with the tools of the line tab, so tab_Linie comes to
// the front and not the tab that holds the button.
void WinBrevant::startPathCreation(QAbstractButton* button, QAction* action) {
    if (!button->isEnabled()) return;
    deselectAllCreate(0);
    setCreateButtons(0);
    Ribbon->setCurrentWidget(tab_Linie);
    action->trigger();
    // Refreshed after the trigger, so the ribbon can show what the action has just created. Point
    // creation does it the other way round, because there the object manager reports the new mode
    // itself.
    updateRibbonState();
    toolBox->setCurrentWidget(page_Objekte);
    ensure2D();
}

void WinBrevant::slot_create_object_line() {
    startPathCreation(tb_create_object_line, objectManager_->createLineAction);
}

void WinBrevant::slot_create_object_polygon() {
    startPathCreation(tb_create_object_polygon, objectManager_->createPolygonAction);
}

void WinBrevant::slot_create_edit_undo() {
    if (!startCommand(tb_create_edit_undo, 3)) return;
    // Undo may change what is selected or can still be undone, hence the ribbon refresh straight
    // after it.
    objectManager_->editUndoAction->trigger();
    updateRibbonState();
}

void WinBrevant::slot_create_edit_delete() {
    triggerObjectAction(tb_create_edit_delete, 3, objectManager_->editDeleteObjectAction, true);
}

void WinBrevant::slot_create_edit_duplicate() {
    triggerObjectAction(tb_create_edit_duplicate, 3, objectManager_->editCopyObjectAction, true);
}

void WinBrevant::slot_create_edit_convert() {
    triggerObjectAction(tb_create_edit_convert, 3, objectManager_->fileConvertPOIAction, true);
}

void WinBrevant::slot_create_edit_zoom() {
    // The action is picked at the moment of the click: the 2D focus while the 2D view is active,
    // otherwise the 3D one.
    triggerObjectAction(tb_create_edit_zoom, 3,
                        is2DActive() ? objectManager_->editFocus2DAction : objectManager_->editFocus3DAction,
                        false);
}

void WinBrevant::slot_create_special_circle() {
    if (!startCommand(tb_create_special_circle, 3)) return;
    objectManager_->slotCircle();
    toolBox->setCurrentWidget(page_Objekte);
}

void WinBrevant::slot_create_special_poi() {
    if (!startCommand(tb_create_special_poi, 3)) return;
    objectManager_->slotAddBearing();
    toolBox->setCurrentWidget(page_Objekte);
}

// --- Linie ---------------------------------------------------------------------

void WinBrevant::slot_line_points_start() {
    if (!startCommand(tb_line_points_start, 4)) return;
    // The four buttons for adding points pass their checked state on, so a click on an active one
    // asks PathEditLogic to end that mode. The refresh then lets the buttons follow the result.
    PathEditLogic::instance()->slotAddPointAtBegin(tb_line_points_start->isChecked());
    updateRibbonState();
}

void WinBrevant::slot_line_points_before() {
    if (!startCommand(tb_line_points_before, 4)) return;
    PathEditLogic::instance()->slotAddPointBeforeCurrent(tb_line_points_before->isChecked());
    updateRibbonState();
}

void WinBrevant::slot_line_points_after() {
    if (!startCommand(tb_line_points_after, 4)) return;
    PathEditLogic::instance()->slotAddPointAfterCurrent(tb_line_points_after->isChecked());
    updateRibbonState();
}

void WinBrevant::slot_line_points_end() {
    if (!startCommand(tb_line_points_end, 4)) return;
    PathEditLogic::instance()->slotAddPointAtEnd(tb_line_points_end->isChecked());
    updateRibbonState();
}

// The key Del also removes the routing panel's selected route point, which
// the button's enabled state (a line's marked points) knows nothing about.
void WinBrevant::slot_line_points_delete() {
    // Has to stay above startCommand: below it, a disabled button would end the slot before the
    // route point is removed. Without a routing panel this step is skipped.
    if (routing_) routing_->slotDeleteSelectedPoint();
    if (!startCommand(tb_line_points_delete, 4)) return;
    PathEditLogic::instance()->slotDeleteCurrent();
    updateRibbonState();
}

void WinBrevant::slot_line_attributes_tunnel() {
    if (startCommand(tb_line_attributes_tunnel, 4)) PathEditLogic::instance()->slotSetBridge();
}

void WinBrevant::slot_line_attributes_deltunnel() {
    if (startCommand(tb_line_attributes_deltunnel, 4)) PathEditLogic::instance()->slotDelBridge();
}

void WinBrevant::slot_line_attributes_addPOI() {
    if (startCommand(tb_line_attributes_addPOI, 4)) callToolWindow(pathPropertiesPage(), "slotTextAtPoint");
}

void WinBrevant::slot_line_edit_reverse() {
    if (startCommand(tb_line_edit_reverse, 4)) PathEditLogic::instance()->slotReversePath();
}

void WinBrevant::slot_line_edit_split() {
    if (startCommand(tb_line_edit_split, 4)) PathEditLogic::instance()->slotSplitPath();
}

void WinBrevant::slot_line_edit_reduce() {
    if (startCommand(tb_line_edit_reduce, 4)) callToolWindow(pathPropertiesPage(), "slotSimplify");
}

void WinBrevant::slot_line_edit_filter() {
    if (startCommand(tb_line_edit_filter, 4)) callToolWindow(pathPropertiesPage(), "slotFilter");
}

void WinBrevant::slot_line_edit_delheights() {
    if (startCommand(tb_line_edit_delheights, 4)) callToolWindow(pathPropertiesPage(), "slotDelHeight");
}

void WinBrevant::slot_line_edit_raster() {
    if (!startCommand(tb_line_edit_raster, 4)) return;
    callToolWindow(pathPropertiesPage(), "slotRaster");
    // The 2D window is told to update here, after the page's slot has run.
    win2D_->slotUpdate();
}

void WinBrevant::slot_line_analyse_edit() {
    // Here the page's slot also gets an argument: the checked state, which says whether point
    // editing is to be on or off.
    if (startCommand(tb_line_analyse_edit, 4))
        callToolWindow(pathPropertiesPage(), "slotEditPoints", tb_line_analyse_edit->isChecked());
}

void WinBrevant::slot_line_analyse_profile() { slot_look_tour_profile(); }

// --- Transfer ------------------------------------------------------------------

void WinBrevant::slot_transfer_mobile_devices() {
    if (startCommand(tb_transfer_mobile_devices, 5)) slotMobile(true);
}

void WinBrevant::slot_transfer_mobile_devices_live() {
    if (startCommand(tb_transfer_mobile_devices_live, 5)) slotLiveGPS(true);
}

void WinBrevant::slot_transfer_files_export() {
    // The same action and arguments as slot_file_formats_export, so both export buttons behave
    // alike. A change to one belongs in the other too.
    triggerObjectAction(tb_transfer_files_export, 5, objectManager_->fileExportAction, false, 0);
}

void WinBrevant::slot_transfer_files_import() {
    triggerObjectAction(tb_transfer_files_import, 5, objectManager_->fileImportAction, false, 0);
}

void WinBrevant::slot_transfer_files_geopic() {
    if (startCommand(tb_transfer_files_geopic, 5)) objectManager_->slotImportGeoRef();
}

void WinBrevant::slot_transfer_import_georef() {
    if (!startCommand(tb_transfer_import_georef, 5)) return;
    // Without a selected line the command ends quietly, after the tab has already come to the
    // front.
    if (PathEditLogic::instance()->isLineSelected()) callToolWindow(pathPropertiesPage(), "slotGeotagging");
}

// The cloud account: a held session login, else the saved login of the
// settings, else (not at start-up) the login dialog. The password is handed
// to the connection and goes nowhere else.
void WinBrevant::slot_transfer_online_cloud(bool on) {
    // Switches the cloud tours on or off. In the "on" case each way in ends either with the tours
    // shown or with the button unchecked again.
    if (!tb_transfer_online_cloud->isEnabled()) return;
    // While startupGuard_ is set the ribbon keeps its tab, and further down a failed login opens
    // no dialog.
    if (!startupGuard_) checkRibbon(5);
    CloudConnection* cloud = CloudConnection::instance();
    if (!on) {
        cloudTours_->hide();
        // Only the connection's login is cleared. The one saved in the settings stays, so
        // switching on again can log in with it without asking.
        cloud->setEmail(QString());
        cloud->setPassword(QString());
        return;
    }
    QApplication::setOverrideCursor(Qt::WaitCursor);
    ConfigManager* config = ConfigManager::instance();
    bool tried = false;
    // E-mail and password count only as a pair. If the connection holds just one of them, the
    // saved pair is looked at instead.
    if (!cloud->getEmail().isEmpty() && !cloud->getPassword().isEmpty()) {
        tried = true;
    } else if (!config->getCloudEmail().isEmpty() && !config->getCloudPassword().isEmpty()) {
        cloud->setEmail(config->getCloudEmail());
        cloud->setPassword(config->getCloudPassword());
        tried = true;
    }
    if (tried) cloud->login();
    // The error code means something only after an attempt. Without the test of tried, a 0 with no
    // login behind it would pass as success.
    const bool loggedIn = tried && cloud->getLastError() == 0;
    // Override cursors are stacked, so each set needs its restore. This one comes before the
    // dialog, which would otherwise show the wait cursor.
    QApplication::restoreOverrideCursor();
    bool accepted = false;
    if (!loggedIn && !startupGuard_) {
        cloudLogin_->showError(*cloud);
        // An accepted dialog counts as logged in: the tours are loaded without another call to
        // login() here.
        accepted = Prompt::exec(*cloudLogin_) == QDialog::Accepted;
    }
    if (loggedIn || accepted) {
        QApplication::setOverrideCursor(Qt::WaitCursor);
        cloudTours_->reloadTours();
        cloudTours_->show();
        toolBox->setCurrentIndex(0);
        QApplication::restoreOverrideCursor();
        return;
    }
    // Unchecking runs the "off" branch: no half-open session stays.
    tb_transfer_online_cloud->setChecked(false);
}

// --- Routing -------------------------------------------------------------------

namespace {
constexpr int kEnableOptions = 1;   // the three option buttons and "apply" enabled
constexpr int kDisableOptions = 2;  // the three option buttons disabled, "apply" enabled
// The type is applied straight away; setRouteType leaves the option buttons and "apply" untouched.
constexpr int kApplyAtOnce = 3;
}  // namespace

// One route type stays checked: switching to another type unchecks this
// one first (that is no reason to act), unchecking the only checked one is
// taken back.
void WinBrevant::setRouteType(QAbstractButton* button, bool on, int type, int optionButtons) {
    if (!on) {
        // Example: when "mtb" is chosen while "hiking" is checked, the call for hiking finds mtb
        // checked and returns. When hiking itself is clicked off, no other type is checked and the
        // code below checks it again.
        for (QAbstractButton* b : std::initializer_list<QAbstractButton*>{
                 tb_route_type_pedestrian, tb_route_type_hiking, tb_route_type_touring, tb_route_type_racing,
                 tb_route_type_mtb, tb_route_type_car})
            if (b != button && b->isChecked()) return;
        // Without the blocker, setChecked(true) would emit toggled and could call this method
        // again with on set, as if the user had chosen the type anew.
        const QSignalBlocker quiet(button);
        button->setChecked(true);
        return;
    }
    // Stored before the branch, so that applyRoutingOptions() already works with the new type.
    routeOptions_.type = type;
    if (optionButtons == kApplyAtOnce) {
        applyRoutingOptions();
        return;
    }
    // Only kEnableOptions enables the three buttons. For hiking, 2 == 1 is false and they are
    // disabled, yet their checked state and the values in routeOptions_ are kept.
    for (QWidget* w : std::initializer_list<QWidget*>{tb_route_option_long_distance, tb_route_option_traffic,
                                                      tb_route_option_only_cycleways})
        w->setEnabled(optionButtons == kEnableOptions);
    tb_route_option_apply->setEnabled(true);
}

void WinBrevant::slot_route_type_pedestrian(bool on) {
    // The number goes into routeOptions_.type and doesn't follow the order of the buttons, so keep
    // the numbers when buttons are moved or added.
    setRouteType(tb_route_type_pedestrian, on, 6, kApplyAtOnce);
}

void WinBrevant::slot_route_type_hiking(bool on) {
    setRouteType(tb_route_type_hiking, on, 1, kDisableOptions);
}

// Online-only routing has one touring profile of its own, applied at once.
void WinBrevant::slot_route_type_touring(bool on) {
    if (routingOnlineOnly_)
        setRouteType(tb_route_type_touring, on, 7, kApplyAtOnce);
    else
        setRouteType(tb_route_type_touring, on, 2, kEnableOptions);
}

void WinBrevant::slot_route_type_racing(bool on) {
    setRouteType(tb_route_type_racing, on, 3, kEnableOptions);
}

void WinBrevant::slot_route_type_mtb(bool on) { setRouteType(tb_route_type_mtb, on, 4, kEnableOptions); }

void WinBrevant::slot_route_type_car(bool on) { setRouteType(tb_route_type_car, on, 5, kApplyAtOnce); }

void WinBrevant::slot_route_option_difficulty_dontcare() {
    // The level, from 0 for "don't care" to 3 for hard, is stored before the routing buttons are
    // refreshed, so the refresh can show it.
    routeOptions_.difficulty = 0;
    updateRoutingButtons(nullptr);
}

void WinBrevant::slot_route_option_difficulty_easy() {
    routeOptions_.difficulty = 1;
    updateRoutingButtons(nullptr);
}

void WinBrevant::slot_route_option_difficulty_medium() {
    routeOptions_.difficulty = 2;
    updateRoutingButtons(nullptr);
}

void WinBrevant::slot_route_option_difficulty_hard() {
    routeOptions_.difficulty = 3;
    updateRoutingButtons(nullptr);
}

void WinBrevant::slot_route_option_long_distance(bool on) {
    // The option is only noted here and "apply" is enabled; the route options take effect through
    // slot_route_option_apply or a route type that applies at once.
    routeOptions_.longDistance = on;
    tb_route_option_apply->setEnabled(true);
}

void WinBrevant::slot_route_option_traffic(bool on) {
    routeOptions_.traffic = on;
    tb_route_option_apply->setEnabled(true);
}

void WinBrevant::slot_route_option_only_cycleways(bool on) {
    routeOptions_.cyclewaysOnly = on;
    tb_route_option_apply->setEnabled(true);
}

// Unlike the other three options, slope is not among the buttons that setRouteType enables and
// disables, so changing the route type there leaves its button alone.
void WinBrevant::slot_route_option_slope(bool on) {
    routeOptions_.slope = on;
    tb_route_option_apply->setEnabled(true);
}

void WinBrevant::slot_route_option_apply() { applyRoutingOptions(); }
