#include "gui/ObjectManager/WinObject.h"

#include "gui/Profile/WinProfile.h"

#include "LCGeoObj/GeoObjectManager.h"
#include "LCGeoObj/POI.h"
#include "LCGeoObj/Path.h"
#include "app/Product.h"
#include "app/Prompt.h"
#include "gui/Properties/WinRoutingPathProperties.h"
#include "gui/Routing/WinRouting.h"
#include "gui/Views/ViewPictures.h"
#include "gui/Widgets/MainWindowAccess.h"
#include "gui/Views/WGlidora.h"
#include "render/DispOpenGL.h"
#include "render/ProjectiveCamera.h"

#include <QContextMenuEvent>
#include <QCoreApplication>
#include <QKeyEvent>
#include <QMenu>

namespace {

const Product* product() { return Product::current(); }

}  // namespace

void WinObject::setForceRenderTargetFailure(bool on) { viewpictures::setForceTargetFailure(on); }

WinObject::WinObject(QWidget* parent, Qt::WindowFlags flags) : QMainWindow(parent, flags) {
    setupUi(this);
    propertyPanel_ = new WinObjectProperties();
    profileWindow_ = WinProfile::instance();
    tourList_ = new TourList();
    tourList_->setObjectName(QStringLiteral("TourList"));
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

    MainWindowAccess* main = MainWindowAccess::current();
    if (main)
        connect(actionObjekteigenschaften, &QAction::triggered, main->mainWidget(),
                [main](bool on) { main->showObjectProperties(on); });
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
        main->onPointPicked2D(this, [this](P2D p) { slotProcess2DPickPoint(p); });
        main->onPointPicked3D(this, [this](P3D p) { slotProcess3DPickPoint(p); });
        QWidget* window = main->mainWidget();
        connect(this, &WinObject::sigUpdate2D, window, [main] { main->redraw2D(); });
        connect(this, &WinObject::sigUpdate3D, window, [main] { main->redraw3D(); });
        connect(objectTree, &ObjectListView::sigUpdate2D, window, [main] { main->redraw2D(); });
        connect(objectTree, &ObjectListView::sigUpdate3D, window, [main] { main->redraw3D(); });
    }

    connect(objectTree, &QTreeWidget::itemSelectionChanged, this, &WinObject::slotSelectionChanged);
    connect(objectTree, &ObjectListView::sigContentChanged, this, &WinObject::slotContentChanged);
    connect(objectTree, &QTreeWidget::itemChanged, this, &WinObject::slotItemChanged);

    connect(gom, &GeoObjectManager::sigObjectListChanged, this, &WinObject::slotObjectTableChanged);
    connect(gom, &GeoObjectManager::sigSelectionChanged, this, &WinObject::slotSelectionChangedExternal);
    connect(gom, &GeoObjectManager::sigUpdateItems, this, &WinObject::slotUpdateListView);
    connect(gom, &GeoObjectManager::sigUndoOccured, this, &WinObject::slotUndoOccured);
    connect(gom, &GeoObjectManager::sigFocusOnObject, this, &WinObject::slotFocusOnObject);

    connect(profileWindow_, &WinProfile::sigAddMarker, this, &WinObject::slotMarkDistPos);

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

    iPhoneConnect_ = new WinIPhoneConnect();
    androidConnect_ = new WinAndroidConnect();
    iPhoneConnect_->hide();
    androidConnect_->hide();
    const QIcon icon(QStringLiteral(":/Korvan_Icons/KorvanGUI/Icon/downloadseite_32.png"));
    setWindowIcon(icon);
    iPhoneConnect_->setWindowIcon(icon);
    androidConnect_->setWindowIcon(icon);
}

void WinObject::setRoutingPanel(WinRouting* panel) {
    routingPanel_ = panel;
    if (auto* routed = propertyPanel_->winRoutingPathProperties) routed->setRoutingPanel(panel);
}

