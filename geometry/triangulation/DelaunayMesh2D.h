#pragma once
// Triangle mesh that keeps the Delaunay property: no vertex lies strictly
// inside the circumcircle of a triangle unless a constrained edge separates
// the two. Vertices are added one at a time (the triangles whose circumcircle
// holds the new point are cut out and refilled as a fan from it), removed
// again (the star is refilled), and edges can be forced into the mesh as
// constrained edges.
//
// Exactness: every orientation, in-circle and segment-crossing decision of
// the insertion, the flips, the constrained edges and the batch
// constructions (advancing front, wall algorithm, plane sweep and their
// search structures) is made with the exact predicates of
// geometry/core/RobustPredicates.h on the stored vertex positions, so the
// result is a Delaunay triangulation (constrained where edges are) of those
// positions at any extent: a 300 m square in degrees triangulates as well as
// the unit square. Only exact duplicates are dropped. The positions are
// floats (GrVertexArray.h): at Gauss-Krueger or UTM offsets of millions of
// metres they snap to a 0.25 m x 0.5 m lattice, so a 100 m square
// triangulated in map coordinates loses its nearer points as duplicates;
// callers triangulate in coordinates relative to a local origin near their
// data (steps of at most 1/128 m within 100 km of it).
//
// TriangulationState as the operations here fill it:
//   elementList   the triangles to be replaced (crossed triangles, the star)
//   boundaryList  pointers to the EdgeRefs around them, each naming the
//                 element outside and its edge facing the region, as a chain
//   firstEdge, lastEdge, edgeCount   the border edges the region replaces
//   vertexA, vertexB   ends of a constrained edge being split (edge
//                 insertion: ring positions of its two ends; removal: flags)
//   startElement  the border element that is rebuilt
//   mode          0 none, 1 insertion region, 2 edge pockets, 3 points on
//                 an edge, 4 star of a vertex being removed

#include "geometry/triangulation/TriangleMesh2D.h"

#include <vector>

class CompactInsertion;
class GrVertex;
class HashTable;
class Mesh2D;
class TriangulateStructure2D;

// Registers the Delaunay mesh of a point set as the builder that the 2D
// meshes call; the program calls it once at start-up (again is harmless).
void registerDelaunayMeshBuilder();

class DelaunayMesh2D : public TriangleMesh2D {
public:
    KEX_MESH_TYPE(DelaunayMesh2D)

    DelaunayMesh2D();
    explicit DelaunayMesh2D(const TriangleMesh2D& mesh);
    DelaunayMesh2D(const DelaunayMesh2D& other);
    DelaunayMesh2D(const P2D& a, const P2D& b, const P2D& c, int orientationCode);
    DelaunayMesh2D(const P2D& p, const P2D& q, int nx, int ny, int orientationCode);
    // Start triangle of three vertices of an array (the whole array is copied).
    DelaunayMesh2D(const GrVertexArray& vertices, int a, int b, int c, int orientationCode);
    // Triangulation of the vertices by a method code: 0 insertion, 1 insertion
    // over a search grid, 2 and 3 advancing front (grid, matrix structure),
    // 4 plane sweep, 5 wall algorithm; other codes leave the mesh empty. The
    // loops (elements of two or more vertices) become constrained edges,
    // except with method 5.
    DelaunayMesh2D(const GrVertexArray& vertices, int orientationCode, int method);
    DelaunayMesh2D(const GrVertexArray& vertices, const PointerArray& loops, int orientationCode, int method);
    ~DelaunayMesh2D() override;

    DelaunayMesh2D& operator=(const DelaunayMesh2D& other);
    // Refused: Delaunay meshes are not joined.
    int operator+=(const TriangleMesh2D& other);

    Mesh* newMesh() const override;
    MeshTypeInfo typeInfo() const override { return classTypeInfo(); }

    int getCavitySize(const P2D& point, MeshEl* hint) override;
    bool needsFlip(int& a, int& b, int& c, int& d) override;
    TriangulationState getInsertionRegion(const P2D& point, const MeshLocation& where) override;
    void getInsertionRegion(const P2D& point, const MeshLocation& where, TriangulationState& region) override;

