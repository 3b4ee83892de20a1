/*
 * Drives one member of the wall as a state machine and lets the wanderer manager turn placed
 * people into such members. MakeSPWallers gives each a chip whose Begin joins the team and
 * registers a callback, and lays out the ring once the loop is over. Apart from the warp, which
 * moves the member at once, team events only leave flag bits, offsets and a centre on the chip.
 * Update reads them in its own time, with kSPWallerHoldTest as the state to which holding,
 * arriving and a bump while standing return.
 */
#include "src/wanderer/sp_wall_chip.h"

#include <cmath>
#include <cstdio>

#include "engine/base/angle.h"
#include "engine/base/heap.h"
#include "engine/base/heap_category.h"
#include "src/entity/translator.h"
#include "src/human.h"
#include "src/reactive_object/kind_key.h"
#include "src/reactive_object/kind_resource.h"
#include "src/wanderer/action_wanderer_manager.h"
#include "src/wanderer/ai_chip_kinds.h"
#include "src/wanderer/onlooker_chips.h"
#include "src/wanderer/onlooker_world.h"
#include "src/wanderer/random15.h"
#include "src/wanderer/react_body.h"
#include "src/wanderer/react_common.h"
#include "src/wanderer/team_wall.h"

// Rows are indexed by m_look and walks by SPWallerQuadrant, so look 1 moving backwards (quadrant
// 2) plays 4743.
const SPWallerMotions kSPWallerMotionTable[kSPWallerLooks] = {
    {4658, 4657, {4660, 4662, 4659, 4661}},
    {4742, 4657, {4744, 4746, 4743, 4745}},
    {255, 618, {274, 276, 273, 275}},
};

namespace {

constexpr float kSPWallerGroundLift = 2.0f;
constexpr float kSPWallerGroundDepth = 100.0f;
constexpr uint32_t kSPWallerGroundMask = 1;
constexpr int32_t kSPWallerExpectedSize = 60;
constexpr uint32_t kSPWallerWalkerFlag = 0x4000000;
constexpr int32_t kSPWallerHeldHand = 1;
constexpr float kSPWallerStepScale = 0.03f;
constexpr float kSPWallerSpeedScale = 0.8f;
// Caps the state changes within one Update; when it is reached, the next Update goes on from the
// state set last.
constexpr int32_t kSPWallerLoopGuard = 16;

enum : uint32_t {
    kSPWallerStart = 1,
    kSPWallerAlarmState = 270,
    kSPWallerHeld = 275,
    kSPWallerStandBump = 293,
    kSPWallerHoldTest = 297,
    kSPWallerSetOut = 322,
    kSPWallerWalkBump = 401,
    kSPWallerWalk = 405,
    kSPWallerWaitSlot = 239,
};

// The context is the raw chip pointer given to AddCallback in Begin, so the membership must end
// before the chip does.
void SPWallerTeamThunk(void* context, TeamSubjectBase* team) {
    static_cast<AIChip_SPWaller*>(context)->OnTeamEvent(team);
}

float SPWallerRandomFraction() { return float(Random15()) / 32767.0f; }

EntityVec4 SPWallerPosition(Entity* e) { return ReactPositionOf(e); }

}  // namespace

// A point at y 5 is probed from 7 down to -93. On a miss the result is 7, not 5, so the caller
// places the person 2.0 above the point asked for.
EntityVec4 SPWallerDropToGround(const EntityVec4& point) {
    const EntityVec4 raised{point.x, point.y + kSPWallerGroundLift, point.z, point.w};
    const EntityVec4 below{raised.x, raised.y - kSPWallerGroundDepth, raised.z, raised.w};
    EntityVec4 hit;
    if (GetOnlookerWorld().SegmentHit(raised, below, kSPWallerGroundMask, &hit)) return hit;
    return raised;
}

// Null for a member that could not join, so every state that reads the wall tests for it first.
TeamSPWall* AIChip_SPWaller::Wall() const { return m_observer != nullptr ? m_observer->Team() : nullptr; }

void AIChip_SPWaller::PlayIdle(bool forced) {
    GetReactBody().QueueMotion(m_owner, kSPWallerMotionTable[m_look].idle, forced);
}

