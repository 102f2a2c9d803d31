/*
 * Shows the objects of GeoObjectManager as a tree whose items mirror the object list and its
 * folders position by position. rebuild and the refresh methods carry data from objects to items,
 * while setItemSelected and the drops also write back to the objects. updating_ marks changes made
 * by the code itself, and writeBack_ tells whether a selection change goes on to the objects. A
 * drop first records an undo step, then changes object list and tree side by side, and at the end
 * renumbers the priorities and reports the new content.
 */
#include "gui/ObjectManager/ObjectListView.h"

#include "LCGeoObj/Commands.h"
#include "LCGeoObj/GeoObjectManager.h"
#include "LCGeoObj/LCGeoObject.h"
#include "LCGeoObj/ObjectContainer.h"
#include "LCGeoObj/POI.h"
#include "LCGeoObj/Path.h"
#include "UtilsLib/QtUndoStack.h"
#include "gui/ObjectManager/ObjectPanels.h"
#include "gui/Services/TourList.h"

#include <QApplication>
#include <QCoreApplication>
#include <QDataStream>
#include <QDropEvent>
#include <QKeyEvent>
#include <QMimeData>
#include <QTreeWidgetItemIterator>

#include <algorithm>
#include <cstdio>

namespace {

// The values index gIcons and the rows of kIconFiles, so a new kind needs its row at the same
// place there. IconKinds stays last, as it is the number of kinds.
enum IconIndex { TextPoint, PicturePoint, Marker, Annotation, Line, Area, RoutingPath, Folder, IconKinds };

// [kind][locked]
QIcon gIcons[IconKinds][2];
// Lets createIcons fill the table at the first request, not during static initialisation, when no
// application object exists yet.
bool gIconsMade = false;

// Unlocked file first, locked one second. Folders name the same file twice, so a locked folder
// looks like an unlocked one.
constexpr const char* kIconFiles[IconKinds][2] = {
    {"text_in_3d_ansicht_48.png", "TextPOI+Lock.png"},
    {"bild_auf3d_48.png", "PicPOI+Lock.png"},
    {"marker_48.png", "Marker+Lock.png"},
    {"text_auf_2d_48.png", "Annotation+Lock.png"},
    {"draw_line_48.png", "Line+Lock.png"},
    {"draw_poly_48.png", "Poly+Lock.png"},
    {"routing_unlocked.png", "routing_locked.png"},
    {"ordner_zu_48.png", "ordner_zu_48.png"},
};

// Returns the row of the icon table, or -1 for a type or draw type without an icon. The casts rely
// on the type number alone: 0 must mean a POI and 1 a Path.
int iconIndex(const LCGeoObject* object) {
    switch (object->geoObjectType()) {
        case 0:
            switch (static_cast<const POI*>(object)->drawType2D()) {
                case 0:
                    return PicturePoint;
                case 1:
                    return TextPoint;
                case 2:
                    return Marker;
                case 3:
                    return Annotation;
                default:
                    return -1;
            }
        case 1:
            switch (static_cast<const Path*>(object)->pathDrawType()) {
                case 5:
                    return Line;
                case 6:
                    return Area;
                case 7:
                    return RoutingPath;
                default:
                    return -1;
            }
        case 2:
            return Folder;
        default:
            return -1;
    }
}

// Accepts null, so callers can pass the result of objectOfItem directly.
bool isFolder(const LCGeoObject* object) { return object && object->geoObjectType() == 2; }

// Two points larger; a font given in pixels grows by as many pixels.
void enlargeFont(QTreeWidgetItem* item) {
    QFont font = item->font(0);
    // Qt reports a point size of -1 for a font set in pixels, hence the second branch. There two
    // points at 96 dpi are 2.67 pixels, rounded to 3.
    if (font.pointSizeF() > 0)
        font.setPointSizeF(font.pointSizeF() + 2);
    else if (font.pixelSize() > 0)
        font.setPixelSize(font.pixelSize() + qRound(2 * 96.0 / 72.0));
    item->setFont(0, font);
}

// The list an object stands in (its folder's children, or the top level) and
// its index there.
int indexInList(LCGeoObject* object) {
    if (ObjectContainer* folder = object->parent()) return folder->indexOfChild(object);
    return GeoObjectManager::instance()->indexOf(object);
}

}  // namespace

