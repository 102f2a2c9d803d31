// Meshing, parameter steps, the regular sample grid, the bounding box and
// the contour lines of ParamSurface. Everything works in the parameter plane
// and evaluates the surface through its virtual point and derivative
// functions.

#include "geometry/core/BBox2D.h"
#include "geometry/core/KexError.h"
#include "geometry/core/PointerArray.h"
#include "geometry/curves/ParamCurve2D.h"
#include "geometry/meshes/GrVertex.h"
#include "geometry/meshes/GrVertexArray.h"
#include "geometry/meshes/Mesh1D.h"
#include "geometry/meshes/Mesh2D.h"
#include "geometry/meshes/MeshElement.h"
#include "geometry/surfaces/CurveOnSurface.h"
#include "geometry/surfaces/ParamSurface.h"
#include "geometry/triangulation/ConstrDelMesh2D.h"
#include "geometry/triangulation/Domain2D.h"
#include "geometry/triangulation/PolygonalDomain2D.h"

#include <cmath>
#include <iostream>
#include <vector>

namespace {

// The parameter box over which the step and the grid are measured: the
// parameter mesh's, else the domain's. False when there is neither.
bool parameterBox(const Mesh2D* mesh, Domain2D* domain, BBox2D& box) {
    if (mesh && mesh->vertexCount() > 0) {
        box = mesh->getBoundingBox();
        return true;
    }
    if (domain) {
        domain->getBoundingBox(box);
        // A box whose minimum exceeds its maximum is empty and counts as no box.
        return box.min.x <= box.max.x && box.min.y <= box.max.y;
    }
    return false;
}

// Solves the linear interpolation bound tol = step^2 (uu + 2 uv + vv) / 8 for the step. With tol =
// 0.01 and all three derivatives 1 this is sqrt(0.08 / 4), about 0.141. All derivatives 0 give an
// infinite step, which cellCount turns into one cell.
double stepFor(double tol, double uu, double uv, double vv) {
    return std::sqrt(8.0 * tol / (2.0 * uv + uu + vv));
}

// Cells along an axis of the given length for the step: at least one (a
// flat surface has an infinite step, a short side rounds to none).
int cellCount(double length, double step) {
    // Rounds to the nearest count: length 1 and step 0.3 give floor(3.83) = 3.
    const double n = std::floor(length / step + 0.5);
    // Written as a negated comparison so that NaN, as from 0 / 0, also ends up as one cell. The
    // upper limit is applied before the conversion because a huge or infinite double does not fit
    // an int.
    if (!(n >= 1.0)) return 1;
    if (n > double(kMaxSurfaceGridCells)) return kMaxSurfaceGridCells;
    return int(n);
}

}  // namespace

// ---------------------------------------------------------------- parameter step

void ParamSurface::getParamStep(double& maxUU, double& maxUV, double& maxVV, double tol, double& step) {
    tol = surfaceTolerance(tol);
    BBox2D box;
    if (!parameterBox(paramMesh, domain, box)) {
        KexError(4, "ParamSurface::getParamStep", "Parameters not set");
        maxUU = maxUV = maxVV = 0.0;
        step = 0.0;
        return;
    }
    const double w = std::fabs(box.max.x - box.min.x);
    const double h = std::fabs(box.max.y - box.min.y);
    // The incoming maxima have two uses: they set the density of the probing grid and, if given,
    // limit the result. This has to be recorded before the next line replaces missing values by
    // 50; maxUU alone decides for all three.
    const bool capped = maxUU > 1e-6;
    if (maxUU < 1e-6) maxUU = maxUV = maxVV = 50.0;
    // With the default of 50 and tol = 0.01 the probing step is sqrt(0.08 / 200) = 0.02, so a side
    // of length 1 is probed with 50 cells.
    const double s0 = stepFor(tol, maxUU, maxUV, maxVV);
    const int nu = cellCount(w, s0);
    const int nv = cellCount(h, s0);
    double uu = 0.0, uv = 0.0, vv = 0.0;
    for (int i = 0; i <= nv; ++i) {
        for (int j = 0; j <= nu; ++j) {
            const P2D p(box.min.x + j * w / nu, box.min.y + i * h / nv);
            // If no probe point lies in the domain the maxima stay 0 and the resulting step is
            // infinite.
            if (!isInDomain(p)) continue;
            uu = std::fmax(uu, getuuDerivation(p.x, p.y).length());
            uv = std::fmax(uv, getuvDerivation(p.x, p.y).length());
            vv = std::fmax(vv, getvvDerivation(p.x, p.y).length());
        }
    }
    // Limiting the measured values keeps a few extreme derivatives from driving the step below the
    // probing step s0.
    if (capped) {
        if (uu > maxUU) uu = maxUU;
        if (uv > maxUV) uv = maxUV;
        if (vv > maxVV) vv = maxVV;
    }
    maxUU = uu;
    maxUV = uv;
    maxVV = vv;
    step = stepFor(tol, uu, uv, vv);
}

