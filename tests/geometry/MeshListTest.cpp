/*
 * Builds meshes of several dimensions, stores them as text or EPS in a temporary folder, and
 * compares what comes back with what went in. The small triangles from triangle2D pass through
 * give, which leaves the list as their holder, so the tests do not delete them. Message checks
 * rely on a KexCapture that is created before the call that reports. The later tests merge, split
 * and normalize lists and follow the reference counter as meshes enter and leave them.
 */
#include "geometry/meshes/GrVertexArray.h"
#include "geometry/meshes/Mesh2D.h"
#include "geometry/meshes/Mesh3D.h"
#include "geometry/meshes/Mesh4D.h"
#include "geometry/meshes/MeshList.h"
#include "geometry/meshes/ProjTexMesh.h"

#include "tests/support/KexCapture.h"
#include "tests/support/TestData.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Makes a right triangle with legs of length 1 and its right angle at (dx, 0). With open 0 it is
// stored as "Polygon2D", with open 1 as "PolyLine2D". The caller holds the result and must delete
// it or give it away.
Polygon2D* triangle2D(double dx, int open) {
    Polygon2D* p = new Polygon2D(3, open);
    p->setVertex(0, P2D(dx, 0));
    p->setVertex(1, P2D(dx + 1, 0));
    p->setVertex(2, P2D(dx, 1));
    return p;
}

// The list takes the meshes over: the creator's own hold is dropped.
void give(MeshList& list, Mesh* m) {
    list.append(m);
    // Append must come first: it adds the list's hold, so this release leaves the mesh alive. In
    // the other order the mesh would be gone before the list got it.
    RefCounter_release(m);
}

std::string typeOf(const MeshList& list, int i) { return list.get(i)->typeInfo().name().c_str(); }

}  // namespace

TEST(MeshList, MixedTypesRoundTrip) {
    test::TempDir dir;
    MeshList list;
    give(list, triangle2D(0, 0));
    give(list, triangle2D(5, 1));
    Polygon2D* sq = triangle2D(0, 0);
    give(list, new Mesh3D(*sq));
    // The source polygon goes away before the list is written, so the 3D mesh has to stay usable
    // without it.
    delete sq;
    give(list, new RectangleMesh3D(P3D(0, 0, 0), P3D(2, 1, 0), 3, 2, 1));
    Polygon4D* p4 = new Polygon4D(2, 1);
    // Vertex 1 is set and is the one compared after reading; vertex 0 keeps whatever the
    // constructor gave it.
    p4->setVertex(1, P4D(1, 2, 3, 4));
    give(list, p4);
    ProjTexMesh* ptm = new ProjTexMesh();
    ptm->setVertexArray(new GrVertexArray(2, 0, 3));
    ptm->createTexCoordList(-1);
    TexCoordRecord r;
    r.picNo = 9;
    ptm->addTexCoordToVertex(1, r);
    give(list, ptm);

    const std::string path = dir.file("list.mesh");
    // The two directions report differently: write gives 1 on success, read gives 0.
    ASSERT_EQ(list.write(path.c_str(), 0, "mixed"), 1);
    const std::string text = test::readFile(path);
    // Searching backwards from position 0 can match only at the very start, so this is a prefix
    // test.
    EXPECT_EQ(text.rfind("# Mesh file format - HVL/ZEPA\n# mixed\n\n", 0), 0u);
    // Two blank lines separate the meshes. The match also ties the type name PolyLine2D to a mesh
    // that follows another one.
    EXPECT_NE(text.find("ENDMESH\n\n\nMESH 2D ascii\n  MESHTYPE PolyLine2D"), std::string::npos);

    MeshList back;
    ASSERT_EQ(back.read(path.c_str()), 0);
    ASSERT_EQ(back.count, 6);
    EXPECT_EQ(typeOf(back, 0), "Polygon2D");
    EXPECT_EQ(typeOf(back, 1), "PolyLine2D");
    EXPECT_EQ(typeOf(back, 2), "Mesh3D");
    EXPECT_EQ(typeOf(back, 3), "RectangleMesh3D");
    EXPECT_EQ(typeOf(back, 4), "PolyLine4D");
    EXPECT_EQ(typeOf(back, 5), "ProjTexMesh");
    // The second triangle was made with dx = 5, so its vertex 1 lies at 5 + 1 = 6.
    EXPECT_EQ(static_cast<Polygon2D*>(back.get(1))->getVertex(1), P2D(6, 0));
    EXPECT_EQ(static_cast<RectangleMesh3D*>(back.get(3))->sizeX, 3);
    EXPECT_EQ(static_cast<Polygon4D*>(back.get(4))->getVertex(1), P4D(1, 2, 3, 4));
    ProjTexMesh* t = static_cast<ProjTexMesh*>(back.get(5));
    // A null here would be passed on to the second getTexCoord below, hence the assertion.
    ASSERT_NE(t->getTexCoord(1), nullptr);
    EXPECT_EQ(t->getTexCoord(t->getTexCoord(1), 0)->picNo, 9);
}

