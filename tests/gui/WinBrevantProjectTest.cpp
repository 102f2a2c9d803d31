// Project handling of the main window: the stop sequence, save and save as
// with their filters, closing, the recent-project menu, the product switch,
// the data-disc prompt, and a round trip of the demo project.
#include "LCGeoObj/GeoObjectManager.h"
#include "LCGeoObj/Commands.h"
#include "LCGeoObj/POI.h"
#include "LCGeoObj/ProjectManager.h"
#include "UtilsLib/QtUndoStack.h"
#include "app/ConfigManager.h"
#include "app/Prompt.h"
#include "app/UserDatabase.h"
#include "app/WinOptions.h"
#include "app/mapservices/RemoteTiles.h"
#include "features/FeatureManager.h"
#include "gui/ObjectManager/WinObject.h"
#include "gui/Views/Win3D.h"
#include "gui/TiravelGUI/WinBrevant.h"
#include "gui/TiravelGUI/WinSelectProjectFile.h"
#include "tests/gui/MainWindowTestSupport.h"
#include "tests/support/TempHome.h"
#include "tests/support/TestData.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QFile>
#include <QMenu>
#include <QTemporaryDir>

#include <functional>
#include <memory>
#include <vector>

namespace {

using test::TestProduct;

inline void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }

// Stands in for the view windows when the main window asks where the cameras are. Both calls
// report success with constant values, and the eye height of 900 is the number StopSequence later
// looks for in the written settings file.
struct FixedViews : OptionsPorts {
    bool camera3D(P3D& eye, P3D& poi, P3D& up) override {
        eye = P3D(100, 200, 900), poi = P3D(100, 1200, 0), up = P3D(0, 0, 1);
        return true;
    }
    bool cameraPosition2D(P3D& position) override {
        position = P3D(10, 20, 3000);
        return true;
    }
};

// The main window with its own home (user database, settings file) and a
// recorded end of the process.
class ProjectHandling : public test::MainWindowTest {
protected:
    // Builds the surroundings from the outside in: home folder, system folders, user database,
    // product, and the window last, because the window is made on top of the others. Tests can
    // rely on an open window and an empty temporary folder.
    void SetUp() override {
        test::MainWindowTest::SetUp();
        // A skip or a fatal failure in the base SetUp() returns from that function alone, so it
        // has to be asked for here before a window is made.
        if (IsSkipped() || HasFatalFailure()) return;
        home = std::make_unique<test::TempHome>();
        Product::initSystemFolders();
        // The database is a singleton; dropping an instance from an earlier test makes the next
        // instance() call start under the new home.
        UserDatabase::destroyInstance();
        // SetUp() runs after construction, so this virtual call reaches the keys() of a derived
        // fixture.
        product = std::make_unique<TestProduct>(keys());
        UserDatabase::instance()->setProduct(QStringLiteral("TEST"));
        ASSERT_TRUE(QDir().mkpath(product->product.getUserConfigDir()));
        // The callback holds `this`, so TearDown() has to take it back before the fixture is gone.
        WinBrevant::setExitFunction([this](int code) { exits.push_back(code); });
        window = test::makeWindow();
        ASSERT_TRUE(dir.isValid());
    }
    // Undoes SetUp() in reverse: the window goes first, while product, user database and project
    // manager are still there for its destructor, and the product goes last.
    void TearDown() override {
        window.reset();
        WinBrevant::setExitFunction(nullptr);
        ProjectManager::instance()->reset();
        UserDatabase::destroyInstance();
        product.reset();
    }
    // Product settings as XML elements. A derived fixture overrides this to get a different
    // product from the same SetUp().
    virtual QString keys() const { return QString(); }
    // Builds a path and creates nothing. For a name with a folder in it, such as "stop/tour.vxt",
    // the tests make the folder themselves first.
    QString file(const QString& name) const { return dir.filePath(name); }
    // A project with one object, saved under `name` and then modified.
    void modifiedProject(const QString& name) {
        // The result is a project of two points: the first is in the file when a name was given,
        // the second is the unsaved change. Tests count on objectCount() being 2 afterwards.
        ProjectManager* pm = ProjectManager::instance();
        pm->reset();
        pm->newProject(QStringLiteral("Tour"));
        GeoObjectManager::instance()->addObject(new POI(1, 1));
        // Without a name the project has no file, so a later save has to go through the Save As
        // chooser.
        if (!name.isEmpty()) {
            ASSERT_TRUE(pm->saveProjectAs(file(name), 2.0));
        }
        GeoObjectManager::instance()->addObject(new POI(2, 2));
        ASSERT_TRUE(pm->isModified());
    }
    // Writes to the user database alone; the tests call updateRecentProjects() afterwards to bring
    // the entry into the window's menu.
    static void addRecent(const QString& f) {
        LastProjectEntry entry(f);
        UserDatabase::instance()->addLastProject(&entry);
    }
    // Leaves a file of zero bytes, cutting off an existing one. That is enough for checks on
    // existence, but such a file cannot be loaded as a project.
    static void touch(const QString& f) {
        QFile out(f);
        ASSERT_TRUE(out.open(QIODevice::WriteOnly));
    }

