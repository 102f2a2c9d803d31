#include "gui/ObjectManager/ObjectListView.h"

#include "LCGeoObj/GeoObjectManager.h"
#include "LCGeoObj/LCGeoObject.h"

ObjectListViewItem::ObjectListViewItem(QTreeWidgetItem* parent) : QTreeWidgetItem(parent) {}
ObjectListViewItem::ObjectListViewItem(QTreeWidget* parent) : QTreeWidgetItem(parent) {}
void ObjectListViewItem::setObject(QTreeWidgetItem*, LCGeoObject*) {}

ObjectListView::ObjectListView(QWidget* parent) : QTreeWidget(parent) {}
void ObjectListView::createIcons() {}
QIcon ObjectListView::iconFor(const LCGeoObject*) { return {}; }
void ObjectListView::rebuild() {}
QTreeWidgetItem* ObjectListView::createItem(QTreeWidgetItem*, int, LCGeoObject*) { return nullptr; }
void ObjectListView::insertObjectItem(LCGeoObject*, int, QTreeWidgetItem*) {}
void ObjectListView::refreshAllItems() {}
void ObjectListView::refreshObjectItem(LCGeoObject*) {}
void ObjectListView::removeItemById(LCGUID) {}
LCGeoObject* ObjectListView::objectOfItem(QTreeWidgetItem*) { return nullptr; }
std::vector<LCGeoObject*> ObjectListView::selectedObjects() const { return {}; }
QTreeWidgetItem* ObjectListView::firstSelectedItem() const { return nullptr; }
int ObjectListView::itemCount() const { return 0; }
QTreeWidgetItem* ObjectListView::findItemOfObject(const LCGeoObject*) const { return nullptr; }
QTreeWidgetItem* ObjectListView::findItemById(LCGUID) const { return nullptr; }
QList<QTreeWidgetItem*> ObjectListView::allItems() const { return {}; }
void ObjectListView::setItemSelected(QTreeWidgetItem*, bool) {}
void ObjectListView::syncSelectionFromObjects() {}
void ObjectListView::selectObjectsOfSelectedItems() {}
void ObjectListView::setMultiSelection(bool on) { multiSelection_ = on; }
bool ObjectListView::dropSelected(QTreeWidgetItem*, DropAt) { return false; }
bool ObjectListView::dropCloudTours(const std::vector<quint64>&, QTreeWidgetItem*, DropAt) { return false; }
bool ObjectListView::decodeCloudTours(const QByteArray&, std::vector<quint64>&) { return false; }
QByteArray ObjectListView::encodeCloudTours(const std::vector<quint64>&) { return {}; }
void ObjectListView::slotObjectChanged(LCGUID) {}
void ObjectListView::selectAll(bool) {}
void ObjectListView::keyPressEvent(QKeyEvent* event) { QTreeWidget::keyPressEvent(event); }
void ObjectListView::contextMenuEvent(QContextMenuEvent* event) { emit sigContextMenu(event); }
void ObjectListView::dragEnterEvent(QDragEnterEvent* event) { QTreeWidget::dragEnterEvent(event); }
void ObjectListView::dragMoveEvent(QDragMoveEvent* event) { QTreeWidget::dragMoveEvent(event); }
void ObjectListView::dropEvent(QDropEvent*) {}
void ObjectListView::rebuildChildren(QTreeWidgetItem*, ObjectContainer*) {}
void ObjectListView::placeDropped(const std::vector<LCGeoObject*>&, const std::vector<QTreeWidgetItem*>&,
                                  QTreeWidgetItem*, DropAt, bool) {}
void ObjectListView::pushMoveStep() {}