// Pins the result codes of read: 4 when the file ends before a mesh starts, 64 when other text
// stands where a header belongs, 16 for a file that does not exist, and 0 for success.
TEST(MeshList, ReaderResults) {
    test::TempDir dir;
    const std::string path = dir.file("l.mesh");
    struct Case {
        const char* text;
        int result;
        const char* message;
    };
    const Case cases[] = {
        {"# only\n# comments\n\n", 4, "Read error: end of file"},
        {"VERTICES 3\n", 64, "Cannot find header of mesh file"},
    };
    for (const Case& c : cases) {
        test::writeFile(path, c.text);
        // Capture and list are new for each case, so a message or mesh from an earlier case cannot
        // satisfy the checks.
        test::KexCapture cap;
        MeshList list;
        EXPECT_EQ(list.read(path.c_str()), c.result) << c.text;
        EXPECT_TRUE(cap.has(4, c.message)) << c.text;
        EXPECT_EQ(list.count, 0);
    }
    test::KexCapture cap;
    MeshList list;
    EXPECT_EQ(list.read(dir.file("none.mesh").c_str()), 16);

    // A domain written by the triangulation comes back as a plain 2D mesh.
    Polygon2D* tri = triangle2D(0, 0);
    tri->write(path.c_str(), 0, nullptr);
    delete tri;
    std::string text = test::readFile(path);
    // 18 is the length of "MESHTYPE Polygon2D". The new text is one character shorter; the rest of
    // the file moves up unchanged.
    text.replace(text.find("MESHTYPE Polygon2D"), 18, "MESHTYPE Domain2D");
    test::writeFile(path, text);
    // The same list has already been through a failed read, so the count of 1 also shows that the
    // failure left nothing in it.
    ASSERT_EQ(list.read(path.c_str()), 0);
    ASSERT_EQ(list.count, 1);
    EXPECT_EQ(typeOf(list, 0), "Mesh2D");
}

TEST(MeshList, FailedMeshIsReportedAndNotKept) {
    test::TempDir dir;
    MeshList list;
    give(list, triangle2D(0, 0));
    give(list, triangle2D(5, 0));
    give(list, triangle2D(9, 0));
    const std::string path = dir.file("l.mesh");
    ASSERT_EQ(list.write(path.c_str(), 0, nullptr), 1);
    // Break the second mesh: an element that names a vertex it does not have.
    std::string text = test::readFile(path);
    // The inner search finds the end of the first mesh, so the outer one lands on the second
    // header. "ENDMESH" itself cannot match, as no " 2D" follows it.
    const size_t second = text.find("MESH 2D", text.find("ENDMESH"));
    const size_t elements = text.find("MESHELEMENTS 1\n", second);
    ASSERT_NE(elements, std::string::npos);
    // Start of the line after the element count, which is the second mesh's one element. The
    // replacement below stops before that line's newline, so the line structure stays whole.
    const size_t line = text.find('\n', elements) + 1;
    text.replace(line, text.find('\n', line) - line, "    0  1  99 ");
    test::writeFile(path, text);

    test::KexCapture cap;
    MeshList back;
    // The failure shows in the result, yet reading goes on past the broken mesh: the ones before
    // and after it are both kept.
    EXPECT_NE(back.read(path.c_str()), 0);
    ASSERT_EQ(back.count, 2);
    EXPECT_EQ(static_cast<Mesh2D*>(back.get(0))->getVertex(1), P2D(1, 0));
    // Index 1 now holds the third mesh written, made with dx = 9, so its vertex 1 is at x = 10.
    EXPECT_EQ(static_cast<Mesh2D*>(back.get(1))->getVertex(1), P2D(10, 0));
}

