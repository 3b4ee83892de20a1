/*
 * Each step turns a fixed offset by the target's current heading, adds it to the target's position
 * and steers the owner there at a speed taken from the remaining distance. Begin only stores the
 * settings; Update does the work and recomputes the follow point from scratch, so a moving or
 * turning target needs no extra handling. m_motionCommand carries the last queued command from
 * step to step, so a new walking status waits for the previous one.
 */
#include "src/wanderer/walk_entity_trace.h"

#include <cmath>

#include "engine/base/angle.h"
#include "src/human.h"
#include "src/wanderer/react_body.h"
#include "src/wanderer/react_common.h"
#include "src/wanderer/wanderer.h"

namespace {

constexpr uint32_t kTraceStepState = 182;
// In units of 65536 to the turn, just under 22.5 degrees.
constexpr int32_t kTraceAheadAngle = 0x0FFF;

// (x, z) of an entity's frame in world axes for its heading (z forward); y is kept.
EntityVec4 TraceRotate(const EntityVec4& v, int32_t heading) {
    // The mask brings negative headings into range: -0x4000 becomes 0xC000, so passing -heading
    // undoes the rotation.
    const float s = vqd::angle16_sin(heading & 0xFFFF), c = vqd::angle16_cos(heading & 0xFFFF);
    // At heading 0x4000 (sine 1, cosine 0) the offset (0, 0, 1) becomes (1, 0, 0).
    return EntityVec4{v.x * c + v.z * s, v.y, -v.x * s + v.z * c, 0};
}

EntityVec4 TraceSub(const EntityVec4& a, const EntityVec4& b) { return EntityVec4{a.x - b.x, a.y - b.y, a.z - b.z, 0}; }
float TraceLength(const EntityVec4& v) { return std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z); }
EntityVec4 TraceUnit(const EntityVec4& v) {
    const float len = TraceLength(v);
    // A zero vector stays zero instead of dividing by zero; its dot product is then 0, a quarter
    // turn, which is too wide to trigger stepping around.
    return len > 0.0f ? EntityVec4{v.x / len, v.y / len, v.z / len, 0} : EntityVec4{};
}

// Only a walking status still queued or running holds the next one back: the idle the space check queues
// must not, or a follower blocked for one step would never walk again.
bool TraceStatusPending(Human* owner, int32_t id) { return id >= 0 && GetReactBody().StatusCommandPending(owner, id); }

}  // namespace

// The target is held weakly, so Update has to look it up again on every step.
void AIChip_Trace::Begin(Entity* target, const EntityVec4& offset, float stopDistance, float maxSpeed,
                         int32_t stepAround, int32_t, int32_t endWhenStopped) {
    m_target.reset(target);
    m_offset = offset;
    m_stopDistance = stopDistance;
    m_maxSpeed = maxSpeed;
    m_stepAround = stepAround;
    m_endWhenStopped = endWhenStopped;
}

void AIChip_Trace::Exit() { GetReactBody().ResetModuleCollision(m_owner); }

