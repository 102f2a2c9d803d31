#include "geometry/triangulation/ParityScan.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <functional>
#include <memory>
#include <queue>

namespace {

// x of the edge at height y, exactly as the rule computes it.
inline double xAt(const ScanEdge& e, double y) {
    return e.xUp - (e.xUp - e.xLow) * (e.yUp - y) / (e.yUp - e.yLow);
}

inline bool started(const ScanEdge& e, double y) { return e.yLow - y < 1e-6; }
inline bool ended(const ScanEdge& e, double y) { return e.yUp - y < 1e-6; }
inline bool rightOf(const ScanEdge& e, const ScanPoint& p) { return xAt(e, p.y) - p.x > 1e-6; }

// ---------------------------------------------------------------- ordered sweep

// Sign of the orientation of r against p->q: +1, -1, or 0 when rounding
// could have decided it (Shewchuk's first error bound).
int certainOrientation(double px, double py, double qx, double qy, double rx, double ry) {
    const double left = (qx - px) * (ry - py), right = (qy - py) * (rx - px);
    const double det = left - right;
    const double bound = 3.3306690738754716e-16 * (std::fabs(left) + std::fabs(right));
    if (det > bound) return 1;
    if (det < -bound) return -1;
    return 0;
}

// False when the two edges surely do not cross (apart or meeting at a shared
// end); true when they cross or rounding leaves it open.
bool mayCross(const ScanEdge& a, const ScanEdge& b) {
    auto same = [](double x0, double y0, double x1, double y1) { return x0 == x1 && y0 == y1; };
    if (same(a.xLow, a.yLow, b.xLow, b.yLow) || same(a.xLow, a.yLow, b.xUp, b.yUp) ||
        same(a.xUp, a.yUp, b.xLow, b.yLow) || same(a.xUp, a.yUp, b.xUp, b.yUp))
        return false;
    if (std::max(a.xLow, a.xUp) < std::min(b.xLow, b.xUp) ||
        std::max(b.xLow, b.xUp) < std::min(a.xLow, a.xUp) || a.yUp < b.yLow || b.yUp < a.yLow)
        return false;
    const int o1 = certainOrientation(a.xLow, a.yLow, a.xUp, a.yUp, b.xLow, b.yLow);
    const int o2 = certainOrientation(a.xLow, a.yLow, a.xUp, a.yUp, b.xUp, b.yUp);
    const int o3 = certainOrientation(b.xLow, b.yLow, b.xUp, b.yUp, a.xLow, a.yLow);
    const int o4 = certainOrientation(b.xLow, b.yLow, b.xUp, b.yUp, a.xUp, a.yUp);
    if (o1 == 0 || o2 == 0 || o3 == 0 || o4 == 0) return true;
    return o1 != o2 && o3 != o4;
}

// An active edge with its geometry at hand: the searches read the entries
// themselves, not the edge list. `slope` gives a quick x at a height, within
// a few units in the last place of the rule's; the counts themselves use the
// rule's x.
struct ActiveEdge {
    ScanEdge e;
    double slope;
    int id;
    double quickX(double y) const { return e.xUp - slope * (e.yUp - y); }
};

// The active edges from left to right at the current height, in blocks of
// at most kBlock entries (a two-level list: the directory of blocks is
// short, each block small enough to shift on insertion).
class ActiveList {
public:
    static constexpr int kBlock = 64;

    // A place in the list: block number and entry within it.
    struct Place {
        int block;
        int entry;
    };

    explicit ActiveList(double bandWidth) : band(bandWidth) {}

    int size() const { return total; }
    const ActiveEdge& at(Place p) const { return blocks[p.block].items->items[p.entry]; }
    Place begin() const { return {0, 0}; }
    bool valid(Place p) const { return p.block < static_cast<int>(blocks.size()); }
    Place next(Place p) const {
        if (++p.entry < blocks[p.block].count) return p;
        return {p.block + 1, 0};
    }
    // The place before p; false at the first entry.
    bool previous(Place& p) const {
        if (p.entry > 0) {
            --p.entry;
            return true;
        }
        if (p.block == 0) return false;
        --p.block;
        p.entry = blocks[p.block].count - 1;
        return true;
    }
    // The number of entries before p (the blocks counted from the nearer
    // end of the list).
    int rank(Place p) const {
        const int n = static_cast<int>(blocks.size());
        int sum = 0;
        if (p.block <= n / 2) {
            for (int b = 0; b < p.block; ++b) sum += blocks[b].count;
            return sum + p.entry;
        }
        for (int b = p.block; b < n; ++b) sum += blocks[b].count;
        return total - sum + p.entry;
    }

