// The ribbon's routing record: the parameters it writes for each profile and
// difficulty (values worked out by hand from the profile table), reading a
// record back from a routed line, and the check of the road network.
#include <gtest/gtest.h>

#include <map>
#include <string>

#include "LCGeoObj/Path.h"
#include "features/FeatureManager.h"
#include "routing/RoutingEngine.h"
#include "routing/RoutingOptions.h"

#include "tests/routing/EngineFixture.h"

namespace {

using Params = std::map<std::string, std::int32_t>;

// One row serves all four difficulties: own holds just the entries that depend on the profile, and
// the test adds those that follow the difficulty and the switches.
struct ProfileCase {
    int profile;
    Params own;  // the profile's own parameters
    double weight;
    int onlineType;  // -1: left as it was
};

// One engine goes through all 28 combinations of profile and difficulty, so each applyTo meets the
// parameters of the combination before it and has to leave none of them behind.
TEST(RoutingOptions, ApplyToWritesEachProfileAndDifficulty) {
    const ProfileCase cases[] = {
        {1, {{"Typ", 9}, {"PartOfWW", 1}, {"Streckenbeschaffenheit", 0}}, 1.0, -1},
        {2, {{"Typ", 3}, {"PartOfWW", 0}, {"Streckenbeschaffenheit", 20}}, 1.3, -1},
        {3, {{"Typ", 3}, {"PartOfWW", 0}, {"Streckenbeschaffenheit", 10}}, 1.3, -1},
        {4, {{"Typ", 3}, {"PartOfWW", 0}, {"Streckenbeschaffenheit", 30}}, 1.3, -1},
        {5, {{"OnlineType", 3}}, 1.3, 2},
        {6, {{"OnlineType", 2}}, 1.3, 1},
        {7, {{"OnlineType", 1}}, 1.3, 0},
    };
    // Indexed by difficulty: the steps are uneven, 3 is written as 40, not 30.
    const std::int32_t difficultyValue[4] = {0, 10, 20, 40};
    FeatureManager features(false);
    RoutingEngine engine(&features);
    for (const ProfileCase& c : cases) {
        for (int d = 0; d < 4; ++d) {
            SCOPED_TRACE(testing::Message() << "profile " << c.profile << " difficulty " << d);
            engine.setParameter("Fremd", 5);  // replaced, not kept
            // 7 and 9.0 stand in no row of the table. An offline profile must leave the 7 alone,
            // while the weight has to be overwritten by every profile, also by profile 1 with its
            // 1.0.
            engine.onlineRouteType = 7;
            engine.setHeuristicWeight(9.0);
            RoutingOptions o;
            o.profile = c.profile;
            o.difficulty = d;
            // Switches alternate with the difficulty so that both values of
            // each are written.
            o.network = d % 2 == 0;
            o.traffic = d % 2 == 1;
            o.height = d >= 2;
            o.applyTo(engine);
            // The whole map is compared, so a surplus entry fails as well as a missing one.
            // Profile 5 expects five entries, OnlineType and the four below; a "Typ" left over
            // from profile 4 would show.
            Params want = c.own;
            want["Schwierigkeit_forth"] = difficultyValue[d];
            want["PartOfRW"] = d % 2 == 0 ? 1 : 0;
            // The traffic switch is stored inverted: on writes 0, off writes 1. At difficulty 1 it
            // is on, so 0 is expected.
            want["Verkehrsbelastung"] = d % 2 == 1 ? 0 : 1;
            want["heightdifferenceOptimisation"] = d >= 2 ? 1 : 0;
            EXPECT_EQ(engine.parameters, want);
            EXPECT_DOUBLE_EQ(engine.router().heuristicWeight(), c.weight);
            EXPECT_EQ(engine.onlineRouteType, c.onlineType < 0 ? 7 : c.onlineType);
        }
    }
    // The type-0 switch for the offline cycling profiles only.
    RoutingOptions o;
    o.type0 = true;
    // Profile 1 comes with the switch still set and must keep its 9.
    for (int profile : {2, 3, 4, 1}) {
        o.profile = profile;
        o.applyTo(engine);
        EXPECT_EQ(engine.parameters["Typ"], profile == 1 ? 9 : 0) << profile;
    }
    // A difficulty outside 0..3 writes none.
    o.difficulty = 4;
    o.applyTo(engine);
    // Counted rather than read with [], which would insert the missing name.
    EXPECT_EQ(engine.parameters.count("Schwierigkeit_forth"), 0u);
}

// Stands in for a routed line: it carries the given parameters and nothing else, so what fromPath
// returns can come only from them or from its defaults.
Path lineWith(const Params& params) {
    Path path(7);
    for (const auto& [name, value] : params) path.setRoutingParameter(name, value);
    return path;
}

// Round trip over 7 profiles, 4 difficulties and 16 switch settings: two records that wrote the
// same parameters could not both be read back, so this also shows that the written forms are
// distinct.
TEST(RoutingOptions, FromPathGivesBackWhatApplyToWrote) {
    FeatureManager features(false);
    RoutingEngine engine(&features);
    for (int profile = 1; profile <= 7; ++profile)
        for (int d = 0; d < 4; ++d)
            for (int switches = 0; switches < 16; ++switches) {
                RoutingOptions o;
                o.profile = profile;
                o.difficulty = d;
                // Each bit of switches is one switch, any nonzero result becoming true: 9 = 1 + 8
                // is network and height on, traffic and type0 off.
                o.network = switches & 1;
                o.traffic = switches & 2;
                // Limited to the profiles where applyTo writes it. For profile 1, "Typ" is 9 with
                // or without the switch, so the line could not give it back.
                o.type0 = (switches & 4) && profile >= 2 && profile <= 4;
                o.height = switches & 8;
                o.applyTo(engine);
                const Path path = lineWith(engine.parameters);
                const RoutingOptions back = RoutingOptions::fromPath(&path);
                EXPECT_TRUE(back.equals(o))
                    << "profile " << profile << " difficulty " << d << " switches " << switches << " read "
                    << back.profile << "/" << back.difficulty << "/" << back.network << back.traffic
                    << back.type0 << back.height;
                // Reading changes nothing stored.
                Params stored;
                // Collected into a map, so the order in which the path lists its parameters does
                // not matter.
                for (int i = 0; i < path.routingParameterCount(); ++i) {
                    std::string name;
                    int value = 0;
                    ASSERT_TRUE(path.routingParameter(i, name, value));
                    stored[name] = value;
                }
                EXPECT_EQ(stored, engine.parameters);
            }
}

TEST(RoutingOptions, FromPathReadsLinesOfOlderVersionsAndDefaults) {
    struct Case {
        Params stored;
        RoutingOptions want;
    };
    // Four bools in a row: the order is network, traffic, type0, height, and a swap would compile
    // unnoticed.
    auto make = [](int profile, int difficulty, bool network, bool traffic, bool type0, bool height) {
        RoutingOptions o;
        o.profile = profile;
        o.difficulty = difficulty;
        o.network = network;
        o.traffic = traffic;
        o.type0 = type0;
        o.height = height;
        return o;
    };
    // Names absent from a row must give the defaults: profile 2, difficulty 0, all switches off.
    // In the second row "Typ" 0 turns type0 on while the surface 10 still selects profile 3; in
    // the third a height value of 2 counts as on.
    const Case cases[] = {
        // The network switch stored as "Fernweg", traffic as 2 or 3, the
        // hardest difficulty as 30.
        {{{"Typ", 3},
          {"Streckenbeschaffenheit", 30},
          {"Fernweg", 1},
          {"Verkehrsbelastung", 2},
          {"Schwierigkeit_forth", 30}},
         make(4, 3, true, true, false, false)},
        {{{"Typ", 0}, {"Streckenbeschaffenheit", 10}, {"Fernweg", 2}, {"Verkehrsbelastung", 3}},
         make(3, 0, true, true, true, false)},
        // "Fernweg" 3 (all ways) and traffic 1 are the switches off.
        {{{"PartOfWW", 1}, {"Fernweg", 3}, {"Verkehrsbelastung", 1}, {"heightdifferenceOptimisation", 2}},
         make(1, 0, false, false, false, true)},
        // A surface without a cycling type stays the default profile; the
        // online types win over everything.
        {{{"Streckenbeschaffenheit", 10}}, make(2, 0, false, false, false, false)},
        {{{"PartOfWW", 1}, {"OnlineType", 2}}, make(6, 0, false, false, false, false)},
        {{}, make(2, 0, false, false, false, false)},
    };
    for (const Case& c : cases) {
        const Path path = lineWith(c.stored);
        const RoutingOptions got = RoutingOptions::fromPath(&path);
        EXPECT_TRUE(got.equals(c.want)) << got.profile << "/" << got.difficulty << "/" << got.network
                                        << got.traffic << got.type0 << got.height;
    }
    // No path at all reads like a path without parameters.
    EXPECT_TRUE(RoutingOptions::fromPath(nullptr).equals(make(2, 0, false, false, false, false)));
    EXPECT_TRUE(make(2, 0, false, false, false, false).differs(make(2, 0, false, false, false, true)));
}

// The network check over a road database with a parameter table.
class NetworkFeaturesTest : public ::testing::Test {
protected:
    // The order matters: the database is filled, then opened as a product in features_, and only
    // then is local routing set up. A fatal failure inside the helper leaves just the helper,
    // hence the query before going on.
    void withParameters(const std::vector<test::ParameterRowText>& rows) {
        test::GraphDb db;
        db.add({{1, 100, 100}, {2, 1100, 100}}, {{1, 1, 2}});
        db.addParameters(rows);
        enginetest::openGraphProduct(dir_, db, features_);
        if (HasFatalFailure()) return;
        engine_.initLocalRouting();
    }
    test::TempDir dir_;
    FeatureManager features_{false};
    // Declared after features_, whose address it takes: members are built in this order and
    // destroyed in reverse, so the engine goes first and the directory last.
    RoutingEngine engine_{&features_};

