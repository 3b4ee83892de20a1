/*
 * Simulates raindrops in a fixed array and draws each as a streak lit by the stage light. The
 * parameters come from the front of an override stack, or from the stage default when it is empty.
 * A drop is live while its life is above zero, and first and end bound the live slots: Spawn
 * widens that range, Update moves the drops and trims it, Draw walks it. Draw also keeps its view
 * matrix for the next call, which needs it for the streak tails.
 */
#include "src/effect/rain_line.h"

#include <bit>
#include <cmath>
#include <cstring>

#include "engine/collision/world_queries.h"
#include "engine/gs/gs_render.h"
#include "engine/gs/gs_texture_2d.h"
#include "engine/gs/render_context.h"
#include "engine/gs/state_packets.h"
#include "engine/gs/texture_handle.h"
#include "engine/model/material_state.h"
#include "src/effect/effect_draw_state.h"
#include "src/effect/effect_play_cmn.h"
#include "src/light_manager/light_manager.h"
#include "src/wanderer/random15.h"

namespace {
namespace rain_line {

StageRainLineParams g_stageDefault;

// Built by shifts, so neither the host's byte order nor the alignment of p matters: 3F 80 00 00
// gives 1.0.
float BigEndianFloat(const uint8_t* p) {
    return std::bit_cast<float>(uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | uint32_t(p[3]));
}

// p (x, y, z, 1) times a row-vector matrix.
void TransformPoint(float out[4], const float* p, const float* m) {
    for (int j = 0; j < 4; ++j) out[j] = p[0] * m[j] + p[1] * m[4 + j] + p[2] * m[8 + j] + m[12 + j];
}

// Clamps before rounding, so lround never sees a huge value; 0.5 becomes 127.5 and is stored as
// 128.
uint8_t PackChannel(float v) {
    const float scaled = v * 255.0f;
    if (!(scaled > 0.0f)) return 0;  // NaN too
    if (scaled >= 255.0f) return 255;
    return uint8_t(std::lround(scaled));
}

constexpr uint32_t kVertexBytes = 24;

// Layout: 12 bytes of position, 4 of colour, 8 of zeros, 24 in all. The fourth byte comes from
// alpha; colour[3] is not used.
void WriteVertex(uint8_t* out, const float* p, const uint8_t colour[4], uint8_t alpha) {
    std::memcpy(out, p, 12);
    out[12] = colour[0];
    out[13] = colour[1];
    out[14] = colour[2];
    out[15] = alpha;
    std::memset(out + 16, 0, 8);
}

}  // namespace rain_line
}  // namespace

// ---- values in force

StageRainLineParams GetStageRainLineParams() {
    if (const void* top = EffectOverrideFront(g_StageRainLineOverrides)) return *static_cast<const StageRainLineParams*>(top);
    return rain_line::g_stageDefault;
}

void SetStageRainLineDefaults(const void* source, uint32_t bytes) {
    // A missing or short block restores the built-in values, so those of an earlier stage do not
    // linger.
    if (source == nullptr || bytes < sizeof(StageRainLineParams)) {
        rain_line::g_stageDefault = StageRainLineParams();
        return;
    }
    const auto* p = static_cast<const uint8_t*>(source);
    float v[6];
    for (int i = 0; i < 6; ++i) v[i] = rain_line::BigEndianFloat(p + 4 * i);
    rain_line::g_stageDefault = StageRainLineParams{v[0], v[1], v[2], v[3], v[4], v[5]};
}

bool EffectStageRainLineEventPlayer::Begin(const EffectEventParams& p) {
    const EffectCmnData* e = p.element;
    // The parameters follow a 4-byte lead. A block too short for both leaves the stack as it was,
    // and the event still counts as begun.
    if (e == nullptr || e->kind == nullptr || e->kindSize < 4 + sizeof(StageRainLineParams)) return true;
    // Copied as they stand, with no byte swap, unlike the stage default.
    std::memcpy(&params, e->kind + 4, sizeof params);
    // Never stacked twice: a node already in the stack leaves it before it goes on top again.
    UnlinkStageRainLineParams(&node);
    node.LinkFront(&g_StageRainLineOverrides);
    return true;
}

