/*
 * Opens JPEG 2000 and TIFF rasters and delivers a source rectangle, scaled to a requested size, as
 * lines of RGB bytes. rasterOpenFileView tells the format from the first bytes and reads the
 * picture size, rasterSetFileView decodes and scales the whole view at once, and
 * rasterReadViewLineRGB then only copies the next line. OpenJPEG and libtiff both read through the
 * view's Source, which wraps the installed callbacks or a plain file. Callbacks have to be set
 * before a raster is opened, because a Source keeps the set it was opened with.
 */
#include "terrain/raster/RasterView.h"

#include <openjpeg.h>
#include <tiffio.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cstdio>
#include <cstring>
#include <memory>
#include <mutex>
#include <vector>

#include "terrain/pixels/PixelConvert.h"
#include "terrain/pictures/TiffHandles.h"

namespace {

// 1 GiB, the limit for a single pixel buffer: the decoded JPEG 2000 region, the full TIFF picture
// or the finished view.
constexpr int64_t kMaxViewBytes = int64_t(1) << 30;

// Guards the callback table and its flag, which have to be read and changed together.
std::mutex gCallbackLock;
RasterIoCallbacks gCallbacks{};
bool gHaveCallbacks = false;
// Option values start at 0. They are atomic, so they need no lock.
std::array<std::atomic<int64_t>, 8> gConfig{};

// ------------------------------------------------------------ byte source

// A readable file: through the callbacks when they are installed, else plain.
class Source {
public:
    ~Source() { close(); }
    int open(const char* name) {
        {
            // Works on a copy from here on: the lock is not held during the open call, and the
            // file is later read and closed by the same callbacks even if others have been
            // installed meanwhile.
            std::lock_guard lock(gCallbackLock);
            useCallbacks_ = gHaveCallbacks;
            callbacks_ = gCallbacks;
        }
        if (useCallbacks_) return callbacks_.open(name, &client_, &size_);
        file_ = std::fopen(name, "rb");
        if (!file_) return kRasterFileNotFound;
        if (fseeko(file_, 0, SEEK_END) != 0) return kRasterReadFailed;
        size_ = uint64_t(ftello(file_));
        return fseeko(file_, 0, SEEK_SET) == 0 ? kRasterSuccess : kRasterReadFailed;
    }
    void close() {
        if (useCallbacks_ && client_) callbacks_.close(client_);
        client_ = nullptr;
        if (file_) std::fclose(file_);
        file_ = nullptr;
    }
    // Reads up to n bytes; the count read.
    size_t read(void* buffer, size_t n) {
        const uint64_t pos = position_;
        if (pos >= size_) return 0;
        // Cuts the request at the end of the data, so a read near the end is short rather than
        // failed. The callbacks and the fread test below count a short read as an error and must
        // not be asked for more than there is.
        n = size_t(std::min<uint64_t>(n, size_ - pos));
        if (useCallbacks_) {
            if (callbacks_.read(client_, buffer, uint32_t(n)) != kRasterSuccess) return 0;
        } else if (std::fread(buffer, 1, n, file_) != n) {
            return 0;
        }
        position_ += n;
        return n;
    }
    // Moving exactly to the end is allowed; the next read then returns 0. The position changes
    // only when the move has succeeded.
    bool seek(uint64_t offset) {
        if (offset > size_) return false;
        const bool ok = useCallbacks_ ? callbacks_.seek(client_, offset) == kRasterSuccess
                                      : fseeko(file_, off_t(offset), SEEK_SET) == 0;
        if (ok) position_ = offset;
        return ok;
    }
    uint64_t size() const { return size_; }
    uint64_t position() const { return position_; }

private:
    bool useCallbacks_ = false;
    RasterIoCallbacks callbacks_{};
    void* client_ = nullptr;
    FILE* file_ = nullptr;
    uint64_t size_ = 0;
    // Kept here rather than asked from the file, since read, opjSkip and tiffSeek all calculate
    // from it.
    uint64_t position_ = 0;
};

enum class Kind { Jp2, J2k, Tiff };

// --------------------------------------------------------------- OpenJPEG

OPJ_SIZE_T opjRead(void* buffer, OPJ_SIZE_T n, void* user) {
    size_t got = static_cast<Source*>(user)->read(buffer, n);
    // OpenJPEG expects -1 at the end of the data; a count of 0 would not tell it to stop.
    return got == 0 ? OPJ_SIZE_T(-1) : got;
}
OPJ_OFF_T opjSkip(OPJ_OFF_T n, void* user) {
    auto* s = static_cast<Source*>(user);
    const int64_t target = int64_t(s->position()) + n;
    // A skip past the end stops at the end, and the next read then reports the end of the data.
    if (target < 0 || !s->seek(uint64_t(std::min<int64_t>(target, int64_t(s->size()))))) return -1;
    return n;
}
OPJ_BOOL opjSeek(OPJ_OFF_T n, void* user) { return n >= 0 && static_cast<Source*>(user)->seek(uint64_t(n)); }
// Without handlers of their own the messages have nowhere to go; callers learn of a failure by the
// status code alone.
void opjQuiet(const char*, void*) {}

// Holds the OpenJPEG objects of one decode. The destructor tests each pointer, because start can
// fail after creating only some of them.
struct OpjDecoder {
    opj_stream_t* stream = nullptr;
    opj_codec_t* codec = nullptr;
    opj_image_t* image = nullptr;
    ~OpjDecoder() {
        if (image) opj_image_destroy(image);
        if (codec) opj_destroy_codec(codec);
        if (stream) opj_stream_destroy(stream);
    }
    bool start(Source& s, Kind kind) {
        // The format test or an earlier decode has moved the source, and the header has to be read
        // from the beginning.
        if (!s.seek(0)) return false;
        stream = opj_stream_create(1 << 16, OPJ_TRUE);
        if (!stream) return false;
        // The null is the place of a function to free the user data: the Source belongs to the
        // view and outlives the stream.
        opj_stream_set_user_data(stream, &s, nullptr);
        opj_stream_set_user_data_length(stream, s.size());
        opj_stream_set_read_function(stream, opjRead);
        opj_stream_set_skip_function(stream, opjSkip);
        opj_stream_set_seek_function(stream, opjSeek);
        codec = opj_create_decompress(kind == Kind::Jp2 ? OPJ_CODEC_JP2 : OPJ_CODEC_J2K);
        if (!codec) return false;
        opj_set_error_handler(codec, opjQuiet, nullptr);
        opj_set_warning_handler(codec, opjQuiet, nullptr);
        opj_set_info_handler(codec, opjQuiet, nullptr);
        opj_dparameters_t parameters;
        opj_set_default_decoder_parameters(&parameters);
        return opj_setup_decoder(codec, &parameters) && opj_read_header(stream, codec, &image) && image &&
               image->numcomps > 0;
    }
    // Counts the full size as well: a result of 6 allows up to 5 halvings. Taken from the first
    // component, and at least 1 when the codec gives no information.
    int resolutions() {
        opj_codestream_info_v2_t* info = opj_get_cstr_info(codec);
        int n = info ? int(info->m_default_tile_info.tccp_info ? info->m_default_tile_info.tccp_info[0].numresolutions : 1) : 1;
        if (info) opj_destroy_cstr_info(&info);
        return std::max(1, n);
    }
};

}  // namespace

