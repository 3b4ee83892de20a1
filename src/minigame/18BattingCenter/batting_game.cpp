/*
 * Runs the batting game from loading to the final fade as a numbered state machine. Each Update
 * first runs RunState until a state has to wait, then calls PerFrame once to move the balls,
 * humans, panels and cameras. A pitch goes from LaunchPitch through JudgeSwing to SendJudgedBall,
 * which turns the same ball into a struck one, and the counters and flags set on the way choose
 * the next state. The game object owns the pitcher, batter, rule, cameras and cheering humans, and
 * other code reaches it and its score through g_Batting. The draw methods take a pass number and
 * only read this state.
 */
#include "src/minigame/18BattingCenter/batting_game.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <emmintrin.h>
#include <new>

#include "engine/base/fast_math.h"
#include "src/action/action_manager.h"
#include "src/action/action_pause.h"
#include "src/action/screen_fade.h"
#include "engine/model/matrix_stack.h"
#include "engine/model/motion_thread.h"
#include "src/hud/press_notice.h"
#include "src/item_inventory.h"
#include "src/menu/item_get_window.h"
#include "src/mission/mission_command.h"
#include "src/mission/mission_flags.h"
#include "src/ptc/ptc_manager.h"
#include "src/render_target/render_target.h"
#include "src/scene/shadow_map.h"
#include "src/stage_parts/stage_parts_draw.h"
#include "src/stage_parts/stage_parts_mesh.h"
#include "src/minigame/18BattingCenter/batting_frame.h"
#include "src/minigame/18BattingCenter/batting_mesh_draw.h"
#include "src/minigame/18BattingCenter/batting_pad.h"
#include "src/minigame/18BattingCenter/batting_pitcher.h"
#include "src/minigame/18BattingCenter/batting_rule.h"
#include "src/msg/ccc.h"
#include "src/msg/scenario_state.h"
#include "src/save_data/achievements.h"
#include "src/save_data/game_records.h"
#include "src/save_data/save_data.h"
#include "src/util/pad_vibration.h"
#include "src/wanderer/random15.h"

namespace {

// Indexed by course. Courses 2 and 3 share one loader bit and course 4 adds none of its own.
constexpr uint32_t kBattingCourseLoaderFlags[kBattingCourseCount] = {1, 2, 4, 4, 0, 512};

// Both ends can come up: a draw of 0 gives 0 and a draw of 32767 gives exactly 1.
float BattingFraction() { return static_cast<float>(Random15()) / 32767.0f; }

// Answers 0 without save data, so callers see an empty record. The copy through memcpy puts no
// alignment demand on the offset.
uint32_t BattingReadWord(uint32_t offset) {
    uint32_t v = 0;
    if (g_pSaveData != nullptr) std::memcpy(&v, g_pSaveData->Record() + offset, 4);
    return v;
}

void BattingWriteWord(uint32_t offset, uint32_t v) {
    if (g_pSaveData != nullptr) std::memcpy(g_pSaveData->Record() + offset, &v, 4);
}

bool BattingFlag(int32_t slot) { return CScenarioState::TestNamedFlag(slot, 1) != 0; }

// The protagonist's loader flag: 16, 32, 64 or 128 for protagonist 0-3.
uint32_t BattingProtagonistFlag() { return 16u << std::clamp(GetCurrentProtagonist(), 0, 3); }

void SetTalkMinigameFlag(uint32_t on) {
    if (CCCC* talk = GetCCCC()) talk->minigameFlag = on;
}

// A particle effect at c facing along the unit direction d, upright.
void PlayBattingParticle(uint32_t id, const MGBattingVec& c, const MGBattingVec& d) {
    CActionPtcMan* ptc = GetPtcManager();
    if (ptc == nullptr) return;
    MGBattingVec up{0.0f, 1.0f, 0.0f, 0.0f};
    // The cross product of world up and d gives the side axis. It vanishes when d is vertical, and
    // world X then stands in so that the matrix keeps three usable axes.
    MGBattingVec x{up.y * d.z - up.z * d.y, up.z * d.x - up.x * d.z, up.x * d.y - up.y * d.x, 0.0f};
    const float xl = Length3(x);
    x = xl > 1.1920929e-7f ? x * (1.0f / xl) : MGBattingVec{1.0f, 0.0f, 0.0f, 0.0f};
    up = MGBattingVec{d.y * x.z - d.z * x.y, d.z * x.x - d.x * x.z, d.x * x.y - d.y * x.x, 0.0f};
    const float m[16] = {x.x, x.y, x.z, 0.0f, up.x, up.y, up.z, 0.0f, d.x, d.y, d.z, 0.0f, c.x, c.y, c.z, 1.0f};
    ptc->PlayWithMatrix(id, m);
}

// A camera the manager never took (it has no id) is freed here; the others go with the manager's removal,
// and a manager that has gone already destroyed them with its table.
void BattingDropCamera(MGBattingCamBase* camera) { MGReleaseCamera(camera); }

// The first target of the class in the swing's hits: the target record the clearing swing shows.
MGBattingTarget* FirstHitOfClass(const MGBattingHitList& list, int32_t c) {
    // Looks at no more than four entries, whatever the list's count says.
    for (int32_t i = 0; i < std::min(list.count, 4); ++i)
        if (list.entries[i].target != nullptr && list.entries[i].target->Class() == c) return list.entries[i].target;
    return nullptr;
}

bool BattingCameraShown(const MGBattingCamBase* camera) { return camera != nullptr && camera->IsCurrent() != 0; }

}  // namespace

// The first set flag in table order decides. Flags 1365, 1366 and 1392 reuse courses 1, 2 and 3,
// so 1366 alone gives course 2, but with 550 also set the answer is course 0. With no flag set it
// is course 0 too.
int32_t ChooseBattingCourse() {
    static const int32_t kOrder[][2] = {{550, 0}, {551, 1}, {552, 2}, {553, 3}, {1342, 4},
                                        {1049, 5}, {1365, 1}, {1366, 2}, {1392, 3}};
    for (const auto& entry : kOrder)
        if (BattingFlag(entry[0])) return entry[1];
    return 0;
}

uint32_t BattingLoaderFlags(int32_t course) {
    // A course outside the table gets the bits of course 0.
    return kBattingCourseLoaderFlags[course >= 0 && course < kBattingCourseCount ? course : 0];
}

MGBattingGame::MGBattingGame() {
    g_Batting.game = this;
    g_Batting.score = &score;
    // The frames must be selected before PlaceBattingCage, which copies them into the batting
    // globals.
    SelectBattingStageFrames();
    PlaceBattingCage();
    cameraHistory.Reset();
    randomValue = Random15();
    prizes = {};
    ring = {};
    // Matches the request pushed below. SendCameraMode wants 0 or 1, so its first call always sees
    // a change and sends its mode.
    cameraModeSent = 2;
    if (g_pActionManager != nullptr) g_pActionManager->PushRequest(2);
    CRenderTarget::SetPingPong(1);
    // A challenge starts as not won: 1393 is cleared and 1394 set, and SetChallengeFlagsAtEnd
    // swaps them on a win. Leaving the game early therefore counts as not won. Flags 1343 and 1344
    // below work the same way for 1342.
    if (BattingFlag(1365) || BattingFlag(1366) || BattingFlag(1392)) {
        CScenarioState::SetNamedFlag(1393, 0);
        CScenarioState::SetNamedFlag(1394, 1);
    }
    if (BattingFlag(1342)) {
        CScenarioState::SetNamedFlag(1343, 0);
        CScenarioState::SetNamedFlag(1344, 1);
    }
    ShowActionButton(4, 30);
}

