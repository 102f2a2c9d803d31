/*
 * Runs the form that the two print windows have in common and leaves layout, drawing and printing
 * to their overrides. A change of orientation, scale or printer goes to layoutPages(), while the
 * grey switch only redraws the preview. The shared state is pages_, the page boxes on the ground,
 * and the pair colour_ and previewImage_, the map picture as rendered and as shown. Paper sizes
 * are read from the shared printer each time, so changes made in another window are picked up.
 */
#include "gui/Printing/WPrintPages.h"

#include <QButtonGroup>
#include <QCloseEvent>
#include <QPainter>
#include <QPrinter>
#include <QShowEvent>

#include "app/Prompt.h"
#include "gui/Printing/PrintLayout.h"
#include "gui/Printing/PrintMapRender.h"
#include "gui/Printing/PrintPainting.h"
#include "gui/Printing/SharedPrinter.h"
#include "gui/Views/Viewer2D.h"

WPrintPages::WPrintPages(QWidget* parent, const char* name, const char* context)
    : EnhWidget(parent, name, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint), context_(context) {
    setupUi(this);
    setWindowTitle(QCoreApplication::translate(context_, "Einstellungen für den Ausdruck"));
    orientation_ = new QButtonGroup(this);
    // The ids 0 and 1 are the values slotOrient receives. idClicked comes from user clicks only,
    // so setChecked() in showEvent does not start a new layout.
    orientation_->addButton(portrait, 0);
    orientation_->addButton(landscape, 1);
    // The printer is asked for its orientation and name when the window is
    // shown: making it at start-up would ask the system for its printers.
    connect(preview, &WPic::sigMouseMove, this, &WPrintPages::slotMouseMove);
    connect(buttonPrint, &QPushButton::clicked, this, &WPrintPages::slotPrint);
    connect(buttonCancel, &QPushButton::clicked, this, &WPrintPages::slotCancel);
    connect(orientation_, &QButtonGroup::idClicked, this, &WPrintPages::slotOrient);
    // activated is likewise sent for the user's choice only, not for setCurrentIndex().
    connect(comboScale, &QComboBox::activated, this, &WPrintPages::slotSetScale);
    connect(checkGrey, &QCheckBox::clicked, this, &WPrintPages::slotGray);
    connect(buttonSettings, &QPushButton::clicked, this, &WPrintPages::slotPrinterSetup);
}

void WPrintPages::showEvent(QShowEvent* event) {
    (printer().pageLayout().orientation() == QPageLayout::Landscape ? landscape : portrait)->setChecked(true);
    printerName->setText(sharedprinter::displayName(printer()));
    EnhWidget::showEvent(event);
}

QPrinter& WPrintPages::printer() const { return sharedprinter::printerOrDefault(); }

double WPrintPages::mmPerKm() const {
    const int i = comboScale->currentIndex();
    return i >= 0 && i < 8 ? printlayout::scales()[std::size_t(i)].mmPerKm : 0.0;
}

double WPrintPages::pageGroundWidth() const {
    // At 40 mm per km, a printable width of 200 mm covers 5 km, that is 5000 metres.
    return printlayout::groundSize(sharedprinter::printableWidthMm(printer()), mmPerKm());
}

double WPrintPages::pageGroundHeight() const {
    return printlayout::groundSize(sharedprinter::printableHeightMm(printer()), mmPerKm());
}

void WPrintPages::slotPrint() {
    // The window is hidden, not closed, and stays hidden whatever printPages() returns.
    hide();
    printPages();
}

void WPrintPages::slotCancel() { close(); }

void WPrintPages::closeEvent(QCloseEvent* event) { event->accept(); }

void WPrintPages::slotOrient(int orientation) {
    printer().setPageOrientation(orientation == 1 ? QPageLayout::Landscape : QPageLayout::Portrait);
    layoutPages();
}

void WPrintPages::slotSetScale(int) { layoutPages(); }

void WPrintPages::slotGray() {
    printer().setColorMode(checkGrey->isChecked() ? QPrinter::GrayScale : QPrinter::Color);
    // Starting again from the colour picture brings the colours back when the box is unticked.
    setPreviewImage(colour_);
    drawPreview();
}

void WPrintPages::slotPrinterSetup() {
    sharedprinter::setup(printer(), this);
    printerName->setText(sharedprinter::displayName(printer()));
    // The layout is redone even after a cancelled dialog, as the paper size decides how much
    // ground a page covers.
    layoutPages();
}

void WPrintPages::setPreviewImage(const QImage& colour) {
    colour_ = colour;
    previewImage_ = colour;
    // QImage copies share their pixels until one is written to; the grey conversion detaches this
    // copy, and colour_ stays as it is.
    if (checkGrey->isChecked()) printpaint::toGreyImage(previewImage_);
}

QImage WPrintPages::renderPreview(Viewer2D* view, const QSize& size) {
    if (!view || !view->display) return QImage();
    QImage picture(size, QImage::Format_RGB32);
    picture.fill(Qt::white);
    // The state restores the view on every return below. The ordinary paint pass still runs with
    // the view's own settings, since quiet() comes after it.
    PrintViewState state(view);
    view->slotProcessPaintGL();
    state.quiet();
    MapPrintTarget target(view);
    if (!target.create(this, context_)) return QImage();
    // The picture has to outlive the painter's work on it, so the painter is ended explicitly
    // before the picture is returned.
    QPainter painter(&picture);
    const bool ok = target.render(painter, QRect(QPoint(0, 0), size), nullptr);
    painter.end();
    return ok ? picture : QImage();
}

void WPrintPages::paintPages(const BBox2D& region, double sx, double sy, bool blueFrame) {
    // QPainter cannot begin on a null pixmap.
    if (preview->pixmap.isNull()) return;
    preview->pixmap.fill(Qt::white);
    QPainter painter(&preview->pixmap);
    if (!previewImage_.isNull()) painter.drawImage(0, 0, previewImage_);
    if (blueFrame) {
        painter.setPen(Qt::blue);
        painter.drawRect(QRect(QPoint(0, 0), QPoint(487, 397)));
    }
    painter.setPen(Qt::red);
    for (const BBox2D& page : pages_) painter.drawRect(printlayout::previewRect(page, region, sx, sy));
    painter.end();
    // The label copies the pixmap to the screen in its next paint event, after the painter here
    // has ended.
    preview->update();
}

void WPrintPages::showPageCount() {
    labelPages->setText(QCoreApplication::translate(context_, "%n Seite(n)", nullptr, int(pages_.size())));
}
