/*
 * Implements planar meshes: elements hold indices into a vertex array owned by the mesh, and the
 * geometric methods fetch coordinates through getVertex(). On that rest orientation, area,
 * containment and convexity tests, element selection, splitting into triangles, projection from a
 * 3D mesh and EPS output. Orientation is coded as 2 for counter-clockwise, 1 for clockwise and 0
 * for undecided. It is stored per element and for the whole mesh, so updateOrientation() has to
 * run again after vertices move before the stored values can be relied on.
 */
#include "geometry/meshes/Mesh2D.h"

#include "geometry/core/AtomicFile.h"
#include "geometry/core/KexError.h"
#include "geometry/core/Line2D.h"
#include "geometry/core/Plane.h"
#include "geometry/core/PointerArray.h"
#include "geometry/core/Tr2D.h"
#include "geometry/meshes/GrVertexArray.h"
#include "geometry/meshes/Mesh3D.h"
#include "geometry/meshes/MeshSupport.h"

#include <algorithm>
#include <cmath>
#include <new>
#include <string>
#include <vector>

namespace {

// An absolute tolerance, used for coordinate distances and for doubled areas alike, so results
// depend on the scale of the model. A right triangle with legs of 0.0005 has a doubled area of
// 2.5e-7 and counts as collinear.
constexpr double eps = 1e-6;

}  // namespace

// ---------------------------------------------------------------- construction

Mesh2D::Mesh2D() { dimension = 2; }

Mesh2D::Mesh2D(const Mesh2D& other)
    : PolygonalMesh(other),
      vertexArray(other.vertexArray ? new GrVertexArray(*other.vertexArray) : nullptr),
      orientation(other.orientation) {}

// Takes over the topology but only makes room for the vertices: the array gets the source's vertex
// count, not its positions. The caller has to set those.
Mesh2D::Mesh2D(const PolygonalMesh& m) : PolygonalMesh(m) {
    dimension = 2;
    vertexArray = new GrVertexArray(m.vertexCount(), 0, 2);
}

Mesh2D::Mesh2D(const Mesh2D& a, const Mesh2D& b) : Mesh2D(a) { append(b); }

Mesh2D& Mesh2D::operator=(const Mesh2D& other) {
    // Self-assignment would otherwise delete the array that is copied next.
    if (this == &other) return *this;
    delete vertexArray;
    vertexArray = other.vertexArray ? new GrVertexArray(*other.vertexArray) : nullptr;
    dimension = other.dimension;
    orientation = other.orientation;
    PolygonalMesh::operator=(other);
    return *this;
}

Mesh2D::~Mesh2D() {
    delete vertexArray;
    vertexArray = nullptr;
}

// ---------------------------------------------------------------- virtual interface

Mesh* Mesh2D::newMesh() const { return new Mesh2D(); }

MeshTypeInfo Mesh2D::typeInfo() const { return classTypeInfo(); }

int Mesh2D::writeGeometry(FILE* file, int binary) {
    // A mesh without an array cannot form a vertex section, so write() ends in failure here,
    // unlike with an array that is present but empty.
    if (!vertexArray) {
        KexError(4, "Mesh2D::writeGeometry()", "No vertex array to write");
        return 0;
    }
    return binary == 1 ? vertexArray->writeBinary(file) : vertexArray->writeAscii(file);
}

int Mesh2D::readGeometry(FILE* file, int binary) {
    // The old vertices go before anything is read, so a failed read cannot bring them back.
    delete vertexArray;
    vertexArray = new GrVertexArray(0, 0, 2);
    const int r = binary == 1 ? vertexArray->readBinary(file) : vertexArray->readAscii(file);
    if (r != 0) return r;
    const int dim = vertexArray->getDimension();
    if (dim < 2) {
        KexError(4, "Mesh2D::readGeometry()", "Vertex dimension %d does not fit a 2D mesh", dim);
        delete vertexArray;
        // An empty array replaces the unusable one, so the pointer stays valid after the error;
        // 256 is MESH_READ_STRUCTURE.
        vertexArray = new GrVertexArray(0, 0, 2);
        return 256;
    }
    // Polygons read from their text form used to keep 3D vertices; their
    // files are taken with the positions' x and y.
    if (dim > 2) vertexArray->changeMode(vertexArray->getMode(), 2);
    return 0;
}

void Mesh2D::discardAfterFailedRead() {
    delete vertexArray;
    vertexArray = nullptr;
    PolygonalMesh::discardAfterFailedRead();
}

