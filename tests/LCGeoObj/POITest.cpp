// Point objects: kinds and names, positions (UTM far from the zone), sign
// properties, the XML element and its load cases, runs and snapshots.
#include "tests/LCGeoObj/GeoTestSupport.h"

#include "LCGeoObj/POIDraw.h"
#include "LCGeoObj/ViewHooks.h"
#include "app/ConfigManager.h"
#include "coords/CoordManager.h"
#include "render/DispOpenGL.h"

using namespace geotest;

namespace {

class POITest : public GeoTest {};

// The fragment is wrapped in a Root element so that the string is one complete XML document for
// the reader. The result of load() goes out through ok, because the return value is the point
// itself. The caller owns that point even when load() failed, which is why LoadCases puts it into
// a unique_ptr before looking at ok.
POI* loadPOI(const QString& inner, bool* ok) {
    XML_File root;
    EXPECT_TRUE(root.openForLoadFromString(QStringLiteral("<Root>") + inner + QStringLiteral("</Root>"),
                                           QStringLiteral("T")));
    auto* p = new POI();
    *ok = p->load(root);
    return p;
}

// Writes the point into an in-memory document and returns its text. The text can go straight back
// into openForLoadFromString, which is how the round trip is made without a file on disk.
QString savedPOI(POI* p) {
    XML_File root;
    root.openForSaveToString(QStringLiteral("T"));
    p->save(root);
    return closeToText(root);
}

}  // namespace

TEST_F(POITest, KindsAndNames) {
    struct Case {
        int type2D, type3D;
        const char* name;
        bool has2D, has3D;
    };
    // Type 4 in 2D and type 2 in 3D mean that there is no sign in that view, so the matching
    // drawable is null. The name follows the 2D type while there is a 2D sign; with type 4 the 3D
    // type supplies it. So (3, 2) is "Beschriftung", (4, 1) is "Textpunkt", and (4, 2), with no
    // sign at all, is "undefiniert".
    const Case cases[] = {
        {0, 0, "Bildpunkt", true, true},     {1, 1, "Textpunkt", true, true},
        {2, 2, "Markierung", true, false},   {3, 2, "Beschriftung", true, false},
        {4, 2, "undefiniert", false, false}, {4, 0, "Bildpunkt", false, true},
        {4, 1, "Textpunkt", false, true},
    };
    for (const Case& c : cases) {
        const POI p(c.type2D, c.type3D);
        EXPECT_EQ(p.name(), QString::fromUtf8(c.name)) << c.type2D << c.type3D;
        EXPECT_EQ(p.drawable2D() != nullptr, c.has2D);
        EXPECT_EQ(p.drawable3D() != nullptr, c.has3D);
        EXPECT_EQ(p.drawType2D(), c.type2D);
        EXPECT_EQ(p.drawType3D(), c.type3D);
    }
}

TEST_F(POITest, SignsTakeTheConfiguredDefaultsOfTheirKind) {
    ConfigManager* cm = ConfigManager::instance();
    // Copies just the ConfigValues part of the shared manager, to be written back at the end. The
    // checks in between are EXPECTs, which do not leave the function, so the values are put back
    // even after a failed check.
    const ConfigValues saved = *cm;
    cm->setTextPoiBackColor(QColor::fromRgbF(0.2f, 0.4f, 0.6f));
    cm->setTextPoiSize2D(3.0);
    // Built only after the settings are made, because the signs start out from the configured
    // values.
    POI p(1, 1);
    bool ok = false;
    EXPECT_EQ(p.text(0, &ok), "Textpunkt");
    EXPECT_NEAR(p.frameColor(0, &ok).g, 0.4f, 1e-4);
    // The configured 2D size 3.0 reads back as 1.5: the 2D sign holds twice the factor that
    // scaleFactor() reports.
    EXPECT_DOUBLE_EQ(p.scaleFactor(0, &ok), 1.5);
    p.setDrawType2D(2);
    EXPECT_NEAR(p.frameColor(0, &ok).g, 0.4f, 1e-4) << "a change of type keeps the look";
    // The colour survives the change of type, but the text does not: here it was still the name of
    // the old kind, and it becomes the name of the new one.
    EXPECT_EQ(p.text(0, &ok), "Markierung");
    // The cast selects the assignment of the base class, so that the values are overwritten while
    // the manager object stays the same.
    static_cast<ConfigValues&>(*cm) = saved;
}

