/*
 * Reads and writes JPEG pictures with libjpeg: plain files, memory, files with scrambled or masked
 * bytes, and strips of limited size. Readers that return a PicImage end in decode and the encoders
 * in compress, each given its source or destination from outside; decodeJpegRegion has a decoding
 * loop of its own that fills a caller's buffer. A libjpeg error jumps back to the setjmp of the
 * running function, which destroys the codec object and reports failure. Scrambling and masking
 * work on the finished JPEG bytes, after encoding and before decoding.
 */
#include <cstddef>
#include <cstdio>

#include <jpeglib.h>
#include <sys/stat.h>

#include <algorithm>
#include <csetjmp>
#include <cstdio>
#include <cstring>
#include <iostream>

#include "geometry/core/NumberText.h"
#include "terrain/core/DataPath.h"
#include "terrain/core/TileFileWriter.h"
#include "terrain/pictures/JpegRegion.h"
#include "terrain/pictures/Scramblers.h"
#include "terrain/pictures/TileFiles.h"
#include "terrain/pixels/PixelConvert.h"

namespace {

struct ErrorManager {
    // Must stay the first member: libjpeg hands back a pointer to it, which errorExit casts to the
    // whole ErrorManager to reach the jump buffer.
    jpeg_error_mgr pub;
    jmp_buf jump;
};

// libjpeg requires that error_exit does not return, and its default ends the process. This one
// jumps to the setjmp of the function that owns the codec object, so that function must still be
// running.
void errorExit(j_common_ptr c) { longjmp(reinterpret_cast<ErrorManager*>(c->err)->jump, 1); }
// Replaces the default output, which would print libjpeg's warnings and errors to stderr.
void noMessage(j_common_ptr) {}

void installErrors(jpeg_error_mgr* pub) {
    jpeg_std_error(pub);
    pub->error_exit = errorExit;
    pub->output_message = noMessage;
}

// Reads a whole file; false when it cannot be read completely or is larger
// than the picture limit.
bool readWholeFile(const std::string& name, std::vector<uint8_t>& out) {
    FILE* f = std::fopen(resolveExistingPath(name).c_str(), "rb");
    if (!f) return false;
    bool ok = std::fseek(f, 0, SEEK_END) == 0;
    const long size = ok ? std::ftell(f) : -1;
    // A failed ftell gives -1 and is caught by the lower bound. An empty file counts as read and
    // leaves an empty vector.
    ok = ok && size >= 0 && size <= kMaxPictureBytes && std::fseek(f, 0, SEEK_SET) == 0;
    if (ok) {
        out.resize(size_t(size));
        ok = size == 0 || std::fread(out.data(), 1, size_t(size), f) == size_t(size);
    }
    std::fclose(f);
    return ok;
}

bool writeWholeFile(const std::string& name, const uint8_t* data, size_t size) {
    TileFileWriter file(name);
    if (!file.file()) return false;
    // A short write returns before commit, so commit is reached only when every byte was accepted.
    if (size && std::fwrite(data, 1, size, file.file()) != size) return false;
    return file.commit();
}

// The size of an open file; -1 when unknown.
int64_t fileSize(FILE* f) {
    struct stat st {};
    // A pipe or device has no usable size; the -1 makes sizeBackedByData let the picture through
    // to the general limit.
    return fstat(fileno(f), &st) == 0 && S_ISREG(st.st_mode) ? int64_t(st.st_size) : -1;
}

// Whether the header's picture size is backed by the data (checked before
// any pixel is allocated). Huffman coding spends at least one bit on every
// 8x8 block of every component (the code of its DC value), so a file of
// `encodedBytes` holds at most 8 x encodedBytes blocks of its largest
// component: a few hundred bytes claiming 26000 x 26000 pixels are refused.
// Arithmetic coding has no such bound; its pictures keep the general cap.
// Reports the refusal on stderr.
bool sizeBackedByData(const jpeg_decompress_struct& c, int64_t encodedBytes, const char* what) {
    if (encodedBytes < 0 || c.arith_code || c.num_components <= 0) return true;
    int hMax = 1, vMax = 1;
    for (int i = 0; i < c.num_components; ++i) {
        hMax = std::max(hMax, c.comp_info[i].h_samp_factor);
        vMax = std::max(vMax, c.comp_info[i].v_samp_factor);
    }
    int64_t blocks = 0;
    for (int i = 0; i < c.num_components; ++i) {
        // Width of the component in 8x8 blocks, rounded up. With 100 pixels, a sampling factor of
        // 1 and a maximum of 2 this is (100 * 1 + 15) / 16 = 7 blocks.
        const int64_t w = (int64_t(c.image_width) * c.comp_info[i].h_samp_factor + 8 * hMax - 1) / (8 * hMax);
        const int64_t h = (int64_t(c.image_height) * c.comp_info[i].v_samp_factor + 8 * vMax - 1) / (8 * vMax);
        blocks = std::max(blocks, w * h);
    }
    // Example: 1000 x 1000 pixels at full sampling are 125 x 125 = 15625 blocks, so 1953 bytes
    // (15624 bits) are refused and 1954 pass.
    if (blocks <= encodedBytes * 8) return true;
    std::fprintf(stderr, "%s: JPEG picture of %u x %u pixels refused: %lld bytes of data cannot hold it\n", what,
                 unsigned(c.image_width), unsigned(c.image_height), static_cast<long long>(encodedBytes));
    return false;
}

// Decodes from a prepared source (file or memory) of `encodedBytes` bytes
// (-1 when unknown): the picture's components, rows top first unless
// `bottomFirst`.
std::optional<PicImage> decode(void (*setSource)(j_decompress_ptr, void*), void* source, int64_t encodedBytes,
                               bool bottomFirst) {
    jpeg_decompress_struct cinfo;
    ErrorManager err;
    cinfo.err = &err.pub;
    installErrors(&err.pub);
    PicImage out;
    // volatile because a plain local changed after setjmp has an indeterminate value once longjmp
    // has returned there.
    volatile bool ok = false;
    // The direct call returns 0 and enters the block. A libjpeg error returns here a second time
    // with 1, skips the block and reaches the cleanup with ok still false.
    if (setjmp(err.jump) == 0) {
        jpeg_create_decompress(&cinfo);
        setSource(&cinfo, source);
        jpeg_read_header(&cinfo, TRUE);
        // One component stays grey, everything else is asked for as RGB. A conversion libjpeg does
        // not offer, such as CMYK to RGB, raises an error and gives nullopt.
        if (cinfo.num_components != 1) cinfo.out_color_space = JCS_RGB;
        const bool backed = sizeBackedByData(cinfo, encodedBytes, "JPEG reader");
        if (backed) jpeg_start_decompress(&cinfo);
        const int64_t bytes = int64_t(cinfo.output_width) * cinfo.output_height * cinfo.output_components;
        // The output sizes are settled by jpeg_start_decompress, so bytes counts only together
        // with backed. The limit is tested before the pixels are allocated.
        if (backed && bytes > 0 && bytes <= kMaxPictureBytes) {
            out.width = int(cinfo.output_width);
            out.height = int(cinfo.output_height);
            out.channels = cinfo.output_components;
            out.grey = out.channels == 1;
            out.pixels.resize(size_t(bytes));
            while (cinfo.output_scanline < cinfo.output_height) {
                const int y = int(cinfo.output_scanline);
                JSAMPROW row = out.row(bottomFirst ? out.height - 1 - y : y);
                jpeg_read_scanlines(&cinfo, &row, 1);
            }
            // Comes after the loop because libjpeg raises an error when it is asked to finish with
            // rows still unread.
            jpeg_finish_decompress(&cinfo);
            ok = true;
        }
    }
    // Reached on success, refusal and error alike, and frees all that libjpeg allocated for the
    // picture. The source stays with the caller.
    jpeg_destroy_decompress(&cinfo);
    if (!ok) return std::nullopt;
    return out;
}

// Carries pointer and length through the single void* of decode's source callback. The bytes are
// read in place, so they must stay valid until decode returns.
struct MemoryBytes {
    const uint8_t* data;
    size_t size;
};

void memorySource(j_decompress_ptr c, void* s) {
    auto* m = static_cast<MemoryBytes*>(s);
    jpeg_mem_src(c, m->data, static_cast<unsigned long>(m->size));
}
void fileSource(j_decompress_ptr c, void* s) { jpeg_stdio_src(c, static_cast<FILE*>(s)); }

// A destination of fixed capacity: output beyond it is counted, not stored.
struct FixedDestination {
    // Must stay the first member: the callbacks cast c->dest back to FixedDestination.
    jpeg_destination_mgr pub;
    uint8_t* buffer;
    size_t capacity;
    // Complete only after fixedTerm; until then it counts just the buffers already filled.
    size_t total = 0;
    bool overflow = false;
    // Takes the output beyond capacity and is overwritten each time it fills, so that coding runs
    // to its end and the full size becomes known.
    JOCTET scratch[4096];
};

void fixedInit(j_compress_ptr c) {
    auto* d = reinterpret_cast<FixedDestination*>(c->dest);
    d->pub.next_output_byte = d->buffer;
    d->pub.free_in_buffer = d->capacity;
}
boolean fixedEmpty(j_compress_ptr c) {
    auto* d = reinterpret_cast<FixedDestination*>(c->dest);
    // libjpeg calls this when the current buffer is full, and all of it counts: the caller's
    // buffer the first time, the scratch area from then on. The flag must therefore be read before
    // it is set.
    d->total += d->overflow ? sizeof d->scratch : d->capacity;
    d->overflow = true;
    d->pub.next_output_byte = d->scratch;
    d->pub.free_in_buffer = sizeof d->scratch;
    // TRUE tells libjpeg to go on coding; FALSE would suspend it.
    return TRUE;
}
void fixedTerm(j_compress_ptr c) {
    auto* d = reinterpret_cast<FixedDestination*>(c->dest);
    // Adds the used part of the last buffer. For 15000 bytes into a capacity of 10000, fixedEmpty
    // adds 10000 and then 4096, and this line adds the remaining 904.
    d->total += (d->overflow ? sizeof d->scratch : d->capacity) - d->pub.free_in_buffer;
}

J_COLOR_SPACE inputSpace(int channels) {
    switch (channels) {
        case 1: return JCS_GRAYSCALE;
        case 3: return JCS_RGB;
        // The fourth byte is skipped by libjpeg, so alpha does not reach the file.
        case 4: return JCS_EXT_RGBX;
        // Two channels, for instance, end here, and compress refuses the picture.
        default: return JCS_UNKNOWN;
    }
}

// Compresses rows [first, end) into a destination; false on a coding error.
// `reversed` feeds the rows from the last to the first.
bool compress(const PicImage& p, int first, int end, int quality, jpeg_destination_mgr* dest, FILE* file,
              bool reversed) {
    // Refuses an empty or outlying row range and unsupported channel counts before any codec
    // object exists.
    if (p.width <= 0 || first < 0 || end > p.height || end <= first || inputSpace(p.channels) == JCS_UNKNOWN)
        return false;
    jpeg_compress_struct cinfo;
    ErrorManager err;
    cinfo.err = &err.pub;
    installErrors(&err.pub);
    volatile bool ok = false;
    if (setjmp(err.jump) == 0) {
        jpeg_create_compress(&cinfo);
        // The file is used only when dest is null, so a caller passes one of the two.
        if (dest) {
            cinfo.dest = dest;
        } else {
            jpeg_stdio_dest(&cinfo, file);
        }
        cinfo.image_width = JDIMENSION(p.width);
        cinfo.image_height = JDIMENSION(end - first);
        cinfo.input_components = p.channels;
        cinfo.in_color_space = inputSpace(p.channels);
        // Needs in_color_space to be set already, and resets colour space and quality tables; both
        // choices below must follow it.
        jpeg_set_defaults(&cinfo);
        if (p.channels >= 3) jpeg_set_colorspace(&cinfo, JCS_YCbCr);
        // TRUE limits the quantisation values to 255, which keeps the stream baseline compatible.
        jpeg_set_quality(&cinfo, std::clamp(quality, 0, 100), TRUE);
        jpeg_start_compress(&cinfo, TRUE);
        while (cinfo.next_scanline < cinfo.image_height) {
            const int i = int(cinfo.next_scanline);
            // libjpeg's row type lacks const, though the encoder only reads the row. For rows 10
            // to 20 reversed starts with row 19 and ends with row 10.
            JSAMPROW row = const_cast<uint8_t*>(p.row(reversed ? end - 1 - i : first + i));
            jpeg_write_scanlines(&cinfo, &row, 1);
        }
        // Flushes the last bytes and calls the destination's term function, which completes the
        // count in FixedDestination.
        jpeg_finish_compress(&cinfo);
        ok = true;
    }
    jpeg_destroy_compress(&cinfo);
    return ok;
}

// Returns the size of the whole stream even when it exceeds capacity; the buffer then holds only
// its beginning, so callers must compare the result with capacity. -1 means that nothing could be
// coded.
int64_t compressToFixed(const PicImage& p, int first, int end, int quality, int64_t capacity, uint8_t* buffer,
                        bool reversed) {
    FixedDestination d;
    d.pub.init_destination = fixedInit;
    d.pub.empty_output_buffer = fixedEmpty;
    d.pub.term_destination = fixedTerm;
    d.buffer = buffer;
    d.capacity = size_t(std::max<int64_t>(0, capacity));
    if (!compress(p, first, end, quality, &d.pub, nullptr, reversed)) return -1;
    return int64_t(d.total);
}

}  // namespace

