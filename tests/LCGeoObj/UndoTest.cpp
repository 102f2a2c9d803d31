// Undo: runs of same-kind edits, the four command kinds undone and redone,
// redo after undo of commands without an after snapshot, and the snapshots.
#include "tests/LCGeoObj/GeoTestSupport.h"

#include "LCGeoObj/Commands.h"
#include "tools/demodata/DemoData.h"

#include <QSignalSpy>

using namespace geotest;

namespace {

class UndoTest : public GeoTest {};

const RGBAColor kBlue(0.0f, 0.0f, 1.0f, 1.0f);

}  // namespace

// Successive renames, alpha changes or moves of one point join the command on top of the stack.
// Another kind of edit in between, or a move of another point, ends the run: in "alpha, colour,
// alpha" the second alpha finds the colour command on top and becomes the third command.
TEST_F(UndoTest, RunsOfRenames) {
    struct Case {
        const char* name;
        int expectedCommands;
        std::function<void(Path*)> edits;
    };
    const std::vector<Case> cases = {
        {"three renames", 1,
         [](Path* p) {
             p->setNameUndoable(QStringLiteral("a"));
             p->setNameUndoable(QStringLiteral("b"));
             p->setNameUndoable(QStringLiteral("c"));
         }},
        {"a colour between", 3,
         [](Path* p) {
             p->setNameUndoable(QStringLiteral("a"));
             p->setPathColorUndoable(2, kBlue);
             p->setNameUndoable(QStringLiteral("b"));
         }},
        {"alpha, colour, alpha", 3,
         [](Path* p) {
             p->setAlphaUndoable(2, 0.5f);
             p->setPointColorUndoable(2, kBlue);
             p->setAlphaUndoable(2, 0.4f);
         }},
        {"two alphas", 1,
         [](Path* p) {
             p->setAlphaUndoable(2, 0.5f);
             p->setAlphaUndoable(2, 0.4f);
         }},
        {"moves of one point", 1,
         [](Path* p) {
             p->movePointUndoable(1, 10.0, 10.0);
             p->movePointUndoable(1, 20.0, 20.0);
         }},
        {"moves of two points", 2,
         [](Path* p) {
             p->movePointUndoable(1, 10.0, 10.0);
             p->movePointUndoable(2, 20.0, 20.0);
         }},
    };
    for (const Case& c : cases) {
        // An empty stack and a new line for each case make undoCount() the number of commands that
        // this case alone produced.
        undo()->clear();
        gom()->clear();
        Path* p = makeLine(4, true, QStringLiteral("Tour"));
        c.edits(p);
        EXPECT_EQ(undoCount(), c.expectedCommands) << c.name;
    }
    // Three renames, one undo: the name before the first.
    undo()->clear();
    gom()->clear();
    Path* p = makeLine(2, true, QStringLiteral("Tour"));
    // The joined command keeps the snapshot taken before "a", so a single undo passes over "b" and
    // "a" and lands on "Tour".
    for (const char* n : {"a", "b", "c"}) p->setNameUndoable(QString::fromLatin1(n));
    undo()->undo();
    EXPECT_EQ(p->name(), "Tour");
}

TEST_F(UndoTest, ARunJoinsOnlyWhileItsCommandIsOnTop) {
    // Another object's command above the run, or the run's command undone,
    // starts a new command.
    Path* p = makeLine(2, true, QStringLiteral("P"));
    Path* q = makeLine(2, true, QStringLiteral("Q"));
    p->setNameUndoable(QStringLiteral("P1"));
    q->setNameUndoable(QStringLiteral("Q1"));
    // Same kind of edit as P1, but Q1 now lies on top, so it cannot join and the stack holds P1,
    // Q1 and P2.
    p->setNameUndoable(QStringLiteral("P2"));
    EXPECT_EQ(undoCount(), 3);
    undo()->undo();  // P2 -> P1
    EXPECT_EQ(p->name(), "P1");
    undo()->undo();  // Q1 -> Q
    // After two undos the command that made P1 is on top again. This rename must still not join
    // it, or the undo below would go back to "P" instead of "P1".
    p->setNameUndoable(QStringLiteral("P3"));
    // The text carries the name the object had before the edit, P1 and not P3.
    EXPECT_EQ(undo()->undoText(), "P1: Name geändert");
    undo()->undo();
    EXPECT_EQ(p->name(), "P1") << "the undo goes back only to the state this run started from";
}

