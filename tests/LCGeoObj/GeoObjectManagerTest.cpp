// The object manager: unique names and ids, the whole-tree walk, removal,
// the snapshot of the list and the "LCGeoObjects" records.
#include "tests/LCGeoObj/GeoTestSupport.h"

#include "render/DispOpenGL.h"

#include <QSignalSpy>

#include <functional>

using namespace geotest;

namespace {

class GeoObjectManagerTest : public GeoTest {};

// The folder comes back on the heap, belonging to no parent. Tests pass it to the manager and
// delete only what removeObject() hands back.
ObjectContainer* folder(const QString& name) {
    auto* f = new ObjectContainer(1);
    f->setName(name);
    return f;
}

// A folder that counts how often anything asks for its drawable, which
// every priority change of an object does.
class CountingFolder : public ObjectContainer {
public:
    // Folders of one test share the counter through this pointer, so it holds their total. The
    // pointer also lets the const drawable2D() count.
    explicit CountingFolder(int* calls) : calls_(calls) {}
    DrawableObject* drawable2D() const override {
        ++*calls_;
        return nullptr;
    }

private:
    int* calls_;
};

}  // namespace

TEST_F(GeoObjectManagerTest, UniqueNames) {
    struct Case {
        std::vector<const char*> present;
        const char* added;
        const char* expected;
    };
    // The new number is the highest one in use plus one, not the first gap: with "Linie" and
    // "Linie (3)" present the next is "Linie (4)". A free plain name is kept even if a numbered
    // one exists. A suffix counts only as a space and a number in brackets, so "(x)", "(5)"
    // without the space and " 2" are passed over.
    const Case cases[] = {
        {{}, "Object", "Object"},
        {{"Object"}, "Object", "Object (1)"},
        {{"Object", "Object (1)"}, "Object", "Object (2)"},
        {{"Linie", "Linie (3)"}, "Linie", "Linie (4)"},
        {{"Linie (2)"}, "Linie", "Linie"},
        {{"Linie", "Linie (x)", "Linie(5)"}, "Linie", "Linie (1)"},
        {{"Linie", "Linie 2"}, "Linie", "Linie (1)"},
    };
    for (const Case& c : cases) {
        // Each case starts from an empty tree, or names of the case before would raise the number.
        gom()->clear();
        for (const char* n : c.present) gom()->addObject(folder(QString::fromUtf8(n)));
        ObjectContainer* f = folder(QString::fromUtf8(c.added));
        gom()->addObject(f);
        EXPECT_EQ(f->name(), QString::fromUtf8(c.expected)) << c.added;
    }
}

// Adding an object costs the same however many the project holds: the
// objects already there are not walked again.
TEST_F(GeoObjectManagerTest, AddingLeavesTheObjectsThereUntouched) {
    int calls = 0;
    for (int i = 0; i < 2000; ++i) {
        auto* f = new CountingFolder(&calls);
        f->setName(QStringLiteral("Wegpunkt"));
        gom()->addObject(f);
    }
    // Taken after the 2000 additions, so that only calls caused by the next 100 are compared. A
    // renumbering per addition would add about 2000 calls each time.
    const int before = calls;
    for (int i = 0; i < 100; ++i) gom()->addObject(folder(QStringLiteral("Wegpunkt")));
    // The last counting folder gets its priority once, when the next
    // object comes.
    EXPECT_LE(calls - before, 2);
    // The first object keeps the plain name and the object at index i gets number i, across both
    // loops: 2000 + 100 objects end at index 2099.
    EXPECT_EQ(gom()->object(2099)->name(), QStringLiteral("Wegpunkt (2099)"));
}

