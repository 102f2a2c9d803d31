/*
 * Answers questions on a height profile seen as straight segments between (distance, height)
 * points. A binary search finds the segment around a distance, heightAt interpolates on it, and
 * the methods for a part between a and b add the cut segments at the ends to the whole ones
 * inside. The search needs distances in ascending order, which buildFromSource produces and
 * setPoints leaves to its caller. The points have to be set or built before a query; empty lists
 * mostly answer 0. Times and speeds are stored by computeTimes and stay as they are when the
 * points change later.
 */
#include "LCGeoObj/Profile/SlopeProfile.h"

#include "app/ConfigManager.h"
#include "geometry/core/NumberText.h"

#include <algorithm>
#include <cmath>

// The speed changes linearly up to 10 % and stays at the target beyond: with flat 4 and uphill 2,
// a slope of 5 gives k = 0.5 and a speed of 3, and a slope of 15 gives 2.
double blendSpeed(double uphill, double flat, double downhill, double g) {
    if (g == 0.0) return flat;
    const double target = g > 0.0 ? uphill : downhill;
    const double k = std::abs(g / 10.0);
    return k < 1.0 ? flat + k * (target - flat) : target;
}

// Rounds by way of decimal text, so the result is exactly the number that the two printed decimals
// stand for.
double SlopeProfile::round2(double v) { return kex::num::atofC(kex::num::formatC("%.2f", v).c_str()); }

void SlopeProfile::buildFromSource() {
    const int n = source_.size();
    // Resizing also resets the fill count, so the appends below overwrite from index 0 and a
    // second build does not grow the list.
    points_.resize(n);
    double distance = 0.0;
    for (int i = 0; i < n; ++i) {
        const P3D& p = source_.at(i);
        if (i > 0) {
            const P3D& q = source_.at(i - 1);
            // Height is left out of the distance: a step of 3 by 4 in the plane adds 5 however
            // steep it is. As hypot is never negative, x never decreases, which findIndex relies
            // on.
            distance += std::hypot(p.x - q.x, p.y - q.y);
        }
        points_.append(P2D(distance, p.z));
    }
}

double SlopeProfile::length() const { return pointCount() > 0 ? point(pointCount() - 1).x : 0.0; }

// Narrows the range until lo and hi are neighbours, then returns lo. Over the whole of a list with
// two or more points the last index is therefore never returned: with points at 0, 10 and 20, x =
// 20 gives 1. So the index found always has a successor, and an x before the start gives 0.
int SlopeProfile::findIndex(double x, int lo, int hi) const {
    const int n = pointCount();
    if (n == 0) return -1;
    lo = std::clamp(lo, 0, n - 1);
    hi = std::clamp(hi, 0, n - 1);
    while (lo < hi - 1) {
        const int mid = (lo + hi) / 2;
        const double d = point(mid).x;
        if (d == x) return mid;
        if (d > x)
            hi = mid;
        else
            lo = mid;
    }
    return lo;
}

int SlopeProfile::lowerIndex(double x) const { return findIndex(x, 0, pointCount() - 1); }

// Equals lowerIndex just for a list of one point, or -1 for an empty one; otherwise the two
// enclose a segment.
int SlopeProfile::upperIndex(double x) const {
    const int lower = lowerIndex(x);
    return lower + 1 < pointCount() ? lower + 1 : lower;
}

double SlopeProfile::heightAt(double x) const {
    // Without points the indices would be -1, and point() throws on that.
    if (pointCount() == 0) return 0.0;
    const P2D& l = point(lowerIndex(x));
    const P2D& u = point(upperIndex(x));
    // f is not limited to 0 to 1, which is what continues the end segments: with (0, 100) and (10,
    // 110), x = 15 gives f = 1.5 and height 115. Two points at the same distance would divide by
    // zero, so the lower one's height is used.
    const double f = u.x == l.x ? 0.0 : (x - l.x) / (u.x - l.x);
    return l.y + f * (u.y - l.y);
}

