// The emitter draw: the constants the particle shaders read for one emitter of one body, the textures and
// blend state, the echo draws and the off-screen composite.
#include <algorithm>
#include <cmath>
#include <cstring>

#include "engine/gs/constant_groups.h"
#include "engine/gs/gs_draw_state.h"
#include "engine/gs/gs_render.h"
#include "engine/gs/gs_texture_2d.h"
#include "engine/gs/material_blocks.h"
#include "engine/gs/render_context.h"
#include "engine/gs/target_packets.h"
#include "engine/gs/immediate_draw.h"
#include "engine/gs/state_packets.h"
#include "engine/gs/transform_state.h"
#include "src/light_manager/light_manager.h"
#include "src/ptc/ptc_body.h"
#include "src/ptc/ptc_emitter.h"
#include "src/ptc/ptc_file.h"
#include "src/ptc/ptc_ins.h"
#include "src/render_target/render_target.h"
#include "engine/gs/matrix_stack_heap.h"
#include "engine/model/matrix_stack.h"
#include "src/effect/effect_screen_bounds.h"

namespace {

// Vertex constants 187 and 188 hold the side and tilt vectors, and the 18 parameter vectors start
// at 224, so vector n sits in register 224 + n. The echo draws rely on that sum to replace vectors
// 10 and 14 alone.
constexpr uint32_t kRegCameraDirection = 186;
constexpr uint32_t kRegSide = 187;
constexpr uint32_t kRegTint = 189;
constexpr uint32_t kRegColour = 190;
constexpr uint32_t kRegParams = 224;
constexpr uint32_t kRegParamTime = kRegParams + 10;  // 234
constexpr uint32_t kRegParamFade = kRegParams + 14;  // 238
// The pixel registers from 208 up are shared by the particle draw and the composite with different
// layouts, so each of them writes what it needs before drawing.
constexpr uint32_t kRegPixel = 208;
constexpr uint32_t kRegPixelCamera = 209;
constexpr int32_t kOffscreenTarget = 42;
constexpr int32_t kDepthTarget = 3;
constexpr int32_t kSceneColourTarget = 10;
constexpr int32_t kCompositeSceneTarget = 11;
constexpr uint32_t kLitColourBlock[4] = {0x00010008u, 0u, 0xFFFFFFFFu, 0x00FFFFFFu};
constexpr uint32_t kCompositeRectFlags = 7;
constexpr uint32_t kPtcShaderOptionEnabled = 0x10;
constexpr uint32_t kPtcShaderOptionBits = 0x3F0;  // enabled and the five shader options
constexpr uint32_t kPtcCompositeShaderSelection = 7;

struct CompositeVertex {
    float x, y, z;
    uint32_t colour;
    float u, v;
};
// The size is also handed to gs_begin_triangles as the vertex stride, so padding or an added field
// would shift every vertex after the first.
static_assert(sizeof(CompositeVertex) == 24);

// Without a current render context the write is dropped silently, so callers need no check of
// their own.
void WriteVs(uint32_t first, const float* data, uint32_t count) {
    if (vqd::render_context* c = vqd::gs_current_render_context()) vqd::gs_write_vs_registers(c, first, data, count);
}
void WritePs(uint32_t first, const float* data, uint32_t count) {
    if (vqd::render_context* c = vqd::gs_current_render_context()) vqd::gs_write_ps_registers(c, first, data, count);
}

// Rows 0 to 2 of the camera matrix (the columns of its transposed copy) into three pixel registers.
void WriteCameraRows(uint32_t first, const PtcViewParams& view) {
    for (int r = 0; r < 3; ++r) {
        const float row[4] = {view.cameraTransposed[0][r], view.cameraTransposed[1][r], view.cameraTransposed[2][r],
                              view.cameraTransposed[3][r]};
        WritePs(first + uint32_t(r), row, 1);
    }
}

// The stage's directional light alone: the stage point lights are cleared.
void BindDirLightOnly() {
    if (CActLightManager* lights = GetLightManager()) {
        lights->BindStageDirLight();
        lights->UnbindStageLights();
    }
}

// The stage's directional light and the stage point lights the instance sampled.
void BindSampledLights(const CPtcIns& instance, const PtcViewParams& view) {
    CActLightManager* lights = GetLightManager();
    if (lights == nullptr) return;
    // Elements 12 to 14 of the world matrix are its translation, so the lights are bound for the
    // instance's origin and not for the centre of the emitter's box.
    const float* w = instance.GetWorldMatrix();
    const float at[4] = {w[12], w[13], w[14], 1.0f};
    lights->BindStageDirLight();
    lights->BindStageLightsForModel(at, static_cast<const uint16_t*>(view.lightSample), view.lightSampleCount);
}

// Without a render target manager this is false, and Draw then leaves refraction emitters out
// altogether.
bool RefractionRequested() { return g_pRenderTarget != nullptr && g_pRenderTarget->m_refractionCopy != 0; }

// Time vector 10 at time t: (x, t mod q, t - counter x p, p when a cycle has been counted).
void TimeVector(float out[4], float x, int32_t t, int32_t q, int32_t p, int32_t counter) {
    out[0] = x;
    out[1] = q > 0 ? float(t % q) : 0.0f;
    out[2] = float(int64_t(t) - int64_t(counter) * p);
    out[3] = counter > 0 ? float(p) : 0.0f;
}

// The number of whole periods before t, for an echo's own time. The p <= 0 test also guards the
// division; a result of 0 makes TimeVector measure from time 0 and leave its last component 0.
int32_t Counter(const CPtcEmit& e, const PtcViewParams& view, int32_t t) {
    const int32_t p = e.GetPeriod();
    if (!e.IsLooping() || (view.flags & kPtcViewStopping) != 0 || p <= 0) return 0;
    return t / p;
}

}  // namespace