// A failed join is not fatal: without an observer Wall() stays null and the member remains in
// kSPWallerWaitSlot.
void AIChip_SPWaller::Begin() {
    Human* owner = m_owner;
    if (owner == nullptr) return;
    OnlookerWorld& world = GetOnlookerWorld();
    ReactBody& body = GetReactBody();
    if (CActionTeam* teams = GetTeamAction()) {
        // The team is made by whichever member comes first; those after it find it and only join.
        if (teams->GetTeam<TeamSPWall>(0) == nullptr) teams->CreateTeam<TeamSPWall>(kSPWallerExpectedSize, true);
        m_observer = teams->JoinTeam<TeamSPWall>(owner, -1);
        if (m_observer != nullptr) m_observer->AddCallback(&SPWallerTeamThunk, this);
    }
    if (SPWallEquipGate() == 1) {
        char model[32];
        // The model number runs from 1 to 20: a draw of 27 gives 8 and the suffix "08". The
        // finished name has 22 characters, which the 32-byte buffer holds with its end.
        std::snprintf(model, sizeof model, kSPWallerShieldModel, Random15() % 20 + 1);
        world.ChangeModel(owner, model);
        world.SpawnHeldObject(owner, kSPWallerShieldObject, kSPWallerHeldHand);
        m_look = Random15() % 100 < 50 ? 0 : 1;
    } else {
        m_look = kSPWallerPlainLook;
    }
    body.SetCollisionOn(owner, true);
    body.ClearCollisionHoldBit(owner);
    body.SetGroundCollision(owner, false);
    owner->m_placementFlags |= kOnlookerPlacementWatching;
    owner->m_statusWord |= kSPWallerWalkerFlag;
    m_speed = 1.0f;
    m_startDelay = 0;
    m_bumpCooldown = 0;
    // kSPWallerFirstMove lets the first walk start without a delay, and kSPWallerPendingMotion
    // keeps to the forward walk until the first module is ready. The slot bit is not set here,
    // since only the set-up event brings a valid offset.
    m_flagWord = (m_flagWord | kSPWallerFirstMove | kSPWallerPendingMotion) & ~(kSPWallerAlarm | kSPWallerHold);
    world.ApplyPendingMotion(owner);
}

// The destructor calls this as well, so the membership is given back even when the chip is deleted
// without a regular end.
void AIChip_SPWaller::Exit() {
    if (m_observer != nullptr) LeaveTeam(m_observer);
}

// The wall's fields belong to the event being sent, so what is needed later is copied here. Flag
// bits are used instead of state changes so that Update can finish a bump or a walk before it
// reacts.
void AIChip_SPWaller::OnTeamEvent(TeamSubjectBase* team) {
    auto* wall = static_cast<TeamSPWall*>(team);
    switch (wall->m_event) {
    case kSPWallEventSetUp:
        m_flagWord |= kSPWallerSlotAssigned;
        m_baseOffset = wall->m_memberOffset;
        m_offset = wall->m_memberOffset;
        // Integer division gives the row: member 30 with 27 per row stands in row 1. The test
        // keeps an empty row size from dividing by zero.
        m_row = uint16_t(wall->m_membersPerRow > 0 ? wall->m_memberIndex / wall->m_membersPerRow : 0);
        break;
    case kSPWallEventFollow:
        // Row 0 gets 1 to 10 and row 1 gets 9 to 18, so the outer row reacts later. The added 1
        // matters: the walk state takes the new centre when the count drops to 0, which a count
        // starting at 0 would never do.
        m_startDelay = uint16_t(Random15() % 10 + m_row * 8 + 1);
        m_flagWord |= kSPWallerMoving;
        break;
    case kSPWallEventMovedAway:
        m_flagWord |= kSPWallerMoving;
        break;
    case kSPWallEventLeftBounds:
        // Takes the new centre at once, without the start delay of the follow event.
        m_targetCentre = wall->m_centre;
        m_flagWord |= kSPWallerMoving;
        break;
    case kSPWallEventHeatAction:
        if (g_SPWallHeatFlag != 0) m_flagWord |= kSPWallerAlarm;
        // Hold replaces moving, but only kSPWallerHoldTest looks at it; a member already walking
        // first reaches its slot.
        m_flagWord = (m_flagWord | kSPWallerHold) & ~kSPWallerMoving;
        break;
    case kSPWallEventWarp: {
        // The place must be saved before the warp, because kSPWallerHeld puts the member back
        // there. With m_keepPosition set, the place saved earlier stays valid.
        if (wall->m_keepPosition == 0) m_savedPosition = SPWallerPosition(m_owner);
        const EntityVec4 w = wall->m_warpPosition;
        GetReactBody().WarpTo(m_owner,
                              SPWallerDropToGround(EntityVec4{w.x + m_offset.x, w.y + m_offset.y, w.z + m_offset.z, 1}));
        break;
    }
    default:
        break;
    }
}

