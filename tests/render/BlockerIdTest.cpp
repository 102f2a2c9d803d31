// Redraw blocker and object ids.
#include <gtest/gtest.h>

#include <set>

#include "render/RenderBlocker.h"

namespace {

TEST(RenderBlocker, NestedBlocksReleaseOneByOne) {
    RenderBlocker& blocker = RenderBlocker::instance();
    EXPECT_EQ(&blocker, &RenderBlocker::instance());
    blocker.block();
    blocker.block();
    EXPECT_EQ(blocker.blockCount2D(), 2);
    blocker.release();
    EXPECT_TRUE(blocker.is2DBlocked());
    EXPECT_TRUE(blocker.is3DBlocked());
    blocker.release();
    EXPECT_FALSE(blocker.is2DBlocked());
    blocker.release();  // never below 0
    EXPECT_EQ(blocker.blockCount3D(), 0);
}

TEST(IdGenerator, IdLayout) {
    // 2^22 + 5 seconds, 999 ms, random 0x7FFF, mix 3.
    const std::int64_t seconds = (std::int64_t{1} << 22) + 5;
    const std::uint64_t id = IdGenerator::composeId(seconds, 999, 0x7FFF, 3);
    EXPECT_EQ(static_cast<std::uint32_t>(id), (5u << 10) | 999u);
    EXPECT_EQ(static_cast<std::uint32_t>(id >> 32), (1u | (0x7FFFu << 12)) ^ 3u);

    // One second apart with equal milliseconds: the low words differ by 1024.
    const std::uint64_t a = IdGenerator::composeId(1700000000, 250, 17, 0);
    const std::uint64_t b = IdGenerator::composeId(1700000001, 250, 17, 0);
    EXPECT_EQ(static_cast<std::uint32_t>(b) - static_cast<std::uint32_t>(a), 1024u);
    // Same moment and random value, other mix: the high words differ by the mix.
    const std::uint64_t c = IdGenerator::composeId(1700000000, 250, 17, 6);
    EXPECT_EQ(static_cast<std::uint32_t>(a >> 32) ^ static_cast<std::uint32_t>(c >> 32), 6u);
    EXPECT_EQ(static_cast<std::uint32_t>(a), static_cast<std::uint32_t>(c));
    // The random value stays within 15 bits.
    EXPECT_EQ(IdGenerator::composeId(0, 0, 0xFFFFF, 0) >> 32, 0x7FFFull << 12);

    std::set<std::uint64_t> ids;
    for (int i = 0; i < 100; ++i) ids.insert(IdGenerator::instance().newId(i % 4));
    EXPECT_GT(ids.size(), 90u);
}

}  // namespace
