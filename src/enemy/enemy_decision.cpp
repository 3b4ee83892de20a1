// The decision helpers the think routines and handlers share: target tests, periodic chances, weighted
// pushes, wall probes with the direction pickers, anchors and the steering walk.
#include <cmath>

#include "engine/base/angle.h"
#include "src/enemy/enemy_control.h"
#include "src/enemy/enemy_sequences.h"
#include "src/wanderer/random15.h"

namespace {
namespace enemy_decision {

// Keeps the low 16 bits and reads them as signed, so a full turn of 0x10000 wraps away: 0xC000
// becomes -0x4000, and exactly half a turn becomes -0x8000, not +0x8000.
int32_t Signed16(int32_t angle) { return int16_t(uint16_t(uint32_t(angle) & 0xFFFF)); }
// The result is 32 bits wide, so half a turn (-0x8000) comes out as 0x8000 and does not overflow
// back to a negative number.
int32_t Abs16(int32_t angle) {
    const int32_t a = Signed16(angle);
    return a < 0 ? -a : a;
}

// Probe directions (0 ahead, 1 the stick's 0xC000 side, 2 back, 3 the 0x4000 side) as the side numbers of
// the scripted side probe (0 front, 1 the 0x4000 side, 2 the 0xC000 side, 3 back).
constexpr int32_t kProbeSide[4] = {0, 2, 3, 1};

// Height is left out, so a point straight above the fighter is at distance 0.
float HorizontalDistanceTo(const Fighter& f, const float p[4]) {
    const float dx = p[0] - f.m_position.x;
    const float dz = p[2] - f.m_position.z;
    return std::sqrt(dx * dx + dz * dz);
}

void CopyPoint(float out[4], const float in[4]) {
    for (int32_t i = 0; i < 4; ++i) out[i] = in[i];
}

// The way-point finder: true means "go direct" (no way point written). A scripted finder answers first;
// otherwise the enemy's own path query over the stage's path graph (with the straight line's test when
// the graph gives nothing better).
bool FindWayPoint(Fighter& f, const float from[4], const float to[4], int32_t value, float radius, float out[4]) {
    const EnemyNeighbourView& v = GetEnemyNeighbourView();
    // Only the scripted finder receives value; the enemy's own query below ignores it.
    if (v.findWayPoint != nullptr) return v.findWayPoint(f, from, to, value, radius, out);
    EntityVec4 way{};
    const int32_t direct = f.FindPathPoint(&way, EntityVec4{from[0], from[1], from[2], 1.0f},
                                           EntityVec4{to[0], to[1], to[2], 1.0f}, radius);
    // Returns before out is touched, so a caller may read out only after a false answer.
    if (direct != 0) return true;
    out[0] = way.x, out[1] = way.y, out[2] = way.z, out[3] = 0.0f;
    return false;
}

}  // namespace enemy_decision
}  // namespace

// ---- Target tests ----

bool EnemyControl::IsTargetActive(const Fighter* target) {
    if (target == nullptr) return false;
    const int32_t phase = target->GetAttackPhase();
    // Phases 1 and 2 count outright; phase 4 counts only while the motion's fifth window ends
    // before 1000.
    return phase == 1 || phase == 2 || (phase == 4 && target->aiMotion.window5End < 1000);
}

bool EnemyControl::IsTargetFacing(const EnemySituation& s) {
    if (s.target == nullptr) return false;
    int32_t d = s.selfBearing;
    // In posture 3 the target's pending turn is added first. The sum may pass half a turn, which
    // Abs16 wraps again before the test against 0x2000, an eighth of a turn to either side.
    if (s.targetPosture == 3) d += s.target->GetCancelTurn();
    return enemy_decision::Abs16(d) < 0x2000;
}

bool EnemyControl::IsThreatened(const EnemySituation& s) {
    // distanceSq is squared, so 6.25 means closer than 2.5. The null test has to stay first,
    // because IsTargetFacing reads the target.
    return s.target != nullptr && IsTargetActive(s.target) && IsTargetFacing(s) && s.distanceSq < 6.25f;
}

