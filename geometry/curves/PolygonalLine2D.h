#pragma once
// A polyline curve parameterised by chord length: vertex i sits at the
// cumulative chord length up to it divided by the total, on the curve's
// parameter scaled by the domain length.

#include "geometry/curves/ParamCurve2D.h"
#include "geometry/meshes/Mesh2D.h"

class PolygonalLine2D : public ParamCurve2D {
public:
    // Empty polyline, no domain.
    PolygonalLine2D() = default;
    // An open polyline of n vertices at (0, 0) over its own domain [0, 1].
    explicit PolygonalLine2D(int n);
    // A copy of the polygon over its own domain [0, 1].
    explicit PolygonalLine2D(const Polygon2D& polygon);
    PolygonalLine2D(const PolygonalLine2D&) = delete;
    PolygonalLine2D& operator=(const PolygonalLine2D&) = delete;
    ~PolygonalLine2D() override;

    KEX_GEO_TYPE(PolygonalLine2D)
    using ParamCurve2D::read;
    using ParamCurve2D::write;
    GeoTypeInfo typeInfo() const override { return classTypeInfo(); }
    P2D getStartPoint() const override;
    P2D getEndPoint() const override;
    // Piecewise linear; parameters beyond the ends extrapolate along the
    // first or last segment.
    P2D getPoint(double u) const override;
    BBox2D getBoundingBox2D() const override;
    void write(std::ostream& os) const override;
    // Rejects texts whose polygon has fewer than two vertices.
    int read(std::istream& is) override;
    void normalize(double ox, double oy, double scale) override;

    // Sets vertex i; call updateParameters after the changes.
    void setVertex(int i, const P2D& p);
    P2D getVertex(int i) const;
    int getVertexCount() const;
    // Recomputes the chord-length parameters and returns the total length.
    // A polyline without length gets the parameters 0 and the length 0.
    double updateParameters();
    double getParameter(int i) const { return (params && i >= 0 && i < paramCount) ? params[i] : 0.0; }
    double getLength() const { return length; }
    const Polygon2D& getPolygon() const { return polygon; }

private:
    Polygon2D polygon;
    double* params = nullptr;
    int paramCount = 0;
    double length = 0.0;
};
