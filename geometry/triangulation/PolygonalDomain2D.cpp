/*
 * Keeps the loops of a polygonal region, validates them, tests points against them and lays
 * regular points over the area. A loop is created unset by addLoop and filled by the setters,
 * which pass through writeEntry so that the loop and its reversed border element change together.
 * Corner positions live in the vertex array, and the loops hold indices into it. checkLoops must
 * succeed before inside and outside mean anything; it records this in the mesh's orientation,
 * which contains consults. The grid functions turn indices into positions, let domainalg do the
 * geometry and return new arrays that the caller owns.
 */
#include "geometry/triangulation/PolygonalDomain2D.h"

#include "geometry/core/KexError.h"
#include "geometry/meshes/GrVertexArray.h"
#include "geometry/triangulation/DomainAlgorithms.h"

#include <cmath>
#include <vector>

namespace {

const char* const kTriangulateWhere = "PolygonalDomain2D::triangulate()";

// Neighbour j of a loop of n entries refers to this edge of its border.
int borderEdgeOf(int j, int n)
{
    // With n = 4, loop edges 0, 1, 2, 3 map to border edges 2, 1, 0, 3. Loop edge 0 joins entries
    // 0 and 1, which are border entries 3 and 2, so border edge 2 is the same segment. n must not
    // be 0; the callers ensure it by looping over j < n.
    return ((2 * n - 2 - j) % n + n) % n;
}

}  // namespace

PolygonalDomain2D::PolygonalDomain2D() = default;

PolygonalDomain2D::PolygonalDomain2D(const Mesh2D& mesh) : Mesh2D(mesh) {}

PolygonalDomain2D::PolygonalDomain2D(const PolygonalDomain2D& other) : Mesh2D(other) {}

PolygonalDomain2D::PolygonalDomain2D(const Mesh2D& a, const Mesh2D& b) : Mesh2D(a)
{
    if (!append(b))
        return;
    // Rebuild the loops from the border elements.
    for (int i = 0; i < elements.count; ++i)
        deleteMeshEl(static_cast<MeshEl*>(elements.items[i]));
    // The old loops are freed by now, so the list is emptied before the new ones are appended.
    elements.count = 0;
    for (int i = 0; i < borderElements.count; ++i) {
        MeshEl* border = static_cast<MeshEl*>(borderElements.items[i]);
        if (!border)
            continue;
        const int n = border->vertexCount();
        MeshEl* loop = newMeshElN(n);
        if (!loop)
            continue;
        // Reversing the border order gives back the loop order: with n = 3, border entries (7, 5,
        // 4) become the loop (4, 5, 7).
        for (int j = 0; j < n; ++j)
            loop->setVertex(j, border->getVertex(n - 1 - j));
        for (int j = 0; j < n; ++j)
            loop->linkNeighbour(j, EdgeRef(borderEdgeOf(j, n), border, 0));
        elements.append(loop);
    }
}

PolygonalDomain2D& PolygonalDomain2D::operator=(const PolygonalDomain2D& other)
{
    Mesh2D::operator=(other);
    return *this;
}

PolygonalDomain2D::~PolygonalDomain2D() = default;

Mesh* PolygonalDomain2D::newMesh() const
{
    return new PolygonalDomain2D();
}

// ---------------------------------------------------------------- loops

int PolygonalDomain2D::addLoop(int n)
{
    if (n < 0)
        n = 0;
    // Both elements are made and checked before either is listed, so a failure leaves the two
    // lists as they were and loop i stays paired with border i.
    MeshEl* loop = newMeshElN(n);
    MeshEl* border = newMeshElN(n);
    if (!loop || !border || loop->vertexCount() != n || border->vertexCount() != n) {
        KexError(7, "PolygonalDomain2D::addLoop()", "Out of memory");
        deleteMeshEl(loop);
        deleteMeshEl(border);
        return -1;
    }
    border->isBorder = 1;
    for (int j = 0; j < n; ++j) {
        loop->setVertex(j, -1);
        border->setVertex(j, -1);
    }
    for (int j = 0; j < n; ++j)
        loop->linkNeighbour(j, EdgeRef(borderEdgeOf(j, n), border, 0));
    elements.append(loop);
    borderElements.append(border);
    return elements.count - 1;
}

int PolygonalDomain2D::loopSize(int i) const
{
    const MeshEl* loop = loopElement(i);
    return loop ? loop->vertexCount() : 0;
}

// The loop must exist, since el is used unchecked. The setters ensure that by testing the position
// against loopSize, which is 0 for a missing loop and so rejects every position.
void PolygonalDomain2D::writeEntry(int loop, int position, int vertex)
{
    MeshEl* el = loopElement(loop);
    const int n = el->vertexCount();
    el->setVertex(position, vertex);
    if (MeshEl* border = loopBorder(loop))
        border->setVertex(n - 1 - position, vertex);
}

int PolygonalDomain2D::loopVertex(int loop, int j) const
{
    const MeshEl* el = loopElement(loop);
    if (!el || j < 0 || j >= el->vertexCount())
        return -1;
    return el->getVertex(j);
}

