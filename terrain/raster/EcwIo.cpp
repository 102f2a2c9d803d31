/*
 * Gives the raster layer its input through five callbacks, either from a plain file or from an
 * entry of a registered blob archive. ioOpen decides by the name and hands out an IoHandle, which
 * the other callbacks get back as their client pointer. Handles on one archive share its list,
 * with one selected entry and one read position, so ioRead selects and seeks again where needed.
 * An archive has to be registered before a name with its id is opened. readEcwView is a caller of
 * the raster layer and reaches these callbacks only through it.
 */
#include "terrain/raster/EcwIo.h"

#include <cstdio>
#include <cstring>
#include <map>
#include <memory>
#include <vector>

#include "UtilsLib/BlobSourceList.h"
#include "geometry/core/NumberText.h"
#include "terrain/core/DataPath.h"
#include "terrain/raster/RasterView.h"

namespace {

// 536,870,912 bytes. A larger entry that cannot be read in pieces is refused with kRasterNoMemory.
constexpr int64_t kMaxEntryInMemory = int64_t(512) << 20;

// Guards both maps below. It is held for the map access alone, not while a list is searched or
// read.
std::mutex gRegistryLock;
std::map<int, EcwDataArchive> gArchives;
// The handle that last selected an entry in each data archive list.
std::map<const BlobSourceList*, const void*> gCurrentEntry;

struct IoHandle {
    // Entry of a data archive.
    int id = -1;
    // Borrowed from the registered archive and not freed by ioClose; null for a plain file.
    BlobSourceList* list = nullptr;
    std::mutex* lock = nullptr;
    // Compared at each read from the list, so that a replacement is noticed even if the list
    // pointer is the same.
    uint64_t generation = 0;
    std::string entry;
    // An entry stored compressed cannot be read in pieces: it is held here.
    std::vector<uint8_t> memory;
    bool inMemory = false;
    // Plain file.
    FILE* file = nullptr;
    uint64_t size = 0;
    // Where this handle's next read starts. The list's own position can differ, because other
    // handles move it.
    uint64_t position = 0;
};

// Copies the record out, so that the caller can use it after the lock is released.
bool archiveOf(int id, EcwDataArchive& out) {
    std::lock_guard guard(gRegistryLock);
    auto it = gArchives.find(id);
    if (it == gArchives.end()) return false;
    out = it->second;
    return true;
}

// Makes the handle's entry the selected one of its list, at its position.
bool selectEntry(IoHandle& h) {
    const void* current;
    {
        std::lock_guard guard(gRegistryLock);
        current = gCurrentEntry[h.list];
    }
    // The lookup is saved when this handle was the last to select. The read position is not
    // checked here; ioRead does that.
    if (current == &h) return true;
    if (!h.list->findEntry(h.entry.c_str())) return false;
    std::lock_guard guard(gRegistryLock);
    gCurrentEntry[h.list] = &h;
    return true;
}

int ioOpen(const char* name, void** client, uint64_t* size) {
    if (!name || !client) return kRasterInvalidHandle;
    auto h = std::make_unique<IoHandle>();
    const std::string n(name);
    // The last star counts, so an entry name may hold stars itself: "a*b*7" means entry "a*b" of
    // archive 7.
    const size_t star = n.rfind('*');
    if (star == std::string::npos) {
        h->file = std::fopen(resolveExistingPath(n).c_str(), "rb");
        if (!h->file) return kRasterFileNotFound;
        if (fseeko(h->file, 0, SEEK_END) != 0) {
            std::fclose(h->file);
            return kRasterReadFailed;
        }
        h->size = uint64_t(ftello(h->file));
        fseeko(h->file, 0, SEEK_SET);
    } else {
        int id = 0;
        EcwDataArchive archive;
        // The id must be the whole rest of the name.
        if (!kex::num::parseInt(std::string_view(n).substr(star + 1), id) || star == 0 || !archiveOf(id, archive) ||
            !archive.list)
            return kRasterFileNotFound;
        h->id = id;
        h->list = archive.list;
        h->lock = archive.lock;
        h->generation = archive.generation;
        h->entry = n.substr(0, star);
        if (!h->list->findEntry(h->entry.c_str())) return kRasterFileNotFound;
        const int s = h->list->entrySize();
        if (s < 0) return kRasterFileNotFound;
        h->size = uint64_t(s);
        uint8_t probe;
        // Reading a single byte shows whether the entry can be read in pieces. If not, the whole
        // entry is read in one call and kept in the handle.
        if (s > 0 && h->list->read(&probe, 1) != 1) {
            if (int64_t(s) > kMaxEntryInMemory) return kRasterNoMemory;
            h->memory.resize(size_t(s));
            // The entry is looked up afresh, so that the full read does not depend on where the
            // failed probe left the list.
            if (!h->list->findEntry(h->entry.c_str()) || h->list->read(h->memory.data(), s) != s)
                return kRasterReadFailed;
            h->inMemory = true;
        }
        // Takes back the probe's one byte: list and handle both start at 0.
        h->list->seek(0);
        std::lock_guard guard(gRegistryLock);
        gCurrentEntry[h->list] = h.get();
    }
    // From here on the raster layer owns the handle and returns it through ioClose. On the error
    // returns above, the unique_ptr frees it.
    if (size) *size = h->size;
    *client = h.release();
    return kRasterSuccess;
}

int ioClose(void* client) {
    if (!client) return kRasterInvalidHandle;
    auto* h = static_cast<IoHandle*>(client);
    if (h->file) std::fclose(h->file);
    {
        // The record is removed only if it names this handle, so another handle's selection
        // survives. Afterwards the map holds no pointer to the deleted handle.
        std::lock_guard guard(gRegistryLock);
        auto it = gCurrentEntry.find(h->list);
        if (it != gCurrentEntry.end() && it->second == h) gCurrentEntry.erase(it);
    }
    delete h;
    return kRasterSuccess;
}

// A read is all or nothing: a short one counts as failed, and the position moves only after a full
// one.
int ioRead(void* client, void* buffer, uint32_t length) {
    if (!client) return kRasterInvalidHandle;
    auto* h = static_cast<IoHandle*>(client);
    if (h->file) {
        if (std::fread(buffer, 1, length, h->file) != length) return kRasterReadFailed;
        h->position += length;
        return kRasterSuccess;
    }
    // A held entry no longer needs its archive, so it stays readable after the archive is replaced
    // or unregistered.
    if (h->inMemory) {
        if (h->position + length > h->memory.size()) return kRasterReadFailed;
        std::memcpy(buffer, h->memory.data() + h->position, length);
        h->position += length;
        return kRasterSuccess;
    }
    EcwDataArchive now;
    if (!archiveOf(h->id, now) || now.list != h->list || now.generation != h->generation)
        return kRasterReadFailed;  // the data archive was replaced since the open
    if (!selectEntry(*h)) return kRasterReadFailed;
    // An ioSeek or another handle's read can leave the list somewhere else than this handle's
    // position.
    if (uint64_t(h->list->tell()) != h->position && !h->list->seek(int(h->position))) return kRasterReadFailed;
    if (h->list->read(buffer, int(length)) != int(length)) return kRasterReadFailed;
    h->position += length;
    return kRasterSuccess;
}

int ioSeek(void* client, uint64_t offset) {
    if (!client) return kRasterInvalidHandle;
    auto* h = static_cast<IoHandle*>(client);
    // The list is sought with an int, hence the limit of 2147483647, which applies to plain files
    // too. An offset equal to the size is accepted.
    if (offset > h->size || offset > uint64_t(INT32_MAX)) return kRasterInvalidHandle;
    if (h->file && fseeko(h->file, off_t(offset), SEEK_SET) != 0) return kRasterReadFailed;
    // Entries move to the position at the next read.
    h->position = offset;
    return kRasterSuccess;
}

int ioTell(void* client, uint64_t* offset) {
    if (!client || !offset) return kRasterInvalidHandle;
    *offset = static_cast<IoHandle*>(client)->position;
    return kRasterSuccess;
}

}  // namespace

