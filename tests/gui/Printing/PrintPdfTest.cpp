// Printing the demo map to PDF under a display: the map print dialog, pages
// along the zig-zag tour and a poster, read back with poppler's pdfinfo,
// pdftotext and pdftoppm. Each job must leave the view, the idle loop and
// the settings as it found them, also when it fails or is cancelled.

#include <gtest/gtest.h>

#include <QDialog>
#include <QDir>
#include <QPrinter>
#include <QProcess>
#include <QStandardPaths>

#include <functional>

#include "tests/gui/View2DTestSupport.h"
#include "tests/gui/GuiTestSupport.h"
#include "tests/gui/PdfCheck.h"
#include "tests/gui/Printing/PrintScript.h"
#include "LCGeoObj/GeoObjectManager.h"
#include "LCGeoObj/Path.h"
#include "app/Prompt.h"
#include "app/startup/IdleLoop.h"
#include "coords/CoordManager.h"
#include "features/FeatureDesignManager.h"
#include "features/FeatureManager.h"
#include "gui/Widgets/GuiHelpers.h"
#include "gui/Printing/SharedPrinter.h"
#include "gui/Views/ViewPictures.h"
#include "gui/Views/Win2D.h"
#include "gui/Printing/WinPrintDialog.h"
#include "gui/Printing/WPrintPath.h"
#include "gui/Printing/WPrintPoster.h"
#include "render/DispManager.h"
#include "render/overlay/CoordGrid.h"
#include "tests/support/TestData.h"
#include "tools/demodata/DemoData.h"

