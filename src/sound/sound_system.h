// The shell's calls into the sound layer: start, frame step, focus pause and end of the sound system.
// The sound core (snd_cue) does the work; the record below keeps what the shell asked, and the stream and
// voice-player parts, which are minimal for now, only move their state there.
#pragma once

#include <cstdint>

#include "src/snd_sys_cue/snd_cue.h"

// The sound core's frame step (voices, sheet slots, output-device watch).
inline void SoundFrameStep() { snd_cue::Update(); }
// Minimal for now: the sound layer has no pending work to run.
inline void SoundPendingStep() {}

class CSndStreamControl {
public:
    // Minimal for now: there is no stream system to step.
    static void Update() {}
};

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

// Starts the sound core (kit, sheet slots, voices); non-zero on success.
inline int SoundSystemInit() {
    const int started = StartUpSoundCore();
    g_SoundSystem.started = started != 0;
    g_SoundSystem.released = false;
    return started;
}
// Minimal for now: the system cues belong to the sound managers.
inline void SoundStartSystemCues() { g_SoundSystem.systemCuesStarted = true; }
inline void SoundVoicePoolsInit() {
    snd_cue::CreateVoicePools();
    g_SoundSystem.voicePools = true;
}
// Stops every playing voice and releases the voice pools.
inline void SoundVoicePoolsEnd() {
    snd_cue::StopEverything();
    g_SoundSystem.voicePools = false;
}
// Minimal for now: the stream system that ends here does not exist yet.
inline void SoundShutdown() {
    g_SoundSystem.started = false;
    g_SoundSystem.systemCuesStarted = false;
    ++g_SoundSystem.shutdowns;
}
// Ends the sound core and frees what its start-up reserved.
inline void SoundSystemRelease() {
    ShutdownSoundMemory();
    g_SoundSystem.released = true;
}
// Pauses or resumes the playing cues for the window's focus.
inline void SoundSetSystemPause(bool paused) {
    snd_cue::PauseForFocus(paused ? 1 : 0);
    g_SoundSystem.categoriesPaused = paused;
}
// Minimal for now: there is no stream system to pause.
inline void SoundStreamSetPause(bool paused, int /*reserved*/) { g_SoundSystem.streamsPaused = paused; }
// At the quit request: no sheet slot loads any more, and every playing voice stops.
inline void SoundStopAll() {
    snd_cue::SuspendSheetLoading();
    snd_cue::StopAll(1, 1);
    ++g_SoundSystem.stopAllCalls;
}

// The voice player's pause. Minimal for now: there is no voice player.
inline bool SoundVoiceIsPaused() { return g_SoundSystem.voicePaused; }
inline void SoundVoiceSetPaused(bool paused) { g_SoundSystem.voicePaused = paused; }
