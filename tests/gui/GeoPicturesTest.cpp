// Geo-referenced pictures become picture points: three photos tagged by
// exiftool, one without a GPS position; the counts of the closing message;
// pictures of other programs geotagged by us.
#include "gui/ObjectManager/GeoPictures.h"

#include "LCGeoObj/POI.h"
#include "app/Prompt.h"
#include "photos/GeoImage.h"
#include "photos/Geotag.h"
#include "photos/PicturePosition.h"
#include "tests/LCGeoObj/DemoArea.h"
#include "tests/gui/GuiTestSupport.h"
#include "tests/support/TempHome.h"
#include "tests/support/TestData.h"
#include "tools/demodata/DemoData.h"
#include "coords/CoordManager.h"

#include <QDir>
#include <QImage>
#include <QProcess>
#include <QSet>
#include <QStandardPaths>

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace {

// Writes a 16 x 16 JPEG and lets exiftool put the tags into it in place, without leaving a backup
// copy in the folder. Make is written each time, so even a picture given no other tags carries
// some metadata.
QString picture(const test::TempDir& dir, const char* name, const QStringList& tags)
{
    const QString path = QString::fromStdString(dir.file(name));
    QImage img(16, 16, QImage::Format_RGB32);
    img.fill(Qt::darkGreen);
    EXPECT_TRUE(img.save(path, "JPG"));
    QProcess p;
    p.start("exiftool", QStringList{"-q", "-overwrite_original", "-Make=Glidora"} + tags + QStringList{path});
    // The exit code is looked at only after the process has finished within its 60 seconds. ASSERT
    // cannot be used in a function that returns a value, so a failure is recorded here and the
    // path is returned all the same.
    EXPECT_TRUE(p.waitForFinished(60000) && p.exitCode() == 0) << "exiftool is needed";
    return path;
}

}  // namespace

TEST(GeoPictures, ImportTextsByCounts)
{
    struct Case {
        int tried, imported;
        const char* text;
    };
    // Covers everything, nothing and a part imported, with singular and plural for each. For the
    // part it is the imported number that decides: 1 of 3 gives "Nur ein Bild", 2 of 3 gives "Nur
    // 2 Bilder".
    for (const Case& c : {Case{1, 1, "Das Bild wurde erfolgreich importiert."},
                          Case{3, 3, "Die 3 Bilder wurden erfolgreich importiert."},
                          Case{1, 0, "Datei konnte nicht importiert werden."},
                          Case{4, 0, "Die Dateien konnten nicht importiert werden."},
                          Case{3, 1, "Nur ein Bild konnte erfolgreich importiert werden."},
                          Case{3, 2, "Nur 2 Bilder konnten erfolgreich importiert werden."}})
        EXPECT_EQ(geopictures::importText(c.tried, c.imported).toStdString(), c.text);
}