int PolygonalDomain2D::setLoopPoint(int loop, int position, const P2D& p)
{
    if (position < 0 || position >= loopSize(loop))
        return 0;
    if (!vertexArray)
        vertexArray = new GrVertexArray(0, 0, 2);
    const int v = loopVertex(loop, position);
    // An index of -1, or one past the array, means that the entry has no vertex yet, so one is
    // appended and the entry is pointed at it. Otherwise the vertex itself moves, and with it
    // every other entry that refers to the same index.
    if (v < 0 || v >= vertexArray->getNumVertices()) {
        vertexArray->AddVert(p);
        writeEntry(loop, position, vertexArray->getNumVertices() - 1);
    } else {
        vertexArray->setP2D(v, p);
    }
    return 1;
}

int PolygonalDomain2D::setLoopGrVertex(int loop, int position, const GrVertex& vertex)
{
    if (position < 0 || position >= loopSize(loop))
        return 0;
    if (!vertexArray)
        vertexArray = new GrVertexArray(0, vertex.getMode(), 2);
    const int v = loopVertex(loop, position);
    if (v < 0 || v >= vertexArray->getNumVertices()) {
        vertexArray->addGrVertex(vertex);
        writeEntry(loop, position, vertexArray->getNumVertices() - 1);
    } else {
        vertexArray->setVertex(v, vertex);
    }
    return 1;
}

int PolygonalDomain2D::setLoopVertex(int loop, int position, int vertex)
{
    if (position < 0 || position >= loopSize(loop) || vertex < 0)
        return 0;
    writeEntry(loop, position, vertex);
    return 1;
}

P2D PolygonalDomain2D::getLoopPoint(int loop, int j) const
{
    const int v = loopVertex(loop, j);
    return v < 0 ? P2D(0.0, 0.0) : getVertex(v);
}

GrVertex PolygonalDomain2D::getLoopGrVertex(int loop, int j) const
{
    const int v = loopVertex(loop, j);
    if (v < 0 || !vertexArray || v >= vertexArray->getNumVertices())
        return GrVertex();
    return vertexArray->getVertex(v);
}

Polygon2D* PolygonalDomain2D::getPolygon(int loop) const
{
    const int n = loopSize(loop);
    if (!loopElement(loop))
        return nullptr;
    // All entries are checked before the polygon is allocated, so the error return has nothing to
    // free.
    for (int j = 0; j < n; ++j) {
        const int v = loopVertex(loop, j);
        if (v < 0 || v >= vertexCount()) {
            KexError(4, "PolygonalDomain2D::getPolygon()", "Loop not correctly set");
            return nullptr;
        }
    }
    Polygon2D* polygon = new Polygon2D(n, 0);
    for (int j = 0; j < n; ++j)
        polygon->setGrVertex(j, vertexArray->getVertex(loopVertex(loop, j)));
    return polygon;
}

bool PolygonalDomain2D::loopPoints(std::vector<std::vector<P2D>>& out, bool border) const
{
    const int count = border ? borderElements.count : elements.count;
    const int nv = vertexCount();
    // One list per element, in element order, so out[i] belongs to loop i. On a false return the
    // lists are only partly filled and must not be used.
    out.assign(static_cast<size_t>(count), {});
    for (int i = 0; i < count; ++i) {
        const MeshEl* el = border ? borderElement(i) : element(i);
        if (!el)
            return false;
        const int n = el->vertexCount();
        for (int j = 0; j < n; ++j) {
            const int v = el->getVertex(j);
            if (v < 0 || v >= nv)
                return false;
            out[i].push_back(getVertex(v));
        }
    }
    return true;
}

// An empty domain fails without a report. The element orientations are written as the loops pass,
// but the domain's own orientation is set only after the last loop has passed, so a failed check
// does not mark the domain as valid.
int PolygonalDomain2D::checkLoops()
{
    if (elements.count == 0)
        return 0;
    const int nv = vertexCount();
    for (int i = 0; i < elements.count; ++i) {
        MeshEl* el = loopElement(i);
        const int n = el ? el->vertexCount() : 0;
        domainalg::PointLoop points;
        bool set = el != nullptr;
        for (int j = 0; j < n && set; ++j) {
            const int v = el->getVertex(j);
            set = v >= 0 && v < nv;
            if (set)
                points.push_back(getVertex(v));
        }
        if (!set) {
            KexError(4, kTriangulateWhere, "Loop %d not correctly set", i);
            return 0;
        }
        // The sum is positive for a counter-clockwise loop and negative for a clockwise one. A sum
        // of exactly 0 passes both as outer loop and as hole.
        const double sum = domainalg::shoelace(points);
        if (i == 0) {
            if (sum < 0.0) {
                KexError(4, kTriangulateWhere, "Loop 0 not ccw !");
                return 0;
            }
            el->orientation = 2;
        } else {
            if (sum > 0.0) {
                KexError(4, kTriangulateWhere, "Loop %d not cw !", i);
                return 0;
            }
            el->orientation = 1;
        }
    }
    orientation = 2;
    return 1;
}