// Takes down the users of the loaded resources before the resources: the prop set holds mesh
// pointers that came from resource, so it goes before Release. The shadow map, ping-pong and talk
// settings changed for the game are put back afterwards.
MGBattingGame::~MGBattingGame() {
    ShowActionButton(0, 30);
    DestroyCheeringHumans();
    if (g_pActionManager != nullptr) g_pActionManager->PushClearRequest();
    delete propSet;
    propSet = nullptr;
    delete pitcher;
    pitcher = nullptr;
    delete batter;
    batter = nullptr;
    delete rule;
    rule = nullptr;
    BattingDropCamera(targeting);
    targeting = nullptr;
    BattingDropCamera(eventCamera);
    eventCamera = nullptr;
    balls.Clear();
    resource.Release();
    delete pad;
    pad = nullptr;
    CShadowMap::SetMode(1);
    CShadowMap::SetAuxFlag(1);
    CRenderTarget::SetPingPong(0);
    SetTalkMinigameFlag(0);
    // The globals are cleared only if they still point at this object, so a game built in the
    // meantime keeps its own registration.
    if (g_Batting.score == &score) g_Batting.score = nullptr;
    if (g_Batting.game == this) g_Batting.game = nullptr;
}

void MGBattingGame::Start() {
    const int32_t course = ChooseBattingCourse();
    g_Batting.course = course;
    g_Batting.cameraMode = 1;
    // The limit IsGameOver compares thrown with; the ranking course ignores it.
    g_Batting.balls_per_game = course == kBattingKing ? 10 : 20;
    // State 5 can still turn this off when the resources hold no stage.
    g_Batting.showTargets = course <= kBattingUltraHard;
    if (course == kBattingKing) {
        g_Batting.humanPitcher = true;
    } else {
        CScenarioState::SetNamedFlag(582, 1);
        g_Batting.humanPitcher = false;
    }
    // Taken up by the next Update, which enters state 1 before it runs anything.
    requested = 1;
}

// The time unit of every timer here. Without an action manager it is 0.5 per update, so a timer of
// 30 runs out after 60 updates; a game speed above 1 multiplies the step.
float MGBattingGame::Step() {
    if (g_pActionManager == nullptr) return 0.5f;
    const float g = g_pActionManager->GetScaledDeltaTime(0);
    const uint32_t m = g_pActionManager->m_gameSpeed;
    return g * (m > 1 ? static_cast<float>(m) : 1.0f) * 0.5f;
}

bool MGBattingGame::Decide() {
    // A decideSource that is set replaces the pad completely; the pad is not asked as well.
    if (decideSource) return decideSource();
    return pad != nullptr && pad->DecidePressed();
}

// thrown goes up at the release, so for the counted courses this is already true while the last
// pitch is in the air. The states ask it only once that pitch has been swung at or has gone by.
bool MGBattingGame::IsGameOver() const {
    switch (g_Batting.course) {
        case kBattingKing: return (flags & kBattingFlagKingWon) != 0 || thrown >= g_Batting.balls_per_game;
        // The ranking game lasts while the batter keeps hitting.
        case kBattingRanking: return (flags & kBattingFlagLastHit) == 0;
        default: return thrown >= g_Batting.balls_per_game;
    }
}

// Each call takes one step off the timer, so a state must ask only once per run. The timer goes on
// below zero, and later calls keep answering true until a state sets it again.
bool MGBattingGame::Countdown() {
    timer -= Step();
    return timer <= 0.0f;
}

// Lets state 25 cut to a special camera in the last 0.2 of the struck ball's path, before it
// lands.
bool MGBattingGame::JudgedNearEnd() const {
    return judged != nullptr && judged->kind == kBallStruck && judged->mode == kBallOnPath && judged->Remaining() < 0.2f;
}

// A request replaces the present state before RunState runs. As long as RunState answers true the
// loop goes on in the same frame, so a chain such as 9, 10, 11 passes without losing a frame;
// false ends the chain until the next Update.
void MGBattingGame::Update() {
    for (;;) {
        if (requested != kBattingNoRequest) {
            state = requested;
            requested = kBattingNoRequest;
        }
        if (!RunState()) break;
    }
    PerFrame(Step());
}

void MGBattingGame::PerFrame(float step) {
    // Pending points are shown and cleared after RunState has run for this frame, which is what
    // lets CheerAfterStruckBall still compare score.pending. Clearing them before the field and
    // ball updates keeps points added by those for the next frame.
    if (score.pending != 0) {
        panels.ShowPoints(score.pending, score.pendingMultiplier);
        score.pending = 0;
        score.pendingMultiplier = 0;
    }
    field.Update(step);
    balls.Update(step);
    humans.Update(step);
    if (pitcher != nullptr) pitcher->Update(step);
    panels.Update(step);
    sound.Update();
    // Fed with the bare game speed, at least 1, and not with step, so the slow motion is not timed
    // by the scaled delta time.
    slowMotion.Update(g_pActionManager != nullptr && g_pActionManager->m_gameSpeed > 1
                          ? static_cast<float>(g_pActionManager->m_gameSpeed)
                          : 1.0f);
    // Runs after RunState, so a mode flag raised by a state is sent in the same frame.
    SendCameraMode();
    cameraHistory.Record(step);
}

// Takes ownership of the camera and releases the previous event camera first, so the one already
// held must not be passed in again. Null only drops the old camera.
void MGBattingGame::SwitchEventCamera(MGBattingCamBase* camera) {
    BattingDropCamera(eventCamera);
    eventCamera = camera;
    if (camera != nullptr) MGSwitchToCamera(camera);
}

// The old event camera stays when the subject is null or the new camera cannot be opened; the
// answer is then false. The follow rate is drawn from rateMin to rateMin + rateSpan, so 0.3 and
// 0.2 give 0.3 to 0.5.
bool MGBattingGame::ShowHumanCamera(MGBattingHuman* subject, int32_t focusSet, int32_t lookAtFocus, int32_t placement,
                                    float rateMin, float rateSpan, const MGBattingVec* reference) {
    if (subject == nullptr) return false;
    MGBattingCamHumanShot shot;
    shot.focusSet = focusSet;
    shot.lookAtFocus = lookAtFocus;
    shot.followRate = rateMin + BattingFraction() * rateSpan;
    shot.placement = placement;
    shot.human = subject;
    if (reference != nullptr) shot.reference = *reference;
    MGBattingCamHuman* camera = MGBattingCamHuman::Open(shot);
    if (camera == nullptr) return false;
    SwitchEventCamera(camera);
    return true;
}

// Without the targeting camera the ray starts one unit above the batter, or above the origin, and
// points along -Z and slightly up. That fallback direction is not of unit length.
void MGBattingGame::AimRay(MGBattingVec* point, MGBattingVec* direction) const {
    if (targeting != nullptr) {
        targeting->GetAimRay(point, direction);
        return;
    }
    *point = batter != nullptr ? batter->GetPosition() + MGBattingVec{0, 1, 0, 0} : MGBattingVec{0, 1, 0, 1};
    *direction = MGBattingVec{0.0f, 0.15f, -1.0f, 0.0f};
}

void MGBattingGame::SendCameraMode() {
    int32_t wanted = 1;
    if ((flags & kBattingFlagCameraMode0) != 0) {
        wanted = 0;
        // The flag asks for mode 0 for one frame only: it is used up here, and the next call goes
        // back to mode 1 unless a state raises it again.
        flags &= ~kBattingFlagCameraMode0;
    }
    if (wanted == cameraModeSent) return;
    cameraModeSent = wanted;
    if (g_pActionManager != nullptr) {
        // The previous request is cleared before the new one is pushed, so requests do not pile up
        // with each change.
        g_pActionManager->PushClearRequest();
        g_pActionManager->PushRequest(static_cast<uint32_t>(wanted));
    }
}

