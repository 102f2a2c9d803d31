/*
 * Checks how vertex arrays are written and read as text blocks, binary blocks and stand-alone
 * files, with damaged input as the main concern. sample() makes arrays with known values and
 * expectSameArray() compares them after a round trip; Stream and BinaryBlock supply hand-made
 * input. Readers return 0 for success and a code for the kind of failure, writers return 1 for
 * success and 0 for failure. A read that fails in the header leaves the array as it was, while one
 * that fails later leaves it as isDefaultEmpty() describes. Oversized counts must not lead to
 * large allocations.
 */
#include "geometry/meshes/GrVertexArray.h"

#include "tests/support/AllocationWatch.h"
#include "tests/support/KexCapture.h"
#include "tests/support/TestData.h"

#include <gtest/gtest.h>

#include <sys/resource.h>

#include <algorithm>
#include <cmath>
#include <csignal>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

namespace {

// An array whose values are exact in six decimals.
GrVertexArray sample(int mode, int dim, int n = 3) {
    GrVertexArray a(n, mode, dim);
    float* v = a.getValues();
    // The values are multiples of 0.25 and differ from each other, so a shifted or swapped number
    // shows up. For i = 8 the result is 0.5 - 1.25 + 800 = 799.25.
    for (int i = 0; i < n * a.getNumValues(); ++i) v[i] = float(i % 7) * 0.5f - 1.25f + float(i) * 100.0f;
    return a;
}

// The shape is compared with ASSERT first, because the loop would read past the smaller array if
// the sizes differed. A failing ASSERT ends this helper only; the calling test goes on.
void expectSameArray(const GrVertexArray& a, const GrVertexArray& b) {
    ASSERT_EQ(a.getNumVertices(), b.getNumVertices());
    ASSERT_EQ(a.getDimension(), b.getDimension());
    ASSERT_EQ(a.getMode(), b.getMode());
    ASSERT_EQ(a.getNumValues(), b.getNumValues());
    const int n = a.getNumVertices() * a.getNumValues();
    for (int i = 0; i < n; ++i) EXPECT_EQ(a.getValues()[i], b.getValues()[i]) << i;
}

// This is the state of a newly made array without arguments, down to the grow step. Readers must
// return to it when they fail after the old content has been given up.
bool isDefaultEmpty(const GrVertexArray& a) {
    return a.getNumVertices() == 0 && a.getCapacity() == 0 && a.getValues() == nullptr &&
           a.getDimension() == 3 && a.getMode() == 0 && a.getNumValues() == 3 && a.getGrowStep() == 10;
}

// A stream over the given bytes: a regular file, or a memory stream whose
// size the reader cannot see.
class Stream {
public:
    // Tests run the same bytes through both kinds, since a reader that can ask for the size of a
    // file may reject a count in another way than one that can only read on.
    Stream(const std::string& bytes, bool regularFile) {
        if (regularFile) {
            path_ = dir_.file("block");
            test::writeFile(path_, bytes);
            f_ = std::fopen(path_.c_str(), "rb");
        } else {
            buf_ = bytes;
            // fmemopen() works directly on buf_, so the string must not change or go away while
            // the stream is open.
            f_ = fmemopen(buf_.data(), buf_.size(), "rb");
        }
    }
    ~Stream() {
        // The destructor body runs before the members are destroyed, so the stream is closed while
        // its buffer and its folder still exist.
        if (f_) std::fclose(f_);
    }
    FILE* get() const { return f_; }

private:
    // The folder is declared first and therefore destroyed last.
    test::TempDir dir_;
    std::string path_, buf_;
    FILE* f_ = nullptr;
};

// Assembles a binary block number by number; i32() and f32() return the object so that calls can
// be chained. Each number takes four bytes, in the machine's own order or reversed.
struct BinaryBlock {
    std::vector<uint8_t> bytes;
    // Has to be set before the first number is added, because bytes already stored are not turned
    // round.
    bool swap = false;
    void put(const void* p) {
        uint8_t b[4];
        std::memcpy(b, p, 4);
        // With swap on, the bytes 01 00 00 00 become 00 00 00 01, as a machine of the other byte
        // order would write them.
        if (swap) std::reverse(b, b + 4);
        bytes.insert(bytes.end(), b, b + 4);
    }
    BinaryBlock& i32(int32_t v) {
        put(&v);
        return *this;
    }
    BinaryBlock& f32(float v) {
        put(&v);
        return *this;
    }
    // Built from a range, so zero bytes inside the block do not end the string.
    std::string str() const { return std::string(bytes.begin(), bytes.end()); }
};

// Gives the expected layout independently of writeBinary(): magic number, version 100, count,
// dimension and mode, which make 20 bytes, then the floats and the magic number again.
BinaryBlock binaryOf(const GrVertexArray& a, bool swap) {
    BinaryBlock b;
    b.swap = swap;
    b.i32(GrVertexArray::binaryMagic).i32(100).i32(a.getNumVertices()).i32(a.getDimension()).i32(a.getMode());
    for (int i = 0; i < a.getNumVertices() * a.getNumValues(); ++i) b.f32(a.getValues()[i]);
    b.i32(GrVertexArray::binaryMagic);
    return b;
}

}  // namespace

