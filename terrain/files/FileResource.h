#pragma once
// Base of the file resources: the file's name (compared without regard to
// case), an optional file cache with its read and write flags, and the reload
// mark that makes archive-based resources reopen their archives.

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>

#include "terrain/core/BaseResource.h"
#include "terrain/files/FileOpenRequest.h"

class CFileCache;

class CFileResource : public CBaseResource {
public:
    CFileResource();
    ~CFileResource() override;

    void reset() override;
    // Opens from a FileOpenRequest pointer.
    bool create(const void* descriptor) override;
    void release() override;
    std::string toString() const override;
    int typeId() const override { return kFileResource; }

    virtual bool open(const FileOpenRequest& request);
    virtual bool openByName(const std::string& name);

    // Keeps the stored name when it equals `name` without regard to case.
    bool setFileName(const std::string& name);
    const std::string& fileName() const { return fileName_; }
    // The name as it exists on disk (letter case and separators resolved).
    std::string filePath() const;
    bool isReadable() const;
    uint64_t fileSize() const;
    int fileKind() const;

    void attachCache(const std::string& name, const std::string& folder);
    // Clears the cache's files and drops it.
    void detachCache();
    bool hasCache() const { return cache_ != nullptr; }
    CFileCache* cache() { return cache_.get(); }

    std::atomic<bool> readFromCache{false};
    std::atomic<bool> writeToCache{false};
    std::atomic<bool> reloadMark{false};

protected:
    std::mutex cacheLock_;

private:
    std::string fileName_;
    std::unique_ptr<CFileCache> cache_;
};
