/*
 * Checks how meshes are written to and read from files, in text and in binary form, and what the
 * reader does with content that does not fit. A small mesh class holding its vertices supplies the
 * sample meshes; helpers write one to a temporary stream, change a single spot and read the result
 * back. The return codes matter: write answers 1 for success and 0 for failure, whereas read
 * answers 0 for success and otherwise a number for the kind of error. After a failed read the mesh
 * has to be empty, and a following mesh in the same stream should still be readable.
 */
#include "geometry/core/KexUtils.h"
#include "geometry/meshes/GrVertexArray.h"
#include "geometry/meshes/PolygonalMesh.h"

#include "tests/support/KexCapture.h"
#include "tests/support/TestData.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

namespace {

// A 2D mesh as the vertex-holding meshes are built: its vertex section is the
// vertex array's block.
class FileMesh : public PolygonalMesh {
public:
    // The dimension goes into the header of a written file and is compared with the header when
    // reading.
    FileMesh() { dimension = 2; }
    MeshTypeInfo typeInfo() const override { return MeshTypeInfo("Mesh2D"); }
    // The accessor is const but hands out a changeable array, which is why va is mutable.
    GrVertexArray* getVertexArray() const override { return &va; }
    int vertexCount() const override { return va.getNumVertices(); }
    // An answer of 0 makes the surrounding write fail, which lets a test provoke an error in the
    // middle of a file.
    int writeGeometry(FILE* f, int binary) override { return failGeometry ? 0 : va.writeBody(f, binary); }
    // Both forms are read by the same call: the binary argument is not passed on.
    int readGeometry(FILE* f, int) override { return va.readBody(f); }
    // The base class knows its elements but not where the vertices are kept, so a class with its
    // own vertex array has to empty that too.
    void discardAfterFailedRead() override
    {
        PolygonalMesh::discardAfterFailedRead();
        va = GrVertexArray(0, 0, 2);
    }

    mutable GrVertexArray va{0, 0, 2};
    bool failGeometry = false;
};

// Square 0-1-2-3 split into two triangles, plus a quadrangle beside it when
// `mixed`, with flag 1 on the diagonal.
void build(FileMesh& m, bool mixed = false)
{
    // Six points in either case; 4 and 5 are used by the quadrangle alone, so vertex counts do not
    // depend on `mixed`.
    const double xy[][2] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}, {2, 0}, {2, 1}};
    for (const auto& p : xy)
        m.va.AddVert(P2D(p[0], p[1]));
    m.elements.append(m.newMeshEl3(0, 1, 2));
    m.elements.append(m.newMeshEl3(0, 2, 3));
    if (mixed)
        m.elements.append(m.newMeshEl4(1, 4, 5, 2));
    // Has to come before the flag is set, because the flag is written to both sides of an existing
    // link.
    ASSERT_EQ(m.establishNeighbourInfos(0), 1);
    // Edge 2 of triangle 0, 1, 2 is the diagonal 2-0, which is edge 0 of triangle 0, 2, 3.
    m.element(0)->linkEdgeFlag(2, 1);
}

std::string topologyText(PolygonalMesh& m)
{
    FILE* f = std::tmpfile();
    EXPECT_EQ(m.writeAscii(f), 1);
    // The position after writing is the length of the text; it has to be taken before the rewind.
    std::string s(static_cast<size_t>(std::ftell(f)), '\0');
    std::rewind(f);
    EXPECT_EQ(std::fread(s.data(), 1, s.size(), f), s.size());
    std::fclose(f);
    return s;
}

// The stream stands at its beginning and belongs to the caller, who closes it. The bytes may
// contain zeros, since the length comes from the string.
FILE* memoryFile(const std::string& bytes)
{
    FILE* f = std::tmpfile();
    std::fwrite(bytes.data(), 1, bytes.size(), f);
    std::rewind(f);
    return f;
}

