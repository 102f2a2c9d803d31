/*
 * Builds test pictures in memory and encodes them as TIFF, PNG, JPEG, BMP or JPEG 2000 files. The
 * generators fill a Pixels value with interleaved 8-bit samples, top row first, and each encoder
 * reads its rows or samples from there. PNG and JPEG are encoded into a byte vector first, which
 * the file writers then store, so tests can also use the bytes without a file. Text helpers and a
 * byte comparison complete the set. No state is kept between calls.
 */
#include "tests/terrain/TerrainTestSupport.h"

#include <cstddef>
#include <cstdio>

#include <jpeglib.h>
#include <openjpeg.h>
#include <png.h>
#include <tiffio.h>

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>

namespace tt {

Pixels pattern(int w, int h, int ch, const std::function<uint8_t(int, int, int)>& f) {
    Pixels p;
    p.width = w;
    p.height = h;
    p.channels = ch;
    // The size_t factor comes first so that the whole product is computed in that type, not in
    // int.
    p.bytes.resize(size_t(w) * h * ch);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            for (int c = 0; c < ch; ++c) p.at(x, y)[c] = f(x, y, c);
    return p;
}

Pixels ramp(int w, int h) {
    return pattern(w, h, 3, [w, h](int x, int y, int c) {
        // Red runs from 0 to 255 across and green down, while blue stays at 128. For w = 200, x =
        // 100 gives 25500 / 199 = 128. The max keeps a picture one pixel wide or high from
        // dividing by zero.
        return uint8_t(c == 0 ? 255 * x / std::max(1, w - 1) : c == 1 ? 255 * y / std::max(1, h - 1) : 128);
    });
}

bool writeTiff(const std::string& path, const Pixels& p) {
    TIFF* t = TIFFOpen(path.c_str(), "w");
    if (!t) return false;
    TIFFSetField(t, TIFFTAG_IMAGEWIDTH, uint32_t(p.width));
    TIFFSetField(t, TIFFTAG_IMAGELENGTH, uint32_t(p.height));
    TIFFSetField(t, TIFFTAG_BITSPERSAMPLE, 8);
    TIFFSetField(t, TIFFTAG_SAMPLESPERPIXEL, p.channels);
    TIFFSetField(t, TIFFTAG_PHOTOMETRIC, p.channels >= 3 ? PHOTOMETRIC_RGB : PHOTOMETRIC_MINISBLACK);
    if (p.channels == 4 || p.channels == 2) {
        // Associated alpha: libtiff's RGBA reader hands the samples back unchanged.
        uint16_t extra[] = {EXTRASAMPLE_ASSOCALPHA};
        TIFFSetField(t, TIFFTAG_EXTRASAMPLES, 1, extra);
    }
    TIFFSetField(t, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG);
    // The whole picture is one strip.
    TIFFSetField(t, TIFFTAG_ROWSPERSTRIP, uint32_t(p.height));
    bool ok = true;
    // Stops at the first row that fails; the file is still closed below and the failure returned.
    for (int y = 0; y < p.height && ok; ++y)
        ok = TIFFWriteScanline(t, const_cast<uint8_t*>(p.at(0, y)), uint32_t(y), 0) >= 0;
    TIFFClose(t);
    return ok;
}

namespace {
// libpng hands over the encoded data in pieces of varying size, so each is appended to the vector
// passed as the io pointer.
void pngWriteToVector(png_structp png, png_bytep data, png_size_t n) {
    auto* out = static_cast<std::vector<uint8_t>*>(png_get_io_ptr(png));
    out->insert(out->end(), data, data + n);
}
void pngFlush(png_structp) {}
}  // namespace

std::vector<uint8_t> pngBytes(const Pixels& p) {
    std::vector<uint8_t> out;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    // libpng reports errors by jumping back here. The structures are then freed and an empty
    // vector returned, which writePng turns into false.
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        return {};
    }
    png_set_write_fn(png, &out, pngWriteToVector, pngFlush);
    const int type = p.channels == 1   ? PNG_COLOR_TYPE_GRAY
                     : p.channels == 2 ? PNG_COLOR_TYPE_GRAY_ALPHA
                     : p.channels == 3 ? PNG_COLOR_TYPE_RGB
                                       : PNG_COLOR_TYPE_RGB_ALPHA;
    png_set_IHDR(png, info, uint32_t(p.width), uint32_t(p.height), 8, type, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    for (int y = 0; y < p.height; ++y) png_write_row(png, const_cast<uint8_t*>(p.at(0, y)));
    png_write_end(png, info);
    png_destroy_write_struct(&png, &info);
    return out;
}

bool writePng(const std::string& path, const Pixels& p, int) {
    std::vector<uint8_t> bytes = pngBytes(p);
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    return !bytes.empty();
}

std::vector<uint8_t> jpegBytes(const Pixels& p, int quality) {
    jpeg_compress_struct c;
    jpeg_error_mgr err;
    c.err = jpeg_std_error(&err);
    jpeg_create_compress(&c);
    unsigned char* buffer = nullptr;
    unsigned long size = 0;
    jpeg_mem_dest(&c, &buffer, &size);
    c.image_width = JDIMENSION(p.width);
    c.image_height = JDIMENSION(p.height);
    c.input_components = p.channels;
    // One channel is written as grey, any other count as RGB, so colour pictures need exactly
    // three channels.
    c.in_color_space = p.channels == 1 ? JCS_GRAYSCALE : JCS_RGB;
    jpeg_set_defaults(&c);
    jpeg_set_quality(&c, quality, TRUE);
    jpeg_start_compress(&c, TRUE);
    // The library advances next_scanline with each row written, which is what ends the loop.
    while (c.next_scanline < c.image_height) {
        JSAMPROW row = const_cast<uint8_t*>(p.at(0, int(c.next_scanline)));
        jpeg_write_scanlines(&c, &row, 1);
    }
    jpeg_finish_compress(&c);
    jpeg_destroy_compress(&c);
    // The library allocated the buffer with malloc, and destroying the compressor does not free
    // it. The bytes are copied out first, then it is released with free.
    std::vector<uint8_t> out(buffer, buffer + size);
    std::free(buffer);
    return out;
}

bool writeJpeg(const std::string& path, const Pixels& p, int quality) {
    std::vector<uint8_t> bytes = jpegBytes(p, quality);
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    return true;
}

bool writeBmp(const std::string& path, const Pixels& p) {
    // 24-bit for colour pictures, 8-bit with a gray palette for gray ones.
    const bool gray = p.channels == 1;
    const int bits = gray ? 8 : 24;
    // BMP rows are padded to a multiple of four bytes: 5 colour pixels take 15 bytes and are
    // stored in 16. The padding stays zero from the vector's initial fill.
    const int rowBytes = ((p.width * bits / 8) + 3) & ~3;
    const int palette = gray ? 256 * 4 : 0;
    const uint32_t offset = 54 + uint32_t(palette);
    const uint32_t size = offset + uint32_t(rowBytes) * uint32_t(p.height);
    std::vector<uint8_t> f(size, 0);
    // BMP header fields are little-endian, so the lowest byte goes first whatever the host's byte
    // order.
    auto put32 = [&f](size_t at, uint32_t v) {
        for (int i = 0; i < 4; ++i) f[at + i] = uint8_t(v >> (8 * i));
    };
    f[0] = 'B';
    f[1] = 'M';
    put32(2, size);
    put32(10, offset);
    put32(14, 40);
    put32(18, uint32_t(p.width));
    put32(22, uint32_t(p.height));
    f[26] = 1;
    f[28] = uint8_t(bits);
    put32(34, uint32_t(rowBytes) * uint32_t(p.height));
    // Each palette entry has four bytes; blue, green and red get the index itself and the fourth
    // stays zero, so a pixel's index is its grey value.
    if (gray)
        for (int i = 0; i < 256; ++i) f[54 + 4 * i] = f[55 + 4 * i] = f[56 + 4 * i] = uint8_t(i);
    for (int y = 0; y < p.height; ++y) {
        // A positive height means rows are stored bottom first, so picture row 0 goes last in the
        // file.
        uint8_t* row = &f[offset + size_t(p.height - 1 - y) * rowBytes];
        for (int x = 0; x < p.width; ++x) {
            if (gray) {
                row[x] = p.at(x, y)[0];
            } else {
                // BMP stores blue, green, red, the reverse of the order in Pixels.
                row[3 * x] = p.at(x, y)[2];
                row[3 * x + 1] = p.at(x, y)[1];
                row[3 * x + 2] = p.at(x, y)[0];
            }
        }
    }
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(f.data()), std::streamsize(f.size()));
    return true;
}

