// Geotagging: positions from a line's times (hand-worked interpolations), the
// questions about photos outside the line, and writing positions into the
// pictures: one rename over the picture, nothing changed after a failure.
#include "LCGeoObj/Path.h"
#include "LCGeoObj/PathQuadtree.h"
#include "app/Prompt.h"
#include "photos/GeoImage.h"
#include "photos/Geotag.h"
#include "photos/PathMapper.h"
#include "tests/photos/PhotoFixtures.h"
#include "tests/support/TestData.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

#include <cmath>
#include <sys/stat.h>
#include <unistd.h>

using namespace photofix;

namespace {

// A point given as {time, lon, lat} keeps the NaN height, and line() then leaves the height of its
// PathPoint unset instead of storing a number that interpolation could take for real.
struct LinePoint {
    const char* time;  // hh:mm:ss on 2012-07-15, UTC
    double lon, lat;
    double height = NAN;  // none
};

// Adds the points in the order listed and does not sort them here, so a test can hand over a line
// that runs backwards in time. Times are read strictly as "hh:mm:ss" and taken as UTC, like the
// capture times of the photos, so the machine's time zone plays no part. The caller owns the path.
std::unique_ptr<Path> line(std::initializer_list<LinePoint> points, const QDate& day = QDate(2012, 7, 15))
{
    auto path = std::make_unique<Path>();
    for (const LinePoint& p : points) {
        PathPoint pp;
        pp.setPositions(p.lon, p.lat, 0.0, 0.0);
        pp.setDateTime(QDateTime(day, QTime::fromString(QString::fromLatin1(p.time), "hh:mm:ss"), Qt::UTC));
        // NaN compares unequal even to itself, so the test for "none" has to be isnan, not ==.
        if (!std::isnan(p.height)) pp.setHeight(p.height);
        path->addPoint(pp, true);
    }
    return path;
}

// Pictures with those capture times (DateTimeOriginal), added and sorted.
struct Photos {
    test::TempDir dir;
    GeoImageList list;
    explicit Photos(std::initializer_list<const char*> times, const char* day = "2012:07:15")
    {
        int i = 0;
        for (const char* t : times) {
            // Files are numbered in the order of the arguments, while the list is sorted by time
            // afterwards. The two agree only when a test names its times in ascending order, and
            // the message texts checked for foto0.jpg and foto2.jpg rely on that.
            const std::string path = dir.file("foto" + std::to_string(i++) + ".jpg");
            // Day and time are joined to the Exif form, for example "2012:07:15 10:00:30". The
            // colons in the date belong to that form.
            test::writeFile(path, str(withSegments(qtJpeg(), {exifSegment(datedTiff(std::string(day) + " " + t).b)})));
            list.addImage(QString::fromStdString(path));
        }
        list.sortByTime();
    }
};

// Compares by index from 0, so the list must hold at least as many images as there are longitudes;
// further images go unchecked. NaN stands for an image without a position, which shows as
// pointIndex -1 and the reference 'I'. Other entries must be east, so a western result needs its
// own checks.
void expectLongitudes(const GeoImageList& list, std::initializer_list<double> lons)
{
    int i = 0;
    for (double lon : lons) {
        SCOPED_TRACE(i);
        const GeoImage& image = list.at(i++);
        if (std::isnan(lon)) {
            EXPECT_EQ(image.pointIndex, -1);
            EXPECT_EQ(image.longitude.ref, 'I');
        } else {
            EXPECT_EQ(image.longitude.ref, 'E');
            EXPECT_NEAR(image.longitude.value, lon, 1e-9);
        }
    }
}

const double kLeftOut = NAN;

// Reads the file afresh from disk, so it tells what was really written and not what a list still
// holds in memory. The tag is the Exif GPS number: 2 is the latitude, 4 the longitude. A failed
// read is not reported here; it shows only in the value returned.
GpsCoordinate readBack(const std::string& file, int tag)
{
    TagTable tags;
    ExifReader reader;
    reader.read(file, tags);
    GpsCoordinate c;
    ExifReader::getTagValue(tags, TagTable::Gps, tag, c);
    return c;
}

// Hidden files are included so that a temporary file with a leading dot would be noticed too.
// Sorting by name makes the result comparable with a literal list.
QStringList folder(const test::TempDir& dir)
{
    return QDir(QString::fromStdString(dir.path())).entryList(QDir::Files | QDir::Hidden, QDir::Name);
}

}  // namespace

