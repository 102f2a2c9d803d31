// exiftool as the outside reader and writer of what geotagging writes: on
// every picture of the fixture table exiftool must read the position we
// wrote, find no new fault in the file, and the picture must decode to the
// same pixels; positions and dates exiftool writes we must read. Skipped
// when exiftool is not installed.
#include "app/Prompt.h"
#include "photos/GeoImage.h"
#include "photos/Geotag.h"
#include "tests/photos/PhotoFixtures.h"
#include "tests/support/TestData.h"

#include <QBuffer>
#include <QImage>
#include <QProcess>
#include <QSet>
#include <QStandardPaths>

#include <gtest/gtest.h>

using namespace photofix;

namespace {

bool haveExiftool() { return !QStandardPaths::findExecutable(QStringLiteral("exiftool")).isEmpty(); }

QString exiftool(const QStringList& args)
{
    QProcess p;
    p.start(QStringLiteral("exiftool"), args);
    if (!p.waitForFinished(60000)) return QStringLiteral("<exiftool did not finish>");
    return QString::fromUtf8(p.readAllStandardOutput() + p.readAllStandardError()).trimmed();
}

// The faults `exiftool -validate` finds in a file: its warnings without the
// summary line, and without its wish for a GPSProcessingMethod in a TIFF
// file (a tag of how a position was found, which geotagging does not know).
QSet<QString> validationWarnings(const std::string& file)
{
    QSet<QString> warnings;
    const QStringList lines =
        exiftool({"-validate", "-warning", "-a", "-s", QString::fromStdString(file)}).split(QLatin1Char('\n'));
    for (const QString& line : lines)
        if (line.startsWith(QLatin1String("Warning")) && !line.contains(QLatin1String("Validate"))
            && !line.contains(QLatin1String("GPSProcessingMethod")))
            warnings << line;
    return warnings;
}

// Every GPS tag exiftool reads, as "name: value" lines.
QStringList gpsTags(const std::string& file)
{
    return exiftool({"-n", "-s", "-a", "-GPS:all", QString::fromStdString(file)}).split(QLatin1Char('\n'));
}

struct Fixture {
    const char* name;
    Bytes bytes;
};

// A TIFF file laid out by libtiff (through Qt), not by hand.
Bytes qtTiff() {
    QImage img(40, 30, QImage::Format_RGB32);
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x) img.setPixel(x, y, qRgb(x * 6, y * 8, (x + y) * 3));
    QByteArray data;
    QBuffer buffer(&data);
    buffer.open(QIODevice::WriteOnly);
    img.save(&buffer, "TIFF");
    return Bytes(data.begin(), data.end());
}

std::vector<Fixture> fixtures()
{
    const Bytes jfif = qtJpeg(40, 30);
    const auto exif = [&](const Tiff& t) { return withSegments(jfif, {exifSegment(t.b)}); };
    return {
        {"jfif.jpg", jfif},
        {"app0-app2.jpg", withSegments(jfif, {app2Segment()})},
        {"ifd0-tags.jpg", exif(exifWithTags(LittleEndian, true))},
        {"exif-last.jpg", exif(exifWithTags(LittleEndian, false))},
        {"big-endian.jpg", exif(exifWithTags(BigEndian, true))},
        {"complete-gps.jpg", exif(completeGps(LittleEndian))},
        {"complete-gps-be.jpg", exif(completeGps(BigEndian))},
        {"gps-without-coordinates.jpg", exif(gpsWithoutCoordinates())},
        {"odd.jpg", exif(describedTiff(965))},
        {"even.jpg", exif(describedTiff(966))},
        {"near-64k.jpg", exif(describedTiff(65300))},
        {"strips-le.tif", stripTiff(LittleEndian).b},
        {"strips-be.tif", stripTiff(BigEndian).b},
        {"libtiff.tif", qtTiff()},
    };
}

struct Position {
    double lon, lat;  // dyadic: degrees, minutes and seconds in hundredths are exact
};

}  // namespace