// ---- items -----------------------------------------------------------------

ObjectListViewItem::ObjectListViewItem(QTreeWidgetItem* parent) : QTreeWidgetItem(parent) {
    enlargeFont(this);
}
ObjectListViewItem::ObjectListViewItem(QTreeWidget* parent) : QTreeWidgetItem(parent) { enlargeFont(this); }

// Fills an item from its object: text, flags, check mark, selection and icon. Most of these calls
// make the tree report a changed item, so callers in this class raise updating_ around it.
void ObjectListViewItem::setObject(QTreeWidgetItem* item, LCGeoObject* object) {
    if (!item || !object) return;
    item->setText(0, object->name());
    if (isFolder(object)) {
        // Folders alone carry ItemIsDropEnabled. They also get no check state here, whereas other
        // objects show their visibility as one.
        item->setFlags(Qt::ItemIsSelectable | Qt::ItemIsEditable | Qt::ItemIsDragEnabled |
                       Qt::ItemIsDropEnabled | Qt::ItemIsUserCheckable | Qt::ItemIsEnabled |
                       Qt::ItemIsUserTristate);
    } else {
        item->setFlags(Qt::ItemIsSelectable | Qt::ItemIsEditable | Qt::ItemIsDragEnabled |
                       Qt::ItemIsUserCheckable | Qt::ItemIsEnabled);
        item->setCheckState(0, object->isVisible() ? Qt::Checked : Qt::Unchecked);
    }
    // An item outside a tree can't hold a selection. New items therefore get theirs after joining,
    // in rebuild through syncSelectionFromObjects.
    if (item->treeWidget() && item->isSelected() != object->isSelected())
        item->setSelected(object->isSelected());
    item->setIcon(0, ObjectListView::iconFor(object));
    // A plain QTreeWidgetItem takes the look of the object but has no place for the link, so
    // objectOfItem keeps returning null for it.
    if (auto* own = dynamic_cast<ObjectListViewItem*>(item)) own->object_ = object;
}

// ---- the tree ----------------------------------------------------------------

ObjectListView::ObjectListView(QWidget* parent) : QTreeWidget(parent) {
    setColumnCount(1);
    setAcceptDrops(true);
    setSelectionMode(QAbstractItemView::ExtendedSelection);
    setAllColumnsShowFocus(true);
    setRootIsDecorated(true);
    setFocusPolicy(Qt::WheelFocus);
}

void ObjectListView::createIcons() {
    if (gIconsMade) return;
    const QString dir = QStringLiteral(":/Tiravel_Icons/Tiravel_Icons/");
    for (int k = 0; k < IconKinds; ++k)
        for (int l = 0; l < 2; ++l) gIcons[k][l] = QIcon(dir + QString::fromLatin1(kIconFiles[k][l]));
    gIconsMade = true;
}

QIcon ObjectListView::iconFor(const LCGeoObject* object) {
    createIcons();
    const int k = object ? iconIndex(object) : -1;
    // The object is read just when k is valid, which a null object never reaches.
    return k < 0 ? QIcon() : gIcons[k][object->isLocked() ? 1 : 0];
}

// ---- building ------------------------------------------------------------------

