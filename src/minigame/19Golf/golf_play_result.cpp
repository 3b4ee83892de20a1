// The ball in flight and at rest: the flight camera, the judgement of where the ball stopped, the result
// shown and recorded, the nearest-the-pin loop and the hole given up at the stroke limit.
#include <cmath>

#include "engine/collision/world_queries.h"
#include "src/action/act_arms_dispose.h"
#include "src/action/action_manager.h"
#include "src/camera/camera_manager.h"
#include "src/effect/human_talk_emotion.h"
#include "src/human.h"
#include "src/minigame/19Golf/golf_ball.h"
#include "src/minigame/19Golf/golf_camera.h"
#include "src/minigame/19Golf/golf_manager.h"
#include "src/minigame/19Golf/golf_play.h"
#include "src/minigame/19Golf/golf_player.h"
#include "src/minigame/19Golf/golf_save_block.h"
#include "src/motion/human_motion.h"
#include "src/ptc/ptc_manager.h"
#include "port/button_assignment.h"
#include "src/sixaxis_slot.h"
#include "src/snd_sys_cue/snd_cue.h"

namespace mng_golf {
namespace {

// Multiplies world lengths before they are recorded or held against the cup-distance limits. Some
// checks use raw lengths instead, such as the 50.0 test in UpdateBallFlight and the 10.0 test in
// BallAtRest, so see which kind a limit expects before changing it.
constexpr float kResultScale = 0.9144f;
constexpr uint32_t kResultCueHoleInOne = 0x2780019;
constexpr uint32_t kResultCuePinShot = 0x278001A;
constexpr uint32_t kResultCueNextPinShot = 0x10003;
constexpr uint32_t kResultCueHoled = 0x2780005;
constexpr uint32_t kResultCueCompanionGood = 0x2E40006;
constexpr uint32_t kResultCueCompanionBad = 0x2E40003;
constexpr uint32_t kResultCueCompanionNear = 0x2E40001;
constexpr uint32_t kResultCueCompanionClose = 0x2E40000;
constexpr uint32_t kResultCueGiveUpCompanion = 0x2E40005;
constexpr int32_t kResultHostessMotionSad = 6554;
constexpr int32_t kResultHostessMotionCheer = 6555;
constexpr uint32_t kResultShowFrames = 60;
constexpr uint32_t kResultPressFrom = 30;
// A hole given up is scored as par plus 9, so 13 on a par 4, whatever the stroke count was when
// the limit was reached.
constexpr int32_t kResultGiveUpOverPar = 9;
// The limit is reached when the strokes exceed par by more than this: on a par 4 the 12th stroke
// (8 over) triggers it and the 11th (7 over) does not.
constexpr int32_t kResultStrokeLimitOverPar = 7;
constexpr int32_t kResultPinShots = 10;

void ResultCue(uint32_t cue) { snd_cue::Play(cue, nullptr, 0, int32_t(kGolfCueChannel)); }

void ResultHostessLine(uint32_t hostess, int32_t column) {
    // A cue of 0 means there is no line for that column, and nothing is played.
    if (const uint32_t cue = GolfHostessCue(hostess, column)) ResultCue(cue);
}

bool ResultConfirmPressed(CSIXAXISListener* listener) {
    const PadButtonState* pad = listener != nullptr ? listener->GetInputState() : nullptr;
    // The mask keeps the shift within 32 bits whatever the button index holds. A missing listener
    // or pad state counts as not pressed.
    return pad != nullptr && PadTestButtons(pad, 1u << (uint32_t(ConfirmButtonIndex) & 31)) != 0;
}

// Gives null both without an action manager and when the action found is of another type, so
// callers must test the result.
CActionCameraManager* ResultCameraManager() {
    if (g_pActionManager == nullptr) return nullptr;
    return dynamic_cast<CActionCameraManager*>(GetActionById(kCameraManagerActionId));
}

void ResultSetCut() {
    if (CActionCameraManager* cameras = ResultCameraManager()) cameras->m_cut = 1;
}

void ResultTalkEmotion(Human* human, int32_t emotion) {
    if (human == nullptr) return;
    if (auto* talk = dynamic_cast<HumanTalkEmotion*>(human->FindModuleByName(kHumanTalkEmotionName))) talk->SetEmotion(emotion);
}

void ResultPartnerMotion(Human* human, int32_t id) {
    if (human != nullptr && human->m_motion != nullptr) human->m_motion->ChangeMotion(id);
}

// Holes are counted from 0. An index outside 0 to 9 falls back to the first entry instead of
// reading past the table; ResultHolePar does the same, so cup and par stay matched.
GolfVec ResultHoleCup(int32_t hole) {
    const GolfPoint c = kHoleCup[hole >= 0 && hole < 10 ? hole : 0];
    return {c.x, c.y, c.z, 0};
}

int32_t ResultHolePar(int32_t hole) { return kHolePar[hole >= 0 && hole < 10 ? hole : 0]; }

// Straight down from the point; a hit on the see-through kinds 77-79 is cast again from just below it.
bool ResultGroundBelow(GolfVec from, GolfContact* out) {
    // The loop is bounded: eight see-through hits in a row count as no ground at all.
    for (int32_t tries = 0; tries < 8; ++tries) {
        if (!GolfRayDown(from, out)) return false;
        if (out->kind < 77 || out->kind > 79) return true;
        // Starting 0.1 under the hit keeps the next cast from meeting the same surface again.
        from = out->point - GolfVec{0, 0.1f, 0, 0};
    }
    return false;
}

}  // namespace

GolfVec CGolfPlay::FirstPlayablePoint(GolfVec from, GolfVec to) {
    from.y = to.y = 100.0f;
    GolfVec d = to - from;
    d.y = d.w = 0;
    const float length = Length3(d);
    if (length <= 0.5f) return {};
    const GolfVec step = d / length;
    // The length is truncated: 7.6 gives samples at 0 to 7, the last one 0.6 short of the far
    // point.
    const int32_t steps = int32_t(length);
    for (int32_t i = 0; i <= steps; ++i) {
        GolfContact c;
        if (ResultGroundBelow(from + step * float(i), &c) && CGolfBall::IsUnplayableGround(c.kind) == 0) return c.point;
    }
    return {};
}

// m_subFrames splits this handler into two phases: it is 0 while the ball moves and counts frames
// once the ball is at rest. The ball is advanced only while it is 0, so whoever installs this
// handler has to clear it together with m_stateFrames.
void CGolfPlay::UpdateBallFlight() {
    if (m_currentGolfer == nullptr) return;
    CGolfPlayer* golfer = m_currentGolfer;
    CGolfBall* ball = golfer->m_ball;
    const bool putter = golfer->m_club >= 13;
    if (m_shotPower > 0.99f && golfer->m_human != nullptr) golfer->m_human->RunMotionEffects();
    if (m_subFrames == 0) {
        ball->Update();
        ball->PushTrail();
    }
    ++m_stateFrames;
    // m_impact is exactly 0 after a press that UpdateSwingImpact rated as exact, so such a shot is
    // watched for 90 frames instead of 60. A putt replaces either value with 30 below.
    uint32_t watch = m_impact == 0.0f ? 90 : 60;
    // A putt that nearly drops earns one comment.
    if (putter && ball->m_cupState == 2) {
        // Moving the state from 2 to 3 makes this a single event; left at 2, the comment would
        // start again on the next frame.
        ball->m_cupState = 3;
        if (m_partnerKind == 5) {
            ResultCue(kResultCueCompanionGood);
            ResultTalkEmotion(m_partnerHuman, 6);
        } else if (m_partnerKind == 7) {
            ResultHostessLine(m_hostessIndex, 13);
            ResultPartnerMotion(m_partnerHuman, kResultHostessMotionCheer);
        } else if (const uint32_t cue = GolfGolferCue(golfer->m_protagonist, 7)) {
            // Without a partner beside him the golfer comments on it himself.
            ResultCue(cue);
        }
    }
    if (putter) {
        SetDrawHandler(&CGolfPlay::DrawFlight);
        watch = 30;
    }
    const bool atRest = ball->IsAtRest() || ball->m_holeState == 1 || ball->m_inWater != 0 || ball->m_lost != 0;
    const GolfVec lift{0, 0.5f, 0, 0};
    if (m_camera != nullptr && m_stateFrames < watch) {
        if (m_lie == uint32_t(GroundGreen) && putter) {
            // The eye stays where it is and the view turns after the ball. On a green the height
            // looked at is tied to the address position, so changes in the ball's own height do
            // not tilt the view.
            if (ball->m_holeState != 1 && m_subFrames == 0)
                m_camera->LookAtFrom(GolfVec{ball->m_pos.x, m_addressPos.y + 0.5f, ball->m_pos.z, 0}, m_camera->m_eye, 0);
        } else if (m_subFrames == 0) {
            m_camera->LookAtFrom(ball->m_pos + lift, m_camera->m_eye, 0);
        }
    } else if (m_camera != nullptr) {
        ResultSetCut();
        SetDrawHandler(&CGolfPlay::DrawFlight);
        // A holed ball leaves the camera where it was; otherwise the eye is chosen from the lie,
        // the club and the predicted landing.
        if (ball->m_holeState != 1) {
            const GolfVec d = Unit3(GolfVec{ball->m_aimDir.x, ball->m_aimDir.y, ball->m_aimDir.z, 0});
            GolfVec eye{};
            GolfVec look = ball->m_pos + lift;
            if (m_lie == uint32_t(GroundGreen) && putter) {
                const float s = std::sin(0.5235988f), c = std::cos(0.5235988f);
                // The aim turned by 30 degrees about the vertical axis. An aim of (0, 0, 1)
                // becomes (0.5, 0, 0.866), which puts the eye 2 along x and about 4.33 along z
                // from the cup.
                const GolfVec r{d.x * c + d.z * s, 0, -d.x * s + d.z * c, 0};
                const GolfVec cup = ResultHoleCup(CurrentHole());
                eye = {cup.x + 4 * r.x, m_addressPos.y + 2, cup.z + 5 * r.z, 0};
                look.y = m_addressPos.y + 0.5f;
            } else if ((ball->m_landingFlags & 0x80000000u) != 0) {
                const GolfVec p = FirstPlayablePoint(m_landPos, m_addressPos);
                eye = {p.x - 15 * d.x, p.y + 5, p.z - 15 * d.z, 0};
            } else {
                const GolfVec l = m_landPos;
                // Only the 2 or 20 follows the aim; the other offsets lie along the world axes.
                // With an aim of (0, 0, 1) a shot without the putter is seen from 10 along x and
                // 35 along z past the landing point.
                eye = putter ? GolfVec{l.x - 2 * d.x + 5, l.y + 5, l.z - 2 * d.z + 10, 0}
                             : GolfVec{l.x + 20 * d.x + 10, l.y + 5, l.z + 20 * d.z + 15, 0};
                GolfContact c;
                if (ResultGroundBelow(eye, &c)) {
                    eye = c.point + GolfVec{0, 5, 0, 0};
                    // Over unplayable ground the search starts at the address and heads for the
                    // wanted eye, so the view can end up close to where the shot was struck.
                    if (CGolfBall::IsUnplayableGround(c.kind) != 0)
                        eye = FirstPlayablePoint(m_addressPos, eye) + GolfVec{0, 5, 0, 0};
                }
            }
            m_camera->LookAtFrom(look, eye, 0);
        }
    }
    if (atRest) {
        ResultSetCut();
        // Stays true for a holed, lost or submerged ball, which gets no closing camera move and so
        // waits just the minimum time.
        bool settled = true;
        if (ball->m_holeState != 1 && ball->m_inWater == 0 && ball->m_lost == 0 && m_camera != nullptr) {
            if (m_subFrames == 0) AimAtCup();
            m_camera->m_placed = 1;
            const GolfVec p = ball->m_pos + lift;
            const GolfVec old = m_camera->m_target;
            const GolfVec stepped = old + (p - old) * 0.1f;
            // The target covers 3 percent of its gap per frame, three tenths of a tenth: a gap of
            // 10 shrinks by 0.3.
            m_camera->m_target = old + (stepped - old) * 0.3f;
            // This is the length of the shot just played, not the distance left to the cup.
            // Between 5.6 and 6.6 the camera is drawn farther back, to 8.2.
            const float t = kResultScale * Length3(m_addressPos - ball->m_pos);
            const float goal = t > 5.6f && t < 6.6f ? 8.2f : 6.8f;
            m_camera->m_distance += (goal - m_camera->m_distance) * 0.1f;
            const GolfVec e = RotY(RotX(GolfVec{0, 0, -1, 0}, DegToRad(10.0f)), DegToRad(ball->m_heading + 180.0f));
            m_camera->m_dir = m_camera->m_dir + (e - m_camera->m_dir) * 0.1f;
            m_camera->ApplyEye(0);
            // The direction alone decides, not the target or the distance. Closing a tenth per
            // frame, a gap of 1 needs about 44 frames to drop below 0.01.
            settled = Length3(e - m_camera->m_dir) < 0.01f;
        }
        // Holding this at 0 keeps the next frame in the watching branch above, which leaves the
        // camera alone once m_subFrames is non-zero. Without it the landing view would overwrite
        // the eased camera.
        m_stateFrames = 0;
        if (m_subFrames == 0) {
            if (ball->m_holeState == 1) {
                ResultCue(kResultCueHoled);
            } else if (ball->m_inWater != 0) {
                if (m_partnerKind == 5) ResultCue(kResultCueCompanionGood);
                if (m_partnerKind == 7) ResultHostessLine(m_hostessIndex, 6);
                PlayLandingEffect(ball->m_pos);
            }
        }
        const uint32_t before = m_subFrames++;
        // Counted from 0, the earliest exit is the 16th frame at rest and the latest the 62nd, so
        // a camera that never settles cannot hold up the game.
        if (m_subFrames > 15 && (before > 60 || settled)) {
            if (m_partnerKind == 5) {
                const int32_t over = golfer->m_stroke - ResultHolePar(CurrentHole());
                // From 8 over par CheckStrokeLimit gives the hole up, so a remark on closeness
                // would collide with the give-up line.
                if (over < 8 && Length3(ball->m_pos - m_addressPos) > 50.0f) {
                    const float toCup = Length3(ball->m_pos - ResultHoleCup(CurrentHole())) * kResultScale;
                    if (toCup < 2.0f)
                        ResultCue(kResultCueCompanionNear);
                    else if (toCup < 6.0f)
                        ResultCue(kResultCueCompanionClose);
                }
            }
            if (m_partnerKind == 7) ReactDoublesPartner();
            // Cleared before the hand-over because UpdateShotResult, which BallAtRest may install,
            // counts its display time from m_stateFrames.
            m_stateFrames = m_subFrames = 0;
            BallAtRest();
        }
        return;
    }
    // Past the watching time a decision press lets the ball run to rest at once (never for a putt).
    if (m_stateFrames > watch && !putter && ResultConfirmPressed(m_activeListener)) {
        ball->SimulateToRest();
        // Starting at 1 keeps the ball update and the watching camera from running again on a ball
        // that has already been taken to its end.
        m_subFrames = 1;
    }
}

// Picks the handlers that take over, and the first matching case wins. Mode 1 comes before the
// holed test, so a holed shot there is measured and not treated as a hole-out. The stroke limit
// comes after water and lost balls, which go to their own handlers first.
void CGolfPlay::BallAtRest() {
    ReleaseShotEffects();
    if (m_currentGolfer == nullptr) return;
    CGolfPlayer* golfer = m_currentGolfer;
    CGolfBall* ball = golfer->m_ball;
    if (m_mode == 1) {
        // A holed ball counts as exactly 0, not as its measured offset from the cup point.
        // Otherwise 10 units become 9.144.
        const float d = ball->m_holeState == 1 ? 0.0f : Length3(ball->m_pos - ResultHoleCup(CurrentHole())) * kResultScale;
        if (m_manager != nullptr) m_manager->RecordNearestPinShot(d);
        ResultCue(kResultCuePinShot);
        SetDrawHandler(&CGolfPlay::DrawShotResult);
        SetUpdateHandler(&CGolfPlay::UpdatePracticeResult);
        return;
    }
    if (ball->m_holeState == 1) {
        if (golfer->m_stroke == 1) ResultCue(kResultCueHoleInOne);
        SetDrawHandler(&CGolfPlay::DrawHoleOut);
        SetUpdateHandler(&CGolfPlay::UpdateShotResult);
        golfer->m_holeDone = 1;
        // A short putt is not replayed.
        if (!(golfer->m_club >= 13 && Length3(ball->m_pos - m_addressPos) <= 10.0f)) BeginHoleOutReplay();
        return;
    }
    if (ball->m_inWater != 0) {
        SetUpdateHandler(&CGolfPlay::UpdateWaterDrop);
        SetDrawHandler(&CGolfPlay::DrawFlight);
        if (m_mode == 8 && m_teammate != nullptr) m_teammate->LowerRapport();
        return;
    }
    if (ball->m_lost != 0) {
        if (m_partnerKind == 5) {
            ResultCue(kResultCueCompanionGood);
            ResultTalkEmotion(m_partnerHuman, 5);
        } else if (m_partnerKind == 7) {
            ResultHostessLine(m_hostessIndex, 6);
            ResultPartnerMotion(m_partnerHuman, kResultHostessMotionSad);
        }
        if (m_mode == 8 && m_teammate != nullptr) m_teammate->LowerRapport();
        SetUpdateHandler(&CGolfPlay::UpdateOutOfBounds);
        SetDrawHandler(&CGolfPlay::DrawFlight);
        return;
    }
    // A non-zero result means the give-up handlers are already installed; going on would replace
    // them with the ordinary result.
    if (CheckStrokeLimit(0) != 0) return;
    SetDrawHandler(&CGolfPlay::DrawShotResult);
    SetUpdateHandler(&CGolfPlay::UpdateShotResult);
}

void CGolfPlay::UpdateShotResult() {
    if (m_currentGolfer == nullptr) return;
    CGolfPlayer* golfer = m_currentGolfer;
    CGolfBall* ball = golfer->m_ball;
    ++m_stateFrames;
    // A decision press is taken from the 31st frame; without one the result goes on at the 61st.
    if (m_stateFrames <= kResultShowFrames && !(ResultConfirmPressed(m_activeListener) && m_stateFrames > kResultPressFrom))
        return;
    const int32_t hole = CurrentHole();
    // Only a ball resting on the green or a fairway counts as a drive. This stands before the
    // holed branch because that branch returns.
    if (m_mode == 0 && (ball->m_groundKind == GroundGreen || ball->m_groundKind == GroundFairway ||
                        ball->m_groundKind == GroundFairway2)) {
        if (m_manager != nullptr) m_manager->RecordLongestDrive(Length3(m_addressPos - ball->m_pos) * kResultScale);
    }
    if (ball->m_holeState == 1) {
        // A holed tutorial shot stands; it must not take back a later shot of the round.
        m_tutorialStep = 0;
        if (m_mode == 0) {
            const int32_t s = golfer->m_stroke - ResultHolePar(hole);
            if (s <= 0 && m_manager != nullptr) {
                // Measured from where the shot was struck, not from where the ball lies now, and
                // offered as a record only at par or better.
                const float d = Length3(m_addressPos - ResultHoleCup(hole)) * kResultScale;
                if (golfer->m_club >= 13)
                    m_manager->RecordLongestPutt(d);
                else
                    m_manager->RecordLongestChipIn(d);
            }
            GolfSaveBlock save = GetGolfSaveBlock();
            // The single stroke is tested first: on a par 3 it is also 2 under and would otherwise
            // be counted as an eagle.
            if (golfer->m_stroke == 1)
                save.CountHole(kGolfHoleInOneAt);
            else if (s == -3)
                save.CountHole(kGolfAlbatrossAt);
            else if (s == -2)
                save.CountHole(kGolfEagleAt);
            else if (s == -1)
                save.CountHole(kGolfBirdieAt);
        }
        ReleaseClubProps();
        PlayHoleReaction();
        AnnounceHoleResult(0x7FFFFFFF);
        // The golfer has to be moved before the position is read, or the partner would be placed
        // near the old spot.
        golfer->PlaceBesideCup(ResultHoleCup(hole));
        if (golfer->m_human != nullptr) {
            EntityVec4 at{};
            golfer->m_human->GetPosition(&at);
            PlacePartnerNear(GolfVec{at.x, at.y, at.z, 0});
        }
        if (m_camera != nullptr) m_camera->FocusHuman(golfer->m_human, 0);
        // A putt from the green hid the flag in UpdatePuttStroke, so it is brought back here.
        ShowPinFlag(true);
        m_stateFrames = 0;
        ball->m_lost = 0;
        SetUpdateHandler(&CGolfPlay::UpdateHoleOver);
        return;
    }
    // A tutorial shot that was not holed is played again instead of leading on to the next one.
    if (m_tutorialStep != 0) {
        m_tutorialStep = 0;
        if (m_camera != nullptr) m_camera->m_placed = 0;
        RetryShot();
    } else if (m_mode == 2) {
        m_stateFrames = 0;
        SetDrawHandler(&CGolfPlay::DrawSelect);
        SetUpdateHandler(&CGolfPlay::UpdateSelect, &CGolfPlay::PauseBlocked);
    } else {
        NextShot(0);
    }
}

// Unlike UpdateShotResult this has no time limit: the result stays up until the confirm button is
// pressed.
void CGolfPlay::UpdatePracticeResult() {
    if (!ResultConfirmPressed(m_activeListener)) return;
    ReleaseClubProps();
    if (m_tutorialStep != 0) {
        m_tutorialStep = 0;
        if (m_camera != nullptr) m_camera->m_placed = 0;
        RetryShot();
        return;
    }
    if (m_currentGolfer == nullptr) return;
    // The result shown at stroke 10 is the last. At stroke 9 the count goes to 10 and one more
    // shot is set up.
    if (m_currentGolfer->m_stroke >= kResultPinShots) {
        if (m_manager != nullptr) m_manager->EndNearestPin();
        m_ringFrames = 50;
        m_hudHoldFrames = 50;
        SetDrawHandler(&CGolfPlay::DrawPracticeRings);
        return;
    }
    ++m_currentGolfer->m_stroke;
    SetupPracticeShot();
    m_ringFrames = 1;
    ResultCue(kResultCueNextPinShot);
}

// Waits for the press after CheckStrokeLimit has shown the hole as given up, then makes the ball
// look holed, so the hole counts as done with the penalty score.
void CGolfPlay::UpdateGiveUp() {
    if (!ResultConfirmPressed(m_activeListener) || m_currentGolfer == nullptr) return;
    const int32_t hole = CurrentHole();
    CGolfPlayer* golfer = m_currentGolfer;
    golfer->m_stroke = ResultHolePar(hole) + kResultGiveUpOverPar;
    golfer->m_ball->m_holeState = 1;
    golfer->m_ball->m_pos = ResultHoleCup(hole);
    golfer->m_holeDone = 1;
    switch (m_mode) {
    case 4: FinishHoleMode4(); break;
    case 2:
        if (m_manager != nullptr) m_manager->QuitRound();
        break;
    case 8: FinishHoleMode8(); break;
    case 6: {
        CGolfPlayer* other = golfer == m_golfer1 ? m_golfer2 : m_golfer1;
        // In this mode the hole ends once both golfers are done; until then play passes on through
        // NextShot.
        if (other == nullptr || other->m_holeDone != 0) {
            // Equal counters after a give-up hand the honour to golfer 1.
            const bool second = m_golfer2 != nullptr && m_golfer1->m_stroke > m_golfer2->m_stroke;
            GiveHonourTo(second ? m_golfer2 : m_golfer1);
            if (m_camera != nullptr) m_camera->m_placed = 0;
            if (m_manager != nullptr) m_manager->FinishHole();
        } else {
            --golfer->m_stroke;
            NextShot(0);
        }
        break;
    }
    default:
        if (m_manager != nullptr) m_manager->FinishHole();
        break;
    }
}

// Returns 1 once the hole is given up and UpdateGiveUp is installed, and 0 while play may go on.
// BallAtRest passes 0 for the argument, which skips the NextShot step.
int32_t CGolfPlay::CheckStrokeLimit(int32_t rearm) {
    if (m_currentGolfer == nullptr) return 0;
    const int32_t hole = CurrentHole();
    if (m_currentGolfer->m_stroke - ResultHolePar(hole) <= kResultStrokeLimitOverPar) return 0;
    if (rearm != 0) {
        NextShot(0);
        // The golfer is read again after NextShot, so the stroke comes off whoever is current by
        // then.
        --m_currentGolfer->m_stroke;
    }
    PlayHoleReaction();
    m_currentGolfer->PlaceBesideCup(ResultHoleCup(hole));
    ReleaseClubProps();
    if (m_partnerKind == 5) {
        ResultCue(kResultCueGiveUpCompanion);
        ResultTalkEmotion(m_partnerHuman, 5);
    } else if (m_partnerKind == 7) {
        ResultHostessLine(m_hostessIndex, 26);
        ResultPartnerMotion(m_partnerHuman, kResultHostessMotionSad);
    }
    if ((m_partnerKind == 5 || m_partnerKind == 7) && m_currentGolfer->m_human != nullptr) {
        AnnounceHoleResult(0x7FFFFFFF);
        EntityVec4 at{};
        m_currentGolfer->m_human->GetPosition(&at);
        PlacePartnerNear(GolfVec{at.x, at.y, at.z, 0});
    }
    if (m_camera != nullptr) m_camera->FocusHumanWide(m_currentGolfer->m_human);
    SetUpdateHandler(&CGolfPlay::UpdateGiveUp);
    SetDrawHandler(&CGolfPlay::DrawHoleOut);
    return 1;
}

void CGolfPlay::ReleaseShotEffects() {
    for (PtcLink& link : m_effectRefs) {
        CActionPtcMan* ptc = GetPtcManager();
        if (ptc == nullptr) return;
        // A link that yields no instance is passed over. The kill comes before the reset, since
        // the link is what leads to the instance.
        if (CPtcInstance* instance = link.get()) {
            ptc->Kill(instance);
            link.reset(nullptr);
        }
    }
}

// Prop kinds run from 1 to 3 and sit in slots 0 to 2. The golfer's hand is emptied even when there
// are no props to destroy.
void CGolfPlay::ReleaseClubProps() {
    if (GetArmsDispose() != nullptr)
        for (int32_t kind = 1; kind <= 3; ++kind)
            if (m_clubProps[kind - 1] != 0) DestroyClubProp(kind);
    if (m_currentGolfer != nullptr && m_currentGolfer->m_human != nullptr) m_currentGolfer->m_human->HoldObject(nullptr, 3, 1);
}

}  // namespace mng_golf
