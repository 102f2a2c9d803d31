#include "geometry/meshes/MeshSupport.h"

#include "geometry/core/KexError.h"
#include "geometry/core/PointerArray.h"
#include "geometry/meshes/PolygonalMesh.h"

#include <istream>

namespace {

// Puts `el` into slot 0 of the list, deleting what was there.
void replaceFirst(PolygonalMesh& mesh, PointerArray& list, MeshEl* el) {
    if (list.count > 0) {
        MeshEl* old = static_cast<MeshEl*>(list.get(0));
        list.items[0] = el;
        mesh.deleteMeshEl(old);
    } else {
        list.append(el);
    }
}

}  // namespace

void setPolygonPattern(PolygonalMesh& mesh, const int* w, int n) {
    if (n < 1) return;
    MeshEl* e = mesh.newMeshElN(n);
    MeshEl* b = mesh.newMeshElN(n);
    if (!e || !b) {
        mesh.deleteMeshEl(e);
        mesh.deleteMeshEl(b);
        KexError(7, "setPolygonPattern()", "Out of memory");
        return;
    }
    b->isBorder = 1;
    for (int k = 0; k < n; ++k) {
        e->setVertex(k, w[k]);
        b->setVertex(k, w[n - 1 - k]);
    }
    for (int k = 0; k < n; ++k) e->linkNeighbour(k, EdgeRef((2 * n - 2 - k) % n, b, 0));
    replaceFirst(mesh, mesh.elementList(), e);
    replaceFirst(mesh, mesh.borderList(), b);
}

int clampToInt(double v) {
    if (!(v == v)) return 0;
    if (v >= 2.0e9) return 2000000000;
    if (v <= -2.0e9) return -2000000000;
    return int(v);
}

long long streamBytesLeft(std::istream& is) {
    if (!is.good()) return -1;
    const std::streampos here = is.tellg();
    if (here == std::streampos(-1)) return -1;
    is.seekg(0, std::ios::end);
    const std::streampos end = is.tellg();
    is.seekg(here);
    if (end == std::streampos(-1) || !is.good()) {
        is.clear();
        is.seekg(here);
        return -1;
    }
    return static_cast<long long>(end - here);
}