// The state of one open raster. Deleting it closes the file through the destructor of Source.
struct RasterView {
    Source source;
    Kind kind = Kind::Jp2;
    RasterFileInfo info;
    // The current view's picture as RGB lines.
    std::vector<uint8_t> rgb;
    int viewWidth = 0, viewHeight = 0;
    // The line that the next rasterReadViewLineRGB call copies; each rasterSetFileView call sets
    // it back to 0.
    int nextLine = 0;
};

namespace {

int sampleToByte(int v, int precision, bool isSigned) {
    // Moves signed samples to start at zero: -128 with 8 bits becomes 0 and 127 becomes 255.
    if (isSigned) v += 1 << (precision - 1);
    // Scales by shifting to 8 bits: 4095 with 12 bits gives 255, and 15 with 4 bits gives 240.
    if (precision > 8) v >>= precision - 8;
    else if (precision < 8) v <<= 8 - precision;
    return std::clamp(v, 0, 255);
}

// Decodes the source rectangle at a reduced resolution and brings it to the
// view size by area.
int decodeJp2View(RasterView& v, int x0, int y0, int x1, int y1, int w, int h) {
    OpjDecoder d;
    if (!d.start(v.source, v.kind)) return kRasterDecodeFailed;
    const int regionW = x1 - x0 + 1, regionH = y1 - y0 + 1;
    int reduce = 0;
    const int maxReduce = d.resolutions() - 1;
    // Goes on halving while the next smaller size, rounded up, still covers the view on both axes.
    // A region of 1000 pixels for a view of 200 gives 500, then 250, and stops before 125, so
    // reduce is 2. The decoder does less work this way and the resampling still only shrinks.
    while (reduce < maxReduce && ((regionW + (2 << reduce) - 1) >> (reduce + 1)) >= w &&
           ((regionH + (2 << reduce) - 1) >> (reduce + 1)) >= h)
        ++reduce;
    if (!opj_set_decoded_resolution_factor(d.codec, OPJ_UINT32(reduce))) return kRasterDecodeFailed;
    // Views count from the picture's corner, while OpenJPEG uses the reference grid, where the
    // picture may start elsewhere. The end is exclusive there: with an origin of 100, columns 0 to
    // 255 become 100 to 356.
    const int ox = int(d.image->x0), oy = int(d.image->y0);
    if (!opj_set_decode_area(d.codec, d.image, ox + x0, oy + y0, ox + x1 + 1, oy + y1 + 1))
        return kRasterInvalidView;
    if (!opj_decode(d.codec, d.stream, d.image) || !opj_end_decompress(d.codec, d.stream))
        return kRasterDecodeFailed;
    const opj_image_comp_t* c = d.image->comps;
    // The size is taken from the decoded component, because reduction and rounding determine it.
    const int dw = int(c[0].w), dh = int(c[0].h);
    if (dw <= 0 || dh <= 0 || int64_t(dw) * dh * 3 > kMaxViewBytes) return kRasterNoMemory;
    const int bands = int(d.image->numcomps);
    std::vector<uint8_t> decoded(size_t(dw) * dh * 3);
    for (int k = 0; k < 3; ++k) {
        // With fewer than three bands the first one fills red, green and blue, which gives a grey
        // picture.
        const opj_image_comp_t& comp = c[bands >= 3 ? k : 0];
        // One index runs through all the components, so each must have the size of the first. A
        // picture with subsampled colour components is refused here.
        if (int(comp.w) != dw || int(comp.h) != dh || !comp.data) return kRasterDecodeFailed;
        // Keeps the shifts in sampleToByte within the range of an int.
        const int precision = std::clamp(int(comp.prec), 1, 31);
        for (size_t i = 0; i < size_t(dw) * dh; ++i)
            decoded[3 * i + k] = uint8_t(sampleToByte(comp.data[i], precision, comp.sgnd != 0));
    }
    v.rgb.resize(size_t(w) * h * 3);
    if (!resamplePixels(3, dw, dh, decoded.data(), 3, w, h, v.rgb.data())) return kRasterDecodeFailed;
    return kRasterSuccess;
}

tsize_t tiffRead(thandle_t h, tdata_t buffer, tsize_t n) {
    return tsize_t(static_cast<Source*>(h)->read(buffer, size_t(n)));
}
tsize_t tiffWrite(thandle_t, tdata_t, tsize_t) { return -1; }
toff_t tiffSeek(thandle_t h, toff_t off, int whence) {
    auto* s = static_cast<Source*>(h);
    // toff_t is unsigned, so a step back arrives as a huge number and the sum wraps round to the
    // right place: from position 100, an offset of -8 gives 92.
    uint64_t base = whence == SEEK_CUR ? s->position() : whence == SEEK_END ? s->size() : 0;
    return s->seek(base + off) ? toff_t(s->position()) : toff_t(-1);
}
// Does nothing because the Source belongs to the view and is used again after TIFFClose.
int tiffClose(thandle_t) { return 0; }
toff_t tiffSize(thandle_t h) { return toff_t(static_cast<Source*>(h)->size()); }
// Returning 0 refuses memory mapping, so libtiff reads through tiffRead.
int tiffMap(thandle_t, tdata_t*, toff_t*) { return 0; }
void tiffUnmap(thandle_t, tdata_t, toff_t) {}

TIFF* openTiff(Source& s) {
    if (!s.seek(0)) return nullptr;
    return openTiffClient("raster", "rm", &s, tiffRead, tiffWrite, tiffSeek, tiffClose, tiffSize, tiffMap,
                          tiffUnmap);
}

// Unlike the JPEG 2000 path this decodes the full picture for each view and cuts the rectangle out
// afterwards, so time and memory depend on the picture's size, not on the view's.
int decodeTiffView(RasterView& v, int x0, int y0, int x1, int y1, int w, int h) {
    TIFF* tif = openTiff(v.source);
    if (!tif) return kRasterDecodeFailed;
    const uint32_t fw = uint32_t(v.info.width), fh = uint32_t(v.info.height);
    std::vector<uint32_t> raster;
    // Four bytes per pixel: 16384 x 16384 pixels come to exactly 1 GiB and still pass.
    bool ok = int64_t(fw) * fh * 4 <= kMaxViewBytes;
    if (ok) {
        raster.resize(size_t(fw) * fh);
        // The orientation asked for puts row 0 at the top, which the cut below relies on;
        // libtiff's plain RGBA read would start at the bottom.
        ok = TIFFReadRGBAImageOriented(tif, fw, fh, raster.data(), ORIENTATION_TOPLEFT, 0) == 1;
    }
    // Closed before the result is tested, so that both outcomes release it.
    TIFFClose(tif);
    if (!ok) return kRasterDecodeFailed;
    const int rw = x1 - x0 + 1, rh = y1 - y0 + 1;
    std::vector<uint8_t> cut(size_t(rw) * rh * 3);
    for (int y = 0; y < rh; ++y)
        for (int x = 0; x < rw; ++x) {
            const uint32_t p = raster[size_t(y0 + y) * fw + size_t(x0 + x)];
            uint8_t* o = &cut[(size_t(y) * rw + x) * 3];
            o[0] = uint8_t(TIFFGetR(p));
            o[1] = uint8_t(TIFFGetG(p));
            o[2] = uint8_t(TIFFGetB(p));
        }
    v.rgb.resize(size_t(w) * h * 3);
    return resamplePixels(3, rw, rh, cut.data(), 3, w, h, v.rgb.data()) ? kRasterSuccess : kRasterDecodeFailed;
}

}  // namespace

