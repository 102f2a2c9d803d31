/*
 * Turns two coordinates and an optional altitude into a table of Exif tags and brings them into a
 * picture by way of a temporary copy. writeGeotagToImage asks before existing GPS data is
 * overwritten and hands over to writeGeotag, which checks the coordinates, builds the table, lets
 * ExifWriter produce the copy, reads it back with verify and then renames it over the picture. The
 * writer and the check work from the same table. A failed write or check returns before the
 * rename.
 */
#include "photos/Geotag.h"

#include "app/Prompt.h"
#include "photos/ExifWriter.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryFile>

#include <cmath>
#include <cstdio>
#include <fstream>
#include <optional>
#include <vector>

namespace {

const char* const kContext = "Geotag";

bool systemRename(const QByteArray& from, const QByteArray& to) { return std::rename(from.constData(), to.constData()) == 0; }

GeotagRename gRename = systemRename;

void report(const QString& text)
{
    Prompt::critical(nullptr, QCoreApplication::translate(kContext, "Fehler"), text);
}

// Degrees/1, minutes/1, seconds in hundredths (cut)/100.
TiffTag* dmsTag(int tagNo, double value)
{
    // Type 5 is TIFF's unsigned rational, and three of them hold degrees, minutes and seconds. The
    // static_cast is not checked at run time, so the class must stay in step with the type and
    // count passed here.
    auto* t = static_cast<TiffTagRational*>(createTiffTag(5, 3, tagNo));
    const Dms d = degreesToDms(value);
    t->set(0, {static_cast<uint32_t>(d.degrees), 1});
    t->set(1, {static_cast<uint32_t>(d.minutes), 1});
    // The cast cuts toward zero: 12.349 seconds give 1234.9 and are stored as 1234/100. A
    // hundredth of a second of latitude is about 0.3 m on the ground. The fields are unsigned, so
    // the value must not be negative; writeGeotag checks that before it builds the table.
    t->set(2, {static_cast<uint32_t>(d.seconds * 100.0), 100});
    return t;
}

TiffTag* letterTag(int tagNo, char letter)
{
    // An ASCII value in TIFF counts its closing zero, hence two characters for one letter.
    auto* t = static_cast<TiffTagAscii4*>(createTiffTag(2, 2, tagNo));
    t->set(0, letter);
    t->set(1, 0);
    return t;
}

// True when both files hold the same bytes from their first marker after the
// APPn and COM segments to the end.
bool sameImageData(const std::string& a, const std::string& b)
{
    const int64_t startA = ExifWriter::jpegImageDataStart(a);
    const int64_t startB = ExifWriter::jpegImageDataStart(b);
    if (startA < 0 || startB < 0) return false;
    std::ifstream fa(a, std::ios::binary), fb(b, std::ios::binary);
    fa.seekg(startA);
    fb.seekg(startB);
    std::vector<char> ba(ExifWriter::BlockSize), bb(ExifWriter::BlockSize);
    for (;;) {
        fa.read(ba.data(), static_cast<std::streamsize>(ba.size()));
        fb.read(bb.data(), static_cast<std::streamsize>(bb.size()));
        const std::streamsize na = fa.gcount(), nb = fb.gcount();
        // The byte counts are compared first, so a short last block is compared only up to the
        // bytes really read.
        if (na != nb || !std::equal(ba.begin(), ba.begin() + na, bb.begin())) return false;
        if (fa.bad() || fb.bad()) return false;
        // If the remaining length is an exact multiple of the block size, both streams read zero
        // bytes in one more round and end together here.
        if (fa.eof() || fb.eof()) return fa.eof() && fb.eof();
    }
}

// The written file holds the position of the table (and a JPEG the image
// data of the original).
bool verify(const std::string& original, const std::string& written, const TagTable& table)
{
    TagTable tags;
    ExifReader reader;
    reader.read(written, tags);
    if (reader.lastError() != ExifReader::NoError || !ExifWriter::holdsPosition(tags, table)) return false;
    return ExifWriter::jpegImageDataStart(original) < 0 || sameImageData(original, written);
}

bool validCoordinate(const GpsCoordinate& c, double limit)
{
    // The value is a magnitude and the hemisphere sits in the reference letter, so -8.5 is
    // refused. isfinite turns away infinity and NaN.
    return std::isfinite(c.value) && c.value >= 0 && c.value <= limit;
}

// The largest height in metres written: its centimetres fit a 32-bit value.
constexpr double kMaxAltitude = 40000000.0;

}  // namespace

void setGeotagRename(GeotagRename rename) { gRename = rename ? rename : systemRename; }

