/*
 * Gives the 3D drawing tests one GL application, temporary home and current product for the whole
 * program, and an empty object manager around each test. A test makes its GL target, calls
 * setView, draws, and then counts pixels by colour in the target's image.
 */
#include "tests/LCGeoObj3D/Draw3DSupport.h"

#include "app/Product.h"
#include "coords/CoordManager.h"
#include "tests/support/TempHome.h"
#include "tests/support/TestData.h"

#include <GL/gl.h>
#include <GL/glu.h>

#include <cstdlib>

namespace {

class Draw3DEnvironment : public ::testing::Environment {
public:
    void SetUp() override {
        home_ = new test::TempHome();
        test::ensureGLApplication();
        product_ = geotest::makeCurrentTestProduct(home_->path());
    }
    void TearDown() override {
        // The current product is unset before its object goes, so no pointer to it is left; the
        // home it was made in goes last.
        Product::setCurrent(nullptr);
        product_.reset();
        delete home_;
    }

private:
    test::TempHome* home_ = nullptr;
    std::unique_ptr<Product> product_;
};

[[maybe_unused]] ::testing::Environment* const env =
    ::testing::AddGlobalTestEnvironment(new Draw3DEnvironment);

bool near(QRgb a, QRgb b, int tolerance) {
    return std::abs(qRed(a) - qRed(b)) <= tolerance && std::abs(qGreen(a) - qGreen(b)) <= tolerance &&
           std::abs(qBlue(a) - qBlue(b)) <= tolerance;
}

}  // namespace

namespace draw3d {

void Draw3DTest::SetUp() {
    geotest::useDemoArea();
    GeoObjectManager::instance()->clear();
}

void Draw3DTest::TearDown() {
    // A terrain local to the test body is already destroyed here, so its pointer is dropped before
    // clear() runs.
    GeoObjectManager::instance()->setPathTerrain(nullptr);
    GeoObjectManager::instance()->clear();
}

void setView(const Camera& camera, double half, int size) {
    glViewport(0, 0, size, size);
    glClearColor(0.0f, 0.0f, 0.3f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_LIGHTING);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    // One unit per pixel when size is twice half, as with 200 and 400. The camera's opening angles
    // play no part, only its eye, target and up vector.
    glOrtho(-half, half, -half, half, 1.0, 10000.0);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    gluLookAt(camera.EyePos.x, camera.EyePos.y, camera.EyePos.z, camera.Poi.x, camera.Poi.y, camera.Poi.z,
              camera.up.x, camera.up.y, camera.up.z);
}

int countColour(const QImage& image, QRgb colour, int tolerance) {
    int n = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (near(image.pixel(x, y), colour, tolerance)) ++n;
    return n;
}

int extentInColumn(const QImage& image, int column, QRgb colour) {
    int n = 0;
    for (int y = 0; y < image.height(); ++y)
        if (near(image.pixel(column, y), colour, 40)) ++n;
    return n;
}

}  // namespace draw3d
