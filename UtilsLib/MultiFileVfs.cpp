/*
 * Implements an SQLite VFS that spreads a named file over a base file and numbered part files.
 * Registration fills a VfsData whose function pointers lead here; mfOpen then builds a
 * MultiFileState with the list of open parts and hangs it on SQLite's file handle. Reads and
 * writes turn an offset into a part index and an offset inside that part, and writing and
 * truncating create parts on demand. Locks are taken on the first part, which stands for the whole
 * file. The remaining VFS calls go to the base layer.
 */
#include "UtilsLib/MultiFileVfs.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <mutex>
#include <vector>

namespace {

struct VfsData {
    sqlite3_vfs vfs;
    sqlite3_vfs* base;
    sqlite3_int64 partSize;
    std::string name;
};

// One open physical file. Destroying the struct does not close or free the file; closePart has to
// be called for that.
struct PartFile {
    sqlite3_file* file = nullptr;          // allocated with the base layer's size
    // Empty for the first part, which uses the name SQLite passed in. The base layer may keep the
    // pointer, and a heap buffer stays at its address when the vector moves the entry.
    std::unique_ptr<char[]> ownedName;     // parts after the first; stable storage
};

// State of one open file. mfOpen releases it into the handle and mfClose deletes it. parts[k] is
// the part with index k, so the vector has no gaps.
struct MultiFileState {
    VfsData* vfs = nullptr;
    std::vector<PartFile> parts;
    const char* name = nullptr;  // SQLite keeps it valid while the file is open
    int partFlags = 0;           // open flags for further parts
    sqlite3_int64 partSize = 0;  // no splitting for files without a name
    int lockLevel = SQLITE_LOCK_NONE;
};

// SQLite allocates this, szOsFile bytes, and passes it back as sqlite3_file*. The base must stay
// the first member, because the casts between the two types rely on equal addresses.
struct MultiFileHandle {
    sqlite3_file base;
    MultiFileState* state;
};

MultiFileState* stateOf(sqlite3_file* f) { return reinterpret_cast<MultiFileHandle*>(f)->state; }

std::unique_ptr<char[]> copyName(const std::string& s) {
    std::unique_ptr<char[]> p(new char[s.size() + 2]);
    std::memcpy(p.get(), s.c_str(), s.size() + 1);
    p[s.size() + 1] = 0;  // double terminator, as SQLite's own names carry
    return p;
}

// A null pMethods means the base layer did not open the file, so there is nothing to close, but
// the memory still has to be freed.
int closePart(sqlite3_file* file) {
    int rc = SQLITE_OK;
    if (file->pMethods) rc = file->pMethods->xClose(file);
    sqlite3_free(file);
    return rc;
}

// Opens part k (k >= 1) of the file; `create` allows making it.
bool openPart(MultiFileState* st, int k, bool create) {
    sqlite3_vfs* base = st->vfs->base;
    std::string partName = multiFilePartName(st->name, k);
    int flags = st->partFlags & ~SQLITE_OPEN_URI;
    if (create) {
        // A file opened read-only cannot grow by new parts; the failure reaches SQLite as
        // SQLITE_FULL from mfWrite or SQLITE_IOERR_TRUNCATE from mfTruncate.
        if (!(flags & SQLITE_OPEN_READWRITE)) return false;
        flags |= SQLITE_OPEN_CREATE;
    } else {
        flags &= ~SQLITE_OPEN_CREATE;
    }
    PartFile part;
    part.ownedName = copyName(partName);
    part.file = static_cast<sqlite3_file*>(sqlite3_malloc(base->szOsFile));
    if (!part.file) return false;
    // Zeroed so that pMethods is null if xOpen fails early, which closePart checks.
    std::memset(part.file, 0, base->szOsFile);
    int outFlags = 0;
    int rc = base->xOpen(base, part.ownedName.get(), part.file, flags, &outFlags);
    if (rc != SQLITE_OK) {
        closePart(part.file);
        return false;
    }
    st->parts.push_back(std::move(part));
    return true;
}

// Appends parts in order until index lastPart exists: with 2 parts and lastPart 3 it makes parts 2
// and 3. Parts made before a failure stay.
bool ensureParts(MultiFileState* st, sqlite3_int64 lastPart) {
    while (static_cast<sqlite3_int64>(st->parts.size()) <= lastPart) {
        if (!openPart(st, static_cast<int>(st->parts.size()), true)) return false;
    }
    return true;
}

int mfClose(sqlite3_file* f) {
    MultiFileState* st = stateOf(f);
    int rc = SQLITE_OK;
    if (st) {
        // A failed close does not stop the loop, so the remaining parts are still released. The
        // names are freed afterwards, by the delete.
        for (auto& part : st->parts) {
            if (closePart(part.file) != SQLITE_OK) rc = SQLITE_IOERR_CLOSE;
        }
        delete st;
        reinterpret_cast<MultiFileHandle*>(f)->state = nullptr;
    }
    return rc;
}

// Splits the range at part boundaries. With a part size of 1000, reading 20 bytes at 990 takes 10
// bytes from part 0 at 990 and 10 from part 1 at 0. A short read does not end the loop, because
// SQLite expects the rest of the buffer to be zeroed.
int mfRead(sqlite3_file* f, void* buffer, int amount, sqlite3_int64 offset) {
    MultiFileState* st = stateOf(f);
    char* out = static_cast<char*>(buffer);
    bool shortRead = false;
    while (amount > 0) {
        sqlite3_int64 k = offset / st->partSize;
        sqlite3_int64 inPart = offset - k * st->partSize;
        int n = static_cast<int>(std::min<sqlite3_int64>(amount, st->partSize - inPart));
        if (k < static_cast<sqlite3_int64>(st->parts.size())) {
            sqlite3_file* part = st->parts[k].file;
            int rc = part->pMethods->xRead(part, out, n, inPart);
            if (rc == SQLITE_IOERR_SHORT_READ) {
                shortRead = true;  // the base layer has filled the rest with zeros
            } else if (rc != SQLITE_OK) {
                return rc;
            }
        } else {
            std::memset(out, 0, n);  // a part that does not exist reads as empty
            shortRead = true;
        }
        out += n;
        amount -= n;
        offset += n;
    }
    return shortRead ? SQLITE_IOERR_SHORT_READ : SQLITE_OK;
}

int mfWrite(sqlite3_file* f, const void* buffer, int amount, sqlite3_int64 offset) {
    MultiFileState* st = stateOf(f);
    const char* in = static_cast<const char*>(buffer);
    if (amount <= 0) return SQLITE_OK;
    // Parts are made before the first byte is written. The last byte, not the end offset, picks
    // the part: with size 1000, writing 10 bytes at 990 ends at byte 999 and needs just part 0,
    // while 20 bytes need part 1.
    if (!ensureParts(st, (offset + amount - 1) / st->partSize)) return SQLITE_FULL;
    while (amount > 0) {
        sqlite3_int64 k = offset / st->partSize;
        sqlite3_int64 inPart = offset - k * st->partSize;
        int n = static_cast<int>(std::min<sqlite3_int64>(amount, st->partSize - inPart));
        sqlite3_file* part = st->parts[k].file;
        int rc = part->pMethods->xWrite(part, in, n, inPart);
        if (rc != SQLITE_OK) return rc;
        in += n;
        amount -= n;
        offset += n;
    }
    return SQLITE_OK;
}

// Cuts the file inside part p. With part size 1000 and size 2500, part 2 is cut to 500 bytes and
// parts 3 and up are deleted. At size 2000 part 2 stays with 0 bytes, and mfFileSize still gives 2
// * 1000 + 0.
int mfTruncate(sqlite3_file* f, sqlite3_int64 size) {
    MultiFileState* st = stateOf(f);
    sqlite3_vfs* base = st->vfs->base;
    sqlite3_int64 p = size / st->partSize;
    if (!ensureParts(st, p)) return SQLITE_IOERR_TRUNCATE;
    sqlite3_file* last = st->parts[p].file;
    int rc = last->pMethods->xTruncate(last, size - p * st->partSize);
    if (rc != SQLITE_OK) return SQLITE_IOERR_TRUNCATE;
    // Parts past the new end go, so that the next open does not count them.
    while (static_cast<sqlite3_int64>(st->parts.size()) > p + 1) {
        // The first part is not reached, since p is at least 0, so ownedName is set here. The file
        // is closed before it is deleted because some platforms refuse to delete an open file.
        PartFile part = std::move(st->parts.back());
        st->parts.pop_back();
        closePart(part.file);
        int drc = base->xDelete(base, part.ownedName.get(), 0);
        if (drc != SQLITE_OK && drc != SQLITE_IOERR_DELETE_NOENT) rc = SQLITE_IOERR_TRUNCATE;
    }
    return rc;
}

int mfSync(sqlite3_file* f, int flags) {
    MultiFileState* st = stateOf(f);
    if (st->parts.empty()) return SQLITE_IOERR;
    for (auto& part : st->parts) {
        int rc = part.file->pMethods->xSync(part.file, flags);
        if (rc != SQLITE_OK) return rc;
    }
    return SQLITE_OK;
}

int mfFileSize(sqlite3_file* f, sqlite3_int64* size) {
    MultiFileState* st = stateOf(f);
    *size = 0;
    if (st->parts.empty()) return SQLITE_OK;
    // Every part before the last holds a whole part's bytes (unwritten ranges
    // read as zeros), so the size follows from the last part.
    sqlite3_int64 lastSize = 0;
    sqlite3_file* last = st->parts.back().file;
    int rc = last->pMethods->xFileSize(last, &lastSize);
    if (rc != SQLITE_OK) return rc;
    *size = static_cast<sqlite3_int64>(st->parts.size() - 1) * st->partSize + lastSize;
    return SQLITE_OK;
}

// Locks the first part on behalf of the whole file. The level is recorded on success alone, so
// that SQLITE_FCNTL_LOCKSTATE reports what was really granted.
int mfLock(sqlite3_file* f, int level) {
    MultiFileState* st = stateOf(f);
    sqlite3_file* first = st->parts[0].file;
    int rc = first->pMethods->xLock(first, level);
    if (rc == SQLITE_OK) st->lockLevel = level;
    return rc;
}

int mfUnlock(sqlite3_file* f, int level) {
    MultiFileState* st = stateOf(f);
    sqlite3_file* first = st->parts[0].file;
    int rc = first->pMethods->xUnlock(first, level);
    if (rc == SQLITE_OK) st->lockLevel = level;
    return rc;
}

int mfCheckReservedLock(sqlite3_file* f, int* result) {
    MultiFileState* st = stateOf(f);
    sqlite3_file* first = st->parts[0].file;
    return first->pMethods->xCheckReservedLock(first, result);
}

int mfFileControl(sqlite3_file* f, int op, void* arg) {
    MultiFileState* st = stateOf(f);
    switch (op) {
    case SQLITE_FCNTL_LOCKSTATE:
        *static_cast<int*>(arg) = st->lockLevel;
        return SQLITE_OK;
    case SQLITE_FCNTL_SIZE_HINT:
    case SQLITE_FCNTL_CHUNK_SIZE:
    case SQLITE_FCNTL_MMAP_SIZE:
        return SQLITE_NOTFOUND;  // these would act on the first part alone
    default: {
        sqlite3_file* first = st->parts[0].file;
        return first->pMethods->xFileControl(first, op, arg);
    }
    }
}

int mfSectorSize(sqlite3_file*) { return 512; }
// Zero claims no atomic-write or ordering guarantee, whatever the base layer offers, since one
// write can end up in two files.
int mfDeviceCharacteristics(sqlite3_file*) { return 0; }

// Version 1 tells SQLite not to use the shared-memory and memory-mapping entries, which are null
// at the end of the table.
const sqlite3_io_methods kMethods = {
    1,
    mfClose,
    mfRead,
    mfWrite,
    mfTruncate,
    mfSync,
    mfFileSize,
    mfLock,
    mfUnlock,
    mfCheckReservedLock,
    mfFileControl,
    mfSectorSize,
    mfDeviceCharacteristics,
    nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
};

VfsData* dataOf(sqlite3_vfs* vfs) { return static_cast<VfsData*>(vfs->pAppData); }

int mfOpen(sqlite3_vfs* vfs, const char* name, sqlite3_file* f, int flags, int* outFlags) {
    VfsData* data = dataOf(vfs);
    sqlite3_vfs* base = data->base;
    auto* handle = reinterpret_cast<MultiFileHandle*>(f);
    // SQLite calls xClose even after a failed xOpen if pMethods is set, so it stays null until the
    // state is complete.
    handle->base.pMethods = nullptr;
    handle->state = nullptr;

    auto st = std::make_unique<MultiFileState>();
    st->vfs = data;
    st->name = name;
    // Files without a name (temporary files) stay in one piece.
    st->partSize = name ? data->partSize : (sqlite3_int64(1) << 62);

    PartFile first;
    first.file = static_cast<sqlite3_file*>(sqlite3_malloc(base->szOsFile));
    if (!first.file) return SQLITE_NOMEM;
    std::memset(first.file, 0, base->szOsFile);
    int gotFlags = 0;
    int rc = base->xOpen(base, name, first.file, flags, &gotFlags);
    if (rc != SQLITE_OK) {
        closePart(first.file);
        return rc;
    }
    st->partFlags = flags;
    if (gotFlags & SQLITE_OPEN_READONLY) {
        st->partFlags = (flags & ~(SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE)) | SQLITE_OPEN_READONLY;
    }
    st->parts.push_back(std::move(first));

    if (name) {
        // Probes part 1, 2 and so on and stops at the first missing name, so the numbering must be
        // without gaps.
        for (int k = 1;; ++k) {
            std::string partName = multiFilePartName(name, k);
            int exists = 0;
            if (base->xAccess(base, partName.c_str(), SQLITE_ACCESS_EXISTS, &exists) != SQLITE_OK || !exists) break;
            if (!openPart(st.get(), k, false)) break;
        }
    }
    if (outFlags) *outFlags = gotFlags ? gotFlags : flags;
    handle->state = st.release();
    handle->base.pMethods = &kMethods;
    return SQLITE_OK;
}

int mfDelete(sqlite3_vfs* vfs, const char* name, int syncDir) {
    sqlite3_vfs* base = dataOf(vfs)->base;
    int rc = base->xDelete(base, name, syncDir);
    // Part files go with their base file, so that a later file of the same name
    // does not take them for its own parts.
    for (int k = 1;; ++k) {
        std::string partName = multiFilePartName(name, k);
        int exists = 0;
        if (base->xAccess(base, partName.c_str(), SQLITE_ACCESS_EXISTS, &exists) != SQLITE_OK || !exists) break;
        int prc = base->xDelete(base, partName.c_str(), syncDir);
        if (prc != SQLITE_OK && rc == SQLITE_OK) rc = prc;
        if (prc != SQLITE_OK) break;
    }
    return rc;
}

// Answers for the named file alone. As in the forwards below, the base layer gets its own pointer,
// because it may read private data through it.
int mfAccess(sqlite3_vfs* vfs, const char* name, int flags, int* result) {
    sqlite3_vfs* base = dataOf(vfs)->base;
    return base->xAccess(base, name, flags, result);
}

int mfFullPathname(sqlite3_vfs* vfs, const char* name, int n, char* out) {
    sqlite3_vfs* base = dataOf(vfs)->base;
    return base->xFullPathname(base, name, n, out);
}

void* mfDlOpen(sqlite3_vfs* vfs, const char* name) {
    sqlite3_vfs* base = dataOf(vfs)->base;
    return base->xDlOpen(base, name);
}

void mfDlError(sqlite3_vfs* vfs, int n, char* out) {
    sqlite3_vfs* base = dataOf(vfs)->base;
    base->xDlError(base, n, out);
}

void (*mfDlSym(sqlite3_vfs* vfs, void* handle, const char* symbol))(void) {
    sqlite3_vfs* base = dataOf(vfs)->base;
    return base->xDlSym(base, handle, symbol);
}

void mfDlClose(sqlite3_vfs* vfs, void* handle) {
    sqlite3_vfs* base = dataOf(vfs)->base;
    base->xDlClose(base, handle);
}

int mfRandomness(sqlite3_vfs* vfs, int n, char* out) {
    sqlite3_vfs* base = dataOf(vfs)->base;
    return base->xRandomness(base, n, out);
}

int mfSleep(sqlite3_vfs* vfs, int micros) {
    sqlite3_vfs* base = dataOf(vfs)->base;
    return base->xSleep(base, micros);
}

int mfCurrentTime(sqlite3_vfs* vfs, double* now) {
    sqlite3_vfs* base = dataOf(vfs)->base;
    return base->xCurrentTime(base, now);
}

int mfGetLastError(sqlite3_vfs* vfs, int n, char* out) {
    sqlite3_vfs* base = dataOf(vfs)->base;
    return base->xGetLastError ? base->xGetLastError(base, n, out) : 0;
}

// Makes the lookup and the registration one step, so two threads cannot both add the same name.
std::mutex gRegisterMutex;

}  // namespace

