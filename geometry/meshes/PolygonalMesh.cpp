/*
 * Keeps the topology of a mesh: elements and border elements whose edges refer to the edge on the
 * other side. copyTopology duplicates these links, establishNeighbourInfos finds them from vertex
 * indices and closes the open edges into border loops, and the removal methods repair them around
 * what they take out. Elements hold vertex indices only, so renumberVertices and compactVertices
 * must run with the same table, in that order. The optional vertexElList names one element per
 * vertex and is rebuilt after changes. The element fields number, mark and deleted carry state
 * between steps.
 */
#include "geometry/meshes/PolygonalMesh.h"

#include "geometry/core/HashTable.h"
#include "geometry/core/KexError.h"
#include "geometry/meshes/GrVertexArray.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <vector>

// ================================================================ IndexTable

IndexTable::IndexTable(int n)
{
    reset(n);
}

IndexTable::IndexTable(const IndexTable& other)
{
    *this = other;
}

IndexTable& IndexTable::operator=(const IndexTable& other)
{
    if (this == &other)
        return *this;
    // An empty source leaves entries null, so there is nothing to copy into; a failed allocation
    // is skipped in the same way.
    if (reset(other.size) && size > 0)
        std::copy(other.entries, other.entries + size, entries);
    newCount = other.newCount;
    return *this;
}

IndexTable::~IndexTable()
{
    delete[] entries;
}

// Drops the old contents in any case. After a failure the table is empty, with size 0, and callers
// such as removeUnusedVertices notice it by comparing size with the count they asked for.
bool IndexTable::reset(int n)
{
    delete[] entries;
    entries = nullptr;
    size = 0;
    newCount = 0;
    if (n <= 0)
        return true;
    entries = new (std::nothrow) std::int32_t[static_cast<size_t>(n)];
    if (!entries) {
        KexError(7, "IndexTable::IndexTable(int)", "Out of memory");
        return false;
    }
    // -1 stands for a vertex without a new number; compactVertexArray leaves out such vertices.
    std::fill(entries, entries + n, -1);
    size = n;
    return true;
}

// ================================================================ free functions

MeshEl* neighbourBeforeVertex(int v, MeshEl* element)
{
    if (!element)
        return nullptr;
    const int k = element->indexOfVertex(v);
    if (k < 0)
        return nullptr;
    const int n = element->vertexCount();
    // Edge k runs from vertex k to vertex k + 1, so the edge that ends at v is k - 1. Adding n
    // keeps the index from becoming negative: k = 0 in a triangle gives edge 2.
    MeshEl* nb = element->neighbourElement((k - 1 + n) % n);
    // A border element is answered as null, so that a walk around a vertex stops at the rim of the
    // mesh.
    return nb && !nb->isBorder ? nb : nullptr;
}

MeshEl* neighbourAfterVertex(int v, MeshEl* element)
{
    if (!element)
        return nullptr;
    const int k = element->indexOfVertex(v);
    if (k < 0)
        return nullptr;
    // Edge k starts at v, which makes this the step opposite to neighbourBeforeVertex.
    MeshEl* nb = element->neighbourElement(k);
    return nb && !nb->isBorder ? nb : nullptr;
}

// ================================================================ construction

PolygonalMesh::PolygonalMesh()
{
    elements.growStep = 20;
    borderElements.growStep = 20;
}

PolygonalMesh::PolygonalMesh(const PolygonalMesh& other) : Mesh(other)
{
    elements.growStep = 20;
    borderElements.growStep = 20;
    copyTopology(other);
}

PolygonalMesh& PolygonalMesh::operator=(const PolygonalMesh& other)
{
    // Without this test clear() would delete the very elements that are to be copied.
    if (this == &other)
        return *this;
    Mesh::operator=(other);
    clear();
    copyTopology(other);
    return *this;
}

PolygonalMesh& PolygonalMesh::copy2(const PolygonalMesh& other)
{
    // The qualified call copies what this class holds and runs no operator= of a derived class.
    return PolygonalMesh::operator=(other);
}

PolygonalMesh::~PolygonalMesh()
{
    clear();
}

Mesh* PolygonalMesh::newMesh() const
{
    return new (std::nothrow) PolygonalMesh();
}

int PolygonalMesh::writeGeometry(FILE*, int)
{
    return 0;
}

int PolygonalMesh::writeExtendedInfo(FILE*, int)
{
    return 1;
}

int PolygonalMesh::readGeometry(FILE*, int)
{
    return 0;
}

int PolygonalMesh::readExtendedInfo(FILE*, int)
{
    return 0;
}

int PolygonalMesh::writeTopology(FILE* file, int binary)
{
    // The value 1 selects the binary form, anything else the text form; readTopology decides by
    // the same rule, so both must be given the same flag.
    return binary == 1 ? writeBinary(file) : writeAscii(file);
}

int PolygonalMesh::readTopology(FILE* file, int binary)
{
    return binary == 1 ? readBinary(file) : readAscii(file);
}

bool PolygonalMesh::acceptsVertexIndex(int v) const
{
    // Without a vertex array there is no count to check against, and any index is accepted, even a
    // negative one.
    if (!getVertexArray())
        return true;
    return v >= 0 && v < vertexCount();
}

// ================================================================ lists

void PolygonalMesh::clear()
{
    for (int i = elements.count - 1; i >= 0; --i)
        deleteMeshEl(static_cast<MeshEl*>(elements.items[i]));
    elements.count = 0;
    for (int i = borderElements.count - 1; i >= 0; --i)
        deleteMeshEl(static_cast<MeshEl*>(borderElements.items[i]));
    borderElements.count = 0;
    // The relation points at the elements just deleted, so it goes with them. It does not come
    // back by itself: buildVertexElList() has to be called again.
    delete vertexElList;
    vertexElList = nullptr;
}

MeshEl* PolygonalMesh::newMeshEl3(int a, int b, int c)
{
    return new (std::nothrow) MeshEl3(a, b, c);
}

MeshEl* PolygonalMesh::newMeshEl4(int a, int b, int c, int d)
{
    return new (std::nothrow) MeshEl4(a, b, c, d);
}

MeshEl* PolygonalMesh::newMeshElN(int n)
{
    MeshElN* e = new (std::nothrow) MeshElN(n);
    if (e && e->vertexCount() != std::max(n, 0)) {  // its arrays could not be allocated
        delete e;
        return nullptr;
    }
    return e;
}

void PolygonalMesh::deleteMeshEl(MeshEl* element)
{
    delete element;
}

double PolygonalMesh::curveValue(int)
{
    return 0.0;
}

int PolygonalMesh::curvesEqual(int, int, void*)
{
    return 0;
}

int PolygonalMesh::curveIndicesValid(int, int)
{
    return 1;
}

// Takes over the pointers themselves, not clones. The mesh deletes them later in clear(), so the
// giver of the list must no longer do so.
void PolygonalMesh::appendElements(const PointerArray& list)
{
    for (int i = 0; i < list.count; ++i)
        elements.append(list.items[i]);
}

PointerArray* PolygonalMesh::copyElements() const
{
    PointerArray* copy = new (std::nothrow) PointerArray(elements.count);
    if (!copy)
        return nullptr;
    copy->growStep = elements.growStep;
    for (int i = 0; i < elements.count; ++i) {
        const MeshEl* e = static_cast<const MeshEl*>(elements.items[i]);
        // A null entry stays null, so that positions in the copy match those in the mesh. Elements
        // marked deleted are cloned as well. List and clones belong to the caller.
        copy->items[i] = e ? e->clone() : nullptr;
    }
    return copy;
}

int* PolygonalMesh::getElementIndexArray(int& total, int* count)
{
    // The first pass measures, the second one fills. Both must skip the same entries, or the
    // second would write past the allocated length. The triangles (0, 1, 2) and (2, 1, 3) give 0 1
    // 2 -1 2 1 3 -1, with total 8 and count 2.
    long long len = 0;
    int live = 0;
    for (int i = 0; i < elements.count; ++i) {
        const MeshEl* e = static_cast<const MeshEl*>(elements.items[i]);
        if (isLive(e)) {
            len += e->vertexCount() + 1;
            ++live;
        }
    }
    // One int is allocated even for an empty mesh, so null means a lack of memory here and nothing
    // else. The caller releases the array with delete[].
    int* out = new (std::nothrow) int[static_cast<size_t>(std::max(len, 1LL))];
    if (!out) {
        KexError(7, "PolygonalMesh::getElementIndexArray()", "Out of memory");
        total = 0;
        return nullptr;
    }
    int* p = out;
    for (int i = 0; i < elements.count; ++i) {
        const MeshEl* e = static_cast<const MeshEl*>(elements.items[i]);
        if (!isLive(e))
            continue;
        for (int j = 0; j < e->vertexCount(); ++j)
            *p++ = e->getVertex(j);
        *p++ = -1;
    }
    total = static_cast<int>(len);
    if (count)
        *count = live;
    return out;
}

