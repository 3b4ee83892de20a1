/*
 * Plays the turns of a computer-run golf partner as a state machine of two member pointers,
 * m_updateHandler and m_drawHandler. A stroke goes from preparing through address, aiming and
 * following the ball to a result, which leads to the next stroke, a penalty, a talk or the end of
 * the hole. The states share m_frames as their timer, so a state that ends has to leave it at zero
 * for the next. Handler pointers are also compared to tell which state is running, so two states
 * with the same work still need separate functions. A cooperator plays a ball given from outside
 * and hands the turn back after her stroke.
 */
#include "src/minigame/19Golf/golf_partner.h"

#include <cmath>

#include "engine/base/angle.h"
#include "engine/base/heap.h"
#include "engine/collision/world_queries.h"
#include "port/button_assignment.h"
#include "src/action/act_arms_dispose.h"
#include "src/action/action_manager.h"
#include "src/action/listed_entity_managers.h"
#include "src/action/screen_fade.h"
#include "src/camera/camera_manager.h"
#include "src/entity/entity_registry.h"
#include "src/minigame/19Golf/golf_ball.h"
#include "src/minigame/19Golf/golf_camera.h"
#include "src/minigame/19Golf/golf_course.h"
#include "src/minigame/19Golf/golf_manager.h"
#include "src/minigame/19Golf/golf_motion.h"
#include "src/minigame/19Golf/golf_play.h"
#include "src/minigame/19Golf/golf_player.h"
#include "src/minigame/19Golf/golf_talk_event.h"
#include "src/mission/mission_costume.h"
#include "src/reactive_object/kind_key.h"
#include "src/reactive_object/reactive_object.h"
#include "src/sixaxis_listener.h"
#include "src/sixaxis_slot.h"
#include "src/snd_sys_cue/snd_cue.h"
#include "src/util/collision_query.h"