TEST(PhotosGeotagPeer, ExiftoolReadsWhatWeWrite)
{
    if (!haveExiftool()) GTEST_SKIP() << "exiftool is not installed";
    test::TempDir dir;
    RecordingPrompt prompt;
    for (const Fixture& f : fixtures()) {
        SCOPED_TRACE(f.name);
        const std::string path = dir.file(f.name);
        test::writeFile(path, str(f.bytes));
        const QSet<QString> before = validationWarnings(path);
        const QImage pixels(QString::fromStdString(path));
        ASSERT_FALSE(pixels.isNull());
        // A new position, then another one over it.
        for (const Position& p : {Position{8.515625, 47.375}, Position{-70.640625, -33.859375}}) {
            ASSERT_TRUE(writeGeotag(QString::fromStdString(path), toLongitude(p.lon), toLatitude(p.lat)))
                << (prompt.boxes().isEmpty() ? QString() : prompt.boxes().last().text).toStdString();
            const QStringList read = exiftool({"-n", "-s3", "-GPSLatitude", "-GPSLongitude", "-GPSLatitudeRef",
                                               "-GPSLongitudeRef", QString::fromStdString(path)})
                                         .split(QLatin1Char('\n'));
            ASSERT_EQ(read.size(), 4) << read.join(QLatin1Char('|')).toStdString();
            // exiftool signs south and west in its numeric latitude/longitude.
            EXPECT_NEAR(read[0].toDouble(), p.lat, 1e-6);
            EXPECT_NEAR(read[1].toDouble(), p.lon, 1e-6);
            EXPECT_EQ(read[2], p.lat < 0 ? "S" : "N");
            EXPECT_EQ(read[3], p.lon < 0 ? "W" : "E");
            const QSet<QString> added = validationWarnings(path) - before;
            EXPECT_TRUE(added.isEmpty()) << QStringList(added.values()).join(QLatin1Char('\n')).toStdString();
            EXPECT_EQ(QImage(QString::fromStdString(path)), pixels);
        }
    }
    EXPECT_TRUE(prompt.boxes().isEmpty());
}

TEST(PhotosGeotagPeer, WeReadWhatExiftoolWrites)
{
    if (!haveExiftool()) GTEST_SKIP() << "exiftool is not installed";
    test::TempDir dir;
    for (const Fixture& f : fixtures()) {
        // exiftool splits Exif data grown past one segment over several
        // (a form of its own, which no other reader knows).
        if (std::string(f.name) == "near-64k.jpg") continue;
        SCOPED_TRACE(f.name);
        const std::string path = dir.file(f.name);
        test::writeFile(path, str(f.bytes));
        const QString written = exiftool({"-q", "-overwrite_original", "-GPSLatitude=12.5", "-GPSLatitudeRef=S",
                                          "-GPSLongitude=100.25", "-GPSLongitudeRef=W",
                                          "-DateTimeOriginal=2019:11:02 23:59:58", QString::fromStdString(path)});
        ASSERT_FALSE(written.contains(QLatin1String("Error"))) << written.toStdString();
        GeoImageList list;
        ASSERT_TRUE(list.addImage(QString::fromStdString(path)));
        const GeoImage& image = list.at(0);
        EXPECT_EQ(image.latitude.ref, 'S');
        EXPECT_NEAR(image.latitude.value, 12.5, 1e-9);
        EXPECT_EQ(image.longitude.ref, 'W');
        EXPECT_NEAR(image.longitude.value, 100.25, 1e-9);
        EXPECT_EQ(image.captureTime, QDateTime(QDate(2019, 11, 2), QTime(23, 59, 58), Qt::UTC));
    }
}

TEST(PhotosGeotagPeer, ExifLaidOutByExiftoolKeepsItsThumbnailAndDirectories) {
    // A camera's layout made by exiftool itself: IFD0, the Exif and the
    // interoperability directory, IFD1 with a thumbnail behind them. The new
    // GPS entry moves every offset behind it, which exiftool then follows.
    if (!haveExiftool()) GTEST_SKIP() << "exiftool is not installed";
    test::TempDir dir;
    const std::string thumb = dir.file("thumb.jpg");
    test::writeFile(thumb, str(qtJpeg(16, 12)));
    const std::string path = dir.file("kamera.jpg");
    test::writeFile(path, str(qtJpeg(40, 30)));
    const QString made =
        exiftool({"-q", "-overwrite_original", "-Make=Glidora", "-Model=Testkamera",
                  "-DateTimeOriginal=2012:07:15 14:03:59", "-InteropIndex=R98",
                  "-ThumbnailImage<=" + QString::fromStdString(thumb), QString::fromStdString(path)});
    ASSERT_TRUE(made.isEmpty()) << made.toStdString();
    const QStringList tags = {"-s3",           "-Make",           "-Model", "-DateTimeOriginal",
                              "-InteropIndex", "-ThumbnailLength"};
    const QString before = exiftool(tags + QStringList{QString::fromStdString(path)});
    ASSERT_EQ(before.split(QLatin1Char('\n')).size(), 5) << before.toStdString();
    const QSet<QString> warnings = validationWarnings(path);
    const QImage pixels(QString::fromStdString(path));

    RecordingPrompt prompt;
    ASSERT_TRUE(writeGeotag(QString::fromStdString(path), toLongitude(-8.515625), toLatitude(47.375)));
    EXPECT_EQ(exiftool(tags + QStringList{QString::fromStdString(path)}), before);
    QProcess extract;
    extract.start(QStringLiteral("exiftool"), {"-b", "-ThumbnailImage", QString::fromStdString(path)});
    ASSERT_TRUE(extract.waitForFinished(60000));
    EXPECT_EQ(bytes(extract.readAllStandardOutput().toStdString()), qtJpeg(16, 12));
    EXPECT_EQ(exiftool({"-n", "-s3", "-GPSLongitude", QString::fromStdString(path)}).toDouble(), -8.515625);
    const QSet<QString> added = validationWarnings(path) - warnings;
    EXPECT_TRUE(added.isEmpty()) << QStringList(added.values()).join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(QImage(QString::fromStdString(path)), pixels);
    EXPECT_TRUE(prompt.boxes().isEmpty());
}

