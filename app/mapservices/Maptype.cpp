/*
 * Reads border polygons from text files into a map type. Both loaders go through readBorderFile
 * and keep its polygon only when it reports success, so hasBorder and getBorder stay in step.
 */
#include "app/mapservices/Maptype.h"

#include "geometry/core/NumberText.h"

#include <QByteArray>
#include <QFile>

#include <cmath>

namespace {

// One polygon of a border file; false when the file cannot be read or holds
// anything but "x,y" lines (up to "END") or fewer than three points.
bool readBorderFile(const std::string& file, std::vector<P2D>& polygon) {
    QFile f(QFile::decodeName(QByteArray::fromStdString(file)));
    if (!f.open(QIODevice::ReadOnly) || f.size() > Maptype::kMaxBorderFileBytes) return false;
    polygon.clear();
    while (!f.atEnd()) {
        // Trimming drops the line end, a carriage return included, so "END" compares equal and
        // blank lines count as empty.
        const QByteArray line = f.readLine().trimmed();
        if (line == "END") break;
        if (line.isEmpty()) continue;
        double x = 0, y = 0;
        if (kex::num::scanC(line.constData(), "%lf,%lf", &x, &y) != 2 || !std::isfinite(x) ||
            !std::isfinite(y))
            return false;
        polygon.emplace_back(x, y);
    }
    return polygon.size() >= 3;
}

}  // namespace

Maptype::Maptype() = default;

Maptype::~Maptype() = default;

bool Maptype::loadBorder(const std::string& file) {
    std::vector<P2D> polygon;
    // Cleared before the outcome is known, so a failed reload drops the earlier border too.
    border_.clear();
    borderLoaded_ = readBorderFile(file, polygon);
    if (borderLoaded_) border_.push_back(std::move(polygon));
    return borderLoaded_;
}

bool Maptype::loadBorderData(const std::vector<std::string>& files) {
    border_.clear();
    for (const std::string& file : files) {
        std::vector<P2D> polygon;
        if (readBorderFile(file, polygon)) border_.push_back(std::move(polygon));
    }
    // One good file is enough: two readable out of three give two polygons and true.
    borderLoaded_ = !border_.empty();
    return borderLoaded_;
}
