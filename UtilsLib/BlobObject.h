#pragma once
// Simple blob file: records (byte strings) back to back in a data file P,
// their offsets and sizes in a directory file P + ".blobDir". Records are
// numbered from 0 in the order appended. A record may be stored transformed
// by the record cipher. Records and the directory convert to and from hex.
//
// Directory: magic 211969, record count, records of 12 bytes (offset, size,
// transformed flag), in the machine's byte order; a directory whose magic
// reads byte-reversed comes from a machine of the other byte order: its
// fields are swapped on reading and each record's bytes are delivered in
// reverse order. Such a file is only read, never rewritten.

#include "geometry/core/C_Str.h"

#include <cstdint>
#include <cstdio>
#include <memory>
#include <vector>

// Where a record read came from: file offset and length.
struct BlobLocation {
    int64_t offset = 0;
    int length = 0;
};

class BlobCipher;

class blobObject {
public:
    blobObject();  // without files: for the record transform and hex conversions
    // Opens or creates the data file and its directory. A read-only object
    // opens both files for reading only and never writes.
    blobObject(const char* path, bool openFiles, bool readOnly = false);
    virtual ~blobObject();
    blobObject(const blobObject&) = delete;
    blobObject& operator=(const blobObject&) = delete;

    // Reads `length` bytes of record `index` from `offset` (length 0: the
    // whole record) into `buffer`, or into a new buffer (release with free())
    // when null. Null on failure.
    void* blobread(int index, BlobLocation* location, int offset, int length, void* buffer);
    int appendRecord(const void* data, int length, bool transform);
    int blobwrite(const char* path, bool transform);
    void flush();

    // Hex texts: two upper-case digits per byte, no terminator; released with
    // free(). Lengths come back through the pointer (-1 on failure).
    char* getHexDir(int* length);
    bool setHexDir(const char* text, int length);
    char* getHexBlob(int* length);
    bool setHexBlob(const char* text, int length);
    char* convertInHex(const void* data, int length, int* outLength);
    unsigned char* convertFromHex(const char* text, int length, int* outLength);

    // Record transform in place (its own inverse), keyed by the record's
    // offset in the data file.
    void transform(unsigned char* data, size_t n, uint64_t recordOffset, uint64_t position);

    // The data cipher for small values kept elsewhere (stored logins): a new
    // buffer of `size` bytes (release with free()) holding the data
    // enciphered, or deciphered again. It keeps the length; its key is the
    // setting "Keys/BlobData". Null for null data or a negative size.
    char* encryptData(const char* data, int size);
    char* decryptData(const char* data, int size);

    bool isOpen() const { return open_; }
    bool isReadOnly() const { return readOnly_; }
    bool isOtherByteOrder() const { return otherByteOrder_; }
    int recordCount() const { return static_cast<int>(records_.size()); }
    int64_t totalLength() const { return total_; }

private:
    struct Record {
        uint32_t offset;
        uint32_t size;
        bool transformed;
    };
    bool readDirectory();
    void closeFiles();
    bool writeDirectory(const char* where);

    C_Str dataPath_;
    C_Str dirPath_;
    bool otherByteOrder_ = false;
    bool open_ = false;
    bool readOnly_ = false;
    bool dirty_ = false;  // records appended or replaced since the last flush
    std::vector<Record> records_;
    FILE* dirFile_ = nullptr;
    FILE* dataFile_ = nullptr;
    int64_t total_ = 0;
    std::unique_ptr<BlobCipher> cipher_;      // key read on first use
    std::unique_ptr<BlobCipher> dataCipher_;  // likewise
};
