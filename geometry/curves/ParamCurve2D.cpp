/*
 * Evaluates planar curves over a parameter interval: a base class that derives sampling,
 * derivatives, arc length and file access from a few virtual hooks, and the straight segment and
 * full circle that supply them. The sampling, derivative and length methods hand getPoint or
 * getSecondDerivation to shared templates as a lambda, so an override in a subclass is picked up.
 * The file forms of write and read wrap the virtual stream forms in the same way. The domain is
 * reference counted and can be shared between curves, so a change made inside it reaches its other
 * holders.
 */
#include "geometry/curves/ParamCurve2D.h"

#include "geometry/core/AtomicFile.h"
#include "geometry/core/KexError.h"
#include "geometry/core/NumberText.h"
#include "geometry/curves/CurveNumerics.h"
#include "geometry/curves/CurveRoot.h"
#include "geometry/curves/Domain1D.h"
#include "geometry/curves/ParamCurve.h"

#include <cmath>
#include <fstream>
#include <istream>
#include <new>
#include <ostream>
#include <sstream>
#include <string>

using namespace curve_detail;

// Writable and shared by the whole process, so a change affects each curve that uses the base
// getParamStep. Zero or a negative value counts there as 1.
int ParamCurve2D::netDensity = 10;

CurveWithBorder2D::~CurveWithBorder2D() = default;

ParamCurve2D::ParamCurve2D(Domain1D* d) : domain(d) { RefCounter_addRef(domain); }

// The copy starts with a reference count of its own instead of the source's. Its domain is already
// null from the member initialiser, so the helper shared with assignment finds a defined pointer.
ParamCurve2D::ParamCurve2D(const ParamCurve2D& other) : CurveWithBorder2D(), RefCounter() {
    assignCurveRoot(*this, other);
}

ParamCurve2D& ParamCurve2D::operator=(const ParamCurve2D& other) {
    if (this != &other) assignCurveRoot(*this, other);
    return *this;
}

ParamCurve2D::~ParamCurve2D() { RefCounter_releaseAndDelete(domain); }

void ParamCurve2D::setParams(Domain1D* d) { replaceDomain(domain, d); }

void ParamCurve2D::getParams(double& start, double& end) const { domainParams(domain, start, end); }

// Goes through the virtual getPoint, so a subclass gets its end points from its evaluation alone.
// Without a domain there is no parameter to evaluate and the origin is returned.
P2D ParamCurve2D::getStartPoint() const { return domain ? getPoint(domain->start) : P2D(0.0, 0.0); }

P2D ParamCurve2D::getEndPoint() const { return domain ? getPoint(domain->end) : P2D(0.0, 0.0); }

P2D ParamCurve2D::getPoint(double) const {
    KexError(4, "ParamCurve2D::getPoint", "tried to call unimplemented getPoint");
    return P2D(0.0, 0.0);
}

P2D* ParamCurve2D::getPoly(int n) const {
    return samplePoints<P2D>(
        domain, n, [this](double v) { return getPoint(v); }, "ParamCurve2D::getPoly");
}

P2D* ParamCurve2D::getPoly(double step) const {
    return samplePointsByStep<P2D>(
        domain, step, [this](double v) { return getPoint(v); }, "ParamCurve2D::getPoly");
}

// Turns the largest sampled second derivative m into a step. A chord over a step h strays from the
// curve by about h * h * m / 8 at most, which solved for h gives sqrt(8 * tolerance / m): m = 2
// and a tolerance of 0.01 give 0.2.
double ParamCurve2D::getParamStep(double tolerance, double& step) const {
    double s = 0.0, e = 0.0;
    getParams(s, e);
    const int N = netDensity > 0 ? netDensity : 1;
    const double m = maxSecondDerivativeNorm(s, e, N, kMaxCurveSamples,
                                             [this](double v) { return getSecondDerivation(v); });
    // For a nearly straight curve the quotient would grow without bound or divide by zero, so a
    // huge step stands for "no limit". It can be far longer than the domain.
    step = m < 1e-6 ? 1e30 : std::sqrt(8.0 * tolerance / m);
    // The lower limit wins over the tolerance: with a density of 10, a computed step of 0.02 is
    // raised to 0.1.
    if (1.0 / N > step) step = 1.0 / N;
    return m;
}

double ParamCurve2D::getArcLength(double u) const {
    if (!domain) return 0.0;
    return arcLength(*domain, u, [this](double v) { return getPoint(v); });
}

V2D ParamCurve2D::getDerivation(double u) const {
    if (!domain) return V2D();
    return numericDerivative<V2D>(
        *domain, u, 1, [this](double v) { return getPoint(v); }, "ParamCurve:getuDerivation",
        "ParamCurve::getuDerivation");
}

V2D ParamCurve2D::getSecondDerivation(double u) const {
    if (!domain) return V2D();
    return numericDerivative<V2D>(
        *domain, u, 2, [this](double v) { return getPoint(v); }, "ParamCurve:getuDerivation",
        "ParamCurve::getuDerivation");
}

// Differentiates getSecondDerivation rather than the points, so a subclass with an exact second
// derivative improves this result without overriding it.
V2D ParamCurve2D::getThirdDerivation(double u) const {
    if (!domain) return V2D();
    return numericThirdDerivative<V2D>(*domain, u, [this](double v) { return getSecondDerivation(v); });
}

double ParamCurve2D::getCurvature(double u) const {
    const double l1 = getDerivation(u).length();
    return getSecondDerivation(u).length() / (l1 * l1 * l1);
}