void ObjectListView::rebuild() {
    // The former value is put back at the end instead of false, so a call made while another
    // update is running does not lower the flag too early. The other methods that raise it do the
    // same.
    const bool wasUpdating = updating_;
    updating_ = true;
    GeoObjectManager* gom = GeoObjectManager::instance();
    // New items are filled before they join the tree and join it together,
    // so that the tree's model reports each only once.
    QList<QTreeWidgetItem*> added;
    // Items are reused by position, not by object: item i is refilled with object i whatever it
    // showed before. With five items and three objects, three are refilled and the last two
    // deleted, and i ends as the number of objects.
    int i = 0;
    for (; i < gom->count(); ++i) {  // the count is read again after every object
        LCGeoObject* object = gom->object(i);
        QTreeWidgetItem* item = nullptr;
        if (i < topLevelItemCount()) {
            item = topLevelItem(i);
        } else {
            item = new ObjectListViewItem(static_cast<QTreeWidgetItem*>(nullptr));
            added.append(item);
        }
        ObjectListViewItem::setObject(item, object);
        // Null for an object that is no folder makes rebuildChildren delete the children that a
        // reused item may still have from a former folder.
        rebuildChildren(item, isFolder(object) ? static_cast<ObjectContainer*>(object) : nullptr);
    }
    while (topLevelItemCount() > i) delete takeTopLevelItem(topLevelItemCount() - 1);
    addTopLevelItems(added);
    // Has to follow addTopLevelItems, since new items can be selected just inside the tree.
    syncSelectionFromObjects();
    updating_ = wasUpdating;
}

// Does for one folder what rebuild does for the top level, and calls itself for folders inside it.
// Without a folder i stays 0, so all child items are deleted.
void ObjectListView::rebuildChildren(QTreeWidgetItem* item, ObjectContainer* folder) {
    QList<QTreeWidgetItem*> added;
    int i = 0;
    if (folder) {
        for (; i < folder->childCount(); ++i) {
            LCGeoObject* child = folder->child(i);
            QTreeWidgetItem* childItem = nullptr;
            if (i < item->childCount()) {
                childItem = item->child(i);
            } else {
                childItem = new ObjectListViewItem(static_cast<QTreeWidgetItem*>(nullptr));
                added.append(childItem);
            }
            ObjectListViewItem::setObject(childItem, child);
            // A new child item is still outside the tree here and gets its own children first, so
            // a whole branch is complete before it is attached.
            rebuildChildren(childItem, isFolder(child) ? static_cast<ObjectContainer*>(child) : nullptr);
        }
    }
    while (item->childCount() > i) delete item->takeChild(item->childCount() - 1);
    item->addChildren(added);
}

QTreeWidgetItem* ObjectListView::createItem(QTreeWidgetItem* parent, int index, LCGeoObject* object) {
    if (!object) return nullptr;
    const bool wasUpdating = updating_;
    updating_ = true;
    auto* item = new ObjectListViewItem(static_cast<QTreeWidgetItem*>(nullptr));
    if (parent) {
        // An index outside the list, such as -1, appends. With three children, 3 is still a valid
        // place, namely the end.
        if (index < 0 || index > parent->childCount())
            parent->addChild(item);
        else
            parent->insertChild(index, item);
    } else {
        if (index < 0 || index > topLevelItemCount())
            addTopLevelItem(item);
        else
            insertTopLevelItem(index, item);
    }
    // Unlike in rebuild, the item is filled after it has joined the tree, so setObject can take
    // over the object's selection at once.
    ObjectListViewItem::setObject(item, object);
    updating_ = wasUpdating;
    return item;
}

void ObjectListView::insertObjectItem(LCGeoObject* object, int index, QTreeWidgetItem* parent) {
    // With writeBack_ up, this also selects the object itself and makes its item the current one.
    if (QTreeWidgetItem* item = createItem(parent, index, object)) setItemSelected(item, true);
}

void ObjectListView::refreshAllItems() {
    const bool wasUpdating = updating_;
    updating_ = true;
    for (QTreeWidgetItem* item : allItems()) ObjectListViewItem::setObject(item, objectOfItem(item));
    updating_ = wasUpdating;
}

void ObjectListView::refreshObjectItem(LCGeoObject* object) {
    QTreeWidgetItem* item = findItemOfObject(object);
    if (!item) return;
    const bool wasUpdating = updating_;
    updating_ = true;
    ObjectListViewItem::setObject(item, object);
    updating_ = wasUpdating;
}

void ObjectListView::removeItemById(LCGUID id) {
    QTreeWidgetItem* item = findItemById(id);
    if (!item) return;
    // Deleting an item takes it out of the tree together with its child items. The object is not
    // touched; the caller decides about it.
    delete item;
    emit sigContentChanged();
}

