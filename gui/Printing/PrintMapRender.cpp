/*
 * Draws boxes of the 2D map through the display's offscreen path into a QPainter, which may work
 * on a printer or on an image. A PrintViewState has to exist before the first change to the view,
 * because its constructor takes the snapshot that its destructor writes back. printPages fits the
 * display to the page shape, and only then does renderPages create the MapPrintTarget, which
 * copies the display's size. For each page the features of its box are selected, the camera is
 * moved and one frame is drawn. Failure and cancelling both come back as false, which printPages
 * turns into an aborted job.
 */
#include "gui/Printing/PrintMapRender.h"

#include <QCoreApplication>
#include <QPainter>
#include <QPrinter>
#include <QProgressDialog>

#include <cmath>

#include "app/ConfigManager.h"
#include "app/Product.h"
#include "app/startup/IdleLoop.h"
#include "coords/CoordManager.h"
#include "features/FeatureManager.h"
#include "gui/Printing/PrintLayout.h"
#include "gui/Printing/PrintPainting.h"
#include "gui/Printing/SharedPrinter.h"
#include "gui/Views/ViewPictures.h"
#include "gui/Views/Viewer2D.h"
#include "render/DispManager.h"
#include "render/RenderTexture.h"
#include "render/TrAction.h"
#include "render/overlay/CoordGrid.h"

// Without a view or display the view's members keep their defaults, and the destructor skips the
// same part. The pause flag, the scale bar and the grid switches do not belong to the view, so
// they are recorded either way.
PrintViewState::PrintViewState(Viewer2D* view) : view_(view) {
    if (view_ && view_->display) {
        camera_ = view_->display->camera;
        width_ = view_->display->windowWidth;
        height_ = view_->display->windowHeight;
        overlays_ = view_->overlaysVisible();
        attribution_ = view_->attributionVisible();
        loading_ = view_->isPaintingEnabled();
        quadTreeFlag_ = view_->quadTreeFlag();
    }
    paused_ = IdleLoop::paused;
    scaleBar_ = ConfigManager::instance()->getMap2DMassstab();
    CoordGrid* grid = CoordGrid::instance();
    leftLabels_ = grid->showLeftLabels;
    bottomLabels_ = grid->showBottomLabels;
}

PrintViewState::~PrintViewState() {
    // Only a pause set by quiet() is lifted here; a state that was never quieted leaves the loader
    // alone.
    if (featuresPaused_) FeatureManager::instance()->setLoaderPaused(false);
    CoordGrid* grid = CoordGrid::instance();
    grid->showLeftLabels = leftLabels_;
    grid->showBottomLabels = bottomLabels_;
    ConfigManager* config = ConfigManager::instance();
    if (config->getMap2DMassstab() != scaleBar_) config->setMap2DMassstab(scaleBar_);
    IdleLoop::paused = paused_;
    if (!view_ || !view_->display) return;
    // The size goes back before the camera, so that the recorded camera is the last thing written
    // to the display.
    if (view_->display->windowWidth != width_ || view_->display->windowHeight != height_)
        view_->display->setResolution(width_, height_);
    view_->display->setCamera(camera_);
    view_->setBackgroundLoading(loading_);
    view_->setQuadTreeFlag(quadTreeFlag_);
    view_->setAttributionVisible(attribution_);
    view_->applyOverlayVisibility(overlays_);
}

void PrintViewState::quiet() {
    IdleLoop::paused = true;
    // The features of a printed area are loaded completely at once.
    if (!featuresPaused_) {
        // The flag set along with the pause keeps a second call from pausing again and tells the
        // destructor that there is a pause to lift.
        FeatureManager::instance()->setLoaderPaused(true);
        featuresPaused_ = true;
    }
    if (!view_) return;
    view_->setQuadTreeFlag(0);
    view_->setBackgroundLoading(false);
    view_->setAttributionVisible(false);
    view_->applyOverlayVisibility(false);
}

MapPrintTarget::MapPrintTarget(Viewer2D* view) : view_(view) {}

// Defined here and not in the header, where RenderTexture is only declared: unique_ptr needs the
// complete type to delete it.
MapPrintTarget::~MapPrintTarget() = default;

// The target takes the display's current size, at least 1 x 1, so a change of resolution has to
// come before this call. A missing display ends in the same warning as a failed initialisation.
bool MapPrintTarget::create(QWidget* warnParent, const char* context) {
    DispManager* display = view_ ? view_->display : nullptr;
    if (display) {
        target_ = std::make_unique<RenderTexture>(std::max(1, display->windowWidth), std::max(1, display->windowHeight));
        if (!viewpictures::targetFailureForced() && target_->Initialize(true, true, true, true, true, 8, 8, 8, 8))
            return true;
    }
    // A target that failed to initialise is dropped, so that render() finds a null pointer and
    // returns false.
    target_.reset();
    viewpictures::warnTargetFailure(warnParent, context);
    return false;
}

bool MapPrintTarget::render(QPainter& painter, const QRect& rect, QProgressDialog* progress, int tileSize) {
    if (!target_ || !view_ || !view_->display) return false;
    OffscreenAction2D action;
    if (!action.init(view_->display, &painter, rect.width(), rect.height(), rect.x(), rect.y(), progress, tileSize))
        return false;
    viewpictures::drawFrameInto(view_->display, &action, *target_);
    // The flag is read once the frame is over. Tiles painted before a cancel stay on the painter,
    // so the caller has to discard the picture or the job.
    return !action.cancelled;
}