// ---------------------------------------------------------------- adaptive border net

PolygonalDomain2D* ParamSurface::getAdapBorderNet(double tol) {
    if (!domain) return nullptr;
    tol = surfaceTolerance(tol);
    PolygonalDomain2D* result = new PolygonalDomain2D();
    GrVertexArray* vertices = new GrVertexArray(0, GRV_ALPHA | GRV_EXTRA, 2);
    int n = 0;
    int c = 0;
    for (int l = 0; l < domain->elementCount(); ++l) {
        const MeshEl* loop = domain->element(l);
        if (!loop) continue;
        const int entries = loop->vertexCount();
        bool set = true;
        // An entry of -1 marks a border curve that is not set. One such entry rejects the whole
        // loop, as its border would have a gap.
        for (int k = 0; k < entries; ++k)
            if (loop->getVertex(k) == -1) set = false;
        if (!set) {
            KexError(4, "ParamSurface::getAdapBorderNet()", "Domain loop not correctly set");
            continue;
        }
        // Numbers the accepted loops from 1; the number is stored with each vertex of the loop. A
        // loop discarded further down still uses up its number.
        ++c;
        const int first = n;
        for (int k = 0; k < entries; ++k) {
            ParamCurve2D* curve = domain->borderVertex(l, k);
            if (!curve) continue;
            CurveOnSurface* onSurface = createCurveOnSurface(curve);
            // The tolerance applies to the curve as it runs on the surface. The parameters found
            // there are then evaluated on the plane curve, so the border gets its points where the
            // surface needs them.
            Polygon1D* params = onSurface->getApproxPolygon(tol);
            Polygon2D* points = params ? curve->getNet(*params) : nullptr;
            const int count = points ? points->vertexCount() : 0;
            // The last point of each curve is left out because the next curve, or the loop's first
            // one, starts there. Two curves of 5 points each thus give 8 vertices.
            for (int i = 0; i + 1 < count; ++i) {
                const float alpha = params->getVertexArray()->getAlpha(i);
                vertices->addVertex(P3D(points->getVertex(i).x, points->getVertex(i).y, 0.0), V3D(), P2D(),
                                    RGBAColor(), alpha, 0.0f, c);
                ++n;
            }
            delete points;
            delete params;
            delete onSurface;
        }
        // A single closed curve needs four points (the last repeats the
        // first) to enclose anything.
        if (entries == 1 && n - first < 3) {
            while (n > first) vertices->remVertex(--n);
            continue;
        }
        if (n == first) continue;
        const int index = result->addLoop(n - first);
        for (int k = 0; k < n - first; ++k) result->setLoopVertex(index, k, first + k);
    }
    if (n == 0) {
        delete vertices;
        delete result;
        return nullptr;
    }
    GrVertexArray* previous = result->getVertexArray();
    result->setVertexArray(vertices);
    if (previous != vertices) RefCounter_releaseAndDelete(previous);
    // The domain keeps the net as its border net and the caller gets it too, hence the added
    // reference; the caller has to release its own.
    RefCounter_addRef(result);
    domain->setBorderNet(result);
    return result;
}

