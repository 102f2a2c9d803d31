/*
 * Refines a triangulation of a parameter domain from the worst place down: getMax gives the
 * largest error of a triangle, triangles above the tolerance wait in a heap, and the top one is
 * split at its error position until the heap is empty. approximate() sets the error mode and runs
 * refine(), which calls hooks for the starting mesh, the values and the errors. The vertices of
 * the parameter mesh and the values array run in parallel, so index i must mean the same point in
 * both. Candidates refer to mesh elements by pointer, so deleted elements may be purged only after
 * their candidates are gone.
 */
#include "geometry/surfaces/ApproxStruct.h"

#include "geometry/core/BoxMapping.h"
#include "geometry/core/Heap.h"
#include "geometry/core/KexError.h"
#include "geometry/core/Mat.h"
#include "geometry/core/NumberText.h"
#include "geometry/meshes/GrVertexArray.h"
#include "geometry/meshes/MeshElement.h"
#include "geometry/meshes/MeshList.h"
#include "geometry/triangulation/ConstrDelMesh2D.h"
#include "geometry/triangulation/PolygonalDomain2D.h"
#include "geometry/triangulation/TriangleMesh2D.h"

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>
#include <vector>

namespace {

// Larger error on top.
int compareCandidates(const void* a, const void* b) {
    const double ea = static_cast<const ApproxCandidate*>(a)->error;
    const double eb = static_cast<const ApproxCandidate*>(b)->error;
    return ea < eb ? -1 : ea > eb ? 1 : 0;
}

// Smallest key on top.
int compareBorderPoints(const void* a, const void* b) {
    // The signs are reversed against compareCandidates, because the heap hands out the largest
    // first and border points are wanted in rising key order.
    const double ka = static_cast<const ApproxBorderPoint*>(a)->key;
    const double kb = static_cast<const ApproxBorderPoint*>(b)->key;
    return ka > kb ? -1 : ka < kb ? 1 : 0;
}

// Border elements and deleted triangles share the element list with the live ones, so each loop
// over elements filters with this test.
bool isLiveTriangle(const MeshEl* e) { return e && !e->deleted && !e->isBorder && e->vertexCount() == 3; }

// Slot 0 of the counter holds the number of entries, and the slot with the old number is cleared
// before the count rises. With dimension 4 and a count of 2, slot 2 becomes 0 and slot 0 becomes
// 3. Beyond the dimension only the count goes on.
void countCandidate(VnD* counter) {
    if (!counter || counter->getDim() < 1) return;
    const int k = static_cast<int>((*counter)[0]);
    if (k >= 0 && k < counter->getDim()) (*counter)[k] = 0.0;
    (*counter)[0] += 1.0;
}

}  // namespace

ApproxStruct::ApproxStruct() = default;

// The values and the triangulation are deleted only if their flags say that refine() made them or
// took them over; the known values, edge records and attractor path belong to this object in any
// case.
ApproxStruct::~ApproxStruct() {
    if (ownsValues) delete values;
    for (int i = 0; i < knownValues.count; ++i) delete static_cast<GrVertex*>(knownValues.items[i]);
    knownValues.count = 0;
    clearEdgeVertices();
    if (ownsTriangulation) delete triangulation;
    delete attractorPath;
}

void ApproxStruct::clearEdgeVertices() {
    for (int i = 0; i < edgeVertices.count; ++i) delete static_cast<ApproxEdgeVertex*>(edgeVertices.items[i]);
    edgeVertices.count = 0;
}

// ------------------------------------------------------------ hooks

Mesh2D* ApproxStruct::triangulateDomain(PolygonalDomain2D* d) {
    if (!d) return nullptr;
    ConstrDelMesh2D* mesh = d->triangulate(2, 3);
    if (!mesh) return nullptr;
    mesh->buildSearchGrid(1);
    PointerArray* points = insertBorderPoints(mesh);
    // The hook sees the records while they still exist, with the mesh vertex each one received.
    // They are deleted right after, so it must copy what it wants to keep. The list is null if it
    // could not be allocated.
    borderPointsInserted(points);
    if (points) {
        for (int i = 0; i < points->count; ++i) delete static_cast<ApproxBorderPoint*>(points->items[i]);
        delete points;
    }
    return mesh;
}

