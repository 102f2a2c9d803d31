// The runs of the object manager's import and export commands against the
// real format facades: failures named with their file, the question while
// further files wait, the folders remembered, the suffix deciding the
// format, and the export's choice of writer and default name.

#include "LCGeoObj/GeoObjectManager.h"
#include "LCGeoObj/ImportExport/FormatFacades.h"
#include "LCGeoObj/POI.h"
#include "LCGeoObj/Path.h"
#include "LCGeoObj/PathPoint.h"
#include "app/ConfigManager.h"
#include "app/Prompt.h"
#include "gui/ObjectManager/ObjectFileFormats.h"
#include "gui/ObjectManager/WinObject.h"
#include "tests/LCGeoObj/DemoArea.h"
#include "tests/gui/GuiTestSupport.h"
#include "tests/gui/ObjCmdTestSupport.h"

#include <gtest/gtest.h>

#include <QDialog>
#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>

namespace {

using namespace objectfiles;

using objcmdtest::home;

// The expected text of an error box is put together from this sentence, a blank and the file's
// path. While further files wait, another blank and the question in kGoOn follow.
const QString kWrongFormat = QStringLiteral(
    "Der Import der folgenden Datei konnte nicht beendet werden, da die Datei das falsche Format besitzt.");
const QString kGoOn = QStringLiteral("Wollen Sie mit dem Import der restlichen Dateien fortfahren?");

QByteArray gpxWaypoint(const char* name) {
    return QByteArray(
               "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
               "<gpx version=\"1.1\" creator=\"test\" xmlns=\"http://www.topografix.com/GPX/1/1\">"
               "<wpt lat=\"48.70\" lon=\"9.20\"><name>") +
           name + "</name></wpt></gpx>\n";
}

// Every test gets a temporary folder with a test product in it, an empty manager and known import
// and export folders. Tests write their input with write(), hand count_ to the import to count its
// calls per file, and read the result from names() and the ConfigManager.
class ObjCmdFileRuns : public ::testing::Test {
protected:
    void SetUp() override {
        home();
        test::ensureApplication();
        product_ = geotest::makeCurrentTestProduct(dir_.path());
        geotest::useDemoArea();
        gom()->clear();
        // No test imports from this folder, so finding it unchanged later proves that an import
        // stored nothing.
        ConfigManager::instance()->setImportDir(QStringLiteral("/vorher"));
        ConfigManager::instance()->setExportDir(dir_.path() + QStringLiteral("/export"));
        QDir().mkpath(dir_.path() + QStringLiteral("/export"));
    }
    // The current product is unset while product_ still exists. The product itself is destroyed
    // only with the fixture, and no pointer to it may stay registered by then.
    void TearDown() override {
        gom()->clear();
        Product::setCurrent(nullptr);
    }
    static GeoObjectManager* gom() { return GeoObjectManager::instance(); }
    // Creates missing folders and replaces a file of the same name. The local QFile closes when
    // the function returns, so the data is on disk before an import opens the path. The check is
    // an EXPECT because ASSERT cannot be used in a function that returns a value.
    QString write(const QString& relative, const QByteArray& data) {
        const QString path = dir_.path() + QLatin1Char('/') + relative;
        QDir().mkpath(QFileInfo(path).absolutePath());
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(data);
        return path;
    }
    // Lists the top level in its order, so comparisons also check that files were read in the
    // order given.
    QStringList names() const {
        QStringList out;
        for (LCGeoObject* o : gom()->objects()) out << o->name();
        return out;
    }

