#pragma once
// The search structure of the advancing-front triangulations: one node per
// input vertex, the constrained edges, the bounding box, and the searches
// (Delaunay third point of an edge, first edge across a dividing line,
// nearest node) built on a few virtual operations that enumerate the nodes of
// a rectangular window of cells and grow that window. The cell model itself
// belongs to the subclasses (TriangulateMatrix2D, TriangulateGrid2D,
// TriangulateNone2D).
//
// The structure also carries the per-vertex state of polygon triangulation:
// loop links (walked through `left`), inner angles and the rule that picks
// the next edge to cut.
//
// Reports go through KexError at level 4 ("Cocircular vertices detected",
// "Intersection detected"); they are not failures, the search goes on.

#include <memory>
#include <vector>

#include "geometry/core/BBox2D.h"
#include "geometry/core/Line2D.h"
#include "geometry/core/PointerArray.h"
#include "geometry/core/Points.h"
#include "geometry/core/RobustPredicates.h"
#include "geometry/meshes/MeshElement.h"

class GrVertexArray;
class Mesh2D;

// One input vertex. Created by the structure, never by its users.
struct TriangulateNode {
    int index = 0;   // vertex index in the input array
    int column = 0;  // cell of the node in the subclass's cell model
    int row = 0;
    short state = 0;  // free for the driving triangulation
    short mark = 0;   // 1 once taken as a candidate; 0 whenever collected
    P2D p;
    TriangulateNode* left = nullptr;   // predecessor in the node's loop
    TriangulateNode* right = nullptr;  // successor in the node's loop
    TriangulateNode* bucketNext = nullptr;
    TriangulateNode* bucketPrev = nullptr;
    double angle = 0.0;  // inner angle of the loop in degrees (polygon mode)
    EdgeRef edge;        // free for the driving triangulation

    TriangulateNode() = default;
    TriangulateNode(int i, const P2D& pos) : index(i), p(pos) {}
    // Copies everything except the bucket links, which stay null.
    TriangulateNode(const TriangulateNode& o)
        : index(o.index),
          column(o.column),
          row(o.row),
          state(o.state),
          mark(o.mark),
          p(o.p),
          left(o.left),
          right(o.right),
          angle(o.angle),
          edge(o.edge) {}
    TriangulateNode& operator=(const TriangulateNode&) = delete;

#ifndef GLIDORA_PLAIN_ELEMENTS
    // One per input vertex, made and dropped together: from a slot pool.
    static constexpr std::size_t kSlot = 96;
    static void* operator new(std::size_t size) {
        void* p = size <= kSlot ? kex::SlotPool<kSlot>::allocate() : ::operator new(size);
        if (!p) throw std::bad_alloc();
        return p;
    }
    static void operator delete(void* p, std::size_t size) noexcept {
        if (size <= kSlot)
            kex::SlotPool<kSlot>::release(p);
        else
            ::operator delete(p);
    }
#endif
};
#ifndef GLIDORA_PLAIN_ELEMENTS
static_assert(sizeof(TriangulateNode) <= TriangulateNode::kSlot, "a node fits its pool slot");
#endif

// A search window: an inclusive rectangle of cells and its bounds.
struct TriangulateCandidate {
    int firstColumn = 0;
    int lastColumn = 0;
    int firstRow = 0;
    int lastRow = 0;
    double xmin = 0.0;
    double xmax = 0.0;
    double ymin = 0.0;
    double ymax = 0.0;
};

// A constrained edge: the vertex indices of its ends.
struct TriangulateEdge {
    int a = 0;
    int b = 0;

    TriangulateEdge() = default;
    TriangulateEdge(int va, int vb) : a(va), b(vb) {}
};

class TriangulateStructure2D {
public:
    // Empty: no nodes, mode 0, ear rule 2, owner of its nodes.
    TriangulateStructure2D();
    // A node for every vertex, in order; the box spans all positions.
    explicit TriangulateStructure2D(const GrVertexArray& vertices);
    // As above, then the edges of the elements become constrained edges.
    TriangulateStructure2D(const GrVertexArray& vertices, const PointerArray& elements);
    // From a mesh whose first k elements repeat its k border loops: type 2
    // polygon mode with nodes for the loop vertices only, linked along the
    // loops (right = next vertex of the element), the loop edges constrained;
    // type 1 every vertex with the loop edges constrained; type 0 every vertex.
    TriangulateStructure2D(const Mesh2D& mesh, int type);
    virtual ~TriangulateStructure2D();

