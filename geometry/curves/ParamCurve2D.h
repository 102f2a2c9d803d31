#pragma once
// The kit's planar curves: a map from a shared parameter interval to 2D
// points, with sampled point arrays, point polygons over parameter nets, a
// tolerance-driven and an adaptive parameter net, arc length, numeric
// derivatives, a bounding box, a text form and an in-place normalisation
// p -> (p - offset) / scale. Everything handed out is owned by the caller.

#include "geometry/core/BBox2D.h"
#include "geometry/core/ClassRegistry.h"
#include "geometry/core/Points.h"
#include "geometry/core/RefCounter.h"

#include <iosfwd>

class Domain1D;
class Polygon1D;
class Polygon2D;

class CurveWithBorder2D : public GeoObjectWithBorder {
public:
    CurveWithBorder2D() = default;
    ~CurveWithBorder2D() override;
    KEX_GEO_TYPE(CurveWithBorder2D)
    GeoTypeInfo typeInfo() const override { return classTypeInfo(); }
    virtual P2D getStartPoint() const { return P2D(0.0, 0.0); }
    virtual P2D getEndPoint() const { return P2D(0.0, 0.0); }
};

class ParamCurve2D : public CurveWithBorder2D, public RefCounter {
public:
    ParamCurve2D() = default;
    // Takes a reference to the domain (which may be null).
    explicit ParamCurve2D(Domain1D* domain);
    ParamCurve2D(const ParamCurve2D& other);
    ParamCurve2D& operator=(const ParamCurve2D& other);
    ~ParamCurve2D() override;

    KEX_GEO_TYPE(ParamCurve2D)
    GeoTypeInfo typeInfo() const override { return classTypeInfo(); }
    P2D getStartPoint() const override;
    P2D getEndPoint() const override;
    virtual P2D getPoint(double u) const;
    // Points at start, start + s, ... strictly before the end:
    // trunc((end - start) / s) - 1 of them. A step that is not positive and
    // finite or leaves no point is reported and gives null.
    virtual P2D* getPoly(double step) const;
    // n points from start to end, both included; n below 2: report, null.
    virtual P2D* getPoly(int n) const;
    // The points at the parameters of the polygon, same topology.
    virtual Polygon2D* getNet(const Polygon1D& params) const;
    virtual Polygon2D* getNet(int n) const;
    // Adaptive parameter net whose chords deviate less than the tolerance;
    // each vertex carries its deviation as intensity. Null for a tolerance
    // that is not positive.
    virtual Polygon1D* getApproxPolygon(double tolerance) const;
    virtual double getParamStep(double tolerance, double& step) const;
    // Evenly spaced parameter net dense enough for the tolerance; null for a
    // tolerance that is not positive.
    virtual Polygon1D* getNet(double tolerance) const;
    virtual void getParams(double& start, double& end) const;
    // Takes a reference to the new domain and gives back the old one.
    virtual void setParams(Domain1D* domain);
    // Polyline length from the start of the domain to min(u, end).
    virtual double getArcLength(double u) const;
    virtual V2D getDerivation(double u) const;
    virtual V2D getSecondDerivation(double u) const;
    virtual V2D getThirdDerivation(double u) const;
    virtual double getCurvature(double u) const;
    virtual BBox2D getBoundingBox2D() const;
    virtual int getTag2() const { return tag2; }
    virtual int getTag3() const { return tag3; }
    // Stream text form; read answers 1 when it recognised and read its kind.
    virtual void write(std::ostream& os) const;
    virtual int read(std::istream& is);
    // Maps the geometry in place by p -> (p - (ox, oy)) / scale.
    virtual void normalize(double ox, double oy, double scale);

    // The same as setParams.
    void setDomain(Domain1D* d) { setParams(d); }
    Domain1D* getDomain() const { return domain; }

    // The text form written to / read from a file. write answers 0 when the
    // file cannot be created.
    int write(const char* fileName) const;
    int read(const char* fileName);

    // Reads the next curve of any kit kind from the stream; null (and the
    // stream at its starting position) when no kind accepts the text.
    static ParamCurve2D* readCurve(std::istream& is);

    // Upper bound of net points per unit of parameter: the tolerance-driven
    // step is at least 1 / netDensity.
    static int netDensity;

    Domain1D* domain = nullptr;
    int tag1 = -1;
    int tag2 = -1;
    int tag3 = -1;
    int tag4 = 20;
    double normScale = 1.0;
    P2D normOffset;
};

// A straight segment from startPoint (t = 0) to endPoint (t = 1), with
// t = u / (end - start).
class ParamLine2D : public ParamCurve2D {
public:
    ParamLine2D() = default;
    // Own domain [0, 1].
    ParamLine2D(const P2D& start, const P2D& end);
    ~ParamLine2D() override;

    KEX_GEO_TYPE(ParamLine2D)
    using ParamCurve2D::read;
    using ParamCurve2D::write;
    GeoTypeInfo typeInfo() const override { return classTypeInfo(); }
    P2D getStartPoint() const override { return startPoint; }
    P2D getEndPoint() const override { return endPoint; }
    P2D getPoint(double u) const override;
    // The two parameters 0 and 1.
    Polygon1D* getApproxPolygon(double tolerance) const override;
    // 0, step unwritten.
    double getParamStep(double tolerance, double& step) const override;
    BBox2D getBoundingBox2D() const override;
    void write(std::ostream& os) const override;
    int read(std::istream& is) override;
    void normalize(double ox, double oy, double scale) override;

    P2D startPoint;
    P2D endPoint;
};

// A full circle over the shared angle domain [0, 6.28318530718].
class Circle2D : public ParamCurve2D {
public:
    Circle2D();
    Circle2D(double x, double y, double r);
    ~Circle2D() override;

    KEX_GEO_TYPE(Circle2D)
    using ParamCurve2D::read;
    using ParamCurve2D::write;
    GeoTypeInfo typeInfo() const override { return classTypeInfo(); }
    P2D getPoint(double angle) const override;
    // Evenly spaced angles whose chords have a sagitta of the tolerance
    // (0.01 * radius below 1e-6).
    Polygon1D* getApproxPolygon(double tolerance) const override;
    BBox2D getBoundingBox2D() const override;
    void write(std::ostream& os) const override;
    int read(std::istream& is) override;
    void normalize(double ox, double oy, double scale) override;

    void set(double x, double y, double r) {
        center = P2D(x, y);
        radius = r;
    }

    // The angle domain shared by every circle.
    static Domain1D* angleDomain();

    P2D center;
    double radius = 0.0;
};
