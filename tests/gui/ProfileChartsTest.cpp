// The profile window's charts: the shown lines' curves, zooming in step
// across the plots, picking a position with the values there and the marker
// passed on, the pages below the charts, the data overview and the speeds.
#include "gui/Profile/NQwtPlot.h"
#include "gui/Profile/NTimeScaleDraw.h"
#include "gui/Profile/ProfileCurve.h"
#include "gui/Profile/ProfilePicker.h"
#include "gui/Profile/ScrollZoomer.h"
#include "gui/Profile/WinProfile.h"
#include "gui/Profile/WinProfileSelektor.h"

#include "LCGeoObj/Profile/ProfileData.h"
#include "app/ConfigManager.h"
#include "app/Prompt.h"
#include "tests/LCGeoObj/DemoArea.h"
#include "tests/gui/GuiTestSupport.h"
#include "tests/gui/ObjectManagerSupport.h"
#include "tests/gui/ProfileTestSupport.h"

#include <gtest/gtest.h>
#include <QApplication>
#include <QLabel>
#include <QPainter>
#include <QSignalSpy>
#include <QTest>

#include <qcustomplot.h>

using profile_test::addLine;
using profile_test::LineSpec;

namespace {

class ProfileChartsTest : public ::testing::Test {
protected:
    void SetUp() override {
        test::ensureApplication();
        geotest::useDemoArea();
        objmgr_test::resetProject();
        ConfigManager* c = ConfigManager::instance();
        c->setHpTime(false);
        c->setHpPace(false);
        c->setHpVisible(ProfileHeight | ProfileSlope | ProfileSpeed);
        c->setHpSingleAccel(false);
    }
    void TearDown() override { objmgr_test::resetProject(); }

    // The window on the chart tab with its plots laid out.
    static void openCharts(WinProfile& w) {
        w.fillLines();
        w.updateSeriesBoxes();
        w.setVisibleSeriesMask(ProfileHeight | ProfileSlope | ProfileSpeed);
        w.resize(1000, 1000);
        w.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));
        w.tabWidget->setCurrentIndex(2);
        w.slotTabChanged(w.TabPage2);
        // The splitter's sizes reach the plots before any pixel is worked out.
        QApplication::processEvents();
        for (int i = 0; i < 6; ++i) w.plot(i)->replot();
    }
    static void release(NQwtPlot* plot, Qt::MouseButton button) {
        QMouseEvent e(QEvent::MouseButtonRelease, QPointF(100, 100), QPointF(100, 100), button, Qt::NoButton,
                      Qt::NoModifier);
        QApplication::sendEvent(plot, &e);
    }
    static void mouse(NQwtPlot* plot, QEvent::Type type, QPoint at, Qt::MouseButton button,
                      Qt::MouseButtons held) {
        QMouseEvent e(type, QPointF(at), QPointF(at), button, held, Qt::NoModifier);
        QApplication::sendEvent(plot, &e);
    }
};

QStringList curveNames(QCustomPlot* plot) {
    QStringList names;
    for (int i = 0; i < plot->plottableCount(); ++i)
        if (qobject_cast<ProfileCurve*>(plot->plottable(i))) names << plot->plottable(i)->name();
    return names;
}

