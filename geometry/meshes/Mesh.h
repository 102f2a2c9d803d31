#pragma once
// Root of the kit's mesh classes and the frame of the mesh file.
//
// Mesh holds the dimension of the vertex space and the reference count; the
// classes below it supply the file sections (vertex section, topology
// sections, class-specific extended information) and the flat vertex arrays
// that the display draws from.
//
// File frame (text lines end with a single line feed; the file is opened in
// binary mode, and in the binary form only the sections are binary):
//
//     # Mesh file format - HVL/ZEPA
//     # <comment>                       (only with a comment)
//
//     MESH 2D ascii                     (or binary)
//       MESHTYPE Mesh2D
//     <vertex section>
//     <topology sections>
//     <EXTENDEDINFO ... ENDINFO>        (classes that have any)
//     ENDMESH
//
// Readers answer 0 or one of the MeshReadResult codes; writers answer non-zero
// on success and 0 on failure. A mesh that fails to read keeps nothing of the
// file: its contents are dropped through discardAfterFailedRead(). Files are
// written to a temporary file beside the target and renamed over it only when
// everything was written.

#include "geometry/core/C_Str.h"
#include "geometry/core/ClassRegistry.h"
#include "geometry/core/RefCounter.h"

#include <cstdint>
#include <cstdio>

enum MeshReadResult {
    MESH_READ_OK = 0,
    MESH_READ_BAD_MAGIC = 1,
    MESH_READ_BAD_VERSION = 2,
    MESH_READ_EOF = 4,
    MESH_READ_NO_MEMORY = 8,
    MESH_READ_NO_FILE = 16,
    MESH_READ_NO_TYPE = 32,
    MESH_READ_NO_HEADER = 64,
    MESH_READ_STRUCTURE = 256,
};

class Mesh : public RefCounter {
public:
    Mesh() = default;
    Mesh(const Mesh& other) : RefCounter(), dimension(other.dimension) {}
    Mesh& operator=(const Mesh& other)
    {
        dimension = other.dimension;
        return *this;
    }
    ~Mesh() override;

    KEX_MESH_TYPE(Mesh)

    // A new, empty mesh of the class's family; the caller owns it.
    virtual Mesh* newMesh() const;
    virtual MeshTypeInfo typeInfo() const { return classTypeInfo(); }
    // Writers: non-zero on success, 0 on failure.
    virtual int writeTopology(FILE* file, int binary);
    virtual int writeGeometry(FILE* file, int binary);
    virtual int writeExtendedInfo(FILE* file, int binary);
    // Readers: 0 on success, else a MeshReadResult code.
    virtual int readTopology(FILE* file, int binary);
    virtual int readGeometry(FILE* file, int binary);
    // Reads the extended information up to, not including, its ENDINFO line.
    virtual int readExtendedInfo(FILE* file, int binary);
    // Flat arrays for drawing; new[] arrays owned by the caller, null here.
    virtual int* getElementIndexArray(int& total, int* count);
    virtual int getVertexMode() const { return 0; }
    virtual int vertexCount() const { return 0; }
    virtual float* getPositionArray() { return nullptr; }
    virtual float* getNormalArray() { return nullptr; }
    virtual float* getColorArray() { return nullptr; }
    virtual float* getTexCoordArray() { return nullptr; }
    // Called by read() when reading failed after the sections were entered:
    // drops whatever the section readers built, so that no partly read mesh
    // stays. Classes that read vertices drop them here as well.
    virtual void discardAfterFailedRead() {}

    // Writes the whole file through a temporary file beside `path`.
    int write(const char* path, int binary, const char* comment = nullptr);
    // Writes the frame and the sections into an open stream.
    int write(FILE* file, int binary);
    int read(const char* path);
    // Reads one mesh from a stream positioned at its MESH line (or comments
    // before it). After an error inside the frame the stream is left behind the
    // mesh's ENDMESH line when there is one, so that a list stays in step.
    int read(FILE* file);
    // Reads the MESH and MESHTYPE lines.
    static int readHeader(FILE* file, int& dimension, int& binary, C_Str& typeName);

    std::int32_t dimension = 0;
};