bool CPtcEmit::IsBoxVisible(const float world[16]) const {
    // The box under the world matrix the body draw has put on the stack and the current view matrix.
    const vqd::cmm_matrix_stack* stack = vqd::gs_current_matrix_stack();
    const float* model = stack != nullptr && stack->top != nullptr ? stack->top : world;
    const vqd::render_context* c = vqd::gs_current_render_context();
    // With nothing to test against, the emitter counts as visible, so it is drawn rather than
    // lost.
    if (model == nullptr || c == nullptr) return true;
    return IsBoxVisibleInView(nullptr, box, halfExtents, *reinterpret_cast<const EffectMatrix*>(model),
                              c->transform.view.m) != 0;
}

void CPtcEmit::BeginOffscreen() {
    // Cleared before the flag test, so a target remembered by an earlier draw cannot be selected
    // again by Composite.
    savedTarget = kPtcNoTarget;
    if (!IsOffscreen()) return;
    savedTarget = CRenderTarget::Select(kOffscreenTarget);
    vqd::gs_clear(1, 0);
}

// Sets up all state for one emitter, then issues the base draw and echoes through DrawEchoes and
// ends with Composite. The early returns stand before BeginOffscreen, so the target is never
// switched without Composite running to switch it back. The per-frame values are written into the
// emitter's own params, which DrawEchoes reads again, so the two must run in this order for the
// same instance and view.
void CPtcEmit::Draw(int32_t m, CPtcIns* instance, const CPtcBody* body, PtcViewParams* view) {
    if (instance == nullptr || body == nullptr || view == nullptr) return;
    if (IsRefraction() && !RefractionRequested()) return;
    if (view->fade <= 0.0f) return;
    BeginOffscreen();
    // The shader option bits: 0x10 for an enabled emitter, 0x20-0x200 for its shader options 1 to 5;
    // the word's other bits belong to other draws.
    uint32_t options = vqd::gs_shader_option_word() & ~kPtcShaderOptionBits;
    if (enabled != 0) options |= kPtcShaderOptionEnabled;
    for (int i = 0; i < 5; ++i)
        if (shaderOptions[i] != 0) options |= kPtcShaderOptionEnabled << (i + 1);
    vqd::gs_set_shader_option_word(options);

    const int32_t p = GetPeriod(), q = GetLoopLength();
    int32_t* counters = instance->CycleCounters(view->bodyIndex);
    int32_t counter = 0;
    // The cycle counter is kept per instance and emitter. While the body is stopping it is no
    // longer advanced, so the time in the cycle runs on past the period instead of wrapping: with
    // p = 60 and a stored counter of 4, time 310 gives 310 - 240 = 70, where a running emitter
    // would move to counter 5 and get 10.
    if (IsLooping()) {
        counter = counters != nullptr && m < body->emitterCount ? counters[m] : 0;
        if ((view->flags & kPtcViewStopping) == 0 && p > 0) counter = view->currentTime / p;
        if (counters != nullptr && m < body->emitterCount) counters[m] = counter;
    }
    // The first argument and the output share storage; x is passed by value, so params[10][0]
    // survives the call unchanged.
    TimeVector(params[10], params[10][0], view->currentTime, q, p, counter);
    std::memcpy(params[17], view->cameraPosition, sizeof params[17]);
    params[15][3] = float(instance->GetShaderWord());
    params[6][0] = view->bodyScale[0];
    params[6][1] = view->bodyScale[1];
    params[6][2] = view->bodyScale[2];
    params[4][3] = view->horizontalScale;
    params[6][3] = view->verticalScale;
    params[14][3] = view->fade;

    float upload[kPtcParamVectors][4];
    // The overrides go into a copy, because params outlives this draw and would otherwise carry
    // one instance's override into the next. The instance's override wins over the global one when
    // both flags are set.
    std::memcpy(upload, params, sizeof upload);
    const float* override = (view->flags & kPtcViewInstanceOverride) ? view->instanceOverride
                            : (view->flags & kPtcViewGlobalOverride) ? view->globalOverride
                                                                      : nullptr;
    if (override != nullptr) {
        // Zero and negative values become 0.0001, so the shader receives a positive number here.
        upload[10][0] = override[0] > 0.0f ? override[0] : 0.0001f;
        upload[13][3] = override[1];
    }
    WriteVs(kRegParams, &upload[0][0], kPtcParamVectors);

    if (flags & (kPtcEmitStageLights | kPtcEmitPixelParams)) {
        if (SamplesSceneLights() && view->lightSample != nullptr && view->lightSampleCount > 0)
            BindSampledLights(*instance, *view);
        else
            BindDirLightOnly();
        vqd::gs_set_color_block(kLitColourBlock);
    }
    if (flags & kPtcEmitUpright) {
        WriteVs(kRegSide, view->side, 1);
        WriteVs(kRegSide + 1, view->tilt, 1);
    }
    if (flags & (kPtcEmitTinted | kPtcEmitTintedReset)) {
        // This comes after the lighting block above on purpose: with the reset flag the
        // directional light alone replaces any sampled point lights bound there.
        if (flags & kPtcEmitTintedReset) {
            BindDirLightOnly();
            vqd::gs_set_color_block(kLitColourBlock);
        }
        // Blends from white towards the light colour by a. With a = 0.25 and a light component of
        // 0.6 the tint is 0.15 + 1 - 0.25 = 0.9; a = 0 leaves the particles untinted.
        const float a = params[7][3];
        const float tint[4] = {a * view->lightColour[0] + 1.0f - a, a * view->lightColour[1] + 1.0f - a,
                               a * view->lightColour[2] + 1.0f - a, 1.0f};
        WriteVs(kRegTint, tint, 1);
    }
    WriteVs(kRegCameraDirection, view->cameraDirection, 1);

    // The three cases exclude each other, and the pixel-parameter flag wins over refraction. A
    // negative softDepth means no depth texture is bound, yet it is still passed as the fourth
    // component in the first two cases. Refraction puts the scene colour in unit 2, so its depth
    // texture moves to unit 3.
    if (flags & kPtcEmitPixelParams) {
        if (softDepth >= 0.0f) CRenderTarget::SetTexture(kDepthTarget, 2);
        const float c[4] = {pixelParams[0], pixelParams[1], pixelParams[2], softDepth};
        WritePs(kRegPixel, c, 1);
    } else if (flags & kPtcEmitRefraction) {
        CRenderTarget::SetTexture(kSceneColourTarget, 2);
        if (softDepth >= 0.0f) CRenderTarget::SetTexture(kDepthTarget, 3);
        const float c[4] = {pixelParams[0], 0.0f, 0.0f, softDepth};
        WritePs(kRegPixel, c, 1);
    } else if (softDepth >= 0.0f) {
        CRenderTarget::SetTexture(kDepthTarget, 2);
        const float c[4] = {0.0f, 0.0f, 0.0f, softDepth};
        WritePs(kRegPixel, c, 1);
    }
    if (flags & kPtcEmitThirdTexture) WriteCameraRows(kRegPixelCamera, *view);
    float colour[4] = {1, 1, 1, 1};
    if ((flags & kPtcEmitWhite) == 0) std::memcpy(colour, view->colour, sizeof colour);
    // Only the colour channels are scaled; alpha keeps the view's value, or 1 with the white flag.
    for (int c = 0; c < 3; ++c) colour[c] *= params[8][2];
    WriteVs(kRegColour, colour, 1);
    // The blend word's low four bits take the emitter's blend index (the composite's while it draws off
    // screen) in place of the plain mode (0 with flag 0x2000, else 1) the same bits would hold.
    vqd::gs_set_blend_mode(IsOffscreen() ? compositeBlendIndex : blendIndex);

    // The embedded texture has its own register, so the list textures in slots 0 and 1 leave it alone.
    if (embeddedTexture != -1) vqd::gs_set_draw_texture(embeddedTexture);
    if (textures[0] != -1) vqd::gs_set_texture_unit(0, textures[0]);
    if (textures[1] != -1) vqd::gs_set_texture_unit(1, textures[1]);
    if ((flags & kPtcEmitThirdTexture) && thirdTexture != -1) vqd::gs_set_texture_unit(4, thirdTexture);
    vqd::gs_set_state_word(1, vqd::gs_engine_state_word(stateIndex));

    instance->UploadSpawnHistory(view->bodyIndex, m);
    if (instance->Trails(view->bodyIndex) != nullptr && HasTrail()) instance->UploadTrail(view->bodyIndex, m);
    // When the turn fails the emitter is still drawn, under the unturned world. EndCameraRelative
    // must then be skipped, as it would pop or restore a matrix that was not saved.
    const bool turned = IsCameraRelative() && BeginCameraRelative(*view);
    DrawEchoes(m, instance, body, view);
    if (turned) EndCameraRelative();
    Composite(instance, body, view);
}

