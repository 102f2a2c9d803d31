// The line page: showing a line changes nothing and pushes nothing, each edit
// is one undo step, clicks add points in the four add modes, the lengths are
// shown in m or km, a text point is made or edited at the marked point, the
// lock is stored with the project, rasterising densifies the segments (asking
// first for long lines), and only the visible page's Ctrl+Ins is live.

#include "LCGeoObj/GeoObjectManager.h"
#include "LCGeoObj/POI.h"
#include "LCGeoObj/Path.h"
#include "LCGeoObj/PathEditLogic.h"
#include "LCGeoObj/PathPoint.h"
#include "LCGeoObj/ProjectManager.h"
#include "UtilsLib/QtUndoStack.h"
#include "app/ConfigManager.h"
#include "app/Product.h"
#include "app/Prompt.h"
#include "gui/ObjectManager/WinAnnotationsProperties.h"
#include "gui/Photos/PathMapperDialog.h"
#include "gui/Profile/WinProfile.h"
#include "gui/Properties/WinPathProperties.h"
#include "tests/gui/ObjCmdTestSupport.h"
#include "tests/gui/ProductTestSupport.h"
#include "tests/gui/ScriptedPrompt.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <QUndoStack>
#include <QUrl>

#include <cmath>
#include <memory>

namespace {

using objcmdtest::ScriptedPrompt;

// Puts lines into the project, shows them on the line page, works its controls or slots, and then
// compares the line, the page's texts and the number of undo steps. A test usually builds a line
// with addLine, hands it to setObject and only then acts, since the page edits the line it was
// last given. The object manager, the edit logic, the project and the profile window are single
// instances shared by the tests. Modes, settings and lines left in them would reach the next case,
// so they are put back.
class PathPage : public objcmdtest::PageTest<WinPathProperties> {
protected:
    Path* addLine(const std::vector<P2D>& positions) {
        return addPath(Path::kLine, positions, QStringLiteral("Weg"));
    }
    // The test lines mostly run along the x axis, so the x values alone show both where a point
    // went and its place in the order.
    std::vector<double> xs(const Path* line) const {
        std::vector<double> out;
        for (int i = 0; i < line->pointCount(); ++i) out.push_back(line->pointPosition(i).x);
        return out;
    }
};

TEST_F(PathPage, ShowingALineWritesNothingBack) {
    Path* line = addLine({{0, 0}, {100, 0}});
    // Values the controls cannot show exactly: a 3D colour of its own, an
    // alpha between whole percents, a width outside the slider.
    line->setPathColor(0, RGBAColor(0.2f, 0.4f, 0.6f, 1.0f));
    // The two colours differ on purpose: the page shows only colour 0, so writing its control back
    // would overwrite this one.
    line->setPathColor(1, RGBAColor(0.9f, 0.1f, 0.1f, 1.0f));
    line->setAlpha(2, 0.333f);
    line->setPathWidthFactor(3.0);
    // Building the line sets the modified flags, so line and manager are cleared here. A flag
    // found set later can then only come from showing the line.
    line->setModified(false);
    gom()->clearModified();
    // The line is shown again with each tab in front, so filling the controls is checked whichever
    // tab is open.
    for (int tab = 0; tab < page->pathTab->count(); ++tab) {
        page->pathTab->setCurrentIndex(tab);
        page->setObject(line);
    }
    EXPECT_EQ(steps(), 0);
    EXPECT_FALSE(line->isModified());
    EXPECT_FALSE(gom()->isModified());
    bool ok = false;
    const RGBAColor c3 = line->pathColor(1, &ok);
    EXPECT_FLOAT_EQ(c3.r, 0.9f);
    EXPECT_FLOAT_EQ(line->alpha(0, &ok), 0.333f);
    EXPECT_DOUBLE_EQ(line->pathWidthFactor(), 3.0);
    // Shown as the rules say: 66.7 % transparency rounds to 67, a width out
    // of range shows 100, colours as whole bytes.
    EXPECT_EQ(page->transparencySpinBox->value(), 67);
    // A factor of 3.0 would be 300 on the slider. The control stops at 100 while the line keeps
    // 3.0, so the clipped value must not be written back.
    EXPECT_EQ(page->sliderPathWidth->value(), 100);
    // Colour 0 as bytes: 0.2 * 255 = 51, 0.4 * 255 = 102, 0.6 * 255 = 153.
    EXPECT_EQ(page->pathColorPickFrame->color(), QColor(51, 102, 153));
    EXPECT_EQ(page->nameLineEdit->text(), QStringLiteral("Weg"));
    EXPECT_EQ(page->countWaypointValue->text(), QStringLiteral("2"));
}

TEST_F(PathPage, EachEditIsOneUndoStep) {
    Path* line = addLine({{0, 0}, {100, 0}});
    // 0.29 * 100 is slightly below 29 in floating point, so cutting off the decimals would show
    // 28. The slider value has to be rounded.
    line->setPathWidthFactor(0.29);
    page->setObject(line);
    EXPECT_EQ(page->sliderPathWidth->value(), 29);
    // Showing the line a second time must not turn the slider's 29 back into a stored factor.
    page->setObject(line);
    EXPECT_DOUBLE_EQ(line->pathWidthFactor(), 0.29);

    page->sliderPathWidth->setValue(37);
    EXPECT_DOUBLE_EQ(line->pathWidthFactor(), 0.37);
    EXPECT_EQ(steps(), 1);
    // One pick sets both colour 0 and colour 1 but may add only one step, hence 2 in total after
    // the width change.
    page->pathColorPickFrame->setColor(QColor(0, 255, 0));
    bool ok = false;
    EXPECT_FLOAT_EQ(line->pathColor(1, &ok).g, 1.0f);
    EXPECT_FLOAT_EQ(line->pathColor(0, &ok).r, 0.0f);
    const int afterColour = steps();
    EXPECT_EQ(afterColour, 2);
    // The box holds transparency and the line stores opacity: 40 % becomes 1 - 0.40 = 0.6, for
    // both alphas in one step.
    page->transparencySpinBox->setValue(40);
    EXPECT_FLOAT_EQ(line->alpha(0, &ok), 0.6f);
    EXPECT_FLOAT_EQ(line->alpha(1, &ok), 0.6f);
    EXPECT_EQ(steps(), 3);
    // A name already taken is made unique; one step.
    auto* other = new Path(Path::kLine);
    gom()->addObjectNamed(other, QStringLiteral("Bach"));
    // Counted anew after the second line was added, so the rename is measured alone whether or not
    // adding an object records a step.
    const int before = steps();
    page->nameLineEdit->setText(QStringLiteral("Bach"));
    // setText does not emit editingFinished, so the signal is sent by hand to make the page take
    // over the name.
    emit page->nameLineEdit->editingFinished();
    EXPECT_NE(line->name(), QStringLiteral("Bach"));
    EXPECT_TRUE(line->name().startsWith(QStringLiteral("Bach")));
    EXPECT_EQ(page->nameLineEdit->text(), line->name());
    EXPECT_EQ(steps(), before + 1);
    undo->undo();
    EXPECT_EQ(line->name(), QStringLiteral("Weg"));
}

TEST_F(PathPage, LockIsStoredWithTheProjectWithoutAStep) {
    Path* line = addLine({{0, 0}, {100, 0}});
    page->setObject(line);
    ASSERT_FALSE(page->lockButton->isChecked());
    page->lockButton->setChecked(true);
    EXPECT_TRUE(line->isLocked());
    // The lock goes into the project file, so it has to mark the line and the project as modified
    // although undo knows nothing of it.
    EXPECT_TRUE(line->isModified());
    EXPECT_TRUE(gom()->isModified());
    EXPECT_EQ(steps(), 0);
    EXPECT_FALSE(page->sliderPathWidth->isEnabled());
    EXPECT_FALSE(page->linkLineEdit->isEnabled());
    // A locked line takes no clicks.
    PathEditLogic::instance()->slotAddPointAtEnd(true);
    // An adding mode is switched on before this click, so the count staying at 2 is not just the
    // result of having no mode.
    page->slotProcess2DPickPoint(P2D(200, 0));
    EXPECT_EQ(line->pointCount(), 2);
}

TEST_F(PathPage, ClicksAddPointsInTheFourModes) {
    PathEditLogic* logic = PathEditLogic::instance();
    const struct {
        const char* mode;
        // The slot that switches the mode on, called through a member pointer. Null leaves every
        // mode off.
        void (PathEditLogic::*slot)(bool);
        int selected;  // the selected point before the click, -1 none
        // The x values expected after a click at x = 50. Four values mean the point was added,
        // three mean the click was ignored.
        std::vector<double> xs;
        int selectedAfter;
    } cases[] = {
        {"at end", &PathEditLogic::slotAddPointAtEnd, -1, {0, 100, 200, 50}, 3},
        {"at begin", &PathEditLogic::slotAddPointAtBegin, -1, {50, 0, 100, 200}, 0},
        {"before current", &PathEditLogic::slotAddPointBeforeCurrent, 1, {0, 50, 100, 200}, 1},
        {"after current", &PathEditLogic::slotAddPointAfterCurrent, 1, {0, 100, 50, 200}, 2},
        {"before current, none selected", &PathEditLogic::slotAddPointBeforeCurrent, -1, {0, 100, 200}, -1},
        {"after current, none selected", &PathEditLogic::slotAddPointAfterCurrent, -1, {0, 100, 200}, -1},
        {"no mode", nullptr, 1, {0, 100, 200}, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.mode);
        gom()->clear();
        Path* line = addLine({{0, 0}, {100, 0}, {200, 0}});
        page->setObject(line);
        // The edit logic keeps its own object, so it gets the same line as the page before a mode
        // is switched on.
        logic->setObject(line);
        if (c.selected >= 0) line->setSelectedPoint(c.selected, true);
        if (c.slot) (logic->*c.slot)(true);
        page->slotProcess2DPickPoint(P2D(50, 0));
        EXPECT_EQ(xs(line), c.xs);
        // An added point becomes the selected one. With point 1 selected, "before current" puts
        // the new point at index 1 and moves the old one to 2, while "after current" puts it at 2.
        // An ignored click leaves the selection alone.
        EXPECT_EQ(line->selectedPoint(), c.selectedAfter);
        EXPECT_EQ(steps(), c.xs.size() > 3 ? 1 : 0);
        if (c.xs.size() > 3) {
            undo->undo();
            EXPECT_EQ(line->pointCount(), 3);
        }
        // The logic is a single instance, so a mode left on would carry over into the next case
        // and spoil the one that expects no mode.
        logic->slotDeactivateAll();
    }
}

TEST_F(PathPage, CreationAddsClicksOnlyWhileThePageIsThePickTarget) {
    Path* line = addLine({{0, 0}});
    page->setObject(line);
    PathEditLogic::instance()->setObject(line);
    page->activateCreation(true);
    // Creation works through the at-end mode, so the points of a new line follow the order of the
    // clicks.
    EXPECT_TRUE(PathEditLogic::instance()->addAtEnd());
    page->slotProcess2DPickPoint(P2D(10, 0));
    EXPECT_EQ(line->pointCount(), 2);
    // After a selection change (here: to several objects) the page still
    // remembers the line but takes no more clicks.
    page->clearNewObjectFlag();
    page->slotProcess2DPickPoint(P2D(20, 0));
    EXPECT_EQ(line->pointCount(), 2);
}

TEST_F(PathPage, LengthsInMetresOrKilometres) {
    // The unit changes at exactly 1000 m: 999.5 is still written in metres with three decimals,
    // 1000.0 already in kilometres with one. 12345 m is 12.345 km and shows as 12.3. Two points at
    // the same place give a length of 0, shown in metres.
    const struct {
        double length;
        const char *value, *unit;
    } cases[] = {
        {999.5, "999.500", "m"}, {1000.0, "1.0", "km"}, {0.0, "0.000", "m"}, {12345.0, "12.3", "km"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.length);
        gom()->clear();
        Path* line = addLine({{0, 0}, {c.length, 0}});
        page->setObject(line);
        // The number as the locale writes it.
        QString expected = QString::fromLatin1(c.value);
        expected.replace(QLatin1Char('.'), QLocale().decimalPoint());
        EXPECT_EQ(page->pathLengthValue->text(), expected);
        EXPECT_EQ(page->pathLengthUnit->text(), QString::fromLatin1(c.unit));
    }
}

TEST_F(PathPage, DeletingMarkedPointsIsOneStep) {
    Path* line = addLine({{0, 0}, {100, 0}, {200, 0}, {300, 0}});
    page->setObject(line);
    // Both inner points are marked. They must go in a single step, so one undo brings back all
    // four points.
    line->markRange(1, 2);
    page->slotDeleteSelectedWaypoint();
    EXPECT_EQ(xs(line), (std::vector<double>{0, 300}));
    EXPECT_EQ(page->countWaypointValue->text(), QStringLiteral("2"));
    EXPECT_EQ(steps(), 1);
    undo->undo();
    EXPECT_EQ(line->pointCount(), 4);
}

TEST_F(PathPage, TextAtTheMarkedPoint) {
    // Takes the place of the input dialog: it answers with the text in input and records the
    // titles and start texts it was given.
    ScriptedPrompt prompt;
    prompt.input = QStringLiteral("Quelle");
    Path* line = addLine({{0, 0}, {100, 0}, {200, 0}});
    // The id is kept so that the line can be fetched from the manager again later without relying
    // on the old pointer.
    const LCGUID lineId = line->id();
    page->setObject(line);

    // Two marked points: nothing is asked.
    line->markRange(0, 1);
    page->slotLabelSelectedWaypoint();
    EXPECT_TRUE(prompt.titles.isEmpty());

    // One marked point: a new text point there, linked both ways.
    line->setSelectedPoint(1, true);
    page->slotLabelSelectedWaypoint();
    ASSERT_EQ(prompt.titles.size(), 1);
    EXPECT_EQ(prompt.titles[0], QStringLiteral("Schnellverknüpfung mit Textpunkt für Linienpunkt"));
    ASSERT_TRUE(line->point(1)->hasLinkId());
    // The text point is reached only through the id stored in the line point, which proves that
    // the link leads to the new object.
    auto* poi = dynamic_cast<POI*>(gom()->findObjectById(line->point(1)->linkId()));
    ASSERT_TRUE(poi);
    bool ok = false;
    EXPECT_EQ(poi->text(0, &ok), QStringLiteral("Quelle"));
    EXPECT_EQ(poi->drawType2D(), 1);
    EXPECT_NEAR(poi->position2D().x, 100.0, 1e-6);

    // Linked: the dialog edits the linked text.
    prompt.input = QStringLiteral("Brunnen");
    page->slotLabelSelectedWaypoint();
    ASSERT_EQ(prompt.titles.size(), 2);
    EXPECT_EQ(prompt.titles[1], QStringLiteral("Verknüpften Textpunkt bearbeiten"));
    // The dialog opens with the text the linked point has now, and the answer then changes that
    // same object instead of making a second one.
    EXPECT_EQ(prompt.starts[1], QStringLiteral("Quelle"));
    EXPECT_EQ(poi->text(0, &ok), QStringLiteral("Brunnen"));

    // A link to a marker: nothing happens.
    auto* marker = new POI(2, 2);
    gom()->addObjectNamed(marker, QStringLiteral("Marke"));
    line = static_cast<Path*>(gom()->findObjectById(lineId));
    line->point(1)->setLinkId(marker->id());
    page->slotLabelSelectedWaypoint();
    EXPECT_EQ(prompt.titles.size(), 2);

    // A deleted link: a new text point, the link id replaced.
    line->point(1)->setLinkId(999999);
    // Counted after the marker was added, so the difference of one is the new text point alone.
    const int count = gom()->count();
    page->slotLabelSelectedWaypoint();
    EXPECT_EQ(prompt.titles.size(), 3);
    EXPECT_EQ(gom()->count(), count + 1);
    EXPECT_NE(line->point(1)->linkId(), LCGUID(999999));

    // Cancel changes nothing.
    prompt.inputOk = false;
    // Without a link the command takes the way that would create a text point, so cancelling has
    // to leave no object link and no step behind.
    line->point(1)->clearLinkId();
    const int steps0 = steps();
    page->slotLabelSelectedWaypoint();
    EXPECT_EQ(steps(), steps0);
    EXPECT_FALSE(line->point(1)->hasLinkId());
}

TEST_F(PathPage, RasterisingPutsPointsIntoLongSegments) {
    // Segment lengths and the points that end up between their ends: f =
    // trunc((D - 10) / 20), evenly spaced.
    const struct {
        // A segment of exactly 30 stays whole, although the formula alone would give 1 there. 31
        // gives trunc(1.05) = 1 point at 15.5, and 100 gives trunc(4.5) = 4 points, 20 apart.
        double d;
        std::vector<double> xs;
    } cases[] = {
        {30, {0, 30}},
        {31, {0, 15.5, 31}},
        {50, {0, 50.0 / 3, 100.0 / 3, 50}},
        {70, {0, 70.0 / 4, 70.0 / 2, 70.0 * 3 / 4, 70}},
        {100, {0, 20, 40, 60, 80, 100}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.d);
        gom()->clear();
        Path* line = addLine({{0, 0}, {c.d, 0}});
        page->setObject(line);
        page->slotRaster();
        const std::vector<double> got = xs(line);
        // Stops here if the sizes differ, because the loop below indexes both lists with the same
        // i.
        ASSERT_EQ(got.size(), c.xs.size());
        for (size_t i = 0; i < got.size(); ++i) EXPECT_NEAR(got[i], c.xs[i], 1e-9) << i;
        // The end points are checked too: after rasterising, old and new points alike carry a
        // height.
        for (int i = 0; i < line->pointCount(); ++i) EXPECT_TRUE(line->point(i)->hasHeight()) << i;
        EXPECT_EQ(steps(), 1);
        undo->undo();
        EXPECT_EQ(line->pointCount(), 2);
    }
    // Several segments keep their order; a single point does nothing.
    gom()->clear();
    Path* line = addLine({{0, 0}, {50, 0}, {50, 31}});
    page->setObject(line);
    page->slotRaster();
    // The segment of 50 gets two points and the one of 31 gets one, so 3 + 3 = 6. Index 4 is the
    // point in the middle of the second segment, at y = 15.5.
    EXPECT_EQ(line->pointCount(), 6);
    EXPECT_NEAR(line->pointPosition(4).y, 15.5, 1e-9);
    gom()->clear();
    line = addLine({{0, 0}});
    page->setObject(line);
    page->slotRaster();
    EXPECT_EQ(line->pointCount(), 1);
    EXPECT_EQ(steps(), 0);
}

TEST_F(PathPage, RasterisingALongLineAsksFirst) {
    ScriptedPrompt prompt;
    // The limit itself does not ask: 50000 m runs at once, 50001 m asks first. Cancel must leave
    // the line and the undo stack as they were.
    const struct {
        double length;
        bool asks;
        QMessageBox::StandardButton answer;
        int steps;
    } cases[] = {
        {50000, false, QMessageBox::Ok, 1},
        {50001, true, QMessageBox::Cancel, 0},
        {60000, true, QMessageBox::Ok, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.length);
        // No undo runs between the cases, so each count of steps relies on starting from an empty
        // project.
        gom()->clear();
        // The prompt outlives the loop pass, so its texts are emptied to count only the questions
        // of this case.
        prompt.texts.clear();
        prompt.answer = c.answer;
        Path* line = addLine({{0, 0}, {c.length, 0}});
        page->setObject(line);
        page->slotRaster();
        EXPECT_EQ(prompt.texts.size(), c.asks ? 1 : 0);
        EXPECT_EQ(steps(), c.steps);
        EXPECT_EQ(line->pointCount() > 2, c.steps == 1);
        if (c.length == 60000) {
            // 60000 m at about 20 m per point gives the 3000 points named in the question.
            EXPECT_TRUE(prompt.texts.value(0).contains(QStringLiteral("ca. 60 km")));
            EXPECT_TRUE(prompt.texts.value(0).contains(QStringLiteral("rund 3000 Punkte")));
            EXPECT_EQ(undo->stack()->text(0), QStringLiteral("WegLinie aufrastern"));
        }
    }
}

TEST_F(PathPage, OnlyTheVisiblePagesShortcutIsLive) {
    QWidget window;
    auto* first = new WinPathProperties(&window);
    auto* second = new WinPathProperties(&window);
    // A child widget counts as visible only when its window is shown, so the window has to be up
    // before the actions can be compared.
    window.show();
    second->hide();
    EXPECT_TRUE(first->actionPOIonLine->isEnabled());
    EXPECT_FALSE(second->actionPOIonLine->isEnabled());
    first->hide();
    second->show();
    // Both pages use the same key sequence in one window. Qt treats two enabled actions with one
    // shortcut as ambiguous and triggers neither, so the enabled state has to follow the visible
    // page.
    EXPECT_FALSE(first->actionPOIonLine->isEnabled());
    EXPECT_TRUE(second->actionPOIonLine->isEnabled());
    EXPECT_EQ(first->actionPOIonLine->shortcut(), QKeySequence(QStringLiteral("Ctrl+Ins")));
}

TEST_F(PathPage, LinksOpenFromTheProjectFolderOrInTheViewer) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    QDir(dir.path()).mkpath(QStringLiteral("projekt/bilder"));
    const QString document = dir.filePath(QStringLiteral("projekt/bilder/a.txt"));
    {
        QFile f(document);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("Weg\n");
    }
    // Projects are written for a product.
    Product* previous = Product::current();
    auto product = std::make_unique<test::TestProduct>();
    ProjectManager* pm = ProjectManager::instance();
    pm->newProject(QStringLiteral("Links"));
    Path* line = addLine({{0, 0}, {100, 0}});
    // Saving gives the project its folder, the place from which the relative link is resolved.
    ASSERT_TRUE(pm->saveProjectAs(dir.filePath(QStringLiteral("projekt/tour.tir")), 2.0));
    QStringList opened;
    // Records the target instead of opening it. The function holds a reference to the local list,
    // so it has to be taken out again before the test ends.
    WinAnnotationsProperties::setLinkOpener([&opened](const QString& target, QWidget*) {
        opened << target;
        return true;
    });
    // Working somewhere else: a relative link still starts at the project.
    const QString oldCurrent = QDir::currentPath();
    QDir::setCurrent(QDir::tempPath());
    line->setLink(QStringLiteral("./bilder/a.txt"));
    page->setObject(line);
    page->pushButton12->click();
    QDir::setCurrent(oldCurrent);
    EXPECT_EQ(opened, QStringList{QUrl::fromLocalFile(document).toString()});

