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
    auto* t = static_cast<TiffTagRational*>(createTiffTag(5, 3, tagNo));
    const Dms d = degreesToDms(value);
    t->set(0, {static_cast<uint32_t>(d.degrees), 1});
    t->set(1, {static_cast<uint32_t>(d.minutes), 1});
    t->set(2, {static_cast<uint32_t>(d.seconds * 100.0), 100});
    return t;
}

TiffTag* letterTag(int tagNo, char letter)
{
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
        if (na != nb || !std::equal(ba.begin(), ba.begin() + na, bb.begin())) return false;
        if (fa.bad() || fb.bad()) return false;
        if (fa.eof() || fb.eof()) return fa.eof() && fb.eof();
    }
}

double tableDegrees(const TagTable& table, int tag)
{
    GpsCoordinate c;
    ExifReader::getTagValue(table, TagTable::Gps, tag, c);
    return c.value;
}

// The written file holds the position of the table (and a JPEG the image
// data of the original).
bool verify(const std::string& original, const std::string& written, const TagTable& table)
{
    TagTable tags;
    ExifReader reader;
    reader.read(written, tags);
    if (reader.lastError() != ExifReader::NoError) return false;
    GpsCoordinate lat, lon, wantLat, wantLon;
    if (!ExifReader::getTagValue(tags, TagTable::Gps, 2, lat) || !ExifReader::getTagValue(tags, TagTable::Gps, 4, lon)
        || !ExifReader::getTagValue(table, TagTable::Gps, 2, wantLat)
        || !ExifReader::getTagValue(table, TagTable::Gps, 4, wantLon))
        return false;
    if (lat.ref != wantLat.ref || lon.ref != wantLon.ref || std::fabs(lat.value - tableDegrees(table, 2)) > 1e-9
        || std::fabs(lon.value - tableDegrees(table, 4)) > 1e-9)
        return false;
    return ExifWriter::jpegImageDataStart(original) < 0 || sameImageData(original, written);
}

}  // namespace

void setGeotagRename(GeotagRename rename) { gRename = rename ? rename : systemRename; }

void buildGeotagTable(TagTable& table, const GpsCoordinate& longitude, const GpsCoordinate& latitude)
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
}

bool writeGeotag(const QString& path, const GpsCoordinate& longitude, const GpsCoordinate& latitude)
{
    if (longitude.ref == 'I' || latitude.ref == 'I') return false;
    TagTable table;
    buildGeotagTable(table, longitude, latitude);

    // A link is followed: the picture it names is replaced, the link stays.
    const QFileInfo info(path);
    const QString target = info.isSymLink() ? info.symLinkTarget() : path;

    QTemporaryFile temp(target + QStringLiteral(".XXXXXX"));
    temp.setAutoRemove(true);
    if (!temp.open()) {
        report(ExifWriter::errorText(ExifWriter::CannotOpenOutput));
        return false;
    }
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
    QFile::setPermissions(temp.fileName(), QFileInfo(target).permissions());
    if (!gRename(written, source)) {
        report(QCoreApplication::translate(kContext, "Kann Zwischendatei nicht umbenennen."));
        return false;
    }
    temp.setAutoRemove(false);  // its name is the picture's now
    return true;
}

bool writeGeotagToImage(const QString& path, const GpsCoordinate& longitude, const GpsCoordinate& latitude)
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
    return writeGeotag(path, longitude, latitude);
}
