// The installer table, the install step of a control and the shared default routines.
#include "src/enemy/enemy_installers.h"

#include "src/action/action_fighter_manager.h"
#include "src/enemy/enemy_difficulty.h"
#include "src/fighter/enemy.h"
#include "src/fighter/enemy_group_limits.h"
#include "src/colosseum/arena.h"
#include "src/enemy/enemy_kind_common.h"
#include "src/enemy/enemy_sequences.h"
#include "src/mission/scenario_state.h"

namespace {
namespace enemy_installer_table {

void InstallNothing(EnemyControl& /*c*/) {}

struct Table {
    EnemyInstallFn entries[kEnemyInstallerKinds];
};

const Table& Get() {
    static const Table table = [] {
        Table t{};
        // Rows without an installer of their own keep the defaults (the install step has run them already).
        for (EnemyInstallFn& e : t.entries) e = &enemy_installer_table::InstallNothing;
        RegisterProfileInstallers(t.entries);
        RegisterKindRoutineInstallers(t.entries);
        RegisterBrawlerInstallers(t.entries);
        RegisterKind132And139Installers(t.entries);
        for (EnemyInstallFn& e : t.entries)
            if (e == nullptr) e = &enemy_installer_table::InstallNothing;
        return t;
    }();
    return table;
}

int32_t Clamp(int32_t v, int32_t lo, int32_t hi) { return v < lo ? lo : (v > hi ? hi : v); }

// Placement flags of the fighter's record (0x4000000, 0x8000000).
uint32_t PlacementFlags(const Fighter& f) { return f.GetSpawnRecord().flags | (f.attributeFlags & 0x0C000000u); }
bool IsBoss(const Fighter& f) { return f.IsNamedEnemy() != 0; }
bool IsFlagged(const Fighter& f) { return (PlacementFlags(f) & 0x8000000u) != 0; }
int32_t ChanceBonus(const Fighter& f) { return IsBoss(f) ? 15 : (IsFlagged(f) ? 7 : 0); }

}  // namespace enemy_installer_table
}  // namespace

EnemyInstallFn GetEnemyInstaller(int32_t kind) {
    // The table has 178 rows; a kind outside them installs nothing beyond the defaults.
    if (kind < 0 || kind >= kEnemyInstallerKinds) return &enemy_installer_table::InstallNothing;
    return enemy_installer_table::Get().entries[kind];
}

void EnemyControl::ComputeChances(uint8_t out[4], int32_t level, int32_t nearChance, int32_t farChance,
                                  int32_t defense, int32_t sway) const {
    using enemy_installer_table::Clamp;
    const int32_t b = fighter != nullptr ? enemy_installer_table::ChanceBonus(*fighter) : 0;
    out[0] = uint8_t(nearChance != 0 ? Clamp(nearChance + b + 20 * level - 20, 1, 99) : 0);
    out[1] = uint8_t(farChance != 0 ? Clamp(farChance + b + 5 * level - 5, 1, 99) : 0);
    out[2] = uint8_t(defense != 0 ? Clamp(defense + b, 1, 99) : 0);
    out[3] = uint8_t(sway != 0 ? Clamp(sway + b, 1, 99) : 0);
}