TEST(GrVertexArrayFileTest, StandAloneFilesRoundTripInBothForms) {
    // mode 4 in dimension 3 and mode 0 in dimension 2 take the six- and
    // two-number line paths, the others the number-by-number path.
    const int cases[][2] = {{0, 3}, {GRV_NORMAL, 3}, {GRV_NORMAL | GRV_TEXTURE, 3},
                            {0, 2}, {0x11f, 4},      {GRV_EXTRA, 1}};
    test::TempDir dir;
    for (const auto& c : cases) {
        // The second argument of write() chooses the form: 0 is text, 1 is binary.
        for (int binary : {0, 1}) {
            test::KexCapture cap;
            const GrVertexArray src = sample(c[0], c[1]);
            // The name is reused on each pass, so each later write replaces an existing file.
            const std::string name = dir.file("a.grv");
            ASSERT_EQ(src.getNumVertices(), 3);
            ASSERT_EQ(src.write(name.c_str(), binary, "made by a test"), 1);
            GrVertexArray back;
            EXPECT_EQ(back.read(name.c_str()), 0) << c[0] << " " << binary;
            expectSameArray(src, back);
            EXPECT_TRUE(cap.empty());
            const std::string text = test::readFile(name);
            // With start position 0, rfind() can only match at the very beginning, which makes
            // this a prefix test. The header and the final END are plain text in the binary form
            // too.
            EXPECT_EQ(text.rfind("# Ulvo file format - HVL/ZEPA\n# made by a test\n\nGRVERTEXARRAY", 0), 0u);
            EXPECT_EQ(text.substr(text.size() - 4), "END\n");
        }
    }
    // Nothing but the file itself is left in the folder.
    int entries = 0;
    // Any temporary file used while writing must be gone by now, so a single regular file is left
    // after all the passes.
    for (const auto& e : std::filesystem::directory_iterator(dir.path())) entries += e.is_regular_file();
    EXPECT_EQ(entries, 1);
}

