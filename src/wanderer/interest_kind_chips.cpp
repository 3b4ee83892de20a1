/*
 * Runs what a walker does at a point of interest: watching it in passing, stopping, sitting,
 * smoking, standing in a store, or begging near the player. Each chip is a small state machine:
 * Begin sets it up, Update is called again and again and returns running or done, and Exit undoes
 * what was switched on. The owner has to be set before Begin, because several Begins read it. The
 * interest may vanish at any moment, so a callback nulls m_interest and the Updates test it before
 * use. Many effects on the walker go through a table of hooks, where an empty entry skips the
 * effect.
 */
#include "src/wanderer/interest_kind_chips.h"

#include "src/mission/scenario_state.h"

#include <cmath>
#include <cstdlib>

#include "src/effect/human_talk_emotion.h"
#include "src/fighter/stalker_manager.h"
#include "src/human.h"
#include "src/motion/human_motion.h"
#include "src/msg/ambient_voice.h"
#include "src/mission/scenario_state.h"
#include "src/wanderer/ai_chip_kinds.h"
#include "src/wanderer/idle_body.h"
#include "src/wanderer/interest_manager.h"
#include "src/wanderer/path_manager.h"
#include "src/wanderer/random15.h"
#include "src/wanderer/react_body.h"
#include "src/wanderer/react_common.h"
#include "src/wanderer/story_chip_start.h"
#include "src/wanderer/team_action.h"
#include "src/wanderer/walk_path_body.h"

AIChip* CreateAIChipInterestObserve() { return CreateAIChipOfKind<AIChip_InterestObserve>(AIChip_InterestObserve::kKind); }
AIChip* CreateAIChipInterestStop() { return CreateAIChipOfKind<AIChip_InterestStop>(AIChip_InterestStop::kKind); }
AIChip* CreateAIChipInterestSit() { return CreateAIChipOfKind<AIChip_InterestSit>(AIChip_InterestSit::kKind); }
AIChip* CreateAIChipInterestSmoking() { return CreateAIChipOfKind<AIChip_InterestSmoking>(AIChip_InterestSmoking::kKind); }
AIChip* CreateAIChipInterestInStore() { return CreateAIChipOfKind<AIChip_InterestInStore>(AIChip_InterestInStore::kKind); }
AIChip* CreateAIChipInterestOnedari() { return CreateAIChipOfKind<AIChip_InterestOnedari>(AIChip_InterestOnedari::kKind); }

// A missing walker or manager counts as outside the walls.
bool InterestInsideAreaWalls(Human* human) {
    CActWandererPathGroupManager* manager = GetPathGroupManager();
    if (human == nullptr || manager == nullptr) return false;
    EntityVec4 p;
    human->GetPosition(&p);
    return manager->IsInsideAreaWalls(p) != 0;
}

int32_t InterestMotionFrame(Human* human) { return int32_t(GetReactBody().MotionFrame(human)); }

int32_t InterestStoryFlag(int32_t group, int32_t bit) { return CScenarioState::TestFlag(group, bit, 1); }

int32_t InterestLookAroundChance(Human* human) { return human != nullptr ? human->m_interestLevel : 0; }
void InterestSetLookAroundChance(Human* human, int32_t chance) {
    if (human != nullptr) human->SetInterestLevel(chance);
}

void InterestPlayAmbientVoice(Human* human, int32_t category) {
    if (human != nullptr) PlayAmbientVoice(human->GetId(), GetReactBody().CharacterKind(human), category, -1);
}

void InterestSetCollisionHoldBit(Human* human, bool on) {
    if (human != nullptr && human->m_motion != nullptr) human->m_motion->collision.SetNoGravity(on);
}

void InterestSetTurnRate(Human* human, float rate) { GetChipPoseBody().SetIdleParameter(human, rate); }

float InterestMotionFall(Human* human) {
    return human != nullptr && human->m_motion != nullptr ? human->m_motion->GetMoveVector()[1] : 0.0f;
}

