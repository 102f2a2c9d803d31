#pragma once
// Shared by the object manager's command tests: one temporary home for the
// whole test program, made before Qt or the product look at the folders.

#include "tests/support/TempHome.h"

namespace objcmdtest {

inline test::TempHome& home() {
    static test::TempHome h;
    return h;
}

}  // namespace objcmdtest
