/*
 * Fills a mkstemp file beside the target and swaps it in with rename; an empty temp_ means nothing
 * is left to remove.
 */
#include "terrain/core/TileFileWriter.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>

TileFileWriter::TileFileWriter(const std::string& path) : target_(path) {
    if (target_.empty()) return;
    temp_ = target_ + ".XXXXXX";
    const int fd = mkstemp(temp_.data());
    if (fd < 0) {
        temp_.clear();
        return;
    }
    // umask can only be read by setting it, so it is put back at once.
    const mode_t mask = umask(0);
    umask(mask);
    fchmod(fd, 0666 & ~mask);  // as a plain fopen would create it
    file_ = fdopen(fd, "w+b");
    if (!file_) {
        close(fd);
        std::remove(temp_.c_str());
        temp_.clear();
    }
}

TileFileWriter::~TileFileWriter() {
    if (file_) std::fclose(file_);
    if (!temp_.empty()) std::remove(temp_.c_str());
}

bool TileFileWriter::commit() {
    if (!file_) return false;
    bool ok = !std::ferror(file_) && std::fflush(file_) == 0;
    // fclose stands before ok so that the stream is closed even after a failed flush.
    ok = std::fclose(file_) == 0 && ok;
    file_ = nullptr;
    ok = ok && std::rename(temp_.c_str(), target_.c_str()) == 0;
    if (ok) temp_.clear();
    return ok;
}