bool EnemyControl::IsHitImminent(const EnemySituation& s) {
    // IsThreatened also guards the target pointer read on the right of the &&. Fewer than 4 time
    // units may remain to keptTime; a keptTime already passed gives a negative difference and
    // counts too.
    return IsThreatened(s) && s.target->aiMotion.keptTime - s.target->aiMotion.motionTime < 4.0f;
}

bool EnemyControl::IsSelfSubState3() const {
    if (fighter == nullptr || fighter->GetPosture() != 1) return false;
    const EnemyNeighbourView& v = GetEnemyNeighbourView();
    // A sub-state supplied by the neighbour view takes the place of the fighter's own.
    return (v.subState != nullptr ? v.subState(*fighter) : fighter->GetSubState()) == 3;
}

// ---- Rolls ----

int32_t EnemyControl::PeriodicChance(int32_t delay, int32_t divisor, int32_t slot) {
    // Each slot holds a delay, then a shrinking divisor. With delay 3 the counter starts at 6, so
    // five calls answer 0 and the sixth rolls. It then rests at 1, which marks the delay as served
    // until ClearChanceSlot.
    if (slot < 0 || slot > 1) return 0;
    uint16_t& d = chanceDelay[slot];
    uint16_t& q = chanceDivisor[slot];
    // Zero means the slot is not armed. With a delay of 0 the counter stays 0, so each call comes
    // through here, resets the divisor and rolls at the full divisor again.
    if (d == 0) {
        d = uint16_t(2 * (delay < 0 ? 0 : delay));
        q = 0;
    }
    if (d >= 2) {
        --d;
        return 0;
    }
    // A divisor argument of 0 would divide by zero: it counts as 1.
    if (q == 0) q = uint16_t(2 * (divisor < 1 ? 1 : divisor));
    // Each miss lowers the divisor by one, so the odds rise: divisor 2 starts at 1 in 4, then 1 in
    // 3, 1 in 2, and the fourth roll is certain.
    if (randomA.Next() % q == 0) {
        // Anything modulo 1 is 0, so once a served slot has hit, it keeps answering 1 until it is
        // cleared.
        q = 1;
        return 1;
    }
    if (q > 0) --q;
    return 0;
}

// Zeroing both counters ends a latched hit and makes the next PeriodicChance call load its delay
// and divisor afresh.
void EnemyControl::ClearChanceSlot(int32_t slot) {
    if (slot < 0 || slot > 1) return;
    chanceDelay[slot] = 0;
    chanceDivisor[slot] = 0;
}

int32_t EnemyControl::PushWeightedChoice(const EnemySituation& s) {
    // The answer is 0 on every path; what was chosen shows only in the pushed sequence. Nothing is
    // pushed against a target in state 6.
    if (s.target != nullptr && s.target->GetState() == 6) return 0;
    // The flag is tested first, so without it no random number is drawn here; with it, half the
    // calls push 84 and skip the weighted list.
    if ((behaviourFlags & 0x200000u) && (randomA.Next() & 1u)) {
        PushSequence(84);
        return 0;
    }
    const uint32_t id = PickWeighted(weightedList);
    if (id != kEnemySequenceNone) PushSequence(id);
    return 0;
}

// ---- Wall probes and pickers ----

uint32_t EnemyControl::ProbeWalls(uint32_t mask, float distance) const {
    // A set bit means free. A clear bit means blocked or not asked for, and without a fighter
    // everything reads as blocked.
    if (fighter == nullptr) return 0;
    uint32_t bits = 0;
    for (int32_t n = 0; n < 4; ++n) {
        if ((mask & (1u << n)) == 0) continue;
        bool free;
        // The scripted probe numbers its sides differently, hence the table, and takes no
        // distance.
        if (IsEnemySideProbeScripted()) {
            free = ProbeEnemySide(*fighter, enemy_decision::kProbeSide[n]);
        } else {
            // Direction n is n quarter turns from the facing in the world sense.
            const float a = float(n) * 1.5707963f;
            const float offset[3] = {std::sin(a) * distance, 0.0f, std::cos(a) * distance};
            free = !fighter->IsPathBlocked(offset);
        }
        if (free) bits |= 1u << n;
    }
    return bits;
}

