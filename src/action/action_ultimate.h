// The ultimate challenge mode's shared records and services: the catalogue of thirty-five challenges in five
// groups, the per-challenge records of the system data (announced byte, rank, best value), the unlock rules,
// hand-over record 2 between the challenge box and the running challenge, the preparation of the player's
// state before a challenge and the queries other code asks about the running challenge.
#pragma once

#include <cstdint>

constexpr int32_t kUltimateGroups = 5;
constexpr int32_t kUltimateChallenges = 35;
constexpr uint8_t kUltimateNone = 255;
// Stored ranks: 0 never played, 1-4 cleared (4 best), 5 played and never cleared.
constexpr uint8_t kUltimateRankNever = 0;
constexpr uint8_t kUltimateRankFailedStored = 5;
constexpr uint32_t kUltimateAllClearBit = 0x20000;  // in the system data's milestone word
constexpr int32_t kUltimateHandOverRecord = 2;
constexpr int32_t kUltimateCompletionId = 1587;
constexpr int32_t kUltimateRewardTrophy = 7;

// Challenges per group (0 outside the groups).
int32_t UltimateGroupCount(int32_t group);
// The word of a group in flag names (UTF-8), or null outside the groups.
const char* UltimateGroupWord(int32_t group);
// Flat number of (group, index): the counts of the groups before it plus the index.
int32_t GetUltimateChallengeNumber(int32_t group, int32_t index);

// "ULTIMATE_" + group word + (index + 1), with "_1" appended when `withStartSuffix` and group is 4; written
// into out (at most size bytes with its zero). False when it does not fit.
bool FormatUltimateFlagName(char* out, int32_t size, int32_t group, int32_t index, bool withStartSuffix);
// Looks a flag group up by name (non-ASCII names are turned to Shift-JIS first, as the flag table holds them)
// and queues its flag to value; nothing when no group has that name.
void QueueUltimateNamedFlag(const char* name, int32_t value);

// ---- the records of the system data (entry n of 8 bytes at record offset 116 + 8 n); each answers a
// neutral value without system data or outside the catalogue.
uint8_t GetUltimateRank(int32_t group, int32_t index);
int32_t GetUltimateBest(int32_t group, int32_t index);
bool IsUltimateAnnounced(int32_t group, int32_t index);
void StoreUltimateResult(int32_t group, int32_t index, uint8_t rank, bool storeBest, int32_t best);
void MarkUltimateAnnounced(int32_t group, int32_t index);

bool IsUltimateChallengeCleared(int32_t group, int32_t index);
bool IsUltimateGroupCleared(int32_t group);
bool IsUltimateChallengeUnlocked(int32_t group, int32_t index);
bool IsUltimateGroupOpen(int32_t group);
int32_t CountUnlockedUltimateChallenges(int32_t group);
int32_t CountOpenUltimateGroups();
bool AreAllUltimateChallengesCleared();
bool IsUltimateAllClearSet();
bool IsUltimateRewardDue();
// The challenge whose unlock the return from (group, index) announces, marked announced; (255, 255) when none.
void FindNewUltimateUnlock(int32_t group, int32_t index, uint8_t* outGroup, uint8_t* outIndex);

// ---- hand-over record 2
struct UltimateHandOver {
    int32_t valid;
    int32_t group;
    int32_t index;
    int32_t started;
    int32_t value;  // -1 failed
    int32_t unused[2];
};
static_assert(sizeof(UltimateHandOver) == 28);

void PutUltimateHandOver(int32_t group, int32_t index);
// Takes the record (clearing it): false when there was none.
bool TakeUltimateHandOver(UltimateHandOver* out);
uint8_t GetUltimateChallengeGroup();  // 255 when no challenge runs
uint8_t GetUltimateChallengeIndex();  // 0 when no challenge runs
// The running challenge's recovery fraction (0.0 without the table).
float GetUltimateRecoveryRate();
// Stores the running challenge's value (and the started flag); null when no challenge runs.
UltimateHandOver* SetUltimateResultValue(int32_t value);
inline int32_t UltimateDebugSwitch() { return 0; }

// ---- preparation
// Sets every flag of the flag group that a flag id names (the story state's id table gives the group, its
// group table the flag count); nothing for id 0 or an id outside the table.
void SetFlagGroupById(int32_t id, int32_t value);
// Skill flag ids of a protagonist (0 none).
int32_t UltimateSkillFlagId(int32_t protagonist, int32_t slot);
void PrepareUltimateChallenge(int32_t group, int32_t index);
