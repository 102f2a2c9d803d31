// Reads tiled picture pyramids and single pictures into memory, uploads them as OpenGL textures
// and registers both ways with the display engine. A pyramid starts in readMpf, which copies the
// header, makes one object per grid cell and, for a top pyramid, loads the levels; bindSegment
// later uploads them from the wanted level on. Pixels, level sizes and channel count of an object
// must agree, which holdsPicture checks before pixels are touched. Segments and the low resolution
// overview are owned by their pyramid. Seam borders and bounding boxes are worked out from the
// same segment grid.
#define GL_GLEXT_PROTOTYPES 1
#include "terrain/texture/TexData.h"

#include <GL/gl.h>
#include <GL/glext.h>
#include <GL/glu.h>

#include <QOpenGLContext>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <iostream>
#include <limits>

#include "geometry/meshes/GrVertexArray.h"
#include "geometry/meshes/Mesh3D.h"
#include "geometry/meshes/MeshElement.h"
#include "render/DispOpenGL.h"
#include "render/RawImage.h"
#include "terrain/pictures/Scramblers.h"
#include "terrain/pictures/TileFiles.h"
#include "terrain/pyramid/MpfFileResource.h"
#include "terrain/texture/ManagerTextureAccess.h"
#include "terrain/texture/TextureLockingInstall.h"

// ============================================================ TexMapInfo

TexMapInfo::TexMapInfo() = default;
TexMapInfo::~TexMapInfo() = default;

// ============================================================= OGTexData

OGTexData::OGTexData() { images.resize(kMaxLevels); }

OGTexData::~OGTexData() {
    // Without a current context the context's end has taken the name already.
    if (glName && QOpenGLContext::currentContext()) glDeleteTextures(1, &glName);
}

// Grows the three tables to kMaxLevels entries and never shrinks them, so levels already stored
// survive. New sizes are 0, which holdsPicture treats as an empty level.
void OGTexData::ensureTables() {
    if (images.size() < size_t(kMaxLevels)) images.resize(kMaxLevels);
    if (levelWidth.size() < size_t(kMaxLevels)) levelWidth.resize(kMaxLevels, 0);
    if (levelHeight.size() < size_t(kMaxLevels)) levelHeight.resize(kMaxLevels, 0);
}

void OGTexData::setMinFilter(unsigned int filter) { minFilter = filter; }
void OGTexData::setMagFilter(unsigned int filter) { magFilter = filter; }

// Level -1 binds the texture object and creates its name at the first use. A level from 0 up
// instead uploads that stored level as image 0 of whatever texture is bound at the time, so
// bind(-1) has to come first. A level outside the tables only sets the filters.
bool OGTexData::bind(int level) {
    if (level == -1) {
        if (!glName) {
            glGenTextures(1, &glName);
            ++creations;
        }
        glBindTexture(GL_TEXTURE_2D, glName);
        // The mipmaps are rebuilt from level 0 on each such bind, so pixels changed by setPixel
        // reach the texture then. Segments made by readMpf get no file name; for them this step is
        // skipped and bindSegment uploads the levels.
        if (!fileName.empty() && !images.empty() && !images[0].empty() && levelWidth.size() > 0) {
            gluBuild2DMipmaps(GL_TEXTURE_2D, channels, levelWidth[0], levelHeight[0], format,
                              GL_UNSIGNED_BYTE, images[0].data());
            ++uploads;
        }
        // Border texels in the image take the place of the constant colour, so the colour matters
        // only without them.
        if (border == 0) glTexParameterfv(GL_TEXTURE_2D, GL_TEXTURE_BORDER_COLOR, borderColour);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GLint(wrap));
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GLint(wrap));
    } else if (level >= 0 && level < int(images.size()) && level < int(levelWidth.size())) {
        // The sizes passed here must include the border, which is how addBorder stores them. A
        // level without pixels passes null: the image gets its size but undefined contents.
        glTexImage2D(GL_TEXTURE_2D, 0, channels, levelWidth[level], levelHeight[level], border, format,
                     GL_UNSIGNED_BYTE, holdsPicture(level) ? images[level].data() : nullptr);
        ++uploads;
    }
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GLint(magFilter));
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GLint(minFilter));
    return true;
}

// Unlike the destructor this does not ask for a context, so one must be current if a name exists.
// Zeroing the name makes a second call do nothing and lets the next bind(-1) create a new texture;
// the pixels in memory stay.
void OGTexData::releaseTexture() {
    if (glName) glDeleteTextures(1, &glName);
    glName = 0;
}

// Does nothing once a name exists, so changed pixels need a bind(-1) or a releaseTexture first.
void OGTexData::uploadAllLevels() {
    if (!glName) bind(-1);
}

