/*
 * Creates the resource that fits a file's kind and implements the readers of several formats. The
 * work has two halves: readHeader stores the picture's size and marks the header monitor on every
 * path here, and readRegionInto fills a caller's buffer in the requested format. BMP and TIFF keep
 * their decoded picture through decoded, PNG and JPEG decode again for each region, and other
 * readers draw on archives, a tile service or further open files. The BMP, PNG, TIFF and JPEG
 * readers scale the whole picture and don't consult the request's source rectangle.
 */
#include "terrain/formats/ImageFormats.h"

#include <cstddef>
#include <cstdio>

#include <jpeglib.h>

#include <tiffio.h>

#include <bit>
#include <csetjmp>
#include <new>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iostream>

#include "geometry/core/NumberText.h"
#include "terrain/core/DataPath.h"
#include "terrain/core/FutureHandOver.h"
#include "terrain/core/TextWords.h"
#include "terrain/files/FileKind.h"
#include "terrain/files/FileManager.h"
#include "terrain/formats/EcwImageResource.h"
#include "terrain/pictures/JpegRegion.h"
#include "terrain/pictures/TiffHandles.h"
#include "terrain/pictures/TileFiles.h"
#include "terrain/pixels/PixelConvert.h"
#include "terrain/tilesets/QtfImageResource.h"
#include "app/mapservices/MapTileService.h"

namespace {

std::mutex gPngLock;  // all PNG decoding of picture files goes through it

std::string describe(const char* cls, const CImageFileResource& r, bool hex) {
    if (hex)
        return kex::num::formatC("%s %lx %d %s", cls, static_cast<unsigned long>(reinterpret_cast<uintptr_t>(&r)),
                                 int(r.memorySize()), r.fileName().c_str());
    return kex::num::formatC("%s %p %d %s", cls, static_cast<const void*>(&r), int(r.memorySize()),
                             r.fileName().c_str());
}

// Fills the border rows and columns of a region with 255 and converts an
// RGBA picture of the inner size into the inner area.
bool writeFramed(const uint8_t* rgba, int format, uint8_t* out, const RegionRequest& r) {
    ByteRowConverter convert = byteConverterFor(4, bytesOfFormatIndex(format));
    if (!convert) return false;
    const int ch = bytesOfFormatIndex(format);
    const int iw = r.width - 2 * r.borderX, ih = r.height - 2 * r.borderY;
    // The whole region turns 255 first, then the inner rows overwrite their part, which leaves the
    // frame. The caller must make sure that the inner width and height are positive.
    std::memset(out, 255, size_t(r.width) * r.height * ch);
    for (int y = 0; y < ih; ++y)
        convert(rgba + size_t(y) * iw * 4, out + (size_t(y + r.borderY) * r.width + r.borderX) * ch, iw);
    return true;
}

}  // namespace

std::string tileExtensionName(int index) {
    static const char* const names[] = {"tiff", "jpc", "png", "pne", "epf"};
    return index >= 0 && index <= 4 ? names[index] : std::string();
}

std::unique_ptr<CImageFileResource> createImageFileResource(const std::string& name) {
    std::unique_ptr<CImageFileResource> r;
    // fileKindOf picks the class. The resource is returned with its name set but not opened, and a
    // kind outside the list gives null.
    switch (fileKindOf(name)) {
        case kKindBmp: r = std::make_unique<CImageFileResourceBMP>(); break;
        case kKindPng: r = std::make_unique<CImageFileResourcePNG>(false); break;
        case kKindTiff: r = std::make_unique<CImageFileResourceTIFF>(); break;
        case kKindJpg: r = std::make_unique<CImageFileResourceJPG>(); break;
        case kKindJp2:
        case kKindEcw: r = std::make_unique<CImageFileResourceECW>(); break;
        case kKindPne: r = std::make_unique<CImageFileResourcePNG>(true); break;
        case kKindBlobPne: r = std::make_unique<CImageFileResourceBLOBPNE>(); break;
        case kKindQtf: r = std::make_unique<CImageFileResourceQTF>(); break;
        case kKindCmr: r = std::make_unique<CImageFileResourceCMR>(); break;
        case kKindCwm: r = std::make_unique<CImageFileResourceCWM>(); break;
        case kKindMapTileService: r = std::make_unique<CImageFileResourceMapTileService>(); break;
        case kKindMap: r = std::make_unique<CImageFileResourceMapnik>(); break;
        case kKindCmp: r = std::make_unique<CImageFileResourceCompound>(); break;
        default: return nullptr;
    }
    r->setFileName(name);
    return r;
}

