/*
 * Gives gadgets their place in the window, their pointer coordinates and their textures.
 * GadgetDrawable::draw sets up a projection in window pixels, hands each gadget the window size,
 * from which updateGeometry computes rect, and then draws it. mapPointer yields the same device
 * pixels with y upwards, so its results can be compared with rect directly. Textures are locked
 * after creation and given back through unlockAndRelease, both by way of the callbacks kept in
 * lockingSlot.
 */
#include "render/gadgets/Gadget.h"

#include <GL/gl.h>

#include <QImageReader>
#include <QPixelFormat>
#include <QWidget>

#include <algorithm>

#include "app/Paths.h"
#include "render/DispManager.h"
#include "render/TextureAccess.h"
#include "render/gadgets/TextureLocking.h"

// ---------------------------------------------------------------- locking

namespace {

// The static is built at the first call, so the callbacks can be set or read during start-up in
// whatever order.
TextureLocking& lockingSlot() {
    static TextureLocking locking;
    return locking;
}

}  // namespace

void setTextureLocking(TextureLocking locking) { lockingSlot() = std::move(locking); }
const TextureLocking& textureLocking() { return lockingSlot(); }

void unlockAndRelease(unsigned int& handle) {
    if (handle == 0) return;
    const TextureLocking& locking = textureLocking();
    // The texture is released only when unlock reports no remaining locks; without an unlock
    // callback the count is taken as 0. The handle is cleared in either case, so a second call
    // does nothing.
    const unsigned int remaining = locking.unlock ? locking.unlock(handle) : 0u;
    if (remaining == 0 && locking.release) locking.release(handle);
    handle = 0;
}

// ---------------------------------------------------------------- placing

void placeSpan(double nearEdge, double farEdge, double offset, double size, double& low, double& high) {
    // With far edge 800, offset -10 and size 100 the span is 690 to 790; with near edge 0 and
    // offset 10 it is 10 to 110. The size is not cut to fit between the edges.
    if (offset < 0.0) {
        high = farEdge + offset;
        low = high - size;
    } else {
        low = nearEdge + offset;
        high = low + size;
    }
}

// ---------------------------------------------------------------- Gadget

Gadget::Gadget(QObject* parent) : QObject(parent) {}

void Gadget::setGeometry(int gx, int gy, int w, int h) {
    x = gx;
    y = gy;
    width = w;
    height = h;
    // Before the window size is known the rectangle has to wait; setWindowSize computes it then.
    // The aspect values change only after this call, so a geometryChanged override still sees the
    // old ones.
    if (windowWidth > 0) updateGeometry();
    if (w != 0 && h != 0) {
        // The longer side gets 1 and the shorter its fraction: 200 x 100 gives aspectX 1 and
        // aspectY 0.5.
        aspect = double(w) / double(h);
        if (aspect > 1.0) {
            aspectX = 1.0;
            aspectY = 1.0 / aspect;
        } else {
            aspectX = aspect;
            aspectY = 1.0;
        }
    }
}

void Gadget::setWindowSize(int w, int h) {
    windowWidth = w;
    windowHeight = h;
    // This runs before every draw even if the size is unchanged, so rect also picks up a new
    // device pixel ratio.
    if (width > 0) updateGeometry();
}

double Gadget::pixelScale() const {
    const auto* widget = qobject_cast<const QWidget*>(parent());
    return widget ? widget->devicePixelRatioF() : 1.0;
}

void Gadget::updateGeometry() {
    // Offsets and sizes are logical pixels, like the widgets around the
    // view; the display counts device pixels.
    const double s = pixelScale();
    // At scale 2 in a window 1600 wide, x = -10 and width = 100 give a rectangle from 1380 to
    // 1580.
    double left, right, bottom, top;
    placeSpan(0.0, windowWidth, x * s, width * s, left, right);
    placeSpan(0.0, windowHeight, y * s, height * s, bottom, top);
    rect = BBox2D(P2D(left, bottom), P2D(right, top));
    geometryChanged();
}

void Gadget::drawTextureQuad() const {
    glBegin(GL_QUADS);
    glTexCoord2f(texLeft, texBottom), glVertex3d(rect.min.x, rect.min.y, 0.0);
    glTexCoord2f(texRight, texBottom), glVertex3d(rect.max.x, rect.min.y, 0.0);
    glTexCoord2f(texRight, texTop), glVertex3d(rect.max.x, rect.max.y, 0.0);
    glTexCoord2f(texLeft, texTop), glVertex3d(rect.min.x, rect.max.y, 0.0);
    glEnd();
}

void Gadget::mapPointer(const QPointF& globalPos, const QPointF& localPos, int& px, int& py) const {
    QPointF p = localPos;
    if (const auto* widget = qobject_cast<const QWidget*>(parent())) p = widget->mapFromGlobal(globalPos);
    const double s = pixelScale();
    px = static_cast<int>(p.x() * s);
    // The top row maps to windowHeight - 1 and the bottom row to 0. A pointer outside the window
    // gives values outside that range; they are not clamped.
    py = windowHeight - static_cast<int>(p.y() * s) - 1;
}

// ---------------------------------------------------------------- GadgetButton

