/*
 * Opens data files by name, hands out handles to them and answers questions about them through
 * those handles. The extension picks one of four tables when a file is opened; from then on the
 * table byte in the handle leads each call to the right one. A recursive mutex guards the tables
 * and the name map. Pyramid and configuration getters run entirely under it, while image and tile
 * getters hold a lock count on the resource and let the mutex go. The functions at the end divide
 * the memory budget between textures and files.
 */
#include "terrain/files/FileManager.h"

#include <strings.h>

#include <cmath>

#include "terrain/core/MemoryStatus.h"
#include "terrain/files/FileKind.h"
#include "terrain/formats/ImageFormats.h"
#include "terrain/raster/RasterView.h"

namespace {


// The untyped pointer is the request that openRequest passes to create, so whatever else calls
// create on the image or tile table must pass a FileOpenRequest or null.
std::string nameOf(const void* descriptor) {
    return descriptor ? static_cast<const FileOpenRequest*>(descriptor)->fileName : std::string();
}

void (*gTextureLimitHandler)(int64_t) = nullptr;
int64_t gTextureLimit = -1;  // the textures' share of the last budget, -1 before any

}  // namespace

// Names that differ only in case are equal keys, so "Map.PNG" and "map.png" share one handle.
bool CFileManager::NoCase::operator()(const std::string& a, const std::string& b) const {
    return strcasecmp(a.c_str(), b.c_str()) < 0;
}

CFileManager* CFileManager::instance() {
    // Made on first use and not deleted, so it stays usable while other static objects are
    // destroyed at exit; ~CFileManager does not run for this instance.
    static CFileManager* manager = new CFileManager;
    return manager;
}

// Each table gets a factory for its resources. The image and tile factories choose by file name;
// the other two tables hold a single class and ignore the descriptor.
CFileManager::CFileManager()
    : images_([](const void* d) { return createImageFileResource(nameOf(d)); }),
      pyramids_([](const void*) { return std::make_unique<CMpfFileResource>(); }),
      configs_([](const void*) { return std::make_unique<CCfgFileResource>(); }),
      tiles_([](const void* d) { return createHeightfieldTileResource(nameOf(d)); }) {}

CFileManager::~CFileManager() {
    // Resources are released (their workers stopped) before the tables free them.
    images_.forEach([](CImageFileResource* r) { r->release(); });
    tiles_.forEach([](CTileFileResource* r) { r->release(); });
}

// ----------------------------------------------------------------- opening

FileHandle CFileManager::openFile(FileHandle& out, const std::string& name, bool async, int threads,
                                  int priority) {
    FileOpenRequest request;
    request.fileName = name;
    request.asynchronousHeader = async;
    const int kind = fileKindOf(name);
    // For these four kinds the thread arguments are dropped and the request keeps its own
    // defaults.
    if (kind != kKindEpf && kind != kKindEpc && kind != kKindMpf && kind != kKindCfg) {
        request.threadCount = threads;
        request.threadPriority = priority;
    }
    return openRequest(out, request);
}

FileHandle CFileManager::openRequest(FileHandle& out, const FileOpenRequest& request) {
    std::lock_guard guard(mutex_);
    // The name is entered before anything is created, so one lookup serves both the test and the
    // later store. A name already present answers its stored handle, and the other settings of the
    // new request have no effect.
    auto [it, inserted] = names_.emplace(request.fileName, FileHandle());
    if (!inserted) {
        out = it->second;
        return out;
    }
    FileHandle h;
    const int kind = fileKindOf(request.fileName);
    if (kind == kKindEpf || kind == kKindEpc) {
        // Nothing is created for these two kinds, so the caller gets a default handle and the
        // reason through setError.
        setError("unsupported type");
    } else if (kind == kKindMpf) {
        // The table's message is passed as an argument, not as the format, so a percent sign in a
        // file name is not taken for a conversion.
        if (!pyramids_.create(h, &request, kPyramidTable)) setError("%s", pyramids_.getLastError().c_str());
    } else if (kind == kKindCfg) {
        if (!configs_.create(h, &request, kConfigTable)) setError("%s", configs_.getLastError().c_str());
    } else if (isHeightfieldKind(kind)) {
        if (!tiles_.create(h, &request, kTileTable)) setError("%s", tiles_.getLastError().c_str());
    } else {
        // All remaining kinds land here, names with no or an unknown extension included.
        if (!images_.create(h, &request, kImageTable)) setError("%s", images_.getLastError().c_str());
    }
    // Map iterators survive further inserts, so this one would still hold if create opened other
    // files through the manager on this thread. The handle is stored as create left it, after a
    // failure too, and a later open of the name gets the same one without another attempt.
    it->second = h;
    out = h;
    return h;
}

