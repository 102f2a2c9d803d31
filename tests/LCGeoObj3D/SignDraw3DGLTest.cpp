// 3D text signs drawn orthographically at one unit per pixel: which way the
// boards face, which display lists each property change recompiles, signs
// outside the model, and boards without text when the font is missing.

#include "LCGeoObj/POI.h"
#include "LCGeoObj/POIDrawable3D.h"
#include "UtilsLib/SharedException.h"
#include "render/DispOpenGL.h"
#include "render/fonts/FontLocator.h"
#include "tests/LCGeoObj3D/Draw3DSupport.h"

#include <GL/gl.h>

#include <array>

using namespace draw3d;

namespace {

// Farther apart than the default tolerance of 40 in at least one channel: yellow and orange differ
// by 102 in green, and the clear colour's blue of about 77 keeps it from counting as black.
const QRgb kYellow = qRgb(255, 255, 0);
const QRgb kBlack = qRgb(0, 0, 0);
const QRgb kOrange = qRgb(255, 153, 0);

// Looks at the point 150 up the z axis with z as up, so an eye right above or below it would give
// gluLookAt no usable view.
Camera cameraAt(const P3D& eye) { return Camera(eye, P3D(0.0, 0.0, 150.0), V3D(0, 0, 1), 45, 45, 400, 400); }

// Each test gets a new sign, so its compile counts start at zero. target is declared first and
// therefore outlives display and poi.
class SignDraw3DTest : public Draw3DTest {
protected:
    void SetUp() override {
        Draw3DTest::SetUp();
        poi = std::make_unique<POI>(1, 1);
        sign = poi->drawable3D();
        poi->setPosition3D(0.0, 0.0, 0.0);
        poi->setText(1, QStringLiteral("Test"));
        sign->distance = 100.0f;
        sign->scaleFac = 0.5f;
        sign->arrowType = 1;
        sign->orientation = 1;
        sign->borderType = 0;
        sign->frame = 1;
        sign->frameColor = RGBAColor(1, 1, 0, 1);
        sign->textColor = RGBAColor(0, 0, 0, 1);
        sign->arrowColor = RGBAColor(0, 1, 0, 1);
        sign->backAlpha = 1.0;
        sign->outsideModel = false;
        sign->dispManager = &display;
    }
    void TearDown() override {
        // Freed while the target's GL context still exists. sign points into poi and must not be
        // used after the reset.
        sign->deleteLists();
        sign->dispManager = nullptr;
        poi.reset();
        Draw3DTest::TearDown();
    }
    // Draws the sign seen from `eye` and returns the picture.
    QImage drawFrom(const P3D& eye) {
        // display, which the sign reaches through dispManager, and the GL matrices get the same
        // camera; otherwise a board that faces the eye could be turned for another view.
        display.camera = cameraAt(eye);
        setView(display.camera, 200.0, 400);
        sign->draw();
        return target.image();
    }
    // Running totals per list since the sign was made; index 1 is the pole with its arrow.
    std::array<int, 5> compiles() const {
        return {sign->listCompiles[0], sign->listCompiles[1], sign->listCompiles[2], sign->listCompiles[3],
                sign->listCompiles[4]};
    }

    test::GLTarget target{400, 400};
    DispOpenGL display;
    std::unique_ptr<POI> poi;
    POIDrawable3D* sign = nullptr;
};

const P3D kFromEast(1000.0, 0.0, 150.0);
const P3D kFromSouth(0.0, -1000.0, 150.0);

}  // namespace

// Views are measured against the first one: for a board of 8000 pixels, more than 7200 count as
// facing and fewer than 400 as edge-on. The floor of 5000 keeps these ratios from resting on a few
// stray pixels.
TEST_F(SignDraw3DTest, OrientationsTurnTheBoard) {
    ASSERT_TRUE(target.ok());
    // Facing the camera: the board shows from the east and from the south.
    const int board = countColour(drawFrom(kFromEast), kYellow);
    EXPECT_GT(board, 5000);
    EXPECT_GT(countColour(drawFrom(kFromSouth), kYellow), board * 9 / 10);
    // Fixed: in the world x-z plane, read from the south, edge-on from the east.
    poi->setOrientation3D(0);
    EXPECT_GT(countColour(drawFrom(kFromSouth), kYellow), board * 9 / 10);
    EXPECT_LT(countColour(drawFrom(kFromEast), kYellow), board / 20);
}

