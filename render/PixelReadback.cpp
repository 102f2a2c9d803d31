#include "render/PixelReadback.h"

#include <GL/gl.h>

#include <cstring>

bool readPixelsRGB(int x, int y, int width, int height, unsigned char* dst, int rowLength, int skipRows,
                   int skipPixels)
{
    if (width < 1 || height < 1 || !dst) return false;
    GLint alignment, packRowLength, packSkipRows, packSkipPixels;
    glGetIntegerv(GL_PACK_ALIGNMENT, &alignment);
    glGetIntegerv(GL_PACK_ROW_LENGTH, &packRowLength);
    glGetIntegerv(GL_PACK_SKIP_ROWS, &packSkipRows);
    glGetIntegerv(GL_PACK_SKIP_PIXELS, &packSkipPixels);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glPixelStorei(GL_PACK_ROW_LENGTH, 0);
    glPixelStorei(GL_PACK_SKIP_ROWS, 0);
    glPixelStorei(GL_PACK_SKIP_PIXELS, 0);

    thread_local std::vector<unsigned char> rgba;
    const std::size_t w = static_cast<std::size_t>(width);
    const std::size_t h = static_cast<std::size_t>(height);
    rgba.resize(w * h * 4u);
    glReadPixels(x, y, width, height, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());

    const std::size_t stride = static_cast<std::size_t>(rowLength > 0 ? rowLength : width) * 3u;
    for (std::size_t row = 0; row < h; ++row) {
        const unsigned char* in = rgba.data() + row * w * 4u;
        unsigned char* out = dst + (row + static_cast<std::size_t>(skipRows)) * stride +
                             static_cast<std::size_t>(skipPixels) * 3u;
        // Four bytes stored per pixel, three kept: each store's fourth byte
        // is overwritten by the next pixel; the last pixel is copied alone.
        for (std::size_t i = 0; i + 1 < w; ++i, in += 4, out += 3) std::memcpy(out, in, 4);
        out[0] = in[0];
        out[1] = in[1];
        out[2] = in[2];
    }

    glPixelStorei(GL_PACK_ALIGNMENT, alignment);
    glPixelStorei(GL_PACK_ROW_LENGTH, packRowLength);
    glPixelStorei(GL_PACK_SKIP_ROWS, packSkipRows);
    glPixelStorei(GL_PACK_SKIP_PIXELS, packSkipPixels);
    return true;
}
