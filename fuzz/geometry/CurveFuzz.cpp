// The text forms of the planar curves (line, circle, B-spline with its knot
// vector and control polygon, polyline), each followed by its parameter
// domain, as the curve block of a domain file lists them.
#include "fuzz/support/Fuzz.h"

#include "geometry/curves/Domain1D.h"
#include "geometry/curves/Knots1D.h"
#include "geometry/curves/ParamCurve2D.h"
#include "geometry/curves/PolygonalLine2D.h"
#include "geometry/curves/VertexCurve2D.h"
#include "geometry/meshes/Mesh2D.h"
#include "geometry/meshes/Mesh3D.h"

#include <memory>
#include <sstream>
#include <vector>

namespace {

// Curves are reference counted, so the smart pointer gives back its one reference instead of
// calling delete; other holders of the same curve keep it alive.
struct Releaser {
    void operator()(ParamCurve2D* c) const { RefCounter_releaseAndDelete(c); }
};
using CurvePtr = std::unique_ptr<ParamCurve2D, Releaser>;

// The parameter domain is taken from the first and last knot, so the knot vector must not be
// empty.
CurvePtr bspline(const std::vector<P3D>& points, const std::vector<double>& knots, int rational) {
    auto* d = new Domain1D(knots.front(), knots.back());
    auto* k = new Knots1D(int(knots.size()));
    for (size_t i = 0; i < knots.size(); ++i) k->setKnot(int(i), knots[i]);
    auto* p = new Polygon3D(int(points.size()), 1);
    for (size_t i = 0; i < points.size(); ++i) p->setVertex(int(i), points[i]);
    CurvePtr curve(new BSplineCurve2D(d, k, p, rational));
    // The curve goes on using all three parts after this, so only the creator's references are
    // dropped here.
    RefCounter_release(d);
    RefCounter_release(k);
    RefCounter_release(p);
    return curve;
}

// Curve first, then domain: the target reads them back in this order.
std::string text(const ParamCurve2D& curve, double start, double end) {
    std::ostringstream os;
    os.imbue(std::locale::classic());
    curve.write(os);
    Domain1D(start, end).write(os);
    return os.str();
}

}  // namespace

GLIDORA_FUZZ_SEEDS(seeds) {
    const std::string line = text(ParamLine2D(P2D(0.5, 0.25), P2D(1.75, 0)), 0, 1);
    const std::string circle = text(Circle2D(1.5, 2.5, 0.125), 0.5, 2.5);
    const std::string arch =
        text(*bspline({P3D(0, 0, 1), P3D(1, 1, 1), P3D(2, 0, 1)}, {0, 0, 0, 1, 1, 1}, 0), 0, 1);
    // The third coordinate is the weight and x and y are already multiplied by it: 0.7071 / 0.7071
    // puts the middle control point at (1, 1), which gives a quarter of the unit circle.
    const std::string quarter = text(
        *bspline(
            {P3D(1, 0, 1), P3D(0.7071067811865476, 0.7071067811865476, 0.7071067811865476), P3D(0, 1, 1)},
            {0, 0, 0, 1, 1, 1}, 1),
        0, 1);
    Polygon2D square(4, 0);
    square.setVertex(0, 0, 0);
    square.setVertex(1, 2, 0);
    square.setVertex(2, 2, 2);
    square.setVertex(3, 0, 2);
    // The closed square has four edges, hence a domain from 0 to 4.
    const std::string polyline = text(PolygonalLine2D(square), 0, 4);
    seeds.add("line.txt", line);
    seeds.add("circle.txt", circle);
    seeds.add("bspline.txt", arch);
    seeds.add("bspline_rational.txt", quarter);
    seeds.add("polyline.txt", polyline);
    // Five curves in a row take the target's loop past its first round.
    seeds.add("all.txt", line + circle + arch + quarter + polyline);
}

GLIDORA_FUZZ_TARGET(data, size) {
    std::istringstream is(std::string(reinterpret_cast<const char*>(data), size));
    is.imbue(std::locale::classic());
    // Read as the domain's curve block does: curves until one fails.
    for (int i = 0; i < 64; ++i) {
        CurvePtr curve(ParamCurve2D::readCurve(is));
        if (!curve) break;
        auto* domain = new Domain1D();
        domain->read(is);
        curve->setParams(domain);
        // Released before the stream is checked, so leaving the loop on a failed domain read leaks
        // nothing.
        RefCounter_release(domain);
        if (is.fail()) break;
        // The results are dropped; the calls only run the evaluation on whatever values were read.
        curve->getStartPoint();
        curve->getEndPoint();
        curve->getBoundingBox2D();
        std::ostringstream os;
        curve->write(os);
    }
}
