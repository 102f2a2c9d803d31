/*
 * Follows texture coordinate records from being attached to a vertex, through growing and
 * compacting their common pool, to being written to a mesh file and read back.
 * createTexCoordList() has to run before records are added, because it gives the vertices their
 * places in the pool. A vertex's list is ordered by picture number, not by the order of insertion.
 * The later tests edit the text of a mesh file and expect read() to refuse values that the records
 * cannot hold. The return codes differ: read() gives 0 on success, while write() gives a nonzero
 * value.
 */
#include "geometry/core/PointerArray.h"
#include "geometry/meshes/GrVertexArray.h"
#include "geometry/meshes/ProjTexMesh.h"

#include "tests/support/KexCapture.h"
#include "tests/support/TestData.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// A triangle mesh of three vertices, as the display projects onto.
void makeTriangle(ProjTexMesh& m) {
    // The array starts empty and is handed over to the mesh, so it is not deleted here.
    GrVertexArray* va = new GrVertexArray(0, 0, 3);
    va->AddVert(P3D(0, 0, 0));
    va->AddVert(P3D(1, 0, 0));
    va->AddVert(P3D(0, 1, 0));
    m.setVertexArray(va);
    m.elementList().append(m.newMeshEl3(0, 1, 2));
}

TexCoordRecord record(int pic, float c) {
    TexCoordRecord r;
    r.picNo = pic;
    for (float& v : r.coord) v = c;
    // The distances are twice and three times the coordinate, so a swapped or dropped field shows.
    // With c = 0.25 they are 0.5 and 0.75, which a float holds exactly.
    r.dist[0] = c * 2;
    r.dist[1] = c * 3;
    return r;
}

// Copies the picture numbers out at once, because the list holds pointers to the mesh's own
// records.
std::vector<int> pictures(ProjTexMesh& m, int v) {
    PointerArray list;
    m.collectTexCoords(v, list);
    std::vector<int> out;
    for (int i = 0; i < list.count; ++i) out.push_back(static_cast<TexCoordRecord*>(list.get(i))->picNo);
    return out;
}

}  // namespace

TEST(ProjTexMesh, ListsPerVertexSortedByPicture) {
    ProjTexMesh m;
    makeTriangle(m);
    ASSERT_EQ(m.createTexCoordList(-1), 1);
    // The list starts with one record for each of the three vertices, plus room for 100 more.
    EXPECT_EQ(m.recordsUsed(), 3);
    EXPECT_EQ(m.recordCapacity(), 103);
    // The x part is the number of records of the vertex, still 0 here and 2 for vertex 1 after the
    // two additions below.
    EXPECT_EQ(m.getVertexArray()->getTexCoord(2), P2D(0, 2));

    m.addTexCoordToVertex(1, record(5, 0.5f));
    m.addTexCoordToVertex(1, record(2, 0.25f));
    EXPECT_EQ(pictures(m, 1), (std::vector<int>{2, 5}));
    EXPECT_EQ(m.getVertexArray()->getTexCoord(1).x, 2.0);
    TexCoordRecord* head = m.getTexCoord(1);
    ASSERT_NE(head, nullptr);
    EXPECT_EQ(m.texCoordCount(head), 2);

    test::KexCapture cap;
    // With two records the valid indices are 0 and 1, so 2 is the first that is refused.
    EXPECT_EQ(m.getTexCoord(head, 2), nullptr);
    EXPECT_TRUE(cap.has(4, "no valid index"));
    EXPECT_EQ(m.getTexCoord(999), nullptr);

    // Deleting the head keeps the other record as the vertex's list.
    EXPECT_EQ(m.deleteTexCoord(m.getTexCoord(1), 0), 1);
    EXPECT_EQ(pictures(m, 1), (std::vector<int>{5}));
    // One record is left, so index 3 names nothing, and the call reports that with 0.
    EXPECT_EQ(m.deleteTexCoord(m.getTexCoord(1), 3), 0);
}

TEST(ProjTexMesh, PoolGrowsByHundredRecords) {
    ProjTexMesh m;
    makeTriangle(m);
    m.createTexCoordList(-1);
    for (int i = 0; i < 101; ++i) m.addTexCoordToVertex(0, record(i, 0.0f));
    // The first record goes into the place vertex 0 already has, so 101 additions use 100 new
    // ones: 3 + 100 = 103. The pool is then exactly full and the next addition has to enlarge it.
    EXPECT_EQ(m.recordsUsed(), 103);
    EXPECT_EQ(m.recordCapacity(), 103);
    m.addTexCoordToVertex(0, record(500, 0.0f));
    EXPECT_EQ(m.recordCapacity(), 203);
    EXPECT_EQ(int(pictures(m, 0).size()), 102);
    // Compacting may move records, so the list is read again afterwards; its length and its order
    // have to survive.
    ASSERT_EQ(m.compactTexCoords(), 1);
    const std::vector<int> pics = pictures(m, 0);
    ASSERT_EQ(int(pics.size()), 102);
    EXPECT_EQ(pics.front(), 0);
    EXPECT_EQ(pics.back(), 500);
}