PolygonalMesh& Mesh2D::copy2(const PolygonalMesh& other) {
    // Only a source that is a Mesh2D or derived from it can hand over vertices and orientation;
    // the base class handles the rest.
    if (const Mesh2D* m = dynamic_cast<const Mesh2D*>(&other)) return *this = *m;
    return PolygonalMesh::copy2(other);
}

int Mesh2D::getVertexMode() const { return vertexArray ? vertexArray->getMode() : 0; }

int Mesh2D::vertexCount() const { return vertexArray ? vertexArray->getNumVertices() : 0; }

// Returns x, y, z triples with z set to 0 in a new[] array that the caller frees. Without vertices
// the array has length zero but is not null.
float* Mesh2D::getPositionArray() {
    const int n = vertexCount();
    float* out = new float[size_t(n) * 3];
    for (int i = 0; i < n; ++i) {
        const P2D p = vertexArray->getP2D(i);
        out[3 * i] = float(p.x);
        out[3 * i + 1] = float(p.y);
        out[3 * i + 2] = 0.0f;
    }
    return out;
}

float* Mesh2D::getNormalArray() { return vertexNormalArray(vertexArray, vertexCount()); }

float* Mesh2D::getColorArray() { return vertexColorArray(vertexArray, vertexCount()); }

float* Mesh2D::getTexCoordArray() { return vertexTexCoordArray(vertexArray, vertexCount()); }

int Mesh2D::compactVertices(const IndexTable& table) {
    compactVertexArray(vertexArray, table);
    return 1;
}

GrVertexArray* Mesh2D::getVertexArray() const { return vertexArray; }

// The mesh-wide flag is flipped along with the base class's work, without looking at the vertices
// again.
void Mesh2D::reverseOrientation() {
    PolygonalMesh::reverseOrientation();
    orientation = orientation == 2 ? 1 : 2;
}

int Mesh2D::locate(const P2D& point, ElementLocation& where, MeshEl* /*hint*/) {
    where = ElementLocation();
    // Scans the list in order and stops at the first hit, so for a point on a shared edge the
    // element with the lower index wins. The hint is not used, and the cost grows with the number
    // of elements.
    const int n = elementCount();
    for (int i = 0; i < n; ++i) {
        MeshEl* el = element(i);
        // Deleted elements can still sit in the list and must not be found.
        if (!el || el->deleted) continue;
        // Inside and on the edge both count as a hit, since elementContains() answers non-zero for
        // either, and both are recorded as kind 1.
        if (elementContains(point, el)) {
            where.element = el;
            where.kind = 1;
            break;
        }
    }
    return where.kind;
}

// ---------------------------------------------------------------- vertices

int Mesh2D::append(const Mesh2D& other) {
    if (other.vertexArray) {
        // A mesh without an array adopts the other's vertex mode, so the vertices added next find
        // the same layout.
        if (!vertexArray) vertexArray = new GrVertexArray(0, other.vertexArray->getMode(), 2);
        const int n = other.vertexArray->getNumVertices();
        for (int i = 0; i < n; ++i) vertexArray->addVertex(*other.vertexArray, i);
    }
    appendTopology(other);
    // Runs last, when both vertex sets and both topologies are in place, so that vertices shared
    // by the two parts can become one.
    mergeIdenticalVertices(0);
    return 1;
}

// The destructor deletes the array passed in, so the caller must not. The array held before is not
// freed here.
void Mesh2D::setVertexArray(GrVertexArray* array) { vertexArray = array; }

P2D Mesh2D::getVertex(int i) const {
    // A bad index gives the origin, so element methods do not read outside the array, but the
    // answer looks like a real point at (0, 0).
    if (!vertexArray || i < 0 || i >= vertexArray->getNumVertices()) return P2D(0.0, 0.0);
    return vertexArray->getP2D(i);
}

void Mesh2D::setVertex(int i, const P2D& p) {
    if (!vertexArray || i < 0 || i >= vertexArray->getNumVertices()) return;
    vertexArray->setP2D(i, p);
}

int Mesh2D::replaceVertex(const P2D& p, const P2D& q) {
    if (!vertexArray) return 0;
    const int n = vertexArray->getNumVertices();
    for (int i = 0; i < n; ++i) {
        // Only the first match is moved; further vertices at the same position stay where they
        // are.
        if (vertexArray->getP2D(i) == p) {
            vertexArray->setP2D(i, q);
            return 1;
        }
    }
    return 0;
}

