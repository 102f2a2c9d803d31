#include <sys/stat.h>
#include <tiffio.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <iostream>

#include "terrain/core/DataPath.h"
#include "terrain/core/TileFileWriter.h"
#include "terrain/magickwrap/MagickWrap.h"
#include "terrain/pictures/TileFiles.h"
#include "terrain/pictures/TiffHandles.h"

namespace {

// RGBA raster pixels (packed ABGR words) to bytes, `channels` of them.
void copyChannels(const uint32_t* raster, size_t count, int channels, uint8_t* out) {
    for (size_t i = 0; i < count; ++i, out += channels) {
        const uint32_t p = raster[i];
        out[0] = uint8_t(TIFFGetR(p));
        out[1] = uint8_t(TIFFGetG(p));
        out[2] = uint8_t(TIFFGetB(p));
        if (channels == 4) out[3] = uint8_t(TIFFGetA(p));
    }
}

// Whether the picture size of an open TIFF is backed by its `encodedBytes`
// bytes (-1 when unknown), checked before any pixel is allocated: each
// compression packs at most so many bytes of samples into one (stored rows
// 1, PackBits 64, Deflate 1032, LZW 3641, JPEG one 8 x 8 block of every
// sample per bit). Other compressions are not bounded here. Reports the
// refusal on stderr.
bool sizeBackedByData(TIFF* tif, uint32_t w, uint32_t h, int64_t encodedBytes) {
    if (encodedBytes < 0) return true;
    uint16_t compression = COMPRESSION_NONE, spp = 1, bps = 8;
    TIFFGetFieldDefaulted(tif, TIFFTAG_COMPRESSION, &compression);
    TIFFGetFieldDefaulted(tif, TIFFTAG_SAMPLESPERPIXEL, &spp);
    TIFFGetFieldDefaulted(tif, TIFFTAG_BITSPERSAMPLE, &bps);
    double ratio = 0.0;
    switch (compression) {
        case COMPRESSION_NONE: ratio = 1.0; break;
        case COMPRESSION_PACKBITS: ratio = 64.0; break;
        case COMPRESSION_DEFLATE:
        case COMPRESSION_ADOBE_DEFLATE: ratio = 1032.0; break;
        case COMPRESSION_LZW: ratio = 3641.0; break;
        case COMPRESSION_JPEG:
        case COMPRESSION_OJPEG: ratio = 512.0 * std::max<int>(1, spp); break;
        default: return true;
    }
    const double stored = double(w) * double(h) * std::max<int>(1, spp) * std::max<int>(1, bps) / 8.0;
    if (stored <= double(encodedBytes) * ratio) return true;
    std::fprintf(stderr, "TIFF reader: picture of %u x %u pixels refused: %lld bytes of data cannot hold it\n",
                 unsigned(w), unsigned(h), static_cast<long long>(encodedBytes));
    return false;
}

// Reads an open TIFF of `encodedBytes` bytes (-1 when unknown) as a raster
// with rows bottom first.
std::optional<PicImage> readOpenTiff(TIFF* tif, int64_t encodedBytes) {
    uint32_t w = 0, h = 0;
    uint16_t spp = 1, bps = 8, planar = PLANARCONFIG_CONTIG, extraCount = 0;
    uint16_t* extra = nullptr;
    TIFFGetField(tif, TIFFTAG_IMAGEWIDTH, &w);
    TIFFGetField(tif, TIFFTAG_IMAGELENGTH, &h);
    TIFFGetFieldDefaulted(tif, TIFFTAG_SAMPLESPERPIXEL, &spp);
    TIFFGetFieldDefaulted(tif, TIFFTAG_BITSPERSAMPLE, &bps);
    TIFFGetFieldDefaulted(tif, TIFFTAG_PLANARCONFIG, &planar);
    TIFFGetFieldDefaulted(tif, TIFFTAG_EXTRASAMPLES, &extraCount, &extra);
    if (w == 0 || h == 0 || int64_t(w) * h * 4 > kMaxPictureBytes) return std::nullopt;
    if (!sizeBackedByData(tif, w, h, encodedBytes)) return std::nullopt;
    if (spp == 4 && extraCount == 0 && bps == 8 && planar == PLANARCONFIG_CONTIG &&
        TIFFScanlineSize(tif) == tmsize_t(w) * 4) {
        auto p = makePicture(int(w), int(h), 4);
        if (!p) return std::nullopt;
        p->alpha = true;
        for (uint32_t y = 0; y < h; ++y)
            if (TIFFReadScanline(tif, p->row(int(h - 1 - y)), y, 0) < 0) return std::nullopt;
        return p;
    }
    const int channels = extraCount > 0 ? 4 : 3;
    auto p = makePicture(int(w), int(h), channels);
    if (!p) return std::nullopt;
    p->alpha = extraCount == 1;
    std::vector<uint32_t> raster(size_t(w) * h);
    if (!TIFFReadRGBAImageOriented(tif, w, h, raster.data(), ORIENTATION_BOTLEFT, 0)) return std::nullopt;
    copyChannels(raster.data(), raster.size(), channels, p->pixels.data());
    return p;
}

struct MemoryTiff {
    const uint8_t* data;
    toff_t size;
    toff_t pos = 0;
};

tsize_t memRead(thandle_t h, tdata_t buf, tsize_t n) {
    auto* m = static_cast<MemoryTiff*>(h);
    if (m->pos >= m->size) return 0;
    const toff_t avail = m->size - m->pos;
    const toff_t count = toff_t(n) < avail ? toff_t(n) : avail;
    std::memcpy(buf, m->data + m->pos, count);
    m->pos += count;
    return tsize_t(count);
}
tsize_t memWrite(thandle_t, tdata_t, tsize_t) { return -1; }
toff_t memSeek(thandle_t h, toff_t off, int whence) {
    auto* m = static_cast<MemoryTiff*>(h);
    toff_t base = whence == SEEK_CUR ? m->pos : whence == SEEK_END ? m->size : 0;
    m->pos = base + off;
    return m->pos;
}
int memClose(thandle_t) { return 0; }
toff_t memSize(thandle_t h) { return static_cast<MemoryTiff*>(h)->size; }
int memMap(thandle_t, tdata_t*, toff_t*) { return 0; }
void memUnmap(thandle_t, tdata_t, toff_t) {}

}  // namespace

