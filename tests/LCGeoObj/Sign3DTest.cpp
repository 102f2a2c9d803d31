// The 3D signs without drawing: their XML element, the picture name kept
// when the picture is missing, measuring with the sign font and settling on
// the terrain.

#include "LCGeoObj/POIDrawable3D.h"
#include "LCGeoObj/ViewHooks.h"
#include "tests/LCGeoObj/GeoTestSupport.h"

using namespace geotest;

namespace {

class Sign3DTest : public GeoTest {
protected:
    // The hook sits in ViewHooks::current(), which outlives the fixture, and the terrain test
    // stores a lambda there that refers to a local variable. Left in place, a later test's terrain
    // query would read a variable that no longer exists.
    void TearDown() override {
        ViewHooks::current().map2DTo3DPoint = nullptr;
        GeoTest::TearDown();
    }
};

// A key string that does not parse fails the test here, so a false result from well-formed keys is
// the refusal of load() itself.
bool loadSign(POIDrawable3D& sign, const QString& keys) {
    XML_File root;
    EXPECT_TRUE(root.openForLoadFromString(QStringLiteral("<Root>") + keys + QStringLiteral("</Root>"),
                                           QStringLiteral("T")));
    return sign.load(root);
}

QString savedSign(const POIDrawable3D& sign) {
    XML_File root;
    root.openForSaveToString(QStringLiteral("T"));
    sign.save(root);
    return closeToText(root);
}

}  // namespace

TEST_F(Sign3DTest, LoadCases) {
    struct Case {
        const char* keys;
        bool ok;
    } cases[] = {
        {"<BorderType>3</BorderType>", false},
        {"<BorderType>2</BorderType>", true},
        {"<Frame>2</Frame>", false},
        {"<ArrowType>3</ArrowType>", true},
        {"<ArrowType>4</ArrowType>", false},
        {"<Orientation>3</Orientation>", true},
        {"<Orientation>4</Orientation>", false},
        {"<Orientation>-1</Orientation>", false},
        {"<MarkerType>3</MarkerType>", true},  // a 2D key, not read here
    };
    // Each case gets a fresh sign, so nothing left by a refused load can influence the next one.
    for (const Case& c : cases) {
        POIDrawable3D sign(nullptr, 1);
        EXPECT_EQ(loadSign(sign, QString::fromLatin1(c.keys)), c.ok) << c.keys;
    }
    POIDrawable3D sign(nullptr, 1);
    EXPECT_FALSE(
        loadSign(sign, QStringLiteral("<Text>Alm</Text><BorderType>7</BorderType><Distance>5</Distance>")));
    EXPECT_EQ(sign.text, "Alm") << "what was read before the bad value stays";

    // Colours are written without alpha and come back opaque.
    POIDrawable3D a(nullptr, 1);
    // Both alphas differ from 1, so reading 1.0 back shows that they were dropped on the way.
    a.borderColor = RGBAColor(0.2f, 0.4f, 0.6f, 0.5f);
    a.frameColor = RGBAColor(0.1f, 0.9f, 0.3f, 0.25f);
    a.arrowType = 3;
    // Orientation 0 is not among the cases above; the successful load of b shows that it is
    // accepted too.
    a.orientation = 0;
    POIDrawable3D b(nullptr, 1);
    XML_File saved;
    ASSERT_TRUE(saved.openForLoadFromString(savedSign(a), QStringLiteral("T")));
    ASSERT_TRUE(b.load(saved));
    EXPECT_FLOAT_EQ(b.borderColor.b, 0.6f);
    EXPECT_FLOAT_EQ(b.borderColor.a, 1.0f);
    EXPECT_FLOAT_EQ(b.frameColor.g, 0.9f);
    EXPECT_FLOAT_EQ(b.frameColor.a, 1.0f);
    EXPECT_EQ(b.arrowType, 3);
    EXPECT_EQ(b.orientation, 0);
}

