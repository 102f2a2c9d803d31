// The object manager's commands: creating objects as one undo step each,
// copy, paste, delete, lock, unlock, hide, show, focus in 2D and 3D, the
// coupling of the tree's selection with the objects and the property panel,
// and the small slots that hand over to other windows.

#include "gui/ObjectManager/WinObject.h"

#include "gui/ObjectManager/UndoSteps.h"
#include "gui/Photos/WinLocr.h"
#include "gui/Profile/WinProfile.h"

#include "LCGeoObj/Commands.h"
#include "LCGeoObj/GeoObjectManager.h"
#include "LCGeoObj/ObjectContainer.h"
#include "LCGeoObj/POI.h"
#include "LCGeoObj/Path.h"
#include "LCGeoObj/PathEditLogic.h"
#include "LCGeoObj/PathPoint.h"
#include "UtilsLib/QtUndoStack.h"
#include "app/Prompt.h"
#include "app/VersionControl.h"
#include "coords/CoordManager.h"
#include "gui/Widgets/GuiHelpers.h"
#include "gui/Views/CameraJumps.h"
#include "gui/KorvanGUI/WinPathFlight.h"
#include "gui/ObjectManager/WinAnnotationsProperties.h"
#include "gui/Views/Win2D.h"
#include "gui/Widgets/MainWindowAccess.h"
#include "gui/Views/Viewer2D.h"
#include "gui/Views/WGlidora.h"
#include "render/Camera.h"
#include "render/RenderBlocker.h"
#include "render/Viewer.h"

#include <QCoreApplication>
#include <QLocale>

#include <cmath>

namespace {

// The codes that geoObjectType() returns, which decide the static_casts below: 0 is cast to POI, 1
// to Path, 2 to ObjectContainer. Lines, areas and routing paths share code 1 and differ only in
// pathDrawType().
constexpr int kTypePoint = 0;
constexpr int kTypeLine = 1;
constexpr int kTypeFolder = 2;

// Null counts as "not a folder", and likewise as "not a line" below, so callers may pass a pointer
// they have not tested.
bool isFolder(const LCGeoObject* o) { return o && o->geoObjectType() == kTypeFolder; }
bool isLineLike(const LCGeoObject* o) { return o && o->geoObjectType() == kTypeLine; }

MainWindowAccess* mainWindow() { return MainWindowAccess::current(); }

QtUndoStack* undoStack() { return QtUndoStack::instance(QCoreApplication::instance()); }

// Undoable changes of the object list: the snapshot of the whole list
// before the change, pushed before the objects change.
void pushListStep(const QString& text) { pushObjectListStep(text); }

// Looks the text up in the translation context "Objektfenster", not in the WinObject context that
// tr() uses in the methods, so a text moved from one to the other needs its translation moved too.
QString listText(const char* text) { return QCoreApplication::translate("Objektfenster", text); }

void resetFlight() {
    if (MainWindowAccess* main = mainWindow()) main->stopPathFlight();
}

// The folder the new object goes into and its index there, from the tree's
// current item.
struct Place {
    ObjectContainer* folder = nullptr;
    QTreeWidgetItem* parentItem = nullptr;
    int index = -1;  // -1: at the end of the top level
};

}  // namespace

// --- The property panel's pages ---------------------------------------------------------
// Each page that announces changes is wired once, at the first use of the
// panel (the main window exists by then): sigUpdate redraws both views,
// sigResetPickMode resets the creation actions, sigObjectChanged refreshes
// the object's list entry.
static void wirePropertyPages(WinObject* window) {
    WinObjectProperties* panel = window->propertyPanel();
    // The mark is kept on the panel itself. Without it each call of panelPage would connect the
    // pages again, and one signal would then run its slot several times.
    if (!panel || panel->property("pagesWired").toBool()) return;
    panel->setProperty("pagesWired", true);
    MainWindowAccess* main = mainWindow();
    for (int index = 0; index < WinObjectProperties::PageCount; ++index) {
        QWidget* page = propertyPageWidget(panel, index);
        if (!page) continue;
        const QMetaObject* meta = page->metaObject();
        // The pages are reached as plain widgets and do not all offer the same signals, so each is
        // asked by name first. The signature must be spelled in Qt's normalized form, as in
        // "sigObjectChanged(LCGUID)"; indexOfSignal gives -1 for an unknown one.
        auto offers = [meta](const char* signature) { return meta->indexOfSignal(signature) >= 0; };
        if (main && offers("sigUpdate()")) main->redrawViewsOn(page, SIGNAL(sigUpdate()));
        // The two list pages stand for several objects at once and get the redraw connection only.
        if (index == WinObjectProperties::PageLineList || index == WinObjectProperties::PagePointList)
            continue;
        if (offers("sigResetPickMode()"))
            QObject::connect(page, SIGNAL(sigResetPickMode()), window, SLOT(slotDisableButtons()));
        if (offers("sigObjectChanged(LCGUID)"))
            QObject::connect(page, SIGNAL(sigObjectChanged(LCGUID)), window->objectTree,
                             SLOT(slotObjectChanged(LCGUID)));
    }
}

// The way to a page for the code below: it wires the pages before handing one out, so no page is
// used unconnected. The result can be null, which is why the callers test it.
static ObjectPropertyPage* panelPage(WinObject* window, int index) {
    wirePropertyPages(window);
    return propertyPage(window->propertyPanel(), index);
}

