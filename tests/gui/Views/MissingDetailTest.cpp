// "Detaildaten fehlen" in the 2D window's status line says what is true:
// on the demo map, whose pyramid covers the whole area at every level, not
// even at a close zoom reached in one jump from the whole view; on a copy
// whose finest level is missing, at that zoom.

#include <gtest/gtest.h>

#include <QDir>
#include <QLabel>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

#include "tests/gui/View2DTestSupport.h"
#include "app/ConfigManager.h"
#include "coords/CoordManager.h"
#include "gui/Views/Win2D.h"
#include "gui/Views/Viewer2D.h"
#include "tools/demodata/DemoData.h"

namespace {

class MissingDetail : public ::testing::Test {
protected:
    // A demo map of 1024 pixels: three levels, so that the watched depth 1
    // of the demo product is split at a close zoom.
    static void SetUpTestSuite() {
        dir_ = new QTemporaryDir;
        demo::Options options;
        options.size = 1024;
        QString error;
        written_ = demo::writeTerrainFiles(dir_->path(), options, &error);
        if (!written_) ADD_FAILURE() << error.toStdString();
    }
    static void TearDownTestSuite() {
        delete dir_;
        dir_ = nullptr;
    }
    void SetUp() override {
        test::ensureGLApplication();
        if (!test::haveDisplay()) GTEST_SKIP() << "no display";
        ASSERT_TRUE(written_);
        ASSERT_TRUE(test::prepareDemo());
        ASSERT_TRUE(Product::current()->getMissingDataControl2D());
        win = std::make_unique<Win2D>();
        win->resize(900, 600);
        win->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(win.get()));
    }
    void TearDown() override { win.reset(); }

    // The map at `path` in the whole view, then 150 m of the town's centre
    // at once; whether the status line then reports missing detail.
    bool missingAtACloseZoom(const QString& path) {
        Viewer2D* view = win->view();
        const QByteArray map = path.toLocal8Bit();
        view->setMapFile(map.constData(), 0, 0, 0, 0, true);
        EXPECT_TRUE(test::settle(*view));
        win->updateDataLoadingLabel();
        EXPECT_NE(win->missingDataLabel(), nullptr);
        if (!win->missingDataLabel()) return false;
        EXPECT_EQ(win->missingDataLabel()->text(), " ") << "the whole view is complete";
        const P2D o = CoordManager::instance()->origin2D;
        const double cx = demo::kAreaWest + 5000 - o.x, cy = demo::kAreaSouth + 5000 - o.y;
        view->zoomToRegion(cx - 75, cy - 50, cx + 75, cy + 50, true);
        EXPECT_TRUE(test::settle(*view));
        win->updateDataLoadingLabel();
        return win->missingDataLabel()->text() == "Detaildaten fehlen";
    }

    static QTemporaryDir* dir_;
    static bool written_;
    std::unique_ptr<Win2D> win;
};

QTemporaryDir* MissingDetail::dir_ = nullptr;
bool MissingDetail::written_ = false;

// Both cases in one test: the demo map written for it takes most of the
// time.
TEST_F(MissingDetail, ReportedOnlyWhereTheFinestLevelIsMissing) {
    EXPECT_FALSE(missingAtACloseZoom(dir_->filePath(demo::kMapFile2D)));
    // A copy of the pyramid without the pictures of its finest level (the
    // largest segment files, level letter "a").
    QTemporaryDir copy;
    const QDir source(QFileInfo(dir_->filePath(demo::kMapFile2D)).path());
    int left = 0;
    for (const QFileInfo& f : source.entryInfoList(QDir::Files)) {
        if (f.fileName().endsWith("a.tiff")) {
            ++left;
            continue;
        }
        ASSERT_TRUE(QFile::link(f.absoluteFilePath(), copy.filePath(f.fileName())));
    }
    ASSERT_GT(left, 0);
    EXPECT_TRUE(missingAtACloseZoom(copy.filePath(QFileInfo(demo::kMapFile2D).fileName())));
}

}  // namespace
