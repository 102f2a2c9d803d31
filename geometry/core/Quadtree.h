#pragma once
// Grids of quadtrees over a 2D box whose leaves subdivide on demand, and
// their vertex form: VertexQuadtreeGrid files the vertex numbers of a
// GrVertexArray in its leaves (one chain per leaf, linked through the grid's
// per-vertex records), so that the vertices near a point can be found, inserted,
// removed, renumbered and checked against a mesh.

#include "geometry/core/BBox2D.h"
#include "geometry/core/PointerArray.h"
#include "geometry/core/Points.h"
#include "geometry/meshes/GrVertexArray.h"
#include "geometry/meshes/SlotPool.h"

#include <limits>
#include <vector>

// One node of a quadtree. Quadrants: 0 upper left, 1 upper right, 2 lower
// left, 3 lower right.
class Mesh2D;

class Quadtree {
public:
    Quadtree();  // box (-1, -1) to (1, 1), level 0
    Quadtree(const BBox2D& box, int level, Quadtree* parent);
    Quadtree(const Quadtree&) = delete;
    Quadtree& operator=(const Quadtree&) = delete;

#ifndef GLIDORA_PLAIN_ELEMENTS
    // Nodes come from a slot pool in huge-page chunks: a tree over 10^6
    // vertices spreads over tens of megabytes, and every descent or removal
    // would otherwise pay a page-table walk per node. Larger derived nodes
    // use the heap.
    static constexpr std::size_t kNodeSlot = 128;
    static void* operator new(std::size_t size) {
        if (void* p = operator new(size, std::nothrow)) return p;
        throw std::bad_alloc();
    }
    static void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
        if (size > kNodeSlot) return ::operator new(size, std::nothrow);
        return kex::SlotPool<kNodeSlot>::allocate();
    }
    static void operator delete(void* p, std::size_t size) noexcept {
        if (size > kNodeSlot)
            ::operator delete(p);
        else
            kex::SlotPool<kNodeSlot>::release(p);
    }
#endif

    // Every node is created through this, so derived trees get their own
    // node type throughout.
    virtual Quadtree* newQuadtree(const BBox2D& box, int level, Quadtree* parent);
    virtual ~Quadtree();
    // Splits this leaf at the given point into four children.
    virtual void subdivide(const P2D& split);
    // Splits this leaf at its box centre.
    virtual void subdivide();

    Quadtree* child(int i) const { return children && i >= 0 && i < 4 ? children[i] : nullptr; }
    bool isLeaf() const { return children == nullptr; }
    // The leaf below this node that contains p; null when p leaves the boxes.
    Quadtree* findLeaf(const P2D& p);
    // The quadrant child that a point goes to (inner nodes only).
    int quadrantOf(const P2D& p) const { return (p.x >= split.x ? 1 : 0) + (p.y <= split.y ? 2 : 0); }
    void removeChildren();

    // Appends one quadrilateral element per leaf (vertex indices m + 3,
    // m + 2, m + 1, m for the corners appended to va: upper right, lower
    // right, lower left, upper left). Element is the mesh's quadrilateral
    // element type, built from four vertex indices.
    template <class Element>
    void addLeafQuads(GrVertexArray& va, PointerArray& elements) const;
    // A new 2D mesh with one quadrilateral per leaf (owned by the caller).
    Mesh2D* toMesh() const;

    // The fields a descent, a walk to the root or a vertex removal reads
    // or writes come first, so that they share the node's first cache line
    // (slots are 128 bytes, aligned); the box follows in the second.
    Quadtree** children = nullptr;  // four, owned; null for a leaf
    Quadtree* parent = nullptr;
    P2D split;  // the corner shared by the four children (inner nodes only)
    int level = 0;
    int quadrant = -1;  // this node's index among its parent's children; -1 for a grid cell
    // Bookkeeping of the vertex trees (see VertexQuadtree), kept here rather
    // than in the derived node so that it shares the first line; unused by
    // other trees.
    int first = -1;  // leaf: head of its chain; inner node: one vertex below it
    int count = 0;   // vertices stored in the subtree
    int last = -1;   // leaf: tail of its chain
    int refs = 0;    // vertex records naming this node as their leaf's parent, and merged-away children
    BBox2D box;
};

class VertexQuadtree : public Quadtree {
public:
    static constexpr short maxPoints = 20;  // a leaf holding more is split ...
    static constexpr short maxLevel = 5;    // ... while its level is below this

    VertexQuadtree() = default;
    VertexQuadtree(const BBox2D& box, int level, Quadtree* parent) : Quadtree(box, level, parent) {}
    Quadtree* newQuadtree(const BBox2D& box, int level, Quadtree* parent) override;
    ~VertexQuadtree() override = default;

    VertexQuadtree* vchild(int i) const { return static_cast<VertexQuadtree*>(child(i)); }
    // first and count (the chain head and the subtree's vertex count) are
    // members of Quadtree, in the node's first cache line.