// Same vertices, element lists, vertex indices and neighbour relations (by
// position) in both meshes.
void expectSameMesh(PolygonalMesh& a, PolygonalMesh& b)
{
    ASSERT_EQ(a.elementCount(), b.elementCount());
    ASSERT_EQ(a.borderElementCount(), b.borderElementCount());
    // Pointers differ between two meshes, so a neighbour is compared by its place: elements count
    // 0, 1, 2, border elements -1, -2, and no neighbour is a number that neither list reaches. The
    // files number border elements in the same way.
    auto position = [](PolygonalMesh& m, const MeshEl* e) {
        if (!e)
            return 1000000;
        return e->isBorder ? -1 - m.borderList().indexOf(e) : m.elementList().indexOf(e);
    };
    for (int border = 0; border < 2; ++border) {
        const int n = border ? a.borderElementCount() : a.elementCount();
        for (int i = 0; i < n; ++i) {
            MeshEl* x = border ? a.borderElement(i) : a.element(i);
            MeshEl* y = border ? b.borderElement(i) : b.element(i);
            ASSERT_EQ(x->vertexCount(), y->vertexCount());
            EXPECT_EQ(x->isBorder, y->isBorder);
            for (int j = 0; j < x->vertexCount(); ++j) {
                EXPECT_EQ(x->getVertex(j), y->getVertex(j));
                const EdgeRef rx = x->getNeighbour(j), ry = y->getNeighbour(j);
                EXPECT_EQ(position(a, rx.elem), position(b, ry.elem));
                EXPECT_EQ(rx.edge, ry.edge);
                EXPECT_EQ(rx.flag, ry.flag);
            }
        }
    }
}

TEST(MeshFile, TextSectionsOfOneTriangle)
{
    PolygonalMesh m;
    m.elements.append(m.newMeshEl3(0, 1, 2));
    ASSERT_EQ(m.establishNeighbourInfos(0), 1);
    // Neighbour lines hold one pair per edge, the neighbour's number and its edge. Edge 0 of the
    // triangle is 0-1; in the border 0, 2, 1 that edge comes last, as edge 2, which gives the pair
    // -1 2.
    EXPECT_EQ(topologyText(m),
              "\n\n  MESHELEMENTS 1\n    0  1  2 \n  ENDMESHELEMENTS\n"
              "\n  BORDERELEMENTS 1\n    0  2  1 \n  ENDBORDER\n"
              "\n  NEIGHBOURINFOS 1\n    -1 2  -1 1  -1 0  \n  ENDNEIGHBOURINFOS\n"
              "\n  BORDERNEIGHBOURINFOS 1\n    0 2  0 1  0 0  \n  ENDBORDER\n");

    PolygonalMesh bare;
    bare.elements.append(bare.newMeshEl3(0, 1, 2));
    // Edge numbers with the flag set are written as negative values, edge 0 as -1, because 0 has
    // no sign to carry it. This mesh has no border element, so the leading -1 refers to nothing
    // and reads as no neighbour.
    bare.element(0)->setNeighbour(1, 0, nullptr, 1);  // a flag without neighbour
    const std::string t = topologyText(bare);
    EXPECT_NE(t.find("    -1 0  -1 -1  -1 0  \n"), std::string::npos) << t;
}

TEST(MeshFile, WritingSkipsDeletedElementsAndRenumbers)
{
    FileMesh m;
    build(m, true);
    // A deleted element is not written. The count has to drop from 3 to 2 and the remaining
    // elements take the numbers 0 and 1, otherwise neighbour references in the file would point to
    // the wrong lines.
    m.element(0)->deleted = 1;
    const std::string t = topologyText(m);
    EXPECT_NE(t.find("MESHELEMENTS 2\n"), std::string::npos);
    EXPECT_EQ(m.element(1)->number, 0);
    EXPECT_EQ(m.element(2)->number, 1);
    // Border element i gets the number -1 - i, which keeps it apart from the elements counted from
    // 0.
    EXPECT_EQ(m.borderElement(0)->number, -1);
}

