#include "terrain/core/DataPath.h"

#include <dirent.h>
#include <strings.h>
#include <sys/stat.h>
#include <unistd.h>

#include <vector>

std::string normalizeSeparators(std::string name) {
    for (char& c : name)
        if (c == '\\') c = '/';
    return name;
}

std::string folderOf(const std::string& path) {
    size_t slash = path.find_last_of("/\\");
    return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

namespace {

bool exists(const std::string& path) {
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0;
}

// The entry of `dir` whose name equals `name` ignoring case; empty when none.
std::string matchEntry(const std::string& dir, const std::string& name) {
    DIR* d = ::opendir(dir.empty() ? "." : dir.c_str());
    if (!d) return {};
    std::string found;
    while (dirent* e = ::readdir(d)) {
        if (::strcasecmp(e->d_name, name.c_str()) == 0) {
            found = e->d_name;
            break;
        }
    }
    ::closedir(d);
    return found;
}

}  // namespace

std::string resolveExistingPath(const std::string& rawPath) {
    std::string path = normalizeSeparators(rawPath);
    if (path.empty() || exists(path)) return path;
    std::vector<std::string> parts;
    size_t start = 0;
    const bool absolute = path[0] == '/';
    while (start <= path.size()) {
        size_t slash = path.find('/', start);
        if (slash == std::string::npos) slash = path.size();
        if (slash > start) parts.push_back(path.substr(start, slash - start));
        start = slash + 1;
    }
    std::string current = absolute ? "/" : "";
    for (size_t i = 0; i < parts.size(); ++i) {
        const std::string& part = parts[i];
        std::string candidate = current + part;
        if (part != "." && part != ".." && !exists(candidate)) {
            std::string match = matchEntry(current, part);
            if (match.empty()) return path;
            candidate = current + match;
        }
        current = candidate;
        if (i + 1 < parts.size()) current += '/';
    }
    return current;
}

std::string resolveDataPath(const std::string& folder, const std::string& name) {
    std::string n = normalizeSeparators(name);
    if (n.empty()) return n;
    if (n[0] == '/' || folder.empty()) return resolveExistingPath(n);
    std::string f = normalizeSeparators(folder);
    if (f.back() != '/') f += '/';
    return resolveExistingPath(f + n);
}

bool fileIsReadable(const std::string& path) { return !path.empty() && ::access(path.c_str(), R_OK) == 0; }
