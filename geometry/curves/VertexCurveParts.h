#pragma once
// What the 3D and the 2D control-point curves share: the held control
// polygon with its scratch array of points, the held knot vector, and the
// derivatives of a rational curve's quotient p / w. Internal to the curves;
// templates over the polygon (Poly) and the homogeneous point type (H).

#include "geometry/core/RefCounter.h"
#include "geometry/curves/CurvePolygons.h"
#include "geometry/curves/Knots1D.h"

#include <cstddef>

namespace curve_detail {

// A fresh zeroed scratch array of as many points as the polygon holds (none
// for an empty or missing polygon).
template <typename H, typename Poly>
void allocateScratch(H*& work, int& workSize, const Poly* polygon) {
    delete[] work;
    work = nullptr;
    workSize = polygonCount(polygon);
    if (workSize > 0) work = new H[size_t(workSize)]();
}

// Holds the new polygon and gives back the old one.
template <typename Poly>
void replacePolygon(Poly*& held, Poly* polygon) {
    if (polygon == held) return;
    holdPolygon(polygon);
    releasePolygon(held);
    held = polygon;
}

// Control point i, or the given point outside the polygon.
template <typename H, typename Poly>
H controlPointOr(const Poly* polygon, int i, const H& outside) {
    if (i < 0 || i >= polygonCount(polygon)) return outside;
    return polygonGet(polygon, i);
}

// Takes a reference to the new knot vector and gives back the old one.
inline void replaceKnots(Knots1D*& held, Knots1D* knots) {
    if (knots == held) return;
    RefCounter_addRef(knots);
    RefCounter_releaseAndDelete(held);
    held = knots;
}

// Knot i; 0 without a vector or for an index outside it.
inline double knotOr0(const Knots1D* knots, int i) {
    if (!knots || i < 0 || i >= knots->getSize()) return 0.0;
    return knots->getKnot(i);
}

inline int knotCountOf(const Knots1D* knots) { return knots ? knots->getSize() : 0; }

// One coordinate of the first derivative of pc / w, from the coordinate pc,
// the weight w and their derivatives dc and dw.
inline double quotientFirst(double pc, double w, double dc, double dw) {
    return (dc * w - pc * dw) / (w * w);
}

// One coordinate of the second derivative of pc / w, with the second
// derivatives sc and sw as well.
inline double quotientSecond(double pc, double w, double dc, double dw, double sc, double sw) {
    return (w * w * sc - sw * w * pc - 2 * dw * w * dc + 2 * dw * dw * pc) / (w * w * w);
}

}  // namespace curve_detail
