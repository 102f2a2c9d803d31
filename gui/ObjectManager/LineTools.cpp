/*
 * Geometry for editing lines given as point lists: finding outliers, rounding sharp corners,
 * ranking points for simplification and splitting at wide gaps. The functions keep no state and
 * return marks, ranks or index ranges for the caller to apply; roundCorners() alone changes the
 * list it is given. rankPoints() must run before pointsForDeviation(), which reads its order.
 */
#include "gui/ObjectManager/LineTools.h"

#include <algorithm>
#include <cmath>
#include <deque>

namespace linetools {

namespace {

double length(const V2D& v) { return std::sqrt(v.x * v.x + v.y * v.y); }

V2D unit(const V2D& v)
{
    const double l = length(v);
    // A zero vector stays zero instead of dividing by zero.
    return l > 0.0 ? V2D(v.x / l, v.y / l) : V2D(0.0, 0.0);
}

}  // namespace

// Measures from p to the endless line through a and b by Pythagoras. For (0,0), (10,0) and p
// (5,3): 34 - 25 = 9, so about 3. The 0.0001 keeps the result at about 0.01 or more. If a equals
// b, it is the distance to a.
double chordDistance(const P2D& a, const P2D& b, const P2D& p)
{
    const V2D w = p - a;
    const V2D c = unit(b - a);
    const double along = dot(w, c);
    return std::sqrt(std::max(0.0, dot(w, w) - along * along + 0.0001));
}

std::vector<bool> outlierMarks(const std::vector<P2D>& p, double sensitivity)
{
    const int n = static_cast<int>(p.size());
    std::vector<bool> marks(p.size(), false);
    if (n < 4) return marks;
    std::vector<double> ratio(p.size(), 0.0);
    // A point's ratio is its offset from the chord of its neighbours, divided by the length of the
    // segment after it; the lower bound avoids dividing by zero for duplicates.
    for (int j = 1; j <= n - 2; ++j)
        ratio[j] = chordDistance(p[j - 1], p[j + 1], p[j]) / std::max(length(p[j] - p[j + 1]), 0.001);
    // Sensitivity 0 demands more than 4 times the mean of the surrounding ratios, sensitivity 1
    // only 1.5 times.
    const double f = 4.0 - 2.5 * sensitivity;
    for (int j = 1; j <= n - 2; ++j) {
        double sum = 0.0;
        int count = 0;
        for (int k : {j - 3, j - 2, j - 1, j + 2, j + 3, j + 4})
            if (k >= 1 && k <= n - 1) {
                sum += ratio[k];
                ++count;
            }
        const double mean = count ? sum / count : 0.0;
        marks[j] = ratio[j] > f * mean;
    }
    return marks;
}

double cornerAngle(const P2D& a, const P2D& b, const P2D& c)
{
    const V2D u = a - b, v = c - b;
    if (length(u) < 0.0001 || length(v) < 0.0001) return 1.57079632679485;
    // A straight run gives pi, a full reversal 0. Rounding can push the product just past 1, where
    // acos would return NaN, hence the clamp.
    return std::acos(std::clamp(dot(unit(u), unit(v)), -1.0, 1.0));
}

std::vector<Insertion> roundCorners(std::vector<P2D>& v, double theta)
{
    std::vector<Insertion> out;
    // Caps the insertions at eight per original point, so the loop ends for any theta.
    const size_t limit = 8 * v.size();
    while (out.size() < limit) {
        const int n = static_cast<int>(v.size());
        double best = theta;
        int index = -1;
        for (int i = 1; i <= n - 2; ++i) {
            // Beside a vanishing segment the angle is fixed: inserting there
            // would never end.
            if (length(v[i] - v[i - 1]) < 0.0001 || length(v[i + 1] - v[i]) < 0.0001) continue;
            const double a = cornerAngle(v[i - 1], v[i], v[i + 1]);
            if (a < best) {
                best = a;
                index = i;
            }
        }
        if (index < 0) break;
        const int i = index;
        V2D d = v[i + 1] - v[i - 1];
        // When the line folds back on itself the chord has no direction, so the perpendicular of
        // the incoming segment is used.
        if (length(d) < 0.001) {
            const V2D a = v[i] - v[i - 1];
            d = V2D(a.y, -a.x);
        }
        d = unit(d);
        const double la = length(v[i] - v[i - 1]), lb = length(v[i + 1] - v[i]);
        // The longer neighbouring segment gets the new point, a third of its length from the
        // corner and parallel to the chord. For (0,0), (9,0), (9,6) that is 3 back from the
        // corner, about (6.5,-1.66). Recorded indices refer to the list as it is at that
        // insertion, so they must be replayed in order.
        if (la > lb) {
            const P2D q(v[i].x - d.x * la / 3.0, v[i].y - d.y * la / 3.0);
            v.insert(v.begin() + i, q);
            out.push_back({i, false, q});
        } else {
            const P2D q(v[i].x + d.x * lb / 3.0, v[i].y + d.y * lb / 3.0);
            v.insert(v.begin() + i + 1, q);
            out.push_back({i + 1, true, q});
        }
        if (!(theta > best + 0.001)) break;
    }
    return out;
}

std::vector<PointRank> rankPoints(const std::vector<P2D>& p, double lengthOfLine)
{
    std::vector<PointRank> ranking;
    const int n = static_cast<int>(p.size());
    if (n < 2) return ranking;
    ranking.push_back({0, lengthOfLine});
    ranking.push_back({n - 1, lengthOfLine});
    // Each range gives up its farthest point and is split there, so every inner point is ranked
    // exactly once. The queue replaces recursion.
    std::deque<std::pair<int, int>> queue{{0, n - 1}};
    while (!queue.empty()) {
        const auto [a, b] = queue.front();
        queue.pop_front();
        if (a + 1 >= b) continue;
        int winner = a + 1;
        double best = 0.0;
        for (int j = a + 1; j <= b - 1; ++j) {
            const double h = chordDistance(p[a], p[b], p[j]);
            if (h >= best) {
                best = h;
                winner = j;
            }
        }
        ranking.push_back({winner, best});
        if (winner - a > 1) queue.emplace_back(a, winner);
        if (b - winner > 1) queue.emplace_back(winner, b);
    }
    // The two end points stay in front; equal deviations keep the order in which they were split
    // off.
    if (ranking.size() >= 4)
        std::stable_sort(ranking.begin() + 2, ranking.end(),
                         [](const PointRank& x, const PointRank& y) { return x.deviation > y.deviation; });
    return ranking;
}

int pointsForDeviation(const std::vector<PointRank>& ranking, int d)
{
    // Searching from the back finds the last point that still reaches d: deviations 100, 100, 12,
    // 5, 2 with d = 5 give 4 points to keep.
    for (int k = static_cast<int>(ranking.size()) - 1; k >= 0; --k)
        if (ranking[static_cast<size_t>(k)].deviation >= d) return k + 1;
    return 0;
}

std::vector<std::pair<int, int>> splitPieces(const std::vector<P2D>& p, double threshold)
{
    std::vector<std::pair<int, int>> pieces;
    const int n = static_cast<int>(p.size());
    if (n < 2) return pieces;
    int s = 0;
    for (int f = 0; f <= n - 2; ++f) {
        if (distance(p[f], p[f + 1]) > threshold) {
            if (s < f) pieces.emplace_back(s, f);
            s = f + 1;
        }
    }
    // Gaps of 1, 1, 50, 1 with threshold 10 give (0,2) and (3,4), both ends included. Isolated
    // points are dropped, and without any gap s stays 0 and the result is empty.
    if (s != 0 && s < n - 1) pieces.emplace_back(s, n - 1);
    return pieces;
}

}  // namespace linetools
