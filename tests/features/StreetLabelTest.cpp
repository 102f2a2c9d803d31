// Street and route names: label positions generated along streets, the
// conflict test of two label rectangles (checked against an independent
// polygon overlap test), the "same name" distance, cell keys, and a frame's
// placement through the recording label sink.
#include <gtest/gtest.h>

#include "RecordingLabels.h"
#include "features/Feature.h"
#include "features/FeatureManager.h"
#include "features/FeatureText.h"
#include "features/NamePosition.h"
#include "features/StreetLabels.h"
#include "render/streets/StreetShape.h"

namespace {

// View values, root box and view state of the program's manager for the
// scope; label scale 1 (60 / 60 * 1000 / 1000).
struct LabelScope {
    LabelScope(const BBox2D& root = BBox2D(P2D(0, 0), P2D(67108864.0, 67108864.0))) {
        FeatureManager* m = FeatureManager::instance();
        scale_ = FeatureManager::viewScale();
        zoom_ = FeatureManager::zoomLevel();
        root_ = m->bbox();
        FeatureManager::setViewScale(60.0);
        FeatureManager::setZoomLevel(1000.0);
        m->setBBox(root);
        clearStreetLabels();
    }
    ~LabelScope() {
        FeatureManager* m = FeatureManager::instance();
        FeatureManager::setViewScale(scale_);
        FeatureManager::setZoomLevel(zoom_);
        m->setBBox(root_);
        setViewChanged(false);
        m->clearRouteHits();
        clearStreetLabels();
        FeatureText::instance()->setSize(1.0);
        FeatureText::instance()->setPlateOpacity(0.65);
    }
    // The flag the frame's completeness check leaves.
    static void setViewChanged(bool on) {
        FeatureManager* m = FeatureManager::instance();
        m->setDrawList({});
        if (on) {
            m->setWantedCells({TreeID::root()});  // not drawn yet
            m->checkViewComplete();
        } else {
            m->setWantedCells({});
            m->checkViewComplete();
            m->checkViewComplete();
        }
        m->setWantedCells({});
        ASSERT_EQ(m->viewChanged(), on);
    }
    double scale_, zoom_;
    BBox2D root_;
};

SimpleNamePosition position(double x, double y, double dx, double dy, int alignment = 0) {
    SimpleNamePosition p;
    p.setAnchor(x, y);
    p.setDirection(dx, dy);
    p.setAlignment(alignment);
    p.setLabelSize(80, 10);  // 100 along, 13 across
    return p;
}

TEST(StreetLabels, PositionsGeneratedAlongAStreet) {
    struct Case {
        double length;
        std::vector<double> at;  // distances of the positions
        std::vector<int> alignments;
        std::vector<double> directionX;
    } cases[] = {
        {9, {}, {}, {}},
        {50, {25}, {5}, {40}},
        {200, {0, 200.0 / 3, 400.0 / 3, 200}, {4, 5, 5, 6}, {30, 40, 40, 30}},
        {89, {44.5}, {5}, {40}},
        {90, {0, 90}, {4, 6}, {30, 30}},  // m = 1: only the ends
    };
    for (const Case& c : cases) {
        FeatureSimpleStreet street;
        street.setType(3);
        street.setOsmId(9);
        // Along x from 1000, with a bend that keeps the line straight.
        street.setShape(new StreetShape{{1000, 500}, {1000 + c.length / 2, 500}, {1000 + c.length, 500}});
        FeatureStreetName target;
        street.generateNamePositions(&target);
        ASSERT_EQ(target.positionCount(), int(c.at.size())) << c.length;
        for (size_t i = 0; i < c.at.size(); ++i) {
            const auto* p = static_cast<const SimpleNamePosition*>(target.position(int(i)));
            EXPECT_NEAR(p->anchor().x, 1000 + c.at[i], 1e-9) << c.length << " " << i;
            EXPECT_EQ(p->anchor().y, 500);
            EXPECT_EQ(p->alignment(), c.alignments[i]);
            EXPECT_NEAR(p->direction().x, c.directionX[i], 1e-9) << c.length << " " << i;
            EXPECT_EQ(p->direction().y, 0);
            EXPECT_EQ(p->subType(), 3);
            EXPECT_EQ(p->osmId(), 9);
        }
        if (c.at.size() == 4) {
            const BBox2D middle(P2D(1050, 0), P2D(1150, 1000));
            EXPECT_TRUE(target.anyAnchorIn(middle));
            std::unique_ptr<FeatureStreetName> part = target.clipToBox(middle);
            ASSERT_TRUE(part);
            EXPECT_EQ(part->positionCount(), 2);
            EXPECT_FALSE(target.clipToBox(BBox2D(P2D(0, 0), P2D(10, 10))));
        }
    }
}

TEST(StreetLabels, ConflictOfTwoRectangles) {
    LabelScope scope;
    // A: from (100, 100) along x, enlarged to x 95..205, y 99.35..113.65.
    // Expected results from a polygon overlap test (edge crossings and
    // corners inside) of the same enlarged rectangles.
    struct Case {
        const char* what;
        SimpleNamePosition other;
        const char* otherText;
        bool conflict;
    } cases[] = {
        {"overlapping", position(150, 105, 1, 0), "B", true},
        {"far away", position(300, 100, 1, 0), "B", false},
        {"touching edges", position(210, 102, 1, 0), "B", false},
        {"one unit in", position(209, 102, 1, 0), "B", true},
        {"diagonal across", position(120, 80, 1, 1), "B", true},
        {"diagonal, boxes meet but not the rectangles", position(240, 100, -1, 1), "B", false},
        {"diagonal over the corner", position(236, 100, -1, 1), "B", true},
        {"same name within sixteen times", position(600, 100, 1, 0), "A", true},
        {"same name beyond", position(1100, 100, 1, 0), "A", false},
    };
    for (Case& c : cases) {
        for (bool swapped : {false, true}) {
            SimpleNamePosition a = position(100, 100, 1, 0);
            SimpleNamePosition b = c.other;
            const bool got =
                swapped ? b.intersects(c.otherText, &a, "A") : a.intersects("A", &b, c.otherText);
            if (std::string(c.otherText) == "A" && swapped)
                continue;  // the rule scales the placed label only
            EXPECT_EQ(got, c.conflict) << c.what << (swapped ? " (swapped)" : "");
        }
    }
    SimpleNamePosition a = position(100, 100, 1, 0);
    EXPECT_TRUE(a.intersects(nullptr, &cases[1].other, "B"));  // a missing text conflicts
    EXPECT_TRUE(a.intersects("A", nullptr, "B"));
}

TEST(StreetLabels, LabelsInCellsNotNestedNeverConflict) {
    // One unit per level-16 cell: the labels lie in the level-8 cells (0, 0)
    // and (1, 0).
    LabelScope scope(BBox2D(P2D(0, 0), P2D(65536, 65536)));
    SimpleNamePosition a = position(100, 100, 1, 0), b = position(300, 100, 1, 0);
    EXPECT_FALSE(b.intersects("A", &a, "A"));
    EXPECT_EQ(a.cellKey(), (LabelCellKey{0, 0, 8}));
    EXPECT_EQ(b.cellKey(), (LabelCellKey{1, 0, 8}));
    // A label over both cells holds them: it conflicts again.
    SimpleNamePosition c = position(200, 100, 1, 0);
    EXPECT_TRUE(c.intersects("A", &a, "A"));

    struct KeyCase {
        P2D p;
        int level;
        LabelCellKey key;
    } keys[] = {{P2D(300.5, 70000), 16, {0, 0, 0}},  // outside
                {P2D(300.5, 700.2), 16, {300, 700, 16}},
                {P2D(300.5, 700.2), 8, {1, 2, 8}},
                {P2D(300.5, 700.2), -1, {0, 0, 0}}};
    for (const KeyCase& k : keys)
        EXPECT_EQ(LabelCellKey::of(k.p, k.level, BBox2D(P2D(0, 0), P2D(65536, 65536))), k.key) << k.level;
    EXPECT_EQ(LabelCellKey::common({300, 700, 16}, {1, 2, 8}), (LabelCellKey{1, 2, 8}));
    EXPECT_EQ(LabelCellKey::common({300, 700, 16}, {301, 700, 16}), (LabelCellKey{150, 350, 15}));
}

FeatureStreetName* streetName(int subType, int osmId, const char* name, std::initializer_list<P2D> anchors) {
    auto* f = new FeatureStreetName;
    f->setSubType(subType);
    f->setOsmId(osmId);
    auto* names = new FeatureStreetNameData;
    names->addName(name);
    f->setData(names);
    for (const P2D& a : anchors) {
        auto* p = new SimpleNamePosition;
        p->setAnchor(a.x, a.y);
        p->setDirection(1, 0);
        p->setSubType(subType);
        p->setOsmId(osmId);
        f->addPosition(p);
    }
    return f;
}

TEST(StreetLabels, FramePlacementEndsFirstAndRedrawn) {
    LabelScope scope;
    test::RecordingLabels rec;
    FeatureManager* m = FeatureManager::instance();
    for (int t : {1, 14}) m->setStreetTypeVisible(t, true);
    m->setViewBox(BBox2D(P2D(0, 0), P2D(100000, 100000)));

    std::vector<std::unique_ptr<FeatureStreetName>> features;
    features.emplace_back(streetName(1, 0, "Ring", {{1000, 1000}, {4000, 1000}, {7000, 1000}}));
    features.emplace_back(streetName(1, 0, "Weg", {{1000, 4000}, {4000, 4000}}));
    features.emplace_back(streetName(1, 0, "Aus", {{200000, 0}}));     // outside the view
    features.emplace_back(streetName(1, 0, "X", {{9000, 9000}}));      // name too short
    features.emplace_back(streetName(1, 0, "Gasse", {{1010, 1002}}));  // over Ring's start
    features.emplace_back(streetName(14, 77, "R5", {{20000, 20000}}));

    LabelScope::setViewChanged(false);
    for (auto& f : features) EXPECT_TRUE(f->draw(false));
    EXPECT_EQ(queuedStreetLabelCount(), 0);  // nothing without a view change

    LabelScope::setViewChanged(true);
    for (auto& f : features) EXPECT_TRUE(f->draw(false));
    EXPECT_TRUE(features[0]->draw(true));  // the 3D pass queues nothing
    EXPECT_EQ(queuedStreetLabelCount(), 7);
    // Measured at size 10: 100 per character, 120 high; at scale 1 a tenth.
    EXPECT_DOUBLE_EQ(features[0]->labelWidth(), 40.0);
    EXPECT_DOUBLE_EQ(features[0]->labelHeight(), 12.0);
    placeStreetNameLabels();
    EXPECT_EQ(queuedStreetLabelCount(), 0);

    // Front of the queue: the ends of the later features first, the last
    // position before the first; the middle positions behind them in order.
    // Ring's start lies under Gasse and is refused.
    const std::vector<std::pair<QString, P2D>> expected = {
        {"R5", P2D(20000, 20000)}, {"Gasse", P2D(1010, 1002)}, {"Weg", P2D(4000, 4000)},
        {"Weg", P2D(1000, 4000)},  {"Ring", P2D(7000, 1000)},  {"Ring", P2D(4000, 1000)},
    };
    auto check = [&](const char* when) {
        ASSERT_EQ(rec.labels.size(), expected.size()) << when;
        for (size_t i = 0; i < expected.size(); ++i) {
            EXPECT_EQ(rec.labels[i].text, expected[i].first) << when << " " << i;
            EXPECT_EQ(P2D(rec.labels[i].x, rec.labels[i].y), expected[i].second) << when << " " << i;
            EXPECT_DOUBLE_EQ(rec.labels[i].size, 18.0);
        }
    };
    check("placed");
    EXPECT_EQ(placedStreetLabelCount(), 6);
    // The route name: style 1 on its design's plate, opacity 0.7.
    EXPECT_EQ(rec.labels[0].frameCount, 1);
    EXPECT_EQ(rec.labels[0].backColour, QColor(255, 128, 26, 179));
    EXPECT_EQ(rec.labels[1].frameCount, 0);
    EXPECT_EQ(rec.labels[1].backColour, QColor(255, 255, 255, 179));
    EXPECT_EQ(rec.labels[1].textColour, QColor(0, 0, 0, 255));
    // ... and its hit: the enlarged rectangle from (19998.75, 19999.22).
    int type = 0, way = 0;
    std::string ref;
    EXPECT_TRUE(m->routeRelationAt(20010, 20008, type, way, ref));
    EXPECT_EQ(type, 14);
    EXPECT_EQ(way, 77);
    EXPECT_EQ(ref, "R5");
    EXPECT_FALSE(m->routeRelationAt(20040, 20008, type, way, ref));

    // Without view change the same labels are drawn again where they were.
    rec.labels.clear();
    LabelScope::setViewChanged(false);
    for (auto& f : features) f->draw(false);
    placeStreetNameLabels();
    check("redrawn");

    // A hidden subtype draws nothing but stays placed.
    m->setStreetTypeVisible(14, false);
    rec.labels.clear();
    placeStreetNameLabels();
    EXPECT_EQ(rec.labels.size(), 5u);
    EXPECT_EQ(placedStreetLabelCount(), 6);
}

}  // namespace
