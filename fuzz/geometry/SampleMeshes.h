/*
 * Builds a fresh list of small named meshes on each call, some of them copied from a mesh that is
 * itself an entry. Each entry owns its mesh, so a caller can borrow it for writing or release it
 * to another holder. The order counts as well: the mesh-list seeds pick one entry by its position.
 */
#pragma once
// Small meshes of every class that reads mesh files, for the seeds of the
// mesh and mesh-list targets.

#include "geometry/meshes/GrVertexArray.h"
#include "geometry/meshes/Mesh1D.h"
#include "geometry/meshes/Mesh2D.h"
#include "geometry/meshes/Mesh3D.h"
#include "geometry/meshes/Mesh4D.h"
#include "geometry/meshes/ProjTexMesh.h"
#include "geometry/triangulation/DelaunayMesh2D.h"
#include "geometry/triangulation/PolygonalDomain2D.h"
#include "geometry/triangulation/RectangleMesh2D.h"
#include "geometry/triangulation/TriangleMesh2D.h"

#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace fuzz {

struct SampleMesh {
    std::string name;
    std::unique_ptr<Mesh> mesh;
};

inline std::vector<SampleMesh> sampleMeshes() {
    std::vector<SampleMesh> out;
    auto add = [&](const char* name, Mesh* mesh) { out.push_back({name, std::unique_ptr<Mesh>(mesh)}); };

    add("polygon1d", new Polygon1D(0.0, 2.0, 4));
    auto* grid = new TriangleMesh2D(P2D(0, 0), P2D(2, 1), 3, 2, 2);
    add("mesh2d", new Mesh2D(*grid));
    add("trianglemesh2d", grid);
    // Fourth entry, index 3, the one the mesh-list seeds put into a list of its own; an entry
    // added above would shift that choice.
    add("rectanglemesh2d", new RectangleMesh2D(P2D(0, 0), P2D(3, 2), 4, 3, 2));

    // Four corners, then two inner points. The polygons below take only the corners.
    const double xy[][2] = {{0, 0}, {4, 0}, {4, 3}, {0, 3}, {1.5, 1}, {2.5, 2}};
    GrVertexArray points(0, 0, 2);
    for (const auto& p : xy) points.AddVert(P2D(p[0], p[1]));
    add("delaunaymesh2d", new DelaunayMesh2D(points, 2, 0));
    for (int open = 0; open < 2; ++open) {
        auto* p2 = new Polygon2D(4, open);
        for (int i = 0; i < 4; ++i) p2->setVertex(i, xy[i][0], xy[i][1]);
        if (!open) add("polygonaldomain2d", new PolygonalDomain2D(*p2));
        add(open ? "polyline3d" : "polygon3d", new Polygon3D(*p2));
        add(open ? "polyline2d" : "polygon2d", p2);
    }

    auto* r3 = new RectangleMesh3D(P3D(0, 0, 0), P3D(2, 1, 0.5), 3, 2, 1);
    add("mesh3d", new Mesh3D(*r3));
    add("rectanglemesh3d", r3);
    auto* p4 = new Polygon4D(3, 1);
    p4->setVertex(1, P4D(1, 2, 3, 4));
    p4->setVertex(2, P4D(2, 0, 1, 0.5));
    add("polyline4d", p4);

    auto* tex = new ProjTexMesh();
    auto* va = new GrVertexArray(0, 0, 3);
    for (const auto& p : xy) va->AddVert(P3D(p[0], p[1], 0.25 * p[0]));
    tex->setVertexArray(va);
    // The triangle and the quad share the edge between vertices 1 and 4.
    tex->elementList().append(tex->newMeshEl3(0, 1, 4));
    tex->elementList().append(tex->newMeshEl4(1, 2, 5, 4));
    tex->createTexCoordList(-1);
    TexCoordRecord record;
    // The remainder picks the vertex: picture 7 goes to vertex 2, picture 3 to vertex 3.
    for (int picture : {7, 3}) {
        record.picNo = picture;
        tex->addTexCoordToVertex(picture % 5, record);
    }
    add("projtexmesh", tex);
    return out;
}

}  // namespace fuzz
