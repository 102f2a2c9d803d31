#pragma once
// Name directories of simple blob files: an ".xml" file that names every
// record, and its cache, the hash dump (".xml" path + ".hashDump"), read
// instead of the XML whenever it is sound. Names are keyed by their lookup2
// hash (bucket) and MD5 digest (equality).
//
// Hash dump (32-bit fields, machine byte order; a byte-reversed magic marks a
// file of the other order): magic 211969, entry count, bucket count, then per
// entry: bucket, key1, key2, key3, indexInBlob, indexInTable, md5Key[4].

#include "geometry/core/HashTable.h"

#include <cstdint>
#include <string>

class MD5Digest;

struct blobHashEntry {
    uint32_t indexInTable = 0;  // lookup2 hash of the name
    int32_t indexInBlob = 0;    // record number in the simple blob file
    uint32_t md5Key[4] = {0, 0, 0, 0};
};

// lookup2 hash of the key's bytes with initial value 1.
uint32_t hashString(std::string key, bool verbose);

class blobHashTable : public HashTable {
public:
    explicit blobHashTable(int expectedSize);
    virtual ~blobHashTable();
    // The table owns its entries: no copies.
    blobHashTable(const blobHashTable&) = delete;
    blobHashTable& operator=(const blobHashTable&) = delete;

    // Record number of the name, -1 when missing.
    int lookup(const char* name) const;
    int lookup(uint32_t hash, const MD5Digest& digest) const;
    // Lookup of the tile name "a.b.n.tex" / "height" / "extra" (kind 0, 1, 2;
    // n as a 16-bit value); another kind gives 0.
    int lookupTile(int a, int b, unsigned n, int kind) const;
    // Enters an entry (owned by the table from now on) at the head of its bucket.
    void insertEntry(blobHashEntry* entry);
    // Empties the table (deleting its entries) with a new bucket count.
    void resetTable(int buckets);

    // Writes the dump to a temporary file beside `path` and renames it over
    // the target; false (no file left) when anything fails.
    bool dumpBinary(const char* path) const;
    // False for a missing, damaged or truncated dump; the table is then empty.
    bool readBinary(const char* path);
    void print() const;

private:
    void deleteEntries();
};

class directoryInterface {
public:
    directoryInterface();
    virtual ~directoryInterface();
    directoryInterface(const directoryInterface&) = delete;
    directoryInterface& operator=(const directoryInterface&) = delete;

    int findEntry(const char* name) const { return table_.lookup(name); }
    int findEntry(const struct BlobNameKey& key) const;
    void insert(blobHashEntry* entry) { table_.insertEntry(entry); }
    void setTableSize(int n);
    bool dumpBinary(const char* path) const { return table_.dumpBinary(path); }
    bool readBinary(const char* path);
    void print() const;

    blobHashTable& table() { return table_; }
    const blobHashTable& table() const { return table_; }
    const std::string& blobFileName() const { return blobFileName_; }
    void setBlobFileName(const std::string& name) { blobFileName_ = name; }

private:
    blobHashTable table_;
    std::string blobFileName_;
};

// Reads the ".xml" directory of a simple blob file: "directory" (first
// attribute: expected entry count), "file" (first attribute: blob file name)
// and "hash" elements (indexInTable, indexInBlob, "w0#w1#w2#w3") anywhere in
// the document.
class xmlDirectory {
public:
    explicit xmlDirectory(std::string xmlPath) : path_(std::move(xmlPath)) {}
    const std::string& path() const { return path_; }
    void setDirectory(directoryInterface* directory) { directory_ = directory; }
    directoryInterface* directory() const { return directory_; }
    // Fills the directory from the file; false when it cannot be read or is
    // not well-formed.
    bool parse();

private:
    std::string path_;
    directoryInterface* directory_ = nullptr;
};

// The directory of `handler`'s ".xml" file: from the hash dump when that reads
// soundly, else built from the XML and dumped. Null when neither works. The
// result belongs to the caller.
directoryInterface* loadBlobDirectory(xmlDirectory* handler);