TEST(MeshFile, RoundTripsInBothFormsAndByteOrders)
{
    test::TempDir dir;
    for (bool mixed : {false, true}) {
        for (int binary : {0, 1}) {
            FileMesh m;
            build(m, mixed);
            const std::string path = dir.file("mesh.msh");
            ASSERT_EQ(m.write(path.c_str(), binary, "a comment"), 1);
            FileMesh r;
            ASSERT_EQ(r.read(path.c_str()), 0) << mixed << binary;
            EXPECT_EQ(r.vertexCount(), 6 - (mixed ? 0 : 0));
            expectSameMesh(m, r);
            // The diagonal's flag is expected from both triangles, as each side is stored
            // separately in the file.
            EXPECT_EQ(r.element(0)->getNeighbour(2).flag, 1);
            EXPECT_EQ(r.element(1)->getNeighbour(0).flag, 1);
            EXPECT_EQ(r.element(1)->number, 1);
        }
    }

    // the binary block alone: triangles share one count, mixed meshes list them
    for (bool mixed : {false, true}) {
        FileMesh m;
        build(m, mixed);
        FILE* f = std::tmpfile();
        // Writes the elements and their links only; no vertices are in this block.
        ASSERT_EQ(m.writeBinary(f), 1);
        const long size = std::ftell(f);
        std::vector<std::int32_t> v(static_cast<size_t>(size / 4));
        std::rewind(f);
        ASSERT_EQ(std::fread(v.data(), 4, v.size(), f), v.size());
        std::fclose(f);
        // E is the number of element vertex indices, 2 * 3 or with the quadrangle 2 * 3 + 4. B is
        // the same for the border: the outline has 4 corners, with the quadrangle 6.
        const int E = mixed ? 10 : 6, B = mixed ? 6 : 4, elements = mixed ? 3 : 2;
        EXPECT_EQ(v[3], mixed ? 0 : 3);
        // Six header words, a count per element for mixed meshes, E indices, one border count, B
        // indices, a pair for each of the E + B edges and the closing magic. Triangles alone give
        // 6 + 6 + 1 + 4 + 12 + 8 + 1 = 38 words, the mixed mesh 59.
        EXPECT_EQ(static_cast<int>(v.size()), 6 + (mixed ? elements : 0) + E + 1 + B + 2 * E + 2 * B + 1);
        EXPECT_EQ(v.back(), PolygonalMesh::binaryMagic);

        // written on a machine of the other byte order
        for (auto& x : v)
            swapBytes(&x, 4);
        FILE* g = memoryFile(std::string(reinterpret_cast<const char*>(v.data()), v.size() * 4));
        FileMesh r;
        // The block brings no vertices, and its indices are checked against the vertex count, so
        // the vertices have to be there first.
        r.va = m.va;
        ASSERT_EQ(r.readBinary(g), 0);
        // Reading too far would swallow the start of whatever follows the block in a file.
        EXPECT_EQ(std::fgetc(g), EOF);  // nothing read beyond the block
        std::fclose(g);
        expectSameMesh(m, r);
    }
}

std::string validText()
{
    FileMesh m;
    build(m);
    FILE* f = std::tmpfile();
    EXPECT_EQ(m.write(f, 0), 1);
    std::string s(static_cast<size_t>(std::ftell(f)), '\0');
    std::rewind(f);
    EXPECT_EQ(std::fread(s.data(), 1, s.size(), f), s.size());
    std::fclose(f);
    return s;
}

// Changes the first occurrence only, which matters where a text fits several sections. A text that
// is not found is reported, as the case would otherwise test the unchanged file.
std::string replaced(std::string s, const std::string& from, const std::string& to)
{
    const size_t p = s.find(from);
    EXPECT_NE(p, std::string::npos) << from;
    if (p != std::string::npos)
        s.replace(p, from.size(), to);
    return s;
}

// The text with the edge number of the first border neighbour pair replaced.
std::string withBorderEdge(std::string s, const std::string& edge)
{
    size_t p = s.find("BORDERNEIGHBOURINFOS 1\n");
    EXPECT_NE(p, std::string::npos);
    // Skips the rest of the heading line and the indentation; from there the number and its edge
    // are separated by one space.
    p = s.find_first_not_of(' ', s.find('\n', p) + 1);  // the neighbour number
    p = s.find(' ', p) + 1;                              // the edge number
    const size_t end = s.find(' ', p);
    return s.replace(p, end - p, edge);
}

int readText(const std::string& text, FileMesh& m)
{
    FILE* f = memoryFile(text);
    const int r = m.read(f);
    std::fclose(f);
    return r;
}