int PolygonalDomain2D::contains(const P2D& p)
{
    // The check runs only while the orientation is still 0; once it has succeeded, later calls go
    // straight to the point tests.
    if (orientation == 0 && !checkLoops())
        return 0;
    const int outer = elementContains(p, loopElement(0));
    if (outer != 1)
        return outer;
    // Inside a hole is outside the domain. With an outer square from 0 to 10 and a hole from 4 to
    // 6, the point (5, 5) gives 1 for the outer loop and 1 for the hole, hence 0, while (4, 5)
    // lies on the hole's edge and gives 2.
    for (int i = 1; i < elements.count; ++i) {
        const int hole = elementContains(p, loopElement(i));
        if (hole == 2)
            return 2;
        if (hole == 1)
            return 0;
    }
    return 1;
}

// ---------------------------------------------------------------- grid meshing

GrVertexArray* PolygonalDomain2D::gridPointsInside(double spacing, const BBox2D& box, int nx, int ny, double ox,
                                                   double oy)
{
    // Two points per axis are the minimum, because the steps below divide by nx - 1 and ny - 1.
    if (nx < 2 || ny < 2)
        return nullptr;
    std::vector<domainalg::PointLoop> loops;
    if (!loopPoints(loops, false))
        return nullptr;
    domainalg::GridScan grid;
    grid.nx = nx;
    grid.ny = ny;
    grid.x0 = box.min.x + ox;
    grid.y0 = box.min.y + oy;
    grid.sx = box.width() / (nx - 1);
    grid.sy = box.height() / (ny - 1);
    if (!domainalg::scanGrid(grid, loops, spacing))
        return nullptr;
    GrVertexArray* points = nullptr;
    for (int i = 0; i < nx; ++i)
        for (int k = 0; k < ny; ++k) {
            const int idx = grid.index(i, k);
            // A point is taken only when the scan puts it inside the domain (parity 2) and also
            // keeps it with regard to the spacing.
            if (grid.parity[idx] != 2 || grid.keep[idx] != 1)
                continue;
            if (!points)
                points = new GrVertexArray(0, 0, 2);
            points->AddVert(grid.point(i, k));
        }
    return points;
}

GrVertexArray* PolygonalDomain2D::getGridPoints(double spacing, int lattice)
{
    // The negated comparison also turns away NaN. A negative spacing gets past this line and is
    // dealt with further down.
    if (!(std::fabs(spacing) >= 1e-6))
        return nullptr;
    const double c = spacing - 1e-6;
    const BBox2D box = getBoundingBox();
    const double width = box.width();
    const double height = box.height();
    if (!(width >= 1e-6) || !(height >= 1e-6))
        return nullptr;
    // For lattice 1 the rows of one grid lie 1.732 steps apart, and a second grid shifted by half
    // a cell fills the gaps. A 10 by 10 box with spacing 1 gives 11 columns and 7 rows, steps of 1
    // and 1.667, and about 0.97 between a point and its shifted neighbours.
    const double r = lattice == 1 ? c * 1.732050808 : c;
    const double columns = width / c + 0.5;
    const double rows = height / r + 0.5;
    // A negative spacing, or a grid whose point indices leave the int range,
    // gives no points.
    if (!(columns >= 0.0) || !(rows >= 0.0) || (columns + 1.0) * (rows + 1.0) > 2147483647.0)
        return nullptr;
    const int nx = static_cast<int>(columns) + 1;
    const int ny = static_cast<int>(rows) + 1;
    // The steps are stretched so that the grid ends exactly on the box. The test on nx keeps a
    // single column from dividing by zero.
    const double sx = nx > 2 ? width / (nx - 1) : width;
    const double sy = ny > 2 ? height / (ny - 1) : height;
    GrVertexArray* first = gridPointsInside(sx, box, nx, ny, 0.0, 0.0);
    if (lattice != 1)
        return first;
    GrVertexArray* second = gridPointsInside(sx, box, nx, ny, sx / 2.0, sy / 2.0);
    if (!second)
        return first;
    if (!first)
        return second;
    for (int i = 0; i < second->getNumVertices(); ++i)
        first->addVertex(*second, i);
    delete second;
    return first;
}

GrVertexArray* PolygonalDomain2D::getBorderPoints(double spacing)
{
    GrVertexArray* points = new GrVertexArray(0, 0, 2);
    std::vector<domainalg::PointLoop> loops;
    const int nv = vertexCount();
    for (int i = 0; i < borderElements.count; ++i) {
        const MeshEl* el = borderElement(i);
        // Missing or incomplete loops are skipped here, not treated as a failure, so the result
        // may be an empty array.
        if (!el)
            continue;
        domainalg::PointLoop loop;
        bool set = true;
        for (int j = 0; j < el->vertexCount() && set; ++j) {
            const int v = el->getVertex(j);
            set = v >= 0 && v < nv;
            if (set)
                loop.push_back(getVertex(v));
        }
        if (set)
            loops.push_back(loop);
    }
    for (const P2D& p : domainalg::subdivisionPoints(loops, spacing))
        points->AddVert(p);
    return points;
}
