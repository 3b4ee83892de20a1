/*
 * Runs the members of an encounter before and into a fight: they loiter between points or idle in
 * place, look around in three motions, and finally run at the player. Loitering and idling both
 * start a watcher child that changes the member's mode from the meter, the camera and how long the
 * member is kept in the middle of the screen. Update methods are resumed by state, with the last
 * queued command or a child's handle telling when to move on. The battle start is installed from
 * outside as the fighter's new root chip.
 */
#include "src/wanderer/encounter_chips.h"

#include <cmath>
#include <cstring>

#include "engine/base/angle.h"
#include "src/action/action_fighter_manager.h"
#include "src/action/action_manager.h"
#include "src/fighter/fighter.h"
#include "src/human.h"
#include "src/motion/human_motion.h"
#include "src/msg/placement_set.h"
#include "src/wanderer/action_wanderer_manager.h"
#include "src/wanderer/ai_chip_kinds.h"
#include "src/wanderer/chip_sight.h"
#include "src/wanderer/encounter_hooks.h"
#include "src/wanderer/path_graph.h"
#include "src/wanderer/path_manager.h"
#include "src/wanderer/path_search.h"
#include "src/wanderer/random15.h"
#include "src/wanderer/react_body.h"
#include "src/wanderer/react_common.h"
#include "src/wanderer/walk_entity.h"
#include "src/wanderer/walk_point.h"

namespace {

// Resume points.
constexpr uint32_t kEncountAroundLoiter = 151;
constexpr uint32_t kEncountAroundLookSecond = 159;
constexpr uint32_t kEncountAroundLookThird = 164;
constexpr uint32_t kEncountAroundLookEnd = 169;
constexpr uint32_t kEncountIdleWait = 88;
constexpr uint32_t kEncountIdleLookSecond = 95;
constexpr uint32_t kEncountIdleLookThird = 100;
constexpr uint32_t kEncountIdleLookEnd = 105;
constexpr uint32_t kEncountStartTurn = 75;
constexpr uint32_t kEncountStartStance = 77;

constexpr float kEncountSnapDistance = 20.0f;
constexpr float kEncountThinDistance = 4.0f;
constexpr float kEncountEdgeLimit = 30.0f;
constexpr int32_t kEncountEdgeSnapFlags = 3;
constexpr uint32_t kEncountActionEdgeFlag = 0x02000000u;
constexpr float kEncountWalkRadius = 1.0f;
constexpr float kEncountWalkSight = 10.0f;
constexpr float kEncountWalkSpeed = 1.0f;
// This is a squared distance, 1.5 times 1.5, and is compared without taking a root.
constexpr float kEncountNearSquared = 2.25f;
constexpr float kEncountRunSight = 10.0f;
constexpr int32_t kEncountOverrideKeyA = 341, kEncountOverrideMotionA = 270;
constexpr int32_t kEncountOverrideKeyB = 184, kEncountOverrideMotionB = 235;

// Queues an action-set motion (nothing when the set lacks it): the command id or -1.
int32_t EncountQueueSetMotion(Human* owner, int32_t key) {
    ReactBody& body = GetReactBody();
    const int32_t motion = body.ActionSetMotion(owner, key);
    // The -1 is not an error for the callers: EncountMayLeaveMotion takes it as nothing to wait
    // for, so a set without the motion skips that look.
    return motion > 0 ? body.QueueMotion(owner, motion, false) : -1;
}

// The latest command is no longer queued and the motion may be left. A command that was never queued
// holds nothing up.
bool EncountMayLeaveMotion(Human* owner, int32_t command) {
    if (command < 0) return true;
    ReactBody& body = GetReactBody();
    // Both conditions are needed. A command still in the queue has not played yet, and the end
    // reported then would belong to the motion before it.
    return body.CommandState(owner, command) != 0 && body.MotionEnded(owner);
}

void EncountMoveToWatching(Human* owner) {
    if (auto* m = GetWandererManager())
        m->MoveToChipList(owner, 1);
}

// Registered with the chip as context, so Exit has to remove it before the chip goes away.
void EncountTalkStartThunk(void* context) { static_cast<AIChip_EncountAround*>(context)->OnTalkStart(); }

// Begins a chip's turn toward a point: the point form where the turn chip offers it, else the heading.
template <class Turn>
void EncountTurnToPoint(Turn* turn, Human* owner, const EntityVec4& point) {
    // The choice is made at compile time from what the turn chip offers, so just one of the two
    // branches is built.
    if constexpr (requires { turn->BeginToPoint(point, 0); }) {
        (void)owner;
        turn->BeginToPoint(point, 0);
    } else {
        // The heading form needs a starting point, and without an owner the origin takes its
        // place.
        const EntityVec4 at = owner != nullptr ? owner->m_storedPosition : EntityVec4{};
        turn->BeginToHeading(ReactHeadingOf(point.x - at.x, point.z - at.z), 0);
    }
}

// Begins an idle chip with a motion id where the idle chip offers it.
template <class Idle>
void EncountBeginIdle(Idle* idle, int32_t motion) {
    // Where the idle chip has no such method this does nothing, and the motion id is ignored.
    if constexpr (requires { idle->BeginById(motion); }) idle->BeginById(motion);
}

}  // namespace