// ---------------------------------------------------------- decoded kinds

void CDecodedImageResource::release() {
    // Stops the workers first, so that no region read stores a new picture after unload has
    // dropped this one.
    CImageFileResource::release();
    unload();
}

void CDecodedImageResource::unload() {
    std::lock_guard guard(pixelLock_);
    // Drops this object's share alone: a region read that already holds the picture from decoded
    // keeps it alive, and the next call decodes afresh.
    pixels_.reset();
}

int64_t CDecodedImageResource::memorySize() const {
    std::lock_guard guard(pixelLock_);
    return pixels_ ? int64_t(decodedWidth_) * decodedHeight_ * bytesPerPixel : 0;
}

bool CDecodedImageResource::hasPixels() const {
    std::lock_guard guard(pixelLock_);
    return pixels_ != nullptr;
}

std::shared_ptr<const uint8_t[]> CDecodedImageResource::decoded(int& width, int& height) {
    {
        // The lock covers this lookup and the store further down, but not the decoding, so
        // memorySize and hasPixels needn't wait for a long decode.
        std::lock_guard guard(pixelLock_);
        width = decodedWidth_;
        height = decodedHeight_;
        if (pixels_) return pixels_;
    }
    waitForHeader();
    std::shared_ptr<const uint8_t[]> result;
    // The header's size is checked before any decoding: 0 covers a header that failed or was not
    // read. The limit is divided by bytesPerPixel rather than the area multiplied by it, which
    // keeps the comparison clear of overflow.
    if (width_ == 0) {
        setError("Image has size 0.");
    } else if (!isReadable()) {
        setError(missingFileText, fileName().c_str());
    } else if (int64_t(width_) * height_ > kMaxPictureBytes / bytesPerPixel) {
        setError("Out Of Memory");
    } else if ((result = decodePicture(width, height))) {
        std::lock_guard guard(pixelLock_);
        decodedWidth_ = width;
        decodedHeight_ = height;
        pixels_ = result;
    }
    // Marked on failure as well, so a waiter on pixelData is released either way.
    sync().pixelData.mark(result != nullptr);
    return result;
}

// -------------------------------------------------------------------- BMP

std::string CImageFileResourceBMP::toString() const { return describe("CImageFileResourceBMP", *this, false); }

bool CImageFileResourceBMP::readHeader() {
    FILE* f = std::fopen(filePath().c_str(), "rb");
    if (!f) {
        setError("file '%s' doesn't exist.", fileName().c_str());
        return markHeader(false);
    }
    // A 14-byte file header and a 40-byte info header; a shorter file is rejected.
    uint8_t h[54];
    const bool complete = std::fread(h, 1, sizeof h, f) == sizeof h;
    std::fclose(f);
    if (!complete || h[0] != 'B' || h[1] != 'M') {
        setError("invalid image");
        return markHeader(false);
    }
    auto s32 = [&h](int o) {
        // Assembled unsigned, so that shifting the top byte is well defined, then taken as signed
        // because a BMP height may be negative.
        return int32_t(uint32_t(h[o]) | uint32_t(h[o + 1]) << 8 | uint32_t(h[o + 2]) << 16 | uint32_t(h[o + 3]) << 24);
    };
    const int width = s32(18), height = s32(22);
    const int bits = int(h[28]) | int(h[29]) << 8;
    // INT32_MIN is refused because its negation below would overflow.
    if (width <= 0 || height == 0 || height == INT32_MIN) {
        setError("invalid image");
        return markHeader(false);
    }
    // 24 bits give 3 channels; 4 bits give 4 / 8 = 0, raised to 1. A negative height marks rows
    // stored top down, and the size is its magnitude.
    setHeaderValues(8, std::max(1, bits / 8), width, height < 0 ? -height : height);
    return markHeader(true);
}

std::shared_ptr<const uint8_t[]> CImageFileResourceBMP::decodePicture(int& width, int& height) {
    auto p = readPictureFile(filePath(), nullptr);
    if (!p) {
        setError("invalid image");
        return nullptr;
    }
    width = p->width;
    height = p->height;
    // The decoded picture is RGB whatever the header said, so a 32-bit file changes from 4
    // channels to 3 here.
    channels_ = 3;
    // The vector is moved into a shared holder. The returned pointer shares the holder's ownership
    // while pointing at its bytes, so the pixels live as long as their last user.
    auto holder = std::make_shared<std::vector<uint8_t>>(std::move(p->pixels));
    return std::shared_ptr<const uint8_t[]>(holder, holder->data());
}

