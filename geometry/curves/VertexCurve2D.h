#pragma once
// Planar curves defined by homogeneous control points (x, y, w): the vertex
// curve turns homogeneous evaluation into points and derivatives (quotient
// rule for rational curves); the B-spline evaluates by de Boor's rule over a
// shared knot vector. Control polygons and knot vectors are shared by
// reference counting.

#include "geometry/curves/ParamCurve2D.h"

class Knots1D;
class Polygon3D;

class VertexCurve2D : public ParamCurve2D {
public:
    VertexCurve2D() = default;
    // Takes references to the domain and the polygon.
    VertexCurve2D(Domain1D* domain, Polygon3D* controlPolygon, int rational);
    // Shares domain and polygon; rational flag and kind are copied.
    VertexCurve2D(const VertexCurve2D& other);
    // Shares the other's domain and polygon; rational and kind stay.
    VertexCurve2D& operator=(const VertexCurve2D& other);
    ~VertexCurve2D() override;

    KEX_GEO_TYPE(VertexCurve2D)
    using ParamCurve2D::read;
    using ParamCurve2D::write;
    GeoTypeInfo typeInfo() const override { return classTypeInfo(); }
    P2D getPoint(double u) const override;
    V2D getDerivation(double u) const override;
    V2D getSecondDerivation(double u) const override;
    void normalize(double ox, double oy, double scale) override;

    virtual void setControlPolygon(Polygon3D* polygon);
    virtual void setControlPoint(int i, double x, double y, double w);
    virtual void setControlPoint(int i, const P3D& p);
    // (0, 0, 1) outside the polygon or without one.
    virtual P3D getControlPoint(int i) const;
    // Homogeneous evaluation, supplied by the subclasses.
    virtual P3D getPointP3D(double u) const;
    virtual V3D getDerivationV3D(double u) const;
    virtual V3D getSecondDerivationV3D(double u) const;

    int getControlPointCount() const;
    Polygon3D* getControlPolygon() const { return controlPolygon; }
    // A new open polygon of the control points as 2D points (divided by w
    // for a rational curve), on which this function has taken a reference.
    Polygon2D* getControlPolygon2D() const;
    // (p - normOffset) / normScale.
    P2D normalizePoint(const P2D& p) const;
    int isRational() const { return rational; }

protected:
    void allocateWork();

    Polygon3D* controlPolygon = nullptr;
    int rational = 0;
    int curveKind = 2;
    mutable P3D* work = nullptr;
    mutable int workSize = 0;
};

class VertexCurveWithKnots2D : public VertexCurve2D {
public:
    VertexCurveWithKnots2D() = default;
    // Takes references to domain, knots and polygon.
    VertexCurveWithKnots2D(Domain1D* domain, Knots1D* knots, Polygon3D* controlPolygon, int rational);
    VertexCurveWithKnots2D(const VertexCurveWithKnots2D& other);
    VertexCurveWithKnots2D& operator=(const VertexCurveWithKnots2D& other);
    ~VertexCurveWithKnots2D() override;

    KEX_GEO_TYPE(VertexCurveWithKnots2D)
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

class BSplineCurve2D : public VertexCurveWithKnots2D {
public:
    BSplineCurve2D() { curveKind = 1; }
    // degree = knot count - control point count - 1.
    BSplineCurve2D(Domain1D* domain, Knots1D* knots, Polygon3D* controlPolygon, int rational);
    ~BSplineCurve2D() override;

    KEX_GEO_TYPE(BSplineCurve2D)
    using ParamCurve2D::read;
    using ParamCurve2D::write;
    GeoTypeInfo typeInfo() const override { return classTypeInfo(); }
    // 0 for degree at most 1 (step 0); otherwise the largest norm of the
    // second derivative curve's control points and the chord step for the
    // tolerance.
    double getParamStep(double tolerance, double& step) const override;
    BBox2D getBoundingBox2D() const override;
    void write(std::ostream& os) const override;
    // Rejects texts whose counts do not fit together or whose numbers cannot
    // be read; the curve is then unchanged.
    int read(std::istream& is) override;
    P3D getPointP3D(double u) const override;
    V3D getDerivationV3D(double u) const override;
    V3D getSecondDerivationV3D(double u) const override;

    // The derivative curve (degree one lower), or null after a report. The
    // caller deletes it.
    BSplineCurve2D* determineDerivationCurve() const;

    int getDegree() const { return degree; }

private:
    int degree = 0;
};