// ---------------------------------------------------------------- regular grid

GrVertexArray* ParamSurface::getRegularGrid(int& nx, int& ny, double& du, double& dv, double corner[2],
                                            double tol, double cap) {
    tol = surfaceTolerance(tol);
    BBox2D box;
    if (!parameterBox(paramMesh, domain, box)) {
        KexError(4, "ParamSurface::getRegularGrid", "Parameters not set");
        nx = ny = 0;
        du = dv = 0.0;
        corner[0] = corner[1] = 0.0;
        return nullptr;
    }
    corner[0] = box.min.x;
    corner[1] = box.min.y;
    const double w = box.max.x - box.min.x;
    const double h = box.max.y - box.min.y;
    // The same cap goes in for all three derivatives and the measured values come back in its
    // place. A cap below 1e-6 means no limit.
    double uu = cap, uv = cap, vv = cap, unused = 0.0;
    getParamStep(uu, uv, vv, tol, unused);
    const double s = stepFor(tol, uu, uv, vv);
    // The factor sqrt(2) makes the diagonal of a square cell, not its side, about as long as the
    // step. With w = 1 and s = 0.1 this gives floor(14.64) = 14 cells.
    nx = cellCount(std::sqrt(2.0) * w, s);
    ny = cellCount(std::sqrt(2.0) * h, s);
    du = w / nx;
    dv = h / ny;
    std::cerr << "xanzahl: " << nx << "     yanzahl: " << ny << "   duu:" << uu << "   duv:" << uv
              << "   dvv:" << vv << std::endl;

    GrVertexArray* grid = new GrVertexArray((nx + 1) * (ny + 1), GRV_EXTRA, 3);
    // The surface keeps the new array in vertexArray and releases the one from the previous call.
    // The returned pointer is therefore borrowed.
    RefCounter_releaseAndDelete(vertexArray);
    vertexArray = grid;
    for (int i = 0; i <= ny; ++i) {
        for (int j = 0; j <= nx; ++j) {
            const P2D p(corner[0] + j * du, corner[1] + i * dv);
            // nx still counts cells here, so a row holds nx + 1 samples: with nx = 3, column 2 of
            // row 1 is record 6.
            const int index = j + i * (nx + 1);
            grid->setP3D(index, getPoint(p));
            // Samples outside the domain are evaluated as well, to keep the grid complete; the
            // extra value 0 takes them out of the approximation.
            grid->setExtra(index, isInDomain(p) ? 1 : 0);
        }
    }
    // From here on the counts mean samples, as RegularApproxGrid expects. The cell sizes and
    // record indices above depend on the cell counts, so this comes last.
    ++nx;
    ++ny;
    return grid;
}

// ---------------------------------------------------------------- bounding box

BBox3D& ParamSurface::getBBox(BBox3D& result) {
    result = BBox3D();
    if (!domain) return result;
    Mesh2D* net = domain->getNet(0.0);
    if (!net) return result;
    const int count = net->vertexCount();
    // The box encloses the surface points at the net's vertices only; parts of the surface that
    // bulge out between them can extend beyond it.
    for (int i = 0; i < count; ++i) result.add(getPoint(net->getVertex(i)));
    delete net;
    return result;
}

// ---------------------------------------------------------------- contour lines

namespace {

bool isTriangleMesh(const Mesh2D* mesh) {
    if (!mesh) return false;
    // Compares exact type names, so a mesh class with another name is refused even if it derives
    // from one of these.
    const C_Str name = mesh->typeInfo().name();
    return name == "TriangleMesh2D" || name == "DelaunayMesh2D" || name == "ConstrDelMesh2D";
}

}  // namespace

