// The 2D drawing of lines, areas and signs in a GL context: the demo project
// over the demo map against a reference picture, and what draws leave in the
// signs (pick boxes, fade levels, compiled labels, labels without a font).
#include <gtest/gtest.h>

#include <GL/gl.h>

#include <QDir>
#include <QUndoStack>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "LCGeoObj/GeoObjectManager.h"
#include "LCGeoObj/POI.h"
#include "LCGeoObj/POIDraw.h"
#include "LCGeoObj/Path.h"
#include "LCGeoObj/ProjectManager.h"
#include "LCGeoObj/SignPicture.h"
#include "UtilsLib/QtUndoStack.h"
#include "UtilsLib/SharedException.h"
#include "app/Product.h"
#include "coords/CoordManager.h"
#include "render/DispOpenGL.h"
#include "render/fonts/GlttFont.h"
#include "terrain/texture/TextureManager.h"
#include "tests/render/GLTestSupport.h"
#include "tests/support/TempHome.h"
#include "tests/support/TestData.h"
#include "tools/demodata/DemoData.h"

namespace {

// One home, application and undo stack for the program.
class GeoGLEnvironment : public ::testing::Environment {
public:
    void SetUp() override {
        home_ = std::make_unique<test::TempHome>();
        test::ensureGLApplication();
        stackParent_ = std::make_unique<QObject>();
        QtUndoStack::instance(stackParent_.get());
    }
    void TearDown() override {
        GeoObjectManager::instance()->clear();
        stackParent_.reset();
    }

private:
    std::unique_ptr<test::TempHome> home_;
    std::unique_ptr<QObject> stackParent_;
};

[[maybe_unused]] ::testing::Environment* const env =
    ::testing::AddGlobalTestEnvironment(new GeoGLEnvironment);

// A camera looking straight down on (x, y) from eye height e; half opening
// angles of 30 degrees.
Camera downOn(double x, double y, double e, int size) {
    return Camera(P3D(x, y, e), P3D(x, y, 0.0), V3D(0, 1, 0), 30, 30, size, size);
}

void useDemoArea() {
    CoordManager* cm = CoordManager::instance();
    cm->reset();
    cm->system2D = cm->system3D = csGK;
    cm->zone2D = cm->zone3D = demo::kGKZone;
    cm->origin2D = cm->origin3D = P2D(demo::kAreaWest, demo::kAreaSouth);
}

// ------------------------------------------------------------------- signs

class SignGL : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(target.ok());
        useDemoArea();
        display.setCamera(downOn(0.0, 0.0, 1500.0, 256));
        display.setBackgroundColour(1, 1, 1);
        GeoObjectManager::instance()->highlightRunning = false;
    }
    void TearDown() override {
        GeoObjectManager::instance()->highlightRunning = false;
        setSignPictureFolder(std::string());
    }
    // A point of the 2D kind at the 2D-model origin, its sign in the display
    // and fully faded in.
    std::unique_ptr<POI> pointOf(int type) {
        auto poi = std::make_unique<POI>(type, 2);
        poi->setPosition2D(P2D(0.0, 0.0));
        geo::addToDisplay(&display, poi->drawable2D());
        poi->drawable2D()->fadeLevel = 1.0;
        return poi;
    }
    test::GLTarget target{256, 256};
    DispOpenGL display;
};

TEST_F(SignGL, PictureSignSizeFollowsTheEyeHeight) {
    std::unique_ptr<POI> poi = pointOf(0);
    POIDrawable2D* sign = poi->drawable2D();
    sign->setScaleFac(1.0);
    sign->loadPicture(test::dataPath("LCGeoObj/sign-200x100.jpg"));
    display.display();
    // E = 1500: s = 100, the picture 200 x 100, its pick box 1.15 times that.
    EXPECT_NEAR(sign->hitBox.width(), 230.0, 1e-6);
    EXPECT_NEAR(sign->hitBox.height(), 115.0, 1e-6);
    EXPECT_NEAR(sign->hitBox.min.x + sign->hitBox.max.x, 0.0, 1e-6);
    // The centre of the picture is sky: blue above red.
    const QImage image = target.image();
    const QRgb centre = image.pixel(128, 128);
    EXPECT_GT(qBlue(centre), qRed(centre) + 40);

    // Zooming out keeps the size on screen: twice the eye height, twice the box.
    display.camera.EyePos.z = 3000.0;
    display.display();
    EXPECT_NEAR(sign->hitBox.width(), 460.0, 1e-6);
}

