// Pictures whose header claims far more pixels than their data can hold are
// refused before a pixel is allocated (JPEG, PNG and TIFF).
#include <gtest/gtest.h>
#include <zlib.h>

#include <algorithm>
#include <functional>

#include "terrain/files/FileOpenRequest.h"
#include "terrain/formats/ImageFormats.h"
#include "terrain/pictures/JpegRegion.h"
#include "terrain/pictures/TileFiles.h"
#include "tests/support/AllocationWatch.h"
#include "tests/support/TestData.h"
#include "tests/terrain/TerrainTestSupport.h"

namespace {

constexpr size_t kSmallBlock = size_t(16) << 20;

void putBigEndian(std::vector<uint8_t>& bytes, size_t at, uint32_t value, int count) {
    for (int i = 0; i < count; ++i) bytes[at + size_t(i)] = uint8_t(value >> (8 * (count - 1 - i)));
}

// A small baseline JPEG whose frame header claims 26000 x 26000 pixels.
std::vector<uint8_t> jpegClaimingHugeSize() {
    const tt::Pixels src = tt::ramp(16, 16);
    PicImage p;
    p.width = src.width;
    p.height = src.height;
    p.channels = src.channels;
    p.pixels = src.bytes;
    std::vector<uint8_t> bytes;
    if (!jpegToMemory(p, 90, bytes)) return {};
    for (size_t i = 0; i + 9 < bytes.size(); ++i)
        if (bytes[i] == 0xFF && bytes[i + 1] == 0xC0) {  // start of frame: length, precision, height, width
            putBigEndian(bytes, i + 5, 26000, 2);
            putBigEndian(bytes, i + 7, 26000, 2);
            return bytes;
        }
    return {};
}

// A small PNG whose header claims 26000 x 26000 pixels (its checksum fixed).
std::vector<uint8_t> pngClaimingHugeSize() {
    std::vector<uint8_t> bytes = tt::pngBytes(tt::ramp(4, 4));
    if (bytes.size() < 33) return {};
    putBigEndian(bytes, 16, 26000, 4);
    putBigEndian(bytes, 20, 26000, 4);
    putBigEndian(bytes, 29, uint32_t(crc32(0, bytes.data() + 12, 17)), 4);
    return bytes;
}

// A small LZW TIFF whose directory claims 20000 x 20000 pixels (a raster of
// 1.6 GB, below the general cap).
std::vector<uint8_t> tiffClaimingHugeSize(const std::string& path) {
    const tt::Pixels src = tt::ramp(16, 16);
    if (!tt::writeTiff(path, src)) return {};
    const std::string text = test::readFile(path);
    std::vector<uint8_t> bytes(text.begin(), text.end());
    if (bytes.size() < 8 || bytes[0] != 'I' || bytes[1] != 'I') return {};
    auto u16 = [&](size_t at) { return uint32_t(bytes[at]) | uint32_t(bytes[at + 1]) << 8; };
    const size_t ifd = u16(4) | size_t(u16(6)) << 16;
    if (ifd + 2 > bytes.size()) return {};
    int patched = 0;
    for (size_t e = 0, n = u16(ifd); e < n && ifd + 2 + 12 * (e + 1) <= bytes.size(); ++e) {
        const size_t at = ifd + 2 + 12 * e;
        const uint32_t tag = u16(at), type = u16(at + 2);
        if ((tag == 256 || tag == 257) && (type == 3 || type == 4)) {
            bytes[at + 8] = uint8_t(20000 & 0xff);
            bytes[at + 9] = uint8_t(20000 >> 8);
            if (type == 4) bytes[at + 10] = bytes[at + 11] = 0;
            ++patched;
        }
    }
    return patched == 2 ? bytes : std::vector<uint8_t>{};
}

// A way of reading a picture; true when a picture came back.
struct RefusalCase {
    const char* what;
    std::function<bool()> read;
};

// Each read refuses its picture without asking for a large block.
template <size_t N>
void expectRefusedInSmallBlocks(const RefusalCase (&cases)[N]) {
    for (const RefusalCase& c : cases) {
        test::AllocationWatch watch;
        EXPECT_FALSE(c.read()) << c.what;
        EXPECT_LT(watch.largest(), kSmallBlock) << c.what;
    }
}

bool underThreadSanitizer() {
#if defined(__has_feature)
#if __has_feature(thread_sanitizer)
    return true;
#endif
#endif
    return false;
}

}  // namespace

