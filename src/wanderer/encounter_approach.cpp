/*
 * Brings a character up to the player around a conversation, using child chips for the gait and
 * the walk and watching the walk's handle for its end. The encounter chip first waits out a talk
 * its owner has no part in, then walks; a talk callback may set a flag that Update turns into a
 * return home. Begin registers the owner with several outside lists and Exit takes it out again.
 * The smoker's chip has no Begin and lasts only while its walk and the calling talk do.
 */
#include "src/wanderer/encounter_approach.h"

#include "src/fighter/fighter.h"
#include "src/human.h"
#include "src/motion/motion_module.h"
#include "src/stage_parts/car_watch_list.h"
#include "src/wanderer/ai_chip_kinds.h"
#include "src/wanderer/encounter_hooks.h"
#include "src/wanderer/react_body.h"
#include "src/wanderer/react_common.h"
#include "src/wanderer/react_control_chips.h"
#include "src/wanderer/walk_entity.h"
#include "src/wanderer/walk_point.h"

namespace {

constexpr uint32_t kEncountApproachWaitTalk = 118;
constexpr uint32_t kEncountApproachWalking = 149;
constexpr uint32_t kSmokingApproachCalling = 72;
constexpr int32_t kSmokingTalkVariant = 1;
constexpr int32_t kSmokingTalkNumber = 16;
constexpr uint32_t kSmokingTalkPartner = 0;
constexpr int32_t kSmokingTalkFlag = 1;

// The callback list takes a plain function and a context, so the chip comes back as a pointer and
// must stay alive until Exit removes the pair.
void EncountApproachTalkThunk(void* context) { static_cast<AIChip_RandomEncountApproach*>(context)->OnTalkEvent(); }

// The walking gait of an approach: the action-set motion of entry 184 at rate 1.2.
void EncountApproachStartGait(Human* owner) {
    auto* gait = static_cast<AIChip_MotionStepControl*>(CreateAIChipMotionStepControl());
    if (gait == nullptr) return;
    gait->BeginForMotion(GetReactBody().ActionSetMotion(owner, kEncountApproachGaitEntry), kEncountApproachGaitRate);
    // No handle is kept, since nothing here needs to know when the gait ends.
    ReactStartChild(gait, nullptr);
}

}  // namespace

void AIChip_RandomEncountApproach::Begin(Entity* target, float distance) {
    Human* owner = m_owner;
    m_distance = distance == 0.0f ? kEncountApproachDefaultDistance : distance;
    m_target.reset(target);
    m_talkOver = 0;
    // m_begun keeps a second Begin from adding the callback twice, while Exit removes it once.
    if (m_begun == 0) EncounterAddTalkCallback(EncountApproachTalkThunk, this);
    m_begun = 1;
    ReactBody& body = GetReactBody();
    if (owner != nullptr) {
        m_savedEntityFlags = owner->GetFlags();
        owner->SetFlags(m_savedEntityFlags | kEntityFlagEngaged);
        owner->m_statusWord |= kEncountApproachWalkerFlag;
    }
    // The old collision setting is read before the next line switches it on, so Exit knows whether
    // to switch it off again.
    m_collisionWasOff = body.CollisionOn(owner) ? 0 : 1;
    body.SetCollisionOn(owner, true);
    EncounterAddKeepAliveHuman(owner);
    // The camera kind is looked up once here; a later change of camera does not affect the
    // counter.
    m_cameraFlag = EncounterCameraKind(1) == kEncountApproachCameraKind ? 1 : 0;
}

void AIChip_RandomEncountApproach::BeginForPlayer(float distance) { Begin(GetPlayerFighter(), distance); }

void AIChip_RandomEncountApproach::OnTalkEvent() {
    // A talk without the owner only sets a flag. Update does the ending, so the walk is not torn
    // down from inside the callback.
    if (!GetReactBody().TalkParticipant(m_owner)) {
        m_talkOver = 1;
    } else if (m_cameraFlag != 0) {
        EncounterAddNamedCounter(kEncountApproachCounter, 1);
    }
}

void AIChip_RandomEncountApproach::Exit() {
    Human* owner = m_owner;
    // The watch list is filled by Update and not by Begin, so the owner is taken out before the
    // m_begun check can return.
    CarWatchList::Remove(owner);
    if (m_begun == 0) return;
    EncounterRemoveKeepAliveHuman(owner);
    if (m_collisionWasOff != 0) GetReactBody().SetCollisionOn(owner, false);
    EncounterRemoveTalkCallback(EncountApproachTalkThunk, this);
    m_begun = 0;
}