// A course with a pitch list goes through it in order and starts over at its end: with 6 entries
// the eighth pitch has thrown = 7 and takes entry 1. This relies on being called before thrown is
// raised. Without a list the type is random, or 0 when there are no types.
void MGBattingGame::ChoosePitchType() {
    const int32_t course = std::clamp(g_Batting.course, 0, kBattingCourseCount - 1);
    const int32_t n = resource.pitchLists.count[course];
    if (n > 0) {
        pitchType = resource.pitchLists.entries[course][thrown % n];
        return;
    }
    const int32_t types = resource.pitchTypes.count;
    pitchType = types > 0 ? (Random15() >> 1) % types : 0;
}

// Builds the path from the release point to a random point of the strike zone and creates the ball
// on it. Call it after ChoosePitchType, whose pitchType selects the row with break and speed.
MGBattingBall* MGBattingGame::LaunchPitch() {
    const MGBattingVec c = pitcher != nullptr ? pitcher->GetReleasePoint() : MGBattingVec{0, 1, 18.44f, 1};
    // The pitch ends at a point of the strike zone in front of the batter's box.
    const MGBattingPlacement& box = g_Batting.batterBox;
    // The globals keep the box as plain arrays, so the frame GetStrikeZonePoint expects is put
    // together again with w = 0 for the axes and 1 for the position.
    const MGBattingFrame boxFrame{{box.axes[0][0], box.axes[0][1], box.axes[0][2], 0},
                                  {box.axes[1][0], box.axes[1][1], box.axes[1][2], 0},
                                  {box.axes[2][0], box.axes[2][1], box.axes[2][2], 0},
                                  {box.origin[0], box.origin[1], box.origin[2], 1}};
    const float r1 = BattingFraction(), r2 = BattingFraction();
    const MGBattingVec e = GetStrikeZonePoint(boxFrame, r1, r2);
    // The heading of the pitch in the ground plane. It turns the sideways break so that it acts
    // across the line of flight, whichever way the cage faces.
    const float h = vqd::math_atan2(e.x - c.x, e.z - c.z);
    float sc[4];
    _mm_storeu_ps(sc, vqd::math_sincos_vec(h));
    const float sinH = sc[0], cosH = sc[1];
    const MGBattingPitchType& type = PitchTypeRow(resource.pitchTypes, pitchType);
    // A break value that is NaN or 1e30 and above counts as 0. The random part adds -0.5 to 0.5: a
    // break of 3 becomes 2.5 to 3.5, and about 1.67 to 2.33 after the factor 2/3.
    const float bx = (type.breakVec.x < 1e30f ? type.breakVec.x : 0.0f) + BattingFraction() - 0.5f;
    const float by = (type.breakVec.y < 1e30f ? type.breakVec.y : 0.0f) + BattingFraction() - 0.5f;
    const MGBattingVec accel = MGBattingVec{cosH * bx, by, -sinH * bx, 0.0f} * (2.0f / 3.0f);
    // A type without a usable speed is thrown at 120 km/h rather than taking no time or for ever.
    const float speed = type.speed > 1.0f && type.speed < 1e30f ? type.speed : 120.0f;
    // Depends on the speed alone and not on the real distance: 66.384 / 120 * 1.5 is about 0.83 s.
    const float duration = 66.384f / speed * 1.5f;
    MGBattingBallParams p;
    p.kind = kBallPitched;
    p.mode = kBallOnPath;
    p.flags = 1;
    p.owner = -1;
    if (g_Batting.course == kBattingKing) {
        p.swirlAmplitude = 1.5f;
        p.swirlAngle = 3.14159265f;
    }
    // Aim solves for the start velocity, so the break bends the way there but the ball still
    // arrives at e.
    BallFlightPath::Aim(p.path, c, e, duration, accel, 0.74f);
    // Only a pitcher that is not a character gets its release sound here.
    if (pitcher != nullptr && !pitcher->IsCharacter()) sound.PlayCue(kBattingCueRelease, c);
    return balls.Create(p);
}

// Settles the swing at the moment of the press: which ball is meant, whether the timing makes
// contact and which targets lie on the aim ray. The ball itself changes only later, in
// SendJudgedBall. Answers the next state, 16 with a judged ball and 18 for a whiff.
int32_t MGBattingGame::JudgeSwing() {
    MGBattingBall* candidate = FindSwingBall(balls);
    const float m = g_pActionManager != nullptr && g_pActionManager->m_gameSpeed > 1 ? float(g_pActionManager->m_gameSpeed) : 1.0f;
    const bool inContact = candidate != nullptr && SwingInContact(*candidate, m);
    MGBattingVec origin, direction;
    AimRay(&origin, &direction);
    // Only a swing out of contact has its ray passed through AimAssist; a swing in contact is
    // judged exactly along the aimed direction.
    if (!inContact) direction = field.AimAssist(origin, direction, 2.0f);
    field.JudgeSwing(hitList, origin, direction);
    judged = candidate;
    contact = inContact ? 1 : 0;
    ++swings;
    // A ball with more than 0.5 left on its path is still too far off, and the swing counts as a
    // whiff.
    if (candidate != nullptr && candidate->Remaining() > 0.5f) judged = nullptr;
    static const int32_t kSwingMotions[3] = {3703, 3705, 3907};
    if (batter != nullptr) {
        if (judged != nullptr) {
            // The motion's speed curve is chosen from the time the ball has left, and
            // timeToContact tells state 17 how long to wait before the ball is sent off.
            const MGBattingSwingRate rate = SwingRateFor(judged->Remaining());
            auto* curve = new (std::nothrow) MGBattingHuman::MotSpdAcc(rate.start, rate.accel);
            batter->PlayMotionNow(kSwingMotions[stance % 3], kBattingNoSituation, curve);
            batter->timeToContact = rate.stepsToContact;
        } else {
            batter->PlayMotionNow(kSwingMotions[stance % 3]);
        }
        sound.PlayCue(kBattingCueSwing, batter->GetPosition());
        if (contact != 0 && judged != nullptr) batter->PlayVoiceCue(8);
    }
    panels.swingHint = false;
    contactsInRow = contact != 0 ? contactsInRow + 1 : 0;
    whiffsInRow = judged != nullptr ? 0 : whiffsInRow + 1;
    // Counted now, while the targets are still standing; the ball reaches them only later.
    targetsHit = static_cast<int32_t>(hitList.CountStandingHits());
    targetRun = targetsHit != 0 ? targetRun + 1 : 0;
    // Counts swings that hit at least one target, not the targets. A negative value switches the
    // counting off, and state 5 sets it to 0.
    if (targetsHit != 0 && hitCount >= 0) ++hitCount;
    return judged != nullptr ? 16 : 18;
}

