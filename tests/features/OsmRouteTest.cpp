// Route items and the route cache file. The fixtures are written byte by
// byte by tests/data/features/make_tourdata.py, so the reader and the writer
// are checked against a layout made without them.
#include <gtest/gtest.h>

#include <QBuffer>
#include <QFile>

#include <memory>
#include <vector>

#include "features/OsmItem.h"
#include "tests/support/TestData.h"

namespace {

QString fixture(const char* name) {
    return QString::fromStdString(test::dataPath(std::string("features/") + name));
}

// Items read before an error are returned along with the status, so a caller that passes no status
// has to check the item count before it uses an index.
std::vector<std::unique_ptr<OsmItem>> readAll(const QString& path, TourDataStatus* status = nullptr) {
    std::vector<std::unique_ptr<OsmItem>> items;
    const TourDataStatus s = readTourData(path, items);
    if (status) *status = s;
    return items;
}

// The numbers go in as min x, min y, max x, max y. Fractions such as 300.5 and 400.25 are exact in
// binary, so the comparison meets no rounding from the fixtures.
void expectBox(const BBox2D& b, double x1, double y1, double x2, double y2) {
    EXPECT_DOUBLE_EQ(b.min.x, x1);
    EXPECT_DOUBLE_EQ(b.min.y, y1);
    EXPECT_DOUBLE_EQ(b.max.x, x2);
    EXPECT_DOUBLE_EQ(b.max.y, y2);
}

TEST(TourData, ReadsTheLayoutAndWritesItBackByteForByte) {
    TourDataStatus status;
    const auto items = readAll(fixture("TourData_two.dat"), &status);
    ASSERT_EQ(status, TourDataStatus::Complete);
    ASSERT_EQ(items.size(), 2u);
    const OsmItem& ring = *items[0];
    EXPECT_EQ(ring.relationId, 4711);
    // The name keeps its markup characters as plain data, while the search key has neither them
    // nor capitals. Escaping is left to infoText.
    EXPECT_EQ(ring.name, QStringLiteral("Glidorfer <b>& Ring"));
    EXPECT_EQ(ring.reference, QStringLiteral("GR"));
    EXPECT_EQ(ring.searchKey, QStringLiteral("glidorfer ring"));
    // Operator comes before description in the file.
    EXPECT_EQ(ring.operatorName, QStringLiteral("Verkehrsverein"));
    EXPECT_EQ(ring.description, QStringLiteral("Rund um den Ort"));
    EXPECT_EQ(ring.from, QStringLiteral("Glidorf"));
    EXPECT_EQ(ring.symbol, QStringLiteral("rot"));
    EXPECT_EQ(ring.type, 18);
    // The first part box ends at x = 300.5 and y = 400.25 and starts at y = 200, so the 500, 420
    // and 150 expected here cannot come from that part alone.
    expectBox(ring.box, 100, 150, 500, 420);
    ASSERT_EQ(ring.boxes.size(), 2u);
    expectBox(ring.boxes[0], 100, 200, 300.5, 400.25);
    // Swapped corners span the same box.
    ASSERT_EQ(items[1]->boxes.size(), 1u);
    expectBox(items[1]->boxes[0], -50, 10, -10, 30);
    EXPECT_EQ(items[1]->text(0), QStringLiteral("BW"));  // a one-letter name gives way to the reference

    test::TempDir dir;
    const QString out = QString::fromStdString(dir.file("TourData.dat"));
    // The writer gets a plain pointer and the item stays owned by the list. Only the first route
    // is passed, hence the comparison with a fixture of its own. Comparing bytes also catches a
    // mistake that reader and writer share, which reading the file back would hide.
    ASSERT_TRUE(writeTourData(out, {items[0].get()}));
    EXPECT_EQ(test::readFile(out.toStdString()), test::readFile(fixture("TourData_ring.dat").toStdString()));
}

TEST(TourData, DamagedFilesAddNothing) {
    // Unlike a cut at an arbitrary place, which may leave one whole record, both of these files
    // must yield no item at all.
    for (const char* name : {"TourData_truncated.dat", "TourData_inflated.dat"}) {
        SCOPED_TRACE(name);
        TourDataStatus status;
        EXPECT_TRUE(readAll(fixture(name), &status).empty());
        EXPECT_EQ(status, TourDataStatus::Damaged);
    }
    TourDataStatus status;
    readAll(QStringLiteral("/nonexistent/TourData.dat"), &status);
    EXPECT_EQ(status, TourDataStatus::Missing);
}

TEST(TourData, EveryCutOfAValidFileStopsCleanly) {
    const QByteArray whole =
        QByteArray::fromStdString(test::readFile(fixture("TourData_two.dat").toStdString()));
    // Starts at 0, so empty input has to count as damaged too, and stops one byte short of the
    // full length, which would be a complete file.
    for (qsizetype cut = 0; cut < whole.size(); ++cut) {
        QByteArray part = whole.left(cut);
        // QBuffer works on the byte array it is given without owning it, so the array is declared
        // first and outlives the buffer.
        QBuffer buffer(&part);
        buffer.open(QIODevice::ReadOnly);
        std::vector<std::unique_ptr<OsmItem>> items;
        ASSERT_EQ(readTourData(buffer, items), TourDataStatus::Damaged) << cut;
        // Only whole records before the cut are kept.
        ASSERT_LE(items.size(), 1u) << cut;
        // The file holds two routes and every cut breaks at least the second, so a survivor can
        // only be the first one, 4711. Early cuts leave none and the loop does nothing.
        for (const auto& item : items) EXPECT_EQ(item->relationId, 4711);
    }
}

TEST(TourData, RoutesWithoutBoxesAreNotWritten) {
    OsmItem kept, dropped;
    kept.relationId = 2;
    kept.type = 17;
    kept.boxes.push_back(BBox2D(P2D(0, 0), P2D(1, 1)));
    kept.box = kept.boxes.front();
    dropped.relationId = 3;
    test::TempDir dir;
    const QString out = QString::fromStdString(dir.file("TourData.dat"));
    // The route without boxes goes first, so the writer has to step over it and carry on, and
    // still report success.
    ASSERT_TRUE(writeTourData(out, {&dropped, &kept}));
    const auto items = readAll(out);
    ASSERT_EQ(items.size(), 1u);
    EXPECT_EQ(items[0]->relationId, 2);
}

TEST(OsmItemText, RouteDescriptionShowsTheDataLiterally) {
    const auto items = readAll(fixture("TourData_two.dat"));
    ASSERT_EQ(items.size(), 2u);
    // The outer bold tags belong to the layout, while the ones inside the name arrive escaped.
    // Five breaks follow the reference here; the second route, with no symbol, places, operator or
    // description to show, keeps four.
    EXPECT_EQ(
        items[0]->infoText(),
        QStringLiteral("Regionaler Radweg <b>\"Glidorfer &lt;b&gt;&amp; Ring\"</b><br>Kürzel: GR<br><br>"
                       "Symbol: rot<br>von Glidorf nach Glidorf<br>Betreiber: Verkehrsverein<br>"
                       "<i>Rund um den Ort</i>"));
    // A one-letter name is not shown; the reference line stays.
    EXPECT_EQ(items[1]->infoText(), QStringLiteral("Wanderweg<br>Kürzel: BW<br><br><br><br>"));
    OsmItem empty;
    // With an id and a type but no texts this still prints as a route, with nothing after the
    // reference label. Typed items without an id, as in the category test, print a count instead.
    empty.relationId = 9;
    empty.type = 16;
    EXPECT_TRUE(empty.infoText().contains(QStringLiteral("Kürzel: <br>")));
}

TEST(OsmItemText, CategoriesRootsAndUnknownTypes) {
    const struct {
        int type;
        const char* kind;
        const char* group;
        const char* icon;
    } cases[] = {
        {14, "Wanderweg", "Lokale / Sonstige Wanderwege", "wanderweg_lokal.png"},
        {15, "Regionaler Wanderweg", "Regionale Wanderwege", "wanderweg_regional.png"},
        {16, "Überregionaler Wanderweg", "Überregionale Wanderwege", "wanderweg_ueberregional.png"},
        {17, "Radweg", "Lokale / sonstige Radwege", "radweg_lokal.png"},
        {18, "Regionaler Radweg", "Regionale Radwege", "radweg_regional.png"},
        {19, "Überregionaler Radweg", "Überregionale Radwege", "radweg_ueberregional.png"},
        {3, "Radweg", "Lokale / sonstige Radwege", "radweg_lokal.png"},
    };
    // The last row, type 3, stands for types outside 14 to 19: it gets the same texts and icon as
    // 17.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.type);
        EXPECT_EQ(OsmItem::kindText(c.type), QString::fromUtf8(c.kind));
        EXPECT_EQ(OsmItem::groupText(c.type), QString::fromUtf8(c.group));
        EXPECT_EQ(OsmItem::iconName(c.type), QString::fromUtf8(c.icon));
    }
    // Roots and categories own their children (as in the route tree).
    auto* hiking = new OsmItem;
    // With no type set, the id tells the roots apart: 1 reads as Wanderwege, while the default id
    // of the other root below reads as Radwege.
    hiking->relationId = 1;
    auto* regional = new OsmItem;
    regional->type = 15;
    auto* local = new OsmItem;
    local->type = 14;
    hiking->addChild(regional);
    hiking->addChild(local);
    for (int i = 0; i < 3; ++i) regional->addChild(new OsmItem);
    EXPECT_EQ(regional->infoText(), QStringLiteral("3 Regionale Wanderwege"));
    EXPECT_EQ(local->infoText(), QStringLiteral("0 Lokale / Sonstige Wanderwege"));
    // A root counts the routes below its categories, 3 + 0, and not its two direct children.
    EXPECT_EQ(hiking->infoText(), QStringLiteral("3 Wanderwege"));
    OsmItem cycling;
    EXPECT_EQ(cycling.infoText(), QStringLiteral("0 Radwege"));
    // This one delete also frees both categories and the three routes, so none of them may be
    // deleted separately or live on the stack.
    delete hiking;
}