    // The order of two active edges at height y: by x, and where they meet
    // there (a shared vertex, one starting on the other), by x at the lower
    // of their upper ends; else by number.
    bool less(const ActiveEdge& a, const ActiveEdge& b, double y) const {
        const double xa = a.quickX(y), xb = b.quickX(y);
        if (std::fabs(xa - xb) > band) return xa < xb;
        const double top = std::min(a.e.yUp, b.e.yUp);
        const double ta = a.quickX(top), tb = b.quickX(top);
        if (std::fabs(ta - tb) > band) return ta < tb;
        return a.id < b.id;
    }

    // The first place whose entry does not satisfy `before` (entries that
    // satisfy it come first).
    template <typename Before>
    Place partition(Before before) const {
        int lo = 0, hi = static_cast<int>(blocks.size());
        while (lo < hi) {  // the first block whose last entry does not satisfy it
            const int mid = (lo + hi) / 2;
            if (before(blocks[mid].last))
                lo = mid + 1;
            else
                hi = mid;
        }
        if (lo == static_cast<int>(blocks.size())) return {lo, 0};
        const ActiveEdge* items = blocks[lo].items->items;
        int l = 0, h = blocks[lo].count;
        while (l < h) {
            const int mid = (l + h) / 2;
            if (before(items[mid]))
                l = mid + 1;
            else
                h = mid;
        }
        return {lo, l};
    }

    // A place where entries that satisfy `before` end, for the searches
    // whose answer does not depend on which such place they start from (an
    // entry sought by its number, a count corrected around the place): the
    // same halving, but each step moves by a selected offset rather than
    // by a branch, which the data decides at random. For a predicate that
    // holds on a prefix of the list, partition's place.
    template <typename Before>
    Place boundary(Before before) const {
        int lo = 0;
        for (int n = static_cast<int>(blocks.size()); n > 1;) {
            const int half = n / 2;
            lo += before(blocks[lo + half - 1].last) ? half : 0;
            n -= half;
        }
        if (blocks.empty() || before(blocks[lo].last)) {
            if (lo + 1 >= static_cast<int>(blocks.size())) return {static_cast<int>(blocks.size()), 0};
            ++lo;
        }
        const ActiveEdge* items = blocks[lo].items->items;
        int l = 0;
        for (int n = blocks[lo].count; n > 1;) {
            const int half = n / 2;
            l += before(items[l + half - 1]) ? half : 0;
            n -= half;
        }
        return {lo, l + (before(items[l]) ? 1 : 0)};
    }

    // Inserts the edge at its place at height y; the place.
    Place insert(const ActiveEdge& a, double y) {
        Place p = partition([&](const ActiveEdge& x) { return less(x, a, y); });
        if (blocks.empty()) {
            blocks.push_back({newBlock(), 0, a});
            p = {0, 0};
        } else if (p.block == static_cast<int>(blocks.size())) {
            p = {p.block - 1, blocks[p.block - 1].count};
        }
        if (blocks[p.block].count == kBlock) {
            // Split: the upper half goes into a new block after it.
            const int half = kBlock / 2;
            ActiveEdge* items = blocks[p.block].items->items;
            Slot upper{newBlock(), kBlock - half, items[kBlock - 1]};
            std::copy(items + half, items + kBlock, upper.items->items);
            blocks[p.block].count = half;
            blocks[p.block].last = items[half - 1];
            blocks.insert(blocks.begin() + p.block + 1, upper);
            if (p.entry > half) {
                ++p.block;
                p.entry -= half;
            }
        }
        Slot& b = blocks[p.block];
        ActiveEdge* items = b.items->items;
        std::copy_backward(items + p.entry, items + b.count, items + b.count + 1);
        items[p.entry] = a;
        ++b.count;
        b.last = items[b.count - 1];
        ++total;
        return p;
    }

