// Course files: the scanner's tolerance and errors, the writer's worked
// example and the round trip.
#include <QFileInfo>

#include "LCGeoObj/ImportExport/CRSFormat.h"
#include "LCGeoObj/ImportExport/FormatFacades.h"
#include "tests/LCGeoObj/ImportExport/ImportExportTestSupport.h"

namespace {

using iotest::FormatTest;

class CRSFormatTest : public FormatTest {};

// Latitude and longitude are passed as text so that cases can put in values no number would allow,
// such as "x", "nan" or digits broken by a line end.
QByteArray point(const char* lat, const char* lon, const char* inner = "") {
    return QByteArray("<Trackpoint>") + inner + "<Position><LatitudeDegrees>" + lat +
           "</LatitudeDegrees><LongitudeDegrees>" + lon + "</LongitudeDegrees></Position></Trackpoint>";
}

QString positions(const Path& line) {
    QStringList out;
    for (int i = 0; i < line.pointCount(); ++i)
        out << QStringLiteral("%1/%2").arg(line.point(i)->latitude()).arg(line.point(i)->longitude());
    return out.join(u' ');
}

// "name: lat/lon ..." per line, lines joined by " | ".
QString describeLines() {
    QStringList lines;
    // A line without points gives its name, a colon and a blank. That is why an empty line "a"
    // followed by a nameless one reads "a:  | : 1/2", with two blanks before the bar.
    for (LCGeoObject* o : GeoObjectManager::instance()->objects())
        if (Path* p = dynamic_cast<Path*>(o)) lines << p->name() + QStringLiteral(": ") + positions(*p);
    return lines.join(QStringLiteral(" | "));
}

TEST_F(CRSFormatTest, ScannerCases) {
    // The reader scans for tags and needs no well-formed document, so many inputs stop without
    // closing tags and still succeed. Only the plain course tag starts a new line: the one with an
    // attribute leaves 3/4 and the previous name with line "a". Line ends inside a value are
    // dropped, which joins "4" and "7.5" to 47.5. A position is dropped when it is not a number or
    // lies outside the globe, as latitude 91 does, but unreadable text counts as 0. A missing name
    // fails only when another course follows.
    const std::vector<iotest::ReaderCase> cases = {
        {"tag names in any case",
         "<course><NAME>a</NAME>" + point("1", "2") + "</course><Course><name>b</name>" + point("3", "4") +
             "</Course><COURSE><Name>c</Name></COURSE>",
         0, "a: 1/2 | b: 3/4 | c: "},
        {"a course tag with attributes is passed over",
         "<Course><Name>a</Name>" + point("1", "2") + "<Course xmlns=\"x\"><Name>b</Name>" + point("3", "4"),
         0, "a: 1/2 3/4"},
        {"name split over two lines", "<Course><Name>Ab\n   cd</Name>" + point("1", "2"), 0, "Abcd: 1/2"},
        {"number split over two lines", "<Course><Name>a</Name>" + point("4\n7.5", "-1\n1.25"), 0,
         "a: 47.5/-11.25"},
        {"name as CDATA", "<Course><Name><![CDATA[x<y>]]></Name>" + point("-33.5", "-70.25"), 0,
         "x<y>: -33.5/-70.25"},
        {"escaped name is decoded", "<Course><Name>a &amp; b &lt;c&gt; &#228;</Name>", 0,
         "a & b <c> \u00e4: "},
        {"point without position is replaced by the next",
         "<Course><Name>a</Name><Trackpoint><Time>x</Time></Trackpoint>" + point("1", "2") + "<Trackpoint>",
         0, "a: 1/2"},
        {"unreadable numbers count as 0", "<Course><Name>a</Name>" + point("x", "y"), 0, "a: 0/0"},
        {"a position that is not a number is none", "<Course><Name>a</Name>" + point("1", "nan"), 0, "a: "},
        {"position off the globe is none", "<Course><Name>a</Name>" + point("91", "2") + point("1", "2"), 0,
         "a: 1/2"},
        {"points before the first course", point("1", "2") + "<Course><Name>a</Name>", 0, "a: "},
        {"nameless course as the last one", "<Course><Name>a</Name><Course>" + point("1", "2"), 0,
         "a:  | : 1/2"},
        {"nameless course followed by another", "<Course>" + point("1", "2") + "<Course><Name>b</Name>", 24,
         ""},
        {"empty tag", "<Course><Name>a</Name><>", 24, ""},
        {"opening tag without end", "<Course><Name>a</Name><Track", 24, ""},
        {"closing tag without end", "<Course><Name>a</Name></Track", 24, ""},
        {"no course", "<?xml version=\"1.0\"?><TrainingCenterDatabase/>", 10, ""},
        {"empty file", "", 10, ""},
    };
    runReaderCases(
        cases, [] { return std::make_unique<CRSFormat>(); }, "case.crs", describeLines);
}

TEST_F(CRSFormatTest, FileErrors) {
    CRSFormat format;
    EXPECT_FALSE(format.import(write("course.tcx", "<Course><Name>a</Name>")));
    EXPECT_EQ(format.errorCode, 23);
    EXPECT_FALSE(format.import(path("missing.crs")));
    EXPECT_EQ(format.errorCode, 20);
    // The text is 22 characters of tags and name plus 100 blanks, 122 bytes against a limit of
    // 100. Code 21 instead of 23 also shows that the upper-case suffix was accepted.
    format.setMaxBytes(100);
    EXPECT_FALSE(format.import(write("big.CRS", "<Course><Name>a</Name>" + QByteArray(100, ' '))));
    EXPECT_EQ(format.errorCode, 21);
    EXPECT_EQ(gom()->count(), 0);
}

TEST_F(CRSFormatTest, TimesAreReadAtFixedPlacesWithZAsUtc) {
    EXPECT_EQ(CRSFormat::parseTime("2010-05-01T10:00:00Z"),
              QDateTime(QDate(2010, 5, 1), QTime(10, 0), Qt::UTC));
    // The fraction of a second is dropped, but the Z behind it must still be found, or the time
    // would be taken as local.
    EXPECT_EQ(CRSFormat::parseTime("2010-05-01T10:00:00.750Z").timeSpec(), Qt::UTC);
    EXPECT_EQ(CRSFormat::parseTime("2010-05-01T10:00:00.750Z").time(), QTime(10, 0));
    // Without a Z the time is local. Berlin is two hours ahead of UTC in May, so 10:00 becomes
    // 08:00; the check depends on the process running in such a time zone.
    const QDateTime local = CRSFormat::parseTime("2010-05-01T10:00:00");
    EXPECT_EQ(local.timeSpec(), Qt::LocalTime);
    EXPECT_EQ(local.toUTC().time(), QTime(8, 0));  // Berlin summer time
    EXPECT_FALSE(CRSFormat::parseTime("gestern").isValid());
}

TEST_F(CRSFormatTest, WriterWorkedExample) {
    auto* line = new Path(Path::kLine);
    // The file takes the first 15 characters, "Eine Runde & <m". The cut has to come before the
    // escaping, because an entity such as &amp; counts as one character here and must not be
    // split.
    line->setName(QStringLiteral("Eine Runde & <mehr> als 15"));
    for (double x : {0.0, 100.0, 250.0}) line->addPoint(geotest::pointAt(1000.0 + x, 2000.0), true);
    line->point(1)->setHeight(312.5);
    line->pointsChanged();
    gom()->addObject(line);
    // The line with a single point and the point object are selected too, but neither becomes a
    // course, so the count below is 1.
    gom()->addObject(geotest::makeLine(1, false, QStringLiteral("Kurz")));
    auto* poi = new POI(1, 1);
    gom()->addObject(poi);
    gom()->setAllSelected(true);
    const QString file = path("out.crs");
    ASSERT_TRUE(ExportFacade::instance()->exportAll(7, file));
    EXPECT_EQ(ExportFacade::instance()->lastError(), 0);
    EXPECT_TRUE(iotest::wellFormed(file));
    const QString text = QString::fromStdString(test::readFile(file.toStdString()));
    EXPECT_TRUE(
        text.startsWith(QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"no\" ?>\n")));
    EXPECT_TRUE(
        text.contains(QStringLiteral("  <Courses>\n    <CourseFolder Name=\"Strecken\">\n      <Course>\n"
                                     "        <Name>Eine Runde &amp; &lt;m</Name>\n        <Lap>\n"
                                     "          <TotalTimeSeconds>90</TotalTimeSeconds>\n"
                                     "          <DistanceMeters>250</DistanceMeters>\n")))
        << text.toStdString();
    EXPECT_EQ(text.count(QStringLiteral("<Course>")), 1);
    // Computed times assume 10 km/h: 100 m take 36 s and 250 m take 90 s, which is also the total
    // above. The first point is written with 10 ms instead of zero.
    const char* times[] = {"2000-01-01T00:00:00.010Z", "2000-01-01T00:00:36.000Z",
                           "2000-01-01T00:01:30.000Z"};
    qsizetype at = 0;
    for (const char* t : times) {
        // Each search begins at the previous hit, so the times must also appear in this order.
        at = text.indexOf(QStringLiteral("<Time>%1</Time>").arg(QLatin1String(t)), at);
        EXPECT_GE(at, 0) << t;
    }
    EXPECT_TRUE(
        text.contains(QStringLiteral("<AltitudeMeters>312.5</AltitudeMeters>\n"
                                     "            <DistanceMeters>100</DistanceMeters>")));

