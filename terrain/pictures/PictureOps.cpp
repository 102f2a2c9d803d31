/*
 * Recognises picture files by their endings, and resizes, cuts and tiles pictures in memory.
 * Halving, scaling, padding and cutting leave the source alone and return a new picture with its
 * grey and alpha flags, or none when that picture cannot be made. computeTiling instead replaces
 * the picture passed to it: tileAxis picks a segment count and size per axis, and the picture is
 * scaled or padded to their product. cutSegment can then divide it without a remainder, and
 * halveImage supplies the coarser levels.
 */
#include <cstdio>
#include <cstring>
#include <iostream>

#include "terrain/core/DataPath.h"
#include "terrain/pictures/TileFiles.h"

namespace {

// The name must be longer than minLength: with 4, a bare ".tif" is no match.
bool endsWith(const std::string& s, const char* suffix, size_t minLength) {
    const size_t n = std::strlen(suffix);
    return s.size() > minLength && s.size() >= n && s.compare(s.size() - n, n, suffix) == 0;
}

// Only the listed spellings count, so a name ending in ".pNG" is not recognised as PNG.
bool endsWithAny(const std::string& s, std::initializer_list<const char*> suffixes, size_t minLength = 0) {
    for (const char* x : suffixes)
        if (endsWith(s, x, minLength)) return true;
    return false;
}

}  // namespace

bool isTiffName(const std::string& n) {
    return endsWithAny(n, {".tif", ".Tif", ".TIF"}, 4) || endsWithAny(n, {".tiff", ".Tiff", ".TIFF"}, 5);
}
bool isPngName(const std::string& n) { return endsWithAny(n, {".png", ".Png", ".PNG"}); }
bool isPneName(const std::string& n) { return endsWithAny(n, {".pne", ".Pne", ".PNE"}); }
bool isBlobName(const std::string& n) { return endsWithAny(n, {".blob", ".BLOB", ".blOb"}); }
bool isJpcName(const std::string& n) { return endsWithAny(n, {".jpc", ".Jpc", ".JPC"}); }
bool isEpfName(const std::string& n) { return endsWithAny(n, {".epf", ".Epf", ".EPF"}); }
bool isJpgName(const std::string& n) { return endsWithAny(n, {".jpg", ".Jpg", ".JPG"}); }

bool fileExists(const std::string& name) { return fileIsReadable(resolveExistingPath(name)); }

// Averages 2 x 2 source pixels into one, rounding down. An odd side loses its last row or column
// (width 5 gives 2, made from columns 0 to 3), while a side of 1 stays 1 and reads the same pixel
// twice.
std::optional<PicImage> halveImage(const PicImage& p) {
    auto out = makePicture(std::max(1, p.width / 2), std::max(1, p.height / 2), p.channels);
    if (!out || p.pixels.size() < size_t(p.width) * p.height * p.channels) return std::nullopt;
    out->grey = p.grey;
    out->alpha = p.alpha;
    const int ch = p.channels;
    for (int y = 0; y < out->height; ++y) {
        const uint8_t* r0 = p.row(std::min(2 * y, p.height - 1));
        const uint8_t* r1 = p.row(std::min(2 * y + 1, p.height - 1));
        uint8_t* o = out->row(y);
        for (int x = 0; x < out->width; ++x) {
            const size_t a = size_t(std::min(2 * x, p.width - 1)) * ch;
            const size_t b = size_t(std::min(2 * x + 1, p.width - 1)) * ch;
            for (int c = 0; c < ch; ++c) o[size_t(x) * ch + c] = uint8_t((r0[a + c] + r0[b + c] + r1[a + c] + r1[b + c]) >> 2);
        }
    }
    return out;
}

std::optional<PicImage> scaleImage(int W, int H, const PicImage& p) {
    auto out = makePicture(W, H, p.channels);
    if (!out || p.width <= 0 || p.height <= 0) {
        std::cerr << "Not enough mem for pic-scaling !!" << std::endl;
        return std::nullopt;
    }
    out->grey = p.grey;
    out->alpha = p.alpha;
    const int ch = p.channels;
    const int64_t lastRow = int64_t(p.height - 1) * p.width;
    for (int y = 0; y < H; ++y) {
        // Bilinear mix: B is the weight of the upper source row, A below that of the left source
        // column.
        const float sy = float(y) * p.height / H;
        const int y0 = int(sy);
        const float B = 1.0f - (sy - float(y0));
        for (int x = 0; x < W; ++x) {
            // Going from width 4 to 8, x = 3 gives sx = 1.5, so columns 1 and 2 count half each.
            const float sx = float(x) * p.width / W;
            const int x0 = int(sx);
            const float A = 1.0f - (sx - float(x0));
            const int64_t index = int64_t(y0) * p.width + x0;
            const uint8_t* p00 = p.pixels.data() + index * ch;
            uint8_t* o = out->pixels.data() + (size_t(y) * W + x) * ch;
            // The last source row and column have no neighbour below or to the right, so their
            // pixels are copied unmixed; reading p01 or p11 there would leave the buffer.
            if (index >= lastRow || x0 + 1 >= p.width) {
                std::memcpy(o, p00, size_t(ch));
                continue;
            }
            const uint8_t* p10 = p00 + ch;
            const uint8_t* p01 = p00 + size_t(p.width) * ch;
            const uint8_t* p11 = p01 + ch;
            for (int c = 0; c < ch; ++c)
                o[c] = uint8_t(B * (A * p00[c] + (1 - A) * p10[c]) + (1 - B) * (A * p01[c] + (1 - A) * p11[c]));
        }
    }
    return out;
}