bool CPtcEmit::BeginCameraRelative(const PtcViewParams& view) {
    // The rotation becomes the camera's (the first three rows of its transposed matrix) times the world
    // rotation; the translation stays.
    const auto turn = [&view](float* m) {
        // The rotation is copied out first because the product is written over the same elements
        // it reads. Elements 12 to 14 are not touched, which keeps the position.
        float r[3][3];
        for (int i = 0; i < 3; ++i)
            for (int j = 0; j < 3; ++j) r[i][j] = m[4 * i + j];
        for (int i = 0; i < 3; ++i)
            for (int j = 0; j < 3; ++j)
                m[4 * i + j] = view.cameraTransposed[i][0] * r[0][j] + view.cameraTransposed[i][1] * r[1][j] +
                               view.cameraTransposed[i][2] * r[2][j];
    };
    vqd::cmm_matrix_stack* stack = vqd::gs_current_matrix_stack();
    if (stack != nullptr && stack->top != nullptr) {
        // A failed push returns before anything is changed. The turn is applied to the new top
        // only, so the pop in EndCameraRelative brings back the previous world.
        if (!stack->push()) return false;
        turn(stack->top);
        vqd::gs_set_world_from_stack();
        savedWorldOnStack = true;
        return true;
    }
    const vqd::render_context* c = vqd::gs_current_render_context();
    if (c == nullptr) return false;
    // Without a stack the world is saved in the emitter itself, which holds a single copy, so
    // begin and end pairs on one emitter cannot be nested.
    std::memcpy(savedWorld, &c->transform.world, sizeof savedWorld);
    float m[16];
    std::memcpy(m, savedWorld, sizeof m);
    turn(m);
    vqd::gs_set_world_matrix(m);
    savedWorldOnStack = false;
    return true;
}

