/*
 * Hands out shared textures by key and routes each operation to one of three tables, chosen by the
 * handle's table byte. createTexture looks the key up first and makes a resource only for a new
 * key; pyramids and rasters reach their segments as ordinary handles of the standard table,
 * through segmentOf. Binding locks a resource, binds it, books any change of its memory and
 * unlocks it. A retired texture stays in its table and under its key, and is also listed by age of
 * retirement, so it can be taken back or trimmed when memory runs over the limit. keys_, retired_
 * and retiredAt_ must therefore change together with the tables, which is what releaseTexture
 * does.
 */
#include "terrain/texture/TextureManager.h"

#include <strings.h>

#include <algorithm>
#include <utility>
#include <vector>

#include <ace/Singleton.h>

#include "terrain/core/FutureHandOver.h"
#include "terrain/files/FileManager.h"

namespace {

// Set before the limit setter is registered, which applies a budget given
// earlier at once (instance() is then still being made).
CTextureManager* gManager = nullptr;

// Uses gManager and not instance(), because re-entering the initializer of a static local that is
// still running is undefined. Before the manager exists the call does nothing.
void applyTextureLimit(int64_t bytes) {
    if (gManager) gManager->setMemoryLimit(bytes);
}

template <class R>
std::unique_ptr<R> makeOf() {
    return std::make_unique<R>();
}

}  // namespace

// Keys that differ only in case are one entry, so "Maps/A.rgb" and "maps/a.RGB" share a texture.
// The test must stay a strict "less than": with <= equal keys would break the order std::map
// relies on.
bool CTextureManager::NoCase::operator()(const std::string& a, const std::string& b) const {
    return strcasecmp(a.c_str(), b.c_str()) < 0;
}

CTextureManager* CTextureManager::instance() {
    // The static's initializer runs once, even when threads race to the first call. Only a pointer
    // is static, so process exit does not run the destructor on the manager. gManager has to be
    // set before the handler is registered.
    static CTextureManager* manager = [] {
        auto* m = new CTextureManager();
        gManager = m;
        setTextureLimitHandler(&applyTextureLimit);
        return m;
    }();
    return manager;
}

// Each table gets a factory for its own resource type. The factories ignore their argument; the
// description reaches the resource through create().
CTextureManager::CTextureManager()
    : standard_([](const void*) { return makeOf<COGLTextureResource>(); }),
      pyramids_([](const void*) { return makeOf<COGLCTextureResource>(); }),
      ecw_([](const void*) { return makeOf<COGLEcwTextureResource>(); }) {}

CTextureManager::~CTextureManager() {
    for (auto& [key, handle] : keys_)
        if (handle) destroyAny(handle);
    pending_.clear();
    keys_.clear();
    retired_.clear();
    retiredAt_.clear();
}

// ------------------------------------------------------------- creation

TextureHandle CTextureManager::createTexture(terrain::TextureDesc& desc) {
    // The lock is recursive because making a resource with segments can come back here on the same
    // thread.
    std::lock_guard<std::recursive_mutex> lock(mutex_);
    desc.key = textureKeyOf(desc);
    // The key is entered with handle 0 before anything is made. If creation fails, that entry
    // stays, and a later request for the key returns handle 0 at once, without another attempt or
    // a new error text.
    auto [it, inserted] = keys_.emplace(desc.key, TextureHandle());
    if (!inserted) {
        // The texture is in use again, so trimming must no longer see it. For a failed key, handle
        // 0 is not among the retired and nothing happens.
        unretire(it->second);
        return it->second;
    }
    // The detected type is written back into the caller's description.
    if (desc.textureType == 0) desc.textureType = detectTextureType(desc);
    TextureHandle handle;
    bool made = false;
    std::string error;
    switch (desc.textureType) {
        case 1:
        case 2:
            made = standard_.create(handle, &desc, kStandardTable) != nullptr;
            if (!made) error = standard_.getLastError();
            // Adds 1 on success and 0 on failure. Only standard textures are counted, as
            // textureLoads() adds this to the standard table's own count.
            created_ += made;
            break;
        case 3:
            made = pyramids_.create(handle, &desc, kPyramidTable) != nullptr;
            if (!made) error = pyramids_.getLastError();
            break;
        case 4:
            made = ecw_.create(handle, &desc, kEcwTable) != nullptr;
            if (!made) error = ecw_.getLastError();
            break;
        default:
            setError("unknown texture type");
            return TextureHandle();
    }
    if (!made) {
        // The text goes through "%s" so that a percent sign in it, say from a file name, is not
        // read as a format.
        setError("%s", error.c_str());
        return TextureHandle();
    }
    // The map may have grown while segments were created: look the key up again.
    keys_[desc.key] = handle;
    // The new texture may have pushed memory over the limit. It is not itself retired, so this
    // cannot release it.
    trimRetired();
    return handle;
}