// Reuses the pitched ball's record for the flight to the hit point. It runs once the swing motion
// has reached its contact moment and uses the hit list and contact result JudgeSwing left.
void MGBattingGame::SendJudgedBall() {
    MGBattingBall* ball = judged;
    if (ball == nullptr) return;
    const bool freeCourse = g_Batting.course >= kBattingKing;
    // On the courses from kBattingKing up contact alone counts as a hit for the sound; the others
    // need a target as well.
    const bool missed = freeCourse ? contact == 0 : (contact == 0 || targetsHit == 0);
    sound.PlayCue(missed ? kBattingCuePass : kBattingCueHit, ball->position);
    if (contact != 0 || targetsHit >= 2) slowMotion.Push(30.0f, 0.1f);
    RequestPadVibration(contact != 0 ? 7 : 0, 2, 1, 0, 0);
    // Only noted here. The trophy is unlocked in state 25, 27 or 29, after the struck ball has
    // finished its flight.
    if (targetsHit >= 2) trophyPending = 1;
    const MGBattingVec c = ball->position;
    const MGBattingVec d = aimFromPanel != 0 ? aimPoint : hitList.finalPoint;
    MGBattingVec back = c - d;
    const float backLength = Length3(back);
    const MGBattingVec forward = backLength > 1.1920929e-7f ? back * (-1.0f / backLength) : MGBattingVec{0, 0, -1, 0};
    if (contact != 0) PlayBattingParticle(112410002u, c, forward);
    else if (targetsHit != 0) PlayBattingParticle(112410003u, c, forward);
    // The flight ends 0.2 short of the hit point, measured back toward the ball: over a distance
    // of 10 that is 2% of the way. When ball and hit point coincide there is no direction to step
    // back along, and the point itself is used.
    const MGBattingVec l = backLength > 1.1920929e-7f ? d + back * (0.2f / backLength) : d;
    const MGBattingVec travel = l - c;
    // Only the ground distance sets the time: 12 units take 0.5, or 1.0 without contact.
    float duration = std::sqrt(travel.x * travel.x + travel.z * travel.z) / 24.0f;
    if (contact == 0) duration *= 2.0f;
    // A purely vertical or empty travel would give a time of 0, for which Aim would divide by d^0
    // - 1 = 0.
    if (!(duration > 0.0f)) duration = 1.0f / 30.0f;
    MGBattingVec r{BattingFraction() - 0.5f, BattingFraction() - 0.5f, BattingFraction() - 0.5f, 0.0f};
    const float travelSq = Dot3(travel, travel);
    // Removes the part of the random vector that lies along the travel, so the curve only bends
    // the flight sideways and does not push or brake the ball along its line.
    if (std::sqrt(travelSq) > 1.1920929e-7f) r = r - travel * (Dot3(r, travel) / travelSq);
    // Each random component is at most 0.5 either way, so contact adds up to 19.6 per axis before
    // the projection and a swing without contact up to 4.9. Aim makes up for the curve, and the
    // ball still ends at l.
    const MGBattingVec accel = r * (contact != 0 ? -39.2f : -9.8f) + MGBattingVec{0.0f, -9.8f, 0.0f, 0.0f};
    BallFlightPath::Aim(ball->path, c, l, duration, accel, 0.74f);
    ball->kind = kBallStruck;
    ball->mode = kBallOnPath;
    // The new path is timed from its own start, so the time spent on the pitch must not carry
    // over.
    ball->t = 0.0f;
    ball->owner = 0;
    ball->swirlAmplitude = 0.0f;
    // The hit list may hold more entries than the ball's notify array, so the count is cut to the
    // array's capacity.
    ball->notifyCount = std::min(hitList.count, kBallNotifyCapacity);
    for (int32_t i = 0; i < ball->notifyCount; ++i) ball->notify[i] = hitList.entries[i].target;
    const bool sideView = hitList.CountBonusHits() != 0 || hitList.count >= 2;
    if (MGBattingCamBallTrace* camera = MGBattingCamBallTrace::Open(sideView ? 1 : 0, ball)) SwitchEventCamera(camera);
    // In the ranking game contact is worth one point, whether or not a target was hit. The points
    // are added first so that the panel shows the new total.
    if (g_Batting.course == kBattingRanking && contact != 0) {
        AddPoints(1, 1);
        panels.SetRankingText(score.points);
        sound.QueuePanelJingle(false);
    }
    // IsCharacter is the condition that makes the cast to the human pitcher valid.
    if (contact != 0 && pitcher != nullptr && pitcher->IsCharacter())
        PlayPitcherContactReaction(*static_cast<MGBattingPitcherHuman*>(pitcher)->character);
}

// Keeps the higher of the stored best and this score, and sets the course's cleared bit at the top
// threshold; the bit is never taken back here. Course 2 uses the word 8 bytes into the best scores
// and bit value 4. Other courses store nothing.
void MGBattingGame::StoreRecords() {
    const int32_t course = g_Batting.course;
    if (course < 0 || course > kBattingUltraHard) return;
    const uint32_t best = BattingReadWord(kBattingBestOffset + 4u * static_cast<uint32_t>(course));
    const uint32_t points = static_cast<uint32_t>(std::max(score.points, 0));
    BattingWriteWord(kBattingBestOffset + 4u * static_cast<uint32_t>(course), std::max(best, points));
    if (score.points >= TopThreshold(resource.Tables(), course))
        BattingWriteWord(kBattingClearedOffset, BattingReadWord(kBattingClearedOffset) | (1u << course));
}

void MGBattingGame::SetChallengeFlagsAtEnd() {
    // Challenge 1365 needs at least 10 swings that hit a target, while 1366 and 1392 need 2600 and
    // 4000 points.
    const bool won = (BattingFlag(1365) && hitCount > 9) || (BattingFlag(1366) && score.points >= 2600) ||
                     (BattingFlag(1392) && score.points >= 4000);
    if (won) {
        CScenarioState::SetNamedFlag(1393, 1);
        CScenarioState::SetNamedFlag(1394, 0);
    }
    if ((flags & kBattingFlagKingWon) != 0 && BattingFlag(1342)) {
        CScenarioState::SetNamedFlag(1343, 1);
        CScenarioState::SetNamedFlag(1344, 0);
    }
}

// False when the item's list has no empty slot or the item cannot be added; state 42 then goes to
// 44, which hands the prize over through ChangeItemCount.
bool MGBattingGame::StorePrize(int32_t n) {
    const uint16_t item = static_cast<uint16_t>(prizes.entries[n].item);
    const int32_t list = ItemHasAttr16(item) != 0 ? 3 : 0;
    const int32_t slot = FindEmptyInventorySlot(list);
    return slot >= 0 && AddInventoryItem(list, slot, item, 0, 0, 1, 4) != nullptr;
}

