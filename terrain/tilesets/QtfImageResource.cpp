/*
 * Serves map pictures from tile sets: a header read fills the tile geometry and entry naming and
 * then opens the archives, and each region request afterwards looks up one entry, decodes it by
 * the set's kind and resamples it to the requested size. Jpeg and png entries hold the picture
 * itself, while an ECW entry is a short text that points to a window in a raster. That raster
 * comes from a second archive list, registered with the raster layer under this object's id, or
 * from a plain file when no such list is open. Reopening replaces both lists and starts a new
 * generation.
 */
#include "terrain/tilesets/QtfImageResource.h"

#include <QString>

#include <atomic>
#include <cctype>
#include <vector>

#include "UtilsLib/BlobSourceList.h"
#include "UtilsLib/XML_File.h"
#include "geometry/core/NumberText.h"
#include "terrain/core/ArchiveList.h"
#include "terrain/core/DataPath.h"
#include "terrain/core/TextWords.h"
#include "terrain/files/FileKind.h"
#include "terrain/pictures/TileFiles.h"
#include "terrain/pixels/PixelConvert.h"
#include "terrain/raster/EcwIo.h"

namespace {

// Each object draws its own number, atomically because objects may be created on several threads.
// The number tells the data archives of different sets apart in the raster layer.
std::atomic<int> gNextId{1};

// Only the text is lowered, so the word looked for must be given in lower case.
bool containsNoCase(std::string text, const char* what) {
    for (char& c : text) c = char(std::tolower(static_cast<unsigned char>(c)));
    return text.find(what) != std::string::npos;
}

}  // namespace

CImageFileResourceQTF::CImageFileResourceQTF() : id_(gNextId++) {}

CImageFileResourceQTF::~CImageFileResourceQTF() { release(); }

void CImageFileResourceQTF::release() {
    CImageFileResource::release();
    closeArchives();
}

std::string CImageFileResourceQTF::toString() const {
    return kex::num::formatC("CImageFileResourceQTF %lx %d %s",
                             static_cast<unsigned long>(reinterpret_cast<uintptr_t>(this)), int(memorySize()),
                             fileName().c_str());
}

// With prefix "t_" and key "012", a set with extension "jpg" asks for "t_012.jpg". An ECW set asks
// for "t_012.txt", since the entry is the text naming the raster and not the raster.
std::string CImageFileResourceQTF::entryName(const std::string& key) const {
    return prefix_ + key + (kind_ == kKindEcw ? std::string(".txt") : "." + extension_);
}

void CImageFileResourceQTF::closeArchives() {
    // The registration holds a plain pointer to data_, so it has to go before the list is freed.
    // The lists are then dropped under the same mutex that was handed out with that pointer.
    unregisterEcwDataArchive(id_);
    std::lock_guard guard(dataLock_);
    tiles_.reset();
    data_.reset();
    // Counting up at each close gives the next registration a number that differs from the one
    // before.
    ++generation_;
}

bool CImageFileResourceQTF::openArchives() {
    closeArchives();
    auto tiles = std::make_unique<BlobSourceList>();
    if (!addArchiveList(*tiles, resolveDataPath(folder_, blobName_))) return false;
    tiles_ = std::move(tiles);
    if (kind_ == kKindEcw && !dataBlobName_.empty()) {
        auto data = std::make_unique<BlobSourceList>();
        if (!addArchiveList(*data, resolveDataPath(folder_, dataBlobName_))) return false;
        std::lock_guard guard(dataLock_);
        data_ = std::move(data);
        // Registered only once data_ owns the list, because the pointer passed on must stay valid
        // until closeArchives() withdraws it.
        registerEcwDataArchive(id_, {data_.get(), &dataLock_, generation_});
        installEcwIoCallbacks();
    }
    return true;
}