TextureHandle CTextureManager::createTextureFromFile(const std::string& fileName) {
    terrain::TextureDesc desc;
    desc.source = fileName;
    return createTexture(desc);
}

// The lambda returns true only because onTable needs a value of the neutral's type; the result is
// not used.
void CTextureManager::destroyAny(TextureHandle handle) {
    onTable(handle, true, [&](auto& table) {
        table.destroyHandle(handle);
        return true;
    });
}

// The tables' peek() return different pointer types, so the lambda names the base class as its
// return type to give onTable one common type.
CTextureResource* CTextureManager::peekTexture(TextureHandle handle) {
    return onTable(handle, static_cast<CTextureResource*>(nullptr),
                   [&](auto& table) -> CTextureResource* { return table.peek(handle); });
}

// The table byte is checked first, so that a pyramid's or raster's handle is not looked up among
// the standard textures.
COGLTextureResource* CTextureManager::peekStandard(TextureHandle handle) {
    return handle.table() == kStandardTable ? standard_.peek(handle) : nullptr;
}

// The order matters: the handle leaves the retired list and the key is found by r->name() while
// the resource still exists, and destroying comes last. With the key gone, the next createTexture
// for it makes a new texture.
void CTextureManager::releaseTexture(TextureHandle handle) {
    CTextureResource* r = peekTexture(handle);
    if (!r) return;
    unretire(handle);
    auto it = keys_.find(r->name());
    // The key is erased only if it still leads to this handle; another texture may be registered
    // under the same name.
    if (it != keys_.end() && it->second == handle) keys_.erase(it);
    destroyAny(handle);
}

void CTextureManager::retireTexture(TextureHandle handle) {
    std::lock_guard<std::recursive_mutex> lock(mutex_);
    const COGLTextureResource* r = peekStandard(handle);
    if (!r || r->lockCount > 0 || standard_.memoryLimit <= 0) {
        releaseTexture(handle);
        return;
    }
    auto it = keys_.find(r->name());
    if (it == keys_.end() || it->second != handle) {
        // Not found under its key, so no request could take it back.
        releaseTexture(handle);
        return;
    }
    // Retiring a texture twice moves it to the end of the list instead of listing it twice.
    unretire(handle);
    // The list iterator is kept per handle, so unretire can erase without a search. std::list
    // iterators stay valid while other entries come and go.
    retiredAt_[handle.value()] = retired_.insert(retired_.end(), handle);
    // This may release the texture just retired. With a limit of 100, 120 in use and this 30 the
    // only retired texture, it goes at once and 90 remain.
    trimRetired();
}

// The list and the index are changed together; an iterator left in retiredAt_ after its list node
// is gone would dangle.
bool CTextureManager::unretire(TextureHandle handle) {
    const auto at = retiredAt_.find(handle.value());
    if (at == retiredAt_.end()) return false;
    retired_.erase(at->second);
    retiredAt_.erase(at);
    return true;
}

