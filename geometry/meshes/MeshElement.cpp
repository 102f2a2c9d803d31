/*
 * Implements the neighbour bookkeeping shared by the polygon elements, and the heap storage of
 * MeshElN. The shared code goes through the virtual accessors, so it serves fixed and heap storage
 * alike, and it updates both sides of a shared edge so that the two references keep naming each
 * other. In MeshElN, allocate replaces both arrays together, while ensureTable adds a missing
 * reference table when a neighbour is set. A failed allocation shows only as an element without
 * vertices or without a table.
 */
#include "geometry/meshes/MeshElement.h"

#include <algorithm>
#include <cstring>

MeshEl::~MeshEl() = default;
MeshEl3::~MeshEl3() = default;
MeshEl4::~MeshEl4() = default;

void MeshEl::linkNeighbour(int edge, const EdgeRef& ref)
{
    if (static_cast<unsigned>(edge) >= static_cast<unsigned>(vertexCount()))
        return;
    const EdgeRef r = ref;  // ref may live in the neighbour
    setNeighbour(edge, r);
    if (r.elem)
        r.elem->setNeighbour(r.edge, edge, this, r.flag);
}

void MeshEl::linkEdgeFlag(int edge, int flag)
{
    setEdgeFlag(edge, flag);
    if (hasNeighbour(edge)) {
        const EdgeRef r = getNeighbour(edge);
        r.elem->setEdgeFlag(r.edge, flag);
    }
}

MeshEl* MeshEl::neighbourElement(int edge) const
{
    return hasNeighbour(edge) ? getNeighbour(edge).elem : nullptr;
}

int MeshEl::neighbourEdge(int edge) const
{
    return hasNeighbour(edge) ? getNeighbour(edge).edge : -1;
}

int MeshEl::indexOfVertex(int index) const
{
    const int n = vertexCount();
    for (int i = 0; i < n; ++i)
        if (getVertex(i) == index)
            return i;
    return -1;
}

int MeshEl::writeExtra(FILE*) const
{
    return 1;
}

void MeshEl::swapEdges(int i, int j)
{
    EdgeRef* ri = neighbourRef(i);
    EdgeRef* rj = neighbourRef(j);
    if (!ri || !rj)
        return;
    std::swap(*ri, *rj);
    // After the swap rj holds what edge i had, so the element across it must learn the new number
    // j. If edge 0 held (B, 2) and moves to edge 1, edge 2 of B must now say 1. The flags travel
    // with the references.
    if (rj->elem) {
        if (EdgeRef* back = rj->elem->neighbourRef(rj->edge))
            back->edge = j;
    }
    if (ri->elem) {
        if (EdgeRef* back = ri->elem->neighbourRef(ri->edge))
            back->edge = i;
    }
}

void MeshEl::reverse()
{
    const int n = vertexCount();
    if (n > 2) {
        // Once the vertices are reversed, new edge i is old edge (n - 2 - i) mod n, and the
        // closing edge n - 1 keeps its place. For n = 5 this swaps edges 0 and 3, then 1 and 2;
        // for n = 4 only 0 and 2, since edge 1 maps to itself.
        for (int i = 0; i < (n - 1) / 2; ++i)
            swapEdges(i, (2 * n - i - 2) % n);
    }
    orientation = flippedOrientation(orientation);
    for (int i = 0; i < n / 2; ++i) {
        const int a = getVertex(i);
        setVertex(i, getVertex(n - 1 - i));
        setVertex(n - 1 - i, a);
    }
}

// ---------------------------------------------------------------- MeshElN

bool MeshElN::allocate(unsigned count, bool withTable)
{
    delete[] vertices;
    delete[] refs;
    vertices = nullptr;
    refs = nullptr;
    // The count stays 0 until both arrays exist, so a failure on the way leaves a consistent empty
    // element. The constructors rely on the null member initialisers, because the old arrays are
    // deleted first.
    n = 0;
    if (count == 0)
        return true;
    vertices = new (std::nothrow) std::int32_t[count]();
    if (!vertices)
        return false;
    if (withTable) {
        refs = new (std::nothrow) EdgeRef[count];
        if (!refs) {
            delete[] vertices;
            vertices = nullptr;
            return false;
        }
    }
    n = count;
    return true;
}

