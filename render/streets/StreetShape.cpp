/*
 * Holds a street as a polyline and stores, measures, simplifies, draws and clips it. Edits of the
 * points reset length_ to -1, and length() then rebuilds the total and the running distances that
 * pointAtDistance searches. Drawing takes two steps: applyDesign sets the GL state and fills one
 * style shared by all shapes, then draw uses that style for each shape. Clipping and the box test
 * rest on the same segment routine, with the shape's bounding box as a quick rejection.
 */
#include "render/streets/StreetShape.h"

#include <GL/gl.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <iostream>
#include <queue>

#include "coords/CoordManager.h"
#include "render/streets/StreetDesign.h"

namespace {

StreetShape::Style& style() {
    static StreetShape::Style current;
    return current;
}

// Assembles the bytes lowest first, so the blob reads the same on any host byte order; memcpy
// reinterprets the bits without breaking aliasing rules.
float readFloat(const std::uint8_t* p) {
    std::uint32_t bits = std::uint32_t(p[0]) | std::uint32_t(p[1]) << 8 | std::uint32_t(p[2]) << 16 |
                         std::uint32_t(p[3]) << 24;
    float value;
    std::memcpy(&value, &bits, sizeof value);
    return value;
}

void writeFloat(std::vector<std::uint8_t>& out, float value) {
    std::uint32_t bits;
    std::memcpy(&bits, &value, sizeof bits);
    for (int i = 0; i < 4; ++i) out.push_back(static_cast<std::uint8_t>(bits >> (8 * i)));
}

// Clamps and then rounds: 0.5 becomes 128, and 1.0 gives 255.5, which is cut to 255.
std::uint8_t colourByte(float component) {
    const double v = std::clamp(static_cast<double>(component), 0.0, 1.0) * 255.0 + 0.5;
    return static_cast<std::uint8_t>(v);
}

// Liang-Barsky: the part t0..t1 of a + t (b - a) inside the box widened by
// 1e-6; false when the segment misses it.
bool clipParameters(const BBox2D& box, const P2D& a, const P2D& b, double& t0, double& t1) {
    const double dx = b.x - a.x, dy = b.y - a.y, eps = 1e-6;
    // One entry per box side, left, right, bottom, top: a negative p means the segment enters
    // across that side, a positive one that it leaves. For a box from 0 to 10, the segment (-5,5)
    // to (15,5) gives about t0 = 0.25 and t1 = 0.75.
    const double p[4] = {-dx, dx, -dy, dy};
    const double q[4] = {a.x - (box.min.x - eps), (box.max.x + eps) - a.x, a.y - (box.min.y - eps),
                         (box.max.y + eps) - a.y};
    t0 = 0.0;
    t1 = 1.0;
    for (int i = 0; i < 4; ++i) {
        // Parallel to this side: the segment is either wholly outside it, or the side sets no
        // limit. Dividing would fail here.
        if (p[i] == 0.0) {
            if (q[i] < 0.0) return false;
            continue;
        }
        const double r = q[i] / p[i];
        if (p[i] < 0.0)
            t0 = std::max(t0, r);
        else
            t1 = std::min(t1, r);
    }
    return t0 <= t1;
}

// The point at t on a-b; a cut point (0 < t < 1) is pulled from the widened
// border onto the box.
P2D along(const BBox2D& box, const P2D& a, const P2D& b, double t) {
    // Uncut ends are returned as they are, so original vertices keep their exact coordinates.
    if (t <= 0.0) return a;
    if (t >= 1.0) return b;
    return P2D(std::clamp(a.x + (b.x - a.x) * t, box.min.x, box.max.x),
               std::clamp(a.y + (b.y - a.y) * t, box.min.y, box.max.y));
}

}  // namespace

StreetShape::StreetShape(std::initializer_list<P2D> points) {
    for (const P2D& p : points) addPoint(p);
}

P2D StreetShape::point(int i) const {
    if (i < 0 || i >= pointCount()) return P2D(0, 0);
    return points_[static_cast<size_t>(i)];
}

void StreetShape::addPoint(const P2D& p) {
    points_.push_back(p);
    box_.add(p);
    // A negative length marks the total and the running distances as stale; code that changes
    // points_ must do the same.
    length_ = -1.0;
}

