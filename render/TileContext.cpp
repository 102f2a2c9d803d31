/*
 * Cuts a picture into a grid of tiles and renders them one after another through the GL viewport.
 * The setters fix the grid, the buffers and the view volume of the whole picture; then beginTile
 * and endTile alternate until endTile returns false. currentTile_ carries the state between them:
 * it is -1 when no run is open and otherwise counts tiles in rendering order, which tileLayout
 * turns into a row and a column. Rows count from the bottom of the picture whatever the rendering
 * order.
 */
#include "render/TileContext.h"

#include <GL/gl.h>
#include <GL/glu.h>

#include <cmath>

#include "render/PixelReadback.h"

bool TileContext::setTileSize(int width, int height, int border) {
    if (width < 1 || height < 1 || border < 0 || width - 2 * border < 1 || height - 2 * border < 1)
        return false;
    tileWidth_ = width;
    tileHeight_ = height;
    tileBorder_ = border;
    // The NB sizes leave out the border on both sides and are the step from one tile to the next:
    // 256 with border 2 gives 252.
    tileWidthNB_ = width - 2 * border;
    tileHeightNB_ = height - 2 * border;
    setup();
    return true;
}

// The buffer stays the caller's. endTile writes through this pointer, so it must stay valid and
// large enough until the last tile is read; null turns this output off.
void TileContext::setTileBuffer(unsigned int format, unsigned int type, void* buffer) {
    tileFormat_ = format;
    tileType_ = type;
    tileBuffer_ = buffer;
}

void TileContext::setImageSize(int width, int height) {
    imageWidth_ = width;
    imageHeight_ = height;
    setup();
}

void TileContext::setImageBuffer(unsigned int format, unsigned int type, void* buffer) {
    imageFormat_ = format;
    imageType_ = type;
    imageBuffer_ = buffer;
}

void TileContext::setRowOrder(int order) {
    // Any other value is ignored and the earlier order stays.
    if (order == TopToBottom || order == BottomToTop) rowOrder_ = order;
}

void TileContext::ortho(double left, double right, double bottom, double top, double zNear, double zFar) {
    perspective_ = false;
    left_ = left;
    right_ = right;
    bottom_ = bottom;
    top_ = top;
    near_ = zNear;
    far_ = zFar;
}

void TileContext::frustum(double left, double right, double bottom, double top, double zNear, double zFar) {
    // ortho stores the six planes but also clears perspective_, so the flag has to be set after
    // the call.
    ortho(left, right, bottom, top, zNear, zFar);
    perspective_ = true;
}

void TileContext::perspective(double fovy, double aspect, double zNear, double zFar) {
    // fovy is the full angle in degrees; dividing by 360 instead of 180 halves it as well. For 60
    // degrees and zNear 1, ymax is tan 30 = 0.577.
    const double ymax = zNear * std::tan(fovy * M_PI / 360.0);
    const double ymin = -ymax;
    frustum(ymin * aspect, ymax * aspect, ymin, ymax, zNear, zFar);
}

void TileContext::setup() {
    // Rounds up so that a partly filled last tile counts: 1000 pixels in steps of 256 give 1255 /
    // 256 = 4 columns. An empty image gives 0, which tileLayout refuses.
    columns_ = imageWidth_ > 0 ? (imageWidth_ + tileWidthNB_ - 1) / tileWidthNB_ : 0;
    rows_ = imageHeight_ > 0 ? (imageHeight_ + tileHeightNB_ - 1) / tileHeightNB_ : 0;
}

bool TileContext::tileLayout(int tile, int& row, int& column, int& width, int& height) const {
    if (columns_ < 1 || rows_ < 1 || tile < 0 || tile >= rows_ * columns_) return false;
    // Row 0 is the bottom one, so with four rows and top-to-bottom order tile 0 lies in row 3.
    row = rowOrder_ == BottomToTop ? tile / columns_ : rows_ - tile / columns_ - 1;
    column = tile % columns_;
    // The last column takes what is left plus both borders. For 1000 pixels, tile 256 and border 2
    // there are 4 columns, and the last is 1000 - 3 * 252 + 4 = 248 wide.
    width =
        column < columns_ - 1 ? tileWidth_ : imageWidth_ - (columns_ - 1) * tileWidthNB_ + 2 * tileBorder_;
    height = row < rows_ - 1 ? tileHeight_ : imageHeight_ - (rows_ - 1) * tileHeightNB_ + 2 * tileBorder_;
    return true;
}

void TileContext::beginTile() {
    // Starts a run. The caller's viewport is saved only here, because on later tiles the current
    // viewport is already that of a tile.
    if (currentTile_ <= 0) {
        setup();
        currentTile_ = 0;
        glGetIntegerv(GL_VIEWPORT, viewportSave_);
    }
    if (!tileLayout(currentTile_, currentRow_, currentColumn_, currentTileWidth_, currentTileHeight_)) return;

    glViewport(0, 0, currentTileWidth_, currentTileHeight_);

    GLint matrixMode;
    // The caller's matrix mode is put back at the end, but the projection matrix itself is
    // replaced and not restored.
    glGetIntegerv(GL_MATRIX_MODE, &matrixMode);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    // The tile's share of the whole view volume. With width 1000, step 252 and border 2, column 1
    // starts at pixel 250, a quarter of the way across; column 0 starts at pixel -2, just outside
    // the picture, to fill its border.
    const double left =
        left_ + (right_ - left_) * (currentColumn_ * tileWidthNB_ - tileBorder_) / imageWidth_;
    const double right = left + (right_ - left_) * currentTileWidth_ / imageWidth_;
    const double bottom =
        bottom_ + (top_ - bottom_) * (currentRow_ * tileHeightNB_ - tileBorder_) / imageHeight_;
    const double top = bottom + (top_ - bottom_) * currentTileHeight_ / imageHeight_;
    if (perspective_)
        glFrustum(left, right, bottom, top, near_, far_);
    else
        glOrtho(left, right, bottom, top, near_, far_);
    glMatrixMode(static_cast<GLenum>(matrixMode));
}

