/*
 * Stores byte records back to back in a data file and keeps their offsets, sizes and transform
 * flags in a second file, the path plus ".blobDir". Opening loads that directory into records_,
 * and total_, the sum of the sizes, is where the next record goes. Reads look up a record and
 * fetch its bytes, while appends write data at once but only mark the directory dirty until flush
 * or destruction writes it. The hex calls export or replace the directory and the raw data
 * separately, so a caller replacing both must keep them matching.
 */
#include "UtilsLib/BlobObject.h"

#include "UtilsLib/BlobCipher.h"
#include "geometry/core/AtomicFile.h"
#include "geometry/core/KexError.h"
#include "geometry/core/KexUtils.h"

#include <cryptopp/filters.h>
#include <cryptopp/hex.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

namespace {

// 211969 is 0x00033C01; read on a machine of the opposite byte order, the same four bytes give
// 0x013C0300. That value tells readDirectory to swap the directory's numbers.
constexpr uint32_t kMagic = 211969;
constexpr uint32_t kMagicSwapped = 0x013C0300;

uint32_t swapped(uint32_t v) {
    swapBytes(&v, 4);
    return v;
}

bool isHexDigit(char c) {
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}

}  // namespace

blobObject::blobObject() = default;

// Opens the data file first, because its outcome may turn readOnly_ on and so decide how the
// directory is opened. Failures are reported through KexError and leave the object without open
// files; the reading and writing calls then refuse to work because open_ is not set.
blobObject::blobObject(const char* path, bool openFiles, bool readOnly) : blobObject() {
    if (!openFiles) return;
    if (!path) {
        KexError(4, "blobObejct()", "no file set");
        return;
    }
    dataPath_ = path;
    dirPath_ = C_Str(path) + ".blobDir";
    readOnly_ = readOnly;
    // The data file is opened for reading and writing (not appending): new
    // records are written at the end of the data that the directory knows.
    if (!readOnly_) {
        dataFile_ = std::fopen(path, "r+b");
        if (!dataFile_) {
            struct stat st;
            // Mode "w+b" empties an existing file, so it is used only when stat finds nothing at
            // the path. A file that exists but can't be opened for writing is opened read-only
            // instead.
            if (::stat(path, &st) == 0) {
                dataFile_ = std::fopen(path, "rb");
                if (dataFile_) readOnly_ = true;
            } else {
                dataFile_ = std::fopen(path, "w+b");
            }
        }
    } else {
        dataFile_ = std::fopen(path, "rb");
    }
    if (!dataFile_) {
        KexError(4, "blobObject()", "File %s not found", path);
        return;
    }
    const char* dirName = dirPath_.c_str();
    dirFile_ = std::fopen(dirName, readOnly_ ? "rb" : "r+b");
    if (!dirFile_) {
        if (readOnly_) {
            KexError(4, "blobObject()", "File %s not found", dirName);
            closeFiles();
            return;
        }
        dirFile_ = std::fopen(dirName, "w+b");
        if (!dirFile_) {
            KexError(4, "blobObject()", "File %s not found", dirName);
            closeFiles();
            return;
        }
        // A new directory is just the magic and a count of 0, eight bytes. Rewinding lets
        // readDirectory load it like an existing one, and a stream needs repositioning between
        // writing and reading.
        uint32_t header[2] = {kMagic, 0};
        if (std::fwrite(&header[0], 4, 1, dirFile_) != 1) KexError(4, "blobObject()", "writing of magic number failed !");
        if (std::fwrite(&header[1], 4, 1, dirFile_) != 1) KexError(4, "blobObject()", "writing of directory size failed !");
        std::fflush(dirFile_);
        std::rewind(dirFile_);
    }
    if (!readDirectory()) {
        closeFiles();
        return;
    }
    open_ = true;
    if (otherByteOrder_) readOnly_ = true;  // rewriting would lose the byte order
    // Data past the directory's total (appended without a flush, or a lost
    // or stale directory) is kept: opening never cuts the data file. A new
    // record is written at the directory's end and overwrites what lies there.
}