// --- Adding new objects ------------------------------------------------------------------

void WinObject::addObjectUndoable(LCGeoObject* object) {
    if (!object) return;
    // The step stores the list as it is now, so it has to come before the insertion; pushed later,
    // the snapshot would already contain the new object.
    pushListStep(listText("Objekt erstellt"));
    GeoObjectManager* gom = GeoObjectManager::instance();
    // The current item decides the place: a folder takes the object as its last child, another
    // object gets it as its next sibling, and without a current item it goes to the end of the top
    // level. The manager's list and the tree receive the same index, which keeps their order
    // equal.
    QTreeWidgetItem* current = objectTree->currentItem();
    LCGeoObject* currentObject = current ? ObjectListView::objectOfItem(current) : nullptr;
    if (currentObject && isFolder(currentObject)) {
        auto* folder = static_cast<ObjectContainer*>(currentObject);
        const int index = folder->childCount();
        gom->insertObject(object, index, folder);
        objectTree->insertObjectItem(object, index, current);
    } else if (currentObject) {
        // A null folder means that the current object lies at the top level; its index then comes
        // from the manager. With the current object at index 2 the new one goes to 3, and
        // current->parent() is null for the tree in the same case.
        ObjectContainer* folder = currentObject->parent();
        const int i = folder ? folder->indexOfChild(currentObject) : gom->indexOf(currentObject);
        gom->insertObject(object, i + 1, folder);
        objectTree->insertObjectItem(object, i + 1, current->parent());
    } else {
        gom->addObject(object);
        objectTree->insertObjectItem(object, objectTree->topLevelItemCount(), nullptr);
    }
}

// Only the four point actions are unchecked here. The line and polygon slots pass their own
// action, which is not among them, so for these slots all four go off. Picking ends as well, so a
// caller that wants it must switch it on afterwards.
void WinObject::uncheckCreateActions(QAction* except) {
    for (QAction* a :
         {createImagePointAction, createTextPointAction, createMarkerPointAction, createAnnotationAction})
        if (a != except) a->setChecked(false);
    if (routingPanel_) routingPanel_->endPointPicking(false);
    setPointPicking(false);
}

// Switches the picking of points in the views. Page editing is ended before the views start
// picking, so that a page's own edit mode does not run on beside it.
void WinObject::setPointPicking(bool on) {
    pointPicking_ = on;
    if (on) deactivatePageEditing();
    if (MainWindowAccess* main = mainWindow()) main->activatePicking(on);
    // Deleting is barred while points are picked: slotDeleteObjects tests this action itself, so a
    // call that does not come from the action is refused too. Switching picking off enables it
    // whatever is selected; the next selection change sets it by the current item.
    editDeleteObjectAction->setEnabled(!on);
    objectTree->setSelectionMode(QAbstractItemView::ExtendedSelection);
}

// The order matters: uncheckCreateActions ends picking, so setPointPicking has to follow it. The
// action's own state decides, so a second click, which unchecks the action, leaves picking off.
static void startPointCreation(WinObject* window, QAction* action) {
    window->uncheckCreateActions(action);
    window->setPointPicking(action->isChecked());
}

void WinObject::actionAddPicPOI() { startPointCreation(this, createImagePointAction); }
void WinObject::actionAddTextPOI() { startPointCreation(this, createTextPointAction); }
void WinObject::actionAddMarker() { startPointCreation(this, createMarkerPointAction); }
void WinObject::actionAddAnnotation() { startPointCreation(this, createAnnotationAction); }
void WinObject::slotAddPicPOI() { startPointCreation(this, createImagePointAction); }
void WinObject::slotAddTextPOI() { startPointCreation(this, createTextPointAction); }
void WinObject::slotAddMarker() { startPointCreation(this, createMarkerPointAction); }
void WinObject::slotAddAnnotation() { startPointCreation(this, createAnnotationAction); }

// Builds the point for the checked create action. The 2D position wins when both are given; with
// neither the point keeps the position its constructor gave it. With no action checked the types
// stay 0 and 0, a picture point.
void WinObject::createPointAt(const P2D* position2D, const P3D* position3D) {
    // Sign types: 2D 0 picture, 1 text, 2 marker, 3 annotation; 3D 2 none.
    int type2D = 0, type3D = 0;
    if (createImagePointAction->isChecked()) {
        type2D = 0, type3D = 0;
    } else if (createTextPointAction->isChecked()) {
        type2D = 1, type3D = 1;
    } else if (createMarkerPointAction->isChecked()) {
        type2D = 2, type3D = 2;
    } else if (createAnnotationAction->isChecked()) {
        type2D = 3, type3D = 2;
    }
    auto* point = new POI(type2D, type3D);
    if (position2D)
        point->setPosition2D(*position2D);
    else if (position3D)
        point->setPosition3D(position3D->x, position3D->y, position3D->z);
    // Set before the point is added, because showObjectInPanel uses the flag up on the next object
    // it shows and then activates that object's page.
    activatePage_ = true;
    addObjectUndoable(point);
    // In the digitizing mode the action stays checked and picking stays on, so each further click
    // makes another point. Otherwise one point ends the creation.
    if (!usePointDigiModusAction->isChecked()) uncheckCreateActions(nullptr);
}

// A pick that arrives while picking is off is ignored, so no point is made from it. The same holds
// for the 3D pick below.
void WinObject::slotProcess2DPickPoint(P2D point) {
    if (pointPicking_) createPointAt(&point, nullptr);
}

