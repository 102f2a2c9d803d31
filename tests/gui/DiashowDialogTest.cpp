// The slide-show dialog: its line list, count, sliders and texts on its own,
// and in the main window the ribbon's "Diashow", the start into the
// full-screen 2D view, the show's keys and the way back.
#include "gui/Photos/WinDiashow.h"

#include "LCGeoObj/GeoObjectManager.h"
#include "LCGeoObj/POI.h"
#include "LCGeoObj/Path.h"
#include "LCGeoObj/PathPoint.h"
#include "LCGeoObj/ProjectManager.h"
#include "gui/KorvanGUI/RibbonWidgets.h"
#include "gui/Views/Win2D.h"
#include "gui/TiravelGUI/WinBrevant.h"
#include "gui/Views/Viewer2D.h"
#include "photos/Diashow.h"
#include "render/DispManager.h"
#include "render/RenderQueue.h"
#include "render/Viewer.h"
#include "tests/gui/MainWindowTestSupport.h"
#include "tests/gui/View2DTestSupport.h"
#include "tests/support/TestData.h"

#include <gtest/gtest.h>

#include <QImage>
#include <QLocale>
#include <QSignalSpy>
#include <QTest>

namespace {

// A project of lines with linked points, each point made here.
class DiashowProject {
public:
    // Anything left in the project by an earlier test goes first. The picture is a real 80x60 PNG
    // on disk, since picture points refer to it by file name.
    DiashowProject() {
        ProjectManager::instance()->reset();
        QImage img(80, 60, QImage::Format_RGB32);
        img.fill(Qt::blue);
        picture = QString::fromStdString(dir.file("bild.png"));
        img.save(picture);
    }
    // The project is emptied in the destructor body, before the members go, so the picture's
    // folder still exists while the points that name it are dropped.
    ~DiashowProject() { ProjectManager::instance()->reset(); }

    // A line with one linked point per kind (0 picture, 1 text, ...).
    Path* line(const QString& name, std::initializer_list<int> kinds, double x0 = 0.0) {
        // Each kind gives one POI and one path point at the same place, 100 apart: {0, 1, 0} with
        // x0 = 0 puts them at 0, 100 and 200. The POI is linked by id, not by pointer, and goes to
        // the manager, which also gets the finished path; callers only borrow the returned
        // pointer.
        auto* path = new Path(Path::kLine);
        path->setName(name);
        double x = x0;
        for (int kind : kinds) {
            auto* poi = new POI(kind, 2);
            poi->setPosition2D(P2D(x, 0.0));
            if (kind == 0) poi->setPicFileName(0, picture);
            GeoObjectManager::instance()->addObject(poi);
            PathPoint p;
            p.set2DPosition(x, 0.0);
            p.setLinkId(poi->id());
            path->addPoint(p, true);
            x += 100.0;
        }
        // An empty list of kinds still gives a line with two points, at x0 and x0 + 100, but none
        // of them is linked.
        if (kinds.size() == 0)
            for (double px : {x0, x0 + 100.0}) {
                PathPoint p;
                p.set2DPosition(px, 0.0);
                path->addPoint(p, true);
            }
        GeoObjectManager::instance()->addObject(path);
        path->setName(name);  // the project would make a repeated name unique
        return path;
    }

