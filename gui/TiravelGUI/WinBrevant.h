#pragma once
// The program's one main window: the ribbon, the view stack with the 2D and
// the 3D window, and the tool box. It creates every tool window once and
// wires them together; the rest of the program reaches views and tool windows
// through WinBrevant::instance(); the tool windows, panels and views ask it
// only what MainWindowAccess offers.

#include "LCGeoObj/LCGeoObject.h"
#include "UtilsLib/XML_File.h"
#include "app/UserDatabase.h"
#include "geometry/core/Points.h"
#include "gui/TiravelGUI/Ui_GUI_Tiravel.h"
#include "gui/Widgets/MainWindowAccess.h"
#include "render/Camera.h"

#include <QCursor>
#include <QDateTime>
#include <QDomDocument>
#include <QList>
#include <QMainWindow>
#include <QPointer>

#include <functional>
#include <memory>
#include <vector>

class LastProjectEntry;
class OptionsPorts;
class QCloseEvent;
class WinOptions;
class WinSelectProjectFile;
class WinUpdater;
class Bookmark;
class DrawableObject;
class Link2ToggleAction;
class QAbstractButton;
class QMenu;
class QPrinter;
class WinMaplayer;
class WinVectorSelector;
class WMinCamera;
class WinObject;
class WinSearchV2;
class WinSearchV5;
class WinAbout;
class Win2D;
class POI;
class Path;
class Win3D;
class WSunlight;
class WinGPS_Assistent;
class WinGPSMaus;
class WinMobileDeviceExportDialog;
class WinCloudLogin;
class TourList;
class WinMobileSelect;
class WinPathFlight;
class WinDiashow;
class VelmarHost;
class WPrintPath;
class WPrintPoster;
class UserDatabase;
class WinAssistant;
class WinEditBookmarks;
class WLegend;
class WinRouting;
struct RoutingOptions;

Q_DECLARE_OPAQUE_POINTER(Bookmark*)
#ifndef GLIDORA_DRAWABLE_OPAQUE_POINTER
#define GLIDORA_DRAWABLE_OPAQUE_POINTER
Q_DECLARE_OPAQUE_POINTER(DrawableObject*)
#endif

// What the ribbon's enabled states depend on.
struct RibbonSelection {
    int selected = 0;      // objects selected in the object model (n)
    int listSelected = 0;  // objects selected in the object manager's list (m)
    int type = -1;         // of the one selected object: 0 point, 1 path
    int drawType = 0;      // of a path: 5 line, 7 routed line, else an area
    int markedPoints = 0;  // of a path (k)
    bool locked = false;   // the one selected object is locked
    bool canUndo = false;
};

// The routing options the ribbon shows: route type, difficulty (0 to 3) and
// the four option flags.
struct RouteOptions {
    int type = 0;
    int difficulty = 0;
    bool longDistance = false;
    bool traffic = false;
    bool cyclewaysOnly = false;
    bool slope = false;
    bool operator==(const RouteOptions&) const = default;
};

class WinBrevant : public QMainWindow, public Ui::GUI_Tiravel, public MainWindowAccess {
    Q_OBJECT
public:
    WinBrevant(const QString& titlePrefix, const QString& scenePath, const QString& sceneConfig,
               QWidget* parent = nullptr, const char* name = nullptr, Qt::WindowFlags flags = {});
    ~WinBrevant() override;

    static WinBrevant* instance();

    bool is2DActive() const override;
    bool is3DActive() const override;
    void ensure2D();
    void ensure3D();
    bool isViewVisible() const;
    void setPickingMode(bool on);
    bool isPickingMode() const { return picking_; }
    void setSelectionMode(bool on);
    bool isSelectionMode() const { return selection_; }

    bool readWindowSettings(XML_File section);
    void writeWindowSettings(XML_File section);

