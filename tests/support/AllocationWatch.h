#pragma once
// Watches the heap while in scope: the largest single block requested by any
// thread, and the bytes of all blocks requested. Shows that a reader sizes nothing by a count it has not yet backed
// with data. Needs the AddressSanitizer runtime of the test build (its malloc
// hooks); without it available() is false and largest() stays 0.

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
    // The bytes of all blocks requested while in scope.
    size_t total() const;
};

}  // namespace test
