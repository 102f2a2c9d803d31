// The height model: descriptors, sample decoding, interpolation across
// parts, the part cache, float grids and damaged data.
#include <gtest/gtest.h>

#include <cryptopp/seal.h>
#include <zlib.h>

#include <cstring>
#include <thread>

#include "app/mapservices/HeightMap.h"
#include "terrain/core/BuiltinKeys.h"
#include "terrain/height/HeightModel.h"
#include "terrain/height/HeightModelAdapter.h"
#include "terrain/pyramid/MpfDescription.h"
#include "tests/support/TestData.h"
#include "tests/terrain/TerrainTestSupport.h"

namespace {

// Version-2 coding of a height: G bits 5-0 = h bits 15-10, B bits 1-0 =
// h bits 9-8, R bits 3-0 = h bits 7-4, B bits 5-2 = h bits 3-0.
void code16(int h, uint8_t* rgb) {
    // For example 12345 becomes R 3, G 12, B 36: bits 7-4 are 3, bits 15-10 are 12, bits 9-8 are 0
    // and bits 3-0 are 9, shifted up by 2.
    rgb[0] = uint8_t((h >> 4) & 15);
    rgb[1] = uint8_t((h >> 10) & 63);
    rgb[2] = uint8_t(((h >> 8) & 3) | ((h & 15) << 2));
}

// Each test writes its parts as files into a fresh folder, reads a descriptor that names them and
// then asks the model. Parts and descriptor must agree on the basename h and on the part size,
// which is the resolution divided by the number of parts.
class HeightModelTest : public ::testing::Test {
protected:
    // A part of pw x ph samples; height(ixLocal, iyLocal), iy counted from
    // the part's southern edge (the picture's bottom row).
    void writePart(int column, int row, int pw, int ph, const std::function<int(int, int)>& height) {
        tt::Pixels p = tt::pattern(pw, ph, 3, [](int, int, int) { return uint8_t(0); });
        // Picture rows run from the top and heights from the south, so with ph 4 the picture row y
        // = 0 takes iy = 3.
        for (int y = 0; y < ph; ++y)
            for (int x = 0; x < pw; ++x) code16(height(x, ph - 1 - y), p.at(x, y));
        ASSERT_TRUE(tt::writeTiff(dir.file("h." + segmentName(column, row, 0) + ".tiff"), p));
    }
    std::string descriptor(int rx, int ry, int px, int py, const std::string& box,
                           const std::string& extra = "") {
        // Each key stands on its own line with its values below it; VERSION 2 selects the coding
        // that code16 writes.
        return "[BASENAME]\nh\n[RESOLUTION]\n" + std::to_string(rx) + " " + std::to_string(ry) +
               "\n[PARTS]\n" + std::to_string(px) + " " + std::to_string(py) + "\n[GK_KOORDINATEN]\n" + box +
               "\n[VERSION]\n2\n" + extra;
    }
    // Returns the model's answer and keeps what it printed to stderr in err, so tests can compare
    // the exact message. A test that calls this several times reuses the same model.
    bool readDescriptor(const std::string& text) {
        tt::writeText(dir.file("d.hmd"), text);
        model.setBasePath(dir.path() + "/");
        testing::internal::CaptureStderr();
        const bool ok = model.readDescriptor("d.hmd");
        err = testing::internal::GetCapturedStderr();
        return ok;
    }
    test::TempDir dir;
    HeightModel model;
    std::string err;
};

TEST(HeightDecoding, PictureCodings) {
    // Version 2 uses all 4 + 6 + 6 bits, version 1 only 12 of them, so the same full bytes give
    // 65535 or 4095.
    EXPECT_EQ(HeightModel::decodePictureSample(0x0F, 0x3F, 0x3F, 2), 65535);
    EXPECT_EQ(HeightModel::decodePictureSample(0x0F, 0x3F, 0x3F, 1), 4095);
    uint8_t rgb[3];
    code16(12345, rgb);
    EXPECT_EQ(HeightModel::decodePictureSample(rgb[0], rgb[1], rgb[2], 2), 12345);
    EXPECT_EQ(HeightModel::decodePictureSample(0, 0, 0, 1), 0);
}

TEST_F(HeightModelTest, InterpolationInsideAndAcrossParts) {
    // 8 x 4 samples in 2 x 1 parts of 4 x 4; height = 100 x ix + iy.
    for (int c = 0; c < 2; ++c) writePart(c, 0, 4, 4, [c](int x, int y) { return 100 * (4 * c + x) + y; });
    // The box runs from 0 to 7 over 8 samples and from 0 to 3 over 4, so the spacing is 1 and
    // coordinates equal sample indexes.
    ASSERT_TRUE(readDescriptor(descriptor(8, 4, 2, 1, "(0,0)\n(7,3)\n(9,9)")));
    EXPECT_DOUBLE_EQ(model.getHeight(P2D(1.5, 1.25)), 150 + 1.25);
    // Halfway between column 3 of part 0 and column 4 of part 1.
    EXPECT_DOUBLE_EQ(model.getHeight(P2D(3.5, 2.5)), 350 + 2.5);  // the last column of part 0
    EXPECT_DOUBLE_EQ(model.getHeight(P2D(7, 3)), 703);            // the maximum corner: the last sample
    EXPECT_DOUBLE_EQ(model.getHeight(P2D(0, 0)), 0);
    EXPECT_EQ(model.getHeight(P2D(8, 0)), 0.0);  // outside, no source
    EXPECT_FALSE(model.hasHeight(P2D(8, 0)));
    EXPECT_TRUE(model.hasHeight(P2D(7, 0)));
    float block[6];
    // The start is rounded down to sample (2,1). Values run along x first, so block[5] is column
    // 4, row 2: 402.
    ASSERT_TRUE(model.readBlock(P2D(2.2, 1.7), 3, 2, block));
    EXPECT_EQ(block[0], 201.0f);
    EXPECT_EQ(block[5], 402.0f);  // across the part border
    EXPECT_FALSE(model.readBlock(P2D(6, 0), 3, 1, block));
    EXPECT_FALSE(model.readBlock(P2D(0, 0), 1, 1, nullptr));
    EXPECT_EQ(model.snapToSample(P2D(2.7, 1.2)), P2D(2, 1));
    EXPECT_EQ(model.snapToNextSample(P2D(2.7, 1.2)), P2D(3, 2));
    EXPECT_EQ(model.snapToCellCentre(P2D(2.7, 1.2)), P2D(2.5, 1.5));
}

TEST_F(HeightModelTest, NorthernRowsComeFirst) {
    // 4 x 8 samples in 1 x 2 parts: part row 0 is the northern half.
    writePart(0, 0, 4, 4, [](int, int) { return 900; });
    writePart(0, 1, 4, 4, [](int, int) { return 100; });
    ASSERT_TRUE(readDescriptor(descriptor(4, 8, 1, 2, "(0,0)\n(3,7)\n(0,0)")));
    EXPECT_EQ(model.getHeight(P2D(1, 6)), 900.0);
    EXPECT_EQ(model.getHeight(P2D(1, 1)), 100.0);
    // Between row 3, the top of the southern part, and row 4, the bottom of the northern one: (100
    // + 900) / 2.
    EXPECT_DOUBLE_EQ(model.getHeight(P2D(1, 3.5)), 500.0);
}

TEST_F(HeightModelTest, ThirteenPartsEvictTheFirst) {
    for (int c = 0; c < 13; ++c) writePart(c, 0, 2, 2, [c](int, int) { return 10 * c; });
    ASSERT_TRUE(readDescriptor(descriptor(26, 2, 13, 1, "(0,0)\n(25,1)\n(0,0)")));
    // Part c holds columns 2c and 2c + 1, so x = 2c + 0.5 touches that part alone and each query
    // costs one load.
    for (int c = 0; c < 13; ++c) EXPECT_EQ(model.getHeight(P2D(2 * c + 0.5, 0.5)), 10.0 * c);
    EXPECT_EQ(model.partLoads(), 13);
    EXPECT_EQ(model.cachedParts(), 12u);
    EXPECT_EQ(model.getHeight(P2D(24.5, 0.5)), 120.0);  // cached
    EXPECT_EQ(model.partLoads(), 13);
    // Part 0 has height 0, which a failed load would give too; the load count of 14 shows that it
    // was read again.
    EXPECT_EQ(model.getHeight(P2D(0.5, 0.5)), 0.0);  // evicted, loaded again
    EXPECT_EQ(model.partLoads(), 14);
    model.clearParts();
    EXPECT_EQ(model.cachedParts(), 0u);
}

TEST_F(HeightModelTest, DescriptorRules) {
    writePart(0, 0, 2, 2, [](int, int) { return 5; });
    // A two-letter password counts as none.
    ASSERT_TRUE(readDescriptor(
        descriptor(2, 2, 1, 1, "(0,0)\n(1,1)\n(0,0)", "[PASSWORD]\nab\n[COORDSYSTEM]\ncsUTM\n[ZONE]\n32\n")));
    EXPECT_EQ(model.getHeight(P2D(0.5, 0.5)), 5.0);
    EXPECT_EQ(model.coordSystem(), 2);
    EXPECT_EQ(model.zone(), 32);
    // A key with its values on the same line is no key line.
    EXPECT_FALSE(readDescriptor("[RESOLUTION] 2 2\n[PARTS]\n1 1\n[GK_KOORDINATEN]\n(0,0)\n(1,1)\n(0,0)\n"));
    EXPECT_EQ(err, "Error: Couldn't read Resolution.\n");
    struct Case {
        std::string text;
        const char* message;
    };
    // One column has no cell, 6 samples do not divide into 4 parts, and 0 parts hold nothing. 4000
    // samples do divide evenly into 1000 parts, so there it is the number of parts that is
    // refused. The last box has no width.
    const Case cases[] = {
        {"[RESOLUTION]\n2 2\n[GK_KOORDINATEN]\n(0,0)\n(1,1)\n(0,0)\n", "Error: Couldn't read # of Parts.\n"},
        {"[RESOLUTION]\n2 2\n[PARTS]\n1 1\n", "Error: Couldn't read GK_KOORDINATEN.\n"},
        {descriptor(1, 4, 1, 1, "(0,0)\n(1,1)\n(0,0)"),
         "Error: Resolution and # of Parts do not form a grid.\n"},
        {descriptor(6, 4, 4, 1, "(0,0)\n(1,1)\n(0,0)"),
         "Error: Resolution and # of Parts do not form a grid.\n"},
        {descriptor(4, 4, 0, 1, "(0,0)\n(1,1)\n(0,0)"),
         "Error: Resolution and # of Parts do not form a grid.\n"},
        {descriptor(4000, 4, 1000, 1, "(0,0)\n(1,1)\n(0,0)"),
         "Error: Resolution and # of Parts do not form a grid.\n"},
        {descriptor(4, 4, 1, 1, "(0,0)\n(0,5)\n(0,0)"), "Error: GK_KOORDINATEN span no area.\n"},
    };
    for (const Case& c : cases) {
        EXPECT_FALSE(readDescriptor(c.text));
        EXPECT_EQ(err, c.message);
        // The first descriptor of this test gave 5 at this point, so 0 shows that a failed read
        // also drops the grid read before.
        EXPECT_EQ(model.getHeight(P2D(0.5, 0.5)), 0.0);  // a failed descriptor reads nothing
    }
    testing::internal::CaptureStderr();
    EXPECT_FALSE(model.readDescriptor("missing.hmd"));
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "Couldn't open mpf file: missing.hmd\n");
}

