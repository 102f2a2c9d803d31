#pragma once
// One-dimensional meshes: parameter values as vertices. Polygon1D is the
// parameter polygon or polyline from which the curves sample themselves.

#include "geometry/meshes/PolygonalMesh.h"

#include <cstdio>

class GrVertex;
class GrVertexArray;

class Mesh1D : public PolygonalMesh {
public:
    KEX_MESH_TYPE(Mesh1D)

    Mesh1D();
    Mesh1D(const Mesh1D& other);
    Mesh1D& operator=(const Mesh1D& other);
    ~Mesh1D() override;

    MeshTypeInfo typeInfo() const override;
    int writeGeometry(FILE* file, int binary) override;
    int readGeometry(FILE* file, int binary) override;
    int getVertexMode() const override;
    int vertexCount() const override;
    float* getPositionArray() override;
    float* getNormalArray() override;
    int compactVertices(const IndexTable& table) override;
    void discardAfterFailedRead() override;
    PolygonalMesh& copy2(const PolygonalMesh& other) override;
    GrVertexArray* getVertexArray() const override;

    void setVertex(int i, double x);
    double getVertex(int i) const;
    void setVertex(int i, const GrVertex& vertex);
    // The mesh owns the array from now on; the previous one is not deleted.
    void setVertexArray(GrVertexArray* array);

protected:
    GrVertexArray* vertices = nullptr;
};

class Polygon1D : public Mesh1D {
public:
    KEX_MESH_TYPE(Polygon1D)

    // An open polyline without vertices.
    Polygon1D();
    // open: 1 polyline, 0 closed. n <= 0 is reported and gives no vertices.
    Polygon1D(int n, int open);
    // An open polyline of max(n, 2) evenly spaced values from a to b.
    Polygon1D(double a, double b, int n);
    // The polygon text file.
    explicit Polygon1D(const char* path);
    Polygon1D(const Polygon1D& other);
    // A copy of a joined with b; a plain copy of a when the join fails.
    Polygon1D(const Polygon1D& a, const Polygon1D& b);
    Polygon1D& operator=(const Polygon1D& other);
    ~Polygon1D() override;

    MeshTypeInfo typeInfo() const override;

    bool isOpen() const { return openFlag != 0; }
    bool isClosed() const { return openFlag == 0; }
    void setOpen(bool open) { openFlag = open ? 1 : 0; }
    int openFlagValue() const { return openFlag; }

    // Appends a value to an open polyline: 1, or 0 for a closed polygon.
    int addPoint(double x);
    int join(const Polygon1D& other);

private:
    int openFlag = 1;
};