// Answers a direction from 0 to 3, or 4 for none. Callers must check for 4 before using the answer
// as an index.
int32_t EnemyControl::PickFreeDirection(uint32_t bits, bool allowBlind) {
    int32_t count = 0;
    for (int32_t n = 0; n < 4; ++n)
        if (bits & (1u << n)) ++count;
    if (count == 0) {
        if (!allowBlind) return 4;
        // The blind pick comes from the generator state before the step, not from the number
        // drawn: a state of 6 gives (6 - 1) & 3 = 1. The call to Random15 is still needed to move
        // the state on.
        const uint32_t previous = g_Random15State;
        Random15();
        return int32_t((previous - 1) & 3);
    }
    // Draws which of the set bits to take and walks up to it. With bits 0xA and a draw of 1,
    // direction 1 uses up the count and direction 3 is returned.
    int32_t pick = int32_t(uint32_t(Random15()) % uint32_t(count));
    for (int32_t n = 0; n < 4; ++n)
        if (bits & (1u << n)) {
            if (pick == 0) return n;
            --pick;
        }
    return 4;
}

// ids is indexed by direction. An entry of kEnemySequenceNone makes that direction yield nothing
// even when it is free and drawn.
uint32_t EnemyControl::PickFromBits(uint32_t bits, const uint32_t ids[4]) const {
    const int32_t d = PickFreeDirection(bits, false);
    return d < 4 ? ids[d] : kEnemySequenceNone;
}

namespace {
namespace enemy_decision {

// Behaviour flag 0x1 doubles every sway.
uint32_t DoubleSway(uint32_t flags, uint32_t id) {
    // Ids outside the table, kEnemySequenceNone included, pass through unchanged, so callers need
    // not test for an empty pick first.
    if ((flags & 1u) == 0) return id;
    switch (id) {
        case 154: return 160;
        case 155: return 161;
        case 156: case 158: case 159: return 162;
        default: return id;
    }
}

}  // namespace enemy_decision
}  // namespace

// 0x4 is back, 0x2 and 0x8 are the two sides. For side 0, flag 0x40000000 removes the sides and
// 0x80000000 removes the back; both together leave nothing. Any other side ignores the flags and
// probes all three.
uint32_t EnemyControl::SwayMask(int32_t side) const {
    if (side == 0 && (behaviourFlags & 0x40000000u)) return (behaviourFlags & 0x80000000u) ? 0u : 0x4u;
    if (side == 0 && (behaviourFlags & 0x80000000u)) return 0xAu;
    return 0xEu;
}

uint32_t EnemyControl::PickSidestep() {
    // Either of the two bits in 0x3000000 is enough to rule the sidestep out.
    if (behaviourFlags & 0x3000000u) return kEnemySequenceNone;
    const bool guarded = (behaviourFlags & 0x800000u) != 0;
    const uint32_t ids[4] = {kEnemySequenceNone, guarded ? 130u : 137u, kEnemySequenceNone, guarded ? 129u : 136u};
    return PickFromBits(ProbeWalls(0xAu, 1.0f), ids);
}

uint32_t EnemyControl::PickGuardWalk() {
    // Flag 0x2000000 limits the probe to the back, which also leaves no side bits for the pick
    // below.
    const uint32_t bits = ProbeWalls((behaviourFlags & 0x2000000u) ? 0x4u : 0xEu, 1.0f);
    const bool guarded = (behaviourFlags & 0x800000u) != 0;
    uint32_t pick = kEnemySequenceNone;
    if ((behaviourFlags & 0x3000000u) == 0) {
        const uint32_t ids[4] = {kEnemySequenceNone, guarded ? 130u : 137u, kEnemySequenceNone, guarded ? 129u : 136u};
        pick = PickFromBits(bits & 0xAu, ids);
    }
    // Under this flag the side pick above was skipped, so the answer is kEnemySequenceNone.
    if (behaviourFlags & 0x1000000u) return pick;
    // The back walk wins whenever the back is free, and is also the fallback when no side was
    // picked, even if the back is blocked. A side walk therefore needs a blocked back and a free
    // side.
    if ((bits & 0x4u) || pick == kEnemySequenceNone) return guarded ? 132u : 138u;
    return pick;
}

