// Visibility, picking, detail records and the product switch.
#include <gtest/gtest.h>

#include <QString>

#include "coords/CoordManager.h"
#include "features/Feature.h"
#include "features/FeatureManager.h"
#include "render/streets/StreetDesign.h"
#include "render/streets/StreetShape.h"
#include "tests/features/FeatureFixture.h"

// Each kind of feature has its own switch in the manager. The street type switch is checked
// through two queries, by feature and by type number, and both must follow it.
TEST(FeatureState, Visibility) {
    FeatureManager m(false);
    FeaturePOI poi;
    // The sub type is the key here: the POI's main type is never set, and setPOITypeVisible(7) is
    // still enough to show it.
    poi.setPoiSubType(7);
    FeatureHighway street;
    street.setType(4);
    FeatureCity city;
    FeatureStreetName name;
    FeatureSimpleStreet simple;
    EXPECT_FALSE(m.isFeatureVisible(&poi));
    // Asking about a type that was never set must answer false rather than fail.
    EXPECT_FALSE(m.isStreetTypeVisible(4));  // never touched
    m.setPOITypeVisible(7, true);
    m.setStreetTypeVisible(4, true);
    m.setStreetNamesVisible(true);
    m.setCityNamesVisible(true);
    EXPECT_TRUE(m.isFeatureVisible(&poi));
    EXPECT_TRUE(m.isFeatureVisible(&street));
    EXPECT_TRUE(m.isFeatureVisible(&name));
    EXPECT_TRUE(m.isFeatureVisible(&city));
    EXPECT_FALSE(m.isFeatureVisible(&simple));  // kind 3: never
    EXPECT_TRUE(m.isStreetTypeVisible(4));
    m.setStreetTypeVisible(4, false);
    EXPECT_FALSE(m.isFeatureVisible(&street));
    EXPECT_FALSE(m.isStreetTypeVisible(4));
}

TEST(FeatureState, PickingPOIsAndRouteLabels) {
    FeatureManager m(false);
    CoordManager* coords = CoordManager::instance();
    // The coordinate manager is shared by the whole process, so its origin is saved here and put
    // back at the end. The checks in between are EXPECTs on purpose: a failing ASSERT would return
    // early and leave the origin moved for later tests.
    const P2D saved = coords->origin2D;
    coords->origin2D = P2D(1000, 2000);
    EXPECT_EQ(m.poiAt(0, 0), 0);
    // Hits are stored in grid coordinates with a half size, and queries are local to origin2D.
    // This one covers 5 to 15 on both axes. Without truncation the left border would lie at 5.7
    // and the query (5, 5) would miss.
    m.addPOIHit(1010.7, 2010.2, 5, 1);  // truncated: 1010, 2010
    // This square covers 8 to 18, so (10, 10) lies in both squares and the later hit must win.
    m.addPOIHit(1013, 2013, 5, 2);      // drawn later, on top
    struct Case {
        double x, y;
        int id;
    } cases[] = {{6, 6, 1}, {10, 10, 2}, {5, 5, 1}, {4.9, 10, 0}, {18, 18, 2}, {19, 18, 0}};  // borders hit
    for (const Case& c : cases) EXPECT_EQ(m.poiAt(c.x, c.y), c.id) << c.x << "," << c.y;

    int type = 0, way = 0;
    std::string ref;
    // No route hit is stored yet, so the query reports false.
    EXPECT_FALSE(m.routeRelationAt(0, 0, type, way, ref));
    // In local coordinates the route runs from (0, 0) to (100, 10). The query (50, 5) is its
    // midpoint, while (150, 5) lies past its end.
    m.addRouteHit(RouteHit{P2D(1000, 2000), P2D(1100, 2010), 15, 42, "R1"});
    EXPECT_TRUE(m.routeRelationAt(50, 5, type, way, ref));
    EXPECT_EQ(type, 15);
    EXPECT_EQ(way, 42);
    EXPECT_EQ(ref, "R1");
    EXPECT_FALSE(m.routeRelationAt(150, 5, type, way, ref));
    coords->origin2D = saved;
}

