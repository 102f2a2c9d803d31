/*
 * Converts between map objects and overlay text, one block of key lines per object. Reading builds
 * two parallel line lists, one as written and one in capitals, and walks the second: a Typ line
 * opens a symbol, the key lines below fill a point or a path, and the next symbol heading closes
 * it. Finished objects wait in a local list and reach the GeoObjectManager together at the end.
 * Writing walks the selection, stores bitmaps on the way and commits the gathered lines last. Both
 * directions share the colour table, and errorCode carries the outcome.
 */
#include "LCGeoObj/ImportExport/OVLFormat.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QImageReader>
#include <QSaveFile>

#include <cmath>
#include <memory>
#include <set>
#include <vector>

#include "LCGeoObj/GeoObjectManager.h"
#include "LCGeoObj/GeoPositionCheck.h"
#include "LCGeoObj/ImportExport/ExportSupport.h"
#include "LCGeoObj/POI.h"
#include "LCGeoObj/Path.h"
#include "UtilsLib/FileNameSanitiser.h"
#include "app/Product.h"
#include "geometry/core/NumberText.h"

namespace {

struct ColourRow {
    int code;
    RGBAColor colour;
};

// The first row has to stay red, because codeColour returns it for an unknown code. Row 7 is white
// like row 6 and differs in alpha alone.
const ColourRow kColours[] = {
    {1, {1, 0, 0, 1}}, {2, {0, 1, 0, 1}}, {3, {0, 0, 1, 1}}, {4, {1, 1, 0, 1}}, {5, {0, 0, 0, 1}},
    {6, {1, 1, 1, 1}}, {7, {1, 1, 1, 0}}, {8, {1, 0, 1, 1}}, {9, {0, 1, 1, 1}},
};

QString coordinate(double v) {
    return QString::fromStdString(kex::num::fixed(geocheck::finite(v) ? v : 0.0, 6));
}

// The leading integer of a value ("3+" is 3); 0 without one.
int leadingInteger(const QString& value) {
    qsizetype i = 0;
    const bool negative = value.startsWith(u'-');
    if (negative || value.startsWith(u'+')) i = 1;
    long long v = 0;
    qsizetype digits = 0;
    // Stopping after nine digits keeps the result within an int: "1234567890" gives 123456789. A
    // lone sign leaves digits at 0 and so gives 0.
    for (; i < value.size() && value.at(i).isDigit() && digits < 9; ++i, ++digits)
        v = v * 10 + value.at(i).digitValue();
    return digits == 0 ? 0 : int(negative ? -v : v);
}

double number(const QString& value) {
    const QByteArray latin = value.toLatin1();
    double v = 0.0;
    // "inf" and "nan" stay what they are: the position check refuses them.
    kex::num::scanDouble(std::string_view(latin.constData(), size_t(latin.size())), v);
    return v;
}

// True for the bare name and for the name followed by digits alone: XKOORD and XKOORD12 match,
// XKOORDS does not. Point blocks are written with the bare form, line blocks with the numbered
// one.
bool isKey(const QString& key, const char* name) {
    const QLatin1String n(name);
    if (!key.startsWith(n)) return false;
    for (qsizetype i = n.size(); i < key.size(); ++i)
        if (!key.at(i).isDigit()) return false;
    return true;
}

// One symbol while its keys are read.
struct Symbol {
    int type = 0;
    // By type either poi or path is set and the other stays null, which is how the key handling
    // tells them apart.
    std::unique_ptr<POI> poi;
    std::unique_ptr<Path> path;
    double lon = 0.0;
    bool offGlobe = false;  // a point object placed off the globe is refused
};

}  // namespace

OVLFormat::OVLFormat() : maxBytes_(importexport::kOvlMaxBytes) {}

int OVLFormat::colourCode(const RGBAColor& c) {
    // Alpha comes first, since a transparent colour gives 7 whatever its other parts are. Other
    // alpha values play no part: half-transparent green is still 2. The comparison below is exact,
    // so a red of 0.99 matches no row and falls to 1.
    if (c.a == 0.0f) return 7;
    for (const ColourRow& row : kColours)
        if (row.code != 7 && c.r == row.colour.r && c.g == row.colour.g && c.b == row.colour.b)
            return row.code;
    return 1;
}

