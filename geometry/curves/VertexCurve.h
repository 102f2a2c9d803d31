#pragma once
// Curves in space defined by homogeneous control points (x, y, z, w). The
// vertex curve turns homogeneous evaluation into points and derivatives
// (quotient rule for rational curves) and leaves the evaluation itself to its
// subclasses; the natural cubic spline interpolates points at knots through
// one cubic Bezier segment per interval.

#include "geometry/curves/ParamCurve.h"

class BezierCurve;
class Knots1D;
class Polygon4D;

class VertexCurve : public ParamCurve {
public:
    VertexCurve() = default;
    // Takes references to the domain and the polygon.
    VertexCurve(Domain1D* domain, Polygon4D* controlPolygon, int rational);
    // Shares domain and polygon; rational flag and kind are copied.
    VertexCurve(const VertexCurve& other);
    // Shares the other's domain and polygon; rational and kind stay.
    VertexCurve& operator=(const VertexCurve& other);
    ~VertexCurve() override;

    KEX_GEO_TYPE(VertexCurve)
    GeoTypeInfo typeInfo() const override { return classTypeInfo(); }
    P3D getPoint(double u) const override;
    V3D getDerivation(double u) const override;
    V3D getSecondDerivation(double u) const override;

    virtual void setControlPolygon(Polygon4D* polygon);
    virtual void setControlPoint(int i, double x, double y, double z, double w);
    virtual void setControlPoint(int i, const P4D& p);
    // (0, 0, 0, 1) outside the polygon or without one.
    virtual P4D getControlPoint(int i) const;
    // Homogeneous evaluation, supplied by the subclasses.
    virtual P4D getPointP4D(double u) const;
    virtual V4D getDerivationV4D(double u) const;
    virtual V4D getSecondDerivationV4D(double u) const;

    int getControlPointCount() const;
    Polygon4D* getControlPolygon() const { return controlPolygon; }
    int isRational() const { return rational; }

protected:
    void allocateWork();
    // The control points copied into the scratch array; their count.
    int loadWork() const;

    Polygon4D* controlPolygon = nullptr;
    int rational = 0;
    int curveKind = 2;
    mutable P4D* work = nullptr;
    mutable int workSize = 0;
};

class VertexCurveWithKnots : public VertexCurve {
public:
    VertexCurveWithKnots() = default;
    // Takes references to domain, knots and polygon.
    VertexCurveWithKnots(Domain1D* domain, Knots1D* knots, Polygon4D* controlPolygon, int rational);
    VertexCurveWithKnots(const VertexCurveWithKnots& other);
    VertexCurveWithKnots& operator=(const VertexCurveWithKnots& other);
    ~VertexCurveWithKnots() override;

    KEX_GEO_TYPE(VertexCurveWithKnots)
    GeoTypeInfo typeInfo() const override { return classTypeInfo(); }

    virtual void setKnots(Knots1D* knots);
    virtual void setKnot(int i, double value);
    // 0 without a vector or for an index outside it.
    virtual double getKnot(int i) const;

    int getKnotCount() const;
    Knots1D* getKnots() const { return knots; }

protected:
    Knots1D* knots = nullptr;
};

// Interpolates the points at their knots (one knot per point, ascending) with
// the second derivatives at both ends prescribed (two zero vectors give the
// natural spline). The segments are built once, by the constructor.
class NaturalCubicSpline : public VertexCurveWithKnots {
public:
    NaturalCubicSpline(Domain1D* domain, Knots1D* knots, Polygon4D* points, const V3D* endConditions,
                       int rational);
    NaturalCubicSpline(const NaturalCubicSpline&) = delete;
    NaturalCubicSpline& operator=(const NaturalCubicSpline&) = delete;
    ~NaturalCubicSpline() override;

    // The first segment whose interval holds u; (0, 0, 0, 1) outside all.
    P4D getPointP4D(double u) const override;

    int getSegmentCount() const { return segmentCount; }
    // Segment i, null outside.
    const BezierCurve* getSegment(int i) const;

private:
    const V3D* endConditions = nullptr;
    BezierCurve** segments = nullptr;
    int segmentCount = 0;
};
