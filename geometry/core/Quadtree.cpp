#include "geometry/core/Quadtree.h"

#include "geometry/core/KexError.h"

#include <cmath>
#include <cstdlib>

#if defined(__linux__)
#include <sys/mman.h>
#endif

namespace {

// The four child pointers of an inner node, from a slot pool like the nodes.
Quadtree** newChildArray() {
#ifdef GLIDORA_PLAIN_ELEMENTS
    return new (std::nothrow) Quadtree*[4]();
#else
    auto** a = static_cast<Quadtree**>(kex::SlotPool<4 * sizeof(Quadtree*)>::allocate());
    if (a)
        for (int i = 0; i < 4; ++i) a[i] = nullptr;
    return a;
#endif
}

void deleteChildArray(Quadtree** a) {
#ifdef GLIDORA_PLAIN_ELEMENTS
    delete[] a;
#else
    kex::SlotPool<4 * sizeof(Quadtree*)>::release(a);
#endif
}

// The integer part of a cell count, kept within what the grid can index.
int cellCountOf(double f) {
    if (!(f < 1 << 20)) return 1 << 20;
    return f < 1.0 ? 1 : static_cast<int>(f);
}

// Arrays of plain entries for per-vertex tables. Tables beyond a huge page
// are aligned to it and advised to be backed by huge pages: removals touch
// them at random, and with small pages nearly every touch also misses the
// address translation cache.
constexpr std::size_t kHugePage = std::size_t(1) << 21;

template <class T>
T* allocTable(std::size_t n) {
    std::size_t bytes = (n ? n : 1) * sizeof(T);
    if (bytes < kHugePage) return static_cast<T*>(std::malloc(bytes));
    bytes = (bytes + kHugePage - 1) & ~(kHugePage - 1);
    void* p = std::aligned_alloc(kHugePage, bytes);
#if defined(__linux__) && defined(MADV_HUGEPAGE)
    if (p) madvise(p, bytes, MADV_HUGEPAGE);
#endif
    return static_cast<T*>(p);
}

}  // namespace
#include <new>

// ------------------------------------------------------------- Quadtree

Quadtree::Quadtree() : box(P2D(-1, -1), P2D(1, 1)) {}

Quadtree::Quadtree(const BBox2D& b, int lvl, Quadtree* up) : parent(up), level(lvl), box(b) {}

Quadtree* Quadtree::newQuadtree(const BBox2D& b, int lvl, Quadtree* up) {
    return new (std::nothrow) Quadtree(b, lvl, up);
}

Quadtree::~Quadtree() { removeChildren(); }

void Quadtree::removeChildren() {
    if (!children) return;
    for (int i = 0; i < 4; ++i) delete children[i];
    deleteChildArray(children);
    children = nullptr;
}

void Quadtree::subdivide() { subdivide(P2D((box.min.x + box.max.x) / 2, (box.min.y + box.max.y) / 2)); }

void Quadtree::subdivide(const P2D& c) {
    if (children) return;
    auto** made = newChildArray();
    if (!made) {
        KexError(4, "Quadtree::subdivide", "Out of memory");
        return;
    }
    const BBox2D quadrant[4] = {BBox2D(P2D(box.min.x, c.y), P2D(c.x, box.max.y)), BBox2D(c, box.max),
                                BBox2D(box.min, c), BBox2D(P2D(c.x, box.min.y), P2D(box.max.x, c.y))};
    for (int i = 0; i < 4; ++i) {
        made[i] = newQuadtree(quadrant[i], level + 1, this);
        if (made[i]) made[i]->quadrant = i;
        if (!made[i]) {
            KexError(4, "Quadtree::subdivide", "Out of memory");
            for (int k = 0; k < i; ++k) delete made[k];
            deleteChildArray(made);
            return;
        }
    }
    split = c;
    children = made;
}

