#include "gui/Printing/PrintLayout.h"

#include <algorithm>
#include <cmath>

namespace printlayout {

int effectiveDpi(int dpi) { return dpi == 0 ? 300 : dpi; }

double pixelsToMm(double pixels, int dpi) { return pixels / effectiveDpi(dpi) * 25.4; }

const std::array<Scale, 8>& scales() {
    static const std::array<Scale, 8> table{{{"1:  500 000", 2},
                                             {"1:  250 000", 4},
                                             {"1:  200 000", 5},
                                             {"1:  100 000", 10},
                                             {"1:   50 000", 20},
                                             {"1:   25 000", 40},
                                             {"1:   20 000", 50},
                                             {"1:   10 000", 100}}};
    return table;
}

int fittingScales(double regionWidth, double regionHeight, double printableWidth, double printableHeight) {
    int n = 0;
    for (const Scale& s : scales()) {
        if (!(printableWidth > regionWidth / 1000.0 * s.mmPerKm && printableHeight > regionHeight / 1000.0 * s.mmPerKm))
            break;
        ++n;
    }
    return n;
}

double groundSize(double printableMm, double mmPerKm) { return printableMm / mmPerKm * 1000.0; }

namespace {

// An offset and length on one axis kept within [0, limit].
void clampAxis(double& offset, double& length, double limit) {
    offset = std::max(offset, 0.0);
    if (offset + length <= limit) return;
    if (length < limit) {
        offset = limit - length;
    } else {
        offset = 0;
        length = limit;
    }
}

}  // namespace

void clamp(Placement& p, double pw, double ph, double previewScale, bool fixedRatio, double ratio) {
    if (p.width > pw) p.width = previewScale > 0 ? int(pw * previewScale) / previewScale : pw;
    p.width = std::max(p.width, 4.0);
    p.height = std::max(p.height, 4.0);
    clampAxis(p.left, p.width, pw);
    clampAxis(p.top, p.height, ph);
    if (fixedRatio && ratio > 0) {
        p.width = std::min(p.width, ratio * p.height);
        p.height = std::min(p.height, p.width / ratio);
    }
}

Placement maximised(double pw, double ph, double aspect) {
    Placement p;
    p.width = pw;
    p.height = int(p.width * aspect);
    if (p.height > ph && p.height > 0) {
        const double f = ph / p.height;
        p.width *= f;
        p.height *= f;
    }
    centre(p, pw, ph);
    return p;
}

void centre(Placement& p, double pw, double ph) {
    p.left = (pw - p.width) / 2;
    p.top = (ph - p.height) / 2;
}

int zone(int x, int lo, int hi) {
    if (hi - lo > 14) {
        if (std::abs(hi - x) < 5) return 2;
        if (std::abs(lo - x) < 5) return 0;
    } else {
        const int t = (hi - lo) / 3;
        if (lo - 5 <= x && x <= lo + t) return 0;
        if (hi - t <= x && x <= hi + 5) return 2;
    }
    return lo < x && x < hi ? 1 : -1;
}

int dragMode(int h, int v) {
    static const int modes[3][3] = {{2, 9, 8}, {3, 1, 7}, {4, 5, 6}};
    if (h < 0 || h > 2 || v < 0 || v > 2) return 0;
    return modes[h][v];
}

void drag(int mode, Placement& p, double dx, double dy, bool fixedRatio) {
    const double r = p.height != 0 ? p.width / p.height : 1.0;
    const double f = dx / r, g = dy * r;
    switch (mode) {
        case 1: p.left += dx; p.top += dy; break;
        case 2:
            if (fixedRatio) dy = f;
            p.left += dx; p.top += dy; p.width -= dx; p.height -= dy;
            break;
        case 3:
            p.top += dy; p.height -= dy;
            if (fixedRatio) { p.width -= g; p.left += g / 2; }
            break;
        case 4:
            if (fixedRatio) dy = -f;
            p.top += dy; p.width += dx; p.height -= dy;
            break;
        case 5:
            p.width += dx;
            if (fixedRatio) { p.height += f; p.top -= f / 2; }
            break;
        case 6: p.width += dx; p.height += dy; break;
        case 7:
            p.height += dy;
            if (fixedRatio) { p.width += g; p.left -= g / 2; }
            break;
        case 8: p.left += dx; p.width -= dx; p.height += dy; break;
        case 9:
            p.left += dx; p.width -= dx;
            if (fixedRatio) { p.height -= f; p.top += f / 2; }
            break;
        default: break;
    }
}

BBox2D expandedRegion(const BBox2D& region, const Placement& p, double fullWidth, double fullHeight) {
    const double mx = region.width() / p.width, my = region.height() / p.height;
    const P2D lo(region.min.x - p.left * mx, region.min.y - (fullHeight - p.top - p.height) * my);
    const P2D hi(region.max.x + (fullWidth - p.left - p.width) * mx, region.max.y + p.top * my);
    return BBox2D(lo, hi);
}

namespace {

// Calls f(point index, sample index, sample) for every sample of the line.
template <class F>
void visitSamples(const std::vector<P2D>& points, F&& f) {
    for (std::size_t k = 0; k < points.size(); ++k) {
        const P2D& a = points[k];
        const P2D& b = k + 1 < points.size() ? points[k + 1] : a;
        const double d = std::hypot(b.x - a.x, b.y - a.y);
        const int t = d > 50 ? 1 + int(d / 50) : 1;
        for (int s = 0; s < t; ++s) {
            const double u = double(s) / t;
            f(k, s, P2D(a.x + u * (b.x - a.x), a.y + u * (b.y - a.y)));
        }
    }
}

}  // namespace

std::vector<P2D> lineSamples(const std::vector<P2D>& points) {
    std::vector<P2D> out;
    visitSamples(points, [&](std::size_t, int, const P2D& x) { out.push_back(x); });
    return out;
}

namespace {

bool strictlyInside(const BBox2D& b, const P2D& x) {
    return b.min.x < x.x && x.x < b.max.x && b.min.y < x.y && x.y < b.max.y;
}

BBox2D with(const BBox2D& b, const P2D& x) {
    return BBox2D(P2D(std::min(b.min.x, x.x), std::min(b.min.y, x.y)), P2D(std::max(b.max.x, x.x), std::max(b.max.y, x.y)));
}

}  // namespace

std::vector<BBox2D> stripPages(const std::vector<P2D>& points, double pageWidth, double pageHeight,
                               const std::function<void()>& progress) {
    const double lw = 0.9 * pageWidth, lh = 0.9 * pageHeight;
    std::vector<BBox2D> pages;
    bool havePrevious = false;
    P2D previous;
    visitSamples(points, [&](std::size_t k, int s, const P2D& x) {
        if (s == 0 && k % 10 == 0 && progress) progress();
        const bool inside =
            std::any_of(pages.begin(), pages.end(), [&](const BBox2D& p) { return strictlyInside(p, x); });
        if (!inside) {
            bool taken = false;
            for (BBox2D& page : pages) {
                const BBox2D grown = with(page, x);
                if (grown.width() < lw && grown.height() < lh) {
                    page = grown;
                    taken = true;
                }
            }
            if (!taken) pages.push_back(havePrevious ? BBox2D(previous, x) : BBox2D(x, x));
        }
        previous = x;
        havePrevious = true;
    });
    for (BBox2D& page : pages) {
        const double gx = (pageWidth - page.width()) / 2, gy = (pageHeight - page.height()) / 2;
        page = BBox2D(P2D(page.min.x - gx, page.min.y - gy), P2D(page.max.x + gx, page.max.y + gy));
    }
    return pages;
}

void pageResolution(int& width, int& height, double pageWidth, double pageHeight) {
    if (pageHeight > pageWidth) height = int(pageHeight * width / pageWidth);
    else width = int(pageWidth * height / pageHeight);
}

double eyeHeightFor(double halfWidth, double fovXDegrees) {
    return halfWidth / std::tan(fovXDegrees * (std::acos(0.0) / 90.0));
}

PosterGrid posterGrid(const BBox2D& region, double pageWidth, double pageHeight) {
    PosterGrid g;
    if (!(pageWidth > 0) || !(pageHeight > 0)) return g;
    g.columns = int(region.width() / pageWidth) + 1;
    g.rows = int(region.height() / pageHeight) + 1;
    for (int i = 0; i < g.rows; ++i)
        for (int j = 0; j < g.columns; ++j)
            g.pages.emplace_back(P2D(region.min.x + j * pageWidth, region.min.y + i * pageHeight),
                                 P2D(region.min.x + (j + 1) * pageWidth, region.min.y + (i + 1) * pageHeight));
    return g;
}

SheetAids sheetAids(int k, int columns, int count, bool scaleBarWanted) {
    const int column = columns > 0 ? k % columns : 0, row = columns > 0 ? k / columns : 0;
    return {column == 0, row == 0, scaleBarWanted && k == count - columns};
}

QRect previewRect(const BBox2D& page, const BBox2D& region, double sx, double sy) {
    return QRect(int((page.min.x - region.min.x) * sx), int((region.height() - (page.max.y - region.min.y)) * sy),
                 int(page.width() * sx), int(page.height() * sy));
}

QString attributionText(const QString& text, int page) {
    if (page <= 0) return text;
    return QStringLiteral("%1 :          (%2)").arg(text).arg(page);
}

}  // namespace printlayout
