/*
 * Splits the map region of the 2D view into a grid of sheets and prints them one by one. Opening
 * renders a single preview picture; a later change of layout recomputes the page list and redraws
 * the preview without calling renderPreview again. The page list, kept in ground coordinates,
 * links layout to printing, so a layout must have filled it before printPages has anything to
 * send.
 */
#include "gui/Printing/WPrintPoster.h"

#include <QCoreApplication>
#include <QPrinter>

#include "app/ConfigManager.h"
#include "coords/CoordManager.h"
#include "gui/Widgets/GuiHelpers.h"
#include "gui/Printing/PrintLayout.h"
#include "gui/Printing/PrintMapRender.h"
#include "gui/Views/Viewer2D.h"
#include "render/overlay/CoordGrid.h"

WPrintPoster::WPrintPoster(QWidget* parent) : WPrintPages(parent, "PrintPosterDialog", "WPrintPoster") {
    setObjectName(tr("PrintPosterDialog"));
    preview->pixmap = QPixmap(previewSize_);
    preview->pixmap.fill(Qt::white);
    // "Abbrechen" first, then "Drucken".
    buttonGrid->removeWidget(buttonPrint);
    buttonGrid->removeWidget(buttonCancel);
    buttonGrid->addWidget(buttonCancel, 0, 0);
    buttonGrid->addWidget(buttonPrint, 0, 1);
}

void WPrintPoster::open() {
    pages_.clear();
    comboScale->setCurrentIndex(0);
    Viewer2D* view = Viewer2D::instance();
    if (!view || !view->display) return;
    view->getViewRegion(&region_, false);
    // The longer side gets 490 pixels: a region of 2000 by 1000 gives q = 2 and 490 x 245 pixels,
    // one of 1000 by 2000 gives 245 x 490. A region without height counts as square, which avoids
    // dividing by zero.
    const double q = region_.height() > 0 ? region_.width() / region_.height() : 1.0;
    previewSize_ = q < 1 ? QSize(int(490 * q), 490) : QSize(490, int(490 / q));
    portrait->setChecked(true);
    slotOrient(0);
    const QImage picture = renderPreview(view, previewSize_);
    if (picture.isNull()) return;
    setPreviewImage(picture);
    preview->pixmap = QPixmap(previewSize_);
    show();
    layoutPages();
    drawPreview();
}

void WPrintPoster::layoutPages() {
    if (comboScale->currentIndex() < 0) return;
    Viewer2D* view = Viewer2D::instance();
    BBox2D region = region_;
    if (view) view->getViewRegion(&region, false);
    const printlayout::PosterGrid grid = printlayout::posterGrid(region, pageGroundWidth(), pageGroundHeight());
    columns_ = grid.columns;
    rows_ = grid.rows;
    pages_ = grid.pages;
    drawPreview();
    showPageCount();
}

void WPrintPoster::drawPreview() {
    if (region_.width() <= 0 || region_.height() <= 0) return;
    // The two factors are computed separately because the preview size was cut to whole pixels, so
    // they can differ slightly.
    paintPages(region_, previewSize_.width() / region_.width(), previewSize_.height() / region_.height(), false);
}

bool WPrintPoster::printPages() {
    Viewer2D* view = Viewer2D::instance();
    if (!view || pages_.empty()) return false;
    const CoordManager* coords = CoordManager::instance();
    mapprint::PageJob job;
    // The job takes corners relative to the coordinate origin, while pages_ holds them absolute.
    for (const BBox2D& page : pages_) job.pages.emplace_back(coords->subtractOrigin(page.min), coords->subtractOrigin(page.max));
    job.attribution = dataAttributionText(0);
    job.context = "WPrintPoster";
    ConfigManager* config = ConfigManager::instance();
    // Read once before the job starts, because the callback below overwrites this same setting for
    // each sheet.
    const bool scaleBar = config->getMap2DMassstab() != 0;
    const int columns = columns_, count = int(pages_.size());
    job.beforePage = [=](int k) {
        const printlayout::SheetAids aids = printlayout::sheetAids(k, columns, count, scaleBar);
        CoordGrid::instance()->showLeftLabels = aids.leftLabels;
        CoordGrid::instance()->showBottomLabels = aids.bottomLabels;
        config->setMap2DMassstab(aids.scaleBar ? 1 : 0);
    };
    return mapprint::printPages(view, printer(), job, this, parentWidget());
}