    // Not reset in TearDown(): it goes with the fixture itself, after the window and the user
    // database that were set up inside it.
    std::unique_ptr<test::TempHome> home;
    std::unique_ptr<TestProduct> product;
    std::unique_ptr<WinBrevant> window;
    QTemporaryDir dir;
    std::vector<int> exits;  // the codes the process would have ended with
};

// Closes the same window in six situations and compares the questions asked, the exit code, the
// tile cache, the visibility and the files left behind. Since window, cache and configuration
// carry over from case to case, the top of the loop puts each of them back to a known state.
TEST_F(ProjectHandling, StopSequence) {
    struct Case {
        const char* what;
        bool project;  // a modified project with a file
        // NoButton marks the cases in which no question is expected, so the answer has no one to
        // go to.
        QMessageBox::StandardButton answer;
        bool saveFails;
        bool autoSave;
        // The expected outcome. `projectSaved` is compared through the project's modified flag,
        // which a successful save clears.
        bool ends, settingsWritten, projectSaved;
    };
    const Case cases[] = {
        {"no project: no question, settings and start views", false, QMessageBox::NoButton, false, true, true,
         true, false},
        {"Cancel keeps the window", true, QMessageBox::Cancel, false, true, false, false, false},
        {"No ends without saving", true, QMessageBox::No, false, true, true, true, false},
        {"Yes saves, then ends", true, QMessageBox::Yes, false, true, true, true, true},
        {"Yes and a failed save keep the window", true, QMessageBox::Yes, true, true, false, false, false},
        {"without AUTOSAVECONFIG nothing is written", false, QMessageBox::NoButton, false, false, true, false,
         false},
    };
    const QString settings = ConfigManager::instance()->userFilePath();
    ASSERT_FALSE(settings.isEmpty());
    FixedViews views;
    window->setViewPorts(&views);
    test::TempDir tileCache;
    RemoteTileCacheManager& cache = RemoteTileCacheManager::instance();
    cache.setCacheDir(tileCache.path());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Removed beforehand, so that its existence after the close says something about this case
        // and not an earlier one.
        QFile::remove(settings);
        exits.clear();
        // A case that ended the program has closed the cache, while a cancelled one has left it
        // open. It must be open here, or the later check could not tell the two apart.
        ASSERT_TRUE(cache.isDatabaseOpen() || cache.openDatabase());
        ConfigManager* config = ConfigManager::instance();
        config->setAutoSaveConfig(c.autoSave);
        config->setAutoSaveView(true);
        // Zeroed so that a height of 900 in the stored file can come from this stop alone, not
        // from the case before.
        config->setStartEye(P3D(0, 0, 0));
        const QString projectFile = file(QStringLiteral("stop/tour.vxt"));
        // "stop" can be a folder with a saved project or, after the failed-save case, a plain
        // file. The first call clears the folder, the second the file.
        QDir(file("stop")).removeRecursively();
        QFile::remove(file("stop"));
        if (c.project) {
            ASSERT_TRUE(QDir().mkpath(file("stop")));
            modifiedProject(QStringLiteral("stop/tour.vxt"));
            if (c.saveFails) {
                // The project's folder is now a plain file: nothing can be
                // written there.
                ASSERT_TRUE(QDir(file("stop")).removeRecursively());
                touch(file("stop"));
            }
        } else {
            ProjectManager::instance()->reset();
        }
        // A fresh recorder for each case: its list of boxes starts empty, and an unused answer
        // cannot slip into the next case.
        RecordingPrompt prompt;
        prompt.answer(c.answer);
        // Shown first, because isVisible() afterwards tells whether the close was accepted. This
        // also brings back a window that the previous case closed.
        window->show();
        window->close();

        // Compares titles and their order. Cancel gives the closing question alone; Yes with a
        // failing save gives that question followed by the save error.
        QStringList titles;
        for (const auto& box : prompt.boxes()) titles << box.title;
        QStringList expected;
        if (c.project) expected << "Projekt schließen";
        if (c.saveFails) expected << "Projekt speichern";
        EXPECT_EQ(titles, expected);
        // A finished stop reports code 0 exactly once; a second call of the exit function would
        // show as {0, 0}.
        EXPECT_EQ(exits, c.ends ? std::vector<int>{0} : std::vector<int>{});
        EXPECT_EQ(cache.isDatabaseOpen(), !c.ends) << "the tile cache closes at the end only";
        EXPECT_EQ(window->isVisible(), !c.ends);
        EXPECT_EQ(QFile::exists(settings), c.settingsWritten);
        // Cancel and No leave the flag set, Yes clears it. With No the project is thus dropped by
        // the end of the program, not by marking it as saved.
        if (c.project && !c.saveFails) {
            EXPECT_EQ(ProjectManager::instance()->isModified(), !c.projectSaved);
        }
        if (c.settingsWritten) {
            // A second ConfigManager reads the file back, so the check sees what is on disk and
            // not what the singleton holds in memory.
            ConfigManager stored;
            ASSERT_TRUE(stored.readFile(settings, false));
            EXPECT_EQ(stored.getStartEye().z, 900.0) << "the 3D camera became the start view";
        }
    }
    // The cache outlives this test but its temporary folder does not, so the database is closed
    // and the folder taken back before `tileCache` is destroyed.
    cache.closeDatabase();
    cache.setCacheDir("");
}

