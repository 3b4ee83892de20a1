// Between two strokes: who plays next, the golfer put at its ball with a free swing, the retaken stroke, the
// end of a hole and its hand-over between golfers.
#include <cmath>

#include "src/action/action_manager.h"
#include "src/camera/camera_manager.h"
#include "src/human.h"
#include "src/minigame/19Golf/golf_ball.h"
#include "src/minigame/19Golf/golf_camera.h"
#include "src/minigame/19Golf/golf_club.h"
#include "src/minigame/19Golf/golf_manager.h"
#include "src/minigame/19Golf/golf_play.h"
#include "src/minigame/19Golf/golf_player.h"
#include "src/minigame/19Golf/golf_talk_event.h"
#include "src/hact/render_drawable_now.h"
#include "src/msg/ccc.h"
#include "port/button_assignment.h"
#include "src/sixaxis_slot.h"

namespace mng_golf {
namespace {

// A ball no farther than this from the tee point counts as not yet hit; NextShot uses it to find
// out whether the other golfer has still to tee off.
constexpr float kTurnTeeTolerance = 0.01f;

// A missing listener or a missing input state reads as not pressed. The mask with 31 keeps the
// shift count within the 32 bits of the word.
bool TurnConfirmPressed(CSIXAXISListener* listener) {
    const PadButtonState* pad = listener != nullptr ? listener->GetInputState() : nullptr;
    return pad != nullptr && PadTestButtons(pad, 1u << (uint32_t(ConfirmButtonIndex) & 31)) != 0;
}

void TurnSetCut() {
    if (g_pActionManager == nullptr) return;
    if (auto* cameras = dynamic_cast<CActionCameraManager*>(GetActionById(kCameraManagerActionId))) cameras->m_cut = 1;
}

// A hole outside 0 to 9 falls back on entry 0, so the table is not read out of bounds. The fourth
// component is zero, which lets the point be subtracted from a ball position as it is.
GolfVec TurnTablePoint(const GolfPoint (&table)[10], int32_t hole) {
    const GolfPoint p = table[hole >= 0 && hole < 10 ? hole : 0];
    return {p.x, p.y, p.z, 0};
}

// Turns the model to the heading plus half a turn, converted from degrees to units of 65536 per
// full circle. Heading 0 gives 180 * 182.04445, about 32768; heading 90 gives about 49152. The
// golfer's ball has to exist; only the human may be missing.
void TurnFaceAway(CGolfPlayer* golfer) {
    if (golfer->m_human != nullptr) golfer->m_human->SetAngle(int32_t((golfer->m_ball->m_heading + 180.0f) * 182.04445f));
}

}  // namespace

void CGolfPlay::SetCameraTarget() {
    if (m_camera == nullptr || m_currentGolfer == nullptr) return;
    // With m_placed at 0 the camera jumps to its target instead of easing towards it, as
    // UpdateTutorialDemo0 shows. Without this a change of golfer would begin with a slide across
    // the course.
    m_camera->m_placed = 0;
    m_camera->m_target = m_currentGolfer->m_ball->m_pos + GolfVec{0, 0.5f, 0, 0};
}

// Null stands for the golfer in turn. The model's present angle is handed back to PlaceGolfer, so
// a new facing has to be set with TurnFaceAway before the call. The address pose is taken even
// when there is no model or manager to place it with.
void CGolfPlay::PlaceGolferAtBall(CGolfPlayer* golfer) {
    if (golfer == nullptr) golfer = m_currentGolfer;
    if (golfer == nullptr) return;
    if (m_manager != nullptr && golfer->m_human != nullptr) {
        const GolfVec b = golfer->m_ball->m_pos;
        const float p[4] = {b.x, b.y, b.z, 1.0f};
        m_manager->PlaceGolfer(golfer->m_human, p, golfer->m_human->GetAngle(), 1);
    }
    golfer->TakeAddress();
}

// The result is a turn relative to the ball's present heading, not a heading. Callers therefore
// aim at the cup first and then pass it to Turn.
float CGolfPlay::FindFreeAim() const {
    return GolfFreeAimTurn([this](float n) { return IsSwingBlocked(n); });
}

static void TurnSetUpClub(CGolfPlay& play) {
    CGolfPlayer* golfer = play.m_currentGolfer;
    const GolfClubLaunch launch = GolfClubLaunchOf(play.m_clubLevel, golfer->m_club);
    golfer->m_ball->SetClub(launch.power, launch.loft, play.m_lieFactor);
}

void CGolfPlay::GiveTurnTo(CGolfPlayer* golfer) {
    if (golfer == nullptr) return;
    // Changed first, because the steps that callers run afterwards, such as SetCameraTarget and
    // PlaceGolferAtBall(nullptr), work on whoever is current.
    m_currentGolfer = golfer;
    StartTurn(GolferIndex(golfer));
    golfer->ShowClub();
    if (CGolfPlayer* other = golfer == m_golfer1 ? m_golfer2 : m_golfer1) other->HideClubAndBall();
    // A second golfer without a listener of its own leaves the active one as it is, so both can
    // play from the same pad.
    if (golfer == m_golfer1)
        m_activeListener = m_listener1;
    else if (m_listener2 != nullptr)
        m_activeListener = m_listener2;
    ChooseClubForLie();
    SetLieFactor(golfer->m_ball->m_groundKind);
    SetImpactBand(golfer->m_ball->m_groundKind);
}

// Unlike GiveTurnTo this leaves m_currentGolfer, the clubs and the lie alone. It only records who
// leads off and switches the turn index and the pad, which is enough just before FinishHole moves
// the round on.
void CGolfPlay::GiveHonourTo(CGolfPlayer* golfer) {
    m_honourGolfer = golfer;
    StartTurn(GolferIndex(golfer));
    if (golfer == m_golfer1)
        m_activeListener = m_listener1;
    else if (m_listener2 != nullptr)
        m_activeListener = m_listener2;
}

void CGolfPlay::PlacePartnerBesideBall() {
    if (m_partnerHuman == nullptr || m_currentGolfer == nullptr || m_manager == nullptr) return;
    const CGolfBall* ball = m_currentGolfer->m_ball;
    // Two spots behind the ball are tried in order, 20 degrees to either side of straight back.
    // The first one with fitting ground wins.
    for (float a : {200.0f, 160.0f}) {
        const float h = DegToRad(ball->m_heading + a);
        GolfVec p = ball->m_pos + RotY(GolfVec{0, 0, -1, 0}, h) * 3.0f;
        // The ray starts from a fixed height, not from the ball's, so that ground rising above the
        // ball is found as well.
        p.y = 50.0f;
        GolfContact c;
        if (!GolfRayDown(p, &c)) continue;
        // Only a drop is refused: with the ball at height 1.0, ground at 0.6 lies 0.4 lower and
        // fails, while 0.7 passes. Ground higher than the ball is not refused here.
        if (ball->m_pos.y - c.point.y > 0.33f) continue;
        if (c.kind == 40 || (c.kind >= 77 && c.kind <= 79)) continue;
        PlacePartnerModel(a, true);
        m_lineHintGiven = 0;
        return;
    }
    // Neither spot would do, so the partner goes to 60 degrees from the heading without a ground
    // test; the method thus always places the partner once its three pointers exist.
    PlacePartnerModel(60.0f, true);
    m_lineHintGiven = 0;
}

// Sets up the next stroke in full for the golfer in turn, then lets the mode hand it to somebody
// else by replacing the handlers. The later blocks therefore have to stay after the common set-up.
// keepTurn matters in mode 8 only, where a nonzero value keeps the teammate from playing next.
void CGolfPlay::NextShot(int32_t keepTurn) {
    if (m_currentGolfer == nullptr) return;
    if (m_camera != nullptr) m_camera->m_placed = 0;
    // From here on the counter is the number of the stroke about to be played, 1 on the tee.
    // Callers that do not want a new stroke counted take one off beforehand.
    ++m_currentGolfer->m_stroke;
    TurnSetUpClub(*this);
    SetLieFactor(m_currentGolfer->m_ball->m_groundKind);
    AimAtCup();
    PlaceGolferAtBall(nullptr);
    SetCameraTarget();
    int32_t first = 0;
    if (m_currentGolfer->m_stroke == 1) {
        if (m_camera != nullptr) m_camera->SetBehind(m_currentGolfer->m_ball->m_heading, 1);
        first = 1;
    }
    // The search for a free swing starts from the heading that AimAtCup left, and the model can
    // only be turned once the ball has its final heading.
    m_currentGolfer->m_ball->Turn(FindFreeAim());
    TurnFaceAway(m_currentGolfer);
    ChooseClubForLie();
    m_powerMode = 1.0f;
    ResetHud();
    SetDrawHandler(&CGolfPlay::DrawPlay);
    SetUpdateHandler(&CGolfPlay::UpdateAddress);
    m_hudHoldFrames = 2;
    m_landingHoldFrames = 1;
    if (m_mode == 4 && m_opponent != nullptr && !m_opponent->IsIdle()) {
        const GolfVec cup = TurnTablePoint(kHoleCup, CurrentHole());
        const float mine = Length3(m_currentGolfer->m_ball->m_pos - cup);
        GolfVec theirs{};
        m_opponent->GetBallPosition(&theirs);
        const float hers = Length3(theirs - cup);
        // The player goes first when both balls lie equally far from the cup. With the opponent at
        // 12 and the player at 8 the opponent plays, and the address handler set above is
        // replaced.
        if (hers > mine) {
            m_opponent->Update();
            m_currentGolfer->HideClubAndBall();
            SetUpdateHandler(&CGolfPlay::UpdatePartnerTurn);
        }
    }
    if (m_mode == 8 && keepTurn == 0 && m_teammate != nullptr && !m_teammate->IsIdle()) {
        if (m_partnerHuman != nullptr) m_partnerHuman->FlagHeldObjects();
        // The counter already includes the coming stroke, so one is taken off to give the strokes
        // really played: a golfer about to play stroke 3 hands over 2.
        m_teammate->m_strokes = m_currentGolfer->m_stroke - 1;
        m_teammate->Update();
        m_currentGolfer->HideClubAndBall();
        SetUpdateHandler(&CGolfPlay::UpdateRivalTurn);
    }
    PlacePartnerBesideBall();
    if (m_mode == 6 && m_golfer2 != nullptr) {
        CGolfPlayer* g1 = m_golfer1;
        CGolfPlayer* g2 = m_golfer2;
        const bool done1 = g1->m_holeDone != 0, done2 = g2->m_holeDone != 0;
        // Measured anew at each call, so it always reflects the present balls. Equal distances
        // give the second golfer.
        auto farther = [&]() { return g1->GetDistanceToCup() > g2->GetDistanceToCup() ? g1 : g2; };
        if (done1 && done2) {
            // The lower counter leads off on the next hole: 5 against 4 gives it to the second
            // golfer. Equal counters give it to the first.
            GiveHonourTo(g1->m_stroke > g2->m_stroke ? g2 : g1);
            if (m_camera != nullptr) m_camera->m_placed = 0;
            if (m_manager != nullptr) m_manager->FinishHole();
        } else {
            if (done1) {
                GiveTurnTo(g2);
            } else if (done2) {
                GiveTurnTo(g1);
            } else if (g1->m_stroke < 2 || g2->m_stroke < 2) {
                first = 1;
                GiveTurnTo(m_currentGolfer == g1 ? g2 : g1);
            } else if (m_currentGolfer->m_ball->m_lost == 0) {
                GiveTurnTo(farther());
            } else if (m_currentGolfer->m_stroke < 4) {
                // Out of bounds early in the hole: the other golfer tees off first if it has not yet.
                CGolfPlayer* other = m_currentGolfer == g1 ? g2 : g1;
                const GolfVec tee = TurnTablePoint(kHoleTee, CurrentHole());
                if (Length3(other->m_ball->m_pos - tee) <= kTurnTeeTolerance)
                    GiveTurnTo(other);
                else if (farther() != m_currentGolfer)
                    GiveTurnTo(farther());
            }
            if (m_currentGolfer->m_club >= 13) SetGolferSeeThrough();
        }
        // The turn may have changed hands since the first camera set-up, so target and view are
        // set again from the golfer who is current now.
        SetCameraTarget();
        if (m_camera != nullptr) m_camera->SetBehind(m_currentGolfer->m_ball->m_heading, first);
        m_hudHoldFrames = 3;
        m_landingHoldFrames = 2;
        m_stateFrames = 0;
        SetDrawHandler(&CGolfPlay::DrawTurnBanner);
        SetUpdateHandler(&CGolfPlay::UpdateTurnStart);
    }
    TurnSetCut();
    // The placement is repeated because the golfer in turn, the heading and the model's angle can
    // all have changed since the one above.
    PlaceGolferAtBall(nullptr);
    if (m_currentGolfer->m_club >= 13) SetGolferSeeThrough();
}

// Puts the ball back to where it was addressed and rebuilds the shot from the saved position, lie,
// wind and contact normal. UpdateTutorialDemo0 shows how position and lie are saved from the
// resting ball on each frame of aiming.
void CGolfPlay::RetryShot() {
    if (m_currentGolfer == nullptr) return;
    CGolfBall* ball = m_currentGolfer->m_ball;
    // Judged before ResetBall works on the ball. Only a ball that was lost or in the water gives a
    // stroke back here; for any other the counter stays untouched.
    if (ball->m_lost != 0 || ball->m_inWater != 0) --m_currentGolfer->m_stroke;
    ball->ResetBall();
    ball->m_pos = m_addressPos;
    TurnSetUpClub(*this);
    ball->ClearImpactOffset();
    ball->PrepareShot();
    ball->m_groundKind = int32_t(m_lie);
    ball->m_wind = {m_wind.x, 0, m_wind.z, 0};
    ball->SetGroundParams(int32_t(m_lie));
    ball->m_contactNormal = m_replayNormal;
    PlaceGolferAtBall(nullptr);
    if (m_camera != nullptr) m_camera->SetPuttView(ball->m_pos);
    AimAtCup();
    ball->Turn(FindFreeAim());
    TurnFaceAway(m_currentGolfer);
    m_powerMode = 1.0f;
    ChooseClubForLie();
    SetCameraTarget();
    // The view offsets are cleared together with the orbit below, because the address camera adds
    // them to the heading; an old offset would swing the view away again on a later frame.
    m_viewYaw = m_viewPitch = 0;
    if (m_camera != nullptr) m_camera->SetOrbitAndYaw(ball->m_heading, 0, 6.8f, 0);
    // With two golfers the retaken stroke starts from the turn banner again, while the other modes
    // go straight back to the address.
    if (m_mode == 6) {
        m_hudHoldFrames = 3;
        SetUpdateHandler(&CGolfPlay::UpdateTurnStart);
        m_stateFrames = 0;
        SetDrawHandler(&CGolfPlay::DrawTurnBanner);
    } else {
        ResetHud();
        m_powerMode = 1.0f;
        SetDrawHandler(&CGolfPlay::DrawPlay);
        m_hudHoldFrames = 2;
        SetUpdateHandler(&CGolfPlay::UpdateAddress);
    }
    TurnSetCut();
    PlaceGolferAtBall(nullptr);
    if (m_currentGolfer->m_club >= 13) SetGolferSeeThrough();
}

void CGolfPlay::ReturnFromPartnerTurn() {
    if (m_currentGolfer == nullptr) return;
    if (m_camera != nullptr) m_camera->m_placed = 0;
    if (m_currentGolfer->m_club >= 13) SetGolferSeeThrough();
    SetDrawHandler(&CGolfPlay::HandlerNone);
    SetUpdateHandler(&CGolfPlay::UpdateReturnToAddress);
    m_hudHoldFrames = 2;
    // If a talk starts, it has installed its own update handler and drawing stays off. Otherwise
    // the HUD and the address handlers are put in place here, so one of the two always replaces
    // the update handler set above.
    if (!StartDoublesPuttTalk()) {
        ResetHud();
        SetDrawHandler(&CGolfPlay::DrawPlay);
        SetUpdateHandler(&CGolfPlay::UpdateAddress);
    }
    m_stateFrames = 2;
    TurnSetCut();
    SetCameraTarget();
    // The view offsets are added, not cleared as in RetryShot, so the player finds the view as it
    // was before the partner's turn.
    if (m_camera != nullptr)
        m_camera->SetOrbitAndYaw(m_currentGolfer->m_ball->m_heading + m_viewYaw, m_viewPitch, 6.8f, 0);
}

// Returns true when a talk has begun and the update handler is already switched; on false nothing
// was changed and the caller sets the handlers. m_currentGolfer must not be null. Club 13 is the
// putter and stands for being on the green.
bool CGolfPlay::StartDoublesPuttTalk() {
    // The doubles partner speaks on the green of the first and the last hole, once each while the golf game
    // runs.
    struct PuttTalk {
        int32_t hole, kind, storyFlag;
    };
    // Each row needs both its hole and an unfinished talk. On hole 9 the first row fails on the
    // hole and the second starts kind 11, unless IsDone reports that kind as over.
    static constexpr PuttTalk kPuttTalks[] = {{1, 0, 1121}, {9, 11, 1132}};
    CGolfTalkEvent* talk = m_manager != nullptr ? m_manager->m_talkEvent : nullptr;
    if (m_mode != 8 || talk == nullptr || m_currentGolfer->m_club != 13) return false;
    for (const PuttTalk& t : kPuttTalks) {
        if (t.hole != CurrentHole() || talk->IsDone(t.kind) != 0) continue;
        const int32_t character = m_teammate != nullptr ? m_teammate->m_character : m_partnerCharacter;
        talk->Start(character, t.kind, m_wind, t.storyFlag);
        ResetHud();
        SetUpdateHandler(&CGolfPlay::UpdateTalkEvent, &CGolfPlay::PauseBlocked);
        return true;
    }
    return false;
}

void CGolfPlay::UpdateHoleOver() {
    if (m_currentGolfer == nullptr) return;
    if (m_camera != nullptr) m_camera->FocusHuman(m_currentGolfer->m_human, 0);
    ++m_stateFrames;
    // The counter goes up before the test, so from zero the first press that can count is on frame
    // 31. An earlier press is dropped, not remembered.
    if (!(TurnConfirmPressed(m_activeListener) && m_stateFrames > 30)) return;
    m_stateFrames = 0;
    switch (m_mode) {
    case 4: FinishHoleMode4(); break;
    case 8: FinishHoleMode8(); break;
    case 2:
        SetDrawHandler(&CGolfPlay::DrawSelect);
        SetUpdateHandler(&CGolfPlay::UpdateSelect, &CGolfPlay::PauseBlocked);
        break;
    case 6:
        if (m_golfer2 != nullptr && (m_golfer1->m_holeDone == 0 || m_golfer2->m_holeDone == 0)) {
            // NextShot counts a stroke up on entry although this golfer has no further one to
            // play. Taking one off first keeps the result: a hole finished with 4 goes to 3 and
            // back to 4. NextShot then gives the turn to the golfer still playing.
            --m_currentGolfer->m_stroke;
            NextShot(0);
            break;
        }
        // Equal counters keep the honour where it was.
        if (m_golfer2 != nullptr && m_golfer1->m_stroke != m_golfer2->m_stroke)
            GiveHonourTo(m_golfer1->m_stroke < m_golfer2->m_stroke ? m_golfer1 : m_golfer2);
        else
            GiveHonourTo(m_honourGolfer != nullptr ? m_honourGolfer : m_golfer1);
        if (m_camera != nullptr) m_camera->m_placed = 0;
        // The honour is settled from both counters above, before FinishHole moves the round to
        // another hole.
        if (m_manager != nullptr) m_manager->FinishHole();
        break;
    default:
        if (m_camera != nullptr) m_camera->m_placed = 0;
        if (m_manager != nullptr) m_manager->FinishHole();
        SetDrawHandler(&CGolfPlay::HandlerNone);
        break;
    }
}

// An idle opponent has nothing left to play on this hole, so either the round ends, from hole 3
// on, or she begins the next turn. One who is not idle still has to finish this hole. The caller
// has made sure that m_currentGolfer exists.
void CGolfPlay::FinishHoleMode4() {
    if (m_opponent == nullptr || m_opponent->IsIdle()) {
        if (CurrentHole() >= 3) {
            SetUpdateHandler(&CGolfPlay::HandlerNone);
            SetDrawHandler(&CGolfPlay::HandlerNone);
            if (m_manager != nullptr) m_manager->EndRoundAfterHole();
        } else if (m_opponent != nullptr) {
            StartPartnerTurn();
            // Assigned after StartPartnerTurn, so that this handler is the one that stands when
            // her turn begins.
            m_opponent->m_updateHandler = &CGolfPartner::UpdatePrepareShot;
        } else if (m_manager != nullptr) {
            // No opponent to play the hole after the player: the hole ends with the player's own.
            m_manager->FinishHole();
        }
        return;
    }
    HideHud();
    m_currentGolfer->HideClubAndBall();
    // Her draw starts from a state she has stepped once, so the first frame of her turn is already hers.
    m_opponent->Update();
    SetUpdateHandler(&CGolfPlay::UpdatePartnerTurn);
}

// The round ends with hole 9. Before that, StartRivalTurn calls FinishHole itself, so calling it
// here as well would advance the round twice.
void CGolfPlay::FinishHoleMode8() {
    if (CurrentHole() >= 9) {
        SetUpdateHandler(&CGolfPlay::HandlerNone);
        SetDrawHandler(&CGolfPlay::HandlerNone);
        if (m_manager != nullptr) m_manager->EndRound();
        return;
    }
    if (m_camera != nullptr) m_camera->m_placed = 0;
    m_rivalHoleStarted = 1;
    StartRivalTurn();
    if (m_teammate != nullptr) {
        m_teammate->StartNextHole(0);
        m_teammate->m_updateHandler = &CGolfPartner::UpdatePrepareShot;
    }
}

void CGolfPlay::StartRivalTurn() {
    if (m_camera != nullptr) m_camera->m_placed = 0;
    if (m_manager != nullptr) m_manager->FinishHole();
    // FinishHole moved on to the next doubles hole: the partner tees that hole off.
    const int32_t hole = CurrentHole();
    if (m_teammate != nullptr) m_teammate->StartHole(TurnTablePoint(kHoleCup, hole), hole, TurnTablePoint(kHoleTee, hole));
    SetDrawHandler(&CGolfPlay::DrawRivalTurn);
    SetUpdateHandler(&CGolfPlay::UpdateRivalTurn);
}

void CGolfPlay::EndDoublesFromPartner() {
    // The handlers are cleared before the manager is called; the other way round they would
    // overwrite any that the call had chosen. EndVersusFromPartner keeps the same order.
    SetUpdateHandler(&CGolfPlay::HandlerNone);
    SetDrawHandler(&CGolfPlay::HandlerNone);
    if (m_manager != nullptr) m_manager->EndRound();
}

void CGolfPlay::EndVersusFromPartner() {
    SetUpdateHandler(&CGolfPlay::HandlerNone);
    SetDrawHandler(&CGolfPlay::HandlerNone);
    if (m_manager != nullptr) m_manager->EndRoundAfterHole();
}

// The mode decides as well as the pointer. 0 also covers a missing partner and the modes without
// one, so it does not prove that a partner has yet to play.
int32_t CGolfPlay::GetPartnerStrokes() const {
    if (m_opponent != nullptr && m_mode == 4) return m_opponent->m_strokes;
    if (m_teammate != nullptr && m_mode == 8) return m_teammate->m_strokes;
    return 0;
}

void CGolfPlay::ShowGolfersAfterCard() {
    if (m_resultScene == 3) {
        if (m_golfer1 != nullptr) m_golfer1->ShowClub();
        if (m_mode == 6) {
            if (m_golfer2 != nullptr) m_golfer2->ShowClub();
        } else if (m_opponent != nullptr && m_opponent->m_human != nullptr) {
            // The opponent stands in the result scene with her club in hand too.
            m_opponent->m_human->ActivateHeldObjects(3);
            m_opponent->m_human->UpdateHeldObject();
        }
    }
    // Outside the scene test on purpose of order: the hold applies to every result scene, not only
    // to the one that brings the clubs back.
    m_landingHoldFrames = 100;
}

}  // namespace mng_golf

