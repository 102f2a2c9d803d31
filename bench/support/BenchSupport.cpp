#include "bench/support/BenchSupport.h"

#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

extern char** environ;

namespace bench {

namespace {

std::map<std::string, Probe>& probes() {
    static std::map<std::string, Probe> registry;
    return registry;
}

// A "Key: value kB" line of /proc/self/status, in bytes.
std::size_t statusBytes(const char* key) {
    FILE* f = std::fopen("/proc/self/status", "r");
    if (!f) return 0;
    char line[256];
    std::size_t bytes = 0;
    const std::size_t keyLength = std::strlen(key);
    while (std::fgets(line, sizeof line, f)) {
        if (std::strncmp(line, key, keyLength) == 0 && line[keyLength] == ':') {
            bytes = std::strtoull(line + keyLength + 1, nullptr, 10) * 1024;
            break;
        }
    }
    std::fclose(f);
    return bytes;
}

constexpr const char* probeFlag = "--bench_probe=";

// Runs a probe named on the command line ("--bench_probe=name:argument")
// and prints its answer; -1 when the command line names none.
int runProbeFromCommandLine(int argc, char** argv) {
    for (int i = 1; i < argc; ++i) {
        if (std::strncmp(argv[i], probeFlag, std::strlen(probeFlag)) != 0) continue;
        const std::string probe = argv[i] + std::strlen(probeFlag);
        const std::size_t colon = probe.rfind(':');
        const std::string name = probe.substr(0, colon);
        const long argument =
            colon == std::string::npos ? 0 : std::strtol(probe.c_str() + colon + 1, nullptr, 10);
        const auto found = probes().find(name);
        if (found == probes().end()) {
            std::fprintf(stderr, "unknown memory probe %s\n", name.c_str());
            return 2;
        }
        std::printf("%zu\n", found->second(argument));
        return 0;
    }
    return -1;
}

using Run = benchmark::BenchmarkReporter::Run;

struct Pair {
    std::string hotPath, ours, peer;
    double target;
    std::string counter;         // compared instead of the time when set
    double budgetSeconds = 0.0;  // when set: ours against this time, no peer benchmark
    std::string peerCounter;     // the peer's counter when it is named otherwise
    double limit = 0.0;          // when set: ours' counter against this value, no peer benchmark
};

std::vector<Pair>& pairs() {
    static std::vector<Pair> registry;
    return registry;
}

// What the summary needs of the runs: each benchmark's median real time and
// counters, the fastest repetition and the smallest counters, and the
// benchmarks that failed with their message.
struct Outcome {
    std::map<std::string, double> medianSeconds;
    std::map<std::string, std::map<std::string, double>> medianCounters;
    std::map<std::string, double> minSeconds;
    std::map<std::string, std::map<std::string, double>> minCounters;
    std::map<std::string, std::string> errors;
};

Outcome& outcome() {
    static Outcome o;
    return o;
}

void note(const Run& run) {
    if (run.error_occurred) {
        outcome().errors[run.run_name.str()] = run.error_message;
        return;
    }
    const std::string name = run.run_name.str();
    const double adjusted = run.GetAdjustedRealTime() / benchmark::GetTimeUnitMultiplier(run.time_unit);
    if (run.run_type == Run::RT_Iteration) {
        const auto known = outcome().minSeconds.find(name);
        if (known == outcome().minSeconds.end() || adjusted < known->second) outcome().minSeconds[name] = adjusted;
        auto& smallest = outcome().minCounters[name];
        for (const auto& [counterName, counter] : run.counters) {
            const auto k = smallest.find(counterName);
            if (k == smallest.end() || counter.value < k->second) smallest[counterName] = counter.value;
        }
    }
    // A benchmark run once has no median aggregate: its one figure stands.
    const bool median = run.run_type == Run::RT_Aggregate && run.aggregate_name == "median";
    const bool single = run.run_type == Run::RT_Iteration && run.repetitions < 2;
    if (!median && !single) return;
    outcome().medianSeconds[name] = adjusted;
    for (const auto& [counterName, counter] : run.counters) outcome().medianCounters[name][counterName] = counter.value;
}

std::string timeText(double seconds) {
    char text[32];
    if (seconds >= 1.0)
        std::snprintf(text, sizeof text, "%.3g s", seconds);
    else if (seconds >= 1e-3)
        std::snprintf(text, sizeof text, "%.3g ms", seconds * 1e3);
    else if (seconds >= 1e-6)
        std::snprintf(text, sizeof text, "%.3g us", seconds * 1e6);
    else
        std::snprintf(text, sizeof text, "%.3g ns", seconds * 1e9);
    return text;
}

// The summary of this program: one tab-separated line per pair whose two
// benchmarks ran (hot path, ours, peer, ratio, target, met), and one per
// failed benchmark ("ERROR", name, message). Printed and, when
// GLIDORA_BENCH_SUMMARY names a file, appended to it.
// A run name split into its family ("BM_GpxImport") and its arguments
// ("50000/selected:1"), the run modifiers (iterations, minimum time, real
// time, threads ...) left out, so that a benchmark and its peer registered
// with different modifiers still meet.
std::pair<std::string, std::string> familyAndArguments(const std::string& runName) {
    const std::size_t slash = runName.find('/');
    const std::string family = runName.substr(0, slash);
    std::string arguments;
    for (std::size_t from = slash; from != std::string::npos && from < runName.size();) {
        const std::size_t next = runName.find('/', from + 1);
        const std::string part =
            runName.substr(from + 1, next == std::string::npos ? std::string::npos : next - from - 1);
        static const char* const modifiers[] = {"iterations:", "min_time:", "repeats:", "threads:"};
        bool modifier = part == "real_time" || part == "process_time" || part == "manual_time";
        for (const char* m : modifiers) modifier = modifier || part.rfind(m, 0) == 0;
        if (!modifier && !part.empty()) arguments += (arguments.empty() ? "" : "/") + part;
        from = next;
    }
    return {family, arguments};
}

// A counter's value with the unit its name ends in ("peak_MB": "130.7 MB").
std::string counterText(double value, const std::string& counter) {
    const std::size_t underscore = counter.rfind('_');
    // Times as times ("ours_s", "p95_ms").
    if (underscore != std::string::npos && counter.compare(underscore, std::string::npos, "_s") == 0)
        return timeText(value);
    if (underscore != std::string::npos && counter.compare(underscore, std::string::npos, "_ms") == 0)
        return timeText(value / 1e3);
    char text[64];
    std::snprintf(text, sizeof text, "%.1f %s", value,
                  underscore == std::string::npos ? counter.c_str() : counter.c_str() + underscore + 1);
    return text;
}

// The median with the fastest repetition beside it ("1.31 ms (min 1.20 ms)").
std::string medianTimeText(const std::string& run) {
    const std::string median = timeText(outcome().medianSeconds.at(run));
    const auto min = outcome().minSeconds.find(run);
    return min == outcome().minSeconds.end() ? median : median + " (min " + timeText(min->second) + ")";
}

// The same for a counter of a run.
std::string medianCounterText(const std::string& run, const std::string& counter) {
    const std::string median = counterText(outcome().medianCounters[run].at(counter), counter);
    const auto& mins = outcome().minCounters[run];
    const auto min = mins.find(counter);
    return min == mins.end() ? median : median + " (min " + counterText(min->second, counter) + ")";
}

void writeSummary(bool print) {
    std::vector<std::string> lines;
    // Every run by family and arguments; a failed run counts as present.
    std::map<std::pair<std::string, std::string>, const std::string*> runs;
    for (const auto& [name, seconds] : outcome().medianSeconds) runs[familyAndArguments(name)] = &name;
    for (const auto& [name, message] : outcome().errors) runs[familyAndArguments(name)] = &name;
    for (const Pair& pair : pairs()) {
        if (pair.budgetSeconds > 0.0 || pair.limit > 0.0) {
            // A time budget or a limit on a counter stands in the peer's
            // column: ours/budget (ours/limit) at most 1.
            const bool budget = pair.budgetSeconds > 0.0;
            const std::string bound =
                budget ? "budget " + timeText(pair.budgetSeconds) : "limit " + counterText(pair.limit, pair.counter);
            const auto [family, arguments] = familyAndArguments(pair.ours);
            for (const auto& [key, name] : runs) {
                if (key.first != family || (!arguments.empty() && key.second != arguments)) continue;
                const std::string row =
                    pair.hotPath + (arguments.empty() && !key.second.empty() ? " (" + key.second + ")" : "");
                const auto& counters = outcome().medianCounters[*name];
                const auto found = counters.find(pair.counter);
                const bool failed = outcome().errors.count(*name) > 0;
                if (failed || (!budget && found == counters.end())) {
                    lines.push_back(row + "\t" + (failed ? "error" : "missing") + "\t" + bound + "\t-\t1.00x\tno");
                    continue;
                }
                const double ratio =
                    budget ? outcome().medianSeconds.at(*name) / pair.budgetSeconds : found->second / pair.limit;
                char ratioText[32];
                std::snprintf(ratioText, sizeof ratioText, "%.2fx", ratio);
                lines.push_back(row + "\t" + (budget ? medianTimeText(*name) : medianCounterText(*name, pair.counter)) +
                                "\t" + bound + "\t" + ratioText + "\t1.00x\t" + (ratio <= 1.0 ? "yes" : "no"));
            }
            continue;
        }
        // The pair's own arguments, if it names any, else every argument set
        // both families ran with.
        const auto [oursFamily, oursArguments] = familyAndArguments(pair.ours);
        const auto [peerFamily, peerArguments] = familyAndArguments(pair.peer);
        std::vector<std::pair<std::string, std::string>> meetings;  // (ours arguments, peer arguments)
        if (!oursArguments.empty() || !peerArguments.empty()) {
            meetings.emplace_back(oursArguments, peerArguments);
        } else {
            for (const auto& [key, name] : runs)
                if (key.first == oursFamily && runs.count({peerFamily, key.second}))
                    meetings.emplace_back(key.second, key.second);
        }
        char targetText[32];
        std::snprintf(targetText, sizeof targetText, "%.2fx", pair.target);
        for (const auto& [oa, pa] : meetings) {
            const auto ours = runs.find({oursFamily, oa});
            const auto peer = runs.find({peerFamily, pa});
            // Left out of this run (a filter on the command line).
            if (ours == runs.end() || peer == runs.end()) continue;
            const std::string row = pair.hotPath + (meetings.size() > 1 ? " (" + oa + ")" : std::string());
            const bool oursFailed = outcome().errors.count(*ours->second) > 0;
            const bool peerFailed = outcome().errors.count(*peer->second) > 0;
            if (oursFailed || peerFailed) {
                lines.push_back(row + "\t" + (oursFailed ? "error" : "-") + "\t" +
                                (peerFailed ? "error" : "-") + "\t-\t" + targetText + "\tno");
                continue;
            }
            double oursValue = 0, peerValue = 0;
            std::string oursText, peerText;
            if (pair.counter.empty()) {
                oursValue = outcome().medianSeconds.at(*ours->second);
                peerValue = outcome().medianSeconds.at(*peer->second);
                oursText = medianTimeText(*ours->second);
                peerText = medianTimeText(*peer->second);
            } else {
                const std::string& peerCounter = pair.peerCounter.empty() ? pair.counter : pair.peerCounter;
                const auto& oursCounters = outcome().medianCounters[*ours->second];
                const auto& peerCounters = outcome().medianCounters[*peer->second];
                const auto oc = oursCounters.find(pair.counter), pc = peerCounters.find(peerCounter);
                if (oc == oursCounters.end() || pc == peerCounters.end()) {
                    lines.push_back(row + "\t" + (oc == oursCounters.end() ? "missing" : "-") + "\t" +
                                    (pc == peerCounters.end() ? "missing" : "-") + "\t-\t" + targetText +
                                    "\tno");
                    continue;
                }
                oursValue = oc->second;
                peerValue = pc->second;
                oursText = medianCounterText(*ours->second, pair.counter);
                peerText = medianCounterText(*peer->second, peerCounter);
            }
            const double ratio = peerValue > 0 ? oursValue / peerValue : 0.0;
            char ratioText[32];
            std::snprintf(ratioText, sizeof ratioText, "%.2fx", ratio);
            lines.push_back(row + "\t" + oursText + "\t" + peerText + "\t" + ratioText + "\t" + targetText +
                            "\t" + (ratio <= pair.target ? "yes" : "no"));
        }
    }
    for (const auto& [name, message] : outcome().errors) lines.push_back("ERROR\t" + name + "\t" + message);
    if (lines.empty()) return;
    if (print) {
        std::fprintf(stdout, "\nSummary (hot path, ours, peer, ours/peer, target, met):\n");
        for (const std::string& line : lines) std::fprintf(stdout, "  %s\n", line.c_str());
    }
    if (const char* file = std::getenv("GLIDORA_BENCH_SUMMARY"); file && *file) {
        if (FILE* f = std::fopen(file, "a")) {
            for (const std::string& line : lines) std::fprintf(f, "%s\n", line.c_str());
            std::fclose(f);
        }
    }
}

// Console output with the fastest repetition and the median of each
// benchmark; the single repetitions, mean, deviation and variation are left
// out. A benchmark that failed or ran once is shown as it ran. A benchmark
// and its peers run as one group (see peerGroups), their repetitions
// interleaved in random order, so that they meet the same drift of a shared
// machine; the table is printed at the end, group after group, each in the
// order its benchmarks were registered, a line on standard error telling
// meanwhile which benchmark has finished.
class MinMedianReporter : public benchmark::ConsoleReporter {
public:
    using ConsoleReporter::ConsoleReporter;

