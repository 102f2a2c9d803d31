// Reading the tags of JPEG and TIFF files. The pictures are made with Qt and
// tagged by exiftool, whose own reading of them is the reference; damaged and
// hostile files are built byte by byte.
#include "photos/ExifReader.h"
#include "photos/PicturePosition.h"
#include "tests/support/TestData.h"

#include <QImage>
#include <QProcess>

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <tuple>
#include <vector>

namespace {

// True only for a run that ended within 60 seconds with exit code 0. A missing exiftool gives
// false too, since waiting for a process that did not start fails. The output is trimmed so that
// its line end does not spoil the conversion to a number.
bool runExiftool(const QStringList& args, QString* out = nullptr)
{
    QProcess p;
    p.start(QStringLiteral("exiftool"), args);
    if (!p.waitForFinished(60000) || p.exitCode() != 0) return false;
    if (out) *out = QString::fromUtf8(p.readAllStandardOutput()).trimmed();
    return true;
}

// A small picture in `format`, tagged by exiftool in the given byte order.
std::string taggedPicture(const test::TempDir& dir, const char* name, const char* format, const char* order)
{
    const std::string path = dir.file(name);
    QImage img(32, 24, QImage::Format_RGB32);
    img.fill(QColor(40, 120, 200));
    EXPECT_TRUE(img.save(QString::fromStdString(path), format));
    // The coordinates go in as degrees, minutes and seconds without a sign, the hemisphere as a
    // tag of its own: 33 51 35 is 33 + 51/60 + 35/3600 = 33.8597. -overwrite_original keeps
    // exiftool from leaving a backup beside the picture.
    EXPECT_TRUE(runExiftool({"-q", "-overwrite_original", QStringLiteral("-ExifByteOrder=%1").arg(order),
                             "-Make=Glidora", "-DateTimeOriginal=2012:07:15 14:03:59", "-GPSLatitude=33 51 35",
                             "-GPSLatitudeRef=S", "-GPSLongitude=151 12 40", "-GPSLongitudeRef=E",
                             QString::fromStdString(path)}))
        << "exiftool is needed (scripts/install-deps.sh)";
    return path;
}

double exiftoolNumber(const std::string& path, const char* tag)
{
    QString out;
    EXPECT_TRUE(runExiftool({"-n", "-s3", QStringLiteral("-%1").arg(tag), QString::fromStdString(path)}, &out));
    return out.toDouble();
}

// Little-endian TIFF data builder for hostile cases.
struct Tiff {
    // The header names offset 8 for the first directory, so whatever is appended first becomes
    // IFD0.
    std::vector<uint8_t> b{'I', 'I', 42, 0, 8, 0, 0, 0};
    void u16(uint16_t v) { b.insert(b.end(), {uint8_t(v), uint8_t(v >> 8)}); }
    void u32(uint32_t v) { b.insert(b.end(), {uint8_t(v), uint8_t(v >> 8), uint8_t(v >> 16), uint8_t(v >> 24)}); }
    // Twelve bytes, the last four holding the value or its offset. A single SHORT can be passed as
    // a 32-bit number because in little-endian order its two bytes come first.
    void entry(uint16_t tag, uint16_t type, uint32_t count, uint32_t value)
    {
        u16(tag);
        u16(type);
        u32(count);
        u32(value);
    }
};

std::vector<uint8_t> jpegWithExif(const std::vector<uint8_t>& tiff)
{
    std::vector<uint8_t> j{0xFF, 0xD8, 0xFF, 0xE0, 0, 4, 'J', 'F', 0xFF, 0xE1};
    // The segment length counts its own 2 bytes and the 6 of the Exif signature, but not the
    // marker, and is stored high byte first: 64 bytes of TIFF data give 72.
    const size_t length = tiff.size() + 8;
    j.push_back(uint8_t(length >> 8));
    j.push_back(uint8_t(length));
    j.insert(j.end(), {'E', 'x', 'i', 'f', 0, 0});
    j.insert(j.end(), tiff.begin(), tiff.end());
    j.insert(j.end(), {0xFF, 0xDB, 0, 2});
    return j;
}

}  // namespace

