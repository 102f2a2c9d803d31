#include "app/Product.h"
#include "app/Prompt.h"
#include "app/UserDatabase.h"
#include "coords/CoordManager.h"
#include "gui/KorvanGUI/WinEditBookmarks.h"
#include "gui/Views/Win2D.h"
#include "gui/Views/Win3D.h"
#include "gui/Views/Viewer2D.h"
#include "gui/Views/WGlidora.h"
#include "render/DispOpenGL.h"
#include "tests/gui/MainWindowTestSupport.h"

#include <QFile>
#include <QMenu>
#include <QTemporaryDir>

namespace {

// Also keeps the text a text box proposed.
class NamePrompt : public RecordingPrompt {
public:
    QString inputText(QWidget* parent, const QString& title, const QString& label, const QString& text,
                      bool* ok) override {
        proposed << text;
        return RecordingPrompt::inputText(parent, title, label, text, ok);
    }
    QStringList proposed;
};

QStringList menuTexts(QMenu* menu) {
    QStringList texts;
    for (QAction* a : menu->actions()) texts << a->text();
    return texts;
}

QAction* menuEntry(QMenu* menu, const QString& text) {
    for (QAction* a : menu->actions())
        if (a->text() == text) return a;
    return nullptr;
}

}  // namespace

// Global map coordinates are told from local ones by the data set's corners
// (with a margin of a tenth of the larger side), not by x > 1,000,000 alone:
// Swiss and UTM eastings without zone lie below it.
TEST(Bookmarks, GlobalOrLocalByTheDataSetCorners) {
    CoordManager* coords = CoordManager::instance();
    const P2D savedOrigin = coords->origin2D;
    Product* previous = Product::current();
    const struct {
        const char* grid;
        double luX, luY, roX, roY;
        P3D eye, local;
    } cases[] = {
        // LV03: the whole of Switzerland, origin at its lower-left corner.
        {"LV03", 480000, 60000, 840000, 300000, {600000, 200000, 5000}, {120000, 140000, 5000}},
        {"LV03", 480000, 60000, 840000, 300000, {120000, 140000, 5000}, {120000, 140000, 5000}},
        {"LV03", 480000, 60000, 840000, 300000, {450000, 200000, 10}, {-30000, 140000, 10}},  // margin
        {"LV03", 480000, 60000, 840000, 300000, {440000, 200000, 10}, {440000, 200000, 10}},  // beyond
        {"UTM", 400000, 5300000, 500000, 5400000, {450000, 5350000, 800}, {50000, 50000, 800}},
        {"UTM", 400000, 5300000, 500000, 5400000, {5000, 7000, 800}, {5000, 7000, 800}},
        // Gauss-Krueger, as older records have it.
        {"GK", 3500000, 5400000, 3510000, 5410000, {3505000, 5405000, 2000}, {5000, 5000, 2000}},
        {"GK", 3500000, 5400000, 3510000, 5410000, {2500, 7500, 2000}, {2500, 7500, 2000}},
        // No corners known: the old rule.
        {"none", 0, 0, 0, 0, {3505000, 5405000, 2000}, {5000, 5000, 2000}},
        {"none", 0, 0, 0, 0, {600000, 200000, 2000}, {600000, 200000, 2000}},
    };
    for (const auto& c : cases) {
        Product product;
        product.setCoordLUX(c.luX);
        product.setCoordLUY(c.luY);
        product.setCoordROX(c.roX);
        product.setCoordROY(c.roY);
        Product::setCurrent(&product);
        coords->origin2D = c.luX > 0 ? P2D(c.luX, c.luY) : P2D(3500000, 5400000);
        const P3D local = WinBrevant::bookmarkEyeToLocal(c.eye);
        EXPECT_EQ(local.x, c.local.x) << c.grid << " " << c.eye.x;
        EXPECT_EQ(local.y, c.local.y) << c.grid << " " << c.eye.x;
        EXPECT_EQ(local.z, c.local.z);
    }
    Product::setCurrent(previous);
    coords->origin2D = savedOrigin;
}