TEST(GeoPictures, PointsAtTheRecordedPositions)
{
    test::ensureApplication();
    geotest::useDemoArea();
    test::TempDir dir;
    const QString sydney = picture(dir, "sydney.jpg", {"-DateTimeOriginal=2012:07:15 14:03:59", "-GPSLatitude=33 51 35", "-GPSLatitudeRef=S",
                                                       "-GPSLongitude=151 12 40", "-GPSLongitudeRef=E"});
    const QString harz = picture(dir, "harz.jpg", {"-DateTimeOriginal=2013:01:02 03:04:05", "-GPSLatitude=51.8", "-GPSLatitudeRef=N", "-GPSLongitude=10.6",
                                                   "-GPSLongitudeRef=E"});
    const QString plain = picture(dir, "ohne.jpg", {"-DateTimeOriginal=2014:01:02 03:04:05"});
    // A position without an Exif directory counts; a date without one too.
    const QString gpsOnly = picture(dir, "nurgps.jpg", {"-GPSLatitude=51.8", "-GPSLongitude=10.6"});
    // Make lies in the main directory and the position in the GPS directory, so nothing here
    // creates an Exif directory. The reference letters are not passed either, and the latitude
    // still has to come out as positive.
    const std::unique_ptr<POI> fromGpsOnly(geopictures::picturePointFromFile(gpsOnly));
    ASSERT_NE(fromGpsOnly, nullptr);
    EXPECT_NEAR(fromGpsOnly->geoPosition().y, 51.8, 1e-9);
    EXPECT_FALSE(fromGpsOnly->dateTime().isValid());

    RecordingPrompt prompt;
    // The picture without a position is put between the two others, so the import has to skip it
    // and go on instead of stopping there.
    prompt.answerFiles({sydney, plain, harz});
    std::vector<std::unique_ptr<POI>> added;
    // The callback takes over each point it is handed; the unique_ptr in the vector deletes it.
    // The return value counts the imported pictures, not the chosen ones.
    EXPECT_EQ(geopictures::importPictures(nullptr, [&](POI* p) { added.emplace_back(p); }), 2);
    ASSERT_EQ(added.size(), 2u);
    EXPECT_EQ(added[0]->name(), "sydney.jpg");
    // 33° 51' 35" is 33 + 51/60 + 35/3600 = 33.85972, negative because the reference is S. The
    // longitude is 151 + 12/60 + 40/3600 = 151.21111. The tolerance covers the four decimals
    // written here.
    EXPECT_NEAR(added[0]->geoPosition().y, -33.8597, 5e-5);
    EXPECT_NEAR(added[0]->geoPosition().x, 151.2111, 5e-5);
    // Both picture slots and the link name the same file under its full path; only the point's
    // name is shortened to the file name.
    EXPECT_EQ(added[0]->picFileName(0, nullptr), sydney);
    EXPECT_EQ(added[0]->picFileName(1, nullptr), sydney);
    EXPECT_EQ(added[0]->link(), sydney);
    EXPECT_EQ(added[0]->drawType2D(), 0);
    // The tag holds no time zone; its digits are taken over unchanged as UTC.
    EXPECT_EQ(added[0]->dateTime(), QDateTime(QDate(2012, 7, 15), QTime(14, 3, 59), Qt::UTC));
    ASSERT_EQ(prompt.boxes().size(), 2);
    // Box 0 is the file chooser, so the closing message is box 1.
    EXPECT_EQ(prompt.boxes()[1].title, "Import von georeferenzierten Bildern");
    EXPECT_EQ(prompt.boxes()[1].text, "Nur 2 Bilder konnten erfolgreich importiert werden.");

    // Cancelled: no message.
    prompt.clear();
    // After clear() no files are waiting as an answer, which the import sees as a cancelled
    // chooser: it returns 0 and adds no point.
    EXPECT_EQ(geopictures::importPictures(nullptr, [&](POI* p) { added.emplace_back(p); }), 0);
    EXPECT_EQ(prompt.boxes().size(), 1);  // the file chooser only
}

// The generator's photos carry places of the demo area (exiftool reads the
// same positions), and they become points there.
TEST(GeoPictures, TheDemoPhotos)
{
    test::TempHome home;  // the import base lies in the documents folder
    test::ensureApplication();
    test::TempDir dir;
    const QString folder = QString::fromStdString(dir.path());
    QString error;
    ASSERT_TRUE(demo::writeProductFiles(folder, demo::Options(), &error)) << error.toStdString();
    ASSERT_TRUE(demo::writeDemoPhotos(folder, demo::Options(), &error)) << error.toStdString();
    const QString photos = demo::importBaseFolder(folder) + "/Fotos";
    // Lists files only and does not descend, so the pictures in the subfolder "Ohne GPS" are left
    // out here. Sorting by name makes the comparison independent of the file system's order.
    const QStringList files = QDir(photos).entryList({"*.jpg"}, QDir::Files, QDir::Name);
    ASSERT_EQ(files, QStringList({"Bachlauf.jpg", "Gipfelblick.jpg"}));
    // Kept until the end of the test, so that the conversion to map coordinates in the loop below
    // runs inside the scope.
    const demo::DemoAreaScope scope(folder);
    for (const QString& f : files) {
        double lon = 0, lat = 0;
        const QString path = photos + "/" + f;
        ASSERT_TRUE(readPicturePosition(path.toStdString(), lon, lat)) << f.toStdString();
        QProcess p;
        // -n gives plain decimal degrees and -s3 the bare values, one per line in the order asked
        // for: latitude first, whereas readPicturePosition fills the longitude first.
        p.start("exiftool", {"-n", "-s3", "-GPSLatitude", "-GPSLongitude", path});
        ASSERT_TRUE(p.waitForFinished(60000));
        const QStringList ref = QString::fromUtf8(p.readAllStandardOutput()).split('\n', Qt::SkipEmptyParts);
        ASSERT_EQ(ref.size(), 2);
        EXPECT_NEAR(lat, ref[0].toDouble(), 1e-7);
        EXPECT_NEAR(lon, ref[1].toDouble(), 1e-7);
        const P2D at = CoordManager::instance()->convertGeoTo2D(lon, lat, true);
        // A point of the demo area has both map coordinates strictly between 0 and 10000.
        EXPECT_TRUE(at.x > 0 && at.x < 10000 && at.y > 0 && at.y < 10000) << at.x << " " << at.y;
    }
    // Photos to geotag along the demo tour (from 09:00 UTC a point every
    // 150 s): no position, taken on the tour's time stamps.
    const QString untagged = photos + "/Ohne GPS";
    const QStringList plain = QDir(untagged).entryList({"*.jpg"}, QDir::Files, QDir::Name);
    ASSERT_EQ(plain, QStringList({"Abstieg.jpg", "Aufstieg.jpg", "Rast am Grat.jpg"}));
    const QDateTime tourStart(QDate(2026, 6, 21), QTime(9, 0), Qt::UTC);
    for (const QString& f : plain) {
        const QString path = untagged + "/" + f;
        double lon = 0, lat = 0;
        EXPECT_FALSE(readPicturePosition(path.toStdString(), lon, lat)) << f.toStdString();
        TagTable tags;
        ExifReader().read(path.toStdString(), tags);
        const qint64 seconds = tourStart.secsTo(imageCaptureTime(tags, path));
        // Allows 150 to 5250 seconds after the start, that is 09:02:30 to 10:27:30, and only whole
        // steps of 150. A missing capture time fails as well, because secsTo gives 0 for an
        // invalid date.
        EXPECT_TRUE(seconds > 0 && seconds < 36 * 150 && seconds % 150 == 0) << f.toStdString() << " " << seconds;
    }
}