TEST_F(ProjectHandling, ExitCommandAnswersZeroWhenCancelled) {
    modifiedProject(QString());  // a new project, never saved
    RecordingPrompt prompt;
    // No file answer is queued, and the recorder treats that as a cancelled chooser. The path is
    // therefore question, Yes, save without a file name, Save As, cancel, and the exit is called
    // off.
    prompt.answer(QMessageBox::Yes);  // save: the save-as chooser is cancelled
    EXPECT_EQ(window->exitApplication(), 0);
    EXPECT_TRUE(exits.empty());
    // The first box is the question about the project, the second the file chooser.
    ASSERT_EQ(prompt.boxes().size(), 2);
    EXPECT_EQ(prompt.boxes()[1].kind, RecordingPrompt::SaveFileBox);
    EXPECT_TRUE(ProjectManager::instance()->isModified()) << "nothing was lost";
}

// Each case types a name into the chooser and reads the result back from disk. "tour" gains the
// ending and becomes "tour.vxt"; "Alpen.VXT" already has one in capitals and keeps it without a
// second being added.
TEST_F(ProjectHandling, SaveAsNamesAndFormatVersions) {
    struct Case {
        const char* typed;
        const char* filter;  // null: the preselected one
        const char* written;
        // Format version expected in the file. It follows from the filter chosen, and version 1 is
        // what the preselected filter gives.
        double version;
    };
    const Case cases[] = {
        {"tour", nullptr, "tour.vxt", 1.0},
        {"Alpen.VXT", "Projektdateien Version 2 (*.vxt)", "Alpen.VXT", 2.0},
        {"rund.vxt", "Projektdateien Version 1 (*.vxt)", "rund.vxt", 1.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        ProjectManager::instance()->reset();  // no project: Save goes to Save As
        RecordingPrompt prompt;
        prompt.answerFiles({file(c.typed)});
        if (c.filter) prompt.answerFilter(c.filter);
        EXPECT_TRUE(window->saveProject());
        ASSERT_EQ(prompt.boxes().size(), 1);
        EXPECT_EQ(prompt.boxes()[0].kind, RecordingPrompt::SaveFileBox);
        EXPECT_EQ(prompt.boxes()[0].title,
                  "Speichern unter: Bitte wählen Sie einen Dateinamen für das Projekt");
        EXPECT_EQ(prompt.lastFilter(), "Projektdateien Version 1 (*.vxt);;Projektdateien Version 2 (*.vxt)");
        const QString written = file(c.written);
        EXPECT_TRUE(QFile::exists(written));
        EXPECT_EQ(ProjectManager::instance()->fileName(), written);
        EXPECT_EQ(window->lastProjectPath(), written);
        EXPECT_TRUE(window->recentProjectFiles().contains(written));
        // Emptied before reopening, so that formatVersion() comes from the file and not from the
        // save just made.
        ProjectManager::instance()->reset();
        ASSERT_TRUE(ProjectManager::instance()->openProject(written));
        EXPECT_DOUBLE_EQ(ProjectManager::instance()->formatVersion(), c.version);
    }
    // Cancelled: nothing written, the answer is false.
    ProjectManager::instance()->newProject(QStringLiteral("Neu"));
    // The recorders of the loop are gone by now; this one has no answers, which makes the chooser
    // return as cancelled.
    RecordingPrompt prompt;
    EXPECT_FALSE(window->saveProject());
    EXPECT_EQ(prompt.boxes().size(), 1);
}

TEST_F(ProjectHandling, ClosingAsksOnlyForModifiedProjectsWithObjects) {
    ProjectManager* pm = ProjectManager::instance();
    // Modified but empty (an empty project was added): closed at once.
    const QString empty = file("leer.vxt");
    // Adding an empty project to itself is the way to get the modified flag without an object: the
    // add marks the project as changed while its object count stays 0.
    pm->newProject(QStringLiteral("Leer"));
    ASSERT_TRUE(pm->saveProjectAs(empty, 2.0));
    ASSERT_TRUE(pm->addProject(empty));
    ASSERT_TRUE(pm->isModified());
    ASSERT_EQ(pm->objectCount(), 0);
    {
        RecordingPrompt prompt;
        // closeProject() answers 1 when a project was closed. A 0 stands both for nothing to close
        // and for a cancelled question, as the two checks further down show.
        EXPECT_EQ(window->closeProject(), 1);
        EXPECT_TRUE(prompt.boxes().isEmpty());
        EXPECT_TRUE(pm->fileName().isEmpty());
    }
    // No project: nothing to close.
    EXPECT_EQ(window->closeProject(), 0);
    // With objects: Cancel keeps it open, No closes it.
    modifiedProject(QStringLiteral("voll.vxt"));
    {
        RecordingPrompt prompt;
        prompt.answer(QMessageBox::Cancel);
        EXPECT_EQ(window->closeProject(), 0);
        EXPECT_EQ(pm->objectCount(), 2);
        // Queued after the first answer was used up, in the same recorder, which is why two boxes
        // have been counted at the end.
        prompt.answer(QMessageBox::No);
        EXPECT_EQ(window->closeProject(), 1);
        EXPECT_EQ(pm->objectCount(), 0);
        EXPECT_EQ(prompt.boxes().size(), 2);
    }
}

// Follows the list of recent files from the user database through updateRecentProjects() into the
// menu, and then from a menu entry back to an open project.
TEST_F(ProjectHandling, RecentProjectMenu) {
    QStringList files;
    for (const char* name : {"eins.vxt", "zwei.vxt", "drei.vxt", "vier.vxt", "fünf.vxt"}) {
        files << file(name);
        // The files must exist, since the menu leaves out entries whose file is gone.
        touch(files.last());
        addRecent(files.last());
    }
    window->updateRecentProjects();
    // Five in the database, four shown, newest first, named by file name.
    EXPECT_EQ(window->recentProjectFiles(), QStringList({files[4], files[3], files[2], files[1]}));
    const QList<QAction*> actions = window->recentMenu()->actions();
    // New project, separator and four files make six actions, so the newest file sits at index 2.
    ASSERT_EQ(actions.size(), 6);
    EXPECT_EQ(actions[0]->text(), "Neues / leeres Projekt");
    EXPECT_TRUE(actions[1]->isSeparator());
    EXPECT_EQ(actions[2]->text(), "fünf.vxt");

    // A deleted file disappears from the menu; the same file in other letter
    // case is listed once, the newest entry.
    const QString gone = file("weg.vxt");
    // This file was never created, so its entry refers to nothing on disk.
    addRecent(gone);
    const QString upper = file("VIER.VXT");
    ProjectManager::instance()->newProject(QStringLiteral("Vier"));
    ASSERT_TRUE(ProjectManager::instance()->saveProjectAs(upper, 2.0));
    addRecent(upper);
    window->updateRecentProjects();
    // The four newest entries are VIER.VXT, weg.vxt, fünf.vxt and vier.vxt. The second has no file
    // and the fourth repeats the first, which leaves two; the older drei.vxt does not move up into
    // the gap.
    EXPECT_EQ(window->recentProjectFiles(), QStringList({upper, files[4]}));

    // Opening a listed file (in other letter case) adds no entry.
    ProjectManager::instance()->newProject(QStringLiteral("x"));
    // touch() left this file empty; a real project has to be saved into it before it can be
    // loaded.
    ASSERT_TRUE(ProjectManager::instance()->saveProjectAs(files[4], 2.0));
    // Reads the database directly, because the menu filters its entries and could hide an added
    // one. The entries returned belong to the caller and are deleted here.
    auto newest = [] {
        QStringList names;
        for (LastProjectEntry* e : UserDatabase::instance()->getLastProjects()) {
            names << e->getFileName();
            delete e;
        }
        return names;
    };
    const QStringList before = newest();
    ASSERT_TRUE(window->loadProject(files[4]));
    EXPECT_EQ(newest(), before);
    // A recent entry opens its file; the first entry starts a new project.
    window->slotMenuTriggered(window->recentMenu()->actions()[2]);
    EXPECT_EQ(ProjectManager::instance()->fileName(), upper);
    window->slotMenuTriggered(window->recentMenu()->actions()[0]);
    EXPECT_EQ(ProjectManager::instance()->projectName(), "Neues Projekt");
}

TEST_F(ProjectHandling, PropertiesAndBrowser) {
    ProjectManager* pm = ProjectManager::instance();
    pm->newProject(QStringLiteral("Harz"));
    pm->setDescription(QStringLiteral("<p>alt</p>"));
    {
        RecordingPrompt prompt;
        prompt.answerDialog(QDialog::Rejected);
        window->slotShowProjectProperties();
        EXPECT_EQ(pm->projectName(), "Harz");
        EXPECT_EQ(pm->description(), "<p>alt</p>") << "Cancel stores nothing";
        prompt.answerDialog(QDialog::Accepted);
        // Accepting without an edit still rewrites the description: "<p>alt</p>" comes back from
        // the editor as a complete HTML document containing the same text.
        window->slotShowProjectProperties();
        EXPECT_EQ(pm->projectName(), "Harz");
        EXPECT_TRUE(pm->description().contains("alt"));
        EXPECT_TRUE(pm->description().startsWith("<!DOCTYPE HTML")) << "stored as the editor's HTML";
    }
    // The browser: its tree starts at the working folder (no global
    // product); opening a project file loads it and closes the browser.
    const QString tour = file("Projekte/Touren/tour.vxt");
    ASSERT_TRUE(QDir().mkpath(file("Projekte/Touren")));
    pm->newProject(QStringLiteral("Tour"));
    ASSERT_TRUE(pm->saveProjectAs(tour, 2.0));
    pm->reset();
    const QString before = QDir::currentPath();
    // The working folder belongs to the whole process, so it is changed for this one call and put
    // back before the assertions, where a failure would leave the test early.
    QDir::setCurrent(dir.path());
    RecordingPrompt prompt;
    window->slotBrowseProjects();
    QDir::setCurrent(before);
    // The recorder answered the dialog without blocking, and the browser object stays reachable,
    // so the test can work its tree and slots by hand.
    WinSelectProjectFile* browser = window->projectBrowser();
    ASSERT_NE(browser, nullptr);
    ASSERT_EQ(prompt.boxes().size(), 1);
    EXPECT_EQ(prompt.boxes()[0].kind, RecordingPrompt::DialogBox);
    QTreeWidgetItem* root = browser->twProjectTree->topLevelItem(0);
    ASSERT_NE(root, nullptr);
    ASSERT_EQ(root->childCount(), 1);
    // Nothing is selected yet, so there is nothing to open.
    EXPECT_FALSE(browser->pbOpen->isEnabled());
    browser->twProjectTree->setCurrentItem(root->child(0));
    browser->slotOpen();
    EXPECT_EQ(pm->fileName(), tour);
    EXPECT_EQ(browser->result(), QDialog::Accepted);
}

// A file that cannot be opened, whether damaged, broken in its records or
// gone since the recent-project menu was built, leaves the open, changed
// project as it was: its objects, title, undo steps and unsaved changes.
TEST_F(ProjectHandling, AFailedLoadKeepsTheOpenProject) {
    // A project file to damage: one point, saved in format 2.
    ProjectManager* pm = ProjectManager::instance();
    pm->reset();
    pm->newProject(QStringLiteral("Quelle"));
    GeoObjectManager::instance()->addObject(new POI(5, 5));
    const QString source = file("quelle.vxt");
    ASSERT_TRUE(pm->saveProjectAs(source, 2.0));
    QFile in(source);
    ASSERT_TRUE(in.open(QIODevice::ReadOnly));
    const QByteArray good = in.readAll();
    in.close();
    // The damage below is done by replacing this text. If the format wrote it differently,
    // replace() would change nothing and the "broken" file would load.
    ASSERT_TRUE(good.contains("<count>1</count>"));
    // Uses EXPECT rather than ASSERT, as the fatal form returns without a value and this lambda
    // has to return the path. The file is flushed and closed when `out` goes out of scope.
    const auto write = [this](const char* name, const QByteArray& bytes) {
        QFile out(file(name));
        EXPECT_TRUE(out.open(QIODevice::WriteOnly));
        out.write(bytes);
        return file(name);
    };
    const QString truncated = write("truncated.vxt", good.left(good.size() / 2));
    // Still well-formed XML, but it announces two records and holds one. The error therefore shows
    // up while the records are read, after the save question. The copy keeps `good` intact, since
    // replace() works in place.
    const QString records = write("records.vxt", QByteArray(good).replace("<count>1</count>", "<count>2</count>"));
    const QString gone = file("gone.vxt");
    // The open project: saved with one point.
    pm->reset();
    pm->newProject(QStringLiteral("Tour"));
    GeoObjectManager::instance()->addObject(new POI(1, 1));
    const QString tour = file("tour.vxt");
    ASSERT_TRUE(pm->saveProjectAs(tour, 2.0));

    struct Case {
        const char* what;
        // Starts the load in the way this case is about and tells whether it succeeded. The
        // lambdas refer to locals of the test and are called within it.
        std::function<bool()> load;
        bool asked;  // the save question before the file's records are read
    } const cases[] = {
        {"recent entry gone",
         [&] {
             // Listed in the menu, then deleted.
             write("gone.vxt", good);
             addRecent(gone);
             // The menu is built while the file still exists; deleting it afterwards leaves an
             // entry that points at nothing.
             window->updateRecentProjects();
             QAction* entry = nullptr;
             for (QAction* a : window->recentMenu()->actions())
                 if (a->data().toString() == gone) entry = a;
             EXPECT_NE(entry, nullptr);
             QFile::remove(gone);
             window->slotMenuTriggered(entry);
             // The menu slot gives no result, so success is read off the project manager: a load
             // would have replaced the name of the open file.
             return pm->fileName() != tour;
         },
         false},
        {"damaged file", [&] { return window->loadProject(truncated); }, false},
        {"damaged file chosen in the dialog", [&] { return window->loadProject(QString()); }, false},
        {"records broken", [&] { return window->loadProject(records); }, true},
    };
    QtUndoStack* undo = QtUndoStack::instance(qApp);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Open, then changed: a second point, not saved, one undo step.
        pm->reset();
        ASSERT_TRUE(window->loadProject(tour));
        GeoObjectManager::instance()->addObject(new POI(2, 2));
        // Puts an undo step on the stack by hand, because adding an object through the manager is
        // not expected to make one for this test; the step keeps a snapshot of the objects.
        auto* step = new CmdGomChanged(QStringLiteral("Objekt erstellt"));
        step->setBefore(GeoObjectManager::instance()->createMemento());
        undo->push(step);
        const int steps = undo->stack()->count();
        const QString title = window->windowTitle();
        ASSERT_EQ(pm->objectCount(), 2);

        RecordingPrompt prompt;
        prompt.answer(QMessageBox::No);  // the save question, when asked: not saved
        prompt.answerFiles({truncated});
        EXPECT_FALSE(c.load());
        QStringList titles;
        for (const auto& box : prompt.boxes())
            if (box.kind != RecordingPrompt::OpenFileBox) titles << box.title;
        QStringList expected;
        if (c.asked) expected << "Projekt schließen";
        expected << "Projekt laden";
        EXPECT_EQ(titles, expected);
        EXPECT_EQ(pm->fileName(), tour);
        EXPECT_EQ(pm->objectCount(), 2);
        EXPECT_EQ(pm->projectName(), "Tour");
        // In the case with broken records the question was answered with No, and even then the
        // changes must survive, since the new project did not arrive.
        EXPECT_TRUE(pm->isModified()) << "the unsaved changes stay";
        EXPECT_EQ(window->windowTitle(), title);
        EXPECT_EQ(undo->stack()->count(), steps) << "the undo steps stay";
        // The next case starts with an empty stack again.
        undo->clear();
    }
    EXPECT_FALSE(window->recentProjectFiles().contains(gone)) << "a gone file leaves the menu";
}

