#pragma once
// What the 3D and the 2D curve roots share beyond the numerics: the counted
// reference to the parameter domain with the tags that travel with it, and
// the sampling of point arrays over the domain. Internal to the curves;
// templates over the curve class (C) and the point type (P).

#include "geometry/core/KexError.h"
#include "geometry/core/RefCounter.h"
#include "geometry/curves/CurveNumerics.h"
#include "geometry/curves/Domain1D.h"

#include <cmath>
#include <new>

namespace curve_detail {

// Takes over the other curve's domain (one more reference, the old one given
// back) and its tags; the caller excludes self-assignment.
template <typename C>
void assignCurveRoot(C& self, const C& other) {
    Domain1D* old = self.domain;
    self.domain = other.domain;
    RefCounter_addRef(self.domain);
    RefCounter_releaseAndDelete(old);
    self.tag1 = other.tag1;
    self.tag2 = other.tag2;
    self.tag3 = other.tag3;
    self.tag4 = other.tag4;
}

// Replaces the held domain: a reference to the new one, the old one given back.
inline void replaceDomain(Domain1D*& domain, Domain1D* d) {
    if (d == domain) return;
    RefCounter_releaseAndDelete(domain);
    domain = d;
    RefCounter_addRef(domain);
}

// The domain's interval, [0, 0] without a domain.
inline void domainParams(const Domain1D* domain, double& start, double& end) {
    start = domain ? domain->start : 0.0;
    end = domain ? domain->end : 0.0;
}

// A new array of count points, or a report and null.
template <typename P>
P* newPointArray(int count, const char* where) {
    P* points = new (std::nothrow) P[size_t(count)];
    if (!points) KexError(7, where, "Out of memory");
    return points;
}

// n points of f from start to end, both included; without a domain or with
// n below 2 a report and null.
template <typename P, typename F>
P* samplePoints(const Domain1D* domain, int n, F f, const char* where) {
    if (!domain) {
        KexError(4, where, "Parameters not set");
        return nullptr;
    }
    int count = 0;
    if (n < 2 || !checkSampleCount(n, count, where, false)) {
        KexError(4, where, "At least two points needed");
        return nullptr;
    }
    P* points = newPointArray<P>(count, where);
    if (!points) return nullptr;
    const double s = domain->start, e = domain->end;
    for (int i = 0; i < count; ++i) points[i] = f(s + i * (e - s) / (count - 1));
    return points;
}

// Points of f at start, start + h, ... strictly before the end (h = |step|
// towards the end); without a domain, for a step that is not positive and
// finite or one that leaves no point a report and null.
template <typename P, typename F>
P* samplePointsByStep(const Domain1D* domain, double step, F f, const char* where) {
    if (!domain) {
        KexError(4, where, "Parameters not set");
        return nullptr;
    }
    const double s = domain->start, e = domain->end;
    if (!(step > 0.0) || !std::isfinite(step)) {
        KexError(4, where, "Illegal step");
        return nullptr;
    }
    const double h = s > e ? -step : step;
    int count = 0;
    if (!checkSampleCount(std::trunc((e - s) / h) - 1.0, count, where, false)) return nullptr;
    P* points = newPointArray<P>(count, where);
    if (!points) return nullptr;
    for (int i = 0; i < count; ++i) points[i] = f(s + i * h);
    return points;
}

// Largest norm of the second derivative (sec) over an even net of
// |end - start| * density + 0.5 parameters (at most maxSamples).
template <typename S>
double maxSecondDerivativeNorm(double s, double e, int density, int maxSamples, S sec) {
    const double d = e - s;
    double kd = std::trunc(std::fabs(d * density + 0.5));
    if (kd > maxSamples) kd = maxSamples;
    const int k = int(kd);
    double maxNorm2 = 0.0;
    for (int i = 0; i < k; ++i) {
        const auto v = sec(s + i * d / k);
        const double n2 = dot(v, v);
        if (n2 > maxNorm2) maxNorm2 = n2;
    }
    return std::sqrt(maxNorm2);
}

}  // namespace curve_detail