int32_t CActionWandererManager::MoveToChipList(Human* human, int32_t toWatching) {
    if (human == nullptr) return 0;
    // The old list is read before the move, because the return value reports where the human was
    // and not where it went. Moving a watching human to calm returns 1, moving it again returns 0.
    const bool wasWatching = human->m_managerLinks.links[1].list_number() == eWandererWatching;
    MoveWanderer(human, toWatching != 0 ? eWandererWatching : eWandererCalm);
    return wasWatching ? 1 : 0;
}

AIChip* CreateAIChipEncountModeChange() {
    return CreateAIChipOfKind<AIChip_EncountModeChange>(AIChip_EncountModeChange::kKind);
}
AIChip* CreateAIChipEncountStart() { return CreateAIChipOfKind<AIChip_EncountStart>(AIChip_EncountStart::kKind); }

// ---- loitering points

int32_t EncountCollectPoints(const EntityVec4& start, const EntityVec4* candidates, uint64_t count, EntityVec4* out) {
    int32_t n = 0;
    // The start position goes in first and unchecked, so the result has at least one point and a
    // member with no candidates still has somewhere to be.
    out[n++] = start;
    CActWandererPathGroupManager* paths = GetPathGroupManager();
    // The limit counts the start as well, so at most kMaxPoints - 1 candidates fit, and out must
    // have room for kMaxPoints entries.
    for (uint64_t i = 0; i < count && n < AIChip_EncountAround::kMaxPoints; ++i) {
        if (paths != nullptr) {
            // Only the edge matters here; the nearest point is filled in and not used.
            EntityVec4 near;
            const PathEdge* edge = paths->FindNearestEdge(&near, nullptr, candidates[i], kEncountEdgeLimit,
                                                          kEncountEdgeSnapFlags);
            // Only a candidate whose nearest edge carries the flag is dropped. One with no edge
            // within 30 units is kept, and without a path manager all of them are, up to the
            // limit.
            if (edge != nullptr && (edge->m_derivedFlags & kEncountActionEdgeFlag) != 0) continue;
        }
        out[n++] = candidates[i];
    }
    return n;
}

// ---- the mode watcher

void AIChip_EncountModeChange::Begin() {
    // The mode is cached, and Update branches on this copy and not on a fresh query. It is read
    // again only after the watcher itself has changed it.
    m_mode = EncounterGetMemberMode(m_owner != nullptr ? m_owner->GetId() : 0);
    m_centredFrames = 0;
    m_cameraFrames = 0;
}

