#include <cstdio>
#include <mutex>

#include "terrain/core/DataPath.h"
#include "terrain/magickwrap/MagickWrap.h"
#include "terrain/pictures/Scramblers.h"
#include "terrain/pictures/TileFiles.h"

namespace {

std::mutex gBlobReaderLock;
BlobPictureReader gBlobReader;

// Kinds the tile readers do not decode themselves: the image library's RGB,
// top row first, unscrambled with a password (from the last row for tiles).
std::optional<PicImage> readOtherKind(const std::string& name, const std::string* password, bool rowsBottomUp) {
    PicImage p;
    if (!magickwrap::readRGB(resolveExistingPath(name), p.width, p.height, p.pixels, kMaxPictureBytes)) {
        std::printf("File not found: %s\n", name.c_str());
        return std::nullopt;
    }
    p.channels = 3;
    if (password) rowsBottomUp ? unscrambleImageBottomUp(p, *password) : unscrambleImage(p, *password);
    return p;
}

}  // namespace

void setBlobPictureReader(BlobPictureReader reader) {
    std::lock_guard lock(gBlobReaderLock);
    gBlobReader = std::move(reader);
}

std::optional<PicImage> readTilePicture(const std::string& name, const std::string* password) {
    if (isTiffName(name)) return readTiffBottomUp(name);
    if (isPngName(name)) return readPngFile(name, false, false);
    if (isPneName(name)) return readPngFile(name, true, false);
    if (isBlobName(name)) {
        BlobPictureReader reader;
        {
            std::lock_guard lock(gBlobReaderLock);
            reader = gBlobReader;
        }
        return reader ? reader(name) : std::nullopt;
    }
    if (isJpcName(name)) return std::nullopt;  // read by the image file resources
    if (isEpfName(name)) return password ? readEpfPicture(name, *password) : std::nullopt;
    if (!fileExists(name)) return std::nullopt;
    return readOtherKind(name, password, true);
}

std::optional<PicImage> readPictureFile(const std::string& name, const std::string* password) {
    if (!fileExists(name)) return std::nullopt;
    if (isTiffName(name)) return readTiffPicture(name, true);
    if (isEpfName(name)) return password ? readEpfPicture(name, *password) : std::nullopt;
    if (isJpcName(name)) return std::nullopt;
    if (isJpgName(name)) return readJpegFile(name, false);
    return readOtherKind(name, password, false);
}
