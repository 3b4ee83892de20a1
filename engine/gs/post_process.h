// Screen-space post-processing on the render thread: anti-aliasing (FXAA or CMAA2), ambient occlusion
// (ASSAO) and contrast-adaptive sharpening with optional upscaling. Each step is one packet whose
// execution runs a short chain of full-screen passes or compute dispatches over working resources that
// only the render thread touches; the working sets are (re)made whenever the frame's size changes.
#pragma once

#include <cstdint>

#include "engine/gs/packet.h"

namespace vqd {

class cgs_device_context;

struct cpacket_cmd_aa_execute : cpacket {
    uint32_t source;  // colour texture handle, processed in place
    uint32_t target;  // render target bound after the pass
};
static_assert(sizeof(cpacket_cmd_aa_execute) == 32);

struct cpacket_cmd_assao_execute : cpacket {
    uint32_t depth;  // depth texture handle; 0 skips the step
    uint32_t target;
    float projection[16];
};
static_assert(sizeof(cpacket_cmd_assao_execute) == 96);

struct cpacket_cmd_fidelity_fx_execute : cpacket {
    uint32_t source;
    uint32_t target;
    uint32_t alt_target;
    uint32_t use_alt;  // upscale mode: copy into alt_target instead of target
};
static_assert(sizeof(cpacket_cmd_fidelity_fx_execute) == 40);

// Texture format ids of the working resources.
constexpr uint32_t kPostFormatRgba8 = 0x8110CD9C;
constexpr uint32_t kPostFormatBgra8 = 0x8110ED57;
// The anti-aliasing and sharpening results: compute passes write them through a typed view and they are
// copied to and from the frame they process (the blue-first render-table targets), which a copy allows
// only between formats of one family.
constexpr uint32_t kPostFormatResult = kPostFormatBgra8;
constexpr uint32_t kPostFormatEdges = 0x8104DE3E;
constexpr uint32_t kPostFormatListHeads = 0x811013AA;
constexpr uint32_t kPostFormatAoPingPong = 0x8108D831;
constexpr uint32_t kPostFormatHalfDepth = 0x81089AB6;
constexpr uint32_t kPostBufferFlags = 0x52570000;
constexpr uint32_t kPostBufferArgsFlags = 0x52570003;

// The settings the post-processing reads (written by the game's graphics settings).
struct gs_postfx_settings {
    int32_t anti_aliasing_type = 1;  // 0 off, 1 FXAA, 2 CMAA2
    int32_t ssao_quality = 1;        // 0 off
    int32_t cas_type = 0;            // 0 sharpen only, else upscale when the render scale is below 100 %
    float cas_sharpness = 0.5f;      // 0 .. 1
    int32_t render_scale = 100;      // applied render scale, percent
    int32_t temp_render_scale = 100; // temporary render scale, percent
};

// The fixed ASSAO settings.
struct gs_assao_settings {
    float radius = 0.8f;
    float shadow_multiplier = 0.6f;
    float shadow_power = 1.1f;
    float shadow_clamp = 0.98f;
    float horizon_angle_threshold = 0.16f;
    float fade_out_from = 50.0f;
    float fade_out_to = 300.0f;
    int32_t quality_level = 2;
    float adaptive_quality_limit = 0.45f;
    int32_t blur_pass_count = 6;
    float sharpness = 0.98f;
    float temporal_angle_offset = 0.0f;
    float temporal_radius_offset = 1.0f;
    float detail_shadow_strength = 2.5f;
};

// The ASSAO constant block as the shaders read it: 15 rows of four floats.
struct gs_assao_constants {
    float viewport_pixel_size[2];
    float half_viewport_pixel_size[2];
    float depth_unpack[2];
    float camera_tan_half_fov[2];
    float ndc_to_view_mul[2];
    float ndc_to_view_add[2];
    int32_t pass_full_res_coord_offset[2];
    float pass_full_res_uv_offset[2];
    float viewport_2x_pixel_size[2];
    float viewport_2x_pixel_size_quarter[2];
    float effect_radius;
    float effect_shadow_strength;
    float effect_shadow_pow;
    float effect_shadow_clamp;
    float effect_fade_out_mul;
    float effect_fade_out_add;
    float effect_horizon_angle_threshold;
    float effect_sampling_radius_near_limit_rec;
    float depth_precision_offset_mod;
    float neg_rec_effect_radius;
    float load_counter_avg_divider;
    float adaptive_sample_count_limit;
    float inv_sharpness;
    int32_t pass_index;
    float quarter_res_pixel_size[2];
    float pattern_rot_scale[5][4];
    float normals_unpack_mul;
    float normals_unpack_add;
    float detail_ao_strength;
    float reserved;
};
static_assert(sizeof(gs_assao_constants) == 240);

// Sizes of the working resources for a base size (W, H), scale s and CAS type.
struct gs_postfx_sizes {
    uint32_t width, height;              // W x H
    uint32_t scaled_width, scaled_height;  // floor(W s) x floor(H s)
    uint32_t edges_width, edges_height;
    uint32_t heads_width, heads_height;
    uint32_t pixels;                     // P
    uint32_t shape_candidates, blend_items, blend_locations;  // buffer element counts
    uint32_t half_width, half_height;    // w2 x h2
    uint32_t cas_width, cas_height;
};
gs_postfx_sizes gs_postfx_compute_sizes(uint32_t width, uint32_t height, float scale, int32_t cas_type);

// The whole post-processing block of the render backend.
struct gs_postfx_state {
    gs_postfx_settings settings;
    gs_assao_settings assao;
    uint32_t aa_disabled;
    uint32_t fxaa_shader;           // pixel-shader handle (slot in the upper half)
    uint32_t cmaa_ready;
    uint32_t fxaa_target;           // "<fxaa>" handle
    uint32_t cmaa_shaders[4];       // edges, dispatch arguments, candidates, colour apply
    uint32_t cmaa_textures[3];      // "<wokingEdges>", "<workingDeferredBlendItListHeads>", "<cmaa_result>"
    void* cmaa_buffers[4];          // shape candidates, blend items, blend locations, control and arguments
    uint32_t assao_ready;
    uint32_t assao_shaders[8];      // wide smart blur, prepare depths, generate q1-q3 (index 2-4), depth mips,
                                    // smart blur, apply
    uint32_t assao_normals;
    uint32_t assao_ping_pong[2];
    uint32_t assao_results;         // the final-results array
    uint32_t assao_half_depths[4];
    uint32_t assao_half_depth_levels[4][3];  // each half-depth texture seen at level 0, 1 or 2 alone
    uint32_t cas_ready;
    uint32_t cas_shaders[2];        // upscale, sharpen only
    uint32_t cas_result;            // "<csa_result>"
    void* cas_constants;            // 32-byte constant buffer
    uint32_t cas_const0[4];
    uint32_t cas_const1[4];
    gs_postfx_sizes sizes;          // as last created
};
extern gs_postfx_state g_postfx;

// Recording (main thread).
void gs_anti_alias(uint32_t ignored, uint32_t source, uint32_t target);
void gs_ambient_occlusion(uint32_t ignored, uint32_t depth, uint32_t target, const float* projection);
void gs_sharpen(uint32_t ignored, uint32_t source, uint32_t target, uint32_t alt_target, uint32_t use_alt);

// Publishes the settings the next creation and executions read.
void gs_postfx_set_settings(const gs_postfx_settings& settings);
// The temporary render scale alone (percent): it changes after the targets are made, when settings are applied.
void gs_postfx_set_temp_render_scale(int32_t percent);
// (Re)creates "<display>", "<fxaa>", the CMAA2 set, the ASSAO set, the CAS constants and the CAS set.
void gs_create_postfx_targets();
void gs_release_cmaa_resources();
void gs_release_assao_resources();
void gs_release_cas_resources();
void gs_release_postfx_targets();  // every set and the display texture

// CAS: the mode (0 sharpen only, 1 sharpen at the applied scale, 2 upscale) and its constants.
int32_t gs_cas_setup(float sharpness, int32_t cas_type);
void gs_cas_setup_constants(uint32_t const0[4], uint32_t const1[4], float sharpness, float input_width,
                            float input_height, float output_width, float output_height);
bool gs_cas_supports_scaling(float input_width, float input_height, float output_width, float output_height);
// Single to half precision, table driven.
uint16_t gs_float_to_half(float value);

// ASSAO: the constant block for a full size and a projection (row-major 4 x 4).
void gs_assao_update_constants(gs_assao_constants* out, const gs_assao_settings& settings, uint32_t width,
                               uint32_t height, const float* projection, int32_t pass);
// CMAA2: the edge-detection dispatch for a frame size.
void gs_cmaa_edge_groups(uint32_t width, uint32_t height, uint32_t groups[3]);

// Execution (render thread).
int32_t gs_execute_aa(cgs_device_context* context, cpacket* packet);
int32_t gs_execute_assao(cgs_device_context* context, cpacket* packet);
int32_t gs_execute_fidelity_fx(cgs_device_context* context, cpacket* packet);

}  // namespace vqd

namespace Brix {

// Published for the game's graphics settings and options page: 1 while the sharpening set, or the
// ambient-occlusion set, of the post-processing exists; each follows its set as it is made and released.
extern uint8_t cas_available;
extern uint8_t AmbientOcclusionAvailable;

}  // namespace Brix

