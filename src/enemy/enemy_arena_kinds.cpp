// The seven shared arena installers, the arena kinds that use them and their posture hooks.
#include "src/enemy/enemy_arena_kinds.h"

#include "src/enemy/enemy_installers.h"
#include "src/enemy/enemy_kind_common.h"
#include "src/fighter/enemy.h"

namespace {
namespace arena_impl {

constexpr uint32_t E = enemy_kinds::kListEnd;

constexpr EnemyWeightedEntry kA01[] = {{10, 61}, {10, 64}, {10, 67}, {10, 71}, {10, 70},
                                       {10, 2},  {10, 13}, {10, 16}, {10, 37}, {10, 29}, {0, E}};
constexpr EnemyWeightedEntry kA2[] = {{16, 1}, {16, 13}, {16, 16}, {16, 64}, {16, 71}, {16, 61}, {0, E}};
constexpr EnemyWeightedEntry kA3[] = {{30, 1}, {30, 67}, {20, 61}, {20, 64}, {0, E}};
constexpr EnemyWeightedEntry kB0[] = {{10, 2}, {10, 12}, {10, 17}, {10, 38}, {10, 29}, {10, 61}, {15, 64}, {15, 71}, {0, E}};
constexpr EnemyWeightedEntry kB1[] = {{15, 2}, {15, 12}, {15, 17}, {15, 37}, {15, 29}, {10, 61}, {15, 64}, {0, E}};
constexpr EnemyWeightedEntry kB2[] = {{15, 2}, {25, 17}, {20, 29}, {20, 61}, {20, 64}, {0, E}};
constexpr EnemyWeightedEntry kC0[] = {{20, 2},  {10, 1},  {15, 12}, {5, 11},
                                      {15, 61}, {15, 64}, {10, 67}, {10, 71}, {0, E}};
constexpr EnemyWeightedEntry kC1[] = {{20, 70}, {20, 16}, {10, 67}, {10, 71},
                                      {15, 64}, {5, 0},   {15, 11}, {5, 10}, {0, E}};
constexpr EnemyWeightedEntry kC2[] = {{10, 61}, {10, 67}, {10, 0},  {10, 17}, {10, 29},
                                      {10, 11}, {10, 37}, {10, 71}, {10, 70}, {10, 64}, {0, E}};
constexpr EnemyWeightedEntry kD0[] = {{15, 13}, {15, 31}, {15, 17}, {15, 38}, {10, 0}, {5, 61}, {5, 64}, {5, 71}, {0, E}};
constexpr EnemyWeightedEntry kD1[] = {{10, 13}, {10, 31}, {10, 17}, {10, 38}, {5, 0}, {15, 61}, {20, 64}, {20, 71}, {0, E}};
constexpr EnemyWeightedEntry kD2[] = {{25, 13}, {25, 17}, {20, 2}, {15, 64}, {15, 67}, {0, E}};
constexpr EnemyWeightedEntry kE0[] = {{10, 16}, {15, 12}, {15, 39}, {15, 29}, {15, 67},
                                      {10, 2},  {10, 64}, {5, 48},  {5, 49},  {0, E}};
constexpr EnemyWeightedEntry kE1[] = {{15, 2}, {15, 12}, {15, 16}, {15, 39}, {20, 64}, {20, 67}, {0, E}};
constexpr EnemyWeightedEntry kE2[] = {{30, 2}, {30, 13}, {40, 67}, {0, E}};
constexpr EnemyWeightedEntry kF[] = {{30, 71}, {40, 67}, {30, 64}, {0, E}};
constexpr EnemyWeightedEntry kG0[] = {{5, 1},  {10, 0}, {5, 12},  {10, 11}, {5, 36}, {5, 28}, {5, 15},
                                      {10, 66}, {5, 65}, {5, 64}, {15, 67}, {10, 71}, {10, 70}, {0, E}};
constexpr EnemyWeightedEntry kG1[] = {{20, 64}, {20, 61}, {15, 2}, {15, 17}, {15, 37}, {15, 12}, {0, E}};
constexpr EnemyWeightedEntry kG2[] = {{20, 2}, {20, 15}, {15, 10}, {15, 64}, {15, 61}, {15, 70}, {0, E}};

struct StyleEntry {
    int32_t moveset;
    const EnemyWeightedEntry* list;
};
// Template A..G by style 0..3.
constexpr StyleEntry kStyles[7][4] = {
    {{134, kA01}, {134, kA01}, {136, kA2}, {123, kA3}},
    {{144, kB0}, {144, kB1}, {145, kB2}, {145, kB2}},
    {{146, kC0}, {199, kC1}, {323, kC2}, {146, kC0}},
    {{147, kD0}, {321, kD1}, {148, kD2}, {148, kD2}},
    {{149, kE0}, {150, kE1}, {151, kE2}, {151, kE2}},
    {{152, kF}, {152, kF}, {152, kF}, {152, kF}},
    {{153, kG0}, {204, kG1}, {207, kG2}, {207, kG2}},
};
constexpr int32_t kHeld13ForA[4] = {135, 135, 136, 123};

constexpr EnemyThinkFn kThinks[7] = {&EnemyControl::ThinkArenaA, &EnemyControl::ThinkArenaB, &EnemyControl::ThinkArenaC,
                                     &EnemyControl::ThinkArenaD, &EnemyControl::ThinkArenaE, &EnemyControl::ThinkArenaF,
                                     &EnemyControl::ThinkArenaG};

void InstallTemplate(EnemyControl& c, int32_t t) {
    EnemyControl::InstallDefault(c);
    // The style comes from the kind's installer; one outside 0..3 takes style 0 rather than reading past the table.
    const int32_t style = c.arenaStyle >= 0 && c.arenaStyle <= 3 ? c.arenaStyle : 0;
    const StyleEntry& entry = kStyles[t][style];
    if (Enemy* e = c.GetEnemy()) {
        e->SetMovesetForHeld(0, entry.moveset);
        if (t == 0) e->SetMovesetForHeld(13, kHeld13ForA[style]);
        e->grabHoldTime = 120;
        e->grabEscapeCount = e->grabGripCount = c.easyMode ? 4 : 8;
    }
    c.weightedList = entry.list;
    c.think = kThinks[t];
    constexpr uint32_t kPosture1 = 0x80000000u >> 1;
    constexpr uint32_t kPosture2 = 0x80000000u >> 2;
    if (c.arenaStance == 1)
        c.thinkOffMask &= ~kPosture1;
    else
        c.thinkOffMask |= kPosture1;
    c.thinkOffMask |= kPosture2;
    float attack = 1.8f, engage = 3.2f;
    if (t == 4) attack = 2.2f;
    if (t == 5) engage = 3.6f;
    if (t == 6 && style != 1) {
        attack = 2.2f;
        engage = 3.6f;
    }
    c.attackRange = attack;
    c.engageRange = engage;
    c.closeRange = 1.8f;
    if (t == 4) {
        c.behaviourFlags |= 0xC1D000u;
    } else if (t == 5) {
        c.behaviourFlags &= ~((1u << 15) | (1u << 16));
        c.behaviourFlags |= 0x405000u | (1u << 20);
        if (style == 0) c.behaviourFlags |= 7u << 29;
    } else {
        c.behaviourFlags |= 0x41D000u;
    }
}

struct ArenaKindRow {
    int32_t kind;
    int32_t templ;  // 0 = A .. 6 = G
    int32_t style, flag, stance;
    int32_t wordA, wordB;  // template E (-1 unset)
    int32_t hook;          // 4: the finisher hold hook, 89: kind 89's hold hook, 8: the down hook of 127
};

constexpr ArenaKindRow kArenaRows[] = {
    {89, 4, 1, 0, 0, 0, 1, 89},   {92, 3, 0, 0, 1, -1, -1, 0},  {99, 0, 0, 0, 1, -1, -1, 0},
    {101, 3, 0, 0, 1, -1, -1, 0}, {102, 0, 0, 1, 1, -1, -1, 0}, {103, 4, 1, 0, 0, 1, -1, 0},
    {104, 3, 2, 0, 1, -1, -1, 0}, {106, 6, 0, 1, 1, -1, -1, 4}, {107, 6, 1, 1, 1, -1, -1, 4},
    {108, 2, 0, 1, 1, -1, -1, 0}, {111, 3, 2, 0, 1, -1, -1, 0}, {114, 3, 2, 0, 1, -1, -1, 0},
    {117, 0, 3, 1, 1, -1, -1, 0}, {118, 3, 2, 0, 1, -1, -1, 0}, {124, 2, 2, 1, 1, -1, -1, 0},
    {127, 2, 0, 1, 1, -1, -1, 8}, {133, 1, 0, 0, 1, -1, -1, 0}, {143, 0, 0, 1, 1, -1, -1, 0},
    {146, 2, 1, 1, 1, -1, -1, 0}, {147, 4, 1, 0, 0, 0, 1, 0},   {150, 2, 0, 1, 1, -1, -1, 4},
};

constexpr EnemyInstallFn kTemplates[7] = {&EnemyControl::InstallArenaA, &EnemyControl::InstallArenaB,
                                          &EnemyControl::InstallArenaC, &EnemyControl::InstallArenaD,
                                          &EnemyControl::InstallArenaE, &EnemyControl::InstallArenaF,
                                          &EnemyControl::InstallArenaG};

}  // namespace arena_impl
}  // namespace