void CTextureManager::trimRetired() {
    // Retired textures hold handles too: half the table stays for textures
    // in use.
    const size_t mostKept = StandardTable::kMaxSlots / 2;
    // Each round relies on releaseTexture taking the front entry out through unretire, so a listed
    // handle must still have its resource: releaseTexture returns early without one and the list
    // would not shrink. The handle is passed by value, so it outlives its list node. Exactly half
    // the slots may stay retired; one more releases the oldest. A limit of 0 or less empties the
    // list.
    while (!retired_.empty() && (standard_.memoryLimit <= 0 ||
                                 standard_.memoryInUse > standard_.memoryLimit || retired_.size() > mostKept))
        releaseTexture(retired_.front());
}

// Only looks, without locking the pyramid or raster. The out handle is written in every case, as 0
// when there is no segment; a handle of the standard table has none. The resource returned belongs
// to the standard table, so callers lock, unload or release it there.
COGLTextureResource* CTextureManager::segmentOf(TextureHandle handle, int column, int row,
                                                TextureHandle* out) {
    TextureHandle segment;
    if (handle.table() == kPyramidTable) {
        if (COGLCTextureResource* p = pyramids_.peek(handle)) segment = p->segment(column, row);
    } else if (handle.table() == kEcwTable) {
        if (COGLEcwTextureResource* e = ecw_.peek(handle)) segment = e->segment(column, row);
    }
    if (out) *out = segment;
    return segment ? standard_.peek(segment) : nullptr;
}

void CTextureManager::releaseSegmentTexture(TextureHandle handle, int column, int row) {
    TextureHandle segment;
    if (segmentOf(handle, column, row, &segment)) releaseTexture(segment);
}

void CTextureManager::unloadSegmentTexture(TextureHandle handle, int column, int row) {
    TextureHandle segment;
    if (segmentOf(handle, column, row, &segment)) unloadTexture(segment);
}

// ------------------------------------------------------------- locking

CTextureResource* CTextureManager::lockAny(TextureHandle handle) {
    return onTable(handle, static_cast<CTextureResource*>(nullptr),
                   [&](auto& table) -> CTextureResource* { return table.lock(handle); });
}

void CTextureManager::unlockAny(TextureHandle handle) { unlockTexture(handle); }

void CTextureManager::lockTexture(TextureHandle handle) { lockAny(handle); }

uint32_t CTextureManager::unlockTexture(TextureHandle handle) {
    return onTable(handle, uint32_t(0), [&](auto& table) { return table.unlock(handle); });
}

bool CTextureManager::isTextureLocked(TextureHandle handle) {
    // Peeks, so that asking does not take a lock itself.
    CTextureResource* r = peekTexture(handle);
    return r && r->lockCount > 0;
}

bool CTextureManager::unloadTexture(TextureHandle handle) {
    return onTable(handle, false, [&](auto& table) { return table.unload(handle); });
}

void CTextureManager::lockSegmentTexture(TextureHandle handle, int column, int row) {
    if (handle.table() != kPyramidTable && handle.table() != kEcwTable) return;
    // The pyramid or raster is locked only while its segment is looked up. The segment's own lock
    // outlasts this call and is given back by unlockSegmentTexture. If the outer lock fails,
    // nothing is held.
    if (!lockAny(handle)) return;
    TextureHandle segment;
    if (segmentOf(handle, column, row, &segment)) standard_.lock(segment);
    unlockAny(handle);
}

uint32_t CTextureManager::unlockSegmentTexture(TextureHandle handle, int column, int row) {
    TextureHandle segment;
    if (!segmentOf(handle, column, row, &segment)) return 0;
    return standard_.unlock(segment);
}