TEST_F(POITest, ScaleFactorTargetsAndMissingSigns) {
    POI p(1, 1);
    // The first argument picks the sign: 0 is the 2D one, 1 the 3D one and 2 both. The 2D sign
    // stores the factor doubled (1.5 becomes 3.0), the 3D sign stores it as given, and
    // scaleFactor(0) halves it again on reading.
    EXPECT_TRUE(p.setScaleFactor(2, 1.5));
    EXPECT_FLOAT_EQ(p.drawable2D()->scaleFac(), 3.0f);
    EXPECT_FLOAT_EQ(p.drawable3D()->scaleFac, 1.5f);
    bool ok = false;
    EXPECT_DOUBLE_EQ(p.scaleFactor(0, &ok), 1.5);
    POI marker(2, 2);
    EXPECT_FALSE(marker.setDistance(2, 5.0)) << "no 3D sign";
    // A getter for a sign that does not exist returns a filler, here -1.0 for the height, and sets
    // ok to false. Callers have to look at ok before they use the value.
    EXPECT_EQ(marker.signHeight(1, &ok), -1.0);
    EXPECT_FALSE(ok);
    // Without a 3D sign the arrow type reads as 2, while the setter refuses the change and returns
    // false.
    EXPECT_EQ(marker.arrowType(&ok), 2);
    EXPECT_FALSE(marker.setArrowType(1));
    EXPECT_TRUE(marker.setMarkerType(3));
    EXPECT_EQ(marker.markerType(&ok), 3);
    EXPECT_FALSE(p.setMarkerType(1)) << "a text point is no marker";
    EXPECT_FALSE(p.setPicFileName(2, QStringLiteral("/kein/solches/bild.jpg")));
}

TEST_F(POITest, PositionsMoveLinkedLinesOnlyWhenMoved) {
    auto* hut = new POI(1, 1);
    gom()->addObject(hut);
    Path* line = makeLine(3, true);
    line->point(1)->setLinkId(hut->id());
    // setLinkId() records the link in the line's point; this call enters the line's id in the
    // POI's linkedPaths(), the set through which a moved POI finds the lines to take along.
    line->updateLinkedPOIs();
    hut->setPosition2D(P2D(500.0, 600.0));
    EXPECT_NEAR(line->pointPosition(1).x, 500.0, 1e-6);
    // The POI itself takes the small move, and so does its geographic position, but the line's
    // point stays at 500.0. A line may therefore differ slightly from its POI, and code must not
    // expect the two positions to be equal.
    hut->setPosition2D(P2D(500.005, 600.0));
    EXPECT_NEAR(line->pointPosition(1).x, 500.0, 1e-6) << "a move of 0.005 leaves the line";
    EXPECT_NEAR(hut->position2D().x, 500.005, 1e-9);
    const P2D geo = CoordManager::instance()->convert2DToGeo(500.005, 600.0, true);
    EXPECT_NEAR(hut->geoPosition().x, geo.x, 1e-9);
}

TEST_F(POITest, StaleLinksAreDroppedAndEveryIdVisited) {
    auto* hut = new POI(1, 1);
    gom()->addObject(hut);
    Path* a = makeLine(2, true);
    Path* b = makeLine(2, true);
    Path* c = makeLine(2, true);
    // The POI gets links to three lines, but only c has a point that refers back to it. The links
    // to a and b are stale, and removing one id while walking the set must not make the walk miss
    // the next.
    for (Path* p : {a, b, c}) hut->addLink(p->id());
    c->point(0)->setLinkId(hut->id());
    hut->updateLinkedPaths(true);
    EXPECT_EQ(hut->linkedPaths(), (std::set<LCGUID>{c->id()}));
}

TEST_F(POITest, UtmFarFromTheZoneKeepsTheGeographicPosition) {
    CoordManager* cm = CoordManager::instance();
    cm->system2D = csUTM;
    cm->zone2D = 32;  // central meridian 9 degrees east
    cm->origin2D = P2D(0.0, 0.0);
    POI near(1, 1);
    // One degree from the central meridian (10 - 9), so a position set in 2D is converted back and
    // the longitude grows with the shift of 100 to the east.
    near.setGeoPosition(P2D(10.0, 48.0));
    near.setPosition2D(near.position2D() + V2D(100.0, 0.0));
    EXPECT_GT(near.geoPosition().x, 10.0) << "inside the zone the position follows";

    POI far(1, 1);
    far.setGeoPosition(P2D(24.0, 48.0));  // 15 degrees east of the meridian
    far.setPosition2D(far.position2D() + V2D(100.0, 0.0));
    // Compared for exact equality on purpose: the geographic position has to be left untouched,
    // not converted to UTM and back with a small error.
    EXPECT_EQ(far.geoPosition().x, 24.0);
    EXPECT_EQ(far.geoPosition().y, 48.0);

    POI fresh(1, 1);
    // (0, 0) counts as "no position yet". The new place at 20 degrees east lies 11 degrees from
    // the meridian, yet it is taken over, since there is no better geographic position to protect.
    fresh.setGeoPosition(P2D(0.0, 0.0));
    fresh.setPosition2D(cm->convertGeoTo2D(20.0, 50.0, true));
    EXPECT_NEAR(fresh.geoPosition().x, 20.0, 1e-4) << "a point at (0, 0) always takes it";
}