TEST_F(UndoTest, ARunPastTheLimitStartsANewCommand) {
    Path* p = makeLine(2, true, QStringLiteral("P"));
    Path* q = makeLine(2, true, QStringLiteral("Q"));
    p->setAlphaUndoable(2, 0.9f);
    // 25 commands of another object push the run's command off the stack.
    for (int i = 0; i < 25; ++i) q->setPathColorUndoable(2, RGBAColor(float(i) / 25.0f, 0.0f, 0.0f));
    p->setAlphaUndoable(2, 0.3f);
    // Unlike renames, colour edits of one object do not join, so they take 25 places. The first
    // alpha command is pushed out by the 25th colour, and the second alpha then pushes out the
    // first colour: 27 pushes, 25 left.
    EXPECT_EQ(undoCount(), 25);
    undo()->undo();
    // The new command starts from 0.9, the state left by the dropped one, whose own starting value
    // can no longer be reached.
    EXPECT_FLOAT_EQ(p->alpha(0), 0.9f);
}

TEST_F(UndoTest, ColourUndoRedo) {
    Path* p = makeLine(3, true);
    const RGBAColor old = p->pathColor(0);
    // Target 2 writes both targets at once, which is why the checks read 0 as well as 1 after the
    // undo and after the redo.
    p->setPathColorUndoable(2, kBlue);
    undo()->undo();
    EXPECT_FLOAT_EQ(p->pathColor(0).b, old.b);
    EXPECT_FLOAT_EQ(p->pathColor(1).r, old.r);
    undo()->redo();
    EXPECT_FLOAT_EQ(p->pathColor(0).b, 1.0f);
    EXPECT_FLOAT_EQ(p->pathColor(1).r, 0.0f);
}

TEST_F(UndoTest, EveryPathCommandUndoesAndRedoes) {
    struct Case {
        const char* name;
        std::function<void(Path*)> edit;
    };
    const std::vector<Case> cases = {
        {"insert at", [](Path* p) { p->insertPointAtUndoable(1, pointAt(5.0, 5.0)); }},
        {"insert after", [](Path* p) { p->insertPointAfterUndoable(1, pointAt(5.0, 5.0)); }},
        {"add", [](Path* p) { p->addPointUndoable(pointAt(5.0, 5.0)); }},
        {"remove", [](Path* p) { p->removePointUndoable(2); }},
        {"remove marked",
         [](Path* p) {
             p->markRange(1, 2);
             p->removeMarkedPointsUndoable();
         }},
        {"heights", [](Path* p) { p->clearHeightsUndoable(); }},
        {"move", [](Path* p) { p->movePointUndoable(0, -50.0, -50.0); }},
        {"move by",
         [](Path* p) {
             p->setSelectedPoint(3, true);
             p->movePointByUndoable(7.0, 8.0, 3);
         }},
        {"reverse", [](Path* p) { p->reverseUndoable(); }},
        {"width", [](Path* p) { p->setPathWidthFactorUndoable(3.0); }},
        {"link", [](Path* p) { p->setLinkUndoable(QStringLiteral("x")); }},
        {"marking colour", [](Path* p) { p->setMarkingColorUndoable(0, kBlue); }},
    };
    for (const Case& c : cases) {
        undo()->clear();
        gom()->clear();
        Path* p = makeLine(4, true, QStringLiteral("Tour"));
        // Heights are set directly and not through an undoable call, so they add no command to the
        // count below, and clearing the heights has something to remove and to bring back.
        for (int i = 0; i < 4; ++i) p->point(i)->setHeight(100.0 + i);
        const PathMemento before = p->createMemento();
        // Some edits mark or select points first. That must not push a command of its own, since
        // exactly one is expected.
        c.edit(p);
        const PathMemento after = p->createMemento();
        ASSERT_EQ(undoCount(), 1) << c.name;
        undo()->undo();
        // Fetched again from the manager by its place, so the checks look at the object that is in
        // the list after the undo.
        p = static_cast<Path*>(gom()->object(0));
        const PathMemento undone = p->createMemento();
        EXPECT_EQ(undone.points.size(), before.points.size()) << c.name;
        for (size_t i = 0; i < undone.points.size(); ++i) {
            EXPECT_DOUBLE_EQ(undone.points[i].lon, before.points[i].lon) << c.name << i;
            EXPECT_EQ(undone.points[i].hasHeight, before.points[i].hasHeight) << c.name << i;
        }
        EXPECT_EQ(undone.link, before.link) << c.name;
        EXPECT_EQ(undone.widthFactor, before.widthFactor) << c.name;
        EXPECT_EQ(undone.markingColor.b, before.markingColor.b) << c.name;
        undo()->redo();
        const PathMemento redone = p->createMemento();
        // Stops on a different number of points, because the loop below uses one index for both
        // lists.
        ASSERT_EQ(redone.points.size(), after.points.size()) << c.name;
        for (size_t i = 0; i < redone.points.size(); ++i)
            EXPECT_DOUBLE_EQ(redone.points[i].lon, after.points[i].lon) << c.name << i;
        EXPECT_EQ(redone.link, after.link) << c.name;
        EXPECT_EQ(redone.widthFactor, after.widthFactor) << c.name;
        EXPECT_EQ(redone.markingColor.b, after.markingColor.b) << c.name;
    }
}

