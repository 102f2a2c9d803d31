#include "UtilsLib/SimplifyPolyline.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace {

double length(const V3D& v) { return v.length(); }

// Max-heap of segments by their maximum error. The exact moves fix which of
// several equal segments comes out first. Entries hold the indices only (the
// end points are those of the input), so the heap stays small in the cache.
class SegmentQueue {
public:
    struct Entry {
        double maxError;
        int startIndex;
        int endIndex;
        int maxErrorIndex;
    };

    bool empty() const { return heap_.empty(); }

    void push(const SimplifySegment& s) {
        heap_.push_back(Entry{s.maxError, s.startIndex, s.endIndex, s.maxErrorIndex});
        moveUp(heap_.size() - 1);
    }

    Entry pop() {
        const Entry top = heap_.front();
        const Entry last = heap_.back();
        heap_.pop_back();
        const size_t n = heap_.size();
        if (n > 0) {
            // Move the hole at the top down to a leaf along the larger child.
            size_t hole = 0;
            for (;;) {
                size_t left = 2 * hole + 1, right = left + 1;
                if (left >= n) break;
                size_t child = (right < n && heap_[right].maxError >= heap_[left].maxError) ? right : left;
                heap_[hole] = heap_[child];
                hole = child;
            }
            heap_[hole] = last;
            moveUp(hole);
        }
        return top;
    }

    // The smallest maximum error left: the one the last of all pops would
    // answer.
    double smallestLeft(double bound) const {
        for (const Entry& e : heap_) bound = std::min(bound, e.maxError);
        return bound;
    }

private:
    void moveUp(size_t i) {
        const Entry e = heap_[i];
        while (i > 0) {
            size_t parent = (i - 1) / 2;
            if (!(heap_[parent].maxError < e.maxError)) break;
            heap_[i] = heap_[parent];
            i = parent;
        }
        heap_[i] = e;
    }

    std::vector<Entry> heap_;
};

// The segment from a to b with its worst interior point, measured as
// pointSegmentDistance3D does (the foot of the point clamped to the segment)
// but compared in squares: the square root is taken once, of the largest.
// The kept points are exactly the end points of the queued segments, so no
// interior point of a segment is ever kept and none needs skipping. `Flat`
// lines (every z is 0, as the route export passes them) skip the z terms,
// which add exact zeros there.
template <bool Flat>
SimplifySegment makeSegment(const P3D* points, int a, int b) {
    SimplifySegment s;
    s.start = points[a];
    s.end = points[b];
    s.startIndex = a;
    s.endIndex = b;
    const double sx = s.start.x, sy = s.start.y, sz = s.start.z;
    const double dx = s.end.x - sx, dy = s.end.y - sy, dz = Flat ? 0.0 : s.end.z - sz;
    const double len2 = dx * dx + dy * dy + dz * dz;
    // Shorter than 1e-6: distances from the start point.
    const double inv = std::sqrt(len2) < 1e-6 ? 0.0 : 1.0 / len2;
    double best = 0.0;
    int bestIndex = -1;
    for (int i = a + 1; i < b; ++i) {
        const double px = points[i].x - sx, py = points[i].y - sy;
        const double pz = Flat ? 0.0 : points[i].z - sz;
        const double t = std::clamp((px * dx + py * dy + pz * dz) * inv, 0.0, 1.0);
        const double rx = px - dx * t, ry = py - dy * t;
        double d2 = rx * rx + ry * ry;
        if (!Flat) {
            const double rz = pz - dz * t;
            d2 += rz * rz;
        }
        if (d2 > best) {
            best = d2;
            bestIndex = i;
        }
    }
    s.maxError = std::sqrt(best);
    s.maxErrorIndex = bestIndex;
    return s;
}

// The reduction by the split queue; answers the maximum error of the last
// segment taken out of the queue (of the first one when none was).
template <bool Flat>
double reduceByQueue(const P3D* points, int n, std::vector<char>& keep, int budget, bool tolerance,
                     double maxError) {
    auto qualifies = [&](double error) { return error > 0.0 && (!tolerance || error > maxError); };
    int count = 2;
    SegmentQueue queue;
    SimplifySegment first = makeSegment<Flat>(points, 0, n - 1);
    double lastError = first.maxError;
    queue.push(first);
    while (count < budget && !queue.empty()) {
        const SegmentQueue::Entry s = queue.pop();
        lastError = s.maxError;
        if (qualifies(s.maxError)) {
            keep[size_t(s.maxErrorIndex)] = 1;
            ++count;
            queue.push(makeSegment<Flat>(points, s.startIndex, s.maxErrorIndex));
            queue.push(makeSegment<Flat>(points, s.maxErrorIndex, s.endIndex));
        } else {
            // Every segment left has no larger error, so all of them would be
            // dropped in turn; the last one dropped has the smallest error.
            lastError = queue.smallestLeft(lastError);
            break;
        }
    }
    return lastError;
}

