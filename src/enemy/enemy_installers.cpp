// The installer table, the install step of a control and the shared default routines.
#include "src/enemy/enemy_installers.h"

#include "src/action/action_fighter_manager.h"
#include "src/enemy/enemy_difficulty.h"
#include "src/fighter/enemy.h"
#include "src/fighter/fighter_kind_table.h"

namespace {
namespace enemy_installer_table {

struct Table {
    EnemyInstallFn entries[kEnemyInstallerKinds];
};

const Table& Get() {
    static const Table table = [] {
        Table t{};
        for (EnemyInstallFn& e : t.entries) e = &EnemyControl::InstallDefault;
        RegisterKindRoutineInstallers(t.entries);
        RegisterBrawlerInstallers(t.entries);
        RegisterKind132And139Installers(t.entries);
        for (EnemyInstallFn& e : t.entries)
            if (e == nullptr) e = &EnemyControl::InstallDefault;
        return t;
    }();
    return table;
}

// Chances from the level alone (no battle settings): near, far, defense, sway.
void ChancesFromLevel(int32_t level, int32_t bonus, uint8_t out[4]) {
    auto clamp = [](int32_t v, int32_t lo, int32_t hi) { return v < lo ? lo : (v > hi ? hi : v); };
    out[0] = uint8_t(clamp(20 * level + 10 + bonus, 1, 99));
    out[1] = uint8_t(clamp(5 * level + 25 + bonus, 1, 99));
    out[2] = uint8_t(clamp(bonus + 30, 1, 99));
    out[3] = out[2];
}

}  // namespace enemy_installer_table
}  // namespace

EnemyInstallFn GetEnemyInstaller(int32_t kind) {
    if (kind < 0 || kind >= kEnemyInstallerKinds) return &EnemyControl::InstallDefault;
    return enemy_installer_table::Get().entries[kind];
}

void EnemyControl::InstallByKind() {
    ClearQueue();
    for (int32_t& t : kindTimers) t = 0;
    for (int32_t& w : kindScratch) w = 0;
    rollCounters[0] = rollCounters[1] = 0;
    // Start values every installer builds on: think switched off in postures 1 to 8 (installers clear the
    // bits of the postures their routine also handles).
    thinkOffMask = 0x7F800000u;
    if (fighter == nullptr) return;

    const bool named = fighter->IsNamedEnemy() != 0 || (fighter->GetSpawnRecord().flags & (1u << 27)) != 0;
    difficulty = uint8_t(GetGameDifficulty());
    easyMode = difficulty == 0 ? 1 : 0;
    // Chances: the battle settings are not wired yet (wire them with the placement manager); the level of the
    // fighter's kind gives them (level 10 is x1).
    const FighterKindEntry* row = GetFighterKindEntry(uint32_t(fighter->GetFighterKind()));
    const int32_t level = row != nullptr ? row->level / 10 : 1;
    enemy_installer_table::ChancesFromLevel(level, named ? 15 : 0, chances);
    if (fighter->IsNpc()) chances[0] = chances[1] = chances[2] = chances[3] = 70;

    const CActionFighterManager* m = GetFighterManager();
    const uint32_t seed = (m != nullptr ? m->generation : 0u) * 7919u + uint32_t(fighter->GetSlot());
    randomA.Seed(seed);
    randomB.Seed(seed);
    cooldownCap = named ? 50 : 100;
    for (int32_t k = 0; k < 4; ++k) CooldownOf(k) = uint8_t(PercentLerp(chances[k], 1, cooldownCap));

    if (EnemyInstallFn install = GetEnemyInstaller(fighter->GetFighterKind())) install(*this);
}

void EnemyControl::InstallDefault(EnemyControl& c) {
    // Minimal for now: the shared default list comes with the control core; no list is installed.
    c.think = &EnemyControl::ThinkDefault;
    c.weightedList = nullptr;
    c.postureHooks[4] = &EnemyControl::HookHoldDefault;
    c.postureHooks[8] = &EnemyControl::HookDownDefault;
    c.postureHooks[10] = &EnemyControl::HookHeldDefault;
    if (c.fighter != nullptr) {
        c.homePosition[0] = c.fighter->m_position.x;
        c.homePosition[1] = c.fighter->m_position.y;
        c.homePosition[2] = c.fighter->m_position.z;
        c.homePosition[3] = 0.0f;
    }
    c.behaviourFlags = 0;
    if (c.fighter != nullptr && (c.fighter->attributeFlags & (1u << 26))) c.behaviourFlags |= 1u << 15;
    if (c.fighter != nullptr && (c.fighter->attributeFlags & (1u << 27))) c.behaviourFlags |= 1u << 16;
    c.thinkOffMask = 0x7F800000u;  // postures 1 to 8
}

int32_t EnemyControl::ThinkDefault(EnemyControl& c, const EnemySituation& s, FighterInputRecord& /*input*/) {
    // Minimal for now: the shared routine of the control core is not built; an idle enemy with a target in its
    // attack range takes a pick from its list, and the sequence player runs.
    if (s.target != nullptr && c.IsIdle() && !c.IsQueueNonEmpty() && (s.rangeFlags & kRangeAttack) &&
        c.CooldownGatedRoll(0, s))
        c.PushSequence(c.PickWeighted(c.weightedList));
    return 2;
}

int32_t EnemyControl::ThinkByHeldWeapon(EnemyControl& c, const EnemySituation& s, FighterInputRecord& input) {
    // Minimal for now: the per-held-kind lists come with the control core; the current list stays.
    return ThinkDefault(c, s, input);
}

int32_t EnemyControl::HookHoldDefault(EnemyControl& /*c*/, const EnemySituation& /*s*/) { return 0; }
int32_t EnemyControl::HookDownDefault(EnemyControl& /*c*/, const EnemySituation& /*s*/) { return 0; }
int32_t EnemyControl::HookHeldDefault(EnemyControl& /*c*/, const EnemySituation& /*s*/) { return 0; }