// The pointer is borrowed from the table, so callers hold mutex_ while they use it; otherwise
// closeFile on another thread could release the resource under them. An unknown table byte gives
// null.
CFileResource* CFileManager::peekAny(FileHandle h) {
    switch (h.table()) {
        case kImageTable: return images_.peek(h);
        case kPyramidTable: return pyramids_.peek(h);
        case kConfigTable: return configs_.peek(h);
        case kTileTable: return tiles_.peek(h);
        default: return nullptr;
    }
}

void CFileManager::closeFile(FileHandle h) {
    // Declared outside the block so that the resource outlives the lock guard and can be released
    // after it.
    std::unique_ptr<CFileResource> released;
    {
        std::lock_guard guard(mutex_);
        CFileResource* r = peekAny(h);
        if (!r) return;
        auto it = names_.find(r->fileName());
        // The name is dropped only while it still leads to this handle; an entry that has come to
        // hold another handle stays.
        if (it != names_.end() && it->second == h) names_.erase(it);
        switch (h.table()) {
            case kImageTable: released = images_.detachHandle(h); break;
            case kPyramidTable: released = pyramids_.detachHandle(h); break;
            case kConfigTable: released = configs_.detachHandle(h); break;
            case kTileTable: released = tiles_.detachHandle(h); break;
        }
    }
    // Releasing may wait for the resource's workers, which may themselves
    // need the manager: outside the lock.
    if (released) released->release();
}

// Answers the count after locking, or 0 when the handle could not be locked. The count is read
// under the same hold of the mutex, so no other thread can change it through the manager in
// between. A nonzero answer needs a matching unlockFile.
uint32_t CFileManager::lockFile(FileHandle h) {
    std::lock_guard guard(mutex_);
    switch (h.table()) {
        case kImageTable: return images_.lock(h) ? images_.peek(h)->lockCount : 0;
        case kPyramidTable: return pyramids_.lock(h) ? pyramids_.peek(h)->lockCount : 0;
        case kConfigTable: return configs_.lock(h) ? configs_.peek(h)->lockCount : 0;
        case kTileTable: return tiles_.lock(h) ? tiles_.peek(h)->lockCount : 0;
        default: return 0;
    }
}

uint32_t CFileManager::unlockFile(FileHandle h) {
    std::lock_guard guard(mutex_);
    switch (h.table()) {
        case kImageTable: return images_.unlock(h);
        case kPyramidTable: return pyramids_.unlock(h);
        case kConfigTable: return configs_.unlock(h);
        case kTileTable: return tiles_.unlock(h);
        default: return 0;
    }
}

CFileResource* CFileManager::invalidateFile(FileHandle h) {
    std::lock_guard guard(mutex_);
    CFileResource* r = peekAny(h);
    // Only the mark is set; nothing is read again during this call.
    if (r) r->reloadMark = true;
    return r;
}

void CFileManager::setMemoryLimit(int64_t bytes) {
    std::lock_guard guard(mutex_);
    // Images get seven tenths and each of the other tables one tenth, which adds up to the whole.
    // For 16777216 bytes that is 11744051 and three times 1677721. A float holds 24 significant
    // bits, so larger budgets may be rounded before they are divided.
    const float n = float(bytes);
    images_.memoryLimit = int64_t(std::floor(n * 0.7f));
    const int64_t tenth = int64_t(std::floor(n * 0.1f));
    pyramids_.memoryLimit = configs_.memoryLimit = tiles_.memoryLimit = tenth;
}

// --------------------------------------------------------- regions, tiles

