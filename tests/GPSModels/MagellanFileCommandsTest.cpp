// The Magellan file commands with the prompt answering their dialogs: the
// proposed names, suffixes, cancelling, messages, the objects a file yields,
// route letters and track limits, and the remembered folders.
#include "GPSModels/GpsFormatHooksInstall.h"
#include "GPSModels/MagellanFile.h"
#include "LCGeoObj/ImportExport/MagellanFileCommands.h"
#include "UtilsLib/XML_File.h"
#include "app/Prompt.h"
#include "tests/LCGeoObj/ImportExport/ImportExportTestSupport.h"

#include <QDir>
#include <QFileInfo>

namespace {

// Runs the commands without a user. Paths queued with answerFiles() become the answer to the next
// file dialog, and a dialog without a queued answer counts as cancelled. The prompt records every
// box in order, so box 0 is normally the file dialog and box 1 a message that followed it. The
// commands object lives for the whole test, so the names remembered by one call are what the next
// one proposes.
class MagellanFileCommandsTest : public iotest::FormatTest {
protected:
    void SetUp() override {
        FormatTest::SetUp();
        installGpsFormatHooks();
    }
    POI* point(const QString& name, double lon, double lat) {
        auto* p = new POI(1, 1);
        p->setName(name);
        p->setGeoPosition(P2D(lon, lat));
        gom()->addObject(p);
        return p;
    }
    // Neighbouring points lie 0.0001 degrees, or 0.006 minutes, of longitude apart. No two
    // positions are equal, so the point counts can be compared after writing and reading.
    // pointsChanged() follows once after the loop, when the line is complete.
    Path* line(const QString& name, int n) {
        auto* l = new Path(Path::kLine);
        l->setName(name);
        for (int i = 0; i < n; ++i) {
            PathPoint p;
            p.setGeoPosition(9.0 + 0.0001 * i, 48.0);
            l->addPoint(p, true);
        }
        l->pointsChanged();
        gom()->addObject(l);
        return l;
    }
    QString read(const QString& file) const {
        QFile f(file);
        return f.open(QIODevice::ReadOnly) ? QString::fromLatin1(f.readAll()) : QString();
    }
    MagellanFileCommands commands_;
    RecordingPrompt prompt_;
};

TEST_F(MagellanFileCommandsTest, ProposedNamesSuffixesAndCancel) {
    // Nothing selected: the remembered name in the current folder; cancel
    // changes nothing and counts as success.
    EXPECT_TRUE(commands_.exportWaypoints());
    // One box means that cancelling brought up no error message after the dialog.
    ASSERT_EQ(prompt_.boxes().size(), 1);
    EXPECT_EQ(prompt_.boxes()[0].kind, RecordingPrompt::SaveFileBox);
    EXPECT_EQ(prompt_.boxes()[0].title,
              QStringLiteral("Punkte als NMEA-Wegpunkt-Datei exportieren unter ..."));
    EXPECT_EQ(prompt_.boxes()[0].text, QDir::currentPath() + QStringLiteral("/Wegpunkte.upt"));
    EXPECT_EQ(commands_.waypointFile, QStringLiteral("Wegpunkte.upt"));
    EXPECT_EQ(commands_.waypointFolder, QDir::currentPath());

    // A selection proposes its first object's name, whatever its kind.
    line(QStringLiteral("Runde"), 2)->setSelected(true);
    // The line was added first and gives the proposed name, while this point gives the waypoint
    // export something to write. A line alone would be refused.
    point(QStringLiteral("Hütte"), 9.5, 48.5)->setSelected(true);
    prompt_.clear();
    prompt_.answerFiles({path("punkte")});
    EXPECT_TRUE(commands_.exportWaypoints());
    // The proposal carries no suffix. It is added after the dialog, which turns the chosen
    // "punkte" into punkte.upt, and the completed name is the one remembered.
    EXPECT_EQ(prompt_.boxes()[0].text, QDir::currentPath() + QStringLiteral("/Runde"));
    EXPECT_TRUE(QFileInfo::exists(path("punkte.upt")));
    EXPECT_EQ(commands_.waypointFile, QStringLiteral("punkte.upt"));
    // No file x is needed: path("x") only serves to obtain the test folder's absolute path.
    EXPECT_EQ(commands_.waypointFolder, QFileInfo(path("x")).absolutePath());

    // A suffix in other capitals is kept; each kind has its own suffix.
    const struct {
        // A pointer to the command lets one loop run all four exports on the objects selected
        // above. In the last row a foreign suffix is not replaced: r.txt becomes r.txt.rte.
        bool (MagellanFileCommands::*run)();
        const char* chosen;
        const char* written;
    } rows[] = {
        {&MagellanFileCommands::exportWaypoints, "A.UPT", "A.UPT"},
        {&MagellanFileCommands::exportGeocaches, "g", "g.gs"},
        {&MagellanFileCommands::exportTracks, "t.LOG", "t.LOG"},
        {&MagellanFileCommands::exportRoutes, "r.txt", "r.txt.rte"},
    };
    for (const auto& row : rows) {
        prompt_.answerFiles({path(row.chosen)});
        EXPECT_TRUE((commands_.*row.run)()) << row.chosen;
        EXPECT_TRUE(QFileInfo::exists(path(row.written))) << row.written;
    }
    EXPECT_TRUE(QFileInfo::exists(path("A.UPT")));
    EXPECT_FALSE(QFileInfo::exists(path("A.UPT.upt")));

    // Track export offers its filter and "all files"; the imports start at
    // the remembered folder and name.
    prompt_.clear();
    // No answer is queued, so this import is cancelled. Only its proposal matters, which is the
    // t.LOG left behind by the track export in the loop.
    EXPECT_TRUE(commands_.importTracks());
    EXPECT_EQ(prompt_.boxes()[0].kind, RecordingPrompt::OpenFileBox);
    EXPECT_EQ(prompt_.boxes()[0].title, QStringLiteral("NMEA-Track-Datei importieren ..."));
    EXPECT_EQ(prompt_.boxes()[0].text, QFileInfo(path("t.LOG")).absoluteFilePath());
    EXPECT_TRUE(prompt_.boxes().size() == 1);
}

TEST_F(MagellanFileCommandsTest, WriterRefusalsAreReported) {
    // With only a line selected there is no point to write, so the export fails after the dialog
    // and leaves no file behind.
    line(QStringLiteral("Nur Linie"), 3)->setSelected(true);
    prompt_.answerFiles({path("w.upt")});
    EXPECT_FALSE(commands_.exportWaypoints());
    ASSERT_EQ(prompt_.boxes().size(), 2);
    EXPECT_EQ(prompt_.boxes()[1].kind, Prompt::Warning);
    EXPECT_EQ(prompt_.boxes()[1].title, QStringLiteral("Fehler"));
    EXPECT_EQ(prompt_.boxes()[1].text, QStringLiteral("Datei konnte nicht geschrieben werden."));
    EXPECT_FALSE(QFileInfo::exists(path("w.upt")));
    // The name is remembered although the write failed.
    EXPECT_EQ(commands_.waypointFile, QStringLiteral("w.upt"));

    // The selected line would make a valid track, so the failure comes from the folder, which the
    // export does not create.
    prompt_.answerFiles({path("no/such/folder/t.log")});
    EXPECT_FALSE(commands_.exportTracks());
}

TEST_F(MagellanFileCommandsTest, ImportsGoOnAfterAnUnreadableFile) {
    std::vector<GPSWaypoint> w1{GPSWaypoint(QStringLiteral("Eins"), 9, 48, 300)};
    std::vector<GPSWaypoint> w3{GPSWaypoint(QStringLiteral("Drei"), 10, 49),
                                GPSWaypoint(QStringLiteral("Vier"), 11, 50)};
    w3[1].setComment(QStringLiteral("Notiz"));
    // The input files are written directly through MagellanFile, so the prompt sees only the
    // dialogs of the import.
    ASSERT_TRUE(MagellanFile::instance()->writeWaypoints(path("one.upt"), &w1));
    QDir().mkpath(path("third"));
    ASSERT_TRUE(MagellanFile::instance()->writeWaypoints(path("third/three.upt"), &w3));
    // The first name lacks its suffix, which the import adds to find one.upt. The second file does
    // not exist, and the third lies in another folder so that the remembered folder has to change.
    prompt_.answerFiles({path("one"), path("two.upt"), path("third/three.upt")});
    EXPECT_TRUE(commands_.importWaypoints());
    // One file dialog and one message: the unreadable file is reported once, and the files before
    // and after it are still imported.
    ASSERT_EQ(prompt_.boxes().size(), 2);
    EXPECT_EQ(prompt_.boxes()[1].text,
              QStringLiteral("Die folgende Datei konnte nicht importiert werden: ") + path("two.upt"));
    // Where a waypoint has no comment its name takes that place, so only "Vier" shows a text of
    // its own.
    EXPECT_EQ(iotest::describeObjects(), QStringList({"P Eins | Eins", "P Drei | Drei", "P Vier | Notiz"}));
    // "Eins" was written with an altitude of 300, which has to come back as a height that is set.
    EXPECT_TRUE(static_cast<POI*>(gom()->objects()[0])->isHeightSet());
    EXPECT_EQ(commands_.waypointFile, QStringLiteral("three.upt"));
    EXPECT_EQ(commands_.waypointFolder, QFileInfo(path("third/x")).absolutePath());

    // The messages of the other kinds.
    const struct {
        bool (MagellanFileCommands::*run)();
        const char* name;
        QString text;
    } rows[] = {
        {&MagellanFileCommands::importTracks, "x.log",
         QStringLiteral("Die Datei %1 konnte nicht importiert werden.")},
        {&MagellanFileCommands::importRoutes, "x.rte",
         QStringLiteral("Die folgende Datei konnte nicht importiert werden: %1")},
        {&MagellanFileCommands::importGeocaches, "x.gs",
         QStringLiteral("Die folgende Datei konnte nicht importiert werden: %1")},
    };
    for (const auto& row : rows) {
        prompt_.clear();
        prompt_.answerFiles({path(row.name)});
        // The result is true even when the only chosen file cannot be read. The failure shows in
        // the message box alone.
        EXPECT_TRUE((commands_.*row.run)());
        ASSERT_EQ(prompt_.boxes().size(), 2) << row.name;
        EXPECT_EQ(prompt_.boxes()[1].text, row.text.arg(path(row.name)));
    }
    // Cancelling an import changes nothing.
    prompt_.clear();
    EXPECT_TRUE(commands_.importRoutes());
    // The name comes from the failed import in the loop: a chosen file is remembered whether or
    // not it could be read, and the cancelled dialog leaves it alone.
    EXPECT_EQ(commands_.routeFile, QStringLiteral("x.rte"));
}

TEST_F(MagellanFileCommandsTest, RouteLettersAndTrackLimits) {
    line(QStringLiteral("L1"), 10)->setSelected(true);
    line(QStringLiteral("L2"), 300)->setSelected(true);
    line(QStringLiteral("L3"), 10)->setSelected(true);
    // With 100 points per route the lines give 1 + 3 + 1 = 5 routes: index 0 is L1, 1 to 3 are the
    // parts of L2 and 4 is L3.
    commands_.maxRoutePoints = 100;
    prompt_.answerFiles({path("r.rte")});
    ASSERT_TRUE(commands_.exportRoutes());
    std::vector<GPSRoute> routes;
    ASSERT_TRUE(MagellanFile::instance()->readRoutes(path("r.rte"), &routes));
    ASSERT_EQ(routes.size(), 5u);
    EXPECT_EQ(routes[0].points[0].name(), QStringLiteral("WPa"));
    for (size_t k = 1; k <= 3; ++k) {
        EXPECT_EQ(routes[k].points.size(), 100u);
        // Only the first three characters are compared, because all parts of a split line share
        // the letter b whatever follows it.
        EXPECT_EQ(routes[k].points[0].name().left(3), QStringLiteral("WPb")) << k;
    }
    EXPECT_EQ(routes[4].name, QStringLiteral("L3"));
    EXPECT_EQ(routes[4].points[0].name(), QStringLiteral("WPb")) << "the letter stays after a split line";

    // A limit of 0 splits nothing: one route per line, letters a, b, c.
    commands_.maxRoutePoints = 0;
    prompt_.answerFiles({path("r0.rte")});
    ASSERT_TRUE(commands_.exportRoutes());
    routes.clear();
    ASSERT_TRUE(MagellanFile::instance()->readRoutes(path("r0.rte"), &routes));
    ASSERT_EQ(routes.size(), 3u);
    EXPECT_EQ(routes[1].points.size(), 300u);
    EXPECT_EQ(routes[2].points[0].name(), QStringLiteral("WPc"));

    // Tracks: exactly the limit is one track in the chosen file, one point
    // more splits it into files named after the parts.
    gom()->setAllSelected(false);
    // The name is checked before the cast because static_cast does not test the type. If another
    // object came first, the pointer would be null and the test would stop at the next line.
    Path* ten = gom()->objects()[0]->name() == u"L1" ? static_cast<Path*>(gom()->objects()[0]) : nullptr;
    ASSERT_TRUE(ten);
    ten->setSelected(true);
    commands_.maxTrackPoints = 10;
    // Each export writes into a folder of its own, so the listing shows exactly the files of that
    // call.
    QDir().mkpath(path("t"));
    prompt_.answerFiles({path("t/one.log")});
    ASSERT_TRUE(commands_.exportTracks());
    EXPECT_EQ(QDir(path("t")).entryList(QDir::Files), QStringList({"one.log"}));
    // Ten points with a limit of 9 need two parts. Their files are named after the line, no
    // chosen.log appears, and yet chosen.log is the name remembered.
    commands_.maxTrackPoints = 9;
    QDir().mkpath(path("s"));
    prompt_.answerFiles({path("s/chosen.log")});
    ASSERT_TRUE(commands_.exportTracks());
    EXPECT_EQ(QDir(path("s")).entryList(QDir::Files, QDir::Name), QStringList({"L1_1.log", "L1_2.log"}));
    EXPECT_EQ(commands_.trackFile, QStringLiteral("chosen.log"));
    // A negative limit also means no limit, so all ten points go into the chosen file.
    commands_.maxTrackPoints = -1;
    QDir().mkpath(path("n"));
    prompt_.answerFiles({path("n/all.log")});
    ASSERT_TRUE(commands_.exportTracks());
    EXPECT_EQ(QDir(path("n")).entryList(QDir::Files), QStringList({"all.log"}));

    // Importing tracks and routes gives lines named after them.
    gom()->clear();
    // The line is called L1 although the file is all.log, so the name comes from the file's
    // content. The route import then meets an L1 that already exists and names its own "L1 (1)".
    prompt_.answerFiles({path("n/all.log")});
    ASSERT_TRUE(commands_.importTracks());
    prompt_.answerFiles({path("r0.rte")});
    ASSERT_TRUE(commands_.importRoutes());
    EXPECT_EQ(iotest::describeObjects(), QStringList({"L L1 10", "L L1 (1) 10", "L L2 300", "L L3 10"}));
}

TEST_F(MagellanFileCommandsTest, RememberedFolders) {
    // The settings are written to a string and read back from it, so the test needs no settings
    // file.
    XML_File out;
    ASSERT_TRUE(out.openForSaveToString(QStringLiteral("Settings")));
    commands_.trackFolder = QStringLiteral("/a/tracks");
    commands_.routeFolder = QStringLiteral("/a/routes");
    ASSERT_TRUE(commands_.saveSettings(out.addElement(QStringLiteral("PATHS"))));
    // An element without any folder entries, for the loading test below.
    out.addElement(QStringLiteral("EMPTY"));
    const QString text = out.closeToString();
    EXPECT_TRUE(text.contains(QStringLiteral("GEOCACHES"))) << text.toStdString();

    XML_File in;
    ASSERT_TRUE(in.openForLoadFromString(text, QStringLiteral("Settings")));
    MagellanFileCommands other;
    other.trackFolder = QStringLiteral("/kept");
    // Loading from the empty element succeeds and keeps the present folder. It has to come before
    // PATHS, since that one overwrites "/kept" and would hide the difference.
    ASSERT_TRUE(other.loadSettings(in.getElement(QStringLiteral("EMPTY"))));
    EXPECT_EQ(other.trackFolder, QStringLiteral("/kept"));
    ASSERT_TRUE(other.loadSettings(in.getElement(QStringLiteral("PATHS"))));
    EXPECT_EQ(other.routeFolder, QStringLiteral("/a/routes"));
    EXPECT_EQ(other.trackFolder, QStringLiteral("/a/tracks"));
}

}  // namespace
