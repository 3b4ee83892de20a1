// The second gallery's music and cue helpers: streams prepared silently ahead, one main stream, and the
// cue helpers of the gallery with their cool-downs. The stream calls go through the galleries' shared
// stream port, so a test can script them.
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

class MGShooting2Sound {
public:
    static constexpr int32_t kRecords = 8;

    struct Stream {
        int32_t kind = kShooting2StreamKindNone;
        uint32_t handle = kNoStream;
        int32_t main = 0;
    };

    MGShooting2Sound();
    ~MGShooting2Sound();
    MGShooting2Sound(const MGShooting2Sound&) = delete;
    MGShooting2Sound& operator=(const MGShooting2Sound&) = delete;
    static MGShooting2Sound* Instance();

    // Makes the kind the main stream (nothing when it already is): a preloaded stream of the kind is
    // reused, the old main stream fades out.
    void PlayMain(int32_t kind);
    // Prepares a stream of the kind silently, once.
    void Preload(int32_t kind);
    void StopMain();
    void StopAll();
    // Retries streams whose start failed and counts the cool-downs down, one a frame.
    void Update();
    int32_t CountActive() const;
    int32_t GetMainKind() const;
    bool IsMainBusy() const;

    // The shot cue (718/3) under cool-down B (6 frames); the explosion cue (718/4) under cool-down A.
    void PlayShot(const float* position);
    void PlayExplosion(const float* position);

    Stream m_streams[kRecords];
    int32_t m_coolA = 0;
    int32_t m_coolB = 0;
    int32_t m_coolC = 0;

private:
    Stream* Find(int32_t kind, int32_t main);
    Stream* FreeRecord();
    static void Start(Stream& s);
    static void Stop(Stream& s);
};

}  // namespace MGShooting
