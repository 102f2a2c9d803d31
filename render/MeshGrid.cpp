/*
 * Turns the screen size of each texture tile's geometry into a texture level. A caller sizes the
 * grid with resize, which empties the cells, then feeds mesh points through addPoint so that the
 * boxes grow. updateLevels projects those boxes with the given camera, stores a level per cell and
 * locks or unlocks the matching tiles, and level gives the stored value back unless a fixed level
 * overrides it.
 */
#include "render/MeshGrid.h"

#include <cstdlib>

#include "render/ProjectiveCamera.h"
#include "render/TextureAccess.h"

void CMeshGrid::resize(int columns, int rows) {
    columns_ = columns > 0 ? columns : 0;
    rows_ = rows > 0 ? rows : 0;
    if (columns_ == 0 || rows_ == 0) columns_ = rows_ = 0;
    cells_.assign(static_cast<std::size_t>(columns_) * rows_, BBox3D());
    levels_.assign(cells_.size(), -1);
}

void CMeshGrid::addPoint(int x, int y, const P3D& point) {
    if (!contains(x, y)) return;
    cells_[index(x, y)].add(point);
    bounds_.add(point);
}

int CMeshGrid::level(int x, int y) const {
    if (fixedLevel != -1) return fixedLevel;
    return contains(x, y) ? levels_[index(x, y)] : -1;
}

// For 50 x 100 pixels and a 256 x 256 tile the integer ratios are 5 and 2. With larger set, 5
// halves to 2 and then 1, giving level 2; without it the ratio 2 gives level 1. A cell bigger than
// its tile gives ratio 0 and level 0.
int CMeshGrid::levelForPixels(int w, int h, int tileWidth, int tileHeight, bool larger) {
    if (w == 0 && h == 0) return INT_MAX;
    unsigned int ratio;
    if (h == 0) {
        ratio = unsigned(tileWidth) / unsigned(w);
    } else if (w == 0) {
        ratio = unsigned(tileHeight) / unsigned(h);
    } else {
        const unsigned int rx = unsigned(tileWidth) / unsigned(w);
        const unsigned int ry = unsigned(tileHeight) / unsigned(h);
        ratio = larger ? (rx > ry ? rx : ry) : (rx < ry ? rx : ry);
    }
    int halvings = 0;
    while (ratio > 1) {
        ratio >>= 1;
        ++halvings;
    }
    return halvings;
}

void CMeshGrid::updateLevels(const ProjectiveCamera& camera, int tileWidth, int tileHeight,
                             unsigned int texture, TextureAccess* access) {
    const bool withTexture = texture != 0 && access != nullptr;
    const bool mpf = withTexture && access->isMpfTexture(texture);
    const bool ecw = withTexture && !mpf && access->isEcwTexture(texture);
    const bool keep = withTexture && access->keepsTiles(texture);
    const int coarsest =
        mpf ? static_cast<int>(static_cast<unsigned short>(access->coarsestLevel(texture))) : 0;
    for (int x = 0; x < columns_; ++x) {
        for (int y = 0; y < rows_; ++y) {
            int lv = INT_MAX;
            int x0, y0, x1, y1;
            if (camera.projectBox(cells_[index(x, y)], x0, y0, x1, y1)) {
                const int w = static_cast<int>(std::abs(x1 - x0) * levelScale);
                const int h = static_cast<int>(std::abs(y1 - y0) * levelScale);
                lv = levelForPixels(w, h, tileWidth, tileHeight, useLarger);
            }
            // A texture that keeps its tiles swaps INT_MAX for a coarse level, so the tile stays
            // locked below.
            if (keep) {
                if (mpf && (lv == INT_MAX || lv == -1 || lv > coarsest)) lv = coarsest;
                if (ecw && (lv == INT_MAX || lv == -1 || lv > 5)) lv = 5;
            }
            int& stored = levels_[index(x, y)];
            if (!keepFinest || lv < stored) stored = lv;
            if (withTexture) {
                if (lv == INT_MAX && !keep)
                    access->unlockTile(texture, x, y);
                else
                    access->lockTile(texture, x, y);
            }
        }
    }
}