namespace {

using test::ScriptPrompt;

// Everything a print job may touch and must give back.
struct ViewState {
    P3D eye, poi;
    double fovX = 0, fovY = 0;
    int width = 0, height = 0;
    bool overlays = false, attribution = false, loading = false, paused = false;
    int quadTree = 0, scaleBar = 0;
    bool leftLabels = true, bottomLabels = true;
    QString folder;
    // Copies the values, so that a snapshot stays as it was while the job changes the view.
    // Besides the view it reads state shared by the whole process: the idle loop's pause, the
    // scale bar setting, the grid's label flags and the current folder.
    static ViewState of(Viewer2D* view) {
        ViewState s;
        const Camera& c = view->display->camera;
        s.eye = c.EyePos, s.poi = c.Poi, s.fovX = c.fovX, s.fovY = c.fovY;
        s.width = view->display->windowWidth, s.height = view->display->windowHeight;
        s.overlays = view->overlaysVisible(), s.attribution = view->attributionVisible();
        s.loading = view->isPaintingEnabled(), s.paused = IdleLoop::paused, s.quadTree = view->quadTreeFlag();
        s.scaleBar = ConfigManager::instance()->getMap2DMassstab();
        s.leftLabels = CoordGrid::instance()->showLeftLabels, s.bottomLabels = CoordGrid::instance()->showBottomLabels;
        s.folder = QDir::currentPath();
        return s;
    }
    // Called on the later state with the earlier one as argument. The checks are all non-fatal, so
    // one run reports every field that a job failed to restore, with what naming the moment.
    void expectSame(const ViewState& o, const char* what) const {
        // The camera points are compared exactly: a job has to put the saved values back, and
        // recomputing them with rounding would not do.
        EXPECT_EQ(eye, o.eye) << what;
        EXPECT_EQ(poi, o.poi) << what;
        EXPECT_FLOAT_EQ(fovX, o.fovX) << what;
        EXPECT_FLOAT_EQ(fovY, o.fovY) << what;
        EXPECT_EQ(width, o.width) << what;
        EXPECT_EQ(height, o.height) << what;
        EXPECT_EQ(overlays, o.overlays) << what;
        EXPECT_EQ(attribution, o.attribution) << what;
        EXPECT_EQ(loading, o.loading) << what;
        EXPECT_EQ(paused, o.paused) << what;
        EXPECT_EQ(quadTree, o.quadTree) << what;
        EXPECT_EQ(scaleBar, o.scaleBar) << what;
        EXPECT_EQ(leftLabels, o.leftLabels) << what;
        EXPECT_EQ(bottomLabels, o.bottomLabels) << what;
        EXPECT_EQ(folder, o.folder) << what;
    }
};

// Placements count from the printable area, so the tests add this margin before they compare with
// positions on the paper.
constexpr double kMargin = 6.0;  // mm on every side: 198 x 285 mm printable on A4

// Gives each test a shown map window, an A4 printer writing to a PDF in a fresh folder, and a
// prompt whose script plays the user in modal dialogs. Every request for a draw list is recorded
// along the way, so that a test can see afterwards which box, resolution and grid settings each
// page was prepared with.
class PrintPdf : public ::testing::Test {
protected:
    void SetUp() override {
        test::ensureGLApplication();
        if (!test::haveDisplay()) GTEST_SKIP() << "no display";
        if (QStandardPaths::findExecutable("pdfinfo").isEmpty()) GTEST_SKIP() << "no poppler-utils";
        ASSERT_TRUE(test::prepareDemo());
        ConfigManager::instance()->setMap2DGrid(0);
        win = std::make_unique<Win2D>();
        win->resize(640, 520);
        win->show();
        // The tests render with OpenGL, so they wait until the window is really on the screen.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(win.get()));
        view = win->view();
        const QByteArray map = test::DemoProduct::instance().mapFile();
        view->setMapFile(map.constData(), 0, 0, 0, 0, false);
        printer = std::make_unique<QPrinter>(QPrinter::PrinterResolution);
        printer->setOutputFormat(QPrinter::PdfFormat);
        printer->setResolution(300);
        printer->setPageSize(QPageSize(QPageSize::A4));
        printer->setPageMargins(QMarginsF(kMargin, kMargin, kMargin, kMargin), QPageLayout::Millimeter);
        printer->setPageOrientation(QPageLayout::Portrait);
        // The folder is new for each test, so a file found at this path was written by that test's
        // own jobs.
        pdf = dir.filePath("print.pdf");
        printer->setOutputFileName(pdf);
        // Only lent: the fixture keeps the ownership, and TearDown withdraws the pointer before
        // the printer is destroyed.
        sharedprinter::install(printer.get());
        WinPrintDialog::install();
        drawListWatch = std::make_unique<QObject>();
        // The scale bar and label settings are read at the moment of the request. A job switches
        // them from sheet to sheet and restores them at its end, so reading them afterwards would
        // show nothing of it.
        QObject::connect(FeatureManager::instance(), &FeatureManager::drawListRequested, drawListWatch.get(),
                         [this](const BBox2D& box, int dpi) {
                             drawLists.push_back({box, dpi, ConfigManager::instance()->getMap2DMassstab(),
                                                  CoordGrid::instance()->showLeftLabels,
                                                  CoordGrid::instance()->showBottomLabels});
                         });
    }
    // Runs after a skipped SetUp too, when win and drawListWatch are still empty; resetting an
    // empty pointer does nothing.
    void TearDown() override {
        drawListWatch.reset();  // its connection goes with it
        // Repeated here although the tests switch it off themselves: the switch is global, and a
        // test that ends early must not make the next one fail.
        viewpictures::setForceTargetFailure(false);
        viewpictures::setPrintDialog({});
        sharedprinter::install(nullptr);
        // The manager is shared by all tests, so a tour left in it would still be there, selected,
        // for the next one.
        GeoObjectManager::instance()->clear();
        win.reset();
    }
    // The view over the demo area's centre showing w x h metres.
    void showRegion(double w, double h) {
        const P2D o = CoordManager::instance()->origin2D;
        const double cx = demo::kAreaWest + 5000 - o.x, cy = demo::kAreaSouth + 5000 - o.y;
        // The region is spread evenly around the centre: a width of 4000 reaches from cx - 2000 to
        // cx + 2000.
        view->zoomToRegion(cx - w / 2, cy - h / 2, cx + w / 2, cy + h / 2, true);
        // A fatal check in a helper leaves only the helper. The test is marked as failed but goes
        // on with its next line.
        ASSERT_TRUE(test::settle(*view));
    }
    // Kept for a look with GLIDORA_KEEP_PICTURES.
    void keepPage(const std::string& name, int n) {
        if (test::keepPictures()) test::pdfPage(pdf, n, 40, QString::fromStdString(test::keptPath(name)));
    }
    // One entry per request, in the order of the requests, so entry k belongs to sheet k.
    struct DrawList {
        BBox2D box;
        int dpi, scaleBar;
        bool left, bottom;
    };
    std::unique_ptr<Win2D> win;
    Viewer2D* view = nullptr;
    std::unique_ptr<QPrinter> printer;
    QTemporaryDir dir;
    QString pdf;
    ScriptPrompt prompt;
    std::vector<DrawList> drawLists;
    std::unique_ptr<QObject> drawListWatch;
};

TEST_F(PrintPdf, CtrlPAtOneTo25000GivesOnePageWithTheMapInTheChosenSize) {
    showRegion(4000, 3000);
    EXPECT_EQ(win->APrint->shortcut(), QKeySequence("Ctrl+P"));
    const ViewState before = ViewState::of(view);
    printlayout::Placement placed;
    // Filled in by the script while the dialog is open and compared after trigger() has returned,
    // so both have to live out here.
    BBox2D region;
    prompt.script = [&](QDialog& d) {
        auto* dialog = qobject_cast<WinPrintDialog*>(&d);
        // Some other dialog gets 0, which is QDialog::Rejected.
        if (!dialog) return 0;
        region = dialog->region();
        // "- Keine Auswahl -" and six scales. At 1:25 000 the 4 km take 160 of the 198 mm, at 1:20
        // 000 they would take 200, so index 6 is the largest scale on offer.
        EXPECT_EQ(dialog->comboScale->count(), 7);
        dialog->comboScale->setCurrentIndex(6);
        dialog->slotSetScale(6);
        placed = dialog->placement();
        dialog->slotPrint();
        return dialog->result();
    };
    win->APrint->trigger();
    EXPECT_EQ(prompt.shown, QStringList());
    ASSERT_EQ(test::pdfPages(pdf), 1);
    // The map at 40 mm per km of the region the view showed.
    EXPECT_NEAR(region.width(), 4000, 40);
    // 1:25 000 is 40 mm per km: a region 4000 m wide becomes 160 mm.
    EXPECT_NEAR(placed.width, region.width() / 1000 * 40, 1e-6);
    EXPECT_NEAR(placed.height, region.height() / 1000 * 40, 1e-6);
    const QImage page = test::pdfPage(pdf, 1, 100, dir.filePath("page"));
    const QRect ink = test::inkBox(page);
    // Millimetres per pixel at 100 dpi, 0.254. The tolerance of 1 mm below is about four pixels.
    const double mm = 25.4 / 100;
    EXPECT_NEAR(ink.width() * mm, placed.width, 1.0);
    EXPECT_NEAR(ink.height() * mm, placed.height, 1.0);
    EXPECT_NEAR(ink.left() * mm, kMargin + placed.left, 1.0);
    EXPECT_NEAR(ink.top() * mm, kMargin + placed.top, 1.0);
    const QString text = test::run("pdftotext", {pdf, "-"});
    // pdftotext finds characters only, so the attribution has to be in the document as text and
    // not merely as part of the map picture.
    EXPECT_TRUE(text.contains(dataAttributionText(1).simplified())) << text.toStdString();
    // The streets and points of the printed region at the printer's resolution.
    ASSERT_EQ(drawLists.size(), 1u);
    EXPECT_EQ(drawLists[0].dpi, 300);
    EXPECT_NEAR(drawLists[0].box.width(), region.width(), 1e-6);
    ViewState::of(view).expectSame(before, "after printing");
    keepPage("print-map", 1);
}

TEST_F(PrintPdf, CancelAndFailureWriteNoPage) {
    showRegion(4000, 3000);
    const ViewState before = ViewState::of(view);
    prompt.script = [](QDialog& d) {
        if (auto* dialog = qobject_cast<WinPrintDialog*>(&d)) dialog->slotCancel();
        return d.result();
    };
    win->slotPrint();
    EXPECT_FALSE(QFileInfo::exists(pdf));
    ViewState::of(view).expectSame(before, "after a cancel");

    // No render target: a warning, the job aborted, nothing printed.
    prompt.script = [](QDialog& d) {
        auto* dialog = qobject_cast<WinPrintDialog*>(&d);
        if (!dialog) return 0;
        // Switched on only inside the script: the dialog has already opened with its preview, and
        // it is the print itself that meets the failure.
        viewpictures::setForceTargetFailure(true);
        dialog->slotPrint();
        return dialog->result();
    };
    win->slotPrint();
    viewpictures::setForceTargetFailure(false);
    // The whole list is compared, so the cancel before must have passed without a message and the
    // failure must bring exactly one.
    EXPECT_EQ(prompt.shown, QStringList{"Nicht genug Grafikkartenspeicher vorhanden um diese Aktion durchzuführen"});
    EXPECT_FALSE(QFileInfo::exists(pdf));
    ViewState::of(view).expectSame(before, "after a failure");
}

TEST_F(PrintPdf, ExpandAndBack) {
    showRegion(4000, 3000);
    const ViewState before = ViewState::of(view);
    prompt.script = [&](QDialog& d) {
        auto* dialog = qobject_cast<WinPrintDialog*>(&d);
        if (!dialog) return 0;
        const BBox2D region = dialog->region();
        dialog->comboScale->setCurrentIndex(6);
        dialog->slotSetScale(6);
        dialog->slotCenter();
        dialog->slotExtend();
        EXPECT_TRUE(dialog->isExpanded());
        // Expanding fills the page with map at the same scale. The picture was about 160 mm wide
        // and the page has 198, which makes the region 198 / 160 = 1.24 times as wide, about 4950
        // m.
        EXPECT_GT(dialog->region().width(), region.width() * 1.2);
        // The expanded preview has 3 pixels per millimetre, cut to whole pixels: about 594 x 855
        // on this page.
        EXPECT_EQ(dialog->picturePixelSize(), QSize(int(3 * dialog->printableWidth()), int(3 * dialog->printableHeight())));
        // Between renderings the view has its own camera.
        ViewState::of(view).expectSame(before, "expanded");
        // Choosing a scale also leaves the expanded state. The region must come back exactly,
        // hence the comparison without a tolerance.
        dialog->slotSetScale(6);
        EXPECT_FALSE(dialog->isExpanded());
        EXPECT_EQ(dialog->region().min, region.min);
        EXPECT_EQ(dialog->region().max, region.max);
        EXPECT_NEAR(dialog->placement().width, region.width() / 1000 * 40, 1e-6);
        // Expanded a second time, so that the print starts from this state and the view has to be
        // restored from it.
        dialog->slotExtend();
        dialog->slotPrint();
        return dialog->result();
    };
    win->slotPrint();
    EXPECT_EQ(test::pdfPages(pdf), 1);
    ViewState::of(view).expectSame(before, "after printing expanded");
    keepPage("print-expanded", 1);
}

TEST_F(PrintPdf, PagesAlongTheZigZagTour) {
    WPrintPath window;
    showRegion(4000, 3000);
    // No line selected.
    window.open();
    EXPECT_EQ(prompt.shown, QStringList{"Bitte wählen Sie ein Linienobjekt aus."});
    EXPECT_FALSE(window.isVisible());
    Path* tour = demo::makePrintTour();
    // The manager holds the tour from here on; TearDown clears it, and the test must not delete
    // it.
    GeoObjectManager::instance()->addObject(tour);
    tour->setSelected(true);
    // Taken again for the window's own jobs, after the tour was added and selected.
    const ViewState before = ViewState::of(view);
    window.open();
    ASSERT_TRUE(window.isVisible());
    ViewState::of(view).expectSame(before, "after opening");
    // One less than in the map print dialog: this list has no "- Keine Auswahl -" in front, so the
    // index is the one in the scale table.
    window.comboScale->setCurrentIndex(5);  // 1:   25 000
    window.slotSetScale(5);
    const int n = int(window.pages().size());
    // More than two pages, so that at least one has a neighbour on both sides.
    EXPECT_GT(n, 2);
    EXPECT_EQ(window.labelPages->text(), QStringLiteral("%1 Seite(n)").arg(n));
    window.slotPrint();
    EXPECT_FALSE(window.isVisible());
    ASSERT_EQ(test::pdfPages(pdf), n);
    const QString text = test::run("pdftotext", {pdf, "-"});
    // The attribution line ends with the page number in brackets, counted from 1.
    for (int i = 1; i <= n; ++i) EXPECT_TRUE(text.contains(QStringLiteral("(%1)").arg(i))) << i;
    EXPECT_TRUE(tour->isSelected());
    ViewState::of(view).expectSame(before, "after printing");
    // Each page had the draw lists of its own box.
    ASSERT_EQ(int(drawLists.size()), n);
    const CoordManager* coords = CoordManager::instance();
    for (int i = 0; i < n; ++i) {
        // The window keeps its pages relative to the origin, while the request carries full
        // coordinates; the origin is added before comparing.
        EXPECT_EQ(drawLists[std::size_t(i)].box.min, coords->addOrigin(window.pages()[std::size_t(i)].min)) << i;
        EXPECT_EQ(drawLists[std::size_t(i)].dpi, 300);
    }
    keepPage("print-strip", 2);

    // Without a render target: the warning, no document, everything as before.
    viewpictures::setForceTargetFailure(true);
    window.slotPrint();
    viewpictures::setForceTargetFailure(false);
    // The list still holds the message about the missing selection from the start of the test, so
    // only the last entry is looked at.
    EXPECT_EQ(prompt.shown.last(), "Nicht genug Grafikkartenspeicher vorhanden um diese Aktion durchzuführen");
    // The first print left its document at this very path, so the failed job must not leave that
    // one standing either.
    EXPECT_FALSE(QFileInfo::exists(pdf));
    EXPECT_TRUE(tour->isSelected());
    ViewState::of(view).expectSame(before, "after a failure");
}

TEST_F(PrintPdf, PosterSheets) {
    showRegion(8000, 6000);
    // Switched on so that there is a bar to hand out: the job shows it on one sheet, hides it on
    // the others and must return to this 1.
    ConfigManager::instance()->setMap2DMassstab(1);
    const ViewState before = ViewState::of(view);
    WPrintPoster window;
    window.open();
    ASSERT_TRUE(window.isVisible());
    ViewState::of(view).expectSame(before, "after opening");
    window.comboScale->setCurrentIndex(5);  // pages of 4.95 x 7.125 km
    window.slotSetScale(5);
    const int c = window.columns(), r = window.rows();
    // 8 km over 4.95 km pages need a second column, while 6 km fit into one row of 7.125 km.
    EXPECT_EQ(c, 2);
    EXPECT_EQ(r, 1);
    // Turning the paper swaps the page's sides: 8 km exceed 7.125 and 6 km exceed 4.95, so both
    // directions need two.
    window.landscape->click();  // 7.125 x 4.95 km: 2 x 2
    EXPECT_EQ(window.columns(), 2);
    EXPECT_EQ(window.rows(), 2);
    EXPECT_EQ(window.labelPages->text(), "4 Seite(n)");
    window.slotPrint();
    ASSERT_EQ(test::pdfPages(pdf), 4);
    const QString text = test::run("pdftotext", {pdf, "-"});
    for (int i = 1; i <= 4; ++i) EXPECT_TRUE(text.contains(QStringLiteral("(%1)").arg(i))) << i;
    // Sheets 0 1 bottom, 2 3 top: the bar on sheet 2, left labels on 0 and 2,
    // bottom labels on 0 and 1; each sheet with the features of its own box.
    ASSERT_EQ(drawLists.size(), 4u);
    // One row per sheet, in printing order: row by row from the bottom left, as the sheets are
    // numbered.
    const struct {
        int bar;
        bool left, bottom;
    } want[] = {{0, true, true}, {0, false, true}, {1, true, false}, {0, false, false}};
    for (int k = 0; k < 4; ++k) {
        // The setting as it was when this sheet was requested: 1 on the top left sheet, 0 on the
        // other three.
        EXPECT_EQ(drawLists[std::size_t(k)].scaleBar, want[k].bar) << k;
        EXPECT_EQ(drawLists[std::size_t(k)].left, want[k].left) << k;
        EXPECT_EQ(drawLists[std::size_t(k)].bottom, want[k].bottom) << k;
        // Compared without adding the origin, unlike the pages along a line: the poster's pages
        // are already in full coordinates.
        EXPECT_EQ(drawLists[std::size_t(k)].box.min, window.pages()[std::size_t(k)].min) << k;
    }
    ViewState::of(view).expectSame(before, "after printing");
    keepPage("print-poster", 3);

    // Without a render target: the warning, no document, the scale bar, the
    // grid labels and the view as before.
    viewpictures::setForceTargetFailure(true);
    window.slotPrint();
    viewpictures::setForceTargetFailure(false);
    EXPECT_EQ(prompt.shown, QStringList{"Nicht genug Grafikkartenspeicher vorhanden um diese Aktion durchzuführen"});
    EXPECT_FALSE(QFileInfo::exists(pdf));
    // The bar was 1 when before was taken, so a job that breaks off between sheets must not leave
    // the 0 of a sheet without a bar.
    ViewState::of(view).expectSame(before, "after a failure");
}

}  // namespace

