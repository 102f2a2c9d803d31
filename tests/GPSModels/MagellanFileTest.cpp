// Magellan text files: the sentences as written (checked against the
// published example line and checksums computed here), reading them back
// through their declared layout, the built-in layouts, names with field
// separators, dates of our own track files, empty fields, and track files
// named after tracks that stay in the chosen folder.
#include "GPSModels/MagellanFile.h"
#include "GPSModels/MagellanFormat.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFileInfo>

#include "tests/support/TestData.h"

namespace {

// The XOR of the characters after "$", as two upper-case digits.
QString withChecksum(const QString& line) {
    // The sum starts at 0 and mid(1) leaves out the "$", so "$A" gives 0x41 and the text "$A*41".
    unsigned sum = 0;
    for (QChar c : line.mid(1)) sum ^= c.toLatin1();
    // toUpper() applies to the "*%1" part alone, so names inside the line, such as "Runde", keep
    // their case. The width of 2 with '0' as fill keeps a sum below 16 at two digits.
    return line + QStringLiteral("*%1").arg(sum, 2, 16, QLatin1Char('0')).toUpper();
}

// gtest builds a new fixture object for each test, so a test works in its own dir_ and can reuse
// short file names. The helpers take bare names and resolve them against that folder.
class MagellanFileTest : public ::testing::Test {
protected:
    QString path(const char* name) const { return QString::fromStdString(dir_.file(name)); }
    QString write(const char* name, const QByteArray& bytes) const {
        test::writeFile(dir_.file(name), bytes.toStdString());
        return path(name);
    }
    // Latin-1 turns each byte into one character, so comparing the result with a literal also
    // checks the CR LF endings. Going through c_str() ends the text at a NUL byte.
    QString read(const char* name) const {
        return QString::fromLatin1(test::readFile(dir_.file(name)).c_str());
    }
    MagellanFile* file() const { return MagellanFile::instance(); }
    test::TempDir dir_;
};

TEST_F(MagellanFileTest, WaypointLineAsPublished) {
    // The constructor takes longitude before latitude. In the file latitude comes first, as
    // degrees times 100 plus minutes: 0.1173 * 60 = 7.038 gives 4807.0380, and 0.5167 * 60 =
    // 31.002 gives 1131.0020. The altitude 520.7 is cut to 520, not rounded.
    std::vector<GPSWaypoint> list{GPSWaypoint(QStringLiteral("Gipfel"), 11.5167, 48.1173, 520.7)};
    ASSERT_TRUE(file()->writeWaypoints(path("w.upt"), &list));
    EXPECT_EQ(read("w.upt"),
              "$PMGNFMT,%WPL,LAT,HEMI,LON,HEMI,ALT,UNIT,NAME,MSG,ICON,CHKSUM,%META,ASCII\r\n"
              "$PMGNWPL,4807.0380,N,1131.0020,E,520,M,Gipfel,,a*52\r\n"
              "$PMGNCMD,END*3D\r\n");
    std::vector<GPSWaypoint> back;
    ASSERT_TRUE(file()->readWaypoints(path("w.upt"), &back));
    ASSERT_EQ(back.size(), 1u);
    // The tolerance has to cover 32-bit reading. Near 4807 such numbers lie 1/2048 apart, so
    // 4807.038 is held about 8.6e-5 minutes off, which is 1.4e-6 degrees.
    EXPECT_NEAR(back[0].latitude, 48.1173, 2e-6);
    EXPECT_NEAR(back[0].longitude, 11.5167, 2e-6);
    EXPECT_TRUE(back[0].hasAltitude);
    EXPECT_EQ(back[0].altitude, 520.0);
    EXPECT_FALSE(back[0].hasComment);
    EXPECT_EQ(back[0].name(), QStringLiteral("Gipfel"));

    // A null list and an empty one must both be refused. The loop owns the vector made with new;
    // the checks in the body are EXPECT, which carry on after a failure, so the delete is reached
    // in either case, and deleting null does nothing.
    for (const std::vector<GPSWaypoint>* none :
         {static_cast<const std::vector<GPSWaypoint>*>(nullptr),
          static_cast<const std::vector<GPSWaypoint>*>(new std::vector<GPSWaypoint>())}) {
        EXPECT_FALSE(file()->writeWaypoints(path("none.upt"), none));
        EXPECT_FALSE(file()->writeGeocaches(path("none.gs"), none));
        delete none;
    }
    // The refusal has to come before the file is created, otherwise an empty file would be left
    // behind.
    EXPECT_FALSE(QFileInfo::exists(path("none.upt")));
    EXPECT_FALSE(file()->readWaypoints(path("missing.upt"), &back));
    EXPECT_FALSE(file()->writeWaypoints(path("no/folder/w.upt"), &list));
}

// Waypoint files without a layout line, as GPSBabel writes them (three
// decimals, leading zeros, hemisphere letters): read with the layout our
// writer declares. A layout line anywhere but last still decides.
TEST_F(MagellanFileTest, WaypointsWithoutALayoutLine) {
    // Degrees are what stands above the last two digits before the point, so the leading zeros do
    // no harm: 00707.407 is 7 degrees and 7.407 minutes. S and W turn the sign: 3330.000,S is -(33
    // + 30/60) = -33.5.
    write("babel.upt",
          "$PMGNWPL,5007.407,N,00707.407,E,0000312,M,P1,am Weg links,a*1D\r\n"
          "$PMGNWPL,3330.000,S,07015.000,W,0000006,M,P2,x,a*47\r\n");
    std::vector<GPSWaypoint> w;
    ASSERT_TRUE(file()->readWaypoints(path("babel.upt"), &w));
    ASSERT_EQ(w.size(), 2u);
    // Read as 32-bit numbers: 5007.407 is held to about 2.5e-4 minutes.
    EXPECT_NEAR(w[0].latitude, 50.0 + 7.407 / 60.0, 5e-6);
    // The smaller number 707.407 is held more finely than 5007.407, to about 3e-5 minutes, so this
    // bound is wide here. The latitude above needs it, being about 3.8e-6 degrees off.
    EXPECT_NEAR(w[0].longitude, 7.0 + 7.407 / 60.0, 5e-6);
    EXPECT_EQ(w[0].altitude, 312.0);
    EXPECT_EQ(w[0].name(), QStringLiteral("P1"));
    EXPECT_EQ(w[0].comment(), QStringLiteral("am Weg links"));
    EXPECT_NEAR(w[1].latitude, -33.5, 2e-6);
    EXPECT_NEAR(w[1].longitude, -70.25, 2e-6);

    // NAME stands first here, so the built-in order would take "Q" for the latitude. The lines
    // also end in LF alone and carry neither checksums nor an END sentence, and are still read.
    write("declared.upt",
          "$PMGNFMT,%WPL,NAME,LAT,HEMI,LON,HEMI\n"
          "$PMGNWPL,Q,100.0,N,200.0,E\n");
    // readWaypoints appends to the vector it is given; without clear() the two waypoints read
    // before would still be counted.
    w.clear();
    ASSERT_TRUE(file()->readWaypoints(path("declared.upt"), &w));
    ASSERT_EQ(w.size(), 1u);
    EXPECT_EQ(w[0].name(), QStringLiteral("Q"));
    EXPECT_DOUBLE_EQ(w[0].longitude, 2.0);
}

TEST_F(MagellanFileTest, Checksums) {
    EXPECT_EQ(MagellanFile::appendChecksum(QStringLiteral("$PMGNCMD,END")),
              QStringLiteral("$PMGNCMD,END*3D"));
    // The rows fail one condition at a time: wrong digits, no "$", a single digit, and nothing
    // between "$" and "*". The last is refused although the XOR of no characters would be 00. One
    // character is enough: "A" is 0x41.
    const struct {
        const char* line;
        bool ok;
    } rows[] = {{"$PMGNCMD,END*3D", true}, {"$PMGNCMD,END*3E", false},
                {"PMGNCMD,END*3D", false}, {"$PMGNCMD,END*3", false},
                {"$*00", false},           {"$A*41", true}};
    for (const auto& row : rows)
        EXPECT_EQ(MagellanFile::verifyChecksum(QString::fromLatin1(row.line)), row.ok) << row.line;
}

TEST_F(MagellanFileTest, CoordinatesHemispheresAndUnits) {
    // 8 degrees and 30 minutes become 8 * 100 + 30 = 830.
    EXPECT_EQ(MagellanFile::coordinateText(8.5), QStringLiteral("830.0000"));
    // Negative degrees are rounded down before the minutes are added: -0.5 is -1 degree plus 30
    // minutes, so -100 + 30 = -70. Reading has to undo exactly this form.
    EXPECT_EQ(MagellanFile::coordinateText(-0.5), QStringLiteral("-70.0000"));
    std::vector<GPSWaypoint> list{GPSWaypoint(QStringLiteral("SW"), -70.25, -33.5),
                                  GPSWaypoint(QStringLiteral("A,B"), 1, 2)};
    ASSERT_TRUE(file()->writeWaypoints(path("sw.upt"), &list));
    // Southern and western positions as magnitude and hemisphere letter.
    EXPECT_TRUE(read("sw.upt").contains(QStringLiteral("$PMGNWPL,3330.0000,S,7015.0000,W,0,M,SW,,a*")));
    // Hand-written: hemispheres S and W, altitude in feet, lines without a
    // checksum, empty names and a sentence of a type not declared.
    write("hand.upt",
          "$PMGNFMT,%WPL,LAT,HEMI,LON,HEMI,ALT,UNIT,NAME,MSG,ICON,CHKSUM,%META,ASCII\n"
          "$PMGNWPL,3330.0000,S,07015.0000,W,1000,F,Nur Text,,a\n"
          "$pmgnwpl,100.0,N,100.0,E,0,M,,,a\n"
          "$PMGNTRK,100.0,N,100.0,E,0,M,X,,a\n"
          "$PMGNWPL,-3370.0000,N,-7055.0000,E,0,M,Alt,,a\n"
          "$PMGNCMD,END*3D\n");
    std::vector<GPSWaypoint> back;
    // Both files are read into the same vector, in this order. The first gives three waypoints,
    // since its TRK sentence has no declared layout and is skipped while the lower-case one
    // counts; the second gives two. That makes the five checked below.
    ASSERT_TRUE(file()->readWaypoints(path("hand.upt"), &back));
    ASSERT_TRUE(file()->readWaypoints(path("sw.upt"), &back));
    ASSERT_EQ(back.size(), 5u);
    // The older negative form with "N" and "E" reads back the same.
    const GPSWaypoint older = back[2];
    // The copy above is taken first because erase() moves the later elements down. From here on,
    // index 2 is "SW" and index 3 the waypoint written as "A,B".
    back.erase(back.begin() + 2);
    EXPECT_EQ(older.name(), QStringLiteral("Alt"));
    // -3370 is -34 degrees plus 30 minutes, so -33.5; -7055 is -71 degrees plus 45 minutes, so
    // -70.25. The letters N and E leave that sign alone.
    EXPECT_NEAR(older.latitude, -33.5, 2e-6);
    EXPECT_NEAR(older.longitude, -70.25, 2e-6);
    EXPECT_NEAR(back[0].latitude, -33.5, 2e-6);
    EXPECT_NEAR(back[0].longitude, -70.25, 2e-6);
    // The unit F makes the altitude feet: 1000 * 0.3048 = 304.8 metres.
    EXPECT_NEAR(back[0].altitude, 304.8, 1e-3);
    EXPECT_EQ(back[0].name(), QStringLiteral("Nur Text"));
    EXPECT_FALSE(back[0].hasComment);
    // With both name and message empty, the waypoint gets the default name "WP".
    EXPECT_EQ(back[1].name(), QStringLiteral("WP"));
    EXPECT_NEAR(back[2].latitude, -33.5, 2e-6) << "written negative, read back the same";
    EXPECT_NEAR(back[2].longitude, -70.25, 2e-6);
    // A comma in a name is written as a blank and shifts nothing.
    EXPECT_EQ(back[3].name(), QStringLiteral("A B"));
    // Had the comma been written as it is, "B" would have landed in the message field and set a
    // comment.
    EXPECT_FALSE(back[3].hasComment);
}

TEST_F(MagellanFileTest, TracksKeepTimesAndDates) {
    GPSTrack track(QStringLiteral("Runde"));
    GPSTrackPoint a(11.5167, 48.1173, 545.4);
    // The offset of 7200 seconds is two hours, so 10:15:30.250 local time must be written as
    // 08:15:30.25 UTC.
    a.setTime(QDateTime(QDate(2013, 6, 1), QTime(10, 15, 30, 250), Qt::OffsetFromUTC, 7200));
    track.addPoint(a);
    // This point has neither time nor altitude. The sentence still needs all its fields, so they
    // are filled with 0, 000000.00 and 010100.
    track.addPoint(GPSTrackPoint(11.6, 48.2));
    std::vector<GPSTrack> list{track};
    ASSERT_TRUE(file()->writeTracks(path("t.log"), &list));
    const QStringList lines = read("t.log").split(QStringLiteral("\r\n"));
    // Layout line, two points and END make four lines; the fifth piece is the empty text after the
    // last CR LF.
    ASSERT_EQ(lines.size(), 5);
    EXPECT_EQ(lines[0],
              QStringLiteral("$PMGNFMT,%TRK,LAT,HEMI,LON,HEMI,ALT,UNIT,TIME,VALID,NAME,%META,ASCII"));
    // UTC, cut to hundredths; the date as an eleventh field.
    EXPECT_EQ(
        lines[1],
        withChecksum(QStringLiteral("$PMGNTRK,4807.0380,N,1131.0020,E,545,M,081530.25,A,Runde,010613")));
    EXPECT_EQ(lines[2],
              withChecksum(QStringLiteral("$PMGNTRK,4812.0000,N,1136.0000,E,0,M,000000.00,A,Runde,010100")));
    EXPECT_EQ(lines[3], QStringLiteral("$PMGNCMD,END*3D"));
    EXPECT_EQ(lines[4], QString());

    std::vector<GPSTrack> back;
    ASSERT_TRUE(file()->readTracks(path("t.log"), &back));
    ASSERT_EQ(back.size(), 1u);
    EXPECT_EQ(back[0].name, QStringLiteral("Runde"));
    ASSERT_EQ(back[0].points.size(), 2u);
    const GPSTrackPoint& p = back[0].points[0];
    EXPECT_TRUE(p.hasTime);
    // The date after the declared fields comes back with the time.
    EXPECT_EQ(p.time(), QDateTime(QDate(2013, 6, 1), QTime(8, 15, 30, 250), Qt::UTC));
    EXPECT_EQ(p.altitude, 545.0);

    // A layout that declares DATE reads it; two-digit years of 50 and less
    // are this century's.
    write("dated.log",
          "garbage first\n$PMGNFMT,%TRK,LAT,HEMI,LON,HEMI,ALT,UNIT,TIME,VALID,NAME,DATE\n"
          "$PMGNTRK,4807.0380,N,1131.0020,E,0,M,101500.00,A,A,150624\n"
          "$PMGNTRK,4807.0380,N,1131.0020,E,0,M,101501.00,A,A,150624\n"
          "$PMGNTRK,4808.0000,N,1131.0020,E,0,M,101502.00,A,B,150624\n");
    back.clear();
    ASSERT_TRUE(file()->readTracks(path("dated.log"), &back));
    // A change of the name field starts a new track: two sentences named "A", then one named "B".
    ASSERT_EQ(back.size(), 2u);
    EXPECT_EQ(back[0].points.size(), 2u);
    EXPECT_EQ(back[1].name, QStringLiteral("B"));
    // The date is day, month, year: 150624 is 15 June 2024.
    EXPECT_EQ(back[0].points[0].time(), QDateTime(QDate(2024, 6, 15), QTime(10, 15), Qt::UTC));

    // Without any "$PMGN" line: one empty track.
    write("none.log", "nothing here\n");
    back.clear();
    // A file without usable sentences still counts as read, so callers get true and a track
    // without points.
    ASSERT_TRUE(file()->readTracks(path("none.log"), &back));
    ASSERT_EQ(back.size(), 1u);
    EXPECT_EQ(back[0].name, QStringLiteral("Track"));
    EXPECT_TRUE(back[0].points.empty());
}

TEST_F(MagellanFileTest, SeveralTracksGoToFilesNamedAfterThemInTheFolder) {
    // The folder is made beforehand, and it lies one level below dir_ so that the check of dir_
    // further down sees files written beside it.
    QDir().mkpath(path("out"));
    std::vector<GPSTrack> list;
    for (const char* name : {"Runde", "../../escape", "Runde", "", "a/b"}) {
        GPSTrack t(QString::fromLatin1(name));
        t.addPoint(GPSTrackPoint(1, 2));
        list.push_back(t);
    }
    // With several tracks the chosen path supplies only the folder; no file gets the name
    // chosen.log. A single track, as in the test before, goes to the chosen file itself.
    ASSERT_TRUE(file()->writeTracks(path("out/chosen.log"), &list));
    // Hidden files are listed too, so a name that came out with a leading dot would still be
    // counted.
    QStringList files = QDir(path("out")).entryList(QDir::Files | QDir::Hidden, QDir::Name);
    // One file per track, so the count also fails if a repeated name overwrote a file or a name
    // with separators led elsewhere.
    EXPECT_EQ(files.size(), 5) << files.join(u' ').toStdString();
    EXPECT_FALSE(files.contains(QStringLiteral("chosen.log")));
    EXPECT_TRUE(files.contains(QStringLiteral("Runde.log")));
    // The second "Runde" gets a suffix instead of replacing the first file.
    EXPECT_TRUE(files.contains(QStringLiteral("Runde_1.log")));
    EXPECT_TRUE(files.contains(QStringLiteral("Name_3.log")));
    // Only files are listed, so the folder "out" itself does not count.
    EXPECT_EQ(QDir(path("")).entryList(QDir::Files | QDir::Hidden).size(), 0) << "nothing outside the folder";
    // The track names inside stay as they were.
    std::vector<GPSTrack> back;
    ASSERT_TRUE(file()->readTracks(path("out/Runde_1.log"), &back));
    EXPECT_EQ(back[0].name, QStringLiteral("Runde"));
}

TEST_F(MagellanFileTest, Routes) {
    GPSRoute r(QStringLiteral("R"));
    for (const char* n : {"A", "B", "C"}) r.addWaypoint(GPSWaypoint(QString::fromLatin1(n), 1, 2));
    // The second route has no points and leaves no sentence: three waypoints, two route sentences,
    // END and the empty rest make the seven pieces below, and one route comes back.
    std::vector<GPSRoute> list{r, GPSRoute(QStringLiteral("Leer"))};
    ASSERT_TRUE(file()->writeRoutes(path("r.rte"), &list));
    const QStringList lines = read("r.rte").split(QStringLiteral("\r\n"));
    ASSERT_EQ(lines.size(), 7);
    EXPECT_TRUE(lines[0].startsWith(QStringLiteral("$PMGNWPL,200.0000,N,100.0000,E,0,M,A,,a*")));
    // A route sentence holds two waypoints, each as name and icon, so three points need two
    // sentences. "2,1" means the first of two, and the 1 after "c" is the number of the route. The
    // unused second pair of the last sentence keeps its place with an empty name.
    EXPECT_EQ(lines[3], withChecksum(QStringLiteral("$PMGNRTE,2,1,c,1,R,A,a,B,a")));
    EXPECT_EQ(lines[4], withChecksum(QStringLiteral("$PMGNRTE,2,2,c,1,R,C,a,,a")));
    EXPECT_EQ(lines[5], QStringLiteral("$PMGNCMD,END*3D"));

    std::vector<GPSRoute> back;
    ASSERT_TRUE(file()->readRoutes(path("r.rte"), &back));
    ASSERT_EQ(back.size(), 1u);
    // The empty pair at the end of the second sentence must not become a fourth point.
    ASSERT_EQ(back[0].points.size(), 3u);
    EXPECT_EQ(back[0].points[2].name(), QStringLiteral("C"));

    // Sentences of one route spread over the file, a missing waypoint, and
    // a route sentence before any waypoint.
    write("spread.rte",
          "$PMGNRTE,1,1,c,1,S,A,a,,a\n"
          "$PMGNWPL,100.0,N,100.0,E,0,M,A,,a\n$PMGNWPL,100.0,N,100.0,E,0,M,B,,a\n"
          "$PMGNRTE,2,1,c,1,S,A,a,X,a\n$PMGNRTE,1,1,c,2,T,B,a,,a\n$PMGNRTE,2,2,c,1,S,B,a,,a\n");
    back.clear();
    ASSERT_TRUE(file()->readRoutes(path("spread.rte"), &back));
    // The first sentence adds nothing because "A" is not known yet, and "X" never is. "S" gets A
    // from its next sentence and B from the last one, although the sentence of "T" stands between
    // them. Had the first sentence counted, "S" would have three points.
    ASSERT_EQ(back.size(), 2u);
    EXPECT_EQ(back[0].name, QStringLiteral("S"));
    ASSERT_EQ(back[0].points.size(), 2u);
    EXPECT_EQ(back[0].points[0].name(), QStringLiteral("A"));
    EXPECT_EQ(back[0].points[1].name(), QStringLiteral("B"));
    EXPECT_EQ(back[1].points.size(), 1u);
}

TEST_F(MagellanFileTest, Geocaches) {
    std::vector<GPSWaypoint> list{GPSWaypoint(QStringLiteral("GC1"), 11.5167, 48.1173, 500)};
    list[0].setComment(QStringLiteral("Dose"));
    // A waypoint without a name, to see the default "GeoCache" come back.
    list.push_back(GPSWaypoint(QString(), 1, 2));
    ASSERT_TRUE(file()->writeGeocaches(path("g.gs"), &list));
    const QStringList lines = read("g.gs").split(QStringLiteral("\r\n"));
    // The file starts with a GEO sentence and no layout line, so reading it back relies on the
    // built-in layout. Fields a waypoint has no value for are left empty, apart from the fixed
    // "Unknown".
    EXPECT_EQ(lines[0],
              withChecksum(QStringLiteral("$PMGNGEO,4807.0380,N,1131.0020,E,500,M,GC1,Dose,,,Unknown,,,,")));
    std::vector<GPSWaypoint> back;
    ASSERT_TRUE(file()->readGeocaches(path("g.gs"), &back));
    ASSERT_EQ(back.size(), 2u);
    EXPECT_EQ(back[0].comment(), QStringLiteral("Dose"));
    EXPECT_EQ(back[1].name(), QStringLiteral("GeoCache"));
}

TEST(MagellanFormatTest, FieldsByDeclaredName) {
    MagellanFormat f;
    EXPECT_FALSE(f.parseFormatLine(QStringLiteral("$PMGNWPL,1,2")));
    // Type and field names are matched without regard to case. The empty field ends the
    // declaration, so WPL has three fields and the type X after it is never declared.
    ASSERT_TRUE(f.parseFormatLine(QStringLiteral("$pmgnfmt,%wpl,lat,hemi,name,,%X,Y")));
    EXPECT_FALSE(f.parseSentence(QStringLiteral("$PMGNX,1")));  // after the empty field: not declared
    // The "*00" is cut off but not compared here: the XOR of this sentence would be 19. Checking
    // sums is left to MagellanFile::verifyChecksum.
    ASSERT_TRUE(f.parseSentence(QStringLiteral("$PMGNWPL,4807.5,N,Hans*00")));
    EXPECT_EQ(f.sentenceType(), QStringLiteral("WPL"));
    EXPECT_EQ(f.fieldCount(), 3);
    EXPECT_EQ(f.fieldName(2), QStringLiteral("NAME"));
    EXPECT_EQ(f.fieldText(2), QStringLiteral("Hans"));
    // 48 + 7.5 / 60 = 48.125, which binary numbers hold exactly, so no tolerance is needed.
    EXPECT_DOUBLE_EQ(f.fieldDegrees(0), 48.125);
    // Indexes outside the fields, on either side, give an empty value instead of failing.
    EXPECT_EQ(f.fieldText(3), QString());
    EXPECT_EQ(f.fieldInt(-1), 0);
    // An empty field is unreadable by itself; the ones after it are read.
    ASSERT_TRUE(f.parseSentence(QStringLiteral("$PMGNWPL,4807.5,,Hans")));
    EXPECT_EQ(f.fieldCount(), 3);
    // The empty field still counts and keeps its index, so "Hans" stays at index 2.
    EXPECT_FALSE(f.fieldPresent(1));
    EXPECT_TRUE(f.fieldPresent(2));
    EXPECT_EQ(f.fieldText(2), QStringLiteral("Hans"));
    // A field before any "%" type makes the layout invalid, and the earlier one is dropped with
    // it: the sentence after this, of a kind accepted before, is refused.
    EXPECT_FALSE(f.parseFormatLine(QStringLiteral("$PMGNFMT,LAT,%WPL")));
    EXPECT_FALSE(f.parseSentence(QStringLiteral("$PMGNWPL,4807.5,N,Hans")));
    ASSERT_TRUE(f.parseFormatLine(QStringLiteral("$PMGNFMT,%T,TIME,DATE")));
    ASSERT_TRUE(f.parseSentence(QStringLiteral("$PMGNT,235959.99,311299")));
    EXPECT_EQ(f.fieldTime(0), QTime(23, 59, 59, 990));
    // The year 99 is above the pivot of 50 and so means 1999.
    EXPECT_EQ(f.fieldDate(1), QDate(1999, 12, 31));
    EXPECT_FALSE(f.fieldTime(2).isValid());
    // After two digits each for hours and minutes, the rest "1e+30" is a readable number but far
    // too large for seconds; the time must come out invalid.
    ASSERT_TRUE(f.parseSentence(QStringLiteral("$PMGNT,00001e+30,311299")));
    EXPECT_FALSE(f.fieldTime(0).isValid()) << "seconds beyond a minute";
    EXPECT_TRUE(f.fieldDate(2).isNull());
}

// An empty field loses only itself: a waypoint without a name keeps its
// message as its name, a track point without altitude keeps its time and
// track; two-digit years on both sides of the pivot; separators in texts.
TEST_F(MagellanFileTest, EmptyFieldsYearsAndSeparators) {
    write("empty.upt",
          "$PMGNFMT,%WPL,LAT,HEMI,LON,HEMI,ALT,UNIT,NAME,MSG,ICON,CHKSUM,%META,ASCII\n"
          "$PMGNWPL,4807.0380,N,1131.0020,E,520,M,,Brunnen,a\n"
          "$PMGNWPL,4807.0380,N,1131.0020,E,,M,Ohne Hoehe,,a\n"
          "$PMGNCMD,END\n");
    std::vector<GPSWaypoint> w;
    ASSERT_TRUE(file()->readWaypoints(path("empty.upt"), &w));
    ASSERT_EQ(w.size(), 2u);
    // The message stands in for the missing name and is kept as the comment as well.
    EXPECT_EQ(w[0].name(), QStringLiteral("Brunnen"));
    EXPECT_EQ(w[0].comment(), QStringLiteral("Brunnen"));
    EXPECT_EQ(w[0].altitude, 520.0);
    // An empty altitude means none, unlike a written 0.
    EXPECT_FALSE(w[1].hasAltitude);
    EXPECT_EQ(w[1].name(), QStringLiteral("Ohne Hoehe"));

    write("empty.log",
          "$PMGNFMT,%TRK,LAT,HEMI,LON,HEMI,ALT,UNIT,TIME,VALID,NAME,DATE\n"
          "$PMGNTRK,4807.0380,N,1131.0020,E,,M,101500.50,A,Runde,010150\n"
          "$PMGNTRK,4807.0380,N,1131.0020,E,12,M,101501.00,A,Runde,010151\n");
    std::vector<GPSTrack> t;
    ASSERT_TRUE(file()->readTracks(path("empty.log"), &t));
    // The name alone holds the track together here, though the dates of its two points lie about a
    // century apart.
    ASSERT_EQ(t.size(), 1u);
    EXPECT_EQ(t[0].name, QStringLiteral("Runde"));
    ASSERT_EQ(t[0].points.size(), 2u);
    EXPECT_FALSE(t[0].points[0].hasAltitude);
    // The year 50 still belongs to this century and 51 to the last one; ".50" is 500 milliseconds.
    EXPECT_EQ(t[0].points[0].time(), QDateTime(QDate(2050, 1, 1), QTime(10, 15, 0, 500), Qt::UTC));
    EXPECT_EQ(t[0].points[1].time().date(), QDate(1951, 1, 1));

    // Field separators, checksum and sentence starts in texts become blanks.
    GPSWaypoint odd(QStringLiteral("A,B*C$D"), 11.5167, 48.1173, 520.7);
    odd.setComment(QStringLiteral("x,y"));
    std::vector<GPSWaypoint> list{odd};
    ASSERT_TRUE(file()->writeWaypoints(path("odd.upt"), &list));
    EXPECT_TRUE(read("odd.upt").contains(QStringLiteral("$PMGNWPL,4807.0380,N,1131.0020,E,520,M,A B C D,x y,a*")));
    GPSTrack track(QStringLiteral("T,1"));
    track.addPoint(GPSTrackPoint(1, 2));
    GPSRoute route(QStringLiteral("R*"));
    route.addWaypoint(GPSWaypoint(QStringLiteral("W,1"), 1, 2));
    std::vector<GPSTrack> tracks{track};
    std::vector<GPSRoute> routes{route};
    ASSERT_TRUE(file()->writeTracks(path("odd.log"), &tracks));
    ASSERT_TRUE(file()->writeRoutes(path("odd.rte"), &routes));
    // t still holds the track read from empty.log.
    t.clear();
    std::vector<GPSRoute> r;
    ASSERT_TRUE(file()->readTracks(path("odd.log"), &t));
    ASSERT_TRUE(file()->readRoutes(path("odd.rte"), &r));
    ASSERT_EQ(t.size(), 1u);
    EXPECT_EQ(t[0].name, QStringLiteral("T 1"));
    ASSERT_EQ(r.size(), 1u);
    // The "*" became a blank at the end of the name, and reading does not trim it.
    EXPECT_EQ(r[0].name, QStringLiteral("R "));
    ASSERT_EQ(r[0].points.size(), 1u);
    // Route sentences refer to waypoints by name, so the name has to be cleaned the same way in
    // both sentences; otherwise the point would not be found and the route would lose it.
    EXPECT_EQ(r[0].points[0].name(), QStringLiteral("W 1"));
}

}  // namespace