void WinObject::slotProcess3DPickPoint(P3D point) {
    if (pointPicking_) createPointAt(nullptr, &point);
}

void WinObject::slotAddPath() {
    // Rendering is held back while the actions, the selection and the panel change. Each block
    // needs its release, so a return added between the two would leave rendering blocked.
    RenderBlocker::instance().block();
    uncheckCreateActions(createLineAction);
    createPath(Path::kLine);
    RenderBlocker::instance().release();
}

void WinObject::slotAddPoly() {
    RenderBlocker::instance().block();
    uncheckCreateActions(createPolygonAction);
    createPath(Path::kArea);
    RenderBlocker::instance().release();
}

void WinObject::slotAddRoutingPath() { createPath(Path::kRouting); }

LCGeoObject* WinObject::createPath(int kind) {
    // An unknown kind is turned away before anything has changed: no undo step, no change of the
    // selection mode, and null as the result.
    if (kind != Path::kLine && kind != Path::kArea && kind != Path::kRouting) return nullptr;
    auto* path = new Path(kind);
    if (kind == Path::kRouting) path->setRoutingParameter("Typ", 3);
    deactivatePageEditing();
    // Single selection holds only while the new object is inserted; extended selection comes back
    // below, so a return added in between would leave the user unable to select several objects.
    objectTree->setSelectionMode(QAbstractItemView::SingleSelection);
    // The new line alone is selected, so that its page takes the clicks;
    // with an earlier selection kept the list page would show instead.
    objectTree->clearSelection();
    activatePage_ = true;
    addObjectUndoable(path);
    objectTree->setSelectionMode(QAbstractItemView::ExtendedSelection);
    return path;
}

void WinObject::slotAddFolder() {
    // A category takes the same route as other objects: with a folder as the tree's current item
    // it becomes the last child of that folder, not a new top-level entry.
    auto* folder = new ObjectContainer(1);
    folder->setName(tr("Kategorie"));
    addObjectUndoable(folder);
}

void WinObject::slotMarkDistPos(P2D position, float distance) {
    auto* point = new POI(1, 1);
    point->setPosition2D(position);
    point->setName(tr("Markierung"));
    // The distance comes in metres and is shown in kilometres with two decimals, in the number
    // format of the locale: 1500 gives 1.5 and reads "1,50 km" in a German one.
    point->setText(2, tr("%1 km").arg(QLocale().toString(distance / 1000.0, 'f', 2)));
    activatePage_ = true;
    addObjectUndoable(point);
}

// --- Copy, paste, delete ---------------------------------------------------------------------

void WinObject::slotCopyObject() {
    // Copies the current object only, even when several are selected. A folder is not copied, and
    // without a current object nothing happens.
    LCGeoObject* source = currentObject_;
    if (!source || isFolder(source)) return;
    GeoObjectManager* gom = GeoObjectManager::instance();
    LCGeoObject* copy = source->clone();
    copy->setName(tr("Kopie von %1").arg(source->name()));
    ObjectContainer* folder = source->parent();
    // The source's index within its own folder, so that the copy lands directly behind it: a
    // source at 3 puts the copy at 4.
    const int i = gom->indexInContainer(source, folder);
    // The selection moves from the source to the copy through the objects' own flags; the two
    // signals below then tell the listeners. The snapshot between them is taken before the copy is
    // in the list.
    source->setSelected(false);
    pushListStep(listText("Objekt duplizieren"));
    copy->setSelected(true);
    gom->insertObject(copy, i + 1, folder);
    gom->sendSigObjectListChanged();
    gom->sendSigSelectionChanged();
    // Set after the signals: slotObjectTableChanged clears currentObject_, so a value assigned
    // before would be lost when that slot runs on the list signal.
    currentObject_ = copy;
    emit sigUpdate2D();
    emit sigUpdate3D();
}

void WinObject::slotPasteObject() {
    if (!objectToPaste_) return;
    GeoObjectManager* gom = GeoObjectManager::instance();
    pushListStep(listText("Objekt eingefügt"));
    objectToPaste_->setSelected(true);
    gom->addObject(objectToPaste_);
    gom->sendSigObjectListChanged();
    // The pointer is given up after one paste. Kept, it would let a second paste put the very same
    // object into the list twice.
    objectToPaste_ = nullptr;
    emit sigUpdate2D();
    emit sigUpdate3D();
}