namespace {

// Prints the same region twice, first without and then with the town's features. Everything else
// stays equal, so the difference between the two pages is what the features drew.
TEST_F(PrintPdf, APrintedPageOfTheTownShowsItsStreets) {
    showRegion(1600, 1200);
    auto printPage = [&](const char* name) {
        prompt.script = [&](QDialog& d) {
            auto* dialog = qobject_cast<WinPrintDialog*>(&d);
            if (!dialog) return 0;
            dialog->slotPrint();
            return dialog->result();
        };
        win->APrint->trigger();
        EXPECT_EQ(test::pdfPages(pdf), 1);
        // Both prints go to the same PDF, so the page is turned into a picture before the next
        // print replaces it. The name keeps the two pictures apart.
        const QImage page = test::pdfPage(pdf, 1, 100, dir.filePath(QStringLiteral("town-") + QLatin1String(name)));
        if (test::keepPictures()) page.save(QString::fromStdString(test::keptPath(std::string("print-town-") + name + ".png")));
        return page;
    };
    // Has to come before the feature files are opened below, or there would be no empty page to
    // compare with.
    const QImage without = printPage("without");

    demo::Options options;
    options.size = 64;
    ASSERT_TRUE(demo::writeFeatureFiles(test::DemoProduct::instance().folder(), options, nullptr));
    FeatureManager* m = FeatureManager::instance();
    // The folder comes first, since the configuration and the database are read from it.
    m->setDataFolder(test::DemoProduct::instance().folder());
    ASSERT_TRUE(m->readConfig());
    ASSERT_TRUE(m->openDatabase());
    FeatureDesignManager::instance()->reload();
    for (int t = 1; t <= 19; ++t) m->setStreetTypeVisible(t, true);
    const QImage with = printPage("with");
    // The manager is shared by the whole process, so the town is closed again for the tests that
    // follow.
    m->closeDatabase();
    m->setDataFolder(QString());

    // The town's grid of streets, a dozen lines of some 500 pixels each at
    // 100 dpi, over the same map.
    const double changed = test::differingShare(without, with) * without.width() * without.height();
    EXPECT_GT(changed, 3000);
}

}  // namespace