double SlopeProfile::overallGradient() const {
    if (pointCount() == 0) return 0.0;
    const P2D& first = point(0);
    const P2D& last = point(pointCount() - 1);
    if (last.x == first.x) return 0.0;
    return (last.y - first.y) / (last.x - first.x) * 100.0;
}

// Swapping a and b flips both differences, so the sign still describes the slope in the direction
// of growing distance.
double SlopeProfile::gradientBetween(double a, double b) const {
    if (a == b) return 0.0;
    return (heightAt(b) - heightAt(a)) / (b - a) * 100.0;
}

namespace {

// Whether a step slope, rounded to two decimals, has the wanted sign.
bool wantedSign(double s, bool climb) {
    // s is a ratio, not a percentage, so rounding to two decimals turns steps flatter than about
    // half a percent into 0.00, which counts as neither climb nor descent: 0.004 is dropped, 0.012
    // is kept.
    const double r = SlopeProfile::round2(s);
    return climb ? r > 0.0 : r < 0.0;
}

}  // namespace

// Descents are negative, so the steepest is the smallest value: of -0.02 and -0.10 the gentlest is
// -0.02 and the steepest -0.10. The result keeps that sign, and is 0 if no step qualifies.
double SlopeProfile::extreme(Extreme kind) const {
    const bool climb = kind == Extreme::SteepestClimb || kind == Extreme::GentlestClimb;
    // Climbs: steepest larger, gentlest smaller; descents the other way.
    const bool larger = kind == Extreme::SteepestClimb || kind == Extreme::GentlestDescent;
    bool found = false;
    double current = 0.0;
    for (int i = 1; i < pointCount(); ++i) {
        const double d = point(i).x - point(i - 1).x;
        // Points at the same distance have no finite slope and are passed over.
        if (d == 0.0) continue;
        const double s = (point(i).y - point(i - 1).y) / d;
        if (!wantedSign(s, climb)) continue;
        // The first match is taken unconditionally; compared with the initial 0, a gentlest climb
        // could never win. The unrounded slopes are compared, rounding decides the sign alone.
        if (!found || (larger ? s > current : s < current)) current = s;
        found = true;
    }
    return current * 100.0;
}

double SlopeProfile::extremeBetween(Extreme kind, double a, double b) const {
    if (pointCount() == 0) return 0.0;
    const bool climb = kind == Extreme::SteepestClimb || kind == Extreme::GentlestClimb;
    const bool larger = kind == Extreme::SteepestClimb || kind == Extreme::GentlestDescent;
    bool found = false;
    double current = 0.0;
    auto compete = [&](double s) {
        if (!wantedSign(s, climb)) return;
        if (!found || (larger ? s > current : s < current)) current = s;
        found = true;
    };
    auto stepSlope = [](double x0, double y0, double x1, double y1, double& s) {
        if (x1 == x0) return false;
        s = (y1 - y0) / (x1 - x0);
        return true;
    };
    const int n = pointCount();
    // With points at 0, 10, 20 and 30, a = 3 and b = 25 give ua = 1 and lb = 2: the part from 3 to
    // 10, then the steps 10 to 20 and 20 to 30. The last one is taken whole, since its slope
    // equals that of its part up to b.
    const int ua = upperIndex(a), lb = lowerIndex(b);
    // The steps that start at the points ua to lb; none when a and b lie
    // between the same two points.
    auto steps = [&](auto&& visit) {
        double s = 0.0;
        for (int j = ua; j <= lb && j + 1 < n; ++j)
            if (stepSlope(point(j).x, point(j).y, point(j + 1).x, point(j + 1).y, s)) visit(s);
    };
    // The part step from a to the next point, then the whole steps (the first
    // of the wanted sign starts the search when the part step has none).
    double s = 0.0;
    if (stepSlope(a, heightAt(a), point(ua).x, point(ua).y, s)) compete(s);
    if (ua <= lb && ua + 1 < n)
        steps(compete);
    else if (stepSlope(point(lb).x, point(lb).y, b, heightAt(b), s))
        compete(s);
    return current * 100.0;
}

