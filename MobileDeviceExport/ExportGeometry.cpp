/*
 * Estimates the area and size of an export and turns a route into a corridor mask.
 * buildCorridorEdges writes two points per segment to each side, and paintCorridorMask relies on
 * that pairing to rebuild one quadrilateral per segment.
 */
#include "MobileDeviceExport/ExportGeometry.h"

#include <QBitmap>
#include <QPainter>
#include <QPolygonF>

#include <cmath>

double areaInSquareKilometres(const BBox2D& box) { return box.width() * box.height() / 1000000.0; }

double estimateExportSize(int resolutionIndex, double x) {
    double size;
    switch (resolutionIndex) {
    case 0: {
        // Between 300 and 500 two straight lines are blended, which avoids a jump: at x = 400, b
        // is 0.5 and the size is the mean of 36.14 and 34.59, about 35.37.
        const double b = x <= 300.0 ? 0.0 : x >= 500.0 ? 1.0 : (x - 300.0) / 200.0;
        size = (0.089108911 * x + 0.5) * (1.0 - b) + b * (0.043985338 * x + 17.0);
        break;
    }
    case 1: size = 0.018525805 * x + 0.5; break;
    case 2: size = 0.007813809 * x + 0.5; break;
    default: size = 0.004379562 * x + 0.5; break;
    }
    return size < 0.1 ? 0.1 : size;
}

void buildCorridorEdges(const std::vector<P2D>& points, double distance, std::vector<P2D>& left,
                        std::vector<P2D>& right) {
    left.clear();
    right.clear();
    for (size_t i = 0; i + 1 < points.size(); ++i) {
        const P2D& a = points[i];
        const P2D& b = points[i + 1];
        const double dx = b.x - a.x, dy = b.y - a.y;
        const double length = std::hypot(dx, dy);
        // A segment of no length has no direction: its ends stay in place.
        const double nx = length > 0.0 ? -dy / length : 0.0;
        const double ny = length > 0.0 ? dx / length : 0.0;
        // From (0, 0) to (10, 0) the normal is (0, 1), so a distance of 2 puts left at y = 2 and
        // right at y = -2.
        left.emplace_back(a.x + nx * distance, a.y + ny * distance);
        left.emplace_back(b.x + nx * distance, b.y + ny * distance);
        right.emplace_back(a.x - nx * distance, a.y - ny * distance);
        right.emplace_back(b.x - nx * distance, b.y - ny * distance);
    }
}

void paintCorridorMask(QBitmap& bitmap, const std::vector<P2D>& left, const std::vector<P2D>& right,
                       double scaleX, double scaleY, double distance, const BBox2D& region,
                       const std::vector<P2D>& points) {
    bitmap.fill(Qt::color0);
    if (scaleX <= 0.0 || scaleY <= 0.0) return;
    QPainter painter(&bitmap);
    painter.setPen(Qt::NoPen);
    painter.setBrush(QBrush(Qt::color1, Qt::SolidPattern));
    const double height = region.height();
    auto pixel = [&](const P2D& p) {
        return QPointF((p.x - region.min.x) / scaleX, (height - (p.y - region.min.y)) / scaleY);
    };
    const size_t segments = std::min(left.size(), right.size()) / 2;
    for (size_t s = 0; s < segments; ++s) {
        QPolygonF quad;
        // Left edge forward, right edge backward: the outline then runs round the strip instead of
        // crossing itself.
        quad << pixel(left[2 * s]) << pixel(left[2 * s + 1]) << pixel(right[2 * s + 1]) << pixel(right[2 * s]);
        painter.drawPolygon(quad);
    }
    // At a bend the quadrilaterals leave a wedge open on the outer side; the ellipses close it and
    // round the corridor's ends.
    for (const P2D& p : points) painter.drawEllipse(pixel(p), distance / scaleX, distance / scaleY);
}