namespace mapprint {

void placeCamera(Camera& camera, const BBox2D& page) {
    // The offset from eye to point of interest is taken before the eye moves; added to the new
    // eye, it keeps both direction and distance.
    const V3D v = camera.Poi - camera.EyePos;
    // A page from (0, 0) to (1000, 600) puts the eye over (500, 300), at the height worked out for
    // a half width of 500.
    const P3D eye((page.min.x + page.max.x) / 2, (page.min.y + page.max.y) / 2,
                  printlayout::eyeHeightFor(page.width() / 2, camera.fovX));
    camera.setEye(eye);
    camera.setPOI(eye + v);
}

std::unique_ptr<QProgressDialog> makeProgress(const char* context, const char* label, QWidget* iconSource) {
    // The dialog has no parent, so the returned pointer is its only owner.
    auto progress = std::make_unique<QProgressDialog>(
        QCoreApplication::translate(context, label), QCoreApplication::translate(context, "Abbrechen"), 0, 10000,
        nullptr, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                     Qt::WindowStaysOnTopHint);
    progress->setObjectName(QStringLiteral("progress"));
    // Zero shows the dialog without QProgressDialog's usual waiting time.
    progress->setMinimumDuration(0);
    // Reaching the maximum must neither hide nor reset the dialog; printPages closes it itself.
    progress->setAutoClose(false);
    progress->setAutoReset(false);
    if (const Product* product = Product::current())
        progress->setWindowTitle(QString::fromLocal8Bit(product->getNameLang()));
    if (iconSource) progress->setWindowIcon(iconSource->windowIcon());
    progress->setValue(0);
    progress->show();
    // The work that follows blocks the event loop, so the dialog gets its chance to appear now.
    QCoreApplication::processEvents();
    return progress;
}

namespace {

// One target serves all pages. The first page that fails or is cancelled ends the loop, and the
// caller must then abort the job, since earlier pages are already in it.
bool renderPages(Viewer2D* view, QPainter& painter, QPrinter& printer, const QRect& rect, QProgressDialog* progress,
                 const PageJob& job, QWidget* warnParent) {
    MapPrintTarget target(view);
    if (!target.create(warnParent, job.context)) return false;
    const int n = int(job.pages.size());
    const int dpi = printlayout::effectiveDpi(printer.logicalDpiX());
    for (int k = 0; k < n; ++k) {
        if (job.beforePage) job.beforePage(k);
        if (progress)
            progress->setLabelText(QCoreApplication::translate(job.context, "Seite %1 von %2 wird gedruckt ...")
                                       .arg(k + 1)
                                       .arg(n));
        const BBox2D& page = job.pages[std::size_t(k)];
        const CoordManager* coords = CoordManager::instance();
        // Every page gets the streets and points of interest of its own box.
        FeatureManager::instance()->updateDrawList(BBox2D(coords->addOrigin(page.min), coords->addOrigin(page.max)), dpi);
        // The copy starts from the camera of the page before, which is harmless to the view
        // direction because placeCamera keeps it.
        Camera camera = view->display->camera;
        placeCamera(camera, page);
        view->display->setCamera(camera);
        if (!target.render(painter, rect, progress)) return false;
        printpaint::drawAttributionLine(painter, 10, rect.height(), rect.width(), k + 1, job.attribution);
        // A new sheet is begun only when another page follows: with three pages that is after k =
        // 0 and k = 1, so no blank sheet ends the job.
        if (k + 1 < n && !printer.newPage()) return false;
    }
    return true;
}

}  // namespace

bool printPages(Viewer2D* view, QPrinter& printer, const PageJob& job, QWidget* warnParent, QWidget* iconSource) {
    if (!view || !view->display || job.pages.empty()) return false;
    if (const Product* product = Product::current())
        printer.setDocName(QString::fromLocal8Bit(product->getProdName()));
    // Declared before the painter and the dialog, the state is destroyed after them, and it also
    // covers the early return when the painter cannot begin.
    PrintViewState state(view);
    QPainter painter;
    if (!painter.begin(&printer)) return false;
    printer.setFullPage(false);
    std::unique_ptr<QProgressDialog> progress = makeProgress(job.context, "Daten einladen ...", iconSource);
    view->resetQuadTree(true);
    state.quiet();
    // The camera and the display take the page's proportions.
    const BBox2D& first = job.pages.front();
    // Only the first page is measured, and the resolution then stays for the whole job, so the
    // pages are expected to share one shape.
    int rw = int(view->display->camera.xRes), rh = int(view->display->camera.yRes);
    printlayout::pageResolution(rw, rh, first.width(), first.height());
    view->display->setResolution(rw, rh);
    const bool ok = renderPages(view, painter, printer, QRect(0, 0, printer.width(), printer.height()), progress.get(),
                                job, warnParent);
    view->resetQuadTree(false);
    // A finished job is closed explicitly while the dialog is still up; a failed one must not be
    // ended normally, or its partial pages would be printed.
    if (ok) painter.end();
    else sharedprinter::abortJob(printer, painter);
    progress->setValue(progress->maximum());
    progress->close();
    return ok;
}

}  // namespace mapprint
