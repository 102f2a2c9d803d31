#pragma once
// The kit's curves in space: a map from a shared parameter interval to
// points. The root supplies what follows from point evaluation alone: sampled
// point arrays, point polygons over parameter nets, a tolerance-driven and an
// adaptive parameter net, arc length, numeric derivatives, curvature and
// torsion. Concrete curves override getPoint and, where they can, the
// derivatives. Everything handed out is owned by the caller.

#include "geometry/core/ClassRegistry.h"
#include "geometry/core/Points.h"
#include "geometry/core/RefCounter.h"

class Domain1D;
class Polygon1D;
class Polygon3D;

// Limits on the sizes of sampled arrays and nets; larger requests are cut
// down to these counts with a note.
constexpr int kMaxCurveSamples = 1000000;

class CurveWithBorder : public GeoObjectWithBorder {
public:
    CurveWithBorder() = default;
    ~CurveWithBorder() override;
    KEX_GEO_TYPE(CurveWithBorder)
    GeoTypeInfo typeInfo() const override { return classTypeInfo(); }
    virtual P3D getStartPoint() const { return P3D(0.0, 0.0, 0.0); }
    virtual P3D getEndPoint() const { return P3D(0.0, 0.0, 0.0); }
};

class ParamCurve : public CurveWithBorder, public RefCounter {
public:
    ParamCurve() = default;
    // Takes a reference to the domain (which may be null).
    explicit ParamCurve(Domain1D* domain);
    ParamCurve(const ParamCurve& other);
    ParamCurve& operator=(const ParamCurve& other);
    ~ParamCurve() override;

    KEX_GEO_TYPE(ParamCurve)
    GeoTypeInfo typeInfo() const override { return classTypeInfo(); }
    P3D getStartPoint() const override;
    P3D getEndPoint() const override;
    virtual P3D getPoint(double u) const;
    // Points at start, start + s, ... strictly before the end (s = |step|
    // towards the end): trunc((end - start) / s) - 1 of them. A step that is
    // not positive and finite or leaves no point is reported and gives null.
    virtual P3D* getPoly(double step) const;
    // n points from start to end, both included; n below 2 is reported and
    // gives null.
    virtual P3D* getPoly(int n) const;
    // The points at the (clamped) parameters of the polygon, its topology.
    virtual Polygon3D* getNet(const Polygon1D& params) const;
    virtual Polygon3D* getNet(int n) const;
    // Adaptive parameter net whose chords deviate less than the tolerance;
    // each vertex carries its deviation as alpha. Null for a tolerance that
    // is not positive.
    virtual Polygon1D* getApproxPolygon(double tolerance) const;
    // Largest second-derivative norm (returned) and the parameter step that
    // keeps the chord deviation below the tolerance.
    virtual double getParamStep(double tolerance, double& step) const;
    // Evenly spaced parameter net dense enough for the tolerance; null for a
    // tolerance that is not positive.
    virtual Polygon1D* getNet(double tolerance) const;
    virtual void getParams(double& start, double& end) const;
    // Takes a reference to the new domain and gives back the old one.
    virtual void setParams(Domain1D* domain);
    // Polyline length from the start of the domain to min(u, end).
    virtual double getArcLength(double u) const;
    virtual V3D getDerivation(double u) const;
    virtual V3D getSecondDerivation(double u) const;
    virtual V3D getThirdDerivation(double u) const;
    virtual double getCurvature(double u) const;
    virtual double getTorsion(double u) const;
    virtual int getTag2() const { return tag2; }
    virtual int getTag3() const { return tag3; }

    // Signed curvature of the projection onto the xy, yz and zx planes.
    double getCurvatureXY(double u) const;
    double getCurvatureYZ(double u) const;
    double getCurvatureZX(double u) const;

    Domain1D* getDomain() const { return domain; }

    // Minimum number of net points per unit of parameter.
    static int netDensity;

    Domain1D* domain = nullptr;
    int tag1 = -1;
    int tag2 = -1;
    int tag3 = -1;
    int tag4 = 20;
};

// A straight segment; t = u / (end - start) runs from the start point (t = 0)
// to the end point (t = 1).
class ParamLine : public ParamCurve {
public:
    ParamLine() = default;
    ParamLine(const P3D& start, const P3D& end) : startPoint(start), endPoint(end) {}
    ~ParamLine() override;

    KEX_GEO_TYPE(ParamLine)
    GeoTypeInfo typeInfo() const override { return classTypeInfo(); }
    P3D getStartPoint() const override { return startPoint; }
    P3D getEndPoint() const override { return endPoint; }
    P3D getPoint(double u) const override;
    // The two parameters 0 and 1.
    Polygon1D* getApproxPolygon(double tolerance) const override;

    P3D startPoint;
    P3D endPoint;
};
