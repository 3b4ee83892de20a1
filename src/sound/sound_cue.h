// Positional cues of the sound layer: cue sheets loaded on request and cues played at a position.
// Minimal for now: there is no sound system; the calls answer from a settable record (by default no
// sheet loads and nothing plays) and count what they were asked, so tests can drive their callers.
#pragma once

#include <cstdint>

#include "src/snd_stream_port_adx2/snd_stream.h"

namespace snd_cue {

struct StandIn {
    int32_t loadAnswer = 0;       // LoadSheet
    int32_t availableAnswer = 0;  // IsCueAvailable
    int32_t playAnswer = 0;       // PlayAtPosition
    int32_t playingAnswer = 0;    // IsPlaying
    int32_t statusAnswer = -1;    // GetStatus
    int32_t nextHandle = 1;
    int32_t loads = 0, releases = 0, cancels = 0, plays = 0, stops = 0, placements = 0;
    float lastVolume = -1.0f;
};
inline StandIn& stand_in() {
    static StandIn s;
    return s;
}

inline int32_t LoadSheet(uint32_t /*cueId*/) {
    ++stand_in().loads;
    return stand_in().loadAnswer;
}
inline void ReleaseSheet(uint32_t /*cueId*/, int32_t /*unload*/) { ++stand_in().releases; }
inline void CancelSheetRequest(uint32_t /*cueId*/) { ++stand_in().cancels; }
inline int32_t IsCueAvailable(uint32_t /*cueId*/) { return stand_in().availableAnswer; }
inline int32_t PlayAtPosition(int32_t* handle, uint32_t /*cueId*/, const float* /*position*/, uint32_t /*flags*/,
                              int32_t /*mode*/) {
    ++stand_in().plays;
    if (stand_in().playAnswer == 0) return 0;
    *handle = stand_in().nextHandle++;
    return 1;
}
inline int32_t IsPlaying(int32_t /*handle*/) { return stand_in().playingAnswer; }
inline void Stop(int32_t /*handle*/) { ++stand_in().stops; }
inline void SetVolume(int32_t /*handle*/, float volume) { stand_in().lastVolume = volume; }
inline int32_t GetStatus(int32_t /*handle*/) { return stand_in().statusAnswer; }
inline void Set3DPlacement(int32_t /*handle*/, const float* /*position*/, const void* /*listener*/,
                           int32_t /*stageFlag*/) {
    ++stand_in().placements;
}

}  // namespace snd_cue

// The sound system's two state words: the stream system's state (2 while it runs normally) and its
// current configuration.
inline int32_t GetSoundSystemState(int32_t index) {
    return index == 0 ? snd_stream::State().state : snd_stream::State().currentConfig;
}
