#pragma once
// A 2D region bounded by closed polygonal loops: loop 0 is the outer loop
// (counter-clockwise), every further loop a hole (clockwise). The corners are
// vertices of the mesh's 2D vertex array.
//
// Each loop is kept twice: as an element (a MeshElN of vertex indices in loop
// order, -1 for a position not yet set) and as a border element holding the
// same indices reversed (loop entry j is border entry n - 1 - j). Neighbour j
// of a loop refers to edge (2n - 2 - j) mod n of its border element, which is
// the same edge run the other way.
//
// Besides its inside test the domain triangulates itself (constrained
// Delaunay insertion or ear cutting over a search structure, optionally after
// thinning its loops by per-vertex weights) and fills itself with regular
// point sets and meshes (grid points, border subdivision points, a
// quad-dominant mesh and a clipped rectangle grid).
//
// Reports go through KexError at level 4 with the locations
// "PolygonalDomain2D::triangulate()" and "PolygonalDomain2D::getPolygon()".

#include "geometry/core/BBox2D.h"
#include "geometry/core/Points.h"
#include "geometry/meshes/GrVertex.h"
#include "geometry/meshes/Mesh2D.h"

#include <vector>

class ConstrDelMesh2D;
class GrVertexArray;
class RectangleMesh2D;

class PolygonalDomain2D : public Mesh2D {
public:
    KEX_MESH_TYPE(PolygonalDomain2D)

    PolygonalDomain2D();
    // A copy of the mesh's vertex array, elements, border and neighbour infos.
    explicit PolygonalDomain2D(const Mesh2D& mesh);
    PolygonalDomain2D(const PolygonalDomain2D& other);
    // A copy of a with b appended; the loops are then rebuilt from the border
    // elements (a plain copy of a when the append fails).
    PolygonalDomain2D(const Mesh2D& a, const Mesh2D& b);
    PolygonalDomain2D& operator=(const PolygonalDomain2D& other);
    ~PolygonalDomain2D() override;

    Mesh* newMesh() const override;
    MeshTypeInfo typeInfo() const override { return classTypeInfo(); }

    // ------------------------------------------------------------ loops
    // Appends a loop of n unset entries (and its border element); its index.
    int addLoop(int n);
    int loopCount() const { return elements.count; }
    // Entries of loop i; 0 out of range.
    int loopSize(int i) const;
    // Sets the point of an entry: an unset entry gets a new vertex, a set one
    // moves its vertex. 0 for a loop or position out of range, else 1.
    int setLoopPoint(int loop, int position, const P2D& p);
    int setLoopPoint(int position, const P2D& p) { return setLoopPoint(0, position, p); }
    int setLoopGrVertex(int loop, int position, const GrVertex& v);
    // Makes the entry refer to an existing vertex (checked by checkLoops);
    // 0 for a loop or position out of range or a negative index.
    int setLoopVertex(int loop, int position, int vertex);
    // Vertex index at entry j of the loop; -1 out of range.
    int loopVertex(int loop, int j) const;
    // (0, 0) / an empty record for a loop out of range or an unset entry.
    P2D getLoopPoint(int loop, int j) const;
    GrVertex getLoopGrVertex(int loop, int j) const;
    // The loop as a closed Polygon2D (caller owns it); null out of range or
    // for an unset entry (reported).
    Polygon2D* getPolygon(int loop) const;

    // 1 when every loop is set with existing vertices, loop 0 runs
    // counter-clockwise and the others clockwise (reported otherwise).
    int checkLoops();
    // 0 outside, 1 inside, 2 on a loop (3 on a corner of a three-vertex
    // outer loop).
    int contains(const P2D& p);

    // ------------------------------------------------------------ triangulation
    // method 0: constrained Delaunay insertion, 1: the same with a vertex
    // quadtree first, 2 / 3: ear cutting over a grid / matrix structure; the
    // orientation (1 or 2) is that of the ear-cut triangles. Null on failure.
    ConstrDelMesh2D* triangulate(int orientation, int method);
    // Thins the loops by the vertices' alpha weights, then triangulate(2, 2).
    ConstrDelMesh2D* triangulateAdaptive();

    // ------------------------------------------------------------ grid meshing
    // Interior points at about the spacing from each other and at least half
    // of it from the loops; lattice 1 a triangular lattice, else a square
    // grid. Null for a spacing below 1e-6, a flat box or no point inside.
    GrVertexArray* getGridPoints(double spacing, int lattice);
    // Points subdividing every border edge (never null).
    GrVertexArray* getBorderPoints(double spacing);
    // Quad-dominant mesh: the triangulation with border and grid points
    // inserted, triangles paired into quadrangles within the angle bounds.
    Mesh2D* getQuadMesh(double spacing, double maxAngle, double minAngle);
    // Rectangle grid over the shifted vertex box without the cells that lie
    // wholly outside; null for fewer than 2 points on an axis.
    RectangleMesh2D* getRectangleMesh(int nx, int ny, double dx, double dy);

private:
    MeshEl* loopElement(int i) const { return element(i); }
    MeshEl* loopBorder(int i) const { return borderElement(i); }
    // Writes the index to the loop entry and its border counterpart.
    void writeEntry(int loop, int position, int vertex);
    // The positions of every loop (true), or false when some entry is unset
    // or outside the vertex array.
    bool loopPoints(std::vector<std::vector<P2D>>& out, bool border) const;
    GrVertexArray* gridPointsInside(double spacing, const BBox2D& box, int nx, int ny, double ox, double oy);
    ConstrDelMesh2D* triangulateDelaunay(int method);
    ConstrDelMesh2D* triangulateEars(int orientation, int method);
};