void Mesh2D::setGrowStep(int n) {
    if (vertexArray) vertexArray->setGrowStep(n);
    elementList().growStep = n;
}

void Mesh2D::compact() {
    if (vertexArray) vertexArray->compact();
    elementList().shrink();
}

// Covers each vertex in the array, including those that no element uses.
BBox2D Mesh2D::getBoundingBox() const {
    BBox2D box;
    const int n = vertexCount();
    for (int i = 0; i < n; ++i) box.add(vertexArray->getP2D(i));
    return box;
}

// ---------------------------------------------------------------- orientation and areas

int Mesh2D::computeOrientation(const MeshEl* el, double& value) const {
    const int n = el->vertexCount();
    value = 0.0;
    if (n < 3) return 0;
    if (n == 3) {
        const P2D a = getVertex(el->getVertex(0)), b = getVertex(el->getVertex(1)),
                  c = getVertex(el->getVertex(2));
        // The cross product of two sides is twice the signed area: (0,0), (1,0), (0,1) gives 1,
        // and swapping the last two points gives -1.
        value = cross(b - a, c - a);
    } else {
        for (int k = 0; k < n; ++k) {
            const P2D p = getVertex(el->getVertex(k)), q = getVertex(el->getVertex((k + 1) % n));
            // Each edge adds its term of the shoelace sum, which is again twice the signed area.
            // The unit square taken counter-clockwise gives 0 + 1 + 1 + 0 = 2.
            value += p.x * q.y - q.x * p.y;
        }
    }
    if (value > eps) return 2;
    if (value < -eps) return 1;
    return 0;
}

int Mesh2D::updateOrientation() {
    const char* where = "Mesh2D::updateOrientation()";
    const int n = elementCount();
    if (n == 0) {
        // A mesh without elements counts as counter-clockwise.
        orientation = 2;
    } else {
        int ccw = 0, cw = 0, none = 0;
        for (int i = 0; i < n; ++i) {
            MeshEl* el = element(i);
            if (!el) continue;
            double value = 0.0;
            if (el->vertexCount() < 3) {
                KexError(1, where, "Mesh element %d has less than 3 vertices", i);
                KexError(1, where, "Mesh element %d is collinear", i);
                el->orientation = 0;
            } else {
                el->orientation = computeOrientation(el, value);
                if (el->orientation == 0) KexError(1, where, "Mesh element %d is collinear", i);
            }
            if (el->orientation == 2)
                ++ccw;
            else if (el->orientation == 1)
                ++cw;
            else
                ++none;
        }
        // The mesh gets a direction only when its elements agree: four clockwise elements give 1,
        // while three counter-clockwise and one clockwise give 0. A single collinear element is
        // also enough for 0.
        if (cw == 0 && none == 0) {
            orientation = 2;
        } else if (ccw > 0 || none > 0) {
            KexError(1, where, "there are %d CCW, %d CW and %d NoW mesh-elements", ccw, cw, none);
            orientation = 0;
        } else {
            orientation = 1;
        }
    }
    // Border elements get their own orientation but have no say in the mesh-wide result, which is
    // already settled.
    const int nb = borderElementCount();
    for (int i = 0; i < nb; ++i) {
        MeshEl* el = borderElement(i);
        if (!el) continue;
        double value = 0.0;
        if (el->vertexCount() < 3) {
            KexError(4, where, "Border element %d has less than 3 vertices", i);
            KexError(1, where, "Border element %d is collinear", i);
            el->orientation = 0;
        } else {
            el->orientation = computeOrientation(el, value);
            if (el->orientation == 0) KexError(1, where, "Border element %d is collinear", i);
        }
    }
    return orientation;
}

// Returns the value stored by the last update and computes nothing; a missing element gives 0, the
// same as a collinear one.
int Mesh2D::elementOrientation(int i) const {
    const MeshEl* el = element(i);
    return el ? el->orientation : 0;
}

int Mesh2D::borderElementOrientation(int i) const {
    const MeshEl* el = borderElement(i);
    return el ? el->orientation : 0;
}

// Computed afresh from the vertices, positive for counter-clockwise elements. With fewer than
// three vertices the terms cancel to 0.
double Mesh2D::signedArea(int i) const {
    const MeshEl* el = element(i);
    if (!el) return 0.0;
    const int n = el->vertexCount();
    double sum = 0.0;
    for (int k = 0; k < n; ++k) {
        const P2D a = getVertex(el->getVertex(k)), b = getVertex(el->getVertex((k + 1) % n));
        sum += a.x * b.y - b.x * a.y;
    }
    return sum / 2.0;
}

