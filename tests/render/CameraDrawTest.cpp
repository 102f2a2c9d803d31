// The camera symbol: rods, ball and viewing pyramid built from the camera,
// and its drawing through the embedded mesh drawable.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>

#include "GLTestSupport.h"
#include "geometry/meshes/GrVertexArray.h"
#include "geometry/meshes/Mesh3D.h"
#include "render/CameraDraw.h"
#include "render/DispOpenGL.h"
#include "render/Material.h"

namespace {

using Meshes = std::vector<std::unique_ptr<Mesh3D>>;

// buildMeshes() hands over raw pointers that the caller must delete. Wrapping them at once frees
// them even when a failed ASSERT leaves the test early.
Meshes build(const CameraDraw& symbol, const Camera& camera) {
    Meshes out;
    for (Mesh3D* m : symbol.buildMeshes(camera)) out.emplace_back(m);
    return out;
}

double length(const V3D& v) { return std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z); }

// Looks straight down from z = 10 to z = 0 with y up, so the image plane is z = 0 and its half
// vectors run along x and y.
const Camera kCamera(P3D(1, 2, 10), P3D(1, 2, 0), V3D(0, 1, 0), 30, 20, 64, 64);

TEST(CameraDraw, RodsAreCylindersOfLengthEightAndRadius035AndTheBallHasRadiusOne) {
    CameraDraw symbol;
    const Meshes meshes = build(symbol, kCamera);
    // The order is fixed: the rod towards the left edge, the one towards the right edge, then the
    // ball.
    ASSERT_EQ(meshes.size(), 3u);
    const P3D eye = kCamera.EyePos;
    int k = 0;
    // The rods aim at the middles of the image's left and right edges but end after 8 units, short
    // of these points, which lie about 10.6 from the eye.
    for (const P3D target : {kCamera.Poi - kCamera.HorizHalfVector, kCamera.Poi + kCamera.HorizHalfVector}) {
        SCOPED_TRACE(k);
        const V3D axis = (target - eye).getNormalized();
        const GrVertexArray* va = meshes[k++]->getVertexArray();
        ASSERT_GT(va->getNumVertices(), 20);
        double along0 = 1e9, along1 = -1e9;
        for (int i = 0; i < va->getNumVertices(); ++i) {
            const V3D r = va->getP3D(i) - eye;
            const double along = r.x * axis.x + r.y * axis.y + r.z * axis.z;
            // Taking away the part along the axis leaves the distance from it. Every vertex must
            // lie on the mantle, so an end cap with a centre vertex would fail here.
            EXPECT_NEAR(length(r - along * axis), 0.35, 1e-5);
            along0 = std::min(along0, along);
            along1 = std::max(along1, along);
        }
        EXPECT_NEAR(along0, 0.0, 1e-5);
        EXPECT_NEAR(along1, 8.0, 1e-5);
    }
    const GrVertexArray* ball = meshes[2]->getVertexArray();
    for (int i = 0; i < ball->getNumVertices(); ++i) EXPECT_NEAR(length(ball->getP3D(i) - eye), 1.0, 1e-5);
}

TEST(CameraDraw, PyramidBaseIsTheImagePlaneAndTheBallShrinks) {
    CameraDraw symbol;
    // In this mode a single pyramid mesh replaces both rods, which leaves two meshes with the ball
    // last.
    symbol.pyramidMode = 1;
    symbol.symbolSize = 2.0;
    const Meshes meshes = build(symbol, kCamera);
    ASSERT_EQ(meshes.size(), 2u);
    const GrVertexArray* va = meshes[0]->getVertexArray();
    // Six triangles with three vertices each and none shared: four sides, then two for the base.
    ASSERT_EQ(va->getNumVertices(), 18);
    ASSERT_EQ(meshes[0]->elementCount(), 6);
    const V3D& h = kCamera.HorizHalfVector;
    const V3D& v = kCamera.VertHalfVector;
    // Base: elements 4 and 5 over c2, c1, c4 and c2, c4, c3.
    const P3D c1 = kCamera.Poi - h - v, c2 = kCamera.Poi + h - v, c3 = kCamera.Poi + h + v,
              c4 = kCamera.Poi - h + v;
    // Element 4 starts at vertex 4 * 3 = 12. The corners are compared in stored order, so a change
    // of winding fails too.
    const int base[6] = {12, 13, 14, 15, 16, 17};
    const P3D expected[6] = {c2, c4, c1, c2, c3, c4};
    for (int i = 0; i < 6; ++i) EXPECT_NEAR(length(va->getP3D(base[i]) - expected[i]), 0.0, 1e-5);
    // Square pixels: the vertical angle (20 degrees) decides, half width 10 tan 20.
    EXPECT_NEAR(length(c2 - c1), 2 * 10 * std::tan(20 * M_PI / 180), 1e-6);
    // A wider opening angle (twice the width at square pixels) gives a wider base.
    const Camera wide(P3D(1, 2, 10), P3D(1, 2, 0), V3D(0, 1, 0), 50, 20, 128, 64);
    // Twice the width at the same height doubles the half width to 20 tan 20 = 7.28. The 50
    // degrees would allow 11.9, so the vertical angle still decides.
    const Meshes wider = build(symbol, wide);
    const GrVertexArray* wv = wider[0]->getVertexArray();
    // Vertices 1 and 2 of the first side span a horizontal base edge; an edge up to the eye would
    // not simply double.
    EXPECT_NEAR(length(wv->getP3D(2) - wv->getP3D(1)), 2 * length(va->getP3D(2) - va->getP3D(1)), 1e-5);
    // The ball has a quarter of the size.
    const GrVertexArray* ball = meshes[1]->getVertexArray();
    // symbolSize 2 gives radius 2 / 4 = 0.5. The pyramid ignores the size, as its base has to stay
    // on the image plane.
    EXPECT_NEAR(length(ball->getP3D(0) - kCamera.EyePos), 0.5, 1e-5);
}