    // quadrant of a node merged into its parent that vertex records (as
    // their leaf's parent) or merged-away children still name: it is out of
    // the tree, and its parent stands for it.
    static constexpr int mergedAway = -2;
};

class QuadtreeGrid {
public:
    QuadtreeGrid() = default;
    QuadtreeGrid(const BBox2D& box, int n);
    QuadtreeGrid(const QuadtreeGrid&) = delete;
    QuadtreeGrid& operator=(const QuadtreeGrid&) = delete;

    virtual Quadtree* newQuadtree(const BBox2D& box, int level, Quadtree* parent);
    virtual ~QuadtreeGrid();

    // The shorter side gets n cells (n at least 1), the longer side as many
    // as keep the cells near square; a box without extent gets n by n.
    void init(const BBox2D& box, int n);
    Quadtree* cellAt(int column, int row) const;
    // The leaf containing p; null when p is outside the grid box.
    Quadtree* findCell(const P2D& p) const;
    // Adds rows and columns of the current cell size until p is covered.
    void extend(const P2D& p);

    template <class Element>
    void addLeafQuads(GrVertexArray& va, PointerArray& elements) const;
    // A new 2D mesh with one quadrilateral per leaf of all cells, row by row.
    Mesh2D* toMesh() const;

    int getNx() const { return nx; }
    int getNy() const { return ny; }
    const BBox2D& getBox() const { return box; }

protected:
    // Column and row of a point of the grid box.
    void cellIndex(const P2D& p, int& column, int& row) const;
    void releaseCells();

    BBox2D box;
    Quadtree** cells = nullptr;  // nx * ny, row-major (row * nx + column), row 0 at the bottom
    int nx = 0, ny = 0;
    int resolution = 0;
};

class VertexQuadtreeGrid : public QuadtreeGrid {
public:
    VertexQuadtreeGrid(const BBox2D& box, int n);
    Quadtree* newQuadtree(const BBox2D& box, int level, Quadtree* parent) override;
    ~VertexQuadtreeGrid() override;

    // Starts over with new cells: the stored vertices go with the old ones.
    void init(const BBox2D& box, int n);

    // Files v in the leaf its position leads to; a vertex already stored is
    // refused with a report.
    void insertVertex(const GrVertexArray& va, int v);
    // 1 on success; 0 (with a report) when v is not stored in the leaf that
    // its position leads to. Constant time apart from the depth of the tree.
    int removeVertex(const GrVertexArray& va, int v);
    // Whether v is stored in the leaf that its position leads to (the leaf
    // findCell gives), that is whether removeVertex would take it.
    bool holdsVertex(const GrVertexArray& va, int v) const;
    void reserve(int n);
    int nextVertex(int v) const { return links && v >= 0 && v < nextSize ? links[v].next : -1; }

    // newIndex[v] is the new number of vertex v (negative: none); size is
    // the number of entries, which becomes the size of the chain array.
    int renumberVertices(const int* newIndex, int size);
    // The same from an index table (anything with at(i) and a size).
    template <class Table>
    int renumberVertices(Table&& table);

    // 1 when every stored vertex lies in its node's box and the grid holds
    // exactly the vertices used by the live elements; else 0 after a report
    // for each fault. Element is the mesh element type (deleted flag and
    // getVertex(position)).
    template <class Element>
    int checkQuadtreeGrid(const GrVertexArray& va, const PointerArray& elements);
    // The same with the mesh's use of each vertex given as flags.
    int checkQuadtreeGrid(const GrVertexArray& va, const std::vector<char>& inMesh);

