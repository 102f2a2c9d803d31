/*
 * Keeps a polygonal mesh in space as two parts that must agree: the element lists inherited from
 * PolygonalMesh, whose elements hold vertex indices, and a vertex array owned here that those
 * indices point into. The array may be null; the vertex count is then 0. Meshes come in by
 * copying, by lifting a 2D mesh into a plane or by welding loose polygons through a point grid.
 * Queries and derived data (boxes, selection, plane section, normals, orientation check) then walk
 * the elements and look positions up by index. Steps that add vertices piecemeal, such as
 * appending and plane sections, finish by merging identical vertices.
 */
#include "geometry/meshes/Mesh3D.h"

#include "geometry/core/KexError.h"
#include "geometry/core/Plane.h"
#include "geometry/core/PointGrid.h"
#include "geometry/core/PointerArray.h"
#include "geometry/core/Poly.h"
#include "geometry/core/Segment3D.h"
#include "geometry/meshes/GrVertex.h"
#include "geometry/meshes/GrVertexArray.h"
#include "geometry/meshes/Mesh2D.h"
#include "geometry/meshes/MeshSupport.h"

#include <cmath>
#include <iostream>
#include <vector>

// ---------------------------------------------------------------- construction

Mesh3D::Mesh3D() { dimension = 3; }

// The vertex array is cloned, not shared, because each mesh deletes its own in the destructor.
Mesh3D::Mesh3D(const Mesh3D& other)
    : PolygonalMesh(other),
      vertexArray(other.vertexArray ? new GrVertexArray(*other.vertexArray) : nullptr) {}

// Raises a mesh of any dimension to 3D. The elements come from the base copy, so the new array
// needs exactly as many vertices as m for their indices to stay valid.
Mesh3D::Mesh3D(const PolygonalMesh& m) : PolygonalMesh(m) {
    dimension = 3;
    const GrVertexArray* src = m.getVertexArray();
    const int n = m.vertexCount();
    // A 2D vertex at (2, 5) becomes (2, 5, 0), keeps (2, 5) as its texture coordinate and is
    // coloured white. Without a source array the positions fall back to the origin.
    if (m.dimension == 2) {
        vertexArray = new GrVertexArray(n, GRV_COLOR | GRV_NORMAL | GRV_TEXTURE, 3);
        for (int i = 0; i < n; ++i) {
            const P2D p = src ? src->getP2D(i) : P2D(0.0, 0.0);
            vertexArray->setP3D(i, P3D(p.x, p.y, 0.0));
            vertexArray->setTexCoord(i, p);
            vertexArray->setColor(i, RGBAColor(1.0f, 1.0f, 1.0f));
        }
    } else if (m.dimension == 1) {
        // For a 1D source the parameter goes into the first texture coordinate only; positions are
        // left for the caller to set.
        vertexArray = new GrVertexArray(n, GRV_NORMAL | GRV_TEXTURE, 3);
        for (int i = 0; i < n; ++i) vertexArray->setTexCoord(i, P2D(src ? src->getP1D(i) : 0.0, 0.0));
    } else {
        // Only positions are taken over from a 3D source; its normals, colours and texture
        // coordinates are not copied here.
        vertexArray = new GrVertexArray(n, GRV_NORMAL | GRV_TEXTURE, 3);
        for (int i = 0; i < n && src; ++i) vertexArray->setP3D(i, src->getP3D(i));
    }
}

// Goes through append, so vertices that coincide between a and b are merged, and an a without
// vertex array yields a plain copy of b.
Mesh3D::Mesh3D(const Mesh3D& a, const PolygonalMesh& b) : Mesh3D(a) { append(b); }

Mesh3D& Mesh3D::operator=(const Mesh3D& other) { return assignFrom(other); }

Mesh3D& Mesh3D::assignFrom(const PolygonalMesh& other) {
    // Must come before the delete: on self-assignment the source array would be gone before it
    // could be cloned.
    if (this == &other) return *this;
    delete vertexArray;
    const GrVertexArray* src = other.getVertexArray();
    vertexArray = src ? new GrVertexArray(*src) : nullptr;
    // The dimension follows the source, unlike in the converting constructor, which sets 3.
    dimension = other.dimension;
    PolygonalMesh::operator=(other);
    return *this;
}