bool CImageFileResourceBMP::readRegionInto(int format, uint8_t* out, const RegionRequest& r) {
    // Held over the decoding as well, so a second worker finds the stored picture instead of
    // decoding it again.
    std::lock_guard region(sync().regionLock);
    int pw = 0, ph = 0;
    auto pixels = decoded(pw, ph);
    bool ok = false;
    if (pixels) {
        const int ch = bytesOfFormatIndex(format);
        const int iw = r.width - 2 * r.borderX, ih = r.height - 2 * r.borderY;
        // An inner size equal to the picture needs no scaling: a 258 x 258 region with borders of
        // 1 takes a 256 x 256 picture row by row. For other sizes the picture is point-sampled
        // over the full region.
        if (iw == pw && ih == ph) {
            ByteRowConverter convert = byteConverterFor(3, ch);
            if ((ok = convert != nullptr))
                for (int y = 0; y < ih; ++y)
                    convert(pixels.get() + size_t(y) * pw * 3, out + (size_t(y + r.borderY) * r.width + r.borderX) * ch,
                            iw);
        } else {
            ok = scalePointSampled(3, pw, ph, pixels.get(), ch, r.width, r.height, out);
        }
    }
    sync().regionOk = ok;
    return ok;
}

// -------------------------------------------------------------------- PNG

std::string CImageFileResourcePNG::toString() const { return describe("CImageFileResourcePNG", *this, false); }

bool CImageFileResourcePNG::readHeader() {
    if (!isReadable()) {
        setError("file '%s' doesn't exist.", fileName().c_str());
        return markHeader(false);
    }
    int w = 0, h = 0;
    if (!readPngSize(filePath(), w, h)) {
        setError("invalid image");
        return markHeader(false);
    }
    // Reported as 8-bit RGB whatever the file holds, which matches the one format readRegionInto
    // delivers.
    setHeaderValues(8, 3, w, h);
    return markHeader(true);
}

bool CImageFileResourcePNG::readRegionInto(int format, uint8_t* out, const RegionRequest& r) {
    if (format != 1) return false;  // PNG regions are RGB only
    if (!isReadable()) {
        setError("file '%s' doesn't exist.", fileName().c_str());
        return false;
    }
    std::lock_guard png(gPngLock);
    auto p = readPngFile(filePath(), scrambled_, true);
    bool ok = false;
    if (p) {
        ok = scalePointSampled(p->channels, p->width, p->height, p->pixels.data(), 3, r.width, r.height, out);
    } else {
        setError("invalid image");
    }
    sync().regionOk = ok;
    return ok;
}

// ------------------------------------------------------------------- TIFF

std::string CImageFileResourceTIFF::toString() const { return describe("CImageFileResourceTIFF", *this, true); }

bool CImageFileResourceTIFF::readHeader() {
    if (!isReadable()) {
        setError("file '%s' doesn't exist.", fileName().c_str());
        return markHeader(false);
    }
    TIFF* tif = openTiffFile(filePath().c_str(), "r");
    if (!tif) {
        setError("Invalid image");
        return markHeader(false);
    }
    uint32_t w = 0, h = 0;
    uint16_t bps = 8, spp = 1;
    // The sizes have no default, so they start at 0 and a missing tag fails the test below; the
    // Defaulted calls supply TIFF's own defaults for the other two.
    TIFFGetField(tif, TIFFTAG_IMAGEWIDTH, &w);
    TIFFGetField(tif, TIFFTAG_IMAGELENGTH, &h);
    TIFFGetFieldDefaulted(tif, TIFFTAG_BITSPERSAMPLE, &bps);
    TIFFGetFieldDefaulted(tif, TIFFTAG_SAMPLESPERPIXEL, &spp);
    TIFFClose(tif);
    if (w == 0 || h == 0 || w > INT32_MAX || h > INT32_MAX) {
        setError("Invalid image");
        return markHeader(false);
    }
    setHeaderValues(bps, spp, int(w), int(h));
    return markHeader(true);
}