TEST_F(SignGL, FadingTakesTenDrawsEachWay) {
    std::unique_ptr<POI> poi = pointOf(2);
    POIDrawable2D* sign = poi->drawable2D();
    sign->fadeOut = true;
    for (int i = 0; i < 10; ++i) display.display();
    EXPECT_EQ(sign->fadeLevel, 0.0);
    GeoObjectManager::instance()->redraw2D = false;
    display.display();
    EXPECT_EQ(sign->fadeLevel, 0.0);
    EXPECT_FALSE(GeoObjectManager::instance()->redraw2D);

    sign->fadeOut = false;
    for (int i = 0; i < 10; ++i) display.display();
    EXPECT_EQ(sign->fadeLevel, 1.0);
    GeoObjectManager::instance()->redraw2D = false;
    display.display();
    EXPECT_FALSE(GeoObjectManager::instance()->redraw2D);
    // A sign without type draws nothing and keeps its pick box.
    const BBox2D box = sign->hitBox;
    sign->setDrawType(5);
    sign->fadeOut = true;
    display.display();
    EXPECT_EQ(sign->fadeLevel, 1.0);
    EXPECT_EQ(sign->hitBox.min, box.min);
}

TEST_F(SignGL, LabelsCompileOnlyWhenTheirLookChanges) {
    POIDrawable2D::resetSharedFont();
    std::unique_ptr<POI> poi = pointOf(3);
    POIDrawable2D* sign = poi->drawable2D();
    sign->setText("Hochwald");
    sign->setScaleFac(1.0);
    auto* strategy = dynamic_cast<AnnotationDraw2D*>(sign->strategy());
    ASSERT_NE(strategy, nullptr);
    display.display();
    display.display();
    EXPECT_EQ(strategy->compileCount, 1);
    ASSERT_NE(POIDrawable2D::sharedFont(), nullptr);
    EXPECT_GT(sign->textWidth(), 128.0f);
    EXPECT_GT(sign->textHeight, 0.0f);
    // The label's background spans (W + 40) by (H + 50) map units at scale 1,
    // the pick box 20 more each way.
    EXPECT_NEAR(sign->hitBox.width(), sign->textWidth() + 60.0, 1e-3);
    EXPECT_NEAR(sign->hitBox.height(), sign->textHeight + 60.0, 1e-3);

    sign->setTextColor(RGBAColor(0, 0, 1));
    display.display();
    EXPECT_EQ(strategy->compileCount, 2);
    // While a highlight of another object runs, every frame compiles.
    GeoObjectManager::instance()->highlightRunning = true;
    display.display();
    display.display();
    EXPECT_EQ(strategy->compileCount, 4);
    GeoObjectManager::instance()->highlightRunning = false;

    // An empty text measures 128 wide and the font's height.
    sign->setText("");
    display.display();
    EXPECT_EQ(sign->textWidth(), 128.0f);
    EXPECT_EQ(sign->textHeight, static_cast<float>(POIDrawable2D::sharedFont()->height()));
}

