#pragma once
// 2D meshes and the 2D polygon/polyline.
//
// Mesh2D is a polygonal mesh whose vertices live in an owned vertex array of
// dimension 2. It adds the planar geometry of its elements (orientation,
// containment, bounding box, area, polyline length) and an EPS export of the
// element outlines. The triangulation's domains and triangle meshes derive
// from it and override `locate`.
//
// Polygon2D holds exactly one element and its border element: a closed
// polygon, or an open polyline while its open flag is set (the flag's value
// 1 means open; use isOpen()/isClosed()/setOpen() rather than the number).

#include "geometry/core/BBox2D.h"
#include "geometry/core/Points.h"
#include "geometry/meshes/PolygonalMesh.h"

#include <cstdio>
#include <iosfwd>

class GrVertex;
class GrVertexArray;
class Mesh3D;
class PlaneFrame;
class PointerArray;
class Polygon2D;

// Result of point location in a 2D mesh: the element found (or null), an
// index (0 from Mesh2D; the triangulation fills in its own) and the kind
// (1 found, 0 nothing; the triangulation uses further kinds).
struct ElementLocation {
    MeshEl* element = nullptr;
    int index = 0;
    int kind = 0;
};

class Mesh2D : public PolygonalMesh {
public:
    KEX_MESH_TYPE(Mesh2D)

    // Predicate of selectElements: the element's vertex positions and their
    // count; non-zero selects.
    typedef int (*ElementPredicate)(const P2D* points, int count);

    Mesh2D();
    Mesh2D(const Mesh2D& other);
    // The topology of any polygonal mesh (in practice a 1D mesh or polygon)
    // with a vertex array of as many vertices at (0, 0) for the caller to set.
    explicit Mesh2D(const PolygonalMesh& m);
    // A copy of a with b appended.
    Mesh2D(const Mesh2D& a, const Mesh2D& b);
    Mesh2D& operator=(const Mesh2D& other);
    ~Mesh2D() override;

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
    void reverseOrientation() override;

    // Point location: the first live element (list order) that contains the
    // point gives (element, 0, 1), none gives (null, 0, 0). The hint is for the
    // triangle meshes' own location. Answers the kind.
    virtual int locate(const P2D& point, ElementLocation& where, MeshEl* hint = nullptr);

    // Appends other's vertices and elements, then merges identical vertices;
    // answers the result of appendTopology.
    int append(const Mesh2D& other);
    // The mesh owns the array from now on; the previous array is not deleted.
    void setVertexArray(GrVertexArray* array);
    P2D getVertex(int i) const;
    void setVertex(int i, const P2D& p);
    // The first vertex at p (within 1e-6) moves to q: 1, else 0.
    int replaceVertex(const P2D& p, const P2D& q);
    void setGrowStep(int n);
    void compact();
    BBox2D getBoundingBox() const;

    int updateOrientation();
    int getOrientation() const { return orientation; }
    // Sets the orientation code without touching the elements.
    void setOrientation(int code) { orientation = code; }
    int elementOrientation(int i) const;
    int borderElementOrientation(int i) const;
    double signedArea(int i) const;
    // 0 outside, 1 inside, 2 on the border (3 at a triangle corner).
    int elementContains(const P2D& point, const MeshEl* element) const;
    int elementContains(const P2D& point, int i) const;
    // Ray-crossing parity against element 0: 1 inside, 0 outside.
    int firstElementContains(const P2D& point) const;
    double polylineLength() const;
    Polygon2D* borderPolygon(int i) const;
    Polygon2D* borderPolygon() const { return borderPolygon(0); }
    // New list (caller owns) of the selected elements.
    PointerArray* selectElements(ElementPredicate predicate, MeshEl* start = nullptr);
    int createTriangleMesh();
    // This mesh becomes the projection of a 3D mesh into the frame's plane.
    void projectFrom(const Mesh3D& mesh, const PlaneFrame& frame);
    // Outlines of all elements as Encapsulated PostScript; box null: the
    // mesh's bounding box. 1 when the file was written completely, else 0.
    int writeEPS(const char* path, int lineWidth, const BBox2D* box = nullptr) const;

    int isElementConvex(int i) const;
    int isBorderElementConvex(int i) const;
    int isConvex() const;

protected:
    GrVertexArray* vertexArray = nullptr;
    int orientation = 0;

    // Orientation code of one element from its vertex positions (2 ccw,
    // 1 cw, 0 degenerate), `value` the signed measure.
    int computeOrientation(const MeshEl* el, double& value) const;
    int isConvexElement(const MeshEl* el) const;
};

class Polygon2D : public Mesh2D {
public:
    KEX_MESH_TYPE(Polygon2D)

    // An open polyline without vertices.
    Polygon2D();
    // open: 1 polyline, 0 closed polygon. For n > 0 the polygon layout over
    // 0..n-1 and n vertices at (0, 0).
    Polygon2D(int n, int open);
    Polygon2D(const Polygon2D& other);
    // The 2D counterpart of a 1D polygon (positions for the caller to set).
    explicit Polygon2D(const PolygonalMesh& m);
    // A copy of a joined with b; a plain copy of a when the join fails.
    Polygon2D(const Polygon2D& a, const Polygon2D& b);
    // The polygon text format from a file or a stream.
    explicit Polygon2D(const char* path);
    explicit Polygon2D(std::istream& is);
    Polygon2D& operator=(const Polygon2D& other);
    ~Polygon2D() override;

    MeshTypeInfo typeInfo() const override;
    int* getElementIndexArray(int& total, int* count) override;

    bool isOpen() const { return openFlag != 0; }
    bool isClosed() const { return openFlag == 0; }
    void setOpen(bool open) { openFlag = open ? 1 : 0; }

    using Mesh2D::setVertex;
    // 0 without vertex array, else 1 (an index outside changes nothing).
    int setVertex(int i, double x, double y);
    void setGrVertex(int i, const GrVertex& vertex);
    // Appends a point to an open polyline: 1, or 0 for a closed polygon.
    int addPoint(const P2D& p);
    int join(const Polygon2D& other);
    // Becomes a random simple closed polygon over n random points (needs the
    // triangulation's Delaunay mesh): 1, or 0 when none could be made.
    // Seeds the kit's generator with the current time; the second form takes
    // the seed (reproducible polygons, e.g. for tests).
    int makeRandom(int n);
    int makeRandom(int n, unsigned seed);
    using Mesh::write;
    // The polygon text format (numbers with a decimal point, whatever locale
    // the stream has); 1 on success, 0 on failure.
    int write(const char* path) const;
    int write(std::ostream& os) const;

    // The stored flag (1 open, 0 closed) for the file and copy paths.
    int openFlagValue() const { return openFlag; }

private:
    void readText(std::istream& is);
    int openFlag = 1;
};