int* PolygonalMesh::getBorderIndexArray(int& total)
{
    // A loop is written with its first vertex repeated, so that it can be drawn as a closed line:
    // the border 4, 5, 6 gives 4 5 6 4 -1. Hence two entries more than vertices.
    long long len = 0;
    for (int i = 0; i < borderElements.count; ++i) {
        const MeshEl* e = static_cast<const MeshEl*>(borderElements.items[i]);
        if (isLive(e))
            len += e->vertexCount() + 2;
    }
    int* out = new (std::nothrow) int[static_cast<size_t>(std::max(len, 1LL))];
    if (!out) {
        KexError(7, "PolygonalMesh::getBorderIndexArray()", "Out of memory");
        total = 0;
        return nullptr;
    }
    int* p = out;
    for (int i = 0; i < borderElements.count; ++i) {
        const MeshEl* e = static_cast<const MeshEl*>(borderElements.items[i]);
        if (!isLive(e))
            continue;
        for (int j = 0; j < e->vertexCount(); ++j)
            *p++ = e->getVertex(j);
        *p++ = e->getVertex(0);
        *p++ = -1;
    }
    total = static_cast<int>(len);
    return out;
}

void PolygonalMesh::numberElements()
{
    // Null entries use up a number too, so number equals the position in the list. The numbers are
    // not lasting: copyTopology overwrites them in its source.
    for (int i = 0; i < elements.count; ++i)
        if (MeshEl* e = static_cast<MeshEl*>(elements.items[i]))
            e->number = i;
}

void PolygonalMesh::reverseOrientation()
{
    // Linked edges run in opposite directions. Elements and border elements must therefore be
    // reversed together; with one list alone turned, edges on the rim would run the same way as
    // their neighbours.
    for (int i = 0; i < elements.count; ++i) {
        MeshEl* e = static_cast<MeshEl*>(elements.items[i]);
        if (isLive(e))
            e->reverse();
    }
    for (int i = 0; i < borderElements.count; ++i) {
        MeshEl* e = static_cast<MeshEl*>(borderElements.items[i]);
        if (isLive(e))
            e->reverse();
    }
}

// ================================================================ copying

void PolygonalMesh::copyTopology(const PolygonalMesh& other)
{
    const PointerArray srcElements = other.elements;
    const PointerArray srcBorder = other.borderElements;
    // When the vertices of other have already been appended to this mesh, their indices are
    // shifted by the number that was there before. With 10 vertices of its own and 4 added, the
    // offset is 14 - 4 = 10, and source index 2 becomes 12. A plain copy has offset 0.
    const int offset = std::max(0, vertexCount() - other.vertexCount());

    auto cloneInto = [&](const PointerArray& src, PointerArray& dst, bool border) {
        for (int i = 0; i < src.count; ++i) {
            MeshEl* s = static_cast<MeshEl*>(src.items[i]);
            if (!isLive(s))
                continue;
            MeshEl* c = s->clone();
            if (!c) {
                KexError(7, "PolygonalMesh(const PolygonalMesh&)", "Out of memory");
                // No range of clones contains -1, so cloneOf finds nothing for this element and
                // its neighbours report a missing link.
                s->number = -1;
                continue;
            }
            if (offset)
                for (int j = 0; j < c->vertexCount(); ++j)
                    c->setVertex(j, c->getVertex(j) + offset);
            if (!dst.append(c)) {
                KexError(7, "PolygonalMesh(const PolygonalMesh&)", "Out of memory");
                deleteMeshEl(c);
                s->number = -1;
                continue;
            }
            // The number links source and clone: it is the position of the clone in the target
            // list. This writes into the elements of other although other is const, so numbers set
            // there earlier are lost.
            c->number = s->number = dst.count - 1;
            if (border)
                c->isBorder = 1;
        }
        dst.shrink();
    };
    elements.growStep = srcElements.growStep;
    // Remembers where the clones of this call begin. When a mesh with 5 elements gets 3 more, only
    // the numbers 5 to 7 are accepted in cloneOf; a leftover number such as 2 does not lead to an
    // older element.
    const int firstElement = elements.count;
    cloneInto(srcElements, elements, false);
    const int firstBorder = borderElements.count;
    cloneInto(srcBorder, borderElements, true);

    // The clone of a source element: found through the number just given to
    // it, checked against the range of clones made by this call.
    auto cloneOf = [&](const MeshEl* s) -> MeshEl* {
        if (!isLive(s))
            return nullptr;
        if (s->isBorder) {
            if (s->number < firstBorder || s->number >= borderElements.count)
                return nullptr;
            return static_cast<MeshEl*>(borderElements.items[s->number]);
        }
        if (s->number < firstElement || s->number >= elements.count)
            return nullptr;
        return static_cast<MeshEl*>(elements.items[s->number]);
    };
    // Links are set in a second pass because a neighbour may stand later in the list than the
    // element that refers to it. By now all clones exist.
    auto relink = [&](const PointerArray& src, bool border) {
        for (int i = 0; i < src.count; ++i) {
            MeshEl* s = static_cast<MeshEl*>(src.items[i]);
            MeshEl* c = cloneOf(s);
            if (!c)
                continue;
            for (int j = 0; j < s->vertexCount(); ++j) {
                const EdgeRef r = s->getNeighbour(j);
                if (border && r.elem && r.elem->isBorder) {
                    // A border element must lie against a mesh element. A link between two border
                    // elements is cut and reported.
                    c->setNeighbour(j, EdgeRef());
                    KexError(1, "PolygonalMesh(const PolygonalMesh&)", "Border points to border");
                    continue;
                }
                MeshEl* target = cloneOf(r.elem);
                if (!target) {
                    KexError(1, "PolygonalMesh(const PolygonalMesh&)", "Neighbourhood not set");
                    continue;
                }
                // Only the side of c is set; the opposite side gets its link when its own source
                // element comes up.
                c->setNeighbour(j, r.edge, target, r.flag);
            }
        }
    };
    relink(srcElements, false);
    relink(srcBorder, true);
}

void PolygonalMesh::appendTopology(const PolygonalMesh& other)
{
    // Must be found out before the copy, which adds the borders of other. When both meshes have
    // borders, pairing the border elements is enough, since edges inside are already linked;
    // otherwise all elements are paired.
    const bool borders = borderElements.count > 0 && other.borderElements.count > 0;
    copyTopology(other);
    // A copy of the pointers, because the call below empties borderElements while it still works
    // with the list.
    const PointerArray list = borders ? borderElements : elements;
    establishNeighbourInfos(list, 0);
}

int PolygonalMesh::establishNeighbourInfos(int mask)
{
    // The pairing changes the border list only, so the element list serves
    // as it is (no copy of a pointer per element).
    return establishNeighbourInfos(elements, mask);
}

// ================================================================ neighbour finding

namespace {

// The ring links of one element edge while edges are paired, as record
// indices. Records are numbered in list order, an element's edges one after
// the other.
struct Ring {
    std::int32_t pred;
    std::int32_t succ;
};

// An element edge still waiting for the edge running the other way: its
// (mapped) vertices, its record and where it comes from.
struct OpenEdge {
    std::int32_t from;
    std::int32_t to;
    std::int32_t record;  // -1 marks a free slot
    std::int32_t src;     // list position, or -(b + 1) for border record b
    std::int32_t edge;
};

// The open edges, in a table with open addressing keyed by (from, to) that
// holds several edges of one key. It grows with the number of edges open at
// once (the front of the pairing), not with the number of edges.
class OpenEdges {
public:
    // The size has to be a power of two, because slots are found with size - 1 as a bit mask;
    // doubling in put() preserves this.
    OpenEdges() { slots.assign(64, OpenEdge{0, 0, -1, 0, 0}); }

