// The shell's calls into the sound layer: start, frame step, focus pause and end of the sound system.
// The sound core (snd_cue) and the stream system (snd_stream) do the work; the record below keeps what the
// shell asked.
#pragma once

#include <cstdint>

#include "src/snd_stream_port_adx2/adv_voice_talk.h"
#include "src/snd_stream_port_adx2/snd_stream.h"
#include "src/snd_sys_cue/snd_cue.h"

// The sound core's frame step (voices, sheet slots, output-device watch).
inline void SoundFrameStep() { snd_cue::Update(); }
// The sound layer keeps no work pending between frames (sheet reads and stream ports advance in the frame
// steps), so there is nothing to run here.
inline void SoundPendingStep() {}

class CSndStreamControl {
public:
    // The stream system's frame: ports, preload players, talk voices, shop music.
    static void Update() { snd_stream::Update(); }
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
// The system cues need nothing more at start: the system-sound manager reserves the system sheet's slots
// and loads it once the cue-sheet table is in.
inline void SoundStartSystemCues() { g_SoundSystem.systemCuesStarted = true; }
inline void SoundVoicePoolsInit() {
    snd_cue::CreateVoicePools();
    snd_stream::Init();
    g_SoundSystem.voicePools = true;
}
// Stops every playing voice and releases the voice pools.
inline void SoundVoicePoolsEnd() {
    snd_cue::StopEverything();
    g_SoundSystem.voicePools = false;
}
// Ends the stream system (its ports and the talk voice ports) before the sound core goes.
inline void SoundShutdown() {
    snd_stream::Shutdown();
    snd_stream::FreePauseLists();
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
// Pauses or releases every stream for the window's focus (the system pause, which leaves the game's own
// stream pauses alone).
inline void SoundStreamSetPause(bool paused, int /*reserved*/) {
    snd_stream::SystemPauseAll(paused ? 1 : 0);
    g_SoundSystem.streamsPaused = paused;
}
// At the quit request: no sheet slot loads any more, and every playing voice stops.
inline void SoundStopAll() {
    snd_cue::SuspendSheetLoading();
    snd_cue::StopAll(1, 1);
    ++g_SoundSystem.stopAllCalls;
}

// The voice player's pause: the talk voice stream (the ADV voice-talk controller) pauses and resumes with
// it; the record keeps the pause the shell asked for, so a pause taken while no talk plays is still known.
inline bool SoundVoiceIsPaused() { return g_SoundSystem.voicePaused; }
inline void SoundVoiceSetPaused(bool paused) {
    g_SoundSystem.voicePaused = paused;
    GetAdvVoiceTalk().Pause(paused ? 1 : 0);
}