RGBAColor OVLFormat::codeColour(int code) {
    for (const ColourRow& row : kColours)
        if (row.code == code) return row.colour;
    return kColours[0].colour;
}

bool OVLFormat::import(const QString& file) {
    QByteArray bytes;
    if (!readCappedBytes(file, maxBytes_, bytes).ok()) {
        errorCode = kCannotRead;
        return false;
    }
    // The lines as written (for the picture path) and simplified in capitals.
    QStringList original, upper;
    // simplified() also removes the CR of a CR LF ending. Both lists grow together, so an index
    // into upper names the same line in original; the picture path relies on that.
    for (const QByteArray& raw : bytes.split('\n')) {
        const QString line = QString::fromLatin1(raw).simplified();
        if (line.isEmpty()) continue;
        original << line;
        upper << line.toUpper();
    }
    // Binary and packed overlays are refused before anything is created.
    for (const QString& line : std::as_const(upper))
        if (line.startsWith(u"DOMGVCRD") || line.startsWith(u"PK")) {
            errorCode = kWrongFormat;
            return false;
        }

    const QString folder = QFileInfo(file).absolutePath();
    std::vector<std::unique_ptr<LCGeoObject>> created;
    qsizetype i = 0;
    while (i < upper.size()) {
        const QString& head = upper.at(i++);
        // Lines are skipped until one is exactly "TYP=" and a digit from 1 to 7. The length test
        // keeps at(4) in range and stops "TYP=12" from passing as type 1.
        if (head.size() != 5 || !head.startsWith(u"TYP=") || head.at(4) < u'1' || head.at(4) > u'7') continue;
        Symbol s;
        s.type = head.at(4).digitValue();
        if (s.type == 1) {
            s.poi = std::make_unique<POI>(0, 0);
        } else if (s.type == 2) {
            s.poi = std::make_unique<POI>(3, 2);
        } else if (s.type >= 5) {
            s.poi = std::make_unique<POI>(2, 2);
        } else {
            s.path = std::make_unique<Path>(s.type == 3 ? Path::kLine : Path::kArea);
        }
        // A block runs to the next symbol heading or the end of the file, so the last symbol also
        // walks through the trailer. The trailer keys that exportAll writes, such as SYMBOLS or
        // CENTERLAT, match no branch.
        for (; i < upper.size(); ++i) {
            const QString& line = upper.at(i);
            if (line.startsWith(u"[SYMBOL")) {
                ++i;
                break;
            }
            const QString key = line.section(u'=', 0, 0).trimmed();
            const QString value = line.section(u'=', 1, 1).trimmed();
            if (isKey(key, "XKOORD")) {
                // Key numbers are not compared: a YKOORD line is paired with the longitude read
                // last, so X has to stand before its Y.
                s.lon = number(value);
            } else if (isKey(key, "YKOORD")) {
                const double lat = number(value);
                if (!geocheck::validPosition(s.lon, lat)) {
                    // A line leaves the point out; a point object is refused.
                    if (s.poi) s.offGlobe = true;
                } else if (s.poi) {
                    s.poi->setGeoPosition(P2D(s.lon, lat));
                } else {
                    PathPoint p;
                    p.setGeoPosition(s.lon, lat);
                    s.path->addPoint(p, true);
                }
            } else if (key == u"COL") {
                // The "+" of a line's colour is dropped here: "3+" gives 3, blue. A value without
                // a number gives 0, which is not in the table and comes out red.
                const RGBAColor colour = codeColour(leadingInteger(value));
                if (s.path)
                    s.path->setPathColor(2, colour);
                else if (s.type == 2)
                    s.poi->setTextColor(0, colour);
                else if (s.type >= 5)
                    s.poi->setFrameColor(2, colour);
            } else if (key == u"TEXT" && s.type == 2) {
                s.poi->setText(0, value);
            } else if (key == u"PATH" && s.type == 1) {
                // The bitmap by its name, in the overlay's folder only.
                QString written = original.at(i).section(u'=', 1, 1).trimmed();
                written.replace(u'\\', u'/');
                const QString picture = joinInside(folder, written.section(u'/', -1));
                const QFileInfo info(picture);
                if (!picture.isEmpty() && info.isFile() && info.size() <= importexport::kPhotoMaxBytes)
                    s.poi->setPicFileName(2, picture);
            }
        }
        // A path is kept even when points were left out of it. An off-globe point object stays in
        // s and is deleted with it at the end of the round.
        if (s.path) {
            s.path->pointsChanged();
            created.push_back(std::move(s.path));
        } else if (!s.offGlobe) {
            created.push_back(std::move(s.poi));
        }
    }
    GeoObjectManager* gom = GeoObjectManager::instance();
    // release() passes each object on from the local list. The signal follows once, after the last
    // object, and an overlay without symbols also ends in success.
    for (auto& object : created) gom->addObject(object.release());
    emit gom->sigObjectListChanged();
    errorCode = kOk;
    return true;
}