// The height matters only when pin is true; releasing ignores it.
void InterestPinHeight(Human* human, float height, bool pin) {
    if (human == nullptr || human->m_motion == nullptr) return;
    if (pin) human->m_motion->SetFootHeight(height);
    else human->m_motion->ReleaseHeight();
}

namespace {
// Yields null when the walker has no such module or it is of another type, so the two callers
// below then do nothing.
HumanTalkEmotion* InterestTalkEmotionOf(Human* human) {
    return human != nullptr ? dynamic_cast<HumanTalkEmotion*>(human->FindModuleByName(kHumanTalkEmotionName)) : nullptr;
}
}  // namespace
void InterestPlayTalkEmotion(Human* human, bool on) {
    if (HumanTalkEmotion* talk = InterestTalkEmotionOf(human)) talk->Play(1, on ? 1 : 0, 0, 0);
}
void InterestSetHeldProp(Human* human, int32_t on) {
    if (HumanTalkEmotion* talk = InterestTalkEmotionOf(human)) talk->SetTalkProp(on);
}

void InterestSetBegging(Human* human, bool on) {
    if (CActStalkerManager* stalkers = GetStalkerManager(); stalkers != nullptr && human != nullptr)
        stalkers->SetBegging(int32_t(human->GetId()), on);
}
// The pending flag is packed into one word, group in the high 16 bits and bit in the low 16:
// 0x00050003 clears bit 3 of group 5. Zero means nothing is pending, and the word is zeroed
// afterwards so that a second call does nothing.
void InterestClearBeggingScenarioFlag() {
    CActStalkerManager* stalkers = GetStalkerManager();
    if (stalkers == nullptr || stalkers->beggingFlag == 0) return;
    CScenarioState::SetFlag(int32_t(stalkers->beggingFlag >> 16), int32_t(stalkers->beggingFlag & 0xFFFFu), 0);
    stalkers->beggingFlag = 0;
}

InterestChipHooks& GetInterestChipHooks() {
    static InterestChipHooks hooks;
    return hooks;
}

// Passes the two known bits on one at a time; other bits in the argument are ignored.
void InterestSetModuleFlags(Human* human, uint32_t bits, bool on) {
    for (uint32_t bit : {kInterestModuleBitA, kInterestModuleBitB})
        if ((bits & bit) != 0) GetChipPoseBody().SetModuleFlag(human, bit, on);
}

// Gives the shortest signed turn from the walker's heading to the target, where 0x10000 is a full
// circle. From 0xF000 to 0x1000 the difference wraps to 0x2000, a short turn through zero and not
// a long one back. The range is -0x8000 to 0x7FFF, and a null walker counts as heading 0.
int32_t InterestHeadingOff(Human* human, int32_t target) {
    const int32_t heading = human != nullptr ? human->GetAngle() : 0;
    return int32_t(int16_t(uint16_t(uint32_t(target - heading) & 0xFFFF)));
}

