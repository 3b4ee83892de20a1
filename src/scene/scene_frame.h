// The scene front end's per-frame services that the action manager's frame calls: render targets,
// culling, frame jobs, shadow maps, ripples. Minimal for now: they keep only the state the frame reads.
#pragma once

#include <cstdint>

#include "src/human_draw_skin.h"

// Set when the render targets were recreated; the action manager's frame clears it at its end.
inline uint8_t RenderTargetsRebuilt = 0;

// Render targets by id (the table of the game's off-screen images).
#include "src/render_target/render_target.h"

inline void ResetFrameJobCounters() {}
inline void CollectFighterPositions() {}
// The humans' walk of the visibility pass is the parallel human section: every drawn part queues its
// skinning-palette job into the frame's list between these two calls.
inline void BeginParallelHumanSection() {
    ClearSkinJobs();
    BeginSkinJobs();
}
inline void EndParallelHumanSection() { EndSkinJobs(); }

// The shadow map (its layers, the screen shadow and the receivers' state).
#include "src/scene/shadow_map.h"
