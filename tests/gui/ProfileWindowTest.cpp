// The height profile window: its line entries from the project, colours,
// series boxes, settings and the size of the chart area.
#include "gui/Profile/NQwtPlot.h"
#include "gui/Profile/NTimeScaleDraw.h"
#include "gui/Profile/WinProfile.h"
#include "gui/Profile/WinProfileSelektor.h"

#include "LCGeoObj/GeoObjectManager.h"
#include "LCGeoObj/Path.h"
#include "LCGeoObj/Profile/ProfileData.h"
#include "app/ConfigManager.h"
#include "tests/LCGeoObj/DemoArea.h"
#include "tests/gui/GuiTestSupport.h"
#include "tests/gui/ObjectManagerSupport.h"

#include <gtest/gtest.h>
#include <QSignalSpy>
#include <QTest>
#include <QSplitter>
#include <QTest>

#include <qcustomplot.h>

namespace {

// Nodes go 100 m east and 10 m north per step and climb 5 m. A path with a single point is built
// on purpose in some tests, since it is too short for a profile. Selection is set after the path
// has joined the manager.
Path* addPath(const QString& name, int points, int kind = Path::kLine, bool selected = false) {
    auto* line = new Path(kind);
    line->setName(name);
    for (int i = 0; i < points; ++i) {
        PathPoint p;
        p.set2DPosition(1000.0 + 100.0 * i, 2000.0 + 10.0 * i);
        p.setHeight(400.0 + 5.0 * i);
        line->addPoint(p, true);
    }
    GeoObjectManager::instance()->addObject(line);
    if (selected) line->setSelected(true);
    return line;
}

// Keeps the order of the window's list, so comparing the result checks both which lines are
// present and where they stand.
QStringList entryNames(const WinProfile& window) {
    QStringList names;
    for (const WinProfileSelektor* e : window.lines()) names << e->line()->name();
    return names;
}

// The window reads its lines from the project, which is shared through a singleton. Resetting it
// on both sides keeps the entry counts and colour indices of each test independent of the paths
// added by another.
class ProfileWindowTest : public ::testing::Test {
protected:
    void SetUp() override {
        test::ensureApplication();
        geotest::useDemoArea();
        objmgr_test::resetProject();
    }
    void TearDown() override { objmgr_test::resetProject(); }
};

// With a selection in the project, fillLines takes just the selected lines. The first path is left
// out for not being selected, the last one despite being selected, because a single point makes no
// profile; 14 entries remain.
TEST_F(ProfileWindowTest, SelectedLinesGetTheTwelveColoursInProjectOrder) {
    addPath("nicht gewählt", 3);
    for (int i = 0; i < 14; ++i) addPath(QString("Tour %1").arg(i), 3, Path::kLine, true);
    addPath("ein Punkt", 1, Path::kLine, true);
    WinProfile window;
    window.fillLines();
    ASSERT_EQ(window.lines().size(), 14);
    for (int i = 0; i < 14; ++i) {
        EXPECT_EQ(window.lines()[i]->line()->name(), QString("Tour %1").arg(i));
        // Colours 0 to 11 go to the first twelve entries; Tour 12 and Tour 13 are listed but get
        // -1 and so stay undrawn.
        EXPECT_EQ(window.lines()[i]->colourIndex(), i < 12 ? i : -1) << i;
    }
    EXPECT_EQ(window.lines()[0]->comboColor->currentText(), "Rot");
    EXPECT_EQ(window.lines()[11]->comboColor->currentText(), "Helllila");
    EXPECT_EQ(window.lines()[12]->comboColor->currentText(), "Nicht anzeigen");
}

// Nothing is selected here, so fillLines takes every path that is long enough, the area included.
// refreshLines is stricter about what it adds but keeps what is already listed.
TEST_F(ProfileWindowTest, RefreshKeepsAnAreaButAddsOnlyLinesAndRoutingLines) {
    for (int i = 0; i < 3; ++i) addPath(QString("Linie %1").arg(i), 2);
    addPath("Fläche", 2, Path::kArea);
    // Declared before the window so that it is destroyed after it: the window's entries point to
    // their lines, and the removed line must outlive them even if the test stops early.
    std::unique_ptr<LCGeoObject> removed;
    WinProfile window;
    window.fillLines();
    EXPECT_EQ(entryNames(window),
              QStringList({"Linie 0", "Linie 1", "Linie 2", QString::fromUtf8("Fläche")}));

    addPath("Neue Fläche", 3, Path::kArea);
    addPath("Route", 3, Path::kRouting);
    addPath("ein Punkt", 1);
    // Of the three new paths just the routing line is appended: the second area is of the wrong
    // kind and the other has one point. The area from the first fill keeps its place.
    window.refreshLines();
    EXPECT_EQ(entryNames(window),
              QStringList({"Linie 0", "Linie 1", "Linie 2", QString::fromUtf8("Fläche"), "Route"}));
    EXPECT_FALSE(window.lines().last()->isShown());  // added without colour

    // A line cut down to one point, or removed, leaves the list.
    Path* first = window.lines()[0]->line();
    // This line had two points and stays in the project with one, so it must leave the list for
    // its length alone.
    first->removePoint(1);
    ASSERT_EQ(first->pointCount(), 1);
    // The list has not been refreshed since the point was removed, so position 1 is still "Linie
    // 1". removeObject hands the line over to the caller, and the unique_ptr then owns it.
    removed.reset(GeoObjectManager::instance()->removeObject(window.lines()[1]->line()));
    window.refreshLines();
    EXPECT_EQ(entryNames(window), QStringList({"Linie 2", QString::fromUtf8("Fläche"), "Route"}));
}

// After fillLines, line i has colour i. No two entries may share a colour, so the window must
// react when an entry reports a new choice.
TEST_F(ProfileWindowTest, ColoursBelongToOneLineAndAreDistributed) {
    for (int i = 0; i < 4; ++i) addPath(QString("Linie %1").arg(i), 3);
    WinProfile window;
    window.fillLines();
    ASSERT_EQ(window.lines().size(), 4);
    // Line 3 takes line 1's colour: line 1 has none.
    WinProfileSelektor* taker = window.lines()[3];
    taker->comboColor->setCurrentIndex(2);  // "Grün", colour 1
    // setCurrentIndex alone does not raise textActivated; emitting it plays the user's pick, which
    // the entry reports and the window answers by taking colour 1 from its former holder.
    emit taker->comboColor->textActivated(taker->comboColor->currentText());
    EXPECT_EQ(window.lines()[1]->colourIndex(), -1);
    EXPECT_EQ(taker->colourIndex(), 1);
    EXPECT_EQ(window.lines()[0]->colourIndex(), 0);
    // The free colour (line 3's old one) goes to the line without one.
    window.slotColorDistr();
    EXPECT_EQ(window.lines()[1]->colourIndex(), 3);
    window.lines()[0]->setColourIndex(-1);
    window.lines()[2]->setColourIndex(-1);
    window.slotColorDistr();  // lowest first, in list order
    EXPECT_EQ(window.lines()[0]->colourIndex(), 0);
    EXPECT_EQ(window.lines()[2]->colourIndex(), 2);
    window.slotAllOff();
    for (const WinProfileSelektor* e : window.lines()) EXPECT_FALSE(e->isShown());
    window.slot12On();
    for (int i = 0; i < 4; ++i) EXPECT_EQ(window.lines()[i]->colourIndex(), i);

    // The window's own combo boxes hold the choice, and the two slots pass it to each entry.
    // Position 3 is a width of four points because the list starts at one.
    window.comboWidth->setCurrentIndex(3);
    window.comboMarker->setCurrentIndex(5);
    window.slotWidthAll();
    window.slotMarkerAll();
    for (const WinProfileSelektor* e : window.lines()) {
        EXPECT_EQ(e->comboWidth->currentText(), "4 Punkte");
        EXPECT_EQ(e->comboMarker->currentText(), "Dreieck");
    }
}

TEST_F(ProfileWindowTest, SeriesBoxesFollowWhatTheLinesOffer) {
    WinProfile window;
    window.fillLines();  // no lines: nothing offered on either axis
    window.updateSeriesBoxes();
    for (QCheckBox* box : {window.checkHoehen, window.checkSteigung, window.checkSpeed, window.checkPuls,
                           window.checkWatt, window.checkRPM}) {
        EXPECT_FALSE(box->isEnabled());
        EXPECT_FALSE(box->isChecked());
    }
    // Switching the axis writes the setting to the ConfigManager at once. The distance axis is
    // restored before the next part, since the setting is shared and the series offered are asked
    // for per axis.
    window.radioZeit->setChecked(true);
    EXPECT_TRUE(window.timeAxis());
    EXPECT_TRUE(ConfigManager::instance()->getHpTime());
    EXPECT_EQ(window.checkedSeries(), 0);
    window.radioWeg->setChecked(true);
    EXPECT_FALSE(ConfigManager::instance()->getHpTime());

    // Heights: the height box is offered; no box checked any more ticks all offered.
    addPath("Höhenweg", 4);
    window.fillLines();
    window.updateSeriesBoxes();
    EXPECT_TRUE(window.checkHoehen->isEnabled());
    EXPECT_TRUE(window.checkHoehen->isChecked());
    EXPECT_FALSE(window.checkPuls->isEnabled());
    // Pulse is asked for but not offered by this line, so its bit is dropped and just the height
    // box is ticked.
    window.setVisibleSeriesMask(ProfileHeight | ProfilePulse);
    EXPECT_EQ(window.checkedSeries(), ProfileHeight);
    // Each click on a box is stored right away, down to an empty mask of 0 when the last one is
    // unticked.
    window.checkHoehen->setChecked(false);
    EXPECT_EQ(ConfigManager::instance()->getHpVisible(), 0);
    window.checkHoehen->setChecked(true);
    EXPECT_EQ(ConfigManager::instance()->getHpVisible(), ProfileHeight);
}

TEST_F(ProfileWindowTest, FilterWidthFromTheSlider) {
    WinProfile window;
    // Each slider step adds 50 m to a base of 15 m: step 3 gives 15 + 3 * 50 = 165. The slot also
    // stores the width in the configuration.
    const struct {
        int value;
        double metres;
    } cases[] = {{0, 15.0}, {10, 515.0}, {3, 165.0}};
    for (const auto& c : cases) {
        window.slotFilter(c.value);
        EXPECT_EQ(window.filterWidth(), c.metres) << c.value;
        EXPECT_EQ(ConfigManager::instance()->getHpFilterWidth(), c.metres);
    }
    // A new window sets its slider from the stored width, truncating.
    ConfigManager::instance()->setHpFilterWidth(140.0);
    WinProfile next;
    EXPECT_EQ(next.sliderFilter->value(), 2);
    EXPECT_EQ(next.filterWidth(), 140.0);
}

// The height of the chart area follows from the number of ticked series and the height per plot,
// which depends on the tab but never drops below 100 in these cases.
TEST_F(ProfileWindowTest, ChartAreaGrowsWithTheCheckedSeries) {
    addPath("Tour", 4);
    WinProfile window;
    window.fillLines();
    window.updateSeriesBoxes();
    window.checkSteigung->setChecked(true);
    window.checkSpeed->setChecked(true);
    // The later sums count on three plots, so the test stops here if the line offers no slope or
    // speed.
    ASSERT_EQ(window.checkedSeries() & (ProfileHeight | ProfileSlope | ProfileSpeed),
              ProfileHeight | ProfileSlope | ProfileSpeed);
    window.setVisibleSeriesMask(ProfileHeight | ProfileSlope | ProfileSpeed);
    const struct { int tabHeight, plotHeight; } cases[] = {{770, 500}, {300, 100}, {200, 100}};
    for (const auto& c : cases) {
        // The window is never shown, and Qt holds back resize events for hidden widgets, so
        // layoutCharts has to be called directly after the resize.
        window.tabWidget->resize(600, c.tabHeight);
        window.layoutCharts();
        // Three plots with 5 pixels added to each, plus 10 for the whole: a tab height of 770
        // gives 3 * 505 + 10 = 1525, and both small ones give 3 * 105 + 10 = 325.
        EXPECT_EQ(window.splitter()->height(), 3 * (c.plotHeight + 5) + 10) << c.tabHeight;
        const QList<int> sizes = window.splitter()->sizes();
        // QSplitter lists hidden widgets too, with size 0, so the count stays at seven whichever
        // series are ticked.
        ASSERT_EQ(sizes.size(), 7);
        EXPECT_FALSE(window.plot(0)->isHidden());
        // Plot 3 belongs to the pulse, which is not in the mask.
        EXPECT_TRUE(window.plot(3)->isHidden());
    }
    EXPECT_EQ(window.splitter()->width(), window.scrollViewDiagramme->width() - 20);
}

TEST_F(ProfileWindowTest, HidingReportsClosedAndTheLegendFollowsItsAction) {
    WinProfile window;
    QSignalSpy closed(&window, &WinProfile::closed);
    QSignalSpy removed(&window, &WinProfile::removeMarkPoint);
    window.show();
    // Closing hides the window and must report it exactly once. The marker removal may be
    // signalled more than once, hence the looser check below.
    window.datei_Close_Action->trigger();
    EXPECT_FALSE(window.isVisible());
    EXPECT_EQ(closed.count(), 1);
    EXPECT_GE(removed.count(), 1);
    EXPECT_TRUE(window.legend());
    window.drucken_Legende_Common_Action->trigger();
    EXPECT_FALSE(window.legend());
}

// Escape closes the window like the other tool windows, also when a chart
// has the focus; Escape with a modifier does not.
TEST_F(ProfileWindowTest, EscapeClosesTheWindow) {
    addPath("Tour", 3, Path::kLine, true);
    WinProfile window;
    QSignalSpy closed(&window, &WinProfile::closed);
    window.showProfile();
    ASSERT_TRUE(window.isVisible());
    // The keys go to a chart inside the window and not to the window itself, to cover the case
    // where a child has the focus.
    QWidget* inner = window.findChild<QCustomPlot*>();
    ASSERT_NE(inner, nullptr);
    // The modified key comes first, while the window is still open; it must leave it open, so the
    // single closed signal at the end comes from the plain Escape.
    QTest::keyClick(inner, Qt::Key_Escape, Qt::ShiftModifier);
    EXPECT_TRUE(window.isVisible());
    QTest::keyClick(inner, Qt::Key_Escape);
    EXPECT_FALSE(window.isVisible());
    EXPECT_EQ(closed.count(), 1);
}

}  // namespace