// The tolerance mode keeps every point that the queue would split, whatever
// the order of the splits: the segments are split depth first, which walks
// the points in order and keeps them in the cache. Segments that do not
// qualify would all be dropped after the last split, the one with the
// smallest error last; that error is the answer. Only when every point ends
// up kept does the queue's order decide the answer, and the queue is asked.
template <bool Flat>
double reduceToTolerance(const P3D* points, int n, std::vector<char>& keep, double maxError) {
    auto qualifies = [&](double error) { return error > 0.0 && error > maxError; };
    int count = 2;
    double smallestDropped = HUGE_VAL;
    std::vector<SimplifySegment> stack;
    auto consider = [&](const SimplifySegment& seg) {
        if (qualifies(seg.maxError)) stack.push_back(seg);
        else smallestDropped = std::min(smallestDropped, seg.maxError);
    };
    consider(makeSegment<Flat>(points, 0, n - 1));
    while (!stack.empty()) {
        const SimplifySegment s = stack.back();
        stack.pop_back();
        keep[size_t(s.maxErrorIndex)] = 1;
        ++count;
        SimplifySegment right = makeSegment<Flat>(points, s.maxErrorIndex, s.endIndex);
        SimplifySegment left = makeSegment<Flat>(points, s.startIndex, s.maxErrorIndex);
        consider(right);
        consider(left);
    }
    if (count >= n) return reduceByQueue<Flat>(points, n, keep, n, true, maxError);
    return smallestDropped;
}

template <bool Flat>
double reduce(const P3D* points, int n, std::vector<char>& keep, int budget, bool tolerance, double maxError) {
    if (tolerance) return reduceToTolerance<Flat>(points, n, keep, maxError);
    return reduceByQueue<Flat>(points, n, keep, budget, false, maxError);
}

// Clears the flags, keeps the end points and runs the reduction; answers the
// maximum error of the last segment looked at.
double reduce(const P3D* points, int n, std::vector<char>& keep, int budget, bool tolerance,
              double maxError) {
    keep.assign(size_t(n), 0);
    if (n == 0) return 0.0;
    keep[0] = 1;
    keep[size_t(n - 1)] = 1;
    if (n < 2) return 0.0;
    bool flat = true;
    for (int i = 0; i < n && flat; ++i) flat = points[i].z == 0.0;
    return flat ? reduce<true>(points, n, keep, budget, tolerance, maxError)
                : reduce<false>(points, n, keep, budget, tolerance, maxError);
}

}  // namespace

double pointSegmentDistance3D(const P3D& point, const P3D& start, const P3D& end) {
    V3D d = end - start;
    double len = length(d);
    if (len < 1e-6) return length(point - start);
    double u = dot(point - start, d) / len;
    if (u < 0.0) return length(point - start);
    if (u <= len) return length(point - (start + V3D(d.x * u / len, d.y * u / len, d.z * u / len)));
    return length(point - end);
}

bool simplifyPolyline(const std::vector<P3D>& points, std::vector<bool>& keep, int maxPoints) {
    std::vector<char> flags;
    reduce(points.data(), int(points.size()), flags, maxPoints, false, 0.0);
    keep.assign(flags.begin(), flags.end());
    return true;
}

int simplifyPolylineToArray(const P3D* points, int count, P3D*& result, int maxPoints, double maxError) {
    if (count < 0) count = 0;
    const bool tolerance = maxError > -1.0;
    std::vector<char> keep;
    double last = reduce(points, count, keep, tolerance ? count : maxPoints, tolerance, maxError);
    std::printf("maxError: %f\n", last);
    int kept = 0;
    for (int i = 0; i < count; ++i) kept += keep[size_t(i)] ? 1 : 0;
    result = new P3D[size_t(kept)];
    int j = 0;
    for (int i = 0; i < count; ++i)
        if (keep[size_t(i)]) result[j++] = points[i];
    return kept;
}