TEST(ProjTexMesh, FileRoundTripAndHostileExtendedInformation) {
    test::TempDir dir;
    ProjTexMesh m;
    makeTriangle(m);
    m.createTexCoordList(-1);
    m.addTexCoordToVertex(1, record(5, 0.5f));
    m.addTexCoordToVertex(1, record(2, 0.25f));
    m.addTexCoordToVertex(2, record(7, 0.125f));
    const std::string path = dir.file("p.mesh");
    ASSERT_NE(m.write(path.c_str(), 0, nullptr), 0);
    const std::string text = test::readFile(path);
    // The records were added as 5 and then 2, but the file lists picture 2 first.
    EXPECT_NE(
        text.find("      Vertex 1 - Number 2\n         PicNo 2    (0.250000, 0.250000, 0.250000, 0.250000) "
                  "0.500000 0.750000\n         PicNo 5"),
        std::string::npos);

    ProjTexMesh back;
    ASSERT_EQ(back.read(path.c_str()), 0);
    EXPECT_EQ(pictures(back, 0), std::vector<int>{});
    EXPECT_EQ(pictures(back, 1), (std::vector<int>{2, 5}));
    EXPECT_EQ(pictures(back, 2), (std::vector<int>{7}));
    EXPECT_FLOAT_EQ(back.getTexCoord(back.getTexCoord(2), 0)->dist[1], 0.375f);

    // Overlong words, a negative count and a count past the lines: refused
    // without reading past the block.
    const size_t info = text.find("  EXTENDEDINFO");
    ASSERT_NE(info, std::string::npos);
    // Everything before the block is kept, so the mesh itself stays well formed and the message
    // has to come from the extended information.
    const std::string head = text.substr(0, info);
    const std::string cases[] = {
        "  EXTENDEDINFO\n      " + std::string(5000, 'V') + " 0 - Number 0\n" + std::string(5000, 'x') +
            "\n  ENDINFO\nENDMESH\n",
        "  EXTENDEDINFO\n      Vertex 0 - Number -4\n  ENDINFO\nENDMESH\n",
        "  EXTENDEDINFO\n      Vertex 0 - Number 2000000000\n         PicNo 1 (0, 0, 0, 0) 0 0\n  "
        "ENDINFO\nENDMESH\n",
    };
    for (const std::string& c : cases) {
        test::writeFile(path, head + c);
        // A new capture for each case, so that a message from the previous case cannot satisfy the
        // check.
        test::KexCapture cap;
        ProjTexMesh bad;
        bad.read(path.c_str());
        EXPECT_FALSE(cap.empty());
        EXPECT_EQ(pictures(bad, 0), std::vector<int>{});
    }
}

// Picture numbers that no int holds (the reproducer reads "PicNo 1e300")
// fail the block instead of being converted.
TEST(ProjTexMesh, PictureNumberOutsideTheIntRangeIsRefused) {
    const std::string fixture = test::readFile(test::dataPath("geometry/projtex-picture-number-huge.mesh"));
    // Makes sure the number is present, because replace() at a position that was not found would
    // throw.
    ASSERT_NE(fixture.find("PicNo 1e300 "), std::string::npos);
    test::TempDir dir;
    const std::string path = dir.file("p.mesh");
    // 2147483648 and -2147483649 lie one step outside the range of a 32-bit int on either side.
    // The 7 shows that the file is otherwise accepted.
    for (const char* number : {"1e300", "-1e300", "2147483648", "-2147483649", "7"}) {
        SCOPED_TRACE(number);
        std::string text = fixture;
        text.replace(text.find("1e300"), 5, number);
        test::writeFile(path, text);
        test::KexCapture cap;
        ProjTexMesh m;
        const bool good = std::string(number) == "7";
        EXPECT_EQ(m.read(path.c_str()), good ? 0 : 256);
        if (good) {
            EXPECT_EQ(pictures(m, 0), std::vector<int>{7});
        } else {
            EXPECT_TRUE(cap.has(4, "Read error in texture coordinates of vertex 0"));
            // A refused block leaves no partial mesh behind: the vertices read before it are gone
            // too.
            EXPECT_EQ(m.vertexCount(), 0);
        }
    }
}

// Coordinates and distances beyond a float's range would be kept as
// infinities that the writer cannot write readably: the block is refused, and
// what is read is written so that it reads back.
TEST(ProjTexMesh, CoordinatesBeyondTheFloatRangeAreRefused) {
    const std::string fixture = test::readFile(test::dataPath("geometry/projtex-picture-number-huge.mesh"));
    const size_t at = fixture.find("PicNo 1e300 ");
    ASSERT_NE(at, std::string::npos);
    const size_t open = fixture.find('(', at);
    ASSERT_NE(open, std::string::npos);
    test::TempDir dir;
    const std::string path = dir.file("p.mesh");
    // The largest float is about 3.4e38, so 3.5e38 is just too big. 1e-300 is too small for a
    // float but ends up near zero and not at infinity, so it is accepted.
    for (const char* value : {"-1e300", "3.5e38", "1e-300", "0.25"}) {
        SCOPED_TRACE(value);
        std::string text = fixture;
        // Replaces the 11 characters of "PicNo 1e300", so that the picture number is valid and the
        // coordinate alone decides. The text gets shorter, which is why the parenthesis is
        // searched again in it.
        text.replace(at, 11, "PicNo 7");
        const size_t paren = text.find('(', at);
        const size_t comma = text.find(',', paren);
        // Swaps the first coordinate, which stands between the parenthesis and the first comma.
        text.replace(paren + 1, comma - paren - 1, value);
        test::writeFile(path, text);
        test::KexCapture cap;
        ProjTexMesh m;
        const bool fits = std::string(value) != "-1e300" && std::string(value) != "3.5e38";
        ASSERT_EQ(m.read(path.c_str()), fits ? 0 : 256);
        if (!fits) continue;
        const std::string out = dir.file("out.mesh");
        // Both the text form (0) and the binary form (1) must read back.
        for (int binary = 0; binary < 2; ++binary) {
            ASSERT_TRUE(m.write(out.c_str(), binary));
            ProjTexMesh again;
            EXPECT_EQ(again.read(out.c_str()), 0) << binary;
            EXPECT_EQ(pictures(again, 0), std::vector<int>{7});
        }
    }
}
