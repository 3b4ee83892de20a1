// The enemy AI's action sequences: 244 numbered scripts of input steps (ids 0..243; 244 means none) that
// EnemyControl::Update plays out frame by frame, and the stick directions their steps name.
#pragma once

#include <cstdint>

// The ops of a sequence step.
enum EnemySequenceOp : uint32_t {
    kEnemyOpEnd = 0,      // end of the sequence
    kEnemyOpPress = 1,    // held = buttons, stick from the direction code
    kEnemyOpRelease = 2,  // nothing held for n frames (n = the buttons word)
    kEnemyOpKeep = 3,     // repeat the previous frame's input for n frames
    kEnemyOpWait = 4,     // wait for the combo window of the current motion
};

// One step: the buttons word, the direction code and the op (12 bytes).
struct EnemySequenceStep {
    uint32_t buttons;
    uint32_t direction;
    uint32_t op;
};
static_assert(sizeof(EnemySequenceStep) == 12);

// The steps of sequence `id`, ended by an op-0 step; null for an id of 244 or more.
const EnemySequenceStep* GetEnemySequence(uint32_t id);

// The stick a direction code gives: magnitude (0 for code 0 and codes above 20) and the angle relative to the
// fighter's facing.
struct EnemyStick {
    float magnitude;
    uint16_t angle;
};
EnemyStick GetEnemyStick(uint32_t directionCode);

struct EnemyWeightedEntry;
constexpr int32_t kEnemyChoiceListCount = 356;
// Choice list `index` (0-355) of the kinds' weighted lists, ended by a pair whose sequence is 244; null for an
// index outside the table.
const EnemyWeightedEntry* GetEnemyChoiceList(int32_t index);
