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

std::string readFile(const std::string& path);
void writeFile(const std::string& path, const std::string& bytes);

}  // namespace test
