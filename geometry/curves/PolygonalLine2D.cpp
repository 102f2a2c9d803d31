/*
 * Implements a polyline whose vertices are spaced by chord length on the parameter axis. The
 * polygon is the source of truth, and the parameter array and total length are derived from it by
 * updateParameters, which the constructors, read and normalize call themselves. Evaluation
 * searches that array for the segment and interpolates in it, so after setVertex it works with old
 * parameters until updateParameters runs.
 */
#include "geometry/curves/PolygonalLine2D.h"

#include "geometry/core/NumberText.h"
#include "geometry/curves/Domain1D.h"

#include <istream>
#include <ostream>
#include <string>

namespace {
// A domain [0, 1] held by one curve alone.
Domain1D* ownUnitDomain() { return new Domain1D(0.0, 1.0); }
}  // namespace

PolygonalLine2D::PolygonalLine2D(int n) : polygon(n, 1) {
    // Assigned directly, so the creation reference becomes the curve's own and the base destructor
    // gives it back; an extra reference here would leak the domain.
    domain = ownUnitDomain();
    updateParameters();
}

PolygonalLine2D::PolygonalLine2D(const Polygon2D& p) {
    polygon = p;
    domain = ownUnitDomain();
    updateParameters();
}

PolygonalLine2D::~PolygonalLine2D() { delete[] params; }

int PolygonalLine2D::getVertexCount() const { return polygon.vertexCount(); }

void PolygonalLine2D::setVertex(int i, const P2D& p) { polygon.setVertex(i, p); }

P2D PolygonalLine2D::getVertex(int i) const { return polygon.getVertex(i); }

P2D PolygonalLine2D::getStartPoint() const { return getVertex(0); }

P2D PolygonalLine2D::getEndPoint() const { return getVertex(getVertexCount() - 1); }

// Sums the chord lengths, then divides by the total. Vertices (0, 0), (3, 4), (3, 19) have chords
// 5 and 15 and get the parameters 0, 0.25 and 1. Coinciding neighbours share one parameter.
double PolygonalLine2D::updateParameters() {
    const int n = getVertexCount();
    delete[] params;
    params = n > 0 ? new double[size_t(n)]() : nullptr;
    paramCount = n;
    double running = 0.0;
    for (int i = 1; i < n; ++i) {
        const P2D a = getVertex(i - 1), b = getVertex(i);
        if (!(a == b)) running += distance(a, b);
        params[i] = running;
    }
    length = running;
    if (length > 0.0)
        for (int i = 1; i < n; ++i) params[i] /= length;
    return length;
}

P2D PolygonalLine2D::getPoint(double u) const {
    const int n = paramCount < getVertexCount() ? paramCount : getVertexCount();
    if (n <= 0) return P2D(0.0, 0.0);
    if (n == 1) return getVertex(0);
    double s = 0.0, e = 0.0;
    getParams(s, e);
    const double t = u / (e - s);
    // Finds the first vertex whose parameter reaches t; the segment starts one vertex earlier.
    // With parameters 0, 0.25, 1 and t = 0.625 that is vertex 2, so j = 1 and g = 0.375 / 0.75 =
    // 0.5.
    int i = 0;
    while (i < n - 1 && params[i] < t) ++i;
    int j = i - 1 > 0 ? i - 1 : 0;
    if (j > n - 2) j = n - 2;
    const double span = params[j + 1] - params[j];
    // The span is zero when the two vertices coincide, for example the first pair at t = 0;
    // dividing by it would give no usable point.
    if (!(span > 0.0)) return getVertex(j);
    const double g = (t - params[j]) / span;
    return AffinComb(getVertex(j + 1), g, getVertex(j));
}

BBox2D PolygonalLine2D::getBoundingBox2D() const {
    BBox2D box;
    for (int i = 0; i < getVertexCount(); ++i) box.add(getVertex(i));
    return box;
}

void PolygonalLine2D::write(std::ostream& os) const {
    kex::num::ClassicStream classic(os);
    os << "PolygonalLine2D\n";
    polygon.write(os);
    os << "\n";
}

int PolygonalLine2D::read(std::istream& is) {
    kex::num::ClassicStream classic(is);
    std::string word;
    if (!(is >> word) || word != "PolygonalLine2D") return 0;
    // Parsed into a local, so a rejected text leaves the present polygon and parameters in place.
    Polygon2D read(is);
    if (is.fail() || read.vertexCount() < 2) return 0;
    polygon = read;
    updateParameters();
    return 1;
}

void PolygonalLine2D::normalize(double ox, double oy, double scale) {
    const V2D o(ox, oy);
    for (int i = 0; i < getVertexCount(); ++i) setVertex(i, (getVertex(i) - o) / scale);
    // The scaling keeps the chord ratios, but the stored total length has changed.
    updateParameters();
}
