// The sound layer's frame steps. Minimal for now: there is no sound system to step.
#pragma once

#include <cstdint>

inline void SoundFrameStep() {}
inline void SoundPendingStep() {}

class CSndStreamControl {
public:
    static void Update() {}
};

// ---- start, pause and end of the sound system. Minimal for now: there is no audio kit behind them, so
// each call only moves the state that its callers and tests read.
struct SoundSystemRecord {
    bool started = false;
    bool systemCuesStarted = false;
    bool voicePools = false;
    bool released = true;
    bool categoriesPaused = false;
    bool streamsPaused = false;
    bool voicePaused = false;  // the voice player's own pause
    uint32_t stopAllCalls = 0;
    uint32_t shutdowns = 0;
};
inline SoundSystemRecord g_SoundSystem;

// Allocates the sound system's memory and starts it; non-zero on success.
inline int SoundSystemInit() {
    g_SoundSystem.started = true;
    g_SoundSystem.released = false;
    return 1;
}
inline void SoundStartSystemCues() { g_SoundSystem.systemCuesStarted = true; }
inline void SoundVoicePoolsInit() { g_SoundSystem.voicePools = true; }
// Stops every playing voice and releases the voice pools.
inline void SoundVoicePoolsEnd() { g_SoundSystem.voicePools = false; }
inline void SoundShutdown() {
    g_SoundSystem.started = false;
    g_SoundSystem.systemCuesStarted = false;
    ++g_SoundSystem.shutdowns;
}
// Ends the remaining voice objects and frees the memory of SoundSystemInit.
inline void SoundSystemRelease() { g_SoundSystem.released = true; }
inline void SoundSetSystemPause(bool paused) { g_SoundSystem.categoriesPaused = paused; }
inline void SoundStreamSetPause(bool paused, int /*reserved*/) { g_SoundSystem.streamsPaused = paused; }
// Stops every playing voice.
inline void SoundStopAll() { ++g_SoundSystem.stopAllCalls; }

// The voice player's pause.
inline bool SoundVoiceIsPaused() { return g_SoundSystem.voicePaused; }
inline void SoundVoiceSetPaused(bool paused) { g_SoundSystem.voicePaused = paused; }
