// Packs small pictures into the equal cells of one OpenGL texture, so that many can be drawn from
// a single binding. Adding a picture claims a free cell, scales the pixels to the cell size and
// uploads them there; the returned cell number later yields texture coordinates or frees the cell.
// The cell layout has to be set up first, and adding, binding and resetting need the current GL
// context that owns the texture.
#define GL_GLEXT_PROTOTYPES 1
#include "photos/PhotoTextureCache.h"

#include <GL/gl.h>

#include <cstdint>

PhotoTextureCache::~PhotoTextureCache() = default;  // the texture goes with its context

void PhotoTextureCache::setup(int width, int height, int cellWidth, int cellHeight) {
    width_ = width > 0 ? width : 0;
    height_ = height > 0 ? height : 0;
    cellWidth_ = cellWidth > 0 ? cellWidth : 0;
    cellHeight_ = cellHeight > 0 ? cellHeight : 0;
    // Only whole cells count: a width of 1000 with cells of 150 gives 6 columns and leaves 100
    // texels unused at the right.
    columns_ = cellWidth_ > 0 ? width_ / cellWidth_ : 0;
    rows_ = cellHeight_ > 0 ? height_ / cellHeight_ : 0;
    cells_ = columns_ * rows_;
    // A cell's share of the full texture width, not 1 / columns_, so coordinates stay right when
    // the cells don't fill the texture.
    du_ = width_ > 0 ? float(cellWidth_) / float(width_) : 0.0f;
    dv_ = height_ > 0 ? float(cellHeight_) / float(height_) : 0.0f;
    occupancy_.assign(std::size_t(cells_), 0);
    lastCell_ = -1;
    texture_ = 0;
    used_ = 0;
}

// Searches round-robin from the cell after the last one taken, visiting each cell once at most.
// With 4 cells and lastCell_ 2 the order is 3, 0, 1, 2. Returns -1 when all are occupied.
int PhotoTextureCache::take() {
    if (cells_ == 0) return -1;
    int cell = lastCell_;
    for (int step = 0; step < cells_; ++step) {
        cell = (cell + 1) % cells_;
        if (!occupancy_[std::size_t(cell)]) {
            occupancy_[std::size_t(cell)] = 1;
            lastCell_ = cell;
            ++used_;
            return cell;
        }
    }
    return -1;
}

int PhotoTextureCache::add(const unsigned char* rgb, int w, int h) {
    if (!rgb || w <= 0 || h <= 0) return -1;
    const int cell = take();
    if (cell < 0) return -1;
    // The texture is created at the first successful take, without pixel data; a cell's texels are
    // undefined until its upload.
    if (texture_ == 0) texture_ = createTexture(width_, height_, nullptr);
    glPushClientAttrib(GL_CLIENT_PIXEL_STORE_BIT);
    plainUnpacking();
    const std::vector<unsigned char> pixels = toCell(rgb, w, h, cellWidth_, cellHeight_);
    glBindTexture(GL_TEXTURE_2D, texture_);
    glTexSubImage2D(GL_TEXTURE_2D, 0, cellWidth_ * (cell % columns_), cellHeight_ * (cell / columns_),
                    cellWidth_, cellHeight_, GL_RGB, GL_UNSIGNED_BYTE, pixels.data());
    glPopClientAttrib();
    return cell;
}

unsigned int PhotoTextureCache::createTexture(int width, int height, const unsigned char* rgb) {
    unsigned int texture = 0;
    glGenTextures(1, &texture);
    glBindTexture(GL_TEXTURE_2D, texture);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    glPushClientAttrib(GL_CLIENT_PIXEL_STORE_BIT);
    plainUnpacking();
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGB, width, height, 0, GL_RGB, GL_UNSIGNED_BYTE, rgb);
    glPopClientAttrib();
    return texture;
}

void PhotoTextureCache::plainUnpacking() {
    // Other drawables leave row lengths, skips or a pixel buffer behind.
    glBindBuffer(GL_PIXEL_UNPACK_BUFFER, 0);
    // Rows of RGB bytes are packed without padding: a 25 texel row has 75 bytes, and the default
    // alignment of 4 would step 76.
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
    glPixelStorei(GL_UNPACK_SKIP_ROWS, 0);
    glPixelStorei(GL_UNPACK_SKIP_PIXELS, 0);
    glPixelStorei(GL_UNPACK_SWAP_BYTES, GL_FALSE);
    glPixelStorei(GL_UNPACK_LSB_FIRST, GL_FALSE);
}

// Frees only the occupancy mark and leaves the texels in place. False for a free or out-of-range
// cell, so a second release can't lower used_ twice.
bool PhotoTextureCache::release(int cell) {
    if (cell < 0 || cell >= cells_ || !occupancy_[std::size_t(cell)]) return false;
    occupancy_[std::size_t(cell)] = 0;
    --used_;
    return true;
}

bool PhotoTextureCache::texCoords(int cell, float& uMin, float& vMin, float& uMax, float& vMax) const {
    if (cell < 0 || cell >= cells_ || !occupancy_[std::size_t(cell)]) return false;
    // Cells are numbered row by row: with 4 columns, cell 6 is column 2, row 1.
    uMin = float(cell % columns_) * du_;
    vMin = float(cell / columns_) * dv_;
    uMax = uMin + du_;
    vMax = vMin + dv_;
    return true;
}

bool PhotoTextureCache::bind() const {
    if (texture_ == 0) return false;
    glBindTexture(GL_TEXTURE_2D, texture_);
    return true;
}

// Keeps the cell layout, so the next add creates a new texture of the same size.
void PhotoTextureCache::reset() {
    if (texture_ != 0) glDeleteTextures(1, &texture_);
    texture_ = 0;
    lastCell_ = -1;
    used_ = 0;
    occupancy_.assign(std::size_t(cells_), 0);
}

std::vector<unsigned char> PhotoTextureCache::toCell(const unsigned char* rgb, int w, int h, int cellW,
                                                     int cellH) {
    std::vector<unsigned char> out(std::size_t(cellW > 0 ? cellW : 0) * std::size_t(cellH > 0 ? cellH : 0) *
                                   3);
    if (!rgb || w <= 0 || h <= 0) return out;
    for (int y = 0; y < cellH; ++y) {
        // Nearest-neighbour pick, rounded down: 100 source rows into 64 give row 98 for y = 63,
        // always below h. The 64-bit product can't overflow.
        const int sy = int(int64_t(y) * h / cellH);
        for (int x = 0; x < cellW; ++x) {
            const int sx = int(int64_t(x) * w / cellW);
            const unsigned char* from = rgb + (std::size_t(sy) * std::size_t(w) + std::size_t(sx)) * 3;
            unsigned char* to = out.data() + (std::size_t(y) * std::size_t(cellW) + std::size_t(x)) * 3;
            to[0] = from[0];
            to[1] = from[1];
            to[2] = from[2];
        }
    }
    return out;
}
