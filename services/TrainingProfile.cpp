/*
 * Thins a height profile to a course with a limited number of points. The heights are smoothed in
 * place first, then the profile is treated as a curve and approximated repeatedly with changing
 * tolerances, and the best approximation becomes the result whose climbs are measured. The
 * sampling density is a static of ParamCurve2D, so two calls must not run at the same time.
 */
#include "services/TrainingProfile.h"

#include "geometry/core/NumberText.h"
#include "geometry/curves/PolygonalLine2D.h"
#include "geometry/meshes/Mesh1D.h"
#include "geometry/meshes/Mesh2D.h"

#include <cstdio>
#include <memory>
#include <vector>

namespace {

// The curve approximation's sampling density for the time of one call.
class NetDensity {
public:
    // The destructor restores the old density on every way out of the caller, early returns
    // included.
    explicit NetDensity(int density) : old_(ParamCurve2D::netDensity) { ParamCurve2D::netDensity = density; }
    ~NetDensity() { ParamCurve2D::netDensity = old_; }
    NetDensity(const NetDensity&) = delete;
    NetDensity& operator=(const NetDensity&) = delete;

private:
    int old_;
};

int points(const Polygon1D* p) { return p ? p->vertexCount() : 0; }

}  // namespace

// Near the ends the window is shifted, not shortened: with 10 vertices and a window of 4, vertex 0
// averages 0 to 3, vertex 5 averages 3 to 6 and vertex 9 averages 6 to 9. The heights are copied
// first, since setVertex() overwrites values that later averages still need.
void smoothProfileHeights(Polygon2D& profile, int window)
{
    const int n = profile.vertexCount();
    if (window < 1 || window >= n) return;
    std::vector<double> heights(static_cast<size_t>(n));
    for (int k = 0; k < n; ++k) heights[static_cast<size_t>(k)] = profile.getVertex(k).y;
    for (int k = 0; k < n; ++k) {
        int start = k - window / 2;
        if (start < 0) start = 0;
        if (start > n - window) start = n - window;
        double sum = 0.0;
        for (int i = start; i < start + window; ++i) sum += heights[static_cast<size_t>(i)];
        const P2D p = profile.getVertex(k);
        profile.setVertex(k, P2D(p.x, sum / window));
    }
}

Mesh2D* profileSimplifyForTraining(Polygon2D* profile, float& maxSlope, int mode, int wantedCount, float,
                                   int window)
{
    maxSlope = 0.0f;
    if (!profile || mode != 1 || profile->vertexCount() < 2) return nullptr;
    smoothProfileHeights(*profile, window);

    PolygonalLine2D curve(*profile);  // over its own domain [0, 1]
    const NetDensity density(10000);
    auto tolerance = static_cast<float>(0.001 * profile->polylineLength());

    std::unique_ptr<Polygon1D> best(curve.getApproxPolygon(tolerance));
    // A zero-length profile has no positive tolerance to search with.
    if (!best) return nullptr;
    // Doubles the tolerance until at most wantedCount points are left.
    while (points(best.get()) > wantedCount) {
        tolerance = tolerance / 0.5f;
        best.reset(curve.getApproxPolygon(tolerance));
        if (!best) return nullptr;
    }

    std::fputs("\n", stdout);
    float factor = 0.9f;
    int tries = 1;
    std::unique_ptr<Polygon1D> candidate;
    // Works up from below: a candidate with fewer points than wanted becomes best and shrinks the
    // factor, so the steps grow. A tolerance of 8 goes to 7.2, then with factor 0.81 to 5.83. The
    // search ends at a tolerance of 1e-6 or after 250 tries.
    do {
        if (points(best.get()) == wantedCount || !(tolerance > 1e-6f)) break;
        if (points(best.get()) > wantedCount)
            tolerance = tolerance / factor;
        else
            tolerance = tolerance * factor;
        candidate.reset(curve.getApproxPolygon(tolerance));
        if (candidate && points(candidate.get()) < wantedCount) {
            best = std::make_unique<Polygon1D>(*candidate);
            factor = factor * 0.9f;
        }
        ++tries;
        kex::num::fprintC(stdout, "Try: %3d, eps: %3.5f, factor: %3.5f, cur number: %d\n", tries,
                          static_cast<double>(tolerance), static_cast<double>(factor), points(best.get()));
    } while (tries <= 250);

    Polygon2D* result = curve.getNet(*best);
    if (result) {
        for (int i = 1; i < result->vertexCount(); ++i) {
            const P2D a = result->getVertex(i - 1), b = result->getVertex(i);
            // Vertices at the same distance would divide by zero. 10 m up over 200 m gives 5
            // percent.
            if (!(b.x > a.x)) continue;
            const auto slope = static_cast<float>((b.y - a.y) / (b.x - a.x) * 100.0);
            if (slope > maxSlope) maxSlope = slope;
        }
    }
    kex::num::fprintC(stdout, "\nMaximum Slope: %2.1f percent \n", static_cast<double>(maxSlope));
    std::fflush(stdout);
    return result;
}