// The project dialogs open in the project folder: the product's, made when
// it is missing, and a device's folder that an import from a unit opened
// changes neither where they open nor the last import folder; an import of
// the user's own files remembers its folder.
class ProjectFolders : public ProjectHandling {
protected:
    // Two folders relative to the product's base, one for projects and one for imports, so that a
    // mix-up between them would show in the paths.
    QString keys() const override {
        return QStringLiteral("<PROJECT_BASE>Testkarte/Projekte/</PROJECT_BASE>"
                              "<IMPORT_BASE>Testkarte/Import/</IMPORT_BASE>");
    }
};

TEST_F(ProjectFolders, DialogsOpenInTheProjectFolderAfterADeviceRead) {
    const QString projects = Product::current()->getProjectBase();
    ASSERT_TRUE(projects.endsWith("Testkarte/Projekte/"));
    // Not there yet, which is what lets the later isDir() check prove that the dialogs created it.
    ASSERT_FALSE(QFileInfo::exists(projects));
    ConfigManager* config = ConfigManager::instance();
    config->setProjectDir(QString());
    config->setImportDir(QString());
    // The folder in force with nothing stored. The device import must leave it as it is; the
    // user's own import further down must replace it.
    const QString importBase = config->getImportDir();

    // A unit's track folder, read through the device import.
    const QString unit = file("GARMIN/Garmin/GPX");
    ASSERT_TRUE(QDir().mkpath(unit));
    {
        // The inner block closes the file, so that its contents are on disk when the import reads
        // it.
        QFile gpx(unit + "/Current.gpx");
        ASSERT_TRUE(gpx.open(QIODevice::WriteOnly));
        gpx.write("<?xml version=\"1.0\"?><gpx version=\"1.1\" xmlns=\"http://www.topografix.com/GPX/1/1\">"
                  "<trk><name>Runde</name><trkseg><trkpt lat=\"48.1\" lon=\"11.5\"/><trkpt lat=\"48.2\" "
                  "lon=\"11.6\"/></trkseg></trk></gpx>");
    }
    ProjectManager::instance()->newProject(QStringLiteral("Neu"));
    RecordingPrompt prompt;
    prompt.answerFiles({unit + "/Current.gpx"});
    window->objectManager()->importFilesDialog(unit);
    ASSERT_EQ(prompt.boxes().size(), 1);
    // For a file chooser the recorder keeps the starting path in `text`; the checks on folders
    // below read it the same way.
    EXPECT_EQ(prompt.boxes()[0].text, unit) << "the device's folder";
    EXPECT_EQ(config->getImportDir(), importBase) << "a device's folder is not the last import folder";

    // Each project dialog after it: Save As of the new project, Open, Add.
    struct Dialog {
        const char* what;
        std::function<void()> open;
    } const dialogs[] = {
        {"Speichern unter (a new project)", [&] { window->saveProject(); }},
        {"Laden", [&] { window->slotLoadProject(); }},
        {"Hinzuladen", [&] { window->slotAddProject(); }},
    };
    for (const Dialog& d : dialogs) {
        SCOPED_TRACE(d.what);
        // Forgets the boxes so far and leaves no file answer, so the next chooser counts as
        // cancelled and the project stays as it was.
        prompt.clear();
        d.open();  // cancelled
        ASSERT_FALSE(prompt.boxes().isEmpty());
        EXPECT_EQ(prompt.boxes().back().text, projects);
        EXPECT_TRUE(QFileInfo(projects).isDir()) << "made, so that the dialog opens there";
    }

    // A project saved in another folder: the next dialog opens on it.
    const QString elsewhere = file("Touren/harz.vxt");
    ASSERT_TRUE(QDir().mkpath(file("Touren")));
    prompt.clear();
    prompt.answerFiles({elsewhere});
    ASSERT_TRUE(window->saveProjectAs());
    prompt.clear();
    window->slotLoadProject();
    // The chooser starts on the saved file itself, not just on its folder.
    EXPECT_EQ(prompt.boxes().back().text, elsewhere);
    // That folder gone: the project folder again, not wherever the last
    // dialog was.
    ASSERT_TRUE(QDir(file("Touren")).removeRecursively());
    prompt.clear();
    window->slotLoadProject();
    EXPECT_EQ(prompt.boxes().back().text, projects);

    // The user's own import remembers its folder.
    const QString own = file("Eigene");
    ASSERT_TRUE(QDir().mkpath(own));
    ASSERT_TRUE(QFile::copy(unit + "/Current.gpx", own + "/runde.gpx"));
    prompt.clear();
    prompt.answerFiles({own + "/runde.gpx"});
    window->objectManager()->slotImport();
    // Still the folder from before the device import, which shows that reading the unit left no
    // trace in the setting.
    EXPECT_EQ(prompt.boxes().front().text, importBase);
    // Both sides go through QDir, so a trailing slash in the stored setting makes no difference.
    EXPECT_EQ(QDir(config->getImportDir()).absolutePath(), QDir(own).absolutePath());
}

