/*
 * Keeps the arena's shared globals and the current protagonist's saved record in step for the
 * other arena screens. The setters write one round's opponent data at a time and drop rounds
 * outside 0-2, and the save-backed functions do nothing, or answer no, while no save data exists.
 * StartArenaMatch turns the globals into named flags and mission values and then selects the
 * scenario, so opponents and kind must be set before it runs. RunArenaKindHooks later reads the
 * flags it left behind. The choice of the next title challenger works on counters in the save data
 * alone.
 */
#include "src/colosseum/arena_state.h"

#include <cstring>

#include "src/colosseum/arena_records.h"
#include "src/action/action_manager.h"
#include "src/colosseum/fighter_training.h"
#include "src/fighter/fighter_kind_table.h"
#include "src/mission/mission.h"
#include "src/mission/mission_flags.h"
#include "src/motion/file_motion_set.h"
#include "src/motion/motion_manager.h"
#include "src/msg/caption_lookup.h"
#include "src/msg/scenario_state.h"
#include "src/save_data/save_data.h"
#include "src/scenario_manager/scenario_manager.h"
#include "src/stage_parts/stage_parts_heat_floor.h"
#include "src/util/text_convert.h"
#include "src/wanderer/random15.h"

namespace {

// Start of the per-kind values in block 2 of the arena record, two apart: kind 3 is read at 30 + 2
// * 3 = 36.
constexpr uint32_t kStateChampionshipsAt = 30;
constexpr int32_t kArenaMatchMissionType = 403;
// Fixed challengers for the early picks, indexed by the pick count after it has been advanced, so
// a count going from 0 to 1 gives fighter 4. From count 11 on the weighted draw takes over.
constexpr uint8_t kTitleChallengerList[11] = {2, 4, 3, 1, 8, 11, 0, 9, 10, 5, 2};
// Title class of each fighter. Classes 0-3 take part in the weighted draw, while 4 and above are
// refused by TitleEligible. The table differs from the select screen's singles classes: 32, 37,
// 39, 42 and 44 are class 2 here without a veteran check.
constexpr uint8_t kTitleClasses[kArenaFighters] = {
    0, 0, 1, 1, 2, 2, 2, 2, 2, 2, 2,                    // 0-10
    3, 3, 3, 3, 3, 3, 3, 3, 3, 3, 3, 3,                 // 11-22
    4, 4, 4, 4, 4, 4, 4, 4, 4,                          // 23-31
    2, 5, 5, 5, 5, 2, 5, 2, 5, 5, 2, 6, 2,              // 32-44
    4, 3, 2, 2, 1};                                     // 45-49

bool RoundOk(int32_t round) { return round >= 0 && round < kArenaRounds; }

// Whether fighter f may be the next title challenger.
bool TitleEligible(int32_t f) {
    // Protagonist 0 has no eligible challenger at all, so for him the weighted draw always ends on
    // its fallback fighter.
    if (GetCurrentProtagonist() == 0 || kTitleClasses[f] > 3) return false;
    // Fighters 46-49 each hang on their own flag, 1150-1153; fighter 48 needs flag 1152.
    if (f >= 46 && f <= 49) return CScenarioState::TestNamedFlag(1150 + (f - 46), 1) != 0;
    if (f == 32 || f == 37 || f == 39 || f == 42 || f == 44) return IsArenaVeteranFighter(f);
    return true;
}

}  // namespace

bool IsArenaCliffMatch() {
    const CMission* m = g_pMissionManager != nullptr ? g_pMissionManager->GetActiveMission() : nullptr;
    return m != nullptr && m->m_number == kArenaMatchMissionType && ArenaTournamentKind == 10;
}

bool IsArenaKindOpen(int32_t category) {
    // Category 0 is the title match. Protagonist 0 passes without conditions; the others need at
    // least one championship in each of the kinds 1-12.
    if (category == 0) {
        if (GetCurrentProtagonist() == 0) return true;
        for (int32_t k = 1; k < kArenaRecordKinds; ++k)
            if (GetArenaChampionships(k) == 0) return false;
        return true;
    }
    if (category == 1 || category == 2) {
        // Kinds 1 and 2 share one named flag. A negative group means the flag could not be
        // resolved and counts as closed.
        const ScenarioFlagRef f = CScenarioState::GetNamedFlag(44);
        return f.group >= 0 && CScenarioState::TestFlag(f.group, f.bit, 1) != 0;
    }
    return category >= 3 && category <= 12;
}

