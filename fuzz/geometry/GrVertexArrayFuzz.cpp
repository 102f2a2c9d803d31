// The vertex-array file (ascii and binary vertex blocks), read from a regular
// file and from a stream of unknown size; a sound array is written back.
#include "fuzz/support/Fuzz.h"

#include "geometry/meshes/GrVertexArray.h"

#include <cstdio>
#include <stdexcept>

namespace {

GrVertexArray sample(int mode, int dimension, int n) {
    GrVertexArray va(0, mode, dimension);
    for (int i = 0; i < n; ++i) {
        va.addVertex(P3D(0.5 * i, 1.25 - i, 3.0 + 0.125 * i), V3D(0, 0, 1), P2D(0.25 * i, 0.5),
                     RGBAColor(0.5f, 0.25f, 1.0f, 1.0f), 0.75f, 0.5f, i);
    }
    return va;
}

}  // namespace

GLIDORA_FUZZ_SEEDS(seeds) {
    struct Form {
        const char* name;
        int mode;
        int dimension;
        int count;
    } forms[] = {
        {"points3", 0, 3, 4},
        {"points2", 0, 2, 3},
        {"points4", 0, 4, 2},
        {"normal_texture", GRV_NORMAL | GRV_TEXTURE, 3, 3},
        {"color_alpha_extra", GRV_COLOR | GRV_ALPHA | GRV_EXTRA, 3, 2},
        {"intensity", GRV_INTENSITY, 2, 2},
        {"empty", 0, 3, 0},
    };
    for (const Form& f : forms) {
        for (int binary = 0; binary < 2; ++binary) {
            const std::string name = std::string(f.name) + (binary ? ".bin.gva" : ".txt.gva");
            const std::string path = seeds.scratch(name);
            if (!sample(f.mode, f.dimension, f.count).write(path.c_str(), binary, "seed"))
                throw std::runtime_error("GrVertexArray::write failed");
            seeds.addFile(name, path);
        }
    }
}

GLIDORA_FUZZ_TARGET(data, size) {
    const std::string path = fuzz::writeInput("input.gva", data, size);
    GrVertexArray va;
    if (va.read(path.c_str()) == GRVA_READ_OK) {
        // What the kit wrote, it reads back with the same layout and count.
        const std::string output = fuzz::scratchDir() + "/output.gva";
        GrVertexArray again;
        if (va.write(output.c_str(), int(size & 1)) &&
            (again.read(output.c_str()) != GRVA_READ_OK || again.getNumVertices() != va.getNumVertices() ||
             again.getDimension() != va.getDimension() || again.getMode() != va.getMode())) {
            std::fprintf(stderr, "written vertex array reads back with %d of %d vertices\n",
                         again.getNumVertices(), va.getNumVertices());
            __builtin_trap();
        }
    }

    // The same bytes through a stream whose size the reader cannot ask for.
    if (FILE* f = fmemopen(const_cast<uint8_t*>(data), size, "rb")) {
        GrVertexArray streamed;
        streamed.readBody(f);
        std::fclose(f);
    }
}
