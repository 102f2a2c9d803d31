/*
 * Evaluates the composed curve by taking the 2D curve's point at t first and then the surface
 * point at those parameters.
 */
#include "geometry/surfaces/CurveOnSurface.h"

#include "geometry/curves/ParamCurve2D.h"
#include "geometry/surfaces/ParamSurface.h"

SurfaceAssociation::~SurfaceAssociation() = default;

Curve2DAssociation::~Curve2DAssociation() = default;

CurveOnSurface::~CurveOnSurface() = default;

P3D CurveOnSurface::getPoint(double t) const {
    if (!surface || !curve2D) return P3D(0.0, 0.0, 0.0);
    return surface->getPoint(curve2D->getPoint(t));
}