    // Removes the entry at p; the place of the entry that followed it.
    Place erase(Place p) {
        Slot& b = blocks[p.block];
        ActiveEdge* items = b.items->items;
        std::copy(items + p.entry + 1, items + b.count, items + p.entry);
        --b.count;
        --total;
        if (b.count == 0) {
            spare.push_back(b.items);
            blocks.erase(blocks.begin() + p.block);
            return {p.block, 0};
        }
        b.last = items[b.count - 1];
        if (p.entry == b.count) return {p.block + 1, 0};
        return p;
    }

    // The place of edge `id`, whose quick x at height y is x; searched
    // around x, then everywhere. Not found: the end.
    Place find(int id, double x, double y, double window) const {
        Place p = boundary([&](const ActiveEdge& e) { return e.quickX(y) < x - window; });
        for (; valid(p) && at(p).quickX(y) <= x + window; p = next(p))
            if (at(p).id == id) return p;
        for (p = begin(); valid(p); p = next(p))
            if (at(p).id == id) return p;
        return p;
    }

private:
    struct Block {
        ActiveEdge items[kBlock];
    };
    // A block, its entry count and a copy of its last entry, side by side
    // in the directory: the search over the blocks reads the directory only.
    struct Slot {
        Block* items;
        int count;
        ActiveEdge last;
    };

    Block* newBlock() {
        if (!spare.empty()) {
            Block* b = spare.back();
            spare.pop_back();
            return b;
        }
        storage.push_back(std::make_unique<Block>());
        return storage.back().get();
    }

    double band;
    std::vector<Slot> blocks;
    std::vector<Block*> spare;
    std::vector<std::unique_ptr<Block>> storage;
    int total = 0;
};

// The ordered sweep; false when the order of the active edges cannot be
// trusted (the caller then tests every active edge).
bool sweepCounts(const std::vector<ScanEdge>& edges, const std::vector<ScanPoint>& points,
                 std::vector<int>& counts) {
    double largest = 0.0;
    for (const ScanEdge& e : edges)
        largest = std::max({largest, std::fabs(e.xLow), std::fabs(e.xUp), std::fabs(e.xUp - e.xLow)});
    for (const ScanPoint& p : points) largest = std::max(largest, std::fabs(p.x));
    // Well above the rounding of xAt, of the quick x and of x - p.x (a few
    // units in the last place of the largest magnitude).
    const double band = 64.0 * DBL_EPSILON * (largest + 1.0);
    ActiveList active(band);
    std::vector<int> pending;               // started, but the point is still below their lower end
    using Ending = std::pair<double, int>;  // upper y, edge
    std::priority_queue<Ending, std::vector<Ending>, std::greater<Ending>> ending;

    auto entry = [&](int e) {
        const ScanEdge& s = edges[e];
        return ActiveEdge{s, (s.xUp - s.xLow) / (s.yUp - s.yLow), e};
    };
    // Checks the pair of neighbours around a change of the order.
    auto apart = [&](ActiveList::Place left, ActiveList::Place right) {
        return !active.valid(right) || !mayCross(active.at(left).e, active.at(right).e);
    };
    auto insertActive = [&](int e, double y) {
        const ActiveList::Place placed = active.insert(entry(e), y);
        ActiveList::Place before = placed;
        if (active.previous(before) && !apart(before, placed)) return false;
        return apart(placed, active.next(placed));
    };
    auto eraseActive = [&](int e, double y) {
        // Searched at the edge's upper end when the point lies above it:
        // every active edge reaches that height, where their order holds.
        const ActiveEdge a = entry(e);
        const double h = std::min(y, a.e.yUp);
        const ActiveList::Place found = active.find(e, a.quickX(h), h, 4.0 * band);
        if (!active.valid(found)) return false;
        ActiveList::Place before = found;
        const bool hasBefore = active.previous(before);
        const ActiveList::Place after = active.erase(found);
        if (!hasBefore) return true;
        // The entry before keeps its place unless its block emptied, which
        // the erased entry's block only can.
        before = after;
        if (!active.previous(before)) return true;
        return apart(before, after);
    };

    std::size_t next = 0;
    counts.assign(points.size(), 0);
    for (std::size_t i = 0; i < points.size(); ++i) {
        const ScanPoint& p = points[i];
        // Ended edges leave; those that started join, ordered only once the
        // point has reached their lower end (below it their x extends the
        // edge beyond its end, where the order of the edges does not hold).
        auto dropEnded = [&] {
            // (The queue holds each edge's upper y: the edge is not read.)
            while (!ending.empty() && ending.top().first - p.y < 1e-6) {
                const int e = ending.top().second;
                ending.pop();
                if (const auto it = std::find(pending.begin(), pending.end(), e); it != pending.end())
                    pending.erase(it);
                else if (!eraseActive(e, p.y))
                    return false;
            }
            return true;
        };
        if (!dropEnded()) return false;
        while (next < edges.size() && started(edges[next], p.y)) {
            ending.push({edges[next].yUp, static_cast<int>(next)});
            pending.push_back(static_cast<int>(next));
            ++next;
        }
        if (!dropEnded()) return false;
        for (std::size_t k = 0; k < pending.size();) {
            if (p.y >= edges[pending[k]].yLow) {
                if (!insertActive(pending[k], p.y)) return false;
                pending[k] = pending.back();
                pending.pop_back();
            } else {
                ++k;
            }
        }

        int count = 0;
        for (const int e : pending) count += rightOf(edges[e], p) ? 1 : 0;
        // The edges from the first one found right of the point on; around
        // that place, edges whose x is within rounding of the point's
        // threshold are tested one by one by the rule.
        const double threshold = p.x + 1e-6, window = 2.0 * band;
        const ActiveList::Place k =
            active.boundary([&](const ActiveEdge& a) { return a.quickX(p.y) <= threshold; });
        count += active.size() - active.rank(k);
        for (ActiveList::Place left = k; active.previous(left);) {
            if (xAt(active.at(left).e, p.y) <= threshold - window) break;
            count += rightOf(active.at(left).e, p) ? 1 : 0;
        }
        for (ActiveList::Place right = k; active.valid(right); right = active.next(right)) {
            if (xAt(active.at(right).e, p.y) > threshold + window) break;
            count -= rightOf(active.at(right).e, p) ? 0 : 1;
        }
        counts[i] = count;
    }
    return true;
}

}  // namespace

