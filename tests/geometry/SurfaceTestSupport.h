#pragma once
// Small surfaces for the surface tests: a surface given by a lambda over its
// own rectangle domain, so that every numeric path of ParamSurface runs on a
// function with known derivatives.

#include "geometry/surfaces/ParamSurface.h"
#include "geometry/triangulation/Domain2D.h"

#include <functional>
#include <utility>

namespace test {

class FunctionSurface : public ParamSurface {
public:
    using Function = std::function<P3D(double, double)>;

    // The surface holds the new rectangle domain (lo, hi) as its own.
    FunctionSurface(const P2D& lo, const P2D& hi, Function f)
        : ParamSurface(new RectangleDomain2D(lo, hi)), fn(std::move(f)) {}

    using ParamSurface::getPoint;
    P3D getPoint(const P2D& p) const override { return fn(p.x, p.y); }

    Function fn;
};

}  // namespace test
