/*
 * Shows one picture on a drawing of the printer's sheet, lets the user place it, and prints it
 * there. The placement is kept in millimetres from the corner of the printable area; the preview
 * turns it into label pixels and slotPrint into printer pixels, so both show the same layout. In
 * image mode the stored picture itself is printed, while in map mode the map is rendered again
 * straight onto the printer. Widening the region replaces the picture, region and camera used for
 * rendering and keeps the earlier state in saved_, which choosing a scale brings back. The printer
 * is shared, so its metrics are read again before they are used for layout.
 */
#include "gui/Printing/WinPrintDialog.h"

#include <QCloseEvent>
#include <QLayout>
#include <QMouseEvent>
#include <QPainter>
#include <QPrinter>
#include <QProgressDialog>

#include <cmath>

#include "app/Product.h"
#include "app/Prompt.h"
#include "coords/CoordManager.h"
#include "features/FeatureManager.h"
#include "gui/Widgets/GuiHelpers.h"
#include "gui/Printing/PrintMapRender.h"
#include "gui/Printing/PrintPainting.h"
#include "gui/Printing/PrintPreviewLabels.h"
#include "gui/Printing/SharedPrinter.h"
#include "gui/Views/ViewPictures.h"
#include "gui/Views/Viewer2D.h"
#include "render/DispManager.h"

namespace {

constexpr double kPi = 3.1415926535;

}  // namespace

WinPrintDialog* WinPrintDialog::instance() {
    static WinPrintDialog* dialog = new WinPrintDialog();
    return dialog;
}

void WinPrintDialog::install() {
    // Starts from the hooks already set, so that entries other than the two replaced here are
    // kept. The lambdas ask for the dialog only when called, so installing them does not build it.
    viewpictures::PrintDialog hooks = viewpictures::printDialog();
    hooks.openForImage = [](const QImage& image, bool attribution) {
        instance()->openForImage(image, attribution);
    };
    hooks.openForMap = [](const QImage& image, bool attribution, const BBox2D& region) {
        instance()->openForMap(image, attribution, region);
    };
    viewpictures::setPrintDialog(hooks);
}

WinPrintDialog::WinPrintDialog() : EnhDialog(nullptr) {
    setupUi(this);
    buttonPrint->setDefault(true);
    preview_ = new WNPic(frame);
    preview_->setScaledContents(true);
    preview_->setSizePolicy(QSizePolicy::MinimumExpanding, QSizePolicy::MinimumExpanding);
    preview_->setMouseTracking(true);
    // A placeholder one pixel wide. The preview is at least 20 pixels wide, so the first
    // drawPreview is sure to replace it.
    preview_->pixmap = QPixmap(1, 1);
    readMetrics();
    connect(buttonPrint, &QPushButton::clicked, this, &WinPrintDialog::slotPrint);
    connect(buttonCancel, &QPushButton::clicked, this, &WinPrintDialog::slotCancel);
    connect(buttonCenter, &QPushButton::clicked, this, &WinPrintDialog::slotCenter);
    connect(buttonMaximize, &QPushButton::clicked, this, &WinPrintDialog::slotMax);
    connect(comboFormat, &QComboBox::activated, this, &WinPrintDialog::slotOrient);
    connect(comboScale, &QComboBox::activated, this, &WinPrintDialog::slotSetScale);
    connect(checkGrey, &QCheckBox::stateChanged, this, &WinPrintDialog::slotGray);
    connect(checkRatio, &QCheckBox::stateChanged, this, &WinPrintDialog::slotFixedRatio);
    connect(extendButton, &QPushButton::clicked, this, &WinPrintDialog::slotExtend);
    connect(preview_, &WNPic::sigMouseMove, this, &WinPrintDialog::slotMouseMove);
    connect(preview_, &WNPic::sigResize, this, &WinPrintDialog::slotResize);
    connect(buttonSettings, &QPushButton::clicked, this, &WinPrintDialog::slotSettings);
    connect(this, &EnhDialog::sigWidgetResize, this, &WinPrintDialog::slotWidgetResize);
}

