/*
 * Builds a grid of four-cornered cells between two opposite corners p and q and wires the
 * neighbour links by index arithmetic instead of searching for shared edges. The constructor
 * depends on its order: vertices first, then cells row by row, then links between cells, and last
 * the border ring, which finds its cells by list position. Copying and joining go through Mesh2D,
 * and the result of append decides what a sum returns.
 */
#include "geometry/triangulation/RectangleMesh2D.h"

#include "geometry/core/KexError.h"
#include "geometry/core/Line2D.h"
#include "geometry/meshes/GrVertexArray.h"
#include "geometry/meshes/MeshElement.h"

#include <utility>

namespace {
// Both sides of a shared edge are set together, so a walk over neighbours can cross it either way.
inline void link(MeshEl* a, int i, MeshEl* b, int j) {
    a->setNeighbour(i, j, b, 0);
    b->setNeighbour(j, i, a, 0);
}
}  // namespace

RectangleMesh2D::RectangleMesh2D() = default;

RectangleMesh2D::RectangleMesh2D(const RectangleMesh2D& other) = default;

RectangleMesh2D::~RectangleMesh2D() = default;

RectangleMesh2D::RectangleMesh2D(const P2D& p, const P2D& q, int nx, int ny, int o) {
    orientation = o;
    if (nx < 2 || ny < 2) {
        KexError(4, "RectangleMesh2D::RectangleMesh2D", "Construction of RectangleMesh2D not possible");
        return;
    }
    P2D t(p.x, q.y), u(q.x, p.y);
    const int side = Line2D(p, q).side(t);
    // Swapping the two free corners mirrors the grid, so that the corner order L, L + ny, L + ny +
    // 1, L + 1 winds as code o asks.
    if ((side == 1 && o == 2) || (side == -1 && o == 1)) std::swap(t, u);
    vertexArray = new GrVertexArray(nx * ny, 0, 2);
    for (int i = 0; i < nx; ++i) {
        const double sg = static_cast<double>(i) / (nx - 1);
        const P2D w(sg * u.x + (1 - sg) * p.x, sg * u.y + (1 - sg) * p.y);
        const P2D z(sg * q.x + (1 - sg) * t.x, sg * q.y + (1 - sg) * t.y);
        for (int j = 0; j < ny; ++j) {
            const double tau = static_cast<double>(j) / (ny - 1);
            vertexArray->setP2D(i * ny + j, P2D(tau * z.x + (1 - tau) * w.x, tau * z.y + (1 - tau) * w.y));
        }
    }
    const int cy = ny - 1;
    PointerArray& list = elementList();
    list.growStep = (nx - 1) * cy;
    for (int i = 0; i + 1 < nx; ++i)
        for (int j = 0; j < cy; ++j) {
            // With ny = 3, cell (1, 0) has L = 3 and corners 3, 6, 7, 4; its edge 1 runs from 6 to
            // 7.
            const int L = i * ny + j;
            auto* e = new MeshEl4(L, L + ny, L + ny + 1, L + 1);
            e->orientation = o;
            list.append(e);
        }
    auto cell = [&](int i, int j) { return static_cast<MeshEl*>(list.items[i * cy + j]); };
    for (int i = 0; i + 1 < nx; ++i)
        for (int j = 0; j < cy; ++j) {
            if (i + 2 < nx) link(cell(i, j), 1, cell(i + 1, j), 3);
            if (j + 1 < cy) link(cell(i, j), 2, cell(i, j + 1), 0);
        }
    const int count = 2 * (nx + ny) - 4;
    auto* border = new MeshElN(count);
    border->isBorder = 1;
    // The ring runs against the cells' edges, so it carries the opposite code.
    border->orientation = o == 2 ? 1 : (o == 1 ? 2 : 0);
    int k = 0;
    for (int j = 0; j <= ny - 2; ++j, ++k) {  // (0, j) -> (0, j + 1): edge 3 of cell (0, j)
        border->setVertex(k, j);
        link(border, k, cell(0, j), 3);
    }
    for (int i = 0; i <= nx - 2; ++i, ++k) {  // (i, ny-1) -> (i+1, ny-1): edge 2 of cell (i, ny-2)
        border->setVertex(k, i * ny + ny - 1);
        link(border, k, cell(i, ny - 2), 2);
    }
    for (int j = ny - 1; j >= 1; --j, ++k) {  // (nx-1, j) -> (nx-1, j-1): edge 1 of cell (nx-2, j-1)
        border->setVertex(k, (nx - 1) * ny + j);
        link(border, k, cell(nx - 2, j - 1), 1);
    }
    for (int i = nx - 1; i >= 1; --i, ++k) {  // (i, 0) -> (i-1, 0): edge 0 of cell (i-1, 0)
        border->setVertex(k, i * ny);
        link(border, k, cell(i - 1, 0), 0);
    }
    borderList().append(border);
}

RectangleMesh2D& RectangleMesh2D::operator=(const RectangleMesh2D& other) {
    Mesh2D::operator=(other);
    return *this;
}

int RectangleMesh2D::operator+=(const RectangleMesh2D& other) { return append(other); }

RectangleMesh2D RectangleMesh2D::operator+(const RectangleMesh2D& other) const {
    RectangleMesh2D joined(*this);
    // When append answers 0, the sum is a fresh copy of the left operand, since joined may have
    // been touched.
    if (joined.append(other)) return joined;
    return RectangleMesh2D(*this);
}

Mesh* RectangleMesh2D::newMesh() const { return new RectangleMesh2D(); }
