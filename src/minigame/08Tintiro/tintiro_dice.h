// The three tintiro dice: the faces the coming throw must show and the recorded throw that carries them.
#pragma once

#include <cstdint>

class CTintiroSoundSet;

class CTintiroDice {
public:
    int32_t targetFaces[3] = {1, 1, 1};
    int32_t outOfBowlSeat = -1;
    // minimal for now: notes the seat whose out-of-bowl recording is to play; replay comes with the recorded throws.
    void StartOutOfBowl(int32_t seatId) { outOfBowlSeat = seatId; }
    int32_t throwsStarted = 0;
    // minimal for now: counts the throws started; the recorded throws replay them.
    void StartThrow() {
        ++throwsStarted;
        playbackFrame = 0;
    }

    // Loading of the recorded throws: 0 while it runs, 1 ready, -1 failed.
    static constexpr int32_t kLoading = 0;
    static constexpr int32_t kLoaded = 1;
    static constexpr int32_t kLoadFailed = -1;
    // minimal for now: the load result is given; the throw files come with the recorded throws.
    int32_t loadResult = kLoaded;
    int32_t PollLoad() const { return loadResult; }
    bool IsReady() const { return loadResult == kLoaded; }
    bool HasFailed() const { return loadResult == kLoadFailed; }

    // minimal for now: a throw lasts throwFrames playback frames, stepped once a frame by the table.
    int32_t throwFrames = 1;
    int32_t playbackFrame = 0;
    void Step() {
        if (playbackFrame < throwFrames) ++playbackFrame;
    }
    bool IsThrowFinished() const { return playbackFrame >= throwFrames; }
    void FastForward() { playbackFrame = throwFrames; }
    int32_t fastForwards = 0;
    // A ring slot has been filled and waits to be thrown.
    bool HasPendingSlot() const { return true; }

    bool shown = true;
    void HideDice() { shown = false; }
    void ShowDice() { shown = true; }

    const CTintiroSoundSet* sound = nullptr;
    void LinkSound(const CTintiroSoundSet* set) { sound = set; }
};