    void ReportRuns(const std::vector<Run>& runs) override {
        std::vector<Run> shown;
        for (const Run& run : runs) {
            note(run);
            if (run.error_occurred || (run.run_type == Run::RT_Iteration && run.repetitions < 2)) {
                shown.push_back(run);
            } else if (run.run_type == Run::RT_Iteration) {
                if (!pending.empty() && pending.front().run_name.str() != run.run_name.str()) flush(shown);
                pending.push_back(run);
            } else if (run.aggregate_name == "median") {
                const Run* fastest = nullptr;
                for (const Run& r : pending)
                    if (r.run_name.str() == run.run_name.str() &&
                        (!fastest || r.GetAdjustedRealTime() < fastest->GetAdjustedRealTime()))
                        fastest = &r;
                if (fastest) {
                    Run min = *fastest;
                    min.run_type = Run::RT_Aggregate;
                    min.aggregate_name = "min";
                    min.aggregate_unit = benchmark::kTime;
                    min.repetition_index = Run::no_repetition_index;
                    shown.push_back(min);
                }
                shown.push_back(run);
                pending.clear();
            }
        }
        hold(shown);
    }

    // The machine's description once, before the first group.
    bool ReportContext(const Context& context) override {
        if (described) return true;
        described = true;
        return ConsoleReporter::ReportContext(context);
    }