    // A configured viewer gets the link as its one argument.
    QTemporaryDir bin;
    const QString out = bin.filePath(QStringLiteral("args.txt"));
    {
        QFile f(bin.filePath(QStringLiteral("glidora-line-viewer")));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        // The script writes each argument in brackets on a line of its own. It fills a .part file
        // and renames it at the end, so the wait for the final name cannot catch a half-written
        // result.
        f.write(("#!/bin/sh\nfor a in \"$@\"; do printf '[%s]\\n' \"$a\"; done > \"" + out +
                 ".part\"\nmv \"" + out + ".part\" \"" + out + "\"\n")
                    .toUtf8());
        f.close();
        f.setPermissions(f.permissions() | QFile::ExeOwner);
    }
    const QByteArray oldPath = qgetenv("PATH");
    // The folder goes in front of the search path so that the viewer is found by its bare name.
    qputenv("PATH", bin.path().toLocal8Bit() + ':' + oldPath);
    ConfigManager::instance()->setPicViewer(QStringLiteral("glidora-line-viewer"));
    // Leading dashes, a space and a shell expression in one link show how the text is handed over.
    page->linkLineEdit->setText(QStringLiteral("--help $(id)"));
    page->pushButton12->click();
    // The viewer runs as a separate process, so its output appears some time after the click.
    EXPECT_TRUE(QTest::qWaitFor([&] { return QFile::exists(out); }, 10000));
    QFile f(out);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    // One pair of brackets means one argument, spaces included. The expression arrives as plain
    // text, and the "./" in front keeps the dashes from being read as an option.
    EXPECT_EQ(QString::fromUtf8(f.readAll()), QStringLiteral("[./--help $(id)]\n"));
    // The field was applied first, as one step.
    EXPECT_EQ(line->link(), QStringLiteral("--help $(id)"));
    EXPECT_EQ(steps(), 1);
    // Viewer, search path, link opener, project and product all outlast this test and are put back
    // here. The project is reset while its product still exists.
    ConfigManager::instance()->setPicViewer(QString());
    qputenv("PATH", oldPath);
    WinAnnotationsProperties::setLinkOpener({});
    pm->reset();
    product.reset();
    Product::setCurrent(previous);
}

}  // namespace