// Splits each border edge at the points that sampleBorderEdge puts in the heap. The returned list
// and its records pass to the caller, including points that could not be inserted. A mesh of
// another class gives an empty list.
PointerArray* ApproxStruct::insertBorderPoints(Mesh2D* mesh) {
    PointerArray* result = new (std::nothrow) PointerArray();
    ConstrDelMesh2D* cdm = dynamic_cast<ConstrDelMesh2D*>(mesh);
    if (!result || !cdm || !cdm->getVertexArray()) return result;
    GrVertexArray* va = cdm->getVertexArray();
    // The border elements change while their edges are split: work on the
    // edges as they were.
    struct Edge {
        int a, f;
    };
    std::vector<Edge> edges;
    for (int b = 0; b < cdm->borderElementCount(); ++b) {
        const MeshEl* border = cdm->borderElement(b);
        if (!border || border->deleted) continue;
        const int n = border->vertexCount();
        for (int k = 0; k < n; ++k)
            edges.push_back(Edge{border->getVertex(k), border->getVertex((k + 1) % n)});
    }
    PointerArray changed;
    for (const Edge& edge : edges) {
        Heap heap(compareBorderPoints, 20);
        PointerArray list;
        int a = edge.a;
        int f = edge.f;
        sampleBorderEdge(va->getP2D(a), va->getP2D(f), heap, list);
        // The points must come in order from a to f, since a moves up to each inserted vertex and
        // the rest of the edge is split next. On edge 3 to 7, new vertices 12 and 13 lead to
        // replaceEdge(3, 12, 7) and then replaceEdge(12, 13, 7).
        while (ApproxBorderPoint* p = static_cast<ApproxBorderPoint*>(heap.pop())) {
            result->append(p);
            // A point this close to an end of the edge moves the end vertex onto itself; a vertex
            // of its own would create a nearly zero-length edge.
            if (distance(p->position, va->getP2D(a)) < 1e-5) {
                va->setP2D(a, p->position);
                p->vertex = a;
                continue;
            }
            if (distance(p->position, va->getP2D(f)) < 1e-5) {
                va->setP2D(f, p->position);
                p->vertex = f;
                continue;
            }
            GrVertex v(va->getMode(), p->position);
            if (va->addGrVertex(v) <= 0) continue;
            const int i = va->getNumVertices() - 1;
            if (cdm->replaceEdge(a, i, f, &changed, -1) < 0) {
                // The vertex was just appended, so removing it shifts no other index. The start a
                // stays, and the next point is tried on the same stretch of edge.
                va->remVertex(i);
                continue;
            }
            p->vertex = i;
            a = i;
        }
    }
    return result;
}

// By default no points are sampled, so the border edges stay as the triangulation made them.
void ApproxStruct::sampleBorderEdge(const P2D&, const P2D&, Heap&, PointerArray&) {}

void ApproxStruct::borderPointsInserted(PointerArray*) {}

void ApproxStruct::vertexInserted(const P2D&) {}

PointerArray* ApproxStruct::getTriangles() {
    PointerArray* list = new (std::nothrow) PointerArray();
    if (list) list->growStep = 20;
    return list;
}

double ApproxStruct::getMax(MeshEl*, P2D&, GrVertex&, int*) {
    KexError(4, "ApproxStruct::getMax", "ApproxStruct::getMax - virtual function");
    return 0.0;
}

void ApproxStruct::candidateQueued(const P2D&, VnD* counter) { countCandidate(counter); }

// Collects values that are known beforehand. refine() uses entry i for mesh vertex i in place of a
// getVertex call, so the values must be added in vertex order. They stay until this object is
// destroyed and therefore serve later runs too.
void ApproxStruct::addVertexValue(const GrVertex& vertex, VnD* counter) {
    GrVertex* copy = new (std::nothrow) GrVertex(vertex);
    if (!copy) {
        KexError(7, "ApproxStruct::addVertexValue", "Out of memory");
        return;
    }
    knownValues.append(copy);
    countCandidate(counter);
}

// Computes the barycentric coordinates in currentTriangle, which must be set beforehand, and
// accepts points up to 1e-6 outside so that rounding on an edge does not reject them.
bool ApproxStruct::currentBary(const P2D& p, V3D& b) const {
    b = currentTriangle.Bary(p);
    if (b.x < -1e-6 || b.y < -1e-6 || b.z < -1e-6) return false;
    // The coordinates in a proper triangle sum to 1, so three values at or below zero describe no
    // position and are refused.
    return !(b.x <= 0.0 && b.y <= 0.0 && b.z <= 0.0);
}

