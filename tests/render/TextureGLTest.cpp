// Textures loaded through a display, with a stand-in picture reader and
// texture factory (the real ones live in the terrain library).
#include <gtest/gtest.h>

#include <GL/gl.h>

#include <map>
#include <string>
#include <vector>

#include "GLTestSupport.h"
#include "render/DispOpenGL.h"
#include "render/DisplayTexture.h"
#include "tests/support/KexCapture.h"

namespace {

// Stands in for a loaded texture. The static count of live instances lets a test see when the
// display deletes one, and the name is held by value because textureName() returns a pointer into
// it.
struct FakeTexture : DisplayTexture {
    explicit FakeTexture(std::string n) : name(std::move(n)) { ++alive; }
    ~FakeTexture() override { --alive; }
    const char* textureName() const override { return name.c_str(); }
    void addReference() override { ++references; }
    void setMinFilter(unsigned int filter) override { minFilter = filter; }
    std::string name;
    // Counts addReference() calls only, so a texture loaded once stays at 0 and a second request
    // for the same name makes it 1.
    int references = 0;
    unsigned minFilter = 0;
    static int alive;
};
int FakeTexture::alive = 0;

// These logs sit at namespace scope because the reader is a plain function and the factory lambdas
// capture nothing. They outlive each test, so SetUp() must clear them.
std::vector<std::string> readNames;
std::vector<TextureUpload> uploads;
std::vector<std::string> pyramids;

// The file name picks the outcome: "missing" anywhere in it gives null, "grey" gives one channel,
// anything else three. With a 2 by 1 picture, that is 2 bytes for grey and 6 for colour, each set
// to 7.
std::unique_ptr<RawImage> fakeReader(const char* name) {
    readNames.push_back(name);
    if (std::string(name).find("missing") != std::string::npos) return nullptr;
    auto image = std::make_unique<RawImage>();
    image->channels = std::string(name).find("grey") != std::string::npos ? 1 : 3;
    image->width = 2;
    image->height = 1;
    image->pixels.assign(static_cast<size_t>(2 * image->channels), 7);
    return image;
}

class TexturesGL : public ::testing::Test {
protected:
    // A failed assertion here makes gtest skip the test body, so no display is used without a
    // working GL target.
    void SetUp() override {
        ASSERT_TRUE(target.ok());
        readNames.clear();
        uploads.clear();
        pyramids.clear();
        setPictureFileReader(&fakeReader);
        DisplayTextureFactory factory;
        factory.uploadImage = [](const TextureUpload& upload) -> DisplayTexture* {
            uploads.push_back(upload);
            return new FakeTexture(upload.name);
        };
        // Calls back into the display while its outer setupTextureFile() is still running, so the
        // overview is stored before the pyramid. The "broken" check must stay ahead of that call,
        // or a failed pyramid would leave an overview behind.
        factory.loadPyramid = [](DispOpenGL& display,
                                 const TexturePyramidRequest& request) -> DisplayTexture* {
            pyramids.push_back(request.name);
            if (request.name.find("broken") != std::string::npos) return nullptr;
            // A pyramid without its own overview gets the default one.
            display.setupTextureFile(lowResTextureName(request.name).c_str(), 0, nullptr);
            return new FakeTexture(request.name);
        };
        setDisplayTextureFactory(factory);
    }
    // The reader and factory are set through free functions and not on a display, so they would
    // otherwise carry over into later tests.
    void TearDown() override {
        setPictureFileReader(nullptr);
        setDisplayTextureFactory({});
    }
    test::GLTarget target{8, 8};
};

TEST_F(TexturesGL, PicturesAreSharedByName) {
    {
        // The inner block destroys the display before the final count of live textures is checked.
        DispOpenGL display;
        DisplayTexture* first = display.setupTextureFile("marker.png", -1, nullptr);
        ASSERT_NE(first, nullptr);
        EXPECT_TRUE(display.texturing);
        EXPECT_TRUE(glIsEnabled(GL_TEXTURE_2D));
        // The mode differs from the first call (0 after -1), yet the same texture comes back
        // without a second read or upload: the name alone decides sharing.
        DisplayTexture* again = display.setupTextureFile("marker.png", 0, nullptr);
        EXPECT_EQ(again, first);
        EXPECT_EQ(static_cast<FakeTexture*>(first)->references, 1);
        EXPECT_EQ(readNames.size(), 1u);
        ASSERT_EQ(uploads.size(), 1u);
        EXPECT_EQ(uploads[0].mode, -1);
        EXPECT_EQ(uploads[0].pixelFormat, static_cast<unsigned>(GL_RGBA));  // any non-zero mode
        EXPECT_EQ(uploads[0].wrapMode, static_cast<unsigned>(GL_CLAMP));
        EXPECT_EQ(uploads[0].textureBorder[0], 1.0f);
        EXPECT_EQ(uploads[0].textureBorder[3], 0.0f);

        // A null name switches texturing off.
        EXPECT_EQ(display.setupTextureFile(nullptr, 0, nullptr), nullptr);
        EXPECT_FALSE(display.texturing);
        EXPECT_FALSE(glIsEnabled(GL_TEXTURE_2D));
        // Switching texturing off does not delete the texture; it lives until the display goes.
        EXPECT_EQ(FakeTexture::alive, 1);
    }
    EXPECT_EQ(FakeTexture::alive, 0);  // the display owns what it loaded
}

TEST_F(TexturesGL, GreyPictureWithModeFifteenBecomesRgba) {
    DispOpenGL display;
    display.setTextureFolder("/data/textures/");
    const float border[4] = {0.5f, 0.5f, 0.5f, 1.0f};
    ASSERT_NE(display.setupTextureFile("grey.png", 15, border), nullptr);
    // The folder is put in front for reading only; the upload keeps the bare name.
    EXPECT_EQ(readNames.back(), "/data/textures/grey.png");
    ASSERT_EQ(uploads.size(), 1u);
    EXPECT_EQ(uploads[0].name, "grey.png");
    EXPECT_EQ(uploads[0].pixelFormat, static_cast<unsigned>(GL_RGBA));
    EXPECT_EQ(uploads[0].bytesPerPixel, 4);
    EXPECT_EQ(uploads[0].borderColour, border);
    // Each grey byte is repeated for red, green and blue and followed by an opaque alpha, so 2
    // pixels of 1 byte become 2 * 4 = 8 bytes.
    EXPECT_EQ(uploads[0].pixels, (std::vector<unsigned char>{7, 7, 7, 255, 7, 7, 7, 255}));
}

TEST_F(TexturesGL, UnreadablePictureIsAWarning) {
    test::KexCapture capture;
    DispOpenGL display;
    EXPECT_EQ(display.setupTextureFile("missing.png", 0, nullptr), nullptr);
    ASSERT_EQ(capture.count(), 1u);
    EXPECT_EQ(capture.last().level, 1);
    EXPECT_EQ(capture.last().where, "DispOpenGL::setupTextureFile");
    EXPECT_EQ(capture.last().message, "file missing.png not found");
    EXPECT_TRUE(display.textures().empty());
}

TEST_F(TexturesGL, PyramidsGetTheirOverviewAndFailuresKeepNothing) {
    DispOpenGL display;
    DisplayTexture* pyramid = display.setupTextureFile("terrain.mpf", 3, nullptr);
    ASSERT_NE(pyramid, nullptr);
    EXPECT_EQ(pyramids, (std::vector<std::string>{"terrain.mpf"}));
    // The only picture read is the overview, whose name comes from swapping ".mpf" for ".lr.tiff";
    // the pyramid itself goes through the factory alone.
    EXPECT_EQ(readNames, (std::vector<std::string>{"terrain.lr.tiff"}));
    ASSERT_EQ(display.textures().size(), 2u);  // the overview, then the pyramid
    EXPECT_STREQ(display.textures()[1]->textureName(), "terrain.mpf");

    EXPECT_EQ(display.setupTextureFile("broken.mpf", 0, nullptr), nullptr);
    EXPECT_EQ(display.textures().size(), 2u);

    // Four characters are no pyramid name: a plain picture.
    ASSERT_NE(display.setupTextureFile(".mpf", 0, nullptr), nullptr);
    // The two entries are "terrain.mpf" and "broken.mpf": failed attempts are logged too, while
    // ".mpf" never reached loadPyramid.
    EXPECT_EQ(pyramids.size(), 2u);
    EXPECT_EQ(readNames.back(), ".mpf");
}

TEST_F(TexturesGL, FilterChangesReachEveryTexture) {
    DispOpenGL display;
    auto* a = static_cast<FakeTexture*>(display.setupTextureFile("a.png", 0, nullptr));
    auto* b = static_cast<FakeTexture*>(display.setupTextureFile("b.mpf", 0, nullptr));
    ASSERT_TRUE(a && b);
    display.setMipMapping(true);
    EXPECT_EQ(a->minFilter, static_cast<unsigned>(GL_LINEAR_MIPMAP_NEAREST));
    display.setTrilinearFiltering(true);
    EXPECT_EQ(b->minFilter, static_cast<unsigned>(GL_LINEAR_MIPMAP_LINEAR));
    // Trilinear filtering is still on here, but without mipmaps the filter falls back to plain
    // GL_LINEAR.
    display.setMipMapping(false);
    EXPECT_EQ(a->minFilter, static_cast<unsigned>(GL_LINEAR));
}

TEST_F(TexturesGL, NoFactoryNoTexture) {
    // Replaces the factory from SetUp() with an empty one while the fake reader stays in place, so
    // "a.png" can still be read. Both the picture and the pyramid route must then return null and
    // report one message each.
    setDisplayTextureFactory({});
    test::KexCapture capture;
    DispOpenGL display;
    EXPECT_EQ(display.setupTextureFile("a.png", 0, nullptr), nullptr);
    EXPECT_EQ(display.setupTextureFile("a.mpf", 0, nullptr), nullptr);
    EXPECT_EQ(capture.count(), 2u);
}

}  // namespace