// Scales one picture to power of two sides, uploads it with mipmaps and keeps the scaled pixels as
// level 0. The checks that return false all come before the first change to a member or to GL
// state, so a rejected picture leaves an earlier texture as it was.
bool OGTexData::uploadTexture(std::vector<uint8_t> pixels, unsigned pixFormat, int width, int height, int mip,
                              int borderWidth, const float* colour) {
    if (width <= 0 || height <= 0) return false;
    int pictureChannels = 0;
    unsigned pictureFormat = 0;
    // Sized and unsized names lead to the same layout of the bytes in memory, with one byte per
    // channel.
    switch (pixFormat) {
        case GL_RGB:
        case GL_RGB8:
            pictureChannels = 3;
            pictureFormat = GL_RGB;
            break;
        case GL_RGBA:
        case GL_RGBA8:
            pictureChannels = 4;
            pictureFormat = GL_RGBA;
            break;
        case GL_LUMINANCE:
        case GL_LUMINANCE8:
            pictureChannels = 1;
            pictureFormat = GL_LUMINANCE;
            break;
        case GL_LUMINANCE_ALPHA:
        case GL_LUMINANCE8_ALPHA8:
            pictureChannels = 2;
            pictureFormat = GL_LUMINANCE_ALPHA;
            break;
        default:
            // Another layout would be read with the wrong pixel size.
            std::cerr << "DispOpenGL::setup:Unsupported pixel format:" << pixFormat << std::endl;
            return false;
    }
    // Rows must be packed without gaps: a 100 x 50 RGB picture needs 15000 bytes. A longer buffer
    // is accepted and its tail ignored.
    if (pixels.size() < size_t(width) * size_t(height) * size_t(pictureChannels)) return false;
    // GLU reads with the unpack and writes with the pack setting, and both buffers are packed.
    // With GL's default of 4, an RGB row of 5 pixels, 15 bytes, would be taken as 16 and each
    // later row would shift.
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    channels = pictureChannels;
    format = pictureFormat;
    mipmapping = mip;
    for (int i = 0; i < 4; ++i) borderColour[i] = colour ? colour[i] : 0.0f;
    border = borderWidth;
    if (!glName) {
        glGenTextures(1, &glName);
        ++creations;
    }
    glBindTexture(GL_TEXTURE_2D, glName);
    // Rounds down to a power of two, so 300 gives 256. The small addend protects exact powers: a
    // quotient of 2.9999999999999996 for 8 would otherwise be cut to 2 and yield 4.
    auto floorPower = [](int n) { return 1 << int(std::log(double(n)) / std::log(2.0) + 1e-11); };
    const int pw = floorPower(width), ph = floorPower(height);
    if (pw != width || ph != height) {
        std::vector<uint8_t> scaled(size_t(pw) * ph * channels);
        gluScaleImage(format, width, height, GL_UNSIGNED_BYTE, pixels.data(), pw, ph, GL_UNSIGNED_BYTE,
                      scaled.data());
        pixels = std::move(scaled);
    }
    const GLint result =
        gluBuild2DMipmaps(GL_TEXTURE_2D, channels, pw, ph, format, GL_UNSIGNED_BYTE, pixels.data());
    ++uploads;
    if (result != 0) std::cerr << "DispOpenGL::setup:Couldn't create MipMaps:" << result << std::endl;
    // The longer side decides the length of the chain: 256 x 64 gives 1 + max(8, 6) = 9 levels.
    levelCount = 1 + std::max(int(std::log2(float(pw))), int(std::log2(float(ph))));
    // All former levels are dropped. Only level 0 is kept in memory afterwards; the smaller ones
    // exist in the GL texture alone. The tables keep at least kMaxLevels entries, as elsewhere.
    images.assign(std::max(levelCount, kMaxLevels), {});
    levelWidth.assign(std::max(levelCount, kMaxLevels), 0);
    levelHeight.assign(std::max(levelCount, kMaxLevels), 0);
    levelWidth[0] = pw;
    levelHeight[0] = ph;
    images[0] = std::move(pixels);
    // Ratio of the given to the stored size: a picture 300 pixels wide is stored with 256 and
    // gives 1.171875. Without scaling it is 1.
    scaleT = float(height) / float(ph);
    scaleS = float(width) / float(pw);
    // Fades the alpha of the kept level 0 towards its edges. Ring r gets r / border of full alpha,
    // so a border of 4 gives 0, 63, 127 and 191 from the outside inwards. The tests on r in the
    // loops keep the writes inside a picture whose one side is shorter than the border.
    if (border > 0 && channels == 4) {
        uint8_t* p = images[0].data();
        for (int r = 0; r < border; ++r) {
            const uint8_t a = uint8_t(int(float(r) / float(border) * 255.0f));
            for (int x = r; x < pw - r; ++x) {
                if (r < ph) p[(size_t(r) * pw + x) * 4 + 3] = a;
                if (ph - 1 - r >= 0) p[(size_t(ph - 1 - r) * pw + x) * 4 + 3] = a;
            }
            for (int y = r; y < ph - r; ++y) {
                if (r < pw) p[(size_t(y) * pw + r) * 4 + 3] = a;
                if (pw - 1 - r >= 0) p[(size_t(y) * pw + pw - 1 - r) * 4 + 3] = a;
            }
        }
    }
    if (border == 0) glTexParameterfv(GL_TEXTURE_2D, GL_TEXTURE_BORDER_COLOR, borderColour);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GLint(wrap));
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GLint(wrap));
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GLint(magFilter));
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GLint(minFilter));
    return true;
}

// Sets the sized internal format and the matching layout of the bytes, the pair bindSegment passes
// to GL. uploadTexture, by contrast, stores the byte layout in format. Channel counts other than 1
// to 3 are treated as RGBA.
void OGTexData::setFormatsFromChannels(int c) {
    switch (c) {
        case 1:
            format = GL_LUMINANCE8;
            pixelFormat = GL_LUMINANCE;
            break;
        case 2:
            format = GL_LUMINANCE8_ALPHA8;
            pixelFormat = GL_LUMINANCE_ALPHA;
            break;
        case 3:
            format = GL_RGB8;
            pixelFormat = GL_RGB;
            break;
        default:
            format = GL_RGBA8;
            pixelFormat = GL_RGBA;
            break;
    }
    channels = c;
    // A mode from the description overrides the internal format only; pixelFormat must go on
    // describing the bytes in memory.
    if (mode != 0) format = unsigned(mode);
}

// Takes over the pixels and size of one level. Pixels already there are replaced in either case;
// warnTwice decides only whether that is reported, with column and row used for the message. A
// level outside the tables is dropped silently.
void OGTexData::storeLevel(PicImage picture, int level, bool warnTwice, int column, int row) {
    ensureTables();
    if (level < 0 || level >= kMaxLevels) return;
    if (!images[level].empty()) {
        if (warnTwice)
            std::cerr << "Check that: Level " << level << " of Segment (" << column << "/" << row
                      << ") twice loaded !" << std::endl;
        images[level].clear();
    }
    levelWidth[level] = picture.width;
    levelHeight[level] = picture.height;
    images[level] = std::move(picture.pixels);
}

// Stores a picture that was read elsewhere; an empty one returns false and changes nothing. At the
// coarsest level of the files the smaller levels are derived from it too, so that the mipmap chain
// goes on below the files.
bool OGTexData::takeLevelPicture(std::optional<PicImage> picture, int level, int maxLevel) {
    if (!picture) return false;
    if (rowsScrambled) descrambleRows(*picture);
    setFormatsFromChannels(picture->channels);
    const bool derive = level == maxLevel;
    // storeLevel moves the pixels out of the picture, so the halving below needs a copy to go on
    // from.
    PicImage current = *picture;
    storeLevel(std::move(*picture), level, false, 0, 0);
    // With each side halved per step, a 64 x 64 picture at maxLevel 4 fills levels 5 to 10 with
    // sides 32 down to 1, as far as kMaxLevels allows. A failed step ends the chain and keeps what
    // was stored.
    for (int l = level + 1; derive && l < kMaxLevels && (current.width > 1 || current.height > 1); ++l) {
        std::optional<PicImage> half = halveImage(current);
        if (!half) break;
        current = *half;
        storeLevel(std::move(*half), l, false, 0, 0);
    }
    return true;
}

// Fills level l from the file of level min(l, m), trying the tile, then the dummy picture of that
// level, then a white square. With noFallback a missing tile returns false and leaves the level as
// it was. The grid offsets enter only the file name; messages use the plain c and r.
bool OGTexData::loadTileLevel(const std::string& base, int c, int r, int l, int m, bool noFallback) {
    if (l < 0 || l >= kMaxLevels || m < 0) return false;
    const int level = std::min(l, m);
    const std::string extension = segmentExtension(fileFormat, enciphered);
    const std::string name = base + "." + segmentName(c + offsetColumn, r + offsetRow, level) + extension;
    std::optional<PicImage> picture = readTilePicture(name, hasPassword ? &password : nullptr);
    bool fromTile = bool(picture);
    if (!picture) {
        if (noFallback) return false;
        picture = readTilePicture(base + ".dummy." + segmentName(0, 0, level) + extension,
                                  hasPassword ? &password : nullptr);
        if (!picture) {
            // The side halves per level: 1024 at level 0, 128 at level 3, and at least 1.
            const int side = std::max(1024 >> level, 1);
            picture = makePicture(side, side, 3);
            if (!picture) return false;
            std::fill(picture->pixels.begin(), picture->pixels.end(), uint8_t(255));
        }
    }
    // Only a real tile is descrambled; applying this to the dummy or the white square would treat
    // rows as scrambled that are taken as they are.
    if (fromTile && rowsScrambled) descrambleRows(*picture);
    setFormatsFromChannels(picture->channels);
    PicImage current = *picture;
    storeLevel(std::move(*picture), l, true, c, r);
    // As in takeLevelPicture, the coarsest file level also supplies the smaller ones.
    if (l == m) {
        for (int k = l + 1; k < kMaxLevels && (current.width > 1 || current.height > 1); ++k) {
            std::optional<PicImage> half = halveImage(current);
            if (!half) break;
            current = *half;
            storeLevel(std::move(*half), k, true, c, r);
        }
    }
    return true;
}