TEST_F(Sign3DTest, AMissingPictureKeepsItsName) {
    POIDrawable3D sign(nullptr, 0);
    ASSERT_TRUE(loadSign(sign, QStringLiteral("<PicFileName>/kein/bild.png</PicFileName>")));
    EXPECT_EQ(sign.picFileName, "/kein/bild.png");
    // The fallback may change only what is drawn. If it replaced picFileName, saving while the
    // picture is missing would lose the reference for good.
    sign.updateTexture();
    EXPECT_TRUE(sign.picture.showsDefault) << "the default picture stands in for drawing";
    EXPECT_EQ(sign.picFileName, "/kein/bild.png");
    EXPECT_TRUE(savedSign(sign).contains(QStringLiteral("<PicFileName>/kein/bild.png</PicFileName>")));
    releaseSignPicture(sign.picture);
}

TEST_F(Sign3DTest, MeasuresWithTheSignFont) {
    POIDrawable3D wide(nullptr, 1), narrow(nullptr, 1);
    wide.text = "Gipfelkreuz am Hochwald";
    narrow.text = "Alm";
    wide.measureText();
    narrow.measureText();
    // Stops here at width 0, because the ratio below would then say nothing about the font.
    ASSERT_GT(narrow.textWidth, 0.0f) << "no sign font found";
    // The texts have 23 and 3 characters, a ratio of more than 7; the factor 4 leaves room for
    // letters of different widths.
    EXPECT_GT(wide.textWidth, 4.0f * narrow.textWidth);
    // A 128-point font: a line height above 128 and below twice that.
    EXPECT_GT(wide.textHeight, 128.0f);
    EXPECT_LT(wide.textHeight, 256.0f);
    EXPECT_LT(wide.textDesc, 0.0f);
    // The board follows from the measured line: with a text height of 150 and a width of 1000,
    // height is 160, margin is 30 and boardWidth is 1060 times scaleFac.
    EXPECT_FLOAT_EQ(wide.height, wide.textHeight + 10.0f);
    EXPECT_FLOAT_EQ(wide.margin, 0.2f * wide.textHeight);
    EXPECT_FLOAT_EQ(wide.boardWidth, (2.0f * wide.margin + wide.textWidth) * wide.scaleFac);
}

TEST_F(Sign3DTest, SettlesOnTerrainMovedByMoreThanFiveUnits) {
    auto* p = new POI(1, 1);
    gom()->addObject(p);
    p->setPosition2D(P2D(100.0, 200.0));
    double ground = 0.0;
    // The lambda reads ground by reference, so assigning to ground moves the terrain without
    // setting the hook again.
    ViewHooks::current().map2DTo3DPoint = [&ground](const P2D& q) { return P3D(q.x, q.y, ground); };
    POIDrawable3D* sign = p->drawable3D();
    sign->settleOnTerrain();  // onto the stand-in terrain at 0
    const double base = p->position3D().z;
    // The cases lie on both sides of the five-unit threshold, upwards and downwards: 4.0 and -4.9
    // leave the sign where it is, 6.0 and -5.5 move it.
    struct Case {
        double raise;
        bool moves;
    } cases[] = {{4.0, false}, {-4.9, false}, {6.0, true}, {-5.5, true}};
    for (const Case& c : cases) {
        const double before = p->position3D().z;
        ground = base + c.raise;
        // Cleared before the call, so that a true value afterwards can only come from this
        // settling.
        sign->changed = false;
        EXPECT_EQ(sign->settleOnTerrain(), c.moves) << c.raise;
        EXPECT_EQ(sign->changed, c.moves) << c.raise;
        EXPECT_NEAR(p->position3D().z, c.moves ? ground : before, 1e-9) << c.raise;
        // Brings the sign back to base for the next case. After a raise of 6 it stands 6 too high
        // and settles down again; after a raise of 4 it never left.
        ground = base;
        sign->settleOnTerrain();
    }
}