TEST_F(POITest, TerrainHeightComesFromTheView) {
    // The hook stands in for the terrain of a 3D view; 321.0 is an arbitrary height that can only
    // have come from here.
    ViewHooks::current().map2DTo3DPoint = [](const P2D& p) { return P3D(p.x, p.y, 321.0); };
    POI p(1, 1);
    p.setGeoPosition(P2D(9.1, 48.1));
    EXPECT_EQ(p.position3D().z, 321.0);
    // Clearing the hook sets up the second case and also keeps the lambda from staying in the
    // shared hooks after the test. The position is then set again, so that the height checked
    // belongs to the state without a hook.
    ViewHooks::current().map2DTo3DPoint = nullptr;
    p.setGeoPosition(P2D(9.2, 48.1));
    EXPECT_EQ(p.position3D().z, 0.0) << "no 3D view: the zero point";
}

TEST_F(POITest, XmlRoundTripAndOptionalKeys) {
    POI p(1, 1);
    p.setName(QStringLiteral("Hütte"));
    p.setGeoPosition(P2D(9.5, 48.25));
    // The alpha of 0.5 is there to be lost: only red, green and blue are written, so the loaded
    // colour is opaque. The colour parts are exact in binary and cannot blur the comparison.
    p.setTextColor(2, RGBAColor(0.5f, 0.25f, 0.125f, 0.5f));
    p.setArrowType(3);
    const QString plain = savedPOI(&p);
    EXPECT_FALSE(plain.contains(QStringLiteral("<DateTime>")));
    // A point without a height of its own writes no such key, so the count is one for the 2D sign
    // and one for the 3D sign. A third would mean that an unset height had been saved.
    EXPECT_EQ(plain.count(QStringLiteral("<Height>")), 2) << "the two signs' heights only";

    XML_File root;
    ASSERT_TRUE(root.openForLoadFromString(plain, QStringLiteral("T")));
    POI q;
    ASSERT_TRUE(q.load(root));
    // The loader has to look for the point's height in the point's own element. A search that also
    // went down into the signs would find theirs and mark the height as set.
    EXPECT_FALSE(q.isHeightSet()) << "the signs' \"Height\" is not the point's";
    EXPECT_EQ(q.name(), "Hütte");
    bool ok = false;
    EXPECT_EQ(q.textColor(0, &ok).a, 1.0f) << "alpha is not stored";
    EXPECT_FLOAT_EQ(q.textColor(0, &ok).g, 0.25f);
    EXPECT_EQ(q.arrowType(&ok), 3);
    // Loading fills the same fields as editing does, but must not leave the point marked as
    // changed.
    EXPECT_FALSE(q.isModified());

    // Height and time are set only now, so that the first half covers the keys being absent and
    // this half covers them being present.
    p.setHeight(1234.5);
    p.setDateTime(QDateTime(QDate(2026, 8, 1), QTime(12, 0), Qt::UTC));
    XML_File again;
    ASSERT_TRUE(again.openForLoadFromString(savedPOI(&p), QStringLiteral("T")));
    POI r;
    ASSERT_TRUE(r.load(again));
    EXPECT_TRUE(r.isHeightSet());
    EXPECT_EQ(r.height(), 1234.5);
    EXPECT_EQ(r.dateTime(), p.dateTime());
}

