#pragma once
// The kit's private random generator: a linear congruential generator with
// 15-bit results (0..32767), seeded like the C runtime's srand/rand. The
// reproducible orders of the triangulation (insertion order, random start of
// point location) and the random plane axes build indices from this range.

namespace kex {

constexpr int RAND_MAXIMUM = 32767;

void srand(unsigned int seed);
int rand();                 // 0 .. 32767
double randomUnit();        // rand() / 32767, in [0, 1]

}  // namespace kex
