/*
 * Reads and writes coordinate pairs as plain text, one point per text line. An import runs from
 * readKeptLines, which drops short lines and caps the size, through chooseSeparator, which tests
 * the data lines, to readPath, which turns each pair into a checked geographic point. Only a fully
 * read line reaches GeoObjectManager. An export gives writeSelectedLines a callback to writePath,
 * which converts the points into the system of mode_ and commits the text through a QSaveFile.
 */
#include "LCGeoObj/ImportExport/ASCIIFormat.h"

#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#include <cmath>

#include "LCGeoObj/GeoObjectManager.h"
#include "LCGeoObj/GeoPositionCheck.h"
#include "LCGeoObj/ImportExport/ExportSupport.h"
#include "LCGeoObj/ImportExport/SelectedLines.h"
#include "LCGeoObj/Path.h"
#include "coords/CoordManager.h"
#include "geometry/core/NumberText.h"

namespace {

// The order is the order of preference, since chooseSeparator takes the first one that fits.
const QString kSeparators = QStringLiteral(",; \t:/\\|");

bool isComment(const QString& line) {
    for (const QChar c : line) {
        if (c.isSpace()) continue;
        return c == u'#' || c == u';' || c == u'*';
    }
    return false;
}

// The two value texts of a line split at its first separator; false when
// the separator is missing or first.
bool splitPair(const QString& line, QChar separator, QString& first, QString& second) {
    const qsizetype at = line.indexOf(separator);
    if (at < 1) return false;
    first = line.left(at).simplified();
    second = line.mid(at + 1, 200).simplified();
    // The second text is trimmed before a further separator is looked for, so two spaces in a row
    // do not give an empty value. With a comma, "49.6,6.1,230" gives "49.6" and "6.1".
    const qsizetype cut = second.indexOf(separator);
    if (cut >= 0) second = second.left(cut).simplified();
    return true;
}

bool parseNumber(const QString& text, double& value) {
    double v = 0.0;
    if (!kex::num::parseDouble(text.toStdString(), v) || !std::isfinite(v)) return false;
    value = v;
    return true;
}

double numberOrZero(const QString& text) {
    double v = 0.0;
    return parseNumber(text, v) ? v : 0.0;
}

// A readable file's kept lines (at least 4 characters, line ends removed);
// false when it cannot be opened or they hold too many characters.
bool readKeptLines(const QString& file, QStringList& lines) {
    QFile in(file);
    if (!in.open(QIODevice::ReadOnly)) return false;
    qint64 total = 0;
    // Stores one line; false stops the read once the total passes the cap. Lines under 4 bytes do
    // not count towards it.
    auto keep = [&](QByteArray bytes) {
        while (bytes.endsWith('\r')) bytes.chop(1);
        if (bytes.size() < 4) return true;
        total += bytes.size();
        if (total > ASCIIFormat::kMaxCharacters) return false;
        lines << QString::fromLatin1(bytes);
        return true;
    };
    QByteArray pending;
    char block[1 << 16];
    qint64 n = 0;
    while ((n = in.read(block, sizeof block)) > 0) {
        // A line may span two blocks, so its start waits in pending until its line end arrives.
        pending.append(block, n);
        qsizetype start = 0, end = 0;
        while ((end = pending.indexOf('\n', start)) >= 0) {
            if (!keep(pending.mid(start, end - start))) return false;
            start = end + 1;
        }
        pending.remove(0, start);
        // A line longer than the cap fails the read whatever follows.
        if (pending.size() > ASCIIFormat::kMaxCharacters + 1) return false;
    }
    // read() gives 0 at the end of the file and -1 on an error. The last line may lack a line end,
    // so the rest is kept too.
    return n == 0 && keep(pending);
}

}  // namespace

