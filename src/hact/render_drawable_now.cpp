#include "src/hact/render_drawable_now.h"

#include <memory>

#include "engine/model/material_state.h"
#include "src/motion/entity_motion.h"

void RenderDrawableNow(Motion::EntityMotion* drawable) {
    if (drawable == nullptr) return;
    // One saved block per thread: the copy is large, and golf poses several golfers every frame.
    thread_local std::unique_ptr<vqd::gs_render_state_block> saved;
    if (!saved) saved = std::make_unique<vqd::gs_render_state_block>();
    vqd::gs_render_state_block& state = vqd::gs_render_state();
    *saved = state;
    drawable->EvaluatePose(0);
    state = *saved;
}