class ProjectSwitch : public ProjectHandling {};

TEST_F(ProjectSwitch, ProductSwitchSetsSearchPageAnd3DButtons) {
    struct Case {
        const char* keys;
        // A pointer to a member, so the table can name a page before there is a window;
        // `window.get()->*c.searchPage` resolves it later.
        QWidget* WinBrevant::*searchPage;
        bool mode3D;
    };
    const Case cases[] = {
        {"<SEARCHVERSION>5</SEARCHVERSION><MODE3D>True</MODE3D>", &WinBrevant::page_SuchenV5, true},
        {"<SEARCHVERSION>2</SEARCHVERSION><MODE3D>False</MODE3D>", &WinBrevant::page_Suchen, false},
        {"<SEARCHVERSION>5</SEARCHVERSION><MODE3D>False</MODE3D>", &WinBrevant::page_SuchenV5, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.keys);
        // Lives to the end of the iteration, so the switch and the checks run while this product
        // is there.
        TestProduct other(QString::fromLatin1(c.keys));
        window->slotSwitchProduct();
        QWidget* page = window.get()->*c.searchPage;
        EXPECT_EQ(window->toolBox->indexOf(page), 2);
        EXPECT_EQ(window->toolBox->tabText(2), "Suchen");
        // Whichever search page is not wanted must be out of the tool box altogether, for which
        // indexOf() gives -1.
        QWidget* otherPage = page == window->page_Suchen ? window->page_SuchenV5 : window->page_Suchen;
        EXPECT_EQ(window->toolBox->indexOf(otherPage), -1);
        EXPECT_EQ(window->tb_look_map_switch->isEnabled(), c.mode3D);
        EXPECT_EQ(window->tb_orient_place_3Dto2D->isEnabled(), c.mode3D);
        EXPECT_EQ(window->tb_look_tour_flight->isEnabled(), c.mode3D);
        // A product without 3D has to be in the 2D view after the switch. With 3D the view is left
        // open, so nothing is checked.
        if (!c.mode3D) {
            EXPECT_TRUE(window->is2DActive());
        }
        EXPECT_TRUE(window->windowTitle().startsWith("Testkarte"));
    }
}

