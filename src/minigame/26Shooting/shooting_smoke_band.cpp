/*
 * Ties the shared ribbon and ember bodies to the game objects by supplying what they leave open:
 * drift, water map, whole-frame timers, ground height and what a burst creates. Update packs these
 * into a frame for StepSeed, which calls back into BurstPuff and BurstChild when the burst falls
 * due. BurstChild goes through Create again, so a child is a full ember with its own budget.
 */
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

// ---- ribbon

void MGShootingSmokeBand::SetDrawState() {
    const MGShootingResource* res = MGShootingResource::Instance();
    ShootingSmokeDrawState(3, res != nullptr ? res->GetWaterMapId() : -1);
    vqd::gs_set_world_default();
}

void MGShootingSmokeBand::Draw(int32_t pass) {
    (void)pass;
    const MGShootingResource* res = MGShootingResource::Instance();
    DrawStrip(3, res != nullptr ? res->GetWaterMapId() : -1);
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
    const MGShootingEnvironment* env = MGShootingEnvironment::Instance();
    // A null drift is allowed here: SetUpSeed takes it as still air.
    SetUpSeed(*this, arg.life, arg.budget, arg.position, arg.velocity, env != nullptr ? env->m_driftVelocity : nullptr);
    m_passMask |= 2u;
}

void MGShootingExplosionSeed::BurstPuff(const ShootingPuffArg& puff) { MGShootingExplosion::Create(puff); }

void MGShootingExplosionSeed::BurstChild(int32_t life, int32_t budget, const ShootingVec4& position,
                                         const ShootingVec4& velocity) {
    Create(SetUpArg{life, budget, position, velocity});
}

int32_t MGShootingExplosionSeed::Update(const MGShootingUpdateContext& context) {
    ShootingSeedFrame frame;
    frame.frames = ShootingWholeFrames(context.dt);
    frame.drift = context.drift;
    // The ground is height 0, tested at the middle of the head: ends at 0.3 and -0.5 average -0.1,
    // so the ember has landed.
    frame.landed = (m_endA.y + m_endB.y) * 0.5f < 0.0f;
    frame.childPush = 0.033333335f * context.dt;
    return StepSeed(*this, frame);
}

}  // namespace MGShooting