Mesh3D::~Mesh3D() {
    delete vertexArray;
    vertexArray = nullptr;
}

// ---------------------------------------------------------------- virtual interface

Mesh* Mesh3D::newMesh() const { return new Mesh3D(); }

MeshTypeInfo Mesh3D::typeInfo() const { return classTypeInfo(); }

int Mesh3D::writeGeometry(FILE* file, int binary) { return writeVertexGeometry(vertexArray, file, binary); }

int Mesh3D::readGeometry(FILE* file, int binary) {
    return readVertexGeometry(vertexArray, file, binary, 3, "Mesh3D::readGeometry()");
}

void Mesh3D::discardAfterFailedRead() {
    // The pointer is cleared as well as deleted, so vertexCount() answers 0 and the destructor
    // does not delete the array a second time.
    delete vertexArray;
    vertexArray = nullptr;
    PolygonalMesh::discardAfterFailedRead();
}

PolygonalMesh& Mesh3D::copy2(const PolygonalMesh& other) {
    // A Mesh3D source takes the full assignment including its vertex array; other mesh types are
    // left to the base class.
    if (const Mesh3D* m = dynamic_cast<const Mesh3D*>(&other)) return *this = *m;
    return PolygonalMesh::copy2(other);
}

int Mesh3D::getVertexMode() const { return vertexArray ? vertexArray->getMode() : 0; }

// The 0 for a missing array is relied on by loops such as those in getPositionArray() and
// getBoundingBox(), which then never touch the null pointer.
int Mesh3D::vertexCount() const { return vertexArray ? vertexArray->getNumVertices() : 0; }

float* Mesh3D::getPositionArray() {
    const int n = vertexCount();
    // Made anew on each call, three floats per vertex in x, y, z order; the caller releases it
    // with delete[]. Coordinates are narrowed from double, so this copy is less exact than
    // getVertex().
    float* out = new float[size_t(n) * 3];
    for (int i = 0; i < n; ++i) {
        const P3D p = vertexArray->getP3D(i);
        out[3 * i] = float(p.x);
        out[3 * i + 1] = float(p.y);
        out[3 * i + 2] = float(p.z);
    }
    return out;
}

float* Mesh3D::getNormalArray() { return vertexNormalArray(vertexArray, vertexCount()); }

float* Mesh3D::getColorArray() { return vertexColorArray(vertexArray, vertexCount()); }

float* Mesh3D::getTexCoordArray() { return vertexTexCoordArray(vertexArray, vertexCount()); }

int Mesh3D::compactVertices(const IndexTable& table) {
    compactVertexArray(vertexArray, table);
    return 1;
}

GrVertexArray* Mesh3D::getVertexArray() const { return vertexArray; }

// ---------------------------------------------------------------- vertices

int Mesh3D::append(const PolygonalMesh& m) {
    // Without vertices of its own the mesh turns into a copy of m, so elements it already had are
    // replaced, not extended.
    if (!vertexArray) {
        assignFrom(m);
        return 1;
    }
    const GrVertexArray* src = m.getVertexArray();
    // A source without vertex array adds nothing, not even its elements, and still counts as
    // success.
    if (!src) return 1;
    const int n = src->getNumVertices();
    for (int i = 0; i < n; ++i) vertexArray->addVertex(*src, i);
    appendTopology(m);
    // Runs last, when both sets of vertices and elements are in place, so that parts touching at
    // equal positions end up sharing vertices.
    mergeIdenticalVertices(0);
    return 1;
}

// Takes ownership: the destructor deletes the array, so it must come from new and belong to no
// other mesh. The previous array is not released here.
void Mesh3D::setVertexArray(GrVertexArray* array) { vertexArray = array; }

P3D Mesh3D::getVertex(int i) const { return vertexArray ? vertexArray->getP3D(i) : P3D(0.0, 0.0, 0.0); }

V3D Mesh3D::getNormal(int i) const { return vertexArray ? vertexArray->getNormal(i) : V3D(0.0, 0.0, 0.0); }

void Mesh3D::setVertex(int i, const P3D& p) {
    if (!vertexArray || i < 0 || i >= vertexArray->getNumVertices()) return;
    vertexArray->setP3D(i, p);
}

int Mesh3D::setVertex(int i, double x, double y, double z) {
    if (!vertexArray || i < 0 || i >= vertexArray->getNumVertices()) return 0;
    return vertexArray->setP3D(i, P3D(x, y, z));
}

