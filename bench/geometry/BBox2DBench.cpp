// Box against segment: clipping, meeting test and point containment of
// BBox2D next to Boost.Geometry on the same 10 million random segments.
// Names are "<operation>/<library>" so that the peers print side by side.

#include "geometry/core/BBox2D.h"

#include <benchmark/benchmark.h>

#include <boost/geometry.hpp>
#include <boost/geometry/geometries/box.hpp>
#include <boost/geometry/geometries/linestring.hpp>
#include <boost/geometry/geometries/multi_linestring.hpp>
#include <boost/geometry/geometries/point.hpp>
#include <boost/geometry/geometries/segment.hpp>

#include <random>
#include <vector>

namespace bg = boost::geometry;

namespace {

using BPoint = bg::model::point<double, 2, bg::cs::cartesian>;
using BBox = bg::model::box<BPoint>;
using BSegment = bg::model::segment<BPoint>;

// At four doubles a segment, the Boost list alone takes about 320 MB.
constexpr size_t kSegments = 10'000'000;

// The two ends as P2D, the point type that the BBox2D calls take.
struct Seg {
    P2D a, b;
};

// Segments in [0, 1000]^2 with lengths up to 400 against the box
// [300, 700]^2: a mix of inside, crossing, touching-region and far cases.
struct Data {
    std::vector<Seg> ours;
    std::vector<BSegment> boost;
    // This box and the Boost one below must keep the same corners, or the hit counts no longer
    // describe the same question.
    BBox2D box{P2D(300, 300), P2D(700, 700)};
    BBox bbox{BPoint(300, 300), BPoint(700, 700)};

