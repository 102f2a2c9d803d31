#pragma once
// Mesh elements: one polygon of a polygonal mesh, given by vertex indices into
// the mesh's vertex array, with one neighbour reference per edge.
//
// Edge i of an element with n vertices runs from vertex i to vertex
// (i + 1) mod n. Its EdgeRef names the element on the other side, the number
// of the shared edge there and a 16-bit edge flag. The linking operations keep
// the references symmetric: edge i of A refers to (B, j, f) exactly when edge j
// of B refers to (A, i, f).
//
// MeshEl3 and MeshEl4 keep a triangle and a quadrangle in fixed storage,
// MeshElN any number of vertices on the heap (its reference table may be
// absent until a neighbour is first set). Edge and position arguments are
// compared unsigned, so negative values are out of range: out-of-range setters
// change nothing, getters answer 0, -1, null or the null reference. No
// operation reports an error.

#include "geometry/core/ClassRegistry.h"

#include <cstdint>
#include <cstdio>
#include <new>

#include "geometry/meshes/SlotPool.h"

class MeshEl;

// The neighbour reference of one element edge. The neighbour pointer is the
// field `elem` (read it with element()); the reference never owns it.
class EdgeRef {
public:
    EdgeRef() = default;
    EdgeRef(int edgeNumber, MeshEl* element, int edgeFlag)
        : elem(element), edge(edgeNumber), flag(static_cast<std::int16_t>(edgeFlag))
    {
    }

    void clear()
    {
        elem = nullptr;
        edge = 0;
        flag = 0;
    }
    void copy(const EdgeRef& other) { *this = other; }
    void assign(int edgeNumber, MeshEl* element, int edgeFlag)
    {
        elem = element;
        edge = edgeNumber;
        flag = static_cast<std::int16_t>(edgeFlag);
    }
    MeshEl* element() const { return elem; }
    int index() const { return edge; }
    bool isNull() const { return elem == nullptr && edge == 0 && flag == 0; }
    bool operator==(const EdgeRef& o) const { return elem == o.elem && edge == o.edge && flag == o.flag; }
    bool operator!=(const EdgeRef& o) const { return !(*this == o); }

    MeshEl* elem = nullptr;  // the element across the edge, null on the border
    std::int32_t edge = 0;   // the shared edge's number within elem
    std::int16_t flag = 0;   // edge attribute (1: constrained edge)
};

// Abstract root of the element classes.
class MeshEl {
public:
    MeshEl() = default;
    MeshEl(const MeshEl&) = default;
    MeshEl& operator=(const MeshEl&) = default;
    virtual ~MeshEl();

    KEX_MESH_TYPE(MeshEl)

    // A new, empty element of the same class (null for the root).
    virtual MeshEl* newElement() const { return nullptr; }
    // A new copy of this element (null for the root).
    virtual MeshEl* clone() const { return nullptr; }
    virtual MeshTypeInfo typeInfo() const { return classTypeInfo(); }

    // Sets the edge's reference only; the neighbour is not told.
    virtual void setNeighbour(int edge, int otherEdge, MeshEl* element, int flag) = 0;
    virtual void setNeighbour(int edge, const EdgeRef& ref) = 0;
    // Sets the edge's reference and the neighbour's reference back to this edge.
    virtual void linkNeighbour(int edge, const EdgeRef& ref);
    virtual void setEdgeFlag(int edge, int flag) = 0;
    // Sets the flag on both sides of the edge.
    virtual void linkEdgeFlag(int edge, int flag);
    virtual EdgeRef getNeighbour(int edge) const = 0;
    // The stored reference for changing it in place; null out of range.
    virtual EdgeRef* neighbourRef(int edge) = 0;
    virtual int vertexCount() const = 0;
    virtual int getVertex(int position) const = 0;
    virtual void setVertex(int position, int index) = 0;
    virtual int vertexAt(int position) const { return getVertex(position); }
    virtual MeshEl* neighbourElement(int edge) const;
    virtual int neighbourEdge(int edge) const;
    virtual bool hasNeighbour(int edge) const = 0;
    // First position holding the vertex index, -1 when none.
    virtual int indexOfVertex(int index) const;
    // Reverses the vertex order keeping every neighbour on its geometric edge.
    virtual void reverse();
    virtual void* extension() const { return nullptr; }
    // Class-specific data behind the element's lines of the mesh file; answers
    // 0 when writing failed. The kit's element classes write nothing.
    virtual int writeExtra(FILE* file) const;

