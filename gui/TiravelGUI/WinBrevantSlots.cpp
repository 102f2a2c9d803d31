// The main window's slots whose commands belong to the ribbon commands,
// project handling, window layouts, help, bookmarks, the tutorial assistant
// and the relays. Each is filled in with its command; until then it does
// nothing.

#include "gui/TiravelGUI/WinBrevant.h"
#include "gui/KorvanGUI/WinPathFlight.h"
#include "gui/TiravelGUI/Win3D.h"
#include "gui/WSunlight.h"

#include <QSignalBlocker>

#include "app/Updater.h"
#include "app/WinOptions.h"

// Parameters stay unnamed while a body does not use them, which avoids unused-parameter warnings.
// Qt matches slots by parameter types, so naming one later does not affect connections, whereas
// changing its type does.
void WinBrevant::slotMenuTriggered(QAction*) {}
// Camera arrives by value. A direct call needs nothing more, but a queued connection can deliver
// it only if the type is known to Qt's meta-type system.
void WinBrevant::slotAktPosition(Camera) {}
// Qt lets a slot take fewer arguments than the signal sends, so a slot without parameters can be
// connected to clicked(bool). A body that needs the check state must then read it from the button,
// as slot_look_tour_flight does.
void WinBrevant::slot_file_project_new() {}
void WinBrevant::slot_file_project_open() {}
void WinBrevant::slot_file_project_add() {}
void WinBrevant::slot_file_project_save() {}
void WinBrevant::slot_file_project_saveas() {}
void WinBrevant::slot_file_project_last() {}
void WinBrevant::slot_file_project_text() {}
void WinBrevant::slot_file_formats_import() {}
void WinBrevant::slot_file_formats_export() {}
void WinBrevant::slot_file_container_unpack() {}
void WinBrevant::slot_file_container_pack() {}
void WinBrevant::slot_file_collection_osmlist() {}
void WinBrevant::slot_file_collection_open() {}
void WinBrevant::slot_file_product_switch() {}
void WinBrevant::slot_file_product_DVD() {}
void WinBrevant::slot_file_software_options() {}
void WinBrevant::slot_file_software_exit() {}
void WinBrevant::slot_look_map_select() {}
void WinBrevant::slot_look_map_light() {}
void WinBrevant::slot_look_content_vector() {}
void WinBrevant::slot_look_scale_grid() {}
void WinBrevant::slot_look_scale_scalebar() {}
void WinBrevant::slot_look_tour_profile() {}
// Shows or hides the flight window according to the button's check state, which acts as the
// command. Qt flips a checkable button before it emits clicked, so isChecked already gives the new
// state here: the first click checks the button and shows the window, the second unchecks it and
// hides the window.
void WinBrevant::slot_look_tour_flight() {
    // A disabled button sends no clicks of its own, so this test matters for calls that reach the
    // slot by another way.
    if (!tb_look_tour_flight->isEnabled()) return;
    // Brings the button's tab to the front before anything else, so this also happens when the
    // window is about to be hidden or does not exist.
    Ribbon->setCurrentWidget(tab_Ansicht);
    if (!pathFlight_) return;
    // A direct call does not flip the button. Code that wants the window shown must check the
    // button first, or the call ends in this branch and hides it.
    if (!tb_look_tour_flight->isChecked()) {
        pathFlight_->hide();
        return;
    }
    // The 3D side is prepared before the flight window appears. The hiding branch has returned by
    // now, so closing the flight does not call ensure3D.
    ensure3D();
    pathFlight_->showAtParent();
}
void WinBrevant::slot_look_tour_dia() {}
void WinBrevant::slot_look_print_line() {}
void WinBrevant::slot_look_print_poster() {}
void WinBrevant::slot_orient_move2d_zoomin() {}
void WinBrevant::slot_orient_move2d_zoomout() {}
void WinBrevant::slot_orient_move2d_pan() {}
void WinBrevant::slot_orient_move2d_zoomselected() {}
void WinBrevant::slot_orient_measure_length() {}
void WinBrevant::slot_orient_measure_area() {}
void WinBrevant::slot_orient_place_search() {}
void WinBrevant::slot_create_object_routing() {}
void WinBrevant::slot_create_object_line() {}
void WinBrevant::slot_create_object_polygon() {}
void WinBrevant::slot_create_object_textpoi() {}
void WinBrevant::slot_create_object_picpoi() {}
void WinBrevant::slot_create_object_marker() {}
void WinBrevant::slot_create_object_annotation() {}
void WinBrevant::slot_create_edit_undo() {}
void WinBrevant::slot_create_edit_delete() {}
void WinBrevant::slot_create_edit_duplicate() {}
void WinBrevant::slot_create_edit_convert() {}
void WinBrevant::slot_create_edit_zoom() {}
void WinBrevant::slot_create_special_circle() {}
void WinBrevant::slot_create_special_poi() {}
void WinBrevant::slot_line_points_start() {}
void WinBrevant::slot_line_points_before() {}
void WinBrevant::slot_line_points_after() {}
void WinBrevant::slot_line_points_end() {}
void WinBrevant::slot_line_points_delete() {}
void WinBrevant::slot_line_attributes_tunnel() {}
void WinBrevant::slot_line_attributes_deltunnel() {}
void WinBrevant::slot_line_attributes_addPOI() {}
void WinBrevant::slot_line_edit_reverse() {}
void WinBrevant::slot_line_edit_split() {}
void WinBrevant::slot_line_edit_reduce() {}
void WinBrevant::slot_line_edit_filter() {}
void WinBrevant::slot_line_edit_delheights() {}
void WinBrevant::slot_line_edit_raster() {}
void WinBrevant::slot_line_analyse_edit() {}
void WinBrevant::slot_line_analyse_profile() {}
void WinBrevant::slot_transfer_mobile_devices() {}
void WinBrevant::slot_transfer_mobile_devices_live() {}
void WinBrevant::slot_transfer_files_import() {}
void WinBrevant::slot_transfer_files_export() {}
void WinBrevant::slot_transfer_files_geopic() {}
void WinBrevant::slot_transfer_import_georef() {}
// This slot takes the check state as its argument, so its body would not have to ask the button.
// Its entry in requiredSlots carries the type too: "slot_transfer_online_cloud(bool)".
void WinBrevant::slot_transfer_online_cloud(bool) {}
// The route type slots receive a bool, and a body must heed it. If exclusive buttons are connected
// through toggled, one switch from pedestrian to hiking makes two calls, true for the new type and
// false for the old one, and only the true call names the choice.
void WinBrevant::slot_route_type_pedestrian(bool) {}
void WinBrevant::slot_route_type_hiking(bool) {}
void WinBrevant::slot_route_type_touring(bool) {}
void WinBrevant::slot_route_type_racing(bool) {}
void WinBrevant::slot_route_type_mtb(bool) {}
void WinBrevant::slot_route_type_car(bool) {}
void WinBrevant::slot_route_option_long_distance(bool) {}
void WinBrevant::slot_route_option_traffic(bool) {}
void WinBrevant::slot_route_option_only_cycleways(bool) {}
void WinBrevant::slot_route_option_slope(bool) {}
// Has no argument, unlike the option slots before it, so the options to apply have to come from
// the window's own state.
void WinBrevant::slot_route_option_apply() {}
void WinBrevant::slot_look_content_layer() {}
void WinBrevant::slot_transfer_online_locr() {}
void WinBrevant::slot_transfer_velmar_silvane() {}
// The difficulty slots carry no argument. The level is told by which of them runs, so a shared
// body would need the level passed on by each one.
void WinBrevant::slot_route_option_difficulty() {}
void WinBrevant::slot_route_option_difficulty_dontcare() {}
void WinBrevant::slot_route_option_difficulty_easy() {}
void WinBrevant::slot_route_option_difficulty_medium() {}
void WinBrevant::slot_route_option_difficulty_hard() {}
// This name and slot_file_project_new both stand in requiredSlots as separate entries, so one
// cannot be renamed or dropped in favour of the other without changing that list.
void WinBrevant::slotNewProject() {}
void WinBrevant::slotLoadProject() {}
void WinBrevant::slotAddProject() {}
void WinBrevant::slotSaveProject() {}
void WinBrevant::slotSaveAs() {}
void WinBrevant::slotCloseProject() {}
void WinBrevant::slotExit() {}
void WinBrevant::slotBrowseProjects() {}
void WinBrevant::slotShowProjectProperties() {}
void WinBrevant::slotDVDaktualisieren() {}
// The action passed in tells which entry was chosen, which suits the triggered(QAction*) signal of
// a QMenu or QActionGroup. One slot can thus serve a whole menu.
void WinBrevant::slotSelectProduct(QAction*) {}
void WinBrevant::slotSwitchProduct() {}
void WinBrevant::slotSwitchGlobalProduct(bool) {}
void WinBrevant::slotMediumInserted(int) {}
void WinBrevant::slotMediumRemoved(int) {}
void WinBrevant::slot_Ribbon_Changed(int) {}
void WinBrevant::slot_Path_Selected(bool) {}
void WinBrevant::slotPointChanged(int) {}
void WinBrevant::slot_PathPointChanged(int) {}
void WinBrevant::slot_textpoi_changed(bool) {}
void WinBrevant::slot_picpoi_changed(bool) {}
void WinBrevant::slot_markerpoi_changed(bool) {}
void WinBrevant::slot_annotation_changed(bool) {}
void WinBrevant::deselectAllCreate(int) {}
void WinBrevant::deselectAllEdit(int) {}
void WinBrevant::slot_lpistart(bool) {}
void WinBrevant::slot_lpibefore(bool) {}
void WinBrevant::slot_lpiafter(bool) {}
void WinBrevant::slot_lpiend(bool) {}
void WinBrevant::slot_lpiupdate() {}
void WinBrevant::slot_lineActionChanged() {}
void WinBrevant::slot_modeActionChanged() {}
void WinBrevant::slot_PathEdit_closed() {}
void WinBrevant::slot_Profile_closed() {}
// Releases the flight button after its window has closed. slot_look_tour_flight depends on this:
// with the button unchecked, the next click checks it and shows the window again. Left checked,
// the next click would only uncheck it and hide a window that is already gone.
void WinBrevant::slotPathFlightClosed() {
    // Keeps toggled from being emitted for this change. When the blocker is destroyed it restores
    // the earlier blocking state, so a button that was already blocked by a caller stays blocked.
    const QSignalBlocker quiet(tb_look_tour_flight);
    tb_look_tour_flight->setChecked(false);
}
void WinBrevant::slotDiashowClosed() {}
void WinBrevant::slotOpenTourList() {}
void WinBrevant::slotToolboxCurrentChanged(QWidget*) {}
void WinBrevant::addGeoObject(LCGeoObject*) {}
void WinBrevant::slotActivatePicking(bool) {}
void WinBrevant::slotActivateSelection(bool) {}
void WinBrevant::slotGetPickedPoint2D(P2D) {}
void WinBrevant::slotGetPickedPoint3D(P2D) {}
void WinBrevant::slotGetSelectedDrawables2D(P2D, int) {}
void WinBrevant::slotGetSelectedDrawables3D(P2D) {}
void WinBrevant::slotCollapseQuadtree2D() {}
void WinBrevant::slotGPS(bool) {}
void WinBrevant::slotMobile(bool) {}
void WinBrevant::slotLiveGPS(bool) {}
// Shows the window whatever the argument says. The off case is handled by slotLightWinToggled, and
// a missing window is passed over.
void WinBrevant::slotLight(bool) {
    if (sunlight_) sunlight_->show();
}
// Acts on off only, so a toggle to on leaves it to slotLight to show the window.
void WinBrevant::slotLightWinToggled(bool on) {
    if (!on && sunlight_) sunlight_->hide();
}
// Hides the sunlight window and releases its action together, so the check mark does not stay
// behind when the window goes.
void WinBrevant::slotHideLightWin() {
    {
        // While blocked, ALight does not emit toggled, so clearing it cannot call back into a slot
        // that follows the action. The braces end the blocking before hide(), and anything hide()
        // sets off finds the action's signals working again.
        const QSignalBlocker quiet(win3D_->ALight);
        win3D_->ALight->setChecked(false);
    }
    if (sunlight_) sunlight_->hide();
}
void WinBrevant::slotCamWin(bool) {}
void WinBrevant::slotSearch(bool) {}
void WinBrevant::slotObjects(bool) {}
void WinBrevant::slotSmartmap(bool) {}
void WinBrevant::slotVector(bool) {}
void WinBrevant::slotRouting(bool) {}
void WinBrevant::slotObjectProperties(bool) {}

