// The stage-streaming budget the mission start sequence sets while it builds a world (10000 while the
// areas load, 2000 once they are ready). Minimal for now (stage world): the streaming keeps its own fixed
// pace and does not read the value yet.
#pragma once

#include <cstdint>

inline int32_t g_StageStreamingBudget = 2000;
