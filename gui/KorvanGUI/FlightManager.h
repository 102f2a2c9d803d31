#pragma once
// The flight of the 3D camera along a line. FlightManager keeps the flight's
// state (on or off, the line, speed and height settings, the position along
// the line) and moves the camera one step per call of doCameraFlight; it has
// no timer of its own: the idle loop calls it on every tick. It reaches the
// 3D view through FlightView and reads the time of day through a clock, both
// of which tests replace. GUI thread only.

#include "LCGeoObj/LCGeoObject.h"
#include "geometry/core/Points.h"

#include <QObject>
#include <QTime>

#include <functional>
#include <memory>

class Camera;
class Path;

// What the flight needs of the 3D view.
class FlightView {
public:
    virtual ~FlightView() = default;
    // The camera of the 3D view's display; null while there is no 3D view.
    virtual Camera* camera() = 0;
    // The terrain height under a 2D map position (0 without terrain).
    virtual double terrainHeightAt2D(const P2D& mapPosition) = 0;
    // The terrain height under a position in 3D model coordinates (0 without
    // terrain).
    virtual double terrainHeightAt3D(const P2D& modelPosition) = 0;
    // Reports a moved camera (overview map, camera read-outs).
    virtual void cameraChanged(const Camera& camera) = 0;
    // Redraws the 3D view.
    virtual void updateView() = 0;
};

// The 3D view the program shows (WGlidora::instance()), asked anew on every call.
std::unique_ptr<FlightView> makeGlidoraFlightView();

class FlightManager : public QObject {
    Q_OBJECT
public:
    using Clock = std::function<QTime()>;

    // Created on first use, never destroyed.
    static FlightManager* instance();

    // Replaces the 3D view (null: back to the program's 3D view).
    void setView(std::unique_ptr<FlightView> view);
    // Replaces the clock (empty: back to the wall clock).
    void setClock(Clock clock);

    // Speed in map units per second, base altitude, height above ground and
    // look-back distance of the current settings.
    double speedPerSecond() const { return (speed_ / 100.0 * 59.0 + 1.0) * 20.0; }
    double baseAltitude() const { return (height_ + 30) * 50.0; }
    double heightAboveGround() const { return (height_ + 20) * 10.0; }
    double lookBack() const { return constantHeight_ ? 1900.0 : 1200.0; }

    bool isActive() const { return active_; }
    void setActive(bool on) { active_ = on; }
    // The line flown; null once it has been deleted.
    Path* line() const;
    void setLine(Path* line);
    int speed() const { return speed_; }
    void setSpeed(int value) { speed_ = value; }
    int height() const { return height_; }
    void setHeight(int value) { height_ = value; }
    int minimal() const { return minimal_; }
    void setMinimal(int value) { minimal_ = value; }
    bool constantHeight() const { return constantHeight_; }
    void setConstantHeight(bool on) { constantHeight_ = on; }
    bool endless() const { return endless_; }
    void setEndless(bool on) { endless_ = on; }
    bool isStarted() const { return started_; }
    // The position along the line in 2D map units from its first point.
    double distance() const { return distance_; }
    // The point of the line the camera looks at, in 3D model coordinates.
    P3D linePoint() const { return linePoint_; }
    P3D workEye() const { return workEye_; }

    // With a line set: the position becomes that percentage of its length.
    void setPositionPercent(int percent);

public slots:
    // One step of the flight along the line (the idle loop passes line()).
    void doCameraFlight(Path* line);

signals:
    // The position in whole percent of the line's length.
    void sigSetPosition(int percent);
    // The line has ended (without endless flight).
    void sigDeactivateFlight();

private:
    FlightManager();
    FlightView& view();
    QTime now() const;

    std::unique_ptr<FlightView> view_;
    Clock clock_;
    bool active_ = false;
    int height_ = 23;
    int speed_ = 7;
    int minimal_ = 0;
    GeoObjectGuard line_;
    QTime lastTime_;
    // Kept unrounded: at speed 0 a tick of a mouse flight adds less than one unit.
    double distance_ = 0.0;
    bool started_ = false;
    bool constantHeight_ = false;
    bool endless_ = false;
    P3D workEye_;
    P3D linePoint_;
};