bool blobObject::readDirectory() {
    uint32_t magic = 0;
    uint32_t count = 0;
    if (std::fread(&magic, 4, 1, dirFile_) != 1) {
        KexError(4, "blobObject()", "Read error: end of file");
        return false;
    }
    if (magic == kMagicSwapped) {
        otherByteOrder_ = true;
    } else if (magic != kMagic) {
        KexError(4, "blobObject()", "Read error: bad magic number");
        return false;
    }
    if (std::fread(&count, 4, 1, dirFile_) != 1) {
        KexError(4, "blobObject()", "Read error: end of file");
        return false;
    }
    if (otherByteOrder_) count = swapped(count);
    // The count is checked against the file's size before anything is allocated.
    struct stat st;
    // Both header reads succeeded, so the file has at least 8 bytes and the subtraction can't
    // wrap. The product is taken in 64 bits for the same reason: a count of 3 needs 36 bytes after
    // the header.
    if (::fstat(fileno(dirFile_), &st) != 0 || uint64_t(count) * 12 > uint64_t(st.st_size) - 8) {
        KexError(4, "blobObject()", "Read error: end of file");
        return false;
    }
    std::vector<unsigned char> raw(size_t(count) * 12);
    if (count > 0 && std::fread(raw.data(), 12, count, dirFile_) != count) {
        KexError(4, "blobObject()", "Read error: end of file");
        return false;
    }
    records_.clear();
    records_.reserve(count);
    total_ = 0;
    for (uint32_t i = 0; i < count; ++i) {
        uint32_t offset, size;
        std::memcpy(&offset, raw.data() + 12 * i, 4);
        std::memcpy(&size, raw.data() + 12 * i + 4, 4);
        if (otherByteOrder_) {
            offset = swapped(offset);
            size = swapped(size);
        }
        bool transformed = raw[12 * i + 8] != 0;
        records_.push_back({offset, size, transformed});
        // The sum doubles as the append position, which relies on records lying back to back from
        // offset 0. Sizes 10 and 20 give 30, the offset of the next record.
        total_ += size;
    }
    return true;
}

blobObject::~blobObject() {
    // Flushing must come first: closeFiles clears open_, after which flush returns without writing
    // the pending directory.
    flush();
    closeFiles();
}

void blobObject::closeFiles() {
    if (dataFile_) std::fclose(dataFile_);
    if (dirFile_) std::fclose(dirFile_);
    dataFile_ = nullptr;
    dirFile_ = nullptr;
    open_ = false;
}

// Enciphers or deciphers in place. Reader and writer must pass the same record offset, and
// position counts from the record's start: a read beginning at byte 100 of a record passes 100 to
// match what appendRecord enciphered from 0.
void blobObject::transform(unsigned char* data, size_t n, uint64_t recordOffset, uint64_t position) {
    if (!cipher_) cipher_ = std::make_unique<BlobCipher>(BlobCipher::Record);
    cipher_->apply(data, n, recordOffset, position);
}

// Returns a new buffer that the caller releases with free(). The zero after the data is not
// enciphered and not counted in size; since the result may itself contain zero bytes, the caller
// must keep the size.
char* blobObject::encryptData(const char* data, int size) {
    if (!data || size < 0) return nullptr;
    char* out = static_cast<char*>(std::malloc(size_t(size) + 1));
    if (!out) return nullptr;
    std::memcpy(out, data, size_t(size));
    out[size] = 0;
    if (!dataCipher_) dataCipher_ = std::make_unique<BlobCipher>(BlobCipher::Data);
    dataCipher_->apply(reinterpret_cast<unsigned char*>(out), size_t(size), 0, 0);
    return out;
}

// Counter mode: deciphering is the same operation.
char* blobObject::decryptData(const char* data, int size) { return encryptData(data, size); }

