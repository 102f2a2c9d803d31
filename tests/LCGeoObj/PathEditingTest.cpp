// Point edits: selection shifts, removing marked points, moves, bridges,
// reversing, joining lines and kind changes.
#include "tests/LCGeoObj/GeoTestSupport.h"

#include <QSignalSpy>

using namespace geotest;

namespace {

class PathEditingTest : public GeoTest {};

// Lists the bridge mode of each point, so that a whole line can be compared at once. In the
// results below 0 is a plain point, 3 a start, 1 an interior point, 4 an end, and 2 a point where
// one bridge ends and the next begins.
std::vector<int> modes(const Path* p) {
    std::vector<int> m;
    for (int i = 0; i < p->pointCount(); ++i) m.push_back(p->point(i)->bridgeMode());
    return m;
}

// The x values rounded to whole numbers. Positions are only nearly exact, so without rounding the
// comparison with a list of expected values could fail on tiny differences.
std::vector<double> xs(const Path* p) {
    std::vector<double> v;
    for (int i = 0; i < p->pointCount(); ++i) v.push_back(std::round(p->pointPosition(i).x));
    return v;
}

}  // namespace

TEST_F(PathEditingTest, InsertingBeforeTheSelectionShiftsItAndClearsMarks) {
    Path* p = makeLine(5, true);
    p->setSelectedPoint(2, true);
    p->point(4)->setMarked(true);
    // The new point at 1 pushes the selection from 2 to 3 and the marked point from 4 to 5. The
    // extra mark is cleared on the way, but the selected point still counts as marked.
    p->insertPointAt(1, pointAt(0.0, 0.0));
    EXPECT_EQ(p->selectedPoint(), 3);
    EXPECT_FALSE(p->point(5)->isMarked());
    EXPECT_TRUE(p->isPointMarked(3));
    p->insertPointAfter(3, pointAt(0.0, 0.0));
    EXPECT_EQ(p->selectedPoint(), 3) << "after the selection nothing shifts";
    p->insertPointAfter(0, pointAt(0.0, 0.0));
    EXPECT_EQ(p->selectedPoint(), 4);
}

TEST_F(PathEditingTest, RemovingPointsMovesTheSelection) {
    Path* p = makeLine(6, true);
    p->setSelectedPoint(3, true);
    p->removePoint(1);
    // Removing a point before the selection moves the index down with its point, from 3 to 2.
    // Removing the selected point itself leaves none selected, unlike slotDeleteCurrent(), which
    // selects the next one.
    EXPECT_EQ(p->selectedPoint(), 2);
    p->removePoint(2);
    EXPECT_EQ(p->selectedPoint(), -1);
}

TEST_F(PathEditingTest, RemoveMarkedPoints) {
    struct Case {
        std::vector<int> marked;
        int selected;
        int remaining;
    };
    // The point just before the first removed one becomes selected and marked: with 3 and 7
    // removed that is 2. If point 0 is among the removed there is none before it, and the
    // selection is -1. With nothing marked the line keeps its 10 points.
    const Case cases[] = {{{0, 1}, -1, 8}, {{0, 5}, -1, 8}, {{3, 7}, 2, 8}, {{}, -1, 10}};
    for (const Case& c : cases) {
        gom()->clear();
        Path* p = makeLine(10, true);
        for (int i : c.marked) p->point(i)->setMarked(true);
        p->removeMarkedPoints();
        EXPECT_EQ(p->pointCount(), c.remaining);
        EXPECT_EQ(p->selectedPoint(), c.selected);
        if (c.selected >= 0) {
            EXPECT_TRUE(p->point(c.selected)->isMarked());
        }
    }
}

