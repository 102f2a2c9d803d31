// Street-name placement of a frame: 2,000 label candidates accepted greedily
// (separating-axis test against every accepted label, the same name kept
// sixteen label sizes away) beside a reference placement of the same rules
// over a Boost.Geometry R-tree (peer); and the longest parts of a marked
// route shaped as a ladder of 200 rungs within a fixed budget.
#include <benchmark/benchmark.h>

#include "bench/support/BenchSupport.h"

#include <boost/geometry.hpp>
#include <boost/geometry/index/rtree.hpp>

#include <QCoreApplication>

#include <array>
#include <chrono>
#include <cmath>
#include <map>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "features/FeatureManager.h"
#include "features/FeatureText.h"
#include "features/NamePosition.h"
#include "features/StreetLabels.h"
#include "features/TourMarker.h"

namespace bg = boost::geometry;
namespace bgi = boost::geometry::index;

namespace {

constexpr int kCandidates = 2000;
constexpr double kArea = 20000.0;

// Measures like a font of 10 units per character and 12 high; draws nothing.
class NullLabels : public FeatureLabelSink {
public:
    void drawLabel(const TextLabelParams&) override {}
    void measureText(const QString& text, double size, double& width, double& height, int) override {
        width = 10.0 * text.size() * size / 18.0;
        height = 12.0 * size / 18.0;
    }
};

struct Candidate {
    SimpleNamePosition position;
    std::string name;
};

// Streets of 200 names at random places and directions (fixed seed).
const std::vector<Candidate>& candidates() {
    static const std::vector<Candidate> all = [] {
        std::mt19937 random(55);
        std::uniform_real_distribution<double> at(0.0, kArea), angle(0.0, 6.283185307179586);
        std::uniform_int_distribution<int> name(0, 199);
        std::vector<Candidate> out(kCandidates);
        for (Candidate& c : out) {
            const double a = angle(random);
            c.position.setAnchor(at(random), at(random));
            c.position.setDirection(std::cos(a), std::sin(a));
            c.position.setSubType(6);
            c.name = "Strasse " + std::to_string(name(random));
            c.position.setLabelSize(12.0 * double(c.name.size()), 14.0);
        }
        return out;
    }();
    return all;
}

void prepareFeatures() {
    static NullLabels sink;
    FeatureText::setLabelSink(&sink);
    FeatureManager* m = FeatureManager::instance();
    m->setBBox(BBox2D(P2D(0, 0), P2D(kArea, kArea)));
    m->setStreetTypeVisible(6, true);
    FeatureManager::setViewScale(60.0);
    FeatureManager::setZoomLevel(100.0);
}

// A frame whose view changed: the placement runs anew.
void markViewChanged() {
    FeatureManager* m = FeatureManager::instance();
    m->setDrawList({});
    m->setWantedCells({TreeID::root()});
    m->checkViewComplete();
    m->setWantedCells({});
}

void BM_PlaceStreetLabels(benchmark::State& state) {
    prepareFeatures();
    int placed = 0;
    for (auto _ : state) {
        state.PauseTiming();
        clearStreetLabels();
        for (const Candidate& c : candidates()) queueStreetLabel(c.position, c.name, false);
        markViewChanged();
        state.ResumeTiming();
        placeStreetNameLabels();
        placed = placedStreetLabelCount();
    }
    state.counters["placed"] = placed;
}
BENCHMARK(BM_PlaceStreetLabels)->Unit(benchmark::kMillisecond);

// ------------------------------------------------------ the R-tree peer

using Point = bg::model::point<double, 2, bg::cs::cartesian>;
using Box = bg::model::box<Point>;

struct Rect {
    std::array<P2D, 4> corners;
};

// The label rectangle as the placement builds it: from the aligned anchor,
// along and across the direction, widened by 10% around its centre.
Rect rectOf(const Candidate& c, double scale = 1.0) {
    const P2D a = c.position.anchor();
    const V2D d = c.position.direction();
    const double len = std::hypot(d.x, d.y);
    const V2D u(d.x / len, d.y / len), v(-u.y, u.x);
    const double w = c.position.extentAlong(), h = c.position.extentAcross();
    Rect r{{a, P2D(a.x + w * u.x, a.y + w * u.y), P2D(a.x + w * u.x + h * v.x, a.y + w * u.y + h * v.y),
            P2D(a.x + h * v.x, a.y + h * v.y)}};
    const P2D m((r.corners[0].x + r.corners[2].x) / 2, (r.corners[0].y + r.corners[2].y) / 2);
    for (P2D& p : r.corners) p = P2D(m.x + 1.1 * scale * (p.x - m.x), m.y + 1.1 * scale * (p.y - m.y));
    return r;
}

Box boxOf(const Rect& r) {
    double x0 = r.corners[0].x, x1 = x0, y0 = r.corners[0].y, y1 = y0;
    for (const P2D& p : r.corners) {
        x0 = std::min(x0, p.x), x1 = std::max(x1, p.x), y0 = std::min(y0, p.y), y1 = std::max(y1, p.y);
    }
    return Box(Point(x0, y0), Point(x1, y1));
}

bool separated(const Rect& a, const Rect& b) {
    auto axisSeparates = [](const Rect& p, const Rect& q) {
        for (int i = 0; i < 4; ++i) {
            const P2D s = p.corners[i], t = p.corners[(i + 1) % 4];
            const V2D n(t.y - s.y, s.x - t.x);  // outward for the counter-clockwise corners
            bool all = true;
            for (int k = 0; k < 4 && all; ++k)
                all = (q.corners[k].x - s.x) * n.x + (q.corners[k].y - s.y) * n.y >= 0.0;
            if (all) return true;
        }
        return false;
    };
    return axisSeparates(a, b) || axisSeparates(b, a);
}

void BM_PlaceLabelsRtreePeer(benchmark::State& state) {
    int placed = 0;
    for (auto _ : state) {
        // Accepted labels, and per name their rectangles grown sixteen times.
        bgi::rtree<std::pair<Box, int>, bgi::rstar<16>> accepted;
        std::map<std::string, bgi::rtree<std::pair<Box, int>, bgi::rstar<16>>> grown;
        std::vector<Rect> rects, grownRects;
        std::vector<std::pair<Box, int>> hits;
        for (const Candidate& c : candidates()) {
            const Rect r = rectOf(c);
            const Box b = boxOf(r);
            // Whether a rectangle of the tree whose box meets b overlaps r.
            auto meets = [&](const auto& tree, const std::vector<Rect>& of) {
                hits.clear();
                tree.query(bgi::intersects(b), std::back_inserter(hits));
                for (const auto& [box, i] : hits)
                    if (!separated(r, of[size_t(i)])) return true;
                return false;
            };
            auto& same = grown[c.name];
            const bool conflict = meets(accepted, rects) || meets(same, grownRects);
            if (conflict) continue;
            const int index = int(rects.size());
            rects.push_back(r);
            grownRects.push_back(rectOf(c, 16.0));
            accepted.insert({b, index});
            same.insert({boxOf(grownRects.back()), index});
        }
        placed = int(rects.size());
        benchmark::DoNotOptimize(placed);
    }
    state.counters["placed"] = placed;
}
BENCHMARK(BM_PlaceLabelsRtreePeer)->Unit(benchmark::kMillisecond);

// ------------------------------------------------- longest parts of a ladder

void BM_LongestPartsLadder200(benchmark::State& state) {
    FeatureManager manager(false);
    TourMarkerData& data = *manager.tourMarker()->data();
    size_t parts = 0;
    for (auto _ : state) {
        state.PauseTiming();
        data.clearLists();
        for (int i = 0; i < 200; ++i) {
            auto add = [&](int a, int b, P2D p, P2D q) {
                auto* s = new TMShape;
                s->addPoint(p);
                s->addPoint(q);
                s->startId = a;
                s->endId = b;
                data.list.append(s);
            };
            const double y = 60.0 * i;
            add(1 + i, 1001 + i, P2D(0, y), P2D(45, y));
            if (i < 199) {
                add(1 + i, 2 + i, P2D(0, y), P2D(0, y + 60));
                add(1001 + i, 1002 + i, P2D(45, y), P2D(45, y + 60));
            }
        }
        data.loaded = true;
        state.ResumeTiming();
        const auto started = std::chrono::steady_clock::now();
        std::unique_ptr<std::vector<StreetShape>> result(data.longestParts(nullptr));
        parts = result ? result->size() : 0;
        // The fixed budget of the search: a quarter of a second.
        if (std::chrono::steady_clock::now() - started > std::chrono::milliseconds(250)) {
            state.SkipWithError("longest parts of the ladder over the budget of 250 ms");
            break;
        }
    }
    state.counters["parts"] = double(parts);
}
BENCHMARK(BM_LongestPartsLadder200)->Unit(benchmark::kMillisecond);

}  // namespace

// Hot paths beside their peers and budgets, for the summary of make bench.
BENCH_PEER("Street-name placement, 2,000 candidates", "BM_PlaceStreetLabels", "BM_PlaceLabelsRtreePeer", 1.0);
BENCH_BUDGET("Longest parts of a 200-rung ladder route", "BM_LongestPartsLadder200", 0.25);
