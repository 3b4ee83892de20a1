// The arena globals: the words beside the mission globals in which the arena start describes a tournament
// and the arena fights count its rounds. One set for the process; a tournament's round survives from one
// arena-fight mission to the next.
#pragma once

#include <cstdint>

struct ArenaGlobals {
    static constexpr int32_t kRoundEntries = 5;
    int32_t arenaKind = 13;  // the tournament kind of the running tournament (13 in a fresh process)
    int32_t arenaRound = 0;  // the current round, from 0
    int32_t arenaRoundEntries[kRoundEntries] = {};
    int32_t arenaFinalLoss = 0;  // a round of a kind-30 or -31 tournament was lost
    int32_t arenaNamesSet = 0;   // the final's opening names were given to the heat-action manager
    int32_t arenaHeatFinish = 0;
    int32_t arenaHeatFinishAck = 0;
    int32_t extraFightActive = 0;  // 1 while an extra-fight mission exists
    int32_t arenaStage = -1;       // overrides the mission stack's stage for arena fights; -1 none
    // ---- what the arena start hands over: the three opponents and the mission parameter
    int32_t arenaOpponents[3] = {};
    int32_t arenaMissionParam = 0;
};
inline ArenaGlobals g_ArenaGlobals;

// The named flag slots the arena start sets for a tournament: 1224 to 1236.
constexpr int32_t kArenaTournamentFlagFirst = 1224;
constexpr int32_t kArenaTournamentFlagCount = 13;

// The current round (read by the fighters, the sound and the particle code).
inline int32_t GetBattleMissionCounter() { return g_ArenaGlobals.arenaRound; }
// The entry of the current round; 0 outside the entries.
int32_t GetArenaRoundEntry();
// The entry of the next round while the current round is at most 3, else -1.
int32_t GetArenaNextRoundEntry();
void SetArenaRoundEntry(int32_t index, int32_t value);
// The arena stage, or the mission stack's stage when none is set.
int32_t GetArenaStage();
inline void SetArenaStage(int32_t stage) { g_ArenaGlobals.arenaStage = stage; }
inline void StartArenaRounds(int32_t kind) {
    g_ArenaGlobals.arenaKind = kind;
    g_ArenaGlobals.arenaRound = 0;
}
inline void AdvanceArenaRound() { ++g_ArenaGlobals.arenaRound; }
inline bool IsFirstArenaRound() { return g_ArenaGlobals.arenaRound == 0; }
// Round 3, the tournament's last round, or round 1 of a kind-0 tournament.
bool IsFinalArenaRound();
// Clears the stage, the five entries, the round, the names flag and the two heat-finish words.
void ResetArenaRounds();
// Clears the 13 tournament flags, the tournament kind and the fifth entry.
void ClearArenaTournament();

// ---- the arena start's hand-over (opponent i of rounds 0-2; others ignored, and the mission parameter)
inline void SetArenaMissionOpponent(int32_t i, int32_t fighter) {
    if (i >= 0 && i < 3) g_ArenaGlobals.arenaOpponents[i] = fighter;
}
inline void SetArenaMissionParam(int32_t value) { g_ArenaGlobals.arenaMissionParam = value; }