bool OVLFormat::exportAll(const QString& file) {
    const QList<LCGeoObject*> objects = importexport::selection();
    if (objects.isEmpty()) {
        errorCode = kNothingSelected;
        return false;
    }
    // Opened before the loop, so an unwritable target is reported before a bitmap is stored.
    // QSaveFile leaves an existing overlay as it was until the commit.
    QSaveFile out(file);
    if (!out.open(QIODevice::WriteOnly)) {
        errorCode = kCannotWrite;
        return false;
    }
    const QString folder = QFileInfo(file).absolutePath();
    std::set<QString> usedBitmaps;
    QStringList lines;
    int symbol = 1;
    auto xy = [&](const P2D& lonLat) {
        lines << QStringLiteral("XKoord=") + coordinate(lonLat.x)
              << QStringLiteral("YKoord=") + coordinate(lonLat.y);
    };
    for (LCGeoObject* object : objects) {
        if (auto* poi = dynamic_cast<POI*>(object)) {
            // Positions off the globe are left out like unknown kinds.
            if (!geocheck::validPosition(poi->geoPosition())) continue;
            // 0 becomes a picture block, 1 and 3 a text block, 2 a marker. Another value writes
            // nothing and uses up no symbol number.
            const int type = poi->drawType2D();
            bool ok = false;
            if (type == 0) {
                // Only a picture point whose picture file exists has a block.
                const QString picture = poi->picFileName(0, &ok);
                if (!ok || !QFileInfo(picture).isFile()) continue;
                // One bitmap per picture, under a name no other picture of
                // this export takes; nothing is written for a picture that
                // cannot be loaded.
                const QString base = sanitiseFileName(QFileInfo(picture).fileName().section(u'.', 0, 0));
                QString bare = base + QStringLiteral(".bmp");
                // Names are compared in lower case, as some file systems ignore case: after
                // "tower.png", a picture "Tower.jpg" becomes "Tower_1.bmp".
                for (int n = 1; usedBitmaps.count(bare.toLower()); ++n)
                    bare = base + QLatin1Char('_') + QString::number(n) + QStringLiteral(".bmp");
                // Reserved before the picture is loaded, because the block below names the bitmap
                // whether or not one could be stored.
                usedBitmaps.insert(bare.toLower());
                if (QFileInfo(picture).size() <= importexport::kPhotoMaxBytes) {
                    const QImage image(picture);
                    const QString target = joinInside(folder, bare);
                    if (!image.isNull() && !target.isEmpty()) {
                        QSaveFile bitmap(target);
                        if (bitmap.open(QIODevice::WriteOnly) && image.save(&bitmap, "BMP"))
                            bitmap.commit();
                        else
                            bitmap.cancelWriting();
                    }
                }
                lines << QStringLiteral("[Symbol %1]").arg(symbol++) << QStringLiteral("Typ=1")
                      << QStringLiteral("Group=1") << QStringLiteral("Width=100")
                      << QStringLiteral("Height=100") << QStringLiteral("Dir=100") << QStringLiteral("Zoom=1")
                      << QStringLiteral("Trans=2") << QStringLiteral("TransByte=1")
                      << QStringLiteral("Path=") + folder + u'/' + bare;
                xy(poi->geoPosition());
            } else if (type == 1 || type == 3) {
                const int col = poi->drawable2D() ? colourCode(poi->textColor(0, nullptr)) : 1;
                lines << QStringLiteral("[Symbol %1]").arg(symbol++) << QStringLiteral("Typ=2")
                      << QStringLiteral("Group=1") << QStringLiteral("Col=%1").arg(col)
                      << QStringLiteral("Area=1") << QStringLiteral("Zoom=1") << QStringLiteral("Size=150")
                      << QStringLiteral("Font=1") << QStringLiteral("Dir=100");
                xy(poi->geoPosition());
                // A line break within the text would start a new key line in the file.
                lines << QStringLiteral("Text=") + importexport::oneLine(poi->text(0, nullptr));
            } else if (type == 2) {
                const int col = poi->drawable2D() ? colourCode(poi->frameColor(0, nullptr)) : 1;
                lines << QStringLiteral("[Symbol %1]").arg(symbol++) << QStringLiteral("Typ=5")
                      << QStringLiteral("Group=1") << QStringLiteral("Width=20")
                      << QStringLiteral("Height=20") << QStringLiteral("Col=%1").arg(col)
                      << QStringLiteral("Area=2") << QStringLiteral("Zoom=1") << QStringLiteral("Size=100")
                      << QStringLiteral("Font=1") << QStringLiteral("Dir=100");
                xy(poi->geoPosition());
            }
        } else if (auto* path = dynamic_cast<Path*>(object)) {
            const bool area = path->pathDrawType() == Path::kArea;
            const int col = path->drawable2D() ? colourCode(path->pathColor(0)) : 1;
            lines << QStringLiteral("[Symbol %1]").arg(symbol++)
                  << (area ? QStringLiteral("Typ=4") : QStringLiteral("Typ=3")) << QStringLiteral("Group=1")
                  << QStringLiteral("Col=%1%2").arg(col).arg(area ? "" : "+") << QStringLiteral("Zoom=1")
                  << QStringLiteral("Size=102");
            lines << (area ? QStringLiteral("Area=2") : QStringLiteral("Art=1"));
            QStringList coordinates;
            // Counts the points kept and numbers their keys without gaps: of three points with the
            // second off the globe, the keys are XKoord0 and XKoord1 and Punkte is 2. The
            // coordinates are gathered apart because Punkte stands before them.
            int written = 0;
            for (int k = 0; k < path->pointCount(); ++k) {
                const P2D p = path->point(k)->geoPosition();
                if (!geocheck::validPosition(p)) continue;
                coordinates << QStringLiteral("XKoord%1=").arg(written) + coordinate(p.x)
                            << QStringLiteral("YKoord%1=").arg(written) + coordinate(p.y);
                ++written;
            }
            lines << QStringLiteral("Punkte=%1").arg(written) << coordinates;
        }
    }
    const Product* product = Product::current();
    // symbol is the next free number, one more than the blocks written. Without a map name its
    // line is still written, but empty.
    lines << QStringLiteral("[Overlay]") << QStringLiteral("Symbols=%1").arg(symbol - 1)
          << QStringLiteral("[MapLage]")
          << (product && product->getMapName() ? QString::fromLatin1(product->getMapName()) : QString())
          << QStringLiteral("DimmFc=100") << QStringLiteral("ZoomFc=96") << QStringLiteral("CenterLat=0")
          << QStringLiteral("CenterLong=0") << QStringLiteral("RefOn=0");
    const QByteArray bytes = lines.join(QStringLiteral("\r\n")).toLatin1();
    if (!importexport::writeAndCommit(out, bytes, errorCode)) return false;
    errorCode = kOk;
    return true;
}
