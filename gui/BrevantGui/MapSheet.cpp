/*
 * Turns sheet text files into MapSheet values, converts between picture pixels and map points, and
 * tints installed regions in a picture. readMapSheets lists a folder and keeps what readMapSheet
 * accepts, so a bad file costs only its own sheet. Picture and archive names stay raw text until
 * sheetFilePath resolves them below the folder. The masks from readRegionMasks then go to
 * markRegions, which relies on their 32-bit format to read rows as QRgb.
 */
#include "gui/BrevantGui/MapSheet.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <cmath>

#include "UtilsLib/BlobFile.h"
#include "app/Paths.h"
#include "geometry/core/NumberText.h"

namespace {

// A sheet file has eleven short lines; anything much larger is no sheet.
constexpr qint64 kMaxSheetFileBytes = 64 * 1024;
// Pictures beyond this side length are not overview pictures.
constexpr int kMaxPictureSide = 16384;
// Region masks are small pictures too.
constexpr int kMaxMaskBytes = 32 << 20;

bool fail(QString* error, const QString& text) {
    if (error) *error = text;
    return false;
}

// A decimal number cut to an integer; false when the text is none or the
// value does not fit.
bool wholeNumber(const QString& text, int& out) {
    double v = 0.0;
    if (!kex::num::parseDouble(text.trimmed().toStdString(), v) || !std::isfinite(v)) return false;
    // Checked before the cast, because a double outside the int range has no defined result there.
    // The lowest int is refused too; 12.9 becomes 12 and -12.9 becomes -12.
    if (v <= -2147483648.0 || v >= 2147483648.0) return false;
    out = int(v);
    return true;
}

}  // namespace

QPoint MapSheet::pixelToMap(double px, double py) const {
    if (!isValid()) return QPoint();
    // Box sides in double: the corners of a box may lie 2^32 apart.
    const double x = px / width * (double(xMax) - double(xMin)) + xMin;
    // Picture rows count downwards while map y grows upwards, hence height - py. With height 100,
    // yMin 0 and yMax 1000, row 25 gives 75 / 100 x 1000 = 750.
    const double y = (height - py) / height * (double(yMax) - double(yMin)) + yMin;
    // A pixel outside the picture is extrapolated beyond the box, so the values are clamped to fit
    // the casts.
    return QPoint(int(std::clamp(x, -2147483647.0, 2147483647.0)),
                  int(std::clamp(y, -2147483647.0, 2147483647.0)));
}

// Inverse of pixelToMap without the cut to whole numbers: y 750 in the example there gives 100 -
// 75 = row 25. A point outside the box gives a pixel outside the picture.
QPointF MapSheet::mapToPixel(double x, double y) const {
    if (!isValid()) return QPointF();
    return QPointF(width * (x - xMin) / (double(xMax) - double(xMin)),
                   height - height * (y - yMin) / (double(yMax) - double(yMin)));
}

QString sheetFilePath(const QString& folder, const QString& name) {
    if (name.trimmed().isEmpty()) return QString();
    const QString root = resolvePath(folder);
    const QString path = resolvePath(name.trimmed(), root);
    // The check is on the resolved path, not on the text of the name. The folder itself is refused
    // too, since it is no file.
    return isPathBelow(path, root) && path != root ? path : QString();
}

bool readMapSheet(const QString& path, MapSheet& sheet, QString* error) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return fail(error, QStringLiteral("cannot be opened"));
    if (file.size() > kMaxSheetFileBytes) return fail(error, QStringLiteral("too large for a sheet file"));
    QStringList lines;
    while (!file.atEnd() && lines.size() < 11) {
        QByteArray line = file.readLine(kMaxSheetFileBytes);
        while (line.endsWith('\n') || line.endsWith('\r')) line.chop(1);
        lines << QString::fromUtf8(line);
    }
    if (lines.size() < 9) return fail(error, QStringLiteral("fewer than 9 lines"));

    // Filled apart from the caller's sheet, which stays unchanged when a later check fails.
    MapSheet s;
    s.picture = lines[0].trimmed();
    int* numbers[] = {&s.level, &s.xMin, &s.yMax, &s.xMax, &s.yMin, &s.width, &s.height, &s.kind};
    for (int i = 0; i < 8; ++i)
        if (!wholeNumber(lines[i + 1], *numbers[i]))
            return fail(error, QStringLiteral("line %1 is no number").arg(i + 2));
    if (s.width <= 0 || s.height <= 0 || s.width > kMaxPictureSide || s.height > kMaxPictureSide)
        return fail(error, QStringLiteral("picture size %1 x %2").arg(s.width).arg(s.height));
    if (s.xMax <= s.xMin || s.yMax <= s.yMin) return fail(error, QStringLiteral("empty box"));
    if (lines.size() > 9) s.regionArchive = lines[9].trimmed();
    if (lines.size() > 10) {
        const QStringList parts = lines[10].trimmed().split(QLatin1Char(' '));
        if (parts.size() != 4) return fail(error, QStringLiteral("line 11 does not hold four numbers"));
        for (int i = 0; i < 4; ++i) {
            float v = 0.0f;
            if (!kex::num::parseFloat(parts[i].toStdString(), v) || !std::isfinite(v))
                return fail(error, QStringLiteral("line 11 does not hold four numbers"));
            s.tint[i] = std::clamp(v, 0.0f, 1.0f);
        }
    }
    sheet = s;
    return true;
}

