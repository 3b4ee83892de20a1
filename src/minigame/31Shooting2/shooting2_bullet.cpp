/*
 * Turns the result of a shot into two short-lived effects, a beam and a spark. The helpers that
 * take hit data work out width, scale and velocity, then pass a filled spawn record to Spawn,
 * which builds the object and hands it to RegisterOrDestroy. After that the object's Update steps
 * the shared body with the frame's drift. Draw takes its view matrices from the camera history, so
 * nothing appears while no history exists.
 */
#include "src/minigame/31Shooting2/shooting2_bullet.h"

#include <cmath>
#include <new>

#include "engine/base/heap.h"
#include "engine/base/heap_category.h"
#include "src/minigame/31Shooting2/shooting2_camera.h"
#include "src/minigame/31Shooting2/shooting2_resource.h"
#include "src/wanderer/random15.h"

namespace MGShooting {

namespace {
int32_t Bullet2WaterMap() {
    const MGShooting2Resource* res = MGShooting2Resource::Instance();
    return res != nullptr ? res->GetWaterMapId() : -1;
}
}  // namespace

MGShooting2PlayerBullet::MGShooting2PlayerBullet(const MGShootingBulletSpawn& spawn) {
    SetUpBeam(spawn);
    AddPass(kShooting2GlowPass);
}

MGShooting2PlayerBullet* MGShooting2PlayerBullet::Spawn(const MGShootingBulletSpawn& spawn) {
    vqd::heap_push_category(vqd::eHEAP_CATEGORY_EFFECT, 0);
    // A failed allocation gives null instead of throwing, so the category pop below still runs and
    // the null reaches RegisterOrDestroy.
    auto* bullet = new (std::nothrow) MGShooting2PlayerBullet(spawn);
    vqd::heap_pop_category();
    return static_cast<MGShooting2PlayerBullet*>(MGShooting2Obj::RegisterOrDestroy(bullet));
}

MGShooting2PlayerBullet* MGShooting2PlayerBullet::SpawnShot(float push, const float* start, const float* end) {
    MGShootingBulletSpawn spawn;
    // A negative push counts as 0, since its square root would be NaN. A push of 4 gives a width
    // of 0.4.
    spawn.width = std::sqrt(push > 0.0f ? push : 0.0f) * 0.2f;
    for (int32_t i = 0; i < 4; ++i) spawn.start[i] = start[i], spawn.end[i] = end[i];
    return Spawn(spawn);
}

int32_t MGShooting2PlayerBullet::Update(const MGShooting2UpdateContext& context) { return StepBeam(context.drift); }

void MGShooting2PlayerBullet::Draw(int32_t pass) {
    (void)pass;
    const MGShooting2CamHistory* history = MGShooting2CamHistory::Instance();
    if (history == nullptr) return;
    float rows[4][4];
    for (int32_t r = 0; r < 4; ++r)
        for (int32_t c = 0; c < 4; ++c) rows[r][c] = history->Latest().view[r * 4 + c];
    DrawBeam(rows, Bullet2WaterMap());
}

MGShooting2PlayerBulletSpark::MGShooting2PlayerBulletSpark(const MGShootingSparkSpawn& spawn) {
    SetUpSpark(spawn);
    AddPass(kShooting2GlowPass);
}

MGShooting2PlayerBulletSpark* MGShooting2PlayerBulletSpark::Spawn(const MGShootingSparkSpawn& spawn) {
    vqd::heap_push_category(vqd::eHEAP_CATEGORY_EFFECT, 0);
    auto* spark = new (std::nothrow) MGShooting2PlayerBulletSpark(spawn);
    vqd::heap_pop_category();
    return static_cast<MGShooting2PlayerBulletSpark*>(MGShooting2Obj::RegisterOrDestroy(spark));
}

MGShooting2PlayerBulletSpark* MGShooting2PlayerBulletSpark::SpawnAtHit(const float* hit, const float* gun,
                                                                     const float* normal) {
    MGShootingSparkSpawn spawn;
    spawn.scale = 1.0f + float(Random15()) / 32767.0f;
    float r[3] = {hit[0] - gun[0], hit[1] - gun[1], hit[2] - gun[2]};
    const float len = std::sqrt(r[0] * r[0] + r[1] * r[1] + r[2] * r[2]);
    // Scales the gun-to-hit vector to a fixed speed. A hit at the gun itself has no direction and
    // gives zero velocity instead of a division by zero.
    const float k = len > 0.0f ? 0.26666668f / len : 0.0f;
    for (float& c : r) c *= k;
    const float along = r[0] * normal[0] + r[1] * normal[1] + r[2] * normal[2];
    for (int32_t i = 0; i < 3; ++i) {
        spawn.position[i] = hit[i];
        // This mirrors only for a unit normal: straight down onto (0, 1, 0), along is -0.2667 and
        // the y velocity becomes +0.2667.
        spawn.velocity[i] = r[i] - 2.0f * along * normal[i];
    }
    spawn.position[3] = 1.0f;
    return Spawn(spawn);
}

int32_t MGShooting2PlayerBulletSpark::Update(const MGShooting2UpdateContext& context) {
    return StepSpark(context.drift);
}

void MGShooting2PlayerBulletSpark::Draw(int32_t pass) {
    (void)pass;
    const MGShooting2CamHistory* history = MGShooting2CamHistory::Instance();
    if (history == nullptr) return;
    // The spark needs the current view and the one before it; 1 - m_latest finds the older sample
    // because the history holds exactly two.
    DrawSpark(history->Latest().view, history->m_entries[1 - history->m_latest].view, Bullet2WaterMap());
}

}  // namespace MGShooting
