// The stage-streaming budget the mission start sequence sets while it builds a world (10000 while the
// areas load, 2000 once they are ready). How the stage-area loader paces itself by it the text does
// not say, so the streaming keeps its own fixed pace and the value is only kept.
#pragma once

#include <cstdint>

inline int32_t g_StageStreamingBudget = 2000;
