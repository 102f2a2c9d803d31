/*
 * Translates a routing choice into named integer parameters of the controller and back from the
 * parameters stored with a line. Writing clears the controller first and then sets the values of
 * the chosen profile and switches. Reading collects the stored values first and decides on the
 * profile afterwards, so the order of the stored parameters does not affect the profile. A
 * separate check compares the road data's parameter descriptions with what the fixed profiles need
 * and keeps its answer in two variables of this file.
 */
#include "routing/RoutingOptions.h"

#include <string>

#include "LCGeoObj/Path.h"
#include "routing/RoutingEngine.h"

void RoutingOptions::applyTo(RoutingEngine& controller) const {
    controller.clearParameters();
    // In a weighted A* search a factor above 1 usually visits fewer nodes, at the price of a route
    // that may cost more than the cheapest. Profile 1 sets the factor back to 1.0.
    controller.setHeuristicWeight(1.3);
    switch (profile) {
        case 1:
            controller.setHeuristicWeight(1.0);
            controller.setParameter("Typ", 9);
            controller.setParameter("PartOfWW", 1);
            controller.setParameter("Streckenbeschaffenheit", 0);
            break;
        case 2:
        case 3:
        case 4: {
            controller.setParameter("Typ", type0 ? 0 : 3);
            controller.setParameter("PartOfWW", 0);
            // fromPath maps the same codes back (20 to profile 2, 10 to 3, 30 to 4), so both
            // places have to change together.
            const std::int32_t surface = profile == 2 ? 20 : profile == 3 ? 10 : 30;
            controller.setParameter("Streckenbeschaffenheit", surface);
            break;
        }
        case 5:
            // In the three online cases onlineRouteType is one less than the OnlineType parameter:
            // 3 and 2 here, 2 and 1 for profile 6, 1 and 0 for profile 7.
            controller.setParameter("OnlineType", 3);
            controller.onlineRouteType = 2;
            break;
        case 6:
            controller.setParameter("OnlineType", 2);
            controller.onlineRouteType = 1;
            break;
        case 7:
            controller.setParameter("OnlineType", 1);
            controller.onlineRouteType = 0;
            break;
        default:
            break;
    }
    static constexpr std::int32_t kDifficulty[4] = {0, 10, 20, 40};
    // The range test guards the table index; a difficulty outside 0 to 3 sets no parameter at all.
    if (difficulty >= 0 && difficulty <= 3)
        controller.setParameter("Schwierigkeit_forth", kDifficulty[difficulty]);
    controller.setParameter("PartOfRW", network ? 1 : 0);
    // Inverted against the other switches: on writes 0, off writes 1, and fromPath counts 0 as on.
    controller.setParameter("Verkehrsbelastung", traffic ? 0 : 1);
    controller.setParameter("heightdifferenceOptimisation", height ? 1 : 0);
}

RoutingOptions RoutingOptions::fromPath(const Path* path) {
    RoutingOptions o;
    if (!path) return o;
    // The flags stay set once a matching value was seen, while difficulty and surface keep the
    // last accepted value.
    bool typ0 = false, typ3 = false, hiking = false, online1 = false, online2 = false, online3 = false;
    std::int32_t difficulty = -1, surface = -1;
    for (int i = 0; i < path->routingParameterCount(); ++i) {
        std::string name;
        int value = 0;
        if (!path->routingParameter(i, name, value)) continue;
        if (name == "Typ") {
            typ0 = typ0 || value == 0;
            typ3 = typ3 || value == 3;
        } else if (name == "PartOfWW") {
            hiking = hiking || value == 1;
        } else if (name == "Schwierigkeit_forth") {
            if (value == 10 || value == 20 || value == 30 || value == 40) difficulty = value;
        } else if (name == "Fernweg") {
            // Lines of older versions keep the network switch here.
            o.network = o.network || value == 1 || value == 2;
        } else if (name == "PartOfRW") {
            o.network = o.network || value == 1;
        } else if (name == "Streckenbeschaffenheit") {
            if (value == 10 || value == 20 || value == 30) surface = value;
        } else if (name == "Verkehrsbelastung") {
            // 0 is what the switch writes; 2 and 3 come from older lines.
            o.traffic = o.traffic || value == 0 || value == 2 || value == 3;
        } else if (name == "heightdifferenceOptimisation") {
            o.height = o.height || value != 0;
        } else if (name == "OnlineType") {
            online1 = online1 || value == 1;
            online2 = online2 || value == 2;
            online3 = online3 || value == 3;
        }
    }
    // Later assignments win: hiking, then the bicycle profiles, then the online types. Typ 3 with
    // surface 10 gives profile 3, but an added OnlineType 3 turns it into 5. Typ 0 or 3 without a
    // known surface changes nothing here.
    if (hiking) o.profile = 1;
    if (typ0 || typ3) {
        if (surface == 20) o.profile = 2;
        if (surface == 10) o.profile = 3;
        if (surface == 30) o.profile = 4;
    }
    if (online2) o.profile = 6;
    if (online1) o.profile = 7;
    if (online3) o.profile = 5;
    if (difficulty == 10) o.difficulty = 1;
    if (difficulty == 20) o.difficulty = 2;
    // applyTo writes 40 for level 3, so a stored 30 comes back as 40 when the record is applied
    // again.
    if (difficulty == 30 || difficulty == 40) o.difficulty = 3;
    o.type0 = typ0;
    return o;
}

// Compares all six fields, so two records can differ in type0 even for a profile whose parameters
// do not depend on it.
bool RoutingOptions::equals(const RoutingOptions& other) const {
    return profile == other.profile && difficulty == other.difficulty && network == other.network &&
           traffic == other.traffic && type0 == other.type0 && height == other.height;
}

namespace {

bool computeNetworkFeatures(const RoutingEngine& controller) {
    if (!controller.hasLocalRoutingData()) return false;
    bool typ = false, hiking = false, difficulty = false, network = false, surface = false, traffic = false,
         height = false;
    for (const RoutingParameterInfo& p : controller.parameterDescriptions()) {
        auto hasValue = [&p](std::int32_t v) {
            for (const RoutingParameterValueInfo& value : p.values)
                if (value.value == v) return true;
            return false;
        };
        // For this column and Fernweg the presence is not enough: the number of values must match
        // too, here exactly four with 9, the value that profile 1 sets, among them.
        if (p.column == "Typ") typ = typ || (p.values.size() == 4 && hasValue(9));
        if (p.column == "PartOfWW") hiking = true;
        if (p.column == "Schwierigkeit_forth") difficulty = true;
        if (p.column == "Fernweg") network = network || (p.values.size() == 3 && hasValue(3));
        if (p.column == "Streckenbeschaffenheit") surface = true;
        if (p.column == "Verkehrsbelastung") traffic = true;
        if (p.column == "heightdifferenceOptimisation") height = true;
    }
    return typ && hiking && difficulty && network && surface && traffic && height;
}

bool gNetworkComputed = false;
bool gNetworkFeatures = false;

}  // namespace

// The stored answer is not tied to a controller: without force, a call with another controller
// gets the answer computed last. Pass force after the road data changed.
bool routingNetworkFeatures(bool force, const RoutingEngine& controller) {
    if (force || !gNetworkComputed) {
        gNetworkFeatures = computeNetworkFeatures(controller);
        gNetworkComputed = true;
    }
    return gNetworkFeatures;
}

bool routingNetworkFeatures(bool force) { return routingNetworkFeatures(force, *RoutingEngine::instance()); }