// Joins four pictures to one level twice as wide and high. All four must be read and agree in size
// and channels; otherwise false is returned before anything is stored.
bool OGTexData::loadSplitLevel(int l, int m) {
    if (splitStems.size() != 4) return false;
    std::optional<PicImage> parts[4];
    for (int i = 0; i < 4; ++i) {
        // The level is a letter after the stem: level 2 of a stem ending in x is read from a name
        // ending in xc.tiff.
        parts[i] = readTilePicture(splitStems[i] + levelLetter(std::min(l, m)) + ".tiff", nullptr);
        if (!parts[i]) return false;
        if (rowsScrambled) descrambleRows(*parts[i]);
    }
    const int w = parts[0]->width, h = parts[0]->height, ch = parts[0]->channels;
    for (auto& p : parts)
        if (p->width != w || p->height != h || p->channels != ch) return false;
    std::optional<PicImage> joined = makePicture(2 * w, 2 * h, ch);
    if (!joined) return false;
    // Rows count from the bottom: the first two stems fill the first h rows.
    for (int i = 0; i < 4; ++i) {
        // Part 0 lands at (0, 0), part 1 at (w, 0), part 2 at (0, h) and part 3 at (w, h).
        const int x0 = (i % 2) * w, y0 = (i / 2) * h;
        for (int y = 0; y < h; ++y)
            std::memcpy(joined->row(y0 + y) + size_t(x0) * ch, parts[i]->row(y), size_t(w) * ch);
    }
    joined->grey = parts[0]->grey;
    joined->alpha = parts[0]->alpha;
    setFormatsFromChannels(ch);
    PicImage current = *joined;
    storeLevel(std::move(*joined), l, true, 0, 0);
    if (l == m) {
        for (int k = l + 1; k < kMaxLevels && (current.width > 1 || current.height > 1); ++k) {
            std::optional<PicImage> half = halveImage(current);
            if (!half) break;
            current = *half;
            storeLevel(std::move(*half), k, true, 0, 0);
        }
    }
    return true;
}

// Four names replace the list, four nulls clear it and a mixture leaves it alone. The list thus
// holds either none or four entries, which readMpf relies on when it passes entries 0 to 3 to each
// segment.
void OGTexData::setSplitFileNames(const std::string* a, const std::string* b, const std::string* c,
                                  const std::string* d) {
    const int given = (a != nullptr) + (b != nullptr) + (c != nullptr) + (d != nullptr);
    if (given == 4) {
        splitStems = {*a, *b, *c, *d};
    } else if (given == 0) {
        splitStems.clear();
    } else {
        std::cerr << "Warning:\n"
                  << "It was tried to set some Split-Filenames to real values and\n"
                  << "some to Null; but that's not allowed!!\n"
                  << "Therefore the values will not be changed!!\n\n"
                  << "Always set ALL Split-Filenames to some char* or ALL to Null!\n";
    }
}

// Returns the stored bytes as floats from 0 to 255, not scaled to 1. Channels the picture lacks
// stay 0, so alpha is 0 for an RGB picture. A position outside or a level without pixels gives
// four zeros, the same as a black pixel.
std::array<float, 4> OGTexData::getPixel(int level, int x, int y) const {
    std::array<float, 4> v{0, 0, 0, 0};
    if (!holdsPicture(level) || x < 0 || y < 0 || x >= levelWidth[level] || y >= levelHeight[level]) return v;
    const uint8_t* p = images[level].data() + (size_t(y) * levelWidth[level] + x) * channels;
    for (int c = 0; c < std::min(channels, 4); ++c) v[c] = p[c];
    return v;
}

// Values are clamped and then truncated, so 127.9 is stored as 127. Only the picture in memory
// changes; the GL texture follows at a later upload.
void OGTexData::setPixel(int level, int x, int y, const std::array<float, 4>& value) {
    if (!holdsPicture(level) || x < 0 || y < 0 || x >= levelWidth[level] || y >= levelHeight[level]) return;
    uint8_t* p = images[level].data() + (size_t(y) * levelWidth[level] + x) * channels;
    for (int c = 0; c < std::min(channels, 4); ++c) p[c] = uint8_t(std::clamp(value[c], 0.0f, 255.0f));
}

// The guard for access to pixels. A known size alone proves nothing: readMpf sets sizes before
// pixels arrive, and bindSegment may clear the pixels after an upload. The buffer must therefore
// also hold at least width * height * channels bytes.
bool OGTexData::holdsPicture(int level) const {
    if (level < 0 || level >= int(images.size()) || level >= int(levelWidth.size()) ||
        level >= int(levelHeight.size()))
        return false;
    const int w = levelWidth[size_t(level)], h = levelHeight[size_t(level)];
    return w > 0 && h > 0 && channels > 0 && images[size_t(level)].size() >= size_t(w) * size_t(h) * channels;
}

// Copies one outer row or column into a packed buffer. A row lies in one piece, while the pixels
// of a column are w * ch bytes apart and are gathered singly. An empty result means that the level
// has no pixels, which makeSeamBorders uses to skip it.
std::vector<uint8_t> OGTexData::edge(int level, bool column, bool last) const {
    if (!holdsPicture(level)) return {};
    const size_t w = size_t(levelWidth[size_t(level)]), h = size_t(levelHeight[size_t(level)]);
    const size_t ch = size_t(channels);
    const uint8_t* p = images[size_t(level)].data();
    if (!column) {
        const uint8_t* row = p + (last ? h - 1 : 0) * w * ch;
        return std::vector<uint8_t>(row, row + w * ch);
    }
    std::vector<uint8_t> out(h * ch);
    const size_t x = last ? w - 1 : 0;
    for (size_t y = 0; y < h; ++y) std::memcpy(out.data() + y * ch, p + (y * w + x) * ch, ch);
    return out;
}

void OGTexData::setEdge(int level, bool column, bool last, const std::vector<uint8_t>& pixels) {
    if (!holdsPicture(level)) return;
    const size_t w = size_t(levelWidth[size_t(level)]), h = size_t(levelHeight[size_t(level)]);
    const size_t ch = size_t(channels);
    // A buffer too short for the edge leaves the picture unchanged; of a longer one only the front
    // part is used.
    if (pixels.size() < (column ? h : w) * ch) return;
    uint8_t* p = images[size_t(level)].data();
    if (!column) {
        std::memcpy(p + (last ? h - 1 : 0) * w * ch, pixels.data(), w * ch);
        return;
    }
    const size_t x = last ? w - 1 : 0;
    for (size_t y = 0; y < h; ++y) std::memcpy(p + (y * w + x) * ch, pixels.data() + y * ch, ch);
}

