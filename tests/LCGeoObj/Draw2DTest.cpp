// Measures, hit tests and picture loading of the 2D drawing of lines, areas
// and signs, without a GL context. The drawing itself is tested in
// tests/LCGeoObj/gl.
#include "tests/LCGeoObj/GeoTestSupport.h"

#include "LCGeoObj/POIDraw.h"
#include "LCGeoObj/PathDrawable2D.h"
#include "LCGeoObj/SignPicture.h"
#include "render/DispOpenGL.h"
#include "terrain/texture/TextureManager.h"

#include <QFile>

#include <memory>
#include <vector>

using namespace geotest;

namespace {

class Draw2DTest : public GeoTest {
protected:
    void SetUp() override {
        GeoTest::SetUp();
        // Eye height 5000: the line hit tolerance is 100.
        display.camera.EyePos = P3D(0.0, 0.0, 5000.0);
    }
    // A path of the kind through the points, drawn in the display.
    std::unique_ptr<Path> pathOf(int kind, const std::vector<P2D>& points) {
        auto path = std::make_unique<Path>(kind);
        for (const P2D& p : points) path->addPoint(pointAt(p.x, p.y), true);
        geo::addToDisplay(&display, path->drawable2D());
        return path;
    }
    DispOpenGL display;
};

TEST_F(Draw2DTest, SignMeasures) {
    // A 200 x 100 picture at eye height 1500, scale factor 1: s = 100.
    double hw = 0.0, hh = 0.0;
    PicSignDraw2D::halfSizes(1500.0, 1.0, 0.5, hw, hh);
    EXPECT_DOUBLE_EQ(hw, 100.0);
    EXPECT_DOUBLE_EQ(hh, 50.0);
    const BBox2D pick = PicSignDraw2D::pickBox(P2D(10.0, 20.0), hw, hh);
    EXPECT_NEAR(pick.width(), 230.0, 1e-9);
    EXPECT_NEAR(pick.height(), 115.0, 1e-9);
    // Upright 100 x 200: the height is the longer side.
    PicSignDraw2D::halfSizes(1500.0, 1.0, 2.0, hw, hh);
    EXPECT_DOUBLE_EQ(hw, 50.0);
    EXPECT_DOUBLE_EQ(hh, 100.0);

    // Markers: s = E / 40; the plus is selected at 1.85 s, picked at 1.6 s.
    const double s = TextSignDraw2D::halfSide(1600.0, 2.0);
    EXPECT_DOUBLE_EQ(s, 80.0);
    EXPECT_DOUBLE_EQ(MarkerDraw2D::selectionFactor(1) * s, 148.0);
    EXPECT_DOUBLE_EQ(MarkerDraw2D::selectionFactor(0) * s, 100.0);
    EXPECT_NEAR(MarkerDraw2D::pickBox(P2D(0.0, 0.0), s).width(), 256.0, 1e-9);

    // Annotation of text width 300 and height 120: the background spans
    // (W + 40) k by (H + 50) k, the pick box (W + 60) k by (H + 60) k.
    struct Case {
        double k, width, height, pickWidth, pickHeight;
    };
    for (const Case& c : {Case{1.0, 340.0, 170.0, 360.0, 180.0}, Case{0.5, 170.0, 85.0, 180.0, 90.0}}) {
        const BBox2D back = AnnotationDraw2D::background(P2D(1000.0, 1000.0), 300.0, 120.0, c.k);
        EXPECT_NEAR(back.width(), c.width, 1e-9) << c.k;
        EXPECT_NEAR(back.height(), c.height, 1e-9) << c.k;
        EXPECT_NEAR(back.min.x, 1000.0 - 20.0 * c.k, 1e-9) << c.k;
        const BBox2D hit = AnnotationDraw2D::pickBox(P2D(1000.0, 1000.0), 300.0, 120.0, c.k);
        EXPECT_NEAR(hit.width(), c.pickWidth, 1e-9) << c.k;
        EXPECT_NEAR(hit.height(), c.pickHeight, 1e-9) << c.k;
    }
}

TEST_F(Draw2DTest, SignOpacity) {
    // Text points draw a back alpha outside 0..1 opaque, also while fading.
    struct Case {
        double backAlpha;
        bool dimmed;
        double fade, expected;
    };
    const Case cases[] = {{1.7, false, 1.0, 1.0}, {-0.2, false, 1.0, 1.0}, {-0.2, false, 0.5, 0.75},
                          {1.7, true, 1.0, 0.7},  {0.6, false, 0.0, 0.3},  {0.6, true, 0.0, 0.42}};
    for (const Case& c : cases)
        EXPECT_NEAR(POIDraw2D::opacity(TextSignDraw2D::clampedAlpha(c.backAlpha), c.dimmed, c.fade),
                    c.expected, 1e-12)
            << c.backAlpha << " " << c.dimmed << " " << c.fade;
}

TEST_F(Draw2DTest, KilometreTicksAndTheirFading) {
    struct Case {
        double eye, alpha;
    };
    for (const Case& c : {Case{5000.0, 1.0}, Case{10000.0, 1.0}, Case{15000.0, 0.5}, Case{20001.0, 0.0}})
        EXPECT_DOUBLE_EQ(PathDrawable2D::distanceTickAlpha(c.eye), c.alpha) << c.eye;

    // 2500 east, 1000 north, a repeated point, 2000 north: ticks at 1, 2,
    // 3, 4 and 5 km of length.
    const std::vector<P2D> line = {P2D(0, 0), P2D(2500, 0), P2D(2500, 1000), P2D(2500, 1000),
                                   P2D(2500, 3000)};
    std::vector<P2D> at;
    std::vector<V2D> along;
    PathDrawable2D::forEachKilometre(line, [&](const P2D& q, const V2D& d) {
        at.push_back(q);
        along.push_back(d);
    });
    const std::vector<P2D> expected = {P2D(1000, 0), P2D(2000, 0), P2D(2500, 500), P2D(2500, 1500),
                                       P2D(2500, 2500)};
    EXPECT_EQ(at, expected);
    EXPECT_EQ(along[1], V2D(1, 0));
    EXPECT_EQ(along[2], V2D(0, 1));

    // The point marks stop growing linearly beyond a radius of 8000.
    EXPECT_NEAR(PathDrawable2D::markSize(6500.0), 0.5 * 0.7 * 6500.0, 1e-9);
    EXPECT_NEAR(PathDrawable2D::markSize(10000.0), 0.3846 * 0.7 * 10000.0, 1e-9);
}

TEST_F(Draw2DTest, BandLeavesOutWhatNoPixelShows) {
    // A bend of 0.1 goes within a tolerance of 0.5 and stays within 0.05;
    // repeated points never make a segment.
    const std::vector<P2D> bend = {P2D(0, 0), P2D(1, 0.1), P2D(2, 0), P2D(2, 0), P2D(2, 5)};
    EXPECT_EQ(PathDrawable2D::bandPoints(bend, 0.5), (std::vector<int>{0, 2, 4}));
    EXPECT_EQ(PathDrawable2D::bandPoints(bend, 0.05), (std::vector<int>{0, 1, 2, 4}));
    EXPECT_EQ(PathDrawable2D::bandPoints(bend, 0.0), (std::vector<int>{0, 1, 2, 4}));
    // A straight run of 1000 points keeps its ends and the ends of the runs
    // of 256 it is simplified in.
    std::vector<P2D> straight;
    for (int i = 0; i < 1000; ++i) straight.emplace_back(3.0 * i, 2.0 * i);
    EXPECT_EQ(PathDrawable2D::bandPoints(straight, 0.1), (std::vector<int>{0, 256, 512, 768, 999}));
    EXPECT_EQ(PathDrawable2D::bandPoints({P2D(1, 1), P2D(1, 1)}, 0.1), (std::vector<int>{0}));
}

TEST_F(Draw2DTest, LineHitsFollowTheEyeHeight) {
    // A line of one point has no segment: never hit, not even on its point.
    std::unique_ptr<Path> single = pathOf(Path::kLine, {P2D(1000, 1000)});
    EXPECT_FALSE(single->drawable2D()->isHit(1000.0, 1000.0, 0.0));

    std::unique_ptr<Path> line = pathOf(Path::kLine, {P2D(0, 0), P2D(2000, 0)});
    PathDrawable2D* d = line->drawable2D();
    EXPECT_TRUE(d->isHit(1000.0, 99.0, 0.0));
    EXPECT_FALSE(d->isHit(1000.0, 101.0, 0.0));
    display.camera.EyePos.z = 10000.0;  // tolerance 200
    EXPECT_TRUE(d->isHit(1000.0, 150.0, 0.0));
    // Without a display nothing is hit.
    geo::removeFromDisplay(d);
    EXPECT_FALSE(d->isHit(1000.0, 0.0, 0.0));
}

TEST_F(Draw2DTest, AreaHitsInsideWhereverTheOriginLies) {
    struct Case {
        std::vector<P2D> area;
        P2D at;
        bool hit;
    };
    const std::vector<P2D> aroundOrigin = {P2D(-1000, -1000), P2D(1000, -1000), P2D(1000, 1000),
                                           P2D(-1000, 1000)};
    const std::vector<P2D> apart = {P2D(2000, 2000), P2D(6000, 2000), P2D(4000, 5000)};
    const Case cases[] = {
        {aroundOrigin, P2D(500, 300), true},     // inside, origin inside too
        {aroundOrigin, P2D(0, 0), true},         // on the origin
        {aroundOrigin, P2D(3000, 200), false},   // outside
        {aroundOrigin, P2D(1050, 0), true},      // near the edge (tolerance 100)
        {aroundOrigin, P2D(-1000, 1080), true},  // near the closing edge
        {apart, P2D(4000, 3000), true},         {apart, P2D(4000, 6000), false},
        {apart, P2D(1000, 5000), false},  // level with the apex, outside
    };
    for (const Case& c : cases) {
        std::unique_ptr<Path> area = pathOf(Path::kArea, c.area);
        EXPECT_EQ(area->drawable2D()->isHit(c.at.x, c.at.y, 0.0), c.hit) << c.at.x << ", " << c.at.y;
    }
    // Rays through vertices count once: a diamond round (5000, 5000).
    const std::vector<P2D> diamond = {P2D(5000, 4000), P2D(6000, 5000), P2D(5000, 6000), P2D(4000, 5000)};
    EXPECT_TRUE(PathDrawable2D::ringContains(diamond, P2D(5000, 5000)));
    EXPECT_FALSE(PathDrawable2D::ringContains(diamond, P2D(3000, 5000)));
    EXPECT_FALSE(PathDrawable2D::ringContains(diamond, P2D(7000, 5000)));
    EXPECT_FALSE(PathDrawable2D::ringContains(diamond, P2D(3000, 6000)));
}

TEST_F(Draw2DTest, RoutingSquaresAreHitFirstAndMarked) {
    std::unique_ptr<Path> route = pathOf(Path::kRouting, {P2D(0, 0), P2D(2000, 0)});
    RoutingPathPoint r;
    r.symbolBox = BBox2D(P2D(4000, 4000), P2D(4200, 4200));
    route->addRoutingPoint(r);
    EXPECT_TRUE(route->drawable2D()->isHit(4100.0, 4100.0, 0.0));
    EXPECT_TRUE(route->routingPoint(0).symbolHit);
    EXPECT_FALSE(route->drawable2D()->isHit(4300.0, 4100.0, 0.0));
}

TEST_F(Draw2DTest, SignHitIgnoresHeight) {
    POIDrawable2D sign(nullptr, 2);
    sign.setHitBox(BBox2D(P2D(0, 0), P2D(100, 50)));
    EXPECT_TRUE(sign.isHit(50.0, 25.0, 0.0));
    EXPECT_TRUE(sign.isHit(50.0, 25.0, -7000.0));
    EXPECT_FALSE(sign.isHit(101.0, 25.0, 0.0));
    EXPECT_FALSE(sign.isHit(50.0, -1.0, 3.0));
}

class SignPictureTest : public GeoTest {
protected:
    void TearDown() override {
        setSignPictureFolder(std::string());
        GeoTest::TearDown();
    }
    test::TempDir folder;
};

TEST_F(SignPictureTest, PicturesBecomeTexturesOfTheirChannels) {
    setSignPictureFolder(folder.path());
    SignPicture jpeg;
    ASSERT_TRUE(loadSignPicture(jpeg, test::dataPath("LCGeoObj/sign-200x100.jpg"), "_2D"));
    EXPECT_FALSE(jpeg.showsDefault);
    EXPECT_EQ(jpeg.width, 200);
    EXPECT_EQ(jpeg.height, 100);
    EXPECT_DOUBLE_EQ(jpeg.aspect, 0.5);
    EXPECT_EQ(CTextureManager::instance()->getPixelFormat(TextureHandle(jpeg.textureHandle)), 1u);  // RGB

    // The image files report PNG pictures as RGB (their regions are read
    // without alpha), so an RGBA PNG loads as an RGB texture.
    SignPicture png;
    ASSERT_TRUE(loadSignPicture(png, test::dataPath("LCGeoObj/sign-rgba.png"), "_2D"));
    EXPECT_EQ(png.width, 64);
    EXPECT_DOUBLE_EQ(png.aspect, 1.0);

    // Signs with the same picture share its texture.
    SignPicture again;
    ASSERT_TRUE(loadSignPicture(again, test::dataPath("LCGeoObj/sign-200x100.jpg"), "_2D"));
    EXPECT_EQ(again.textureHandle, jpeg.textureHandle);
    releaseSignPicture(again);
    EXPECT_TRUE(CTextureManager::instance()->isTextureLocked(TextureHandle(jpeg.textureHandle)));
    releaseSignPicture(jpeg);
    releaseSignPicture(png);
    EXPECT_EQ(jpeg.textureHandle, 0u);
}

TEST_F(SignPictureTest, MissingPictureShowsTheDefaultAndKeepsItsName) {
    setSignPictureFolder(folder.path());
    POIDrawable2D sign(nullptr, 0);
    sign.loadPicture("/kein/bild.jpg");
    // Without the default picture the sign has no texture.
    sign.updateTexture();
    EXPECT_TRUE(sign.picture.showsDefault);
    EXPECT_EQ(sign.picture.textureHandle, 0u);

    // With it (".\default.jpg" in the installation folder, any letter case)
    // the default stands in, while the sign keeps the user's name.
    ASSERT_TRUE(QFile::copy(QString::fromStdString(test::dataPath("LCGeoObj/sign-200x100.jpg")),
                            QString::fromStdString(folder.file("Default.JPG"))));
    EXPECT_EQ(signPicturePath(kDefaultSignPicture), folder.file("Default.JPG"));
    POIDrawable2D other(nullptr, 0);
    other.loadPicture("/kein/bild.jpg");
    other.updateTexture();
    EXPECT_TRUE(other.picture.showsDefault);
    EXPECT_NE(other.picture.textureHandle, 0u);
    EXPECT_DOUBLE_EQ(other.pictureAspect, 0.5);
    EXPECT_EQ(other.picFileName(), "/kein/bild.jpg");
    XML_File root;
    ASSERT_TRUE(root.openForSaveToString(QStringLiteral("T")));
    XML_File element = root.addElement(QStringLiteral("POIDrawable2D"));
    other.save(element);
    EXPECT_NE(closeToText(root).indexOf(QStringLiteral("<PicFileName>/kein/bild.jpg</PicFileName>")), -1);
}

}  // namespace
