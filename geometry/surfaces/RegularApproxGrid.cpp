/*
 * Approximates values sampled on a regular grid by a triangle mesh, and finds for a given triangle
 * the sample that fits worst. The constructors validate the grid and set up the samples, and
 * initialize derives the value format and the box from them. initializeAdapMesh must have stored a
 * start triangulation before getMax returns anything but 0. getMax loads one triangle into shared
 * members, walks the samples it covers and passes them to evaluate, which keeps the best
 * candidates; scanEdges can add points where mesh edges cross grid lines. Since this state lives
 * in the object, one object can handle only one triangle at a time.
 */
#include "geometry/surfaces/RegularApproxGrid.h"

#include "geometry/core/KexError.h"
#include "geometry/meshes/GrVertexArray.h"
#include "geometry/meshes/MeshElement.h"
#include "geometry/triangulation/ConstrDelMesh2D.h"
#include "geometry/triangulation/Domain2D.h"
#include "geometry/triangulation/TriangleMesh2D.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <new>

namespace {

const char* const kCtor = "RegularApproxGrid::RegularApproxGrid";

// int(x) for finite x within the int range, else the nearer bound.
int toInt(double x) {
    // Not a number compares unequal to itself and gives 0. The range tests must come before the
    // cast, which is undefined for values an int cannot hold. The cast drops the fraction toward
    // zero, so both 0.9 and -0.9 give 0.
    if (!(x == x)) return 0;
    if (x >= double(INT_MAX)) return INT_MAX;
    if (x <= double(INT_MIN)) return INT_MIN;
    return static_cast<int>(x);
}

}  // namespace

// A negative record count skips the count test, for the constructor that allocates the array
// itself. The product is formed in long long, so 50000 x 50000 is rejected instead of overflowing;
// after that test nx * ny fits an int, and later code relies on it.
bool RegularApproxGrid::checkGrid(int nx, int ny, double cu, double cv, int records, const char* where) {
    if (nx < 2 || ny < 2 || static_cast<long long>(nx) * ny > INT_MAX) {
        KexError(4, where, "Grid of %d x %d samples cannot be approximated", nx, ny);
        return false;
    }
    // Written as a negated comparison so that not-a-number sizes fail too.
    if (!(cu > 0.0) || !(cv > 0.0) || !std::isfinite(cu) || !std::isfinite(cv)) {
        KexError(4, where, "Cell size %g x %g is not positive", cu, cv);
        return false;
    }
    if (records >= 0 && records < nx * ny) {
        KexError(4, where, "%d samples given for a grid of %d x %d", records, nx, ny);
        return false;
    }
    return true;
}

// Uses the caller's sample array and domain directly, without copying the array. A null array
// counts as 0 records and so fails the check; samples is then not set from the argument, but
// initialize still runs.
RegularApproxGrid::RegularApproxGrid(int nx, int ny, double cu, double cv, const P2D& o, GrVertexArray* s,
                                     Domain2D* d)
    : lastColumn(nx - 1), lastRow(ny - 1), origin(o), du(cu), dv(cv), cellOrigin(o) {
    domain = d;
    if (checkGrid(nx, ny, cu, cv, s ? s->getNumVertices() : 0, kCtor)) samples = s;
    initialize();
}

RegularApproxGrid::RegularApproxGrid(int nx, int ny, double cu, double cv, const P2D& o,
                                     const GrVertexArray* s)
    : lastColumn(nx - 1), lastRow(ny - 1), origin(o), du(cu), dv(cv), cellOrigin(o) {
    ownsSamplesAndDomain = 1;
    if (checkGrid(nx, ny, cu, cv, s ? s->getNumVertices() : 0, kCtor)) {
        samples = new (std::nothrow) GrVertexArray(*s, s->getMode() | GRV_EXTRA);
        if (!samples)
            KexError(7, kCtor, "Out of memory");
        else
            for (int i = 0; i < samples->getNumVertices(); ++i) samples->setExtra(i, 1);
        domain = new (std::nothrow) RectangleDomain2D(o, P2D(o.x + (nx - 1) * cu, o.y + (ny - 1) * cv));
    }
    initialize();
}