int32_t AIChip_EncountModeChange::Update() {
    Human* owner = m_owner;
    const bool closeCamera = EncounterCameraMode() == kEncountCameraModeClose;
    // Counted ahead of the distance and player checks, so the time under the close camera keeps
    // adding up while the player is too far away. One update without that camera sets it back to
    // 0.
    m_cameraFrames = closeCamera ? m_cameraFrames + 1.0f : 0.0f;
    Fighter* player = GetPlayerFighter();
    if (owner == nullptr || player == nullptr) return kAIChipRunning;
    EntityVec4 p;
    player->GetPosition(&p);
    const float dx = owner->m_storedPosition.x - p.x, dz = owner->m_storedPosition.z - p.z;
    // Height is left out, so a member on a stair above the player is judged by ground distance
    // alone.
    if (std::sqrt(dx * dx + dz * dz) >= kEncountWatchDistance) return kAIChipRunning;
    // Members with such an entry in their placement record keep their mode, whatever the meter or
    // camera does.
    if (EncountHasNoModeChangeEntry(owner->GetPlacementRecord())) return kAIChipRunning;

    const uint32_t id = owner->GetId();
    bool changed = false;
    if (m_mode >= 0 && m_mode <= 4) {
        // This test comes before the camera test, so when both hold in one update the stared mode
        // is set last.
        if (EncounterMeterRatio() >= kEncountStrongMeter) {
            EncounterSetMemberMode(id, kEncountModeStrong);
            changed = true;
        }
        if (closeCamera) {
            bool stared = false;
            float x = 0, y = 0, depth = 0;
            if (EncounterProjectKeyBone(owner, &x, &y, &depth)) {
                // Measured from the centre of the scaled viewport, whatever its size.
                float w = 0, h = 0;
                EncounterViewportSize(&w, &h);
                // Bone and centre are scaled alike, so a bone at x = w / 2 gives sx = 0 whatever
                // the scale or the window size.
                const float cx = w * kEncountScreenScale * 0.5f, cy = h * kEncountScreenScale * 0.5f;
                const float sx = x * kEncountScreenScale - cx, sy = y * kEncountScreenScale - cy;
                if (depth <= 0.0f && sx * sx + sy * sy <= kEncountStareRadiusSquared) {
                    m_centredFrames += 1.0f;
                    // The count must go past the limit; reaching it exactly is not enough yet.
                    stared = m_centredFrames > kEncountStareFrames;
                } else {
                    // Leaving the centre takes off one frame at a time and does not clear the
                    // count, so a short slip costs little. Ten centred frames followed by three
                    // off centre leave 7, and the count stops at 0.
                    m_centredFrames = m_centredFrames - 1.0f > 0.0f ? m_centredFrames - 1.0f : 0.0f;
                }
            } else {
                // A bone that cannot be projected counts as off centre.
                m_centredFrames = m_centredFrames - 1.0f > 0.0f ? m_centredFrames - 1.0f : 0.0f;
            }
            // Either is enough: the close camera held long enough works even if this member was
            // never in the middle of the screen.
            if (m_cameraFrames > kEncountCameraFrames || stared) {
                EncounterSetMemberMode(id, kEncountModeStared);
                changed = true;
            }
        }
    } else if (m_mode == kEncountModeStrong) {
        // The same limit serves both ways, so the strong mode goes back to 0 on the first update
        // that finds the ratio below it.
        if (EncounterMeterRatio() < kEncountStrongMeter) {
            EncounterSetMemberMode(id, 0);
            changed = true;
        }
    } else if (m_mode == kEncountModeStared) {
        // The stared mode lasts exactly as long as the close camera; the stare count plays no part
        // in ending it.
        if (!closeCamera) {
            EncounterSetMemberMode(id, 0);
            changed = true;
        }
    }
    if (changed) {
        // The mode is asked for again instead of copying the value just set, so the cache holds
        // what the encounter really stored. The stare count starts over for the new mode, while
        // the camera count runs on.
        m_mode = EncounterGetMemberMode(id);
        m_centredFrames = 0;
    }
    return kAIChipRunning;
}

// ---- loitering

void AIChip_EncountAround::Begin(float radius, const void*) {
    Human* owner = m_owner;
    const EntityVec4 start = owner != nullptr ? owner->m_storedPosition : EntityVec4{};
    // The reachable points live in shared storage, so the count is cleared first. Without a path
    // manager the previous search's points would otherwise be taken for this member's.
    ReachablePointsCount = 0;
    if (CActWandererPathGroupManager* paths = GetPathGroupManager()) {
        paths->FindReachablePoints(start, radius, kEncountSnapDistance, 0, paths->GetDefaultGroup());
        // Thinning works on the shared result in place and must come before the copy into
        // m_points.
        ThinReachablePoints(kEncountThinDistance);
    }
    ReactBody& body = GetReactBody();
    body.SetCollisionGroup(owner, kEncountCollisionGroup);
    if (owner != nullptr) owner->m_statusWord |= kEncountWalkerFlags;
    // From here on the chip uses its own copy, so a later search by someone else does not disturb
    // the route.
    m_pointCount = EncountCollectPoints(start, ReachablePoints, ReachablePointsCount, m_points);
    m_quit = 0;
    // The flag keeps a repeated Begin from registering twice, and Exit clears it so that the chip
    // can register again.
    if (m_registered == 0) {
        EncounterAddTalkCallback(EncountTalkStartThunk, this);
        m_registered = 1;
    }
}

