#pragma once
// The frame of every fuzz target. A target is one file fuzz/<Folder>/<Reader>Fuzz.cpp
// holding both its seeds and its body:
//
//     #include "fuzz/support/Fuzz.h"
//
//     GLIDORA_FUZZ_SEEDS(seeds)                 // the project's own writers
//     {
//         seeds.add("small.txt", someWriterOutput());
//     }
//
//     GLIDORA_FUZZ_TARGET(data, size)           // one input, any bytes
//     {
//         Reader r(fuzz::writeInput("input.txt", data, size).c_str());
//     }
//
// The file is compiled twice: into the target `<Reader>Fuzz` (libFuzzer calls
// the body for every input) and into the seed generator `fuzz_seeds`, which
// runs every target's seed function and writes the seeds to
// <corpus>/<Reader>Fuzz/. Helpers of a target file belong in an anonymous
// namespace, since the seed generator links all target files together.
//
// Before the first input the process is set up once: the kit's reports are
// silenced and never wait or end the process, and a QCoreApplication exists
// (it also sets the C library's locale from the environment, as the program
// does).

#include "fuzz/support/FuzzSupport.h"

#ifndef GLIDORA_FUZZ_TARGET_NAME
#error "GLIDORA_FUZZ_TARGET_NAME is set by fuzz/CMakeLists.txt"
#endif

#define GLIDORA_FUZZ_SEEDS(seedsParam)                       \
    static void glidoraFuzzSeeds(fuzz::SeedSet& seedsParam); \
    GLIDORA_FUZZ_REGISTER_SEEDS                              \
    [[maybe_unused]] static void glidoraFuzzSeeds(fuzz::SeedSet& seedsParam)

#ifdef GLIDORA_FUZZ_SEED_PROGRAM
#define GLIDORA_FUZZ_REGISTER_SEEDS                                                           \
    static const fuzz::SeedRegistration glidoraFuzzSeedRegistration(GLIDORA_FUZZ_TARGET_NAME, \
                                                                    &glidoraFuzzSeeds);
#define GLIDORA_FUZZ_TARGET(dataParam, sizeParam) \
    [[maybe_unused]] static void glidoraFuzzOne(const uint8_t* dataParam, size_t sizeParam)
#else
#define GLIDORA_FUZZ_REGISTER_SEEDS
#define GLIDORA_FUZZ_TARGET(dataParam, sizeParam)                             \
    static void glidoraFuzzOne(const uint8_t* dataParam, size_t sizeParam);   \
    extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) { \
        glidoraFuzzOne(data, size);                                           \
        return 0;                                                             \
    }                                                                         \
    static void glidoraFuzzOne(const uint8_t* dataParam, size_t sizeParam)
#endif