std::vector<uint8_t> OGTexData::getFirstRow(int level) const { return edge(level, false, false); }
std::vector<uint8_t> OGTexData::getLastRow(int level) const { return edge(level, false, true); }
std::vector<uint8_t> OGTexData::getFirstColumn(int level) const { return edge(level, true, false); }
std::vector<uint8_t> OGTexData::getLastColumn(int level) const { return edge(level, true, true); }
void OGTexData::setFirstRow(int level, const std::vector<uint8_t>& pixels) {
    setEdge(level, false, false, pixels);
}
void OGTexData::setLastRow(int level, const std::vector<uint8_t>& pixels) {
    setEdge(level, false, true, pixels);
}
void OGTexData::setFirstColumn(int level, const std::vector<uint8_t>& pixels) {
    setEdge(level, true, false, pixels);
}
void OGTexData::setLastColumn(int level, const std::vector<uint8_t>& pixels) {
    setEdge(level, true, true, pixels);
}

// Puts a ring of one pixel around the given level, or around all stored levels when the index is
// outside the table, as with -1. A 256 x 256 level becomes 258 x 258, the size GL expects with
// border 1. It belongs once on each level: a second call would add another ring while border stays
// 1.
void OGTexData::addBorder(int level) {
    const bool one = level >= 0 && level < int(images.size());
    const int from = one ? level : 0, to = one ? level : int(images.size()) - 1;
    bool ringed = false;
    for (int l = from; l <= to; ++l) {
        if (!holdsPicture(l)) continue;
        const size_t w = size_t(levelWidth[size_t(l)]), h = size_t(levelHeight[size_t(l)]);
        const size_t ch = size_t(channels), nw = w + 2, nh = h + 2;
        const std::vector<uint8_t>& old = images[size_t(l)];
        std::vector<uint8_t> out(nw * nh * ch);
        // Every ring pixel repeats the nearest picture pixel: rows and columns
        // their outermost neighbours, corners the corner pixels.
        for (size_t y = 0; y < nh; ++y) {
            // Maps a ringed row to its source row: for h = 4, rows 0 to 5 read 0, 0, 1, 2, 3, 3.
            const size_t sy = std::clamp<size_t>(y, 1, h) - 1;
            uint8_t* dst = out.data() + y * nw * ch;
            const uint8_t* src = old.data() + sy * w * ch;
            std::memcpy(dst, src, ch);
            std::memcpy(dst + ch, src, w * ch);
            std::memcpy(dst + (nw - 1) * ch, src + (w - 1) * ch, ch);
        }
        images[size_t(l)] = std::move(out);
        levelWidth[size_t(l)] = int(nw);
        levelHeight[size_t(l)] = int(nh);
        ringed = true;
    }
    if (ringed) border = 1;
}

// Finds the part of level 0 that is not fully transparent, in texture coordinates. A stored box
// wins over the search. The search needs GL_RGBA in format, as uploadTexture sets it; tiles
// normally carry the sized GL_RGBA8 and get the whole unit square.
BBox2D OGTexData::opaqueBox() const {
    if (storedOpaqueBox) return *storedOpaqueBox;
    if (format != GL_RGBA || channels != 4 || !holdsPicture(0)) return BBox2D(P2D(0, 0), P2D(1, 1));
    const int w = levelWidth[0], h = levelHeight[0];
    const uint8_t* p = images[0].data();
    // The limits start inverted, so the first visible pixel sets all four; if x1 is still -1 at
    // the end, there was none and a default box is returned.
    int x0 = w, x1 = -1, y0 = h, y1 = -1;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            if (p[(size_t(y) * w + x) * 4 + 3] != 0) {
                x0 = std::min(x0, x);
                x1 = std::max(x1, x);
                y0 = std::min(y0, y);
                y1 = std::max(y1, y);
            }
    if (x1 < 0) return BBox2D();
    // A one-pixel axis has no width - 1 to divide by: its pixel covers it all.
    const auto span = [](int first, int last, int n, double& lo, double& hi) {
        if (n == 1) {
            lo = 0.0;
            hi = 1.0;
        } else {
            // Dividing by n - 1 puts the last pixel at exactly 1: with a width of 5, pixels 1 to 3
            // give 0.25 to 0.75.
            lo = double(first) / double(n - 1);
            hi = double(last) / double(n - 1);
        }
    };
    double u0, u1, v0, v1;
    span(x0, x1, w, u0, u1);
    span(y0, y1, h, v0, v1);
    return BBox2D(P2D(u0, v0), P2D(u1, v1));
}

// ============================================================ OGCTexData

OGCTexData::OGCTexData() { magFilter = minFilter = GL_NEAREST; }

OGCTexData::~OGCTexData() = default;

// Creates the mutex at the first call. The guard mutex makes threads that arrive together get the
// same one. It is released on return, and the caller still has to lock the mutex it receives.
std::mutex& OGCTexData::nodeLock() {
    std::lock_guard<std::mutex> guard(nodeLockGuard_);
    if (!nodeLock_) nodeLock_ = std::make_unique<std::mutex>();
    return *nodeLock_;
}

// Segments of a child are pyramids themselves and marked as children too, so the hierarchy can go
// on downwards; any other pyramid gets plain textures.
std::unique_ptr<OGTexData> OGCTexData::makeSegment() {
    if (isChild) {
        auto child = std::make_unique<OGCTexData>();
        child->isChild = true;
        return child;
    }
    return std::make_unique<OGTexData>();
}

// Segments are stored row by row: with 8 columns, (3, 2) is index 19. The second check is needed
// because loadMeshBoxes can set a grid without making segments.
OGTexData* OGCTexData::segment(int column, int row) const {
    if (column < 0 || row < 0 || column >= columns || row >= rows) return nullptr;
    const size_t i = size_t(column) + size_t(row) * columns;
    return i < segments.size() ? segments[i].get() : nullptr;
}

// With policy 2 bindSegment drops the pixels of each level it has uploaded, with 1 only if the
// wanted level was 0; other values keep them.
void OGCTexData::setReleasePolicy(int policy) {
    releasePolicy = policy;
    for (auto& s : segments) s->setReleasePolicy(policy);
}

// The segments get the value at once, but GL sees it at their next bind. The overview keeps its
// own filter.
void OGCTexData::setMinFilter(unsigned int filter) {
    minFilter = filter;
    for (auto& s : segments) s->setMinFilter(filter);
}

void OGCTexData::setMagFilter(unsigned int filter) {
    magFilter = filter;
    for (auto& s : segments) s->setMagFilter(filter);
}

// Without an overview the call is ignored, whether it switches on or off.
void OGCTexData::setUseLowRes(bool on) {
    if (lowRes) useLowRes = on;
}

// Level 0 is the finest, so the next bindSegment asks for full resolution.
void OGCTexData::resetBestLevels() { std::fill(chosenLevel.begin(), chosenLevel.end(), 0); }