// ---- queries ---------------------------------------------------------------------

LCGeoObject* ObjectListView::objectOfItem(QTreeWidgetItem* item) {
    // Gives null for a null item too, which placeDropped relies on when a drop has no target.
    auto* own = dynamic_cast<ObjectListViewItem*>(item);
    return own ? own->object() : nullptr;
}

// A snapshot in tree order, each parent before its children, with collapsed branches included.
// Callers can select or move items while they walk it, which a live iterator would not allow as
// easily.
QList<QTreeWidgetItem*> ObjectListView::allItems() const {
    QList<QTreeWidgetItem*> items;
    for (QTreeWidgetItemIterator it(const_cast<ObjectListView*>(this)); *it; ++it) items.append(*it);
    return items;
}

std::vector<LCGeoObject*> ObjectListView::selectedObjects() const {
    std::vector<LCGeoObject*> objects;
    for (QTreeWidgetItem* item : allItems()) {
        if (!item->isSelected()) continue;
        if (LCGeoObject* object = objectOfItem(item))
            objects.push_back(object);
        else
            std::fputs("Selection-Error: Selected Object not known!!\n", stdout);
    }
    return objects;
}

// First means topmost in the tree, not the item that was clicked first.
QTreeWidgetItem* ObjectListView::firstSelectedItem() const {
    for (QTreeWidgetItem* item : allItems())
        if (item->isSelected()) return item;
    return nullptr;
}

// Counts the items of all levels, not just the top one.
int ObjectListView::itemCount() const { return static_cast<int>(allItems().size()); }

// Compares pointers in a walk over the whole tree, so the cost grows with the number of items for
// each call.
QTreeWidgetItem* ObjectListView::findItemOfObject(const LCGeoObject* object) const {
    if (!object) return nullptr;
    for (QTreeWidgetItem* item : allItems())
        if (objectOfItem(item) == object) return item;
    return nullptr;
}

QTreeWidgetItem* ObjectListView::findItemById(LCGUID id) const {
    for (QTreeWidgetItem* item : allItems())
        if (LCGeoObject* o = objectOfItem(item); o && o->id() == id) return item;
    return nullptr;
}

// ---- selection -------------------------------------------------------------------

void ObjectListView::setItemSelected(QTreeWidgetItem* item, bool on) {
    if (!item) return;
    // The object is changed before the item, so code that reacts to the tree's selection signal
    // already finds the new state in the object.
    if (writeBack_)
        if (LCGeoObject* object = objectOfItem(item)) object->setSelected(on);
    // NoUpdate moves the current item without touching the selection. The default would apply the
    // selection mode and could deselect the items chosen before.
    if (on) setCurrentItem(item, 0, QItemSelectionModel::NoUpdate);
    item->setSelected(on);
}

void ObjectListView::syncSelectionFromObjects() {
    // The state comes from the objects here, so writing it back would be pointless. The flag is
    // raised again at the end without regard to its former value.
    writeBack_ = false;
    for (QTreeWidgetItem* item : allItems()) {
        LCGeoObject* object = objectOfItem(item);
        const bool on = object && object->isSelected();
        // An item already deselected needs nothing (a selected one becomes current).
        if (on || item->isSelected()) setItemSelected(item, on);
    }
    writeBack_ = true;
}

// Adds to the selection of the objects; those whose items are not selected keep their state.
void ObjectListView::selectObjectsOfSelectedItems() {
    for (QTreeWidgetItem* item : selectedItems())
        if (LCGeoObject* object = objectOfItem(item)) object->setSelected(true);
}

void ObjectListView::setMultiSelection(bool on) {
    multiSelection_ = on;
    setSelectionMode(on ? QAbstractItemView::MultiSelection : QAbstractItemView::ExtendedSelection);
}

// An id without an item is ignored, so a change to an object not yet in the tree does no harm.
void ObjectListView::slotObjectChanged(LCGUID id) {
    if (QTreeWidgetItem* item = findItemById(id)) {
        const bool wasUpdating = updating_;
        updating_ = true;
        ObjectListViewItem::setObject(item, objectOfItem(item));
        updating_ = wasUpdating;
    }
}