TEST(GrVertexArrayFileTest, AsciiBlockHasItsWrittenForm) {
    // Each vertex has 2 + 3 + 1 = 6 values: position, normal and extra value. The two flags
    // together are written as mode 260, which is 4 + 256.
    GrVertexArray a(2, GRV_NORMAL | GRV_EXTRA, 2);
    a.setP2D(0, P2D(-1.5, 2));
    // Only some values are set; the zeros in the expected text show that the rest start at 0.
    a.setNormal(1, V3D(0, 0, 1));
    a.setExtra(1, 7);
    test::TempDir dir;
    const std::string name = dir.file("b.grv");
    FILE* f = std::fopen(name.c_str(), "wb");
    ASSERT_EQ(a.writeAscii(f), 1);
    std::fclose(f);
    EXPECT_EQ(test::readFile(name),
              "  VERTICES 2\n"
              "    VERTEXINFO normal md \n"
              "    VERTEXDIM 2\n"
              "    VERTEXMODE 260\n"
              "    -1.500000  2.000000  0.000000  0.000000  0.000000  0.000000  \n"
              "    0.000000  0.000000  0.000000  0.000000  1.000000  7.000000  \n"
              "  ENDVERTICES\n");
}

TEST(GrVertexArrayFileTest, AsciiReaderCases) {
    // The codes used here are 4 for an early end of input, 64 for a missing keyword or mode and
    // 256 for unusable numbers. The expected shape tells how far the reader came: 4, 2, 4 is the
    // untouched earlier content, 0, 3, 0 the emptied array.
    struct Case {
        const char* name;
        const char* text;
        int result;
        int count, dim, mode;  // expected array after the call
        // A message may also come with result 0: a missing dimension line is reported, yet reading
        // goes on with the array's own dimension.
        const char* message;   // some report, or null for none
    } cases[] = {
        {"empty block", "  VERTICES 0\n anything\n VERTEXDIM 3\n VERTEXMODE 0\n ENDVERTICES\n", 0, 0, 3, 0,
         nullptr},
        {"no dimension line keeps the array's", "VERTICES 1\nVERTEXINFO\nVERTEXMODE 0\n1 2\nENDVERTICES\n", 0,
         1, 2, 0, "no dimension found"},
        {"no info line: the dimension line is skipped",
         "VERTICES 1\nVERTEXDIM 3\nVERTEXMODE 0\n1 2\nENDVERTICES\n", 0, 1, 2, 0, "no dimension found"},
        {"lower-case start keyword", "vertices 1\ni\nVERTEXDIM 1\nVERTEXMODE 0\n5\nENDVERTICES\n", 0, 1, 1, 0,
         nullptr},
        {"lower-case dimension keyword", "VERTICES 1\ni\nvertexdim 1\nVERTEXMODE 0\n5\nENDVERTICES\n", 64, 4,
         2, 4, "no vertex mode found"},
        {"lower-case end keyword", "VERTICES 1\ni\nVERTEXDIM 1\nVERTEXMODE 0\n5\nendvertices\n", 64, 0, 3, 0,
         "no end of vertex list found"},
        // Without a mode the records cannot be read: a count above 0 fails
        // before anything is set up (no longer a block of zero records
        // sized by the count alone).
        {"mode not a number, two vertices",
         "VERTICES 2\ni\nVERTEXDIM 3\nVERTEXMODE x\n1 2 3\n4 5 6\nENDVERTICES\n", 64, 4, 2, 4,
         "no vertex mode found"},
        {"mode not a number, no vertex line", "VERTICES 1000000\ni\nVERTEXDIM 3\nVERTEXMODE x\nENDVERTICES\n",
         64, 4, 2, 4, "no vertex mode found"},
        {"mode not a number, no vertex", "VERTICES 0\ni\nVERTEXDIM 2\nVERTEXMODE x\nENDVERTICES\n", 0, 0, 2,
         0, nullptr},
        {"intensity and colour", "VERTICES 1\ni\nVERTEXDIM 2\nVERTEXMODE 3\n1 2 3 4 5\nENDVERTICES\n", 0, 1,
         2, 2, nullptr},
        {"extra numbers ignored", "VERTICES 1\ni\nVERTEXDIM 2\nVERTEXMODE 0\n1 2 3 4\nENDVERTICES\n", 0, 1, 2,
         0, nullptr},
        {"too few numbers (scan path)", "VERTICES 1\ni\nVERTEXDIM 2\nVERTEXMODE 0\n1\nENDVERTICES\n", 256, 0,
         3, 0, "Read error"},
        {"too few numbers (number path)", "VERTICES 1\ni\nVERTEXDIM 3\nVERTEXMODE 0\n1 2\nENDVERTICES\n", 256,
         0, 3, 0, "Read error"},
        {"CRLF lines, comments and blank lines",
         "# head\r\nVERTICES 2\r\n\r\ni\r\nVERTEXDIM 3\r\n   # note\r\nVERTEXMODE 4\r\n1 2 3 0 0 1\r\n"
         "\t4 5 6 0 1 0\r\nENDVERTICES\r\n",
         0, 2, 3, 4, nullptr},
        {"no start keyword", "VERTEX 1\n", 64, 4, 2, 4, "Start of vertex block not found"},
        {"empty input", "", 4, 4, 2, 4, "end of file"},
        {"end inside the header", "VERTICES 1\ni\n", 4, 4, 2, 4, "end of file"},
        {"end inside the vertices", "VERTICES 3\ni\nVERTEXDIM 1\nVERTEXMODE 0\n1\n2\n", 4, 0, 3, 0,
         "end of file"},
        {"negative count", "VERTICES -5\ni\nVERTEXDIM 3\nVERTEXMODE 0\nENDVERTICES\n", 256, 4, 2, 4,
         "bad vertex count"},
        {"count beyond the data", "VERTICES 2000000000\ni\nVERTEXDIM 3\nVERTEXMODE 0\n1 2 3\n", 4, 0, 3, 0,
         "end of file"},
        {"dimension 0", "VERTICES 1\ni\nVERTEXDIM 0\nVERTEXMODE 0\n1\nENDVERTICES\n", 256, 4, 2, 4,
         "bad dimension"},
        {"huge dimension", "VERTICES 1\ni\nVERTEXDIM 100000000\nVERTEXMODE 0\n1\nENDVERTICES\n", 256, 4, 2, 4,
         "bad dimension"},
    };
    for (const Case& c : cases) {
        for (bool regular : {true, false}) {
            SCOPED_TRACE(std::string(c.name) + (regular ? " (file)" : " (memory)"));
            test::KexCapture cap;
            // A recognisable previous content (4 vertices of dimension 2 with
            // normals) that also gives the fallback dimension 2.
            GrVertexArray a(4, GRV_NORMAL, 2);
            // The stream is opened before the watch starts, so its buffers do not count as
            // allocations of the reader.
            Stream s(c.text, regular);
            ASSERT_NE(s.get(), nullptr);
            test::AllocationWatch watch;
            EXPECT_EQ(a.readAscii(s.get()), c.result);
            // The limit is 1 MiB. Space for the declared 2000000000 vertices of three floats would
            // take 24 GB, so storage has to grow with the data that is really there.
            EXPECT_LT(watch.largest(), size_t(1) << 20);  // nothing sized by the count alone
            EXPECT_EQ(a.getNumVertices(), c.count);
            EXPECT_EQ(a.getDimension(), c.dim);
            EXPECT_EQ(a.getMode(), c.mode);
            // A failed read may not leave a half-filled array: besides the count, the storage, the
            // capacity and the grow step must be back at their defaults.
            if (c.result != 0 && c.count == 0) {
                EXPECT_TRUE(isDefaultEmpty(a));
            }
            if (c.result == 0) {
                // After a successful read no spare room from growing in steps is left.
                EXPECT_EQ(a.getCapacity(), c.count);
            }
            if (c.message) {
                EXPECT_TRUE(cap.contains(c.message));
            } else {
                // Cases without a message must be silent, so harmless input such as comments or
                // CRLF line ends gives no report.
                EXPECT_TRUE(cap.empty());
            }
        }
    }
}

