// The main window's printing: the shared printer and the print commands of
// the ribbon.

#include <gtest/gtest.h>

#include <QDialog>
#include <QPrinter>
#include <QPrinterInfo>

#include "app/ConfigManager.h"
#include "app/Product.h"
#include "app/Prompt.h"
#include "gui/SharedPrinter.h"
#include "gui/TiravelGUI/ViewPictures.h"
#include "gui/TiravelGUI/Win2D.h"
#include "gui/TiravelGUI/WinBrevant.h"
#include "gui/TiravelGUI/WinPrintDialog.h"
#include "gui/WPrintPath.h"
#include "gui/WPrintPoster.h"
#include "tests/gui/View2DTestSupport.h"

namespace {

// One window is taken through its whole life: the printer and print windows it sets up, the two
// print commands, and what remains after it is destroyed. It needs a display and the demo data.
TEST(PrintMainWindow, SharedPrinterAndPrintCommands) {
    test::ensureGLApplication();
    if (!test::haveDisplay()) GTEST_SKIP() << "no display";
    ASSERT_TRUE(test::prepareDemo());
    // Both settings are made before the window is built, so it starts with them.
    ConfigManager::instance()->setMap2DGrid(0);
    ConfigManager::instance()->setShowTutorialOnStart(false);
    // Declared outside the block, so the prompt outlives the window and also catches boxes raised
    // while it closes.
    RecordingPrompt prompt;
    {
        WinBrevant w("Testkarte", QLatin1String(demo::kSceneFile3D), test::DemoProduct::instance().folder());
        w.show();
        ASSERT_NE(w.printer(), nullptr);
        EXPECT_EQ(sharedprinter::printer(), w.printer());
        // Compares two truth values: the output is PDF exactly when the system has no printer. The
        // resolution and file name below are therefore checked only on such machines.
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
        // Exactly one box is required before the first one is read by index.
        ASSERT_EQ(prompt.boxes().size(), 1);
        EXPECT_EQ(prompt.boxes()[0].kind, RecordingPrompt::DialogBox);
        EXPECT_TRUE(WinPrintDialog::instance()->mapMode());
        // The poster command opens its window for the view's region.
        w.slot_look_print_poster();
        EXPECT_TRUE(w.printPosterWindow()->isVisible());
        EXPECT_EQ(w.printPosterWindow()->labelPages->text(), "1 Seite(n)");
        // Cancelling hides the window, but the main window still returns it.
        w.printPosterWindow()->slotCancel();
        EXPECT_FALSE(w.printPosterWindow()->isVisible());
    }
    // Nothing is left pointing at the window's printer or windows.
    EXPECT_EQ(sharedprinter::printer(), nullptr);
    // The stored callback must be empty once the window is gone, since calling it would otherwise
    // reach a destroyed object.
    EXPECT_FALSE(bool(viewpictures::printDialog().openForLine));
    // Puts back an empty set of callbacks, so later tests do not depend on this one.
    viewpictures::setPrintDialog({});
}

}  // namespace
