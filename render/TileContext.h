#pragma once
// TileContext: splits a picture of any size into tiles. Each tile loads the
// part of the whole picture's frustum (or orthographic box) that falls on it
// and sets the viewport to the tile; ending a tile reads its pixels back into
// a tile buffer and/or the whole-image buffer.

class TileContext {
public:
    enum Query {
        TileWidth = 100,
        TileHeight = 101,
        TileBorder = 102,
        ImageWidth = 103,
        ImageHeight = 104,
        Rows = 105,
        Columns = 106,
        CurrentRow = 107,
        CurrentColumn = 108,
        CurrentTileWidth = 109,
        CurrentTileHeight = 110,
        RowOrder = 111,
    };
    enum Order { TopToBottom = 112, BottomToTop = 113 };

    // Tile size including the border; a size below 1 or a border that leaves
    // no inner pixel is refused.
    bool setTileSize(int width, int height, int border);
    void setTileBuffer(unsigned int format, unsigned int type, void* buffer);
    void setImageSize(int width, int height);
    void setImageBuffer(unsigned int format, unsigned int type, void* buffer);
    void setRowOrder(int order);
    void ortho(double left, double right, double bottom, double top, double zNear, double zFar);
    void frustum(double left, double right, double bottom, double top, double zNear, double zFar);
    void perspective(double fovy, double aspect, double zNear, double zFar);

    // Starts the next tile: viewport and projection of the tile.
    void beginTile();
    // Reads the tile back; true while more tiles follow.
    bool endTile();
    // The value of a query code; 0 for an unknown one.
    int get(int query) const;
    // A raster position that stays valid for points outside the current tile.
    void rasterPos3f(float x, float y, float z) const;

    // Row, column and size of tile number `tile` in rendering order; false
    // outside the tiles.
    bool tileLayout(int tile, int& row, int& column, int& width, int& height) const;

    int rows() const { return rows_; }
    int columns() const { return columns_; }
    int currentRow() const { return currentRow_; }
    int currentColumn() const { return currentColumn_; }
    int currentTileWidth() const { return currentTileWidth_; }
    int currentTileHeight() const { return currentTileHeight_; }

private:
    void setup();

    int imageWidth_ = 0, imageHeight_ = 0;
    unsigned int imageFormat_ = 0, imageType_ = 0;
    void* imageBuffer_ = nullptr;
    int tileWidth_ = 256, tileHeight_ = 256, tileBorder_ = 0;
    int tileWidthNB_ = 256, tileHeightNB_ = 256;
    unsigned int tileFormat_ = 0, tileType_ = 0;
    void* tileBuffer_ = nullptr;
    bool perspective_ = false;
    double left_ = 0, right_ = 0, bottom_ = 0, top_ = 0, near_ = 0, far_ = 0;
    int rowOrder_ = BottomToTop;
    int rows_ = 0, columns_ = 0;
    int currentTile_ = -1;
    int currentTileWidth_ = 0, currentTileHeight_ = 0;
    int currentRow_ = 0, currentColumn_ = 0;
    int viewportSave_[4] = {0, 0, 0, 0};
};
