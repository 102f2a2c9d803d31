/*
 * Keeps one printer for the whole process, either handed over ready or made by a stored function
 * on the first request. Callers go through printerOrDefault(), which falls back to a printer of
 * its own when none is installed. Each installation replaces the one before and records an owner,
 * which uninstall() checks.
 */
#include "gui/Printing/SharedPrinter.h"

#include <QDir>
#include <QFile>
#include <QPainter>
#include <QFileInfo>
#include <QPrintDialog>
#include <QPrinter>
#include <QPrinterInfo>

#include "app/Product.h"
#include "app/Prompt.h"
#include "gui/Printing/PrintLayout.h"

namespace sharedprinter {

namespace {
QPrinter* gPrinter = nullptr;
std::function<QPrinter*()> gMake;  // until the printer is first asked for
// Only compared, never dereferenced; install() uses the printer's own address as the owner.
const void* gOwner = nullptr;
}

QPrinter* printer() {
    if (!gPrinter && gMake) {
        const std::function<QPrinter*()> make = std::move(gMake);
        // Cleared before the call, so make() runs at most once per installation, even if it asks
        // for the printer itself or returns null.
        gMake = nullptr;
        gPrinter = make();
    }
    return gPrinter;
}

QPrinter& printerOrDefault() {
    if (QPrinter* installed = printer()) return *installed;
    // Made on the first call that needs it and kept until the program ends.
    static QPrinter* own = [] {
        auto* p = new QPrinter(QPrinter::PrinterResolution);
        configure(*p);
        return p;
    }();
    return *own;
}

void install(QPrinter* p) {
    gPrinter = p;
    gMake = nullptr;
    gOwner = p;
}

void installOnFirstUse(const void* owner, std::function<QPrinter*()> make) {
    gPrinter = nullptr;
    gMake = std::move(make);
    gOwner = owner;
}

void uninstall(const void* owner) {
    // An owner whose installation has since been replaced cannot remove its successor's printer.
    if (!owner || owner != gOwner) return;
    gPrinter = nullptr;
    gMake = nullptr;
    gOwner = nullptr;
}

void configure(QPrinter& p) {
    if (!QPrinterInfo::availablePrinterNames().isEmpty()) return;
    p.setOutputFormat(QPrinter::PdfFormat);
    QString folder = Product::getDocumentsDir();
    if (folder.isEmpty()) folder = QDir::homePath();
    p.setOutputFileName(QDir(folder).filePath(QStringLiteral("Ausdruck.pdf")));
    // A PDF printer reports 72 dpi unless told otherwise.
    p.setResolution(300);
}

bool setup(QPrinter& p, QWidget* parent) {
    QPrintDialog dialog(&p, parent);
    return Prompt::exec(dialog) == QDialog::Accepted;
}

void abortJob(QPrinter& p, QPainter& painter) {
    const bool pdf = p.outputFormat() == QPrinter::PdfFormat;
    p.abort();
    // The painter ends before the file is removed, as ending it may still write to the file.
    painter.end();
    if (pdf && !p.outputFileName().isEmpty()) QFile::remove(p.outputFileName());
}

QString displayName(const QPrinter& p) {
    if (p.outputFormat() == QPrinter::PdfFormat) return QFileInfo(p.outputFileName()).fileName();
    return p.printerName();
}

double printableWidthMm(QPrinter& p) { return printlayout::pixelsToMm(p.width(), p.logicalDpiX()); }

double printableHeightMm(QPrinter& p) { return printlayout::pixelsToMm(p.height(), p.logicalDpiY()); }

}  // namespace sharedprinter