    // The end of one group's runs: its rows in registration order (the
    // library numbers the families of each run of its own).
    void Finalize() override {
        std::vector<Run> shown;
        flush(shown);
        hold(shown);
        std::stable_sort(held.begin() + std::ptrdiff_t(sorted), held.end(), [](const Run& a, const Run& b) {
            return std::make_pair(a.family_index, a.per_family_instance_index) <
                   std::make_pair(b.family_index, b.per_family_instance_index);
        });
        sorted = held.size();
    }

    // The table of every group, once all have run.
    void printTable() {
        if (!held.empty()) ConsoleReporter::ReportRuns(held);
        ConsoleReporter::Finalize();
    }

private:
    void hold(const std::vector<Run>& shown) {
        std::string last;
        for (const Run& run : shown) {
            if (run.run_name.str() != last)
                std::fprintf(stderr, "  finished %s\n", run.run_name.str().c_str());
            last = run.run_name.str();
        }
        held.insert(held.end(), shown.begin(), shown.end());
    }

    void flush(std::vector<Run>& shown) {
        shown.insert(shown.end(), pending.begin(), pending.end());
        pending.clear();
    }

    std::vector<Run> pending;  // repetitions waiting for their aggregates
    std::vector<Run> held;     // rows of the table, printed at the end
    std::size_t sorted = 0;    // rows of the groups already ended
    bool described = false;
};

// The library's other formats, noting the runs for the summary too.
template <class Base>
class Noting : public Base {
public:
    void ReportRuns(const std::vector<Run>& runs) override {
        for (const Run& run : runs) note(run);
        Base::ReportRuns(runs);
    }
};

bool hasFlag(int argc, char** argv, const char* prefix) {
    for (int i = 1; i < argc; ++i)
        if (std::strncmp(argv[i], prefix, std::strlen(prefix)) == 0) return true;
    return false;
}

bool flagIs(int argc, char** argv, const char* flag) {
    for (int i = 1; i < argc; ++i)
        if (std::strcmp(argv[i], flag) == 0) return true;
    return false;
}

// The filters that run a program's benchmarks group by group: the families
// a peer row links (a benchmark, its peer, the peer's other rows ...) make
// one group, matched by "^(familyA|familyB)(/.*)?$", and a last filter
// takes every benchmark no group has. A benchmark's repetitions and its
// peer's then lie within the minutes of their own group instead of being
// spread over the whole program, where the speed of a shared machine
// drifts between them.
std::vector<std::string> peerGroups() {
    std::vector<std::string> families;
    std::vector<std::size_t> parent;
    auto index = [&](const std::string& family) {
        const auto found = std::find(families.begin(), families.end(), family);
        if (found != families.end()) return std::size_t(found - families.begin());
        families.push_back(family);
        parent.push_back(parent.size());
        return families.size() - 1;
    };
    auto root = [&](std::size_t i) {
        while (parent[i] != i) i = parent[i] = parent[parent[i]];
        return i;
    };
    for (const Pair& pair : pairs()) {
        if (pair.peer.empty()) continue;  // a budget or a limit: no peer to run beside
        const std::size_t a = index(familyAndArguments(pair.ours).first);
        const std::size_t b = index(familyAndArguments(pair.peer).first);
        parent[root(a)] = root(b);
    }
    auto escaped = [](const std::string& name) {
        std::string out;
        for (const char c : name) {
            if (std::strchr(".[]{}()\\*+?|^$", c)) out += '\\';
            out += c;
        }
        return out;
    };
    // Each root's members in the order the pairs named them.
    std::vector<std::size_t> roots;
    std::vector<std::string> members;
    std::string all;
    for (std::size_t i = 0; i < families.size(); ++i) {
        const std::size_t r = root(i);
        auto known = std::find(roots.begin(), roots.end(), r);
        if (known == roots.end()) {
            roots.push_back(r);
            members.emplace_back();
            known = roots.end() - 1;
        }
        std::string& group = members[std::size_t(known - roots.begin())];
        group += (group.empty() ? "" : "|") + escaped(families[i]);
        all += (all.empty() ? "" : "|") + escaped(families[i]);
    }
    std::vector<std::string> filters;
    for (const std::string& group : members) filters.push_back("^(" + group + ")(/.*)?$");
    // A leading minus takes what the filter does not match.
    filters.push_back(all.empty() ? std::string(".") : "-^(" + all + ")(/.*)?$");
    return filters;
}

}  // namespace

std::size_t residentBytes() {
    FILE* f = std::fopen("/proc/self/statm", "r");
    if (!f) return 0;
    unsigned long long size = 0, resident = 0;
    const int read = std::fscanf(f, "%llu %llu", &size, &resident);
    std::fclose(f);
    return read == 2 ? static_cast<std::size_t>(resident) * static_cast<std::size_t>(sysconf(_SC_PAGESIZE))
                     : 0;
}

std::size_t peakResidentBytes() { return statusBytes("VmHWM"); }

void resetPeak() {
    // Writing 5 to clear_refs sets the peak back to the current size.
    if (FILE* f = std::fopen("/proc/self/clear_refs", "w")) {
        std::fputs("5", f);
        std::fclose(f);
    }
}

bool registerPair(const char* hotPath, const char* ours, const char* peer, double target) {
    pairs().push_back({hotPath, ours, peer, target, {}, 0.0, {}, 0.0});
    return true;
}

bool registerCounterPair(const char* hotPath, const char* ours, const char* peer, const char* counter,
                         double target) {
    pairs().push_back({hotPath, ours, peer, target, counter, 0.0, {}, 0.0});
    return true;
}

bool registerBudget(const char* hotPath, const char* ours, double seconds) {
    pairs().push_back({hotPath, ours, {}, 1.0, {}, seconds, {}, 0.0});
    return true;
}

bool registerCountersPair(const char* hotPath, const char* ours, const char* oursCounter, const char* peer,
                          const char* peerCounter, double target) {
    pairs().push_back({hotPath, ours, peer, target, oursCounter, 0.0, peerCounter, 0.0});
    return true;
}

bool registerCounterLimit(const char* hotPath, const char* ours, const char* counter, double limit) {
    pairs().push_back({hotPath, ours, {}, 1.0, counter, 0.0, {}, limit});
    return true;
}

bool registerProbe(const char* name, Probe probe) {
    probes()[name] = probe;
    return true;
}

std::optional<std::size_t> freshProcessBytes(const char* name, long argument) {
    static std::map<std::pair<std::string, long>, std::size_t> measured;
    const auto key = std::make_pair(std::string(name), argument);
    if (const auto found = measured.find(key); found != measured.end()) return found->second;

    int pipeEnds[2];
    if (pipe(pipeEnds) != 0) return std::nullopt;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, pipeEnds[1], STDOUT_FILENO);
    posix_spawn_file_actions_addclose(&actions, pipeEnds[0]);
    posix_spawn_file_actions_addclose(&actions, pipeEnds[1]);
    const std::string flag = std::string(probeFlag) + name + ":" + std::to_string(argument);
    char self[] = "/proc/self/exe";
    char* childArgv[] = {self, const_cast<char*>(flag.c_str()), nullptr};
    pid_t child = -1;
    const int spawned = posix_spawn(&child, self, &actions, nullptr, childArgv, environ);
    posix_spawn_file_actions_destroy(&actions);
    close(pipeEnds[1]);
    if (spawned != 0) {
        close(pipeEnds[0]);
        return std::nullopt;
    }
    std::string answer;
    char buffer[64];
    for (ssize_t got; (got = read(pipeEnds[0], buffer, sizeof buffer)) > 0;) answer.append(buffer, got);
    close(pipeEnds[0]);
    int status = 0;
    waitpid(child, &status, 0);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0 || answer.empty()) return std::nullopt;
    const std::size_t bytes = std::strtoull(answer.c_str(), nullptr, 10);
    measured[key] = bytes;
    return bytes;
}

