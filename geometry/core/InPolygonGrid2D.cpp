/*
 * Casts a horizontal ray from the point to beyond the right side of the box, walks the cells of
 * that grid row and counts the edges crossed; an odd count means inside.
 */
#include "geometry/core/InPolygonGrid2D.h"

#include <cmath>

InPolygonGrid2D::~InPolygonGrid2D() { delete marks; }

int InPolygonGrid2D::isInside(const P2D& p) {
    if (!marks) {
        marks = new IntArray(edges.count);
        marks->growStep = 20;
    }
    // Clears the marks of the previous query and adds marks for new edges.
    for (int e = 0; e < edges.count; ++e) {
        if (e < marks->count)
            marks->items[e] = 0;
        else
            marks->append(0);
    }

    int column, row;
    if (!locate(p, column, row)) return 0;

    const LineSegment2D ray(p, P2D(box.max.x + cellWidth, p.y));
    int crossings = 0;
    for (int i = column; i < nx; ++i) {
        const IntArray* list = cellEdges(i, row);
        if (!list) continue;
        for (int n = 0; n < list->count; ++n) {
            const int e = list->items[n];
            // An edge listed in several cells must count only once.
            if (marks->items[e]) continue;
            marks->items[e] = 1;
            const LineSegment2D& seg = *static_cast<const LineSegment2D*>(edges.items[e]);
            switch (ray.intersects(seg)) {
                case 1:
                    ++crossings;
                    break;
                case 2: {
                    if (seg.contains(p)) return 1;
                    const P2D& upper = seg.a.y > seg.b.y ? seg.a : seg.b;
                    // Counting only upper ends makes two edges that meet on the ray add 1 where
                    // the outline passes through, 0 at a low point and 2 at a peak.
                    if (std::fabs(p.y - upper.y) < 1e-6) ++crossings;
                    break;
                }
                case 3:
                    if (seg.contains(p)) return 1;
                    break;
                default:
                    break;
            }
        }
    }
    return crossings % 2;
}
