/*
 * Keeps a walker strolling along path edges, crossing at crosswalks and now and then looking at
 * something. AIChip_Wandering owns a navigator, shares it with the walking and crossing child
 * chips, and hears through an edge callback when a crosswalk edge is entered. That callback only
 * sets m_crosswalkAhead; WaitOnEdge reads it later and leads through waiting, crossing and leaving
 * back to the edge state. AIChip_WalkerLookAt runs beside this as a separate chip that alternates
 * between rolling for a look and watching one.
 */
#include "src/wanderer/wander_chips.h"

#include <cmath>

#include "src/human.h"
#include "src/wanderer/ai_chip_kinds.h"
#include "src/wanderer/crosswalk_chips.h"
#include "src/wanderer/path_manager.h"
#include "src/wanderer/random15.h"
#include "src/wanderer/react_body.h"
#include "src/wanderer/react_common.h"
#include "src/wanderer/walk_path.h"
#include "src/wanderer/walk_path_body.h"
#include "src/wanderer/wanderer.h"

namespace {

// Resume points of the wandering chip.
enum WanderState : uint32_t {
    kWanderOnEdge = 273,
    kWanderCrossWait = 280,
    kWanderCrossing = 290,
    kWanderLeaving = 307,
};
// Resume points of the look-around.
enum WanderLookState : uint32_t {
    kWanderLookRoll = 101,
    kWanderLookWatch = 118,
};

float WanderFraction() { return float(Random15()) * (1.0f / 32767.0f); }

}  // namespace

void WanderEdgeBody::Invoke(PathEdge* edge) { m_chip->OnPathEdge(edge); }

// ---- AIChip_Wandering

void AIChip_Wandering::Begin(float lateralOffset, PathEdge* start, int32_t avoidCrosswalks, int32_t staggering,
                             int32_t fixedSpeed, int32_t noLookAround) {
    Human* owner = m_owner;
    m_staggering = staggering;
    m_fixedSpeed = fixedSpeed;
    m_noLookAround = noLookAround;
    m_lateralOffset = staggering != 0 ? 0.0f : lateralOffset;
    // Without a start edge, the search takes the one nearest to the owner in the default group;
    // with no manager the start stays null and is handed to the walk chip that way.
    if (start == nullptr) {
        if (CActWandererPathGroupManager* manager = GetPathGroupManager()) {
            EntityVec4 at;
            start = manager->FindNearestEdge(&at, manager->GetDefaultGroup(), ReactPositionOf(owner),
                                             kWanderStartSearch, 0);
        }
    }
    m_start.reset(start);
    m_crosswalkExit = EntityVec4{};
    if (owner != nullptr) owner->SetFlags(owner->GetFlags() & ~kEntityFlagPinned);
    delete m_navigator;  // a second set-up starts from a fresh navigator (its bodies go with it)
    m_navigator = new WanderingNavigator;
    m_edgeBody = new WanderEdgeBody(this);
    m_navigator->AddEdgeEnteredCallback(m_edgeBody);
    if (avoidCrosswalks != 0) m_navigator->m_flags |= kNavigatorSkipCrosswalks;
    m_crosswalkAhead = 0;
    m_leavingCrosswalk = 0;
    GetWalkBody().SetWanderingMotionBit(owner, true);
}

void AIChip_Wandering::BeginWithRandomOffset() {
    Begin((2.0f * WanderFraction() - 1.0f) * kWanderLateralSpread, nullptr, 0, 0, 0, 0);
}

void AIChip_Wandering::Exit() {
    GetWalkBody().SetWanderingMotionBit(m_owner, false);
    // The navigator doubles as the mark of a finished set-up: with it null a repeated Exit stops
    // here, and an Update sets the chip up afresh.
    if (m_navigator == nullptr) return;
    m_navigator->m_flags &= ~kNavigatorSkipCrosswalks;
    WalkRemoveNavigatorCallback(m_navigator->m_edgeEntered, m_edgeBody);
    m_edgeBody = nullptr;
    delete m_navigator;
    m_navigator = nullptr;
}

void AIChip_Wandering::OnPathEdge(PathEdge* edge) {
    // The mark stays set when ordinary edges follow, until the crossing is over or Begin runs
    // again.
    if (edge != nullptr && (edge->m_recordFlags & kPathRecordCrosswalk) != 0) m_crosswalkAhead = 1;
}