void ParamSurface::intersection(double start, PointerArray* out, double step, int count) {
    std::vector<double> levels;
    // Start 0, step 0.5 and count 3 give the levels 0, 0.5 and 1. A count of 0 or less leaves the
    // list empty and the other overload appends nothing.
    for (int i = 0; i < count; ++i) levels.push_back(start + i * step);
    intersection(levels.data(), int(levels.size()), out);
}

// Cuts each triangle of the parameter mesh with the planes z = level and appends one segment per
// cut triangle. The segments are in parameter coordinates and are neither joined nor ordered into
// lines. Each is a new P2D[2] that passes to the owner of the list.
void ParamSurface::intersection(const double* levels, int count, PointerArray* out) {
    if (!isTriangleMesh(paramMesh)) {
        std::cerr << " Kein Triangle Mesh in Flaeche 1 -- Abbruch in intersection \n";
        return;
    }
    if (!levels || count <= 0 || !out) return;
    std::vector<const MeshEl*> triangles;
    for (int i = 0; i < paramMesh->elementCount(); ++i) {
        const MeshEl* el = paramMesh->element(i);
        if (el && !el->deleted && !el->isBorder && el->vertexCount() == 3) triangles.push_back(el);
    }
    const int nv = paramMesh->vertexCount();
    // Surface points are computed once per mesh vertex and reused for all levels, since triangles
    // share their corners.
    std::vector<P2D> params(size_t(nv > 0 ? nv : 0));
    std::vector<P3D> points(params.size());
    for (int i = 0; i < nv; ++i) {
        params[size_t(i)] = paramMesh->getVertex(i);
        points[size_t(i)] = getPoint(params[size_t(i)]);
    }
    for (int li = 0; li < count; ++li) {
        const double level = levels[li];
        for (const MeshEl* el : triangles) {
            int idx[3];
            bool valid = true;
            for (int k = 0; k < 3; ++k) {
                idx[k] = el->getVertex(k);
                if (idx[k] < 0 || idx[k] >= nv) valid = false;
            }
            if (!valid) continue;
            float d[3];
            for (int k = 0; k < 3; ++k) d[k] = float(points[size_t(idx[k])].z - level);
            P2D crossing[2];
            int found = 0;
            for (int k = 0; k < 3 && found < 2; ++k) {
                const int k1 = (k + 1) % 3;
                // Only an edge whose ends lie strictly on opposite sides of the level is cut; an
                // end exactly on it makes the product 0.
                if (!(d[k] * d[k1] < 0.0f)) continue;
                const P3D& pa = points[size_t(idx[k])];
                const P3D& pb = points[size_t(idx[k1])];
                P2D a = params[size_t(idx[k])];
                P2D b = params[size_t(idx[k1])];
                float da = d[k];
                // First guess by linear interpolation: z from 1 to 3 and level 1.5 give t = 0.5 /
                // 2 = 0.25. The divisor is not 0, because the ends lie on different sides of the
                // level.
                const double t = std::fabs(da) / std::fabs(pb.z - pa.z);
                P2D m = a + (b - a) * t;
                // Bisection keeping the end whose level difference has the
                // sign of a's (zero counting with a non-positive side).
                auto replace = [&](const P2D& mid) {
                    const double dm = getPoint(mid).z - level;
                    const bool sameAsA = da <= 0.0f ? dm <= 0.0 : dm > 0.0;
                    if (sameAsA) {
                        a = mid;
                        da = float(dm);
                    } else {
                        b = mid;
                    }
                };
                replace(m);
                // The surface need not be linear along the edge, so the interval is halved until
                // it is at most 0.0001 long in the parameter plane. A length of 0.1 takes 10
                // halvings.
                while ((a - b).length() > 0.0001) {
                    m = a + (b - a) * 0.5;
                    replace(m);
                }
                crossing[found++] = m;
            }
            if (found == 2) {
                P2D* segment = new P2D[2];
                segment[0] = crossing[0];
                segment[1] = crossing[1];
                out->append(segment);
            }
        }
    }
}
