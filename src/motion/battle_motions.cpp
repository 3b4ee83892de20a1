// Battle motions: the motions a fighter kind may play in a fight (its action sets, its move tables and its
// special moves) are given group 4 so that the battle pack holds them.
#include <cstdint>

#include "src/action/action_manager.h"
#include "src/action/action_dispose_manager.h"
#include "src/fighter/fighter_moves.h"
#include "src/motion/file_motion_set.h"
#include "src/motion/motion_manager.h"
#include "src/motion/motion_tables.h"

namespace {
namespace battle_motions {

constexpr int32_t kPerGroup = 8;
constexpr int32_t kMovesPerTable = 71;
constexpr int32_t kBattleGroup = 4;
constexpr int32_t kSkippedFirstKind = 5;

// One row: the kind, up to eight action sets, move tables and special-move entries (0 ends a group).
struct Row {
    int32_t kind;
    int32_t sets[kPerGroup];
    int32_t tables[kPerGroup];
    int32_t specials[kPerGroup];
};

// The rows known for the fighter kinds.
constexpr Row kRows[] = {
    {35, {214}, {}, {}},
    {38, {270, 272, 273, 274, 271}, {32, 33}, {}},
    {41, {231}, {34, 35}, {66, 67}},
    {136, {222}, {28, 27}, {46, 47, 48, 49}},
};

// Appends the non-zero values of a group up to the end value, at most eight in all.
void Gather(const int32_t (&from)[kPerGroup], int32_t (&to)[kPerGroup], int32_t* count) {
    for (int32_t v : from) {
        if (v == 0) break;
        if (*count >= kPerGroup) return;
        to[(*count)++] = v;
    }
}

}  // namespace battle_motions
}  // namespace

uint32_t MotionManager::GetBattleMotionRows(int32_t kind, int32_t* sets, int32_t* tables, int32_t* specials,
                                            int32_t* counts) {
    using namespace battle_motions;
    int32_t s[kPerGroup] = {}, t[kPerGroup] = {}, x[kPerGroup] = {};
    int32_t ns = 0, nt = 0, nx = 0;
    uint32_t rows = 0;
    for (const Row& r : kRows) {
        if (r.kind != kind) continue;
        ++rows;
        Gather(r.sets, s, &ns);
        Gather(r.tables, t, &nt);
        Gather(r.specials, x, &nx);
    }
    for (int32_t i = 0; i < kPerGroup; ++i) sets[i] = s[i], tables[i] = t[i], specials[i] = x[i];
    counts[0] = ns, counts[1] = nt, counts[2] = nx;
    return rows;
}

void MotionManager::AddBattleMotionsOfKind(int32_t kind) {
    using namespace battle_motions;
    int32_t sets[kPerGroup], tables[kPerGroup], specials[kPerGroup], counts[3];
    GetBattleMotionRows(kind, sets, tables, specials, counts);
    const CFileMotionSet* actionSets = GetActionSetFile();
    if (actionSets != nullptr)
        for (int32_t i = 0; i < counts[0]; ++i)
            for (int32_t key = 0; key < Motion::kActionSetKeyCount; ++key) {
                const int32_t id = actionSets->CollectIds(sets[i], key);
                if (id != 0) SetMotionGroup(id, kBattleGroup, true);
            }
    for (int32_t i = 0; i < counts[1]; ++i)
        for (int32_t move = 0; move < kMovesPerTable; ++move) {
            const FighterMoveRecord* r = FighterMoveLookup(tables[i], move);
            if (r == nullptr) continue;
            if (r->kind != kSkippedFirstKind) SetMotionGroup(r->firstMotion, kBattleGroup, true);
            SetMotionGroup(r->secondMotion, kBattleGroup, true);
        }
    for (int32_t i = 0; i < counts[2]; ++i) {
        const FighterMoveRecord* r = FighterMoveLookup(kFighterSpecialMoveTable, specials[i]);
        if (r == nullptr) continue;
        SetMotionGroup(r->firstMotion, kBattleGroup, true);
        SetMotionGroup(r->secondMotion, kBattleGroup, true);
    }
}

void MotionManager::AddEncounterMotions() {
    auto* dispose = dynamic_cast<CActionDisposeManager*>(GetActionById(kDisposeManagerActionId));
    if (dispose == nullptr) return;
    const uint32_t count = dispose->GetBattleFighterCount();
    for (uint32_t slot = 0; slot < count; ++slot) AddBattleMotionsOfKind(dispose->GetRecord(int32_t(slot))->fighter_kind);
}
