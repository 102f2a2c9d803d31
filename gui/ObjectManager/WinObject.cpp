#include "gui/ObjectManager/WinObject.h"

#include "LCGeoObj/GeoObjectManager.h"
#include "LCGeoObj/POI.h"
#include "LCGeoObj/Path.h"
#include "app/Product.h"
#include "app/Prompt.h"
#include "gui/TiravelGUI/WinBrevant.h"
#include "gui/WGlidora.h"
#include "render/DispOpenGL.h"

#include <QContextMenuEvent>
#include <QCoreApplication>
#include <QKeyEvent>
#include <QMenu>

namespace {

bool gForceRenderTargetFailure = false;

const Product* product() { return Product::current(); }

}  // namespace

void WinObject::setForceRenderTargetFailure(bool on) { gForceRenderTargetFailure = on; }

WinObject::WinObject(QWidget* parent, Qt::WindowFlags flags) : QMainWindow(parent, flags) {
    setupUi(this);
    propertyPanel_ = new ObjectPropertyPanel();
    routingPanel_ = new RoutingPanel();
    profileWindow_ = new ProfileWindow();
    tourList_ = new TourListPanel();
    gpsMouse_ = new GpsMouseWindow();
    connectActions();

    contextMenu_ = new QMenu();
    connect(objectTree, &ObjectListView::sigContextMenu, this, &WinObject::slotContextMenu);

    connect(lockAllAction, &QAction::triggered, this, &WinObject::slotLockAll);
    connect(hideAllAction, &QAction::triggered, this, &WinObject::slotHideAll);
    connect(unlockAllAction, &QAction::triggered, this, &WinObject::slotUnlockAll);
    connect(showAllAction, &QAction::triggered, this, &WinObject::slotShowAll);
    connect(loadProject_Action, &QAction::triggered, this, &WinObject::slotLoadProject);
    connect(loadAddProjectAction, &QAction::triggered, this, &WinObject::slotAddProject);
    connect(saveProject_Action, &QAction::triggered, this, &WinObject::slotSaveProject);
    connect(saveProjectAs_Action, &QAction::triggered, this, &WinObject::slotSaveProjectAs);
    connect(datei_Projekt_Container_packing_Action, &QAction::triggered, this, &WinObject::slotPackContainer);
    connect(datei_Projekt_Container_expand_Action, &QAction::triggered, this,
            &WinObject::slotUnPackContainer);

    applyDeviceMenus();

    WinBrevant* main = WinBrevant::instance();
    if (main)
        connect(actionObjekteigenschaften, &QAction::triggered, main, &WinBrevant::slotObjectProperties);
    connect(actionCreateFolder, &QAction::triggered, this, &WinObject::slotAddFolder);
    connect(bearingAction, &QAction::triggered, this, &WinObject::slotAddBearing);
    connect(actionCircle, &QAction::triggered, this, &WinObject::slotCircle);
    connect(action_GeorefPic, &QAction::triggered, this, &WinObject::slotImportGeoRef);

    GeoObjectManager* gom = GeoObjectManager::instance();
    if (DispOpenGL* d3 = WGlidora::display3D()) gom->setDisplay3D(d3);
    objectTree->rebuild();

    currentObject_ = nullptr;
    objectToPaste_ = nullptr;
    setMouseTracking(true);
    setFocusPolicy(Qt::StrongFocus);

    if (main) {
        connect(main, &WinBrevant::sig2DPointPicked, this, &WinObject::slotProcess2DPickPoint);
        connect(main, &WinBrevant::sig3DPointPicked, this, &WinObject::slotProcess3DPickPoint);
        connect(this, &WinObject::sigUpdate2D, main, &WinBrevant::slotUpdate2D);
        connect(this, &WinObject::sigUpdate3D, main, &WinBrevant::slotUpdate3D);
        connect(objectTree, &ObjectListView::sigUpdate2D, main, &WinBrevant::slotUpdate2D);
        connect(objectTree, &ObjectListView::sigUpdate3D, main, &WinBrevant::slotUpdate3D);
    }

    connect(objectTree, &QTreeWidget::itemSelectionChanged, this, &WinObject::slotSelectionChanged);
    connect(objectTree, &ObjectListView::sigContentChanged, this, &WinObject::slotContentChanged);
    connect(objectTree, &QTreeWidget::itemChanged, this, &WinObject::slotItemChanged);

    connect(gom, &GeoObjectManager::sigObjectListChanged, this, &WinObject::slotObjectTableChanged);
    connect(gom, &GeoObjectManager::sigSelectionChanged, this, &WinObject::slotSelectionChangedExternal);
    connect(gom, &GeoObjectManager::sigUpdateItems, this, &WinObject::slotUpdateListView);
    connect(gom, &GeoObjectManager::sigUndoOccured, this, &WinObject::slotUndoOccured);
    connect(gom, &GeoObjectManager::sigFocusOnObject, this, &WinObject::slotFocusOnObject);

    connect(profileWindow_, &ProfileWindow::sigAddMarker, this, &WinObject::slotMarkDistPos);
    connect(gpsMouse_, &GpsMouseWindow::sigSelectionChanged, this, &WinObject::slotSelectionChangedExternal);

    selectionHandling_ = true;
    pointPicking_ = false;
    menuMyGuide->menuAction()->setEnabled(false);
    menuMyGuide->menuAction()->setVisible(false);

    connect(Erstellen, &QMenu::aboutToShow, this, &WinObject::slotErstellenShow);

    const Product* p = product();
    if (p && !p->getLocrHome().isEmpty()) {
        connect(actionShowLocr, &QAction::triggered, this, &WinObject::slotShowLocr);
        actionShowLocr->setVisible(true);
    } else {
        actionShowLocr->setVisible(false);
    }

    ObjectListView::createIcons();

    iPhoneConnect_ = new PairingWindow(QStringLiteral("iPhone"));
    androidConnect_ = new PairingWindow(QStringLiteral("Android"));
    iPhoneConnect_->hide();
    androidConnect_->hide();
    const QIcon icon(QStringLiteral(":/Korvan_Icons/KorvanGUI/Icon/downloadseite_32.png"));
    setWindowIcon(icon);
    iPhoneConnect_->setWindowIcon(icon);
    androidConnect_->setWindowIcon(icon);
}