void CPtcEmit::EndCameraRelative() {
    if (savedWorldOnStack) {
        if (vqd::cmm_matrix_stack* stack = vqd::gs_current_matrix_stack()) stack->pop();
        vqd::gs_set_world_from_stack();
    } else {
        vqd::gs_set_world_matrix(savedWorld);
    }
}

// Draws the sources once with the constants Draw uploaded, then once more for each echo at an
// earlier time. The count includes the base draw, so echoCount = 4 gives three echoes. Just the
// time and fade registers are rewritten between draws; they keep the last echo's values until the
// next full upload.
void CPtcEmit::DrawEchoes(int32_t m, CPtcIns* instance, const CPtcBody* body, PtcViewParams* view) {
    const auto drawSources = [this] {
        for (int32_t s = 0; s < sourceCount; ++s) sources[s]->Draw();
    };
    drawSources();
    if (echoCount <= 1) return;
    // Without a fixed interval the echoes are spread over the time since the previous frame. From
    // 90 to 100 with echoCount = 4 the step is 2.5, and rounding halves away from zero puts the
    // echoes at 97, 95 and 92.
    const double d = echoInterval != 0 ? double(echoInterval)
                                       : (double(view->currentTime) - view->previousTime) / echoCount;
    const int32_t p = GetPeriod(), q = GetLoopLength();
    for (int32_t i = 1; i < echoCount; ++i) {
        if (instance->Trails(view->bodyIndex) != nullptr && HasTrail())
            instance->UploadTrail(view->bodyIndex, i * body->emitterCount + m);
        const int32_t t = PtcTruncate(double(view->currentTime) - std::round(double(i) * d));
        const int32_t counter = Counter(*this, *view, t);
        float time[4];
        TimeVector(time, params[10][0], t, q, p, counter);
        WriteVs(kRegParamTime, time, 1);
        float fade[4];
        std::memcpy(fade, params[14], sizeof fade);
        // With a base of 1 and a step of -0.25, echo 2 gets half of the view's fade. The base draw
        // uses the view's fade as it is.
        fade[3] = (echoAlphaBase + float(i) * echoAlphaStep) * view->fade;
        WriteVs(kRegParamFade, fade, 1);
        drawSources();
    }
}