// Builds the grid from scattered vertices whose texture coordinates are their column and row. The
// domain passed in is released by the destructor, so the caller hands over its reference.
RegularApproxGrid::RegularApproxGrid(int nx, int ny, const GrVertexArray* vertices, Domain2D* d)
    : lastColumn(nx - 1), lastRow(ny - 1), origin(0.0, 0.0), cellOrigin(0.0, 0.0) {
    ownsSamplesAndDomain = 1;
    domain = d;
    if (!vertices || !(vertices->getMode() & GRV_TEXTURE)) {
        KexError(4, kCtor, "no UV-chanal for constructor");
    } else if (checkGrid(nx, ny, 1.0, 1.0, -1, kCtor)) {
        const int mode = vertices->getMode() | GRV_EXTRA;
        // Sample (s, t) is record s + nx t: the array holds the whole grid.
        samples = new (std::nothrow) GrVertexArray(nx * ny, mode, vertices->getDimension());
        if (!samples) KexError(7, kCtor, "Out of memory");
        int outside = 0;
        for (int i = 0; samples && i < vertices->getNumVertices(); ++i) {
            const P2D st = vertices->getTexCoord(i);
            const int s = toInt(st.x), t = toInt(st.y);
            // Vertices off the grid are counted and skipped, which gives one summary error instead
            // of one per vertex.
            if (s < 0 || s >= nx || t < 0 || t >= ny) {
                ++outside;
                continue;
            }
            GrVertex v(vertices->getVertex(i), mode, vertices->getDimension());
            // Marks the record as filled; getMax and sampleActive pass over records whose extra is
            // 0.
            v.setExtra(1);
            // With nx = 5, texture coordinates (3, 2) go to record 5 * 2 + 3 = 13.
            samples->setVertex(toInt(nx * st.y + st.x), v);
        }
        if (outside) KexError(4, kCtor, "%d vertices lie outside the grid of %d x %d", outside, nx, ny);
    }
    initialize();
}

RegularApproxGrid::~RegularApproxGrid() {
    if (ownsSamplesAndDomain) {
        delete samples;
        // The domain is reference counted and may have other holders, so it is released rather
        // than deleted outright like the samples.
        RefCounter_releaseAndDelete(domain);
        domain = nullptr;
    }
}

void RegularApproxGrid::initialize() {
    if (samples) {
        valueDimension = samples->getDimension();
        valueMode = samples->getMode() | GRV_EXTRA;
    }
    // The box spans the outermost samples, so it is lastColumn cells wide, one fewer than the
    // samples in a row.
    gridBox = BBox2D(origin, P2D(origin.x + lastColumn * du, origin.y + lastRow * dv));
}

void RegularApproxGrid::initializeAdapMesh() {
    static const char* where = "RegularApproxGrid::initializeAdapMesh";
    if (!samples || !domain) {
        KexError(4, where, "Grid without samples or domain");
        return;
    }
    Mesh2D* mesh = nullptr;
    RectangleDomain2D* rect = dynamic_cast<RectangleDomain2D*>(domain);
    // Only a rectangle can be cut into a requested number of columns and rows; other domains, and
    // requests of at most 2 x 2, use the domain's own net.
    if ((initialColumns > 2 || initialRows > 2) && rect)
        mesh = rect->triangulate(initialColumns, initialRows);
    else
        mesh = domain->getNet(0.0);
    if (!mesh) KexError(4, where, "The domain gives no start triangulation");
    triangulation = mesh;
}

// Does no range check: column and row must lie on the grid. Records are stored row by row,
// lastColumn + 1 to a row.
GrVertex RegularApproxGrid::sample(int c, int r) const {
    return samples ? samples->getVertex(c + r * (lastColumn + 1)) : GrVertex();
}

bool RegularApproxGrid::sampleActive(int c, int r) const {
    return samples && c >= 0 && c <= lastColumn && r >= 0 && r <= lastRow &&
           samples->getExtra(c + r * (lastColumn + 1)) != 0;
}

// Bilinear interpolation: blends along u on two neighbouring rows, then blends the two results
// along v. For s = 2.25 and t = 1.5 it mixes columns 2 and 3 by 0.25 on rows 1 and 2, then takes
// the two rows half and half.
GrVertex RegularApproxGrid::getVertex(double u, double v) {
    if (!samples) return GrVertex();
    const double s = (u - origin.x) / du;
    const double t = (v - origin.y) / dv;
    const int c = std::clamp(toInt(s), 0, lastColumn);
    const int r = std::clamp(toInt(t), 0, lastRow);
    // On the last column or row the neighbour is the sample itself, which keeps the reads inside
    // the array.
    const int c1 = c + 1 <= lastColumn ? c + 1 : c;
    const int r1 = r + 1 <= lastRow ? r + 1 : r;
    // Fractions outside 0..1 (points off the grid) give the nearer sample.
    const double fs = std::isfinite(s) ? s - c : 0.0;
    const double ft = std::isfinite(t) ? t - r : 0.0;
    const GrVertex a = AffinComb(sample(c, r), fs, sample(c1, r));
    const GrVertex b = AffinComb(sample(c, r1), fs, sample(c1, r1));
    return AffinComb(a, ft, b);
}