std::shared_ptr<const uint8_t[]> CImageFileResourceTIFF::decodePicture(int& width, int& height) {
    TIFF* tif = openTiffFile(filePath().c_str(), "r");
    if (!tif) {
        setError("Invalid image");
        return nullptr;
    }
    uint32_t w = 0, h = 0;
    TIFFGetField(tif, TIFFTAG_IMAGEWIDTH, &w);
    TIFFGetField(tif, TIFFTAG_IMAGELENGTH, &h);
    // The RGBA reader's packed words are R, G, B, A in memory on a
    // little-endian machine; elsewhere they are turned round below.
    std::shared_ptr<uint32_t[]> raster;
    bool ok = w > 0 && h > 0 && int64_t(w) * h * 4 <= kMaxPictureBytes;
    if (ok) {
        // nothrow turns a failed allocation into null, which ends in the error branch instead of
        // an exception.
        raster.reset(new (std::nothrow) uint32_t[size_t(w) * h]);
        // Asks for the top row first; libtiff's plain RGBA reader would put the bottom row first.
        ok = raster && TIFFReadRGBAImageOriented(tif, w, h, raster.get(), ORIENTATION_TOPLEFT, 0) == 1;
    }
    TIFFClose(tif);
    if (!ok) {
        setError(raster || w == 0 ? "Invalid image" : "Out Of Memory");
        return nullptr;
    }
    if constexpr (std::endian::native != std::endian::little) {
        for (size_t i = 0; i < size_t(w) * h; ++i) {
            const uint32_t p = raster[i];
            // On a big-endian machine A = 80, B = 30, G = 20, R = 10 (hex) arrives as 80302010 and
            // becomes 10203080, so that R is the first byte.
            raster[i] = TIFFGetR(p) << 24 | TIFFGetG(p) << 16 | TIFFGetB(p) << 8 | TIFFGetA(p);
        }
    }
    width = int(w);
    height = int(h);
    return std::shared_ptr<const uint8_t[]>(raster, reinterpret_cast<const uint8_t*>(raster.get()));
}

bool CImageFileResourceTIFF::readRegionInto(int format, uint8_t* out, const RegionRequest& r) {
    int pw = 0, ph = 0;
    auto pixels = decoded(pw, ph);
    std::lock_guard region(sync().regionLock);
    bool ok = false;
    const int iw = r.width - 2 * r.borderX, ih = r.height - 2 * r.borderY;
    if (pixels && iw > 0 && ih > 0) {
        std::vector<uint8_t> scaled;
        const uint8_t* source = pixels.get();
        // At equal size the shared picture is used directly; pixels keeps it alive until the copy
        // is done.
        if (iw != pw || ih != ph) {
            scaled.resize(size_t(iw) * ih * 4);
            scaleBilinear(4, pw, ph, source, iw, ih, scaled.data());
            source = scaled.data();
        }
        ok = writeFramed(source, format, out, r);
        if (!ok) setError("could not copy raw data");
    }
    sync().regionOk = ok;
    return ok;
}

// ------------------------------------------------------------------- JPEG

std::string CImageFileResourceJPG::toString() const { return describe("CImageFileResourceJPG", *this, false); }

namespace {

// pub must stay the first member: libjpeg is given the address of pub alone, and jpegErrorExit
// casts it back to the whole struct to find jump.
struct JpegErrors {
    jpeg_error_mgr pub;
    jmp_buf jump;
};
// libjpeg requires that error_exit doesn't return, so this jumps back to the setjmp in readHeader.
void jpegErrorExit(j_common_ptr c) { longjmp(reinterpret_cast<JpegErrors*>(c->err)->jump, 1); }
void jpegNoMessage(j_common_ptr) {}

}  // namespace

bool CImageFileResourceJPG::readHeader() {
    FILE* f = std::fopen(filePath().c_str(), "rb");
    if (!f) {
        setError("file '%s' doesn't exist.", fileName().c_str());
        return markHeader(false);
    }
    jpeg_decompress_struct cinfo;
    JpegErrors err;
    cinfo.err = jpeg_std_error(&err.pub);
    err.pub.error_exit = jpegErrorExit;
    err.pub.output_message = jpegNoMessage;
    // volatile, because a local changed after setjmp would otherwise have an indeterminate value
    // after longjmp.
    volatile bool ok = false;
    if (setjmp(err.jump) == 0) {
        jpeg_create_decompress(&cinfo);
        jpeg_stdio_src(&cinfo, f);
        // TRUE makes a file with tables but no image an error.
        jpeg_read_header(&cinfo, TRUE);
        setHeaderValues(8, 3, int(cinfo.image_width), int(cinfo.image_height));
        ok = cinfo.image_width > 0 && cinfo.image_height > 0;
    }
    // An error while the header is read jumps out of the block above and arrives here too, so the
    // decompressor and the file are released either way.
    jpeg_destroy_decompress(&cinfo);
    std::fclose(f);
    if (!ok) setError("invalid image");
    return markHeader(ok);
}