    // A table that passes or fails by the two value lists handed in; the other five rows stay
    // fixed. The height row must remain last, as one test removes it with pop_back.
    static std::vector<test::ParameterRowText> complete(const std::string& typValues,
                                                        const std::string& fernwegValues) {
        return {{1, "Typ", "enum", "Typ", "", typValues, 0, "", 1},
                {2, "PartOfWW", "enum", "WW", "", "0|a|;1|b|", 0, "", 1},
                {3, "Schwierigkeit_forth|Schwierigkeit_back", "enum2", "S", "", "0|a|;10|b|", 0, "", 1},
                {4, "Fernweg", "enum", "F", "", fernwegValues, 0, "", 1},
                {5, "Streckenbeschaffenheit", "slider", "U", "", "0|a|;10|b|", 0, "", 1},
                {6, "Verkehrsbelastung", "enum", "V", "", "0|a|;1|b|", 0, "", 1},
                {7, "heightdifferenceOptimisation", "bit", "H", "", "", 0, "", 1}};
    }
};

// The passing case the other tests depart from: four values for "Typ", three for "Fernweg".
TEST_F(NetworkFeaturesTest, AllProfileParametersWithTheirValueCounts) {
    const std::string typ4 = "0|a|;3|b|;6|c|;9|d|", fern3 = "1|a|;2|b|;3|c|";
    withParameters(complete(typ4, fern3));
    EXPECT_TRUE(routingNetworkFeatures(true, engine_));
    // Kept until asked with force.
    FeatureManager none(false);
    RoutingEngine offline(&none);
    // This engine has no road network, yet the answer found for engine_ is returned. The answer
    // outlives the engine asked, which is why the other tests ask with force and do not depend on
    // their order.
    EXPECT_TRUE(routingNetworkFeatures(false, offline));
    EXPECT_FALSE(routingNetworkFeatures(true, offline));
}

// 9 is among the values, but there are five instead of four.
TEST_F(NetworkFeaturesTest, FiveTypesAreNotEnoughEvenWithNine) {
    withParameters(complete("0|a|;3|b|;6|c|;9|d|;12|e|", "1|a|;2|b|;3|c|"));
    EXPECT_FALSE(routingNetworkFeatures(true, engine_));
}

// The count of three is right here; it is the value 3 that is absent, replaced by 4.
TEST_F(NetworkFeaturesTest, FernwegWithoutAllWaysIsNotEnough) {
    withParameters(complete("0|a|;3|b|;6|c|;9|d|", "1|a|;2|b|;4|c|"));
    EXPECT_FALSE(routingNetworkFeatures(true, engine_));
}

TEST_F(NetworkFeaturesTest, AMissingParameterIsNotEnough) {
    std::vector<test::ParameterRowText> rows = complete("0|a|;3|b|;6|c|;9|d|", "1|a|;2|b|;3|c|");
    rows.pop_back();  // no height parameter
    withParameters(rows);
    EXPECT_FALSE(routingNetworkFeatures(true, engine_));
}

}  // namespace