TEST(FeatureRecords, StreetFlags) {
    // The columns a to e are the expected pair values. The third row sets nothing but bit 15 and
    // reads 3 for all five pairs, so 3 is what a pair gives when none of its bits is set. The last
    // row sets bit 4 of flags, and clear2to4 drops to 0.
    struct Case {
        std::uint32_t flags, flags2;
        int a, b, c, clear, d, e;
        char flag15;
    } cases[] = {
        {(1u << 23) | (1u << 24), 0, 2, 3, 3, 1, 3, 3, 'N'},
        {0, 2, 3, 3, 1, 1, 3, 3, 'N'},
        {1u << 15, 0, 3, 3, 3, 1, 3, 3, 'Y'},
        {(1u << 1) | (1u << 4) | (1u << 26), (1u << 3) | (1u << 5) | (1u << 8), 3, 0, 3, 0, 0, 1, 'N'},
    };
    for (const Case& c : cases) {
        FeatureSimpleStreetData d;
        d.decodeFlags(c.flags, c.flags2);
        EXPECT_EQ(d.pairA(), c.a);
        EXPECT_EQ(d.pairB(), c.b);
        EXPECT_EQ(d.pairC(), c.c);
        EXPECT_EQ(d.clear2to4(), c.clear);
        EXPECT_EQ(d.pairD(), c.d);
        EXPECT_EQ(d.pairE(), c.e);
        // Once decoded, a flag reads 'Y' or 'N'. A record that was never decoded gives 0 instead,
        // as the next test checks.
        EXPECT_EQ(d.flag(15), c.flag15);
    }
    // One record is filled again and again, so a kind left over from the previous fill would show:
    // "H" must give 0 although "Bundes" has just given 1.
    FeatureHighwayData h;
    for (auto [text, kind] : {std::pair<const char*, int>{"Bundes", 1}, {"H", 0}, {"R", 2}, {"", 3}, {nullptr, 3}}) {
        h.fill(1, "x", text);
        EXPECT_EQ(h.kind(), kind);
    }
}

// The name lists of both records, the texts of the street details, and
// copies that own their texts.
TEST(FeatureRecords, NamesTextsAndCopies) {
    FeatureStreetNameData names;
    // The hex escape gives one Latin-1 byte, the sharp s. It ends by itself because the following
    // w is no hex digit.
    names.addName("Gro\xDFweg");
    names.addName(nullptr);  // ignored
    names.addName("Ring");
    names.addName("Ring");
    // Duplicates count and the null does not, which leaves the indices 0 to 2 valid. Index 3 and
    // -1 give null instead of reading outside the list.
    EXPECT_EQ(names.nameCount(), 3);
    EXPECT_EQ(names.name(3), nullptr);
    EXPECT_EQ(names.name(-1), nullptr);
    EXPECT_FALSE(names.replaceName(3, "x"));
    EXPECT_FALSE(names.replaceName(0, nullptr));
    EXPECT_TRUE(names.replaceName(0, "Weg"));
    EXPECT_FALSE(names.removeName("ring"));  // byte for byte
    // The list is now Weg, Ring, Ring. Removing by text takes out one entry, which leaves Weg and
    // Ring.
    EXPECT_TRUE(names.removeName("Ring"));   // the first of two
    EXPECT_EQ(names.nameCount(), 2);
    // With two names left, 2 is just past the end. The integer argument selects removal by index,
    // also for the literal 0 below, which is an exact match for int and so is not taken as a null
    // text.
    EXPECT_FALSE(names.removeName(2));
    EXPECT_TRUE(names.removeName(0));
    EXPECT_STREQ(names.name(0), "Ring");

    FeatureSimpleStreetData d;
    // A fresh record has defaults that callers can see: null texts, 8 for value1 and 0 for a flag,
    // which is neither 'Y' nor 'N'.
    EXPECT_EQ(d.text(1), nullptr);
    EXPECT_EQ(d.value1(), 8);
    EXPECT_EQ(d.flag(0), 0);
    // The texts 1 and 6 are the two ends of the valid range. Writing to 7 or 0 is ignored without
    // an error.
    d.setText(1, "eins");
    d.setText(6, "sechs");
    d.setText(7, "nie");  // no such text
    d.setText(0, "nie");
    d.addName("Am Bach");
    d.setPairD(1);
    d.setFlag(22, 'Y');
    EXPECT_STREQ(d.text(1), "eins");
    EXPECT_STREQ(d.text(6), "sechs");
    EXPECT_EQ(d.text(7), nullptr);
    // The original is changed after the copy is made, so a shared buffer would show up in the
    // copy's texts.
    auto* copy = new FeatureSimpleStreetData(d);
    d.setText(1, nullptr);  // cleared
    d.replaceName(0, "Anders");
    EXPECT_EQ(d.text(1), nullptr);
    EXPECT_STREQ(copy->text(1), "eins");
    EXPECT_STREQ(copy->name(0), "Am Bach");
    EXPECT_EQ(copy->pairD(), 1);
    EXPECT_EQ(copy->flag(22), 'Y');
    delete copy;
    // The copy is already deleted here. The text can still be read because the two records do not
    // share its memory.
    EXPECT_STREQ(d.text(6), "sechs");

    // A street copied without a shape says so and stays without one.
    test::FeatureLogCapture log;
    FeatureSimpleStreet street;
    street.setType(7);
    // The new record is handed to the street, and the test does not delete it.
    street.setData(new FeatureSimpleStreetData(d));
    const FeatureSimpleStreet streetCopy(street);
    EXPECT_TRUE(log.has("Street Typ 7 ohne Shape?\n")) << log.text;
    EXPECT_EQ(streetCopy.shape(), nullptr);
    // This has to be an ASSERT because the next lines dereference the record.
    ASSERT_NE(streetCopy.data(), nullptr);
    EXPECT_NE(streetCopy.data(), street.data());
    EXPECT_STREQ(streetCopy.data()->text(6), "sechs");
}