void WinObject::slotDeleteObjects() {
    // The action's state is the lock: it is off while points are picked and while the tree's
    // current item is not selected.
    if (!editDeleteObjectAction->isEnabled() || objectTree->isEmpty()) return;
    setWaitCursor();
    uncheckCreateActions(nullptr);
    deactivatePageEditing();
    // While objects go, the tree's selection signals must not reach handleSelection, which would
    // work on a half-cleared tree. Each way out has to switch the handling on again and restore
    // the cursor, as the early return does.
    selectionHandling_ = false;
    const std::vector<LCGeoObject*> objects = objectTree->selectedObjects();
    if (objects.empty()) {
        selectionHandling_ = true;
        unsetWaitCursor();
        return;
    }
    // The count fills %n and picks the singular or plural text. It counts the selected objects, so
    // a folder selected together with one of its children reads as 2.
    pushListStep(QCoreApplication::translate("WinObject", "%n Objekt(e) gelöscht", nullptr,
                                             static_cast<int>(objects.size())));
    // Each object by itself, not by its name: names need not be unique. A
    // guard notices an object already gone with a deleted folder.
    std::vector<GeoObjectGuard> guards;
    guards.reserve(objects.size());
    for (LCGeoObject* o : objects) guards.emplace_back(o);
    const GeoObjectGuard current(currentObject_);
    GeoObjectManager* gom = GeoObjectManager::instance();
    for (const GeoObjectGuard& guard : guards) {
        LCGeoObject* o = guard.get();
        if (!o) continue;
        // The id is read while the object still exists, since the tree finds its item by it after
        // the removal.
        const LCGUID id = o->id();
        // If the manager refuses the removal, the object is neither deleted nor taken out of the
        // tree, so list and tree still agree.
        if (!gom->removeObject(o)) continue;
        objectTree->removeItemById(id);
        // The pages are cleared before the delete below, so that none of them keeps a pointer to
        // the freed object.
        if (o == currentObject_) {
            currentObject_ = nullptr;
            clearPropertyPages();
        }
        delete o;
    }
    // The current object may have gone with a deleted folder.
    if (currentObject_ && !current.get()) {
        currentObject_ = nullptr;
        clearPropertyPages();
    }
    // Switched on before the selection is rebuilt, so that the choice of the first top-level item
    // runs through handleSelection and fills the panel.
    selectionHandling_ = true;
    objectTree->clearSelection();
    if (objectTree->isEmpty()) {
        // With nothing left to select, the two pages with point editing are told directly to stop
        // and to drop their object, and the empty page is shown.
        for (int page : {WinObjectProperties::PageLine, WinObjectProperties::PageRoutingPath})
            if (ObjectPropertyPage* p = panelPage(this, page)) {
                p->slotEditPoints(false);
                p->setObject(nullptr);
            }
        if (propertyPanel_) propertyPanel_->widgetStack->setCurrentIndex(WinObjectProperties::PageEmpty);
    } else if (QTreeWidgetItem* first = objectTree->topLevelItem(0)) {
        objectTree->setCurrentItem(first);
        objectTree->setItemSelected(first, true);
        if (LCGeoObject* o = ObjectListView::objectOfItem(first)) o->setSelected(true);
    }
    unsetWaitCursor();
    emit sigUpdate2D();
    emit sigUpdate3D();
}

LCGeoObject* WinObject::removeObjectByName(const QString& name) {
    // Takes the object out of the list, the tree and the panel but does not delete it: the caller
    // gets the pointer and has to look after it. No undo step is pushed here, unlike in
    // slotDeleteObjects.
    LCGeoObject* o = GeoObjectManager::instance()->removeObjectByName(name);
    if (!o) return nullptr;
    objectTree->removeItemById(o->id());
    if (o == currentObject_) {
        currentObject_ = nullptr;
        clearPropertyPages();
    }
    return o;
}

void WinObject::slotSelectAll() { objectTree->selectAll(true); }

// --- Lock, unlock, hide, show ---------------------------------------------------------------

template <typename Change>
static void changeObjects(bool selectedOnly, Change change) {
    // Shared by the eight lock and visibility slots. It pushes no undo step of its own and signals
    // once after the loop, not once per object. The count is read beforehand, so `change` must not
    // add or remove objects.
    GeoObjectManager* gom = GeoObjectManager::instance();
    const int n = gom->objectCount();
    for (int i = 0; i < n; ++i) {
        LCGeoObject* o = gom->objectAt(i);
        if (!o || (selectedOnly && !o->isSelected())) continue;
        change(o);
        // Set for each object visited, even when the change left its value as it was.
        o->setModified(true);
    }
    gom->sendSigObjectListChanged();
    gom->sendSigSelectionChanged();
}

void WinObject::slotLockAll() {
    changeObjects(false, [](LCGeoObject* o) { o->setLocked(true); });
}
void WinObject::slotUnlockAll() {
    changeObjects(false, [](LCGeoObject* o) { o->setLocked(false); });
}
void WinObject::slotHideAll() {
    changeObjects(false, [](LCGeoObject* o) { o->setVisible(false); });
}
void WinObject::slotShowAll() {
    changeObjects(false, [](LCGeoObject* o) { o->setVisible(true); });
}
void WinObject::slotLockSelected() {
    changeObjects(true, [](LCGeoObject* o) { o->setLocked(true); });
}
void WinObject::slotUnlockSelected() {
    changeObjects(true, [](LCGeoObject* o) { o->setLocked(false); });
}
void WinObject::slotHideSelected() {
    changeObjects(true, [](LCGeoObject* o) { o->setVisible(false); });
}
void WinObject::slotShowSelected() {
    changeObjects(true, [](LCGeoObject* o) { o->setVisible(true); });
}

// --- Focus ------------------------------------------------------------------------------------

void WinObject::slotFocusObject2D() {
    // The tree only answers whether anything is selected; the objects come from the manager, whose
    // selection flags handleSelection copies from the tree.
    if (objectTree->selectedItems().isEmpty()) return;
    const QList<LCGeoObject*> selected = GeoObjectManager::instance()->selectedObjects();
    slotFocusObjects2D(GeoObjectVector(selected.begin(), selected.end()));
}