void AIChip_EncountAround::OnTalkStart() {
    // Members of the talk carry on. The others, and a chip without an owner, are marked to leave,
    // which Update does the next time it finds them walking.
    if (m_owner == nullptr || !EncounterIsTalkMember(m_owner->GetId())) m_quit = 1;
}

void AIChip_EncountAround::Exit() {
    Human* owner = m_owner;
    if (owner != nullptr) owner->m_statusWord &= ~kEncountWalkerFlags;
    ReactBody& body = GetReactBody();
    // The group set is a fixed one, not the one the owner had before Begin.
    body.SetCollisionGroup(owner, kEncountCollisionGroupAfter);
    body.ResetModuleCollision(owner);
    if (m_registered != 0) EncounterRemoveTalkCallback(EncountTalkStartThunk, this);
    m_registered = 0;
}

void AIChip_EncountAround::WalkToNextPoint() {
    // The count must be at least 1, or the wrap below would never end: with a count of 0 an index
    // of 0 is still too high. With 3 points, index 3 wraps to 0.
    if (m_pointCount <= 0) m_pointCount = 1;
    while (m_pointIndex >= m_pointCount) m_pointIndex = 0;
    auto* walk = static_cast<AIChip_AimAtPos*>(CreateAIChipAimAtPos());
    if (walk == nullptr) return;
    AimParams params;
    const EntityVec4& p = m_points[m_pointIndex];
    params.target[0] = p.x;
    params.target[1] = p.y;
    params.target[2] = p.z;
    params.arrivalRadius = kEncountWalkRadius;
    params.sightDistance = kEncountWalkSight;
    params.pathGroup = kDefaultPathGroupId;
    params.speed = kEncountWalkSpeed;
    params.walkValueA = 0;
    params.shortcuts = 1;
    walk->BeginDefault(params, nullptr);
    // The handle is what the loiter state watches to see the arrival.
    ReactStartChild(walk, &m_walk);
}

int32_t AIChip_EncountAround::Update() {
    Human* owner = m_owner;
    switch (State()) {
    case kAIChipStateBegin:
        // The watcher runs beside the loitering and is not tracked, since nothing here waits for
        // it.
        if (auto* watcher = static_cast<AIChip_EncountModeChange*>(CreateAIChipEncountModeChange())) {
            watcher->Begin();
            ReactStartChild(watcher, nullptr);
        }
        // Point 0 is the start position, so the first walk leads to where the member already stood
        // when Begin ran.
        m_pointIndex = 0;
        WalkToNextPoint();
        SetState(kEncountAroundLoiter);
        [[fallthrough]];
    case kEncountAroundLoiter:
        // The end of the walk is tested before m_quit, so a member that has just arrived looks
        // around first and leaves only during its next walk.
        if (m_walk.result > kAIChipDelayed) {
            EncountMoveToWatching(owner);
            m_motionCommand = EncountQueueSetMotion(owner, kEncountLookFirst);
            SetState(kEncountAroundLookSecond);
            return kAIChipRunning;
        }
        if (m_quit != 0) {
            // The walk is dropped before the way home is appended, so that the two do not pull the
            // owner in different directions.
            AIChip::Abandon(&m_walk);
            if (auto* home = static_cast<AIChip_ReturnHome*>(CreateAIChipReturnHome())) {
                home->BeginInGroup(int32_t(kDefaultPathGroupId));
                AIChipRunner::AddPendingAppend(home);
            }
            return kAIChipDone;
        }
        return kAIChipRunning;
    case kEncountAroundLookSecond:
        if (!EncountMayLeaveMotion(owner, m_motionCommand)) return kAIChipRunning;
        EncountMoveToWatching(owner);
        m_motionCommand = EncountQueueSetMotion(owner, kEncountLookSecond);
        SetState(kEncountAroundLookThird);
        return kAIChipRunning;
    case kEncountAroundLookThird:
        if (!EncountMayLeaveMotion(owner, m_motionCommand)) return kAIChipRunning;
        EncountMoveToWatching(owner);
        m_motionCommand = EncountQueueSetMotion(owner, kEncountLookThird);
        SetState(kEncountAroundLookEnd);
        return kAIChipRunning;
    case kEncountAroundLookEnd:
        // The index moves on only after the third look is over, so each point gets the full set of
        // looks before the next walk.
        if (!EncountMayLeaveMotion(owner, m_motionCommand)) return kAIChipRunning;
        ++m_pointIndex;
        WalkToNextPoint();
        SetState(kEncountAroundLoiter);
        return kAIChipRunning;
    default:
        return kAIChipRunning;
    }
}

