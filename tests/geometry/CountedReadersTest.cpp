// Readers of counted lists in the kit's text formats, fed the small hostile
// files of tests/data/geometry: a count is never taken as the size of what is
// kept before the elements have been read, and a read that fails keeps nothing.

#include "geometry/curves/ParamCurve2D.h"
#include "geometry/meshes/Mesh2D.h"
#include "geometry/meshes/Mesh3D.h"
#include "geometry/meshes/Mesh4D.h"
#include "geometry/triangulation/Domain2D.h"
#include "tests/support/AllocationWatch.h"
#include "tests/support/KexCapture.h"
#include "tests/support/TestData.h"

#include <gtest/gtest.h>

#include <fstream>
#include <memory>
#include <sstream>
#include <string>

namespace {

std::string fixture(const std::string& name) { return test::readFile(test::dataPath("geometry/" + name)); }

// No block larger than this may be requested while a few bytes are read.
constexpr size_t kSmallBlock = 1 << 20;

// A count that is the last token of the stream leaves the stream at its end,
// where its size can no longer be asked: the polygon readers used to size the
// polygon by the count alone (16.7 million vertices from 18 bytes). Short
// texts that end inside the entries must leave no polygon either.
TEST(CountedReaders, PolygonTextsKeepNothingWhenTheEntriesRunOut) {
    struct Case {
        std::string text;
        int kind;  // 2, 3 or 4: the polygon class
    } cases[] = {
        {fixture("polygon2d-count-last.txt"), 2},
        {fixture("polygon3d-count-last.txt"), 3},
        {fixture("polygon4d-count-last.txt"), 4},
        {"Polygon2D 3\n0 (1,2)\n1 (3,4)\n", 2},
        {"Polygon3D 3\n0 (1,2,3)\n1 (4,5,6)", 3},
        {"Polygon4D 3\n0 (1,2,3,1)\n1 x", 4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text.substr(0, 40));
        ASSERT_FALSE(c.text.empty());
        test::KexCapture cap;
        test::AllocationWatch watch;
        std::istringstream in(c.text);
        int vertices = -1;
        const GrVertexArray* array = nullptr;
        if (c.kind == 2) {
            Polygon2D p(in);
            vertices = p.vertexCount();
            array = p.getVertexArray();
            EXPECT_EQ(p.elementCount(), 0);
        } else if (c.kind == 3) {
            Polygon3D p(in);
            vertices = p.vertexCount();
            array = p.getVertexArray();
            EXPECT_EQ(p.elementCount(), 0);
        } else {
            Polygon4D p(in);
            vertices = p.vertexCount();
            array = p.getVertexArray();
            EXPECT_EQ(p.elementCount(), 0);
        }
        EXPECT_LT(watch.largest(), kSmallBlock);
        EXPECT_EQ(vertices, 0);
        EXPECT_EQ(array, nullptr);
        EXPECT_TRUE(cap.has(4, "Read Error, Not able to read total polygon!"));
    }
}

// The same count inside a domain's polyline (a 75-byte mesh file) and inside a
// B-spline's control polygon.
TEST(CountedReaders, CurvesWithACountAtTheEndAreRefused) {
    test::KexCapture cap;
    {
        test::AllocationWatch watch;
        Domain2D d;
        EXPECT_NE(d.read(test::dataPath("geometry/domain-polyline-count-last.mesh").c_str()), 0);
        EXPECT_EQ(d.vertexCount(), 0);
        EXPECT_EQ(d.elementCount(), 0);
        EXPECT_LT(watch.largest(), kSmallBlock);
    }
    test::AllocationWatch watch;
    std::istringstream spline(fixture("bspline-control-count-last.txt"));
    std::unique_ptr<ParamCurve2D> curve(ParamCurve2D::readCurve(spline));
    EXPECT_EQ(curve, nullptr);
    EXPECT_LT(watch.largest(), kSmallBlock);
    EXPECT_TRUE(cap.has(4, "Read Error, Not able to read total polygon!"));
}

}  // namespace
