// The action manager's cut-in view filter: while it is on, only the cut-in draw nodes whose view tag it
// names draw.
// A switch and a tag that callers set; off by default.
#pragma once

#include <cstdint>

inline bool g_cutinViewFilterOn = false;
inline uint32_t g_cutinViewFilterTag = 0;

// True when a node with this view tag may draw.
inline bool CutinViewFilterPasses(uint32_t tag) { return !g_cutinViewFilterOn || g_cutinViewFilterTag == tag; }