bool writeJp2(const std::string& path, const Pixels& p, bool codestream, int resolutions) {
    // Room for four components, so pictures may have at most four channels.
    opj_image_cmptparm_t parms[4];
    std::memset(parms, 0, sizeof parms);
    for (int c = 0; c < p.channels; ++c) {
        parms[c].dx = parms[c].dy = 1;
        parms[c].w = OPJ_UINT32(p.width);
        parms[c].h = OPJ_UINT32(p.height);
        parms[c].prec = 8;
        parms[c].sgnd = 0;
    }
    opj_image_t* image =
        opj_image_create(OPJ_UINT32(p.channels), parms, p.channels >= 3 ? OPJ_CLRSPC_SRGB : OPJ_CLRSPC_GRAY);
    if (!image) return false;
    image->x0 = image->y0 = 0;
    image->x1 = OPJ_UINT32(p.width);
    image->y1 = OPJ_UINT32(p.height);
    // OpenJPEG keeps one plane per component, so the interleaved samples are split up here.
    for (int c = 0; c < p.channels; ++c)
        for (int i = 0; i < p.width * p.height; ++i)
            image->comps[c].data[i] = p.bytes[size_t(i) * p.channels + c];
    opj_cparameters_t cp;
    opj_set_default_encoder_parameters(&cp);
    // Every resolution level needs at least one sample across.
    int levels = 1;
    while (levels < resolutions && (std::min(p.width, p.height) >> levels) >= 1) ++levels;
    // May be lower than requested: with a shorter side of 4 pixels, 4 >> 2 is 1 but 4 >> 3 is 0,
    // so a request for 5 gives 3.
    cp.numresolution = levels;
    cp.irreversible = 0;  // lossless 5/3
    cp.tcp_numlayers = 1;
    // Rate 0 asks for no compression limit, which the lossless result depends on.
    cp.tcp_rates[0] = 0;
    cp.cp_disto_alloc = 1;
    opj_codec_t* codec = opj_create_compress(codestream ? OPJ_CODEC_J2K : OPJ_CODEC_JP2);
    bool ok = opj_setup_encoder(codec, &cp, image);
    opj_stream_t* stream = ok ? opj_stream_create_default_file_stream(path.c_str(), OPJ_FALSE) : nullptr;
    // The steps must run in this order, and the first failure skips the rest.
    ok = stream && opj_start_compress(codec, image, stream) && opj_encode(codec, stream) &&
         opj_end_compress(codec, stream);
    // Destroying the stream closes the file, so a caller can read it as soon as this function
    // returns.
    if (stream) opj_stream_destroy(stream);
    opj_destroy_codec(codec);
    opj_image_destroy(image);
    return ok;
}

void writeText(const std::string& path, const std::string& text) {
    // Binary mode keeps line ends and zero bytes exactly as given.
    std::ofstream(path, std::ios::binary) << text;
}

std::string readText(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    // A file that cannot be opened yields an empty string, the same as an empty file.
    s << in.rdbuf();
    return s.str();
}

int maxDifference(const uint8_t* a, const uint8_t* b, size_t n) {
    int d = 0;
    // Works on ints so that a difference can be negative before abs; the result lies between 0 and
    // 255, and is 0 when n is 0.
    for (size_t i = 0; i < n; ++i) d = std::max(d, std::abs(int(a[i]) - int(b[i])));
    return d;
}

}  // namespace tt