    // Declared before product_ and therefore destroyed after it: the folder is still there while
    // the product is being closed.
    QTemporaryDir dir_;
    std::unique_ptr<Product> product_;
    int afterFile_ = 0;
    // Holds a pointer to the fixture and adds up over several imports, so a test that loops has to
    // set afterFile_ back to 0 itself.
    std::function<void()> count_ = [this] { ++afterFile_; };
};

TEST_F(ObjCmdFileRuns, FirstOfThreeFailsAndAnythingButYesStops) {
    // No and Cancel must have the same effect; only Yes carries on with the remaining files.
    for (QMessageBox::StandardButton answer : {QMessageBox::No, QMessageBox::Cancel, QMessageBox::Yes}) {
        gom()->clear();
        afterFile_ = 0;
        ConfigManager::instance()->setImportDir(QStringLiteral("/vorher"));
        // Each file has a folder of its own, so the remembered import folder tells how far the run
        // got: /vorher if it stopped at the first file, c if it went through to the last.
        const QStringList files = {write("a/kaputt.gpx", "<kml/>"), write("b/eins.gpx", gpxWaypoint("Eins")),
                                   write("c/zwei.gpx", gpxWaypoint("Zwei"))};
        RecordingPrompt prompt;
        prompt.answer(answer);
        // Created after the manager was cleared, so that it sees only the signals of the import.
        QSignalSpy listChanged(gom(), &GeoObjectManager::sigObjectListChanged);
        // With -1 the suffix of each file picks the format. The result tells whether the run
        // reached its end, not whether every file could be read: after Yes it is true in spite of
        // the broken first file, and the callback has run for all three.
        const bool went = importFiles(nullptr, files, -1, count_);
        ASSERT_EQ(prompt.boxes().size(), 1);
        const auto& box = prompt.boxes().at(0);
        EXPECT_EQ(box.kind, Prompt::Critical);
        EXPECT_EQ(box.title, QStringLiteral("Fehler beim Import"));
        EXPECT_EQ(box.text, kWrongFormat + QLatin1Char(' ') + files.at(0) + QLatin1Char(' ') + kGoOn);
        EXPECT_EQ(box.buttons, QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel);
        if (answer == QMessageBox::Yes) {
            EXPECT_TRUE(went);
            EXPECT_EQ(names(), QStringList({"Eins", "Zwei"}));
            EXPECT_EQ(ConfigManager::instance()->getImportDir(), QFileInfo(files.at(2)).absolutePath());
            EXPECT_EQ(afterFile_, 3);
        } else {
            // Stopped at the failed file: nothing more read, the folder kept,
            // nothing announced.
            EXPECT_FALSE(went);
            EXPECT_EQ(gom()->count(), 0);
            EXPECT_EQ(ConfigManager::instance()->getImportDir(), QStringLiteral("/vorher"));
            EXPECT_EQ(afterFile_, 0);
            EXPECT_EQ(listChanged.count(), 0);
        }
    }
}

TEST_F(ObjCmdFileRuns, LastOfThreeFailsWithOnlyAnOkBox) {
    // The broken file lies apart from the two good ones, so the folder stored at the end shows
    // whether a failed file counts.
    const QStringList files = {write("b/eins.gpx", gpxWaypoint("Eins")),
                               write("b/zwei.gpx", gpxWaypoint("Zwei")), write("z/kaputt.gpx", "<kml/>")};
    RecordingPrompt prompt;
    QSignalSpy listChanged(gom(), &GeoObjectManager::sigObjectListChanged);
    EXPECT_TRUE(importFiles(nullptr, files, -1, count_));
    ASSERT_EQ(prompt.boxes().size(), 1);
    // Nothing is left to read after the last file, so the text ends with the path, the question is
    // missing and Ok is the only button.
    EXPECT_EQ(prompt.boxes().at(0).text, kWrongFormat + QLatin1Char(' ') + files.at(2));
    EXPECT_EQ(prompt.boxes().at(0).buttons, QMessageBox::Ok);
    EXPECT_EQ(names(), QStringList({"Eins", "Zwei"}));
    // The failed file's folder is remembered too; every file announced.
    EXPECT_EQ(ConfigManager::instance()->getImportDir(), QFileInfo(files.at(2)).absolutePath());
    EXPECT_EQ(afterFile_, 3);
    // At least one signal per file, the failed one included. The exact number is left open, since
    // reading a file may change the list more than once.
    EXPECT_GE(listChanged.count(), 3);
}

TEST_F(ObjCmdFileRuns, SingleFailedFileIsReportedAndItsFolderKept) {
    const QString missing = dir_.path() + QStringLiteral("/weg/fehlt.gpx");
    // The open project, saved: failed imports leave it as it was.
    gom()->addObjectNamed(new POI(9.2, 48.7), QStringLiteral("Vorher"));
    // Adding the point changed the project, so the mark is cleared here. Otherwise isModified()
    // could not show whether a failed import had touched it.
    gom()->clearModified();
    // The first file breaks off in the middle of a waypoint whose position is already complete, so
    // a half-read point must not be left behind. The second is whole but has the wrong root
    // element.
    for (const QByteArray& damaged : {QByteArray("<gpx><wpt lat=\"48.7\" lon=\"9.2\"><name>Halb"),
                                      QByteArray("<kml/>")}) {
        RecordingPrompt quiet;
        // The callback is empty here, so the import has to manage without one.
        importFiles(nullptr, {write("kaputt.gpx", damaged)}, -1, {});
        EXPECT_EQ(names(), QStringList({"Vorher"})) << damaged.constData();
        EXPECT_FALSE(gom()->isModified()) << damaged.constData();
    }
    RecordingPrompt prompt;
    EXPECT_TRUE(importFiles(nullptr, {missing}, -1, count_));
    ASSERT_EQ(prompt.boxes().size(), 1);
    EXPECT_EQ(prompt.boxes().at(0).buttons, QMessageBox::Ok);
    EXPECT_TRUE(prompt.boxes().at(0).text.endsWith(QLatin1Char(' ') + missing +
                                                   QStringLiteral("\nDie Datei kann nicht geöffnet werden.")))
        << prompt.boxes().at(0).text.toStdString();
    EXPECT_TRUE(prompt.boxes().at(0).text.startsWith(
        QStringLiteral("Der Import der folgenden Datei konnte nicht beendet werden, da ")));
    // The folder is remembered even though it was never created, and the callback still runs for
    // the missing file.
    EXPECT_EQ(ConfigManager::instance()->getImportDir(), dir_.path() + QStringLiteral("/weg"));
    EXPECT_EQ(afterFile_, 1);
}

// A refused file says why in the line below the message: the line, the
// element where known and the limit; nothing is read from it and it stays
// as it was.
TEST_F(ObjCmdFileRuns, RefusedFilesSayWhyInTheLineBelow) {
    const QString head = QStringLiteral("Der Import der folgenden Datei konnte nicht beendet werden, da ");
    const QByteArray waypoint = gpxWaypoint("Eins");
    const QByteArray deep = "<?xml version=\"1.0\"?>\n<gpx version=\"1.1\"><trk>" + QByteArray("<a>").repeated(20000) +
                            QByteArray("</a>").repeated(20000) + "</trk></gpx>\n";
    const struct {
        const char* name;
        QByteArray bytes;
        const char* sentence;
        const char* reason;
    } cases[] = {
        {"tief.gpx", deep, "die Datei nicht gelesen werden konnte.",
         "Zeile 2: Das Element „a“ ist tiefer als die erlaubten 256 Ebenen verschachtelt."},
        {"halb.gpx", waypoint.left(waypoint.indexOf("<name>") + 6), "während des Imports ein Fehler auftrat.",
         "Zeile 2: Die Datei endet vorzeitig; sie ist unvollständig oder leer."},
        {"text.gpx", "Tour 1\n", "während des Imports ein Fehler auftrat.",
         "Zeile 1, Spalte 1: Die Datei ist kein gültiges XML."},
        {"tief.kml", "<kml>" + QByteArray("<Folder>").repeated(300) + "</kml>", "die Datei nicht gelesen werden konnte.",
         "Zeile 1: Das Element „Folder“ ist tiefer als die erlaubten 256 Ebenen verschachtelt."},
    };
    for (const auto& c : cases) {
        gom()->clear();
        const QString file = write(QString::fromLatin1(c.name), c.bytes);
        RecordingPrompt prompt;
        EXPECT_TRUE(importFiles(nullptr, {file}, -1, count_));
        ASSERT_EQ(prompt.boxes().size(), 1) << c.name;
        EXPECT_EQ(prompt.boxes().at(0).text.toStdString(),
                  (head + QString::fromUtf8(c.sentence) + QLatin1Char(' ') + file + QLatin1Char('\n') +
                   QString::fromUtf8(c.reason))
                      .toStdString());
        EXPECT_EQ(gom()->count(), 0) << c.name;
        // Read back and compared byte by byte, since a refused file must not be changed by the
        // attempt to import it.
        QFile back(file);
        ASSERT_TRUE(back.open(QIODevice::ReadOnly));
        EXPECT_EQ(back.readAll(), c.bytes) << c.name;
    }
    // With files after it the reason comes below the question whether to go on.
    RecordingPrompt prompt;
    prompt.answer(QMessageBox::No);
    const QString text = write("text2.gpx", "Tour 1\n");
    EXPECT_FALSE(importFiles(nullptr, {text, write("eins.gpx", waypoint)}, -1, count_));
    ASSERT_EQ(prompt.boxes().size(), 1);
    // The order is message, path, question and then, after a line break, the reason. The question
    // therefore does not end the text as it does for a file that merely has the wrong format.
    EXPECT_TRUE(prompt.boxes().at(0).text.endsWith(kGoOn + "\nZeile 1, Spalte 1: Die Datei ist kein gültiges XML."))
        << prompt.boxes().at(0).text.toStdString();
}

TEST_F(ObjCmdFileRuns, SuffixDecidesAndUnknownSuffixesReadAsGpx) {
    const QByteArray kml =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?><kml xmlns=\"http://www.opengis.net/kml/2.2\"><Document>"
        "<Placemark><name>Kml</name><Point><coordinates>9.2,48.7,0</coordinates></Point></Placemark>"
        "</Document></kml>";
    // The KML file stands before the one with an unknown suffix, so a format carried over from the
    // previous file would show up as a failure. The upper-case suffix checks that case does not
    // matter, and the last file has no suffix at all.
    const QStringList files = {write("GROSS.GPX", gpxWaypoint("Gross")), write("ort.kml", kml),
                               write("danach.dat", gpxWaypoint("Dat")), write("ohne", gpxWaypoint("Ohne"))};
    RecordingPrompt prompt;
    EXPECT_TRUE(importFiles(nullptr, files, -1, count_));
    // The text after the check is evaluated only when it fails, so at(0) is never called on an
    // empty list.
    EXPECT_TRUE(prompt.boxes().isEmpty()) << prompt.boxes().at(0).text.toStdString();
    EXPECT_EQ(names(), QStringList({"Gross", "Kml", "Dat", "Ohne"}));

    // The GPX-only dialog reads every file as GPX: a KML file fails there.
    gom()->clear();
    prompt.clear();
    prompt.answerFiles({write("gpx.kml", gpxWaypoint("Verkleidet")), write("echt.kml", kml)});
    // The 0 fixes the format to GPX for all chosen files. The waypoint file named .kml is
    // therefore read, while the real KML file is refused.
    EXPECT_TRUE(importWithDialog(nullptr, QStringLiteral("/start"), gpxImportFilter(), 0, count_));
    // The file dialog is recorded like a message box and comes first, with its start folder as the
    // text. The second box reports the refused KML file.
    ASSERT_EQ(prompt.boxes().size(), 2);
    EXPECT_EQ(prompt.boxes().at(0).kind, RecordingPrompt::OpenFileBox);
    EXPECT_EQ(prompt.boxes().at(0).title,
              QStringLiteral("Dateiimport: Bitte wählen Sie eine oder mehrere Dateien aus."));
    EXPECT_EQ(prompt.boxes().at(0).text, QStringLiteral("/start"));
    EXPECT_EQ(prompt.boxes().at(1).kind, Prompt::Critical);
    EXPECT_EQ(names(), QStringList({"Verkleidet"}));
}

TEST_F(ObjCmdFileRuns, WindowCommandsAnnounceEveryFile) {
    WinObject window;
    QSignalSpy update2D(&window, &WinObject::sigUpdate2D);
    QSignalSpy update3D(&window, &WinObject::sigUpdate3D);
    // A file named on the command line that fails: its box, its folder
    // remembered, the views told.
    {
        RecordingPrompt prompt;
        window.importFile(write("cli/kaputt.gpx", "<kml/>"));
        ASSERT_EQ(prompt.boxes().size(), 1);
        EXPECT_EQ(prompt.boxes().at(0).buttons, QMessageBox::Ok);
        EXPECT_EQ(ConfigManager::instance()->getImportDir(), dir_.path() + QStringLiteral("/cli"));
        EXPECT_GE(update2D.count(), 1);
        EXPECT_GE(update3D.count(), 1);
        // An empty name, as when no file was given, must end without a box, so the count stays at
        // 1 from the call before.
        window.importFile(QString());
        EXPECT_EQ(prompt.boxes().size(), 1);
    }
    // The import command opens in the last import folder and reads what
    // was chosen; the tree shows it.
    {
        RecordingPrompt prompt;
        prompt.answerFiles(
            {write("b/eins.gpx", gpxWaypoint("Eins")), write("b/zwei.GPX", gpxWaypoint("Zwei"))});
        window.slotImport();
        ASSERT_GE(prompt.boxes().size(), 1);
        EXPECT_EQ(prompt.boxes().at(0).kind, RecordingPrompt::OpenFileBox);
        // The failed import in the block above stored this folder, and the dialog picks it up from
        // there.
        EXPECT_EQ(prompt.boxes().at(0).text, dir_.path() + QStringLiteral("/cli"));
        EXPECT_EQ(prompt.boxes().size(), 1);
        EXPECT_EQ(names(), QStringList({"Eins", "Zwei"}));
        EXPECT_EQ(window.objectTree->itemCount(), 2);
    }
    // A cancelled dialog ends the command quietly.
    {
        RecordingPrompt prompt;
        // Signals of the earlier blocks are dropped, so the 0 below speaks for the cancelled
        // command alone. No files are queued in this block's prompt, which is how the dialog
        // counts as cancelled.
        update2D.clear();
        window.slotImport();
        EXPECT_EQ(prompt.boxes().size(), 1);
        EXPECT_EQ(update2D.count(), 0);
    }
}

// Three points lie on one parallel at 9.20, 9.21 and 9.22 degrees east, so the writers have
// something to put into a file. The line is added unselected; a test that wants to export it has
// to select it.
Path* addLine(const QString& name) {
    auto* line = new Path(5);
    for (int i = 0; i < 3; ++i) {
        PathPoint p;
        p.setGeoPosition(9.2 + 0.01 * i, 48.7);
        line->addPoint(p);
    }
    GeoObjectManager::instance()->addObjectNamed(line, name);
    return line;
}

TEST_F(ObjCmdFileRuns, ExportRefusesAnEmptySelection) {
    addLine(QStringLiteral("Linie"));
    RecordingPrompt prompt;
    // The line exists but is not selected. The export has to stop before it asks for a file name,
    // so the notice is the only box.
    EXPECT_FALSE(exportSelection(nullptr, nullptr));
    ASSERT_EQ(prompt.boxes().size(), 1);
    EXPECT_EQ(prompt.boxes().at(0).kind, Prompt::Information);
    EXPECT_EQ(prompt.boxes().at(0).title, QStringLiteral("Keine Objekte selektiert"));
    EXPECT_EQ(prompt.boxes().at(0).text,
              QStringLiteral("Sie haben keine Objekte in der Objektliste ausgewählt."));
}

TEST_F(ObjCmdFileRuns, ExportChoosesTheWriterByNameAndFolder) {
    Path* line = addLine(QStringLiteral("Tour: Berg/Tal"));
    line->setSelected(true);
    const QString start = ConfigManager::instance()->getExportDir();

    // ".txt" below a folder named "LuRef" writes what the LUREF writer
    // writes; elsewhere what the geographic one writes.
    const QString reference4 = dir_.path() + QStringLiteral("/ref4.txt");
    const QString reference5 = dir_.path() + QStringLiteral("/ref5.txt");
    // These two files come directly from writers 4 and 5, without a dialog. They are the yardstick
    // for what exportSelection() writes below: 4 for an ordinary folder, 5 for the one named
    // LuRef.
    ASSERT_TRUE(ExportFacade::instance()->exportAll(4, reference4));
    ASSERT_TRUE(ExportFacade::instance()->exportAll(5, reference5));
    auto content = [](const QString& path) {
        QFile f(path);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    };
    // Guards the comparisons below. An unreadable file yields empty data, and two equal references
    // would let either writer pass in both cases.
    ASSERT_NE(content(reference4), content(reference5));
    QDir().mkpath(dir_.path() + QStringLiteral("/LuRef"));
    QDir().mkpath(dir_.path() + QStringLiteral("/geo"));
    const struct {
        QString file;
        QString reference;
    } cases[] = {{dir_.path() + QStringLiteral("/LuRef/tour.txt"), reference5},
                 {dir_.path() + QStringLiteral("/geo/tour.TXT"), reference4}};
    for (const auto& c : cases) {
        RecordingPrompt prompt;
        prompt.answerFiles({c.file});
        EXPECT_TRUE(exportSelection(nullptr, line));
        ASSERT_EQ(prompt.boxes().size(), 1);
        EXPECT_EQ(prompt.boxes().at(0).kind, RecordingPrompt::SaveFileBox);
        EXPECT_EQ(prompt.boxes().at(0).title,
                  QStringLiteral("Dateiexport: Bitte geben Sie einen Dateinamen an."));
        // The suggested name is the object's name with the colon and the slash replaced by
        // underscores, so the slash cannot be taken for a folder. No suffix is added.
        EXPECT_EQ(prompt.boxes().at(0).text, start + QStringLiteral("/Tour_ Berg_Tal"));
        EXPECT_EQ(content(c.file), content(c.reference)) << c.file.toStdString();
        EXPECT_EQ(ConfigManager::instance()->getExportDir(), QFileInfo(c.file).absolutePath());
        // A successful export has just stored its own folder. Putting the old one back lets the
        // next dialog open where the test expects it.
        ConfigManager::instance()->setExportDir(start);
    }

    // No writer for ".xol": reported with code 11, the folder not stored.
    {
        RecordingPrompt prompt;
        const QString xol = dir_.path() + QStringLiteral("/geo/tour.xol");
        prompt.answerFiles({xol});
        EXPECT_FALSE(exportSelection(nullptr, line));
        // The first box is the save dialog and the second the error. A failed export must neither
        // change the remembered folder nor leave a file behind.
        ASSERT_EQ(prompt.boxes().size(), 2);
        EXPECT_EQ(prompt.boxes().at(1).kind, Prompt::Critical);
        EXPECT_EQ(prompt.boxes().at(1).title, QStringLiteral("Fehler beim Export"));
        EXPECT_EQ(
            prompt.boxes().at(1).text,
            QStringLiteral("Der Export der folgenden Datei konnte nicht beendet werden, da keine passenden "
                           "Objekte selektiert wurden. ") +
                xol);
        EXPECT_EQ(ConfigManager::instance()->getExportDir(), start);
        EXPECT_FALSE(QFile::exists(xol));
    }
    // A cancelled dialog ends quietly; a name of blanks opens on the folder.
    {
        line->setName(QStringLiteral("   "));
        RecordingPrompt prompt;
        EXPECT_FALSE(exportSelection(nullptr, line));
        ASSERT_EQ(prompt.boxes().size(), 1);
        // Blanks at the ends are trimmed, so nothing remains of the name and the suggestion is
        // only the folder with its slash. The prompt has no file queued, so the dialog counts as
        // cancelled.
        EXPECT_EQ(prompt.boxes().at(0).text, start + QStringLiteral("/"));
    }
}

}  // namespace

