// The sound core's interface: start-up and teardown of the sound system, its frame step and master fade,
// and cue playback by cue id (sheet id << 16 | cue number) through sound handles.
// A sound handle holds the voice index (byte 0), the low 8 bits of the serial counter (byte 1) and the
// sheet slot index (byte 2); -1 is none. Operations on a handle whose sound ended or whose voice was reused
// do nothing and return 0.
#pragma once

#include <cstdint>

namespace snd_cue {

constexpr uint32_t kNoHandle = 0xFFFFFFFFu;

// Emitter record flags.
constexpr uint32_t kEmitterVelocity = 0x2;
constexpr uint32_t kEmitterRanges = 0x8;

struct Emitter {
    float position[4];
    float velocity[4];
    float innerDistance;
    float maxPanVolume;
    float outerDistance;
    float minPanVolume;
    uint32_t flags;
};

struct ReferenceFrame {
    float position[4];
    float front[4];  // x and z used
    float farDistance;
    float nearDistance;
    float ceilingPercent;
    float floorPercent;
};

// ---- the sound system
int32_t Initialize();
void Finalize();
void CreateVoicePools();
void Update();
void SuspendSheetLoading();
void StopEverything();
float GetVolumeFactorA();
float GetVolumeFactorB();

// ---- playing
int32_t Play(uint32_t cueId, uint32_t* out, uint32_t flags, int32_t category);
int32_t PlayWithEmitter(uint32_t cueId, const Emitter* emitter, uint32_t* out, uint32_t flags, int32_t category);
int32_t PlayAtPosition(uint32_t cueId, const float* position, uint32_t* out, uint32_t flags, int32_t category);
int32_t PlayGated(uint32_t cueId, uint32_t* out, uint32_t flags, int32_t category);
int32_t PlayWithVolume(uint32_t cueId, float volume, uint32_t* out);

// ---- shaping a playing sound
int32_t SetEmitter(uint32_t handle, const Emitter* emitter);
int32_t SetPosition(uint32_t handle, const float* position);
int32_t SetRelativeDistance(uint32_t handle, const float* position, const ReferenceFrame* frame, int32_t includeHeight);
int32_t SetVolume(uint32_t handle, float volume);
void ApplySeVolumeToAll();
int32_t SetAisac(uint32_t handle, int32_t index, float value);
int32_t HasAisac(uint32_t handle, int32_t index);
int32_t SetBusSend(uint32_t handle, int32_t bus, float level);

// ---- stopping and pausing
int32_t Stop(uint32_t handle, int32_t immediate);
int32_t StopAll(int32_t immediate, int32_t includePersistent);
int32_t Pause(int32_t pause, uint32_t handle);
int32_t PauseAll(int32_t pause);
void PauseForFocus(int32_t pause);
void ClearFocusPauseList();
// The cue ids the focus pause holds (none before its first use).
int32_t GetFocusPauseCount();
void DestroyAllPlayers();

// ---- queries
int32_t GetStatus(uint32_t handle);
int32_t IsPlaying(const uint32_t* handle);
int32_t IsHandleBusy(uint32_t handle);
int32_t IsPaused(uint32_t handle);
// Whether the cue (sheet id << 16 | cue number) can be played now: its sheet is loaded and lists the cue.
int32_t IsCueAvailable(uint32_t cueId);

}  // namespace snd_cue

// Starts the sound core: the kit, the sheet slots with their file objects, the voices. Returns 1.
int32_t StartUpSoundCore();
// Ends the sound core (after snd_cue::StopEverything) and frees what the start-up reserved.
void ShutdownSoundMemory();
void SetMasterVolumeFade(float target, int32_t frames);
// Replaces every occurrence of from by to (of the same length) in place; the count, or -1 when the lengths
// differ or from is empty.
int32_t ReplaceSameLengthText(char* text, const char* from, const char* to);