    // Each random segment is stored twice, once in each library's type and at the same index, so
    // both sides work through equal input in equal order. The fixed seed repeats it from run to
    // run.
    Data() {
        std::mt19937_64 gen(12345);
        // The second end is the first plus an offset of up to 200 on each axis. Segments are
        // therefore at most about 283 long, and an end may lie outside the square, at x = -150 for
        // example.
        std::uniform_real_distribution<double> pos(0.0, 1000.0), off(-200.0, 200.0);
        ours.reserve(kSegments);
        boost.reserve(kSegments);
        for (size_t i = 0; i < kSegments; ++i) {
            const double x = pos(gen), y = pos(gen);
            const double x2 = x + off(gen), y2 = y + off(gen);
            ours.push_back({P2D(x, y), P2D(x2, y2)});
            boost.emplace_back(BPoint(x, y), BPoint(x2, y2));
        }
    }
};

// Built on the first call. Each benchmark asks for it before its timed loop, so the set-up is not
// measured, and all of them share one copy.
const Data& data() {
    static const Data d;
    return d;
}

// Called after the loop, when the number of iterations is final. The hits come from the last pass
// alone, as each pass starts again from 0; peers answering the same question can be compared by
// this counter.
void finish(benchmark::State& state, size_t hits) {
    state.SetItemsProcessed(int64_t(state.iterations()) * int64_t(kSegments));
    state.counters["hits"] = double(hits);
}

// ---------------------------------------------------------------- clipping

void ClipSegmentGlidora(benchmark::State& state) {
    const Data& d = data();
    size_t hits = 0;
    for (auto _ : state) {
        hits = 0;
        double sum = 0.0;
        for (const Seg& s : d.ours) {
            // The data is shared and constant, while clipSegment moves the ends it is given, so it
            // works on copies. The sum below uses the clipped ends, which keeps the compiler from
            // dropping their calculation.
            P2D a = s.a, b = s.b;
            if (d.box.clipSegment(a, b)) {
                ++hits;
                sum += a.x + b.y;
            }
        }
        benchmark::DoNotOptimize(sum);
    }
    finish(state, hits);
}

void ClipSegmentBoostLiangBarsky(benchmark::State& state) {
    const Data& d = data();
    const bg::strategy::intersection::liang_barsky<BBox, BPoint> lb;
    size_t hits = 0;
    for (auto _ : state) {
        hits = 0;
        double sum = 0.0;
        for (const BSegment& s : d.boost) {
            BPoint a = s.first, b = s.second;
            // Holds references to a and b, so the strategy writes the clipped ends straight into
            // the local copies.
            bg::model::referring_segment<BPoint> rs(a, b);
            // Filled in by clip_segment to tell which ends were moved; only its return value is
            // used here.
            bool c1, c2;
            if (lb.clip_segment(d.bbox, rs, c1, c2)) {
                ++hits;
                sum += bg::get<0>(a) + bg::get<1>(b);
            }
        }
        benchmark::DoNotOptimize(sum);
    }
    finish(state, hits);
}

void ClipSegmentBoostIntersection(benchmark::State& state) {
    const Data& d = data();
    size_t hits = 0;
    bg::model::multi_linestring<bg::model::linestring<BPoint>> out;
    for (auto _ : state) {
        hits = 0;
        double sum = 0.0;
        for (const BSegment& s : d.boost) {
            // bg::intersection appends to its output, so results of the segment before would
            // otherwise count as hits. The container lives outside the loops so that its storage
            // can be reused.
            out.clear();
            bg::intersection(s, d.bbox, out);
            if (!out.empty()) {
                ++hits;
                sum += bg::get<0>(out.front().front()) + bg::get<1>(out.front().back());
            }
        }
        benchmark::DoNotOptimize(sum);
    }
    finish(state, hits);
}

void ClipLineGlidora(benchmark::State& state) {
    const Data& d = data();
    size_t hits = 0;
    for (auto _ : state) {
        hits = 0;
        double sum = 0.0;
        for (const Seg& s : d.ours) {
            double tEnter, tExit;
            P2D entry, exit;
            int count = 0, entryEdge, exitEdge, entrySide, exitSide, entryAtCorner, exitAtCorner;
            // Takes a start point and a direction instead of two ends: from (100, 500) to (400,
            // 500) the direction is (300, 0).
            d.box.clipLine(s.a, s.b.x - s.a.x, s.b.y - s.a.y, tEnter, tExit, entry, exit, count, entryEdge,
                           exitEdge, entrySide, exitSide, entryAtCorner, exitAtCorner);
            // Neither parameter has an upper limit here, so this counter does not answer the same
            // question as the segment clippings.
            if (tExit >= 0.0 || tEnter >= 0.0) {
                ++hits;
                sum += entry.x + exit.y;
            }
        }
        benchmark::DoNotOptimize(sum);
    }
    finish(state, hits);
}

// ---------------------------------------------------------------- meeting test

void IntersectsGlidora(benchmark::State& state) {
    const Data& d = data();
    size_t hits = 0;
    for (auto _ : state) {
        hits = 0;
        for (const Seg& s : d.ours) {
            // The meeting test is the clipping itself, with the shortened ends thrown away; the
            // result adds 0 or 1.
            P2D a = s.a, b = s.b;
            hits += d.box.clipSegment(a, b);
        }
        benchmark::DoNotOptimize(hits);
    }
    finish(state, hits);
}

void IntersectsBoost(benchmark::State& state) {
    const Data& d = data();
    size_t hits = 0;
    for (auto _ : state) {
        hits = 0;
        // Touching the border is enough for bg::intersects, so a segment that only meets an edge
        // or a corner counts.
        for (const BSegment& s : d.boost) hits += bg::intersects(d.bbox, s);
        benchmark::DoNotOptimize(hits);
    }
    finish(state, hits);
}

// ---------------------------------------------------------------- containment

void ContainsGlidora(benchmark::State& state) {
    const Data& d = data();
    size_t hits = 0;
    for (auto _ : state) {
        hits = 0;
        // Both ends are tested, so a segment adds 0, 1 or 2 and the counter can reach 20,000,000.
        // The item rate still counts segments.
        for (const Seg& s : d.ours) hits += d.box.contains(s.a) + d.box.contains(s.b);
        benchmark::DoNotOptimize(hits);
    }
    finish(state, hits);
}

void ContainsBoostCoveredBy(benchmark::State& state) {
    const Data& d = data();
    size_t hits = 0;
    for (auto _ : state) {
        hits = 0;
        // covered_by takes points on the border as inside, which bg::within would not.
        for (const BSegment& s : d.boost) hits += bg::covered_by(s.first, d.bbox) + bg::covered_by(s.second, d.bbox);
        benchmark::DoNotOptimize(hits);
    }
    finish(state, hits);
}

// Registers by call because the names contain a slash, which the BENCHMARK macro cannot produce
// from a function name. The part before the slash is the operation, and peers share it.
void registerAll() {
    struct Entry {
        const char* name;
        void (*fn)(benchmark::State&);
    };
    const Entry entries[] = {
        {"ClipSegment/glidora", ClipSegmentGlidora},
        {"ClipSegment/boost_liang_barsky", ClipSegmentBoostLiangBarsky},
        {"ClipSegment/boost_intersection", ClipSegmentBoostIntersection},
        {"ClipLine/glidora", ClipLineGlidora},
        {"Intersects/glidora", IntersectsGlidora},
        {"Intersects/boost", IntersectsBoost},
        {"Contains/glidora", ContainsGlidora},
        {"Contains/boost_covered_by", ContainsBoostCoveredBy},
    };
    // Three fixed iterations each, since a single pass already covers all ten million segments.
    for (const Entry& e : entries)
        benchmark::RegisterBenchmark(e.name, e.fn)->Unit(benchmark::kMillisecond)->Iterations(3);
}

// Initialising this constant runs the registration before main starts, in time for the library to
// find the benchmarks. The comma expression drops the void call and yields 0. The segments are not
// built at this point, only when a benchmark first runs.
const int registered = (registerAll(), 0);

}  // namespace
