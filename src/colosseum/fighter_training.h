// What the fighter training gives the training masters: whether a lesson runs, its number, and the four chance
// bytes (near, far, defense, sway) of the trained fighter computed last (ComputeTrainedFighterStats writes
// them). Who starts a lesson and sets its number the text does not give; they stay what a caller stored.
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

// What fighter training keeps that the arena reads: the live training block (the disciple of the running
// training match, written by the match hand-over), the five training records (5 = the current one; copies of
// the save block's disciples, refreshed by SyncTrainingRecords) and the pending-match flag the arena start
// clears.
struct TrainingStats {
    uint8_t a = 0, b = 0, c = 0;
    uint8_t condition = 0, second = 0;
    uint16_t maxHp = 0, hp = 0;
    uint8_t kindEntries[16] = {};  // per fighter-training kind (kind - 13)
};
struct FighterTrainingState {
    static constexpr int32_t kDisciples = 5;
    TrainingStats live;
    TrainingStats records[kDisciples];
    int32_t current = 0;  // the current disciple 0-4
    int32_t pendingMatch = 0;
};
inline FighterTrainingState& GetFighterTrainingState() {
    static FighterTrainingState state;
    return state;
}
// Disciple 0-4, or 5 for the current one; null outside.
inline TrainingStats* GetTrainingRecord(int32_t disciple) {
    FighterTrainingState& s = GetFighterTrainingState();
    if (disciple == 5) disciple = s.current;
    return disciple >= 0 && disciple < FighterTrainingState::kDisciples ? &s.records[disciple] : nullptr;
}
// Copies the save block's five disciples (abilities, condition, morale, vitality and the kinds won) and the
// current disciple into the records; nothing without save data.
void SyncTrainingRecords();
// The decline of the current disciple between visits: the save block's decay step, then the records follow
// the block.
void DecayTrainingRecords();
