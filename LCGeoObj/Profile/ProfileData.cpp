/*
 * Resamples a line into closely spaced points of its own, derives the series the line lacks and
 * answers look-ups by distance or time. Control runs through update(): it tests for changes, notes
 * which series the line carries, rebuilds the points, derives heights or slopes, speeds and time
 * stamps, smooths, and sums the totals. These steps communicate through the has flags, which a
 * derivation sets for the steps after it, so their order matters. positions_ and cumulative_ run
 * parallel to points_. Look-ups see the state of the last update().
 */
#include "LCGeoObj/Profile/ProfileData.h"

#include "LCGeoObj/Path.h"
#include "coords/CoordManager.h"
#include "terrain/height/HeightModel.h"

#include <algorithm>
#include <cmath>

namespace {

// Metres: farther than two points of the globe lie apart in any projection.
constexpr double kLongestSegment = 1e8;

double planeDistance(const P2D& a, const P2D& b) { return std::hypot(b.x - a.x, b.y - a.y); }

// The height model's grid position of a point.
P2D gridPosition(PathPoint& p) { return CoordManager::instance()->addOrigin(p.get2DPosition()); }

// Serves the ends of a bridge run, which need a height even where the node has none stored; the
// model is asked without a test for coverage.
double heightOrModel(PathPoint& p) {
    return p.hasHeight() ? p.height() : HeightModel::instance()->getHeight(gridPosition(p));
}

// A speed that cannot be zero in a divisor of a pace (minutes per km).
double paceOf(double metresPerSecond) { return 1000.0 / (60.0 * metresPerSecond + 0.0001); }

// The order of the setSpeedProfile arguments and of defaultSpeedProfile's array. It is not sorted
// by slope; speedForSlope rearranges the values for that.
enum SpeedIndex { kFlat = 0, kUp5 = 1, kUp10 = 2, kDown5 = 3, kDown10 = 4 };

}  // namespace

void ProfileData::defaultSpeedProfile(double speeds[5]) {
    const float kmh[5] = {10.0f, 8.0f, 4.0f, 12.0f, 16.0f};
    for (int i = 0; i < 5; ++i) speeds[i] = static_cast<double>(kmh[i] / 3.6f);
}

// The line is not owned and must outlive this object. The members start at -1, so the setters
// called here see a difference and store their values.
ProfileData::ProfileData(Path* path) : path_(path) {
    setSmoothingWindow(0.0);
    double s[5];
    defaultSpeedProfile(s);
    setSpeedProfile(s[0], s[1], s[2], s[3], s[4]);
    cursorDistance_ = -1.0;
    lastPointCount_ = -1;
    dirty_ = true;
    // A Gaussian table over 0 to 4 standard deviations in steps of 1/25. Entry 0 is 1, entry 25 is
    // exp(-0.5) = 0.607 and entry 100 is about 0.0003, so the edge of the smoothing window cuts
    // off next to nothing.
    for (int i = 0; i <= 100; ++i) {
        const double x = i / 25.0;
        weights_[i] = std::exp(-x * x / 2.0);
    }
}

ProfileData::~ProfileData() = default;

void ProfileData::setSmoothingWindow(double metres) {
    if (metres != window_) {
        window_ = metres;
        dirty_ = true;
    }
}

void ProfileData::setSpeedProfile(double flat, double up5, double up10, double down5, double down10) {
    const double s[5] = {flat, up5, up10, down5, down10};
    for (int i = 0; i < 5; ++i) {
        if (s[i] != speeds_[i]) {
            speeds_[i] = s[i];
            dirty_ = true;
        }
    }
}

QString ProfileData::getPathName() const { return path_->name(); }

int ProfileData::getPathPointCount() const { return path_->pointCount(); }

PathPoint* ProfileData::getPoint(int index) const {
    if (index < 0 || index >= getPointCount()) return nullptr;
    return points_[static_cast<size_t>(index)].get();
}

int ProfileData::getAvailableSeries() const {
    return (hasHeights_ ? ProfileHeight : 0) | (hasSlopes_ ? ProfileSlope : 0) |
           (hasSpeeds_ ? ProfileSpeed : 0) | (hasPulses_ ? ProfilePulse : 0) |
           (hasWatts_ ? ProfilePower : 0) | (hasRPMs_ ? ProfileCadence : 0);
}

