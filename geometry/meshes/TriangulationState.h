#pragma once
// The working record that the triangulation's operations (insertion, removal,
// edge insertion, refinement) pass between their steps: the elements an
// operation collected, the border elements along them, an edge and element
// where the region touches the border, the two vertices of a constrained edge
// and the operation's state (0 nothing pending, 1 a result is held). The
// record owns only the storage of its two lists.

#include "geometry/core/PointerArray.h"

#include <cstdint>

class MeshEl;

class TriangulationState {
public:
    TriangulationState();
    explicit TriangulationState(int mode);
    TriangulationState(const TriangulationState& other);
    TriangulationState& operator=(const TriangulationState& other);
    ~TriangulationState();

    void copyFrom(const TriangulationState& other);
    // Mode 0, the integer fields -1, no start element, both lists emptied with
    // their storage kept.
    void reset();

    PointerArray elementList;
    PointerArray boundaryList;
    std::int32_t firstEdge = -1;
    std::int32_t lastEdge = -1;
    std::int32_t edgeCount = -1;
    std::int32_t vertexA = -1;
    std::int32_t vertexB = -1;
    MeshEl* startElement = nullptr;
    std::int16_t mode = 0;
};