int rasterOpenFileView(const char* name, RasterView** out) {
    if (!name || !out) return kRasterInvalidHandle;
    *out = nullptr;
    auto v = std::make_unique<RasterView>();
    const int status = v->source.open(name);
    if (status != kRasterSuccess) return status;
    uint8_t magic[12] = {};
    // A file shorter than 12 bytes gives a smaller count, which is why each test checks got before
    // trusting the bytes.
    const size_t got = v->source.read(magic, sizeof magic);
    static const uint8_t jp2[12] = {0, 0, 0, 0x0C, 'j', 'P', ' ', ' ', 0x0D, 0x0A, 0x87, 0x0A};
    // The signature box of a JP2 file. The next test recognises a bare codestream by its first two
    // markers, and the last one a TIFF in either byte order.
    if (got == 12 && std::memcmp(magic, jp2, 12) == 0) {
        v->kind = Kind::Jp2;
    } else if (got >= 4 && magic[0] == 0xFF && magic[1] == 0x4F && magic[2] == 0xFF && magic[3] == 0x51) {
        v->kind = Kind::J2k;
    } else if (got >= 4 && ((magic[0] == 'I' && magic[1] == 'I' && magic[2] == 42 && magic[3] == 0) ||
                            (magic[0] == 'M' && magic[1] == 'M' && magic[2] == 0 && magic[3] == 42))) {
        v->kind = Kind::Tiff;
    } else {
        return kRasterUnsupported;
    }
    if (v->kind == Kind::Tiff) {
        TIFF* tif = openTiff(v->source);
        if (!tif) return kRasterDecodeFailed;
        // Zero stays in place if a tag is missing, and the size check further down then refuses
        // the file.
        uint32_t w = 0, h = 0;
        uint16_t spp = 1;
        TIFFGetField(tif, TIFFTAG_IMAGEWIDTH, &w);
        TIFFGetField(tif, TIFFTAG_IMAGELENGTH, &h);
        TIFFGetFieldDefaulted(tif, TIFFTAG_SAMPLESPERPIXEL, &spp);
        TIFFClose(tif);
        v->info = {int(std::min<uint32_t>(w, INT32_MAX)), int(std::min<uint32_t>(h, INT32_MAX)), int(spp)};
    } else {
        OpjDecoder d;
        if (!d.start(v->source, v->kind)) return kRasterDecodeFailed;
        // The picture's extent is the difference of its corners on the reference grid, since x0
        // and y0 need not be 0. It is calculated in 64 bits and cut to the int range.
        const uint64_t w = uint64_t(d.image->x1) - d.image->x0, h = uint64_t(d.image->y1) - d.image->y0;
        v->info = {int(std::min<uint64_t>(w, INT32_MAX)), int(std::min<uint64_t>(h, INT32_MAX)),
                   int(d.image->numcomps)};
    }
    if (v->info.width <= 0 || v->info.height <= 0) return kRasterDecodeFailed;
    *out = v.release();
    return kRasterSuccess;
}

