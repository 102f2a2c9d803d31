#pragma once
// Watches the heap while in scope: the largest single block requested by any
// thread, the bytes of all blocks requested, and how far the heap in use grew
// above its size when the watch began. Shows that a reader sizes nothing by a
// count it has not yet backed with data, and what a reader needs at most for a
// file. Needs the AddressSanitizer runtime of the test build (its malloc hooks
// and heap statistics); without it available() is false and all stay 0.

#include <cstddef>

namespace test {

class AllocationWatch {
public:
    AllocationWatch();
    ~AllocationWatch();
    AllocationWatch(const AllocationWatch&) = delete;
    AllocationWatch& operator=(const AllocationWatch&) = delete;

    static bool available();
    size_t largest() const;
    // The peak of the heap in use (all threads) minus its size at the start.
    size_t peakGrowth() const;
    // The bytes of all blocks requested while in scope.
    size_t total() const;
};

}  // namespace test