// Part 1 of "a.db" is "a.db-000" and part 2 is "a.db-001". Three digits are a minimum: part 1001
// gives "-1000", and the longest int still fits in the 16 bytes.
std::string multiFilePartName(const char* base, int k) {
    char suffix[16];
    std::snprintf(suffix, sizeof(suffix), "-%03d", k - 1);
    return std::string(base) + suffix;
}

// A name that is already known returns true at once, so the part size of the first registration
// stays in force.
bool registerMultiFileVfs(const char* name, sqlite3_int64 partSize) {
    if (!name || partSize <= 0) return false;
    std::lock_guard<std::mutex> lock(gRegisterMutex);
    if (sqlite3_initialize() != SQLITE_OK) return false;
    if (sqlite3_vfs_find(name)) return true;
    sqlite3_vfs* base = sqlite3_vfs_find("unix");
    if (!base) base = sqlite3_vfs_find(nullptr);
    if (!base) return false;
    // Lives for the whole run, as SQLite keeps a pointer to it.
    auto* data = new VfsData();
    data->base = base;
    data->partSize = partSize;
    data->name = name;
    sqlite3_vfs& v = data->vfs;
    v.iVersion = 1;
    v.szOsFile = sizeof(MultiFileHandle);
    v.mxPathname = base->mxPathname;
    v.zName = data->name.c_str();
    v.pAppData = data;
    v.xOpen = mfOpen;
    v.xDelete = mfDelete;
    v.xAccess = mfAccess;
    v.xFullPathname = mfFullPathname;
    v.xDlOpen = mfDlOpen;
    v.xDlError = mfDlError;
    v.xDlSym = mfDlSym;
    v.xDlClose = mfDlClose;
    v.xRandomness = mfRandomness;
    v.xSleep = mfSleep;
    v.xCurrentTime = mfCurrentTime;
    v.xGetLastError = mfGetLastError;
    return sqlite3_vfs_register(&v, 0) == SQLITE_OK;
}

bool registerMultiFileVfs() { return registerMultiFileVfs(kMultiFileVfsName, kMultiFilePartSize); }
