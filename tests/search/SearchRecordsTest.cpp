// The result holders: duplicate removal of places, house-number placement
// by parity and interpolation, the area filter and fixed text fields.
#include <gtest/gtest.h>

#include <cstring>

#include "coords/CoordManager.h"
#include "search/SearchRecords.h"

namespace {

// Of five adds four stay: a twin must agree in name, postcode and position, so one differing field
// is enough to keep a row.
TEST(SearchRecords, AddUniqueDropsNearbyTwins) {
    SearchResultListV6 list;
    SearchResultV6 a;
    a.name = "Musterstadt";
    a.postcode = 12345;
    a.x = 9.0;
    a.y = 48.0;
    list.addUnique(a);
    SearchResultV6 b = a;
    b.x += 0.00005;  // closer than 0.0001: the same place
    list.addUnique(b);
    EXPECT_EQ(list.items.size(), 1u);
    // 0.0002 is past the tolerance, so this row stays; the two after it return to the first
    // position and differ only in postcode or in the case of a letter.
    b.x = a.x + 0.0002;
    list.addUnique(b);
    SearchResultV6 c = a;
    c.postcode = 12346;
    list.addUnique(c);
    SearchResultV6 d = a;
    d.name = "musterstadt";
    list.addUnique(d);
    EXPECT_EQ(list.items.size(), 4u);
}

// The coordinate settings live in one object shared by the whole process, so each case sets zone 3
// with a zero origin and puts the old state back afterwards.
class StreetItems : public testing::Test {
protected:
    void SetUp() override {
        // A copy by value, not the pointer: the pointer would show the changed settings at the
        // end.
        saved_ = *CoordManager::instance();
        CoordManager::instance()->system2D = csGK;
        CoordManager::instance()->zone2D = 3;
        CoordManager::instance()->origin2D = P2D(0, 0);
    }
    void TearDown() override { *CoordManager::instance() = saved_; }