void ObjectListView::selectAll(bool select) {
    // While writeBack_ is down, just the items change and the objects keep their selection.
    if (writeBack_) GeoObjectManager::instance()->setAllSelected(select);
    if (select)
        QTreeWidget::selectAll();
    else
        clearSelection();
}

// ---- events ----------------------------------------------------------------------

void ObjectListView::keyPressEvent(QKeyEvent* event) {
    // Keys of the number pad carry an extra modifier. Without it, Shift with the pad's Delete
    // compares equal to plain Shift as well.
    const Qt::KeyboardModifiers mods = event->modifiers() & ~Qt::KeypadModifier;
    const bool escapeOrDelete = event->key() == Qt::Key_Escape || event->key() == Qt::Key_Delete;
    // The modifiers must match exactly, so Ctrl+Shift+A is not taken for Ctrl+A and goes on to the
    // tree.
    const bool ctrlA = event->key() == Qt::Key_A && mods == Qt::ControlModifier;
    if (event->key() == Qt::Key_Delete && mods == Qt::ShiftModifier) {
        // The key must not change the selection it is about to delete.
        const SelectionMode mode = selectionMode();
        setSelectionMode(QAbstractItemView::NoSelection);
        QTreeWidget::keyPressEvent(event);
        setSelectionMode(mode);
    } else if (!ctrlA) {
        // Ctrl+A is kept from the tree, which would otherwise select all items by itself.
        QTreeWidget::keyPressEvent(event);
    }
    // The object manager handles these keys itself.
    if (escapeOrDelete || ctrlA) event->ignore();
}

void ObjectListView::contextMenuEvent(QContextMenuEvent* event) { emit sigContextMenu(event); }

// Accepts without looking at the data; which drags count is decided in dropEvent.
void ObjectListView::dragEnterEvent(QDragEnterEvent* event) { event->accept(); }

void ObjectListView::dragMoveEvent(QDragMoveEvent* event) {
    // The base class updates the drop indicator and scrolls, but may refuse a position over an
    // item that takes no drops. Accepting afterwards overrides that, so dropEvent can turn such a
    // position into above or below.
    QTreeWidget::dragMoveEvent(event);
    event->accept();
}

void ObjectListView::dropEvent(QDropEvent* event) {
    const QPoint pos = event->position().toPoint();
    // Below the last item there is no target, and where keeps its value Viewport, which means the
    // end of the top level.
    QTreeWidgetItem* target = itemAt(pos);
    DropAt where = DropAt::Viewport;
    if (target) {
        const QRect rect = visualItemRect(target);
        switch (dropIndicatorPosition()) {
            case AboveItem:
                where = DropAt::Above;
                break;
            case BelowItem:
                where = DropAt::Below;
                break;
            case OnViewport:
                where = DropAt::Viewport;
                break;
            case OnItem:
                where = DropAt::OnItem;
                break;
        }
        // Only folders take drops onto them; elsewhere the half decides.
        if (where == DropAt::OnItem && !isFolder(objectOfItem(target)))
            where = pos.y() < rect.center().y() ? DropAt::Above : DropAt::Below;
        // Keeps the pair consistent: Viewport goes with no target.
        if (where == DropAt::Viewport) target = nullptr;
    }
    // Only drags that began in this program count; the tree handles the drop
    // itself and reports a copy so that the drag's source removes nothing.
    QWidget* source = qobject_cast<QWidget*>(event->source());
    const QMimeData* data = event->mimeData();
    if (!source) {
        event->ignore();
        return;
    }
    if (data && data->hasFormat(QString::fromLatin1(kCloudTourMime))) {
        // Tour ids mean something only as they come from the cloud tour list.
        bool fromTourList = false;
        // The source of a drag may be an inner widget such as a list's viewport, so the parents
        // are searched as well.
        for (const QObject* o = source; o && !fromTourList; o = o->parent())
            fromTourList = qobject_cast<const TourList*>(o) != nullptr;
        std::vector<quint64> ids;
        // The data is decoded just for a drag from the tour list; otherwise the test ends at its
        // first half.
        if (!fromTourList || !decodeCloudTours(data->data(QString::fromLatin1(kCloudTourMime)), ids)) {
            event->ignore();
            return;
        }
        dropCloudTours(ids, target, where);
    } else if (source == this || source == viewport()) {
        if (!dropSelected(target, where)) {
            event->ignore();
            return;
        }
    } else {
        event->ignore();
        return;
    }
    event->setDropAction(Qt::CopyAction);
    event->accept();
}