Quadtree* Quadtree::findLeaf(const P2D& p) {
    if (!box.contains(p)) return nullptr;
    // A quadrant chosen by the split point contains every point of its
    // parent's box on its side (within the same tolerance), so the boxes
    // below need no test.
    Quadtree* node = this;
    while (node->children) node = node->children[node->quadrantOf(p)];
    return node;
}

Quadtree* VertexQuadtree::newQuadtree(const BBox2D& b, int lvl, Quadtree* up) {
    return new (std::nothrow) VertexQuadtree(b, lvl, up);
}

// ------------------------------------------------------------- QuadtreeGrid

QuadtreeGrid::QuadtreeGrid(const BBox2D& b, int n) { init(b, n); }

QuadtreeGrid::~QuadtreeGrid() { releaseCells(); }

Quadtree* QuadtreeGrid::newQuadtree(const BBox2D& b, int lvl, Quadtree* up) {
    return new (std::nothrow) Quadtree(b, lvl, up);
}

void QuadtreeGrid::releaseCells() {
    if (!cells) return;
    for (long c = 0; c < static_cast<long>(nx) * ny; ++c) delete cells[c];
    delete[] cells;
    cells = nullptr;
}

void QuadtreeGrid::init(const BBox2D& b, int n) {
    releaseCells();
    box = b;
    resolution = n < 1 ? 1 : n;
    const double w = box.width(), h = box.height();
    nx = ny = resolution;
    if (w > 1e-6 && h > 1e-6) {
        if (w < h)
            ny = cellCountOf(resolution * (h / w));
        else
            nx = cellCountOf(resolution * (w / h));
    }
    const double cw = w / nx, ch = h / ny;
    cells = new Quadtree*[static_cast<long>(nx) * ny]();
    for (int r = 0; r < ny; ++r)
        for (int c = 0; c < nx; ++c)
            cells[r * nx + c] = newQuadtree(BBox2D(P2D(box.min.x + c * cw, box.min.y + r * ch),
                                                   P2D(box.min.x + (c + 1) * cw, box.min.y + (r + 1) * ch)),
                                            0, nullptr);
}

Quadtree* QuadtreeGrid::cellAt(int column, int row) const {
    if (!cells || column < 0 || column >= nx || row < 0 || row >= ny) return nullptr;
    return cells[row * nx + column];
}

void QuadtreeGrid::cellIndex(const P2D& p, int& column, int& row) const {
    const double w = box.width(), h = box.height();
    const double fx = w > 0.0 ? (p.x - box.min.x) / w * nx : 0.0;
    const double fy = h > 0.0 ? (p.y - box.min.y) / h * ny : 0.0;
    column = fx >= nx ? nx - 1 : (fx > 0.0 ? static_cast<int>(fx) : 0);
    row = fy >= ny ? ny - 1 : (fy > 0.0 ? static_cast<int>(fy) : 0);
}

Quadtree* QuadtreeGrid::findCell(const P2D& p) const {
    if (!cells || !box.contains(p)) return nullptr;
    int c, r;
    cellIndex(p, c, r);
    Quadtree* cell = cells[r * nx + c];
    return cell ? cell->findLeaf(p) : nullptr;
}