// States 1-5 load, 6-9 open the game, 10-15 pitch, 16-32 settle the swing, 33-37 show the pin-up,
// and 38-49 give the result, prizes and fade. A state that answers false is run again from its top
// in the next frame, so whatever stands before a waiting point must bear repeating or be guarded
// by a flag.
bool MGBattingGame::RunState() {
    const int32_t course = g_Batting.course;
    switch (state) {
        case 0: return false;
        case 1:
            if (pad == nullptr) pad = MGBattingPad::Create();
            if (pad == nullptr) return false;
            return Go(2);
        case 2: {
            // With the game's own camera the shadow map runs in mode 0 (no screen-shadow filtering, no second
            // layer for near humans) and its second switch is off for the whole game; the destructor turns both
            // on again.
            if (g_Batting.cameraMode == 1) {
                CShadowMap::SetMode(0);
                CShadowMap::SetAuxFlag(0);
            }
            uint32_t loader = BattingLoaderFlags(course) | BattingProtagonistFlag();
            // Flag 14 is also what PlaceCheeringHumans asks for, so the bit is added exactly when
            // such a human may be placed.
            if (BattingFlag(14)) loader |= 8u;
            if (g_Batting.humanPitcher) loader |= 256u;
            if (!resource.Load(loader)) return false;
            // Flag 614 is used up here, so the pause flags are set once and not again by a later
            // game.
            if (BattingFlag(614)) {
                CScenarioState::SetNamedFlag(614, 0);
                SetActionPauseFlags(GetActionById(269), 6);  // the batting centre action
            }
            return Go(3);
        }
        case 3: {
            const CCCC* talk = GetCCCC();
            // Waits while a talk object exists that is neither built nor ready; without one there
            // is nothing to wait for.
            if (talk != nullptr && talk->state != kCCCCStateBuilt && talk->state != kCCCCStateReady) return false;
            if (!resource.Poll()) return false;
            return Go(4);
        }
        case 4:
            if (course == kBattingUltraHard) {
                // Only a ring with a negative count is ordered, so frames that come back here to
                // wait for a picture request keep the order they have.
                if (ring.count < 0) PinupOrder(ring, resource.Tables(), static_cast<int32_t>(g_Batting.gamesStarted));
                // The next picture is requested along with the current one, so it can be at hand
                // when state 37 moves the ring on.
                if (ring.count > 0 && (!resource.RequestPicture(ring.Current()) || !resource.RequestPicture(ring.Next())))
                    return false;
                // The card reveals the current pin-up's picture.
                if (ring.count > 0) field.pictureIndex = ring.Current();
            }
            return Go(5);
        case 5:
            if (!resource.ArePicturesLoaded()) return false;
            if (pitcher == nullptr) {
                // The cast gives both branches of the conditional the common base type.
                pitcher = g_Batting.humanPitcher ? static_cast<MGBattingPitcher*>(MGBattingPitcherHuman::Create(g_Batting.machine))
                                                 : MGBattingPitcherMovie::Create(g_Batting.machine);
                if (pitcher == nullptr) return false;
            }
            // Away from the batting stage there is no cage: no targets are shown or set up.
            if (!resource.HasStage()) g_Batting.showTargets = false;
            // Has to follow the loading states, because the prop set keeps mesh pointers taken
            // from resource.
            if (propSet == nullptr) CreatePropSet();
            PlaceCheeringHumans();
            sound.PlayAmbience();
            SetTalkMinigameFlag(1);
            flags |= kBattingFlagRunning;
            hitCount = 0;
            return Go(6);
        // Any failure below repeats the whole state in the next frame, which is why the old batter
        // and the old rule are deleted before new ones are made.
        case 6: {
            panels.ShowThrown(g_Batting.balls_per_game);
            panels.getPointInfoShown = true;
            delete batter;
            MGBattingHumanDesc desc;
            FillBatterDesc(desc);
            // The batter stands 0.8 along the box's X beside the plate, facing along the box's own axes.
            const MGBattingPlacement& box = g_Batting.batterBox;
            for (int32_t a = 0; a < 3; ++a)
                for (int32_t c = 0; c < 4; ++c) desc.transform[a][c] = box.axes[a][c];
            for (int32_t c = 0; c < 3; ++c) desc.transform[3][c] = box.origin[c] + 0.8f * box.axes[0][c];
            desc.transform[3][3] = 1.0f;
            batter = humans.AddBatter(desc);
            if (batter == nullptr) return false;
            if (targeting == nullptr) {
                targeting = MGBattingCamTargeting::Create();
                MGSwitchToCamera(targeting);
            }
            delete rule;
            rule = MGBattingRule::Create(course);
            if (rule == nullptr) return false;
            rule->Start();
            thrown = swings = 0;
            score.points = 0;
            panels.ShowPoints(0, 1);
            // Its parity picks the opening motion in state 7, so successive games alternate
            // between the two.
            ++g_Batting.gamesStarted;
            return Go(7);
        }
        case 7:
            // One bit per course marks it as played, already at the start of the game and not only
            // at its end.
            if (course <= kBattingUltraHard) BattingWriteWord(kBattingPlayedOffset, BattingReadWord(kBattingPlayedOffset) | (1u << course));
            contactsInRow = whiffsInRow = hitsInRow = missesInRow = 0;
            batter->PlayMotionNow((g_Batting.gamesStarted & 1u) != 0 ? 2226 : 2224);
            ShowHumanCamera(batter, 0, 1, 1, 0.3f, 0.2f);
            sound.PlayCue(kBattingCueStart, batter->GetPosition());
            timer = 60.0f;
            voiced = false;
            return Go(8);
        case 8:
            // The line is spoken when the timer runs out, or at the end of the motion if that
            // comes first. voiced keeps it to a single time.
            if (Countdown() && !voiced) {
                batter->PlayVoiceCue(3);
                voiced = true;
            }
            if (!batter->IsMotionDone()) return false;
            if (!voiced) batter->PlayVoiceCue(3);
            SwitchEventCamera(nullptr);
            if (targeting != nullptr) targeting->ResetToBooth(0);
            return Go(9);
        case 9: return Go(10);  // no course has a pre-game talk
        case 10:
            if (course == kBattingRanking) {
                panels.ShowRanking();
                panels.SetRankingText(score.points);
            } else {
                panels.ShowThrown(g_Batting.balls_per_game);
                panels.ShowBallsLeft(g_Batting.balls_per_game - thrown);
            }
            return Go(11);
        case 11:
            if (g_Batting.humanPitcher) {
                // Ends the frame on purpose: PerFrame sends camera mode 0 before state 12 starts
                // in the next Update, where the mode goes back to 1.
                flags |= kBattingFlagCameraMode0;
                requested = 12;
                return false;
            }
            return Go(12);
        case 12:
            // The flag means that a wind-up is already under way. After contact in the ranking
            // game state 16 has started it, and a second StartPitch is skipped.
            if ((flags & kBattingFlagWindUp) == 0) {
                if (pitcher == nullptr || !pitcher->StartPitch()) return false;
                flags |= kBattingFlagWindUp;
            }
            if (BattingCameraShown(targeting)) targeting->ResetToBooth(0);
            counter = 0;
            if (pitcher != nullptr && pitcher->IsCharacter()) {
                counter = 130;
                ShowHumanCamera(static_cast<MGBattingPitcherHuman*>(pitcher)->character, 2, 1, 4, 0.1f, 0.4f);
            }
            batter->PlayMotionNow(2225);
            rule->OnNewPitch();
            // The flag blocks the bonus camera on the pitch after one that had it, so a bonus
            // target that stays up is shown on every second pitch. This camera replaces the
            // pitcher's shot opened just above.
            if (MGBattingTarget* bonus = field.FindStandingBonus(); bonus != nullptr && (flags & kBattingFlagTargetCamera) == 0) {
                flags |= kBattingFlagTargetCamera;
                counter = 130;
                MGBattingCamFrame booth;
                const MGBattingVec start = BattingCamScene().Booth(0, &booth) ? booth.position : batter->GetPosition();
                if (MGBattingCamTarget* camera = MGBattingCamTarget::Open(bonus, start)) SwitchEventCamera(camera);
            } else {
                flags &= ~kBattingFlagTargetCamera;
            }
            ChoosePitchType();
            if (cheerCount > 0 && pitcher != nullptr) {
                // One random point on the line from the release to the batter, shared by all
                // cheering humans for this pitch.
                const float r = BattingFraction();
                const MGBattingVec release = pitcher->GetReleasePoint();
                const MGBattingVec look = release + (batter->GetPosition() - release) * r;
                for (int32_t i = 0; i < cheerCount; ++i) cheer[i]->SetLookTarget(look);
            }
            // The ranking game has no fixed number of pitches, so its loose balls are limited to
            // the newest 20.
            if (course == kBattingRanking) balls.KeepNewest(kBallLoose, 20);
            return Go(13);
        case 13:
            // The camera skip counts frames, whatever the step: the event camera ends when the count runs
            // down, or early on a push of the stick once the shot has had its first moments.
            if (BattingCameraShown(eventCamera) && counter != 0) {
                --counter;
                if (counter <= 1) {
                    // Starting from 130, the camera ends by itself after 129 frames, and the stick
                    // can end it from the 15th frame on, when the count has reached 115.
                    SwitchEventCamera(nullptr);
                    counter = 0;
                } else if (counter <= 115 && pad != nullptr && pad->StickDeflected()) {
                    SwitchEventCamera(nullptr);
                    counter = 0;
                }
            }
            if (pitcher == nullptr || !pitcher->IsReleased()) return false;
            pitcher->AfterRelease();
            // Cleared at the release so that state 12 starts a fresh wind-up for the next pitch.
            flags &= ~kBattingFlagWindUp;
            LaunchPitch();
            // The pitch-information panel tells the pitch just thrown: its type and a speed of its range.
            panels.ShowPitchInfo(pitchType);
            // Raised only after ChoosePitchType has used it as the index of this pitch.
            ++thrown;
            if (course != kBattingRanking) panels.ShowBallsLeft(g_Batting.balls_per_game - thrown);
            return Go(14);
        case 14:
            // An event camera that is still up at the release is exchanged for one that follows
            // the pitched ball.
            if (BattingCameraShown(eventCamera)) {
                if (MGBattingBall* pitched = balls.FindNewest(kBallPitched))
                    if (MGBattingCamBallTrace* camera = MGBattingCamBallTrace::Open(0, pitched)) SwitchEventCamera(camera);
            }
            readyPlayed = 0;
            panels.swingHint = true;
            // One draw for the whole pitch, so the motions belong together: stance 1 gives 3704
            // for getting ready and 3705 for the swing, early or late.
            stance = Random15() % 3;
            return Go(15);
        case 15: {
            // No pitched ball is left and no swing was made. State 20 still allows a late one.
            if (balls.Count(kBallPitched) == 0) {
                panels.swingHint = false;
                return Go(20);
            }
            if (readyPlayed == 0) {
                // The ready motion starts once, when the nearest pitched ball has 0.5 or less to
                // go.
                float nearest = 1e30f;
                for (MGBattingBall* b = balls.FindFirst(kBallPitched); b != nullptr; b = balls.FindNext(kBallPitched, b))
                    nearest = std::min(nearest, b->Remaining());
                if (nearest <= 0.5f) {
                    static const int32_t kReady[3] = {3702, 3704, 3906};
                    batter->PlayMotionNow(kReady[stance % 3]);
                    readyPlayed = 1;
                }
            }
            if (!Decide()) return false;
            // JudgeSwing answers the state to go to.
            return Go(JudgeSwing());
        }
        case 16:
            if (targetsHit != 0) {
                // From the second target swing in a row on the shot changes, with placement 3 for
                // even runs and 1 for odd ones.
                if (targetRun >= 2) ShowHumanCamera(batter, 0, 1, (targetRun & 1) == 0 ? 3 : 1, 0.1f, 0.4f);
                else ShowHumanCamera(batter, 0, 0, 0, 0.05f, 0.1f);
            }
            // Remembered until state 41, where any billboard hit of the game adds one prize.
            if (hitList.CountHitsOfClass(kTargetBillboard) != 0) flags |= kBattingFlagBillboard;
            // The next wind-up starts while this hit is still playing; state 12 sees the flag and
            // does not start another.
            if (course == kBattingRanking && contact != 0) flags |= kBattingFlagWindUp, pitcher->StartPitch();
            if (course == kBattingKing && contact != 0) flags |= kBattingFlagKingWon;
            return Go(17);
        case 17:
            // Holds the ball back until the bat gets there; JudgeSwing set the time.
            if (batter->timeToContact > 0.0f) return false;
            SendJudgedBall();
            if (course == kBattingKing) return Go(contact != 0 ? 24 : 22);
            if (course == kBattingRanking) {
                // The ranking game goes straight on after a hit: the hit is what keeps it running.
                if (contact != 0) flags |= kBattingFlagLastHit;
                // A ranking hit skips the cheering and waiting states and goes to 32, and from
                // there to the next pitch.
                return Go(contact != 0 ? 32 : 22);
            }
            return Go(targetsHit != 0 ? 24 : 22);
        case 18:
            // A single whiff passes quickly. The second in a row, or one after the last pitch,
            // gets a longer wait and a shot of the batter.
            if (!IsGameOver() && whiffsInRow < 2) {
                timer = 15.0f;
            } else {
                timer = 30.0f;
                ShowHumanCamera(batter, 0, 1, 1, 0.1f, 0.4f);
            }
            return Go(19);
        case 19:
            if (!Countdown() && !batter->IsMotionDone()) return false;
            SwitchEventCamera(nullptr);
            return Go(22);
        case 20:
            timer = 2.0f;
            return Go(21);
        case 21:
            // A press within this short time after the ball has gone still plays a swing and
            // counts as a whiff, but it does not pass through JudgeSwing, so swings and the hit
            // list stay as they were.
            if (Decide()) {
                static const int32_t kLate[3] = {3703, 3705, 3907};
                batter->PlayMotionNow(kLate[stance % 3]);
                sound.PlayCue(kBattingCueSwing, batter->GetPosition());
                ++whiffsInRow;
                return Go(18);
            }
            if (!Countdown()) return false;
            return Go(22);
        case 22:
            batter->PlayMotionNow(2225);
            // Without this flag the ranking game is over, and state 31 sends it to the end.
            flags &= ~kBattingFlagLastHit;
            return Go(23);
        case 23:
            // A ball can be in flight even on a miss, since contact without a target also comes
            // this way.
            if (StruckBallFlying()) return false;
            batter->PlayVoiceCue(5);
            ++missesInRow;
            hitsInRow = 0;
            if (CheerAfterWhiffs(missesInRow)) flags |= kBattingFlagCheer;
            return Go(30);
        case 24:
            // The board replays its hit movie for this hit whenever its movies are on.
            if ((field.flags & kBattingFieldMoviesOn) != 0) field.flags |= kBattingFieldMoviePending;
            flags |= kBattingFlagLastHit;
            timer = 0.0f;
            return Go(25);
        case 25:
            // The bonus target goes before the clearing swing when one swing has both. Each waits
            // for the last stretch of the flight; otherwise the state stays until the ball has
            // stopped flying.
            if (hitList.CountBonusHits() != 0 && JudgedNearEnd()) return Go(26);
            if (rule->IsClearingSwing(static_cast<int32_t>(hitList.CountHitsOfClass(kTargetMain))) && JudgedNearEnd()) return Go(28);
            if (StruckBallFlying()) return false;
            if (hitList.CountHitsOfClass(kTargetMain) + hitList.CountHitsOfClass(kTargetBonus) != 0) batter->PlayVoiceCue(4);
            ++hitsInRow;
            missesInRow = 0;
            if (CheerAfterStruckBall()) flags |= kBattingFlagCheer;
            if (trophyPending != 0) {
                UnlockTrophy(36);
                trophyPending = 0;
            }
            return Go(30);
        case 26:
        case 28:
            slowMotion.Push(30.0f, 0.1f);
            // The clearing swing's ball is watched only half the time.
            if (judged != nullptr && (state == 26 || (Random15() & 1) != 0))
                if (MGBattingCamBallTrace* camera = MGBattingCamBallTrace::Open(2, judged)) SwitchEventCamera(camera);
            // Leads from 26 to 27 or from 28 to 29, so each pair shares its code and differs only
            // in the shown target and the reaction.
            return Go(state + 1);
        case 27:
        case 29:
            if (StruckBallFlying()) return false;
            if (MGBattingTarget* shown = state == 27 ? hitList.FindBonusHit() : FirstHitOfClass(hitList, kTargetMain))
                if (MGBattingCamTargetHit* camera = MGBattingCamTargetHit::Open(shown)) SwitchEventCamera(camera);
            batter->PlayVoiceCue(4);
            ++hitsInRow;
            missesInRow = 0;
            if (state == 27 && CheerReaction(2, true)) flags |= kBattingFlagCheer;
            if (state == 29) field.StartShine();
            if (trophyPending != 0) {
                UnlockTrophy(36);
                trophyPending = 0;
            }
            return Go(30);
        case 30:
            // A cheering shot stays longer, and the flag is used up with it. A press in state 31
            // cuts the wait short.
            timer = (flags & kBattingFlagCheer) != 0 ? 45.0f : 30.0f;
            flags &= ~kBattingFlagCheer;
            if (IsGameOver()) sound.PlayCue(kBattingCueLastBall, batter->GetPosition());
            return Go(31);
        case 31:
            if (!Countdown() && !Decide()) return false;
            if (course == kBattingRanking && (flags & kBattingFlagLastHit) == 0) return Go(38);
            return Go(rule->IsCourseCleared() ? 33 : 32);
        case 32:
            // Also reached after the pin-up states, so a card cleared with the last ball leads to
            // the end and not to another pitch.
            if (IsGameOver()) return Go(38);
            SwitchEventCamera(nullptr);
            return Go(11);
        case 33:
            panels.HideThrown();
            panels.HidePitchInfo();
            counter = 0;
            return Go(34);
        case 34:
            // States 34 and 35 take turns over the pin-up's areas: with three of them counter goes
            // through 0, 1 and 2, and at 3 the whole picture follows. A press in state 35 skips
            // the remaining areas.
            if (counter >= PinupAreaCount(resource.Tables(), ring.Current())) return Go(36);
            {
                MGBattingPinupArea area{};
                PinupArea(area, resource.Tables(), ring.Current(), counter);
                const MGBattingVec centre = field.BoardPoint(area.centre.x, area.centre.y);
                if (MGBattingCamPinupAttraction* camera = MGBattingCamPinupAttraction::Open(centre, area.radius))
                    SwitchEventCamera(camera);
            }
            sound.PlayCue(kBattingCuePinup, {});
            timer = 30.0f;
            return Go(35);
        case 35:
            if (Decide()) return Go(36);
            if (!Countdown()) return false;
            ++counter;
            return Go(34);
        case 36:
            if (MGBattingCamPinup* camera = MGBattingCamPinup::Open()) SwitchEventCamera(camera);
            sound.PlayCue(kBattingCuePinup, {});
            timer = 150.0f;
            ringAdvanced = false;
            return Go(37);
        case 37:
            // The state repeats while it waits for pictures; without ringAdvanced each repeat
            // would release another picture and move the ring on again.
            if (!ringAdvanced) {
                if (!Countdown() && !Decide()) return false;
                panels.ShowThrown(g_Batting.balls_per_game);
                panels.ShowBallsLeft(g_Batting.balls_per_game - thrown);
                // Has to come before Advance, after which Current no longer names the picture that
                // was shown.
                resource.ReleasePicture(ring.Current());
                ring.Advance();
                // The card now hides the next pin-up.
                if (ring.count > 0) field.pictureIndex = ring.Current();
                ringAdvanced = true;
            }
            if (ring.count > 0 && (!resource.RequestPicture(ring.Current()) || !resource.RequestPicture(ring.Next())))
                return false;
            return Go(32);
        case 38: {
            if (!panels.IsThrownIdle()) return false;
            BattingDropCamera(targeting);
            targeting = nullptr;
            bool won;
            if (course == kBattingKing) won = (flags & kBattingFlagKingWon) != 0;
            else if (course == kBattingRanking) won = g_pSaveData != nullptr &&
                     static_cast<int64_t>(score.points) > static_cast<int64_t>(GetRankingA(g_pSaveData->Section(42), kBattingRankingRecord));
            else won = score.points >= kBattingClearPoints[course];
            batter->PlayMotionNow(won ? 2227 : 2228);
            batter->PlayVoiceCue(won ? 6 : 7);
            if (!won && pitcher != nullptr && pitcher->IsCharacter())
                PlayPitcherWinSequence(*static_cast<MGBattingPitcherHuman*>(pitcher)->character);
            for (int32_t i = 0; i < cheerCount; ++i) {
                cheer[i]->SetLookTarget(batter->GetPosition());
                cheer[i]->React(4);
            }
            if (pitcher != nullptr && pitcher->IsCharacter())
                ShowHumanCamera(static_cast<MGBattingPitcherHuman*>(pitcher)->character, 1, 1, 5, 0.1f, 0.4f);
            else
                ShowHumanCamera(batter, 1, 1, 2, 0.3f, 0.2f);
            panels.HideThrown();
            timer = 30.0f;
            SetChallengeFlagsAtEnd();
            return Go(39);
        }
        case 39: {
            if (!Countdown()) return false;
            const bool newRecord = course >= 0 && course <= kBattingUltraHard &&
                                   static_cast<uint32_t>(std::max(score.points, 0)) >
                                       BattingReadWord(kBattingBestOffset + 4u * static_cast<uint32_t>(course));
            const int32_t rank = std::min(RankForScore(resource.Tables(), course, score.points), 4);
            // When no result can be opened the game goes straight to the prizes.
            return Go(panels.OpenResult(course, score.points, newRecord, rank) ? 40 : 41);
        }
        case 40:
            if (!Decide()) return false;
            if (panels.NextResultPage()) return false;
            return Go(41);
        case 41:
            // Collects the prizes of the course, the billboard and the pin-ups in one list; states
            // 42 to 46 then hand them out one at a time with counter as the index.
            prizes = {};
            AddCoursePrizes(prizes, resource.Tables(), course, score.points);
            if (prizes.count != 0 && course == kBattingHard) CScenarioState::SetNamedFlag(554, 1);
            if ((flags & kBattingFlagBillboard) != 0) AddPrize(prizes, RandomBillboardItem(resource.Tables()), 1);
            if (ring.count > 0) AddPinupPrizes(ring.done, ring, prizes, resource.Tables());
            if (prizes.count == 0) return Go(47);
            counter = 0;
            if (MGBattingCamBillboard* camera = MGBattingCamBillboard::Open()) SwitchEventCamera(camera);
            return Go(42);
        case 42:
            if (counter >= static_cast<int32_t>(prizes.count)) {
                CloseItemWindow();
                return Go(47);
            }
            OpenItemWindow(counter);
            return Go(StorePrize(counter) ? 43 : 44);
        case 43:
            if (!ItemWindowReady() || !Decide()) return false;
            return Go(46);
        case 44:
            if (!ItemWindowReady() || !Decide()) return false;
            // The item window is closed first, and state 45 then waits until the talk object has
            // no popup open.
            CloseItemWindow();
            ChangeItemCount(static_cast<uint16_t>(prizes.entries[counter].item), 1, 0, 0, 0);
            return Go(45);
        case 45: {
            const CCCC* talk = GetCCCC();
            if (talk != nullptr && talk->CountOpenPopups() != 0) return false;
            // The window is already closed on this way, so after the last prize state 42 need not
            // be visited again.
            return Go(counter + 1 >= static_cast<int32_t>(prizes.count) ? 47 : 46);
        }
        case 46:
            ++counter;
            return Go(42);
        case 47:
            if (!batter->IsMotionDone()) return false;
            panels.HideRanking();
            return Go(48);
        case 48:
            StoreRecords();
            // The whole-screen fade of the mission, black and drawn over the game's own screens.
            CMissionCommand(GetCurrentMission()).FadeScreen(1, 120.0f, 0, 0);
            return Go(49);
        case 49: {
            if (!ScreenFadeIsDone()) return false;
            if (g_pActionManager != nullptr) g_pActionManager->m_returnFlags[0] = g_pActionManager->m_returnFlags[1] = 1;
            CScenarioState* live = CScenarioState::Get();
            const uint32_t notify = live != nullptr ? live->notifyEnabled : 0;
            // Notification is switched off around the counter change and then set back to the
            // value it had, not simply to on.
            if (live != nullptr) live->notifyEnabled = 0;
            CScenarioState::AddNamedCounter(16, 1);
            if (live != nullptr) live->notifyEnabled = notify;
            return Go(0);
        }
        default: return false;
    }
}