// The test point lies one unit ahead of the member: at heading 0 that is z + 1. The limit is a
// squared distance, so 0.35 means the player is within about 0.59 of that point.
bool AIChip_SPWaller::CheckBump() {
    OnlookerWorld& world = GetOnlookerWorld();
    // The easiest level never bumps the player.
    if (world.Difficulty() == 0) return false;
    // The cool-down counts calls, not time, and does not run while a bump plays. After a bump the
    // next 60 calls return false and the 61st tests the distance again.
    if (m_bumpCooldown > 0) {
        --m_bumpCooldown;
        return false;
    }
    Entity* player = world.Player();
    if (player == nullptr || world.HeatActionActive() || world.PlayerModeWord() == kSPWallerPlayerBusyMode) return false;
    const EntityVec4 own = SPWallerPosition(m_owner);
    const int32_t heading = m_owner != nullptr ? m_owner->GetAngle() : 0;
    const EntityVec4 front{own.x + vqd::angle16_sin(heading & 0xFFFF), own.y, own.z + vqd::angle16_cos(heading & 0xFFFF),
                           1};
    if (StreetGround2(SPWallerPosition(player), front) >= kSPWallerBumpReachSq) return false;
    m_bumpCooldown = kSPWallerBumpCooldown;
    return true;
}

int32_t AIChip_SPWaller::StartBump(uint32_t waitState) {
    ReactBody& body = GetReactBody();
    // The motion is read before the bump is queued; the bump states put it back afterwards, so a
    // walker resumes the walk of its quadrant.
    m_savedMotion = body.CurrentMotion(m_owner);
    GetOnlookerWorld().PushPlayerBackFrom(SPWallerPosition(m_owner));
    body.QueueMotion(m_owner, kSPWallerMotionTable[m_look].bump, false);
    SetState(waitState);
    return kAIChipRunning;
}

