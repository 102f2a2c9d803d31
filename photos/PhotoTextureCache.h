#pragma once
// One texture holding the photo layer's thumbnails in a grid of cells.
// The cell bookkeeping (free cells, texture coordinates) is plain data; the
// texture itself is made and filled in the 2D view's OpenGL context.
// Texture coordinates follow the real sizes of the texture and its cells,
// and thumbnails are scaled to the cell size, so any configured sizes fit.

#include <vector>

class PhotoTextureCache {
public:
    PhotoTextureCache() = default;
    ~PhotoTextureCache();
    PhotoTextureCache(const PhotoTextureCache&) = delete;
    PhotoTextureCache& operator=(const PhotoTextureCache&) = delete;

    void setup(int width, int height, int cellWidth, int cellHeight);
    // The next free cell after the last one taken, or -1 when all are used.
    int take();
    // Takes a cell and writes the w x h RGB thumbnail into it, scaled to the
    // cell (needs the current OpenGL context); -1 when full.
    int add(const unsigned char* rgb, int w, int h);
    bool release(int cell);
    bool texCoords(int cell, float& uMin, float& vMin, float& uMax, float& vMax) const;
    bool bind() const;
    // Deletes the texture and frees every cell.
    void reset();

    int cells() const { return cells_; }
    int used() const { return used_; }
    int cellWidth() const { return cellWidth_; }
    int cellHeight() const { return cellHeight_; }

    // A w x h RGB picture resampled to the cell size (nearest pixel); reads
    // only the w x h x 3 bytes given.
    // A texture of RGB pixels (none: undefined) with linear filters, clamped
    // at its edges, bound (current context).
    static unsigned int createTexture(int width, int height, const unsigned char* rgb);
    // Unpacks client memory as tightly packed rows from the start (current
    // context).
    static void plainUnpacking();

    static std::vector<unsigned char> toCell(const unsigned char* rgb, int w, int h, int cellW, int cellH);

private:
    std::vector<unsigned char> occupancy_;
    int width_ = 0, height_ = 0, cellWidth_ = 0, cellHeight_ = 0;
    float du_ = 0.0f, dv_ = 0.0f;
    int columns_ = 0, rows_ = 0, cells_ = 0;
    int lastCell_ = -1;
    unsigned int texture_ = 0;
    int used_ = 0;
};