// Both indices must be valid, and positions_ must already be filled, which buildPoints does last.
double ProfileData::distanceBetween(int a, int b) const {
    return planeDistance(positions_[static_cast<size_t>(a)], positions_[static_cast<size_t>(b)]);
}

// --- Recomputation ----------------------------------------------------------------------------------------

bool ProfileData::changeTest() {
    bool changed = false;
    const auto count = static_cast<std::int32_t>(points_.size());
    if (count != lastPointCount_) {
        lastPointCount_ = count;
        changed = true;
    }
    // The checksums cover the profile's own points, not the line's, so a point altered through
    // getPoint() also leads to a rebuild. Changes to the line itself reach update() through
    // isProfileDirty().
    std::uint64_t fp[8] = {};
    for (size_t i = 0; i < points_.size(); ++i) points_[i]->addToChecksum(fp, static_cast<int>(i));
    for (int w = 0; w < 8; ++w) {
        if (fp[w] != fingerprint_[w]) {
            fingerprint_[w] = fp[w];
            changed = true;
        }
    }
    return changed;
}

bool ProfileData::update() {
    // Called before the condition rather than inside it, because changeTest also stores the new
    // count and checksums and must do so even when another reason forces the rebuild.
    const bool changed = changeTest();
    if (!changed && !dirty_ && !path_->isProfileDirty()) return false;
    detectSeries();
    buildPoints();
    heightsFromSlopes();
    slopesFromHeights();
    // Speeds come before times: computeSpeeds uses hasTimes_ to recognise the line's own time
    // stamps, and computeTimes sets that flag for stamps it makes up from the speeds.
    computeSpeeds();
    computeTimes();
    // Smoothing follows all derivations, so slopes, speeds and times come from unsmoothed values,
    // and precedes the totals, whose extremes and means are those of the smoothed series. Below 10
    // m it is skipped, which also keeps a zero window out of the division in smooth().
    if (window_ >= 10.0) smooth();
    computeTotals();
    // The cached cursor point belongs to the old points.
    cursorDistance_ = -1.0;
    dirty_ = false;
    path_->clearProfileDirty();
    return true;
}

// Reads the line, not the resampled points, and clears every flag first so that series derived in
// an earlier run do not pass for the line's own. One point with a value is enough to mark a series
// as present.
void ProfileData::detectSeries() {
    hasPositions_ = hasTimes_ = hasHeights_ = hasSlopes_ = hasSpeeds_ = hasPulses_ = hasWatts_ = hasRPMs_ =
        false;
    for (int i = 0; i < path_->pointCount(); ++i) {
        const PathPoint* p = path_->point(i);
        // Any set geographic position counts, wherever on the globe it lies.
        if (p->longitude() != 0.0 || p->latitude() != 0.0) hasPositions_ = true;
        if (p->getDateTime().isValid()) hasTimes_ = true;
        hasHeights_ |= p->hasHeight();
        hasSlopes_ |= p->hasInclination();
        hasSpeeds_ |= p->hasSpeed();
        hasPulses_ |= p->hasPulse();
        hasWatts_ |= p->hasWatt();
        hasRPMs_ |= p->hasRPM();
    }
}

