// Positional cues of the sound layer: cue sheets loaded on request and cues played at a position.
// Minimal for now: there is no sound system, so no sheet loads and nothing plays.
#pragma once

#include <cstdint>

namespace snd_cue {

inline int32_t LoadSheet(uint32_t /*cueId*/) { return 0; }
inline void ReleaseSheet(uint32_t /*cueId*/, int32_t /*unload*/) {}
inline void CancelSheetRequest(uint32_t /*cueId*/) {}
inline int32_t IsCueAvailable(uint32_t /*cueId*/) { return 0; }
inline int32_t PlayAtPosition(int32_t* /*handle*/, uint32_t /*cueId*/, const float* /*position*/, uint32_t /*flags*/,
                              int32_t /*mode*/) {
    return 0;
}
inline int32_t IsPlaying(int32_t /*handle*/) { return 0; }
inline void Stop(int32_t /*handle*/) {}
inline void SetVolume(int32_t /*handle*/, float /*volume*/) {}
inline int32_t GetStatus(int32_t /*handle*/) { return -1; }
inline void Set3DPlacement(int32_t /*handle*/, const float* /*position*/, const void* /*listener*/,
                           int32_t /*stageFlag*/) {}

}  // namespace snd_cue

// The sound system's two state words (the first is 2 while it runs normally).
inline int32_t GetSoundSystemState(int32_t index) { return index == 0 ? 2 : 0; }
