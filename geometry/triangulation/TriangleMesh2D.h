#pragma once
// The kit's planar triangle mesh: a Mesh2D whose elements are triangles
// (MeshEl3) that know their neighbour across every edge, closed off by a
// border element (MeshElN, or a reversed MeshEl3 right after a start
// triangle) that runs around the mesh against the triangles' rotation, so
// that no neighbour link is ever null.
//
// Triangles that an operation replaces are marked deleted and stay in the
// element list until a compaction drops them in a batch; every loop over the
// elements skips deleted ones. Vertex numbers never change.
//
// Side tests use the sign s = +1 for orientation code 2 and -1 otherwise: a
// point lies outside a triangle edge when triSide of the directed edge
// returns s. Point location and insertion decide sides, in-circle tests and
// coincidence exactly (geometry/core/RobustPredicates.h), with no tolerance,
// on the positions as the vertex array stores them: floats read as doubles.
// A point is "on an edge" only when exactly on it and "on a vertex" only at
// exactly its position. The triangulation is therefore exact for every
// position the vertex array can hold, at any extent; what limits it is the
// float storage (GrVertexArray.h): at Gauss-Krueger or UTM coordinates
// (millions of metres) positions snap to a 0.25 m x 0.5 m lattice and nearer
// points become duplicates. Callers triangulate in coordinates relative to a
// local origin near their data. The kit's own classification functions
// (Line2D, Tr2D, P2D equality) keep their 1e-6 tolerances; the triangulation
// still uses them where a position is looked up by its coordinates (the ends
// of an edge to be released, a polygon's start triangle), in the checks of
// vertex removal and refinement, in the statistics, and where search windows
// are pruned (only on the safe side: a window is closed only when clearly
// out of reach).
//
// The insertion machinery (location, insertion region, fan) is shared with
// the Delaunay meshes through the virtual hooks getCavitySize, needsFlip and
// the two getInsertionRegion forms.

#include "geometry/core/BBox2D.h"
#include "geometry/core/PointerArray.h"
#include "geometry/core/Points.h"
#include "geometry/core/Quadtree.h"
#include "geometry/core/RobustPredicates.h"
#include "geometry/meshes/GrVertexArray.h"
#include "geometry/meshes/Mesh2D.h"
#include "geometry/meshes/MeshElement.h"
#include "geometry/meshes/TriangulationState.h"
#include "geometry/triangulation/MeshLocation.h"

#include <vector>

class GrVertex;
class GrVertexArray;
class RectangleMesh2D;

// Edge record of the in-place flip pass: the two vertex numbers and the
// references of both sides. Records order by the higher, then the lower
// number, both descending.
struct EdgePair {
    int higher = -1;
    int lower = -1;
    EdgeRef first;
    EdgeRef second;
};
int compareEdgePairs(const EdgePair& a, const EdgePair& b);

// Active-edge record of the divide-and-conquer triangulation: the two vertex
// numbers as given, the lower and the higher of them, and a reference. Keys
// order by the lower, then the higher number, ascending.
struct EdgeKey {
    EdgeKey() = default;
    EdgeKey(int a, int b) : firstVertex(a), secondVertex(b), low(a < b ? a : b), high(a < b ? b : a) {}
    EdgeKey(int a, int b, const EdgeRef& r) : EdgeKey(a, b) { ref = r; }
    int higher() const { return high; }
    int lower() const { return low; }

    int firstVertex = -1;
    int secondVertex = -1;
    int low = -1;
    int high = -1;
    EdgeRef ref;
};
int compareEdgeKeys(const EdgeKey& a, const EdgeKey& b);

class TriangleMesh2D : public Mesh2D {
public:
    KEX_MESH_TYPE(TriangleMesh2D)

    TriangleMesh2D();
    TriangleMesh2D(const TriangleMesh2D& other);
    // Regular subdivision of the triangle a, b, c with n vertices per side.
    TriangleMesh2D(const P2D& a, const P2D& b, const P2D& c, int n, int orientationCode);
    // Regular subdivision of the rectangle with opposite corners p and q.
    TriangleMesh2D(const P2D& p, const P2D& q, int nx, int ny, int orientationCode);
    // Sweep triangulation of a point set.
    TriangleMesh2D(const GrVertexArray& vertices, int orientationCode);
    ~TriangleMesh2D() override;

    TriangleMesh2D& operator=(const TriangleMesh2D& other);
    int operator+=(const TriangleMesh2D& other);
    TriangleMesh2D operator+(const TriangleMesh2D& other) const;

    Mesh* newMesh() const override;
    MeshTypeInfo typeInfo() const override { return classTypeInfo(); }
    // Four ints per live triangle: V0 V1 V2 -1.
    int* getElementIndexArray(int& total, int* elementCount) override;
    int renumberVertices(const IndexTable& table) override;
    // Mesh2D's point location answered by the triangle location below.
    int locate(const P2D& point, ElementLocation& where, MeshEl* hint = nullptr) override;

    // ---- point location
    virtual MeshLocation getSurroundingEl(const P2D& point, MeshEl* hint);
    // Straight walk from start; mode 1 stops at constrained edges.
    MeshLocation walk(const P2D& point, MeshEl* start, short mode);
    MeshLocation locateByScan(const P2D& point);

