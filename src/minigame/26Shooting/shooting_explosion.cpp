#include "src/minigame/26Shooting/shooting_explosion.h"

#include <algorithm>
#include <cmath>
#include <new>

#include "engine/base/heap.h"
#include "engine/base/heap_category.h"
#include "engine/gs/immediate_draw.h"
#include "engine/gs/render_context.h"
#include "engine/gs/transform_state.h"
#include "src/effect/effect_draw_state.h"
#include "src/minigame/26Shooting/mg_shooting_environment.h"
#include "src/minigame/26Shooting/shooting_resource.h"
#include "src/minigame/26Shooting/shooting_sound.h"
#include "src/minigame/26Shooting/shooting_water_ring.h"
#include "src/wanderer/random15.h"

namespace MGShooting {

namespace {

constexpr float kPuffEpsilon = 1.1920929e-7f;
constexpr float kPuffHalfPi = 1.5707964f;
constexpr float kPuffRise = 0.0013611112f;
constexpr float kPuffDrag = 0.96f;
constexpr float kPuffLightFloor = 0.01f;

float PuffRandom() { return float(Random15()) / 32767.0f; }

// Gallery timers move by whole frames: a slowed frame does not count.
uint32_t PuffFrames(float step) { return step >= 1.0f && std::isfinite(step) ? uint32_t(step) : 0u; }

}  // namespace

MGShootingExplosion::MGShootingExplosion() {
    m_listLink.owner = this;
    m_listLink.PushFront(s_list);
}

MGShootingExplosion::~MGShootingExplosion() { m_listLink.Unlink(); }

int32_t MGShootingExplosion::Create(const SetUpArg& arg) {
    vqd::heap_push_category(vqd::eHEAP_CATEGORY_EFFECT, 0);
    auto* e = new (std::nothrow) MGShootingExplosion;
    vqd::heap_pop_category();
    if (e == nullptr) return 0;
    if (e->SetUp(arg) == 0) {
        e->Destroy(1);
        return 0;
    }
    return MGShootingObj::RegisterOrDestroy(e) != nullptr ? 1 : 0;
}

int32_t MGShootingExplosion::SetUp(const SetUpArg& arg) {
    m_life = uint32_t((PuffRandom() + 1.0f) * 60.0f);
    m_generations = arg.generations;
    m_spawnCountdown = m_generations != 0 ? (m_life + 3) >> 2 : 0;
    m_window = PuffRandom() + 0.5f;
    m_windowTarget = PuffRandom() * 0.5f * m_window;
    m_brightness = arg.brightness;
    m_alpha = 1.0f;
    m_size = arg.size;
    m_windowU = PuffRandom();
    m_windowV = PuffRandom();
    m_position = arg.position;
    m_velocity = arg.velocity;
    const float t = PuffRandom() * 6.2831855f;
    const float s = std::sin(t), c = std::cos(t);
    m_axisU = {c, s, 0.0f, 0.0f};
    m_axisV = {-s, c, 0.0f, 0.0f};
    m_passMask |= 2u;
    if (MGShootingSound* sound = MGShootingSound::Instance()) sound->PlayExplosion(&m_position.x);
    if (++s_madeCount % 8u == 0) {
        MGShootingWaterRingSpawn ring;
        ring.life = (0.9f * PuffRandom() + 0.2f) * 60.0f;
        ring.radius = 1.0f;
        ring.growth = (PuffRandom() + 1.0f) * 0.56666666f;
        ring.centre = m_position;
        MGShootingEnvironment* env = MGShootingEnvironment::Instance();
        MGShootingWaterRing::Spawn(env != nullptr ? &env->m_rings : nullptr, ring);
    }
    return 1;
}

int32_t MGShootingExplosion::Update(const MGShootingUpdateContext& context) {
    const uint32_t frames = PuffFrames(context.dt);
    const float* d = context.drift;
    if (m_spawnCountdown != 0) {
        m_spawnCountdown -= std::min(m_spawnCountdown, frames);
        if (m_spawnCountdown == 0) {
            const float r1 = PuffRandom(), r2 = PuffRandom(), r3 = PuffRandom();
            float k[3] = {r3 - 0.5f, (r2 + 0.1f) * 0.9090909f, r1 - 0.5f};
            const float len = std::sqrt(k[0] * k[0] + k[1] * k[1] + k[2] * k[2]);
            for (float& c : k) c /= len;
            SetUpArg child;
            child.brightness = PuffRandom() + m_brightness;
            child.generations = m_generations - 1;
            child.size = (PuffRandom() + 0.5f) * m_size;
            const float push = context.dt * 0.016666668f;
            child.position = {m_position.x + m_size * k[0], m_position.y + m_size * k[1],
                              m_position.z + m_size * k[2], m_position.w};
            child.velocity = {m_velocity.x + push * k[0], m_velocity.y + push * k[1], m_velocity.z + push * k[2],
                              m_velocity.w};
            Create(child);
        }
    }
    m_life -= std::min(m_life, frames);
    if (m_life == 0) return 0;
    m_velocity.y += kPuffRise;
    float* v = &m_velocity.x;
    float* p = &m_position.x;
    for (int32_t i = 0; i < 4; ++i) {
        v[i] = (v[i] - d[i]) * kPuffDrag + d[i];
        p[i] += v[i];
    }
    m_window += (m_windowTarget - m_window) * 0.05f;
    m_brightness += (0.0f - m_brightness) * 0.1f;
    if (m_life < 60) m_alpha = m_alpha * float(m_life) / float(m_life + 1);
    return 1;
}

void MGShootingExplosion::Draw(int32_t pass) {
    (void)pass;
    vqd::render_context* ctx = vqd::gs_current_render_context();
    if (ctx == nullptr) return;
    float view[16];
    for (int32_t r = 0; r < 4; ++r)
        for (int32_t c = 0; c < 4; ++c) view[r * 4 + c] = ctx->transform.view.m[r][c];
    effect_draw::SetShaderPair(kShootingSmokeEffect);
    const MGShootingResource* res = MGShootingResource::Instance();
    effect_draw::SetTexture(0, res != nullptr ? res->GetWaterMapId() : -1);
    effect_draw::SetDepthMode(3);
    effect_draw::SetBlendPreset(1);
    effect_draw::SetShadingType(7);
    effect_draw::SetCullMode(2);
    vqd::gs_set_view_from_stack();
    vqd::gs_set_world_default();
    auto* out = static_cast<MGShootingSmokeVertex*>(vqd::gs_begin_triangle_strip(4, sizeof(MGShootingSmokeVertex)));
    if (out != nullptr) {
        float c[3];
        for (int32_t i = 0; i < 3; ++i)
            c[i] = m_position.x * view[i] + m_position.y * view[4 + i] + m_position.z * view[8 + i] + view[12 + i];
        const float U[3] = {m_size * m_axisU.x, m_size * m_axisU.y, m_size * m_axisU.z};
        const float W[3] = {m_size * m_axisV.x, m_size * m_axisV.y, m_size * m_axisV.z};
        const float alpha = std::clamp(m_alpha, 0.0f, 1.0f);
        const uint32_t colour = uint32_t(int32_t(alpha * 255.0f)) << 24 | 0xFFFFFFu;
        for (int32_t k = 0; k < 4; ++k) {
            const float su = (k & 1) != 0 ? 1.0f : -1.0f;
            const float sw = (k & 2) != 0 ? 1.0f : -1.0f;
            MGShootingSmokeVertex& v = out[k];
            for (int32_t i = 0; i < 3; ++i) v.position[i] = c[i] + su * U[i] + sw * W[i];
            v.angleA = su * kPuffHalfPi;
            v.angleB = sw * kPuffHalfPi;
            v.heat = m_brightness;
            v.colour = colour;
            v.u = m_windowU + su * m_window;
            v.v = m_windowV + sw * m_window;
        }
        vqd::gs_end_triangle_strip();
    }
    vqd::gs_set_view_matrix(view);
}

int32_t MGShootingExplosion::QueryLight(float* brightness, ShootingVec4* direction, const float* m) {
    if (First() == nullptr) return 0;
    float sum[3] = {};
    float best = 0.0f;
    for (const MGShootingExplosion* e = First(); e != nullptr; e = e->Next()) {
        const float energy = e->m_brightness * e->m_size;
        if (energy < kPuffLightFloor) continue;
        float q[3];
        for (int32_t i = 0; i < 3; ++i)
            q[i] = e->m_position.x * m[i] + e->m_position.y * m[4 + i] + e->m_position.z * m[8 + i] + m[12 + i];
        const float len = std::sqrt(q[0] * q[0] + q[1] * q[1] + q[2] * q[2]);
        if (len <= kPuffEpsilon) {
            sum[2] += energy;
        } else {
            for (int32_t i = 0; i < 3; ++i) sum[i] += energy * q[i] / len;
        }
        best = std::max(best, energy);
    }
    const float len = std::sqrt(sum[0] * sum[0] + sum[1] * sum[1] + sum[2] * sum[2]);
    if (best < kPuffLightFloor || len <= kPuffEpsilon) return 0;
    *brightness = best;
    *direction = {sum[0] / len, sum[1] / len, sum[2] / len, 0.0f};
    return 1;
}

}  // namespace MGShooting
