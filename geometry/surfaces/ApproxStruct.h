#pragma once
// Adaptive approximation of a function over a 2D parameter domain by a
// refined constrained Delaunay triangulation of the domain: the point where
// the piecewise-linear interpolation on the current triangles deviates most
// from the function is inserted, the triangles that the insertion creates
// are examined, and this repeats until no triangle deviates by more than the
// tolerance. The result is the refined triangulation together with a
// parallel vertex array of function values (record i belongs to vertex i).
//
// The class is a framework: the function (getVertex), the search for the
// worst point of a triangle (getMax) and the start triangulation
// (initializeAdapMesh) are supplied by a subclass; RegularApproxGrid is the
// one the kit has. The base versions of getMax, initializeAdapMesh and
// getMaxFlip write a notice to standard error.
//
// Candidates wait in a heap ordered by error, so the worst point is always
// inserted first. Triangles that an insertion replaces stay in the
// triangulation's element list, marked deleted, until the periodic clean-up
// (every `heapPeriod` steps) drops them together with their candidates.
//
// Debug mode (debugFlag, off by default) writes every search step as a mesh
// list file "searchDebug_NNNN" into a new folder of unpredictable name in the
// temporary folder ($TMPDIR or /tmp), named once through a level-1 report.

#include "geometry/core/BBox2D.h"
#include "geometry/core/ClassRegistry.h"
#include "geometry/core/PointerArray.h"
#include "geometry/core/Points.h"
#include "geometry/core/RefCounter.h"
#include "geometry/core/Tr2D.h"
#include "geometry/core/Tr3D.h"
#include "geometry/meshes/GrVertex.h"
#include "geometry/meshes/Mesh2D.h"

#include <string>

class Domain2D;
class GrVertexArray;
class Heap;
class MeshEl;
class PolygonalDomain2D;
class TriangleMesh2D;
class VnD;

// A vertex on the border of the domain: the first vertices of the
// triangulation's vertex array whose extra value names the border polyline
// they lie on.
struct ApproxEdgeVertex {
    int inserted = -1;  // its vertex index once it is part of the triangulation
    int vertex = 0;
    int edgeId = 0;
};

// A point waiting for insertion.
struct ApproxCandidate {
    double error = 0.0;
    MeshEl* triangle = nullptr;  // null for an edge vertex
    GrVertex value;
    ApproxEdgeVertex* edgeVertex = nullptr;  // null for a triangle candidate
    P2D position;
};

// A point found on a border edge by sampleBorderEdge: inserted in ascending
// order of its key (its place along the edge).
struct ApproxBorderPoint {
    double key = 0.0;
    P2D position;
    GrVertex value;
    int vertex = -1;  // vertex index once inserted
};

class ApproxStruct : public GeoObject, public RefCounter {
public:
    KEX_GEO_TYPE(ApproxStruct)

    ApproxStruct();
    ~ApproxStruct() override;
    ApproxStruct(const ApproxStruct&) = delete;
    ApproxStruct& operator=(const ApproxStruct&) = delete;

    // ---- the framework's hooks
    // Triangulates the polygonal domain, builds its search grid and inserts
    // the border points; the new triangulation (caller owns), null on failure.
    virtual Mesh2D* triangulateDomain(PolygonalDomain2D* domain);
    // Splits the border edges at the points of sampleBorderEdge; the list of
    // inserted points (caller owns the list and its records).
    virtual PointerArray* insertBorderPoints(Mesh2D* mesh);
    // Pushes ApproxBorderPoint records for the edge start -> end onto the heap
    // (smallest key on top). Base: none.
    virtual void sampleBorderEdge(const P2D& start, const P2D& end, Heap& heap, PointerArray& list);
    virtual void borderPointsInserted(PointerArray* list);
    virtual void vertexInserted(const P2D& position);
    // The approximation triangles of the function (ApproxTriangle records,
    // caller owns). Base: an empty list.
    virtual PointerArray* getTriangles();
    // The worst point of the triangle: its error, position, value and the
    // triangle's vertex indices. Base: a notice and 0.
    virtual double getMax(MeshEl* triangle, P2D& position, GrVertex& value, int vertices[3]);
    virtual void candidateQueued(const P2D& position, VnD* counter);
    virtual void addVertexValue(const GrVertex& vertex, VnD* counter);
    // Deviation at a point of the current triangle; -1 outside it.
    virtual double getError(const P2D& point, const GrVertex& value);
    virtual void setDomain(Domain2D* domain);
    // Error measure of error mode 2. Base: 0.
    virtual double vertexError(const GrVertex& interpolated, const GrVertex& value);
    virtual void initialize();
    // Sets up the start triangulation. Base: a notice when none is set.
    virtual void initializeAdapMesh();
    // The function value at a parameter point. Base: the default vertex.
    virtual GrVertex getVertex(double u, double v);
    // getVertex of every vertex of the mesh (caller owns).
    virtual GrVertexArray* getVertexArray(Mesh2D* mesh);
    virtual void setMesh(Mesh2D* mesh, GrVertexArray* values);
    virtual P2D getMaxFlip();
    // The refinement; true on success.
    virtual bool refine(double tolerance, Mesh2D* mesh);