// ---- idling

void AIChip_EncountIdle::BeginByName(const char* motionName) {
    m_idleMotion = EncounterFindMotionByName(motionName);
    // Motion id 0 means the name was not found. The default length then keeps the idle time from
    // depending on a motion that does not exist.
    m_idleLength = m_idleMotion != 0 ? int32_t(EncounterMotionLength(m_idleMotion)) : kEncountIdleDefaultLength;
    m_idleTimer = 0;
}

void AIChip_EncountIdle::StartIdle() {
    if (auto* idle = static_cast<AIChip_Idle*>(CreateAIChipIdle())) {
        EncountBeginIdle(idle, m_idleMotion);
        ReactStartChild(idle, &m_idle);
    }
    const int32_t x = Random15();
    // The low two bits pick one to four lengths, so members do not look around in step. With x = 6
    // and a length of 60, 6 & 3 is 2, plus 1 is 3, and the timer is 180.
    m_idleTimer = ((x & 3) + 1) * m_idleLength;
}

int32_t AIChip_EncountIdle::Update() {
    Human* owner = m_owner;
    switch (State()) {
    case kAIChipStateBegin:
        if (auto* watcher = static_cast<AIChip_EncountModeChange*>(CreateAIChipEncountModeChange())) {
            watcher->Begin();
            ReactStartChild(watcher, nullptr);
        }
        // The fall-through below counts this update as the first of the idle time.
        StartIdle();
        SetState(kEncountIdleWait);
        [[fallthrough]];
    case kEncountIdleWait:
        // A timer of 2 waits one update and moves on in the next. A timer already at 0 passes
        // straight through and does not count below zero.
        if (m_idleTimer > 0 && --m_idleTimer > 0) return kAIChipRunning;
        // The idle child has to go before the look is queued, or it would still be running during
        // the looks.
        AIChip::Abandon(&m_idle);
        EncountMoveToWatching(owner);
        m_motionCommand = EncountQueueSetMotion(owner, kEncountLookFirst);
        SetState(kEncountIdleLookSecond);
        return kAIChipRunning;
    case kEncountIdleLookSecond:
        if (!EncountMayLeaveMotion(owner, m_motionCommand)) return kAIChipRunning;
        m_motionCommand = EncountQueueSetMotion(owner, kEncountLookSecond);
        SetState(kEncountIdleLookThird);
        return kAIChipRunning;
    case kEncountIdleLookThird:
        if (!EncountMayLeaveMotion(owner, m_motionCommand)) return kAIChipRunning;
        m_motionCommand = EncountQueueSetMotion(owner, kEncountLookThird);
        SetState(kEncountIdleLookEnd);
        return kAIChipRunning;
    case kEncountIdleLookEnd:
        if (!EncountMayLeaveMotion(owner, m_motionCommand)) return kAIChipRunning;
        StartIdle();
        SetState(kEncountIdleWait);
        // The first frame of the new idle counts.
        if (m_idleTimer > 0) --m_idleTimer;
        return kAIChipRunning;
    default:
        return kAIChipRunning;
    }
}

// ---- the battle start

