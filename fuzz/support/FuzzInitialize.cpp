// libFuzzer's set-up hook, linked into every fuzz target.
#include "fuzz/support/FuzzSupport.h"

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    fuzz::setUpProcess(argc, argv);
    return 0;
}