int32_t AIChip_RandomEncountApproach::Update() {
    Human* owner = m_owner;
    ReactBody& body = GetReactBody();
    switch (State()) {
    case kAIChipStateBegin: {
        const int32_t idle = body.QueueIdle(owner, 0);
        // A negative id means that no idle was queued, so there is no command whose end mode could
        // be set.
        if (owner != nullptr && idle >= 0)
            if (auto* module = dynamic_cast<MotionModule*>(owner->FindModuleByName("MotionModule")))
                module->SetCommandEndMode(idle, 1);
        CarWatchList::Add(owner);
        SetState(kEncountApproachWaitTalk);
        [[fallthrough]];
    }
    case kEncountApproachWaitTalk: {
        // The wait applies only to a conversation that leaves the owner out. With no talk, or with
        // the owner in it, the walk starts in this same update.
        if (body.ConversationActive() && !body.TalkParticipant(owner)) return kAIChipRunning;
        EncountApproachStartGait(owner);
        // The distance measure comes from an optional hook, and without it the approach simply
        // runs without one.
        if (EncounterHooks& h = GetEncounterHooks(); h.createChaseDistanceMeasure != nullptr)
            ReactStartChild(h.createChaseDistanceMeasure(), nullptr);
        if (auto* approach = static_cast<AIChip_Approach*>(CreateAIChipApproach())) {
            approach->BeginWithRadius(m_target.get(), m_distance, 1, kEncountApproachRunRadius);
            ReactStartChild(approach, &m_approach);
        }
        SetState(kEncountApproachWalking);
        [[fallthrough]];
    }
    case kEncountApproachWalking:
        // A result up to kAIChipDelayed means the walk is still under way. Once it is past that
        // the approach ends here, and no return home is added.
        if (m_approach.result <= kAIChipDelayed) {
            if (m_talkOver == 0) return kAIChipRunning;
            // The walk is dropped before the return home is appended, so two chips do not steer
            // the owner at once.
            AIChip::Abandon(&m_approach);
            if (auto* home = static_cast<AIChip_ReturnHome*>(CreateAIChipReturnHome())) {
                home->Begin();
                AIChipRunner::AddPendingAppend(home);
            }
        }
        // Only the engaged bit goes back to what it was: other bits may have changed meanwhile.
        if (owner != nullptr)
            owner->SetFlags((owner->GetFlags() & ~kEntityFlagEngaged) | (m_savedEntityFlags & kEntityFlagEngaged));
        return kAIChipDone;
    default:
        return kAIChipDone;
    }
}

int32_t AIChip_SmokingEncountApproach::Update() {
    Human* owner = m_owner;
    ReactBody& body = GetReactBody();
    switch (State()) {
    case kAIChipStateBegin:
        EncountApproachStartGait(owner);
        if (auto* approach = static_cast<AIChip_Approach*>(CreateAIChipApproach())) {
            approach->Begin(GetPlayerFighter(), kSmokingApproachDistance);
            ReactStartChild(approach, &m_approach);
        }
        SetState(kSmokingApproachCalling);
        [[fallthrough]];
    case kSmokingApproachCalling: {
        // The smoker's chip ends with its walk, whether or not the follow-up talk was asked for.
        if (m_approach.result > kAIChipDelayed) return kAIChipDone;
        // It also ends as soon as the calling talk stops or gives way to a talk of another kind.
        if (!body.ConversationActive() || EncounterTalkKind() != kSmokingTalkKind) return kAIChipDone;
        Fighter* player = GetPlayerFighter();
        if (owner != nullptr && player != nullptr) {
            const EntityVec4 a = ReactPositionOf(owner), p = ReactPositionOf(player);
            // The limit is compared with a plain length, not a square. The request is repeated on
            // each update while the player is closer than 2.25.
            if (ReactHorizontalLength(p.x - a.x, p.z - a.z) < kSmokingTalkDistance)
                EncounterRequestTalk(owner->GetId(), kSmokingTalkVariant, kSmokingTalkNumber, kSmokingTalkPartner,
                                     kSmokingTalkFlag);
        }
        return kAIChipRunning;
    }
    default:
        return kAIChipDone;
    }
}