// Returns the given buffer, or a new one to be released with free() when buffer is null; null
// means failure. The location is filled in only on success and holds the position in the data
// file, not the one within the record.
void* blobObject::blobread(int index, BlobLocation* location, int offset, int length, void* buffer) {
    if (!open_) return nullptr;
    if (index < 0 || index >= recordCount()) {
        KexError(4, "blobObject::blobread", "Read index out of range");
        return nullptr;
    }
    const Record& r = records_[index];
    // Length 0 stands for the full record size, not for the rest after offset, so it passes the
    // check below only with offset 0. For a 100-byte record, offset 10 with length 0 becomes 10 +
    // 100 and is rejected.
    if (length == 0) length = static_cast<int>(r.size);
    if (offset < 0 || length < 0 || uint64_t(offset) + uint64_t(length) > r.size) {
        KexError(4, "blobObject::blobread", "offset read out of range");
        return nullptr;
    }
    const int64_t at = int64_t(r.offset) + offset;
    // The directory is checked against the data file before anything is
    // sized by it: a record may claim bytes the data file does not hold.
    struct stat st;
    // Flushing first makes bytes still in the stream's buffer count in the size that fstat
    // reports. A mismatch closes both files, so later reads through this object fail too.
    if (length > 0 && (std::fflush(dataFile_) != 0 || ::fstat(fileno(dataFile_), &st) != 0 ||
                       at + length > int64_t(st.st_size))) {
        KexError(4, "blobObject::blobread", "Read error at index %d of %d elements", index, recordCount());
        closeFiles();
        return nullptr;
    }
    bool allocated = false;
    if (!buffer) {
        // An empty record still gets one byte, so that a null result can't be mistaken for an
        // empty one.
        buffer = std::malloc(length > 0 ? static_cast<size_t>(length) : 1);
        if (!buffer) return nullptr;
        allocated = true;
    }
    if (length > 0 && (::fseeko(dataFile_, static_cast<off_t>(at), SEEK_SET) != 0 ||
                       std::fread(buffer, 1, static_cast<size_t>(length), dataFile_) != static_cast<size_t>(length))) {
        KexError(4, "blobObject::blobread", "Read error at index %d of %d elements", index, recordCount());
        if (allocated) std::free(buffer);
        closeFiles();
        return nullptr;
    }
    auto* bytes = static_cast<unsigned char*>(buffer);
    if (r.transformed) transform(bytes, static_cast<size_t>(length), r.offset, static_cast<uint64_t>(offset));
    if (otherByteOrder_) swapBytes(bytes, length);
    if (location) {
        location->offset = at;
        location->length = length;
    }
    return buffer;
}

// Returns the zero-based index of the new record, or -1. The record is listed and total_ advanced
// only after its data has been written and flushed, so after a failed write the next append starts
// at the same offset and overwrites the partial bytes.
int blobObject::appendRecord(const void* data, int length, bool transformRecord) {
    if (!open_ || readOnly_ || length < 0 || (!data && length > 0)) return -1;
    if (total_ + length > int64_t(0xFFFFFFFFu)) return -1;  // offsets are 32-bit
    // Working on a copy leaves the caller's data unchanged by the transform.
    std::vector<unsigned char> bytes(static_cast<const unsigned char*>(data),
                                     static_cast<const unsigned char*>(data) + length);
    // The current total becomes this record's offset, the value blobread later passes to decipher
    // it.
    if (transformRecord) transform(bytes.data(), bytes.size(), static_cast<uint64_t>(total_), 0);
    if (::fseeko(dataFile_, static_cast<off_t>(total_), SEEK_SET) != 0) return -1;
    if (length > 0 && std::fwrite(bytes.data(), 1, bytes.size(), dataFile_) != bytes.size()) return -1;
    if (std::fflush(dataFile_) != 0) return -1;
    records_.push_back({static_cast<uint32_t>(total_), static_cast<uint32_t>(length), transformRecord});
    total_ += length;
    dirty_ = true;
    return recordCount() - 1;
}

int blobObject::blobwrite(const char* path, bool transformRecord) {
    FILE* in = path ? std::fopen(path, "rb") : nullptr;
    if (!in) {
        KexError(4, "blobObject::blobwrite", "File %s not found, not written in blob.", path ? path : "");
        return -1;
    }
    std::vector<unsigned char> bytes;
    unsigned char chunk[65536];
    size_t got;
    while ((got = std::fread(chunk, 1, sizeof chunk, in)) > 0) bytes.insert(bytes.end(), chunk, chunk + got);
    bool failed = std::ferror(in) != 0;
    std::fclose(in);
    // Empty files are refused here, although appendRecord accepts length 0. The upper limit keeps
    // the size within the int that appendRecord takes.
    if (failed || bytes.empty() || bytes.size() > 0x7FFFFFFFu) {
        KexError(4, "blobObject::blobwrite", "Read error with file %s .", path);
        return -1;
    }
    int n = appendRecord(bytes.data(), static_cast<int>(bytes.size()), transformRecord);
    if (n < 0) KexError(4, "blobObject::blobwrite", "Write error with file %s .", path);
    return n;
}

