// The table's sound calls: strike, break, ball clicks, cushions, pocket drops and the cue-ready voice.
// Minimal for now (billiards sound): the game sound object and the voice sets are not built yet; each call
// is counted so that what a shot played can be seen.
#pragma once

#include <cstdint>

#include "src/minigame/05Billiard/billiard_collision.h"

namespace mng_billiard {

struct BilliardTableSoundLog {
    uint32_t strike[3] = {};
    uint32_t breaks = 0;
    uint32_t clicks = 0;
    uint32_t cushions = 0;
    uint32_t drops = 0;
    uint32_t ready = 0;
};
inline BilliardTableSoundLog g_billiardTableSounds;

// Strike cue 0 (normal), 1 (high tip) or 2 (low tip or soft).
inline void BilliardPlayStrikeSound(int32_t cue) {
    if (cue >= 0 && cue < 3) ++g_billiardTableSounds.strike[cue];
}
inline void BilliardPlayBreakSound(const CBilliardBall&) { ++g_billiardTableSounds.breaks; }
// Silent when either ball is pocketed.
inline void BilliardPlayBallClickSound(const CBilliardBall& a, const CBilliardBall& b) {
    if (!a.Has(CBilliardBall::kPocketed) && !b.Has(CBilliardBall::kPocketed)) ++g_billiardTableSounds.clicks;
}
inline void BilliardPlayCushionSound(const CBilliardBall&) { ++g_billiardTableSounds.cushions; }
inline void BilliardPlayPocketDropSound(const CBilliardBall&) { ++g_billiardTableSounds.drops; }
// The shooting player's cue-ready voice (one of three at random).
inline void BilliardPlayCueReadySound(const void* playerSound) {
    if (playerSound != nullptr) ++g_billiardTableSounds.ready;
}

}  // namespace mng_billiard
