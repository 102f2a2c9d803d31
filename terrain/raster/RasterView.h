#pragma once
// The raster-view layer through which ECW-style map rasters are read: open a
// view on a file (by name, or through the program's I/O callbacks), ask its
// size and bands, set a view (source rectangle and output size) and read the
// view's lines as RGB. JPEG 2000 files (JP2 and raw code streams) are decoded
// with OpenJPEG, reducing by resolution levels first and then by area; TIFF
// files with libtiff. ECW content is not decoded: opening it fails with an
// error text.

#include <cstdint>

enum RasterStatus {
    kRasterSuccess = 0,
    kRasterFileNotFound = 2,
    kRasterUnsupported = 3,
    kRasterInvalidView = 4,
    kRasterDecodeFailed = 5,
    kRasterNoMemory = 46,
    kRasterInvalidHandle = 47,
    kRasterReadFailed = 48,
};

enum RasterLineStatus { kLineRead = 0, kLineFailed = 1, kLineCancelled = 2 };

struct RasterFileInfo {
    int width = 0;
    int height = 0;
    int bands = 0;
};

struct RasterView;

// I/O callbacks: open (name -> client handle and the file's size), close,
// read (all bytes or a failure status), seek (absolute), tell. Each returns
// a RasterStatus.
struct RasterIoCallbacks {
    int (*open)(const char* name, void** client, uint64_t* size);
    int (*close)(void* client);
    int (*read)(void* client, void* buffer, uint32_t length);
    int (*seek)(void* client, uint64_t offset);
    int (*tell)(void* client, uint64_t* offset);
};

int rasterOpenFileView(const char* name, RasterView** view);
int rasterGetViewFileInfo(RasterView* view, RasterFileInfo* info);
// Bands of the band list are ignored beyond the RGB lines delivered.
int rasterSetFileView(RasterView* view, int bandCount, const int* bandList, int x0, int y0, int x1, int y1,
                      int width, int height);
// Copies the next line of the view as width x 3 bytes.
int rasterReadViewLineRGB(RasterView* view, uint8_t* line);
int rasterCloseFileView(RasterView* view);
int rasterCloseFileViewEx(RasterView* view, bool freeCachedFile);
const char* rasterErrorText(int status);

// Null restores reading plain files.
void rasterSetIoCallbacks(const RasterIoCallbacks* callbacks);
// Configuration values (option 2: cache size in bytes, option 1: a switch);
// stored for the layer.
void rasterSetConfig(int option, int64_t value);
int64_t rasterConfig(int option);
