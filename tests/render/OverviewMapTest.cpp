// The overview inset: its configuration files, the shown part of the picture
// and the layer choice, the 3D camera marks, the minimise button, the click
// that flies the 2D view, a product switch, and the drawn insets.
#include <gtest/gtest.h>

#include <GL/gl.h>

#include <QDir>
#include <QFile>
#include <QImage>
#include <QPainter>
#include <QSignalSpy>
#include <QWidget>

#include <cmath>

#include "FakeTextureAccess.h"
#include "GLTestSupport.h"
#include "GadgetTestSupport.h"
#include "UtilsLib/LocalSettings.h"
#include "app/ConfigManager.h"
#include "app/Product.h"
#include "coords/CoordManager.h"
#include "render/DispOpenGL.h"
#include "render/gadgets/OverviewMap.h"
#include "tests/support/TestData.h"
#include "tools/demodata/DemoData.h"

namespace {

const QString kFixtures = QString::fromStdString(test::dataPath("render/overview"));

// The coordinate service of the demo area: both models in Gauss-Krueger
// zone 3 without origins. Restored afterwards.
class DemoCoordinates {
public:
    DemoCoordinates() : saved_(*CoordManager::instance()) {
        CoordManager* c = CoordManager::instance();
        c->system2D = c->system3D = csGK;
        c->zone2D = c->zone3D = 3;
        c->origin2D = c->origin3D = P2D(0.0, 0.0);
    }
    ~DemoCoordinates() { *CoordManager::instance() = saved_; }

private:
    CoordManager saved_;
};

// A folder with a fixture (in `sub` when given) and the 512 x 256 picture it
// names: the northern half green, the southern half yellow, the western
// quarter darker.
class OverviewFolder {
public:
    explicit OverviewFolder(const char* fixture, const QString& sub = QString()) {
        test::ensureGLApplication();
        path = QString::fromStdString(dir_.path());
        configFolder = sub.isEmpty() ? path : path + "/" + sub;
        QDir().mkpath(configFolder);
        QFile::copy(kFixtures + "/" + fixture, configFolder + "/" + fixture);
        QImage picture(512, 256, QImage::Format_RGB32);
        QPainter p(&picture);
        p.fillRect(0, 0, 512, 128, QColor(40, 200, 40));
        p.fillRect(0, 128, 512, 128, QColor(230, 220, 40));
        p.fillRect(0, 0, 128, 256, QColor(20, 90, 20));
        p.end();
        picture.save(path + "/wide.png");
    }
    QString path;
    QString configFolder;

private:
    test::TempDir dir_;
};

// An inset read from a fixture whose one picture is loaded through a
// recording texture manager.
struct LoadedInset {
    explicit LoadedInset(const char* fixture, const QString& sub = QString())
        : folder(fixture, sub), installed(&textures) {
        test::ensureGLApplication();
        ok = map.readConfig(folder.configFolder, fixture) && map.layers.size() == 1;
        if (ok) map.loadLayerTexture(map.layers[0]);
    }
    OverviewFolder folder;
    test::FakeTextureAccess textures;
    test::ScopedTextureAccess installed;
    OverviewMap map;
    bool ok = false;
};

void expectBox(const BBox2D& box, double x0, double y0, double x1, double y1) {
    EXPECT_NEAR(box.min.x, x0, 1e-12);
    EXPECT_NEAR(box.min.y, y0, 1e-12);
    EXPECT_NEAR(box.max.x, x1, 1e-12);
    EXPECT_NEAR(box.max.y, y1, 1e-12);
}

TEST(OverviewConfig, NoLayersLoadsAndAMissingFileDoesNot) {
    test::ensureGLApplication();
    OverviewMap map;
    EXPECT_TRUE(map.readConfig(kFixtures, "layers0.xml"));
    EXPECT_TRUE(map.layers.isEmpty());
    EXPECT_EQ(map.coordSystem, csGK);
    EXPECT_EQ(map.width, 100);
    // Defaults of the keys the file leaves out.
    EXPECT_EQ(map.backgroundColor.r, 0.0f);
    EXPECT_EQ(map.backgroundColor.a, 1.0f);
    EXPECT_DOUBLE_EQ(map.texScaleMin, 0.05);
    EXPECT_DOUBLE_EQ(map.borderFactor, 0.5);

    EXPECT_FALSE(map.readConfig(kFixtures, "missing.xml"));
    EXPECT_FALSE(map.readConfig(kFixtures, QString()));
    EXPECT_EQ(map.width, 100);  // unchanged
}

TEST(OverviewConfig, MissingEntriesBecomeDefaultLayersAndExtraEntriesAreIgnored) {
    test::ensureGLApplication();
    OverviewMap map(nullptr);
    map.mode = 1;
    ASSERT_TRUE(map.readConfig(kFixtures, "short.xml"));
    EXPECT_EQ(map.coordSystem, csUTM);
    EXPECT_EQ(map.zone, 32);
    EXPECT_EQ(map.x, -10);  // truncated
    EXPECT_EQ(map.y, 20);
    EXPECT_EQ(map.width, 120);
    ASSERT_EQ(map.layers.size(), 3);
    const OverviewLayer& first = map.layers[0];
    EXPECT_EQ(first.path, kFixtures + "\\north.png");
    expectBox(first.geometry, 1, 2, 3, 4);
    EXPECT_DOUBLE_EQ(first.maxLevel, 0.5);
    EXPECT_DOUBLE_EQ(first.minLevel, 0.1);
    EXPECT_EQ(first.alignment, 2);
    EXPECT_EQ(first.textureKeySuffix, "3D");
    // An unknown alignment keeps the one before; the box is the entry's own.
    EXPECT_EQ(map.layers[1].path, kFixtures + "\\south.png");
    EXPECT_EQ(map.layers[1].alignment, 2);
    EXPECT_GT(map.layers[1].geometry.min.x, map.layers[1].geometry.max.x);  // empty
    EXPECT_DOUBLE_EQ(map.layers[1].maxLevel, 0.0);
    // The missing third entry: no name, empty box.
    EXPECT_EQ(map.layers[2].path, kFixtures + "\\");
    EXPECT_GT(map.layers[2].geometry.min.x, map.layers[2].geometry.max.x);
    EXPECT_EQ(map.layers[2].alignment, 2);
}

TEST(OverviewConfig, FloatZoomIsLimitedAndPicksTheFirstFittingLayer) {
    test::ensureGLApplication();
    DemoCoordinates coordinates;
    OverviewMap map;
    ASSERT_TRUE(map.readConfig(kFixtures, "float.xml"));
    map.setWindowSize(800, 600);
    struct Case {
        BBox2D area;  // the 2D view's visible area
        double texScale;
        int layer;
    };
    // Layers [0, 0.2] and [0.2, 1.0] over 1000 x 1000; texScale is half the
    // area's diagonal in picture widths.
    const Case cases[] = {
        {BBox2D(P2D(500, 500), P2D(520, 500)), 0.05, 0},  // 0.02 wide: 0.01, raised to the limit
        {BBox2D(P2D(100, 300), P2D(500, 300)), 0.2, 0},   // exactly 0.2: the first layer
        {BBox2D(P2D(0, 0), P2D(600, 800)), 0.5, 1},
        {BBox2D(P2D(0, 0), P2D(3000, 4000)), 1.0, 1},  // lowered to the limit
    };
    for (const Case& c : cases) {
        map.slotClippingArea(c.area);
        map.updateView();
        EXPECT_DOUBLE_EQ(map.texScale, c.texScale);
        EXPECT_EQ(map.currentLayer, c.layer);
        // Centred on the area, texScale to each side.
        const double cu = (c.area.min.x + c.area.max.x) / 2000.0, cv = (c.area.min.y + c.area.max.y) / 2000.0;
        expectBox(map.texWindow, cu - c.texScale, cv - c.texScale, cu + c.texScale, cv + c.texScale);
    }
    // Without a visible area: half the picture to each side.
    OverviewMap fresh;
    ASSERT_TRUE(fresh.readConfig(kFixtures, "float.xml"));
    fresh.updateView();
    EXPECT_DOUBLE_EQ(fresh.texScale, 0.5);
}

TEST(OverviewConfig, AWidePictureIsCentredWithBandsInASquareInset) {
    LoadedInset inset("center.xml");
    ASSERT_TRUE(inset.ok);
    OverviewMap& map = inset.map;
    test::FakeTextureAccess& textures = inset.textures;
    const OverviewLayer& layer = map.layers[0];
    EXPECT_EQ(layer.texture, textures.handle);
    EXPECT_EQ(layer.imageWidth, 512);
    EXPECT_EQ(layer.textureHeight, 256);
    EXPECT_DOUBLE_EQ(layer.aspectU, 1.0);
    EXPECT_DOUBLE_EQ(layer.aspectV, 2.0);
    ASSERT_EQ(textures.created.size(), 1u);
    EXPECT_EQ(QString::fromStdString(textures.created[0]), inset.folder.path + "/wide.png");

    // The file's 200 x 100 inset shows the whole picture ...
    map.updateView();
    expectBox(map.texWindow, 0, 0, 1, 1);
    // ... a square one the whole picture with bands above and below.
    map.setGeometry(10, 10, 100, 100);
    map.updateView();
    expectBox(map.texWindow, 0, -0.5, 1, 1.5);
}

TEST(OverviewConfig, APictureOutsideTheOverviewFolderIsNotLoaded) {
    // Its picture "..\wide.png" exists, but beside the overview folder.
    LoadedInset inset("escape.xml", "Overview");
    ASSERT_TRUE(inset.ok);
    EXPECT_EQ(inset.map.layers[0].texture, 0u);
    EXPECT_TRUE(inset.textures.created.empty());
}

TEST(OverviewConfig, TheThreeDInsetFollowsTheCamerasDirection) {
    test::ensureGLApplication();
    DemoCoordinates coordinates;
    OverviewMap map;
    ASSERT_TRUE(map.readConfig(kFixtures, "float.xml"));
    map.mode = 1;
    struct Case {
        double dx, dy, angle;
    };
    for (const Case& c :
         {Case{-1, 1, 135}, Case{1, 0, 360}, Case{0, 1, 90}, Case{1, -1e-9, 360}, Case{0, -1, 270}}) {
        const P3D eye(3505000, 5405000, 800);
        map.slotCameraChanged(Camera(eye, eye + V3D(c.dx, c.dy, -0.2), V3D(0, 0, 1), 30, 30, 640, 480));
        EXPECT_NEAR(map.cameraAngle, c.angle, 1e-6) << c.dx << ", " << c.dy;
    }
    // Through geographic coordinates and back: within a few centimetres.
    EXPECT_NEAR(map.cameraPosition.x, 3505000, 0.05);
    EXPECT_NEAR(map.cameraPosition.y, 5405000, 0.05);
    EXPECT_NEAR(map.viewBox.width(), 8000, 0.01);  // 5 x the eye height to each side
    // The sine of the half opening angle, which the camera keeps in degrees.
    const Camera camera(P3D(0, 0, 0), P3D(0, 1, 0), V3D(0, 0, 1), 30, 30, 640, 480);
    EXPECT_NEAR(map.coneFactor, std::sin(camera.fovX * 3.141592653589793 / 180.0), 1e-9);
    EXPECT_GT(map.coneFactor, 0.0);
}

class OverviewClicks : public ::testing::Test {
protected:
    void SetUp() override {
        test::ensureGLApplication();
        settings = ConfigManager::instance();
        saved2D = settings->getShowOverviewMap2D();
        saved3D = settings->getShowOverviewMap3D();
        savedChanged = settings->isChanged();
        view.resize(800, 600);
        map = new OverviewMap(&view);
        ASSERT_TRUE(map->readConfig(folder.path, "center.xml"));
        map->setWindowSize(800, 600);  // rect (10, 10)-(210, 110); button (196, 96)-(208, 108)
        map->loadLayerTexture(map->layers[0]);
        map->updateView();
    }
    void TearDown() override {
        settings->setShowOverviewMap2D(saved2D);
        settings->setShowOverviewMap3D(saved3D);
        settings->setChanged(savedChanged);
    }
    // A left press at window (x, y), y upwards (the inset flips with height - y).
    bool click(double x, double y) {
        QMouseEvent e = test::mouseAt(QEvent::MouseButtonPress, x, 600 - y, Qt::LeftButton, Qt::LeftButton);
        return map->eventFilter(&view, &e);
    }