    test::TempDir dir;
    QString picture;
};

class DiashowDialog : public ::testing::Test {
protected:
    // GoogleTest constructs the fixture, and with it the project member, before it calls SetUp.
    // The project's constructor therefore cannot count on the application being there.
    void SetUp() override { test::ensureGLApplication(); }
    DiashowProject project;
};

TEST_F(DiashowDialog, LinesCountAndTexts) {
    // One picture point is enough to enable the start button. The choice of a first picture needs
    // at least two, so "one picture point" expects true for start and false for startChoice.
    struct Case {
        const char* what;
        std::function<void(DiashowProject&)> make;
        int entries;
        int count;
        bool start, startChoice;
    } cases[] = {
        {"no lines", [](DiashowProject&) {}, 0, 0, false, false},
        {"one picture point", [](DiashowProject& p) { p.line("Tour", {0}); }, 1, 1, true, false},
        // Text points and points without object do not count.
        {"three of five",
         [](DiashowProject& p) {
             // Kinds 0, 1, 0, 2, 0 give three picture points. The sixth point is linked to an id
             // that no object has, and the count must pass over it.
             Path* l = p.line("Tour", {0, 1, 0, 2, 0});
             PathPoint gone;
             gone.setLinkId(987654321);
             l->addPoint(gone, true);
         },
         1, 3, true, true},
        {"two lines of one name",
         [](DiashowProject& p) {
             // Equal names get an entry each, but the count is that of the chosen line alone: 2,
             // not 4.
             p.line("Tour", {0, 0});
             p.line("Tour", {0, 0});
         },
         2, 2, true, true},
    };
    for (Case& c : cases) {
        // The fixture's project lives through the whole loop, so the lines of the previous case
        // have to go here or they would show up as extra entries.
        ProjectManager::instance()->reset();
        c.make(project);
        WinDiashow dialog(nullptr, Qt::Dialog);
        // The spy must be in place before showAtParent(): without lines the dialog reports itself
        // closed during that very call and stays hidden.
        QSignalSpy closed(&dialog, &WinDiashow::sigClosed);
        dialog.showAtParent();
        EXPECT_EQ(dialog.comboPath->count(), c.entries) << c.what;
        EXPECT_EQ(dialog.isVisible(), c.entries > 0) << c.what;
        EXPECT_EQ(closed.count() > 0, c.entries == 0) << c.what;
        EXPECT_EQ(dialog.chosenLine() != nullptr, c.entries > 0) << c.what;
        // The text is the same for every number, so one point also reads "1 Bildpunkten".
        EXPECT_EQ(dialog.labelNum->text(),
                  QStringLiteral("Die Linie ist mit %1 Bildpunkten verknüpft.").arg(c.count))
            << c.what;
        EXPECT_EQ(dialog.buttonStart->isEnabled(), c.start) << c.what;
        EXPECT_EQ(dialog.sliderStart->isEnabled(), c.startChoice) << c.what;
        EXPECT_EQ(dialog.editStart->isEnabled(), c.startChoice) << c.what;
        // The slider counts pictures from 1 to the number of points. Its end is checked only where
        // there is a choice, as it is disabled for 0 or 1 picture.
        if (c.count > 1) {
            EXPECT_EQ(dialog.sliderStart->maximum(), c.count);
        }
        dialog.hide();
        EXPECT_EQ(dialog.chosenLine(), nullptr);  // hiding forgets the line
    }
}

TEST_F(DiashowDialog, TwoLinesOfOneNameChooseTheLaterOne) {
    project.line("Tour", {0});
    project.line("Tour", {0, 0});
    Path* later = nullptr;
    // The loop overwrites its result, so the last path in the manager's own order wins.
    for (LCGeoObject* o : GeoObjectManager::instance()->allObjects())
        if (o->geoObjectType() == 1) later = static_cast<Path*>(o);
    WinDiashow dialog(nullptr, Qt::Dialog);
    dialog.showAtParent();
    for (int entry : {0, 1}) {
        // Entry 0 and entry 1 both lead to the same line, so with repeated names the position in
        // the list does not tell which line is chosen.
        dialog.slotPathChanged(entry);
        EXPECT_EQ(dialog.chosenLine(), later) << entry;
    }
}

TEST_F(DiashowDialog, SpeedAndStartTexts) {
    const QLocale locale;
    WinDiashow dialog(nullptr, Qt::Dialog);
    EXPECT_EQ(dialog.lineEditSpeed->text(), QStringLiteral("1"));
    EXPECT_EQ(dialog.editStart->text(), QStringLiteral("1"));
    // The slider counts tenths of a second above one second: 25 gives 1 + 25 / 10 = 3.5 s, which
    // the show holds as 3500 ms. Its ends 0 and 90 stand for 1 s and 10 s.
    dialog.sliderSpeed->setValue(25);
    EXPECT_EQ(dialog.lineEditSpeed->text(), locale.toString(3.5));
    EXPECT_FLOAT_EQ(dialog.secondsPerPicture(), 3.5f);
    EXPECT_EQ(Diashow::instance()->interval, 3500);

    struct Case {
        const char* typed;
        int slider;
        float seconds;
        double shown;
    } cases[] = {
        {"2.55", 15, 2.5f, 2.5},  // the slider's step sets seconds and text anew
        {"10", 90, 10.0f, 10.0},
        {"40", 90, 10.0f, 10.0},  // beyond the slider's end
    };
    for (const Case& c : cases) {
        // Back to 0 before each text: the second case leaves the slider at 90, and a Qt slider
        // reports no change when it is set to the value it already has, so the third would show
        // little.
        dialog.sliderSpeed->setValue(0);
        dialog.lineEditSpeed->setText(QString::fromLatin1(c.typed));
        EXPECT_EQ(dialog.sliderSpeed->value(), c.slider) << c.typed;
        EXPECT_FLOAT_EQ(dialog.secondsPerPicture(), c.seconds) << c.typed;
        EXPECT_EQ(dialog.lineEditSpeed->text(), locale.toString(c.shown)) << c.typed;
    }
    // The decimal comma of the German desktop is read too.
    dialog.sliderSpeed->setValue(0);
    dialog.lineEditSpeed->setText(QStringLiteral("4,5"));
    // "4,5" is (4.5 - 1) * 10 = 35 on the slider, but that is expected only where the locale
    // writes its decimals with a comma.
    if (locale.decimalPoint() == QLatin1Char(',')) {
        EXPECT_EQ(dialog.sliderSpeed->value(), 35);
    }

    // A start text that is no number leaves the slider at 1 and the text.
    dialog.editStart->setText(QStringLiteral("drei"));
    EXPECT_EQ(dialog.sliderStart->value(), 1);
    EXPECT_EQ(dialog.editStart->text(), QStringLiteral("drei"));
}

TEST_F(DiashowDialog, DeletedLinesNeverStayChosen) {
    Path* first = project.line("Erste", {0});
    Path* second = project.line("Zweite", {0, 0});
    WinDiashow dialog(nullptr, Qt::Dialog);
    // The dialog is used without a main window, so the test itself connects the deletion signal to
    // it.
    QObject::connect(GeoObjectManager::instance(), &GeoObjectManager::sigDeletingPath, &dialog,
                     &WinDiashow::slotPathDeleted);
    dialog.showAtParent();
    dialog.comboPath->setCurrentIndex(1);
    // The slot is called as well as the index set, so the choice does not hang on which of the
    // combo box's signals the dialog listens to.
    dialog.slotPathChanged(1);
    ASSERT_EQ(dialog.chosenLine(), second);

    // The chosen line goes while another remains: the remaining one.
    delete GeoObjectManager::instance()->removeObject(second);
    EXPECT_EQ(dialog.comboPath->count(), 1);
    EXPECT_EQ(dialog.chosenLine(), first);
    EXPECT_TRUE(dialog.isVisible());
    EXPECT_EQ(dialog.labelNum->text(), QStringLiteral("Die Linie ist mit 1 Bildpunkten verknüpft."));
    dialog.slotPathListChanged();  // a refresh keeps it
    EXPECT_EQ(dialog.chosenLine(), first);

    // The last line goes: hidden, reported, nothing chosen.
    QSignalSpy closed(&dialog, &WinDiashow::sigClosed);
    delete GeoObjectManager::instance()->removeObject(first);
    EXPECT_EQ(dialog.chosenLine(), nullptr);
    EXPECT_FALSE(dialog.isVisible());
    EXPECT_EQ(closed.count(), 1);
}

TEST_F(DiashowDialog, KeysDoNotCloseOrStart) {
    project.line("Tour", {0});
    WinDiashow dialog(nullptr, Qt::Dialog);
    dialog.showAtParent();
    QSignalSpy closed(&dialog, &WinDiashow::sigClosed);
    // A QDialog would by default be rejected by Escape, and Return in one of its fields would
    // press the default button. Neither may happen here, as a number typed and confirmed must not
    // start the show.
    QTest::keyClick(&dialog, Qt::Key_Escape);
    QTest::keyClick(dialog.editStart, Qt::Key_Return);
    EXPECT_TRUE(dialog.isVisible());
    EXPECT_EQ(closed.count(), 0);
    EXPECT_FALSE(Diashow::instance()->isShowing());
}

// ------------------------------------------------------- in the main window

class DiashowMainWindow : public test::MainWindowTest {
protected:
    // The show is a singleton that outlives the window, so it is stopped while the view it draws
    // into still exists. The project is emptied last, when no window displays its objects any
    // more.
    void TearDown() override {
        Diashow::instance()->stop();
        window.reset();
        ProjectManager::instance()->reset();
    }
    // Looks for this very object, by address, in the two queues the show draws through. A queue
    // group that does not exist counts as empty.
    bool queued(const DrawableObject* d) const {
        DispManager* display = window->win2D()->view()->display;
        for (int key : {Diashow::kLowerQueue, Diashow::kUpperQueue})
            if (RenderQueueGroup* g = display->queueGroup(key))
                for (DrawableObject* x : g->drawables())
                    if (x == d) return true;
        return false;
    }

