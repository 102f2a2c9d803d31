#pragma once
// The cipher of enciphered archive entries and transformed records: AES-128 in
// counter mode, so any byte range of an entry can be deciphered on its own.
// Each entry or record has its own counter start (its nonce, for instance its
// file offset). The keys are settings ("Keys/BlobEntry", "Keys/BlobRecord",
// "Keys/BlobData" in LocalSettings) that default to values built into the
// program.

#include <cstddef>
#include <cstdint>
#include <vector>

class BlobCipher {
public:
    enum Use { Entry, Record, Data };
    explicit BlobCipher(Use use);

    // Enciphers or deciphers (the same operation) n bytes in place that start
    // at byte `position` of the stream with the given nonce.
    void apply(unsigned char* data, size_t n, uint64_t nonce, uint64_t position) const;
    bool positionable() const { return true; }

    static std::vector<unsigned char> defaultKey(Use use);

private:
    unsigned char key_[16];
};