void WinObject::slotFocusObjects2D(GeoObjectVector objects) {
    if (objects.empty()) return;
    VersionControl* versions = VersionControl::instance();
    // Decides the coordinates of the whole box: geographic ones with a global product, where the
    // main window moves the view, else map coordinates for the 2D viewer. The two must not mix
    // within one box.
    const bool global = versions && versions->hasGlobalProduct();
    Viewer2D* viewer = Viewer2D::instance();
    BBox2D box;
    for (LCGeoObject* o : objects) {
        // A null entry or a line without points stops the command.
        if (!o) return;
        if (o->geoObjectType() == kTypePoint) {
            auto* point = static_cast<POI*>(o);
            if (global) {
                box.add(point->geoPosition());
            } else {
                if (viewer) viewer->setQuadTreeFlag(true);
                box.add(point->position2D());
            }
        } else if (isLineLike(o)) {
            auto* line = static_cast<Path*>(o);
            if (line->pointCount() == 0) return;
            box.add(global ? line->geoBoundingBox() : line->boundingBox());
        }
    }
    // A box that received nothing still has its minimum above its maximum, as when only folders
    // are selected; the view then stays where it is. A single point gives equal values and passes.
    if (box.min.x > box.max.x) return;
    if (global) {
        if (MainWindowAccess* main = mainWindow()) main->focusOn(box.min, box.max);
    } else if (viewer) {
        viewer->zoomToRegion(box.min.x, box.min.y, box.max.x, box.max.y, false);
    }
    emit sigUpdate2D();
    if (MainWindowAccess* main = mainWindow()) main->show2DView();
}

// Called after the camera was moved, to pass its new state on through the 3D view. View, viewer
// and camera may each be missing, and then nothing is announced.
static void announceCamera() {
    WGlidora* view = WGlidora::instance();
    if (view && view->getViewer() && view->getViewer()->camera)
        view->cameraChanged(*view->getViewer()->camera);
}

void WinObject::slotFocusObject3D() {
    // Only the first selected item counts in 3D, whereas the 2D focus fits all selected objects.
    QTreeWidgetItem* item = objectTree->firstSelectedItem();
    LCGeoObject* o = item ? ObjectListView::objectOfItem(item) : nullptr;
    if (!o) return;
    if (o->geoObjectType() == kTypePoint) {
        auto* point = static_cast<POI*>(o);
        bool ok = false;
        // The fraction of the distance is cut off, then half the sign's height is added. A point
        // at z 100 with distance 250.7 and height 40 is looked at from 100 + 250 + 20 = 370.
        const double distance = std::trunc(point->distance(1, &ok));
        const double height = point->signHeight(1, &ok);
        const P3D p = point->position3D();
        set3DCameraLookAt(p.x, p.y, p.z + distance + height / 2.0);
        announceCamera();
    } else if (isLineLike(o)) {
        auto* line = static_cast<Path*>(o);
        if (line->pointCount() == 0) return;
        // A line is focused at its first point, not at its middle. Its geographic position is
        // converted twice: to model coordinates for the camera and to map coordinates, by which
        // the view finds the height. Without a 3D view the height is 0.
        const P2D geo = line->point(0)->geoPosition();
        const CoordManager* cm = CoordManager::instance();
        const P2D model = cm->convertGeoTo3D(geo.x, geo.y);
        const P2D map = cm->convertGeoTo2D(geo.x, geo.y, true);
        const WGlidora* view = WGlidora::instance();
        const double z = view ? view->map2DTo3D(map).z : 0.0;
        set3DCameraLookAt(model.x, model.y, z);
        emit sigUpdate3D();
        announceCamera();
    }
    if (MainWindowAccess* main = mainWindow()) main->show3DView();
}

// --- Selection coupling -----------------------------------------------------------------------

static void handleSelection(WinObject* w) {
    ObjectListView* tree = w->objectTree;
    // The tree leads: each item's state is written to its object, deselected ones included.
    // selectedObjects() and the commands on selected objects read these flags, so this has to
    // happen before anything else here uses them.
    for (QTreeWidgetItem* item : tree->allItems())
        if (LCGeoObject* o = ObjectListView::objectOfItem(item)) o->setSelected(item->isSelected());
    const QList<QTreeWidgetItem*> selected = tree->selectedItems();
    if (selected.isEmpty()) {
        tree->setCurrentItem(nullptr);
    } else if (!tree->currentItem()) {
        // Items selected by the program (select all, a selection made
        // elsewhere) with no current item: "no current item" would show
        // nothing and clear the selection again, so the first selected
        // item becomes current.
        tree->setCurrentItem(selected.first(), 0, QItemSelectionModel::NoUpdate);
    }
    // Read again, as the branches above may have changed the current item.
    QTreeWidgetItem* current = tree->currentItem();
    const bool currentSelected = current && current->isSelected();
    if (MainWindowAccess* main = mainWindow())
        if (Win2D* win2D = main->view2D()) win2D->actionZoomOnSelection->setEnabled(currentSelected);
    for (int page :
         {WinObjectProperties::PageLine, WinObjectProperties::PageRoutingPath, WinObjectProperties::PageArea})
        if (ObjectPropertyPage* p = panelPage(w, page)) p->clearNewObjectFlag();
    const bool any = !tree->isEmpty();
    for (QAction* a : {w->lockAllAction, w->unlockAllAction, w->hideAllAction, w->showAllAction})
        a->setEnabled(any);
    for (QAction* a : {w->editCopyObjectAction, w->fileConvertPOIAction, w->editFocus2DAction,
                       w->editFocus3DAction, w->editDeleteObjectAction})
        a->setEnabled(currentSelected);
    // Four cases. Without a current item the panel is emptied. A current item that is itself not
    // selected, as after Ctrl-clicking one of several off, clears the pages. Several selected
    // items show a list or mixed page and leave currentObject_ as it was. A single one becomes the
    // current object and gets its own page.
    if (!current) {
        w->showObjectInPanel(nullptr);
    } else if (!currentSelected) {
        w->setCurrentObject(nullptr);
        w->clearPropertyPages();
        resetFlight();
        emit w->sigUpdate2D();
        emit w->sigUpdate3D();
    } else if (selected.size() > 1) {
        w->showSelectionInPanel();
        emit w->sigPathActive(false);
    } else {
        w->setCurrentObject(ObjectListView::objectOfItem(current));
        w->showObjectInPanel(w->currentObject());
    }
}

