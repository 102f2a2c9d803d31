// The object tree: rebuilding keeps items, drops move objects as one undo
// step each, drops that would put a folder into itself are refused, and
// cloud tours arrive only as ids of this program's registry.

#include "gui/ObjectManager/ObjectListView.h"
#include "gui/ObjectManager/ObjectPanels.h"
#include "tests/gui/GuiTestSupport.h"
#include "tests/gui/ObjectManagerSupport.h"

#include <QDropEvent>
#include <QKeyEvent>
#include <QMimeData>

#include <gtest/gtest.h>

#include <memory>

using namespace objmgr_test;

namespace {

class ObjMgrTree : public ::testing::Test {
protected:
    void SetUp() override {
        test::ensureApplication();
        resetProject();
        build(QStringLiteral("L:L1 L:L2 L:L3 D:F ( T:c1 ) L:L4"));
        tree = std::make_unique<ObjectListView>();
        tree->rebuild();
    }
    void TearDown() override {
        tree.reset();
        resetProject();
    }
    void select(const QStringList& names) {
        tree->clearSelection();
        for (const QString& n : names) itemNamed(tree.get(), n)->setSelected(true);
    }
    QTreeWidgetItem* item(const QString& name) { return itemNamed(tree.get(), name); }

    std::unique_ptr<ObjectListView> tree;
};

TEST_F(ObjMgrTree, RebuildKeepsItemsAndExpansion) {
    EXPECT_EQ(treeText(tree.get()), projectText());
    EXPECT_EQ(tree->itemCount(), 6);
    QTreeWidgetItem* folder = item("F");
    QTreeWidgetItem* child = item("c1");
    QTreeWidgetItem* first = item("L1");
    folder->setExpanded(true);

    tree->rebuild();  // an unchanged list leaves every item in place
    EXPECT_EQ(item("F"), folder);
    EXPECT_EQ(item("c1"), child);
    EXPECT_EQ(item("L1"), first);
    EXPECT_TRUE(folder->isExpanded());

    // An object deleted elsewhere loses its item at the next rebuild.
    GeoObjectManager* gom = GeoObjectManager::instance();
    delete gom->removeObject(gom->findObjectByName("L4"));
    tree->rebuild();
    EXPECT_EQ(treeText(tree.get()), "L1 L2 L3 F(c1)");
    EXPECT_EQ(item("F"), folder);
    EXPECT_TRUE(folder->isExpanded());
}

TEST_F(ObjMgrTree, ItemsShowKindLockAndVisibility) {
    resetProject();
    build("P:p T:t M:m A:a L:l F:f R:r D:d");
    GeoObjectManager* gom = GeoObjectManager::instance();
    gom->findObjectByName("l")->setLocked(true);
    gom->findObjectByName("t")->setVisible(false);
    tree->rebuild();
    // Every kind has an icon, locked and unlocked ones differ.
    for (const char* n : {"p", "t", "m", "a", "l", "f", "r", "d"})
        EXPECT_FALSE(item(n)->icon(0).isNull()) << n;
    EXPECT_EQ(item("t")->checkState(0), Qt::Unchecked);
    EXPECT_EQ(item("m")->checkState(0), Qt::Checked);
    // Folders take drops and show no check box of their own.
    EXPECT_TRUE(item("d")->flags() & Qt::ItemIsDropEnabled);
    EXPECT_FALSE(item("l")->flags() & Qt::ItemIsDropEnabled);
    EXPECT_FALSE(item("d")->data(0, Qt::CheckStateRole).isValid());
    const QImage locked = item("l")->icon(0).pixmap(16, 16).toImage();
    gom->findObjectByName("l")->setLocked(false);
    tree->refreshAllItems();
    EXPECT_NE(item("l")->icon(0).pixmap(16, 16).toImage(), locked);
    // A point without 2D sign has no icon.
    auto* bare = new POI(4, 2);
    bare->setName("ohne");
    gom->addObject(bare);
    tree->rebuild();
    EXPECT_TRUE(item("ohne")->icon(0).isNull());
}

TEST_F(ObjMgrTree, SelectionGoesBothWays) {
    GeoObjectManager* gom = GeoObjectManager::instance();
    tree->setItemSelected(item("L2"), true);
    EXPECT_TRUE(gom->findObjectByName("L2")->isSelected());
    EXPECT_EQ(tree->currentItem(), item("L2"));
    gom->findObjectByName("L4")->setSelected(true);
    gom->findObjectByName("L2")->setSelected(false);
    tree->syncSelectionFromObjects();
    EXPECT_FALSE(item("L2")->isSelected());
    EXPECT_TRUE(item("L4")->isSelected());
    EXPECT_EQ(tree->selectedObjects(), std::vector<LCGeoObject*>{gom->findObjectByName("L4")});
    // The idle tick marks the objects of selected items.
    item("L1")->setSelected(true);
    tree->selectObjectsOfSelectedItems();
    EXPECT_TRUE(gom->findObjectByName("L1")->isSelected());
    tree->setMultiSelection(true);
    EXPECT_EQ(tree->selectionMode(), QAbstractItemView::MultiSelection);
    tree->setMultiSelection(false);
    EXPECT_EQ(tree->selectionMode(), QAbstractItemView::ExtendedSelection);
    // Removing by id takes the item's children too.
    tree->removeItemById(gom->findObjectByName("F")->id());
    EXPECT_EQ(item("c1"), nullptr);
    EXPECT_EQ(tree->itemCount(), 4);
}

// Moves of the selected items: the object lists and the tree show the same
// new order, one undo step "Objekt verschoben" each, and undo restores it.
TEST_F(ObjMgrTree, DropsMoveTheSelectedObjects) {
    using At = ObjectListView::DropAt;
    const struct {
        QStringList moved;
        const char* target;  // null: the viewport
        At where;
        const char* expected;
    } cases[] = {
        {{"L3", "L4"}, "L1", At::Above, "L3 L4 L1 L2 F(c1)"},
        {{"L1"}, "L2", At::Below, "L2 L1 L3 F(c1) L4"},
        {{"L1", "L2"}, "F", At::OnItem, "L3 F(c1 L1 L2) L4"},
        {{"c1"}, nullptr, At::Viewport, "L1 L2 L3 F() L4 c1"},
        {{"L2"}, "c1", At::Above, "L1 L3 F(L2 c1) L4"},
        {{"L4"}, "c1", At::Below, "L1 L2 L3 F(c1 L4)"},
        // Onto the middle of an item that is not a folder: as above it.
        {{"L4"}, "L2", At::OnItem, "L1 L4 L2 L3 F(c1)"},
    };
    const QString start = projectText();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.expected);
        select(c.moved);
        const int steps = undoStack()->stack()->index();
        ASSERT_TRUE(tree->dropSelected(c.target ? item(c.target) : nullptr, c.where));
        EXPECT_EQ(projectText(), c.expected);
        EXPECT_EQ(treeText(tree.get()), c.expected);
        EXPECT_EQ(undoStack()->stack()->index(), steps + 1);
        EXPECT_EQ(undoStack()->undoText(), "Objekt verschoben");
        // The moved items stay selected.
        for (const QString& n : c.moved) EXPECT_TRUE(item(n)->isSelected()) << n.toStdString();
        undoStack()->undo();
        EXPECT_EQ(projectText(), start);
        tree->rebuild();
        EXPECT_EQ(treeText(tree.get()), start);
    }
}

