// Geo-referenced pictures become picture points: three photos tagged by
// exiftool, one without a GPS position; the counts of the closing message.
#include "gui/ObjectManager/GeoPictures.h"

#include "LCGeoObj/POI.h"
#include "app/Prompt.h"
#include "photos/GeoImage.h"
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

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace {

QString picture(const test::TempDir& dir, const char* name, const QStringList& tags)
{
    const QString path = QString::fromStdString(dir.file(name));
    QImage img(16, 16, QImage::Format_RGB32);
    img.fill(Qt::darkGreen);
    EXPECT_TRUE(img.save(path, "JPG"));
    QProcess p;
    p.start("exiftool", QStringList{"-q", "-overwrite_original", "-Make=Glidora"} + tags + QStringList{path});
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
    // A position without an Exif directory does not count.
    const QString gpsOnly = picture(dir, "nurgps.jpg", {"-GPSLatitude=51.8", "-GPSLongitude=10.6"});
    EXPECT_EQ(geopictures::picturePointFromFile(gpsOnly), nullptr);

    RecordingPrompt prompt;
    prompt.answerFiles({sydney, plain, harz});
    std::vector<std::unique_ptr<POI>> added;
    EXPECT_EQ(geopictures::importPictures(nullptr, [&](POI* p) { added.emplace_back(p); }), 2);
    ASSERT_EQ(added.size(), 2u);
    EXPECT_EQ(added[0]->name(), "sydney.jpg");
    EXPECT_NEAR(added[0]->geoPosition().y, -33.8597, 5e-5);
    EXPECT_NEAR(added[0]->geoPosition().x, 151.2111, 5e-5);
    EXPECT_EQ(added[0]->picFileName(0, nullptr), sydney);
    EXPECT_EQ(added[0]->picFileName(1, nullptr), sydney);
    EXPECT_EQ(added[0]->link(), sydney);
    EXPECT_EQ(added[0]->drawType2D(), 0);
    ASSERT_EQ(prompt.boxes().size(), 2);
    EXPECT_EQ(prompt.boxes()[1].title, "Import von georeferenzierten Bildern");
    EXPECT_EQ(prompt.boxes()[1].text, "Nur 2 Bilder konnten erfolgreich importiert werden.");

    // Cancelled: no message.
    prompt.clear();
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
    const QStringList files = QDir(photos).entryList({"*.jpg"}, QDir::Files, QDir::Name);
    ASSERT_EQ(files, QStringList({"Bachlauf.jpg", "Gipfelblick.jpg"}));
    const demo::DemoAreaScope scope(folder);
    for (const QString& f : files) {
        double lon = 0, lat = 0;
        const QString path = photos + "/" + f;
        ASSERT_TRUE(readPicturePosition(path.toStdString(), lon, lat)) << f.toStdString();
        QProcess p;
        p.start("exiftool", {"-n", "-s3", "-GPSLatitude", "-GPSLongitude", path});
        ASSERT_TRUE(p.waitForFinished(60000));
        const QStringList ref = QString::fromUtf8(p.readAllStandardOutput()).split('\n', Qt::SkipEmptyParts);
        ASSERT_EQ(ref.size(), 2);
        EXPECT_NEAR(lat, ref[0].toDouble(), 1e-7);
        EXPECT_NEAR(lon, ref[1].toDouble(), 1e-7);
        const P2D at = CoordManager::instance()->convertGeoTo2D(lon, lat, true);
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
        EXPECT_TRUE(seconds > 0 && seconds < 36 * 150 && seconds % 150 == 0) << f.toStdString() << " " << seconds;
    }
}