CImageFileResource::Future CFileManager::requestImageRegion(FileHandle h, const RegionRequest& request) {
    {
        std::lock_guard guard(mutex_);
        if (h.table() == kImageTable) {
            if (CImageFileResource* r = images_.lock(h)) {
                // Taken after the lock, so the difference covers just what requestRegion itself
                // adds or frees. The table is told of it only when the size has changed.
                const int64_t before = r->memorySize();
                CImageFileResource::Future f = r->requestRegion(request);
                if (r->memorySize() != before) images_.updateMemory(h, before);
                images_.unlock(h);
                return f;
            }
        } else if (h.table() == kPyramidTable) {
            // A pyramid description answers regions of the picture it
            // describes, put together from its segment files.
            if (CMpfFileResource* r = pyramids_.lock(h)) {
                CImageFileResource* reader = r->regionReader();
                // The pyramid's count can be given back before the reader is used because mutex_
                // is still held, which keeps closeFile on other threads from detaching the pyramid
                // meanwhile. A null reader falls through to the failed answer.
                pyramids_.unlock(h);
                if (reader) return reader->requestRegion(request);
            }
        }
    }
    // Reached for a handle of another table, one that cannot be locked or a pyramid without a
    // reader. The future is set before it is returned, so a caller waiting on it does not block;
    // the region is built from the request and marked as not ok.
    CImageFileResource::Future failed;
    ImageRegion region = ImageRegion::fromRequest(request);
    region.ok = false;
    failed.set(region);
    return failed;
}

// The four variants differ only in the bytes per pixel they ask for: 4, 3, 2 and 1. The request is
// taken by value, so the caller's own copy keeps its setting.
CImageFileResource::Future CFileManager::requestRegionRGBA(FileHandle h, RegionRequest r) {
    return requestImageRegion(h, withPixelBytes(r, 4));
}
CImageFileResource::Future CFileManager::requestRegionRGB(FileHandle h, RegionRequest r) {
    return requestImageRegion(h, withPixelBytes(r, 3));
}
CImageFileResource::Future CFileManager::requestRegionGrayAlpha(FileHandle h, RegionRequest r) {
    return requestImageRegion(h, withPixelBytes(r, 2));
}
CImageFileResource::Future CFileManager::requestRegionGray(FileHandle h, RegionRequest r) {
    return requestImageRegion(h, withPixelBytes(r, 1));
}

CTileFileResource::Future CFileManager::requestTile(FileHandle h, std::unique_ptr<TileFileRequest> request) {
    {
        std::lock_guard guard(mutex_);
        if (h.table() == kTileTable) {
            if (CTileFileResource* r = tiles_.lock(h)) {
                const int64_t before = r->memorySize();
                // The request is moved only once the resource is locked. On the failing path it
                // still belongs to the parameter and is destroyed with it.
                CTileFileResource::Future f = r->requestTile(std::move(request));
                if (r->memorySize() != before) tiles_.updateMemory(h, before);
                tiles_.unlock(h);
                return f;
            }
        }
    }
    CTileFileResource::Future failed;
    // The future carries a default tile record rather than a null pointer, so a caller may look
    // into the result without a null test.
    failed.set(std::make_shared<TileFileData>());
    return failed;
}

// ----------------------------------------------------------------- getters

// Looks the resource up with get (loading it when needed) under the mutex.
template <class R, class T, class F>
T CFileManager::withResource(CHandleManager<R, FileHandle>& table, uint32_t tableByte, FileHandle h, T neutral,
                             F f) {
    std::lock_guard guard(mutex_);
    // A handle of another table is turned away before the lookup, because its index would mean a
    // different resource here. A pyramid getter called with an image handle thus answers the
    // neutral value.
    if (h.table() != tableByte) return neutral;
    R* r = table.get(h);
    // f runs with the mutex held, so it must not wait for a thread that needs the manager.
    return r ? f(r) : neutral;
}

// Holds the resource with a lock count while the manager's mutex is free, so
// that a getter may wait for an asynchronously read header.
template <class R, class T, class F>
T CFileManager::withLocked(CHandleManager<R, FileHandle>& table, uint32_t tableByte, FileHandle h, T neutral,
                           F f) {
    R* r;
    {
        std::lock_guard guard(mutex_);
        // r is assigned only when the table byte matches; the order of the two tests matters, and
        // r is not read on the path that returns early.
        if (h.table() != tableByte || !(r = table.lock(h))) return neutral;
    }
    // The lock count keeps the resource alive here even if another thread closes the handle. The
    // mutex is free only if the caller did not hold it already: it is recursive, so code that took
    // it through mutex() still blocks other threads during f.
    T result = f(r);
    // The count belongs to the table's state, so the mutex is taken again to give it back.
    std::lock_guard guard(mutex_);
    table.unlock(h);
    return result;
}

