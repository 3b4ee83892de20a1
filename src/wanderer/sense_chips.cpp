/*
 * Each watch polls distance or line of sight once per Update and reports through its return value:
 * running while the condition is unmet, done once it holds, failed when the owner or a needed
 * target is gone. The Begin methods store the squared limit, so Update compares without a square
 * root. Both sight watches wrap their probe in SenseProbeScope, because the probe settings are set
 * apart from the owner and must not outlast the test. The stuck watch is the one that keeps
 * reference positions between steps.
 */
#include "src/wanderer/sense_chips.h"

#include <cstdlib>

#include "src/wanderer/chip_geometry.h"
#include "src/human.h"
#include "src/wanderer/ai_chip_kinds.h"
#include "src/wanderer/chip_sight.h"
#include "src/wanderer/path_graph.h"
#include "src/wanderer/react_common.h"
#include "src/wanderer/walk_point.h"

namespace {

constexpr uint32_t kInRangeWatch = 52;
constexpr uint32_t kOutOfRangeTarget = 56;
constexpr uint32_t kOutOfRangePoint = 68;
constexpr uint32_t kInSightAgain = 57;
constexpr uint32_t kInSightDelayed = 78;
constexpr uint32_t kOutOfSightCheck = 59;
constexpr uint32_t kStuckCheck = 61;
constexpr uint32_t kStuckReset = 69;

// Owners that walk with high probes test their sight higher and may look across closed edges.
class SenseProbeScope {
public:
    // The flag is read once and kept, so the destructor undoes exactly what was done here even if
    // the owner's status word changes in between.
    explicit SenseProbeScope(const Human* owner)
        : m_high(owner != nullptr && (owner->m_statusWord & kWalkerHighProbes) != 0) {
        if (!m_high) return;
        SetProbeHeightOffset(kSenseHighProbeOffset);
        SetAllowClosedEdges(1);
    }
    // Puts back 0 rather than the earlier values, so these scopes must not be nested: the inner
    // one would end the outer one's settings.
    ~SenseProbeScope() {
        if (!m_high) return;
        SetProbeHeightOffset(0.0f);
        SetAllowClosedEdges(0);
    }
    SenseProbeScope(const SenseProbeScope&) = delete;
    SenseProbeScope& operator=(const SenseProbeScope&) = delete;

private:
    bool m_high;
};

}  // namespace

// ---- AIChip_InRange

void AIChip_InRange::Begin(Entity* target, float distance) {
    m_target.reset(target);
    m_rangeSquared = distance * distance;
}

int32_t AIChip_InRange::Update() {
    SetState(kInRangeWatch);
    Entity* target = m_target.get();
    // Nothing can come within range once the target is gone.
    if (target == nullptr || m_owner == nullptr) return kAIChipFailed;
    // The comparison is strict: a distance of 3 stores 9, and a target exactly 3 away keeps the
    // watch running. A distance of 0 can never be met.
    return StreetDistance2(ReactPositionOf(m_owner), ReactPositionOf(target)) < m_rangeSquared ? kAIChipDone
                                                                                                    : kAIChipRunning;
}

// ---- AIChip_OutOfRange

void AIChip_OutOfRange::BeginTarget(Entity* target, float distance) {
    m_target.reset(target);
    m_rangeSquared = distance * distance;
}

void AIChip_OutOfRange::BeginPoint(const EntityVec4& point, float distance) {
    m_target.reset(nullptr);
    m_rangePoint = point;
    m_rangeSquared = distance * distance;
}

int32_t AIChip_OutOfRange::Update() {
    Entity* target = m_target.get();
    // The mode is chosen once, on the first step, and kept as the state. A target lost later
    // therefore counts as a failure instead of turning the watch into one on m_rangePoint.
    if (State() == kAIChipStateBegin) SetState(target != nullptr ? kOutOfRangeTarget : kOutOfRangePoint);
    if (m_owner == nullptr) return kAIChipFailed;
    EntityVec4 watched = m_rangePoint;
    if (State() == kOutOfRangeTarget) {
        // A target that is gone can no longer be left behind.
        if (target == nullptr) return kAIChipFailed;
        watched = ReactPositionOf(target);
    }
    return StreetDistance2(ReactPositionOf(m_owner), watched) > m_rangeSquared ? kAIChipDone : kAIChipRunning;
}

// ---- AIChip_InSight

void AIChip_InSight::Begin(Entity* target, float distance, int32_t angleLimit, int32_t checkDelay, int32_t seenCount) {
    m_target.reset(target);
    m_rangeSquared = distance * distance;
    m_angleLimit = angleLimit;
    m_checkDelay = checkDelay;
    m_seenCount = seenCount;
    m_seenSoFar = 0;
}