// Appends to the points already present. A leading byte 0 is followed by a four-byte count and
// then the points; a leading 1 by points up to the end. Each point is two four-byte floats, so 17
// bytes starting with 1 hold two points. Trailing bytes short of a whole point are ignored, and
// any other leading byte adds nothing.
void StreetShape::fromBlob(const void* data, size_t length) {
    if (!data || length < 1) return;
    const auto* bytes = static_cast<const std::uint8_t*>(data);
    size_t first = 0, count = 0;
    if (bytes[0] == 0) {
        if (length < 5) return;
        const std::int32_t announced =
            static_cast<std::int32_t>(std::uint32_t(bytes[1]) | std::uint32_t(bytes[2]) << 8 |
                                      std::uint32_t(bytes[3]) << 16 | std::uint32_t(bytes[4]) << 24);
        if (announced < 1) return;
        first = 5;
        // The count is honoured only as far as the blob reaches.
        count = std::min(static_cast<size_t>(announced), (length - first) / 8);
    } else if (bytes[0] == 1) {
        first = 1;
        count = (length - first) / 8;
    } else {
        return;
    }
    points_.reserve(points_.size() + count);
    for (size_t i = 0; i < count; ++i) {
        const std::uint8_t* p = bytes + first + 8 * i;
        addPoint(P2D(readFloat(p), readFloat(p + 4)));
    }
}

// Writes the form with leading byte 1, which needs no count. Coordinates are narrowed to float, so
// large ones are rounded: near 5,000,000 the step is 0.5.
std::vector<std::uint8_t> StreetShape::toBlob() const {
    std::vector<std::uint8_t> out;
    out.reserve(1 + 8 * points_.size());
    out.push_back(1);
    for (const P2D& p : points_) {
        writeFloat(out, static_cast<float>(p.x));
        writeFloat(out, static_cast<float>(p.y));
    }
    return out;
}

double StreetShape::length() const {
    if (length_ >= -0.001) return length_;
    length_ = 0.0;
    // The running distances are not rebuilt here; pointAtDistance reads them only from five points
    // up.
    if (points_.size() < 2) return 0.0;
    cumulative_.clear();
    cumulative_.reserve(points_.size());
    double sum = 0.0;
    cumulative_.push_back(0.0);
    for (size_t i = 1; i < points_.size(); ++i) {
        sum += std::hypot(points_[i].x - points_[i - 1].x, points_[i].y - points_[i - 1].y);
        cumulative_.push_back(sum);
    }
    length_ = sum;
    return sum;
}

P2D StreetShape::pointAtDistance(double d) const {
    if (points_.empty()) return P2D(0, 0);
    if (d < 0.0) return points_.front();
    // Must come before the search below, because length() also fills cumulative_.
    const double total = length();
    if (d >= total) return points_.back();
    // Longer shapes are searched by bisection. The vertices lo and hi enclose d, with flo and fhi
    // as their distances from the start.
    if (points_.size() >= 5) {
        size_t lo = 0, hi = points_.size() - 1;
        double flo = 0.0, fhi = total;
        while (hi - lo > 1) {
            const size_t mid = (lo + hi) / 2;
            const double at = cumulative_[mid];
            if (std::fabs(d - at) < 0.01) return points_[mid];
            if (d < at) {
                hi = mid;
                fhi = at;
            } else {
                lo = mid;
                flo = at;
            }
        }
        if (std::fabs(fhi - flo) < 0.01) return points_[lo];
        // With the enclosing vertices at 10 and 20, d = 12.5 gives t = 0.25, a quarter of the way
        // from lo to hi.
        const double t = (d - flo) / (fhi - flo);
        return P2D(points_[lo].x * (1 - t) + points_[hi].x * t, points_[lo].y * (1 - t) + points_[hi].y * t);
    }
    double run = 0.0;
    for (size_t i = 1; i < points_.size(); ++i) {
        const P2D& a = points_[i - 1];
        const P2D& b = points_[i];
        const double seg = std::hypot(b.x - a.x, b.y - a.y);
        // Skips nearly coincident points, which would make the division below unstable.
        if (seg <= 0.0001) continue;
        if (d <= run + seg) {
            const double t = (d - run) / seg;
            return P2D(a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t);
        }
        run += seg;
    }
    return P2D(0, 0);
}

// The other shape's first point is dropped, as it is taken to be the joint with this shape's last
// point.
void StreetShape::appendShape(const StreetShape& other) {
    for (size_t i = 1; i < other.points_.size(); ++i) {
        points_.push_back(other.points_[i]);
        box_.add(other.points_[i]);
    }
    length_ = -1.0;
}