TEST(PhotosExifReader, TaggedPicturesAgreeWithExiftool)
{
    test::TempDir dir;
    struct Case {
        const char* name;
        const char* format;
        const char* order;
    };
    for (const Case& c : {Case{"le.jpg", "JPG", "Little-endian"}, Case{"be.jpg", "JPG", "Big-endian"},
                          Case{"bild.tif", "TIFF", "Little-endian"}}) {
        SCOPED_TRACE(c.name);
        const std::string path = taggedPicture(dir, c.name, c.format, c.order);
        TagTable tags;
        ExifReader reader;
        ASSERT_TRUE(reader.read(path, tags));
        EXPECT_EQ(reader.lastError(), ExifReader::NoError);
        GpsCoordinate lat, lon;
        ASSERT_TRUE(ExifReader::getTagValue(tags, TagTable::Gps, 2, lat));
        ASSERT_TRUE(ExifReader::getTagValue(tags, TagTable::Gps, 4, lon));
        EXPECT_EQ(lat.ref, 'S');
        EXPECT_EQ(lon.ref, 'E');
        // getTagValue() gives the magnitude and leaves the hemisphere in `ref`, so 33.8597 south
        // is positive here while exiftool reports it as negative.
        EXPECT_NEAR(lat.value, exiftoolNumber(path, "GPSLatitude") * -1.0, 1e-6);  // exiftool signs south
        EXPECT_NEAR(lon.value, exiftoolNumber(path, "GPSLongitude"), 1e-6);
        EXPECT_NEAR(-lat.value, -33.8597, 5e-5);
        EXPECT_NEAR(lon.value, 151.2111, 5e-5);
        int dt[6];
        ASSERT_TRUE(ExifReader::getDateTime(tags, TagTable::Exif, 36867, dt));
        EXPECT_EQ(dt[0], 2012);
        EXPECT_EQ(dt[5], 59);
        // findTag() gives a place in the directory's list, not the tag number, and a negative one
        // if the tag is missing. tagName() and tagText() take that place, hence the fatal check
        // first.
        const int make = ExifReader::findTag(tags, TagTable::IFD0, 271);
        ASSERT_GE(make, 0);
        EXPECT_EQ(ExifReader::tagName(tags, TagTable::IFD0, make), "Make");
        EXPECT_EQ(ExifReader::tagText(tags, TagTable::IFD0, make), "Glidora");
    }
}

TEST(PhotosExifReader, FilesWithoutExifAndUnreadableFiles)
{
    test::TempDir dir;
    const std::string plain = dir.file("plain.jpg");
    const std::string png = dir.file("bild.png");
    QImage img(8, 8, QImage::Format_RGB32);
    img.fill(Qt::white);
    ASSERT_TRUE(img.save(QString::fromStdString(plain), "JPG"));
    ASSERT_TRUE(img.save(QString::fromStdString(png), "PNG"));
    TagTable tags;
    ExifReader reader;
    // A sound picture without Exif data is no error: read() returns false and lastError() is
    // NoError. Only the two together tell it from a file that could not be read.
    EXPECT_FALSE(reader.read(plain, tags));
    EXPECT_EQ(reader.lastError(), ExifReader::NoError);
    EXPECT_FALSE(reader.read(png, tags));
    EXPECT_EQ(reader.lastError(), ExifReader::UnknownFormat);
    EXPECT_FALSE(reader.read(dir.file("fehlt.jpg"), tags));
    EXPECT_EQ(reader.lastError(), ExifReader::CannotOpen);
}