// The reproducer: 2^31 - 1 records declared, a mode that is no number, on a
// stream whose size cannot be seen.
TEST(GrVertexArrayFileTest, ModeThatIsNoNumberSizesNothing) {
    const std::string text = test::readFile(test::dataPath("geometry/vertex-block-mode-not-number.txt"));
    // Without content the reader would stop with the end-of-file code and the mode line would
    // never be reached.
    ASSERT_FALSE(text.empty());
    test::KexCapture cap;
    GrVertexArray a;
    // The memory stream matters here: no file size can expose the count as too large, so the mode
    // check has to do it.
    Stream s(text, false);
    test::AllocationWatch watch;
    EXPECT_EQ(a.readAscii(s.get()), 64);
    // Nothing may be reserved for the declared count before the mode is known.
    EXPECT_LT(watch.largest(), size_t(1) << 20);
    EXPECT_EQ(a.getNumVertices(), 0);
    EXPECT_TRUE(cap.contains("no vertex mode found"));
}

TEST(GrVertexArrayFileTest, AsciiValuesOfBothLinePaths) {
    test::KexCapture cap;
    // The two-number path takes a plus sign, an exponent and a tab: -2e1 is read as -20.
    Stream s("VERTICES 2\ni\nVERTEXDIM 2\nVERTEXMODE 0\n+1.5 -2e1\n3\t4,5\nENDVERTICES\n", true);
    GrVertexArray a;
    ASSERT_EQ(a.readAscii(s.get()), 0);
    EXPECT_EQ(a.getP2D(0), P2D(1.5, -20));
    EXPECT_EQ(a.getP2D(1), P2D(3, 4));  // the scan stops at ','
    EXPECT_EQ(a.getNumVertices(), 2);

    // The number-by-number path takes decimal commas and no exponent.
    Stream t("VERTICES 1\ni\nVERTEXDIM 3\nVERTEXMODE 0\n-1,5 2.25 3\nENDVERTICES\n", true);
    // The same array is read into again; its dimension changes from 2 to 3, so earlier content has
    // no influence on a good block.
    ASSERT_EQ(a.readAscii(t.get()), 0);
    EXPECT_EQ(a.getP3D(0), P3D(-1.5, 2.25, 3));
    Stream u("VERTICES 1\ni\nVERTEXDIM 3\nVERTEXMODE 0\n1e5 2 3\nENDVERTICES\n", true);
    // Only the 1 of 1e5 can be used on this path, so the line does not yield three numbers and the
    // block fails.
    EXPECT_EQ(a.readAscii(u.get()), 256);
}

