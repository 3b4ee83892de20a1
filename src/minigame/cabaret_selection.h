// The cabaret-raising game's current selection as the sound code asks for it. The sound code sits below the
// minigames, so the club-training game installs the query when its office starts; without it the answer is
// the plain value below (4, no selection, unless a test sets another).
#pragma once

#include <cstdint>

inline int32_t CabaretSelectionStandIn = 4;
inline int32_t (*g_CabaretSelectionQuery)() = nullptr;
// While the cabaret-raising action exists and its time panel is on, its current selection; 4 otherwise.
inline int32_t GetCabaretSelection() {
    return g_CabaretSelectionQuery != nullptr ? g_CabaretSelectionQuery() : CabaretSelectionStandIn;
}