std::vector<int> countEdgesRightByScan(const std::vector<ScanEdge>& edges,
                                       const std::vector<ScanPoint>& points) {
    auto byUpper = [&](const ScanEdge* a, const ScanEdge* b) { return a->yUp > b->yUp; };
    std::priority_queue<const ScanEdge*, std::vector<const ScanEdge*>, decltype(byUpper)> ending(byUpper);
    std::vector<const ScanEdge*> active;
    std::vector<int> counts(points.size(), 0);
    std::size_t next = 0;
    for (std::size_t i = 0; i < points.size(); ++i) {
        const double y = points[i].y;
        auto dropEnded = [&] {
            bool dropped = false;
            while (!ending.empty() && ended(*ending.top(), y)) {
                ending.pop();
                dropped = true;
            }
            if (dropped)
                active.erase(std::remove_if(active.begin(), active.end(),
                                            [y](const ScanEdge* e) { return ended(*e, y); }),
                             active.end());
        };
        dropEnded();
        while (next < edges.size() && started(edges[next], y)) {
            active.push_back(&edges[next]);
            ending.push(&edges[next]);
            ++next;
        }
        dropEnded();
        int count = 0;
        for (const ScanEdge* e : active) count += rightOf(*e, points[i]) ? 1 : 0;
        counts[i] = count;
    }
    return counts;
}

void sortScanEdges(std::vector<ScanEdge>& edges) {
    std::sort(edges.begin(), edges.end(),
              [](const ScanEdge& a, const ScanEdge& b) { return a.yLow < b.yLow; });
}

bool countsRightOf(const ScanEdge& edge, const ScanPoint& point) {
    return started(edge, point.y) && !ended(edge, point.y) && rightOf(edge, point);
}

int countEdgesRightOf(const std::vector<ScanEdge>& edges, const ScanPoint& point) {
    int count = 0;
    for (const ScanEdge& e : edges) count += countsRightOf(e, point) ? 1 : 0;
    return count;
}

std::vector<int> countEdgesRight(const std::vector<ScanEdge>& edges, const std::vector<ScanPoint>& points,
                                 bool* ordered) {
    std::vector<int> counts;
    const bool swept = sweepCounts(edges, points, counts);
    if (ordered) *ordered = swept;
    if (swept) return counts;
    return countEdgesRightByScan(edges, points);
}