TEST(MeshFile, TextReaderChecksWhatTheFileSays)
{
    const std::string good = validText();
    {
        // The unchanged text must read well, or the failures below would prove nothing.
        FileMesh m;
        ASSERT_EQ(readText(good, m), 0);
        EXPECT_EQ(m.elementCount(), 2);
    }
    struct Case {
        const char* name;
        std::string text;
        int code;
    };
    // Cuts off the last section and puts the closing line back, so the mesh is complete except for
    // the border's links.
    const std::string noBorderNeighbours =
        good.substr(0, good.find("\n  BORDERNEIGHBOURINFOS")) + "\nENDMESH\n";
    // Each text differs from the good one in one respect. The limits are met closely where
    // possible: six vertices allow indices 0 to 5, so 6 is tried, and a triangle has edges 0 to 2,
    // so 3 is tried. The overlong line is padded with spaces behind valid indices, so its length
    // alone is at fault. Without border neighbours the file is still accepted, with a message.
    const Case cases[] = {
        {"negative count", replaced(good, "MESHELEMENTS 2", "MESHELEMENTS -2"), 256},
        {"huge count", replaced(good, "MESHELEMENTS 2", "MESHELEMENTS 2000000000"), 256},
        {"count beyond int", replaced(good, "MESHELEMENTS 2", "MESHELEMENTS 99999999999"), 256},
        {"huge border count", replaced(good, "BORDERELEMENTS 1", "BORDERELEMENTS 1999999999"), 256},
        {"more lines than count", replaced(good, "MESHELEMENTS 2", "MESHELEMENTS 1"), 256},
        {"neighbour count differs", replaced(good, "NEIGHBOURINFOS 2", "NEIGHBOURINFOS 5"), 256},
        {"vertex index too large", replaced(good, "    0  1  2 \n", "    0  1  6 \n"), 256},
        {"negative vertex index", replaced(good, "    0  1  2 \n", "    0  -1  2 \n"), 256},
        {"index beyond int", replaced(good, "    0  1  2 \n", "    0  1  29999999999 \n"), 256},
        {"neighbour edge too large", withBorderEdge(good, "3"), 256},
        {"flagged edge too large", withBorderEdge(good, "-9"), 256},
        {"edge of the most negative value", withBorderEdge(good, "-2147483648"), 256},
        {"overlong line", replaced(good, "    0  1  2 \n", "    0  1  2" + std::string(100010, ' ') + "\n"), 256},
        {"too many values", replaced(good, "    0  1  2 \n", "   " + [] {
                                         std::string s;
                                         // Index 1 is valid, so the line can be refused only for
                                         // the number of its values.
                                         for (int i = 0; i < 50001; ++i)
                                             s += " 1";
                                         return s;
                                     }() + "\n"),
         256},
        {"too many neighbour values", replaced(good, "NEIGHBOURINFOS 2\n", "NEIGHBOURINFOS 2\n   " + [] {
                                                   std::string s;
                                                   for (int i = 0; i < 50001; ++i)
                                                       s += " 0";
                                                   return s;
                                               }() + "\n"),
         256},
        {"no elements keyword", replaced(good, "MESHELEMENTS 2", "ELEMENTS 2"), 256},
        {"no end of mesh", replaced(good, "\nENDMESH\n", "\nENDSOMETHING\n"), 256},
        {"missing border neighbour section", noBorderNeighbours, 0},
    };
    for (const Case& c : cases) {
        test::KexCapture cap;
        FileMesh m;
        EXPECT_EQ(readText(c.text, m), c.code) << c.name;
        if (c.code) {
            // The vertices had been read before the error came up; they have to go as well, so
            // that no half-read mesh is left.
            EXPECT_EQ(m.elementCount(), 0) << c.name;
            EXPECT_EQ(m.borderElementCount(), 0) << c.name;
            EXPECT_EQ(m.vertexCount(), 0) << c.name;
        } else {
            EXPECT_TRUE(cap.has(4, "NeighbourInfos of border elements not found!"));
            // Without the section the border element is there, but its edges have no neighbours.
            EXPECT_EQ(m.borderElement(0)->getNeighbour(0).elem, nullptr);
        }
    }
    // every truncation fails cleanly
    for (size_t len = good.find("MESHELEMENTS"); len < good.size() - 8; len += 3) {
        test::KexCapture cap;
        FileMesh m;
        const int r = readText(good.substr(0, len), m);
        EXPECT_NE(r, 0) << len;
        EXPECT_EQ(m.elementCount(), 0) << len;
    }
    // a plain polygonal mesh has no vertices to check indices against
    {
        PolygonalMesh p;
        // A bare END is enough to close any of the four sections.
        FILE* f = memoryFile("MESHELEMENTS 1\n 5 -7 9\nEND\nBORDERELEMENTS 0\nEND\n"
                             "NEIGHBOURINFOS 1\n -1 0 -1 0 -1 0\nEND\nBORDERNEIGHBOURINFOS 0\nEND\n");
        EXPECT_EQ(p.readAscii(f), 0);
        std::fclose(f);
        EXPECT_EQ(p.element(0)->getVertex(1), -7);
    }
}