// Mode 0 compares with the point at the same barycentric position on the flat value triangle, mode
// 1 with the triangle as a whole wherever it is nearest, and mode 2 leaves the comparison with the
// interpolated vertex to vertexError. The value triangle and corner values must belong to the same
// triangle as the coordinates.
double ApproxStruct::errorAt(const V3D& b, const GrVertex& w) {
    switch (errorMode) {
        case 0:
            return distance(w.getP3D(), currentValueTriangle.pointAt(b.x, b.y, b.z));
        case 1:
            return currentValueTriangle.distance(w.getP3D());
        case 2:
            return vertexError(AffinComb(cornerValues[0], cornerValues[1], cornerValues[2], b), w);
        default:
            return 0.0;
    }
}

double ApproxStruct::getError(const P2D& point, const GrVertex& value) {
    V3D b;
    // A point outside the triangle yields -1, which differs from a true error of 0 and stays below
    // any positive tolerance.
    if (!currentBary(point, b)) return -1.0;
    return errorAt(b, value);
}

void ApproxStruct::setDomain(Domain2D* d) { domain = d; }

double ApproxStruct::vertexError(const GrVertex&, const GrVertex&) { return 0.0; }

void ApproxStruct::initialize() {}

// The default creates no mesh and only reports that; refine() then stops because it has nothing to
// refine.
void ApproxStruct::initializeAdapMesh() {
    if (!triangulation)
        KexError(4, "ApproxStruct::initializeAdapMesh", "ApproxStruct::initializeAdapMesh -- NULL - Pointer");
}

GrVertex ApproxStruct::getVertex(double, double) { return GrVertex(); }

// Builds a new array for the caller with one getVertex value for each mesh vertex, in the same
// order.
GrVertexArray* ApproxStruct::getVertexArray(Mesh2D* mesh) {
    if (!mesh || !mesh->getVertexArray()) return nullptr;
    const GrVertexArray* va = mesh->getVertexArray();
    const int n = va->getNumVertices();
    GrVertexArray* result = new (std::nothrow) GrVertexArray(n, valueMode, valueDimension);
    if (!result) {
        KexError(7, "ApproxStruct::getVertexArray", "Out of memory");
        return nullptr;
    }
    for (int i = 0; i < n; ++i) result->setVertex(i, getVertex(va->getP2D(i)));
    return result;
}

// Only exchanges the pointers. Whoever calls it must already have dealt with the previous mesh and
// values and with the ownership flags.
void ApproxStruct::setMesh(Mesh2D* mesh, GrVertexArray* v) {
    triangulation = mesh;
    values = v;
}

P2D ApproxStruct::getMaxFlip() {
    KexError(4, "ApproxStruct::getMaxFlip", "ApproxStruct::getMaxFlip -- virtual , non implemented");
    return P2D(0.0, 0.0);
}

// ------------------------------------------------------------ interface

int ApproxStruct::approximate(double tolerance, int mode, Mesh2D* mesh) {
    if (mode < 0 || mode > 2) return 0;
    // Written as a negated comparison so that a NaN tolerance is refused as well.
    if (!(tolerance > 0.0) || !std::isfinite(tolerance)) {
        KexError(4, "ApproxStruct::approximate", "Tolerance %g is not a positive number", tolerance);
        return 0;
    }
    errorMode = mode;
    return refine(tolerance, mesh) ? 1 : 0;
}

// Builds one record for each leading vertex that carries an edge id in its extra value. Extras 5,
// 5, 5, 7, 7, 0 give five records: 0 to 2 for edge 5 and 3 to 4 for edge 7. Vertices of the same
// edge must be adjacent.
void ApproxStruct::collectEdgeVertices(Mesh2D* mesh) {
    clearEdgeVertices();
    GrVertexArray* va = mesh ? mesh->getVertexArray() : nullptr;
    if (!va || !(va->getMode() & GRV_EXTRA)) return;
    for (int i = 0; i < va->getNumVertices(); ++i) {
        const int id = va->getExtra(i);
        // Stops at the first vertex without an id instead of skipping it, because the other
        // methods rely on record k describing vertex k.
        if (id == 0) break;
        ApproxEdgeVertex* r = new (std::nothrow) ApproxEdgeVertex{-1, i, id};
        if (!r) {
            KexError(7, "ApproxStruct::collectEdgeVertices", "Out of memory");
            return;
        }
        edgeVertices.append(r);
    }
}

