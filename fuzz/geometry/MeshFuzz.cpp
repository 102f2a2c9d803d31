// The mesh file, read by the class its MESHTYPE line names (any class of the
// kit that reads mesh files, the domain aside: Domain2DFuzz). A mesh that
// reads soundly must hand out drawing indices within its vertices and be
// written back.
#include "fuzz/support/Fuzz.h"

#include "fuzz/geometry/SampleMeshes.h"

#include "geometry/meshes/GrVertexArray.h"
#include "geometry/meshes/Mesh1D.h"
#include "geometry/meshes/Mesh2D.h"
#include "geometry/meshes/Mesh3D.h"
#include "geometry/meshes/Mesh4D.h"
#include "geometry/meshes/ProjTexMesh.h"
#include "geometry/triangulation/ConstrDelMesh2D.h"
#include "geometry/triangulation/DelaunayMesh2D.h"
#include "geometry/triangulation/PolygonalDomain2D.h"
#include "geometry/triangulation/RectangleMesh2D.h"
#include "geometry/triangulation/TriangleMesh2D.h"

#include <cstdio>
#include <cstring>
#include <memory>
#include <stdexcept>

namespace {

struct Kind {
    const char* type;
    Mesh* (*make)();
};

const Kind kinds[] = {
    {"Mesh1D", []() -> Mesh* { return new Mesh1D(); }},
    {"Polygon1D", []() -> Mesh* { return new Polygon1D(); }},
    {"Mesh2D", []() -> Mesh* { return new Mesh2D(); }},
    {"Polygon2D", []() -> Mesh* { return new Polygon2D(0, 0); }},
    {"PolyLine2D", []() -> Mesh* { return new Polygon2D(0, 1); }},
    {"TriangleMesh2D", []() -> Mesh* { return new TriangleMesh2D(); }},
    {"DelaunayMesh2D", []() -> Mesh* { return new DelaunayMesh2D(); }},
    {"ConstrDelMesh2D", []() -> Mesh* { return new ConstrDelMesh2D(); }},
    {"PolygonalDomain2D", []() -> Mesh* { return new PolygonalDomain2D(); }},
    {"RectangleMesh2D", []() -> Mesh* { return new RectangleMesh2D(); }},
    {"Mesh3D", []() -> Mesh* { return new Mesh3D(); }},
    {"Polygon3D", []() -> Mesh* { return new Polygon3D(0, 0); }},
    {"PolyLine3D", []() -> Mesh* { return new Polygon3D(0, 1); }},
    {"RectangleMesh3D", []() -> Mesh* { return new RectangleMesh3D(); }},
    {"ProjTexMesh", []() -> Mesh* { return new ProjTexMesh(); }},
    {"Mesh4D", []() -> Mesh* { return new Mesh4D(); }},
    {"Polygon4D",
     []() -> Mesh* {
         auto* p = new Polygon4D();
         p->setOpen(false);
         return p;
     }},
    {"PolyLine4D", []() -> Mesh* { return new Polygon4D(); }},
};
constexpr size_t kindCount = sizeof kinds / sizeof kinds[0];

// The class the file names; for a name that is none of them, one chosen by
// the input's length, so that every reader also meets foreign files.
const Kind& kindFor(const std::string& path, size_t size) {
    if (FILE* f = std::fopen(path.c_str(), "rb")) {
        int dimension = 0;
        int binary = 0;
        C_Str type;
        const int header = Mesh::readHeader(f, dimension, binary, type);
        std::fclose(f);
        if (header == MESH_READ_OK)
            for (const Kind& k : kinds)
                if (type == k.type) return k;
    }
    return kinds[size % kindCount];
}

// Every index the display would draw from names a vertex of the mesh.
void checkDrawingIndices(Mesh& mesh) {
    int total = 0;
    int count = 0;
    std::unique_ptr<int[]> indices(mesh.getElementIndexArray(total, &count));
    const int vertices = mesh.vertexCount();
    if (indices && vertices > 0)
        for (int i = 0; i < total; ++i)
            if (indices[i] < -1 || indices[i] >= vertices) {
                std::fprintf(stderr, "drawing index %d of %d vertices\n", indices[i], vertices);
                __builtin_trap();
            }
    delete[] mesh.getPositionArray();
    delete[] mesh.getNormalArray();
    delete[] mesh.getColorArray();
    delete[] mesh.getTexCoordArray();
}

// Live elements and border elements (dead ones are neither written nor read).
int live(Mesh& mesh) {
    auto* p = dynamic_cast<PolygonalMesh*>(&mesh);
    if (!p) return 0;
    // A grid mesh without stored elements hands out each implicit triangle
    // as a new element its caller owns.
    auto* grid = dynamic_cast<RectangleMesh3D*>(&mesh);
    const bool owned = grid && grid->Mesh3D::elementCount() == 0;
    int n = 0;
    for (int i = 0; i < p->elementCount(); ++i) {
        MeshEl* e = p->element(i);
        n += e && !e->deleted ? 1 : 0;
        if (owned) delete e;
    }
    for (int i = 0; i < p->borderElementCount(); ++i)
        n += p->borderElement(i) && !p->borderElement(i)->deleted ? 1000000 : 0;
    return n;
}

void seedMesh(fuzz::SeedSet& seeds, Mesh& mesh, const char* name) {
    for (int binary = 0; binary < 2; ++binary) {
        const std::string file = std::string(name) + (binary ? ".bin.mesh" : ".txt.mesh");
        const std::string path = seeds.scratch(file);
        if (!mesh.write(path.c_str(), binary, "seed"))
            throw std::runtime_error(std::string("cannot write the seed mesh ") + name);
        seeds.addFile(file, path);
    }
}

}  // namespace

