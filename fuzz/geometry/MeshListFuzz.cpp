// The mesh-list file: several meshes of any class in one file, each read by
// the class its header names. A list that reads soundly is written back.
#include "fuzz/support/Fuzz.h"

#include "geometry/meshes/GrVertexArray.h"
#include "geometry/meshes/Mesh2D.h"
#include "geometry/meshes/Mesh3D.h"
#include "geometry/meshes/Mesh4D.h"
#include "geometry/meshes/MeshList.h"
#include "geometry/meshes/ProjTexMesh.h"

#include <cstdio>
#include <stdexcept>

namespace {

Polygon2D* triangle(double dx, int open) {
    auto* p = new Polygon2D(3, open);
    p->setVertex(0, P2D(dx, 0));
    p->setVertex(1, P2D(dx + 1, 0));
    p->setVertex(2, P2D(dx, 1));
    return p;
}

// The list takes the mesh over: the creator's own hold is dropped.
void give(MeshList& list, Mesh* mesh) {
    list.append(mesh);
    RefCounter_release(mesh);
}

}  // namespace

GLIDORA_FUZZ_SEEDS(seeds) {
    MeshList list;
    give(list, triangle(0, 0));
    give(list, triangle(5, 1));
    Polygon2D* square = triangle(0, 0);
    give(list, new Mesh3D(*square));
    delete square;
    give(list, new RectangleMesh3D(P3D(0, 0, 0), P3D(2, 1, 0), 3, 2, 1));
    auto* p4 = new Polygon4D(2, 1);
    p4->setVertex(1, P4D(1, 2, 3, 4));
    give(list, p4);
    auto* tex = new ProjTexMesh();
    tex->setVertexArray(new GrVertexArray(2, 0, 3));
    tex->createTexCoordList(-1);
    TexCoordRecord record;
    record.picNo = 9;
    tex->addTexCoordToVertex(1, record);
    give(list, tex);

    for (int binary = 0; binary < 2; ++binary) {
        const std::string name = binary ? "mixed.bin.mesh" : "mixed.txt.mesh";
        const std::string path = seeds.scratch(name);
        if (list.write(path.c_str(), binary, "seed") != 1)
            throw std::runtime_error("cannot write the seed mesh list");
        seeds.addFile(name, path);
    }
    MeshList single;
    give(single, triangle(2, 0));
    const std::string path = seeds.scratch("single.mesh");
    if (single.write(path.c_str(), 0) != 1) throw std::runtime_error("cannot write the seed mesh list");
    seeds.addFile("single.mesh", path);
}

GLIDORA_FUZZ_TARGET(data, size) {
    const std::string path = fuzz::writeInput("input.mesh", data, size);
    MeshList list;
    if (list.read(path.c_str()) != 0 || list.count == 0) return;
    // What the kit wrote, it reads back: as many meshes.
    const std::string output = fuzz::scratchDir() + "/output.mesh";
    MeshList again;
    if (list.write(output.c_str(), int(size & 1)) == 1 &&
        (again.read(output.c_str()) != 0 || again.count != list.count)) {
        std::fprintf(stderr, "written mesh list reads back with %d of %d meshes\n", again.count, list.count);
        __builtin_trap();
    }
}