    std::size_t size() const { return used; }

    // Removes the edge (from, to) stored last and answers it; false when
    // there is none.
    bool take(std::int32_t from, std::int32_t to, OpenEdge& found) {
        const std::size_t mask = slots.size() - 1;
        std::size_t best = slots.size();
        // A run of occupied slots ends at the first free one. put() keeps a quarter of the table
        // free, so the loop ends. The whole run is searched, since edges with equal vertices may
        // stand in it in any order and the highest record is wanted.
        for (std::size_t i = home(from, to); slots[i].record >= 0; i = (i + 1) & mask)
            if (slots[i].from == from && slots[i].to == to &&
                (best == slots.size() || slots[i].record > slots[best].record))
                best = i;
        if (best == slots.size()) return false;
        found = slots[best];
        erase(best);
        return true;
    }

    // False when memory runs out.
    bool put(const OpenEdge& e) {
        // Grows before three quarters are exceeded. With 64 slots, 48 edges fit, and the 49th
        // gives 49 * 4 = 196 > 192 and doubles the table.
        if ((used + 1) * 4 > slots.size() * 3) {
            try {
                std::vector<OpenEdge> old(slots.size() * 2, OpenEdge{0, 0, -1, 0, 0});
                // After the swap, old holds the former entries and slots the larger empty table.
                // If the allocation above throws, slots has not been changed. The entries must be
                // placed anew, since their home slot depends on the table size.
                old.swap(slots);
                used = 0;
                for (const OpenEdge& o : old)
                    if (o.record >= 0) place(o);
            } catch (const std::bad_alloc&) {
                return false;
            }
        }
        place(e);
        return true;
    }

    // The open edges in any order.
    std::vector<OpenEdge> entries() const {
        std::vector<OpenEdge> out;
        out.reserve(used);
        for (const OpenEdge& o : slots)
            if (o.record >= 0) out.push_back(o);
        return out;
    }

private:
    std::size_t home(std::int32_t from, std::int32_t to) const {
        // Both vertices are packed into one 64-bit key. The cast through an unsigned 32-bit type
        // keeps a negative index from spreading its sign over the other half.
        const std::uint64_t key = (static_cast<std::uint64_t>(static_cast<std::uint32_t>(from)) << 32) |
                                  static_cast<std::uint32_t>(to);
        return static_cast<std::size_t>((key * 0x9E3779B97F4A7C15ull) >> 32) & (slots.size() - 1);
    }

    void place(const OpenEdge& e) {
        const std::size_t mask = slots.size() - 1;
        std::size_t i = home(e.from, e.to);
        while (slots[i].record >= 0) i = (i + 1) & mask;
        slots[i] = e;
        ++used;
    }

    // Empties slot i and moves later entries of the probe run back into the
    // gap, so that no run is broken.
    void erase(std::size_t i) {
        const std::size_t mask = slots.size() - 1;
        for (std::size_t j = (i + 1) & mask; slots[j].record >= 0; j = (j + 1) & mask) {
            const std::size_t k = home(slots[j].from, slots[j].to);
            // Tells whether the home slot k lies cyclically after the gap i and not after j. Such
            // an entry is still reachable and stays. With gap 5 and entry 7, home 6 stays and home
            // 4 moves. Across the end of a 64-slot table, gap 62 and entry 1, home 63 stays and
            // home 60 moves.
            const bool staysBehindGap = i <= j ? (i < k && k <= j) : (i < k || k <= j);
            if (staysBehindGap) continue;
            slots[i] = slots[j];
            i = j;
        }
        slots[i].record = -1;
        --used;
    }

    std::vector<OpenEdge> slots;  // a power of two in size
    std::size_t used = 0;
};

// What a listed border element contributes for one edge: the element behind
// it and its own start vertex, captured before the border elements go.
struct BorderSide {
    EdgeRef ref;
    int vertex;
};

inline std::uint32_t bucketOfKey(int key, std::uint32_t buckets)
{
    // The negation is done in unsigned arithmetic, which is defined even for the smallest int. The
    // keys 7 and -7 share a bucket.
    const std::uint32_t a = key < 0 ? 0u - static_cast<std::uint32_t>(key) : static_cast<std::uint32_t>(key);
    return a % buckets;
}

}  // namespace

