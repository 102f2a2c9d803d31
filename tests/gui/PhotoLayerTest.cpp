// The photo layer in the real 2D view on the demo map, with the demo photo
// service (real HTTP on the loopback): the picture with frames, thumbnails,
// a hovered photo and a fanned stack; a click opening the viewer; the
// texture's cells, the icon distance and switching the layer off; the
// ribbon's switch in the main window.

#include <gtest/gtest.h>

#include <QDeadlineTimer>
#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <QPainter>
#include <QSet>
#include <QTest>
#include <QTextEdit>
#include <QWheelEvent>

#include <cstdlib>
#include <memory>

#include "UtilsLib/LocalSettings.h"
#include "app/ConfigManager.h"
#include "app/Product.h"
#include "gui/Photos/WinImageviewer.h"
#include "gui/Views/Win2D.h"
#include "gui/Views/Viewer2D.h"
#include "photos/PhotoDrawable.h"
#include "render/DispManager.h"
#include "render/search/SearchMarkManager.h"
#include "gui/KorvanGUI/RibbonWidgets.h"
#include "gui/TiravelGUI/WinBrevant.h"
#include "tests/gui/MainWindowTestSupport.h"
#include "tests/gui/View2DTestSupport.h"
#include "tests/support/PhotoServiceProcess.h"
#include "tests/support/TestData.h"

namespace {

constexpr int kW = 640, kH = 480;

class PhotoLayerTest : public ::testing::Test {
public:
    void SetUp() override {
        if (!test::haveDisplay()) GTEST_SKIP() << "no display";
        ASSERT_TRUE(test::prepareDemo());
        geotest::useDemoArea();
    }
    // The service on these photos (positions from the demo area).
    void serve(const std::vector<demo::DemoPhoto>& photos) {
        QString error;
        ASSERT_TRUE(demo::writePhotoServiceFolder(root(), photos, &error, 256)) << error.toStdString();
        service = std::make_unique<test::PhotoServiceProcess>(root());
        ASSERT_TRUE(service->ok());
        LocalSettings::setValue(QStringLiteral("Web/PhotoService"), service->origin());
    }
    // The view with the layer switched on, as the 2D window does it.
    void openLayer() {
        view = test::demoMapView(kW, kH);
        ASSERT_TRUE(view);
        const QString cache = QString::fromStdString(dir.path()) + "/cache";
        ASSERT_TRUE(QDir().mkpath(cache));  // as the 2D window does
        view->createPhotoLayer(cache, demo::kPhotoLoadDistance, demo::kPhotoIconDistance, -1, -1);
        view->setPhotoLayerActive(true);
        ASSERT_TRUE(layer());
    }
    PhotoDrawable* layer() const { return view->photoLayer(); }
    // Idle ticks (or none) and frames until the condition holds.
    template <class F>
    bool frames(F&& condition, int atLeast = 0, bool ticks = true) {
        QDeadlineTimer deadline(180000);
        for (int i = 0; !deadline.hasExpired(); ++i) {
            if (ticks) view->updateOverlayRegion();
            view->slotProcessPaintGL();
            QCoreApplication::processEvents();
            if (i >= atLeast && condition()) return true;
        }
        return false;
    }
    struct Count {
        int active = 0, withCell = 0, icons = 0;
    };
    Count count() {
        Count c;
        layer()->loader().withPhotos([&](std::vector<Photo*>& photos) {
            for (Photo* p : photos) {
                if (p->isInactive()) continue;
                ++c.active;
                c.withCell += p->textureSlot() >= 0;
                c.icons += p->drawnAsIcon;
            }
        });
        return c;
    }
    Photo* find(const std::string& id) {
        Photo* found = nullptr;
        layer()->loader().withPhotos([&](std::vector<Photo*>& photos) {
            for (Photo* p : photos)
                if (!p->isInactive() && p->photoId == id) found = p;
        });
        return found;
    }
    QString root() const { return QString::fromStdString(dir.path()) + "/service"; }