void ProfileData::buildPoints() {
    points_.clear();
    positions_.clear();
    cumulative_.clear();
    const int n = path_->pointCount();
    if (n == 0) return;
    HeightModel* model = HeightModel::instance();

    auto first = std::make_unique<PathPoint>(*path_->point(0));
    first->clearLinkId();
    int lookedUp = 0;
    if (!first->hasHeight()) {
        first->setHeight(model->getHeight(gridPosition(*first)));
        lookedUp = 1;
    }
    first->setFlags(first->flags() | kNodeFlag);
    points_.push_back(std::move(first));

    // The bridge run being walked: its end heights, its length and the
    // distance covered so far.
    bool inRun = false;
    double runStart = 0.0, runEnd = 0.0, runLength = 0.0, covered = 0.0;
    // Linear in the distance along the run: from 100 m to 110 m over a 200 m run, the height at 50
    // m is 102.5. A run of zero length keeps its start height instead of dividing by zero.
    auto runHeight = [&](double at) {
        return runLength > 0.0 ? runStart + (runEnd - runStart) * at / runLength : runStart;
    };

    for (int k = 1; k < n; ++k) {
        PathPoint* p = path_->point(k - 1);
        PathPoint* node = path_->point(k);
        const double d = planeDistance(p->get2DPosition(), node->get2DPosition());
        // A segment longer than any on the globe, or one without a number,
        // comes from a damaged position: it is not resampled.
        const int steps = d >= 0.0 && d <= kLongestSegment ? static_cast<int>(d / 20.0 + 1.0) : 1;

        const int pMode = p->bridgeMode(), kMode = node->bridgeMode();
        if (kMode == 0 || pMode == 4) inRun = false;
        // A start node of mode 2 or 3 begins a new measurement, which ends at the next node of
        // mode 2 or 4. A node of mode 2 can thus close one run and open the following one. Other
        // nodes within the run only add their segment to its length, and covered carries the
        // position across them.
        if ((pMode == 2 || pMode == 3) && kMode != 0) {
            // Measure the run up to its end node; a run without one is left alone.
            inRun = false;
            double length = 0.0;
            for (int j = k; j < n; ++j) {
                PathPoint* a = path_->point(j - 1);
                PathPoint* b = path_->point(j);
                length += planeDistance(a->get2DPosition(), b->get2DPosition());
                if (b->bridgeMode() == 2 || b->bridgeMode() == 4) {
                    runStart = heightOrModel(*p);
                    runEnd = heightOrModel(*b);
                    runLength = length;
                    covered = 0.0;
                    inRun = true;
                    break;
                }
            }
        }
        double segStart = 0.0, segEnd = 0.0;
        if (inRun) {
            segStart = runHeight(covered);
            segEnd = runHeight(covered + d);
            covered += d;
        }

        // Starts at 1 because the segment's first node was already appended, by the previous
        // segment or before the loop. The last step has t = 1 and stands for the end node.
        for (int i = 1; i <= steps; ++i) {
            const double t = static_cast<double>(i) / steps;
            auto q = std::make_unique<PathPoint>(*p);
            q->interpolate(*p, *node, t);
            if (inRun) {
                // Within a run the interpolated height replaces the point's own, since the ground
                // under a bridge is not the height of the line.
                q->setHeight(segStart + (segEnd - segStart) * t);
                ++lookedUp;
            } else if (!q->hasHeight()) {
                const P2D g = gridPosition(*q);
                if (model->hasHeight(g)) {
                    q->setHeight(model->getHeight(g));
                    ++lookedUp;
                }
            }
            // The copy brings along the flags of the line's point, so the bit is cleared
            // explicitly between nodes. collect() relies on exactly one marked point per node.
            q->setFlags(i == steps ? (q->flags() | kNodeFlag) : (q->flags() & ~kNodeFlag));
            points_.push_back(std::move(q));
        }
    }
    // A single filled-in height does not make a series. The first point's look-up counts as one
    // even though the model was not asked whether it covers that place.
    if (lookedUp > 1) hasHeights_ = true;

    positions_.reserve(points_.size());
    cumulative_.reserve(points_.size());
    for (const auto& p : points_) positions_.push_back(p->get2DPosition());
    // Running distances, starting at 0 and never falling for valid positions. The binary searches
    // and the early loop exits in smooth() depend on that.
    double sum = 0.0;
    for (size_t i = 0; i < points_.size(); ++i) {
        if (i > 0) sum += planeDistance(positions_[i - 1], positions_[i]);
        cumulative_.push_back(sum);
    }
}

// Integrates the slopes by the trapezoidal rule: 15 m between slopes 0.04 and 0.06 add 15 * 0.05 =
// 0.75 m. Runs only without a height series, so it never overwrites measured or model heights.
void ProfileData::heightsFromSlopes() {
    if (hasHeights_ || !hasSlopes_ || !hasPositions_ || points_.empty()) return;
    double sum = 0.0, lowest = 0.0;
    for (size_t i = 1; i < points_.size(); ++i) {
        const double d = distanceBetween(static_cast<int>(i) - 1, static_cast<int>(i));
        sum += d * (points_[i]->inclination() + points_[i - 1]->inclination()) / 2.0;
        points_[i]->setHeight(sum);
        lowest = std::min(lowest, sum);
    }
    // The sum starts from 0 and goes negative on a descent. If it falls to -12, all heights are
    // raised by 12.
    if (lowest < 0.0) {
        for (auto& p : points_)
            if (p->hasHeight()) p->setHeight(p->height() - lowest);
    }
    hasHeights_ = true;
}