void EnemyControl::InstallArenaA(EnemyControl& c) { arena_impl::InstallTemplate(c, 0); }
void EnemyControl::InstallArenaB(EnemyControl& c) { arena_impl::InstallTemplate(c, 1); }
void EnemyControl::InstallArenaC(EnemyControl& c) { arena_impl::InstallTemplate(c, 2); }
void EnemyControl::InstallArenaD(EnemyControl& c) { arena_impl::InstallTemplate(c, 3); }
void EnemyControl::InstallArenaE(EnemyControl& c) { arena_impl::InstallTemplate(c, 4); }
void EnemyControl::InstallArenaF(EnemyControl& c) { arena_impl::InstallTemplate(c, 5); }
void EnemyControl::InstallArenaG(EnemyControl& c) { arena_impl::InstallTemplate(c, 6); }

// The shared arena think routines. Minimal for now: their algorithm belongs to the control core and is not
// built; they run the shared default routine over the installed list and ranges.
int32_t EnemyControl::ThinkArenaA(EnemyControl& c, const EnemySituation& s, FighterInputRecord& i) { return ThinkDefault(c, s, i); }
int32_t EnemyControl::ThinkArenaB(EnemyControl& c, const EnemySituation& s, FighterInputRecord& i) { return ThinkDefault(c, s, i); }
int32_t EnemyControl::ThinkArenaC(EnemyControl& c, const EnemySituation& s, FighterInputRecord& i) { return ThinkDefault(c, s, i); }
int32_t EnemyControl::ThinkArenaD(EnemyControl& c, const EnemySituation& s, FighterInputRecord& i) { return ThinkDefault(c, s, i); }
int32_t EnemyControl::ThinkArenaE(EnemyControl& c, const EnemySituation& s, FighterInputRecord& i) { return ThinkDefault(c, s, i); }
int32_t EnemyControl::ThinkArenaF(EnemyControl& c, const EnemySituation& s, FighterInputRecord& i) { return ThinkDefault(c, s, i); }
int32_t EnemyControl::ThinkArenaG(EnemyControl& c, const EnemySituation& s, FighterInputRecord& i) { return ThinkDefault(c, s, i); }

