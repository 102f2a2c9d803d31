#pragma once
// What the 2D and the 3D window share for pictures of their views: the
// copy to the clipboard, the save dialog with its formats, the rule that
// switches the picture commands off on a weak OpenGL, and the test switches
// that force a failing offscreen target and replace the OpenGL facts.

#include <QImage>
#include <QPixmap>
#include <QString>

#include "geometry/core/BBox2D.h"

#include <functional>
#include <initializer_list>

class COGLCamera;
class DispManager;
class DispOpenGL;
class OffscreenAction;
class QAction;
class QWidget;
class RenderTexture;
class WGlidora;

namespace viewpictures {

// Texts are translated in the context of the calling window ("Win2D", "Win3D").

// The offscreen target of the pictures fails while this is on (tests).
void setForceTargetFailure(bool on);
bool targetFailureForced();
// Warns "Nicht genug Grafikkartenspeicher ..." with the title "Fehler".
void warnTargetFailure(QWidget* parent, const char* context);

// Draws one frame of the display through the action into the target
// (begun and ended around the frame).
void drawFrameInto(DispManager* display, OffscreenAction* action, RenderTexture& target);
// The 3D view drawn off screen at width x height (its display's own size for
// 0) without its gadgets, which get back the visibility they had; the
// display's size is restored. With `camera` the render's matrices and half
// sizes are read into it. A null picture, after the warning, when the target
// cannot be made.
QImage render3DView(WGlidora* view, DispOpenGL* display, int width, int height, QWidget* parent,
                    const char* context, COGLCamera* camera = nullptr);
// A view picture with the attribution of the current data set stamped in
// (which: 1 the 2D, 2 the 3D data set; see renderTextPixmap); null for a
// null picture.
QPixmap stamped(const QImage& picture, int which);

// Replaces the loader result and the OpenGL version the rule below reads
// (empty functions: the real ones).
void setOpenGLFacts(std::function<bool()> loaderOk, std::function<double()> version);
// The picture commands are off when the OpenGL extension loading failed
// and the OpenGL version is below 1.3.
bool commandsDisabled();

// One picture command: its action and its tool tips when on and when off.
struct Command {
    QAction* action;
    const char* tipOn;  // source texts
    const char* tipOff;
};
// Enables or disables the commands by the rule above and gives them the
// matching tool tips.
void applyCommandRule(const char* context, std::initializer_list<Command> commands);

// The picture (null when it could not be made) on the clipboard, with the
// wait cursor; warns when there is no clipboard.
void copyToClipboard(QWidget* parent, const char* context, const std::function<QPixmap()>& picture);

// The save dialog's filter: "Windows-Bitmap (*.bmp);;JPEG-Bild (*.jpg);;PNG-Bild (*.png)".
QString saveFilter();
// A chosen name with a picture suffix (bmp, jpg, jpeg, png; any case) as it
// is; any other name gets ".bmp", the first filter's, so that the format is
// always known.
QString withPictureSuffix(const QString& name);

// Asks for a file (start: folder + "/" + base name of `name`); cancelled:
// false and nothing changes. Otherwise, with the wait cursor, writes the
// picture in the format of the file's suffix (warning when that fails) and,
// when a picture was made, `folder` and `name` become the file's folder and
// name (also after a failed write). True when a name was chosen.
bool saveWithDialog(QWidget* parent, const char* context, QString& folder, QString& name,
                    const std::function<QPixmap()>& picture);

// The process-wide print dialog, reached through its two ways of opening:
// a picture of the 3D view, or a map picture with the region it shows. Each
// gets the picture and whether the dialog stamps the attribution. Unset while
// the program has no print dialog; printing then does nothing.
struct PrintDialog {
    std::function<void(const QImage&, bool)> openForImage;
    std::function<void(const QImage&, bool, const BBox2D&)> openForMap;
    // The window that prints pages along the selected line.
    std::function<void()> openForLine;
};
void setPrintDialog(PrintDialog dialog);
const PrintDialog& printDialog();

}  // namespace viewpictures
