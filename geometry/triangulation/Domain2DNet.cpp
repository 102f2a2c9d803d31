// The triangulations of the 2D domains: the constrained Delaunay net of the
// approximated loops, the cached triangulation, and the rectangle grids.

#include "geometry/triangulation/Domain2D.h"

#include "geometry/core/KexError.h"
#include "geometry/core/Line2D.h"
#include "geometry/core/Tr2D.h"
#include "geometry/curves/ParamCurve2D.h"
#include "geometry/meshes/GrVertexArray.h"
#include "geometry/triangulation/ConstrDelMesh2D.h"
#include "geometry/triangulation/PolygonalDomain2D.h"
#include "geometry/triangulation/RectangleMesh2D.h"

#include <cmath>
#include <memory>

// Turns the loops of a domain into meshes. The general path samples the curves of each loop into
// points, inserts them into a constrained Delaunay mesh, forces the loop edges in and then removes
// what lies outside. The rectangle needs no sampling: its constructor builds four lines in one
// loop, and its grids come from two opposite corners read back from that loop. It also keeps a box
// for quick point tests, which has to move together with the curves. Returned meshes belong to the
// caller, while setTriangulation stores its copy in the domain.
ConstrDelMesh2D* Domain2D::getNet(double tolerance)
{
    GrVertexArray* points = new GrVertexArray(0, 0, 2);
    BBox2D box;
    PointerArray loops;
    std::vector<P2D> part;
    for (int i = 0; i < elements.count; ++i) {
        const MeshEl* loop = element(i);
        if (!loop)
            continue;
        // An unset loop is reported and left out; the remaining loops still go into the net.
        if (!loopIsSet(loop)) {
            KexError(4, "Domain::getNet()", "Domain loop not correctly set");
            continue;
        }
        std::vector<P2D> loopPoints;
        const int n = loop->vertexCount();
        if (n == 1) {
            curvePoints(curve(loop->getVertex(0)), tolerance, part);
            // The polygon of a closed curve repeats its start point at the end, so four points are
            // three distinct corners, the least that encloses an area.
            if (part.size() < 4)
                continue;
            loopPoints.assign(part.begin(), part.end() - 1);
        } else {
            for (int j = 0; j < n; ++j) {
                curvePoints(curve(loop->getVertex(j)), tolerance, part);
                // The last point is left out because the next curve starts there. A square of four
                // lines with two points each thus gives 4 points, not 8.
                if (part.size() > 1)
                    loopPoints.insert(loopPoints.end(), part.begin(), part.end() - 1);
            }
        }
        if (loopPoints.empty())
            continue;
        MeshElN* el = new MeshElN(static_cast<int>(loopPoints.size()));
        for (size_t k = 0; k < loopPoints.size(); ++k) {
            points->AddVert(loopPoints[k]);
            box.add(loopPoints[k]);
            // Loop entries are indices into the point array shared by all loops, so a second loop
            // continues the numbering of the first.
            el->setVertex(static_cast<int>(k), points->getNumVertices() - 1);
        }
        loops.append(el);
    }
    auto dropLoops = [&loops]() {
        for (int i = 0; i < loops.count; ++i)
            delete static_cast<MeshEl*>(loops.items[i]);
        loops.count = 0;
    };
    // Loops are appended only together with points, so there is none to free here.
    if (points->getNumVertices() == 0) {
        delete points;
        return nullptr;
    }
    ConstrDelMesh2D* mesh = new ConstrDelMesh2D();
    mesh->buildSearchGrid(box, 1);
    if (mesh->insert(*points) == 0) {
        delete mesh;
        delete points;
        dropLoops();
        return nullptr;
    }
    // The indices of the point array are used as vertex indices of the mesh, so insertion must
    // keep the numbering. The modulo closes the loop: for n = 4 the edges are 0-1, 1-2, 2-3 and
    // 3-0.
    for (int i = 0; i < loops.count; ++i) {
        const MeshEl* el = static_cast<const MeshEl*>(loops.items[i]);
        const int n = el->vertexCount();
        for (int k = 0; k < n; ++k)
            mesh->insertEdge(el->getVertex(k), el->getVertex((k + 1) % n), nullptr, nullptr, nullptr);
    }
    // Still reads the points and the loops, so both are freed only afterwards.
    mesh->removeOutsideTriangles(*points, loops, 0);
    delete points;
    dropLoops();
    return mesh;
}

