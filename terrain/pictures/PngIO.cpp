/*
 * Decodes PNG data from a file or from memory into unpadded rows, and reads the picture size alone
 * from a file's header. Both decoders choose libpng transformations from the colour type and
 * depth, then let readRows check the size, allocate the pixels and read them, with a callback
 * deciding where a file row lands. A libpng error jumps from silentError back to the setjmp of the
 * reader, where the success flag is still false. The decoder is destroyed and an opened file
 * closed on that path as on the normal one.
 */
#include <png.h>
#include <sys/stat.h>

#include <csetjmp>
#include <cstdio>
#include <cstdint>
#include <cstring>

#include "terrain/core/DataPath.h"
#include "terrain/pictures/Scramblers.h"
#include "terrain/pictures/TileFiles.h"

namespace {

// Borrows the bytes, which must outlive the decode. pos never passes size, so size - pos cannot
// wrap.
struct MemorySource {
    const uint8_t* data;
    size_t size;
    size_t pos;
};

void readFromMemory(png_structp png, png_bytep out, png_size_t n) {
    auto* m = static_cast<MemorySource*>(png_get_io_ptr(png));
    // png_error does not return, so a request beyond the end copies nothing and ends the decode.
    if (n > m->size - m->pos) png_error(png, "Read Error");
    std::memcpy(out, m->data + m->pos, n);
    m->pos += n;
}

void silentWarning(png_structp, png_const_charp) {}
// Errors end the decode through the jump, without a message.
void silentError(png_structp png, png_const_charp) { png_longjmp(png, 1); }

// The size of an open file; -1 when unknown.
int64_t fileSize(FILE* f) {
    struct stat st {};
    // Only a regular file has a meaningful size here; a pipe, for example, yields -1 and skips the
    // size check.
    return fstat(fileno(f), &st) == 0 && S_ISREG(st.st_mode) ? int64_t(st.st_size) : -1;
}

// Whether the header's picture size is backed by the data (checked before
// any pixel is allocated): zlib packs at most 1032 bytes into one, so a file
// of `encodedBytes` holds at most 1032 x encodedBytes bytes of rows. Reports
// the refusal on stderr.
bool sizeBackedByData(png_structp png, png_infop info, int64_t encodedBytes) {
    if (encodedBytes < 0) return true;
    const png_uint_32 w = png_get_image_width(png, info), h = png_get_image_height(png, info);
    // The rows as stored (before any transformation), without filter bytes.
    const double stored = double(png_get_rowbytes(png, info)) * double(h);
    // Worked in double so that large header values cannot overflow. A file of 10,000 bytes can
    // back 10,320,000 bytes of rows, so a 4000 x 4000 RGB header, needing 48,000,000, is refused.
    if (stored <= double(encodedBytes) * 1032.0) return true;
    std::fprintf(stderr, "PNG reader: picture of %u x %u pixels refused: %lld bytes of data cannot hold it\n",
                 unsigned(w), unsigned(h), static_cast<long long>(encodedBytes));
    return false;
}

// Reads the rows of an opened PNG of `encodedBytes` bytes (-1 when unknown)
// into a picture; the transformations are set by the caller. Rows go to
// `place(j)` for file row j.
template <class Place>
bool readRows(png_structp png, png_infop info, int64_t encodedBytes, PicImage& out, std::vector<png_bytep>& rows,
              Place place) {
    // Must precede png_read_update_info, after which png_get_rowbytes counts transformed rows: a
    // 1-bit grey row of 8000 pixels is stored in 1000 bytes but becomes 24,000 as RGB.
    if (!sizeBackedByData(png, info, encodedBytes)) return false;
    // From here on the getters describe the rows as they will be delivered, not as the file stores
    // them.
    png_read_update_info(png, info);
    const png_uint_32 w = png_get_image_width(png, info), h = png_get_image_height(png, info);
    const int channels = png_get_channels(png, info);
    const int depth = png_get_bit_depth(png, info);
    // The picture's channel count is really bytes per pixel: one 16-bit grey sample is recorded as
    // 2 channels.
    const int bytesPerPixel = channels * (depth == 16 ? 2 : 1);
    if (w == 0 || h == 0 || int64_t(w) * h * bytesPerPixel > kMaxPictureBytes) return false;
    // The row pointers below assume unpadded rows of whole bytes, so any other row length would
    // make libpng write across row borders.
    if (png_get_rowbytes(png, info) != size_t(w) * bytesPerPixel) return false;
    out.width = int(w);
    out.height = int(h);
    out.channels = bytesPerPixel;
    out.pixels.assign(size_t(w) * h * bytesPerPixel, 0);
    rows.assign(h, nullptr);
    // libpng writes straight to the final position, so flipping or permuting costs no extra copy.
    // `place` must give a different row within 0 .. h-1 for each j, or rows would be overwritten
    // or left zero.
    for (png_uint_32 j = 0; j < h; ++j) rows[j] = out.row(place(int(j), int(h)));
    // Interlaced files need every row at once.
    png_read_image(png, rows.data());
    png_read_end(png, nullptr);
    return true;
}

}  // namespace