    // Left 1-9, right 2-10, a straight shape 100 m to the east.
    void fill(StreetSearchResult& r) {
        r.addStreetName(7, "Hauptstr.");
        r.addArea(1, 40, "Musterstadt");
        // Numbers 1-9 and 2-10 belong to segment 100 and street name 7. Of its areas 40 and 41
        // only 40 has a name, which is also the one expected for a number on the right.
        r.addSegment(100, 7, 1, 9, 2, 10, 40, 41, 9.1, 48.1, 12345, 12345, 0);
        // The shape is attached by segment id, so the segment has to be added first.
        r.setSegmentShape(100, std::make_unique<StreetShape>(
                                   std::initializer_list<P2D>{P2D(3500000, 5400000), P2D(3500100, 5400000)}));
    }
    CoordManager saved_;
};

// The share is (number - first + 1) / (last - first + 2): for 6 in 2..10 that is 5 / 10, which
// keeps the end numbers off the ends of the line.
TEST_F(StreetItems, EvenNumberLiesOnTheRightSideAtItsShare) {
    StreetSearchResult r;
    fill(r);
    r.buildItems(6, nullptr);
    ASSERT_EQ(r.count(), 1);
    const StreetResultItem* item = r.at(0);
    // Right side 2..10: target = 100 * 5 / 10 = 50 m, 10 m to the right of
    // an eastward line is 10 m south.
    const P2D expected = CoordManager::instance()->convertSystemToGeo(3500050, 5399990, csGK, 3);
    EXPECT_NEAR(item->x, expected.x, 1e-9);
    EXPECT_NEAR(item->y, expected.y, 1e-9);
    EXPECT_STREQ(item->houseText, "6");
    EXPECT_STREQ(item->name, "Hauptstr.");
    EXPECT_STREQ(item->placeName, "Musterstadt");
    EXPECT_STREQ(item->postcodeText, "12345");
    EXPECT_EQ(item->houseNumber, 6);
    ASSERT_TRUE(item->shape);
    EXPECT_EQ(item->shape->pointCount(), 2);
    // Building uses up the lists, so what an item shows must not depend on them any more.
    EXPECT_TRUE(r.segments.empty());
    EXPECT_TRUE(r.streetNames.empty());
}

// Parity picks the side, and 3 in 1..9 gives 3 / 10. Number 11 is beyond both ranges and yields no
// item; it is not moved to the nearest end.
TEST_F(StreetItems, OddNumberLeftSideAndOutOfRange) {
    StreetSearchResult r;
    fill(r);
    r.buildItems(3, nullptr);
    ASSERT_EQ(r.count(), 1);
    // Left 1..9: target = 100 * 3 / 10 = 30 m, 10 m north.
    const P2D expected = CoordManager::instance()->convertSystemToGeo(3500030, 5400010, csGK, 3);
    EXPECT_NEAR(r.at(0)->x, expected.x, 1e-9);
    EXPECT_NEAR(r.at(0)->y, expected.y, 1e-9);

    StreetSearchResult none;
    fill(none);
    none.buildItems(11, nullptr);
    EXPECT_EQ(none.count(), 0);
}

TEST_F(StreetItems, NoNumberGivesRangesAtTheSegment) {
    StreetSearchResult r;
    fill(r);
    // A range of 0 to 0 means no numbers on that side, so the text is "4-8" without a slash; two
    // different postcodes are both shown.
    r.addSegment(101, 7, 0, 0, 4, 8, 40, 40, 9.2, 48.2, 12345, 12346, 0);
    r.addSegment(100, 7, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0);  // known id: ignored
    // With -1 no number is asked for: each segment becomes one item at its own stored position,
    // even where it has a shape.
    r.buildItems(-1, nullptr);
    ASSERT_EQ(r.count(), 2);
    EXPECT_STREQ(r.at(0)->houseText, "1-9/2-10");
    EXPECT_DOUBLE_EQ(r.at(0)->x, 9.1);
    EXPECT_DOUBLE_EQ(r.at(0)->y, 48.1);
    EXPECT_STREQ(r.at(1)->houseText, "4-8");
    EXPECT_STREQ(r.at(1)->postcodeText, "12345/12346");
    EXPECT_EQ(r.at(2), nullptr);
}

// The items read their names after the lists are dropped: many names (more
// text than one block of the holder) keep their texts, items of one name or
// area share it, and a street name of 255 bytes shows its first 254.
TEST(SearchRecords, ItemTextsOutliveTheLists) {
    StreetSearchResult r;
    const std::string full(255, 'x');
    r.addStreetName(2, full.c_str());
    r.addSegment(1, 2, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0);
    const int n = 3000;
    // Each name is 95 to 98 bytes long, so 3000 of them come to more than 280,000 bytes.
    auto nameOf = [](int i) { return "Weg " + std::to_string(i) + std::string(90, char('a' + i % 26)); };
    for (int i = 0; i < n; ++i) {
        r.addStreetName(10 + i, nameOf(i).c_str());
        // Only the ids 50 to 52 occur, each added a thousand times, so repeated adds must not
        // disturb the texts.
        r.addArea(0, 50 + i % 3, ("Ort " + std::to_string(i % 3)).c_str());
        r.addSegment(100 + 2 * i, 10 + i, 0, 0, 0, 0, 50 + i % 3, 0, 0, 0, 1, 1, 0);
        r.addSegment(101 + 2 * i, 10 + i, 0, 0, 0, 0, 50 + i % 3, 0, 0, 0, 1, 1, 0);
    }
    r.buildItems(-1, nullptr);
    ASSERT_EQ(r.count(), 1 + 2 * n);
    EXPECT_TRUE(r.streetNames.empty() && r.areas.empty());
    EXPECT_EQ(std::string(r.at(0)->name), full.substr(0, 254));
    for (int i = 0; i < n; ++i) {
        // Item 0 is the long name, so the two segments of street i are items 1 + 2i and 2 + 2i.
        const StreetResultItem* a = r.at(1 + 2 * i);
        const StreetResultItem* b = r.at(2 + 2 * i);
        ASSERT_EQ(a->name, nameOf(i)) << i;
        EXPECT_EQ(a->placeName, "Ort " + std::to_string(i % 3)) << i;
        // Two character pointers are compared here, so this checks that the text is shared, not
        // merely equal.
        EXPECT_EQ(a->name, b->name);
        EXPECT_EQ(a->placeName, b->placeName);
        EXPECT_EQ(a->shape, nullptr);
    }
}

// The id lists drop repeats and keep the order of first sight. Segment 5 with areas 1 and 2 gives
// "2,1", the second argument first; segment 6 adds nothing and segment 7 adds 3.
TEST(SearchRecords, SegmentListsAndSideCodes) {
    StreetSearchResult r;
    r.addSegment(5, 70, 0, 0, 0, 0, 1, 2, 0, 0, 0, 0, (1 << 23) | (1 << 26));
    r.addSegment(6, 71, 0, 0, 0, 0, 2, 2, 0, 0, 0, 0, (1 << 24));
    r.addSegment(7, 70, 0, 0, 0, 0, 3, 1, 0, 0, 0, 0, 0);
    EXPECT_EQ(r.segmentIdList(), "5,6,7");
    EXPECT_EQ(r.segmentAreaIdList(), "2,1,3");
    EXPECT_EQ(r.segmentNameIdList(), "70,71");
    EXPECT_EQ(r.segments[0].leftSideCode, 2);
    EXPECT_EQ(r.segments[0].rightSideCode, 0);
    EXPECT_EQ(r.segments[1].leftSideCode, 0);
    EXPECT_EQ(r.segments[1].rightSideCode, 3);
    // A name id of 0 or a null text adds no entry.
    r.addStreetName(0, "x");
    r.addStreetName(9, nullptr);
    EXPECT_EQ(r.nameIdList(), "");
}

// Texts that are too long are cut, not refused: 254 characters for the name, 79 for the place, 14
// for the postcode and 19 for the house numbers.
TEST(SearchRecords, FixedFieldsKeepTheirTerminator) {
    StreetSearchResult r;
    const std::string longName(1000, 'a');
    r.addItem(1, 0, 0, "123456789012345678", longName.c_str(), longName.c_str(), "1-9/2-10/12-20/22-30", 1);
    EXPECT_EQ(std::strlen(r.at(0)->name), 254u);
    EXPECT_EQ(std::strlen(r.at(0)->placeName), 79u);
    EXPECT_STREQ(r.at(0)->postcodeText, "12345678901234");
    EXPECT_STREQ(r.at(0)->houseText, "1-9/2-10/12-20/22-3");
}

// Items share one position unless told otherwise, so type and area alone decide which are twins.
void mark(PlaceSearchResult& r, const char* name, int typeCode, int areaId, double x = 9.0, double y = 48.0) {
    SearchMark& m = r.addItem(name);
    m.typeCode = typeCode;
    m.areaId = areaId;
    m.x = x;
    m.y = y;
}

// Five items become three: of the three in area 10 the first, of type 5, remains, then the one in
// area 11 and the one without an area entry.
TEST(SearchRecords, FilterNamesAreasAndDropsDuplicatePlaces) {
    PlaceSearchResult r;
    mark(r, "Musterstadt", 5, 10);
    mark(r, "Musterstadt", 4, 10);     // a twin of the place above
    mark(r, "Musterstadt", 5, 10);     // the later of two type-5 twins goes
    mark(r, "Musterstadt", 4, 11);     // another postcode: stays
    mark(r, "Bäckerei", 2, 99);         // no area entry: no place text
    r.addArea(1, 10, QStringLiteral("Kreis A"));
    r.addArea(2, 11, QStringLiteral("Kreis B"));
    r.addPostcode(10, 12345);
    r.addPostcode(11, 12399);
    EXPECT_EQ(r.areaIdList(), "10,11");
    // Unlike the list of areas, this one has an entry per item, repeats included.
    EXPECT_EQ(r.itemAreaIdList(), "10,10,10,11,99");
    r.applyFilter(nullptr);
    ASSERT_EQ(r.count(), 3);
    EXPECT_EQ(r.at(0)->placeText, QStringLiteral("Kreis A"));
    EXPECT_EQ(r.at(0)->postcodeText(), QStringLiteral("12345"));
    EXPECT_EQ(r.at(1)->postcodeText(), QStringLiteral("12399"));
    EXPECT_TRUE(r.at(2)->placeText.isEmpty());
    // The names are the holder's, moved items still point at them.
    EXPECT_STREQ(r.at(1)->name, "Musterstadt");
    EXPECT_STREQ(r.at(2)->name, "Bäckerei");
    // The filter empties both lists once the texts are set, so the id lists above have to be read
    // before it runs.
    EXPECT_TRUE(r.areas.empty());
    EXPECT_TRUE(r.postcodes.empty());
}

// Only "b" goes: its x of 10.5 is beyond the box's edge at 9.6. The others keep their order, and
// having no area entry does not remove them.
TEST(SearchRecords, KeepInsideAndExtentFilter) {
    PlaceSearchResult r;
    mark(r, "a", 2, 0, 9.0, 48.0);
    mark(r, "b", 2, 0, 10.5, 48.0);
    mark(r, "c", 2, 0, 9.5, 48.5);
    SearchParameters p;
    p.mode = 2;
    p.area = BBox2D(P2D(8.9, 47.9), P2D(9.6, 48.6));
    r.applyFilter(&p);
    ASSERT_EQ(r.count(), 2);
    EXPECT_EQ(r.at(0)->nameText(), QStringLiteral("a"));
    EXPECT_EQ(r.at(1)->nameText(), QStringLiteral("c"));
}

}  // namespace