void OGCTexData::setBaseDirectory(const std::string* directory) {
    hasBaseDirectory = directory != nullptr;
    baseDirectory = directory ? *directory : std::string();
}

// Takes ownership of the pointer. A former overview is deleted, and null just removes it. The
// overview shares the area of its pyramid, so the area must be set before this call.
void OGCTexData::setLowResTexture(OGTexData* texture) {
    // Installing the overview it already owns must not delete it.
    if (texture != lowRes.get()) lowRes.reset(texture);
    if (lowRes) lowRes->area = area;
}

// Frees the GL objects of the pyramid, its segments and its overview; pixels in memory stay.
void OGCTexData::releaseAllTextures() {
    releaseTexture();
    for (auto& s : segments) s->releaseTexture();
    if (lowRes) lowRes->releaseTexture();
}

// Reads the description and builds the segment grid. An unreadable header or too many parts return
// false before a member changes. The header fields must be taken over first, because the segments
// copy them. A top pyramid needs a current GL context and loads all levels here; the segments of a
// child get sizes and settings but no pixels yet.
bool OGCTexData::readMpf(const std::string& name) {
    MpfHeader h;
    if (!readMpfHeader(name, hasBaseDirectory ? baseDirectory : std::string(), false, h)) return false;
    // Segment names give each axis two letters: 26 x 26 segments at most.
    if (h.parts[0] > kMaxSegmentsPerAxis || h.parts[1] > kMaxSegmentsPerAxis) {
        std::cerr << "Error: Too many Parts (at most " << kMaxSegmentsPerAxis << " per axis)." << std::endl;
        return false;
    }
    header = h;
    columns = h.parts[0];
    rows = h.parts[1];
    maxLevel = h.maxLevel;
    baseName = h.baseName;
    lowResName = h.lowResPicture;
    sizeWidth = h.size[0];
    sizeHeight = h.size[1];
    fileEncrypted = h.fileEncrypted;
    password = h.password;
    hasPassword = !h.password.empty();
    mode = h.mode;
    fileFormat = h.fileFormat;
    offsetColumn = h.offset[0];
    offsetRow = h.offset[1];
    rowsScrambled = h.isDeranged;
    area = h.area;
    pictureLevelCount = h.levelCount;
    std::copy(std::begin(h.levelWidth), std::end(h.levelWidth), pictureWidth);
    std::copy(std::begin(h.levelHeight), std::end(h.levelHeight), pictureHeight);
    if (!h.splitNames.empty() && h.splitNames.size() == 4)
        setSplitFileNames(&h.splitNames[0], &h.splitNames[1], &h.splitNames[2], &h.splitNames[3]);

    if (!isChild) chosenLevel.assign(size_t(columns) * rows, 0);
    fileName = name.substr(0, 199);
    // Hierarchical children may be read on a loader thread: they make no GL
    // calls and keep the wrap mode their parent gave them.
    if (!isChild) {
        if (!glName) {
            glGenTextures(1, &glName);
            ++creations;
        }
        // The wrap mode depends on the GL version and must be fixed before the loop below, where
        // each segment copies it.
        wrap = getOpenGLVersion() > 1.1 ? 0x812F : 0x2900;
    }
    segments.clear();
    boxes.clear();
    for (int r = 0; r < rows; ++r) {
        for (int c = 0; c < columns; ++c) {
            const size_t index = size_t(c) + size_t(r) * columns;
            // Keeps boxes as long as the grid even if the header lists fewer; the rest start as
            // default boxes.
            boxes.push_back(index < h.segmentBoxes.size() ? h.segmentBoxes[index] : BBox3D());
            std::unique_ptr<OGTexData> s = makeSegment();
            if (!splitStems.empty())
                s->setSplitFileNames(&splitStems[0], &splitStems[1], &splitStems[2], &splitStems[3]);
            s->border = border;
            std::copy(std::begin(borderColour), std::end(borderColour), s->borderColour);
            s->wrap = wrap;
            s->minFilter = minFilter;
            s->magFilter = magFilter;
            s->mipmapping = mipmapping;
            s->format = format;
            s->mode = mode;
            s->fileFormat = fileFormat;
            s->offsetColumn = offsetColumn;
            s->offsetRow = offsetRow;
            s->password = password;
            s->hasPassword = hasPassword;
            s->enciphered = fileEncrypted;
            s->rowsScrambled = rowsScrambled;
            s->levelWidth.assign(kMaxLevels, 0);
            s->levelHeight.assign(kMaxLevels, 0);
            for (int l = 0; l < kMaxLevels; ++l) {
                // The picture is shared out evenly: 4096 pixels in 4 columns give 1024 per
                // segment. These are expected sizes; storeLevel replaces them with those of the
                // picture that was really read.
                s->levelWidth[l] = columns ? pictureWidth[l] / columns : 0;
                s->levelHeight[l] = rows ? pictureHeight[l] / rows : 0;
            }
            if (!isChild) {
                // Runs from the finest to the coarsest file level; the last call also derives the
                // smaller levels.
                for (int l = 0; l <= maxLevel && l < kMaxLevels; ++l) {
                    if (!s->splitStems.empty())
                        s->loadSplitLevel(l, maxLevel);
                    else
                        s->loadTileLevel(baseName, c, r, l, maxLevel, false);
                }
            }
            const int sw = columns ? pictureWidth[0] / columns : 0, sh = rows ? pictureHeight[0] / rows : 0;
            // Segments of 1024 x 512 give 1 + 10 = 11 levels. The tests for 0 keep log2 away from
            // a size without a logarithm.
            s->levelCount =
                1 + std::max(sw > 0 ? int(std::log2(float(sw))) : 0, sh > 0 ? int(std::log2(float(sh))) : 0);
            segments.push_back(std::move(s));
        }
    }
    if (!isChild) {
        levelWidth.assign(pictureWidth, pictureWidth + kMaxLevels);
        levelHeight.assign(pictureHeight, pictureHeight + kMaxLevels);
    }
    // With split files, level 3 of the first segment serves as the overview. It is handed over as
    // 128 x 128 RGB, so uploadTexture refuses it when it has fewer than 49152 bytes. A copy is
    // used because the segment still needs its own pixels.
    if (!splitStems.empty() && !segments.empty() && segments[0]->images.size() > 3 &&
        !segments[0]->images[3].empty()) {
        auto overview = std::make_unique<OGTexData>();
        std::vector<uint8_t> copy = segments[0]->images[3];
        if (overview->uploadTexture(std::move(copy), GL_RGB, 128, 128, 1, 0, nullptr))
            setLowResTexture(overview.release());
    }
    // "[CREATELOWRES]" builds the overview from that level of the segments.
    if (!isChild && h.createLowRes >= 0) createLowRes(h.createLowRes);
    return true;
}

