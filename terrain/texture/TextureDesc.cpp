/*
 * Fills in texture requests and derives from them what is needed to load and share a texture. A
 * descriptor is set up through one of the three setters; its kind and type then decide how
 * textureKeyOf builds the key. The free functions keep no state: they map file kinds to texture
 * types, convert pixel formats, work out level sizes and compose file names. For a level chain,
 * levelZeroSize gives the first size, levelCountFor the length and computeLevelSizes the rest.
 */
#include "terrain/texture/TextureDesc.h"

#include <algorithm>

#include "terrain/core/MemoryStatus.h"
#include "terrain/files/FileKind.h"
#include "terrain/pyramid/MpfDescription.h"

// Only kImage resets the source area, size limit and key suffix. Other types keep what those
// fields held, and key and targetArea are left alone for every type.
void terrain::TextureDesc::set(const std::string& src, uint32_t format, uint8_t a, int32_t level,
                               bool separateLevels, bool mip, bool withBorder, uint32_t type) {
    kind = kImageFile;
    asynchronous = false;
    source = src;
    pixelFormat = format;
    alpha = a;
    initialLevel = level;
    flags = (mip ? kMipmapping : 0) | (withBorder ? kBorder : 0) | (separateLevels ? kSeparateLevels : 0);
    textureType = type;
    if (type == kImage) {
        std::fill(std::begin(sourceArea), std::end(sourceArea), 0);
        maxWidth = maxHeight = 1024;
        keySuffix.clear();
    }
}

void terrain::TextureDesc::setLevelFiles(const std::string& base, const std::string& extension, int lastLevel,
                                         uint32_t format, uint8_t a, int32_t level, bool separateLevels,
                                         bool mip, bool withBorder, uint32_t type) {
    set(base, format, a, level, separateLevels, mip, withBorder, type);
    // Must follow set(), which zeroes sourceArea when the type is kImage.
    sourceArea[0] = lastLevel;
    areaText = extension;
}

void terrain::TextureDesc::setMapServerRequest(const std::string& src, const std::string& text1,
                                               const std::string& text2, int16_t column, int16_t row) {
    kind = kMapServer;
    asynchronous = true;
    source = src;
    requestText1 = text1;
    requestText2 = text2;
    requestColumn = column;
    requestRow = row;
    maxWidth = maxHeight = 1024;
}

// An unrecognised kind is not reported as an error: it ends up as level files, so callers cannot
// tell the two apart.
uint32_t detectTextureType(const std::string& source) {
    switch (fileKindOf(source)) {
        case kKindEpf:
        case kKindEpc:
        case kKindBmp:
        case kKindPng:
        case kKindTiff:
        case kKindJpg:
        case kKindQtf:
        case kKindCmr:
        case kKindCwm:
        case kKindMap:
            return terrain::TextureDesc::kImage;
        case kKindMpf:
            return terrain::TextureDesc::kPyramid;
        case kKindJp2:
        case kKindEcw:
            return terrain::TextureDesc::kEcw;
        case kKindCfg:
            return terrain::TextureDesc::kDetect;
        default:  // pne, blobpne, qthf, maptileservice, qthi, cmp, unknown kinds
            return terrain::TextureDesc::kLevelFiles;
    }
}

uint32_t detectTextureType(const terrain::TextureDesc& desc) {
    if (desc.kind != terrain::TextureDesc::kImageFile) return 0;
    return detectTextureType(desc.source);
}

// An explicit key replaces the source name. Pixel format, flags and size limit are not part of the
// key, so image requests differing only in those get the same one.
std::string textureKeyOf(const terrain::TextureDesc& d) {
    if (d.kind == terrain::TextureDesc::kImageFile) {
        std::string key = d.key.empty() ? d.source : d.key;
        if (d.textureType != terrain::TextureDesc::kImage) return key;
        if (!d.keySuffix.empty()) return key + d.keySuffix;
        const int32_t* s = d.sourceArea;
        const int32_t* t = d.targetArea;
        // An area counts as set when it has extent on either axis: 0, 0, 512, 256 appends
        // "_0_0_512_256". The target area is looked at only when the source area is set.
        if (s[2] != s[0] || s[3] != s[1]) {
            key += "_" + std::to_string(s[0]) + "_" + std::to_string(s[1]) + "_" + std::to_string(s[2]) +
                   "_" + std::to_string(s[3]);
            if (t[2] != t[0] || t[3] != t[1])
                key += "_" + std::to_string(t[0]) + "_" + std::to_string(t[1]) + "_" + std::to_string(t[2]) +
                       "_" + std::to_string(t[3]);
        }
        return key;
    }
    if (d.kind == terrain::TextureDesc::kMapServer) {
        std::string key = d.source + "_" + d.requestText1 + "_" + d.requestText2;
        // Both must be non-negative; the default of -1 leaves the pair out of the key.
        if (d.requestColumn >= 0 && d.requestRow >= 0)
            key += "_" + std::to_string(d.requestColumn) + "_" + std::to_string(d.requestRow);
        return key;
    }
    return {};
}