TEST_F(PathEditingTest, MoveByNotifiesWhatMoved) {
    Path* p = makeLine(4, true);
    QSignalSpy changed(gom(), &GeoObjectManager::sigPathPointChanged);
    p->point(1)->setMarked(true);
    p->point(2)->setMarked(true);
    p->movePointBy(V2D(5.0, 0.0));
    // The signal carries the index when a single point is marked (3 below), -1 for several, and -2
    // when none is marked.
    EXPECT_EQ(changed.last().at(0).toInt(), -1);
    EXPECT_NEAR(p->pointPosition(1).x, 1105.0, 1e-6);
    p->clearMarks();
    // Read after clearMarks(), so that the difference comes from the move alone.
    const int counter = p->changeCounter();
    p->movePointBy(V2D(5.0, 0.0));
    EXPECT_EQ(changed.last().at(0).toInt(), -2);
    EXPECT_EQ(p->changeCounter(), counter + 2);
    p->point(3)->setMarked(true);
    p->movePointBy(V2D(5.0, 0.0));
    EXPECT_EQ(changed.last().at(0).toInt(), 3);
}

TEST_F(PathEditingTest, BridgesSetJoinAndClear) {
    Path* p = makeLine(10, true);
    p->markRange(2, 5);
    // Building the line has already counted as a change. The flag is reset so that only
    // setBridge() can set it again.
    gom()->setModified(false);
    ASSERT_TRUE(p->setBridge());
    EXPECT_TRUE(gom()->isModified()) << "a bridge is a change to save";
    EXPECT_EQ(modes(p), (std::vector<int>{0, 0, 3, 1, 1, 4, 0, 0, 0, 0}));
    p->clearMarks();
    p->markRange(5, 8);
    ASSERT_TRUE(p->setBridge());
    // The second bridge starts where the first ends, so point 5 turns from an end (4) into a
    // shared point (2) instead of losing one of its roles.
    EXPECT_EQ(modes(p), (std::vector<int>{0, 0, 3, 1, 1, 2, 1, 1, 4, 0}));
    p->clearBridgeAt(3);
    // Clearing at 3 removes the first bridge only. The shared point 5 goes from 2 back to 3,
    // because it is still the start of the bridge from 5 to 8.
    EXPECT_EQ(modes(p), (std::vector<int>{0, 0, 0, 0, 0, 3, 1, 1, 4, 0}));
    // A start may not lie inside another bridge.
    p->clearMarks();
    // Point 6 is an interior point of the remaining bridge from 5 to 8, so the attempt has to
    // fail.
    p->markRange(6, 9);
    EXPECT_FALSE(p->setBridge());
    p->clearMarks();
    EXPECT_FALSE(p->setBridge()) << "nothing marked";
    EXPECT_FALSE(p->deleteBridges());
}

TEST_F(PathEditingTest, RemovingABridgeStartDissolvesIt) {
    Path* p = makeLine(8, true);
    p->markRange(2, 5);
    p->setBridge();
    p->clearMarks();
    p->removePoint(3);  // interior
    // An interior point can go without harm: the bridge from 2 to 5 becomes one from 2 to 4.
    EXPECT_EQ(modes(p), (std::vector<int>{0, 0, 3, 1, 4, 0, 0}));
    p->removePoint(2);  // start
    // Without its start the bridge has no valid form left, so the interior and end points are
    // reset too; otherwise 1 and 4 would remain without a 3 before them.
    EXPECT_EQ(modes(p), (std::vector<int>{0, 0, 0, 0, 0, 0}));
}

TEST_F(PathEditingTest, ReverseKeepsTheBridge) {
    Path* p = makeLine(8, true);
    p->markRange(1, 3);
    p->setBridge();
    p->setSelectedPoint(1, true);
    p->reverse();
    // Index i becomes 7 - i, so the bridge from 1 to 3 now lies at 4 to 6. Reversing the list
    // alone would give 4, 1, 3; start and end have to swap their modes so that the start comes
    // first again.
    EXPECT_EQ(modes(p), (std::vector<int>{0, 0, 0, 0, 3, 1, 4, 0}));
    EXPECT_EQ(p->selectedPoint(), 6);
    EXPECT_EQ(xs(p).front(), 1700.0);
}