std::string osmExtract(const std::string& fileName, const char* without) {
    std::vector<std::string> folders;
    if (const char* env = std::getenv("GLIDORA_OSM_DATA"); env && *env) folders.emplace_back(env);
    folders.emplace_back(GLIDORA_OSM_DATA_DIR);
    folders.emplace_back(GLIDORA_SOURCE_DIR "/../../shared/data/osm");
    for (const std::string& folder : folders) {
        const std::string file = folder + "/" + fileName;
        if (access(file.c_str(), R_OK) == 0) return file;
    }
    static std::map<std::string, bool> told;
    if (!told[fileName]) {
        told[fileName] = true;
        std::fprintf(stderr, "No %s in GLIDORA_OSM_DATA or %s: %s\n", fileName.c_str(), GLIDORA_OSM_DATA_DIR,
                     without);
    }
    return {};
}

}  // namespace bench

int main(int argc, char** argv) {
    // Benchmarks never reach the user's desktop session (its keyring).
    unsetenv("DBUS_SESSION_BUS_ADDRESS");
    if (const int probed = bench::runProbeFromCommandLine(argc, argv); probed >= 0) return probed;
    if (bench::prepareProgram) bench::prepareProgram(argc, argv);

    // At least five repetitions unless the command line sets a number.
    std::vector<char*> args(argv, argv + argc);
    char repetitions[] = "--benchmark_repetitions=5";
    if (!bench::hasFlag(argc, argv, "--benchmark_repetitions")) args.insert(args.begin() + 1, repetitions);
    // Repetitions interleaved in random order unless the command line or
    // the program says otherwise.
    char interleaving[] = "--benchmark_enable_random_interleaving=true";
    const bool ordered = bench::keepsRegistrationOrder && bench::keepsRegistrationOrder();
    if (!ordered && !bench::hasFlag(argc, argv, "--benchmark_enable_random_interleaving"))
        args.insert(args.begin() + 1, interleaving);
    int count = static_cast<int>(args.size());
    args.push_back(nullptr);
    benchmark::Initialize(&count, args.data());
    if (benchmark::ReportUnrecognizedArguments(count, args.data())) return 1;

    // The console form shows min and median; other formats stay as the
    // library writes them.
    if (bench::hasFlag(argc, argv, "--benchmark_format") &&
        !bench::flagIs(argc, argv, "--benchmark_format=console")) {
        if (bench::flagIs(argc, argv, "--benchmark_format=csv")) {
            bench::Noting<benchmark::CSVReporter> reporter;
            benchmark::RunSpecifiedBenchmarks(&reporter);
        } else {
            bench::Noting<benchmark::JSONReporter> reporter;
            benchmark::RunSpecifiedBenchmarks(&reporter);
        }
    } else {
        int options = benchmark::ConsoleReporter::OO_None;
        if (isatty(STDOUT_FILENO) && !bench::flagIs(argc, argv, "--benchmark_color=false"))
            options |= benchmark::ConsoleReporter::OO_Color;
        if (bench::flagIs(argc, argv, "--benchmark_counters_tabular=true"))
            options |= benchmark::ConsoleReporter::OO_Tabular;
        bench::MinMedianReporter reporter(static_cast<benchmark::ConsoleReporter::OutputOptions>(options));
        // Group by group unless the command line picks the benchmarks or
        // the program keeps them in registration order.
        if (ordered || bench::hasFlag(argc, argv, "--benchmark_filter") ||
            bench::hasFlag(argc, argv, "--benchmark_list_tests")) {
            benchmark::RunSpecifiedBenchmarks(&reporter);
        } else {
            const std::vector<std::string> filters = bench::peerGroups();
            for (std::size_t i = 0; i + 1 < filters.size(); ++i)
                benchmark::RunSpecifiedBenchmarks(&reporter, filters[i]);
            // The rest. When every benchmark has a group the library says on
            // the reporter's error stream that the filter matched nothing:
            // no error here. Anything else it says there is passed on.
            std::ostream& errors = reporter.GetErrorStream();
            std::ostringstream said;
            reporter.SetErrorStream(&said);
            const std::size_t ran = benchmark::RunSpecifiedBenchmarks(&reporter, filters.back());
            reporter.SetErrorStream(&errors);
            std::string text = said.str();
            if (ran == 0 && text.rfind("Failed to match any benchmarks", 0) == 0) {
                const std::size_t end = text.find('\n');
                text.erase(0, end == std::string::npos ? end : end + 1);
            }
            errors << text << std::flush;
        }
        reporter.printTable();
    }
    benchmark::Shutdown();
    const bool console = !bench::hasFlag(argc, argv, "--benchmark_format") ||
                         bench::flagIs(argc, argv, "--benchmark_format=console");
    bench::writeSummary(console);
    return bench::outcome().errors.empty() ? 0 : 1;
}
