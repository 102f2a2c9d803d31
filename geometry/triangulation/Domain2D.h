#pragma once
// Parameter domains of the kit's surfaces: a region of the plane bounded by
// closed loops of parametric 2D curves, one outer loop (counter-clockwise)
// and any number of holes (clockwise).
//
// The domain reuses the polygonal-mesh model: its "vertices" are its curves
// (the curve list, one reference held on each) and its elements are its
// loops (MeshElN of curve indices in loop order, -1 while unset). Every loop
// has a border element holding the same indices reversed. Within a loop the
// end of each curve is the start of the next (within 1e-6); a loop of one
// curve holds a closed curve.
//
// Most operations approximate the curves by polygons and hand the work to a
// PolygonalDomain2D or to the constrained Delaunay mesh. Three caches are
// kept: the triangulation (mode-0 inside test, setTriangulation), the grid of
// the inside test and the polygonal approximation.
//
// A domain is read from the mesh file: its geometry block lists the curves
//
//     CURVES n            (or VERTICES; the keyword in any case)
//     <curve text> Domain1D <start> <end>      n times
//     ENDCURVES           (or ENDVERTICES; upper case)
//
// followed by the loops in the topology sections. writeGeometry writes the
// same block (text form only), numbers in the classic locale.
//
// RectangleDomain2D is the axis-parallel rectangle: four straight curves in
// one counter-clockwise loop, and the rectangle itself for the fast tests.
//
// Reports go through KexError at level 4.

#include "geometry/core/BBox2D.h"
#include "geometry/core/PointerArray.h"
#include "geometry/core/Points.h"
#include "geometry/meshes/PolygonalMesh.h"

#include <vector>

class ConstrDelMesh2D;
class InPolygonGrid2D;
class Mesh2D;
class ParamCurve2D;
class Polygon2D;
class PolygonalDomain2D;
class RectangleMesh2D;
class TriangleMesh2D;

class Domain2D : public PolygonalMesh {
public:
    KEX_MESH_TYPE(Domain2D)

    Domain2D();
    // Shares the source's curves, copies its loops; no caches, origin (0, 0),
    // scale 1.
    Domain2D(const Domain2D& other);
    // One loop per element of the mesh, each a single closed polyline curve.
    explicit Domain2D(const Mesh2D& mesh);
    Domain2D& operator=(const Domain2D& other);
    ~Domain2D() override;

    // A copy of a merged with b; a plain copy of a when the merge fails.
    Domain2D operator+(const Domain2D& other) const;

    // ------------------------------------------------------------ mesh family
    Mesh* newMesh() const override;
    MeshTypeInfo typeInfo() const override { return classTypeInfo(); }
    // The curve block; 0 in binary mode, for an unset curve or a failed write.
    int writeGeometry(FILE* file, int binary) override;
    // Reads the curve block (0, or MESH_READ_EOF / MESH_READ_NO_HEADER /
    // MESH_READ_STRUCTURE with a report; a curve that no curve kind reads is
    // MESH_READ_STRUCTURE). A failed block keeps no curve.
    int readGeometry(FILE* file, int binary) override;
    void discardAfterFailedRead() override;
    int vertexCount() const override { return curves.count; }
    // Remaps the curve list by the table (entries -1 dropped).
    int compactVertices(const IndexTable& table) override;
    // x of the start point of curve i; 0 out of range.
    double curveValue(int i) override;
    // 1 when i equals j or the start points of the two curves are equal;
    // 0 when either index is out of range.
    int curvesEqual(int i, int j, void* unused) override;
    int curveIndicesValid(int i, int j) override;
    // A loop read from a file may name only curves of the block (or -1).
    bool acceptsVertexIndex(int v) const override { return v >= -1 && v < curves.count; }

    // ------------------------------------------------------------ domain operations
    // Merges the other domain: its curves and loops are appended and the
    // loop edges shared by two loops are paired; the loops are then rebuilt
    // from the unpaired chains. 0 when the pairing fails.
    virtual int operator+=(const Domain2D& other);
    virtual void getBoundingBox(BBox2D& box) const;
    BBox2D getBoundingBox() const
    {
        BBox2D box;
        getBoundingBox(box);
        return box;
    }
    virtual void normalize(double x0, double y0, double s);
    // Keeps the mesh as the polygonal approximation without taking a further
    // reference (the caller hands one over); drops the inside-test grid.
    virtual void setPolygonDomain(Mesh2D* mesh);
    void setBorderNet(Mesh2D* mesh) { setPolygonDomain(mesh); }
    // The cached approximation, built with tolerance d / 100 (d the box
    // diagonal) on first use; null when no loop is usable.
    virtual Mesh2D* getPolygonDomain();
    // Constrained Delaunay triangulation of the approximation (caller owns).
    virtual ConstrDelMesh2D* getNet(double tolerance);
    // Non-zero inside, 0 outside.
    virtual int contains(const P2D& p);
    // Corners inside (1 .. 3), 0 when the triangle overlaps the domain with
    // no corner inside, -1 when it lies outside.
    virtual int classifyTriangle(const P2D& a, const P2D& b, const P2D& c);
    // Replaces the cached triangulation by a constrained copy of the mesh
    // (the caller keeps it); a mesh of fewer than 3 vertices is not used and
    // its vertex count is returned.
    virtual int setTriangulation(const Mesh2D* mesh);
    int setConstrainedMesh(const Mesh2D* mesh) { return setTriangulation(mesh); }

