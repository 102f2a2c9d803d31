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

void WinBrevant::createPrintWindows() {
    printer_ = std::make_unique<QPrinter>(QPrinter::PrinterResolution);
    sharedprinter::configure(*printer_);
    sharedprinter::install(printer_.get());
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
    // The printer and the page-strip window go with this window: nothing may
    // reach them afterwards.
    QPrinter* printer = printer_.get();
    connect(this, &QObject::destroyed, [printer] {
        if (sharedprinter::printer() == printer) sharedprinter::install(nullptr);
        viewpictures::PrintDialog left = viewpictures::printDialog();
        left.openForLine = nullptr;
        viewpictures::setPrintDialog(left);
    });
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
