// Geo-referenced pictures become picture points: three photos tagged by
// exiftool, one without a GPS position; the counts of the closing message.
#include "gui/ObjectManager/GeoPictures.h"

#include "LCGeoObj/POI.h"
#include "app/Prompt.h"
#include "photos/PicturePosition.h"
#include "tests/LCGeoObj/DemoArea.h"
#include "tests/gui/GuiTestSupport.h"
#include "tests/support/TestData.h"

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
    setPicturePositionReader([](const QString& file, P2D& lonLat) {
        return readPicturePosition(file.toStdString(), lonLat.x, lonLat.y);
    });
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
    setPicturePositionReader(nullptr);
}