TEST_F(UndoTest, ListCommandsUndoAndRedo) {
    // Deleting three objects under one list command and undoing brings them
    // back at their places with ids and names; redo deletes them again.
    std::vector<Path*> paths;
    for (int i = 0; i < 5; ++i) paths.push_back(makeLine(2, true, QStringLiteral("L%1").arg(i)));
    // The ids are copied now because three of these paths are deleted below; from then on their
    // pointers must not be followed.
    const std::vector<LCGUID> ids = {paths[1]->id(), paths[2]->id(), paths[4]->id()};
    auto* cmd = new CmdGomChanged(QStringLiteral("Objekte gelöscht"));
    // The command gets only the state before the deletion and has to get it while all five objects
    // are still in the list. The state after it is recorded by the first undo, and redo goes back
    // to that.
    cmd->setBefore(gom()->createMemento());
    pushUndoCommand(cmd);
    EXPECT_EQ(gom()->count(), 5) << "the push changes nothing";
    // removeObject() takes the object out of the list and returns it undeleted, so the caller has
    // to delete it.
    for (int i : {1, 2, 4}) delete gom()->removeObject(paths[static_cast<size_t>(i)]);
    // Created after the deletions, so it counts only the signals of the undo: one for the whole
    // list, not one for each of the three objects that come back.
    QSignalSpy list(gom(), &GeoObjectManager::sigObjectListChanged);
    undo()->undo();
    ASSERT_EQ(gom()->count(), 5);
    EXPECT_EQ(gom()->object(1)->id(), ids[0]);
    EXPECT_EQ(gom()->object(2)->name(), "L2");
    EXPECT_EQ(gom()->object(4)->id(), ids[2]);
    EXPECT_EQ(list.count(), 1);
    undo()->redo();
    EXPECT_EQ(gom()->count(), 2) << "redo brings back the state the undo left";
    undo()->undo();
    EXPECT_EQ(gom()->count(), 5);
}

// A list snapshot grown by the objects appended one after the other shares
// the snapshots it had; each step's undo takes back only its own object. An
// object put anywhere but the end makes a new snapshot of the whole list.
TEST_F(UndoTest, SnapshotsGrownByAppendedObjectsShareTheirEntries) {
    makeLine(3, true, QStringLiteral("Alt"));
    GOMMemento before = gom()->createMemento();
    // Kept as a bare address, to tell a shared entry from a new one with equal content.
    const GeoObjectMemento* shared = before.at(0);
    for (int i = 0; i < 3; ++i) {
        auto* step = new CmdGomChanged(QStringLiteral("Objekt erstellt"));
        // The command must keep the list as it is at this moment. `before` grows a few lines
        // further down, and if that reached the command, its undo would leave the new object in
        // place.
        step->setBefore(before);
        pushUndoCommand(step);
        Path* added = makeLine(2, true, QStringLiteral("Neu%1").arg(i));
        // Called once the object is at the end of the list. In the first round the snapshot grows
        // from Alt alone to Alt and Neu0, with Neu0 at index 1, while the entry for Alt stays the
        // same one.
        gom()->addToMemento(before, added);
        ASSERT_EQ(before.size(), size_t(i + 2));
        EXPECT_EQ(before.at(0), shared);
        EXPECT_EQ(before.at(before.size() - 1)->name, QStringLiteral("Neu%1").arg(i));
        EXPECT_EQ(before.at(before.size() - 1)->index, i + 1);
    }
    // The last command holds Alt, Neu0 and Neu1, so this undo removes only Neu2; the two further
    // undos remove Neu1 and Neu0.
    undo()->undo();
    ASSERT_EQ(gom()->count(), 3);
    EXPECT_EQ(gom()->object(2)->name(), QStringLiteral("Neu1"));
    undo()->undo();
    undo()->undo();
    ASSERT_EQ(gom()->count(), 1);
    EXPECT_EQ(gom()->object(0)->name(), QStringLiteral("Alt"));

    // Put first: the list is taken again, in its new order.
    auto* first = new Path(Path::kLine);
    gom()->insertObject(first, 0, nullptr);
    first->setName(QStringLiteral("Vorne"));
    // `before` still has four entries from the loop, while the list now holds only Vorne and Alt.
    // Appending would give five; a newly taken snapshot gives two, with a new entry for Alt as
    // well.
    gom()->addToMemento(before, first);
    ASSERT_EQ(before.size(), 2u);
    EXPECT_EQ(before.at(0)->name, QStringLiteral("Vorne"));
    EXPECT_NE(before.at(1), shared);
}

