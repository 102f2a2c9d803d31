// Demo photos: two pictures with a camera's Exif and GPS tags in the import
// base folder ("Fotos"), at places inside the demo area, for the import of
// geo-referenced pictures; three without GPS data ("Fotos/Ohne GPS") taken
// along the demo tour, for geotagging; and the photo tour project "Projekte/Fototour.vxt",
// whose picture points show pictures beside it ("Projekte/Bilder") and whose
// line links a description there: a project to pack into a container.
#include "LCGeoObj/GeoObjectManager.h"
#include "LCGeoObj/POI.h"
#include "LCGeoObj/Path.h"
#include "LCGeoObj/ProjectManager.h"
#include "app/Product.h"
#include "coords/CoordManager.h"
#include "tools/demodata/DemoData.h"

#include <QBuffer>
#include <QDir>
#include <QFileInfo>
#include <QFile>
#include <QImage>
#include <QPainter>
#include <QSaveFile>

#include <cmath>

namespace demo {

namespace {

void put16(QByteArray& b, int v)
{
    b += char(v & 0xFF);
    b += char((v >> 8) & 0xFF);
}
void put32(QByteArray& b, quint32 v)
{
    put16(b, int(v & 0xFFFF));
    put16(b, int(v >> 16));
}

// One little-endian directory: entries (tag, type, count, value or offset)
// and the values longer than 4 bytes after it, starting at `offset`.
struct Entry {
    quint16 tag, type;
    quint32 count;
    QByteArray value;  // raw little-endian bytes
};

QByteArray directory(QList<Entry> entries, quint32 offset, const QList<quint32>& pointerValues = {})
{
    const quint32 valuesAt = offset + 2 + 12 * quint32(entries.size()) + 4;
    QByteArray head, values;
    put16(head, int(entries.size()));
    int pointer = 0;
    for (Entry& e : entries) {
        put16(head, e.tag);
        put16(head, e.type);
        put32(head, e.count);
        if (e.value.isEmpty()) {  // a directory pointer, filled in by the caller
            put32(head, pointerValues.value(pointer++));
        } else if (e.value.size() <= 4) {
            head += e.value + QByteArray(4 - e.value.size(), '\0');
        } else {
            put32(head, valuesAt + quint32(values.size()));
            values += e.value;
            if (values.size() % 2) values += '\0';
        }
    }
    put32(head, 0);
    return head + values;
}

QByteArray ascii(const QByteArray& text) { return text + '\0'; }

QByteArray rationals(double value)
{
    const double v = std::fabs(value);
    const int deg = int(std::floor(v));
    const double m = (v - deg) * 60.0;
    const int min = int(std::floor(m));
    const quint32 sec100 = quint32(std::lround((m - min) * 60.0 * 100.0));
    QByteArray b;
    for (quint32 x : {quint32(deg), 1u, quint32(min), 1u, sec100, 100u}) put32(b, x);
    return b;
}

// The APP1 segment with IFD0 (Make), the Exif directory (date taken) and the
// GPS directory (version, latitude, longitude).
QByteArray exifSegment(double lon, double lat, const QByteArray& taken)
{
    const QList<Entry> gps = {{0, 1, 4, QByteArray("\x02\x02\x00\x00", 4)},
                              {1, 2, 2, ascii(lat < 0 ? "S" : "N")},
                              {2, 5, 3, rationals(lat)},
                              {3, 2, 2, ascii(lon < 0 ? "W" : "E")},
                              {4, 5, 3, rationals(lon)}};
    const QList<Entry> exif = {{36867, 2, 20, ascii(taken)}};
    const QList<Entry> ifd0 = {{271, 2, 8, ascii("Glidora")}, {34665, 4, 1, {}}, {34853, 4, 1, {}}};
    const quint32 ifd0At = 8;
    const QByteArray ifd0Probe = directory(ifd0, ifd0At, {0, 0});
    const quint32 exifAt = ifd0At + quint32(ifd0Probe.size());
    const QByteArray exifDir = directory(exif, exifAt);
    const quint32 gpsAt = exifAt + quint32(exifDir.size());
    QByteArray tiff("II*\0\x08\0\0\0", 8);
    tiff += directory(ifd0, ifd0At, {exifAt, gpsAt}) + exifDir + directory(gps, gpsAt);
    QByteArray segment("\xFF\xE1", 2);
    const int length = tiff.size() + 8;
    segment += char(length >> 8);
    segment += char(length & 0xFF);
    segment += QByteArray("Exif\0\0", 6) + tiff;
    return segment;
}

// The APP1 segment of a camera without GPS receiver: IFD0 (Make) and the
// Exif directory (date taken).
QByteArray dateOnlySegment(const QByteArray& taken)
{
    const QList<Entry> exif = {{36867, 2, 20, ascii(taken)}};
    const QList<Entry> ifd0 = {{271, 2, 8, ascii("Glidora")}, {34665, 4, 1, {}}};
    const quint32 ifd0At = 8;
    const quint32 exifAt = ifd0At + quint32(directory(ifd0, ifd0At, {0}).size());
    QByteArray tiff("II*\0\x08\0\0\0", 8);
    tiff += directory(ifd0, ifd0At, {exifAt}) + directory(exif, exifAt);
    QByteArray segment("\xFF\xE1", 2);
    const int length = tiff.size() + 8;
    segment += char(length >> 8);
    segment += char(length & 0xFF);
    segment += QByteArray("Exif\0\0", 6) + tiff;
    return segment;
}

QImage landscape(const QColor& sky, const QColor& hill)
{
    QImage img(320, 240, QImage::Format_RGB32);
    img.fill(sky);
    QPainter p(&img);
    p.setPen(Qt::NoPen);
    p.setBrush(hill);
    p.drawEllipse(QRect(-60, 140, 300, 220));
    p.drawEllipse(QRect(120, 110, 320, 260));
    return img;
}

bool writeJpeg(const QString& path, const QImage& img, const QByteArray& app1, QString* error)
{
    QByteArray jpeg;
    QBuffer buffer(&jpeg);
    buffer.open(QIODevice::WriteOnly);
    if (!img.save(&buffer, "JPG", 90) || !jpeg.startsWith("\xFF\xD8")) {
        if (error) *error = QString::fromUtf8("Das Bild „%1“ kann nicht kodiert werden.").arg(path);
        return false;
    }
    jpeg.insert(2, app1);  // right after the start of the image
    QDir().mkpath(QFileInfo(path).absolutePath());
    QSaveFile out(path);
    if (!out.open(QIODevice::WriteOnly) || out.write(jpeg) != jpeg.size() || !out.commit()) {
        if (error) *error = featuredb::messages::cannotWrite(path);
        return false;
    }
    return true;
}

}  // namespace

QByteArray geotaggedJpegSegment(double lon, double lat, const QByteArray& taken)
{
    return exifSegment(lon, lat, taken);
}

bool writeDemoPicture(const QString& path, QString* error)
{
    return writeJpeg(path, landscape(QColor(150, 190, 230), QColor(60, 110, 60)), QByteArray(), error);
}

bool writeDemoPhotos(const QString& folder, const Options&, QString* error)
{
    const DemoAreaScope scope(folder);
    if (!scope.hasProduct()) {
        if (error) *error = QString::fromUtf8("Im Ordner „%1“ liegt keine lesbare Produktbeschreibung des Demo-Produkts.").arg(folder);
        return false;
    }
    const QString base = Product::current()->getImportBase() + QStringLiteral("/Fotos");
    struct Photo {
        const char* name;
        double x, y;  // 2D model position in the area
        const char* taken;
        QColor sky, hill;
    };
    const Photo photos[] = {{"Gipfelblick.jpg", 4300.0, 7500.0, "2026:07:18 11:42:05", QColor(120, 170, 230),
                             QColor(70, 120, 50)},
                            {"Bachlauf.jpg", 8100.0, 2050.0, "2026:07:18 15:07:31", QColor(200, 200, 210),
                             QColor(40, 90, 70)}};
    for (const Photo& p : photos) {
        const P2D geo = CoordManager::instance()->convert2DToGeo(p.x, p.y, true);
        if (!writeJpeg(base + QLatin1Char('/') + QLatin1String(p.name), landscape(p.sky, p.hill),
                       exifSegment(geo.x, geo.y, p.taken), error))
            return false;
    }

    // Three photos of a camera without GPS, taken on time stamps of the
    // demo tour "Rundtour Hochwald" (from 2026-06-21 09:00 UTC a point every
    // 150 s: its points 4, 14 and 30), to be geotagged along it.
    const Photo untagged[] = {
        {"Aufstieg.jpg", 0.0, 0.0, "2026:06:21 09:10:00", QColor(140, 180, 225), QColor(80, 130, 60)},
        {"Rast am Grat.jpg", 0.0, 0.0, "2026:06:21 09:35:00", QColor(170, 200, 235), QColor(90, 110, 70)},
        {"Abstieg.jpg", 0.0, 0.0, "2026:06:21 10:15:00", QColor(210, 180, 150), QColor(60, 100, 50)}};
    for (const Photo& p : untagged)
        if (!writeJpeg(base + QStringLiteral("/Ohne GPS/") + QLatin1String(p.name), landscape(p.sky, p.hill),
                       dateOnlySegment(p.taken), error))
            return false;

    // The photo tour: both pictures beside the project, a line between them
    // that links a description.
    const QString media = folder + QStringLiteral("/Projekte/Bilder");
    QSaveFile description(media + QStringLiteral("/Tourbeschreibung.txt"));
    QDir().mkpath(media);
    if (!description.open(QIODevice::WriteOnly) ||
        description.write("Fototour Hochwald: vom Gipfelblick hinunter zum Bachlauf, 7 km.\n") < 0 ||
        !description.commit()) {
        if (error) *error = QString::fromUtf8("Die Tourbeschreibung in „%1“ kann nicht geschrieben werden.").arg(media);
        return false;
    }
    GeoObjectManager* gom = GeoObjectManager::instance();
    ProjectManager* pm = ProjectManager::instance();
    pm->reset();
    pm->newProject(QStringLiteral("Fototour Hochwald"));
    auto* line = new Path(Path::kLine);
    line->setName(QStringLiteral("Fototour"));
    line->setLink(media + QStringLiteral("/Tourbeschreibung.txt"));
    for (const Photo& p : photos) {
        const QString picture = media + QLatin1Char('/') + QLatin1String(p.name);
        if (!writeJpeg(picture, landscape(p.sky, p.hill), QByteArray(), error)) return false;
        auto* poi = new POI(0, 0);
        poi->setGeoPosition(CoordManager::instance()->convert2DToGeo(p.x, p.y, true));
        poi->setName(QFileInfo(picture).completeBaseName());
        poi->setPicFileName(0, picture);
        poi->setPicFileName(1, picture);
        gom->addObject(poi);
        PathPoint point;
        point.set2DPosition(p.x, p.y);
        line->addPoint(point, true);
    }
    gom->addObject(line);
    const QString file = folder + QStringLiteral("/Projekte/Fototour.vxt");
    const bool ok = pm->saveProjectAs(file, 2.0);
    pm->reset();
    if (!ok && error) *error = featuredb::messages::cannotWrite(file);
    return ok;
}

}  // namespace demo
