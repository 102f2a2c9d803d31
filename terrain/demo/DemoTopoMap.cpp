#include "terrain/demo/DemoTopoMap.h"

#include "terrain/demo/DemoTerrain.h"

#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QPen>
#include <QPolygonF>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <functional>
#include <map>
#include <thread>

namespace {

constexpr double kPi = 3.14159265358979323846;

// ------------------------------------------------------------ the features

// The lake: a wobbly disc on the flat ground at the west edge.
const P2D kLakeCentre(3501000.0, 5404050.0);
double lakeRadius(double angle) { return 560.0 * (1.0 + 0.12 * std::sin(3 * angle + 0.5) + 0.07 * std::cos(5 * angle)); }
// Metres outside the shore (negative inside).
double lakeDistance(double x, double y) {
    const double dx = x - kLakeCentre.x, dy = y - kLakeCentre.y;
    return std::hypot(dx, dy) - lakeRadius(std::atan2(dy, dx));
}

// The village in the lowland of the north, on the road.
const P2D kVillageCentre(3505600.0, 5409250.0);
constexpr double kVillageRadius = 300.0;
// Metres outside the built-up area.
double villageDistance(double x, double y) {
    const double dx = x - kVillageCentre.x, dy = y - kVillageCentre.y;
    const double a = std::atan2(dy, dx);
    return std::hypot(dx / 1.0, dy / 1.25) - kVillageRadius * (1.0 + 0.1 * std::sin(2 * a + 0.7) + 0.06 * std::cos(5 * a));
}

// The road from the north edge through the village and over the saddle
// between the two big hills to the south edge.
const std::vector<P2D>& roadLine() {
    static const std::vector<P2D> line{{3505600, 5410050}, {3505600, 5409250}, {3505350, 5407600},
                                       {3505150, 5405800}, {3504800, 5403800}, {3504450, 5401800},
                                       {3504700, 5399950}};
    return line;
}

// Forest where this field is positive: the hills' upper slopes and some
// patches below, never on the lake or in the village.
// `fine` adds the ragged edge; the edge's soft width is taken from the field
// without it, so that coarse pictures do not blur the forest into the meadow.
double forestField(double x, double y, double h, bool fine = true) {
    double f = 0.55 * std::sin(x / 610.0 + 1.3) * std::sin(y / 540.0 + 0.4) +
               0.35 * std::sin((0.6 * x - 0.8 * y) / 330.0 + 2.1) + 0.22 * std::sin((0.9 * x + 0.4 * y) / 170.0) +
               (h - 400.0) / 110.0 - 0.15;
    if (fine) f += 0.08 * std::sin(x / 47.0 + 0.3 * std::sin(y / 61.0)) * std::cos(y / 53.0);
    f = std::min(f, (lakeDistance(x, y) - 70.0) / 150.0);
    f = std::min(f, (villageDistance(x, y) - 150.0) / 150.0);
    return f;
}

// Summits: the highest point near each hill's centre, found by climbing.
P2D climb(P2D p) {
    for (int i = 0; i < 4000; ++i) {
        double gx, gy;
        demoHillSlope(p.x, p.y, gx, gy);
        const double g = std::hypot(gx, gy);
        if (g < 1e-6) break;
        const double step = std::min(10.0, g * 200.0);
        p = P2D(p.x + step * gx / g, p.y + step * gy / g);
        if (step < 0.01) break;
    }
    return p;
}

// Streams: from springs on the slopes down the steepest way to the lake,
// the edge of the map or a hollow.
std::vector<std::vector<P2D>> traceStreams() {
    const P2D springs[] = {{3501900, 5407300}, {3503900, 5405100}, {3506100, 5404500},
                           {3508000, 5401900}, {3508900, 5409100}, {3503300, 5401000}};
    const BBox2D area = demoTerrainBox();
    std::vector<std::vector<P2D>> streams;
    for (const P2D& spring : springs) {
        std::vector<P2D> line{spring};
        P2D p = spring;
        for (int i = 0; i < 1500; ++i) {
            double gx, gy;
            demoHillSlope(p.x, p.y, gx, gy);
            const double g = std::hypot(gx, gy);
            if (g < 1e-5) break;
            p = P2D(p.x - 15.0 * gx / g, p.y - 15.0 * gy / g);
            line.push_back(p);
            if (!area.contains(p) || lakeDistance(p.x, p.y) < -20.0) break;
        }
        streams.push_back(std::move(line));
    }
    return streams;
}

struct Features {
    std::vector<DemoSummit> summits;
    std::vector<std::vector<P2D>> streams;
    std::vector<std::vector<P2D>> paths;
    std::vector<QRectF> houses;  // metres, axis-aligned before turning
    std::vector<double> houseAngles;
};

// A deterministic number in [0, 1) from an integer.
double hashed(uint32_t v) {
    v ^= v >> 16;
    v *= 0x7feb352dU;
    v ^= v >> 15;
    v *= 0x846ca68bU;
    v ^= v >> 16;
    return double(v) / 4294967296.0;
}

const Features& features() {
    static const Features f = [] {
        Features out;
        const struct {
            const char* name;
            P2D centre;
        } hills[] = {{"HOHER KOPF", {3503000, 5406500}},
                     {"SONNENBERG", {3506800, 5403200}},
                     {"EICHBERG", {3508200, 5408100}},
                     {"HASENBERG", {3502200, 5401800}}};
        for (const auto& hill : hills) {
            const P2D top = climb(hill.centre);
            out.summits.push_back(DemoSummit{hill.name, top, demoHillHeight(top.x, top.y)});
        }
        out.streams = traceStreams();
        const P2D lakeEast(kLakeCentre.x + 470.0, kLakeCentre.y + 60.0);
        out.paths = {
            {kVillageCentre, {3504600, 5408300}, {3503700, 5407300}, out.summits[0].position},
            {{3505150, 5405800}, {3506000, 5404600}, out.summits[1].position},
            {{3505650, 5409000}, {3506900, 5409000}, {3507700, 5408600}, out.summits[2].position},
            {lakeEast, {3501800, 5403000}, out.summits[3].position},
            {lakeEast, {3502000, 5405300}, {3502500, 5406100}, out.summits[0].position},
        };
        // Houses on both sides of the road through the village and along
        // two lanes to the east and the west.
        uint32_t n = 1;
        auto addHouse = [&](double x, double y, double w, double d, double turn) {
            out.houses.emplace_back(x - w / 2, y - d / 2, w, d);
            out.houseAngles.push_back(turn);
        };
        for (int i = -5; i <= 5; ++i)
            for (int side : {-1, 1}) {
                if (hashed(n++) < 0.15) continue;
                const double y = kVillageCentre.y + 55.0 * i + 12.0 * hashed(n++);
                const double x = kVillageCentre.x + side * (36.0 + 10.0 * hashed(n++)) + 0.15 * (y - kVillageCentre.y);
                const double w = 20.0 + 10.0 * hashed(n++), d = 14.0 + 8.0 * hashed(n++);
                addHouse(x, y, w, d, (hashed(n++) - 0.5) * 16.0);
            }
        for (int lane : {-1, 1})
            for (int i = 1; i <= 4; ++i)
                for (int side : {-1, 1}) {
                    if (hashed(n++) < 0.25) continue;
                    const double x = kVillageCentre.x + lane * (40.0 + 60.0 * i + 12.0 * hashed(n++));
                    const double y = kVillageCentre.y + lane * 40.0 + side * (32.0 + 8.0 * hashed(n++));
                    const double w = 14.0 + 8.0 * hashed(n++), d = 18.0 + 8.0 * hashed(n++);
                    addHouse(x, y, w, d, (hashed(n++) - 0.5) * 12.0);
                }
        return out;
    }();
    return f;
}

// ------------------------------------------------------------ stroke letters

// Letters on a grid 4 wide and 6 high, top row 0; each a few strokes.
using Strokes = std::vector<std::vector<QPointF>>;
const std::map<char, Strokes>& glyphs() {
    static const std::map<char, Strokes> g = {
        {'0', {{{1, 0}, {3, 0}, {4, 1}, {4, 5}, {3, 6}, {1, 6}, {0, 5}, {0, 1}, {1, 0}}, {{0.6, 4.8}, {3.4, 1.2}}}},
        {'1', {{{0.8, 1.4}, {2.2, 0}, {2.2, 6}}}},
        {'2', {{{0, 1}, {1, 0}, {3, 0}, {4, 1}, {4, 2.2}, {0, 6}, {4, 6}}}},
        {'3', {{{0, 0}, {4, 0}, {1.8, 2.5}, {3, 2.5}, {4, 3.5}, {4, 5}, {3, 6}, {1, 6}, {0, 5}}}},
        {'4', {{{3, 6}, {3, 0}, {0, 4.2}, {4, 4.2}}}},
        {'5', {{{4, 0}, {0.3, 0}, {0, 2.6}, {3, 2.5}, {4, 3.5}, {4, 5}, {3, 6}, {0, 6}}}},
        {'6', {{{3.5, 0}, {1, 0}, {0, 1}, {0, 5}, {1, 6}, {3, 6}, {4, 5}, {4, 3.5}, {3, 2.5}, {0, 2.5}}}},
        {'7', {{{0, 0}, {4, 0}, {1.5, 6}}}},
        {'8', {{{1, 3}, {0, 2}, {0, 1}, {1, 0}, {3, 0}, {4, 1}, {4, 2}, {3, 3}, {1, 3}, {0, 4}, {0, 5},
                {1, 6}, {3, 6}, {4, 5}, {4, 4}, {3, 3}}}},
        {'9', {{{4, 3.5}, {1, 3.5}, {0, 2.5}, {0, 1}, {1, 0}, {3, 0}, {4, 1}, {4, 5}, {3, 6}, {0.5, 6}}}},
        {'A', {{{0, 6}, {2, 0}, {4, 6}}, {{0.7, 4}, {3.3, 4}}}},
        {'B', {{{0, 3}, {3, 3}, {4, 4}, {4, 5}, {3, 6}, {0, 6}, {0, 0}, {3, 0}, {4, 1}, {4, 2}, {3, 3}}}},
        {'C', {{{4, 1}, {3, 0}, {1, 0}, {0, 1}, {0, 5}, {1, 6}, {3, 6}, {4, 5}}}},
        {'D', {{{0, 0}, {0, 6}, {2.5, 6}, {4, 4.5}, {4, 1.5}, {2.5, 0}, {0, 0}}}},
        {'E', {{{4, 0}, {0, 0}, {0, 6}, {4, 6}}, {{0, 3}, {3, 3}}}},
        {'F', {{{4, 0}, {0, 0}, {0, 6}}, {{0, 3}, {3, 3}}}},
        {'G', {{{4, 1}, {3, 0}, {1, 0}, {0, 1}, {0, 5}, {1, 6}, {3, 6}, {4, 5}, {4, 3.5}, {2.3, 3.5}}}},
        {'H', {{{0, 0}, {0, 6}}, {{4, 0}, {4, 6}}, {{0, 3}, {4, 3}}}},
        {'I', {{{2, 0}, {2, 6}}, {{1, 0}, {3, 0}}, {{1, 6}, {3, 6}}}},
        {'K', {{{0, 0}, {0, 6}}, {{4, 0}, {0, 4}}, {{1.3, 2.9}, {4, 6}}}},
        {'L', {{{0, 0}, {0, 6}, {4, 6}}}},
        {'N', {{{0, 6}, {0, 0}, {4, 6}, {4, 0}}}},
        {'O', {{{1, 0}, {3, 0}, {4, 1}, {4, 5}, {3, 6}, {1, 6}, {0, 5}, {0, 1}, {1, 0}}}},
        {'P', {{{0, 6}, {0, 0}, {3, 0}, {4, 1}, {4, 2}, {3, 3}, {0, 3}}}},
        {'R', {{{0, 6}, {0, 0}, {3, 0}, {4, 1}, {4, 2}, {3, 3}, {0, 3}}, {{2, 3}, {4, 6}}}},
        {'S', {{{4, 1}, {3, 0}, {1, 0}, {0, 1}, {0, 2}, {1, 3}, {3, 3}, {4, 4}, {4, 5}, {3, 6}, {1, 6}, {0, 5}}}},
        {'U', {{{0, 0}, {0, 5}, {1, 6}, {3, 6}, {4, 5}, {4, 0}}}},
        {'W', {{{0, 0}, {1, 6}, {2, 2}, {3, 6}, {4, 0}}}},
    };
    return g;
}

constexpr double kAdvance = 5.6;  // grid units from one letter to the next
constexpr double kSpace = 4.0;

double textWidthUnits(const std::string& text, double spacing) {
    double w = 0.0;
    for (char c : text) w += (c == ' ' ? kSpace : kAdvance) * spacing;
    return std::max(0.0, w - (kAdvance - 4.0) * spacing);
}

// The text's strokes as a path, centred on (0, 0), letters `size` pixels
// high, `spacing` the letter spacing factor.
QPainterPath textPath(const std::string& text, double size, double spacing) {
    QPainterPath path;
    const double unit = size / 6.0;
    double x = -textWidthUnits(text, spacing) / 2.0;
    for (char c : text) {
        auto it = glyphs().find(c);
        if (it != glyphs().end())
            for (const auto& stroke : it->second) {
                path.moveTo((x + stroke[0].x()) * unit, (stroke[0].y() - 3.0) * unit);
                for (size_t i = 1; i < stroke.size(); ++i)
                    path.lineTo((x + stroke[i].x()) * unit, (stroke[i].y() - 3.0) * unit);
            }
        x += (c == ' ' ? kSpace : kAdvance) * spacing;
    }
    return path;
}

// ------------------------------------------------------------ drawing

struct Frame {
    BBox2D box;
    int width, height;
    double mppX, mppY, mpp;  // metres per pixel
    QPointF toPixel(const P2D& p) const {
        return QPointF((p.x - box.min.x) / mppX, (box.max.y - p.y) / mppY);
    }
    // A size in metres as pixels, never below `least`.
    double px(double metres, double least) const { return std::max(least, metres / mpp); }
    // A least width that thins on coarse pictures, where a pixel stands for
    // more ground than the feature covers.
    double thin(double least) const { return least * std::clamp(25.0 / mpp, 0.25, 1.0); }
};

struct Rgb {
    double r, g, b;
};
Rgb mix(const Rgb& a, const Rgb& b, double t) {
    return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t};
}

