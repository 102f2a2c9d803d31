// Folders: flat records with nesting, the whole-subtree queries, copies, the
// modified flag and the undoable rename.
#include "tests/LCGeoObj/GeoTestSupport.h"

using namespace geotest;

namespace {

// Builds small folder trees in the object manager and checks them directly, after a save and
// reload, or after undo steps. In the saved list a folder is a start record and an end record
// around its content, so nesting depends on the order and pairing of records. The last test writes
// such records by hand to break that pairing.
class ObjectContainerTest : public GeoTest {};

// The folder is not yet in the manager; the caller must add it, and can choose a parent when doing
// so.
ObjectContainer* folder(const QString& name) {
    auto* f = new ObjectContainer(1);
    f->setName(name);
    return f;
}

// Comparing these lists proves the same objects in the same order but says nothing about depth, so
// the nesting test also checks child counts.
QStringList walkNames() {
    QStringList names;
    for (LCGeoObject* o : GeoObjectManager::instance()->allObjects()) names << o->name();
    return names;
}

}  // namespace

TEST_F(ObjectContainerTest, EmptyFolderRoundTripsWithItsFields) {
    test::TempDir dir;
    ObjectContainer* f = folder(QStringLiteral("Leer"));
    f->setRemark(QStringLiteral("nichts drin"));
    f->setLink(QStringLiteral("https://example.org"));
    f->setLocked(true);
    f->setId(777);
    gom()->addObject(f);
    const int priority = f->priority();
    // One empty folder counts as two records, its start and its end.
    EXPECT_NE(projectText(dir).find("<count>2</count>"), std::string::npos);
    ASSERT_TRUE(roundTrip(dir));
    ASSERT_EQ(gom()->count(), 1);
    // The count of 1 shows that loading replaced the old content, so only the new object is read
    // from here on, not f.
    auto* g = static_cast<ObjectContainer*>(gom()->object(0));
    ASSERT_EQ(g->geoObjectType(), 2);
    EXPECT_EQ(g->childCount(), 0);
    EXPECT_EQ(g->name(), "Leer");
    EXPECT_EQ(g->remark(), "nichts drin");
    EXPECT_EQ(g->link(), "https://example.org");
    EXPECT_TRUE(g->isLocked());
    EXPECT_EQ(g->id(), 777u);
    EXPECT_EQ(g->priority(), priority);
    EXPECT_EQ(g->flag(), 1);
}

TEST_F(ObjectContainerTest, NestedFoldersKeepNestingAndOrderInBothListStyles) {
    for (double version : {2.0, 1.5}) {
        // Each pass starts from an empty manager; otherwise the second would also count the first
        // one's objects.
        gom()->clear();
        test::TempDir dir;
        ObjectContainer* outer = folder(QStringLiteral("außen"));
        gom()->addObject(outer);
        ObjectContainer* inner = folder(QStringLiteral("innen"));
        gom()->addObject(inner, outer);
        gom()->addObject(makeLine(2, false, QStringLiteral("i1")), inner);
        gom()->addObject(new POI(2, 2), inner);
        // Added after the inner folder is filled, so it follows that folder's end record. If the
        // end were missed on loading, the inner folder would hold 3 children and the outer 1, not
        // 2 and 2.
        gom()->addObject(makeLine(3, false, QStringLiteral("a1")), outer);
        // With true, makeLine puts the line into the manager itself, at top level; with false the
        // caller adds it.
        makeLine(2, true, QStringLiteral("oben"));
        const QStringList before = walkNames();
        ASSERT_TRUE(roundTrip(dir, version)) << version;
        EXPECT_EQ(walkNames(), before) << version;
        auto* o = static_cast<ObjectContainer*>(gom()->object(0));
        ASSERT_EQ(o->childCount(), 2);
        EXPECT_EQ(o->child(0)->geoObjectType(), 2);
        EXPECT_EQ(static_cast<ObjectContainer*>(o->child(0))->childCount(), 2);
        // Two folders, three lines and one POI, at all depths.
        EXPECT_EQ(gom()->objectCount(), 6);
    }
}

