#pragma once
// Blob archive: many byte strings (entries) in one file, found by number or by
// name. Names are not stored, only their keys (lookup2 hash and MD5 digest).
// Entries may be stored gzip-compressed and enciphered. A path that holds a
// simple blob file with an XML directory instead of an archive is read
// through the same calls, read-only.
//
// Layout (little-endian): magic 0x07A0AB78, index offset (4), versions 5, 3, 3
// (2 each), flags (1, compression kind in bits 0-1), entry data, entry index.
// Files with the old magic 0x07A0AB73 are read in mode 0.
//
// Appending never touches the last written index: new entry data goes after
// it, the new index after the data, and only then does the header point to the
// new index. A crash between appending and closing leaves the archive as it
// was at its last writeIndex or close.

#include "UtilsLib/BlobCipher.h"
#include "UtilsLib/BlobNameKey.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class blobObject;
class directoryInterface;

struct BlobEntryInfo {
    uint32_t offset = 0;  // file offset of the entry's data
    int size = 0;
    bool enciphered = false;
};

// Records and name table of an archive. Entries are numbered from 1.
class BlobEntryIndex {
public:
    struct Record {
        uint32_t offset;
        int32_t size;
        bool enciphered;
        bool compressed;
    };

    std::vector<Record> records;

    bool hasNameTable() const { return !heads_.empty(); }
    int bucketCount() const { return static_cast<int>(heads_.size()); }
    void allocateNameTable(int buckets);
    // Appends a key to the end of its bucket's chain.
    void addName(const BlobNameKey& key, uint32_t entry);
    // Appends to the chain of an explicit bucket (reading a stored table).
    void addToBucket(uint32_t bucket, const unsigned char digest[16], uint32_t entry);
    // The entry number of the key, 0 when missing.
    uint32_t find(const BlobNameKey& key) const;
    // The name table as words: bucket count, chains of (entry, digest words), 0.
    std::vector<uint32_t> nameWords() const;
    void clear();

private:
    struct NameRecord {
        unsigned char digest[16];
        uint32_t entry;
        int32_t next;
    };
    std::vector<int32_t> heads_;
    std::vector<int32_t> tails_;
    std::vector<NameRecord> names_;
};

class BlobFile {
public:
    BlobFile();
    BlobFile(const char* path, int mode, int kind);
    ~BlobFile();
    BlobFile(const BlobFile&) = delete;
    BlobFile& operator=(const BlobFile&) = delete;

    // mode 0 read only, 1 read and write (created when missing), 2 write only.
    // kind (new archives): 0 never compress, 1 on request, 2 and 3 always.
    bool open(const char* path, int mode, int kind);
    bool close();
    bool isOpen() const { return fd_ >= 0 || directory_ != nullptr; }
    bool writeIndex();
    bool setNameTableSize(int buckets);

    bool writeEntry(const char* name, const void* data, int size, bool encipher, bool compress);
    bool writeFile(const char* path, bool encipher, bool compress);

    bool findEntryIndex(const char* name);
    bool findEntryIndex(const BlobNameKey& key);
    // Number of the named entry (0 when missing); with a null name the number
    // of entries (-1 when there is none).
    int entryNumber(const char* name);
    bool hasEntry(int n);
    bool findEntry(const char* name);
    bool selectEntry(int n);
    int read(void* buffer, int length);
    bool seek(int offset);
    int tell() const;
    int entrySize() const;
    bool closeEntry();
    // Reads a range of entry n (length 0: up to the end) into `buffer`, or into
    // a new buffer (to be released with free()) when buffer is null.
    void* readEntry(int n, BlobEntryInfo* info, int offset, int length, void* buffer);
    // Writes the selected entry whole to a file (replaced atomically).
    bool extractEntry(const char* path);

    int mode() const { return mode_; }
    int kind() const { return kind_; }
    bool isDirectoryBacked() const { return directory_ != nullptr; }

private:
    bool openDirectoryBacked(const std::string& path);
    bool readHeaderAndIndex();
    bool readCurrentIndex(uint64_t pos);
    bool readOldIndex(uint64_t pos);
    bool preadAll(void* buffer, size_t n, uint64_t offset) const;
    bool pwriteAll(const void* buffer, size_t n, uint64_t offset);
    bool writeDeflated(const unsigned char* bytes, size_t size, uint64_t offset, size_t limit, size_t& written);
    void closeFile();
    void deselect();

    int fd_ = -1;
    int mode_ = 0;
    int kind_ = 0;
    bool oldFormat_ = false;
    uint64_t fileSize_ = 0;
    uint32_t indexOffset_ = 15;  // index offset as stored in the header
    uint64_t dataEnd_ = 15;      // where the next entry goes
    bool dirty_ = false;         // entries added since the index was written
    BlobEntryIndex index_;

    int selected_ = 0;  // 0: nothing selected (directory-backed: -1)
    bool hasSelection_ = false;
    uint32_t selOffset_ = 0;
    int selSize_ = 0;
    bool selEnciphered_ = false;
    bool selCompressed_ = false;
    uint32_t selCompressedLength_ = 0;
    int position_ = 0;

    std::unique_ptr<BlobCipher> cipher_;
    const BlobCipher& cipher();

    blobObject* simple_ = nullptr;
    directoryInterface* directory_ = nullptr;
};
