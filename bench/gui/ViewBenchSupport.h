#pragma once
// What the map views' benchmarks share: the application with the views' GL
// set-up, the demo product installed in a temporary folder and made current,
// and glmark2 on the same display as the machine's calibration.

#include <QApplication>
#include <QDir>
#include <QString>
#include <QTemporaryDir>

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "UtilsLib/LocalSettings.h"
#include "app/Product.h"
#include "render/GLFormat.h"
#include "terrain/texture/TexData.h"
#include "tools/demodata/DemoData.h"

namespace bench {

inline QApplication* viewApplication() {
    static int argc = 1;
    static char name[] = "bench_gui";
    static char* argv[] = {name, nullptr};
    static QApplication* app = [] {
        prepareOpenGL();
        return new QApplication(argc, argv);
    }();
    return app;
}

// The demo product of `size` pixels a side (product files, terrain and the
// views' overview maps; with3D also the 3D scene files) in a temporary folder, current while it lives,
// with its first 2D and 3D data sets.
class DemoInstallation {
public:
    DemoInstallation(int size, bool with3D) {
        viewApplication();
        folder = dir_.filePath("demo");
        demo::Options options;
        options.size = size;
        LocalSettings::setFolder(dir_.filePath("registry"));
        if (!demo::writeProductFiles(folder, options, &error) ||
            !demo::writeTerrainFiles(folder, options, &error) ||
            !demo::writeViewAidFiles(folder, options, &error))
            return;
        if (with3D && (!demo::writeStartCameras(folder, options, &error) ||
                       !demo::writeScene3DFiles(folder, options, &error)))
            return;
        // The product reads its description from the working folder.
        const QString before = QDir::currentPath();
        QDir::setCurrent(folder);
        const bool read = product.init();
        QDir::setCurrent(before);
        if (!read) {
            error = QStringLiteral("demo product not readable");
            return;
        }
        Product::setCurrent(&product);
        product.applyCurrentDataSet2D();
        product.setCurrentDataSet3D(0);
        product.applyCurrentDataSet3D();
        product.activateDataSources();
        installTerrainDisplayHooks();
        ok = true;
    }
    ~DemoInstallation() { Product::setCurrent(nullptr); }
    DemoInstallation(const DemoInstallation&) = delete;
    DemoInstallation& operator=(const DemoInstallation&) = delete;

    bool ok = false;
    QString error;
    QString folder;
    Product product;

private:
    QTemporaryDir dir_;
};

// The mean of the "FrameTime:" values glmark2 prints for `arguments`
// ("--size 1280x800 -b terrain:duration=3"); 0 when it cannot be run or
// prints none.
inline double glmark2FrameMs(const char* arguments) {
    char command[512];
    std::snprintf(command, sizeof command, "glmark2 %s 2>/dev/null", arguments);
    FILE* p = popen(command, "r");
    if (!p) return 0.0;
    char line[512];
    int n = 0;
    double sum = 0;
    while (std::fgets(line, sizeof line, p)) {
        if (const char* at = std::strstr(line, "FrameTime:")) {
            sum += std::atof(at + 10);
            ++n;
        }
    }
    if (pclose(p) != 0 || n == 0) return 0.0;
    return sum / n;
}

}  // namespace bench
