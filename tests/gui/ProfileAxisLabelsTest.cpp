// Labels of the profile plots' axes, and the plot's mouse reports.
#include "gui/Profile/NQwtPlot.h"
#include "gui/Profile/NTimeScaleDraw.h"
#include "tests/gui/GuiTestSupport.h"

#include <gtest/gtest.h>
#include <QSignalSpy>
#include <QTest>

namespace {

TEST(ProfileAxisLabels, TimeLabelsCountTheWholeTour) {
    // In time mode the values are minutes, and neither the precision nor the suffix shows up in
    // the labels.
    NTimeScaleDraw draw(true, 2, " km");
    // 61.25 minutes give 1 h 1 min 15 s. 59.999 minutes are 3599.94 s and stay at 59:59, so the
    // fraction is cut off, not rounded. Hours run past 24 and can take three digits.
    const struct {
        double minutes;
        const char* text;
    } cases[] = {
        {0.0, "00:00:00"},    {0.5, "00:00:30"},    {59.999, "00:59:59"},  {61.25, "01:01:15"},
        {1440.0, "24:00:00"}, {1500.0, "25:00:00"}, {6000.0, "100:00:00"}, {-1.5, "-00:01:30"},
    };
    for (const auto& c : cases) EXPECT_EQ(draw.label(c.minutes), c.text) << c.minutes;
}

TEST(ProfileAxisLabels, NumbersInTheUsersLocaleWithTheirSuffix) {
    // A default-constructed QLocale is the current default, kept here to be put back at the end.
    const QLocale saved;
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    NTimeScaleDraw height(false, 1, "m");
    EXPECT_EQ(height.label(432.26), "432,3m");
    NTimeScaleDraw distance(false, 2, " km");
    EXPECT_EQ(distance.label(1234.5), "1.234,50 km");
    QLocale::setDefault(QLocale::c());
    // The same object now writes a point, so the locale is looked up per label and not stored at
    // construction.
    EXPECT_EQ(height.label(432.26), "432.3m");
    QLocale::setDefault(saved);
}

TEST(ProfileAxisLabels, PrecisionForTheVisibleRange) {
    // 9 is none of the expected precisions, so the first case can't pass on the starting value.
    NTimeScaleDraw draw(false, 9, "");
    // The steps lie at 7, 0.7, 0.07 and 0.007. A range exactly on a step takes the finer
    // precision, except 0.7, which keeps 1; an empty range gets 4.
    const struct {
        double range;
        int precision;
    } cases[] = {{100.0, 0}, {7.01, 0},   {7.0, 1},   {0.7, 1},    {0.6999, 2},
                 {0.07, 3},  {0.0701, 2}, {0.007, 4}, {0.0071, 3}, {0.0, 4}};
    for (const auto& c : cases) {
        draw.setPrecisionForRange(c.range);
        EXPECT_EQ(draw.precision(), c.precision) << c.range;
    }
}

TEST(ProfileAxisLabels, AnAxisShowsTheLabels) {
    test::ensureApplication();
    NQwtPlot plot;
    plot.resize(600, 300);
    plot.xAxis->setTicker(QSharedPointer<NTimeScaleDraw>::create(true, 2, " km"));
    // 1380 to 1620 minutes is 23 to 27 hours, with 25:00:00 at 1500.
    plot.xAxis->setRange(1380.0, 1620.0);
    plot.replot();
    EXPECT_TRUE(plot.xAxis->tickVectorLabels().contains("25:00:00"))
        << plot.xAxis->tickVectorLabels().join(' ').toStdString();
    // This is what 25 hours would read if the labels wrapped at midnight.
    EXPECT_FALSE(plot.xAxis->tickVectorLabels().contains("01:00:00"));
}

TEST(ProfileAxisLabels, ThePlotReportsItsMouseEvents) {
    test::ensureApplication();
    NQwtPlot plot;
    plot.resize(300, 200);
    QSignalSpy pressed(&plot, &NQwtPlot::mousePressed);
    QSignalSpy released(&plot, &NQwtPlot::mouseReleased);
    QTest::mousePress(&plot, Qt::RightButton, Qt::NoModifier, QPoint(40, 50));
    QTest::mouseRelease(&plot, Qt::RightButton, Qt::NoModifier, QPoint(45, 55));
    // Asserted because the lines below index into the recorded signals.
    ASSERT_EQ(pressed.count(), 1);
    ASSERT_EQ(released.count(), 1);
    EXPECT_EQ(pressed[0][0].toPoint(), QPoint(40, 50));
    EXPECT_EQ(pressed[0][1].value<Qt::MouseButton>(), Qt::RightButton);
    EXPECT_EQ(released[0][0].toPoint(), QPoint(45, 55));
    // The third argument holds the buttons still down, which no longer include the one just
    // released.
    EXPECT_EQ(released[0][2].value<Qt::MouseButtons>(), Qt::NoButton);
}

}  // namespace