// Changes the error measure once, when the triangulation has exactly switchCount vertices; setting
// the count to -1 disarms it. Both getError and evaluate call this first, so the error they
// compute already uses the new mode.
void RegularApproxGrid::applyErrorSwitch() {
    if (switchCount >= 0 && triangulation && triangulation->getVertexArray() &&
        triangulation->getVertexArray()->getNumVertices() == switchCount) {
        errorMode = switchMode;
        switchCount = -1;
    }
}

double RegularApproxGrid::getError(const P2D& point, const GrVertex& value) {
    applyErrorSwitch();
    if (debugFlag && debugMesh.getVertexArray()) debugMesh.getVertexArray()->AddVert(point);
    return ApproxStruct::getError(point, value);
}

// Measures the error of value w at p against the current triangle and updates the candidates.
// currentTriangle and currentElement must already be set by getMax.
void RegularApproxGrid::evaluate(const P2D& p, const GrVertex& w) {
    applyErrorSwitch();
    const V3D b = currentTriangle.Bary(p);
    const double e = errorAt(b, w);
    found = 1;
    if (debugFlag && debugMesh.getVertexArray()) debugMesh.getVertexArray()->AddVert(p);
    // Errors up to 1e-6 count as a perfect fit, and the negated test also drops not a number.
    // found is already set by then, so it means that a point was tested, not that a candidate
    // exists.
    if (!(e > 1e-6)) return;
    TriangleMesh2D* tm = dynamic_cast<TriangleMesh2D*>(triangulation);
    auto conflicts = [&]() { return tm ? tm->getCavitySize(p, currentElement) : 0; };
    if (e > bestError + 1e-6) {
        bestError = e;
        bestPosition = p;
        bestValue = w;
        bestCount = conflicts();
    } else if (std::fabs(e - bestError) <= 1e-6) {
        // Among equal errors the point with the smaller cavity in the triangulation wins. A size
        // of 0, which is also the answer for other mesh types, never replaces a candidate.
        const int k = conflicts();
        if (k >= 1 && k < bestCount) {
            bestError = e;
            bestPosition = p;
            bestValue = w;
            bestCount = k;
        }
    }
    const double f = secondaryFactor;
    if (f >= 0.0) {
        // The secondary candidate trades error for a smaller cavity. With f = 0.1 and secondError
        // 1.0, an error of 1.2 replaces it at once, 1.05 or 0.95 only with a smaller cavity, and
        // 0.8 not at all. The accepted error can therefore be below the largest one.
        if (e > (f + 1.0) * secondError) {
            secondError = e;
            secondPosition = p;
            secondValue = w;
            secondCount = conflicts();
        } else if (secondError > 0.0 && std::fabs(e - secondError) / secondError <= f) {
            const int k = conflicts();
            if (k > 0 && k < secondCount) {
                secondError = e;
                secondPosition = p;
                secondValue = w;
                secondCount = k;
            }
        }
    }
}