bool CImageFileResourceJPG::readRegionInto(int format, uint8_t* out, const RegionRequest& r) {
    std::lock_guard region(sync().regionLock);
    const bool ok = decodeJpegRegion(filePath(), format, out, r.width, r.height);
    if (!ok) setError("invalid image");
    sync().regionOk = ok;
    return ok;
}

// ---------------------------------------------------------------- BLOBPNE

void CImageFileResourceBLOBPNE::release() {
    CImageFileResource::release();
    archives_.clear();
    prefix_.clear();
}

std::string CImageFileResourceBLOBPNE::toString() const {
    return describe("CImageFileResourceBLOBPNE", *this, false);
}

bool CImageFileResourceBLOBPNE::readHeader() {
    archives_.clear();
    // Whitespace-separated items: width, height, archive count, the archive
    // names, the tile name prefix.
    std::vector<std::string> items;
    if (!readFileWords(filePath(), items)) {
        setError("file '%s' doesn't exist.", fileName().c_str());
        return markHeader(false);
    }
    int w = 0, h = 0, count = 0;
    // The item count is tested first, so the three numbers exist before they are parsed. The last
    // test asks for these numbers, the archive names and the prefix: with two archives, 2 + 4 = 6
    // items.
    const bool ok = items.size() >= 3 && kex::num::parseInt(items[0], w) && kex::num::parseInt(items[1], h) &&
                    kex::num::parseInt(items[2], count) && w > 0 && h > 0 && count >= 0 &&
                    count <= kMaxArchives && items.size() >= size_t(count) + 4;
    if (!ok) {
        setError("invalid image");
        return markHeader(false);
    }
    const std::string folder = folderOf(filePath());
    for (int i = 0; i < count; ++i) {
        Archive a;
        a.path = resolveDataPath(folder, items[3 + size_t(i)]);
        // An archive that can't be opened keeps its place as an empty entry, which readRegionInto
        // skips.
        if (fileIsReadable(a.path)) {
            auto blob = std::make_unique<blobObject>(a.path.c_str(), true, true);
            xmlDirectory handler(a.path + ".xml");
            std::unique_ptr<directoryInterface> directory(loadBlobDirectory(&handler));
            // Both or neither are stored, so a non-null directory later implies that blob is set.
            if (blob->isOpen() && directory) {
                a.blob = std::move(blob);
                a.directory = std::move(directory);
            }
        }
        archives_.push_back(std::move(a));
    }
    prefix_ = items[3 + size_t(count)];
    setHeaderValues(8, 3, w, h);
    return markHeader(true);
}

bool CImageFileResourceBLOBPNE::readRegionInto(int format, uint8_t* out, const RegionRequest& r) {
    std::lock_guard region(sync().regionLock);
    using kex::num::integer;
    // A tile is found by its exact rectangle: the prefix tile and the rectangle 0, 0, 255, 255
    // give tile_0_0_255_255.png. A rectangle without a stored tile fails.
    const std::string name = prefix_ + "_" + integer(r.x0) + "_" + integer(r.y0) + "_" + integer(r.x1) + "_" +
                             integer(r.y1) + ".png";
    std::vector<uint8_t> bytes;
    bool found = false;
    // The first archive that holds and delivers the tile wins; a missing entry or a failed read
    // moves on to the next.
    for (Archive& a : archives_) {
        const int index = a.directory ? a.directory->findEntry(name.c_str()) : -1;
        // The directory is a file apart from the blob, so its index is checked against the blob's
        // own record count.
        if (index < 0 || index >= a.blob->recordCount()) continue;
        BlobLocation location;
        void* data = a.blob->blobread(index, &location, 0, 0, nullptr);
        if (!data) continue;
        bytes.assign(static_cast<uint8_t*>(data), static_cast<uint8_t*>(data) + location.length);
        std::free(data);
        found = true;
        break;
    }
    bool ok = false;
    if (found) {
        auto p = readPngImage(bytes.data(), bytes.size(), true);
        if (p && p->channels == 3)
            ok = resamplePixels(3, p->width, p->height, p->pixels.data(), bytesOfFormatIndex(format), r.width,
                                r.height, out);
    }
    sync().regionOk = ok;
    return ok;
}