// Averages the slopes towards both neighbours. At the ends the missing neighbour is the point
// itself, its distance is 0 and the other side decides alone. Heights 100, 101 and 103 at 10 m
// spacing give about 0.10 and 0.20, hence 0.15. On false, slope keeps the caller's value.
bool ProfileData::slopeFromHeights(int i, double& slope) const {
    const int n = getPointCount();
    const int prev = i > 0 ? i - 1 : i, next = i < n - 1 ? i + 1 : i;
    const double e = distanceBetween(prev, i), a = distanceBetween(i, next);
    if (e < 0.01 && a < 0.01) return false;
    const double h = points_[static_cast<size_t>(i)]->height();
    const double back = (h - points_[static_cast<size_t>(prev)]->height()) / (e + 0.01);
    const double forward = (points_[static_cast<size_t>(next)]->height() - h) / (a + 0.01);
    slope = e < 0.01 ? forward : a < 0.01 ? back : (back + forward) / 2.0;
    return true;
}

void ProfileData::slopesFromHeights() {
    if (!hasHeights_ || !hasPositions_ || hasSlopes_) return;
    double last = 0.0;
    bool any = false;
    for (int i = 0; i < getPointCount(); ++i) {
        // Preset with the previous slope, so a point whose neighbours coincide with it repeats
        // that one, or 0 at the start.
        double slope = last;
        if (slopeFromHeights(i, slope)) any = true;
        points_[static_cast<size_t>(i)]->setInclination(slope);
        last = slope;
    }
    if (any) hasSlopes_ = true;
}

double ProfileData::speedForSlope(double g) const {
    static constexpr double kSlopes[5] = {-0.10, -0.05, 0.0, 0.05, 0.10};
    const double v[5] = {speeds_[kDown10], speeds_[kDown5], speeds_[kFlat], speeds_[kUp5], speeds_[kUp10]};
    // Clamped before it becomes an index: a slope read from a file may be
    // huge or no number.
    const double at = std::floor(20.0 * g + 2.0);
    const int index = at >= 3.0 ? 3 : at >= 0.0 ? static_cast<int>(at) : 0;
    const double f = (g - kSlopes[index]) / 0.05;
    const double w = (1.0 - f) * v[index] + f * v[index + 1];
    // Joins the straight line without a jump, as w = c yields c. At a slope of 0.15 the default
    // speeds extrapolate to w = 0, and the tail gives 4 * 4 / (2 * 4) = 2 km/h.
    const double c = speeds_[kUp10];
    // Steep climbs end in a tail that stays positive.
    return w >= c ? w : c * c / (2.0 * c - w);
}

void ProfileData::computeSpeeds() {
    if (hasSpeeds_ || !hasPositions_ || points_.empty()) return;
    const int n = getPointCount();
    bool any = false;
    // Real time stamps take precedence over the speed profile. The speed spans both neighbours: 15
    // m before and 15 m after the point in 10 s give 3 m/s. Points without a valid stamp or with
    // no time elapsed get no speed.
    if (hasTimes_) {
        for (int i = 0; i < n; ++i) {
            const int prev = i > 0 ? i - 1 : i, next = i < n - 1 ? i + 1 : i;
            const QDateTime t0 = points_[static_cast<size_t>(prev)]->getDateTime();
            const QDateTime t1 = points_[static_cast<size_t>(next)]->getDateTime();
            if (!t0.isValid() || !t1.isValid() || !points_[static_cast<size_t>(i)]->getDateTime().isValid())
                continue;
            // The whole date-time: a tour may pass midnight or last for days.
            const double dt = static_cast<double>(t0.msecsTo(t1)) / 1000.0;
            const double way = distanceBetween(prev, i) + distanceBetween(i, next);
            if (dt > 0.0 && way != 0.0) {
                points_[static_cast<size_t>(i)]->setSpeed(way / dt);
                any = true;
            }
        }
    } else if (hasSlopes_ || hasHeights_) {
        // Points of unknown slope repeat the last speed, at first that for the flat. If no slope
        // is known at all, hasSpeeds_ stays false although speeds were written.
        double last = speeds_[kFlat];
        for (int i = 0; i < n; ++i) {
            PathPoint* p = points_[static_cast<size_t>(i)].get();
            double slope = 0.0;
            bool known = false;
            if (hasSlopes_) {
                known = p->hasInclination();
                slope = p->inclination();
            } else {
                known = slopeFromHeights(i, slope);
            }
            if (known) {
                last = speedForSlope(slope);
                any = true;
            }
            p->setSpeed(last);
        }
    }
    if (any) hasSpeeds_ = true;
}