// Counterpart of appendShape: the other shape's last point is the joint and is left out, so with
// fewer than two points nothing would be added.
void StreetShape::prependShape(const StreetShape& other) {
    if (other.points_.size() < 2) return;
    points_.insert(points_.begin(), other.points_.begin(), other.points_.end() - 1);
    for (size_t i = 0; i + 1 < other.points_.size(); ++i) box_.add(other.points_[i]);
    length_ = -1.0;
}

void StreetShape::reverse() {
    std::reverse(points_.begin(), points_.end());
    // The total stays the same, but the running distances now count from the other end. The box
    // needs no change.
    length_ = -1.0;
}

// Douglas-Peucker simplification with a queue instead of recursion; both end points stay. A line
// shorter in total than the tolerance collapses to its ends, and this is tested before tolerances
// below 0.01 are turned away. The box is not recomputed, so it still encloses the result but may
// be larger than needed.
void StreetShape::simplify(double tolerance) {
    if (points_.size() < 3) return;
    if (length() < tolerance) {
        const P2D first = points_.front(), last = points_.back();
        points_ = {first, last};
        length_ = -1.0;
        return;
    }
    if (tolerance < 0.01) return;

    struct Span {
        size_t from, to, farthest;
        double distance;
        bool operator<(const Span& o) const { return distance < o.distance; }
    };
    // The farthest interior point of a span, by squared distance: from the
    // segment between its ends, or from its start when the ends lie closer
    // than 1; beyond an end, from that end.
    auto spanOf = [this](size_t from, size_t to) {
        Span span{from, to, from, 0.0};
        const P2D a = points_[from], b = points_[to];
        const double dx = b.x - a.x, dy = b.y - a.y;
        const double len = std::sqrt(dx * dx + dy * dy);
        const bool point = len < 1.0;
        const double ux = point ? 0.0 : dx / len, uy = point ? 0.0 : dy / len;
        double best = 0.0;
        for (size_t i = from + 1; i < to; ++i) {
            const double px = points_[i].x - a.x, py = points_[i].y - a.y;
            double d2;
            if (point) {
                d2 = px * px + py * py;
            } else {
                const double t = px * ux + py * uy;
                if (t < 0.0) {
                    d2 = px * px + py * py;
                } else if (t > len) {
                    const double qx = points_[i].x - b.x, qy = points_[i].y - b.y;
                    d2 = qx * qx + qy * qy;
                } else {
                    // The cross product with the unit direction is the perpendicular distance: for
                    // a span from (0,0) to (10,0), the point (4,3) gives -3, squared 9.
                    const double c = px * uy - py * ux;
                    d2 = c * c;
                }
            }
            if (d2 > best) {
                best = d2;
                span.farthest = i;
            }
        }
        span.distance = std::sqrt(best);
        return span;
    };
    std::vector<bool> keep(points_.size(), false);
    keep.front() = keep.back() = true;
    std::priority_queue<Span> queue;
    queue.push(spanOf(0, points_.size() - 1));
    while (!queue.empty()) {
        const Span span = queue.top();
        queue.pop();
        // A span without interior points has distance 0 and stops here, which ends the splitting.
        // Each span is judged on its own, so the order of the queue does not affect which points
        // stay.
        if (!(span.distance > 0.0 && span.distance > tolerance)) continue;
        keep[span.farthest] = true;
        queue.push(spanOf(span.from, span.farthest));
        queue.push(spanOf(span.farthest, span.to));
    }
    std::vector<P2D> kept;
    for (size_t i = 0; i < points_.size(); ++i)
        if (keep[i]) kept.push_back(points_[i]);
    points_.swap(kept);
    length_ = -1.0;
}

StreetShape::Style StreetShape::styleOf(const StreetDesign& design) {
    Style s;
    // The origin is copied, so applyDesign must run again after the origin moves, or draw would
    // place shapes by the old one.
    s.origin = CoordManager::instance()->origin2D;
    s.outerWidth = design.width(-1);
    s.border = design.hasBorder();
    // Width 10 gives a fill of 8, leaving one pixel of border on each side. Width 3 stays 3 and
    // loses its border below, and 0.5 is raised to 1.
    s.innerWidth = std::max(1.0, s.outerWidth >= 4.0 ? s.outerWidth - 2.0 : s.outerWidth);
    if (s.outerWidth < 4.0) s.border = false;
    const RGBAColor& f = design.fillColor();
    const RGBAColor& b = design.borderColor();
    const float fc[4] = {f.r, f.g, f.b, f.a}, bc[4] = {b.r, b.g, b.b, b.a};
    for (int i = 0; i < 4; ++i) {
        s.fill[i] = colourByte(fc[i]);
        s.borderColour[i] = colourByte(bc[i]);
    }
    return s;
}