// A POI needs a type other than 0 and a position away from the origin, and a city needs its
// record.
TEST(FeatureRecords, Drawability) {
    FeaturePOI poi;
    poi.setPoiType(1);
    poi.setPoiSubType(2);
    poi.setPosition(0, 0, 0);
    EXPECT_FALSE(poi.isDrawable());  // at the origin
    // One coordinate other than zero is enough to count as a position.
    poi.setPosition(3, 0, 0);
    EXPECT_TRUE(poi.isDrawable());
    poi.setPoiType(0);
    EXPECT_FALSE(poi.isDrawable());
    FeatureCity city;
    city.setPosition(5, 5, 0);
    EXPECT_FALSE(city.isDrawable());  // no record
    // Setting the id and the name gives the city its record. The position alone did not.
    city.setId(4);
    city.setName("Ort");
    EXPECT_TRUE(city.isDrawable());
    EXPECT_EQ(city.data()->featureId(), 4);

    // Copies own their records.
    auto* copy = new FeatureCity(city);
    copy->setName("Anders");
    delete copy;
    EXPECT_EQ(city.data()->name(), "Ort");
    // The range takes in the gaps 0, 5, 6 and 8, for which the factory must return null rather
    // than some default feature.
    for (int kind = 0; kind <= 8; ++kind) {
        std::unique_ptr<Feature> f(createFeature(kind));
        const bool made = kind == 1 || kind == 2 || kind == 3 || kind == 4 || kind == 7;
        ASSERT_EQ(f != nullptr, made) << kind;
        if (f) {
            EXPECT_EQ(f->featureType(), kind);
        }
    }
}

// A highway leaving the cell and coming back is cut into two highways that
// keep its id, type, flags, design and box.
TEST(FeatureRecords, HighwayClippedToACell) {
    // The highway refers to the design by address and must not free it. The design is declared
    // first so that it outlives the highway, and the stretches share the same pointer.
    StreetDesign design;
    FeatureHighway h;
    h.setId(77);
    h.setType(5);
    h.setEnabled(1);
    h.setStoreFlag(Feature::New);
    h.setDesign(&design);
    h.setShape(new StreetShape{{-5, 2}, {5, 2}, {5, 15}, {8, 15}, {8, 2}, {15, 2}});
    h.setBBox(BBox2D(P2D(-5, 2), P2D(15, 15)));
    const BBox2D cell(P2D(0, 0), P2D(10, 10));

    EXPECT_TRUE(h.intersectsBox(cell));
    // The line enters at (0, 2), turns at (5, 2) and leaves at (5, 10). It comes back at (8, 10),
    // turns at (8, 2) and leaves at (10, 2). That makes two stretches of three points, starting at
    // x = 0 and x = 8.
    const auto stretches = h.clipToBox(cell);
    ASSERT_EQ(stretches.size(), 2u);
    const double firstX[] = {0, 8};
    for (size_t i = 0; i < stretches.size(); ++i) {
        const FeatureHighway& p = *stretches[i];
        EXPECT_EQ(p.id(), 77);
        EXPECT_EQ(p.type(), 5);
        EXPECT_EQ(p.enabled(), 1);
        EXPECT_EQ(p.storeFlag(), Feature::New);
        EXPECT_EQ(p.design(), &design);
        EXPECT_EQ(p.bbox().min.x, -5.0);  // the original's box, not the stretch's
        ASSERT_NE(p.shape(), nullptr);
        EXPECT_EQ(p.shape()->pointCount(), 3);
        EXPECT_NEAR(p.shape()->firstPoint().x, firstX[i], 1e-9);
    }
    EXPECT_EQ(h.shape()->pointCount(), 6) << "the original keeps its line";

    const BBox2D away(P2D(100, 100), P2D(110, 110));
    EXPECT_FALSE(h.intersectsBox(away));
    // A line outside the cell and a highway without a shape both give an empty result, so callers
    // need no check beforehand.
    EXPECT_TRUE(h.clipToBox(away).empty());
    EXPECT_TRUE(FeatureHighway().clipToBox(cell).empty());  // no shape
}