// ---------------------------------------------------------------- CMR/CWM

std::string CImageFileResourceCMR::toString() const { return describe("CImageFileResourceCMR", *this, false); }
bool CImageFileResourceCMR::readHeader() {
    setError("CMR is not supported");
    // The header monitor is marked although the kind is refused, so that size queries don't wait
    // for ever.
    return markHeader(false);
}
bool CImageFileResourceCMR::readRegionInto(int, uint8_t*, const RegionRequest&) {
    setError("ECW is not supported");
    return false;
}

std::string CImageFileResourceCWM::toString() const { return describe("CImageFileResourceCWM", *this, false); }
bool CImageFileResourceCWM::readHeader() {
    setError("CWM is not supported");
    return markHeader(false);
}
bool CImageFileResourceCWM::readRegionInto(int, uint8_t*, const RegionRequest&) {
    setError("ECW is not supported");
    return false;
}

std::string CImageFileResourceMapnik::toString() const {
    return describe("CImageFileResourceMapnik", *this, true);
}

// ------------------------------------------------------ map tile service

CImageFileResourceMapTileService::CImageFileResourceMapTileService() { mostPending = 2; }

void CImageFileResourceMapTileService::reset() {
    CImageFileResource::reset();
    // The base reset sets 3, so the lower limit is restored afterwards. The constructor sets it
    // too, because the base constructor runs the base's reset, not this one.
    mostPending = 2;
}

std::string CImageFileResourceMapTileService::toString() const {
    return describe("CImageFileResourceTileService", *this, false);
}

std::shared_ptr<MapTileService> CImageFileResourceMapTileService::service() {
    const std::string& name = fileName();
    // The part behind the last slash or backslash names the service: data/roads looks up roads,
    // and a name without either is used whole.
    size_t cut = name.find_last_of("/\\");
    return MapTileServiceManager::instance().getService(cut == std::string::npos ? name : name.substr(cut + 1));
}

bool CImageFileResourceMapTileService::readHeader() {
    auto s = service();
    if (!s) {
        setError("file '%s' doesn't exist.", fileName().c_str());
        return markHeader(false);
    }
    s->openMaps();
    auto map = s->getCurrentMap();
    if (!map) {
        setError("no current map");
        return markHeader(false);
    }
    setHeaderValues(8, 3, map->getRasterWidth(), map->getRasterHeight());
    bounds_ = map->getBounds();
    geoBounds_ = map->getGeoBounds();
    tileWidth_ = map->getTileWidth();
    tileHeight_ = map->getTileHeight();
    lastLevel_ = map->getLastLevel();
    return markHeader(true);
}

bool CImageFileResourceMapTileService::readRegionInto(int format, uint8_t* out, const RegionRequest& r) {
    std::lock_guard region(sync().regionLock);
    auto s = service();
    // The byte count isn't copied, since the format index travels as its own argument.
    MapTileRequest tile;
    tile.borderX = r.borderX;
    tile.borderY = r.borderY;
    tile.width = r.width;
    tile.height = r.height;
    tile.fill = r.fill;
    tile.x0 = r.x0;
    tile.y0 = r.y0;
    tile.x1 = r.x1;
    tile.y1 = r.y1;
    tile.left = r.left;
    tile.top = r.top;
    tile.right = r.right;
    tile.bottom = r.bottom;
    tile.key = r.key;
    const bool ok = s && s->renderTile(format, out, tile);
    sync().regionOk = ok;
    return ok;
}

// --------------------------------------------------------------- compound

void CImageFileResourceCompound::release() {
    // The workers stop first, because readRegionInto goes through members_ and the files behind
    // it.
    CImageFileResource::release();
    std::vector<FileHandle> members;
    // The list is emptied before the files are closed, so a second release closes nothing twice.
    members.swap(members_);
    for (FileHandle h : members) CFileManager::instance()->closeFile(h);
    box_ = BBox2D();
    tileWidth_ = tileHeight_ = depth_ = 0;
}

std::string CImageFileResourceCompound::toString() const {
    return describe("CImageFileResourceCompound", *this, true);
}

