#pragma once
// The kit's general polygon mesh: a list of elements (polygons of vertex
// indices), a list of border elements that close the mesh along its outer
// and inner boundaries, and per edge a reference to the element across it.
//
// The mesh owns the topology only; Mesh1D .. Mesh4D add the vertex array. The
// triangulation's domains and triangle meshes derive from here and override
// single virtual operations (most of all the element factories newMeshEl3,
// newMeshEl4 and newMeshElN, the only place where the mesh creates elements).
//
// Dead entries: a null entry or an element with its `deleted` flag set. The
// writers, the vertex renumbering and the traversals skip them.
//
// Border elements are MeshElN with isBorder = 1 that run once around a
// boundary loop against the orientation of the elements; each of their edges
// is the reverse of an element edge and the two refer to each other.
//
// File sections of the topology (text and binary forms) are written and read
// by writeAscii/writeBinary and readAscii/readBinary. The readers check every
// count and index against the file and the mesh before they use it.

#include "geometry/core/PointerArray.h"
#include "geometry/meshes/Mesh.h"
#include "geometry/meshes/MeshElement.h"

#include <cstdint>

class GrVertexArray;

// Index map used for vertex renumbering: entry i is the new index of old
// vertex i, -1 for a vertex that goes away.
class IndexTable {
public:
    IndexTable() = default;
    explicit IndexTable(int n);
    IndexTable(const IndexTable& other);
    IndexTable& operator=(const IndexTable& other);
    ~IndexTable();

    // Entry i; -1 outside 0 .. size-1.
    int at(int i) const { return static_cast<unsigned>(i) < static_cast<unsigned>(size) ? entries[i] : -1; }
    // Sets entry i; nothing outside the table.
    void set(int i, int value)
    {
        if (static_cast<unsigned>(i) < static_cast<unsigned>(size))
            entries[i] = value;
    }
    // n entries of -1, newCount 0. False when memory runs out (the table is
    // then empty).
    bool reset(int n);

    std::int32_t* entries = nullptr;
    int size = 0;
    int newCount = 0;
};

// The element across the edge that ends at vertex v (edge (k - 1) mod n when v
// sits at position k); null when v is not in the element, the edge has no
// neighbour, or the neighbour is a border element.
MeshEl* neighbourBeforeVertex(int v, MeshEl* element);
// The element across the edge that starts at v; null in the same cases.
MeshEl* neighbourAfterVertex(int v, MeshEl* element);

class PolygonalMesh : public Mesh {
public:
    PolygonalMesh();
    PolygonalMesh(const PolygonalMesh& other);
    PolygonalMesh& operator=(const PolygonalMesh& other);
    ~PolygonalMesh() override;

    KEX_MESH_TYPE(PolygonalMesh)

    // ---------------------------------------------------- Mesh operations
    Mesh* newMesh() const override;
    MeshTypeInfo typeInfo() const override { return classTypeInfo(); }
    int writeTopology(FILE* file, int binary) override;
    int writeGeometry(FILE* file, int binary) override;
    int writeExtendedInfo(FILE* file, int binary) override;
    int readTopology(FILE* file, int binary) override;
    int readGeometry(FILE* file, int binary) override;
    int readExtendedInfo(FILE* file, int binary) override;
    // For each live element its vertex indices followed by -1.
    int* getElementIndexArray(int& total, int* count) override;
    int getVertexMode() const override { return 0; }
    int vertexCount() const override { return 0; }
    float* getPositionArray() override { return nullptr; }
    float* getNormalArray() override { return nullptr; }
    float* getColorArray() override { return nullptr; }
    float* getTexCoordArray() override { return nullptr; }
    void discardAfterFailedRead() override { clear(); }