WinObject::~WinObject() {
    delete contextMenu_;
    delete iPhoneConnect_;
    delete androidConnect_;
    // The panels the main window did not take into its own layout.
    for (QWidget* w :
         std::initializer_list<QWidget*>{propertyPanel_, routingPanel_, profileWindow_, tourList_, gpsMouse_})
        if (w && !w->parent()) delete w;
}

void WinObject::connectActions() {
    const struct {
        QAction* action;
        void (WinObject::*slot)();
    } table[] = {
        {createAnnotationAction, &WinObject::actionAddAnnotation},
        {createImagePointAction, &WinObject::actionAddPicPOI},
        {createMarkerPointAction, &WinObject::actionAddMarker},
        {createTextPointAction, &WinObject::actionAddTextPOI},
        {createLineAction, &WinObject::slotAddPath},
        {createPolygonAction, &WinObject::slotAddPoly},
        {fileImportAction, &WinObject::slotImport},
        {fileExportAction, &WinObject::slotExport},
        {actionTourExportVantaPulsorII, &WinObject::slotExportTourForVantaPulsorII},
        {fileConvertPOIAction, &WinObject::slotConvertPOI},
        {editCopyObjectAction, &WinObject::slotCopyObject},
        {editFocus3DAction, &WinObject::slotFocusObject3D},
        {editFocus2DAction, &WinObject::slotFocusObject2D},
        {editDeleteObjectAction, &WinObject::slotDeleteObjects},
        {fileCloseObjectManagerAction, &WinObject::slotCloseWindow},
        {editUndoAction, &WinObject::slotUndoAction},
    };
    for (const auto& c : table) connect(c.action, &QAction::triggered, this, c.slot);
}