namespace {

// Returns the trimmed standard output, or a text starting with "<failed>" and the error output
// when the program does not start, does not finish in time or exits with an error. Callers test
// for that prefix or compare the whole text, so a failure cannot pass for an empty answer.
QString run(const QString& program, const QStringList& args)
{
    QProcess p;
    p.start(program, args);
    if (!p.waitForFinished(60000) || p.exitCode() != 0)
        return QStringLiteral("<failed> ") + QString::fromUtf8(p.readAllStandardError());
    return QString::fromUtf8(p.readAllStandardOutput()).trimmed();
}

// exiftool's warnings about a file, without its summary line.
QSet<QString> warnings(const QString& file)
{
    // A set, so that the warnings from before and after can be subtracted regardless of their
    // order.
    QSet<QString> out;
    for (const QString& line : run("exiftool", {"-validate", "-warning", "-a", "-s", file}).split('\n'))
        if (line.startsWith(QLatin1String("Warning"))) out << line;
    return out;
}

}  // namespace

// Pictures as convert and exiftool write them, geotagged by us: exiftool
// reads the position and finds no new fault, the tags of other kinds stay,
// we read the position, the import makes a picture point there with the
// picture's date, and the picture decodes to the same pixels.
TEST(GeoPictures, PicturesOfOtherProgramsGeotaggedByUs)
{
    if (QStandardPaths::findExecutable("convert").isEmpty() || QStandardPaths::findExecutable("exiftool").isEmpty())
        GTEST_SKIP() << "convert and exiftool are needed (scripts/install-deps.sh)";
    test::ensureApplication();
    geotest::useDemoArea();
    test::TempDir dir;
    // Becomes the embedded thumbnail of the last case: "-ThumbnailImage<=" makes exiftool read the
    // tag's value from this file.
    const QString thumb = QString::fromStdString(dir.file("thumb.jpg"));
    ASSERT_FALSE(run("convert", {"-size", "16x12", "xc:red", thumb}).startsWith("<failed>"));
    const QString dated = "-DateTimeOriginal=2012:07:15 14:03:59";
    // A complete older fix at another place, with height, date and time. Geotagging has to replace
    // the position and height and drop the date and time.
    const QString gps[] = {"-GPSLatitude=51.8", "-GPSLatitudeRef=N", "-GPSLongitude=10.6", "-GPSLongitudeRef=E",
                           "-GPSAltitude=55", "-GPSAltitudeRef=0", "-GPSDateStamp=2013:01:02",
                           "-GPSTimeStamp=03:04:05"};
    const QStringList withGps(std::begin(gps), std::end(gps));
    const QDateTime original(QDate(2012, 7, 15), QTime(14, 3, 59), Qt::UTC);
    const QDateTime modified(QDate(2013, 1, 2), QTime(3, 4, 5), Qt::UTC);
    struct Case {
        const char* name;
        QStringList tags;  // exiftool's, none: the JFIF picture of convert
        // The date the picture point must carry after geotagging; a default QDateTime stands for
        // none.
        QDateTime taken;
    };
    // Covers a file without Exif data, both byte orders, an existing GPS directory and a file with
    // thumbnail and XMP. DateTimeOriginal gives the date where there is one; gps-le.jpg has only
    // ModifyDate and falls back to it. jfif.jpg and gps-be.jpg have neither, so their points stay
    // without a date.
    const Case cases[] = {
        {"jfif.jpg", {}, {}},
        {"exif-le.jpg", {"-ExifByteOrder=Little-endian", "-Make=Glidora", dated}, original},
        {"exif-be.jpg", {"-ExifByteOrder=Big-endian", "-Make=Glidora", dated}, original},
        {"gps-le.jpg", QStringList{"-ExifByteOrder=Little-endian", "-ModifyDate=2013:01:02 03:04:05"} + withGps,
         modified},
        {"gps-be.jpg", QStringList{"-ExifByteOrder=Big-endian"} + withGps, {}},
        {"thumb-xmp.jpg", {"-ThumbnailImage<=" + thumb, "-XMP-dc:Title=Gipfelblick", "-Make=Glidora", dated},
         original},
    };
    // Tags of other kinds, as exiftool reads them before and after.
    const QStringList others = {"-s", "-G1", "-Make", "-DateTimeOriginal", "-ModifyDate", "-XMP-dc:Title",
                                "-ThumbnailLength"};
    RecordingPrompt prompt;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString path = QString::fromStdString(dir.file(c.name));
        ASSERT_FALSE(run("convert", {"-size", "40x30", "gradient:green-yellow", "-quality", "85", path})
                         .startsWith("<failed>"));
        if (!c.tags.isEmpty()) {
            ASSERT_FALSE(run("exiftool", QStringList{"-q", "-overwrite_original"} + c.tags + QStringList{path})
                             .startsWith("<failed>"));
        }
        // The plain JFIF picture has no Exif byte order until the geotag is written, so comparing
        // it would always show a difference. Where tags exist already, their byte order has to
        // stay.
        const QStringList kept = c.tags.isEmpty() ? others : others + QStringList{"-ExifByteOrder"};
        const QString before = run("exiftool", kept + QStringList{path});
        // Warnings and pixels are taken before the geotag is written, as the reference for the
        // comparisons below.
        const QSet<QString> faults = warnings(path);
        const QImage pixels(path);
        ASSERT_FALSE(pixels.isNull());

        // 48° 30' 56.25" N, 9° 7' 30" W, 412.5 m: exact in the tags.
        ASSERT_TRUE(writeGeotag(path, toLongitude(-9.125), toLatitude(48.515625), 412.5));
        // The prompt is never cleared in this loop, so the list also shows a box left by an
        // earlier case.
        EXPECT_TRUE(prompt.boxes().isEmpty());
        const QStringList read = run("exiftool", {"-n", "-s3", "-GPSLatitude", "-GPSLongitude", "-GPSAltitude", path})
                                     .split('\n');
        // Three lines mean that all three tags are there; a missing one would shift the values or
        // make the index run past the end.
        ASSERT_EQ(read.size(), 3) << read.join('|').toStdString();
        // 0.515625 degrees are 30.9375 minutes, and 0.9375 minutes are 56.25 seconds. Degrees,
        // minutes and seconds are short binary fractions, which is why no tolerance is needed here
        // or for the longitude and height.
        EXPECT_DOUBLE_EQ(read[0].toDouble(), 48.515625);
        EXPECT_DOUBLE_EQ(read[1].toDouble(), -9.125);
        EXPECT_DOUBLE_EQ(read[2].toDouble(), 412.5);
        EXPECT_EQ(run("exiftool", kept + QStringList{path}), before);
        // The two GPS cases came with 2013:01:02 03:04:05. Left in place, that time would seem to
        // belong to the new position.
        EXPECT_EQ(run("exiftool", {"-s3", "-GPSDateStamp", "-GPSTimeStamp", path}), "");  // of the old fix
        // Only warnings that were not there before count; those the other programs' files bring
        // along are accepted.
        const QSet<QString> added = warnings(path) - faults;
        EXPECT_TRUE(added.isEmpty()) << QStringList(added.values()).join('\n').toStdString();
        // Decodes the file again. JPEG loses detail with each encoding, so equal pixels show that
        // the image data was carried over rather than compressed anew.
        EXPECT_EQ(QImage(path), pixels);

        double lon = 0, lat = 0;
        ASSERT_TRUE(readPicturePosition(path.toStdString(), lon, lat));
        EXPECT_DOUBLE_EQ(lat, 48.515625);
        EXPECT_DOUBLE_EQ(lon, -9.125);
        // The caller owns the returned point.
        const std::unique_ptr<POI> point(geopictures::picturePointFromFile(path));
        ASSERT_NE(point, nullptr);
        EXPECT_DOUBLE_EQ(point->geoPosition().x, -9.125);
        EXPECT_DOUBLE_EQ(point->geoPosition().y, 48.515625);
        EXPECT_EQ(point->picFileName(0, nullptr), path);
        EXPECT_EQ(point->dateTime(), c.taken);
    }
}
