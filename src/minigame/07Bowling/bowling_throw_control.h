// The throw input of the bowler on the player's lane: a small state machine that turns pad presses (or the
// bowler's throw routine) into the standing position, the aim direction, the power and the spin of one
// throw, drives the gauges, the camera and the sounds meanwhile, and releases the ball at the end.
#pragma once

#include <cstdint>

#include "src/minigame/07Bowling/bowling_unify.h"

struct PadButtonState;

namespace mng_bowling {

class CBowlingManager;
class CBowlingHuman;
class CBowlingCamera;
class CBowlingBowl;
class CBowlingScreen;

// The stance view's two anchors follow the position step across the lane (0.068 m a step): the eye and
// look-at points of camera mark 0 moved across to it, reached with the rates (0.125, 0.5).
void PlaceBowlingCameraAnchors(CBowlingCamera* camera, int32_t step);

// The gauges every throw control runs, one frame each.
// The direction swings 0, 1, ..., 12, 11, ..., -12, ... one unit a frame, bowling sound 6 at every pass
// through 0; value = step / -12.
void SwingDirectionGauge(int32_t& step, int32_t& swing, float& value);
// The power bounces over 1..40 and back, bowling sound 7 at every start from the bottom; value = step / 40.
void BouncePowerGauge(int32_t& step, int32_t& swing, float& value);
// The spin takes one step per 1.25 of collected stick input (with the usual ball constant) within
// -20..20; value = step / -20. Returns -1, 0 or 1 for the step's move.
int32_t StepSpinGauge(int32_t& step, float& accumulator, float& value, const CBowlingBowl* ball);
// The ball leaves the hand: it keeps its height and distance and takes the lateral place of the position
// step, the spin is applied, the bowler calls out and the gauges go out.
void ReleaseThrow(CBowlingBowl* ball, const CBowlingHuman* bowler, CBowlingScreen* hud, int32_t position, float spin);
// The spin's stick input of this frame from the held buttons the pad's reader lets through: -1 for the stick
// held left, +1 for right (both together cancel), 0 without a pad.
int32_t HeldSpinStick(const PadButtonState* pad);

class CBAThrowParamControl : public CUnifyType<CBowlingManager> {
public:
    enum EState : int32_t {
        kIdle = 0,
        kStart = 1,
        kUnused = 2,
        kPosition = 3,
        kDirection = 4,
        kPower = 5,
        kSpin = 6,
        kReleased = 7,
        kStates = 8,
    };
    using Handler = void (*)(CBAThrowParamControl&);

    explicit CBAThrowParamControl(CBowlingManager* manager = nullptr);
    virtual ~CBAThrowParamControl() = default;

    void Reset();
    // One frame; true in the frame the spin state releases the ball.
    bool Step();
    int32_t GetState() const { return state; }
    // The power the gauge showed when confirmed.
    float GetDisplayValue() const { return powerValue; }

    int32_t state = 0;
    int32_t requestedState = 0;
    int32_t cameraKind = 0;
    int32_t enterPending = 1;
    int32_t confirmed = 0;
    int32_t firstUpdate = 1;
    int32_t timer = 0;
    int32_t step = 0;
    float spinAccumulator = 0.0f;
    float value = 0.0f;
    int32_t swing = 1;
    int32_t position = 0;
    int32_t directionStep = 0;
    float directionValue = 0.0f;
    int32_t powerStep = 0;
    float powerValue = 0.0f;
    int32_t spinStep = 0;
    float spinValue = 0.0f;
    int32_t hintShown = 0;
    // The current state's practice talk has been asked (a talk is asked once per state).
    int32_t practiceTalkAsked = 0;
    Handler enter[kStates];
    Handler update[kStates];

private:
    void EnterStart();
    void UpdateStart() { requestedState = kPosition; }
    void EnterPosition();
    void UpdatePosition();
    void EnterDirection();
    void UpdateDirection();
    void EnterPower();
    void UpdatePower();
    void EnterSpin();
    void UpdateSpin();
    void PlaceCameraAnchors();
    // During the practice throw: asks the state's practice talk (once) and tells whether a talk runs, which
    // the state waits for.
    bool PracticeTalkHolds(int32_t variant);
    CBowlingHuman* Bowler() const;
    bool ForPlayer() const;
    template <void (CBAThrowParamControl::*F)()>
    static void Call(CBAThrowParamControl& c) {
        (c.*F)();
    }
    static void Nothing(CBAThrowParamControl&) {}
};

}  // namespace mng_bowling