TEST(Bookmarks, EditorDeletesDownToAnEmptyList) {
    test::ensureGLApplication();
    QTemporaryDir dir;
    UserDatabase db(dir.path());
    Bookmark b(P3D(1, 2, 3), P3D(0, 0, 0), QStringLiteral("Gipfel"), Bookmark::Map2D);
    db.addBookmark(&b);
    Bookmark c(P3D(1, 2, 3), P3D(4, 5, 6), QStringLiteral("Tal"), Bookmark::View3D);
    db.addBookmark(&c);
    WinEditBookmarks editor([&db] { return &db; });
    Bookmark* shown = nullptr;
    QObject::connect(&editor, &WinEditBookmarks::sigLookAt, [&](Bookmark* m) { shown = m; });
    editor.refresh();
    EXPECT_TRUE(editor.isVisible());
    ASSERT_EQ(editor.listWidget->count(), 2);
    EXPECT_EQ(editor.listWidget->currentRow(), 0);
    EXPECT_TRUE(editor.buttonDel->isEnabled());
    EXPECT_TRUE(editor.buttonSelect->isEnabled());
    editor.listWidget->setCurrentRow(1);
    editor.buttonSelect->click();
    ASSERT_NE(shown, nullptr);
    EXPECT_EQ(shown->getName(), "Tal");
    EXPECT_FALSE(editor.isVisible());

    editor.refresh();
    editor.buttonDel->click();
    EXPECT_EQ(editor.listWidget->count(), 1);
    EXPECT_EQ(editor.listWidget->item(0)->text(), "Tal");
    editor.buttonDel->click();
    EXPECT_EQ(editor.listWidget->count(), 0);
    EXPECT_FALSE(editor.buttonDel->isEnabled());
    EXPECT_FALSE(editor.buttonSelect->isEnabled());
    EXPECT_TRUE(db.getBookmarks().empty());
    shown = nullptr;
    editor.slotSelect();  // nothing to show
    EXPECT_EQ(shown, nullptr);
}

class BookmarksMain : public test::DemoMainWindow {
protected:
    void SetUp() override {
        test::DemoMainWindow::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        db = std::make_unique<UserDatabase>(dir.path());
        db->setProduct(Product::current()->getProduct());
    }
    // The window on the test database, its 2D camera at (2000, 3000, 5000).
    std::unique_ptr<WinBrevant> makeWindowAtCamera() {
        auto w = makeWindow();
        w->setBookmarkDatabase(db.get());
        w->win2D()->view()->setCameraPosition(P3D(2000, 3000, 5000));
        return w;
    }
    // Stores the current view under a name; the one stored bookmark.
    std::unique_ptr<Bookmark> storeView(WinBrevant& w, const QString& name) {
        NamePrompt prompt;
        prompt.answerText(name);
        w.slot_Add_Bookmark();
        std::vector<Bookmark*> stored = db->getBookmarks();
        EXPECT_EQ(stored.size(), 1u);
        for (size_t i = 1; i < stored.size(); ++i) delete stored[i];
        return std::unique_ptr<Bookmark>(stored.empty() ? nullptr : stored[0]);
    }
    QTemporaryDir dir;
    std::unique_ptr<UserDatabase> db;
};

// The proposed name counts the list read for the menu; rebuilding the menu
// replaces its bookmark entries.
TEST_F(BookmarksMain, MenuEntriesAndProposedName) {
    auto w = makeWindow();
    w->setBookmarkDatabase(db.get());
    for (const char* name : {"Eins", "Zwei", "Drei"}) {
        Bookmark b(P3D(3505000, 5405000, 1000), P3D(0, 0, 0), QString::fromUtf8(name), Bookmark::Map2D);
        db->addBookmark(&b);
    }
    const QStringList fixed = menuTexts(w->bookmarkMenu()).mid(0, 3);
    w->slot_Update_Bookmarks();
    w->slot_Update_Bookmarks();
    EXPECT_EQ(menuTexts(w->bookmarkMenu()), fixed + QStringList({"Eins", "Zwei", "Drei"}));

    NamePrompt prompt;
    w->slot_Add_Bookmark();  // cancelled: nothing stored
    prompt.answerText(QStringLiteral("Würzburg"));
    w->slot_Add_Bookmark();
    EXPECT_EQ(prompt.proposed, QStringList({"Favorit 4", "Favorit 4"}));
    ASSERT_EQ(prompt.boxes().size(), 2);
    EXPECT_EQ(prompt.boxes()[0].title, "Favoriten");
    EXPECT_EQ(prompt.boxes()[0].text, "Name:");
    w->slot_Update_Bookmarks();
    EXPECT_EQ(menuTexts(w->bookmarkMenu()), fixed + QStringList({"Eins", "Zwei", "Drei", "Würzburg"}));
}