bool MeshElN::ensureTable()
{
    if (refs)
        return true;
    if (n == 0)
        return false;
    refs = new (std::nothrow) EdgeRef[n];
    return refs != nullptr;
}

MeshElN::MeshElN(int count)
{
    if (count > 0)
        allocate(static_cast<unsigned>(count), true);
}

MeshElN::MeshElN(int a, int b)
{
    const int idx[] = {a, b};
    if (allocate(2, true))
        std::copy(idx, idx + 2, vertices);
}

MeshElN::MeshElN(int a, int b, int c)
{
    const int idx[] = {a, b, c};
    if (allocate(3, true))
        std::copy(idx, idx + 3, vertices);
}

MeshElN::MeshElN(int a, int b, int c, int d)
{
    const int idx[] = {a, b, c, d};
    if (allocate(4, true))
        std::copy(idx, idx + 4, vertices);
}

MeshElN::MeshElN(int a, int b, int c, int d, int e)
{
    const int idx[] = {a, b, c, d, e};
    if (allocate(5, true))
        std::copy(idx, idx + 5, vertices);
}

MeshElN::MeshElN(const int* indices, int count)
{
    if (indices && count > 0 && allocate(static_cast<unsigned>(count), true))
        std::copy(indices, indices + count, vertices);
}

MeshElN::MeshElN(const MeshElN& other) : MeshEl(other)
{
    // The references are copied as they are: the copy points to the same neighbours, but these
    // still refer back to the original.
    if (allocate(other.n, other.refs != nullptr)) {
        if (n)
            std::copy(other.vertices, other.vertices + n, vertices);
        if (refs)
            std::copy(other.refs, other.refs + n, refs);
    }
}

MeshElN& MeshElN::operator=(const MeshElN& other)
{
    // Needed because allocate frees this element's arrays before the copy, which in a
    // self-assignment are also the source.
    if (this == &other)
        return *this;
    MeshEl::operator=(other);
    if (!allocate(other.n, other.refs != nullptr))
        return *this;
    if (n)
        std::copy(other.vertices, other.vertices + n, vertices);
    if (refs)
        std::copy(other.refs, other.refs + n, refs);
    return *this;
}

MeshElN::~MeshElN()
{
    delete[] vertices;
    delete[] refs;
}

MeshEl* MeshElN::clone() const
{
    MeshElN* copy = new (std::nothrow) MeshElN(*this);
    if (copy && copy->n != n) {  // the arrays could not be allocated
        delete copy;
        return nullptr;
    }
    return copy;
}

void MeshElN::setNeighbour(int edge, int otherEdge, MeshEl* element, int flag)
{
    if (static_cast<unsigned>(edge) < n && ensureTable())
        refs[edge].assign(otherEdge, element, flag);
}

void MeshElN::setNeighbour(int edge, const EdgeRef& ref)
{
    if (static_cast<unsigned>(edge) < n && ensureTable())
        refs[edge] = ref;
}

void MeshElN::setEdgeFlag(int edge, int flag)
{
    // Unlike setNeighbour, this creates no table; without one the call changes nothing.
    if (refs && static_cast<unsigned>(edge) < n)
        refs[edge].flag = static_cast<std::int16_t>(flag);
}

EdgeRef MeshElN::getNeighbour(int edge) const
{
    return refs && static_cast<unsigned>(edge) < n ? refs[edge] : EdgeRef();
}

EdgeRef* MeshElN::neighbourRef(int edge)
{
    return refs && static_cast<unsigned>(edge) < n ? &refs[edge] : nullptr;
}
