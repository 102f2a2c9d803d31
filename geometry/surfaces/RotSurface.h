#pragma once
// Surface of revolution: the profile curve swept about an axis,
// P(u, v) = axisPoint + R(axisDir, v)(C(u) - axisPoint), v in radians.
//
// Every constructor gives the surface its own rectangle domain
// [tStart, tEnd] x [a0, a1] from the profile's parameter interval and the
// angle range ([0, 6.283185306] unless an angle domain is given). The
// profile is not owned and not reference-counted: the caller keeps it alive
// as long as the surface. The derivatives are the numeric ones.

#include "geometry/surfaces/ParamSurface.h"

class Domain1D;
class ParamCurve;

class RotSurface : public ParamSurface {
public:
    // About the axis direction through the origin.
    RotSurface(const V3D& axisDir, ParamCurve* profile);
    // About the z axis.
    explicit RotSurface(ParamCurve* profile);
    RotSurface(const P3D& axisPoint, const V3D& axisDir, ParamCurve* profile);
    RotSurface(const Domain1D& angles, const P3D& axisPoint, const V3D& axisDir, ParamCurve* profile);
    ~RotSurface() override;

    KEX_GEO_TYPE(RotSurface)
    GeoTypeInfo typeInfo() const override { return classTypeInfo(); }
    using ParamSurface::getPoint;
    P3D getPoint(const P2D& p) const override;

    // Sets axis and profile and replaces the domain by the rectangle of the
    // profile's interval and the angle range.
    void set(const Domain1D& angles, const P3D& axisPoint, const V3D& axisDir, ParamCurve* profile);

    ParamCurve* profile = nullptr;
    V3D axisDir;
    P3D axisPoint;

private:
    void buildDomain(double a0, double a1);
};
