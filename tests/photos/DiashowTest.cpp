// The slide-show engine without a GL context: a display that only records its
// queues, picture points with pictures made by Qt, the engine's signals.
#include "photos/Diashow.h"

#include <QImage>
#include <QSignalSpy>

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

#include "LCGeoObj/POI.h"
#include "LCGeoObj/POIDrawable2D.h"
#include "render/DispManager.h"
#include "render/RenderQueue.h"
#include "tests/support/TestData.h"

namespace {

// A display that draws nothing: the engine's queues are read back.
class RecordingDisplay : public DispManager {
public:
    // The camera stands at (500, 400, 1000) and looks straight down on the map plane with y up.
    // The tests count on this: distances to a point are measured from (500, 400), and pixel sizes
    // come from the 1024 x 768 resolution.
    RecordingDisplay() {
        Camera cam;
        cam.setResolution(1024, 768);
        cam.setEyePOIUp(P3D(500, 400, 1000), P3D(500, 400, 0), V3D(0, 1, 0));
        setCamera(cam);
    }
    // Compares addresses, so the very object must be queued. A key without a group counts as not
    // queued, and queuedCount() gives 0 for it.
    bool inQueue(const DrawableObject* d, int key) const {
        RenderQueueGroup* g = queueGroup(key);
        if (!g) return false;
        for (DrawableObject* x : g->drawables())
            if (x == d) return true;
        return false;
    }
    int queuedCount(int key) const {
        RenderQueueGroup* g = queueGroup(key);
        return g ? int(g->drawables().size()) : 0;
    }
    void setAmbientLight(const RGBAColor&) override {}
    RGBAColor ambientLight() const override { return {}; }
    void setTwoSidedLighting(bool) override {}
    bool twoSidedLighting() const override { return false; }
    void setLocalViewer(bool) override {}
    bool localViewer() const override { return false; }
    void setSeparateSpecular(bool) override {}
    bool separateSpecular() const override { return false; }
    DisplayTexture* setupTextureFile(const char*, int, const float*) override { return nullptr; }
    void flush() override {}
    void setMipMapping(bool) override {}
    void setTrilinearFiltering(bool) override {}
    std::unique_ptr<RawImage> getImage() override { return nullptr; }
    std::unique_ptr<RawImage> getSubImage(int, int, int, int) override { return nullptr; }
    void display() override {}
    DrawableObject* pick(double, double) override { return nullptr; }
    P3D worldPointAtCursor() override { return {}; }

protected:
    void resetPassState() override {}
    void setupProjection(int) override {}
    void applyLighting(const RenderMode&) override {}
    void applyFog() override {}
    void applyTexturing(const RenderMode&) override {}
    void processSelection(int) override {}
};

// Picture points around the camera of the recording display, each with a
// sign 115 x 86.25 map units (a 100 x 75 picture).
class DiashowEngine : public ::testing::Test {
protected:
    // Diashow::instance() is shared by the tests, so the settings they depend on are set anew
    // here; one test turns the background on. With steps at 20 a change takes 21 frames, the
    // number the redraw counts below build on.
    void SetUp() override {
        show = Diashow::instance();
        show->background = false;
        show->steps = 20;
        QImage img(64, 48, QImage::Format_RGB32);
        img.fill(Qt::darkGreen);
        picture = dir.file("p.png");
        ASSERT_TRUE(img.save(QString::fromStdString(picture)));
    }
    // The show outlives the fixture but was given raw pointers to its points and its display, so
    // it is stopped and emptied before those members are destroyed.
    void TearDown() override {
        show->stop();
        show->clearSlides();
    }
    // The hit box is centred on the point: 57.5 is half of 115, 43.125 half of 86.25. The check is
    // EXPECT because gtest's ASSERT macros need a function returning void. The returned pointer is
    // borrowed from the fixture.
    POI* addPoint(double x, double y) {
        auto p = std::make_unique<POI>(0, 2);
        p->setPosition2D(P2D(x, y));
        EXPECT_TRUE(p->setPicFileName(0, QString::fromStdString(picture)));
        p->drawable2D()->setHitBox(BBox2D(P2D(x - 57.5, y - 43.125), P2D(x + 57.5, y + 43.125)));
        // Growth of the vector moves the unique_ptrs, not the points, so addresses given to the
        // show earlier stay valid. Points of earlier rounds live here until the test ends, even
        // after clearSlides().
        points.push_back(std::move(p));
        show->addSlide(points.back().get());
        return points.back().get();
    }
    // One unit apart, so that no point sets off a flight: with 20 slides the last is at x = 519,
    // just 19 units from the camera.
    void addPoints(int n) {
        for (int i = 0; i < n; ++i) addPoint(500 + i, 400);
    }
    // The interval is in seconds and ends up as 1000000 ms in show->interval. Of the options, the
    // tests use 1 for shrink-only and 2 for endless.
    void startShow(int startIndex, int options) {
        show->start(startIndex, 1000.0f, 0, options, view, &display);  // no timer step during a test
    }