// Tests the points where the mesh edge from a to b crosses grid lines. The value there is
// interpolated linearly between the two samples next to it on that line. Both must be active.
void RegularApproxGrid::scanEdge(const P2D& a, const P2D& b) {
    const double limit = 0.999999;
    const double ex = b.x - a.x, ey = b.y - a.y;
    // Crossings with the column lines x = origin.x + k du.
    if (std::fabs(ex) > 1e-12) {
        const double k0 = (a.x - origin.x) / du, k1 = (b.x - origin.x) / du;
        // Whole line numbers between the two ends, cut to the grid: an edge running from 1.3 to
        // 3.8 crosses columns 2 and 3.
        const int lo = std::max(0, toInt(std::ceil(std::min(k0, k1))));
        const int hi = std::min(lastColumn, toInt(std::floor(std::max(k0, k1))));
        for (int k = lo; k <= hi; ++k) {
            const double s = (origin.x + k * du - a.x) / ex;
            // Crossings at the ends of the edge are skipped, because those are mesh vertices.
            if (!(s > 1e-6 && s < limit)) continue;
            const P2D p(origin.x + k * du, a.y + s * ey);
            const double t = (p.y - origin.y) / dv;
            const int r = toInt(std::floor(t));
            const double frac = t - r;
            // A fraction near 0 or 1 means that the crossing falls on a sample, so there is
            // nothing to interpolate.
            if (r < 0 || r + 1 > lastRow || !(frac > 1e-6 && frac < limit)) continue;
            if (!sampleActive(k, r) || !sampleActive(k, r + 1)) continue;
            V3D bary;
            if (currentBary(p, bary)) evaluate(p, AffinComb(sample(k, r), frac, sample(k, r + 1)));
        }
    }
    // Crossings with the row lines y = origin.y + m dv.
    if (std::fabs(ey) > 1e-12) {
        const double m0 = (a.y - origin.y) / dv, m1 = (b.y - origin.y) / dv;
        const int lo = std::max(0, toInt(std::ceil(std::min(m0, m1))));
        const int hi = std::min(lastRow, toInt(std::floor(std::max(m0, m1))));
        for (int m = lo; m <= hi; ++m) {
            const double s = (origin.y + m * dv - a.y) / ey;
            if (!(s > 1e-6 && s < limit)) continue;
            const P2D p(a.x + s * ex, origin.y + m * dv);
            const double t = (p.x - origin.x) / du;
            const int c = toInt(std::floor(t));
            const double frac = t - c;
            if (c < 0 || c + 1 > lastColumn || !(frac > 1e-6 && frac < limit)) continue;
            if (!sampleActive(c, m) || !sampleActive(c + 1, m)) continue;
            V3D bary;
            if (currentBary(p, bary)) evaluate(p, AffinComb(sample(c, m), frac, sample(c + 1, m)));
        }
    }
}

void RegularApproxGrid::scanEdges(MeshEl* t) {
    for (int k = 0; k < 3; ++k) {
        const EdgeRef n = t->getNeighbour(k);
        // One neighbour flagged as border is enough to leave out all three edges of the triangle.
        if (n.elem && n.elem->isBorder == 1) return;
    }
    const P2D corner[3] = {currentTriangle.v0, currentTriangle.v1, currentTriangle.v2};
    for (int k = 0; k < 3; ++k) {
        const P2D& a = corner[k];
        const P2D& b = corner[(k + 1) % 3];
        // Without a domain every corner counts as inside. An edge with both ends outside is
        // skipped; otherwise the scan starts from an inside end.
        const bool aIn = !domain || domain->contains(a);
        const bool bIn = !domain || domain->contains(b);
        if (aIn)
            scanEdge(a, b);
        else if (bIn)
            scanEdge(b, a);
    }
}