void ProfileData::computeTimes() {
    if (hasTimes_ || !hasPositions_ || !hasSpeeds_ || points_.empty()) return;
    // Midnight of 2000-01-01 in local time, held with its fixed offset from
    // UTC: adding seconds to that needs no time-zone look-up per point.
    const QDateTime local(QDate(2000, 1, 1), QTime(0, 0), Qt::LocalTime);
    const QDateTime start(local.date(), local.time(), Qt::OffsetFromUTC, local.offsetFromUtc());
    double running = speeds_[kFlat] > 0.001 ? speeds_[kFlat] : 5.0;
    // Kept as a fraction and rounded only for the stamp, so rounding errors do not add up. At 10
    // km/h, steps of 15 m take 5.4 s each and are stamped 5, 11 and 16 s.
    double elapsed = 0.0;
    points_.front()->setDateTime(start);
    for (int i = 1; i < getPointCount(); ++i) {
        PathPoint* p = points_[static_cast<size_t>(i)].get();
        // A speed that is no number (a speed profile read as it stands, a
        // line's own value) leaves the walking speed as it was.
        if (p->hasSpeed() && !std::isnan(p->speed())) running = p->speed();
        // Keeps the division below finite when a speed is zero or negative.
        if (running < 0.01) running = 0.01;
        // A damaged segment (see buildPoints) takes no time.
        const double d = distanceBetween(i - 1, i);
        if (d <= kLongestSegment) elapsed += d / running;
        p->setDateTime(start.addSecs(static_cast<qint64>(std::floor(elapsed + 0.5))));
    }
    hasTimes_ = true;
}

// Takes a distance as a fraction of the window and interpolates in the table. Below 1, k is at
// most 99, so k + 1 stays inside the 101 entries. The negated test also sends a NaN to 0 before it
// could become an index.
double ProfileData::weight(double r) const {
    if (!(r < 1.0)) return 0.0;
    const double b = 100.0 * r;
    const int k = static_cast<int>(std::floor(b));
    const double f = b - k;
    return (1.0 - f) * weights_[k] + f * weights_[k + 1];
}

// Replaces each value by the weighted mean of its surroundings in the window. One pass handles all
// present series, as the weights depend on distance alone. In a profile of two points 15 m apart
// with heights 100 and 110, a 60 m window weights the neighbour with 0.607, and the first height
// becomes 103.8.
void ProfileData::smooth() {
    struct Series {
        bool on;
        double (PathPoint::*get)() const;
        void (PathPoint::*set)(double);
    };
    const Series all[6] = {
        {hasHeights_, &PathPoint::height, &PathPoint::setHeight},
        {hasSlopes_, &PathPoint::inclination, &PathPoint::setInclination},
        {hasSpeeds_, &PathPoint::speed, &PathPoint::setSpeed},
        {hasPulses_, &PathPoint::pulse, &PathPoint::setPulse},
        {hasWatts_, &PathPoint::watt, &PathPoint::setWatt},
        {hasRPMs_, &PathPoint::rpm, &PathPoint::setRPM},
    };
    std::vector<const Series*> present;
    for (const Series& s : all)
        if (s.on) present.push_back(&s);
    if (present.empty()) return;
    const size_t n = points_.size(), m = present.size();
    // Snapshot: every value is smoothed from the unsmoothed ones.
    std::vector<double> values(n * m);
    for (size_t i = 0; i < n; ++i)
        for (size_t s = 0; s < m; ++s) values[i * m + s] = ((*points_[i]).*(present[s]->get))();

    const double w = window_;
    std::vector<double> sums(m);
    for (size_t i = 0; i < n; ++i) {
        const double here = cumulative_[i];
        // The point counts itself with weight 1, so the divisor cannot be zero.
        double weightSum = weights_[0];
        for (size_t s = 0; s < m; ++s) sums[s] = values[i * m + s];
        auto add = [&](size_t j) {
            const double g = weight(std::abs(here - cumulative_[j]) / w);
            weightSum += g;
            for (size_t s = 0; s < m; ++s) sums[s] += g * values[j * m + s];
        };
        // Walks outwards in both directions and stops at the first point beyond the window; the
        // rising distances make looking further pointless.
        for (size_t j = i; j-- > 0 && here - cumulative_[j] <= w;) add(j);
        for (size_t j = i + 1; j < n && cumulative_[j] - here <= w; ++j) add(j);
        for (size_t s = 0; s < m; ++s) ((*points_[i]).*(present[s]->set))(sums[s] / weightSum);
    }
}