    TriangulateStructure2D(const TriangulateStructure2D&) = delete;
    TriangulateStructure2D& operator=(const TriangulateStructure2D&) = delete;

    // ------------------------------------------------------------ cell model
    virtual int minColumn() const { return 0; }
    virtual int minRow() const { return 0; }
    virtual int columnEnd() const { return 1; }
    virtual int rowEnd() const { return 1; }
    // Expected number of edges along a dividing line of the axis (0 constant
    // x, 1 constant y) or, for 2, in the whole structure.
    virtual int estimateSize(int axis) const = 0;
    // Whether and where to divide; 0 when too small.
    virtual int chooseSplit(short& axis, short& nextAxis, double& splitValue) const = 0;
    virtual void windowOf(TriangulateCandidate& w, const TriangulateNode* a,
                          const TriangulateNode* b) const = 0;
    virtual void cellWindow(TriangulateCandidate& w, int c0, int c1, int r0, int r1) const = 0;
    // Start windows on the low and the high side of the dividing line; 0 when
    // the structure cannot be divided on the axis.
    virtual int wallWindows(TriangulateCandidate& first, TriangulateCandidate& second, int axis) const = 0;
    virtual void collectNodes(PtrQueue& queue, const TriangulateCandidate& w, TriangulateNode* except) = 0;
    virtual void collectCandidates(PtrQueue& queue, const Line2D& line, const TriangulateCandidate& w,
                                   TriangulateNode* a, TriangulateNode* b) = 0;
    virtual void growWindow(PtrQueue& queue, TriangulateCandidate& w, int left, int right, int down,
                            int up) = 0;
    virtual void growCandidates(PtrQueue& queue, TriangulateCandidate& w, const Line2D& line,
                                TriangulateNode* a, TriangulateNode* b, int left, int right, int down,
                                int up) = 0;
    // Takes the node out of the cell model; it stays in `nodes`.
    virtual void removeNode(TriangulateNode* n) = 0;
    // True when a constrained edge blocks the segment a-b; onConstraint tells
    // whether the segment lies on a constrained edge.
    virtual bool checkConstrained(const TriangulateNode* a, const TriangulateNode* b, int& onConstraint);
    // True when the segment a-b crosses no loop edge (polygon mode).
    virtual bool isVisible(const TriangulateNode* a, const TriangulateNode* b);
    // A copy of the node, filed in the cell model and appended to `nodes`.
    virtual TriangulateNode* duplicateNode(const TriangulateNode* n) = 0;
    // The two sub-structures beside the dividing line of the axis (0 or 1).
    // They share this structure's nodes and must be destroyed before it; the
    // structure adds no nodes or constrained edges while they exist.
    virtual void split(TriangulateStructure2D*& first, TriangulateStructure2D*& second, int axis) = 0;
    virtual int splitThreshold() const { return 10; }

    // ------------------------------------------------------------ searches
    // The node c forming the Delaunay triangle (a, b, c) on the right of
    // a->b, or null; both flags become 0 on success.
    TriangulateNode* getThird(TriangulateNode* a, TriangulateNode* b, int& flag1, int& flag2);
    // Two nodes on either side of the dividing line whose diametral circle
    // holds no other node; both null when a side holds no node.
    void getFirstSecond(TriangulateNode*& first, TriangulateNode*& second, short axis);
    // The node nearest to the centre of the cell's window (never one within
    // 1e-6 of it); null when none is reachable.
    TriangulateNode* nearestToCell(int column, int row);
    // The nearest other node not cut off by a constrained edge; onConstraint
    // is that segment's constraint state (-1 when none was found).
    TriangulateNode* nearestNode(TriangulateNode* node, int& onConstraint);
    // Node of a vertex index; null outside 0..count-1 (or for a vertex
    // without node).
    TriangulateNode* nodeAt(int index) const { return static_cast<TriangulateNode*>(nodes.get(index)); }