TEST_F(ProfileChartsTest, OnlyShownLinesDrawAndTheirSeriesFollowTheBoxes) {
    addLine({.name = "Nord"});
    addLine({.name = "Süd", .points = 6});
    WinProfile w;
    openCharts(w);
    EXPECT_EQ(curveNames(w.plot(0)), QStringList({"Nord", QString::fromUtf8("Süd")}));
    EXPECT_EQ(curveNames(w.plot(1)).size(), 2);  // slopes from the heights
    EXPECT_EQ(curveNames(w.plot(3)).size(), 0);  // no pulse
    EXPECT_FALSE(w.plot(0)->isHidden());
    EXPECT_TRUE(w.plot(3)->isHidden());
    // The x range runs over the longer line, in whole steps of the scale.
    EXPECT_DOUBLE_EQ(w.plot(0)->xAxis->range().lower, 0.0);
    EXPECT_DOUBLE_EQ(w.plot(0)->xAxis->range().upper, 1.0);
    EXPECT_FALSE(w.chartsChanged());

    w.lines()[1]->setColourIndex(-1);
    w.lines()[0]->checkSteigung->setChecked(false);
    w.rebuildCharts();
    EXPECT_EQ(curveNames(w.plot(0)), QStringList({"Nord"}));
    EXPECT_EQ(curveNames(w.plot(1)).size(), 0);
    EXPECT_FALSE(w.lines()[1]->isDrawn());
    // Every plot has a picker in marker mode and a zoomer off.
    for (int i = 0; i < 6; ++i) {
        ASSERT_TRUE(w.picker(i) && w.zoomer(i));
        EXPECT_TRUE(w.picker(i)->isEnabled());
        EXPECT_FALSE(w.zoomer(i)->isEnabled());
    }
    w.buttonZoom->setChecked(true);
    w.slotZoomOn();
    EXPECT_FALSE(w.markerMode());
    EXPECT_FALSE(w.buttonMarker->isChecked());
    EXPECT_TRUE(w.zoomer(2)->isEnabled());
    EXPECT_FALSE(w.picker(2)->isEnabled());
    w.rebuildCharts();  // the mode carries over to new zoomers
    EXPECT_TRUE(w.zoomer(0)->isEnabled());
}

TEST_F(ProfileChartsTest, AZoomGetsItsMinimumAndTheOtherPlotsFollowInXOnly) {
    addLine({.name = "Rampe", .height = [](int i) { return 500.0 + 2.0 * i; }});
    WinProfile w;
    openCharts(w);
    const QRectF slopeBase = w.zoomer(1)->zoomRect();
    const QRectF speedBase = w.zoomer(2)->zoomRect();
    // A drag over 0.005 km and 0.4 m.
    w.zoomer(0)->zoom(QRectF(0.4, 510.0, 0.005, 0.4));
    const QRectF z = w.zoomer(0)->zoomRect();
    EXPECT_NEAR(z.width(), 0.008, 1e-9);
    EXPECT_NEAR(z.height(), 1.0, 1e-9);
    EXPECT_NEAR(z.center().x(), 0.4025, 1e-9);
    EXPECT_NEAR(z.center().y(), 510.2, 1e-9);
    for (int i : {1, 2}) {
        const QRectF other = w.zoomer(i)->zoomRect();
        EXPECT_NEAR(other.left(), z.left(), 1e-12) << i;
        EXPECT_NEAR(other.width(), z.width(), 1e-12) << i;
    }
    EXPECT_EQ(w.zoomer(1)->zoomRect().top(), slopeBase.top());
    EXPECT_EQ(w.zoomer(2)->zoomRect().height(), speedBase.height());
    EXPECT_EQ(w.xScaleDraw(0)->precision(), 3);  // 0.008 km visible
    EXPECT_EQ(w.yScaleDraw(0)->precision(), 1);

    // A tab change keeps the zoom; a right release in any plot unzooms all.
    w.slotTabChanged(w.TabPage2);
    EXPECT_GT(w.zoomer(0)->zoomRectIndex(), 0);
    EXPECT_NEAR(w.zoomer(1)->zoomRect().width(), 0.008, 1e-9);
    release(w.plot(2), Qt::LeftButton);
    EXPECT_GT(w.zoomer(0)->zoomRectIndex(), 0);
    release(w.plot(2), Qt::RightButton);
    for (int i = 0; i < 6; ++i) EXPECT_EQ(w.zoomer(i)->zoomRectIndex(), 0) << i;
    EXPECT_EQ(w.zoomer(1)->zoomRect(), slopeBase);
    EXPECT_EQ(w.xScaleDraw(0)->precision(), 1);

    // A unit change drops the zoom at the next build.
    w.zoomer(0)->zoom(QRectF(0.2, 505.0, 0.1, 5.0));
    w.radio_pace->setChecked(true);
    w.slotTabChanged(w.TabPage2);
    for (int i = 0; i < 6; ++i) EXPECT_EQ(w.zoomer(i)->zoomRectIndex(), 0) << i;
}

