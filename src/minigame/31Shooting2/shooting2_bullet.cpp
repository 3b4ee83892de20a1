#include "src/minigame/31Shooting2/shooting2_bullet.h"

#include <new>

#include "engine/base/heap.h"
#include "engine/base/heap_category.h"
#include "src/minigame/31Shooting2/shooting2_camera.h"
#include "src/minigame/31Shooting2/shooting2_resource.h"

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
    auto* bullet = new (std::nothrow) MGShooting2PlayerBullet(spawn);
    vqd::heap_pop_category();
    return static_cast<MGShooting2PlayerBullet*>(MGShooting2Obj::RegisterOrDestroy(bullet));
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

int32_t MGShooting2PlayerBulletSpark::Update(const MGShooting2UpdateContext& context) {
    return StepSpark(context.drift);
}

void MGShooting2PlayerBulletSpark::Draw(int32_t pass) {
    (void)pass;
    const MGShooting2CamHistory* history = MGShooting2CamHistory::Instance();
    if (history == nullptr) return;
    DrawSpark(history->Latest().view, history->m_entries[1 - history->m_latest].view, Bullet2WaterMap());
}

}  // namespace MGShooting