int Domain2D::setTriangulation(const Mesh2D* mesh)
{
    const int n = mesh ? mesh->vertexCount() : 0;
    if (n < 3)
        return n;
    if (triangulation)
        RefCounter_releaseAndDelete(triangulation);
    triangulation = new ConstrDelMesh2D();  // orientation code 2
    // The vertex array is copied, so the cached mesh does not share it with the caller's mesh.
    triangulation->setVertexArray(new GrVertexArray(*mesh->getVertexArray()));
    triangulation->copyTopology(*mesh);
    triangulation->buildVertexElList();
    return triangulation->buildSearchGrid(1);
}

Mesh2D* Domain2D::getQuadMesh(double tolerance, double spacing, double maxAngle, double minAngle)
{
    std::unique_ptr<PolygonalDomain2D> polygon(getPolygon(tolerance));
    if (!polygon)
        return nullptr;
    return polygon->getQuadMesh(spacing, maxAngle, minAngle);
}

// ---------------------------------------------------------------- RectangleDomain2D

RectangleDomain2D::RectangleDomain2D() = default;

RectangleDomain2D::RectangleDomain2D(const P2D& a, const P2D& b)
{
    const P2D p(b.x, a.y);
    const P2D q(a.x, b.y);
    Line2D line;
    line.set(a, b);
    // p is the corner (b.x, a.y). When a and b agree in x or in y, p falls on a or b, the side is
    // 0 and the domain stays empty.
    const int side = line.isNull() ? 0 : line.side(p);
    if (side == 0) {
        KexError(4, "RectangleDomain::RectangleDomain()", "Cannot create rectangle domain, points are collinear!");
        return;
    }
    // Both orders run counter-clockwise, each for its own diagonal. With a = (0, 0), b = (4, 2)
    // the first goes (0, 0), (4, 0), (4, 2), (0, 2); with a = (0, 2), b = (4, 0) the second goes
    // (4, 2), (0, 2), (0, 0), (4, 0).
    if (side > 0) {
        curves.append(new ParamLine2D(a, p));
        curves.append(new ParamLine2D(p, b));
        curves.append(new ParamLine2D(b, q));
        curves.append(new ParamLine2D(q, a));
    } else {
        curves.append(new ParamLine2D(p, a));
        curves.append(new ParamLine2D(a, q));
        curves.append(new ParamLine2D(q, b));
        curves.append(new ParamLine2D(b, p));
    }
    MeshEl* loop = newMeshEl4(0, 1, 2, 3);
    MeshEl* border = newMeshEl4(3, 2, 1, 0);
    border->isBorder = 1;
    // The border lists the curves reversed, so edge j of the loop meets border edge (6 - j) % 4:
    // loop edge 0 (0-1) pairs with border edge 2 (1-0), loop edge 3 (3-0) with border edge 3
    // (0-3).
    for (int j = 0; j < 4; ++j)
        loop->linkNeighbour(j, EdgeRef((6 - j) % 4, border, 0));
    elements.append(loop);
    borderElements.append(border);
    rect = BBox2D(a, b);
}

RectangleDomain2D::RectangleDomain2D(const RectangleDomain2D& other) : Domain2D(other), rect(other.rect) {}

RectangleDomain2D& RectangleDomain2D::operator=(const RectangleDomain2D& other)
{
    Domain2D::operator=(other);
    rect = other.rect;
    return *this;
}

RectangleDomain2D::~RectangleDomain2D() = default;

Mesh* RectangleDomain2D::newMesh() const
{
    return new RectangleDomain2D();
}

void RectangleDomain2D::getBoundingBox(BBox2D& box) const
{
    box = rect;
}

