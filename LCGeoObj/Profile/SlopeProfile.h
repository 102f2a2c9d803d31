#pragma once
// A height profile of plain coordinates: a list of (x, y, height) points
// becomes a list of (distance, height) points, on which slope, height,
// ascent and descent questions are answered for the whole list or for the
// part between two distances a and b (metres along the profile), and walking
// times are estimated from an uphill, a flat and a downhill speed. Slopes
// come out in percent. Independent of ProfileData.

#include "geometry/core/Points.h"

#include <memory>
#include <stdexcept>
#include <vector>

// A list that is first sized to its final number of points and then filled
// in order. Reading outside the filled part throws std::out_of_range.
template <typename Point>
class AppendablePointList {
public:
    AppendablePointList() = default;
    explicit AppendablePointList(int n) { resize(n); }
    void resize(int n) {
        points_.assign(static_cast<size_t>(n > 0 ? n : 0), Point());
        fill_ = 0;
    }
    // Appends at the fill count (growing the list when it is full).
    void append(const Point& p) {
        if (fill_ < points_.size())
            points_[fill_] = p;
        else
            points_.push_back(p);
        ++fill_;
    }
    int size() const { return static_cast<int>(points_.size()); }
    int filled() const { return static_cast<int>(fill_); }
    const Point& at(int i) const {
        if (i < 0 || static_cast<size_t>(i) >= points_.size()) throw std::out_of_range("point index");
        return points_[static_cast<size_t>(i)];
    }

private:
    std::vector<Point> points_;
    size_t fill_ = 0;
};

using PointList2D = AppendablePointList<P2D>;
using PointList3D = AppendablePointList<P3D>;

// The speed (km/h) on a slope in percent: from the flat speed towards the
// uphill or downhill speed, reached at +-10 %.
double blendSpeed(double uphill, double flat, double downhill, double slopePercent);

class SlopeProfile {
public:
    SlopeProfile() = default;
    SlopeProfile(const SlopeProfile&) = delete;
    SlopeProfile& operator=(const SlopeProfile&) = delete;

    void setSourcePoints(const PointList3D& points) { source_ = points; }
    void setPoints(const PointList2D& points) { points_ = points; }
    PointList2D points() const { return points_; }
    // (distance along the plane, height) from the source points.
    void buildFromSource();

    int pointCount() const { return points_.size(); }
    const P2D& point(int i) const { return points_.at(i); }
    // Distance of the last point; 0 for an empty list.
    double length() const;

    // Binary search in [lo, hi]: the index of the point at x, else of the
    // last point before it. Clamped to the list; -1 for an empty list.
    int findIndex(double x, int lo, int hi) const;
    int lowerIndex(double x) const;
    int upperIndex(double x) const;

    // Interpolated; outside the list the first or last step goes on.
    double heightAt(double x) const;
    double overallGradient() const;
    double gradientBetween(double a, double b) const;

    double steepestClimb() const;
    double gentlestClimb() const;
    double steepestDescent() const;
    double gentlestDescent() const;
    double steepestClimbBetween(double a, double b) const;
    double gentlestClimbBetween(double a, double b) const;
    double steepestDescentBetween(double a, double b) const;
    double gentlestDescentBetween(double a, double b) const;

    // Over heights smoothed by the "SMOOTHING" setting (percent of the
    // seven-point mean).
    double ascent() const;
    double descent() const;
    // Over the raw heights between a and b.
    double ascentBetween(double a, double b) const;
    double descentBetween(double a, double b) const;

    double minHeight() const;
    double maxHeight() const;
    double minHeightBetween(double a, double b) const;
    double maxHeightBetween(double a, double b) const;

    // Length along the slope of the steps that end before the position.
    double slopeLengthTo(double position) const;
    // The source point `offset` along x from the first one, interpolated;
    // (0, 0, 0) when no source point lies beyond it.
    P3D sourcePointAt(double offset) const;

    // Minutes for the whole list at speeds in km/h; fills times() (minutes
    // from the start per point) and speeds() (km/h per point).
    double computeTimes(double uphill, double downhill, double flat);
    const double* times() const { return times_.get(); }
    const double* speeds() const { return speeds_.get(); }

    // Two decimals, as the slopes are compared.
    static double round2(double v);

private:
    enum class Extreme { SteepestClimb, GentlestClimb, SteepestDescent, GentlestDescent };
    double extreme(Extreme kind) const;
    double extremeBetween(Extreme kind, double a, double b) const;
    void heightSteps(double a, double b, double& up, double& down) const;
    double smoothedHeight(int i, double share) const;

    PointList2D points_;
    PointList3D source_;
    std::unique_ptr<double[]> times_;
    std::unique_ptr<double[]> speeds_;
};