void WinObject::slotSelectionChanged() {
    // Signals are skipped while the program itself changes the selection or the tree is moving
    // items, when the tree's state is only passing.
    if (!selectionHandling_ || objectTree->isMoving()) return;
    handleSelection(this);
}

void WinObject::slotContentChanged() {
    if (!selectionHandling_ || objectTree->isMoving()) return;
    handleSelection(this);
}

void WinObject::slotSelectionChangedExternal() {
    // Here the objects lead and the tree follows. With the handling left on, the first item
    // changed would make handleSelection write the half-updated tree back over the objects' flags.
    // Once the tree matches, the handling runs a single time.
    selectionHandling_ = false;
    objectTree->syncSelectionFromObjects();
    selectionHandling_ = true;
    if (objectTree->isMoving()) return;
    handleSelection(this);
}

void WinObject::slotObjectTableChanged() {
    // The list has been replaced, so all that hangs on the old current object ends first: the
    // active path, the flight and the pages. Only then is the tree rebuilt.
    if (currentObject_) {
        emit sigPathActive(false);
        resetFlight();
    }
    clearPropertyPages();
    setEnabled(false);
    // Off until the tree is complete, so that clearing and rebuilding it does not write selection
    // states back to the objects.
    selectionHandling_ = false;
    currentObject_ = nullptr;
    objectTree->clearSelection();
    setEnabled(true);
    if (GeoObjectManager::instance()->count() > 0) {
        objectTree->rebuild();
    } else {
        for (int page : {WinObjectProperties::PageLine, WinObjectProperties::PageRoutingPath})
            if (ObjectPropertyPage* p = panelPage(this, page)) p->slotEditPoints(false);
        if (propertyPanel_) propertyPanel_->widgetStack->setCurrentIndex(WinObjectProperties::PageEmpty);
        objectTree->clear();
    }
    selectionHandling_ = true;
    emit sigUpdate2D();
    emit sigUpdate3D();
}

void WinObject::slotUpdateListView() { objectTree->refreshAllItems(); }

void WinObject::slotItemChanged(QTreeWidgetItem* item, int column) {
    // Changes the tree makes while it updates itself are no user input. Only column 0 matters: it
    // holds both the name and the visibility check box.
    if (objectTree->isUpdating() || !item || column != 0) return;
    LCGeoObject* o = ObjectListView::objectOfItem(item);
    if (!o) return;
    // The signal does not say which of the two changed, so both are compared with the object. A
    // new name goes through the undoable setter, while the check box below sets the visibility
    // directly.
    if (item->text(0) != o->name()) {
        o->setNameUndoable(item->text(0));
        showObjectInPanel(currentObject_);
    }
    // A folder can be renamed here, but its check box has no effect on the object.
    if (isFolder(o)) return;
    const bool checked = item->checkState(0) == Qt::Checked;
    if (checked != o->isVisible()) {
        o->setVisible(checked);
        if (MainWindowAccess* main = mainWindow()) {
            main->idleRedraw2D();
            main->idleRedraw3D();
        }
    }
}

// --- The property panel ------------------------------------------------------------------------

