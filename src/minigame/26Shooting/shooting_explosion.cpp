/*
 * Makes, steps and draws the explosion puffs and sums up the light they give. A puff joins the
 * shared list in its constructor, is set up and then registered; its update may ask for a child
 * puff, which goes through the same creation. The light query walks that list, so it sees a puff
 * from construction until destruction.
 */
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
constexpr float kPuffRise = 0.0013611112f;
constexpr float kPuffLightFloor = 0.01f;

float PuffRandom() { return float(Random15()) / 32767.0f; }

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
    // Must come first: the sound and the water ring below both read m_position.
    SetUpPuff(arg);
    m_passMask |= 2u;
    if (MGShootingSound* sound = MGShootingSound::Instance()) sound->PlayExplosion(&m_position.x);
    // The count goes up before the test, so puffs 8, 16 and so on make a ring. Wrapping at 2^32
    // keeps the rhythm, as 2^32 is a multiple of 8.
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
    SetUpArg child;
    int32_t spawn = 0;
    const int32_t alive =
        StepPuff(ShootingWholeFrames(context.dt), context.drift, kPuffRise, context.dt * 0.016666668f, &child, &spawn);
    // The child is created whether or not this puff lives on, and a failed creation does not
    // change the returned state.
    if (spawn != 0) Create(child);
    return alive;
}

void MGShootingExplosion::Draw(int32_t pass) {
    (void)pass;
    vqd::render_context* ctx = vqd::gs_current_render_context();
    if (ctx == nullptr) return;
    float view[16];
    for (int32_t r = 0; r < 4; ++r)
        for (int32_t c = 0; c < 4; ++c) view[r * 4 + c] = ctx->transform.view.m[r][c];
    const MGShootingResource* res = MGShootingResource::Instance();
    ShootingSmokeDrawState(3, res != nullptr ? res->GetWaterMapId() : -1);
    vqd::gs_set_view_from_stack();
    vqd::gs_set_world_default();
    auto* out = static_cast<MGShootingSmokeVertex*>(vqd::gs_begin_triangle_strip(4, sizeof(MGShootingSmokeVertex)));
    if (out != nullptr) {
        WriteQuad(view, out);
        vqd::gs_end_triangle_strip();
    }
    // The quad is drawn under a different view, so the one saved at the top is put back here, even
    // when no strip could be started.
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
        // A puff at the origin has no direction to normalise, so its energy goes to +z.
        if (len <= kPuffEpsilon) {
            sum[2] += energy;
        } else {
            for (int32_t i = 0; i < 3; ++i) sum[i] += energy * q[i] / len;
        }
        best = std::max(best, energy);
    }
    const float len = std::sqrt(sum[0] * sum[0] + sum[1] * sum[1] + sum[2] * sum[2]);
    // The brightness is that of the strongest puff, not the sum; the direction is the
    // energy-weighted mean. Energies 2 along x and 1 along y give brightness 2 and direction
    // (0.894, 0.447, 0). Equal puffs on opposite sides cancel, and the result is 0.
    if (best < kPuffLightFloor || len <= kPuffEpsilon) return 0;
    *brightness = best;
    *direction = {sum[0] / len, sum[1] / len, sum[2] / len, 0.0f};
    return 1;
}

}  // namespace MGShooting
