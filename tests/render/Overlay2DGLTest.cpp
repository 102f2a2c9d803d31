// The 2D view's overlays together over the demo area (Gauss-Krueger zone
// 3, shown in Gauss-Krueger): grid, scale bar, rubber band and position
// marker, on screen, in tiles of a print, and against a reference picture.
#include <gtest/gtest.h>

#include <GL/gl.h>

#include <QPainter>

#include <cmath>

#include "GLTestSupport.h"
#include "app/ConfigManager.h"
#include "coords/CoordManager.h"
#include "render/Camera.h"
#include "render/DispOpenGL.h"
#include "render/DisplayTexture.h"
#include "render/RawImage.h"
#include "render/TrAction.h"
#include "render/overlay/CoordGrid.h"
#include "render/overlay/Overlay2DDraw.h"
#include "render/overlay/Rubberband.h"
#include "render/overlay/ScaleInfo.h"
#include "render/search/SearchMarkManager.h"
#include "tests/support/TestData.h"
#include "tools/demodata/DemoData.h"

namespace {

constexpr double kTan30 = 0.57735026918962576;

// An area being extended after its last point.
class AreaEditor : public LineEditState {
public:
    bool hasPath() const override { return true; }
    int pathDrawType() const override { return 6; }
    int pointCount() const override { return 3; }
    bool point2D(int index, P2D& p) const override {
        static const P2D points[] = {{2500, 3500}, {4200, 6200}, {6100, 4100}};
        if (index < 0 || index > 2) return false;
        p = points[index];
        return true;
    }
    int selectedPoint() const override { return 2; }
    bool addAtBegin() const override { return false; }
    bool addAtEnd() const override { return false; }
    bool addBeforeCurrent() const override { return false; }
    bool addAfterCurrent() const override { return true; }
};

// A white picture texture for a marker image.
class WhiteTexture : public DisplayTexture {
public:
    explicit WhiteTexture(std::string n) : name(std::move(n)) {}
    ~WhiteTexture() override {
        if (id) glDeleteTextures(1, &id);
    }
    const char* textureName() const override { return name.c_str(); }
    void addReference() override {}
    void setMinFilter(unsigned int) override {}
    bool bind(int) override {
        if (!id) {
            const unsigned char white[4 * 4 * 4] = {
                255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255,
                255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255,
                255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255,
                255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255};
            glGenTextures(1, &id);
            glBindTexture(GL_TEXTURE_2D, id);
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
            glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, 4, 4, 0, GL_RGBA, GL_UNSIGNED_BYTE, white);
        }
        glBindTexture(GL_TEXTURE_2D, id);
        return true;
    }
    std::string name;
    GLuint id = 0;
};

class Overlay2DGL : public ::testing::Test {
protected:
    void SetUp() override {
        savedCoords = *CoordManager::instance();
        ConfigManager* cfg = ConfigManager::instance();
        saved = {cfg->getMap2DGrid(), cfg->getMap2DMassstab(), cfg->getMap2DShowRubberBand() ? 1 : 0};
        savedColour = cfg->getGridColor();
        cfg->setMap2DGrid(1);
        cfg->setMap2DMassstab(1);
        cfg->setMap2DShowRubberBand(true);
        cfg->setGridColor(QColor(255, 0, 0));
        CoordManager* cm = CoordManager::instance();
        cm->system2D = csGK;
        cm->zone2D = demo::kGKZone;
        cm->origin2D = P2D(demo::kAreaWest, demo::kAreaSouth);
        cm->setDisplaySystem(csGK, 0);
        // The terrain's box: the demo area.
        CoordGrid::setExtentSource([] {
            BBox3D box;
            box.min = P3D(demo::kAreaWest, demo::kAreaSouth, 0);
            box.max = P3D(demo::kAreaEast, demo::kAreaNorth, 800);
            return box;
        });
        Rubberband::setLineEditState(&editor);
    }
    void TearDown() override {
        ConfigManager* cfg = ConfigManager::instance();
        cfg->setMap2DGrid(saved[0]);
        cfg->setMap2DMassstab(saved[1]);
        cfg->setMap2DShowRubberBand(saved[2] != 0);
        cfg->setGridColor(savedColour);
        *CoordManager::instance() = savedCoords;
        CoordGrid::setExtentSource({});
        Rubberband::setLineEditState(nullptr);
        setDisplayTextureFactory({});
        setPictureFileReader(nullptr);
    }

