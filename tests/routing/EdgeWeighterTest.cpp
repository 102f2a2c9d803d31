/*
 * Runs chains of edge weighters over small hand-made edges and compares the costs with figures
 * worked out by hand. A holder passes one cost by reference through its weighters in the order
 * they were added, so each works on what the previous one left, and a false return ends the chain.
 * One test has the chain built from a parameter table; that step also tells the loader which
 * columns to read and which values to leave out, so it comes before the edges are loaded.
 */
#include <gtest/gtest.h>

#include <functional>

#include "routing/EdgeWeighter.h"
#include "tests/routing/GraphFixture.h"

namespace {

// A 2 km street of type 6 climbing 50 forward, none backward.
GraphEdge sampleEdge() {
    GraphEdge e;
    e.id = 1;
    e.length = 2.0;
    e.gainForward = 50;
    e.gainBackward = 0;
    e.type = 6;
    // "Z" is present with the value 0 and "X" is absent, so the cases below can tell the two
    // apart.
    e.properties = {{"A", 1}, {"F", 3}, {"Z", 0}};
    return e;
}

// Returns the weighter it was given, so that rules can be added inside a call to add. The
// both-ways weighter fits too, as it derives from PropertyEdgeWeighter.
PropertyEdgeWeighter* rules(PropertyEdgeWeighter* w, std::initializer_list<std::pair<int, double>> list) {
    for (const auto& [v, f] : list) w->addRule(v, f);
    return w;
}

class Forbid : public EdgeWeighter {
public:
    bool weight(const GraphEdge&, double&, bool) override { return false; }
};
// Counts its calls in the caller's variable, which must outlive it, and leaves the cost alone.
class Count : public EdgeWeighter {
public:
    explicit Count(int& calls) : calls_(calls) {}
    bool weight(const GraphEdge&, double&, bool) override { return ++calls_, true; }
    int& calls_;
};

}  // namespace

TEST(EdgeWeighter, ChainsAsATable) {
    struct Case {
        const char* what;
        std::function<void(EdgeWeighterHolder&)> build;
        double forward, backward;
    };
    const Case cases[] = {
        {"empty chain", [](EdgeWeighterHolder&) {}, 2, 2},
        {"height gain / 10", [](EdgeWeighterHolder& h) { h.add(new HeightEdgeWeighter); }, 7, 2},
        {"type factor after the height",
         [](EdgeWeighterHolder& h) {
             // Forward 2 + 50 / 10 = 7, then doubled to 14; with the factor first it would be 2 *
             // 2 + 5 = 9, so the case pins the order.
             h.add(new HeightEdgeWeighter);
             h.add(rules(new PropertyEdgeWeighter("Typ"), {{6, 2}}));
         },
         14, 4},
        {"two rules of one value multiply",
         [](EdgeWeighterHolder& h) {
             // 2 * 2 * 3 = 12; the rule for 5 does not match type 6.
             h.add(rules(new PropertyEdgeWeighter("Typ"), {{6, 2}, {5, 7}, {6, 3}}));
         },
         12, 12},
        {"property rule",
         [](EdgeWeighterHolder& h) {
             h.add(rules(new PropertyEdgeWeighter("A"), {{1, 1.5}}));
         },
         3, 3},
        {"missing property",
         [](EdgeWeighterHolder& h) {
             // A missing property does not count as 0, otherwise the cost would be 10.
             h.add(rules(new PropertyEdgeWeighter("X"), {{0, 5}}));
         },
         2, 2},
        {"property value 0 is a value",
         [](EdgeWeighterHolder& h) {
             h.add(rules(new PropertyEdgeWeighter("Z"), {{0, 5}}));
         },
         10, 10},
        {"both ways",
         [](EdgeWeighterHolder& h) {
             // Forward reads "A", whose 1 gives 2 * 2 = 4; backward reads "F", whose 3 gives 2 * 4
             // = 8.
             h.add(rules(new BidirectionalPropertyEdgeWeighter("A", "F"), {{1, 2}, {3, 4}}));
         },
         4, 8},
        {"both ways, one column 0",
         [](EdgeWeighterHolder& h) {
             // A 0 in one column switches off both directions, although "A" has a rule that would
             // make forward 4.
             h.add(rules(new BidirectionalPropertyEdgeWeighter("A", "Z"), {{0, 5}, {1, 2}}));
         },
         2, 2},
        {"both ways, one column missing",
         [](EdgeWeighterHolder& h) {
             h.add(rules(new BidirectionalPropertyEdgeWeighter("A", "X"), {{1, 2}}));
         },
         2, 2},
    };
    for (const Case& c : cases) {
        EdgeWeighterHolder holder;
        c.build(holder);
        // weight changes the cost in place, so each direction starts from its own 2.
        double forward = 2.0, backward = 2.0;
        EXPECT_TRUE(holder.weight(sampleEdge(), forward, true)) << c.what;
        EXPECT_TRUE(holder.weight(sampleEdge(), backward, false)) << c.what;
        EXPECT_DOUBLE_EQ(forward, c.forward) << c.what;
        EXPECT_DOUBLE_EQ(backward, c.backward) << c.what;
    }
    // A gain of 55 adds 5.5, not 5.
    GraphEdge e = sampleEdge();
    e.gainForward = 55;
    double cost = 0;
    HeightEdgeWeighter().weight(e, cost, true);
    EXPECT_DOUBLE_EQ(cost, 5.5);
}