    void restore2DView();
    void restore3DView();
    void connectProductSwitch();
    // Says which feature, search or routing files of the product could not
    // be read whole (at start and after each product switch); nothing when
    // all could.
    void reportDamagedFeatureData();
    // Opens a project file (asks for one when `file` is empty); on failure
    // warns and starts an empty project.
    bool loadProject(const QString& file) override;
    // Rescans the installed data after a medium came or went; only when the
    // data changed are the data sources registered anew.
    void refreshDataSources();
    // Hands a file to the object manager's import.
    void importFile(const QString& file);
    // Takes a routed line's options (when given) as the current and the
    // applied ones and shows the current options on the routing tab.
    void updateRoutingButtons(const RouteOptions* routedLine);
    // The same with the options the parameters of a routed line stand for
    // (the current ones kept for a null line).
    void updateRoutingButtonsFrom(const Path* routedLine) override;
    // The ribbon's options as the routing record and back, field by field.
    static RoutingOptions toRoutingOptions(const RouteOptions& ribbon);
    static RouteOptions toRouteOptions(const RoutingOptions& record);
    // The routing panel on the tool box page "Routing".
    WinRouting* routingPanel() const { return routing_; }
    RouteOptions& routeOptions() { return routeOptions_; }
    void showRoutingTab() override;
    int hideRoutingTab();
    void updateRibbonState();
    void updateRibbonState(const RibbonSelection& s);
    void buildMapMenu();
    void setOrientButtons(int bits);
    void setCreateButtons(int bits);
    void connectRibbonButtons();

    // Where updateRibbonState() takes the selection from (by default the
    // object model's selection and the undo stack's state).
    void setSelectionSource(std::function<RibbonSelection()> source) { selectionSource_ = std::move(source); }

    // The routing state that decides about the "&Routing" tab.
    void setRoutingNetwork(bool hasParameters, bool onlineOnly);

    // The slots every ribbon button and form action is connected to, as
    // normalised signatures, and those of them this class lacks (empty in a
    // sound build; the constructor refuses to go on otherwise).
    static QStringList requiredSlots();
    static QStringList missingSlots();

    // Tool-box width for a font height (30 x the damped height).
    static int toolBoxWidthFor(int fontHeight);

    // Form actions whose key has no other owner; they are added to the window.
    QList<QAction*> activeFormActions() const { return actions(); }

    Win2D* win2D() const { return win2D_; }
    Win3D* win3D() const { return win3D_; }
    WinGPS_Assistent* gpsAssistant() const { return gpsAssistant_; }
    WinMobileSelect* mobileSelect() const { return mobileSelect_; }
    WinMobileDeviceExportDialog* mobileExportDialog() const { return mobileExport_; }
    // The cloud account's login dialog and tour list (made once, kept).
    WinCloudLogin* cloudLoginDialog() const { return cloudLogin_; }
    TourList* cloudTourList() const { return cloudTours_; }
    WinGPSMaus* gpsMouse() const { return gpsMouse_; }
    // The settings dialog and the update dialog (null when the product names
    // no update list).
    WinOptions* optionsDialog() const { return options_; }
    WSunlight* sunlightWindow() const { return sunlight_; }
    WinPathFlight* pathFlightWindow() const { return pathFlight_; }
    WinDiashow* diashowWindow() const { return diashow_; }
    WinUpdater* updaterDialog() const { return updater_; }
    QMenu* productMenu() const { return productMenu_; }
    WinAbout* aboutBox() const { return about_; }
    QMenu* mapMenu() const { return mapMenu_; }
    QMenu* difficultyMenu() const { return difficultyMenu_; }
    QGroupBox* printGroup() const { return groupBox_look_print; }
    QGroupBox* exportGroup() const { return groupBox_look_export; }

    // Layer choosers and camera dialog
    WinVectorSelector* vectorSelector() const { return vectorSelector_; }
    WinMaplayer* mapLayerChooser() const { return mapLayers_; }
    WMinCamera* cameraDialog() const { return cameraDialog_; }

    // Printing
    // Made and configured when first asked for.
    QPrinter* printer() const;
    WPrintPath* printPathWindow() const { return printPath_; }
    WPrintPoster* printPosterWindow() const { return printPoster_; }

    // Object manager
    WinObject* objectManager() const override { return objectManager_; }
    // The two search panels (both made; the product's search version shows
    // one).
    WinSearchV2* searchV2() const { return searchV2_; }
    WinSearchV5* searchV5() const { return searchV5_; }

