// The domain file: a mesh file whose vertices are curves (the curve block)
// and whose elements are loops of curve indices. A domain that reads soundly
// is written back.
#include "fuzz/support/Fuzz.h"

#include "geometry/curves/Domain1D.h"
#include "geometry/curves/Knots1D.h"
#include "geometry/curves/ParamCurve2D.h"
#include "geometry/curves/VertexCurve2D.h"
#include "geometry/meshes/Mesh3D.h"
#include "geometry/triangulation/Domain2D.h"
#include "geometry/triangulation/TriangleMesh2D.h"

#include <cstdio>
#include <stdexcept>

namespace {

void seedDomain(fuzz::SeedSet& seeds, Domain2D& domain, const std::string& name) {
    const std::string path = seeds.scratch(name);
    if (!domain.write(path.c_str(), 0, "seed"))
        throw std::runtime_error("cannot write the seed domain " + name);
    seeds.addFile(name, path);
}

// Sets the loop entry and drops the creator's hold on the curve.
void setCurve(Domain2D& domain, int loop, int position, ParamCurve2D* curve) {
    if (domain.setLoopCurve(loop, position, curve) != 1)
        throw std::runtime_error("a seed curve does not join its loop");
    RefCounter_release(curve);
}

// Loops that are there (dead entries are neither written nor read).
int liveLoops(const Domain2D& domain) {
    int n = 0;
    for (int i = 0; i < domain.loopCount(); ++i)
        n += domain.element(i) && !domain.element(i)->deleted ? 1 : 0;
    return n;
}

}  // namespace

GLIDORA_FUZZ_SEEDS(seeds) {
    Domain2D holed;
    const P2D outer[4] = {P2D(0, 0), P2D(4, 0), P2D(4, 4), P2D(0, 4)};
    const P2D hole[4] = {P2D(1, 1), P2D(1, 2), P2D(2, 2), P2D(2, 1)};
    const int a = holed.addLoop(4);
    const int b = holed.addLoop(4);
    for (int j = 0; j < 4; ++j) {
        holed.setLoopLine(a, j, outer[j], outer[(j + 1) % 4]);
        holed.setLoopLine(b, j, hole[j], hole[(j + 1) % 4]);
    }
    seedDomain(seeds, holed, "square_with_hole.mesh");

    Domain2D disc;
    setCurve(disc, disc.addLoop(1), 0, new Circle2D(1.0, 2.0, 0.5));
    seedDomain(seeds, disc, "disc.mesh");

    Domain2D arch;
    auto* d = new Domain1D(0, 1);
    auto* k = new Knots1D(6);
    const double knots[6] = {0, 0, 0, 1, 1, 1};
    for (int i = 0; i < 6; ++i) k->setKnot(i, knots[i]);
    auto* p = new Polygon3D(3, 1);
    p->setVertex(0, P3D(0, 0, 1));
    p->setVertex(1, P3D(1, 1, 1));
    p->setVertex(2, P3D(2, 0, 1));
    auto* spline = new BSplineCurve2D(d, k, p, 0);
    RefCounter_release(d);
    RefCounter_release(k);
    RefCounter_release(p);
    const int loop = arch.addLoop(2);
    setCurve(arch, loop, 0, spline);
    setCurve(arch, loop, 1, new ParamLine2D(P2D(2, 0), P2D(0, 0)));
    seedDomain(seeds, arch, "arch.mesh");

    TriangleMesh2D triangles(P2D(0, 0), P2D(2, 1), 2, 2, 2);
    Domain2D polylines(triangles);
    seedDomain(seeds, polylines, "polylines.mesh");
}

GLIDORA_FUZZ_TARGET(data, size) {
    const std::string path = fuzz::writeInput("input.mesh", data, size);
    Domain2D domain;
    if (domain.read(path.c_str()) != MESH_READ_OK) return;
    domain.getBoundingBox();
    // What the kit wrote, it reads back: the same curves and loops.
    const std::string output = fuzz::scratchDir() + "/output.mesh";
    Domain2D again;
    if (domain.write(output.c_str(), 0) &&
        (again.read(output.c_str()) != MESH_READ_OK || again.vertexCount() != domain.vertexCount() ||
         liveLoops(again) != liveLoops(domain))) {
        std::fprintf(stderr, "written domain reads back with %d of %d curves, %d of %d loops\n",
                     again.vertexCount(), domain.vertexCount(), liveLoops(again), liveLoops(domain));
        __builtin_trap();
    }
}
