/*
 * Holds the builder pointer in a function-local static, so it exists, as null, even when a
 * registration runs during another file's static initialisation.
 */
#include "geometry/meshes/TriangulationServices.h"

namespace {

DelaunayMeshBuilder& builderSlot() {
    static DelaunayMeshBuilder builder = nullptr;
    return builder;
}

}  // namespace

void setDelaunayMeshBuilder(DelaunayMeshBuilder builder) { builderSlot() = builder; }

DelaunayMeshBuilder delaunayMeshBuilder() { return builderSlot(); }

Mesh2D* newDelaunayMesh(const GrVertexArray& vertices) {
    DelaunayMeshBuilder b = builderSlot();
    return b ? b(vertices) : nullptr;
}
