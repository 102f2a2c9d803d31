#pragma once
// A store of named data in blob archives: archives "<name>_aaa", "<name>_aab"
// ... in one folder, listed one per line in "<folder><name>_virt.txt". A new
// archive is started when the current one would pass the archive limit.

#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

class BlobFile;
class BlobSourceList;

class CFileCache {
public:
    static constexpr int64_t kDefaultArchiveLimit = 1610612736;  // 1.5 GiB

    // The folder ends with a separator (paths are folder + file name).
    CFileCache(const std::string& name, const std::string& folder);
    virtual ~CFileCache();
    CFileCache(const CFileCache&) = delete;
    CFileCache& operator=(const CFileCache&) = delete;

    // True when the entry is present already (nothing written), false after
    // writing it (or when writing failed).
    virtual bool put(const std::string& name, const void* data, int64_t size);
    // Copies the entry when its stored size equals `size`.
    virtual bool getInto(const std::string& name, void* buffer, int64_t size);
    // The whole entry; false when missing or unreadable.
    virtual bool get(const std::string& name, std::vector<uint8_t>& out);
    bool contains(const std::string& name);
    // Deletes every file of the cache.
    void clear();

    // The name of archive number c: name + "_" + three letters.
    static std::string archiveName(const std::string& name, int counter);
    void setArchiveLimit(int64_t bytes) { limit_ = bytes; }
    int archiveCounter() const { return counter_; }
    const std::string& currentArchive() const { return current_; }

private:
    std::string listPath() const { return folder_ + name_ + "_virt.txt"; }
    void openReadList();
    bool isOwnArchiveName(const std::string& s) const;
    bool openWriteArchive();
    bool closeWriteArchive();
    bool readEntry(const std::string& name, std::vector<uint8_t>& out);

    std::mutex lock_;
    std::string folder_;
    std::string name_;
    std::unique_ptr<BlobSourceList> readList_;
    std::unique_ptr<BlobFile> writer_;
    std::string current_;
    int64_t written_ = 0;
    int64_t limit_ = kDefaultArchiveLimit;
    int counter_ = 0;
};