template <class T, class F>
T CFileManager::withLockedImage(FileHandle h, T neutral, F f) {
    return withLocked(images_, kImageTable, h, neutral, f);
}
template <class T, class F>
T CFileManager::withPyramid(FileHandle h, T neutral, F f) {
    return withResource(pyramids_, kPyramidTable, h, neutral, f);
}
template <class T, class F>
T CFileManager::withConfig(FileHandle h, T neutral, F f) {
    return withResource(configs_, kConfigTable, h, neutral, f);
}
template <class T, class F>
T CFileManager::withLockedTile(FileHandle h, T neutral, F f) {
    return withLocked(tiles_, kTileTable, h, neutral, f);
}

// A bad handle gives an empty name. The kind tests below build on this: an empty name has no
// extension, so each of them answers false.
std::string CFileManager::getFileName(FileHandle h) {
    std::lock_guard guard(mutex_);
    CFileResource* r = nullptr;
    switch (h.table()) {
        case kImageTable: r = images_.get(h); break;
        case kPyramidTable: r = pyramids_.get(h); break;
        case kConfigTable: r = configs_.get(h); break;
        case kTileTable: r = tiles_.get(h); break;
    }
    return r ? r->fileName() : std::string();
}

// This and the next tests judge by the extension alone, not by the table or the contents of the
// file.
bool CFileManager::isImageFile(FileHandle h) { return isImageKind(fileKindOf(getFileName(h))); }
bool CFileManager::isEcwFile(FileHandle h) {
    const int k = fileKindOf(getFileName(h));
    // The JPEG 2000 extensions jp2 and jpc count here as well.
    return k == kKindEcw || k == kKindJp2;
}
bool CFileManager::isMpfFile(FileHandle h) { return fileKindOf(getFileName(h)) == kKindMpf; }
bool CFileManager::isCfgFile(FileHandle h) { return fileKindOf(getFileName(h)) == kKindCfg; }
bool CFileManager::isHeightfieldFile(FileHandle h) { return isHeightfieldKind(fileKindOf(getFileName(h))); }

int CFileManager::getImageWidth(FileHandle h) {
    return withLockedImage(h, 0, [](CImageFileResource* r) { return r->getWidth(); });
}
int CFileManager::getImageHeight(FileHandle h) {
    return withLockedImage(h, 0, [](CImageFileResource* r) { return r->getHeight(); });
}
bool CFileManager::isRGB8(FileHandle h) {
    return withLockedImage(h, false, [](CImageFileResource* r) { return r->isRGB8(); });
}
bool CFileManager::hasAlpha(FileHandle h) {
    // Only the 8-bit RGBA layout is tested, so gray with alpha is not reported by this test.
    return withLockedImage(h, false, [](CImageFileResource* r) { return r->isRGBA8(); });
}
bool CFileManager::isGray8(FileHandle h) {
    return withLockedImage(h, false, [](CImageFileResource* r) { return r->isGray8(); });
}
BBox2D CFileManager::getModelBBox(FileHandle h) {
    return withLockedImage(h, BBox2D(), [](CImageFileResource* r) { return r->modelBBox(); });
}
BBox2D CFileManager::getQuadtreeBBox(FileHandle h) {
    return withLockedImage(h, BBox2D(), [](CImageFileResource* r) { return r->quadtreeBBox(); });
}
int CFileManager::getTileWidth(FileHandle h) {
    return withLockedImage(h, 0, [](CImageFileResource* r) { return r->tileWidth(); });
}
int CFileManager::getTileHeight(FileHandle h) {
    return withLockedImage(h, 0, [](CImageFileResource* r) { return r->tileHeight(); });
}
int CFileManager::getMaxQuadtreeDepth(FileHandle h) {
    return withLockedImage(h, 0, [](CImageFileResource* r) { return r->maxQuadtreeDepth(); });
}