// Names and ids changed behind the manager's back, removals and folders
// count at the next addition; priorities follow the walk as a full
// renumbering gives them.
TEST_F(GeoObjectManagerTest, UniqueNamesFollowEveryChangeOfTheTree) {
    // Returns the added folder, so that the test can rename it directly, without the manager being
    // told.
    auto add = [this](const char* name, ObjectContainer* parent = nullptr) {
        ObjectContainer* f = folder(QString::fromUtf8(name));
        gom()->addObject(f, parent);
        return f;
    };
    ObjectContainer* a = add("A");
    ObjectContainer* a1 = add("A");
    ASSERT_EQ(a1->name(), QStringLiteral("A (1)"));
    // Only plain "A" is left after this, so the next "A" gets number 1 again. A number remembered
    // from the earlier addition would give "A (2)".
    a1->setName(QStringLiteral("B"));
    EXPECT_EQ(add("A")->name(), QStringLiteral("A (1)")) << "renamed away";

    ObjectContainer* inner = add("Ordner");
    // Names are unique across the whole tree, not per folder: this "C" lies inside "Ordner" and
    // still forces a number on the "C" added at the top level.
    ObjectContainer* deep = add("C", inner);
    EXPECT_EQ(add("C")->name(), QStringLiteral("C (1)")) << "inside a folder";
    // The tree now holds "C (1)" and "C (7)" but no plain "C". The next "C" therefore stays plain
    // and the one after it gets 7 + 1 = 8.
    deep->setName(QStringLiteral("C (7)"));
    EXPECT_EQ(add("C")->name(), QStringLiteral("C")) << "renamed away";
    EXPECT_EQ(add("C")->name(), QStringLiteral("C (8)"));
    // A taken name that already ends in a number is treated as a whole: it gets a second suffix
    // instead of moving on to "C (8)".
    EXPECT_EQ(add("C (7)")->name(), QStringLiteral("C (7) (1)"));
    ObjectContainer* mid = add("D", a);  // not at the end of the walk
    EXPECT_EQ(add("D")->name(), QStringLiteral("D (1)"));
    // With both folders gone, "A (1)" and "D (1)" remain. Plain "A" and plain "D" are free again,
    // and the second new "D" gets 1 + 1 = 2.
    delete gom()->removeObject(mid);
    delete gom()->removeObject(a);
    EXPECT_EQ(add("A")->name(), QStringLiteral("A")) << "removed";
    EXPECT_EQ(add("D")->name(), QStringLiteral("D")) << "removed";
    EXPECT_EQ(add("D")->name(), QStringLiteral("D (2)"));
    // This is the largest signed 64-bit number. The next "x" is still plain; the one after it
    // needs a number one higher, which a signed 64-bit counter could not hold.
    EXPECT_EQ(add("x (9223372036854775807)")->name(), QStringLiteral("x (9223372036854775807)"));
    EXPECT_EQ(add("x")->name(), QStringLiteral("x"));
    EXPECT_EQ(add("x")->name(), QStringLiteral("x (9223372036854775808)"));

    ObjectContainer* outer = add("Außen");
    // The inner add() runs first, so this builds "Außen" > "Mitte" > "Innen", and the next object
    // goes in three folders deep.
    ObjectContainer* last = add("Innen", add("Mitte", outer));
    // The id is changed on the object itself, so the manager has to notice it at the next addition
    // and replace the same id there.
    gom()->object(0)->setId(4711);
    ObjectContainer* sameId = folder(QStringLiteral("E"));
    sameId->setId(4711);
    gom()->addObject(sameId, last);
    EXPECT_NE(sameId->id(), 4711u);
    // Added last on purpose: its own priority may still be open, while the addition settles those
    // of the objects before it.
    add("F");

    // Every object but the last added has the priority of its place in
    // the walk (read without a walk that would renumber them).
    QList<LCGeoObject*> walk;
    // A std::function, because the lambda calls itself for the children of a folder. An object is
    // appended before its children, which is the order the priorities follow.
    std::function<void(const QList<LCGeoObject*>&)> collect = [&](const QList<LCGeoObject*>& list) {
        for (LCGeoObject* o : list) {
            walk.append(o);
            if (auto* f = dynamic_cast<ObjectContainer*>(o)) collect(f->childList());
        }
    };
    collect(gom()->objects());
    // Makes sure that the one object the loop below leaves out is really the last one added.
    ASSERT_EQ(walk.last()->name(), QStringLiteral("F"));
    for (int i = 0; i + 1 < walk.size(); ++i)
        EXPECT_EQ(walk[i]->priority(), i + 1) << walk[i]->name().toStdString();
}