void AIChip_EncountStart::Begin() {
    Human* owner = m_owner;
    auto* fighter = dynamic_cast<Fighter*>(owner);
    // An owner that is not a fighter keeps its action set, but still gets the two overrides below.
    if (owner != nullptr && owner->m_motion != nullptr && fighter != nullptr)
        owner->m_motion->SetActionSet(EncounterFighterActionSet(fighter));
    // The overrides come after the set is chosen, so that they are laid over the new set and not
    // the old one.
    EncounterSetActionSetOverride(owner, kEncountOverrideKeyA, kEncountOverrideMotionA);
    EncounterSetActionSetOverride(owner, kEncountOverrideKeyB, kEncountOverrideMotionB);
    m_target.reset(GetPlayerFighter());
    const int32_t x = Random15();
    // The remainder is 0 to 99, which gives 4.0 to 5.98 units, so several members do not all stop
    // at the same distance. For x = 250 the remainder is 50 and the distance 5.0.
    m_stopDistance = 4.0f + float(x % 100) * 0.02f;
    if (owner != nullptr) owner->m_placementFlags |= kEncountStartPlacementFlag;
}

void AIChip_EncountStart::Exit() {
    Human* owner = m_owner;
    GetReactBody().SetGroundCollision(owner, false);
    auto* fighter = dynamic_cast<Fighter*>(owner);
    // Exit ends battle mode and resets the stance however the chip came to its end, also when it
    // was removed halfway.
    EncounterSetBattleMode(fighter, 0);
    EncounterResetStance(fighter);
}

int32_t AIChip_EncountStart::Update() {
    Human* owner = m_owner;
    switch (State()) {
    case kAIChipStateBegin: {
        Entity* target = m_target.get();
        // The target is the player as found in Begin. If that fighter is gone by the first update,
        // the chip fails and starts nothing.
        if (target == nullptr) return kAIChipFailed;
        const EntityVec4 at = ReactPositionOf(owner), to = ReactPositionOf(target);
        const float dx = to.x - at.x, dy = to.y - at.y, dz = to.z - at.z;
        // Height counts here, unlike in the watcher. Offsets of 1 in x and 1 in z give 2 and no
        // run; an offset of 2 in x gives 4 and a run.
        if (dx * dx + dy * dy + dz * dz > kEncountNearSquared) {
            if (auto* run = static_cast<AIChip_RunToEntity*>(CreateAIChipRunToEntity())) {
                run->Begin(target, kDefaultPathGroupId, m_stopDistance, kEncountRunSight, 0);
                ReactPushFront(this, run);
            }
            // The state is set even when no run chip could be made, so the member then turns from
            // where it stands.
            SetState(kEncountStartTurn);
            return kAIChipRunning;
        }
        SetState(kEncountStartTurn);
        [[fallthrough]];
    }
    case kEncountStartTurn: {
        Fighter* player = GetPlayerFighter();
        if (player != nullptr)
            if (auto* turn = static_cast<AIChip_Turn*>(CreateAIChipTurn())) {
                // The player is looked up again, so the turn goes to where he is now and not to
                // where he was before the run. The point does not follow him afterwards.
                EncountTurnToPoint(turn, owner, ReactPositionOf(player));
                ReactPushFront(this, turn);
            }
        // Without a player or a free turn chip the turn is skipped, and the stance still follows
        // on the next update.
        SetState(kEncountStartStance);
        return kAIChipRunning;
    }
    case kEncountStartStance:
        // The stance is queued and the chip is done at once, without waiting for the motion to
        // play.
        m_motionCommand = EncountQueueSetMotion(owner, kEncountStanceEntry);
        return kAIChipDone;
    default:
        return kAIChipDone;
    }
}

bool EncountGiveStartChip(Fighter* fighter) {
    if (fighter == nullptr) return false;
    // The member holds the motion it plays while its start chip takes over.
    EncounterSetScriptedMotion(fighter, 0, GetReactBody().CurrentMotion(fighter));
    WandererTranslator* translator = EnsureWandererTranslator(fighter);
    if (translator == nullptr) return false;
    // The new chip is made for the current owner, so the fighter has to be set before the chip is
    // created and Begin reads m_owner.
    AIChipRunner::SetCurrentOwner(fighter);
    // The old chips are let go before the new one is requested, which is why a failed request
    // leaves nothing to fall back on.
    translator->Release();
    auto* chip = static_cast<AIChip_EncountStart*>(CreateAIChipEncountStart());
    if (chip == nullptr) return false;  // the chip pool is exhausted: the fighter keeps an empty root
    chip->Begin();
    AIChipRunner::SetCurrentOwner(fighter);
    // The root is emptied once more right before it is overwritten, so that no chip is lost from
    // it by the assignment.
    translator->Release();
    translator->Root() = chip;
    return true;
}