// Gives the slot signatures as a new list in the order of the table. Nothing is checked here: a
// caller that wants to know whether a slot exists has to look each text up itself, for instance in
// the class's meta-object.
QStringList WinBrevant::requiredSlots() {
    // Each entry is written in Qt's normalized form: the name and parameter types, without return
    // type, parameter names or a space after the comma. A lookup with QMetaObject::indexOfSlot
    // compares this text, so "slotFocusOn(P2D,P2D)" can be found where "slotFocusOn(P2D, P2D)"
    // would not. The compiler does not compare these strings with the declarations, so renaming a
    // slot or changing its parameters means changing its entry by hand.
    static const char* const kSlots[] = {
        "slot_file_project_new()",
        "slot_file_project_open()",
        "slot_file_project_add()",
        "slot_file_project_save()",
        "slot_file_project_saveas()",
        "slot_file_project_last()",
        "slot_file_project_text()",
        "slot_file_formats_import()",
        "slot_file_formats_export()",
        "slot_file_container_unpack()",
        "slot_file_container_pack()",
        "slot_file_collection_osmlist()",
        "slot_file_collection_open()",
        "slot_file_product_switch()",
        "slot_file_product_DVD()",
        "slot_file_software_options()",
        "slot_file_software_exit()",
        "slot_look_map_switch()",
        "slot_look_map_select()",
        "slot_look_map_fullscreen()",
        "slot_look_map_light()",
        "slot_look_content_vector()",
        "slot_look_scale_grid()",
        "slot_look_scale_scalebar()",
        "slot_look_tour_profile()",
        "slot_look_tour_flight()",
        "slot_look_tour_dia()",
        "slot_look_print_this()",
        "slot_look_print_line()",
        "slot_look_print_poster()",
        "slot_look_export_screenshot()",
        "slot_look_export_copy()",
        "slot_orient_move2d_zoomin()",
        "slot_orient_move2d_zoomout()",
        "slot_orient_move2d_pan()",
        "slot_orient_move2d_zoomselected()",
        "slot_orient_measure_length()",
        "slot_orient_measure_area()",
        "slot_orient_cam3d_birdview()",
        "slot_orient_cam3d_straight()",
        "slot_orient_cam3d_left()",
        "slot_orient_cam3d_right()",
        "slot_orient_place_search()",
        "slot_orient_place_home()",
        "slot_orient_place_bookmarks()",
        "slot_orient_place_3Dto2D()",
        "slot_create_object_routing()",
        "slot_create_object_line()",
        "slot_create_object_polygon()",
        "slot_create_object_textpoi()",
        "slot_create_object_picpoi()",
        "slot_create_object_marker()",
        "slot_create_object_annotation()",
        "slot_create_edit_undo()",
        "slot_create_edit_delete()",
        "slot_create_edit_duplicate()",
        "slot_create_edit_convert()",
        "slot_create_edit_zoom()",
        "slot_create_special_circle()",
        "slot_create_special_poi()",
        "slot_line_points_start()",
        "slot_line_points_before()",
        "slot_line_points_after()",
        "slot_line_points_end()",
        "slot_line_points_delete()",
        "slot_line_attributes_tunnel()",
        "slot_line_attributes_deltunnel()",
        "slot_line_attributes_addPOI()",
        "slot_line_edit_reverse()",
        "slot_line_edit_split()",
        "slot_line_edit_reduce()",
        "slot_line_edit_filter()",
        "slot_line_edit_delheights()",
        "slot_line_edit_raster()",
        "slot_line_analyse_edit()",
        "slot_line_analyse_profile()",
        "slot_transfer_mobile_devices()",
        "slot_transfer_mobile_devices_live()",
        "slot_transfer_files_import()",
        "slot_transfer_files_export()",
        "slot_transfer_files_geopic()",
        "slot_transfer_import_georef()",
        "slot_transfer_online_cloud(bool)",
        "slot_help_software_content()",
        "slot_help_software_assist()",
        "slot_help_map_legend()",
        "slot_help_product_info()",
        "slot_help_product_tool()",
        "slot_help_product_about()",
        "slot_help_online_tipps()",
        "slot_help_online_download()",
        "slot_help_online_supportdb()",
        "slot_help_online_booklet()",
        "slot_help_debug_tutid()",
        "slot_route_type_pedestrian(bool)",
        "slot_route_type_hiking(bool)",
        "slot_route_type_touring(bool)",
        "slot_route_type_racing(bool)",
        "slot_route_type_mtb(bool)",
        "slot_route_type_car(bool)",
        "slot_route_option_long_distance(bool)",
        "slot_route_option_traffic(bool)",
        "slot_route_option_only_cycleways(bool)",
        "slot_route_option_slope(bool)",
        "slot_route_option_apply()",
        "slot_look_content_layer()",
        "slot_transfer_online_locr()",
        "slot_help_online_VOO()",
        "slot_transfer_velmar_silvane()",
        "slot_route_option_difficulty()",
        "slot_route_option_difficulty_dontcare()",
        "slot_route_option_difficulty_easy()",
        "slot_route_option_difficulty_medium()",
        "slot_route_option_difficulty_hard()",
        "slotNewProject()",
        "slotLoadProject()",
        "slotAddProject()",
        "slotSaveProject()",
        "slotSaveAs()",
        "slotCloseProject()",
        "slotExit()",
        "slotBrowseProjects()",
        "slotShowProjectProperties()",
        "slotDVDaktualisieren()",
        "slotSelectProduct(QAction*)",
        "slotSwitchProduct()",
        "slotSwitchGlobalProduct(bool)",
        "slotMediumInserted(int)",
        "slotMediumRemoved(int)",
        "slotSaveWins()",
        "slotLoadWins()",
        "slotNormWins()",
        "slotOptions()",
        "slotApplyOptions()",
        "slotFullscreen2D(bool)",
        "slotFullscreen3D(bool)",
        "slotHelp()",
        "slotHelpSearch()",
        "slotHelpProduct()",
        "slotLegend()",
        "slotAbout()",
        "slotTipps()",
        "slotDownload()",
        "slotSupportUpdate()",
        "slotBooklet()",
        "slotAssistant()",
        "copyCode()",
        "slotFocusOn(P2D,P2D)",
        "slot_Add_Bookmark()",
        "slot_Edit_Bookmarks()",
        "slot_Update_Bookmarks()",
        "slot_Bookmark_selected(QAction*)",
        "slot_lookAtBookmark(Bookmark*)",
        "slot_Assistent_closed()",
        "checkRibbon(int,int)",
        "slot_Ribbon_Changed(int)",
        "slot_Path_Selected(bool)",
        "slotPointChanged(int)",
        "slot_PathPointChanged(int)",
        "slot_textpoi_changed(bool)",
        "slot_picpoi_changed(bool)",
        "slot_markerpoi_changed(bool)",
        "slot_annotation_changed(bool)",
        "deselectAllCreate(int)",
        "deselectAllEdit(int)",
        "slot_lpistart(bool)",
        "slot_lpibefore(bool)",
        "slot_lpiafter(bool)",
        "slot_lpiend(bool)",
        "slot_lpiupdate()",
        "slot_lineActionChanged()",
        "slot_modeActionChanged()",
        "slot_PathEdit_closed()",
        "slot_Profile_closed()",
        "slotPathFlightClosed()",
        "slotDiashowClosed()",
        "slot_Map_Selected(QAction*)",
        "slotOpenTourList()",
        "slotToolboxCurrentChanged(QWidget*)",
        "slot2D(bool)",
        "slot3D(bool)",
        "slotUpdate2D()",
        "slotUpdate3D()",
        "slotIdleUpdate2D()",
        "slotIdleUpdate3D()",
        "slotCollapseQuadtree2D()",
        "addGeoObject(LCGeoObject*)",
        "slotAktPosition(Camera)",
        "slotActivatePicking(bool)",
        "slotActivateSelection(bool)",
        "slotGetPickedPoint2D(P2D)",
        "slotGetPickedPoint3D(P2D)",
        "slotGetSelectedDrawables2D(P2D,int)",
        "slotGetSelectedDrawables3D(P2D)",
        "slotGPS(bool)",
        "slotMobile(bool)",
        "slotLiveGPS(bool)",
        "slotLight(bool)",
        "slotLightWinToggled(bool)",
        "slotHideLightWin()",
        "slotCamWin(bool)",
        "slotSearch(bool)",
        "slotObjects(bool)",
        "slotSmartmap(bool)",
        "slotVector(bool)",
        "slotRouting(bool)",
        "slotObjectProperties(bool)",
    };
    QStringList list;
    // The loop takes the table's length from the array type, so a new entry needs no count to be
    // adjusted. The entries are plain ASCII, which fromLatin1 converts without loss. Duplicates
    // would be kept, since nothing filters them.
    for (const char* s : kSlots) list << QString::fromLatin1(s);
    return list;
}