void EnemyControl::InstallByKind() {
    using enemy_installer_table::Clamp;
    // 1. The sequence state and the counters the install starts from (the think cooldown is left alone).
    ClearQueue();
    for (int32_t& t : kindTimers) t = 0;
    for (int32_t& w : kindScratch) w = 0;
    ClearChanceSlots();
    groupOrder = 0;
    groupPhase = 0;
    recoverTimer = 0;
    spareTimer = 0;
    generalTimer = -1;
    steerTimer = -1;
    steerState = 0;
    engageRange = 0.0f;
    attackRange = 0.0f;
    groupRole = 1;
    urgeTimer = 0;
    urgeRepeat = 0;
    aiFlags = 0x80000000u;
    thinkOffMask = 0;
    clearOnEnterMask = 0;
    for (auto& h : postureHooks) h = nullptr;
    if (fighter == nullptr) return;
    const Fighter& f = *fighter;

    // 2. Both generators get the same per-fighter seed.
    const CActionFighterManager* m = GetFighterManager();
    const uint32_t seed = (m != nullptr ? m->generation : 0u) * 7919u + uint32_t(f.GetSlot());
    randomA.Seed(seed);
    randomB.Seed(seed);

    // 3. Difficulty.
    const bool npc = f.IsNpc() != 0;
    difficulty = uint8_t(GetGameDifficulty());
    if (CScenarioState::TestNamedFlag(638, 1) || npc) difficulty = 1;
    easyMode = difficulty == 0 ? 1 : 0;

    // 4. Chances.
    const bool boss = enemy_installer_table::IsBoss(f);
    const bool flagged = enemy_installer_table::IsFlagged(f);
    // The current disposition's battle settings: near, far and defense in bytes 0-2 and sway in byte 10 for
    // ordinary enemies, bytes 7-9 and 11 for named and flagged ones.
    const uint8_t* data = GetCurrentBattleSettings();
    if (npc) {
        chances[0] = chances[1] = chances[2] = chances[3] = 70;
    } else if (data != nullptr) {
        const bool named = boss || flagged;
        ComputeChances(chances, difficulty, data[named ? 7 : 0], data[named ? 8 : 1], data[named ? 9 : 2],
                       data[named ? 11 : 10]);
    } else {
        const int32_t b = enemy_installer_table::ChanceBonus(f);
        const int32_t level = difficulty;
        chances[0] = uint8_t(Clamp(20 * level + 10 + b, 1, 99));
        chances[1] = uint8_t(Clamp(5 * level + 25 + b, 1, 99));
        chances[2] = chances[3] = uint8_t(b + 30 > 99 ? 99 : b + 30);
    }

    // 5. Reaction masks by kind.
    const int32_t kind = f.GetFighterKind();
    reactionMasks[0] = reactionMasks[1] = reactionMasks[2] = 0;
    switch (kind) {
        case 4: case 5: case 6: case 10: case 11: case 13: case 14: case 16:
            reactionMasks[0] = 0x1014049u;
            reactionMasks[1] = 0xD36u;
            break;
        case 7: case 12: case 19: case 20: case 21: case 22: reactionMasks[2] = 0x2003500u; break;
        default: break;
    }
    if (CScenarioState::TestNamedFlag(638, 1)) reactionMasks[2] = 0;
    if (boss || npc) reactionMasks[0] = reactionMasks[1] = reactionMasks[2] = 0;

    // 6-8. Boss factor, chance cooldowns, story flag.
    cooldownCap = uint8_t(boss || flagged ? 50 : 100);
    for (int32_t k = 0; k < 4; ++k) CooldownOf(k) = uint8_t(ChanceCooldown(chances[k]));
    storyFlag = CScenarioState::TestNamedFlag(307, 1) ? 1 : 0;

    // 9-10. The defaults, then the kind's installer.
    InstallDefaults(*this);
    if (EnemyInstallFn install = GetEnemyInstaller(kind)) install(*this);

    // 11-12. Bosses keep their distance rules; holders and bosses do not pick up weapons.
    if (boss || npc || flagged) behaviourFlags |= 0x400000u;
    if (GetFighterHeldKind(f) != 0 || (boss && kind != 74)) {
        behaviourFlags &= ~0x200u;
        fighter->attributeFlags |= 0x4000u;
    }
    // 13. Anchors at the fighter.
    for (int32_t i = 0; i < 3; ++i) anchor[i] = anchor2[i] = (&f.m_position.x)[i];
    anchor[3] = anchor2[3] = 0.0f;
    anchorRadius = 0.0f;
    // 14. Story mode.
    if (CScenarioState::TestNamedFlag(307, 1)) {
        storyFlag = 1;
        if (IsArenaKind4Or5()) modeFlag = 1;
        if (CScenarioState::TestNamedFlag(1235, 1) || CScenarioState::TestNamedFlag(1231, 1)) {
            behaviourFlags |= 0x200u;
            fighter->attributeFlags &= ~0x4000u;
        }
    }
    // 15. Arena rules of friendly fighters.
    arenaRules = 0;
    if (IsArenaKind13To28() && npc) {
        for (int32_t rule : ArenaCurrentRules.ruleNumbers) {
            switch (rule) {
                case 0:
                    arenaRules |= 0x80;
                    fighter->attributeFlags |= 0x200u;
                    break;
                case 1: arenaRules |= 0x40; break;
                case 2:
                    arenaRules |= 0x20;
                    enemy_kinds::KindStartAura(*fighter, 25, 0);
                    kindTimers[13] = 600;
                    break;
                case 4: arenaRules |= 0x10; break;
                case 6: arenaRules |= 0x08; break;
                default: break;
            }
        }
    }
    // 16. Battle kind 47.
    if (const CActionFighterManager* fm = GetFighterManager(); fm != nullptr && fm->battleEventIndex == 47)
        behaviourFlags |= 0x20u;
}

