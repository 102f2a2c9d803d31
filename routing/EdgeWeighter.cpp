/*
 * Turns the chosen routing options into a chain of cost adjustments and applies that chain to one
 * edge at a time. buildWeighterChain must run before the search reads edges, because it also tells
 * the loader which values to exclude and which property columns to read. The search then passes a
 * running cost through the holder, where each weighter changes what the one before it left. The
 * weighters here only change the cost; unwanted values are kept out through the loader's
 * exclusions.
 */
#include "routing/EdgeWeighter.h"

bool HeightEdgeWeighter::weight(const GraphEdge& edge, double& cost, bool forward) {
    cost += double(forward ? edge.gainForward : edge.gainBackward) / 10.0;
    return true;
}

void PropertyEdgeWeighter::apply(std::int32_t value, double& cost) const {
    // Factors of rules with the same value multiply: 2.0 and 1.5 for value 3 triple the cost. A
    // value without a rule keeps it.
    for (const auto& [v, factor] : rules_)
        if (v == value) cost *= factor;
}

bool PropertyEdgeWeighter::weight(const GraphEdge& edge, double& cost, bool) {
    if (streetType_) {
        apply(edge.type, cost);
        return true;
    }
    const auto it = edge.properties.find(column_);
    if (it != edge.properties.end()) apply(it->second, cost);
    return true;
}

bool BidirectionalPropertyEdgeWeighter::weight(const GraphEdge& edge, double& cost, bool forward) {
    const auto a = edge.properties.find(column_);
    const auto b = edge.properties.find(backwardColumn_);
    // One zero switches the weighting off both ways: with 0 forward and 4 backward, the rule for 4
    // is not applied backward either.
    if (a == edge.properties.end() || b == edge.properties.end() || a->second == 0 || b->second == 0)
        return true;
    apply(forward ? a->second : b->second, cost);
    return true;
}

bool PropertyEdgeWeighter::keepsCosts() const {
    for (const auto& rule : rules_)
        if (rule.second != 1.0) return false;
    return true;
}

bool EdgeWeighterHolder::keepsCosts() const {
    for (const auto& w : weighters_) {
        // The cast also accepts the bidirectional weighter, which uses the same rules; a height
        // weighter fails it. An empty chain gives true.
        const auto* property = dynamic_cast<const PropertyEdgeWeighter*>(w.get());
        if (!property || !property->keepsCosts()) return false;
    }
    return true;
}

bool EdgeWeighterHolder::weight(const GraphEdge& edge, double& cost, bool forward) const {
    for (const auto& w : weighters_)
        if (!w->weight(edge, cost, forward)) return false;
    return true;
}

void buildWeighterChain(EdgeWeighterHolder& holder, DBLoader& loader, bool heightOptimisation,
                        std::int32_t routingType,
                        const std::vector<std::pair<std::string, std::int32_t>>& parameters) {
    loader.clearExcludedValues();
    // Height comes first so that later factors scale it too: 2 km with gain 30 and factor 1.5
    // costs (2 + 3) * 1.5 = 7.5.
    if (heightOptimisation) holder.add(new HeightEdgeWeighter);
    const int typ = loader.findParameter("Typ");
    if (typ >= 0 && loader.valueCount(typ) > 0) {
        if (const ParameterValue* v = loader.findValue(typ, routingType)) {
            auto* w = new PropertyEdgeWeighter("Typ");
            for (const auto& [key, factor] : v->factors) w->addRule(key, factor);
            holder.add(w);
        }
    }
    std::vector<std::string> columns;
    for (const auto& [name, value] : parameters) {
        const int i = loader.findParameter(name);
        if (i < 0 || loader.valueCount(i) == 0) continue;
        const ParameterValue* v = loader.findValue(i, value);
        // An option value the table does not list adds no weighter, column or exclusion.
        if (!v) continue;
        const ParameterDescription* d = loader.parameter(i);
        PropertyEdgeWeighter* w = nullptr;
        if (d->columns.size() >= 2 && d->dataType == "enum2") {
            w = new BidirectionalPropertyEdgeWeighter(d->columns[0], d->columns[1]);
            columns.push_back(d->columns[0]);
            columns.push_back(d->columns[1]);
        } else {
            w = new PropertyEdgeWeighter(name);
            columns.push_back(name);
        }
        for (const auto& [key, factor] : v->factors) w->addRule(key, factor);
        holder.add(w);
        loader.setExcludedValues(name, v->excluded);
    }
    // Called even with an empty list, so that the columns match this chain.
    loader.setPropertyColumns(columns);
}
