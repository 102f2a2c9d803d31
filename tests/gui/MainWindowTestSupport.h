#pragma once
// The main window under test: a current product read from a small
// description, the demo product's files for the views, and the window.
#include "app/ConfigManager.h"
#include "app/Product.h"
#include "gui/TiravelGUI/WinBrevant.h"
#include "tests/gui/GuiTestSupport.h"
#include "tests/gui/View2DTestSupport.h"
#include "tools/demodata/DemoData.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

#include <memory>

namespace test {

// A current product read from a description with the given keys.
class TestProduct {
public:
    explicit TestProduct(const QString& keys = QString()) {
        const QString path = dir.filePath("Product.xml");
        QFile f(path);
        f.open(QIODevice::WriteOnly);
        f.write(("<Root FileFormat=\"Product-Config-File\">" + keys +
                 "<PRODUCT>TEST</PRODUCT><NAME_LANG>Testkarte</NAME_LANG>"
                 "<DATACONFIGFILENAME>Data.blob</DATACONFIGFILENAME>"
                 "<REGISTRY_PATH>SOFTWARE\\Test\\P</REGISTRY_PATH><HASREGIONS>False</HASREGIONS></Root>")
                    .toUtf8());
        f.close();
        EXPECT_TRUE(product.readProductXml(path, false)) << Product::lastError().toStdString();
        Product::setCurrent(&product);
    }
    ~TestProduct() { Product::setCurrent(nullptr); }
    QTemporaryDir dir;
    Product product;
};

// The main window holds the GL map views: its tests need a display
// (xvfb-run) and the demo product's files, whose 3D scene the 3D window
// builds when the current product has no 3D data set of its own.
class MainWindowTest : public ::testing::Test {
protected:
    void SetUp() override {
        ensureGLApplication();
        if (!haveDisplay()) GTEST_SKIP() << "no display";
        ASSERT_TRUE(prepareDemo());
    }
};

inline std::unique_ptr<WinBrevant> makeWindow() {
    ensureGLApplication();
    ConfigManager::instance()->setMap2DGrid(1);
    ConfigManager::instance()->setMap2DMassstab(1);
    ConfigManager::instance()->setShowTutorialOnStart(false);
    return std::make_unique<WinBrevant>("Testkarte", QLatin1String(demo::kSceneFile3D),
                                        DemoProduct::instance().folder());
}

}  // namespace test