bool IsArenaTagPairOpen(int32_t pair) {
    // Two routes open a pair, and their ranges overlap at 8, 9 and 12. Pair 0 has only the first
    // route and also needs a nonzero record value for each of the kinds 1-12.
    if (IsArenaKindOpen(4)) {
        if ((pair >= 1 && pair <= 9) || pair == 12) return true;
        if (pair == 0) {
            bool all = true;
            for (int32_t k = 1; k < kArenaRecordKinds && all; ++k)
                all = ArenaRecordRead(2, kStateChampionshipsAt + 2 * uint32_t(k), 2) != 0;
            if (all) return true;
        }
    }
    return IsArenaKindOpen(5) && pair >= 8 && pair <= 19;
}

bool IsArenaTagPairSeen(int32_t pair) {
    return g_pSaveData != nullptr && pair >= 0 && pair < kArenaTagPairs && g_pSaveData->TestArenaEntryFlags(pair, 0x80000000u) != 0;
}

bool GetArenaAllKindsWon() { return g_pSaveData != nullptr && g_pSaveData->GetArenaLatch() != 0; }

uint8_t GetArenaOpponentParam(int32_t k, int32_t entry) {
    return k >= 0 && k < 5 && entry >= 0 && entry < 4 ? ArenaOpponentParams[k][entry] : 0;
}

// Reads exactly three bytes, so the caller's array must hold one id for each round.
void SetArenaOpponents(const uint8_t ids[kArenaRounds]) { std::memcpy(ArenaOpponents, ids, kArenaRounds); }

void SetArenaRoundPrizeClass(int32_t round, int32_t prizeClass) {
    // The cast folds the lower bound into the upper check: round -1 becomes 255 and is refused.
    const uint8_t r = uint8_t(round);
    if (r < kArenaRounds) ArenaRoundPrizeClass[r] = prizeClass;
}

void SetArenaOpponentParam(int32_t k, int32_t round, int32_t value) {
    // Only rounds 0-2 can be written here, although the getter also reads entry 3, the tag
    // partner's. The value is cut to a byte.
    if (k >= 0 && k < 5 && RoundOk(round)) ArenaOpponentParams[k][round] = uint8_t(value);
}

void SetArenaWeaponName(const char* name) {
    size_t n = 0;
    // Stops at 15 characters so that the memset below has at least one byte left: it both
    // terminates the name and wipes the tail of a longer earlier one. Null leaves n at 0 and
    // clears the whole buffer.
    for (; name != nullptr && name[n] != '\0' && n + 1 < kArenaWeaponNameBytes; ++n) ArenaWeaponName[n] = name[n];
    std::memset(ArenaWeaponName + n, 0, kArenaWeaponNameBytes - n);
}

int32_t FindArenaFighterKindByName(const char* name) {
    if (name == nullptr || name[0] == '\0') return -1;
    char sjis[256];
    // The table texts are compared as Shift-JIS, so the name is converted once before the search.
    // The forced terminator keeps strcmp inside the buffer for a very long name.
    Brix::utf8_to_sjis(sjis, int(sizeof sjis), name);
    sjis[sizeof sjis - 1] = '\0';
    const FighterKindEntry* table = GetFighterKindTable();
    for (uint32_t k = 0; k < GetFighterKindCount(); ++k) {
        const char* text = FindStrTbl4Text(17, table[k].displayName, 0);
        if (text != nullptr && text[0] != '\0' && std::strcmp(text, sjis) == 0) return int32_t(k);
    }
    return -1;
}