int rasterGetViewFileInfo(RasterView* v, RasterFileInfo* info) {
    if (!v || !info) return kRasterInvalidHandle;
    *info = v->info;
    return kRasterSuccess;
}

int rasterSetFileView(RasterView* v, int bandCount, const int* bandList, int x0, int y0, int x1, int y1, int w,
                      int h) {
    if (!v) return kRasterInvalidHandle;
    if (bandCount < 1 || !bandList) return kRasterInvalidView;
    // The source rectangle has inclusive ends, so x1 may be at most width - 1. The last test
    // limits the RGB buffer of the view, three bytes per pixel.
    if (x0 < 0 || y0 < 0 || x1 < x0 || y1 < y0 || x1 >= v->info.width || y1 >= v->info.height || w <= 0 ||
        h <= 0 || int64_t(w) * h * 3 > kMaxViewBytes)
        return kRasterInvalidView;
    // The old view is given up before the new one is decoded, so a failed call leaves no lines to
    // read, not those of the earlier view.
    v->rgb.clear();
    v->nextLine = 0;
    v->viewWidth = w;
    v->viewHeight = h;
    const int status = v->kind == Kind::Tiff ? decodeTiffView(*v, x0, y0, x1, y1, w, h)
                                              : decodeJp2View(*v, x0, y0, x1, y1, w, h);
    if (status != kRasterSuccess) {
        v->rgb.clear();
        v->viewWidth = v->viewHeight = 0;
    }
    return status;
}