std::vector<MapSheet> readMapSheets(const QString& folder) {
    std::vector<MapSheet> sheets;
    QDir dir(resolvePath(folder));
    if (!dir.exists()) {
        qWarning("%s", qPrintable(QCoreApplication::translate(
                                      "WinMap", "Das Verzeichnis %1 konnte nicht gefunden werden!")
                                      .arg(folder)));
        return sheets;
    }
    // Size alone puts the largest file first; Reversed turns that round. The order matters to
    // WinMap::showSheets, where a later sheet of a kind replaces an earlier one.
    const QFileInfoList files =
        dir.entryInfoList({QStringLiteral("*.txt")}, QDir::Files | QDir::Hidden | QDir::NoSymLinks,
                          QDir::Size | QDir::Reversed);
    for (const QFileInfo& info : files) {
        MapSheet sheet;
        QString error;
        if (readMapSheet(info.filePath(), sheet, &error))
            sheets.push_back(sheet);
        else
            qWarning("Map sheet %s passed over: %s", qPrintable(info.filePath()), qPrintable(error));
    }
    return sheets;
}

std::vector<QImage> readRegionMasks(const QString& archivePath, const QStringList& regionNames) {
    std::vector<QImage> masks;
    BlobFile archive;
    if (archivePath.isEmpty() || !archive.open(QFile::encodeName(archivePath).constData(), 0, 0))
        return masks;
    for (const QString& name : regionNames) {
        const QByteArray entry = (name + QStringLiteral(".png")).toUtf8();
        if (!archive.findEntry(entry.constData())) continue;
        const int size = archive.entrySize();
        // Checked before the buffer is allocated; the entry is closed on this path too before the
        // next search.
        if (size <= 0 || size > kMaxMaskBytes) {
            archive.closeEntry();
            continue;
        }
        QByteArray bytes(size, Qt::Uninitialized);
        const int got = archive.read(bytes.data(), size);
        archive.closeEntry();
        if (got != size) continue;
        QImage mask = QImage::fromData(bytes, "PNG");
        if (!mask.isNull()) masks.push_back(mask.convertToFormat(QImage::Format_ARGB32));
    }
    archive.close();
    return masks;
}

void markRegions(QImage& picture, const std::vector<QImage>& masks, const float tint[4]) {
    if (picture.isNull() || masks.empty()) return;
    // The masks are first joined into one flag per pixel, so a pixel set by several masks is
    // tinted once, not once per mask.
    std::vector<bool> set(size_t(picture.width()) * size_t(picture.height()), false);
    for (const QImage& mask : masks) {
        // Masks are laid at the top left without scaling; only the part shared with the picture
        // counts.
        const int w = std::min(mask.width(), picture.width()), h = std::min(mask.height(), picture.height());
        for (int y = 0; y < h; ++y) {
            const auto* line = reinterpret_cast<const QRgb*>(mask.constScanLine(y));
            for (int x = 0; x < w; ++x)
                if (qAlpha(line[x]) != 0 && (line[x] & 0xFFFFFFu) != 0)
                    set[size_t(y) * picture.width() + x] = true;
        }
    }
    picture = picture.convertToFormat(QImage::Format_ARGB32);
    const float opacity = tint[3];
    // For example, old 200, channel 1.0 and opacity 0.5 give 100 + 127.5, cut to 227.
    auto blend = [&](int old, float channel) {
        return std::clamp(int(old * (1.0f - opacity) + channel * 255.0f * opacity), 0, 255);
    };
    for (int y = 0; y < picture.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(picture.scanLine(y));
        for (int x = 0; x < picture.width(); ++x) {
            if (!set[size_t(y) * picture.width() + x]) continue;
            const QRgb p = line[x];
            line[x] =
                qRgba(blend(qRed(p), tint[0]), blend(qGreen(p), tint[1]), blend(qBlue(p), tint[2]), 255);
        }
    }
}
