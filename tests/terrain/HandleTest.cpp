// Resource handles, handle tables, the error text and the memory budget.
#include <gtest/gtest.h>

#include <string>

#include "terrain/core/HandleManager.h"
#include "terrain/core/MemoryStatus.h"
#include "terrain/files/FileManager.h"

namespace {

// Drives CHandleManager with Probe, a dummy resource whose size and load state the tests set
// through the pointer create() returns, and compares the table's counters with it. A handle packs
// the slot index into the low 16 bits, a check byte above it and the table number into the top
// byte; the check byte tells the new handle of a reused slot from the old one. The remaining tests
// cover the error text, the shares of the memory budget and the power-of-two helpers.
struct tagTest {};
// The check counter is kept per tag, so the test that expects the first check value 1 needs a tag
// used nowhere else.
struct tagFirst {};
struct tagWrap {};
using TestHandle = CHandle<tagTest>;

// A resource with a settable size and load state.
class Probe : public CBaseResource {
public:
    // The creation data is null for success or points to a bool that decides the outcome.
    bool create(const void* d) override { return d == nullptr || *static_cast<const bool*>(d); }
    bool load() override {
        loaded = true;
        ++loads;
        return true;
    }
    void unload() override { loaded = false; }
    int64_t memorySize() const override { return loaded ? size : 0; }
    bool needsLoad() const override { return !loaded; }
    void release() override { ++releases; }
    // Starts loaded, so a get() right after create() does not load, and a load counted later is a
    // reload.
    bool loaded = true;
    int64_t size = 100;
    int loads = 0;
    int releases = 0;
};

using Table = CHandleManager<Probe, TestHandle>;
Table makeTable() {
    return Table([](const void*) { return std::make_unique<Probe>(); });
}

TEST(Handle, FirstHandleOfATagAndCheckByteWrap) {
    CHandleManager<Probe, CHandle<tagFirst>> table([](const void*) { return std::make_unique<Probe>(); });
    CHandle<tagFirst> h;
    ASSERT_NE(table.create(h, nullptr, 3), nullptr);
    // Check 1 in bits 16 to 23, table 3 in the top byte, index 0: 0x03010000.
    EXPECT_EQ(h.value(), 0x00010000u | (3u << 24));
    EXPECT_EQ(h.index(), 0u);

    CHandle<tagWrap> w;
    uint32_t last = 0;
    // The check byte runs from 1 to 255 and skips 0, which with index 0 and table 0 would give the
    // null handle.
    for (int i = 0; i < 256; ++i) {
        w.init(0, 0);
        ASSERT_NE(w.check(), 0u);
        last = w.check();
    }
    EXPECT_EQ(last, 1u);  // 255 handles, then 1 again
}

TEST(Handle, FreedSlotIsReusedAndOldHandleRejected) {
    Table table = makeTable();
    TestHandle a, b;
    table.create(a, nullptr, 0);
    table.destroyHandle(a);
    EXPECT_EQ(table.get(a), nullptr);
    ASSERT_NE(table.create(b, nullptr, 0), nullptr);
    EXPECT_EQ(b.index(), a.index());
    EXPECT_NE(b.check(), a.check());
    EXPECT_EQ(table.get(a), nullptr);
    EXPECT_EQ(table.peek(a), nullptr);
    EXPECT_NE(table.get(b), nullptr);
    EXPECT_EQ(table.get(TestHandle(0)), nullptr);
    EXPECT_EQ(table.get(TestHandle(0x00010000u | 77u)), nullptr);  // index out of range
}

TEST(Handle, LockedResourceSurvivesDestroyUntilUnlocked) {
    Table table = makeTable();
    TestHandle h;
    Probe* p = table.create(h, nullptr, 0);
    table.lock(h);
    table.lock(h);
    table.destroyHandle(h);
    EXPECT_EQ(table.get(h), p);
    EXPECT_EQ(table.unlock(h), 1u);
    EXPECT_EQ(table.unlock(h), 0u);
    EXPECT_EQ(table.unlock(h), 0u);  // stays at 0
    table.destroyHandle(h);
    EXPECT_EQ(table.get(h), nullptr);
    // Two destroyHandle calls but one release: the call made under the locks released nothing.
    EXPECT_EQ(p->releases, 1);
}

TEST(Handle, CreateFailureMovesTheErrorAndFreesTheSlot) {
    Table table = makeTable();
    TestHandle h;
    bool ok = false;
    EXPECT_EQ(table.create(h, &ok, 0), nullptr);
    EXPECT_TRUE(h.isNull());
    EXPECT_EQ(table.freeCount(), 1u);
    Table none([](const void*) { return std::unique_ptr<Probe>(); });
    EXPECT_EQ(none.create(h, nullptr, 0), nullptr);
    EXPECT_EQ(none.getLastError(), "unsupported type");
}

TEST(Handle, UnloadUnusedAgesAndHonoursOwnerKey) {
    Table table = makeTable();
    TestHandle a, b;
    Probe* pa = table.create(a, nullptr, 0);
    Probe* pb = table.create(b, nullptr, 0);
    // Calls given key 0 still age pb but do not unload it.
    pb->ownerKey = 5;
    EXPECT_EQ(table.memoryInUse, 200);
    table.unloadUnused(1, 0);  // ages 0 -> 1, nothing unloaded
    EXPECT_TRUE(pa->loaded);
    table.unloadUnused(1, 0);
    // pa entered the second call with age 1, the limit passed, so it goes and memoryInUse falls
    // from 200 to 100.
    EXPECT_FALSE(pa->loaded);
    EXPECT_TRUE(pb->loaded);
    EXPECT_EQ(pb->age, 2u);
    EXPECT_EQ(table.unloadCount, 1);
    EXPECT_EQ(table.unloadedBytes, 100);
    EXPECT_EQ(table.memoryInUse, 100);
    ASSERT_EQ(table.get(a), pa);  // loads again
    EXPECT_TRUE(pa->loaded);
    EXPECT_EQ(table.loadCount, 1);
    EXPECT_EQ(table.memoryInUse, 200);
}

TEST(Handle, UpdateMemoryReaccountsAResizedResource) {
    Table table = makeTable();
    TestHandle h;
    Probe* p = table.create(h, nullptr, 0);
    p->size = 250;
    // The caller hands in the old size, as the resource now reports only its new one: 100 - 100 +
    // 250 = 250.
    table.updateMemory(h, 100);
    EXPECT_EQ(table.memoryInUse, 250);
    table.unloadAll();
    EXPECT_EQ(table.memoryInUse, 0);
    EXPECT_EQ(table.unloadedBytes, 250);
}

TEST(BaseObject, ErrorTextIsReadOnceAndCut) {
    CBaseObject o;
    EXPECT_EQ(o.getLastError(), "no error");
    o.setError("%s", std::string(300, 'x').c_str());
    EXPECT_EQ(o.getLastError(), std::string(255, 'x'));
    EXPECT_EQ(o.getLastError(), "no error");
    o.setError("value %.1f", 2.5);
    EXPECT_EQ(o.getLastError(), "value 2.5");  // C locale whatever the program's
}

int64_t gTextureLimit = -1;

TEST(MemoryBudget, TablesGetTheirShares) {
    setTextureLimitHandler([](int64_t bytes) { gTextureLimit = bytes; });
    setTextureMemoryBudget(1000);
    setTextureLimitHandler(nullptr);
    EXPECT_EQ(gTextureLimit, 700);
    // A budget given before the texture manager is made reaches it then.
    setTextureMemoryBudget(2000);
    // No handler is installed, so the new budget is only remembered and the old 700 stands.
    EXPECT_EQ(gTextureLimit, 700);
    setTextureLimitHandler([](int64_t bytes) { gTextureLimit = bytes; });
    setTextureLimitHandler(nullptr);
    // Installing a handler delivers the remembered budget: 70 % of 2000.
    EXPECT_EQ(gTextureLimit, 1400);
    setTextureMemoryBudget(0);  // no texture limit for the tests after this one
    CFileManager* fm = CFileManager::instance();
    // 11744051 and 1677721 are 70 % and 10 % of 16777216 with the fraction dropped, so the four
    // tables together share the whole.
    EXPECT_EQ(fm->images().memoryLimit, 11744051);
    EXPECT_EQ(fm->pyramids().memoryLimit, 1677721);
    EXPECT_EQ(fm->configs().memoryLimit, 1677721);
    EXPECT_EQ(fm->tiles().memoryLimit, 1677721);
}

TEST(MemoryStatus, PowersOfTwoAndMachineFigures) {
    // Zero counts as a power of two here, and nextPowerOfTwo and log2Floor answer 0 for it instead
    // of failing.
    EXPECT_TRUE(isPowerOfTwo(0));
    EXPECT_FALSE(isPowerOfTwo(6));
    EXPECT_EQ(nextPowerOfTwo(0), 0u);
    EXPECT_EQ(nextPowerOfTwo(5), 8u);
    EXPECT_EQ(nextPowerOfTwo(8), 8u);
    EXPECT_EQ(prevPowerOfTwo(5), 4u);
    EXPECT_EQ(log2Floor(1), 0u);
    EXPECT_EQ(log2Floor(0), 0u);
    EXPECT_EQ(log2Floor(1023), 9u);
    EXPECT_EQ(log2Ceil(5), 3u);
    EXPECT_EQ(nextPowerOfTwo64((uint64_t(1) << 40) + 1), uint64_t(1) << 41);
    EXPECT_EQ(log2Floor64(uint64_t(1) << 40), 40u);
    EXPECT_GT(getTotalPhysicalMemory(), uint64_t(1) << 26);
    EXPECT_LE(getAvailablePhysicalMemory(), getTotalPhysicalMemory());
    EXPECT_LE(getMemoryLoad(), 100u);
    EXPECT_GE(getTotalPageFile(), getTotalPhysicalMemory());
    EXPECT_GT(getAvailableVirtualMemory(), 0u);
}

}  // namespace
