/*
 * Paints the tint as a layerable of its own: draw() turns each band's pixel row into an axis value
 * and bandColor() turns that value into a colour. The axis is read anew at each draw, so the tint
 * follows zooming. Once the axis is gone, nothing is drawn.
 */
#include "gui/Profile/LCPlotGrid.h"

#include <cmath>

LCPlotGrid::LCPlotGrid(QCPAxis* valueAxis)
    : QCPLayerable(valueAxis->parentPlot(), QStringLiteral("background")), m_axis(valueAxis) {}

// Green turns to yellow at 5, red at 20 and black at 50 percent. For example, 2.5 gives (127, 255,
// 0), -12.5 gives (255, 127, 0) and 35 gives (127, 0, 0).
QColor LCPlotGrid::bandColor(double slopePercent) {
    const double a = std::fabs(slopePercent);
    int red = 0, green = 0;
    if (a < 5.0) {
        red = int(255.0 * a / 5.0);
        green = 255;
    } else if (a < 20.0) {
        red = 255;
        green = int(255.0 * (1.0 - (a - 5.0) / 15.0));
    } else if (a <= 50.0) {
        red = int(255.0 * (1.0 - (a - 20.0) / 30.0));
    }  // steeper, or no number: black
    return QColor(red, green, 0, 255);
}

void LCPlotGrid::applyDefaultAntialiasingHint(QCPPainter* painter) const { painter->setAntialiasing(false); }

QRect LCPlotGrid::clipRect() const { return m_axis ? m_axis->axisRect()->rect() : QRect(); }

void LCPlotGrid::draw(QCPPainter* painter) {
    if (!m_axis) return;
    const QRect area = m_axis->axisRect()->rect();
    const int top = area.top(), bottom = area.bottom();
    if (bottom <= top) return;
    const double atTop = m_axis->pixelToCoord(top), atBottom = m_axis->pixelToCoord(bottom);
    painter->setPen(Qt::NoPen);
    for (int r = top; r < bottom; r += 4) {
        // Interpolates between the two edge values. With top 0, bottom 199 and an axis from 20
        // down to -20, row 100 gives 20 - 40 * 100 / 200 = 0, pure green.
        const double v = atTop + (atBottom - atTop) * double(r - top) / double(bottom - top + 1);
        painter->fillRect(QRect(QPoint(area.left(), r), QPoint(area.right(), r + 3)),
                          QBrush(bandColor(v), Qt::Dense6Pattern));
    }
}
