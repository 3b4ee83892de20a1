/*
 * Runs and draws three linked kinds of smoke: puffs, ribbons and embers. A puff is a fading
 * camera-facing quad that may hand its carrier one child puff. A ribbon is a moving head plus a
 * newest-first list of slices it owns; AddNode or Coast moves the head, then UpdateNodes ages the
 * slices against m_clock, which the caller must advance first. An ember steers a ribbon's head and
 * bursts through virtual calls. Timers move by the frames passed in, while motion advances one
 * step per call.
 */
#include "src/minigame/26Shooting/shooting_smoke_body.h"

#include <algorithm>
#include <cmath>
#include <new>

#include "engine/base/heap.h"
#include "engine/base/heap_category.h"
#include "engine/gs/immediate_draw.h"
#include "engine/gs/transform_state.h"
#include "src/effect/effect_draw_state.h"
#include "src/fighter/fighter_math.h"
#include "src/wanderer/random15.h"

namespace MGShooting {

namespace {

constexpr float kSmokeHalfPi = 1.5707964f;
constexpr float kSmokeSliceLife = 60.0f;
constexpr float kSmokeAgeAngle = 0.052359879f;  // pi / 60 a frame
constexpr float kSmokeGravity = 0.0027222224f;
// The share of speed relative to the air kept each step; after 17 steps about half is left.
constexpr float kSmokeDrag = 0.96f;

float SmokeRandom() { return float(Random15()) / 32767.0f; }

float SmokeDistance(const ShootingVec4& a, const ShootingVec4& b) {
    const float dx = a.x - b.x, dy = a.y - b.y, dz = a.z - b.z;
    return std::sqrt(dx * dx + dy * dy + dz * dz);
}

// Only the speed relative to the air is scaled, so smoke settles to the drift and not to rest:
// speed 2 in air moving at 1 becomes 1.96 with k 0.96. All four floats of d are read.
ShootingVec4 SmokeDrifted(const ShootingVec4& v, const float* d, float k) {
    return {(v.x - d[0]) * k + d[0], (v.y - d[1]) * k + d[1], (v.z - d[2]) * k + d[2], (v.w - d[3]) * k + d[3]};
}

void SmokeWrite(MGShootingSmokeVertex& v, const ShootingVec4& p, float a, float b, float heat, uint32_t colour, float u,
                float t) {
    v.position[0] = p.x, v.position[1] = p.y, v.position[2] = p.z;
    v.angleA = a, v.angleB = b, v.heat = heat, v.colour = colour, v.u = u, v.v = t;
}

}  // namespace

void ShootingSmokeDrawState(uint32_t depthMode, int32_t waterMap) {
    effect_draw::SetShaderPair(kShootingSmokeEffect);
    effect_draw::SetTexture(0, waterMap);
    effect_draw::SetDepthMode(depthMode);
    effect_draw::SetBlendPreset(1);
    effect_draw::SetShadingType(7);
    effect_draw::SetCullMode(2);
}

// ---- puff

void ShootingPuffBody::SetUpPuff(const ShootingPuffArg& arg) {
    m_life = uint32_t((SmokeRandom() + 1.0f) * 60.0f);
    m_generations = arg.generations;
    // A quarter of the life, rounded up: a life of 90 gives 23. With no generations left it stays
    // 0, which StepPuff reads as no child at all.
    m_spawnCountdown = m_generations != 0 ? (m_life + 3) >> 2 : 0;
    m_window = SmokeRandom() + 0.5f;
    // The target is at most half the starting window, so the visible patch of texture shrinks as
    // the puff ages.
    m_windowTarget = SmokeRandom() * 0.5f * m_window;
    m_brightness = arg.brightness;
    m_alpha = 1.0f;
    m_size = arg.size;
    m_windowU = SmokeRandom();
    m_windowV = SmokeRandom();
    m_position = arg.position;
    m_velocity = arg.velocity;
    const float t = SmokeRandom() * 6.2831855f;
    const float s = std::sin(t), c = std::cos(t);
    // A random turn of two perpendicular unit axes. They have no depth part because WriteQuad adds
    // them after the view transform, which keeps the quad facing the camera.
    m_axisU = {c, s, 0.0f, 0.0f};
    m_axisV = {-s, c, 0.0f, 0.0f};
}

int32_t ShootingPuffBody::StepPuff(uint32_t frames, const float* d, float rise, float push, ShootingPuffArg* child,
                                   int32_t* spawn) {
    *spawn = 0;
    if (m_spawnCountdown != 0) {
        // Taking the smaller value stops the unsigned counter from wrapping below 0, so a long
        // step still lands exactly on 0 and triggers the child once.
        m_spawnCountdown -= std::min(m_spawnCountdown, frames);
        if (m_spawnCountdown == 0) {
            const float r1 = SmokeRandom(), r2 = SmokeRandom(), r3 = SmokeRandom();
            // The upward part runs from 0.09 for a draw of 0 to 1 for a draw of 1. It is never 0,
            // so the length below can be divided by, and children are always thrown upward.
            float k[3] = {r3 - 0.5f, (r2 + 0.1f) * 0.9090909f, r1 - 0.5f};
            const float len = std::sqrt(k[0] * k[0] + k[1] * k[1] + k[2] * k[2]);
            for (float& c : k) c /= len;
            child->brightness = SmokeRandom() + m_brightness;
            // One less each time ends the chain: a puff with 2 generations yields a child with 1,
            // which yields a last one with 0.
            child->generations = m_generations - 1;
            child->size = (SmokeRandom() + 0.5f) * m_size;
            child->position = {m_position.x + m_size * k[0], m_position.y + m_size * k[1], m_position.z + m_size * k[2],
                               m_position.w};
            child->velocity = {m_velocity.x + push * k[0], m_velocity.y + push * k[1], m_velocity.z + push * k[2],
                               m_velocity.w};
            *spawn = 1;
        }
    }
    m_life -= std::min(m_life, frames);
    if (m_life == 0) return 0;
    m_velocity.y += rise;
    float* v = &m_velocity.x;
    float* p = &m_position.x;
    // Walks x, y, z and w as one run of floats, so ShootingVec4 must keep them adjacent and in
    // that order. The position moves by the velocity already slowed.
    for (int32_t i = 0; i < 4; ++i) {
        v[i] = (v[i] - d[i]) * kSmokeDrag + d[i];
        p[i] += v[i];
    }
    m_window += (m_windowTarget - m_window) * 0.05f;
    m_brightness += (0.0f - m_brightness) * 0.1f;
    // When life falls by one per call the factors cancel to life / 60: 59/60, then 58/60, and 0.5
    // at life 30. Life is at least 1 here, since 0 has already returned.
    if (m_life < 60) m_alpha = m_alpha * float(m_life) / float(m_life + 1);
    return 1;
}

void ShootingPuffBody::WriteQuad(const float* view, MGShootingSmokeVertex* out, float scale, bool perimeter) const {
    float c[3];
    // The view matrix is applied to a row vector, with its translation in elements 12 to 14.
    for (int32_t i = 0; i < 3; ++i)
        c[i] = m_position.x * view[i] + m_position.y * view[4 + i] + m_position.z * view[8 + i] + view[12 + i];
    const float e = m_size * scale;
    const float U[3] = {e * m_axisU.x, e * m_axisU.y, e * m_axisU.z};
    const float W[3] = {e * m_axisV.x, e * m_axisV.y, e * m_axisV.z};
    const float alpha = std::clamp(m_alpha, 0.0f, 1.0f);
    const uint32_t colour = uint32_t(int32_t(alpha * 255.0f)) << 24 | 0xFFFFFFu;
    for (int32_t k = 0; k < 4; ++k) {
        // A strip crosses the quad's diagonal after its second corner; a quad list goes round it.
        const int32_t corner = perimeter && k >= 2 ? 5 - k : k;
        // Bit 0 of the corner picks the side along U and bit 1 the side along V, so corner 2 is
        // left on U and right on V. Round the quad, the corners go 0, 1, 3, 2.
        const float su = (corner & 1) != 0 ? 1.0f : -1.0f;
        const float sw = (corner & 2) != 0 ? 1.0f : -1.0f;
        MGShootingSmokeVertex& v = out[k];
        for (int32_t i = 0; i < 3; ++i) v.position[i] = c[i] + su * U[i] + sw * W[i];
        v.angleA = su * kSmokeHalfPi;
        v.angleB = sw * kSmokeHalfPi;
        v.heat = m_brightness;
        v.colour = colour;
        v.u = m_windowU + su * m_window;
        v.v = m_windowV + sw * m_window;
    }
}

// ---- ribbon

ShootingSmokeBandBody::~ShootingSmokeBandBody() {
    while (MGShootingSmokeBandNode* n = m_nodes) {
        m_nodes = n->next;
        delete n;
    }
}

int32_t ShootingSmokeBandBody::NodeCount() const {
    int32_t n = 0;
    for (const MGShootingSmokeBandNode* p = m_nodes; p != nullptr; p = p->next) ++n;
    return n;
}

// Turns the present head into the newest slice, then makes the new ends the head. If the
// allocation fails, only the slice is lost: the head, its previous place and the texture length
// still move on.
void ShootingSmokeBandBody::AddNode(const ShootingVec4& newA, const ShootingVec4& newB) {
    vqd::heap_push_category(vqd::eHEAP_CATEGORY_EFFECT, 0);
    auto* n = new (std::nothrow) MGShootingSmokeBandNode;
    vqd::heap_pop_category();
    if (n != nullptr) {
        n->heatB = SmokeRandom() - 0.5f + m_width;
        n->heatA = SmokeRandom() - 0.5f + m_width;
        // The birth is when this head was put in place, not now: a head set at clock 4 and
        // replaced at clock 5 leaves a slice born at 4.
        n->birth = m_lastNodeTime;
        n->endA = m_endA;
        n->endB = m_endB;
        n->velocityA = {m_endA.x - m_previousA.x, m_endA.y - m_previousA.y, m_endA.z - m_previousA.z, 0.0f};
        n->velocityB = {m_endB.x - m_previousB.x, m_endB.y - m_previousB.y, m_endB.z - m_previousB.z, 0.0f};
        n->u = m_runningLength;
        n->v = m_acrossOffset;
        n->firstLength = n->length = SmokeDistance(m_endB, m_endA);
        // Between 5 and 15 percent of the slice's length, growing toward four times that: length 2
        // and a draw of 0.5 give 0.2, heading for 0.8.
        n->spread = (SmokeRandom() + 0.5f) * 0.1f * n->length;
        n->spreadTarget = 4.0f * n->spread;
        n->next = m_nodes;
        m_nodes = n;
    }
    m_lastNodeTime = m_clock;
    // The old ends must be saved before the new ones overwrite them; the next slice's velocity and
    // the distance below both depend on it.
    m_previousA = m_endA;
    m_previousB = m_endB;
    m_endA = newA;
    m_endB = newB;
    // Grows by the mean travel of the two ends, so the texture follows distance and not time:
    // moves of 1 and 3 add 2.
    m_runningLength += (SmokeDistance(newB, m_previousB) + SmokeDistance(newA, m_previousA)) * 0.5f;
}

void ShootingSmokeBandBody::Coast(const float* d) {
    // The head stores no velocity; it is the step from the previous place to the present one. Both
    // ends are copied first, as they become the new previous places.
    const ShootingVec4 a = m_endA, b = m_endB;
    const ShootingVec4 va = SmokeDrifted(
        {a.x - m_previousA.x, a.y - m_previousA.y, a.z - m_previousA.z, a.w - m_previousA.w}, d, kSmokeDrag);
    const ShootingVec4 vb = SmokeDrifted(
        {b.x - m_previousB.x, b.y - m_previousB.y, b.z - m_previousB.z, b.w - m_previousB.w}, d, kSmokeDrag);
    m_endA = {a.x + va.x, a.y + va.y, a.z + va.z, a.w + va.w};
    m_endB = {b.x + vb.x, b.y + vb.y, b.z + vb.z, b.w + vb.w};
    m_previousA = a;
    m_previousB = b;
    m_width *= 0.9f;
}

int32_t ShootingSmokeBandBody::UpdateNodes(const float* d) {
    MGShootingSmokeBandNode** link = &m_nodes;
    // A slice born at 10 is kept until the clock reaches 70. The link points at whichever pointer
    // leads to the current slice, so the cut below also works when the first slice, held by
    // m_nodes, has expired.
    while (*link != nullptr && m_clock - kSmokeSliceLife < (*link)->birth) {
        MGShootingSmokeBandNode* n = *link;
        n->heatA *= 0.86f;
        n->heatB *= 0.86f;
        n->spread += (n->spreadTarget - n->spread) * 0.04f;
        n->velocityA = SmokeDrifted(n->velocityA, d, kSmokeDrag);
        n->velocityB = SmokeDrifted(n->velocityB, d, kSmokeDrag);
        n->endA = {n->endA.x + n->velocityA.x, n->endA.y + n->velocityA.y, n->endA.z + n->velocityA.z, n->endA.w};
        n->endB = {n->endB.x + n->velocityB.x, n->endB.y + n->velocityB.y, n->endB.z + n->velocityB.z, n->endB.w};
        n->length = SmokeDistance(n->endB, n->endA);
        link = &n->next;
    }
    // Slices are newest first, so the first one of age 60 and all after it are done.
    MGShootingSmokeBandNode* old = *link;
    *link = nullptr;
    while (old != nullptr) {
        MGShootingSmokeBandNode* next = old->next;
        delete old;
        old = next;
    }
    return m_nodes != nullptr ? 1 : 0;
}

void ShootingSmokeBandBody::WriteStrip(MGShootingSmokeVertex* out) const {
    SmokeWrite(out[0], m_endA, -kSmokeHalfPi, -kSmokeHalfPi, m_width, 0xFFFFFFFFu, m_runningLength,
               m_acrossOffset - 1.0f);
    SmokeWrite(out[1], m_endB, -kSmokeHalfPi, kSmokeHalfPi, m_width, 0xFFFFFFFFu, m_runningLength,
               m_acrossOffset + 1.0f);
    int32_t k = 2;
    for (const MGShootingSmokeBandNode* n = m_nodes; n != nullptr; n = n->next, k += 2) {
        // Age runs from -pi/2 through 0 at 30 frames toward pi/2. The last slice is put at pi/2
        // whatever its age, so a young ribbon also ends at the tail's angle.
        const float angle = n->next == nullptr ? kSmokeHalfPi : (m_clock - n->birth) * kSmokeAgeAngle - kSmokeHalfPi;
        // A stretched slice thins out; a length of 0 keeps it opaque.
        const float ratio = n->length > 0.0f ? 255.0f * n->firstLength / n->length : 255.0f;
        // Opacity falls as the slice stretches: from length 1 to 2 it drops to 127. A slice that
        // shrinks stays at 255.
        const uint32_t opacity = uint32_t(std::clamp(ratio, 0.0f, 255.0f));
        const uint32_t colour = opacity << 24 | 0xFFFFFFu;
        SmokeWrite(out[k], n->endA, angle, -kSmokeHalfPi, n->heatA, colour, n->u, n->v - n->spread);
        SmokeWrite(out[k + 1], n->endB, angle, kSmokeHalfPi, n->heatB, colour, n->u, n->v + n->spread);
    }
}

void ShootingSmokeBandBody::DrawStrip(uint32_t depthMode, int32_t waterMap) const {
    if (m_nodes == nullptr) return;
    ShootingSmokeDrawState(depthMode, waterMap);
    vqd::gs_set_world_default();
    // Must match what WriteStrip fills: two vertices for the head and two a slice, so 3 slices
    // need 8.
    const uint32_t count = 2 + 2 * uint32_t(NodeCount());
    auto* out = static_cast<MGShootingSmokeVertex*>(vqd::gs_begin_triangle_strip(count, sizeof(MGShootingSmokeVertex)));
    if (out == nullptr) return;
    WriteStrip(out);
    vqd::gs_end_triangle_strip();
}

// ---- ember

void ShootingSeedFlight::SetUpSeed(ShootingSmokeBandBody& band, int32_t life, int32_t budget, const ShootingVec4& p,
                                   const ShootingVec4& velocity, const float* drift) {
    m_life = life > 0 ? uint32_t(life) : 0u;
    m_budget = budget > 0 ? uint32_t(budget) : 0u;
    m_seedVelocity = velocity;
    // Half the life rounded up, so 15 gives 8. Without a budget it stays 0 and the ember never
    // bursts.
    m_burstCountdown = m_budget != 0 ? (m_life + 1) >> 1 : 0;
    const float d[3] = {drift != nullptr ? drift[0] : 0.0f, drift != nullptr ? drift[1] : 0.0f,
                        drift != nullptr ? drift[2] : 0.0f};
    float k[3] = {m_seedVelocity.x - d[0], m_seedVelocity.y - d[1], m_seedVelocity.z - d[2]};
    const float kl = std::sqrt(k[0] * k[0] + k[1] * k[1] + k[2] * k[2]);
    if (kl > 1.1920929e-7f) {
        for (float& c : k) c /= kl;
    } else {
        k[0] = 0.0f, k[1] = 1.0f, k[2] = 0.0f;  // no flight direction: spin about the vertical
    }
    // Half of a turn of up to 3 degrees either way per frame, because a quaternion takes the half
    // angle: a draw of 1 turns 3 degrees and gives 1.5 here.
    const float half = 6.2831855f / 60.0f * (SmokeRandom() - 0.5f) * 0.5f;
    const float sh = std::sin(half);
    m_spin = {k[0] * sh, k[1] * sh, k[2] * sh, std::cos(half)};
    // Level and at right angles to the flight, so the ribbon's width lies across the ember's path.
    float side[3] = {-k[2], 0.0f, k[0]};
    const float sl = std::sqrt(side[0] * side[0] + side[2] * side[2]);
    if (sl > 1.1920929e-7f) {
        side[0] /= sl, side[2] /= sl;
    } else {
        side[0] = 1.0f, side[2] = 0.0f;  // flying straight up or down: any horizontal side will do
    }
    band.m_clock = 0.0f;
    band.m_lastNodeTime = 0.0f;
    band.m_width = 2.0f;
    const float w = SmokeRandom() + 0.1f;
    band.m_endA = {p.x - w * side[0], p.y, p.z - w * side[2], p.w};
    band.m_endB = {p.x + w * side[0], p.y, p.z + w * side[2], p.w};
    band.m_runningLength = SmokeRandom();
    band.m_acrossOffset = SmokeRandom();
    const ShootingVec4& v = m_seedVelocity;
    // Places the head one step back along the flight, so the first slice inherits the ember's
    // velocity.
    band.m_previousA = {band.m_endA.x - v.x, band.m_endA.y - v.y, band.m_endA.z - v.z, band.m_endA.w - v.w};
    band.m_previousB = {band.m_endB.x - v.x, band.m_endB.y - v.y, band.m_endB.z - v.z, band.m_endB.w - v.w};
}

int32_t ShootingSeedFlight::StepSeed(ShootingSmokeBandBody& band, const ShootingSeedFrame& f) {
    const float* d = f.drift;
    const ShootingVec4& A = band.m_endA;
    const ShootingVec4& B = band.m_endB;
    const ShootingVec4 m = {(A.x + B.x) * 0.5f, (A.y + B.y) * 0.5f, (A.z + B.z) * 0.5f, (A.w + B.w) * 0.5f};
    if (f.landed) m_life = 0;
    // This countdown does not look at m_life, so an ember that lands early can still burst while
    // its ribbon lasts.
    if (m_burstCountdown != 0) {
        m_burstCountdown -= std::min(m_burstCountdown, f.frames);
        if (m_burstCountdown == 0) {
            const float half = SmokeDistance(B, A) * 0.5f;
            ShootingPuffArg puff;
            puff.generations = 2;
            puff.size = half;
            puff.brightness = 2.0f;
            puff.position = m;
            puff.velocity = m_seedVelocity;
            BurstPuff(puff);
            // Each child takes a share of what is left, so a family of embers is finite.
            uint32_t n = m_budget;
            while (n != 0) {
                const uint32_t j = uint32_t(Random15()) % n;
                // A child costs one plus the budget it receives. From 5, a draw of 2 leaves 2, and
                // a draw of 1 then leaves 0, so a budget of 5 allows at most 5 descendants.
                n -= j + 1;
                const float r1 = SmokeRandom(), r2 = SmokeRandom(), r3 = SmokeRandom();
                const float k[3] = {r3 - 0.5f, r2 - 0.5f, r1 - 0.5f};
                const int32_t life = int32_t(SmokeRandom() * 30.0f) + 15;
                const float push = f.childPush * half;
                const ShootingVec4 velocity = {0.5f * m_seedVelocity.x + push * k[0],
                                               0.5f * m_seedVelocity.y + push * k[1],
                                               0.5f * m_seedVelocity.z + push * k[2], 0.5f * m_seedVelocity.w};
                BurstChild(life, int32_t(j), m, velocity);
            }
        }
    }
    if (m_life != 0) m_life -= std::min(m_life, f.frames);
    // Advanced before the head moves, since AddNode stamps the new head with this time and
    // UpdateNodes measures ages against it.
    band.m_clock += 1.0f;
    if (m_life != 0) {
        m_seedVelocity.y -= kSmokeGravity;
        m_seedVelocity = SmokeDrifted(m_seedVelocity, d, 0.99f);
        ShootingVec4 a = A, b = B;
        // After the burst, or with no budget from the start, each end closes 1 percent of its gap
        // to the middle per frame, narrowing the ribbon.
        if (m_burstCountdown == 0) {
            a = {a.x + (m.x - a.x) * 0.01f, a.y + (m.y - a.y) * 0.01f, a.z + (m.z - a.z) * 0.01f, a.w};
            b = {b.x + (m.x - b.x) * 0.01f, b.y + (m.y - b.y) * 0.01f, b.z + (m.z - b.z) * 0.01f, b.w};
        }
        float rot[4][4] = {{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}};
        MatrixRotateByQuat(rot, Vec4f{m_spin.x, m_spin.y, m_spin.z, m_spin.w}, rot);
        const float t[3] = {m.x + m_seedVelocity.x, m.y + m_seedVelocity.y, m.z + m_seedVelocity.z};
        // Rotates an end about the old middle and sets it down around the moved one, so spin and
        // flight happen in one step.
        auto turn = [&](const ShootingVec4& p) {
            const float q[3] = {p.x - m.x, p.y - m.y, p.z - m.z};
            ShootingVec4 r;
            r.x = q[0] * rot[0][0] + q[1] * rot[1][0] + q[2] * rot[2][0] + t[0];
            r.y = q[0] * rot[0][1] + q[1] * rot[1][1] + q[2] * rot[2][1] + t[1];
            r.z = q[0] * rot[0][2] + q[1] * rot[1][2] + q[2] * rot[2][2] + t[2];
            r.w = p.w;
            return r;
        };
        band.AddNode(turn(a), turn(b));
    } else {
        band.Coast(d);
    }
    const int32_t alive = band.UpdateNodes(d);
    // The ember outlasts its own life until its last slice has expired.
    return m_life != 0 || alive != 0 ? 1 : 0;
}

}  // namespace MGShooting