bool blobObject::writeDirectory(const char* where) {
    if (std::fseek(dirFile_, 0, SEEK_SET) != 0) return false;
    bool ok = true;
    uint32_t magic = kMagic;
    uint32_t count = static_cast<uint32_t>(records_.size());
    if (std::fwrite(&magic, 4, 1, dirFile_) != 1) {
        KexError(4, where, "writing of magic number failed !");
        ok = false;
    }
    if (std::fwrite(&count, 4, 1, dirFile_) != 1) {
        KexError(4, where, "writing of directory size failed !");
        ok = false;
    }
    for (const Record& r : records_) {
        uint32_t rec[3] = {r.offset, r.size, r.transformed ? 1u : 0u};
        if (std::fwrite(rec, 12, 1, dirFile_) != 1) {
            KexError(4, where, "writing directory entry failed !");
            ok = false;
            break;
        }
    }
    // Buffered records must reach the file before its length is set through the descriptor. Two
    // records leave 8 + 24 = 32 bytes.
    std::fflush(dirFile_);
    // A directory that shrank (records replaced) must not keep old records.
    if (::ftruncate(fileno(dirFile_), 8 + 12 * static_cast<off_t>(records_.size())) != 0) ok = false;
    return ok;
}

void blobObject::flush() {
    if (!open_ || readOnly_) return;
    if (dirty_) {
        // A failed write leaves dirty_ set, so the next flush tries again.
        if (writeDirectory("blobObject::flush")) dirty_ = false;
    }
    std::fflush(dataFile_);
    std::fflush(dirFile_);
}

// Gives two uppercase digits per byte, so bytes 0A FF become "0AFF", in a zero-terminated buffer
// to be released with free(). The length is set to -1 up front and stays so on every failure. Null
// data is accepted with length 0, as getHexDir may pass for an empty directory.
char* blobObject::convertInHex(const void* data, int length, int* outLength) {
    if (outLength) *outLength = -1;
    if ((!data && length > 0) || length < 0) {
        KexError(4, "blobObject::convertInHex", "Conversion error in hexEncode");
        return nullptr;
    }
    std::string hex;
    try {
        CryptoPP::StringSource(static_cast<const CryptoPP::byte*>(data), static_cast<size_t>(length), true,
                               new CryptoPP::HexEncoder(new CryptoPP::StringSink(hex), true));
    } catch (...) {
        KexError(4, "blobObject::convertInHex", "Conversion error in hexEncode");
        return nullptr;
    }
    char* out = static_cast<char*>(std::malloc(hex.size() + 1));
    if (!out) return nullptr;
    std::memcpy(out, hex.data(), hex.size());
    out[hex.size()] = 0;
    if (outLength) *outLength = static_cast<int>(hex.size());
    return out;
}

unsigned char* blobObject::convertFromHex(const char* text, int length, int* outLength) {
    if (outLength) *outLength = -1;
    bool valid = text && length >= 0 && length % 2 == 0;
    // Crypto++'s decoder skips characters that are not hex digits, so without this check bad text
    // would decode to fewer bytes instead of failing.
    for (int i = 0; valid && i < length; ++i) valid = isHexDigit(text[i]);
    if (!valid) {
        KexError(4, "blobObject::convertFromHex", "Conversion error in hexDecode");
        return nullptr;
    }
    std::string bytes;
    try {
        CryptoPP::StringSource(reinterpret_cast<const CryptoPP::byte*>(text), static_cast<size_t>(length), true,
                               new CryptoPP::HexDecoder(new CryptoPP::StringSink(bytes)));
    } catch (...) {
        KexError(4, "blobObject::convertFromHex", "Conversion error in hexDecode");
        return nullptr;
    }
    // The extra byte keeps the allocation nonzero for empty text; it is not set, so the result is
    // not zero-terminated.
    auto* out = static_cast<unsigned char*>(std::malloc(bytes.size() + 1));
    if (!out) return nullptr;
    std::memcpy(out, bytes.data(), bytes.size());
    if (outLength) *outLength = static_cast<int>(bytes.size());
    return out;
}

