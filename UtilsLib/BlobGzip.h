#pragma once
// gzip streams of blob archive entries and name tables: written through
// Crypto++, inflated through zlib.

#include <cstddef>
#include <vector>

// gzip stream (deflate level 6, window 2^15, no name, no time stamp).
bool blobGzip(const unsigned char* data, size_t n, std::vector<unsigned char>& out);

// Inflates a gzip stream into exactly `expected` bytes at `out`. False for a
// damaged stream, a checksum mismatch, or output of any other length; output
// beyond `expected` is never produced.
bool blobGunzip(const unsigned char* data, size_t n, unsigned char* out, size_t expected);

// Most bytes that `n` bytes of deflate data can inflate to.
inline size_t blobMaxInflated(size_t n) { return n * 1032 + 1024; }
