/*
 * Turns what a view shows into pictures and hands them to the clipboard or a file. A frame is
 * drawn by adding an offscreen action to the display for a single display() call between
 * BeginCapture and EndCapture of a render target. The clipboard and save functions take the
 * picture as a callback, so it is rendered only when needed, and a null pixmap means there is
 * nothing to deliver. The file-level variables are shared by all views and replace the OpenGL
 * queries, force the failure path or hold the print dialog.
 */
#include "gui/Views/ViewPictures.h"

#include <algorithm>

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QFileInfo>
#include <QPainter>

#include "app/Prompt.h"
#include "app/startup/OpenGlInit.h"
#include "gui/Widgets/GuiHelpers.h"
#include "gui/Views/WGlidora.h"
#include "render/DispOpenGL.h"
#include "render/ProjectiveCamera.h"
#include "render/RenderTexture.h"
#include "render/TrAction.h"
#include "render/gadgets/CameraGadget.h"
#include "render/gadgets/OverviewMap.h"

namespace viewpictures {

namespace {

bool gForceFailure = false;
// An empty function here or in gVersion means that the real OpenGL query is used.
std::function<bool()> gLoaderOk;
std::function<double()> gVersion;
PrintDialog gPrintDialog;

QString tr(const char* context, const char* text) { return QCoreApplication::translate(context, text); }

}  // namespace

void setForceTargetFailure(bool on) { gForceFailure = on; }

bool targetFailureForced() { return gForceFailure; }

void warnTargetFailure(QWidget* parent, const char* context) {
    Prompt::warning(parent, tr(context, "Fehler"),
                    tr(context, "Nicht genug Grafikkartenspeicher vorhanden um diese Aktion durchzuführen"));
}

// The target must already be initialised. The action stays the caller's and is attached for this
// one frame only, so later frames of the display do not draw into the target. render3DView runs
// the same sequence itself, with the camera readout in between.
void drawFrameInto(DispManager* display, OffscreenAction* action, RenderTexture& target) {
    target.BeginCapture();
    action->renderTarget = &target;
    display->addAction(action);
    display->display();
    display->removeAction(action);
    target.EndCapture();
}

// A width or height of 0 or less selects the window's own size. The result is a null image if view
// or display is missing or the target cannot be set up; callers test isNull(). A given camera is
// filled with the values of this frame.
QImage render3DView(WGlidora* view, DispOpenGL* display, int width, int height, QWidget* parent,
                    const char* context, COGLCamera* camera) {
    if (!view || !display) return QImage();
    // The view's context must be current before any of the OpenGL work below.
    view->makeCurrent();
    const int oldWidth = display->windowWidth, oldHeight = display->windowHeight;
    // With a window of 1200 x 800, a request of 600 x 0 gives 600 x 800 and counts as resized. The
    // lower bound of 1 keeps a collapsed window from yielding an empty image.
    const int w = width > 0 ? width : std::max(1, oldWidth);
    const int h = height > 0 ? height : std::max(1, oldHeight);
    const bool resized = w != oldWidth || h != oldHeight;
    if (resized) display->setResolution(w, h);
    // A plain 32-bit picture takes the frame straight from the frame buffer.
    QImage picture(w, h, QImage::Format_RGB32);
    // A new QImage has uninitialised pixels, so it needs a defined background.
    picture.fill(Qt::white);
    QPainter painter(&picture);
    OffscreenAction3D action;
    action.init(display, &painter, w, h, 0, 0, nullptr);
    RenderTexture target(w, h, false, false);
    // The forced failure is tested first, so Initialize is not even called then. This exit has to
    // undo the resolution change itself; the gadgets have not been touched yet.
    if (targetFailureForced() || !target.Initialize(true, true, true, false, false, 8, 8, 8, 8)) {
        painter.end();
        warnTargetFailure(parent, context);
        if (resized) display->setResolution(oldWidth, oldHeight);
        return QImage();
    }
    // The gadgets do not belong in the picture; each gets back the
    // visibility it had.
    CameraGadget* gadget = view->cameraGadget();
    OverviewMap* overview = view->overviewMap();
    // Must be read before showGadgets(false) overwrites it.
    const bool gadgetVisible = gadget && gadget->visible;
    const bool overviewVisible = overview && overview->visible;
    view->showGadgets(false);
    target.BeginCapture();
    action.renderTarget = &target;
    display->addAction(&action);
    display->display();
    // Has to happen after display() and before EndCapture(), while the state of this frame is
    // still in place. The half sizes follow the picture, not the window, and round down: 801 gives
    // 400.
    if (camera) {
        camera->readGLMatrices();
        camera->halfWidth = w / 2;
        camera->halfHeight = h / 2;
    }
    display->removeAction(&action);
    target.EndCapture();
    if (gadget) gadget->setVisible(gadgetVisible);
    if (overview) overview->setVisible(overviewVisible);
    painter.end();
    if (resized) display->setResolution(oldWidth, oldHeight);
    return picture;
}

QPixmap stamped(const QImage& picture, int which) {
    if (picture.isNull()) return QPixmap();
    return renderTextPixmap(QPixmap::fromImage(picture, Qt::ColorOnly), which);
}

// Passing empty functions restores the built-in queries.
void setOpenGLFacts(std::function<bool()> loaderOk, std::function<double()> version) {
    gLoaderOk = std::move(loaderOk);
    gVersion = std::move(version);
}

// Both conditions must hold: a failed loader with version 1.2 disables the commands, but a failed
// loader with 1.3, or a working loader with 1.2, leaves them enabled.
bool commandsDisabled() {
    const bool loaderOk = gLoaderOk ? gLoaderOk() : OpenGlInit::isOk();
    const double version = gVersion ? gVersion() : getOpenGLVersion();
    return !loaderOk && version < 1.3;
}

// Sets the enabled state in both directions, so it can be called again when the facts change. The
// action pointers must not be null.
void applyCommandRule(const char* context, std::initializer_list<Command> commands) {
    const bool off = commandsDisabled();
    for (const Command& c : commands) {
        c.action->setEnabled(!off);
        c.action->setToolTip(tr(context, off ? c.tipOff : c.tipOn));
    }
}

void copyToClipboard(QWidget* parent, const char* context, const std::function<QPixmap()>& picture) {
    setWaitCursor();
    const QPixmap pixmap = picture();
    if (!pixmap.isNull()) {
        if (QClipboard* clipboard = QApplication::clipboard()) {
            clipboard->setPixmap(pixmap);
        } else {
            // The normal cursor has to be back before the message box waits for the user.
            unsetWaitCursor();
            Prompt::warning(parent, tr(context, "Fehler"),
                            tr(context, "Das Bild konnte nicht in die Zwischenablage kopiert werden!"));
        }
    }
    unsetWaitCursor();
}

QString saveFilter() {
    return QStringLiteral("%1 (*.bmp);;%2 (*.jpg);;%3 (*.png)")
        .arg(QCoreApplication::translate("Filter", "Windows-Bitmap"),
             QCoreApplication::translate("Filter", "JPEG-Bild"),
             QCoreApplication::translate("Filter", "PNG-Bild"));
}

// The test ignores case: "map.PNG" stays as it is, while "map" becomes "map.bmp" and "map.v2"
// becomes "map.v2.bmp".
QString withPictureSuffix(const QString& name) {
    const QString suffix = QFileInfo(name).suffix().toLower();
    if (suffix == QLatin1String("bmp") || suffix == QLatin1String("jpg") || suffix == QLatin1String("jpeg") ||
        suffix == QLatin1String("png"))
        return name;
    return name + QStringLiteral(".bmp");
}

// folder and name are read for the suggestion and written back for the next call: "C:/Pictures"
// and "map.png" suggest "C:/Pictures/map". The result is false only when no file name was chosen;
// it does not report whether the write succeeded.
bool saveWithDialog(QWidget* parent, const char* context, QString& folder, QString& name,
                    const std::function<QPixmap()>& picture) {
    const QString chosen =
        Prompt::current().saveFileName(nullptr, tr(context, "Wählen Sie einen Dateinamen"),
                                       folder + QLatin1Char('/') + QFileInfo(name).baseName(), saveFilter());
    if (chosen.isEmpty()) return false;
    // The dialog adds no suffix: without one the format would be unknown and
    // the write would fail with a misleading warning.
    const QString file = withPictureSuffix(chosen);
    setWaitCursor();
    const QPixmap pixmap = picture();
    if (!pixmap.isNull()) {
        // QPixmap::save picks the format from the suffix of the file name.
        if (!pixmap.save(file)) {
            unsetWaitCursor();
            Prompt::warning(parent, tr(context, "Fehler"),
                            tr(context,
                               "Datei konnte nicht gespeichert werden! Prüfen Sie ob genügend "
                               "Speicherplatz zur Verfügung steht!"));
        }
        const QFileInfo info(file);
        folder = info.absolutePath();
        name = info.fileName();
    }
    unsetWaitCursor();
    return true;
}

void setPrintDialog(PrintDialog dialog) { gPrintDialog = std::move(dialog); }

// The returned function is empty until setPrintDialog has been given one, so test it before
// calling.
const PrintDialog& printDialog() { return gPrintDialog; }

}  // namespace viewpictures
