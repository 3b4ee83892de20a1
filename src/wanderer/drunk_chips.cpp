/*
 * Drives a drunk and the friend beside it through two chips that talk to each other through flags
 * on the characters. The drunk's chip gathers an urge and raises the throwing-up flag, which the
 * friend's chip polls to stop tracing and stand by. In return the friend raises or clears a stop
 * request on the drunk when it changes between holding and walking apart. Each change is spread
 * over several resume points, so that motions and overrides come in order before the trace starts
 * again.
 */
#include "src/wanderer/drunk_chips.h"

#include <cmath>
#include <vector>

#include "src/action/action_manager.h"
#include "src/fighter/fighter.h"
#include "src/wanderer/action_wanderer_manager.h"
#include "src/wanderer/ai_chip_kinds.h"
#include "src/wanderer/animal_chip_common.h"
#include "src/wanderer/random15.h"
#include "src/wanderer/react_chips.h"
#include "src/wanderer/story_chip_start.h"
#include "src/wanderer/walk_entity_trace.h"
#include "src/wanderer/wander_chips.h"

AIChip* CreateAIChipBoozerAction() { return CreateAIChipOfKind<AIChip_BoozerAction>(kAIChipKindBoozerAction); }

namespace {

// Resume points of the drunk's action and of its friend.
constexpr uint32_t kBoozerActionWait = 62;
constexpr uint32_t kBoozerActionThrowing = 47;
constexpr uint32_t kBoozerWatch = 188;
constexpr uint32_t kBoozerHoldWait = 102;
constexpr uint32_t kBoozerHoldOverride = 112;
constexpr uint32_t kBoozerHoldResume = 114;
constexpr uint32_t kBoozerApartWait = 144;
constexpr uint32_t kBoozerApartOverride = 157;
constexpr uint32_t kBoozerApartResume = 168;
// Either bit alone counts as held, since FriendHeld tests for a non-zero result.
constexpr uint32_t kBoozerHeldBits = kWalkerHeldByChip | kWalkerTurning;
constexpr uint32_t kBoozerDodgeLists = 0x7F;  // life lists 0-6

}  // namespace

// ---- the drunk's action

void AIChip_BoozerAction::Begin(int32_t passive, Entity* partner) {
    (void)partner;
    m_urge = 0;
    // A passive chip gathers the urge as usual but Update never lets it throw up.
    m_passive = passive;
}

void AIChip_BoozerAction::MakeOthersDodge() {
    auto* wanderers = GetWandererManager();
    Human* drunk = m_owner;
    if (wanderers == nullptr || drunk == nullptr) return;
    const EntityVec4 at = StreetPositionOf(drunk);
    const float point[3] = {at.x, at.y, at.z};
    // A copy: the manager's answer is reused by the next query. The life lists hold every passer-by once.
    const std::vector<Human*> around = wanderers->GatherInLists(point, kBoozerDodgeRadius, kBoozerDodgeLists);
    for (Human* h : around) {
        if (h == drunk || dynamic_cast<Fighter*>(h) != nullptr) continue;
        const EntityVec4 here = StreetPositionOf(h);
        // The lists are gathered with the same radius, but the squared distance is checked again
        // here: 4 units give a limit of 16.
        if (StreetDistance2(here, at) > kBoozerDodgeRadius * kBoozerDodgeRadius) continue;
        EntityVec4 u{at.x - here.x, at.y - here.y, at.z - here.z, 0};
        const float len = std::sqrt(u.x * u.x + u.y * u.y + u.z * u.z);
        // A passer-by standing exactly on the drunk keeps a zero vector, so there is no division
        // by zero and the side below comes out as 0.
        if (len > 0.0f) u = EntityVec4{u.x / len, u.y / len, u.z / len, 0};
        const EntityVec4 side = h->GetHeadingDir2();
        // The sign of the dot product tells on which side the drunk stands. With side (1, 0, 0)
        // and the drunk toward -x the product is -1 and left is 1; toward +x it is 0.
        const int32_t left = side.x * u.x + side.y * u.y + side.z * u.z < 0.0f ? 1 : 0;
        // The dodge is made for the passer-by, so he must be the current owner while it is created.
        AIChipRunner::SetCurrentOwner(h);
        auto* dodge = static_cast<AIChip_Dodge*>(CreateAIChipDodge());
        if (dodge == nullptr) continue;
        dodge->Begin(drunk, left);
        h->InterruptWithAIChip(dodge);
    }
    // The loop leaves the last passer-by as current owner, so the drunk is put back before Update
    // goes on to play its motion.
    AIChipRunner::SetCurrentOwner(drunk);
}

