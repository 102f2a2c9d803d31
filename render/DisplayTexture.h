#pragma once
// What a display needs of the texture data objects it loads from files: the
// plain image textures and the texture pyramids (".mpf") are made by the
// texture library, which derives them from DisplayTexture and installs a
// DisplayTextureFactory at start-up. The display keeps them by name, shares
// them through their reference count and passes filter changes on.

#include <functional>
#include <string>
#include <vector>

class DispOpenGL;
struct RawImage;

class DisplayTexture {
public:
    virtual ~DisplayTexture() = default;
    // The file name the texture was loaded under (at most 199 characters).
    virtual const char* textureName() const = 0;
    // Raises the reference count (the display hands the object out again).
    virtual void addReference() = 0;
    // The minification filter of the next bind or upload; a pyramid passes
    // it on to its tiles.
    virtual void setMinFilter(unsigned int filter) = 0;
    // Binds the texture for drawing (level -1: creates the GL texture on
    // first use); false when it cannot be bound.
    virtual bool bind(int level) {
        (void)level;
        return false;
    }
    // Blend weight of the picture when several are blended; -1: none.
    virtual double blendWeight() const { return -1.0; }
    // GL wrap mode of the next bind.
    virtual void setWrapMode(unsigned int mode) { (void)mode; }
};

// What a new texture data object gets from the display, for pictures and
// pyramids alike.
struct TextureSettings {
    std::string name;           // at most 199 characters
    int mode = 0;               // -1: the texture keeps its own mode
    unsigned int wrapMode = 0;  // GL_CLAMP
    float textureBorder[4] = {1.0f, 1.0f, 1.0f, 0.0f};
    unsigned int magFilter = 0;
    unsigned int minFilter = 0;
    bool mipMapping = false;
};

// A plain image prepared for upload: pixels bottom row first in the pixel
// format the display chose.
struct TextureUpload : TextureSettings {
    const float* borderColour = nullptr;  // the caller's colour for the upload, or null
    int width = 0;
    int height = 0;
    int bytesPerPixel = 3;
    unsigned int pixelFormat = 0;  // GL_LUMINANCE, GL_RGB or GL_RGBA
    std::vector<unsigned char> pixels;
};

// A texture pyramid to be loaded from its description file.
struct TexturePyramidRequest : TextureSettings {
    std::string textureFolder;
};

struct DisplayTextureFactory {
    // Creates the texture data of a plain image and uploads it; null on failure.
    std::function<DisplayTexture*(const TextureUpload&)> uploadImage;
    // Creates and loads a pyramid; null (and nothing kept) when it fails or
    // holds no data. A pyramid without its own low-resolution texture gets
    // one through display.setupTextureFile(lowResTextureName(...), 0, nullptr).
    std::function<DisplayTexture*(DispOpenGL& display, const TexturePyramidRequest&)> loadPyramid;
};

void setDisplayTextureFactory(DisplayTextureFactory factory);
const DisplayTextureFactory& displayTextureFactory();

// A name of more than four characters that ends in ".mpf".
bool isTexturePyramidName(const char* name);
// The low-resolution picture of a pyramid: its own name when it has one, else
// the pyramid's name with ".mpf" replaced by ".lr.tiff".
std::string lowResTextureName(const std::string& pyramidName, const std::string& ownLowResName = {});

// Converts a picture (rows top-down) into texture pixels, bottom row first:
// any non-zero mode gives RGBA; mode 0 gives luminance for one channel, RGB,
// or RGBA for a picture with alpha. Missing colour channels repeat the last
// source channel (grey stays grey), a missing alpha is 255.
void prepareTexturePixels(const RawImage& picture, int mode, TextureUpload& upload);
