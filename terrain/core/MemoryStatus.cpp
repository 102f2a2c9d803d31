/*
 * Reads memory figures from sysinfo, /proc and getrlimit, and does power-of-two arithmetic with
 * bit operations. Nothing is cached: each memory getter takes a fresh reading, so two calls may
 * describe different moments. The rounding helpers ask isPowerOfTwo first, which accepts 0 as
 * well, so exact powers and 0 pass through unchanged.
 */
#include "terrain/core/MemoryStatus.h"

#include <sys/resource.h>
#include <sys/sysinfo.h>
#include <unistd.h>

#include <bit>
#include <cstdio>

namespace {

struct SysInfo {
    uint64_t totalRam = 0, freeRam = 0, totalSwap = 0, freeSwap = 0;
};

SysInfo readSysInfo() {
    SysInfo s;
    struct sysinfo info {};
    if (sysinfo(&info) == 0) {
        // sysinfo counts in blocks of mem_unit bytes; a 0 there is taken as single bytes.
        const uint64_t unit = info.mem_unit ? info.mem_unit : 1;
        s.totalRam = uint64_t(info.totalram) * unit;
        s.freeRam = (uint64_t(info.freeram) + uint64_t(info.bufferram)) * unit;
        s.totalSwap = uint64_t(info.totalswap) * unit;
        s.freeSwap = uint64_t(info.freeswap) * unit;
    }
    // MemAvailable counts reclaimable caches as well; prefer it when present.
    if (FILE* f = std::fopen("/proc/meminfo", "r")) {
        char line[256];
        while (std::fgets(line, sizeof line, f)) {
            unsigned long long kb = 0;
            // Replaces the sysinfo figure; without such a line, free plus buffer memory stands.
            if (std::sscanf(line, "MemAvailable: %llu kB", &kb) == 1) {
                s.freeRam = kb * 1024ull;
                break;
            }
        }
        std::fclose(f);
    }
    return s;
}

uint64_t processMappedBytes() {
    uint64_t pages = 0;
    if (FILE* f = std::fopen("/proc/self/statm", "r")) {
        unsigned long long size = 0;
        if (std::fscanf(f, "%llu", &size) == 1) pages = size;
        std::fclose(f);
    }
    return pages * uint64_t(sysconf(_SC_PAGESIZE));
}

}  // namespace

uint32_t getMemoryLoad() {
    SysInfo s = readSysInfo();
    if (s.totalRam == 0) return 0;
    // The division truncates: 16 GiB with 5 GiB available is 68.75 percent, returned as 68.
    return uint32_t((s.totalRam - s.freeRam) * 100 / s.totalRam);
}
uint64_t getTotalPhysicalMemory() { return readSysInfo().totalRam; }
uint64_t getAvailablePhysicalMemory() { return readSysInfo().freeRam; }
uint64_t getTotalPageFile() {
    SysInfo s = readSysInfo();
    return s.totalRam + s.totalSwap;
}
uint64_t getAvailablePageFile() {
    SysInfo s = readSysInfo();
    return s.freeRam + s.freeSwap;
}
uint64_t getTotalVirtualMemory() {
    struct rlimit limit {};
    if (getrlimit(RLIMIT_AS, &limit) == 0 && limit.rlim_cur != RLIM_INFINITY) return uint64_t(limit.rlim_cur);
    return uint64_t(1) << 47;  // user address range of x86-64 and arm64
}
uint64_t getAvailableVirtualMemory() {
    uint64_t total = getTotalVirtualMemory(), used = processMappedBytes();
    // Clamped, as the unsigned subtraction would wrap once more is mapped than the total.
    return used < total ? total - used : 0;
}

uint32_t log2Floor(uint32_t v) { return v <= 1 ? 0 : uint32_t(std::bit_width(v) - 1); }
uint32_t log2Floor64(uint64_t v) { return v <= 1 ? 0 : uint32_t(std::bit_width(v) - 1); }
uint32_t nextPowerOfTwo(uint32_t v) {
    if (isPowerOfTwo(v)) return v;
    // 1000 has bit width 10 and gives 1024; at width 32 the next power no longer fits and the
    // result is 0.
    return std::bit_width(v) >= 32 ? 0 : uint32_t(1) << std::bit_width(v);
}
uint64_t nextPowerOfTwo64(uint64_t v) {
    if (isPowerOfTwo64(v)) return v;
    return std::bit_width(v) >= 64 ? 0 : uint64_t(1) << std::bit_width(v);
}
uint32_t prevPowerOfTwo(uint32_t v) { return isPowerOfTwo(v) ? v : uint32_t(1) << log2Floor(v); }
uint64_t prevPowerOfTwo64(uint64_t v) { return isPowerOfTwo64(v) ? v : uint64_t(1) << log2Floor64(v); }
// Rounds up first: 1000 becomes 1024, whose logarithm is 10, where log2Floor gives 9.
uint32_t log2Ceil(uint32_t v) { return log2Floor(nextPowerOfTwo(v)); }
uint32_t log2Ceil64(uint64_t v) { return log2Floor64(nextPowerOfTwo64(v)); }
bool isPowerOfTwo(uint32_t v) { return (v & (v - 1)) == 0; }
bool isPowerOfTwo64(uint64_t v) { return (v & (v - 1)) == 0; }