TEST_F(POITest, LoadCases) {
    const QString base = QStringLiteral("<GeoPosition X=\"9\" Y=\"48\"/>");
    struct Case {
        const char* keys;
        bool ok;
        int type2D;
        int type3D;
    };
    // An unknown type is replaced by "no sign": 2D type 7 becomes 4, and 3D type 9 becomes 2. A 3D
    // type whose element is missing also becomes 2. A missing type key, in contrast, fails the
    // whole load, and so do BorderType 3 in the 2D sign and Orientation 4 in the 3D sign.
    // Orientation 3 in the 2D sign is still accepted.
    const Case cases[] = {
        {"<DrawType2D>7</DrawType2D><DrawType3D>1</DrawType3D><POIDrawable2D/><POIDrawable3D/>", true, 4, 1},
        {"<DrawType3D>1</DrawType3D>", false, 0, 0},
        {"<DrawType2D>1</DrawType2D>", false, 0, 0},
        {"<DrawType2D>1</DrawType2D><DrawType3D>1</DrawType3D><POIDrawable2D/>", true, 1, 2},
        {"<DrawType2D>1</DrawType2D><DrawType3D>9</DrawType3D><POIDrawable2D/><POIDrawable3D/>", true, 1, 2},
        {"<DrawType2D>1</DrawType2D><DrawType3D>1</DrawType3D>"
         "<POIDrawable2D><BorderType>3</BorderType></POIDrawable2D>",
         false, 0, 0},
        {"<DrawType2D>2</DrawType2D><DrawType3D>2</DrawType3D>"
         "<POIDrawable2D><MarkerType>3</MarkerType><Orientation>3</Orientation></POIDrawable2D>",
         true, 2, 2},
        {"<DrawType2D>1</DrawType2D><DrawType3D>1</DrawType3D><POIDrawable2D/>"
         "<POIDrawable3D><Orientation>4</Orientation></POIDrawable3D>",
         false, 0, 0},
        {"<DrawType2D>1</DrawType2D><DrawType3D>1</DrawType3D><POIDrawable2D/>"
         "<POIDrawable3D><ArrowType>3</ArrowType></POIDrawable3D>",
         true, 1, 1},
    };
    for (const Case& c : cases) {
        bool ok = false;
        std::unique_ptr<POI> p(loadPOI(base + QString::fromLatin1(c.keys), &ok));
        EXPECT_EQ(ok, c.ok) << c.keys;
        // In the failing rows the types are only fillers, and the content of a point whose load
        // failed is not looked at.
        if (!c.ok) continue;
        EXPECT_EQ(p->drawType2D(), c.type2D) << c.keys;
        EXPECT_EQ(p->drawType3D(), c.type3D) << c.keys;
    }
    // A picture file missing at load keeps its name (the drawing shows the
    // default picture), so that saving the point keeps the user's picture.
    bool ok = false;
    std::unique_ptr<POI> pic(
        loadPOI(base + QStringLiteral("<DrawType2D>0</DrawType2D><DrawType3D>0</DrawType3D>"
                                      "<POIDrawable2D><PicFileName>/kein/bild.png</PicFileName>"
                                      "</POIDrawable2D><POIDrawable3D/>"),
                &ok));
    ASSERT_TRUE(ok);
    EXPECT_EQ(pic->drawable2D()->picFileName(), "/kein/bild.png");
}

TEST_F(POITest, RunsOfEdits) {
    auto* p = new POI(1, 1);
    gom()->addObject(p);
    // Successive edits of the same kind share one undo entry, and an edit of another kind ends the
    // run. The count goes 1 for the two geographic moves, 2 for the colour, 3 for a geographic
    // move that starts anew, then 4 and 5 for distance and alpha.
    p->setGeoPositionUndoable(P2D(9.1, 48.1));
    p->setGeoPositionUndoable(P2D(9.2, 48.2));
    EXPECT_EQ(undoCount(), 1);
    p->setTextColorUndoable(2, RGBAColor(1, 0, 0));
    p->setGeoPositionUndoable(P2D(9.3, 48.3));
    EXPECT_EQ(undoCount(), 3);
    p->setDistanceUndoable(1, 20.0);
    p->setBackAlphaUndoable(2, 0.5);
    EXPECT_EQ(undoCount(), 5);
    p->setPosition2DUndoable(P2D(1.0, 2.0));
    p->setPosition3DUndoable(1.0, 2.0, 3.0);
    EXPECT_EQ(undoCount(), 6) << "2D and 3D moves share their run";
    // Deselecting closes the open run although the position stays the same, so the next move gets
    // an entry of its own instead of joining the sixth.
    p->setSelected(false);
    p->setPosition2DUndoable(P2D(3.0, 4.0));
    EXPECT_EQ(undoCount(), 7) << "a deselect ends the run";
    // This marker lives on the stack and is not in the object list. As it has no 3D sign the
    // change is refused, so the undo stack receives no command for it.
    POI marker(2, 2);
    EXPECT_FALSE(marker.setArrowColorUndoable(RGBAColor(1, 1, 1)));
    EXPECT_EQ(undoCount(), 7) << "a failed colour change pushes nothing";
}

