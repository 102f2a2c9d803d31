/*
 * Lays pages along the selected line object and prints them. open() picks the line, renders the
 * preview picture and fixes region_, the ground area that the preview covers; later layouts reuse
 * both until the window is opened again. The line belongs to the object manager and may disappear
 * in the meantime, so layoutPages() and printPages() check it before use.
 */
#include "gui/Printing/WPrintPath.h"

#include <QCoreApplication>
#include <QPrinter>

#include "LCGeoObj/GeoObjectManager.h"
#include "LCGeoObj/Path.h"
#include "app/Prompt.h"
#include "gui/Widgets/GuiHelpers.h"
#include "gui/Printing/PrintLayout.h"
#include "gui/Printing/PrintMapRender.h"
#include "gui/Views/Viewer2D.h"
#include "render/DispManager.h"

WPrintPath::WPrintPath(QWidget* parent) : WPrintPages(parent, "PrintPathDialog", "WPrintPath") {
    setObjectName(tr("PrintPathDialog"));
    preview->pixmap = QPixmap(kPreviewWidth, kPreviewHeight);
    preview->pixmap.fill(Qt::white);
}

void WPrintPath::open() {
    pages_.clear();
    line_ = nullptr;
    // The first selected object of type 1 is taken, and only that type makes the cast to Path
    // valid.
    for (LCGeoObject* object : GeoObjectManager::instance()->selectedObjects())
        if (object && object->geoObjectType() == 1) {
            line_ = static_cast<Path*>(object);
            break;
        }
    if (!line_) {
        Prompt::warning(this, tr("Fehler"), tr("Bitte wählen Sie ein Linienobjekt aus."));
        return;
    }
    if (line_->pointCount() < 2) {
        Prompt::warning(this, tr("Fehler"), tr("Das Linienobjekt enthält weniger als zwei Punkte."));
        // With the pointer cleared, a later layout or print request does nothing.
        line_ = nullptr;
        return;
    }
    Viewer2D* view = Viewer2D::instance();
    if (!view || !view->display) return;
    comboScale->setCurrentIndex(0);
    QImage picture;
    {
        // The view shows what it showed before once the preview is made.
        PrintViewState state(view);
        const BBox2D box = line_->boundingBox();
        view->zoomToRegion(box.min.x, box.min.y, box.max.x, box.max.y, false);
        QCoreApplication::processEvents();
        BBox2D shown;
        view->getViewRegion(&shown, true);
        const double cx = (shown.min.x + shown.max.x) / 2, cy = (shown.min.y + shown.max.y) / 2;
        // The region keeps the shown height and takes its width from the preview's proportions.
        // Both axes then get the same number of pixels per metre in drawPreview(), and pages are
        // not distorted.
        const double hh = shown.height() / 2, hw = hh * kPreviewWidth / kPreviewHeight;
        region_ = BBox2D(P2D(cx - hw, cy - hh), P2D(cx + hw, cy + hh));
        portrait->setChecked(true);
        // Setting the button does not send idClicked, so the slot is called by hand to turn the
        // printer and lay out the pages.
        slotOrient(0);
        // renderPreview() keeps a state of its own, which returns to the zoomed view; the outer
        // state then returns to the view from before open().
        picture = renderPreview(view, QSize(kPreviewWidth, kPreviewHeight));
    }
    // Without a picture the window is not shown at all.
    if (picture.isNull()) return;
    setPreviewImage(picture);
    show();
    layoutPages();
    drawPreview();
}

namespace {
// The line may have been deleted while the window was open.
bool alive(Path* line) {
    // Only the pointer's value is looked up; the line itself is not read, as it may no longer
    // exist.
    return line && GeoObjectManager::instance()->allObjects().contains(static_cast<LCGeoObject*>(line));
}
}  // namespace

void WPrintPath::layoutPages() {
    if (!alive(line_)) return;
    const QList<P2D> positions = line_->pointPositions();
    pages_ = printlayout::stripPages(std::vector<P2D>(positions.begin(), positions.end()), pageGroundWidth(),
                                     pageGroundHeight(), [this] { drawPreview(); });
    drawPreview();
    showPageCount();
}

void WPrintPath::drawPreview() {
    // Until open() has set a region there is nothing to scale to, and a zero size would divide by
    // zero below.
    if (region_.width() <= 0 || region_.height() <= 0) return;
    paintPages(region_, kPreviewWidth / region_.width(), kPreviewHeight / region_.height(), true);
}

bool WPrintPath::printPages() {
    Viewer2D* view = Viewer2D::instance();
    if (!alive(line_) || !view) return false;
    // The line is printed without its selection marks.
    const bool selected = line_->isSelected();
    line_->setSelected(false);
    mapprint::PageJob job;
    job.pages = pages_;
    job.attribution = dataAttributionText(1);
    job.context = "WPrintPath";
    const bool ok = mapprint::printPages(view, printer(), job, this, parentWidget());
    // The selection is put back after success, failure and cancelling alike, before the result is
    // returned.
    line_->setSelected(selected);
    return ok;
}
