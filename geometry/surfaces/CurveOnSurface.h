#pragma once
// The space curve t -> S(c(t)) of a 2D parameter curve c on a parametric
// surface S. A full ParamCurve: polygons, nets, the adaptive parameter
// polygon, derivatives and arc length all work through its point function.
// Neither the surface nor the 2D curve is owned; both must outlive the curve.

#include "geometry/core/Points.h"
#include "geometry/curves/ParamCurve.h"

class ParamCurve2D;
class ParamSurface;

class SurfaceAssociation {
public:
    virtual ~SurfaceAssociation();
    virtual void setParam(const P2D& p) {
        param = p;
        paramSet = 1;
    }

    ParamSurface* surface = nullptr;
    P2D param;
    int paramSet = 0;
};

class Curve2DAssociation {
public:
    virtual ~Curve2DAssociation();
    virtual void setValue(double x) { value = x; }

    ParamCurve2D* curve2D = nullptr;
    double value = 0.0;
};

class CurveOnSurface : public ParamCurve, public SurfaceAssociation, public Curve2DAssociation {
public:
    CurveOnSurface() = default;
    ~CurveOnSurface() override;

    KEX_GEO_TYPE(CurveOnSurface)
    GeoTypeInfo typeInfo() const override { return classTypeInfo(); }
    // The surface point at the 2D curve's point; (0, 0, 0) while either is
    // missing.
    P3D getPoint(double t) const override;
};
