/*
 * Opening an archive, from a file or from bytes, ends in openDevice, which hands a QIODevice to
 * minizip and walks the directory into two parallel lists: the public entries and minizip's
 * positions. readEntry uses one index for both, jumps to the stored position and inflates in
 * chunks while counting bytes against the caps. A failed open leaves the reader closed, whereas a
 * failed read keeps the archive open. Each outcome is left in status_.
 */
#include "UtilsLib/ZipArchiveReader.h"

#include "UtilsLib/ZipDeviceIo.h"

#include <QBuffer>
#include <QFile>

#include <minizip/unzip.h>

#include <algorithm>
#include <vector>

struct ZipArchiveReader::Impl {
    std::unique_ptr<QIODevice> device;
    QByteArray data;  // what a QBuffer device reads from
    unzFile zip = nullptr;
    std::vector<unz64_file_pos> positions;

    // The body runs before the members are destroyed, so minizip still has a live device behind
    // its callbacks while it closes.
    ~Impl() {
        if (zip) unzClose(zip);
    }
};

ZipArchiveReader::ZipArchiveReader(const ZipCaps& caps) : caps_(caps) {}

ZipArchiveReader::~ZipArchiveReader() = default;

void ZipArchiveReader::close() {
    d_.reset();
    entries_.clear();
    totalInflated_ = 0;
    status_ = Status::Ok;
}

bool ZipArchiveReader::isOpen() const { return d_ && d_->zip; }

bool ZipArchiveReader::openFile(const QString& path) {
    close();
    // close() has already emptied the lists, so entry numbers and positions start together from
    // zero.
    d_ = std::make_unique<Impl>();
    auto file = std::make_unique<QFile>(path);
    if (!file->open(QIODevice::ReadOnly)) {
        d_.reset();
        status_ = Status::CannotOpen;
        return false;
    }
    d_->device = std::move(file);
    return openDevice();
}

bool ZipArchiveReader::openData(const QByteArray& data) {
    close();
    d_ = std::make_unique<Impl>();
    d_->data = data;
    // The buffer points at the copy inside Impl, which stays at one heap address for as long as
    // the archive is open.
    auto buffer = std::make_unique<QBuffer>(&d_->data);
    buffer->open(QIODevice::ReadOnly);
    d_->device = std::move(buffer);
    return openDevice();
}

bool ZipArchiveReader::openDevice() {
    zlib_filefunc64_def io = ziputil::deviceFunctions(d_->device.get());
    d_->zip = unzOpen2_64(ziputil::kDeviceName, &io);
    if (!d_->zip) {
        d_.reset();
        status_ = Status::NotAnArchive;
        return false;
    }
    // Walk the directory itself rather than trusting its entry count.
    std::vector<char> name(65536);
    int rc = unzGoToFirstFile(d_->zip);
    while (rc == UNZ_OK) {
        // Tested before an entry is added, so a directory of exactly maxEntries passes: with a cap
        // of 2, the third entry is refused.
        if (entries_.size() >= caps_.maxEntries) {
            // close() sets the status back to Ok, so the reason has to be stored after it.
            close();
            status_ = Status::TooManyEntries;
            return false;
        }
        unz_file_info64 info{};
        unz64_file_pos pos{};
        if (unzGetCurrentFileInfo64(d_->zip, &info, name.data(), static_cast<uLong>(name.size() - 1), nullptr,
                                    0, nullptr, 0) != UNZ_OK ||
            unzGetFilePos64(d_->zip, &pos) != UNZ_OK) {
            close();
            status_ = Status::Damaged;
            return false;
        }
        Entry e;
        // The length comes from the directory and not from a terminating zero, bounded by the
        // 65535 bytes the buffer was offered for.
        const auto len = std::min<std::size_t>(info.size_filename, name.size() - 1);
        e.name = QByteArray(name.data(), static_cast<qsizetype>(len));
        e.declaredSize = info.uncompressed_size;
        e.encrypted = (info.flag & 1u) != 0;
        e.directory = e.name.endsWith('/');
        e.parentStep = hasParentStep(e.name);
        entries_.append(e);
        d_->positions.push_back(pos);
        rc = unzGoToNextFile(d_->zip);
    }
    if (rc != UNZ_END_OF_LIST_OF_FILE) {
        close();
        status_ = Status::Damaged;
        return false;
    }
    status_ = Status::Ok;
    return true;
}