    // Window layouts, help, bookmarks and the tutorial assistant
    // Reads a layout file and applies it to `window` (the main window when
    // not given); false when the file is unreadable or has no MainWin.
    bool loadLayout(const QString& file);
    static bool loadLayout(QMainWindow* window, const QString& file);
    // Writes the layout of `window` (atomically); false when it cannot.
    bool saveLayout(const QString& file);
    static bool saveLayout(QMainWindow* window, const QString& file);
    static void readWindowGeometry(XML_File element, QMainWindow* window, QWidget* frame, QAction* action,
                                   bool geometryOnly);
    static void writeWindowGeometry(XML_File element, QWidget* window);
    // The left edge a stored layout opens at: with exactly one screen, an
    // edge at or beyond its width comes back by that width once.
    static int layoutLeftEdge(int x, int screenCount, int primaryScreenWidth);
    // The user's layout file and the shipped default.
    QString userLayoutFile() const;
    static QString defaultLayoutFile();
    // slotLoadWins and slotSaveWins for a window with the files given.
    static void loadWins(QMainWindow* window, const QString& userFile, const QString& defaultFile);
    static void saveWins(QMainWindow* window, const QString& userFile);
    bool isFullscreen2D() const { return fullscreen2D_; }
    bool isFullscreen3D() const { return fullscreen3D_; }

    // The help file of a base name for the product's languages.
    static QString helpFileName(const QString& base, int languageCount, const QString& languageShortName);
    // The legend file: LEGENDE itself for one language or a single legend.
    static QString legendFileName(const QString& legend, int languageCount, bool singleLegend,
                                  const QString& languageShortName);
    WLegend* legendWindow() const { return legend_; }

    // The bookmarks come from this database (null: the program's own).
    void setBookmarkDatabase(UserDatabase* db) { bookmarkDb_ = db; }
    UserDatabase* bookmarkDatabase() const;
    QMenu* bookmarkMenu() const { return bookmarkMenu_; }
    const std::vector<std::unique_ptr<Bookmark>>& bookmarks() const { return bookmarks_; }
    WinEditBookmarks* bookmarkEditor() const { return bookmarkEditor_; }
    // A 2D bookmark's eye as local map coordinates.
    static P3D bookmarkEyeToLocal(const P3D& eye);

    WinAssistant* assistant() const { return assistant_; }
    // The tutorial folder for the product's languages.
    static QString tutorialFolder(int languageCount, const QString& languageShortName);

    // What the tool windows, panels and views ask of this window (see
    // MainWindowAccess; the calls above marked override belong to it too).
    QWidget* mainWidget() override { return this; }
    Win2D* view2D() const override { return win2D_; }
    void show2DView() override;
    void show3DView() override;
    void setFullscreen2D(bool on) override;
    void redraw2D() override;
    void redraw3D() override;
    void idleRedraw2D() override;
    void idleRedraw3D() override;
    void redrawViewsOn(QObject* sender, const char* signal) override;
    void redraw2DOn(QObject* sender, const char* signal, bool on) override;
    void focusOn(P2D min, P2D max) override;
    void cameraMoved(const Camera& camera) override;
    void activatePicking(bool on) override;
    void activateSelection(bool on) override;
    void showCameraWindow(bool on) override;
    void showLightWindow(bool on) override;
    void openOptions() override;
    QMetaObject::Connection onPointPicked2D(QObject* receiver, std::function<void(P2D)> slot) override;
    QMetaObject::Connection onPointPicked3D(QObject* receiver, std::function<void(P3D)> slot) override;
    QMetaObject::Connection onSelectedDrawables2D(
        QObject* receiver, std::function<void(std::vector<DrawableObject*>)> slot) override;
    QMetaObject::Connection onOptionsApplied(QObject* receiver, std::function<void()> slot) override;
    void onRoutingItemsOutdated(QObject* receiver, const std::function<void()>& slot) override;
    void commandOpenProject() override;
    void commandAddProject() override;
    void commandSaveProject() override;
    void commandSaveProjectAs() override;
    void commandDeleteSelection() override;
    void showObjectProperties(bool on) override;
    void addObjectUndoable(LCGeoObject* object) override;
    void startRoutedLine() override;
    void createObjectPath(int drawType) override;
    void endObjectCreation() override;
    void resetObjectButtons() override;
    void setObjectListMultiSelection(bool on) override;
    bool isRoutingPageShown() const override;
    void showObjectsPage() override;
    bool hasRoutingPanel() const override { return routing_ != nullptr; }
    void showRouting() override;
    void finishRouting() override;
    void enableSearchRouteActions(int pointCount) override;
    void commandShowProfile() override;
    void pathEditorClosed() override;
    void stopPathFlight() override;
    void flyAlongPath(bool on) override;
    void openGpsAssistant(const QString& model) override;

signals:
    void sig2DPointPicked(P2D);
    void sig3DPointPicked(P3D);
    void sigSelectedDrawables2D(std::vector<DrawableObject*>);
    void sigSelectedDrawables3D(DrawableObject*);
    void sigPoiPositionChanged();
    void sigApplyOptions();

public slots:
    virtual void slotVantaPulsor();
    virtual void slotPavorin2();
    virtual void slotHarnickInternet();
    virtual void slotQVELFAQ();
    virtual void slotUpdateQVEL();
    virtual void slotMenuTriggered(QAction*);