uint32_t EnemyControl::PickSwayAny() {
    uint32_t mask = 14;
    // 14 is exactly 4 + 10, so each subtraction clears its own bits: 10 leaves the sides, 4 leaves
    // the back, and both flags leave 0.
    if (behaviourFlags & 0x80000000u) mask -= 4;
    if (behaviourFlags & 0x40000000u) mask -= 10;
    const int32_t d = PickFreeDirection(ProbeWalls(mask & 0xFu, 1.0f), false);
    // Direction 4, nothing free or nothing probed, also ends in 156, so this picker always returns
    // a sway.
    const uint32_t id = d == 1 ? 155u : (d == 3 ? 154u : 156u);
    return enemy_decision::DoubleSway(behaviourFlags, id);
}

uint32_t EnemyControl::PickSwayBack(int32_t side) {
    const uint32_t bits = ProbeWalls(SwayMask(side), 1.0f);
    // A free back is taken at once without a random draw; the sides are drawn only when it is
    // blocked or masked out.
    if (bits & 0x4u) return enemy_decision::DoubleSway(behaviourFlags, 156);
    const uint32_t ids[4] = {kEnemySequenceNone, 155, 156, 154};
    return enemy_decision::DoubleSway(behaviourFlags, PickFromBits(bits, ids));
}

uint32_t EnemyControl::PickSway(int32_t side) {
    // Without flag 0x80000000 the side sways are 159 and 158, which DoubleSway both turns into
    // 162; with it they are 155 and 154, which keep separate doubles.
    const bool slanted = (behaviourFlags & 0x80000000u) == 0;
    const uint32_t ids[4] = {kEnemySequenceNone, slanted ? 159u : 155u, 156u, slanted ? 158u : 154u};
    return enemy_decision::DoubleSway(behaviourFlags, PickFromBits(ProbeWalls(SwayMask(side), 1.0f), ids));
}

uint32_t EnemyControl::PickSwayRandom(int32_t force) {
    // A nonzero force overrides the flag that bars side sways.
    if (force == 0 && (behaviourFlags & 0x40000000u)) return kEnemySequenceNone;
    const uint32_t bits = ProbeWalls(0xAu, 1.0f);
    uint32_t id;
    if (bits != 0) {
        const int32_t d = PickFreeDirection(bits, false);
        id = d == 1 ? 155u : 154u;
    } else {
        // With both sides blocked it still sways, choosing by an even draw from the enemy's own
        // generator.
        id = (randomA.Next() & 1u) ? 155u : 154u;
    }
    return enemy_decision::DoubleSway(behaviourFlags, id);
}

uint32_t EnemyControl::PickSwayAway(const EnemySituation& s, int32_t side) {
    const int32_t d = enemy_decision::Signed16(s.selfBearing);
    const uint32_t bits = ProbeWalls(SwayMask(side), 1.0f);
    uint32_t id = kEnemySequenceNone;
    // Bearings in the front quarter turns only; beyond 0x3FFF either way nothing is picked. A
    // bearing of 0xF000 reads as -0x1000 and prefers direction 1 (155); the back or the other side
    // is drawn only if that is blocked.
    if (d >= -0x3FFF && d < 0) {
        const uint32_t ids[4] = {kEnemySequenceNone, kEnemySequenceNone, 156, 154};
        id = (bits & 0x2u) ? 155u : PickFromBits(bits & 0xCu, ids);
    } else if (d >= 0 && d <= 0x3FFF) {
        const uint32_t ids[4] = {kEnemySequenceNone, 155, 156, kEnemySequenceNone};
        id = (bits & 0x8u) ? 154u : PickFromBits(bits & 0x6u, ids);
    }
    return enemy_decision::DoubleSway(behaviourFlags, id);
}