// ---- drops

void InitStageRainDrop(StageRainDrop& d, const float* position, const float* velocity, const StageRainLineParams& params) {
    d.life = 60.0f;
    const float r = float(Random15()) * kRandom15ToUnit;
    d.size = params.dropSizeMin + r * (params.dropSizeMax - params.dropSizeMin);
    d.position[0] = position[0];
    d.position[1] = position[1];
    d.position[2] = position[2];
    d.position[3] = 1.0f;
    // The fourth component is copied too, and Update adds it to position[3]. It should be 0, since
    // the ground test relies on position[3] staying 1.
    std::memcpy(d.velocity, velocity, sizeof d.velocity);
    ct::segment s{};
    // The ground is probed once, straight down from the spawn point; Update then needs just a
    // plane test for each drop.
    s.start = ct::vec4{d.position[0], d.position[1], d.position[2], 1.0f};
    s.direction = ct::vec4{0.0f, -1.0f, 0.0f, 0.0f};
    s.end = ct::vec4{d.position[0], d.position[1] - kStageRainProbeLength, d.position[2], kStageRainProbeLength};
    ct::hit_result hit{};
    if (ct::segment_cast(&hit, s, 0xFFFF) != 0) {
        d.ground[0] = hit.normal.x;
        d.ground[1] = hit.normal.y;
        d.ground[2] = hit.normal.z;
        // Plane distance, so that points above the ground give a positive sum. With normal (0, 1,
        // 0) and a hit at y = 2 this is -2: a drop at y = 5 gives 3, and at y = 2 it gives 0 and
        // dies.
        d.ground[3] = -(hit.normal.x * hit.point.x + hit.normal.y * hit.point.y + hit.normal.z * hit.point.z);
    } else {
        // No hit: a level plane at the end of the probe stands in, so the drop still ends there.
        d.ground[0] = 0.0f;
        d.ground[1] = 1.0f;
        d.ground[2] = 0.0f;
        d.ground[3] = -(d.position[1] - kStageRainProbeLength);
    }
}

void EffectStageRainLinePtclMngr::ResetRange() {
    first = end = 0;
    // Every fifth element is on the diagonal, so this is the identity matrix.
    for (int k = 0; k < 16; ++k) lastView[k] = (k % 5 == 0) ? 1.0f : 0.0f;
}

StageRainDrop* EffectStageRainLinePtclMngr::Spawn(const float* position, const float* velocity,
                                                  const StageRainLineParams& params) {
    if (drops == nullptr || capacity == 0 || position == nullptr || velocity == nullptr) return nullptr;
    // The value capacity means that no slot has been found.
    uint32_t slot = capacity;
    if (end == 0) {
        slot = 0;
    } else {
        // Looks for a dead slot below end first, from the top down, which keeps the range short,
        // and goes past end only when there is none. With slots 0 to 4 in use and 3 dead, 3 is
        // taken; with all five live, slot 5 is next.
        for (uint32_t i = end; i-- > 0;)
            if (!(drops[i].life > 0.0f)) {
                slot = i;
                break;
            }
        if (slot == capacity)
            for (uint32_t i = end; i < capacity; ++i)
                if (!(drops[i].life > 0.0f)) {
                    slot = i;
                    break;
                }
        if (slot == capacity) return nullptr;
    }
    StageRainDrop& d = drops[slot];
    InitStageRainDrop(d, position, velocity, params);
    if (slot >= end)
        end = slot + 1;
    else if (slot < first)
        first = slot;
    return &d;
}

void EffectStageRainLinePtclMngr::Update(float dt) {
    for (uint32_t i = first; i < end && i < capacity; ++i) {
        StageRainDrop& d = drops[i];
        // A dead slot stays dead: it is not moved and cannot come back wherever its old ground lets it.
        if (!(d.life > 0.0f)) continue;
        // The step is added, so life runs down with a negative dt: at -1 a new drop lasts at most
        // 60 updates. The motion below is not scaled by dt; each call is one whole step.
        d.life = std::fmax(0.0f, d.life + dt);
        d.velocity[1] += kStageRainGravityStep;
        for (int k = 0; k < 4; ++k) {
            d.velocity[k] *= kStageRainDrag;
            d.position[k] += d.velocity[k];
        }
        const float side = d.ground[0] * d.position[0] + d.ground[1] * d.position[1] + d.ground[2] * d.position[2] +
                           d.ground[3] * d.position[3];
        if (side <= 0.0f) d.life = 0.0f;
    }
    TrimLiveRange();
}