// Edges are paired in record order: an edge takes the open edge running the
// other way that was left open last, else it stays open itself. Every pair
// is spliced out of the rings of its two elements, so the open edges left at
// the end form the boundary loops. Besides the elements the work holds two
// ring links per edge and the open edges of the moment.
int PolygonalMesh::establishNeighbourInfos(const PointerArray& list, int mask)
{
    const char* where = "PolygonalMesh::establishNeighbourInfos";

    // 1. The live entries and the orientation of the new border elements.
    long long total = 0;
    int orientationOfBorder = 0;
    for (int i = 0; i < list.count; ++i) {
        const MeshEl* e = static_cast<const MeshEl*>(list.items[i]);
        if (!isLive(e))
            continue;
        total += e->vertexCount();
        // The last live entry decides. A border loop runs against its elements, so orientation 1
        // turns into 2 and 2 into 1, while a listed border element hands on its own value
        // unchanged.
        orientationOfBorder = e->isBorder ? e->orientation
                              : e->orientation == 1 ? 2
                              : e->orientation == 2 ? 1
                                                    : 0;
    }
    // Records and ring links are 32-bit numbers, so the edge count has to stay below that limit.
    if (total >= INT32_MAX) {
        KexError(7, where, "Out of memory");
        return 0;
    }
    const int n = static_cast<int>(total);

    // 2. Vertex classes when a mask asks for them.
    IndexTable table;
    if (mask)
        findIdenticalVertices(table, mask);
    // Gives the class number of a vertex, or the index itself when the table has none for it. It
    // is consulted only when a mask is given, because otherwise the table is empty.
    auto mapped = [&](int v) {
        const int m = table.at(v);
        return m >= 0 ? m : v;
    };

    // 3. The rings of the elements, and what the listed border elements
    // stand for.
    std::vector<Ring> ring;
    std::vector<BorderSide> borderSide;
    try {
        ring.resize(static_cast<size_t>(n));
        int base = 0;
        for (int i = 0; i < list.count; ++i) {
            const MeshEl* e = static_cast<const MeshEl*>(list.items[i]);
            if (!isLive(e)) continue;
            const int c = e->vertexCount();
            const bool border = e->isBorder != 0;
            for (int j = 0; j < c; ++j) {
                const int next = base + (j + 1 < c ? j + 1 : 0);
                const int prev = base + (j > 0 ? j - 1 : c - 1);
                // The rings run in border direction, against mesh elements and along border
                // elements. A lone triangle with records 0, 1, 2 has the successors 0 to 2, 2 to 1
                // and 1 to 0. Its open edges then form a border that visits the corners in
                // reverse.
                ring[static_cast<size_t>(base + j)] = border ? Ring{prev, next} : Ring{next, prev};
                if (border) {
                    EdgeRef r = e->getNeighbour(j);
                    if (r.elem && r.elem->isBorder)
                        r.clear();  // a border element behind a border element is no use
                    borderSide.push_back({r, e->getVertex(j)});
                }
            }
            base += c;
        }
    } catch (const std::bad_alloc&) {
        KexError(7, where, "Out of memory");
        return 0;
    }
    // Gives the mesh edge to link for a record. For a listed border element this is the edge
    // behind it, which may be empty. src -1 leads to borderSide[0], -2 to borderSide[1].
    auto refOf = [&](const OpenEdge& h) {
        if (h.src >= 0)
            return EdgeRef(h.edge, static_cast<MeshEl*>(list.items[h.src]), 0);
        return borderSide[static_cast<size_t>(-h.src - 1)].ref;
    };
    // Gives the border vertex at which the loop edge of this record starts. A mesh element's edge
    // is run backwards by the border, so its end vertex is taken; a border element supplies its
    // own start vertex.
    auto vertexOf = [&](const OpenEdge& h) {
        if (h.src >= 0) {
            const MeshEl* e = static_cast<const MeshEl*>(list.items[h.src]);
            const int c = e->vertexCount();
            return e->getVertex(h.edge + 1 < c ? h.edge + 1 : 0);
        }
        return borderSide[static_cast<size_t>(-h.src - 1)].vertex;
    };

    // 4. Pairing.
    OpenEdges open;
    Ring* R = ring.data();
    int r = 0, borderRecords = 0;
    for (int i = 0; i < list.count; ++i) {
        const MeshEl* e = static_cast<const MeshEl*>(list.items[i]);
        if (!isLive(e)) continue;
        const int c = e->vertexCount();
        const bool border = e->isBorder != 0;
        for (int j = 0; j < c; ++j, ++r) {
            const int a = e->getVertex(j);
            const int b = e->getVertex(j + 1 < c ? j + 1 : 0);
            // The border records are counted in the same order in which step 3 filled borderSide.
            // Changing the walk in one of the two loops would attach records to the wrong entries.
            // from and to may be class numbers, so vertexOf reads the real index from the element.
            OpenEdge h{mask ? mapped(a) : a, mask ? mapped(b) : b, r, border ? -(++borderRecords) : i, j};
            OpenEdge s;
            // Looks for the edge with swapped ends. Edges running the same way do not pair, even
            // when their vertices are equal.
            if (!open.take(h.to, h.from, s)) {
                if (!open.put(h)) {
                    KexError(7, where, "Out of memory");
                    return 0;
                }
                continue;
            }
            const EdgeRef mine = refOf(h);
            const EdgeRef theirs = refOf(s);
            // When the current record has nothing behind it, the partner's link is cleared;
            // otherwise that edge could go on pointing at a border element deleted in step 5.
            if (mine.elem)
                mine.elem->linkNeighbour(mine.edge, theirs);
            else if (theirs.elem)
                theirs.elem->setNeighbour(theirs.edge, EdgeRef());

            // All four links are read before one is written, because both edges may stand next to
            // each other in one ring. Example: triangles (0, 1, 2) and (2, 1, 3) with records 0 to
            // 5 share the edge of records 1 and 3. Splicing them out gives the ring 0, 2, 5, 4 and
            // so the border 1, 0, 2, 3.
            const int ps = R[s.record].pred, sr = R[r].succ, pr = R[r].pred, ss = R[s.record].succ;
            R[ps].succ = sr;
            R[sr].pred = ps;
            R[pr].succ = ss;
            R[ss].pred = pr;
        }
    }

    // 5. The old border elements go.
    for (int i = borderElements.count - 1; i >= 0; --i)
        deleteMeshEl(static_cast<MeshEl*>(borderElements.items[i]));
    // From here on, border elements in list may be gone. refOf and vertexOf read the stored
    // borderSide for such records and touch list for mesh elements only.
    borderElements.count = 0;

    // 6. The open edges form the boundary loops. A loop starts at the first
    // open edge not yet in a loop, by the bucket of its end vertex in a table
    // of HashTable::bucketCountFor(n) buckets and, within a bucket, the edge
    // left open last first.
    const std::uint32_t bucketCount = static_cast<std::uint32_t>(HashTable::bucketCountFor(n));
    std::vector<OpenEdge> left;
    std::vector<std::int32_t> order;
    std::vector<std::uint8_t> inLoop;
    try {
        left = open.entries();
        // openOf searches this vector by bisection and needs it in record order. The order also
        // makes a larger position mean an edge left open later, which the comparison below uses.
        std::sort(left.begin(), left.end(),
                  [](const OpenEdge& x, const OpenEdge& y) { return x.record < y.record; });
        order.resize(left.size());
        for (size_t k = 0; k < left.size(); ++k) order[k] = static_cast<std::int32_t>(k);
        std::vector<std::uint32_t> bucket(left.size());
        for (size_t k = 0; k < left.size(); ++k) bucket[k] = bucketOfKey(left[k].to, bucketCount);
        std::sort(order.begin(), order.end(), [&](std::int32_t x, std::int32_t y) {
            return bucket[static_cast<size_t>(x)] != bucket[static_cast<size_t>(y)]
                       ? bucket[static_cast<size_t>(x)] < bucket[static_cast<size_t>(y)]
                       : x > y;
        });
        inLoop.assign(left.size(), 0);
    } catch (const std::bad_alloc&) {
        KexError(7, where, "Out of memory");
        return 0;
    }
    // The open edge of a record, -1 when the record is paired.
    auto openOf = [&](int record) {
        const auto at = std::lower_bound(left.begin(), left.end(), record,
                                         [](const OpenEdge& o, int value) { return o.record < value; });
        return at != left.end() && at->record == record ? static_cast<int>(at - left.begin()) : -1;
    };
    std::vector<int> loop;
    // A failure inside this loop returns 0 with the old borders deleted and the loops finished so
    // far in the border list.
    for (const std::int32_t first : order) {
        if (inLoop[static_cast<size_t>(first)]) continue;
        inLoop[static_cast<size_t>(first)] = 1;
        loop.clear();
        loop.push_back(first);
        int cur = left[static_cast<size_t>(first)].record;
        for (;;) {
            const int next = R[cur].succ;
            // Neighbouring links have to name each other. A one-sided link means that the ring is
            // damaged and following it might not return to the start.
            if (next < 0 || R[next].pred != cur) {
                KexError(4, where, "Can't determine border correctly");
                return 0;
            }
            if (next == left[static_cast<size_t>(first)].record) break;
            // A ring should now contain nothing but open edges, each in one loop. Meeting a paired
            // record, or one already used, ends the search with an error instead of circling on.
            const int k = openOf(next);
            if (k < 0 || inLoop[static_cast<size_t>(k)]) {
                KexError(4, where, "Can't determine border correctly");
                return 0;
            }
            if (loop.size() >= bucketCount) {
                KexError(4, "PolygonalMesh::establishNeighbourInfos()", "Can't determine border correctly");
                return 0;
            }
            inLoop[static_cast<size_t>(k)] = 1;
            loop.push_back(k);
            cur = next;
        }
        MeshEl* border = newMeshElN(static_cast<int>(loop.size()));
        if (!border) {
            KexError(7, where, "Out of memory");
            return 0;
        }
        border->isBorder = 1;
        // The loops of one call share the orientation found in step 1, whatever elements they
        // touch.
        border->orientation = orientationOfBorder;
        for (size_t i = 0; i < loop.size(); ++i) {
            const OpenEdge& h = left[static_cast<size_t>(loop[i])];
            border->setVertex(static_cast<int>(i), vertexOf(h));
            border->linkNeighbour(static_cast<int>(i), refOf(h));
        }
        if (!borderElements.append(border)) {
            KexError(7, where, "Out of memory");
            deleteMeshEl(border);
            return 0;
        }
    }
    return 1;
}

// ================================================================ vertices

int PolygonalMesh::compactVertices(const IndexTable&)
{
    return 0;
}

int PolygonalMesh::renumberVertices(const IndexTable& table)
{
    // Both lists must get the new numbers, since an edge and its border counterpart are compared
    // by vertex. Entries of -1 are written as they stand, so the table has to cover the vertices
    // still in use.
    auto renumber = [&](PointerArray& list) {
        for (int i = 0; i < list.count; ++i) {
            MeshEl* e = static_cast<MeshEl*>(list.items[i]);
            if (!isLive(e))
                continue;
            for (int j = 0; j < e->vertexCount(); ++j)
                e->setVertex(j, table.at(e->getVertex(j)));
        }
    };
    renumber(elements);
    renumber(borderElements);
    return 1;
}