namespace {

TEST_F(ProfileWindowTest, SixPlotsWithTheirTitlesAndLabels) {
    WinProfile window;
    const char* yTitles[6] = {"Höhe über NN",           "Steigung", "Geschwindigkeit in km/h",
                              "Herzschläge pro Minute", "Watt",     "Umdrehungen pro Minute"};
    const char* titles[6] = {"Höhenprofil", "Steigungsprofil", "Geschwindigkeitsprofil",
                             "Pulsprofil",  "Leistungsprofil", "Trittfrequenz- / Drehzahlprofil"};
    for (int i = 0; i < 6; ++i) {
        NQwtPlot* plot = window.plot(i);
        ASSERT_NE(plot, nullptr);
        EXPECT_EQ(plot->yAxis->label(), QString::fromUtf8(yTitles[i]));
        // The title is a text element in the top left cell of the plot's layout; the cast gives
        // null if something else sits there.
        auto* title = qobject_cast<QCPTextElement*>(plot->plotLayout()->element(0, 0));
        ASSERT_NE(title, nullptr);
        EXPECT_EQ(title->text(), QString::fromUtf8(titles[i]));
        EXPECT_EQ(window.xScaleDraw(i)->suffix(), " km");
    }
    // The height axis writes metres with one decimal.
    NQwtPlot* heights = window.plot(0);
    heights->resize(500, 300);
    heights->yAxis->setRange(400.0, 401.0);
    // QCustomPlot works out ticks and their labels during a replot, so without this call the
    // labels would not match the range just set. A range of one metre puts ticks between whole
    // metres, and QLocale supplies the same decimal sign as the axis.
    heights->replot();
    EXPECT_TRUE(heights->yAxis->tickVectorLabels().contains(QLocale().toString(400.4, 'f', 1) + "m"))
        << heights->yAxis->tickVectorLabels().join(' ').toStdString();
}

}  // namespace

