// The stage rain lines' values and drops: the six numbers that decide how dense, large, long and bright the
// falling streaks are (the stage default, and the timeline players that override it for a while, newest
// first), and the fixed-capacity drop buffers that hand out slots, move the drops under gravity until they
// reach the ground found at birth, and draw them as faded two-segment streaks.
#pragma once

#include <cstdint>

#include "src/effect/effect_event_player.h"

// The values in force; all six are 32-bit floats (24 bytes, in this order in the stage data and the timeline
// element).
struct StageRainLineParams {
    float reserved = 0.0f;      // carried along, not read
    float dropRate = 1.0f;      // drops per second per metre of horizontal segment
    float dropSizeMin = 0.01f;  // metres; also scales the distance limit
    float dropSizeMax = 0.03f;  // metres
    float streakScale = 0.8f;   // streak length as a fraction of the last step
    float brightness = 1.0f;    // multiplier of the streak colour
};
static_assert(sizeof(StageRainLineParams) == 24);

// The override stack: the sentinel's next node is the newest player's (payload: its params).
inline EffectOverrideNode g_StageRainLineOverrides;

// A copy of the values in force: the newest running override, else the stage default.
StageRainLineParams GetStageRainLineParams();
// The stage set-up's effect-parameter slot 1: the 24 big-endian bytes of its data block become the stage
// default; without a source (or a block shorter than 24 bytes) the built-in defaults.
void SetStageRainLineDefaults(const void* source, uint32_t bytes = 24);
// The stage teardown's call for slot 1: the last default stays in force until the next set-up.
inline void ClearStageRainLineDefaults() {}
// Takes a node out of the stack wherever it is; a node that is not stacked is left alone.
inline void UnlinkStageRainLineParams(EffectOverrideNode* node) {
    if (node != nullptr) node->Unlink();
}

// The timeline player of effect type 1081: Begin copies the element's six floats (native order) and stacks
// them; End and destruction unstack them.
class EffectStageRainLineEventPlayer : public EffectEventPlayer {
public:
    EffectStageRainLineEventPlayer() { node.payload = &params; }
    ~EffectStageRainLineEventPlayer() override { UnlinkStageRainLineParams(&node); }
    // An element whose data block is too short for the six floats stacks nothing.
    bool Begin(const EffectEventParams& p) override;
    void End() override { UnlinkStageRainLineParams(&node); }

    StageRainLineParams params{0, 0, 0, 0, 0, 0};
    EffectOverrideNode node;
};

// ---- drops

struct StageRainDrop {
    float life;         // live while above 0; 60 at birth, 0 once it reached its ground
    float size;         // metres
    float position[4];  // world, w = 1
    float velocity[4];  // metres per update, w = 0
    float ground[4];    // the drop ends where ground · position <= 0
};

constexpr float kStageRainGravityStep = -0.0027222224f;  // 9.8 m/s² at 60 updates a second
constexpr float kStageRainDrag = 0.98f;
constexpr float kStageRainProbeLength = 128.0f;
constexpr float kRandom15ToUnit = 3.0518509e-05f;
constexpr float kStageRainEyeEpsilon = 1.1920929e-07f;

class EffectStageRainLinePtclMngr {
public:
    virtual ~EffectStageRainLinePtclMngr() = default;

    // A live drop in the highest free slot below end (else the lowest free one at or above end), or null
    // when the buffer is full.
    StageRainDrop* Spawn(const float* position, const float* velocity, const StageRainLineParams& params);
    // Moves every drop of the live range one step (dt only lengthens their life), ends those that reached
    // their ground and trims the range.
    void Update(float dt);
    void TrimLiveRange();
    // Draws the live drops as one line batch on the calling thread (shared buffer: pass 18; sorted groups:
    // pass 12).
    void Draw(const StageRainLineParams& params);
    // Empties the range and forgets the last view (the owner's initialisation).
    void ResetRange();

    uint32_t first = 0;
    uint32_t end = 0;
    uint32_t capacity = 0;
    StageRainDrop* drops = nullptr;
    float lastView[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    uint32_t drawn = 0;  // the drops the last draw wrote into its line batch

protected:
    EffectStageRainLinePtclMngr() = default;
};

template <uint32_t N>
class EffectStageRainLinePtclMngrBuff : public EffectStageRainLinePtclMngr {
public:
    EffectStageRainLinePtclMngrBuff() {
        capacity = N;
        drops = slots;
    }
    EffectStageRainLinePtclMngrBuff(const EffectStageRainLinePtclMngrBuff&) = delete;
    EffectStageRainLinePtclMngrBuff& operator=(const EffectStageRainLinePtclMngrBuff&) = delete;

    StageRainDrop slots[N] = {};
};

// Sets a drop live: life 60, a size between the params' limits from the shared generator, the given position
// (w = 1) and velocity, and the ground plane 128 m straight below (the probe's hit, else the flat plane 128 m
// under the birth height).
void InitStageRainDrop(StageRainDrop& drop, const float* position, const float* velocity,
                       const StageRainLineParams& params);
