#include "UtilsLib/BlobGzip.h"

#include <cryptopp/gzip.h>

#include <cstring>

namespace {

// Sink that takes at most `capacity` bytes and throws on more.
class CappedSink : public CryptoPP::Bufferless<CryptoPP::Sink> {
public:
    CappedSink(unsigned char* out, size_t capacity) : out_(out), capacity_(capacity) {}
    size_t Put2(const CryptoPP::byte* in, size_t length, int, bool) override {
        if (length > capacity_ - used_) throw Overflow();
        if (length) std::memcpy(out_ + used_, in, length);
        used_ += length;
        return 0;
    }
    size_t used() const { return used_; }
    struct Overflow {};

private:
    unsigned char* out_;
    size_t capacity_;
    size_t used_ = 0;
};

}  // namespace

bool blobGzip(const unsigned char* data, size_t n, std::vector<unsigned char>& out) {
    try {
        std::string result;
        CryptoPP::Gzip gz(new CryptoPP::StringSink(result), 6, 15);
        gz.Put(data, n);
        gz.MessageEnd();
        out.assign(result.begin(), result.end());
        return true;
    } catch (...) {
        return false;
    }
}

bool blobGunzip(const unsigned char* data, size_t n, unsigned char* out, size_t expected) {
    auto* sink = new CappedSink(out, expected);
    try {
        CryptoPP::Gunzip gunzip(sink);
        gunzip.Put(data, n);
        gunzip.MessageEnd();
        return sink->used() == expected;
    } catch (...) {
        return false;
    }
}
