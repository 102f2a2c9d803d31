#pragma once
// Helpers of the fuzz targets and of their seed generator (see Fuzz.h).

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>

namespace fuzz {

// A per-process scratch folder below the system's temporary folder, removed
// when the process ends normally.
const std::string& scratchDir();

// Replaces the scratch file `name` by the bytes and answers its path. Targets
// whose reader takes a path write each input once to a fixed name.
std::string writeInput(const std::string& name, const uint8_t* data, size_t size);
std::string writeInput(const std::string& name, std::string_view bytes);
// Removes the scratch file `name` if it exists.
void removeInput(const std::string& name);

// Inputs that stand for two files: a 4-byte little-endian length n, then n
// bytes of the first file (fewer when the input ends), then the second file.
struct TwoParts {
    std::string_view first;
    std::string_view second;
};
TwoParts splitTwo(const uint8_t* data, size_t size);
std::string joinTwo(std::string_view first, std::string_view second);

// Whole file as bytes; empty when it cannot be read.
std::string readFile(const std::string& path);

// The seeds of one target: files in its corpus folder.
class SeedSet {
public:
    explicit SeedSet(std::string dir) : dir_(std::move(dir)) {}
    const std::string& dir() const { return dir_; }
    // A scratch path outside the corpus for writers that write files
    // themselves; their output becomes a seed through addFile.
    std::string scratch(const std::string& name) const;
    void add(const std::string& name, std::string_view bytes);
    // Copies the file written at `path` into the corpus as `name`; throws
    // when the writer left no file there.
    void addFile(const std::string& name, const std::string& path);
    int count() const { return count_; }

private:
    std::string path(const std::string& name) const { return dir_ + "/" + name; }
    std::string dir_;
    int count_ = 0;
};

using SeedFunction = void (*)(SeedSet& seeds);

struct SeedRegistration {
    SeedRegistration(const char* target, SeedFunction function);
};

// Done once per process before the first input (see Fuzz.h).
void setUpProcess(int* argc, char*** argv);

}  // namespace fuzz
