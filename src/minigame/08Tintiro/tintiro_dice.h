// The three tintiro dice: the faces the coming throw must show and the recorded throw that carries them.
#pragma once

#include <cstdint>

class CTintiroDice {
public:
    int32_t targetFaces[3] = {1, 1, 1};
    int32_t outOfBowlSeat = -1;
    // minimal for now: notes the seat whose out-of-bowl recording is to play; replay comes with the recorded throws.
    void StartOutOfBowl(int32_t seatId) { outOfBowlSeat = seatId; }
    int32_t throwsStarted = 0;
    // minimal for now: counts the throws started; the recorded throws replay them.
    void StartThrow() { ++throwsStarted; }
};