TEST_F(ProjectSwitch, DamagedFeatureDataIsToldOnceAfterTheSwitch) {
    // The product now current has a feature database that is no database.
    QTemporaryDir data;
    ASSERT_TRUE(QDir().mkpath(data.filePath(QStringLiteral("Features"))));
    // A file of zero bytes: it exists, so the product has feature data, but it cannot be opened as
    // a database.
    touch(data.filePath(QStringLiteral("Features/FeatureData.dbc")));
    FeatureManager* features = FeatureManager::instance();
    features->setDataFolder(data.path());
    // The failure happens here, before the recorder exists; the message is expected after the
    // switch.
    EXPECT_FALSE(features->openDatabase());
    RecordingPrompt prompt;
    window->slotSwitchProduct();
    // Gives queued work its turn before the boxes are counted.
    QCoreApplication::processEvents();
    ASSERT_EQ(prompt.boxes().size(), 1);
    EXPECT_EQ(prompt.boxes()[0].kind, Prompt::Warning);
    EXPECT_EQ(prompt.boxes()[0].title, "Kartendaten");
    EXPECT_TRUE(prompt.boxes()[0].text.contains(
        QDir::toNativeSeparators(data.filePath(QStringLiteral("Features/FeatureData.dbc")))))
        << prompt.boxes()[0].text.toStdString();
    // Intact data (here none at all) say nothing.
    features->setDataFolder(dir.path());
    features->openDatabase();
    prompt.clear();
    window->slotSwitchProduct();
    // Needed here as well: without it a message still in the queue would go unnoticed and the
    // check would pass too early.
    QCoreApplication::processEvents();
    EXPECT_TRUE(prompt.boxes().isEmpty());
    // The manager outlives this test while `data` is deleted with it, so the folder is taken back.
    features->setDataFolder(QString());
}

