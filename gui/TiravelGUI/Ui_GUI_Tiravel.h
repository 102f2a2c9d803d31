/*
 * Gives the main window's code one pointer for each named part of its form, reachable in two ways:
 * as a member, where the compiler checks the spelling, or through a look-up by object name at run
 * time. The members start null and the name table starts empty, so setupUi has to run before
 * either way is of use. The class holds plain pointers and declares no destructor: it frees
 * nothing, and it does not notice when one of the objects is deleted elsewhere.
 */
#pragma once
// The main window's form: the ribbon, the view stack with its 2D and 3D
// frames, the grip bar and the tool box, and the window-level actions. It is
// built from the command table (RibbonTable.h); every widget and action is a
// member under its object name. The form makes no signal connections.

#include "gui/KorvanGUI/RibbonWidgets.h"
#include "gui/Widgets/SmallWidgets.h"

#include <QAction>
#include <QHBoxLayout>
#include <QHash>
#include <QMainWindow>
#include <QPushButton>
#include <QStackedWidget>
#include <QVBoxLayout>

// Not a QObject, so it has no signals, no parent and no object name of its own. A window can
// inherit from it next to QMainWindow or hold it as a member. Copying it copies only the pointers,
// and both copies would then refer to the same widgets.
class Ui_GUI_Tiravel {
public:
    // Plain containers and layouts carry generic names. Code that looks for a control should go by
    // the control's own name, not by its place under these.
    QWidget* layoutWidget = nullptr;
    QVBoxLayout* verticalLayout_2 = nullptr;
    QWidget* widget = nullptr;
    QVBoxLayout* verticalLayout = nullptr;
    // The assistant recognises the ribbon by walking up a control's parents until one has the
    // object name RIBBON, compared without regard to case, and then casts it to QTabWidget. With
    // another object name, or another kind of widget, links such as RIBBON:1/tb_look_map_switch
    // would no longer match their buttons.
    LCRibbon* Ribbon = nullptr;
    QHBoxLayout* horizontalLayout = nullptr;
    // A stacked widget shows one page at a time, so while one view frame is the current page the
    // other one is hidden. Test visibility, not the pointer, to learn which view is in front: both
    // pointers stay set.
    QStackedWidget* widgetStack = nullptr;
    QWidget* Fenster2D = nullptr;
    QWidget* Fenster3D = nullptr;
    QPushButton* resizeTools = nullptr;
    // Links of the assistant address tool-box pages by position, as in TOOLS:2/name. If this tab
    // widget is the one handed to the assistant, moving or inserting a page shifts the numbers
    // that help pages must use.
    LCTabWidget* toolBox = nullptr;
    // Actions.
    QAction *ASearch = nullptr, *AHelp = nullptr, *A3D = nullptr, *A2D = nullptr, *AObject = nullptr,
            *AOptions = nullptr, *AGPS = nullptr, *ASmartmap = nullptr, *ASaveWins = nullptr,
            *ALoadWins = nullptr, *ANormWins = nullptr, *AAbout = nullptr, *AHelpSearch = nullptr,
            *loadProject_Action = nullptr, *saveProject_Action = nullptr, *saveProjectAs_Action = nullptr,
            *closeProject_Action = nullptr, *loadAddProject_Action = nullptr, *newProject_Action = nullptr,
            *fileExitAction = nullptr, *LegendeAction = nullptr, *AMinCamera = nullptr,
            *AHelpProduct = nullptr, *Internet_TourenportalAction = nullptr, *DownloadseiteAction = nullptr,
            *SupportUpdateAction = nullptr, *ActionVelmarVantaPulsor = nullptr, *fensterAction = nullptr,
            *AVector = nullptr, *extrasQVELUpdateAction = nullptr, *extrasHarnickInternetAction = nullptr,
            *HarnickFAQAction = nullptr, *actionAutomatische_Fensteranordnung = nullptr,
            *actionObjekteigenschaften = nullptr, *actionProjectProperties = nullptr,
            *actionBrowseProjects = nullptr, *actionRouting = nullptr, *actionDVD_aktualisieren = nullptr,
            *AMobile = nullptr, *actionAssistent = nullptr, *ACopyShortcut = nullptr,
            *ActionPavorin2 = nullptr;
    // Ribbon tab pages and tool-box pages.
    QWidget *tab_Datei = nullptr, *tab_Ansicht = nullptr, *tab_Orientieren = nullptr,
            *tab_Erstellen = nullptr, *tab_Linie = nullptr, *tab_Transfer = nullptr, *tab_Hilfe = nullptr,
            *tab_Routing = nullptr;
    // The order of declaration does not fix the tab order. Code that needs a position should ask
    // the tab widget for the index of the page pointer instead of counting here.
    QWidget *page_Objekte = nullptr, *page_Eigenschaften = nullptr, *page_Suchen = nullptr,
            *page_SuchenV5 = nullptr, *page_OsmTour = nullptr, *page_Routing = nullptr,
            *page_Vektor = nullptr, *page_Map = nullptr;
    // Ribbon groups.
    LCGroup *groupBox_file_project = nullptr, *groupBox_file_formats = nullptr,
            *groupBox_file_container = nullptr, *groupBox_file_collection = nullptr,
            *groupBox_file_product = nullptr, *groupBox_file_software = nullptr, *groupBox_look_map = nullptr,
            *groupBox_look_content = nullptr, *groupBox_look_scale = nullptr, *groupBox_look_tour = nullptr,
            *groupBox_look_print = nullptr, *groupBox_look_export = nullptr,
            *groupBox_orient_move2d = nullptr, *groupBox_orient_measure = nullptr,
            *groupBox_orient_cam3d = nullptr, *groupBox_orien_place = nullptr,
            *groupBox_create_object = nullptr, *groupBox_create_edit = nullptr,
            *groupBox_create_special = nullptr, *groupBox_line_points = nullptr,
            *groupBox_line_attribut = nullptr, *groupBox_line_edit = nullptr,
            *groupBox_line_analyse = nullptr, *groupBox_transfer_mobile = nullptr,
            *groupBox_transfer_files = nullptr, *groupBox_transfer_import = nullptr,
            *groupBox_transfer_online = nullptr, *groupBox_help_software = nullptr,
            *groupBox_help_map = nullptr, *groupBox_help_product = nullptr, *groupBox_help_online = nullptr,
            *groupBox_help_debug = nullptr, *groupBox_route_type = nullptr, *groupBox_route_options = nullptr;
    // Ribbon buttons.
    LCButton *tb_file_project_new = nullptr, *tb_file_project_open = nullptr, *tb_file_project_add = nullptr,
             *tb_file_project_save = nullptr, *tb_file_project_saveas = nullptr,
             *tb_file_project_last = nullptr, *tb_file_project_text = nullptr,
             *tb_file_formats_import = nullptr, *tb_file_formats_export = nullptr,
             *tb_file_container_unpack = nullptr, *tb_file_container_pack = nullptr,
             *tb_file_collection_osmlist = nullptr, *tb_file_collection_open = nullptr,
             *tb_file_product_switch = nullptr, *tb_file_product_DVD = nullptr,
             *tb_file_software_options = nullptr, *tb_file_software_exit = nullptr,
             *tb_look_map_switch = nullptr, *tb_look_map_select = nullptr, *tb_look_map_fullscreen = nullptr,
             *tb_look_map_light = nullptr, *tb_look_content_vector = nullptr, *tb_look_content_photos = nullptr,
             *tb_look_scale_grid = nullptr,
             *tb_look_scale_scalebar = nullptr, *tb_look_tour_profile = nullptr,
             *tb_look_tour_flight = nullptr, *tb_look_tour_dia = nullptr, *tb_look_print_this = nullptr,
             *tb_look_print_line = nullptr, *tb_look_print_poster = nullptr,
             *tb_look_export_screenshot = nullptr, *tb_look_export_copy = nullptr,
             *tb_orient_move2d_zoomin = nullptr, *tb_orient_move2d_zoomout = nullptr,
             *tb_orient_move2d_pan = nullptr, *tb_orient_move2d_zoomselected = nullptr,
             *tb_orient_measure_length = nullptr, *tb_orient_measure_area = nullptr,
             *tb_orient_cam3d_birdview = nullptr, *tb_orient_cam3d_straight = nullptr,
             *tb_orient_cam3d_left = nullptr, *tb_orient_cam3d_right = nullptr,
             *tb_orient_place_search = nullptr, *tb_orient_place_home = nullptr,
             *tb_orient_place_bookmarks = nullptr, *tb_orient_place_3Dto2D = nullptr,
             *tb_create_object_routing = nullptr, *tb_create_object_line = nullptr,
             *tb_create_object_polygon = nullptr, *tb_create_object_textpoi = nullptr,
             *tb_create_object_picpoi = nullptr, *tb_create_object_marker = nullptr,
             *tb_create_object_annotation = nullptr, *tb_create_edit_undo = nullptr,
             *tb_create_edit_delete = nullptr, *tb_create_edit_duplicate = nullptr,
             *tb_create_edit_convert = nullptr, *tb_create_edit_zoom = nullptr,
             *tb_create_special_circle = nullptr, *tb_create_special_poi = nullptr,
             *tb_line_points_start = nullptr, *tb_line_points_before = nullptr,
             *tb_line_points_after = nullptr, *tb_line_points_end = nullptr, *tb_line_points_delete = nullptr,
             *tb_line_attributes_tunnel = nullptr, *tb_line_attributes_deltunnel = nullptr,
             *tb_line_attributes_addPOI = nullptr, *tb_line_edit_reverse = nullptr,
             *tb_line_edit_split = nullptr, *tb_line_edit_reduce = nullptr, *tb_line_edit_filter = nullptr,
             *tb_line_edit_delheights = nullptr, *tb_line_edit_raster = nullptr,
             *tb_line_analyse_edit = nullptr, *tb_line_analyse_profile = nullptr,
             *tb_transfer_mobile_devices = nullptr, *tb_transfer_mobile_devices_live = nullptr,
             *tb_transfer_files_import = nullptr, *tb_transfer_files_export = nullptr,
             *tb_transfer_files_geopic = nullptr, *tb_transfer_import_georef = nullptr,
             *tb_transfer_online_cloud = nullptr, *tb_help_software_content = nullptr,
             *tb_help_software_assist = nullptr, *tb_help_map_legend = nullptr,
             *tb_help_product_info = nullptr, *tb_help_product_tool = nullptr,
             *tb_help_product_about = nullptr, *tb_help_online_tipps = nullptr,
             *tb_help_online_download = nullptr, *tb_help_online_supportdb = nullptr,
             *tb_help_online_booklet = nullptr, *tb_help_debug_getID = nullptr, *tb_help_debug_menu = nullptr,
             *tb_route_type_pedestrian = nullptr, *tb_route_type_hiking = nullptr,
             *tb_route_type_touring = nullptr, *tb_route_type_racing = nullptr, *tb_route_type_mtb = nullptr,
             *tb_route_type_car = nullptr, *tb_route_option_difficulty = nullptr,
             *tb_route_option_long_distance = nullptr, *tb_route_option_traffic = nullptr,
             *tb_route_option_only_cycleways = nullptr, *tb_route_option_slope = nullptr,
             *tb_route_option_apply = nullptr;

