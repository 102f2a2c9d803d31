/*
 * Keeps named blobs in a series of archives and finds them again through a text list of the closed
 * ones. An entry goes into the archive open for writing. When that is full it is closed, its name
 * is appended to the list, and the read list is reopened so the entry can still be found. Lookups
 * therefore ask the read list first and the open archive second. The public calls take lock_,
 * which is not recursive, so the private helpers rely on their caller holding it.
 */
#include "terrain/files/FileCache.h"

#include <cstdio>
#include <cstring>
#include <limits>

#include "UtilsLib/BlobFile.h"
#include "UtilsLib/BlobSourceList.h"
#include "terrain/core/ArchiveList.h"
#include "terrain/core/DataPath.h"

CFileCache::CFileCache(const std::string& name, const std::string& folder) : folder_(folder), name_(name) {
    openReadList();
}

CFileCache::~CFileCache() {
    // Closing appends the last archive to the list; without that the next start would not find its
    // entries.
    std::lock_guard guard(lock_);
    closeWriteArchive();
    readList_.reset();
}

// The number is written in base 26 with 'a' as zero: 28 gives "_abc", since 28 / 676 = 0, 28 / 26
// = 1 and 28 % 26 = 2.
std::string CFileCache::archiveName(const std::string& name, int c) {
    std::string s = name + "_";
    s += char('a' + c / 676);
    s += char('a' + (c % 676) / 26);
    s += char('a' + c % 26);
    return s;
}

bool CFileCache::isOwnArchiveName(const std::string& s) const {
    if (s.size() != name_.size() + 4 || s.compare(0, name_.size(), name_) != 0 || s[name_.size()] != '_')
        return false;
    for (size_t i = name_.size() + 1; i < s.size(); ++i)
        if (s[i] < 'a' || s[i] > 'z') return false;
    return name_.find_first_of("/\\") == std::string::npos;
}

void CFileCache::openReadList() {
    readList_.reset();
    counter_ = 0;
    if (!fileIsReadable(listPath())) return;
    auto list = std::make_unique<BlobSourceList>();
    if (addArchiveList(*list, listPath())) {
        counter_ = list->count();
        readList_ = std::move(list);
    }
}

bool CFileCache::openWriteArchive() {
    // Three letters give 17576 names, numbers 0 to 17575.
    if (counter_ >= 26 * 26 * 26) return false;
    current_ = archiveName(name_, counter_);
    auto writer = std::make_unique<BlobFile>();
    if (!writer->open((folder_ + current_).c_str(), 1, 1)) return false;
    // The member is set only after a successful open, so a failure leaves writer_ null and
    // counter_ unchanged.
    writer_ = std::move(writer);
    written_ = 0;
    ++counter_;
    return true;
}

// Closes the archive being written and lists it; false when the list could
// not be appended to.
bool CFileCache::closeWriteArchive() {
    if (!writer_) return true;
    writer_->close();
    writer_.reset();
    FILE* f = std::fopen(listPath().c_str(), "a");
    if (!f) return false;
    bool ok = std::fprintf(f, "%s\n", current_.c_str()) > 0;
    // fclose comes first in the expression so that it runs even after a failed fprintf; it also
    // reports buffered text that could not be written.
    ok = std::fclose(f) == 0 && ok;
    return ok;
}

bool CFileCache::put(const std::string& name, const void* data, int64_t size) {
    std::lock_guard guard(lock_);
    if ((readList_ && readList_->findEntry(name.c_str())) || (writer_ && writer_->findEntryIndex(name.c_str()))) {
        if (readList_) readList_->closeEntry();
        return true;
    }
    if (size < 0 || size > std::numeric_limits<int>::max()) return false;
    if (!writer_ && !openWriteArchive()) return false;
    // With a limit of 100 and 80 bytes written, a 30-byte entry starts a new archive. An entry
    // larger than the limit still goes into an empty one.
    if (written_ + size > limit_ && written_ > 0) {
        if (!closeWriteArchive()) return false;
        openReadList();
        if (!openWriteArchive()) return false;
    }
    if (writer_->writeEntry(name.c_str(), data, static_cast<int>(size), false, true)) written_ += size;
    return false;
}

bool CFileCache::readEntry(const std::string& name, std::vector<uint8_t>& out) {
    constexpr int64_t kMax = std::numeric_limits<int>::max();
    if (readList_ && readWholeEntry(*readList_, name, out, kMax)) return true;
    // Entries of the open archive are not in the read list yet.
    if (writer_ && writer_->findEntry(name.c_str())) {
        const int size = writer_->entrySize();
        bool ok = size >= 0;
        if (ok) {
            out.resize(size_t(size));
            ok = size == 0 || writer_->read(out.data(), size) == size;
        }
        writer_->closeEntry();
        return ok;
    }
    return false;
}

bool CFileCache::get(const std::string& name, std::vector<uint8_t>& out) {
    std::lock_guard guard(lock_);
    return readEntry(name, out);
}

bool CFileCache::getInto(const std::string& name, void* buffer, int64_t size) {
    std::lock_guard guard(lock_);
    std::vector<uint8_t> data;
    if (!readEntry(name, data) || int64_t(data.size()) != size) return false;
    if (size > 0) std::memcpy(buffer, data.data(), data.size());
    return true;
}

bool CFileCache::contains(const std::string& name) {
    std::lock_guard guard(lock_);
    bool found = false;
    if (readList_ && readList_->findEntry(name.c_str())) {
        readList_->closeEntry();
        found = true;
    }
    return found || (writer_ && writer_->findEntryIndex(name.c_str()));
}

void CFileCache::clear() {
    std::lock_guard guard(lock_);
    if (writer_) {
        writer_->close();
        writer_.reset();
        // The open archive is not listed yet, so the loop below would miss it.
        std::remove((folder_ + current_).c_str());
    }
    readList_.reset();
    if (FILE* f = std::fopen(listPath().c_str(), "r")) {
        char line[1024];
        while (std::fgets(line, sizeof line, f)) {
            std::string s(line);
            while (!s.empty() && (s.back() == '\n' || s.back() == '\r')) s.pop_back();
            // Only the cache's own archive names: the list must not steer
            // the deletion of other files.
            if (isOwnArchiveName(s)) std::remove((folder_ + s).c_str());
        }
        std::fclose(f);
    }
    std::remove(listPath().c_str());
    counter_ = 0;
    written_ = 0;
}