TEST_F(ProfileChartsTest, OnTheTimeAxisAZoomIsAtLeastATenthOfAMinute) {
    addLine({.name = "Lauf", .points = 21, .step = 50.0, .secondsPerStep = 18.0});
    ConfigManager::instance()->setHpTime(true);
    WinProfile w;
    openCharts(w);
    ASSERT_TRUE(w.timeAxis());
    EXPECT_TRUE(w.xScaleDraw(0)->timeMode());
    EXPECT_EQ(w.plot(0)->xAxis->label(), "Dauer in Stunden:Minuten:Sekunden");
    ASSERT_EQ(curveNames(w.plot(0)).size(), 1);
    w.zoomer(0)->zoom(QRectF(2.0, 505.0, 0.05, 10.0));
    EXPECT_NEAR(w.zoomer(0)->zoomRect().width(), 0.1, 1e-7);
    EXPECT_NEAR(w.zoomer(0)->zoomRect().center().x(), 2.025, 1e-9);
}

TEST_F(ProfileChartsTest, APickShowsTheValuesAndPassesTheMarkerOn) {
    addLine({.name = "Rot", .secondsPerStep = 36.0});
    addLine({.name = "Hell", .points = 4});
    WinProfile w;
    openCharts(w);
    w.lines()[1]->setColourIndex(9);  // "Hellgrün"
    w.slotTabChanged(w.TabPage2);
    ASSERT_EQ(w.currentLine(), w.lines()[0]);
    QSignalSpy marks(&w, &WinProfile::setMarkPoint2D);
    QSignalSpy camera(&w, &WinProfile::setCameraPosition);
    QSignalSpy added(&w, &WinProfile::sigAddMarker);
    w.buttonShow2D->setChecked(true);
    w.slot2DViewOn();
    w.buttonCenter->setChecked(true);

    NQwtPlot* plot = w.plot(0);
    const QPoint at(int(std::lround(plot->xAxis->coordToPixel(0.5))), plot->axisRect()->center().y());
    const double picked = plot->xAxis->pixelToCoord(at.x());
    mouse(plot, QEvent::MouseButtonPress, at, Qt::LeftButton, Qt::LeftButton);
    EXPECT_EQ(w.widgetStack1->currentIndex(), 1);
    EXPECT_TRUE(w.picker(0)->line()->visible());
    ASSERT_GE(marks.count(), 1);
    const P2D p = marks.last().at(0).value<P2D>();
    EXPECT_NEAR(p.x, picked * 1000.0, 1e-6);
    EXPECT_NEAR(p.y, profile_test::kRowY, 1e-6);
    EXPECT_NEAR(w.markerDistance(), picked * 1000.0, 1e-6);
    ASSERT_GE(camera.count(), 1);
    EXPECT_EQ(camera.last().at(0).toInt(), int(p.x));
    EXPECT_EQ(camera.last().at(1).toInt(), int(p.y));
    EXPECT_TRUE(w.buttonMarkPos->isEnabled());
    EXPECT_TRUE(w.lines()[0]->line()->profileMarkerVisible());
    EXPECT_FALSE(w.lines()[1]->line()->profileMarkerVisible());

    // Column 1 in red with white text, column 10 in light green with black
    // text; the second line is 300 m long: only "-" at 500 m.
    auto label = [&](int k, int row) {
        return w.WStackPage1->findChild<QLabel*>(QString("textV%1_%2").arg(k).arg(row));
    };
    EXPECT_EQ(label(1, 1)->text(),
              QLocale().toString(w.lines()[0]->profileData()->getHeightAt(picked * 1000.0), 'f', 1));
    EXPECT_EQ(label(1, 3)->text(), QLocale().toString(10.0, 'f', 1));  // 100 m in 36 s
    EXPECT_EQ(label(1, 1)->palette().color(QPalette::WindowText), QColor(Qt::white));
    EXPECT_EQ(label(1, 1)->palette().color(QPalette::Window), QColor(255, 0, 10));
    for (int row = 1; row <= 8; ++row) EXPECT_EQ(label(10, row)->text(), "-") << row;
    EXPECT_EQ(label(10, 1)->palette().color(QPalette::WindowText), QColor(Qt::black));
    EXPECT_TRUE(label(2, 1)->isHidden());
    EXPECT_EQ(w.textKat7->text(), "Bisherige Tourdauer");

    // Moving with the button held follows; the release goes back to the legend.
    const QPoint further(at.x() + 40, at.y());
    const double followed = plot->xAxis->pixelToCoord(further.x()) * 1000.0;
    mouse(plot, QEvent::MouseMove, further, Qt::NoButton, Qt::LeftButton);
    EXPECT_NEAR(w.markerPosition().x, followed, 1e-6);
    mouse(plot, QEvent::MouseButtonRelease, further, Qt::LeftButton, Qt::NoButton);
    EXPECT_EQ(w.widgetStack1->currentIndex(), 0);
    EXPECT_FALSE(w.picker(0)->line()->visible());

    w.slotMarkActPos();
    ASSERT_EQ(added.count(), 1);
    EXPECT_NEAR(added[0][1].toFloat(), float(w.markerDistance()), 1e-3f);
    // A marker 5 mm from the line's start (x 0.005) places nothing.
    w.showValuesAt(0.000005);
    EXPECT_NEAR(w.markerPosition().x, 0.005, 1e-9);
    w.slotMarkActPos();
    EXPECT_EQ(added.count(), 1);
    // Zoom mode picks nothing.
    w.buttonZoom->setChecked(true);
    w.slotZoomOn();
    const int before = int(marks.count());
    mouse(plot, QEvent::MouseButtonPress, at, Qt::LeftButton, Qt::LeftButton);
    mouse(plot, QEvent::MouseButtonRelease, at, Qt::LeftButton, Qt::NoButton);
    EXPECT_EQ(marks.count(), before);
    w.slotRemoveMarker();
    EXPECT_FALSE(w.buttonMarkPos->isEnabled());
    EXPECT_FALSE(w.lines()[0]->line()->profileMarkerVisible());
}

