/*
 * The constructor starts an archive on the caller's device, addEntry deflates one entry after
 * another onto it, and close writes the directory. The device has to outlive the writer, since the
 * destructor may still write through it. ok_ only ever turns from true to false, so one failed
 * entry makes the final close() report failure even if later entries succeed.
 */
#include "UtilsLib/ZipArchiveWriter.h"

#include "UtilsLib/ZipDeviceIo.h"

#include <minizip/zip.h>

#include <QtGlobal>

#include <algorithm>

namespace {

bool isAscii(const QByteArray& s) {
    for (char c : s)
        if (static_cast<unsigned char>(c) >= 0x80) return false;
    return true;
}

}  // namespace

ZipArchiveWriter::ZipArchiveWriter(QIODevice* device) {
    zlib_filefunc64_def io = ziputil::deviceFunctions(device);
    zip_ = zipOpen2_64(ziputil::kDeviceName, APPEND_STATUS_CREATE, nullptr, &io);
    ok_ = zip_ != nullptr;
}

// The result is dropped here; a caller that needs it calls close() first.
ZipArchiveWriter::~ZipArchiveWriter() { close(); }

bool ZipArchiveWriter::addEntry(const QByteArray& utf8Name, const QByteArray& data,
                                const QDateTime& modified) {
    // ZIP stores the name length in 16 bits, hence the limit of 65535 bytes.
    if (!zip_ || utf8Name.isEmpty() || utf8Name.size() > 0xffff) {
        ok_ = false;
        return false;
    }
    zip_fileinfo info{};
    const QDate date = modified.date();
    const QTime time = modified.time();
    // ZIP's DOS time covers 1980 to 2107.
    const int year = qBound(1980, date.year(), 2107);
    info.tmz_date.tm_sec = static_cast<uInt>(time.second());
    info.tmz_date.tm_min = static_cast<uInt>(time.minute());
    info.tmz_date.tm_hour = static_cast<uInt>(time.hour());
    info.tmz_date.tm_mday = static_cast<uInt>(date.day());
    // minizip counts months from 0, QDate from 1.
    info.tmz_date.tm_mon = static_cast<uInt>(date.month() - 1);
    info.tmz_date.tm_year = static_cast<uInt>(year);
    const uLong flags = isAscii(utf8Name) ? 0 : (1u << 11);  // bit 11: the name is UTF-8
    // Made on Unix, a plain file readable by all: unpackers then take the
    // UTF-8 flag at its word and give the files ordinary permissions.
    const uLong madeBy = (3u << 8) | 20u;
    // The upper 16 bits hold the Unix mode: a regular file with permissions 644.
    info.external_fa = 0100644ul << 16;
    // The last argument chooses the ZIP64 form, which must be settled before any data is written.
    // The negative window size asks for raw deflate without a zlib header, as ZIP requires.
    bool entryOk = zipOpenNewFileInZip4_64(zip_, utf8Name.constData(), &info, nullptr, 0, nullptr, 0, nullptr,
                                           Z_DEFLATED, Z_DEFAULT_COMPRESSION, 0, -MAX_WBITS, DEF_MEM_LEVEL,
                                           Z_DEFAULT_STRATEGY, nullptr, 0, madeBy, flags,
                                           data.size() >= 0xffffffffLL ? 1 : 0) == ZIP_OK;
    qsizetype done = 0;
    while (entryOk && done < data.size()) {
        // Pieces of at most 1 MiB keep the length within minizip's unsigned parameter; 2.5 MiB
        // goes out as 1, 1 and 0.5. Empty data skips the loop and gives an entry of zero bytes.
        const auto n = static_cast<unsigned>(std::min<qsizetype>(data.size() - done, 1 << 20));
        entryOk = zipWriteInFileInZip(zip_, data.constData() + done, n) == ZIP_OK;
        done += n;
    }
    if (zipCloseFileInZip(zip_) != ZIP_OK) entryOk = false;
    if (!entryOk) ok_ = false;
    return entryOk;
}

bool ZipArchiveWriter::close() {
    if (zip_) {
        if (zipClose(zip_, nullptr) != ZIP_OK) ok_ = false;
        // Cleared so that a second call, such as the destructor's, only returns the stored result.
        zip_ = nullptr;
    }
    return ok_;
}