void EnemyControl::InstallDefault(EnemyControl& c) { InstallDefaults(c); }

void EnemyControl::InstallDefaults(EnemyControl& c) {
    // 1. Routine, list, flags, reset mask (classes 8 and 10), home.
    c.think = &EnemyControl::ThinkDefault;
    c.weightedList = GetEnemyChoiceList(0);
    c.behaviourFlags = 0;
    c.clearOnEnterMask |= 0xA00000u;
    Fighter* f = c.fighter;
    if (f != nullptr) {
        c.homePosition[0] = f->m_position.x;
        c.homePosition[1] = f->m_position.y;
        c.homePosition[2] = f->m_position.z;
        c.homePosition[3] = 0.0f;
    }
    // 2. Placement flags.
    const uint32_t placement = f != nullptr ? enemy_installer_table::PlacementFlags(*f) : 0u;
    if (placement & 0x4000000u) c.behaviourFlags |= 0x8000u;
    else if (placement & 0x8000000u) c.behaviourFlags |= 0x10000u;
    // 3. Event handlers; the think routine runs in classes 0, 9, 11 and 16 only.
    for (auto& h : c.postureHooks) h = nullptr;
    c.postureHooks[0] = &EnemyControl::HandleClass0;
    c.postureHooks[1] = &EnemyControl::HandleClass1;
    c.postureHooks[2] = &EnemyControl::HandleClass2;
    c.postureHooks[3] = &EnemyControl::HandleClass3;
    c.postureHooks[4] = &EnemyControl::HandleClass4;
    c.postureHooks[6] = &EnemyControl::HandleClass6;
    c.postureHooks[8] = &EnemyControl::HandleClass8;
    c.postureHooks[10] = &EnemyControl::HandleClass10;
    c.postureHooks[12] = &EnemyControl::HandleClass12;
    c.thinkOffMask |= 0x7FAF0000u;
    // 4. Motion styles.
    if (Enemy* e = c.GetEnemy()) {
        static constexpr int32_t kStyles[][2] = {{0, 323},  {1, 176},  {2, 166},  {3, 178},  {4, 179},
                                                 {5, 180},  {7, 181},  {8, 182},  {10, 183}, {16, 184},
                                                 {17, 185}, {18, 175}, {25, 191}};
        for (const auto& st : kStyles) e->SetMovesetForHeld(st[0], st[1]);
    }
    // 5. Tuning distances.
    if ((c.behaviourFlags & 0x4u) == 0) {
        c.closeRange = 1.8f;
        c.engageRange = 3.2f;
        c.attackRange = 2.2f;
    }
    // 6. Weak fighters at the lower levels.
    if (c.difficulty < 2 && f != nullptr && !enemy_installer_table::IsBoss(*f) && (placement & 0x8000000u) == 0)
        c.behaviourFlags |= 0x80u;
    // 7. Role and timers.
    c.groupRole = 1;
    c.generalTimer = int32_t(c.randomA.Next() & 31) * 2;
    c.idleTimer = uint16_t((c.randomA.Next() & 7) * 60 + 300);
}

