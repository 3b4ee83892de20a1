// Npc (allies) and Mannequin (the training dummy).
#include "src/fighter/npc.h"

#include "src/action/action_fighter_manager.h"
#include "src/colosseum/arena.h"
#include "src/fighter/npc_gauge.h"
#include "src/hud/enemy_gauge.h"
#include "src/motion/human_motion.h"

Npc::Npc(const FighterSpawnRecord& record, CActionFighterManager* owner) : Enemy(record, owner) {
    const CActionFighterManager* m = owner != nullptr ? owner : GetFighterManager();
    if (IsArenaKind4Or5() || IsArenaKind13To28() || (m != nullptr && m->battleEventIndex == 47))
        attributeFlags |= 1u << 3;
}

void Npc::OnSetup() {
    Enemy::OnSetup();
    if (kind == 78 || kind == 177) attributeFlags |= 1u << 3;
}

void Npc::OnKnockOut() {
    GetNpcBattleRecord().stateByte = 2;
    Enemy::OnKnockOut();
}

void Npc::RegenerateHealth() {
    PostBattleGauge(kBattleGaugeAlly, static_cast<uint32_t>(entityNumber), name, GetHealth(), GetMaxHealth(),
                    kAllyGaugeScale);
    Enemy::RegenerateHealth();
}

void Mannequin::OnSetup() {
    Fighter::OnSetup();
    motionCollisionOff = 1;
    if (m_motion != nullptr) m_motion->collision.SetEnabled(false);  // nothing bumps into the dummy
    // The dummy stands in the wait state until a script asks otherwise: with no event motion and no start
    // motion of its own, its battle start leaves it there.
    ChooseEventMotion();
    RequestState(kStateWait);
}
