#pragma once
// RenderBlocker: lets long operations (creating many objects, exporting map
// cut-outs) stop the 2D and 3D views from repainting while they work. Blocks
// nest: a view paints again when every block has been released.
// IdGenerator: the 64-bit ids of geo objects, made from the current time in
// milliseconds, a 15-bit random value and a mix value (the object's type).

#include <cstdint>
#include <random>

class RenderBlocker {
public:
    static RenderBlocker& instance();

    // Blocks both views once more.
    void block();
    // Releases one block of each view (counts never go below 0).
    void release();
    int blockCount2D() const { return count2D_; }
    int blockCount3D() const { return count3D_; }
    bool is2DBlocked() const { return count2D_ > 0; }
    bool is3DBlocked() const { return count3D_ > 0; }

private:
    RenderBlocker() = default;
    int count2D_ = 0;
    int count3D_ = 0;
};

class IdGenerator {
public:
    static IdGenerator& instance();

    // low word: (seconds << 10) | milliseconds; high word: ((seconds >> 22)
    // | (random << 12)) ^ mix.
    std::uint64_t newId(int mix);
    static std::uint64_t composeId(std::int64_t seconds, int milliseconds, int random15, int mix);

private:
    IdGenerator();
    std::minstd_rand random_;
};
