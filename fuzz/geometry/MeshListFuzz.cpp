// The mesh-list file: several meshes of any class in one file, each read by
// the class its header names. A list that reads soundly is written back.
#include "fuzz/support/Fuzz.h"

#include "fuzz/geometry/SampleMeshes.h"
#include "geometry/meshes/MeshList.h"

#include <cstdio>
#include <stdexcept>

GLIDORA_FUZZ_SEEDS(seeds) {
    MeshList all;
    MeshList single;
    int n = 0;
    for (fuzz::SampleMesh& sample : fuzz::sampleMeshes()) {
        // The list holds the mesh from now on.
        Mesh* mesh = sample.mesh.release();
        (n++ == 3 ? single : all).append(mesh);
        RefCounter_release(mesh);
    }
    const struct {
        const char* name;
        const MeshList& list;
        int binary;
    } files[] = {{"all.txt.mesh", all, 0}, {"all.bin.mesh", all, 1}, {"single.txt.mesh", single, 0}};
    for (const auto& f : files) {
        const std::string path = seeds.scratch(f.name);
        if (f.list.write(path.c_str(), f.binary, "seed") != 1)
            throw std::runtime_error("cannot write the seed mesh list");
        seeds.addFile(f.name, path);
    }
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