    // Read back: name cut and decoded, positions to 7 decimals (1 cm), times in UTC.
    const P2D expected = line->point(2)->geoPosition();
    gom()->clear();
    // Import and export number their formats separately: course files are 9 here and 7 in the
    // export above.
    ASSERT_TRUE(ImportFacade::instance()->import(9, file));
    ASSERT_EQ(gom()->count(), 1);
    Path* back = dynamic_cast<Path*>(gom()->object(0));
    ASSERT_TRUE(back);
    EXPECT_EQ(back->name(), QStringLiteral("Eine Runde & <m"));
    ASSERT_EQ(back->pointCount(), 3);
    // Rounding to 7 decimals moves a value by at most 5e-8 degrees; the tolerance is just above
    // that.
    EXPECT_NEAR(back->point(2)->longitude(), expected.x, 5.1e-8);
    EXPECT_NEAR(back->point(2)->latitude(), expected.y, 5.1e-8);
    EXPECT_EQ(back->point(1)->height(), 312.5);
    EXPECT_EQ(back->point(2)->getDateTime(), QDateTime(QDate(2000, 1, 1), QTime(0, 1, 30), Qt::UTC));
}

TEST_F(CRSFormatTest, OwnTimesAreWrittenInUtcAndEqualTimesAreComputed) {
    Path* timed = geotest::makeLine(2, true, QStringLiteral("Zeit"));
    // These are local times. 10:00:45 in Berlin summer time is written as 08:00:45Z, and the two
    // points give a total of 45 s.
    timed->point(0)->setDateTime(QDateTime(QDate(2013, 6, 1), QTime(10, 0)));
    timed->point(1)->setDateTime(QDateTime(QDate(2013, 6, 1), QTime(10, 0, 45)));
    Path* same = geotest::makeLine(2, true, QStringLiteral("Gleich"));
    // Equal times give a duration of zero, so the writer falls back on computed ones: 100 m at 10
    // km/h are 36 s, counted from the start of 2000.
    same->point(0)->setDateTime(QDateTime(QDate(2013, 6, 1), QTime(10, 0)));
    same->point(1)->setDateTime(QDateTime(QDate(2013, 6, 1), QTime(10, 0)));
    gom()->setAllSelected(true);
    CRSFormat format;
    ASSERT_TRUE(format.exportAll(path("t.crs")));
    const QString text = QString::fromStdString(test::readFile(path("t.crs").toStdString()));
    EXPECT_TRUE(text.contains(QStringLiteral("<TotalTimeSeconds>45</TotalTimeSeconds>")));
    EXPECT_TRUE(text.contains(QStringLiteral("<Time>2013-06-01T08:00:45.000Z</Time>")));
    EXPECT_TRUE(text.contains(QStringLiteral("<TotalTimeSeconds>36</TotalTimeSeconds>")));
    EXPECT_TRUE(text.contains(QStringLiteral("<Time>2000-01-01T00:00:36.000Z</Time>")));
}

TEST_F(CRSFormatTest, SelectionWithoutLinesWritesAnEmptyFolder) {
    gom()->addObject(new POI(1, 1));
    gom()->setAllSelected(true);
    CRSFormat format;
    // Unlike the coordinate list, which refuses a selection without a line with code 11, the
    // course writer succeeds and leaves a folder without courses.
    ASSERT_TRUE(format.exportAll(path("empty.crs")));
    EXPECT_EQ(format.errorCode, 0);
    const std::string text = test::readFile(path("empty.crs").toStdString());
    EXPECT_NE(text.find("<CourseFolder Name=\"Strecken\">\n    </CourseFolder>"), std::string::npos);
    // A target that cannot be opened gives 20 in this format, where the coordinate list reports
    // 24.
    EXPECT_FALSE(format.exportAll(path("no/such/folder.crs")));
    EXPECT_EQ(format.errorCode, 20);
}

}  // namespace
