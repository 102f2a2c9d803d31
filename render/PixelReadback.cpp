/*
 * Reads pixels from GL into a temporary buffer without gaps, then copies each row to the caller's
 * memory, applying row length and skips as pointer arithmetic. TightPacking saves the pack
 * settings, and its destructor puts them back. Both need a current GL context.
 */
#include "render/PixelReadback.h"

#include <GL/gl.h>

#include <cstring>
#include <new>

TightPacking::TightPacking() {
    // Saved before the calls below overwrite them.
    glGetIntegerv(GL_PACK_ALIGNMENT, &alignment_);
    glGetIntegerv(GL_PACK_ROW_LENGTH, &rowLength_);
    glGetIntegerv(GL_PACK_SKIP_ROWS, &skipRows_);
    glGetIntegerv(GL_PACK_SKIP_PIXELS, &skipPixels_);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    place(0, 0, 0);
}

TightPacking::~TightPacking() {
    glPixelStorei(GL_PACK_ALIGNMENT, alignment_);
    place(rowLength_, skipRows_, skipPixels_);
}

void TightPacking::place(int rowLength, int skipRows, int skipPixels) {
    glPixelStorei(GL_PACK_ROW_LENGTH, rowLength);
    glPixelStorei(GL_PACK_SKIP_ROWS, skipRows);
    glPixelStorei(GL_PACK_SKIP_PIXELS, skipPixels);
}

bool readPixelsRGB(int x, int y, int width, int height, unsigned char* dst, int rowLength, int skipRows,
                   int skipPixels) {
    if (width < 1 || height < 1 || !dst) return false;
    const std::size_t w = static_cast<std::size_t>(width);
    const std::size_t h = static_cast<std::size_t>(height);
    std::vector<unsigned char> rgba;
    try {
        rgba.resize(w * h * 4u);
    } catch (const std::bad_alloc&) {
        return false;
    }
    // Inherited row length or skips could push the read past the end of rgba. Created after the
    // allocation, so a failed one leaves GL untouched.
    TightPacking packing;
    glReadPixels(x, y, width, height, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());

    const std::size_t stride = static_cast<std::size_t>(rowLength > 0 ? rowLength : width) * 3u;
    for (std::size_t row = 0; row < h; ++row) {
        const unsigned char* in = rgba.data() + row * w * 4u;
        // With rowLength 10, skipRows 2 and skipPixels 3, stride is 30 and row 0 starts at byte
        // 69.
        unsigned char* out = dst + (row + static_cast<std::size_t>(skipRows)) * stride +
                             static_cast<std::size_t>(skipPixels) * 3u;
        // Four bytes stored per pixel, three kept: each store's fourth byte
        // is overwritten by the next pixel; the last pixel is copied alone.
        for (std::size_t i = 0; i + 1 < w; ++i, in += 4, out += 3) std::memcpy(out, in, 4);
        // A fourth byte here could land outside the area.
        out[0] = in[0];
        out[1] = in[1];
        out[2] = in[2];
    }

    return true;
}
