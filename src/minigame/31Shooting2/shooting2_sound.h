// The second gallery's music and cue helpers: streams prepared silently ahead, one main stream, the
// replaced ones fading out, and the cue helpers with their cool-downs. The stream calls go through the
// galleries' shared stream port, so a test can script them.
#pragma once

#include <cstdint>

#include "src/minigame/26Shooting/shooting_sound.h"

namespace MGShooting {

constexpr int32_t kShooting2StreamKindNone = 5;
constexpr int32_t kShooting2StreamKinds = 5;
// The gallery's cues (category 18), by who plays them: plain ones through PlayCue, positioned ones through
// PlayCueAt; the shot and the explosion through the cool-downs below.
constexpr uint32_t kCueShooting2LevelA = MakeCue(1, 12);      // level controller
constexpr uint32_t kCueShooting2LevelB = MakeCue(2, 56);      // level controller
constexpr uint32_t kCueShooting2EnemyHit = MakeCue(718, 2);   // enemy cubes, at a position
constexpr uint32_t kCueShooting2Hud = MakeCue(718, 0);        // HUD
constexpr uint32_t kCueShooting2Title = MakeCue(2, 49);       // level controller; title state 2
constexpr uint32_t kCueShooting2Tick = MakeCue(718, 9);       // clock
constexpr uint32_t kCueShooting2Ranking = MakeCue(1, 17);     // ranking screen

// "data/sound/stream/" followed by the kind's file; null for kinds outside 0-4.
const char* Shooting2StreamPath(int32_t kind);

// Gallery 1's manager over this gallery's stream kinds (5 is none): the preloaded, main and fading lists,
// the stream steps and the cue cool-downs are the same.
class MGShooting2Sound : public MGShootingSound {
public:
    MGShooting2Sound();
    ~MGShooting2Sound();
    static MGShooting2Sound* Instance();
};

}  // namespace MGShooting
