#include "gui/Profile/ProfileCurve.h"

#include <QFontMetricsF>

#include <algorithm>
#include <cmath>

ProfileCurve::ProfileCurve(QCPAxis* keyAxis, QCPAxis* valueAxis, const QString& title)
    : QCPGraph(keyAxis, valueAxis) {
    setName(title);
}

QColor ProfileCurve::fillColor(double slopePercent) {
    const double s = slopePercent > 0.0 ? slopePercent : 0.0;  // also NaN -> 0
    int red = 255, green = 0;
    if (s < 3.0) {
        red = int(255.0 * s / 3.0);
        green = 255;
    } else if (s < 10.0) {
        green = int(255.0 * (1.0 - (s - 3.0) / 7.0));
    }
    return QColor(red, green, 0, 255);
}

void ProfileCurve::draw(QCPPainter* painter) {
    if (m_slopeFill) drawSlopeFill(painter);
    QCPGraph::draw(painter);
    drawLabels(painter);
}

void ProfileCurve::drawSlopeFill(QCPPainter* painter) const {
    QCPAxis* keyAxis = mKeyAxis.data();
    QCPAxis* valueAxis = mValueAxis.data();
    if (!keyAxis || !valueAxis || mDataContainer->size() < 2) return;
    const QCPRange visible = keyAxis->range();
    const double zeroRow = valueAxis->coordToPixel(0.0);

    painter->save();
    painter->setPen(Qt::NoPen);
    painter->setAntialiasing(false);
    auto it = mDataContainer->constBegin();
    // Start at the last point before the visible range: its segment reaches in.
    auto first = mDataContainer->findBegin(visible.lower, true);
    if (first != mDataContainer->constEnd()) it = first;
    QPolygonF quad(4);
    // Segments narrower than a pixel are filled together, in the colour of
    // their joint slope: a dense line gives one polygon per pixel column, not
    // one per point.
    auto start = it;
    double startPixel = keyAxis->coordToPixel(start->key);
    for (auto next = it + 1; next != mDataContainer->constEnd(); ++next) {
        const double x0 = start->key, y0 = start->value, x1 = next->key, y1 = next->value;
        if (!std::isfinite(y0)) {
            start = next;
            startPixel = keyAxis->coordToPixel(start->key);
            continue;
        }
        if (!std::isfinite(y1)) {  // a gap: nothing is filled across it
            start = next;
            continue;
        }
        const double px1 = keyAxis->coordToPixel(x1);
        const bool last = next + 1 == mDataContainer->constEnd() || x1 > visible.upper;
        if (!(x1 > x0) || (std::fabs(px1 - startPixel) < 1.0 && !last)) continue;
        // x in kilometres, heights in metres.
        const double slope = (y1 - y0) * 100.0 / ((x1 - x0) * 1000.0);
        quad[0] = QPointF(startPixel, zeroRow);
        quad[1] = QPointF(startPixel, valueAxis->coordToPixel(y0));
        quad[2] = QPointF(px1, valueAxis->coordToPixel(y1));
        quad[3] = QPointF(px1, zeroRow);
        painter->setBrush(QBrush(fillColor(slope), Qt::Dense4Pattern));
        painter->drawPolygon(quad);
        if (x1 > visible.upper) break;
        start = next;
        startPixel = px1;
    }
    painter->restore();
}

void ProfileCurve::drawLabels(QCPPainter* painter) const {
    QCPAxis* keyAxis = mKeyAxis.data();
    QCPAxis* valueAxis = mValueAxis.data();
    if (m_labels.isEmpty() || !keyAxis || !valueAxis) return;
    painter->save();
    QFont font = painter->font();
    font.setPixelSize(15);
    painter->setFont(font);
    // Over the coloured fill the names are written in black.
    painter->setPen(m_slopeFill ? QPen(QColor(0, 0, 0, 255)) : pen());
    const QFontMetricsF metrics(font);
    const double middleRow = painter->viewport().top() + painter->viewport().height() / 2.0;
    for (const ProfileCurveLabel& label : m_labels) {
        double row = 0.0;
        const auto at = std::lower_bound(mDataContainer->constBegin(), mDataContainer->constEnd(), label.x,
                                         [](const QCPGraphData& point, double x) { return point.key < x; });
        if (at != mDataContainer->constEnd()) {
            double y = at->value;
            if (at != mDataContainer->constBegin()) {
                const auto before = at - 1;
                const double dx = at->key - before->key;
                if (dx > 0.0) y = before->value + (at->value - before->value) * (label.x - before->key) / dx;
            }
            row = valueAxis->coordToPixel(y);
        }
        const double column = keyAxis->coordToPixel(label.x);
        const double width = metrics.horizontalAdvance(label.text);
        painter->save();
        painter->translate(column + metrics.height() / 4.0, row);
        painter->rotate(270.0);  // reading upwards
        // Low on the plot the text runs up from above the point; high on the
        // plot it ends below the point.
        const double start = row > middleRow ? 10.0 : -(width + 10.0);
        painter->drawText(QPointF(start, 0.0), label.text);
        painter->restore();
    }
    painter->restore();
}