TEST(CameraDraw, OffsetMovesTheWholeSymbolAndNotTheCamera) {
    for (int pyramid : {0, 1}) {
        SCOPED_TRACE(pyramid);
        CameraDraw symbol;
        symbol.pyramidMode = pyramid;
        // Built before the offset is set, as the reference for the comparison; the same symbol
        // then builds the moved meshes.
        const Meshes plain = build(symbol, kCamera);
        symbol.symbolOffset = V3D(5, -3, 2);
        const Camera before = kCamera;
        const Meshes moved = build(symbol, kCamera);
        EXPECT_EQ(kCamera.EyePos, before.EyePos);
        ASSERT_EQ(plain.size(), moved.size());
        for (std::size_t m = 0; m < plain.size(); ++m) {
            const GrVertexArray* a = plain[m]->getVertexArray();
            const GrVertexArray* b = moved[m]->getVertexArray();
            ASSERT_EQ(a->getNumVertices(), b->getNumVertices());
            // Both positions come from stored vertices, so their rounding can add up; hence twice
            // the tolerance used elsewhere.
            for (int i = 0; i < a->getNumVertices(); ++i)
                EXPECT_NEAR(length(b->getP3D(i) - (a->getP3D(i) + symbol.symbolOffset)), 0.0, 2e-5);
        }
    }
}

TEST(CameraDraw, DrawsItsSymbolThroughTheDisplay) {
    test::GLTarget target(64, 64);
    ASSERT_TRUE(target.ok());
    DispOpenGL display;
    // This camera views the scene; the one below, `shown`, is the object being drawn.
    display.setCamera(Camera(P3D(0, -10, 12), P3D(0, 4, 2), V3D(0, 0, 1), 30, 30, 64, 64));
    display.setBackgroundColour(0, 0, 0);
    Camera shown(P3D(0, 0, 2), P3D(0, 10, 2), V3D(0, 0, 1), 30, 20, 64, 64);
    CameraDraw symbol;
    // The symbol is given a pointer, so `shown` has to live for as long as the symbol may be
    // drawn.
    symbol.camera = &shown;
    MaterialManager& mm = MaterialManager::instance();
    const std::uint32_t handle = mm.findOrCreate("CameraSymbol");
    symbol.setMaterial(materialField(handle));
    symbol.draw();                               // without a display nothing happens
    symbol.defaultRenderMode = RenderMode(100);  // element colours
    symbol.setRenderMode(RenderMode(100));
    // Puts the symbol into the display's queue; display() then draws it, and the image may be read
    // only after that.
    display.addDrawableToDefaultQueue(&symbol);
    display.display();
    const QImage image = target.image();
    EXPECT_TRUE(test::matchesReference(image, "camera_symbol.png", 8));
    int drawn = 0;
    for (int y = 0; y < 64; ++y)
        for (int x = 0; x < 64; ++x)
            if (image.pixel(x, y) != qRgb(0, 0, 0)) ++drawn;
    // Independent of the reference image: the background is pure black, so each other pixel
    // belongs to the symbol, and a blank picture fails here.
    EXPECT_GT(drawn, 100);
    // The manager is shared by the whole process, so the material would otherwise still be there
    // for later tests.
    mm.remove(handle);
}

}  // namespace