    // ---- insertion hooks (plain mesh: no cavity, never flips)
    virtual int getCavitySize(const P2D& point, MeshEl* hint);
    virtual bool needsFlip(int& e0, int& e1, int& o0, int& o1);
    virtual TriangulationState getInsertionRegion(const P2D& point, const MeshLocation& where);
    virtual void getInsertionRegion(const P2D& point, const MeshLocation& where, TriangulationState& region);

    // ---- insertion
    int insertVertex(int vertex, PointerArray* created, PointerArray* removed, MeshEl* hint);
    int insertVertex(const GrVertex& vertex, PointerArray* created, PointerArray* removed, MeshEl* hint);
    int insertVertex(const P2D& point, PointerArray* created, PointerArray* removed, MeshEl* hint);
    int insert(const GrVertexArray& vertices);
    int insert(int vertex, short label);
    int retriangulateRegion(int vertex, TriangulationState& region, PointerArray* created,
                            PointerArray* removed);
    int retriangulateRegionInPlace(int vertex, TriangulationState& region, PointerArray* changed,
                                   short label);

    // ---- Lawson flips
    int flipEdge(PtrQueue& queue, const EdgeRef& edge, PointerArray& created, PointerArray& removed);
    void optimize(PointerArray* region, PointerArray* created, PointerArray* removed);
    void optimizeInPlace(PointerArray& region, PointerArray* changed);

    // ---- refinement: no circumradius above r afterwards, unless a bound on
    // the work stopped it (reported)
    void refine(double r);

    // ---- statistics (compact first when due)
    void minMaxAngle(double& minAngle, double& maxAngle);
    double area();
    void minMaxRadiusRatio(double& minRatio, double& maxRatio);
    void countAngles(double limit, int& below, int& atOrAbove);
    int countNonAcuteAngles();
    void minMaxEdgeLength(double& minLength, double& maxLength);

    // ---- utilities
    int checkDegenerate();
    void vertexNeighbours(int vertex, PointerArray& out);
    RectangleMesh2D* toQuadMesh();
    int buildSearchGrid(int resolution);
    int buildSearchGrid(const BBox2D& box, int resolution);

    // Drops the deleted triangles from the element list when the pending
    // count is above a positive threshold.
    void compactIfDue();
    void compactNow();

    VertexQuadtreeGrid* vertexQuadtree = nullptr;
    EdgeRef* edgeRefBuffer = nullptr;
    int edgeRefBufferSize = 0;
    int pendingCompactions = 0;
    int compactThreshold = 1;
    short isConvex = 0;

protected:
    // Position of vertex v ((0, 0) for a number outside the array).
    P2D pos(int v) const {
        if (static_cast<unsigned>(v) >= static_cast<unsigned>(vertexArray->getNumVertices()) ||
            vertexArray->getDimension() < 2)
            return vertexArray->getP2D(v);
        const float* r = vertexArray->getValues() + static_cast<size_t>(v) * vertexArray->getNumValues();
        return P2D(r[0], r[1]);
    }
    // +1 for orientation code 2, -1 otherwise.
    int orientationSign() const { return orientation == 2 ? 1 : -1; }
    // New triangle / border element carrying the right orientation codes.
    MeshEl3* makeTriangle(int a, int b, int c);
    MeshEl* makeBorder(int n, int orientationCode);
    void setVertexEl(int v, MeshEl* e);
    void pointVerticesTo(MeshEl* e);
    // The same for one of the mesh's own triangles, its corners read directly.
    void pointVerticesTo(MeshEl3* t) {
        if (!vertexElList) return;
        for (const int v : t->v) {
            if (static_cast<unsigned>(v) < static_cast<unsigned>(vertexElList->count)) {
                vertexElList->items[v] = t;
                vertexElList->sorted = 0;
            } else {
                vertexElList->setAt(v, t);
            }
        }
    }
    // The triangle's three positions.
    void trianglePoints(const MeshEl* e, P2D& a, P2D& b, P2D& c) const {
        a = pos(e->getVertex(0));
        b = pos(e->getVertex(1));
        c = pos(e->getVertex(2));
    }
    // Point test against a triangle (Tr2D::contains answers: 0, 1, 2, 3).
    int classify(const MeshEl* e, const P2D& p) const;
    // Kind 2 location refined: edge by the line tests, vertex by equality.
    MeshLocation edgeLocation(MeshEl* e, const P2D& p) const;
    void releaseStatsIfDue();
    EdgeRef* ensureEdgeRefBuffer(int n);
    bool quadtreeHolds(int v) const;

private:
    void buildTriangleGrid(P2D a, P2D b, P2D c, int n, int orientationCode);
    void buildRectangleGrid(const P2D& p, const P2D& q, int nx, int ny, int orientationCode);
    void buildSweep(const GrVertexArray& vertices, int orientationCode);
};

// Shared side test, exact: -1 when r lies left of p->q, +1 right of it, 0 on
// the line (the answers of Line2D::side, without its tolerance). Inline: the
// insertion, the walks and the pocket filling call it in their inner loops.
inline int triSide(const P2D& p, const P2D& q, const P2D& r) { return -kex::orient2d(p, q, r); }
// Exact: 1 strictly inside the circumcircle of (a, b, c) given in orientation
// code o, 2 exactly on it, 0 outside.
inline int triInCircle(const P2D& a, const P2D& b, const P2D& c, int o, const P2D& p) {
    const int s = kex::incircle(a, b, c, p);
    if (s == 0) return 2;
    return (o == 1 ? s < 0 : s > 0) ? 1 : 0;
}