namespace mng_golf {

void CGolfPlay::UpdateGolferPoses() {
    ++m_poseUpdates;
    if (m_currentGolfer == nullptr) return;
    const int32_t putter = m_currentGolfer->m_club == 13 ? 1 : 0;
    // m_aimRate is a magnitude and not a direction; UpdateTutorialDemo0 turns back by passing it
    // negated. A test for above zero therefore covers turning both ways.
    const int32_t feet = m_aimRate > 0.0f ? 1 : 0;
    // Each motion is evaluated at once, so that the new words already shape this frame's pose.
    auto pose = [](GolfMotion* motion, int32_t p, int32_t f, int32_t s) {
        if (motion == nullptr) return;
        motion->m_putterStance = p;
        motion->m_refreshFeet = f;
        motion->m_slopeStance = s;
        RenderDrawableNow(motion);
    };
    // The putter stance follows the club of the golfer in turn; the computer golfers stand without it.
    GolfMotion* opponent = m_opponent != nullptr ? m_opponent->GetMotion() : nullptr;
    GolfMotion* teammate = m_teammate != nullptr ? m_teammate->GetMotion() : nullptr;
    // While the golfers are held, everybody stands without the slope stance and the model's angle
    // is left alone. The early return keeps the handler tests below from undoing that.
    if (m_manager != nullptr && m_manager->m_golfersHeld == 1) {
        if (m_mode == 6) {
            for (CGolfPlayer* g : {m_golfer1, m_golfer2})
                if (g != nullptr) pose(g->GetMotion(), putter, feet, 0);
        } else {
            pose(m_currentGolfer->GetMotion(), putter, feet, 0);
            pose(opponent, 0, feet, 0);
            pose(teammate, 0, feet, 0);
        }
        return;
    }
    // The handler itself tells whether the golfer stands at the ball. A new handler with the
    // golfer at address has to be added here, or its pose ignores the slope and does not follow
    // the aim. The tutorial's aiming handler is not in the list and sets the angle itself.
    const bool atBall = m_updateHandler == &CGolfPlay::UpdateAddress || m_updateHandler == &CGolfPlay::UpdateViewTarget ||
                        m_updateHandler == &CGolfPlay::UpdateViewGreen || m_updateHandler == &CGolfPlay::UpdateTurnStart;
    pose(m_currentGolfer->GetMotion(), putter, feet, atBall ? 1 : 0);
    if (atBall && m_currentGolfer->m_human != nullptr)
        m_currentGolfer->m_human->SetAngle(int32_t((m_currentGolfer->m_ball->m_heading + 180.0f) * 182.04445f));
    if (m_updateHandler == &CGolfPlay::UpdatePartnerTurn && m_opponent != nullptr)
        pose(opponent, 0, feet, m_opponent->IsAtAddress() ? 1 : 0);
    if (m_updateHandler == &CGolfPlay::UpdateRivalTurn && m_teammate != nullptr)
        pose(teammate, 0, feet, m_teammate->IsAtAddress() ? 1 : 0);
}

void CGolfPlay::GetBallPosition(GolfVec* out) const {
    // Without a golfer the output is left as it was, so the caller has to give it a value
    // beforehand.
    if (out != nullptr && m_currentGolfer != nullptr) *out = m_currentGolfer->m_ball->m_pos;
}

int32_t CGolfPlay::GetBallHoleState() const { return m_currentGolfer != nullptr ? m_currentGolfer->m_ball->m_holeState : 0; }

void CGolfPlay::GetCupPosition(GolfVec* out) const {
    if (out != nullptr) *out = TurnTablePoint(kHoleCup, CurrentHole());
}

int32_t CGolfPlay::GetStrokesToPar() const {
    const int32_t hole = CurrentHole();
    // Negative is under par: counter 3 on a par 4 gives -1, counter 5 gives 1. Without a golfer
    // the result is 0, the same as level par.
    return m_currentGolfer != nullptr ? m_currentGolfer->m_stroke - kHolePar[hole >= 0 && hole < 10 ? hole : 0] : 0;
}

int32_t CGolfPlay::IsBallGroundUnplayable(int32_t kind) { return CGolfBall::IsUnplayableGround(kind); }

void CGolfPlay::TakeFlagOut() {
    if (m_currentGolfer == nullptr) return;
    m_currentGolfer->m_ball->m_pinIn = 0;
    if (m_currentGolfer->m_human != nullptr) {
        m_currentGolfer->m_human->m_oneShotAlpha = 0.5f;
        m_currentGolfer->m_human->m_oneShotAlphaFlag = 1;
    }
    ShowPinFlag(true);
}

}  // namespace mng_golf