// For "49.6 6.1" the comma and the semicolon fail and the space fits. Without data lines the first
// candidate, the comma, is returned.
QChar ASCIIFormat::chooseSeparator(const QStringList& keptLines) {
    for (const QChar candidate : kSeparators) {
        bool fits = true;
        for (const QString& line : keptLines) {
            if (isComment(line)) continue;
            QString first, second;
            double a = 0.0, b = 0.0;
            if (!splitPair(line, candidate, first, second) || !parseNumber(first, a) || a == 0.0 ||
                !parseNumber(second, b) || b == 0.0) {
                fits = false;
                break;
            }
        }
        if (fits) return candidate;
    }
    return QChar();
}

// Points are appended while reading, so a failure part way leaves the earlier ones in the line;
// the caller must discard it, as import does.
bool ASCIIFormat::readPath(const QString& file, Path* line) {
    if (!line) return false;
    QStringList lines;
    if (!readKeptLines(file, lines)) return false;
    const QChar separator = chooseSeparator(lines);
    if (separator.isNull()) return false;
    const CoordManager* cm = CoordManager::instance();
    for (const QString& text : std::as_const(lines)) {
        if (isComment(text)) continue;
        QString firstText, secondText;
        if (!splitPair(text, separator, firstText, secondText)) return false;
        const double first = numberOrZero(firstText);
        const double second = numberOrZero(secondText);
        // The grid pair is checked before it is converted, because the (0, 0) of a failed
        // conversion would pass the position check below.
        if (first >= 360.0 && !geocheck::validGrid(first, second)) return false;
        // P2D takes the longitude first, the file has the latitude first: "49.6,6.1" becomes (6.1,
        // 49.6), whereas "77000,75000" is converted from LUREF.
        const P2D geo =
            first < 360.0 ? P2D(second, first) : cm->convertSystemToGeo(first, second, csLUREF, kZoneUnset);
        // A position off the globe makes the file unreadable.
        if (!geocheck::validPosition(geo)) return false;
        PathPoint point;
        point.setGeoPosition(geo.x, geo.y);
        line->addPoint(point, true);
    }
    line->pointsChanged();
    if (line->pointCount() > 0)
        line->setSelectedPoint(0, true);
    else
        line->clearMarks();
    line->geometryChanged();
    return true;
}

bool ASCIIFormat::import(const QString& file) {
    if (QFileInfo(file).suffix().toLower() != u"txt") {
        errorCode = kWrongFormat;
        return false;
    }
    auto* line = new Path(Path::kLine);
    if (!readPath(file, line)) {
        // The manager has not been given the line yet, so it must be freed here.
        delete line;
        errorCode = kReadWriteError;
        return false;
    }
    GeoObjectManager::instance()->addObject(line);
    errorCode = kOk;
    return true;
}

bool ASCIIFormat::writePath(const QString& file, Path* line, int mode) {
    if (!line) return false;
    QSaveFile out(file);
    if (!out.open(QIODevice::WriteOnly)) return false;
    const CoordManager* cm = CoordManager::instance();
    std::string text;
    for (int i = 0; i < line->pointCount(); ++i) {
        const PathPoint& p = *line->point(i);
        // A point off the globe is left out: the file gets no "nan".
        if (!geocheck::validPosition(p.longitude(), p.latitude())) continue;
        // With csGEO the latitude stays first: a point at 49.6 north and 6.1 east is written as
        // "49.60000000,6.10000000".
        double x = p.latitude(), y = p.longitude();
        if (mode != csGEO) {
            const P2D grid = cm->convertGeoToSystem(p.longitude(), p.latitude(), mode, kZoneUnset);
            x = grid.x;
            y = grid.y;
        }
        if (!geocheck::finite(x) || !geocheck::finite(y)) continue;
        kex::num::appendFixed(text, x, 8);
        text += ',';
        kex::num::appendFixed(text, y, 8);
        text += "\r\n";
    }
    int code = 0;
    return importexport::writeAndCommit(out, QByteArray::fromStdString(text), code);
}

bool ASCIIFormat::exportAll(const QString& file) {
    errorCode = importexport::writeSelectedLines(
        file, QStringLiteral("txt"),
        [this](const QString& name, Path* line) { return writePath(name, line, mode_); });
    return errorCode == kOk;
}