    void slot_Scaler();
    void slot_file_project_new();
    void slot_file_project_open();
    void slot_file_project_add();
    void slot_file_project_save();
    void slot_file_project_saveas();
    void slot_file_project_last();
    void slot_file_project_text();
    void slot_file_formats_import();
    void slot_file_formats_export();
    void slot_file_container_unpack();
    void slot_file_container_pack();
    void slot_file_collection_osmlist();
    void slot_file_collection_open();
    void slot_file_product_switch();
    void slot_file_product_DVD();
    void slot_file_software_options();
    void slot_file_software_exit();
    void slot_look_map_switch();
    void slot_look_map_select();
    void slot_look_map_fullscreen();
    void slot_look_map_light();
    void slot_look_content_vector();
    void slot_look_scale_grid();
    void slot_look_scale_scalebar();
    void slot_look_tour_profile();
    void slot_look_tour_flight();
    void slot_look_tour_dia();
    void slot_look_print_this();
    void slot_look_print_line();
    void slot_look_print_poster();
    void slot_look_export_screenshot();
    void slot_look_export_copy();
    void slot_orient_move2d_zoomin();
    void slot_orient_move2d_zoomout();
    void slot_orient_move2d_pan();
    void slot_orient_move2d_zoomselected();
    void slot_orient_measure_length();
    void slot_orient_measure_area();
    void slot_orient_cam3d_birdview();
    void slot_orient_cam3d_straight();
    void slot_orient_cam3d_left();
    void slot_orient_cam3d_right();
    void slot_orient_place_search();
    void slot_orient_place_home();
    void slot_orient_place_bookmarks();
    void slot_orient_place_3Dto2D();
    void slot_create_object_routing();
    void slot_create_object_line();
    void slot_create_object_polygon();
    void slot_create_object_textpoi();
    void slot_create_object_picpoi();
    void slot_create_object_marker();
    void slot_create_object_annotation();
    void slot_create_edit_undo();
    void slot_create_edit_delete();
    void slot_create_edit_duplicate();
    void slot_create_edit_convert();
    void slot_create_edit_zoom();
    void slot_create_special_circle();
    void slot_create_special_poi();
    void slot_line_points_start();
    void slot_line_points_before();
    void slot_line_points_after();
    void slot_line_points_end();
    void slot_line_points_delete();
    void slot_line_attributes_tunnel();
    void slot_line_attributes_deltunnel();
    void slot_line_attributes_addPOI();
    void slot_line_edit_reverse();
    void slot_line_edit_split();
    void slot_line_edit_reduce();
    void slot_line_edit_filter();
    void slot_line_edit_delheights();
    void slot_line_edit_raster();
    void slot_line_analyse_edit();
    void slot_line_analyse_profile();
    void slot_transfer_mobile_devices();
    void slot_transfer_mobile_devices_live();
    void slot_transfer_files_import();
    void slot_transfer_files_export();
    void slot_transfer_files_geopic();
    void slot_transfer_import_georef();
    void slot_transfer_online_cloud(bool);
    void slot_help_software_content();
    void slot_help_software_assist();
    void slot_help_map_legend();
    void slot_help_product_info();
    void slot_help_product_tool();
    void slot_help_product_about();
    void slot_help_online_tipps();
    void slot_help_online_download();
    void slot_help_online_supportdb();
    void slot_help_online_booklet();
    void slot_help_debug_tutid();
    void slot_route_type_pedestrian(bool);
    void slot_route_type_hiking(bool);
    void slot_route_type_touring(bool);
    void slot_route_type_racing(bool);
    void slot_route_type_mtb(bool);
    void slot_route_type_car(bool);
    void slot_route_option_long_distance(bool);
    void slot_route_option_traffic(bool);
    void slot_route_option_only_cycleways(bool);
    void slot_route_option_slope(bool);
    void slot_route_option_apply();
    void slot_look_content_layer();
    void slot_transfer_online_locr();
    void slot_help_online_VOO();
    void slot_transfer_velmar_silvane();
    void slot_route_option_difficulty();
    void slot_route_option_difficulty_dontcare();
    void slot_route_option_difficulty_easy();
    void slot_route_option_difficulty_medium();
    void slot_route_option_difficulty_hard();
    void slotNewProject();
    void slotLoadProject();
    void slotAddProject();
    void slotSaveProject();
    void slotSaveAs();
    void slotCloseProject();
    void slotExit();
    void slotBrowseProjects();
    void slotShowProjectProperties();
    void slotDVDaktualisieren();
    void slotSelectProduct(QAction*);
    void slotSwitchProduct();
    void slotSwitchGlobalProduct(bool);
    void slotMediumInserted(int);
    void slotMediumRemoved(int);
    void slotSaveWins();
    void slotLoadWins();
    void slotNormWins();
    void slotOptions();
    void slotApplyOptions();
    void slotFullscreen2D(bool);
    void slotFullscreen3D(bool);
    void slotHelp();
    void slotHelpSearch();
    void slotHelpProduct();
    void slotLegend();
    void slotAbout();
    void slotTipps();
    void slotDownload();
    void slotSupportUpdate();
    void slotBooklet();
    void slotAssistant();
    void copyCode();
    void slotFocusOn(P2D, P2D);
    void slot_Add_Bookmark();
    void slot_Edit_Bookmarks();
    void slot_Update_Bookmarks();
    void slot_Bookmark_selected(QAction*);
    void slot_lookAtBookmark(Bookmark*);
    void slot_Assistent_closed();
    void checkRibbon(int idx1, int idx2 = -1);
    void slot_Ribbon_Changed(int);
    void slot_Path_Selected(bool);
    void slotPointChanged(int);
    void slot_PathPointChanged(int);
    void slot_textpoi_changed(bool);
    void slot_picpoi_changed(bool);
    void slot_markerpoi_changed(bool);
    void slot_annotation_changed(bool);
    void deselectAllCreate(int);
    void deselectAllEdit(int);
    void slot_lpistart(bool);
    void slot_lpibefore(bool);
    void slot_lpiafter(bool);
    void slot_lpiend(bool);
    void slot_lpiupdate();
    void slot_lineActionChanged();
    void slot_modeActionChanged();
    void slot_PathEdit_closed();
    void slot_Profile_closed();
    void slotPathFlightClosed();
    void slotDiashowClosed();
    void slot_Map_Selected(QAction*);
    void slotOpenTourList();
    void slotToolboxCurrentChanged(QWidget*);
    void slot2D(bool);
    void slot3D(bool);
    void slotUpdate2D();
    void slotUpdate3D();
    void slotIdleUpdate2D();
    void slotIdleUpdate3D();
    void slotCollapseQuadtree2D();
    // A 2D map position as a point of the 3D scene with its terrain height.
    P3D convertGKtoGL(P2D p) override;
    // The search panels' marker at a geographic position (only for products
    // with a search point); made on first use, outside the project's objects.
    void showSearchMarker(double lon, double lat, bool visible) override;
    void setSearchMarkerVisible(bool on) override;
    POI* searchMarker() const { return searchMarker_.get(); }
    void addGeoObject(LCGeoObject*);
    void slotAktPosition(Camera);
    void slotActivatePicking(bool);
    void slotActivateSelection(bool);
    void slotGetPickedPoint2D(P2D);
    void slotGetPickedPoint3D(P2D);
    void slotGetSelectedDrawables2D(P2D, int);
    void slotGetSelectedDrawables3D(P2D);
    void slotGPS(bool);
    void slotMobile(bool);
    void slotLiveGPS(bool);
    void slotLight(bool);
    void slotLightWinToggled(bool);
    void slotHideLightWin();
    void slotCamWin(bool);
    void slotSearch(bool);
    void slotObjects(bool);
    void slotSmartmap(bool);
    void slotVector(bool);
    void slotRouting(bool);
    void slotObjectProperties(bool);

public:
    // Project handling
    // The save question's answers (askSaveProject).
    enum SaveAnswer { kNoProject = 0, kGoOn = 1, kCancelled = 2, kSaveFailed = 3 };
    // Asks for project files to open (one) or add (several); empty when
    // cancelled. `titlePrefix` leads the dialog's title.
    QStringList askProjectFiles(const QString& titlePrefix, bool multiple);
    // Offers to save a modified project that holds objects: kNoProject
    // without a project, kGoOn when saved, discarded or nothing to save,
    // kCancelled, or kSaveFailed when the user chose to save and it failed.
    int askSaveProject();
    // 1 when the project was closed, 0 when it stays open.
    int closeProject();
    bool newProject();
    bool saveProject();
    bool saveProjectAs();
    // Adds the objects of other project files; false when none was chosen.
    bool addProjects();
    // The stop sequence: 0 when the user cancelled (or saving failed); else
    // the process ends through the exit function (1 when that came back).
    int exitApplication();
    // Rebuilds the recent-project entries and their menu.
    void updateRecentProjects();
    QMenu* recentMenu() const { return recentMenu_; }
    // The files of the recent-project menu entries, in menu order.
    QStringList recentProjectFiles() const;
    QString lastProjectPath() const { return lastProjectPath_; }
    // The next project dialog starts in the project folder of the settings
    // again (after the options dialog changed it).
    void clearProjectFolderFlag() { lastPathInitialised_ = false; }
    // Where the next project dialog opens: the last project file chosen or
    // saved while its folder is there, else the project folder of the
    // settings, else the product's project base (made when missing).
    QString projectDialogStart();
    // Asks for a data disc until data are found (products reading their data
    // from a disc); false when the user cancelled.
    bool askForDataDisc();
    // Where the stop sequence reads the views' cameras for the start views
    // (the program's adapters); without them no start view is stored.
    void setViewPorts(OptionsPorts* ports) { viewPorts_ = ports; }
    // How the stop sequence ends the process (by default at once, without
    // destructors); null restores the default. Tests record the code.
    static void setExitFunction(std::function<void(int)> exitFunction);
    // The stop sequence after the save question, for any main window: with
    // AUTOSAVECONFIG the start views (AUTOSAVEVIEW, read through `views`
    // when given), the window layout and the settings file; the remote tile
    // cache closed; the process ended through the exit function.
    static void finishProgram(OptionsPorts* views, const std::function<void()>& saveWindowLayout);
    WinSelectProjectFile* projectBrowser() const { return projectBrowser_; }

