#pragma once
// Delaunay mesh whose edges may be constrained (edge flag 1): a constrained
// edge is never flipped and only split by new vertices, so the boundaries of
// a region survive triangulation and refinement.
//
// On top of the Delaunay mesh it builds triangulations from boundaries: a
// rectangle with a constrained border, the triangulation of another mesh's
// border or elements, the removal of the triangles outside a set of boundary
// loops (scan-line parity of the triangle centroids), an advancing-front
// triangulation of polygon loops, the replacement of a border edge by two
// edges through a new vertex, and Laplace smoothing.

#include "geometry/triangulation/DelaunayMesh2D.h"

#include <vector>

class GrVertexArray;
class Mesh2D;
struct ScanEdge;

class ConstrDelMesh2D : public DelaunayMesh2D {
public:
    KEX_MESH_TYPE(ConstrDelMesh2D)

    ConstrDelMesh2D();
    ConstrDelMesh2D(const ConstrDelMesh2D& other);
    // Advancing-front Delaunay triangulation of the vertices (grid structure).
    ConstrDelMesh2D(const GrVertexArray& vertices, int orientationCode);
    // Regular rectangle grid whose border edges are constrained.
    ConstrDelMesh2D(const P2D& p, const P2D& q, int nx, int ny, int orientationCode);
    // Triangulation of another mesh's border loops (source 0) or elements
    // (source 1); see initFromMesh.
    ConstrDelMesh2D(const Mesh2D& mesh, int source, int orientationCode);
    ~ConstrDelMesh2D() override;

    ConstrDelMesh2D& operator=(const ConstrDelMesh2D& other);
    int operator+=(const TriangleMesh2D& other);
    ConstrDelMesh2D operator+(const TriangleMesh2D& other) const;

    Mesh* newMesh() const override;
    MeshTypeInfo typeInfo() const override { return classTypeInfo(); }

    // Triangulates the loops of the mesh (its border elements for source 0,
    // its elements for source 1) and removes the triangles outside them.
    // 1 on success, 0 without loops or for another source.
    int initFromMesh(const Mesh2D& mesh, int source, int orientationCode);
    // Inserts the mesh's elements as constrained polygons and removes the
    // triangles outside them; 1.
    int initFromBorder(const Mesh2D& mesh, int orientationCode);
    // Takes over a given triangulation and makes it constrained Delaunay by
    // flipping its unconstrained edges; 1.
    int fromTriangulation(const Mesh2D& mesh);

    // Removes every triangle whose centroid lies outside the loops: a centroid
    // is inside when parity plus the number of loop edges right of it is odd.
    void removeOutsideTriangles(const GrVertexArray& vertices, const PointerArray& loops, int parity);
    void removeOutside(const Mesh2D& mesh, int parity);
    // Keeps the triangles inside the polygon through vertices 0 .. n-1.
    void clipToPolygon(const GrVertexArray& vertices);

    // Advancing-front triangulation of the polygon's loops (outer loop
    // counter-clockwise, holes clockwise); false when it gets stuck, the mesh
    // then being empty.
    bool triangulatePolygon(const Mesh2D& polygon, short earRule, int orientationCode);

    // Replaces the border edge a-b by the edges a-newVertex and newVertex-b
    // (newVertex already in the vertex array). 1 done, 0 an edge could not be
    // constrained, -1 refused.
    int replaceEdge(int a, int newVertex, int b, PointerArray* changed, short label);

    // Laplace smoothing of the interior vertices.
    void smooth(int passes);
    // The same for the vertices opposite the border edges only.
    void smoothBorderNeighbours(int passes);

private:
    // The live elements of the element list with three corners, in list
    // order, read in one pass: the element, its list position, its corners,
    // its neighbour references (entry 3i + k for corner and edge k of
    // triangle i) and its centroid.
    struct LiveTriangles {
        std::vector<MeshEl*> triangle;
        std::vector<int> listIndex;
        std::vector<int> corner;
        std::vector<EdgeRef> ref;
        std::vector<P2D> centroid;
        bool onlyTriangles = true;  // no live border element or polygon in the list
        bool ownTriangles = true;   // every triangle a MeshEl3, its number that of its entry
        // The entry of each edge's reverse, -1 on the border: filled where
        // the regions decided the outside.
        std::vector<int> twin;
    };
    void dropAll();
    // The outside triangles of removeOutsideTriangles (entries of isOutside
    // set), decided by regions where the mesh lets the parity rule's
    // answers be known from them: every answer is the rule's. false, with
    // nothing decided, for any other mesh. `edges` are the rule's loop edges
    // (in any order).
    bool outsideByRegions(const GrVertexArray& vertices, const PointerArray& loops,
                          const std::vector<ScanEdge>& edges, int parity, LiveTriangles& live,
                          std::vector<char>& isOutside);
    // The removal step of removeOutsideTriangles for a mesh whose neighbour
    // references are complete and consistent: the links stay, the border is
    // built from them. false, with nothing changed, for any other mesh.
    bool removeKeepingLinks(const LiveTriangles& live, const std::vector<char>& isOutside,
                            const PointerArray& outside);
    // The averaging of vertex v, starting in the triangle start: moves v to
    // the centre of its neighbours when its star closes, else leaves it.
    void smoothVertex(MeshEl* start, int position);
};