    VertexQuadtree* vcellAt(int column, int row) const {
        return static_cast<VertexQuadtree*>(cellAt(column, row));
    }

private:
    // Per vertex: its neighbours in its leaf's chain, and apart from them
    // the node it was filed in with that node's parent and its position.
    // A removal rewrites the chain records of its two neighbours, found
    // anywhere in the table, but reads the node record of the removed
    // vertex only: the chain table, a fourth of the size of one record with
    // both, is where the scattered accesses go, and more of it stays in the
    // cache. The node record gives the leaf and its parent, fetched side by
    // side.
    struct Link {
        int next = -1;  // follows it in its leaf's chain; -1 at the end and for vertices not stored
        int prev = -1;  // comes before it; -1 at the head
    };
    struct Owner {
        // The leaf it was filed in (null when not stored) and that leaf's
        // parent (null for a cell), which holds the record's reference
        // (refs). node is read only while the parent has children: a merge
        // deletes the merged leaves that no record names as a parent, and
        // the parent, now a leaf, stands for them. Merged nodes that records
        // or merged children still name as a parent stay out of the tree,
        // marked mergedAway, with their own parent standing for them, until
        // nothing names them any more. So a removal reads the leaf's line
        // only while the leaf is still in the tree.
        VertexQuadtree* node = nullptr;
        Quadtree* parent = nullptr;
        // The position the vertex had when filed, when findCell gave the
        // leaf it was filed in for it (else NaN). A vertex still there
        // needs no walk to check its leaf: splits refile it by the same
        // position, merges leave the leaf that stands for it on the
        // position's path, and only new cells (counted by nx and ny, which
        // only grow until init) move the cell borders.
        float x = std::numeric_limits<float>::quiet_NaN();
        float y = std::numeric_limits<float>::quiet_NaN();
    };
    // Whether the record's leaf is the one findCell gives for p, known
    // without a walk (see Owner::x); when not, storingLeaf tells.
    bool filedAt(const Owner& o, const P2D& p) const {
        return (p.x == static_cast<double>(o.x)) & (p.y == static_cast<double>(o.y)) & (nx == filedNx) &
               (ny == filedNy);
    }
    // The leaf holding the vertex of a record (node, or what stands for it).
    static VertexQuadtree* filedLeaf(const Owner& o) {
        Quadtree* up = o.parent;
        if (!up) return o.node;
        // Chosen without a branch: merged or not varies without a pattern.
        Quadtree* leaf = up->children ? o.node : up;
        while (leaf->quadrant == VertexQuadtree::mergedAway) leaf = leaf->parent;
        return static_cast<VertexQuadtree*>(leaf);
    }
    void growNext(int n);
    // The leaf holding v when it is the one findCell gives for p, else null.
    VertexQuadtree* storingLeaf(const P2D& p, int v) const;
    // Removals mostly wait on memory; when they come in ascending order,
    // fetch what the removals up to kFetchFar ahead will read.
    static constexpr int kFetchFar = 18, kFetchNear = 8, kFetchMerge = 3;
    [[gnu::always_inline]] void prefetchAhead(int v);
    int mergeAhead = -1;  // the removal whose merge's children the next step fetches (below nextSize)
    // Files v at the front of the leaf's chain; p is the position that led
    // there when findCell gives the leaf for it (see Owner::x), else null.
    void pushFront(VertexQuadtree* leaf, int v, const P2D* p);
    // Drops one reference to a node; merged-away nodes nobody names any
    // more are deleted, and with them their reference to their parent.
    static void release(Quadtree* node) {
        if (node && --node->refs == 0 && node->quadrant == VertexQuadtree::mergedAway) releaseMerged(node);
    }
    static void releaseMerged(Quadtree* node);
    // Releases every vertex record's reference and clears the records.
    void releaseRecords();
    // Joins the chains of a's children (all leaves) in quadrant order into
    // a's chain; a becomes a leaf.
    void mergeChildren(VertexQuadtree* a);
    // Rebuilds prev and the nodes of the records from the chains (after
    // renumbering).
    void relinkChains();

    // nextSize records in each, all owned. The chains are the single source
    // of order; prev and the owners only make unlinking a vertex constant-time.
    Link* links = nullptr;
    Owner* owners = nullptr;
    int nextSize = 0;      // entries in use (grows in steps of nextGrowStep)
    int nextCapacity = 0;  // entries allocated (grows geometrically)
    int nextGrowStep = 20;
    int lastRemoved = -2;          // the vertex of the last removal asked for
    int filedNx = 0, filedNy = 0;  // the cell counts init made
};

// ------------------------------------------------------------- templates

template <class Element>
void Quadtree::addLeafQuads(GrVertexArray& va, PointerArray& elements) const {
    if (children) {
        for (int i = 0; i < 4; ++i) children[i]->addLeafQuads<Element>(va, elements);
        return;
    }
    const int m = va.getNumVertices();
    elements.append(new Element(m + 3, m + 2, m + 1, m));
    va.AddVert(box.max);
    va.AddVert(P2D(box.max.x, box.min.y));
    va.AddVert(box.min);
    va.AddVert(P2D(box.min.x, box.max.y));
}

template <class Element>
void QuadtreeGrid::addLeafQuads(GrVertexArray& va, PointerArray& elements) const {
    for (int c = 0; c < nx * ny; ++c) cells[c]->addLeafQuads<Element>(va, elements);
}

template <class Table>
int VertexQuadtreeGrid::renumberVertices(Table&& table) {
    int size;
    if constexpr (requires { table.size(); })
        size = static_cast<int>(table.size());
    else
        size = table.size;
    std::vector<int> map(size > 0 ? size : 0);
    for (int i = 0; i < size; ++i) map[i] = table.at(i);
    return renumberVertices(map.data(), size);
}

template <class Element>
int VertexQuadtreeGrid::checkQuadtreeGrid(const GrVertexArray& va, const PointerArray& elements) {
    const int n = va.getNumVertices();
    std::vector<char> inMesh(n > 0 ? n : 0, 0);
    for (int e = 0; e < elements.count; ++e) {
        auto* el = static_cast<Element*>(elements.items[e]);
        if (!el || el->deleted) continue;
        for (int k = 0; k < 3; ++k) {
            const int v = el->getVertex(k);
            if (v >= 0 && v < n) inMesh[v] = 1;
        }
    }
    return checkQuadtreeGrid(va, inMesh);
}
