#pragma once
// Memory figures of the machine and the process (64-bit byte counts) and the
// power-of-two helpers of the terrain engine.

#include <cstdint>

uint32_t getMemoryLoad();  // percent of physical memory in use
uint64_t getTotalPhysicalMemory();
uint64_t getAvailablePhysicalMemory();
// Physical memory plus swap, total and free.
uint64_t getTotalPageFile();
uint64_t getAvailablePageFile();
// The process's address space (its limit, or the user address range) and
// what of it is not mapped yet.
uint64_t getTotalVirtualMemory();
uint64_t getAvailableVirtualMemory();

uint32_t log2Floor(uint32_t v);
uint32_t log2Floor64(uint64_t v);
uint32_t nextPowerOfTwo(uint32_t v);
uint64_t nextPowerOfTwo64(uint64_t v);
uint32_t prevPowerOfTwo(uint32_t v);
uint64_t prevPowerOfTwo64(uint64_t v);
uint32_t log2Ceil(uint32_t v);
uint32_t log2Ceil64(uint64_t v);
bool isPowerOfTwo(uint32_t v);
bool isPowerOfTwo64(uint64_t v);
