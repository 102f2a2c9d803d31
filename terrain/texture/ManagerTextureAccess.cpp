/*
 * Adapts the plain integer handles and signed arguments of the display side to the typed handles
 * and unsigned fields of the texture manager. A typical method wraps its handle, forwards to the
 * one manager instance and casts the result back, so the object keeps no state of its own. The
 * real work here is translating a creation request, copying the active area into a plain mapping
 * and limiting negative arguments. Pyramid levels and the deletion of texture objects go to two
 * other singletons.
 */
#include "terrain/texture/ManagerTextureAccess.h"

#include <algorithm>

#include "terrain/files/FileManager.h"
#include "terrain/texture/TextureManager.h"

namespace {

CTextureManager& manager() { return *CTextureManager::instance(); }
TextureHandle handleOf(unsigned int value) { return TextureHandle(value); }

}  // namespace

ManagerTextureAccess* ManagerTextureAccess::instance() {
    static ManagerTextureAccess access;
    return &access;
}

unsigned int ManagerTextureAccess::createTexture(const TextureDesc& request) {
    terrain::TextureDesc d;
    d.source = request.fileName;
    d.key = request.keyName;
    d.pixelFormat = request.noAlpha ? 1 : 0;
    // Clamping comes before the narrowing cast: 300 becomes 255 and -5 becomes 0, where a bare
    // cast would wrap them to 44 and 251.
    d.alpha = uint8_t(std::clamp(request.constantAlpha, 0, 255));
    d.flags = request.mipmapping ? terrain::TextureDesc::kMipmapping : 0;
    // The limits are set only as a pair; if either side is zero or negative, both fields keep
    // their defaults.
    if (request.targetWidth > 0 && request.targetHeight > 0) {
        d.maxWidth = uint32_t(request.targetWidth);
        d.maxHeight = uint32_t(request.targetHeight);
    }
    return manager().createTexture(d).value();
}

bool ManagerTextureAccess::bindTexture(unsigned int handle, int level) {
    return manager().bindTexture(handleOf(handle), level);
}

bool ManagerTextureAccess::updateArea(unsigned int handle, int x, int y, int level) {
    // A negative level becomes 0 here, whereas bindTexture passes its level on unchanged.
    return manager().bindSegment(handleOf(handle), x, y, level < 0 ? 0 : level);
}

// A negative age becomes 0 first; cast directly, -1 would turn into 4294967295.
void ManagerTextureAccess::unloadUnused(int age) { manager().unloadUnused(uint32_t(std::max(age, 0))); }
bool ManagerTextureAccess::isMpfTexture(unsigned int handle) {
    return manager().isMpfTexture(handleOf(handle));
}
bool ManagerTextureAccess::isEcwTexture(unsigned int handle) {
    return manager().isEcwTexture(handleOf(handle));
}
int ManagerTextureAccess::getImageWidth(unsigned int handle) {
    return manager().getSegmentColumns(handleOf(handle));
}
int ManagerTextureAccess::getImageHeight(unsigned int handle) {
    return manager().getSegmentRows(handleOf(handle));
}
int ManagerTextureAccess::textureWidth(unsigned int handle) {
    return int(manager().getTextureWidth(handleOf(handle)));
}
int ManagerTextureAccess::textureHeight(unsigned int handle) {
    return int(manager().getTextureHeight(handleOf(handle)));
}

TexAreaMapping ManagerTextureAccess::getActiveArea(unsigned int handle) {
    TexAreaMapping mapping;
    // Other textures get the mapping with its default values.
    if (!manager().isMpfTexture(handleOf(handle))) return mapping;
    const TexMapArea& a = manager().getActiveArea(handleOf(handle)).area;
    mapping.direct = a.dIsUnitSquare;
    mapping.affine = a.dIsParallelogram;
    // The comparison is exact, so a tiny rounding remainder in either component already makes this
    // false.
    mapping.axisAligned = a.edgeX.y == 0 && a.edgeY.x == 0;
    mapping.origin[0] = a.corner0.x;
    mapping.origin[1] = a.corner0.y;
    // The first index of m is the coordinate and the second the edge, so each edge vector forms a
    // column.
    mapping.m[0][0] = a.edgeX.x;
    mapping.m[1][0] = a.edgeX.y;
    mapping.m[0][1] = a.edgeY.x;
    mapping.m[1][1] = a.edgeY.y;
    for (int i = 0; i < 2; ++i) {
        mapping.offset[i] = a.frameOffset[i];
        mapping.scale[i] = a.frameScale[i];
    }
    // dToC is flat with four entries per row: element (2, 1) comes from index 9.
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c) mapping.projective[r][c] = a.dToC[r * 4 + c];
    return mapping;
}

void ManagerTextureAccess::lockTile(unsigned int handle, int x, int y) {
    manager().lockSegmentTexture(handleOf(handle), x, y);
}
void ManagerTextureAccess::unlockTile(unsigned int handle, int x, int y) {
    manager().unlockSegmentTexture(handleOf(handle), x, y);
}
// A requested tile is loaded at its next bind; its priority orders the loads.
void ManagerTextureAccess::requestTile(unsigned int handle, int x, int y, int priority) {
    manager().setSegmentPriority(handleOf(handle), x, y, priority);
}
// ECW segments stay locked for the texture's life.
bool ManagerTextureAccess::keepsTiles(unsigned int handle) {
    return manager().isEcwTexture(handleOf(handle));
}

int ManagerTextureAccess::coarsestLevel(unsigned int handle) {
    const FileHandle file = manager().getPyramidFileHandle(handleOf(handle));
    // Only the low 16 bits of the answer are kept, so 0x20005 would yield 5; a null file handle
    // gives level 0.
    return file ? CFileManager::instance()->getPyramidMaxLevel(file) & 0xffff : 0;
}

void ManagerTextureAccess::deleteTextureObjects(int limit) {
    COGLTextureObjectManager::instance()->deleteTextures(limit);
}