double SlopeProfile::steepestClimb() const { return extreme(Extreme::SteepestClimb); }
double SlopeProfile::gentlestClimb() const { return extreme(Extreme::GentlestClimb); }
double SlopeProfile::steepestDescent() const { return extreme(Extreme::SteepestDescent); }
double SlopeProfile::gentlestDescent() const { return extreme(Extreme::GentlestDescent); }
double SlopeProfile::steepestClimbBetween(double a, double b) const {
    return extremeBetween(Extreme::SteepestClimb, a, b);
}
double SlopeProfile::gentlestClimbBetween(double a, double b) const {
    return extremeBetween(Extreme::GentlestClimb, a, b);
}
double SlopeProfile::steepestDescentBetween(double a, double b) const {
    return extremeBetween(Extreme::SteepestDescent, a, b);
}
double SlopeProfile::gentlestDescentBetween(double a, double b) const {
    return extremeBetween(Extreme::GentlestDescent, a, b);
}

// Mixes the raw height with the mean of seven points, share running from 0 (raw) to 1 (mean). A
// lone peak of 7 among zeros becomes 1 at share 1 and 4 at share 0.5. Near the ends the clamped
// index repeats the end point, so the divisor stays 7.
double SlopeProfile::smoothedHeight(int i, double share) const {
    const int n = pointCount();
    double sum = 0.0;
    for (int j = i - 3; j <= i + 3; ++j) sum += point(std::clamp(j, 0, n - 1)).y;
    return (1.0 - share) * point(i).y + share * sum / 7.0;
}

// Sums just the rises between neighbouring smoothed heights; descent sums the falls, as a positive
// number. Both read the setting on each call, so their results can change without the points
// changing.
double SlopeProfile::ascent() const {
    const double share = ConfigManager::instance()->getSmoothing() / 100.0;
    double up = 0.0;
    for (int i = 1; i < pointCount(); ++i)
        up += std::max(0.0, smoothedHeight(i, share) - smoothedHeight(i - 1, share));
    return up;
}

double SlopeProfile::descent() const {
    const double share = ConfigManager::instance()->getSmoothing() / 100.0;
    double down = 0.0;
    for (int i = 1; i < pointCount(); ++i)
        down += std::max(0.0, smoothedHeight(i - 1, share) - smoothedHeight(i, share));
    return down;
}

// Splits the height change from a to b into rises and falls, both positive, so up - down equals
// heightAt(b) - heightAt(a). Heights 100, 110, 105 at 0, 10, 20 with a = 5 and b = 20 give 5 up
// and 5 down.
void SlopeProfile::heightSteps(double a, double b, double& up, double& down) const {
    up = down = 0.0;
    if (pointCount() == 0) return;
    auto add = [&](double dh) { (dh > 0.0 ? up : down) += std::abs(dh); };
    const int ua = upperIndex(a), lb = lowerIndex(b);
    if (ua > lb) {
        // a and b inside one step: the way from one to the other.
        add(heightAt(b) - heightAt(a));
        return;
    }
    add(point(ua).y - heightAt(a));
    // Stops before lb, unlike the loop in extremeBetween: height gained counts by length, so the
    // segment holding b may only be added up to b.
    for (int j = ua; j < lb; ++j) add(point(j + 1).y - point(j).y);
    add(heightAt(b) - point(lb).y);
}

double SlopeProfile::ascentBetween(double a, double b) const {
    double up, down;
    // heightSteps sets both values before its first return, so they are defined for an empty list
    // too.
    heightSteps(a, b, up, down);
    return up;
}

double SlopeProfile::descentBetween(double a, double b) const {
    double up, down;
    heightSteps(a, b, up, down);
    return down;
}

