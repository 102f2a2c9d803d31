/*
 * Moves the 3D camera along a polyline by turning the time since the previous step into distance
 * travelled. A step finds the segment under that distance, interpolates the map point on it,
 * converts it through geographic to 3D model coordinates and sets the eye behind it. Distance,
 * last time and the started flag carry over between steps; a call while inactive clears the flag,
 * so the next flight measures its time afresh.
 */
#include "gui/KorvanGUI/FlightManager.h"

#include "LCGeoObj/Path.h"
#include "LCGeoObj/ViewHooks.h"
#include "coords/CoordManager.h"
#include "gui/Views/WGlidora.h"
#include "render/Camera.h"
#include "render/DispOpenGL.h"

#include <algorithm>
#include <cmath>

FlightManager* FlightManager::instance() {
    static FlightManager* manager = new FlightManager();
    return manager;
}

FlightManager::FlightManager() = default;

void FlightManager::setView(std::unique_ptr<FlightView> view) { view_ = std::move(view); }

void FlightManager::setClock(Clock clock) { clock_ = std::move(clock); }

FlightView& FlightManager::view() {
    if (!view_) view_ = makeGlidoraFlightView();
    return *view_;
}

QTime FlightManager::now() const { return clock_ ? clock_() : QTime::currentTime(); }

// The downcast holds because only setLine fills the guard, and it takes a Path.
Path* FlightManager::line() const { return static_cast<Path*>(line_.get()); }

void FlightManager::setLine(Path* line) { line_.reset(line); }

// Not rounded to whole units: on a short line the next small step would
// otherwise report the percent below, and the slider would pull the position
// back by a whole percent.
void FlightManager::setPositionPercent(int percent) {
    if (const Path* path = line()) distance_ = path->length() * percent / 100.0;
}

void FlightManager::doCameraFlight(Path* path) {
    if (!active_) {
        started_ = false;
        return;
    }
    if (!path || path->pointCount() < 2) return;

    const double v = speedPerSecond();
    const double altitude = baseAltitude();
    const double h = heightAboveGround();
    const double k = lookBack();

    // The first step measures no time: the flight starts where the position
    // slider stands.
    const QTime startOfDay(0, 0);
    if (!started_) {
        started_ = true;
        lastTime_ = startOfDay;
    }
    const QTime current = now();
    if (lastTime_ == startOfDay) lastTime_ = current;
    int elapsed = lastTime_.msecsTo(current);
    if (elapsed < 0) elapsed = 10;  // the clock passed midnight
    lastTime_ = current;
    // A stall counts as one second at most, so the camera does not leap: at the default speed 7, v
    // is (0.07 * 59 + 1) * 20 = 102.6, and a pause of five seconds still adds just 102.6 units.
    elapsed = std::clamp(elapsed, 0, 1000);
    distance_ += elapsed / 1000.0 * v;

    // The segment the position lies on.
    const int n = path->pointCount();
    double sum = 0.0;
    int segmentEnd = -1;
    for (int i = 1; i < n; ++i) {
        sum += ::distance(path->pointPosition(i - 1), path->pointPosition(i));
        // The strict comparison puts a position on a vertex into the following segment and passes
        // over segments of zero length. With segments of 100 and 50 and a distance of 120, the sum
        // stops at 150, back is 30 and p lies 30/50 of the way from b to a.
        if (sum > distance_) {
            segmentEnd = i;
            break;
        }
    }

    if (segmentEnd < 0) {
        if (endless_) {
            distance_ = 0.0;
            emit sigSetPosition(0);
        } else {
            // active_ is not changed here, so further steps past the end emit this again until
            // setActive(false) is called.
            emit sigDeactivateFlight();
        }
        view().updateView();
        return;
    }

    const P2D a = path->pointPosition(segmentEnd - 1);
    const P2D b = path->pointPosition(segmentEnd);
    const double back = sum - distance_;
    const double segment = ::distance(a, b);  // above 0: the sum grew past the distance here
    const P2D p = b + (a - b) * (back / segment);

    const CoordManager* cm = CoordManager::instance();
    const P2D geo = cm->convert2DToGeo(p.x, p.y, true);
    const P2D model = cm->convertGeoTo3D(geo.x, geo.y);
    linePoint_ = P3D(model.x, model.y, view().terrainHeightAt2D(p));

    // The first step has no elapsed time: it refreshes linePoint_ and the picture but leaves
    // camera and slider alone.
    if (elapsed > 0) {
        if (Camera* camera = view().camera()) {
            const P3D oldEye = camera->EyePos;
            const P3D oldPoi = camera->Poi;
            V3D dir = linePoint_ - oldEye;
            const double length = dir.length();
            // An eye right on the line has no direction to look along: it stays.
            if (length > 0.0 && std::isfinite(length)) {
                dir = dir * (1.0 / length);
                P3D eye(linePoint_.x - k * dir.x, linePoint_.y - k * dir.y, 0.0);
                const double ground = view().terrainHeightAt3D(P2D(eye.x, eye.y));
                // Constant height sets a floor that high terrain can still lift: at the default
                // height 23 the floor is 0.6 * 2650 = 1590 and h is 430, so ground at 800 gives
                // 1590 and ground at 1300 gives 1730.
                eye.z = constantHeight_ ? std::max(0.6 * altitude, ground + h) : ground + h;
                // Mixing in half of the previous view vector spreads a turn at a bend over several
                // steps.
                const V3D look = dir + (oldPoi - oldEye) * 0.5;
                workEye_ = eye;
                camera->setEyePOIUp(eye, eye + look, camera->up);
                view().cameraChanged(Camera(*camera));
            }
        }
        emit sigSetPosition(static_cast<int>(distance_ / path->length() * 100.0));
    }
    view().updateView();
}

namespace {

class GlidoraFlightView : public FlightView {
public:
    Camera* camera() override {
        WGlidora* view = WGlidora::instance();
        DispOpenGL* display = view ? view->display() : nullptr;
        return display ? &display->camera : nullptr;
    }
    double terrainHeightAt2D(const P2D& mapPosition) override { return map2DTo3DPoint(mapPosition).z; }
    double terrainHeightAt3D(const P2D& modelPosition) override {
        // 3D model -> geographic -> 2D map, then the height as for any map position.
        const CoordManager* cm = CoordManager::instance();
        const P2D geo = cm->convert3DToGeo(modelPosition.x, modelPosition.y);
        return map2DTo3DPoint(cm->convertGeoTo2D(geo.x, geo.y, true)).z;
    }
    void cameraChanged(const Camera& camera) override {
        if (WGlidora* view = WGlidora::instance()) view->cameraChanged(camera);
    }
    void updateView() override {
        if (WGlidora* view = WGlidora::instance()) view->updateView();
    }
};

}  // namespace

std::unique_ptr<FlightView> makeGlidoraFlightView() { return std::make_unique<GlidoraFlightView>(); }
