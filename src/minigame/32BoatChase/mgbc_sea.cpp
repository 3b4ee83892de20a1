/*
 * Drops foam rings behind whatever moves on the water, ages them and draws them after the base sea
 * surface. Emitters belong to their callers: InitTrail places one, EmitTrail then turns its travel
 * into rings, and RemoveTrailRings frees the rings that carry its id. All emitters feed one linked
 * list owned by the sea, which Update ages and Draw reads. The static emitter calls find the sea
 * through Get and also run without one; the points then stay unprojected and no ring is made.
 */
#include "src/minigame/32BoatChase/mgbc_sea.h"

#include <cmath>
#include <cstring>
#include <new>

#include "engine/base/fast_math.h"
#include "engine/base/half_float.h"
#include "engine/base/heap.h"
#include "engine/base/heap_category.h"
#include "engine/gs/gs_render.h"
#include "engine/gs/gs_texture_2d.h"
#include "engine/gs/gs_draw_state.h"
#include "engine/gs/immediate_draw.h"
#include "engine/gs/render_context.h"
#include "engine/model/material_state.h"
#include "src/action/action_manager.h"
#include "src/effect/effect_draw_state.h"
#include "src/mission/mission_flags.h"
#include "src/render_target/render_target.h"
#include "src/util/math_helper.h"
#include "src/wanderer/random15.h"

namespace {
namespace mgbc_sea {

constexpr float kRand15Scale = 1.0f / 32767.0f;
// The quad corners in drawing order, as signs of (x, z).
constexpr float kCornerSigns[4][2] = {{-1.0f, -1.0f}, {1.0f, -1.0f}, {1.0f, 1.0f}, {-1.0f, 1.0f}};

float Draw01() { return float(Random15()) * kRand15Scale; }

// The frame step of time group 0, times the ticks per frame when that is 2 or more.
float RingFrameStep() {
    // Without an action manager the rings age by one frame per call. With a scaled delta of 1 and
    // a game speed of 3 they age by three.
    if (g_pActionManager == nullptr) return 1.0f;
    float d = g_pActionManager->GetScaledDeltaTime(0);
    if (g_pActionManager->m_gameSpeed >= 2) d *= float(g_pActionManager->m_gameSpeed);
    return d;
}

float Clamp01(float x) { return x < 0.0f ? 0.0f : (x > 1.0f ? 1.0f : x); }

}  // namespace mgbc_sea
}  // namespace

MGBCSea::~MGBCSea() { ClearRings(); }

EffectSea* MGBCSea::Create(const SeaCreateDesc& desc) {
    auto* sea = new (std::nothrow) MGBCSea;
    if (sea == nullptr) return nullptr;
    if (!sea->Init(desc)) {
        sea->Release();
        return nullptr;
    }
    return sea;
}

// The cast gives null when the current sea is of another kind, so callers test the result even
// while a sea exists.
MGBCSea* MGBCSea::Get() { return SeaHasTrailRings() ? dynamic_cast<MGBCSea*>(EffectSea::Instance()) : nullptr; }

void MGBCSea::Update() {
    UpdateRings(mgbc_sea::RingFrameStep());
    EffectSea::Update();
}

void MGBCSea::Draw() {
    EffectSea::Draw();
    DrawRings();
}

// ---- emitters

void MGBCSea::PairPoint(const float matrix[16], int32_t i, float out[4]) {
    // Masking the index keeps it at 0 or 1. For an unrotated boat at (10, 0, 5) the two points are
    // (9.45, 0, 5) and (10.55, 0, 5).
    const float* o = kBcTrailPairOffsets[i & 1];
    for (int c = 0; c < 4; ++c) out[c] = o[0] * matrix[c] + o[1] * matrix[4 + c] + o[2] * matrix[8 + c] + matrix[12 + c];
}

void MGBCSea::ProjectToPlane(float point[4]) const {
    const float* n = m_plane;
    // s is the signed distance to the plane, which holds only while the normal has unit length.
    // With plane (0, 1, 0, -2) and a point at y = 5, s is 3 and y becomes 2; the point's w is left
    // alone.
    const float s = point[0] * n[0] + point[1] * n[1] + point[2] * n[2] + n[3];
    for (int c = 0; c < 3; ++c) point[c] -= s * n[c];
}

void MGBCSea::InitTrail(BcSeaTrail* trail, const float point[4]) {
    if (trail == nullptr || point == nullptr) return;
    float p[4];
    std::memcpy(p, point, sizeof p);
    if (const MGBCSea* sea = Get()) sea->ProjectToPlane(p);
    // The random start varies the travel before the first ring, so emitters placed together need
    // not drop in step: a start of 0.5 leaves 0.3 units to go.
    trail->accumulator = mgbc_sea::Draw01();
    std::memcpy(trail->lastPoint, p, sizeof p);
}

