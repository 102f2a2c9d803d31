#pragma once
// Plane sweep structures of the sweep Delaunay triangulation: a horizontal
// line moves in increasing y over the vertices; the beach line of parabolic
// arcs is a doubly linked list of arc records between two sentinels, and
// site events and circle events wait in one heap keyed by their y. Every
// circle event closes one Delaunay triangle; the arcs left at the end give
// the border polygon.

#include "geometry/core/AVLTree.h"
#include "geometry/core/PointerArray.h"
#include "geometry/core/Points.h"
#include "geometry/meshes/MeshElement.h"

class GrVertexArray;
class PolygonalMesh;

// One arc of the beach line (one per site, plus the copies made when an arc
// is split).
struct SweepArc {
    P2D site;
    int index = -1;      // vertex index; -1 for the sentinels
    double key = 0.0;    // the site's y while waiting, then the circle event's y
    int heapIndex = -1;  // position in the event heap, -1 when not queued
    SweepArc* right = nullptr;
    SweepArc* left = nullptr;
    int state = 0;             // 0 site not reached, 1 on the beach line, 2 left, 3 right sentinel
    EdgeRef* link = nullptr;   // pending neighbour of the next triangle at this arc's right breakpoint
    SweepArc* twin = nullptr;  // the other arc of a split pair sharing the pending link
    int inTree = 0;            // 1 in the search tree, 0 not, -1 sentinel

    SweepArc() = default;
    SweepArc(const P2D& s, int i) : site(s), index(i), key(s.y) {}
    // The copy of a split: everything but the heap position and the tree flag.
    SweepArc(const SweepArc& o)
        : site(o.site),
          index(o.index),
          key(o.key),
          right(o.right),
          left(o.left),
          state(o.state),
          link(o.link),
          twin(o.twin) {}
    SweepArc& operator=(const SweepArc&) = delete;

    // The neighbour, or null when it is a sentinel.
    SweepArc* rightArc() const { return right && right->state != 3 ? right : nullptr; }
    SweepArc* leftArc() const { return left && left->state != 2 ? left : nullptr; }
    // The sweep position at which this arc vanishes between its neighbours;
    // 0 with converging 0 when it never does.
    double circleEvent(int& converging) const;
    // Hands a pending link to the twin (clearing both twin pointers), or
    // keeps it when there is no twin.
    void giveLink(EdgeRef* l);
};

// Site x, ties by address; only identical arcs compare equal.
int arcOrder(const void* a, const void* b);

// Array-backed min-heap of arcs on their key; each queued arc knows its
// position.
class SweepEventHeap {
public:
    explicit SweepEventHeap(int growStep);
    SweepEventHeap(const SweepEventHeap&) = delete;
    SweepEventHeap& operator=(const SweepEventHeap&) = delete;

    void push(SweepArc* arc);
    // The arc with the smallest key (null when empty), no longer queued.
    SweepArc* pop();
    SweepArc* top() const { return items.count > 0 ? at(0) : nullptr; }
    bool isEmpty() const { return items.count == 0; }
    void remove(SweepArc* arc);
    // converging 0 drops the arc's event; otherwise the arc is queued or
    // re-keyed with `key`.
    void update(SweepArc* arc, double key, int converging);

    PointerArray items;

private:
    SweepArc* at(int i) const { return static_cast<SweepArc*>(items.items[i]); }
    void place(int i, SweepArc* arc) {
        items.items[i] = arc;
        arc->heapIndex = i;
    }
    // Both answer the arc's final position.
    int moveUp(int i);
    int moveDown(int i);
};

class SweepLine {
public:
    SweepLine();
    ~SweepLine();
    SweepLine(const SweepLine&) = delete;
    SweepLine& operator=(const SweepLine&) = delete;

    // Places the sites of the lowest y, taken from the heap.
    void initFirstSites(SweepEventHeap& heap);
    void insertSite(SweepArc* arc) { splitArc(locateArc(arc), arc); }
    // The arc above the new site, or null on an empty line.
    SweepArc* locateArc(SweepArc* s);
    // Inserts the site arc q into arc p (a copy of p takes the left part), or
    // between the sentinels when p is null.
    void splitArc(SweepArc* p, SweepArc* q);
    // Unlinks an arc whose circle event fired.
    void removeArc(SweepArc* a);
    // The arcs between the sentinels, left to right.
    void listArcs(PtrQueue& queue) const;
    // x of the breakpoint between the arcs of sites a (left) and b (right)
    // with the sweep line at y.
    static double breakpointX(const P2D& a, const P2D& b, double y);

    SweepArc* leftEnd;
    SweepArc* rightEnd;
    double minX;  // extent of the arcs last placed in the tree
    double maxX;
    AVLTree tree;  // a run of arcs around the latest insertions, by arcOrder

private:
    // Whether arc lies above the new site s.
    bool isAbove(const SweepArc* arc, const SweepArc* s) const;
};

// The sweep: triangles (orientation code 2) of the vertices appended to the
// mesh's element list with their neighbour references, and the border element
// (orientation code 1) to its border list. Answers the number of triangles.
int sweepTriangulate(PolygonalMesh& mesh, const GrVertexArray& vertices);
