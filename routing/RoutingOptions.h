#pragma once
// RoutingOptions: the routing choices of the ribbon (a fixed profile, a
// difficulty and four switches) and their translation into the routing
// controller's parameters, and back from the parameters a routed line keeps.
//
// Profiles: 1 hiking, 2 touring, 3 racing bike, 4 mountain bike (all
// offline), 5 car, 6 pedestrian, 7 bicycle (online). Difficulty 0 to 3.

#include <cstdint>

class Path;
class RoutingEngine;

struct RoutingOptions {
    std::int32_t profile = 2;
    std::int32_t difficulty = 0;
    bool network = false;  // long-distance network, "PartOfRW"
    bool traffic = false;  // avoid traffic, "Verkehrsbelastung"
    bool type0 = false;    // profiles 2 to 4: routing type 0 instead of 3
    bool height = false;   // "heightdifferenceOptimisation"

    // Replaces the controller's parameters by those of this record and sets
    // its heuristic weight (and for the online profiles its online type).
    void applyTo(RoutingEngine& controller) const;
    // The record a routed line's stored parameters stand for; the defaults
    // for a null line. Reads what applyTo writes as well as the parameters
    // of lines written by older versions.
    static RoutingOptions fromPath(const Path* path);

    bool equals(const RoutingOptions& other) const;
    bool differs(const RoutingOptions& other) const { return !equals(other); }
};

// Whether the road network of the controller offers every parameter the
// fixed profiles need. Computed on the first call and whenever force is
// set; otherwise the answer computed last.
bool routingNetworkFeatures(bool force);
bool routingNetworkFeatures(bool force, const RoutingEngine& controller);