TEST(OversizedPictures, RefusedBeforeAllocating) {
    if (underThreadSanitizer()) GTEST_SKIP() << "the allocation watch needs the AddressSanitizer build (make test)";
    ASSERT_TRUE(test::AllocationWatch::available()) << "needs the sanitizer build (make test)";
    test::TempDir dir;
    const std::vector<uint8_t> jpeg = jpegClaimingHugeSize();
    const std::vector<uint8_t> png = pngClaimingHugeSize();
    const std::vector<uint8_t> tiff = tiffClaimingHugeSize(dir.file("klein.tif"));
    ASSERT_FALSE(tiff.empty());
    test::writeFile(dir.file("gross.tif"), std::string(tiff.begin(), tiff.end()));
    ASSERT_FALSE(jpeg.empty());
    ASSERT_FALSE(png.empty());
    EXPECT_LT(jpeg.size(), 1000u);
    test::writeFile(dir.file("gross.jpg"), std::string(jpeg.begin(), jpeg.end()));
    test::writeFile(dir.file("gross.png"), std::string(png.begin(), png.end()));

    const RefusalCase cases[] = {
        {"JPEG from memory", [&] { return bool(readJpegFromMemory(jpeg.data(), jpeg.size(), true)); }},
        {"JPEG file", [&] { return bool(readJpegFile(dir.file("gross.jpg"), false)); }},
        {"JPEG file by kind", [&] { return bool(readPictureFile(dir.file("gross.jpg"), nullptr)); }},
        {"JPEG region",
         [&] {
             std::vector<uint8_t> buffer(size_t(256) * 256 * 3);
             return decodeJpegRegion(dir.file("gross.jpg"), 1, buffer.data(), 256, 256);
         }},
        {"PNG from memory", [&] { return bool(readPngImage(png.data(), png.size(), true)); }},
        {"PNG file", [&] { return bool(readPngFile(dir.file("gross.png"), false, true)); }},
        {"TIFF from memory", [&] { return bool(readTiffFromMemory(tiff.data(), tiff.size())); }},
        {"TIFF file", [&] { return bool(readTiffPicture(dir.file("gross.tif"), true)); }},
    };
    expectRefusedInSmallBlocks(cases);
}

// A TIFF of 9 rows whose directory gives 7501 samples a pixel in a strip
// 65524 pixels wide (found by the picture fuzz target): libtiff would ask
// for a strip buffer of 17 GB. Every reader refuses it without such a block.
TEST(OversizedPictures, AStripOfThousandsOfSamplesIsRefusedBeforeAllocating) {
    if (underThreadSanitizer()) GTEST_SKIP() << "the allocation watch needs the AddressSanitizer build (make test)";
    ASSERT_TRUE(test::AllocationWatch::available()) << "needs the sanitizer build (make test)";
    const std::string path = test::dataPath("terrain/wide-strip-samples.tif");
    const std::string bytes = test::readFile(path);
    const auto* data = reinterpret_cast<const uint8_t*>(bytes.data());
    const RefusalCase cases[] = {
        {"TIFF file", [&] { return bool(readTiffPicture(path, true)); }},
        {"TIFF from memory", [&] { return bool(readTiffFromMemory(data, bytes.size())); }},
        {"TIFF file by kind", [&] { return bool(readPictureFile(path, nullptr)); }},
        {"raster layer region",
         [&] {
             std::unique_ptr<CImageFileResource> resource = createImageFileResource(path);
             if (!resource) return false;
             FileOpenRequest open;
             open.fileName = path;
             bool loaded = false;
             if (resource->open(open)) {
                 RegionRequest r;
                 r.bytesPerPixel = 4;
                 r.width = r.height = 34;
                 r.borderX = r.borderY = 1;
                 r.x1 = resource->getWidth() - 1;
                 r.y1 = resource->getHeight() - 1;
                 loaded = resource->readRegion(r).loaded;
             }
             resource->release();
             return loaded;
         }},
    };
    expectRefusedInSmallBlocks(cases);
}
