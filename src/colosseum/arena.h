// What the arena gives an arena bout under the names the bout's builders use: the arena state, the fighters of
// a slot (built from the arena records), and what fighter training and the match flow add. The slot model keys, the
// battle archive bytes and the rules are values of the arena state that the bout's builders read and no arena
// screen sets; they stay what a caller stored.
#pragma once

#include <cstdint>
#include <cstring>

#include "src/file/enemy_dispose_record.h"
#include "src/colosseum/arena_caption.h"
#include "src/colosseum/arena_records.h"
#include "src/colosseum/arena_state.h"
#include "src/colosseum/fighter_training.h"
#include "src/mission/arena_globals.h"

constexpr uint32_t kArenaSlots = 8;

// Older names of the arena state (see arena_state.h).
inline int32_t& ArenaModeFlag = ArenaModeActive;
inline char (&ArenaCurrentItemName)[kArenaWeaponNameBytes] = ArenaWeaponName;
inline uint8_t ArenaSlotModelKeys[kArenaSlots][32] = {};
// The caption sequencer's step under the name the enemy placement uses (it sets it back to 0).
inline uint8_t& ArenaStateByte = ArenaCaptionStep;

// The arena's per-battle byte table (indexed by the battle counter; each byte picks a particle archive
// name) and its current mode index (162-166 in the modes that have one, else 0).
inline uint8_t ArenaBattleArchiveBytes[64] = {};
inline int32_t ArenaArchiveModeIndex = 0;

// The current tournament's three rule numbers (0-6; -1 no rule) and the arena health threshold word.
struct ArenaRules {
    int32_t ruleNumbers[3] = {-1, -1, -1};
    int32_t healthThreshold = 0;
};
inline ArenaRules ArenaCurrentRules;

// The training opponent of a slot: its hit points and strength factor (0.5 to 1.2).
struct TrainingOpponent {
    uint16_t hp;
    float strength;
};
// The trained fighter of a fighter-training bout: disciple 0-4 (5 the current one) is computed from its training
// record (the live block when live is set), which also writes its four AI chances; the bout takes its hit
// points and strength factor.
inline TrainingOpponent ComputeTrainingOpponent(int32_t slot, int32_t live) {
    SyncTrainingRecords();
    ComputeTrainedFighterStats(slot, live != 0);
    return {ArenaTrainedBlock.hp, ArenaTrainedBlock.speedFactor};
}

// Fills a record with the slot's entrant: -1 the player's side (the tag partner in the tag kinds, else the
// trained disciple), 0 or 1 an opponent.
inline void FillArenaFighterRecord(EnemyDisposeRecord* record, int32_t slot, int32_t entrant) {
    if (entrant < 0 && !IsArenaKind4Or5()) BuildDiscipleEntry(record);
    else BuildArenaFighterEntry(record, slot, entrant);
}

// ---- what fighter training hands the arena beside the arena state: the disciple's special move (0x7FFFFFFF
// none) and each training opponent's display name (at most 31 bytes and a terminating zero).
constexpr uint32_t kArenaOpponentNameBytes = 32;
inline int32_t ArenaDiscipleSpecialMove = 0x7FFFFFFF;
inline char ArenaOpponentNames[kArenaRounds][kArenaOpponentNameBytes] = {};
// Stores for opponent slot 0-2 the fighter kind whose caption (string table 4, group 17) equals the given
// Shift-JIS caption; 0 when none or the caption is empty. Slots above 2 are ignored.
void SetArenaOpponentCharacter(int32_t unused, const char* caption, int32_t slot, int32_t side);
