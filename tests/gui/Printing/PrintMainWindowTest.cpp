// The main window's printing: the shared printer and the print commands of
// the ribbon.

#include <gtest/gtest.h>

#include <QDialog>
#include <QPrinter>
#include <QPrinterInfo>
#include <QStandardPaths>
#include <QTemporaryDir>

#include "app/ConfigManager.h"
#include "app/Product.h"
#include "app/Prompt.h"
#include "coords/CoordManager.h"
#include "gui/Printing/SharedPrinter.h"
#include "gui/Views/ViewPictures.h"
#include "gui/Views/Win2D.h"
#include "gui/TiravelGUI/WinBrevant.h"
#include "gui/Printing/WinPrintDialog.h"
#include "gui/Printing/WPrintPath.h"
#include "gui/Printing/WPrintPoster.h"
#include "gui/Printing/PrintLayout.h"
#include "tests/gui/GuiTestSupport.h"
#include "tests/gui/PdfCheck.h"
#include "tests/gui/Printing/PrintScript.h"
#include "tests/gui/View2DTestSupport.h"
#include "tests/support/TestData.h"

namespace {

// The shared printer is made when first asked for, once, and goes with the
// window that installed it, whether it was made or not.
TEST(PrintMainWindow, SharedPrinterMadeOnFirstUse) {
    test::ensureGLApplication();
    QPrinter made(QPrinter::PrinterResolution);
    int makes = 0;
    // Only the addresses of these two matter: they are the keys that tell the installer from a
    // stranger.
    int owner = 0, other = 0;
    // The function is only kept here. It runs at the first printer() call, which is why makes is
    // still 0 below, and its result is then reused for printerOrDefault().
    sharedprinter::installOnFirstUse(&owner, [&] {
        ++makes;
        // made lives on this test's stack, so the holder may lend the pointer out but not delete
        // it.
        return &made;
    });
    EXPECT_EQ(makes, 0);
    EXPECT_EQ(sharedprinter::printer(), &made);
    EXPECT_EQ(&sharedprinter::printerOrDefault(), &made);
    EXPECT_EQ(makes, 1);
    sharedprinter::uninstall(&other);  // not the owner: stays
    EXPECT_EQ(sharedprinter::printer(), &made);
    sharedprinter::uninstall(&owner);
    // After the owner's uninstall the function is gone too: asking again gives null instead of
    // making a second printer.
    EXPECT_EQ(sharedprinter::printer(), nullptr);

    // Removed before it was made: never made.
    sharedprinter::installOnFirstUse(&owner, [&] {
        ++makes;
        return &made;
    });
    sharedprinter::uninstall(&owner);
    EXPECT_EQ(sharedprinter::printer(), nullptr);
    // Still the 1 from the first half: neither the uninstall nor the question after it ran the
    // second function.
    EXPECT_EQ(makes, 1);
}

TEST(PrintMainWindow, SharedPrinterAndPrintCommands) {
    test::ensureGLApplication();
    if (!test::haveDisplay()) GTEST_SKIP() << "no display";
    ASSERT_TRUE(test::prepareDemo());
    ConfigManager::instance()->setMap2DGrid(0);
    ConfigManager::instance()->setShowTutorialOnStart(false);
    RecordingPrompt prompt;
    {
        // The window lives in a block of its own, so that the checks behind the closing brace see
        // what its destructor leaves behind.
        WinBrevant w("Testkarte", QLatin1String(demo::kSceneFile3D), test::DemoProduct::instance().folder());
        w.show();
        ASSERT_NE(w.printer(), nullptr);
        EXPECT_EQ(sharedprinter::printer(), w.printer());
        // Comparing the two truth values checks both directions: PDF when the system has no
        // printer, and not PDF when it has one. The resolution and the file name are therefore
        // checked only on machines without a printer.
        EXPECT_EQ(w.printer()->outputFormat() == QPrinter::PdfFormat, QPrinterInfo::availablePrinterNames().isEmpty());
        if (w.printer()->outputFormat() == QPrinter::PdfFormat) {
            EXPECT_EQ(w.printer()->resolution(), 300);
            EXPECT_EQ(w.printer()->outputFileName(), Product::getDocumentsDir() + "Ausdruck.pdf");
        }
        ASSERT_NE(w.printPathWindow(), nullptr);
        ASSERT_NE(w.printPosterWindow(), nullptr);
        EXPECT_EQ(w.printPathWindow()->objectName(), "PrintPathDialog");
        EXPECT_EQ(w.printPosterWindow()->objectName(), "PrintPosterDialog");
        EXPECT_TRUE(w.printPathWindow()->isHidden());
        EXPECT_TRUE(w.printPosterWindow()->isHidden());
        EXPECT_EQ(w.printPosterWindow()->buttonGrid->itemAtPosition(0, 0)->widget(), w.printPosterWindow()->buttonCancel);

        // Ctrl+P in 2D: the map print dialog in map mode (the prompt rejects it).
        ASSERT_TRUE(w.tb_look_print_this->isEnabled());
        w.slot_look_print_this();
        // The prompt has recorded since before the window was built, so a count of 1 also says
        // that starting the window asked nothing.
        ASSERT_EQ(prompt.boxes().size(), 1);
        EXPECT_EQ(prompt.boxes()[0].kind, RecordingPrompt::DialogBox);
        EXPECT_TRUE(WinPrintDialog::instance()->mapMode());
        // The poster command opens its window for the view's region.
        w.slot_look_print_poster();
        EXPECT_TRUE(w.printPosterWindow()->isVisible());
        EXPECT_EQ(w.printPosterWindow()->labelPages->text(), "1 Seite(n)");
        w.printPosterWindow()->slotCancel();
        EXPECT_FALSE(w.printPosterWindow()->isVisible());
    }
    // Nothing is left pointing at the window's printer or windows.
    EXPECT_EQ(sharedprinter::printer(), nullptr);
    // Tested as a truth value: the callback must be empty, since one that is still set would reach
    // into the destroyed window.
    EXPECT_FALSE(bool(viewpictures::printDialog().openForLine));
    viewpictures::setPrintDialog({});
}

}  // namespace