WinObject::~WinObject() {
    delete contextMenu_;
    delete iPhoneConnect_;
    delete androidConnect_;
    // The panels the main window did not take into its own layout.
    // The profile window is the program's one window; it is not this window's.
    for (QWidget* w : std::initializer_list<QWidget*>{propertyPanel_, tourList_})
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

// ---- off-screen picture of the 3D view -------------------------------------------

void WinObject::renderView3D(QImage& image, int width, int height, COGLCamera* camera) {
    image = QImage();
    if (width < 1 || height < 1) return;
    image = viewpictures::render3DView(WGlidora::instance(), WGlidora::display3D(), width, height, this,
                                       "WinObject", camera);
}
// ---- context menu ------------------------------------------------------------------

void WinObject::fillContextMenu() {
    contextMenu_->clear();
    const int n = static_cast<int>(objectTree->selectedItems().size());
    LCGeoObject* current = currentObject_;
    const bool lineLike = current && current->geoObjectType() == 1;
    const bool locked = current && current->isLocked();
    const QString korvan = QStringLiteral(":/Korvan_Icons/KorvanGUI/Icon/");
    const QString tiravel = QStringLiteral(":/Tiravel_Icons/Tiravel_Icons/");
    auto add = [this](const QString& icon, const QString& text, void (WinObject::*slot)()) {
        QAction* a = contextMenu_->addAction(QIcon(icon), text);
        connect(a, &QAction::triggered, this, slot);
        return a;
    };
    if (lineLike && static_cast<Path*>(current)->pathDrawType() == 7)
        add(korvan + QStringLiteral("routing_32.png"), tr("Routing bearbeiten"), &WinObject::slotEditRouting)
            ->setEnabled(!locked);
    add(korvan + QStringLiteral("2D_32.png"), tr("Zeige Objekt(e) in 2D", nullptr, n),
        &WinObject::slotFocusObject2D);
    const Product* p = product();
    if (n == 1 && p && p->isMode3D())
        add(korvan + QStringLiteral("3D_32.png"), tr("Zeige Objekt in 3D"), &WinObject::slotFocusObject3D);
    add(korvan + QStringLiteral("loeschen_32.png"), tr("Objekt(e) löschen", nullptr, n),
        &WinObject::slotDelSelected);
    if (current) {
        add(korvan + QStringLiteral("umwandeln_32.png"), tr("Objekt umwandeln"), &WinObject::slotConvertPOI)
            ->setEnabled(!locked);
        add(korvan + QStringLiteral("duplizieren_32.png"), tr("Objekt duplizieren"),
            &WinObject::slotCopyObject);
        if (lineLike)
            add(korvan + QStringLiteral("hoenprofil_32.png"), tr("Höhenprofil"), &WinObject::slotOpenProfile);
    }
    if (n > 0) contextMenu_->addSeparator();
    add(tiravel + QStringLiteral("createFolder.png"), tr("Ordner erstellen"), &WinObject::slotAddFolder);
    contextMenu_->addSeparator();
    add(tiravel + QStringLiteral("locked.png"), tr("Selektierte(s) Objekt(e) sperren", nullptr, n),
        &WinObject::slotLockSelected);
    add(tiravel + QStringLiteral("unlocked.png"), tr("Selektierte(s) Objekt(e) entsperren", nullptr, n),
        &WinObject::slotUnlockSelected);
    add(tiravel + QStringLiteral("unsichtbar.png"), tr("Selektierte(s) Objekt(e) ausblenden", nullptr, n),
        &WinObject::slotHideSelected);
    add(tiravel + QStringLiteral("sichtbar.png"), tr("Selektierte(s) Objekt(e) einblenden", nullptr, n),
        &WinObject::slotShowSelected);
    if (!objectTree->isEmpty()) {
        contextMenu_->addSeparator();
        add(tiravel + QStringLiteral("locked.png"), tr("Alle Objekte sperren"), &WinObject::slotLockAll);
        add(tiravel + QStringLiteral("unlocked.png"), tr("Alle Objekte entsperren"),
            &WinObject::slotUnlockAll);
        add(tiravel + QStringLiteral("unsichtbar.png"), tr("Alle Objekte ausblenden"),
            &WinObject::slotHideAll);
        add(tiravel + QStringLiteral("sichtbar.png"), tr("Alle Objekte einblenden"), &WinObject::slotShowAll);
    }
}

void WinObject::slotContextMenu(QContextMenuEvent* event) {
    fillContextMenu();
    contextMenu_->exec(event ? event->globalPos() : QCursor::pos());
}

// ---- keys ----------------------------------------------------------------------------

void WinObject::keyPressEvent(QKeyEvent* event) {
    const Qt::KeyboardModifiers mods = event->modifiers() & ~Qt::KeypadModifier;
    const int key = event->key();
    LCGeoObject* current = currentObject_;
    const bool editableLine = current && current->geoObjectType() == 1 && !current->isLocked();
    const int kind = editableLine ? static_cast<Path*>(current)->pathDrawType() : 0;
    const bool atMostOne = GeoObjectManager::instance()->selectedObjects().size() <= 1;
    event->ignore();
    if (key == Qt::Key_Escape) {
        event->accept();
        stopRoutingPicking();
        uncheckCreateActions(nullptr);
        deactivatePageEditing();
    } else if (key == Qt::Key_Delete && mods == Qt::ShiftModifier) {
        event->accept();
        slotDeleteObjects();
    } else if (key == Qt::Key_Delete) {
        if (!atMostOne) return;
        if (kind == 5 || kind == 6) {
            propertyPage(propertyPanel_,
                         kind == 5 ? WinObjectProperties::PageLine : WinObjectProperties::PageArea)
                ->slotDeleteSelectedWaypoint();
            event->accept();
        }
        if (routingPanel_ && routingPanel_->hasSelectedFlagPoint()) routingPanel_->removeSelectedPoint();
    } else if (key == Qt::Key_Enter && mods == Qt::ControlModifier) {
        if (atMostOne && (kind == 5 || kind == 6)) {
            propertyPage(propertyPanel_,
                         kind == 5 ? WinObjectProperties::PageLine : WinObjectProperties::PageArea)
                ->slotLabelSelectedWaypoint();
            event->accept();
        }
    } else if (key == Qt::Key_A && mods == Qt::ControlModifier) {
        event->accept();
        slotSelectAll();
    } else if (key == Qt::Key_ScrollLock && mods == (Qt::ControlModifier | Qt::ShiftModifier)) {
        event->accept();
        const auto [title, text] = programInfo();
        showInformation(title, text);
    }
}

void WinObject::stopRoutingPicking() {
    bool routingCurrent = false;
    if (routingPageCurrent_)
        routingCurrent = routingPageCurrent_();
    else if (MainWindowAccess* main = MainWindowAccess::current())
        routingCurrent = main->isRoutingPageShown();
    if (routingCurrent && routingPanel_ && !routingPanel_->isTakingPoint())
        routingPanel_->slotClickedEndRouting();
}

// ---- program information -------------------------------------------------------------

QPair<QString, QString> WinObject::programInfo() const {
    const Product* p = product();
    QString text;
    text += tr("Produkt: ") + QString::fromUtf8(p && p->getProdName() ? p->getProdName() : "") +
            QLatin1Char('\n');
    text += tr("Glidora-Pfad: ") + (p ? p->getInstallDir() : QCoreApplication::applicationDirPath()) +
            QLatin1Char('\n');
    text += tr("User-Daten-Pfad: ") + Product::getAppDataDir() + QLatin1Char('\n');
    text += tr("Registry-Key des Produktes: ") + (p ? p->getRegistryPath() : QString()) + QLatin1Char('\n');
    text += tr("Anzahl Objekte im ObjektManager: ") +
            QString::number(GeoObjectManager::instance()->objectCount()) + QLatin1Char('\n');
    text += tr("OpenGL-Version gemeldet: ") + QString::number(getOpenGLVersion(), 'g', 6) + QLatin1Char('\n');
    text += p && p->hasFeatures() ? tr("Verwendet Features.\n") : tr("Verwendet keine Features.\n");
    text += tr("Datensätze in 2D: ") + QString::number(p ? p->getNumDataSets2D() : 0) +
            tr("   und in 3D : ") + QString::number(p ? p->getNumDataSets3D() : 0) + QLatin1Char('\n');
    return {tr("Interne Programminfos"), text};
}

void WinObject::showInformation(const QString& title, const QString& text) {
    Prompt::information(this, title, text);
}
