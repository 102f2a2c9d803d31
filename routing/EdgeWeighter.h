#pragma once
// Edge weighters: the offline search starts the cost of every edge it relaxes
// at the edge's length in km and hands it through a chain of weighters built
// for the search from the routing options: the height gain, the factors of
// the routing type and one weighter per chosen parameter. The database names
// the columns, values and factors; the weighters do not know their meaning.

#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "routing/DBLoader.h"

class EdgeWeighter {
public:
    virtual ~EdgeWeighter() = default;
    // Adjusts cost for travelling the edge from its start node (forward) or
    // from its end node; false forbids the edge.
    virtual bool weight(const GraphEdge& edge, double& cost, bool forward) = 0;
};

// cost + gain / 10: ten units of height gain weigh as one kilometre.
class HeightEdgeWeighter : public EdgeWeighter {
public:
    ~HeightEdgeWeighter() override = default;
    bool weight(const GraphEdge& edge, double& cost, bool forward) override;
};

// Multiplies the cost by the factor of every rule whose value the edge's
// property holds; the column "Typ" stands for the street type.
class PropertyEdgeWeighter : public EdgeWeighter {
public:
    explicit PropertyEdgeWeighter(std::string column)
        : column_(std::move(column)), streetType_(column_ == "Typ") {}
    ~PropertyEdgeWeighter() override = default;
    void addRule(std::int32_t value, double factor) { rules_.emplace_back(value, factor); }
    bool weight(const GraphEdge& edge, double& cost, bool forward) override;
    const std::string& column() const { return column_; }
    // No rule changes a cost: there is none, or all have the factor 1.
    bool keepsCosts() const;

protected:
    void apply(std::int32_t value, double& cost) const;

    std::vector<std::pair<std::int32_t, double>> rules_;
    std::string column_;
    bool streetType_;  // the column is "Typ": the edge's street type
};

// The same with a column per direction; an edge that lacks either or holds 0
// in either keeps its cost.
class BidirectionalPropertyEdgeWeighter : public PropertyEdgeWeighter {
public:
    BidirectionalPropertyEdgeWeighter(std::string forwardColumn, std::string backwardColumn)
        : PropertyEdgeWeighter(std::move(forwardColumn)), backwardColumn_(std::move(backwardColumn)) {}
    ~BidirectionalPropertyEdgeWeighter() override = default;
    bool weight(const GraphEdge& edge, double& cost, bool forward) override;

private:
    std::string backwardColumn_;
};

class EdgeWeighterHolder {
public:
    EdgeWeighterHolder() = default;
    virtual ~EdgeWeighterHolder() = default;
    EdgeWeighterHolder(const EdgeWeighterHolder&) = delete;
    EdgeWeighterHolder& operator=(const EdgeWeighterHolder&) = delete;

    // Takes ownership.
    void add(EdgeWeighter* weighter) { weighters_.emplace_back(weighter); }
    // Every weighter in order; false as soon as one forbids the edge.
    bool weight(const GraphEdge& edge, double& cost, bool forward) const;
    int count() const { return int(weighters_.size()); }
    // Every weighter leaves every cost as it is and forbids nothing (the
    // search may then take the edge lengths as they are).
    bool keepsCosts() const;
    EdgeWeighter* at(int i) const { return weighters_[std::size_t(i)].get(); }

private:
    std::vector<std::unique_ptr<EdgeWeighter>> weighters_;
};

// Builds the chain of one search and sets the loader's value exclusions and
// property columns to those of the chosen parameters (name, value) in their
// order; routingType selects the factors of the "Typ" row.
void buildWeighterChain(EdgeWeighterHolder& holder, DBLoader& loader, bool heightOptimisation,
                        std::int32_t routingType,
                        const std::vector<std::pair<std::string, std::int32_t>>& parameters);
