/*
 * Maps points linearly from one box to another, one axis at a time; the in-place 2D form goes
 * through the by-value one, so both agree.
 */
#include "geometry/core/BoxMapping.h"

namespace {
// With s from 0 to 10 and t from 100 to 200, v = 5 gives 150 and v = 12 gives 220.
inline double mapAxis(double v, double s0, double s1, double t0, double t1) {
    return t0 + (v - s0) / (s1 - s0) * (t1 - t0);
}
}  // namespace

P2D mapBoxToBox2D(P2D p, BBox2D source, BBox2D target) {
    return P2D(mapAxis(p.x, source.min.x, source.max.x, target.min.x, target.max.x),
               mapAxis(p.y, source.min.y, source.max.y, target.min.y, target.max.y));
}

void mapBoxToBox2D(double& x, double& y, const BBox2D& source, const BBox2D& target) {
    const P2D r = mapBoxToBox2D(P2D(x, y), source, target);
    x = r.x;
    y = r.y;
}

P3D mapBoxToBox3D(P3D p, const BBox3D& source, const BBox3D& target) {
    return P3D(mapAxis(p.x, source.min.x, source.max.x, target.min.x, target.max.x),
               mapAxis(p.y, source.min.y, source.max.y, target.min.y, target.max.y),
               mapAxis(p.z, source.min.z, source.max.z, target.min.z, target.max.z));
}
