#include "src/minigame/32BoatChase/mgbc_boat_enemy.h"

#include "src/action/action_manager.h"
#include "src/minigame/32BoatChase/mgbc_game.h"

void CMgBcBoatEnemy::LoadParameters() {
    auto* game = dynamic_cast<CActionMgBcGame*>(GetActionById(kActionIdMgBcGame));
    if (game == nullptr) return;
    const BcCourseParams& p = game->GetParams();
    m_hp = m_maxHp = p.Int(1);
    m_hpDrift = -(p.Int(3) / 2);
    m_maxSpeed = p.Float(7) * 0.5f;
    m_minSpeed = p.Float(8) * 0.5f;
    m_attackDamage = -p.Int(10);
    m_attackRange = p.Float(12);
    m_attackRangeSquared = m_attackRange * m_attackRange;
}