// ----------------------------------------------------------------- readers

std::optional<PicImage> readJpegFile(const std::string& name, bool flip) {
    FILE* f = std::fopen(resolveExistingPath(name).c_str(), "rb");
    if (!f) return std::nullopt;
    auto p = decode(fileSource, f, fileSize(f), flip);
    // libjpeg errors come back from decode as nullopt rather than as a jump, so the file is closed
    // after those too.
    std::fclose(f);
    return p;
}

std::optional<PicImage> readJpegFromMemory(const uint8_t* bytes, size_t size, bool topFirst) {
    if (!bytes || size == 0) return std::nullopt;
    MemoryBytes m{bytes, size};
    return decode(memorySource, &m, int64_t(size), !topFirst);
}

std::optional<PicImage> readJpegFromMemoryBottomUp(const uint8_t* bytes, size_t size) {
    return readJpegFromMemory(bytes, size, false);
}

std::optional<PicImage> readMaskedJpegFile(const std::string& name, int count, uint8_t value) {
    std::vector<uint8_t> data;
    if (!readWholeFile(name, data)) return std::nullopt;
    // A negative count masks nothing, and one past the end of the file is cut to its size.
    const size_t n = std::min(data.size(), size_t(std::max(0, count)));
    // XOR with the same value undoes itself, so count and value must be those given to
    // writeMaskedJpegFile.
    for (size_t i = 0; i < n; ++i) data[i] ^= value;
    return readJpegFromMemory(data.data(), data.size(), true);
}