// In the state switch, continue handles the new state within the same Update, while return waits
// for the next one.
int32_t AIChip_SPWaller::Update() {
    Human* owner = m_owner;
    if (owner == nullptr) return kAIChipDone;
    ReactBody& body = GetReactBody();
    OnlookerWorld& world = GetOnlookerWorld();
    TeamSPWall* wall = Wall();
    for (int32_t guard = 0; guard < kSPWallerLoopGuard; ++guard) {
        // Read anew on each pass, since a state may have warped the owner before continuing.
        const EntityVec4 own = SPWallerPosition(owner);
        switch (State()) {
        case kSPWallerStart:
            ReactStartChild(OnlookerMakeLook(world.Player(), 0), nullptr);
            SetState(kSPWallerWaitSlot);
            continue;

        case kSPWallerWaitSlot: {
            // Both are needed: the bit says that m_offset is valid, and the wall supplies the
            // centre.
            if ((m_flagWord & kSPWallerSlotAssigned) == 0 || wall == nullptr) return kAIChipRunning;
            const bool shield = m_look < kSPWallerPlainLook;
            // Members first appear outside their slots and close in on the first walk: an offset
            // of 3 places a shield bearer 6.6 from the centre and a plain member 5.4.
            const float spread = shield ? 2.2f : 1.8f;
            const EntityVec4 c = wall->m_centre;
            body.WarpTo(owner, SPWallerDropToGround(EntityVec4{c.x + m_offset.x * spread, c.y + m_offset.y * spread,
                                                               c.z + m_offset.z * spread, 1}));
            m_speed = SPWallerRandomFraction() * 0.4f + (shield ? 0.9f : 0.5f) - float(m_row) * 0.2f;
            m_targetCentre = c;
            PlayIdle(false);
            SetState(kSPWallerHoldTest);
            continue;
        }

        case kSPWallerHoldTest:
            // Hold is tested before moving, so a heat action wins over a pending walk.
            if ((m_flagWord & kSPWallerHold) != 0) {
                SetState(kSPWallerHeld);
                continue;
            }
            if ((m_flagWord & kSPWallerMoving) == 0) {
                if (CheckBump()) return StartBump(kSPWallerStandBump);
                return kAIChipRunning;
            }
            // Gives 0.9 to 1.1 in row 0 and 1.1 to 1.3 in row 1. The speed is drawn anew before
            // every set-out, so the reductions made there do not add up.
            m_speed = SPWallerRandomFraction() * 0.2f + 0.9f + float(m_row) * 0.2f;
            {
                // Loosens the ring: row 0 varies by 0.95 to 1.05, later rows by 0.9 to 1.2. The
                // factor applies to m_baseOffset rather than the last m_offset, or the slots would
                // drift with each move.
                const float factor = m_row > 0 ? SPWallerRandomFraction() * 0.3f + 0.9f
                                               : SPWallerRandomFraction() * 0.1f + 0.95f;
                m_offset = EntityVec4{m_baseOffset.x * factor, m_baseOffset.y * factor, m_baseOffset.z * factor, 0};
            }
            SetState(kSPWallerSetOut);
            // The first set-out continues straight into the walk, a little slower and with no
            // delay drawn.
            if ((m_flagWord & kSPWallerFirstMove) != 0) {
                m_flagWord &= ~kSPWallerFirstMove;
                m_speed -= 0.1f;
                continue;
            }
            // The rows set out one after another, the outer ones later.
            m_delay = int32_t(m_row) * 15 + Random15() % (int32_t(m_row) * 15 + 25);
            // The state is already kSPWallerSetOut. The delay drawn is 0 to 24 for row 0 and 15 to
            // 54 for row 1.
            return kAIChipRunning;

        case kSPWallerHeld:
            // While the heat action lasts the member stays here, leaving only to play the alarm
            // motion once.
            if (world.HeatActionActive()) {
                if ((m_flagWord & kSPWallerAlarm) != 0) {
                    m_delay = Random15() % 10;
                    SetState(kSPWallerAlarmState);
                }
                return kAIChipRunning;
            }
            body.WarpTo(owner, m_savedPosition);
            PlayIdle(true);
            // Setting the moving bit sends the member from the saved place back to its slot, even
            // if the wall sends no new event.
            m_flagWord = (m_flagWord & ~kSPWallerHold) | kSPWallerMoving;
            SetState(kSPWallerHoldTest);
            continue;

        case kSPWallerAlarmState: {
            // Cleared first, because kSPWallerHeld would otherwise send the member here again and
            // repeat the alarm.
            m_flagWord &= ~kSPWallerAlarm;
            // Shield bearers draw from the first three motions only; the fourth, 229, is left to
            // the plain look.
            const int32_t pick = m_look < kSPWallerPlainLook ? Random15() % 3 : Random15() % 4;
            body.QueueMotion(owner, kSPWallerAlarmMotions[pick], false);
            SetState(kSPWallerHeld);
            return kAIChipRunning;
        }

        case kSPWallerStandBump:
        case kSPWallerWalkBump:
            if (!OnlookerMotionMayBeLeft(owner)) return kAIChipRunning;
            body.QueueMotion(owner, m_savedMotion, false);
            // State() still names the bump here, which tells whether the member was standing or
            // walking before it.
            SetState(State() == kSPWallerStandBump ? kSPWallerHoldTest : kSPWallerWalk);
            return kAIChipRunning;

        case kSPWallerSetOut: {
            if (wall == nullptr) return kAIChipRunning;
            m_targetCentre = wall->m_centre;
            // The negated offset points from the slot to the centre, so the member faces inward
            // and may have to walk sideways or backwards.
            owner->SetAngle(ReactHeadingOf(-m_offset.x, -m_offset.z));
            const EntityVec4 point{m_targetCentre.x + m_offset.x, m_targetCentre.y + m_offset.y,
                                   m_targetCentre.z + m_offset.z, 1};
            // The cast to 16 bits wraps the difference to a signed half turn: 0xC000 becomes
            // -0x4000, for which SPWallerQuadrant gives 3.
            const int32_t angle = int16_t(uint16_t(ReactHeadingOf(point.x - own.x, point.z - own.z) - owner->GetAngle()));
            const int32_t q = (m_flagWord & kSPWallerPendingMotion) != 0 ? 0 : SPWallerQuadrant(angle);
            body.QueueMotion(owner, kSPWallerMotionTable[m_look].walk[q], false);
            if (q == 1 || q == 3) m_speed *= 0.9f;
            else if (q == 2) m_speed *= 0.85f;
            SetState(kSPWallerWalk);
            return kAIChipRunning;
        }

        case kSPWallerWalk: {
            if (wall == nullptr) return kAIChipRunning;
            if ((m_flagWord & kSPWallerPendingMotion) != 0 && world.FirstModuleReady(owner)) {
                m_flagWord &= ~kSPWallerPendingMotion;
                world.ApplyPendingMotion(owner);
            }
            // Set again on every walking update, so one member still under way is enough to mark
            // the wall as moving.
            wall->m_someoneMoves = 1;
            // Until the count runs out the member keeps heading for the old centre, which staggers
            // the rows when the wall follows the player.
            if (m_startDelay > 0 && --m_startDelay == 0) m_targetCentre = wall->m_centre;
            if (m_observer != nullptr) m_observer->m_standingPoint = own;
            EntityVec4 point{m_targetCentre.x + m_offset.x, m_targetCentre.y + m_offset.y, m_targetCentre.z + m_offset.z,
                             1};
            // Arriving at the slot is not enough. If the wall's centre has meanwhile moved by more
            // than 0.1 on any axis, the member takes the new centre and walks on without an idle
            // in between.
            if (StreetGround2(own, point) < kSPWallerArriveDistance * kSPWallerArriveDistance) {
                const EntityVec4 c = wall->m_centre;
                if (std::fabs(c.x - m_targetCentre.x) <= kSPWallerCentreSlack &&
                    std::fabs(c.y - m_targetCentre.y) <= kSPWallerCentreSlack &&
                    std::fabs(c.z - m_targetCentre.z) <= kSPWallerCentreSlack) {
                    m_flagWord &= ~kSPWallerMoving;
                    PlayIdle(false);
                    SetState(kSPWallerHoldTest);
                    return kAIChipRunning;
                }
                m_targetCentre = c;
                point = EntityVec4{c.x + m_offset.x, c.y + m_offset.y, c.z + m_offset.z, 1};
            }
            const float dx = point.x - own.x, dz = point.z - own.z;
            const float len = std::sqrt(dx * dx + dz * dz);
            // A member exactly on its point has no direction, and dividing by a zero length would
            // spoil its position.
            if (len > 0) {
                // At speed 1.0 this is 0.03 per update, with the motion scaled to 0.8. Both follow
                // m_speed, so steps and motion stay in proportion.
                const float step = m_speed * kSPWallerStepScale;
                body.Displace(owner, EntityVec4{dx / len * step, 0, dz / len * step, 0});
            }
            world.SetSpeedScale(owner, kSPWallerSpeedScale * m_speed);
            if (CheckBump()) return StartBump(kSPWallerWalkBump);
            return kAIChipRunning;
        }

        default:
            // With a slot already assigned, the member passes straight through that state and is
            // warped to the ring again.
            SetState(kSPWallerWaitSlot);
            continue;
        }
    }
    return kAIChipRunning;
}