GLIDORA_FUZZ_SEEDS(seeds) {
    for (const fuzz::SampleMesh& sample : fuzz::sampleMeshes())
        seedMesh(seeds, *sample.mesh, sample.name.c_str());
    // Found here once: a grid whose file announces an element and gives
    // none read as no triangles, while what the writer made of it read back
    // as the four implicit ones.
    seeds.add("rectangle-grid-empty-element-list.txt.mesh",
              "MESH 3D ascii\nMESHTYPE RectangleMesh3D\nVERTICES 6\nVERTEXINFO\nVERTEXDIM 3\nVERTEXMODE 0\n"
              "0 0 0\n0 1 0\n1 0 0\n1 1 0\n2 0 0\n2 1 0\nENDVERTICES\nMESHELEMENTS 1\nENDMESHELEMENTS\n"
              "EXTENDEDINFO\nSIZEX 3\nSIZEY 2\nOFFSETx 0\nOFFSETy 0\nOFFSETz 0\nENDINFO\nENDMESH\n");
}

GLIDORA_FUZZ_TARGET(data, size) {
    const std::string path = fuzz::writeInput("input.mesh", data, size);
    const Kind& kind = kindFor(path, size);
    std::unique_ptr<Mesh> mesh(kind.make());
    if (mesh->read(path.c_str()) != MESH_READ_OK) return;
    checkDrawingIndices(*mesh);
    const std::string output = fuzz::scratchDir() + "/output.mesh";
    if (!mesh->write(output.c_str(), int(size & 1))) return;
    // What the kit wrote, it reads back: the same vertices and live elements.
    std::unique_ptr<Mesh> again(kind.make());
    const int r = again->read(output.c_str());
    if (r != MESH_READ_OK || again->vertexCount() != mesh->vertexCount() || live(*again) != live(*mesh)) {
        std::fprintf(stderr, "written %s reads back as %d: %d of %d vertices, %d of %d live elements\n",
                     kind.type, r, again->vertexCount(), mesh->vertexCount(), live(*again), live(*mesh));
        __builtin_trap();
    }
}