// A drop onto a moved item or into a moved folder would put the folder
// into itself: refused, nothing changes and no undo step is left.
TEST_F(ObjMgrTree, DropsIntoTheMovedItemsAreRefused) {
    using At = ObjectListView::DropAt;
    build("D:G ( D:H ( T:h1 ) )");
    tree->rebuild();
    const struct {
        QStringList moved;
        const char* target;
        At where;
    } cases[] = {
        {{"F"}, "F", At::OnItem}, {{"F"}, "c1", At::Above}, {{"L1", "L2"}, "L2", At::Below},
        {{"G"}, "H", At::OnItem}, {{"G"}, "h1", At::Below},
    };
    const QString start = projectText();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.target);
        select(c.moved);
        EXPECT_FALSE(tree->dropSelected(item(c.target), c.where));
        EXPECT_EQ(projectText(), start);
        EXPECT_EQ(treeText(tree.get()), start);
        EXPECT_EQ(undoStack()->stack()->count(), 0);
    }
    // A folder may go into a folder that is not its own.
    select({"F"});
    EXPECT_TRUE(tree->dropSelected(item("H"), At::OnItem));
    EXPECT_EQ(projectText(), "L1 L2 L3 L4 G(H(h1 F(c1)))");
}

TEST_F(ObjMgrTree, CloudToursArriveByIdAsCopies) {
    using At = ObjectListView::DropAt;
    Path tour(Path::kLine);
    tour.setName("Wolke");
    CloudTourRegistry& registry = CloudTourRegistry::instance();
    const quint64 id = registry.add(tour);
    const quint64 unknown = id + 1;
    ASSERT_EQ(registry.line(unknown), nullptr);

    const struct {
        const char* target;
        At where;
        const char* expected;
    } cases[] = {
        {"F", At::OnItem, "L1 L2 L3 F(c1 Wolke) L4"},
        {"L2", At::Above, "L1 L2 Wolke L3 F(c1) L4"},  // after the target either way
        {"c1", At::Below, "L1 L2 L3 F(c1 Wolke) L4"},
        {nullptr, At::Viewport, "L1 L2 L3 F(c1) L4 Wolke"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.expected);
        ASSERT_TRUE(tree->dropCloudTours({id, unknown}, c.target ? item(c.target) : nullptr, c.where));
        EXPECT_EQ(projectText(), c.expected);
        EXPECT_EQ(treeText(tree.get()), c.expected);
        EXPECT_EQ(undoStack()->stack()->index(), 1);
        EXPECT_EQ(undoStack()->undoText(), "Objekt verschoben");
        undoStack()->undo();
        tree->rebuild();
    }
    ASSERT_NE(registry.line(id), nullptr);
    EXPECT_EQ(registry.line(id)->name(), "Wolke");
    registry.remove(id);
}