TEST_F(UndoTest, PointAndFolderCommands) {
    auto* poi = new POI(1, 1);
    gom()->addObject(poi);
    const P2D start = poi->geoPosition();
    poi->setGeoPositionUndoable(P2D(9.1, 48.1));
    poi->setGeoPositionUndoable(P2D(9.2, 48.2));
    EXPECT_EQ(undoCount(), 1);
    poi->setTextColorUndoable(2, kBlue);
    // The same kind of edit as the first two, but the colour command lies on top, so it becomes a
    // third command.
    poi->setGeoPositionUndoable(P2D(9.3, 48.3));
    EXPECT_EQ(undoCount(), 3);
    // Created after the edits: each undo sends one signal, with the id of the object concerned as
    // its first argument.
    QSignalSpy undone(gom(), &GeoObjectManager::sigUndoOccured);
    undo()->undo();
    undo()->undo();
    undo()->undo();
    EXPECT_NEAR(poi->geoPosition().x, start.x, 1e-12);
    EXPECT_EQ(undone.count(), 3);
    EXPECT_EQ(undone.at(0).at(0).value<LCGUID>(), poi->id());
    // Redo gives back the run as a whole, so the point goes straight to 9.2 and never stops at
    // 9.1.
    undo()->redo();
    EXPECT_NEAR(poi->geoPosition().x, 9.2, 1e-12);
    undo()->redo();
    bool ok = false;
    EXPECT_FLOAT_EQ(poi->textColor(0, &ok).b, 1.0f);

    // A command whose object is gone restores nothing but still reports.
    undo()->clear();
    poi->setNameUndoable(QStringLiteral("weg"));
    // Read before the object is deleted; the signal of the undo must still carry this id although
    // no object in the list has it any more.
    const LCGUID id = poi->id();
    delete gom()->removeObject(poi);
    QSignalSpy reported(gom(), &GeoObjectManager::sigUndoOccured);
    undo()->undo();
    ASSERT_EQ(reported.count(), 1);
    EXPECT_EQ(reported.at(0).at(0).value<LCGUID>(), id);
}

TEST_F(UndoTest, PointSnapshotsKeepPresenceFlags) {
    Path* p = makeLine(2, true);
    // An inclination of 0 that was set is different from none at all. The value alone cannot show
    // this, so the snapshot has to keep the flag.
    p->point(1)->setInclination(0.0);
    const PathMemento m = p->createMemento();
    EXPECT_FALSE(m.points[0].hasInclination);
    EXPECT_TRUE(m.points[1].hasInclination);
    // Both flags are turned round, so the restore has to clear one and set the other.
    p->point(0)->setInclination(5.0);
    p->point(1)->setHasInclination(false);
    p->restoreMemento(m);
    EXPECT_FALSE(p->point(0)->hasInclination());
    EXPECT_TRUE(p->point(1)->hasInclination());
    EXPECT_EQ(p->point(1)->inclination(), 0.0);
    // Restoring ends a run. If the kind of the last change were kept, an edit after an undo could
    // join a command that belongs to an older state.
    EXPECT_EQ(p->lastChangeKind(), kNoRun);
}

TEST_F(UndoTest, RedoOfANeverRecordedSnapshotDoesNothing) {
    Path* p = makeLine(3, true);
    auto* cmd = new CmdPathChanged(QStringLiteral("x"));
    cmd->setBefore(p->createMemento());
    pushUndoCommand(cmd);
    // With the id set, the redo is able to find the line, so the unmoved point below is due to the
    // missing snapshot and not to an object that was not found.
    cmd->objectId = p->id();
    p->movePoint(0, 1.0, 1.0);
    // Redo before any undo finds nothing recorded.
    cmd->redo();
    // The stack has nothing to redo before an undo, which is why the command's redo() is called
    // directly. The point keeps the moved position and does not return to the snapshot taken
    // before it.
    EXPECT_NEAR(p->pointPosition(0).x, 1.0, 1e-6);
}

