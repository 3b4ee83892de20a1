// Kinds 132 and 139: a shared template with a few additions.
//   132: the arena template F with its own think wrapper (faster steps and attacks) and a hold hook that
//        finishes with a heat action or a grab.
//   139: a brawler whose attack hook speeds it up and lets it block hits while it attacks.
#include "src/enemy/enemy_kinds_132_139.h"

#include "src/enemy/enemy_brawler.h"
#include "src/enemy/enemy_installers.h"
#include "src/fighter/enemy.h"

void EnemyControl::InstallKind132(EnemyControl& c) {
    c.arenaStyle = 1;
    c.arenaFlag = 1;
    c.arenaStance = 1;
    InstallArenaF(c);
    c.think = &ThinkKind132;
    c.thinkOffMask &= ~(1u << 28);  // also think while attacking (posture 3)
    c.behaviourFlags |= 0x18000u;
    c.postureHooks[4] = &HoldHookKind132;
    if (c.fighter != nullptr) c.fighter->SetSpawnFlag29(1);
    c.aiFlags |= 1u << 29;
}

int32_t EnemyControl::ThinkKind132(EnemyControl& c, const EnemySituation& s, FighterInputRecord& input) {
    if (c.fighter != nullptr) {
        const bool fast = (s.posture == 2 || s.posture == 3) && s.motion != 244 && s.motion != 245;
        c.fighter->aiMotion.speedFactor = fast ? 1.25f : 1.0f;
    }
    return ThinkArenaF(c, s, input);
}

int32_t EnemyControl::HoldHookKind132(EnemyControl& c, const EnemySituation& s) {
    if (s.target == nullptr || c.fighter == nullptr || c.fighter->aiMotion.grabPhase == 1) return 0;
    int32_t b = PercentLerp(s.chanceFar, 1, 12);
    if (b < 5) b = 5;
    if (c.RollEvery(b * b, 1, 1)) {
        const bool finisher = c.arenaSpecial == 0 && c.kindTimers[8] == -1 && c.HasHeatCandidate() &&
                              (c.aiFlags & (1u << 25)) == 0;
        if (finisher) {
            c.PushSequence(171);
            c.kindTimers[8] = 1800;
        } else {
            c.PushSequence(168);
        }
    }
    return 0;
}

void EnemyControl::InstallKind139(EnemyControl& c) {
    static constexpr EnemyWeightedEntry kList[] = {{15, 67}, {15, 61}, {20, 71}, {15, 70}, {20, 64}, {15, 28}, {0, 244}};
    if (Enemy* e = c.GetEnemy()) e->SetMovesetForHeld(0, 109);
    c.think = &enemy_brawler::ThinkBrawler;
    c.thinkOffMask &= ~((1u << 29) | (1u << 30));
    c.postureHooks[3] = &AttackHookKind139;
    c.weightedList = kList;
    if (!(c.behaviourFlags & (1u << 2))) {
        c.attackRange = 1.8f;
        c.engageRange = 3.2f;
        c.closeRange = 1.8f;
    }
    if (Enemy* e = c.GetEnemy()) {
        e->grabHoldTime = 120;
        e->grabEscapeCount = e->grabGripCount = c.easyMode ? 4 : 8;
    }
    c.behaviourFlags |= 0x41D000u;
}

int32_t EnemyControl::AttackHookKind139(EnemyControl& c, const EnemySituation& /*s*/) {
    if (c.fighter != nullptr) {
        c.fighter->aiMotion.speedFactor = 1.2f;
        c.fighter->attributeFlags |= 1u << 18;
    }
    return 0;
}

void RegisterKind132And139Installers(EnemyInstallFn* table) {
    table[132] = &EnemyControl::InstallKind132;
    table[139] = &EnemyControl::InstallKind139;
}
