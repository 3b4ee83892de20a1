// The tintiro table's sounds: the interface sheets, the opponents' voice sheets and the one handle the table plays
// its cues into.
#pragma once

#include <cstdint>

// Entries of the call table that the round's end plays.
constexpr int32_t kCallLose = 1;
constexpr int32_t kCallBankPasses = 20;
constexpr int32_t kCallGoOn = 21;

class CTintiroSoundSet {
public:
    // minimal for now: notes the cues asked for; the sheets and the handle come with the table's sounds.
    uint32_t lastCue = 0;
    int32_t plays = 0;
    int32_t lastCallKind = -1;
    int32_t lastCallEntry = -1;
    // minimal for now: the call of the given call-table entry for a character kind.
    void PlaySeatCall(int32_t kind, int32_t entry) {
        lastCallKind = kind;
        lastCallEntry = entry;
    }
    void Play(uint32_t cue) {
        if (cue == 0) return;
        lastCue = cue;
        ++plays;
    }
};
