// The object manager: unique names and ids, the whole-tree walk, removal,
// the snapshot of the list and the "LCGeoObjects" records.
#include "tests/LCGeoObj/GeoTestSupport.h"

#include "render/DispOpenGL.h"

#include <QSignalSpy>

using namespace geotest;

namespace {

class GeoObjectManagerTest : public GeoTest {};

ObjectContainer* folder(const QString& name) {
    auto* f = new ObjectContainer(1);
    f->setName(name);
    return f;
}

}  // namespace

TEST_F(GeoObjectManagerTest, UniqueNames) {
    struct Case {
        std::vector<const char*> present;
        const char* added;
        const char* expected;
    };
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
        gom()->clear();
        for (const char* n : c.present) gom()->addObject(folder(QString::fromUtf8(n)));
        ObjectContainer* f = folder(QString::fromUtf8(c.added));
        gom()->addObject(f);
        EXPECT_EQ(f->name(), QString::fromUtf8(c.expected)) << c.added;
    }
}

TEST_F(GeoObjectManagerTest, UsedIdsAreReplacedUnusedKept) {
    ObjectContainer* a = folder(QStringLiteral("a"));
    a->setId(42);
    gom()->addObject(a);
    ObjectContainer* b = folder(QStringLiteral("b"));
    b->setId(43);
    gom()->addObject(b);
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
    Path* deep = makeLine(2, false, QStringLiteral("tief"));
    gom()->addObject(deep, inner);
    Path* top = makeLine(2);

    EXPECT_EQ(gom()->count(), 2);
    EXPECT_EQ(gom()->objectCount(), 4);
    EXPECT_EQ(gom()->recordCount(), 6);
    EXPECT_EQ(gom()->findObjectByName(QStringLiteral("tief")), deep);
    EXPECT_EQ(gom()->findObjectById(deep->id()), deep);
    EXPECT_EQ(gom()->findObjectByDrawable(deep->drawable3D()), deep);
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
    gom()->setModified(false);
    EXPECT_EQ(gom()->removeObject(deep), deep);
    EXPECT_EQ(deleting.count(), 1);
    EXPECT_EQ(list.count(), 0) << "removing emits no list signal";
    EXPECT_TRUE(gom()->isModified());
    EXPECT_EQ(gom()->objectCount(), 3);
    EXPECT_EQ(gom()->removeObject(deep), nullptr);
    delete deep;
}

TEST_F(GeoObjectManagerTest, InsertBeyondTheEndAppendsAndRenumbers) {
    ObjectContainer* a = folder(QStringLiteral("a"));
    gom()->addObject(a);
    Path* b = makeLine(1, false, QStringLiteral("b"));
    EXPECT_TRUE(gom()->insertObject(b, 99, nullptr));
    EXPECT_EQ(gom()->object(1), b);
    Path* c = makeLine(1, false, QStringLiteral("c"));
    EXPECT_TRUE(gom()->insertObject(c, 0, nullptr));
    EXPECT_EQ(gom()->object(0), c);
    EXPECT_EQ(c->priority(), 1);
    EXPECT_EQ(b->priority(), 2) << "folders are not numbered";
}

TEST_F(GeoObjectManagerTest, ClearingTheModifiedFlagReachesEveryObject) {
    ObjectContainer* outer = folder(QStringLiteral("f"));
    gom()->addObject(outer);
    Path* p = makeLine(2, false);
    gom()->addObject(p, outer);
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
    const LCGUID idB = b->id();
    const GOMMemento before = gom()->createMemento();

    QSignalSpy list(gom(), &GeoObjectManager::sigObjectListChanged);
    QSignalSpy selection(gom(), &GeoObjectManager::sigSelectionChanged);
    gom()->restoreMemento(before);
    EXPECT_EQ(list.count(), 0) << "an unchanged list emits nothing";
    EXPECT_EQ(selection.count(), 0);

    // Deleted: comes back at its place with its id and name.
    delete gom()->removeObject(b);
    gom()->restoreMemento(before);
    ASSERT_EQ(gom()->count(), 3);
    EXPECT_EQ(gom()->object(1)->id(), idB);
    EXPECT_EQ(gom()->object(1)->name(), "B");
    EXPECT_EQ(static_cast<Path*>(gom()->object(1))->pointCount(), 3);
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
    EXPECT_NE(text.find("<count>4</count>"), std::string::npos);
    // Start record, two lines, end record, each with its type first.
    size_t at = 0;
    for (const char* expected : {"<GeoObjectType>2</GeoObjectType>", "<GeoObjectType>1</GeoObjectType>",
                                 "<GeoObjectType>1</GeoObjectType>", "<GeoObjectType>2</GeoObjectType>"}) {
        at = text.find(expected, at);
        ASSERT_NE(at, std::string::npos) << expected;
        ++at;
    }
    EXPECT_NE(text.find("<ContainerFlag>2</ContainerFlag>"), std::string::npos);
}

TEST_F(GeoObjectManagerTest, CountBeyondTheRecordsLoadsWhatIsThereAndFails) {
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
        EXPECT_EQ(gom()->count(), 1) << count;
        EXPECT_EQ(list.count(), 1);
    }
    XML_File empty;
    ASSERT_TRUE(empty.openForLoadFromString(QStringLiteral("<Root/>"), QStringLiteral("T")));
    QSignalSpy list(gom(), &GeoObjectManager::sigObjectListChanged);
    EXPECT_FALSE(gom()->load(empty)) << "no \"LCGeoObjects\"";
    EXPECT_EQ(list.count(), 0);
}

TEST_F(GeoObjectManagerTest, DrawablesAreRegisteredWithTheDisplays) {
    DispOpenGL d2(0), d3(1);  // no GL context is needed to hold drawables
    d2.camera.setEye(P3D(0.0, 0.0, 6000.0));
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
    gom()->setDisplay2D(nullptr);
    gom()->setDisplay3D(nullptr);
}
