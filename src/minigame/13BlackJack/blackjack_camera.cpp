/*
 * Moves the blackjack table's camera between a round view, an overview and a dealer view by adding
 * equal steps per frame. SetMode, Step and ZoomToHand set a goal and start the motion, and Advance
 * uses up the frames until it clears moving. The round view runs in phases: it approaches and
 * settles, and a change of step makes it pull back, turn to the new angle and settle again.
 * SetUpPhase prepares the goals of the settle, pull-back and close-up phases. The dealer view
 * needs framesLeft set before SetMode is called.
 */
#include "src/minigame/13BlackJack/blackjack_camera.h"

#include <cmath>

#include "src/minigame/13BlackJack/blackjack_card.h"
#include "src/minigame/13BlackJack/blackjack_dealer.h"
#include "src/minigame/13BlackJack/blackjack_seats.h"

namespace mng_blackjack {

namespace {
const BJVec4& kCamRoundEye = kSeatViewEyeOffset;
const BJVec4& kCamRoundLook = kSeatHandOffset;
const BJVec4& kCamOverviewEye = kOverviewEye;
const BJVec4& kCamOverviewLook = kOverviewLookAt;
const BJVec4& kCamCloseUpEye = kHandViewEyeOffset;
const BJVec4& kCamDealerEye = kDealerViewEyeOffset;
constexpr int32_t kCamHumanSeat = 2;

BJVec4 CamSub(const BJVec4& a, const BJVec4& b) { return {a.x - b.x, a.y - b.y, a.z - b.z, 0.0f}; }
float CamDistance(const BJVec4& a, const BJVec4& b) {
    const BJVec4 d = CamSub(a, b);
    return std::sqrt(d.x * d.x + d.y * d.y + d.z * d.z);
}
// v turned by the camera angle (degrees) about the vertical axis, through the 16-bit sine table.
BJVec4 CamTurn(const BJVec4& v, float degrees) { return TurnDegrees(v, degrees); }
}  // namespace

void CBJCamera::PutEye(const BJVec4& v) {
    m_eye[0] = v.x;
    m_eye[1] = v.y;
    m_eye[2] = v.z;
}

void CBJCamera::PutLook(const BJVec4& v) {
    m_target[0] = v.x;
    m_target[1] = v.y;
    m_target[2] = v.z;
}

void CBJCamera::Enter() {
    PutEye(kCamOverviewEye);
    PutLook(kCamOverviewLook);
    m_up[0] = 0.0f;
    m_up[1] = 1.0f;
    m_up[2] = 0.0f;
}

// Gives the slot of the current hand after a split, else the single slot. False leaves out
// untouched, so the caller needs another goal for that case.
bool CBJCamera::CloseUpPoint(BJVec4* out) const {
    if (layouts == nullptr) return false;
    const CSeatLayout& l = layouts[kCamHumanSeat];
    *out = l.splitFlag != 0 ? l.SplitSlot(l.currentHand) : l.SingleSlot();
    return true;
}

void CBJCamera::SetMode(uint32_t m) {
    mode = m;
    switch (m) {
    case kBJCameraRoundView:
        eyeGoal = kTableCentre + kCamRoundEye;
        lookGoal = kTableCentre + kCamRoundLook;
        // One twentieth of the way per frame reaches the goal just as the 20 frames run out.
        // Advance scales the step by the frames it consumes, so a double-step frame covers two
        // twentieths.
        eyeStep = CamSub(eyeGoal, Eye()) * (1.0f / 20.0f);
        lookStep = CamSub(lookGoal, Look()) * (1.0f / 20.0f);
        framesLeft = 20.0f;
        // Angle 0 belongs to the middle step, so both step fields are reset together with it.
        angle = 0.0f;
        phase = kBJCameraApproach;
        step = settledStep = kBJCameraMiddleStep;
        break;
    case kBJCameraOverview:
        eyeGoal = kTableCentre + kCamOverviewEye;
        lookGoal = kCamOverviewLook;
        eyeStep = CamSub(eyeGoal, Eye()) * (1.0f / 20.0f);
        lookStep = CamSub(lookGoal, Look()) * (1.0f / 20.0f);
        framesLeft = 20.0f;
        break;
    case kBJCameraDealerView: {
        // Without a dealer the look point stays where it is and the eye is placed relative to it.
        lookGoal = dealer != nullptr ? dealer->SlotPosition(1) : Look();
        eyeGoal = lookGoal + kCamDealerEye;
        // The caller chose the frames (20 or 40); none left would divide by zero.
        const float over = framesLeft >= 1.0f ? framesLeft : 1.0f;
        eyeStep = CamSub(eyeGoal, Eye()) * (1.0f / over);
        lookStep = CamSub(lookGoal, Look()) * (1.0f / over);
        break;
    }
    default: break;
    }
    // An unknown mode gets here too; the next Advance clears the flag again without moving
    // anything.
    moving = 1;
}

void CBJCamera::Step(uint32_t direction) {
    // Worked out signed: stepping down at 0 or up at 4 changes nothing (no wrap of the 8-bit step).
    const int32_t want = int32_t(step) + (direction == 1 ? 1 : direction == 2 ? -1 : 0);
    if (want < 0 || want > kBJCameraLastStep || want == int32_t(step)) return;
    step = uint8_t(want);
    // Steps 0 to 4 become -46, -23, 0, 23 and 46 degrees.
    angleGoal = float(int32_t(step) - 2) * 23.0f;
    // The direction comes from the present angle and not from the old step, so a change in the
    // middle of a turn still heads for the new goal.
    turnDirection = angle < angleGoal ? 1u : angle > angleGoal ? 2u : 0u;
    moving = 1;
    phase = kBJCameraPullBack;
    secondLeg = 0;
    SetUpPhase(kBJCameraPullBack);
}

void CBJCamera::ZoomToHand() {
    // step changes at once, while settledStep follows only when the turn is over. Testing both
    // keeps the close-up from starting during a turn back to the middle.
    if (step != kBJCameraMiddleStep || settledStep != kBJCameraMiddleStep) return;
    moving = 1;
    phase = kBJCameraCloseUp;
    SetUpPhase(kBJCameraCloseUp);
}

void CBJCamera::SetUpPhase(uint32_t p) {
    const BJVec4 roundEye = kTableCentre + CamTurn(kCamRoundEye, angle);
    const BJVec4 roundLook = kTableCentre + CamTurn(kCamRoundLook, angle);
    switch (p) {
    case kBJCameraSettle: {
        PutLook(roundLook);
        BJVec4 hand{};
        // Only the middle step aims at the hand being played; the other steps, or a missing hand
        // point, use the round view's own look point for this angle.
        if (settledStep == kBJCameraMiddleStep && closeUpAllowed != 0 && CloseUpPoint(&hand)) {
            eyeGoal = hand;
            lookGoal = hand;
        } else {
            eyeGoal = roundLook;
            lookGoal = roundLook;
        }
        eyeGoal = eyeGoal + CamTurn(kCamCloseUpEye, angle);
        // The eye, like the look point above, is put on its exact round-view place before the
        // steps are worked out, because they are measured from Eye() and Look().
        PutEye(roundEye);
        eyeStep = CamSub(eyeGoal, Eye()) * (1.0f / 12.0f);
        lookStep = CamSub(lookGoal, Look()) * (1.0f / 12.0f);
        framesLeft = 12.0f;
        break;
    }
    case kBJCameraPullBack:
        // Both legs aim at the round-view eye for the current angle. The first covers the whole
        // way in two frames, the second divides what is left by six. lookStep is not set, because
        // Advance places the look point itself in this phase.
        eyeGoal = roundEye;
        if (secondLeg == 0) {
            framesLeft = 2.0f;
            eyeStep = CamSub(eyeGoal, Eye()) * 0.5f;
        } else {
            framesLeft = 6.0f;
            eyeStep = CamSub(eyeGoal, Eye()) * (1.0f / 6.0f);
        }
        break;
    case kBJCameraCloseUp: {
        BJVec4 hand{};
        if (closeUpAllowed != 0 && CloseUpPoint(&hand)) {
            eyeGoal = hand;
            lookGoal = hand;
        }
        eyeGoal = eyeGoal + CamTurn(kCamCloseUpEye, angle);
        lookStep = CamSub(lookGoal, Look()) * (1.0f / 12.0f);
        eyeStep = CamSub(eyeGoal, Eye()) * (1.0f / 12.0f);
        framesLeft = 12.0f;
        break;
    }
    default: break;
    }
}

float CBJCamera::TakeFrameStep() {
    float s = BJDoubleStepFrame() ? 2.0f : 1.0f;
    // A double step never takes more frames than are left: with 1 left it takes 1. Below 1 it
    // still gives 1, and framesLeft ends at or under 0, which Advance treats as spent.
    if (framesLeft < 1.0f) s = 1.0f;
    else if (s > framesLeft) s = framesLeft;
    framesLeft -= s;
    return s;
}

void CBJCamera::Advance() {
    if (moving == 0) return;
    const float s = TakeFrameStep();
    // A transition that has used its frames ends at its goal even when rounding keeps it a hair away.
    const bool spent = framesLeft <= 0.0f;
    auto advance = [&](bool look) {
        PutEye(Eye() + eyeStep * s);
        if (look) PutLook(Look() + lookStep * s);
    };
    if (mode == kBJCameraOverview || mode == kBJCameraDealerView) {
        advance(true);
        if (CamDistance(Eye(), eyeGoal) < 0.000001f || spent) {
            if (spent) {
                PutEye(eyeGoal);
                PutLook(lookGoal);
            }
            moving = 0;
        }
        return;
    }
    if (mode != kBJCameraRoundView) {
        moving = 0;
        return;
    }
    switch (phase) {
    case kBJCameraTurn: {
        if (turnDirection == 1) angle += s;
        else if (turnDirection == 2) angle -= s;
        // Within 5 degrees the angle jumps to the goal: going from 0 to 23 in single steps, it
        // does so at 19. Direction 0 means the angle was already there, as after a step up and
        // back down during the pull-back.
        if (turnDirection == 0 || std::fabs(angle - angleGoal) < 5.0f) {
            angle = angleGoal;
            // settledStep has to be set before SetUpPhase, which uses it to decide whether to aim
            // at the hand.
            settledStep = step;
            turnDirection = 0;
            phase = kBJCameraSettle;
            SetUpPhase(kBJCameraSettle);
        }
        PutEye(kTableCentre + CamTurn(kCamRoundEye, angle));
        PutLook(kTableCentre + CamTurn(kCamRoundLook, angle));
        break;
    }
    case kBJCameraApproach:
        advance(true);
        if (CamDistance(Eye(), eyeGoal) < 0.0001f || spent) {
            phase = kBJCameraSettle;
            SetUpPhase(kBJCameraSettle);
        }
        break;
    case kBJCameraSettle:
    case kBJCameraCloseUp:
        advance(true);
        if (CamDistance(Eye(), eyeGoal) < 0.001f || spent) moving = 0;
        break;
    case kBJCameraPullBack:
        advance(false);
        PutLook(kTableCentre + CamTurn(kCamRoundLook, angle));
        if (CamDistance(Eye(), eyeGoal) < 0.001f || spent) {
            // The first arrival only prepares the second leg; the next one hands over to the turn,
            // which needs no set-up because Step has already fixed angleGoal and turnDirection.
            if (secondLeg != 0) {
                phase = kBJCameraTurn;
                secondLeg = 0;
            } else {
                secondLeg = 1;
                SetUpPhase(kBJCameraPullBack);
            }
        }
        break;
    default: moving = 0; break;
    }
}

}  // namespace mng_blackjack
