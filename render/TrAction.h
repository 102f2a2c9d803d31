#pragma once
// Tiled offscreen rendering. A TrAction added to a display turns one display
// call into one pass per tile: each pass narrows the projection to its tile
// and each tile's pixels are read back and handed on (tileDone).
// OffscreenAction paints the tiles into a QPainter (printer, picture, file
// image) with an optional progress dialog; OffscreenAction2D and
// OffscreenAction3D adapt the cameras of the 2D map view and the 3D view.

#include <memory>
#include <vector>

#include "render/Action.h"
#include "render/Camera.h"
#include "render/TileContext.h"

class DrawableObject;
class QPainter;
class QProgressDialog;
class RenderTexture;

// A drawable that chooses what it draws from a camera of its own (the map
// of the 2D view); tiled 2D rendering hands it the camera of every tile.
class CameraFollower {
public:
    virtual ~CameraFollower() = default;
    virtual void setCamera(const Camera& camera) = 0;
};

class TrAction : public Action {
public:
    TrAction();
    ~TrAction() override;

    // A tile context for a picture of this size with a 1024 x 1024 RGB tile
    // buffer (tileSize x tileSize for a positive tileSize), rows top to
    // bottom. False (and no context: every later step does nothing) when the
    // buffer cannot be had.
    bool init(int imageWidth, int imageHeight, int tileSize = 0);
    // The same with tiles of tileWidth x tileHeight pixels.
    bool init(int imageWidth, int imageHeight, int tileWidth, int tileHeight);
    // A tile buffer of width x height RGB pixels; the tile size follows.
    bool setTileBuffer(int width, int height);
    bool tileBufferSize(int& width, int& height) const;

    // Keeps the display, shrinks the tile buffer to a smaller window and takes
    // the perspective of the whole picture from the display's camera.
    void begin(DispManager* display) override;
    // Begins the next tile and tells the display which part it renders.
    void beginPass(int pass) override;
    // Ends the tile (its pixels land in the tile buffer) and hands it on.
    void endPass() override;
    // Pixels: rows bottom-up, `tileBufferWidth` pixels of `tileBytesPerPixel`
    // bytes per row (RGB, or RGBA for actions that asked for it); null for an
    // action without a tile buffer, whose tile is still in the frame buffer.
    virtual void tileDone(int column, int row, int width, int height, const unsigned char* pixels) = 0;
    virtual void setViewerObject(DrawableObject* drawable) { viewerObject = drawable; }

    TileContext* tileContext() const { return context.get(); }
    int tileBufferWidth = 0;
    int tileBufferHeight = 0;
    int imageWidth = 0;
    int imageHeight = 0;
    int tileBytesPerPixel = 3;

protected:
    // GL_RGB (the default) or GL_RGBA tiles; before init.
    void setTileFormat(unsigned int format);

    unsigned int tileFormat;
    // False: no tile buffer is kept; the tile's pixels stay in the frame
    // buffer for tileDone to read (before init).
    bool keepsTileBuffer = true;
    std::unique_ptr<TileContext> context;
    std::vector<unsigned char> tileBuffer;
    DrawableObject* viewerObject = nullptr;
};

class OffscreenAction : public TrAction {
public:
    // Reads its tiles as RGBA, the layout the painter takes without converting.
    OffscreenAction();
    // Nothing without display or painter. Otherwise sets up the tiles (of
    // TrAction::init's tileSize; with tileSize 0 an action that asked for
    // whole-window tiles takes the display's window) of a picture of
    // width x height that goes to (x, y) of the painter. A plain 32-bit
    // picture gets its tiles straight from the frame buffer, without a tile
    // buffer.
    bool init(DispManager* display, QPainter* painter, int width, int height, int x, int y,
              QProgressDialog* progress, int tileSize = 0);
    // init with the drawable's display; the drawable follows the tile camera.
    bool initFor(DrawableObject* drawable, QPainter* painter, int width, int height, int x, int y,
                 QProgressDialog* progress);
    // TrAction::begin, then keeps a copy of the display's camera.
    void begin(DispManager* display) override;
    // Paints the tile (read from the frame buffer when pixels is null); a
    // cancelled progress dialog aborts the remaining passes.
    void tileDone(int column, int row, int width, int height, const unsigned char* pixels) override;

    QPainter* painter = nullptr;
    QProgressDialog* progress = nullptr;
    int tileWidth = 0;
    int tileHeight = 0;
    int columns = 0;
    int rows = 0;
    int offsetX = 0;
    int offsetY = 0;
    // The offscreen target made current before every tile (the progress
    // dialog's event processing may switch contexts); not owned.
    RenderTexture* renderTarget = nullptr;
    bool cancelled = false;
    // The display's camera when the rendering began; given back at the end.
    Camera savedCamera;

protected:
    void makeTargetCurrent();
    // Tiles as large as the display's window when init is given no tile size
    // (the 3D view, whose target is the picture's size: one pass, one clear).
    bool wholeWindowTiles = false;
    // The progress dialog after a tile (column, row) was painted.
    void reportTile(int column, int row);
};

class OffscreenAction2D : public OffscreenAction {
public:
    // Tile camera: the straight-down 2D camera moved over the tile's part of
    // the ground; the whole picture's camera stays the display's offscreenCamera.
    void beginPass(int pass) override;
    void end() override;
};

class OffscreenAction3D : public OffscreenAction {
public:
    OffscreenAction3D() { wholeWindowTiles = true; }
    void beginPass(int pass) override;
    void end() override;
};
