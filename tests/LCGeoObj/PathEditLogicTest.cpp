// The line editor: its modes, the busy guard, deleting, splitting and the
// bridge commands, and an edited object deleted behind its back.
#include "tests/LCGeoObj/GeoTestSupport.h"

#include "LCGeoObj/Commands.h"
#include "LCGeoObj/PathEditLogic.h"
#include "LCGeoObj/ViewHooks.h"

#include <QSignalSpy>

using namespace geotest;

namespace {

class PathEditLogicTest : public GeoTest {
protected:
    void SetUp() override {
        GeoTest::SetUp();
        // Records the picking switches in the order they arrive. The lambda holds a pointer to
        // this fixture while the hooks are shared, so TearDown has to remove it before the fixture
        // is gone.
        ViewHooks::current().activatePicking = [this](bool on) { picking.push_back(on); };
    }
    void TearDown() override {
        ViewHooks::current().activatePicking = nullptr;
        GeoTest::TearDown();
    }
    PathEditLogic* logic() const { return PathEditLogic::instance(); }
    std::vector<bool> picking;
};

}  // namespace

TEST_F(PathEditLogicTest, OneModeAtATime) {
    logic()->slotAddPointAtEnd(true);
    logic()->slotAddPointBeforeCurrent(true);
    EXPECT_TRUE(logic()->addBeforeCurrent());
    EXPECT_FALSE(logic()->addAtEnd());
    logic()->slotAddPointBeforeCurrent(false);
    EXPECT_FALSE(logic()->isAddModeActive());
    // Changing from one mode to another sends true again without a false in between; picking goes
    // off only when the last mode is switched off.
    EXPECT_EQ(picking, (std::vector<bool>{true, true, false}));

    QSignalSpy update(logic(), &PathEditLogic::signalUpdate);
    logic()->slotDeactivateAll();
    EXPECT_EQ(update.count(), 0) << "no mode on: nothing emitted";
    logic()->slotAddPointAtBegin(true);
    logic()->slotDeactivateAll();
    EXPECT_FALSE(logic()->addAtBegin());
    EXPECT_EQ(picking.back(), false);
    // One signal for switching the mode on and one for deactivating it. The first call, with no
    // mode on, adds none.
    EXPECT_EQ(update.count(), 2);
}

TEST_F(PathEditLogicTest, ModeSlotsAreIgnoredWhileUpdating) {
    // The listener is the context object of the connection. When it goes out of scope the
    // connection ends, so the shared editor does not keep a lambda that points to this fixture.
    QObject listener;
    QObject::connect(logic(), &PathEditLogic::signalUpdate, &listener,
                     [this] { logic()->slotAddPointAfterCurrent(true); });
    logic()->slotAddPointAtEnd(true);
    // The listener asks for another mode from inside the signal, while the first change is still
    // in progress. The busy guard drops that request, so the mode set first stays.
    EXPECT_TRUE(logic()->addAtEnd());
    EXPECT_FALSE(logic()->addAfterCurrent());
}

TEST_F(PathEditLogicTest, SplitAtTheThirdOfTenPoints) {
    Path* p = makeLine(10, true, QStringLiteral("Tour"));
    logic()->setObject(p);
    // At either end there is nothing to split off, so neither the list nor the undo stack may
    // change.
    for (int s : {0, 9}) {
        p->setSelectedPoint(s, true);
        logic()->slotSplitPath();
        EXPECT_EQ(gom()->count(), 1) << s;
        EXPECT_EQ(undoCount(), 0) << s;
    }
    p->setSelectedPoint(3, true);
    logic()->slotSplitPath();
    ASSERT_EQ(gom()->count(), 2);
    EXPECT_EQ(gom()->object(0), p);
    // The point at the split belongs to both lines. The original keeps the indices 3 to 9, which
    // is 7 points; the new line gets 0 to 3, which is 4. Together that is 11 for a line of 10.
    EXPECT_EQ(p->pointCount(), 7);
    EXPECT_NEAR(p->pointPosition(0).x, 1300.0, 1e-6);
    EXPECT_EQ(p->selectedPoint(), -1);
    auto* part = static_cast<Path*>(gom()->object(1));
    EXPECT_EQ(part->pointCount(), 4);
    EXPECT_NEAR(part->pointPosition(3).x, 1300.0, 1e-6);
    EXPECT_NE(part->id(), p->id());
    EXPECT_EQ(part->name(), "Tour (1)");
    EXPECT_FALSE(part->isSelected());
    EXPECT_EQ(undo()->undoText(), "Linie aufgeteilt");
    undo()->undo();
    ASSERT_EQ(gom()->count(), 1);
    // Fetched from the list again, so that the check does not depend on the old pointer still
    // being valid after the undo.
    EXPECT_EQ(static_cast<Path*>(gom()->object(0))->pointCount(), 10);
}

