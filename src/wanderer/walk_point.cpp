/*
 * Walks a human to a point and builds two longer errands on that walk: going to an entity and
 * turning to it, and going back to the placed spot. AIChip_AimAtPos does the walking. Its
 * navigator turns the goal into a next point, and Update steers there step by step until the
 * navigator reports arrival. The other two chips start it as a child or push it in front of
 * themselves, then go on from a saved state once it has ended. When the navigator is suspended,
 * the walk restarts itself through Exit and Begin while keeping that navigator, with m_inCallback
 * telling both that this is a restart.
 */
#include "src/wanderer/walk_point.h"

#include <cmath>
#include <cstring>

#include "src/entity/translator.h"
#include "src/human.h"
#include "src/stage_parts/car_watch_list.h"
#include "src/wanderer/ai_chip_kinds.h"
#include "src/wanderer/action_wanderer_manager.h"
#include "src/wanderer/chip_sight.h"
#include "src/wanderer/react_body.h"
#include "src/wanderer/react_common.h"
#include "src/wanderer/react_control_chips.h"
#include "src/wanderer/wanderer.h"

namespace {

// One enum serves three chips, and each Update reads just its own values. Values used in the same
// switch must differ from one another and from kAIChipStateBegin.
enum WalkPointState : uint32_t {
    kWalkPointShoes = 231,
    kWalkPointGroup = 256,
    kWalkPointNoEdge = 266,
    kWalkPointWalk = 335,
    kMoveToEntityWalk = 54,
    kMoveToEntityFace = 68,
    kReturnHomeWalked = 77,
    kReturnHomeTurned = 79,
};
constexpr int32_t kWalkPointStandMotion = 95;

// Without the path graph's navigator the walk goes straight to the goal.
class WalkPointStraightNavigator final : public AimNavigator {
public:
    void SetGroup(Entity*) override {}
    void SetHighProbes(bool) override {}
    void SetDestination(const EntityVec4& position, const EntityVec4& target, float radius, bool, bool) override {
        m_target = target;
        m_radius = radius;
        // Reached reads m_target and m_radius, so both are stored first. kStraight also tells
        // AIChip_AimAtPos to skip replanning and the corridor correction, neither of which makes
        // sense without edges.
        m_status = Reached(position) ? kArrived : kStraight;
    }
    int32_t Status() const override { return m_status; }
    int32_t Step(const EntityVec4& position) override { return Reached(position) ? 1 : 0; }
    EntityVec4 SubTarget() const override { return m_target; }
    bool HasCurrentEdge() const override { return false; }
    bool IsSuspended() const override { return false; }
    bool CorridorPoint(const EntityVec4&, EntityVec4*, float*) override { return false; }
    void ReleaseEdge() override {}
    void SetSuspendCallback(void (*)(void*), void*) override {}
    // Answering true keeps the walk from entering its wait for a start edge, since a straight walk
    // needs none.
    bool TakeResumeEdge(Human*) override { return true; }

private:
    bool Reached(const EntityVec4& p) const {
        // Height is left out: with a radius of 0.5, a point 0.3 off in x and 0.3 off in z is 0.42
        // away and counts as reached, whatever its y.
        return ReactHorizontalLength(p.x - m_target.x, p.z - m_target.z) <= m_radius;
    }
    EntityVec4 m_target;
    float m_radius = 0.5f;
    int32_t m_status = kArrived;
};

AimNavigator* WalkPointStraight() { return new WalkPointStraightNavigator; }
// Null selects the straight navigator. AIChip_AimAtPos::Update also tests it to decide whether a
// missing path group is worth waiting for.
AimNavigatorFactory g_walkPointFactory = nullptr;

// Command states 0 and 1 are still pending; a negative state or 2 and above is over. A negative id
// means no command was queued, so a new one may be.
bool WalkPointCommandDone(Human* owner, int32_t id) {
    if (id < 0) return true;
    const int32_t state = GetReactBody().CommandState(owner, id);
    return state < 0 || state >= 2;
}

EntityVec4 WalkPointTarget(const AimParams& p) { return EntityVec4{p.target[0], p.target[1], p.target[2], 1}; }

// The context is the raw chip pointer that Begin registered, so the callback has to be cleared
// before the chip goes away; Exit does that.
void WalkPointOnSuspended(void* context) { static_cast<AIChip_AimAtPos*>(context)->OnNavigatorSuspended(); }

// The placement payload's point and heading (false without a readable payload).
bool WalkPointPlacedHome(Human* human, EntityVec4* point, int32_t* heading) {
    size_t size = 0;
    const uint8_t* payload = GetPlacementPayload(human, &size);
    // The payload has to reach past the two heading bytes. On failure neither output is written,
    // so callers must test the result before using them.
    if (payload == nullptr || size < kWandererPayloadHeading + 2) return false;
    std::memcpy(&point->x, payload, 12);
    point->w = 1;
    int16_t h;
    // The heading is signed 16-bit and may lie unaligned in the payload, hence the copy. Stored
    // bits 0xC000 come out as -16384.
    std::memcpy(&h, payload + kWandererPayloadHeading, 2);
    *heading = h;
    return true;
}

}  // namespace