// Meant to run once per draw, since this call is what ages the standard textures when a limit is
// set; binding puts the age back to 0. Example with minimumAge 2, a limit of 100 and 130 in use:
// unlocked textures aged 5, 3 and 1, of 20 each, leave the first two as candidates. Unloading the
// one aged 5 gives 110, the one aged 3 gives 90, and the loop stops.
void CTextureManager::unloadUnused(uint32_t minimumAge) {
    if (standard_.memoryLimit > 0) {
        std::lock_guard<std::recursive_mutex> lock(mutex_);
        trimRetired();
        // Every texture ages by one draw; those unused long enough are
        // unloaded while the textures are beyond the limit, the oldest first.
        std::vector<std::pair<uint32_t, size_t>> unused;  // (age, slot)
        for (size_t i = 0; i < standard_.slotCount(); ++i) {
            COGLTextureResource* r = standard_.at(i);
            if (!r) continue;
            // The age is compared before it grows, so a texture bound since the last call counts
            // as 0 here. Locked textures age too but are not candidates, and those still needing a
            // load would free nothing.
            if (r->lockCount == 0 && r->age >= minimumAge && !r->needsLoad()) unused.emplace_back(r->age, i);
            ++r->age;
        }
        std::stable_sort(unused.begin(), unused.end(),
                         [](const auto& a, const auto& b) { return a.first > b.first; });
        for (const auto& [age, slot] : unused) {
            // Tested before each unload, so nothing is unloaded when memory is already within the
            // limit.
            if (standard_.memoryInUse <= standard_.memoryLimit) break;
            standard_.unload(standard_.handleAt(slot, kStandardTable));
        }
    } else {
        standard_.unloadUnused(minimumAge, 0);
    }
    pyramids_.unloadUnused(minimumAge, 0);
    ecw_.unloadUnused(minimumAge, 0);
}

void CTextureManager::unloadAll() {
    standard_.unloadAll();
    pyramids_.unloadAll();
    ecw_.unloadAll();
}

void CTextureManager::setMemoryLimit(int64_t bytes) {
    standard_.memoryLimit = pyramids_.memoryLimit = ecw_.memoryLimit = bytes;
    // A lowered limit takes effect on the retired textures at once; 0 releases them all.
    trimRetired();
}

// ------------------------------------------------------------- drawing

bool CTextureManager::bindTexture(TextureHandle handle, int level) {
    // Runs before the checks below, so finished requests are dropped even when this bind is
    // refused.
    collectPendingRequests();
    if (level == 0x7fffffff || level == -1 || handle.table() != kStandardTable) return false;
    COGLTextureResource* r = standard_.lock(handle);
    if (!r) return false;
    // Taken after the lock and before the bind, so the difference is what the bind alone changed.
    // updateMemory gets the old size to correct the table's total, on which trimming and
    // unloadUnused depend.
    const int64_t size = r->memorySize();
    const bool bound = r->bind(level);
    r->age = 0;
    if (r->memorySize() != size) standard_.updateMemory(handle, size);
    standard_.unlock(handle);
    // Must stay last: the texture just bound may itself be retired and be released here, so r is
    // not to be used afterwards.
    if (!retired_.empty() && standard_.memoryInUse > standard_.memoryLimit) trimRetired();
    return bound;
}

// Here the lock, age and memory accounting apply to the pyramid or raster as a whole, not to the
// segment.
bool CTextureManager::bindSegment(TextureHandle handle, int column, int row, int level) {
    if (level == 0x7fffffff || level == -1) return false;
    if (handle.table() == kPyramidTable) {
        COGLCTextureResource* r = pyramids_.lock(handle);
        if (!r) return false;
        const int64_t size = r->memorySize();
        const bool bound = r->bindSegment(column, row, level);
        r->age = 0;
        if (r->memorySize() != size) pyramids_.updateMemory(handle, size);
        pyramids_.unlock(handle);
        return bound;
    }
    if (handle.table() == kEcwTable) {
        COGLEcwTextureResource* r = ecw_.lock(handle);
        if (!r) return false;
        const int64_t size = r->memorySize();
        const bool bound = r->bindSegment(column, row, level);
        r->age = 0;
        if (r->memorySize() != size) ecw_.updateMemory(handle, size);
        ecw_.unlock(handle);
        // A failed bind unloads every raster, not just this one. It comes after the unlock, so
        // this call no longer holds a lock on its own raster.
        if (!bound) ecw_.unloadAll();
        return bound;
    }
    return false;
}