int rasterReadViewLineRGB(RasterView* v, uint8_t* line) {
    // An empty buffer means that no view is set or that the last one failed. Reading past the last
    // line fails as well; only another rasterSetFileView starts again at the top.
    if (!v || !line || v->rgb.empty() || v->nextLine >= v->viewHeight) return kLineFailed;
    const size_t n = size_t(v->viewWidth) * 3;
    std::memcpy(line, v->rgb.data() + size_t(v->nextLine) * n, n);
    ++v->nextLine;
    return kLineRead;
}

int rasterCloseFileView(RasterView* v) {
    if (!v) return kRasterInvalidHandle;
    delete v;
    return kRasterSuccess;
}

int rasterCloseFileViewEx(RasterView* v, bool) { return rasterCloseFileView(v); }

// The texts are string literals, so the caller does not free them.
const char* rasterErrorText(int status) {
    switch (status) {
        case kRasterSuccess: return "Success";
        case kRasterFileNotFound: return "File not found";
        case kRasterUnsupported: return "Unsupported raster format (ECW content cannot be decoded)";
        case kRasterInvalidView: return "Invalid file view setting";
        case kRasterDecodeFailed: return "Raster could not be decoded";
        case kRasterNoMemory: return "Out of memory";
        case kRasterInvalidHandle: return "Invalid handle or position";
        case kRasterReadFailed: return "File read failed";
        default: return "Unknown error";
    }
}

void rasterSetIoCallbacks(const RasterIoCallbacks* callbacks) {
    std::lock_guard lock(gCallbackLock);
    // Null brings back plain file access. Rasters that are already open keep the callbacks they
    // copied.
    gHaveCallbacks = callbacks != nullptr;
    gCallbacks = callbacks ? *callbacks : RasterIoCallbacks{};
}

void rasterSetConfig(int option, int64_t value) {
    // An option number outside 0 to 7 is ignored here and reads as 0 in rasterConfig.
    if (option >= 0 && option < int(gConfig.size())) gConfig[size_t(option)] = value;
}

int64_t rasterConfig(int option) {
    return option >= 0 && option < int(gConfig.size()) ? gConfig[size_t(option)].load() : 0;
}