// A 2D view stored in global map coordinates (the demo product has no
// GEOBOOKMARKS) comes back to the same camera position.
TEST_F(BookmarksMain, GridBookmarkRoundTrip) {
    auto w = makeWindowAtCamera();
    Viewer2D* view = w->win2D()->view();
    const P3D camera = view->getCameraPosition();
    const std::unique_ptr<Bookmark> stored = storeView(*w, QStringLiteral("Hütte"));
    ASSERT_TRUE(stored);
    // The demo area's origin is its lower-left corner.
    EXPECT_DOUBLE_EQ(stored->getEye().x, camera.x + 3500000);
    EXPECT_DOUBLE_EQ(stored->getEye().y, camera.y + 5400000);
    EXPECT_EQ(stored->getTarget(), Bookmark::Map2D);

    view->setCameraPosition(P3D(8000, 8000, 9000));
    w->slot_Update_Bookmarks();
    QAction* entry = menuEntry(w->bookmarkMenu(), "Hütte");
    ASSERT_NE(entry, nullptr);
    w->slot_Bookmark_selected(entry);
    const P3D back = view->getCameraPosition();
    EXPECT_NEAR(back.x, camera.x, 1e-6);
    EXPECT_NEAR(back.y, camera.y, 1e-6);
    EXPECT_NEAR(back.z, camera.z, 1e-6);
}

// With GEOBOOKMARKS the view is stored as longitude and latitude (PROJ:
// EPSG:31467 with its Helmert shift to WGS84 gives 9.026175484 E,
// 48.764513325 N for 3502000 / 5403000) and comes back to the same place.
TEST_F(BookmarksMain, GeoBookmarkRoundTrip) {
    auto w = makeWindowAtCamera();
    Viewer2D* view = w->win2D()->view();
    const P3D camera = view->getCameraPosition();
    ASSERT_EQ(camera.x, 2000);

    QTemporaryDir productDir;
    QFile f(productDir.filePath("Product.xml"));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(
        "<Root FileFormat=\"Product-Config-File\"><PRODUCT>GEO</PRODUCT><GEOBOOKMARKS>True</GEOBOOKMARKS>"
        "<REGISTRY_PATH>SOFTWARE\\Test\\P</REGISTRY_PATH><HASREGIONS>False</HASREGIONS></Root>");
    f.close();
    Product geo;
    ASSERT_TRUE(geo.readProductXml(productDir.filePath("Product.xml"), false));
    Product* demo = Product::current();
    Product::setCurrent(&geo);
    // The demo area's map: Gauss-Krueger zone 3, origin at its lower-left corner.
    CoordManager* coords = CoordManager::instance();
    const CoordManager saved = *coords;
    coords->system2D = csGK;
    coords->zone2D = 3;
    coords->origin2D = P2D(3500000, 5400000);

    const std::unique_ptr<Bookmark> stored = storeView(*w, QStringLiteral("Geo"));
    ASSERT_TRUE(stored);
    EXPECT_NEAR(stored->getEye().x, 9.026175484, 2e-5);
    EXPECT_NEAR(stored->getEye().y, 48.764513325, 2e-5);
    EXPECT_EQ(stored->getEye().z, camera.z);

    view->setCameraPosition(P3D(8000, 8000, 9000));
    w->slot_lookAtBookmark(stored.get());
    const P3D back = view->getCameraPosition();
    // The datum shift there and back is good to about a centimetre.
    EXPECT_NEAR(back.x, camera.x, 0.05);
    EXPECT_NEAR(back.y, camera.y, 0.05);
    EXPECT_EQ(back.z, camera.z);
    *coords = saved;
    Product::setCurrent(demo);
}