// Binds a segment and uploads its levels from the chosen one on, unless its texture is already
// that fine. With level 2 loaded, a wish for 3 returns early and a wish for 1 uploads again.
void OGCTexData::bindSegment(int c, int r) {
    OGTexData* s = segment(c, r);
    if (!s) {
        std::cerr << "Segment-index out of bounds!!" << std::endl;
        return;
    }
    const size_t index = size_t(c) + size_t(r) * columns;
    s->wantedLevel = index < chosenLevel.size() ? chosenLevel[index] : 0;
    if (s->wantedLevel < 0 || s->wantedLevel > 26) {
        std::cerr << "Error in Part (" << c << "/" << r << ") "
                  << " bestLevel=" << s->wantedLevel << std::endl;
        return;
    }
    // Must be read before bind(-1), which creates a missing name. loadedLevel may be left from a
    // released texture and counts only if a texture existed.
    const bool hadTexture = s->glName != 0;
    s->bind(-1);
    if (hadTexture && s->loadedLevel <= s->wantedLevel) return;
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    int count = 0;
    // Counts the levels larger than 1 x 1: from 256 x 256 these are the 8 with sides 256 to 2. A
    // level of size 0 ends the count as well.
    for (int l = s->wantedLevel; l < kMaxLevels && l < int(s->levelWidth.size()); ++l) {
        if (s->levelWidth[l] > 1 || s->levelHeight[l] > 1)
            ++count;
        else
            break;
    }
    // Without a border the 1 x 1 level still has to be added, 9 in the example. With a ring it is
    // 3 x 3 and was counted above.
    if (border == 0) ++count;
    for (int k = 0; k < count; ++k) {
        const int l = s->wantedLevel + k;
        if (l >= kMaxLevels || l >= int(s->levelWidth.size())) break;
        // Stored level wantedLevel + k becomes mipmap k, so a coarser choice makes a smaller but
        // complete texture.
        glTexImage2D(GL_TEXTURE_2D, k, GLint(s->format), s->levelWidth[l], s->levelHeight[l], border,
                     s->pixelFormat ? s->pixelFormat : GL_RGB, GL_UNSIGNED_BYTE,
                     s->holdsPicture(l) ? s->images[l].data() : nullptr);
        ++s->uploads;
        // Clearing removes only the pixels; the size stays in the tables, and holdsPicture is
        // false from then on.
        if (releasePolicy == 2 || (releasePolicy == 1 && s->wantedLevel == 0)) s->images[l].clear();
    }
    s->loadedLevel = s->wantedLevel;
}

// A child binds itself at the given level. A top pyramid binds its overview as a whole and ignores
// the level. A cleared flag is merely reported, while a missing overview returns false.
bool OGCTexData::bindLowRes(int level) {
    if (isChild) return OGTexData::bind(level);
    if (!useLowRes) std::cerr << "LowResolution-Pic - Aufruf bei falschem Flag !" << std::endl;
    if (!lowRes) {
        std::cerr << "Nicht existierendes LowResolution-Pic verlangt!" << std::endl;
        return false;
    }
    return lowRes->bind(-1);
}

// Joins level l of all segments into one picture and installs it as the overview: 4 x 2 segments
// of 64 x 64 give 256 x 128. The first segment sets the size of a cell. The pixels of that level
// must still be in memory.
void OGCTexData::createLowRes(int l) {
    if (segments.empty() || l < 0 || l >= kMaxLevels) return;
    const int ch = 3;
    const int sw = segments[0]->levelWidth.size() > size_t(l) ? segments[0]->levelWidth[l] : 0;
    const int sh = segments[0]->levelHeight.size() > size_t(l) ? segments[0]->levelHeight[l] : 0;
    const int w = sw * columns, h = sh * rows;
    if (w <= 0 || h <= 0) return;
    // White is the starting value, so cells that are skipped below stay white.
    std::vector<uint8_t> out(size_t(w) * h * ch, 255);
    for (int r = 0; r < rows; ++r) {
        for (int c = 0; c < columns; ++c) {
            OGTexData* s = segment(c, r);
            // A segment of another size (a white fallback tile, say) would be
            // copied with the wrong row length: its area stays white too.
            if (!s || s->channels != ch || !s->holdsPicture(l) || s->levelWidth[size_t(l)] != sw ||
                s->levelHeight[size_t(l)] != sh)
                continue;
            // Grid row 0 is the top row while pixel rows count from the bottom: with 2 rows of 64
            // pixels, row 0 is written from y = 64 on.
            for (int y = 0; y < sh; ++y)
                std::memcpy(out.data() + (size_t(y + (rows - 1 - r) * sh) * w + size_t(c) * sw) * ch,
                            s->images[l].data() + size_t(y) * sw * ch, size_t(sw) * ch);
        }
    }
    auto overview = std::make_unique<OGTexData>();
    if (overview->uploadTexture(std::move(out), GL_RGB, w, h, 1, 0, nullptr))
        setLowResTexture(overview.release());
}

// Gives the same index order as segment, with -1 for a position outside the grid or beyond the
// stored boxes.
int OGCTexData::boxIndex(int c, int r) const {
    if (c < 0 || r < 0 || c >= columns || r >= rows) return -1;
    const size_t i = size_t(c) + size_t(r) * columns;
    return i < boxes.size() ? int(i) : -1;
}

void OGCTexData::setSegmentBox(int c, int r, const BBox3D& box) {
    const int i = boxIndex(c, r);
    if (i < 0)
        std::cerr << "BBox adress not in array!" << std::endl;
    else
        boxes[size_t(i)] = box;
}

// The box only grows, so old extents have to be reset first if they should not count;
// loadMeshBoxes does this.
void OGCTexData::extendSegmentBox(int c, int r, const P3D& point) {
    const int i = boxIndex(c, r);
    if (i < 0)
        std::cerr << "BBox adress not in array!  (" << c << "/" << r << ")" << std::endl;
    else
        boxes[size_t(i)].add(point);
}

// --------------------------------------------------------------- seams

void OGCTexData::addBorder(int) { makeSeamBorders(); }