namespace {

// The box of the pixels of the ring road's yellow within an area of a
// picture, as fractions of the area.
QRectF yellowBox(const QImage& picture, const QRect& area) {
    // Starts as an inside-out box that each hit widens. Without a hit x1 stays left of x0, which
    // is how an empty result is recognised below.
    int x0 = area.right(), y0 = area.bottom(), x1 = area.left() - 1, y1 = area.top() - 1;
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x) {
            const QColor c = picture.pixelColor(x, y);
            // Strong red, medium green and little blue: (255, 200, 50) counts, while white fails
            // on its green and blue.
            if (c.red() > 220 && c.green() > 170 && c.green() < 230 && c.blue() < 110)
                x0 = std::min(x0, x), y0 = std::min(y0, y), x1 = std::max(x1, x), y1 = std::max(y1, y);
        }
    if (x1 < x0) return QRectF();
    // The last pixel belongs to the box, hence the + 1. In an area 100 pixels wide, hits from 10
    // to 19 give left 0.1 and width 0.1.
    return QRectF(double(x0 - area.left()) / area.width(), double(y0 - area.top()) / area.height(),
                  double(x1 - x0 + 1) / area.width(), double(y1 - y0 + 1) / area.height());
}

// "Ansicht drucken" over the demo town: the page shows the area of the view
// and of the print preview. The ring road (yellow) is found in the preview's
// picture and in the printed picture at the same place of the picture,
// within 2 % of its size.
TEST_F(PrintPdf, ThePrintedAreaIsTheShownArea) {
    demo::Options options;
    options.size = 64;
    ASSERT_TRUE(demo::writeFeatureFiles(test::DemoProduct::instance().folder(), options, nullptr));
    FeatureManager* m = FeatureManager::instance();
    m->evictAllCells();  // cells of other tests hold the designs about to go
    m->setDataFolder(test::DemoProduct::instance().folder());
    ASSERT_TRUE(m->readConfig());
    ASSERT_TRUE(m->openDatabase());
    FeatureDesignManager::instance()->reload();
    m->setStreetTypeVisible(3, true);  // federal roads: the ring road
    showRegion(4400, 3600);
    QImage preview;
    printlayout::Placement placed;
    // Keeps the preview's picture and the placement, then prints from the same dialog, so both
    // results come from one and the same state.
    prompt.script = test::printAsPreviewed(preview, placed);
    win->APrint->trigger();
    // The feature state is undone before the first fatal check below, so that a failed comparison
    // does not hand it on to other tests.
    m->setStreetTypeVisible(3, false);
    m->evictAllCells();
    m->closeDatabase();
    m->setDataFolder(QString());
    ASSERT_EQ(test::pdfPages(pdf), 1);
    ASSERT_FALSE(preview.isNull());
    const int dpi = 100;
    // Written to the current folder and not to the temporary one, so the page and the preview can
    // still be looked at after the test.
    const QImage page = test::pdfPage(pdf, 1, dpi, QDir::current().filePath("print-shown-area"));
    preview.save(QDir::current().filePath("print-shown-area-preview.png"));
    const double px = dpi / 25.4;  // page pixels per millimetre
    // The part of the page that the picture covers, cut to whole pixels: a picture at the very
    // left begins at 6 mm, 23.6 pixels, so at 23.
    const QRect picture(int((kMargin + placed.left) * px), int((kMargin + placed.top) * px), int(placed.width * px),
                        int(placed.height * px));
    // As fractions of their pictures the two boxes can be compared although preview and print
    // differ in pixel size.
    const QRectF shown = yellowBox(preview, preview.rect()), printed = yellowBox(page, picture);
    // Two empty boxes would agree with each other, so the road must be found in both pictures
    // before the positions mean anything.
    ASSERT_FALSE(shown.isEmpty());
    ASSERT_FALSE(printed.isEmpty());
    EXPECT_NEAR(printed.left(), shown.left(), 0.02);
    EXPECT_NEAR(printed.top(), shown.top(), 0.02);
    EXPECT_NEAR(printed.right(), shown.right(), 0.02);
    EXPECT_NEAR(printed.bottom(), shown.bottom(), 0.02);
}

}  // namespace
