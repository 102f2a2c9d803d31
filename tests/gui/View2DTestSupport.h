#pragma once
// The map views' tests: one QApplication with the views' GL set-up
// (compatibility profile, shared contexts, set before the application) on
// the display (xvfb-run when there is none), and the generated demo product
// (2D map, terrain and 3D scenes) made current with its first 2D data set.

#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QImage>
#include <QTemporaryDir>
#include <QTest>

#include <chrono>
#include <cmath>
#include <memory>

#include "LCGeoObj/ProjectManager.h"
#include "UtilsLib/LocalSettings.h"
#include "app/ConfigManager.h"
#include "app/Product.h"
#include "coords/CoordManager.h"
#include "gui/Views/Viewer2D.h"
#include "render/DispManager.h"
#include "render/GLFormat.h"
#include "terrain/texture/TexData.h"
#include "tests/LCGeoObj/DemoArea.h"
#include "tools/demodata/DemoData.h"

namespace test {

inline QApplication* ensureGLApplication() {
    if (auto* app = qobject_cast<QApplication*>(QCoreApplication::instance())) return app;
    prepareOpenGL();
    if (qEnvironmentVariableIsEmpty("DISPLAY") && qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    static int argc = 1;
    static char name[] = "test_gui";
    static char* argv[] = {name, nullptr};
    return new QApplication(argc, argv);
}

inline bool haveDisplay() { return !qEnvironmentVariableIsEmpty("DISPLAY"); }

// The demo product written once per test program at a small size.
class DemoProduct {
public:
    static DemoProduct& instance() {
        static DemoProduct demo;
        return demo;
    }
    bool ok() const { return ok_; }
    const QString& error() const { return error_; }
    QString folder() const { return dir_.filePath("demo"); }
    Product& product() { return product_; }
    // The map the view shows: the data set's own MAP_FILE, a texture pyramid.
    QByteArray mapFile() const {
        return (product_.getDataFolder2D() + QLatin1String(demo::kMapFile2D)).toLocal8Bit();
    }
    // Makes the product current with data set `index` and the default settings.
    void activate(int index = 0) {
        Product::setCurrent(&product_);
        product_.setCurrentDataSet2D(index);
        product_.applyCurrentDataSet2D();
        product_.activateDataSources();
    }

private:
    DemoProduct() {
        ensureGLApplication();
        demo::Options options;
        options.size = 512;
        LocalSettings::setFolder(dir_.filePath("registry"));
        ok_ = demo::writeProductFiles(folder(), options, &error_) &&
              demo::writeTerrainFiles(folder(), options, &error_) &&
              demo::writeView2DFiles(folder(), options, &error_) &&
              demo::writeStartCameras(folder(), demo::Options(), &error_) &&
              demo::writeScene3DFiles(folder(), demo::Options(), &error_) &&
              demo::writeViewAidFiles(folder(), options, &error_);
        if (!ok_) return;
        // The product reads its description from the working folder; the
        // views must not rely on it afterwards.
        const QString before = QDir::currentPath();
        QDir::setCurrent(folder());
        ok_ = product_.init();
        QDir::setCurrent(before);
        if (!ok_) {
            error_ = Product::lastError();
            return;
        }
        ConfigManager::instance()->readFile(
            folder() + QLatin1Char('/') + QLatin1String(demo::kDefaultSettingsStem) + QStringLiteral(".xml"),
            false);
        installTerrainDisplayHooks();
        activate(0);
    }
    QTemporaryDir dir_;
    Product product_;
    QString error_;
    bool ok_ = false;
};

// The demo product made current with data set 0; false (with a failure)
// when it could not be written.
inline bool prepareDemo() {
    auto& demo = DemoProduct::instance();
    EXPECT_TRUE(demo.ok()) << demo.error().toStdString();
    if (!demo.ok()) return false;
    demo.activate(0);
    return true;
}

// The demo project (written first) opened on the demo product, in the demo
// area's map coordinates; false (with a failure) when that did not work.
inline bool openDemoProject() {
    if (!prepareDemo()) return false;
    const QString folder = DemoProduct::instance().folder();
    QString error;
    EXPECT_TRUE(demo::writeGeoObjects(folder, demo::Options(), &error)) << error.toStdString();
    DemoProduct::instance().activate(0);
    geotest::useDemoArea();
    const bool opened = ProjectManager::instance()->openProject(folder + "/" + demo::kDemoProject);
    EXPECT_TRUE(opened);
    return opened;
}

// The demo product's first 3D data set current and both views in its
// Gauss-Krueger zone (the 3D window tests build on it).
inline void useDemoCoordinates3D() {
    Product::current()->setCurrentDataSet3D(0);
    CoordManager* cm = CoordManager::instance();
    cm->system2D = cm->system3D = csGK;
    cm->zone2D = cm->zone3D = demo::kGKZone;
}

// Paints the view like the idle tick until nothing loads any more (and 15
// frames after); false when it never settles.
inline bool settle(Viewer2D& view, int maxFrames = 2000) {
    int quiet = 0;
    for (int i = 0; i < maxFrames; ++i) {
        const bool busy = view.needsRepaint();
        view.slotProcessPaintGL();
        QCoreApplication::processEvents();
        if (busy) {
            quiet = 0;
            QTest::qWait(2);
        } else if (++quiet > 15) {
            return true;
        }
    }
    return false;
}

// A 2D view of the given size showing the demo map alone (no overview
// window, no attribution) from 12 km above its centre, settled; null (with
// a failure) when it never settles.
inline std::unique_ptr<Viewer2D> demoMapView(int width, int height) {
    auto view = std::make_unique<Viewer2D>(nullptr, "view", Viewer2D::modelBoxOf(*Product::current()));
    view->resize(width, height);
    view->show();
    EXPECT_TRUE(QTest::qWaitForWindowExposed(view.get()));
    const QByteArray map = DemoProduct::instance().mapFile();
    view->setMapFile(map.constData(), 0, 0, 0, 0, true);
    EXPECT_TRUE(settle(*view));
    view->applyOverlayVisibility(false);
    view->setAttributionVisible(false);
    view->display->camera.setEyePOIUp(P3D(5000, 5000, 12000), P3D(5000, 5000, 11999), V3D(0, 1, 0));
    if (!settle(*view)) {
        ADD_FAILURE() << "the demo map view does not settle";
        return nullptr;
    }
    return view;
}

// A window pixel of a 2D view looking straight down and its 2D-model
// position, both ways.
inline P2D viewWorld(const Viewer2D* view, QPoint p) {
    const P3D eye = view->getCameraPosition();
    const double pixel = 2.0 * eye.z / view->height();
    return P2D(eye.x + (p.x() - view->width() / 2) * pixel, eye.y - (p.y() - view->height() / 2) * pixel);
}
inline QPoint viewPixel(const Viewer2D* view, const P2D& w) {
    const P3D eye = view->getCameraPosition();
    const double pixel = 2.0 * eye.z / view->height();
    return QPoint(int(std::lround(view->width() / 2 + (w.x - eye.x) / pixel)),
                  int(std::lround(view->height() / 2 - (w.y - eye.y) / pixel)));
}

}  // namespace test