TEST(MeshFile, MissingElementLinesLeaveEmptyEntries)
{
    test::KexCapture cap;
    PolygonalMesh p;
    // Three elements are announced and one line follows; the other two entries stay null. The
    // element's neighbour line names exactly those entries, 2 and 1.
    FILE* f = memoryFile("MESHELEMENTS 3\n 0 1 2\nENDMESHELEMENTS\nBORDERELEMENTS 0\nENDBORDER\n"
                         "NEIGHBOURINFOS 3\n 2 0 1 0 -1 0\n 0 0 0 0 0 0\nENDNEIGHBOURINFOS\n"
                         "BORDERNEIGHBOURINFOS 0\nENDBORDER\n");
    ASSERT_EQ(p.readAscii(f), 0);
    std::fclose(f);
    ASSERT_EQ(p.elementCount(), 3);
    EXPECT_EQ(p.element(1), nullptr);
    // the references to the empty entries were not applied
    EXPECT_FALSE(p.element(0)->hasNeighbour(0));
    EXPECT_FALSE(p.element(0)->hasNeighbour(1));
    // Null entries are passed over, so the one triangle gets a border of its own.
    EXPECT_EQ(p.establishNeighbourInfos(0), 1);
    EXPECT_EQ(p.borderElementCount(), 1);
    PolygonalMesh copy(p);
    // Copying keeps the existing element and drops the empty entries, so positions in the copy may
    // differ.
    EXPECT_EQ(copy.elementCount(), 1);
}

std::string validBinary()
{
    FileMesh m;
    build(m);
    FILE* f = std::tmpfile();
    EXPECT_EQ(m.write(f, 1), 1);
    std::string s(static_cast<size_t>(std::ftell(f)), '\0');
    std::rewind(f);
    EXPECT_EQ(std::fread(s.data(), 1, s.size(), f), s.size());
    std::fclose(f);
    return s;
}