// The blocks are independent, each with its own photos and line, but share one prompt. It is
// created first and checked last, so a question or warning raised in one of the blocks fails the
// test.
TEST(PhotosGeotag, PositionsFollowTheLinesTimes)
{
    RecordingPrompt prompt;
    {
        Photos p({"10:00:00", "10:00:30", "10:01:00"});
        // The segment lasts 60 s and spans 0.6 degrees, so the photo at 30 s lies at 8.0 + 0.6 *
        // 30 / 60 = 8.3.
        const auto l = line({{"10:00:00", 8.0, 48.0}, {"10:01:00", 8.6, 48.6}});
        PathMapper(p.list).mapImages(*l);
        expectLongitudes(p.list, {8.0, 8.3, 8.6});
        for (int i = 0; i < 3; ++i) {
            // pointIndex names the point at which the segment starts. The photo at 10:01:00 sits
            // on point 1 and still gets 0, because it counts as the end of the segment from point
            // 0.
            EXPECT_EQ(p.list.at(i).pointIndex, 0);
            EXPECT_EQ(p.list.at(i).latitude.ref, 'N');
        }
        EXPECT_NEAR(p.list.at(1).latitude.value, 48.3, 1e-9);
        EXPECT_FLOAT_EQ(p.list.at(1).segmentSeconds, 60.0f);
    }
    {
        // On a point's time: that point; two points with the photo's time:
        // the first of them.
        Photos p({"10:01:00"});
        // Points 1 and 2 have the same time, so the segment between them lasts 0 s and offers no
        // time to interpolate over. The photo must end up on segment 0, whose end is 8.6, and not
        // at 8.7.
        const auto l = line({{"10:00:00", 8.0, 48.0}, {"10:01:00", 8.6, 48.6}, {"10:01:00", 8.7, 48.7},
                             {"10:02:00", 9.0, 49.0}});
        PathMapper(p.list).mapImages(*l);
        expectLongitudes(p.list, {8.6});
        EXPECT_EQ(p.list.at(0).pointIndex, 0);
    }
    {
        // The camera runs 2 h late: the first photo is put on point 1, the
        // one 20 s later lands 20 s further along.
        Photos p({"12:01:00", "12:01:20"});
        const auto l = line({{"10:00:00", 8.0, 48.0}, {"10:01:00", 8.6, 48.6}, {"10:02:00", 9.2, 49.2}});
        // The arguments are the index of the point and then that of the image. Image 0 at 12:01:00
        // is tied to point 1 at 10:01:00, a shift of -2 h for the whole list. Image 1 becomes
        // 10:01:20, which is 20 s into segment 1: 8.6 + 0.6 * 20 / 60 = 8.8.
        PathMapper(p.list).mapImagesRelative(*l, 1, 0);
        expectLongitudes(p.list, {8.6, 8.8});
        EXPECT_EQ(p.list.at(1).pointIndex, 1);
        // The line has points 0 to 2, so 3 is the first index past its end. The positions from the
        // call before must survive.
        PathMapper(p.list).mapImagesRelative(*l, 3, 0);  // no such point: nothing changes
        expectLongitudes(p.list, {8.6, 8.8});
    }
    {
        // Shifted back below 1970 the time stays at 0, the line's start.
        Photos p({"00:00:30"}, "1970:01:01");
        const auto l = line({{"00:00:00", 8.0, 48.0}, {"00:01:00", 8.6, 48.6}}, QDate(1970, 1, 1));
        // The photo is 30 s past the start of 1970, and moving it back by 100 would give a
        // negative time. Held at 0 it falls exactly on the first point. Without that limit it
        // would lie before the line and bring up the question about photos outside it.
        PathMapper(p.list).mapImages(*l, 100, true);
        expectLongitudes(p.list, {8.0});
    }
    {
        // Heights where the line has them at both ends of the segment.
        Photos p({"10:00:30", "10:01:00", "10:01:30"});
        // Halfway through segment 0 the height is 400 + 60 / 2 = 430. The photo at 10:01:00 gets
        // 460 because it belongs to segment 0, which has heights at both ends. The last photo lies
        // in segment 1, whose end has none, so its altitude stays empty.
        const auto l = line({{"10:00:00", 8.0, 48.0, 400.0}, {"10:01:00", 8.6, 48.6, 460.0}, {"10:02:00", 9.2, 49.2}});
        PathMapper(p.list).mapImages(*l);
        ASSERT_TRUE(p.list.at(0).altitude && p.list.at(1).altitude);
        EXPECT_DOUBLE_EQ(*p.list.at(0).altitude, 430.0);
        EXPECT_DOUBLE_EQ(*p.list.at(1).altitude, 460.0);
        EXPECT_FALSE(p.list.at(2).altitude);
    }
    {
        // West and south of zero.
        Photos p({"10:00:30"});
        // Halfway between -1 and 1, and between -10 and 10, the result is exactly 0. Zero counts
        // as west and south, the same choice toLongitude(0.0) makes.
        const auto l = line({{"10:00:00", -1.0, -10.0}, {"10:01:00", 1.0, 10.0}});
        PathMapper(p.list).mapImages(*l);
        EXPECT_EQ(p.list.at(0).longitude.ref, 'W');
        EXPECT_EQ(p.list.at(0).longitude.value, 0.0);
        EXPECT_EQ(p.list.at(0).latitude.ref, 'S');
        // A line whose end is not after its start maps nothing.
        Photos q({"10:00:30"});
        // 10:00:30 lies between the two times, yet the reversed order alone leaves the photo
        // without a position, and no question is asked. The path is a temporary that lives until
        // the end of this statement; what is checked afterwards is in q.list.
        PathMapper(q.list).mapImages(*line({{"10:01:00", 8.0, 48.0}, {"10:00:00", 8.6, 48.6}}));
        expectLongitudes(q.list, {kLeftOut});
    }
    EXPECT_TRUE(prompt.boxes().isEmpty());
}

