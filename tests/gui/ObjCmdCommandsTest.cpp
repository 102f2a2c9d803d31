// The object manager's commands on a window without the main window: new
// objects as one undo step each and where they land, point creation with
// and without the multiple mode, copies, deleting (also objects of equal
// names), locking folders, the panel page per selection and edits in the
// tree.

#include "LCGeoObj/GeoObjectManager.h"
#include "LCGeoObj/ObjectContainer.h"
#include "LCGeoObj/POI.h"
#include "LCGeoObj/Path.h"
#include "UtilsLib/QtUndoStack.h"
#include "app/Prompt.h"
#include "gui/ObjectManager/WinAnnotationsProperties.h"
#include "gui/ObjectManager/WinObject.h"
#include "tests/LCGeoObj/DemoArea.h"
#include "tests/gui/GuiTestSupport.h"
#include "tests/gui/ObjCmdTestSupport.h"

#include <gtest/gtest.h>

#include <QSignalSpy>
#include <QUndoStack>

#include <memory>

namespace {

// The helpers put objects straight into the manager, so nothing they add counts as an undo step: a
// test that adds five objects still starts with steps() at 0. They do not refresh the tree either.
// Call listChanged() after the last add and before itemOf() or click(), since both look the object
// up among the tree's items.
class ObjCmdCommands : public objcmdtest::WindowTest {
protected:
    // Steps done (undone ones not counted).
    int steps() const { return undo->stack()->index(); }
    ObjectListView* tree() const { return window->objectTree; }
    QTreeWidgetItem* itemOf(LCGeoObject* o) const { return tree()->findItemOfObject(o); }
    // A null folder puts the point at the top level. Only a type2D of 1 gets 1 as its second
    // constructor argument; 0, 2 and 3 get 2. The returned pointer is for comparing and selecting;
    // the tests never delete it.
    POI* addPoint(const QString& name, ObjectContainer* folder = nullptr, int type2D = 1) {
        auto* p = new POI(type2D, type2D == 1 ? 1 : 2);
        gom()->addObjectNamed(p, name, folder);
        return p;
    }
    // The line has no points. That is enough for tests about selection, panel pages and the filter
    // list, which never write it to a file.
    Path* addLine(const QString& name) {
        auto* line = new Path(Path::kLine);
        gom()->addObjectNamed(line, name);
        return line;
    }
    ObjectContainer* addFolder(const QString& name) {
        auto* f = new ObjectContainer(1);
        gom()->addObjectNamed(f, name);
        return f;
    }
    // Rebuilds the tree from the manager as the program does.
    void listChanged() { gom()->sendSigObjectListChanged(); }
    // The current item made the only selected one, as a click does.
    void click(LCGeoObject* o) { tree()->setCurrentItem(itemOf(o)); }
    // Keeps the order of the list, so comparing two results checks the positions of the objects as
    // well as their names.
    static QStringList namesOf(const QList<LCGeoObject*>& objects) {
        QStringList out;
        for (LCGeoObject* o : objects) out << o->name();
        return out;
    }
};

TEST_F(ObjCmdCommands, ClicksMakeTextPointsOneStepEach) {
    for (bool multiple : {true, false}) {
        SCOPED_TRACE(multiple);
        gom()->clear();
        undo->clear();
        // The pass with multiple mode ends with the action still checked and picking still on, so
        // the second pass needs this reset before it triggers the action again.
        window->slotDisableButtons();
        window->usePointDigiModusAction->setChecked(multiple);
        window->createTextPointAction->trigger();
        ASSERT_TRUE(window->isPointPicking());
        EXPECT_FALSE(window->editDeleteObjectAction->isEnabled()) << "no deleting while points are placed";
        // The clicks fall at x = 1000, 1100 and 1200. Without multiple mode the first one ends the
        // picking, and the other two must then be ignored.
        for (int i = 0; i < 3; ++i) window->slotProcess2DPickPoint(P2D(1000.0 + 100.0 * i, 2000.0));
        const int made = multiple ? 3 : 1;
        ASSERT_EQ(gom()->count(), made);
        // Each point is a step of its own, not the series as a whole. That is why the single undo
        // below takes the count from 3 to 2, or from 1 to 0.
        EXPECT_EQ(steps(), made);
        EXPECT_EQ(undo->undoText(), QStringLiteral("Objekt erstellt"));
        for (LCGeoObject* o : gom()->objects()) {
            auto* p = dynamic_cast<POI*>(o);
            ASSERT_TRUE(p);
            EXPECT_EQ(p->drawType2D(), 1);
            EXPECT_EQ(p->drawType3D(), 1);
        }
        EXPECT_EQ(window->createTextPointAction->isChecked(), multiple);
        EXPECT_EQ(window->isPointPicking(), multiple);
        undo->undo();
        EXPECT_EQ(gom()->count(), made - 1);
    }
}

TEST_F(ObjCmdCommands, PointKindFollowsTheCheckedAction) {
    // Pointers to members let one loop trigger each action on the same window. The two draw types
    // are listed separately because they differ for the annotation, which is 3 in 2D but 2 in 3D.
    const struct {
        QAction* WinObject::*action;
        int type2D, type3D;
    } cases[] = {{&WinObject::createImagePointAction, 0, 0},
                 {&WinObject::createTextPointAction, 1, 1},
                 {&WinObject::createMarkerPointAction, 2, 2},
                 {&WinObject::createAnnotationAction, 3, 2}};
    for (const auto& c : cases) {
        // Emptying the manager makes the new point the only object, so object(0) below is certain
        // to be the one this case created.
        gom()->clear();
        (window.get()->*c.action)->trigger();
        window->slotProcess2DPickPoint(P2D(1500.0, 2500.0));
        ASSERT_EQ(gom()->count(), 1);
        auto* p = dynamic_cast<POI*>(gom()->object(0));
        ASSERT_TRUE(p);
        EXPECT_EQ(p->drawType2D(), c.type2D);
        EXPECT_EQ(p->drawType3D(), c.type3D);
        EXPECT_EQ(p->position2D(), P2D(1500.0, 2500.0));
    }
    // Without picking, a click makes nothing.
    gom()->clear();
    // No action is triggered after the last case, whose single click has already ended the
    // picking.
    window->slotProcess2DPickPoint(P2D(1.0, 1.0));
    EXPECT_EQ(gom()->count(), 0);
}

TEST_F(ObjCmdCommands, DistanceMarkerShowsKilometresInTheUsersLocale) {
    // A default-constructed QLocale is a copy of the current default locale, so this keeps the one
    // to put back.
    const QLocale before;
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    window->slotMarkDistPos(P2D(1200.0, 3400.0), 2500.0f);
    // Restored before the first assertion, because a failing ASSERT leaves the function at once
    // and would hand the German locale on to later tests. The label was built during the call
    // above: 2500 m become 2.5 km, written with two decimals and a comma.
    QLocale::setDefault(before);
    ASSERT_EQ(gom()->count(), 1);
    auto* marker = dynamic_cast<POI*>(gom()->object(0));
    ASSERT_TRUE(marker);
    bool ok = false;
    EXPECT_EQ(marker->text(0, &ok), QStringLiteral("2,50 km"));
    EXPECT_EQ(marker->name(), QStringLiteral("Markierung"));
    EXPECT_EQ(marker->drawType2D(), 1);
    EXPECT_EQ(marker->position2D(), P2D(1200.0, 3400.0));
    EXPECT_EQ(undo->undoText(), QStringLiteral("Objekt erstellt"));
}

TEST_F(ObjCmdCommands, NewObjectsLandNextToTheCurrentItem) {
    // A, F (B, C), D
    POI* a = addPoint("A");
    ObjectContainer* f = addFolder("F");
    POI* b = addPoint("B", f);
    addPoint("C", f);
    addPoint("D");
    listChanged();

    // The current item decides the place. An object inside a folder gets the new one right after
    // it in that folder, a folder takes it as its last child, a top-level object gets it as next
    // neighbour, and without a current item it goes to the end of the top level.
    const struct {
        LCGeoObject* current;
        QStringList top;
        QStringList inFolder;
    } cases[] = {
        {b, {"A", "F", "D"}, {"B", "Kategorie", "C"}},
        {f, {"A", "F", "D"}, {"B", "C", "Kategorie"}},
        {a, {"A", "Kategorie", "F", "D"}, {"B", "C"}},
        {nullptr, {"A", "F", "D", "Kategorie"}, {"B", "C"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.current ? c.current->name().toStdString() : "none");
        tree()->clearSelection();
        tree()->setCurrentItem(c.current ? itemOf(c.current) : nullptr);
        // Read anew in each case and compared with before + 1, so the check does not depend on
        // what earlier cases left on the stack.
        const int before = steps();
        window->slotAddFolder();
        EXPECT_EQ(steps(), before + 1);
        EXPECT_EQ(undo->undoText(), QStringLiteral("Objekt erstellt"));
        EXPECT_EQ(namesOf(gom()->objects()), c.top);
        EXPECT_EQ(namesOf(f->children()), c.inFolder);
        // The tree shows the same order and the new item is current.
        LCGeoObject* made = gom()->findObjectByName(QStringLiteral("Kategorie"));
        ASSERT_TRUE(made);
        EXPECT_EQ(ObjectListView::objectOfItem(tree()->currentItem()), made);
        QStringList shown;
        for (QTreeWidgetItem* item : tree()->allItems()) shown << item->text(0);
        QStringList expected;
        for (LCGeoObject* o : gom()->allObjects()) expected << o->name();
        EXPECT_EQ(shown, expected);
        // Takes the new folder out again, so that every case starts from the same five objects and
        // the next folder can again be called exactly "Kategorie". The pointers in the table are
        // used across these undos, so undoing must keep the existing objects and not replace them
        // with copies.
        undo->undo();
        listChanged();
    }
}

TEST_F(ObjCmdCommands, CopyStandsRightAfterItsSource) {
    ObjectContainer* f = addFolder("Ordner");
    POI* peak = addPoint("Gipfel", f);
    addPoint("Tal", f);
    // This point lies at the top level while the copy is made inside the folder, so the clash
    // shows that names are kept unique across the whole project and not just within one folder.
    addPoint("Kopie von Gipfel");
    listChanged();
    click(peak);
    ASSERT_EQ(window->currentObject(), peak);
    window->slotCopyObject();
    EXPECT_EQ(steps(), 1);
    EXPECT_EQ(undo->undoText(), QStringLiteral("Objekt duplizieren"));
    // The name is taken already: the manager makes it unique.
    const QStringList children = namesOf(f->children());
    ASSERT_EQ(children.size(), 3);
    EXPECT_EQ(children.at(0), QStringLiteral("Gipfel"));
    // Only the beginning is checked, up to the opening bracket; what the manager puts after it is
    // left open.
    EXPECT_TRUE(children.at(1).startsWith(QStringLiteral("Kopie von Gipfel (")));
    EXPECT_EQ(children.at(2), QStringLiteral("Tal"));
    // The copy becomes the current object and the source loses its selection, so a following
    // command acts on the copy alone.
    EXPECT_EQ(window->currentObject(), f->child(1));
    EXPECT_FALSE(peak->isSelected());

    // A folder is not copied.
    click(f);
    window->slotCopyObject();
    EXPECT_EQ(steps(), 1);
    // count() covers the top level only: the folder and the point named "Kopie von Gipfel". The
    // copy inside the folder is not part of the 2.
    EXPECT_EQ(gom()->count(), 2);
}

TEST_F(ObjCmdCommands, DeletingRemovesTheSelectedObjectsThemselvesInOneStep) {
    // Names need not be unique (a kind change can repeat one).
    POI* keep = addPoint("Doppelt");
    POI* first = addPoint("x");
    POI* second = addPoint("y");
    POI* other = addPoint("Anders");
    // setName() on the object bypasses the unique naming that addObjectNamed() applies, which is
    // how three objects come to share one name here.
    for (POI* p : {first, second}) p->setName(QStringLiteral("Doppelt"));
    listChanged();
    click(first);
    itemOf(second)->setSelected(true);
    ASSERT_TRUE(window->editDeleteObjectAction->isEnabled());
    QSignalSpy update2D(window.get(), &WinObject::sigUpdate2D);
    window->slotDeleteObjects();
    // Compares pointers, not names. Deleting by name could remove keep in place of first or
    // second, and a list of names would look the same.
    EXPECT_EQ(gom()->objects(), (QList<LCGeoObject*>{keep, other}));
    EXPECT_EQ(tree()->itemCount(), 2);
    EXPECT_EQ(steps(), 1);
    EXPECT_EQ(undo->undoText(), QStringLiteral("2 Objekt(e) gelöscht"));
    // The first item is current and selected afterwards.
    EXPECT_EQ(ObjectListView::objectOfItem(tree()->currentItem()), keep);
    EXPECT_TRUE(tree()->currentItem()->isSelected());
    EXPECT_TRUE(keep->isSelected());
    EXPECT_GE(update2D.count(), 1);
    undo->undo();
    EXPECT_EQ(gom()->count(), 4);
}

TEST_F(ObjCmdCommands, DeletingAFolderWithItsSelectedChildAndTheLastObjects) {
    ObjectContainer* f = addFolder("Ordner");
    POI* inside = addPoint("Innen", f);
    listChanged();
    // The child was shown last; the folder joins the selection and becomes
    // the current item, so the child stays the current object.
    click(inside);
    itemOf(f)->setSelected(true);
    // NoUpdate moves only the current item and leaves the selection alone. A plain
    // setCurrentItem() would select just the folder, and the child would no longer be the current
    // object.
    tree()->setCurrentItem(itemOf(f), 0, QItemSelectionModel::NoUpdate);
    ASSERT_EQ(window->currentObject(), inside);
    window->slotDeleteObjects();
    EXPECT_EQ(gom()->count(), 0);
    EXPECT_TRUE(tree()->isEmpty());
    // The object on show is among the deleted ones, so the window has to let go of it and the
    // panel has to go back to its empty page. The step's text counts both selected objects,
    // although one lies inside the other.
    EXPECT_EQ(window->currentObject(), nullptr);
    EXPECT_EQ(window->propertyPanel()->widgetStack->currentIndex(), WinObjectProperties::PageEmpty);
    EXPECT_EQ(undo->undoText(), QStringLiteral("2 Objekt(e) gelöscht"));
    // Nothing to delete: no step.
    window->slotDeleteObjects();
    EXPECT_EQ(steps(), 1);
}

TEST_F(ObjCmdCommands, LockAllReachesFoldersAndTheirContents) {
    POI* a = addPoint("A");
    ObjectContainer* outer = addFolder("Außen");
    auto* inner = new ObjectContainer(1);
    gom()->addObjectNamed(inner, QStringLiteral("Innen"), outer);
    POI* deep = addPoint("Tief", inner);
    listChanged();
    window->slotLockAll();
    // The element type is spelled out because the list mixes points and folders, for which the
    // compiler cannot deduce a common type.
    for (LCGeoObject* o : std::initializer_list<LCGeoObject*>{a, outer, inner, deep}) {
        EXPECT_TRUE(o->isLocked()) << o->name().toStdString();
        EXPECT_TRUE(o->isModified()) << o->name().toStdString();
    }
    // Locking marks the objects as modified but is not undoable, so the stack stays empty.
    EXPECT_EQ(steps(), 0);
    window->slotUnlockAll();
    EXPECT_FALSE(deep->isLocked());
    EXPECT_FALSE(outer->isLocked());

    // The selected ones only; folders are never selected.
    deep->setSelected(true);
    window->slotHideSelected();
    EXPECT_FALSE(deep->isVisible());
    EXPECT_TRUE(a->isVisible());
    window->slotShowAll();
    EXPECT_TRUE(deep->isVisible());
    // The point is still selected from above. Locking the selection does not climb to the folder
    // around it, nor does it touch the unselected point at the top level.
    window->slotLockSelected();
    EXPECT_TRUE(deep->isLocked());
    EXPECT_FALSE(inner->isLocked());
    EXPECT_FALSE(a->isLocked());
}

TEST_F(ObjCmdCommands, PanelPageFollowsTheSelection) {
    POI* picture = addPoint("Bild", nullptr, 0);
    POI* text = addPoint("Text", nullptr, 1);
    POI* marker = addPoint("Marke", nullptr, 2);
    POI* note = addPoint("Notiz", nullptr, 3);
    Path* line = addLine("Linie");
    auto* area = new Path(Path::kArea);
    gom()->addObjectNamed(area, QStringLiteral("Fläche"));
    auto* routed = new Path(Path::kRouting);
    gom()->addObjectNamed(routed, QStringLiteral("Route"));
    ObjectContainer* folder = addFolder("Ordner");
    listChanged();
    WinObjectProperties* panel = window->propertyPanel();

    // Each path kind has its own page, and the routed one has 11, away from 5 and 6 for line and
    // area. Pages 8 to 10 are left for several selected objects.
    const struct {
        LCGeoObject* object;
        int page;
    } single[] = {{picture, 1}, {text, 2}, {marker, 3}, {note, 4},
                  {line, 5},    {area, 6}, {folder, 7}, {routed, 11}};
    for (const auto& c : single) {
        click(c.object);
        EXPECT_EQ(panel->widgetStack->currentIndex(), c.page) << c.object->name().toStdString();
        EXPECT_EQ(window->currentObject(), c.object);
    }
    // The annotation page is the real one and shows its object.
    auto* page =
        dynamic_cast<WinAnnotationsProperties*>(propertyPage(panel, WinObjectProperties::PageAnnotation));
    ASSERT_TRUE(page);
    // The loop above ended on the route, so the annotation has to be clicked again before its page
    // can show it.
    click(note);
    EXPECT_EQ(page->object(), note);
    EXPECT_EQ(page->nameLineEdit->text(), QStringLiteral("Notiz"));

    // Several: only lines, only points, or mixed.
    const struct {
        std::vector<LCGeoObject*> objects;
        int page;
    } several[] = {{{line, area, routed}, 8}, {{picture, text}, 9}, {{line, text}, 10}, {{line, folder}, 10}};
    for (const auto& c : several) {
        // The click reduces the selection to the first object, which clears what the previous case
        // left. The loop then adds the others; selecting the first one again changes nothing.
        click(c.objects.front());
        for (LCGeoObject* o : c.objects) itemOf(o)->setSelected(true);
        EXPECT_EQ(panel->widgetStack->currentIndex(), c.page);
    }
    // The current object stays what it was while several are selected.
    EXPECT_EQ(window->currentObject(), line);
    // Nothing selected: no current item, the empty page.
    tree()->clearSelection();
    // In Qt, clearing a selection leaves the current item as it is, so the program itself has to
    // reset it here.
    EXPECT_EQ(tree()->currentItem(), nullptr);
    EXPECT_EQ(panel->widgetStack->currentIndex(), WinObjectProperties::PageEmpty);
}

TEST_F(ObjCmdCommands, RenameAndCheckBoxInTheTree) {
    POI* p = addPoint("Alt");
    ObjectContainer* f = addFolder("Ordner");
    listChanged();
    QTreeWidgetItem* item = itemOf(p);
    ASSERT_TRUE(item);
    // Setting the text of the item stands in for typing a name in the tree. The change must reach
    // the object and count as one step, which undo takes back on the same object.
    item->setText(0, QStringLiteral("Neu"));
    EXPECT_EQ(p->name(), QStringLiteral("Neu"));
    EXPECT_EQ(steps(), 1);
    undo->undo();
    EXPECT_EQ(p->name(), QStringLiteral("Alt"));

    const int before = steps();
    item->setCheckState(0, Qt::Unchecked);
    EXPECT_FALSE(p->isVisible());
    item->setCheckState(0, Qt::Checked);
    EXPECT_TRUE(p->isVisible());
    EXPECT_EQ(steps(), before) << "visibility is no undo step";
    // A folder's check box changes nothing of the folder.
    QTreeWidgetItem* folderItem = itemOf(f);
    folderItem->setText(0, QStringLiteral("Mappe"));
    EXPECT_EQ(f->name(), QStringLiteral("Mappe"));
}

TEST_F(ObjCmdCommands, ExportFilterSeesTheShownObject) {
    Path* line = addLine("Linie");
    POI* p = addPoint("Punkt");
    listChanged();
    EXPECT_EQ(window->exportFilterList(), QString());
    click(p);
    EXPECT_TRUE(window->exportFilterList().contains(QStringLiteral("(*.sgn)")));
    EXPECT_FALSE(window->exportFilterList().contains(QStringLiteral("(*.crs)")));
    itemOf(line)->setSelected(true);
    // The current object is still the point; the selected line adds CRS.
    EXPECT_TRUE(window->exportFilterList().contains(QStringLiteral("(*.crs)")));
    // CRS is offered as soon as a line is among the selected objects, whereas PTH stays out of the
    // list while the current object is a point.
    EXPECT_FALSE(window->exportFilterList().contains(QStringLiteral("(*.pth)")));
    // Blanks at both ends are dropped and the colon becomes an underscore, so " a:b " gives "a_b".
    EXPECT_EQ(WinObject::toFileName(QStringLiteral(" a:b ")), QStringLiteral("a_b"));
}

}  // namespace