// Values that are not finite numbers (here from a binary file) are written
// in the ascii form as "nan", "inf", "-inf"; both line paths read them back,
// so a file the kit saved always opens again.
TEST(GrVertexArrayFileTest, ValuesThatAreNotFiniteSurviveTheAsciiForm) {
    test::KexCapture cap;
    GrVertexArray fromFile;
    ASSERT_EQ(fromFile.read(test::dataPath("geometry/vertices_not_finite.gva").c_str()), 0);
    ASSERT_EQ(fromFile.getNumVertices(), 2);
    // Copies the data in mode 0 and dimension 2, dropping the third coordinate, so that the same
    // special values go through the other line path.
    GrVertexArray twoValues(fromFile, 0, 2);  // the two-number line path
    test::TempDir dir;
    for (const GrVertexArray* src : {&fromFile, &twoValues}) {
        const std::string name = dir.file("a.grv");
        ASSERT_EQ(src->write(name.c_str(), 0), 1);
        GrVertexArray back;
        ASSERT_EQ(back.read(name.c_str()), 0) << test::readFile(name);
        ASSERT_EQ(back.getNumVertices(), 2);
        EXPECT_EQ(back.getP2D(0).x, 0.5);
        // NaN is unequal even to itself, so a comparison with EXPECT_EQ could not succeed.
        EXPECT_TRUE(std::isnan(back.getP2D(0).y));
        EXPECT_EQ(back.getP2D(1).x, HUGE_VAL);
        EXPECT_EQ(back.getP2D(1).y, -HUGE_VAL);
        // Only the three-dimensional source has a z value that can come back.
        if (src == &fromFile) {
            EXPECT_EQ(back.getP3D(1).z, 2.0);
        }
    }
    EXPECT_TRUE(cap.empty());

    // Other words still end the line's numbers.
    Stream s("VERTICES 1\ni\nVERTEXDIM 3\nVERTEXMODE 0\n1 info 3\nENDVERTICES\n", true);
    GrVertexArray a;
    EXPECT_EQ(a.readAscii(s.get()), 256);
}

