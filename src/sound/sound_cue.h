// The sound layer as the world's sound areas and the stalkers reach it: the sound core's cue sheets and
// positional cues (loaded by sheet or by cue id, played at a position, followed by their sound handle),
// and the sound system's two state words.
#pragma once

#include <cstdint>

#include "src/snd_stream_port_adx2/snd_stream.h"
#include "src/snd_sys_cue/snd_cue.h"
#include "src/snd_sys_port/sheet_slots.h"

// The sound system's two state words: the stream system's state (2 while it runs normally) and its
// current configuration.
inline int32_t GetSoundSystemState(int32_t index) {
    return index == 0 ? snd_stream::State().state : snd_stream::State().currentConfig;
}
