#pragma once
// Bezier curves evaluated by de Casteljau's rule over their homogeneous
// control polygon, with their difference curves, a split at a parameter and
// an adaptive parameter net; composite curves chaining curves end to end
// over the parameter [0, number of pieces]; Bezier splines, the composites
// of Bezier curves.

#include "geometry/core/PointerArray.h"
#include "geometry/curves/VertexCurve.h"

#include <vector>

class BezierSpline;

class BezierCurve : public VertexCurve {
public:
    BezierCurve() { curveKind = 1; }
    BezierCurve(Domain1D* domain, Polygon4D* controlPolygon, int rational);
    BezierCurve(const BezierCurve& other) = default;
    BezierCurve& operator=(const BezierCurve& other) = default;
    ~BezierCurve() override;

    KEX_GEO_TYPE(BezierCurve)
    using ParamCurve::getNet;
    GeoTypeInfo typeInfo() const override { return classTypeInfo(); }
    // Largest norm of the second differences' control points (returned) and
    // the chord step for the tolerance.
    double getParamStep(double tolerance, double& step) const override;
    // Adaptive bisection until every piece's chord deviation is within the
    // tolerance; null for a tolerance that is not positive or a curve
    // without a polynomial second difference curve.
    Polygon1D* getNet(double tolerance) const override;
    V3D getDerivation(double u) const override;
    V3D getSecondDerivation(double u) const override;
    P4D getPointP4D(double u) const override;
    V4D getDerivationV4D(double u) const override;

    // The curve of first / second differences of the control points (weight
    // 1, not scaled). Empty after a report for rational curves and curves
    // without polygon or domain.
    BezierCurve getDerivation() const;
    BezierCurve getSecondDerivation() const;
    // The two halves at u over [start, u] and [u, end]; empty after a report.
    BezierSpline MidpointSubdivision(double u) const;

private:
    // The homogeneous control points, or an empty vector.
    std::vector<P4D> controlPoints() const;
    // The curve of first (order 1) or second (order 2) differences.
    BezierCurve differenceCurve(int order) const;
};

class CompositeCurve : public ParamCurve {
public:
    CompositeCurve() = default;
    // The curve as the only piece; domain [0, 1].
    explicit CompositeCurve(ParamCurve* curve);
    // Shares the domain and the pieces.
    CompositeCurve(const CompositeCurve& other);
    CompositeCurve& operator=(const CompositeCurve&) = delete;
    ~CompositeCurve() override;

    KEX_GEO_TYPE(CompositeCurve)
    GeoTypeInfo typeInfo() const override { return classTypeInfo(); }
    P3D getPoint(double u) const override;
    // Refused: the domain follows the pieces.
    void setParams(Domain1D* domain) override;
    V3D getDerivation(double u) const override;
    V3D getSecondDerivation(double u) const override;
    V3D getThirdDerivation(double u) const override;

    // Appends a curve that starts at the end, or puts in front one that ends
    // at the start: 1; otherwise (or without a domain) 0 and nothing changes.
    int addCurve(ParamCurve* curve);
    // Replaces the run of pieces from the one starting where the curve starts
    // to the one ending where it ends: 1; 0 when there is no such end.
    int replaceCurves(ParamCurve* curve);
    int getCurveCount() const { return curves.count; }
    // A new polygon of the control points of the Bezier pieces, in order.
    Polygon4D* getControlPolygon() const;

protected:
    ParamCurve* piece(int i) const { return static_cast<ParamCurve*>(curves.get(i)); }
    void resetDomain();
    // Index of the piece for u and u mapped onto its domain.
    ParamCurve* locate(double u, double& local) const;
    // eval(piece, local) for the piece that holds u, or a report naming where
    // and the value outside when u lies outside the domain or every piece.
    template <typename R, typename F>
    R onPiece(double u, const char* where, R outside, F eval) const;

    PointerArray curves;
};

class BezierSpline : public CompositeCurve {
public:
    BezierSpline() = default;
    explicit BezierSpline(ParamCurve* curve) : CompositeCurve(curve) {}
    BezierSpline(const BezierSpline& other) = default;
    ~BezierSpline() override;

    KEX_GEO_TYPE(BezierSpline)
    GeoTypeInfo typeInfo() const override { return classTypeInfo(); }
    // Piece i, null outside the list.
    ParamCurve* getCurve(int i) const { return piece(i); }
};
