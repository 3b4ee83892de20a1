// The scene front end's per-frame services that the action manager's frame calls: render targets,
// culling, frame jobs, shadow maps, ripples.
#pragma once

#include <cstdint>

#include "src/human_draw_skin.h"

// Render targets by id (the table of the game's off-screen images).
#include "src/render_target/render_target.h"

// The frame's two skinning-job counters (issued this frame, and the count of the previous batch) go back
// to zero; the open flag goes down with them.
inline void ResetFrameJobCounters() {
    ClearSkinJobs();
    ResetSkinJobCounter();
}
// The fighters' positions for the render side are gathered by the pick-up batch itself when it is
// submitted (SubmitPickupBatch), so the frame's own gathering step has nothing to collect.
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