uint32_t EnemyControl::PickSwayAround(const EnemySituation& s, int32_t side) {
    const int32_t d = enemy_decision::Signed16(s.selfBearing);
    const uint32_t bits = ProbeWalls(SwayMask(side), 1.0f);
    uint32_t id = kEnemySequenceNone;
    // The reverse of PickSwayAway: bearings within a quarter turn give nothing, and those beyond
    // it sway. 0xA000 reads as -0x6000 and prefers direction 3 (154). Without a target the last
    // branch is taken whatever the bearing.
    if (s.target != nullptr && d < -0x4000) {
        const uint32_t ids[4] = {kEnemySequenceNone, 155, 156, kEnemySequenceNone};
        id = (bits & 0x8u) ? 154u : PickFromBits(bits & 0x6u, ids);
    } else if (s.target != nullptr && d <= 0x4000) {
        id = kEnemySequenceNone;
    } else {
        const uint32_t ids[4] = {kEnemySequenceNone, kEnemySequenceNone, 156, 154};
        id = (bits & 0x2u) ? 155u : PickFromBits(bits & 0xCu, ids);
    }
    return enemy_decision::DoubleSway(behaviourFlags, id);
}

// ---- Anchors ----

void EnemyControl::SetAnchorToFighter(Fighter* other) {
    // A null argument means the player. If there is no player either, the old anchor stays as it
    // was.
    const Fighter* to = other != nullptr ? other : GetPlayerFighter();
    if (to == nullptr || fighter == nullptr) return;
    const float p[4] = {to->m_position.x, to->m_position.y, to->m_position.z, 0.0f};
    enemy_decision::CopyPoint(anchor, p);
    enemy_decision::CopyPoint(anchor2, p);
    anchorRadius = enemy_decision::HorizontalDistanceTo(*fighter, p);
}

// Answers 0 only when a way point was set as the anchor. 1 covers both a direct anchor and the
// case where nothing could be set.
int32_t EnemyControl::SetAnchorTowards(Fighter* other, int32_t value, int32_t force) {
    const Fighter* to = other != nullptr ? other : GetPlayerFighter();
    if (to == nullptr || fighter == nullptr) return 1;
    const float target[4] = {to->m_position.x, to->m_position.y, to->m_position.z, 0.0f};
    const float from[4] = {fighter->m_position.x, fighter->m_position.y + 1.0f, fighter->m_position.z, 0.0f};
    const float toRaised[4] = {target[0], target[1] + 1.0f, target[2], 0.0f};
    float hit[4];
    // The line is tested one unit above both positions. If it is clear and force is 0, the
    // way-point finder is not asked at all.
    const bool blocked = TestEnemySegment(from, toRaised, hit);
    if (blocked || force != 0) {
        float way[4] = {};
        const bool direct = enemy_decision::FindWayPoint(*fighter, from, target, value, 1.0f, way);
        if (!direct) {
            // A way point was written: walk to it, keep the fighter as the final goal.
            enemy_decision::CopyPoint(anchor, way);
            anchor[1] += 1.0f;
            enemy_decision::CopyPoint(anchor2, target);
            anchorRadius = enemy_decision::HorizontalDistanceTo(*fighter, anchor);
            return 0;
        }
        // The finder answered "go direct": no way point was written, so anchor the fighter itself.
    }
    enemy_decision::CopyPoint(anchor, target);
    enemy_decision::CopyPoint(anchor2, target);
    anchorRadius = enemy_decision::HorizontalDistanceTo(*fighter, target);
    return 1;
}

void EnemyControl::SetAnchorPoint(const float point[4]) {
    enemy_decision::CopyPoint(anchor, point);
    enemy_decision::CopyPoint(anchor2, point);
    // Without a fighter the points are still stored, with a radius of 0.
    anchorRadius = fighter != nullptr ? enemy_decision::HorizontalDistanceTo(*fighter, point) : 0.0f;
}