TEST_F(POITest, RestoringATextPointSnapshotOntoAMarker) {
    auto* p = new POI(1, 1);
    gom()->addObject(p);
    p->setText(2, QStringLiteral("Alm"));
    const POIMemento m = p->createMemento();
    p->setDrawType2D(2);
    // The snapshot was taken from a text point, so restoring has to bring back the type as well as
    // the text; otherwise "Alm" would end up on a marker.
    EXPECT_TRUE(p->restoreMemento(m));
    EXPECT_EQ(p->drawType2D(), 1);
    bool ok = false;
    EXPECT_EQ(p->text(0, &ok), "Alm");
    // False here means that nothing had to change, as the point already equals the snapshot. It is
    // not an error.
    EXPECT_FALSE(p->restoreMemento(m));
}

TEST_F(POITest, CloneKeepsTheLookWithANewIdAndNoLinks) {
    auto* p = new POI(1, 1);
    gom()->addObject(p);
    p->setFrameColor(2, RGBAColor(0.1f, 0.2f, 0.3f));
    p->setScaleFactor(2, 2.5);
    p->setText(2, QStringLiteral("Quelle"));
    // An arbitrary id that no line in this test has; it only gives the original a link which the
    // clone must not take over.
    p->addLink(4711);
    std::unique_ptr<POI> c(p->clone());
    EXPECT_NE(c->id(), p->id());
    EXPECT_TRUE(c->linkedPaths().empty());
    bool ok = false;
    EXPECT_FLOAT_EQ(c->frameColor(0, &ok).g, 0.2f);
    EXPECT_FLOAT_EQ(c->frameColor(1, &ok).b, 0.3f);
    EXPECT_DOUBLE_EQ(c->scaleFactor(0, &ok), 2.5);
    EXPECT_EQ(c->text(0, &ok), "Quelle");
    // The sign keeps a pointer back to its point. In the clone it has to name the clone, or the
    // copied sign would go on working with the original.
    EXPECT_EQ(c->drawable2D()->owner(), c.get());
}

TEST_F(POITest, ChangingTheKindKeepsThePlace) {
    Path* before = makeLine(1, true);
    auto* p = new POI(2, 2);
    gom()->addObject(p);
    // A line behind the point is needed for the check of its place: if the point were taken out
    // and appended again, its index would be 2 instead of 1.
    makeLine(1, true);
    p->changeKind(1, 1);
    EXPECT_EQ(gom()->indexOf(p), 1);
    EXPECT_EQ(p->drawType2D(), 1);
    ASSERT_NE(p->drawable3D(), nullptr);
    p->changeKind(4, 0);
    EXPECT_EQ(p->drawable2D(), nullptr);
    EXPECT_EQ(p->drawType3D(), 0);
    EXPECT_EQ(gom()->indexOf(before), 0);
}

TEST_F(POITest, UndoingAKindChangeBringsBackTheDroppedSign) {
    DispOpenGL d2(0), d3(1);  // no GL context is needed to hold drawables
    gom()->setDisplay2D(&d2);
    gom()->setDisplay3D(&d3);
    auto* p = new POI(0, 0);
    gom()->addObject(p);
    // Target 2 writes the text to both signs, so the 3D sign dropped below has content that only
    // the snapshot can bring back.
    p->setText(2, QStringLiteral("Blick"));
    const GOMMemento before = gom()->createMemento();
    p->changeKind(3, 2);  // an annotation has no 3D sign
    ASSERT_EQ(p->drawable3D(), nullptr);

    gom()->restoreMemento(before);
    // The same pointer is used after the restore: the point in the list is put back to its old
    // state, not replaced by a new object.
    EXPECT_EQ(p->drawType2D(), 0);
    EXPECT_EQ(p->drawType3D(), 0);
    ASSERT_NE(p->drawable3D(), nullptr);
    // A sign created anew during the restore has to be registered with the 3D display again,
    // otherwise it would exist without being drawn.
    EXPECT_EQ(p->drawable3D()->getDispManager(), &d3);
    EXPECT_EQ(p->drawable2D()->getDispManager(), &d2);
    bool ok = false;
    EXPECT_EQ(p->text(1, &ok), "Blick");
    EXPECT_TRUE(ok);
    // The displays are local variables. The objects go first, while the displays their signs are
    // registered with still exist, and then the manager lets go of both pointers.
    gom()->clear();
    gom()->setDisplay2D(nullptr);
    gom()->setDisplay3D(nullptr);
}
