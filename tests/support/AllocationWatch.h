#pragma once
// Watches the heap allocations made while in scope and keeps the largest
// one, so that tests can show that a reader sizes nothing by a count from a
// file before the file backs it. Works through the sanitizer runtime's
// allocation hooks (every `make test` build has them); without one,
// available() is false and largest() stays 0.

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
};

}  // namespace test
