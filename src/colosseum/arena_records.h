// The arena's vocabulary over its state and the protagonist's arena record: fame levels, the opponents of
// the current tournament and the tag pairs, win and loss sums, rosters and unlocks, face-atlas cells, the
// stats of a trained fighter, the fighter entries of an encounter and the end of a match. Every record read
// or write acts on the current protagonist's copy (protagonist 2 has his own, the others share one); with
// no saved game a read gives 0 and a write does nothing.
#pragma once

#include <cstdint>

#include "src/colosseum/arena_state.h"

struct EnemyDisposeRecord;

constexpr int32_t kArenaFameLevels = 10;
constexpr uint32_t kArenaFameTop = 300000;
// Point multipliers by fame level, in tenths.
inline constexpr uint32_t kArenaFameMultipliers[kArenaFameLevels] = {10, 11, 12, 13, 14, 15, 16, 17, 18, 20};
inline constexpr uint32_t kArenaFameThresholds[9] = {10000, 25000, 45000, 70000, 100000, 135000, 175000, 230000, 300000};
inline constexpr uint8_t kArenaTagPairTable[kArenaTagPairs][2] = {
    {0, 1},   {2, 4},   {3, 19},  {5, 16},  {50, 51}, {11, 35}, {8, 10},  {23, 22}, {20, 40}, {34, 32},
    {27, 63}, {28, 25}, {12, 52}, {53, 54}, {26, 37}, {36, 44}, {55, 56}, {57, 58}, {59, 60}, {61, 62}};
constexpr int32_t kArenaLockedFaceCell = 70;

// ---- the record image (offsets inside one record copy)
// A 16-bit or 32-bit field of a protagonist's copy (4 = current); 0 without a saved game.
uint32_t ArenaRecordRead(int32_t protagonist, uint32_t offset, uint32_t bytes);
void ArenaRecordWrite(int32_t protagonist, uint32_t offset, uint32_t bytes, uint32_t value);

// ---- fame
int32_t GetFameLevel(uint32_t points);
uint32_t GetNextFameThreshold(uint32_t points);
uint32_t GetFameLevelFloor(uint32_t points);
uint32_t GetArenaFame();
void SetArenaFame(uint32_t points);

// ---- current tournament
int32_t GetRoundOpponent(int32_t round);
int32_t GetArenaRoundPrizeClass(int32_t round);
int32_t FindArenaTagPair(int32_t fighter);
// The pair's two fighter ids; false (both 0) outside 0-19.
bool GetArenaTagPairMembers(int32_t pair, int32_t* first, int32_t* second);
int32_t GetArenaPartnerKind();
bool IsArenaKind0To12();
bool IsArenaAllStar();
int32_t GetArenaMatchLimit();

// ---- record sums and reads
int32_t CountArenaWinsVs(int32_t fighter);
int32_t CountArenaLossesVs(int32_t fighter);
int32_t CountArenaTagWinsVs(int32_t pair);
int32_t CountArenaTagLossesVs(int32_t pair);
bool HasArenaFought(int32_t kind, int32_t fighter);
int32_t GetArenaChampionships(int32_t kind);
int32_t GetArenaEntries(int32_t kind);
int32_t GetTitleDefences();
int32_t GetBestTitleDefences();
int32_t GetTitleChallenger();
bool HasTitleEntryRight();
bool IsArenaFighterSeen(int32_t fighter);
// The waiting count of fighter 0-49 for the title challenge.
int32_t GetArenaWaitingCount(int32_t fighter);

// ---- record updates (out-of-range kind, fighter or pair does nothing)
void CountArenaEntry(int32_t kind);
void CountArenaChampionship(int32_t kind);
void CountArenaWin(int32_t kind, int32_t fighter);
void CountArenaLoss(int32_t kind, int32_t fighter);
void CountArenaTagWin(int32_t kind, int32_t pair);
void CountArenaTagLoss(int32_t kind, int32_t pair);
void CountTitleDefence();

// ---- rosters and unlocks
bool IsFighterInKindRoster(int32_t kind, int32_t fighter, int32_t pair);
bool IsArenaVeteranFighter(int32_t fighter);
bool IsArenaFighterUnlocked(int32_t fighter);
// 0 beaten at least once, 1 fought but never beaten, 2 never fought, 3 locked.
int32_t GetArenaFighterState(int32_t id, bool tag);
struct ArenaFaceRect {
    float left, top, right, bottom;
};
int32_t GetArenaFaceCellIndex(int32_t id, bool lockCheck, bool forceTagRule);
ArenaFaceRect GetArenaFaceCell(int32_t id, bool lockCheck, bool forceTagRule);

// ---- trained fighters and encounter entries
// The trained-fighter block the partner and trained opponents take.
struct ArenaTrainedFighter {
    int32_t traits[3] = {};
    float speedFactor = 1.0f;
    uint16_t hp = 0;
};
inline ArenaTrainedFighter ArenaTrainedBlock;
void ComputeTrainedFighterStats(int32_t disciple, bool live);
bool EvalDiscipleSkillCondition(int32_t n);
void DecayDiscipleStats();

// ---- end of a match
void EndArenaMatch();

// ---- encounter entries
// The game data's partner-recovery switch (a carried partner gets back 30 % of its maximum HP).
inline int32_t ArenaPartnerRecoverySwitch = 0;
// Fills a 176-byte placement entry for round 0-2: side 0 or 1 the opponent (or that member of the round's
// pair), side -1 in the tag kinds the player's tag partner. Nothing for a round above 2 or without the
// fighter manager.
void BuildArenaFighterEntry(EnemyDisposeRecord* entry, int32_t round, int32_t side);
// Fills the entry of the trained disciple from the live training block.
void BuildDiscipleEntry(EnemyDisposeRecord* entry);
