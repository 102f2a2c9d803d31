#include "geometry/triangulation/DomainAlgorithms.h"

#include "geometry/core/Heap.h"
#include "geometry/core/Line2D.h"
#include "geometry/core/Tr2D.h"

#include <algorithm>
#include <cmath>

namespace domainalg {

double shoelace(const PointLoop& loop)
{
    const size_t n = loop.size();
    double sum = 0.0;
    for (size_t k = 0; k < n; ++k) {
        const P2D& p = loop[k];
        const P2D& q = loop[(k + 1) % n];
        sum += p.x * q.y - q.x * p.y;
    }
    return sum;
}

namespace {

int signOf(double v)
{
    return v < 0.0 ? -1 : (v > 0.0 ? 1 : 0);
}

// Parity of one edge against every column of the grid. A column counts an
// edge whose x range holds the column's x, the end with the larger x left
// out, so that a column through a shared vertex counts exactly one of its two
// edges. An edge parallel to the columns is not a crossing: a column running
// along it meets it in a segment, and flipping the column there would take the
// points beyond the edge's ends inside; its neighbours' half-open ranges
// already account for it.
void scanEdgeParity(GridScan& g, const P2D& p, const P2D& q, const Line2D& line)
{
    const double xmin = std::min(p.x, q.x);
    const double xmax = std::max(p.x, q.x);
    if (xmax - xmin <= 1e-6)
        return;
    for (int i = 0; i < g.nx; ++i) {
        const double x = g.x0 + i * g.sx;
        if (x < xmin - 1e-6 || x > xmax + 1e-6 || std::fabs(x - xmax) < 1e-6)
            continue;
        int crossing = -1;
        double before = 0.0;
        for (int k = 0; k < g.ny; ++k) {
            const double v = line.evaluate(g.point(i, k));
            if (std::fabs(v) <= 1e-6 || (k > 0 && signOf(v) != signOf(before))) {
                crossing = k;
                break;
            }
            before = v;
        }
        if (crossing < 0) {
            // No crossing inside the grid: when the edge passes below the
            // first row (a shifted grid), the whole column lies above it.
            const double v0 = line.evaluate(g.point(i, 0));
            if (signOf(v0) != 0 && signOf(v0) == signOf(line.b))
                crossing = 0;
            else
                continue;
        }
        for (int k = crossing; k < g.ny; ++k)
            g.parity[g.index(i, k)] ^= 2;
    }
}

// Keep flags of the points too close to one edge.
void scanEdgeKeep(GridScan& g, const P2D& p, const P2D& q, const Line2D& line, double spacing)
{
    const bool wide = std::fabs(q.x - p.x) > std::fabs(q.y - p.y);
    const double lo = wide ? std::min(p.x, q.x) : std::min(p.y, q.y);
    const double hi = wide ? std::max(p.x, q.x) : std::max(p.y, q.y);
    const double half = spacing / 2.0;
    for (int i = 0; i < g.nx; ++i) {
        for (int k = 0; k < g.ny; ++k) {
            const P2D pt = g.point(i, k);
            const double v = line.evaluate(pt);
            if (std::fabs(v) >= half)
                continue;
            const double foot = wide ? pt.x - v * line.a : pt.y - v * line.b;
            if (foot >= lo && foot <= hi)
                g.keep[g.index(i, k)] = 0;
        }
    }
}

}  // namespace

bool scanGrid(GridScan& g, const std::vector<PointLoop>& loops, double spacing)
{
    if (g.nx < 2 || g.ny < 2) {
        g.parity.clear();
        g.keep.clear();
        return false;
    }
    const size_t count = static_cast<size_t>(g.nx) * static_cast<size_t>(g.ny);
    g.parity.assign(count, 0);
    g.keep.assign(count, 1);
    for (const PointLoop& loop : loops) {
        const size_t n = loop.size();
        for (size_t e = 0; e < n; ++e) {
            const P2D& p = loop[e];
            const P2D& q = loop[(e + 1) % n];
            Line2D line;
            if (line.set(p, q) != 0)
                continue;  // a zero-length edge has no line and crosses nothing
            scanEdgeParity(g, p, q, line);
            if (spacing > 0.0)
                scanEdgeKeep(g, p, q, line, spacing);
        }
    }
    return true;
}

std::vector<P2D> subdivisionPoints(const std::vector<PointLoop>& loops, double spacing)
{
    std::vector<P2D> out;
    if (!(spacing >= 1e-6))
        return out;
    for (const PointLoop& loop : loops) {
        const size_t n = loop.size();
        for (size_t e = 0; e < n; ++e) {
            const P2D& p = loop[e];
            const P2D& q = loop[(e + 1) % n];
            V2D d = q - p;
            const double h = d.length();
            d.normalize();  // reports a zero-length edge
            const double parts = h / spacing;
            if (!(parts >= 2.0))
                continue;
            const long m = static_cast<long>(parts);
            for (long j = 1; j < m; ++j)
                out.push_back(p + d * (static_cast<double>(j) * h / static_cast<double>(m)));
        }
    }
    return out;
}

namespace {

struct ThinRecord {
    int vertex;
    int loop;
    int next;  // positions within the loop
    int prev;
    int position;
    double weight;
    bool removed;
};

int thinCompare(const void* a, const void* b)
{
    const ThinRecord* ra = static_cast<const ThinRecord*>(a);
    const ThinRecord* rb = static_cast<const ThinRecord*>(b);
    return rb->weight > ra->weight ? 1 : -1;
}

}  // namespace

std::vector<IndexLoop> thinLoops(const std::vector<IndexLoop>& loops, const std::vector<P2D>& points,
                                 const std::vector<double>& weights)
{
    const int vertexCount = static_cast<int>(points.size());
    const size_t loopCount = loops.size();
    std::vector<bool> usable(loopCount, true);
    std::vector<std::vector<ThinRecord>> records(loopCount);
    std::vector<int> counts(loopCount, 0);
    std::vector<double> areas(loopCount, 0.0);
    size_t total = 0;
    for (size_t l = 0; l < loopCount; ++l) {
        const IndexLoop& loop = loops[l];
        const int n = static_cast<int>(loop.size());
        for (int v : loop)
            if (v < 0 || v >= vertexCount)
                usable[l] = false;
        if (!usable[l] || n == 0)
            continue;
        PointLoop pts;
        pts.reserve(loop.size());
        for (int j = 0; j < n; ++j) {
            const int v = loop[j];
            const double w = static_cast<size_t>(v) < weights.size() ? weights[v] : 1.0;
            records[l].push_back(ThinRecord{v, static_cast<int>(l), (j + 1) % n, (j + n - 1) % n, j, w, false});
            pts.push_back(points[v]);
        }
        counts[l] = n;
        areas[l] = shoelace(pts) / 2.0;
        total += loop.size();
    }

    Heap heap(thinCompare, static_cast<int>(std::max<size_t>(total, 1)));
    for (size_t l = 0; l < loopCount; ++l)
        for (ThinRecord& r : records[l])
            heap.push(&r);

    while (ThinRecord* r = static_cast<ThinRecord*>(heap.pop())) {
        if (r->weight <= -100.0 || counts[r->loop] < 4)
            continue;
        std::vector<ThinRecord>& own = records[r->loop];
        ThinRecord& prev = own[r->prev];
        ThinRecord& next = own[r->next];
        const Tr2D tri(points[prev.vertex], points[r->vertex], points[next.vertex]);
        bool blocked = false;
        for (int j = next.next; j != r->prev && !blocked; j = own[j].next)
            blocked = tri.contains(points[own[j].vertex]) != 0;
        for (size_t l = 0; l < loopCount && !blocked; ++l) {
            if (static_cast<int>(l) == r->loop)
                continue;
            for (const ThinRecord& o : records[l])
                if (tri.contains(points[o.vertex]) != 0) {
                    blocked = true;
                    break;
                }
        }
        if (blocked)
            continue;
        const double a = areas[r->loop];
        const double w = tri.signedArea();
        if ((a - w) * a < 1e-6)
            continue;  // the loop would vanish or turn over
        areas[r->loop] = a - w;
        --counts[r->loop];
        prev.next = r->next;
        next.prev = r->prev;
        r->removed = true;
    }

    std::vector<IndexLoop> out(loopCount);
    for (size_t l = 0; l < loopCount; ++l) {
        if (!usable[l] || records[l].empty()) {
            out[l] = loops[l];
            continue;
        }
        // Walk from the first vertex still linked, in loop order.
        int start = 0;
        while (records[l][start].removed)
            ++start;
        int j = start;
        do {
            out[l].push_back(records[l][j].vertex);
            j = records[l][j].next;
        } while (j != start);
    }
    return out;
}

}  // namespace domainalg
