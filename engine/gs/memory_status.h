// The render backend's two memory-status figures: records of four 32-bit fields whose second and third fields
// callers read as memory in use. The headless backend keeps no such accounting, so both report zero.
#pragma once

#include <cstdint>

namespace vqd {

struct gs_memory_status {
    uint32_t field[4];
};

// Fill the record with zeros; the kind is not read.
void gs_get_memory_status(gs_memory_status* record, int32_t kind);
void gs_get_memory_status2(gs_memory_status* record, int32_t kind);

}  // namespace vqd
