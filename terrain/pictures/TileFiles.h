#pragma once
// Readers and writers of tile picture files (TIFF, PNG, ".pne", JPEG and the
// enciphered JPEG ".epf"), picture operations, the JPEG strip writers and the
// tile-kind tests by name. Readers answer a new picture or none.

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "terrain/pictures/PicImage.h"

// ------------------------------------------------------------ name tests
bool isTiffName(const std::string& name);
bool isPngName(const std::string& name);
bool isPneName(const std::string& name);
bool isBlobName(const std::string& name);
bool isJpcName(const std::string& name);
bool isEpfName(const std::string& name);
bool isJpgName(const std::string& name);
bool fileExists(const std::string& name);

// --------------------------------------------------------------- readers
// The tile picture reader of the pyramids and the height model (by kind;
// rows bottom first except for the image library's kinds).
std::optional<PicImage> readTilePicture(const std::string& name, const std::string* password);
// The display engine's reader (rows top first).
std::optional<PicImage> readPictureFile(const std::string& name, const std::string* password);
std::optional<PicImage> readTiffPicture(const std::string& name, bool flip);
std::optional<PicImage> readTiffBottomUp(const std::string& name);
// libtiff over a memory buffer; the first 3 channels of each RGBA pixel.
std::optional<PicImage> readTiffFromMemory(const uint8_t* bytes, size_t size);
std::optional<PicImage> readPngFile(const std::string& name, bool permuted, bool topFirst);
// The size from a PNG file's header; false when it is no PNG.
bool readPngSize(const std::string& name, int& width, int& height);
std::optional<PicImage> readPngImage(const uint8_t* bytes, size_t size, bool topFirst);
std::optional<PicImage> readEpfPicture(const std::string& name, const std::string& password);
std::optional<PicImage> decodeEpfFile(const std::string& name, const std::string& password);
std::optional<PicImage> readJpegFile(const std::string& name, bool flip);
std::optional<PicImage> readJpegFromMemory(const uint8_t* bytes, size_t size, bool topFirst);
std::optional<PicImage> readJpegFromMemoryBottomUp(const uint8_t* bytes, size_t size);
std::optional<PicImage> readMaskedJpegFile(const std::string& name, int count, uint8_t value);

// A reader for ".blob" tiles, registered by the program (none by default).
using BlobPictureReader = std::function<std::optional<PicImage>(const std::string& name)>;
void setBlobPictureReader(BlobPictureReader reader);
// Installs an empty libtiff warning handler.
void silenceTiffWarnings();

// --------------------------------------------------------------- writers
// Files are replaced atomically (temporary file in the same folder, renamed).
bool writeTiffPicture(const PicImage& picture, const std::string& name);
bool writeJpegFile(const PicImage& picture, const std::string& name, int quality);
// Compresses rows [first, end) into the buffer; the size, above `capacity`
// when the result does not fit (nothing is written past the buffer).
int64_t writeJpegRowsToMemory(const PicImage& picture, int firstRow, int endRow, int quality, int64_t capacity,
                              uint8_t* buffer);
int64_t writeJpegToMemory(const PicImage& picture, int quality, int64_t capacity, uint8_t* buffer,
                          bool topFirst);
// The ".epf" content: compressed JPEG bytes under the XOR stream.
bool writeJpegToBuffer(const PicImage& picture, int quality, const std::string& password,
                       std::vector<uint8_t>& out);
bool writeEpfFile(const PicImage& picture, const std::string& name, int quality, const std::string& password);
bool writeMaskedJpegFile(const PicImage& picture, const std::string& name, int quality, int count,
                         uint8_t value);
bool jpegToMemory(const PicImage& picture, int quality, std::vector<uint8_t>& out);
bool convertJpgToEpf(const std::string& stem, const std::string& password);

// Strip writers: stem + "." + n + ".jpg".
int writeJpegStripsBySplitting(const PicImage& picture, const std::string& stem, int quality, int64_t maxSize,
                               int rowsPerStrip, std::vector<int>& rowCounts);
int writeJpegStripsByQuality(const PicImage& picture, const std::string& stem, int quality, int64_t maxSize,
                             int rowsPerStrip);
int encodeJpegStripsByQuality(const PicImage& picture, std::vector<std::vector<uint8_t>>& buffers, int quality,
                              int64_t maxSize, int rowsPerStrip);

// ---------------------------------------------------- picture operations
std::optional<PicImage> halveImage(const PicImage& picture);
std::optional<PicImage> scaleImage(int width, int height, const PicImage& picture);
std::optional<PicImage> padOrCropImage(int width, int height, const PicImage& picture);
std::optional<PicImage> cutSegment(const PicImage& picture, int column, int row, int columns, int rows);
struct Tiling {
    int columns = 0, rows = 0;
    int segmentWidth = 0, segmentHeight = 0;
};
// Segment counts and sizes for a segment size (-1: 512), then the picture
// resized in place to columns x segment width by rows x segment height.
Tiling computeTiling(PicImage& picture, bool stretch, int segmentSize);
int pictureLevelCount(const PicImage& picture);
int levelsAbove1000Pixels(int width, int height);
