// The tintiro table's sounds: the interface sheets, the opponents' voice sheets and the one handle the table plays
// its cues into.
#pragma once

#include <cstdint>

// Entries of the call table that the round's end plays.
constexpr int32_t kCallWin = 0;
constexpr int32_t kCallLose = 1;
constexpr int32_t kCallBankPasses = 20;
constexpr int32_t kCallGoOn = 21;

// The calls of the flow whose call-table entries the table's talk picks (for a thrower and its roll code).
enum class TintiroCall { kDraw, kThrow, kResult, kAgain, kReaction };

class CTintiroSoundSet {
public:
    // minimal for now: notes the flow's calls; the call table comes with the table's sounds.
    TintiroCall lastFlowCall = TintiroCall::kDraw;
    int32_t lastFlowKind = -1;
    int32_t lastFlowCode = -1;
    int32_t flowCalls = 0;
    int32_t callsOf[5] = {};
    void PlayFlowCall(int32_t kind, TintiroCall call, int32_t code) {
        ++callsOf[static_cast<int32_t>(call)];
        lastFlowCall = call;
        lastFlowKind = kind;
        lastFlowCode = code;
        ++flowCalls;
    }

    // minimal for now: notes the cues asked for; the sheets and the handle come with the table's sounds.
    uint32_t lastCue = 0;
    int32_t plays = 0;
    int32_t lastCallKind = -1;
    int32_t lastCallEntry = -1;
    int32_t calls = 0;
    // minimal for now: the call of the given call-table entry for a character kind.
    void PlaySeatCall(int32_t kind, int32_t entry) {
        lastCallKind = kind;
        lastCallEntry = entry;
        ++calls;
    }
    void Play(uint32_t cue) {
        if (cue == 0) return;
        lastCue = cue;
        ++plays;
    }
    // minimal for now: the sheets are ready at once; filling notes the opponents' kinds.
    bool ready = true;
    bool IsReady() const { return ready; }
    bool filled = false;
    bool IsEmpty() const { return !filled; }
    void Fill(const int32_t kinds[3]) {
        for (int32_t i = 0; i < 3; ++i) filledKinds[i] = kinds[i];
        filled = true;
    }
    int32_t filledKinds[3] = {};
    // The table's own handle (the throw prompt's loop).
    bool handlePlaying = false;
    uint32_t handleCue = 0;
    bool IsHandlePlaying() const { return handlePlaying; }
    void PlayIntoHandle(uint32_t cue) {
        handleCue = cue;
        handlePlaying = true;
    }
    void StopHandle() { handlePlaying = false; }
};
