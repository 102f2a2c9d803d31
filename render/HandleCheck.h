#pragma once
// The check numbers of the display engine's 16-bit handle tables (materials,
// terrain tiles): one process-wide counter, advanced before each use, that
// runs 1 .. 65535 and starts again at 1, so a handle is never 0. GUI thread.

#include <cstdint>

std::uint32_t nextHandleCheck();