// A single missing mesh leaves a null entry that DrawPropSet skips; with all three missing no set
// is made. The meshes are borrowed, and the set does not free them.
void MGBattingGame::CreatePropSet() {
    IStagePartMesh* meshes[3] = {resource.StageMesh(106), resource.StageMesh(107), resource.StageMesh(108)};
    if (meshes[0] == nullptr && meshes[1] == nullptr && meshes[2] == nullptr) return;
    propSet = new (std::nothrow) MGBattingPropSet();
    if (propSet == nullptr) return;
    for (int32_t i = 0; i < 3; ++i) {
        propSet->mesh[i] = meshes[i];
        for (int32_t c = 0; c < 3; ++c) propSet->position[i][c] = kBattingPropPlaces[i][c];
        propSet->position[i][3] = 1.0f;
    }
}

// Pass 1 only reports caster bounds and pass 3 draws into the shadow map, both without the camera
// test, because a prop behind the camera can still throw a shadow into view. Other passes draw
// lit.
void MGBattingGame::DrawPropSet(int32_t pass) {
    if (propSet == nullptr) return;
    for (int32_t i = 0; i < 3; ++i) {
        IStagePartMesh* mesh = propSet->mesh[i];
        if (mesh == nullptr) continue;
        const float* p = propSet->position[i];
        const float world[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, p[0], p[1], p[2], 1};
        if (pass == 1) {
            // The props stand unturned: their box is the mesh's own, moved to their place.
            float centre[4], half[4];
            mesh->GetBoundingBox(centre, half);
            const float c[4] = {centre[0] + p[0], centre[1] + p[1], centre[2] + p[2], 0.0f};
            CShadowMap::AddCasterBounds(c, half, 1);
            continue;
        }
        if (pass == 3) {
            // The shadow pass draws every part from the light.
            BattingDrawMeshParts(mesh, world, 0xFFFFu);
            continue;
        }
        // A prop behind the camera is not drawn at all.
        if (!BattingInFrontOfCamera(p)) continue;
        BattingDrawLitMesh(mesh, world, p, pass == 4);
    }
}

