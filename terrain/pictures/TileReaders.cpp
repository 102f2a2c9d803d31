#include <QImage>
#include <QImageReader>

#include <cstdio>
#include <cstring>
#include <mutex>

#include "terrain/core/DataPath.h"
#include "terrain/magickwrap/MagickWrap.h"
#include "terrain/pictures/Scramblers.h"
#include "terrain/pictures/TileFiles.h"

namespace {

std::mutex gBlobReaderLock;
BlobPictureReader gBlobReader;

// The picture kinds Qt decodes with its own readers (built into Qt or its
// plugins). A file whose content is one of them is read by Qt and never handed
// to the image library: that library's readers leak memory on some damaged
// files they refuse (its BMP reader on a size that does not match the file),
// and the program would grow with every such picture it meets.
bool isQtKind(const QByteArray& format) {
    static const char* const kinds[] = {"bmp", "gif", "png", "jpeg", "jpg", "pbm", "pgm", "ppm", "xbm", "xpm", "ico", "cur"};
    for (const char* kind : kinds)
        if (format == kind) return true;
    return false;
}

enum class QtRead { NotQtKind, Read, Refused };

// Reads a picture of a kind Qt decodes as 3-channel RGB, top row first.
QtRead readWithQt(const std::string& path, PicImage& p) {
    QImageReader reader(QString::fromStdString(path));
    reader.setDecideFormatFromContent(true);
    if (!isQtKind(reader.format())) return QtRead::NotQtKind;
    const QSize size = reader.size();
    if (size.isValid() && (size.isEmpty() || int64_t(size.width()) * size.height() * 3 > kMaxPictureBytes))
        return QtRead::Refused;
    const QImage image = reader.read().convertToFormat(QImage::Format_RGB888);
    if (image.isNull() || int64_t(image.width()) * image.height() * 3 > kMaxPictureBytes) return QtRead::Refused;
    p.width = image.width();
    p.height = image.height();
    p.channels = 3;
    p.pixels.resize(p.rowBytes() * size_t(p.height));
    for (int y = 0; y < p.height; ++y) std::memcpy(p.row(y), image.constScanLine(y), p.rowBytes());
    return QtRead::Read;
}

// Kinds the tile readers do not decode themselves: Qt's kinds, else the image
// library's; RGB, top row first, unscrambled with a password (from the last
// row for tiles).
std::optional<PicImage> readOtherKind(const std::string& name, const std::string* password, bool rowsBottomUp) {
    PicImage p;
    const std::string path = resolveExistingPath(name);
    const QtRead qt = readWithQt(path, p);
    if (qt == QtRead::Refused ||
        (qt == QtRead::NotQtKind && !magickwrap::readRGB(path, p.width, p.height, p.pixels, kMaxPictureBytes))) {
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