const Rgb kMeadow{238, 240, 214}, kForest{178, 214, 156}, kWater{156, 203, 238}, kShore{61, 133, 198},
    kVillage{236, 214, 204}, kForestEdge{120, 170, 100}, kContour{181, 115, 58}, kIndexContour{150, 88, 40};

// How much of a pixel a band of half-width `half` pixels covers at
// distance `d` pixels from its middle.
double coverage(double d, double half) { return std::clamp(half + 0.5 - d, 0.0, 1.0); }

void drawRows(uchar* bits, qsizetype bytesPerLine, const Frame& f, int firstRow, int endRow) {
    const double lx = -1.0, ly = 1.0, lz = 1.3;  // light from the north-west
    const double ll = std::sqrt(lx * lx + ly * ly + lz * lz), flat = lz / ll;
    for (int row = firstRow; row < endRow; ++row) {
        auto* line = reinterpret_cast<QRgb*>(bits + row * bytesPerLine);
        const double y = f.box.max.y - (row + 0.5) * f.mppY;
        for (int col = 0; col < f.width; ++col) {
            const double x = f.box.min.x + (col + 0.5) * f.mppX;
            const double h = demoHillHeight(x, y);
            double gx, gy;
            demoHillSlope(x, y, gx, gy);
            const double grad = std::hypot(gx, gy);

            // Land cover with soft edges one pixel wide.
            const double e = f.mpp;
            const double forest = forestField(x, y, h);
            const double smooth = forestField(x, y, h, false);
            const double fgx = (forestField(x + e, y, h + gx * e, false) - smooth) / e,
                         fgy = (forestField(x, y + e, h + gy * e, false) - smooth) / e;
            const double fd = forest / std::max(1e-9, std::hypot(fgx, fgy) * f.mpp);
            Rgb c = mix(kMeadow, kForest, std::clamp(0.5 + fd, 0.0, 1.0));
            c = mix(c, kForestEdge, coverage(std::fabs(fd), 0.35) * 0.7);
            const double village = villageDistance(x, y);
            c = mix(c, kVillage, std::clamp(0.5 - village / f.mpp, 0.0, 1.0));

            // Hill shading: the light on the slope against that on flat
            // ground, the slopes steepened so that the hills read.
            const double nx = -4.0 * gx, ny = -4.0 * gy;
            const double nl = std::sqrt(nx * nx + ny * ny + 1.0);
            const double light = (nx * lx + ny * ly + lz) / (nl * ll) / flat;
            const double shade = std::clamp(0.5 + 0.5 * light, 0.4, 1.1);
            c = {c.r * shade, c.g * shade, c.b * shade};

            // Contour lines: the distance to the nearest 10 m level in
            // pixels; they fade out where they would run closer than a few
            // pixels (the thicker fifth lines hold on longer).
            const double toLevel = std::fabs(h - 10.0 * std::round(h / 10.0));
            const bool index = std::lround(std::round(h / 10.0)) % 5 == 0;
            const double perPixel = std::max(1e-9, grad * f.mpp);  // metres of height per pixel
            const double d = toLevel / perPixel;
            const double spacing = (index ? 50.0 : 10.0) / perPixel;
            const double fade = std::clamp((spacing - 2.5) / 3.0, 0.0, 1.0) * std::clamp(30.0 / f.mpp, 0.0, 1.0);
            const double lineCover = coverage(d, index ? 0.75 : 0.4) * fade * (index ? 1.0 : 0.85);
            c = mix(c, index ? kIndexContour : kContour, lineCover);

            // The lake over everything, with its shore line.
            const double lake = lakeDistance(x, y) / f.mpp;
            c = mix(c, kWater, std::clamp(0.5 - lake, 0.0, 1.0));
            c = mix(c, kShore, coverage(std::fabs(lake), 0.45));

            line[col] = qRgb(int(std::clamp(c.r, 0.0, 255.0)), int(std::clamp(c.g, 0.0, 255.0)),
                             int(std::clamp(c.b, 0.0, 255.0)));
        }
    }
}