    GrVertex getVertex(const P2D& p) { return getVertex(p.x, p.y); }

    // ---- interface
    // Error mode 0 (distance to the interpolated point), 1 (distance to the
    // value triangle) or 2 (vertexError); then refine. Any other mode, and a
    // tolerance that is not positive and finite, answer 0 (the latter with
    // a report).
    int approximate(double tolerance, int mode, Mesh2D* mesh);
    // Splits the border edge around edge vertex i: the result of replaceEdge,
    // or -1.
    int insertEdgeVertex(int i, Mesh2D* mesh, PointerArray* newTriangles);
    // Reads the attractor path (pairs of numbers with a decimal point, mapped
    // from the box into the unit square); false when the file cannot be
    // opened, the parameters are unusable, or the file holds no point or text
    // that is no pair of finite numbers (reported; no path is kept then).
    bool loadAttractorPath(const char* fileName, const BBox2D& box, double innerFactor, double outerFactor,
                           double pathTolerance);
    void collectEdgeVertices(Mesh2D* mesh);
    void markInsertedEdgeVertices(Mesh2D* mesh);

    // The allowed error at a position: the tolerance, or less near the
    // attractor path.
    double allowedError(const P2D& position, double tolerance) const;

    void setValueMode(int mode) { valueMode = mode; }
    void setValueDimension(int dimension) { valueDimension = dimension; }
    Mesh2D* getTriangulation() const { return triangulation; }
    GrVertexArray* getValues() const { return values; }
    // The folder of the debug files of the last debug run ("" when none).
    const std::string& debugFolder() const { return debugDir; }

    GrVertexArray* values = nullptr;
    int valueMode = 0;
    int valueDimension = 3;
    int heapPeriod = 1000;
    Mesh2D* triangulation = nullptr;
    int ownsTriangulation = 0;
    PointerArray knownValues;
    PointerArray edgeVertices;
    int errorMode = 0;
    int ownsValues = 0;
    Tr2D currentTriangle;
    Tr3D currentValueTriangle;
    GrVertex cornerValues[3];
    Domain2D* domain = nullptr;
    int shapeFilter = 0;  // 1: minimum-angle filter, 2: circumradius filter
    double circumradiusLimit = 0.0;
    double minAngleLimit = 0.0;
    double currentMax = 0.0;
    double secondaryFactor = -1.0;
    Mesh2D debugMesh;
    GrVertexArray* attractorPath = nullptr;
    double innerDistance = 0.0;
    double outerDistance = 0.0;
    double pathTolerance = 0.0;
    int debugFlag = 0;

protected:
    // Barycentric coordinates of p in the current triangle; false outside.
    bool currentBary(const P2D& p, V3D& bary) const;
    // The error of value w at p (barycentric b) by the error mode.
    double errorAt(const V3D& bary, const GrVertex& w);
    void writeDebugStep(const P2D& position, double error, MeshEl* triangle);

private:
    bool valueMatches(const GrVertex& v) const;
    void clearCandidates(Heap& heap);
    void clearEdgeVertices();
    // Examines the new triangles of one insertion and queues their candidates.
    void examineNewTriangles(PointerArray& created, double tolerance, Heap& heap, TriangleMesh2D* mesh);
    int debugCounter = 0;
    std::string debugDir;
};
