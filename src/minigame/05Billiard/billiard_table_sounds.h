// The table's sound calls: strike, break, ball clicks, cushions, pocket drops and the cue-ready voice. Each
// plays on the scene's game sound set (or the shooter's voice set) and is counted, so that what a shot
// played can be seen without a sound device.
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

// Strike cue 0 (normal), 1 (high tip) or 2 (low tip or soft), from the stroke's power and tip height.
void BilliardPlayStrikeSound(float power, float tipY);
void BilliardPlayBreakSound(const CBilliardBall& ball);
// Silent when either ball is pocketed; strong or weak by the two speeds.
void BilliardPlayBallClickSound(const CBilliardBall& a, const CBilliardBall& b);
void BilliardPlayCushionSound(const CBilliardBall& ball);
void BilliardPlayPocketDropSound(const CBilliardBall& ball);
// The shooting player's cue-ready voice (one of three at random); the voice set the turn was given.
void BilliardPlayCueReadySound(const void* playerSound);

}  // namespace mng_billiard
