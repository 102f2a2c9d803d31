#include "terrain/core/DataPath.h"

#include <unistd.h>

#include <QByteArray>
#include <QFile>
#include <QString>

#include "app/Paths.h"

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

std::string fromQt(const QString& path) { return QFile::encodeName(path).toStdString(); }
QString toQt(const std::string& path) { return QFile::decodeName(QByteArray::fromStdString(path)); }

}  // namespace

// Both go through the program's one path resolver (app/Paths.h).
std::string resolveExistingPath(const std::string& rawPath) {
    if (rawPath.empty()) return rawPath;
    return fromQt(resolvePath(toQt(rawPath)));
}

std::string resolveDataPath(const std::string& folder, const std::string& name) {
    if (name.empty()) return name;
    const std::string n = normalizeSeparators(name);
    if (n[0] == '/' || folder.empty()) return resolveExistingPath(n);
    return fromQt(resolvePath(toQt(n), toQt(normalizeSeparators(folder))));
}

bool fileIsReadable(const std::string& path) { return !path.empty() && ::access(path.c_str(), R_OK) == 0; }
