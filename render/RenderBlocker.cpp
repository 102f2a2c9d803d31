/*
 * Counts nested repaint blocks for the 2D and 3D views and composes 64-bit ids from clock, random
 * bits and a mix value. Both singletons are allocated once and never deleted, so they stay usable
 * while other static objects are destroyed.
 */
#include "render/RenderBlocker.h"

#include <chrono>

RenderBlocker& RenderBlocker::instance() {
    static RenderBlocker* blocker = new RenderBlocker;
    return *blocker;
}

void RenderBlocker::block() {
    ++count2D_;
    ++count3D_;
}

void RenderBlocker::release() {
    if (count2D_ > 0) --count2D_;
    if (count3D_ > 0) --count3D_;
}

IdGenerator::IdGenerator()
    : random_(static_cast<std::minstd_rand::result_type>(
          std::chrono::system_clock::now().time_since_epoch().count())) {}

IdGenerator& IdGenerator::instance() {
    static IdGenerator* generator = new IdGenerator;
    return *generator;
}

std::uint64_t IdGenerator::composeId(std::int64_t seconds, int milliseconds, int random15, int mix) {
    const auto t = static_cast<std::uint64_t>(seconds);
    // Milliseconds below 1000 fit the 10 bits under the shifted seconds, whose upper bits fall off
    // here and return in `high`. For 1700000000 seconds `low` keeps 1306880 << 10, and t >> 22 is
    // 405.
    const std::uint32_t low =
        (static_cast<std::uint32_t>(t) << 10) | static_cast<std::uint32_t>(milliseconds);
    const std::uint32_t high =
        (static_cast<std::uint32_t>(t >> 22) | (static_cast<std::uint32_t>(random15 & 0x7FFF) << 12)) ^
        static_cast<std::uint32_t>(mix);
    return (static_cast<std::uint64_t>(high) << 32) | low;
}

std::uint64_t IdGenerator::newId(int mix) {
    const auto now = std::chrono::system_clock::now().time_since_epoch();
    const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(now).count();
    std::uniform_int_distribution<int> fifteenBits(0, 0x7FFF);
    return composeId(ms / 1000, static_cast<int>(ms % 1000), fifteenBits(random_), mix);
}