void MGBCSea::InitTrailPair(BcSeaTrail* trails, const float matrix[16]) {
    if (trails == nullptr || matrix == nullptr) return;
    for (int32_t i = 0; i < 2; ++i) {
        float p[4];
        PairPoint(matrix, i, p);
        InitTrail(&trails[i], p);
    }
}

void MGBCSea::EmitTrail(BcSeaTrail* trail, const float point[4]) {
    if (trail == nullptr || point == nullptr) return;
    MGBCSea* sea = Get();
    float p[4];
    std::memcpy(p, point, sizeof p);
    if (sea != nullptr) sea->ProjectToPlane(p);
    float d[4];
    for (int c = 0; c < 4; ++c) d[c] = p[c] - trail->lastPoint[c];
    // The last point moves on at every call, ring or not, so d and step cover this call's travel
    // and not the distance since the last ring.
    std::memcpy(trail->lastPoint, p, sizeof p);
    const float step = std::sqrt(d[0] * d[0] + d[1] * d[1] + d[2] * d[2]);
    // With the flag bit set the accumulator is bypassed and each call asks for a ring. Otherwise
    // moves of 0.4 units add about 0.67 each, so from 0 the second one drops. The reset to 0
    // discards the excess: one call makes at most one ring, however far the emitter went.
    if (IsMissionFlagBit29() == 0) {
        trail->accumulator += step * kBcTrailStepScale;
        if (trail->accumulator < 1.0f) return;
        trail->accumulator = 0.0f;
    }
    if (sea == nullptr) return;
    BcTrailSpawn spawn;
    spawn.owner = trail->id;
    spawn.life = mgbc_sea::Draw01() * kBcRingMaxLife;
    spawn.step = step;
    std::memcpy(spawn.position, p, sizeof p);
    std::memcpy(spawn.displacement, d, sizeof d);
    sea->NewRing(spawn);
}

void MGBCSea::EmitTrailPair(BcSeaTrail* trails, const float matrix[16]) {
    if (trails == nullptr || matrix == nullptr) return;
    for (int32_t i = 0; i < 2; ++i) {
        float p[4];
        PairPoint(matrix, i, p);
        EmitTrail(&trails[i], p);
    }
}

void MGBCSea::RemoveTrailRings(const BcSeaTrail* trail) {
    if (trail == nullptr) return;
    if (MGBCSea* sea = Get()) sea->RemoveRingsOf(trail->id);
}

// ---- the ring list

BcTrailRing* MGBCSea::LinkRing(BcTrailRing** list, const BcTrailSpawn& spawn) {
    if (list == nullptr) return nullptr;
    MemoryCategoryScopeExit scope(vqd::heap_push_category(vqd::eHEAP_CATEGORY_EFFECT, 0));
    auto* ring = new (std::nothrow) BcTrailRing;
    if (ring == nullptr) return nullptr;
    InitRing(ring, spawn);
    ring->next = *list;
    if (*list != nullptr) (*list)->prev = ring;
    *list = ring;
    return ring;
}

void MGBCSea::InitRing(BcTrailRing* ring, const BcTrailSpawn& spawn) {
    ring->owner = spawn.owner;
    ring->life = spawn.life;
    std::memcpy(ring->position, spawn.position, sizeof ring->position);
    ring->alpha = 1.0f;
    ring->size = spawn.step;
    ring->angle = 0.0f;
    const float* d = spawn.displacement;
    // The corner shape is a square squeezed along the direction of travel: half-extent f (0.1 to
    // 4) across it and l along it. Without travel l equals f; a step of 0.6 gives l = f * 0.0667 /
    // 0.6667, a tenth of f. Turning back by -theta expresses the result on the world x and z axes,
    // so a move straight along +z gives X = (f, 0, 0), Z = (0, 0, l) and corners at (±f, ±l).
    const float theta = vqd::math_atan2(d[0], d[2]);
    const float F[3] = {std::sin(theta), 0.0f, std::cos(theta)};
    const float R[3] = {std::cos(theta), 0.0f, -std::sin(theta)};
    const float f = mgbc_sea::Draw01() * 3.9f + 0.1f;
    const float len = std::sqrt(d[0] * d[0] + d[1] * d[1] + d[2] * d[2]);
    const float l = (f * kBcRingGrowth) / (len + kBcRingGrowth);
    const float c = std::cos(-theta), s = std::sin(-theta);
    float X[3], Z[3];
    for (int k = 0; k < 3; ++k) {
        const float a = R[k] * f, b = F[k] * l;
        X[k] = a * c - b * s;
        Z[k] = b * c + a * s;
    }
    for (int i = 0; i < 4; ++i) {
        const float sx = mgbc_sea::kCornerSigns[i][0], sz = mgbc_sea::kCornerSigns[i][1];
        ring->corners[2 * i] = sx * X[0] + sz * Z[0];
        ring->corners[2 * i + 1] = sx * X[2] + sz * Z[2];
    }
}

