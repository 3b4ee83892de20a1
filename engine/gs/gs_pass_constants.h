// The per-draw constants a character pass hands to the render state (the pass colour
// constant, the colour scale and a per-node parameter value) are kept in the calling thread's record, with
// the section-draw count at which each node parameter was set, so that the draws above can be checked.
// The character shaders take no register slots for them, so they stay in the record for the draws that
// check them.
#pragma once

#include <cstdint>
#include <cstring>

#include "engine/gs/gs_model_draw.h"

namespace vqd {

constexpr uint32_t kGsNodeParamLog = 64;

struct gs_pass_constants_record {
    float pass_colour[4] = {};
    float colour_scale[4] = {1.0f, 1.0f, 1.0f, 1.0f};
    float node_param = 0.0f;
    uint32_t pass_colour_sets = 0;
    uint32_t colour_scale_sets = 0;
    // Each node parameter set, in order, with the number of section draws recorded before it (the
    // calling thread's draw record), so the sections drawn under each value can be told apart.
    struct node_param_entry {
        float value;
        uint32_t draws_before;
    };
    uint32_t node_param_sets = 0;
    node_param_entry node_params[kGsNodeParamLog] = {};
};

inline gs_pass_constants_record& gs_thread_pass_constants() {
    thread_local gs_pass_constants_record record;
    return record;
}

// The pass colour constant (four floats) of the next draws.
inline void gs_set_pass_colour(const float* colour) {
    if (colour == nullptr) return;
    gs_pass_constants_record& r = gs_thread_pass_constants();
    std::memcpy(r.pass_colour, colour, sizeof r.pass_colour);
    ++r.pass_colour_sets;
}

// The colour scale (four floats) of the next draws.
inline void gs_set_colour_scale(const float* scale) {
    if (scale == nullptr) return;
    gs_pass_constants_record& r = gs_thread_pass_constants();
    std::memcpy(r.colour_scale, scale, sizeof r.colour_scale);
    ++r.colour_scale_sets;
}

// The parameter value of the node (or whole model) drawn next.
inline void gs_set_node_param(float value) {
    gs_pass_constants_record& r = gs_thread_pass_constants();
    r.node_param = value;
    if (r.node_param_sets < kGsNodeParamLog) r.node_params[r.node_param_sets] = {value, gs_thread_draw_record().draws};
    ++r.node_param_sets;
}

}  // namespace vqd