// Sorts the vertices into a grid and compares only those within one cell, which avoids testing all
// pairs. On return the table gives each vertex its class number, 0 .. newCount - 1, and equal
// vertices share one. Without vertices the table is empty.
IndexTable& PolygonalMesh::findIdenticalVertices(IndexTable& table, int mask)
{
    const GrVertexArray* va = getVertexArray();
    const int n = va ? va->getNumVertices() : 0;
    if (!table.reset(n) || n == 0)
        return table;

    std::vector<P3D> pos(static_cast<size_t>(n));
    double lo[3] = {HUGE_VAL, HUGE_VAL, HUGE_VAL};
    double hi[3] = {-HUGE_VAL, -HUGE_VAL, -HUGE_VAL};
    for (int i = 0; i < n; ++i) {
        P3D p = va->getP3D(i);
        pos[static_cast<size_t>(i)] = p;
        const double c[3] = {p.x, p.y, p.z};
        for (int k = 0; k < 3; ++k) {
            lo[k] = std::min(lo[k], c[k]);
            hi[k] = std::max(hi[k], c[k]);
        }
    }
    double size[3];
    int h = 0;
    for (int k = 0; k < 3; ++k) {
        const double d = hi[k] - lo[k];
        // The extra hundredth keeps the largest coordinate inside the last cell: with 10 cells it
        // falls at 10 / 1.01, about 9.9, and so into cell 9.
        size[k] = 1.01 * d;
        if (!(size[k] < 1e-6))
            ++h;
    }
    // Aims at about ten vertices per cell, spread over the h axes in which the mesh has an extent.
    // For 8000 vertices and three axes the ratio is 800, its cube root about 9.3, and so 9 cells
    // per axis. Up to ten vertices share a single cell.
    const double s = std::min(n, 10);
    const double ratio = n / s;
    double perAxis = ratio;
    if (h == 2)
        perAxis = std::sqrt(ratio);
    else if (h == 3)
        perAxis = std::cbrt(ratio);
    const int cellsPerAxis = std::max(1, static_cast<int>(perAxis + 0.5));
    int cells[3];
    double cellSize[3];
    for (int k = 0; k < 3; ++k) {
        // A flat or non-finite axis gets one cell; the size 1 only serves to keep the division in
        // cellIndex away from zero.
        if (size[k] < 1e-6 || !std::isfinite(size[k])) {
            cells[k] = 1;
            cellSize[k] = 1.0;
        } else {
            cells[k] = cellsPerAxis;
            cellSize[k] = size[k] / cellsPerAxis;
        }
    }
    auto cellIndex = [&](int k, double c) {
        int i = static_cast<int>((c - lo[k]) / cellSize[k]);
        return std::clamp(i, 0, cells[k] - 1);
    };
    const long long cellCount = 1LL * cells[0] * cells[1] * cells[2];
    std::vector<int> cellOf(static_cast<size_t>(n));
    // A counting sort. The number of vertices in cell c is collected in start[c + 1], and the
    // running sum below turns this into first positions: the counts 2, 0, 3 become 0, 2, 2, 5, so
    // cell 2 owns the positions 2 to 4.
    std::vector<int> start(static_cast<size_t>(cellCount) + 1, 0);
    for (int i = 0; i < n; ++i) {
        const P3D& p = pos[static_cast<size_t>(i)];
        const long long c =
            (1LL * cellIndex(0, p.x) * cells[1] + cellIndex(1, p.y)) * cells[2] + cellIndex(2, p.z);
        cellOf[static_cast<size_t>(i)] = static_cast<int>(c);
        ++start[static_cast<size_t>(c) + 1];
    }
    for (long long c = 0; c < cellCount; ++c)
        start[static_cast<size_t>(c) + 1] += start[static_cast<size_t>(c)];
    std::vector<int> order(static_cast<size_t>(n));
    {
        // A copy of the first positions that moves on while filling, since start is needed
        // unchanged below. Vertices enter their cell in index order, so the first of a group is
        // its lowest index.
        std::vector<int> fill(start.begin(), start.end() - 1);
        for (int i = 0; i < n; ++i)
            order[static_cast<size_t>(fill[static_cast<size_t>(cellOf[static_cast<size_t>(i)])]++)] = i;
    }
    for (long long c = 0; c < cellCount; ++c) {
        const int b = start[static_cast<size_t>(c)], e = start[static_cast<size_t>(c) + 1];
        for (int x = b; x < e; ++x) {
            const int v = order[static_cast<size_t>(x)];
            int rep = v;
            for (int y = b; y < x; ++y) {
                const int w = order[static_cast<size_t>(y)];
                if (va->equalVertices(v, w, mask)) {
                    // Takes the representative of w and not w itself, so that a whole group refers
                    // to one vertex. w comes earlier in the cell and already has its entry.
                    rep = table.at(w);
                    break;
                }
            }
            table.set(v, rep);
        }
    }
    // representatives get new numbers in index order, the others follow them
    int next = 0;
    // With the representatives 0, 1, 0, 3, 1 the vertices 0, 1 and 3 get the numbers 0, 1 and 2.
    // The table becomes 0, 1, 0, 2, 1 and newCount 3.
    std::vector<int> newNumber(static_cast<size_t>(n), -1);
    for (int i = 0; i < n; ++i)
        if (table.at(i) == i)
            newNumber[static_cast<size_t>(i)] = next++;
    for (int i = 0; i < n; ++i) {
        const int rep = table.at(i);
        table.set(i, rep >= 0 ? newNumber[static_cast<size_t>(rep)] : -1);
    }
    table.newCount = next;
    return table;
}

int PolygonalMesh::mergeIdenticalVertices(int mask)
{
    IndexTable table;
    findIdenticalVertices(table, mask);
    // The elements are renumbered first and the vertices moved afterwards with the same table.
    // Doing one without the other would leave indices that name the wrong vertices.
    const int r = renumberVertices(table);
    const int c = compactVertices(table);
    if (vertexElList)
        buildVertexElList();
    // Gives 1 only when both steps answered 1; compactVertices of this class answers 0, so success
    // depends on a derived class.
    return r & c;
}

int PolygonalMesh::removeUnusedVertices()
{
    const int n = vertexCount();
    if (n <= 0)
        return 0;
    IndexTable table(n);
    // A smaller table means that memory ran out. Nothing has been changed yet, so the mesh stays
    // as it is and 0 is answered.
    if (table.size != n)
        return 0;
    std::vector<std::uint8_t> used(static_cast<size_t>(n), 0);
    for (int i = 0; i < elements.count; ++i) {
        const MeshEl* e = static_cast<const MeshEl*>(elements.items[i]);
        if (!isLive(e))
            continue;
        for (int j = 0; j < e->vertexCount(); ++j) {
            const int v = e->getVertex(j);
            if (v >= 0 && v < n)
                used[static_cast<size_t>(v)] = 1;
        }
    }
    int next = 0;
    // Vertices in use keep their order and close up; the others stay at -1. With 5 vertices of
    // which 0, 2 and 4 are used the table is 0, -1, 1, -1, 2, and 2 vertices are removed.
    for (int v = 0; v < n; ++v)
        if (used[static_cast<size_t>(v)])
            table.set(v, next++);
    const int removed = n - next;
    if (removed > 0) {
        table.newCount = next;
        renumberVertices(table);
        compactVertices(table);
        if (vertexElList)
            buildVertexElList();
    }
    return removed;
}

// ================================================================ element removal