// A vertex used by a live triangle is already part of the mesh. Records left at -1 are still
// waiting, and refine() queues them.
void ApproxStruct::markInsertedEdgeVertices(Mesh2D* mesh) {
    GrVertexArray* va = mesh ? mesh->getVertexArray() : nullptr;
    if (!va || !(va->getMode() & GRV_EXTRA)) return;
    for (int e = 0; e < mesh->elementCount(); ++e) {
        const MeshEl* t = mesh->element(e);
        if (!isLiveTriangle(t)) continue;
        for (int k = 0; k < 3; ++k) {
            const int v = t->getVertex(k);
            if (v >= 0 && v < edgeVertices.count)
                static_cast<ApproxEdgeVertex*>(edgeVertices.items[v])->inserted = v;
        }
    }
}

// Inserts a prepared edge vertex between its nearest inserted neighbours on the same edge,
// treating the run of equal ids as a ring. Returns a negative number on failure; the triangles
// made go to newTriangles.
int ApproxStruct::insertEdgeVertex(int i, Mesh2D* mesh, PointerArray* newTriangles) {
    static const char* where = "ApproxStruct::insertEdgeVertex";
    ConstrDelMesh2D* cdm = dynamic_cast<ConstrDelMesh2D*>(mesh);
    // The second test demands ConstrDelMesh2D itself, so a mesh of a class derived from it is
    // refused.
    if (!cdm || cdm->typeInfo() != ConstrDelMesh2D::classTypeInfo()) return -1;
    GrVertexArray* va = cdm->getVertexArray();
    if (!va || !(va->getMode() & GRV_EXTRA) || i < 0 || i >= edgeVertices.count) return -1;
    auto rec = [&](int k) { return static_cast<ApproxEdgeVertex*>(edgeVertices.items[k]); };
    const int id = rec(i)->edgeId;
    if (id == 0) return -1;
    if (rec(i)->inserted >= 0) {
        KexError(4, where, "Point already inserted!");
        return -1;
    }
    int first = i;
    while (first > 0 && rec(first - 1)->edgeId == id) --first;
    int last = i;
    while (last + 1 < edgeVertices.count && rec(last + 1)->edgeId == id) ++last;
    // The first record of the run is the default for both ends. With records 4 to 7 on one edge
    // and 4 and 6 inserted, i = 5 lies between 4 and 6, while i = 7 finds nothing after it and
    // lies between 6 and 4.
    ApproxEdgeVertex* a = rec(first);
    for (int k = i - 1; k >= first; --k)
        if (rec(k)->inserted >= 0) {
            a = rec(k);
            break;
        }
    ApproxEdgeVertex* f = rec(first);
    for (int k = i + 1; k <= last; ++k)
        if (rec(k)->inserted >= 0) {
            f = rec(k);
            break;
        }
    // Both ends must already be in the mesh and differ from the new vertex, or there is no edge to
    // replace.
    if (a->inserted < 0 || f->inserted < 0 || a == rec(i) || f == rec(i)) return -1;
    const int result = cdm->replaceEdge(a->inserted, rec(i)->vertex, f->inserted, newTriangles, -1);
    if (result < 0) {
        KexError(4, where, "Point not inserted!");
        return result;
    }
    rec(i)->inserted = rec(i)->vertex;
    return result;
}