TEST(OsmItemRegion, BoxesDecideWhetherARouteRunsThroughARegion) {
    OsmItem route;
    EXPECT_FALSE(route.intersects(BBox2D(P2D(-1e9, -1e9), P2D(1e9, 1e9))));  // no boxes
    // An L of two boxes: their union covers the corner region, they do not.
    route.boxes = {BBox2D(P2D(0, 0), P2D(10, 100)), BBox2D(P2D(0, 0), P2D(100, 10))};
    // Filled in by hand along with the parts. A test against this box alone would wrongly accept
    // the region from (50, 50) to (90, 90), which neither part touches.
    route.box = BBox2D(P2D(0, 0), P2D(100, 100));
    const struct {
        BBox2D region;
        bool hit;
    } cases[] = {
        {BBox2D(P2D(5, 50), P2D(6, 60)), true},
        {BBox2D(P2D(50, 50), P2D(90, 90)), false},        // inside the union only
        {BBox2D(P2D(10 + 5e-7, 50), P2D(20, 60)), true},  // touching within the tolerance
        {BBox2D(P2D(10 + 1e-4, 50), P2D(20, 60)), false},
        {BBox2D(P2D(200, 200), P2D(300, 300)), false},
    };
    // The two near misses start just right of the upright part's edge at x = 10: a gap of 5e-7
    // still counts as a hit and one of 1e-4 does not, so the tolerance has to lie between them.
    for (const auto& c : cases)
        EXPECT_EQ(route.intersects(c.region), c.hit) << c.region.min.x << " " << c.region.min.y;
}

}  // namespace
