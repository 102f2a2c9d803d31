#pragma once
// Where a point lies in a triangle mesh: the result of every point location.
//
// kind 0: outside the mesh; element is the border element (or, for a walk that
//         stops at constrained edges, the element beyond that edge) through
//         which the search left, index the number of that element's edge;
//         element null when nothing was found.
// kind 1: strictly inside the triangle element (index 0).
// kind 2: on edge index of the triangle element.
// kind 3: on vertex index (0..2) of the triangle element.
// kind 4: on edge index whose constrained flag is to be released first (built
//         by callers, never by the location itself).

class MeshEl;

struct MeshLocation {
    MeshLocation() = default;
    MeshLocation(MeshEl* e, short i, int k) : element(e), index(i), kind(k) {}

    MeshEl* element = nullptr;
    short index = 0;
    int kind = 0;
};
