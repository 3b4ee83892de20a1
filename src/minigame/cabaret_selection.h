// The cabaret-raising game's current selection as the sound code asks for it. Minimal for now: 4 (no
// selection) unless a caller sets the value.
#pragma once

#include <cstdint>

inline int32_t CabaretSelectionStandIn = 4;
// While the cabaret-raising action exists and its time panel is on, its current selection; 4 otherwise.
inline int32_t GetCabaretSelection() { return CabaretSelectionStandIn; }