namespace {

void InterestKindVoice(Human* h, int32_t voice) {
    if (auto f = GetInterestChipHooks().playAmbientVoice) f(h, voice);
}
void InterestKindEmotion(Human* h, bool on) {
    if (auto f = GetInterestChipHooks().playTalkEmotion) f(h, on);
}
void InterestKindProp(Human* h, int32_t on) {
    if (auto f = GetInterestChipHooks().setHeldProp) f(h, on);
}
int32_t InterestKindFrame(Human* h) {
    auto f = GetInterestChipHooks().motionFrame;
    return f != nullptr ? f(h) : 0;
}
void InterestKindPin(Human* h, float height, bool pin) {
    if (auto f = GetInterestChipHooks().pinHeight) f(h, height, pin);
}
// Releasing also clears the bit through the react body, even when no hook is set.
void InterestKindHoldBit(Human* h, bool on) {
    if (auto f = GetInterestChipHooks().setCollisionHoldBit) f(h, on);
    if (!on) GetReactBody().ClearCollisionHoldBit(h);
}
// A conversation is active and its state word is not 3 (the state in which walkers carry on).
bool InterestKindTalkHolds() {
    if (!GetReactBody().ConversationActive()) return false;
    return GetChipPoseBody().ConversationState() != kConversationStateTalking;
}
// Human kinds 41 and 13 have their own motions.
bool InterestKindOwnMotions(Human* h) {
    const int32_t kind = GetReactBody().CharacterKind(h);
    return kind == 41 || kind == 13;
}
// The command was taken and its motion has played out.
bool InterestKindMotionDone(Human* h, int32_t command) {
    // MotionEnded knows nothing of the command, so the command state is tested first to tie the
    // answer to this motion.
    ReactBody& body = GetReactBody();
    return body.CommandState(h, command) != 0 && body.MotionEnded(h);
}
// Pushes a turn to the heading in front of the chip when the walker is more than 512 off it; true when
// a turn was pushed.
bool InterestKindTurnTo(AIChip* self, int32_t heading) {
    // False also comes back when the push itself fails, so a caller then goes on without the turn.
    if (std::abs(InterestHeadingOff(self->m_owner, heading)) <= kInterestHeadingTolerance) return false;
    return StoryPushChip(self, CreateTurnToHeadingChild(heading & 0xFFFF));
}
// Packs one bit from each of two owner words into m_savedFlags; InterestKindRestoreFlags splits
// them again.
void InterestKindSaveFlags(AIChip_InterestKind* c) {
    Human* h = c->m_owner;
    if (h == nullptr) return;
    c->m_savedFlags = (h->m_statusWord & kInterestWalkerCrossing) | (h->m_placementFlags & kInterestSecondWordBit);
}
// Puts back just the two saved bits, so changes made to the other bits in the meantime survive.
void InterestKindRestoreFlags(AIChip_InterestKind* c) {
    Human* h = c->m_owner;
    if (h == nullptr) return;
    h->m_statusWord = (h->m_statusWord & ~kInterestWalkerCrossing) | (c->m_savedFlags & kInterestWalkerCrossing);
    h->m_placementFlags =
        (h->m_placementFlags & ~kInterestSecondWordBit) | (c->m_savedFlags & kInterestSecondWordBit);
}

}  // namespace

// ---- common

AIChip_InterestKind::~AIChip_InterestKind() { ForgetInterest(); }

// Called by the interest as it goes away. It only drops the pointer, and a later ForgetInterest
// then finds nothing to unregister.
void AIChip_InterestKind::OnInterestGone(void* self) { static_cast<AIChip_InterestKind*>(self)->m_interest = nullptr; }

// The old registration is removed first, so a chip is registered with one interest at most. The
// callback carries this chip's address, which is why the destructor must unregister it.
void AIChip_InterestKind::TrackInterest(Interest* interest) {
    ForgetInterest();
    m_interest = interest;
    if (interest != nullptr) interest->AddGoneCallback(&AIChip_InterestKind::OnInterestGone, this);
}

// Does nothing on a second call, so Exit and the destructor can both use it.
void AIChip_InterestKind::ForgetInterest() {
    if (m_interest != nullptr) m_interest->RemoveGoneCallback(this);
    m_interest = nullptr;
}

// ---- observe

void AIChip_InterestObserve::Begin(Interest* interest) {
    TrackInterest(interest);
    auto chance = GetInterestChipHooks().lookAroundChance;
    // The stay lasts 30 to 129 updates plus the walker's look-around chance; a chance of 20 gives
    // 50 to 149.
    m_duration = (chance != nullptr ? chance(m_owner) : 0) + Random15() % 100 + 30;
}

