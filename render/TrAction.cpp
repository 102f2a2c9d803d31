/*
 * Renders a picture larger than the window in tiles and paints them through a QPainter. init sets
 * up the tile grid, begin fits it to the display and sets the projection, and then each beginPass
 * and endPass pair draws one tile and hands it to tileDone. The tile's pixels come either from a
 * tile buffer or, when the painter's image can take them directly, straight from the frame buffer.
 * The 2D action also moves the display's camera from tile to tile, and end puts the saved camera
 * back.
 */
#include "render/TrAction.h"

#include <GL/gl.h>

#include <QCoreApplication>
#include <QImage>
#include <QPainter>
#include <QProgressDialog>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <new>

#include "render/DispManager.h"
#include "render/DrawableObject.h"
#include "render/PixelReadback.h"
#include "render/RenderTexture.h"

namespace {

constexpr int kDefaultTileSize = 1024;
constexpr double kPi = 3.14159265359;

// The 32-bit picture a painter paints on unchanged, when a tile may be
// written into it directly: an image of 0xffRRGGBB pixels (or one whose
// alpha the opaque tile sets), no transformation beyond a shift, no clip,
// plain source-over at full opacity. Null otherwise.
QImage* plainTarget(QPainter* painter, QPoint& shift) {
    if (!painter->isActive() || !painter->device() || painter->device()->devType() != QInternal::Image)
        return nullptr;
    auto* image = static_cast<QImage*>(painter->device());
    const QImage::Format f = image->format();
    if (f != QImage::Format_RGB32 && f != QImage::Format_ARGB32 && f != QImage::Format_ARGB32_Premultiplied)
        return nullptr;
    // Only a shift by whole pixels passes; a fractional one would need the painter to blend
    // neighbouring pixels.
    const QTransform t = painter->deviceTransform();
    if (t.type() > QTransform::TxTranslate || t.dx() != std::floor(t.dx()) || t.dy() != std::floor(t.dy()))
        return nullptr;
    if (painter->hasClipping() || painter->opacity() != 1.0 ||
        (painter->compositionMode() != QPainter::CompositionMode_SourceOver &&
         painter->compositionMode() != QPainter::CompositionMode_Source))
        return nullptr;
    shift = QPoint(static_cast<int>(t.dx()), static_cast<int>(t.dy()));
    return image;
}

// One row of RGBA bytes as opaque 0xffRRGGBB pixels.
void rgbaToRgb32(const unsigned char* in, std::uint32_t* out, int count) {
    // Bytes R G B A read as one little- or big-endian word, then placed.
    for (int x = 0; x < count; ++x) {
        // memcpy avoids an unaligned or wrongly typed read. Bytes 10 20 30 ff (hex) read as
        // 0xff302010 on a little-endian machine and come out as 0xff102030; on a big-endian one a
        // shift by 8 is enough.
        std::uint32_t v;
        std::memcpy(&v, in + 4 * x, 4);
        if constexpr (Q_BYTE_ORDER == Q_LITTLE_ENDIAN)
            out[x] = 0xff000000u | ((v & 0xffu) << 16) | (v & 0xff00u) | ((v >> 16) & 0xffu);
        else
            out[x] = 0xff000000u | (v >> 8);
    }
}

// Turns rows top to bottom - 1 of a picture upside down, every pixel made
// opaque on the way.
void flipOpaque(QImage& picture, int left, int width, int top, int bottom) {
    // Swaps rows from both ends inwards. With an odd number of rows the middle one meets itself
    // and is only made opaque; an empty range does nothing.
    for (int a = top, b = bottom - 1; a <= b; ++a, --b) {
        auto* p = reinterpret_cast<std::uint32_t*>(picture.scanLine(a)) + left;
        auto* q = reinterpret_cast<std::uint32_t*>(picture.scanLine(b)) + left;
        if (a == b) {
            for (int x = 0; x < width; ++x) p[x] |= 0xff000000u;
            break;
        }
        for (int x = 0; x < width; ++x) {
            const std::uint32_t v = p[x] | 0xff000000u;
            p[x] = q[x] | 0xff000000u;
            q[x] = v;
        }
    }
}

}  // namespace

TrAction::TrAction() : tileFormat(GL_RGB) {}

// Anything but GL_RGBA becomes GL_RGB. Call it before init: setTileBuffer sizes the buffer by the
// bytes per pixel and passes the format to the context, so a later change reaches neither.
void TrAction::setTileFormat(unsigned int format) {
    tileFormat = format == GL_RGBA ? GL_RGBA : GL_RGB;
    tileBytesPerPixel = tileFormat == GL_RGBA ? 4 : 3;
}

TrAction::~TrAction() = default;