void SetAimNavigatorFactory(AimNavigatorFactory factory) { g_walkPointFactory = factory; }
// The caller owns the navigator that comes back.
AimNavigator* CreateAimNavigator() {
    return g_walkPointFactory != nullptr ? g_walkPointFactory() : WalkPointStraight();
}

// ---- AIChip_AimAtPos

void AIChip_AimAtPos::Begin(const AimParams& params, int32_t stopMotionOnExit, int32_t slowDownNear,
                            AimNavigator* navigator) {
    Human* owner = m_owner;
    m_stopMotionOnExit = stopMotionOnExit;
    m_slowDownNear = slowDownNear;
    m_params = params;
    m_params.pathGroup = ResolvePathGroupId(owner, params.pathGroup);
    // Shortcuts survive just for the default path group; a walk bound to another group has them
    // switched off. The test needs the resolved id, not the one passed in.
    if (m_params.pathGroup != kDefaultPathGroupId) m_params.shortcuts = 0;
    // On a restart the existing navigator is passed in, so m_ownsNavigator keeps its value and
    // Exit still knows whether to delete it.
    if (navigator == nullptr && m_inCallback == 0) {
        navigator = CreateAimNavigator();
        m_ownsNavigator = 1;
    }
    m_navigator = navigator;
    const bool wasWatching = ReactEnterWatchingList(owner);
    // A restart must not overwrite this: the final Exit needs the list state from before the walk
    // first began.
    if (m_inCallback == 0) m_chipListWasBusy = wasWatching ? 1 : 0;
    // The owner has already joined the list here, and Update will report failure for the null
    // navigator. Exit copes with null and still leaves the list.
    if (m_navigator == nullptr) return;
    if (m_inCallback == 0) m_navigator->SetSuspendCallback(WalkPointOnSuspended, this);
    m_navigator->SetHighProbes(owner != nullptr && (owner->m_statusWord & kWalkerHighProbes) != 0);
}

void AIChip_AimAtPos::BeginDefault(const AimParams& params, AimNavigator* navigator) { Begin(params, 1, 1, navigator); }

void AIChip_AimAtPos::Exit() {
    ReactBody& body = GetReactBody();
    Human* owner = m_owner;
    // During a restart the navigator is the caller of this code and will be used again, so it is
    // neither released nor deleted. A borrowed navigator loses the callback first, because it may
    // outlive this chip.
    if (m_inCallback == 0 && m_navigator != nullptr) {
        m_navigator->SetSuspendCallback(nullptr, nullptr);
        m_navigator->ReleaseEdge();
        if (m_ownsNavigator != 0) {
            delete m_navigator;
            m_navigator = nullptr;
        }
    }
    // The flag decides about the collision reset alone. AIChip_MoveToEntity passes 0 because it
    // switched ground collision off itself and resets it in its own Exit.
    if (m_stopMotionOnExit != 0) body.ResetModuleCollision(owner);
    ReactLeaveCalmList(owner, m_chipListWasBusy != 0);
    // The walker stands on the height it reached until its ground is probed again.
    if (owner != nullptr) body.SetGroundHeight(owner, ReactPositionOf(owner).y);
}