class DataDisc : public ProjectHandling {
    QString keys() const override { return QStringLiteral("<READDATAFROMDVD>True</READDATAFROMDVD>"); }
};

TEST_F(DataDisc, PromptLoopsUntilCancelAndMediaRefresh) {
    RecordingPrompt prompt;
    prompt.answer(QMessageBox::Ok);
    prompt.answer(QMessageBox::Ok);
    prompt.answer(QMessageBox::Cancel);
    // Each Ok leads back to the same question because no disc turns up; the third answer, Cancel,
    // ends the loop with false. Hence three identical boxes.
    EXPECT_FALSE(window->askForDataDisc());
    ASSERT_EQ(prompt.boxes().size(), 3);
    for (const auto& box : prompt.boxes()) {
        EXPECT_EQ(box.title, "Information");
        EXPECT_EQ(box.text, "Bitte legen Sie eine Daten-DVD in Ihr DVD-Laufwerk ein.");
        EXPECT_EQ(box.buttons, QMessageBox::Ok | QMessageBox::Cancel);
    }
    // Each change of the media lists the installed data folders.
    RegionEntry region;
    // One region is enough to see the listing: both media events must print its data folder below
    // their own line.
    region.key = QStringLiteral("Harz");
    region.dataFolder = QStringLiteral("/daten/Harz");
    product->product.regionList().append(region);
    // Capturing starts right before the two slots, so the comparison covers their output and
    // nothing earlier.
    testing::internal::CaptureStdout();
    window->slotMediumInserted(4);
    window->slotMediumRemoved(4);
    EXPECT_EQ(testing::internal::GetCapturedStdout(),
              "DVD eingelegt: 4\n/daten/Harz\nDVD ausgeworfen: 4\n/daten/Harz\n");
}