void RectangleDomain2D::normalize(double ox, double oy, double scale)
{
    Domain2D::normalize(ox, oy, scale);
    // An empty box has min above max and is left as it is.
    if (rect.min.x <= rect.max.x)
        rect = BBox2D(P2D((rect.min.x - ox) / scale, (rect.min.y - oy) / scale),
                      P2D((rect.max.x - ox) / scale, (rect.max.y - oy) / scale));
}

// Entries 0 and 2 start at diagonally opposite corners in either order the constructor uses. Fails
// on an empty domain, which makes the grid methods return null.
bool RectangleDomain2D::corners(P2D& p, P2D& q) const
{
    const ParamCurve2D* a = borderVertex(0, 0);
    const ParamCurve2D* b = borderVertex(0, 2);
    if (!a || !b)
        return false;
    p = a->getStartPoint();
    q = b->getStartPoint();
    return true;
}

ConstrDelMesh2D* RectangleDomain2D::getNet(double)
{
    P2D p, q;
    if (!corners(p, q))
        return nullptr;
    // Two points per axis make a single cell; straight sides need no finer sampling.
    return new ConstrDelMesh2D(p, q, 2, 2, 2);
}

int RectangleDomain2D::contains(const P2D& p)
{
    if (!rect.contains(p))
        return 0;
    // The box only rejects early once a polygonal approximation is set; the general test then
    // decides.
    return polygonDomain ? Domain2D::contains(p) : 1;
}

int RectangleDomain2D::classifyTriangle(const P2D& a, const P2D& b, const P2D& c)
{
    // contains promises only non-zero for inside, so each answer is reduced to 1 before adding.
    const int inside = (contains(a) ? 1 : 0) + (contains(b) ? 1 : 0) + (contains(c) ? 1 : 0);
    if (inside > 0)
        return inside;
    P2D p, q;
    if (!corners(p, q))
        return -1;
    return BBox2D(p, q).isDisjoint(Tr2D(a, b, c)) ? -1 : 0;
}

void RectangleDomain2D::stepCounts(const P2D& p, const P2D& q, double step, int& nx, int& ny)
{
    // The results count points, not intervals: a side of 10 with step 2.5 gives 4 points, 3.33
    // apart. A step up to 1e-6 keeps the minimum of 2 by 2 and avoids dividing by zero.
    nx = ny = 2;
    if (step > 1e-6) {
        // Counts beyond the int range are clamped rather than converted.
        const double cx = std::fabs(q.x - p.x) / step;
        const double cy = std::fabs(q.y - p.y) / step;
        nx = cx > 2.0 ? (cx < 2147483647.0 ? static_cast<int>(cx) : 2147483647) : 2;
        ny = cy > 2.0 ? (cy < 2147483647.0 ? static_cast<int>(cy) : 2147483647) : 2;
    }
}

ConstrDelMesh2D* RectangleDomain2D::triangulate(int nx, int ny)
{
    P2D p, q;
    if (!corners(p, q))
        return nullptr;
    ConstrDelMesh2D* mesh = new ConstrDelMesh2D(p, q, nx, ny, 2);
    mesh->buildSearchGrid(1);
    return mesh;
}

ConstrDelMesh2D* RectangleDomain2D::triangulate(double step)
{
    P2D p, q;
    // Steps between -1e-6 and 0 pass as zero and give the 2 by 2 grid.
    if (step < -1e-6 || !corners(p, q))
        return nullptr;
    int nx, ny;
    stepCounts(p, q, step, nx, ny);
    return new ConstrDelMesh2D(p, q, nx, ny, 2);
}

RectangleMesh2D* RectangleDomain2D::getRectangleMesh(int nx, int ny)
{
    P2D p, q;
    if (!corners(p, q))
        return nullptr;
    return new RectangleMesh2D(p, q, nx, ny, 2);
}

RectangleMesh2D* RectangleDomain2D::getRectangleMesh(double step)
{
    P2D p, q;
    if (step < -1e-6 || !corners(p, q))
        return nullptr;
    int nx, ny;
    stepCounts(p, q, step, nx, ny);
    return new RectangleMesh2D(p, q, nx, ny, 2);
}