bool CImageFileResourceQTF::readHeader() {
    if (!isReadable()) {
        setError("file '%s' doesn't exist.", fileName().c_str());
        return markHeader(false);
    }
    // Has to be set before openArchives(), which resolves both blob names against this folder.
    folder_ = folderOf(filePath());
    XML_File xml;
    if (xml.openForLoad(QString::fromStdString(filePath()), QStringLiteral("QTF-File"))) {
        setHeaderValues(8, 3, xml.readInt(QStringLiteral("Width"), 0), xml.readInt(QStringLiteral("Height"), 0));
        blobName_ = normalizeSeparators(xml.readString(QStringLiteral("Blobname"), QString()).trimmed().toStdString());
        dataBlobName_ =
            normalizeSeparators(xml.readString(QStringLiteral("DataBlobname"), QString()).trimmed().toStdString());
        extension_ = xml.readString(QStringLiteral("TileFileExtension"), QString()).trimmed().toStdString();
        prefix_ = xml.readString(QStringLiteral("TileFilePrefix"), QString()).trimmed().toStdString();
        modelBox_ = BBox2D(xml.readP2D(QStringLiteral("ModelBBoxMin"), P2D(0, 0)),
                           xml.readP2D(QStringLiteral("ModelBBoxMax"), P2D(0, 0)));
        qtBox_ = BBox2D(xml.readP2D(QStringLiteral("QTBBoxMin"), P2D(0, 0)),
                        xml.readP2D(QStringLiteral("QTBBoxMax"), P2D(0, 0)));
        tileWidth_ = xml.readInt(QStringLiteral("TileWidth"), 0);
        tileHeight_ = xml.readInt(QStringLiteral("TileHeight"), 0);
        maxDepth_ = xml.readInt(QStringLiteral("MaxQuadtreeDepth"), 0);
        xml.close();
    }
    // The extension only needs to contain the word, in either case, so ".JPG" counts as jpg. An
    // unknown extension gives 0: the header may still be read, but no region request will yield a
    // picture.
    kind_ = containsNoCase(extension_, "jpg")   ? kKindJpg
            : containsNoCase(extension_, "png") ? kKindPng
            : containsNoCase(extension_, "ecw") ? kKindEcw
                                                : 0;
    if (!openArchives()) {
        setError("could not open the archives of '%s'.", fileName().c_str());
        return markHeader(false);
    }
    return markHeader(true);
}

bool CImageFileResourceQTF::readRegionInto(int format, uint8_t* out, const RegionRequest& r) {
    std::lock_guard region(sync().regionLock);
    // Cleared first, so that each early return below leaves the request marked as failed.
    sync().regionOk = false;
    // The exchange reads and clears the mark in one step, so one request does the reopening and a
    // mark set meanwhile is kept for the next.
    if (reloadMark.exchange(false)) openArchives();
    if (!tiles_) return false;
    std::vector<uint8_t> entry;
    if (!readWholeEntry(*tiles_, entryName(r.key), entry, kMaxTileEntry)) return false;

    std::optional<PicImage> picture;
    if (kind_ == kKindJpg) {
        picture = readJpegFromMemory(entry.data(), entry.size(), true);
    } else if (kind_ == kKindPng) {
        picture = readPngImage(entry.data(), entry.size(), true);
        if (picture && picture->grey) picture.reset();  // 16-bit gray is no picture of this set
    } else if (kind_ == kKindEcw && !entry.empty()) {
        // "name x0 y0 x1 y1"; the entry's last byte ends the text.
        const std::vector<std::string> words =
            splitWords(std::string_view(reinterpret_cast<const char*>(entry.data()), entry.size() - 1));
        int v[4];
        if (words.size() >= 5 && kex::num::parseInt(words[1], v[0]) && kex::num::parseInt(words[2], v[1]) &&
            kex::num::parseInt(words[3], v[2]) && kex::num::parseInt(words[4], v[3])) {
            // With data_ open, raster "a.ecw" of object 7 is asked for as "a.ecw*7", which ties
            // the name to the archive registered under that id. Otherwise the word is a file path
            // relative to the header's folder.
            const std::string name = data_ ? words[0] + "*" + kex::num::integer(id_)
                                           : resolveDataPath(folder_, words[0]);
            picture = readEcwView(name, v[0], v[1], v[2], v[3], r.width, r.height);
        }
    }
    if (!picture) return false;
    const bool ok = resamplePixels(picture->channels, picture->width, picture->height, picture->pixels.data(),
                                   bytesOfFormatIndex(format), r.width, r.height, out);
    sync().regionOk = ok;
    return ok;
}