// The first counter runs and the one behind Forbid does not; a count of 2 would mean the chain
// went on after the refusal.
TEST(EdgeWeighter, AForbiddenEdgeStopsTheChain) {
    int calls = 0;
    EdgeWeighterHolder holder;
    holder.add(new Count(calls));
    holder.add(new Forbid);
    holder.add(new Count(calls));
    double cost = 1;
    EXPECT_FALSE(holder.weight(sampleEdge(), cost, true));
    EXPECT_EQ(calls, 1);
}

TEST(EdgeWeighter, ChainFromTheChosenParameters) {
    test::GraphDb db({"Steil", "Steil_b", "Zwei", "Extra"});
    db.add({{1, 100, 100}, {2, 1100, 100}, {3, 2100, 100}, {4, 1100, 1100}},
           {{1, 1, 2, {}, 6, 0, 0, 0, 0, {{"Zwei", 1}, {"Extra", 9}}},
            {2, 2, 3, {}, 6, 0, 0, 0, 0, {{"Zwei", 5}, {"Steil", 20}, {"Steil_b", 10}}},
            {3, 2, 4, {}, 6, 0, 0, 0, 0, {{"Zwei", 2}}}});
    db.addParameters({
        {1, "Typ", "enum", "", "", "3|a|b;9|c|d", 0, "|6=2|12|;||1|", 1},
        {2, "Steil|Steil_b", "enum2", "", "", "10|a|b;20|c|d", 0, "|20=3||;|||", 1},
        {3, "Zwei|Extra", "enum", "", "", "1|a|b;2|c|d", 0, "|1=1.5|5|;|||", 1},
        {4, "Licht", "bit", "", "", "", 0, "", 1},
    });
    DBLoader loader;
    loader.open(db.connection(), false, "");
    loader.setDataBox(test::GraphDb::box());
    loader.setLevel(test::GraphDb::kLevel);

    EdgeWeighterHolder holder;
    // Height and "Typ" come first without being chosen. "Licht" has no factors, "Unbekannt" is not
    // in the table and "Steil" does not list 30, so only the first "Steil" and "Zwei" add
    // weighters.
    buildWeighterChain(holder, loader, true, 3,
                       {{"Steil", 10}, {"Zwei", 1}, {"Licht", 1}, {"Unbekannt", 1}, {"Steil", 30}});
    ASSERT_EQ(holder.count(), 4);
    EXPECT_NE(dynamic_cast<HeightEdgeWeighter*>(holder.at(0)), nullptr);
    auto* typ = dynamic_cast<PropertyEdgeWeighter*>(holder.at(1));
    ASSERT_NE(typ, nullptr);
    EXPECT_EQ(typ->column(), "Typ");
    EXPECT_NE(dynamic_cast<BidirectionalPropertyEdgeWeighter*>(holder.at(2)), nullptr);
    auto* zwei = dynamic_cast<PropertyEdgeWeighter*>(holder.at(3));
    ASSERT_NE(zwei, nullptr);
    // The cast to PropertyEdgeWeighter also succeeds for the both-ways class, so that one is ruled
    // out separately.
    EXPECT_EQ(dynamic_cast<BidirectionalPropertyEdgeWeighter*>(zwei), nullptr);
    EXPECT_EQ(zwei->column(), "Zwei");

    // The loader reads the weighted columns (of "Zwei|Extra" only the first)
    // and leaves out the excluded value 5 of "Zwei".
    std::int32_t queries = 0;
    // Three streets meet at node 2; edge 2 drops out because its "Zwei" is 5.
    const std::vector<GraphEdge> out = loader.outgoingEdges(2, queries);
    ASSERT_EQ(out.size(), 2u);
    EXPECT_EQ(out[0].id, 1);
    EXPECT_EQ(out[1].id, 3);
    EXPECT_EQ(out[0].properties.count("Zwei"), 1u);
    EXPECT_EQ(out[0].properties.count("Extra"), 0u);
    EXPECT_EQ(out[0].properties.count("Steil_b"), 1u);
    // Edge 1: type 6 doubles, "Zwei" 1 gives 1.5: 1 km -> 3.
    double cost = out[0].length;
    EXPECT_TRUE(holder.weight(out[0], cost, true));
    EXPECT_DOUBLE_EQ(cost, 3.0);

    // A value the table does not list adds no weighter and no exclusion.
    EdgeWeighterHolder plain;
    // The same loader is used again: all three edges return below, so building a chain replaces
    // the exclusions of the one before.
    buildWeighterChain(plain, loader, false, 5, {{"Zwei", 7}});
    EXPECT_EQ(plain.count(), 0);
    EXPECT_EQ(loader.outgoingEdges(2, queries).size(), 3u);
}