void QuadtreeGrid::extend(const P2D& p) {
    if (!cells) return;
    const double cw = box.width() / nx, ch = box.height() / ny;
    const int code = box.outcode(p);
    // Cells beyond the box, counted in cell sizes; 0 when the size cannot
    // measure the distance (a grid without extent on that axis).
    auto steps = [](double beyond, double size) {
        if (!(size > 1e-12)) return 0;
        const double f = std::floor(beyond / size);
        if (!(f < 1e8)) return 0;
        return f < 0.0 ? 1 : static_cast<int>(f) + 1;
    };
    double xmin = box.min.x, ymin = box.min.y, xmax = box.max.x, ymax = box.max.y;
    auto makeCell = [&](int c, int r) {
        // Cell (c, r) of the grid whose lower left corner is (xmin, ymin).
        return newQuadtree(
            BBox2D(P2D(xmin + c * cw, ymin + r * ch), P2D(xmin + (c + 1) * cw, ymin + (r + 1) * ch)), 0,
            nullptr);
    };
    auto regrid = [&](int addLeft, int addRight, int addBelow, int addAbove) {
        const int newNx = nx + addLeft + addRight, newNy = ny + addBelow + addAbove;
        xmin -= addLeft * cw;
        ymin -= addBelow * ch;
        auto** grown = new Quadtree*[static_cast<long>(newNx) * newNy]();
        for (int r = 0; r < newNy; ++r) {
            for (int c = 0; c < newNx; ++c) {
                const int oc = c - addLeft, or_ = r - addBelow;
                grown[r * newNx + c] =
                    oc >= 0 && oc < nx && or_ >= 0 && or_ < ny ? cells[or_ * nx + oc] : makeCell(c, r);
            }
        }
        delete[] cells;
        cells = grown;
        nx = newNx;
        ny = newNy;
        xmax += addRight * cw;
        ymax += addAbove * ch;
    };
    if (code & 8)
        if (const int k = steps(p.y - ymax, ch)) regrid(0, 0, 0, k);
    if (code & 4)
        if (const int k = steps(ymin - p.y, ch)) regrid(0, 0, k, 0);
    if (code & 1)
        if (const int k = steps(p.x - xmax, cw)) regrid(0, k, 0, 0);
    if (code & 2)
        if (const int k = steps(xmin - p.x, cw)) regrid(k, 0, 0, 0);
    if (code) box = BBox2D(P2D(xmin, ymin), P2D(xmax, ymax));
}

// ------------------------------------------------------------- VertexQuadtreeGrid

VertexQuadtreeGrid::VertexQuadtreeGrid(const BBox2D& b, int n) { init(b, n); }

VertexQuadtreeGrid::~VertexQuadtreeGrid() {
    releaseRecords();
    std::free(links);
    std::free(owners);
    links = nullptr;
    owners = nullptr;
}

Quadtree* VertexQuadtreeGrid::newQuadtree(const BBox2D& b, int lvl, Quadtree* up) {
    return new (std::nothrow) VertexQuadtree(b, lvl, up);
}

void VertexQuadtreeGrid::init(const BBox2D& b, int n) {
    // The records name nodes of the old cells: they go first.
    releaseRecords();
    for (int i = 0; i < nextSize; ++i) {
        links[i] = Link();
        owners[i] = Owner();
    }
    lastRemoved = -2;
    mergeAhead = -1;
    QuadtreeGrid::init(b, n);
    filedNx = nx;
    filedNy = ny;
}

void VertexQuadtreeGrid::growNext(int n) {
    if (n > nextCapacity) {
        // The entries in use grow in the owner's steps; the array behind
        // them at least doubles, so adding one vertex at a time stays linear.
        const long doubled = 2L * nextCapacity;
        const int capacity = doubled > n && doubled < (1L << 30) ? static_cast<int>(doubled) : n;
        auto* grown = allocTable<Link>(capacity);
        auto* grownOwners = allocTable<Owner>(capacity);
        for (int i = 0; i < nextSize; ++i) {
            grown[i] = links[i];
            grownOwners[i] = owners[i];
        }
        std::free(links);
        std::free(owners);
        links = grown;
        owners = grownOwners;
        nextCapacity = capacity;
    }
    for (int i = nextSize; i < n; ++i) {
        links[i] = Link();
        owners[i] = Owner();
    }
    nextSize = n;
}

void VertexQuadtreeGrid::reserve(int n) {
    if (!links) {
        if (n > 0) growNext(n);
    } else if (nextSize < n) {
        growNext(nextSize + ((n - nextSize) / nextGrowStep + 1) * nextGrowStep);
    }
}

void VertexQuadtreeGrid::releaseMerged(Quadtree* node) {
    // node has no references left and is out of the tree; so, in turn, may
    // be the nodes it named.
    do {
        Quadtree* up = node->parent;
        delete node;
        node = up;
    } while (node && --node->refs == 0 && node->quadrant == VertexQuadtree::mergedAway);
}