TEST_F(GeoObjectManagerTest, UsedIdsAreReplacedUnusedKept) {
    ObjectContainer* a = folder(QStringLiteral("a"));
    a->setId(42);
    gom()->addObject(a);
    ObjectContainer* b = folder(QStringLiteral("b"));
    b->setId(43);
    gom()->addObject(b);
    // 43 is free and stays; the second 42 below is replaced, and not by 0.
    EXPECT_EQ(b->id(), 43u);
    ObjectContainer* c = folder(QStringLiteral("c"));
    c->setId(42);
    gom()->addObject(c);
    EXPECT_NE(c->id(), 42u);
    EXPECT_NE(c->id(), 0u);
    EXPECT_FALSE(gom()->addObject(nullptr));
}

TEST_F(GeoObjectManagerTest, NestedObjectsAreFoundCountedAndRemoved) {
    ObjectContainer* outer = folder(QStringLiteral("außen"));
    gom()->addObject(outer);
    ObjectContainer* inner = folder(QStringLiteral("innen"));
    gom()->addObject(inner, outer);
    // With false the line is only created, not added to the manager, so that it can be put into a
    // folder.
    Path* deep = makeLine(2, false, QStringLiteral("tief"));
    gom()->addObject(deep, inner);
    Path* top = makeLine(2);

    EXPECT_EQ(gom()->count(), 2);
    EXPECT_EQ(gom()->objectCount(), 4);
    // A folder takes a start and an end record, a line takes one: 2 + 2 + 1 + 1 = 6 records for 4
    // objects.
    EXPECT_EQ(gom()->recordCount(), 6);
    EXPECT_EQ(gom()->findObjectByName(QStringLiteral("tief")), deep);
    EXPECT_EQ(gom()->findObjectById(deep->id()), deep);
    EXPECT_EQ(gom()->findObjectByDrawable(deep->drawable3D()), deep);
    // The index counts through the whole tree, parents before children: outer 0, inner 1, deep 2,
    // top 3.
    EXPECT_EQ(gom()->objectAt(2), deep);
    EXPECT_EQ(gom()->objectAt(3), top);
    EXPECT_EQ(gom()->objectAt(4), nullptr);
    EXPECT_FALSE(gom()->isIdUnused(deep->id()));
    EXPECT_EQ(gom()->indexInContainer(inner, outer), 0);
    EXPECT_EQ(gom()->indexInContainer(deep, outer), -1) << "not a direct child";
    EXPECT_EQ(gom()->indexInContainer(deep, top), -1) << "not a folder";

    QList<LCGeoObject*> walk = gom()->allObjects();
    ASSERT_EQ(walk.size(), 4);
    for (int i = 0; i < 4; ++i) EXPECT_EQ(walk[i]->priority(), i + 1);

    QSignalSpy deleting(gom(), &GeoObjectManager::sigDeletingGeoObj);
    QSignalSpy list(gom(), &GeoObjectManager::sigObjectListChanged);
    // Adding has already marked the project, so the flag is cleared here to show that the removal
    // sets it.
    gom()->setModified(false);
    EXPECT_EQ(gom()->removeObject(deep), deep);
    EXPECT_EQ(deleting.count(), 1);
    EXPECT_EQ(list.count(), 0) << "removing emits no list signal";
    EXPECT_TRUE(gom()->isModified());
    EXPECT_EQ(gom()->objectCount(), 3);
    EXPECT_EQ(gom()->removeObject(deep), nullptr);
    // removeObject() only takes the object out of the tree and returns it; deleting it is up to
    // the caller.
    delete deep;
}

TEST_F(GeoObjectManagerTest, InsertBeyondTheEndAppendsAndRenumbers) {
    ObjectContainer* a = folder(QStringLiteral("a"));
    gom()->addObject(a);
    Path* b = makeLine(1, false, QStringLiteral("b"));
    // An index past the end is no error: the object lands behind the last one, here at index 1.
    EXPECT_TRUE(gom()->insertObject(b, 99, nullptr));
    EXPECT_EQ(gom()->object(1), b);
    Path* c = makeLine(1, false, QStringLiteral("c"));
    EXPECT_TRUE(gom()->insertObject(c, 0, nullptr));
    EXPECT_EQ(gom()->object(0), c);
    EXPECT_EQ(c->priority(), 1);
    // The order is now c, a, b. The folder is skipped, so b gets 2, whereas the walk of
    // allObjects() counts folders too and would give it 3.
    EXPECT_EQ(b->priority(), 2) << "folders are not numbered";
}

