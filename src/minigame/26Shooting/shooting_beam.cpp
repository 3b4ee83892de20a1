/*
 * Moves and draws two short-lived shot effects: a thinning beam between two points and a spark
 * that streaks along its own motion. Set-up fills the state from a spawn record and has to come
 * first; each step then ages that state by one frame and returns 0 once the life is used up. The
 * draws leave the state alone and turn it into a triangle strip in view space, both under the same
 * texture, depth and blend settings.
 */
#include "src/minigame/26Shooting/shooting_beam.h"

#include <cmath>
#include <cstring>

#include "engine/gs/immediate_draw.h"
#include "engine/gs/transform_state.h"
#include "src/effect/effect_draw_state.h"
#include "src/wanderer/random15.h"

namespace MGShooting {

namespace {

constexpr float kBeamPi = 3.1415927f;
constexpr float kBeamEpsilon = 1.1920929e-7f;

float BeamRandom() { return float(Random15()) / 32767.0f; }

struct BeamVertex {
    float x, y, z, a, b, c, d;
};

void BeamToView(const float (*rows)[4], const float* p, float* out) {
    for (int32_t c = 0; c < 4; ++c) out[c] = p[0] * rows[0][c] + p[1] * rows[1][c] + p[2] * rows[2][c] + rows[3][c];
}

void BeamDrawState(int32_t waterMap) {
    effect_draw::SetTexture(0, waterMap);
    effect_draw::SetDepthMode(1);
    effect_draw::SetBlendPreset(4);
    vqd::gs_set_world_default();
}

}  // namespace

void ShootingBeamBody::SetUpBeam(const MGShootingBulletSpawn& spawn) {
    m_width = spawn.width;
    m_texturePhase = BeamRandom();
    std::memcpy(m_start, spawn.start, sizeof m_start);
    std::memcpy(m_end, spawn.end, sizeof m_end);
    const float d[3] = {m_end[0] - m_start[0], m_end[1] - m_start[1], m_end[2] - m_start[2]};
    m_length = std::sqrt(d[0] * d[0] + d[1] * d[1] + d[2] * d[2]);
    m_lateralA = BeamRandom();
    // The second lateral value lies 0.2 to 3.34 above the first for draws from 0 to 1, so the two
    // edges do not sample the same line of the texture.
    m_lateralB = m_lateralA + BeamRandom() * 3.14f + 0.2f;
}

int32_t ShootingBeamBody::StepBeam(const float* drift) {
    // Life starts at 30, so 29 steps return 1 and the 30th returns 0 before anything else changes.
    m_life -= 1.0f;
    if (m_life <= 0.0f) return 0;
    m_width *= 0.86f;
    m_texturePhase += 0.08888889f;
    // The factors cancel in a chain, 29/30 * 28/29 * ..., so intensity is simply life / 30: after
    // 15 steps it is 0.5.
    m_intensity *= m_life / (m_life + 1.0f);
    for (int32_t i = 0; i < 3; ++i) {
        // The velocity closes a fifth of its gap to the drift per frame. It starts at zero, so the
        // first step moves the gun end by 0.2 of the drift; m_end stays put.
        m_driftVelocity[i] = (m_driftVelocity[i] - drift[i]) * 0.8f + drift[i];
        m_start[i] += m_driftVelocity[i];
    }
    return 1;
}

void ShootingBeamBody::DrawBeam(const float (*view)[4], int32_t waterMap) const {
    float s[4], e[4];
    BeamToView(view, m_start, s);
    BeamToView(view, m_end, e);
    // Perpendicular to the beam on screen, so the ribbon faces the viewer. A beam seen end-on has
    // no such direction and keeps its tiny unscaled side.
    float side[3] = {-(e[1] - s[1]), e[0] - s[0], 0.0f};
    const float len = std::sqrt(side[0] * side[0] + side[1] * side[1]);
    if (len > kBeamEpsilon)
        for (float& c : side) c *= m_width / len;
    BeamDrawState(waterMap);
    auto* v = static_cast<BeamVertex*>(vqd::gs_begin_triangle_strip(8, sizeof(BeamVertex)));
    if (v == nullptr) return;
    const float at[4] = {0.0f, 0.05f, 0.98f, 1.0f};
    // One texture unit spans three units of length, so each u is the phase plus at[k] * length /
    // 3; 0.05 / 3 gives the 1 / 60.
    const float us[4] = {m_texturePhase, m_texturePhase + m_length / 60.0f, m_texturePhase + m_length * 0.32666668f,
                         m_texturePhase + m_length / 3.0f};
    // The second value slides from 0 at full intensity toward -0.4 pi as the beam dies.
    const float fades[4] = {-kBeamPi / 2.0f, (m_intensity - 1.0f) * 1.2566371f, 0.0f, kBeamPi / 2.0f};
    for (int32_t k = 0; k < 4; ++k) {
        float c[3];
        for (int32_t i = 0; i < 3; ++i) c[i] = k == 3 ? e[i] : s[i] + at[k] * (e[i] - s[i]);
        v[2 * k] = {c[0] - side[0], c[1] - side[1], c[2] - side[2], us[k], m_lateralA, -kBeamPi / 2.0f, fades[k]};
        v[2 * k + 1] = {c[0] + side[0], c[1] + side[1], c[2] + side[2], us[k], m_lateralB, kBeamPi / 2.0f, fades[k]};
    }
    vqd::gs_end_triangle_strip();
}

void ShootingSparkBody::SetUpSpark(const MGShootingSparkSpawn& spawn) {
    m_life = 15.0f + BeamRandom() * 30.0f;
    m_scale = spawn.scale;
    std::memcpy(m_position, spawn.position, sizeof m_position);
    // Both positions start equal, so a draw before the first step shows a streak from view motion
    // alone.
    std::memcpy(m_previousPosition, spawn.position, sizeof m_previousPosition);
    std::memcpy(m_velocity, spawn.velocity, sizeof m_velocity);
    // Four draws, the first kept last.
    for (int32_t i = 3; i >= 0; --i) m_shape[i] = BeamRandom() * 4.0f;
}

int32_t ShootingSparkBody::StepSpark(const float* drift) {
    m_life -= 1.0f;
    if (m_life <= 0.0f) return 0;
    std::memcpy(m_previousPosition, m_position, sizeof m_position);
    for (int32_t i = 0; i < 3; ++i) {
        m_velocity[i] = (m_velocity[i] - drift[i]) * 0.92f + drift[i];
        m_position[i] += m_velocity[i];
    }
    // As with the beam's intensity, this makes the scale fall linearly, in proportion to the
    // remaining life.
    m_scale *= m_life / (m_life + 1.0f);
    return 1;
}

void ShootingSparkBody::DrawSpark(const float* now, const float* before, int32_t waterMap) const {
    float h[4], l[4];
    for (int32_t c = 0; c < 4; ++c) {
        // Each position goes through the view of its own frame, so camera movement stretches the
        // streak too.
        h[c] = m_position[0] * now[c] + m_position[1] * now[4 + c] + m_position[2] * now[8 + c] + now[12 + c];
        l[c] = m_previousPosition[0] * before[c] + m_previousPosition[1] * before[4 + c] +
               m_previousPosition[2] * before[8 + c] + before[12 + c];
    }
    float m[2] = {h[0] - l[0], h[1] - l[1]};
    const float len = std::sqrt(m[0] * m[0] + m[1] * m[1]);
    // From here m is the half-width along the motion; the streak gets m_scale added at both tips.
    if (len > kBeamEpsilon) m[0] *= m_scale / len, m[1] *= m_scale / len;
    const float mid[3] = {(h[0] + l[0]) / 2.0f, (h[1] + l[1]) / 2.0f, (h[2] + l[2]) / 2.0f};
    const float perp[2] = {-m[1], m[0]};
    BeamDrawState(waterMap);
    auto* v = static_cast<BeamVertex*>(vqd::gs_begin_triangle_strip(4, sizeof(BeamVertex)));
    if (v == nullptr) return;
    const float hp = kBeamPi / 2.0f;
    v[0] = {h[0] + m[0], h[1] + m[1], h[2], m_shape[0], m_shape[1], -hp, -hp};
    v[1] = {mid[0] + perp[0], mid[1] + perp[1], mid[2], m_shape[2], m_shape[1], -hp, hp};
    v[2] = {mid[0] - perp[0], mid[1] - perp[1], mid[2], m_shape[0], m_shape[3], hp, -hp};
    v[3] = {l[0] - m[0], l[1] - m[1], l[2], m_shape[2], m_shape[3], hp, hp};
    vqd::gs_end_triangle_strip();
}

}  // namespace MGShooting
