// Backgrounds and screen sprites, checked by hand and against reference
// pictures.
#include <gtest/gtest.h>

#include <GL/gl.h>

#include "GLTestSupport.h"
#include "render/DispOpenGL.h"
#include "render/Simple2D.h"

namespace {

::testing::AssertionResult near(QRgb pixel, int r, int g, int b, int tolerance = 3) {
    if (std::abs(qRed(pixel) - r) <= tolerance && std::abs(qGreen(pixel) - g) <= tolerance &&
        std::abs(qBlue(pixel) - b) <= tolerance)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure()
           << "(" << qRed(pixel) << ", " << qGreen(pixel) << ", " << qBlue(pixel) << ") instead of (" << r
           << ", " << g << ", " << b << ")";
}

class SpritesGL : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(target.ok());
        display.setCamera(Camera(P3D(0, 0, 10), P3D(0, 0, 0), V3D(0, 1, 0), 30, 30, 64, 48));
    }
    test::GLTarget target{64, 48};
    DispOpenGL display;
};

TEST_F(SpritesGL, GradientBackground) {
    BackgroundGouraud sky(RGBAColor(1, 0, 0), RGBAColor(0, 1, 0), RGBAColor(0, 0, 1), RGBAColor(1, 1, 1),
                          0.25f);
    display.addDrawable(&sky, 0);
    display.display();
    const QImage image = target.image();
    EXPECT_TRUE(near(image.pixel(0, 47), 255, 0, 0, 6));     // bottom left
    EXPECT_TRUE(near(image.pixel(63, 47), 0, 255, 0, 6));    // bottom right
    EXPECT_TRUE(near(image.pixel(63, 0), 0, 0, 255, 6));     // top right
    EXPECT_TRUE(near(image.pixel(0, 0), 255, 255, 255, 6));  // top left
    // The lower band (12 rows) changes only from left to right.
    EXPECT_EQ(image.pixel(32, 47), image.pixel(32, 37));
    EXPECT_TRUE(near(image.pixel(32, 40), 127, 127, 0, 5));
    EXPECT_TRUE(test::matchesReference(image, "background.png", 3));

    // A split outside 0..1 becomes 0 when the list is rebuilt: one vertical
    // gradient from the bottom colours to the top colours.
    sky.split = 1.5f;
    sky.releaseGL();
    EXPECT_EQ(sky.displayList, 0u);
    display.display();
    EXPECT_NE(sky.displayList, 0u);
    EXPECT_EQ(sky.split, 0.0f);
    const QImage upper = target.image();
    EXPECT_TRUE(near(upper.pixel(0, 24), 255, 127, 127, 8));  // half way from red to white

    sky.setColours(RGBAColor(0, 0, 0), RGBAColor(1, 1, 1), 0.5f);
    EXPECT_EQ(sky.displayList, 0u);
    display.display();
    const QImage grey = target.image();
    EXPECT_TRUE(near(grey.pixel(0, 47), 0, 0, 0, 2));
    EXPECT_TRUE(near(grey.pixel(63, 12), 127, 127, 127, 8));
}

std::unique_ptr<RawImage> makeImage(int channels, int width, int height, std::vector<unsigned char> pixels) {
    auto image = std::make_unique<RawImage>();
    image->channels = channels;
    image->width = width;
    image->height = height;
    image->pixels = std::move(pixels);
    return image;
}

TEST_F(SpritesGL, SpritesArePlacedInWindowPixels) {
    auto* sprites = new Simple2DDraw;  // the display only references it
    std::unique_ptr<Simple2DDraw> owner(sprites);
    auto* wide = new Simple2D;
    wide->setImage(makeImage(3, 2, 1, {255, 0, 0, 0, 255, 0}));
    EXPECT_EQ(wide->halfWidth, 0.5f);
    EXPECT_EQ(wide->halfHeight, 0.25f);
    wide->x = 20;
    wide->y = 30;
    wide->scaleX = wide->scaleY = 32;
    auto* grey = new Simple2D;  // one channel, odd width
    grey->setImage(makeImage(1, 3, 1, {128, 128, 128}));
    grey->x = 50;
    grey->y = 12;
    grey->scaleX = grey->scaleY = 12;
    grey->angle = 45.0f;
    auto* hidden = new Simple2D;
    hidden->setImage(makeImage(3, 1, 2, {0, 0, 255, 0, 0, 255}));
    EXPECT_EQ(hidden->halfWidth, 0.25f);
    hidden->visible = false;
    for (Simple2D* s : {wide, grey, hidden}) sprites->sprites.append(s);
    display.addDrawable(sprites, 120);
    display.display();
    const QImage image = target.image();

    EXPECT_EQ(hidden->pending(), nullptr);  // made into a texture, not drawn
    EXPECT_NE(hidden->textureId, 0u);
    // Window y 30 is image row 17; the sprite spans 32 x 16 pixels, its
    // two texels centred a quarter of the way in from either side.
    EXPECT_TRUE(near(image.pixel(12, 17), 255, 0, 0, 10));
    EXPECT_TRUE(near(image.pixel(28, 17), 0, 255, 0, 10));
    EXPECT_TRUE(near(image.pixel(20, 5), 0, 0, 0, 0));
    EXPECT_TRUE(near(image.pixel(50, 35), 128, 128, 128, 2));
    EXPECT_TRUE(test::matchesReference(image, "sprites.png", 3));
    display.removeDrawable(sprites);
}

}  // namespace