    test::TempDir dir;
    std::unique_ptr<test::PhotoServiceProcess> service;
    std::unique_ptr<Viewer2D> view;
};

std::vector<demo::DemoPhoto> demoPhotos() {
    const demo::DemoAreaScope scope(test::DemoProduct::instance().folder());
    return demo::demoServicePhotos();
}

TEST_F(PhotoLayerTest, DemoViewWithFramesThumbnailsHoverAndFanMatchesTheReference) {
    serve(demoPhotos());
    openLayer();
    // Fifteen photos; the one without a square thumbnail stays a frame.
    ASSERT_TRUE(frames([&] {
        const Count c = count();
        return c.active == 15 && c.withCell == 14 && c.icons == 1;
    }));

    // A click on a single photo opens the viewer on it.
    Photo* single = find("demo01");
    ASSERT_TRUE(single);
    const P2D at = single->mapPosition();
    layer()->mouseEvent(float(at.x), float(at.y), 0);
    ASSERT_TRUE(frames([&] { return view->imageViewer() && view->imageViewer()->isVisible(); }));
    EXPECT_TRUE(view->imageViewer()->textEdit->toPlainText().contains("Rundtour Hochwald 1"));
    EXPECT_EQ(view->imageViewer()->available(), 15);
    view->imageViewer()->hide();

    // A click on the stack at the hut fans its three photos out; two idle
    // ticks move them two fifths of the way, the others fading as far.
    Photo* stacked = find("demo13");
    ASSERT_TRUE(stacked);
    const P2D hut = stacked->mapPosition();
    layer()->mouseEvent(float(hut.x), float(hut.y), 0);
    ASSERT_TRUE(frames([&] { return layer()->isFanned(); }, 0, false));
    int fanned = 0;
    layer()->loader().withPhotos([&](std::vector<Photo*>& photos) {
        for (Photo* p : photos) fanned += p->fanned;
    });
    EXPECT_EQ(fanned, 3);
    EXPECT_FALSE(view->imageViewer()->isVisible());
    view->updateOverlayRegion();
    view->updateOverlayRegion();
    EXPECT_FLOAT_EQ(layer()->fanFactor(), 0.4f);
    // The mouse on the second photo where it is now: it grows.
    Photo* second = find("demo14");
    ASSERT_TRUE(second && second->fanned);
    const P2D now(second->mapPosition().x + second->fanOffsetX * 0.4,
                  second->mapPosition().y + second->fanOffsetY * 0.4);
    layer()->mouseEvent(float(now.x), float(now.y), 2);
    ASSERT_TRUE(layer()->isFanned());
    for (int i = 0; i < 8; ++i) {
        view->slotProcessPaintGL();
        QCoreApplication::processEvents();
    }
    EXPECT_FLOAT_EQ(second->growth, 1.0f);
    EXPECT_FLOAT_EQ(single->growth, 0.0f);
    EXPECT_EQ(layer()->hoveredCount(), 1);

    const QImage shownPicture = view->grabFramebuffer().convertToFormat(QImage::Format_RGB32);
    ASSERT_EQ(shownPicture.size(), QSize(kW, kH));
    const QString reference = QString::fromStdString(test::dataPath("gui/photo_layer.png"));
    if (qEnvironmentVariableIsSet("GLIDORA_WRITE_REFERENCES")) {
        shownPicture.save(reference);
        GTEST_SKIP() << "reference written";
    }
    const QImage expected = QImage(reference).convertToFormat(QImage::Format_RGB32);
    ASSERT_EQ(expected.size(), shownPicture.size());
    int off = 0;
    for (int y = 0; y < kH; ++y)
        for (int x = 0; x < kW; ++x) {
            const QRgb p = shownPicture.pixel(x, y), q = expected.pixel(x, y);
            off += std::abs(qRed(p) - qRed(q)) > 16 || std::abs(qGreen(p) - qGreen(q)) > 16 ||
                   std::abs(qBlue(p) - qBlue(q)) > 16;
        }
    EXPECT_LE(off, kW * kH / 100);

    // A wheel turn and a right-button press on the view close the fan.
    QWheelEvent wheel(QPointF(kW / 2, kH / 2), view->mapToGlobal(QPointF(kW / 2, kH / 2)), QPoint(),
                      QPoint(0, 120), Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
    QCoreApplication::sendEvent(view.get(), &wheel);
    EXPECT_FALSE(layer()->isFanned());
    // Back to the start view (the wheel zoomed), the fan closed all the way
    // (until then only its photos can be picked), and the stack fanned again.
    view->display->camera.setEyePOIUp(P3D(5000, 5000, 12000), P3D(5000, 5000, 11999), V3D(0, 1, 0));
    ASSERT_TRUE(frames([&] { return layer()->fanFactor() <= 0.0f; }));
    layer()->mouseEvent(float(hut.x), float(hut.y), 0);
    ASSERT_TRUE(frames([&] { return layer()->isFanned(); }, 0, false));
    QTest::mousePress(view.get(), Qt::RightButton, Qt::NoModifier, QPoint(kW / 2, kH / 2));
    QTest::mouseRelease(view.get(), Qt::RightButton, Qt::NoModifier, QPoint(kW / 2, kH / 2));
    EXPECT_FALSE(layer()->isFanned());
}

// A place chosen in the search lies under a photo: its mark is drawn above
// the thumbnail, its red frame seen whole.
TEST_F(PhotoLayerTest, ASearchMarkIsDrawnAboveTheThumbnails) {
    // Without the coordinate grid, whose lines are red as well.
    ConfigManager* config = ConfigManager::instance();
    const int grid = config->getMap2DGrid();
    config->setMap2DGrid(0);
    serve(demoPhotos());
    openLayer();
    config->setMap2DGrid(grid);
    ASSERT_TRUE(frames([&] { return count().withCell == 14; }));
    Photo* single = find("demo01");
    ASSERT_TRUE(single && single->textureSlot() >= 0);
    const P2D at = single->mapPosition();
    const P2D geo = CoordManager::instance()->convert2DToGeo(at.x, at.y, true);
    SearchMarkManager* marks = SearchMarkManager::instance();
    marks::SearchResultV6 mark;
    mark.name = "Hochwald";
    mark.longitude = geo.x;
    mark.latitude = geo.y;
    marks->addPlaceMark(mark);
    view->slotProcessPaintGL();
    const QImage picture = view->grabFramebuffer().convertToFormat(QImage::Format_RGB32);
    marks->clearPlaceMarks();
    if (test::keepPictures()) picture.save(QString::fromStdString(test::keptPath("mark-over-photo.png")));
    // The mark's frame: red pixels on the four sides of its square around
    // the photo's place (24 pixels wide at this size).
    BBox2D region;
    view->getViewRegion(&region, true);
    const int cx = int((at.x - region.min.x) / region.width() * picture.width());
    const int cy = int((region.max.y - at.y) / region.height() * picture.height());
    auto redNear = [&](int x, int y) {
        for (int dy = -3; dy <= 3; ++dy)
            for (int dx = -3; dx <= 3; ++dx) {
                const QPoint p(x + dx, y + dy);
                if (!picture.rect().contains(p)) continue;
                const QRgb c = picture.pixel(p);
                if (qRed(c) > 200 && qGreen(c) < 60 && qBlue(c) < 60) return true;
            }
        return false;
    };
    int sides = 0;
    for (int r = 8; r <= 16 && sides < 4; ++r)
        sides = redNear(cx - r, cy) + redNear(cx + r, cy) + redNear(cx, cy - r) + redNear(cx, cy + r);
    EXPECT_EQ(sides, 4) << "the thumbnail covers the search mark";
}

TEST_F(PhotoLayerTest, CellsIconDistanceAndSwitchingOff) {
    // 101 photos in view; the texture of 1024 pixels has 100 cells of 100.
    std::vector<demo::DemoPhoto> photos;
    {
        const demo::DemoAreaScope scope(test::DemoProduct::instance().folder());
        for (int i = 0; i < 101; ++i) {
            demo::DemoPhoto p;
            p.id = QStringLiteral("p%1").arg(i, 3, 10, QLatin1Char('0'));
            const P2D at = demo::geoAt(2000.0 + (i % 11) * 600.0, 2500.0 + (i / 11) * 550.0);
            p.lon = at.x;
            p.lat = at.y;
            p.submitted = QStringLiteral("2026-06-22 18:00:00");
            p.sky = QColor::fromHsv(i * 3, 120, 230);
            p.hill = QColor(60, 140, 60);
            photos.push_back(p);
        }
    }
    serve(photos);
    openLayer();
    PhotoTextureCache* cells = layer()->textureCache();
    ASSERT_TRUE(cells);
    ASSERT_EQ(cells->cells(), 100);
    ASSERT_TRUE(frames([&] { return count().active == 101 && cells->used() == 100; }));
    ASSERT_TRUE(frames([] { return true; }));  // a frame with every upload done
    Count c = count();
    EXPECT_EQ(c.withCell, 100);
    EXPECT_EQ(c.icons, 1);

    // Above the icon distance every photo is a frame; the cells stay taken.
    layer()->iconDistance = 5000.0;
    ASSERT_TRUE(frames([] { return true; }));
    c = count();
    EXPECT_EQ(c.icons, 101);
    EXPECT_EQ(cells->used(), 100);
    layer()->iconDistance = demo::kPhotoIconDistance;

    // Off: every cell free, no photo holds one.
    view->setPhotoLayerActive(false);
    ASSERT_TRUE(frames([] { return true; }));
    EXPECT_EQ(cells->used(), 0);
    EXPECT_EQ(count().withCell, 0);

    // On again: the thumbnails come from the disk cache, none is fetched a
    // second time (the one photo without a cell before may take one now and
    // fetch its thumbnail for the first time).
    view->setPhotoLayerActive(true);
    ASSERT_TRUE(frames([&] { return cells->used() == 100; }));
    const QStringList thumbnails = service->requests().filter("_SQ.jpg");
    EXPECT_EQ(QSet<QString>(thumbnails.begin(), thumbnails.end()).size(), thumbnails.size())
        << thumbnails.join(QLatin1Char('\n')).toStdString();
}

// The ribbon's "Foto-layer" button in the main window switches the 2D
// window's layer, and the demo service's photos come into the map.
TEST_F(PhotoLayerTest, RibbonButtonShowsTheDemoServicePhotos) {
    serve(demoPhotos());
    ConfigManager* settings = ConfigManager::instance();
    const QString before = settings->getPhotoLayerCacheDir();
    settings->setPhotoLayerCacheDir(QString::fromStdString(dir.path()) + "/Vorschau");
    settings->setShowTutorialOnStart(false);
    auto window = std::make_unique<WinBrevant>("Testkarte", QLatin1String(demo::kSceneFile3D),
                                               test::DemoProduct::instance().folder());
    window->resize(1060, 807);
    window->show();
    window->ensure2D();
    Viewer2D* map = window->win2D()->view();
    ASSERT_TRUE(map);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(map));
    window->Ribbon->setCurrentWidget(window->tab_Ansicht);
    LCButton* button = window->tb_look_content_photos;
    ASSERT_TRUE(QTest::qWaitFor([&] { return button->isVisible(); }));
    ASSERT_TRUE(button->isEnabled());
    EXPECT_FALSE(map->photoLayer());
    // Near enough over the demo map for the photos to load.
    map->display->camera.setEyePOIUp(P3D(5000, 5000, 12000), P3D(5000, 5000, 11999), V3D(0, 1, 0));
    QTest::mouseClick(button, Qt::LeftButton);
    EXPECT_TRUE(window->win2D()->actionShowPhotoLayer->isChecked());
    ASSERT_TRUE(map->photoLayer());
    EXPECT_TRUE(map->photoLayer()->enabled);
    int shown = 0;
    QDeadlineTimer deadline(180000);
    while (!deadline.hasExpired()) {
        map->updateOverlayRegion();
        map->slotProcessPaintGL();
        QCoreApplication::processEvents();
        shown = 0;
        map->photoLayer()->loader().withPhotos([&](std::vector<Photo*>& photos) {
            for (Photo* p : photos) shown += !p->isInactive() && p->textureSlot() >= 0;
        });
        if (shown > 0) break;
    }
    EXPECT_GT(shown, 0);
    EXPECT_FALSE(service->requests().filter("_SQ.jpg").isEmpty());
    // A second click switches it off again.
    QTest::mouseClick(button, Qt::LeftButton);
    EXPECT_FALSE(window->win2D()->actionShowPhotoLayer->isChecked());
    EXPECT_FALSE(map->photoLayer()->enabled);
    window.reset();
    settings->setPhotoLayerCacheDir(before);
}

// The 2D window's "Photolayer" switch sets the layer up from the product and
// the settings; the view empties the cache folder with or without a layer.
TEST(PhotoLayerWindow, SwitchAndCacheClearing) {
    test::ensureGLApplication();
    if (!test::haveDisplay()) GTEST_SKIP() << "no display";
    ASSERT_TRUE(test::prepareDemo());
    test::TempDir dir;
    const QString cache = QString::fromStdString(dir.path()) + "/Vorschau/Locr";
    ConfigManager* settings = ConfigManager::instance();
    const QString before = settings->getPhotoLayerCacheDir();
    settings->setPhotoLayerCacheDir(cache);
    ConfigManager::instance()->setMap2DGrid(0);
    auto win = std::make_unique<Win2D>();
    win->resize(kW, kH + 40);
    win->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(win.get()));
    Viewer2D* view = win->view();
    ASSERT_TRUE(test::settle(*view));
    ASSERT_TRUE(view->quadTreeMediator());  // the map's extent spans the grid
    ASSERT_TRUE(win->actionShowPhotoLayer->isVisible());