// Photos before or after the line lead to one choice for the whole list, whose text counts them
// per side. If no photo at all lies within the line, as in the last part, no choice is offered and
// a warning replaces it.
TEST(PhotosGeotag, PhotosOutsideTheLineAreTreatedAsChosen)
{
    const char* both = "1 Bild(er) liegen vor der Linie.\n1 Bild(er) liegen hinter der Linie.\n"
                       "Wie sollen diese behandelt werden?";
    struct Case {
        const char* what;
        std::initializer_list<const char*> times;
        // Index into the buttons in the order checked below: 0 puts photos on the ends of the
        // line, 1 leaves them out, 2 asks about them singly.
        int choice;
        // Used with choice 2, one answer per photo outside the line, in time order.
        std::vector<QMessageBox::StandardButton> answers;
        const char* text;
        // The wording follows the sides concerned: first point, last point, or both.
        const char* firstButton;
        std::vector<double> lons;
        int questions;  // "Frage" boxes
    };
    // In "asked one by one" the photo at 09:59:00 gets Yes and lands on the first point, 8.0. The
    // one at 10:02:00 gets No and stays without a position. The photo at 10:00:30 is within the
    // line and is mapped to 8.3 whatever the choice.
    const Case cases[] = {
        {"put on the ends", {"09:59:00", "10:00:30", "10:02:00"}, 0, {}, both,
         "Auf ersten bzw. letzten Linienpunkt setzen", {8.0, 8.3, 8.6}, 0},
        {"left out", {"09:59:00", "10:00:30", "10:02:00"}, 1, {}, both, "Auf ersten bzw. letzten Linienpunkt setzen",
         {kLeftOut, 8.3, kLeftOut}, 0},
        {"asked one by one", {"09:59:00", "10:00:30", "10:02:00"}, 2, {QMessageBox::Yes, QMessageBox::No}, both,
         "Auf ersten bzw. letzten Linienpunkt setzen", {8.0, 8.3, kLeftOut}, 2},
        {"only before", {"09:58:00", "09:59:00", "10:00:30"}, 0, {},
         "2 Bild(er) liegen vor der Linie.\nWie sollen diese behandelt werden?", "Auf ersten Linienpunkt setzen",
         {8.0, 8.0, 8.3}, 0},
        {"only after", {"10:00:30", "10:02:00"}, 0, {},
         "1 Bild(er) liegen hinter der Linie.\nWie sollen diese behandelt werden?", "Auf letzten Linienpunkt setzen",
         {8.3, 8.6}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        RecordingPrompt prompt;
        // The answers must be queued before mapImages, which asks its questions while it runs.
        prompt.answerChoice(c.choice);
        for (auto a : c.answers) prompt.answer(a);
        Photos p(c.times);
        PathMapper(p.list).mapImages(*line({{"10:00:00", 8.0, 48.0}, {"10:01:00", 8.6, 48.6}}));
        // The choice is recorded as a box as well, hence the 1; the single questions follow it.
        ASSERT_EQ(prompt.boxes().size(), 1 + c.questions);
        EXPECT_EQ(prompt.boxes()[0].title, QString::fromUtf8("Zuordnung nur teilweise möglich!"));
        EXPECT_EQ(prompt.boxes()[0].text, QString::fromUtf8(c.text));
        // This holds for choice 2 as well: the yes/no questions that follow do not replace the
        // buttons recorded for the choice.
        EXPECT_EQ(prompt.lastButtons(),
                  QStringList({QString::fromUtf8(c.firstButton), "Nicht zuweisen", "Einzeln abfragen"}));
        // This block reads boxes 1 and 2, so a case that asks single questions must ask two of
        // them: the first about foto0, before the line, the second about foto2, after it.
        if (c.questions) {
            EXPECT_EQ(prompt.boxes()[1].title, "Frage");
            EXPECT_EQ(prompt.boxes()[1].text,
                      "Die Datei foto0.jpg besitzt ein Datum vor dem Pfad. Möchten Sie der Datei die Geo-Koordinaten "
                      "des ersten Punktes auf dem Pfad zuweisen?");
            EXPECT_TRUE(prompt.boxes()[2].text.startsWith("Die Datei foto2.jpg besitzt ein Datum nach dem Pfad."));
        }
        int i = 0;
        for (double lon : c.lons) {
            SCOPED_TRACE(i);
            const GeoImage& image = p.list.at(i++);
            if (std::isnan(lon))
                EXPECT_EQ(image.pointIndex, -1);
            else
                EXPECT_NEAR(image.longitude.value, lon, 1e-9);
        }
    }

    RecordingPrompt prompt;
    Photos p({"09:00:00", "11:00:00"});
    PathMapper(p.list).mapImages(*line({{"10:00:00", 8.0, 48.0}, {"10:01:00", 8.6, 48.6}}));
    ASSERT_EQ(prompt.boxes().size(), 1);
    EXPECT_EQ(prompt.boxes()[0].kind, Prompt::Warning);
    EXPECT_EQ(prompt.boxes()[0].title, QString::fromUtf8("Keine Zuordnung möglich!"));
    EXPECT_EQ(prompt.boxes()[0].text, "Kein Punkt konnte zugeordnet werden!");
    expectLongitudes(p.list, {kLeftOut, kLeftOut});
}

TEST(PhotosGeotag, CoordinatesAndTheirTexts)
{
    TagTable table;
    // 59.996 s are 5999.6 hundredths. The expected 5999 shows that they are cut off, not rounded:
    // 6000 would be written as 60 seconds, which would need a carry into the minutes.
    buildGeotagTable(table, toLongitude(8.0 + 59.996 / 3600.0), toLatitude(-(48.0 + 7.0 / 60.0 + 30.0 / 3600.0)));
    // findTag turns the tag number 4 into an index within the directory, and tag() takes that
    // index.
    const TiffTag* lon = table.tag(TagTable::Gps, ExifReader::findTag(table, TagTable::Gps, 4));
    ASSERT_NE(lon, nullptr);
    EXPECT_EQ(lon->rationalAt(0).numerator, 8u);
    EXPECT_EQ(lon->rationalAt(1).numerator, 0u);
    EXPECT_EQ(lon->rationalAt(2).numerator, 5999u);
    EXPECT_EQ(lon->rationalAt(2).denominator, 100u);
    EXPECT_EQ(ExifReader::tagText(table, TagTable::IFD0, 0), "Vistaro");
    // The count of a TIFF text includes its closing zero byte: 7 letters make 8.
    EXPECT_EQ(table.tag(TagTable::IFD0, 0)->count, 8);

    // 0.125 degrees are 7.5 minutes, that is 7' 30".
    EXPECT_EQ(coordinateText({48.125, 'N'}), QString::fromUtf8("48° 7' 30\"  N"));
    EXPECT_EQ(coordinateText({0.0, 'W'}), QString::fromUtf8("0° 0' 0\"  W"));
    const GpsCoordinate zero = toLongitude(0.0);
    EXPECT_EQ(zero.ref, 'W');
    EXPECT_EQ(zero.value, 0.0);
    EXPECT_EQ(toLatitude(-0.5).ref, 'S');
    // The value is a magnitude and the sign lives in the reference, so -0.5 becomes 0.5 S.
    EXPECT_EQ(toLatitude(-0.5).value, 0.5);

    GeoImageList list;
    test::TempDir dir;
    test::writeFile(dir.file("a.jpg"), str(qtJpeg()));
    const QString a = QString::fromStdString(dir.file("a.jpg"));
    EXPECT_TRUE(list.addImage(a));
    // A path already in the list is refused, and the size stays 1.
    EXPECT_FALSE(list.addImage(a));
    EXPECT_EQ(list.size(), 1);
    EXPECT_EQ(list.at(0).name, "a.jpg");
    EXPECT_EQ(list.longitudeText(0), "-");
    list.setLatitude(0, {47.5, 'N'});
    EXPECT_EQ(list.latitudeText(0), QString::fromUtf8("47° 30' 0\"  N"));
    list.removeImage(a);
    EXPECT_TRUE(list.empty());
}

TEST(PhotosGeotag, CaptureTimeFromTagsElseTheFile)
{
    test::TempDir dir;
    const QDateTime fileTime(QDate(2020, 3, 4), QTime(5, 6, 7), Qt::UTC);
    struct Case {
        const char* what;
        Bytes file;
        QDateTime expected;
    };
    const Case cases[] = {
        {"DateTimeOriginal", withSegments(qtJpeg(), {exifSegment(datedTiff("2012:07:15 14:03:59").b)}),
         QDateTime(QDate(2012, 7, 15), QTime(14, 3, 59), Qt::UTC)},
        {"unset camera date", withSegments(qtJpeg(), {exifSegment(datedTiff("0000:00:00 00:00:00").b)}), fileTime},
        {"no Exif", qtJpeg(), fileTime},
    };
    int i = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const QString path = QString::fromStdString(dir.file("t" + std::to_string(i++) + ".jpg"));
        test::writeFile(path.toStdString(), str(c.file));
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::ReadWrite));
        // The time is set after the content, since writing would set it anew. Qt needs the file
        // open for this, and ReadWrite opens it without cutting off what is there.
        ASSERT_TRUE(f.setFileTime(fileTime, QFileDevice::FileModificationTime));
        f.close();
        TagTable tags;
        ExifReader().read(path.toStdString(), tags);
        const QDateTime t = imageCaptureTime(tags, path);
        EXPECT_EQ(t, c.expected);
        // Checked separately because == on QDateTime compares moments: the same moment given in
        // local time would pass the line above.
        EXPECT_EQ(t.timeSpec(), Qt::UTC);
    }
    TagTable none;
    // With neither a tag nor a file to ask, the result is a fixed date, not an invalid one.
    EXPECT_EQ(imageCaptureTime(none, QString::fromStdString(dir.file("fehlt.jpg"))),
              QDateTime(QDate(1990, 1, 1), QTime(1, 1, 1), Qt::UTC));
}