TEST(PhotosGeotagPeer, ANewPositionRewritesEveryGpsTagOfTheOld)
{
    // A picture geotagged by exiftool in full: the version 2.3, a position
    // with its altitude and the time of the fix, and three tags that belong
    // to no position; then a position 600 km away, without and with a height.
    if (!haveExiftool()) GTEST_SKIP() << "exiftool is not installed";
    test::TempDir dir;
    const std::string path = dir.file("kamera.jpg");
    test::writeFile(path, str(qtJpeg(40, 30)));
    const QString made = exiftool(
        {"-q", "-overwrite_original", "-ExifByteOrder=Big-endian", "-Make=Glidora",
         "-DateTimeOriginal=2012:07:15 14:03:59", "-GPSLatitude=52.5", "-GPSLatitudeRef=N", "-GPSLongitude=13.375",
         "-GPSLongitudeRef=E", "-GPSAltitude=55", "-GPSAltitudeRef=0", "-GPSTimeStamp=10:11:12",
         "-GPSDateStamp=2019:11:02", "-GPSSatellites=07", "-GPSMapDatum=WGS-84", "-GPSImgDirection=90",
         QString::fromStdString(path)});
    ASSERT_TRUE(made.isEmpty()) << made.toStdString();
    const QStringList before = gpsTags(path);
    ASSERT_TRUE(before.contains("GPSAltitude                     : 55")) << before.join('|').toStdString();
    ASSERT_TRUE(before.contains("GPSVersionID                    : 2 3 0 0"));
    const QSet<QString> warnings = validationWarnings(path);
    const QImage pixels(QString::fromStdString(path));

    const QStringList kept = {"GPSSatellites                   : 07", "GPSMapDatum                     : WGS-84",
                              "GPSImgDirection                 : 90"};
    const QStringList position = {"GPSVersionID                    : 2 2 0 0",
                                  "GPSLatitudeRef                  : N",
                                  "GPSLatitude                     : 47.375",
                                  "GPSLongitudeRef                 : E",
                                  "GPSLongitude                    : 8.515625"};
    RecordingPrompt prompt;
    ASSERT_TRUE(writeGeotag(QString::fromStdString(path), toLongitude(8.515625), toLatitude(47.375)));
    QStringList after = gpsTags(path);
    after.sort();
    QStringList expected = position + kept;
    expected.sort();
    EXPECT_EQ(after, expected);

    ASSERT_TRUE(writeGeotag(QString::fromStdString(path), toLongitude(8.515625), toLatitude(47.375), -3.25));
    after = gpsTags(path);
    after.sort();
    expected << "GPSAltitudeRef                  : 1"
             << "GPSAltitude                     : 3.25";
    expected.sort();
    EXPECT_EQ(after, expected);
    EXPECT_EQ(exiftool({"-s3", "-Make", "-DateTimeOriginal", QString::fromStdString(path)}),
              "Glidora\n2012:07:15 14:03:59");
    const QSet<QString> added = validationWarnings(path) - warnings;
    EXPECT_TRUE(added.isEmpty()) << QStringList(added.values()).join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(QImage(QString::fromStdString(path)), pixels);
    EXPECT_TRUE(prompt.boxes().isEmpty());
}

TEST(PhotosGeotagPeer, AMakerNoteOutsideItsSegmentIsDroppedSoundly)
{
    // The reader's regression seed: exiftool finds the bad offset before,
    // and no fault of ours after.
    if (!haveExiftool()) GTEST_SKIP() << "exiftool is not installed";
    test::TempDir dir;
    const std::string path = dir.file("makernote.jpg");
    test::writeFile(path, test::readFile(test::dataPath("photos/makernote-outside.jpg")));
    const QSet<QString> before = validationWarnings(path);
    ASSERT_TRUE(before.contains("Warning                         : Invalid offset for ExifIFD tag 0x927c"))
        << QStringList(before.values()).join('|').toStdString();
    RecordingPrompt prompt;
    ASSERT_TRUE(writeGeotag(QString::fromStdString(path), toLongitude(-8.515625), toLatitude(47.375)));
    ASSERT_EQ(prompt.boxes().size(), 1);
    EXPECT_EQ(prompt.boxes()[0].title, "Hinweis");
    const QSet<QString> after = validationWarnings(path);
    EXPECT_TRUE((after - before).isEmpty()) << QStringList((after - before).values()).join('|').toStdString();
    EXPECT_FALSE(after.contains("Warning                         : Invalid offset for ExifIFD tag 0x927c"));
    EXPECT_EQ(exiftool({"-n", "-s3", "-GPSLongitude", "-DateTimeOriginal", QString::fromStdString(path)}),
              "-8.515625\n2021:05:04 10:11:12");
}