void VertexQuadtreeGrid::releaseRecords() {
    for (int i = 0; i < nextSize; ++i) {
        if (owners[i].node) release(owners[i].parent);
        owners[i] = Owner();
    }
}

void VertexQuadtreeGrid::pushFront(VertexQuadtree* leaf, int v, const P2D* p) {
    Link& l = links[v];
    Owner& o = owners[v];
    o.x = p ? static_cast<float>(p->x) : std::numeric_limits<float>::quiet_NaN();
    o.y = p ? static_cast<float>(p->y) : std::numeric_limits<float>::quiet_NaN();
    Quadtree* before = o.node ? o.parent : nullptr;
    const int head = leaf->first;
    l.next = head;
    l.prev = -1;
    if (head >= 0)
        links[head].prev = v;
    else
        leaf->last = v;
    o.node = leaf;
    o.parent = leaf->parent;
    if (leaf->parent) ++leaf->parent->refs;
    leaf->first = v;
    ++leaf->count;
    release(before);
}

void VertexQuadtreeGrid::insertVertex(const GrVertexArray& va, int v) {
    if (v < 0 || v >= va.getNumVertices()) {
        KexError(4, "VertexQuadtreeGrid::insertVertex()", "Vertex %d is not in the vertex array", v);
        return;
    }
    // A second filing would join two chains into one and lose vertices.
    if (v < nextSize && owners[v].node) {
        KexError(4, "VertexQuadtreeGrid::insertVertex()", "Vertex %d is already in the grid", v);
        return;
    }
    const P2D p = va.getP2D(v);
    if (!box.containsStrictly(p)) extend(p);
    if (!cells || !box.contains(p)) {
        KexError(4, "VertexQuadtreeGrid::insertVertex()", "Vertex %d=(%g,%g) cannot be placed in the grid", v,
                 p.x, p.y);
        return;
    }
    int c, r;
    cellIndex(p, c, r);
    auto* node = static_cast<VertexQuadtree*>(cells[r * nx + c]);
    if (!node) return;
    // findCell gives the leaf reached here when the cell's box holds p too,
    // and when p's cell is still the cell findCell takes (no new cells).
    const bool found = node->box.contains(p) & (nx == filedNx) & (ny == filedNy);
    while (!node->isLeaf()) {
        ++node->count;
        node = node->vchild(node->quadrantOf(p));
    }

    if (v >= nextSize) growNext(nextSize + ((v - nextSize) / nextGrowStep + 1) * nextGrowStep);
    pushFront(node, v, found ? &p : nullptr);

    if (node->count > VertexQuadtree::maxPoints && node->level < VertexQuadtree::maxLevel) {
        node->subdivide();
        if (node->isLeaf()) return;  // could not split: the leaf keeps its chain
        // The chain moves vertex by vertex, from its head, to the front of
        // the chains of the quadrant children; the node keeps first and count.
        // Refiling releases every record's old parent, so nodes merged away
        // below this one earlier go now. A vertex that findCell led to this
        // leaf is led to the child by the same position; one that moved away
        // since is filed where the chain puts it, to be checked by a walk.
        int u = node->first;
        while (u >= 0) {
            const int following = links[u].next;
            const P2D q = va.getP2D(u);
            pushFront(node->vchild(node->quadrantOf(q)), u, filedAt(owners[u], q) ? &q : nullptr);
            u = following;
        }
        node->last = -1;
    }
}