void installEcwIoCallbacks() {
    static const RasterIoCallbacks callbacks{ioOpen, ioClose, ioRead, ioSeek, ioTell};
    rasterSetIoCallbacks(&callbacks);
}

void registerEcwDataArchive(int id, const EcwDataArchive& archive) {
    std::lock_guard guard(gRegistryLock);
    gArchives[id] = archive;
}

void unregisterEcwDataArchive(int id) {
    std::lock_guard guard(gRegistryLock);
    auto it = gArchives.find(id);
    if (it != gArchives.end()) {
        // The selection record goes with its archive. Handles still reading from the list fail at
        // their next read, because archiveOf no longer finds the id.
        gCurrentEntry.erase(it->second.list);
        gArchives.erase(it);
    }
}

std::optional<PicImage> readEcwView(const std::string& name, int x0, int y0, int x1, int y1, int w, int h) {
    RasterView* view = nullptr;
    if (rasterOpenFileView(name.c_str(), &view) != kRasterSuccess) return std::nullopt;
    RasterFileInfo info;
    rasterGetViewFileInfo(view, &info);
    // At least one band number, since rasterSetFileView refuses a count below 1.
    std::vector<int> bands(size_t(std::max(1, info.bands)));
    for (size_t i = 0; i < bands.size(); ++i) bands[i] = int(i);
    std::optional<PicImage> picture;
    if (rasterSetFileView(view, int(bands.size()), bands.data(), x0, y0, x1, y1, w, h) == kRasterSuccess) {
        picture = makePicture(w, h, 3);
        if (picture) {
            for (int y = 0; y < h; ++y) {
                if (rasterReadViewLineRGB(view, picture->row(y)) == kLineCancelled) {
                    picture.reset();
                    break;
                }
            }
        }
    }
    // Reached on each path once the view is open, so a failed view or picture does not leave it
    // open.
    rasterCloseFileViewEx(view, false);
    return picture;
}