TEST_F(ProjectHandling, NoDiscPromptWithoutDiscData) {
    RecordingPrompt prompt;
    // The plain product does not read from disc, so false here means that there was nothing to
    // ask, not that someone cancelled.
    EXPECT_FALSE(window->askForDataDisc());
    EXPECT_TRUE(prompt.boxes().isEmpty());
}

// The generator's demo project, opened and saved in format 2 under a new
// name, gives the same bytes.
TEST_F(ProjectHandling, DemoProjectSavedAgainIsUnchanged) {
    const QString folder = test::DemoProduct::instance().folder();
    const QString demo = file("demo/Demo.vxt");
    QString error;
    ASSERT_TRUE(demo::writeDemoProject(folder, demo, 2.0, QStringLiteral("<p>Demo</p>"), &error))
        << error.toStdString();
    // The routing points are stored in the map's coordinates: the program
    // runs on the demo area's coordinate model.
    const demo::DemoAreaScope area(folder);
    RecordingPrompt prompt;
    ASSERT_TRUE(window->loadProject(demo));
    // Makes sure that there is real content, as two nearly empty files would agree without proving
    // much.
    EXPECT_GT(ProjectManager::instance()->objectCount(), 5);
    prompt.answerFiles({file("kopie")});
    // The preselected filter writes version 1, while the demo file is in version 2; without this
    // choice the bytes could not match.
    prompt.answerFilter(QStringLiteral("Projektdateien Version 2 (*.vxt)"));
    ASSERT_TRUE(window->saveProjectAs());
    // The name was typed as "kopie"; the ending is added on saving.
    QFile a(demo), b(file("kopie.vxt"));
    ASSERT_TRUE(a.open(QIODevice::ReadOnly) && b.open(QIODevice::ReadOnly));
    EXPECT_EQ(a.readAll(), b.readAll());
    EXPECT_TRUE(prompt.boxes().size() == 1) << "no warning";
}

}  // namespace