void EffectStageRainLinePtclMngr::TrimLiveRange() {
    if (end > capacity) end = capacity;
    uint32_t low = first;
    while (low < end && !(drops[low].life > 0.0f)) ++low;
    // With nothing live the range returns to 0, 0, which lets Draw leave early and Spawn begin at
    // slot 0 again.
    if (low >= end) {
        first = end = 0;
        return;
    }
    // Slot low is live here, so this cannot wrap and the search stops there at the latest. With
    // slots 2 and 4 live in the range 0 to 6, the result is first 2, end 5.
    uint32_t high = end - 1;
    while (high > low && !(drops[high].life > 0.0f)) --high;
    first = low;
    end = high + 1;
}

void EffectStageRainLinePtclMngr::Draw(const StageRainLineParams& params) {
    drawn = 0;
    if (first == end) return;
    vqd::render_context* c = vqd::gs_current_render_context();
    if (c == nullptr) return;
    vqd::gs_set_blend_mode(1);
    vqd::gs_set_depth_mode(2);
    effect_draw::SetCullMode(2);
    c->vs_index = 0;
    c->ps_index = 0;
    c->dirty |= (1u << vqd::kDirtyVertexShader) | (1u << vqd::kDirtyPixelShader);
    vqd::gs_set_texture_unit(0, -1);
    // Untextured: stage 0 samples with the backend's default word and no material stays bound.
    vqd::gs_context_set_sampler_word(vqd::kTextureSamplerWordDefault);
    vqd::gs_render_state_block& state = vqd::gs_render_state();
    state.material = nullptr;
    state.texture0 = 0;

    float vPrev[16], v[16], p[16];
    // The previous view has to be copied out before lastView is overwritten with the current one.
    std::memcpy(vPrev, lastView, sizeof vPrev);
    std::memcpy(v, &c->transform.view.m[0][0], sizeof v);
    std::memcpy(p, &c->transform.projection.m[0][0], sizeof p);
    std::memcpy(lastView, v, sizeof lastView);
    static constexpr float kIdentity[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    // The vertices are written in view space already, so the view must be identity while they are
    // drawn; the real one is put back at the end.
    vqd::gs_set_view_matrix(kIdentity);
    vqd::gs_set_world_default();

    // The line buffer is sized by this count, so the test must match the one in the writing loop,
    // or the buffer would be overrun or left part empty.
    uint32_t n = 0;
    for (uint32_t i = first; i < end && i < capacity; ++i)
        if (drops[i].life > 0.0f) ++n;
    auto* out = n != 0 ? static_cast<uint8_t*>(vqd::gs_begin_lines(4 * n, rain_line::kVertexBytes)) : nullptr;
    if (out != nullptr) {
        // The stage directional light (set 1, light 0): colour bytes in their stored order, and its direction
        // turned into view space.
        float colour[4] = {0, 0, 0, 0}, light[3] = {0, 0, 0};
        if (const CActLightManager* lights = GetLightManager()) {
            const uint32_t packed = lights->GetDirLightColor(1, 0);
            uint8_t bytes[4];
            std::memcpy(bytes, &packed, 4);
            const float scale = lights->GetDirLightIntensity(1, 0) * params.brightness;
            for (int k = 0; k < 4; ++k) colour[k] = float(bytes[k]) * 0.003921569f * scale;
            float dir[4] = {0, 0, 0, 0}, unused[4] = {0, 0, 0, 0};
            lights->GetDirLightDir(1, 0, dir, unused);
            // A direction is only rotated, so the matrix's translation row is left out.
            for (int j = 0; j < 3; ++j) light[j] = dir[0] * v[j] + dir[1] * v[4 + j] + dir[2] * v[8 + j];
        }
        for (uint32_t i = first; i < end && i < capacity; ++i) {
            const StageRainDrop& d = drops[i];
            if (!(d.life > 0.0f)) continue;
            float head[4], tail[4];
            // Update adds the velocity to the position last, so subtracting it gives the point
            // before that step.
            const float back[3] = {d.position[0] - d.velocity[0], d.position[1] - d.velocity[1],
                                   d.position[2] - d.velocity[2]};
            rain_line::TransformPoint(head, d.position, v);
            // The tail uses the previous view, so the streak shows the camera's movement as well
            // as the drop's.
            rain_line::TransformPoint(tail, back, vPrev);
            float mid[3], tailS[3], headS[3];
            for (int k = 0; k < 3; ++k) {
                mid[k] = (head[k] + tail[k]) * 0.5f;
                // Scales the streak about its midpoint: 1 keeps its length, 0 shrinks it to a
                // point.
                tailS[k] = mid[k] + (tail[k] - mid[k]) * params.streakScale;
                headS[k] = mid[k] + (head[k] - mid[k]) * params.streakScale;
            }
            const float dd = mid[0] * mid[0] + mid[1] * mid[1] + mid[2] * mid[2];
            float lm = 0.0f;
            if (dd > 0.0f) {
                float r = 1.0f / std::sqrt(dd);
                // One Newton step on the reciprocal square root; an exact r gives a factor of (3 -
                // 1) / 2 = 1 and stays unchanged.
                r = r * (3.0f - dd * r * r) * 0.5f;
                lm = (light[0] * mid[0] + light[1] * mid[1] + light[2] * mid[2]) * r;
            }
            // For a unit light direction lm is the cosine between the light and the line of sight,
            // so k runs from 0.5 when they are at right angles to 1 when they are parallel, either
            // way round.
            const float k = (1.0f + lm * lm) * 0.5f;
            // Only a midpoint in front of the eye is divided by; anything else is written black.
            float f = 0.0f, s = 0.0f;
            if (mid[2] < -kStageRainEyeEpsilon) {
                float a4[4], b4[4];
                rain_line::TransformPoint(a4, tailS, p);
                rain_line::TransformPoint(b4, headS, p);
                if (a4[3] > kStageRainEyeEpsilon && b4[3] > kStageRainEyeEpsilon) {
                    // mid[2] is negative here, so a positive size gives a positive a, the drop's
                    // projected width. The longer the streak on screen, the dimmer it gets: a =
                    // 0.01 and len = 0.03 give f = 0.25.
                    const float a = d.size * -2.0f * p[0] / mid[2];
                    const float dx = a4[0] / a4[3] - b4[0] / b4[3], dy = a4[1] / a4[3] - b4[1] / b4[3];
                    const float len = std::sqrt(dx * dx + dy * dy);
                    if (len + a > 0.0f) f = a / (len + a);
                }
                s = std::fmin(1.0f, std::fmax(0.0f, -(d.size * 1920.0f * p[0]) / mid[2]));
            }
            uint8_t packed[4];
            // s enters squared, so a thin or distant drop fades quickly: s = 0.5 leaves a quarter
            // of the brightness.
            for (int ch = 0; ch < 4; ++ch) packed[ch] = rain_line::PackChannel(colour[ch] * k * s * s * f);
            // Two lines, tail to middle and middle to head. Alpha is 0 at the outer ends and 255
            // in the middle, so the streak fades out both ways.
            rain_line::WriteVertex(out, tailS, packed, 0);
            rain_line::WriteVertex(out + rain_line::kVertexBytes, mid, packed, 255);
            rain_line::WriteVertex(out + 2 * rain_line::kVertexBytes, mid, packed, 255);
            rain_line::WriteVertex(out + 3 * rain_line::kVertexBytes, headS, packed, 0);
            out += 4 * rain_line::kVertexBytes;
        }
        vqd::gs_end_lines();
        drawn = n;
    }
    // Runs even when no line buffer was obtained, because the identity view was already set by
    // then.
    vqd::gs_set_view_matrix(v);
}
