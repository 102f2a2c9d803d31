// The pieces of a street name grouped as one street of one place: pieces
// within 300 m of each other (also through others between them) are one
// group, whatever their order; the group nearest a point is found by the
// distance to its lines.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "search/SearchExtents.h"

namespace {

// A piece from (x, 0) to (x + length, 0) at height y.
StreetShape piece(double x, double y, double length) { return StreetShape{P2D(x, y), P2D(x + length, y)}; }

// The groups as the west ends of their pieces, sorted, for comparing.
std::vector<std::vector<double>> westEnds(const std::vector<search::StreetPieceGroup>& groups) {
    std::vector<std::vector<double>> out;
    for (const auto& g : groups) {
        std::vector<double> xs;
        for (const StreetShape& s : g.shapes) xs.push_back(s.bbox().min.x);
        std::sort(xs.begin(), xs.end());
        out.push_back(xs);
    }
    std::sort(out.begin(), out.end());
    return out;
}

TEST(StreetPieceGroups, PiecesNearEachOtherFormOneStreet) {
    struct Case {
        const char* what;
        std::vector<StreetShape> pieces;
        std::vector<std::vector<double>> groups;
    } cases[] = {
        {"one piece", {piece(0, 0, 100)}, {{0}}},
        {"a gap of 250 m joins", {piece(0, 0, 100), piece(350, 0, 100)}, {{0, 350}}},
        {"a gap of 400 m parts", {piece(0, 0, 100), piece(500, 0, 100)}, {{0}, {500}}},
        {"north of each other", {piece(0, 0, 100), piece(0, 250, 100), piece(0, 900, 100)}, {{0}, {0, 0}}},
        // A chain: the first and the last lie 1.2 km apart, joined through
        // the middle ones; listed out of order, and a long piece reaching
        // east over a short one.
        {"a chain out of order",
         {piece(1200, 0, 50), piece(0, 0, 100), piece(800, 0, 150), piece(350, 0, 200)},
         {{0, 350, 800, 1200}}},
        {"a long piece over a short one", {piece(0, 0, 2000), piece(1500, 200, 10), piece(5000, 0, 10)},
         {{0, 1500}, {5000}}},
        {"none", {}, {}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(westEnds(search::groupStreetPieces(c.pieces, 300.0)), c.groups) << c.what;
}

TEST(StreetPieceGroups, TheNearestGroupByItsLines) {
    // The box of the first group covers the point, but its line is farther
    // than the second group's.
    std::vector<search::StreetPieceGroup> groups(2);
    groups[0].shapes.push_back(StreetShape{P2D(0, 0), P2D(3000, 3000)});
    groups[1].shapes.push_back(StreetShape{P2D(2600, 2000), P2D(2700, 2000)});
    EXPECT_EQ(search::nearestGroup(groups, P2D(2650, 2050)), 1);
    EXPECT_EQ(search::nearestGroup(groups, P2D(1000, 1100)), 0);
    EXPECT_EQ(search::nearestGroup({}, P2D(0, 0)), -1);
}

}  // namespace