    QApplication* app = test::ensureGLApplication();  // before the widget and the picture
    DemoCoordinates coordinates;
    OverviewFolder folder{"center.xml"};
    test::FakeTextureAccess textures;
    test::ScopedTextureAccess installed{&textures};
    ConfigManager* settings = nullptr;
    bool saved2D = true, saved3D = true, savedChanged = false;
    QWidget view;
    OverviewMap* map = nullptr;
};

TEST_F(OverviewClicks, TheMinimiseButtonWritesTheSettingAndMovesTheButton) {
    QSignalSpy updates2D(map, &OverviewMap::sigUpdate2D), updates3D(map, &OverviewMap::sigUpdate3D);
    settings->setShowOverviewMap2D(true);
    settings->setChanged(false);
    EXPECT_TRUE(click(200, 100));
    EXPECT_TRUE(map->minimised);
    EXPECT_FALSE(settings->getShowOverviewMap2D());
    EXPECT_TRUE(settings->isChanged());
    EXPECT_EQ(updates2D.size(), 1);
    EXPECT_EQ(updates3D.size(), 1);
    // Minimised, the button sits at (2, 2) from the bottom left; the old
    // place is plain view again.
    expectBox(map->minimiseButton.rect, 12, 12, 24, 24);
    EXPECT_FALSE(click(200, 100));
    EXPECT_FALSE(click(100, 50));  // the inset is minimised: no fly-to
    EXPECT_TRUE(click(15, 15));
    EXPECT_FALSE(map->minimised);
    EXPECT_TRUE(settings->getShowOverviewMap2D());

    map->mode = 1;
    updates2D.clear();
    updates3D.clear();
    EXPECT_TRUE(click(200, 100));
    EXPECT_FALSE(settings->getShowOverviewMap3D());
    EXPECT_TRUE(settings->getShowOverviewMap2D());
    EXPECT_TRUE(updates2D.isEmpty());
    EXPECT_TRUE(updates3D.isEmpty());
}

TEST_F(OverviewClicks, AClickFliesTheTwoDViewThere) {
    QSignalSpy flights(map, &OverviewMap::sigFlyToCoordiantes), updates(map, &OverviewMap::sigUpdate2D);
    // A quarter across and up the inset: a quarter across 20 km and 10 km.
    EXPECT_TRUE(click(60, 35));
    ASSERT_EQ(flights.size(), 1);
    EXPECT_EQ(flights[0][0].toInt(), 3500000);
    EXPECT_EQ(flights[0][1].toInt(), 5402500);
    EXPECT_EQ(updates.size(), 1);
    EXPECT_FALSE(click(300, 35));  // beside it
    QMouseEvent right = test::mouseAt(QEvent::MouseButtonPress, 60, 565, Qt::RightButton, Qt::RightButton);
    EXPECT_FALSE(map->eventFilter(&view, &right));
    map->mode = 1;  // the 3D inset does not fly
    EXPECT_FALSE(click(60, 35));
    EXPECT_EQ(flights.size(), 1);
}

TEST_F(OverviewClicks, WithAnOriginTheAreaIsShiftedAndTheTargetIsLocal) {
    // The 2D model's local coordinates are the grid's minus the origin.
    CoordManager::instance()->origin2D = P2D(3500000, 5400000);
    map->slotSetPosition(5000, 5000, 0);
    map->slotClippingArea(BBox2D(P2D(0, 0), P2D(5000, 2500)));
    EXPECT_NEAR(map->pointerPosition.x, 3505000, 1e-9);
    expectBox(map->clipBox, 3500000, 5400000, 3505000, 5402500);
    expectBox(map->viewBox, 3500000, 5400000, 3505000, 5402500);
    QSignalSpy flights(map, &OverviewMap::sigFlyToCoordiantes);
    EXPECT_TRUE(click(60, 35));
    ASSERT_EQ(flights.size(), 1);
    EXPECT_EQ(flights[0][0].toInt(), 0);
    EXPECT_EQ(flights[0][1].toInt(), 2500);
    // An empty area stays empty (no rectangle is drawn).
    map->slotClippingArea(BBox2D());
    EXPECT_GT(map->clipBox.min.x, map->clipBox.max.x);
}

TEST(OverviewProduct, ASwitchReplacesTheLayersAndReleasesTheirTextures) {
    test::ensureGLApplication();
    test::TempDir dir;
    const QString previous = QDir::currentPath();
    const QString folder = QString::fromStdString(dir.path()) + "/Demo";
    demo::Options options;
    options.size = 64;
    options.registryFolder = QString::fromStdString(dir.path()) + "/registry";
    QDir().mkpath(options.registryFolder);
    LocalSettings::setFolder(options.registryFolder);
    QString error;
    ASSERT_TRUE(demo::writeProductFiles(folder, options, &error)) << error.toStdString();
    ASSERT_TRUE(demo::writeViewAidFiles(folder, options, &error)) << error.toStdString();
    ASSERT_TRUE(QDir::setCurrent(folder));
    Product product;
    ASSERT_TRUE(product.init()) << Product::lastError().toStdString();
    Product::setCurrent(&product);

    test::FakeTextureAccess textures;
    test::ScopedTextureAccess installed(&textures);
    test::LockRecorder locks;
    {
        OverviewMap map;
        ASSERT_TRUE(map.loadProduct(1));
        ASSERT_EQ(map.layers.size(), 1);
        EXPECT_EQ(map.layers[0].path, folder + "\\Overview\\overview.png");
        EXPECT_EQ(map.layers[0].alignment, 2);
        EXPECT_EQ(map.x, 10);
        map.loadLayerTexture(map.layers[0]);
        EXPECT_EQ(map.layers[0].aspectV, 2.0);
        EXPECT_EQ(locks.locks[textures.handle], 1);
        EXPECT_EQ(textures.created.size(), 1u);

        map.currentLayer = 0;
        map.slotSwitchProduct();  // rereads: the layers are replaced, not appended
        EXPECT_EQ(map.layers.size(), 1);
        EXPECT_EQ(map.layers[0].texture, 0u);
        EXPECT_EQ(locks.released, std::vector<unsigned int>{textures.handle});

        Product::setCurrent(nullptr);  // no product: no layers of the old one stay
        map.slotSwitchProduct();
        EXPECT_TRUE(map.layers.isEmpty());
    }
    QDir::setCurrent(previous);
    LocalSettings::setFolder(QString());
}

// ------------------------------------------------------------------ drawn

class OverviewGL : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(target.ok());
        display.setBackgroundColour(0.0f, 0.0f, 0.0f);
        display.setCamera(Camera(P3D(0, 0, 10), P3D(0, 0, 0), V3D(0, 1, 0), 30, 30, 320, 240));
        display.addDrawable(&drawable, 120);
    }
    void TearDown() override { display.removeDrawable(&drawable); }

    DemoCoordinates coordinates;
    test::GLTarget target{320, 240};
    test::FileTextureAccess textures;
    test::ScopedTextureAccess installed{&textures};
    DispOpenGL display;
    GadgetDrawable drawable;
};