void silenceTiffWarnings() {
    TIFFSetWarningHandler(nullptr);
    silenceOwnTiffWarnings();
}

std::optional<PicImage> readTiffPicture(const std::string& name, bool flip) {
    const std::string path = resolveExistingPath(name);
    if (!fileIsReadable(path)) return std::nullopt;
    TIFF* tif = openTiffFile(path.c_str(), "r");
    if (!tif) return std::nullopt;
    struct stat st {};
    const int64_t size = stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) ? int64_t(st.st_size) : -1;
    auto p = readOpenTiff(tif, size);
    TIFFClose(tif);
    if (p && flip) p->flipRows();
    return p;
}

std::optional<PicImage> readTiffBottomUp(const std::string& name) { return readTiffPicture(name, false); }

std::optional<PicImage> readTiffFromMemory(const uint8_t* bytes, size_t size) {
    MemoryTiff m{bytes, toff_t(size)};
    TIFF* tif = openTiffClient("dummy", "r", &m, memRead, memWrite, memSeek, memClose, memSize, memMap, memUnmap);
    if (!tif) return std::nullopt;
    uint32_t w = 0, h = 0;
    TIFFGetField(tif, TIFFTAG_IMAGEWIDTH, &w);
    TIFFGetField(tif, TIFFTAG_IMAGELENGTH, &h);
    std::optional<PicImage> p;
    if (w > 0 && h > 0 && int64_t(w) * h * 4 <= kMaxPictureBytes && sizeBackedByData(tif, w, h, int64_t(size))) {
        std::vector<uint32_t> raster(size_t(w) * h);
        if (TIFFReadRGBAImageOriented(tif, w, h, raster.data(), ORIENTATION_TOPLEFT, 0)) {
            p = makePicture(int(w), int(h), 3);
            if (p) copyChannels(raster.data(), raster.size(), 3, p->pixels.data());
        }
    }
    TIFFClose(tif);
    return p;
}

