// The main window's printing: the shared printer, the page-strip and poster
// windows, and the ribbon's print commands.

#include <QPrinter>

#include "gui/Printing/SharedPrinter.h"
#include "gui/Views/ViewPictures.h"
#include "gui/Views/Win2D.h"
#include "gui/Views/Win3D.h"
#include "gui/TiravelGUI/WinBrevant.h"
#include "gui/Printing/WinPrintDialog.h"
#include "gui/Printing/WPrintPath.h"
#include "gui/Printing/WPrintPoster.h"

QPrinter* WinBrevant::printer() const {
    if (!printer_) {
        printer_ = std::make_unique<QPrinter>(QPrinter::PrinterResolution);
        sharedprinter::configure(*printer_);
    }
    return printer_.get();
}

void WinBrevant::createPrintWindows() {
    // The printer is made when a print window first asks for it: making it
    // loads the print system's plugin and asks it for the printers.
    sharedprinter::installOnFirstUse(this, [this] { return printer(); });
    printPath_ = new WPrintPath(this);
    printPath_->setWindowIcon(QIcon(QStringLiteral(":/Korvan_Icons/KorvanGUI/Icon/drucken_linie_32.png")));
    printPath_->hide();
    printPoster_ = new WPrintPoster(this);
    printPoster_->setWindowIcon(QIcon(QStringLiteral(":/Korvan_Icons/KorvanGUI/Icon/drucken_poster_32.png")));
    printPoster_->hide();
    WinPrintDialog::install();
    viewpictures::PrintDialog hooks = viewpictures::printDialog();
    WPrintPath* path = printPath_;
    hooks.openForLine = [path] { path->open(); };
    viewpictures::setPrintDialog(hooks);
}

void WinBrevant::slot_look_print_this() {
    if (!startCommand(tb_look_print_this, 1)) return;
    is2DActive() ? win2D_->slotPrint() : win3D_->slotPrint();
}

void WinBrevant::slot_look_print_line() {
    if (!startCommand(tb_look_print_line, 1)) return;
    win2D_->slotPrintLine();
}

void WinBrevant::slot_look_print_poster() {
    if (!startCommand(tb_look_print_poster, 1)) return;
    printPoster_->open();
}