// ---------------------------------------------------------------- containment

int Mesh2D::elementContains(const P2D& point, const MeshEl* el) const {
    if (!el) return 0;
    const int n = el->vertexCount();
    if (n < 2) return 0;
    if (n == 2) {
        const LineSegment2D s(getVertex(el->getVertex(0)), getVertex(el->getVertex(1)));
        return s.contains(point) ? 1 : 0;
    }
    if (n == 3) {
        const Tr2D t(getVertex(el->getVertex(0)), getVertex(el->getVertex(1)), getVertex(el->getVertex(2)),
                     0);
        return t.contains(point);
    }
    // Larger polygons are tested with a ray from the point towards positive x, counting the edges
    // it crosses. The answer is 0 outside, 1 inside and 2 on the outline. In the unit square,
    // (0.5, 0.5) meets only the right edge, so one crossing means inside.
    int crossings = 0;
    for (int k = 0; k < n; ++k) {
        const P2D a = getVertex(el->getVertex(k)), b = getVertex(el->getVertex((k + 1) % n));
        // Ordering the ends by height gives the side test further down the same meaning for edges
        // that run up and edges that run down.
        const P2D& lo = b.y < a.y ? b : a;
        const P2D& up = b.y < a.y ? a : b;
        const double maxX = std::max(a.x, b.x), minX = std::min(a.x, b.x);
        // Drops edges that the ray cannot meet: those wholly above or below the point, and those
        // wholly to its left.
        if (!(lo.y <= point.y + eps && up.y >= point.y - eps && point.x - eps <= maxX)) continue;
        // A level edge that got this far is at the point's height. The point is either on it or to
        // the left of it, and then the adjoining edges decide the count.
        if (std::fabs(lo.y - up.y) < eps) {
            if (point.x + eps > minX) return 2;
            continue;
        }
        // The lower end of an edge is not counted, only the upper one. A vertex at ray height
        // therefore counts once where the outline passes through it, and zero or two times at a
        // low or high tip, which keeps the parity right.
        if (std::fabs(lo.y - point.y) < eps) {
            if (std::fabs(lo.x - point.x) < eps) return 2;
            continue;
        }
        // The whole edge lies to the right of the point, so it is crossed without a side test.
        if (point.x + eps < minX) {
            ++crossings;
            continue;
        }
        // The point lies within the edge's box, so only its side of the line can decide; 0 means
        // that it is on the edge.
        const int side = Line2D(lo, up).side(point);
        if (side == 0) return 2;
        if (side < 0) ++crossings;
    }
    return crossings % 2;
}

int Mesh2D::elementContains(const P2D& point, int i) const { return elementContains(point, element(i)); }

int Mesh2D::firstElementContains(const P2D& point) const {
    const MeshEl* el = element(0);
    if (!el) return 0;
    const int n = el->vertexCount();
    std::vector<P2D> p(size_t(std::max(n, 0)));
    double maxX = 0.0;
    for (int k = 0; k < n; ++k) {
        const P2D v = getVertex(el->getVertex(k));
        // Moving the point to the origin lets the ray run along the x axis.
        p[size_t(k)] = P2D(v.x - point.x, v.y - point.y);
        maxX = std::max(maxX, p[size_t(k)].x);
    }
    // The ray ends half a unit beyond the farthest vertex, so no edge to the right can lie past
    // its end. With the farthest vertex at 3 it reaches 3.5.
    const LineSegment2D ray(P2D(0.0, 0.0), P2D(maxX + 0.5, 0.0));
    int count = 0;
    for (int k = 0; k < n; ++k) {
        const P2D& a = p[size_t(k)];
        const P2D& b = p[size_t((k + 1) % n)];
        if (a.x < 0.0 && b.x < 0.0) continue;
        if (ray.intersects(LineSegment2D(a, b))) ++count;
    }
    return count % 2;
}

double Mesh2D::polylineLength() const {
    const int n = vertexCount();
    double sum = 0.0;
    // Follows the vertices in storage order and ignores the elements; the way back to the start is
    // not included. The points (0,0), (3,0), (3,4) give 7.
    for (int k = 0; k + 1 < n; ++k) sum += distance(vertexArray->getP2D(k), vertexArray->getP2D(k + 1));
    return sum;
}