void MGBattingGame::PlaceCheeringHumans() {
    // Needs a spot on this stage and flag 14, under which state 2 asked for the loader bit 8.
    if (g_Batting.cheerSpotCount <= 0 || !BattingFlag(14)) return;
    if (g_pActionManager == nullptr || g_pActionManager->m_cheerSwitch == 0) return;
    MGBattingHumanDesc desc;
    FillCheerTamselDesc(desc);
    const MGBattingPlacement& spot = g_Batting.cheerSpot;
    for (int32_t a = 0; a < 3; ++a)
        for (int32_t c = 0; c < 4; ++c) desc.transform[a][c] = spot.axes[a][c];
    for (int32_t c = 0; c < 3; ++c) desc.transform[3][c] = spot.origin[c];
    desc.transform[3][3] = 1.0f;
    // Raised before use, so each cheering human gets a new number even across games.
    desc.extra = ++g_Batting.cheerId;
    MGBattingHumanCheerTamsel* girl = humans.AddCheerTamsel(desc);
    if (girl == nullptr) return;
    if (cheerCount >= kBattingMaxCheering) {
        delete girl;
        return;
    }
    cheer[cheerCount++] = girl;
}

void MGBattingGame::DestroyCheeringHumans() {
    // Goes over the whole array and not just cheerCount; deleting a null entry does nothing.
    for (int32_t i = 0; i < kBattingMaxCheering; ++i) {
        delete cheer[i];
        cheer[i] = nullptr;
    }
    cheerCount = 0;
}

