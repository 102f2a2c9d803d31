#pragma once
// CMeshGrid: the cells of a textured mesh over the tile grid of its texture.
// Per cell it keeps the 3D box of the mesh part that the cell's tile covers and
// the texture level chosen for the cell from that box's size on the screen.
// A standard (single-image) texture gives one cell.

#include <climits>
#include <vector>

#include "geometry/core/BBox3D.h"
#include "geometry/core/Points.h"

class ProjectiveCamera;
class TextureAccess;

class CMeshGrid {
public:
    CMeshGrid() = default;
    virtual ~CMeshGrid() = default;

    // Stores the size and starts every cell empty with level -1.
    void resize(int columns, int rows);
    // Extends the box of cell (x, y) and the bounds; nothing outside the grid.
    void addPoint(int x, int y, const P3D& point);
    // The fixed level when set, else the stored level; -1 outside the grid.
    int level(int x, int y) const;
    // Chooses the level of every cell from its projected size (see the
    // material's updateTileLevels); locks the needed tiles and unlocks the
    // others in the texture manager when there is a texture.
    void updateLevels(const ProjectiveCamera& camera, int tileWidth, int tileHeight, unsigned int texture,
                      TextureAccess* access);

    int columns() const { return columns_; }
    int rows() const { return rows_; }
    const BBox3D& cell(int x, int y) const { return cells_[index(x, y)]; }
    const BBox3D& bounds() const { return bounds_; }
    bool contains(int x, int y) const { return x >= 0 && x < columns_ && y >= 0 && y < rows_; }
    // Sets the stored level of a cell (the level chooser and tests).
    void setLevel(int x, int y, int value) {
        if (contains(x, y)) levels_[index(x, y)] = value;
    }

    int fixedLevel = -1;
    double levelScale = 1.0;
    bool useLarger = true;
    bool keepFinest = false;

    // The level for a cell projected to w x h pixels: INT_MAX when both are
    // 0, else the halvings of the texel-per-pixel ratio.
    static int levelForPixels(int w, int h, int tileWidth, int tileHeight, bool useLarger);

private:
    std::size_t index(int x, int y) const { return static_cast<std::size_t>(x) * rows_ + y; }

    std::vector<BBox3D> cells_;
    std::vector<int> levels_;
    int columns_ = 0;
    int rows_ = 0;
    BBox3D bounds_;
};
