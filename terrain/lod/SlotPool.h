#pragma once
// Fixed-size slots for the objects every camera pass of the terrain walks
// (quadtree nodes, terrain tiles). The slots are cut from blocks of 64 KiB,
// so the few hundred objects of a view lie on a few pages next to each other
// rather than scattered over the heap between height grids and textures:
// after each frame's drawing has pushed them out of the caches, the next
// pass finds them again with far fewer page-table walks. The slot freed last
// is the next handed out; the blocks are returned once every slot is free.
// Slots start on cache-line boundaries. Any thread.

#include <cstddef>
#include <mutex>
#include <vector>

class SlotPool {
public:
    explicit SlotPool(size_t objectSize);
    SlotPool(const SlotPool&) = delete;
    SlotPool& operator=(const SlotPool&) = delete;
    ~SlotPool();

    void* allocate();
    void deallocate(void* slot);

    size_t slotSize() const { return slotSize_; }
    size_t liveCount() const;
    size_t blockCount() const;

    // The pool of one type, made on first use and never destroyed (objects
    // may outlive every other static).
    template <class T>
    static SlotPool& of() {
        static SlotPool* pool = new SlotPool(sizeof(T));
        return *pool;
    }

private:
    void releaseBlocks();

    const size_t slotSize_;
    mutable std::mutex mutex_;
    std::vector<void*> free_;
    std::vector<char*> blocks_;
    char* next_ = nullptr;  // the newest block's part never handed out
    char* end_ = nullptr;
    size_t live_ = 0;
};

// A class's own operator new and delete through the pool of T: objects of exactly T's
// size take a slot, those of a larger derived type the general heap.
#define GLIDORA_SLOT_POOL_ALLOCATION(T)                                                 \
    static void* operator new(size_t size) {                                            \
        return size == sizeof(T) ? SlotPool::of<T>().allocate() : ::operator new(size); \
    }                                                                                   \
    static void operator delete(void* p, size_t size) {                                 \
        if (size == sizeof(T))                                                          \
            SlotPool::of<T>().deallocate(p);                                            \
        else                                                                            \
            ::operator delete(p, size);                                                 \
    }
