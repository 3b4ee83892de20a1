// Helpers of the orbit, special and staged think routines.
#include "src/enemy/enemy_kind_think_common.h"


#include "src/action/action_manager.h"
#include "src/enemy/enemy_kind_common.h"
#include "src/enemy/enemy_sequences.h"
#include "src/fighter/enemy.h"
#include "src/motion/fighter_motion.h"
#include "src/motion/look_solver.h"
#include "src/stage/stage_action.h"
#include "src/util/collision_query.h"

namespace ekinds {

namespace {
namespace think_common_impl {

constexpr int32_t kExtrasSlots = 64;
KindFighterExtras g_extras[kExtrasSlots];
// The slot the next unknown fighter takes. It walks round the table, so the 65th distinct fighter
// since a reset lands in slot 0 and the values kept there for the first one are lost.
int32_t g_extrasNext = 0;

}  // namespace think_common_impl
}  // namespace

// A high chance pulls the result towards `low`: 100 gives `low`, 0 gives `high`, and 25 between 1
// and 12 gives 1 + 11 x 75 / 100 = 9, as the integer division truncates.
int32_t Lerp100(int32_t chance, int32_t low, int32_t high) {
    if (chance < 0) chance = 0;
    if (chance > 100) chance = 100;
    return low + (high - low) * (100 - chance) / 100;
}

// A chance of 0 or less fails and one of 100 or more succeeds, yet the draw is taken either way,
// so random A moves on by one call.
bool Roll(EnemyControl& c, int32_t chance) { return int32_t(c.randomA.Next() % 100u) < chance; }

bool RollMod(EnemyControl& c, uint32_t divisor, int32_t chance) {
    // Leaves before the draw, so random A keeps its place.
    if (divisor == 0) return false;
    // Compared in 64 bits so that a negative chance stays negative and fails instead of turning
    // into a large unsigned number. A divisor of 6000 with a chance of 60 succeeds once in 100
    // draws.
    return int64_t(c.randomA.Next() % divisor) < int64_t(chance);
}

namespace {
namespace think_common_impl {
uint8_t CooldownValue(const EnemyControl& c, int32_t which) {
    // The better the chance, the shorter the wait: with a cap of 21, chance 50 gives 1 + 20 x 50 /
    // 100 = 11 and chance 100 gives 1.
    const int32_t v = Lerp100(c.chances[which], 1, c.cooldownCap);
    // Clamped before the narrowing: a cap of 300 at chance 0 would otherwise wrap to 44 in a byte.
    return uint8_t(v < 0 ? 0 : (v > 255 ? 255 : v));
}
}  // namespace think_common_impl
}  // namespace

void SetNearCooldown(EnemyControl& c) { c.attackCooldown = think_common_impl::CooldownValue(c, 0); }
void SetFarCooldown(EnemyControl& c) { c.grabCooldown = think_common_impl::CooldownValue(c, 1); }
// The sway chance is entry 3 of `chances`, not the entry after the far one.
void SetSwayCooldown(EnemyControl& c) { c.swayCooldown = think_common_impl::CooldownValue(c, 3); }

bool PeriodicChance(EnemyControl& c, int32_t delay, int32_t divisor, int32_t slot) {
    return c.PeriodicChance(delay, divisor < 1 ? 1 : divisor, slot) != 0;
}

void ClearChanceSlot(EnemyControl& c, int32_t slot) { c.ClearChanceSlot(slot); }

uint32_t PushChoice(EnemyControl& c, const EnemyWeightedEntry* list) {
    // With neither a list given nor one installed, nothing is pushed and the caller gets kNone.
    const EnemyWeightedEntry* l = list != nullptr ? list : c.weightedList;
    if (l == nullptr) return kNone;
    return c.PushSequence(c.PickWeighted(l));
}

uint32_t ProbeWalls(const EnemyControl& c, uint32_t mask) { return c.ProbeWalls(mask, 1.0f); }

int32_t PickFreeDirection(uint32_t bits) { return EnemyControl::PickFreeDirection(bits, false); }

uint32_t PickSidestep(EnemyControl& c) { return c.PickSidestep(); }
uint32_t PickGuardWalk(EnemyControl& c) { return c.PickGuardWalk(); }
uint32_t PickSwayAny(EnemyControl& c) { return c.PickSwayAny(); }
uint32_t PickSwayAway(EnemyControl& c, const EnemySituation& s, int32_t side) { return c.PickSwayAway(s, side); }

bool IsTargetActive(const EnemySituation& s) { return EnemyControl::IsTargetActive(s.target); }
bool IsTargetFacing(const EnemySituation& s) { return EnemyControl::IsTargetFacing(s); }
bool IsThreatened(const EnemySituation& s) { return EnemyControl::IsThreatened(s); }

bool IsSelfSubState3(const EnemyControl& c, const EnemySituation& /*s*/) { return c.IsSelfSubState3(); }

bool HasPendingHAct(const EnemyControl& c) { return c.HasPendingHAct(); }
bool HasPendingHActNumbered(const EnemyControl& c, int32_t archive) { return c.HasPendingHActNumbered(archive); }
int32_t GetHActArchiveNo(const EnemyControl& c) { return c.GetHActArchiveNo(); }

// The fighter queries answer through the control's neighbour view when it has them, else from the side table.
int32_t FighterSubState(const Fighter& f) {
    const EnemyNeighbourView& v = GetEnemyNeighbourView();
    return v.subState != nullptr ? v.subState(f) : f.GetSubState();
}
int32_t FighterHoldSubState(const Fighter& f) {
    const EnemyNeighbourView& v = GetEnemyNeighbourView();
    if (v.holdSubState != nullptr) return v.holdSubState(f);
    // Held by another: the partner (not the performer) of a running pair action.
    return (f.stateFlags & kStateFlagGrab18) != 0 ? 1 : 0;
}
bool FighterIdleTurning(const Fighter& f) {
    const EnemyNeighbourView& v = GetEnemyNeighbourView();
    // The side table is asked first, so without a view this query claims a slot for a fighter the
    // table has not met yet.
    return v.idleTurning != nullptr ? v.idleTurning(f) : (Extras(f).idleTurn != 0 || f.IsTurningOnTheSpot() != 0);
}
bool TargetGrabTest(const Fighter& target, const Fighter& by) {
    const EnemyNeighbourView& v = GetEnemyNeighbourView();
    // Without a view the answer depends on the target alone; `by` is not consulted.
    return v.grabTest != nullptr ? v.grabTest(target, by) : target.CanBeGrabbed() != 0;
}

void RestrictHActs(const EnemyControl& c, const int32_t* archives, int32_t count) {
    // The clearing comes before the list is looked at, so a null list or a count of 0 still drops
    // the earlier entries.
    enemy_kinds::ClearHeatOffers(c);
    for (int32_t i = 0; archives != nullptr && i < count; ++i) enemy_kinds::AddHeatOffer(c, archives[i]);
}

void SetDistances(EnemyControl& c, float far, float mid, float near) {
    // The three names are not in order of size: the installers pass mid larger than far, as in
    // 2.2, 3.2, 1.8.
    if ((c.behaviourFlags & kKeepDistances) != 0) return;
    c.attackRange = far;
    c.engageRange = mid;
    c.closeRange = near;
}

void SetEscapePresses(EnemyControl& c, int32_t easyPresses, int32_t presses) {
    if (Enemy* e = c.GetEnemy()) {
        const int32_t n = c.easyMode != 0 ? easyPresses : presses;
        // Both counters take the same number, kept in a signed byte, so it has to stay at 127 or
        // below.
        e->grabEscapeCount = e->grabGripCount = int8_t(n);
    }
}

void SetGrab(EnemyControl& c, int32_t hold, int32_t easyPresses, int32_t presses) {
    if (Enemy* e = c.GetEnemy()) e->grabHoldTime = int16_t(hold);
    SetEscapePresses(c, easyPresses, presses);
}

void SetMotionStyle(EnemyControl& c, int32_t index, int32_t style) {
    if (Enemy* e = c.GetEnemy()) e->SetMovesetForHeld(index, style);
}

void SetAbility63(EnemyControl& c) {
    if (Enemy* e = c.GetEnemy()) e->skill63Flag = 1;
}

void ThinkInClass(EnemyControl& c, int32_t cls, bool runs) {
    // Class 0 is the top bit, class 1 is 0x40000000 and class 2 is 0x20000000; a set bit switches
    // the class off. `cls` has to be within 0..31 for the shift to be defined.
    const uint32_t bit = 0x80000000u >> cls;
    c.thinkOffMask = runs ? c.thinkOffMask & ~bit : c.thinkOffMask | bit;
}

int32_t HealthA(const EnemyControl& c) { return c.fighter != nullptr ? enemy_kinds::HealthPercent(*c.fighter) : 100; }

void Pause120(EnemyControl& c, bool clearShort) {
    c.urgeTimer = 120;
    if (clearShort) c.urgeRepeat = 0;
}

void SetMotionFacing(Fighter& f, int32_t angle) {
    // The fighter keeps the angle as 0..0xFFFF while its motion gets the same heading signed:
    // 0xC000 is stored as 49152 and passed on as -16384.
    f.m_angle = angle & 0xFFFF;
    if (f.m_motion != nullptr) f.m_motion->SetHeading(S16(angle));
}

void SetMotionPlayRate(Fighter& f, float rate) {
    if (f.m_motion != nullptr) f.m_motion->playSpeed = rate;
}

void SetMotionCollisionMask(Fighter& f, uint32_t mask) {
    if (f.m_motion != nullptr) f.m_motion->collision.SetQueryMask(mask);
}

void PlayMotionBlendLayer(Fighter& f, int32_t motion, float weight) {
    // A motion of another type, like a missing one, fails the cast and the request is dropped
    // silently.
    if (auto* m = dynamic_cast<IFighterMotion*>(f.m_motion)) m->PushDualSwitch(motion, weight);
}

void SetMotionLookLimits(Fighter& f, float minimum, float maximum) {
    constexpr int32_t kHeadSolver = 1;
    if (f.m_motion != nullptr && f.m_motion->lookSolvers[kHeadSolver] != nullptr)
        f.m_motion->lookSolvers[kHeadSolver]->SetYawLimits(minimum, maximum);
}

KindFighterExtras& Extras(const Fighter& f) {
    using namespace think_common_impl;
    // Fighters are matched by address, so one created where an earlier one lived finds that one's
    // values until ResetKindFighterExtras has run.
    for (KindFighterExtras& e : g_extras)
        if (e.fighter == &f) return e;
    // A miss takes over the cursor's slot whoever holds it. A reference from an earlier call stays
    // valid memory but may come to describe another fighter, so fetch it again rather than keeping
    // it.
    KindFighterExtras& e = g_extras[g_extrasNext];
    g_extrasNext = (g_extrasNext + 1) % kExtrasSlots;
    // Back to the defaults first, so the new fighter does not inherit the former holder's tuning
    // or action request.
    e = KindFighterExtras{};
    e.fighter = &f;
    return e;
}

void ResetKindFighterExtras() {
    for (KindFighterExtras& e : think_common_impl::g_extras) e = KindFighterExtras{};
    think_common_impl::g_extrasNext = 0;
}

const EnemyWeightedEntry* ChoiceList(int32_t index) {
    // Every kind draws from the one table of weighted lists the installers and the weapon routine use; a
    // number outside it falls back to the default list rather than leaving the control without one.
    const EnemyWeightedEntry* list = GetEnemyChoiceList(index);
    return list != nullptr ? list : GetEnemyChoiceList(0);
}

void SetChoiceList(EnemyControl& c, int32_t index) { c.weightedList = ChoiceList(index); }

int32_t ChoiceListIndex(const EnemyControl& c) {
    // Lists are told apart by address, not by content; the first number that matches is the
    // answer.
    for (int32_t i = 0; i < kEnemyChoiceListCount; ++i)
        if (c.weightedList == GetEnemyChoiceList(i)) return i;
    return -1;
}

namespace {
namespace think_common_impl {
KindSegmentQuery g_kindSegmentQuery = nullptr;
}  // namespace think_common_impl
}  // namespace

void SetKindSegmentQuery(KindSegmentQuery query) { think_common_impl::g_kindSegmentQuery = query; }

bool KindSegmentBlocked(const float from[3], const float to[3], uint32_t mask) {
    // An installed query replaces the world's completely; its answer is not combined with the
    // world's.
    if (think_common_impl::g_kindSegmentQuery != nullptr) return think_common_impl::g_kindSegmentQuery(from, to, mask);
    uint8_t hit = 0;
    // The points are widened to four components, with w left at 0 by the initialisers.
    Brix::vec4 a{}, b{};
    a.x = from[0];
    a.y = from[1];
    a.z = from[2];
    b.x = to[0];
    b.y = to[1];
    b.z = to[2];
    CheckLineCollision(&hit, a, b, mask, nullptr);
    return hit != 0;
}

KindBattleRecord& GetKindBattleRecord() {
    // Built on the first call and kept for the rest of the run, so callers share one record and
    // its values carry over until somebody writes them.
    static KindBattleRecord record;
    return record;
}

void SetAnchorPoint(EnemyControl& c, const float point[3]) {
    // The control takes four components; w is 1 for a position.
    const float p[4] = {point[0], point[1], point[2], 1.0f};
    c.SetAnchorPoint(p);
}

void SetAnchorToFighter(EnemyControl& c, Fighter& f) { c.SetAnchorToFighter(&f); }

int32_t Steer(EnemyControl& c, const EnemySituation& s, FighterInputRecord& in, int32_t approach, float keepDistance,
              int32_t mode) {
    return c.Steer(s, in, approach, keepDistance, mode, 0);
}

int32_t CurrentStageId() { return GetCurrentStageId(); }

}  // namespace ekinds
