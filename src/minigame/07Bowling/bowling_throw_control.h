// The throw input of the bowler on the player's lane: a small state machine that turns pad presses (or the
// bowler's throw routine) into the standing position, the aim direction, the power and the spin of one
// throw, drives the gauges, the camera and the sounds meanwhile, and releases the ball at the end.
#pragma once

#include <cstdint>

#include "src/minigame/07Bowling/bowling_unify.h"

namespace mng_bowling {

class CBowlingManager;
class CBowlingHuman;
class CBowlingCamera;

// The stance view's two anchors follow the position step across the lane (0.068 m a step): the eye and
// look-at points of camera mark 0 moved across to it, reached with the rates (0.125, 0.5).
void PlaceBowlingCameraAnchors(CBowlingCamera* camera, int32_t step);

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
    CBowlingHuman* Bowler() const;
    bool ForPlayer() const;
    template <void (CBAThrowParamControl::*F)()>
    static void Call(CBAThrowParamControl& c) {
        (c.*F)();
    }
    static void Nothing(CBAThrowParamControl&) {}
};

}  // namespace mng_bowling
