/*
 * Advances an unsynchronised static counter that restarts at 1 after 65535.
 */
#include "render/HandleCheck.h"

std::uint32_t nextHandleCheck() {
    static std::uint32_t counter = 0;
    if (++counter > 65535) counter = 1;
    return counter;
}
