// The fighting states: neutral, run, attack, hit reaction, down, get-up and stun. Minimal for now: the
// handlers are empty, except that the neutral update settles the entry mode and the hit reactions request
// the hit-reaction state.
#include "src/fighter/fighter.h"

void Fighter::NeutralThink() {}
void Fighter::NeutralEnter() {}
void Fighter::NeutralLateUpdate() {}
void Fighter::UpdateMotionState() { neutralEntryMode = 7; }

void Fighter::RunLightHitReaction(int32_t attacker, float /*power*/) {
    if (attacker >= 0 && attacker < kNoSlot) attackerSlot = uint8_t(attacker);
    requestedState = kStateDamage;
}

void Fighter::RunHeavyHitReaction(int32_t attacker, float /*power*/) {
    if (attacker >= 0 && attacker < kNoSlot) attackerSlot = uint8_t(attacker);
    requestedState = kStateDamage;
    stateFlags |= kStateFlagReenter;
}

void Fighter::RunThink() {}
void Fighter::RunEnter() {}
void Fighter::RunUpdate() {}
void Fighter::RunLateUpdate() {}
void Fighter::AttackThink() {}
void Fighter::AttackEnter() {}
void Fighter::AttackUpdate() {}
void Fighter::AttackLateUpdate() {}
void Fighter::DamageThink() {}
void Fighter::DamageEnter() {}
void Fighter::DamageUpdate() {}
void Fighter::DamageLateUpdate() {}
void Fighter::DownThink() {}
void Fighter::DownEnter() {}
void Fighter::DownUpdate() {}
void Fighter::DownLateUpdate() {}
void Fighter::GetUpThink() {}
void Fighter::GetUpEnter() {}
void Fighter::GetUpUpdate() {}
void Fighter::GetUpLateUpdate() {}
void Fighter::StunThink() {}
void Fighter::StunEnter() {}
void Fighter::StunUpdate() {}
void Fighter::StunLateUpdate() {}
