/*
 * Computes a sphere's point, normal and first and second derivatives in closed form from radius
 * and centre. Each formula shifts v by the same latitude offset as getPoint, so a change to the
 * parametrisation has to be made in all of them together.
 */
#include "geometry/surfaces/SphereSurface.h"

#include <cmath>

namespace {

// The latitude offset: v = kLatitudeOffset is the equator.
constexpr double kLatitudeOffset = 1.570796327;

}  // namespace

SphereSurface::SphereSurface() { useCache = 0; }

SphereSurface::SphereSurface(double r, const P3D& c) : radius(r), centre(c) { useCache = 0; }

SphereSurface::SphereSurface(const SphereSurface& other)
    : ParamSurface(other), radius(other.radius), centre(other.centre) {}

SphereSurface& SphereSurface::operator=(const SphereSurface& other) {
    ParamSurface::operator=(other);
    radius = other.radius;
    centre = other.centre;
    return *this;
}

SphereSurface::~SphereSurface() = default;

P3D SphereSurface::getPoint(const P2D& p) const {
    // For radius 2 about the origin, (0, 0) gives w = -pi/2 and the point (0, 0, -2), while (0,
    // pi/2) gives w = 0 and (2, 0, 0), up to rounding.
    const double w = p.y - kLatitudeOffset;
    return centre + V3D(radius * std::cos(p.x) * std::cos(w), radius * std::sin(p.x) * std::cos(w),
                        radius * std::sin(w));
}

// Taken from the point instead of a cross product of derivatives, because the u derivative shrinks
// to zero at the poles. It needs a radius other than 0 to have a direction.
V3D SphereSurface::getNormalP2D(const P2D& p) const { return (getPoint(p) - centre).getNormalized(); }

V3D SphereSurface::getuDerivation(double u, double v) const {
    const double w = v - kLatitudeOffset;
    return V3D(-radius * std::sin(u) * std::cos(w), radius * std::cos(u) * std::cos(w), 0.0);
}

V3D SphereSurface::getvDerivation(double u, double v) const {
    const double w = v - kLatitudeOffset;
    return V3D(-radius * std::cos(u) * std::sin(w), -radius * std::sin(u) * std::sin(w),
               radius * std::cos(w));
}

V3D SphereSurface::getuuDerivation(double u, double v) const {
    const double w = v - kLatitudeOffset;
    return V3D(-radius * std::cos(u) * std::cos(w), -radius * std::sin(u) * std::cos(w), 0.0);
}

V3D SphereSurface::getvvDerivation(double u, double v) const {
    const double w = v - kLatitudeOffset;
    return V3D(-radius * std::cos(u) * std::cos(w), -radius * std::sin(u) * std::cos(w),
               -radius * std::sin(w));
}

// The u derivative differentiated by v; it vanishes on the equator, where sin(w) is 0.
V3D SphereSurface::getuvDerivation(double u, double v) const {
    const double w = v - kLatitudeOffset;
    return V3D(radius * std::sin(u) * std::sin(w), -radius * std::cos(u) * std::sin(w), 0.0);
}
