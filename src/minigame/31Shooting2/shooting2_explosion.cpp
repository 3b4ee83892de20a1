/*
 * Spawns and steps the smoke puffs and the embers of a burst. Create allocates under the effect
 * heap category, sets the object up and registers it with the gallery's objects; Update then runs
 * the stepping inherited from the first gallery's bodies and turns its results into new objects.
 * The ground enters as a plane: a puff queries it at set-up, while an ember keeps the plane handed
 * to it at birth. In a burst, BurstPuff has to come before BurstChild, because it stores the plane
 * that the children receive.
 */
#include "src/minigame/31Shooting2/shooting2_explosion.h"

#include <new>

#include "engine/base/heap.h"
#include "engine/base/heap_category.h"
#include "src/minigame/31Shooting2/shooting2_environment.h"
#include "src/minigame/31Shooting2/shooting2_explosion_mngr.h"
#include "src/minigame/31Shooting2/shooting2_resource.h"
#include "src/minigame/31Shooting2/shooting2_sound.h"

namespace MGShooting {

namespace {
constexpr float kExplosion2ChildPush = 0.016666668f;
constexpr float kSeed2ChildPush = 0.033333335f;
constexpr uint32_t kSmoke2DepthMode = 1;

template <class T>
int32_t Explosion2Register(T* object) {
    // A null from the registration turns into 0, after which the caller must treat the object as
    // gone.
    return object != nullptr && MGShooting2Obj::RegisterOrDestroy(object) != nullptr ? 1 : 0;
}
}  // namespace

ShootingVec4 Shooting2GroundPlaneAt(const ShootingVec4& point) {
    // Without an environment the ground is the plane y = 0, so n . p + w is simply the point's y.
    ShootingVec4 plane = {0.0f, 1.0f, 0.0f, 0.0f};
    if (const MGShooting2Environment* env = MGShooting2Environment::Instance()) {
        const float p[4] = {point.x, point.y, point.z, 1.0f};
        float n[4], w = 0.0f;
        env->GetGroundPlane(p, n, &w);
        plane = {n[0], n[1], n[2], w};
    }
    return plane;
}

// ---- puff

MGShooting2Explosion::MGShooting2Explosion() {
    // The owner is set before the link joins the list, because First and Next reach the puff
    // through it.
    m_listLink.owner = this;
    if (MGShooting2ExplosionMngr* mngr = MGShooting2ExplosionMngr::Instance()) mngr->Append(m_listLink);
}

MGShooting2Explosion::~MGShooting2Explosion() { m_listLink.Unlink(); }

int32_t MGShooting2Explosion::Create(const SetUpArg& arg) {
    vqd::heap_push_category(vqd::eHEAP_CATEGORY_EFFECT, 0);
    auto* e = new (std::nothrow) MGShooting2Explosion;
    vqd::heap_pop_category();
    if (e == nullptr) return 0;
    if (e->SetUp(arg) == 0) {
        e->Destroy(1);
        return 0;
    }
    return Explosion2Register(e);
}

int32_t MGShooting2Explosion::SetUp(const SetUpArg& arg) {
    SetUpPuff(arg);
    AddPass(kShooting2SmokePass);
    // w = 1 makes the position a point and w = 0 makes the velocity a direction, so a matrix
    // translation moves just the former.
    m_position.w = 1.0f;
    m_velocity.w = 0.0f;
    // A puff born inside the ground is pushed out of it, and one moving into it bounces.
    const ShootingVec4 P = Shooting2GroundPlaneAt(m_position);
    // Signed gap between the ground and a sphere of diameter m_size, for a unit normal. On flat
    // ground, a puff at y = 0.2 with size 1 gives 0.2 - 0.5 = -0.3 and is lifted to y = 0.5.
    const float g = P.x * m_position.x + P.y * m_position.y + P.z * m_position.z + P.w - 0.5f * m_size;
    if (g < 0.0f) {
        m_position.x -= g * P.x, m_position.y -= g * P.y, m_position.z -= g * P.z;
        const float into = P.x * m_velocity.x + P.y * m_velocity.y + P.z * m_velocity.z;
        // Subtracting twice the normal part mirrors the velocity and keeps its speed: (1, -2, 0)
        // on flat ground has into = -2 and becomes (1, 2, 0). A puff already moving outward keeps
        // its velocity.
        if (into < 0.0f) {
            m_velocity.x -= 2.0f * into * P.x, m_velocity.y -= 2.0f * into * P.y, m_velocity.z -= 2.0f * into * P.z;
        }
    }
    if (MGShooting2Sound* sound = MGShooting2Sound::Instance()) sound->PlayExplosion(&m_position.x);
    return 1;
}

int32_t MGShooting2Explosion::Update(const MGShooting2UpdateContext& context) {
    SetUpArg child;
    int32_t spawn = 0;
    const int32_t alive = StepPuff(1, context.drift, 0.0f, kExplosion2ChildPush, &child, &spawn);
    // The child is made whether or not this puff survives the step; the result reports this puff
    // alone.
    if (spawn != 0) Create(child);
    return alive;
}

// ---- ribbon and ember

void MGShooting2SmokeBand::Draw(int32_t pass) {
    (void)pass;
    const MGShooting2Resource* res = MGShooting2Resource::Instance();
    DrawStrip(kSmoke2DepthMode, res != nullptr ? res->GetWaterMapId() : -1);
}

int32_t MGShooting2ExplosionSeed::Create(const SetUpArg& arg) {
    vqd::heap_push_category(vqd::eHEAP_CATEGORY_EFFECT, 0);
    auto* s = new (std::nothrow) MGShooting2ExplosionSeed;
    vqd::heap_pop_category();
    if (s == nullptr) return 0;
    s->SetUp(arg);
    return Explosion2Register(s);
}

void MGShooting2ExplosionSeed::SetUp(const SetUpArg& arg) {
    const MGShooting2Environment* env = MGShooting2Environment::Instance();
    // With no environment the seed gets a null drift instead of a velocity.
    SetUpSeed(*this, arg.life, arg.budget, arg.position, arg.velocity, env != nullptr ? env->m_driftVelocity : nullptr);
    m_plane = arg.plane;
    AddPass(kShooting2SmokePass);
}

void MGShooting2ExplosionSeed::BurstPuff(const ShootingPuffArg& puff) {
    MGShooting2Explosion::Create(puff);
    // The children all start from the burst's centre: one ground query serves them.
    m_burstPlane = Shooting2GroundPlaneAt(puff.position);
}

void MGShooting2ExplosionSeed::BurstChild(int32_t life, int32_t budget, const ShootingVec4& position,
                                          const ShootingVec4& velocity) {
    // The child takes the plane cached by BurstPuff, so its landing test refers to the ground
    // under the burst, not to the plane this ember was born with.
    Create(SetUpArg{life, budget, position, velocity, m_burstPlane});
}

int32_t MGShooting2ExplosionSeed::Update(const MGShooting2UpdateContext& context) {
    // The ember's centre is the midpoint of the ribbon's two leading corners, m_endA and m_endB.
    const float m[3] = {(m_endA.x + m_endB.x) * 0.5f, (m_endA.y + m_endB.y) * 0.5f, (m_endA.z + m_endB.z) * 0.5f};
    ShootingSeedFrame frame;
    frame.frames = 1;
    frame.drift = context.drift;
    // No new ground query is made here: with a flat birth plane, ends at y = 0.1 and y = -0.3 give
    // a centre at -0.1, which counts as landed.
    frame.landed = m_plane.x * m[0] + m_plane.y * m[1] + m_plane.z * m[2] + m_plane.w < 0.0f;
    frame.childPush = kSeed2ChildPush;
    return StepSeed(*this, frame);
}

}  // namespace MGShooting
