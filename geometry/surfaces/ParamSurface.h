#pragma once
// The kit's surfaces: a point function P(u, v) over a shared 2D parameter
// domain (a Domain2D) and a shared triangulation of that domain, the
// parameter mesh.
//
// ParamSurface supplies, on top of the point function of its subclasses,
// numeric partial derivatives by five-point differences, the unit normal,
// the fundamental forms and curvatures, Newton projection of space points and
// line intersection, the triangle net over the parameter mesh, and the
// meshing, approximation and contour operations (SurfaceMeshing.cpp).
//
// Evaluations are not thread-safe: the numeric first derivatives write the
// evaluation cache (the five stencil points) and the differential-geometry
// operations switch useCache. Everything handed out belongs to the caller.
//
// Tolerances that are not positive and finite are replaced by the kit's
// default surface tolerance (kDefaultSurfaceTolerance) wherever a
// tolerance decides how much work is done.

#include "geometry/core/BBox3D.h"
#include "geometry/core/ClassRegistry.h"
#include "geometry/core/Points.h"
#include "geometry/core/RefCounter.h"

class AdapLeafQuad;
class CurveOnSurface;
class Domain2D;
class GrVertexArray;
class Mesh2D;
class Mesh3D;
class ParamCurve2D;
class PointerArray;
class PolygonalDomain2D;
class RegularApproxGrid;

// Default tolerance of the surface approximations.
constexpr double kDefaultSurfaceTolerance = 0.01;

// The tolerance itself when it is positive and finite, else the default
// (a tolerance of 0, below 0 or not a number would sample without end).
inline double surfaceTolerance(double tol) {
    return tol > 0.0 && tol <= 1.0e300 ? tol : kDefaultSurfaceTolerance;
}

// Most cells per axis of a sampled parameter grid, so that the vertex count
// of a grid always fits an int.
constexpr int kMaxSurfaceGridCells = 30000;

// A parameter point (kind 0) or a space point (kind 1).
struct SurfacePoint {
    SurfacePoint(double u, double v) : kind(0), point(0.0, 0.0, 0.0), param(u, v) {}
    SurfacePoint(double x, double y, double z) : kind(1), point(x, y, z), param(0.0, 0.0) {}

    int kind;
    P3D point;
    P2D param;
};

class SurfaceWithBorder : public GeoObjectWithBorder {
public:
    SurfaceWithBorder() = default;
    ~SurfaceWithBorder() override;

    KEX_GEO_TYPE(SurfaceWithBorder)
    GeoTypeInfo typeInfo() const override { return classTypeInfo(); }
    // No surface of the kit has a border object.
    virtual GeoObject* getBorder() const { return nullptr; }
    // Base: reported as unimplemented, (0, 0, 0).
    virtual V3D getNormalP2D(const P2D& p) const;
    // Base: reported as unimplemented, (0, 0).
    virtual P2D projectPoint(const P3D& q, const P2D& startP2D);

    // (0, 0, 0) for a space point, else getNormalP2D of the parameter.
    V3D getNormalP2D(const SurfacePoint& p) const;
    // The space point (0, 0, 0) for a space start, else the parameter point
    // projectPoint(q, start.param).
    SurfacePoint projectPoint(const P3D& q, const SurfacePoint& start);
};

class ParamSurface : public SurfaceWithBorder, public RefCounter {
public:
    // Defaults, useCache 1.
    ParamSurface();
    // Shares the other's domain and parameter mesh (one reference each) and
    // copies useCache; nothing else.
    ParamSurface(const ParamSurface& other);
    // Holds the domain without adding a reference; useCache 0.
    explicit ParamSurface(Domain2D* domain);
    // Copies mapping, tags, maxDepth, useCache and cache, shares domain and
    // parameter mesh; the grid array stays this surface's own.
    ParamSurface& operator=(const ParamSurface& other);
    ~ParamSurface() override;

    KEX_GEO_TYPE(ParamSurface)
    GeoTypeInfo typeInfo() const override { return classTypeInfo(); }
    using SurfaceWithBorder::getNormalP2D;
    using SurfaceWithBorder::projectPoint;
    // Unit normal from the first derivatives (numeric ones when the
    // derivatives in use are degenerate).
    V3D getNormalP2D(const P2D& p) const override;
    // Parameters of the foot of q on the surface by Newton's method (at most
    // five steps); the last iterate when it does not converge.
    P2D projectPoint(const P3D& q, const P2D& startP2D) override;
    // Base: reported as unimplemented, (0, 0, 0).
    virtual P3D getPoint(const P2D& p) const;
    // Releases the old domain, holds the new one without adding a reference.
    virtual void setDomain(Domain2D* domain);
    // Lower-left corner of the domain's box and its larger side; 0, 0, 1
    // without a domain.
    virtual void getDomainSquare(double& uLow, double& vLow, double& side) const;
    virtual CurveOnSurface* createCurveOnSurface(ParamCurve2D* curve);

    // Maxima of the second derivatives over the parameter mesh (capped by the
    // incoming values when maxUU > 1e-6) and the step that keeps linear
    // interpolation within tol (infinite for a plane). SurfaceMeshing.cpp.
    virtual void getParamStep(double& maxUU, double& maxUV, double& maxVV, double tol, double& step);
    // Triangle net over the parameter mesh with normals and texture
    // coordinates (caller owns); null without parameter mesh.
    virtual Mesh3D* getNet();
    // Polygonal border net of the domain adapted to the surface; null when
    // no loop gives a vertex. SurfaceMeshing.cpp.
    virtual PolygonalDomain2D* getAdapBorderNet(double tol);