TEST(PhotosExifReader, HostileDataIsRefusedWithoutReadingOutside)
{
    // A well-formed base: IFD0 with Make ("Glidora", 8 bytes at offset 50)
    // and an Exif pointer to a directory with one SHORT.
    const auto base = [](uint32_t exifOffset, uint32_t makeOffset, uint16_t entries, uint32_t makeCount) {
        Tiff t;
        // IFD0 from 8 takes 2 + 2 x 12 + 4 = 30 bytes, the Exif directory from 38 another 18, and
        // the text follows at 56, so the data ends at 64. `entries` is only the stated count; two
        // entries are written whatever it says.
        t.u16(entries);
        t.entry(271, 2, makeCount, makeOffset);
        t.entry(34665, 4, 1, exifOffset);
        t.u32(0);  // offset 38
        t.u16(1);  // Exif directory at 38
        t.entry(41987, 3, 1, 1);
        t.u32(0);
        for (char c : std::string("Glidora")) t.b.push_back(static_cast<uint8_t>(c));
        t.b.push_back(0);
        return t.b;
    };
    struct Case {
        const char* what;
        std::vector<uint8_t> tiff;
        bool ok;
        int error;
    };
    const Case cases[] = {
        {"sound", base(38, 56, 2, 8), true, ExifReader::NoError},
        {"value past the end", base(38, 60, 2, 8), true, ExifReader::NoError},  // that tag left out
        {"huge count", base(38, 56, 2, 0x7FFFFFFF), true, ExifReader::NoError},  // left out
        {"entries past the end", base(38, 56, 900, 8), false, ExifReader::DamagedExif},
        {"Exif directory past the end", base(4000, 56, 2, 8), false, ExifReader::DamagedExif},
        {"Exif pointer to IFD0 (cycle)", base(8, 56, 2, 8), true, ExifReader::NoError},
        {"offset wraps 32 bits", base(0xFFFFFFF0u, 56, 2, 8), false, ExifReader::DamagedExif},
    };
    // A bad value costs its tag, a bad directory the whole read. A value at 60 with 8 bytes would
    // end at 68, past the 64, and is left out. 900 entries would need 10800 bytes, so the
    // directory is refused. 0xFFFFFFF0 plus 16 is 0 in 32 bits, so a range check that adds in 32
    // bits could take such an offset for a small one. The cycle has to end by itself and still
    // succeed.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::vector<uint8_t> jpeg = jpegWithExif(c.tiff);
        TagTable tags;
        ExifReader reader;
        EXPECT_EQ(reader.readData(jpeg.data(), jpeg.size(), tags), c.ok);
        EXPECT_EQ(reader.lastError(), c.error);
    }

    // Damaged JPEG structure: a missing marker byte, a short segment, a
    // length past the end; a TIFF file with a wrong magic number.
    const std::vector<std::vector<uint8_t>> jpegs = {
        {0xFF, 0xD8, 0x00, 0xE0, 0, 4, 0, 0},
        {0xFF, 0xD8, 0xFF, 0xE1, 0, 1},
        {0xFF, 0xD8, 0xFF, 0xE1, 0x40, 0, 'E', 'x', 'i', 'f', 0, 0},
    };
    // The first has 0x00 where a marker's 0xFF is due. A length counts its own two bytes, so 1 is
    // too short, and 0x4000 claims 16384 bytes in an array of 12.
    for (const auto& j : jpegs) {
        TagTable tags;
        ExifReader reader;
        EXPECT_FALSE(reader.readData(j.data(), j.size(), tags));
        EXPECT_EQ(reader.lastError(), ExifReader::DamagedJpeg);
    }
    const uint8_t badTiff[] = {'M', 'M', 0, 43, 0, 0, 0, 8};
    TagTable tags;
    ExifReader reader;
    EXPECT_FALSE(reader.readData(badTiff, sizeof badTiff, tags));
    EXPECT_EQ(reader.lastError(), ExifReader::DamagedTiff);

    // The same hostile data through a file.
    test::TempDir dir;
    // The reader and the table are used again after the TIFF error above, so the error also has to
    // be set anew by this read.
    const std::vector<uint8_t> past = jpegWithExif(base(4000, 56, 2, 8));
    test::writeFile(dir.file("kaputt.jpg"), std::string(past.begin(), past.end()));
    EXPECT_FALSE(reader.read(dir.file("kaputt.jpg"), tags));
    EXPECT_EQ(reader.lastError(), ExifReader::DamagedExif);
}