// Reads pairs of coordinates, maps them from the box to the unit square and keeps them as the
// points around which allowedError tightens the tolerance. Returns false without a report if the
// file cannot be opened.
bool ApproxStruct::loadAttractorPath(const char* fileName, const BBox2D& box, double innerFactor,
                                     double outerFactor, double pathTol) {
    static const char* where = "ApproxStruct::loadAttractorPath";
    if (!(pathTol > 0.0) || !std::isfinite(pathTol) || !std::isfinite(innerFactor) ||
        !std::isfinite(outerFactor) || !(box.width() > 0.0) || !(box.height() > 0.0) ||
        !std::isfinite(box.width()) || !std::isfinite(box.height())) {
        KexError(4, where, "Unusable path parameters");
        return false;
    }
    pathTolerance = pathTol;
    FILE* file = fileName ? std::fopen(fileName, "r") : nullptr;
    if (!file) return false;
    // The previous path is given up only after the new file has been opened.
    delete attractorPath;
    attractorPath = new (std::nothrow) GrVertexArray(0, 0, 2);
    if (!attractorPath) {
        std::fclose(file);
        KexError(7, where, "Out of memory");
        return false;
    }
    attractorPath->setGrowStep(100);
    // The points live in the unit square, so the distances are scaled by the box width too: a
    // factor of 10 in a box 200 wide becomes 0.05.
    innerDistance = innerFactor / box.width();
    outerDistance = outerFactor / box.width();
    const BBox2D unit(P2D(0.0, 0.0), P2D(1.0, 1.0));
    double x = 0.0, y = 0.0;
    int got = 0;
    while ((got = kex::num::fscanC(file, "%lf %lf\n", &x, &y)) == 2 && std::isfinite(x) && std::isfinite(y)) {
        mapBoxToBox2D(x, y, box, unit);
        // A point outside the box is reported but still added to the path.
        if (!unit.contains(P2D(x, y))) KexError(1, where, "Path contains points outside bounding box.");
        attractorPath->AddVert(P2D(x, y));
    }
    // The points must run to the end of the file: a text that is no pair of
    // finite numbers (a decimal comma, a lone number, an overflow) fails the
    // path rather than cutting it short, and an empty path is no path.
    const bool complete = got == EOF && !std::ferror(file);
    std::fclose(file);
    const int count = attractorPath->getNumVertices();
    if (!complete || count == 0) {
        if (complete)
            KexError(4, where, "No points in attractor path %s", fileName);
        else
            KexError(4, where, "Unreadable point %d in attractor path %s", count + 1, fileName);
        delete attractorPath;
        attractorPath = nullptr;
        return false;
    }
    return true;
}

// Grades the tolerance by the distance to the nearest path point: pathTolerance up to
// innerDistance, t from outerDistance on, linear between. With 0.01 and 0.11 as tolerances,
// distances 0.1 and 0.3 and d = 0.2, the result is 0.06.
double ApproxStruct::allowedError(const P2D& p, double t) const {
    if (!attractorPath || attractorPath->getNumVertices() == 0) return t;
    double d = HUGE_VAL;
    for (int i = 0; i < attractorPath->getNumVertices(); ++i)
        d = std::min(d, distance(p, attractorPath->getP2D(i)));
    if (d <= innerDistance) return pathTolerance;
    if (d >= outerDistance) return t;
    // Reached only when d lies strictly between the two distances, so the divisor is positive.
    return pathTolerance + (t - pathTolerance) * (d - innerDistance) / (outerDistance - innerDistance);
}

// ------------------------------------------------------------ refinement

bool ApproxStruct::valueMatches(const GrVertex& v) const {
    // The values array has one layout for all its vertices, so a value of another mode or
    // dimension ends the refinement.
    if (v.getMode() == valueMode && v.getDimension() == valueDimension) return true;
    KexError(4, "ApproxStruct::refine", "Vertex-Fehler: G.mode vertexmode G.dim vertexdim %d %d %d %d",
             static_cast<int>(v.getMode()), static_cast<int>(valueMode), static_cast<int>(v.getDimension()),
             static_cast<int>(valueDimension));
    return false;
}

void ApproxStruct::clearCandidates(Heap& heap) {
    while (void* c = heap.pop()) delete static_cast<ApproxCandidate*>(c);
}