// Resume points: 62 gathering the urge, 47 throwing up.
int32_t AIChip_BoozerAction::Update() {
    Human* owner = m_owner;
    if (State() == kAIChipStateBegin || State() == kBoozerActionWait) {
        // Each update adds 0 to 9, so reaching 2001 takes at least 223 updates and a different
        // number each time.
        m_urge += Random15() % 10;
        SetState(kBoozerActionWait);
        if (m_urge < kBoozerUrgeLimit) return kAIChipRunning;
        if (m_passive != 0) {
            m_urge = 0;
            return kAIChipRunning;
        }
        // The friend's chip reads this flag from the drunk's status word, so it has to stay raised
        // for as long as the motion lasts.
        StreetSetWalkerFlags(owner, kWalkerThrowingUp, true);
        MakeOthersDodge();
        StreetPlay(this, kBoozerThrowUpMotion);
        SetState(kBoozerActionThrowing);
        return kAIChipRunning;
    }
    // Until the motion may be left the state stays put and the urge does not grow, so one bout
    // cannot run into the next.
    if (State() == kBoozerActionThrowing && StreetMayLeave(this)) {
        StreetSetWalkerFlags(owner, kWalkerThrowingUp, false);
        m_urge = 0;
        SetState(kBoozerActionWait);
    }
    return kAIChipRunning;
}

// ---- the friend

void AIChip_BoozerSupport::Begin(Entity* drunk) {
    ReactBody& body = GetReactBody();
    m_drunk.reset(drunk);
    // The set's own walk must be read before the override below replaces it, or the holding walk
    // would be saved as the one to go back to.
    const int32_t walk = body.ActionSetMotion(m_owner, kBoozerWalkEntry);
    m_savedWalkMotion = walk > 0 ? walk : 0;
    body.SetActionSetOverride(m_owner, kBoozerStandEntry, kBoozerStandByMotion);
    body.SetActionSetOverride(m_owner, kBoozerWalkEntry, kBoozerHoldWalkMotion);
    m_drunkActing = 0;
    m_apart = 0;
}

// Both entries changed in Begin are handed back together by applying the set again, not one by
// one.
void AIChip_BoozerSupport::Exit() { GetReactBody().ReapplyActionSet(m_owner); }

void AIChip_BoozerSupport::StartTrace() {
    auto* trace = static_cast<AIChip_Trace*>(CreateAIChipTrace());
    if (trace == nullptr) return;
    trace->Begin(m_drunk.get(), EntityVec4{1.0f, 0.0f, 0.5f, 0.0f}, 0.5f, 1.0f, 0, 0, 0);
    // The handle is kept so that Update can abandon the trace or see that it has ended.
    StoryStartChild(trace, &m_trace);
}

bool AIChip_BoozerSupport::FriendHeld() const { return m_owner != nullptr && (m_owner->m_statusWord & kBoozerHeldBits) != 0; }

