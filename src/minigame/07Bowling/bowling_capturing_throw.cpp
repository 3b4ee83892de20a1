/*
 * Turns pad input into one throw by walking through position, direction, power and spin. Each
 * state works on the shared step and value fields, copies its result into fields of its own when
 * it is settled and requests the next state, which the following Step enters. Direction can go
 * back to position; power and spin only go forward. Spin ends when the bowler reaches release, and
 * Step then returns true to the sequence machine. Reset has to run before each new throw.
 */
#include "src/minigame/07Bowling/bowling_capturing.h"

#include "src/minigame/07Bowling/bowling_marks.h"
#include "src/minigame/07Bowling/bowling_stage.h"
#include "src/minigame/07Bowling/bowling_throw_control.h"
#include "src/sixaxis_slot.h"

namespace mng_bowling {

namespace {

constexpr float kCaptureStepWidth = 0.068f;  // metres across the lane per position step

void CaptureSe(int32_t se) {
    if (CBowlingSoundManager* snd = CBowlingSoundManager::Get()) snd->PlaySe(se);
}
void CaptureStopSe(int32_t se) {
    if (CBowlingSoundManager* snd = CBowlingSoundManager::Get()) snd->StopSe(se);
}

}  // namespace

CBACapturingThrowParamControl::CBACapturingThrowParamControl(CBowlingCapturingManager* manager)
    : CUnifyType<CBowlingCapturingManager>(manager) {
    // The idle, unused and released states keep Nothing, so stepping them has no effect.
    for (int32_t i = 0; i < kStates; ++i) enter[i] = update[i] = &Nothing;
    enter[kPosition] = &Call<&CBACapturingThrowParamControl::EnterPosition>;
    update[kPosition] = &Call<&CBACapturingThrowParamControl::UpdatePosition>;
    enter[kDirection] = &Call<&CBACapturingThrowParamControl::EnterDirection>;
    update[kDirection] = &Call<&CBACapturingThrowParamControl::UpdateDirection>;
    enter[kPower] = &Call<&CBACapturingThrowParamControl::EnterPower>;
    update[kPower] = &Call<&CBACapturingThrowParamControl::UpdatePower>;
    enter[kSpin] = &Call<&CBACapturingThrowParamControl::EnterSpin>;
    update[kSpin] = &Call<&CBACapturingThrowParamControl::UpdateSpin>;
}

// Sets the position state directly, without a request, and the next Step runs its entry. step,
// value, swing and spinAccumulator are not cleared here because each state's entry sets them.
void CBACapturingThrowParamControl::Reset() {
    state = kPosition;
    enterPending = 1;
    requestedState = 0;
    confirmed = 0;
    firstUpdate = 1;
    timer = 0;
    position = 0;
    directionStep = powerStep = spinStep = 0;
    directionValue = powerValue = spinValue = 0.0f;
}

bool CBACapturingThrowParamControl::Step() {
    // A request is taken up at the next call, so two states never read the decide button in the
    // same Step.
    if (requestedState != 0) {
        state = requestedState;
        requestedState = 0;
        enterPending = 1;
        confirmed = 0;
        firstUpdate = 1;
        timer = 0;
    }
    if (state > kIdle && state < kStates) {
        if (enterPending != 0) {
            enterPending = 0;
            enter[state](*this);
        }
        update[state](*this);
    }
    // UpdateSpin has just made this request, so true comes back in the release frame itself.
    // UpdateAim then leaves the aim state, and Reset clears the request before the next throw.
    return requestedState == kReleased;
}

void CBACapturingThrowParamControl::EnterPosition() {
    CBowlingCapturingManager* m = m_manager;
    CBowlingScreen* hud = m->Hud();
    swing = 1;
    spinAccumulator = 0.0f;
    value = 0.0f;
    hud->Show(18, 0);
    if (m->ball != nullptr) m->ball->aimGuide.visible = 0;
    // position is 0 after Reset, but after a cancel from direction it holds the earlier choice, so
    // the cursor resumes there.
    step = position;
    PlaceBowlingCameraAnchors(m->Camera(), step);
    hud->ShowPlayerTurn(step, 7);
    if (CLane* lane = m->PlayerLane()) hud->ShowPinIndicator(lane->pinSet.standingMask);
    if (hud->CheckAnimation(0, 0)) hud->Show(0, 0);
}

void CBACapturingThrowParamControl::UpdatePosition() {
    CBowlingCapturingManager* m = m_manager;
    CBowlingScreen* hud = m->Hud();
    // The limits of -7 and 7 at 0.068 m per step allow 0.476 m to either side; step 3 gives 0.204
    // m. The camera anchors follow each frame, while the bowler is placed only on confirming.
    const int32_t moved = m->MoveCursor(step, -7, 7, false);
    confirmed = m->DecidePressed() ? 1 : 0;
    PlaceBowlingCameraAnchors(m->Camera(), step);
    hud->ShowPlayerTurn(step, 7);
    if (moved < 0) hud->Play(18, 7);
    if (moved > 0) hud->Play(18, 8);
    if (confirmed == 0) return;
    if (CBowlingHuman* b = m->bowler) b->PlaceAtStance(0, kCaptureStepWidth * float(step));
    position = step;
    hud->Stop(18, 0);
    CaptureSe(8);
    // The guide starts on the lane at the ball's height, at the chosen step across it.
    if (CBowlingBowl* ball = m->ball)
        ball->aimGuide.start = Float4{kPlayerLaneOrigin.x, ball->sphere.Radius(),
                                      kCaptureStepWidth * float(position) + kPlayerLaneOrigin.z, 0.0f};
    requestedState = kDirection;
}

void CBACapturingThrowParamControl::EnterDirection() {
    CBowlingCapturingManager* m = m_manager;
    swing = 1;
    step = 0;
    spinAccumulator = 0.0f;
    value = 0.0f;
    if (CBowlingBowl* ball = m->ball) {
        ball->aimGuide.AimGuideSetup(8.0f, 0.05f, 0.15f);
        ball->aimGuide.visible = 1;
        // Zero is applied at once, so the ball does not keep an earlier throw's direction until
        // the gauge first moves.
        ball->SetThrowDirection(value);
    }
    m->Hud()->Show(19, 0);
}

void CBACapturingThrowParamControl::UpdateDirection() {
    CBowlingCapturingManager* m = m_manager;
    CBowlingBowl* ball = m->ball;
    confirmed = m->DecidePressed() ? 1 : 0;
    // Confirm wins when both buttons are pressed. A cancel does not return here: the gauge swings
    // once more, and EnterPosition overwrites step and value at the next Step.
    if (confirmed == 0 && m->CancelPressed()) {
        requestedState = kPosition;
        m->Hud()->Stop(19, 0);
        CaptureStopSe(6);
        CaptureStopSe(8);
        CaptureSe(0);
    }
    // The choice is locked before the gauge moves, so it is the value the previous frame left. The
    // direction is set on the ball before aimGuide.direction is read for its velocity.
    if (confirmed != 0) {
        directionStep = step;
        directionValue = value;
        if (ball != nullptr) {
            ball->SetThrowDirection(value);
            ball->SetVelocityVector(ball->aimGuide.direction);
        }
        m->Hud()->Stop(19, 0);
        requestedState = kPower;
        CaptureStopSe(6);
        CaptureSe(8);
        return;
    }
    SwingDirectionGauge(step, swing, value);
    if (ball != nullptr) ball->SetThrowDirection(value);
}

void CBACapturingThrowParamControl::EnterPower() {
    swing = 1;
    step = 0;
    spinAccumulator = 0.0f;
    value = 0.0f;
    CBowlingScreen* hud = m_manager->Hud();
    hud->Show(16, 0);
    hud->Show(13, 0);
    hud->Show(15, 0);
}

void CBACapturingThrowParamControl::UpdatePower() {
    CBowlingCapturingManager* m = m_manager;
    // Unlike in the direction state, the gauge moves before the button is read, so the locked
    // value is the one just shown.
    BouncePowerGauge(step, swing, value);
    m->Hud()->ShowPower(value);
    confirmed = m->DecidePressed() ? 1 : 0;
    if (confirmed == 0) return;
    powerStep = step;
    powerValue = value;
    if (CBowlingBowl* ball = m->ball) ball->SetThrowSpeed(value);
    CaptureStopSe(7);
    CaptureSe(8);
    requestedState = kSpin;
}

void CBACapturingThrowParamControl::EnterSpin() {
    CBowlingCapturingManager* m = m_manager;
    swing = 1;
    step = 0;
    spinAccumulator = 0.0f;
    value = 0.0f;
    CBowlingScreen* hud = m->Hud();
    hud->Show(14, 0);
    hud->Show(17, 0);
    hud->ShowSpin(0.0f);
    // The ball has been hidden since EnterAim and is shown now that the throwing motion starts.
    m->ShowBall(true);
    if (const CCameraMark* mark = GetCameraMark(2); mark != nullptr && m->Camera() != nullptr)
        m->Camera()->PlaceAtMark(*mark);
    // Every character starts its throw with blending here.
    if (m->bowler != nullptr) m->bowler->PlaySlot(1, 1);
}

void CBACapturingThrowParamControl::UpdateSpin() {
    CBowlingCapturingManager* m = m_manager;
    CBowlingHuman* b = m->bowler;
    CBowlingBowl* ball = m->ball;
    CBowlingScreen* hud = m->Hud();
    // value now holds the spin, so the power display is fed from the saved powerValue.
    hud->ShowPower(powerValue);
    // While the camera moves, the bowler is held and the frame ends here, so neither the spin nor
    // the release can advance.
    if (m->Camera() != nullptr && m->Camera()->IsMoving()) {
        if (b != nullptr) b->hold = 1;
        return;
    }
    confirmed = 1;
    if (firstUpdate != 0) {
        // The view closes in from the throw mark while the bowler moves on; the frame goes on.
        firstUpdate = 0;
        if (const CCameraMark* mark = GetCameraMark(3); mark != nullptr && m->Camera() != nullptr)
            m->Camera()->AimFromMark(*mark, 0.009375f, 0.5f);
        if (b != nullptr) b->hold = 0;
    }
    // The gauge works with input gathered on earlier frames; this frame's input is added below and
    // counts from the next.
    const int32_t moved = StepSpinGauge(step, spinAccumulator, value, ball);
    hud->ShowSpin(value);
    if (moved < 0) hud->Play(17, 7);
    if (moved > 0) hud->Play(17, 8);
    if (b == nullptr || b->routine->padControlled != 0) {
        spinAccumulator += float(HeldSpinStick(m->input));
    } else {
        // Only the sign of the routine's answer counts: 5 adds 1, -3 takes 1 away and 0 changes
        // nothing.
        const int32_t d = b->routine->SpinDelta(step);
        spinAccumulator += float(d > 0 ? 1 : d < 0 ? -1 : 0);
    }
    // No button ends this state: the spin can change until the bowler passes the release point.
    // The same test in the manager's Update stops the ball from following the hand.
    if (b == nullptr || b->IsBeforeRelease()) return;
    spinStep = step;
    spinValue = value;
    ReleaseThrow(ball, b, hud, position, value);
    requestedState = kReleased;
}

}  // namespace mng_bowling