TEST_F(ProfileChartsTest, LegendPageAndSingleLinePage) {
    addLine({.name = "Erste"});
    addLine({.name = "Zweite"});
    addLine({.name = "Dritte"});
    WinProfile w;
    w.fillLines();
    w.lines()[1]->setColourIndex(-1);
    w.lines()[2]->setColourIndex(6);
    w.fillDataPage();
    auto on = [&](const char* name) { return !w.WStackPage->findChild<QLabel*>(name)->isHidden(); };
    EXPECT_TRUE(on("textPfadName1"));
    EXPECT_FALSE(on("textPfadName2"));
    EXPECT_TRUE(on("textPic7"));
    EXPECT_EQ(w.WStackPage->findChild<QLabel*>("textPfadName7")->text(), "Dritte");
    EXPECT_EQ(w.comboCurves->count(), 2);
    EXPECT_EQ(w.shownLineCount(), 2);
    // One line shown with "data of the line" ticked: its totals on page 2.
    w.checkOnlyOneData->setChecked(true);
    w.lines()[0]->setColourIndex(-1);
    w.tabWidget->setCurrentIndex(2);
    w.slotTabChanged(w.TabPage2);
    EXPECT_EQ(w.widgetStack1->currentIndex(), 2);
    EXPECT_EQ(w.textName->text(), "Dritte");
    EXPECT_EQ(w.textLength->text(), QLocale().toString(1000.0, 'f', 0) + " m");
    EXPECT_EQ(w.currentLine(), w.lines()[2]);
}

// Ink (not white) in a column of the picture between two rows.
bool inkInColumn(const QImage& image, int x, int top, int bottom) {
    for (int y = top; y <= bottom; ++y)
        if (qGray(image.pixel(x, y)) < 200) return true;
    return false;
}

