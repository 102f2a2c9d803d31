#pragma once
// The object manager: the tool window in which the user sees every geo object
// of the project as a tree, creates new objects and runs the commands on the
// selected ones (copy, delete, convert, lock, hide, focus, import, export,
// project container, device transfers). The main window creates exactly one
// at start-up and embeds it; others reach it through
// MainWindowAccess::objectManager().
//
// Files: WinObject.cpp (window, context menu, keys, off-screen 3D picture),
// WinObjectCommands.cpp (object commands), WinObjectFiles.cpp (import and
// export), WinObjectConvert.cpp (converting the current object to another
// kind), WinObjectSlots.cpp (the slots whose commands are not built yet).

#include "LCGeoObj/LCGUID.h"
#include "geometry/core/Points.h"
#include "gui/ObjectManager/ObjectListView.h"
#include "gui/ObjectManager/ObjectPanels.h"
#include "gui/ObjectManager/Ui_GUIObject.h"
#include "gui/Profile/WinProfile.h"
#include "gui/Properties/WinObjectProperties.h"
#include "gui/Routing/WinRouting.h"
#include "gui/Services/TourList.h"
#include "gui/Services/WinAndroidIPhoneConnect.h"

#include <QImage>
#include <QMainWindow>
#include <QPair>
#include <QPointer>

#include <functional>
#include <vector>

class COGLCamera;
class LCGeoObject;
class QIODevice;
class QContextMenuEvent;
class QMenu;

using GeoObjectVector = std::vector<LCGeoObject*>;

class WinObject : public QMainWindow, public Ui_GUIObject {
    Q_OBJECT
public:
    WinObject(QWidget* parent = nullptr, Qt::WindowFlags flags = {});
    ~WinObject() override;

    // ---- operations other windows call
    // Adds a new object as one undoable step next to the tree's current item.
    void addObjectUndoable(LCGeoObject* object);
    // Ends point creation: unchecks the point actions but `except`.
    void uncheckCreateActions(QAction* except);
    // The objects of the selected tree items in tree order.
    std::vector<LCGeoObject*> selectedListObjects() const;
    // Renders the current 3D view off screen into `image` (width x height)
    // and reads its matrices into `camera`; an empty image on failure.
    void renderView3D(QImage& image, int width, int height, COGLCamera* camera);
    // Imports one file (a suffix outside the import table reads as GPX).
    void importFile(const QString& file);
    // GPX import of files chosen in a dialog opening in `startFolder`.
    void importFilesDialog(const QString& startFolder);
    // The filter text of the export dialog; empty when nothing is selected.
    QString exportFilterList() const;
    // The default file name made from an object name.
    static QString toFileName(const QString& name);

    // ---- commands' operations
    void setPointPicking(bool on);
    bool isPointPicking() const { return pointPicking_; }
    void createPointAt(const P2D* position2D, const P3D* position3D);
    // A new line (5), area (6) or routing path (7); null for another kind.
    LCGeoObject* createPath(int kind);
    void showObjectInPanel(LCGeoObject* object);
    void showSelectionInPanel();
    void clearPropertyPages();
    void deactivatePageEditing();
    LCGeoObject* removeObjectByName(const QString& name);
    void editRouting(bool showPanel);

    // ---- context menu, keys, information box
    void stopRoutingPicking();
    // Title and text of the program information box.
    QPair<QString, QString> programInfo() const;
    void showInformation(const QString& title, const QString& text);
    // The context menu as last filled (for the keys' and menus' tests).
    QMenu* contextMenu() const { return contextMenu_; }
    // Fills the context menu for the present state without running it.
    void fillContextMenu();

    // ---- state
    LCGeoObject* currentObject() const { return currentObject_; }
    void setCurrentObject(LCGeoObject* object) { currentObject_ = object; }
    bool activatePage() const { return activatePage_; }
    void setActivatePage(bool on) { activatePage_ = on; }
    bool selectionHandling() const { return selectionHandling_; }
    void setSelectionHandling(bool on) { selectionHandling_ = on; }
    LCGeoObject* objectToPaste() const { return objectToPaste_; }

    // ---- the surrounding panels
    WinObjectProperties* propertyPanel() const { return propertyPanel_; }
    // The main window's routing panel, which this window calls directly;
    // none without a main window.
    WinRouting* routingPanel() const { return routingPanel_; }
    void setRoutingPanel(WinRouting* panel);
    WinProfile* profileWindow() const { return profileWindow_; }
    WinAndroidIPhoneConnect* iPhoneConnect() const { return iPhoneConnect_; }
    WinAndroidIPhoneConnect* androidConnect() const { return androidConnect_; }
    // The map section for the phone app (Android target 12, iPhone 11) in
    // export mode 4 into the output device; whether the export succeeded.
    static bool startAndroidMapExport(QIODevice* output);
    static bool startIPhoneMapExport(QIODevice* output);
    // The cloud tour list, the one the main window shows.
    TourList* tourList() const { return tourList_; }
    // Whether the routing panel is the current page of the main window's tool
    // tabs (stopRoutingPicking); by default asks the main window.
    void setRoutingPageCurrent(std::function<bool()> query) { routingPageCurrent_ = std::move(query); }

