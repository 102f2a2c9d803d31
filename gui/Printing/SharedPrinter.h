#pragma once
// The printer that the map print dialog, the page-strip window and the poster
// window share, so that the printer chosen, the orientation and the colour
// mode carry over between them. The main window installs how to make it
// (printer resolution): it is made when it is first asked for, as finding
// the system's printers can take long, and not while the program starts.

#include <QString>

#include <functional>

class QPainter;
class QPrinter;
class QWidget;

namespace sharedprinter {

QPrinter* printer();
// The installed printer, else one of the print windows' own (configured as
// below) for a window used without a main window.
QPrinter& printerOrDefault();
// The caller keeps ownership; null removes it.
void install(QPrinter* printer);
// The printer made by make() when it is first asked for; the owner keeps
// what make() returns. uninstall(owner) removes it again, made or not.
void installOnFirstUse(const void* owner, std::function<QPrinter*()> make);
void uninstall(const void* owner);
// Without any printer on the system: PDF at 300 dpi into a file in the
// user's documents folder ("Ausdruck.pdf"); with one, the system's default.
void configure(QPrinter& printer);
// The system's print set-up dialog on the printer, through the prompt
// interface; true when it was accepted.
bool setup(QPrinter& printer, QWidget* parent);
// Ends a failed or cancelled job: the job is aborted and the painter ended.
// A PDF file cannot be aborted: the file this job began is removed, so that
// no empty or partial document is left behind.
void abortJob(QPrinter& printer, QPainter& painter);
// The name shown for the printer: its name, or the PDF file it writes.
QString displayName(const QPrinter& printer);
// Printable width and height in millimetres (device pixels at the
// printer's resolution, 0 dpi read as 300).
double printableWidthMm(QPrinter& printer);
double printableHeightMm(QPrinter& printer);

}  // namespace sharedprinter