// ---- the wanderer manager's services for the special wall

void CActionWandererManager::RequestWallProp() {
    // ReleaseWallProp tests the same condition, so a request is matched only if the answer is the
    // same at both calls.
    if (!GetOnlookerWorld().BattleWallCondition()) return;
    uint8_t key[16] = {};
    MakeUpperNameKey16(kSPWallerShieldObject, key);
    RequestReactiveObjectResource(key, 0);
}

void CActionWandererManager::ReleaseWallProp() {
    if (!GetOnlookerWorld().BattleWallCondition()) return;
    uint8_t key[16] = {};
    MakeUpperNameKey16(kSPWallerShieldObject, key);
    ReleaseReactiveObjectResource(key, 0, 0);
}

int32_t CActionWandererManager::MakeSPWallers() {
    if (!GetOnlookerWorld().BattleWallCondition()) return 0;
    vqd::heap_push_category(vqd::eHEAP_CATEGORY_WANDERER, 0);
    g_SPWallEquipCountdown = kSPWallerEquipCount;
    int32_t armed = 0;
    HumanList& placed = List(eWandererPlaced);
    for (HumanListLink* l = placed.first; l != placed.Head() && armed < kSPWallerMaxMembers;) {
        // Taken before the release and the new chip, either of which may move the human to another
        // list.
        HumanListLink* next = l->next;
        Human* human = l->owner;
        if (WandererTranslator* t = EnsureWandererTranslator(human)) {
            // The old behaviour goes first, so that its memberships are given back before the new chip's.
            t->Release();
            // Set before the chip is created: Begin reads m_owner, which nothing here assigns, and
            // does nothing without it.
            AIChipRunner::SetCurrentOwner(human);
            auto* chip = static_cast<AIChip_SPWaller*>(CreateAIChipSPWaller());
            if (chip != nullptr) {
                chip->Begin();
                human->StartAIChip(chip);
                // Counts only people who got a chip, so those skipped do not use up the 54 places.
                ++armed;
            }
        }
        l = next;
    }
    vqd::heap_pop_category();
    // Comes after the loop so that the ring is laid out for all who joined; until their slots are
    // assigned they wait in kSPWallerWaitSlot.
    if (CActionTeam* teams = GetTeamAction())
        if (TeamSPWall* ring = teams->GetTeam<TeamSPWall>(0)) ring->SetUpRing(kSPWallerRows, kSPWallerSpacing, -1);
    return armed;
}