    // Ribbon commands and relays
    // Hands the current routing options to the routing engine and computes
    // the route again, unless they equal the options applied last (then
    // true and nothing happens).
    bool applyRoutingOptions();
    // Gives the windows their icons: the program logo to this window, the
    // about box, the mini camera and the tutorial assistant; fixed icons to
    // the others.
    void setIcon(QPixmap& logo);
    // The height-profile window, made on first use.
    QWidget* heightProfileWindow();

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    void connectFormActions();
    void createToolWindows();
    // The bridge to the training library: its view of the windows, the
    // library loaded once, the training command shown when it is installed.
    void setUpTrainingBridge();
    void setUpMenus();
    void applyProductButtons();
    void activateFreeActionKeys();
    void placeView(QWidget* view, QWidget* frame);
    // Takes from a view window the keys of its actions that a ribbon button,
    // a ribbon tab or a form action of this window owns.
    void leaveKeysToRibbon(QWidget* view);
    bool startCommand(QAbstractButton* button, int tab);

    QString titlePrefix_;
    QString scenePath_, sceneConfig_;
    Win2D* win2D_ = nullptr;
    Win3D* win3D_ = nullptr;
    std::unique_ptr<Win3D> ownedWin3D_;  // without 3D mode: hidden, parentless
    mutable std::unique_ptr<QPrinter> printer_;
    WinUpdater* updater_ = nullptr;
    WinOptions* options_ = nullptr;
    WSunlight* sunlight_ = nullptr;
    WinGPS_Assistent* gpsAssistant_ = nullptr;
    WinGPSMaus* gpsMouse_ = nullptr;
    WinMobileSelect* mobileSelect_ = nullptr;
    WinMobileDeviceExportDialog* mobileExport_ = nullptr;
    WinCloudLogin* cloudLogin_ = nullptr;
    TourList* cloudTours_ = nullptr;
    std::unique_ptr<POI> searchMarker_;
    WinPathFlight* pathFlight_ = nullptr;
    WinDiashow* diashow_ = nullptr;
    std::unique_ptr<VelmarHost> velmarHost_;  // the training bridge's view of the windows
    // The date and time that place the 3D view's sun light.
    QDateTime lightTime_;
    WinAbout* about_ = nullptr;
    QMenu* recentMenu_ = nullptr;
    QMenu* mapMenu_ = nullptr;
    QMenu* bookmarkMenu_ = nullptr;
    QMenu* debugMenu_ = nullptr;
    QMenu* difficultyMenu_ = nullptr;
    QMenu* productMenu_ = nullptr;
    QList<QAction*> mapActions_;
    QList<QAction*> productActions_;
    QCursor rightCursor_, leftCursor_;
    std::vector<std::unique_ptr<Link2ToggleAction>> links_;
    std::function<RibbonSelection()> selectionSource_;
    bool picking_ = false;
    bool selection_ = false;
    bool startupGuard_ = false;
    bool forwardingKey_ = false;
    bool routingHasParameters_ = false;
    bool routingOnlineOnly_ = false;
    RouteOptions routeOptions_, appliedRouteOptions_;
    // The "PATHS" section of the file-format commands, kept unchanged.
    QDomElement pathsSettings_;
    QDomDocument pathsDocument_;

