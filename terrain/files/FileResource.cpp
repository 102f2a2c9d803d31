/*
 * Holds what the file resources share: a name and an optional cache guarded by cacheLock_. The
 * path isn't stored but worked out from the name on each call, so readability and size are asked
 * of the disk every time. Creation from a descriptor goes through the virtual open, which returns
 * false here until a subclass overrides it.
 */
#include "terrain/files/FileResource.h"

#include <strings.h>
#include <sys/stat.h>

#include "geometry/core/NumberText.h"
#include "terrain/core/DataPath.h"
#include "terrain/files/FileCache.h"
#include "terrain/files/FileKind.h"

CFileResource::CFileResource() = default;
CFileResource::~CFileResource() = default;

void CFileResource::reset() {
    CBaseResource::reset();
    {
        std::lock_guard guard(cacheLock_);
        // Drops the cache object without calling clear on it, which detachCache does first.
        cache_.reset();
    }
    readFromCache = false;
    writeToCache = false;
    reloadMark = false;
}

bool CFileResource::create(const void* descriptor) {
    if (!descriptor) return false;
    return open(*static_cast<const FileOpenRequest*>(descriptor));
}

void CFileResource::release() {
    fileName_.clear();
    // reset is virtual, so a subclass's version runs here; this class's reset keeps the file name.
    reset();
}

std::string CFileResource::toString() const {
    return kex::num::formatC("CFileResource %p %s", static_cast<const void*>(this), fileName_.c_str());
}

bool CFileResource::open(const FileOpenRequest&) { return false; }
bool CFileResource::openByName(const std::string&) { return false; }

bool CFileResource::setFileName(const std::string& name) {
    if (!fileName_.empty() && strcasecmp(fileName_.c_str(), name.c_str()) == 0) return true;
    fileName_ = name;
    return true;
}

std::string CFileResource::filePath() const { return resolveExistingPath(fileName_); }

bool CFileResource::isReadable() const { return fileIsReadable(filePath()); }

uint64_t CFileResource::fileSize() const {
    struct stat st {};
    // A size of 0 stands for an empty file as well as for a missing or unreadable one.
    if (!isReadable() || ::stat(filePath().c_str(), &st) != 0) return 0;
    return static_cast<uint64_t>(st.st_size);
}

int CFileResource::fileKind() const { return fileKindOf(fileName_); }

void CFileResource::attachCache(const std::string& name, const std::string& folder) {
    std::lock_guard guard(cacheLock_);
    cache_ = std::make_unique<CFileCache>(name, folder);
}

void CFileResource::detachCache() {
    std::lock_guard guard(cacheLock_);
    if (cache_) cache_->clear();
    cache_.reset();
}