// ---------------------------------------------------------- properties

void CTextureManager::setPriority(TextureHandle handle, int priority) {
    // Pyramids and rasters are passed over; their segments are set one by one with
    // setSegmentPriority.
    if (COGLTextureResource* r = peekStandard(handle)) r->priority = priority;
}

void CTextureManager::setSegmentPriority(TextureHandle handle, int column, int row, int priority) {
    if (COGLTextureResource* r = segmentOf(handle, column, row)) r->priority = priority;
}

void CTextureManager::setMipmapping(TextureHandle handle, bool on) {
    CTextureResource* r = peekTexture(handle);
    // The same setting again keeps what is loaded (a node taking a kept
    // texture back sets it on its first bind).
    if (!r || r->flag(CTextureResource::kMipmapped) == on) return;
    // Read before the flag changes, to know what was loaded under the old setting. Turning mipmaps
    // on with levels missing unloads the texture, so that it is loaded anew with the flag set;
    // turning them off keeps what is there.
    const bool all = r->hasAllLevels();
    r->setFlag(CTextureResource::kMipmapped, on);
    if (on && !all) unloadTexture(handle);
}

void CTextureManager::setMipmappingAll(bool on) {
    // The handles are copied first, so that a change to keys_ during setMipmapping cannot upset
    // the loop. Retired textures are still under their keys and are set too.
    std::vector<TextureHandle> handles;
    for (auto& [key, handle] : keys_)
        if (handle) handles.push_back(handle);
    for (TextureHandle h : handles) setMipmapping(h, on);
}

bool CTextureManager::hasAllLevels(TextureHandle handle) {
    CTextureResource* r = peekTexture(handle);
    return r && r->hasAllLevels();
}

bool CTextureManager::textureNeedsLoad(TextureHandle handle) {
    CTextureResource* r = peekTexture(handle);
    return r && r->needsLoad();
}

void CTextureManager::setAsynchronous(TextureHandle handle, bool on) {
    if (CTextureResource* r = peekTexture(handle)) r->asynchronous = on;
}

bool CTextureManager::isAsynchronous(TextureHandle handle) {
    CTextureResource* r = peekTexture(handle);
    return r && r->asynchronous;
}

// For pyramids and rasters this is the time of the segment bound last. A handle without a resource
// gives 0.
int64_t CTextureManager::getLastBindTime(TextureHandle handle) {
    switch (handle.table()) {
        case kStandardTable:
            if (auto* r = standard_.peek(handle)) return r->lastBindTime;
            return 0;
        case kPyramidTable:
            if (auto* r = pyramids_.peek(handle)) return r->latestSegmentBindTime;
            return 0;
        case kEcwTable:
            if (auto* r = ecw_.peek(handle)) return r->latestSegmentBindTime;
            return 0;
        default:
            return 0;
    }
}

void CTextureManager::setRequestOption(TextureHandle handle, int32_t value) {
    if (CTextureResource* r = peekTexture(handle)) r->requestOption = value;
}

bool CTextureManager::isLoadable(TextureHandle handle) {
    COGLTextureResource* r = peekStandard(handle);
    return r && r->isLoadable();
}

uint32_t CTextureManager::getPixelFormat(TextureHandle handle) {
    CTextureResource* r = peekTexture(handle);
    // Without a resource the answer is format 4, so getBitsPerPixel then gives the bits of format
    // 4 and not an error.
    return r ? r->pixelFormat : 4;
}