    // Layer choosers and camera dialog
    WinVectorSelector* vectorSelector_ = nullptr;
    WinMaplayer* mapLayers_ = nullptr;
    WMinCamera* cameraDialog_ = nullptr;

    // Printing
    // The shared printer and the page-strip and poster windows.
    void createPrintWindows();
    WPrintPath* printPath_ = nullptr;
    WPrintPoster* printPoster_ = nullptr;

    // Object manager
    WinObject* objectManager_ = nullptr;
    class WinOsmTour* osmTour_ = nullptr;
    WinSearchV2* searchV2_ = nullptr;
    WinSearchV5* searchV5_ = nullptr;
    WinRouting* routing_ = nullptr;

    // Project handling
    void closeEvent(QCloseEvent* event) override;
    // The folder of the first file dialog: the settings' project folder,
    // else the product's project base.
    void initLastProjectPath();
    void rebuildTitle();
    void clearUndoStack();
    QString lastProjectPath_;
    bool lastPathInitialised_ = false;
    std::vector<std::unique_ptr<LastProjectEntry>> recentEntries_;
    QList<QAction*> recentActions_;
    OptionsPorts* viewPorts_ = nullptr;
    WinSelectProjectFile* projectBrowser_ = nullptr;

    // Ribbon commands and relays
    // The line page of the property panel.
    QObject* pathPropertiesPage() const;
    // Shows the tool box when hidden and turns it to the page (when the
    // page is one of its pages).
    void showToolBoxPage(QWidget* page);
    // The commands that only trigger an object-manager action: while the
    // button is enabled, tab `tab` comes up (unless `keepTab` is shown), the
    // action runs and, with objectsPage, the tool box shows the object list.
    void triggerObjectAction(QAbstractButton* button, int tab, QAction* action, bool objectsPage,
                             int keepTab = -1);
    void startPointCreation(QAbstractButton* button, int index, QAction* action, bool need2D);
    void startPathCreation(QAbstractButton* button, QAction* action);
    void setRouteType(QAbstractButton* button, bool on, int type, int optionButtons);
    QPointer<QWidget> heightProfile_;
    // The ribbon tab shown last before the routing tab: it comes back when
    // the routing tab goes while shown.
    QPointer<QWidget> tabBeforeRouting_;

    // Window layouts, help, bookmarks and the tutorial assistant
    bool fullscreen2D_ = false;
    bool fullscreen3D_ = false;
    bool visible3DBefore2DFullscreen_ = false;
    bool visible2DBefore3DFullscreen_ = false;
    WLegend* legend_ = nullptr;
    UserDatabase* bookmarkDb_ = nullptr;
    std::vector<std::unique_ptr<Bookmark>> bookmarks_;
    WinEditBookmarks* bookmarkEditor_ = nullptr;
    WinAssistant* assistant_ = nullptr;
    // Opens a help file with the desktop's viewer.
    void openHelpFile(const QString& name);
    void tellOldStyleHelp();
    void makeBookmarkEditor();
    void makeAssistant();
};