// Loads the whole file, unscrambles it in memory and decodes it with the bottom row first. An
// empty password gives nullopt before the file is opened.
std::optional<PicImage> readEpfPicture(const std::string& name, const std::string& password) {
    if (password.empty()) return std::nullopt;
    std::vector<uint8_t> data;
    if (!readWholeFile(name, data)) {
        std::fprintf(stderr, "can't open %s\n", name.c_str());
        return std::nullopt;
    }
    // The same call scrambles in writeJpegToBuffer, so reading needs the password used for
    // writing.
    xorStreamScramble(data.data(), data.size(), password);
    return readJpegFromMemory(data.data(), data.size(), false);
}

std::optional<PicImage> decodeEpfFile(const std::string& name, const std::string& password) {
    return readEpfPicture(name, password);
}

// Decodes the whole picture and fits it to w x h. Formats 0 to 3 mean 4, 3, 2 and 1 bytes per
// pixel, and the buffer must hold w * h times that: 256 x 256 in format 1 takes 196608 bytes.
bool decodeJpegRegion(const std::string& path, int format, uint8_t* buffer, int w, int h) {
    if (format < 0 || format > 3 || w <= 0 || h <= 0) return false;
    FILE* f = std::fopen(path.c_str(), "rb");
    if (!f) return false;
    jpeg_decompress_struct cinfo;
    ErrorManager err;
    cinfo.err = &err.pub;
    installErrors(&err.pub);
    std::vector<uint8_t> temp;  // outside the jump's reach
    std::vector<uint8_t> line;
    volatile bool ok = false;
    const int channels = 4 - format;
    if (setjmp(err.jump) == 0) {
        jpeg_create_decompress(&cinfo);
        jpeg_stdio_src(&cinfo, f);
        jpeg_read_header(&cinfo, TRUE);
        const bool colour = format <= 1;
        if (int(cinfo.image_width) > w && int(cinfo.image_height) > h) {
            // Lets libjpeg shrink while it decodes, which costs less than decoding at full size.
            // The smaller ratio counts: 4000 x 3000 for 500 x 500 gives min(8, 6) = 6. libjpeg may
            // round the scale, so the real size is read from output_width and output_height
            // afterwards.
            cinfo.scale_num = 1;
            cinfo.scale_denom = std::min(cinfo.image_width / unsigned(w), cinfo.image_height / unsigned(h));
        }
        // Formats 2 and 3 both decode to grey; for format 2 the one byte per pixel is turned into
        // two during conversion.
        cinfo.out_color_space = format == 0 ? JCS_EXT_RGBA : colour ? JCS_RGB : JCS_GRAYSCALE;
        const bool backed = sizeBackedByData(cinfo, fileSize(f), "JPEG region reader");
        if (backed) jpeg_start_decompress(&cinfo);
        const int ow = int(cinfo.output_width), oh = int(cinfo.output_height), oc = cinfo.output_components;
        if (backed && int64_t(ow) * oh * oc <= kMaxPictureBytes) {
            // At the exact size each line is decoded straight into the caller's buffer, or by way
            // of line when the channel counts differ.
            if (ow == w && oh == h) {
                ByteRowConverter convert = byteConverterFor(oc, channels);
                if (oc != channels) line.resize(size_t(ow) * oc);
                while (cinfo.output_scanline < cinfo.output_height) {
                    uint8_t* target = buffer + size_t(cinfo.output_scanline) * w * channels;
                    JSAMPROW row = oc == channels ? target : line.data();
                    jpeg_read_scanlines(&cinfo, &row, 1);
                    if (oc != channels) convert(line.data(), target, w);
                }
            } else {
                // At another size the whole picture is decoded first; scalePointSampled then
                // brings it to w x h and to the wanted channels in one step.
                temp.resize(size_t(ow) * oh * oc);
                while (cinfo.output_scanline < cinfo.output_height) {
                    JSAMPROW row = temp.data() + size_t(cinfo.output_scanline) * ow * oc;
                    jpeg_read_scanlines(&cinfo, &row, 1);
                }
                scalePointSampled(oc, ow, oh, temp.data(), channels, w, h, buffer);
            }
            jpeg_finish_decompress(&cinfo);
            ok = true;
        }
    }
    jpeg_destroy_decompress(&cinfo);
    std::fclose(f);
    return ok;
}