TEST(FeatureRecords, NamePositionBlob) {
    FeatureStreetName name;
    name.setSubType(15);
    name.setOsmId(9);
    auto* a = new SimpleNamePosition;
    a->setAnchor(3500000.3, 5400000.5);
    a->setDirection(1, -0.5);
    a->setAlignment(5);
    name.addPosition(a);
    name.addPosition(new SimpleNamePosition);
    name.addPosition(nullptr);
    const std::vector<std::uint8_t> blob = name.positionsToBlob();
    // The blob has 5 fixed bytes and 20 for each position. Two positions make 45 bytes; the null
    // one was not added, otherwise there would be 65.
    ASSERT_EQ(blob.size(), 5u + 20u * 2u);
    FeatureStreetName back;
    back.setSubType(15);
    back.setOsmId(9);
    back.positionsFromBlob(blob.data(), int(blob.size()));
    ASSERT_EQ(back.positionCount(), 2);
    const auto* p = static_cast<const SimpleNamePosition*>(back.position(0));
    // Floats between 2^21 and 2^22 are 0.25 apart, so 3500000.3 becomes 3500000.25. Between 2^22
    // and 2^23 the step is 0.5, and 5400000.5 survives exactly.
    EXPECT_EQ(p->anchor(), P2D(3500000.25, 5400000.5));  // single precision
    EXPECT_EQ(p->direction(), V2D(1, -0.5));
    EXPECT_EQ(p->alignment(), 5);
    // The test never set a sub type or id on the position itself, so both values come from the
    // name.
    EXPECT_EQ(p->subType(), 15);
    EXPECT_EQ(p->osmId(), 9);
    back.positionsFromBlob(blob.data(), 0);  // nothing: the positions stay
    EXPECT_EQ(back.positionCount(), 2);
}

TEST(FeatureManagerSwitch, ReloadTakesOverTheNextProduct) {
    test::TempDir a, b;
    test::putFile(a.path(), "features/features.cfg", "BBOX\n0 0 100 100\nZSCALEFACTOR\n2.5\nDEFLEVEL\n9\n");
    FeatureManager m(false);
    std::string calls;
    // A service may leave hooks empty: this one has no third, the next no first, and reload has to
    // skip them. Service 2 is registered before service 1, yet service 1 is detached first, so the
    // order of registration does not decide the order of calls.
    m.setServiceHooks(2, {[&] { calls += "search-open "; }, [&] { calls += "search-close "; }, {}});
    m.setServiceHooks(1, {{}, [&] { calls += "router-detach "; }, [&] { calls += "router-reload "; }});
    m.setDataFolder(QString::fromStdString(a.path()));
    ASSERT_TRUE(m.readConfig());
    m.setStreetNamesVisible(true);
    m.setStreetTypeVisible(3, true);
    m.setNeedsRedraw(true);
    m.setNeedsRedraw3D(true);

    // b has no features.cfg: nothing opens, no loader, carried values stay.
    m.setDataFolder(QString::fromStdString(b.path()));
    // Reload hides the street names and clears both redraw flags that were set above.
    m.reload();
    EXPECT_EQ(calls, "router-detach search-close router-reload ");
    EXPECT_FALSE(m.isLoaderRunning());
    EXPECT_FALSE(m.streetNamesVisible());
    EXPECT_FALSE(m.needsRedraw() || m.needsRedraw3D());
    EXPECT_TRUE(m.isStreetTypeVisible(3));  // the type map keeps its entries
    FeatureHighway street;
    street.setType(3);
    EXPECT_FALSE(m.isFeatureVisible(&street));  // but the set is empty
    // The scale read from the first folder is carried over, but the default level goes back from 9
    // to 12.
    EXPECT_FLOAT_EQ(m.zScaleFactor(), 2.5f);
    EXPECT_EQ(m.defaultLevel(), 12);
    // The old box of 0 to 100 is gone. An empty box has a huge minimum.
    EXPECT_GT(m.bbox().min.x, 1e300);

    // Back to a: the loader runs again.
    calls.clear();
    m.setDataFolder(QString::fromStdString(a.path()));
    m.reload();
    EXPECT_TRUE(m.isLoaderRunning());
    // The test does not call readConfig again, so the 9 shows that reload reads the configuration
    // itself.
    EXPECT_EQ(m.defaultLevel(), 9);
    EXPECT_EQ(calls, "router-detach search-close router-reload ");  // no database: no opened hook
    // The loader started by reload is still running and is stopped before the test's locals go
    // away.
    m.stopLoader();
}