    // Random incremental insertion of every vertex of the array (fixed seed).
    int insert(const GrVertexArray& vertices);
    // The order in which insert takes n vertices before it picks its start
    // triangle: a permutation drawn after seeding the kit's generator with 1.
    static std::vector<int> insertionOrder(int n);
    using TriangleMesh2D::insert;
    // 1 when the mesh passes the check: mode 0 global, mode 1 local.
    int checkDelaunay(int mode);

    // ---- constrained edges
    int insertEdge(int a, int b, PointerArray* newElements, PointerArray* removedElements,
                   PointerArray* aroundA);
    int insertEdge(const GrVertex& from, const GrVertex& to);
    int insertEdge(const P2D& from, const P2D& to);
    int insertPolygon(Mesh2D& polygon);
    int removePointOnConstrEdge(int v);
    bool unconstrainEdge(const P2D& p, const P2D& q, MeshLocation* location);
    int unconstrainSegment(const P2D& p, const P2D& q, MeshLocation* location);
    int fillEdgePockets(TriangulationState& state, PointerArray* newElements, PointerArray* removedElements);
    int findPocketInnerVertex(TriangulationState& state);
    TriangulationState getEdgeSplitRegion(const P2D* points, int count, const MeshLocation& where);
    int insertPointsOnEdge(const P2D* points, int* vertices, int count, TriangulationState& state,
                           PointerArray* newElements, PointerArray* removedElements);
    void insertConstrainedGrid(double x0, double y0, double x1, double y1, int n);

    // ---- batch triangulations (each replaces the mesh's content)
    // Advancing front; structure code 0 grid, 1 matrix, other none. 1, or 0
    // when the vertices are collinear (the mesh then holds nothing).
    int triangulate(const GrVertexArray& vertices, const PointerArray& loops, int structureCode);
    int triangulate(const GrVertexArray& vertices, int structureCode);
    void triangulateSweep(const GrVertexArray& vertices);
    void triangulateDewall(const GrVertexArray& vertices, int structureCode);
    // One level of the wall algorithm; the number of hull edges found.
    int dewall(TriangulateStructure2D& structure, HashTable& activeEdges, EdgeRef& hullEdge, short axis);

    // ---- vertex removal
    int removePoint(int vertex, PointerArray* newElements, PointerArray* removedElements, MeshEl* hint);
    int fillStarHole(TriangulationState& state, PointerArray& newElements, PointerArray& removedElements);
    int fillBorderNotch(TriangulationState& state, PointerArray& newElements, PointerArray& removedElements);
    int fillStarHoleByEars(int vertex, TriangulationState& state, PointerArray& newElements,
                           PointerArray& removedElements);

protected:
    // The bulk insertion's first part over a compact copy of the mesh
    // (DelaunayMesh2D.cpp).
    friend class CompactInsertion;

    static TriangulateStructure2D* makeStructure(const GrVertexArray& vertices, const PointerArray* loops,
                                                 int structureCode);
    void replaceVertexArray(const GrVertexArray& vertices);
    void buildByMethod(const GrVertexArray& vertices, const PointerArray* loops, int orientationCode, int method);
    int inCircle(const MeshEl* t, const P2D& p) const;
    int insertEdgeAt(int a, int b, PointerArray* newElements, PointerArray* removedElements,
                     PointerArray* aroundA);
    // The triangles around vertex v in elementsAroundVertex's order when v
    // has a table entry and its star closes; false otherwise.
    bool innerVertexStar(int v, std::vector<void*>& out) const;
    int splitAtCrossing(int a, int b, MeshEl* crossed, int edge, PointerArray* newElements,
                        PointerArray* removedElements);
    void compactAfterEdge();
    bool releaseEdge(MeshEl* n, int i);
    void startTriangle(int a, int b, int c);
    int unconstrainFrom(const P2D& p, const P2D& q, MeshLocation* location, bool segment);
};