int32_t AIChip_InterestObserve::Update() {
    if (m_owner == nullptr) return kAIChipDone;
    if (State() == kAIChipStateBegin) {
        // The look runs as a child beside this chip, so Update keeps being called meanwhile. The
        // handle is kept to abandon the look at the end.
        if (m_interest != nullptr) StoryStartChild(CreateLookAtChild(m_interest), &m_child);
        // A slow pace drawn once, 0.5, 0.6 or 0.7, and applied again on each update below.
        m_speed = float(Random15() % 3 + 5) / 10.0f;
        m_owner->m_statusWord |= kInterestWalkerBusy;
        SetState(74);
    }
    GetWalkBody().SetMoveSpeed(m_owner, m_speed);
    bool stay = m_interest != nullptr && m_duration > 0;
    if (stay) {
        // The walker stays interested while the spot is within the radius, measured on the ground
        // without height, and no more than a quarter turn (0x4000) to either side of its heading.
        // Walking past the spot therefore ends the chip before the time is up.
        const EntityVec4 me = ReactPositionOf(m_owner);
        const float dx = m_interest->m_spot.x - me.x, dz = m_interest->m_spot.z - me.z;
        stay = dx * dx + dz * dz <= m_interest->m_radiusSquared &&
               std::abs(InterestHeadingOff(m_owner, ReactHeadingOf(dx, dz))) <= 0x4000;
    }
    if (stay) {
        --m_duration;
        return kAIChipRunning;
    }
    AIChip::Abandon(&m_child);
    m_owner->m_statusWord &= ~kInterestWalkerBusy;
    return kAIChipDone;
}

// Clears the busy bit as well, since the chip may be ended before Update reaches its own clean-up.
void AIChip_InterestObserve::Exit() {
    if (m_owner != nullptr) m_owner->m_statusWord &= ~kInterestWalkerBusy;
    ForgetInterest();
}

// ---- stop

void AIChip_InterestStop::Begin(Interest* interest, int32_t voiceMode, int32_t keepGround) {
    TrackInterest(interest);
    m_voiceMode = voiceMode;
    m_keepGround = keepGround;
    // The motion is drawn once here; Update checks later whether the walker has it.
    m_motion = kMotions[Random15() % 3];
}

int32_t AIChip_InterestStop::Update() {
    Human* h = m_owner;
    if (h == nullptr) return kAIChipDone;
    ReactBody& body = GetReactBody();
    switch (State()) {
    case kAIChipStateBegin:
        // The state moves on before the turn is pushed, so the next Update after the turn starts
        // at 49. With no interest or a failed push, 49 runs at once.
        SetState(49);
        if (m_interest != nullptr && StoryPushChip(this, CreateTurnToHeadingChild(m_interest->m_heading & 0xFFFF)))
            return kAIChipRunning;
        [[fallthrough]];
    case 49:
        if (m_voiceMode == 1) InterestKindVoice(h, 16);
        if (m_voiceMode == 2) InterestKindVoice(h, 18);
        if (m_keepGround != 0) body.SetGroundCollision(h, true);
        h->m_statusWord |= kInterestWalkerBusy;
        // A walker without the motion gets -1, and state 68 then has nothing to wait for.
        m_motionCommand = body.HasMotion(h, m_motion) ? body.QueueMotion(h, m_motion, false) : -1;
        SetState(68);
        return kAIChipRunning;
    case 68:
        // A conversation that holds the walkers cuts the stop short: inside the area walls the
        // walker fades out first, elsewhere the chip ends at once. Otherwise it ends when the
        // motion has played out.
        if (InterestKindTalkHolds()) {
            if (auto inWalls = GetInterestChipHooks().insideAreaWalls; inWalls != nullptr && inWalls(h)) {
                // Inside the walls of a conversation the walker fades away instead of walking through it.
                if (auto* fade = static_cast<AIChip_FadeOut*>(CreateAIChipFadeOut())) {
                    fade->Begin(0.1f, 1);
                    StoryPushChip(this, fade);
                }
                // Set even when no fade could be made; the next Update then ends the chip.
                SetState(88);
                return kAIChipRunning;
            }
        } else if (m_motionCommand >= 0 && !InterestKindMotionDone(h, m_motionCommand)) {
            return kAIChipRunning;
        }
        h->m_statusWord &= ~kInterestWalkerBusy;
        return kAIChipDone;
    default:  // 88: the fade ran
        h->m_statusWord &= ~kInterestWalkerBusy;
        return kAIChipDone;
    }
}