TEST(MeshList, FailedWriteKeepsTheOldFile) {
    test::TempDir dir;
    const std::string path = dir.file("l.mesh");
    test::writeFile(path, "old contents\n");
    MeshList list;
    give(list, triangle2D(0, 0));
    give(list, new Mesh2D());  // no vertex array: its geometry cannot be written
    test::KexCapture cap;
    EXPECT_EQ(list.write(path.c_str(), 0, nullptr), 0);
    // The triangle ahead of the empty mesh could be written, but a list that fails part way must
    // not replace the file.
    EXPECT_EQ(test::readFile(path), "old contents\n");
    EXPECT_EQ(list.write(dir.file("no/such/folder/l.mesh").c_str(), 0, nullptr), 0);
    EXPECT_TRUE(cap.has(4, "Can't open file"));
}

TEST(MeshList, EpsOfAllTwoDimensionalMeshes) {
    test::TempDir dir;
    MeshList list;
    give(list, triangle2D(0, 0));
    give(list, new RectangleMesh3D(P3D(0, 0, 0), P3D(50, 50, 0), 2, 2, 1));
    give(list, triangle2D(1, 0));
    const std::string path = dir.file("l.eps");
    ASSERT_EQ(list.writeEPS(path.c_str(), 2), 1);
    const std::string eps = test::readFile(path);
    // The two triangles together span 2 by 1, and 540 and 290 are 250 times those spans plus 40.
    // The 50 by 50 rectangle would have made the box square, so it was left out.
    EXPECT_EQ(eps.rfind("%!PS-Adobe-2.0 EPSF-2.0\n%%BoundingBox: 0 0 540 290\nnewpath\n", 0), 0u);
    size_t moves = 0;
    // Searching on from at + 1 steps past the match just counted. One moveto is expected for each
    // of the two triangles.
    for (size_t at = eps.find("moveto"); at != std::string::npos; at = eps.find("moveto", at + 1)) ++moves;
    EXPECT_EQ(moves, 2u);
    // First and last match are the same, so the page is shown exactly once.
    EXPECT_EQ(eps.find("showpage"), eps.rfind("showpage"));
    // The searched text is 42 characters long, so a distance of 42 from the end means that nothing
    // follows it. The 2 is the line width given to writeEPS.
    EXPECT_EQ(eps.size() - eps.rfind("closepath\n\t2 setlinewidth\nstroke\nshowpage\n"), 42u);
}

TEST(MeshList, MergeSplitAndSharedMeshes) {
    test::KexCapture cap;
    MeshList four;
    give(four, new Polygon4D(3, 0));
    EXPECT_EQ(four.merge(), nullptr);
    EXPECT_TRUE(cap.has(4, "Cannot handle dimension 4"));

    MeshList list;
    give(list, triangle2D(0, 0));
    give(list, new Mesh3D());
    give(list, triangle2D(5, 0));
    // The empty 3D mesh between the triangles does not stop the merge: 3 + 3 vertices and 1 + 1
    // elements end up in one 2D mesh. The caller owns the result.
    Mesh* merged = list.merge();
    ASSERT_NE(merged, nullptr);
    Mesh2D* m2 = dynamic_cast<Mesh2D*>(merged);
    ASSERT_NE(m2, nullptr);
    EXPECT_EQ(m2->vertexCount(), 6);
    EXPECT_EQ(m2->elementCount(), 2);

    MeshList* parts = MeshList::split(merged);
    ASSERT_EQ(parts->count, 2);
    for (int i = 0; i < 2; ++i) {
        const Mesh2D* part = dynamic_cast<Mesh2D*>(parts->get(i));
        ASSERT_NE(part, nullptr);
        EXPECT_EQ(part->elementCount(), 1);
        EXPECT_EQ(part->borderElementCount(), 1);
        // A part has its own 3 vertices, not the 6 of the merged mesh.
        EXPECT_EQ(part->vertexCount(), 3);
    }
    delete parts;
    delete merged;

    MeshList* normal = list.normalize(0);
    EXPECT_EQ(normal->count, 2);
    delete normal;

    // A mesh held elsewhere survives its removal from the list.
    Polygon2D* shared = triangle2D(0, 0);
    MeshList a;
    a.append(shared);
    // The counter holds the holders beyond the first: a new mesh stands at 0, and append makes it
    // 1. Later b and its copy c bring it to 2, and the two clear calls take it back to 0, where
    // the test may delete the mesh itself.
    EXPECT_EQ(shared->refCount(), 1);
    a.removeAt(0);
    EXPECT_EQ(shared->refCount(), 0);
    MeshList b(shared);
    MeshList c(b);
    EXPECT_EQ(shared->refCount(), 2);
    c.clear();
    b.clear();
    delete shared;
}