BBox2D ParamCurve2D::getBoundingBox2D() const {
    KexError(4, "ParamCurve2D::getBoundingBox2D()", "-> pure virtual");
    return BBox2D();
}

void ParamCurve2D::write(std::ostream&) const {}

int ParamCurve2D::read(std::istream&) { return 0; }

void ParamCurve2D::normalize(double, double, double) {}

int ParamCurve2D::write(const char* fileName) const {
    // Written beside the target and renamed over it when complete, so a
    // failed save leaves the old file as it was.
    AtomicFile out(fileName);
    if (!fileName || !out.file()) {
        KexError(4, "ParamCurve2D::write", "file not created ");
        return 0;
    }
    // The text is built in memory because the target is a C file handle, not a stream. The stream
    // overload is virtual, so the subclass's own text is saved.
    std::ostringstream text;
    write(text);
    const std::string bytes = text.str();
    // The commit is tried only after the whole text was accepted; a short write skips it.
    if (std::fwrite(bytes.data(), 1, bytes.size(), out.file()) != bytes.size() || !out.commit()) {
        KexError(4, "ParamCurve2D::write", "file not created ");
        return 0;
    }
    return 1;
}

int ParamCurve2D::read(const char* fileName) {
    // A null name must not reach the stream constructor, so an empty one takes its place.
    std::ifstream is(fileName ? fileName : "");
    if (!is) {
        KexError(4, "ParamCurve2D::read", "file not found");
        return 0;
    }
    return read(is);
}

// ------------------------------------------------------------------ ParamLine2D

namespace {

// Reads one word and compares it with the keyword; false at the end of the
// stream or for any other word.
bool readKeyword(std::istream& is, const char* keyword) {
    std::string word;
    if (!(is >> word)) return false;
    return word == keyword;
}

}  // namespace

ParamLine2D::ParamLine2D(const P2D& start, const P2D& end)
    : ParamCurve2D(new Domain1D(0.0, 1.0)), startPoint(start), endPoint(end) {
    // The domain was created for this curve alone: drop the construction
    // reference so that the curve's release deletes it.
    RefCounter_release(domain);
}

ParamLine2D::~ParamLine2D() = default;

P2D ParamLine2D::getPoint(double u) const {
    double s = 0.0, e = 0.0;
    getParams(s, e);
    const double t = u / (e - s);
    return AffinComb(endPoint, t, startPoint);
}

// A segment has no second derivative, hence the bound 0. Callers must give step a value
// beforehand, as it is not touched here.
double ParamLine2D::getParamStep(double, double&) const { return 0.0; }

BBox2D ParamLine2D::getBoundingBox2D() const { return BBox2D(startPoint, endPoint); }

// The domain is not part of the text, so read restores the two points and leaves the parameter
// interval as it is.
void ParamLine2D::write(std::ostream& os) const {
    kex::num::ClassicStream classic(os);
    os << "ParamLine2D\n" << startPoint << " " << endPoint << "\n";
}

int ParamLine2D::read(std::istream& is) {
    kex::num::ClassicStream classic(is);
    if (!readKeyword(is, "ParamLine2D")) return 0;
    // Reading into locals keeps the line unchanged when the second point is missing or malformed.
    // The stream is not rewound here.
    P2D a, b;
    if (!(is >> a >> b)) return 0;
    startPoint = a;
    endPoint = b;
    return 1;
}

void ParamLine2D::normalize(double ox, double oy, double scale) {
    const V2D o(ox, oy);
    startPoint = (startPoint - o) / scale;
    endPoint = (endPoint - o) / scale;
}

// ------------------------------------------------------------------ Circle2D

Domain1D* Circle2D::angleDomain() {
    // Created once and held by this function for the life of the process, so
    // that no circle's release deletes it.
    static Domain1D* shared = [] {
        // The end is 2 pi rounded up in the eleventh decimal, so the end point misses the start
        // point by roughly 4e-13 of the radius. Compare the two with a tolerance.
        Domain1D* d = new Domain1D(0.0, 6.28318530718);
        RefCounter_addRef(d);
        return d;
    }();
    return shared;
}

Circle2D::Circle2D() : ParamCurve2D(angleDomain()) {}

// The base takes one more reference to the shared domain. To give a single circle another
// interval, replace its domain through setParams; editing the domain in place would alter the
// other circles too.
Circle2D::Circle2D(double x, double y, double r) : ParamCurve2D(angleDomain()), center(x, y), radius(r) {}

Circle2D::~Circle2D() = default;

P2D Circle2D::getPoint(double angle) const {
    return P2D(center.x + radius * std::cos(angle), center.y + radius * std::sin(angle));
}

BBox2D Circle2D::getBoundingBox2D() const {
    return BBox2D(P2D(center.x - radius, center.y - radius), P2D(center.x + radius, center.y + radius));
}

void Circle2D::write(std::ostream& os) const {
    kex::num::ClassicStream classic(os);
    os << "Circle2D\n" << center << " " << radius << "\n";
}

int Circle2D::read(std::istream& is) {
    kex::num::ClassicStream classic(is);
    if (!readKeyword(is, "Circle2D")) return 0;
    P2D c;
    double r = 0.0;
    if (!(is >> c >> r)) return 0;
    center = c;
    radius = r;
    return 1;
}

// The radius is a length, so it is scaled but not shifted: centre (3, 4) and radius 2 with offset
// (1, 0) and scale 2 become centre (1, 2) and radius 1. The scale must not be zero.
void Circle2D::normalize(double ox, double oy, double scale) {
    center = (center - V2D(ox, oy)) / scale;
    radius /= scale;
}
