#pragma once
// Keys of entry names in blob archives and blob directories: Bob Jenkins'
// lookup2 hash (1996) of the name's bytes, which selects the bucket, and the
// MD5 digest of the same bytes, which decides equality.

#include "UtilsLib/MD5.h"

#include <cstddef>
#include <cstdint>

// lookup2's hash(k, length, initval): 12-byte blocks read little-endian,
// golden ratio 0x9e3779b9.
uint32_t lookup2Hash(const void* data, size_t length, uint32_t initval);

struct BlobNameKey {
    uint32_t hash = 0;
    MD5Digest digest;

    BlobNameKey() = default;
    // The key of a zero-terminated name (the terminator is not hashed).
    explicit BlobNameKey(const char* name);
    BlobNameKey(const void* name, size_t length);
};