bool TrAction::init(int width, int height, int tileSize) {
    const int size = tileSize > 0 ? tileSize : kDefaultTileSize;
    return init(width, height, size, size);
}

bool TrAction::init(int width, int height, int tileWidth, int tileHeight) {
    // The context must exist first, as setTileBuffer refuses to work without one. On failure it is
    // dropped, and a null context makes the later calls return early.
    context = std::make_unique<TileContext>();
    if (!setTileBuffer(tileWidth, tileHeight)) {
        context.reset();
        return false;
    }
    context->setImageSize(width, height);
    context->setRowOrder(TileContext::TopToBottom);
    imageWidth = width;
    imageHeight = height;
    return true;
}

bool TrAction::setTileBuffer(int width, int height) {
    if (!context || width < 1 || height < 1) return false;
    // Without a tile buffer the context gets a null pointer, so endTile reads nothing back and
    // tileDone has to fetch the pixels itself.
    if (!keepsTileBuffer) {
        tileBuffer.clear();
        tileBuffer.shrink_to_fit();
        if (!context->setTileSize(width, height, 0)) return false;
        tileBufferWidth = width;
        tileBufferHeight = height;
        context->setTileBuffer(tileFormat, GL_UNSIGNED_BYTE, nullptr);
        return true;
    }
    try {
        // The factors are widened before multiplying, so a large tile cannot overflow int.
        tileBuffer.assign(static_cast<std::size_t>(width) * static_cast<std::size_t>(height) *
                              static_cast<std::size_t>(tileBytesPerPixel),
                          0);
    } catch (const std::bad_alloc&) {
        tileBuffer.clear();
        tileBuffer.shrink_to_fit();
        // Dropping the context marks the action as unusable; begin and OffscreenAction::init test
        // for this after resizing.
        context.reset();
        return false;
    }
    tileBufferWidth = width;
    tileBufferHeight = height;
    context->setTileSize(width, height, 0);
    context->setTileBuffer(tileFormat, GL_UNSIGNED_BYTE, tileBuffer.data());
    return true;
}

bool TrAction::tileBufferSize(int& width, int& height) const {
    if (!context) return false;
    width = tileBufferWidth;
    height = tileBufferHeight;
    return true;
}

void TrAction::begin(DispManager* disp) {
    display = disp;
    if (!context || !display) return;
    const int w = display->windowWidth;
    const int h = display->windowHeight;
    // If the window is smaller than the tile in either direction, both tile sizes become those of
    // the window. This can allocate again, and so lose the context.
    if (w >= 1 && h >= 1 && (w < tileBufferWidth || h < tileBufferHeight)) setTileBuffer(w, h);
    if (!context) return;
    // The same depth range as the display's own frames, so that a printed
    // picture shows what the view shows.
    if (imageWidth < 1 || imageHeight < 1) return;
    double nearDistance, farDistance;
    displayDepthRange(display->camera, nearDistance, farDistance);
    // The camera's fovY is half the opening angle and perspective takes the whole one, hence the
    // factor 2. The aspect is that of the whole picture, not of a tile.
    context->perspective(2.0 * display->camera.fovY, static_cast<double>(imageWidth) / imageHeight,
                         nearDistance, farDistance);
}

void TrAction::beginPass(int) {
    if (!context) return;
    context->beginTile();
    // Each tile starts from the cleared buffers (the frame cleared them once,
    // before the first tile).
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    if (!display) return;
    // Tile size times index is the pixel position because the border is 0. With tiles of 256 and
    // an image 1000 wide, column 3 covers 768 to 768 + 232 = 1000.
    const int left = context->currentColumn() * tileBufferWidth;
    const int bottom = context->currentRow() * tileBufferHeight;
    display->setTileRect(left, left + context->currentTileWidth(), bottom,
                         bottom + context->currentTileHeight(), imageWidth, imageHeight);
}

void TrAction::endPass() {
    if (!context) return;
    // The layout is taken before endTile, which closes the tile and moves the count on.
    const int column = context->currentColumn();
    const int row = context->currentRow();
    const int width = context->currentTileWidth();
    const int height = context->currentTileHeight();
    context->endTile();
    // Null pixels mean that the tile is still only in the frame buffer, so tileDone must read it
    // before anything else is drawn there.
    tileDone(column, row, width, height, tileBuffer.empty() ? nullptr : tileBuffer.data());
}

// ------------------------------------------------------------ painter output

OffscreenAction::OffscreenAction() { setTileFormat(GL_RGBA); }