int Mesh3D::replaceVertex(const P3D& p, const P3D& q) {
    if (!vertexArray) return 0;
    const int n = vertexArray->getNumVertices();
    for (int i = 0; i < n; ++i) {
        const P3D v = vertexArray->getP3D(i);
        // The tolerance applies to each coordinate separately, not to the distance: an offset of
        // 9e-7 on all three axes still matches, although the points lie about 1.56e-6 apart. Only
        // the first match moves; further vertices at the same place stay.
        if (std::fabs(v.x - p.x) < 1e-6 && std::fabs(v.y - p.y) < 1e-6 && std::fabs(v.z - p.z) < 1e-6) {
            vertexArray->setP3D(i, q);
            return 1;
        }
    }
    return 0;
}

BBox3D Mesh3D::getBoundingBox() const {
    BBox3D box;
    const int n = vertexCount();
    // Counts each vertex, whether or not an element uses it; getElementsBoundingBox() takes only
    // the referenced ones.
    for (int i = 0; i < n; ++i) box.add(vertexArray->getP3D(i));
    return box;
}

BBox3D Mesh3D::getElementsBoundingBox() const {
    BBox3D box;
    const int n = elements.count;
    const int nv = vertexCount();
    for (int i = 0; i < n; ++i) {
        const MeshEl* el = PolygonalMesh::element(i);
        if (!el) continue;
        for (int k = 0; k < el->vertexCount(); ++k) {
            const int v = el->getVertex(k);
            // Indices outside the array are passed over, so an element with an unset corner still
            // contributes its other corners.
            if (v >= 0 && v < nv) box.add(vertexArray->getP3D(v));
        }
    }
    return box;
}

Poly* Mesh3D::elementAsPoly(int i) const {
    const MeshEl* el = PolygonalMesh::element(i);
    if (!el || !vertexArray) return nullptr;
    const int n = el->vertexCount();
    // The polygon gets the same vertex mode as the mesh, so that copyVertex finds room for the
    // same attributes. The caller owns the result.
    Poly* poly = new Poly(n, vertexArray->getMode());
    for (int k = 0; k < n; ++k) poly->copyVertex(*vertexArray, el->getVertex(k), k);
    return poly;
}

void Mesh3D::liftFrom(const Mesh2D& mesh, const PlaneFrame& frame) {
    clear();
    delete vertexArray;
    vertexArray = nullptr;
    copyTopology(mesh);
    const GrVertexArray* src = mesh.getVertexArray();
    // The topology is already copied at this point, so a source without vertex array leaves
    // elements but no vertices.
    if (!src) return;
    const int n = src->getNumVertices();
    vertexArray = new GrVertexArray(n, planeCopyMode(*src), 3);
    for (int i = 0; i < n; ++i) {
        // The whole vertex is copied first to bring its attributes along; setting the position
        // afterwards makes the point in space the final value.
        vertexArray->copyVertex(*src, i, i);
        const P2D p = src->getP2D(i);
        vertexArray->setP3D(i, frame.toSpace(p.x, p.y));
    }
}

// Without a start element the whole list is scanned. With one, the selection grows from it across
// neighbours and stays within the connected region that passes the predicate. The caller owns the
// returned list, but the elements in it still belong to the mesh.
PointerArray* Mesh3D::selectElements(ElementPredicate predicate, MeshEl* start) {
    PointerArray* out = new PointerArray();
    if (!predicate) return out;
    // One buffer serves all tests, so the predicate must not keep the pointer it is given beyond
    // the call.
    std::vector<P3D> pts;
    auto test = [&](MeshEl* el) {
        const int n = el->vertexCount();
        pts.resize(size_t(n > 0 ? n : 0));
        for (int k = 0; k < n; ++k) pts[size_t(k)] = getVertex(el->getVertex(k));
        return predicate(pts.data(), n) != 0;
    };
    if (!start) {
        for (int i = 0; i < elements.count; ++i) {
            MeshEl* el = PolygonalMesh::element(i);
            if (el && !el->deleted && test(el)) out->append(el);
        }
        return out;
    }
    PtrQueue queue;
    queue.append(start);
    while (queue.count > 0) {
        MeshEl* el = static_cast<MeshEl*>(queue.takeFirst());
        // An element can be queued by several neighbours; the mark makes sure it is selected once.
        // Marks equal to 1 left over from elsewhere would make elements be skipped, so they must
        // be reset before the call.
        if (!el || el->mark == 1 || el->deleted || el->isBorder) continue;
        // A rejected element does not pass on its neighbours, which is what bounds the region. It
        // is not marked either, so the predicate may see it again from another side.
        if (!test(el)) continue;
        out->append(el);
        el->mark = 1;
        for (int k = 0; k < el->vertexCount(); ++k) {
            MeshEl* nb = el->neighbourElement(k);
            if (nb && !nb->isBorder) queue.append(nb);
        }
    }
    // Exactly the selected elements were marked, so walking the result restores the marks for the
    // next search.
    for (int i = 0; i < out->count; ++i) static_cast<MeshEl*>(out->get(i))->mark = 0;
    return out;
}