TEST_F(ProfileChartsTest, OverviewClipsLongNamesAndDrawsItsFrameWithoutLines) {
    WinProfile w;
    {
        // No line: the headers and the frames only.
        QImage empty(1030, 540, QImage::Format_RGB32);
        empty.fill(Qt::white);
        QPainter painter(&empty);
        w.paintOverview(&painter, 1025, 540);
        painter.end();
        EXPECT_TRUE(inkInColumn(empty, 20, 0, 539));   // the frame's left edge (x0 - 1 = 19)
        EXPECT_TRUE(inkInColumn(empty, 300, 0, 200));  // rising headers
    }
    addLine({.name = QString(60, QChar('W'))});
    w.fillLines();
    QPixmap pixmap = w.overviewPixmap();
    ASSERT_EQ(pixmap.size(), QSize(1030, 540));
    const QImage image = pixmap.toImage();
    // The name column is 15 % of 1025 pixels: 153; the table starts at 173.
    const int nameW = int(0.15 * 1025);
    const int x0 = nameW + 20;
    // Find the row band: the frame's left edge at x0 - nameW - 8.
    int top = -1, bottom = -1;
    for (int y = 0; y < image.height(); ++y)
        if (qGray(image.pixel(x0 - 1, y)) < 128) {
            if (top < 0) top = y;
            bottom = y;
        }
    ASSERT_GT(bottom - top, 5);
    // Inside the frames (the outer one two pixels out, the inner edges at top and bottom - 1).
    const int inTop = top + 4, inBottom = bottom - 3;
    EXPECT_TRUE(inkInColumn(image, nameW + 10, inTop, inBottom));  // the name...
    for (int x = nameW + 15; x <= x0 - 3; ++x)                     // ...ends at its column
        EXPECT_FALSE(inkInColumn(image, x, inTop, inBottom)) << x;
    EXPECT_TRUE(inkInColumn(image, x0 + 30, inTop, inBottom));  // the length
}

TEST_F(ProfileChartsTest, TypedSpeedsAndSpeedProfiles) {
    RecordingPrompt prompt;
    WinProfile w;
    EXPECT_EQ(w.combo_Profile->itemText(0), "-");
    const double flat = w.speeds()[0];
    w.edit_ebene->setText("12.5");
    w.slotSpeedEbeneIn();
    EXPECT_NEAR(w.speeds()[0], 12.5 / double(3.6f), 1e-12);
    w.edit_ebene->setText("700");
    w.slotSpeedEbeneIn();
    EXPECT_NEAR(w.speeds()[0], 12.5 / double(3.6f), 1e-12);
    EXPECT_EQ(w.edit_ebene->text(), QLocale().toString(12.5, 'f', 1));  // the rejected text replaced
    w.radio_pace->setChecked(true);
    EXPECT_EQ(w.textSpeedScale3->text(), "Min/km");
    w.edit_5fall->setText("6");
    w.slotSpeedFall5In();
    EXPECT_NEAR(w.speeds()[3], 100.0 / 36.0, 1e-12);
    (void)flat;

    prompt.answerText("Bergtour");
    w.slotNewProfile();
    prompt.answerText("Bergtour");
    w.slotNewProfile();  // a second of the name: nothing
    ASSERT_EQ(w.combo_Profile->count(), 2);
    EXPECT_EQ(w.combo_Profile->currentText(), "Bergtour");
    EXPECT_EQ(w.speedProfiles().profiles[0].speeds[3], 100.0 / 36.0);
    w.edit_5fall->setText("5");
    w.slotSpeedFall5In();
    w.slotChangeProfile();
    EXPECT_NEAR(w.speedProfiles().profiles[0].speeds[3], 100.0 / 30.0, 1e-12);
    w.combo_Profile->setCurrentIndex(0);
    w.slotSelectProfil("-");
    EXPECT_FALSE(w.buttonDelProfile->isEnabled());
    w.combo_Profile->setCurrentIndex(1);
    w.slotSelectProfil("Bergtour");
    EXPECT_TRUE(w.buttonDelProfile->isEnabled());
    w.slotDelProfile();
    EXPECT_EQ(w.combo_Profile->count(), 1);
    EXPECT_EQ(w.combo_Profile->itemText(0), "-");
    EXPECT_TRUE(w.speedProfiles().profiles.empty());
}

}  // namespace