// A chain whose weighters change no cost may be left out by the search.
TEST(EdgeWeighter, ChainsThatKeepTheCosts) {
    struct Case {
        const char* what;
        std::function<void(EdgeWeighterHolder&)> fill;
        bool keeps;
    };
    const Case cases[] = {
        {"empty", [](EdgeWeighterHolder&) {}, true},
        {"street type without rules", [](EdgeWeighterHolder& h) { h.add(new PropertyEdgeWeighter("Typ")); },
         true},
        {"factors of 1 both ways",
         [](EdgeWeighterHolder& h) {
             auto* w = new BidirectionalPropertyEdgeWeighter("A", "B");
             w->addRule(3, 1.0);
             h.add(w);
         },
         true},
        {"a factor of 2",
         [](EdgeWeighterHolder& h) {
             // One factor other than 1 is enough, even beside a rule that changes nothing.
             auto* w = new PropertyEdgeWeighter("Typ");
             w->addRule(3, 1.0);
             w->addRule(6, 2.0);
             h.add(w);
         },
         false},
        {"height", [](EdgeWeighterHolder& h) { h.add(new HeightEdgeWeighter); }, false},
        {"one that forbids", [](EdgeWeighterHolder& h) { h.add(new Forbid); }, false},
    };
    for (const Case& c : cases) {
        EdgeWeighterHolder holder;
        c.fill(holder);
        EXPECT_EQ(holder.keepsCosts(), c.keeps) << c.what;
    }
}