    // Appends the edges of mesh elements as constrained edges: the single
    // edge of a two-vertex element, else the element's closed loop.
    void addConstraints(const PointerArray& elements);

    // ------------------------------------------------------------ polygon mode
    // True when n is a or lies on a's loop.
    bool inSameLoop(const TriangulateNode* n, const TriangulateNode* a) const;
    // 1 when the loop walked through `left` is counter-clockwise, else 2.
    int loopOrientation(const TriangulateNode* node) const;
    // angle = 360 - angle for every node of the loop.
    void flipAngles(TriangulateNode* node);
    void updateAngle(TriangulateNode* node);
    // The first node n of the loop edge n -> n.left to cut next.
    TriangulateNode* chooseEar(TriangulateNode* start) const;

    // ------------------------------------------------------------ direction tests
    // Each sets the four flags (1 open) and returns the number of closed sides.
    int growableDirections(const TriangulateCandidate& w, int& left, int& right, int& down, int& up) const;
    int lineDirections(const Line2D& line, const TriangulateCandidate& w, int& left, int& right, int& down,
                       int& up) const;
    int circleDirections(const P2D& min, const P2D& max, const TriangulateCandidate& w, int& left, int& right,
                         int& down, int& up) const;

    PointerArray nodes;        // TriangulateNode*, by vertex index; may hold nulls
    PointerArray constraints;  // TriangulateEdge*
    int mode = 0;              // 0 point set, 1 polygon with one loop, 2 several loops
    short earRule = 2;         // 1..6
    short ownsNodes = 1;       // 0 in sub-structures made by split
    BBox2D box;

protected:
    // The nodes made by loadVertices, in one block in the order of a coarse
    // grid's cells; nodes made later are allocated one by one.
    std::unique_ptr<TriangulateNode[]> nodeBlock;
    int nodeBlockSize = 0;

    // Sub-structure form: shares the parent's nodes and constraint records.
    explicit TriangulateStructure2D(const TriangulateStructure2D& parent, int subStructure);

    void loadVertices(const GrVertexArray& vertices);
    // The examination of one node by collectNodes (except may be null): true
    // when it is appended (mark reset). In mode 0 a node at the position of
    // `except` is removed from the cell model instead.
    bool takeNode(PtrQueue& queue, TriangulateNode* n, const TriangulateNode* except);
    // The same for collectCandidates: n must lie on the right of a->b, be
    // neither a nor b and not be collinear with them; in mode 0 a node at the
    // position of a or b is removed from the cell model.
    bool takeCandidate(PtrQueue& queue, TriangulateNode* n, const Line2D& line, const TriangulateNode* a,
                       const TriangulateNode* b);
    // The shared decision of chooseSplit for column and row counts c and r.
    static int decideSplit(int c, int r, int threshold, short& axis, short& nextAxis, double& splitValue,
                           double columnValue, double rowValue);
    // The loop edges that isVisible tests against the segment a-b, passed to
    // `test` (edge start, edge end); stops when `test` answers true.
    template <class Test>
    bool anyLoopEdge(const TriangulateNode* a, const TriangulateNode* b, Test test) const;
    // The base constraint test; a constrained edge is looked at when its box
    // meets the box of a-b, or with indexFilter when its column and row
    // ranges overlap those of a and b.
    // What the constraint tests need of kex::segmentsMeet for a constrained
    // edge u-v and a segment a-b: 1 where they cross at one point inside
    // both, 3 where they are collinear and a-b lies on u-v, 0 otherwise
    // (touching and other overlaps count for nothing there). The same exact
    // orientations decide; the second pair and the end tests are made only
    // where the first pair leaves the answer open.
    static int constraintMeeting(const P2D& u, const P2D& v, const P2D& a, const P2D& b) {
        if (kex::samePosition(u, v) || kex::samePosition(a, b)) return 0;
        const int o1 = kex::orient2d(u, v, a), o2 = kex::orient2d(u, v, b);
        if (o1 == 0 && o2 == 0) return kex::onSegment(u, v, a) && kex::onSegment(u, v, b) ? 3 : 0;
        if (o1 * o2 >= 0) return 0;  // one side, or an end on the line: they do not cross
        return kex::orient2d(a, b, u) * kex::orient2d(a, b, v) < 0 ? 1 : 0;
    }
    bool constraintTest(const TriangulateNode* a, const TriangulateNode* b, int& onConstraint,
                        bool indexFilter);