namespace {

// "Ansicht drucken" in the main window over the demo map: the printed
// picture shows what the preview shows (the pictures compared scaled to
// the same size).
TEST(PrintMainWindow, ThePrintedViewIsThePreviewedOne) {
    test::ensureGLApplication();
    if (!test::haveDisplay()) GTEST_SKIP() << "no display";
    if (QStandardPaths::findExecutable("pdftoppm").isEmpty()) GTEST_SKIP() << "no poppler-utils";
    ASSERT_TRUE(test::prepareDemo());
    ConfigManager::instance()->setMap2DGrid(0);
    ConfigManager::instance()->setShowTutorialOnStart(false);
    QTemporaryDir dir;
    // Declared outside the block below, so that it outlives the window that prints on it.
    QPrinter printer(QPrinter::PrinterResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setResolution(150);
    printer.setPageSize(QPageSize(QPageSize::A4));
    printer.setPageOrientation(QPageLayout::Landscape);
    printer.setOutputFileName(dir.filePath("view.pdf"));
    test::ScriptPrompt prompt;
    QImage preview;
    printlayout::Placement placed;
    {
        WinBrevant w("Testkarte", QLatin1String(demo::kSceneFile3D), test::DemoProduct::instance().folder());
        w.resize(1600, 1000);
        w.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));
        Viewer2D* view = w.win2D()->view();
        view->setMapFile(test::DemoProduct::instance().mapFile().constData(), 0, 0, 0, 0, false);
        // Most of the demo map, some 9 by 7 km.
        const P2D o = CoordManager::instance()->origin2D;
        // The view counts from the origin, so the origin is taken off the demo area's coordinates.
        // The region then reaches 4350 m to each side and 3400 m up and down, 8700 x 6800 m in
        // all.
        const double cx = demo::kAreaWest + 5000 - o.x, cy = demo::kAreaSouth + 5000 - o.y;
        view->zoomToRegion(cx - 4350, cy - 3400, cx + 4350, cy + 3400, true);
        ASSERT_TRUE(test::settle(*view));
        // Installed after the window was built, because the window brings a shared printer of its
        // own. It is taken out again before the local printer goes.
        sharedprinter::install(&printer);
        // The script runs while the command below has the dialog open, and fills preview and
        // placed for the comparison after the block.
        prompt.script = test::printAsPreviewed(preview, placed);
        w.slot_look_print_this();
        sharedprinter::install(nullptr);
    }
    // Still null if the dialog never came up, and then there is nothing to compare.
    ASSERT_FALSE(preview.isNull());
    const int dpi = 100;
    const QImage page = test::pdfPage(dir.filePath("view.pdf"), 1, dpi, dir.filePath("page"));
    ASSERT_FALSE(page.isNull());
    if (test::keepPictures()) {
        page.save(QString::fromStdString(test::keptPath("print-main-page.png")));
        preview.save(QString::fromStdString(test::keptPath("print-main-preview.png")));
    }
    const double px = dpi / 25.4;
    // The placement counts from the printable area but the page picture from the paper's edge, so
    // the margin is added first. At 100 dpi a millimetre is 3.94 pixels, and 6.35 mm are 25.
    const QRect picture(int((6.35 + placed.left) * px), int((6.35 + placed.top) * px), int(placed.width * px),
                        int(placed.height * px));
    // Both pictures are brought to exactly a quarter of the preview's size and to one pixel
    // format, as they are compared pixel by pixel.
    const QImage printed = page.copy(picture).scaled(preview.size() / 4).convertToFormat(QImage::Format_RGB32);
    const QImage shown = preview.scaled(preview.size() / 4).convertToFormat(QImage::Format_RGB32);
    // Screen and paper are drawn at different resolutions, so up to a quarter of the picture may
    // differ.
    EXPECT_LT(test::differingShare(printed, shown, 60), 0.25);
}

}  // namespace
