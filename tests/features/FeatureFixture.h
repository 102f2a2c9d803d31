#pragma once
// Helpers of the feature tests: a product folder in a temporary folder, a
// capture of the feature diagnostics, and a writable feature database.

#include <filesystem>
#include <string>
#include <vector>

#include "features/FeatureLog.h"
#include "tests/support/TestData.h"

namespace test {

// Collects the diagnostics while it lives.
class FeatureLogCapture {
public:
    FeatureLogCapture() {
        features::setLogSink([this](const std::string& t) { text += t; });
    }
    ~FeatureLogCapture() { features::setLogSink({}); }
    bool has(const std::string& part) const { return text.find(part) != std::string::npos; }
    std::string text;
};

// Writes a file below the folder, creating its folders.
inline void putFile(const std::string& folder, const std::string& relative, const std::string& bytes) {
    const std::filesystem::path p = std::filesystem::path(folder) / relative;
    std::filesystem::create_directories(p.parent_path());
    writeFile(p.string(), bytes);
}

}  // namespace test
