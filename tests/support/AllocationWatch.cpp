#include "tests/support/AllocationWatch.h"

#include <atomic>

// From the sanitizer runtime, when the program has one.
extern "C" int __sanitizer_install_malloc_and_free_hooks(void (*malloc_hook)(const volatile void*, size_t),
                                                         void (*free_hook)(const volatile void*))
    __attribute__((weak));

namespace test {

namespace {

std::atomic<bool> watching{false};
std::atomic<size_t> largestSeen{0};

void onMalloc(const volatile void*, size_t size) {
    if (!watching.load(std::memory_order_relaxed)) return;
    size_t seen = largestSeen.load(std::memory_order_relaxed);
    while (size > seen && !largestSeen.compare_exchange_weak(seen, size, std::memory_order_relaxed)) {
    }
}

void onFree(const volatile void*) {}

// The runtime takes a few hooks and never lets them go: installed once.
bool installed() {
    static const bool ok = __sanitizer_install_malloc_and_free_hooks != nullptr &&
                           __sanitizer_install_malloc_and_free_hooks(&onMalloc, &onFree) != 0;
    return ok;
}

}  // namespace

AllocationWatch::AllocationWatch() {
    installed();
    largestSeen = 0;
    watching = true;
}

AllocationWatch::~AllocationWatch() { watching = false; }

bool AllocationWatch::available() { return installed(); }

size_t AllocationWatch::largest() const { return largestSeen.load(); }

}  // namespace test