const StreetShape::Style& StreetShape::currentStyle() { return style(); }

// Without a design the previous style and GL state stay in force.
void StreetShape::applyDesign(const StreetDesign* design) {
    if (!design) {
        std::cerr << "Fehlendes Design für Shape!" << std::endl;
        return;
    }
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_TEXTURE_1D);
    glDisable(GL_TEXTURE_2D);
    glDisable(GL_BLEND);
    glDisable(GL_LIGHTING);
    glDisable(GL_CULL_FACE);
    glEnable(GL_COLOR_MATERIAL);
    style() = styleOf(*design);
}

// The design is only tested for null; widths, colours and origin come from the last applyDesign.
void StreetShape::draw(const StreetDesign* design) const {
    if (!design) {
        std::cerr << "Fehlendes Design für Shape!" << std::endl;
        return;
    }
    if (points_.size() < 2) {
        std::cerr << "Fehler im Blob: Da lag ein Shape mit " << points_.size() << " Punkten vor !"
                  << std::endl;
        return;
    }
    const Style& s = style();
    auto vertices = [&](GLenum mode) {
        glBegin(mode);
        for (const P2D& p : points_) glVertex2d(p.x - s.origin.x, p.y - s.origin.y);
        glEnd();
    };
    // The border is a wider line drawn first, which the fill then covers except at its edges.
    // Points at the vertices close the gaps that wide lines leave at bends.
    if (s.border) {
        glColor4ubv(s.borderColour);
        glLineWidth(static_cast<GLfloat>(s.outerWidth));
        vertices(GL_LINE_STRIP);
        glPointSize(static_cast<GLfloat>(s.outerWidth - 1.0));
        vertices(GL_POINTS);
    }
    glColor4ubv(s.fill);
    glLineWidth(static_cast<GLfloat>(s.innerWidth));
    vertices(GL_LINE_STRIP);
    // On thin lines the gaps at bends hardly show, so the points are left out.
    if (s.innerWidth > 2.1) {
        glPointSize(static_cast<GLfloat>(s.innerWidth));
        vertices(GL_POINTS);
        glPointSize(1.0f);
    }
}

// Returns the stretches inside the box in line order. A line that leaves the box and comes back
// yields two shapes, with new points where it crosses the border.
std::vector<std::unique_ptr<StreetShape>> StreetShape::clipToBox(const BBox2D& box) const {
    std::vector<std::unique_ptr<StreetShape>> stretches;
    if (points_.empty() || box.isDisjoint(box_)) return stretches;
    if (points_.size() == 1) {
        if (box.contains(points_[0]))
            stretches.push_back(std::make_unique<StreetShape>(StreetShape{points_[0]}));
        return stretches;
    }
    std::unique_ptr<StreetShape> open;
    auto close = [&] {
        if (open) stretches.push_back(std::move(open));
    };
    for (size_t i = 0; i + 1 < points_.size(); ++i) {
        const P2D& a = points_[i];
        const P2D& b = points_[i + 1];
        double t0 = 0.0, t1 = 1.0;
        const bool degenerate = a.x == b.x && a.y == b.y;
        // A segment that misses the box or merely touches it at one spot adds nothing and ends the
        // current stretch.
        if (!clipParameters(box, a, b, t0, t1) || (t0 >= t1 && !degenerate)) {
            close();
            continue;
        }
        // The open stretch already ends at a, so only the far end is added; otherwise a would
        // appear twice.
        if (open && t0 <= 0.0) {
            open->addPoint(along(box, a, b, t1));
        } else {
            close();
            open = std::make_unique<StreetShape>();
            open->addPoint(along(box, a, b, t0));
            open->addPoint(along(box, a, b, t1));
        }
        // The line leaves the box within this segment, so a later re-entry must start a new shape.
        if (t1 < 1.0) close();
    }
    close();
    return stretches;
}

// Stops at the first hit. Unlike clipToBox it also accepts a segment that only touches the box, so
// a true result does not promise a clipped stretch.
bool StreetShape::intersectsBox(const BBox2D& box) const {
    if (points_.empty() || box.isDisjoint(box_)) return false;
    if (points_.size() == 1) return box.contains(points_[0]);
    for (size_t i = 0; i + 1 < points_.size(); ++i) {
        double t0 = 0.0, t1 = 1.0;
        if (clipParameters(box, points_[i], points_[i + 1], t0, t1)) return true;
    }
    return false;
}
