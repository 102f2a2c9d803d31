#pragma once
// Sparse neighbour tables: which edges of a set of elements fit together.
//
// SparseVector turns every element into a ring of directed edges (EdgeNode),
// sorts the nodes' start vertices into buckets of coincident positions, joins
// opposite edges of neighbouring elements (setting their neighbour
// references) and extracts the border loops from the edges that stay
// unmatched. The positions come from the mesh: curveValue gives a sort key,
// curvesEqual tells coincident vertices, curveIndicesValid whether two start
// vertices may be joined (the domains of the triangulation answer for their
// boundary curves; a plain polygonal mesh answers 0.0, 0 and 1).
//
// Rings: node j of a regular element stands for edge j and its next is node
// j + 1; the ring of a border element runs the other way, its nodes standing
// for the inner elements' edges. Joining two rings merges them, so each ring
// is always the outline of a connected group of joined elements.
//
// TriangulateNode and TriangulateCandidate are two records of the
// triangulation's point search structures.

#include "geometry/core/PointerArray.h"
#include "geometry/core/Points.h"
#include "geometry/meshes/MeshElement.h"

#include <cstdint>

class PolygonalMesh;

// One directed edge of an element.
struct EdgeNode {
    EdgeNode() = default;
    explicit EdgeNode(int v) : vertex(v) {}
    EdgeNode(const EdgeNode&) = delete;
    EdgeNode& operator=(const EdgeNode&) = delete;
    ~EdgeNode() { delete ref; }

    EdgeRef* ref = nullptr;    // owned; the element edge this node stands for
    std::int32_t visited = 0;  // set by the orientation pass
    std::int32_t bucket = -1;  // index of the bucket holding the node
    std::int32_t vertex = -1;  // start vertex of the edge
    std::int32_t level = -1;   // position on the loop stack, -1 otherwise
    EdgeNode* next = nullptr;  // starts where this edge ends
    EdgeNode* prev = nullptr;  // ends where this edge starts
};

class SparseVector {
public:
    SparseVector();
    // Rings of the listed elements (null and deleted entries skipped), sorted
    // into buckets. Meshes of dimension other than 2, 3 or 4 give an empty
    // table (reported). `extra` is handed to curvesEqual.
    SparseVector(PolygonalMesh* mesh, const PointerArray& elements, void* extra);
    // One node per mesh vertex, without references or rings.
    SparseVector(PolygonalMesh* mesh, void* extra);
    SparseVector(const SparseVector&) = delete;
    SparseVector& operator=(const SparseVector&) = delete;
    ~SparseVector();

    // Joins all fitting edge pairs, then puts the border loops into the queue:
    // for each loop a null entry followed by its EdgeRef pointers, which then
    // belong to the queue's user. 1 when every node went into a loop.
    int linkNeighbours(PolygonalMesh* mesh, PtrQueue& queue);
    // The border loops of the ring that contains `start`; 1, or 0 when the
    // ring is broken.
    int establishNeighbourInfos(PtrQueue& queue, EdgeNode* start);
    // The node of the opposite edge, or null.
    EdgeNode* getNeighbour(EdgeNode* p);
    // A node from p's start to p's end (an element of the other orientation).
    EdgeNode* getNeighbour2(EdgeNode* p);
    // Orients the elements group by group; returns the number of groups.
    int propagateOrientation();

    EdgeNode* firstNode();
    EdgeNode* nextNode();
    void removeNode(EdgeNode* node);
    int nodeCount() const { return count; }
    PointerArray nodeList() const { return nodes; }

    PointerArray buckets;  // of PointerArray* of EdgeNode*
    PointerArray nodes;    // every node made, owned
    int count = 0;         // nodes still in buckets
    int dimension = 0;

private:
    PointerArray* bucketAt(int i) const
    {
        return static_cast<unsigned>(i) < static_cast<unsigned>(buckets.count)
                   ? static_cast<PointerArray*>(buckets.items[i])
                   : nullptr;
    }
    bool acceptDimension(PolygonalMesh* mesh);
    void sortIntoBuckets(PolygonalMesh* mesh, void* extra);
    void join(EdgeNode* p, EdgeNode* q);

    int cursorBucket = 0;
    int cursorPos = -1;
};

struct TriangulateNode {
    TriangulateNode() = default;
    TriangulateNode(int i, const P2D& p) : index(i), point(p) {}
    // Copies every field except aux1 and aux2, which stay null.
    TriangulateNode(const TriangulateNode& o)
        : index(o.index), cellX(o.cellX), cellY(o.cellY), flagA(o.flagA), flagB(o.flagB), point(o.point),
          link1(o.link1), link2(o.link2), value(o.value), edge(o.edge)
    {
    }
    TriangulateNode& operator=(const TriangulateNode&) = default;

    std::int32_t index = -1;
    std::int32_t cellX = 0;
    std::int32_t cellY = 0;
    std::int16_t flagA = 0;
    std::int16_t flagB = 0;
    P2D point{0.0, 0.0};
    void* link1 = nullptr;
    void* link2 = nullptr;
    void* aux1 = nullptr;
    void* aux2 = nullptr;
    double value = 0.0;
    EdgeRef edge;
};

struct TriangulateCandidate {
    void clear() { set(0, 0, 0, 0, 0.0, 0.0, 0.0, 0.0); }
    void set(int a0, int a1, int b0, int b1, double u0, double u1, double v0, double v1)
    {
        i0 = a0;
        i1 = a1;
        j0 = b0;
        j1 = b1;
        x0 = u0;
        x1 = u1;
        y0 = v0;
        y1 = v1;
    }

    std::int32_t i0 = 0, i1 = 0, j0 = 0, j1 = 0;
    double x0 = 0.0, x1 = 0.0, y0 = 0.0, y1 = 0.0;
};