inline VertexQuadtree* VertexQuadtreeGrid::storingLeaf(const P2D& p, int v) const {
    if (!cells || v < 0 || v >= nextSize) return nullptr;
    const Owner& o = owners[v];
    if (!o.node || !box.contains(p)) return nullptr;
    // The leaf must be the one findCell reaches for p: walk up from it,
    // checking at every node that p chooses the quadrant the walk came from,
    // and at the top that p's cell is this cell and its box holds p.
    int c, r;
    cellIndex(p, c, r);
    const Quadtree* cell = cells[r * nx + c];
    __builtin_prefetch(cell);
    __builtin_prefetch(reinterpret_cast<const char*>(cell) + 64);
    VertexQuadtree* leaf = filedLeaf(o);
    const Quadtree* node = leaf;
    while (node->parent) {
        if (node->parent->quadrantOf(p) != node->quadrant) return nullptr;
        node = node->parent;
    }
    if (cell != node || !node->box.contains(p)) return nullptr;
    return leaf;
}

inline void VertexQuadtreeGrid::prefetchAhead(int v) {
    // In steps, each reading what the one before fetched. Far ahead: the
    // record's parent node (or the cell it was filed in) and the chain
    // neighbours. Then the leaf when the parent still has children, and the
    // parent's parent (mostly the grid cell). Whether a record's node has
    // been merged away differs from vertex to vertex without a pattern: the
    // steps choose their lines by selection rather than by branches, which
    // would mostly be mispredicted.
    // (A prefetch of a null address or of the first record does no harm.)
    if (const int w = v + kFetchFar; w < nextSize) {
        const Owner& o = owners[w];
        const Link& l = links[w];
        __builtin_prefetch(o.parent ? o.parent : o.node, 1);
        __builtin_prefetch(links + (l.prev >= 0 ? l.prev : 0), 1);
        __builtin_prefetch(links + (l.next >= 0 ? l.next : 0), 1);
    }
    if (const int w = v + kFetchNear; w < nextSize) {
        const Owner& o = owners[w];
        if (const Quadtree* up = o.parent) {
            const bool inner = up->children != nullptr;
            const Quadtree* leaf = inner ? o.node : up;
            __builtin_prefetch(leaf, 1);
            __builtin_prefetch(up->parent ? up->parent : up, 1);
            if (inner & (up->count <= VertexQuadtree::maxPoints)) __builtin_prefetch(up->children);
        }
    }
    // A removal merges the children of the leaf's parent when that falls
    // below maxPoints: the record's parent while it has children, else (the
    // record's leaf merged into it) that node's parent. The child pointers
    // are fetched a step before the children; for a parent's parent, whose
    // pointers are only fetched here, the children follow one removal ahead.
    if (const int w = v + kFetchMerge; w < nextSize) {
        if (const Quadtree* up = owners[w].parent) {
            const Quadtree* a = up->children ? up : (up->parent ? up->parent : up);
            if ((a->children != nullptr) & (a->count <= VertexQuadtree::maxPoints)) {
                if (a == up) {
                    for (int i = 0; i < 4; ++i) __builtin_prefetch(a->children[i], 1);
                } else {
                    __builtin_prefetch(a->children);
                    mergeAhead = w;
                }
            }
        }
    }
    if (mergeAhead == v + 1) {
        if (const Quadtree* up = owners[v + 1].parent; up && up->parent) {
            if (Quadtree** children = up->parent->children)
                for (int i = 0; i < 4; ++i) __builtin_prefetch(children[i], 1);
        }
    }
}

bool VertexQuadtreeGrid::holdsVertex(const GrVertexArray& va, int v) const {
    if (v < 0 || v >= nextSize || v >= va.getNumVertices()) return false;
    const Owner& o = owners[v];
    __builtin_prefetch(o.node);
    __builtin_prefetch(o.parent);
    const P2D p = va.getP2D(v);
    return (o.node && filedAt(o, p)) || storingLeaf(p, v) != nullptr;
}