TEST_F(GeoObjectManagerTest, ClearingTheModifiedFlagReachesEveryObject) {
    ObjectContainer* outer = folder(QStringLiteral("f"));
    gom()->addObject(outer);
    Path* p = makeLine(2, false);
    gom()->addObject(p, outer);
    // The line lies inside the folder, so a clear that stopped at the top level would leave it
    // marked.
    p->setModified(true);
    outer->setModified(true);
    gom()->clearModified();
    EXPECT_FALSE(p->isModified());
    EXPECT_FALSE(outer->isModified());
    EXPECT_FALSE(gom()->isModified());
}

TEST_F(GeoObjectManagerTest, RestoringTheListSnapshot) {
    Path* a = makeLine(2, true, QStringLiteral("A"));
    Path* b = makeLine(3, true, QStringLiteral("B"));
    Path* c = makeLine(4, true, QStringLiteral("C"));
    // Kept by value, since b itself is deleted before the comparison.
    const LCGUID idB = b->id();
    const GOMMemento before = gom()->createMemento();

    QSignalSpy list(gom(), &GeoObjectManager::sigObjectListChanged);
    QSignalSpy selection(gom(), &GeoObjectManager::sigSelectionChanged);
    gom()->restoreMemento(before);
    EXPECT_EQ(list.count(), 0) << "an unchanged list emits nothing";
    EXPECT_EQ(selection.count(), 0);

    // Deleted: comes back at its place with its id and name.
    delete gom()->removeObject(b);
    // The old object is gone, so the list gets a new one built from the snapshot. It is recognised
    // by id, name and its 3 points, not by its address.
    gom()->restoreMemento(before);
    ASSERT_EQ(gom()->count(), 3);
    EXPECT_EQ(gom()->object(1)->id(), idB);
    EXPECT_EQ(gom()->object(1)->name(), "B");
    EXPECT_EQ(static_cast<Path*>(gom()->object(1))->pointCount(), 3);
    // The spies have run since before the restore that changed nothing, so this one signal belongs
    // to the restore that brought B back.
    EXPECT_EQ(list.count(), 1);
    EXPECT_EQ(selection.count(), 1);

    // Added: goes again.
    makeLine(1, true, QStringLiteral("D"));
    gom()->restoreMemento(before);
    EXPECT_EQ(gom()->count(), 3);
    EXPECT_EQ(gom()->findObjectByName(QStringLiteral("D")), nullptr);

    // Moved: back in order.
    gom()->removeObject(c);
    gom()->insertObject(c, 0, nullptr);
    gom()->restoreMemento(before);
    EXPECT_EQ(gom()->object(0), a);
    EXPECT_EQ(gom()->object(2), c);

    // A copy outlives its source.
    auto* copy = new GOMMemento(before);
    { GOMMemento source = before; }
    // With the list empty, the restore can reuse no object and has to build all three from the
    // copy.
    gom()->clear();
    gom()->restoreMemento(*copy);
    EXPECT_EQ(gom()->count(), 3);
    delete copy;
}

TEST_F(GeoObjectManagerTest, RecordsOfAFolderAreFlat) {
    test::TempDir dir;
    ObjectContainer* f = folder(QStringLiteral("Ordner"));
    gom()->addObject(f);
    gom()->addObject(makeLine(2, false, QStringLiteral("eins")), f);
    gom()->addObject(makeLine(2, false, QStringLiteral("zwei")), f);
    EXPECT_EQ(gom()->objectCount(), 3);
    const std::string text = projectText(dir);
    // Three objects give four records, because the folder is written twice.
    EXPECT_NE(text.find("<count>4</count>"), std::string::npos);
    // Start record, two lines, end record, each with its type first.
    size_t at = 0;
    for (const char* expected : {"<GeoObjectType>2</GeoObjectType>", "<GeoObjectType>1</GeoObjectType>",
                                 "<GeoObjectType>1</GeoObjectType>", "<GeoObjectType>2</GeoObjectType>"}) {
        at = text.find(expected, at);
        ASSERT_NE(at, std::string::npos) << expected;
        // Steps past the hit, so that the next search finds a later record. This checks the order
        // and not just the presence of the types.
        ++at;
    }
    EXPECT_NE(text.find("<ContainerFlag>2</ContainerFlag>"), std::string::npos);
}

