#pragma once
// 4D meshes (homogeneous control points of the curves), the 4D polygon and
// polyline, and the regular rectangle mesh in 3D.

#include "geometry/core/Points.h"
#include "geometry/meshes/Mesh3D.h"
#include "geometry/meshes/PolygonalMesh.h"

#include <cstdio>
#include <iosfwd>

class GrVertex;
class GrVertexArray;

class Mesh4D : public PolygonalMesh {
public:
    KEX_MESH_TYPE(Mesh4D)

    Mesh4D();
    Mesh4D(const Mesh4D& other);
    // A copy of a with b appended.
    Mesh4D(const Mesh4D& a, const Mesh4D& b);
    Mesh4D& operator=(const Mesh4D& other);
    ~Mesh4D() override;

    Mesh* newMesh() const override;
    MeshTypeInfo typeInfo() const override;
    int writeGeometry(FILE* file, int binary) override;
    int readGeometry(FILE* file, int binary) override;
    int getVertexMode() const override;
    int vertexCount() const override;
    float* getPositionArray() override;
    int compactVertices(const IndexTable& table) override;
    void discardAfterFailedRead() override;
    PolygonalMesh& copy2(const PolygonalMesh& other) override;
    GrVertexArray* getVertexArray() const override;

    int append(const Mesh4D& other);
    // The mesh owns the array from now on; the previous one is not deleted.
    void setVertexArray(GrVertexArray* array);

protected:
    GrVertexArray* vertexArray = nullptr;
};

class Polygon4D : public Mesh4D {
public:
    KEX_MESH_TYPE(Polygon4D)

    Polygon4D();
    // n <= 0 is reported and gives no vertex array.
    Polygon4D(int n, int open);
    Polygon4D(const Polygon4D& other);
    Polygon4D(const Polygon4D& a, const Polygon4D& b);
    explicit Polygon4D(const char* path);
    explicit Polygon4D(std::istream& is);
    Polygon4D& operator=(const Polygon4D& other);
    ~Polygon4D() override;

    MeshTypeInfo typeInfo() const override;
    int* getElementIndexArray(int& total, int* count) override;

    bool isOpen() const { return openFlag != 0; }
    bool isClosed() const { return openFlag == 0; }
    void setOpen(bool open) { openFlag = open ? 1 : 0; }
    int openFlagValue() const { return openFlag; }

    void setVertex(int i, const P4D& p);
    void setVertex(int i, double x, double y, double z, double w);
    P4D getVertex(int i) const;
    void setGrVertex(int i, const GrVertex& vertex);
    int replaceVertex(const P4D& p, const P4D& q);
    Polygon4D* borderPolygon(int i) const;
    Polygon4D* borderPolygon() const { return borderPolygon(0); }
    int addPoint(const P4D& p);
    int join(const Polygon4D& other);
    using Mesh::write;
    int write(const char* path) const;
    int write(std::ostream& os) const;

private:
    void readText(std::istream& is);
    int openFlag = 1;
};

class RectangleMesh3D : public Mesh3D {
public:
    KEX_MESH_TYPE(RectangleMesh3D)

    RectangleMesh3D();
    // nx x ny grid vertices over the rectangle; type 1..4 add quadrangles,
    // 1 and 4 their neighbour links, 1 and 3 the border element.
    RectangleMesh3D(const P3D& min, const P3D& max, int nx, int ny, int type);
    RectangleMesh3D(const RectangleMesh3D& other);
    RectangleMesh3D(const RectangleMesh3D& a, const PolygonalMesh& b);
    RectangleMesh3D& operator=(const RectangleMesh3D& other);
    ~RectangleMesh3D() override;

    Mesh* newMesh() const override;
    MeshTypeInfo typeInfo() const override;
    int writeExtendedInfo(FILE* file, int binary) override;
    int readExtendedInfo(FILE* file, int binary) override;
    // An element list of only empty entries (the file announced elements
    // but gave none) is read as no elements: the implicit triangles, as the
    // writer, which writes live elements only, leaves it.
    int readTopology(FILE* file, int binary) override;
    void discardAfterFailedRead() override;
    // Without elements: the number of implicit triangles.
    int elementCount() const override;
    // Without elements: a new implicit triangle owned by the caller.
    MeshEl* element(int i) const override;

    void addTexCoords();

    int sizeX = 0;
    int sizeY = 0;
    double offsetX = 0.0;
    double offsetY = 0.0;
    double offsetZ = 0.0;
};
