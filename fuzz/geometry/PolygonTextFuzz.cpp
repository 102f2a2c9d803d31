// The polygon texts of the 2D, 3D and 4D polygons (streams) and of the 1D
// polygon (a file). Every reader gets every input; a polygon that holds
// vertices afterwards is written back.
#include "fuzz/support/Fuzz.h"

#include "geometry/meshes/Mesh1D.h"
#include "geometry/meshes/Mesh2D.h"
#include "geometry/meshes/Mesh3D.h"
#include "geometry/meshes/Mesh4D.h"

#include <cstdio>
#include <sstream>
#include <stdexcept>

namespace {

template <class Polygon>
void seedText(fuzz::SeedSet& seeds, const Polygon& polygon, const std::string& name) {
    std::ostringstream os;
    if (polygon.write(os) != 1) throw std::runtime_error("cannot write the seed polygon " + name);
    seeds.add(name, os.str());
}

template <class Polygon>
void readAndWriteBack(std::string_view text) {
    std::istringstream is{std::string(text)};
    Polygon polygon(is);
    if (polygon.vertexCount() == 0) return;
    // What the kit wrote, it reads back with as many vertices.
    std::ostringstream os;
    if (polygon.write(os) != 1) return;
    std::istringstream back(os.str());
    Polygon again(back);
    if (again.vertexCount() != polygon.vertexCount()) {
        std::fprintf(stderr, "written polygon reads back with %d of %d vertices\n", again.vertexCount(),
                     polygon.vertexCount());
        __builtin_trap();
    }
}

}  // namespace

GLIDORA_FUZZ_SEEDS(seeds) {
    const double xy[][2] = {{0, 0}, {4.5, 0}, {4.5, 3.25}, {0, 3}};
    for (int open = 0; open < 2; ++open) {
        const std::string suffix = open ? "_open.txt" : "_closed.txt";
        Polygon2D p2(4, open);
        for (int i = 0; i < 4; ++i) p2.setVertex(i, xy[i][0], xy[i][1]);
        seedText(seeds, p2, "polygon2d" + suffix);
        Polygon3D p3(p2);
        p3.setVertex(2, P3D(4.5, 3.25, -1.5));
        seedText(seeds, p3, "polygon3d" + suffix);
        Polygon4D p4(3, open);
        p4.setVertex(0, P4D(0, 0, 0, 1));
        p4.setVertex(1, P4D(1, 2, 3, 4));
        p4.setVertex(2, P4D(-1, 0.5, 2, 0.25));
        seedText(seeds, p4, "polygon4d" + suffix);
    }
    // The 1D polygon file has a reader but no writer in the kit.
    seeds.add("polygon1d.txt", "POLYGON1D 3\n0 0.5\n1 1.25\n2 4\n");
}

GLIDORA_FUZZ_TARGET(data, size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    readAndWriteBack<Polygon2D>(text);
    readAndWriteBack<Polygon3D>(text);
    readAndWriteBack<Polygon4D>(text);
    Polygon1D p1(fuzz::writeInput("input.txt", text).c_str());
}
