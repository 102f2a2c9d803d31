#pragma once
// A list of meshes of any class that shares its meshes by reference count:
// the list holds one reference on every mesh it contains and releases it when
// the mesh leaves; the release that finds no other holder deletes the mesh.
// It reads and writes mesh-list files (several meshes of the mesh file format
// in one file), exports the outlines of its 2D meshes as one EPS picture,
// merges its meshes and splits a mesh into its connected parts.

#include "geometry/core/BBox2D.h"
#include "geometry/core/BBox3D.h"
#include "geometry/core/PointerArray.h"

#include <cstdio>

class Mesh;

class MeshList : public PointerArray {
public:
    MeshList();
    explicit MeshList(Mesh* mesh);
    MeshList(const MeshList& other);
    MeshList& operator=(const MeshList& other);
    ~MeshList();

    Mesh* get(int i) const;
    int append(Mesh* mesh);
    int insertAt(int i, Mesh* mesh);
    void set(int i, Mesh* mesh);
    int setAt(int i, Mesh* mesh);
    int removeAt(int i);
    int remove(Mesh* mesh, int n = 1);
    void clear();

    // Mesh-list files. read answers 0 or the first reader error code;
    // write answers 1 when the whole file was written (it replaces the old
    // file only then), else 0.
    int read(const char* path);
    int read(FILE* file);
    int write(const char* path, int binary, const char* comment = nullptr) const;
    // Outlines of all 2D meshes; box null: the union of their boxes.
    // 1 when the file was written completely, else 0.
    int writeEPS(const char* path, int lineWidth, const BBox2D* box = nullptr) const;

    BBox3D boundingBox3D() const;
    void reverseAll();
    // New mesh (caller owns) of all meshes of the first mesh's dimension.
    Mesh* merge() const;
    // New list with one mesh per connected part of the mesh.
    static MeshList* split(const Mesh* mesh);
    MeshList* normalize(int mask) const;

private:
    void releaseAll();
};