std::string CFileManager::getPyramidBaseName(FileHandle h) {
    return withPyramid(h, std::string(), [](CMpfFileResource* r) { return r->baseName(); });
}
std::string CFileManager::getPyramidLowResPicture(FileHandle h) {
    return withPyramid(h, std::string(), [](CMpfFileResource* r) { return r->lowResPicture(); });
}
std::string CFileManager::getPyramidMode(FileHandle h) {
    return withPyramid(h, std::string(), [](CMpfFileResource* r) { return r->modeWord(); });
}
std::string CFileManager::getPyramidSplitName(FileHandle h, int i) {
    return withPyramid(h, std::string(), [i](CMpfFileResource* r) { return r->splitName(i); });
}
std::string CFileManager::getPyramidAccessText(FileHandle h) {
    return withPyramid(h, std::string(), [](CMpfFileResource* r) { return r->password(); });
}
bool CFileManager::getPyramidFlag(FileHandle h, int bit) {
    return withPyramid(h, false, [bit](CMpfFileResource* r) { return r->flag(bit); });
}
int CFileManager::getPyramidValue(FileHandle h, int which) {
    return withPyramid(h, 0, [which](CMpfFileResource* r) { return r->value(which); });
}
int CFileManager::getPyramidFileFormat(FileHandle h) {
    return withPyramid(h, 0, [](CMpfFileResource* r) { return r->fileFormat(); });
}
int CFileManager::getPyramidMaxLevel(FileHandle h) {
    return withPyramid(h, 0, [](CMpfFileResource* r) { return r->maxLevel(); });
}
// out is written only when the pyramid is found; on false it keeps its old contents.
bool CFileManager::getPyramidDescription(FileHandle h, MpfDescriptionRecord& out) {
    return withPyramid(h, false, [&out](CMpfFileResource* r) {
        out = r->description();
        return true;
    });
}
void CFileManager::setPyramidBaseDirectory(FileHandle h, const std::string& directory) {
    // withPyramid has to return a value, so the lambda answers a 0 that is thrown away. With a bad
    // handle nothing is set and the caller is not told.
    withPyramid(h, 0, [&directory](CMpfFileResource* r) {
        r->setBaseDirectory(directory);
        return 0;
    });
}
TexMapArea CFileManager::getPyramidActiveArea(FileHandle h) {
    // The default area is built once, on the first call, and callers receive a copy of it.
    static const TexMapArea shared;
    return withPyramid(h, shared, [](CMpfFileResource* r) { return r->activeArea(); });
}

std::string CFileManager::getCfgModelName(FileHandle h) {
    return withConfig(h, std::string(), [](CCfgFileResource* r) { return r->modelFileName; });
}
std::string CFileManager::getCfgCameraFile(FileHandle h) {
    return withConfig(h, std::string(), [](CCfgFileResource* r) { return r->cameraFileName; });
}
int CFileManager::getCfgSizeX(FileHandle h) {
    return withConfig(h, 0, [](CCfgFileResource* r) { return r->sizeX; });
}
int CFileManager::getCfgSizeY(FileHandle h) {
    return withConfig(h, 0, [](CCfgFileResource* r) { return r->sizeY; });
}
int CFileManager::getMaterialCount(FileHandle h) {
    return withConfig(h, 0, [](CCfgFileResource* r) { return int(r->materials.size()); });
}
CfgMaterial CFileManager::getMaterial(FileHandle h, int i) {
    CfgMaterial none;
    // Colours and texture mode are cleared by hand so that the answer does not depend on the
    // defaults of CfgMaterial. The same record serves for a bad handle and for an index out of
    // range, negative ones included.
    none.ambient = none.diffuse = none.specular = none.emissive = CfgColor{{0, 0, 0, 0}};
    none.textureMode.clear();
    return withConfig(h, none, [i, &none](CCfgFileResource* r) {
        return i >= 0 && i < int(r->materials.size()) ? r->materials[size_t(i)] : none;
    });
}
// Copies the whole material to take one field; a bad handle or index gives the name of the empty
// record.
std::string CFileManager::getMaterialName(FileHandle h, int i) { return getMaterial(h, i).name; }
std::string CFileManager::getMaterialTexture(FileHandle h, int i) { return getMaterial(h, i).texturePicture; }