int32_t AIChip_Trace::Update() {
    ReactBody& body = GetReactBody();
    Human* owner = m_owner;
    if (owner == nullptr) return kAIChipDone;
    if (State() == kAIChipStateBegin) {
        if ((owner->m_statusWord & kWalkerHeldByChip) == 0 && !TraceStatusPending(owner, m_motionCommand))
            m_motionCommand = body.QueueStatus(owner, 0);
        SetState(kTraceStepState);
    }
    Entity* target = m_target.get();
    if (target == nullptr) return kAIChipDone;

    const EntityVec4 targetPos = ReactPositionOf(target), ownerPos = ReactPositionOf(owner);
    const int32_t heading = target->GetAngle();
    EntityVec4 offset = TraceRotate(m_offset, heading);
    m_followPoint = EntityVec4{targetPos.x + offset.x, targetPos.y + offset.y, targetPos.z + offset.z, 1};
    // The gap in the target's own frame; rotating leaves its length unchanged, so v is the true
    // distance, height included.
    EntityVec4 t = TraceRotate(TraceSub(ownerPos, m_followPoint), -heading);
    float v = TraceLength(t);

    if (m_stepAround != 0) {
        // The target stands between the owner and its point: aim twice as far out, a quarter turn on.
        const EntityVec4 a = TraceUnit(TraceSub(ownerPos, targetPos)), b = TraceUnit(TraceSub(ownerPos, m_followPoint));
        float dot = a.x * b.x + a.y * b.y + a.z * b.z;
        // Rounding can push the dot product of two unit vectors slightly past 1, where acos would
        // give NaN.
        dot = dot < -1.0f ? -1.0f : (dot > 1.0f ? 1.0f : dot);
        const int32_t angle = int32_t(std::acos(dot) * 32768.0f / 3.14159265f);
        // With the owner at z = -3, the target at 0 and the point at z = 2, the angle is 0 and 5 >
        // 3, so the owner goes around.
        if (angle <= kTraceAheadAngle && TraceLength(TraceSub(ownerPos, m_followPoint)) >
                                            TraceLength(TraceSub(ownerPos, targetPos))) {
            offset = TraceRotate(m_offset, heading + 0x4000);
            m_followPoint = EntityVec4{targetPos.x + offset.x * 2, targetPos.y + offset.y * 2,
                                       targetPos.z + offset.z * 2, 1};
            t = TraceRotate(TraceSub(ownerPos, m_followPoint), -heading);
            v = TraceLength(t);
        }
        // Stand while the space around the target is blocked.
        const EntityVec4 from5{targetPos.x, targetPos.y + 0.5f, targetPos.z, 1};
        const EntityVec4 to5{m_followPoint.x, m_followPoint.y + 0.5f, m_followPoint.z, 1};
        const EntityVec4 from3{targetPos.x, targetPos.y + 0.3f, targetPos.z, 1};
        const EntityVec4 ahead = target->GetHeadingDir0(), side = target->GetHeadingDir2();
        const EntityVec4 toAhead{from3.x + ahead.x, from3.y + ahead.y, from3.z + ahead.z, 1};
        const EntityVec4 toSide{from3.x + side.x, from3.y + side.y, from3.z + side.z, 1};
        // One hit is enough to stand. This returns before the stop test, so a blocked step never
        // ends the chip.
        if (body.RayHits(from5, to5, kTraceRayMask) || body.RayHits(from3, toAhead, kTraceRayMask) ||
            body.RayHits(from3, toSide, kTraceRayMask)) {
            m_motionCommand = body.QueueIdle(owner, 0);
            Human::UpdateSpatialKey(owner);
            return kAIChipRunning;
        }
    }

    if ((owner->m_statusWord & kWalkerHeldByChip) == 0 && !TraceStatusPending(owner, m_motionCommand))
        m_motionCommand = body.QueueStatus(owner, 0);
    float w = v - m_stopDistance;
    // With stop distance 1 and maximum 2, distances 0.5, 1.8 and 5 give speeds 0, 0.8 and 2.
    w = w < 0.0f ? 0.0f : (w > m_maxSpeed ? m_maxSpeed : w);
    if (m_endWhenStopped != 0 && w <= kTraceStopSpeed) return kAIChipDone;
    // Height is left out here, so w can still be above zero when the point is directly overhead or
    // underfoot and gives no heading to steer by.
    const bool closeBeside = ReactHorizontalLength(t.x, t.z) < kTraceStopSpeed;
    body.SteerTo(owner, w, closeBeside ? targetPos : m_followPoint);
    Human::UpdateSpatialKey(owner);
    return kAIChipRunning;
}

AIChip* CreateAIChipTrace() { return CreateAIChipOfKind<AIChip_Trace>(AIChip_Trace::kKind); }