TEST_F(PathEditingTest, InsertingAfterTheLastPointOfABridgeLine) {
    // The point after the last one is no bridge point (the index equals the
    // count and must not be read).
    Path* p = makeLine(4, true);
    p->markRange(1, 3);
    ASSERT_TRUE(p->setBridge());
    EXPECT_FALSE(p->isBridgeSegment(4));
    EXPECT_FALSE(p->isBridgeSegment(0));
    EXPECT_TRUE(p->isBridgeSegment(2));
    EXPECT_EQ(p->insertPointAfter(3, pointAt(9.0, 9.0)), 4);
    // The line ends with the bridge's end point, so a point added behind it is a plain one. The
    // insertion at 2 falls between the start and an interior point and therefore joins the bridge.
    EXPECT_EQ(p->point(4)->bridgeMode(), 0);
    EXPECT_EQ(p->insertPointAt(2, pointAt(9.0, 9.0)), 2);
    EXPECT_EQ(p->point(2)->bridgeMode(), 1) << "inside the bridge";
}

TEST_F(PathEditingTest, AppendJoinsAtTheSelectedEnds) {
    struct Case {
        int thisEnd;   // 0 or last
        int otherEnd;  // 0 or last
        std::vector<double> xs;
        int selected;
    };
    // This line: 1000, 1100, 1200; the other: 5000, 5100.
    const Case cases[] = {
        {2, 1, {1000, 1100, 5100, 5000}, 2},
        {2, 0, {1000, 1100, 5000, 5100}, 2},
        {0, 0, {5100, 5000, 1100, 1200}, 2},
        {0, 1, {5000, 5100, 1100, 1200}, 2},
    };
    for (const Case& c : cases) {
        gom()->clear();
        Path* p = makeLine(3, true);
        auto* other = new Path(Path::kLine);
        other->addPoint(pointAt(5000.0, 0.0), true);
        other->addPoint(pointAt(5100.0, 0.0), true);
        gom()->addObject(other);
        p->setSelectedPoint(c.thisEnd, true);
        other->setSelectedPoint(c.otherEnd, true);
        ASSERT_TRUE(p->append(other));
        EXPECT_EQ(xs(p), c.xs) << c.thisEnd << c.otherEnd;
        EXPECT_EQ(p->selectedPoint(), c.selected);
        // The other line is no longer in the list after the join, so its pointer must not be used
        // as a listed object any more.
        EXPECT_EQ(gom()->count(), 1);
    }
    Path* p = makeLine(3, true);
    Path* other = makeLine(2, true);
    p->setSelectedPoint(1, true);
    other->setSelectedPoint(0, true);
    EXPECT_FALSE(p->append(other)) << "not an end point";
    EXPECT_EQ(p->pointCount(), 3);
}

TEST_F(PathEditingTest, JoinIsOneUndoStep) {
    Path* p = makeLine(3, true, QStringLiteral("A"));
    Path* other = makeLine(2, true, QStringLiteral("B"));
    // Kept before the join, which takes the other line out of the list. Undo has to bring the line
    // back under the same id, since links refer to objects by id.
    const LCGUID otherId = other->id();
    p->setSelectedPoint(2, true);
    other->setSelectedPoint(0, true);
    ASSERT_TRUE(p->joinUndoable(other));
    EXPECT_EQ(gom()->count(), 1);
    undo()->undo();
    ASSERT_EQ(gom()->count(), 2);
    EXPECT_EQ(static_cast<Path*>(gom()->object(0))->pointCount(), 3);
    EXPECT_EQ(gom()->object(1)->id(), otherId);
}

