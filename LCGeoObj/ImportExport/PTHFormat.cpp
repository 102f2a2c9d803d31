/*
 * Converts between one line object and a text file of Gauss-Krueger coordinates. import checks the
 * file, lets readPath fill a new Path and adds it to the GeoObjectManager; exportObject and
 * exportAll both lead to writePath. The writer folds the zone into the easting's millions, and the
 * reader takes it back from there. Texts of linked points travel in a third field and become text
 * points again. Since these points and the line refer to each other by id, registering and linking
 * follow a fixed order.
 */
#include "LCGeoObj/ImportExport/PTHFormat.h"

#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#include <algorithm>
#include <cmath>
#include <utility>
#include <vector>

#include "LCGeoObj/GeoObjectManager.h"
#include "LCGeoObj/GeoPositionCheck.h"
#include "LCGeoObj/ImportExport/CodePage1252.h"
#include "LCGeoObj/ImportExport/ExportSupport.h"
#include "LCGeoObj/ImportExport/SelectedLines.h"
#include "LCGeoObj/POI.h"
#include "LCGeoObj/Path.h"
#include "coords/CoordConverter.h"
#include "geometry/core/NumberText.h"

namespace {

constexpr char kHeader[] = "# Path2D file format V1.0 - Lumicarta";

// Unconvertible texts count as 0; "inf" and "nan" stay what they are, so
// the position check refuses them.
double numberOrZero(const QString& text) {
    double v = 0.0;
    if (!kex::num::parseDouble(text.toStdString(), v)) return 0.0;
    return v;
}

int integerOrZero(const QString& text) {
    int v = 0;
    return kex::num::parseInt(text.toStdString(), v) ? v : 0;
}

// The file's text lines without their line ends (LF, or CR LF).
QStringList textLines(const QByteArray& bytes) {
    QStringList lines;
    for (QByteArray line : bytes.split('\n')) {
        if (line.endsWith('\r')) line.chop(1);
        lines << codepage1252::toUnicode(line);
    }
    return lines;
}

// A text written into one field of one line.
QString oneLine(QString text) {
    // A break left in the text would be read back as a further point line.
    text.replace(u'\r', u' ');
    text.replace(u'\n', u' ');
    return text;
}

}  // namespace

int PTHFormat::centralMeridian(double longitude) {
    if (!std::isfinite(longitude)) return 0;
    // Adding 1.5 before the floor picks the nearest multiple of 3: 11.6 gives floor(13.1 / 3) = 4,
    // so 12; -4 gives -1, so -3 and then 357; 359 gives 120, so 360 and then 0. The fmod keeps a
    // huge longitude from overflowing the cast.
    int cm = int(std::floor((std::fmod(longitude, 360.0) + 1.5) / 3.0)) * 3;
    if (cm < 0) cm += 360;
    if (cm >= 360) cm -= 360;
    return cm;
}

bool PTHFormat::readPath(const QString& file, Path* line) {
    if (!line) return false;
    const QString base = QFileInfo(file).baseName();
    // The name is set, and points are added below, before the file has proved good. After a
    // failure the line may be renamed and partly filled, so import deletes it.
    if (!base.isEmpty()) line->setName(base);
    QByteArray bytes;
    if (!readCappedBytes(file, kMaxBytes, bytes).ok()) return false;
    const QStringList lines = textLines(bytes);
    bytes = QByteArray();
    if (lines.size() < 3 || lines[0] != QLatin1String(kHeader)) return false;
    if (!lines[1].startsWith(u"Pathsize:") || !lines[2].startsWith(u"selectedPoint:")) return false;
    const int expected = integerOrZero(lines[1].mid(10, 50));
    const int selected = integerOrZero(lines[2].mid(14, 50));

    // Text points wait until the whole file has been read.
    std::vector<std::pair<int, POI*>> texts;
    auto dropTexts = [&texts] {
        for (auto& entry : texts) delete entry.second;
        texts.clear();
    };
    CoordConverter converter;
    int pointLines = 0;
    for (qsizetype i = 3; i < lines.size(); ++i) {
        const QString& text = lines[i];
        if (text.isEmpty()) continue;
        // More point lines than announced: the read fails anyway.
        if (pointLines == expected) {
            dropTexts();
            return false;
        }
        // Searching from position 1 keeps the easting from being empty. A blank serves as
        // separator when no tab is found.
        qsizetype separator = text.indexOf(u'\t', 1);
        if (separator < 1) separator = text.indexOf(u' ', 1);
        if (separator < 1) {
            dropTexts();
            return false;
        }
        const double easting = numberOrZero(text.left(separator));
        QString rest = text.mid(separator + 1, 300);
        double northing = 0.0;
        const qsizetype tab = rest.indexOf(u'\t', 1);
        if (tab >= 1) {
            northing = numberOrZero(rest.left(tab));
            rest = rest.mid(tab + 1, 300);
        } else {
            northing = numberOrZero(rest);
            rest.clear();
        }
        if (!geocheck::finite(easting) || !geocheck::finite(northing)) {
            dropTexts();
            return false;
        }
        // Zones far beyond the globe's 120 give positions off it, not
        // overflows.
        const int zone = int(std::clamp(std::trunc(easting / 1e6), -1000.0, 1000.0));
        P2D geo = converter.gkZoneToGeo(zone, easting, northing);
        // Zones west of Greenwich have central meridians up to 357 degrees.
        if (geo.x > 180.0 && geo.x <= 540.0) geo.x -= 360.0;
        // A position off the globe makes the file unreadable.
        if (!geocheck::validPosition(geo)) {
            dropTexts();
            return false;
        }
        PathPoint point;
        point.setGeoPosition(geo.x, geo.y);
        const int index = line->addPoint(point, true);
        ++pointLines;
        if (!rest.trimmed().isEmpty()) {
            auto* poi = new POI(1, 1);
            poi->setGeoPosition(geo);
            poi->setText(2, rest);
            texts.emplace_back(index, poi);
        }
    }
    if (pointLines != expected) {
        dropTexts();
        return false;
    }
    GeoObjectManager* gom = GeoObjectManager::instance();
    for (auto& [index, poi] : texts) {
        // The point is added before its id is read for the link. Under import the line itself is
        // not registered yet, so the line id stored here is renewed later by updateLinkedPOIs.
        gom->addObjectNamed(poi, QStringLiteral("Pfadpunkt"));
        line->point(index)->setLinkId(poi->id());
        poi->addLink(line->id());
    }
    line->pointsChanged();
    if (selected >= 0 && selected < line->pointCount())
        line->setSelectedPoint(selected, true);
    else
        line->clearMarks();
    line->geometryChanged();
    return true;
}