void SetArenaOpponentKind(int32_t fighterRow, const char* name, int32_t round, int32_t side) {
    if (!RoundOk(round) || side < 0 || side > 1 || GetActionById(3) == nullptr) return;
    const int32_t kind = FindArenaFighterKindByName(name);
    // An unknown name stores kind 0 and returns before the veteran replacement can apply.
    if (kind < 0) {
        ArenaOpponentKinds[side][round] = 0;
        return;
    }
    ArenaOpponentKinds[side][round] = uint8_t(kind);
    // Veteran fighters use another kind than their name gives: row 32 is stored as 148 once
    // IsArenaVeteranFighter accepts it, and otherwise keeps the kind found by name.
    static constexpr int32_t kVeteranKinds[][2] = {{32, 148}, {37, 150}, {39, 151}, {42, 149}, {44, 147}};
    for (const auto& v : kVeteranKinds)
        if (fighterRow == v[0] && IsArenaVeteranFighter(fighterRow)) ArenaOpponentKinds[side][round] = uint8_t(v[1]);
}

void SetArenaOpponentMotionSet(const char* name, int32_t round, int32_t side) {
    if (!RoundOk(round) || side < 0 || side > 1) return;
    MotionManager* mm = MotionManager::Get();
    const CFileMotionSet* sets = mm != nullptr ? mm->GetActionSetFile() : nullptr;
    ArenaOpponentMotionSets[side][round] = sets != nullptr && name != nullptr ? sets->FindSet(name) : -1;
}

void SetArenaTitleEntryRight(int32_t value) {
    if (g_pSaveData != nullptr) g_pSaveData->SetArenaRunSwitch(value);
}

void SetArenaAllKindsWon() {
    if (g_pSaveData != nullptr) g_pSaveData->SetArenaLatch();
}

void FlagArenaFighterSeen(int32_t fighter) {
    if (g_pSaveData != nullptr && fighter >= 0 && fighter < kArenaFighters) g_pSaveData->SetArenaFighterFlags(fighter, 0x80000000u, true);
}

void FlagArenaTagPairSeen(int32_t pair) {
    if (g_pSaveData != nullptr && pair >= 0 && pair < kArenaTagPairs) g_pSaveData->SetArenaEntryFlags(pair, 0x80000000u, true);
}

// ---- actions

void StartArenaMatch() {
    const int32_t kind = ArenaTournamentKind;
    const bool training = ArenaModeActive != 0 && kind >= 13 && kind <= 28;
    if (training) {
        CScenarioState::SetNamedFlag(kind == 28 ? 307 : 1052, 1);
        CScenarioState::SetNamedFlag(823, 1);
    }
    // Picks the flag that selects the scenario at the end. Kinds 13-27 in arena mode keep 1052,
    // already set above; kind 28 uses 1154, the title match 1091, the tag kinds in arena mode 1613
    // and the rest 1090.
    int32_t trigger = 1052;
    if (!(ArenaModeActive != 0 && kind >= 13 && kind <= 27)) {
        trigger = kind == 0 ? 1091 : kind == 28 ? 1154 : (ArenaModeActive != 0 && (kind == 4 || kind == 5)) ? 1613 : 1090;
        CScenarioState::SetNamedFlag(trigger, 1);
    }
    StartArenaRounds(kind);
    for (int32_t i = 0; i < kArenaRounds; ++i) SetArenaMissionOpponent(i, ArenaOpponents[i]);
    SetArenaMissionParam(102);
    // The whole range is cleared before the current kind's flag is set, so that a flag from an
    // earlier tournament does not linger in it. Kinds 0-8 map straight on, kind 5 to 1229; kinds
    // 9-11 set a second flag as well.
    for (int32_t i = 0; i < kArenaTournamentFlagCount; ++i) CScenarioState::SetNamedFlag(kArenaTournamentFlagFirst + i, 0);
    if (kind >= 0 && kind <= 8) CScenarioState::SetNamedFlag(1224 + kind, 1);
    else if (kind == 12) CScenarioState::SetNamedFlag(1236, 1);
    else if (kind == 9) {
        CScenarioState::SetNamedFlag(1233, 1);
        CScenarioState::SetNamedFlag(835, 1);
    } else if (kind == 10) {
        CScenarioState::SetNamedFlag(1234, 1);
        CScenarioState::SetNamedFlag(836, 1);
    } else if (kind == 11) {
        CScenarioState::SetNamedFlag(1235, 1);
        CScenarioState::SetNamedFlag(840, 1);
    }
    // Back to its initial value, so that HP carried in an earlier match does not reach this one.
    ArenaPartnerCarriedHp = 0xFFFF;
    GetFighterTrainingState().pendingMatch = 0;
    // Comes last, once flags, opponents and mission values are all in place for the selected
    // scenario.
    const ScenarioFlagRef f = CScenarioState::GetNamedFlag(trigger);
    if (g_pScenarioManager != nullptr && f.group >= 0) g_pScenarioManager->SelectScenarioByFlag(f.group, f.bit);
}