    // ---- derivatives (numeric here, analytic in subclasses)
    virtual V3D getuDerivation(double u, double v) const;
    virtual V3D getvDerivation(double u, double v) const;
    virtual V3D getvvDerivation(double u, double v) const;
    virtual V3D getuuDerivation(double u, double v) const;
    virtual V3D getuvDerivation(double u, double v) const;
    virtual int getTag1() const { return tag1; }
    virtual int getTag2() const { return tag2; }
    // Newton intersection with the line a + t d from (u, v, t): 1 and the
    // solution written back, or 0 with u, v, t unchanged.
    virtual int intersectLine(double& u, double& v, double& t, const P3D& a, const V3D& d);

    // ---- meshing and approximation (SurfaceMeshing.cpp)
    // Adaptive parameter mesh within tol; mode 2 refines the parameter mesh to
    // the parameter step, other modes run the regular-grid approximation.
    // 1 on success, 0 when no parameter mesh can be built.
    virtual int approximate(double tol, int mode, double step, Mesh2D* mesh);
    virtual RegularApproxGrid* createRegularApproxGrid(double tol, double cap);
    // Contour lines with the planes z = level: each crossed triangle appends
    // a new P2D[2] (caller owns) to out.
    virtual void intersection(const double* levels, int count, PointerArray* out);
    virtual void intersection(double start, PointerArray* out, double step, int count);
    virtual BBox3D& getBBox(BBox3D& result);
    // Regular sample grid of the parameter mesh's box: (nx + 1)(ny + 1)
    // vertices, nx and ny returned as the vertex counts per row and column.
    virtual GrVertexArray* getRegularGrid(int& nx, int& ny, double& du, double& dv, double corner[2],
                                          double tol, double cap);

    AdapLeafQuad* buildAdapLeafQuad(double tol, int nu, int nv, int maxDepth);
    void refineAdapLeafQuad(AdapLeafQuad* quad, double tol, int nu, int nv);

    // ---- convenience forms
    P3D getPoint(double u, double v) const { return getPoint(P2D(u, v)); }
    V3D getNormalP2D(double u, double v) const { return getNormalP2D(P2D(u, v)); }
    V3D getuDerivation(const P2D& p) const { return getuDerivation(p.x, p.y); }
    V3D getvDerivation(const P2D& p) const { return getvDerivation(p.x, p.y); }

    Domain2D* getDomain() const { return domain; }
    int isInDomain(const P2D& p) const;
    Mesh2D* getParamMesh() const { return paramMesh; }
    // Releases the old parameter mesh and holds the new one without adding a
    // reference.
    void setParamMesh(Mesh2D* mesh);
    // Maps the domain's mesh into the unit square.
    void normalizeDomain();

    void setUShift(double s) { uShift = s; }
    void setVShift(double s) { vShift = s; }
    void setUScale(double s) { uScale = s; }
    void setVScale(double s) { vScale = s; }

    // ---- differential geometry
    void getuDerivations(const P2D& p, V3D& su, V3D& suu);
    void getvDerivations(const P2D& p, V3D& sv, V3D& svv);
    void getAllDerivations(const P2D& p, V3D& su, V3D& suu, V3D& sv, V3D& svv, V3D& suv);
    void getFirstFundamentalForm(const P2D& p, double& e, double& f, double& g) const;
    void getSecondFundamentalForm(const P2D& p, double& l, double& m, double& n);
    void getGaussMeanCurvature(const P2D& p, double& k, double& h);
    // 1 with the principal directions, 0 when the parameter lines are already
    // principal (dir1 = Sv, dir2 = Su).
    int getPrincipalCurvatures(const P2D& p, V3D& dir1, V3D& dir2, double& l1, double& l2);
    P2D getMinCurvatureDirection(const P2D& p);
    P2D getMaxCurvatureDirection(const P2D& p);
    // Normal curvature in the parameter direction; 0 (reported) for a
    // degenerate first form.
    double getCurvature(const P2D& p, const P2D& dir);
    void getNormalDerivatives(double u, double v, V3D& n, V3D& nu, V3D& nv);

    // The surface points of the last stencil of a numeric first derivative.
    const P3D* cachedPoints() const { return cache; }
    int cachedStencilCentral() const { return cacheCentral; }
    int getUseCache() const { return useCache; }
    void setUseCache(int on) { useCache = on; }
    int getMaxDepth() const { return maxDepth; }
    GrVertexArray* getVertexArray() const { return vertexArray; }

protected:
    // Both fundamental forms and the first derivatives at p (no cache switch).
    void fundamentalForms(const P2D& p, V3D& su, V3D& sv, double& e, double& f, double& g, double& l,
                          double& m, double& n);
    // The surface point at the centre of the last cached stencil.
    P3D cachedCentre() const { return cacheCentral ? cache[2] : cache[0]; }
    void shareFrom(const ParamSurface& other);

    GrVertexArray* vertexArray = nullptr;
    int maxDepth = 0;
    double uShift = 0.0;
    double vShift = 0.0;
    double uScale = 1.0;
    double vScale = 1.0;
    Domain2D* domain = nullptr;
    Mesh2D* paramMesh = nullptr;
    int tag1 = -1;
    int tag2 = -1;
    mutable int useCache = 1;
    mutable P3D cache[5];
    mutable int cacheCentral = 0;
    // Incremented by every cache write (lets getNet tell a fresh cache).
    mutable unsigned cacheStamp = 0;

private:
    // Numeric first (order 1) or second (order 2) derivative along u
    // (direction 0) or v (direction 1).
    V3D numericDerivative(double u, double v, int direction, int order, const char* where) const;
};