namespace {

// At the window's default size the chart tab shows one plot whole, both
// axes included, without scrolling.
TEST_F(ProfileWindowTest, DefaultSizeShowsTheWholePlot) {
    addPath("Tour", 12, Path::kLine, true);
    WinProfile window;
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    // The lines are filled in after the window is on screen, so the charts have to be laid out at
    // the size it opened with; the test sets no size of its own.
    window.fillLines();
    window.updateSeriesBoxes();
    window.tabWidget->setCurrentIndex(2);
    QCoreApplication::processEvents();
    ASSERT_FALSE(window.plot(0)->isHidden());
    QWidget* viewport = window.scrollViewDiagramme->viewport();
    // Gives the plot's rectangle in the coordinates of the scroll area's visible part. It is a
    // lambda because the layout may still be moving and each check needs the current position.
    const auto plotRect = [&] { return QRect(window.plot(0)->mapTo(viewport, QPoint(0, 0)), window.plot(0)->size()); };
    // Polls until the plot lies fully inside the visible part or the wait runs out, as layout
    // changes arrive through the event loop.
    const bool whole = QTest::qWaitFor([&] { return viewport->rect().contains(plotRect()); });
    const QRect plot = plotRect();
    EXPECT_TRUE(whole) << "plot " << plot.x() << "," << plot.y() << " " << plot.width() << "x" << plot.height()
                       << " in " << viewport->width() << "x" << viewport->height();
    // A plot squeezed to almost nothing would also fit, so the minimum height is checked as well.
    EXPECT_GE(plot.height(), 100);
}

}  // namespace