int32_t AIChip_BoozerSupport::Update() {
    ReactBody& body = GetReactBody();
    Human* owner = m_owner;
    auto* drunk = dynamic_cast<Human*>(m_drunk.get());
    switch (State()) {
    case kAIChipStateBegin:
        if (auto* action = static_cast<AIChip_BoozerAction*>(CreateAIChipBoozerAction())) {
            // The friend carries the same action chip in its passive form, so its own urge starts
            // over at the limit and no bout follows.
            action->Begin(1, drunk);
            StoryStartChild(action);
        }
        StartTrace();
        SetState(kBoozerWatch);
        return kAIChipRunning;
    case kBoozerApartWait:
        if (FriendHeld()) return kAIChipRunning;
        // The next state is stored before the early return, so the following update carries on
        // with the override.
        SetState(kBoozerApartOverride);
        if (owner != nullptr && (owner->m_statusWord & kWalkerThrowingUp) == 0) {
            m_motionCommand = body.QueueIdle(owner, 0);
            m_delay = 30;
            return kAIChipRunning;
        }
        [[fallthrough]];
    case kBoozerApartOverride:
        // A set without a walk of its own keeps the holding walk rather than a motion id of nothing.
        if (m_savedWalkMotion > 0) body.SetActionSetOverride(owner, kBoozerWalkEntry, m_savedWalkMotion);
        m_delay = 2;
        SetState(kBoozerApartResume);
        return kAIChipRunning;
    case kBoozerApartResume:
        StreetSetWalkerFlags(drunk, kWalkerStopRequest, true);
        StartTrace();
        m_apart = 1;
        SetState(kBoozerWatch);
        return kAIChipRunning;
    case kBoozerHoldWait:
        // While the friend is held by another chip or still turning, the idle motion is not queued
        // over it.
        if (FriendHeld()) return kAIChipRunning;
        m_motionCommand = body.QueueIdle(owner, kBoozerStandByMotion);
        m_delay = 30;
        SetState(kBoozerHoldOverride);
        return kAIChipRunning;
    case kBoozerHoldOverride:
        // The holding walk goes back in only after the stand-by motion was queued, and the trace
        // that uses it starts one state later.
        body.SetActionSetOverride(owner, kBoozerWalkEntry, kBoozerHoldWalkMotion);
        m_delay = 2;
        SetState(kBoozerHoldResume);
        return kAIChipRunning;
    case kBoozerHoldResume:
        StreetSetWalkerFlags(drunk, kWalkerStopRequest, false);
        StartTrace();
        m_apart = 0;
        SetState(kBoozerWatch);
        return kAIChipRunning;
    default:
        break;
    }
    // Watching. A drunk that is gone or hidden leaves the friend an ordinary passer-by.
    if (drunk == nullptr || (drunk->GetFlags() & kEntityFlagHidden) != 0) {
        if (auto* walk = static_cast<AIChip_Wandering*>(CreateAIChipWandering())) {
            walk->BeginWithRandomOffset();
            AIChipRunner::AddPendingAppend(walk);
        }
        // The wandering chip is appended before this one reports that it is done, so the friend
        // has something to go on with.
        return kAIChipDone;
    }
    const bool throwing = (drunk->m_statusWord & kWalkerThrowingUp) != 0;
    // m_drunkActing remembers the flag from the last look, so each branch runs once per bout, at
    // its start or its end, and not on every update.
    if (m_drunkActing != 0 && !throwing) {
        m_drunkActing = 0;
        // A trace that is still running is left alone, so the friend does not end up with two.
        if (StoryChildEnded(m_trace)) StartTrace();
    } else if (m_drunkActing == 0 && throwing) {
        m_drunkActing = 1;
        AIChip::Abandon(&m_trace);
        StreetPlay(this, kBoozerStandByMotion);
    }
    const EntityVec4 me = StreetPositionOf(owner), there = StreetPositionOf(drunk);
    const EntityVec4 side = owner->GetHeadingDir2();
    float ux = there.x - me.x, uz = there.z - me.z;
    const float len = std::sqrt(ux * ux + uz * uz);
    // With both on the same spot there is no direction to measure, and the division below would
    // fail.
    if (len <= 0.0f) return kAIChipRunning;
    ux /= len;
    uz /= len;
    // The absolute value makes the drunk's left and right side count alike. Straight to the side
    // gives 1, straight ahead gives 0.
    const float c = std::fabs(side.x * ux + side.z * uz);
    if (c <= kBoozerHoldCos) {
        // Values from 0.7 to 0.9 change nothing, which keeps the pair from flipping back and
        // forth. At 0.8 they stay as they are; at 0.5 a holding friend moves apart, and it takes
        // more than 0.9 to hold again.
        if (c < kBoozerApartCos && m_apart == 0) {
            AIChip::Abandon(&m_trace);
            StreetSetWalkerFlags(drunk, kWalkerStopRequest, true);
            SetState(kBoozerApartWait);
        }
    } else if (m_apart != 0) {
        AIChip::Abandon(&m_trace);
        StreetSetWalkerFlags(drunk, kWalkerStopRequest, true);
        SetState(kBoozerHoldWait);
    }
    return kAIChipRunning;
}
