// What the crane game plays: cues by id (some at a booth position) and the ambience and music streams.
// The game reaches the sound layer only through this class, so that a visit can be heard back in order.
#pragma once

#include <cstdint>

namespace mg_ufo {

constexpr uint32_t kNoSound = 0xFFFFFFFFu;

class crane_sound {
public:
    virtual ~crane_sound() = default;
    // Cues: the handle (kNoSound when nothing plays); status 1 or 2 while it plays.
    virtual uint32_t PlayCue(uint32_t cueId, const float* position);
    virtual void StopCue(uint32_t handle);
    virtual int32_t CueStatus(uint32_t handle);
    virtual void SetCueVolume(uint32_t handle, float volume);
    // Streams.
    virtual uint32_t PlayAmbience(const char* name, int32_t frames, int32_t volume, int32_t category);
    virtual uint32_t PlayMusic(const char* name, int32_t category);
    virtual void StopStream(uint32_t handle, int32_t frames);
    virtual void StopAllStreams(int32_t frames);
    virtual void SetStreamVolume(uint32_t handle, int32_t volume, int32_t frames);
    virtual bool IsStreamStarted(uint32_t handle);
    virtual bool IsStreamPlaying(uint32_t handle);
    virtual bool IsStreamActive(uint32_t handle);
    // Outside the stand-alone booth the music belongs to the game's music manager.
    virtual void SetMusicManagerLevel(float level, int32_t frames);
};

// The game's sound layer (the real one unless a test put another in its place).
crane_sound& CraneSound();
void SetCraneSound(crane_sound* sound);

}  // namespace mg_ufo