void AIChip_AimAtPos::OnNavigatorSuspended() {
    // Set before Exit and cleared after Begin, so both leave the navigator, its callback, its
    // ownership and the remembered list state alone. The resume edge is taken between the two.
    m_inCallback = 1;
    Exit();
    const bool edge = m_navigator != nullptr && m_navigator->TakeResumeEdge(m_owner);
    SetState(kAIChipStateBegin);
    m_delay = 0;
    m_result = 0;
    Begin(m_params, m_stopMotionOnExit, m_slowDownNear, m_navigator);
    m_inCallback = 0;
    // Without a resume edge the next pass through kWalkPointNoEdge may have to stand and wait
    // before it plans.
    if (!edge) m_noStartEdge = 1;
}

// Relies on Update having checked m_navigator for null.
void AIChip_AimAtPos::Plan() {
    Human* owner = m_owner;
    m_navigator->SetDestination(ReactPositionOf(owner), WalkPointTarget(m_params), m_params.arrivalRadius,
                                m_params.shortcuts != 0, m_params.noFinalLineTest != 0);
}

int32_t AIChip_AimAtPos::Update() {
    ReactBody& body = GetReactBody();
    Human* owner = m_owner;
    if (owner == nullptr || m_navigator == nullptr) return kAIChipFailed;
    switch (State()) {
    case kAIChipStateBegin:
        // A new status command is queued once the previous one is over, so commands don't pile up,
        // and not while another chip holds the walker.
        if ((owner->m_statusWord & kWalkerHeldByChip) == 0 && WalkPointCommandDone(owner, m_motionCommand))
            m_motionCommand = body.QueueStatus(owner, 0);
        // The state is changed before the call, so Update enters itself one level deep and goes on
        // at the group step within the same frame.
        if ((owner->m_placementFlags & kPlacementAutoShoes) == 0) {
            SetState(kWalkPointGroup);
            return Update();
        }
        // A restart can find the shoes chip of the earlier run still linked. It is abandoned and
        // one step passes before a new one takes over the handle.
        if (m_shoesHandle.chip != nullptr) {
            AIChip::Abandon(&m_shoesHandle);
            SetState(kWalkPointShoes);
            return kAIChipRunning;
        }
        [[fallthrough]];
    case kWalkPointShoes:
        if (auto* shoes = static_cast<AIChip_AutoShoes*>(CreateAIChipAutoShoes())) {
            shoes->Begin();
            ReactStartChild(shoes, &m_shoesHandle);
        }
        // The child is linked when this step returns; the walk goes on to its group at once.
        SetState(kWalkPointGroup);
        [[fallthrough]];
    case kWalkPointGroup: {
        Entity* group = FindPathGroupForChip(owner, m_params.pathGroup);
        // Waiting makes sense for an installed navigator, which needs the group. The straight one
        // ignores SetGroup, so null is passed on to it.
        if (group == nullptr && g_walkPointFactory != nullptr) return kAIChipRunning;  // no group yet: wait
        m_navigator->SetGroup(group);
        SetState(kWalkPointNoEdge);
        [[fallthrough]];
    }
    case kWalkPointNoEdge:
        if (m_noStartEdge != 0) {
            // No edge to start from: stand while a conversation that the owner is not part of runs.
            if (m_standQueued != 0) {
                // The wait breaks off as soon as the conversation ends, even in mid motion. If the
                // motion ends first, the test below queues it again.
                if (body.ConversationActive() && !body.MotionEnded(owner)) return kAIChipRunning;
                m_standQueued = 0;
            }
            if (body.ConversationActive() && !body.TalkParticipant(owner)) {
                m_motionCommand = body.QueueSetMotion(owner, kWalkPointStandMotion, false);
                m_standQueued = 1;
                return kAIChipRunning;
            }
            m_noStartEdge = 0;
        }
        Plan();
        // A walk that starts within the arrival radius ends here without taking a step.
        if (m_navigator->Status() == AimNavigator::kArrived) return kAIChipDone;
        if (m_navigator->Status() == AimNavigator::kEmptyPath) return kAIChipFailed;
        SetState(kWalkPointWalk);
        [[fallthrough]];
    case kWalkPointWalk: {
        const EntityVec4 position = ReactPositionOf(owner);
        // An installed navigator that has lost its edge is planned again from the present
        // position. A straight walk never has an edge and would otherwise replan every step.
        if (!m_navigator->HasCurrentEdge() && m_navigator->Status() != AimNavigator::kStraight) Plan();
        if (m_navigator->Step(position) == 1) return kAIChipDone;
        const EntityVec4 sub = m_navigator->SubTarget();
        // The proximity step steers around others by the point the walk heads for.
        owner->m_steeringPoint = sub;
        if ((owner->m_statusWord & kWalkerHeldByChip) == 0 && WalkPointCommandDone(owner, m_motionCommand))
            m_motionCommand = body.QueueStatus(owner, 0);
        const EntityVec4 target = WalkPointTarget(m_params);
        const float dx = target.x - position.x, dy = target.y - position.y, dz = target.z - position.z;
        // Measured to the final goal, not to the next point, so intermediate points don't slow the
        // walker. Full value is kept from arrivalRadius + kAimSlowDownMargin outward, or all the
        // way when m_slowDownNear is 0.
        const float distance = std::sqrt(dx * dx + dy * dy + dz * dz);
        const int32_t keepFull =
            distance >= m_params.arrivalRadius + kAimSlowDownMargin || m_slowDownNear == 0 ? 1 : 0;
        // The point walk gives only value B; value A is the entity walks' own (a run to an entity sets it).
        body.SetWalkValueB(owner, m_params.walkValueB, keepFull);
        body.SteerTo(owner, m_params.speed, sub);
        const int32_t status = m_navigator->Status();
        EntityVec4 axis;
        float halfWidth = 0;
        if (!m_navigator->IsSuspended() && status != AimNavigator::kStraight && status != AimNavigator::kDirect &&
            m_navigator->CorridorPoint(position, &axis, &halfWidth)) {
            // Back into the corridor, a little each step.
            float ox = position.x - axis.x, oz = position.z - axis.z;
            const float len = ReactHorizontalLength(ox, oz);
            if (len > 0.0f) ox /= len, oz /= len;
            // The aim is a spot 0.25 inside the corridor's edge, or 0.01 from the axis when the
            // corridor is too narrow. With a half width of 1.0 and the walker 1.5 from the axis,
            // keep is 0.75 and the pull is 0.75 inward; just its direction is used, scaled to
            // kAimCorridorStep.
            const float keep = halfWidth > 0.25f ? halfWidth - 0.25f : 0.01f;
            float qx = axis.x + ox * keep - position.x, qz = axis.z + oz * keep - position.z;
            const float qlen = ReactHorizontalLength(qx, qz);
            // A walker exactly on the axis gives zero lengths; both guards avoid dividing by zero,
            // and it isn't moved.
            if (qlen > 0.0f)
                body.Displace(owner, EntityVec4{qx / qlen * kAimCorridorStep, 0, qz / qlen * kAimCorridorStep, 0});
        }
        Human::UpdateSpatialKey(owner);
        return kAIChipRunning;
    }
    default:
        return kAIChipDone;
    }
}

