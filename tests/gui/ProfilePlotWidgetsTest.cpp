/*
 * Tests the drawing and zooming parts of the profile charts without showing a window. The drawing
 * tests lay out a plot of fixed size, render it to an image and judge the pixels, either by the
 * colours found in a rectangle or by comparing the ink with a reference picture in both
 * directions. The scroll bar tests check how integer slider positions map to a range of values and
 * when a signal is sent. The zoomer tests follow one zoom rectangle through axis ranges, bar
 * geometry, layout margins and the zoom stack. Zoomers are declared after their plot, so they are
 * destroyed before it.
 */
#include "gui/Profile/LCPlotGrid.h"
#include "gui/Profile/ProfileCurve.h"
#include "gui/Profile/ScrollBar.h"
#include "gui/Profile/ScrollZoomer.h"
#include "tests/gui/GuiTestSupport.h"

#include <gtest/gtest.h>
#include <QPainter>
#include <QSignalSpy>
#include <QTest>

#include <algorithm>
#include <array>
#include <cmath>
#include <random>
#include <vector>

#include <qcustomplot.h>

namespace {

struct Rgb {
    int r, g, b;
};

// The label is the slope under test, so that a failure names its table row. The colour must also
// be fully opaque.
void expectColour(const QColor& c, Rgb want, const char* what) {
    EXPECT_EQ(c.red(), want.r) << what;
    EXPECT_EQ(c.green(), want.g) << what;
    EXPECT_EQ(c.blue(), want.b) << what;
    EXPECT_EQ(c.alpha(), 255) << what;
}

TEST(ProfilePlotColours, FillColourFollowsTheClimbAndTreatsDescentsAsFlat) {
    // From 0 to 3 % red rises to full, from 3 to 10 % green falls to nothing, and beyond that the
    // colour stays red. Channels are cut, not rounded: 1.5 % gives 255 * 1.5 / 3 = 127.5, so 127,
    // and 9.99 % leaves 0.36 of green, so 0. Negative slopes and NaN end up at the green of level
    // ground.
    const struct {
        double slope;
        Rgb want;
    } cases[] = {
        {0.0, {0, 255, 0}},   {1.5, {127, 255, 0}}, {2.999, {254, 255, 0}},
        {3.0, {255, 255, 0}}, {5.0, {255, 182, 0}},  // 255 * (1 - 2/7) = 182.1
        {9.99, {255, 0, 0}},  {10.0, {255, 0, 0}},  {40.0, {255, 0, 0}},
        {-5.0, {0, 255, 0}},  {-40.0, {0, 255, 0}}, {std::nan(""), {0, 255, 0}},
    };
    // The temporary byte array lives until the call has returned, so the pointer to its text stays
    // valid.
    for (const auto& c : cases)
        expectColour(ProfileCurve::fillColor(c.slope), c.want, QByteArray::number(c.slope).constData());
}

TEST(ProfilePlotColours, BandColourIsAlikeForClimbsAndDescents) {
    // The sign is ignored. Red rises up to 5 %, green falls from 5 to 20 %, then red falls to
    // black at 50 %. For 12.5 % green is 255 * (1 - 7.5 / 15) = 127.5, cut to 127; for 35 % red is
    // 255 * (1 - 15 / 30), again 127.
    const struct {
        double slope;
        Rgb want;
    } cases[] = {
        {0.0, {0, 255, 0}},     {2.5, {127, 255, 0}}, {5.0, {255, 255, 0}}, {12.5, {255, 127, 0}},
        {-12.5, {255, 127, 0}}, {20.0, {255, 0, 0}},  {35.0, {127, 0, 0}},  {-35.0, {127, 0, 0}},
        {50.0, {0, 0, 0}},      {60.0, {0, 0, 0}},    {-60.0, {0, 0, 0}},
    };
    for (const auto& c : cases)
        expectColour(LCPlotGrid::bandColor(c.slope), c.want, QByteArray::number(c.slope).constData());
}

// A plot of a fixed size with plain axes, laid out.
std::unique_ptr<QCustomPlot> makePlot(QCPRange x, QCPRange y, QSize size = QSize(400, 300)) {
    // A QWidget cannot be created without a QApplication.
    test::ensureApplication();
    auto plot = std::make_unique<QCustomPlot>();
    plot->resize(size);
    plot->xAxis->setRange(x);
    plot->yAxis->setRange(y);
    // Grid lines would be taken for ink or for a foreign colour by the pixel checks.
    plot->xAxis->grid()->setVisible(false);
    plot->yAxis->grid()->setVisible(false);
    // The replot settles the axis rectangle, on which coordToPixel() depends; tests convert
    // coordinates before they render anything.
    plot->replot();
    return plot;
}

QImage render(QCustomPlot& plot) {
    // Drawn at the widget's own size, so that a pixel from coordToPixel() is the same pixel in the
    // image. The fixed format makes pixel() comparable with qRgb() values.
    return plot.toPixmap(plot.width(), plot.height()).toImage().convertToFormat(QImage::Format_RGB32);
}

// Colours found in a rectangle of the picture.
QSet<QRgb> coloursIn(const QImage& image, const QRect& rect) {
    QSet<QRgb> found;
    // The rectangles are built from two converted points, whose corners may come in either order,
    // and may reach over the edge of the image.
    const QRect r = rect.normalized() & image.rect();
    for (int y = r.top(); y <= r.bottom(); ++y)
        for (int x = r.left(); x <= r.right(); ++x) found.insert(image.pixel(x, y) & 0xffffff);
    return found;
}

TEST(ProfileCurve, SlopeFillColoursEachSegmentBelowTheCurve) {
    // 50 m up over 1 km (5 %), then down again.
    for (const bool fill : {true, false}) {
        auto plot = makePlot({0, 2}, {0, 100});
        // The plot takes ownership of a graph created on its axes, so the tests never delete their
        // curves.
        auto* curve = new ProfileCurve(plot->xAxis, plot->yAxis, "Höhe");
        curve->setData({0.0, 1.0, 2.0}, {0.0, 50.0, 0.0});
        curve->setPen(QPen(Qt::blue));
        curve->setSlopeFill(fill);
        const QImage image = render(*plot);
        const int zero = int(plot->yAxis->coordToPixel(0.0));
        const int low = int(plot->yAxis->coordToPixel(10.0));
        // The curve is at 30 m or higher between 0.6 and 0.9 km, so a rectangle up to 10 m lies
        // wholly inside the fill. It ends 2 pixels above the zero line to keep clear of the axis.
        const QRect climb(QPoint(int(plot->xAxis->coordToPixel(0.6)), low),
                          QPoint(int(plot->xAxis->coordToPixel(0.9)), zero - 2));
        const QRect descent(QPoint(int(plot->xAxis->coordToPixel(1.1)), low),
                            QPoint(int(plot->xAxis->coordToPixel(1.4)), zero - 2));
        // A climb of 5 % gives 255 * (1 - 2 / 7) = 182 for green; the descent counts as level and
        // is pure green.
        const QRgb orange = qRgb(255, 182, 0) & 0xffffff, green = qRgb(0, 255, 0) & 0xffffff;
        // With the fill on the colour must be found, with it off it must be missing; the loop
        // value covers both. The pattern leaves white gaps, so the rectangle is only searched for
        // the colour.
        EXPECT_EQ(coloursIn(image, climb).contains(orange), fill);
        EXPECT_FALSE(coloursIn(image, climb).contains(green));
        EXPECT_EQ(coloursIn(image, descent).contains(green), fill);
        EXPECT_FALSE(coloursIn(image, descent).contains(orange));
        // Above the curve nothing is filled.
        const QRect above(QPoint(int(plot->xAxis->coordToPixel(0.9)), int(plot->yAxis->coordToPixel(90.0))),
                          QPoint(int(plot->xAxis->coordToPixel(1.1)), int(plot->yAxis->coordToPixel(60.0))));
        // The peak is at 50 m and the rectangle starts at 60 m, so nothing but the white ground
        // may be found.
        EXPECT_EQ(coloursIn(image, above), QSet<QRgb>{qRgb(255, 255, 255) & 0xffffff});
    }
}

TEST(ProfileCurve, LabelsReadUpwardsAwayFromTheMiddleOfThePlot) {
    // A label low on the plot starts 10 pixels above the curve and runs up; one
    // high on the plot ends 10 pixels below it.
    for (const double height : {20.0, 80.0}) {
        auto plot = makePlot({0, 2}, {0, 100});
        auto* curve = new ProfileCurve(plot->xAxis, plot->yAxis);
        // A level line, so the curve covers the same few rows across the whole image and is easy
        // to leave out.
        curve->setData({0.0, 2.0}, {height, height});
        curve->setPen(QPen(Qt::blue));
        curve->addLabel(1.0, "Gipfelkreuz");
        const QImage image = render(*plot);
        const int column = int(plot->xAxis->coordToPixel(1.0));
        const int row = int(plot->yAxis->coordToPixel(height));
        // The box starts inside out; bottom stays at -1 if no label pixel is found, which the
        // assertion below catches.
        int top = image.height(), bottom = -1, left = image.width(), right = -1;
        for (int y = 0; y < image.height(); ++y)
            for (int x = column - 30; x <= column + 30; ++x) {
                const QRgb p = image.pixel(x, y);
                // Blue has to exceed red by at least 60. White (255, 255, 255) and black axis
                // pixels drop out, while pure blue and a softened edge such as (100, 100, 255)
                // stay in.
                if (std::abs(y - row) <= 2 || qBlue(p) < qRed(p) + 60) continue;  // the curve, or not blue
                top = std::min(top, y);
                bottom = std::max(bottom, y);
                left = std::min(left, x);
                right = std::max(right, x);
            }
        ASSERT_GE(bottom, 0) << height;
        // Standing upright: much taller than wide, about the column.
        EXPECT_GT(bottom - top, 4 * (right - left)) << height;
        EXPECT_LE(left, column + 4);
        EXPECT_GE(right, column - 4);
        // Pixel rows count downwards, so a label above the curve ends at a smaller row than the
        // curve's. The bounds of 8 and 14 allow for the space around the glyphs.
        if (height < 50) {
            EXPECT_LE(bottom, row - 8);
            EXPECT_GE(bottom, row - 14);
        } else {
            EXPECT_GE(top, row + 8);
            EXPECT_LE(top, row + 14);
        }
        curve->clearLabels();
        const QImage plain = render(*plot);
        // The box was found without the curve's own rows, so blue inside it could only come from
        // text that was not cleared.
        EXPECT_FALSE(coloursIn(plain, QRect(QPoint(left, top), QPoint(right, bottom)))
                         .contains(qRgb(0, 0, 255) & 0xffffff));
    }
}

// Pixels of a picture other than the white ground.
bool isInk(QRgb pixel) { return (pixel & 0xffffff) != 0xffffff; }

std::vector<QPoint> inkOf(const QImage& image) {
    std::vector<QPoint> ink;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (isInk(image.pixel(x, y))) ink.emplace_back(x, y);
    return ink;
}

// Ink of `a` without ink of `b` within `reach` pixels (in x, y or both).
int inkMissingNear(const std::vector<QPoint>& a, const QImage& b, int reach = 1) {
    int missing = 0;
    for (const QPoint& p : a) {
        bool near = false;
        for (int dy = -reach; dy <= reach && !near; ++dy)
            for (int dx = -reach; dx <= reach && !near; ++dx) {
                const QPoint q = p + QPoint(dx, dy);
                // Points near the border have neighbours outside the picture, which must not be
                // read.
                near = b.rect().contains(q) && isInk(b.pixel(q));
            }
        missing += near ? 0 : 1;
    }
    return missing;
}

TEST(ProfileCurve, ADenseLineLooksLikeEverySegmentDrawn) {
    // 20,000 points over 400 pixels: a random walk with single spikes and a
    // gap, whole and zoomed in so that only some columns hold many points.
    // QCustomPlot's own graph with every segment (no sampling) is the picture
    // to meet.
    std::mt19937 random(11);
    // The generator has a fixed seed, so a failing picture can be produced again.
    std::normal_distribution<double> step(0.0, 0.6);
    QVector<double> km(20000), height(20000);
    double h = 50.0;
    for (int i = 0; i < km.size(); ++i) {
        km[i] = i * 2.0 / km.size();
        h = std::clamp(h + step(random), 5.0, 95.0);
        // The walk is held between 5 and 95, so the single points at 98 and 2 stand out from it. A
        // drawing that thins out the points of a column carelessly would lose them.
        height[i] = i % 2711 == 7 ? 98.0 : i % 3307 == 5 ? 2.0 : h;
    }
    // NaN interrupts the line. These 40 points lie from 0.9 to 0.904 km, inside the second range
    // shown.
    for (int i = 9000; i < 9040; ++i) height[i] = std::nan("");
    // The whole range puts some 50 points on a pixel column. The two sections of 0.1 km hold 1,000
    // points, only two or three to a column.
    for (const QCPRange shown : {QCPRange(0, 2), QCPRange(0.85, 0.95), QCPRange(0.4, 0.5)}) {
        SCOPED_TRACE(shown.lower);
        std::array<QImage, 2> pictures;
        for (int dense = 0; dense < 2; ++dense) {
            auto plot = makePlot(shown, {0, 100});
            // Pass 0 draws the reference with the library's graph, pass 1 the curve under test,
            // with otherwise equal settings.
            QCPGraph* graph = dense ? new ProfileCurve(plot->xAxis, plot->yAxis) : new QCPGraph(plot->xAxis, plot->yAxis);
            graph->setData(km, height, true);
            // Adaptive sampling would let the reference graph leave out points as well.
            graph->setAdaptiveSampling(false);
            graph->setAntialiased(false);
            graph->setPen(QPen(Qt::black, 1));
            // The axes would count as ink in both pictures and hide differences near them.
            plot->xAxis->setVisible(false);
            plot->yAxis->setVisible(false);
            pictures[dense] = render(*plot);
        }
        const std::vector<QPoint> full = inkOf(pictures[0]), columns = inkOf(pictures[1]);
        // Two empty pictures would agree perfectly, so the reference has to show a real line.
        ASSERT_GT(full.size(), 1000u);
        // Both directions are needed: the first finds parts of the line that are missing, the
        // second finds ink that should not be there.
        EXPECT_EQ(inkMissingNear(full, pictures[1]), 0);
        EXPECT_EQ(inkMissingNear(columns, pictures[0]), 0);
    }
}

TEST(ProfileCurve, TheSlopeFillIsQtsPatternPolygonForEachSegment) {
    // A curve of 60 segments, some wider and some narrower than a pixel,
    // climbing and falling, partly below zero. Beside it the quads of the
    // segments drawn by QPainter in Qt's Dense4Pattern: every pixel the same
    // within one pixel of an edge (two of ink, the pattern setting every
    // other pixel).
    QVector<double> km, height;
    for (int i = 0; i <= 60; ++i) {
        // The first 30 segments are 0.05 km wide, about a dozen pixels. The remaining 30 are 0.001
        // km wide, about a quarter of a pixel, so several of them share a column.
        km << (i < 30 ? i * 0.05 : 1.5 + (i - 30) * 0.001);
        height << 40.0 * std::sin(i * 0.7) + (i % 7) * 3.0;
    }
    auto plot = makePlot({0, 1.53}, {-60, 80});
    plot->xAxis->setVisible(false);
    plot->yAxis->setVisible(false);
    auto* curve = new ProfileCurve(plot->xAxis, plot->yAxis);
    curve->setData(km, height, true);
    // Without a pen the fill is the only thing that leaves ink.
    curve->setPen(Qt::NoPen);
    curve->setSlopeFill(true);
    const QImage filled = render(*plot);
    curve->setSlopeFill(false);
    // The reference starts as the same plot without the fill, so both pictures share size, layout
    // and ground.
    QImage reference = render(*plot);
    {
        // The painter has to be finished before the image is read, which the end of this block
        // ensures.
        QPainter painter(&reference);
        painter.setPen(Qt::NoPen);
        const double zero = plot->yAxis->coordToPixel(0.0);
        double left = plot->xAxis->coordToPixel(km[0]), fromKm = km[0], from = height[0];
        for (int i = 1; i < km.size(); ++i) {
            const double right = plot->xAxis->coordToPixel(km[i]);
            // Segments narrower than a pixel are gathered: left, fromKm and from stay where they
            // are until the span is at least one pixel wide, and the slope is then taken over the
            // whole span. The last segment is drawn however narrow it is, so the fill reaches the
            // end of the curve.
            if (std::fabs(right - left) < 1.0 && i + 1 < km.size()) continue;
            // Metres over kilometres as a percentage: 50 m over 1 km is 50 * 100 / 1000 = 5.
            const double slope = (height[i] - from) * 100.0 / ((km[i] - fromKm) * 1000.0);
            painter.setBrush(QBrush(ProfileCurve::fillColor(slope), Qt::Dense4Pattern));
            painter.drawPolygon(QPolygonF({QPointF(left, zero), QPointF(left, plot->yAxis->coordToPixel(from)),
                                           QPointF(right, plot->yAxis->coordToPixel(height[i])), QPointF(right, zero)}));
            left = right;
            fromKm = km[i];
            from = height[i];
        }
    }
    const std::vector<QPoint> ours = inkOf(filled), theirs = inkOf(reference);
    ASSERT_GT(ours.size(), 2000u);
    // The amounts of ink may differ by less than 2 %. The neighbourhood checks below would miss a
    // fill that is denser or thinner than the pattern.
    EXPECT_LT(std::abs(int(ours.size()) - int(theirs.size())), int(ours.size() / 50));
    EXPECT_EQ(inkMissingNear(ours, reference, 2), 0);
    EXPECT_EQ(inkMissingNear(theirs, filled, 2), 0);
}

TEST(LCPlotGrid, TintsTheBackgroundByTheSlopeAtEachHeight) {
    // The values on the axis are themselves slopes here. Each row takes the colour of its own
    // value, so three rows away from the tested one the channels have shifted by about one step.
    // Beyond 50 % the colour is constantly black, hence no tolerance there.
    const struct {
        QCPRange range;
        double value;
        Rgb want;
        int tolerance;  // the rows' values change across the band
    } cases[] = {
        {{10.0, 15.0}, 12.5, {255, 127, 0}, 4},
        {{-15.0, -10.0}, -12.5, {255, 127, 0}, 4},
        {{55.0, 65.0}, 60.0, {0, 0, 0}, 0},
        {{-1.0, 1.0}, 0.0, {0, 255, 0}, 4},
    };
    for (const auto& c : cases) {
        auto plot = makePlot({0, 1}, c.range);
        new LCPlotGrid(plot->yAxis);
        const QImage image = render(*plot);
        const int row = int(plot->yAxis->coordToPixel(c.value));
        // Inside the axes' tick marks.
        const QRect area = plot->axisRect()->rect().adjusted(8, 0, -8, 0);
        int tinted = 0;
        for (int y = row - 3; y <= row + 3; ++y)
            for (int x = area.left(); x <= area.right(); ++x) {
                const QRgb p = image.pixel(x, y);
                // White pixels are the gaps of the pattern.
                if (p == qRgb(255, 255, 255)) continue;
                ++tinted;
                EXPECT_NEAR(qRed(p), c.want.r, c.tolerance) << c.value;
                EXPECT_NEAR(qGreen(p), c.want.g, c.tolerance) << c.value;
                EXPECT_EQ(qBlue(p), c.want.b) << c.value;
                // Stops at the first wrong pixel instead of reporting hundreds of them.
                if (::testing::Test::HasFailure()) return;
            }
        // Dense6Pattern covers about an eighth of the pixels.
        const int all = 7 * area.width();
        EXPECT_GT(tinted, all / 16) << c.value;
        EXPECT_LT(tinted, all / 4) << c.value;
    }
}

TEST(ScrollBar, SliderPositionsStandForTheBaseRange) {
    test::ensureApplication();
    // The base is spread over 1,000,000 slider steps. The page is the visible share, the value is
    // the centre of the visible part, and the limits stay half a page from the ends. For 12 to 13
    // in a base of 10 to 20, the page is 100,000, the centre 12.5 lies at 250,000 and the minimum
    // is 50,000. With the whole base visible both limits meet at 500,000.
    const struct {
        Qt::Orientation orientation;
        double base0, base1, min, max;
        int page, rangeMin, rangeMax, value;
    } cases[] = {
        {Qt::Horizontal, 0, 1, 0.25, 0.75, 500000, 250000, 750000, 500000},
        {Qt::Vertical, 0, 1, 0.25, 0.75, 500000, 250000, 750000, 500000},
        {Qt::Horizontal, 0, 1, 0.0, 0.25, 250000, 125000, 875000, 125000},
        {Qt::Vertical, 0, 1, 0.0, 0.25, 250000, 125000, 875000, 875000},  // mirrored
        {Qt::Horizontal, 10, 20, 12, 13, 100000, 50000, 950000, 250000},
        {Qt::Horizontal, 0, 1, 0.0, 1.0, 1000000, 500000, 500000, 500000},
    };
    for (const auto& c : cases) {
        ScrollBar bar(c.orientation);
        // Qt puts a vertical bar's minimum at the top while values grow upwards, so vertical bars
        // start out reversed.
        EXPECT_EQ(bar.isReversed(), c.orientation == Qt::Vertical);
        bar.setBase(c.base0, c.base1);
        QSignalSpy changed(&bar, qOverload<Qt::Orientation, double, double>(&ScrollBar::valueChanged));
        bar.moveSlider(c.min, c.max);
        // Setting the range from code stays silent; only a change of the slider itself is
        // reported.
        EXPECT_EQ(changed.count(), 0);
        EXPECT_EQ(bar.pageStep(), c.page) << c.min << " " << c.max;
        EXPECT_EQ(bar.minimum(), c.rangeMin);
        EXPECT_EQ(bar.maximum(), c.rangeMax);
        EXPECT_EQ(bar.value(), c.value);
        EXPECT_NEAR(bar.visibleMin(), c.min, 1e-9);
        EXPECT_NEAR(bar.visibleMax(), c.max, 1e-9);
        // At least 1, so the arrows still move the slider when the visible part is tiny.
        EXPECT_EQ(bar.singleStep(), std::max(1, c.page / 200));
    }
    // The third constructor shows the whole base.
    ScrollBar whole(2.0, 6.0, Qt::Horizontal);
    EXPECT_EQ(whole.baseMin(), 2.0);
    EXPECT_EQ(whole.baseMax(), 6.0);
    EXPECT_NEAR(whole.visibleMin(), 2.0, 1e-9);
    EXPECT_NEAR(whole.visibleMax(), 6.0, 1e-9);
}

TEST(ScrollBar, UserMovesReportTheVisibleRangeAndBaseOrDirectionChangesKeepThePosition) {
    test::ensureApplication();
    ScrollBar bar(Qt::Vertical);
    bar.moveSlider(0.0, 0.25);  // at the low end: the bottom of a vertical bar
    QSignalSpy changed(&bar, qOverload<Qt::Orientation, double, double>(&ScrollBar::valueChanged));
    // The slider stood at 875,000 and moves to 625,000. Mirrored, that is a centre of 0.375, so
    // with an unchanged page the visible part runs from 0.25 to 0.5.
    bar.setValue(bar.value() - 250000);  // up by one page: higher values
    ASSERT_EQ(changed.count(), 1);
    EXPECT_EQ(changed[0][0].value<Qt::Orientation>(), Qt::Vertical);
    EXPECT_NEAR(changed[0][1].toDouble(), 0.25, 1e-9);
    EXPECT_NEAR(changed[0][2].toDouble(), 0.5, 1e-9);

    // A new base keeps the slider where it is: the same share of the new base.
    bar.setBase(100.0, 200.0);
    EXPECT_NEAR(bar.visibleMin(), 125.0, 1e-6);
    EXPECT_NEAR(bar.visibleMax(), 150.0, 1e-6);
    // Not reversed any more, the slider stays where it is and so stands for
    // the mirrored part of the base.
    const int value = bar.value();
    // At 625,000 without mirroring, the centre is 162.5 in the base of 100 to 200, which makes the
    // visible part 150 to 175.
    bar.setReversed(false);
    EXPECT_EQ(bar.value(), value);
    EXPECT_NEAR(bar.visibleMin(), 150.0, 1e-6);
    EXPECT_NEAR(bar.visibleMax(), 175.0, 1e-6);
    // Neither the new base nor the new direction was reported; the count is still that of the
    // slider move.
    EXPECT_EQ(changed.count(), 1);
}

TEST(ScrollZoomer, BarsShowOnlyWhileZoomedAndKeepTheirRoomOnce) {
    auto plot = makePlot({0, 10}, {0, 100});
    ScrollZoomer zoomer(plot.get(), false);
    EXPECT_EQ(zoomer.zoomBase(), QRectF(0, 0, 10, 100));
    // The bars are created when they are first needed, so both are null until then.
    EXPECT_EQ(zoomer.horizontalBar(), nullptr);
    EXPECT_EQ(zoomer.verticalBar(), nullptr);
    EXPECT_EQ(plot->plotLayout()->margins(), QMargins());

    QSignalSpy zoomed(&zoomer, &ScrollZoomer::zoomed);
    // The rectangle is in axis units, with its top as the lower y value: this one shows x from 2
    // to 6 and y from 0 to 100.
    zoomer.zoom(QRectF(2, 0, 4, 100));  // narrower, full height
    ASSERT_EQ(zoomed.count(), 1);
    EXPECT_EQ(plot->xAxis->range(), QCPRange(2, 6));
    ASSERT_NE(zoomer.horizontalBar(), nullptr);
    EXPECT_EQ(zoomer.verticalBar(), nullptr);
    const int h = zoomer.horizontalBar()->thickness();
    EXPECT_GT(h, 0);
    EXPECT_FALSE(zoomer.horizontalBar()->isHidden());
    // First at the opposite axis: the top.
    EXPECT_EQ(zoomer.horizontalSide(), 1);
    EXPECT_EQ(plot->plotLayout()->margins(), QMargins(0, h, 0, 0));
    EXPECT_EQ(zoomer.horizontalBar()->geometry(), QRect(0, 0, plot->width(), h));
    EXPECT_NEAR(zoomer.horizontalBar()->visibleMin(), 2.0, 1e-6);
    EXPECT_NEAR(zoomer.horizontalBar()->visibleMax(), 6.0, 1e-6);
    // At the bottom axis the room moves with it.
    zoomer.setHorizontalSide(0);
    EXPECT_EQ(plot->plotLayout()->margins(), QMargins(0, 0, 0, h));
    EXPECT_EQ(zoomer.horizontalBar()->geometry(), QRect(0, plot->height() - h, plot->width(), h));

    // Zooming further keeps the room it has; the plot is not on screen.
    zoomer.zoom(QRectF(3, 0, 2, 100));
    EXPECT_EQ(plot->plotLayout()->margins(), QMargins(0, 0, 0, h));

    // Lower too: the vertical bar at the right and the corner between them.
    zoomer.zoom(QRectF(3, 20, 2, 50));
    ASSERT_NE(zoomer.verticalBar(), nullptr);
    const int v = zoomer.verticalBar()->thickness();
    EXPECT_EQ(plot->plotLayout()->margins(), QMargins(0, 0, v, h));
    // The vertical bar ends h pixels above the bottom edge, which leaves the corner free where the
    // two bars would overlap.
    EXPECT_EQ(zoomer.verticalBar()->geometry(), QRect(plot->width() - 1 - v, 0, v, plot->height() - h));
    zoomer.setVerticalSide(0);
    EXPECT_EQ(plot->plotLayout()->margins(), QMargins(v, 0, 0, h));
    EXPECT_EQ(zoomer.verticalBar()->geometry(), QRect(0, 0, v, plot->height() - h));
    EXPECT_EQ(zoomer.horizontalBar()->geometry(), QRect(v, plot->height() - h, plot->width() - v - 1, h));
    ASSERT_NE(zoomer.corner(), nullptr);
    EXPECT_FALSE(zoomer.corner()->isHidden());
    EXPECT_EQ(zoomer.corner()->geometry(), QRect(0, plot->height() - h, v, h));

    // Back to the base: both bars go, and their room with them, once.
    zoomer.zoom(0);
    // Three rectangles and the return to the base. Moving a bar to another side is not a zoom and
    // adds nothing.
    EXPECT_EQ(zoomed.count(), 4);
    EXPECT_EQ(plot->xAxis->range(), QCPRange(0, 10));
    EXPECT_TRUE(zoomer.horizontalBar()->isHidden());
    EXPECT_TRUE(zoomer.verticalBar()->isHidden());
    EXPECT_TRUE(zoomer.corner()->isHidden());
    EXPECT_EQ(plot->plotLayout()->margins(), QMargins());
    // Refreshing and going to the base once more must not take the room away a second time, which
    // would push the margins off zero.
    zoomer.refreshScrollBars();
    zoomer.zoom(0);
    EXPECT_EQ(plot->plotLayout()->margins(), QMargins());

    // Always on shows a bar at the base; always off never.
    zoomer.setHorizontalPolicy(Qt::ScrollBarAlwaysOn);
    EXPECT_FALSE(zoomer.horizontalBar()->isHidden());
    EXPECT_EQ(plot->plotLayout()->margins(), QMargins(0, 0, 0, h));
    zoomer.refreshScrollBars();
    EXPECT_EQ(plot->plotLayout()->margins(), QMargins(0, 0, 0, h));
    zoomer.setHorizontalPolicy(Qt::ScrollBarAlwaysOff);
    // Zoomed in, where the bar would normally appear: the policy wins, and no room is reserved
    // either.
    zoomer.zoom(QRectF(3, 0, 2, 100));
    EXPECT_TRUE(zoomer.horizontalBar()->isHidden());
    EXPECT_EQ(plot->plotLayout()->margins(), QMargins());
}

TEST(ScrollZoomer, ABarPansTheZoomWithinTheBase) {
    auto plot = makePlot({0, 10}, {0, 100});
    ScrollZoomer zoomer(plot.get(), false);
    zoomer.setHorizontalSide(0);
    zoomer.zoom(QRectF(2, 10, 4, 50));
    QSignalSpy zoomed(&zoomer, &ScrollZoomer::zoomed);
    ScrollBar* bar = zoomer.horizontalBar();
    ASSERT_NE(bar, nullptr);
    // The zoom shows 4 of 10, so the slider's maximum is 800,000 and stands for a centre of 8: the
    // visible part runs from 6 to 10.
    bar->setValue(bar->maximum());  // to the right end
    ASSERT_EQ(zoomed.count(), 1);
    EXPECT_EQ(zoomed[0][0].toRectF(), zoomer.zoomRect());
    EXPECT_NEAR(zoomer.zoomRect().left(), 6.0, 1e-6);
    EXPECT_NEAR(zoomer.zoomRect().width(), 4.0, 1e-6);
    EXPECT_EQ(zoomer.zoomRect().top(), 10.0);  // the height stays
    EXPECT_NEAR(plot->xAxis->range().upper, 10.0, 1e-6);
    // The vertical bar's top stands for the high values.
    ScrollBar* vertical = zoomer.verticalBar();
    ASSERT_NE(vertical, nullptr);
    // Half of the height is visible, so the minimum is 250,000. Mirrored, the centre is 75 and the
    // visible part runs from 50 to 100. QRectF calls the larger y value its bottom.
    vertical->setValue(vertical->minimum());
    EXPECT_NEAR(zoomer.zoomRect().bottom(), 100.0, 1e-6);
    EXPECT_NEAR(zoomer.zoomRect().height(), 50.0, 1e-6);
}

TEST(ScrollZoomer, ADraggedRectangleZoomsOnlyWhileEnabled) {
    auto plot = makePlot({0, 10}, {0, 100});
    ScrollZoomer zoomer(plot.get(), false);
    QSignalSpy zoomed(&zoomer, &ScrollZoomer::zoomed);
    const QPoint from(int(plot->xAxis->coordToPixel(2.0)), int(plot->yAxis->coordToPixel(80.0)));
    const QPoint to(int(plot->xAxis->coordToPixel(5.0)), int(plot->yAxis->coordToPixel(40.0)));
    auto drag = [&] {
        QTest::mousePress(plot.get(), Qt::LeftButton, Qt::NoModifier, from);
        // Built by hand so that the event carries the held left button: no button changes during a
        // move, but the left one is down.
        QMouseEvent move(QEvent::MouseMove, QPointF(to), plot->mapToGlobal(QPointF(to)), Qt::NoButton,
                         Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(plot.get(), &move);
        QTest::mouseRelease(plot.get(), Qt::LeftButton, Qt::NoModifier, to);
    };
    zoomer.setEnabled(false);
    drag();
    EXPECT_EQ(zoomed.count(), 0);
    // The index stays at the base, so the ignored drag has left nothing on the stack either.
    EXPECT_EQ(zoomer.zoomRectIndex(), 0);

    zoomer.setEnabled(true);
    drag();
    ASSERT_EQ(zoomed.count(), 1);
    const QRectF rect = zoomer.zoomRect();
    // The ends were cut to whole pixels before the drag. One pixel stands for at least 10 / 400 =
    // 0.025 across and 100 / 300 = 0.33 upwards, so the bounds allow for a few pixels.
    EXPECT_NEAR(rect.left(), 2.0, 0.1);
    EXPECT_NEAR(rect.right(), 5.0, 0.1);
    EXPECT_NEAR(rect.top(), 40.0, 1.0);
    EXPECT_NEAR(rect.bottom(), 80.0, 1.0);
    EXPECT_EQ(plot->xAxis->range(), QCPRange(rect.left(), rect.right()));

    // A click zooms nothing; a zoom to what is shown emits nothing.
    QTest::mouseClick(plot.get(), Qt::LeftButton, Qt::NoModifier, from);
    zoomer.zoom(rect);
    EXPECT_EQ(zoomed.count(), 1);
    // Beyond the base the zoom is cut to it; one step back is the base.
    zoomer.zoom(QRectF(-5, -5, 20, 50));
    EXPECT_EQ(zoomer.zoomRect(), QRectF(0, 0, 10, 45));
    // A negative number steps back through the stack, here from the cut rectangle to the dragged
    // one. The step only moves the index, so the base and both rectangles are still there, three
    // entries in all.
    zoomer.zoom(-1);
    EXPECT_EQ(zoomer.zoomRect(), rect);
    EXPECT_EQ(zoomer.zoomStack().size(), 3);
}

}  // namespace