TEST_F(OverviewGL, NoLayersDrawNothing) {
    OverviewMap map;
    ASSERT_TRUE(map.readConfig(kFixtures, "layers0.xml"));
    drawable.addGadget(&map);
    display.display();
    const QImage picture = target.image();
    for (int y = 0; y < picture.height(); ++y)
        for (int x = 0; x < picture.width(); ++x)
            ASSERT_EQ(picture.pixel(x, y), qRgb(0, 0, 0)) << x << ", " << y;
}

TEST_F(OverviewGL, TheInsetsShowThePictureTheBackgroundAndTheMarks) {
    OverviewFolder folder("center.xml");
    OverviewMap square, inset;
    ASSERT_TRUE(square.readConfig(folder.path, "center.xml"));
    ASSERT_TRUE(inset.readConfig(folder.path, "center.xml"));
    square.setGeometry(10, -10, 100, 100);  // top left, square: bands above and below
    inset.setGeometry(-10, 10, 200, 100);   // bottom right, the file's size
    drawable.addGadget(&square);
    drawable.addGadget(&inset);
    // The pointer at the middle of the picture, the visible area its
    // south-east quarter reaching out of the picture.
    inset.slotSetPosition(3505000, 5405000, 0);
    inset.slotClippingArea(BBox2D(P2D(3505000, 5400000), P2D(3520000, 5405000)));
    display.display();
    const QImage picture = target.image();

    // Square inset (10..110 x 130..230 upwards): the band above the picture
    // shows the background colour itself, not the picture's edge smeared out.
    // The picture takes v 0..1 of -0.5..1.5, i.e. y 155..205.
    auto near = [](QRgb p, int r, int g, int b) {
        return std::abs(qRed(p) - r) <= 1 && std::abs(qGreen(p) - g) <= 1 && std::abs(qBlue(p) - b) <= 1;
    };
    const QRgb band = picture.pixel(60, 240 - 225);
    EXPECT_TRUE(near(band, 64, 128, 191)) << qRed(band) << " " << qGreen(band) << " " << qBlue(band);
    EXPECT_TRUE(near(picture.pixel(60, 240 - 140), 64, 128, 191));  // the band below
    EXPECT_TRUE(near(picture.pixel(60, 240 - 165), 230, 220, 40));  // southern half of the picture
    EXPECT_TRUE(near(picture.pixel(60, 240 - 195), 40, 200, 40));   // northern half
    EXPECT_TRUE(near(picture.pixel(20, 240 - 195), 20, 90, 20));    // western quarter

    // Second inset (110..310 x 10..110): the pointer square in blue at the middle.
    EXPECT_EQ(picture.pixel(210, 240 - 60), qRgb(0, 0, 255));
    EXPECT_TRUE(test::matchesReference(picture, "overview_2d.png", 24));
}

TEST_F(OverviewGL, TheThreeDInsetFollowsTheCamera) {
    OverviewFolder folder("center.xml");
    OverviewMap map;
    ASSERT_TRUE(map.readConfig(folder.path, "center.xml"));
    map.mode = 1;
    map.layers[0].alignment = 2;  // following the camera
    map.setGeometry(10, 10, 160, 160);
    drawable.addGadget(&map);
    const P3D eye(3502500, 5403000, 400);
    map.slotCameraChanged(Camera(eye, eye + V3D(-1, 1, -0.3), V3D(0, 0, 1), 30, 30, 640, 480));
    display.display();
    EXPECT_NEAR(map.texScale, std::hypot(4000.0 / 20000.0, 4000.0 / 10000.0) * 0.5, 1e-9);
    const P2D mark = map.toWindow(eye.x, eye.y);
    EXPECT_NEAR(mark.x, 90.0, 0.01);  // the inset's centre
    EXPECT_NEAR(mark.y, 90.0, 0.01);
    EXPECT_TRUE(test::matchesReference(target.image(), "overview_3d.png", 24));
}

}  // namespace