void WinObject::showObjectInPanel(LCGeoObject* object) {
    // The edit logic follows each object shown, null included, before any page gets it.
    PathEditLogic::instance()->setObject(object);
    ObjectPropertyPage* line = panelPage(this, WinObjectProperties::PageLine);
    ObjectPropertyPage* routed = panelPage(this, WinObjectProperties::PageRoutingPath);
    auto hideEditors = [&] {
        for (ObjectPropertyPage* p : {line, routed})
            if (p) p->hidePointEditor();
    };
    auto show = [this](int page) {
        if (propertyPanel_) propertyPanel_->widgetStack->setCurrentIndex(page);
    };
    // The empty state: flight and point editors end, the line and routing pages drop their object,
    // and the tree's selection goes too, so that tree and panel agree.
    if (!object) {
        resetFlight();
        hideEditors();
        show(WinObjectProperties::PageEmpty);
        for (ObjectPropertyPage* p : {line, routed})
            if (p) p->setObject(nullptr);
        objectTree->clearSelection();
        emit sigPathActive(false);
        emit sigUpdate2D();
        emit sigUpdate3D();
        return;
    }
    // Points and folders have no path to fly along or edit, so what was left of an earlier line is
    // ended here. Lines, areas and routing paths deal with it in the switch below.
    if (!isLineLike(object)) {
        emit sigPathActive(false);
        resetFlight();
        hideEditors();
    }
    // The flag is good for one object. It is cleared before a page is filled, so that a later
    // call, such as a plain click in the tree, does not start creation again.
    const bool activate = activatePage_;
    activatePage_ = false;
    // Brings the page up, then gives it the object, and activates it only after that, so that it
    // activates with the right object. The line kinds pass false, as they start by
    // activateCreation instead.
    auto hand = [&](int index, bool activateNow) {
        ObjectPropertyPage* p = panelPage(this, index);
        show(index);
        if (!p) return;
        p->setObject(object);
        if (activate && activateNow) p->activateWidget();
    };
    if (isFolder(object)) {
        show(WinObjectProperties::PageFolder);
    } else if (isLineLike(object)) {
        auto* path = static_cast<Path*>(object);
        switch (path->pathDrawType()) {
            case Path::kArea:
                resetFlight();
                emit sigPathActive(false);
                hand(WinObjectProperties::PageArea, false);
                if (activate)
                    if (ObjectPropertyPage* p = panelPage(this, WinObjectProperties::PageArea))
                        p->activateCreation(true);
                break;
            case Path::kRouting:
                // A path counts as active from its second point on: one point sends false, two
                // send true.
                emit sigPathActive(path->pointCount() > 1);
                hand(WinObjectProperties::PageRoutingPath, false);
                if (activate) {
                    // A path just created goes to the routing panel at once. A path merely
                    // selected does not; editRouting loads that one on request.
                    if (routingPanel_) routingPanel_->loadRoutedPath(path);
                    if (routed) routed->activateCreation(true);
                }
                break;
            case Path::kLine:
                emit sigPathActive(path->pointCount() > 1);
                hand(WinObjectProperties::PageLine, false);
                if (activate && line) line->activateCreation(true);
                break;
            default:
                // No page for other kinds of lines: the current page stays.
                break;
        }
    } else {
        auto* point = static_cast<POI*>(object);
        // The first match wins, and picture goes before text: 2D type 1 with 3D type 0 opens the
        // picture page. Markers and annotations made by createPointAt carry 3D type 2, so they
        // pass both tests and are told apart by the 2D type.
        const int t2 = point->drawType2D(), t3 = point->drawType3D();
        if (t2 == 0 || t3 == 0)
            hand(WinObjectProperties::PagePicturePoint, true);
        else if (t2 == 1 || t3 == 1)
            hand(WinObjectProperties::PageTextPoint, true);
        else if (t2 == 2)
            hand(WinObjectProperties::PageMarker, true);
        else if (t2 == 3)
            hand(WinObjectProperties::PageAnnotation, true);
    }
    emit sigUpdate2D();
    emit sigUpdate3D();
}

void WinObject::showSelectionInPanel() {
    std::vector<LCGeoObject*> objects;
    // Both start true and one object of another type turns them off. Areas and routing paths count
    // as lines; a folder is neither, so it leads to the mixed page, as an empty selection does.
    // The mixed page is given no objects.
    bool allLines = true, allPoints = true;
    for (QTreeWidgetItem* item : objectTree->selectedItems()) {
        LCGeoObject* o = ObjectListView::objectOfItem(item);
        if (!o) continue;
        objects.push_back(o);
        allLines = allLines && isLineLike(o);
        allPoints = allPoints && o->geoObjectType() == kTypePoint;
    }
    int page = WinObjectProperties::PageMixed;
    if (!objects.empty() && allLines)
        page = WinObjectProperties::PageLineList;
    else if (!objects.empty() && allPoints)
        page = WinObjectProperties::PagePointList;
    if (page != WinObjectProperties::PageMixed)
        if (ObjectPropertyPage* p = panelPage(this, page)) p->setObjects(objects);
    if (propertyPanel_) propertyPanel_->widgetStack->setCurrentIndex(page);
}

void WinObject::clearPropertyPages() {
    // Clears the pages that show a single object, and the edit logic with them, so that none
    // refers to an object that is about to go. Which page is visible does not change.
    for (int page : {WinObjectProperties::PageLine, WinObjectProperties::PageAnnotation,
                     WinObjectProperties::PagePicturePoint, WinObjectProperties::PageTextPoint,
                     WinObjectProperties::PageMarker, WinObjectProperties::PageArea,
                     WinObjectProperties::PageRoutingPath})
        if (ObjectPropertyPage* p = panelPage(this, page)) p->clearObject();
    PathEditLogic::instance()->setObject(nullptr);
}

void WinObject::deactivatePageEditing() {
    // Line, routing and area pages have an edit mode to end; the four point pages below have only
    // their pick button to reset. The objects stay on the pages.
    for (int page :
         {WinObjectProperties::PageLine, WinObjectProperties::PageRoutingPath, WinObjectProperties::PageArea})
        if (ObjectPropertyPage* p = panelPage(this, page)) p->deactivateEditing();
    for (int page : {WinObjectProperties::PageTextPoint, WinObjectProperties::PagePicturePoint,
                     WinObjectProperties::PageMarker, WinObjectProperties::PageAnnotation})
        if (ObjectPropertyPage* p = panelPage(this, page)) p->resetPickButton();
}

// --- Small slots -------------------------------------------------------------------------------

void WinObject::slotUndoAction() {
    if (QtUndoStack* stack = undoStack()) stack->undo();
}