TEST_F(SignGL, MissingFontDrawsLabelsWithoutText) {
    POIDrawable2D::resetSharedFont();
    EXPECT_THROW(POIDrawable2D::setFontFile("/kein/schriftsatz.ttf"), SharedException);
    std::unique_ptr<POI> poi = pointOf(3);
    POIDrawable2D* sign = poi->drawable2D();
    sign->setText("Hochwald");
    sign->setScaleFac(2.0);
    sign->setFrameColor(RGBAColor(0, 0.5f, 0));
    sign->setBackAlpha(1.0);
    testing::internal::CaptureStderr();
    EXPECT_NO_THROW(display.display());
    sign->setChanged(true);
    EXPECT_NO_THROW(display.display());
    const std::string reports = testing::internal::GetCapturedStderr();
    // Told once, with the reason.
    const std::string told = "Sign text not drawn: No font created for sign text";
    EXPECT_NE(reports.find(told), std::string::npos) << reports;
    EXPECT_EQ(reports.find(told), reports.rfind(told)) << reports;
    // The background is drawn (at 128 x 32 font units, scale 2) and picked.
    EXPECT_NEAR(sign->hitBox.width(), (128.0 + 60.0) * 2.0, 1e-3);
    const QImage image = target.image();
    const QRgb label = image.pixel(128 + 10, 128 - 5);
    EXPECT_EQ(qGreen(label), 128) << std::hex << label;
    EXPECT_EQ(qRed(label), 0);
    POIDrawable2D::resetSharedFont();
}

// ------------------------------------------------------------------- lines

// 1000 above the origin with half angles of 10 degrees: 1.378 map units a
// pixel, point radius 1000 / 60 = 12.1 pixels, half width 1000 / 90.
class LineGL : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(target.ok());
        useDemoArea();
        display.setCamera(Camera(P3D(0, 0, 1000), P3D(0, 0, 0), V3D(0, 1, 0), 10, 10, 256, 256));
        display.setBackgroundColour(0, 0, 1);
    }
    std::unique_ptr<Path> lineThrough(const std::vector<P2D>& points) {
        auto path = std::make_unique<Path>(Path::kLine);
        for (const P2D& p : points) {
            PathPoint q;
            q.set2DPosition(p.x, p.y);
            path->addPoint(q, true);
        }
        path->drawable2D()->pathColor = RGBAColor(1, 0, 0);
        path->drawable2D()->pointColor = RGBAColor(1, 1, 0);
        geo::addToDisplay(&display, path->drawable2D());
        return path;
    }
    test::GLTarget target{256, 256};
    DispOpenGL display;
};

TEST_F(LineGL, SelectedSinglePointShowsItsRingedCircle) {
    std::unique_ptr<Path> line = lineThrough({P2D(0, 0)});
    line->setSelected(true);
    display.display();
    const QImage image = target.image();
    EXPECT_EQ(image.pixel(128, 128), qRgb(255, 255, 0));       // the point's circle
    EXPECT_EQ(image.pixel(128 + 14, 128), qRgb(255, 255, 255));  // its ring, radius to 1.4 radius
    EXPECT_EQ(image.pixel(128 + 20, 128), qRgb(0, 0, 255));      // beyond it
}

TEST_F(LineGL, BridgesApartDrawSeparateDashes) {
    // Points every 25 units from -150 to 150; bridges over points 1-3 and 7-9.
    std::vector<P2D> points;
    for (int i = 0; i <= 12; ++i) points.emplace_back(-150.0 + 25.0 * i, 0.0);
    std::unique_ptr<Path> line = lineThrough(points);
    const int modes[] = {0, 3, 1, 4, 0, 0, 0, 3, 1, 4, 0, 0, 0};
    for (int i = 0; i <= 12; ++i) line->point(i)->setBridgeMode(modes[i]);
    display.display();
    const QImage image = target.image();
    const double unitsPerPixel = 2.0 * 1000.0 * std::tan(10.0 * M_PI / 180.0) / 256.0;
    auto blackBetween = [&](double x0, double x1) {
        int count = 0;
        for (int col = int(128 + x0 / unitsPerPixel) + 2; col < int(128 + x1 / unitsPerPixel) - 2; ++col)
            for (int row = 126; row <= 129; ++row)
                if (qRed(image.pixel(col, row)) < 80 && qGreen(image.pixel(col, row)) < 80) ++count;
        return count;
    };
    EXPECT_GT(blackBetween(-125.0, -75.0), 10);  // dashes on the first bridge
    EXPECT_GT(blackBetween(25.0, 75.0), 10);     // and on the second
    EXPECT_EQ(blackBetween(-75.0, 25.0), 0);     // none between them
    // The band itself is the path colour.
    EXPECT_EQ(image.pixel(128 + 20, 128 + 5), qRgb(255, 0, 0));
}