// Returns the error of the chosen point of triangle t and writes its position and value. Use these
// two only when the result is above 0. The corner indices go to vertices, which may be null, as
// soon as the triangle is loaded.
double RegularApproxGrid::getMax(MeshEl* t, P2D& position, GrVertex& value, int vertices[3]) {
    if (!t || !triangulation || !values || !samples) return 0.0;
    currentElement = t;
    P2D p[3];
    P3D w[3];
    for (int k = 0; k < 3; ++k) {
        const int i = t->getVertex(k);
        if (vertices) vertices[k] = i;
        p[k] = triangulation->getVertex(i);
        w[k] = values->getP3D(i);
        cornerValues[k] = values->getVertex(i);
    }
    currentTriangle.set(p[0], p[1], p[2]);
    currentValueTriangle.set(w[0], w[1], w[2]);

    // Corners rounded to the grid.
    int cx[3], cy[3];
    for (int k = 0; k < 3; ++k) {
        // Adding 0.5 before truncation rounds to the nearest sample, so 2.6 becomes 3; corners off
        // the grid are pulled to its rim.
        cx[k] = std::clamp(toInt((p[k].x - origin.x) / du + 0.5), 0, lastColumn);
        cy[k] = std::clamp(toInt((p[k].y - origin.y) / dv + 0.5), 0, lastRow);
        cornerCells[2 * k] = cx[k];
        cornerCells[2 * k + 1] = cy[k];
    }
    // The first corner on the lowest row, the three counter-clockwise.
    int first = 0;
    for (int k = 1; k < 3; ++k)
        if (cy[k] < cy[first]) first = k;
    int x[3] = {cx[first], cx[(first + 1) % 3], cx[(first + 2) % 3]};
    int y[3] = {cy[first], cy[(first + 1) % 3], cy[(first + 2) % 3]};
    const long long cross = static_cast<long long>(x[2] - x[0]) * (y[1] - y[0]) -
                            static_cast<long long>(x[1] - x[0]) * (y[2] - y[0]);
    // A positive cross product means clockwise order. The coverage test below needs
    // counter-clockwise corners, so the last two are swapped; corner 0 stays the lowest, which
    // scanBox[2] relies on.
    if (cross > 0) {
        std::swap(x[1], x[2]);
        std::swap(y[1], y[2]);
    }
    scanBox[0] = std::min({x[0], x[1], x[2]});
    scanBox[1] = std::max({x[0], x[1], x[2]});
    scanBox[2] = y[0];
    scanBox[3] = std::max({y[0], y[1], y[2]});

    // Candidates must start afresh for each triangle, or a larger error from an earlier one would
    // win.
    bestError = 0.0;
    bestCount = 1000.0;
    secondError = 0.0;
    secondCount = 1000.0;
    found = 0;

    // Edge functions of the counter-clockwise integer triangle: a cell is
    // covered when it lies on the left of (or on) all three edges.
    auto edge = [&](int i, int j, int c, int r) {
        // For corners (0, 0), (4, 0), (0, 4), cell (1, 1) gives 4, 8 and 4 and is covered, while
        // (3, 3) gives -8 on the second edge and is not. A sample on an edge counts as covered, so
        // neighbouring triangles can both test it.
        return static_cast<long long>(x[j] - x[i]) * (r - y[i]) -
               static_cast<long long>(y[j] - y[i]) * (c - x[i]);
    };
    const int nx = lastColumn + 1;
    for (int r = scanBox[2]; r <= scanBox[3]; ++r) {
        for (int c = scanBox[0]; c <= scanBox[1]; ++c) {
            if (edge(0, 1, c, r) < 0 || edge(1, 2, c, r) < 0 || edge(2, 0, c, r) < 0) continue;
            if (samples->getExtra(c + r * nx) == 0) continue;
            evaluate(samplePosition(c, r), samples->getVertex(c + r * nx));
        }
    }
    if (edgeScan) scanEdges(t);
    if (!found) return 0.0;
    // With a secondary factor of 0 or more, the secondary candidate takes precedence over the
    // largest error.
    if (secondaryFactor >= 0.0 && secondError > 1e-6) {
        position = secondPosition;
        value = secondValue;
        return secondError;
    }
    position = bestPosition;
    value = bestValue;
    return bestError;
}

// Splits each grid cell along the diagonal from its lower-left to its upper-right corner, so 5 x 4
// samples give 4 * 3 * 2 = 24 triangles. Without samples the list is empty, and inactive samples
// are not left out.
PointerArray* RegularApproxGrid::getTriangles() {
    PointerArray* list = new (std::nothrow) PointerArray();
    if (!list) {
        KexError(7, "RegularApproxGrid::getTriangles", "Out of memory");
        return nullptr;
    }
    list->growStep = 300;
    if (!samples) return list;
    for (int r = 0; r < lastRow; ++r) {
        for (int m = 0; m < lastColumn; ++m) {
            const int cells[4][2] = {{m, r}, {m + 1, r}, {m, r + 1}, {m + 1, r + 1}};
            P2D pos[4];
            GrVertex val[4];
            for (int k = 0; k < 4; ++k) {
                pos[k] = P2D(cellOrigin.x + cells[k][0] * du, cellOrigin.y + cells[k][1] * dv);
                val[k] = sample(cells[k][0], cells[k][1]);
            }
            ApproxTriangle* a =
                new (std::nothrow) ApproxTriangle(pos[0], pos[1], pos[3], val[0], val[1], val[3]);
            ApproxTriangle* b =
                new (std::nothrow) ApproxTriangle(pos[0], pos[3], pos[2], val[0], val[3], val[2]);
            // When either half fails, both are dropped, so the partial list returned holds only
            // whole cells.
            if (!a || !b) {
                delete a;
                delete b;
                KexError(7, "RegularApproxGrid::getTriangles", "Out of memory");
                return list;
            }
            list->append(a);
            list->append(b);
        }
    }
    return list;
}