    // Every picture file the display loads is a white texture.
    static void useWhitePictures() {
        DisplayTextureFactory factory;
        factory.uploadImage = [](const TextureUpload& upload) -> DisplayTexture* {
            return new WhiteTexture(upload.name);
        };
        setDisplayTextureFactory(factory);
        setPictureFileReader([](const char*) {
            auto image = std::make_unique<RawImage>();
            image->channels = 3;
            image->width = image->height = 2;
            image->pixels.assign(12, 255);
            return image;
        });
    }

    // The 2D view over the demo area: 8 km across 640 pixels.
    static Camera viewCamera(int width, int height, double pixel = 12.5) {
        return Camera(P3D(5000, 5000, pixel * height / (2.0 * kTan30)), P3D(5000, 5000, 0), V3D(0, 1, 0), 30,
                      30, width, height);
    }

    // The 2D view's set-up of its overlays on a display.
    struct View {
        explicit View(DispManager& display) : overlay(&grid, &bar) {
            grid.setCamera(&display.camera);
            bar.setCamera(&display.camera);
            band.color1 = RGBAColor(1, 1, 1, 1);
            band.color2 = RGBAColor(0, 0, 0, 1);
            band.lineWidth = 3.0f;
            band.pointerX = 7400;
            band.pointerY = 6900;
            overlay.setMarkerVisible(true);
            overlay.setMarkerPosition(3000, 7000);
            display.setBackgroundColour(0.82f, 0.86f, 0.78f);
            display.addDrawable(&overlay, 120);
            display.addDrawable(&band, 120);
        }
        CoordGrid grid;
        ScaleInfo bar;
        Overlay2DDraw overlay;
        Rubberband band;
    };

    QImage renderFull(int width, int height, bool searchMarks = false) {
        test::GLTarget target(width, height);
        if (!target.ok()) return {};
        DispOpenGL display;
        display.setCamera(viewCamera(width, height));
        View view(display);
        SearchMarkManager* marks = SearchMarkManager::instance();
        if (searchMarks) display.addDrawable(marks->drawable2D(), 110);
        display.display();
        QImage image = target.image();
        if (searchMarks) display.removeDrawable(marks->drawable2D());
        marks->placeDesign.release();
        marks->addressDesign.release();
        view.overlay.releaseGL();
        return image;
    }

    AreaEditor editor;
    CoordManager savedCoords;
    std::array<int, 3> saved{};
    QColor savedColour;
};

TEST_F(Overlay2DGL, DemoAreaMatchesTheReference) {
    // Two search results with the demo data's icons: a place and an address.
    test::TempDir dir;
    QString error;
    ASSERT_TRUE(demo::writeSearchIcons(QString::fromStdString(dir.path()), demo::Options(), &error))
        << error.toStdString();
    SearchMarkManager* marks = SearchMarkManager::instance();
    marks->placeDesign.icon = dir.path() + "/" + demo::kSearchIconFolder + "/suchmarke.png";
    marks->addressDesign.icon = dir.path() + "/" + demo::kSearchIconFolder + "/house.png";
    const CoordManager* cm = CoordManager::instance();
    auto result = [&](const char* name, double x, double y) {
        marks::SearchResultV6 r;
        r.name = name;
        const P2D geo = cm->convert2DToGeo(x, y, true);
        r.longitude = geo.x;
        r.latitude = geo.y;
        return r;
    };
    marks->addPlaceMark(result("Hochwald", 6500, 3300));
    marks->addAddressMark(result("Sattelweg 3", 1800, 6000));
    const QImage image = renderFull(640, 400, true);
    marks->clearPlaceMarks();
    marks->clearAddressMarks();
    ASSERT_FALSE(image.isNull());
    EXPECT_TRUE(test::matchesReference(image, "overlay2d_demo.png", 8));
    // Grid lines every kilometre, 80 pixels apart: easting 3505000 is the
    // view's centre column 320, northing 5405000 its centre row 200.
    // (A line on a pixel border lights the pixel left of or below it.)
    EXPECT_EQ(image.pixel(319, 60), qRgb(255, 0, 0));
    EXPECT_EQ(image.pixel(399, 60), qRgb(255, 0, 0));
    EXPECT_EQ(image.pixel(600, 200), qRgb(255, 0, 0));
    // The built-in marker: a black cross, 200 of 255 opaque, at (3000, 7000):
    // column 320 - 160, row 200 - 160.
    const QRgb cross = image.pixel(160, 40);
    EXPECT_LT(qGreen(cross), 60);
    EXPECT_EQ(image.pixel(150, 50), qRgb(209, 219, 199));  // between its arms
}

