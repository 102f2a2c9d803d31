#pragma once
// The kit's regular quadrangle grid: a Mesh2D dividing a rectangle into
// (nx - 1)(ny - 1) quadrangles closed off by one border element, with the
// same vertex numbering and border layout as the triangle mesh's rectangle
// subdivision.

#include "geometry/core/Points.h"
#include "geometry/meshes/Mesh2D.h"

class RectangleMesh2D : public Mesh2D {
public:
    KEX_MESH_TYPE(RectangleMesh2D)

    RectangleMesh2D();
    RectangleMesh2D(const RectangleMesh2D& other);
    RectangleMesh2D(const P2D& p, const P2D& q, int nx, int ny, int orientationCode);
    ~RectangleMesh2D() override;

    RectangleMesh2D& operator=(const RectangleMesh2D& other);
    int operator+=(const RectangleMesh2D& other);
    RectangleMesh2D operator+(const RectangleMesh2D& other) const;

    Mesh* newMesh() const override;
    MeshTypeInfo typeInfo() const override { return classTypeInfo(); }
};
