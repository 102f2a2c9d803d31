#include "gui/Profile/ProfileCurve.h"

#include <QFontMetricsF>
#include <QImage>
#include <QPainter>
#include <QTransform>

#include <algorithm>
#include <array>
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
    if (!drawDenseLine(painter)) QCPGraph::draw(painter);
    drawLabels(painter);
}

bool ProfileCurve::drawDenseLine(QCPPainter* painter) {
    QCPAxis* keyAxis = mKeyAxis.data();
    QCPAxis* valueAxis = mValueAxis.data();
    if (!keyAxis || !valueAxis || keyAxis->orientation() != Qt::Horizontal) return false;
    if (mLineStyle != lsLine || !mScatterStyle.isNone() || mBrush.style() != Qt::NoBrush || mChannelFillGraph ||
        !selection().isEmpty() || mPen.style() == Qt::NoPen)
        return false;
    const QCPRange visible = keyAxis->range();
    // One point on either side of the visible range: their segments reach in.
    const auto begin = mDataContainer->findBegin(visible.lower, true);
    const auto end = mDataContainer->findEnd(visible.upper, true);
    const double columns =
        std::fabs(keyAxis->coordToPixel(visible.upper) - keyAxis->coordToPixel(visible.lower)) + 1.0;
    if (double(end - begin) < 2.0 * columns) return false;

    painter->save();
    applyDefaultAntialiasingHint(painter);
    painter->setPen(mPen);
    painter->setBrush(Qt::NoBrush);
    QPolygonF run;
    // The column at hand: where the line came in, its extremes and its last point.
    bool open = false;
    double column = 0.0;
    QPointF low, high, last;
    bool lowFirst = true;
    auto closeColumn = [&] {
        if (!open) return;
        const QPointF& a = lowFirst ? low : high;
        const QPointF& b = lowFirst ? high : low;
        if (a != run.back()) run << a;
        if (b != run.back()) run << b;
        if (last != run.back()) run << last;
        open = false;
    };
    auto endRun = [&] {
        closeColumn();
        if (run.size() >= 2) painter->drawPolyline(run);
        run.clear();
    };
    for (auto it = begin; it != end; ++it) {
        if (!std::isfinite(it->value) || !std::isfinite(it->key)) {  // a gap
            endRun();
            continue;
        }
        const QPointF p(keyAxis->coordToPixel(it->key), valueAxis->coordToPixel(it->value));
        const double c = std::floor(p.x());
        if (!open || c != column) {
            closeColumn();
            // The point where the line enters the column ends the segment from
            // the column before, which is drawn as it is.
            run << p;
            open = true;
            column = c;
            low = high = last = p;
            lowFirst = true;
            continue;
        }
        // Pixel rows grow downwards: the highest value has the smallest row.
        if (p.y() > low.y()) {
            low = p;
            lowFirst = false;
        }
        if (p.y() < high.y()) {
            high = p;
            lowFirst = true;
        }
        last = p;
    }
    endRun();
    painter->restore();
    return true;
}

namespace {

// The pixels Qt's Dense4Pattern sets in its 8 x 8 cell (bit x of row y),
// taken from Qt's own drawing so that both ways of filling look alike.
const std::array<unsigned char, 8>& dense4Cell() {
    static const std::array<unsigned char, 8> cell = [] {
        QImage image(8, 8, QImage::Format_ARGB32_Premultiplied);
        image.fill(0);
        QPainter p(&image);
        p.fillRect(image.rect(), QBrush(Qt::black, Qt::Dense4Pattern));
        p.end();
        std::array<unsigned char, 8> rows{};
        for (int y = 0; y < 8; ++y)
            for (int x = 0; x < 8; ++x)
                if (qAlpha(image.pixel(x, y)) > 0) rows[std::size_t(y)] |= static_cast<unsigned char>(1u << x);
        return rows;
    }();
    return cell;
}

}  // namespace

void ProfileCurve::drawSlopeFill(QCPPainter* painter) const {
    QCPAxis* keyAxis = mKeyAxis.data();
    QCPAxis* valueAxis = mValueAxis.data();
    if (!keyAxis || !valueAxis || mDataContainer->size() < 2) return;
    const QCPRange visible = keyAxis->range();
    const double zeroRow = valueAxis->coordToPixel(0.0);

    // On a pixel device the quads are set into one picture of the axis rect
    // and drawn at once: thousands of tall thin polygons cost far more one by
    // one. A vector device (PDF, SVG) gets the polygons themselves.
    const QTransform device = painter->deviceTransform();
    const QPaintDevice* target = painter->device();
    const bool raster = !painter->modes().testFlag(QCPPainter::pmVectorized) && target &&
                        (target->devType() == QInternal::Image || target->devType() == QInternal::Pixmap ||
                         target->devType() == QInternal::Widget) &&
                        device.type() <= QTransform::TxScale && keyAxis->axisRect();
    QImage picture;
    QRect area;
    if (raster) {
        area = keyAxis->axisRect()->rect();
        if (area.isEmpty()) return;
        picture = QImage(area.size(), QImage::Format_ARGB32_Premultiplied);
        picture.fill(0);
    }
    const std::array<unsigned char, 8>& cell = dense4Cell();
    const QPoint origin = painter->brushOrigin();
    // The pixels whose centres lie in the quad, as the polygon would fill them.
    auto fillQuad = [&](double left, double top0, double right, double top1, double zero, QRgb colour) {
        if (left > right) {  // a reversed axis
            std::swap(left, right);
            std::swap(top0, top1);
        }
        const int firstColumn = std::max(area.left(), int(std::ceil(left - 0.5)));
        const int lastColumn = std::min(area.right(), int(std::ceil(right - 0.5)) - 1);
        for (int x = firstColumn; x <= lastColumn; ++x) {
            const double centre = x + 0.5;
            const double top = top0 + (top1 - top0) * (centre - left) / (right - left);
            const double upper = std::min(top, zero), lower = std::max(top, zero);
            const int firstRow = std::max(area.top(), int(std::ceil(upper - 0.5)));
            const int lastRow = std::min(area.bottom(), int(std::ceil(lower - 0.5)) - 1);
            const int deviceX = x + int(std::lround(device.dx())) - origin.x();
            for (int y = firstRow; y <= lastRow; ++y) {
                const int deviceY = y + int(std::lround(device.dy())) - origin.y();
                if (!(cell[std::size_t(deviceY & 7)] & (1u << (deviceX & 7)))) continue;
                reinterpret_cast<QRgb*>(picture.scanLine(y - area.top()))[x - area.left()] = colour;
            }
        }
    };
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
        if (raster) {
            fillQuad(startPixel, valueAxis->coordToPixel(y0), px1, valueAxis->coordToPixel(y1), zeroRow,
                     fillColor(slope).rgba());
        } else {
            quad[0] = QPointF(startPixel, zeroRow);
            quad[1] = QPointF(startPixel, valueAxis->coordToPixel(y0));
            quad[2] = QPointF(px1, valueAxis->coordToPixel(y1));
            quad[3] = QPointF(px1, zeroRow);
            painter->setBrush(QBrush(fillColor(slope), Qt::Dense4Pattern));
            painter->drawPolygon(quad);
        }
        if (x1 > visible.upper) break;
        start = next;
        startPixel = px1;
    }
    if (raster) painter->drawImage(area.topLeft(), picture);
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