QPrinter& WinPrintDialog::printer() const { return sharedprinter::printerOrDefault(); }

// Turns the printer's pixel size into millimetres with the effective resolution and takes paper
// size and margins from the page layout. Orientation and settings change all of these values, so
// callers run it again after touching the printer.
void WinPrintDialog::readMetrics() {
    QPrinter& p = printer();
    dpiX_ = printlayout::effectiveDpi(p.logicalDpiX());
    dpiY_ = printlayout::effectiveDpi(p.logicalDpiY());
    printableW_ = printlayout::pixelsToMm(p.width(), dpiX_);
    printableH_ = printlayout::pixelsToMm(p.height(), dpiY_);
    const QPageLayout layout = p.pageLayout();
    const QRectF paper = layout.fullRect(QPageLayout::Millimeter);
    const QMarginsF margins = layout.margins(QPageLayout::Millimeter);
    paperW_ = paper.width();
    paperH_ = paper.height();
    marginL_ = margins.left();
    marginT_ = margins.top();
}

// ------------------------------------------------------------ opening

void WinPrintDialog::openForImage(const QImage& image, bool withAttribution) {
    mapMode_ = false;
    saved_.reset();
    groupScaling->hide();
    extendButton->hide();
    checkRatio->setChecked(false);
    checkRatio->setEnabled(true);
    setImage(image, withAttribution);
    ratio_ = image.height() > 0 ? double(image.width()) / image.height() : 1.0;
    Prompt::exec(*this);
}

void WinPrintDialog::openForMap(const QImage& image, bool withAttribution, const BBox2D& region) {
    mapMode_ = true;
    region_ = region;
    groupScaling->show();
    extendButton->show();
    checkRatio->setChecked(true);
    checkRatio->setEnabled(false);
    // Set before setImage, because the redraw in there already clamps the placement to this ratio.
    ratio_ = region.height() > 0 ? region.width() / region.height() : 1.0;
    saved_.reset();
    setImage(image, withAttribution);
    // Runs after setImage, which has just read the printable size that decides which scales fit.
    fillScales();
    Prompt::exec(*this);
}

void WinPrintDialog::setImage(const QImage& image, bool withAttribution) {
    readMetrics();
    attribution_ = withAttribution;
    image_ = image;
    // The preview is scaled from a reduced copy to keep redrawing quick: 2048 x 1024 pixels become
    // 512 x 256. The full picture stays in image_ for printing.
    previewSource_ = image.width() > 512 || image.height() > 512
                         ? image.scaled(512, 512, Qt::KeepAspectRatio, Qt::SmoothTransformation)
                         : image;
    // Dropped so that drawPreview builds a new one. It compares only sizes, and a new picture
    // shown at the old size would otherwise keep the old content.
    previewPicture_ = QImage();
    aspect_ = image.width() > 0 ? double(image.height()) / image.width() : 1.0;
    pixelSize_ = image.size();
    placeNew();
    // Setting the index from code does not emit activated, so this shows the printer's orientation
    // without running slotOrient.
    comboFormat->setCurrentIndex(printer().pageLayout().orientation() == QPageLayout::Landscape ? 1 : 0);
    dragMode_ = 0;
    // Gives the frame its final size now, since drawPreview measures it.
    if (layout()) layout()->activate();
    drawPreview();
}

void WinPrintDialog::placeNew() {
    placement_.width = 256;
    // With an aspect of 0.75 the height becomes 192 mm. The size is not compared with the page
    // here; the redraw that follows passes the placement through clamp.
    placement_.height = int(256 * aspect_);
    printlayout::centre(placement_, printableW_, printableH_);
}

void WinPrintDialog::fillScales() {
    comboScale->clear();
    // Entry 0 means that no scale is chosen, so scale i sits at entry i + 1 and slotSetScale
    // subtracts one again.
    comboScale->addItem(tr("- Keine Auswahl -"));
    const int n = printlayout::fittingScales(region_.width(), region_.height(), printableW_, printableH_);
    for (int i = 0; i < n; ++i) comboScale->addItem(tr(printlayout::scales()[std::size_t(i)].text));
    comboScale->setCurrentIndex(0);
}