void VertexQuadtreeGrid::mergeChildren(VertexQuadtree* a) {
    // The chains are joined through their heads and tails; the records are
    // left alone. Those filed in the children name a as their parent, which
    // now stands for them; children that records (or merged children of
    // their own) name as a parent stay, out of the tree and standing for a,
    // while they are named.
    int head = -1, tail = -1;
    for (int i = 0; i < 4; ++i) {
        const VertexQuadtree* ch = a->vchild(i);
        if (ch->first < 0) continue;
        if (tail < 0) {
            head = ch->first;
        } else {
            links[tail].next = ch->first;
            links[ch->first].prev = tail;
        }
        tail = ch->last;
    }
    a->first = head;
    a->last = tail;
    Quadtree** children = a->children;
    a->children = nullptr;
    for (int i = 0; i < 4; ++i) {
        auto* ch = static_cast<VertexQuadtree*>(children[i]);
        if (ch->refs == 0) {
            delete ch;
        } else {
            ch->quadrant = VertexQuadtree::mergedAway;
            ++a->refs;
        }
    }
    deleteChildArray(children);
}

int VertexQuadtreeGrid::removeVertex(const GrVertexArray& va, int v) {
    auto refuse = [] {
        KexError(4, "VertexQuadtreeGrid::removeVertex()",
                 "Vertex does not belong to quadtree, can't remove it\n");
        return 0;
    };
    if (v < 0 || v >= nextSize || v >= va.getNumVertices()) return refuse();
    // Removals in ascending order (renumbering removes so) fetch ahead;
    // others fetch what they can side by side: the chain neighbours, the
    // record's leaf and its parent, while the leaf is verified.
    if (v == lastRemoved + 1) {
        prefetchAhead(v);
    } else {
        const Owner& o = owners[v];
        if (o.node) __builtin_prefetch(o.node, 1);
        if (o.parent) __builtin_prefetch(o.parent, 1);
        if (links[v].prev >= 0) __builtin_prefetch(links + links[v].prev, 1);
        if (links[v].next >= 0) __builtin_prefetch(links + links[v].next, 1);
    }
    lastRemoved = v;
    const P2D p = va.getP2D(v);
    const Owner& o = owners[v];
    VertexQuadtree* leaf = o.node && filedAt(o, p) ? filedLeaf(o) : storingLeaf(p, v);
    if (!leaf) return refuse();

    // Unlink v; the others keep their order.
    Link& l = links[v];
    const int before = l.prev, after = l.next;
    *(before >= 0 ? &links[before].next : &leaf->first) = after;
    *(after >= 0 ? &links[after].prev : &leaf->last) = before;
    --leaf->count;
    Quadtree* filedParent = owners[v].parent;
    l = Link();
    owners[v] = Owner();
    release(filedParent);
    const int g = leaf->first;

    bool mergeRefused = false;
    for (auto* a = static_cast<VertexQuadtree*>(leaf->parent); a;
         a = static_cast<VertexQuadtree*>(a->parent)) {
        --a->count;
        if (!mergeRefused && a->count < VertexQuadtree::maxPoints && !a->isLeaf()) {
            bool grandchildren = false;
            for (int i = 0; i < 4; ++i) grandchildren = grandchildren || !a->child(i)->isLeaf();
            if (grandchildren)
                mergeRefused = true;
            else
                mergeChildren(a);
        }
        if (a->first == v) {
            a->first = g;
            if (a->first == -1 && !a->isLeaf()) {
                for (int i = 0; i < 4; ++i)
                    if (a->vchild(i)->first != -1) a->first = a->vchild(i)->first;
            }
        }
    }
    return 1;
}