// Moves an owner who has left a corridor edge back towards it by one fixed step per call. The aim
// is q, on the line from the closest point p to the owner, set kWanderEdgeMargin inside the width
// there. With a width of 2, a margin m below 2 and the owner 5 away from p, q lies 2 - m from p.
void AIChip_Wandering::KeepInsideEdge() {
    Human* owner = m_owner;
    PathEdge* edge = m_navigator != nullptr ? m_navigator->CurrentEdge() : nullptr;
    if (owner == nullptr || edge == nullptr || (edge->m_recordFlags & kPathRecordCorridor) == 0) return;
    const EntityVec4 position = ReactPositionOf(owner);
    if (edge->Contains(position)) return;
    const EntityVec4 p = edge->ClosestPoint(position);
    const float w = EdgeWidthAt(edge, p);
    float ox = position.x - p.x, oy = position.y - p.y, oz = position.z - p.z;
    const float len = std::sqrt(ox * ox + oy * oy + oz * oz);
    if (len > 0.0f) ox /= len, oy /= len, oz /= len;
    const float keep = w > kWanderEdgeMargin ? w - kWanderEdgeMargin : 0.01f;
    const EntityVec4 q{p.x + ox * keep, p.y + oy * keep, p.z + oz * keep, 1};
    float mx = q.x - position.x, my = q.y - position.y, mz = q.z - position.z;
    const float mlen = std::sqrt(mx * mx + my * my + mz * mz);
    // An owner exactly on p gives no direction, so q equals the position and the zero length has
    // to stop here, before the division.
    if (!(mlen > 0.0f)) return;
    const float s = kWanderEdgeStep / mlen;
    GetReactBody().Displace(owner, EntityVec4{mx * s, my * s, mz * s, 0});
}

int32_t AIChip_Wandering::WaitOnEdge() {
    if (m_crosswalkAhead == 0) {
        KeepInsideEdge();
        SetState(kWanderOnEdge);
        return kAIChipRunning;
    }
    SetState(kWanderCrossWait);
    // Running Update again acts on the new state within the same call. It goes one level deep,
    // since the crossing-wait state does not come back to WaitOnEdge.
    return Update();
}

int32_t AIChip_Wandering::Update() {
    Human* owner = m_owner;
    if (owner == nullptr) return kAIChipRunning;
    // A wandering chip made by name without a set-up wanders from where its owner stands.
    if (m_navigator == nullptr) BeginWithRandomOffset();
    switch (State()) {
    case kAIChipStateBegin: {
        if (m_noLookAround == 0)
            if (auto* look = static_cast<AIChip_WalkerLookAt*>(CreateAIChipWalkerLookAt())) {
                look->Reset();
                ReactStartChild(look, nullptr);
            }
        // Ordinary walkers get 0.6 to 1.6; staggering ones get 0.3 to 1.0, which replaces the
        // fixed speed as well.
        float speed = 0.6f + WanderFraction();
        if (m_fixedSpeed != 0) speed = kWanderFixedSpeed;
        if (m_staggering != 0) {
            speed = 0.3f + 0.7f * WanderFraction();
        } else if ((owner->m_statusWord & kWalkerCarriesSecond) != 0) {
            // Of the eight values of the low three bits, 0 and 1 pick style B and the other six
            // pick style A, the one Roll tests.
            owner->m_statusWord |= (Random15() & 7) < 2 ? kWalkerLookStyleB : kWalkerLookStyleA;
        }
        GetWalkBody().ChooseWalkActionSet(owner, m_staggering != 0);
        if (auto* walk = static_cast<AIChip_WalkOnPath*>(CreateAIChipWalkOnPath())) {
            walk->Begin(m_navigator, m_lateralOffset, m_start.get(), speed);
            ReactStartChild(walk, &m_walk);
        }
        m_delay = 1;
        SetState(kWanderOnEdge);
        return kAIChipRunning;
    }
    case kWanderOnEdge:
        return WaitOnEdge();
    case kWanderCrossWait:
        // A held walker stays in this state and is tested again on the next update; neither
        // crossing flag is set before the hold ends.
        if ((owner->m_statusWord & kWalkerHeldByChip) != 0) return kAIChipRunning;
        owner->m_statusWord |= kWalkerCrossing;
        m_navigator->m_flags |= kNavigatorCrossing;
        if (auto* cross = static_cast<AIChip_Crosswalk*>(CreateAIChipCrosswalk())) {
            cross->Begin(m_navigator);
            ReactStartChild(cross, &m_crosswalk);
        } else {
            m_crosswalk.result = kAIChipAbandoned;  // no chip to wait for
        }
        SetState(kWanderCrossing);
        return kAIChipRunning;
    case kWanderCrossing:
        if (m_crosswalk.result <= kAIChipDelayed) return kAIChipRunning;
        m_leavingCrosswalk = 1;
        m_crosswalkExit = ReactPositionOf(owner);
        owner->m_statusWord &= ~kWalkerCrossing;
        SetState(kWanderLeaving);
        [[fallthrough]];
    case kWanderLeaving:
        if (m_leavingCrosswalk != 0) {
            if (StreetDistance(ReactPositionOf(owner), m_crosswalkExit) <= kWanderCrosswalkClearance)
                return kAIChipRunning;
            m_leavingCrosswalk = 0;
        }
        m_navigator->m_flags &= ~(kNavigatorSkipCrosswalks | kNavigatorCrossing);
        // Cleared only once the owner is clear of the exit point, so a crosswalk edge reported
        // during the crossing is dropped too instead of starting another one. WaitOnEdge then
        // finds 0 and returns to the edge state.
        m_crosswalkAhead = 0;
        return WaitOnEdge();
    default:
        return kAIChipRunning;
    }
}

