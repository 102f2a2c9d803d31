/*
 * Evaluates a surface of revolution by taking the profile point at parameter p.x and turning it
 * about the axis by the angle p.y. The constructors and set() store profile and axis, then call
 * buildDomain, which reads the profile's interval, so the profile has to be in place before that
 * call.
 */
#include "geometry/surfaces/RotSurface.h"

#include "geometry/core/Trans.h"
#include "geometry/curves/Domain1D.h"
#include "geometry/curves/ParamCurve.h"
#include "geometry/triangulation/Domain2D.h"

namespace {

// Upper end of the default angle range (slightly below 2 pi).
constexpr double kFullTurn = 6.283185306;

}  // namespace

RotSurface::RotSurface(const V3D& dir, ParamCurve* curve)
    : profile(curve), axisDir(dir), axisPoint(0.0, 0.0, 0.0) {
    buildDomain(0.0, kFullTurn);
}

RotSurface::RotSurface(ParamCurve* curve) : profile(curve), axisDir(0.0, 0.0, 1.0), axisPoint(0.0, 0.0, 0.0) {
    buildDomain(0.0, kFullTurn);
}

RotSurface::RotSurface(const P3D& point, const V3D& dir, ParamCurve* curve)
    : profile(curve), axisDir(dir), axisPoint(point) {
    buildDomain(0.0, kFullTurn);
}

RotSurface::RotSurface(const Domain1D& angles, const P3D& point, const V3D& dir, ParamCurve* curve)
    : profile(curve), axisDir(dir), axisPoint(point) {
    buildDomain(angles.start, angles.end);
}

RotSurface::~RotSurface() = default;

void RotSurface::set(const Domain1D& angles, const P3D& point, const V3D& dir, ParamCurve* curve) {
    profile = curve;
    axisPoint = point;
    axisDir = dir;
    buildDomain(angles.start, angles.end);
}

void RotSurface::buildDomain(double a0, double a1) {
    double t0 = 0.0, t1 = 0.0;
    // Without a profile the u interval stays [0, 0], and getPoint then answers with the origin.
    if (profile) profile->getParams(t0, t1);
    setDomain(new RectangleDomain2D(P2D(t0, a0), P2D(t1, a1)));
}

P3D RotSurface::getPoint(const P2D& p) const {
    if (!profile) return P3D(0.0, 0.0, 0.0);
    // translation(+axisPoint) . rotation(axisDir, v) . translation(-axisPoint),
    // applied as its three steps (an axis shorter than 1e-6 rotates nothing).
    const Trans rotation(TRANS_ROTATION, axisDir, p.y);
    const P3D origin(0.0, 0.0, 0.0);
    // The rotation turns about the origin, hence the shift by axisPoint. With axisPoint (1, 0, 0),
    // a z axis and angle pi, the profile point (3, 0, 0) becomes (2, 0, 0), then (-2, 0, 0), and
    // ends at (-1, 0, 0).
    const P3D relative = origin + (profile->getPoint(p.x) - axisPoint);
    return axisPoint + (rotation * relative - origin);
}