// ----------------------------------------------------------------- writers

bool writeJpegFile(const PicImage& p, const std::string& name, int quality) {
    TileFileWriter file(name);
    if (!file.file()) {
        std::fprintf(stderr, "can't open %s\n", name.c_str());
        return false;
    }
    // When coding fails the file is left without a commit.
    if (!compress(p, 0, p.height, quality, nullptr, file.file(), false)) return false;
    return file.commit();
}

// Codes only rows [first, end) as a picture of its own; the result follows compressToFixed and may
// exceed capacity.
int64_t writeJpegRowsToMemory(const PicImage& p, int first, int end, int quality, int64_t capacity,
                              uint8_t* buffer) {
    return compressToFixed(p, first, end, quality, capacity, buffer, false);
}

int64_t writeJpegToMemory(const PicImage& p, int quality, int64_t capacity, uint8_t* buffer, bool topFirst) {
    return compressToFixed(p, 0, p.height, quality, capacity, buffer, !topFirst);
}

bool jpegToMemory(const PicImage& p, int quality, std::vector<uint8_t>& out) {
    // Raw size plus 5000 bytes for headers: 100 x 100 pixels in RGB get 35000. The product is
    // formed in 64 bits, so large sizes do not overflow int.
    const int64_t capacity = int64_t(p.width) * p.height * std::max(1, p.channels) + 5000;
    if (capacity > kMaxPictureBytes + 5000) return false;
    out.resize(size_t(capacity));
    const int64_t size = compressToFixed(p, 0, p.height, quality, capacity, out.data(), false);
    // A size above capacity means that only the start of the stream was stored, so it is no usable
    // JPEG.
    if (size < 0 || size > capacity) return false;
    out.resize(size_t(size));
    return true;
}