void PolygonalMesh::removeDegenerateEdges()
{
    // The non-degenerate edges of e, in order.
    auto goodEdges = [](const MeshEl* e) {
        std::vector<int> good;
        const int n = e->vertexCount();
        // An edge is degenerate when both ends have the same index. Two vertices at one place with
        // different indices do not count, so identical vertices have to be merged beforehand to be
        // found here. In (3, 3, 5, 7, 8) edge 0 drops out.
        for (int j = 0; j < n; ++j)
            if (e->getVertex(j) != e->getVertex(j + 1 < n ? j + 1 : 0))
                good.push_back(j);
        return good;
    };
    // Replaces e by a new element of its good edges; null when not possible.
    auto rebuilt = [&](MeshEl* e, const std::vector<int>& good) -> MeshEl* {
        MeshEl* r = newMeshElN(static_cast<int>(good.size()));
        if (!r) {
            KexError(7, "PolygonalMesh::removeDegenerateEdges()", "Out of memory");
            return nullptr;
        }
        r->isBorder = e->isBorder;
        r->orientation = e->orientation;
        for (size_t i = 0; i < good.size(); ++i) {
            // A good edge brings its start vertex and its neighbour along, so (3, 3, 5, 7, 8)
            // becomes (3, 5, 7, 8) with the links moved to the new edge numbers.
            r->setVertex(static_cast<int>(i), e->getVertex(good[i]));
            r->linkNeighbour(static_cast<int>(i), e->getNeighbour(good[i]));
        }
        return r;
    };
    // Joins the neighbours across the first two good edges with each other.
    auto joinFirstTwo = [](MeshEl* e, const std::vector<int>& good) {
        if (good.size() < 2)
            return;
        // In a triangle (1, 1, 2) the two good edges run between the same vertices in opposite
        // directions. Once the triangle is gone, the edges behind them fit each other directly.
        // Both references are read before a link is changed.
        const EdgeRef a = e->getNeighbour(good[0]);
        const EdgeRef b = e->getNeighbour(good[1]);
        if (a.elem)
            a.elem->setNeighbour(a.edge, b.edge, b.elem, 0);
        if (b.elem)
            b.elem->setNeighbour(b.edge, a.edge, a.elem, 0);
    };

    // The count is fixed because rebuilt elements are appended to the same list and need no second
    // look.
    const int count = elements.count;
    for (int i = 0; i < count; ++i) {
        MeshEl* e = static_cast<MeshEl*>(elements.items[i]);
        if (!isLive(e))
            continue;
        const std::vector<int> good = goodEdges(e);
        const int k = static_cast<int>(good.size());
        if (k == e->vertexCount() || k == 0)
            continue;
        if (k >= 4) {
            if (MeshEl* r = rebuilt(e, good)) {
                elements.append(r);
                // The replaced element is only marked and stays in the list until deleteElements
                // takes it out. Border elements below are deleted at once.
                e->deleted = 1;
            }
        } else {
            e->deleted = 1;
            joinFirstTwo(e, good);
        }
    }

    // Collects the border elements that remain, so that the list is not changed while it is being
    // walked.
    PointerArray newBorder(0);
    newBorder.growStep = std::max(borderElements.count, 1);
    for (int i = 0; i < borderElements.count; ++i) {
        MeshEl* e = static_cast<MeshEl*>(borderElements.items[i]);
        if (!e)
            continue;
        const std::vector<int> good = goodEdges(e);
        const int k = static_cast<int>(good.size());
        if (k == e->vertexCount()) {
            newBorder.append(e);
        } else if (k >= 4) {
            MeshEl* r = rebuilt(e, good);
            if (r) {
                r->isBorder = 1;
                newBorder.append(r);
                deleteMeshEl(e);
            } else {
                newBorder.append(e);
            }
        } else if (k >= 1) {
            joinFirstTwo(e, good);
            deleteMeshEl(e);
        } else {
            deleteMeshEl(e);
        }
    }
    borderElements = newBorder;
}

// Marks the listed elements and, depending on the low 16 bits of mode, cleans the element list: 0
// only marks, 2 takes dead elements out and deletes them, other values take them out without
// deleting. In the last case the caller must still hold the pointers.
void PolygonalMesh::deleteElements(const PointerArray* list, int mode)
{
    if (list)
        for (int i = 0; i < list->count; ++i)
            if (MeshEl* e = static_cast<MeshEl*>(list->items[i]))
                e->deleted = 1;
    if ((mode & 0xFFFF) == 0)
        return;
    bool anyDead = false;
    for (int i = 0; i < elements.count && !anyDead; ++i)
        anyDead = !isLive(static_cast<MeshEl*>(elements.items[i]));
    if (!anyDead)
        return;
    // Needed for mode 2 alone, since in the other modes the objects continue to exist.
    if (vertexElList && (mode & 0xFFFF) == 2) {
        // entries must not keep pointing at elements deleted below
        for (int i = 0; i < vertexElList->count; ++i) {
            vertexElList->fetchAhead(i);
            const MeshEl* e = static_cast<const MeshEl*>(vertexElList->items[i]);
            if (e && e->deleted)
                vertexElList->items[i] = nullptr;
        }
    }
    // The survivors keep their order but move up, so positions and numbers from before are no
    // longer valid. Null entries disappear as well.
    PointerArray live(0);
    live.growStep = elements.growStep;
    for (int i = 0; i < elements.count; ++i) {
        elements.fetchAhead(i);
        MeshEl* e = static_cast<MeshEl*>(elements.items[i]);
        if (isLive(e))
            live.append(e);
        else if (e && (mode & 0xFFFF) == 2)
            deleteMeshEl(e);
    }
    elements = live;
}

// Takes the listed elements out and closes the holes with border elements. Connected listed
// elements form one region, and old borders that the region touches are absorbed into its new one.
// The marks steer the walk: 0 stays in the mesh, 1 may be walked through, 2 has been visited.
void PolygonalMesh::removeElements(const PointerArray& list)
{
    int elementsOrientation = 0;
    for (int i = 0; i < borderElements.count; ++i)
        if (MeshEl* e = static_cast<MeshEl*>(borderElements.items[i]))
            e->mark = 1;
    for (int i = 0; i < elements.count; ++i)
        if (MeshEl* e = static_cast<MeshEl*>(elements.items[i]))
            e->mark = 0;
    for (int i = 0; i < list.count; ++i)
        if (MeshEl* e = static_cast<MeshEl*>(list.items[i]))
            e->mark = 1;
    if (elements.count > 0)
        if (const MeshEl* last = static_cast<const MeshEl*>(elements.items[elements.count - 1]))
            elementsOrientation = last->orientation;
    // A border has the orientation opposite to the elements. The last entry of the list stands for
    // the whole mesh here.
    const int defaultBorderOrientation = elementsOrientation == 1 ? 2 : elementsOrientation == 2 ? 1 : 0;

    PointerArray newBorder;
    bool touchedItself = false;
    std::vector<EdgeRef> stack;
    // The edges of surviving elements around the region, in the order in which the walk meets
    // them. This order becomes the edge order of the new border.
    std::vector<EdgeRef> queued;
    for (int i = 0; i < list.count; ++i) {
        MeshEl* start = static_cast<MeshEl*>(list.items[i]);
        if (!isLive(start) || start->mark == 2)
            continue;
        start->mark = 2;
        int borderOrientation = defaultBorderOrientation;
        stack.clear();
        queued.clear();
        // references of the start element's edges, last edge first
        for (int j = start->vertexCount() - 1; j >= 0; --j)
            stack.push_back(start->getNeighbour(j));
        while (!stack.empty()) {
            const EdgeRef r = stack.back();
            stack.pop_back();
            MeshEl* e = r.elem;
            if (!e)
                continue;
            if (e->mark == 1) {
                e->mark = 2;
                // An absorbed border element that differs from the mesh elements hands its
                // orientation on to the new border.
                if (e->isBorder && e->orientation != elementsOrientation)
                    borderOrientation = e->orientation;
                const int n = e->vertexCount();
                // the other edges, examined beginning after the crossed one
                for (int t = n - 1; t >= 1; --t)
                    stack.push_back(e->getNeighbour((r.edge + t) % n));
            } else if (e->mark == 2) {
                // The region has met a part already visited. Vertices inside it may have lost
                // their last element, so unused vertices are looked for at the end.
                touchedItself = true;
            } else {
                queued.push_back(r);
            }
        }
        // Nothing that stays lies next to this region, for instance when a whole connected part is
        // removed. It then needs no border.
        if (queued.empty())
            continue;
        MeshEl* border = newMeshElN(static_cast<int>(queued.size()));
        if (!border) {
            KexError(7, "PolygonalMesh::removeElements()", "Out of memory");
            continue;
        }
        border->isBorder = 1;
        border->orientation = borderOrientation;
        for (size_t q = 0; q < queued.size(); ++q) {
            MeshEl* e = queued[q].elem;
            const int n = e->vertexCount();
            // The border runs against the surviving edge and starts at its end vertex. For edge 2
            // of a triangle (4, 5, 6), which runs from 6 to 4, this is vertex 4.
            border->setVertex(static_cast<int>(q), e->getVertex((queued[q].edge + 1) % n));
            border->linkNeighbour(static_cast<int>(q), queued[q]);
        }
        newBorder.append(border);
    }
    for (int i = 0; i < borderElements.count; ++i) {
        MeshEl* e = static_cast<MeshEl*>(borderElements.items[i]);
        if (!e)
            continue;
        // Borders with mark 2 have been merged into a new one. The others are kept, behind the new
        // ones, with their mark set back to 0.
        if (e->mark == 2) {
            deleteMeshEl(e);
        } else {
            e->mark = 0;
            newBorder.append(e);
        }
    }
    borderElements = newBorder;
    // The elements may go only now: the walks above followed their links, and the surviving edges
    // have since been linked to the new borders.
    deleteElements(&list, 2);
    // removeUnusedVertices rebuilds the relation itself when it removes something. In the other
    // cases it is done here, because deleteElements has set entries to null.
    if (!touchedItself || removeUnusedVertices() == 0)
        if (vertexElList)
            buildVertexElList();
}

