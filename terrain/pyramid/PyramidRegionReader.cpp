/*
 * Answers a region request from the segment files of a tiled picture pyramid. readRegionInto works
 * out which part of the output the picture fills, lets pyramidLevelFor choose a level for it, has
 * readArea join that level's segments, and resamples the result into the caller's buffer. Decoded
 * segments stay in a small list ordered by last use, which lookups reorder. For that reason
 * readRegionInto holds the region lock from start to end.
 */
#include "terrain/pyramid/PyramidRegionReader.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "terrain/pictures/Scramblers.h"
#include "terrain/pictures/TileFiles.h"
#include "terrain/pixels/PixelConvert.h"
#include "terrain/pyramid/MpfDescription.h"

namespace {

// Decoded segments kept for the next requests.
constexpr size_t kRecentSegments = 8;

}  // namespace

int pyramidLevelFor(int sourceWidth, int sourceHeight, int targetWidth, int targetHeight, int maxLevel) {
    int level = 0;
    // Each step asks whether the next coarser level would still cover the target on both axes.
    // 1000 x 1000 pixels for a 200 x 200 target give 500, then 250, and stop before 125, so the
    // level is 2. The bound of 30 keeps the shift below the width of an int, whatever maxLevel
    // says.
    while (level < maxLevel && level < 30 && (sourceWidth >> (level + 1)) >= targetWidth &&
           (sourceHeight >> (level + 1)) >= targetHeight)
        ++level;
    return level;
}

CImageFileResourcePyramid::CImageFileResourcePyramid(PyramidLayout layout) : layout_(std::move(layout)) {}

CImageFileResourcePyramid::~CImageFileResourcePyramid() {
    // The workers read the segment cache: they stop before it goes.
    stopWorkers();
}

std::string CImageFileResourcePyramid::toString() const {
    return "CImageFileResourcePyramid " + fileName() + " (" + layout_.baseName + ")";
}

bool CImageFileResourcePyramid::readHeader() {
    if (layout_.width <= 0 || layout_.height <= 0 || layout_.columns <= 0 || layout_.rows <= 0 ||
        layout_.baseName.empty()) {
        setError("the pyramid '%s' describes no picture.", fileName().c_str());
        return markHeader(false);
    }
    setHeaderValues(8, 3, layout_.width, layout_.height);
    return markHeader(true);
}

// The returned pointer leads into the cache and holds only until later calls push that entry out,
// so readArea finishes with one segment before it asks for the next. On failure the result is null
// and the error text names the segment.
const PicImage* CImageFileResourcePyramid::segment(int column, int row, int level) {
    const std::string name = layout_.baseName + "." +
                             segmentName(column + layout_.offsetColumn, row + layout_.offsetRow, level) +
                             layout_.extension;
    for (auto it = recent_.begin(); it != recent_.end(); ++it)
        if (it->first == name) {
            // splice moves the list node itself: the hit becomes the newest entry without its
            // pixels being copied.
            recent_.splice(recent_.begin(), recent_, it);
            return &recent_.front().second;
        }
    std::optional<PicImage> picture =
        readTilePicture(name, layout_.enciphered ? &layout_.password : nullptr);
    if (!picture || picture->width <= 0 || picture->height <= 0 || picture->channels < 1 || picture->channels > 4) {
        setError("cannot read the pyramid segment '%s'.", name.c_str());
        return nullptr;
    }
    // Both row steps are done before the picture enters the cache, so a later hit is ready for
    // use.
    if (layout_.rowsScrambled) descrambleRows(*picture);
    // The tile readers give the rows bottom first; regions are top first.
    picture->flipRows();
    recent_.emplace_front(name, std::move(*picture));
    // The ninth segment pushes out the one unused for longest; the new one stands at the front and
    // is not the one dropped.
    if (recent_.size() > kRecentSegments) recent_.pop_back();
    return &recent_.front().second;
}

