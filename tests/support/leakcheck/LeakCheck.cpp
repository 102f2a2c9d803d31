// A program of the leak checks' own, run by test_terrain's LeakSuppressions
// tests: it loses a block in a function of the project ("project"), or lets
// the image library read a picture that it refuses ("library <file>"), then
// ends. The leak checks at exit report the first and leave out the second
// (tests/support/lsan.supp, read through tests/support/Sanitizers.cpp).
#include "terrain/magickwrap/MagickWrap.h"

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace {

// The block's only pointer is gone when this returns.
[[gnu::noinline]] void loseABlockOfTheProject() {
    char* volatile block = new char[4000];
    std::memset(block, 1, 4000);
    block = nullptr;
}

// Overwrites the stack below the caller, where the lost pointer may remain.
[[gnu::noinline]] void clearStack() {
    volatile char scratch[8192];
    for (char& c : const_cast<char(&)[8192]>(scratch)) c = 0;
}

}  // namespace

int main(int argc, char** argv) {
    const std::string mode = argc > 1 ? argv[1] : "";
    if (mode == "project") {
        loseABlockOfTheProject();
        clearStack();
        return 0;
    }
    if (mode == "library" && argc > 2) {
        int width = 0, height = 0;
        std::vector<uint8_t> pixels;
        const bool read = magickwrap::readRGB(argv[2], width, height, pixels, int64_t(1) << 31);
        std::printf("image library read: %s\n", read ? "yes" : "no");
        return 0;
    }
    std::fprintf(stderr, "usage: leak_check project | library <picture>\n");
    return 2;
}
