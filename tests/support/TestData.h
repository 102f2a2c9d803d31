#pragma once
// Paths of test fixtures and scratch files.
#include <string>

namespace test {

// Path of a fixture below tests/data.
std::string dataPath(const std::string& relative);

// A fresh, empty folder under the system's temporary folder, removed with the
// object. Unique per instance.
class TempDir {
public:
    TempDir();
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;
    const std::string& path() const { return path_; }
    std::string file(const std::string& name) const { return path_ + "/" + name; }

private:
    std::string path_;
};

// Pictures kept for a look (a failed comparison, or any with
// GLIDORA_KEEP_PICTURES set) go to a folder of the test's own below the
// system's temporary folder, made on first use and left in place; its path
// is printed once. keptPath gives a file there.
bool keepPictures();
std::string keptFolder();
std::string keptPath(const std::string& name);

std::string readFile(const std::string& path);
void writeFile(const std::string& path, const std::string& bytes);

}  // namespace test