namespace enemy_arena {

void InstallArenaKind(EnemyControl& c) {
    const int32_t kind = c.fighter != nullptr ? c.fighter->GetFighterKind() : -1;
    const arena_impl::ArenaKindRow* row = nullptr;
    for (const arena_impl::ArenaKindRow& r : arena_impl::kArenaRows)
        if (r.kind == kind) row = &r;
    if (row == nullptr) {
        EnemyControl::InstallDefault(c);
        return;
    }
    c.arenaStyle = row->style;
    c.arenaFlag = row->flag;
    c.arenaStance = row->stance;
    if (row->wordA >= 0) c.kindScratch[kArenaWordA] = row->wordA;
    if (row->wordB >= 0) c.kindScratch[kArenaWordB] = row->wordB;
    arena_impl::kTemplates[row->templ](c);
    if (row->hook == 4) c.postureHooks[4] = &HookArenaHoldFinisher;
    if (row->hook == 89) c.postureHooks[4] = &HookArenaHold89;
    if (row->hook == 8) c.postureHooks[8] = &HookArenaDown127;
}

int32_t HookArenaHoldFinisher(EnemyControl& c, const EnemySituation& s) {
    if (s.target == nullptr || c.fighter == nullptr || c.fighter->aiMotion.grabPhase == 1) return 0;
    int32_t b = EnemyControl::PercentLerp(s.chanceFar, 1, 12);
    if (b < 5) b = 5;
    if (c.RollEvery(b * b, 1, 1)) {
        const bool arenaOk = s.kind == 150 || c.arenaSpecial == 0;
        if (c.kindTimers[kFinisherLock] < 0 && c.HasHeatCandidate() && !(c.aiFlags & (1u << 25)) && arenaOk) {
            c.PushSequence(171);
            c.kindTimers[kFinisherLock] = 1800;
        } else {
            c.PushSequence(168);
        }
    }
    return 0;
}

int32_t HookArenaHold89(EnemyControl& c, const EnemySituation& s) {
    if (c.arenaSpecial == 0) return EnemyControl::HookHoldDefault(c, s);
    int32_t& t8 = c.kindTimers[kFinisherLock];
    if (t8 == 0) {
        c.ClearQueue();
        c.PushSequence(168);
    } else if (t8 < 0) {
        if (c.RollEvery(10, 1, 1)) t8 = 180;
    } else if (t8 < 60 && c.HasHeatCandidate() && !(c.aiFlags & (1u << 26))) {
        c.ClearQueue();
        c.PushSequence(171);
    }
    return 0;
}

int32_t HookArenaDown127(EnemyControl& c, const EnemySituation& s) {
    if (c.HasHeatCandidate() && !(c.aiFlags & (1u << 26))) {
        c.ClearQueue();
        c.PushSequence(171);
    }
    return EnemyControl::HookDownDefault(c, s);
}

void RegisterArenaInstallers(EnemyInstallFn* table) {
    for (const arena_impl::ArenaKindRow& r : arena_impl::kArenaRows) table[r.kind] = &InstallArenaKind;
}

}  // namespace enemy_arena