namespace mng_golf {

namespace {

constexpr int32_t kPartnerHeap = 12;
constexpr const char* kPartnerClubProps[3] = {"ACYAM7100", "ACYAM7101", "ACYAM7102"};
constexpr const char* kHostessGolfModels[kGolfPartnerCharacters] = {
    "golf_hostess_00", "golf_hostess_01", "golf_hostess_02", "golf_hostess_03", "golf_hostess_04",
    "golf_hostess_05", "golf_hostess_06", "golf_hostess_07", "golf_hostess_08", "golf_hostess_09"};
constexpr float kStandLift = 0.0165f;
// This is 65536 / 360, so a full turn is 65536 units and 90 degrees come to 16384.
constexpr float kToAngle16 = 182.04445f;
constexpr int32_t kSpectatorIdle = 2180;
constexpr int32_t kSpectatorCheer = 3279;
constexpr int32_t kSpectatorNod = 3280;
constexpr int32_t kSpectatorShrug = 3282;
constexpr int32_t kSpectatorSad = 3281;
constexpr uint32_t kCueHoled = 0x2780005;

CActArmsDispose* PartnerArms() { return g_pActionManager != nullptr ? GetArmsDispose() : nullptr; }

// Groups count from 1 while the name table counts from 0. Null comes back for another group or
// while there is no arms manager, so callers test the result.
reactive_object* SpawnPartnerProp(int32_t group) {
    CActArmsDispose* arms = PartnerArms();
    if (arms == nullptr || group < 1 || group > 3) return nullptr;
    uint8_t key[16];
    MakeUpperNameKey16(kPartnerClubProps[group - 1], key);
    uint32_t id = kEntityNoId;
    return arms->SpawnObjectDefault(key, 0, 1, 1, &id);
}

// The pointer is cleared through the reference even when the arms manager is already gone, so a
// second call does nothing.
void GiveBackProp(reactive_object*& prop) {
    if (prop == nullptr) return;
    if (CActArmsDispose* arms = PartnerArms()) arms->RemoveObject(prop);
    prop = nullptr;
}

void DestroyHuman(Human*& human) {
    if (human == nullptr) return;
    DestroyWorldEntity(human);
    human = nullptr;
}

bool PartnerDecisionPressed(CSIXAXISListener* listener) {
    const PadButtonState* pad = listener != nullptr ? listener->GetInputState() : nullptr;
    // The mask keeps the shift below the 32 bits of the word. Without a listener or an input state
    // the button reads as not pressed.
    return pad != nullptr && PadTestButtons(pad, 1u << (uint32_t(ConfirmButtonIndex) & 31)) != 0;
}

// The ground straight below: the hit of a segment from height 50 down by 100.
GolfVec PartnerGroundAt(float x, float z) {
    const Brix::vec4 from{x, 50.0f, z, 1.0f};
    const Brix::vec4 to{x, -50.0f, z, 1.0f};
    uint8_t hit = 0;
    const Brix::vec4 at = CheckLineCollision(&hit, from, to, kGolfCollisionMask, nullptr);
    return {at.x, at.y, at.z, 0};
}

// The ray starts one unit above p, so a point lying on the ground or slightly under it still finds
// the surface. If nothing is hit, the raised point itself is returned.
GolfVec PartnerStandPoint(GolfVec p) {
    const GolfVec top = p + GolfVec{0, 1, 0, 0};
    GolfContact c;
    return GolfRayDown(top, &c) ? c.point + GolfVec{0, kStandLift, 0, 0} : top;
}

// The fraction is cut off towards zero and the result is not wrapped: 540 degrees give about
// 98304, one full turn more than 180 degrees.
int32_t HeadingAngle16(float degrees) { return int32_t(degrees * kToAngle16); }

GolfVec PartnerTablePoint(const GolfPoint (&table)[10], uint32_t hole) {
    // Entries are indexed by the hole number itself; a number of 10 or more reads entry 0.
    const GolfPoint& p = table[hole < 10 ? hole : 0];
    return {p.x, p.y, p.z, 0};
}

}  // namespace

const char* GolfHostessModelName(int32_t character) {
    return kHostessGolfModels[character >= 0 && character < kGolfPartnerCharacters ? character : 0];
}

// The limits 3 and 12 are the same as in HoldPropForClub, so the motion and the prop in her hands
// change at the same clubs. Club 5, for example, gives motion 5616 and prop group 2. Change both
// together.
int32_t PartnerAddressMotion(int32_t club) { return club <= 3 ? 5615 : club <= 12 ? 5616 : 5617; }

// One under par gives 6553, par 5648, one over 6555, and two or more over 6554.
int32_t PartnerScoreMotion(int32_t toPar) { return toPar < 0 ? 6553 : toPar == 0 ? 5648 : toPar == 1 ? 6555 : 6554; }

CGolfPartner::CGolfPartner(int32_t kind, int32_t character, CSIXAXISListener* listener)
    : m_kind(uint32_t(kind)), m_listener(listener) {
    // Only the ten hostesses play: another character plays as the first.
    m_character = uint32_t(character >= 0 && character < kGolfPartnerCharacters ? character : 0);
    ++g_EntityChangeCounter;
    // The push can fail, so its outcome is kept and the category is popped only after a push that
    // worked; otherwise the pop would take off someone else's category.
    const bool pushed = vqd::heap_push_category(kPartnerHeap, 0) != vqd::kHeapFail;
    m_human = new GolfHuman(EntityVec4{0, 0, 0, 1}, 0, 1, GolfHostessModelName(int32_t(m_character)), 0, -1);
    // A cooperator gets no ball here: her constructor stores the one she is given, and the
    // destructor leaves it alone for the same reason.
    if (kind != kPartnerKindCooperator) m_ball = new CGolfBall(0);
    if (pushed) vqd::heap_pop_category();
    m_human->SetNameAndRegister("GolfHuman");
    // GolfHuman::CreateMotion can return null, so the motion is tested before use.
    if (Motion::HumanMotion* motion = m_human->m_motion) {
        motion->ResetPose(3221);
        motion->SetGroundCollision(true);
    }
    if (m_ball != nullptr) {
        m_ball->ResetBall();
        m_ball->m_pos = PartnerTablePoint(kHoleTee, 1);
        m_ball->SetClub(kPartnerClubLaunch[0].power, kPartnerClubLaunch[0].loft, 1.0f);
    }
    // The three props are spawned once and kept switched off, so that the ones she holds later are ready.
    if (PartnerArms() != nullptr)
        for (int32_t g = 0; g < 3; ++g)
            if ((m_preloadedClubs[g] = SpawnPartnerProp(g + 1)) != nullptr) m_preloadedClubs[g]->Deactivate();
}

CGolfPartner::~CGolfPartner() {
    for (reactive_object*& prop : m_heldClubs) GiveBackProp(prop);
    if (m_kind != uint32_t(kPartnerKindCooperator)) delete m_ball;
    m_ball = nullptr;
    // The member is cleared before the body is destroyed, so m_human is already null while the
    // teardown runs. The held props have been given back by then, ahead of the body that holds
    // them.
    Human* body = m_human;
    m_human = nullptr;
    DestroyHuman(body);
    DestroyHuman(m_spectator);
    for (reactive_object*& prop : m_preloadedClubs) GiveBackProp(prop);
}

// Expects kind to be kPartnerKindCooperator. The base then makes no ball for the assignment below
// to overwrite, and the destructor does not delete the given ball, which remains its owner's.
CGolfCooperator::CGolfCooperator(int32_t kind, CSIXAXISListener* listener, CGolfBall* ball, int32_t character)
    : CGolfPartner(kind, character, listener) {
    m_ball = ball;
    m_rapport = 0;
}

// Calling again is harmless to the spectator already made: it is kept and nothing is built. The
// protagonist comes from the play when there is one, else from the current game state.
void CGolfCooperator::CreateSpectator() {
    if (m_spectator != nullptr) return;
    const int32_t protagonist = m_play != nullptr ? m_play->m_protagonist : GetCurrentProtagonist();
    const bool pushed = vqd::heap_push_category(kPartnerHeap, 0) != vqd::kHeapFail;
    m_spectator = new Human(EntityVec4{24.28f, 3.675f, 147.24f, 1}, 0, 1, GetProtagonistModelName(protagonist), 195, -1);
    if (pushed) vqd::heap_pop_category();
    m_spectator->SetNameAndRegister("Human");
    if (Motion::HumanMotion* motion = m_spectator->m_motion) {
        motion->ResetPose(kSpectatorIdle);
        motion->SetGroundCollision(true);
    }
}

GolfMotion* CGolfPartner::GetMotion() const { return m_human != nullptr ? m_human->GetGolfMotion() : nullptr; }

void CGolfPartner::RefreshIdle() {
    if (m_human != nullptr) m_human->FlagHeldObjects();
    if (m_ball != nullptr) m_ball->HideBall();
    RefreshSpectator();
}

void CGolfPartner::RefreshSpectator() {
    if (m_spectator != nullptr) m_spectator->FlagHeldObjects();
}

// With no ball, out is left untouched, so the caller should fill it beforehand.
void CGolfPartner::GetBallPosition(GolfVec* out) const {
    if (out != nullptr && m_ball != nullptr) *out = m_ball->m_pos;
}

void CGolfPartner::ResetBallAt(GolfVec position) {
    if (m_ball == nullptr) return;
    // The reset comes first and the position and hole are written after it, so that they are what
    // the ball starts with.
    m_ball->ResetBall();
    m_ball->m_pos = position;
    m_ball->m_holePos = m_target;
}

void CGolfPartner::StartHole(GolfVec cup, int32_t hole, GolfVec tee) {
    // The target has to be set before ResetBallAt, which copies it into the ball as the hole
    // position.
    m_target = cup;
    m_hole = uint32_t(hole);
    ResetBallAt(tee);
}

void CGolfPartner::ClearClothWeights() {
    if (m_play != nullptr && m_play->m_manager != nullptr) m_play->m_manager->SetClothWeights(m_human, 0.0f);
}

void CGolfPartner::PlaceHuman(Human* human, GolfVec at, int32_t heading16, bool warp) {
    if (human == nullptr || m_play == nullptr || m_play->m_manager == nullptr) return;
    const float p[4] = {at.x, at.y, at.z, 1.0f};
    if (warp)
        m_play->m_manager->PlaceGolferAt(human, p, heading16, 1);
    else
        m_play->m_manager->PlaceGolfer(human, p, heading16, 1);
}

// A zero for lost picks the motion that PartnerScoreMotion gives for two or more over par; another
// value picks the one for under par.
void CGolfPartner::PoseAt(int32_t lost, GolfVec p, float heading) {
    PlaceHuman(m_human, PartnerStandPoint(p), HeadingAngle16(heading), true);
    PlayMotion(lost == 0 ? 6554 : 6553);
}

void CGolfPartner::PlayMotion(int32_t id) {
    if (m_human != nullptr && m_human->m_motion != nullptr) m_human->m_motion->ChangeMotion(id);
}

void CGolfPartner::SpectatorMotion(int32_t id) {
    if (m_spectator != nullptr && m_spectator->m_motion != nullptr) m_spectator->m_motion->ChangeMotion(id);
}

void CGolfPartner::SayHostess(int32_t column) const {
    // A cue of zero means there is no line for this column, and nothing is played.
    if (const uint32_t cue = GolfHostessCue(m_character, column)) snd_cue::Play(cue, nullptr, 0, int32_t(kGolfCueChannel));
}

void CGolfPartner::SayGolfer(int32_t column) const {
    const int32_t protagonist = m_play != nullptr ? m_play->m_protagonist : 0;
    if (const uint32_t cue = GolfGolferCue(protagonist, column)) snd_cue::Play(cue, nullptr, 0, int32_t(kGolfCueChannel));
}

int32_t CGolfPartner::Par() const { return kHolePar[m_hole < 10 ? m_hole : 0]; }

// Distances from here are 0.9144 times the world length, and the limits they are tested against
// are in that scale: 3.0 is about 3.28 world units.
float CGolfPartner::Scaled(GolfVec a, GolfVec b) const { return 0.9144f * Length3(a - b); }

void CGolfPartner::Draw() {
    (this->*m_drawHandler)();
    // The sunk-ball test comes after the draw state. It is left out while the state after a talk
    // runs.
    if (m_updateHandler != &CGolfPartner::UpdateAfterTalk && m_ball != nullptr) m_ball->HideBallIfSunk();
}

void CGolfPartner::Update() {
    // The spectator's cloth weights are set once, in the first update in which the body is ready
    // to draw; m_spectatorReady keeps it from being repeated.
    if (m_spectatorReady == 0 && m_spectator != nullptr && m_spectator->IsDrawReady()) {
        m_spectatorReady = 1;
        if (m_play != nullptr && m_play->m_manager != nullptr) m_play->m_manager->SetClothWeights(m_spectator, 0.0f);
    }
    if (m_human != nullptr) {
        // This looks at the state as it stands before the handler runs. If the handler changes
        // state, her held objects follow in the next update.
        if (m_updateHandler == &CGolfPartner::UpdateAfterTalk) {
            m_human->FlagHeldObjects();
            m_human->DeactivateHeldObjects(3);
        } else {
            m_human->ActivateHeldObjects(3);
            m_human->UpdateHeldObject();
            if (m_camera != nullptr) m_camera->UsePlainEye();
        }
    }
    (this->*m_updateHandler)();
    // The transform is taken last, so it includes whatever the handler did to the ball in this
    // frame.
    if (m_ball != nullptr) m_ball->UpdateBallTransform();
}

// ---- common steps

void CGolfPartner::StandAtBall(int32_t flag) {
    if (m_ball == nullptr || m_human == nullptr || m_play == nullptr || m_play->m_manager == nullptr) return;
    const GolfVec at = PartnerStandPoint(m_ball->m_pos);
    const float p[4] = {at.x, at.y, at.z, 1.0f};
    // The model's heading is the ball's heading turned by half a circle. Only the angle is turned:
    // her position is the ground under the ball.
    m_play->m_manager->PlaceGolferAt(m_human, p, HeadingAngle16(m_ball->m_heading + 180.0f), flag);
}

void CGolfPartner::PlayAddressMotion() { PlayMotion(PartnerAddressMotion(int32_t(m_heldClub))); }

void CGolfPartner::CameraBehindBall() {
    if (m_camera == nullptr || m_ball == nullptr) return;
    const GolfVec to = m_ball->m_pos + GolfVec{0, 0.5f, 0, 0};
    // A camera not yet placed jumps to the ball; afterwards each call closes 30 percent of the
    // gap, so a gap of 1.0 shrinks to 0.7 and then 0.49. States that want a hard cut clear
    // m_placed first.
    m_camera->m_target = m_camera->m_placed != 0 ? m_camera->m_target + (to - m_camera->m_target) * 0.3f : to;
    m_camera->SetBehind(m_ball->m_heading, m_strokes == 0 ? 1 : 0);
}

void CGolfPartner::EndTurn() {
    if (m_play != nullptr) m_play->ReturnFromPartnerTurn();
    if (m_human != nullptr) m_human->FlagHeldObjects();
    if (m_ball != nullptr) m_ball->HideBall();
    RefreshSpectator();
}

void CGolfPartner::ReleaseHeldClubs() {
    // GiveBackProp nulls each slot, which makes HoldClubProp spawn a new prop the next time that
    // group is needed.
    for (reactive_object*& prop : m_heldClubs) GiveBackProp(prop);
    if (m_human != nullptr) m_human->HoldObject(nullptr, 3, 1);
}

void CGolfPartner::HoldClubProp(int32_t group) {
    if (group < 1 || group > 3) return;
    reactive_object*& prop = m_heldClubs[group - 1];
    if (prop == nullptr && PartnerArms() != nullptr) prop = SpawnPartnerProp(group);
    if (prop != nullptr && m_human != nullptr) m_human->HoldObject(prop, 1, 1);
}

void CGolfPartner::HoldPropForClub(uint32_t club) {
    ReleaseHeldClubs();
    HoldClubProp(club <= 3 ? 1 : club <= 12 ? 2 : 3);
}

void CGolfPartner::PlayScoreReaction() {
    if (m_human != nullptr && m_human->m_motion != nullptr) {
        const float identity[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
        // The matrix goes back to identity before the reaction starts, so her place at the cup has
        // to be set after this method, as UpdateShotResult does. m_strokes must already include
        // the finished stroke.
        m_human->m_motion->SetMatrix(identity);
    }
    PlayMotion(PartnerScoreMotion(m_strokes - Par()));
}

void CGolfPartner::StandBesideCup(GolfVec p) { PlaceHuman(m_human, PartnerGroundAt(p.x - 0.8f, p.z), 0, true); }

void CGolfPartner::PlaceSpectatorAtCup(GolfVec p) {
    if (m_spectator == nullptr) return;
    const GolfVec at = PartnerGroundAt(p.x + 0.8f, p.z - 0.8f);
    const float q[4] = {at.x, at.y, at.z, 1.0f};
    if (m_spectator->m_motion != nullptr) m_spectator->m_motion->SetPosition(q);
    const int32_t toPar = m_play != nullptr ? m_play->GetStrokesToPar() : 0;
    // The value 8192 is an eighth of a turn, 45 degrees. The side changes at more than three over
    // par, the same limit at which UpdateShotResult picks the sad motion.
    PlaceHuman(m_spectator, at, toPar > 3 ? 8192 : -8192, true);
}

void CGolfPartner::PlaceSpectatorAtAddress() {
    if (m_spectator == nullptr || m_ball == nullptr) return;
    SpectatorMotion(kSpectatorIdle);
    const float h = m_ball->m_heading;
    // Gives a point 3 units from the ball at the angle a, lifted to height 50 so that the ray can
    // look for ground from above.
    auto candidate = [&](float a) {
        GolfVec p = m_ball->m_pos + RotY(GolfVec{0, 0, -1, 0}, DegToRad(a)) * 3.0f;
        p.y = 50.0f;
        return p;
    };
    // Two places are tried, 20 degrees to either side of straight opposite the heading. One is
    // refused if no ground is found, if the ground is water or of kinds 77 to 79, or if it lies
    // more than 0.33 below the ball.
    for (const float a : {h + 200.0f, h + 160.0f}) {
        const GolfVec p = candidate(a);
        GolfContact c;
        if (!GolfRayDown(p, &c)) continue;
        if (c.kind == GroundWater || (c.kind >= 77 && c.kind <= 79)) continue;
        if (m_ball->m_pos.y - c.point.y > 0.33f) continue;
        PlaceHuman(m_spectator, PartnerGroundAt(p.x, p.z), HeadingAngle16(a), true);
        return;
    }
    // When both are refused, the place at 60 degrees from the heading is taken without those
    // tests.
    const GolfVec p = candidate(h + 60.0f);
    PlaceHuman(m_spectator, PartnerGroundAt(p.x, p.z), HeadingAngle16(h + 60.0f), true);
}

bool CGolfPartner::PlayerBallFarther() const {
    if (m_play == nullptr || m_ball == nullptr) return false;
    GolfVec player{};
    m_play->GetBallPosition(&player);
    // Both distances run to the same target, and equal distances count as not farther, so she
    // keeps the turn on a tie.
    return Length3(player - m_target) > Length3(m_ball->m_pos - m_target);
}

// The flag works for one shot, so the talk states call this again in every update.
void CGolfPartner::Transparent() {
    if (m_human == nullptr) return;
    m_human->m_oneShotAlphaFlag = 1;
    m_human->m_oneShotAlpha = 0.0f;
}

CGolfTalkEvent* CGolfPartner::Talk() const {
    return m_play != nullptr && m_play->m_manager != nullptr ? m_play->m_manager->m_talkEvent : nullptr;
}

void CGolfPartner::TalkUpdate() {
    if (CGolfTalkEvent* talk = Talk()) talk->Update();
}

// The doubles partner's talk of the place her ball came to: once the ball has moved and lies near a spot of
// the hole whose talk has not played, the talk event is armed for it and she waits out the talk.
bool CGolfPartner::ArmSpotTalk() {
    CGolfTalkEvent* talk = Talk();
    // The ball is used without a test, so the caller must have one. A talk event can only come
    // from a play, which is why m_play needs no test further down.
    if (talk == nullptr || Scaled(m_ball->m_pos, m_lastSpot) <= 0.05f) return false;
    const int32_t hole = int32_t(m_hole);
    const int32_t ground = m_ball->m_groundKind;
    if (talk->IsSpotTalkPending(hole, m_ball->m_pos, ground) == 0) return false;
    talk->ClearRequest();
    talk->TryArmSpotTalk(hole, m_ball->m_pos, ground, int32_t(m_character), m_play->m_wind);
    // The wait state is installed here, and true tells UpdateShotResult to leave at once so that
    // it does not choose another state over it.
    m_updateHandler = &CGolfPartner::UpdateWaitTalk;
    m_drawHandler = &CGolfPartner::Idle;
    m_frames = 0;
    m_gauge = 0;
    if (m_human != nullptr) {
        m_human->DeactivateHeldObjects(3);
        m_human->FlagHeldObjects();
    }
    return true;
}

int32_t CGolfPartner::TalkState() const {
    const CGolfTalkEvent* talk = Talk();
    // With no talk event the state reads as finished, which lets UpdateAfterTalk go on.
    return talk != nullptr ? talk->m_state : CGolfTalkEvent::kFinished;
}

// ---- stroke states

void CGolfPartner::UpdatePrepareShot() {
    if (m_ball == nullptr) return;
    if (g_pActionManager != nullptr)
        if (auto* cameras = dynamic_cast<CActionCameraManager*>(GetActionById(kCameraManagerActionId))) cameras->m_cut = 1;
    m_ball->Update();
    if (m_camera != nullptr) {
        // Clearing m_placed makes CameraBehindBall below jump to the new ball position and not
        // glide there from the last view.
        m_camera->m_placed = 0;
        m_camera->UsePlainEye();
    }
    m_ball->m_holePos = m_target;
    m_powerMode = 1.0f;
    m_impactOffset = {};
    if (m_human != nullptr) m_human->FlagHeldObjects();
    PlanStroke();
    StandAtBall(1);
    CameraBehindBall();
    // The lie is kept because the ball's own ground kind changes with the shot. UpdateOutOfBounds
    // puts it back when the ball returns to where it was struck.
    m_addressLie = uint32_t(m_ball->m_groundKind);
    HoldPropForClub(m_club);
    PlayAddressMotion();
    m_skipped = 0;
    // Club 13 is the putter: its guide ends on the ground, where the other clubs use a predicted
    // landing, and the flag comes out of the hole.
    if (m_heldClub == 13) {
        m_ball->GetGroundGuideEnd(&m_landingPoint, m_powerMode);
        if (m_play != nullptr) m_play->TakeFlagOut();
    } else {
        m_ball->PredictLanding(&m_landingPoint);
    }
    // This is where the stroke starts from. Shot distances are measured from it, and a penalty can
    // bring the ball back to it.
    m_lastSpot = m_ball->m_pos;
    m_updateHandler = &CGolfPartner::UpdateAddress;
    // After the first stroke the aim guide and the impact band are held back briefly;
    // UpdateAddress counts both numbers down by one a frame.
    if (m_strokes != 0) {
        m_guideHoldFrames = 2;
        m_hudHoldFrames = 3;
    }
    if (m_kind == uint32_t(kPartnerKindCooperator)) PlaceSpectatorAtAddress();
}

void CGolfPartner::UpdateAddress() {
    if (m_play != nullptr) m_play->m_hudHoldFrames = 0;
    if (m_hudHoldFrames > 0) --m_hudHoldFrames;
    if (m_guideHoldFrames > 0) --m_guideHoldFrames;
    m_drawHandler = &CGolfPartner::DrawShotHud;
    // A line is spoken only in the first frame, and the state lasts until its 31st call. It relies
    // on m_frames being zero on entry.
    if (m_frames == 0) {
        if (m_strokes == 0)
            SayHostess(14);
        else if (m_heldClub == 13)
            SayHostess(20);
        StandAtBall(1);
    }
    if (++m_frames > 30) {
        m_frames = 0;
        m_updateHandler = &CGolfPartner::UpdateTurnToAim;
    }
}

void CGolfPartner::UpdateTurnToAim() {
    if (m_ball == nullptr) return;
    const float heading = m_ball->m_heading;
    if (m_targetHeading - heading > 0.1f) {
        // The turn gathers speed by 0.005 a frame, reaching about 0.8 after some 160 frames. A
        // step past the target is set back onto it, so the next frame finds no gap and goes on to
        // taking the club.
        if (m_turnRate < 0.8f) m_turnRate += 0.005f;
        m_ball->Turn(m_turnRate);
        if (m_ball->m_heading > m_targetHeading) m_ball->SetHeading(m_targetHeading);
    } else if (heading - m_targetHeading > 0.1f) {
        if (m_turnRate < 0.8f) m_turnRate += 0.005f;
        m_ball->Turn(-m_turnRate);
        if (m_ball->m_heading < m_targetHeading) m_ball->SetHeading(m_targetHeading);
    } else {
        m_turnRate = 0;
        m_updateHandler = &CGolfPartner::UpdateTakeClub;
    }
    // The landing point, her stance and the camera all depend on the heading, so they are brought
    // up to date after the turn.
    m_ball->PredictLanding(&m_landingPoint);
    StandAtBall(0);
    CameraBehindBall();
    m_ball->PrepareShot();
}

void CGolfPartner::UpdateFollowBall() {
    if (m_ball == nullptr) return;
    // After a skip the ball has already been simulated to its end and must not be moved again.
    if (m_skipped == 0) {
        m_ball->Update();
        m_ball->PushTrail();
    }
    m_ball->m_pinIn = 0;
    ++m_frames;
    const bool putt = m_heldClub == 13;
    GolfVec look = m_ball->m_pos;
    if (putt) look.y = m_lastSpot.y;
    // For 49 frames, or 69 for a putt, the camera watches from where it stands. After that it cuts
    // to a fixed view, and only then can the button skip the flight.
    if (m_frames < (putt ? 70u : 50u)) {
        if (m_camera != nullptr) m_camera->LookAtFrom(look + GolfVec{0, 0.5f, 0, 0}, m_camera->m_eye, 0.01f);
    } else {
        if (g_pActionManager != nullptr)
            if (auto* cameras = dynamic_cast<CActionCameraManager*>(GetActionById(kCameraManagerActionId))) cameras->m_cut = 1;
        const GolfVec d = Unit3(m_ball->m_aimDir);
        if (m_camera != nullptr) {
            m_camera->m_placed = 0;
            if (putt) {
                // For a putt the eye sits 5 units beyond the cup along the aim and 1 above it,
                // looking back at the ball. Other shots use a point beyond the predicted landing.
                m_camera->LookAtFrom(look, GolfVec{m_target.x + 5 * d.x, m_target.y + 1, m_target.z + 5 * d.z, 0}, 0);
            } else {
                const GolfVec& l = m_landingPoint;
                m_camera->LookAtFrom(m_ball->m_pos, GolfVec{l.x + 20 * d.x + 5, l.y + 4, l.z + 20 * d.z + 15, 0}, 0);
            }
        }
        m_drawHandler = &CGolfPartner::DrawFollowHud;
        if (m_skipped == 0 && PartnerDecisionPressed(m_listener)) {
            m_skipped = 1;
            m_ball->SimulateToRest();
        }
    }
    const bool holed = m_ball->m_holeState == 1;
    // Any one of four endings stops the flight. Holed is tested first below, then water, then
    // lost, and plain rest is what remains.
    if (!m_ball->IsAtRest() && !holed && m_ball->m_inWater == 0 && m_ball->m_lost == 0) return;
    m_frames = 0;
    m_updateHandler = &CGolfPartner::UpdateShotResult;
    m_drawHandler = &CGolfPartner::DrawResultHud;
    if (holed) {
        // Only a holed or resting ball counts its stroke here; for water and lost balls the count
        // is added in UpdateOutOfBounds.
        ++m_strokes;
        snd_cue::Play(kCueHoled, nullptr, 0, int32_t(kGolfCueChannel));
    } else if (m_ball->m_inWater != 0) {
        m_updateHandler = &CGolfPartner::UpdateWaterDrop;
        m_drawHandler = &CGolfPartner::DrawFollowHud;
        SpectatorMotion(kSpectatorSad);
        if (m_play != nullptr) m_play->PlayLandingEffect(m_ball->m_pos);
    } else if (m_ball->m_lost != 0) {
        m_updateHandler = &CGolfPartner::UpdateOutOfBounds;
        m_drawHandler = &CGolfPartner::DrawFollowHud;
        SpectatorMotion(kSpectatorSad);
    } else {
        ++m_strokes;
    }
}

void CGolfPartner::UpdateShotResult() {
    if (m_ball == nullptr) return;
    if (m_camera != nullptr) {
        m_camera->m_placed = 0;
        m_camera->UsePlainEye();
    }
    const int32_t kind = m_ball->m_groundKind;
    if (m_frames == 0) {
        if (kind == GroundBunker) {
            SayHostess(7);
            SpectatorMotion(kSpectatorSad);
        } else if (m_heldClub != 13 && kind == GroundGreen) {
            SayGolfer(8);
            SpectatorMotion(kSpectatorCheer);
        }
    }
    ++m_frames;
    if (m_heldClub != 13 && m_camera != nullptr)
        m_camera->SetOrbit(m_ball->m_pos + GolfVec{0, 0.1f, 0, 0}, 5.0f, m_ball->m_heading, 10.0f);
    // The result is shown for 50 calls and the 51st goes on. What follows therefore runs once per
    // stroke.
    if (m_frames < 51) return;
    m_frames = 0;
    m_gauge = m_lockedPower = m_impact = 0;
    ReleaseHeldClubs();
    PlayAddressMotion();
    m_ball->m_lost = 0;
    SpectatorMotion(kSpectatorIdle);
    RefreshSpectator();
    const bool cooperator = m_kind == uint32_t(kPartnerKindCooperator);
    if (cooperator && ArmSpotTalk()) return;
    if (m_ball->m_holeState == 1) {
        if (cooperator) {
            if (Scaled(m_ball->m_pos, m_lastSpot) >= 3.0f)
                SayGolfer(6);
            else if (m_play != nullptr)
                m_play->AnnounceHoleResult(m_strokes - Par());
        }
        ReleaseHeldClubs();
        PlayScoreReaction();
        GolfVec cup = m_target;
        if (m_play != nullptr) m_play->GetCupPosition(&cup);
        StandBesideCup(cup);
        if (m_camera != nullptr) m_camera->FocusHuman(m_human, 1);
        EntityVec4 her{};
        if (m_human != nullptr) m_human->GetPosition(&her);
        PlaceSpectatorAtCup(GolfVec{her.x, her.y, her.z, 0});
        const int32_t toPar = m_play != nullptr ? m_play->GetStrokesToPar() : 0;
        SpectatorMotion(toPar < 0 ? kSpectatorCheer : toPar == 0 ? kSpectatorNod : toPar <= 3 ? kSpectatorShrug : kSpectatorSad);
        m_updateHandler = &CGolfPartner::UpdateHoleDone;
        m_drawHandler = &CGolfPartner::DrawHoleOutHud;
    } else {
        if (cooperator && m_play != nullptr && m_play->CheckStrokeLimit(0) != 0) return;
        // A partner who is not a cooperator stops when more than seven over par: on a par 4 that
        // is at 12 strokes. For a cooperator the play checks the limit just before.
        if (!cooperator && m_strokes - Par() > 7) {
            ReleaseHeldClubs();
            PlayScoreReaction();
            GolfVec cup = m_target;
            if (m_play != nullptr) m_play->GetCupPosition(&cup);
            StandBesideCup(cup);
            if (m_camera != nullptr) m_camera->FocusHumanWide(m_human);
            m_updateHandler = &CGolfPartner::UpdateGiveUp;
            m_drawHandler = &CGolfPartner::DrawGiveUpHud;
            return;
        }
        // The next state is chosen before the turn is handed over, so that she starts with a new
        // stroke when the turn comes back. Without a handover she goes straight on.
        m_updateHandler = &CGolfPartner::UpdatePrepareShot;
        StandAtBall(1);
        if (cooperator) {
            if (m_play != nullptr) m_play->ResumeAfterPartner();
            EndTurn();
        } else if (PlayerBallFarther()) {
            EndTurn();
        }
    }
    if (m_human != nullptr) {
        m_human->FlagHeldObjects();
        m_human->DeactivateHeldObjects(3);
    }
}

bool CGolfPartner::FindWaterDrop() {
    GolfVec b{m_ball->m_pos.x, 100.0f, m_ball->m_pos.z, 0};
    const GolfVec a{m_lastSpot.x, 100.0f, m_lastSpot.z, 0};
    // The search walks in steps of one unit from the ball back towards the start of the stroke.
    // Both points are set to height 100, so the distance and the direction are level.
    const GolfVec step = Unit3(a - b);
    int32_t candidates = 0;
    while (Length3(a - b) > 1.0f) {
        b = b + step;
        ct::moving_sphere s{};
        s.start = ct::vec4{b.x, b.y, b.z, kBallRadius};
        s.direction = ct::vec4{0, -1, 0, 0};
        s.end = ct::vec4{b.x, -100.0f, b.z, 200.0f};
        s.motion = ct::vec4{0, -200.0f, 0, 0};
        ct::hit_result hit{};
        // The sweep drops a sphere of the ball's radius from 100 to -100. A step that hits nothing
        // or meets unplayable ground is passed over and does not count as a candidate.
        if (ct::sphere_sweep(&hit, s, kGolfCollisionMask) == 0) continue;
        const int32_t kind = int32_t((hit.attribute >> 8) & 0xFF);
        if (kind == GroundWater || CGolfPlay::IsBallGroundUnplayable(kind) != 0) continue;
        // The first few dry hits lie too close to the water's edge.
        if (++candidates <= 5) continue;
        // The ball is moved before the tests because the swing check reads it. If no place passes,
        // it is left at the last one tried, and the caller has to put it back.
        m_ball->ClearImpactOffset();
        m_ball->m_pos = GolfVec{hit.point.x, hit.point.y + 0.01f, hit.point.z, 0};
        m_ball->m_groundKind = kind;
        bool free = false;
        // Whole degrees are tried until one heading leaves the swing free. The ground must also be
        // fairly level: a normal with y of 0.9 leans about 26 degrees.
        for (int32_t n = 0; n < 360 && !free; ++n) free = m_play == nullptr || m_play->IsSwingBlockedAt(*m_ball, float(n)) == 0;
        if (free && hit.normal.y >= 0.9f) return true;
    }
    return false;
}

void CGolfPartner::UpdateOutOfBounds() {
    if (m_ball == nullptr) return;
    if (++m_frames <= 40 && !PartnerDecisionPressed(m_listener)) return;
    // One of the two is the stroke itself, which UpdateFollowBall left uncounted; the other is the
    // penalty.
    m_strokes += 2;
    m_frames = 0;
    m_gauge = m_lockedPower = m_impact = 0;
    ReleaseHeldClubs();
    PlayAddressMotion();
    // The installed handler tells water from out of bounds. Without a drop place, or out of
    // bounds, the ball goes back to where it was struck with its old lie.
    const bool water = m_updateHandler == &CGolfPartner::UpdateWaterDrop;
    if (!water || !FindWaterDrop()) {
        m_ball->m_pos = m_lastSpot;
        m_ball->m_groundKind = int32_t(m_addressLie);
    }
    FinishPenalty();
}

// Kept as a function of its own so that its address differs: the test for water above and the
// label in DrawFollowHud depend on that.
void CGolfPartner::UpdateWaterDrop() { UpdateOutOfBounds(); }

void CGolfPartner::FinishPenalty() {
    m_ball->m_stateHandler = &CGolfBall::PrepareShot;
    m_updateHandler = &CGolfPartner::UpdatePrepareShot;
    StandAtBall(1);
    if (m_kind == uint32_t(kPartnerKindCooperator) && m_play != nullptr) {
        // The cooperator's strokes go to the play before the turn is handed back. Another partner
        // goes on with her next stroke at once.
        m_play->SetStrokes(m_strokes);
        m_play->ResumeAfterPartner();
        EndTurn();
    }
    if (m_human != nullptr) {
        m_human->FlagHeldObjects();
        m_human->DeactivateHeldObjects(3);
    }
    m_ball->m_lost = 0;
    m_ball->m_inWater = 0;
}

void CGolfPartner::UpdateHoleDone() {
    // The reaction plays for 120 frames before the turn is settled.
    if (++m_frames <= 120) return;
    m_frames = 0;
    if (m_play == nullptr) return;
    if (m_play->GetBallHoleState() != 1) {
        // The golfer in turn still plays the hole: she walks off the green out of the way.
        m_updateHandler = &CGolfPartner::Idle;
        m_drawHandler = &CGolfPartner::Idle;
        GolfVec cup = m_target, ball{};
        m_play->GetCupPosition(&cup);
        m_play->GetBallPosition(&ball);
        const float* move = m_human != nullptr && m_human->m_motion != nullptr ? m_human->m_motion->GetMoveVector() : nullptr;
        // Headings as the engine turns a model: the angle of (x, z) from +z.
        const int32_t toBall = vqd::math_atan2_angle16(cup.x - ball.x, cup.z - ball.z);
        const int32_t own = move != nullptr ? vqd::math_atan2_angle16(move[0], move[2]) : 0;
        // She is placed without a warp, 5 units from the cup along x. Her heading is the direction
        // from the player's ball to the cup, less the angle of her motion's own movement vector.
        PlaceHuman(m_human, cup + GolfVec{5, 0, 0, 0}, toBall - own, false);
        m_play->ReturnFromPartnerTurn();
        if (m_human != nullptr) m_human->FlagHeldObjects();
        if (m_ball != nullptr) m_ball->HideBall();
        RefreshSpectator();
        return;
    }
    // The handlers are set back first, because the calls below may end the round or start the next
    // turn, and either should find her ready for a new stroke.
    m_updateHandler = &CGolfPartner::UpdatePrepareShot;
    m_drawHandler = &CGolfPartner::DrawShotHud;
    if (m_kind == uint32_t(kPartnerKindCooperator)) {
        m_play->m_rivalHoleStarted = 0;
        // For a cooperator the game ends after hole 9, for another partner after hole 3.
        if (m_play->CurrentHole() == 9) {
            m_play->EndDoublesFromPartner();
            return;
        }
        m_play->StartRivalTurn();
        StandAtBall(1);
        EndTurn();
        return;
    }
    StandAtBall(1);
    EndTurn();
    if (m_play->CurrentHole() == 3)
        m_play->EndRoundFromPartner();
    else
        m_play->StartPartnerTurn();
}

void CGolfPartner::UpdateWaitTalk() {
    Transparent();
    RefreshSpectator();
    TalkUpdate();
    // She and the golfer are taken out of sight only once the fade is done, so the change is not
    // seen.
    if (ScreenFadeIsDone() && m_play != nullptr) {
        m_play->ClearGolferGhost();
        if (m_human != nullptr) {
            m_human->FlagHeldObjects();
            m_human->DeactivateHeldObjects(3);
        }
        m_play->HideHud();
    }
    if (TalkState() == 6) m_updateHandler = &CGolfPartner::UpdateAfterTalk;
}

void CGolfPartner::UpdateAfterTalk() {
    if (m_camera != nullptr) {
        m_camera->m_placed = 0;
        m_camera->UsePlainEye();
    }
    Transparent();
    RefreshSpectator();
    TalkUpdate();
    // She stays transparent until the talk has finished. After that a cooperator hands the turn
    // back, while another partner does so only if the player's ball is farther from the cup.
    if (TalkState() != CGolfTalkEvent::kFinished) return;
    m_updateHandler = &CGolfPartner::UpdatePrepareShot;
    StandAtBall(1);
    if (m_kind == uint32_t(kPartnerKindCooperator)) {
        if (m_play != nullptr) {
            m_play->ResumeAfterPartner();
            m_play->ReturnFromPartnerTurn();
        }
        if (m_human != nullptr) m_human->FlagHeldObjects();
        if (m_ball != nullptr) m_ball->HideBall();
        RefreshSpectator();
    } else if (PlayerBallFarther()) {
        EndTurn();
    }
    if (m_human != nullptr) {
        m_human->FlagHeldObjects();
        m_human->DeactivateHeldObjects(3);
    }
}

// Brings her directly to the end-of-hole state without a stroke of her own. The flag only governs
// the camera; the clubs, the motion and the handlers are set either way.
void CGolfCooperator::StartNextHole(int32_t flag) {
    if (m_camera != nullptr) {
        m_camera->m_placed = 0;
        m_camera->UsePlainEye();
    }
    ++m_frames;
    if (m_heldClub != 13 && flag != 0 && m_camera != nullptr && m_ball != nullptr)
        m_camera->SetOrbit(m_ball->m_pos + GolfVec{0, 0.1f, 0, 0}, 5.0f, m_ball->m_heading, 10.0f);
    m_frames = 0;
    m_gauge = m_lockedPower = m_impact = 0;
    ReleaseHeldClubs();
    PlayAddressMotion();
    m_strokes = 0;
    ReleaseHeldClubs();
    PlayScoreReaction();
    m_frames = 0;
    if (flag != 0 && m_camera != nullptr && m_human != nullptr) {
        EntityVec4 at{};
        if (m_human->m_motion == nullptr) m_human->GetPosition(&at);
        // The motion's position is used when there is one. Otherwise the pointer leads to the
        // local copy filled just before, which lives until the block ends.
        const float* p = m_human->m_motion != nullptr ? m_human->m_motion->position : &at.x;
        const GolfVec to{p[0], p[1], p[2], 0};
        m_camera->m_target = m_camera->m_placed != 0 ? m_camera->m_target + (to - m_camera->m_target) * 0.3f : to;
        m_camera->m_distance = 8.0f;
        m_camera->m_dir.x = 0.6f;
        m_camera->m_dir.y = 0.2f;
        m_camera->ApplyEye(0);
    }
    m_updateHandler = &CGolfPartner::UpdateHoleDone;
    m_drawHandler = &CGolfPartner::DrawHoleOutHud;
    if (m_human != nullptr) {
        m_human->FlagHeldObjects();
        m_human->DeactivateHeldObjects(3);
        if (m_hole == 1 || m_hole == 3) m_human->ForwardToMotion(180);
    }
}

// ---- draw states: the play HUD's panels with her values in place of the golfer's, and her aids in the world

// Her club and lie panels: the club's carry scaled by the power mode, her ball's lie at address with the
// impact offset she took, and no spin lit.
void CGolfPartner::DrawClubAndLie(uint32_t club, float factor) {
    // The club indexes the carry table, so numbers above 13 are drawn as the putter. The draw
    // states have tested m_play before they call this.
    const uint32_t c = club < 14 ? club : 13;
    m_play->DrawClubPanel(int32_t(c), kPartnerClubCarry[c] * m_powerMode, m_powerMode, factor);
    m_play->DrawLieSpinPanel(int32_t(m_addressLie), m_impactOffset, 1.0f, 0);
}

void CGolfPartner::DrawShotHud() {
    if (m_play == nullptr || m_ball == nullptr) return;
    m_play->HideHud();
    m_play->DrawPinIndicator(Scaled(m_ball->m_pos, m_target), m_target);
    m_play->DrawHoleInfoPanel();
    m_play->DrawWindPanel();
    m_play->DrawOverheadMap(0);
    DrawClubAndLie(m_heldClub, 1.0f);
    // The stroke under way is not counted yet, hence the one added; DrawResultHud shows the plain
    // count because UpdateFollowBall has raised it by then.
    m_play->DrawStrokeNumber(m_strokes + 1);
    const bool putt = m_heldClub == 13;
    const bool flying = m_updateHandler == &CGolfPartner::UpdateFollowBall;
    if (flying) {
        if (!putt) m_ball->DrawTrail();
    } else if (m_guideHoldFrames == 0) {
        if (putt)
            m_ball->DrawGroundGuide(m_powerMode);
        else
            m_ball->DrawAimLineSingle();
        const GolfVec eye = m_camera != nullptr ? m_camera->m_eye : GolfVec{};
        m_play->DrawAimIndicator(m_landingPoint, Length3(m_landingPoint - eye));
    }
    // A putt has its own gauge and returns here, so the swing gauge and the impact marks below
    // belong to the other clubs.
    if (putt) {
        m_play->DrawPuttGauge(m_gauge, m_lockedPower);
        return;
    }
    m_play->DrawSwingGauge(m_gauge, m_lockedPower, m_impact, m_fullPower, flying ? 1 : 0);
    // Cleared once drawn, so the full-power mark shows for one draw each time it is set.
    m_fullPower = 0;
    if (m_updateHandler != &CGolfPartner::UpdatePrepareShot && m_hudHoldFrames == 0) m_play->DrawImpactBandArc(m_errorScale);
    if (flying && m_impact == 0.0f) m_play->ShowExactImpactLabel();
}

void CGolfPartner::DrawFollowHud() {
    if (m_play == nullptr || m_ball == nullptr) return;
    m_play->HideHud();
    m_play->DrawHoleInfoPanel();
    m_play->DrawWindPanel();
    m_play->DrawOverheadMap(0);
    DrawClubAndLie(m_club, 0.0f);
    m_play->DrawStrokeNumber(m_strokes + 1);
    m_play->DrawShotDistancePanel(Scaled(m_lastSpot, m_ball->m_pos), int32_t(m_club));
    if (m_club != 13) m_ball->DrawTrail();
    // Two penalty states share this display with the flight, and the running handler decides which
    // label appears, if any.
    if (m_updateHandler == &CGolfPartner::UpdateOutOfBounds)
        m_play->ShowOutOfBoundsLabel();
    else if (m_updateHandler == &CGolfPartner::UpdateWaterDrop)
        m_play->ShowWaterLabel();
}

void CGolfPartner::DrawResultHud() {
    if (m_play == nullptr || m_ball == nullptr) return;
    m_play->HideHud();
    DrawClubAndLie(m_club, 0.0f);
    m_play->DrawStrokeNumber(m_strokes);
    // A holed ball has no lie to show, so the ground panel is drawn only while the hole state is
    // zero.
    if (m_ball->m_holeState == 0) m_play->DrawGroundPanel(m_ball->m_groundKind);
    m_play->DrawShotDistancePanel(Scaled(m_lastSpot, m_ball->m_pos), int32_t(m_club));
}

void CGolfPartner::DrawHoleOutHud() {
    if (m_play == nullptr) return;
    m_play->HideHud();
    DrawClubAndLie(m_club, 0.0f);
    m_play->DrawStrokeNumber(m_strokes);
    m_play->DrawHoleResultPanel(m_strokes - Par(), m_strokes);
}

void CGolfPartner::DrawGiveUpHud() {
    if (m_play == nullptr) return;
    m_play->HideHud();
    DrawClubAndLie(m_club, 0.0f);
    m_play->DrawStrokeNumber(m_strokes);
    m_play->DrawGiveUpPanel();
}

}  // namespace mng_golf
