/*
 * Hands out equal slots cut from larger blocks, all under one mutex. allocate takes a freed slot
 * first, then the uncut tail of the newest block, then a new block. deallocate feeds the free
 * list, and the call that brings the live count to zero returns all blocks instead. Under
 * AddressSanitizer free slots stay poisoned, so touching one is reported.
 */
#include "terrain/lod/SlotPool.h"

#include <algorithm>
#include <new>

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/asan_interface.h>
#define SLOT_POISON(p, n) ASAN_POISON_MEMORY_REGION(p, n)
#define SLOT_UNPOISON(p, n) ASAN_UNPOISON_MEMORY_REGION(p, n)
#else
#define SLOT_POISON(p, n) ((void)(p), (void)(n))
#define SLOT_UNPOISON(p, n) ((void)(p), (void)(n))
#endif

namespace {
constexpr size_t kLine = 64;
constexpr size_t kBlockBytes = 64 * 1024;
}  // namespace

// Rounds up to a multiple of 64, with size 0 counted as 1: 1 gives 64, 65 gives 128.
SlotPool::SlotPool(size_t objectSize)
    : slotSize_((std::max<size_t>(objectSize, 1) + kLine - 1) / kLine * kLine) {}

SlotPool::~SlotPool() {
    std::lock_guard<std::mutex> lock(mutex_);
    // Blocks that still hold live objects stay allocated, so those objects keep their memory.
    if (live_ == 0) releaseBlocks();
}

void* SlotPool::allocate() {
    std::lock_guard<std::mutex> lock(mutex_);
    char* slot;
    if (!free_.empty()) {
        slot = static_cast<char*>(free_.back());
        free_.pop_back();
    } else {
        if (next_ == nullptr || size_t(end_ - next_) < slotSize_) {
            const size_t bytes = std::max(kBlockBytes, slotSize_);
            char* block = static_cast<char*>(::operator new(bytes, std::align_val_t(kLine)));
            blocks_.push_back(block);
            next_ = block;
            // end_ lies after the last whole slot: with 192-byte slots 341 fit, and 64 bytes of
            // the block stay unused.
            end_ = block + bytes / slotSize_ * slotSize_;
            SLOT_POISON(block, bytes);
        }
        slot = next_;
        next_ += slotSize_;
    }
    ++live_;
    SLOT_UNPOISON(slot, slotSize_);
    return slot;
}

void SlotPool::deallocate(void* slot) {
    if (!slot) return;
    std::lock_guard<std::mutex> lock(mutex_);
    SLOT_POISON(slot, slotSize_);
    --live_;
    if (live_ == 0) {
        releaseBlocks();
        return;
    }
    free_.push_back(slot);
}

// The caller must hold mutex_.
void SlotPool::releaseBlocks() {
    for (char* block : blocks_) {
        SLOT_UNPOISON(block, std::max(kBlockBytes, slotSize_));
        ::operator delete(block, std::align_val_t(kLine));
    }
    blocks_.clear();
    free_.clear();
    next_ = end_ = nullptr;
}

size_t SlotPool::liveCount() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return live_;
}

size_t SlotPool::blockCount() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return blocks_.size();
}