TEST(MeshFile, BinaryReaderChecksWhatTheFileSays)
{
    const std::string good = validBinary();
    const std::int32_t magic = PolygonalMesh::binaryMagic;
    // The header and the vertices come first in the file; the magic number marks where the element
    // block begins.
    const size_t block = good.find(std::string(reinterpret_cast<const char*>(&magic), 4));
    ASSERT_NE(block, std::string::npos);
    // The index counts 32-bit words from the magic number, which is word 0. memcpy is used because
    // the block may start at an address that is not a multiple of 4.
    auto patched = [&](int index, std::int32_t value) {
        std::string s = good;
        std::memcpy(&s[block + 4 * static_cast<size_t>(index)], &value, 4);
        return s;
    };
    {
        FileMesh m;
        ASSERT_EQ(readText(good, m), 0);
        EXPECT_EQ(m.elementCount(), 2);
    }
    // header: magic m k u E B; then 6 indices, 1 border count, 4 border
    // indices, 12 element pairs, 8 border pairs, magic
    struct Case {
        const char* name;
        int index;
        std::int32_t value;
        int code;
    };
    // Several cases set one count against another: a shared count of 4 would need 2 * 4 = 8
    // indices where the header says 6, and a border sum of 5 contradicts the single border count
    // of 4. Word 17 is the first neighbour number and word 18 its edge. A neighbour number beyond
    // the lists only loses the link, whereas an edge beyond the element fails the read. A wrong
    // closing magic has its own code, 1.
    const Case cases[] = {
        {"negative element count", 1, -2, 256},
        {"huge element count", 1, 0x7fffffff, 256},
        {"negative border count", 2, -1, 256},
        {"huge border count", 2, 100000000, 256},
        {"shared count does not fit", 3, 4, 256},
        {"negative index sum", 4, -6, 256},
        {"huge index sum", 4, 0x40000000, 256},
        {"border counts do not add up", 5, 5, 256},
        {"vertex index too large", 6, 6, 256},
        {"negative vertex index", 7, -1, 256},
        {"border vertex index too large", 13, 1000, 256},
        {"border count negative", 12, -4, 256},
        {"neighbour edge too large", 18, 4, 256},
        {"flagged neighbour edge too large", 18, -5, 256},
        {"neighbour edge of the most negative value", 18, INT32_MIN, 256},
        {"bad closing magic", 37, 12345, 1},
        {"neighbour number out of range is ignored", 17, 77, 0},
    };
    for (const Case& c : cases) {
        test::KexCapture cap;
        FileMesh m;
        EXPECT_EQ(readText(patched(c.index, c.value), m), c.code) << c.name;
        if (c.code) {
            EXPECT_EQ(m.elementCount() + m.borderElementCount() + m.vertexCount(), 0) << c.name;
        }
    }
    // truncated anywhere inside the block
    for (size_t len = block; len < block + 38 * 4; len += 2) {
        test::KexCapture cap;
        FileMesh m;
        EXPECT_NE(readText(good.substr(0, len), m), 0) << len;
        EXPECT_EQ(m.elementCount(), 0) << len;
    }
    // a first magic in neither byte order
    FileMesh m;
    test::KexCapture cap;
    // The length is given explicitly, so exactly these four bytes reach the reader.
    FILE* f = memoryFile(std::string("\x01\x02\x03\x04", 4));
    EXPECT_EQ(m.readBinary(f), 1);
    std::fclose(f);
    EXPECT_TRUE(cap.has(4, "bad magic number"));
}

TEST(MeshFile, HeaderForms)
{
    struct Case {
        const char* text;
        int code, dimension, binary;
        const char* type;
    };
    // Keywords may be in lower case, comments, blank lines and extra words are passed over, and a
    // missing form means text. The codes tell the failures apart: 64 for a first keyword that is
    // not MESH, 4 for a file that ends too early, 32 for a missing type. The dimension is already
    // set when the type is what fails.
    const Case cases[] = {
        {"# c\n\nmesh 2d binary\n  meshtype Mesh2D extra\n", 0, 2, 1, "Mesh2D"},
        {"MESH 2D\n  MESHTYPE Polygon2D\n", 0, 2, 0, "Polygon2D"},
        {"MESH 2 binary\n  MESHTYPE Mesh2D\n", 0, 2, 0, "Mesh2D"},
        {"MESH 3D ascii\nMESHTYPE Mesh3D\n", 0, 3, 0, "Mesh3D"},
        {"MESHELEMENTS 4\n", 64, 0, 0, ""},
        {"MESH 2D ascii\n", 4, 2, 0, ""},
        {"", 4, 0, 0, ""},
        {"MESH 2D ascii\n  MESHTYPE\n", 32, 2, 0, ""},
        {"MESH 2D ascii\n  GRVERTEXARRAY ascii\n", 32, 2, 0, ""},
    };
    for (const Case& c : cases) {
        test::KexCapture cap;
        FILE* f = memoryFile(c.text);
        // Starts with values no case expects, so a passing check shows that readHeader has written
        // both, on failure too.
        int dim = -1, binary = -1;
        C_Str type;
        EXPECT_EQ(Mesh::readHeader(f, dim, binary, type), c.code) << c.text;
        std::fclose(f);
        EXPECT_EQ(dim, c.dimension) << c.text;
        EXPECT_EQ(binary, c.binary) << c.text;
        if (!c.code) {
            EXPECT_EQ(type, c.type) << c.text;
        }
    }
}