// Rings each segment level with the outer pixels of its neighbours, so that filtering at a shared
// edge finds the adjoining picture. First all edges are copied, then every segment gets a ring of
// its own pixels, and last the ring is overwritten where a neighbour fits. Reading edges during
// the last step would return rings instead of picture pixels.
void OGCTexData::makeSeamBorders() {
    // Hierarchical pyramids (a child, or a top whose segments are pyramids
    // filled by the loader thread) keep their pictures as they are.
    if (isChild) return;
    for (const auto& s : segments)
        if (dynamic_cast<const OGCTexData*>(s.get())) return;
    // The outer pixels of every segment level, taken before any ring goes on.
    struct Edges {
        int w = 0, h = 0, ch = 0;
        std::vector<uint8_t> bottom, top, left, right;
    };
    const size_t count = std::min(segments.size(), size_t(std::max(columns, 0)) * size_t(std::max(rows, 0)));
    std::vector<std::vector<Edges>> edges(count, std::vector<Edges>(kMaxLevels));
    for (size_t i = 0; i < count; ++i) {
        const OGTexData* s = segments[i].get();
        for (int l = 0; s && l < kMaxLevels; ++l) {
            // An empty row marks a level without pixels; its entry keeps w = 0, which the later
            // steps test.
            std::vector<uint8_t> bottom = s->getFirstRow(l);
            if (bottom.empty()) continue;
            Edges& e = edges[i][size_t(l)];
            e.w = s->levelWidth[size_t(l)];
            e.h = s->levelHeight[size_t(l)];
            e.ch = s->channels;
            e.bottom = std::move(bottom);
            e.top = s->getLastRow(l);
            e.left = s->getFirstColumn(l);
            e.right = s->getLastColumn(l);
        }
    }
    // The pyramid's own value has to change too, because bindSegment passes it to GL for all
    // segments.
    border = 1;
    // Names the base class version, which works on the pixels; -1 selects all levels.
    for (size_t i = 0; i < count; ++i)
        if (segments[i]) segments[i]->OGTexData::addBorder(-1);

    for (int r = 0; r < rows; ++r) {
        for (int c = 0; c < columns; ++c) {
            const size_t i = size_t(c) + size_t(r) * size_t(columns);
            if (i >= count || !segments[i]) continue;
            OGTexData& s = *segments[i];
            for (int l = 0; l < kMaxLevels; ++l) {
                const Edges& own = edges[i][size_t(l)];
                if (own.w == 0) continue;
                const size_t ch = size_t(own.ch);
                // The picture pixel next to the segment at (x, y), x in -1..w,
                // y in -1..h (y upwards; grid row 0 is the top row), when a
                // neighbour holds it; null where the ring keeps its own copy.
                const auto neighbourPixel = [&](int x, int y) -> const uint8_t* {
                    int dc = x < 0 ? -1 : x >= own.w ? 1 : 0;
                    int dr = y < 0 ? 1 : y >= own.h ? -1 : 0;
                    // At the rim of the grid the step is cancelled. A corner then falls back to
                    // the other axis: in column 0 the lower left corner takes its pixel from the
                    // segment below.
                    if (c + dc < 0 || c + dc >= columns) dc = 0;
                    if (r + dr < 0 || r + dr >= rows) dr = 0;
                    if (dc == 0 && dr == 0) return nullptr;
                    const size_t j = size_t(c + dc) + size_t(r + dr) * size_t(columns);
                    if (j >= count) return nullptr;
                    const Edges& n = edges[j][size_t(l)];
                    if (n.w == 0 || n.ch != own.ch) return nullptr;
                    // A diagonal neighbour gives the corner that touches: the lower left one
                    // supplies the last pixel of its top row.
                    if (dc != 0 && dr != 0) {
                        const std::vector<uint8_t>& row = dr < 0 ? n.bottom : n.top;
                        return row.data() + size_t(dc < 0 ? n.w - 1 : 0) * ch;
                    }
                    if (dc != 0) {
                        // With different heights, pixel y of the two segments would not lie side
                        // by side, so the ring keeps its own copy. The same holds for widths
                        // below.
                        if (n.h != own.h) return nullptr;
                        const std::vector<uint8_t>& column = dc < 0 ? n.right : n.left;
                        return column.data() + size_t(std::clamp(y, 0, own.h - 1)) * ch;
                    }
                    if (n.w != own.w) return nullptr;
                    const std::vector<uint8_t>& row = dr < 0 ? n.bottom : n.top;
                    return row.data() + size_t(std::clamp(x, 0, own.w - 1)) * ch;
                };
                // Works on a copy of the ring and replaces just those pixels a neighbour provides,
                // so the others keep their repeated value.
                const auto fill = [&](std::vector<uint8_t> ring, int length, auto position) {
                    for (int k = 0; k < length; ++k) {
                        const auto [x, y] = position(k);
                        if (const uint8_t* p = neighbourPixel(x, y))
                            std::memcpy(ring.data() + size_t(k) * ch, p, ch);
                    }
                    return ring;
                };
                const int nw = own.w + 2, nh = own.h + 2;
                // Position k stands for picture coordinate k - 1, so k runs over -1 to w and
                // includes both corners. The columns write the corners again from the same
                // positions and get the same pixels.
                s.setFirstRow(l, fill(s.getFirstRow(l), nw, [](int k) { return std::pair(k - 1, -1); }));
                s.setLastRow(l, fill(s.getLastRow(l), nw, [&](int k) { return std::pair(k - 1, own.h); }));
                s.setFirstColumn(l,
                                 fill(s.getFirstColumn(l), nh, [](int k) { return std::pair(-1, k - 1); }));
                s.setLastColumn(l,
                                fill(s.getLastColumn(l), nh, [&](int k) { return std::pair(own.w, k - 1); }));
            }
        }
    }
}

// ---------------------------------------------------- description and boxes

bool OGCTexData::writeMpf(const std::string& path) const {
    // Starting from the header as it was read keeps the fields that are not overwritten below.
    MpfHeader h = header;
    h.baseName = baseName;
    h.lowResPicture = lowResName;
    h.fileEncrypted = fileEncrypted;
    h.password = hasPassword ? password : std::string();
    h.resolution[0] = pictureWidth[0];
    h.resolution[1] = pictureHeight[0];
    h.size[0] = sizeWidth;
    h.size[1] = sizeHeight;
    h.parts[0] = columns;
    h.parts[1] = rows;
    h.maxLevel = maxLevel;
    h.mode = mode;
    h.segmentBoxes = boxes;
    // The leading colons select the free function; without them the member of the same name would
    // hide it.
    return ::writeMpf(h, path);
}

// Extends each segment's box by the vertices whose texture coordinates fall into it. Vertices
// shared by several elements are added repeatedly, which does not change the result. Existing
// boxes are enlarged, not reset.
void OGCTexData::boxesFromMesh(const PolygonalMesh& mesh) {
    std::cout << "Aus einem gegebenen Mesh die BBoxen berechnen" << std::endl;
    const GrVertexArray* vertices = mesh.getVertexArray();
    if (!vertices || !(vertices->getMode() & GRV_TEXTURE) || columns <= 0 || rows <= 0) {
        std::cerr << "Mesh boxes: no texture coordinates or no segment grid, no boxes computed." << std::endl;
        return;
    }
    // The segment a texture coordinate falls in; the far edge belongs to the
    // last segment. Coordinates outside the picture belong to none.
    const auto cell = [](double t, int n) {
        // The negated form also rejects a coordinate that is not a number, since any comparison
        // with it is false.
        if (!(t >= 0.0 && t <= 1.0)) return -1;
        // With n = 4, 0.5 gives cell 2, and 1.0 gives 4, which is drawn back to 3.
        return std::min(int(std::floor(double(n) * t)), n - 1);
    };
    for (int e = 0; e < mesh.elementCount(); ++e) {
        const MeshEl* element = mesh.element(e);
        if (!element || element->deleted) continue;
        // Every vertex, so that each box holds all of its segment's surface.
        for (int k = 0; k < element->vertexCount(); ++k) {
            const int v = element->getVertex(k);
            if (v < 0 || v >= vertices->getNumVertices()) continue;
            const P2D t = vertices->getTexCoord(v);
            const int c = cell(t.x, columns), r = cell(t.y, rows);
            if (c < 0 || r < 0) continue;
            extendSegmentBox(c, r, vertices->getP3D(v));
        }
    }
}