Polygon2D* Mesh2D::borderPolygon(int i) const {
    const MeshEl* b = borderElement(i);
    if (!b) return nullptr;
    const int n = b->vertexCount();
    // The caller owns the polygon. Its vertices are numbered from 0 to n - 1 and copied by
    // position, so changing them does not touch the mesh.
    Polygon2D* poly = new Polygon2D(n, 0);
    for (int k = 0; k < n; ++k) poly->setVertex(k, getVertex(b->getVertex(k)));
    return poly;
}

// ---------------------------------------------------------------- selection and conversion

PointerArray* Mesh2D::selectElements(ElementPredicate predicate, MeshEl* start) {
    // The list belongs to the caller, but the elements in it stay the mesh's. Without a start
    // element the whole mesh is searched; with one, only the connected region around it that
    // satisfies the predicate.
    PointerArray* out = new PointerArray();
    if (!predicate) return out;
    std::vector<P2D> pts;
    auto test = [&](MeshEl* el) {
        const int n = el->vertexCount();
        // One buffer serves all calls, so the predicate must not keep the pointer it is given.
        pts.resize(size_t(std::max(n, 0)));
        for (int k = 0; k < n; ++k) pts[size_t(k)] = getVertex(el->getVertex(k));
        return predicate(pts.data(), n) != 0;
    };
    if (!start) {
        const int n = elementCount();
        for (int i = 0; i < n; ++i) {
            MeshEl* el = element(i);
            if (el && !el->deleted && test(el)) out->append(el);
        }
        return out;
    }
    PtrQueue queue;
    queue.append(start);
    while (queue.count > 0) {
        MeshEl* el = static_cast<MeshEl*>(queue.takeFirst());
        // An element can be queued by several neighbours before its turn comes, so the mark is
        // tested when it is taken out. Marks have to be 0 on entry, or elements would be passed
        // over as visited.
        if (!el || el->mark == 1 || el->deleted || el->isBorder) continue;
        // A rejected element stops the spread in its direction. It is not marked, so another
        // neighbour may cause it to be tested again.
        if (!test(el)) continue;
        out->append(el);
        el->mark = 1;
        const int n = el->vertexCount();
        for (int k = 0; k < n; ++k) {
            MeshEl* nb = el->neighbourElement(k);
            if (nb && !nb->isBorder) queue.append(nb);
        }
    }
    // Only accepted elements were marked, so clearing those in the list leaves the mesh ready for
    // the next search.
    for (int i = 0; i < out->count; ++i) static_cast<MeshEl*>(out->get(i))->mark = 0;
    return out;
}

int Mesh2D::createTriangleMesh() {
    const int n = elementCount();
    bool anyQuad = false;
    for (int i = 0; i < n; ++i) {
        const MeshEl* el = element(i);
        if (!el) continue;
        // This check comes before any change, so a 0 leaves the mesh as it was.
        if (el->vertexCount() > 4) return 0;
        if (el->vertexCount() == 4) anyQuad = true;
    }
    // With no quadrilateral present the elements and their neighbour information are left
    // untouched.
    if (!anyQuad) return 1;
    PointerArray fresh;
    fresh.growStep = elementList().growStep;
    for (int i = 0; i < n; ++i) {
        const MeshEl* el = element(i);
        if (!el) continue;
        const int a = el->getVertex(0), b = el->getVertex(1), c = el->getVertex(2);
        fresh.append(newMeshEl3(a, b, c));
        // A quadrilateral is cut along the diagonal from its first to its third vertex: 4 5 6 7
        // becomes 4 5 6 and 4 6 7, both in the original turning direction.
        if (el->vertexCount() == 4) fresh.append(newMeshEl3(a, c, el->getVertex(3)));
    }
    PointerArray& list = elementList();
    // The old elements can go only now, because the new triangles were built from their vertex
    // indices.
    for (int i = list.count - 1; i >= 0; --i) deleteMeshEl(static_cast<MeshEl*>(list.get(i)));
    list = fresh;
    // The border elements referred to the elements just deleted; the new
    // triangles have no neighbour information, so neither do they now.
    for (int i = 0; i < borderElements.count; ++i) {
        MeshEl* b = static_cast<MeshEl*>(borderElements.get(i));
        for (int k = 0; b && k < b->vertexCount(); ++k)
            if (EdgeRef* r = b->neighbourRef(k)) r->clear();
    }
    return 1;
}