// Ground collision is switched off only if this chip was told to switch it on.
void AIChip_InterestStop::Exit() {
    if (m_owner != nullptr && m_keepGround != 0) GetReactBody().SetGroundCollision(m_owner, false);
    if (m_owner != nullptr) m_owner->m_statusWord &= ~kInterestWalkerBusy;
    ForgetInterest();
}

// ---- sit

void AIChip_InterestSit::Begin(Interest* interest, int32_t stay) {
    TrackInterest(interest);
    m_stay = stay;
    // Saved before Update changes anything, so that Exit can put the walker's flags back as they
    // were.
    InterestKindSaveFlags(this);
}

// Pulls the walker towards the seat with a damped step: the new velocity on each axis is half of
// the old velocity plus a sixteenth of the gap. With a gap of 16 from rest the first step is 0.5,
// and the next, over a gap of 15.5, about 0.73.
void AIChip_InterestSit::Glide(bool keepHeight) {
    if (m_interest == nullptr) return;
    constexpr float kTiny = 1.17549435e-38f;  // the smallest normal float
    const EntityVec4 p = ReactPositionOf(m_owner);
    const EntityVec4 seat = m_interest->m_spot;
    float v[3] = {(seat.x - p.x) * 0.0625f + m_velocity.x, (seat.y - p.y) * 0.0625f + m_velocity.y,
                  (seat.z - p.z) * 0.0625f + m_velocity.z};
    for (float& c : v) {
        c *= 0.5f;
        // Drops values below the normal float range, which the repeated halving would otherwise
        // reach.
        if (std::fabs(c) < kTiny) c = 0.0f;
    }
    m_velocity = EntityVec4{v[0], v[1], v[2], 0};
    EntityVec4 next{p.x + v[0], p.y + v[1], p.z + v[2], p.w};
    constexpr float kSnap = 1.0f / 65536.0f;
    // Lands exactly on the seat once all three axes are within 1/65536, so the walker does not
    // creep towards it without end.
    if (std::fabs(seat.x - next.x) < kSnap && std::fabs(seat.y - next.y) < kSnap && std::fabs(seat.z - next.z) < kSnap)
        next = EntityVec4{seat.x, seat.y, seat.z, p.w};
    // Overrides the height last, after the snap, so the walker moves only sideways while it is
    // still upright.
    if (keepHeight) next.y = m_height;
    GetReactBody().WarpTo(m_owner, next);
}

