/*
 * Counts heap requests through two sanitizer hooks that write to atomics shared by the whole
 * process. The constructor resets the figures and then turns counting on, and the destructor turns
 * it off. As the state is shared, a second watch would reset the first, so only one should be in
 * scope at a time.
 */
#include "tests/support/AllocationWatch.h"

#include <atomic>

#if defined(__SANITIZE_ADDRESS__)
#define GLIDORA_HAVE_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define GLIDORA_HAVE_ASAN 1
#endif
#endif

namespace {

std::atomic<bool> watching{false};
std::atomic<size_t> largestBlock{0};
std::atomic<size_t> heapAtStart{0};
std::atomic<size_t> heapPeak{0};
std::atomic<size_t> totalBytes{0};

#ifdef GLIDORA_HAVE_ASAN
}  // namespace
extern "C" size_t __sanitizer_get_current_allocated_bytes();
namespace {

void raiseTo(std::atomic<size_t>& value, size_t to) {
    size_t seen = value.load(std::memory_order_relaxed);
    // A failed exchange loads the current value into seen, so the loop ends once another thread
    // has stored something at least as large.
    while (to > seen && !value.compare_exchange_weak(seen, to, std::memory_order_relaxed)) {
    }
}

void onMalloc(const volatile void*, size_t size) {
    if (!watching.load(std::memory_order_relaxed)) return;
    totalBytes.fetch_add(size, std::memory_order_relaxed);
    raiseTo(largestBlock, size);
    // The block being handed out may not be counted yet.
    raiseTo(heapPeak, __sanitizer_get_current_allocated_bytes() + size);
}

void onFree(const volatile void*) {}
#endif

}  // namespace

#ifdef GLIDORA_HAVE_ASAN
extern "C" int __sanitizer_install_malloc_and_free_hooks(void (*mallocHook)(const volatile void*, size_t),
                                                         void (*freeHook)(const volatile void*));
#endif

namespace test {

bool AllocationWatch::available() {
#ifdef GLIDORA_HAVE_ASAN
    // The hooks are installed once per process and stay; the watching flag decides whether they
    // count.
    static const bool installed = __sanitizer_install_malloc_and_free_hooks(onMalloc, onFree) != 0;
    return installed;
#else
    return false;
#endif
}

AllocationWatch::AllocationWatch() {
    largestBlock = 0;
    totalBytes = 0;
#ifdef GLIDORA_HAVE_ASAN
    if (available()) heapAtStart = heapPeak = __sanitizer_get_current_allocated_bytes();
#endif
    watching = available();
}

AllocationWatch::~AllocationWatch() { watching = false; }

size_t AllocationWatch::largest() const { return largestBlock.load(); }

size_t AllocationWatch::peakGrowth() const {
    const size_t start = heapAtStart.load(), peak = heapPeak.load();
    // Avoids an unsigned wrap-around when the peak is not above the start.
    return peak > start ? peak - start : 0;
}

size_t AllocationWatch::total() const { return totalBytes.load(); }

}  // namespace test
