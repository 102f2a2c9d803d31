#pragma once
// What a user of the texture manager asks for: the texture descriptor, the
// texture types detected from a file name and the key under which the
// manager shares a texture.

#include <cstdint>
#include <string>

// The display engine's materials have a texture request of the same name;
// the texture manager's own descriptor lives in this namespace.
namespace terrain {

struct TextureDesc {
    enum Kind { kImageFile = 0, kMapServer = 1 };
    enum Type { kDetect = 0, kImage = 1, kLevelFiles = 2, kPyramid = 3, kEcw = 4 };
    enum Flag { kMipmapping = 1, kBorder = 2, kSeparateLevels = 4 };

    uint32_t kind = 0;
    uint32_t textureType = 0;
    int32_t initialLevel = 0;
    uint32_t flags = 0;  // 3 bits
    uint32_t pixelFormat = 0;
    uint8_t alpha = 255;
    std::string key;
    bool asynchronous = false;
    uint32_t ownerKey = 0;
    std::string source;
    // x0, y0, x1, y1; level files: last level index in x0; pyramids: none.
    int32_t sourceArea[4] = {0, 0, 0, 0};
    // Level files: their extension; pyramids: base directory of the segment files.
    std::string areaText;
    uint32_t maxWidth = 0, maxHeight = 0;
    int32_t targetArea[4] = {0, 0, 0, 0};
    std::string keySuffix;
    // Map-server requests: two texts and an optional column and row.
    std::string requestText1, requestText2;
    int16_t requestColumn = -1, requestRow = -1;

    void set(const std::string& source, uint32_t pixelFormat, uint8_t alpha, int32_t initialLevel,
             bool separateLevels, bool mipmapping, bool border, uint32_t textureType);
    void setLevelFiles(const std::string& base, const std::string& extension, int lastLevel,
                       uint32_t pixelFormat, uint8_t alpha, int32_t initialLevel, bool separateLevels,
                       bool mipmapping, bool border, uint32_t textureType);
    void setMapServerRequest(const std::string& source, const std::string& text1, const std::string& text2,
                             int16_t column = -1, int16_t row = -1);

    bool mipmapping() const { return flags & kMipmapping; }
    bool border() const { return flags & kBorder; }
    bool separateLevels() const { return flags & kSeparateLevels; }
};

}  // namespace terrain

// Texture type of a source name by its file kind: 1 plain image, 2 level
// files, 3 pyramid, 4 ECW, 0 none. Kind-1 descriptors detect 0.
uint32_t detectTextureType(const std::string& source);
uint32_t detectTextureType(const terrain::TextureDesc& desc);
// The key under which the manager keeps the texture of a descriptor.
std::string textureKeyOf(const terrain::TextureDesc& desc);

// Pixel formats 0 RGBA, 1 RGB, 2 luminance-alpha, 3 luminance, 4 from the file.
int channelsOfPixelFormat(uint32_t format);
uint32_t pixelFormatOfChannels(int channels);
int bitsOfPixelFormat(uint32_t format);

// Level chain of a standard texture.
int levelCountFor(uint32_t width, uint32_t height, bool border);
// Level sizes, level 0 as given: halving with a minimum of 1, or with a
// border ((s - 2) / 2) + 2 with a minimum of 3.
void computeLevelSizes(uint32_t width, uint32_t height, bool border, int count, uint32_t* widths,
                       uint32_t* heights);
// Level 0 of a texture: the maximum size or, when either is 0, the image's
// own size capped at 1024; each side rounded up to a power of two, plus 2
// with a border.
void levelZeroSize(uint32_t maxWidth, uint32_t maxHeight, int imageWidth, int imageHeight, bool border,
                   uint32_t& width, uint32_t& height);
// Segments of an ECW raster: whole 1024 x 1024 tiles only; a partial tile at
// the right or bottom edge is not covered.
void ecwSegmentGrid(int width, int height, int segmentWidth, int segmentHeight, int& columns, int& rows);
// "tex" + 'a' + i + "." + "jpg": the file of level i of a level-file texture.
std::string levelFileName(const std::string& base, int level, const std::string& extension);
// A pyramid segment's base name: base, ".", 'a' + x / 26, 'a' + x % 26,
// 'a' + y / 26, 'a' + y % 26. Each name is its own string, of any length.
std::string pyramidSegmentName(const std::string& base, int x, int y);