void ProfileData::computeTotals() {
    // Everything is reset first, so a series that is missing now reads 0 rather than its previous
    // result.
    totalTime_ = length3D_ = length_ = 0.0;
    maxHeight_ = minHeight_ = avgHeight_ = maxClimb_ = maxDescent_ = 0.0;
    minSpeed_ = maxSpeed_ = avgSpeed_ = ascent_ = descent_ = 0.0;
    maxPulse_ = minPulse_ = avgPulse_ = maxWatt_ = minWatt_ = avgWatt_ = 0.0;
    maxRPM_ = minRPM_ = avgRPM_ = 0.0;
    if (points_.empty()) return;
    const QDateTime t0 = points_.front()->getDateTime(), t1 = points_.back()->getDateTime();
    if (t0.isValid() && t1.isValid()) totalTime_ = static_cast<double>(t0.secsTo(t1));

    // Minimum, maximum and the distance-weighted mean of one series; a point
    // without the value hands its distance on to the next one with it.
    struct Stat {
        double* min;
        double* max;
        double* mean;
        bool any = false;
        double sum = 0.0, weight = 0.0, gap = 0.0;
        // Each value stands for the distance since the last point that had one. Values 100, 100,
        // none and 130 at 0, 10, 20 and 30 m sum to 100 * 10 + 130 * 20 = 3600 over 30 m, a mean
        // of 120.
        void add(bool has, double v, double d) {
            if (!has) {
                gap += d;
                return;
            }
            if (!any) *min = *max = v;
            *min = std::min(*min, v);
            *max = std::max(*max, v);
            any = true;
            sum += v * (d + gap);
            weight += d + gap;
            gap = 0.0;
        }
        void finish() {
            // Without any distance, as with a single point, the mean stays 0 while minimum and
            // maximum are set.
            if (any && weight > 0.0) *mean = sum / weight;
        }
    };
    Stat height{&minHeight_, &maxHeight_, &avgHeight_};
    Stat speed{&minSpeed_, &maxSpeed_, &avgSpeed_};
    Stat pulse{&minPulse_, &maxPulse_, &avgPulse_};
    Stat power{&minWatt_, &maxWatt_, &avgWatt_};
    Stat cadence{&minRPM_, &maxRPM_, &avgRPM_};

    bool havePrevHeight = false;
    double prevHeight = 0.0;
    for (size_t i = 0; i < points_.size(); ++i) {
        const PathPoint& p = *points_[i];
        const double d = i > 0 ? distanceBetween(static_cast<int>(i) - 1, static_cast<int>(i)) : 0.0;
        length_ += d;
        double dh = 0.0;
        height.add(p.hasHeight(), p.height(), d);
        if (p.hasHeight()) {
            // Compares with the last point that had a height, so a gap in the series does not lose
            // the climb across it. Steps of 1 cm or less count neither as ascent nor as descent.
            dh = havePrevHeight ? p.height() - prevHeight : 0.0;
            prevHeight = p.height();
            havePrevHeight = true;
            if (dh > 0.01) ascent_ += dh;
            if (dh < -0.01) descent_ -= dh;
        }
        length3D_ += std::sqrt(dh * dh + d * d + 1e-6);
        if (p.hasInclination()) {
            if (p.inclination() > 0.001) maxClimb_ = std::max(maxClimb_, p.inclination());
            if (p.inclination() < -0.001) maxDescent_ = std::max(maxDescent_, -p.inclination());
        }
        speed.add(p.hasSpeed(), p.speed(), d);
        pulse.add(p.hasPulse(), p.pulse(), d);
        power.add(p.hasWatt(), p.watt(), d);
        cadence.add(p.hasRPM(), p.rpm(), d);
    }
    for (Stat* s : {&height, &speed, &pulse, &power, &cadence}) s->finish();
    // With a known duration, the mean over distance from finish() gives way to distance over time,
    // so this has to come after it.
    if (totalTime_ > 0.0) avgSpeed_ = length3D_ / totalTime_;
}