namespace {

// Stands in for the rename of writeGeotag and refuses it for ordinary users and root alike.
bool failingRename(const QByteArray& from, const QByteArray& to)
{
    // A folder made read-only after the temporary file is complete; root
    // ignores that, so the rename is then refused here.
    const QByteArray folder = QFileInfo(QString::fromLocal8Bit(from)).absolutePath().toLocal8Bit();
    ::chmod(folder.constData(), 0555);
    // For root the && stops before the rename is tried. The result is kept in ok because the
    // folder must be writable again before returning: writeGeotag still has to remove its
    // temporary file from it, and the test goes on writing there.
    const bool ok = geteuid() != 0 && std::rename(from.constData(), to.constData()) == 0;
    ::chmod(folder.constData(), 0755);
    return ok;
}

}  // namespace

// The steps build on each other in one folder, and the count of boxes runs on from step to step
// until the first clear(). A step inserted in between shifts the counts and folder lists expected
// after it.
TEST(PhotosGeotag, WritingReplacesThePictureOrLeavesItAsItWas)
{
    test::TempDir dir;
    const std::string a = dir.file("a.jpg");
    const Bytes original = withSegments(qtJpeg(), {exifSegment(exifWithTags(LittleEndian, true).b)});
    test::writeFile(a, str(original));
    // Leftovers of an old run do not stand in the way.
    test::writeFile(dir.file("a.jpg.tmp"), "alt");
    test::writeFile(dir.file("a.jpg.jpg"), "alt");
    ::chmod(a.c_str(), 0640);
    const QString path = QString::fromStdString(a);

    RecordingPrompt prompt;
    EXPECT_FALSE(writeGeotag(path, GpsCoordinate{}, toLatitude(47.0)));  // no position: no message
    EXPECT_TRUE(prompt.boxes().isEmpty());

    setGeotagRename(failingRename);
    EXPECT_FALSE(writeGeotag(path, toLongitude(8.5), toLatitude(47.25)));
    // The replacement outlives the call, so it is taken back before the next ASSERT. A failed
    // ASSERT leaves the test at once and would otherwise pass the failing rename on to later
    // tests.
    setGeotagRename(nullptr);
    ASSERT_EQ(prompt.boxes().size(), 1);
    EXPECT_EQ(prompt.boxes()[0].text, "Kann Zwischendatei nicht umbenennen.");
    EXPECT_EQ(test::readFile(a), str(original));
    // The same three names as before the attempt: the temporary file is gone, and the old
    // leftovers are still there.
    EXPECT_EQ(folder(dir), QStringList({"a.jpg", "a.jpg.jpg", "a.jpg.tmp"}));

    EXPECT_TRUE(writeGeotag(path, toLongitude(8.5), toLatitude(47.25)));
    EXPECT_EQ(prompt.boxes().size(), 1);
    EXPECT_EQ(folder(dir), QStringList({"a.jpg", "a.jpg.jpg", "a.jpg.tmp"}));
    // The old content shows that the writer did not use this name for its own temporary file.
    EXPECT_EQ(test::readFile(dir.file("a.jpg.tmp")), "alt");
    EXPECT_NEAR(readBack(a, 4).value, 8.5, 1e-9);
    EXPECT_NEAR(readBack(a, 2).value, 47.25, 1e-9);
    struct stat st {};
    ASSERT_EQ(::stat(a.c_str(), &st), 0);
    // A rename puts a new file in the picture's place, with the mode it was created with. 0640
    // survives only if the writer carries it over.
    EXPECT_EQ(st.st_mode & 0777, 0640u);

    // A writer failure: its text, the picture unchanged, no file left.
    const std::string b = dir.file("b.jpg");
    const std::string broken = str(withSegments(qtJpeg(), {exifSegment(emptyGps().b)}));
    test::writeFile(b, broken);
    EXPECT_FALSE(writeGeotag(QString::fromStdString(b), toLongitude(8.5), toLatitude(47.25)));
    ASSERT_EQ(prompt.boxes().size(), 2);
    EXPECT_EQ(prompt.boxes()[1].text, "Korrupte GPS Information");
    EXPECT_EQ(test::readFile(b), broken);
    EXPECT_EQ(folder(dir), QStringList({"a.jpg", "a.jpg.jpg", "a.jpg.tmp", "b.jpg"}));

    // No latitude or longitude of the globe: refused where it enters.
    for (const auto& [lon, lat] : {std::pair{GpsCoordinate{180.5, 'E'}, toLatitude(47.0)},
                                   std::pair{toLongitude(8.5), GpsCoordinate{400.0, 'N'}},
                                   std::pair{GpsCoordinate{NAN, 'W'}, toLatitude(47.0)},
                                   std::pair{toLongitude(8.5), GpsCoordinate{-1.0, 'S'}}}) {
        prompt.clear();
        EXPECT_FALSE(writeGeotag(QString::fromStdString(b), lon, lat));
        ASSERT_EQ(prompt.boxes().size(), 1);
        EXPECT_EQ(prompt.boxes()[0].text, "Korrupte GPS Information");
        EXPECT_EQ(test::readFile(b), broken);
    }

    // A maker note pointing outside the Exif data is dropped, and the user
    // told so; the rest of the picture is written.
    const std::string c = dir.file("c.jpg");
    test::writeFile(c, test::readFile(test::dataPath("photos/makernote-outside.jpg")));
    prompt.clear();
    // Dropping an entry is a notice, not a failure: the call returns true although a box appears.
    EXPECT_TRUE(writeGeotag(QString::fromStdString(c), toLongitude(8.5), toLatitude(47.25)));
    ASSERT_EQ(prompt.boxes().size(), 1);
    EXPECT_EQ(prompt.boxes()[0].title, "Hinweis");
    EXPECT_EQ(prompt.boxes()[0].text,
              QString("In der Datei %1 wurden EXIF-Einträge entfernt, deren Werte außerhalb der EXIF-Daten lagen "
                      "(Anzahl: 1).")
                  .arg(QString::fromStdString(c)));
    EXPECT_NEAR(readBack(c, 4).value, 8.5, 1e-9);
}