// Writes one search step when debugging is on: the mesh with the examined position, its error
// stored as alpha, and the examined triangle as a second mesh.
void ApproxStruct::writeDebugStep(const P2D& position, double error, MeshEl* triangle) {
    if (!debugFlag) return;
    // The folder is created at the first step of a run, as refine() clears the name at its start.
    if (debugDir.empty()) {
        const char* tmp = std::getenv("TMPDIR");
        std::string pattern = std::string(tmp && *tmp ? tmp : "/tmp") + "/approxDebugXXXXXX";
        // mkdtemp replaces the X characters in place, so it needs a writable, terminated copy of
        // the pattern.
        std::vector<char> buffer(pattern.begin(), pattern.end());
        buffer.push_back('\0');
        if (!mkdtemp(buffer.data())) {
            KexError(4, "ApproxStruct::refine", "Cannot create a debug folder: %s", std::strerror(errno));
            // Switching debugging off keeps the same failure from being reported at every later
            // step.
            debugFlag = 0;
            return;
        }
        debugDir = buffer.data();
        KexError(1, "ApproxStruct::refine", "Search steps are written to %s", debugDir.c_str());
    }
    char name[64];
    std::snprintf(name, sizeof name, "searchDebug_%3.4d", debugCounter++);
    GrVertexArray* dv = debugMesh.getVertexArray();
    if (dv) {
        GrVertex v(dv->getMode(), position);
        v.setAlpha(static_cast<float>(error));
        dv->addGrVertex(v);
    }
    Mesh2D* copy = new (std::nothrow) Mesh2D(debugMesh);
    Mesh2D* one = new (std::nothrow) Mesh2D();
    GrVertexArray* tv = new (std::nothrow) GrVertexArray(0, 0, 2);
    if (copy && one && tv && triangle && triangulation) {
        one->setVertexArray(tv);
        // The mesh now refers to this array, so the pointer is cleared to keep the delete at the
        // end from hitting it.
        tv = nullptr;
        for (int k = 0; k < 3; ++k)
            one->getVertexArray()->AddVert(triangulation->getVertex(triangle->getVertex(k)));
        PointerArray els;
        if (MeshEl* e = one->newMeshEl3(0, 1, 2)) els.append(e);
        one->appendElements(els);
        MeshList list;  // holds references of its own, dropped by clear()
        list.append(copy);
        list.append(one);
        list.write((debugDir + "/" + name).c_str(), 0);
        list.clear();
    }
    delete copy;
    delete one;
    delete tv;
    // The debug mesh starts over for the next step.
    GrVertexArray* fresh = new (std::nothrow) GrVertexArray(0, GRV_ALPHA, 2);
    if (fresh) {
        delete debugMesh.getVertexArray();
        debugMesh.setVertexArray(fresh);
    }
}

// Measures the triangles that an insertion created and queues those whose error is too large at
// their own error position. This is what carries the refinement on from one step to the next.
void ApproxStruct::examineNewTriangles(PointerArray& created, double t, Heap& heap, TriangleMesh2D* mesh) {
    for (int k = 0; k < created.count; ++k) {
        MeshEl* tri = static_cast<MeshEl*>(created.items[k]);
        if (!isLiveTriangle(tri)) continue;
        const Tr2D shape(mesh->getVertex(tri->getVertex(0)), mesh->getVertex(tri->getVertex(1)),
                         mesh->getVertex(tri->getVertex(2)));
        // A triangle without area has no usable barycentric coordinates, so it is neither measured
        // nor split.
        if (shape.isDegenerate()) continue;
        P2D p;
        GrVertex v;
        int idx[3] = {0, 0, 0};
        double e;
        double smallest = 0.0, largest = 0.0;
        if (shapeFilter) shape.minMaxAngle(smallest, largest);
        // Bit 2 of shapeFilter limits the circumradius from above and bit 1 the smallest angle
        // from below. A triangle that fails an enabled test gets error 0, and since the allowed
        // error is positive it is not split further.
        if (((shapeFilter & 2) && shape.circumradius() > circumradiusLimit) ||
            ((shapeFilter & 1) && smallest < minAngleLimit))
            e = 0.0;
        else
            e = getMax(tri, p, v, idx);
        writeDebugStep(p, e, tri);
        if (e > allowedError(p, t)) {
            // The value found by getMax travels with the candidate, so it need not be evaluated
            // again when the point is inserted.
            ApproxCandidate* c = new (std::nothrow) ApproxCandidate{e, tri, v, nullptr, p};
            if (!c) {
                KexError(7, "ApproxStruct::refine", "Out of memory");
                continue;
            }
            candidateQueued(p, nullptr);
            heap.push(c);
        }
    }
}