    // Members are destroyed in reverse order, so the product outlasts both the project and the
    // window.
    test::TestProduct product;
    std::unique_ptr<DiashowProject> project;
    std::unique_ptr<WinBrevant> window;
};

TEST_F(DiashowMainWindow, RibbonStartKeysAndEscape) {
    project = std::make_unique<DiashowProject>();
    window = test::makeWindow();
    window->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
    project->line("Runde", {0, 0, 0});
    window->tb_look_tour_dia->setEnabled(true);
    // setChecked() emits no clicked signal. The button is put into the state a click would leave
    // it in, and then the slot is called by hand.
    window->tb_look_tour_dia->setChecked(true);
    window->slot_look_tour_dia();
    WinDiashow* dialog = window->diashowWindow();
    ASSERT_TRUE(dialog->isVisible());
    EXPECT_EQ(dialog->labelNum->text(), QStringLiteral("Die Linie ist mit 3 Bildpunkten verknüpft."));

    Diashow* show = Diashow::instance();
    // Listening starts before the click, because the redraws counted below are already complete
    // when click() returns.
    QSignalSpy redraw(show, &Diashow::sigRedraw2D);
    dialog->buttonStart->click();
    ASSERT_TRUE(show->isShowing());
    Win2D* win2D = window->win2D();
    EXPECT_TRUE(win2D->isWindow());  // full-screen on its own
    EXPECT_FALSE(win2D->view()->overlaysVisible());
    EXPECT_EQ(show->steps, 23);
    EXPECT_EQ(show->options, 1);
    // One redraw more than the 23 steps.
    EXPECT_EQ(redraw.count(), 24);

    QTest::keyClick(win2D, Qt::Key_Right);  // the window hands its keys to the view
    // The show began at index 0, so one step leads to 1. Stepping by hand also ends the automatic
    // advance, while the show itself stays on.
    EXPECT_EQ(show->currentIndex, 1);
    EXPECT_FALSE(show->running);
    // The show stands at index 1, so with Shift the key goes back by more than one picture;
    // otherwise it would stop at index 0 and the show would go on.
    QTest::keyClick(win2D->view(), Qt::Key_Left, Qt::ShiftModifier);  // before the first: the end
    EXPECT_FALSE(show->isShowing());
    EXPECT_FALSE(win2D->isWindow());
    EXPECT_TRUE(win2D->view()->overlaysVisible());

    // Again, with a start text that is no number: no picture at first, the
    // first after one interval; Escape ends it.
    dialog->editStart->setText(QStringLiteral("x"));
    dialog->buttonStart->click();
    ASSERT_TRUE(show->isShowing());
    // -1 means that no picture has been reached yet, and so the first one is not in a render queue
    // either.
    EXPECT_EQ(show->currentIndex, -1);
    EXPECT_FALSE(queued(&show->dias[0]));
    // The timer is fired by hand instead of waiting for the interval.
    test::fireTimer(&show->timer);
    EXPECT_EQ(show->currentIndex, 0);
    EXPECT_TRUE(queued(&show->dias[0]));
    QTest::keyClick(win2D->view(), Qt::Key_Space);
    // Space only halts the advance; the Escape that follows is what ends the show.
    EXPECT_FALSE(show->running);
    QTest::keyClick(win2D->view(), Qt::Key_Escape);
    EXPECT_FALSE(show->isShowing());
    EXPECT_FALSE(win2D->isWindow());
    // Stopped: the keys are the map's again.
    QTest::keyClick(win2D->view(), Qt::Key_Right);
    // The index keeps its last value after the stop, so 0 instead of 1 proves that the key no
    // longer reaches the show.
    EXPECT_EQ(show->currentIndex, 0);
    // disconnect() returns false when there was nothing to disconnect, so this checks that the
    // ended show has left no connection to the dialog behind.
    EXPECT_FALSE(QObject::disconnect(show, &Diashow::sigStopped, dialog, &WinDiashow::slotStopDiaShow));
}

TEST_F(DiashowMainWindow, NoLinesLeaveTheRibbonButtonUnchecked) {
    project = std::make_unique<DiashowProject>();
    window = test::makeWindow();
    window->tb_look_tour_dia->setEnabled(true);
    window->tb_look_tour_dia->setChecked(true);
    // With an empty project the dialog reports itself closed instead of appearing. The button has
    // to follow, or it would stay pressed with no dialog to belong to.
    window->slot_look_tour_dia();
    EXPECT_FALSE(window->diashowWindow()->isVisible());
    EXPECT_FALSE(window->tb_look_tour_dia->isChecked());
}

}  // namespace