BBox3D CFileManager::getHeightfieldModelBox(FileHandle h) {
    return withLockedTile(h, BBox3D(), [](CTileFileResource* r) { return r->modelBox(); });
}
BBox3D CFileManager::getHeightfieldQuadtreeBox(FileHandle h) {
    return withLockedTile(h, BBox3D(), [](CTileFileResource* r) { return r->quadtreeBox(); });
}
double CFileManager::getHeightfieldValue(FileHandle h, int which) {
    // A bad handle answers -1 for the coordinate system and 0 for the other values. An unknown
    // selector gives 0 as well, so 0 alone does not tell whether the file was found.
    const double neutral = which == kCoordSystem ? -1.0 : 0.0;
    return withLockedTile(h, neutral, [which](CTileFileResource* r) {
        switch (which) {
            case kNoHeightValue: return r->noHeightValue();
            case kMaxQTDepth: return double(r->maxQTDepth());
            case kRealQTDepth: return double(r->realQTDepth());
            case kCoordSystem: return double(r->coordSystem());
            case kZone: return double(r->zone());
            default: return 0.0;
        }
    });
}

bool CFileManager::attachFileCache(FileHandle h, const std::string& name, const std::string& folder) {
    std::lock_guard guard(mutex_);
    // peekAny covers all four tables, so the cache calls here work for every kind of open file.
    CFileResource* r = peekAny(h);
    if (!r) return false;
    r->attachCache(name, folder);
    return true;
}

bool CFileManager::detachFileCache(FileHandle h) {
    std::lock_guard guard(mutex_);
    CFileResource* r = peekAny(h);
    if (!r) return false;
    r->detachCache();
    return true;
}

bool CFileManager::setCacheFlag(FileHandle h, bool read, bool write) {
    std::lock_guard guard(mutex_);
    CFileResource* r = peekAny(h);
    if (!r) return false;
    // Sets the two switches only; attaching a cache is a separate call.
    r->readFromCache = read;
    r->writeToCache = write;
    return true;
}

bool CFileManager::getCacheFlag(FileHandle h, bool& read, bool& write) {
    std::lock_guard guard(mutex_);
    CFileResource* r = peekAny(h);
    if (!r) return false;
    // The outputs are written only on success, so the caller's values survive a bad handle.
    read = r->readFromCache;
    write = r->writeToCache;
    return true;
}

bool CFileManager::compoundOptionTest(FileHandle h, int v) {
    return withLockedImage(h, false, [v](CImageFileResource* r) { return r->optionTest(v); });
}
std::string CFileManager::compoundOptionText(FileHandle h) {
    return withLockedImage(h, std::string(), [](CImageFileResource* r) { return r->optionText(); });
}
bool CFileManager::compoundOptionTest2(FileHandle h, int v) {
    return withLockedImage(h, false, [v](CImageFileResource* r) { return r->optionTest2(v); });
}
void CFileManager::compoundSetOptionNumber(FileHandle h, int v) {
    // As in setPyramidBaseDirectory, the 0 only satisfies the template.
    withLockedImage(h, 0, [v](CImageFileResource* r) {
        r->setOptionNumber(v);
        return 0;
    });
}

// ------------------------------------------------------------ memory budget

void setTextureLimitHandler(void (*handler)(int64_t)) {
    gTextureLimitHandler = handler;
    // A handler that arrives after the budget gets the stored limit at once, so the two may come
    // in either order. The value -1 means no budget has been given, while a stored 0 is passed on.
    // A null handler just stops further calls.
    if (handler && gTextureLimit >= 0) handler(gTextureLimit);
}

bool setTextureMemoryBudget(int64_t bytes) {
    // Textures get seven tenths, rounded down: 8589934592 bytes give 6012954214. The value is
    // stored before the handler is called so that a later handler finds it too.
    gTextureLimit = int64_t(std::floor(double(bytes) * 0.7));
    if (gTextureLimitHandler) gTextureLimitHandler(gTextureLimit);
    // The file tables get a fixed total whatever the argument, and setMemoryLimit divides it among
    // them. This call also creates the manager if nothing has used it yet.
    CFileManager::instance()->setMemoryLimit(16777216);
    return true;
}

// Counts the machine's total memory, not what is free, so textures may take seven tenths of all of
// it.
bool setTextureMemoryBudgetFromRam() { return setTextureMemoryBudget(int64_t(getTotalPhysicalMemory())); }

void setEcwCacheSize(int64_t bytes) { rasterSetConfig(2, bytes); }
