#pragma once
// 32-bit handles of the terrain engine's resources: slot index in bits 0-15,
// a check byte 1..255 in bits 16-23 and the table byte in bits 24-31. 0 is
// "no handle". Each tag has its own process-wide check counter.

#include <atomic>
#include <cstdint>

struct tagTexture {};
struct tagFile {};

template <class Tag>
class CHandle {
public:
    CHandle() = default;
    explicit CHandle(uint32_t value) : value_(value) {}

    // Advances the tag's check counter (1..255, wrapping to 1) and takes it
    // as the check byte.
    void init(uint32_t index, uint32_t table) {
        uint32_t old = counter().load();
        uint32_t next;
        do {
            next = old >= 255 ? 1 : old + 1;
        } while (!counter().compare_exchange_weak(old, next));
        value_ = (index & 0xffff) | (next << 16) | ((table & 0xff) << 24);
    }
    void clear() { value_ = 0; }

    uint32_t value() const { return value_; }
    uint32_t index() const { return value_ & 0xffff; }
    uint32_t check() const { return (value_ >> 16) & 0xff; }
    uint32_t table() const { return value_ >> 24; }
    bool isNull() const { return value_ == 0; }
    explicit operator bool() const { return value_ != 0; }
    bool operator==(const CHandle& o) const { return value_ == o.value_; }
    bool operator!=(const CHandle& o) const { return value_ != o.value_; }

private:
    static std::atomic<uint32_t>& counter() {
        static std::atomic<uint32_t> c{0};
        return c;
    }
    uint32_t value_ = 0;
};

using TextureHandle = CHandle<tagTexture>;
using FileHandle = CHandle<tagFile>;
