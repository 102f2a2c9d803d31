// Gadget pictures through the texture manager the terrain library installs:
// created from the file, locked while a gadget holds them, released after.
#include <gtest/gtest.h>

#include <GL/gl.h>

#include <QImage>

#include "render/gadgets/Gadget.h"
#include "render/gadgets/TextureLocking.h"
#include "terrain/texture/TexData.h"
#include "terrain/texture/TextureManager.h"
#include "tests/render/GLTestSupport.h"
#include "tests/support/TestData.h"

namespace {

TEST(GadgetTextures, ComeFromTheTextureManagerLockedAndGoBack) {
    test::GLTarget target(32, 32);
    if (!target.ok()) GTEST_SKIP() << "no GL context";
    installTerrainDisplayHooks();
    test::TempDir dir;
    // As the demo data write the camera control's images: TIFF with alpha.
    QImage picture(16, 8, QImage::Format_ARGB32);
    picture.fill(qRgba(200, 100, 50, 128));
    const std::string path = dir.file("camview_compass.tif");
    ASSERT_TRUE(picture.save(QString::fromStdString(path), "TIF"));

    unsigned int handle = 0;
    ASSERT_TRUE(bindGadgetTexture(handle, path));
    ASSERT_NE(handle, 0u);
    EXPECT_TRUE(CTextureManager::instance()->isTextureLocked(TextureHandle(handle)));
    GLint bound = 0;
    glGetIntegerv(GL_TEXTURE_BINDING_2D, &bound);
    EXPECT_NE(bound, 0);
    const unsigned int held = handle;
    unlockAndRelease(handle);
    EXPECT_EQ(handle, 0u);
    EXPECT_FALSE(CTextureManager::instance()->isTextureLocked(TextureHandle(held)));

    unsigned int missing = 0;
    EXPECT_FALSE(bindGadgetTexture(missing, dir.file("nothing.tif")));
    EXPECT_EQ(missing, 0u);
}

}  // namespace