    // ---- off-screen picture: test seams
    // Makes the render target's creation fail (tests of the failure path).
    static void setForceRenderTargetFailure(bool on);

signals:
    void sigPathActive(bool active);
    void sigUpdate2D();
    void sigUpdate3D();

public slots:
    // Creation (object commands).
    void actionAddPicPOI();
    void actionAddTextPOI();
    void actionAddMarker();
    void actionAddAnnotation();
    void slotAddPicPOI();
    void slotAddTextPOI();
    void slotAddMarker();
    void slotAddAnnotation();
    void slotAddPath();
    void slotAddPoly();
    void slotAddRoutingPath();
    void slotAddFolder();
    void slotMarkDistPos(P2D position, float distance);
    void slotProcess2DPickPoint(P2D point);
    void slotProcess3DPickPoint(P3D point);

    // Object list and selection.
    void slotObjectTableChanged();
    void slotUpdateListView();
    void slotSelectionChangedExternal();
    void slotSelectionChanged();
    void slotContentChanged();
    void slotItemChanged(QTreeWidgetItem* item, int column);
    void slotSelectAll();

    // Editing commands.
    void slotCopyObject();
    void slotPasteObject();
    void slotDeleteObjects();
    void slotDelSelected();
    void slotLockAll();
    void slotUnlockAll();
    void slotHideAll();
    void slotShowAll();
    void slotLockSelected();
    void slotUnlockSelected();
    void slotHideSelected();
    void slotShowSelected();
    void slotUndoAction();
    void slotUndoOccured(LCGUID id);

    // Views and focus.
    void slotFocusObject2D();
    void slotFocusObject3D();
    void slotFocusObjects2D(GeoObjectVector objects);
    void slotFocusOnObject(LCGeoObject* object);
    void slotFlight(bool on);
    void slotShowHeightprofile();
    void slotOpenProfile();
    void slotPoiPositionChanged();
    void slotElevationChanged();
    void slotNumWaypointsChanged();
    void slotResetSubWindowPicking();
    void slotDisableButtons();
    void slotEditRouting();
    void slotShowLocr();

    // Window, project and menus.
    void slotLoadProject();
    void slotAddProject();
    void slotSaveProject();
    void slotSaveProjectAs();
    void slotCloseWindow();
    void slotErstellenShow();
    void slotSwitchProduct();
    void slotContextMenu(QContextMenuEvent* event);

    // Import and export.
    void slotImport();
    void slotExport();

    // Object dialogs.
    void slotConvertPOI();
    void slotAddBearing();
    void slotCircle();
    void slotImportGeoRef();
    void slotExportTourForVantaPulsorII();

    // Project container.
    void slotPackContainer();
    void slotUnPackContainer();

    // Devices and apps: map exports.
    void slotLC2GoExportMapToPC();
    void slotExportMapToPDA();
    void slotFalkExportMapToPC();
    void slotExportMapToFalkDevice();
    void slot_Becker_Map2PC();
    void slot_Becker_Map2Mobile();
    void slotNavigonExportMapToPC();
    void slotMyGuideExportMapToPC();
    void slotFalkCrossoverExportMapToPC();
    void slotExportMapToFalkCrossoverDevice();
    void slotLowranceExportMapToPC();
    void slotExportMapToLowranceDevice();
    void slotExportMapToGarminGPSDevice();
    void slotMandoExportMapToPC();
    void slotExportMapToMandoDevice();
    void slotExportMapToMyNavPC();
    void slotExportMapToMyNavDevice();
    void slotExportMapToMyNavDeviceUSB();
    void slot_IBEX_Map2PC();
    void slot_IBEX_Map2Mobile();
    void slot_AndroidConnect_Map2PC();
    void slotNavadMap2Mobile();
    void slotTeasiMap2Mobile();
    // Devices and apps: lines.
    void slotPathToPDA();
    void slotExportLinesToRemovableDrive();
    void slotImportLineFromRemovableDrive();
    void slot_Becker_Export();
    void slot_Becker_Import();
    void slotExportLinesToLowranceDevice();
    void slotImportLineFromLowranceDevice();
    void slotExportLinesToMandoDevice();
    void slotImportLineFromMandoDevice();
    void slotExportTeasi();
    void slotImportTeasi();
    void slot_IBEX_Export();
    void slot_IBEX_Import();
    void slotExportToGarmin();
    void slotImportFromGarmin();
    void slotExportLinesToFalkDevice();
    void slotImportLineFromFalkDevice();
    void slotExportLinesToFalkCrossoverDevice();
    void slotImportLineFromFalkCrossoverDevice();
    void slotExportNavad();
    void slotImportNavad();
    void slotExportTrackToMyNavDevice();
    void slotImportTrackFromMyNavDevice();
    void slotPDAGPXSelected(QString* file, int mode);
    void slotCicloHacImport();
    void slot_IPhoneConnect();
    void slot_AndroidConnect();

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    void connectActions();
    void applyDeviceMenus();
    void setDeviceMenuVisible(int position, bool on);

    LCGeoObject* currentObject_ = nullptr;
    bool pointPicking_ = false;
    bool activatePage_ = false;
    bool selectionHandling_ = true;
    LCGeoObject* objectToPaste_ = nullptr;
    QMenu* contextMenu_ = nullptr;

    QPointer<WinObjectProperties> propertyPanel_;
    QPointer<WinRouting> routingPanel_;
    QPointer<WinProfile> profileWindow_;
    QPointer<WinAndroidIPhoneConnect> iPhoneConnect_;
    QPointer<WinAndroidIPhoneConnect> androidConnect_;
    QPointer<TourList> tourList_;
    std::function<bool()> routingPageCurrent_;
};
