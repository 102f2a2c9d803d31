#pragma once
// The program's I/O callbacks of the raster layer: they let it read a raster
// that is an entry of a blob archive. A name of the form entry name, "*",
// decimal id reads the entry from the data archive of the tile set registered
// under that id; any other name is a plain file.

#include <cstdint>
#include <mutex>
#include <optional>
#include <string>

#include "terrain/pictures/PicImage.h"

class BlobSourceList;

// Registers the callbacks with the raster layer (once is enough).
void installEcwIoCallbacks();

// A tile set's data archive as the callbacks reach it: the list and the lock
// under which it is used. `generation` changes whenever the list is replaced.
struct EcwDataArchive {
    BlobSourceList* list = nullptr;
    std::mutex* lock = nullptr;
    uint64_t generation = 0;
};
void registerEcwDataArchive(int id, const EcwDataArchive& archive);
void unregisterEcwDataArchive(int id);

// Reads the source rectangle (inclusive) of a raster at the output size as an
// RGB picture; none on any error of the raster layer.
std::optional<PicImage> readEcwView(const std::string& name, int x0, int y0, int x1, int y1, int width,
                                   int height);
