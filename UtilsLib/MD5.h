#pragma once
// MD5 message digest (RFC 1321). Entry names of blob archives and blob
// directories are keyed by it; request signatures use its lowercase hex form.

#include <cstddef>
#include <cstdint>
#include <istream>

class MD5Digest {
public:
    MD5Digest() { clear(); }

    void clear();
    // 32 lowercase hex characters, two per byte in byte order. The text is
    // cached until the digest changes.
    const char* hexDigest() const;
    // Sets the 16 bytes from 32 hex characters; false (digest unchanged) when
    // the text is shorter or holds other characters.
    bool fromHex(const char* text);

    const unsigned char* bytes() const { return bytes_; }
    void setBytes(const unsigned char* bytes);
    // The digest as four 32-bit words (bytes in their natural order).
    uint32_t word(int i) const;

    bool operator==(const MD5Digest& other) const;
    bool operator!=(const MD5Digest& other) const { return !(*this == other); }

private:
    unsigned char bytes_[16];
    mutable char hex_[33];
    mutable bool hexValid_ = false;
};

class MD5 {
public:
    MD5() { reset(); }
    explicit MD5(const char* text);
    MD5(const void* data, size_t length);
    explicit MD5(std::istream& in);
    ~MD5();

    void reset();
    void update(const char* text);
    void update(const void* data, size_t length);
    // Reads 1,024 bytes at a time until the stream reports end or failure.
    void update(std::istream& in);
    // Appends the message tail on the first call after input; later calls
    // return the stored digest again.
    const MD5Digest& finalize();
    // Lowercase hex form of the finalized digest.
    const char* hexDigest() { return finalize().hexDigest(); }
    const MD5Digest& digest() const { return digest_; }

private:
    void transform(const unsigned char block[64]);

    uint32_t state_[4];
    uint64_t bitCount_;
    unsigned char buffer_[64];
    bool pending_;
    MD5Digest digest_;
};
