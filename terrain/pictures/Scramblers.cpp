/*
 * Applies XOR streams to picture bytes and keeps the shuffled row order used when reading permuted
 * tiles. The password scramblers share one Stream, which mixes password bytes with a running
 * state, so applying the same one twice restores the picture. descrambleRows uses the same byte
 * mixing but one value per chosen row. RowPermutation holds a process-wide table behind a
 * reader/writer lock; until it is built, map returns rows unchanged.
 */
#include "terrain/pictures/Scramblers.h"

#include <bit>
#include <cstdio>
#include <memory>
#include <mutex>
#include <shared_mutex>

#include "terrain/core/BuiltinKeys.h"

namespace {

constexpr uint32_t kStreamMultiplier = 0x41C64E6Du;

inline uint8_t streamByte(uint32_t state, uint8_t key) {
    return uint8_t(key ^ uint8_t(state) ^ uint8_t(state >> 8) ^ uint8_t(state >> 16));
}

// State and index carry on between calls, so bytes passed in pieces come out as if passed at once.
// The password is held by reference and must outlive the stream.
struct Stream {
    explicit Stream(const std::string& pw) : password(pw), state(terrain_keys::xorStreamStart()) {}
    void apply(uint8_t* bytes, size_t n) {
        const size_t len = password.size();
        for (size_t i = 0; i < n; ++i, ++index) {
            // An empty password counts as key byte 0, which also avoids a modulo by zero.
            const uint8_t key = len ? uint8_t(password[index % len]) : 0;
            bytes[i] ^= streamByte(state, key);
            state *= kStreamMultiplier;
        }
    }
    const std::string& password;
    uint32_t state;
    size_t index = 0;
};

}  // namespace

void xorStreamScramble(uint8_t* bytes, size_t length, const std::string& password) {
    Stream(password).apply(bytes, length);
}

void scrambleImage(PicImage& p, const std::string& password) {
    xorStreamScramble(p.pixels.data(), p.pixels.size(), password);
    std::printf("verschluesselt...\n");
}

void unscrambleImage(PicImage& p, const std::string& password) {
    xorStreamScramble(p.pixels.data(), p.pixels.size(), password);
}

void unscrambleImageBottomUp(PicImage& p, const std::string& password) {
    Stream s(password);
    for (int y = p.height - 1; y >= 0; --y) s.apply(p.row(y), p.rowBytes());
}

void descrambleRows(PicImage& p) {
    const std::vector<uint8_t> key = terrain_keys::rowDescramblerKey();
    if (key.size() < 31) return;
    uint32_t state = terrain_keys::xorStreamStart();
    // Rounded down to a multiple of 4: of a row of 10 bytes, the last 2 stay as they are.
    const size_t usable = p.rowBytes() & ~size_t(3);
    for (int r = 0; r < p.height;) {
        const uint8_t k = key[size_t(r) % 31];
        uint8_t x;
        // Draws until the byte has at least four bits set; the whole row is then XORed with it.
        do {
            x = streamByte(state, k);
            state *= kStreamMultiplier;
        } while (std::popcount(unsigned(x)) < 4);
        uint8_t* row = p.row(r);
        for (size_t i = 0; i < usable; ++i) row[i] ^= x;
        // The step depends only on key and row, so a second run meets the same rows. With k = 5
        // and r = 2 it is 1 + 7 % 8 = 8, leading to row 10.
        r += 1 + (k + r) % 8;
    }
}

// ------------------------------------------------------------ permutation

namespace {

std::shared_mutex gPermutationLock;
std::vector<uint16_t> gPermutation;  // block b at b .. 2b-1
int gTableSize = 0;

}  // namespace

void RowPermutation::build(int n, uint32_t seed) {
    // An unsuitable size leaves the former table in place. Powers of two are required for the
    // halving blocks, and the limit keeps entries within 16 bits.
    if (n < 1 || n > 32768 || !std::has_single_bit(unsigned(n))) return;
    std::vector<uint16_t> table(size_t(2) * n, 0);
    uint32_t rng = seed;  // the C runtime's generator, 15-bit results
    auto next = [&rng] {
        rng = rng * 214013u + 2531011u;
        return int((rng >> 16) & 0x7fff);
    };
    std::vector<int> work;
    for (int b = n; b >= 1; b /= 2) {
        work.resize(size_t(b));
        for (int i = 0; i < b; ++i) work[i] = i;
        for (int k = b - 1; k >= 0; --k) {
            // Lies in 0 .. k. The last unused entry then fills the gap, so no row is drawn twice.
            const int index = int(int64_t(next()) * k / 32767);
            table[size_t(b) + k] = uint16_t(work[index]);
            work[index] = work[k];
        }
    }
    // The table is finished before locking, so readers wait only for the swap.
    std::unique_lock lock(gPermutationLock);
    gPermutation = std::move(table);
    gTableSize = n;
}

void RowPermutation::clear() {
    std::unique_lock lock(gPermutationLock);
    gPermutation.clear();
    gTableSize = 0;
}

bool RowPermutation::isBuilt() {
    std::shared_lock lock(gPermutationLock);
    return gTableSize > 0;
}

int RowPermutation::map(int h, int j) {
    std::shared_lock lock(gPermutationLock);
    if (gTableSize == 0 || j < 0 || j >= h) return j;
    int start = 0;
    while (start < h) {
        const int remaining = h - start;
        // Takes the largest block that still fits. With table size 1024 and h = 1500, row 1100
        // falls in the 256 block starting at 1024 and maps to 1024 plus entry 76 of that block, so
        // it stays inside the picture.
        int b = gTableSize;
        while (b > remaining) b /= 2;
        if (j < start + b) return start + gPermutation[size_t(b) + (j - start)];
        start += b;
    }
    return j;
}

void buildTilePermutationTables() { RowPermutation::build(1024, terrain_keys::rowPermutationSeed()); }