void CPtcEmit::CompositeRect(const CPtcIns& instance, int32_t out[4]) const {
    const vqd::render_context* c = vqd::gs_current_render_context();
    out[0] = out[1] = out[2] = out[3] = 0;
    if (c == nullptr) return;
    const vqd::render_transform_block& t = c->transform;
    const float left = t.viewport_origin.v[0], top = t.viewport_origin.v[1];
    const float right = left + t.viewport_size.v[0], bottom = top + t.viewport_size.v[1];
    float x0 = right, y0 = bottom, x1 = left, y1 = top;  // empty until a corner extends it
    const float* w = instance.GetWorldMatrix();
    for (int32_t k = 0; k < 8; ++k) {
        // The low three bits of k choose the sign on each axis, so k = 5 is the corner at +x, -y,
        // +z.
        const float local[3] = {box[0] + ((k & 1) ? halfExtents[0] : -halfExtents[0]),
                                box[1] + ((k & 2) ? halfExtents[1] : -halfExtents[1]),
                                box[2] + ((k & 4) ? halfExtents[2] : -halfExtents[2])};
        float p[3];
        for (int j = 0; j < 3; ++j) p[j] = local[0] * w[j] + local[1] * w[4 + j] + local[2] * w[8 + j] + w[12 + j];
        float clip[4], eye[4];
        for (int j = 0; j < 4; ++j) {
            clip[j] = p[0] * t.view_projection.m[0][j] + p[1] * t.view_projection.m[1][j] +
                      p[2] * t.view_projection.m[2][j] + t.view_projection.m[3][j];
            eye[j] = p[0] * t.view.m[0][j] + p[1] * t.view.m[1][j] + p[2] * t.view.m[2][j] + t.view.m[3][j];
        }
        if (clip[3] > 0.0f) {
            // Maps clip space to pixels, with y flipped because the viewport counts downwards. For
            // a 1920 by 1080 viewport at the origin, a clip position with x = 1, y = 1, w = 2
            // lands at (1440, 270).
            const float sx = left + (0.5f + 0.5f * clip[0] / clip[3]) * t.viewport_size.v[0];
            const float sy = top + (0.5f - 0.5f * clip[1] / clip[3]) * t.viewport_size.v[1];
            x0 = std::min(x0, sx);
            x1 = std::max(x1, sx);
            y0 = std::min(y0, sy);
            y1 = std::max(y1, sy);
        } else {
            // Behind the camera the projection folds over: the corner's side opens the rectangle to that
            // edge over the whole height.
            y0 = top;
            y1 = bottom;
            // The side comes from the view-space x, since dividing by a w of zero or less would
            // give no usable screen position.
            if (eye[0] < 0.0f)
                x0 = left;
            else
                x1 = right;
        }
    }
    // With every corner in front of the camera and past the right edge, both x values clamp to
    // that edge and the width is zero. std::clamp needs left <= right and top <= bottom, so the
    // viewport size must not be negative.
    x0 = std::clamp(x0, left, right);
    x1 = std::clamp(x1, left, right);
    y0 = std::clamp(y0, top, bottom);
    y1 = std::clamp(y1, top, bottom);
    if (x1 < x0) x1 = x0;
    if (y1 < y0) y1 = y0;
    // Rounded outwards so partly covered pixels stay inside: 10.3 to 20.2 becomes 10 to 21.
    out[0] = int32_t(std::floor(x0));
    out[1] = int32_t(std::floor(y0));
    out[2] = int32_t(std::ceil(x1));
    out[3] = int32_t(std::ceil(y1));
}

