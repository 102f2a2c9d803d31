#pragma once
// A sphere with analytic point, normal and derivatives. With the parameter
// rectangle [0, 2pi] x [0, pi], u is the longitude about the z axis and v
// runs from the lowest point (v = 0) to the highest (v = pi). The parameters
// are used as given: no parameter mapping and no domain test.

#include "geometry/surfaces/ParamSurface.h"

class SphereSurface : public ParamSurface {
public:
    // Radius 0 at the origin. Neither constructor creates a domain; useCache
    // is cleared (the derivatives are analytic).
    SphereSurface();
    SphereSurface(double radius, const P3D& centre);
    SphereSurface(const SphereSurface& other);
    SphereSurface& operator=(const SphereSurface& other);
    ~SphereSurface() override;

    KEX_GEO_TYPE(SphereSurface)
    GeoTypeInfo typeInfo() const override { return classTypeInfo(); }
    using ParamSurface::getNormalP2D;
    using ParamSurface::getPoint;
    using ParamSurface::getuDerivation;
    using ParamSurface::getvDerivation;
    // Unit vector from the centre to the point.
    V3D getNormalP2D(const P2D& p) const override;
    P3D getPoint(const P2D& p) const override;
    V3D getuDerivation(double u, double v) const override;
    V3D getvDerivation(double u, double v) const override;
    V3D getvvDerivation(double u, double v) const override;
    V3D getuuDerivation(double u, double v) const override;
    V3D getuvDerivation(double u, double v) const override;

    double radius = 0.0;
    P3D centre;
};
