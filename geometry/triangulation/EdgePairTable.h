#pragma once
// Values by undirected edge (the pair of its vertex numbers) in one flat
// array with open addressing, sized for an expected number of edges.

#include <cstddef>
#include <cstdint>
#include <vector>

template <typename Value>
class EdgePairTable {
public:
    explicit EdgePairTable(std::size_t expected) {
        std::size_t capacity = 16;
        int bits = 4;
        for (; capacity < 2 * expected; ++bits) capacity <<= 1;
        slots.resize(capacity);
        mask = capacity - 1;
        shift = 64 - bits;
    }

    static std::uint64_t key(int a, int b) {
        const int lo = a < b ? a : b, hi = a < b ? b : a;
        return (static_cast<std::uint64_t>(static_cast<std::uint32_t>(hi)) << 32) |
               static_cast<std::uint32_t>(lo);
    }

    // The value of the key, made (value-initialised) when missing; `made`
    // tells which.
    Value& at(std::uint64_t k, bool& made) {
        Slot& s = slots[slotOf(k)];
        made = !s.used;
        if (made) {
            s.key = k;
            s.used = true;
            ++count;
        }
        return s.value;
    }

    // The value of the key, or null.
    Value* find(std::uint64_t k) {
        Slot& s = slots[slotOf(k)];
        return s.used ? &s.value : nullptr;
    }
    const Value* find(std::uint64_t k) const {
        const Slot& s = slots[slotOf(k)];
        return s.used ? &s.value : nullptr;
    }

    std::size_t size() const { return count; }
    bool empty() const { return count == 0; }

private:
    struct Slot {
        std::uint64_t key = 0;
        bool used = false;
        Value value{};
    };

    std::size_t slotOf(std::uint64_t k) const {
        // The top bits of the product depend on every bit of the key.
        std::size_t i = static_cast<std::size_t>((k * 0x9E3779B97F4A7C15ull) >> shift);
        while (slots[i].used && slots[i].key != k) i = (i + 1) & mask;
        return i;
    }

    std::vector<Slot> slots;
    std::size_t mask = 0;
    int shift = 60;
    std::size_t count = 0;
};