    // Call it before touching any member, since the implicit constructor creates no widgets and a
    // member used earlier is a null pointer. Signal connections belong after this call, when both
    // ends exist.
    void setupUi(QMainWindow* window);
    // Separate from setupUi so that texts can be set again, for example after a language change,
    // without building the widgets a second time. It needs the objects to exist already.
    void retranslateUi(QMainWindow* window);

    // Form objects by object name (null when there is none).
    LCButton* ribbonButton(const QString& name) const;
    // Group names have to be given exactly as declared and cannot be derived from the button
    // names: the buttons tb_orient_place_* stand beside groupBox_orien_place, and
    // tb_line_attributes_* beside groupBox_line_attribut.
    LCGroup* ribbonGroup(const QString& name) const;
    // The result may be null, so check it before connecting or triggering when the name comes from
    // data and not from a literal in the code.
    QAction* formAction(const QString& name) const;
    // Pages come back as plain QWidget, because ribbon pages and tool-box pages are both declared
    // with that type.
    QWidget* formPage(const QString& name) const;

private:
    // Private, because it is part of building the form and no step for a caller. A new member
    // needs its object under the same name, or the two ways of access disagree.
    void bindMembers();
    // QHash keeps one value per key when inserting, so object names must be unique across buttons,
    // groups, actions and pages. Keys are case-sensitive. The values are QObject pointers, so a
    // typed look-up has to cast, and the table does not own them.
    QHash<QString, QObject*> objects_;
};

namespace Ui {
// Adds nothing to the base. It offers the form under the Ui namespace, the pattern Qt's own form
// compiler follows, so a window can be written against Ui::GUI_Tiravel.
class GUI_Tiravel : public Ui_GUI_Tiravel {};
}  // namespace Ui
