#pragma once
// The built-in passwords, stream states, keys and seeds of the stored data
// formats. Each is a cipher-key setting (LocalSettings::cipherKey) with a
// default of this program's own; the values are never printed.

#include <cstdint>
#include <string>
#include <vector>

namespace terrain_keys {

// Password of tiles enciphered by "[FILE ENCRYPTED]" in texture pyramid
// descriptions and the height model's descriptor (8 upper-case letters).
std::string pyramidPassword();
// The file manager's description resource's own built-in password.
std::string descriptionPassword();
// Start state of the XOR stream of enciphered tiles.
uint32_t xorStreamStart();
// The 31-character key of the row descrambler.
std::vector<uint8_t> rowDescramblerKey();
// Seed of the row permutation of ".pne" tiles.
uint32_t rowPermutationSeed();
// Key (20 bytes) and initialisation vector (4 bytes) of the float-grid cipher.
std::vector<uint8_t> floatGridKey();
std::vector<uint8_t> floatGridIv();

}  // namespace terrain_keys
