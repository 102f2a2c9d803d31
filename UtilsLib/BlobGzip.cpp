#include "UtilsLib/BlobGzip.h"

#include <cryptopp/gzip.h>

#include <zlib.h>

#include <cstdint>
#include <cstring>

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
    // Inflation runs on every tile read, so it uses zlib's inflater directly
    // (same RFC 1952 stream, checksum and length checked); the output never
    // grows beyond `expected`.
    if (n > UINT32_MAX || expected > UINT32_MAX) return false;
    z_stream z{};
    if (inflateInit2(&z, 16 + MAX_WBITS) != Z_OK) return false;
    unsigned char dummy = 0;
    z.next_in = const_cast<unsigned char*>(data);
    z.avail_in = static_cast<uInt>(n);
    z.next_out = expected ? out : &dummy;
    z.avail_out = static_cast<uInt>(expected);
    int rc = inflate(&z, Z_FINISH);
    bool ok = rc == Z_STREAM_END && z.total_out == expected;
    inflateEnd(&z);
    return ok;
}
