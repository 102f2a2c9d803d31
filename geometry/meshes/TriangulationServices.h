#pragma once
// What the 2D meshes need of the triangulation, which is built on top of
// them: its classes derive from Mesh2D (TriangleMesh2D overrides
// Mesh2D::locate with its Delaunay point location), and the one service the
// mesh layer calls itself, a Delaunay mesh of a point set, is reached
// through a builder that the triangulation registers at start-up.

class ConstrDelMesh2D;
class DelaunayMesh2D;
class Domain2D;
class GrVertexArray;
class Mesh2D;
class PolygonalDomain2D;
class RectangleDomain2D;
class TriangleMesh2D;

// Makes a new Delaunay mesh (owned by the caller) of copies of all vertices
// of the array, vertex i of the mesh being vertex i of the array; its first
// border element is the convex hull loop, whose neighbour references point to
// the hull triangles. Null on failure.
typedef Mesh2D* (*DelaunayMeshBuilder)(const GrVertexArray& vertices);

// Registers the builder (null removes it).
void setDelaunayMeshBuilder(DelaunayMeshBuilder builder);
DelaunayMeshBuilder delaunayMeshBuilder();

// The registered builder's mesh; null (without a report) when no builder is
// registered or it fails.
Mesh2D* newDelaunayMesh(const GrVertexArray& vertices);
