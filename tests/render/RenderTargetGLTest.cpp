// The offscreen render target and raster positions in tiles.
#include <gtest/gtest.h>

#include <GL/gl.h>

#include <QOpenGLContext>

#include "GLTestSupport.h"
#include "render/DispOpenGL.h"
#include "render/TileContext.h"

namespace {

// Checks offscreen targets, the version query and raster positions against a live OpenGL context.
// Captures nest like a stack: BeginCapture makes the target's context current and EndCapture
// brings back the one before it, so inner captures end first. A target has to be initialized
// before it can capture. The tile test walks an image of two tiles with beginTile and endTile and
// places the same point in both.
TEST(RenderTexture, CaptureSwitchesContextsAndBackAgain) {
    test::ensureGLApplication();
    RenderTexture outer(32, 32), inner(16, 16);
    EXPECT_FALSE(outer.BeginCapture());  // not initialized
    EXPECT_FALSE(outer.EndCapture());
    ASSERT_TRUE(outer.Initialize());
    ASSERT_TRUE(inner.Initialize(false));
    EXPECT_EQ(QOpenGLContext::currentContext(), nullptr);

    ASSERT_TRUE(outer.BeginCapture());
    EXPECT_EQ(QOpenGLContext::currentContext(), outer.renderingContext());
    // Objects are shared with the context current when a target is made.
    EXPECT_TRUE(QOpenGLContext::areSharing(outer.renderingContext(), QOpenGLContext::globalShareContext()) ||
                QOpenGLContext::globalShareContext() == nullptr);
    {
        // Made while outer is current and initialized with true, so it shares objects with outer.
        // inner was initialized with false and does not.
        RenderTexture shared(8, 8);
        ASSERT_TRUE(shared.Initialize(true));
        EXPECT_EQ(QOpenGLContext::currentContext(), outer.renderingContext());
        EXPECT_TRUE(QOpenGLContext::areSharing(shared.renderingContext(), outer.renderingContext()));
        EXPECT_FALSE(QOpenGLContext::areSharing(inner.renderingContext(), outer.renderingContext()));
    }
    ASSERT_TRUE(inner.BeginCapture());
    EXPECT_EQ(QOpenGLContext::currentContext(), inner.renderingContext());
    GLint viewport[4];
    glGetIntegerv(GL_VIEWPORT, viewport);
    EXPECT_TRUE(inner.EndCapture());
    EXPECT_EQ(QOpenGLContext::currentContext(), outer.renderingContext());
    EXPECT_TRUE(outer.EndCapture());
    EXPECT_EQ(QOpenGLContext::currentContext(), nullptr);

    // Destroying a target whose context is current leaves none current.
    {
        RenderTexture temporary(8, 8);
        ASSERT_TRUE(temporary.Initialize());
        ASSERT_TRUE(temporary.BeginCapture());
    }
    EXPECT_EQ(QOpenGLContext::currentContext(), nullptr);
}

TEST(RenderTexture, RefusesSizesAboveTheLargestBuffer) {
    test::ensureGLApplication();
    RenderTexture tooLarge(1 << 20, 16);
    EXPECT_FALSE(tooLarge.Initialize());
    // A failed Initialize leaves the target unusable, so capturing is refused as well.
    EXPECT_FALSE(tooLarge.BeginCapture());
    RenderTexture empty(0, 16);
    EXPECT_FALSE(empty.Initialize());
}

TEST(OpenGLVersion, WithoutAContextATemporaryOneIsAsked) {
    test::ensureGLApplication();
    ASSERT_EQ(QOpenGLContext::currentContext(), nullptr);
    const double version = getOpenGLVersion();
    // The temporary context must be gone again, or the caller would find a foreign one current.
    EXPECT_EQ(QOpenGLContext::currentContext(), nullptr);
    test::GLTarget target(4, 4);
    ASSERT_TRUE(target.ok());
    EXPECT_DOUBLE_EQ(version, parseOpenGLVersion(reinterpret_cast<const char*>(glGetString(GL_VERSION))));
}

TEST(TileContext, RasterPositionOutsideTheTileStaysValid) {
    test::GLTarget target(64, 64);
    ASSERT_TRUE(target.ok());
    TileContext tiles;
    ASSERT_TRUE(tiles.setTileSize(64, 64, 0));
    tiles.setImageSize(128, 64);
    // 128 units over 128 pixels: one unit is one pixel, and the second tile starts at x = 64.
    tiles.ortho(0, 128, 0, 64, -1, 1);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    tiles.beginTile();  // the left tile
    EXPECT_EQ(tiles.get(TileContext::CurrentColumn), 0);
    // x = 100 lies outside the left tile, which ends at 64. A plain glRasterPos would be clipped
    // there and mark the position invalid, and text or bitmaps starting outside the tile would
    // vanish.
    tiles.rasterPos3f(100.0f, 10.0f, 0.0f);
    GLint valid = 0;
    glGetIntegerv(GL_CURRENT_RASTER_POSITION_VALID, &valid);
    GLfloat position[4];
    glGetFloatv(GL_CURRENT_RASTER_POSITION, position);
    EXPECT_EQ(valid, GL_TRUE);
    EXPECT_NEAR(position[0], 100.0f, 1e-3);
    EXPECT_NEAR(position[1], 10.0f, 1e-3);
    // True means another tile follows. After the second and last tile endTile returns false and
    // the current row goes back to -1.
    EXPECT_TRUE(tiles.endTile());
    tiles.beginTile();  // the right tile: the same point lands at 36
    tiles.rasterPos3f(100.0f, 10.0f, 0.0f);
    glGetFloatv(GL_CURRENT_RASTER_POSITION, position);
    EXPECT_NEAR(position[0], 36.0f, 1e-3);
    EXPECT_FALSE(tiles.endTile());
    EXPECT_EQ(tiles.get(TileContext::CurrentRow), -1);
}

}  // namespace
