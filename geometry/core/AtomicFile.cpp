/*
 * Writes go to a uniquely named neighbour of the target, which rename() then puts in the target's
 * place. The data is synced first, so that the name does not change hands before the contents are
 * stored. An empty temp_ means that no temporary file is left to delete, a null file_ that no
 * stream is owned; discard() relies on both.
 */
#include "geometry/core/AtomicFile.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>

unsigned umaskedFileMode() {
    // umask() reports the mask only by replacing it, so the second call puts it back; a mask of
    // 022 gives 0644.
    const mode_t mask = umask(0);
    umask(mask);
    return 0666u & ~unsigned(mask);
}

AtomicFile::AtomicFile(const char* path, Perms perms) : target_(path ? path : "") {
    if (target_.empty()) return;
    temp_ = target_ + ".XXXXXX";
    const int fd = mkstemp(temp_.data());
    if (fd < 0) {
        temp_.clear();
        return;
    }
    // mkstemp creates the file for the owner only.
    mode_t mode = 0644;
    if (perms != Perms::Fixed0644) {
        mode = mode_t(umaskedFileMode());
        struct stat existing;
        if (perms == Perms::KeepExisting && stat(target_.c_str(), &existing) == 0 &&
            S_ISREG(existing.st_mode))
            mode = existing.st_mode & 07777;
    }
    fchmod(fd, mode);
    file_ = fdopen(fd, "w+b");
    if (!file_) {
        close(fd);
        std::remove(temp_.c_str());
        temp_.clear();
    }
}

AtomicFile::~AtomicFile() { discard(); }

void AtomicFile::discard() {
    if (file_) {
        std::fclose(file_);
        file_ = nullptr;
    }
    if (!temp_.empty()) {
        std::remove(temp_.c_str());
        temp_.clear();
    }
}

bool AtomicFile::commit() {
    if (!file_) return false;
    bool ok = !std::ferror(file_) && std::fflush(file_) == 0 && fsync(fileno(file_)) == 0;
    // fclose() comes first in the expression so that the stream is closed even after an earlier
    // failure.
    ok = (std::fclose(file_) == 0) && ok;
    file_ = nullptr;
    ok = ok && std::rename(temp_.c_str(), target_.c_str()) == 0;
    if (ok) temp_.clear();
    discard();
    return ok;
}

FILE* AtomicFile::commitKeepOpen() {
    if (!file_) return nullptr;
    const bool ok = !std::ferror(file_) && std::fflush(file_) == 0 && fsync(fileno(file_)) == 0 &&
                    std::rename(temp_.c_str(), target_.c_str()) == 0;
    if (!ok) {
        discard();
        return nullptr;
    }
    temp_.clear();
    FILE* f = file_;
    file_ = nullptr;
    return f;
}