// Does nothing for an emitter without the off-screen flag, so Draw can call it unconditionally. A
// null instance is accepted and only drops the screen rectangle and the depth handling, but the
// light and camera flags read the view directly and need it non-null, which Draw has checked.
void CPtcEmit::Composite(CPtcIns* instance, const CPtcBody* /*body*/, const PtcViewParams* view) {
    if (!IsOffscreen()) return;
    // Output has to leave target 42 before that target is bound as a texture below, as a surface
    // cannot be reliably sampled while it is being rendered to.
    if (savedTarget != kPtcNoTarget) CRenderTarget::Select(savedTarget);
    savedTarget = kPtcNoTarget;
    // The composite blends by the emitter's own blend index (it takes the place of the composite mode 3:
    // both are the low four bits of the blend word).
    vqd::gs_set_blend_mode(blendIndex);
    vqd::gs_set_shader_selection_word(kPtcCompositeShaderSelection);
    // The body's depth shift placed its particles in the off-screen target; the composite is a screen draw.
    const float shift = instance != nullptr && view != nullptr ? instance->GetDepthShift(view->bodyIndex) : 0.0f;
    if (shift != 0.0f) vqd::gs_set_depth_bias(0.0f, 0.0f);
    if (flags & kPtcEmitCompositeLight) {
        WritePs(kRegPixel, compositeA, 1);
        WritePs(kRegPixel + 1, compositeB, 1);
        WritePs(kRegPixel + 2, view->lightDirection, 1);
        WritePs(kRegPixel + 3, view->halfVector, 1);
        // The light vectors fill 208 to 211, so the camera rows start at 212 here; without the
        // light flag only 208 is taken and they start at 209.
        if (flags & kPtcEmitCompositeCamera) WriteCameraRows(kRegPixel + 4, *view);
    } else {
        WritePs(kRegPixel, compositeA, 1);
        if (flags & kPtcEmitCompositeCamera) WriteCameraRows(kRegPixel + 1, *view);
        if (flags & kPtcEmitCompositeScene) CRenderTarget::SetTexture(kCompositeSceneTarget, 1);
    }
    vqd::gs_set_state_word(0, vqd::gs_engine_composite_state_word());
    vqd::gs_set_state_word(1, vqd::gs_engine_state_word(compositeStateIndex));
    if ((flags & kPtcEmitCompositeCamera) && compositeTexture != -1) vqd::gs_set_texture_unit(4, compositeTexture);
    CRenderTarget::SetTexture(kOffscreenTarget, 0);

    if (instance != nullptr) {
        int32_t rect[4];
        CompositeRect(*instance, rect);
        vqd::gs_set_screen_rect(rect, kCompositeRectFlags);
    }
    // One triangle over twice the virtual screen covers it whole; the texture coordinates keep the
    // target's texels on the pixel centres.
    const float w = kPtcVirtualScreenWidth, h = kPtcVirtualScreenHeight;
    // The coordinates run from 0 to 2 over twice the screen, so the visible part spans 0 to 1
    // before the offsets. The screen's far corner (1920, 1080) lies exactly on the triangle's long
    // edge.
    const float e = 0.5f / (2.0f * w), g = 0.5f / (2.0f * h);
    if (auto* v = static_cast<CompositeVertex*>(vqd::gs_begin_triangles(3, sizeof(CompositeVertex)))) {
        v[0] = {0.0f, 0.0f, 0.0f, compositeColour, -e, -g};
        v[1] = {0.0f, 2.0f * h, 0.0f, compositeColour, -e, 2.0f - g};
        v[2] = {2.0f * w, 0.0f, 0.0f, compositeColour, 2.0f - e, -g};
        vqd::gs_end_triangles();
    }
    // The rectangle and the depth bias are put back even when no vertex memory was obtained, so
    // later draws of the body keep its depth shift.
    if (instance != nullptr) vqd::gs_set_screen_rect(nullptr, kCompositeRectFlags);
    if (shift != 0.0f) vqd::gs_set_depth_bias(shift, 0.0f);
}