int32_t AIChip_InterestSit::Update() {
    Human* h = m_owner;
    if (h == nullptr) return kAIChipDone;
    ReactBody& body = GetReactBody();
    const auto draw = [] { return Random15(); };
    switch (State()) {
    case kAIChipStateBegin:
    case 67: {
        SetState(67);
        if (m_interest == nullptr) return kAIChipDone;
        // Sit with the back to the seat: face away from the interest's heading.
        const int32_t away = (m_interest->m_heading + 0x8000) & 0xFFFF;
        // Repeats on each update until the walker is within tolerance. QueueFacing is given the
        // signed offset, not the target heading. An interest heading of 0x9000 gives 0x1000 as the
        // way to face.
        const int32_t off = InterestHeadingOff(h, away);
        if (std::abs(off) > kInterestHeadingTolerance) {
            GetWalkBody().ForceMoveSpeed(h, 0.0f);
            body.QueueFacing(h, off);
            return kAIChipRunning;
        }
        InterestKindVoice(h, 10);
        // The standing height, kept for Glide and for the pin during the sitting motion.
        m_height = ReactPositionOf(h).y;
        m_motionCommand = body.QueueMotion(h, 219, false);
        m_wait = 70;
        SetState(76);
        return kAIChipRunning;
    }
    case 76:
        // Counts down before testing: a wait of 70 lets 69 updates pass and acts on the 70th.
        if (--m_wait > 0) return kAIChipRunning;
        InterestKindHoldBit(h, true);
        // Remembered so that Exit releases the bit only while it is still held.
        m_holdBit = true;
        SetState(91);
        [[fallthrough]];
    case 91:
    case 100: {
        // Up to frame 80 of the sitting motion the walker glides at standing height. After it the
        // feet are pinned at that height, once, and the glide also takes the walker to the height
        // of the seat.
        const bool late = InterestKindFrame(h) > 80;
        if (late && !m_pinned) {
            InterestKindPin(h, m_height, true);
            m_pinned = true;
        }
        Glide(!late);
        // Both states run the same code; the number only records which part of the motion is
        // playing.
        SetState(late ? 100 : 91);
        if (!InterestKindMotionDone(h, m_motionCommand)) return kAIChipRunning;
        m_motionCommand = body.QueueMotion(h, 218, false);
        m_wait = 0;
        SetState(108);
        return kAIChipRunning;
    }
    case 108:
        // The pull towards the seat goes on through each seated motion, in case the walker has not
        // reached it yet.
        if (m_interest != nullptr) Glide(false);
        if (!InterestKindMotionDone(h, m_motionCommand)) return kAIChipRunning;
        if (m_emotion) InterestKindEmotion(h, false), m_emotion = false;
        m_motionCommand = body.QueueMotion(h, 218, false);
        // A pause of 0 to 119 updates before the next gesture.
        m_wait = draw() % 120;
        SetState(117);
        return kAIChipRunning;
    case 117: {
        if (m_wait-- > 0) return kAIChipRunning;
        // Passes count only outside conversations and when no lasting stay was asked for. With
        // m_stay set the count never rises, so the walker sits until something else ends the chip.
        if (!body.ConversationActive() && m_stay == 0) ++m_passes;
        if (m_passes > kInterestSitPasses) {
            if (m_emotion) InterestKindEmotion(h, false), m_emotion = false;
            // Getting up releases things in steps: the hold bit on the 30th update, the height pin
            // on the 10th after that, and then the chip waits for the motion to finish.
            m_motionCommand = body.QueueMotion(h, 217, false);
            InterestKindVoice(h, 11);
            m_wait = 30;
            SetState(180);
            return kAIChipRunning;
        }
        // One draw decides both things, so the talk emotion always goes with the gesture at index
        // 3. State 108 switches it off when that gesture is over.
        const int32_t x = draw();
        if (x % 5 == 3) InterestKindEmotion(h, true), m_emotion = true;
        const int32_t* table = InterestKindOwnMotions(h) ? kGesturesA : kGesturesB;
        m_motionCommand = body.QueueMotion(h, table[x % 5], false);
        SetState(108);
        return kAIChipRunning;
    }
    case 180:
        if (--m_wait > 0) return kAIChipRunning;
        InterestKindHoldBit(h, false);
        m_holdBit = false;
        m_wait = 10;
        SetState(182);
        return kAIChipRunning;
    case 182:
        if (--m_wait > 0) return kAIChipRunning;
        if (m_pinned) InterestKindPin(h, 0.0f, false), m_pinned = false;
        SetState(184);
        [[fallthrough]];
    default:  // 184
        return InterestKindMotionDone(h, m_motionCommand) ? kAIChipDone : kAIChipRunning;
    }
}

// May run in any state, so the emotion, hold bit and pin are undone only if their marks are still
// set. The marks are then cleared, which keeps a second call from undoing them again.
void AIChip_InterestSit::Exit() {
    Human* h = m_owner;
    if (h != nullptr) {
        if (m_emotion) InterestKindEmotion(h, false);
        InterestKindRestoreFlags(this);
        if (m_holdBit) InterestKindHoldBit(h, false);
        GetReactBody().ResetModuleCollision(h);
        if (m_pinned) InterestKindPin(h, 0.0f, false);
    }
    m_emotion = m_pinned = m_holdBit = false;
    ForgetInterest();
}

// ---- smoking

void AIChip_InterestSmoking::Begin(Interest* interest, int32_t teamId, int32_t variant) {
    TrackInterest(interest);
    m_variant = variant != 0 ? 1 : 0;
    // A team id of -1 means smoking alone, without an observer.
    if (teamId != -1)
        if (CActionTeam* teams = GetTeamAction()) m_observer = teams->JoinTeam<TeamSmoking>(m_owner, teamId);
}