TEST(GrVertexArrayFileTest, BinaryBlockInBothByteOrders) {
    // The second mode adds normal, texture and extra values, so longer records are turned round as
    // well.
    for (int mode : {0, GRV_NORMAL | GRV_TEXTURE | GRV_EXTRA}) {
        const GrVertexArray src = sample(mode, 3, 5);
        for (bool swap : {false, true}) {
            for (bool regular : {true, false}) {
                test::KexCapture cap;
                // The reader finds out the byte order by itself; it is not told whether the bytes
                // are swapped. The added END is what follows a block in a stand-alone file and
                // must not disturb the result.
                Stream s(binaryOf(src, swap).str() + "END\n", regular);
                GrVertexArray a;
                EXPECT_EQ(a.readBinary(s.get()), 0);
                expectSameArray(src, a);
                EXPECT_EQ(a.getCapacity(), 5);
                EXPECT_TRUE(cap.empty());
            }
        }
    }
    // What writeBinary produces is the native order.
    const GrVertexArray src = sample(GRV_COLOR, 2, 2);
    test::TempDir dir;
    FILE* f = std::fopen(dir.file("b").c_str(), "wb");
    ASSERT_EQ(src.writeBinary(f), 1);
    std::fclose(f);
    // Comparing the raw bytes catches a mistake that the writer and the reader share, which a
    // round trip would hide.
    EXPECT_EQ(test::readFile(dir.file("b")), binaryOf(src, false).str());
}