TEST(MeshFile, FrameOfAFile)
{
    test::TempDir dir;
    const std::string path = dir.file("m.msh");
    FileMesh m;
    build(m);
    ASSERT_EQ(m.write(path.c_str(), 0), 1);
    const std::string text = test::readFile(path);
    // Searching backwards from position 0 can match only at the very beginning, so this tests for
    // a prefix.
    EXPECT_EQ(text.rfind("# Mesh file format - HVL/ZEPA\n\nMESH 2D ascii\n  MESHTYPE Mesh2D\n", 0), 0u);
    EXPECT_EQ(text.substr(text.size() - 8), "ENDMESH\n");
    ASSERT_EQ(m.write(path.c_str(), 0, "two triangles"), 1);
    EXPECT_EQ(test::readFile(path).rfind("# Mesh file format - HVL/ZEPA\n# two triangles\n\nMESH 2D", 0), 0u);

    test::KexCapture cap;
    // another class of the same dimension: a warning, its extended info skipped
    std::string other = replaced(text, "MESHTYPE Mesh2D", "MESHTYPE Polygon2D");
    // The newline in the search text keeps it from matching ENDMESHELEMENTS, so the block lands
    // right before the end of the mesh.
    other = replaced(other, "ENDMESH\n", "\n  EXTENDEDINFO\n  CLOSED 1\n  ENDINFO\nENDMESH\n");
    FileMesh r;
    EXPECT_EQ(readText(other, r), 0);
    EXPECT_TRUE(cap.has(1, "Types are not identical"));
    EXPECT_EQ(r.elementCount(), 2);

    // another dimension: nothing read, the stream moves behind the mesh
    FileMesh d;
    d.dimension = 3;
    // Two meshes in one stream. The refused read has to run on to the end of the first, or the
    // second would start in the middle of it.
    FILE* f = memoryFile(text + text);
    EXPECT_EQ(d.read(f), 256);
    EXPECT_EQ(d.elementCount(), 0);
    FileMesh second;
    EXPECT_EQ(second.read(f), 0);
    EXPECT_EQ(second.elementCount(), 2);
    std::fclose(f);

    // a broken first mesh of a list: its error, nothing kept, the next one read
    const std::string broken = withBorderEdge(text, "9");
    f = memoryFile(broken + text);
    FileMesh first;
    EXPECT_EQ(first.read(f), 256);
    EXPECT_EQ(first.elementCount() + first.vertexCount(), 0);
    FileMesh next;
    EXPECT_EQ(next.read(f), 0);
    EXPECT_EQ(next.elementCount(), 2);
    std::fclose(f);

    // A file that cannot be opened has a code of its own, 16, and the message names it.
    EXPECT_EQ(r.read(dir.file("missing.msh").c_str()), 16);
    EXPECT_TRUE(cap.contains("missing.msh"));
}

TEST(MeshFile, FailedWriteKeepsTheOldFile)
{
    test::TempDir dir;
    const std::string path = dir.file("m.msh");
    test::writeFile(path, "old contents");
    test::KexCapture cap;
    FileMesh m;
    build(m);
    // The failure comes after the header has been written, so the existing file must not be
    // touched before the new one is complete.
    m.failGeometry = true;
    EXPECT_EQ(m.write(path.c_str(), 1), 0);
    EXPECT_TRUE(cap.has(4, "Error occured while writing mesh geometry"));
    EXPECT_EQ(test::readFile(path), "old contents");
    int files = 0;
    for ([[maybe_unused]] const auto& e : std::filesystem::directory_iterator(dir.path()))
        ++files;
    // Only the old file may be in the directory: an abandoned write must not leave a partial file
    // behind.
    EXPECT_EQ(files, 1);
    EXPECT_EQ(m.write(dir.file("no/such/folder/m.msh").c_str(), 0), 0);

    // a full device
    FILE* full = std::fopen("/dev/full", "wb");
    if (full) {
        // The geometry must work again, so that the device is the only reason left to fail.
        m.failGeometry = false;
        // Without a buffer the error appears during the write. Buffered output this small might
        // fail only on closing, after write had answered.
        std::setvbuf(full, nullptr, _IONBF, 0);
        EXPECT_EQ(m.write(full, 0), 0);
        std::fclose(full);
    }
}

}  // namespace
