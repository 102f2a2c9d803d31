// The texture converter cutting an 8192 x 8192 picture into 512 x 512
// segments with their halved levels as LZW TIFFs, against the image library
// (Magick++) doing the same: crop, write, halve.
#include <benchmark/benchmark.h>

#include <Magick++.h>

#include <filesystem>
#include <string>

#include "bench/support/BenchSupport.h"
#include "terrain/pictures/TextureConverter.h"
#include "terrain/pictures/TileFiles.h"
#include "terrain/pyramid/MpfDescription.h"

namespace {

// The side must stay a multiple of kSegment: the Magick loop counts segments by integer division,
// 8192 / 512 = 16 each way and so 256 in all, and a remainder would never be cropped.
constexpr int kSide = 8192;
constexpr int kSegment = 512;

// Built on the first call and shared by both benchmarks. Each of them asks for it ahead of its
// loop, so painting the picture is not timed.
const PicImage& picture() {
    static PicImage p = [] {
        PicImage q = *makePicture(kSide, kSide, 3);
        for (int y = 0; y < kSide; ++y)
            for (int x = 0; x < kSide; ++x) {
                uint8_t* v = q.row(y) + size_t(x) * 3;
                // 8191 >> 5 is 255, so red and green each run once through the whole byte range
                // across the picture.
                v[0] = uint8_t(x >> 5);
                v[1] = uint8_t(y >> 5);
                v[2] = uint8_t((x ^ y) >> 6);
            }
        return q;
    }();
    return p;
}

// Empties the folder by removing and recreating it, so no iteration meets files of the one before.
// The closing slash matters because callers append file names directly.
std::string folder(const char* name) {
    auto f = std::filesystem::temp_directory_path() / "glidora-bench-terrain" / name;
    std::filesystem::remove_all(f);
    std::filesystem::create_directories(f);
    return f.string() + "/";
}

void BM_Converter_Terrain(benchmark::State& state) {
    const PicImage& p = picture();
    for (auto _ : state) {
        const std::string dir = folder("ours");
        PyramidOptions o;
        o.segmentSize = kSegment;
        o.progress = nullptr;
        const bool ok = writeTexturePyramid(p, dir + "tiles", dir + "pyramid", o);
        if (!ok) state.SkipWithError("conversion failed");
    }
    std::filesystem::remove_all(std::filesystem::temp_directory_path() / "glidora-bench-terrain" / "ours");
}

void BM_Converter_Magick(benchmark::State& state) {
    Magick::InitializeMagick(nullptr);
    const PicImage& p = picture();
    for (auto _ : state) {
        const std::string dir = folder("magick");
        Magick::Image whole(kSide, kSide, "RGB", Magick::CharPixel, p.pixels.data());
        for (int r = 0; r < kSide / kSegment; ++r)
            for (int c = 0; c < kSide / kSegment; ++c) {
                // Magick++ copies share pixels until one is changed, so cropping seg leaves whole
                // intact for the next segment.
                Magick::Image seg = whole;
                seg.crop(Magick::Geometry(kSegment, kSegment, c * kSegment, r * kSegment));
                // A crop keeps its offset in the original canvas; clearing the page makes the
                // segment a picture of its own.
                seg.page(Magick::Geometry(0, 0, 0, 0));
                int level = 0;
                for (;;) {
                    seg.compressType(Magick::LZWCompression);
                    seg.write(dir + "tiles." + segmentName(c, r, level) + ".tiff");
                    // Tested after writing, so the last level is on disk too. Sides go 512, 256,
                    // 128, 64, 32: at 64 the quarter is 1024 pixels and halving goes on, at 32 it
                    // is 256 and the loop ends, five files per segment.
                    if (int64_t(seg.columns()) * seg.rows() / 4 <= 1000) break;
                    seg.filterType(Magick::BoxFilter);
                    seg.resize(Magick::Geometry(seg.columns() / 2, seg.rows() / 2));
                    ++level;
                }
            }
    }
    std::filesystem::remove_all(std::filesystem::temp_directory_path() / "glidora-bench-terrain" / "magick");
}

BENCHMARK(BM_Converter_Terrain)->Unit(benchmark::kSecond)->Iterations(2);
BENCHMARK(BM_Converter_Magick)->Unit(benchmark::kSecond)->Iterations(2);

}  // namespace

// Hot paths beside their peers, for the summary of make bench.
BENCH_PEER("Texture converter, 8192 x 8192", "BM_Converter_Terrain", "BM_Converter_Magick", 1.0);
