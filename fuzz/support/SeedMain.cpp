// fuzz_seeds <corpus folder> [target ...]: writes the seeds of every fuzz
// target (or of the named ones) into <corpus folder>/<target>/ with the
// project's own writers. Fails when a target's writer fails or leaves no seed.
#include "fuzz/support/SeedRegistry.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <exception>
#include <filesystem>
#include <string>

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: %s <corpus folder> [target ...]\n", argv[0]);
        return 2;
    }
    const std::string root = argv[1];
    fuzz::setUpProcess(&argc, &argv);

    auto& entries = fuzz::seedRegistry();
    std::sort(entries.begin(), entries.end(), [](const fuzz::SeedEntry& a, const fuzz::SeedEntry& b) {
        return std::strcmp(a.target, b.target) < 0;
    });
    int failures = 0;
    for (const fuzz::SeedEntry& e : entries) {
        if (argc > 2 &&
            std::none_of(argv + 2, argv + argc, [&](const char* t) { return std::strcmp(t, e.target) == 0; }))
            continue;
        const std::string dir = root + "/" + e.target;
        std::filesystem::create_directories(dir);
        fuzz::SeedSet seeds(dir);
        try {
            e.function(seeds);
        } catch (const std::exception& ex) {
            std::fprintf(stderr, "fuzz_seeds: %s: %s\n", e.target, ex.what());
            ++failures;
            continue;
        }
        if (seeds.count() == 0) {
            std::fprintf(stderr, "fuzz_seeds: %s: no seed written\n", e.target);
            ++failures;
        }
    }
    std::printf("fuzz_seeds: seeds of %zu targets in %s\n", entries.size(), root.c_str());
    return failures == 0 ? 0 : 1;
}