    std::int16_t mark = 0;         // traversal mark
    std::int16_t label = 0;        // triangulation label
    std::uint8_t recycled = 0;     // reused by the triangulation
    std::int32_t number = 0;       // position in the mesh's list
    std::int32_t isBorder = 0;     // 1 for a border element
    std::int32_t orientation = 0;  // 0 none, 1 clockwise, 2 counter-clockwise
    std::uint8_t deleted = 0;      // logically removed
    std::uint32_t userWord = 0;    // free for the user

protected:
    // Exchanges the references of edges i and j and tells the neighbours.
    void swapEdges(int i, int j);
    static int flippedOrientation(int o) { return o == 1 ? 2 : o == 2 ? 1 : o; }
};

class MeshEl3 : public MeshEl {
public:
    MeshEl3() = default;
    MeshEl3(int a, int b, int c) : v{a, b, c} {}
    MeshEl3(const MeshEl3&) = default;
    MeshEl3& operator=(const MeshEl3&) = default;
    ~MeshEl3() override;

    KEX_MESH_TYPE(MeshEl3)

#ifndef GLIDORA_PLAIN_ELEMENTS
    // Triangles come from a slot pool; larger derived classes use the heap.
    static void* operator new(std::size_t size)
    {
        if (void* p = operator new(size, std::nothrow)) return p;
        throw std::bad_alloc();
    }
    static void* operator new(std::size_t size, const std::nothrow_t&) noexcept
    {
        if (size > kSlot) return ::operator new(size, std::nothrow);
        return kex::SlotPool<kSlot>::allocate();
    }
    static void operator delete(void* p, std::size_t size) noexcept
    {
        if (size > kSlot) ::operator delete(p);
        else kex::SlotPool<kSlot>::release(p);
    }
#endif

    MeshEl* newElement() const override { return new (std::nothrow) MeshEl3(); }
    MeshEl* clone() const override { return new (std::nothrow) MeshEl3(*this); }
    MeshTypeInfo typeInfo() const override { return classTypeInfo(); }
    void setNeighbour(int edge, int otherEdge, MeshEl* element, int flag) override
    {
        if (static_cast<unsigned>(edge) < 3)
            refs[edge].assign(otherEdge, element, flag);
    }
    void setNeighbour(int edge, const EdgeRef& ref) override
    {
        if (static_cast<unsigned>(edge) < 3)
            refs[edge] = ref;
    }
    void setEdgeFlag(int edge, int flag) override
    {
        if (static_cast<unsigned>(edge) < 3)
            refs[edge].flag = static_cast<std::int16_t>(flag);
    }
    EdgeRef getNeighbour(int edge) const override
    {
        return static_cast<unsigned>(edge) < 3 ? refs[edge] : EdgeRef();
    }
    EdgeRef* neighbourRef(int edge) override { return static_cast<unsigned>(edge) < 3 ? &refs[edge] : nullptr; }
    int vertexCount() const override { return 3; }
    int getVertex(int position) const override { return static_cast<unsigned>(position) < 3 ? v[position] : 0; }
    void setVertex(int position, int index) override
    {
        if (static_cast<unsigned>(position) < 3)
            v[position] = index;
    }
    bool hasNeighbour(int edge) const override
    {
        return static_cast<unsigned>(edge) < 3 && refs[edge].elem != nullptr;
    }
    int indexOfVertex(int index) const override
    {
        return v[0] == index ? 0 : v[1] == index ? 1 : v[2] == index ? 2 : -1;
    }

