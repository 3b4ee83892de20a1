// The player's part of a turn: turning the aim with the pad or the stick (or towards a screen direction in
// the top view), looking around, switching views, choosing the cue-tip point and making the stroke by
// pulling the right stick back and letting it go (or with the mouse). A planned shot runs the same handlers
// without reading the pad.
#include <algorithm>
#include <cmath>

#include "port/button_assignment.h"
#include "src/camera/camera_input.h"
#include "src/minigame/05Billiard/billiard_camera.h"
#include "src/minigame/05Billiard/billiard_game_tasks.h"
#include "src/minigame/05Billiard/billiard_input.h"
#include "src/minigame/05Billiard/billiard_match_screens.h"
#include "src/minigame/05Billiard/billiard_players.h"
#include "src/minigame/05Billiard/billiard_scene.h"
#include "src/minigame/05Billiard/billiard_task_table.h"
#include "src/minigame/05Billiard/billiard_window.h"

namespace mng_billiard {
namespace {

constexpr float kAimPi = 3.14159265358979f;
constexpr float kAimDegree = kAimPi / 180.0f;
constexpr uint32_t kBtnViewSwitch = 0x4, kBtnRuleBook = 0x8, kBtnCameraReset = 0x10;
constexpr uint32_t kBtnPadUp = 0x1000, kBtnPadDown = 0x2000, kBtnPadLeft = 0x4000, kBtnPadRight = 0x8000;
constexpr uint32_t kBtnTipUp = 0x10000, kBtnTipDown = 0x20000, kBtnTipLeft = 0x40000, kBtnTipRight = 0x80000;
constexpr const char* kFreeLookHelp = "<Action:Button_L2@Billard>\xE2\x80\xA6\xE3\x82\xAB\xE3\x83\xA1\xE3\x83\xA9"
                                      "\xE3\x83\xAA\xE3\x82\xBB\xE3\x83\x83\xE3\x83\x88";  // ... camera reset

// Answers nothing: a turn without an input device waits like a player who does not touch the pad.
CBilliardInputNull& AimNoInput() {
    static CBilliardInputNull none;
    return none;
}

// Squares the size but keeps the sign, giving finer control near the centre: 0.5 becomes 0.25 and
// -0.5 becomes -0.25.
float AimSignedSquare(float v) { return v * std::fabs(v); }

// The slow-down curves on a legal ball: fine below half deflection, full speed at the end.
float LegalCueCurve(float v) { return v < 0.5f ? v / 6.0f : 1.0f / 12.0f + (v - 0.5f) * (11.0f / 12.0f) / 0.5f; }
// Both curves meet their second part without a jump: at 0.5 this one gives 0.125 from either side,
// and at 1 it gives 1.
float LegalTopCurve(float v) { return v < 0.5f ? v / 4.0f : 0.125f + (v - 0.5f) * 0.875f / 0.5f; }

// Picks whichever of target and target plus or minus one full turn lies closest to the other
// angle, so a turn takes the short way round. For a target of 350 degrees seen from 10 it answers
// -10. Only one turn is tried each way, so the two angles must not be many turns apart.
float AimNearest(float target, float to) {
    float best = target;
    for (float c : {target - 2.0f * kAimPi, target + 2.0f * kAimPi})
        if (std::fabs(c - to) < std::fabs(best - to)) best = c;
    return best;
}

bool AimKeyboardMouse() { return CameraKeyboardMouseActive() != 0; }

}  // namespace

// Prefers the table's own input, then that of the player whose turn it is, then the silent one.
// The result is never null, which is why the handlers dereference it untested.
CBilliardInputBase* CBilliardTaskTable::PlayerInput() const {
    if (m_input != nullptr) return m_input;
    if (CBilliardInputBase* in = GetPlayerInput(Turn.PlayerIndex)) return in;
    return &AimNoInput();
}

bool CBilliardTaskTable::IsOnLegalBall() const {
    const uint8_t first = Guide.GuideResult.firstBall;
    // 255 in firstBall stands for no ball on the guide line, so it is ruled out before the list is
    // asked.
    return first != 255 && Turn.LegalBalls != nullptr && Turn.LegalBalls->Contains(first);
}

void CBilliardTaskTable::ShowHelpMessage(int32_t slot, const char* text) {
    if (slot <= 0 || slot > 3) return;
    // The aim asks for its help every frame: a text already up is left alone, so the window keeps its place
    // in its opening and its own timing.
    if (MessageShown[slot] != 0 && HelpText[slot] == text) return;
    if (CBilliardScene* scene = GetCurrentBilliardScene()) {
        // Help flag n drives the scene's window set n + 1 (the first set is the match's message channel); the
        // help stays up until the flag is cleared.
        if (slot + 1 < 3 && scene->m_windowSets[slot + 1] != nullptr)
            scene->m_windowSets[slot + 1]->SetMessage(PlayerInput(), 0, 0, 0, text, 0, -1, 222, 252, 28, 16, 16, 0xd000);
    }
    HelpText[slot] = text;
    MessageShown[slot] = 1;
}

// Brings the view back behind the aim and ends free look; the aim itself is left as it is.
void CBilliardTaskTable::ResetAimAngles(bool pitch) {
    ViewYaw = AimYaw;
    FreeLook = false;
    if (pitch) ViewPitch = 0.0f;
}

void CBilliardTaskTable::UpdateIndicatorMode() {
    auto* screen = static_cast<CTaskCSEMatch*>(MatchScreenTask);
    if (screen == nullptr) return;
    int32_t mode = 0;
    // Mode 1 is shown during a stroke and while aiming in the cue view; the top view and turns of
    // mode 0 get 0. It reads the view mode, so it has to be called after a switch.
    if (Turn.Mode != 0) mode = StrokeFlag ? 1 : (Turn.ViewMode != nullptr && *Turn.ViewMode == 1 ? 0 : 1);
    screen->ShowCueDirection(mode);
}

// Runs once per step while aiming, for players and planned shots alike. The early returns matter:
// confirming, the rule book, a view switch or a camera reset ends the step before any turning is
// applied.
void CBilliardTaskTable::AimHandler() {
    CBilliardInputBase& in = *PlayerInput();
    const BilliardPlannedShot* plan = Turn.PlannedShot;
    const BVec4 cue = Live.balls[CueIndex & 15].position;
    // 1. The table indicator follows the aim.
    if (auto* screen = static_cast<CTaskCSEMatch*>(MatchScreenTask)) {
        const float position[4] = {cue.x, cue.y, cue.z, cue.w};
        screen->SetCueDirection(position, AimYaw);
    }
    // 2. Confirm.
    const bool confirmed = plan != nullptr ? AutoAimReached : in.IsDecided(1u << (ConfirmButtonIndex & 31)) != 0;
    if (confirmed) {
        // For a planned shot, confirmation is the AutoAimReached flag set further down on an
        // earlier step, and the short wait leaves the finished aim on view before the next state.
        if (plan != nullptr) m_waitTimer = 15;
        SetState(&CBilliardTaskTable::AimDone);
        return;
    }
    // 3. The rule book.
    if (in.IsPressed(kBtnRuleBook) != 0) {
        RuleBookDetour();
        return;
    }
    const bool recorded = IsRecordedInputActive();
    const bool autoWatch = GetAutoWatchFlag();
    const bool topView = Turn.ViewMode != nullptr && *Turn.ViewMode == 1;
    if (plan != nullptr) {
        // 4. Turn towards the plan's direction, finer in the last four degrees.
        const float target = AimNearest(plan->yaw + kAimPi, AimYaw);
        const float diff = target - AimYaw;
        // 0.06981317 is four degrees in radians. The aim moves one degree per step outside that
        // and half a degree inside, so starting 10 degrees off takes about 14 steps.
        const float step = std::fabs(diff) > 0.06981317f ? kAimDegree : kAimDegree * 0.5f;
        if (std::fabs(diff) <= step) {
            // Set exactly instead of stepping past, so the aim cannot swing to and fro around the
            // target.
            AimYaw = target;
            AutoAimReached = true;
        } else {
            AimYaw += diff > 0.0f ? step : -step;
        }
    } else {
        // 5. View switch.
        if (in.IsPressed(kBtnViewSwitch) != 0 && Turn.ViewMode != nullptr) {
            *Turn.ViewMode = *Turn.ViewMode == 0 ? 1 : 0;
            UpdateIndicatorMode();
            // Coming back to the cue view drops any free look and tilt left from before, so the
            // camera starts behind the aim.
            if (*Turn.ViewMode == 0 && !autoWatch) ResetAimAngles(true);
            PlaceCamera(false, false);
            if (Turn.SpecialTurn == 0)
                if (auto* guide = static_cast<CTaskBallGuide*>(BallGuideTask)) guide->Show(Turn.PlayerIndex, CueIndex, 120);
            return;
        }
        const bool padTurn = in.IsHeld(kBtnPadLeft | kBtnPadRight) != 0;
        const float stickX = in.GetLeftXAverage();
        // 6. Free look in the cue view.
        if (!topView) {
            if (FreeLook) {
                const bool reset = in.IsPressed(kBtnCameraReset) != 0;
                // With recorded input the reset also puts the aim itself at half a turn; with live
                // input the aim keeps its direction and only the view returns.
                if (reset && recorded) AimYaw = kAimPi;
                if (reset || padTurn || stickX != 0.0f) {
                    ClearHelpMessage(1);
                    ViewYaw = AimYaw;
                    FreeLook = false;
                    SetState(&CBilliardTaskTable::AimReturn);
                    return;
                }
                ShowHelpMessage(1, kFreeLookHelp);
            } else {
                ClearHelpMessage(1);
                if (in.IsPressed(kBtnCameraReset) != 0) {
                    SetState(&CBilliardTaskTable::AimReturn);
                    return;
                }
            }
        } else {
            ClearHelpMessage(1);
        }
        // 7. The lag is struck straight.
        if (Turn.Mode == 0) return;
        const bool legal = IsOnLegalBall();
        if (!topView && !FreeLook) {
            // 8. Turning in the cue view, in degrees per frame.
            float n = 0.0f;
            if (padTurn) {
                if (in.IsHeld(kBtnPadLeft) != 0) n = -1.0f;
                if (in.IsHeld(kBtnPadRight) != 0) n = 1.0f;
                // The pad turns half a degree per step, or one 24th of a degree while the guide
                // line meets a legal ball. With left and right both held, right wins because it is
                // tested last.
                n = legal ? n / 24.0f : n * 0.5f;
            } else if (recorded) {
                n = stickX;
                if (legal && std::fabs(stickX) < 0.5f) n /= 12.0f;
            } else {
                // The stick is squared before the slow-down curve, so on a legal ball the fine
                // range reaches to a deflection of about 0.7. At 0.6 the square is 0.36 and the
                // curve gives 0.06 degrees per step.
                n = AimSignedSquare(stickX);
                if (legal) n = std::copysign(LegalCueCurve(std::fabs(n)), n);
            }
            AimYaw -= n * kAimDegree;
        } else if (topView || autoWatch) {
            // 9. Point the aim at the screen direction wanted.
            AimYaw = std::remainder(AimYaw, 2.0f * kAimPi);
            if (AimYaw <= -kAimPi) AimYaw += 2.0f * kAimPi;
            // A camera built just for this sum. It supplies the screen's axes and is not handed to
            // the real camera.
            BilliardCameraRecord view;
            if (topView)
                MakeTopCamera(view);
            else
                MakeBehindCamera(view, cue, ViewYaw + kAimPi, false);
            BVec4 f = view.lookAt - view.eye;
            const BVec4 up{view.up[0], view.up[1], view.up[2], 0.0f};
            BVec4 right{f.y * up.z - f.z * up.y, f.z * up.x - f.x * up.z, f.x * up.y - f.y * up.x, 0.0f};
            // The cross product of right and forward gives the screen's up axis, so the direction
            // can be measured as the player sees it.
            const BVec4 screenUp{right.y * f.z - right.z * f.y, right.z * f.x - right.x * f.z,
                                 right.x * f.y - right.y * f.x, 0.0f};
            const BVec4 d = Dir(AimYaw + kAimPi) * 0.116f;
            // The shot's direction as an angle on the screen: 0 points right and a quarter turn
            // points up. The length 0.116 scales both arguments alike and does not alter the
            // angle.
            float u = std::atan2(d.x * screenUp.x + d.y * screenUp.y + d.z * screenUp.z,
                                 d.x * right.x + d.y * right.y + d.z * right.z);
            float gx = 0.0f, gy = 0.0f;
            if (in.IsHeld(kBtnPadLeft | kBtnPadRight | kBtnPadUp | kBtnPadDown) != 0) {
                if (in.IsHeld(kBtnPadLeft) != 0) gx = -1.0f;
                if (in.IsHeld(kBtnPadRight) != 0) gx = 1.0f;
                if (in.IsHeld(kBtnPadUp) != 0) gy = 1.0f;
                if (in.IsHeld(kBtnPadDown) != 0) gy = -1.0f;
                // Dividing by the length makes diagonals no faster than straight directions. The
                // scale then gives a half, or one 24th on a legal ball, as with the pad in the cue
                // view.
                const float len = std::sqrt(gx * gx + gy * gy);
                const float scale = legal ? 24.0f : 2.0f;
                if (len > 0.0f) {
                    gx = gx / len / scale;
                    gy = gy / len / scale;
                }
            } else {
                gx = AimSignedSquare(stickX);
                // Negated because the stick's y grows downwards while the screen angle counts up
                // as positive, matching the pad's up key above.
                gy = AimSignedSquare(-in.GetLeftYAverage());
                if (legal) {
                    gx = std::copysign(LegalTopCurve(std::fabs(gx)), gx);
                    gy = std::copysign(LegalTopCurve(std::fabs(gy)), gy);
                }
            }
            float g = std::sqrt(gx * gx + gy * gy);
            if (g > 1.0f) {
                gx /= g;
                gy /= g;
                g = 1.0f;
            }
            if (g > 0.0f) {
                const float w = AimNearest(std::atan2(gy, gx), u);
                // The 32 small steps below add up to g degrees, since 0.0005454154 times 32 is one
                // degree in radians. Full deflection turns at most one degree per call, and a
                // nearer target is reached exactly without overshoot.
                const float most = g * 0.0005454154f;
                for (int32_t k = 0; k < 32; ++k) {
                    // In the cue view the aim rests once it is within 0.03125 radians of the
                    // wanted direction; the top view follows it all the way.
                    if (!topView && std::fabs(u - w) < 0.03125f) continue;
                    const float change = std::clamp(w - u, -most, most);
                    u += change;
                    AimYaw += change;
                }
            }
        }
        // 10. Any turning input ends free look.
        if ((padTurn || stickX != 0.0f) && !autoWatch) ResetAimAngles(true);
        // 11. Looking around in the cue view.
        if (!topView) {
            const float rx = in.GetRightXAverage();
            // The right stick turns the view only while the left stick is still sideways, so
            // looking around does not compete with turning the aim. FreeLook then keeps the camera
            // step from pulling ViewYaw back to the aim.
            if (stickX == 0.0f) {
                ViewYaw += rx * kAimDegree;
                if (rx != 0.0f) FreeLook = true;
            }
            // The tilt moves by at most 0.05 per step, so full deflection crosses its whole range
            // of 0 to 1 in 20 steps.
            ViewPitch = std::clamp(ViewPitch + in.GetRightYAverage() * 0.05f, 0.0f, 1.0f);
        }
    }
    // 12. The camera follows.
    if (!FreeLook) ViewYaw = AimYaw;
    PlaceCamera(false, plan == nullptr);
    // A turn that only needs an aim finishes on its first full pass, except during recorded input,
    // where the confirmation is awaited.
    if (Turn.AimOnly != 0 && !IsRecordedInputActive()) SetState(&CBilliardTaskTable::AimDone);
}

// Prepares a stroke from a clean record: finds a starting tip height, swaps the aiming aids for
// the stroke's handlers and goes on to wait for the camera.
void CBilliardTaskTable::StrokeSetup() {
    StrokeFlag = true;
    Stroke = BilliardStrokeInput{};
    CueView = false;
    // The lowest tip point the cue reaches over the balls and cushions.
    float tipY = 0.0f, elevation = 0.0f;
    // Tries heights from the ball's centre upwards in 31 equal steps and keeps the first that
    // gives an elevation. With none, tip and elevation stay 0, and the later call records the
    // failure in CueClear.
    for (int32_t i = 0; i < 32; ++i) {
        const float y = float(i) / 31.0f;
        Stroke.currentTip[0] = 0.0f;
        Stroke.currentTip[1] = y;
        UpdateTipPoints();
        float e = 0.0f;
        if (FindCueElevation(TipPoint, AimYaw, &e, &CueButt)) {
            tipY = y;
            elevation = e;
            break;
        }
    }
    Stroke.baseTip[0] = 0.0f;
    Stroke.baseTip[1] = tipY;
    Stroke.baseTip[2] = elevation;
    // True when the cue may strike the centre, and also when no height worked. A planned stroke
    // moves its tip towards the plan only if this is set.
    Stroke.baseCentre = tipY == 0.0f;
    Stroke.currentTip[0] = 0.0f;
    Stroke.currentTip[1] = tipY;
    Stroke.currentTip[2] = elevation;
    ChosenElevation = elevation;
    UpdateTipPoints();
    CueClear = FindCueElevation(TipPoint, AimYaw, &elevation, &CueButt);
    UpdateIndicatorMode();
    // The stroke view is taken at once: the stroke waits for the camera.
    PlaceCamera(true, false);
    if (Turn.SpecialTurn == 0)
        if (auto* guide = static_cast<CTaskBallGuide*>(BallGuideTask)) {
            guide->Hide(0);
            guide->Hide(1);
        }
    Bind(kBindDraw10, &CBilliardTaskTable::TipDebugDraw);
    Bind(kBindDraw12, &CBilliardTaskTable::DrawGuide);
    Bind(kBindPreUpdate, &CBilliardTaskTable::UpdateGuide);
    SetStateNow(&CBilliardTaskTable::WaitCameraForStroke);
}

// Decides from the last 15 samples whether a steady pull has just been let go. If so it fills
// power and side and answers true; otherwise it leaves both untouched.
bool CBilliardTaskTable::TestRelease(float* power, float* side) const {
    constexpr int32_t kRing = BilliardStrokeInput::kRing;
    float p[15], s[15];
    for (int32_t k = 0; k < 15; ++k) {
        // Stroke.index is the next slot to write, so k = 14 is the newest sample. The second
        // remainder is needed because the first is negative when the index is below 15.
        const int32_t at = ((Stroke.index - 15 + k) % kRing + kRing) % kRing;
        p[k] = Stroke.power[at];
        s[k] = Stroke.side[at];
    }
    // The newest sample must be back at rest, within 0.05 of zero.
    if (std::fabs(p[14]) > 0.05f) return false;
    int32_t resting = 0;
    for (float v : p)
        if (std::fabs(v) <= 0.05f) ++resting;
    // At most three of the 15 samples may be at rest, so a stick left alone or pulled for just a
    // moment does not strike.
    if (resting >= 4) return false;
    float mean = 0.0f;
    // Only the 12 oldest samples are averaged, leaving three for the way back. Twelve samples at
    // 0.6 followed by 0.3, 0.1 and 0 give a mean of 0.6 with no variance.
    for (int32_t k = 0; k < 12; ++k) mean += p[k];
    mean /= 12.0f;
    float variance = 0.0f;
    for (int32_t k = 0; k < 12; ++k) variance += (p[k] - mean) * (p[k] - mean);
    variance /= 12.0f;
    // An uneven pull is refused, except with the mouse, whose power builds up gradually and would
    // rarely hold still enough.
    if (!(variance < 0.001f) && !AimKeyboardMouse()) return false;
    float P = std::clamp(mean, 0.0f, 1.0f);
    // Mode 2 softens medium pulls: 0.6 becomes about 0.46, while 0 and 1 stay put. The clamp
    // before it keeps a negative base away from pow.
    if (Turn.Mode == 2) P = std::pow(P, 1.5f);
    if (!(P > 0.0f)) return false;
    // The strongest sideways sample of the pull counts, with its sign. For power, 0.1 and less map
    // to 0 and 1 maps to 1, so a pull of 0.6 gives about 0.56.
    float l = 0.0f;
    for (int32_t k = 0; k < 12; ++k)
        if (std::fabs(s[k]) > std::fabs(l)) l = s[k];
    *power = 1.0f - (1.0f - std::max(0.1f, P)) / 0.9f;
    *side = l;
    return true;
}

// Fills the shot record and fires at once. With a planned shot both arguments are ignored and the
// plan's values are used.
void CBilliardTaskTable::MakeStroke(float power, float side) {
    TipTarget[0] = TipTarget[1] = 0.0f;
    UpdateTipPoints();
    // Starts from the last elevation, so a search that finds nothing keeps the one already in use.
    float elevation = Stroke.currentTip[2];
    if (FindCueElevation(TipPoint, AimYaw, &elevation, &CueButt)) Stroke.currentTip[2] = elevation;
    Shot = ShotRecord{};
    Shot.ballIndex = CueIndex;
    Shot.kind = Turn.Mode;
    Shot.playerSound = Turn.PlayerSound;
    if (const BilliardPlannedShot* plan = Turn.PlannedShot) {
        Shot.power = plan->power;
        Shot.yaw = plan->yaw;
        Shot.yawOffset = plan->yawOffset;
        Shot.tipX = Shot.earlierTipX = plan->tipX;
        Shot.tipY = Shot.earlierTipY = plan->tipY;
        // A plan with elevation 0 takes the one StrokeSetup found, which clears the balls and
        // cushions around the cue.
        Shot.elevation = plan->elevation != 0.0f ? plan->elevation : Stroke.baseTip[2];
    } else {
        Shot.power = power;
        Shot.yaw = AimYaw + kAimPi;
        // Sideways pull bends the stroke by at most 0.05 either way: a side of 0.12 gives 0.02,
        // and 0.9 is cut to 0.3 and gives 0.05. Turns of mode 0 get none.
        Shot.yawOffset = Turn.Mode != 0 ? std::clamp(side, -0.3f, 0.3f) / 6.0f : 0.0f;
        Shot.tipX = Shot.earlierTipX = Stroke.currentTip[0];
        Shot.tipY = Shot.earlierTipY = Stroke.currentTip[1];
        Shot.elevation = Stroke.currentTip[2];
    }
    SetStateNow(&CBilliardTaskTable::Fire);
}

void CBilliardTaskTable::StrokeHandler() {
    CBilliardInputBase& in = *PlayerInput();
    const BilliardPlannedShot* plan = Turn.PlannedShot;
    const bool keyboard = plan == nullptr && AimKeyboardMouse();
    GuideVisible = true;
    // 2. Mouse power.
    if (IsRecordedInputActive())
        MousePower = 0.0f;
    else if (keyboard)
        MousePower = std::clamp(MousePower + CameraMouseMoveY() / 10.0f, 0.0f, 1.0f);
    // 3. The tip keys.
    if (in.IsHeld(kBtnTipLeft) != 0) TipTarget[0] = std::max(-1.0f, TipTarget[0] - 0.1f);
    if (in.IsHeld(kBtnTipRight) != 0) TipTarget[0] = std::min(1.0f, TipTarget[0] + 0.1f);
    // Up lowers the stored value; the sign is turned round where the tip point is worked out, so
    // up still raises the tip.
    if (in.IsHeld(kBtnTipUp) != 0) TipTarget[1] = std::max(-1.0f, TipTarget[1] - 0.1f);
    if (in.IsHeld(kBtnTipDown) != 0) TipTarget[1] = std::min(1.0f, TipTarget[1] + 0.1f);
    // 4. The rule book.
    if (in.IsPressed(kBtnRuleBook) != 0) {
        RuleBookDetour();
        return;
    }
    // 5. A planned stroke eases the tip in over a second and strikes.
    if (plan != nullptr) {
        if (Stroke.plannedDelay > 0) {
            --Stroke.plannedDelay;
            return;
        }
        // Adds a sixtieth per call, so the second is right only at 60 calls per second.
        Stroke.plannedTimer += 1.0f / 60.0f;
        const float t = std::min(Stroke.plannedTimer, 1.0f);
        // When the cue had to start above the centre, the tip stays at that height during the
        // easing, because lowering it could run the cue into what it was raised over.
        if (Stroke.baseCentre) {
            // Cubic ease-out: quick at first and slow at the end. Halfway through the second the
            // tip has covered 0.875 of its way.
            const float ease = 1.0f - (1.0f - t) * (1.0f - t) * (1.0f - t);
            Stroke.currentTip[0] = plan->tipX * ease;
            Stroke.currentTip[1] = plan->tipY * ease;
        }
        if (Stroke.plannedTimer >= 1.0f) {
            MakeStroke(plan->power, 0.0f);
            return;
        }
        UpdateTipPoints();
        if (CameraTask != nullptr) CameraTask->Finish();
        PlaceCueModels();
        return;
    }
    // 6. Cancel returns to aiming.
    if ((Turn.Mode == 1 || Turn.Mode == 2 || Turn.SpecialTurn != 0) &&
        in.IsDecided(1u << (CancelButtonIndex & 31)) != 0) {
        MessageShown[0] = MessageShown[1] = 0;
        SetState(&CBilliardTaskTable::AimReturn);
        return;
    }
    // 7. The tip point, as high as the cue reaches over the way there.
    if (Turn.Mode == 1 || Turn.Mode == 2) {
        const float x = keyboard ? TipTarget[0] : in.GetLeftX();
        const float v = keyboard ? -TipTarget[1] : -in.GetLeftY();
        const float base = Stroke.baseTip[1];
        // Stretches each half of the input separately so that rest is the base height and the ends
        // still reach 1 and -1. With a base of 0.2, an input of 0.5 gives 0.6 and -0.5 gives -0.4.
        const float ty = v >= 0.0f ? base + (1.0f - base) * v : base + (1.0f + base) * v;
        const float fromX = Stroke.currentTip[0], fromY = Stroke.currentTip[1];
        const BVec4 centre = Live.balls[CueIndex & 15].position;
        // Walks from the old tip to the wanted one and keeps the last point the cue can reach. It
        // does not stop at a blocked point, so the tip can pass a blocked stretch; if no point
        // works it stays where it was.
        for (int32_t i = 0; i < 32; ++i) {
            const float f = float(i) / 31.0f;
            const float px = fromX + f * (x - fromX), py = fromY + f * (ty - fromY);
            float e = 0.0f;
            BVec4 butt;
            if (FindCueElevation(GetTipContactPoint(centre, AimYaw, px, py, false), AimYaw, &e, &butt)) {
                Stroke.currentTip[0] = px;
                Stroke.currentTip[1] = py;
                Stroke.currentTip[2] = e;
            }
        }
    } else {
        Stroke.currentTip[0] = Stroke.currentTip[1] = 0.0f;
    }
    // 8. The stick samples.
    const float f = keyboard ? MousePower : in.GetRightY();
    float m = keyboard ? 0.0f : in.GetRightXAverage();
    // Small sideways drift counts as zero, so a nearly straight pull gives a straight stroke.
    if (std::fabs(m) < 0.03f) m = 0.0f;
    Stroke.power[Stroke.index] = f;
    Stroke.side[Stroke.index] = m;
    // Advanced before TestRelease, which expects the newest sample just behind the index.
    Stroke.index = (Stroke.index + 1) % BilliardStrokeInput::kRing;
    // 9. A steady pull let go strikes.
    float power = 0.0f, side = 0.0f;
    if (TestRelease(&power, &side)) {
        MakeStroke(power, side);
        return;
    }
    // 11. The cue follows.
    UpdateTipPoints();
    if (CameraTask != nullptr) CameraTask->Finish();
    PlaceCueModels();
}

}  // namespace mng_billiard
