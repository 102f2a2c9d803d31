/*
 * Turns an entry name into a hash and an MD5 digest computed over the same bytes, so both parts of
 * a key always describe one input. The hash folds twelve bytes at a time into three 32-bit words
 * and mixes the remaining tail with the full length. Key construction uses a fixed start value,
 * since a changed one would no longer match stored tables.
 */
#include "UtilsLib/BlobNameKey.h"

#include <cstring>

// Updates its three arguments in place and evaluates them repeatedly, so pass plain uint32_t
// variables; the subtractions rely on unsigned wraparound.
#define LOOKUP2_MIX(a, b, c) \
    {                        \
        a -= b;              \
        a -= c;              \
        a ^= (c >> 13);      \
        b -= c;              \
        b -= a;              \
        b ^= (a << 8);       \
        c -= a;              \
        c -= b;              \
        c ^= (b >> 13);      \
        a -= b;              \
        a -= c;              \
        a ^= (c >> 12);      \
        b -= c;              \
        b -= a;              \
        b ^= (a << 16);      \
        c -= a;              \
        c -= b;              \
        c ^= (b >> 5);       \
        a -= b;              \
        a -= c;              \
        a ^= (c >> 3);       \
        b -= c;              \
        b -= a;              \
        b ^= (a << 10);      \
        c -= a;              \
        c -= b;              \
        c ^= (b >> 15);      \
    }

uint32_t lookup2Hash(const void* data, size_t length, uint32_t initval) {
    const unsigned char* k = static_cast<const unsigned char*>(data);
    uint32_t a = 0x9e3779b9;
    uint32_t b = 0x9e3779b9;
    uint32_t c = initval;
    size_t len = length;
    while (len >= 12) {
        a += k[0] + (uint32_t(k[1]) << 8) + (uint32_t(k[2]) << 16) + (uint32_t(k[3]) << 24);
        b += k[4] + (uint32_t(k[5]) << 8) + (uint32_t(k[6]) << 16) + (uint32_t(k[7]) << 24);
        c += k[8] + (uint32_t(k[9]) << 8) + (uint32_t(k[10]) << 16) + (uint32_t(k[11]) << 24);
        LOOKUP2_MIX(a, b, c);
        k += 12;
        len -= 12;
    }
    // The low byte of c is reserved for the length, which is why tail bytes 8 to 10 start at bit
    // 8. A 14-byte name runs one block, adds 14 here, then puts its last two bytes into a.
    c += static_cast<uint32_t>(length);
    switch (len) {  // every case falls through
    case 11: c += uint32_t(k[10]) << 24; [[fallthrough]];
    case 10: c += uint32_t(k[9]) << 16; [[fallthrough]];
    case 9: c += uint32_t(k[8]) << 8; [[fallthrough]];
    case 8: b += uint32_t(k[7]) << 24; [[fallthrough]];
    case 7: b += uint32_t(k[6]) << 16; [[fallthrough]];
    case 6: b += uint32_t(k[5]) << 8; [[fallthrough]];
    case 5: b += k[4]; [[fallthrough]];
    case 4: a += uint32_t(k[3]) << 24; [[fallthrough]];
    case 3: a += uint32_t(k[2]) << 16; [[fallthrough]];
    case 2: a += uint32_t(k[1]) << 8; [[fallthrough]];
    case 1: a += k[0]; break;
    default: break;
    }
    LOOKUP2_MIX(a, b, c);
    return c;
}

BlobNameKey::BlobNameKey(const char* name) : BlobNameKey(name, name ? std::strlen(name) : 0) {}

BlobNameKey::BlobNameKey(const void* name, size_t length) {
    static const char empty = 0;
    // A null name gets the key of the empty name; it is valid only with length 0.
    if (!name) name = &empty;
    hash = lookup2Hash(name, length, 1);
    MD5 md5(name, length);
    digest = md5.finalize();
}