// saveAll takes its questions through a callback, so the prompt must stay empty. The answers are
// codes of GeoImageList, two of which settle the remaining files as well.
TEST(PhotosGeotag, SavingAsksForFilesWithGpsData)
{
    struct Case {
        const char* what;
        std::vector<int> answers;
        int questions;
        std::vector<bool> written;  // three with GPS data, one without
    };
    // In "Nein, alle" 1.jpg is answered Yes and written, NoAll at 2.jpg also settles 3.jpg without
    // a question, and 4.jpg is written all the same because it has no GPS data to overwrite.
    const Case cases[] = {
        {"Ja, alle", {GeoImageList::YesAll}, 1, {true, true, true, true}},
        {"Nein, alle", {GeoImageList::Yes, GeoImageList::NoAll}, 2, {true, false, false, true}},
        {"one by one", {GeoImageList::No, GeoImageList::Yes, GeoImageList::No}, 3, {false, true, false, true}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        RecordingPrompt prompt;
        test::TempDir dir;
        GeoImageList list;
        const auto add = [&](const char* name, const Bytes& file) {
            test::writeFile(dir.file(name), str(file));
            list.addImage(QString::fromStdString(dir.file(name)));
        };
        const Bytes tagged = withSegments(qtJpeg(), {exifSegment(completeGps(LittleEndian).b)});
        add("1.jpg", tagged);
        add("2.jpg", tagged);
        add("3.jpg", tagged);
        add("4.jpg", qtJpeg());
        add("5.jpg", qtJpeg());  // keeps no position: skipped
        // Images get the longitudes 10 to 13, so a file that was written can be told from one that
        // kept its old position. This needs the longitude of the completeGps fixture to differ
        // from these.
        for (int i = 0; i < 4; ++i) {
            list.setLongitude(i, {10.0 + i, 'E'});
            list.setLatitude(i, {50.0, 'N'});
        }
        QStringList asked;
        std::vector<int> answers = c.answers;
        list.saveAll([&](const QString& text) {
            asked << text;
            // Once the answers run out, further questions get No. A question too many then shows
            // in the count of asked instead of reading from an empty vector.
            const int a = answers.empty() ? GeoImageList::No : answers.front();
            if (!answers.empty()) answers.erase(answers.begin());
            return a;
        });
        ASSERT_EQ(asked.size(), c.questions);
        EXPECT_EQ(asked[0], "Die Datei 1.jpg besitzt GPS Koordinaten. Möchten Sie diese überschreiben?");
        for (int i = 0; i < 4; ++i) {
            const double lon = readBack(dir.file(std::to_string(i + 1) + ".jpg"), 4).value;
            EXPECT_EQ(std::fabs(lon - (10.0 + i)) < 1e-9, c.written[static_cast<size_t>(i)]) << i;
        }
        EXPECT_EQ(test::readFile(dir.file("5.jpg")), str(qtJpeg()));
        EXPECT_TRUE(prompt.boxes().isEmpty());
    }
}

TEST(PhotosGeotag, WritingToAPictureWithGpsDataAsksFirst)
{
    test::TempDir dir;
    const std::string a = dir.file("a.jpg");
    const std::string tagged = str(withSegments(qtJpeg(), {exifSegment(completeGps(BigEndian).b)}));
    test::writeFile(a, tagged);
    const QString path = QString::fromStdString(a);
    RecordingPrompt prompt;
    // Answers are queued one at a time before the call that uses them. After No the call reports
    // false and the file must be the same byte for byte.
    prompt.answer(QMessageBox::No);
    EXPECT_FALSE(writeGeotagToImage(path, toLongitude(9.0), toLatitude(47.0)));
    EXPECT_EQ(test::readFile(a), tagged);
    prompt.answer(QMessageBox::Yes);
    EXPECT_TRUE(writeGeotagToImage(path, toLongitude(9.0), toLatitude(47.0)));
    EXPECT_NEAR(readBack(a, 4).value, 9.0, 1e-9);
    ASSERT_EQ(prompt.boxes().size(), 2);
    EXPECT_EQ(prompt.boxes()[0].title, "Frage");
    // This question names the full path, while saveAll names just the file.
    EXPECT_EQ(prompt.boxes()[0].text, "Die Datei " + path + " besitzt GPS Koordinaten. Möchten Sie diese überschreiben?");

    // A picture without GPS data is written without a question.
    test::writeFile(dir.file("b.jpg"), str(qtJpeg()));
    EXPECT_TRUE(writeGeotagToImage(QString::fromStdString(dir.file("b.jpg")), toLongitude(9.0), toLatitude(47.0)));
    // Still the two boxes from a.jpg: b.jpg added neither a question nor a message.
    EXPECT_EQ(prompt.boxes().size(), 2);
}