bool ZipArchiveReader::readEntry(int index, QByteArray& out, qint64 limit) {
    out.clear();
    if (!isOpen() || index < 0 || index >= entries_.size()) {
        status_ = Status::NoSuchEntry;
        return false;
    }
    const Entry& entry = entries_[index];
    if (entry.encrypted) {
        status_ = Status::Unsupported;
        return false;
    }
    // A local copy, because minizip takes a pointer to a non-const position.
    unz64_file_pos pos = d_->positions[static_cast<std::size_t>(index)];
    if (unzGoToFilePos64(d_->zip, &pos) != UNZ_OK) {
        status_ = Status::Damaged;
        return false;
    }
    int method = 0, level = 0;
    if (unzOpenCurrentFile2(d_->zip, &method, &level, 0) != UNZ_OK) {
        status_ = Status::Damaged;
        return false;
    }
    // Method 0 is stored data, which comes through the same read loop as deflated data.
    if (method != 0 && method != Z_DEFLATED) {
        unzCloseCurrentFile(d_->zip);
        status_ = Status::Unsupported;
        return false;
    }
    // A limit can only lower the cap: with a cap of 1000, a limit of 200 gives 200, while 5000, 0
    // or -1 gives 1000.
    const qint64 entryCap = (limit > 0 && limit < caps_.maxEntryBytes) ? limit : caps_.maxEntryBytes;
    char chunk[65536];
    Status result = Status::Ok;
    for (;;) {
        const int n = unzReadCurrentFile(d_->zip, chunk, sizeof chunk);
        if (n == 0) break;
        if (n < 0) {
            result = Status::Damaged;
            break;
        }
        // Counted before the caps are tested, so the bytes of a refused entry, or of one read
        // twice, use up the total as well.
        totalInflated_ += n;
        // Tested before appending, so `out` never grows past the cap. With a cap of 100000, one
        // full chunk of 65536 fits and a second would make 131072, which ends the read.
        if (out.size() + n > entryCap) {
            result = Status::EntryTooLarge;
            break;
        }
        if (totalInflated_ > caps_.maxTotalBytes) {
            result = Status::TotalTooLarge;
            break;
        }
        out.append(chunk, n);
    }
    // The checksum is compared when the whole entry was read.
    const int closed = unzCloseCurrentFile(d_->zip);
    // An earlier failure keeps its own status; the result of closing counts only after a read that
    // reached the end.
    if (result == Status::Ok && closed != UNZ_OK) result = Status::Damaged;
    status_ = result;
    if (result != Status::Ok) {
        out.clear();
        return false;
    }
    return true;
}

bool ZipArchiveReader::isZipArchive(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return false;
    zlib_filefunc64_def io = ziputil::deviceFunctions(&file);
    unzFile zip = unzOpen2_64(ziputil::kDeviceName, &io);
    if (!zip) return false;
    unzClose(zip);
    return true;
}

// The end of the name counts as a separator, so a last component is tested too. In "a/../b" the
// component from 2 to 4 is ".." and matches; "a..b" and "..." do not, being longer than two
// characters.
bool ZipArchiveReader::hasParentStep(const QByteArray& name) {
    qsizetype start = 0;
    for (qsizetype i = 0; i <= name.size(); ++i) {
        if (i == name.size() || name[i] == '/' || name[i] == '\\') {
            if (i - start == 2 && name[start] == '.' && name[start + 1] == '.') return true;
            start = i + 1;
        }
    }
    return false;
}
