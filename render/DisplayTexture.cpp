/*
 * Keeps the process-wide texture factory, recognises pyramid names and turns pictures into upload
 * pixels. The display's texture loading reads the factory that the texture library installed
 * through the setter. Names are told apart by their ending alone, with no file access. Pixel
 * conversion fills the caller's upload record and leaves its name, filter and border settings
 * untouched.
 */
#include "render/DisplayTexture.h"

#include <GL/gl.h>

#include <cstring>

#include "render/RawImage.h"

namespace {

// Built at the first call, so a factory can be installed during static initialisation. Until then
// both its functions are empty, and calling an empty std::function throws.
DisplayTextureFactory& factoryInstance() {
    static DisplayTextureFactory factory;
    return factory;
}

}  // namespace

void setDisplayTextureFactory(DisplayTextureFactory factory) { factoryInstance() = std::move(factory); }

const DisplayTextureFactory& displayTextureFactory() { return factoryInstance(); }

bool isTexturePyramidName(const char* name) {
    if (!name) return false;
    const std::size_t length = std::strlen(name);
    // The length test keeps the pointer inside the text; the case-sensitive match rejects "a.MPF".
    return length > 4 && std::strcmp(name + length - 4, ".mpf") == 0;
}

std::string lowResTextureName(const std::string& pyramidName, const std::string& ownLowResName) {
    if (!ownLowResName.empty()) return ownLowResName;
    // "map.mpf" gives "map.lr.tiff", while "map" gives "map.lr.tiff" by appending.
    if (pyramidName.size() > 4 && pyramidName.compare(pyramidName.size() - 4, 4, ".mpf") == 0)
        return pyramidName.substr(0, pyramidName.size() - 4) + ".lr.tiff";
    return pyramidName + ".lr.tiff";
}

void prepareTexturePixels(const RawImage& picture, int mode, TextureUpload& upload) {
    const int source = picture.channels;
    int target;
    if (mode != 0) {
        target = 4;
        upload.pixelFormat = GL_RGBA;
    } else if (picture.alpha) {
        target = 4;
        upload.pixelFormat = GL_RGBA;
    } else if (source == 1) {
        target = 1;
        upload.pixelFormat = GL_LUMINANCE;
    } else {
        target = 3;
        upload.pixelFormat = GL_RGB;
    }
    upload.bytesPerPixel = target;
    upload.width = picture.width;
    upload.height = picture.height;
    // Negative sizes count as 0 here, as the cast would otherwise wrap to a huge allocation.
    const std::size_t w = picture.width > 0 ? static_cast<std::size_t>(picture.width) : 0u;
    const std::size_t h = picture.height > 0 ? static_cast<std::size_t>(picture.height) : 0u;
    upload.pixels.assign(w * h * static_cast<std::size_t>(target), 0);
    // Too short a source leaves a black picture of full size, already allocated above.
    if (source < 1 || picture.pixels.size() < w * h * static_cast<std::size_t>(source)) return;

    for (std::size_t row = 0; row < h; ++row) {
        // With h = 3, output row 0 reads source row 2.
        const unsigned char* in =
            picture.pixels.data() + (h - 1 - row) * w * static_cast<std::size_t>(source);
        unsigned char* out = upload.pixels.data() + row * w * static_cast<std::size_t>(target);
        for (std::size_t x = 0; x < w; ++x, in += source, out += target) {
            unsigned char last = 0;
            // A grey value of 90 becomes 90, 90, 90, 255 as RGBA; source channels beyond the
            // target are dropped.
            for (int c = 0; c < target; ++c) {
                if (c < source) {
                    last = in[c];
                    out[c] = last;
                } else if (target == 4 && c == 3) {
                    out[c] = 255;
                } else {
                    out[c] = last;
                }
            }
        }
    }
}