void GadgetButton::layout(double x0, double y0, double x1, double y1) {
    // No pixel ratio is applied here: offsets and sizes must be in the same unit as the parent
    // rectangle passed in.
    double left, right, bottom, top;
    placeSpan(x0, x1, offsetX, width, left, right);
    placeSpan(y0, y1, offsetY, height, bottom, top);
    rect = BBox2D(P2D(left, bottom), P2D(right, top));
}

bool GadgetButton::hitTest(double px, double py) const { return rect.contains(P2D(px, py)); }

void GadgetButton::draw() const {
    const double x0 = rect.min.x, y0 = rect.min.y, x1 = rect.max.x, y1 = rect.max.y;
    // One hundredth of the mean side length, so that shadow and inner frame grow with the button.
    // A 20 x 20 button has b = 0.2 and a shadow 3 pixels lower. Texturing should be off when this
    // runs, as the shapes set colours but no texture coordinates.
    const double b = (rect.width() + rect.height()) / 200.0;
    auto quad = [](double l, double bo, double r, double t) {
        glBegin(GL_QUADS);
        glVertex2d(l, bo), glVertex2d(r, bo), glVertex2d(r, t), glVertex2d(l, t);
        glEnd();
    };
    glColor4f(0.0f, 0.0f, 0.0f, 0.5f);
    quad(x0 + 15 * b, y0 - 15 * b, x1 + 20 * b, y1 - 15 * b);
    glColor4f(1.0f, 1.0f, 1.0f, 1.0f);
    quad(x0, y0, x1, y1);
    glColor4f(0.0f, 0.0f, 0.0f, 1.0f);
    glBegin(GL_LINE_LOOP);
    glVertex2d(x0, y0), glVertex2d(x1, y0), glVertex2d(x1, y1), glVertex2d(x0, y1);
    glEnd();
    glBegin(GL_LINE_LOOP);
    glVertex2d(x0 + 30 * b, y0 + 15 * b), glVertex2d(x1 - 15 * b, y0 + 15 * b);
    glVertex2d(x1 - 15 * b, y1 - 30 * b), glVertex2d(x0 + 30 * b, y1 - 30 * b);
    glEnd();
}

// ---------------------------------------------------------------- GadgetDrawable

GadgetDrawable::~GadgetDrawable() = default;

void GadgetDrawable::addGadget(Gadget* gadget) {
    if (!gadget) return;
    // The back pointer is how a gadget reaches the display. Adding the same gadget twice would
    // draw it twice.
    gadgets_.push_back(gadget);
    gadget->drawable = this;
}

void GadgetDrawable::draw() {
    if (!visible) return;
    const int w = dispManager ? dispManager->windowWidth : 0;
    const int h = dispManager ? dispManager->windowHeight : 0;
    glDisable(GL_LIGHTING);
    glMatrixMode(GL_PROJECTION);
    glPushMatrix();
    glLoadIdentity();
    // The depth range leaves room for gadgets that turn out of the plane, as the camera control
    // does while it folds.
    glOrtho(0.0, w, 0.0, h, -1000.0, 1000.0);
    glMatrixMode(GL_MODELVIEW);
    glPushMatrix();
    glLoadIdentity();
    for (Gadget* gadget : gadgets_) {
        // The size must come before the draw, because it sets the rectangle that the gadget draws
        // into.
        gadget->setWindowSize(w, h);
        gadget->draw();
    }
    glMatrixMode(GL_PROJECTION);
    glPopMatrix();
    glMatrixMode(GL_MODELVIEW);
    glPopMatrix();
    glEnable(GL_LIGHTING);
}

// ---------------------------------------------------------------- textures

void loadGadgetTexture(unsigned int& handle, const std::string& fileName) {
    // The old texture goes first, so each early return below leaves the handle at 0.
    unlockAndRelease(handle);
    TextureAccess* access = textureAccess();
    if (!access || fileName.empty()) return;
    const QString path = resolvePath(QString::fromStdString(fileName));
    QImageReader reader(path);
    // The size comes from the reader without decoding the picture here; a format that cannot tell
    // it gives an invalid size and is turned down below.
    const QSize size = reader.size();
    if (!reader.canRead() || size.width() <= 0 || size.height() <= 0) return;
    const bool hasAlpha = QImage::toPixelFormat(reader.imageFormat()).alphaUsage() == QPixelFormat::UsesAlpha;

    TextureDesc desc;
    desc.fileName = path.toStdString();
    desc.keyName = desc.fileName;
    desc.noAlpha = hasAlpha ? 0 : 1;
    desc.constantAlpha = 255;
    desc.targetWidth = size.width();
    desc.targetHeight = size.height();
    desc.flags = 1u | 4u;  // gadget image
    handle = access->createTexture(desc);
    // This lock is the counterpart of the unlock in unlockAndRelease.
    if (handle != 0 && textureLocking().lock) textureLocking().lock(handle);
}

bool bindGadgetTexture(unsigned int& handle, const std::string& fileName) {
    if (handle == 0) loadGadgetTexture(handle, fileName);
    if (handle == 0) return false;
    if (TextureAccess* access = textureAccess()) access->bindTexture(handle, 0);
    return true;
}