namespace {
void ArenaHeatFloorHook() {
    if (CStagePartsHeatFloorGeometry* floor = GetActiveHeatFloor()) floor->ResetHeat();
}
void ArenaCliffHook() { ArenaCliffCameraId = 0; }
}  // namespace

void RunArenaKindHooks() {
    if (CScenarioState::TestNamedFlag(307, 1) == 0) return;
    struct Hook {
        int32_t flag;
        void (*run)();
    };
    // The flags are the ones StartArenaMatch sets for kinds 9 and 10.
    static constexpr Hook kHooks[] = {{1233, ArenaHeatFloorHook}, {1234, ArenaCliffHook}};
    for (const Hook& h : kHooks)
        if (CScenarioState::TestNamedFlag(h.flag, 1) != 0) h.run();
}

int32_t GetTitleChallengerClass(int32_t fighter) { return fighter >= 0 && fighter < kArenaFighters ? kTitleClasses[fighter] : 6; }

void ChooseNextTitleChallenger() {
    if (g_pSaveData == nullptr) return;
    CSaveData& save = *g_pSaveData;
    save.AddArenaPickCount();
    const int32_t counter = save.GetArenaPickCount();
    if (counter < 11) {
        save.SetArenaLastPicked(kTitleChallengerList[counter]);
        return;
    }
    const int32_t current = save.GetArenaLastPicked();
    bool eligible[kArenaFighters];
    for (int32_t f = 0; f < kArenaFighters; ++f) {
        // Each eligible fighter except the current challenger waits one pick longer; the current
        // one starts again from 0.
        eligible[f] = TitleEligible(f);
        if (eligible[f] && f != current) save.AddArenaWaitCount(f);
    }
    save.ClearArenaWaitCount(current);
    int32_t weight[kArenaFighters];
    int32_t classSum[4] = {};
    for (int32_t f = 0; f < kArenaFighters; ++f) {
        const int32_t wait = save.GetArenaWaitCount(f);
        // Nobody is drawn before five waits; five to nine weigh 10, ten or more weigh 15. A fresh
        // challenger therefore cannot return at once.
        weight[f] = !eligible[f] ? 0 : wait >= 10 ? 15 : wait >= 5 ? 10 : 0;
        if (kTitleClasses[f] <= 3) classSum[kTitleClasses[f]] += weight[f];
    }
    int32_t cls = 3;
    for (int32_t refusals = 0; refusals <= 100; ++refusals) {
        const int32_t r = Random15() % 100;
        // Class odds are 40, 35, 20 and 5 percent for classes 0 to 3. A class without weight is
        // refused and drawn again; after 101 refusals class 3 stands.
        const int32_t c = r < 40 ? 0 : r < 75 ? 1 : r < 95 ? 2 : 3;
        if (classSum[c] != 0) {
            cls = c;
            break;
        }
    }
    // An empty class would make the modulo divide by zero. With sum 1 no fighter's running total
    // exceeds u, and fighter 2 remains the choice.
    const int32_t sum = classSum[cls] != 0 ? classSum[cls] : 1;
    const int32_t u = Random15() % sum;
    int32_t challenger = 2, total = 0;
    for (int32_t f = 0; f < kArenaFighters; ++f) {
        if (!eligible[f] || kTitleClasses[f] != cls) continue;
        // Walks the running total: with weights 10 and 15, u from 0 to 9 picks the first fighter
        // and 10 to 24 the second.
        total += weight[f];
        if (total > u) {
            challenger = f;
            break;
        }
    }
    save.SetArenaLastPicked(challenger);
}