// A 3D bookmark sets eye and viewing direction and keeps the camera's up
// vector and field of view.
TEST_F(BookmarksMain, ThreeDBookmarkKeepsUpAndFieldOfView) {
    auto w = makeWindow();
    w->show();
    w->ensure3D();
    QCoreApplication::processEvents();
    DispOpenGL* display = w->win3D()->view()->display();
    ASSERT_NE(display, nullptr);
    const V3D up = display->camera.up;
    const float fov = display->camera.fovX;
    Bookmark b(P3D(5000, -2000, 1500), P3D(5000, 5000, 300), QStringLiteral("Blick"), Bookmark::View3D);
    w->slot_lookAtBookmark(&b);
    EXPECT_TRUE(w->is3DActive());
    const Camera& cam = display->camera;
    EXPECT_NEAR(cam.EyePos.x, 5000, 1e-6);
    EXPECT_NEAR(cam.EyePos.y, -2000, 1e-6);
    EXPECT_NEAR(cam.EyePos.z, 1500, 1e-6);
    // The direction towards the stored point of interest (0, 7000, -1200).
    const double len = std::sqrt(7000.0 * 7000.0 + 1200.0 * 1200.0);
    const P3D d = cam.Poi;
    const double dx = d.x - cam.EyePos.x, dy = d.y - cam.EyePos.y, dz = d.z - cam.EyePos.z;
    const double dl = std::sqrt(dx * dx + dy * dy + dz * dz);
    EXPECT_NEAR(dx / dl, 0.0, 1e-6);
    EXPECT_NEAR(dy / dl, 7000.0 / len, 1e-6);
    EXPECT_NEAR(dz / dl, -1200.0 / len, 1e-6);
    EXPECT_EQ(cam.up.x, up.x);
    EXPECT_EQ(cam.up.y, up.y);
    EXPECT_EQ(cam.up.z, up.z);
    EXPECT_EQ(cam.fovX, fov);
}

// The demo data's bookmarks: global and local map coordinates of the demo
// area both land on the same map; the UTM product's bookmark is not listed.
TEST_F(BookmarksMain, DemoBookmarksLandOnTheMap) {
    const QString folder = test::DemoProduct::instance().folder();
    QString error;
    ASSERT_TRUE(demo::writeWindowFiles(folder, demo::Options(), &error)) << error.toStdString();
    UserDatabase demoDb(folder + "/" + demo::kBookmarkFolder);
    demoDb.setProduct(demo::kProductKey);
    auto w = makeWindow();
    w->setBookmarkDatabase(&demoDb);
    w->slot_Update_Bookmarks();
    EXPECT_EQ(menuTexts(w->bookmarkMenu()).mid(3),
              QStringList({"Gipfel (global)", "Nordwesthang (lokal)", "Blick nach Norden"}));
    Viewer2D* view = w->win2D()->view();
    const struct {
        const char* name;
        P3D camera;
    } cases[] = {{"Gipfel (global)", {6500, 7000, 3000}}, {"Nordwesthang (lokal)", {2500, 7500, 4000}}};
    for (const auto& c : cases) {
        view->setCameraPosition(P3D(100, 100, 20000));
        w->slot_Bookmark_selected(menuEntry(w->bookmarkMenu(), QString::fromUtf8(c.name)));
        const P3D at = view->getCameraPosition();
        EXPECT_NEAR(at.x, c.camera.x, 1e-6) << c.name;
        EXPECT_NEAR(at.y, c.camera.y, 1e-6) << c.name;
        EXPECT_NEAR(at.z, c.camera.z, 1e-6) << c.name;
    }
}