bool CImageFileResourceCompound::readHeader() {
    if (!isReadable()) {
        setError("file '%s' doesn't exist.", fileName().c_str());
        return markHeader(false);
    }
    folder_ = folderOf(filePath());
    std::vector<std::string> items;  // an unreadable list leaves the compound empty
    readFileWords(filePath(), items);
    int count = 0;
    if (items.empty() || !kex::num::parseInt(items[0], count) || count < 0) count = 0;
    // Limited to the names present: a file with the words 5 a b has three items, so count becomes
    // 2. An empty file gives -1, and the loop doesn't run.
    count = std::min({count, kMaxMembers, int(items.size()) - 1});
    CFileManager* fm = CFileManager::instance();
    for (int i = 0; i < count; ++i) {
        FileHandle h;
        fm->openFile(h, resolveDataPath(folder_, items[1 + size_t(i)]), false, 1, INT_MAX);
        members_.push_back(h);
    }
    if (!members_.empty()) {
        const FileHandle first = members_[0];
        box_ = fm->getQuadtreeBBox(first);
        tileWidth_ = fm->getTileWidth(first);
        tileHeight_ = fm->getTileHeight(first);
        depth_ = fm->getMaxQuadtreeDepth(first);
        setHeaderValues(8, 3, fm->getImageWidth(first), fm->getImageHeight(first));
    }
    return markHeader(true);
}

bool CImageFileResourceCompound::readRegionInto(int format, uint8_t* out, const RegionRequest& r) {
    std::lock_guard region(sync().regionLock);
    // An empty compound succeeds without writing, so a buffer from readRegion stays 0.
    if (members_.empty()) return true;
    CFileManager* fm = CFileManager::instance();
    RegionRequest q = r;
    // The members get no borders but the full output size, so their answers line up pixel for
    // pixel.
    q.borderX = q.borderY = 0;
    std::vector<uint8_t> rgb(size_t(r.width) * r.height * 3, 0);
    bool ok = true;
    for (size_t i = 0; i < members_.size(); ++i) {
        // The first member is the opaque base in RGB; the later ones bring alpha and are laid over
        // it in list order.
        q.bytesPerPixel = i == 0 ? 3 : 4;
        CImageFileResource::Future answer = fm->requestImageRegion(members_[i], q);
        const ImageRegion part = terrain::waitForAnswer(answer);
        const size_t n = size_t(r.width) * r.height;
        // An answer may be dropped, failed or compressed. A 256 x 256 RGBA part needs 262144
        // bytes, while a compressed one has 32768 and is refused. The remaining members are still
        // blended, but the region reports failure.
        if (!part.loaded || !part.pixels || part.pixels->size() < n * q.bytesPerPixel) {
            std::cout << "ERROR: loading file" << std::endl;
            ok = false;
            continue;
        }
        const uint8_t* s = part.pixels->data();
        if (i == 0) {
            std::memcpy(rgb.data(), s, n * 3);
            continue;
        }
        for (size_t p = 0; p < n; ++p) {
            const int a = s[4 * p + 3];
            for (int c = 0; c < 3; ++c) {
                uint8_t& d = rgb[3 * p + c];
                // The weights add up to 256, so alpha 0 keeps d exactly, and d = 100 under a
                // source value of 200 with a = 128 gives 38400 >> 8 = 150.
                d = uint8_t((d * (256 - a) + s[4 * p + c] * a) >> 8);
            }
        }
    }
    if (!convertChannels(3, rgb.data(), bytesOfFormatIndex(format), out, int64_t(r.width) * r.height)) ok = false;
    sync().regionOk = ok;
    return ok;
}

bool CImageFileResourceCompound::optionTest(int value) {
    // One member's refusal decides; without members the answer is true.
    for (FileHandle h : members_)
        if (!CFileManager::instance()->compoundOptionTest(h, value)) return false;
    return true;
}

std::string CImageFileResourceCompound::optionText() {
    // The first member with a non-empty text answers for the whole compound.
    for (FileHandle h : members_) {
        std::string t = CFileManager::instance()->compoundOptionText(h);
        if (!t.empty()) return t;
    }
    return std::string();
}

bool CImageFileResourceCompound::optionTest2(int value) {
    for (FileHandle h : members_)
        if (!CFileManager::instance()->compoundOptionTest2(h, value)) return false;
    return true;
}

void CImageFileResourceCompound::setOptionNumber(int value) {
    for (FileHandle h : members_) CFileManager::instance()->compoundSetOptionNumber(h, value);
}