// ================================================================ vertex-element relation

void PolygonalMesh::buildVertexElList()
{
    // An existing list is reused and overwritten entry by entry. Entries of vertices that no live
    // element uses are not reset.
    if (!vertexElList) {
        vertexElList = new (std::nothrow) PointerArray(std::max(vertexCount(), 0));
        if (!vertexElList) {
            KexError(7, "PolygonalMesh::buildVertexElList()", "Out of memory");
            return;
        }
        vertexElList->growStep = std::max(elements.count, 100);
    }
    for (int i = 0; i < elements.count; ++i) {
        elements.fetchAhead(i);
        MeshEl* e = static_cast<MeshEl*>(elements.items[i]);
        if (!isLive(e))
            continue;
        for (int j = 0; j < e->vertexCount(); ++j) {
            const int v = e->getVertex(j);
            // Later elements overwrite earlier ones, so a vertex refers to the last live element
            // in the list that uses it.
            if (v >= 0)
                vertexElList->setAt(v, e);
        }
    }
}

bool PolygonalMesh::checkVertexElList()
{
    const char* where = "PolygonalMesh::checkVertexElList()";
    if (!vertexElList) {
        KexError(4, where, "No vertex-element relations at all");
        return false;
    }
    bool ok = true;
    for (int i = 0; i < elements.count; ++i) {
        const MeshEl* e = static_cast<const MeshEl*>(elements.items[i]);
        if (!isLive(e))
            continue;
        for (int j = 0; j < e->vertexCount(); ++j) {
            const int v = e->getVertex(j);
            const MeshEl* entry = static_cast<const MeshEl*>(vertexElList->get(v));
            // The entry may be a different element from e; it has to exist, be undeleted and
            // contain the vertex. The check goes on after an error, so that one call reports all
            // of them.
            if (!entry || entry->deleted) {
                KexError(4, where, "Vertex %d has no vertex-element relation", v);
                ok = false;
            } else if (entry->indexOfVertex(v) < 0) {
                KexError(4, where, "Vertex %d has no correct vertex-element relation", v);
                ok = false;
            }
        }
    }
    return ok;
}

MeshEl* PolygonalMesh::vertexElement(int v) const
{
    return vertexElList ? static_cast<MeshEl*>(vertexElList->get(v)) : nullptr;
}

void PolygonalMesh::setVertexElement(int v, MeshEl* element)
{
    if (vertexElList && v >= 0)
        vertexElList->setAt(v, element);
}

void PolygonalMesh::updateVertexElements(MeshEl* element)
{
    if (!vertexElList || !element)
        return;
    for (int j = 0; j < element->vertexCount(); ++j)
        setVertexElement(element->getVertex(j), element);
}

// Answers the elements that can be reached around v by crossing edges, in their order around the
// vertex. Elements that touch v without such a connection are missing, which checkComplexVertices
// and splitComplexVertices make use of.
PointerArray PolygonalMesh::elementsAroundVertex(int v, MeshEl* start)
{
    PointerArray result;
    // With a relation the given start is replaced by the recorded element, even when that one is
    // null. Callers that need a certain start have to set the relation aside first.
    if (vertexElList)
        start = vertexElement(v);
    else if (!start)
        for (int i = 0; i < elements.count && !start; ++i) {
            MeshEl* e = static_cast<MeshEl*>(elements.items[i]);
            if (isLive(e) && e->indexOfVertex(v) >= 0)
                start = e;
        }
    if (!start || start->indexOfVertex(v) < 0)
        return result;
    result.append(start);
    // bounded by the element count, so a broken relation cannot loop forever
    const int limit = elements.count + 1;
    MeshEl* cur = neighbourBeforeVertex(v, start);
    int steps = 0;
    while (cur && cur != start && steps++ < limit) {
        result.append(cur);
        cur = neighbourBeforeVertex(v, cur);
    }
    // Back at the start, the vertex is surrounded completely and the second walk would add the
    // same elements again.
    if (cur == start)
        return result;
    cur = neighbourAfterVertex(v, start);
    steps = 0;
    while (cur && cur != start && steps++ < limit) {
        // The second walk goes the other way and so inserts in front. If the order is A B C D and
        // the walk starts at C, the first walk adds D, the second puts B and then A in front.
        result.insertAt(0, cur);
        cur = neighbourAfterVertex(v, cur);
    }
    return result;
}

MeshEl* PolygonalMesh::findBorderElement(int v, MeshEl* hint)
{
    MeshEl* start = nullptr;
    if (hint && hint->indexOfVertex(v) >= 0) {
        // A hint that is itself a border element with this vertex is already the answer. A mesh
        // element serves as the start of the walk instead.
        if (hint->isBorder)
            return hint;
        start = hint;
    } else if (vertexElList) {
        start = vertexElement(v);
    }
    // With no element to start from, the border list is searched directly; this also covers a hint
    // and a relation that do not contain v.
    if (!start || start->indexOfVertex(v) < 0) {
        for (int i = 0; i < borderElements.count; ++i) {
            MeshEl* b = static_cast<MeshEl*>(borderElements.items[i]);
            if (isLive(b) && b->indexOfVertex(v) >= 0)
                return b;
        }
        return nullptr;
    }
    // Turns around v by crossing the edge that starts there until a border element is met.
    MeshEl* cur = start;
    int edge = cur->indexOfVertex(v);
    const int limit = elements.count + borderElements.count + 1;
    for (int steps = 0; steps < limit; ++steps) {
        const EdgeRef r = cur->getNeighbour(edge);
        if (!r.elem)
            return nullptr;
        cur = r.elem;
        if (cur->isBorder)
            return cur;
        // A full turn without a border means that v lies inside the mesh.
        if (cur == start)
            return nullptr;
        const int n = cur->vertexCount();
        // Seen from the neighbour the crossed edge ends at v, so the next edge starts there.
        // Arriving through edge 2 of a triangle, the walk goes on with edge 0.
        edge = (r.edge + 1) % n;
    }
    return nullptr;
}

// ================================================================ checks

int PolygonalMesh::checkNeighbourInfos()
{
    const GrVertexArray* va = getVertexArray();
    const int nv = vertexCount();
    int faults = 0;
    auto printList = [](const MeshEl* e) {
        std::fprintf(stderr, "(");
        for (int j = 0; j < e->vertexCount(); ++j)
            std::fprintf(stderr, j ? ",%d" : "%d", e->getVertex(j));
        std::fprintf(stderr, ") ");
    };
    auto check = [&](const PointerArray& list, bool border) {
        for (int i = 0; i < list.count; ++i) {
            MeshEl* e = static_cast<MeshEl*>(list.items[i]);
            if (!isLive(e))
                continue;
            const int n = e->vertexCount();
            for (int j = 0; j < n; ++j) {
                const int a = e->getVertex(j), b = e->getVertex((j + 1) % n);
                // Only the start vertex is tested, since the end vertex is the start of the next
                // edge and gets its turn there.
                if (a < 0 || a >= nv) {
                    std::fprintf(stderr, border ? "BorderEl # %d has wrong indices!\n"
                                                : "MeshEl # %d has wrong indices!\n",
                                 i);
                    ++faults;
                }
                const EdgeRef r = e->getNeighbour(j);
                if (!r.elem) {
                    std::fprintf(stderr, border ? "NeighbourInfo # %d of BorderEl # %d not set!\n"
                                                : "NeighbourInfo # %d of MeshEl # %d not set!\n",
                                 j, i);
                    ++faults;
                    // The tests that follow look into the neighbour and need one that is usable,
                    // so an edge is given up at its first fault of this kind.
                    continue;
                }
                if (r.elem->deleted) {
                    std::fprintf(stderr,
                                 border ? "NeighbourInfo # %d  of BorderEl # %d points to a deleted neighbour\n"
                                        : "NeighbourInfo # %d of MeshEl # %d points to a deleted neighbour\n",
                                 j, i);
                    ++faults;
                    continue;
                }
                if (r.elem == e) {
                    std::fprintf(stderr, border ? "Border-Element # %d points to itself at edge # %d !\n"
                                                : "Mesh-Element # %d points to itself at edge # %d!\n",
                                 i, j);
                    ++faults;
                    continue;
                }
                const int m = r.elem->vertexCount();
                if (r.edge < 0 || r.edge >= m) {
                    std::fprintf(stderr, border ? "NeighbourInfo # %d of BorderEl # %d has wrong edge number!\n"
                                                : "NeighbourInfo # %d of MeshEl #%d has wrong edge number!\n",
                                 j, i);
                    ++faults;
                    continue;
                }
                const int c = r.elem->getVertex(r.edge), d = r.elem->getVertex((r.edge + 1) % m);
                // Different indices are accepted when the vertex array calls the two vertices
                // equal under mask 0. The range test comes first, because the array must not be
                // asked about indices outside it.
                auto same = [&](int x, int y) {
                    return x == y || (va && x >= 0 && y >= 0 && x < nv && y < nv && va->equalVertices(x, y, 0));
                };
                // The neighbour's edge has to run the other way: if this edge goes from 3 to 7,
                // the other one must go from 7 to 3.
                if (!(same(a, d) && same(b, c))) {
                    std::fprintf(stderr, border ? "NeighbourInfo # %d of BorderEl # %d points to wrong neighbour\n"
                                                : "NeighbourInfo # %d of MeshEl #%d points to wrong neighbour!\n",
                                 j, i);
                    const int idx[4] = {a, b, c, d};
                    for (int x : idx) {
                        if (va && x >= 0 && x < nv) {
                            const P3D p = va->getP3D(x);
                            std::fprintf(stderr, "%d (%g, %g, %g)\n", x, p.x, p.y, p.z);
                        } else {
                            std::fprintf(stderr, "%d\n", x);
                        }
                    }
                    printList(e);
                    printList(r.elem);
                    std::fprintf(stderr, "\n");
                    ++faults;
                }
            }
        }
    };
    check(elements, false);
    check(borderElements, true);
    return faults;
}

