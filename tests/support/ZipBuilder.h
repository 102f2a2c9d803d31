#pragma once
// ZIP archives built byte by byte for tests (zlib for deflate and CRC, the
// headers by hand), independent of the project's ZIP code: good archives,
// archives with odd names, and hostile ones (an entry inflating far beyond
// what its compressed size suggests).

#include <zlib.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

namespace test {

struct ZipItem {
    std::string name;
    std::string compressed;  // the entry's bytes as stored
    int method = 8;          // 0 stored, 8 deflate
    std::uint32_t crc = 0;
    std::uint32_t size = 0;  // uncompressed size written to the headers
    std::uint16_t flags = 0;
};

// Raw deflate (no zlib header) of the bytes.
inline std::string deflateRaw(const std::string& data) {
    z_stream z{};
    deflateInit2(&z, Z_DEFAULT_COMPRESSION, Z_DEFLATED, -MAX_WBITS, 8, Z_DEFAULT_STRATEGY);
    std::string out(deflateBound(&z, static_cast<uLong>(data.size())) + 16, '\0');
    z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data.data()));
    z.avail_in = static_cast<uInt>(data.size());
    z.next_out = reinterpret_cast<Bytef*>(out.data());
    z.avail_out = static_cast<uInt>(out.size());
    deflate(&z, Z_FINISH);
    out.resize(z.total_out);
    deflateEnd(&z);
    return out;
}

inline std::uint32_t crcOf(const std::string& data) {
    return static_cast<std::uint32_t>(
        crc32(0, reinterpret_cast<const Bytef*>(data.data()), static_cast<uInt>(data.size())));
}

inline ZipItem deflatedItem(const std::string& name, const std::string& data) {
    return ZipItem{name, deflateRaw(data), 8, crcOf(data), static_cast<std::uint32_t>(data.size())};
}

inline ZipItem storedItem(const std::string& name, const std::string& data) {
    return ZipItem{name, data, 0, crcOf(data), static_cast<std::uint32_t>(data.size())};
}

// An entry of `n` zero bytes, deflated in pieces so that the plain bytes
// never exist in memory: a few hundred kilobytes that inflate to `n`.
inline ZipItem zeroBomb(const std::string& name, std::uint32_t n) {
    z_stream z{};
    deflateInit2(&z, 9, Z_DEFLATED, -MAX_WBITS, 9, Z_DEFAULT_STRATEGY);
    const std::string zeros(1 << 20, '\0');
    std::string out;
    char buf[1 << 16];
    std::uint32_t left = n;
    uLong crc = crc32(0, nullptr, 0);
    do {
        const auto piece =
            static_cast<uInt>(std::min<std::uint32_t>(left, static_cast<std::uint32_t>(zeros.size())));
        left -= piece;
        crc = crc32(crc, reinterpret_cast<const Bytef*>(zeros.data()), piece);
        z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(zeros.data()));
        z.avail_in = piece;
        const int flush = left == 0 ? Z_FINISH : Z_NO_FLUSH;
        do {
            z.next_out = reinterpret_cast<Bytef*>(buf);
            z.avail_out = sizeof buf;
            deflate(&z, flush);
            out.append(buf, sizeof buf - z.avail_out);
        } while (z.avail_out == 0);
    } while (left > 0);
    deflateEnd(&z);
    return ZipItem{name, out, 8, static_cast<std::uint32_t>(crc), n};
}

namespace zipdetail {
inline void put16(std::string& s, unsigned v) {
    s += static_cast<char>(v & 0xff);
    s += static_cast<char>((v >> 8) & 0xff);
}
inline void put32(std::string& s, std::uint32_t v) {
    put16(s, v & 0xffff);
    put16(s, v >> 16);
}

// The fields local and central headers share, from "version needed" to the
// name length.
inline void putCommonFields(std::string& s, const ZipItem& it) {
    const unsigned dosTime = 12u << 11, dosDate = ((2020u - 1980u) << 9) | (1u << 5) | 1u;
    put16(s, 20);
    put16(s, it.flags);
    put16(s, static_cast<unsigned>(it.method));
    put16(s, dosTime);
    put16(s, dosDate);
    put32(s, it.crc);
    put32(s, static_cast<std::uint32_t>(it.compressed.size()));
    put32(s, it.size);
    put16(s, static_cast<unsigned>(it.name.size()));
    put16(s, 0);  // extra field length
}
}  // namespace zipdetail

// The archive of the items in order (DOS time 2020-01-01 12:00:00).
inline std::string buildZip(const std::vector<ZipItem>& items) {
    using namespace zipdetail;
    std::string out, central;
    for (const ZipItem& it : items) {
        const auto offset = static_cast<std::uint32_t>(out.size());
        put32(out, 0x04034b50);
        putCommonFields(out, it);
        out += it.name;
        out += it.compressed;

        put32(central, 0x02014b50);
        put16(central, 20);  // made by
        putCommonFields(central, it);
        put16(central, 0);  // comment length
        put16(central, 0);  // disk
        put16(central, 0);  // internal attributes
        put32(central, 0);  // external attributes
        put32(central, offset);
        central += it.name;
    }
    const auto cdOffset = static_cast<std::uint32_t>(out.size());
    out += central;
    put32(out, 0x06054b50);
    put16(out, 0);
    put16(out, 0);
    put16(out, static_cast<unsigned>(items.size()));
    put16(out, static_cast<unsigned>(items.size()));
    put32(out, static_cast<std::uint32_t>(central.size()));
    put32(out, cdOffset);
    put16(out, 0);
    return out;
}

}  // namespace test