namespace {

// The demo project's objects, one of every kind: picture, text, marker (in a
// folder), annotation, line with links and bridge, area, routing line, folder
// and a line in a nested folder.
const char* const kDemoObjects[] = {"Aussicht Nordhang", "Hütte am Sattel",   "Treffpunkt",
                                    "Hochwald",          "Rundtour Hochwald", "Waldgebiet Nord",
                                    "Route zum Gipfel",  "Ausflüge",          "Abendrunde"};

// The order matters: the snapshot has to contain the object, so it is taken before the removal.
// The pointer passed in is invalid afterwards; an undo puts the object back into the list from the
// snapshot.
void deleteUndoable(LCGeoObject* o) {
    auto* cmd = new CmdGomChanged(QStringLiteral("Objekt gelöscht"));
    cmd->setBefore(GeoObjectManager::instance()->createMemento());
    pushUndoCommand(cmd);
    delete GeoObjectManager::instance()->removeObject(o);
}

// Picks one edit by type: a colour for points, a move for paths and a rename for everything else.
// Each has to show in the saved text, because the caller checks that it changed. The path needs at
// least two points, as point 1 is moved.
void editUndoable(LCGeoObject* o) {
    if (auto* poi = dynamic_cast<POI*>(o)) {
        poi->setTextColorUndoable(2, kBlue);
    } else if (auto* path = dynamic_cast<Path*>(o)) {
        path->movePointUndoable(1, 10.0, 10.0);
    } else {
        o->setNameUndoable(QStringLiteral("Umbenannt"));
    }
}

// Empty when the texts agree; else the first line that differs, with the
// lines before it that name its object.
std::string firstDifference(const std::string& a, const std::string& b) {
    const QStringList x = QString::fromStdString(a).split('\n'), y = QString::fromStdString(b).split('\n');
    // Runs to the end of the longer text, with lines past the end of the shorter one read as
    // empty. For "a\nb" and "a\nc" the result is "a\n- b\n+ c".
    for (qsizetype i = 0; i < std::max(x.size(), y.size()); ++i) {
        const QString l = i < x.size() ? x[i] : QString(), r = i < y.size() ? y[i] : QString();
        if (l == r) continue;
        QString context;
        for (qsizetype k = std::max<qsizetype>(0, i - 12); k < i; ++k) context += x[k] + '\n';
        return (context + "- " + l + "\n+ " + r).toStdString();
    }
    return std::string();
}

}  // namespace

TEST_F(UndoTest, UndoOfADeleteOrAnEditGivesBackTheSavedProject) {
    test::TempDir dir;
    const QString folder = QString::fromStdString(dir.path());
    QString error;
    ASSERT_TRUE(demo::writeGeoObjects(folder, demo::Options(), &error)) << error.toStdString();
    const QString project = folder + QLatin1Char('/') + QLatin1String(demo::kDemoProject);
    for (const char* name : kDemoObjects) {
        for (const bool remove : {true, false}) {
            const std::string what = std::string(remove ? "delete " : "edit ") + name;
            // The project is opened anew for each object and each kind of change, so every round
            // starts from the file as it was written and from an empty stack.
            undo()->clear();
            gom()->clear();
            ASSERT_TRUE(ProjectManager::instance()->openProject(project)) << what;
            LCGeoObject* o = gom()->findObjectByName(QString::fromUtf8(name));
            ASSERT_NE(o, nullptr) << what;
            const std::string before = projectText(dir);
            if (remove)
                deleteUndoable(o);
            else
                editUndoable(o);
            // Guards the checks below: if the change did not reach the saved text, comparing the
            // texts after the undo would pass without proving anything.
            ASSERT_NE(projectText(dir), before) << what;
            undo()->undo();
            EXPECT_EQ(firstDifference(before, projectText(dir)), "") << what;
            // The second round works on what the first undo put back and recorded. It fails if the
            // command can find or rebuild the object only once.
            undo()->redo();
            undo()->undo();
            EXPECT_EQ(firstDifference(before, projectText(dir)), "") << what << ", undone a second time";
        }
    }
}
