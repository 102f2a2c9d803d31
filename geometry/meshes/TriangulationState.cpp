/*
 * Copies and clears the working record field by field. Copies share the start element, since its
 * pointer is copied and not the element behind it.
 */
#include "geometry/meshes/TriangulationState.h"

TriangulationState::TriangulationState()
{
    elementList.growStep = 20;
    boundaryList.growStep = 20;
}

TriangulationState::TriangulationState(int m) : TriangulationState()
{
    mode = static_cast<std::int16_t>(m);
}

// Delegates first, so both lists have their growth step before they are assigned.
TriangulationState::TriangulationState(const TriangulationState& other) : TriangulationState()
{
    copyFrom(other);
}

TriangulationState& TriangulationState::operator=(const TriangulationState& other)
{
    if (this != &other)
        copyFrom(other);
    return *this;
}

TriangulationState::~TriangulationState() = default;

void TriangulationState::copyFrom(const TriangulationState& other)
{
    if (this == &other)
        return;
    elementList = other.elementList;
    boundaryList = other.boundaryList;
    firstEdge = other.firstEdge;
    lastEdge = other.lastEdge;
    edgeCount = other.edgeCount;
    vertexA = other.vertexA;
    vertexB = other.vertexB;
    startElement = other.startElement;
    mode = other.mode;
}

void TriangulationState::reset()
{
    mode = 0;
    firstEdge = lastEdge = edgeCount = vertexA = vertexB = -1;
    startElement = nullptr;
    // Dropping the counts leaves the elements themselves alone; they belong to the mesh, not to
    // this record.
    elementList.count = 0;
    boundaryList.count = 0;
}
