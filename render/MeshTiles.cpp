#include "render/MeshDraw.h"

void MeshDraw::drawProjTexMesh() {}
void MeshDraw::drawTiled(unsigned int) {}
void MeshDraw::drawTiledProjective(unsigned int) {}
void MeshDraw::drawSharedTiles(unsigned int) {}
void MeshDraw::releaseGL() { if (!sharedTiles) deleteTileLists(); }
void MeshDraw::binTriangle(const P2D*, int, int, int, std::vector<std::vector<int>>&) {}
int MeshDraw::combineVertexCount() { return 0; }
