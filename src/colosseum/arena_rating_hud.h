// What the audience rating tells and asks the arena: the arena type (0-12), the arena progress cap of the
// reward, the game-data score counter, and the notices and rating changes the arena HUD shows.
// Minimal for now: the arena screens are not built; values are what the arena (or a test) stored and the
// HUD calls are counted.
#pragma once

#include <cstdint>

inline int32_t ArenaTypeStandIn = 0;
inline int32_t GetArenaType() { return ArenaTypeStandIn; }
// The cap the arena progress puts on the score counter (3250, 6000 or 9999; 0 at the top: none).
inline int32_t ArenaProgressCapStandIn = 0;
inline int32_t GetArenaProgressCap() { return ArenaProgressCapStandIn; }
// The game data's arena score counter.
inline int32_t ArenaScoreCounterStandIn = 0;
inline int32_t GetArenaScoreCounter() { return ArenaScoreCounterStandIn; }

struct ArenaHudRecord {
    int32_t ratingChanges = 0;
    int32_t notices = 0;
    int32_t lastNotice = -1;
};
inline ArenaHudRecord& ArenaHudStandIn() {
    static ArenaHudRecord record;
    return record;
}
inline void NotifyArenaRatingChanged() { ++ArenaHudStandIn().ratingChanges; }
inline void SendArenaNotice(int32_t code) {
    ++ArenaHudStandIn().notices;
    ArenaHudStandIn().lastNotice = code;
}