void MGBCSea::FreeRing(BcTrailRing* ring) {
    // A ring without prev is taken for the head of m_rings, so a ring that LinkRing put on some
    // other list must not be freed here.
    if (ring->prev != nullptr)
        ring->prev->next = ring->next;
    else
        m_rings = ring->next;
    if (ring->next != nullptr) ring->next->prev = ring->prev;
    delete ring;
}

void MGBCSea::RemoveRingsOf(uint32_t owner) {
    for (BcTrailRing* r = m_rings; r != nullptr;) {
        // The successor is read first because FreeRing deletes r.
        BcTrailRing* next = r->next;
        if (r->owner == owner) FreeRing(r);
        r = next;
    }
}

void MGBCSea::ClearRings() {
    while (m_rings != nullptr) FreeRing(m_rings);
}

uint32_t MGBCSea::RingCount() const {
    uint32_t n = 0;
    for (const BcTrailRing* r = m_rings; r != nullptr; r = r->next) ++n;
    return n;
}

void MGBCSea::UpdateRings(float step) {
    for (BcTrailRing* r = m_rings; r != nullptr;) {
        BcTrailRing* next = r->next;
        const float life = r->life - step;
        // A ring born with life 0 ends here at its first update, before the division by r->life
        // below.
        if (life <= 0.0f) {
            FreeRing(r);
        } else {
            // The factors telescope, so alpha is always the share of the first lifetime still
            // left, whatever the frame steps. From 100 frames, two steps of 1 give 0.99 and then
            // 0.99 * 98 / 99 = 0.98. The old life is needed here, so it is overwritten last.
            r->alpha = r->alpha * life / r->life;
            r->size += step * kBcRingGrowth;
            r->angle += step * kBcRingTurn;
            r->life = life;
        }
        r = next;
    }
}

// ---- drawing

void MGBCSea::SetRingRenderState(int32_t texture) {
    vqd::gs_set_blend_mode(kBcRingBlendMode);
    if (vqd::gs_texture_unit(0) != texture) vqd::gs_set_texture_unit(0, texture);
    // The rings are added into the target being drawn (the sea's height target): its word's two halves are
    // the draw's input targets.
    const uint32_t target = uint32_t(CRenderTarget::GetCurrent());
    vqd::gs_set_state_word(0, uint16_t(target & 0xFFFFu));
    vqd::gs_set_state_word(1, uint16_t(target >> 16));
    vqd::gs_mesh_set_depth(kBcRingDepthBits);
    effect_draw::SetShadingType(kBcRingShadingType);
    // Just the low three bits of the sampler word are replaced, so 0x35 becomes 0x32. The word is
    // read after the texture is bound, to keep that texture's other bits.
    if (const vqd::render_context* c = vqd::gs_current_render_context())
        vqd::gs_context_set_sampler_word(uint16_t((c->ps_sampler_words[0] & ~kBcSamplerModeBits) | kBcRingSamplerMode));
    effect_draw::SetShaderPair(kBcRingShader);
}

void MGBCSea::DrawRings() {
    const int32_t texture = GetRingTexture();
    if (texture == -1 || m_rings == nullptr) return;
    uint32_t left = RingCount();
    SetRingRenderState(texture);
    const BcTrailRing* r = m_rings;
    while (left > 0) {
        // A batch holds at most 219 rings, or 219 * 4 * 28 = 24528 bytes of vertices; 500 rings go
        // out as 219, 219 and 62.
        const uint32_t batch = left < kBcRingsPerBatch ? left : kBcRingsPerBatch;
        left -= batch;
        auto* v = static_cast<BcRingVertex*>(vqd::gs_begin_quads(batch * 4, kBcRingVertexBytes));
        for (uint32_t i = 0; i < batch; ++i, r = r->next) {
            // When no vertex memory was given, the loop still walks the list, so the next batch
            // starts at the right ring. v stays null and the closing gs_end_quads is skipped.
            if (v == nullptr) continue;
            // The angle does not rotate the quad: it drives a sine pulse of the shade, with one
            // full cycle every 60 frames. A new ring starts at 0.5, stored as 127.
            const float shade = mgbc_sea::Clamp01((std::sin(r->angle) + 1.0f) * 0.5f);
            const uint32_t colour = uint32_t(uint8_t(r->alpha * 255.0f)) | uint32_t(uint8_t(shade * 255.0f)) << 8;
            for (int k = 0; k < 4; ++k, ++v) {
                const float sx = mgbc_sea::kCornerSigns[k][0], sz = mgbc_sea::kCornerSigns[k][1];
                v->position[0] = r->position[0] + sx * r->size;
                v->position[1] = r->position[1];
                v->position[2] = r->position[2] + sz * r->size;
                v->colour = colour;
                v->corner[0] = vqd::float_to_half(r->corners[2 * k]);
                v->corner[1] = vqd::float_to_half(r->corners[2 * k + 1]);
                v->uv[0] = vqd::float_to_half(sx);
                v->uv[1] = vqd::float_to_half(sz);
            }
        }
        if (v != nullptr) vqd::gs_end_quads();
    }
}