// Encodes the records in memory, including those not yet flushed, as 24 digits each without magic
// or count. On a little-endian machine, offset 16, size 5 and transformed gives
// "100000000500000001000000".
char* blobObject::getHexDir(int* length) {
    std::vector<unsigned char> raw;
    raw.reserve(records_.size() * 12);
    for (const Record& r : records_) {
        uint32_t rec[3] = {r.offset, r.size, r.transformed ? 1u : 0u};
        const auto* p = reinterpret_cast<const unsigned char*>(rec);
        raw.insert(raw.end(), p, p + 12);
    }
    char* hex = convertInHex(raw.data(), static_cast<int>(raw.size()), length);
    if (!hex) KexError(4, "blobObject::getHexDir", "Conversion error in hexEncode");
    return hex;
}

// Replaces the directory and leaves the data file alone. The old records stay in place until the
// text has been decoded, so bad text changes nothing. The new sizes also set total_, and with it
// where the next append writes.
bool blobObject::setHexDir(const char* text, int length) {
    if (!open_ || readOnly_) return false;
    int n = 0;
    unsigned char* raw = convertFromHex(text, length, &n);
    if (!raw) return false;
    std::vector<Record> records;
    int64_t total = 0;
    for (int i = 0; i + 12 <= n; i += 12) {  // whole 12-byte groups only
        uint32_t rec[3];
        std::memcpy(rec, raw + i, 12);
        records.push_back({rec[0], rec[1], (rec[2] & 0xFF) != 0});
        total += rec[1];
    }
    std::free(raw);
    records_ = std::move(records);
    total_ = total;
    dirty_ = true;
    flush();
    return true;
}

char* blobObject::getHexBlob(int* length) {
    if (length) *length = -1;
    // Hex doubles the length: 0x3FFFFFFF bytes become 0x7FFFFFFE digits, which still fits an int.
    if (!open_ || total_ > 0x3FFFFFFF) {
        KexError(4, "blobObject::getHexBlob", "Read error in reading complete blob");
        return nullptr;
    }
    // Bytes are exported as stored, with transformed records still enciphered; data beyond total_
    // is left out.
    std::vector<unsigned char> bytes(static_cast<size_t>(total_));
    if (total_ > 0 && (std::fseek(dataFile_, 0, SEEK_SET) != 0 ||
                       std::fread(bytes.data(), 1, bytes.size(), dataFile_) != bytes.size())) {
        KexError(4, "blobObject::getHexBlob", "Read error in reading complete blob");
        return nullptr;
    }
    return convertInHex(bytes.data(), static_cast<int>(bytes.size()), length);
}

// Takes bytes in stored form, as getHexBlob returns them, and applies no transform. The records
// are kept as they are, so they must fit the new data or be replaced through setHexDir.
bool blobObject::setHexBlob(const char* text, int length) {
    if (!open_ || readOnly_) return false;
    int n = 0;
    unsigned char* bytes = convertFromHex(text, length, &n);
    if (!bytes) return false;
    // The new data file is written beside the old one and renamed over it.
    // It stays open as the blob's data file.
    AtomicFile temp(dataPath_.c_str(), AtomicFile::Perms::Fixed0644);
    if (!temp.file()) {
        KexError(4, "setHexBlob()", "File %s not created", dataPath_.c_str());
        std::free(bytes);
        return false;
    }
    const bool ok =
        n == 0 || std::fwrite(bytes, 1, static_cast<size_t>(n), temp.file()) == static_cast<size_t>(n);
    std::free(bytes);
    FILE* out = ok ? temp.commitKeepOpen() : nullptr;
    if (!out) {
        KexError(4, "blobObject::setHexBlob", "write error while writing blob.");
        return false;
    }
    // The old stream is closed only once the new file is in place, so a failed write or commit
    // leaves the blob working on its old data.
    std::fclose(dataFile_);
    dataFile_ = out;
    total_ = n;
    dirty_ = true;
    flush();
    return true;
}