    // ------------------------------------------------------------ loops
    // Appends a loop of n unset entries; its index.
    int addLoop(int n);
    int loopCount() const { return elements.count; }
    int loopSize(int i) const;
    // Sets entry `position` of the loop to the curve when it joins its set
    // neighbours (1), else 0 without change.
    int setLoopCurve(int loop, int position, ParamCurve2D* curve);
    // setLoopCurve with the line a -> b, else with b -> a.
    int setLoopLine(int loop, int position, const P2D& a, const P2D& b);
    // The curve at entry j of loop i; null out of range or unset.
    ParamCurve2D* borderVertex(int i, int j) const;
    ParamCurve2D* curve(int i) const
    {
        return static_cast<ParamCurve2D*>(curves.get(i));
    }
    // 1 clockwise, 2 counter-clockwise (cached in the loop).
    int checkCCW(int i);

    // ------------------------------------------------------------ approximations
    // Loop i as a closed polygon (caller owns); null out of range or unset.
    Polygon2D* getPolygon(int i, double tolerance) const;
    // The whole domain as polygon loops (caller owns); null without a usable
    // loop.
    PolygonalDomain2D* getPolygon(double tolerance) const;
    // getNet, refined to the bound, with its vertex quadtree.
    ConstrDelMesh2D* getRefinedNet(double tolerance, double bound);
    Mesh2D* getQuadMesh(double tolerance, double spacing, double maxAngle, double minAngle);
    ConstrDelMesh2D* getTriangulation() const { return triangulation; }

    double originX() const { return x0; }
    double originY() const { return y0; }
    double scale() const { return s; }

    // Inside-test mode of all domains: 0 through the cached triangulation,
    // 1 through the grid (the default); any other value answers 0.
    static int insideTestMode;

protected:
    // Releases every curve and empties the list.
    void releaseCurves();
    // Shares the curves of another list (one more reference each).
    void shareCurves(const PointerArray& other);
    void dropCaches();
    // Points of curve c's polygon for the tolerance (all of them); empty when
    // the curve gives none.
    static bool curvePoints(const ParamCurve2D* c, double tolerance, std::vector<P2D>& out);
    // True when every entry of the element names a curve.
    bool loopIsSet(const MeshEl* loop) const;

    PointerArray curves;
    double x0 = 0.0;
    double y0 = 0.0;
    double s = 1.0;
    ConstrDelMesh2D* triangulation = nullptr;
    InPolygonGrid2D* grid = nullptr;
    Mesh2D* polygonDomain = nullptr;
};

class RectangleDomain2D : public Domain2D {
public:
    KEX_MESH_TYPE(RectangleDomain2D)

    // Empty, with an empty rectangle.
    RectangleDomain2D();
    // The rectangle with opposite corners a and b (reported and left empty
    // when they are collinear).
    RectangleDomain2D(const P2D& a, const P2D& b);
    RectangleDomain2D(const RectangleDomain2D& other);
    RectangleDomain2D& operator=(const RectangleDomain2D& other);
    ~RectangleDomain2D() override;

    Mesh* newMesh() const override;
    MeshTypeInfo typeInfo() const override { return classTypeInfo(); }

    void getBoundingBox(BBox2D& box) const override;
    using Domain2D::getBoundingBox;
    void normalize(double x0, double y0, double s) override;
    // Two triangles over the rectangle (the tolerance is not used).
    ConstrDelMesh2D* getNet(double tolerance) override;
    int contains(const P2D& p) override;
    int classifyTriangle(const P2D& a, const P2D& b, const P2D& c) override;

    // Regular triangle grids of the rectangle (caller owns): nx by ny points
    // with a vertex quadtree, or points about `step` apart (at least 2 per
    // axis; null for a negative step).
    ConstrDelMesh2D* triangulate(int nx, int ny);
    ConstrDelMesh2D* triangulate(double step);
    RectangleMesh2D* getRectangleMesh(int nx, int ny);
    RectangleMesh2D* getRectangleMesh(double step);

    const BBox2D& rectangle() const { return rect; }

private:
    // Corners of the grids: the start points of the curves at entries 0 and 2.
    bool corners(P2D& p, P2D& q) const;
    static void stepCounts(const P2D& p, const P2D& q, double step, int& nx, int& ny);

    BBox2D rect;
};