// A camera's maker note of 5,000 bytes whose offset lies far behind the end
// of its segment (tests/data/photos/makernote-outside.jpg, a regression seed
// of the reader's fuzz target): only that tag is lost. The control is the
// same file with the maker note pointing at the date inside the segment.
TEST(PhotosExifReader, AValueOutsideTheSegmentCostsOnlyItsTag)
{
    const std::string repro = test::readFile(test::dataPath("photos/makernote-outside.jpg"));
    ASSERT_FALSE(repro.empty());
    std::string control = repro;
    // The maker note's entry (the second of the Exif directory at 58): count
    // 5000 -> 20 and offset 60000 -> 88, the date's 20 bytes.
    const size_t tiff = repro.find(std::string("II*\0", 4));
    ASSERT_NE(tiff, std::string::npos);
    const size_t entry = tiff + 58 + 2 + 12;
    ASSERT_EQ(uint8_t(control[entry]), 0x7C);  // 37500
    // Bytes 4 to 7 of an entry are the count, 8 to 11 the offset, low byte first. 5000 and 60000
    // both fit in two bytes, so the upper ones are zero already.
    control[entry + 4] = 20, control[entry + 5] = 0;
    control[entry + 8] = 88, control[entry + 9] = 0, control[entry + 10] = 0;

    for (const auto& [what, bytes, makerNote] : {std::tuple{"maker note outside", repro, false},
                                                 std::tuple{"maker note inside", control, true}}) {
        SCOPED_TRACE(what);
        TagTable tags;
        ExifReader reader;
        const auto* data = reinterpret_cast<const uint8_t*>(bytes.data());
        EXPECT_TRUE(reader.readData(data, bytes.size(), tags));
        EXPECT_EQ(reader.lastError(), ExifReader::NoError);
        EXPECT_EQ(ExifReader::tagText(tags, TagTable::IFD0, ExifReader::findTag(tags, TagTable::IFD0, 271)), "Glidora");
        int dt[6];
        ASSERT_TRUE(ExifReader::getDateTime(tags, TagTable::Exif, 36867, dt));
        EXPECT_EQ(dt[0], 2021);
        // The control differs only in count and offset and keeps the tag, which shows that the tag
        // is lost for where it points and not for its number.
        EXPECT_EQ(ExifReader::findTag(tags, TagTable::Exif, 37500) >= 0, makerNote);
        GpsCoordinate lat, lon;
        ASSERT_TRUE(ExifReader::getTagValue(tags, TagTable::Gps, 2, lat));
        ASSERT_TRUE(ExifReader::getTagValue(tags, TagTable::Gps, 4, lon));
        EXPECT_NEAR(lat.value, 48.7619972, 1e-7);
        EXPECT_NEAR(lon.value, 9.0226639, 1e-7);
    }
    double lon = 0, lat = 0;
    EXPECT_TRUE(readPicturePosition(test::dataPath("photos/makernote-outside.jpg"), lon, lat));
}

TEST(PhotosPicturePosition, SignsByReferenceAndPicturesWithoutPosition)
{
    test::TempDir dir;
    const std::string sydney = taggedPicture(dir, "sydney.jpg", "JPG", "Big-endian");
    double lon = 0, lat = 0;
    ASSERT_TRUE(readPicturePosition(sydney, lon, lat));
    EXPECT_NEAR(lat, -33.8597, 5e-5);
    EXPECT_NEAR(lon, 151.2111, 5e-5);

    // West of Greenwich; a picture with Exif data but no GPS directory.
    const std::string west = taggedPicture(dir, "west.jpg", "JPG", "Little-endian");
    // Only the two references are rewritten; the stored degrees stay, so the same 151.2111 must
    // now come out negative and 33.8597 positive.
    ASSERT_TRUE(runExiftool({"-q", "-overwrite_original", "-GPSLongitudeRef=W", "-GPSLatitudeRef=N",
                             QString::fromStdString(west)}));
    ASSERT_TRUE(readPicturePosition(west, lon, lat));
    EXPECT_NEAR(lon, -151.2111, 5e-5);
    EXPECT_NEAR(lat, 33.8597, 5e-5);
    // This removes the GPS tags and leaves the other Exif tags, so the picture still has Exif data
    // but no position.
    ASSERT_TRUE(runExiftool({"-q", "-overwrite_original", "-gps:all=", QString::fromStdString(west)}));
    EXPECT_FALSE(readPicturePosition(west, lon, lat));
    EXPECT_FALSE(readPicturePosition(dir.file("fehlt.jpg"), lon, lat));
}