namespace {

// "Höhenprofil" on the page opens the program's profile window on the line.
TEST_F(PathPage, HeightProfileOpensTheProfileWindowOnTheLine) {
    Path* line = addLine({{0, 0}, {100, 0}, {200, 50}});
    page->setObject(line);
    page->slotShowHeightProfil();
    // Fetched after the command has run. The window is shared, so it is hidden and its lines are
    // cleared before the test's line goes away.
    WinProfile* profile = WinProfile::instance();
    ASSERT_NE(profile, nullptr);
    EXPECT_TRUE(profile->isVisible());
    EXPECT_EQ(profile->lines().size(), 1);
    profile->hide();
    profile->clearLines();
    EXPECT_EQ(steps(), 0);
}

}  // namespace

namespace {

// Records the dialog the page runs instead of running it.
class DialogRecorder : public ScriptedPrompt {
public:
    int execDialog(QDialog& dialog) override {
        // The line is read while the dialog still exists. Another kind of dialog would be counted
        // in runs but leave line null.
        if (auto* mapper = qobject_cast<PathMapperDialog*>(&dialog)) line = mapper->path();
        ++runs;
        // 0 is QDialog::Rejected, so the page goes on as if the user had cancelled.
        return 0;
    }
    Path* line = nullptr;
    int runs = 0;
};

// The ribbon's geotagging command on the page runs the dialog on the shown line.
TEST_F(PathPage, GeotaggingRunsTheDialogOnTheLine) {
    Path* line = addLine({{0, 0}, {100, 0}});
    page->setObject(line);
    // Has to exist before the command runs, or the page would not reach this recorder.
    DialogRecorder prompt;
    page->slotGeotagging();
    EXPECT_EQ(prompt.runs, 1);
    EXPECT_EQ(prompt.line, line);
    EXPECT_EQ(steps(), 0);
}

}  // namespace
