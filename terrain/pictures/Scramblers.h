#pragma once
// The scramblers of enciphered and row-scrambled tiles. Keys, seeds and the
// start state come from the built-in key settings.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "terrain/pictures/PicImage.h"

// Symmetric XOR stream keyed by a password; `position` continues a stream.
void xorStreamScramble(uint8_t* bytes, size_t length, const std::string& password);

// The stream over all pixel bytes in memory order ("verschluesselt..." on
// standard output for the scrambling direction).
void scrambleImage(PicImage& picture, const std::string& password);
void unscrambleImage(PicImage& picture, const std::string& password);
// Rows taken from the last to the first; the stream runs on across rows.
void unscrambleImageBottomUp(PicImage& picture, const std::string& password);
// Puts back the rows of row-scrambled tiles (its own inverse).
void descrambleRows(PicImage& picture);

// Row order of ".pne" tiles: for block sizes n, n/2, ..., 1 a shuffle of each
// block, built once for the process.
class RowPermutation {
public:
    static void build(int tableSize, uint32_t seed);
    static void clear();
    static bool isBuilt();
    // Row j of a picture of h rows; j itself without a table.
    static int map(int h, int j);
};

// Builds the row permutation with the built-in seed and size 1024.
void buildTilePermutationTables();
