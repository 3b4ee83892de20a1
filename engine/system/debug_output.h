// Debug output: formatted text to the system debugger's output while the library context's debug flag
// is set.
#pragma once

#include <cstdint>

namespace vqd {

uint32_t debug_print(const char* format, ...);

}  // namespace vqd