// Replaces all boxes with ones computed from a mesh file. The checks and the reading come before
// the first assignment, so a false return leaves grid and boxes as they were.
bool OGCTexData::loadMeshBoxes(const std::string& meshFile, int newColumns, int newRows) {
    // The product is formed in 64 bits, because 65536 x 65536 would overflow an int. The limit
    // also keeps the int index of boxIndex in range.
    if (newColumns <= 0 || newRows <= 0 ||
        int64_t(newColumns) * int64_t(newRows) > int64_t(std::numeric_limits<int>::max())) {
        std::cerr << "Mesh boxes: bad segment grid " << newColumns << " x " << newRows << std::endl;
        return false;
    }
    // Once segments exist the grid must not change, since their index is worked out from columns.
    if (!segments.empty() && (newColumns != columns || newRows != rows)) {
        std::cerr << "Mesh boxes: grid " << newColumns << " x " << newRows << " differs from the segments' "
                  << columns << " x " << rows << std::endl;
        return false;
    }
    Mesh3D mesh;
    if (mesh.read(meshFile.c_str()) != 0) {
        std::cerr << "Mesh boxes: cannot read the mesh file " << meshFile << std::endl;
        return false;
    }
    columns = newColumns;
    rows = newRows;
    std::cout << " Mesh laden und daraus dann  BBoxen berechnen" << std::endl;
    boxes.assign(size_t(columns) * size_t(rows), BBox3D());
    boxesFromMesh(mesh);
    return true;
}

// ================================================================ toolbox

std::string levelLetter(int n) { return std::string(1, char('a' + n)); }

// Counts how often a value can be halved before it reaches 1: 1 gives 0, 256 gives 8 and 1000
// gives 9. Zero and negative values give 0.
int halvingCount(int value) {
    int n = 0;
    while (value > 1) {
        value /= 2;
        ++n;
    }
    return n;
}

// value & (value - 1) clears the lowest set bit: 64 & 63 is 0, but 96 & 95 is 64. Zero would pass
// that test and is excluded first.
bool isNonZeroPowerOfTwo(unsigned value) { return value != 0 && (value & (value - 1)) == 0; }

// Doubles the size until GL refuses it and returns the last accepted one, or 0 if even size 1
// fails. If 4096 is accepted and 8192 is not, the answer is 4096; nothing above 65536 is tried.
// Proxy targets only check a request and allocate no image.
int probeTextureSize(unsigned proxyTarget, unsigned internalFormat) {
    int size = 1, accepted = 0;
    while (size <= (1 << 16)) {
        if (proxyTarget == GL_PROXY_TEXTURE_1D)
            glTexImage1D(GL_PROXY_TEXTURE_1D, 0, GLint(internalFormat), size, 0, GL_RGBA, GL_UNSIGNED_BYTE,
                         nullptr);
        else
            glTexImage2D(GL_PROXY_TEXTURE_2D, 0, GLint(internalFormat), size, size, 0, GL_RGBA,
                         GL_UNSIGNED_BYTE, nullptr);
        GLint got = 0;
        glGetTexLevelParameteriv(proxyTarget, 0, GL_TEXTURE_INTERNAL_FORMAT, &got);
        // For a refused proxy image GL sets the queried state to 0, so the format read back no
        // longer matches.
        if (unsigned(got) != internalFormat) break;
        accepted = size;
        size *= 2;
    }
    return accepted;
}

// ============================================================ the hooks

namespace {

// Hands a picture file to the display in its own image type. A null name or a failed read gives
// null; the pixels are moved, not copied.
std::unique_ptr<RawImage> readForDisplay(const char* fileName) {
    if (!fileName) return nullptr;
    std::optional<PicImage> picture = readPictureFile(fileName, nullptr);
    if (!picture) return nullptr;
    auto image = std::make_unique<RawImage>();
    image->channels = picture->channels;
    image->alpha = picture->alpha;
    image->width = picture->width;
    image->height = picture->height;
    image->pixels = std::move(picture->pixels);
    return image;
}

// A zero setting counts as not given and gets a default, which for both filters is linear. The
// name is cut to 199 characters, as in readMpf.
void applySettings(OGTexData& t, const TextureSettings& s) {
    t.fileName = s.name.substr(0, 199);
    t.wrap = s.wrapMode ? s.wrapMode : 0x2900;
    t.magFilter = s.magFilter ? s.magFilter : GL_LINEAR;
    t.minFilter = s.minFilter ? s.minFilter : GL_LINEAR;
    t.mipmapping = s.mipMapping;
}

// The caller owns the returned texture. If the upload is refused, the new object is freed here and
// null is returned.
DisplayTexture* uploadImage(const TextureUpload& u) {
    auto texture = std::make_unique<OGTexData>();
    applySettings(*texture, u);
    if (!texture->uploadTexture(u.pixels, u.pixelFormat, u.width, u.height, u.mipMapping, 0, u.borderColour))
        return nullptr;
    return texture.release();
}

// Settings and border colour go in before readMpf, because the segments copy filters and border
// colour from the pyramid there. The wrap mode given here is replaced by readMpf for a top
// pyramid.
DisplayTexture* loadPyramid(DispOpenGL&, const TexturePyramidRequest& request) {
    auto pyramid = std::make_unique<OGCTexData>();
    applySettings(*pyramid, request);
    for (int i = 0; i < 4; ++i) pyramid->borderColour[i] = request.textureBorder[i];
    // With a texture folder the description reader puts it in front of the
    // description's name and of its base name.
    if (!request.textureFolder.empty()) pyramid->setBaseDirectory(&request.textureFolder);
    if (!pyramid->readMpf(request.name) || pyramid->baseName.empty()) return nullptr;
    pyramid->fileName = request.name.substr(0, 199);
    // The overview is owned by the pyramid, so it is read here rather than
    // kept in the display's own list.
    std::string lowRes = lowResTextureName(request.name, pyramid->lowResName);
    // Only a relative name gets the folder in front; an absolute one is used as it stands.
    if (!request.textureFolder.empty() && isRelativePath(lowRes)) lowRes = request.textureFolder + lowRes;
    if (std::unique_ptr<RawImage> picture = readDisplayPicture(lowRes.c_str())) {
        TextureUpload upload;
        // Copies just the settings part of the request, so the overview gets the same filters and
        // wrap mode as the pyramid.
        static_cast<TextureSettings&>(upload) = request;
        upload.name = lowRes;
        upload.mode = 0;
        prepareTexturePixels(*picture, 0, upload);
        // This overview replaces one that readMpf may have built. If it cannot be read or
        // uploaded, the pyramid is still returned with what it has.
        if (DisplayTexture* overview = uploadImage(upload))
            pyramid->setLowResTexture(static_cast<OGTexData*>(overview));
    }
    return pyramid.release();
}

}  // namespace

// Connects the terrain code to the display, which then reads pictures, uploads images, loads
// pyramids and reaches the texture manager through what is set here. Free functions and a static
// object are passed, so nothing here has to be kept alive by the caller.
void installTerrainDisplayHooks() {
    setPictureFileReader(&readForDisplay);
    DisplayTextureFactory factory;
    factory.uploadImage = &uploadImage;
    factory.loadPyramid = &loadPyramid;
    setDisplayTextureFactory(std::move(factory));
    setTextureAccess(ManagerTextureAccess::instance());
    installTextureLocking();
}