TEST_F(PathEditingTest, ChangingToTheSameKindChangesNothing) {
    makeLine(2, true, QStringLiteral("A"));
    Path* p = makeLine(2, true, QStringLiteral("B"));
    // Reset after building the lines, so that the flag shows whether the call with the unchanged
    // kind touched anything.
    gom()->setModified(false);
    p->changePathDrawType(Path::kLine);
    EXPECT_FALSE(gom()->isModified());
    EXPECT_EQ(gom()->indexOf(p), 1);
    p->changePathDrawType(Path::kArea);
    EXPECT_EQ(p->pathDrawType(), Path::kArea);
    EXPECT_EQ(gom()->indexOf(p), 1) << "keeps its place";
    EXPECT_EQ(p->name(), "B");
}

TEST_F(PathEditingTest, MarkRangeToggleAndLinkedPoints) {
    Path* p = makeLine(6, true);
    p->markRange(4, 1);
    EXPECT_EQ(p->markedPointCount(), 4);
    // The range may be given backwards: 4 to 1 marks the points 1 to 4, and the first argument
    // becomes the selected point.
    EXPECT_EQ(p->selectedPoint(), 4);
    p->toggleMark(4);
    EXPECT_EQ(p->selectedPoint(), 1) << "the first remaining marked point";
    p->markRange(2, 2);
    // A new range replaces the old marks. Points 1 and 3 were still marked from before and would
    // otherwise make the count 3.
    EXPECT_EQ(p->markedPointCount(), 1);

    auto* hut = new POI(1, 1);
    gom()->addObject(hut);
    p->point(2)->setLinkId(hut->id());
    p->point(5)->setLinkId(hut->id());
    p->updateLinkedPOIs();
    EXPECT_EQ(hut->linkedPaths().count(p->id()), 1u);
    // Collects the linked points, here 2 and 5, into a list that the next two calls address by
    // position, not by point index. Position 1 is point 5; position 2 is past the end and yields
    // the id 0, although point 2 of the line does have a link.
    EXPECT_EQ(p->collectLinkedPoints(), 2);
    EXPECT_EQ(p->linkedPointIndex(1), 5);
    EXPECT_EQ(p->linkIdAt(2), 0u);
    hut->setPosition2D(P2D(777.0, 888.0));
    EXPECT_NEAR(p->pointPosition(2).x, 777.0, 1e-6);
    EXPECT_NEAR(p->pointPosition(5).y, 888.0, 1e-6);
    delete gom()->removeObject(hut);
    EXPECT_FALSE(p->point(2)->hasLinkId()) << "a deleted point unlinks the line";
}

TEST_F(PathEditingTest, InsertingARunOfPoints) {
    // Points 0..3 at x = 1000, 1100, 1200, 1300, a bridge over 1..3.
    Path* p = makeLine(4, true);
    p->markRange(1, 3);
    ASSERT_TRUE(p->setBridge());
    p->setSelectedPoint(3, true);
    // Inside the bridge: the run is bridge points, in its order.
    EXPECT_EQ(p->insertPointsAfter(1, {pointAt(100.0, 0.0), pointAt(200.0, 0.0)}), 2);
    EXPECT_EQ(p->point(2)->bridgeMode(), 1);
    EXPECT_EQ(p->point(3)->bridgeMode(), 1);
    EXPECT_EQ(p->selectedPoint(), 5);
    // Before the bridge: plain points; after the selection nothing shifts.
    EXPECT_EQ(p->insertPointsAfter(0, {pointAt(300.0, 0.0)}), 1);
    EXPECT_EQ(p->point(1)->bridgeMode(), 0);
    EXPECT_EQ(p->selectedPoint(), 6);
    EXPECT_EQ(p->insertPointsAfter(6, {pointAt(400.0, 0.0)}), 7);
    EXPECT_EQ(p->selectedPoint(), 6);
    EXPECT_EQ(p->point(7)->bridgeMode(), 0) << "after the last point";
    ASSERT_EQ(p->pointCount(), 8);
    EXPECT_EQ(xs(p), (std::vector<double>{1000, 300, 1100, 100, 200, 1200, 1300, 400}));
    // Nothing to insert changes nothing.
    EXPECT_EQ(p->insertPointsAfter(2, {}), 3);
    EXPECT_EQ(p->pointCount(), 8);
}