TEST(ObjMgrCloudData, OnlyWellFormedIdListsAreRead) {
    std::vector<quint64> ids;
    ASSERT_TRUE(
        ObjectListView::decodeCloudTours(ObjectListView::encodeCloudTours({7, 0x1122334455667788ULL}), ids));
    EXPECT_EQ(ids, (std::vector<quint64>{7, 0x1122334455667788ULL}));

    auto stream = [](qint32 count, std::initializer_list<QByteArray> blocks) {
        QByteArray data;
        QDataStream out(&data, QIODevice::WriteOnly);
        out << count;
        for (const QByteArray& b : blocks) out << b;
        return data;
    };
    const QByteArray eight(8, '\1');
    const struct {
        const char* what;
        QByteArray data;
        bool ok;
    } cases[] = {
        {"no tours", stream(0, {}), true},
        {"empty data", QByteArray(), false},
        {"negative count", stream(-1, {}), false},
        {"too many tours", stream(ObjectListView::kMaxCloudTours + 1, {}), false},
        {"fewer blocks than counted", stream(2, {eight}), false},
        {"a 4-byte reference", stream(1, {QByteArray(4, '\1')}), false},
        {"a long block", stream(1, {QByteArray(12, '\1')}), false},
    };
    for (const auto& c : cases) EXPECT_EQ(ObjectListView::decodeCloudTours(c.data, ids), c.ok) << c.what;
}

// Drops whose drag did not begin in this program are ignored: no object,
// no undo step.
TEST_F(ObjMgrTree, ForeignDropsAreIgnored) {
    Path tour(Path::kLine);
    tour.setName("Fremd");
    const quint64 id = CloudTourRegistry::instance().add(tour);
    tree->resize(300, 300);
    for (bool cloud : {true, false}) {
        QMimeData data;
        if (cloud)
            data.setData(ObjectListView::kCloudTourMime, ObjectListView::encodeCloudTours({id}));
        else
            data.setData("application/x-qabstractitemmodeldatalist", QByteArray());
        select({"L1"});
        QDropEvent drop(QPointF(10, 290), Qt::CopyAction | Qt::MoveAction, &data, Qt::LeftButton,
                        Qt::NoModifier);
        QApplication::sendEvent(tree->viewport(), &drop);
        EXPECT_FALSE(drop.isAccepted());
        EXPECT_EQ(projectText(), "L1 L2 L3 F(c1) L4");
        EXPECT_EQ(undoStack()->stack()->count(), 0);
    }
    CloudTourRegistry::instance().remove(id);
}

// The window's keys pass through the tree; Shift+Delete keeps the selection.
TEST_F(ObjMgrTree, KeysForTheWindowPassThrough) {
    select({"L2", "L3"});
    const struct {
        Qt::Key key;
        Qt::KeyboardModifiers mods;
    } keys[] = {{Qt::Key_Escape, Qt::NoModifier},
                {Qt::Key_Delete, Qt::NoModifier},
                {Qt::Key_Delete, Qt::ShiftModifier},
                {Qt::Key_A, Qt::ControlModifier}};
    for (const auto& k : keys) {
        QKeyEvent e(QEvent::KeyPress, k.key, k.mods);
        QApplication::sendEvent(tree.get(), &e);
        EXPECT_FALSE(e.isAccepted()) << k.key;
        EXPECT_TRUE(item("L2")->isSelected());
        EXPECT_TRUE(item("L3")->isSelected());
        EXPECT_FALSE(item("L1")->isSelected());
    }
    EXPECT_EQ(tree->selectionMode(), QAbstractItemView::ExtendedSelection);
}

}  // namespace
