#pragma once
// A 3D mesh onto which several pictures are projected: every vertex carries a
// list of texture-coordinate records, one per picture that covers it.
//
// The records live in one pool addressed by index. The first entries of the
// pool are one list head per vertex; the vertex array's texture-coordinate
// attribute of vertex v holds (count, head index) of v's list. Record
// pointers handed out stay valid until the pool grows (addTexCoord,
// createTexCoordList, compactTexCoords).

#include "geometry/core/PointerArray.h"
#include "geometry/meshes/Mesh3D.h"

#include <cstdint>
#include <cstdio>

struct TexCoordRecord {
    std::int32_t picNo = -1;
    float coord[4] = {-1.0f, -1.0f, -1.0f, -1.0f};
    float dist[2] = {-1.0f, -1.0f};
    std::int32_t next = -1;
    std::int32_t prev = -1;
    std::int32_t vertex = -1;
};

class ProjTexMesh : public Mesh3D {
public:
    KEX_MESH_TYPE(ProjTexMesh)

    ProjTexMesh();
    ProjTexMesh(const ProjTexMesh&) = delete;
    ProjTexMesh& operator=(const ProjTexMesh&) = delete;
    ~ProjTexMesh() override;

    MeshTypeInfo typeInfo() const override;
    int writeExtendedInfo(FILE* file, int binary) override;
    int readExtendedInfo(FILE* file, int binary) override;
    void discardAfterFailedRead() override;

    // A new pool with one empty head per vertex (at least `number` records
    // in use): 1, or 0 when memory runs out.
    int createTexCoordList(int number);
    // Adds a copy of data to record's list (data null: record as a new
    // one-record list). The stored record's index, 0 when memory runs out.
    int addTexCoord(const TexCoordRecord* record, const TexCoordRecord* data);
    int addTexCoordToVertex(int v, const TexCoordRecord& data);
    TexCoordRecord* getTexCoord(const TexCoordRecord* record, int k);
    TexCoordRecord* getTexCoord(int i);
    int setTexCoord(const TexCoordRecord* record, int k, TexCoordRecord& data);
    int deleteTexCoord(const TexCoordRecord* record, int k);
    int texCoordCount(const TexCoordRecord* record) const;
    int recordIndex(const TexCoordRecord* record) const;
    void collectTexCoords(int i, PointerArray& list);
    void collectList(const TexCoordRecord* record, PointerArray& list);
    void sortTexCoords(const TexCoordRecord* record);
    int compactTexCoords();

    int recordsUsed() const { return used; }
    int recordCapacity() const { return capacity; }

private:
    int headOf(int index) const;
    int vertexRecordCount(int v) const;
    int vertexHead(int v) const;
    void setVertexList(int v, int count, int head);
    bool validRecord(int index) const { return pool && index >= 0 && index < used; }
    bool grow();
    void collectIndices(int index, PointerArray& list);

    PointerArray listA;
    PointerArray listB;
    PointerArray scratch;
    TexCoordRecord* pool = nullptr;
    int recordSize = int(sizeof(TexCoordRecord));
    int growStep = 100;
    int used = 0;
    int capacity = 0;
};