    // Counts of `nodes` and `constraints` taken over from the parent; a
    // sub-structure deletes only the entries it added beyond them.
    int sharedNodeCount = 0;
    int sharedConstraintCount = 0;

    // A sub-structure reads the parent's slot arrays in place until it adds
    // an entry of its own; these make its own copy first. Every append to
    // `nodes` or `constraints` goes through them.
    void appendNode(TriangulateNode* n);
    void appendConstraint(TriangulateEdge* e);

private:
    // A candidate of thirdInCircleOrder: where the centre of the circle
    // through a, b and the node lies along the right normal of a-b (the
    // smaller, the less the circle reaches to the right), and whether the
    // node passes the constraint tests (-1 not asked yet).
    struct CircleCandidate {
        double order;
        TriangulateNode* n;
        signed char usable;
    };
    std::vector<CircleCandidate> circleCandidates;  // kept between calls for its storage
    // getThird for a point set with constrained edges: asks the constraint
    // tests only of candidates whose circles reach less far than the best
    // usable one so far, instead of every candidate that the scan meets
    // inside the current circle (the tests are the costly part). Where no
    // other candidate lies within a hair of the answer's circle (so that no
    // order of the scan matters), the answer is the scan's; otherwise it
    // answers false and the scan decides.
    bool thirdInCircleOrder(TriangulateNode* a, TriangulateNode* b, TriangulateNode*& third);
    void filterCandidates(PtrQueue& queue, TriangulateNode* a, TriangulateNode* b);
    void filterSameLoop(PtrQueue& queue, const TriangulateNode* a);
    void filterVisible(PtrQueue& queue, TriangulateNode* a, TriangulateNode* b);
    void filterConstrained(PtrQueue& queue, TriangulateNode* a, TriangulateNode* b);
    // Whether a candidate left in the queue passes the filter (the
    // constraints of a point set are tested only when a candidate matters).
    bool candidateUsable(TriangulateNode* n, TriangulateNode* a, TriangulateNode* b);
    // The nearest-node search of nearestToCell and nearestNode.
    TriangulateNode* nearestSearch(TriangulateCandidate& w, const P2D& q, TriangulateNode* except,
                                   int* onConstraint);
    // Number of nodes of the loop through `start` (walked through `left`).
    int loopLength(const TriangulateNode* start) const;
    // Turns a borrowed slot array into an own copy.
    static void ownArray(PointerArray& array, bool& borrowed);

    bool borrowedNodes = false;
    bool borrowedConstraints = false;
};

// ---------------------------------------------------------------- templates

template <class Test>
bool TriangulateStructure2D::anyLoopEdge(const TriangulateNode* a, const TriangulateNode* b,
                                         Test test) const {
    // Edges touching a or b (by node or by position) never block.
    auto touches = [&](const TriangulateNode* e) { return e == a || e == b || e->p == a->p || e->p == b->p; };
    if (mode == 1) {
        // b's loop, walked from b; bounded by the node count so that a broken
        // loop cannot keep the walk going.
        const TriangulateNode* e = b;
        for (int steps = 0; e && e->left && steps <= nodes.count; ++steps) {
            const TriangulateNode* f = e->left;
            if (!touches(e) && !touches(f) && test(e, f)) return true;
            e = f;
            if (e == b) break;
        }
        return false;
    }
    if (mode == 2) {
        for (int i = 0; i < nodes.count; ++i) {
            const TriangulateNode* e = static_cast<const TriangulateNode*>(nodes.items[i]);
            if (!e || !e->left) continue;
            if (!touches(e) && !touches(e->left) && test(e, e->left)) return true;
        }
    }
    return false;
}