// --- Look-ups
// -------------------------------------------------------------------------------------------------

PathPoint ProfileData::getPointAt(double distance) {
    if (points_.empty()) return PathPoint();
    if (distance >= length_) return *points_.back();
    if (distance < 0.0) return *points_.front();
    // Several values are often asked for at one distance, and the getters below all come through
    // here. The -1 set by update() never matches, since distances reaching this line are not
    // negative.
    if (std::abs(distance - cursorDistance_) < 0.01) return cursor_;
    // The segment that ends at the first point beyond the distance.
    const auto end = std::upper_bound(cumulative_.begin(), cumulative_.end(), distance);
    if (end == cumulative_.end()) return *points_.back();
    const auto i = static_cast<size_t>(end - cumulative_.begin());
    const PathPoint& a = *points_[i - 1];
    const double segment = cumulative_[i] - cumulative_[i - 1];
    cursor_ = a;
    if (segment >= 0.00001) cursor_.interpolate(a, *points_[i], (distance - cumulative_[i - 1]) / segment);
    cursorDistance_ = distance;
    return cursor_;
}

P2D ProfileData::getPositionAt(double distance) { return getPointAt(distance).cached2DPosition(); }
double ProfileData::getHeightAt(double distance) { return getPointAt(distance).height(); }
double ProfileData::getSlopeAt(double distance) { return getPointAt(distance).inclination(); }
double ProfileData::getSpeedAt(double distance) { return getPointAt(distance).speed(); }
double ProfileData::getPulseAt(double distance) { return getPointAt(distance).pulse(); }
double ProfileData::getWattAt(double distance) { return getPointAt(distance).watt(); }
double ProfileData::getRPMAt(double distance) { return getPointAt(distance).rpm(); }

// Needs at least one point. QDateTime::secsTo returns 0 if either stamp is invalid.
double ProfileData::elapsedSeconds(int i) const {
    return static_cast<double>(
        points_.front()->getDateTime().secsTo(points_[static_cast<size_t>(i)]->getDateTime()));
}

// Finds the first point later than the given time and interpolates from its predecessor. Between
// 40 s at 100 m and 50 s at 115 m, 0.75 minutes give 107.5 m. Without a total time, any positive
// input returns the full length.
double ProfileData::getDistanceAtTime(double minutes) const {
    if (minutes <= 0.0 || points_.empty()) return 0.0;
    const double seconds = minutes * 60.0;
    if (seconds >= totalTime_) return length_;
    double before = 0.0;
    for (int i = 1; i < getPointCount(); ++i) {
        const double at = elapsedSeconds(i);
        if (at > seconds) {
            const double step = at - before;
            const double d0 = cumulative_[static_cast<size_t>(i) - 1];
            // Stamps hold whole seconds, too coarse to divide so short a step; the segment's start
            // is returned.
            if (step < 2.0) return d0;
            return d0 + (cumulative_[static_cast<size_t>(i)] - d0) * (seconds - before) / step;
        }
        before = at;
    }
    return length_;
}