double SlopeProfile::minHeight() const {
    if (pointCount() == 0) return 0.0;
    // Starts from a real height, as starting at 0 would win over a profile that lies wholly above
    // sea level.
    double h = point(0).y;
    for (int i = 1; i < pointCount(); ++i) h = std::min(h, point(i).y);
    return h;
}

double SlopeProfile::maxHeight() const {
    if (pointCount() == 0) return 0.0;
    double h = point(0).y;
    for (int i = 1; i < pointCount(); ++i) h = std::max(h, point(i).y);
    return h;
}

double SlopeProfile::minHeightBetween(double a, double b) const {
    if (pointCount() == 0) return 0.0;
    // On straight segments the lowest height lies at an end or at a point, so the two interpolated
    // ends and the points between them are enough. The loop does not run when a and b share a
    // segment.
    double h = std::min(heightAt(a), heightAt(b));
    for (int j = upperIndex(a); j <= lowerIndex(b); ++j) h = std::min(h, point(j).y);
    return h;
}

double SlopeProfile::maxHeightBetween(double a, double b) const {
    if (pointCount() == 0) return 0.0;
    double h = std::max(heightAt(a), heightAt(b));
    for (int j = upperIndex(a); j <= lowerIndex(b); ++j) h = std::max(h, point(j).y);
    return h;
}

// Steps count whole or not at all: the one that reaches or crosses the position is left out. A
// step 3 long and 4 high adds 5.
double SlopeProfile::slopeLengthTo(double position) const {
    double sum = 0.0;
    for (int i = 1; i < pointCount() && point(i).x < position; ++i)
        sum += std::hypot(point(i).x - point(i - 1).x, point(i).y - point(i - 1).y);
    return sum;
}

// Searches by the x coordinate of the source points, not by distance along the path, and takes the
// first point at or past the target. A negative offset already stops at the first point and gives
// (0, 0, 0).
P3D SlopeProfile::sourcePointAt(double offset) const {
    if (source_.size() == 0) return P3D(0.0, 0.0, 0.0);
    const double target = source_.at(0).x + offset;
    for (int i = 0; i < source_.size(); ++i) {
        const P3D& p = source_.at(i);
        if (p.x == target) return p;
        if (p.x > target) {
            if (i == 0) break;
            const P3D& q = source_.at(i - 1);
            // The previous point was passed, so its x is below the target and the divisor is
            // positive. With x from 100 to 110 and an offset of 5 from 100, f is 0.5.
            const double f = (target - q.x) / (p.x - q.x);
            return P3D(q.x + f * (p.x - q.x), q.y + f * (p.y - q.y), q.z + f * (p.z - q.z));
        }
    }
    return P3D(0.0, 0.0, 0.0);
}

double SlopeProfile::computeTimes(double uphill, double downhill, double flat) {
    const int n = pointCount();
    // make_unique zeroes the arrays, so index 0 reads 0 in both. Each call frees the old arrays,
    // and pointers taken earlier from times() or speeds() become invalid.
    times_ = std::make_unique<double[]>(static_cast<size_t>(n));
    speeds_ = std::make_unique<double[]>(static_cast<size_t>(n));
    double total = 0.0;
    for (int i = 1; i < n; ++i) {
        const double d = point(i).x - point(i - 1).x;
        const double dh = point(i).y - point(i - 1).y;
        // A step without length gets slope 0 and so the flat speed, and adds no time.
        const double slope = d == 0.0 ? 0.0 : dh / std::abs(d) * 100.0;
        const double speed = dh == 0.0 ? flat : blendSpeed(uphill, flat, downhill, slope);
        // Metres and km/h to minutes: 500 m at 5 km/h adds 500 / 5000 * 60 = 6. The speed at index
        // i belongs to the step that ends there.
        total += d / (speed * 1000.0) * 60.0;
        times_[static_cast<size_t>(i)] = total;
        speeds_[static_cast<size_t>(i)] = speed;
    }
    return total;
}
