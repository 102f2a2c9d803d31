// Texture pixel preparation, filter switches and the GL version text.
#include <gtest/gtest.h>

#include <GL/gl.h>

#include "render/DispOpenGL.h"
#include "render/DisplayTexture.h"

namespace {

// The bytes count up from 10 in storage order, so an expected byte tells which source byte it came
// from: a 2 x 2 picture of one channel holds 10 11 12 13. Values stay distinct up to 246 bytes;
// the largest picture here has 16.
RawImage picture(int channels, int width, int height, bool alpha = false) {
    RawImage image;
    image.channels = channels;
    image.alpha = alpha;
    image.width = width;
    image.height = height;
    for (int i = 0; i < width * height * channels; ++i)
        image.pixels.push_back(static_cast<unsigned char>(10 + i));
    return image;
}

TEST(TexturePixels, FormatsAndChannelFilling) {
    struct Case {
        int channels;
        bool alpha;
        int mode;
        unsigned format;
        int bytes;
    };
    // Four channels become RGBA only when the picture's alpha flag is set; without it the fourth
    // channel is dropped and three bytes a pixel remain. A nonzero mode turns one or three
    // channels into RGBA.
    const Case cases[] = {{1, false, 0, GL_LUMINANCE, 1}, {1, false, 15, GL_RGBA, 4},
                          {3, false, 0, GL_RGB, 3},       {3, false, 1, GL_RGBA, 4},
                          {4, true, 0, GL_RGBA, 4},       {4, false, 0, GL_RGB, 3},
                          {2, false, 0, GL_RGB, 3}};
    for (const Case& c : cases) {
        TextureUpload upload;
        prepareTexturePixels(picture(c.channels, 2, 2, c.alpha), c.mode, upload);
        // Names the case in a failure message, which would otherwise show only the loop's shared
        // line.
        SCOPED_TRACE(testing::Message() << c.channels << " channels, mode " << c.mode);
        EXPECT_EQ(upload.pixelFormat, c.format);
        EXPECT_EQ(upload.bytesPerPixel, c.bytes);
        EXPECT_EQ(upload.pixels.size(), static_cast<size_t>(2 * 2 * c.bytes));
    }
}

TEST(TexturePixels, OneChannelWithModeFifteenBecomesGreyRgbaBottomRowFirst) {
    // 2 x 2 grey picture, top row 10 11, bottom row 12 13.
    TextureUpload upload;
    prepareTexturePixels(picture(1, 2, 2), 15, upload);
    // OpenGL takes the first row of a texture as its bottom one, so 12 and 13 come before 10 and
    // 11.
    const std::vector<unsigned char> expected = {12, 12, 12, 255, 13, 13, 13, 255,
                                                 10, 10, 10, 255, 11, 11, 11, 255};
    EXPECT_EQ(upload.pixels, expected);

    // RGB with a missing alpha gets 255; a two-channel picture repeats its
    // last channel into blue.
    prepareTexturePixels(picture(3, 1, 1), 1, upload);
    // The upload still held 16 bytes from the call before; comparing the whole vector shows that
    // they are replaced, not added to.
    EXPECT_EQ(upload.pixels, (std::vector<unsigned char>{10, 11, 12, 255}));
    prepareTexturePixels(picture(2, 1, 1), 0, upload);
    EXPECT_EQ(upload.pixels, (std::vector<unsigned char>{10, 11, 11}));
}

TEST(TextureNames, PyramidsAndTheirLowResolutionPicture) {
    EXPECT_TRUE(isTexturePyramidName("terrain.mpf"));
    EXPECT_TRUE(isTexturePyramidName("a.mpf"));
    // A name needs at least one character before the extension, so "a.mpf" above is the shortest
    // that passes. The extension is matched by case.
    EXPECT_FALSE(isTexturePyramidName(".mpf"));
    EXPECT_FALSE(isTexturePyramidName("terrain.MPF"));
    EXPECT_FALSE(isTexturePyramidName(nullptr));
    EXPECT_EQ(lowResTextureName("maps/terrain.mpf"), "maps/terrain.lr.tiff");
    // A picture name given by the caller wins over the derived one.
    EXPECT_EQ(lowResTextureName("terrain.mpf", "overview.jpg"), "overview.jpg");
}

TEST(TextureFilters, MipmappingAndTrilinearSwitches) {
    DispOpenGL display;
    EXPECT_EQ(display.minFilter, static_cast<unsigned>(GL_LINEAR));
    display.setMipMapping(true);
    EXPECT_EQ(display.minFilter, static_cast<unsigned>(GL_LINEAR_MIPMAP_NEAREST));
    EXPECT_TRUE(display.mipMapping);
    display.setTrilinearFiltering(true);
    EXPECT_EQ(display.minFilter, static_cast<unsigned>(GL_LINEAR_MIPMAP_LINEAR));
    // Mipmapping off must take the filter back to one without mipmaps even while trilinear
    // filtering is on.
    display.setMipMapping(false);
    EXPECT_EQ(display.minFilter, static_cast<unsigned>(GL_LINEAR));
    EXPECT_FALSE(display.mipMapping);
    display.setTrilinearFiltering(false);  // without mipmapping the filter stays
    EXPECT_EQ(display.minFilter, static_cast<unsigned>(GL_LINEAR));
    // The opposite order to the steps above: a trilinear choice made while mipmapping is off must
    // be remembered and take effect when mipmapping comes on.
    display.setTrilinearFiltering(true);
    display.setMipMapping(true);
    EXPECT_EQ(display.minFilter, static_cast<unsigned>(GL_LINEAR_MIPMAP_LINEAR));
    // OpenGL has no mipmap modes for magnification, so this filter stays linear through all the
    // switches.
    EXPECT_EQ(display.magFilter, static_cast<unsigned>(GL_LINEAR));
}

TEST(OpenGLVersion, LeadingNumberOfTheVersionText) {
    // Reading stops at the second dot or the first other character: "2.1.2 Mesa 7.0.4" gives 2.1,
    // not the later 7.0. Text without a leading number gives 0.
    const std::pair<const char*, double> cases[] = {{"1.10", 1.1},
                                                    {"2.1.2 Mesa 7.0.4", 2.1},
                                                    {"1.4.0 - Build 8", 1.4},
                                                    {"4.5 (Compatibility Profile) Mesa 22.3.6", 4.5},
                                                    {"3", 3.0},
                                                    {"", 0.0},
                                                    {"Mesa", 0.0},
                                                    {".5", 0.5}};
    for (auto [text, value] : cases) EXPECT_DOUBLE_EQ(parseOpenGLVersion(text), value) << text;
    // glGetString returns null when no context is current, so null has to read as version 0.
    EXPECT_EQ(parseOpenGLVersion(nullptr), 0.0);
}

}  // namespace
