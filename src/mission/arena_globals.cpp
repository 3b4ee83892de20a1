/*
 * Keeps reads and writes of the arena round table inside its five entries, answers which round is
 * final, and splits the clean-up of g_ArenaGlobals between the rounds and the tournament.
 */
#include "src/mission/arena_globals.h"

#include "src/colosseum/arena_records.h"
#include "src/mission/mission_stack.h"
#include "src/mission/scenario_state.h"

int32_t GetArenaRoundEntry() {
    const int32_t round = g_ArenaGlobals.arenaRound;
    return round >= 0 && round < ArenaGlobals::kRoundEntries ? g_ArenaGlobals.arenaRoundEntries[round] : 0;
}

int32_t GetArenaNextRoundEntry() {
    const int32_t round = g_ArenaGlobals.arenaRound;
    // Round 3 reads entry 4, the last one; from round 4 on the answer is -1.
    return round >= 0 && round <= 3 ? g_ArenaGlobals.arenaRoundEntries[round + 1] : -1;
}

void SetArenaRoundEntry(int32_t index, int32_t value) {
    if (index >= 0 && index < ArenaGlobals::kRoundEntries) g_ArenaGlobals.arenaRoundEntries[index] = value;
}

int32_t GetArenaStage() {
    return g_ArenaGlobals.arenaStage != -1 ? g_ArenaGlobals.arenaStage : CMissionStack::GetStageId();
}

bool IsFinalArenaRound() {
    // With a match limit of 3, round 2 is final because 2 + 1 equals 3.
    const ArenaGlobals& a = g_ArenaGlobals;
    // The tournament's round count is the arena's match limit of its kind.
    return a.arenaRound == 3 || a.arenaRound + 1 == GetArenaMatchLimit() || (a.arenaKind == 0 && a.arenaRound == 1);
}

void ResetArenaRounds() {
    ArenaGlobals& a = g_ArenaGlobals;
    a.arenaStage = -1;
    for (int32_t& e : a.arenaRoundEntries) e = 0;
    a.arenaRound = 0;
    a.arenaNamesSet = 0;
    a.arenaHeatFinish = 0;
    a.arenaHeatFinishAck = 0;
}

// Entries 0 to 3 and the current round stay; ResetArenaRounds clears those but keeps the kind.
void ClearArenaTournament() {
    for (int32_t i = 0; i < kArenaTournamentFlagCount; ++i) CScenarioState::SetNamedFlag(kArenaTournamentFlagFirst + i, 0);
    g_ArenaGlobals.arenaKind = 0;
    g_ArenaGlobals.arenaRoundEntries[4] = 0;
}
