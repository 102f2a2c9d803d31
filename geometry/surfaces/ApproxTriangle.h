#pragma once
// One triangle of a piecewise-linear approximation: its parameter triangle,
// the triangle of the three sample positions in space and the three sample
// values. The regular approximation grid hands out its full-resolution
// triangulation as such records, the adaptive leaf quads their leaves.

#include "geometry/core/Tr2D.h"
#include "geometry/core/Tr3D.h"
#include "geometry/meshes/GrVertex.h"

struct ApproxTriangle {
    ApproxTriangle() = default;
    ApproxTriangle(const P2D& a, const P2D& b, const P2D& c, const GrVertex& va, const GrVertex& vb,
                   const GrVertex& vc)
        : param(a, b, c), space(va.getP3D(), vb.getP3D(), vc.getP3D()), values{va, vb, vc} {}

    Tr2D param;
    Tr3D space;
    GrVertex values[3];
};
