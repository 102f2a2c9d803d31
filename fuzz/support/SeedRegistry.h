#pragma once
// The seed functions of all fuzz targets linked into the seed generator.

#include "fuzz/support/FuzzSupport.h"

#include <vector>

namespace fuzz {

struct SeedEntry {
    const char* target;
    SeedFunction function;
};

std::vector<SeedEntry>& seedRegistry();

}  // namespace fuzz