bool OffscreenAction::init(DispManager* disp, QPainter* target, int width, int height, int x, int y,
                           QProgressDialog* dialog, int tileSize) {
    if (!disp || !target) return false;
    QPoint shift;
    // Has to be decided before TrAction::init, which allocates the tile buffer or leaves it out
    // accordingly.
    keepsTileBuffer = plainTarget(target, shift) == nullptr;
    // Tiles of window size are used only when the caller gave no tile size of its own.
    const bool window = tileSize <= 0 && wholeWindowTiles && disp->windowWidth >= 1 && disp->windowHeight >= 1;
    if (!(window ? TrAction::init(width, height, disp->windowWidth, disp->windowHeight)
                 : TrAction::init(width, height, tileSize)))
        return false;
    begin(disp);
    if (!context) return false;
    // Copied after begin, which may have shrunk the tiles; the grid below must rest on the final
    // size.
    tileWidth = tileBufferWidth;
    tileHeight = tileBufferHeight;
    // Rounds up, to the same counts as TileContext: 1000 / 256 = 3.9 gives 4, and 1024 / 256 = 4
    // stays 4. passCount must match, or passes and tiles would run apart.
    columns = static_cast<int>(static_cast<double>(width) / tileWidth + 0.99999999);
    rows = static_cast<int>(static_cast<double>(height) / tileHeight + 0.99999999);
    passCount = columns * rows;
    if (dialog) {
        dialog->setMinimum(0);
        dialog->setMaximum(columns * rows);
    }
    painter = target;
    progress = dialog;
    offsetX = x;
    offsetY = y;
    return true;
}

bool OffscreenAction::initFor(DrawableObject* drawable, QPainter* target, int width, int height, int x, int y,
                              QProgressDialog* dialog) {
    if (!drawable || !target) return false;
    setViewerObject(drawable);
    return init(drawable->dispManager, target, width, height, x, y, dialog);
}

void OffscreenAction::begin(DispManager* disp) {
    TrAction::begin(disp);
    // The copy is taken before any tile changes the display's camera; the 2D tiles are computed
    // from it and end restores it.
    if (display) savedCamera = display->camera;
}

void OffscreenAction::makeTargetCurrent() {
    if (renderTarget) renderTarget->makeCurrent();
}

void OffscreenAction::tileDone(int column, int row, int width, int height, const unsigned char* pixels) {
    if (width < 1 || height < 1 || !painter) return;
    const bool rgba = tileBytesPerPixel == 4;
    // A cancelled run asks the display to abort, but the current tile is still painted.
    if (progress && display && progress->wasCanceled()) {
        display->requestAbort();
        cancelled = true;
    }
    // Buffer rows are a whole tile wide even for a narrow last column: with 256 pixels of 4 bytes
    // the stride is 1024 although only 232 pixels are used.
    const std::size_t stride =
        static_cast<std::size_t>(tileWidth) * static_cast<std::size_t>(tileBytesPerPixel);
    // Turns bottom-up rows into the painter's top-down y. With height 1000 and tiles of 256, row 0
    // lands at 1000 - 256 = 744 and the top row 3, 232 high, at 1000 - 768 - 232 = 0.
    const QPoint at(column * tileWidth + offsetX, offsetY + imageHeight - row * tileHeight - height);
    // Straight into the painter's picture where nothing would change the
    // pixels on their way (the tile's rows bottom-up, the picture's top-down).
    QPoint shift;
    // Asked again for every tile, since the painter's state may have changed since init.
    QImage* target = rgba ? plainTarget(painter, shift) : nullptr;
    std::vector<unsigned char> read;
    if (!pixels && target) {
        // From the frame buffer into the picture as 0xAARRGGBB words, the
        // frame buffer's bottom row first; then the rows are turned over.
        const QRect into = QRect(at + shift, QSize(width, height)) & target->rect();
        if (!into.isEmpty()) {
            TightPacking packing;
            // The row length is the image's own line length in pixels, so each row read lands on
            // the next scan line.
            packing.place(static_cast<int>(target->bytesPerLine() / 4), 0, 0);
            // Skips what was clipped away: a tile starting at x = -10 is read from its column 10.
            // In y the count starts at the lowest visible row, as the frame buffer begins at the
            // bottom.
            const int x0 = into.left() - at.x() - shift.x();
            const int y0 = height - 1 - (into.bottom() - at.y() - shift.y());
            glReadPixels(x0, y0, into.width(), into.height(), GL_BGRA, GL_UNSIGNED_INT_8_8_8_8_REV,
                         target->scanLine(into.top()) + static_cast<std::size_t>(into.left()) * 4u);
            flipOpaque(*target, into.left(), into.width(), into.top(), into.bottom() + 1);
        }
        reportTile(column, row);
        return;
    }
    if (!pixels) {
        // No tile buffer, and the painter no longer takes the tile straight.
        read.resize(stride * static_cast<std::size_t>(height));
        TightPacking packing;
        packing.place(tileWidth, 0, 0);
        glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, read.data());
        pixels = read.data();
    }
    if (target) {
        const QRect into = QRect(at + shift, QSize(width, height)) & target->rect();
        for (int y = into.top(); y <= into.bottom(); ++y) {
            // The buffer's row 0 is the bottom one, so in a tile 256 high the top line takes row
            // 255.
            const int i = height - 1 - (y - at.y() - shift.y());
            const int x0 = into.left() - at.x() - shift.x();
            rgbaToRgb32(pixels + static_cast<std::size_t>(i) * stride + static_cast<std::size_t>(x0) * 4u,
                        reinterpret_cast<std::uint32_t*>(target->scanLine(y)) + into.left(), into.width());
        }
        reportTile(column, row);
        return;
    }
    // General route through a temporary image. RGBX ignores the fourth byte, so the frame buffer's
    // alpha cannot make the tile translucent.
    QImage image(width, height, rgba ? QImage::Format_RGBX8888 : QImage::Format_RGB32);
    for (int i = 0; i < height; ++i) {
        const unsigned char* in = pixels + static_cast<std::size_t>(i) * stride;
        uchar* out = image.scanLine(height - 1 - i);
        if (rgba) {
            std::memcpy(out, in, static_cast<std::size_t>(width) * 4u);
            continue;
        }
        auto* line = reinterpret_cast<QRgb*>(out);
        for (int x = 0; x < width; ++x, in += 3) line[x] = qRgb(in[0], in[1], in[2]);
    }
    // The shift is not added here, because the painter applies its own transformation.
    painter->drawImage(at, image);
    reportTile(column, row);
}