void WinObject::slotUndoOccured(LCGUID id) {
    // The item shows the restored name; a stale text would be taken as a
    // rename at the item's next change.
    objectTree->slotObjectChanged(id);
    // The point editors read the path again, since the undo may have changed its points.
    for (int page : {WinObjectProperties::PageLine, WinObjectProperties::PageRoutingPath})
        if (ObjectPropertyPage* p = panelPage(this, page)) p->refreshPointEditor();
    emit sigUpdate2D();
    emit sigUpdate3D();
}

void WinObject::slotPoiPositionChanged() {
    if (!propertyPanel_) return;
    const int page = propertyPanel_->widgetStack->currentIndex();
    // The comparison takes the point pages as one unbroken run of indexes from picture point to
    // annotation. A page of another kind placed between them would be treated as a point page too.
    if (page >= WinObjectProperties::PagePicturePoint && page <= WinObjectProperties::PageAnnotation)
        if (ObjectPropertyPage* p = panelPage(this, page)) p->updateCoordinates();
}

void WinObject::slotElevationChanged() {
    MainWindowAccess* main = mainWindow();
    if (!main) return;
    main->redraw3D();
    // After new elevation data each point's 3D position is worked out again from its 2D position.
    // Lines and folders are passed over.
    for (LCGeoObject* o : GeoObjectManager::instance()->allObjects()) {
        if (o->geoObjectType() != kTypePoint) continue;
        auto* point = static_cast<POI*>(o);
        const P3D p = main->convertGKtoGL(point->position2D());
        point->setPosition3DUndoable(p.x, p.y, p.z);
    }
}

void WinObject::slotResetSubWindowPicking() {
    for (int page :
         {WinObjectProperties::PageLine, WinObjectProperties::PageRoutingPath, WinObjectProperties::PageArea})
        if (ObjectPropertyPage* p = panelPage(this, page)) p->resetAddModes();
}

void WinObject::slotEditRouting() { editRouting(true); }

void WinObject::editRouting(bool showPanel) {
    // The cast gives null for no current object as well as for a point or folder, so one test
    // covers them. Only routing paths go on.
    auto* path = dynamic_cast<Path*>(currentObject_);
    if (!path || path->pathDrawType() != Path::kRouting) return;
    MainWindowAccess* main = mainWindow();
    // Without showPanel the path is still loaded into the panel, but the tab in front stays.
    if (showPanel && main) main->showRoutingTab();
    if (routingPanel_) routingPanel_->loadRoutedPath(path);
    // The ribbon's switches follow the line's stored options.
    if (main) main->updateRoutingButtonsFrom(path);
}

void WinObject::slotShowLocr() {
    // One picture point among the selected objects is enough; other kinds beside it do no harm.
    // Only the 2D type is asked, so a point that is a picture in 3D alone does not count.
    bool picturePoint = false;
    for (LCGeoObject* o : GeoObjectManager::instance()->selectedObjects())
        if (o->geoObjectType() == kTypePoint && static_cast<POI*>(o)->drawType2D() == 0) picturePoint = true;
    if (!picturePoint) {
        Prompt::warning(
            this, tr("Fehler"),
            tr("Es ist kein Bildpunkt ausgewählt. Bitte selektieren Sie mindestens einen Bildpunkt im "
               "Objektmanager."));
        return;
    }
    WinLocr dialog(this, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint);
    if (Viewer2D* viewer = Viewer2D::instance())
        connect(&dialog, &WinLocr::sigUpdatePhotolayerRequestCache, viewer,
                &Viewer2D::slotUpdatePhotolayerRequestCache);
    dialog.loadSettings();
}

void WinObject::slotOpenProfile() {
    if (MainWindowAccess* main = mainWindow()) main->commandShowProfile();
}

void WinObject::slotDelSelected() {
    if (MainWindowAccess* main = mainWindow()) main->commandDeleteSelection();
}

void WinObject::slotLoadProject() {
    if (MainWindowAccess* main = mainWindow()) main->commandOpenProject();
}

void WinObject::slotAddProject() {
    if (MainWindowAccess* main = mainWindow()) main->commandAddProject();
}

void WinObject::slotSaveProject() {
    if (MainWindowAccess* main = mainWindow()) main->commandSaveProject();
}

void WinObject::slotSaveProjectAs() {
    if (MainWindowAccess* main = mainWindow()) main->commandSaveProjectAs();
}

void WinObject::slotCloseWindow() {
    // This window is embedded, so its parent is what has to close; without a parent nothing
    // happens.
    if (QWidget* parent = parentWidget()) parent->close();
}

void WinObject::slotFocusOnObject(LCGeoObject*) {}

void WinObject::slotFlight(bool on) {
    if (MainWindowAccess* main = mainWindow()) main->flyAlongPath(on);
}

void WinObject::slotShowHeightprofile() {
    // profileWindow_ is a QPointer and turns null when the window is destroyed, so the test also
    // covers a profile window that is already gone.
    if (profileWindow_) profileWindow_->showProfile();
}

void WinObject::slotNumWaypointsChanged() {
    // Keeps the path's active state in step with its points: the second point turns it on, and
    // going back to one turns it off. This covers plain lines; a routing path gets the signal when
    // it is shown in the panel.
    auto* path = dynamic_cast<Path*>(currentObject_);
    if (path && path->pathDrawType() == Path::kLine) emit sigPathActive(path->pointCount() > 1);
}