std::optional<PicImage> CImageFileResourcePyramid::readArea(int x0, int y0, int x1, int y1, int level) {
    const PyramidLayout& l = layout_;
    if (l.columns <= 0 || l.rows <= 0 || l.width <= 0 || l.height <= 0 || level < 0 || level > 30) return std::nullopt;
    x0 = std::max(x0, 0);
    y0 = std::max(y0, 0);
    x1 = std::min(x1, l.width - 1);
    y1 = std::min(y1, l.height - 1);
    if (x0 > x1 || y0 > y1) return std::nullopt;
    const int segmentWidth = l.width / l.columns, segmentHeight = l.height / l.rows;
    if (segmentWidth <= 0 || segmentHeight <= 0) return std::nullopt;

    // The area at the level, in that level's pixels.
    const int ax0 = x0 >> level, ay0 = y0 >> level;
    const int ax1 = std::max(ax0, x1 >> level), ay1 = std::max(ay0, y1 >> level);
    // Whole division can point past the last segment: 1000 pixels in 3 columns make a segment
    // width of 333, and pixel 999 then gives column 3. The clamp brings it back to column 2.
    const int columnFirst = x0 / segmentWidth, columnLast = std::min(x1 / segmentWidth, l.columns - 1);
    const int rowFirst = y0 / segmentHeight, rowLast = std::min(y1 / segmentHeight, l.rows - 1);

    std::optional<PicImage> out;
    for (int row = rowFirst; row <= rowLast; ++row) {
        for (int column = columnFirst; column <= columnLast; ++column) {
            const PicImage* s = segment(column, row, level);
            if (!s) return std::nullopt;
            // The first segment fixes the channel count of the result, and later ones are
            // converted to it. Pixels that no segment covers stay white.
            if (!out) {
                out = makePicture(ax1 - ax0 + 1, ay1 - ay0 + 1, s->channels);
                if (!out) return std::nullopt;
                std::fill(out->pixels.begin(), out->pixels.end(), uint8_t(255));
                out->grey = s->grey;
                out->alpha = s->alpha;
            }
            // The segment's first pixel at this level; its own size decides
            // what it covers (halving rounds down).
            const int sx = (column * segmentWidth) >> level, sy = (row * segmentHeight) >> level;
            // The overlap of segment and area in level pixels, with inclusive ends. It can be
            // empty at an edge, because the level sizes are rounded; such a segment adds nothing.
            const int cx0 = std::max(ax0, sx), cy0 = std::max(ay0, sy);
            const int cx1 = std::min(ax1, sx + s->width - 1), cy1 = std::min(ay1, sy + s->height - 1);
            if (cx0 > cx1 || cy0 > cy1) continue;
            const ByteRowConverter convert = byteConverterFor(s->channels, out->channels);
            if (!convert) return std::nullopt;
            for (int y = cy0; y <= cy1; ++y)
                convert(s->row(y - sy) + size_t(cx0 - sx) * s->channels,
                        out->row(y - ay0) + size_t(cx0 - ax0) * out->channels, cx1 - cx0 + 1);
        }
    }
    return out;
}

bool CImageFileResourcePyramid::readRegionInto(int format, uint8_t* buffer, const RegionRequest& r) {
    // Region reads take turns here, since segment and readArea change the cache without a lock of
    // their own.
    std::lock_guard region(sync().regionLock);
    // Stays false on each early return. Those returns also leave the buffer untouched, as it is
    // first written after the resampling has succeeded.
    sync().regionOk = false;
    const int channels = bytesOfFormatIndex(format);
    if (channels <= 0 || r.width <= 0 || r.height <= 0) return false;
    // The part of the output that the picture fills: the destination
    // rectangle when one is given, else everything inside the borders.
    int left = r.borderX, top = r.borderY, right = r.width - r.borderX, bottom = r.height - r.borderY;
    // The destination rectangle counts from inside the border: with a border of 1, a left edge of
    // 10 becomes output column 11.
    if (r.right > r.left && r.bottom > r.top) {
        left = std::max(left, r.left + r.borderX);
        top = std::max(top, r.top + r.borderY);
        right = std::min(right, r.right + r.borderX);
        bottom = std::min(bottom, r.bottom + r.borderY);
    }
    if (left >= right || top >= bottom) return false;
    const int targetWidth = right - left, targetHeight = bottom - top;

    int x0 = r.x0, y0 = r.y0, x1 = r.x1, y1 = r.y1;
    // Four zeros stand for the whole picture.
    if (x0 == 0 && y0 == 0 && x1 == 0 && y1 == 0) x1 = layout_.width - 1, y1 = layout_.height - 1;
    const int level = pyramidLevelFor(x1 - x0 + 1, y1 - y0 + 1, targetWidth, targetHeight, layout_.maxLevel);
    std::optional<PicImage> area = readArea(x0, y0, x1, y1, level);
    if (!area) return false;

    // Resampled into a buffer of its own, because the target can be narrower than an output row
    // and resamplePixels is given no row stride.
    std::vector<uint8_t> scaled(size_t(targetWidth) * targetHeight * channels);
    if (!resamplePixels(area->channels, area->width, area->height, area->pixels.data(), channels, targetWidth,
                        targetHeight, scaled.data()))
        return false;
    // Outside the picture: white, with the request's alpha.
    const size_t total = size_t(r.width) * r.height * channels;
    std::memset(buffer, 255, total);
    // Alpha is the last byte of a pixel: with 4 channels the loop sets bytes 3, 7, 11 and so on.
    if (channels == 4 || channels == 2)
        for (size_t i = size_t(channels) - 1; i < total; i += size_t(channels)) buffer[i] = uint8_t(r.fill);
    // In an output 256 wide with a border of 1, a row of the picture has 254 pixels and the first
    // one starts at pixel 1 * 256 + 1 = 257.
    for (int y = 0; y < targetHeight; ++y)
        std::memcpy(buffer + (size_t(top + y) * r.width + left) * channels, scaled.data() + size_t(y) * targetWidth * channels,
                    size_t(targetWidth) * channels);
    sync().regionOk = true;
    return true;
}