int Mesh3D::createTriangleMesh() {
    const int n = elements.count;
    bool anyQuad = false;
    // Everything is checked before anything changes: an element with more than four vertices makes
    // the call fail with the mesh untouched.
    for (int i = 0; i < n; ++i) {
        const MeshEl* el = PolygonalMesh::element(i);
        if (!el) continue;
        if (el->vertexCount() > 4) {
            KexError(4, "createTriangleMesh()", "Cannot create triangle mesh");
            return 0;
        }
        if (el->vertexCount() == 4) anyQuad = true;
    }
    // With no quad present the elements are kept as they are, together with their neighbour
    // information.
    if (!anyQuad) return 1;
    PointerArray fresh;
    fresh.growStep = elementList().growStep;
    for (int i = 0; i < n; ++i) {
        const MeshEl* el = PolygonalMesh::element(i);
        if (!el) continue;
        const int a = el->getVertex(0), b = el->getVertex(1), c = el->getVertex(2);
        fresh.append(newMeshEl3(a, b, c));
        // A quad is split along the diagonal from its first to its third corner: (0, 1, 2, 3)
        // becomes (0, 1, 2) and (0, 2, 3), both keeping the quad's direction of travel.
        if (el->vertexCount() == 4) fresh.append(newMeshEl3(a, c, el->getVertex(3)));
    }
    PointerArray& list = elementList();
    // The old elements may go only now, since the new triangles were built from their indices.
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

// ---------------------------------------------------------------- plane cross-section

Mesh3D* Mesh3D::intersectPlane(const Plane& plane) const {
    // Cuts the mesh with the plane into a new mesh of line segments, plus whole triangles that lie
    // in the plane. The caller owns the result. A mesh without vertices gives a copy of itself,
    // and null means that all vertices lie strictly on one side.
    const int nv = vertexCount();
    if (nv == 0) return new Mesh3D(*this);
    std::vector<int> side(static_cast<size_t>(nv));
    bool allNeg = true, allPos = true;
    for (int i = 0; i < nv; ++i) {
        // Sides are computed once per vertex, so triangles sharing a vertex agree on where it
        // lies.
        side[size_t(i)] = plane.side(vertexArray->getP3D(i));
        allNeg = allNeg && side[size_t(i)] == -1;
        allPos = allPos && side[size_t(i)] == 1;
    }
    if (allNeg || allPos) return nullptr;

    Mesh3D* out = new Mesh3D();
    GrVertexArray* va = new GrVertexArray(0, 0, 3);
    // The new mesh owns the array from here on; va is kept only to add vertices to it.
    out->setVertexArray(va);
    const int n = elements.count;
    for (int i = 0; i < n; ++i) {
        const MeshEl* el = PolygonalMesh::element(i);
        // The section is made for triangles: elements with fewer than three vertices are skipped,
        // and of the others the first three corners are looked at.
        if (!el || el->vertexCount() < 3) continue;
        int v[3];
        bool valid = true;
        for (int k = 0; k < 3; ++k) {
            v[k] = el->getVertex(k);
            valid = valid && v[k] >= 0 && v[k] < nv;
        }
        if (!valid) continue;
        P3D cut[2];
        int crossings = 0, inPlane = 0, firstInPlane = -1;
        for (int k = 0; k < 3 && crossings < 2; ++k) {
            const int a = v[k], b = v[(k + 1) % 3];
            const int sa = side[size_t(a)], sb = side[size_t(b)];
            // The ends lie strictly on opposite sides. With sides (1, -1, -1) the edges 0-1 and
            // 2-0 cross and edge 1-2 does not, which gives the two cut points of a segment.
            if (sa != 0 && sb != 0 && sa != sb) {
                const P3D pa = vertexArray->getP3D(a), pb = vertexArray->getP3D(b);
                LineSegment3D seg(pa, pb);
                P3D hit;
                const int st = plane.intersect(seg, hit);
                // The sides already say that this edge crosses, so a point is needed even when the
                // intersection answers 0 or 3; the midpoint then stands in.
                cut[crossings++] = (st == 0 || st == 3) ? midPoint(pa, pb) : hit;
            } else if (sa == 0 && sb == 0) {
                ++inPlane;
                if (firstInPlane < 0) firstInPlane = k;
                // Two edges in the plane cover all three corners, so the whole triangle lies in it
                // and the third edge need not be looked at.
                if (inPlane == 2) break;
            }
        }
        // Either two cut points make the segment, or a single edge in the plane is the segment
        // itself: sides (0, 0, 1) give the edge from corner 0 to corner 1.
        if (crossings == 2 || (crossings == 0 && inPlane == 1)) {
            P3D p0 = cut[0], p1 = cut[1];
            if (crossings != 2) {
                p0 = vertexArray->getP3D(v[firstInPlane]);
                p1 = vertexArray->getP3D(v[(firstInPlane + 1) % 3]);
            }
            // Taken before the vertices are added, so it is the index of the first new one: with 4
            // vertices present the segment uses 4 and 5.
            const int base = va->getNumVertices();
            va->AddVert(p0);
            va->AddVert(p1);
            MeshEl* seg = out->newMeshElN(2);
            seg->setVertex(0, base);
            seg->setVertex(1, base + 1);
            out->elementList().append(seg);
        } else if (inPlane >= 2) {
            const int base = va->getNumVertices();
            for (int k = 0; k < 3; ++k) va->AddVert(vertexArray->getP3D(v[k]));
            out->elementList().append(out->newMeshEl3(base, base + 1, base + 2));
        }
    }
    // Each piece brought its own vertices; merging them lets segments of adjacent triangles share
    // end points and so connect.
    out->mergeIdenticalVertices(0);
    return out;
}

// ---------------------------------------------------------------- build from polygons

int Mesh3D::buildFromPolys(Poly* const* polys, int n, int resolution) {
    delete vertexArray;
    vertexArray = nullptr;
    clear();
    elementList().count = 0;
    // The inverted infinite limits let the first point set both corners: after (1, 2, 3) alone, lo
    // and hi are both (1, 2, 3).
    P3D lo(HUGE_VAL, HUGE_VAL, HUGE_VAL), hi(-HUGE_VAL, -HUGE_VAL, -HUGE_VAL);
    for (int i = 0; i < n; ++i) {
        if (!polys || !polys[i]) continue;
        for (int k = 0; k < polys[i]->getNumVertices(); ++k) {
            const P3D p = polys[i]->getP3D(k);
            lo = minP3D(lo, p);
            hi = maxP3D(hi, p);
        }
    }
    PointGrid grid(lo, hi, resolution);
    std::vector<int> idx;
    for (int i = 0; i < n; ++i) {
        if (!polys || !polys[i]) continue;
        const int m = polys[i]->getNumVertices();
        idx.assign(size_t(m), -1);
        bool ok = true;
        for (int k = 0; k < m && ok; ++k) {
            const P3D p = polys[i]->getP3D(k);
            // The grid answers an index for the point, and these indices become the element's
            // vertex numbers; a negative one means the point was refused.
            idx[size_t(k)] = grid.addNewPoint(p);
            if (idx[size_t(k)] < 0) {
                KexError(4, "Mesh3D::buildFromPolys()",
                         "Point (%g, %g, %g) of polygon %d not taken, polygon skipped", p.x, p.y, p.z, i);
                ok = false;
            }
        }
        // The element is made only once all corners have an index, so a refused point never leaves
        // a half-filled element. Points of that polygon taken earlier are not withdrawn from the
        // grid.
        if (!ok) continue;
        MeshEl* el = newMeshElN(m);
        for (int k = 0; k < m; ++k) el->setVertex(k, idx[size_t(k)]);
        elementList().append(el);
    }
    const PointerArray pts = grid.points();
    vertexArray = new GrVertexArray(pts.count, GRV_NORMAL, 3);
    // The grid's point order must be kept, because the elements already refer to these positions.
    // The array has room for normals, but none are computed here.
    for (int i = 0; i < pts.count; ++i) vertexArray->setP3D(i, *static_cast<const P3D*>(pts.get(i)));
    return 1;
}

// ---------------------------------------------------------------- normals and orientation

void Mesh3D::calcMeshElMormals(int sign) {
    if (!vertexArray) return;
    const int nv = vertexArray->getNumVertices();
    // Contributions are summed per vertex first and scaled to unit length at the end, which gives
    // smooth normals across adjoining elements.
    std::vector<V3D> acc(size_t(nv), V3D(0.0, 0.0, 0.0));
    const int n = elements.count;
    for (int i = 0; i < n; ++i) {
        const MeshEl* el = PolygonalMesh::element(i);
        if (!el) continue;
        const int m = el->vertexCount();
        if (m < 3) {
            KexError(0, "Mesh3D::calcMeshElMormals", "Not a Polygon");
            continue;
        }
        if (m > 4) continue;
        const int a = el->getVertex(0), b = el->getVertex(1), c = el->getVertex(2);
        if (a < 0 || a >= nv || b < 0 || b >= nv || c < 0 || c >= nv) continue;
        const P3D p0 = vertexArray->getP3D(a), p1 = vertexArray->getP3D(b), p2 = vertexArray->getP3D(c);
        // Deliberately not normalised: its length is twice the triangle's area, so larger faces
        // weigh more. Legs of 2 and 3 at a right angle give length 6 for an area of 3.
        const V3D normal = (p1 - p0).cross(p2 - p0);
        acc[size_t(a)] = acc[size_t(a)] + normal;
        acc[size_t(b)] = acc[size_t(b)] + normal;
        acc[size_t(c)] = acc[size_t(c)] + normal;
    }
    // The array needs room for normals before setNormal is called below; the other mode bits are
    // kept.
    if (!(vertexArray->getMode() & GRV_NORMAL)) vertexArray->changeMode(vertexArray->getMode() | GRV_NORMAL);
    for (int i = 0; i < nv; ++i) {
        const V3D& v = acc[size_t(i)];
        const double len = v.length();
        // A vertex with no contributions, or with ones that cancel out, gets a zero normal instead
        // of a division by zero.
        const V3D unit = len > 0.0 ? v * (1.0 / len) : V3D(0.0, 0.0, 0.0);
        // A sign of 1 keeps the direction given by the corner order and -1 flips it; other values
        // would also change the length.
        vertexArray->setNormal(i, unit * double(sign));
    }
}

int Mesh3D::checkOrientation(int flag) const {
    bool printed = false;
    const int n = elements.count;
    for (int i = 0; i < n; ++i) {
        const MeshEl* el = PolygonalMesh::element(i);
        if (!el || el->deleted) continue;
        const int m = el->vertexCount();
        for (int k = 0; k < m; ++k) {
            const MeshEl* nb = el->neighbourElement(k);
            // Edges on the rim have no neighbour, or only a border element, and cannot be
            // inconsistent.
            if (!nb || nb->isBorder) continue;
            const int ne = el->neighbourEdge(k);
            const int nm = nb->vertexCount();
            if (nm < 1) continue;
            const int b = el->getVertex(k), c = el->getVertex((k + 1) % m);
            const int d = nb->getVertex(ne), f = nb->getVertex((ne + 1) % nm);
            bool report;
            if (!flag)
                report = !(d == c && f == b);
            else
                report = el->orientation == nb->orientation && b != c;
            if (!report) continue;
            std::cerr << "Inconsistent orientation found between Mesh-Element ";
            char line[64];
            std::snprintf(line, sizeof line, " ( %d, %d ) \n", b, c);
            std::cerr << line;
            std::snprintf(line, sizeof line, " and Mesh-Element %d \n", d);
            std::cerr << line;
            printed = true;
        }
    }
    // Failure is -1, not 0, so the result must be compared rather than tested for non-zero.
    return printed ? -1 : 1;
}