TEST_F(ObjectContainerTest, SubtreeQueriesReachTwoLevelsDown) {
    ObjectContainer* outer = folder(QStringLiteral("a"));
    gom()->addObject(outer);
    ObjectContainer* inner = folder(QStringLiteral("b"));
    gom()->addObject(inner, outer);
    Path* deep = makeLine(1, false, QStringLiteral("tief"));
    gom()->addObject(deep, inner);
    EXPECT_FALSE(outer->isIdUnused(deep->id()));
    EXPECT_FALSE(outer->isNameUnique(QStringLiteral("tief")));
    EXPECT_TRUE(outer->isNameUnique(QStringLiteral("a"))) << "the folder itself is not inside";
    EXPECT_EQ(outer->objectCount(), 2);
    // The inner folder takes two records and the line one; the outer folder's own pair is not
    // included.
    EXPECT_EQ(outer->recordCount(), 3);
    // Unlike the queries above, this one looks at direct children only. The next line shows that
    // an index out of range gives null.
    EXPECT_EQ(outer->indexOfChild(deep), -1);
    EXPECT_EQ(outer->child(5), nullptr);
}

TEST_F(ObjectContainerTest, CopiesAndClonesAreEmpty) {
    ObjectContainer* f = folder(QStringLiteral("voll"));
    gom()->addObject(f);
    gom()->addObject(makeLine(2, false), f);
    const ObjectContainer copy(*f);
    EXPECT_EQ(copy.childCount(), 0);
    EXPECT_EQ(copy.name(), "voll");
    // The caller owns the clone, which is not in the manager, so the smart pointer must free it.
    std::unique_ptr<ObjectContainer> clone(f->clone());
    EXPECT_EQ(clone->childCount(), 0);
    // The clone gets an id of its own, so it can stand beside its source.
    EXPECT_NE(clone->id(), f->id());
}

TEST_F(ObjectContainerTest, ModifiedClearsTheSubtreeButSetsOnlyTheFolder) {
    ObjectContainer* f = folder(QStringLiteral("f"));
    gom()->addObject(f);
    Path* p = makeLine(2, false);
    gom()->addObject(p, f);
    // Set first, so that the clearing through the folder has something to clear.
    p->setModified(true);
    f->setModified(false);
    EXPECT_FALSE(p->isModified());
    f->setModified(true);
    EXPECT_TRUE(f->isModified());
    EXPECT_FALSE(p->isModified());
}

TEST_F(ObjectContainerTest, RenameRunsShareOneCommandAndUndoRestores) {
    ObjectContainer* f = folder(QStringLiteral("Alt"));
    gom()->addObject(f);
    f->setNameUndoable(QStringLiteral("Neu 1"));
    f->setNameUndoable(QStringLiteral("Neu 2"));
    EXPECT_EQ(undoCount(), 1);
    // The text keeps the name from before the run, not the intermediate "Neu 1".
    EXPECT_EQ(undo()->undoText(), "Alt: Name geändert");
    // A change to another field ends the run of renames and starts a second command. The second
    // undo below therefore goes from "Neu 2" straight to "Alt".
    f->setLinkUndoable(QStringLiteral("x.html"));
    EXPECT_EQ(undoCount(), 2);
    undo()->undo();
    EXPECT_EQ(f->link(), "");
    undo()->undo();
    EXPECT_EQ(f->name(), "Alt");
    undo()->redo();
    EXPECT_EQ(f->name(), "Neu 2") << "redo brings the run's result back";
}

TEST_F(ObjectContainerTest, StrayEndRecordsAndDeepNestingFailCleanly) {
    // An end record at top level is dropped; folders nested deeper than the
    // limit stop the load with false instead of exhausting the stack.
    auto record = [](int i, int flag) {
        // Flag 1 opens a folder and flag 2 closes one. The index fills both the opening and the
        // closing tag.
        return QStringLiteral(
                   "<LCGeoObject_%1><GeoObjectType>2</GeoObjectType><Name>F</Name>"
                   "<ContainerFlag>%2</ContainerFlag></LCGeoObject_%1>")
            .arg(i)
            .arg(flag);
    };
    QString stray = QStringLiteral("<Root><LCGeoObjects><count>1</count>") + record(0, 2) +
                    QStringLiteral("</LCGeoObjects></Root>");
    XML_File a;
    ASSERT_TRUE(a.openForLoadFromString(stray, QStringLiteral("T")));
    EXPECT_TRUE(gom()->load(a));
    EXPECT_EQ(gom()->count(), 0);

    // All 5000 records open a folder and none closes one, so each lies a level deeper than the
    // last.
    const int depth = 5000;
    QString deep = QStringLiteral("<Root><LCGeoObjects><count>%1</count>").arg(depth);
    for (int i = 0; i < depth; ++i) deep += record(i, 1);
    deep += QStringLiteral("</LCGeoObjects></Root>");
    XML_File b;
    ASSERT_TRUE(b.openForLoadFromString(deep, QStringLiteral("T")));
    EXPECT_FALSE(gom()->load(b));
    // Everything read hangs below the first folder, so the top level holds just one object.
    EXPECT_EQ(gom()->count(), 1) << "what was read stays";
}