TEST_F(HeightModelTest, WrongSizedAndMissingPartsReadAsZero) {
    writePart(0, 0, 3, 4, [](int, int) { return 77; });  // 3 wide, the grid wants 4
    ASSERT_TRUE(readDescriptor(descriptor(8, 4, 2, 1, "(0,0)\n(7,3)\n(0,0)")));
    testing::internal::CaptureStdout();
    EXPECT_EQ(model.getHeight(P2D(1, 1)), 0.0);
    EXPECT_EQ(model.getHeight(P2D(5, 1)), 0.0);  // part 1 is missing
    EXPECT_NE(testing::internal::GetCapturedStdout().find("mapbild is NULL"), std::string::npos);
    EXPECT_EQ(model.cachedParts(), 0u);
}

// Answers a height no part holds and records the position it was asked for, so a test can tell
// where an answer came from and check the coordinate conversion.
class FakeHeights : public HeightMap {
public:
    double getHeightAt(double lon, double lat) override {
        lastLon = lon;
        lastLat = lat;
        return 1234;
    }
    bool hasHeightAt(double, double) override { return true; }
    double lastLon = 0, lastLat = 0;
};

TEST_F(HeightModelTest, OnlineSourceOutsideTheBox) {
    writePart(0, 0, 2, 2, [](int, int) { return 5; });
    ASSERT_TRUE(readDescriptor(descriptor(2, 2, 1, 1, "(3500000,5400000)\n(3500010,5400010)\n(0,0)")));
    // The product layer reaches the model through its adapter.
    HeightModelAdapter port(&model);
    auto source = std::make_shared<FakeHeights>();
    port.setHeightSource(source);
    port.setSourceOrigin(0, 3);
    EXPECT_EQ(model.getHeight(P2D(3500000, 5390000)), 1234.0);
    // The leading 3 of the easting is the zone and 500000 the offset of its central meridian, at 3
    // x 3 = 9 degrees.
    EXPECT_NEAR(source->lastLon, 9.0, 0.01);  // Gauss-Krueger zone 3: 9 degrees east
    EXPECT_TRUE(model.hasHeight(P2D(3400000, 5390000)));
    port.setHeightSource(nullptr);
    // The fake source has heights everywhere, so this false comes from the source being gone.
    EXPECT_FALSE(model.hasHeight(P2D(3400000, 5390000)));
    port.clearParts();
    EXPECT_EQ(model.cachedParts(), 0u);
    testing::internal::CaptureStderr();
    EXPECT_FALSE(port.readDescriptor("missing.hmd"));
    testing::internal::GetCapturedStderr();
}