bool writeJpegToBuffer(const PicImage& p, int quality, const std::string& password, std::vector<uint8_t>& out) {
    if (!jpegToMemory(p, quality, out)) return false;
    // Covers the complete stream, headers included, so the result is no longer readable as a JPEG
    // until it is unscrambled.
    xorStreamScramble(out.data(), out.size(), password);
    return true;
}

bool writeEpfFile(const PicImage& p, const std::string& name, int quality, const std::string& password) {
    std::vector<uint8_t> bytes;
    if (!writeJpegToBuffer(p, quality, password, bytes)) return false;
    if (!writeWholeFile(name, bytes.data(), bytes.size())) {
        std::fprintf(stderr, "can't open %s\n", name.c_str());
        return false;
    }
    return true;
}

bool writeMaskedJpegFile(const PicImage& p, const std::string& name, int quality, int count, uint8_t value) {
    std::vector<uint8_t> bytes;
    // A stream shorter than count is refused, so a written file has exactly count masked bytes.
    if (!jpegToMemory(p, quality, bytes) || bytes.size() < size_t(std::max(0, count))) return false;
    for (int i = 0; i < count; ++i) bytes[size_t(i)] ^= value;
    return writeWholeFile(name, bytes.data(), bytes.size());
}

// Scrambles the JPEG bytes as they are, without decoding them, so the picture loses no quality.
bool convertJpgToEpf(const std::string& stem, const std::string& password) {
    std::vector<uint8_t> bytes;
    if (!readWholeFile(stem + ".jpg", bytes)) return false;
    xorStreamScramble(bytes.data(), bytes.size(), password);
    if (!writeWholeFile(stem + ".epf", bytes.data(), bytes.size())) {
        std::fprintf(stderr, "can't open %s\n", (stem + ".epf").c_str());
        return false;
    }
    // The source is deleted only after the .epf file was written; each failure before this point
    // keeps it.
    std::remove((stem + ".jpg").c_str());
    return true;
}