// ---- drops -------------------------------------------------------------------------

void ObjectListView::pushMoveStep() {
    // The state before the drop is stored in the command, so this must run before the first object
    // moves. Taken later, undo would lead back to a list with objects already removed.
    auto* cmd = new CmdGomChanged(QCoreApplication::translate("Objektfenster", "Objekt verschoben"));
    cmd->setBefore(GeoObjectManager::instance()->createMemento());
    pushUndoCommand(cmd);
}

bool ObjectListView::dropSelected(QTreeWidgetItem* target, DropAt where) {
    // The moved items in tree order.
    std::vector<QTreeWidgetItem*> items;
    // A folder and a child of it that are both selected are both listed. Each is then taken out by
    // itself, and they end up side by side at the target.
    for (QTreeWidgetItem* item : allItems())
        if (item->isSelected() && objectOfItem(item)) items.push_back(item);
    // A drop onto a moved item or into the subtree of one has no place to
    // go (the target leaves with the moved items): refused.
    if (target && where != DropAt::Viewport)
        for (QTreeWidgetItem* t = target; t; t = t->parent())
            if (std::find(items.begin(), items.end(), t) != items.end()) return false;

    // Comes after the refusal above, so a refused drop leaves no step on the undo stack.
    pushMoveStep();
    GeoObjectManager* gom = GeoObjectManager::instance();
    std::vector<LCGeoObject*> objects;
    moving_ = true;
    for (QTreeWidgetItem* item : items) {
        LCGeoObject* object = objectOfItem(item);
        // Object and item leave their lists in the same pass, which keeps both trees alike.
        // Neither removeChild nor takeTopLevelItem deletes the item, so placeDropped can insert
        // the same one again with its children.
        if (ObjectContainer* folder = object->parent())
            folder->removeChild(object);
        else
            gom->removeObject(object);
        if (QTreeWidgetItem* parent = item->parent())
            parent->removeChild(item);
        else
            takeTopLevelItem(indexOfTopLevelItem(item));
        objects.push_back(object);
    }
    moving_ = false;
    placeDropped(objects, items, target, where, where == DropAt::Below);
    // Taking the items out of the tree has dropped their selection, so it is set again once they
    // are back.
    for (QTreeWidgetItem* item : items) setItemSelected(item, true);
    // Waits until all objects are in place, as the numbers follow from the final order.
    gom->renumberPriorities();
    emit sigContentChanged();
    return true;
}

bool ObjectListView::dropCloudTours(const std::vector<quint64>& ids, QTreeWidgetItem* target, DropAt where) {
    pushMoveStep();
    std::vector<LCGeoObject*> objects;
    std::vector<QTreeWidgetItem*> items;
    for (quint64 id : ids) {
        const Path* line = CloudTourRegistry::instance().line(id);
        // An id the registry doesn't know is skipped before either list grows, so objects and
        // items keep matching indexes for placeDropped.
        if (!line) continue;
        // A copy goes into the project; the registry's line stays as it is.
        objects.push_back(line->clone());
        items.push_back(new ObjectListViewItem(static_cast<QTreeWidgetItem*>(nullptr)));
    }
    // Copies stand after a target that is not a folder, above or below.
    placeDropped(objects, items, target, where, true);
    GeoObjectManager::instance()->renumberPriorities();
    emit sigContentChanged();
    return true;
}