bool TileContext::endTile() {
    glFlush();
    // RGB bytes go through readPixelsRGB and every other format through glReadPixels below; each
    // buffer takes its own route.
    const bool rgbTile = tileFormat_ == GL_RGB && tileType_ == GL_UNSIGNED_BYTE;
    const bool rgbImage = imageFormat_ == GL_RGB && imageType_ == GL_UNSIGNED_BYTE;
    const int innerWidth = currentTileWidth_ - 2 * tileBorder_;
    const int innerHeight = currentTileHeight_ - 2 * tileBorder_;
    if (tileBuffer_ && rgbTile)
        readPixelsRGB(tileBorder_, tileBorder_, tileWidthNB_, tileHeightNB_,
                      static_cast<unsigned char*>(tileBuffer_));
    if (imageBuffer_ && rgbImage)
        readPixelsRGB(tileBorder_, tileBorder_, innerWidth, innerHeight,
                      static_cast<unsigned char*>(imageBuffer_), imageWidth_, currentRow_ * tileHeightNB_,
                      currentColumn_ * tileWidthNB_);
    if ((tileBuffer_ && !rgbTile) || (imageBuffer_ && !rgbImage)) {
        TightPacking packing;  // the buffers hold rows without padding
        // Only the current tile's part, in rows of the whole tile buffer:
        // the last column and row of tiles are narrower.
        if (tileBuffer_ && !rgbTile) {
            packing.place(tileWidthNB_, 0, 0);
            glReadPixels(tileBorder_, tileBorder_, innerWidth, innerHeight, tileFormat_, tileType_, tileBuffer_);
        }
        if (imageBuffer_ && !rgbImage) {
            // The offsets put the tile at its place in the whole image. Since rows count from the
            // bottom, the image buffer holds its bottom row first.
            packing.place(imageWidth_, currentRow_ * tileHeightNB_, currentColumn_ * tileWidthNB_);
            glReadPixels(tileBorder_, tileBorder_, innerWidth, innerHeight, imageFormat_, imageType_,
                         imageBuffer_);
        }
    }

    ++currentTile_;
    if (currentTile_ < rows_ * columns_) return true;
    // After the last tile the saved viewport returns, and -1 makes the next beginTile start a new
    // run.
    glViewport(viewportSave_[0], viewportSave_[1], viewportSave_[2], viewportSave_[3]);
    currentTile_ = -1;
    return false;
}

int TileContext::get(int query) const {
    switch (query) {
        case TileWidth:
            return tileWidth_;
        case TileHeight:
            return tileHeight_;
        case TileBorder:
            return tileBorder_;
        case ImageWidth:
            return imageWidth_;
        case ImageHeight:
            return imageHeight_;
        case Rows:
            return rows_;
        case Columns:
            return columns_;
        case CurrentRow:
            // Row and column read -1 when no run is open, while the tile sizes and the inline
            // accessors keep the last tile's values.
            return currentTile_ < 0 ? -1 : currentRow_;
        case CurrentColumn:
            return currentTile_ < 0 ? -1 : currentColumn_;
        case CurrentTileWidth:
            return currentTileWidth_;
        case CurrentTileHeight:
            return currentTileHeight_;
        case RowOrder:
            return rowOrder_;
        default:
            return 0;
    }
}

void TileContext::rasterPos3f(float x, float y, float z) const {
    if (currentTile_ < 0) {
        glRasterPos3f(x, y, z);
        return;
    }
    GLdouble modelview[16], projection[16];
    glGetDoublev(GL_MODELVIEW_MATRIX, modelview);
    glGetDoublev(GL_PROJECTION_MATRIX, projection);
    const GLint viewport[4] = {0, 0, currentTileWidth_, currentTileHeight_};
    GLdouble wx, wy, wz;
    // GL drops a raster position that is clipped, and text starting left of a tile would vanish
    // from it. So the point is projected by hand to window coordinates, which may lie outside the
    // tile.
    if (!gluProject(x, y, z, modelview, projection, viewport, &wx, &wy, &wz)) return;
    glMatrixMode(GL_MODELVIEW);
    glPushMatrix();
    glLoadIdentity();
    glMatrixMode(GL_PROJECTION);
    glPushMatrix();
    glLoadIdentity();
    glOrtho(0.0, currentTileWidth_, 0.0, currentTileHeight_, 0.0, 1.0);
    // The corner (0, 0) is always inside the box just set. With near 0 and far 1, z = -wz comes
    // out as window depth wz.
    glRasterPos3f(0.0f, 0.0f, static_cast<float>(-wz));
    // An empty bitmap draws nothing but moves the raster position by (wx, wy), and this move is
    // not clipped.
    glBitmap(0, 0, 0.0f, 0.0f, static_cast<float>(wx), static_cast<float>(wy), nullptr);
    glPopMatrix();
    // The modelview mode stays current on return, whatever it was before.
    glMatrixMode(GL_MODELVIEW);
    glPopMatrix();
}