// --------------------------------------------------- the demo project in 2D

// The demo map under the objects: its overview picture over the demo area.
class DemoMap : public DrawableObject {
public:
    explicit DemoMap(const std::string& overview) {
        texture_ = CTextureManager::instance()->createTextureFromFile(overview);
    }
    void draw() override {
        if (!texture_ || !CTextureManager::instance()->bindTexture(texture_, 0)) return;
        glEnable(GL_TEXTURE_2D);
        glDisable(GL_LIGHTING);
        glColor3f(1.0f, 1.0f, 1.0f);
        const double side = demo::kAreaEast - demo::kAreaWest;
        glBegin(GL_QUADS);
        glTexCoord2d(0, 1);
        glVertex3d(0, 0, -1);
        glTexCoord2d(1, 1);
        glVertex3d(side, 0, -1);
        glTexCoord2d(1, 0);
        glVertex3d(side, side, -1);
        glTexCoord2d(0, 0);
        glVertex3d(0, side, -1);
        glEnd();
        glDisable(GL_TEXTURE_2D);
    }
    bool ok() const { return bool(texture_); }

private:
    TextureHandle texture_;
};

TEST(DemoProject2D, MatchesItsReferencePicture) {
    test::TempDir data;
    const QString folder = QString::fromStdString(data.path());
    demo::Options options;
    options.size = 512;
    options.registryFolder = folder + QStringLiteral("/registry");
    QString error;
    ASSERT_TRUE(demo::writeProductFiles(folder, options, &error)) << error.toStdString();
    ASSERT_TRUE(demo::writeTerrainFiles(folder, options, &error)) << error.toStdString();
    ASSERT_TRUE(demo::writeGeoObjects(folder, options, &error)) << error.toStdString();
    ASSERT_TRUE(demo::writeDefaultSignPicture(folder, options, &error)) << error.toStdString();
    Product product;
    ASSERT_TRUE(
        product.readProductXml(folder + QLatin1Char('/') + QLatin1String(demo::kProductArchive), true));
    Product* const previous = Product::current();
    Product::setCurrent(&product);
    setSignPictureFolder(data.path());
    useDemoArea();

    test::GLTarget target(512, 512);
    ASSERT_TRUE(target.ok());
    DispOpenGL display;
    // The whole area: 5500 / tan 30 above its centre.
    display.setCamera(downOn(5000.0, 5000.0, 9526.0, 512));
    display.setBackgroundColour(1, 1, 1);
    DemoMap map(data.file("Map2D/demo.lr.tiff"));
    ASSERT_TRUE(map.ok());
    display.addDrawable(&map, 1);

    GeoObjectManager* gom = GeoObjectManager::instance();
    gom->clear();
    gom->setDisplay2D(&display);
    ASSERT_TRUE(ProjectManager::instance()->readProject(
        folder + QLatin1Char('/') + QLatin1String(demo::kDemoProject), false));
    for (LCGeoObject* o : gom->allObjects()) {
        o->removeDrawables();
        o->addDrawables(&display, nullptr);
    }
    // The tour selected with its start and the bridge's first point marked.
    auto* tour = dynamic_cast<Path*>(gom->findObjectByName(QStringLiteral("Rundtour Hochwald")));
    ASSERT_NE(tour, nullptr);
    tour->setSelected(true);
    tour->setSelectedPoint(10, false);

    // Ten frames fade the signs in.
    for (int i = 0; i < 10; ++i) display.display();
    const QImage image = target.image();
    EXPECT_TRUE(test::matchesReference(image, "../LCGeoObj/demo-2d.png", 48));

    gom->clear();
    gom->setDisplay2D(nullptr);
    setSignPictureFolder(std::string());
    Product::setCurrent(previous);
}

}  // namespace