#include "LCGeoObj/ProjectManager.h"
#include "tools/demodata/DemoData.h"

namespace {

// The demo project written through every writer the export offers and read
// back through the import: the tour (or, for sign files, the hut) comes
// back with its points in place.
TEST(ObjCmdFileRoundTrips, DemoProjectThroughEveryWriter) {
    home();
    test::ensureApplication();
    QTemporaryDir folder;
    QString error;
    // The product files and the objects have to exist before the scope below opens the folder as
    // the current product.
    ASSERT_TRUE(demo::writeProductFiles(folder.path(), demo::Options(), &error)) << error.toStdString();
    ASSERT_TRUE(demo::writeGeoObjects(folder.path(), demo::Options(), &error)) << error.toStdString();
    demo::DemoAreaScope scope(folder.path());
    ASSERT_TRUE(scope.hasProduct());
    GeoObjectManager* gom = GeoObjectManager::instance();
    const QString project = folder.path() + QLatin1Char('/') + QLatin1String(demo::kDemoProject);
    // Creates both output folders in one call, since the second tour.txt of the table goes into
    // luref and the writers are given complete paths.
    QDir().mkpath(folder.path() + QStringLiteral("/out/luref"));

    const struct {
        const char* file;
        bool line;
    } cases[] = {
        {"tour.gpx", true}, {"tour.kml", true},    {"tour.kmz", true},       {"tour.ovl", true},
        {"tour.pth", true}, {"tour.txt", true},    {"luref/tour.txt", true}, {"tour.crs", true},
        {"tour.tcx", true}, {"huette.sgn", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        // The project is opened afresh for each format, because every pass empties the manager and
        // fills it from the exported file. The objects must be looked up again too; pointers from
        // the pass before are no longer valid.
        ASSERT_TRUE(ProjectManager::instance()->openProject(project));
        auto* tour = dynamic_cast<Path*>(gom->findObjectByName(QStringLiteral("Rundtour Hochwald")));
        auto* hut = dynamic_cast<POI*>(gom->findObjectByName(QStringLiteral("Hütte am Sattel")));
        ASSERT_TRUE(tour && hut);
        LCGeoObject* chosen = c.line ? static_cast<LCGeoObject*>(tour) : hut;
        gom->setAllSelected(false);
        chosen->setSelected(true);
        // The count and the end positions are copied as values now, because tour and hut must not
        // be used once the manager has been cleared below.
        const int points = tour->pointCount();
        const P2D first = c.line ? tour->point(0)->geoPosition() : hut->geoPosition();
        const P2D last = tour->point(points - 1)->geoPosition();

        const QString file = folder.path() + QStringLiteral("/out/") + QLatin1String(c.file);
        RecordingPrompt prompt;
        prompt.answerFiles({file});
        // Sign files ask for their federal state when written and read.
        prompt.answerDialog(QDialog::Accepted);
        prompt.answerDialog(QDialog::Accepted);
        ASSERT_TRUE(exportSelection(nullptr, chosen)) << prompt.boxes().last().text.toStdString();
        // With the manager empty, whatever the search below finds can only have come from the
        // file.
        gom->clear();
        ASSERT_TRUE(importFiles(nullptr, {file}, -1, {}));
        // The prompt also recorded the save dialog, so the list is not empty even when all went
        // well. Only boxes of a kind below ColorBox count as a failure.
        for (const auto& box : prompt.boxes())
            EXPECT_GE(box.kind, static_cast<int>(RecordingPrompt::ColorBox)) << box.text.toStdString();

        // Positions come back within about a metre (the coarsest writers
        // round to 1e-5 degrees or to whole metres).
        const double tolerance = 2e-5;
        bool found = false;
        for (LCGeoObject* o : gom->allObjects()) {
            if (c.line) {
                auto* line = dynamic_cast<Path*>(o);
                // A path with another number of points is passed over and not failed here. If the
                // import lost or added points in the tour, no path matches and found stays false.
                // Of a matching path only the first and last positions are compared.
                if (!line || line->pointCount() != points) continue;
                EXPECT_NEAR(line->point(0)->geoPosition().x, first.x, tolerance);
                EXPECT_NEAR(line->point(0)->geoPosition().y, first.y, tolerance);
                EXPECT_NEAR(line->point(points - 1)->geoPosition().x, last.x, tolerance);
                EXPECT_NEAR(line->point(points - 1)->geoPosition().y, last.y, tolerance);
            } else {
                auto* point = dynamic_cast<POI*>(o);
                if (!point) continue;
                EXPECT_NEAR(point->geoPosition().x, first.x, tolerance);
                EXPECT_NEAR(point->geoPosition().y, first.y, tolerance);
            }
            found = true;
        }
        // Without this check a file that brought back nothing suitable would pass, because the
        // loop would then compare nothing.
        EXPECT_TRUE(found);
    }
    // Closes the project while the product scope and the temporary folder still exist; both go
    // away when the test returns.
    ProjectManager::instance()->reset();
}

}  // namespace
