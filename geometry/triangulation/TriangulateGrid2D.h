#pragma once
// Search structure over a square grid of buckets, about five nodes per cell.
// A cell holds a list of buckets by key; the searches see the bucket of the
// current `key` only (the polygon triangulation gives each sub-polygon its
// own key). Constrained edges are registered in the cells they pass through,
// so that visibility tests walk only the cells under a segment.
//
// Sub-structures made by split cover a rectangle of the parent's cells and
// share the parent's cell arrays.

#include "geometry/triangulation/TriangulateStructure2D.h"

#include <algorithm>
#include <vector>

struct TriangulateBucket {
    int key = 0;
    TriangulateNode* first = nullptr;  // chained through bucketNext/bucketPrev, newest first
    TriangulateBucket* next = nullptr;
};

struct TriangulateCell {
    TriangulateBucket* buckets = nullptr;
    // Storage of one bucket inside the cell, so that the usual single bucket
    // is read from the cell's own cache line; further ones are made apart.
    TriangulateBucket own;
    bool ownInUse = false;
};

// A constrained edge as a cell lists it: with the positions of its two ends,
// so that a test along a segment reads the cell's list in order and compares
// the edge's box (made from the ends, without branches) before it looks at
// the edge itself. A cell's list is ordered by the boxes' left sides.
struct TriangulateEdgeEntry {
    P2D u, v;  // the positions of the edge's ends a and b
    TriangulateEdge* edge = nullptr;

    double left() const { return std::min(u.x, v.x); }
    // Whether the box of the ends begins beyond (maxX, maxY) or ends before
    // (minX, minY); all four compared without short-circuit.
    bool apart(double minX, double minY, double maxX, double maxY) const {
        return (std::min(u.x, v.x) > maxX) | (std::min(u.y, v.y) > maxY) | (minX > std::max(u.x, v.x)) |
               (minY > std::max(u.y, v.y));
    }
};
using TriangulateEdgeList = std::vector<TriangulateEdgeEntry>;

class TriangulateGrid2D : public TriangulateStructure2D {
public:
    TriangulateGrid2D();
    explicit TriangulateGrid2D(const GrVertexArray& vertices);
    TriangulateGrid2D(const GrVertexArray& vertices, const PointerArray& elements);
    TriangulateGrid2D(const Mesh2D& mesh, int type);
    ~TriangulateGrid2D() override;

    int minColumn() const override { return coveredMinColumn; }
    int minRow() const override { return coveredMinRow; }
    int columnEnd() const override { return coveredColumnEnd; }
    int rowEnd() const override { return coveredRowEnd; }
    int estimateSize(int axis) const override;
    int chooseSplit(short& axis, short& nextAxis, double& splitValue) const override;
    void windowOf(TriangulateCandidate& w, const TriangulateNode* a, const TriangulateNode* b) const override;
    void cellWindow(TriangulateCandidate& w, int c0, int c1, int r0, int r1) const override;
    int wallWindows(TriangulateCandidate& first, TriangulateCandidate& second, int axis) const override;
    void collectNodes(PtrQueue& queue, const TriangulateCandidate& w, TriangulateNode* except) override;
    void collectCandidates(PtrQueue& queue, const Line2D& line, const TriangulateCandidate& w,
                           TriangulateNode* a, TriangulateNode* b) override;
    void growWindow(PtrQueue& queue, TriangulateCandidate& w, int left, int right, int down, int up) override;
    void growCandidates(PtrQueue& queue, TriangulateCandidate& w, const Line2D& line, TriangulateNode* a,
                        TriangulateNode* b, int left, int right, int down, int up) override;
    void removeNode(TriangulateNode* n) override;
    // As the base test, but looks only at the constrained edges registered
    // in the cells under the segment a-b.
    bool checkConstrained(const TriangulateNode* a, const TriangulateNode* b, int& onConstraint) override;
    bool isVisible(const TriangulateNode* a, const TriangulateNode* b) override;
    TriangulateNode* duplicateNode(const TriangulateNode* n) override;
    void split(TriangulateStructure2D*& first, TriangulateStructure2D*& second, int axis) override;
    int splitThreshold() const override { return 2; }

