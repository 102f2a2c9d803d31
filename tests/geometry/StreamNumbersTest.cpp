// The kit's text forms written to and read from a caller's stream that runs in
// the German locale (decimal comma, '.' grouping thousands), with the C
// library in the German locale as well: the texts keep their decimal point,
// read back, and the caller's stream keeps its locale.
#include "geometry/curves/Domain1D.h"
#include "geometry/meshes/Mesh2D.h"
#include "geometry/meshes/Mesh3D.h"
#include "geometry/meshes/Mesh4D.h"
#include "tests/support/GermanLocale.h"

#include <gtest/gtest.h>

#include <functional>
#include <locale>
#include <sstream>
#include <string>

namespace {

// One row for each text form: how to write it, the exact text expected, and how to read that text
// and check the values.
struct Case {
    // Used only to label failures through SCOPED_TRACE.
    const char* name;
    std::function<void(std::ostream&)> write;
    std::string text;  // hand-written: what the writer must give
    std::function<void(std::istream&)> readAndCheck;
};

TEST(StreamNumbers, TextFormsKeepTheDecimalPointOnAGermanStream) {
    // Declared first so that it stays in place for all the writing and reading below.
    test::GermanLocale german;
    ASSERT_TRUE(german.active());
    const std::locale de("de_DE.UTF-8");
    {
        std::ostringstream probe;
        probe.imbue(de);
        probe << 1024.5;
        ASSERT_EQ(probe.str(), "1.024,5");  // the stream really is German
    }

    const Case cases[] = {
        {"Polygon2D",
         [](std::ostream& os) {
             // The values are picked to show a wrong locale. On a German stream 1.5 would become
             // 1,5, which cannot be told from the comma between coordinates, and 1024.5 would also
             // gain a grouping point. All of them are exact in binary, so they can be compared
             // without a tolerance.
             Polygon2D p(2, 1);
             p.setVertex(0, P2D(1.5, 2.25));
             p.setVertex(1, P2D(-3, 1024.5));
             EXPECT_EQ(p.write(os), 1);
         },
         "Polygon2D\n2\n0  (1.5,2.25)\n1  (-3,1024.5)\n",
         [](std::istream& is) {
             const Polygon2D p(is);
             ASSERT_EQ(p.vertexCount(), 2);
             EXPECT_EQ(p.getVertex(0), P2D(1.5, 2.25));
             EXPECT_EQ(p.getVertex(1), P2D(-3, 1024.5));
         }},
        {"Polygon3D",
         [](std::ostream& os) {
             Polygon3D p(2, 1);
             p.setVertex(0, P3D(1.5, 2.25, -0.125));
             p.setVertex(1, P3D(3, 0, 1024.5));
             EXPECT_EQ(p.write(os), 1);
         },
         "Polygon3D\n2\n0  (1.5,2.25,-0.125)\n1  (3,0,1024.5)\n",
         [](std::istream& is) {
             const Polygon3D p(is);
             ASSERT_EQ(p.vertexCount(), 2);
             EXPECT_EQ(p.getVertex(0), P3D(1.5, 2.25, -0.125));
             EXPECT_EQ(p.getVertex(1), P3D(3, 0, 1024.5));
         }},
        {"Polygon4D",
         [](std::ostream& os) {
             Polygon4D p(2, 1);
             p.setVertex(0, P4D(1.5, 2.25, -0.125, 1));
             p.setVertex(1, P4D(3, 0, 1024.5, 0.5));
             EXPECT_EQ(p.write(os), 1);
         },
         "Polygon4D\n2\n0  (1.5,2.25,-0.125,1)\n1  (3,0,1024.5,0.5)\n",
         [](std::istream& is) {
             const Polygon4D p(is);
             ASSERT_EQ(p.vertexCount(), 2);
             // The points are compared by single coordinates here, four of the eight, including
             // the negative one and the large one.
             const P4D a = p.getVertex(0), b = p.getVertex(1);
             EXPECT_EQ(a.x, 1.5);
             EXPECT_EQ(a.z, -0.125);
             EXPECT_EQ(b.z, 1024.5);
             EXPECT_EQ(b.w, 0.5);
         }},
        {"Domain1D", [](std::ostream& os) { Domain1D(0.5, 1024.5).write(os); }, "Domain1D 0.5 1024.5\n",
         [](std::istream& is) {
             // A domain is read into an existing object, while the polygons are built straight
             // from the stream.
             Domain1D d;
             d.read(is);
             EXPECT_EQ(d.start, 0.5);
             EXPECT_EQ(d.end, 1024.5);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::ostringstream os;
        os.imbue(de);
        c.write(os);
        EXPECT_EQ(os.str(), c.text);
        EXPECT_EQ(os.getloc(), de);

        // The reader gets the hand-written text and not the writer's output, so matching mistakes
        // in both directions cannot cancel out.
        std::istringstream is(c.text);
        is.imbue(de);
        c.readAndCheck(is);
        // Only failure is excluded; reaching the end of the text is allowed.
        EXPECT_FALSE(is.fail());
        EXPECT_EQ(is.getloc(), de);
    }
}

}  // namespace