TEST_F(GeoObjectManagerTest, CountBeyondTheRecordsLoadsWhatIsThereAndFails) {
    // Both counts exceed the two records given. The huge one would show a loader that reserves
    // memory or keeps looping by the count alone.
    for (const char* count : {"3", "2000000000"}) {
        gom()->clear();
        const QString xml =
            QStringLiteral(
                "<Root FileFormat=\"VX3D-Project-File\"><LCGeoObjects><count>%1</count>"
                "<LCGeoObject_0><GeoObjectType>2</GeoObjectType><Name>F</Name></LCGeoObject_0>"
                "<LCGeoObject_1><GeoObjectType>2</GeoObjectType><Name>F</Name>"
                "<ContainerFlag>2</ContainerFlag></LCGeoObject_1>"
                "</LCGeoObjects></Root>")
                .arg(QLatin1String(count));
        XML_File root;
        ASSERT_TRUE(root.openForLoadFromString(xml, QStringLiteral("VX3D-Project-File")));
        QSignalSpy list(gom(), &GeoObjectManager::sigObjectListChanged);
        EXPECT_FALSE(gom()->load(root)) << count;
        // Two records make one object: the second has ContainerFlag 2 and only closes the folder.
        EXPECT_EQ(gom()->count(), 1) << count;
        EXPECT_EQ(list.count(), 1);
    }
    XML_File empty;
    ASSERT_TRUE(empty.openForLoadFromString(QStringLiteral("<Root/>"), QStringLiteral("T")));
    QSignalSpy list(gom(), &GeoObjectManager::sigObjectListChanged);
    EXPECT_FALSE(gom()->load(empty)) << "no \"LCGeoObjects\"";
    // Without the element the load fails before it touches the list, so there is no signal, unlike
    // the partial load above.
    EXPECT_EQ(list.count(), 0);
}

TEST_F(GeoObjectManagerTest, DrawablesAreRegisteredWithTheDisplays) {
    DispOpenGL d2(0), d3(1);  // no GL context is needed to hold drawables
    d2.camera.setEye(P3D(0.0, 0.0, 6000.0));
    // The displays are set before the line is made, so that adding it registers its drawables at
    // once.
    gom()->setDisplay2D(&d2);
    gom()->setDisplay3D(&d3);
    Path* line = makeLine(3);
    EXPECT_EQ(line->drawable2D()->getDispManager(), &d2);
    EXPECT_EQ(line->drawable3D()->getDispManager(), &d3);
    ObjectContainer* f = folder(QStringLiteral("f"));
    gom()->addObject(f);
    auto* marker = new POI(2, 2);
    gom()->addObject(marker, f);
    EXPECT_EQ(marker->drawable2D()->getDispManager(), &d2) << "through the folder";
    EXPECT_EQ(marker->drawable3D(), nullptr);

    // The pick radius follows the 2D camera: eye 6000 / 60 x radius 1.
    EXPECT_EQ(line->nearestPointIndex(P2D(1100.0, 2090.0), 1.0), 1);
    EXPECT_EQ(line->nearestPointIndex(P2D(1100.0, 2110.0), 1.0), -1);
    EXPECT_EQ(line->nearestPointIndex(P2D(1100.0, 2110.0), 2.0), 1);

    // A copy is registered nowhere until it is added itself.
    std::unique_ptr<Path> copy(line->clone());
    EXPECT_EQ(copy->drawable2D()->getDispManager(), nullptr);
    gom()->removeObject(line);
    EXPECT_EQ(line->drawable2D()->getDispManager(), nullptr);
    EXPECT_EQ(line->drawable3D()->getDispManager(), nullptr);
    delete gom()->removeObject(marker);
    delete line;
    gom()->clear();
    // The displays are local to this test, so the manager must let go of them before they are
    // destroyed.
    gom()->setDisplay2D(nullptr);
    gom()->setDisplay3D(nullptr);
}
