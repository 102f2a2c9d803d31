#pragma once
// The object manager's form: every action with its texts, key and icon, the
// menu bar with its four menus and the eight device submenus, the two tool
// bars and the central widget with the object tree. Built from one table
// (Ui_GUIObject.cpp); every action, menu and tool bar is a member under its
// object name. The form makes no signal connections; the window does.

#include <QAction>
#include <QGridLayout>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QToolBar>

class ObjectListView;

class Ui_GUIObject {
public:
    QWidget* widget = nullptr;
    QGridLayout* gridLayout = nullptr;
    ObjectListView* objectTree = nullptr;

    // Actions of the commands.
    QAction *createTextPointAction = nullptr, *createImagePointAction = nullptr,
            *createMarkerPointAction = nullptr, *createAnnotationAction = nullptr,
            *usePointDigiModusAction = nullptr, *fileImportAction = nullptr, *fileExportAction = nullptr,
            *createLineAction = nullptr, *createPolygonAction = nullptr, *fileConvertPOIAction = nullptr,
            *editCopyObjectAction = nullptr, *editDeleteObjectAction = nullptr, *editFocus2DAction = nullptr,
            *editFocus3DAction = nullptr, *fileCloseObjectManagerAction = nullptr, *editUndoAction = nullptr,
            *editRedoAction = nullptr, *lockAllAction = nullptr, *hideAllAction = nullptr,
            *unlockAllAction = nullptr, *showAllAction = nullptr, *loadProject_Action = nullptr,
            *loadAddProjectAction = nullptr, *saveProject_Action = nullptr, *saveProjectAs_Action = nullptr,
            *datei_Projekt_Container_packing_Action = nullptr,
            *datei_Projekt_Container_expand_Action = nullptr, *actionObjekteigenschaften = nullptr,
            *actionCreateFolder = nullptr, *actionTourExportVantaPulsorII = nullptr, *bearingAction = nullptr,
            *actionCircle = nullptr, *actionShowLocr = nullptr, *action_GeorefPic = nullptr;

    // Device actions.
    QAction *actionExportMapToPC = nullptr, *actionExportMapToMobileDevice = nullptr,
            *actionExchangeFilesWithMobileDevice = nullptr, *actionExportFalkMaptoPC = nullptr,
            *actionExportMaptoFalkDevice = nullptr, *actionImportFalkTour = nullptr,
            *actionExportFalkTour = nullptr, *actionExportNavigonMaptoPC = nullptr,
            *actionImportNavigonTour = nullptr, *actionExportNavigonTour = nullptr,
            *actionExportMyGuideMaptoPC = nullptr, *actionImportMyGuideTour = nullptr,
            *actionExportMyGuideTour = nullptr, *actionExportFalkCrossoverMaptoPC = nullptr,
            *actionExportMaptoFalkCrossoverDevice = nullptr, *actionImportFalkCrossoverTour = nullptr,
            *actionExportFalkCrossoverTour = nullptr, *actionExportLowranceMaptoPC = nullptr,
            *actionExportMaptoLowranceDevice = nullptr, *actionImportLowranceTour = nullptr,
            *actionExportLowranceTour = nullptr, *actionExportMaptoGarminGPSDevice = nullptr,
            *actionExportMandoMaptoPC = nullptr, *actionExportMaptoMandoDevice = nullptr,
            *actionImportMandoTour = nullptr, *actionExportMandoTour = nullptr;

    // Actions that no menu, tool bar or connection uses.
    QAction *pdaMapAction = nullptr, *pdaPthAction = nullptr,
            *pda_Hilfe_zu_den_PDA_Funktionen_Action = nullptr, *dateiProjekt_ladenAction = nullptr,
            *Action = nullptr, *dateiProjekt_speichernAction = nullptr,
            *dateiProjekt_speichern_unterAction = nullptr, *falkKartenexportAction = nullptr,
            *falkLinie_exportieren = nullptr, *falkLinie_importierenAction = nullptr,
            *falkKartenexportPCAction = nullptr, *actionExportSelectedObjects = nullptr,
            *actionCiclo_Import = nullptr, *actionFalk_Crossover = nullptr, *actionGarminGPS = nullptr,
            *actionMando = nullptr, *actionLowrance = nullptr;

    QMenuBar* MenuBarEditor = nullptr;
    QMenu *Datei = nullptr, *Bearbeiten = nullptr, *Erstellen = nullptr, *menuMobileDevice = nullptr;
    QMenu *menuLumicarta2Go = nullptr, *menuFalkRoamly = nullptr, *menuNavigon = nullptr,
          *menuMyGuide = nullptr, *menuFalkCrossover = nullptr, *menuLowrance = nullptr,
          *menuGarminGPS = nullptr, *menuMando = nullptr;
    QToolBar *CreateToolbar = nullptr, *EditToolbar = nullptr;

    void setupUi(QMainWindow* window);
    void retranslateUi(QMainWindow* window);

    // The form's action of that object name; null when there is none.
    QAction* formAction(const QString& name) const;
    // The device submenus in their order under "&Mobiles Gerät" (0 to 7).
    QList<QMenu*> deviceMenus() const;
};