TEST_F(HeightModelTest, FloatGrids) {
    // The file holds the floats compressed first and enciphered second, and the steps below must
    // keep that order for the model to undo them. The first two floats are read back at (0,0) and
    // (1,0), so a float grid starts with its southern row, unlike the pictures.
    std::vector<float> grid(1024 * 1024, 3.0f);
    grid[0] = -5000.5f;
    grid[1] = -5000.0f;
    uLongf packedSize = compressBound(uLong(grid.size() * 4));
    std::vector<uint8_t> packed(packedSize);
    ASSERT_EQ(compress(packed.data(), &packedSize, reinterpret_cast<const Bytef*>(grid.data()),
                       uLong(grid.size() * 4)),
              Z_OK);
    // compress() has put the real length into packedSize, which began as the upper bound.
    packed.resize(packedSize);
    const auto key = terrain_keys::floatGridKey();
    const auto iv = terrain_keys::floatGridIv();
    CryptoPP::SEAL<>::Encryption cipher;
    cipher.SetKeyWithIV(key.data(), key.size(), iv.data(), iv.size());
    cipher.ProcessData(packed.data(), packed.data(), packed.size());
    tt::writeText(dir.file("h." + segmentName(0, 0, 0) + ".dat"), std::string(packed.begin(), packed.end()));
    ASSERT_TRUE(
        readDescriptor("[BASENAME]\nh\n[RESOLUTION]\n1024 1024\n[PARTS]\n1 "
                       "1\n[GK_KOORDINATEN]\n(0,0)\n(1023,1023)\n(0,0)\n[VERSION]\n3\n"));
    EXPECT_EQ(model.getHeight(P2D(0, 0)), 0.0);      // below -5000: none
    EXPECT_EQ(model.getHeight(P2D(1, 0)), -5000.0);  // -5000 itself stays
    EXPECT_EQ(model.getHeight(P2D(500.5, 600.5)), 3.0);
    // Twice through: the cipher starts again for every part.
    model.clearParts();
    EXPECT_EQ(model.getHeight(P2D(500.5, 600.5)), 3.0);
    // A damaged grid is a missing part.
    tt::writeText(dir.file("h." + segmentName(0, 0, 0) + ".dat"), "garbage");
    // Without this the model would answer 3 from the cached part and not look at the damaged file.
    model.clearParts();
    testing::internal::CaptureStdout();
    EXPECT_EQ(model.getHeight(P2D(500.5, 600.5)), 0.0);
    testing::internal::GetCapturedStdout();
}

TEST_F(HeightModelTest, TwoThreadsAskAtOnce) {
    for (int c = 0; c < 2; ++c) writePart(c, 0, 4, 4, [c](int x, int y) { return 100 * (4 * c + x) + y; });
    ASSERT_TRUE(readDescriptor(descriptor(8, 4, 2, 1, "(0,0)\n(7,3)\n(9,9)")));
    // Both threads share one model and its part cache, each asking for a different part: 100 x 1 +
    // 1 = 101 and 100 x 6 + 1 = 601. Each writes only its own flag, which is read after both
    // joins.
    auto ask = [this](double x, double expected, bool* ok) {
        for (int i = 0; i < 2000; ++i)
            if (model.getHeight(P2D(x, 1)) != expected) *ok = false;
    };
    bool ok1 = true, ok2 = true;
    std::thread a(ask, 1.0, 101.0, &ok1), b(ask, 6.0, 601.0, &ok2);
    a.join();
    b.join();
    EXPECT_TRUE(ok1 && ok2);
}

}  // namespace