int VertexQuadtreeGrid::renumberVertices(const int* newIndex, int size) {
    if (size < 0) size = 0;
    auto mapped = [&](int i) { return i >= 0 && i < size ? newIndex[i] : -1; };
    const int capacity = size > 0 ? size : 1;
    auto* renumbered = allocTable<Link>(capacity);
    for (int i = 0; i < capacity; ++i) renumbered[i] = Link();

    PtrQueue queue;
    for (long c = 0; cells && c < static_cast<long>(nx) * ny; ++c)
        if (cells[c]) queue.append(cells[c]);
    while (auto* node = static_cast<VertexQuadtree*>(queue.takeFirst())) {
        const int oldFirst = node->first;
        if (oldFirst >= 0) node->first = mapped(oldFirst);
        if (node->isLeaf()) {
            for (int u = oldFirst; u >= 0 && u < nextSize; u = links[u].next) {
                const int from = mapped(u);
                if (from >= 0 && from < size)
                    renumbered[from].next = links[u].next >= 0 ? mapped(links[u].next) : -1;
            }
        } else {
            for (int i = 0; i < 4; ++i) queue.append(node->child(i));
        }
    }
    releaseRecords();
    std::free(links);
    std::free(owners);
    links = renumbered;
    owners = allocTable<Owner>(capacity);
    for (int i = 0; i < capacity; ++i) owners[i] = Owner();
    nextSize = size;
    mergeAhead = -1;
    nextCapacity = capacity;
    relinkChains();
    return 1;
}

void VertexQuadtreeGrid::relinkChains() {
    // Every record's node was released: the nodes left are the tree's.
    PtrQueue queue;
    for (long c = 0; cells && c < static_cast<long>(nx) * ny; ++c)
        if (cells[c]) queue.append(cells[c]);
    while (auto* node = static_cast<VertexQuadtree*>(queue.takeFirst())) {
        if (!node->isLeaf()) {
            for (int i = 0; i < 4; ++i) queue.append(node->child(i));
            continue;
        }
        // A chain damaged by a table that dropped stored vertices ends where
        // it leaves the array or meets a vertex already linked.
        int before = -1;
        for (int u = node->first; u >= 0 && u < nextSize && !owners[u].node; u = links[u].next) {
            links[u].prev = before;
            owners[u].node = node;
            owners[u].parent = node->parent;
            if (node->parent) ++node->parent->refs;
            before = u;
        }
        node->last = before;
    }
}

int VertexQuadtreeGrid::checkQuadtreeGrid(const GrVertexArray& va, const std::vector<char>& inMesh) {
    const int n = va.getNumVertices();
    std::vector<char> inGrid(n > 0 ? n : 0, 0);
    int faults = 0;

    PtrQueue queue;
    for (long c = 0; cells && c < static_cast<long>(nx) * ny; ++c)
        if (cells[c]) queue.append(cells[c]);
    while (auto* node = static_cast<VertexQuadtree*>(queue.takeFirst())) {
        if (!node->isLeaf()) {
            if (node->first == -1) {
                KexError(4, "VertexQuadtreeGrid::checkQuadtreeGrid()", "Father cell contains no points");
                ++faults;
            }
            for (int i = 0; i < 4; ++i) queue.append(node->child(i));
        }
        if (node->first < 0) continue;
        // Inner nodes hold one representative; the chain through next
        // starts there. Count the steps so a damaged chain cannot loop.
        int steps = 0;
        for (int u = node->first; u >= 0 && steps <= nextSize; u = nextVertex(u), ++steps) {
            if (u >= n || !node->box.contains(va.getP2D(u))) {
                KexError(4, "VertexQuadtreeGrid::checkQuadtreeGrid()",
                         "Quadtree cell contains wrong point %d", u);
                ++faults;
            }
            if (u < n) inGrid[u] = 1;
        }
    }

    for (int v = 0; v < n; ++v) {
        if (v < static_cast<int>(inMesh.size()) && inMesh[v] && !inGrid[v]) {
            const P2D p = va.getP2D(v);
            KexError(4, "VertexQuadtree::checkQuadtreeGrid()",
                     "Vertex %d=(%g,%g) belongs to mesh, but not to grid", v, p.x, p.y);
            ++faults;
        }
    }
    for (int v = 0; v < n; ++v) {
        if (inGrid[v] && !(v < static_cast<int>(inMesh.size()) && inMesh[v])) {
            KexError(4, "VertexQuadtree::checkQuadtreeGrid()", "Vertex %d belongs to grid, but not to mesh",
                     v);
            ++faults;
        }
    }
    return faults == 0 ? 1 : 0;
}