// Inserts objects[n] and items[n] at the same place in the object list and in the tree. Both lists
// must be equally long, and the items must stand outside the tree. There are three cases: the end
// of the top level, the end of a folder, or beside the target.
void ObjectListView::placeDropped(const std::vector<LCGeoObject*>& objects,
                                  const std::vector<QTreeWidgetItem*>& items, QTreeWidgetItem* target,
                                  DropAt where, bool afterTarget) {
    GeoObjectManager* gom = GeoObjectManager::instance();
    LCGeoObject* targetObject = objectOfItem(target);
    const bool wasUpdating = updating_;
    updating_ = true;
    if (!targetObject || where == DropAt::Viewport) {
        for (size_t n = 0; n < objects.size(); ++n) {
            gom->addObject(objects[n]);
            addTopLevelItem(items[n]);
        }
    } else if (where == DropAt::OnItem && isFolder(targetObject)) {
        auto* folder = static_cast<ObjectContainer*>(targetObject);
        for (size_t n = 0; n < objects.size(); ++n) {
            // The child count is read again for each object, so they are appended in their given
            // order.
            gom->insertObject(objects[n], folder->childCount(), folder);
            target->addChild(items[n]);
        }
    } else {
        ObjectContainer* folder = targetObject->parent();
        // Read after the moved objects have left, so no correction for the gap is needed. Moving A
        // below C in A B C D leaves B C D with C at 1; A goes to 2 and gives B C A D.
        const int i = indexInList(targetObject) + (afterTarget ? 1 : 0);
        QTreeWidgetItem* parentItem = target->parent();
        const int itemIndex = (parentItem ? parentItem->indexOfChild(target) : indexOfTopLevelItem(target)) +
                              (afterTarget ? 1 : 0);
        for (size_t n = 0; n < objects.size(); ++n) {
            // Adding n keeps the order: three objects dropped at 2 go to 2, 3 and 4. A null folder
            // stands for the top level here, as parentItem does for the tree.
            gom->insertObject(objects[n], i + int(n), folder);
            if (parentItem)
                parentItem->insertChild(itemIndex + int(n), items[n]);
            else
                insertTopLevelItem(itemIndex + int(n), items[n]);
        }
    }
    // A second pass, because setObject can set the selection just when the item is in the tree.
    for (size_t n = 0; n < objects.size(); ++n) {
        ObjectListViewItem::setObject(items[n], objects[n]);
        // A moved folder's item keeps its child items; a new one gets them.
        if (isFolder(objects[n])) rebuildChildren(items[n], static_cast<ObjectContainer*>(objects[n]));
    }
    updating_ = wasUpdating;
}

// ---- cloud-tour drag data ----------------------------------------------------------

QByteArray ObjectListView::encodeCloudTours(const std::vector<quint64>& ids) {
    // Writes a 32-bit count and then one block per id, a 32-bit length followed by the eight bytes
    // of the id. Two ids take 4 + 2 * 12 = 28 bytes. decodeCloudTours reads exactly this layout.
    QByteArray data;
    QDataStream out(&data, QIODevice::WriteOnly);
    out << qint32(ids.size());
    for (quint64 id : ids) {
        QByteArray block;
        QDataStream b(&block, QIODevice::WriteOnly);
        b << id;
        out << block;
    }
    return data;
}

// Replaces the content of ids. When the result is false the list is empty, so a caller never gets
// part of the tours.
bool ObjectListView::decodeCloudTours(const QByteArray& data, std::vector<quint64>& ids) {
    ids.clear();
    QDataStream in(data);
    qint32 count = 0;
    in >> count;
    // The count is checked before the loop, so a damaged value can't make it run beyond
    // kMaxCloudTours. Zero is valid and gives an empty list.
    if (in.status() != QDataStream::Ok || count < 0 || count > kMaxCloudTours) return false;
    for (qint32 n = 0; n < count; ++n) {
        QByteArray block;
        in >> block;
        // A block must hold exactly the eight bytes of one id. Since that is certain here, reading
        // the id below needs no check of its own.
        if (in.status() != QDataStream::Ok || block.size() != int(sizeof(quint64))) {
            ids.clear();
            return false;
        }
        QDataStream b(block);
        quint64 id = 0;
        b >> id;
        ids.push_back(id);
    }
    return true;
}
