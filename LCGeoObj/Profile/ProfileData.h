#pragma once
// The height profile of one line: the line resampled in steps shorter than
// 20 m (its nodes kept, heights filled in from the height model and across
// bridges), the value series it lacks derived from those it has (heights from
// slopes, slopes from heights, speeds from time stamps or from a speed
// profile, time stamps from speeds), all series smoothed with a Gaussian
// weight over a window in metres, and the tour totals. Look-ups by distance
// or time serve the cursor, the statistics and the exports.
//
// It reads the line and never changes it; its points are copies of its own.
// GUI thread only.
//
//   ProfileData data(path);
//   data.setSmoothingWindow(115.0);
//   data.update();
//   double* km = data.getAxisValues(false, false);     // caller deletes[]
//   double* h = data.getSeriesValues(ProfileHeight, false, false);

#include "LCGeoObj/PathPoint.h"
#include "geometry/core/Points.h"

#include <QString>

#include <cstdint>
#include <memory>
#include <vector>

class Path;

// The value series of a profile, as bits (also the curves of the window).
enum ProfileSeries : int {
    ProfileHeight = 1,
    ProfileSlope = 2,
    ProfileSpeed = 4,
    ProfilePulse = 8,
    ProfilePower = 16,
    ProfileCadence = 32,
};

class ProfileData {
public:
    // Bit of a profile point's flags word: the point coincides with a node.
    static constexpr int kNodeFlag = 2;
    // The speeds without a stored profile (m/s, flat, +5 %, +10 %, -5 %,
    // -10 %): 10, 8, 4, 12 and 16 km/h, taken in single precision.
    static void defaultSpeedProfile(double speeds[5]);

    explicit ProfileData(Path* path);
    ~ProfileData();
    ProfileData(const ProfileData&) = delete;
    ProfileData& operator=(const ProfileData&) = delete;

    // Metres; smoothing runs from 10 m on.
    void setSmoothingWindow(double metres);
    double smoothingWindow() const { return window_; }
    // m/s on the flat, at +5 %, +10 %, -5 % and -10 % slope.
    void setSpeedProfile(double flat, double up5, double up10, double down5, double down10);

    // Recomputes when a parameter, the line or the profile points changed;
    // true when it recomputed. Pointers from getPoint stay valid until then.
    bool update();

    Path* getPath() const { return path_; }
    QString getPathName() const;
    int getPointCount() const { return static_cast<int>(points_.size()); }
    int getPathPointCount() const;
    PathPoint* getPoint(int index) const;

    bool hasPositions() const { return hasPositions_; }
    bool hasTimes() const { return hasTimes_; }
    bool hasHeights() const { return hasHeights_; }
    bool hasSlopes() const { return hasSlopes_; }
    bool hasSpeeds() const { return hasSpeeds_; }
    bool hasPulses() const { return hasPulses_; }
    bool hasWatts() const { return hasWatts_; }
    bool hasRPMs() const { return hasRPMs_; }
    // ProfileSeries bits of the present series.
    int getAvailableSeries() const;

    double getTotalTime() const { return totalTime_; }
    double getLength() const { return length_; }
    double getLength3D() const { return length3D_; }
    double getMinHeight() const { return minHeight_; }
    double getMaxHeight() const { return maxHeight_; }
    double getAvgHeight() const { return avgHeight_; }
    double getMaxClimb() const { return maxClimb_; }
    double getMaxDescent() const { return maxDescent_; }
    double getMinSpeed() const { return minSpeed_; }
    double getMaxSpeed() const { return maxSpeed_; }
    double getAvgSpeed() const { return avgSpeed_; }
    double getMinPulse() const { return minPulse_; }
    double getMaxPulse() const { return maxPulse_; }
    double getAvgPulse() const { return avgPulse_; }
    double getMinWatt() const { return minWatt_; }
    double getMaxWatt() const { return maxWatt_; }
    double getAvgWatt() const { return avgWatt_; }
    double getMinRPM() const { return minRPM_; }
    double getMaxRPM() const { return maxRPM_; }
    double getAvgRPM() const { return avgRPM_; }
    double getAscent() const { return ascent_; }
    double getDescent() const { return descent_; }

    // The point `distance` metres along the profile, interpolated (the first
    // or last point outside the profile; a default point without points).
    PathPoint getPointAt(double distance);
    P2D getPositionAt(double distance);
    double getHeightAt(double distance);
    // A fraction.
    double getSlopeAt(double distance);
    // m/s.
    double getSpeedAt(double distance);
    double getPulseAt(double distance);
    double getWattAt(double distance);
    double getRPMAt(double distance);
    // Minutes from the start in, metres out.
    double getDistanceAtTime(double minutes) const;
    // Kilometres in, minutes out.
    double getTimeAtDistance(double km) const;
    // Position in seconds on the time axis, in metres on the distance axis;
    // speed in m/s or with `pace` in minutes per kilometre; 0 outside.
    double getValueAt(double position, bool timeAxis, int series, bool pace);
    // New arrays (delete[] by the caller): kilometres from the start or
    // minutes from the first time stamp; values in the display units (slope
    // in percent, speed in km/h or minutes per kilometre). One entry per
    // profile point, or with `nodesOnly` one per node of the line. Null
    // without values.
    double* getAxisValues(bool timeAxis, bool nodesOnly) const;
    double* getSeriesValues(int series, bool pace, bool nodesOnly) const;

private:
    bool changeTest();
    void detectSeries();
    void buildPoints();
    void heightsFromSlopes();
    void slopesFromHeights();
    // The slope at point i from the heights around it; false where the
    // neighbours are too close.
    bool slopeFromHeights(int i, double& slope) const;
    double speedForSlope(double slope) const;
    void computeSpeeds();
    void computeTimes();
    void smooth();
    void computeTotals();
    double weight(double r) const;
    double distanceBetween(int a, int b) const;
    // Whole seconds from the first point's time stamp.
    double elapsedSeconds(int i) const;
    // One value per node (nodesOnly) or per point.
    template <typename Value>
    double* collect(bool nodesOnly, Value value) const;

    PathPoint cursor_;
    double cursorDistance_ = -1.0;
    Path* path_;
    double window_ = -1.0;
    double totalTime_ = 0.0;
    double length3D_ = 0.0;
    double length_ = 0.0;
    double maxHeight_ = 0.0, minHeight_ = 0.0, avgHeight_ = 0.0;
    double maxClimb_ = 0.0, maxDescent_ = 0.0;
    double minSpeed_ = 0.0, maxSpeed_ = 0.0, avgSpeed_ = 0.0;
    double ascent_ = 0.0, descent_ = 0.0;
    double maxPulse_ = 0.0, minPulse_ = 0.0, avgPulse_ = 0.0;
    double maxWatt_ = 0.0, minWatt_ = 0.0, avgWatt_ = 0.0;
    double maxRPM_ = 0.0, minRPM_ = 0.0, avgRPM_ = 0.0;
    double speeds_[5] = {-1.0, -1.0, -1.0, -1.0, -1.0};
    bool hasPositions_ = false, hasTimes_ = false, hasHeights_ = false, hasSlopes_ = false,
         hasSpeeds_ = false, hasPulses_ = false, hasWatts_ = false, hasRPMs_ = false;
    std::vector<std::unique_ptr<PathPoint>> points_;
    // Projected positions and distances from the first point, in step with
    // the points.
    std::vector<P2D> positions_;
    std::vector<double> cumulative_;
    std::int32_t lastPointCount_ = -1;
    std::uint64_t fingerprint_[8] = {};
    bool dirty_ = true;
    double weights_[101];
};
