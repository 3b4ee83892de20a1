// What the fighter training gives the training masters: whether a lesson runs, its number, and the four chance
// bytes (near, far, defense, sway) of the current lesson.
// Minimal for now: the training has no code; the record is what a caller stored.
#pragma once

#include <cstdint>

struct FighterTrainingRecord {
    bool lessonRunning = false;
    int32_t lesson = 0;
    uint8_t chances[4] = {50, 50, 50, 50};  // near, far, defense, sway
};

inline FighterTrainingRecord& GetFighterTrainingRecord() {
    static FighterTrainingRecord record;
    return record;
}
