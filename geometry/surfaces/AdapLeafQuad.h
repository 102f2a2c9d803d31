#pragma once
// One cell of an adaptive subdivision of a parameter rectangle: a quadtree of
// axis-parallel boxes, or a tree of triangles split into four at their edge
// midpoints. The surface's quadtree approximation builds the root over the
// box of its domain and splits cells where the surface deviates from the two
// triangles of a cell; the tree then shares the surface samples at the cell
// corners between neighbouring cells, finds the leaf or corner at a point,
// finds neighbouring cells through path codes, and turns its leaves into
// meshes and approximation triangles.
//
// Corners: box cell corners 0 (min), 1 (max.x, min.y), 2 (max), 3 (min.x,
// max.y); a triangle cell uses its three vertices. Children of a box cell:
// 0 lower left, 1 lower right, 2 upper left, 3 upper right. Children of a
// triangle (a, b, c) with edge midpoints ab, bc, ca: 0 = (a, ab, ca),
// 1 = (ab, b, bc), 2 = (ca, bc, c), 3 = (ab, bc, ca).
//
// Path codes (assignCodes): a cell with children carries the digits of the
// path from the root ("" for the root, "0" .. "3" below it, ...), a leaf the
// same followed by "L". neighbour() reads the digits from the codes.
//
// Traversals visit children 0, 1, 2, 3 in order and act on leaves only.
// Nothing here throws; failed allocations are reported through KexError.

#include "geometry/core/BBox2D.h"
#include "geometry/core/Points.h"
#include "geometry/core/Tr2D.h"
#include "geometry/meshes/GrVertex.h"

#include <cstdint>

class Domain2D;
class DelaunayMesh2D;
class Mesh3D;
class ParamSurface;
class PointerArray;

// A surface sample at a cell corner, shared by every cell that meets there.
struct AdapLeafCorner {
    GrVertex value;
    P2D position;
    int tag = -1;       // not read by the tree
    int edgeMark = -1;  // 1 once an inside edge through the corner was collected
    int inside = 0;     // the domain contains the position
    std::int16_t refCount = 1;
};

class AdapLeafQuad {
public:
    // Directions of neighbour().
    enum Direction { South = 0, SouthEast, East, NorthEast, North, NorthWest, West, SouthWest };

    // Empty cell: kind 0, no children, no parent.
    AdapLeafQuad();
    // Box cell over the box of the two points.
    AdapLeafQuad(const P2D& min, const P2D& max, int depth, AdapLeafQuad* parent);
    // Triangle cell.
    AdapLeafQuad(const P2D& a, const P2D& b, const P2D& c, int depth, AdapLeafQuad* parent);
    // Deletes the children, the code and the shape and releases the corners.
    ~AdapLeafQuad();

    AdapLeafQuad(const AdapLeafQuad&) = delete;
    AdapLeafQuad& operator=(const AdapLeafQuad&) = delete;

    // Four children of depth + 1; the children array (null after a failed
    // allocation, the cell then stays a leaf).
    AdapLeafQuad** subdivideQuadrangle();
    AdapLeafQuad** subdivideTriangle();

    // Shares or creates the corner records, children first: a cell with
    // children takes its children's outer corners, a leaf shares the record
    // that findCorner on the root finds at a corner position, or creates one
    // from the surface's point there.
    void linkCorners(ParamSurface* surface, AdapLeafQuad* root);
    // linkCorners(surface, this) when a surface is given, then assignCodes("").
    void prepare(ParamSurface* surface);
    void assignCodes(const char* prefix);

    void resetEdgeMarks();
    void markInside(Domain2D* domain);
    // Appends a new LineSegment2D (caller owns) for every leaf edge whose two
    // corners are inside and marks both corners.
    void collectInsideEdges(PointerArray& list);
    // Appends new ApproxTriangle records (caller owns) of the leaves.
    void collectTriangles(PointerArray& list);

    AdapLeafQuad* findLeaf(const P2D& point);
    AdapLeafCorner* findCorner(const P2D& point);
    int isActive() const;
    // Box cell: bit i set when child i's box meets the triangle; else 0.
    int childrenMeeting(const Tr2D& triangle) const;
    static AdapLeafQuad* commonAncestor(AdapLeafQuad* a, AdapLeafQuad* b, AdapLeafQuad* c);
    // The adjacent cell of a box cell in the direction (0 south .. 7
    // south-west, counter-clockwise); it may be larger than this cell. Null at
    // the border of the tree, for the root, for triangle cells and without
    // codes.
    AdapLeafQuad* neighbour(int direction);

    // New meshes of the leaves, owned by the caller.
    DelaunayMesh2D* toMesh2D();
    Mesh3D* toMesh3D();

    static int digitValue(char c) { return c - '0'; }

    bool isLeaf() const { return children == nullptr; }
    int cornerCount() const { return kind == 3 ? 3 : kind == 4 ? 4 : 0; }
    // Corner position i from the shape ((0, 0) outside).
    P2D cornerPosition(int i) const;

    char* code = nullptr;
    AdapLeafQuad** children = nullptr;
    AdapLeafQuad* parent = nullptr;
    AdapLeafCorner* corners[4] = {nullptr, nullptr, nullptr, nullptr};
    GrVertex values[4];
    BBox2D* box = nullptr;     // the area of a box cell
    Tr2D* triangle = nullptr;  // the area of a triangle cell
    std::int16_t depth = 0;
    std::int16_t kind = 0;  // 4 box, 3 triangle, 0 empty

private:
    AdapLeafQuad** allocateChildren(const char* where);
    // The digit of this cell within its parent, read from its code; -1
    // without one.
    int codeDigit() const;
    AdapLeafQuad* straightNeighbour(int direction);
};
