#include "photos/GeoImage.h"

#include "photos/Geotag.h"

#include <QFile>
#include <QFileInfo>

#include <algorithm>

namespace {

// The file's last-write time in UTC; invalid when the file system has none.
QDateTime fileWriteTime(const QString& path) { return QFileInfo(path).lastModified().toUTC(); }

}  // namespace

QDateTime tagTime(const TagTable& tags, int list, int tag)
{
    int v[6];
    if (!ExifReader::getDateTime(tags, list, tag, v)) return {};
    const QDate date(v[0], v[1], v[2]);
    const QTime time(v[3], v[4], v[5]);
    if (!date.isValid() || !time.isValid()) return {};  // "0000:00:00 00:00:00" of unset cameras
    return QDateTime(date, time, Qt::UTC);
}

QDateTime imageCaptureTime(const TagTable& tags, const QString& path)
{
    for (const auto& [list, tag] : {std::pair{int(TagTable::Exif), 36867}, std::pair{int(TagTable::Exif), 36868},
                                    std::pair{int(TagTable::IFD0), 306}}) {
        const QDateTime t = tagTime(tags, list, tag);
        if (t.isValid()) return t;
    }
    const QDateTime written = fileWriteTime(path);
    if (written.isValid()) return written;
    return QDateTime(QDate(1990, 1, 1), QTime(1, 1, 1), Qt::UTC);
}

GpsCoordinate toLongitude(double x)
{
    return x > 0 ? GpsCoordinate{x, 'E'} : GpsCoordinate{-x, 'W'};
}

GpsCoordinate toLatitude(double y)
{
    return y > 0 ? GpsCoordinate{y, 'N'} : GpsCoordinate{-y, 'S'};
}

QString coordinateText(const GpsCoordinate& c)
{
    const Dms d = degreesToDms(c.value);
    return QStringLiteral("%1° %2' %3\"  %4")
        .arg(QString::number(d.degrees), QString::number(d.minutes), QString::number(d.seconds, 'f', 0),
             QString(QChar::fromLatin1(c.ref)));
}

bool GeoImageList::addImage(const QString& path)
{
    for (const GeoImage& image : images_)
        if (image.path == path) return false;
    GeoImage image;
    image.path = path;
    const qsizetype slash = path.lastIndexOf(QLatin1Char('/'));
    image.name = slash < 0 || slash == path.size() - 1 ? path : path.mid(slash + 1);
    image.tags = std::make_unique<TagTable>();
    ExifReader reader;
    reader.read(QFile::encodeName(path).toStdString(), *image.tags);
    image.captureTime = imageCaptureTime(*image.tags, path);
    if (!ExifReader::getTagValue(*image.tags, TagTable::Gps, 2, image.latitude)) image.latitude = GpsCoordinate{};
    if (!ExifReader::getTagValue(*image.tags, TagTable::Gps, 4, image.longitude)) image.longitude = GpsCoordinate{};
    double metres = 0.0;
    if (ExifReader::getAltitude(*image.tags, TagTable::Gps, metres)) image.altitude = metres;
    images_.push_back(std::move(image));
    return true;
}

void GeoImageList::removeImage(const QString& path)
{
    const auto it = std::find_if(images_.begin(), images_.end(), [&](const GeoImage& i) { return i.path == path; });
    if (it != images_.end()) images_.erase(it);
}

void GeoImageList::sortByTime()
{
    std::stable_sort(images_.begin(), images_.end(),
                     [](const GeoImage& a, const GeoImage& b) { return a.captureTime < b.captureTime; });
}

void GeoImageList::setLongitude(int index, const GpsCoordinate& c)
{
    if (index >= 0 && index < size()) at(index).longitude = c;
}

void GeoImageList::setLatitude(int index, const GpsCoordinate& c)
{
    if (index >= 0 && index < size()) at(index).latitude = c;
}

QString GeoImageList::longitudeText(int index) const
{
    if (index < 0 || index >= size() || at(index).longitude.ref == 'I') return QStringLiteral("-");
    return coordinateText(at(index).longitude);
}

QString GeoImageList::latitudeText(int index) const
{
    if (index < 0 || index >= size() || at(index).latitude.ref == 'I') return QStringLiteral("-");
    return coordinateText(at(index).latitude);
}

void GeoImageList::saveAll(const OverwriteQuestion& ask)
{
    int remembered = -1;  // YesAll or NoAll once given
    for (const GeoImage& image : images_) {
        const bool hasGps = image.tags && !image.tags->list(TagTable::Gps).empty();
        if (hasGps) {
            if (remembered == NoAll) continue;
            if (remembered != YesAll) {
                const int answer =
                    ask ? ask(tr("Die Datei ") + image.name + tr(" besitzt GPS Koordinaten. Möchten Sie diese überschreiben?"))
                        : No;
                if (answer == YesAll || answer == NoAll) remembered = answer;
                if (answer != Yes && answer != YesAll) continue;
            }
        }
        writeGeotag(image.path, image.longitude, image.latitude, image.altitude);
    }
}