// ------------------------------------------------------------------ strips

namespace {

// 131072 bytes. A strip that codes to more is not written, even if maxSize would allow it.
constexpr int64_t kStripBuffer = 0x20000;

std::string stripName(const std::string& stem, int n) { return stem + "." + kex::num::integer(n) + ".jpg"; }

// Halves the range until each part fits: rows 0 to 100 become 0 to 50 and 50 to 100, each with its
// own header. The upper half goes first, so file numbers and rowCounts run from top to bottom.
void writeStripRange(const PicImage& p, int a, int b, const std::string& stem, int quality, int64_t maxSize,
                     std::vector<uint8_t>& buffer, int& files, std::vector<int>& rowCounts) {
    const int64_t size = writeJpegRowsToMemory(p, a, b, quality, kStripBuffer, buffer.data());
    // A single row cannot be split further; it is written even above maxSize if it fits the
    // buffer.
    if ((size > maxSize || size > kStripBuffer) && b - a > 1) {
        const int middle = a + (b - a) / 2;
        writeStripRange(p, a, middle, stem, quality, maxSize, buffer, files, rowCounts);
        writeStripRange(p, middle, b, stem, quality, maxSize, buffer, files, rowCounts);
        return;
    }
    if (size < 0 || size > kStripBuffer) return;
    const std::string name = stripName(stem, files);
    if (!writeWholeFile(name, buffer.data(), size_t(size))) {
        std::printf("can't open %s\n", name.c_str());
        return;
    }
    // Count and file number advance together and only after a successful write, so rowCounts[i]
    // belongs to file i and the numbers have no gaps.
    rowCounts.push_back(b - a);
    ++files;
}

// Compresses one strip at the highest quality in [low, quality] that fits.
int64_t stripByQuality(const PicImage& p, int a, int b, int quality, int low, int64_t maxSize,
                       std::vector<uint8_t>& buffer, int& used) {
    int64_t size = writeJpegRowsToMemory(p, a, b, quality, kStripBuffer, buffer.data());
    used = quality;
    if (size >= 0 && size <= maxSize && size <= kStripBuffer) return size;
    // Binary search, which relies on the size growing with the quality. For low 0 and quality 80
    // the first trial is 39; if it fits the search goes on in 40 to 79, otherwise in 0 to 38.
    int lo = low, hi = quality - 1, best = low;
    while (lo <= hi) {
        const int mid = (lo + hi) / 2;
        const int64_t s = writeJpegRowsToMemory(p, a, b, mid, kStripBuffer, buffer.data());
        // A coding error counts as not fitting and moves the search to lower qualities.
        if (s >= 0 && s <= maxSize && s <= kStripBuffer) {
            best = mid;
            lo = mid + 1;
        } else {
            hi = mid - 1;
        }
    }
    used = best;
    // Coded once more because the buffer holds the last trial, which need not be the best one.
    // When no quality fits, best is still low, and the result may exceed maxSize.
    return writeJpegRowsToMemory(p, a, b, best, kStripBuffer, buffer.data());
}

}  // namespace

