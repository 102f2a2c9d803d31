/*
 * Takes fixed 64-byte slots from a pool, fills and returns them, first on one thread and then
 * across several, and afterwards builds, clones and deletes mesh triangles. The pool is used
 * through static calls, so the tests share its state, and a test that runs to its end has handed
 * back the slots it took. Slots may therefore come from earlier tests, and no test relies on a
 * particular address except right after a release.
 */
#include "geometry/meshes/MeshElement.h"
#include "geometry/meshes/SlotPool.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <algorithm>
#include <cstring>
#include <set>
#include <thread>
#include <vector>

namespace {

using Pool = kex::SlotPool<64>;

TEST(SlotPool, SlotsAreDistinctAlignedAndReused)
{
    std::vector<void*> slots;
    // More than one chunk's worth, so the pool has to fetch a second chunk.
    const std::size_t count = kex::kPoolChunkSize / 64 + 100;
    for (std::size_t i = 0; i < count; ++i) {
        void* p = Pool::allocate();
        ASSERT_NE(p, nullptr);
        ASSERT_EQ(reinterpret_cast<std::uintptr_t>(p) % alignof(std::max_align_t), 0u);
        // The low byte of the index fills the whole slot. If two slots overlapped, the later fill
        // would change the last byte of the earlier one, which the loop below reads back.
        std::memset(p, int(i & 0xff), 64);
        slots.push_back(p);
    }
    EXPECT_EQ(std::set<void*>(slots.begin(), slots.end()).size(), count);
    for (std::size_t i = 0; i < count; ++i)
        EXPECT_EQ(static_cast<unsigned char*>(slots[i])[63], static_cast<unsigned char>(i & 0xff));

    // A freed slot is handed out again before any fresh memory.
    Pool::release(slots[7]);
    EXPECT_EQ(Pool::allocate(), slots[7]);
    for (void* p : slots) Pool::release(p);
}

TEST(SlotPool, SlotsMayBeFreedByAnotherThread)
{
    std::vector<void*> made(1000);
    std::thread maker([&] {
        for (auto& p : made) p = Pool::allocate();
    });
    // The join makes the addresses written by the maker visible here and to the next thread.
    maker.join();
    for (void* p : made) ASSERT_NE(p, nullptr);
    std::thread freer([&] {
        for (void* p : made) Pool::release(p);
        // Reuse within the freeing thread.
        void* again = Pool::allocate();
        EXPECT_TRUE(std::find(made.begin(), made.end(), again) != made.end());
        Pool::release(again);
    });
    freer.join();

    // Threads that build and drop triangles side by side keep them apart.
    auto work = [](int seed, bool* ok) {
        std::vector<MeshEl*> els;
        // Vertex 0 carries the thread's seed and vertex 1 the loop index, so memory shared by two
        // threads would show a foreign number.
        for (int i = 0; i < 5000; ++i) els.push_back(new MeshEl3(seed, i, i + 1));
        *ok = true;
        for (int i = 0; i < 5000; ++i) *ok = *ok && els[size_t(i)]->getVertex(1) == i
                                          && els[size_t(i)]->getVertex(0) == seed;
        for (MeshEl* e : els) delete e;
    };
    bool ok[4] = {};
    std::vector<std::thread> workers;
    // Each worker writes its own entry of ok, so no lock is needed.
    for (int t = 0; t < 4; ++t) workers.emplace_back(work, t, &ok[t]);
    for (auto& w : workers) w.join();
    for (bool b : ok) EXPECT_TRUE(b);
}

TEST(SlotPool, ClonedAndFreshTrianglesKeepTheirData)
{
    MeshEl3 proto(4, 5, 6);
    proto.label = 3;
    MeshEl* copy = proto.clone();
    MeshEl* fresh = proto.newElement();
    ASSERT_NE(copy, nullptr);
    ASSERT_NE(fresh, nullptr);
    EXPECT_EQ(copy->getVertex(2), 6);
    EXPECT_EQ(copy->label, 3);
    EXPECT_EQ(fresh->getVertex(0), 0);
    delete copy;
    delete fresh;
}

}  // namespace
