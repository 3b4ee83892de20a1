#include <algorithm>
#include <cmath>
#include <new>

#include "engine/base/heap.h"
#include "engine/base/heap_category.h"
#include "engine/gs/immediate_draw.h"
#include "engine/gs/transform_state.h"
#include "src/effect/effect_draw_state.h"
#include "src/fighter/fighter_math.h"
#include "src/minigame/26Shooting/mg_shooting_environment.h"
#include "src/minigame/26Shooting/shooting_explosion.h"
#include "src/minigame/26Shooting/shooting_resource.h"
#include "src/wanderer/random15.h"

namespace MGShooting {

namespace {

constexpr float kBandHalfPi = 1.5707964f;
constexpr float kBandSliceLife = 60.0f;
constexpr float kBandAgeAngle = 0.052359879f;  // pi / 60 a frame
constexpr float kBandGravity = 0.0027222224f;

float BandRandom() { return float(Random15()) / 32767.0f; }
uint32_t BandFrames(float step) { return step >= 1.0f && std::isfinite(step) ? uint32_t(step) : 0u; }

float BandDistance(const ShootingVec4& a, const ShootingVec4& b) {
    const float dx = a.x - b.x, dy = a.y - b.y, dz = a.z - b.z;
    return std::sqrt(dx * dx + dy * dy + dz * dz);
}

ShootingVec4 BandDrifted(const ShootingVec4& v, const float* d, float k) {
    return {(v.x - d[0]) * k + d[0], (v.y - d[1]) * k + d[1], (v.z - d[2]) * k + d[2], (v.w - d[3]) * k + d[3]};
}

void BandWrite(MGShootingSmokeVertex& v, const ShootingVec4& p, float a, float b, float heat, uint32_t colour,
               float u, float t) {
    v.position[0] = p.x, v.position[1] = p.y, v.position[2] = p.z;
    v.angleA = a, v.angleB = b, v.heat = heat, v.colour = colour, v.u = u, v.v = t;
}

}  // namespace

// ---- ribbon

MGShootingSmokeBand::~MGShootingSmokeBand() {
    while (MGShootingSmokeBandNode* n = m_nodes) {
        m_nodes = n->next;
        delete n;
    }
}

int32_t MGShootingSmokeBand::NodeCount() const {
    int32_t n = 0;
    for (const MGShootingSmokeBandNode* p = m_nodes; p != nullptr; p = p->next) ++n;
    return n;
}

void MGShootingSmokeBand::AddNode(const ShootingVec4& newA, const ShootingVec4& newB) {
    vqd::heap_push_category(vqd::eHEAP_CATEGORY_EFFECT, 0);
    auto* n = new (std::nothrow) MGShootingSmokeBandNode;
    vqd::heap_pop_category();
    if (n != nullptr) {
        n->heatB = BandRandom() - 0.5f + m_width;
        n->heatA = BandRandom() - 0.5f + m_width;
        n->birth = m_lastNodeTime;
        n->endA = m_endA;
        n->endB = m_endB;
        n->velocityA = {m_endA.x - m_previousA.x, m_endA.y - m_previousA.y, m_endA.z - m_previousA.z, 0.0f};
        n->velocityB = {m_endB.x - m_previousB.x, m_endB.y - m_previousB.y, m_endB.z - m_previousB.z, 0.0f};
        n->u = m_runningLength;
        n->v = m_acrossOffset;
        n->firstLength = n->length = BandDistance(m_endB, m_endA);
        n->spread = (BandRandom() + 0.5f) * 0.1f * n->length;
        n->spreadTarget = 4.0f * n->spread;
        n->next = m_nodes;
        m_nodes = n;
    }
    m_lastNodeTime = m_clock;
    m_previousA = m_endA;
    m_previousB = m_endB;
    m_endA = newA;
    m_endB = newB;
    m_runningLength += (BandDistance(newB, m_previousB) + BandDistance(newA, m_previousA)) * 0.5f;
}

void MGShootingSmokeBand::Coast(const float* d) {
    const ShootingVec4 a = m_endA, b = m_endB;
    const ShootingVec4 va = BandDrifted({a.x - m_previousA.x, a.y - m_previousA.y, a.z - m_previousA.z,
                                         a.w - m_previousA.w}, d, 0.96f);
    const ShootingVec4 vb = BandDrifted({b.x - m_previousB.x, b.y - m_previousB.y, b.z - m_previousB.z,
                                         b.w - m_previousB.w}, d, 0.96f);
    m_endA = {a.x + va.x, a.y + va.y, a.z + va.z, a.w + va.w};
    m_endB = {b.x + vb.x, b.y + vb.y, b.z + vb.z, b.w + vb.w};
    m_previousA = a;
    m_previousB = b;
    m_width *= 0.9f;
}

int32_t MGShootingSmokeBand::UpdateNodes(const float* d) {
    MGShootingSmokeBandNode** link = &m_nodes;
    while (*link != nullptr && m_clock - kBandSliceLife < (*link)->birth) {
        MGShootingSmokeBandNode* n = *link;
        n->heatA *= 0.86f;
        n->heatB *= 0.86f;
        n->spread += (n->spreadTarget - n->spread) * 0.04f;
        n->velocityA = BandDrifted(n->velocityA, d, 0.96f);
        n->velocityB = BandDrifted(n->velocityB, d, 0.96f);
        n->endA = {n->endA.x + n->velocityA.x, n->endA.y + n->velocityA.y, n->endA.z + n->velocityA.z, n->endA.w};
        n->endB = {n->endB.x + n->velocityB.x, n->endB.y + n->velocityB.y, n->endB.z + n->velocityB.z, n->endB.w};
        n->length = BandDistance(n->endB, n->endA);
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

void MGShootingSmokeBand::SetDrawState() {
    effect_draw::SetShaderPair(kShootingSmokeEffect);
    const MGShootingResource* res = MGShootingResource::Instance();
    effect_draw::SetTexture(0, res != nullptr ? res->GetWaterMapId() : -1);
    effect_draw::SetDepthMode(3);
    effect_draw::SetBlendPreset(1);
    effect_draw::SetShadingType(7);
    effect_draw::SetCullMode(2);
    vqd::gs_set_world_default();
}

void MGShootingSmokeBand::WriteStrip(MGShootingSmokeVertex* out) const {
    BandWrite(out[0], m_endA, -kBandHalfPi, -kBandHalfPi, m_width, 0xFFFFFFFFu, m_runningLength, m_acrossOffset - 1.0f);
    BandWrite(out[1], m_endB, -kBandHalfPi, kBandHalfPi, m_width, 0xFFFFFFFFu, m_runningLength, m_acrossOffset + 1.0f);
    int32_t k = 2;
    for (const MGShootingSmokeBandNode* n = m_nodes; n != nullptr; n = n->next, k += 2) {
        const float angle = n->next == nullptr ? kBandHalfPi : (m_clock - n->birth) * kBandAgeAngle - kBandHalfPi;
        // A stretched slice thins out; a length of 0 keeps it opaque.
        const float ratio = n->length > 0.0f ? 255.0f * n->firstLength / n->length : 255.0f;
        const uint32_t opacity = uint32_t(std::clamp(ratio, 0.0f, 255.0f));
        const uint32_t colour = opacity << 24 | 0xFFFFFFu;
        BandWrite(out[k], n->endA, angle, -kBandHalfPi, n->heatA, colour, n->u, n->v - n->spread);
        BandWrite(out[k + 1], n->endB, angle, kBandHalfPi, n->heatB, colour, n->u, n->v + n->spread);
    }
}

void MGShootingSmokeBand::Draw(int32_t pass) {
    (void)pass;
    if (m_nodes == nullptr) return;
    SetDrawState();
    const uint32_t count = 2 + 2 * uint32_t(NodeCount());
    auto* out = static_cast<MGShootingSmokeVertex*>(vqd::gs_begin_triangle_strip(count, sizeof(MGShootingSmokeVertex)));
    if (out == nullptr) return;
    WriteStrip(out);
    vqd::gs_end_triangle_strip();
}

// ---- ember

int32_t MGShootingExplosionSeed::Create(const SetUpArg& arg) {
    vqd::heap_push_category(vqd::eHEAP_CATEGORY_EFFECT, 0);
    auto* s = new (std::nothrow) MGShootingExplosionSeed;
    vqd::heap_pop_category();
    if (s == nullptr) return 0;
    s->SetUp(arg);
    return MGShootingObj::RegisterOrDestroy(s) != nullptr ? 1 : 0;
}

void MGShootingExplosionSeed::SetUp(const SetUpArg& arg) {
    m_life = arg.life > 0 ? uint32_t(arg.life) : 0u;
    m_budget = arg.budget > 0 ? uint32_t(arg.budget) : 0u;
    m_seedVelocity = arg.velocity;
    m_burstCountdown = m_budget != 0 ? (m_life + 1) >> 1 : 0;
    float drift[3] = {};
    if (const MGShootingEnvironment* env = MGShootingEnvironment::Instance())
        for (int32_t i = 0; i < 3; ++i) drift[i] = env->m_driftVelocity[i];
    float k[3] = {m_seedVelocity.x - drift[0], m_seedVelocity.y - drift[1], m_seedVelocity.z - drift[2]};
    const float kl = std::sqrt(k[0] * k[0] + k[1] * k[1] + k[2] * k[2]);
    if (kl > 1.1920929e-7f) {
        for (float& c : k) c /= kl;
    } else {
        k[0] = 0.0f, k[1] = 1.0f, k[2] = 0.0f;  // no flight direction: spin about the vertical
    }
    const float half = 6.2831855f / 60.0f * (BandRandom() - 0.5f) * 0.5f;
    const float sh = std::sin(half);
    m_spin = {k[0] * sh, k[1] * sh, k[2] * sh, std::cos(half)};
    float side[3] = {-k[2], 0.0f, k[0]};
    const float sl = std::sqrt(side[0] * side[0] + side[2] * side[2]);
    if (sl > 1.1920929e-7f) {
        side[0] /= sl, side[2] /= sl;
    } else {
        side[0] = 1.0f, side[2] = 0.0f;  // flying straight up or down: any horizontal side will do
    }
    m_clock = 0.0f;
    m_lastNodeTime = 0.0f;
    m_width = 2.0f;
    const float w = BandRandom() + 0.1f;
    const ShootingVec4& p = arg.position;
    m_endA = {p.x - w * side[0], p.y, p.z - w * side[2], p.w};
    m_endB = {p.x + w * side[0], p.y, p.z + w * side[2], p.w};
    m_runningLength = BandRandom();
    m_acrossOffset = BandRandom();
    const ShootingVec4& v = m_seedVelocity;
    m_previousA = {m_endA.x - v.x, m_endA.y - v.y, m_endA.z - v.z, m_endA.w - v.w};
    m_previousB = {m_endB.x - v.x, m_endB.y - v.y, m_endB.z - v.z, m_endB.w - v.w};
    m_passMask |= 2u;
}

int32_t MGShootingExplosionSeed::Update(const MGShootingUpdateContext& context) {
    const uint32_t frames = BandFrames(context.dt);
    const float* d = context.drift;
    const ShootingVec4 m = {(m_endA.x + m_endB.x) * 0.5f, (m_endA.y + m_endB.y) * 0.5f, (m_endA.z + m_endB.z) * 0.5f,
                            (m_endA.w + m_endB.w) * 0.5f};
    if (m.y < 0.0f) m_life = 0;
    if (m_burstCountdown != 0) {
        m_burstCountdown -= std::min(m_burstCountdown, frames);
        if (m_burstCountdown == 0) {
            const float half = BandDistance(m_endB, m_endA) * 0.5f;
            MGShootingExplosion::SetUpArg puff;
            puff.generations = 2;
            puff.size = half;
            puff.brightness = 2.0f;
            puff.position = m;
            puff.velocity = m_seedVelocity;
            MGShootingExplosion::Create(puff);
            // Each child takes a share of what is left, so a family of embers is finite.
            uint32_t n = m_budget;
            while (n != 0) {
                const uint32_t j = uint32_t(Random15()) % n;
                n -= j + 1;
                const float r1 = BandRandom(), r2 = BandRandom(), r3 = BandRandom();
                const float k[3] = {r3 - 0.5f, r2 - 0.5f, r1 - 0.5f};
                SetUpArg child;
                child.life = int32_t(BandRandom() * 30.0f) + 15;
                child.budget = int32_t(j);
                child.position = m;
                const float push = 0.033333335f * context.dt * half;
                child.velocity = {0.5f * m_seedVelocity.x + push * k[0], 0.5f * m_seedVelocity.y + push * k[1],
                                  0.5f * m_seedVelocity.z + push * k[2], 0.5f * m_seedVelocity.w};
                Create(child);
            }
        }
    }
    if (m_life != 0) m_life -= std::min(m_life, frames);
    m_clock += 1.0f;
    if (m_life != 0) {
        m_seedVelocity.y -= kBandGravity;
        m_seedVelocity = BandDrifted(m_seedVelocity, d, 0.99f);
        ShootingVec4 a = m_endA, b = m_endB;
        if (m_burstCountdown == 0) {
            a = {a.x + (m.x - a.x) * 0.01f, a.y + (m.y - a.y) * 0.01f, a.z + (m.z - a.z) * 0.01f, a.w};
            b = {b.x + (m.x - b.x) * 0.01f, b.y + (m.y - b.y) * 0.01f, b.z + (m.z - b.z) * 0.01f, b.w};
        }
        float rot[4][4] = {{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}};
        MatrixRotateByQuat(rot, Vec4f{m_spin.x, m_spin.y, m_spin.z, m_spin.w}, rot);
        const float t[3] = {m.x + m_seedVelocity.x, m.y + m_seedVelocity.y, m.z + m_seedVelocity.z};
        auto turn = [&](const ShootingVec4& p) {
            const float q[3] = {p.x - m.x, p.y - m.y, p.z - m.z};
            ShootingVec4 r;
            r.x = q[0] * rot[0][0] + q[1] * rot[1][0] + q[2] * rot[2][0] + t[0];
            r.y = q[0] * rot[0][1] + q[1] * rot[1][1] + q[2] * rot[2][1] + t[1];
            r.z = q[0] * rot[0][2] + q[1] * rot[1][2] + q[2] * rot[2][2] + t[2];
            r.w = p.w;
            return r;
        };
        AddNode(turn(a), turn(b));
    } else {
        Coast(d);
    }
    const int32_t alive = UpdateNodes(d);
    return m_life != 0 || alive != 0 ? 1 : 0;
}

}  // namespace MGShooting