// Counts the vertices at which elements meet without being connected through edges there. For each
// vertex the number of element corners is compared with the fan that can be walked. Two triangles
// touching in one point give 2 corners but a fan of 1.
int PolygonalMesh::checkComplexVertices()
{
    // The walks below start from this relation. It stays in the mesh afterwards, even if there was
    // none before.
    buildVertexElList();
    // A mesh without vertices of its own takes the length of the relation as the range of its
    // vertex indices.
    const int n = vertexCount() > 0 ? vertexCount() : (vertexElList ? vertexElList->count : 0);
    std::vector<int> corners(static_cast<size_t>(std::max(n, 0)), 0);
    for (int i = 0; i < elements.count; ++i) {
        const MeshEl* e = static_cast<const MeshEl*>(elements.items[i]);
        if (!isLive(e))
            continue;
        for (int j = 0; j < e->vertexCount(); ++j) {
            const int v = e->getVertex(j);
            if (v >= 0 && v < n)
                ++corners[static_cast<size_t>(v)];
        }
    }
    int complex = 0;
    for (int v = 0; v < n; ++v) {
        if (!corners[static_cast<size_t>(v)])
            continue;
        const PointerArray fan = elementsAroundVertex(v, nullptr);
        if (fan.count != corners[static_cast<size_t>(v)]) {
            std::fprintf(stderr, "Complex vertex %d found!\n", v);
            ++complex;
        }
    }
    return complex;
}

// Gives each further fan at a vertex its own copy of that vertex, so that afterwards the elements
// around a vertex are connected. The first fan keeps the old index. Answers the number of vertices
// added.
int PolygonalMesh::splitComplexVertices()
{
    GrVertexArray* va = getVertexArray();
    if (!va)
        return 0;
    // Fixed before the copies are appended, so new vertices are not examined themselves.
    const int n = vertexCount();
    // the elements using each vertex
    std::vector<std::vector<MeshEl*>> users(static_cast<size_t>(std::max(n, 0)));
    for (int i = 0; i < elements.count; ++i) {
        MeshEl* e = static_cast<MeshEl*>(elements.items[i]);
        if (!isLive(e))
            continue;
        for (int j = 0; j < e->vertexCount(); ++j) {
            const int v = e->getVertex(j);
            if (v >= 0 && v < n)
                users[static_cast<size_t>(v)].push_back(e);
        }
    }
    int added = 0;
    for (int v = 0; v < n; ++v) {
        std::vector<MeshEl*>& use = users[static_cast<size_t>(v)];
        if (use.size() < 2)
            continue;
        bool firstFan = true;
        // Elements already covered by a fan of this vertex. An element of use that is not among
        // them begins a new fan.
        std::vector<MeshEl*> seen;
        for (MeshEl* e : use) {
            if (std::find(seen.begin(), seen.end(), e) != seen.end())
                continue;
            PointerArray fan = elementsAroundVertex(v, vertexElList ? nullptr : e);
            if (vertexElList) {  // the relation names one fan only; walk from e
                PointerArray* saved = vertexElList;
                // elementsAroundVertex would start from the recorded element and not from e, so
                // the relation is hidden during the call. It must be put back before anything else
                // uses it.
                vertexElList = nullptr;
                fan = elementsAroundVertex(v, e);
                vertexElList = saved;
            }
            for (int f = 0; f < fan.count; ++f)
                seen.push_back(static_cast<MeshEl*>(fan.items[f]));
            if (firstFan) {
                firstFan = false;
                continue;
            }
            const int nv = va->addGrVertex(va->getVertex(v));
            // The copy is appended behind at least one existing vertex, so a valid index is above
            // 0 and other answers mean failure.
            if (nv <= 0)
                break;
            ++added;
            for (int f = 0; f < fan.count; ++f) {
                MeshEl* fe = static_cast<MeshEl*>(fan.items[f]);
                fe->setVertex(fe->indexOfVertex(v), nv);
            }
        }
    }
    if (added && vertexElList)
        buildVertexElList();
    return added;
}

int PolygonalMesh::checkIdenticalEdges()
{
    IndexTable table;
    const GrVertexArray* va = getVertexArray();
    // The array's own mode serves as the mask, so vertices are merged by the data they carry. When
    // the table stays empty, mapped() gives the plain index.
    if (va && va->getMode())
        findIdenticalVertices(table, va->getMode());
    auto mapped = [&](int v) {
        const int m = table.at(v);
        return m >= 0 ? m : v;
    };
    struct Edge {
        int lo, hi, dir;
        const MeshEl* e;
    };
    std::vector<Edge> edges;
    for (int i = 0; i < elements.count; ++i) {
        const MeshEl* e = static_cast<const MeshEl*>(elements.items[i]);
        if (!isLive(e))
            continue;
        const int n = e->vertexCount();
        for (int j = 0; j < n; ++j) {
            const int a = mapped(e->getVertex(j)), b = mapped(e->getVertex((j + 1) % n));
            // The ends are sorted so that both directions of an edge share one key, and dir keeps
            // the direction: 3 to 7 gives (3, 7, 0) and 7 to 3 gives (3, 7, 1).
            edges.push_back({std::min(a, b), std::max(a, b), a <= b ? 0 : 1, e});
        }
    }
    std::sort(edges.begin(), edges.end(), [](const Edge& x, const Edge& y) {
        return x.lo != y.lo ? x.lo < y.lo : x.hi != y.hi ? x.hi < y.hi : x.dir < y.dir;
    });
    int faults = 0;
    for (size_t i = 0; i < edges.size();) {
        size_t j = i;
        int forward = 0, backward = 0;
        while (j < edges.size() && edges[j].lo == edges[i].lo && edges[j].hi == edges[i].hi) {
            (edges[j].dir ? backward : forward)++;
            ++j;
        }
        // An edge may be used once in each direction. The pair 3 to 7 and 7 to 3 is correct, while
        // 3 to 7 twice is a fault. The result counts such edges, not the elements that share them.
        if (forward > 1 || backward > 1 || j - i > 2) {
            ++faults;
            std::fprintf(stderr, "Edges of following mesh-elements are identical:\n");
            for (size_t x = i; x < j; ++x) {
                const MeshEl* e = edges[x].e;
                std::fprintf(stderr, "(%d", e->getVertex(0));
                for (int k = 1; k < e->vertexCount(); ++k)
                    std::fprintf(stderr, ",%d", e->getVertex(k));
                std::fprintf(stderr, ") ");
            }
            std::fprintf(stderr, "\n");
        }
        i = j;
    }
    return faults;
}
