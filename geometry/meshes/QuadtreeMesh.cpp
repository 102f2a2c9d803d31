// The quadtrees' leaves as 2D meshes of quadrilaterals (kept beside the
// meshes so that the core's quadtrees do not depend on the mesh classes).
#include "geometry/core/Quadtree.h"
#include "geometry/meshes/Mesh2D.h"
#include "geometry/meshes/MeshElement.h"

namespace {

template <class Tree>
Mesh2D* leavesToMesh(const Tree& tree) {
    auto* va = new GrVertexArray(0, 0, 2);
    PointerArray elements;
    tree.template addLeafQuads<MeshEl4>(*va, elements);
    auto* mesh = new Mesh2D();
    mesh->setVertexArray(va);
    mesh->setElements(elements);
    return mesh;
}

}  // namespace

Mesh2D* Quadtree::toMesh() const { return leavesToMesh(*this); }

Mesh2D* QuadtreeGrid::toMesh() const { return leavesToMesh(*this); }