std::optional<PicImage> padOrCropImage(int W, int H, const PicImage& p) {
    auto out = makePicture(W, H, p.channels);
    if (!out || p.width <= 0 || p.height <= 0) {
        std::cerr << "Not enough mem for pic-sizing !!" << std::endl;
        return std::nullopt;
    }
    out->grey = p.grey;
    out->alpha = p.alpha;
    const int ch = p.channels;
    // The source's rows are aligned with the last rows of the new picture.
    const int shift = H - p.height;
    // Growing 100 rows to 128 gives shift 28, so source row 0 lands in row 28; cropping to 80
    // gives -20, and the first 20 source rows drop out.
    for (int y = 0; y < H; ++y) {
        int sy = y - shift;
        if (sy < 0) sy = p.height - 1;  // rows without a source row repeat the last one
        if (sy >= p.height) sy = p.height - 1;
        const uint8_t* src = p.row(sy);
        uint8_t* o = out->row(y);
        const int copy = std::min(W, p.width);
        std::memcpy(o, src, size_t(copy) * ch);
        // Columns are aligned at the left; the added ones repeat the last source pixel of the row.
        for (int x = copy; x < W; ++x) std::memcpy(o + size_t(x) * ch, src + size_t(p.width - 1) * ch, size_t(ch));
    }
    return out;
}

std::optional<PicImage> cutSegment(const PicImage& p, int column, int row, int columns, int rows) {
    if (columns <= 0 || rows <= 0 || column < 0 || row < 0 || column >= columns || row >= rows) return std::nullopt;
    // Sizes round down, so 10 columns in 3 parts give width 3, starting at 0, 3 and 6, and column
    // 9 is left out. More parts than pixels give a side of 0, which makePicture refuses.
    const int w = p.width / columns, h = p.height / rows;
    auto out = makePicture(w, h, p.channels);
    if (!out) {
        std::cerr << "Not enough mem for pic-subdivision !!" << std::endl;
        return std::nullopt;
    }
    out->grey = p.grey;
    out->alpha = p.alpha;
    const int x0 = column * p.width / columns, y0 = row * p.height / rows;
    for (int y = 0; y < h; ++y)
        std::memcpy(out->row(y), p.row(y0 + y) + size_t(x0) * p.channels, out->rowBytes());
    return out;
}

namespace {

// Best count and size for one axis of length L and segment size s.
void tileAxis(int L, int s, int& count, int& size) {
    // Used when no candidate below is cheap enough; the count still covers L.
    int bestCount = L / s + 1, bestSize = s;
    int64_t bestCost = 2 * int64_t(s);
    for (int64_t t = s; t >= 1;) {
        int64_t n = (L + t - 1) / t;
        if (n < 1) n = 1;
        // The cost is the added pixels times the segment count. For L = 700 and s = 512, two
        // segments of 512 cost 324 * 2 = 648, three of 256 cost 68 * 3 = 204, so 3 x 256 wins.
        const int64_t cost = (t * n - L) * n;
        if (cost < bestCost && n < 676) {
            bestCost = cost;
            bestCount = int(n);
            bestSize = int(t);
        }
        // Normally only s and s / 2 are tried; smaller sizes follow only while t is still larger
        // than L. An exact fit ends the search at once.
        if (!((t > s / 2 || t > L) && bestCost > 0)) break;
        t /= 2;
    }
    count = bestCount;
    size = bestSize;
}

}  // namespace

Tiling computeTiling(PicImage& p, bool stretch, int s) {
    Tiling t;
    if (s == -1) s = 512;
    if (s < 64) {
        std::cerr << "Minimale Texturgroesse von 64x64 nicht akzeptiert !?!" << std::endl;
        t.columns = t.rows = 64;
        return t;
    }
    tileAxis(p.width, s, t.columns, t.segmentWidth);
    tileAxis(p.height, s, t.rows, t.segmentHeight);
    const int W = t.columns * t.segmentWidth, H = t.rows * t.segmentHeight;
    if (W != p.width || H != p.height) {
        auto resized = stretch ? scaleImage(W, H, p) : padOrCropImage(W, H, p);
        if (resized) p = std::move(*resized);
    }
    return t;
}

// Counts the full-size level too: 256 x 64 gives 9, and 1 x 1 gives 1.
int pictureLevelCount(const PicImage& p) {
    int n = 1;
    for (int w = p.width, h = p.height; w > 1 || h > 1; w /= 2, h /= 2) ++n;
    return n;
}

// Counts the levels, the full size included, that hold more than 1000 pixels: 512 x 512 gives 5,
// since 32 x 32 still has 1024 and 16 x 16 only 256.
int levelsAbove1000Pixels(int w, int h) {
    int n = 0;
    while ((w > 1 || h > 1) && int64_t(w) * h > 1000) {
        w /= 2;
        h /= 2;
        ++n;
    }
    return n;
}
