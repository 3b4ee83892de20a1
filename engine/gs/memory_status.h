// The render backend's two memory-status figures: records of four 32-bit fields whose second and third fields
// callers read as memory in use. The headless backend keeps no such accounting, so both report zero unless a
// source of figures has been installed (a test standing in for the backend's accounting).
#pragma once

#include <cstdint>

namespace vqd {

struct gs_memory_status {
    uint32_t field[4];
};

// Fill the record with zeros, or from the installed source; the kind is not read by the zero figures.
void gs_get_memory_status(gs_memory_status* record, int32_t kind);
void gs_get_memory_status2(gs_memory_status* record, int32_t kind);

// Fills the record of figure 1 (gs_get_memory_status) or 2 (gs_get_memory_status2) for the kind asked.
using gs_memory_status_source = void (*)(gs_memory_status* record, int32_t figure, int32_t kind, void* user);
// Installs the source both figures come from; null brings back the zero figures. Install it only while no
// other thread queries the figures.
void gs_set_memory_status_source(gs_memory_status_source source, void* user);

}  // namespace vqd