    std::int32_t v[3] = {0, 0, 0};
    EdgeRef refs[3];

private:
    static constexpr std::size_t kSlot = 96;
};

class MeshEl4 : public MeshEl {
public:
    MeshEl4() = default;
    MeshEl4(int a, int b, int c, int d) : v{a, b, c, d} {}
    MeshEl4(const MeshEl4&) = default;
    MeshEl4& operator=(const MeshEl4&) = default;
    ~MeshEl4() override;

    KEX_MESH_TYPE(MeshEl4)

    MeshEl* newElement() const override { return new (std::nothrow) MeshEl4(); }
    MeshEl* clone() const override { return new (std::nothrow) MeshEl4(*this); }
    MeshTypeInfo typeInfo() const override { return classTypeInfo(); }
    void setNeighbour(int edge, int otherEdge, MeshEl* element, int flag) override
    {
        if (static_cast<unsigned>(edge) < 4)
            refs[edge].assign(otherEdge, element, flag);
    }
    void setNeighbour(int edge, const EdgeRef& ref) override
    {
        if (static_cast<unsigned>(edge) < 4)
            refs[edge] = ref;
    }
    void setEdgeFlag(int edge, int flag) override
    {
        if (static_cast<unsigned>(edge) < 4)
            refs[edge].flag = static_cast<std::int16_t>(flag);
    }
    EdgeRef getNeighbour(int edge) const override
    {
        return static_cast<unsigned>(edge) < 4 ? refs[edge] : EdgeRef();
    }
    EdgeRef* neighbourRef(int edge) override { return static_cast<unsigned>(edge) < 4 ? &refs[edge] : nullptr; }
    int vertexCount() const override { return 4; }
    int getVertex(int position) const override { return static_cast<unsigned>(position) < 4 ? v[position] : 0; }
    void setVertex(int position, int index) override
    {
        if (static_cast<unsigned>(position) < 4)
            v[position] = index;
    }
    bool hasNeighbour(int edge) const override
    {
        return static_cast<unsigned>(edge) < 4 && refs[edge].elem != nullptr;
    }

    std::int32_t v[4] = {0, 0, 0, 0};
    EdgeRef refs[4];
};

class MeshElN : public MeshEl {
public:
    MeshElN() = default;
    // n vertex slots (0) for the caller to fill, and n null references. A
    // negative count, or memory running out, gives an element without vertices.
    explicit MeshElN(int n);
    MeshElN(int a, int b);
    MeshElN(int a, int b, int c);
    MeshElN(int a, int b, int c, int d);
    MeshElN(int a, int b, int c, int d, int e);
    MeshElN(const int* indices, int n);
    MeshElN(const MeshElN& other);
    MeshElN& operator=(const MeshElN& other);
    ~MeshElN() override;

    KEX_MESH_TYPE(MeshElN)

    MeshEl* newElement() const override { return new (std::nothrow) MeshElN(); }
    MeshEl* clone() const override;
    MeshTypeInfo typeInfo() const override { return classTypeInfo(); }
    void setNeighbour(int edge, int otherEdge, MeshEl* element, int flag) override;
    void setNeighbour(int edge, const EdgeRef& ref) override;
    void setEdgeFlag(int edge, int flag) override;
    EdgeRef getNeighbour(int edge) const override;
    EdgeRef* neighbourRef(int edge) override;
    int vertexCount() const override { return static_cast<int>(n); }
    int getVertex(int position) const override
    {
        return static_cast<unsigned>(position) < n ? vertices[position] : 0;
    }
    void setVertex(int position, int index) override
    {
        if (static_cast<unsigned>(position) < n)
            vertices[position] = index;
    }
    bool hasNeighbour(int edge) const override
    {
        return refs && static_cast<unsigned>(edge) < n && refs[edge].elem != nullptr;
    }
    bool hasReferenceTable() const { return refs != nullptr; }

private:
    bool allocate(unsigned count, bool withTable);
    bool ensureTable();

    std::int32_t* vertices = nullptr;
    std::uint32_t n = 0;
    EdgeRef* refs = nullptr;
};