    // Moves the node from its bucket to the bucket of `newKey` in its cell.
    void moveNode(TriangulateNode* n, int newKey);
    // Appends a new constrained edge between two vertex indices and registers
    // it in the cells it passes through.
    void addConstraint(int a, int b);

    // The cell of a position in the whole grid (clamped to its cells).
    void cellOf(const P2D& p, int& column, int& row) const;
    TriangulateCell* cellAt(int column, int row) const {
        if (!cells || column < 0 || column >= gridColumns || row < 0 || row >= gridRows) return nullptr;
        return &cells[column * gridRows + row];
    }
    // The constrained edges registered in a cell; null when none.
    TriangulateEdgeList* edgesAt(int column, int row) const;

    TriangulateCell* cells = nullptr;            // gridColumns x gridRows, column by column
    TriangulateEdgeList*** edgeCells = nullptr;  // [column][row] lists, made on first use
    int coveredMinColumn = 0;                    // the part of the grid this structure covers
    int coveredMinRow = 0;
    int coveredColumnEnd = 1;
    int coveredRowEnd = 1;
    double cellWidth = 0.0;
    double cellHeight = 0.0;
    int key = 0;          // the bucket key the searches see
    int gridColumns = 0;  // size of the whole cell array
    int gridRows = 0;

protected:
    // Sub-structure over cells [c0, c1) x [r0, r1) of the parent.
    TriangulateGrid2D(const TriangulateGrid2D& parent, int c0, int c1, int r0, int r1);

private:
    void build();
    void registerEdge(TriangulateEdge* e);
    void unregisterEdge(TriangulateEdge* e);
    void setBounds(TriangulateCandidate& w) const;
    double originX() const { return box.min.x - coveredMinColumn * cellWidth; }
    double originY() const { return box.min.y - coveredMinRow * cellHeight; }
    // The bucket of key k in the cell (inline: the searches ask for it for
    // every cell they visit); create makes a missing one.
    TriangulateBucket* bucketOf(TriangulateCell* cell, int k, bool create) const {
        for (TriangulateBucket* b = cell->buckets; b; b = b->next)
            if (b->key == k) return b;
        return create ? newBucket(cell, k) : nullptr;
    }
    TriangulateBucket* newBucket(TriangulateCell* cell, int k) const;
    void insertNode(TriangulateNode* n, int k);
    void unlinkNode(TriangulateNode* n);
    // Visits the cells under the segment s-t until visit answers true;
    // answers whether it did.
    template <class Visit>
    bool walkCells(const P2D& s, const P2D& t, Visit visit) const;
    template <class Take>
    void forCells(int c0, int c1, int r0, int r1, Take take);
    void candidateCells(PtrQueue& queue, const Line2D& line, int c0, int c1, int r0, int r1,
                        TriangulateNode* a, TriangulateNode* b, bool nullLineTakesAll);

    bool ownsCells = true;
    bool ownsEdgeCells = false;

    // The answer of a constraint test depends only on the two positions and
    // the constrained edges; the front asks the same segment many times (a
    // candidate is tested again from the neighbouring front edges), so the
    // answers of the segments that had edges to look at are kept in a small
    // direct-mapped table, sized by the cells the structure covers. The
    // number of changes of the constrained edges is shared by a structure
    // and its sub-structures (they share the cells): an answer counts only
    // while that number is the one it was found with.
    struct ConstraintAnswer {
        P2D a, b;
        unsigned long long edgeChanges = ~0ull;
        bool crossing = false;
        signed char onConstraint = 0;
    };
    std::vector<ConstraintAnswer> answers;  // a power of two of them, made on first use
    unsigned long long ownEdgeChanges = 0;
    unsigned long long* edgeChanges = &ownEdgeChanges;  // the root structure's count
    bool testConstrained(const TriangulateNode* a, const TriangulateNode* b, int& onConstraint,
                         bool& examined) const;
};