// Every pixel on its own: bands of rows in parallel give the same picture.
void drawRaster(QImage& image, const Frame& f) {
    uchar* bits = image.bits();  // detached once, before the bands start
    const qsizetype bytesPerLine = image.bytesPerLine();
    const int bands = std::clamp(int(std::thread::hardware_concurrency()), 1, 8);
    if (bands == 1 || f.height < 64) {
        drawRows(bits, bytesPerLine, f, 0, f.height);
        return;
    }
    std::vector<std::thread> workers;
    for (int b = 0; b < bands; ++b)
        workers.emplace_back(drawRows, bits, bytesPerLine, std::cref(f), f.height * b / bands, f.height * (b + 1) / bands);
    for (std::thread& w : workers) w.join();
}

QPainterPath smoothPath(const Frame& f, const std::vector<P2D>& points) {
    QPainterPath path;
    if (points.empty()) return path;
    std::vector<QPointF> p;
    for (const P2D& q : points) p.push_back(f.toPixel(q));
    path.moveTo(p[0]);
    if (p.size() == 2) {
        path.lineTo(p[1]);
        return path;
    }
    // Through the midpoints, the corners as control points.
    for (size_t i = 1; i + 1 < p.size(); ++i) path.quadTo(p[i], (p[i] + p[i + 1]) / 2.0);
    path.lineTo(p.back());
    return path;
}

