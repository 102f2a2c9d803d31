#pragma once
// What every benchmark program of this project shares (bench/support, linked
// into each of them together with its main()):
//
// - Repetitions: every benchmark runs at least five times (unless a run
//   asks for more with --benchmark_repetitions) and the console shows, per
//   benchmark, the fastest repetition ("_min") and the median ("_median").
//   The repetitions of all benchmarks of a program run interleaved in random
//   order (--benchmark_enable_random_interleaving=false, or a program that
//   keeps its registration order, runs them one benchmark after the other),
//   and the table comes at the end.
// - Memory: figures are taken in a fresh process of the same program, so
//   that memory an earlier benchmark left with the allocator or the slot
//   pool cannot make them smaller. A probe builds what it measures and
//   answers the bytes the process took for it (resident memory, which
//   counts heap, mapped blocks and the pool's huge-page chunks alike).
// - Failures: a benchmark that ends with an error (SkipWithError, which is
//   also how a failed cross-check of results ends) makes the program exit
//   with 1 after the last benchmark, so `make bench` fails.

#include <algorithm>
#include <cstddef>
#include <optional>
#include <string>
#include <vector>

namespace bench {

// Bytes resident in this process now.
std::size_t residentBytes();
// The highest resident size since resetPeak (or since the process began).
std::size_t peakResidentBytes();
void resetPeak();

// A memory probe: prepares its input, then answers the bytes the structure
// took (for example residentBytes() after minus before building it).
using Probe = std::size_t (*)(long argument);
bool registerProbe(const char* name, Probe probe);

// Runs the named probe in a fresh process of this program; nothing when the
// process could not be started or gave no answer. Each (name, argument) is
// measured once per program run and remembered.
std::optional<std::size_t> freshProcessBytes(const char* name, long argument);

// The real OpenStreetMap extract of that file name: in the folder named by
// GLIDORA_OSM_DATA, else in the configured one (the shared data beside the
// checkout), else beside the folder of worktrees. Empty when none has it;
// then says once on standard error which rows go without it.
std::string osmExtract(const std::string& fileName, const char* without);

// A program that needs something before its benchmarks run (an application
// object, a display) defines this; main() calls it first, with the command
// line, and what it makes must live until the program ends.
void prepareProgram(int& argc, char** argv) __attribute__((weak));

// A program whose benchmarks depend on the order they were registered in
// (one leaves the current product, folder or settings the next one uses)
// defines this to answer true: its repetitions then run one benchmark
// after the other unless the command line asks otherwise.
bool keepsRegistrationOrder() __attribute__((weak));

// A hot path measured beside its peer: the medians of the two benchmarks go
// into the summary printed at the end of the program and, through the file
// named by GLIDORA_BENCH_SUMMARY, into the one table at the end of
// `make bench`: ours, peer, ours/peer, the target ratio (ours/peer at most
// `target`, so 0.1 asks for ten times faster) and whether it was met.
// Benchmarks are named by family ("BM_Insert_Kit"), which pairs every
// argument set both ran with ("BM_Insert_Kit/1000000" beside
// "BM_Insert_CGAL/1000000", a row each), or with their arguments
// ("BM_Line2D/selected:1"); run modifiers (iterations, minimum time, real
// time) do not count.
bool registerPair(const char* hotPath, const char* ours, const char* peer, double target);
// The same for a counter both benchmarks report (the peak memory of their
// work, "peak_MB"): the medians of the counter instead of the times, shown
// with the unit the counter's name ends in.
bool registerCounterPair(const char* hotPath, const char* ours, const char* peer, const char* counter,
                         double target);

// A hot path held to a time of its own instead of a peer's (a user's wait
// that must stay under a second): its row in the summary shows ours, the
// budget in the peer's column, ours/budget and whether it stayed within.
bool registerBudget(const char* hotPath, const char* ours, double seconds);

// A counter of ours beside a counter of the peer's (which may be the same
// benchmark: a peer run by an outside program whose seconds ours reports as
// "gnuplot_s" beside its own "ours_s"): the medians, as registerCounterPair.
bool registerCountersPair(const char* hotPath, const char* ours, const char* oursCounter, const char* peer,
                          const char* peerCounter, double target);

// A counter of ours held to a value of its own (a share of a core in
// percent, "core_percent", at most 2): ours, the limit, ours/limit, met.
bool registerCounterLimit(const char* hotPath, const char* ours, const char* counter, double limit);

// The median of the values (the mean of the middle two of an even count);
// 0 for none.
inline double median(std::vector<double> v) {
    if (v.empty()) return 0;
    std::sort(v.begin(), v.end());
    const std::size_t n = v.size();
    return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

}  // namespace bench

#define BENCH_CONCAT_INNER(a, b) a##b
#define BENCH_CONCAT(a, b) BENCH_CONCAT_INNER(a, b)
// BENCH_PEER("GPX import, 50,000 points", "BM_Ours/50000", "BM_Peer/50000", 1.0);
#define BENCH_PEER(hotPath, ours, peer, target)               \
    static const bool BENCH_CONCAT(benchPair_, __COUNTER__) = \
        ::bench::registerPair(hotPath, ours, peer, target)

// BENCH_PEER_COUNTER("Mesh, peak memory", "BM_Ours", "BM_Peer", "peak_MB", 2.0);
#define BENCH_PEER_COUNTER(hotPath, ours, peer, counter, target) \
    static const bool BENCH_CONCAT(benchPair_, __COUNTER__) =    \
        ::bench::registerCounterPair(hotPath, ours, peer, counter, target)

// BENCH_BUDGET("Project open, 10,000 objects", "BM_Ours", 1.0);
#define BENCH_BUDGET(hotPath, ours, seconds) \
    static const bool BENCH_CONCAT(benchPair_, __COUNTER__) = ::bench::registerBudget(hotPath, ours, seconds)

// BENCH_PEER_COUNTERS("Plot", "BM_Plot", "ours_s", "BM_Plot", "gnuplot_s", 1.0);
#define BENCH_PEER_COUNTERS(hotPath, ours, oursCounter, peer, peerCounter, target) \
    static const bool BENCH_CONCAT(benchPair_, __COUNTER__) =                     \
        ::bench::registerCountersPair(hotPath, ours, oursCounter, peer, peerCounter, target)

// BENCH_COUNTER_LIMIT("Reader thread, share of a core", "BM_Reader", "core_percent", 2.0);
#define BENCH_COUNTER_LIMIT(hotPath, ours, counter, limit) \
    static const bool BENCH_CONCAT(benchPair_, __COUNTER__) = ::bench::registerCounterLimit(hotPath, ours, counter, limit)

// Registers `function` (std::size_t function(long)) under `name` at start-up.
#define BENCH_MEMORY_PROBE(name, function) \
    static const bool benchProbe_##function = ::bench::registerProbe(name, function)
