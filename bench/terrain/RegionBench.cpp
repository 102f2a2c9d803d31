// Region reads of the image file resources against the picture libraries
// used directly on the same files: a 1024 x 1024 picture read as a 256 x 256
// RGB region, from a freshly opened file each time.
#include <benchmark/benchmark.h>

#include <cstddef>
#include <cstdio>

#include <jpeglib.h>
#include <png.h>
#include <tiffio.h>

#include <cmath>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "bench/support/BenchSupport.h"
#include "terrain/formats/ImageFormats.h"
#include "terrain/pictures/PicImage.h"
#include "terrain/pictures/TileFiles.h"

namespace {

// The ratio of the two, 1024 / 256 = 4, is also written out as a number in the libjpeg scale and
// the libpng sampling below; changing either side means changing those too.
constexpr int kSide = 1024;
constexpr int kRegion = 256;

// Paints one picture and stores it in all three formats, so every reader meets the same content.
// The gradients and waves vary smoothly, and the JPEG, at quality 90, holds only an approximation
// of them.
struct Files {
    std::string folder, jpg, tif, png;
    Files() {
        folder = (std::filesystem::temp_directory_path() / "glidora-bench-terrain").string();
        std::filesystem::create_directories(folder);
        PicImage p = *makePicture(kSide, kSide, 3);
        for (int y = 0; y < kSide; ++y)
            for (int x = 0; x < kSide; ++x) {
                uint8_t* q = p.row(y) + size_t(x) * 3;
                q[0] = uint8_t(x / 4);
                q[1] = uint8_t(y / 4);
                // The product of sine and cosine stays within -1 to 1, so blue stays between 28
                // and 228 and the cast to a byte cannot overflow.
                q[2] = uint8_t(128 + 100 * std::sin(x * 0.05) * std::cos(y * 0.03));
            }
        jpg = folder + "/r.jpg";
        tif = folder + "/r.tif";
        png = folder + "/r.png";
        writeJpegFile(p, jpg, 90);
        writeTiffPicture(p, tif);
        std::vector<uint8_t> bytes;
        // PNG through libpng directly.
        FILE* f = std::fopen(png.c_str(), "wb");
        png_structp w = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
        png_infop info = png_create_info_struct(w);
        png_init_io(w, f);
        // Eight bits by three channels makes each row 3072 bytes, which is what png_write_row
        // takes from p.row(y). The libpng reader counts on this layout as well.
        png_set_IHDR(w, info, kSide, kSide, 8, PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE,
                     PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
        png_write_info(w, info);
        for (int y = 0; y < kSide; ++y) png_write_row(w, p.row(y));
        png_write_end(w, info);
        png_destroy_write_struct(&w, &info);
        std::fclose(f);
    }
};

// The files are written on the first call; later calls, from whichever benchmark, reuse them.
const Files& files() {
    static Files f;
    return f;
}

// x1 and y1 name the last pixel, 1023, and not the side length. The fields not set here keep the
// defaults of RegionRequest.
RegionRequest request() {
    RegionRequest r;
    r.bytesPerPixel = 3;
    r.width = r.height = kRegion;
    r.x1 = r.y1 = kSide - 1;
    return r;
}

// Opens a resource of the file's kind without workers and reads one region.
void readThroughResource(benchmark::State& state, const std::string& path) {
    for (auto _ : state) {
        // A new resource in every iteration, so opening the file and reading its header are part
        // of the time, as they are for the libraries.
        auto res = createImageFileResource(path);
        res->readHeader();
        ImageRegion r = res->readRegion(request());
        if (!r.loaded) state.SkipWithError("region not read");
        benchmark::DoNotOptimize(r.pixels->data());
    }
}

// files() is evaluated as an argument, so here the pictures are on disk before the timed loop
// starts.
void BM_JpegRegion_Resource(benchmark::State& s) { readThroughResource(s, files().jpg); }
void BM_TiffRegion_Resource(benchmark::State& s) { readThroughResource(s, files().tif); }
void BM_PngRegion_Resource(benchmark::State& s) { readThroughResource(s, files().png); }

void BM_JpegRegion_Libjpeg(benchmark::State& state) {
    std::vector<uint8_t> out(size_t(kRegion) * kRegion * 3);
    for (auto _ : state) {
        FILE* f = std::fopen(files().jpg.c_str(), "rb");
        jpeg_decompress_struct c;
        jpeg_error_mgr err;
        // The error manager has to be in place before the decompressor is created, since creating
        // it can already report errors. The standard one ends the process on a fatal error.
        c.err = jpeg_std_error(&err);
        jpeg_create_decompress(&c);
        jpeg_stdio_src(&c, f);
        jpeg_read_header(&c, TRUE);
        // Lets libjpeg shrink while it decodes: each 8 x 8 block comes out as 2 x 2 pixels, so
        // 1024 becomes 256 without decoding at full size. The settings must follow
        // jpeg_read_header, which sets defaults, and precede jpeg_start_decompress, which fixes
        // the output size.
        c.scale_num = 1;
        c.scale_denom = 4;
        c.out_color_space = JCS_RGB;
        jpeg_start_decompress(&c);
        while (c.output_scanline < c.output_height) {
            // output_scanline advances with each row read, so it gives the row's place: row 10
            // starts at byte 10 * 256 * 3 = 7680. This fits only while the scaled width equals
            // kRegion.
            JSAMPROW row = &out[size_t(c.output_scanline) * kRegion * 3];
            jpeg_read_scanlines(&c, &row, 1);
        }
        jpeg_finish_decompress(&c);
        jpeg_destroy_decompress(&c);
        std::fclose(f);
        benchmark::DoNotOptimize(out.data());
    }
}

void BM_TiffRegion_Libtiff(benchmark::State& state) {
    std::vector<uint8_t> out(size_t(kRegion) * kRegion * 3);
    for (auto _ : state) {
        // A fresh read allocates its raster, as libtiff's own examples do.
        std::unique_ptr<uint32_t[]> raster(new uint32_t[size_t(kSide) * kSide]);
        TIFF* t = TIFFOpen(files().tif.c_str(), "r");
        // Decodes the full picture into 1024 x 1024 packed pixels, 4 MiB. The orientation puts the
        // top row first; the plain TIFFReadRGBAImage would start at the bottom.
        TIFFReadRGBAImageOriented(t, kSide, kSide, raster.get(), ORIENTATION_TOPLEFT, 0);
        TIFFClose(t);
        // Bilinear to the region size, RGB out.
        for (int y = 0; y < kRegion; ++y)
            for (int x = 0; x < kRegion; ++x) {
                // With a ratio of exactly 4 the positions are whole numbers and both fractions are
                // 0, so each result is the pixel p[0] itself. The last position is 1020, which
                // keeps the neighbours to the right and below inside the raster; at a ratio of 1
                // they would run past its end.
                const double sx = double(x) * kSide / kRegion, sy = double(y) * kSide / kRegion;
                const int x0 = int(sx), y0 = int(sy);
                const double fx = sx - x0, fy = sy - y0;
                const uint32_t* p = &raster[size_t(y0) * kSide + x0];
                for (int c = 0; c < 3; ++c) {
                    // libtiff packs red into the lowest byte, then green, blue and alpha, so
                    // channel c sits 8 * c bits up; alpha, at bit 24, is left out.
                    auto ch = [c](uint32_t v) { return double((v >> (8 * c)) & 255); };
                    const double v = (1 - fy) * ((1 - fx) * ch(p[0]) + fx * ch(p[1])) +
                                     fy * ((1 - fx) * ch(p[kSide]) + fx * ch(p[kSide + 1]));
                    out[(size_t(y) * kRegion + x) * 3 + c] = uint8_t(v);
                }
            }
        benchmark::DoNotOptimize(out.data());
    }
}

void BM_PngRegion_Libpng(benchmark::State& state) {
    std::vector<uint8_t> pixels(size_t(kSide) * kSide * 3);
    std::vector<png_bytep> rows(kSide);
    // png_read_image wants one pointer per row. They point into pixels, which must not be resized
    // afterwards, and are set up once because every iteration decodes into the same buffer.
    for (int y = 0; y < kSide; ++y) rows[size_t(y)] = &pixels[size_t(y) * kSide * 3];
    // Output pixel x takes source pixel 4x + 2, near the middle of its block of four: 0 reads 2,
    // and 255 reads 1022, still inside the row. Rows go the same way.
    std::vector<uint8_t> out(size_t(kRegion) * kRegion * 3);
    for (auto _ : state) {
        FILE* f = std::fopen(files().png.c_str(), "rb");
        png_structp r = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
        png_infop info = png_create_info_struct(r);
        png_init_io(r, f);
        png_read_info(r, info);
        png_read_image(r, rows.data());
        png_read_end(r, nullptr);
        png_destroy_read_struct(&r, &info, nullptr);
        std::fclose(f);
        // Centre sampling to the region size.
        for (int y = 0; y < kRegion; ++y)
            for (int x = 0; x < kRegion; ++x)
                std::memcpy(&out[(size_t(y) * kRegion + x) * 3],
                            &pixels[(size_t((y * 4 + 2)) * kSide + size_t(x * 4 + 2)) * 3], 3);
        benchmark::DoNotOptimize(out.data());
    }
}

BENCHMARK(BM_JpegRegion_Resource)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_JpegRegion_Libjpeg)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TiffRegion_Resource)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TiffRegion_Libtiff)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PngRegion_Resource)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PngRegion_Libpng)->Unit(benchmark::kMillisecond);

}  // namespace

// Hot paths beside their peers, for the summary of make bench.
BENCH_PEER("JPEG region read", "BM_JpegRegion_Resource", "BM_JpegRegion_Libjpeg", 1.2);
// The names are plain strings that must match the functions registered above, so renaming a
// benchmark means changing them here too. At 1.2 the resource may take up to a fifth longer than
// the library: 6 ms beside 5 ms just meets it.
BENCH_PEER("TIFF region read", "BM_TiffRegion_Resource", "BM_TiffRegion_Libtiff", 1.2);
BENCH_PEER("PNG region read", "BM_PngRegion_Resource", "BM_PngRegion_Libpng", 1.2);
