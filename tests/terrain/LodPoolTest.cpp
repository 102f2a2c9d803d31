// The pool the quadtree's nodes and the terrain tiles take their memory
// from: aligned slots that never overlap, the slot freed last handed out
// first, the blocks given back once every slot is free.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <vector>

#include "terrain/lod/MRTile.h"
#include "terrain/lod/Quad.h"
#include "terrain/lod/SlotPool.h"

namespace {

TEST(LodSlotPool, SlotsAreAlignedApartReusedAndTheBlocksGoBackWhenAllAreFree) {
    SlotPool pool(100);
    ASSERT_EQ(pool.slotSize(), 128u);  // whole cache lines
    // 512 slots of 128 bytes fill one block of 64 KiB: three blocks.
    std::vector<char*> slots;
    for (int i = 0; i < 1100; ++i) {
        char* s = static_cast<char*>(pool.allocate());
        std::memset(s, i & 0xff, 128);
        slots.push_back(s);
    }
    EXPECT_EQ(pool.liveCount(), 1100u);
    EXPECT_EQ(pool.blockCount(), 3u);
    for (size_t i = 0; i < slots.size(); ++i) {
        EXPECT_EQ(reinterpret_cast<std::uintptr_t>(slots[i]) % 64, 0u);
        EXPECT_EQ(slots[i][127], char(i & 0xff)) << "slot " << i << " was overwritten";
    }
    std::vector<char*> sorted = slots;
    std::sort(sorted.begin(), sorted.end());
    for (size_t i = 1; i < sorted.size(); ++i) EXPECT_GE(sorted[i] - sorted[i - 1], 128);

    pool.deallocate(slots[7]);
    pool.deallocate(slots[500]);
    EXPECT_EQ(pool.allocate(), slots[500]);
    EXPECT_EQ(pool.allocate(), slots[7]);
    EXPECT_EQ(pool.blockCount(), 3u);

    for (char* s : slots) pool.deallocate(s);
    EXPECT_EQ(pool.liveCount(), 0u);
    EXPECT_EQ(pool.blockCount(), 0u);
    // Empty again, it starts a new block.
    void* again = pool.allocate();
    EXPECT_EQ(pool.blockCount(), 1u);
    pool.deallocate(again);
}

TEST(LodSlotPool, NodesAndTilesTakeSlotsOfTheirPoolsAndGiveThemBack) {
    SlotPool& nodes = SlotPool::of<QuadNode>();
    SlotPool& tiles = SlotPool::of<OGLHeightfieldMRTile>();
    const size_t nodesBefore = nodes.liveCount(), tilesBefore = tiles.liveCount();

    auto* root = new QuadNode(Quad(BBox2D(P2D(0, 0), P2D(8, 8))), 0, nullptr);
    root->split();
    root->child(2)->split();
    EXPECT_EQ(nodes.liveCount(), nodesBefore + 9);
    EXPECT_EQ(reinterpret_cast<std::uintptr_t>(root->child(3)) % 64, 0u);
    std::unique_ptr<MRTile> tile = createMRTile(4);
    EXPECT_EQ(tiles.liveCount(), tilesBefore + 1);

    delete root;
    tile.reset();
    EXPECT_EQ(nodes.liveCount(), nodesBefore);
    EXPECT_EQ(tiles.liveCount(), tilesBefore);
}

}  // namespace