std::optional<PicImage> readPngFile(const std::string& name, bool permuted, bool topFirst) {
    FILE* f = std::fopen(resolveExistingPath(name).c_str(), "rb");
    if (!f) return std::nullopt;
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, silentError, silentWarning);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    PicImage out;
    std::vector<png_bytep> rows;  // outside the jump's reach
    // volatile, because an ordinary local changed after setjmp has no dependable value once
    // longjmp has returned there.
    volatile bool ok = false;
    if (png && info && setjmp(png_jmpbuf(png)) == 0) {
        png_init_io(png, f);
        png_read_info(png, info);
        const int type = png_get_color_type(png, info);
        const int depth = png_get_bit_depth(png, info);
        // Palette and grey are both turned into RGB, so the result has 3 channels, or 4 with
        // alpha.
        if (type == PNG_COLOR_TYPE_PALETTE) png_set_palette_to_rgb(png);
        if (type == PNG_COLOR_TYPE_GRAY || type == PNG_COLOR_TYPE_GRAY_ALPHA) {
            if (depth < 8) png_set_expand_gray_1_2_4_to_8(png);
            png_set_gray_to_rgb(png);
        }
        // A transparency entry becomes a full alpha channel, which turns RGB output into four
        // channels.
        if (png_get_valid(png, info, PNG_INFO_tRNS)) png_set_tRNS_to_alpha(png);
        // 16-bit samples are brought down to 8 bits.
        if (depth == 16) png_set_strip_16(png);
        png_set_interlace_handling(png);
        ok = readRows(png, info, fileSize(f), out, rows, [&](int j, int h) {
            // The permutation applies to rows counted from the top and the flip follows it. With 4
            // rows, no permutation and topFirst false, file row 0 goes to row 3.
            const int placed = permuted ? RowPermutation::map(h, j) : j;
            return topFirst ? placed : h - 1 - placed;
        });
        out.alpha = out.channels == 4 || out.channels == 2;
    }
    png_destroy_read_struct(png ? &png : nullptr, info ? &info : nullptr, nullptr);
    std::fclose(f);
    if (!ok) return std::nullopt;
    return out;
}

std::optional<PicImage> readPngImage(const uint8_t* bytes, size_t size, bool topFirst) {
    // The 8-byte signature is tested first, so other data is turned away before a decoder is
    // created.
    if (!bytes || size < 8 || png_sig_cmp(bytes, 0, 8) != 0) return std::nullopt;
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, silentError, silentWarning);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    MemorySource source{bytes, size, 0};
    PicImage out;
    std::vector<png_bytep> rows;  // outside the jump's reach
    volatile bool ok = false;
    if (png && info && setjmp(png_jmpbuf(png)) == 0) {
        png_set_read_fn(png, &source, readFromMemory);
        png_read_info(png, info);
        const int type = png_get_color_type(png, info);
        const int depth = png_get_bit_depth(png, info);
        // 16-bit grey keeps its full precision; everything else ends as 8-bit RGB.
        const bool grey16 = (type == PNG_COLOR_TYPE_GRAY || type == PNG_COLOR_TYPE_GRAY_ALPHA) && depth == 16;
        if (type == PNG_COLOR_TYPE_PALETTE) png_set_palette_to_rgb(png);
        // Unlike in readPngFile, alpha is dropped, and a transparency entry is not expanded
        // either.
        if (type & PNG_COLOR_MASK_ALPHA) png_set_strip_alpha(png);
        if (grey16) {
            png_set_swap(png);  // kept as 2 bytes per pixel, little-endian
        } else {
            if ((type == PNG_COLOR_TYPE_GRAY || type == PNG_COLOR_TYPE_GRAY_ALPHA) && depth < 8)
                png_set_expand_gray_1_2_4_to_8(png);
            if (type == PNG_COLOR_TYPE_GRAY || type == PNG_COLOR_TYPE_GRAY_ALPHA) png_set_gray_to_rgb(png);
            if (depth == 16) png_set_strip_16(png);
        }
        png_set_interlace_handling(png);
        ok = readRows(png, info, int64_t(size), out, rows, [&](int j, int h) { return topFirst ? j : h - 1 - j; });
        out.grey = grey16;
        // Callers can rely on 2 bytes per pixel for 16-bit grey and 3 otherwise; any other outcome
        // counts as a failure.
        ok = ok && out.channels == (grey16 ? 2 : 3);
    }
    png_destroy_read_struct(png ? &png : nullptr, info ? &info : nullptr, nullptr);
    if (!ok) return std::nullopt;
    return out;
}

bool readPngSize(const std::string& name, int& width, int& height) {
    FILE* f = std::fopen(resolveExistingPath(name).c_str(), "rb");
    if (!f) return false;
    uint8_t signature[8];
    bool ok = std::fread(signature, 1, 8, f) == 8 && png_sig_cmp(signature, 0, 8) == 0;
    // Assigned only after the last call that can jump, so after a decoding error they are still 0
    // and the size is refused below.
    png_uint_32 w = 0, h = 0;
    if (ok) {
        png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, silentError, silentWarning);
        png_infop info = png ? png_create_info_struct(png) : nullptr;
        if (png && info && setjmp(png_jmpbuf(png)) == 0) {
            png_init_io(png, f);
            // The signature bytes have already been consumed from the file; without this call
            // libpng would look for them again.
            png_set_sig_bytes(png, 8);
            png_read_info(png, info);
            w = png_get_image_width(png, info);
            h = png_get_image_height(png, info);
        }
        png_destroy_read_struct(png ? &png : nullptr, info ? &info : nullptr, nullptr);
    }
    std::fclose(f);
    // The results are ints, so larger values are refused; on failure width and height keep what
    // the caller had in them.
    if (!ok || w == 0 || h == 0 || w > INT32_MAX || h > INT32_MAX) return false;
    width = int(w);
    height = int(h);
    return true;
}