void strokeText(QPainter& painter, const std::string& text, const QPointF& at, double angle, double size,
                const QColor& colour, double spacing) {
    QPainterPath path = textPath(text, size, spacing);
    QTransform t;
    t.translate(at.x(), at.y());
    t.rotate(angle);
    path = t.map(path);
    const double unit = size / 6.0;
    QPen halo(QColor(255, 255, 250, 210), unit * 2.2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
    painter.strokePath(path, halo);
    QPen pen(colour, std::max(0.8, unit * 0.85), Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
    painter.strokePath(path, pen);
}

// Labels of the thicker contour lines: walking down from each summit in a
// fixed direction, one label where the walk crosses a 50 m level, turned
// along the line and upright.
void drawContourLabels(QPainter& painter, const Frame& f) {
    if (f.mpp > 12.0) return;
    const double size = f.px(22.0, 8.0);
    const double directions[] = {200.0, 20.0, 300.0, 110.0};
    const auto& summits = features().summits;
    for (size_t s = 0; s < summits.size(); ++s) {
        const double a = directions[s] * kPi / 180.0;
        P2D p = summits[s].position;
        double last = demoHillHeight(p.x, p.y);
        for (int i = 0; i < 800; ++i) {
            p = P2D(p.x + 5.0 * std::cos(a), p.y + 5.0 * std::sin(a));
            const double h = demoHillHeight(p.x, p.y);
            const double level = 50.0 * std::floor(last / 50.0);
            if (h < level && last >= level && level < summits[s].height - 15.0) {
                double gx, gy;
                demoHillSlope(p.x, p.y, gx, gy);
                // Along the line: perpendicular to the slope, on screen
                // (y grows southward).
                double angle = std::atan2(gx, gy) * 180.0 / kPi;
                if (angle > 90.0) angle -= 180.0;
                if (angle < -90.0) angle += 180.0;
                if (lakeDistance(p.x, p.y) > 30.0)
                    strokeText(painter, std::to_string(int(level)), f.toPixel(p), angle, size,
                               QColor(150, 88, 40), 1.0);
                p = P2D(p.x + 150.0 * std::cos(a), p.y + 150.0 * std::sin(a));  // not two labels side by side
            }
            last = demoHillHeight(p.x, p.y);
            if (!demoTerrainBox().contains(p)) break;
        }
    }
}

void drawVectors(QImage& image, const Frame& f) {
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    const Features& feat = features();

    // Streams, widening downhill.
    for (const auto& stream : feat.streams) {
        const size_t n = stream.size();
        for (size_t part = 0; part < 3; ++part) {
            const size_t from = part * (n - 1) / 3, to = (part + 1) * (n - 1) / 3;
            if (to <= from) continue;
            std::vector<P2D> piece(stream.begin() + long(from), stream.begin() + long(to) + 1);
            painter.strokePath(smoothPath(f, piece), QPen(QColor(50, 120, 200), f.px(3.0 + 2.5 * part, f.thin(1.0 + 0.3 * part)),
                                                          Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        }
    }

    // Footpaths: black dashes.
    if (f.mpp < 20.0) {
        QPen path(QColor(40, 40, 40), f.px(2.5, 0.8), Qt::CustomDashLine, Qt::FlatCap, Qt::RoundJoin);
        path.setDashPattern({4.0, 2.5});
        for (const auto& p : feat.paths) painter.strokePath(smoothPath(f, p), path);
    }

    // The road: a dark casing and a light yellow middle.
    const QPainterPath road = smoothPath(f, roadLine());
    if (f.mpp < 12.0) {
        painter.strokePath(road, QPen(QColor(90, 80, 70), f.px(15.0, 2.6), Qt::SolidLine, Qt::FlatCap, Qt::RoundJoin));
        painter.strokePath(road, QPen(QColor(255, 228, 150), f.px(10.0, 1.5), Qt::SolidLine, Qt::FlatCap, Qt::RoundJoin));
    } else {
        painter.strokePath(road, QPen(QColor(200, 120, 60), f.thin(1.0), Qt::SolidLine, Qt::FlatCap, Qt::RoundJoin));
    }

    // Houses.
    if (f.mpp < 8.0) {
        painter.setPen(Qt::NoPen);
        painter.setBrush(QColor(140, 80, 70));
        for (size_t i = 0; i < feat.houses.size(); ++i) {
            const QRectF& r = feat.houses[i];
            const QPointF centre = f.toPixel(P2D(r.center().x(), r.center().y()));
            painter.save();
            painter.translate(centre);
            painter.rotate(feat.houseAngles[i]);
            const double w = std::max(1.0, r.width() / f.mppX), d = std::max(1.0, r.height() / f.mppY);
            painter.drawRect(QRectF(-w / 2, -d / 2, w, d));
            painter.restore();
        }
    }

    // Summits: a small triangle, the name and the height.
    const double nameSize = f.mpp < 25.0 ? f.px(40.0, 9.0) : 0.0;
    for (const DemoSummit& s : feat.summits) {
        if (f.mpp > 40.0) break;
        const QPointF at = f.toPixel(s.position);
        const double t = f.px(14.0, 2.5);
        QPolygonF triangle;
        triangle << QPointF(at.x(), at.y() - t) << QPointF(at.x() - t * 0.9, at.y() + t * 0.6)
                 << QPointF(at.x() + t * 0.9, at.y() + t * 0.6);
        painter.setPen(QPen(QColor(255, 255, 250), std::max(0.5, t * 0.15)));
        painter.setBrush(QColor(40, 40, 40));
        painter.drawPolygon(triangle);
        if (nameSize >= 6.0) {
            strokeText(painter, s.name, QPointF(at.x(), at.y() - t - nameSize * 1.0), 0.0, nameSize,
                       QColor(40, 40, 40), 1.05);
            strokeText(painter, std::to_string(int(std::lround(s.height))), QPointF(at.x(), at.y() + t + nameSize * 0.8),
                       0.0, nameSize * 0.75, QColor(40, 40, 40), 1.0);
        }
    }

    drawContourLabels(painter, f);

    // Names of the lake, the village and the forest.
    const double big = f.mpp < 25.0 ? f.px(55.0, 11.0) : 0.0;
    if (big >= 6.0) {
        strokeText(painter, "LINDENAU", f.toPixel(P2D(kVillageCentre.x + 650.0, kVillageCentre.y + 380.0)), 0.0,
                   big, QColor(30, 30, 30), 1.1);
        strokeText(painter, "BERGSEE", f.toPixel(kLakeCentre), 0.0, big * 0.7, QColor(30, 90, 160), 1.25);
        strokeText(painter, "HOCHWALD", f.toPixel(P2D(3503100, 5407900)), -12.0, big * 0.85, QColor(40, 100, 40),
                   1.6);
    }
}

}  // namespace

PicImage renderDemoTopoMap(const BBox2D& box, int width, int height) {
    PicImage out = *makePicture(width, height, 3);
    if (width <= 0 || height <= 0) return out;
    Frame f;
    f.box = box;
    f.width = width;
    f.height = height;
    f.mppX = box.width() / width;
    f.mppY = box.height() / height;
    f.mpp = std::max(1e-6, std::sqrt(f.mppX * f.mppY));
    QImage image(width, height, QImage::Format_RGB32);
    drawRaster(image, f);
    drawVectors(image, f);
    for (int y = 0; y < height; ++y) {
        const auto* line = reinterpret_cast<const QRgb*>(image.constScanLine(y));
        uint8_t* px = out.row(y);
        for (int x = 0; x < width; ++x) {
            px[3 * x] = uint8_t(qRed(line[x]));
            px[3 * x + 1] = uint8_t(qGreen(line[x]));
            px[3 * x + 2] = uint8_t(qBlue(line[x]));
        }
    }
    return out;
}

DemoLandCover demoLandCoverAt(double x, double y) {
    if (lakeDistance(x, y) < 0.0) return DemoLandCover::Water;
    if (villageDistance(x, y) < 0.0) return DemoLandCover::Village;
    return forestField(x, y, demoHillHeight(x, y)) > 0.0 ? DemoLandCover::Forest : DemoLandCover::Meadow;
}

const std::vector<DemoSummit>& demoSummits() { return features().summits; }