bool PTHFormat::import(const QString& file) {
    const QFileInfo info(file);
    QFile probe(file);
    // Separates a file that cannot be opened or is too large from one whose content is refused, as
    // readPath reports both by a plain false.
    if (!probe.open(QIODevice::ReadOnly) || info.size() > kMaxBytes) {
        errorCode = kCannotRead;
        return false;
    }
    probe.close();
    auto* line = new Path(Path::kLine);
    if (!readPath(file, line)) {
        delete line;
        errorCode = kReadWriteError;
        return false;
    }
    GeoObjectManager* gom = GeoObjectManager::instance();
    gom->addObject(line);
    // The line's id is final now; the text points learn it.
    line->updateLinkedPOIs();
    line->collectLinkedPoints();
    errorCode = kOk;
    emit gom->sigObjectListChanged();
    return true;
}

bool PTHFormat::writePath(const QString& file, Path* line) {
    if (!line) {
        errorCode = kReadWriteError;
        return false;
    }
    QSaveFile out(file);
    if (!out.open(QIODevice::WriteOnly)) {
        errorCode = kReadWriteError;
        return false;
    }
    GeoObjectManager* gom = GeoObjectManager::instance();
    // Gathered apart from the header, because Pathsize stands before the points and is known after
    // the loop.
    QByteArray points;
    int written = 0;
    for (int i = 0; i < line->pointCount(); ++i) {
        const PathPoint& p = *line->point(i);
        // A point off the globe is left out: the file gets no "nan".
        if (!geocheck::validPosition(p.longitude(), p.latitude())) continue;
        // Meridians west of Greenwich are written as 180..357 degrees (zones
        // 60..119), so that every easting holds its zone in its millions.
        const int cm = centralMeridian(p.longitude());
        // The conversion takes a signed meridian, so 357 goes in as -3, zone -1, with eastings
        // around -500000. Adding 120 million gives about 119500000, whose millions are 119 again.
        // 180 stays positive, as zone 60.
        const int signedCm = cm > 180 ? cm - 360 : cm;
        GeoConverter converter;
        converter.setWGS84ToGK();
        double easting = 0.0, northing = 0.0;
        converter.geoToGK(signedCm, p.latitude(), p.longitude(), easting, northing);
        if (signedCm < 0) easting += 120e6;
        if (!geocheck::finite(easting) || !geocheck::finite(northing)) continue;
        ++written;
        QByteArray& text = points;
        text += '\n';
        text += QByteArray::fromStdString(kex::num::fixed(easting, 2));
        text += " \t ";
        text += QByteArray::fromStdString(kex::num::fixed(northing, 2));
        // From here on, continue drops the text alone: the point's numbers are already written and
        // counted.
        if (!p.hasLinkId()) continue;
        const POI* poi = dynamic_cast<const POI*>(gom->findObjectById(p.linkId()));
        if (!poi || poi->drawType2D() != 1) continue;
        const QString sign = poi->text(0, nullptr);
        if (sign.trimmed().size() < 2) continue;
        text += '\t';
        text += codepage1252::fromUnicode(oneLine(sign));
    }
    QByteArray text = kHeader;
    text += "\nPathsize: " + QByteArray::number(written);
    text += "\nselectedPoint: " + QByteArray::number(line->selectedPoint());
    text += points;
    int code = 0;
    if (!importexport::writeAndCommit(out, text, code)) {
        errorCode = kReadWriteError;
        return false;
    }
    return true;
}

bool PTHFormat::exportObject(LCGeoObject* object, const QString& file) {
    Path* line = dynamic_cast<Path*>(object);
    // An object that is not a line counts as done: no file is written and the result is success.
    if (!line) {
        errorCode = kOk;
        return true;
    }
    if (!writePath(file, line)) return false;
    errorCode = kOk;
    return true;
}

bool PTHFormat::exportAll(const QString& file) {
    // The helper supplies file name and line for each call, and its result replaces the code
    // writePath may have set.
    errorCode = importexport::writeSelectedLines(
        file, QStringLiteral("pth"),
        [this](const QString& name, Path* line) { return writePath(name, line); });
    return errorCode == kOk;
}