void EnemyControl::SetAnchorVia(const float point[4]) {
    if (fighter == nullptr) return;
    const float from[4] = {fighter->m_position.x, fighter->m_position.y, fighter->m_position.z, 0.0f};
    float way[4] = {};
    // The finder is asked without a line test first, unlike in SetAnchorTowards.
    const bool direct = enemy_decision::FindWayPoint(*fighter, from, point, 0, 1.0f, way);
    // "Direct" means no way point was written: the anchor is the given point itself.
    enemy_decision::CopyPoint(anchor, direct ? point : way);
    // Raised in both cases, while anchor2 keeps the given height. The radius is horizontal, so the
    // lift does not change it.
    anchor[1] += 1.0f;
    enemy_decision::CopyPoint(anchor2, point);
    anchorRadius = enemy_decision::HorizontalDistanceTo(*fighter, anchor);
}

// ---- Steering ----

int32_t EnemyControl::Steer(const EnemySituation& s, FighterInputRecord& input, int32_t approach, float keepDistance,
                            int32_t mode, int32_t direct) {
    // Answers 0 without a fighter or when this call writes the backing input, otherwise 1.
    if (fighter == nullptr) return 0;
    // 1. The goal, shortened to an obstacle in the way.
    float goal[4] = {anchor[0], anchor[1] + 1.0f, anchor[2], 0.0f};
    bool shortened = false;
    if (direct == 0 && (behaviourFlags & 0x20000u) == 0) {
        float from[4];
        fighter->GetRootPosition(from);
        from[3] = 0.0f;
        float hit[4];
        if (TestEnemySegment(from, goal, hit)) {
            enemy_decision::CopyPoint(goal, hit);
            shortened = true;
        }
    }
    // 2. Distance and direction. Stick directions are the facing minus the world direction.
    const float dx = goal[0] - fighter->m_position.x;
    const float dz = goal[2] - fighter->m_position.z;
    float h = std::sqrt(dx * dx + dz * dz);
    // Stops half a unit short of the obstacle. A hit 0.3 away gives -0.2, which the tests below
    // treat as already arrived.
    if (shortened) h -= 0.5f;
    const int32_t world = vqd::math_atan2_angle16(dx, dz);
    const int32_t m = enemy_decision::Signed16(fighter->GetAngle() - world);
    // True from 0x2000 upwards, an eighth of a turn off the goal.
    const bool farOff = (m < 0 ? -m : m) > 8191;
    // The situation's target direction is world minus facing: negate it to compare with m.
    const int32_t targetDir = enemy_decision::Signed16(-s.targetBearing);
    const bool hasTarget = s.target != nullptr;
    const bool withinMid = (s.rangeFlags & kRangeEngage) != 0;
    // 3. Mode, error and speed.
    if ((behaviourFlags & 0x1000000u) && mode == -1) mode = -2;
    const float r = h - keepDistance;
    float u = std::fabs(r);
    // Stick strength follows the distance still to go: 0.1 is raised to 0.26, 0.6 stays, 3 is cut
    // to 1.
    u = u < 0.26f ? 0.26f : (u > 1.0f ? 1.0f : u);
    auto set = [&](int32_t state, int32_t frames) {
        steerState = state;
        steerTimer = frames;
    };
    if (mode >= 0) {
        // 4. A fixed mode.
        if (h < 0.1f) set(0, 30);
        else if (steerTimer == -1) set(mode, 30);
    } else {
        // 5. A blocked back turns an automatic walk into one that never backs away.
        const bool backFree = (ProbeWalls(0x4u, 1.0f) & 0x4u) != 0;
        // -3 keeps step 6.2 from entering state 5; the enemy stands in state 0 if it is within
        // keepDistance.
        if (!backFree && mode == -1) mode = -3;
        bool done = false;
        // 6.1 Backing away.
        if (approach != 0 && steerState == 5 && steerTimer >= 0) {
            if (backFree) {
                // Backing aims for half a unit inside keepDistance and slows near it: with
                // keepDistance 2 and h 1, the strength is 0.5.
                const float e = std::fabs(h - (keepDistance - 0.5f));
                u = e < 0.2f ? 0.2f : (e > 1.0f ? 1.0f : e);
            } else {
                set(0, 30);
            }
            done = true;
        }
        // 6.2 Too close, or close enough.
        if (!done && approach != 0) {
            // Tested before keepDistance, so the closer case wins. With closeRange 1.8 and
            // keepDistance 2, h 1.5 backs away and h 1.9 stands still.
            if (h <= closeRange && mode != -3) {
                set(5, 30);
                done = true;
            } else if (keepDistance >= h) {
                set(0, 30);
                done = true;
            }
        }
        if (!done) {
            if (r > 3.5f) {
                // 6.3 Far.
                const int32_t delta = enemy_decision::Abs16(targetDir - m);
                if (!hasTarget) {
                    set(3, 30);
                    ClearSequence();
                } else if (withinMid) {
                    set(1, 30);
                } else if (s.targetHelpless) {
                    set(1, 15);
                } else if (delta > 0x4000 && mode != 3) {
                    set(1, 30);
                } else if (steerTimer == -1) {
                    set(3, 30);
                    ClearSequence();
                }
            } else {
                // 6.4 Near.
                if (steerTimer == -1 && !withinMid) {
                    if (!hasTarget) set(2, 30);
                    else if (farOff) set(1, 30);
                    else if (enemy_decision::Abs16(targetDir) > 8191) set(1, 30);
                    else set(2, 30);
                } else if (r > 0.1f && steerTimer == -1) {
                    set(1, 30);
                }
            }
            // 6.5
            if (r < 0.1f) set(0, 30);
            else if (steerTimer == -1) set(0, 30);
        }
    }
    // 7. Adjust.
    int32_t state = steerState;
    // The order matters: 3 first becomes 2, and the last test may then turn that 2 into 1 when the
    // target is an eighth of a turn or more off.
    if ((state == 3 || state == 4) && (behaviourFlags & 0x100000u)) state = 2;
    if (state == 1 && mode == -2) state = 2;
    if (state == 2 && mode != 2 && (enemy_decision::Abs16(targetDir) > 8191 || (behaviourFlags & 0x1000u))) state = 1;
    steerState = state;
    // 8. Write the input while the steer timer runs.
    int32_t answer = 1;
    // At a timer of -1 the input record is left as the caller passed it, apart from flag 0x400
    // below.
    if (steerTimer >= 0) {
        int32_t dir = m;
        switch (state) {
            case 0:
                input.stickMagnitude = 0.0f;
                input.held |= 1u << 5;
                break;
            case 1:
                // 1.96 is 1.4 squared. This close, with the goal roughly ahead, the stick goes to
                // zero and the timer is held at 30 or more, so the state does not run out.
                if (s.distanceSq < 1.96f && !farOff) {
                    if (steerTimer < 30) steerTimer = 30;
                    u = 0.0f;
                }
                input.stickMagnitude = u;
                input.held |= 1u << 5;
                break;
            case 2:
                controlActive = 0;
                input.stickMagnitude = (behaviourFlags & 0x10u) ? 1.0f : 0.5f;
                break;
            case 5:
                input.held |= 1u << 5;
                dir = -m - 0x8000;
                input.stickMagnitude = u;
                answer = 0;
                break;
            default:
                controlActive = 0;
                input.stickMagnitude = 1.0f;
                // States 3 and 4 steer at most an eighth of a turn at full stick: m of -0x5000 is
                // cut to -0x2000 and stored as 0xE000.
                dir = dir < -0x2000 ? -0x2000 : (dir > 0x2000 ? 0x2000 : dir);
                break;
        }
        input.stickAngle = uint16_t(uint32_t(dir) & 0xFFFF);
    }
    // 9. Flag 0x400 keeps the enemy on the spot.
    if (behaviourFlags & 0x400u) input.stickMagnitude = 0.0f;
    return answer;
}