// Prepares the mesh and the parallel values, queues the first candidates, then works the heap
// down. A caller's mesh is refined in place and stays the caller's, while one made by
// initializeAdapMesh belongs to this object. After a failure the mesh and values may be partly
// refined.
bool ApproxStruct::refine(double t, Mesh2D* mesh) {
    static const char* where = "ApproxStruct::refine";
    if (!(t > 0.0) || !std::isfinite(t)) {
        KexError(4, where, "Tolerance %g is not a positive number", t);
        return false;
    }
    debugCounter = 0;
    debugDir.clear();
    if (debugFlag) {
        GrVertexArray* fresh = new (std::nothrow) GrVertexArray(0, GRV_ALPHA, 2);
        if (fresh) {
            delete debugMesh.getVertexArray();
            debugMesh.setVertexArray(fresh);
        }
    }
    Heap heap(compareCandidates, 1000);

    initialize();
    // A mesh made by an earlier run is deleted before the new one is taken over.
    if (ownsTriangulation) {
        delete triangulation;
        triangulation = nullptr;
        ownsTriangulation = 0;
    }
    triangulation = mesh;
    if (!mesh) {
        triangulation = nullptr;
        initializeAdapMesh();
        if (triangulation) ownsTriangulation = 1;
    } else {
        mesh->deleteElements(nullptr, 2);
    }
    TriangleMesh2D* tm = dynamic_cast<TriangleMesh2D*>(triangulation);
    if (!tm || !tm->getVertexArray() || tm->elementCount() == 0) {
        KexError(4, where, "No triangulation of the domain to refine");
        return false;
    }

    if (!tm->vertexQuadtree) tm->buildSearchGrid(1);
    tm->compactThreshold = -1;
    tm->setGrowStep(1000);
    GrVertexArray* pv = tm->getVertexArray();
    // The alpha value of a parameter vertex records the error at which it was inserted, so the
    // array needs that channel.
    if (!(pv->getMode() & GRV_ALPHA)) pv->changeMode(pv->getMode() | GRV_ALPHA);
    // Read after the mode change, because the vertices inserted later must have the same layout as
    // the array.
    const int paramMode = pv->getMode();

    GrVertexArray* newValues =
        new (std::nothrow) GrVertexArray(pv->getNumVertices(), valueMode, valueDimension);
    if (!newValues) {
        KexError(7, where, "Out of memory");
        return false;
    }
    newValues->setGrowStep(1000);
    // From here until setMesh the member may point to deleted values, so no return may be placed
    // between the two.
    if (ownsValues) delete values;
    ownsValues = 1;
    for (int e = 0; e < tm->elementCount(); ++e) {
        const MeshEl* tri = tm->element(e);
        // Alpha -100 marks the corners of the starting triangles. Vertices outside any triangle
        // keep their own alpha, which later serves as the priority of waiting edge vertices.
        if (isLiveTriangle(tri))
            for (int k = 0; k < 3; ++k) pv->setAlpha(tri->getVertex(k), -100.0f);
    }
    setMesh(tm, newValues);

    for (int i = 0; i < pv->getNumVertices(); ++i) {
        const P2D p = pv->getP2D(i);
        const GrVertex v =
            i < knownValues.count ? *static_cast<GrVertex*>(knownValues.items[i]) : getVertex(p);
        if (!valueMatches(v)) return false;
        values->setVertex(i, v);
        vertexInserted(p);
    }

    // The records must exist before the inserted ones among them can be marked.
    collectEdgeVertices(tm);
    markInsertedEdgeVertices(tm);

    // A large starting value until the first candidate is popped; from then on this is the error
    // of the candidate being worked on.
    currentMax = 1e30;
    for (int e = 0; e < tm->elementCount(); ++e) {
        MeshEl* tri = tm->element(e);
        if (!isLiveTriangle(tri)) continue;
        P2D p;
        GrVertex v;
        int idx[3] = {0, 0, 0};
        const double err = getMax(tri, p, v, idx);
        writeDebugStep(p, err, tri);
        if (err > t) {
            ApproxCandidate* c = new (std::nothrow) ApproxCandidate{err, tri, v, nullptr, p};
            if (!c) {
                KexError(7, where, "Out of memory");
                continue;
            }
            candidateQueued(p, nullptr);
            heap.push(c);
        }
    }
    for (int i = 0; i < edgeVertices.count; ++i) {
        ApproxEdgeVertex* r = static_cast<ApproxEdgeVertex*>(edgeVertices.items[i]);
        // Prepared edge vertices that no triangle uses yet enter the same heap with their alpha as
        // the error. Their triangle is null, and the edge record tells the two kinds of candidate
        // apart.
        if (r->inserted != -1) continue;
        ApproxCandidate* c = new (std::nothrow)
            ApproxCandidate{double(pv->getAlpha(r->vertex)), nullptr, GrVertex(), r, pv->getP2D(r->vertex)};
        if (c) heap.push(c);
    }

    PointerArray created, removed;
    long steps = 0;
    while (ApproxCandidate* c = static_cast<ApproxCandidate*>(heap.pop())) {
        currentMax = c->error;
        ++steps;
        bool examine = false;
        if (c->edgeVertex) {
            // The vertex number serves as the record index here, which holds because record k
            // describes vertex k.
            if (insertEdgeVertex(c->edgeVertex->vertex, tm, &created) >= 0) {
                const int rv = c->edgeVertex->vertex;
                // Appends a copy of the vertex to both arrays, which keeps them parallel. Its
                // extra value refers back to the original vertex.
                GrVertex v(paramMode, pv->getP2D(rv));
                v.setAlpha(-50.0f);
                v.setExtra(rv);
                pv->addGrVertex(v);
                values->addGrVertex(values->getVertex(rv));
                vertexInserted(pv->getP2D(rv));
                examine = true;
            }
        } else if (!c->triangle->deleted) {
            GrVertex v(paramMode, c->position);
            v.setAlpha(static_cast<float>(c->error));
            v.setExtra(0);
            bool onBorder = false;
            // With prepared edge vertices, the border may be split only at those, so an error
            // position on a border edge is not inserted.
            if (edgeVertices.count > 0) {
                currentTriangle.set(tm->getVertex(c->triangle->getVertex(0)),
                                    tm->getVertex(c->triangle->getVertex(1)),
                                    tm->getVertex(c->triangle->getVertex(2)));
                // A coordinate near zero places the point on the edge opposite that corner: (0,
                // 0.4, 0.6) lies on the edge from corner 1 to corner 2, whose neighbour has index
                // 1.
                const V3D b = currentTriangle.Bary(c->position);
                const double bc[3] = {b.x, b.y, b.z};
                for (int k = 0; k < 3 && !onBorder; ++k)
                    if (std::fabs(bc[k]) < 1e-6) {
                        // Edge opposite corner k runs from corner k + 1 to k + 2.
                        const MeshEl* across = c->triangle->neighbourElement((k + 1) % 3);
                        onBorder = across && across->isBorder == 1;
                    }
            }
            if (!onBorder) {
                const int expected = pv->getNumVertices();
                const int result = tm->insertVertex(v, &created, &removed, c->triangle);
                // A result below the old vertex count means that no new vertex was made, so there
                // is no value to store.
                if (result >= expected) {
                    if (!valueMatches(c->value)) {
                        delete c;
                        // The records still in the heap are owned by this run and must be freed
                        // before leaving.
                        clearCandidates(heap);
                        return false;
                    }
                    values->setVertex(result, c->value);
                    vertexInserted(c->position);
                    examine = true;
                }
            }
        }
        delete c;
        if (examine) examineNewTriangles(created, t, heap, tm);
        // The lists are reused, so they are emptied for the next step to see its own elements
        // alone.
        created.count = 0;
        removed.count = 0;

        // Every heapPeriod steps the heap is emptied and refilled without the candidates of
        // deleted triangles, which bounds its growth. This must come before deleteElements, so
        // that no candidate keeps a pointer to a purged element.
        if (heapPeriod > 0 && steps % heapPeriod == 0) {
            PointerArray keep;
            while (ApproxCandidate* k = static_cast<ApproxCandidate*>(heap.pop())) {
                // Candidates for edge vertices have no triangle and are kept.
                if (k->triangle && k->triangle->deleted)
                    delete k;
                else
                    keep.append(k);
            }
            for (int i = 0; i < keep.count; ++i) heap.push(keep.items[i]);
            tm->deleteElements(nullptr, 2);
            KexError(1, "ApproxStruct::refine", " zaehler : %d  Heapsize : %d", static_cast<int>(steps),
                     static_cast<int>(heap.getSize()));
        }
    }

    KexError(1, "ApproxStruct::refine", " Anzahl Punkte :%d ", pv->getNumVertices());
    // The heap is empty here, so no candidate refers to the deleted elements any more and they can
    // be purged.
    tm->deleteElements(nullptr, 2);
    tm->compact();
    values->compact();
    return true;
}
