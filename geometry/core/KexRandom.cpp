/*
 * Steps one 32-bit state, wrapping modulo 2^32, and returns its bits 16 to 30; seed 1 gives 41
 * first.
 */
#include "geometry/core/KexRandom.h"

#include <cstdint>

namespace kex {
namespace {
std::uint32_t g_state = 1;
}

void srand(unsigned int seed) { g_state = seed; }

int rand() {
    g_state = g_state * 214013u + 2531011u;
    return static_cast<int>((g_state >> 16) & 0x7fffu);
}

double randomUnit() { return rand() / 32767.0; }

}  // namespace kex
