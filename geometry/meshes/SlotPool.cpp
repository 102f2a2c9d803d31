/*
 * Obtains the large memory chunks that slots are cut from and keeps the free lists that threads
 * pass to each other. The byte counter is a relaxed atomic because it orders no other memory,
 * while one mutex guards the free lists of all slot sizes.
 */
#include "geometry/meshes/SlotPool.h"

#include <atomic>
#include <cstdint>
#include <mutex>

#if defined(__linux__)
#include <sys/mman.h>
#endif

namespace kex {

namespace {
std::atomic<std::size_t> chunkBytes{0};

std::mutex& sharedLock()
{
    static std::mutex m;
    return m;
}
}  // namespace

std::size_t poolChunkBytes()
{
    return chunkBytes.load(std::memory_order_relaxed);
}

void* acquirePoolChunk()
{
    // Counted before the request, so each failure path has to subtract the chunk again.
    chunkBytes.fetch_add(kPoolChunkSize, std::memory_order_relaxed);
#if defined(__linux__)
    // Map twice the size and cut it to an aligned chunk, so the kernel can
    // back it with one huge page.
    const std::size_t span = 2 * kPoolChunkSize;
    void* raw = mmap(nullptr, span, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (raw == MAP_FAILED) {
        chunkBytes.fetch_sub(kPoolChunkSize, std::memory_order_relaxed);
        return nullptr;
    }
    const auto start = reinterpret_cast<std::uintptr_t>(raw);
    // Rounds up to the next multiple of 2 MiB: a start of 0x300000 gives 0x400000, and the two
    // munmap calls drop 1 MiB in front and 1 MiB behind.
    const std::uintptr_t aligned = (start + kPoolChunkSize - 1) & ~(std::uintptr_t(kPoolChunkSize) - 1);
    if (aligned > start) munmap(raw, aligned - start);
    const std::uintptr_t end = start + span;
    if (end > aligned + kPoolChunkSize)
        munmap(reinterpret_cast<void*>(aligned + kPoolChunkSize), end - aligned - kPoolChunkSize);
#ifdef MADV_HUGEPAGE
    madvise(reinterpret_cast<void*>(aligned), kPoolChunkSize, MADV_HUGEPAGE);
#endif
    return reinterpret_cast<void*>(aligned);
#else
    void* chunk = ::operator new(kPoolChunkSize, std::align_val_t(alignof(std::max_align_t)), std::nothrow);
    if (!chunk) chunkBytes.fetch_sub(kPoolChunkSize, std::memory_order_relaxed);
    return chunk;
#endif
}

void PoolShared::put(void* head, void* tail)
{
    // The chain must already be linked from head to tail, since just the tail's first word is
    // rewritten here.
    std::lock_guard<std::mutex> lock(sharedLock());
    *static_cast<void**>(tail) = freeList;
    freeList = head;
}

void* PoolShared::takeAll()
{
    std::lock_guard<std::mutex> lock(sharedLock());
    void* list = freeList;
    freeList = nullptr;
    return list;
}

}  // namespace kex
