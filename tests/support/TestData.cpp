/*
 * Gives tests their fixture paths, scratch folders, a folder for kept pictures, and whole-file
 * reads and writes. A TempDir lives and dies with its object, while the kept folder is made once
 * per process and stays on disk. Both come from mkdtemp, so programs running side by side don't
 * share a folder.
 */
#include "tests/support/TestData.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <sstream>
#include <stdexcept>

namespace test {

std::string dataPath(const std::string& relative) {
    return std::string(GLIDORA_TEST_DATA_DIR) + "/" + relative;
}

TempDir::TempDir() {
    std::string pattern = (std::filesystem::temp_directory_path() / "glidora-test-XXXXXX").string();
    // mkdtemp replaces the X's inside the string itself, so pattern holds the real path
    // afterwards.
    if (::mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
    path_ = pattern;
}

TempDir::~TempDir() {
    std::error_code ec;
    // The error_code overload reports failure without throwing, which a destructor must not do.
    std::filesystem::remove_all(path_, ec);
}

bool keepPictures() { return std::getenv("GLIDORA_KEEP_PICTURES") != nullptr; }

std::string keptFolder() {
    // The static runs this once: later calls, even from other tests, get the folder named after
    // the first caller.
    static const std::string folder = [] {
        std::string name = "glidora-kept-";
        if (const auto* info = ::testing::UnitTest::GetInstance()->current_test_info())
            name += std::string(info->test_suite_name()) + "." + info->name() + "-";
        // Parameterized tests have names such as Sizes/PicTest; a slash left in would name a
        // subfolder that doesn't exist, and mkdtemp would fail.
        for (char& c : name)
            if (c == '/') c = '_';
        std::string pattern = (std::filesystem::temp_directory_path() / (name + "XXXXXX")).string();
        if (::mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
        std::cerr << "Pictures kept in " << pattern << std::endl;
        return pattern;
    }();
    return folder;
}

std::string keptPath(const std::string& name) { return keptFolder() + "/" + name; }

std::string readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

void writeFile(const std::string& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

}  // namespace test