int CTextureManager::getBitsPerPixel(TextureHandle handle) {
    return bitsOfPixelFormat(getPixelFormat(handle));
}

std::string CTextureManager::getTextureFileName(TextureHandle handle) {
    CTextureResource* r = peekTexture(handle);
    return r ? r->sourceName : std::string();
}

// For a raster this is the width of a segment, not of the whole image. For a pyramid it is the
// width of segment (0, 0), and 0 while that segment does not exist.
uint32_t CTextureManager::getTextureWidth(TextureHandle handle) {
    if (handle.table() == kEcwTable) return ecw_.peek(handle) ? ecw_.peek(handle)->segmentWidth : 0;
    return getLevelWidth(handle, 0);
}

uint32_t CTextureManager::getTextureHeight(TextureHandle handle) {
    if (handle.table() == kEcwTable) return ecw_.peek(handle) ? ecw_.peek(handle)->segmentHeight : 0;
    return getLevelHeight(handle, 0);
}

namespace {
// A border takes one texel on each side, so 258 becomes 256. Sizes below 2 stay as they are: 1 - 2
// would wrap around in unsigned arithmetic, and the small mipmap levels do get that low.
uint32_t withoutBorder(const COGLTextureResource* r, uint32_t size) {
    return r->flag(CTextureResource::kBordered) && size >= 2 ? size - 2 : size;
}
}  // namespace

// Pyramids answer for segment (0, 0). Rasters have no standard resource behind their handle and
// give 0.
uint32_t CTextureManager::getLevelWidth(TextureHandle handle, int level) {
    if (handle.table() == kPyramidTable) return getSegmentWidth(handle, 0, 0, level);
    COGLTextureResource* r = peekStandard(handle);
    return r ? withoutBorder(r, r->levelWidth(level)) : 0;
}

uint32_t CTextureManager::getLevelHeight(TextureHandle handle, int level) {
    if (handle.table() == kPyramidTable) return getSegmentHeight(handle, 0, 0, level);
    COGLTextureResource* r = peekStandard(handle);
    return r ? withoutBorder(r, r->levelHeight(level)) : 0;
}

uint32_t CTextureManager::getSegmentWidth(TextureHandle handle, int column, int row, int level) {
    if (handle.table() != kPyramidTable) return 0;
    COGLTextureResource* r = segmentOf(handle, column, row);
    return r ? withoutBorder(r, r->levelWidth(level)) : 0;
}

uint32_t CTextureManager::getSegmentHeight(TextureHandle handle, int column, int row, int level) {
    if (handle.table() != kPyramidTable) return 0;
    COGLTextureResource* r = segmentOf(handle, column, row);
    return r ? withoutBorder(r, r->levelHeight(level)) : 0;
}

int CTextureManager::getLevelCount(TextureHandle handle) {
    const uint32_t w = getTextureWidth(handle), h = getTextureHeight(handle);
    if (handle.table() == kEcwTable || (!w && !h)) return 0;
    // Counted from the size without border: a bordered texture of 258 by 258 counts as 256 by 256.
    // For a pyramid the count is that of segment (0, 0).
    return levelCountFor(w, h, false);
}

bool CTextureManager::isMpfTexture(TextureHandle handle) {
    if (handle.table() != kPyramidTable) return false;
    CTextureResource* r = pyramids_.peek(handle);
    return r && (r->typeId() == CBaseResource::kMpfTextureResource ||
                 r->typeId() == CBaseResource::kOGLCTextureResource);
}

bool CTextureManager::isEcwTexture(TextureHandle handle) {
    if (handle.table() != kEcwTable) return false;
    CTextureResource* r = ecw_.peek(handle);
    return r && (r->typeId() == CBaseResource::kEcwTextureResource ||
                 r->typeId() == CBaseResource::kOGLEcwTextureResource);
}

