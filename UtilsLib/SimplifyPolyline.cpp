#include "UtilsLib/SimplifyPolyline.h"

#include <cmath>
#include <cstdio>

namespace {

double length(const V3D& v) { return v.length(); }

// Max-heap of segments by their maximum error. The exact moves fix which of
// several equal segments comes out first.
class SegmentQueue {
public:
    bool empty() const { return heap_.empty(); }

    void push(const SimplifySegment& s) {
        heap_.push_back(s);
        moveUp(heap_.size() - 1);
    }

    SimplifySegment pop() {
        SimplifySegment top = heap_.front();
        SimplifySegment last = heap_.back();
        heap_.pop_back();
        const size_t n = heap_.size();
        if (n == 0) return top;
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
        return top;
    }

private:
    void moveUp(size_t i) {
        SimplifySegment s = heap_[i];
        while (i > 0) {
            size_t parent = (i - 1) / 2;
            if (!(heap_[parent].maxError < s.maxError)) break;
            heap_[i] = heap_[parent];
            i = parent;
        }
        heap_[i] = s;
    }

    std::vector<SimplifySegment> heap_;
};

SimplifySegment makeSegment(const P3D* points, const std::vector<bool>& keep, int a, int b) {
    SimplifySegment s;
    s.start = points[a];
    s.end = points[b];
    s.startIndex = a;
    s.endIndex = b;
    s.maxError = 0.0;
    s.maxErrorIndex = -1;
    for (int i = a + 1; i < b; ++i) {
        if (keep[i]) continue;
        double d = pointSegmentDistance3D(points[i], s.start, s.end);
        if (d > s.maxError) {
            s.maxError = d;
            s.maxErrorIndex = i;
        }
    }
    return s;
}

// The common reduction; answers the maximum error of the last segment taken
// out of the queue (of the first one when none was).
double reduce(const P3D* points, int n, std::vector<bool>& keep, int budget, bool tolerance,
              double maxError) {
    keep.assign(size_t(n), false);
    if (n == 0) return 0.0;
    keep[0] = true;
    keep[size_t(n - 1)] = true;
    if (n < 2) return 0.0;
    int count = 2;
    SegmentQueue queue;
    SimplifySegment first = makeSegment(points, keep, 0, n - 1);
    double lastError = first.maxError;
    queue.push(first);
    while (count < budget && !queue.empty()) {
        SimplifySegment s = queue.pop();
        lastError = s.maxError;
        if (s.maxError > 0.0 && (!tolerance || s.maxError > maxError)) {
            keep[size_t(s.maxErrorIndex)] = true;
            ++count;
            queue.push(makeSegment(points, keep, s.startIndex, s.maxErrorIndex));
            queue.push(makeSegment(points, keep, s.maxErrorIndex, s.endIndex));
        }
    }
    return lastError;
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
    reduce(points.data(), int(points.size()), keep, maxPoints, false, 0.0);
    return true;
}

int simplifyPolylineToArray(const P3D* points, int count, P3D*& result, int maxPoints, double maxError) {
    if (count < 0) count = 0;
    const bool tolerance = maxError > -1.0;
    std::vector<bool> keep;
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
