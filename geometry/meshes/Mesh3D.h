#pragma once
// 3D meshes and the 3D polygon/polyline.
//
// Mesh3D is a polygonal mesh whose vertices live in an owned vertex array of
// dimension 3. It adds vertex normals from the element faces, conversions
// from 1D, 2D and plane meshes, bounding boxes, a plane cross-section, the
// build from loose polygons and an orientation consistency check.

#include "geometry/core/BBox3D.h"
#include "geometry/core/Points.h"
#include "geometry/meshes/PolygonalMesh.h"

#include <cstdio>
#include <iosfwd>

class GrVertexArray;
class Mesh2D;
class Plane;
class PlaneFrame;
class PointerArray;
class Poly;
class Polygon1D;
class Polygon2D;
class Polygon3D;
class Polygon4D;

class Mesh3D : public PolygonalMesh {
public:
    KEX_MESH_TYPE(Mesh3D)

    typedef int (*ElementPredicate)(const P3D* points, int count);

    Mesh3D();
    Mesh3D(const Mesh3D& other);
    // From a 2D mesh (positions (x, y, 0), texture (x, y), white), a 1D mesh
    // (texture (v, 0), positions 0) or any other mesh with a vertex array
    // (its positions as 3D points).
    explicit Mesh3D(const PolygonalMesh& m);
    // A copy of a with b appended.
    Mesh3D(const Mesh3D& a, const PolygonalMesh& b);
    Mesh3D& operator=(const Mesh3D& other);
    // Any polygonal mesh with a vertex array.
    Mesh3D& assignFrom(const PolygonalMesh& other);
    ~Mesh3D() override;

    Mesh* newMesh() const override;
    MeshTypeInfo typeInfo() const override;
    int writeGeometry(FILE* file, int binary) override;
    int readGeometry(FILE* file, int binary) override;
    int getVertexMode() const override;
    int vertexCount() const override;
    float* getPositionArray() override;
    float* getNormalArray() override;
    float* getColorArray() override;
    float* getTexCoordArray() override;
    int compactVertices(const IndexTable& table) override;
    void discardAfterFailedRead() override;
    PolygonalMesh& copy2(const PolygonalMesh& other) override;
    GrVertexArray* getVertexArray() const override;

    int append(const PolygonalMesh& m);
    // The mesh owns the array from now on; the previous one is not deleted.
    void setVertexArray(GrVertexArray* array);
    P3D getVertex(int i) const;
    V3D getNormal(int i) const;
    void setVertex(int i, const P3D& p);
    // Nothing happens without array or outside the range; answers the
    // array's result (0 then).
    int setVertex(int i, double x, double y, double z);
    int replaceVertex(const P3D& p, const P3D& q);
    BBox3D getBoundingBox() const;
    BBox3D getElementsBoundingBox() const;
    Polygon3D* borderPolygon(int i) const;
    Polygon3D* borderPolygon() const { return borderPolygon(0); }
    // New face polygon (caller owns) of element i; null outside the list.
    Poly* elementAsPoly(int i) const;
    void liftFrom(const Mesh2D& mesh, const PlaneFrame& frame);
    PointerArray* selectElements(ElementPredicate predicate, MeshEl* start = nullptr);
    int createTriangleMesh();
    // Cross-section with the plane (caller owns); null when the mesh lies
    // wholly on one side.
    Mesh3D* intersectPlane(const Plane& plane) const;
    // Rebuilds the mesh from n polygons, welding equal points through a point
    // grid of the given resolution. Answers 1; a polygon with a point the grid
    // refuses is reported and left out.
    int buildFromPolys(Poly* const* polys, int n, int resolution);
    void calcMeshElMormals(int sign);
    // 1 when all neighbouring edges run opposite ways, -1 after printing the
    // inconsistent ones to standard error.
    int checkOrientation(int flag) const;

protected:
    GrVertexArray* vertexArray = nullptr;
};

class Polygon3D : public Mesh3D {
public:
    KEX_MESH_TYPE(Polygon3D)

    Polygon3D();
    Polygon3D(int n, int open);
    explicit Polygon3D(const Polygon1D& p);
    explicit Polygon3D(const Polygon2D& p);
    explicit Polygon3D(const Polygon4D& p);
    explicit Polygon3D(std::istream& is);
    explicit Polygon3D(const char* path);
    Polygon3D(const Polygon3D& other);
    Polygon3D(const Polygon3D& a, const Polygon3D& b);
    Polygon3D& operator=(const Polygon3D& other);
    ~Polygon3D() override;

    MeshTypeInfo typeInfo() const override;
    int* getElementIndexArray(int& total, int* count) override;

    bool isOpen() const { return openFlag != 0; }
    bool isClosed() const { return openFlag == 0; }
    void setOpen(bool open) { openFlag = open ? 1 : 0; }
    int openFlagValue() const { return openFlag; }

    int addPoint(const P3D& p);
    int join(const Polygon3D& other);
    double length() const;
    using Mesh::write;
    int write(std::ostream& os) const;
    int write(const char* path) const;

private:
    void readText(std::istream& is);
    int openFlag = 1;
};