// Which device submenus exist depends on the product: a hidden submenu keeps
// its actions unconnected.
void WinObject::applyDeviceMenus() {
    const Product* p = product();
    const bool lite = p && p->isGlidoraLite();
    const bool crossover = p && p->hasFalkCrossover();
    const bool garmin = p && p->hasGarminGpsMapExport();
    using Slot = void (WinObject::*)();
    auto wire = [this](std::initializer_list<std::pair<QAction*, Slot>> pairs) {
        for (const auto& [action, slot] : pairs) connect(action, &QAction::triggered, this, slot);
    };
    setDeviceMenuVisible(0, !lite);
    setDeviceMenuVisible(1, !lite);
    setDeviceMenuVisible(2, !lite);
    setDeviceMenuVisible(3, false);
    setDeviceMenuVisible(4, crossover);
    setDeviceMenuVisible(5, !lite);
    setDeviceMenuVisible(6, !lite && garmin);
    setDeviceMenuVisible(7, !lite);
    if (!lite) {
        wire({{actionExportMapToPC, &WinObject::slotLC2GoExportMapToPC},
              {actionExportMapToMobileDevice, &WinObject::slotExportMapToPDA},
              {actionExchangeFilesWithMobileDevice, &WinObject::slotPathToPDA},
              {actionExportMaptoFalkDevice, &WinObject::slotExportMapToFalkDevice},
              {actionExportFalkTour, &WinObject::slotExportLinesToFalkDevice},
              {actionImportFalkTour, &WinObject::slotImportLineFromFalkDevice},
              {actionExportFalkMaptoPC, &WinObject::slotFalkExportMapToPC},
              {actionImportNavigonTour, &WinObject::slotImportLineFromRemovableDrive},
              {actionExportNavigonTour, &WinObject::slotExportLinesToRemovableDrive},
              {actionExportNavigonMaptoPC, &WinObject::slotNavigonExportMapToPC},
              {actionImportMyGuideTour, &WinObject::slotImportLineFromRemovableDrive},
              {actionExportMyGuideTour, &WinObject::slotExportLinesToRemovableDrive},
              {actionExportMyGuideMaptoPC, &WinObject::slotMyGuideExportMapToPC},
              {actionExportMaptoLowranceDevice, &WinObject::slotExportMapToLowranceDevice},
              {actionExportLowranceTour, &WinObject::slotExportLinesToLowranceDevice},
              {actionImportLowranceTour, &WinObject::slotImportLineFromLowranceDevice},
              {actionExportLowranceMaptoPC, &WinObject::slotLowranceExportMapToPC},
              {actionExportMaptoMandoDevice, &WinObject::slotExportMapToMandoDevice},
              {actionExportMandoTour, &WinObject::slotExportLinesToMandoDevice},
              {actionImportMandoTour, &WinObject::slotImportLineFromMandoDevice},
              {actionExportMandoMaptoPC, &WinObject::slotMandoExportMapToPC}});
        if (garmin) wire({{actionExportMaptoGarminGPSDevice, &WinObject::slotExportMapToGarminGPSDevice}});
    }
    if (crossover)
        wire({{actionExportMaptoFalkCrossoverDevice, &WinObject::slotExportMapToFalkCrossoverDevice},
              {actionExportFalkCrossoverTour, &WinObject::slotExportLinesToFalkCrossoverDevice},
              {actionImportFalkCrossoverTour, &WinObject::slotImportLineFromFalkCrossoverDevice},
              {actionExportFalkCrossoverMaptoPC, &WinObject::slotFalkCrossoverExportMapToPC}});
    if (lite && p && p->hasNavibeGps()) menuMobileDevice->menuAction()->setVisible(false);
}

void WinObject::setDeviceMenuVisible(int position, bool on) {
    const QList<QMenu*> menus = deviceMenus();
    if (position >= 0 && position < menus.size()) menus[position]->menuAction()->setVisible(on);
}

void WinObject::slotSwitchProduct() {
    const Product* p = product();
    const bool on = p && !p->isGlidoraLite() && p->hasGarminGpsMapExport();
    disconnect(actionExportMaptoGarminGPSDevice, &QAction::triggered, this,
               &WinObject::slotExportMapToGarminGPSDevice);
    if (on)
        connect(actionExportMaptoGarminGPSDevice, &QAction::triggered, this,
                &WinObject::slotExportMapToGarminGPSDevice, Qt::UniqueConnection);
    setDeviceMenuVisible(6, on);
}

void WinObject::slotErstellenShow() {
    const bool onePoint =
        objectTree->selectedItems().size() == 1 && currentObject_ && currentObject_->geoObjectType() == 0;
    bearingAction->setEnabled(onePoint);
    actionCircle->setEnabled(onePoint);
}

std::vector<LCGeoObject*> WinObject::selectedListObjects() const { return objectTree->selectedObjects(); }

void WinObject::renderView3D(QImage& image, int, int, COGLCamera*) { image = QImage(); }

void WinObject::fillContextMenu() {}
void WinObject::slotContextMenu(QContextMenuEvent*) {}
void WinObject::keyPressEvent(QKeyEvent* event) { event->ignore(); }
void WinObject::stopRoutingPicking() {}
QPair<QString, QString> WinObject::programInfo() const { return {}; }
void WinObject::showInformation(const QString& title, const QString& text) {
    Prompt::information(this, title, text);
}