// The inverse of getDistanceAtTime, but with a binary search over the distances. In the example
// there, 0.1075 km gives 45 s, hence 0.75 minutes.
double ProfileData::getTimeAtDistance(double km) const {
    const double a = km * 1000.0;
    if (a <= 0.0 || points_.empty()) return 0.0;
    if (a >= length_) return totalTime_ / 60.0;
    const auto end = std::upper_bound(cumulative_.begin(), cumulative_.end(), a);
    if (end == cumulative_.end()) return totalTime_ / 60.0;
    const int i = static_cast<int>(end - cumulative_.begin());
    const double d0 = cumulative_[static_cast<size_t>(i) - 1];
    const double step = cumulative_[static_cast<size_t>(i)] - d0;
    const double t0 = elapsedSeconds(i - 1);
    if (step < 0.01) return t0 / 60.0;
    return (t0 + (elapsedSeconds(i) - t0) * (a - d0) / step) / 60.0;
}

// Slope stays a fraction here and speed is in m/s, unlike the display units of getSeriesValues.
// series must be a single bit; a combination of bits falls to the default and gives 0.
double ProfileData::getValueAt(double position, bool timeAxis, int series, bool pace) {
    if (position < 0.0) return 0.0;
    double d = position;
    if (timeAxis) {
        if (position > totalTime_) return 0.0;
        d = getDistanceAtTime(position / 60.0);
    } else if (position > length_) {
        return 0.0;
    }
    switch (series) {
        case ProfileHeight:
            return getHeightAt(d);
        case ProfileSlope:
            return getSlopeAt(d);
        case ProfileSpeed:
            return pace ? paceOf(getSpeedAt(d)) : getSpeedAt(d);
        case ProfilePulse:
            return getPulseAt(d);
        case ProfilePower:
            return getWattAt(d);
        case ProfileCadence:
            return getRPMAt(d);
        default:
            return 0.0;
    }
}

// Evaluates value(i) at profile indices, in both modes. The array carries no length: it is
// getPointCount(), or getPathPointCount() with nodesOnly, taken at the time of the call.
template <typename Value>
double* ProfileData::collect(bool nodesOnly, Value value) const {
    const int n = getPointCount();
    if (!nodesOnly) {
        auto* out = new double[static_cast<size_t>(n)];
        for (int i = 0; i < n; ++i) out[i] = value(i);
        return out;
    }
    // One entry per node of the line as it is now; entries the profile has no
    // node point for (the line grew since the last update) stay 0.
    const int nodes = getPathPointCount();
    auto* out = new double[static_cast<size_t>(nodes)]();
    int k = 0;
    // The bound on k protects the array when the line has lost nodes since the last update.
    for (int i = 0; i < n && k < nodes; ++i)
        if (points_[static_cast<size_t>(i)]->flags() & kNodeFlag) out[k++] = value(i);
    return out;
}

double* ProfileData::getAxisValues(bool timeAxis, bool nodesOnly) const {
    // An axis needs two points, whereas getSeriesValues is content with one, so a single-point
    // profile has values but no axis.
    if (getPointCount() < 2 || (timeAxis && !hasTimes_)) return nullptr;
    if (timeAxis) return collect(nodesOnly, [this](int i) { return elapsedSeconds(i) / 60.0; });
    return collect(nodesOnly, [this](int i) { return cumulative_[static_cast<size_t>(i)] / 1000.0; });
}

double* ProfileData::getSeriesValues(int series, bool pace, bool nodesOnly) const {
    if (points_.empty()) return nullptr;
    const auto at = [this](int i) -> const PathPoint& { return *points_[static_cast<size_t>(i)]; };
    switch (series) {
        case ProfileHeight:
            return collect(nodesOnly, [&](int i) { return at(i).height(); });
        case ProfileSlope:
            return collect(nodesOnly, [&](int i) { return at(i).inclination() * 100.0; });
        case ProfileSpeed:
            // The small addend keeps a standstill finite, at 10000 minutes per kilometre; 2.5 m/s
            // gives about 6.7.
            if (pace) return collect(nodesOnly, [&](int i) { return 1.0 / (0.06 * at(i).speed() + 0.0001); });
            return collect(nodesOnly, [&](int i) { return at(i).speed() * 3.6; });
        case ProfilePulse:
            return collect(nodesOnly, [&](int i) { return at(i).pulse(); });
        case ProfilePower:
            return collect(nodesOnly, [&](int i) { return at(i).watt(); });
        case ProfileCadence:
            return collect(nodesOnly, [&](int i) { return at(i).rpm(); });
        default:
            return nullptr;
    }
}
