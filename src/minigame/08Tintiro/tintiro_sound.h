// The tintiro table's sounds: the interface sheets, the opponents' voice sheets and the one handle the table plays
// its cues into.
#pragma once

#include <cstdint>

class CTintiroSoundSet {
public:
    // minimal for now: notes the cues asked for; the sheets and the handle come with the table's sounds.
    uint32_t lastCue = 0;
    int32_t plays = 0;
    void Play(uint32_t cue) {
        if (cue == 0) return;
        lastCue = cue;
        ++plays;
    }
};