void buildGeotagTable(TagTable& table, const GpsCoordinate& longitude, const GpsCoordinate& latitude,
                      std::optional<double> altitude)
{
    table.clear();
    static const char title[] = "Vistaro";
    auto* software = static_cast<TiffTagAscii*>(createTiffTag(2, sizeof title, 305));
    for (int i = 0; i < static_cast<int>(sizeof title); ++i) software->set(i, title[i]);
    table.list(TagTable::IFD0).emplace_back(software);

    auto& gps = table.list(TagTable::Gps);
    auto* version = static_cast<TiffTagByte4*>(createTiffTag(1, 4, 0));
    version->set(0, 2);
    version->set(1, 2);
    gps.emplace_back(version);
    gps.emplace_back(letterTag(3, longitude.ref));
    gps.emplace_back(dmsTag(4, longitude.value));
    gps.emplace_back(letterTag(1, latitude.ref));
    gps.emplace_back(dmsTag(2, latitude.value));
    // 40000000 m are 4000000000 cm, just below the 4294967295 that 32 bits can hold. A larger or
    // non-finite altitude is left out without a message, and the coordinates are still written.
    if (altitude && std::isfinite(*altitude) && std::fabs(*altitude) <= kMaxAltitude) {
        auto* below = static_cast<TiffTagByte4*>(createTiffTag(1, 1, 5));
        below->set(0, *altitude < 0 ? 1 : 0);
        gps.emplace_back(below);
        auto* metres = static_cast<TiffTagRational1*>(createTiffTag(5, 1, 6));
        // The sign lives in the reference byte alone: -12.3 m become 1 there and 1230/100 here.
        // Unlike the seconds, the centimetres are rounded.
        metres->set(0, {static_cast<uint32_t>(std::llround(std::fabs(*altitude) * 100.0)), 100});
        gps.emplace_back(metres);
    }
}

bool writeGeotag(const QString& path, const GpsCoordinate& longitude, const GpsCoordinate& latitude,
                 std::optional<double> altitude)
{
    // This test comes before the range check so that a missing coordinate stays silent instead of
    // being reported as damaged.
    if (longitude.ref == 'I' || latitude.ref == 'I') return false;
    if (!validCoordinate(longitude, 180.0) || !validCoordinate(latitude, 90.0)) {
        report(ExifWriter::errorText(ExifWriter::DamagedGps));
        return false;
    }
    TagTable table;
    buildGeotagTable(table, longitude, latitude, altitude);

    // A link is followed: the picture it names is replaced, the link stays.
    const QFileInfo info(path);
    const QString target = info.isSymLink() ? info.symLinkTarget() : path;

    // The temporary file lies in the target's own directory because a rename cannot move a file
    // across file systems.
    QTemporaryFile temp(target + QStringLiteral(".XXXXXX"));
    temp.setAutoRemove(true);
    if (!temp.open()) {
        report(ExifWriter::errorText(ExifWriter::CannotOpenOutput));
        return false;
    }
    // Only the unique name is needed from here on. The object still owns the file and removes it
    // on each early return below.
    temp.close();
    const QByteArray source = QFile::encodeName(target);
    const QByteArray written = QFile::encodeName(temp.fileName());

    ExifWriter writer;
    if (!writer.write(source.toStdString(), written.toStdString(), table)) {
        report(ExifWriter::errorText(writer.lastError()));
        return false;
    }
    if (!verify(source.toStdString(), written.toStdString(), table)) {
        report(ExifWriter::errorText(ExifWriter::WriteFailed));
        return false;
    }
    // A QTemporaryFile is created for its owner alone; without this step the picture would lose
    // its access rights to others after the rename.
    QFile::setPermissions(temp.fileName(), QFileInfo(target).permissions());
    if (!gRename(written, source)) {
        report(QCoreApplication::translate(kContext, "Kann Zwischendatei nicht umbenennen."));
        return false;
    }
    temp.setAutoRemove(false);  // its name is the picture's now
    if (writer.droppedTags() > 0)
        Prompt::warning(nullptr, QCoreApplication::translate(kContext, "Hinweis"),
                        QCoreApplication::translate(kContext,
                                                    "In der Datei %1 wurden EXIF-Einträge entfernt, deren Werte "
                                                    "außerhalb der EXIF-Daten lagen (Anzahl: %2).")
                            .arg(path)
                            .arg(writer.droppedTags()));
    return true;
}

bool writeGeotagToImage(const QString& path, const GpsCoordinate& longitude, const GpsCoordinate& latitude,
                        std::optional<double> altitude)
{
    TagTable tags;
    ExifReader reader;
    reader.read(QFile::encodeName(path).toStdString(), tags);
    if (reader.lastError() == ExifReader::NoError && !tags.list(TagTable::Gps).empty()) {
        const QString text =
            QCoreApplication::translate(kContext, "Die Datei %1 besitzt GPS Koordinaten. Möchten Sie diese überschreiben?")
                .arg(path);
        if (Prompt::question(nullptr, QCoreApplication::translate(kContext, "Frage"), text,
                             QMessageBox::Yes | QMessageBox::No)
            == QMessageBox::No)
            return false;
    }
    return writeGeotag(path, longitude, latitude, altitude);
}