namespace mng_golf {

// Runs from the request of a talk until that talk is over, then prepares the golfer and the gauge
// for the matching demonstration. The camera is moved before the wait, so it stays alive during
// the talk.
void CGolfPlay::UpdateTutorialStep() {
    if (m_hudHoldFrames != 0) --m_hudHoldFrames;
    if (m_camera != nullptr) {
        m_camera->m_placed = 0;
        m_camera->Update();
    }
    const CCCC* talk = g_pActionManager != nullptr ? dynamic_cast<CCCC*>(GetActionById(kCCCCActionId)) : nullptr;
    // The talk is over only when a new one could start and no speaker is pending. Without a talk
    // system the demonstration begins at once.
    if (talk != nullptr && (!talk->CanStartTalk() || talk->pendingSpeaker != -1)) return;
    static constexpr Handler kDemos[7] = {&CGolfPlay::UpdateTutorialDemo0, &CGolfPlay::UpdateTutorialDemo1,
                                          &CGolfPlay::UpdateTutorialDemo2, &CGolfPlay::UpdateTutorialDemo3,
                                          &CGolfPlay::UpdateTutorialDemo4, &CGolfPlay::UpdateTutorialDemo5,
                                          &CGolfPlay::UpdateTutorialDemo6};
    // The step is the index into kDemos, so the bound of 6 below protects the table. The member is
    // raised only afterwards, and UpdateTutorialTalk then picks the following talk with it.
    const uint16_t step = m_tutorialStep;
    if (step <= 6 && m_currentGolfer != nullptr) {
        switch (step) {
        case 0:
            m_currentGolfer->ShowClub();
            SetDrawHandler(&CGolfPlay::DrawPlay);
            break;
        case 2:
        case 3: m_currentGolfer->TakeAddress(); break;
        case 4:
        case 5:
            m_subFrames = 0;
            m_currentGolfer->StartBackswing();
            m_gauge = 2.0f / 43.0f;
            break;
        // The downswing enters just under full gauge, and UpdateTutorialDemo6 counts it down from
        // there to the impact.
        case 6:
            m_currentGolfer->StartDownswing(m_shotPower);
            m_gauge = 0.98f;
            break;
        default: break;
        }
        SetUpdateHandler(kDemos[step], &CGolfPlay::PauseBlocked);
    }
    // Past the last demonstration the step only counts on.
    m_tutorialStep = uint16_t(step + 1);
}

}  // namespace mng_golf