TEST_F(SignDraw3DTest, PropertyChangesRecompileTheirLists) {
    ASSERT_TRUE(target.ok());
    sign->selected = true;
    drawFrom(kFromEast);
    EXPECT_EQ(compiles(), (std::array<int, 5>{1, 1, 1, 1, 1}));
    EXPECT_GT(countColour(target.image(), kOrange), 100) << "selection frame";
    drawFrom(kFromSouth);
    EXPECT_EQ(compiles(), (std::array<int, 5>{1, 1, 1, 1, 1})) << "a camera move recompiles nothing";

    // Counts add up through the test: each expected array is the one before, plus one where a list
    // is rebuilt. The new values differ from those of SetUp, such as distance 120 against 100.
    poi->setText(1, QStringLiteral("Neuer Text"));
    drawFrom(kFromEast);
    EXPECT_EQ(compiles(), (std::array<int, 5>{2, 1, 2, 2, 2})) << "text: all but the pole";
    poi->setBorderColor(1, RGBAColor(1, 0, 0, 1));
    drawFrom(kFromEast);
    EXPECT_EQ(compiles(), (std::array<int, 5>{3, 1, 3, 3, 3})) << "border colour: all but the pole";
    poi->setArrowColor(RGBAColor(0, 0, 1, 1));
    drawFrom(kFromEast);
    EXPECT_EQ(compiles(), (std::array<int, 5>{3, 2, 3, 3, 3})) << "arrow colour: the pole only";
    poi->setArrowType(2);
    drawFrom(kFromEast);
    EXPECT_EQ(compiles(), (std::array<int, 5>{3, 3, 3, 3, 3})) << "arrow type: the pole only";
    poi->setDistance(1, 120.0);
    drawFrom(kFromEast);
    EXPECT_EQ(compiles(), (std::array<int, 5>{4, 4, 4, 4, 4})) << "distance: every list";
    poi->setScaleFactor(1, 0.4);
    drawFrom(kFromEast);
    EXPECT_EQ(compiles(), (std::array<int, 5>{5, 5, 5, 5, 5})) << "scale factor: every list";
}

TEST_F(SignDraw3DTest, OutsideTheModelOnlyScreenFixedSignsDraw) {
    ASSERT_TRUE(target.ok());
    sign->outsideModel = true;
    EXPECT_EQ(countColour(drawFrom(kFromEast), kYellow), 0);
    EXPECT_EQ(compiles(), (std::array<int, 5>{0, 0, 0, 0, 0}));
    poi->setOrientation3D(2);
    // Set again after the orientation change, so the draw below surely starts with the flag on.
    sign->outsideModel = true;
    EXPECT_GT(countColour(drawFrom(kFromEast), kYellow), 1000) << "fixed to the screen in front of the eye";
}

TEST_F(SignDraw3DTest, AMissingFontDrawsBoardsWithoutText) {
    ASSERT_TRUE(target.ok());
    const QImage withText = drawFrom(kFromEast);
    ASSERT_GT(countColour(withText, kBlack, 10), 200) << "the text";
    // The font file is shared by the signs, so its name is kept for the restore at the end. The
    // failing call still takes the old font away, which is why the next draws have no text.
    const std::string font = POIDrawable3D::fontFileName();
    EXPECT_THROW(POIDrawable3D::setFontFile("/kein/font.ttf"), SharedException);
    testing::internal::CaptureStderr();
    const QImage without = drawFrom(kFromEast);
    drawFrom(kFromEast);
    const std::string errors = testing::internal::GetCapturedStderr();
    EXPECT_EQ(countColour(without, kBlack, 10), 0);
    EXPECT_GT(countColour(without, kYellow), countColour(withText, kYellow) / 2) << "the board is drawn";
    // find equals rfind for a single report but also for none, when both give npos; the next check
    // rules that out.
    EXPECT_EQ(errors.find("No face set for sign text"), errors.rfind("No face set for sign text"))
        << "reported once: " << errors;
    EXPECT_NE(errors.find("No face set for sign text"), std::string::npos) << errors;
    POIDrawable3D::setFontFile(font.empty() ? locateFontFile() : font);
    EXPECT_GT(countColour(drawFrom(kFromEast), kBlack, 10), 200) << "a new font file: text again";
}

TEST_F(SignDraw3DTest, ListsOfADeletedSignGoAtTheNextDraw) {
    ASSERT_TRUE(target.ok());
    // GL may hand out a freed list number again. If this sign first compiled in the last draw, it
    // could take the deleted sign's number and glIsList would still be true.
    drawFrom(kFromEast);  // the fixture's sign has its lists: no new ones below
    auto other = std::make_unique<POI>(1, 1);
    other->setPosition3D(0.0, 0.0, 0.0);
    other->drawable3D()->outsideModel = false;
    other->drawable3D()->draw();
    const int list = other->drawable3D()->displayLists[4];
    ASSERT_GT(list, 0);
    EXPECT_TRUE(glIsList(static_cast<GLuint>(list)));
    other.reset();  // no context needed to delete it
    EXPECT_TRUE(glIsList(static_cast<GLuint>(list))) << "kept until a draw";
    drawFrom(kFromEast);
    EXPECT_FALSE(glIsList(static_cast<GLuint>(list)));
}
