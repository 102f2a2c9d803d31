#pragma once
// The object tree of the object manager: one item per geo object of the
// project, folders with their children below them, in the order of the
// object manager's lists. It mirrors names, kinds, lock state, visibility and
// selection, renames in place, and reorders objects or puts them into folders
// by drag and drop, each drop one undo step. Lines dragged in from the cloud
// tour list arrive as opaque ids (CloudTourRegistry).

#include "LCGeoObj/LCGUID.h"

#include <QIcon>
#include <QTreeWidget>
#include <QTreeWidgetItem>

#include <vector>

class LCGeoObject;
class ObjectContainer;

class ObjectListViewItem : public QTreeWidgetItem {
public:
    // Column 0's font is two points larger than the tree's.
    explicit ObjectListViewItem(QTreeWidgetItem* parent = nullptr);
    explicit ObjectListViewItem(QTreeWidget* parent);

    // Text, flags, check state, selection and icon from the object; the
    // object is stored. Nothing for a null object.
    static void setObject(QTreeWidgetItem* item, LCGeoObject* object);
    LCGeoObject* object() const { return object_; }

private:
    LCGeoObject* object_ = nullptr;
};

class ObjectListView : public QTreeWidget {
    Q_OBJECT
public:
    // The drag data format of lines from the cloud tour list.
    static constexpr const char* kCloudTourMime = "application/x-dndcloudtour";
    // At most this many tours are taken from one drop.
    static constexpr int kMaxCloudTours = 1000;

    explicit ObjectListView(QWidget* parent = nullptr);

    // ---- icons by kind and lock state (made once, by the object manager)
    static void createIcons();
    // The icon of an object's item; a null icon for a point without 2D sign
    // and a line of no known kind.
    static QIcon iconFor(const LCGeoObject* object);

    // ---- building
    void rebuild();
    QTreeWidgetItem* createItem(QTreeWidgetItem* parent, int index, LCGeoObject* object);
    void insertObjectItem(LCGeoObject* object, int index, QTreeWidgetItem* parent);
    void refreshAllItems();
    void refreshObjectItem(LCGeoObject* object);
    // Deletes the item of that id with its children; emits sigContentChanged.
    void removeItemById(LCGUID id);

    // ---- queries
    static LCGeoObject* objectOfItem(QTreeWidgetItem* item);
    std::vector<LCGeoObject*> selectedObjects() const;
    QTreeWidgetItem* firstSelectedItem() const;
    int itemCount() const;
    bool isEmpty() const { return itemCount() == 0; }
    QTreeWidgetItem* findItemOfObject(const LCGeoObject* object) const;
    QTreeWidgetItem* findItemById(LCGUID id) const;
    // Every item in tree order (depth first).
    QList<QTreeWidgetItem*> allItems() const;

    // ---- selection
    void setItemSelected(QTreeWidgetItem* item, bool on);
    void syncSelectionFromObjects();
    void selectObjectsOfSelectedItems();
    void setMultiSelection(bool on);
    bool multiSelection() const { return multiSelection_; }

    // ---- state flags
    bool isUpdating() const { return updating_; }
    bool isMoving() const { return moving_; }
    bool writesBack() const { return writeBack_; }

    // ---- drops (dropEvent's work, also for tests)
    enum class DropAt { OnItem, Above, Below, Viewport };
    // Moves the selected items to the target; refuses (false, no undo step)
    // a drop onto a moved item or into the subtree of one.
    bool dropSelected(QTreeWidgetItem* target, DropAt where);
    // Copies the registered cloud tours of those ids to the target (unknown
    // ids skipped); one undo step.
    bool dropCloudTours(const std::vector<quint64>& ids, QTreeWidgetItem* target, DropAt where);
    // The cloud-tour ids of drag data, or false when the data is malformed
    // (bad count, over kMaxCloudTours, short blocks).
    static bool decodeCloudTours(const QByteArray& data, std::vector<quint64>& ids);
    static QByteArray encodeCloudTours(const std::vector<quint64>& ids);

signals:
    void sigUpdate2D();
    void sigUpdate3D();
    void sigContentChanged();
    void enablePrioSorting(bool enable);
    void sigContextMenu(QContextMenuEvent* event);

public slots:
    void slotObjectChanged(LCGUID id);
    void selectAll(bool select);

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    void rebuildChildren(QTreeWidgetItem* item, ObjectContainer* folder);
    // The drop place of a target item: folder (for a drop onto it) or list and
    // index in the tree and in the object lists.
    void placeDropped(const std::vector<LCGeoObject*>& objects, const std::vector<QTreeWidgetItem*>& items,
                      QTreeWidgetItem* target, DropAt where, bool afterTarget);
    void pushMoveStep();

    bool updating_ = false;
    bool moving_ = false;
    bool writeBack_ = true;
    bool multiSelection_ = false;
};