    // ---------------------------------------------------- polygonal operations
    // Deletes every element and border element, empties both lists and drops
    // the vertex-element list.
    virtual void clear();
    // Pairs the edges of the listed elements and rebuilds the border elements;
    // 1 on success, 0 when the border cannot be closed into loops. Null and
    // deleted entries of the list are skipped.
    virtual int establishNeighbourInfos(const PointerArray& list, int mask);
    virtual int compactVertices(const IndexTable& table);
    virtual int renumberVertices(const IndexTable& table);
    virtual IndexTable& findIdenticalVertices(IndexTable& table, int mask);
    virtual int mergeIdenticalVertices(int mask);
    virtual int removeUnusedVertices();
    virtual void removeDegenerateEdges();
    virtual void appendElements(const PointerArray& list);
    virtual void deleteElements(const PointerArray* list, int mode);
    virtual void removeElements(const PointerArray& list);
    virtual MeshEl* newMeshEl3(int a, int b, int c);
    virtual MeshEl* newMeshEl4(int a, int b, int c, int d);
    virtual MeshEl* newMeshElN(int n);
    virtual void deleteMeshEl(MeshEl* element);
    virtual double curveValue(int i);
    virtual int curvesEqual(int i, int j, void* unused);
    virtual int curveIndicesValid(int i, int j);
    virtual int elementCount() const { return elements.count; }
    virtual int borderElementCount() const { return borderElements.count; }
    virtual int borderLoopCount() const { return borderElements.count; }
    virtual MeshEl* element(int i) const
    {
        return static_cast<unsigned>(i) < static_cast<unsigned>(elements.count)
                   ? static_cast<MeshEl*>(elements.items[i])
                   : nullptr;
    }
    virtual MeshEl* borderElement(int i) const
    {
        return static_cast<unsigned>(i) < static_cast<unsigned>(borderElements.count)
                   ? static_cast<MeshEl*>(borderElements.items[i])
                   : nullptr;
    }
    virtual GrVertexArray* getVertexArray() const { return nullptr; }
    virtual void setElements(const PointerArray& list) { elements = list; }
    virtual void setBorderElements(const PointerArray& list) { borderElements = list; }
    virtual PointerArray copyBorderList() const { return borderElements; }
    virtual PointerArray copyElementList() const { return elements; }
    virtual PointerArray& elementList() { return elements; }
    virtual PointerArray& borderList() { return borderElements; }
    // A new list (caller owns it and the clones) with a clone of every element.
    virtual PointerArray* copyElements() const;
    // For each live border element its vertex indices, its first index again
    // and -1.
    virtual int* getBorderIndexArray(int& total);
    virtual void numberElements();
    virtual void reverseOrientation();
    virtual MeshEl* findBorderElement(int v, MeshEl* hint);
    // Assignment of the whole mesh as the caller's class sees it: the Mesh
    // part and the topology. Classes with vertices copy those as well.
    virtual PolygonalMesh& copy2(const PolygonalMesh& other);
    // True when the mesh may hold vertex index v in an element read from a
    // file: any index without a vertex array, else 0 .. vertexCount()-1.
    virtual bool acceptsVertexIndex(int v) const;

    // ---------------------------------------------------- non-virtual
    void copyTopology(const PolygonalMesh& other);
    void appendTopology(const PolygonalMesh& other);
    int establishNeighbourInfos(int mask);
    void buildVertexElList();
    bool checkVertexElList();
    MeshEl* vertexElement(int v) const;
    void setVertexElement(int v, MeshEl* element);
    void updateVertexElements(MeshEl* element);
    PointerArray elementsAroundVertex(int v, MeshEl* start);
    int checkNeighbourInfos();
    int checkComplexVertices();
    int splitComplexVertices();
    int checkIdenticalEdges();

    // ---------------------------------------------------- file body
    int writeAscii(FILE* file);
    int writeBinary(FILE* file);
    int readAscii(FILE* file);
    int readBinary(FILE* file);
    int readMeshElList(FILE* file, int m);
    int readBorderElList(FILE* file, int k);
    int readNeighbourInfos(FILE* file, int m);
    int readBorderNeighbourInfos(FILE* file, int k);

    // Magic number framing the binary topology block.
    static constexpr std::int32_t binaryMagic = 3061970;

    PointerArray elements;
    PointerArray borderElements;
    PointerArray* vertexElList = nullptr;

protected:
    static bool isLive(const MeshEl* e) { return e && !e->deleted; }
    // Numbers the live entries for writing: elements 0, 1, ..., border
    // elements -1, -2, ...; returns (m, k).
    void numberForWriting(int& m, int& k);
    int readNeighbourSection(FILE* file, int count, bool border);
    int readElementSection(FILE* file, int count, bool border);
};