// ---- AIChip_WalkerLookAt

bool AIChip_WalkerLookAt::Roll() {
    Human* owner = m_owner;
    WalkBody& walk = GetWalkBody();
    const int32_t chance = walk.LookAroundChance(owner);
    for (;;) {
        const int32_t x = Random15();
        // With a chance of 30, a draw of 1029 leaves 29 and wins, while 1030 leaves 30 and loses.
        if (x % 100 < chance) {
            Entity* candidate = m_useGivenTarget != 0 ? m_givenTarget.get() : walk.AvoidPartner(owner);
            AIChip_LookAt* look = nullptr;
            if ((owner->m_statusWord & kWalkerLookStyleA) != 0) {
                // Style A takes the candidate on half of the draws and otherwise a point ahead, so
                // it has something to look at even without a candidate.
                if (candidate != nullptr && (Random15() & 1) != 0) {
                    look = static_cast<AIChip_LookAt*>(CreateAIChipLookAt());
                    if (look != nullptr) look->Begin(candidate);
                } else {
                    look = static_cast<AIChip_LookAt*>(CreateAIChipLookAt());
                    if (look != nullptr) {
                        const EntityVec4 p = ReactPositionOf(owner);
                        EntityVec4 d = owner->GetHeadingDir0();
                        const float len = std::sqrt(d.x * d.x + d.y * d.y + d.z * d.z);
                        const float s = len > 0.0f ? kWanderLookAhead / len : 0.0f;
                        look->BeginPoint(EntityVec4{p.x + d.x * s, p.y + d.y * s, p.z + d.z * s, 1});
                    }
                }
            } else if (candidate != nullptr) {
                look = static_cast<AIChip_LookAt*>(CreateAIChipLookAt());
                if (look != nullptr) look->Begin(candidate);
            }
            if (look != nullptr) {
                ReactStartChild(look, &m_look);
                m_timer = 0;
                return true;
            }
            // Nothing to look at: roll again at once. A walker who always wins would never stop rolling, so
            // at a chance of 100 such a roll counts as a failed one.
            if (chance < 100) continue;
        }
        m_cooldown = 1;
        // The pause is 300 to 840 updates in steps of 60: a draw of 17 gives (7 + 5) * 60 = 720.
        m_timer = (Random15() % 10 + 5) * 60;
        return false;
    }
}

int32_t AIChip_WalkerLookAt::Update() {
    if (m_owner == nullptr) return kAIChipRunning;
    switch (State()) {
    case kAIChipStateBegin:
        m_cooldown = 0;
        m_timer = 0;
        SetState(kWanderLookRoll);
        [[fallthrough]];
    case kWanderLookRoll:
        if (m_cooldown != 0) {
            // The timer counts down during a pause here but up during a look in the watch state;
            // Roll sets its starting value for both.
            if (--m_timer > 0) return kAIChipRunning;
            m_cooldown = 0;
        }
        if (Roll()) SetState(kWanderLookWatch);
        return kAIChipRunning;
    case kWanderLookWatch:
        if (m_look.result <= kAIChipDelayed && ++m_timer < kWanderLookLimit) return kAIChipRunning;
        // The look is still pending here only when the time limit ran out; it is abandoned before
        // the next Roll links a new one to m_look.
        if (m_look.chip != nullptr && m_look.result <= kAIChipDelayed) AIChip::Abandon(&m_look);
        m_cooldown = 0;
        SetState(kWanderLookRoll);
        // Rolling again at once lets looks follow back to back; a failed roll stays in the roll
        // state with its pause already set.
        if (Roll()) SetState(kWanderLookWatch);
        return kAIChipRunning;
    default:
        return kAIChipRunning;
    }
}

AIChip* CreateAIChipWandering() { return CreateAIChipOfKind<AIChip_Wandering>(AIChip_Wandering::kKind); }
AIChip* CreateAIChipWalkerLookAt() { return CreateAIChipOfKind<AIChip_WalkerLookAt>(AIChip_WalkerLookAt::kKind); }