int32_t AIChip_InterestSmoking::Update() {
    Human* h = m_owner;
    if (h == nullptr) return kAIChipDone;
    ReactBody& body = GetReactBody();
    switch (State()) {
    case kAIChipStateBegin:
        body.SetCollisionOn(h, true);
        // Motion 313 is the one repeated for the puffs, so a walker whose action set lacks it ends
        // here, before the prop appears.
        if (body.ActionSetMotion(h, 313) < 0) return kAIChipDone;
        SetState(110);
        [[fallthrough]];
    case 110:
        // The state stays at 110 during the turn, so the heading is checked again afterwards and
        // the prop comes out only when the walker faces the right way.
        if (m_interest != nullptr && InterestKindTurnTo(this, m_interest->m_heading)) return kAIChipRunning;
        InterestKindProp(h, 1);
        m_propHeld = true;
        InterestSetModuleFlags(h, kInterestModuleBitA | kInterestModuleBitB, true);
        body.SetGroundCollision(h, true);
        m_motionCommand = body.QueueMotion(h, 314, false);
        m_puffs = 0;
        SetState(127);
        return kAIChipRunning;
    case 127:  // the lighting motion, then four puffs
        if (!InterestKindMotionDone(h, m_motionCommand)) return kAIChipRunning;
        // The first motion to end is the lighting one. Each end then starts another puff while the
        // count is below 4, and the fifth end starts the closing motion.
        if (m_puffs < 4) {
            ++m_puffs;
            m_motionCommand = body.QueueMotion(h, 313, false);
            return kAIChipRunning;
        }
        m_motionCommand = body.QueueMotion(h, m_variant == 0 ? 311 : 312, false);
        SetState(133);
        return kAIChipRunning;
    case 133: {  // putting the cigarette away
        const bool own = InterestKindOwnMotions(h);
        // The frame at which the prop leaves the hand depends on the motion set and the variant: a
        // walker with its own motions and variant 1 drops it after frame 47. m_propHeld makes this
        // happen once.
        const int32_t frame = own ? (m_variant == 0 ? 43 : 47) : (m_variant == 0 ? 52 : 45);
        if (m_propHeld && InterestKindFrame(h) > frame) {
            InterestKindProp(h, 0);
            m_propHeld = false;
        }
        if (!InterestKindMotionDone(h, m_motionCommand)) return kAIChipRunning;
        body.QueueIdle(h, 0);
        m_wait = 5;
        SetState(209);
        return kAIChipRunning;
    }
    default:  // 209
        // The wait of 5 gives four more running updates, and the fifth ends the chip.
        return --m_wait > 0 ? kAIChipRunning : kAIChipDone;
    }
}

// The team is left even without an owner. Unlike the sitting chip, this one clears the two flag
// bits outright instead of restoring them, and it takes the prop away if the smoke was cut short.
void AIChip_InterestSmoking::Exit() {
    LeaveTeam(m_observer);
    Human* h = m_owner;
    if (h != nullptr) {
        ReactBody& body = GetReactBody();
        body.SetGroundCollision(h, false);
        body.SetCollisionOn(h, false);
        InterestSetModuleFlags(h, kInterestModuleBitA | kInterestModuleBitB, false);
        h->m_placementFlags &= ~kInterestSecondWordBit;
        h->m_statusWord &= ~kInterestWalkerCrossing;
        if (m_propHeld) InterestKindProp(h, 0);
    }
    m_propHeld = false;
    ForgetInterest();
}

// ---- in store

void AIChip_InterestInStore::Begin(Interest* interest) { TrackInterest(interest); }

int32_t AIChip_InterestInStore::Update() {
    Human* h = m_owner;
    if (h == nullptr) return kAIChipDone;
    ReactBody& body = GetReactBody();
    if (State() == kAIChipStateBegin) {
        // The state stays at the beginning until the heading fits, so the check is repeated after
        // each turn.
        if (m_interest != nullptr && InterestKindTurnTo(this, m_interest->m_heading)) return kAIChipRunning;
        m_motionCommand = body.QueueSetMotion(h, 95, false);  // the action set's standing motion
        SetState(50);
        return kAIChipRunning;
    }
    if (!InterestKindMotionDone(h, m_motionCommand)) return kAIChipRunning;
    // Leaving is decided only between motions: the motion repeats while a conversation is active,
    // and the chip ends at the first motion end without one.
    if (!body.ConversationActive()) return kAIChipDone;
    m_motionCommand = body.QueueSetMotion(h, 95, false);  // the action set's standing motion
    return kAIChipRunning;
}