// ---- AIChip_MoveToEntity

void AIChip_MoveToEntity::Begin(const AimParams& params, Entity* faceTarget, int32_t slowDownNear) {
    m_params = params;
    // Held by reference rather than by pointer, since the entity may be gone when the walk ends;
    // Update asks for it again then.
    m_faceTarget.reset(faceTarget);
    m_slowDownNear = slowDownNear;
    GetReactBody().SetGroundCollision(m_owner, false);
}

void AIChip_MoveToEntity::Begin(const AIChipMoveRecord& record, Entity* faceTarget, int32_t slowDownNear) {
    AimParams params;
    for (int i = 0; i < 3; ++i) params.target[i] = record.target[i];
    // The fourth target component carries the arrival radius. Parameters not set here keep their
    // AimParams defaults.
    params.arrivalRadius = record.target[3];
    params.sightDistance = record.value;
    m_record = record;
    Begin(params, faceTarget, slowDownNear);
}

void AIChip_MoveToEntity::Exit() { GetReactBody().ResetModuleCollision(m_owner); }

int32_t AIChip_MoveToEntity::Update() {
    ReactBody& body = GetReactBody();
    Human* owner = m_owner;
    switch (State()) {
    case kAIChipStateBegin:
        if (auto* walk = static_cast<AIChip_AimAtPos*>(CreateAIChipAimAtPos())) {
            walk->Begin(m_params, 0, m_slowDownNear, nullptr);
            ReactStartChild(walk, &m_walkHandle);
        }
        SetState(kMoveToEntityWalk);
        return kAIChipRunning;
    case kMoveToEntityWalk:
        // The walk is over when its result passes kAIChipDelayed or its chip is unlinked. How it
        // ended isn't looked at, so the owner turns to the entity either way.
        if (m_walkHandle.result <= kAIChipDelayed && m_walkHandle.chip != nullptr) return kAIChipRunning;
        if (Entity* face = m_faceTarget.get()) {
            const int32_t angle = SignedAngleTo(ReactPositionOf(face), ReactPositionOf(owner), owner->GetAngle());
            m_motionCommand = body.QueueFacing(owner, angle);
            SetState(kMoveToEntityFace);
            return kAIChipRunning;
        }
        break;
    case kMoveToEntityFace: {
        const int32_t state = body.CommandState(owner, m_motionCommand);
        // An unknown command gives a negative state and counts as finished, so the chip can't hang
        // on it.
        if (state >= 0 && state < 2) return kAIChipRunning;
        break;
    }
    default:
        return kAIChipDone;
    }
    m_motionCommand = body.QueueIdle(owner, 0);
    return kAIChipDone;
}