int writeJpegStripsBySplitting(const PicImage& p, const std::string& stem, int quality, int64_t maxSize,
                               int rowsPerStrip, std::vector<int>& rowCounts) {
    if (rowsPerStrip < 1 || p.height <= 0) return 0;
    std::vector<uint8_t> buffer(kStripBuffer);
    int files = 0;
    rowCounts.clear();
    // rowsPerStrip is the upper limit for a strip: 250 rows at 100 start as 0 to 100, 100 to 200
    // and 200 to 250, and each may be split further.
    for (int a = 0; a < p.height; a += rowsPerStrip)
        writeStripRange(p, a, std::min(p.height, a + rowsPerStrip), stem, quality, maxSize, buffer, files,
                        rowCounts);
    return files;
}

// Keeps the strip height fixed and lowers the quality instead. Files are numbered by strip, so a
// strip that fails leaves a gap, and the result counts the files written.
int writeJpegStripsByQuality(const PicImage& p, const std::string& stem, int quality, int64_t maxSize,
                             int rowsPerStrip) {
    if (rowsPerStrip < 1 || p.height <= 0) return 0;
    std::vector<uint8_t> buffer(kStripBuffer);
    int files = 0, n = 0;
    for (int a = 0; a < p.height; a += rowsPerStrip, ++n) {
        int used = quality;
        const int64_t size =
            stripByQuality(p, a, std::min(p.height, a + rowsPerStrip), quality, 0, maxSize, buffer, used);
        std::printf("stripnumber  %d  memsize %d   quality %d\n", n, int(size), used);
        // Only the buffer size is checked here: a strip above maxSize at the lowest quality is
        // still written.
        if (size < 0 || size > kStripBuffer) continue;
        const std::string name = stripName(stem, n);
        if (!writeWholeFile(name, buffer.data(), size_t(size))) {
            std::printf("can't open %s\n", name.c_str());
            continue;
        }
        ++files;
    }
    return files;
}

// Works like writeJpegStripsByQuality but keeps the strips in memory and does not search below
// quality 5.
int encodeJpegStripsByQuality(const PicImage& p, std::vector<std::vector<uint8_t>>& buffers, int quality,
                              int64_t maxSize, int rowsPerStrip) {
    buffers.clear();
    if (rowsPerStrip < 1 || p.height <= 0) return 0;
    std::vector<uint8_t> buffer(kStripBuffer);
    for (int a = 0; a < p.height; a += rowsPerStrip) {
        int used = quality;
        const int64_t size =
            stripByQuality(p, a, std::min(p.height, a + rowsPerStrip), quality, 5, maxSize, buffer, used);
        if (size < 0 || size > kStripBuffer) {
            // An empty entry keeps the place of a failed strip, so buffers[i] still starts at row
            // i * rowsPerStrip. The returned count includes such entries.
            buffers.emplace_back();
            continue;
        }
        buffers.emplace_back(buffer.begin(), buffer.begin() + size);
    }
    return int(buffers.size());
}