TEST_F(PathEditLogicTest, DeleteCurrent) {
    Path* p = makeLine(3, true);
    logic()->setObject(p);
    p->setSelectedPoint(0, true);
    logic()->slotDeleteCurrent();
    EXPECT_EQ(p->pointCount(), 2);
    // The point after the deleted one moves up to index 0 and is selected, so that repeated
    // deleting works its way along the line.
    EXPECT_EQ(p->selectedPoint(), 0);
    EXPECT_EQ(undo()->undoText(), "Linie: Linienpunkt entfernt");

    Path* single = makeLine(1, true);
    logic()->setObject(single);
    single->setSelectedPoint(0, true);
    logic()->slotDeleteCurrent();
    EXPECT_EQ(single->pointCount(), 0);
    EXPECT_EQ(single->selectedPoint(), -1);

    undo()->clear();
    Path* marked = makeLine(5, true);
    logic()->setObject(marked);
    marked->markRange(1, 3);
    // Marked points take precedence over the current one: 1, 2 and 3 go, and 2 of the 5 points
    // remain.
    logic()->slotDeleteCurrent();
    EXPECT_EQ(marked->pointCount(), 2);
    EXPECT_EQ(undoCount(), 0) << "marked points go without an undo entry";
}

TEST_F(PathEditLogicTest, DeleteCurrentSeesMarksMadeAfterLoading) {
    // After loading a line is not modified; marking points must still count.
    test::TempDir dir;
    makeLine(5, true);
    ASSERT_TRUE(roundTrip(dir));
    auto* p = static_cast<Path*>(gom()->object(0));
    ASSERT_FALSE(p->isModified());
    logic()->setObject(p);
    p->markRange(1, 3);
    logic()->slotDeleteCurrent();
    EXPECT_EQ(p->pointCount(), 2);
}

TEST_F(PathEditLogicTest, BridgeSlots) {
    Path* p = makeLine(6, true);
    logic()->setObject(p);
    QSignalSpy update(logic(), &PathEditLogic::signalUpdate);
    p->setSelectedPoint(2, true);
    logic()->slotSetBridge();
    EXPECT_EQ(p->point(2)->bridgeMode(), 0) << "one marked point";
    // The update is sent although no bridge was made, since a bridge needs more than one marked
    // point.
    EXPECT_EQ(update.count(), 1);
    p->markRange(1, 4);
    logic()->slotSetBridge();
    EXPECT_EQ(p->point(1)->bridgeMode(), 3);
    logic()->slotDelBridge();
    EXPECT_EQ(p->point(1)->bridgeMode(), 0);
    EXPECT_EQ(undoCount(), 0);
}

TEST_F(PathEditLogicTest, TheEditedObjectMayBeDeleted) {
    Path* p = makeLine(4, true);
    logic()->setObject(p);
    EXPECT_TRUE(logic()->isLineSelected());
    p->setSelectedPoint(1, true);
    // removeObject() takes the object out of the list and hands it to the caller, who deletes it.
    // The editor has to notice this by itself, as nobody calls setObject() here.
    delete gom()->removeObject(p);
    EXPECT_EQ(logic()->object(), nullptr);
    EXPECT_FALSE(logic()->isLineSelected());
    // With no object left these slots have to return without touching anything.
    logic()->slotDeleteCurrent();
    logic()->slotSplitPath();
    logic()->slotReversePath();
    logic()->slotSetBridge();

    // Deleted by undoing the list command that created it.
    auto* cmd = new CmdGomChanged(QStringLiteral("neu"));
    // The snapshot is taken while the list is empty and before the line is made, so undoing the
    // command removes the line the editor is holding.
    cmd->setBefore(gom()->createMemento());
    pushUndoCommand(cmd);
    Path* q = makeLine(4, true);
    logic()->setObject(q);
    undo()->undo();
    EXPECT_EQ(gom()->count(), 0);
    EXPECT_EQ(logic()->object(), nullptr);
    logic()->slotReversePath();
}
