// Fixed-size slot allocator for the mesh elements.
//
// Triangulations create and drop millions of equal-sized elements; taking
// them from large chunks (huge pages where the system offers them) keeps
// neighbouring elements close in memory and saves the heap's per-block
// header. Each thread keeps its own free slots (in a few chains taken in
// turn, see Cache) and bump region, so elements of objects living in
// different threads never contend for a lock; a slot freed in another
// thread than the one that made it simply joins that thread's free slots.
// Chunks live as long as the process: freed slots are kept for reuse rather
// than given back to the system.
#pragma once

#include <cstddef>
#include <new>

// Sanitizer builds give the pooled objects (mesh elements, quadtree nodes)
// the plain heap so misuse stays visible.
#if defined(__SANITIZE_ADDRESS__)
#define GLIDORA_PLAIN_ELEMENTS 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define GLIDORA_PLAIN_ELEMENTS 1
#endif
#endif

namespace kex {

// One chunk of raw memory for the pools (2 MiB, aligned to its size), null
// when the system has none left. Chunks are never released.
void* acquirePoolChunk();
// Bytes taken from the system for chunks so far (all threads).
std::size_t poolChunkBytes();
constexpr std::size_t kPoolChunkSize = std::size_t(1) << 21;

// Free list hand-over between threads, one per slot size (under a lock; used
// only when a thread ends or runs dry).
struct PoolShared {
    void* freeList = nullptr;
    void put(void* head, void* tail);  // splices the list head..tail
    void* takeAll();                   // the whole list, null when empty
};

template <std::size_t SlotSize>
class SlotPool {
    static_assert(SlotSize >= sizeof(void*) && SlotSize % alignof(std::max_align_t) == 0,
                  "slots hold a pointer and keep the heap's alignment");

public:
    static void* allocate() noexcept
    {
        if (gone()) return allocateShared();
        Cache& c = cache();
        if (void* p = c.take()) return p;
        if (c.bump == c.bumpEnd) {
            if (!c.refill()) return nullptr;
            if (void* p = c.take()) return p;
        }
        void* p = c.bump;
        c.bump += SlotSize;
        return p;
    }

    static void release(void* p) noexcept
    {
        if (!p) return;
        if (gone()) {
            shared().put(p, p);
            return;
        }
        cache().give(p);
    }

private:
    // A thread's free slots are kept in a few chains, filled and taken in
    // turn: a slot's successor in its chain is fetched when the slot is
    // handed out, so that a run of allocations (a mesh built from the slots
    // another one left) waits for memory once per chain rather than once
    // per slot.
    static constexpr unsigned kChains = 8;

    struct Cache {
        void* freeList[kChains] = {};
        unsigned takeAt = 0;
        unsigned giveAt = 0;
        char* bump = nullptr;
        char* bumpEnd = nullptr;

        void* take() noexcept
        {
            for (unsigned i = 0; i < kChains; ++i) {
                void*& head = freeList[takeAt++ % kChains];
                if (void* p = head) {
                    void* next = *static_cast<void**>(p);
                    head = next;
                    if (next) __builtin_prefetch(next);
                    return p;
                }
            }
            return nullptr;
        }

        void give(void* p) noexcept
        {
            void*& head = freeList[giveAt++ % kChains];
            *static_cast<void**>(p) = head;
            head = p;
        }

        // Called with every chain empty.
        bool refill() noexcept
        {
            if ((freeList[0] = shared().takeAll())) return true;
            auto* chunk = static_cast<char*>(acquirePoolChunk());
            if (!chunk) return false;
            bump = chunk;
            bumpEnd = chunk + kPoolChunkSize / SlotSize * SlotSize;
            return true;
        }

        // A thread that ends hands its free slots and its unused bump region
        // to the next thread that runs dry.
        ~Cache()
        {
            while (bump != bumpEnd) {
                give(bump);
                bump += SlotSize;
            }
            gone() = true;
            void* first = nullptr;
            void* last = nullptr;
            for (void*& head : freeList) {
                if (!head) continue;
                void* tail = head;
                while (void* next = *static_cast<void**>(tail)) tail = next;
                if (last)
                    *static_cast<void**>(last) = head;
                else
                    first = head;
                last = tail;
                head = nullptr;
            }
            if (first) shared().put(first, last);
            gone() = true;
        }
    };

    // Set once this thread's cache has ended (elements freed by destructors
    // of static objects then go straight to the shared list).
    static bool& gone() noexcept
    {
        thread_local bool ended = false;
        return ended;
    }
    static void* allocateShared() noexcept
    {
        void* list = shared().takeAll();
        if (!list) {
            auto* chunk = static_cast<char*>(acquirePoolChunk());
            if (!chunk) return nullptr;
            for (std::size_t off = SlotSize; off + SlotSize <= kPoolChunkSize; off += SlotSize) {
                *reinterpret_cast<void**>(chunk + off) = list;
                list = chunk + off;
            }
            if (list) {
                void* tail = list;
                while (void* next = *static_cast<void**>(tail)) tail = next;
                shared().put(list, tail);
            }
            return chunk;
        }
        void* rest = *static_cast<void**>(list);
        if (rest) {
            void* tail = rest;
            while (void* next = *static_cast<void**>(tail)) tail = next;
            shared().put(rest, tail);
        }
        return list;
    }

    static Cache& cache() noexcept
    {
        thread_local Cache c;
        return c;
    }
    static PoolShared& shared() noexcept
    {
        static PoolShared s;
        return s;
    }
};

}  // namespace kex

// A class's own operator new and delete through the slot pool of its size in
// whole cache lines, so that its objects begin on a line (the chunks are
// aligned to their size): for objects a walk visits many of, with what it
// reads in their first lines. Objects of a larger derived type take the
// general heap; sanitizer builds keep the plain heap for all.
#ifdef GLIDORA_PLAIN_ELEMENTS
#define KEX_SLOT_POOL_ALLOCATION(T)
#else
#define KEX_SLOT_POOL_ALLOCATION(T)                                                          \
    static void* operator new(std::size_t size) {                                           \
        if (size != sizeof(T)) return ::operator new(size);                                 \
        if (void* p = kex::SlotPool<(sizeof(T) + 63) / 64 * 64>::allocate()) return p;      \
        throw std::bad_alloc();                                                             \
    }                                                                                       \
    static void operator delete(void* p, std::size_t size) noexcept {                       \
        if (size == sizeof(T))                                                              \
            kex::SlotPool<(sizeof(T) + 63) / 64 * 64>::release(p);                          \
        else                                                                                \
            ::operator delete(p, size);                                                     \
    }
#endif