    test::TempDir dir;
    std::string picture;
    Diashow* show = nullptr;
    RecordingDisplay display;
    BBox2D view{P2D(0, 0), P2D(1000, 800)};
    std::vector<std::unique_ptr<POI>> points;
};

TEST_F(DiashowEngine, EveryChangeIs21FramesEachAnnounced) {
    addPoints(3);
    QSignalSpy redraw(show, &Diashow::sigRedraw2D);
    int lowerDuringFrames = 0;
    // The show outlives the test: the counter's connection ends with it.
    QObject context;
    // The lambda runs inside the emit, in the middle of the animation, and adds 1 if exactly one
    // drawable is in the lower queue at that moment. With 21 frames the sum reaches 21 only if
    // this holds in each of them.
    QObject::connect(show, &Diashow::sigRedraw2D, &context,
                     [&] { lowerDuringFrames += display.queuedCount(Diashow::kLowerQueue) == 1; });
    startShow(0, 0);
    EXPECT_EQ(redraw.count(), 21);
    EXPECT_EQ(lowerDuringFrames, 21);  // a single picture rises in queue 151
    EXPECT_TRUE(show->slideShown);
    EXPECT_TRUE(display.inQueue(&show->dias[0], Diashow::kLowerQueue));
    EXPECT_DOUBLE_EQ(show->dias[0].progress, 1.0);
    // A change: the next rises, the last sinks; both queued, the nearer above.
    show->showNext(1);
    EXPECT_EQ(redraw.count(), 42);
    EXPECT_EQ(show->currentIndex, 1);
    // The sunk picture is still queued, at progress 0. The sum leaves open in which queue; the
    // next check pins the risen one to the upper queue.
    EXPECT_EQ(display.queuedCount(Diashow::kLowerQueue) + display.queuedCount(Diashow::kUpperQueue), 2);
    EXPECT_TRUE(display.inQueue(&show->dias[1], Diashow::kUpperQueue));
    EXPECT_DOUBLE_EQ(show->dias[0].progress, 0.0);  // back at its sign
    EXPECT_EQ(show->interval, 1000000);
    EXPECT_TRUE(show->timer.isActive());
}

TEST_F(DiashowEngine, TheEndsOfTheShow) {
    struct Case {
        int slides, startIndex;
        bool endless, forward;
        int n;
        bool stops;
        int index;
    } cases[] = {
        {3, 2, false, true, 1, true, -1},     // next from the last
        {3, 2, true, true, 1, false, 0},      // endless: the first again
        {20, 3, true, false, 10, false, 19},  // Shift+Left from 3 of 20
        {20, 3, false, false, 10, true, -1}, {20, 3, false, true, 10, false, 13},
    };
    // Forward, 3 + 10 gives 13, and 2 + 1 = 3 of 3 slides starts over at 0 when endless. Backward
    // is no modulo: 3 - 10 = -7 would wrap to 13 of 20, but the last slide, 19, is expected.
    // Without endless, running over either end stops the show; the index -1 in those cases is not
    // compared.
    for (const Case& c : cases) {
        show->clearSlides();
        addPoints(c.slides);
        startShow(c.startIndex, c.endless ? 2 : 0);
        QSignalSpy stopped(show, &Diashow::sigStopped);
        if (c.forward)
            show->showNext(c.n);
        else
            show->showPrevious(c.n);
        EXPECT_EQ(stopped.count(), c.stops ? 1 : 0) << c.slides << " " << c.startIndex;
        EXPECT_EQ(show->isShowing(), !c.stops);
        if (!c.stops) {
            EXPECT_EQ(show->currentIndex, c.index);
        }
        show->stop();
    }
}

TEST_F(DiashowEngine, FliesToPointsHalfAViewAway) {
    // Camera at (500, 400), view 1000 x 800: 0.45 view widths is 450 units.
    struct Case {
        double x, y;
        bool flies;
    } cases[] = {{1000, 400, true}, {900, 400, false}, {500, 0, true}, {500, 80, false}};
    // The pairs bracket the limit in both directions. Across, 500 units away flies and 400 does
    // not, with the limit at 450. Up and down, 400 flies and 320 does not; 0.45 of the view height
    // of 800 is 360.
    for (const Case& c : cases) {
        show->clearSlides();
        addPoint(c.x, c.y);
        QSignalSpy fly(show, &Diashow::sigFlyTo);
        startShow(0, 0);
        ASSERT_EQ(fly.count(), c.flies ? 1 : 0) << c.x << " " << c.y;
        // Nothing answers sigFlyTo here, so the display's camera stays at (500, 400) and the
        // target has to allow for the coming move by itself: for the point (1000, 400) it is
        // (1000, 400).
        if (c.flies) {
            EXPECT_EQ(fly.at(0).at(0).toInt(), int(c.x));
            EXPECT_EQ(fly.at(0).at(1).toInt(), int(c.y));
            // The picture comes to the middle of the moved view.
            EXPECT_DOUBLE_EQ(show->dias[0].target.x, 500 + (c.x - 500));
            EXPECT_DOUBLE_EQ(show->dias[0].target.y, 400 + (c.y - 400));
        }
        show->stop();
    }
}

TEST_F(DiashowEngine, PauseStopsTheTimerAndGoesOnWithTheNext) {
    addPoints(3);
    startShow(0, 0);
    show->togglePause();
    EXPECT_FALSE(show->running);
    EXPECT_FALSE(show->timer.isActive());
    EXPECT_EQ(show->currentIndex, 0);
    // Going on is itself a change: the index moves from 0 to 1 at once, without waiting for the
    // interval.
    show->togglePause();
    EXPECT_TRUE(show->running);
    EXPECT_TRUE(show->timer.isActive());
    EXPECT_EQ(show->currentIndex, 1);
    // The timer's step changes the picture and starts the timer again.
    show->slotNext();
    EXPECT_EQ(show->currentIndex, 2);
    EXPECT_TRUE(show->timer.isActive());
}

TEST_F(DiashowEngine, LoweringAndRaisingTheShownPicture) {
    addPoints(2);
    startShow(0, 0);
    QSignalSpy redraw(show, &Diashow::sigRedraw2D);
    Dia& shown = show->dias[0];
    // The height of the fully risen picture; raising it again has to end at this same value.
    const double front = shown.currentZ();
    show->toggleSlideVisible();  // sinks to its sign
    EXPECT_EQ(redraw.count(), 21);
    EXPECT_FALSE(show->slideShown);
    EXPECT_DOUBLE_EQ(shown.currentZ(), 0.0);
    show->toggleSlideVisible();  // rises again
    EXPECT_TRUE(show->slideShown);
    EXPECT_DOUBLE_EQ(shown.currentZ(), front);
    // A lowered picture does not sink again at the next change.
    show->toggleSlideVisible();
    // After this change the lowered picture is in neither queue, unlike a picture that sinks
    // during the change, which stays queued at progress 0.
    show->showNext(1);
    EXPECT_FALSE(display.inQueue(&shown, Diashow::kLowerQueue));
    EXPECT_FALSE(display.inQueue(&shown, Diashow::kUpperQueue));
}

TEST_F(DiashowEngine, StopLetsThePictureSinkAndReleasesEverything) {
    addPoints(2);
    show->background = true;
    startShow(0, 0);
    EXPECT_TRUE(display.inQueue(show, Diashow::kBackgroundQueue));
    show->showNext(1);
    QSignalSpy redraw(show, &Diashow::sigRedraw2D);
    QSignalSpy stopped(show, &Diashow::sigStopped);
    show->stop();
    EXPECT_EQ(redraw.count(), 22);  // the sinking, then the empty view
    EXPECT_EQ(stopped.count(), 1);
    for (const DiaTexture& t : show->textures) {
        EXPECT_EQ(t.textureWidth, -1);
        EXPECT_EQ(t.textureName, 0u);
        EXPECT_TRUE(t.pixels.empty());
    }
    for (int key : {Diashow::kBackgroundQueue, Diashow::kLowerQueue, Diashow::kUpperQueue})
        EXPECT_EQ(display.queuedCount(key), 0) << key;
    // Stopped: steps, toggles and a second stop are ignored.
    show->showNext(1);
    show->togglePause();
    show->toggleSlideVisible();
    show->stop();
    EXPECT_EQ(stopped.count(), 1);
    EXPECT_EQ(redraw.count(), 22);
}

TEST_F(DiashowEngine, ShrinkOnlyKeepsASmallPictureAtItsPixelSize) {
    // 300 x 200 on a 1024 x 768 view, sign with the picture's aspect.
    QImage img(300, 200, QImage::Format_RGB32);
    img.fill(Qt::red);
    const QString file = QString::fromStdString(dir.file("small.png"));
    ASSERT_TRUE(img.save(file));
    for (bool shrinkOnly : {true, false}) {
        show->clearSlides();
        POI* p = addPoint(500, 400);
        // Picture and sign are replaced after the slide was added but before the start. The sign
        // is 172.5 x 115, the same ratio of 1.5 as 300 / 200.
        ASSERT_TRUE(p->setPicFileName(0, file));
        p->drawable2D()->setHitBox(BBox2D(P2D(500 - 86.25, 400 - 57.5), P2D(500 + 86.25, 400 + 57.5)));
        startShow(0, shrinkOnly ? 1 : 0);
        const Dia& d = show->dias[0];
        const Camera& cam = display.camera;
        // Projected width in pixels of the quad at the target depth.
        const double depth = cam.EyePos.z - d.target.z;
        // Half the view's width at this depth is depth * tan(fovX), so fovX is taken as half the
        // opening angle, in degrees. Half width over half view is the same share as whole over
        // whole; times xRes it is the full width in pixels.
        const double pixels = d.halfWidth / (depth * std::tan(cam.fovX * M_PI / 180.0)) * cam.xRes;
        const double pixelsHigh = d.halfHeight / (depth * std::tan(cam.fovY * M_PI / 180.0)) * cam.yRes;
        if (shrinkOnly) {
            EXPECT_NEAR(pixels, 300.0, 0.5);
            EXPECT_NEAR(pixelsHigh, 200.0, 0.5);
        } else {
            // The width limits here: 1024 / 300 = 3.41 is less than 768 / 200 = 3.84. The picture
            // becomes about 1024 x 683, so the larger share is 1 and the other 0.89.
            EXPECT_NEAR(std::max(pixels / 1024.0, pixelsHigh / 768.0), 1.0, 1e-6);  // fills the view
        }
        show->stop();
    }
}

// ---------------------------------------------------------------- textures

TEST(DiaTexture, PicturesInTheSquareTexture) {
    test::TempDir dir;
    QImage paletted(40, 30, QImage::Format_Indexed8);
    paletted.setColorTable({qRgb(255, 0, 0), qRgb(0, 0, 255)});
    paletted.fill(0);
    for (int x = 0; x < 40; ++x) paletted.setPixel(x, 29, 1);  // last row blue
    QImage grey(30, 40, QImage::Format_Grayscale8);
    grey.fill(200);
    for (int x = 0; x < 30; ++x) grey.setPixelColor(x, 39, QColor(10, 10, 10));
    auto plain = [](int w, int h) {
        QImage i(w, h, QImage::Format_RGB888);
        i.fill(QColor(10, 20, 30));
        return i;
    };
    // uMax and vMax are the shares of the square the picture takes up. 4000 x 3000 shrinks to 2048
    // x 1536, so vMax is 1536 / 2048 = 0.75; 300 x 200 is not enlarged and gives 300 / 1024. The
    // buffer begins with the picture's last row, which is why the paletted case expects blue and
    // the grey one 10 instead of 200.
    struct Case {
        QImage image;
        int side;
        double uMax, vMax;
        // The first buffer pixel (the picture's last row) as B, G, R, A.
        int b, g, r;
    } cases[] = {
        {plain(4000, 3000), 2048, 1.0, 0.75, 30, 20, 10},
        {plain(3000, 4000), 2048, 0.75, 1.0, 30, 20, 10},  // portrait
        {plain(300, 200), 1024, 300.0 / 1024, 200.0 / 1024, 30, 20, 10},
        {paletted, 64, 40.0 / 64, 30.0 / 64, 255, 0, 0},
        {grey, 64, 30.0 / 64, 40.0 / 64, 10, 10, 10},
    };
    int n = 0;
    for (Case& c : cases) {
        const QString file = QString::fromStdString(dir.file("t" + std::to_string(n++) + ".png"));
        ASSERT_TRUE(c.image.save(file));
        DiaTexture t;
        t.setSize(c.side, c.side);
        ASSERT_TRUE(t.load(file)) << n;
        EXPECT_DOUBLE_EQ(t.uMin, 0.0);
        EXPECT_DOUBLE_EQ(t.vMin, 0.0);
        EXPECT_DOUBLE_EQ(t.uMax, c.uMax) << n;
        EXPECT_DOUBLE_EQ(t.vMax, c.vMax) << n;
        EXPECT_EQ(t.pictureWidth, c.image.width());
        ASSERT_EQ(t.pixels.size(), std::size_t(c.side) * c.side * 4);
        EXPECT_EQ(int(t.pixels[0]), c.b) << n;
        EXPECT_EQ(int(t.pixels[1]), c.g) << n;
        EXPECT_EQ(int(t.pixels[2]), c.r) << n;
        EXPECT_EQ(int(t.pixels[3]), 255) << n;
        // Row 1 starts at S x 4 bytes; outside the picture stays empty.
        const std::size_t outside = (std::size_t(c.side) * c.side - 1) * 4;
        // This is the buffer's very last pixel. Each case leaves part of the square free in at
        // least one direction, so it lies outside the picture, and alpha 0 tells it from picture
        // pixels with 255.
        EXPECT_EQ(int(t.pixels[outside + 3]), 0) << n;
        t.release();
        EXPECT_TRUE(t.pixels.empty());
        EXPECT_EQ(t.textureWidth, -1);
    }
    // The 4000 x 3000 picture is scaled to 2048 x 1536: its first rows fill
    // buffer row 1535 and no more.
    {
        QImage big = plain(4000, 3000);
        const QString file = QString::fromStdString(dir.file("big.png"));
        ASSERT_TRUE(big.save(file));
        DiaTexture t;
        t.setSize(2048, 2048);
        ASSERT_TRUE(t.load(file));
        EXPECT_EQ(int(t.pixels[(1535u * 2048 + 2047) * 4 + 3]), 255);
        EXPECT_EQ(int(t.pixels[(1536u * 2048) * 4 + 3]), 0);
    }
    DiaTexture missing;
    missing.setSize(64, 64);
    EXPECT_FALSE(missing.load(QString::fromStdString(dir.file("none.png"))));
}

}  // namespace