// False when nobody is there to cheer, so the caller leaves the cheer flag unset and state 30
// keeps its shorter wait.
bool MGBattingGame::CheerReaction(int32_t level, bool forHit) {
    if (cheerCount <= 0 || batter == nullptr) return false;
    for (int32_t i = 0; i < cheerCount; ++i) {
        MGBattingVec look = batter->GetPosition();
        if (forHit) {
            // Raised once per human, so neighbours alternate between looking at the judged ball
            // and at the batter.
            ++randomValue;
            if ((randomValue & 1) == 0 && judged != nullptr) look = judged->position;
            cheer[i]->Cheer(level);
        } else {
            cheer[i]->React(level);
        }
        cheer[i]->SetLookTarget(look);
    }
    // The early return above guarantees a cheerCount above 0 for the remainder.
    cheerCameraTarget = Random15() % cheerCount;
    const MGBattingVec reference = batter->GetPosition();
    ShowHumanCamera(cheer[cheerCameraTarget], forHit ? 3 : 1, 1, 6, 0.3f, 0.2f, &reference);
    ++cheerReactions;
    return true;
}

// During the game each third miss in a row gets a reaction whose level grows: 3 misses give level
// 1 and 6 give level 2. Once the game is over any run counts, with its length as the level.
bool MGBattingGame::CheerAfterWhiffs(int32_t run) {
    if (cheerCount <= 0) return false;
    if (IsGameOver()) return CheerReaction(run, false);
    if (run <= 0 || run % 3 != 0) return false;
    return CheerReaction(run / 3, false);
}

// Two or more targets are cheered only if the pending points beat the largest cheered so far. A
// lesser hit is cheered only when the game is over.
bool MGBattingGame::CheerAfterStruckBall() {
    if (cheerCount <= 0) return false;
    if (targetsHit >= 2) {
        if (score.pending <= largestPending) return false;
        largestPending = score.pending;
        return CheerReaction(1, true);
    }
    return IsGameOver() && CheerReaction(1, true);
}

void MGBattingGame::OpenItemWindow(int32_t n) {
    // Uses the window that is already open for the next prize and creates one only when there is
    // none. If that fails, ItemWindowReady answers true and the prizes go on without a window.
    auto* window = dynamic_cast<CActionItemGetWindow*>(GetActionById(kItemGetWindowActionId));
    if (window == nullptr) window = dynamic_cast<CActionItemGetWindow*>(CreateAction(kItemGetWindowActionId, nullptr));
    if (window == nullptr) return;
    window->Open(static_cast<uint16_t>(prizes.entries[n].item), 0, 0, 0);
}

void MGBattingGame::CloseItemWindow() {
    if (auto* window = dynamic_cast<CActionItemGetWindow*>(GetActionById(kItemGetWindowActionId))) window->Close();
}

bool MGBattingGame::ItemWindowReady() {
    const auto* window = dynamic_cast<const CActionItemGetWindow*>(GetActionById(kItemGetWindowActionId));
    // Without a window there is nothing to wait for.
    return window == nullptr || window->IsLayoutReady();
}

void MGBattingGame::DrawBalls(int32_t pass) {
    IStagePartMesh* mesh = resource.StageMesh(0);
    if (mesh == nullptr) return;
    for (MGBattingBall* b = balls.FindFirstAny(); b != nullptr; b = b->next) {
        const float at[4] = {b->position.x, b->position.y, b->position.z, 1.0f};
        // Only balls that pass the shadow test are reported as casters, each with a cube of its
        // radius around its centre.
        if (pass == 1) {
            // The ball's rotation stays the identity: its bound is the box around its sphere.
            if (!BattingBallCastsShadow(at, b->radius)) continue;
            const float half[4] = {b->radius, b->radius, b->radius, 0.0f};
            CShadowMap::AddCasterBounds(at, half, 1);
            continue;
        }
        // The ball's own turn (a held ball's is the hand's), at its position.
        float world[16];
        // Copies the whole 4 x 4 orientation, then puts the ball's position over its last row, so
        // any translation stored there has no effect.
        std::memcpy(world, b->orientation, sizeof world);
        world[12] = at[0], world[13] = at[1], world[14] = at[2], world[15] = 1.0f;
        // The shadow map takes every part; the lit passes the opaque ones.
        if (pass == 2) BattingDrawMeshParts(mesh, world, 0);
        else BattingDrawLitMesh(mesh, world, at, true);
    }
}