TEST(GrVertexArrayFileTest, BinaryReaderFailures) {
    // Four vertices of three floats make 48 bytes; with the 20-byte header and the closing magic
    // number the block has 72.
    const GrVertexArray src = sample(0, 3, 4);
    const std::string good = binaryOf(src, false).str();
    // Builds just the 20 header bytes, so a case can put one wrong field in front of the good
    // data.
    auto header = [](int32_t magic, int32_t version, int32_t n, int32_t dim, int32_t mode) {
        return BinaryBlock().i32(magic).i32(version).i32(n).i32(dim).i32(mode).str();
    };
    // The cuts are chosen by position: 14 bytes end inside the dimension field, 30 bytes end in
    // the middle of the third float. The huge dimension 0x40000000 times four bytes is 2^32, which
    // would become 0 in 32-bit arithmetic and must be refused beforehand.
    struct Case {
        const char* name;
        std::string bytes;
        int result;
        // Errors visible in the header are found before the array is touched. A count that is
        // merely too large passes the header and fails only when the data runs out, so the old
        // content is lost.
        bool unchanged;  // else the empty default array
        const char* message;
    } cases[] = {
        {"bad magic", header(12345, 100, 0, 3, 0), 1, true, "bad magic number"},
        {"version 101", header(GrVertexArray::binaryMagic, 101, 0, 3, 0), 2, true, "unknown version"},
        {"end in the header", good.substr(0, 14), 4, true, "end of file"},
        {"cut inside the floats", good.substr(0, 30), 4, false, "end of file"},
        {"no closing magic", good.substr(0, good.size() - 4), 4, false, "end of file"},
        {"bad closing magic", good.substr(0, good.size() - 4) + "abcd", 1, false, "bad magic number"},
        {"negative count", header(GrVertexArray::binaryMagic, 100, -1, 3, 0) + good.substr(20), 256, true,
         "bad vertex count"},
        {"count beyond the data", header(GrVertexArray::binaryMagic, 100, 0x7fffffff, 3, 0) + good.substr(20),
         4, false, "end of file"},
        {"dimension 0", header(GrVertexArray::binaryMagic, 100, 1, 0, 0) + good.substr(20), 256, true,
         "bad dimension"},
        {"huge dimension", header(GrVertexArray::binaryMagic, 100, 4, 0x40000000, 0) + good.substr(20), 256,
         true, "bad dimension"},
    };
    for (const Case& c : cases) {
        for (bool regular : {true, false}) {
            SCOPED_TRACE(std::string(c.name) + (regular ? " (file)" : " (memory)"));
            test::KexCapture cap;
            // Two vertices with colours are recognisable, so untouched content can be told from an
            // emptied array.
            GrVertexArray a(2, GRV_COLOR, 2);
            Stream s(c.bytes, regular);
            EXPECT_EQ(a.readBinary(s.get()), c.result);
            if (c.unchanged) {
                EXPECT_EQ(a.getNumVertices(), 2);
                EXPECT_EQ(a.getMode(), GRV_COLOR);
            } else {
                EXPECT_TRUE(isDefaultEmpty(a));
            }
            EXPECT_TRUE(cap.contains(c.message));
        }
    }
    // Intensity and colour read as colour.
    GrVertexArray a;
    Stream s(BinaryBlock()
                 .i32(GrVertexArray::binaryMagic)
                 .i32(100)
                 .i32(1)
                 .i32(2)
                 .i32(3)
                 .f32(1)
                 .f32(2)
                 .f32(0.5f)
                 .f32(0.25f)
                 .f32(1)
                 .i32(GrVertexArray::binaryMagic)
                 .str(),
             true);
    EXPECT_EQ(a.readBinary(s.get()), 0);
    // The block declares mode 3, but the array ends up with the colour flag alone. The record
    // length does not change: 2 coordinates and 3 colour parts are 5 values, so green is the
    // fourth float, 0.25.
    EXPECT_EQ(a.getMode(), GRV_COLOR);
    EXPECT_EQ(a.getNumValues(), 5);
    EXPECT_EQ(a.getColor(0).g, 0.25f);
}