// ---- AIChip_ReturnHome

void AIChip_ReturnHome::Exit() { CarWatchList::Remove(m_owner); }

int32_t AIChip_ReturnHome::Update() {
    Human* owner = m_owner;
    EntityVec4 home;
    int32_t heading = 0;
    switch (State()) {
    case kAIChipStateBegin: {
        // Added before the checks that may fail; Exit removes the owner again.
        CarWatchList::Add(owner);
        if (owner == nullptr || owner->HasPlacementRecord() == 0 || !WalkPointPlacedHome(owner, &home, &heading))
            return kAIChipFailed;
        AimParams params = AimParamsTo(home);
        params.arrivalRadius = 0.5f;
        // The -1 must be mapped before the cast, or it would become the group id 0xFFFFFFFF.
        params.pathGroup = m_pathGroupId == -1 ? kDefaultPathGroupId : uint32_t(m_pathGroupId);
        params.speed = 1.0f;
        if (auto* walk = static_cast<AIChip_AimAtPos*>(CreateAIChipAimAtPos())) {
            walk->BeginDefault(params, nullptr);
            ReactPushFront(this, walk);
        }
        // The pushed walk runs first; when this chip gets its turn again, it goes on from the
        // state stored here. The turn below works the same way.
        SetState(kReturnHomeWalked);
        return kAIChipRunning;
    }
    case kReturnHomeWalked:
        // Home and heading are locals and don't last between steps, so the payload is read again.
        // If that fails, the turn is skipped and the chip still moves on.
        if (WalkPointPlacedHome(owner, &home, &heading))
            if (auto* turn = static_cast<AIChip_Turn*>(CreateAIChipTurn())) {
                turn->BeginToHeading(heading, 0);
                ReactPushFront(this, turn);
            }
        SetState(kReturnHomeTurned);
        return kAIChipRunning;
    case kReturnHomeTurned:
        // Back to the placed behaviour: the translator replaces this tree.
        if (auto* t = dynamic_cast<WandererTranslator*>(owner->GetTranslator()))
            t->SetFromRecordRef(owner->GetPlacementRecord());
        // Nothing of this chip is touched after the translator call, which may have replaced the
        // tree it belongs to.
        return kAIChipDone;
    default:
        return kAIChipDone;
    }
}

AIChip* CreateAIChipAimAtPos() { return CreateAIChipOfKind<AIChip_AimAtPos>(AIChip_AimAtPos::kKind); }