void Mesh2D::projectFrom(const Mesh3D& mesh, const PlaneFrame& frame) {
    clear();
    delete vertexArray;
    vertexArray = nullptr;
    copyTopology(mesh);
    const GrVertexArray* src = mesh.getVertexArray();
    // Without source vertices the mesh keeps the copied topology and a null array.
    if (!src) return;
    const int n = src->getNumVertices();
    vertexArray = new GrVertexArray(n, planeCopyMode(*src), 2);
    for (int i = 0; i < n; ++i) {
        // The topology was copied with its indices, so each vertex has to keep its number.
        vertexArray->copyVertex(*src, i, i);
        // The position is set after the copy so that the plane coordinates are the ones that
        // remain.
        vertexArray->setP2D(i, frame.toPlane(src->getP3D(i)));
    }
}

// ---------------------------------------------------------------- EPS

int Mesh2D::writeEPS(const char* path, int lineWidth, const BBox2D* box) const {
    // A box passed in fixes origin and scale only; elements outside it are still drawn.
    const BBox2D b = box ? *box : getBoundingBox();
    AtomicFile out(path);
    FILE* f = out.file();
    if (!f) return 0;
    // An empty box (no vertices) gives a picture of the margins only.
    const double w = b.max.x >= b.min.x ? b.max.x - b.min.x : 0.0;
    const double h = b.max.y >= b.min.y ? b.max.y - b.min.y : 0.0;
    const double extent = std::max(w, h);
    // Scales the longer side to 500 units; a zero or infinite extent falls back to 1. A 10 by 4
    // box gives s = 50, a drawing of 500 by 200 and a page of 540 by 240.
    const double s = extent > 0.0 && extent < HUGE_VAL ? 500.0 / extent : 1.0;
    std::fprintf(f, "%%!PS-Adobe-2.0 EPSF-2.0\n");
    // Each percent sign is doubled for fprintf, so the file gets two. The 40 added is a margin of
    // 20 on either side, matching the 20 that put() adds to each coordinate.
    std::fprintf(f, "%%%%BoundingBox: 0 0 %d %d\n", clampToInt(s * w + 40), clampToInt(s * h + 40));
    std::fprintf(f, "newpath\n");
    auto put = [&](const P2D& p, const char* op) {
        std::fprintf(f, "\t%d %d %s\n", clampToInt((p.x - b.min.x) * s) + 20,
                     clampToInt((p.y - b.min.y) * s) + 20, op);
    };
    const int n = elementCount();
    for (int i = 0; i < n; ++i) {
        const MeshEl* el = element(i);
        if (!el || el->vertexCount() < 1) continue;
        const int m = el->vertexCount();
        put(getVertex(el->getVertex(0)), "moveto");
        for (int k = 1; k < m; ++k) put(getVertex(el->getVertex(k)), "lineto");
        // All elements share one path, and the closepath at the end closes only its last part, so
        // each outline is led back to its start here.
        put(getVertex(el->getVertex(0)), "lineto");
    }
    std::fprintf(f, "closepath\n\t%d setlinewidth\nstroke\nshowpage\n", lineWidth);
    return out.commit() ? 1 : 0;
}

// ---------------------------------------------------------------- convexity

int Mesh2D::isConvexElement(const MeshEl* el) const {
    if (!el) return 0;
    const int n = el->vertexCount();
    // Triangles, and anything smaller, cannot have a dent.
    if (n <= 3) return 1;
    int sign = 0;
    for (int k = 0; k < n; ++k) {
        const P2D a = getVertex(el->getVertex(k));
        const P2D b = getVertex(el->getVertex((k + 1) % n));
        const P2D c = getVertex(el->getVertex((k + 2) % n));
        // The sign tells which way the outline turns at b. A convex outline turns the same way
        // throughout, whichever direction it is listed in. For (0,0), (4,0), (1,1), (0,4) the
        // first two values are 4 and -8, so the answer is 0.
        const double z = cross(b - a, c - b);
        // Straight corners have no direction and are passed over, so extra vertices along a side
        // do no harm.
        if (std::fabs(z) <= 1e-12) continue;
        const int sg = z > 0.0 ? 1 : -1;
        if (sign == 0)
            sign = sg;
        else if (sg != sign)
            return 0;
    }
    return 1;
}

int Mesh2D::isElementConvex(int i) const { return element(i) ? isConvexElement(element(i)) : 0; }

int Mesh2D::isBorderElementConvex(int i) const {
    return borderElement(i) ? isConvexElement(borderElement(i)) : 0;
}

int Mesh2D::isConvex() const {
    // More than one border means a hole or separate parts. With no border element the call below
    // answers 0 too, so the borders have to exist before this is asked.
    if (borderElementCount() > 1) return 0;
    return isBorderElementConvex(0);
}