bool writeTiffPicture(const PicImage& picture, const std::string& name) {
    if (picture.width <= 0 || picture.height <= 0 || picture.channels < 1 ||
        picture.pixels.size() < size_t(picture.width) * picture.height * picture.channels)
        return false;
    TileFileWriter file(name);
    if (!file.file()) {
        std::cerr << "Datei kann nicht geoeffnet werden." << std::endl;
        return false;
    }
    const int fd = dup(fileno(file.file()));
    TIFF* tif = fd >= 0 ? openTiffDescriptor(fd, name.c_str(), "w") : nullptr;
    if (!tif) {
        if (fd >= 0) close(fd);
        std::cerr << "Datei kann nicht geoeffnet werden." << std::endl;
        return false;
    }
    const bool grey = picture.grey;
    const bool alpha = !grey && picture.alpha && picture.channels == 4;
    const int samples = grey ? 1 : alpha ? 4 : 3;
    TIFFSetField(tif, TIFFTAG_IMAGEWIDTH, uint32_t(picture.width));
    TIFFSetField(tif, TIFFTAG_IMAGELENGTH, uint32_t(picture.height));
    TIFFSetField(tif, TIFFTAG_BITSPERSAMPLE, 8);
    TIFFSetField(tif, TIFFTAG_COMPRESSION, COMPRESSION_LZW);
    TIFFSetField(tif, TIFFTAG_SAMPLESPERPIXEL, samples);
    if (grey) {
        TIFFSetField(tif, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_MINISBLACK);
    } else {
        TIFFSetField(tif, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_RGB);
        if (alpha) {
            uint16_t extra[] = {EXTRASAMPLE_ASSOCALPHA};
            TIFFSetField(tif, TIFFTAG_EXTRASAMPLES, 1, extra);
        }
    }
    TIFFSetField(tif, TIFFTAG_FILLORDER, FILLORDER_MSB2LSB);
    TIFFSetField(tif, TIFFTAG_ORIENTATION, ORIENTATION_TOPLEFT);
    TIFFSetField(tif, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG);
    TIFFSetField(tif, TIFFTAG_ROWSPERSTRIP, uint32_t(picture.height));
    TIFFSetField(tif, TIFFTAG_RESOLUTIONUNIT, RESUNIT_NONE);
    TIFFSetField(tif, TIFFTAG_DOCUMENTNAME, name.c_str());
    static const std::string banner = magickwrap::versionBanner();
    TIFFSetField(tif, TIFFTAG_SOFTWARE, banner.c_str());

    bool ok = true;
    std::vector<uint8_t> line;
    for (int y = 0; y < picture.height && ok; ++y) {
        const uint8_t* src = picture.row(y);
        if (samples == picture.channels) {
            ok = TIFFWriteScanline(tif, const_cast<uint8_t*>(src), uint32_t(y), 0) >= 0;
            continue;
        }
        line.resize(size_t(picture.width) * samples);
        for (int x = 0; x < picture.width; ++x)
            for (int c = 0; c < samples; ++c)
                line[size_t(x) * samples + c] = src[size_t(x) * picture.channels + (picture.channels < 3 ? 0 : c)];
        ok = TIFFWriteScanline(tif, line.data(), uint32_t(y), 0) >= 0;
    }
    TIFFClose(tif);
    return ok && file.commit();
}