int channelsOfPixelFormat(uint32_t format) {
    static const int channels[5] = {4, 3, 2, 1, 1};
    return format < 5 ? channels[format] : 1;
}

uint32_t pixelFormatOfChannels(int channels) {
    switch (channels) {
        case 1:
            return 3;
        case 2:
            return 2;
        case 3:
            return 1;
        case 4:
            return 0;
        default:
            return 4;
    }
}

int bitsOfPixelFormat(uint32_t format) {
    static const int bits[5] = {32, 24, 16, 8, 0};
    return format < 5 ? bits[format] : 0;
}

int levelCountFor(uint32_t width, uint32_t height, bool border) {
    uint32_t side = std::max(width, height);
    // The chain is counted on the picture inside the border: 258 becomes 256 and gives 9 levels.
    // Sides of 2 or less count as 1, which keeps the unsigned subtraction from wrapping.
    if (border) side = side > 2 ? side - 2 : 1;
    return int(log2Floor(side)) + 1;
}

void computeLevelSizes(uint32_t width, uint32_t height, bool border, int count, uint32_t* widths,
                       uint32_t* heights) {
    if (count <= 0) return;
    widths[0] = width;
    heights[0] = height;
    for (int i = 1; i < count; ++i) {
        if (border) {
            // Only the inside is halved: 258 gives 130, then 66. The minimum of 3 leaves one inner
            // pixel and keeps the next subtraction from going below zero.
            widths[i] = std::max<uint32_t>((widths[i - 1] - 2) / 2 + 2, 3);
            heights[i] = std::max<uint32_t>((heights[i - 1] - 2) / 2 + 2, 3);
        } else {
            widths[i] = std::max<uint32_t>(widths[i - 1] / 2, 1);
            heights[i] = std::max<uint32_t>(heights[i - 1] / 2, 1);
        }
    }
}

void levelZeroSize(uint32_t maxWidth, uint32_t maxHeight, int imageWidth, int imageHeight, bool border,
                   uint32_t& width, uint32_t& height) {
    // One zero limit discards both: limits 0 and 512 with a 3000 x 700 image become 1024 x 700,
    // then 1024 x 1024. Limits given by the caller are not capped here.
    if (maxWidth == 0 || maxHeight == 0) {
        maxWidth = uint32_t(std::clamp(imageWidth, 1, 1024));
        maxHeight = uint32_t(std::clamp(imageHeight, 1, 1024));
    }
    width = nextPowerOfTwo(maxWidth);
    height = nextPowerOfTwo(maxHeight);
    // Added after rounding, so 256 becomes 258; adding it before would round 258 up to 512.
    if (border) {
        width += 2;
        height += 2;
    }
}

std::string levelFileName(const std::string& base, int level, const std::string& extension) {
    return base + char('a' + level) + "." + extension;
}

// Segment 27, 3 of "map" is named "map.bbad".
std::string pyramidSegmentName(const std::string& base, int x, int y) {
    // The tile letters without the level letter.
    return base + "." + segmentName(x, y, 0).substr(0, 4);
}

void ecwSegmentGrid(int width, int height, int segmentWidth, int segmentHeight, int& columns, int& rows) {
    // Integer division drops the remainder: a width of 2500 with 1024-pixel segments gives 2
    // columns. A segment size of zero or less gives 0 instead of dividing.
    columns = segmentWidth > 0 ? std::max(width / segmentWidth, 0) : 0;
    rows = segmentHeight > 0 ? std::max(height / segmentHeight, 0) : 0;
}