// ---- onedari

void AIChip_InterestOnedari::Begin() {
    m_player.reset(GetReactBody().Player());
    InterestKindSaveFlags(this);
}

namespace {
// Compares squares, which saves the root, and counts height too, unlike the observing chip. A
// missing walker or player is never near.
bool InterestOnedariNear(Human* h, Entity* player) {
    if (h == nullptr || player == nullptr) return false;
    const EntityVec4 a = ReactPositionOf(h), b = ReactPositionOf(player);
    const float dx = a.x - b.x, dy = a.y - b.y, dz = a.z - b.z;
    return dx * dx + dy * dy + dz * dz <= AIChip_InterestOnedari::kRange * AIChip_InterestOnedari::kRange;
}
}  // namespace

int32_t AIChip_InterestOnedari::Update() {
    Human* h = m_owner;
    if (h == nullptr) return kAIChipDone;
    ReactBody& body = GetReactBody();
    Entity* player = m_player.get();
    switch (State()) {
    case kAIChipStateBegin: {
        auto flag = GetInterestChipHooks().storyFlag;
        // Only marks the chip as done; state 113 acts on it. An absent flag hook counts as a flag
        // that is not set.
        if (body.ConversationActive() && (flag == nullptr || flag(1633, 1) == 0)) m_done = true;
        SetState(113);
        [[fallthrough]];
    }
    case 113:
        // A held walker waits here as long as the player is near; once the player is out of range
        // the chip is done.
        if ((h->m_statusWord & kInterestWalkerHeld) != 0) {
            if (InterestOnedariNear(h, player)) return kAIChipRunning;
            m_done = true;
        }
        if (player != nullptr) StoryStartChild(CreateLookAtChild(player));
        // Leaves the switch for the shared ending below, which clears the scenario flag.
        if (m_done || !InterestOnedariNear(h, player)) break;
        m_motionCommand = body.QueueMotion(h, (Random15() & 1) == 0 ? 1525 : 1526, false);
        // This child watches the distance to the player. State 156 takes an empty handle as the
        // sign to stop, so the chip also ends there if the child could not be started.
        if (auto* range = static_cast<AIChip_OutOfRange*>(CreateAIChipOutOfRange())) {
            range->BeginTarget(player, kRange);
            StoryStartChild(range, &m_child);
        }
        SetState(156);
        return kAIChipRunning;
    case 156:
        if (m_child.chip != nullptr) {
            // Begging goes on: a new motion whenever the last one is over.
            if (body.CommandState(h, m_motionCommand) >= 2 || m_motionCommand < 0)
                m_motionCommand = body.QueueMotion(h, (Random15() & 1) == 0 ? 1525 : 1526, false);
            // Ground collision is switched on only once the walker's motion carries it downwards.
            if (auto fall = GetInterestChipHooks().motionFall; fall != nullptr && fall(h) < 0.0f)
                body.SetGroundCollision(h, true);
            return kAIChipRunning;
        }
        break;
    default: break;
    }
    // Each way out of the switch by break comes through here; Exit does not clear the scenario
    // flag itself.
    if (auto clear = GetInterestChipHooks().clearBeggingScenarioFlag) clear();
    return kAIChipDone;
}

void AIChip_InterestOnedari::Exit() {
    Human* h = m_owner;
    if (h != nullptr) {
        // Begging is switched off however the chip ends, even if it never got as far as the
        // motion.
        if (auto f = GetInterestChipHooks().setBegging) f(h, false);
        InterestKindRestoreFlags(this);
        GetReactBody().ResetModuleCollision(h);
    }
    ForgetInterest();
}