    // Without a layer the settings' folder loses its cache files only.
    ASSERT_TRUE(QDir().mkpath(cache));
    auto put = [&](const char* name) {
        QFile f(cache + "/" + name);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("x");
    };
    for (const char* name : {"a.lclocr", "B.LCNT", "c.lcflickr", "notes.txt"}) put(name);
    view->clearPhotoCache();
    EXPECT_EQ(QDir(cache).entryList(QDir::Files), QStringList{"notes.txt"});

    QDir(cache).removeRecursively();
    win->actionShowPhotoLayer->setChecked(true);
    PhotoDrawable* layer = view->photoLayer();
    ASSERT_TRUE(layer);
    EXPECT_TRUE(layer->enabled);
    EXPECT_TRUE(QFileInfo(cache).isDir());  // made when missing
    const Product* product = Product::current();
    EXPECT_EQ(layer->loadDistance, product->getPhotoLayerLoadDistance());
    EXPECT_EQ(layer->iconDistance, product->getPhotoLayerIconDistance());
    EXPECT_EQ(layer->loader().cacheDir(), cache + "/");
    EXPECT_TRUE(layer->loader().gridMode());
    EXPECT_EQ(layer->loader().grid().columns * layer->loader().grid().rows, 16);

    // With the layer running, its loader empties the cache in its next cycle.
    put("d.lclocr");
    view->slotProcessPaintGL();
    view->clearPhotoCache();
    QDeadlineTimer deadline(60000);
    while (QFileInfo::exists(cache + "/d.lclocr") && !deadline.hasExpired()) QTest::qWait(5);
    EXPECT_FALSE(QFileInfo::exists(cache + "/d.lclocr"));

    win->actionShowPhotoLayer->setChecked(false);
    EXPECT_EQ(view->photoLayer(), layer);
    EXPECT_FALSE(layer->enabled);
    win.reset();
    settings->setPhotoLayerCacheDir(before);
}

}  // namespace