TEST(GrVertexArrayFileTest, StandAloneReaderFailures) {
    test::TempDir dir;
    // The cases show the rules of the frame: the opening word and the form are read in any case, a
    // missing form means text, and END must stand as a whole word, so ENDE fails. After the word
    // binary the next bytes must be a magic number, so a text block there gives 1.
    struct Case {
        const char* text;
        int result;
        const char* message;
    } cases[] = {
        {"# only a comment\n", 4, "end of file"},
        {"VERTICES 0\n", 64, "Cannot find header of file"},
        {"GRVERTEXARRAY ascii\n VERTICES 0\n i\n VERTEXDIM 3\n VERTEXMODE 0\n ENDVERTICES\n", 4,
         "end of file"},
        {"GRVERTEXARRAY ascii\n VERTICES 0\n i\n VERTEXDIM 3\n VERTEXMODE 0\n ENDVERTICES\nENDE\n", 64,
         "End of vertex array not found"},
        {"grvertexarray Binary\n", 4, "end of file"},
        {"GRVERTEXARRAY binary\n VERTICES 0\n", 1, "bad magic number"},
        {"GRVERTEXARRAY\n VERTICES 0\n i\n VERTEXDIM 3\n VERTEXMODE 0\n ENDVERTICES\nend\n", 0, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        test::KexCapture cap;
        const std::string name = dir.file("c.grv");
        test::writeFile(name, c.text);
        GrVertexArray a;
        EXPECT_EQ(a.read(name.c_str()), c.result);
        if (c.message) {
            EXPECT_TRUE(cap.contains(c.message));
        }
    }
    test::KexCapture cap;
    GrVertexArray a;
    const std::string missing = dir.file("missing.grv");
    // A file that does not exist has its own code, 16, and the report names the path.
    EXPECT_EQ(a.read(missing.c_str()), 16);
    EXPECT_TRUE(cap.contains("File " + missing + " not found"));
}

TEST(GrVertexArrayFileTest, WritersReportFailedWrites) {
    test::KexCapture cap;
    GrVertexArray a = sample(GRV_NORMAL, 3, 50);
    // Writes to this device fail as if the disk were full.
    FILE* full = std::fopen("/dev/full", "wb");
    ASSERT_NE(full, nullptr);
    // Without buffering the error reaches the writer at once; otherwise small output could sit in
    // the buffer and fail only in fclose(), after the function has returned success.
    setvbuf(full, nullptr, _IONBF, 0);
    EXPECT_EQ(a.writeAscii(full), 0);
    EXPECT_EQ(a.writeBinary(full), 0);
    EXPECT_EQ(a.writeBody(full, 1), 0);
    EXPECT_TRUE(cap.contains("Error occured while writing vertex array"));
    std::fclose(full);

    test::TempDir dir;
    cap.clear();
    // The parent folder does not exist, so opening fails before anything is written.
    const std::string nowhere = dir.file("no/such/folder/a.grv");
    EXPECT_EQ(a.write(nowhere.c_str(), 0), 0);
    EXPECT_TRUE(cap.contains("Can't open file " + nowhere));
}

TEST(GrVertexArrayFileTest, FailedWriteKeepsTheExistingFile) {
    test::TempDir dir;
    const std::string name = dir.file("keep.grv");
    GrVertexArray small = sample(0, 3, 1);
    ASSERT_EQ(small.write(name.c_str(), 0), 1);
    // A replaced file keeps its permissions.
    namespace fs = std::filesystem;
    // The file is given permissions of its own first, so the next write has to carry them over to
    // whatever replaces it.
    fs::permissions(name, fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
    ASSERT_EQ(small.write(name.c_str(), 0), 1);
    EXPECT_EQ(fs::status(name).permissions(),
              fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
    const std::string before = test::readFile(name);

    // Files may not grow beyond 64 KiB while the large array is written.
    rlimit saved;
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &saved), 0);
    // Going over the limit raises SIGXFSZ, which by default ends the process. Ignored, it turns
    // into a failed write that the code under test can report.
    auto previous = std::signal(SIGXFSZ, SIG_IGN);
    rlimit limited = saved;
    // Only the soft limit is lowered, so it can be raised again afterwards without special rights.
    limited.rlim_cur = 64 * 1024;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &limited), 0);
    // Kept outside the block so that it can be checked after the limit is lifted.
    int result = -1;
    {
        test::KexCapture cap;
        // 20000 vertices of six floats take 480000 bytes, far beyond the 65536 allowed, so the
        // write breaks off partway.
        GrVertexArray large = sample(GRV_NORMAL, 3, 20000);
        result = large.write(name.c_str(), 1);
        EXPECT_TRUE(cap.contains("Can't write file"));
    }
    // The limit and the signal handling are put back before the checks, because they hold for the
    // whole process and would affect later tests.
    setrlimit(RLIMIT_FSIZE, &saved);
    std::signal(SIGXFSZ, previous);

    EXPECT_EQ(result, 0);
    // The earlier file must be unchanged byte for byte, so the new data may not be written
    // straight over it.
    EXPECT_EQ(test::readFile(name), before);
    int entries = 0;
    for (const auto& e : std::filesystem::directory_iterator(dir.path())) entries += e.is_regular_file();
    // The partly written data must not stay behind as a second file.
    EXPECT_EQ(entries, 1);
    GrVertexArray back;
    EXPECT_EQ(back.read(name.c_str()), 0);
    expectSameArray(small, back);
}
