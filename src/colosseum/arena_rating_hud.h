// What the audience rating tells and asks the arena: the tournament kind (0-12 the regular kinds), the cap
// the arena progress puts on the reward, the game-data score counter, and the rating's notices, which are
// the match's bonus events (notice code = bonus kind 0-6) counted at the current round's prize class.
#pragma once

#include <cstdint>

#include "src/colosseum/arena_match.h"
#include "src/colosseum/arena_records.h"
#include "src/colosseum/arena_state.h"

inline int32_t GetArenaType() { return ArenaTournamentKind; }
// The cap the arena progress puts on the score counter (0: none) and the game data's arena score counter:
// configuration of the arena progress, which no arena screen sets.
inline int32_t ArenaProgressCap = 0;
inline int32_t GetArenaProgressCap() { return ArenaProgressCap; }
inline int32_t ArenaScoreCounter = 0;
inline int32_t GetArenaScoreCounter() { return ArenaScoreCounter; }

struct ArenaHudRecord {
    int32_t ratingChanges = 0;
    int32_t notices = 0;
    int32_t lastNotice = -1;
};
// What the rating told the arena this process, for the screens that report on it.
inline ArenaHudRecord& ArenaHudNotices() {
    static ArenaHudRecord record;
    return record;
}
inline void NotifyArenaRatingChanged() { ++ArenaHudNotices().ratingChanges; }
inline void SendArenaNotice(int32_t code) {
    ++ArenaHudNotices().notices;
    ArenaHudNotices().lastNotice = code;
    AddArenaBonus(code, GetArenaRoundPrizeClass(GetBattleMissionCounter()));
}
