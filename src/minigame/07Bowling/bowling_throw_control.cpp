/*
 * Runs one throw as a chain of states: start, position, direction, power, spin, released. Step
 * carries out a pending change of state, runs the new state's enter handler once and then its
 * update handler each frame; an update handler moves on by setting requestedState, which takes
 * effect at the next Step. The gauge states share step, swing, value and spinAccumulator, so their
 * enter handlers set these afresh and confirmed results are copied to fields of their own.
 * Direction, speed and spin reach the ball as they are settled, and Reset prepares the next throw.
 */
#include "src/minigame/07Bowling/bowling_throw_control.h"

#include <cstdlib>

#include "src/action/action_manager.h"
#include "src/action/action_pause.h"
#include "src/minigame/07Bowling/bowling_helpers.h"
#include "src/minigame/07Bowling/bowling_manager.h"
#include "src/minigame/07Bowling/bowling_sound.h"
#include "src/msg/scenario_state.h"
#include "src/sixaxis_slot.h"

namespace mng_bowling {

namespace {

// The position runs over -7..7, so the outermost stance is 7 * 0.068 = 0.476 m from the middle,
// inside the lane's half width of 0.533 m.
constexpr float kStepWidth = 0.068f;  // metres across the lane per position step

// The talk that explains each gauge during the practice throw, by variant.
constexpr int32_t kPracticeTalkId = 0x01260367;
// The variants count down in the order of the throw: position 3, direction 2, power 1, spin 0.
constexpr int32_t kPracticeTalkSpin = 0;
constexpr int32_t kPracticeTalkPower = 1;
constexpr int32_t kPracticeTalkDirection = 2;
constexpr int32_t kPracticeTalkPosition = 3;
constexpr uint32_t kStickLeft = 0x40000000u, kStickRight = 0x80000000u;

void Se(int32_t se) {
    if (CBowlingSoundManager* snd = CBowlingSoundManager::Get()) snd->PlaySe(se);
}
void StopSe(int32_t se) {
    if (CBowlingSoundManager* snd = CBowlingSoundManager::Get()) snd->StopSe(se);
}
int32_t Sign(int32_t d) { return d > 0 ? 1 : d < 0 ? -1 : 0; }

}  // namespace

CBAThrowParamControl::CBAThrowParamControl(CBowlingManager* manager) : CUnifyType<CBowlingManager>(manager) {
    // Step calls the handlers without a null check, so each slot first gets the empty one; idle,
    // unused and released keep it.
    for (int32_t i = 0; i < kStates; ++i) enter[i] = update[i] = &Nothing;
    enter[kStart] = &Call<&CBAThrowParamControl::EnterStart>;
    update[kStart] = &Call<&CBAThrowParamControl::UpdateStart>;
    enter[kPosition] = &Call<&CBAThrowParamControl::EnterPosition>;
    update[kPosition] = &Call<&CBAThrowParamControl::UpdatePosition>;
    enter[kDirection] = &Call<&CBAThrowParamControl::EnterDirection>;
    update[kDirection] = &Call<&CBAThrowParamControl::UpdateDirection>;
    enter[kPower] = &Call<&CBAThrowParamControl::EnterPower>;
    update[kPower] = &Call<&CBAThrowParamControl::UpdatePower>;
    enter[kSpin] = &Call<&CBAThrowParamControl::EnterSpin>;
    update[kSpin] = &Call<&CBAThrowParamControl::UpdateSpin>;
}

// Leaves step, swing and value alone, as the enter handlers set them. Clearing position puts the
// next stance at the middle, and clearing hintShown lets the hint appear once more.
void CBAThrowParamControl::Reset() {
    state = kStart;
    enterPending = 1;
    requestedState = 0;
    cameraKind = 0;
    confirmed = 0;
    firstUpdate = 1;
    timer = 0;
    position = 0;
    directionStep = powerStep = spinStep = 0;
    directionValue = powerValue = spinValue = 0.0f;
    hintShown = 0;
    practiceTalkAsked = 0;
}

bool CBAThrowParamControl::Step() {
    // Zero means that no change is pending, so kIdle cannot be requested. The per-state fields are
    // cleared here, before the enter handler runs, because that handler may set timer again.
    if (requestedState != 0) {
        state = requestedState;
        requestedState = 0;
        cameraKind = 0;
        enterPending = 1;
        confirmed = 0;
        firstUpdate = 1;
        timer = 0;
        practiceTalkAsked = 0;
    }
    if (state >= kStart && state <= kReleased) {
        if (enterPending != 0) {
            enterPending = 0;
            enter[state](*this);
        }
        update[state](*this);
    }
    // True for one frame only: the next call consumes the request and settles in kReleased, whose
    // handlers do nothing.
    return requestedState == kReleased;
}

CBowlingHuman* CBAThrowParamControl::Bowler() const { return m_manager != nullptr ? m_manager->currentBowler : nullptr; }

bool CBAThrowParamControl::ForPlayer() const {
    const CBowlingHuman* b = Bowler();
    return b != nullptr && b->isPlayer != 0;
}

void CBAThrowParamControl::EnterStart() {
    // The first throw ever sets the pause flags once.
    if (CScenarioState::TestNamedFlag(603, 0) != 0) {
        SetActionPauseFlags(GetActionById(kPauseManagerId), 2);
        CScenarioState::SetNamedFlag(603, 1);
    }
}

void PlaceBowlingCameraAnchors(CBowlingCamera* cam, int32_t step) {
    // The anchors are worked out from the unmoved mark each time, so repeated calls with the same
    // step do not drift.
    const CCameraMark* mark = GetCameraMark(0);
    if (cam == nullptr || mark == nullptr) return;
    cam->eyeMark.SetPosition(LanePoint(mark->Eye(), step));
    cam->lookMark.SetPosition(LanePoint(mark->Target(), step));
    cam->SetEyeSpring(0.125f, 0.5f);
    cam->SetLookSpring(0.125f, 0.5f);
}

void SwingDirectionGauge(int32_t& step, int32_t& swing, float& value) {
    // The turn is tested before the move: at 12 the swing flips and the step goes to 11, so each
    // end lasts one frame. A full cycle takes 48 frames, and positive steps give negative values.
    if (std::abs(step) > 11) {
        swing = -swing;
    } else if (step == 0) {
        Se(6);
    }
    step += swing;
    value = float(step) / -12.0f;
}

void BouncePowerGauge(int32_t& step, int32_t& swing, float& value) {
    // The step moves before value is computed, so a gauge entered at 0 first shows 1, or 0.025,
    // and never shows 0. From then on it runs 1 to 40 and back in 78 frames.
    if (step >= 40) {
        swing = -1;
    } else if (step == 1) {
        swing = 1;
        Se(7);
    }
    step += swing;
    value = float(step) / 40.0f;
}

int32_t StepSpinGauge(int32_t& step, float& accumulator, float& value, const CBowlingBowl* ball) {
    // With the constant 0.25 this is 0.25 / 20 * 100 = 1.25. A stick held at 1 per frame therefore
    // gives four steps in five frames, as the remainder stays in the accumulator.
    const float c = (ball != nullptr ? ball->spinInputConstant : 0.25f) / 20.0f * 100.0f;
    int32_t moved = 0;
    if (accumulator <= -c) {
        if (step > -20) --step;
        accumulator += c;
        moved = -1;
    } else if (accumulator >= c) {
        // At step 20 a further push still drains the accumulator and returns 1 though the step
        // stays, so no backlog delays a push the other way.
        if (step < 20) ++step;
        accumulator -= c;
        moved = 1;
    }
    value = float(step) / -20.0f;
    return moved;
}

// The ball and the bowler may be null, but hud must be valid.
void ReleaseThrow(CBowlingBowl* ball, const CBowlingHuman* bowler, CBowlingScreen* hud, int32_t position, float spin) {
    if (ball != nullptr) {
        ball->SetPosition(LanePoint(ball->GetPosition(), position));
        ball->SetSpin(spin);
    }
    if (CBowlingSoundManager* snd = CBowlingSoundManager::Get(); snd != nullptr && bowler != nullptr)
        snd->PlayVoice(bowler->character, kBowlerThrowVoice);
    // Objects 13, 15 and 16 were shown by EnterPower, 14 and 17 by EnterSpin.
    for (int32_t object : {14, 17, 16, 13, 15}) hud->Stop(object, 0);
    if (ball != nullptr) ball->aimGuide.visible = 0;
}

int32_t HeldSpinStick(const PadButtonState* pad) {
    if (pad == nullptr) return 0;
    // A claim on the pad (a talk, a pause) takes the stick from the spin as it takes the buttons.
    const uint32_t enabled = static_cast<uint32_t>(pad->reader != nullptr ? pad->reader->buttons : -1);
    // Without a reader the mask is -1, all bits set, so every held button counts.
    const uint32_t held = pad->held & enabled;
    return ((held & kStickRight) != 0 ? 1 : 0) - ((held & kStickLeft) != 0 ? 1 : 0);
}

bool CBAThrowParamControl::PracticeTalkHolds(int32_t variant) {
    // The request is refused while another talk runs; the flag then stays 0 and the next call asks
    // again. Step clears the flag when the state changes.
    if (practiceTalkAsked == 0 && RequestBowlingTalk(kPracticeTalkId, variant) != 0) practiceTalkAsked = 1;
    return BowlingTalkRunning();
}

void CBAThrowParamControl::PlaceCameraAnchors() { PlaceBowlingCameraAnchors(m_manager->Camera(), step); }

void CBAThrowParamControl::EnterPosition() {
    CBowlingManager* m = m_manager;
    CBowlingScreen* hud = m->Hud();
    swing = 1;
    step = 0;
    spinAccumulator = 0.0f;
    value = 0.0f;
    if (ForPlayer()) hud->Show(18, 0);
    if (CBowlingBowl* ball = m->currentBall) ball->aimGuide.visible = 0;
    // Coming back from the direction state resumes at the step chosen before; after Reset this is
    // 0.
    step = position;
    PlaceCameraAnchors();
    hud->ShowPlayerTurn(step, 7);
    if (CLane* lane = m->PlayerLane()) hud->ShowPinIndicator(lane->pinSet.standingMask);
    if (ForPlayer() && hud->CheckAnimation(0, 0) && m->gameMode != 4) hud->Show(0, 0);
    CBowlingHuman* b = Bowler();
    if (m->hostessOpponent != 0 && m->targetPin != 10 && b != nullptr && b->character < 4)
        hud->ShowPinIndicatorFor(m->targetPin);
    if (m->practicePending != 0) {
        RequestBowlingTalk(kPracticeTalkId, kPracticeTalkPosition);
    } else if ((m->gameMode == 1 || m->gameMode == 2 || m->gameMode == 3) &&
        m->Score().GetCurrentThrow() == 0 && hintShown == 0) {
        // Set so that a return from the direction state does not show the hint a second time.
        hintShown = 1;
        hud->Show(36, 0);
        timer = 60;
    }
    if (b != nullptr && b->isPlayer == 0) b->routine->ClearPasses();
}

void CBAThrowParamControl::UpdatePosition() {
    CBowlingManager* m = m_manager;
    CBowlingScreen* hud = m->Hud();
    CBowlingHuman* b = Bowler();
    // Without a bowler the pad decides, which also keeps the routine branches below from using a
    // null b.
    const bool pad = b == nullptr || b->routine->padControlled != 0;
    // Leaves before firstUpdate is cleared, so the first-update work waits until the talk has
    // ended.
    if (m->practicePending != 0 && BowlingTalkRunning()) return;
    if (m->practicePending == 0) m->UpdateScorePanelHalf();
    if (firstUpdate != 0) {
        firstUpdate = 0;
        // The countdown starts in this same frame, 30 to 29, so the routine first acts on the 30th
        // update.
        if (!pad) timer = 30;
    }
    if (timer > 0) --timer;
    int32_t moved = 0;
    if (pad) {
        moved = m->MoveCursor(step, -7, 7, false);
        confirmed = m->DecidePressed() ? 1 : 0;
    } else if (timer == 0) {
        // The routine walks one step at a time towards a delta of 0, which confirms. After a step
        // the timer makes it wait: the next action comes 16 updates later for the player's bowler,
        // 8 for others.
        const int32_t d = b->routine->PositionDelta(step);
        if (d != 0) {
            moved = Sign(d);
            step += moved;
            Se(1);
            timer = b->isPlayer != 0 ? 16 : 8;
        } else {
            confirmed = 1;
        }
    }
    if ((moved != 0 || confirmed != 0) && !hud->CheckAnimation(36, 0)) hud->Stop(36, 0);
    PlaceCameraAnchors();
    hud->ShowPlayerTurn(step, 7);
    if (ForPlayer() && moved < 0) hud->Play(18, 7);
    if (ForPlayer() && moved > 0) hud->Play(18, 8);
    if (confirmed == 0) return;
    if (b != nullptr) b->PlaceAtStance(0, kStepWidth * float(step));
    // Kept apart because the following gauges reuse step; ReleaseThrow needs it to place the ball
    // across the lane.
    position = step;
    // The guide starts under the ball's centre at the chosen step across the lane.
    if (CBowlingBowl* ball = m->currentBall)
        ball->aimGuide.start =
            kPlayerLaneOrigin + Float4{0.0f, ball->sphere.Radius() - 0.06f, kStepWidth * float(step), 0.0f};
    if (ForPlayer()) hud->Stop(18, 0);
    Se(8);
    requestedState = kDirection;
}

void CBAThrowParamControl::EnterDirection() {
    swing = 1;
    step = 0;
    spinAccumulator = 0.0f;
    value = 0.0f;
    // The ball's direction is set to 0 for any bowler, but the aim guide is set up and shown for
    // the player alone.
    if (CBowlingBowl* ball = m_manager->currentBall) {
        if (ForPlayer()) {
            ball->aimGuide.AimGuideSetup(8.0f, 0.05f, 0.15f);
            ball->aimGuide.visible = 1;
        }
        ball->SetThrowDirection(value);
    }
}

void CBAThrowParamControl::UpdateDirection() {
    CBowlingManager* m = m_manager;
    CBowlingHuman* b = Bowler();
    const bool pad = b == nullptr || b->routine->padControlled != 0;
    CBowlingBowl* ball = m->currentBall;
    if (m->practicePending != 0 && firstUpdate != 0) {
        // firstUpdate stays set while the talk runs, so the gauge stands still and the buttons are
        // not read.
        if (PracticeTalkHolds(kPracticeTalkDirection)) return;
        firstUpdate = 0;
    }
    if (m->practicePending == 0) m->UpdateScorePanelHalf();
    // The press is read before the gauge moves, so it confirms the step shown in the previous
    // frame.
    confirmed = pad ? (m->DecidePressed() ? 1 : 0) : b->routine->WaitForDirection(step);
    // Only the pad can go back, and a confirm in the same frame wins over the cancel.
    if (pad && confirmed == 0 && m->CancelPressed()) {
        requestedState = kPosition;
        StopSe(6);
        StopSe(8);
        Se(0);
    }
    if (confirmed != 0) {
        directionStep = step;
        directionValue = value;
        if (ball != nullptr) {
            ball->SetThrowDirection(value);
            // The velocity vector is taken from the guide after SetThrowDirection has been given
            // the confirmed value; keep this order.
            ball->SetVelocityVector(ball->aimGuide.direction);
        }
        requestedState = kPower;
        StopSe(6);
        Se(8);
        return;
    }
    SwingDirectionGauge(step, swing, value);
    if (ball != nullptr) ball->SetThrowDirection(value);
}

// The gauge objects are shown for the player alone, while the power itself runs for any bowler.
void CBAThrowParamControl::EnterPower() {
    swing = 1;
    step = 0;
    spinAccumulator = 0.0f;
    value = 0.0f;
    if (ForPlayer()) {
        CBowlingScreen* hud = m_manager->Hud();
        hud->Show(16, 0);
        hud->Show(13, 0);
        hud->Show(15, 0);
    }
}

void CBAThrowParamControl::UpdatePower() {
    CBowlingManager* m = m_manager;
    CBowlingHuman* b = Bowler();
    const bool pad = b == nullptr || b->routine->padControlled != 0;
    if (m->practicePending != 0 && firstUpdate != 0) {
        if (PracticeTalkHolds(kPracticeTalkPower)) return;
        firstUpdate = 0;
    }
    if (m->practicePending == 0) m->UpdateScorePanelHalf();
    // Unlike the direction, the power moves and is drawn before the press is read, so the
    // confirmed value is the one just shown and is at least 0.025.
    BouncePowerGauge(step, swing, value);
    m->Hud()->ShowPower(value);
    confirmed = pad ? (m->DecidePressed() ? 1 : 0) : b->routine->WaitForPower(step);
    if (confirmed == 0) return;
    powerStep = step;
    powerValue = value;
    if (CBowlingBowl* ball = m->currentBall) ball->SetThrowSpeed(value);
    StopSe(7);
    Se(8);
    requestedState = kSpin;
}

void CBAThrowParamControl::EnterSpin() {
    CBowlingManager* m = m_manager;
    swing = 1;
    step = 0;
    spinAccumulator = 0.0f;
    value = 0.0f;
    if (ForPlayer()) {
        m->Hud()->Show(14, 0);
        m->Hud()->Show(17, 0);
        m->Hud()->ShowSpin(0.0f);
    }
    m->ShowBall(true);
    CBowlingHuman* b = Bowler();
    const int32_t c = b != nullptr ? b->character : 19;
    const bool hostess = b != nullptr && IsHostess(*b);
    // Characters 7 and 6 are tested before the hostess check and so keep their own kinds 8 and 9.
    // Without a bowler the character is 19 and the kind 6.
    cameraKind = c == 7 ? 8 : c == 6 ? 9 : hostess ? 7 : 6;
    if (m->effectCameras != nullptr) m->effectCameras->Start(cameraKind);
    if (b == nullptr) return;
    if (hostess) {
        b->PlaySlotNow(1);
    } else {
        b->PlaySlot(1, 1);
    }
}

// Waits for the camera and then for the practice talk, holding the bowler meanwhile, and collects
// spin until the bowler reaches the release. No button ends this state.
void CBAThrowParamControl::UpdateSpin() {
    CBowlingManager* m = m_manager;
    CBowlingHuman* b = Bowler();
    CBowlingBowl* ball = m->currentBall;
    CBowlingScreen* hud = m->Hud();
    // Drawn from the saved power, because value now holds the spin.
    hud->ShowPower(powerValue);
    if (m->Camera() != nullptr && m->Camera()->IsMoving()) {
        if (b != nullptr) b->hold = 1;
        return;
    }
    if (m->practicePending != 0 && confirmed == 0 && PracticeTalkHolds(kPracticeTalkSpin)) {
        if (b != nullptr) b->hold = 1;
        return;
    }
    // Here confirmed means that the waits are over, not that a button was pressed; it keeps the
    // practice talk from being asked again.
    confirmed = 1;
    if (firstUpdate != 0) {
        // The first frame after the waits only lifts the hold; spin input starts with the next
        // one.
        firstUpdate = 0;
        if (b != nullptr) b->hold = 0;
        return;
    }
    if (m->effectCameras != nullptr) m->effectCameras->Update(cameraKind);
    if (m->practicePending == 0) m->UpdateScorePanelHalf();
    // The gauge uses what was collected up to the last frame; this frame's input is added below
    // and counts from the next. From an empty accumulator a held stick makes its first step on the
    // third frame, when 2 exceeds 1.25.
    const int32_t moved = StepSpinGauge(step, spinAccumulator, value, ball);
    hud->ShowSpin(value);
    if (ForPlayer() && moved < 0) hud->Play(17, 7);
    if (ForPlayer() && moved > 0) hud->Play(17, 8);
    const bool pad = b == nullptr || b->routine->padControlled != 0;
    if (pad) {
        spinAccumulator += float(HeldSpinStick(m->input));
    } else {
        // Only the sign is used, so the routine turns the spin at the same rate as a held stick.
        spinAccumulator += float(Sign(b->routine->SpinDelta(step)));
    }
    // The bowler's motion times the release, so whatever spin is reached by then is the throw's
    // spin.
    if (b == nullptr || b->IsBeforeRelease()) return;
    spinStep = step;
    spinValue = value;
    ReleaseThrow(ball, b, hud, position, value);
    // Set in the frame the ball is released, which makes the running Step return true.
    requestedState = kReleased;
}

}  // namespace mng_bowling
