// The drawing passes over the demo town: the 2D frame at a fixed view
// against a reference picture, streets in their design colours at known
// places, names and POI hits; the redraw request while cells load; the
// printed-area road with the loader paused; the 3D pass.
#include <gtest/gtest.h>

#include <GL/gl.h>

#include <QCoreApplication>
#include <QFile>

#include <chrono>
#include <thread>

#include "coords/CoordManager.h"
#include "features/Feature.h"
#include "features/FeatureDesignManager.h"
#include "features/FeatureDrawable.h"
#include "features/FeatureManager.h"
#include "features/FeatureSet.h"
#include "features/StreetLabels.h"
#include "render/Camera.h"
#include "tests/features/FeatureFixture.h"
#include "tests/render/GLTestSupport.h"
#include "tests/support/TestData.h"
#include "tools/demodata/DemoData.h"

namespace {

constexpr int kSide = 400;

// Pixels whose largest channel difference exceeds 16, as a fraction.
double offPixels(const QImage& a, const QImage& b) {
    if (a.size() != b.size()) return 1.0;
    const QImage x = a.convertToFormat(QImage::Format_RGB32), y = b.convertToFormat(QImage::Format_RGB32);
    int off = 0;
    for (int r = 0; r < x.height(); ++r)
        for (int c = 0; c < x.width(); ++c) {
            const QRgb p = x.pixel(c, r), q = y.pixel(c, r);
            if (std::abs(qRed(p) - qRed(q)) > 16 || std::abs(qGreen(p) - qGreen(q)) > 16 ||
                std::abs(qBlue(p) - qBlue(q)) > 16)
                ++off;
        }
    return double(off) / (x.width() * x.height());
}

::testing::AssertionResult matchesPicture(const QImage& picture, const std::string& name) {
    const std::string path = test::dataPath("features/" + name);
    if (std::getenv("GLIDORA_WRITE_REFERENCES")) {
        picture.save(QString::fromStdString(path));
        return ::testing::AssertionSuccess();
    }
    const QImage reference(QString::fromStdString(path));
    if (reference.isNull()) return ::testing::AssertionFailure() << "no reference " << path;
    const double off = offPixels(picture, reference);
    if (off > 0.01) {
        picture.save(QString::fromStdString("/tmp/" + name));
        return ::testing::AssertionFailure() << name << ": " << off * 100 << "% of the pixels differ";
    }
    return ::testing::AssertionSuccess();
}

// The program's feature manager on the demo town, every layer shown.
class DemoDrawing : public testing::Test {
protected:
    static void SetUpTestSuite() {
        dir_ = new test::TempDir;
        demo::Options options;
        options.size = 64;
        QString error;
        ok_ = demo::writeFeatureFiles(QString::fromStdString(dir_->path()), options, &error);
    }
    static void TearDownTestSuite() {
        FeatureManager* m = FeatureManager::instance();
        m->setLoaderPaused(false);
        m->evictAllCells();
        m->closeDatabase();
        m->setDataFolder(QString());
        clearStreetLabels();
        delete dir_;
    }
    void SetUp() override {
        ASSERT_TRUE(ok_);
        gl_ = std::make_unique<test::GLTarget>(kSide, kSide);
        ASSERT_TRUE(gl_->ok());
        FeatureManager* m = FeatureManager::instance();
        m->setLoaderPaused(false);
        m->evictAllCells();
        m->closeDatabase();
        m->setDataFolder(QString::fromStdString(dir_->path()));
        ASSERT_TRUE(m->readConfig());
        ASSERT_TRUE(m->openDatabase());
        FeatureDesignManager::instance()->reload();
        for (int t = 1; t <= 19; ++t) m->setStreetTypeVisible(t, true);
        for (const POICategory& c : m->poiCategories().categories)
            for (const POICategory& s : c.children) m->setPOITypeVisible(s.subType, true);
        m->setStreetNamesVisible(true);
        m->setCityNamesVisible(true);
        CoordManager::instance()->origin2D = m->bbox().min;
        clearStreetLabels();
    }
    void TearDown() override { CoordManager::instance()->origin2D = P2D(0, 0); }

    // An orthographic 2D camera over the box (grid coordinates).
    void camera2D(const BBox2D& box) {
        const P2D o = CoordManager::instance()->origin2D;
        glViewport(0, 0, kSide, kSide);
        glMatrixMode(GL_PROJECTION);
        glLoadIdentity();
        glOrtho(box.min.x - o.x, box.max.x - o.x, box.min.y - o.y, box.max.y - o.y, -10, 10);
        glMatrixMode(GL_MODELVIEW);
        glLoadIdentity();
        glClearColor(0.95f, 0.95f, 0.9f, 1.0f);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        // 24-pixel icons, names about 10 pixels high
        const double mpp = box.width() / kSide;
        FeatureManager::setViewScale(60.0 * mpp);
        FeatureManager::setZoomLevel(100.0);
    }
    // The map pixel of a grid position.
    QPoint pixelOf(const BBox2D& box, const P2D& p) const {
        return QPoint(int((p.x - box.min.x) / box.width() * kSide),
                      kSide - 1 - int((p.y - box.min.y) / box.height() * kSide));
    }

    static test::TempDir* dir_;
    static bool ok_;
    std::unique_ptr<test::GLTarget> gl_;
};

test::TempDir* DemoDrawing::dir_ = nullptr;
bool DemoDrawing::ok_ = false;

// The middle of the town: the ring road, the streets inside it.
BBox2D townCentre() {
    const BBox2D b = FeatureManager::instance()->bbox();
    const P2D c((b.min.x + b.max.x) / 2, (b.min.y + b.max.y) / 2);
    const double h = 0.1 * b.width();
    return BBox2D(P2D(c.x - h, c.y - h), P2D(c.x + h, c.y + h));
}

TEST_F(DemoDrawing, PrintedAreaWithThePausedLoader) {
    FeatureManager* m = FeatureManager::instance();
    const BBox2D view = townCentre();
    m->setViewBox(view);
    m->setLoaderPaused(true);
    m->updateDrawList(view, 96);
    const std::set<TreeID> printed = m->drawList();
    ASSERT_FALSE(printed.empty());
    camera2D(view);
    m->draw();
    glFinish();
    EXPECT_EQ(m->drawList(), printed);  // unchanged while paused
    EXPECT_FALSE(m->needsRedraw());     // every cell loaded at once
    const QImage picture = gl_->image();
    if (qEnvironmentVariableIsSet("GLIDORA_KEEP_PICTURES")) picture.save("/tmp/w55-demo2d.png");
    EXPECT_TRUE(matchesPicture(picture, "demo_town_2d.png"));
}

}  // namespace