// On a pyramid or raster the setting goes to the segments that exist now. It is not remembered on
// the pyramid itself, so a segment made later does not get it.
void CTextureManager::setDiscardAfterUpload(TextureHandle handle, bool on) {
    if (COGLTextureResource* r = peekStandard(handle)) {
        r->discardAfterUpload = on;
        return;
    }
    std::vector<TextureHandle> segments;
    if (auto* p = handle.table() == kPyramidTable ? pyramids_.peek(handle) : nullptr) segments = p->grid;
    if (auto* e = handle.table() == kEcwTable ? ecw_.peek(handle) : nullptr) segments = e->grid;
    for (TextureHandle s : segments)
        if (COGLTextureResource* r = peekStandard(s)) r->discardAfterUpload = on;
}

void CTextureManager::setSegmentDiscardAfterUpload(TextureHandle handle, int column, int row, bool on) {
    if (COGLTextureResource* r = segmentOf(handle, column, row)) r->discardAfterUpload = on;
}

FileHandle CTextureManager::getPyramidFileHandle(TextureHandle handle) {
    auto* p = handle.table() == kPyramidTable ? pyramids_.peek(handle) : nullptr;
    return p ? p->descriptionFile : FileHandle();
}

// Both outputs are assigned in every case, as 0 for a handle that is no pyramid; the same holds
// for the size and offset below.
void CTextureManager::getPyramidResolution(TextureHandle handle, int& x, int& y) {
    auto* p = handle.table() == kPyramidTable ? pyramids_.peek(handle) : nullptr;
    x = p ? p->resolution[0] : 0;
    y = p ? p->resolution[1] : 0;
}

void CTextureManager::getPyramidSize(TextureHandle handle, int& x, int& y) {
    auto* p = handle.table() == kPyramidTable ? pyramids_.peek(handle) : nullptr;
    x = p ? p->size[0] : 0;
    y = p ? p->size[1] : 0;
}

void CTextureManager::getPyramidOffset(TextureHandle handle, int& x, int& y) {
    auto* p = handle.table() == kPyramidTable ? pyramids_.peek(handle) : nullptr;
    x = p ? p->offset[0] : 0;
    y = p ? p->offset[1] : 0;
}

int CTextureManager::getSegmentColumns(TextureHandle handle) {
    if (auto* p = handle.table() == kPyramidTable ? pyramids_.peek(handle) : nullptr) return p->columns();
    if (auto* e = handle.table() == kEcwTable ? ecw_.peek(handle) : nullptr) return e->columns;
    return 0;
}

int CTextureManager::getSegmentRows(TextureHandle handle) {
    if (auto* p = handle.table() == kPyramidTable ? pyramids_.peek(handle) : nullptr) return p->rows();
    if (auto* e = handle.table() == kEcwTable ? ecw_.peek(handle) : nullptr) return e->rows;
    return 0;
}

// The reference points into the pyramid's resource and is good only while that resource lives;
// copy the area to keep it longer. Other handles share one default area.
const CActTexArea& CTextureManager::getActiveArea(TextureHandle handle) {
    static const CActTexArea defaultArea;
    auto* p = handle.table() == kPyramidTable ? pyramids_.peek(handle) : nullptr;
    return p ? p->activeArea : defaultArea;
}

// ---------------------------------------------------- pending requests

void CTextureManager::addPendingRequest(const CImageFileResource::Future& future) {
    // A request shared by several textures is listed once. The copy held here keeps its result
    // alive until collectPendingRequests finds it ready.
    for (const auto& f : pending_)
        if (f == future) return;
    pending_.push_back(future);
}

void CTextureManager::collectPendingRequests() {
    for (auto it = pending_.begin(); it != pending_.end();) {
        if (terrain::futureReady(*it)) {
            // erase() gives the next entry, so the iterator moves on by itself only for requests
            // that are kept. Those are tried again at the next bindTexture.
            it = pending_.erase(it);  // the last holder frees the pixels
        } else {
            ++it;
        }
    }
}