TEST_F(Overlay2DGL, HighlightedMarkerImageIsTintedRed) {
    useWhitePictures();

    test::GLTarget target(200, 200);
    ASSERT_TRUE(target.ok());
    DispOpenGL display;
    display.setCamera(viewCamera(200, 200));
    ConfigManager::instance()->setMap2DGrid(0);
    ConfigManager::instance()->setMap2DMassstab(0);
    View view(display);
    view.overlay.setMarkerPosition(5000, 5000);
    view.overlay.setMarkerImage("marker.png");
    view.overlay.markerHighlighted = true;
    display.removeDrawable(&view.band);
    display.display();
    EXPECT_EQ(target.image().pixel(100, 100), qRgb(255, 0, 0));
    view.overlay.markerHighlighted = false;
    display.display();
    EXPECT_EQ(target.image().pixel(100, 100), qRgb(255, 255, 255));
    // Half size tan(3 degrees) * eye height = 113.5 m = 9.1 pixels.
    EXPECT_EQ(target.image().pixel(100 + 7, 100), qRgb(255, 255, 255));
    EXPECT_EQ(target.image().pixel(100 + 11, 100), qRgb(209, 219, 199));
}

TEST_F(Overlay2DGL, CameraSymbolStandsWhereThe3DCameraIs) {
    useWhitePictures();
    CoordManager* cm = CoordManager::instance();
    cm->system3D = csGK;
    cm->zone3D = demo::kGKZone;
    cm->origin3D = cm->origin2D;
    ConfigManager::instance()->setMap2DGrid(0);
    ConfigManager::instance()->setMap2DMassstab(0);

    test::GLTarget target(200, 200);
    ASSERT_TRUE(target.ok());
    DispOpenGL display;
    display.setCamera(viewCamera(200, 200));
    View view(display);
    display.removeDrawable(&view.band);
    view.overlay.setMarkerVisible(false);
    view.overlay.setOverlayImage("camera.png");
    // The 3D camera 500 m east of the view's centre, looking north-east.
    Camera camera3D(P3D(5500, 5000, 900), P3D(6500, 6000, 0), V3D(0, 0, 1), 30, 30, 720, 576);
    const Camera* shown = nullptr;
    Overlay2DDraw::setCamera3DSource([&] { return shown; });
    // 500 m are 40 pixels east of the centre; the symbol's half size is 9.1
    // pixels. It has no colour of its own (it takes the one left current).
    display.display();
    EXPECT_EQ(target.image().pixel(140, 100), qRgb(209, 219, 199)) << "no 3D view: no symbol";
    shown = &camera3D;
    display.display();
    EXPECT_NE(target.image().pixel(140, 100), qRgb(209, 219, 199));
    EXPECT_EQ(target.image().pixel(100, 100), qRgb(209, 219, 199));
    view.overlay.cameraSymbolVisible = false;
    display.display();
    EXPECT_EQ(target.image().pixel(140, 100), qRgb(209, 219, 199));
    Overlay2DDraw::setCamera3DSource({});
}

TEST_F(Overlay2DGL, TiledPrintKeepsTheFullPicturesScale) {
    const int width = 640, height = 400;
    const QImage full = renderFull(width, height);
    ASSERT_FALSE(full.isNull());

    // The window (320 x 200, 25 m a pixel) shows the same ground as the
    // full picture; the print takes 2 x 2 tiles of the window's size.
    test::GLTarget target(320, 200);
    ASSERT_TRUE(target.ok());
    DispOpenGL display;
    display.setCamera(viewCamera(320, 200, 25.0));
    View view(display);
    QImage picture(width, height, QImage::Format_RGB32);
    picture.fill(Qt::black);
    {
        QPainter painter(&picture);
        auto* action = new OffscreenAction2D;
        ASSERT_TRUE(action->init(&display, &painter, width, height, 0, 0, nullptr));
        action->renderTarget = &target.target();
        display.addAction(action);
        display.display();
        display.removeAction(action);
        delete action;
    }
    view.overlay.releaseGL();
    // The print shows the ground at 640 x 400 like the full rendering: grid,
    // bar and texts agree but for a few pixels at the tile seams.
    int different = 0;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            if (test::maxChannelDifference(picture.copy(x, y, 1, 1), full.copy(x, y, 1, 1)) > 8) ++different;
    EXPECT_LT(different, width * height / 200) << different;
    EXPECT_EQ(picture.pixel(399, 60), qRgb(255, 0, 0));
}

}  // namespace