void OffscreenAction::reportTile(int column, int row) {
    if (!progress) return;
    // Rendering runs from the top row down, so this is the tile's number in that order: with 4 by
    // 4 tiles, row 3 column 0 gives 0 and row 0 column 3 gives 15.
    progress->setValue(column + (rows - row - 1) * columns);
    // Lets a click on the cancel button arrive; the next tileDone sees it. Other pending events
    // run here too, in the middle of the picture.
    QCoreApplication::processEvents();
    progress->repaint();
}

// ---------------------------------------------------------------- 2D and 3D

void OffscreenAction2D::beginPass(int pass) {
    if (!context) return;
    // Comes first because beginPass saves the viewport and clears the buffers of whatever context
    // is current.
    makeTargetCurrent();
    TrAction::beginPass(pass);
    if (!display) return;
    // Points into this action, so end must clear it before the action is destroyed.
    display->offscreenCamera = &savedCamera;
    auto* follower = dynamic_cast<CameraFollower*>(viewerObject);
    // A single tile shows the whole view, so the display's camera stays and only the follower is
    // set.
    if (columns <= 1 && rows <= 1) {
        if (follower) follower->setCamera(Camera(savedCamera));
        return;
    }
    const double h = savedCamera.EyePos.z;
    // Half the extent seen at distance h, with the camera's fields of view taken as half angles.
    const double halfWidth = std::tan(savedCamera.fovX * kPi / 180.0) * h;
    const double halfHeight = std::tan(savedCamera.fovY * kPi / 180.0) * h;
    const double w = 2.0 * halfWidth / columns;
    const double hh = 2.0 * halfHeight / rows;
    // Puts the eye over the middle of the tile. With halfWidth 8 and 4 columns, w is 4 and the
    // eyes stand at -6, -2, 2 and 6 from the saved one.
    const P3D eye(savedCamera.EyePos.x - halfWidth + w / 2.0 + w * context->currentColumn(),
                  savedCamera.EyePos.y - halfHeight + hh / 2.0 + hh * context->currentRow(), h);
    Camera tile(savedCamera);
    tile.setFovX(static_cast<float>(std::atan(w / h) * 180.0 / kPi));
    tile.setFovY(static_cast<float>(std::atan(hh / h) * 180.0 / kPi));
    tile.setEye(eye);
    // The point of interest moves with the eye, so the viewing direction stays the same for every
    // tile.
    tile.setPOI(eye + (savedCamera.Poi - savedCamera.EyePos));
    display->setCamera(tile);
    if (follower) follower->setCamera(Camera(tile));
}

void OffscreenAction2D::end() {
    if (!display) return;
    display->setCamera(savedCamera);
    display->offscreenCamera = nullptr;
}

// The camera is left alone here: the projection that beginTile loads already selects the tile's
// part of the view.
void OffscreenAction3D::beginPass(int pass) {
    if (!context) return;
    makeTargetCurrent();
    TrAction::beginPass(pass);
}

void OffscreenAction3D::end() {
    if (display) display->setCamera(savedCamera);
}