void WinPrintDialog::refresh() {
    readMetrics();
    drawPreview();
}

// ------------------------------------------------------------ preview

void WinPrintDialog::rebuildPreviewPicture(const QSize& size) {
    if (previewSource_.isNull() || size.width() < 1 || size.height() < 1) {
        previewPicture_ = QImage();
        return;
    }
    // Scales from the reduced source and not from the last preview, so repeated resizing does not
    // add up losses. Grey is applied to the result only, which lets unchecking the box bring the
    // colours back.
    previewPicture_ = previewSource_.scaled(size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    if (checkGrey->isChecked()) printpaint::toGreyImage(previewPicture_);
}

void WinPrintDialog::drawPreview() {
    textPrinterName->setText(sharedprinter::displayName(printer()));
    const int c = std::max(20, std::min(frame->width(), frame->height()) - 10);
    if (c != preview_->pixmap.width()) preview_->pixmap = QPixmap(c, c + 5);
    readMetrics();
    // Pixels per millimetre, chosen so that the longer paper side fills the label less 10 pixels.
    // With c = 430 and paper of 210 x 297 mm this is 420 / 297, about 1.41, and the sheet starts
    // 66.5 pixels from the left. The lower limit of 1 keeps a paper size of zero from dividing by
    // zero.
    const double a = (c - 10) / std::max(1.0, std::max(paperW_, paperH_));
    previewScale_ = a;
    const double paperLeft = (c - paperW_ * a) / 2, paperTop = (c - paperH_ * a) / 2;
    preview_->pixmap.fill(palette().color(QPalette::Window));
    QPainter painter(&preview_->pixmap);
    // Painted from back to front: shadow, paper, printable area, then the picture. Each covers
    // part of the one before, so the order matters.
    painter.fillRect(QRectF(paperLeft + 4, paperTop + 4, paperW_ * a, paperH_ * a), QColor(50, 50, 50));
    painter.fillRect(QRectF(paperLeft, paperTop, paperW_ * a, paperH_ * a), QColor(255, 255, 200));
    const double areaLeft = paperLeft + marginL_ * a, areaTop = paperTop + marginT_ * a;
    painter.fillRect(QRectF(areaLeft, areaTop, printableW_ * a, printableH_ * a), Qt::white);
    // Changes the stored placement itself, so a redraw is also the step that brings moved, resized
    // or newly computed placements within bounds before they are used for printing.
    printlayout::clamp(placement_, printableW_, printableH_, a, fixedRatio_, ratio_);
    // The edges are converted one by one and kept for slotMouseMove, which compares the pointer
    // with them. The picture is rebuilt only when their distance changes.
    rect_[0] = int(areaLeft) + int(a * placement_.left);
    rect_[2] = int(areaLeft) + int(a * (placement_.left + placement_.width));
    rect_[1] = int(areaTop) + int(a * placement_.top);
    rect_[3] = int(areaTop) + int(a * (placement_.top + placement_.height));
    const QSize size(rect_[2] - rect_[0], rect_[3] - rect_[1]);
    if (previewPicture_.size() != size) rebuildPreviewPicture(size);
    if (!previewPicture_.isNull()) painter.drawImage(QPoint(rect_[0], rect_[1]), previewPicture_);
    painter.end();
    preview_->resize(preview_->pixmap.size());
    preview_->move((frame->width() - c) / 2, (frame->height() - c - 5) / 2);
    preview_->update();
}

// ------------------------------------------------------------ slots

void WinPrintDialog::slotCenter() {
    printlayout::centre(placement_, printableW_, printableH_);
    drawPreview();
}

void WinPrintDialog::slotMax() {
    placement_ = printlayout::maximised(printableW_, printableH_, aspect_);
    drawPreview();
    comboScale->setCurrentIndex(0);
}

void WinPrintDialog::slotOrient(int orientation) {
    // The combo box passes its index: 1 is landscape, and other values give portrait.
    printer().setPageOrientation(orientation == 1 ? QPageLayout::Landscape : QPageLayout::Portrait);
    readMetrics();
    drawPreview();
    // A turned sheet has another printable size, so other scales may fit. The list is left alone
    // while a widened region is in use.
    if (mapMode_ && !saved_) fillScales();
}

void WinPrintDialog::slotSetScale(int num) {
    if (!mapMode_) return;
    // A scale applies to the region the dialog was opened with, so a widening is undone first,
    // together with its picture, ratio and camera. Only then may the region be measured below.
    if (saved_) {
        region_ = saved_->region;
        if (Viewer2D* view = Viewer2D::instance()) view->display->setCamera(saved_->camera);
        image_ = saved_->image;
        previewSource_ = saved_->previewSource;
        previewPicture_ = saved_->previewPicture;
        ratio_ = saved_->ratio;
        aspect_ = image_.width() > 0 ? double(image_.height()) / image_.width() : 1.0;
        pixelSize_ = image_.size();
        saved_.reset();
    }
    if (num >= 1 && num <= 8) {
        // The region is taken in metres: 4000 m at 40 mm per km give a placement 160 mm wide.
        // Entry 0 falls outside the range and leaves the placement as it is.
        const double f = printlayout::scales()[std::size_t(num - 1)].mmPerKm;
        placement_.width = region_.width() / 1000.0 * f;
        placement_.height = region_.height() / 1000.0 * f;
        drawPreview();
    }
}

void WinPrintDialog::slotGray(int) {
    // An empty preview picture forces a rebuild, and the rebuild looks at the grey box.
    previewPicture_ = QImage();
    drawPreview();
}

void WinPrintDialog::slotRatio() { drawPreview(); }

void WinPrintDialog::slotFixedRatio(int state) {
    fixedRatio_ = state != Qt::Unchecked;
    drawPreview();
}

void WinPrintDialog::slotResize(QResizeEvent*) { drawPreview(); }

void WinPrintDialog::slotWidgetResize(QSize) { drawPreview(); }

void WinPrintDialog::slotSettings() {
    sharedprinter::setup(printer(), this);
    readMetrics();
    // The settings may have changed the paper, so the picture goes back to its starting size and
    // the middle of the page.
    placeNew();
    drawPreview();
}

// Leaves saved_ set, so a second call sets the same camera again. The next opening clears it.
void WinPrintDialog::restoreSavedCamera() {
    if (!saved_) return;
    if (Viewer2D* view = Viewer2D::instance()) view->display->setCamera(saved_->camera);
}

void WinPrintDialog::slotCancel() {
    restoreSavedCamera();
    done(QDialog::Rejected);
}

void WinPrintDialog::closeEvent(QCloseEvent* event) {
    restoreSavedCamera();
    EnhDialog::closeEvent(event);
}

// Handles press, move and release alike. Qt reports no button for a move, so a button event during
// a drag ends it, and a press while idle starts one. The modes index the cursor table, where 0 is
// no drag and 1 moves the whole picture.
void WinPrintDialog::slotMouseMove(QMouseEvent* event) {
    const QPoint pos = event->position().toPoint() - QPoint(4, 4);
    const int h = printlayout::zone(pos.x(), rect_[0], rect_[2]);
    const int v = printlayout::zone(pos.y(), rect_[1], rect_[3]);
    const bool button = event->button() != Qt::NoButton;
    if (dragMode_ == 0) {
        const int mode = printlayout::dragMode(h, v);
        static const Qt::CursorShape shapes[10] = {
            Qt::ArrowCursor,     Qt::SizeAllCursor,   Qt::SizeFDiagCursor, Qt::SizeVerCursor,  Qt::SizeBDiagCursor,
            Qt::SizeHorCursor,   Qt::SizeFDiagCursor, Qt::SizeVerCursor,   Qt::SizeBDiagCursor, Qt::SizeHorCursor};
        preview_->setCursor(shapes[mode]);
        if (button && event->type() == QEvent::MouseButtonPress) dragMode_ = mode;
    } else if (button) {
        dragMode_ = 0;
    } else {
        const double a = previewScale_ > 0 ? previewScale_ : 1.0;
        // Pointer steps are pixels and the placement is millimetres: at 1.4 pixels per millimetre,
        // 14 pixels move it by 10 mm.
        const double dx = (pos.x() - lastPos_.x()) / a, dy = (pos.y() - lastPos_.y()) / a;
        // Resizing departs from the chosen map scale, so the list returns to no selection. Moving
        // keeps the scale.
        if (dragMode_ != 1) comboScale->setCurrentIndex(0);
        printlayout::drag(dragMode_, placement_, dx, dy, fixedRatio_);
    }
    const bool moved = pos != lastPos_;
    // Stored on each event, also without a drag, so that the first step of a drag is measured from
    // where the button went down.
    lastPos_ = pos;
    if (dragMode_ != 0 && moved) drawPreview();
}

// ------------------------------------------------------------ expanding

bool WinPrintDialog::renderExpanded(const BBox2D& region, QImage& out) {
    Viewer2D* view = Viewer2D::instance();
    if (!view || !view->display) return false;
    // Draws into a local picture and hands it out only on success, so the caller's image is
    // untouched after a failure. Both pixelSize_ and expandedCamera_ must be set beforehand.
    QImage picture(pixelSize_, QImage::Format_RGB32);
    picture.fill(Qt::white);
    QPainter painter(&picture);
    PrintViewState state(view);
    view->display->setResolution(pixelSize_.width(), pixelSize_.height());
    view->display->setCamera(expandedCamera_);
    state.quiet();
    // Passes a hundredth of the printer's resolution, 3 at 300 dpi, where renderMap passes the
    // full value.
    FeatureManager::instance()->updateDrawList(region, int(dpiX_ * 0.01));
    MapPrintTarget target(view);
    if (!target.create(this, "WinPrintDialog")) return false;
    const bool ok = target.render(painter, QRect(QPoint(0, 0), pixelSize_), nullptr);
    painter.end();
    if (ok) out = picture;
    return ok;
}

void WinPrintDialog::slotExtend() {
    Viewer2D* view = Viewer2D::instance();
    if (!mapMode_ || !view || !view->display) return;
    readMetrics();
    const double a = previewScale_ > 0 ? previewScale_ : 1.0;
    // The printable size in whole preview pixels. Dividing by a again gives millimetres, slightly
    // rounded down: 190.5 mm at 1.4 pixels per millimetre become 266 pixels and then 190 mm.
    const int d = int(a * printableW_), e = int(a * printableH_);
    const BBox2D grown = printlayout::expandedRegion(region_, placement_, d / a, e / a);
    // Taken before anything changes, but stored in saved_ only once rendering has worked.
    const Saved before{view->display->camera, region_, image_, previewSource_, previewPicture_, ratio_, placement_};
    const QSize pixelsBefore = pixelSize_;
    const Camera cameraBefore = expandedCamera_;
    // The camera of the grown region, straight over its centre.
    const P2D origin = CoordManager::instance()->origin2D;
    Camera camera = view->display->camera;
    // Keeps the direction of view: the point looked at is shifted along with the eye.
    const V3D offset = camera.Poi - camera.EyePos;
    const P3D eye((grown.min.x + grown.max.x) / 2 - origin.x, (grown.min.y + grown.max.y) / 2 - origin.y,
                  camera.EyePos.z);
    pixelSize_ = QSize(int(3 * printableW_), int(3 * printableH_));
    camera.setResolution(pixelSize_.width(), pixelSize_.height());
    // The angle from the vertical to the region's edge, in degrees. A region 2000 wide seen from a
    // height of 1000 gives atan(1), which is 45.
    camera.setFovX(float(std::atan(0.5 * grown.width() / eye.z) * 180 / kPi));
    camera.setFovY(float(std::atan(0.5 * grown.height() / eye.z) * 180 / kPi));
    camera.setEye(eye);
    camera.setPOI(eye + offset);
    expandedCamera_ = camera;
    QImage rendered;
    if (!renderExpanded(grown, rendered)) {
        // These two members were changed for the attempt, so putting them back restores the
        // dialog's state.
        pixelSize_ = pixelsBefore;
        expandedCamera_ = cameraBefore;
        return;
    }
    // Only the first widening is stored, so after several in a row the way back still leads to the
    // original region.
    if (!saved_) saved_ = before;
    region_ = grown;
    ratio_ = grown.height() > 0 ? grown.width() / grown.height() : 1.0;
    readMetrics();
    image_ = rendered;
    previewSource_ = rendered.scaled(300, 300, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    previewPicture_ = QImage();
    aspect_ = double(rendered.height()) / rendered.width();
    placement_ = {0, 0, std::min(printableW_, d / a), std::min(printableH_, e / a)};
    drawPreview();
}

// ------------------------------------------------------------ printing

bool WinPrintDialog::renderMap(QPainter& painter, const QRect& rect, QProgressDialog* progress) {
    Viewer2D* view = Viewer2D::instance();
    if (!view || !view->display) return false;
    PrintViewState state(view);
    // After a widening the view's own camera does not match region_, so the camera computed for it
    // is used.
    if (saved_) {
        view->display->setResolution(pixelSize_.width(), pixelSize_.height());
        view->display->setCamera(expandedCamera_);
    }
    view->resetQuadTree(true);
    state.quiet();
    FeatureManager::instance()->updateDrawList(region_, dpiX_);
    MapPrintTarget target(view);
    if (!target.create(this, "WinPrintDialog")) return false;
    const bool ok = target.render(painter, rect, progress);
    view->resetQuadTree(false);
    return ok;
}

void WinPrintDialog::slotPrint() {
    hide();
    QPrinter& p = printer();
    // Name, colour mode and page mode are set before the painter begins, since QPrinter does not
    // take such changes while a job is active.
    if (const Product* product = Product::current()) p.setDocName(QString::fromLocal8Bit(product->getProdName()));
    p.setColorMode(checkGrey->isChecked() ? QPrinter::GrayScale : QPrinter::Color);
    // Puts the painter's origin at the corner of the printable area, the point from which the
    // placement is measured.
    p.setFullPage(false);
    QPainter painter;
    if (!painter.begin(&p)) {
        restoreSavedCamera();
        done(QDialog::Rejected);
        return;
    }
    readMetrics();
    // Printer pixels per millimetre: 2244 pixels over 190 mm give about 11.8, so a picture 100 mm
    // wide covers 1181 pixels.
    const double sx = p.width() / printableW_, sy = p.height() / printableH_;
    const QRect target(int(placement_.left * sx), int(placement_.top * sy), int(placement_.width * sx),
                       int(placement_.height * sy));
    std::unique_ptr<QProgressDialog> progress = mapprint::makeProgress("WinPrintDialog", "Daten einladen...", nullptr);
    bool ok;
    if (mapMode_) {
        ok = renderMap(painter, target, progress.get());
    } else {
        // Grey is applied to a copy, so image_ keeps its colours.
        QImage picture = image_;
        if (checkGrey->isChecked()) printpaint::toGreyImage(picture);
        ok = printpaint::drawImageByTiles(painter, picture, target.x(), target.y(), target.width(), target.height(),
                                          progress.get());
    }
    if (ok) {
        if (attribution_)
            printpaint::drawAttributionLine(painter, target.x() + 10, target.y() + target.height(), target.width(), -1,
                                            dataAttributionText(mapMode_ ? 1 : 2));
        QCoreApplication::processEvents();
        painter.end();
        progress->setValue(progress->maximum());
    } else {
        // A failed or cancelled drawing must not end as a normal job, so the painter is handed to
        // abortJob instead of being ended here.
        sharedprinter::abortJob(p, painter);
    }
    progress->close();
    restoreSavedCamera();
    done(ok ? QDialog::Accepted : QDialog::Rejected);
}