int32_t AIChip_InSight::Update() {
    Entity* target = m_target.get();
    Human* owner = m_owner;
    if (target == nullptr || owner == nullptr) return kAIChipFailed;
    const EntityVec4 own = ReactPositionOf(owner), seen = ReactPositionOf(target);
    if (StreetDistance2(own, seen) < m_rangeSquared) {
        // Outside the angle limit the sight probe is skipped, and m_delay is not set on this path.
        if (m_angleLimit != 0 && std::abs(SignedAngleTo(seen, own, owner->GetAngle())) > m_angleLimit) {
            SetState(kInSightAgain);
            return kAIChipRunning;
        }
        int32_t clear;
        {
            SenseProbeScope probes(owner);
            clear = HasClearSight(own, seen);
        }
        if (clear != 0) {
            // The count must exceed the limit: seenCount 0 ends on the first clear test, 2 on the
            // third. A blocked test starts the count again.
            if (++m_seenSoFar > m_seenCount) return kAIChipDone;
        } else {
            m_seenSoFar = 0;
        }
    }
    m_delay = m_checkDelay;
    SetState(kInSightDelayed);
    return kAIChipRunning;
}

// ---- AIChip_OutOfSight

void AIChip_OutOfSight::Begin(Entity* target, float distance, int32_t checkDelay) {
    m_target.reset(target);
    m_rangeSquared = distance * distance;
    m_checkDelay = checkDelay;
}

int32_t AIChip_OutOfSight::Update() {
    Entity* target = m_target.get();
    Human* owner = m_owner;
    if (target == nullptr || owner == nullptr) return kAIChipFailed;
    // Distance comes first because it can settle the result without a sight probe.
    if (StreetDistance2(ReactPositionOf(owner), ReactPositionOf(target)) > m_rangeSquared) return kAIChipDone;
    int32_t blocked;
    {
        SenseProbeScope probes(owner);
        blocked = IsSightBlocked(owner, target, kSenseSightLift);
    }
    if (blocked != 0) return kAIChipDone;
    m_delay = m_checkDelay;
    SetState(kOutOfSightCheck);
    return kAIChipRunning;
}

// ---- AIChip_IsStuck

void AIChip_IsStuck::BeginSelf(float distance, int32_t steps) {
    // The state is left at its beginning, so the first Update goes through Reset and takes the
    // reference positions then, not here.
    m_target.reset(m_owner);
    m_rangeSquared = distance * distance;
    m_stuckSteps = steps;
}

int32_t AIChip_IsStuck::Reset() {
    Entity* target = m_target.get();
    if (target == nullptr || m_owner == nullptr) return kAIChipFailed;
    m_referencePoint = ReactPositionOf(target);
    m_ownerReference = ReactPositionOf(m_owner);
    m_stepsInRange = 0;
    m_stillSteps = 0;
    SetState(kStuckCheck);
    // Checking at once makes the step that takes the references count as step 1. With stuckSteps 3
    // the watch ends on the fourth step in range.
    return Check();
}

int32_t AIChip_IsStuck::Check() {
    Entity* target = m_target.get();
    if (target == nullptr || m_owner == nullptr) return kAIChipFailed;
    // Moving far enough asks for fresh references on the next Update. With a distance of 0 this
    // holds even on the spot, so the watch restarts again and again and does not end.
    if (StreetDistance2(ReactPositionOf(target), m_referencePoint) >= m_rangeSquared) {
        SetState(kStuckReset);
        return kAIChipRunning;
    }
    const EntityVec4 own = ReactPositionOf(m_owner);
    if (StreetDistance2(own, m_ownerReference) < kSenseStillSquared) {
        // On the 11th still step both counts restart, and the increment below makes it step 1
        // again. For a motionless owner m_stepsInRange therefore peaks at 11, and a stuckSteps of
        // 11 or more does not report him as stuck.
        if (++m_stillSteps > kSenseStillLimit) {
            m_stillSteps = 0;
            m_stepsInRange = 0;
            m_ownerReference = own;
        }
    }
    return ++m_stepsInRange > m_stuckSteps ? kAIChipDone : kAIChipRunning;
}

int32_t AIChip_IsStuck::Update() {
    if (State() == kAIChipStateBegin || State() == kStuckReset) return Reset();
    return Check();
}

AIChip* CreateAIChipInRange() { return CreateAIChipOfKind<AIChip_InRange>(AIChip_InRange::kKind); }

AIChip* CreateInRangeChild(Entity* target, float distance) {
    auto* range = static_cast<AIChip_InRange*>(CreateAIChipInRange());
    if (range != nullptr) range->Begin(target, distance);
    return range;
}
AIChip* CreateOutOfSightChild(Entity* target) {
    auto* sight = static_cast<AIChip_OutOfSight*>(CreateAIChipOutOfSight());
    // A check delay of 0 is passed, so no extra wait is asked for between tests. A chip that could
    // not be created is returned as null, which callers must expect.
    if (sight != nullptr) sight->Begin(target, kSenseFollowDistance, 0);
    return sight;
}
