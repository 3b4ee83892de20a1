// EnemyControl: the sequence queue and player, the rolls and picks, the situation and the per-frame step.
#include "src/enemy/enemy_control.h"

#include <bit>
#include <cmath>

#include "src/action/act_arms_dispose.h"
#include "src/action/action_fighter_manager.h"
#include "src/enemy/enemy_kind_common.h"
#include "src/enemy/enemy_sequences.h"
#include "src/fighter/enemy.h"
#include "src/fighter/fighter_lines.h"
#include "src/reactive_object/arms_slots.h"
#include "src/reactive_object/reactive_object.h"
#include "src/action/player_loadout.h"
#include "src/colosseum/arena.h"
#include "src/enemy/enemy_kind_common.h"
#include "src/hact/hact_interface_fighter.h"
#include "src/hact/hact_manager.h"
#include "src/hact/hact_table.h"
#include "src/mission/scenario_state.h"
#include "src/motion/human_motion.h"
#include "src/motion/file_motion_property.h"
#include "src/motion/look_solver.h"
#include "src/motion/motion_manager.h"
#include "src/story/tutorial_window.h"
#include "src/util/collision_query.h"

namespace {
namespace enemy_control_impl {

// While this is null, ProbeEnemySide answers true for both values of the side and for every
// fighter; a probe set here replaces that answer entirely.
EnemySideProbeFn g_sideProbe = nullptr;

// Keeps the low 16 bits and reads them as signed, so an angle on the 65536-unit turn comes out as
// its shorter way round: 0xC000 becomes -0x4000.
int16_t Signed16(int32_t angle) { return int16_t(uint16_t(uint32_t(angle) & 0xFFFF)); }

// Squared horizontal distance bounds of the fixed range bits (bit, distance).
struct RangeBound {
    uint32_t bit;
    // Plain distance; BuildSituation squares it before comparing it with distanceSq.
    float distance;
};
// Each entry is tested alone and with a strict less-than, so the order is free and the bits nest:
// a target at 2.1 sets the 2.2 bit and the wider ones, but not 2.0, 1.8 or 1.4.
constexpr RangeBound kRangeBounds[12] = {
    {kRange1_8, 1.8f}, {kRange2_8, 2.8f}, {kRange2_2, 2.2f}, {kRange3_2, 3.2f}, {kRange2_6, 2.6f}, {kRange3_6, 3.6f},
    {kRange5_0, 5.0f}, {kRange6_0, 6.0f}, {kRange7_0, 7.0f}, {kRange8_0, 8.0f}, {kRange1_4, 1.4f}, {kRange2_0, 2.0f},
};

}  // namespace enemy_control_impl
}  // namespace

// ---- Stand-ins of the neighbours the AI reads ----

void SetEnemySideProbe(EnemySideProbeFn probe) { enemy_control_impl::g_sideProbe = probe; }

bool IsEnemySideProbeScripted() { return enemy_control_impl::g_sideProbe != nullptr; }

bool ProbeEnemySide(const Fighter& f, int32_t side) {
    return enemy_control_impl::g_sideProbe == nullptr ? true : enemy_control_impl::g_sideProbe(f, side);
}

// One instance shared by all enemies, built on the first call. Whatever is written through the
// reference stays in force for later frames until it is written back.
EnemyHeatView& GetEnemyHeatView() {
    static EnemyHeatView view;
    return view;
}

EnemyNeighbourView& GetEnemyNeighbourView() {
    static EnemyNeighbourView view;
    return view;
}

namespace {
namespace enemy_control_look {

constexpr int32_t kLookBone = 12;
constexpr float kLookBoneHeight = 1.5f;

// When the bone lookup returns false, the height is added to what out[1] already holds, so this
// relies on GetBonePosition having written a base position even then.
void LookBone(const Fighter& f, float out[4]) {
    if (!f.GetBonePosition(kLookBone, out)) out[1] += kLookBoneHeight;
    out[3] = 0.0f;
}

}  // namespace enemy_control_look
}  // namespace

// True means the line between the two look points is free, not that a head turned: the request is
// counted and true returned even when the fighter has no motion or no solver in slot 1.
bool EnemyLookAtFighter(Fighter& f, const Fighter& other, uint32_t mask) {
    float from[4], to[4], hit[4];
    enemy_control_look::LookBone(f, from);
    enemy_control_look::LookBone(other, to);
    if (TestEnemySegment(from, to, hit, mask)) return false;
    ++GetEnemyNeighbourView().lookRequests;
    if (f.m_motion != nullptr)
        if (Motion::ILookSolver* head = f.m_motion->lookSolvers[1]) head->SetTarget(to);
    return true;
}

// A scripted segmentHit answers alone and never sees the mask. Otherwise a mask of 0 blocks
// nothing, and the blocking test uses just the lowest set bit: 0x0C asks about kind 2. On that
// path hit is left unwritten when the result is false.
bool TestEnemySegment(const float from[4], const float to[4], float hit[4], uint32_t mask) {
    const EnemyNeighbourView& v = GetEnemyNeighbourView();
    if (v.segmentHit != nullptr) return v.segmentHit(from, to, hit);
    // The fighters' line query takes the number of a collision kind (its bit in the mask).
    if (mask == 0 || !IsFighterLineBlocked(from, to, uint32_t(std::countr_zero(mask)))) return false;
    // The walkers shorten their goal to the obstacle, so the answer carries the point where the line meets it
    // (the segment's end when the world's own cast finds no hit point, as for a line blocked by a stand-in).
    uint8_t struck = 0;
    // This second cast gets the whole mask and serves to find the point; the line is already known
    // to be blocked, so the result stays true even if this cast strikes nothing.
    const Brix::vec4 at = CheckLineCollision(&struck, Brix::vec4{from[0], from[1], from[2], from[3]},
                                             Brix::vec4{to[0], to[1], to[2], to[3]}, mask,
                                             nullptr);
    if (struck != 0) {
        hit[0] = at.x, hit[1] = at.y, hit[2] = at.z, hit[3] = to[3];
    } else {
        for (int32_t i = 0; i < 4; ++i) hit[i] = to[i];
    }
    return true;
}

// The order of the final tests matters: pick is read only after FindPickupCandidate has reported
// success, and its object only after the null test.
bool IsEnemyWeaponReachable(const Fighter& f) {
    const EnemyNeighbourView& v = GetEnemyNeighbourView();
    if (v.weaponNearby != nullptr) return v.weaponNearby(f);
    CActArmsDispose* arms = GetArmsDispose();
    if (arms == nullptr) return false;
    ArmsPickupCandidate pick;
    // Kind bit 1 marks the objects an enemy may pick up.
    return arms->FindPickupCandidate(&pick, f.GetSlot(), 0, 0, 0) && pick.object != nullptr &&
           (pick.object->params.kind & 0x2) != 0;
}

// Empty hands give 0, the same value GetHeldKind returns for a control without a fighter.
int32_t GetFighterHeldKind(const Fighter& f) {
    const WeaponParamRecord* held = HumanArmsSlots::GetHeldParam(&f.m_arms, 3);
    return held != nullptr ? held->kind : 0;
}

// ---- Construction ----

EnemyControl::EnemyControl(Fighter* owner) : fighter(owner) {
    // The owner is stored before this runs, so the installer can already read the fighter's kind.
    InstallByKind();
}

// The release runs in the destructor body, while the control's members are still alive for it to
// read.
EnemyControl::~EnemyControl() { enemy_kinds::ReleaseHeatOffers(*this); }

// The self argument is ignored; the situation is built around the control's own fighter.
void EnemyControl::BuildSituation(EnemySituation& s, Fighter* /*self*/, Fighter* target, const EnemyControl& c) {
    c.BuildSituation(s, target);
}

Enemy* EnemyControl::GetEnemy() const {
    // Either answer is enough, so a friendly NPC is handed out as an Enemy too; the cast relies on
    // both being Enemy objects.
    return fighter != nullptr && fighter->IsEnemy() + fighter->IsNpc() > 0 ? static_cast<Enemy*>(fighter) : nullptr;
}

int32_t EnemyControl::GetHeldKind() const { return fighter != nullptr ? GetFighterHeldKind(*fighter) : 0; }

// ---- Sequence queue ----

void EnemyControl::ClearHeldInputs() {
    for (uint16_t& w : heldInputs) w = 0;
}

// Drops the running sequence and its release and keep frames along with the waiting ids. Because
// lastInput is emptied as well, a button held across the clear counts as newly pressed in that
// frame's Update.
void EnemyControl::ClearQueue() {
    currentSequence = kEnemySequenceNone;
    sequenceStep = 0;
    for (uint32_t& id : sequenceQueue) id = kEnemySequenceNone;
    queueRead = 0;
    queueWrite = 0;
    releaseFrames = 0;
    keepFrames = 0;
    lastInput = FighterInputRecord{};
}

// The "none" id, and anything above it, is handed back without being queued, so the result of a
// pick can be passed straight in. The returned id does not tell whether another one was
// overwritten to make room.
uint32_t EnemyControl::PushSequence(uint32_t id) {
    if (id >= kEnemySequenceNone) return id;
    // Equal read and write indices mean empty, so one slot stays unused and the ring holds
    // kEnemyQueueSlots - 1 ids.
    const uint8_t next = uint8_t((queueWrite + 1) % kEnemyQueueSlots);
    if (next == queueRead) {
        // Full ring: the newest waiting id gives way.
        sequenceQueue[(queueWrite + kEnemyQueueSlots - 1) % kEnemyQueueSlots] = id;
        return id;
    }
    sequenceQueue[queueWrite] = id;
    queueWrite = next;
    return id;
}

// Returns the "none" id when the sequence already plays or waits, so a caller can tell a refused
// push from an accepted one.
uint32_t EnemyControl::PushSequenceUnique(uint32_t id) {
    if (IsSequencePending(id)) return kEnemySequenceNone;
    return PushSequence(id);
}

// Walks only from the read index to the write index: popping leaves the old id in its slot, so a
// scan of the whole array would find sequences that have already been taken.
bool EnemyControl::IsSequencePending(uint32_t id) const {
    if (currentSequence == id) return true;
    for (uint8_t i = queueRead; i != queueWrite; i = uint8_t((i + 1) % kEnemyQueueSlots))
        if (sequenceQueue[i] == id) return true;
    return false;
}

bool EnemyControl::IsStanceReady() const {
    return fighter != nullptr && fighter->GetPosture() == 1 && fighter->aiMotion.stancePhase == 3;
}

// ---- Choices and rolls ----

uint32_t EnemyControl::PickWeighted(const EnemyWeightedEntry* list) {
    // An empty list leaves before the draw, so it uses up no random number, and the fallback at
    // the end can count on a valid first entry.
    if (list == nullptr || list[0].sequence == kEnemySequenceNone) return kEnemySequenceNone;
    const uint32_t r = randomB.Next() % 100;
    uint32_t sum = 0;
    // Lists hold a few dozen pairs; the bound keeps an unterminated one from running on.
    for (int32_t i = 0; i < 256 && list[i].sequence != kEnemySequenceNone; ++i) {
        // Weights add up until they pass the draw of 0 to 99. With 30, 50 and 20, draws 0-29 take
        // the first entry, 30-79 the second and 80-99 the third. Only the low byte of a weight
        // counts.
        sum += list[i].weight & 0xFF;
        if (sum > r) return list[i].sequence;
    }
    // Weights that add up to less than 100 leave the rest to the first entry: with 30 and 50,
    // draws 80-99 land here, so the first entry really has 50 percent.
    return list[0].sequence;
}

int32_t EnemyControl::RollEvery(int32_t a, int32_t b, int32_t counter) { return PeriodicChance(a, b, counter); }

void EnemyControl::ResetRoll(int32_t counter) { ClearChanceSlot(counter); }

// Runs backwards: p = 100 gives lo and p = 0 gives hi. The division truncates, so p = 75 between 1
// and 60 gives 1 + 59 * 25 / 100 = 15.
int32_t EnemyControl::PercentLerp(int32_t p, int32_t lo, int32_t hi) { return lo + (hi - lo) * (100 - p) / 100; }

// A chance of 0 never succeeds and 100 always does. The draw comes from randomA while PickWeighted
// uses randomB, so a roll here does not move the sequence of weighted picks.
bool EnemyControl::RollChance(int32_t chance) { return int32_t(randomA.Next() % 100) < chance; }

// Returns a reference so that the rolls can set the counter in place. Numbers outside 1 to 3 fall
// back to the attack cooldown, matching the index 0 the rolls use for them.
uint8_t& EnemyControl::CooldownOf(int32_t which) {
    switch (which) {
        case 1: return grabCooldown;
        case 2: return defenseCooldown;
        case 3: return swayCooldown;
        default: return attackCooldown;
    }
}

// The cooldown starts before the roll, so a failed roll also blocks this slot until the counter
// has run down. Use RollThenCooldown where a miss should cost nothing.
bool EnemyControl::CooldownGatedRoll(int32_t which, const EnemySituation& s) {
    uint8_t& cooldown = CooldownOf(which);
    if (cooldown != 0) return false;
    const int32_t k = which >= 0 && which <= 3 ? which : 0;
    // The length comes from the control's lasting chances, not from this frame's raised copies in
    // the situation. A chance of 100 gives 1 frame; 50 with a cap of 30 gives 1 + 29 * 50 / 100 =
    // 15.
    cooldown = uint8_t(PercentLerp(chances[k], 1, cooldownCap));
    const uint8_t situationChance[4] = {s.chanceNear, s.chanceFar, s.chanceDefense, s.chanceSway};
    return RollChance(situationChance[k]);
}

// Differs from CooldownGatedRoll in that a miss leaves the counter at 0, so the same slot may roll
// again on the next call; with repeated calls the overall chance of success climbs quickly.
bool EnemyControl::RollThenCooldown(int32_t which, const EnemySituation& s) {
    uint8_t& cooldown = CooldownOf(which);
    if (cooldown != 0) return false;
    const int32_t k = which >= 0 && which <= 3 ? which : 0;
    const uint8_t situationChance[4] = {s.chanceNear, s.chanceFar, s.chanceDefense, s.chanceSway};
    if (!RollChance(situationChance[k])) return false;
    cooldown = uint8_t(PercentLerp(chances[k], 1, cooldownCap));
    return true;
}

// ---- Situation questions ----

bool EnemyControl::IsInFrontOfTarget(const EnemySituation& s) const {
    int32_t bearing = enemy_control_impl::Signed16(s.selfBearing);
    // In posture 3 the target's cancel turn is added to its facing, and the sum is wrapped again
    // because it can leave the 16-bit range.
    if (s.target != nullptr && s.targetPosture == 3)
        bearing = enemy_control_impl::Signed16(bearing + s.target->GetCancelTurn());
    // 8192 is an eighth of the full turn, so the fighter counts as in front within 45 degrees to
    // either side of the target's facing.
    return std::abs(bearing) < 8192;
}

bool EnemyControl::IsTargetStrikeable(const EnemySituation& s) const {
    if (s.target == nullptr) return false;
    const int32_t phase = s.target->GetAttackPhase();
    // Phase 4 counts only while window5End is below 1000; phases outside 1, 2 and 4 answer false.
    return phase == 1 || phase == 2 || (phase == 4 && s.target->aiMotion.window5End < 1000);
}

bool EnemyControl::IsTargetOpenAhead(const EnemySituation& s) const {
    // 6.25 is 2.5 squared. The distance is horizontal and no height is tested here, unlike the
    // range bits, which need a height difference below 1.8.
    return s.target != nullptr && IsTargetStrikeable(s) && IsInFrontOfTarget(s) && s.distanceSq < 6.25f;
}

bool EnemyControl::IsTargetOpenAheadLate(const EnemySituation& s) const {
    // The target can be read without another null test because IsTargetOpenAhead has already made
    // it. This narrows that answer to the last 4 units of motion time before keptTime.
    return IsTargetOpenAhead(s) && s.target->aiMotion.keptTime - s.target->aiMotion.motionTime < 4.0f;
}

// ---- Older picker and goal names (forward to the decision helpers) ----

uint32_t EnemyControl::StepToRun(uint32_t id) {
    // The pairs are not in step: 156 goes to 132 and 157 to 131, so the table cannot be replaced
    // by an offset. Ids outside it, the "none" id included, pass through unchanged.
    switch (id) {
        case 154: return 129;
        case 155: return 130;
        case 156: return 132;
        case 157: return 131;
        case 158: return 134;
        case 159: return 135;
        default: return id;
    }
}

uint32_t EnemyControl::PickStepByBearing(const EnemySituation& s, int32_t flag) {
    // A step away from the side the target stands on. The target direction is world minus facing; the
    // pickers compare stick-sense directions (facing minus world), so it is negated.
    EnemySituation bySide = s;
    bySide.selfBearing = enemy_control_impl::Signed16(-s.targetBearing);
    const int32_t d = bySide.selfBearing;
    // The split lies just inside a quarter turn. A target bearing of 0x3000 becomes -0x3000 and
    // steps away; 0x4000 or 0x6000 falls outside the bounds and takes the way round.
    return d >= -0x3FFF && d <= 0x3FFF ? PickSwayAway(bySide, flag) : PickSwayAround(bySide, flag);
}

// The situation is ignored, so this gives the same kind of pick as PickStepDirection and as
// PickStepSequence with a flag of 0.
uint32_t EnemyControl::PickStepTriple(const EnemySituation& /*s*/) { return PickSway(0); }
uint32_t EnemyControl::PickStepSequence(int32_t flag) { return PickSway(flag); }
uint32_t EnemyControl::PickRandomStep(int32_t /*flag*/) { return PickSwayAny(); }
uint32_t EnemyControl::PickSideRun() { return PickSidestep(); }
uint32_t EnemyControl::PickStepDirection() { return PickSway(0); }

namespace {
namespace enemy_control_impl {

// Height is left out, and a missing fighter gives 0, which reads as having arrived.
float HorizontalDistance(const Fighter* f, const float p[4]) {
    if (f == nullptr) return 0.0f;
    const float dx = p[0] - f->m_position.x;
    const float dz = p[2] - f->m_position.z;
    return std::sqrt(dx * dx + dz * dz);
}

}  // namespace enemy_control_impl
}  // namespace

// Sets a direct goal: the next point and the final one are the same, unlike MoveTo, which may head
// for an intermediate point first.
void EnemyControl::SetGoal(const float point[4]) {
    for (int i = 0; i < 4; ++i) goalPoint[i] = finalGoal[i] = point[i];
    goalDistance = enemy_control_impl::HorizontalDistance(fighter, point);
    SetAnchorPoint(point);
}

void EnemyControl::MoveTo(const float point[4]) {
    // Has to run before the loop, which copies the anchor this call leaves behind into goalPoint.
    SetAnchorVia(point);
    for (int i = 0; i < 4; ++i) {
        finalGoal[i] = point[i];
        goalPoint[i] = anchor[i];
    }
    // Measured to the next point to walk to, not to finalGoal, so a small value does not mean the
    // journey is over.
    goalDistance = enemy_control_impl::HorizontalDistance(fighter, goalPoint);
}

// The next point comes from anchor and the final one from anchor2, both set by the first call.
// goalDistance takes over anchorRadius instead of being measured as in SetGoal and MoveTo.
int32_t EnemyControl::MoveTowardFighter(Fighter* other, int32_t pathValue, int32_t force) {
    const int32_t direct = SetAnchorTowards(other, pathValue, force);
    for (int i = 0; i < 4; ++i) {
        goalPoint[i] = anchor[i];
        finalGoal[i] = anchor2[i];
    }
    goalDistance = anchorRadius;
    return direct;
}

int32_t EnemyControl::MoveToGoal(const EnemySituation& s, FighterInputRecord& input, int32_t mode, float stopDistance,
                                 int32_t flag, int32_t extra) {
    // Steer receives no point, so the stored goal is put back into anchor first in case something
    // else moved it. Note that Steer takes flag, stop distance and mode in a different order from
    // this method.
    for (int i = 0; i < 4; ++i) anchor[i] = goalPoint[i];
    return Steer(s, input, flag, stopDistance, mode, extra);
}

// ---- Heat actions ----

int32_t EnemyControl::GetPlayingHeatArchive() const {
    const EnemyHeatView& h = GetEnemyHeatView();
    if (h.playingArchive >= 0) return h.playingArchive;
    // The cast gives null both when there is no action 112 and when it is of another type; either
    // way the answer is -1.
    auto* manager = dynamic_cast<CActionHActManager*>(GetActionById(112));
    return manager != nullptr ? manager->GetPlayingArchiveNo() : -1;
}

namespace {
namespace enemy_control_heat {

// The enemy's pending heat action when it may start it itself (kinds 0, 1 and 3), else null.
const CHActFighterSetup* StartablePending(Fighter* fighter) {
    const CHActInterfaceFighter* module = GetHActInterfaceFighter(fighter);
    const CHActFighterSetup* setup = module != nullptr ? module->setup : nullptr;
    return setup != nullptr && setup->IsHActEntryKindAllowed() ? setup : nullptr;
}

}  // namespace enemy_control_heat
}  // namespace

// A scripted heat view (tests) answers for the enemy; otherwise the enemy's own heat-action module does.
bool EnemyControl::HasHeatCandidate() const {
    const EnemyHeatView& h = GetEnemyHeatView();
    // Once the scripted view is enabled its answer is final: a negative id means "no candidate"
    // and does not fall through to the fighter's own module.
    if (h.candidatesEnabled) return h.candidateId >= 0;
    return enemy_control_heat::StartablePending(fighter) != nullptr;
}

bool EnemyControl::IsHeatCandidate(int32_t id) const {
    const EnemyHeatView& h = GetEnemyHeatView();
    if (h.candidatesEnabled) return h.candidateId >= 0 && h.candidateId == id;
    const CHActFighterSetup* setup = enemy_control_heat::StartablePending(fighter);
    return setup != nullptr && setup->entry == id;
}

bool EnemyControl::HasPendingHAct() const { return HasHeatCandidate(); }

// Compares the archive number of the pending entry, where IsHeatCandidate compares the entry id
// itself; the two numbers are not interchangeable.
bool EnemyControl::HasPendingHActNumbered(int32_t archive) const {
    const EnemyHeatView& h = GetEnemyHeatView();
    if (h.candidatesEnabled) return h.candidateId >= 0 && h.candidateArchive == archive;
    const CHActFighterSetup* setup = enemy_control_heat::StartablePending(fighter);
    const HActEntry* entry = setup != nullptr ? setup->GetPendingEntry() : nullptr;
    return entry != nullptr && entry->archiveNo == archive;
}

bool IsEnemyHeatActiveOrReserved() {
    const CActionHActManager* manager = GetHActManager();
    // The scripted flag can only add a yes here; it cannot hide a heat action the manager reports.
    // Update relies on the answer to freeze the timers.
    return GetEnemyHeatView().activeOrReserved || (manager != nullptr && manager->IsActiveOrReserved());
}

// ---- The situation ----

void EnemyControl::BuildSituation(EnemySituation& s, Fighter* target) const {
    // Everything is reset first, so the early returns leave defined defaults: no fighter gives an
    // empty situation, no target gives one with just the fighter's own values.
    s = EnemySituation{};
    if (fighter == nullptr) return;
    s.kind = fighter->GetFighterKind();
    s.posture = fighter->GetPosture();
    s.motion = fighter->aiMotion.motionId;
    // Copies for this frame. Later steps of Update raise or lower them without touching the
    // lasting chances, which still set the cooldown lengths.
    s.chanceNear = chances[0];
    s.chanceFar = chances[1];
    s.chanceDefense = chances[2];
    s.chanceSway = chances[3];
    s.difficulty = difficulty;
    s.easyCoin = easyCoin;
    if (target == nullptr) return;
    s.target = target;
    const CActionFighterManager* m = GetFighterManager();
    const int32_t self = fighter->GetSlot();
    const int32_t other = target->GetSlot();
    if (m != nullptr) {
        // The swapped slots matter: targetBearing is where the target lies as seen by this
        // fighter, selfBearing where this fighter lies as seen by the target.
        s.targetBearing = m->GetRelativeDirection(self, other);
        s.selfBearing = m->GetRelativeDirection(other, self);
        s.distanceSq = m->GetDistanceSquaredXZ(self, other);
        s.heightDiff = m->GetHeightDifference(self, other);
    }
    s.targetSight = target->HasLineOfSightToSlot(self, 0) ? 1 : 0;
    // With a height difference of 1.8 or more no range bit is set at all, so a target standing on
    // a ledge directly above counts as out of every range.
    if (s.heightDiff < 1.8f) {
        for (const auto& b : enemy_control_impl::kRangeBounds)
            if (s.distanceSq < b.distance * b.distance) s.rangeFlags |= b.bit;
        // The enemy's own ranges, read anew each frame so that a change of moveset takes effect at
        // once. An attackRange of 1.8 gives the side bounds 0.8 and 2.8.
        const float extra[5] = {closeRange, engageRange, attackRange, attackRange - 1.0f, attackRange + 1.0f};
        const uint32_t bits[5] = {kRangeClose, kRangeEngage, kRangeAttack, kRangeAttackMinus1, kRangeAttackPlus1};
        for (int i = 0; i < 5; ++i)
            if (s.distanceSq < extra[i] * extra[i]) s.rangeFlags |= bits[i];
    }
    s.targetPosture = target->GetPosture();
    s.targetMotion = target->aiMotion.motionId;
    s.targetMotionFlag17 = target->aiMotion.attribute17;
    s.targetHelpless = s.targetPosture == 8 || s.targetPosture == 9 || s.targetPosture == 11 ? 1 : 0;
    s.targetState20 = target->GetState() == 20 ? 1 : 0;
    if (s.targetMotion == 4969 || s.targetMotion == 6253 || s.targetMotion == 6255)
        s.targetMotionClass = 2;
    else if (s.targetMotion == 4970 || s.targetMotion == 4971)
        s.targetMotionClass = 1;
    // Needs the engage bit set above, so this has to stay after the range tests; outside that
    // range targetOpen keeps its default.
    if (s.rangeFlags & kRangeEngage) {
        const int32_t p = s.targetPosture;
        // Any one reason is enough. In posture 6 the word must have 0x20 set and 0x10 clear. In
        // postures 0, 1 and 3 an angle above 0x6000 means the fighter stands within 45 degrees of
        // directly behind the target.
        const bool open = target->GetFighterKind() == 177 || (p == 6 && (target->reactionWord & 0x30) == 0x20) ||
                          ((p == 0 || p == 1 || p == 3) && std::abs(enemy_control_impl::Signed16(s.selfBearing)) > 0x6000) ||
                          (p == 8 && target->aiMotion.attribute17 == 0 && target->GetState() != 6) || p == 13 ||
                          p == 10 || target->TestStateBit3() != 0;
        s.targetOpen = open ? 1 : 0;
    }
}


// ---- The per-frame step ----

namespace {
namespace enemy_control_impl {

// Stops at 0; without the test an unsigned counter would wrap to 255 and block its action again.
void Dec8(uint8_t& v) {
    if (v != 0) --v;
}
void Dec16(uint16_t& v) {
    if (v != 0) --v;
}
// Unlike the unsigned counters this one rests at -1, and 0 still counts as running: a timer set to
// 2 goes through 1 and 0 before it stops. Tests for a stopped timer therefore compare with -1 or
// below 0.
void DecTimer(int32_t& v) {
    if (v >= 0) --v;
}
// Class 0 is the highest bit, so class 3 is 0x10000000. A mask of 0x9FFFFFFF has the bits of
// classes 1 and 2 cleared.
bool ClassBit(uint32_t mask, int32_t eventClass) {
    return eventClass >= 0 && eventClass < 32 && (mask & (0x80000000u >> eventClass)) != 0;
}

}  // namespace enemy_control_impl
}  // namespace

// Skipped as a whole during heat actions. orderTimer and thinkCooldown are counted in Update
// itself and keep running then.
void EnemyControl::CountDownTimers(int32_t eventClass) {
    using namespace enemy_control_impl;
    DecTimer(generalTimer);
    for (int32_t& t : kindTimers) DecTimer(t);
    DecTimer(steerTimer);
    Dec16(urgeTimer);
    Dec8(urgeRepeat);
    Dec8(waitTimer);
    Dec16(recoverTimer);
    Dec16(spareTimer);
    Dec16(idleTimer);
    Dec8(attackCooldown);
    Dec8(grabCooldown);
    Dec8(defenseCooldown);
    Dec8(swayCooldown);
    // Counts only frames spent in posture 3, so it measures time in that posture and not elapsed
    // time.
    if (eventClass == 3) Dec16(class3Timer);
}

void EnemyControl::OnEventClassChange(int32_t newClass, int32_t oldClass) {
    // In easy mode the coin is 1 in three of four changes. Outside easy mode it is 0 and no random
    // number is drawn.
    easyCoin = easyMode != 0 && (randomA.Next() & 3) != 0 ? 1 : 0;
    if (enemy_control_impl::ClassBit(clearOnEnterMask, newClass)) ClearQueue();
    switch (newClass) {
        case 0:
            if (oldClass == 4) ClearChanceSlot(1);
            break;
        case 5:
        case 11: ClearChanceSlot(1); break;
        case 3: ClearChanceSlot(0); break;
        case 4:
            // Passing between classes 4 and 10 in either direction keeps the chance slots, so
            // their progress carries over; entering either one from elsewhere starts them afresh.
            if (oldClass != 10) ClearChanceSlots();
            break;
        case 9:
            if (fighter != nullptr && fighter->IsNamedEnemy()) recoverTimer = 120;
            break;
        case 10:
            if (oldClass != 4) ClearChanceSlots();
            break;
        case 14:
        case 15: ClearChanceSlots(); break;
        default: break;
    }
}

void EnemyControl::UpdatePlayerMode(EnemySituation& s) {
    // Applies to kinds 162 to 166 with modeFlag set; for the rest the chances and flags stay as
    // they are.
    if (modeFlag == 0 || s.kind < 162 || s.kind > 166) return;
    EnemyNeighbourView& v = GetEnemyNeighbourView();
    const Fighter* player = GetPlayerFighter();
    const int32_t mode = v.playerMode >= 0 ? v.playerMode : player != nullptr ? player->GetPlayerMode() : 0;
    // The aura is started in the frame the mode changes and stopped in each following frame with
    // the same mode.
    if (mode != playerMode) {
        playerMode = mode;
        enemy_kinds::KindStartAura(*fighter, 25, 0);
    } else {
        enemy_kinds::KindStopAura(*fighter, 25, 0);
    }
    switch (mode) {
        case 1:
            // The chances set here last for this frame, while urgeTimer, urgeRepeat and
            // behaviourFlags live in the control. Each mode therefore clears the flag bits the
            // other modes set.
            s.chanceNear = 100;
            s.chanceFar = s.chanceDefense = s.chanceSway = 0;
            urgeTimer = 120;
            urgeRepeat = 0;
            behaviourFlags = (behaviourFlags | 0x10000100u) & ~(0x800u | 0x8u);
            break;
        case 2:
            s.chanceNear = s.chanceFar = 0;
            s.chanceDefense = s.chanceSway = 100;
            behaviourFlags = (behaviourFlags | 0x800u) & ~(0x10000100u | 0x8u);
            break;
        case 3: {
            s.chanceFar = 100;
            const bool busy = v.playerBusy >= 0 ? v.playerBusy != 0 : player != nullptr && player->IsBusyForMode() != 0;
            if (!busy) {
                int32_t slot = v.playerTargetSlot;
                // 255 in the view means no scripted slot, so the player is asked.
                if (slot == 255) {
                    // The player's own target byte, or its target query while that byte is empty.
                    Fighter* asked = GetPlayerFighter();
                    slot = asked != nullptr ? asked->GetTargetSlot() : 255;
                    if (asked != nullptr && slot == kNoSlot) slot = asked->ChooseTarget();
                    // Values out of range become kNoSlot before the narrowing below, which would
                    // otherwise turn 256 into slot 0.
                    if (slot < 0 || slot > 255) slot = kNoSlot;
                }
                // Fighter and control each keep a target slot and both are set. This frame's
                // situation was already built with the old target and keeps it.
                fighter->targetSlot = uint8_t(slot);
                targetSlot = uint8_t(slot);
            }
            behaviourFlags = (behaviourFlags | 0x8u) & ~(0x10000000u | 0x800u | 0x100u);
            break;
        }
        default: behaviourFlags &= ~(0x10000000u | 0x800u | 0x100u | 0x8u); break;
    }
}

// Returns true only while the health countdown of rule 0x80 runs; Update then neither thinks nor
// plays a sequence. The other rules adjust chances or queue a sequence and let the frame go on.
bool EnemyControl::UpdateArenaRules(EnemySituation& s, FighterInputRecord& input, Fighter* target) {
    if (!IsArenaKind13To28() || !fighter->IsNpc()) return false;
    const int32_t maxHp = fighter->GetMaxHealth();
    if (arenaRules & 0x80) {
        if (kindTimers[14] >= 0) {
            input.held |= 1u << 6;
            // What is still to be given back of 20 percent of full health. With 1000 health, timer
            // 60 gives 200 and 59 gives 196, so 4 is added. Adding differences makes the total
            // exactly 200 at timer 0, whatever the rounding.
            const int32_t remainder = maxHp * kindTimers[14] * 20 / 6000;
            fighter->AddHealth(kindScratch[15] - remainder);
            kindScratch[15] = remainder;
            if (kindTimers[14] != 0) {
                fighter->attributeFlags |= 0x40000u;
            } else {
                enemy_kinds::KindStopAura(*fighter, 25, 0);
                // Clearing 0x200 closes the condition that starts the countdown, so it does not
                // begin again unless that bit is set anew.
                fighter->attributeFlags &= ~(0x40000u | 0x200u);
            }
            return true;
        }
        if ((fighter->attributeFlags & 0x200u) && fighter->GetHealth() <= 1) {
            fighter->attributeFlags |= 0x40000u;
            // The 0x40000 bit is set as soon as health is down to 1, but the countdown waits until
            // the fighter is back in posture 0.
            if (s.posture == 0) {
                enemy_kinds::KindStartAura(*fighter, 25, 0);
                kindTimers[14] = 60;
                kindScratch[15] = maxHp * 20 / 100;
            }
        }
    }
    // Fires once, below a tenth of the target's health: with 1000 it happens at 99, not at 100. It
    // raises the lasting chance, which this frame's situation has already copied, so near rolls
    // see it from the next frame.
    if ((arenaRules & 0x40) && target != nullptr && target->GetHealth() * 10 < target->GetMaxHealth()) {
        enemy_kinds::KindStartAura(*fighter, 25, 0);
        arenaRules &= uint8_t(~0x40u);
        chances[0] = 100;
    }
    if (arenaRules & 0x20) {
        // The certain near chance holds while health is at the threshold or above and timer 13
        // runs. The first frame that fails either test removes the rule bit.
        if (fighter->GetHealth() >= ArenaCurrentRules.healthThreshold && kindTimers[13] >= 0) {
            s.chanceNear = 100;
        } else {
            enemy_kinds::KindStopAura(*fighter, 25, 0);
            arenaRules &= uint8_t(~0x20u);
        }
    }
    if ((arenaRules & 0x10) && target != nullptr) {
        const int32_t n = s.chanceNear;
        // Shifts the near chance by 10 according to who has more maximum health, held within 1 to
        // 100: 95 becomes 100, and 5 against a weaker target becomes 1. Equal maxima change
        // nothing.
        if (target->GetMaxHealth() > maxHp) s.chanceNear = uint8_t(n >= 90 ? 100 : n + 10);
        else if (target->GetMaxHealth() < maxHp) s.chanceNear = uint8_t(n <= 10 ? 1 : n - 10);
    }
    // Waits for the timer's resting value of -1, so 97 is queued at most once per run of the
    // 300-frame timer, and only in posture 0.
    if ((arenaRules & 0x08) && s.posture == 0 && kindTimers[15] == -1) {
        kindTimers[15] = 300;
        PushSequence(97);
    }
    return false;
}

void EnemyControl::Update(FighterInputRecord& input, Fighter* target) {
    input = FighterInputRecord{};
    if (fighter == nullptr) return;
    // 1. The situation.
    controlActive = 1;
    EnemySituation s;
    BuildSituation(s, target);

    // 2-4. Player modes, the tutorial and the group phases raise this frame's chances.
    UpdatePlayerMode(s);
    if (IsTutorialShowing() && CScenarioState::TestNamedFlag(638, 1) && (GetTutorialPage() == 6 || GetTutorialPage() == 7))
        s.chanceNear = 100;
    if (groupPhase == 9 || groupPhase == 11) {
        // A near chance of 0 stays 0, so these phases do not wake a passive enemy. In easy mode 60
        // becomes 70; from 90 upwards, or outside easy mode, it becomes 100.
        if (s.chanceNear != 0) s.chanceNear = uint8_t(easyMode != 0 && s.chanceNear < 90 ? s.chanceNear + 10 : 100);
        if (((aiFlags & 0x10000000u) && s.posture == 3) || ((aiFlags & 0x8000000u) && s.posture == 2))
            fighter->aiMotion.speedFactor = 1.5f;
    }
    // 5. Look at the target while free or held.
    if ((s.posture == 0 || s.posture == 12) && (target != nullptr || GetPlayerFighter() != nullptr))
        EnemyLookAtFighter(*fighter, target != nullptr ? *target : *GetPlayerFighter());
    // 6. Busy.
    const bool pending = currentSequence != kEnemySequenceNone || releaseFrames != 0 || keepFrames != 0;
    if (target != nullptr)
        busy = IsQueueNonEmpty() || (pending && (fighter->IsNeutralMode4() == 0 || s.targetMotion == 158 ||
                                                 s.targetMotion == 144));
    else
        busy = pending;
    // 7. Timers stand still while a heat action is active or reserved.
    if (!IsEnemyHeatActiveOrReserved()) CountDownTimers(s.posture);
    // Stands outside the heat-action test, so an order's time runs on during a heat action.
    if (orderTimer >= 0) --orderTimer;
    // 8. A change of event class.
    if (s.posture != lastPosture) {
        OnEventClassChange(s.posture, lastPosture);
        // The situation was built before the coin was thrown again, so its copy has to be
        // refreshed.
        s.easyCoin = easyCoin;
    }
    // 9. Getting up: shorten the defense slot's delay.
    if (s.posture == 10) {
        // A higher defense chance gives a smaller divisor: 100 gives 1, 50 gives 16 and 0 gives
        // 32. A named enemy gets a second call in the same frame if the delay is still above 1.
        const int32_t divisor = (100 - chances[2]) * 31 / 100 + 1;
        if (chanceDelay[1] > 1 && fighter->GetState() == 18) {
            PeriodicChance(0, divisor, 1);
            if (chanceDelay[1] > 1 && fighter->IsNamedEnemy()) PeriodicChance(0, divisor, 1);
        }
    }
    // 10. Item 891 makes every near attack certain.
    if (IsPlayerItemEquipped(891) && s.chanceNear != 0) s.chanceNear = 100;
    // 11. Arena rules of friendly fighters.
    bool finished = UpdateArenaRules(s, input, target);
    // 12. Think cooldown.
    if (!finished && thinkCooldown != 0) {
        // In posture 0 the wait passes three times as fast: 30 lasts 10 frames there and 30 in
        // other postures. Meanwhile nothing is decided and no sequence advances.
        thinkCooldown -= s.posture == 0 ? 3 : 1;
        if (thinkCooldown < 0) thinkCooldown = 0;
        finished = true;
    }
    // 13. Decide.
    if (!finished) {
        int32_t result = 0;
        // A set class bit skips the routine but leaves the result at 0, so the posture hook and
        // the queue still get their turn. The aiFlags bit swaps in the default routine only where
        // a routine is installed.
        if (think != nullptr && !enemy_control_impl::ClassBit(thinkOffMask, s.posture))
            result = (aiFlags & 0x40000000u) ? ThinkDefault(*this, s, input) : think(*this, s, input);
        // 1 means the routine has finished the frame and its input stands; 2 skips the posture
        // hook but still plays the queue; other results try the hook first.
        if (result == 1) {
            finished = true;
        } else if (result != 2) {
            EnemyPostureHook hook = s.posture >= 0 && s.posture < kEnemyPostureCount ? postureHooks[s.posture] : nullptr;
            // The hook waits until no release or keep frames are left and stays silent for an
            // enemy whose lasting near chance is 0. A nonzero answer ends the frame without
            // playing the queue.
            if (releaseFrames == 0 && keepFrames == 0 && hook != nullptr && chances[0] > 0 && hook(*this, s) != 0)
                finished = true;
        }
    }
    if (!finished) PlaySequence(input);

    // 14. Finish.
    input.pressed = uint16_t(input.held & ~lastInput.held);
    lastInput = input;
    lastPosture = s.posture;
    previousGroupRole = groupRole;
}

// Also marks the player as idle when the ring is empty. A taken id is not erased from its slot;
// the read index alone moves past it.
uint32_t EnemyControl::PopQueuedSequence() {
    if (queueRead == queueWrite) {
        currentSequence = kEnemySequenceNone;
        return kEnemySequenceNone;
    }
    const uint32_t id = sequenceQueue[queueRead];
    queueRead = uint8_t((queueRead + 1) % kEnemyQueueSlots);
    return id;
}

// Release frames go before keep frames, and both before the next step, so a script's pauses finish
// before it reads on. At most one input is produced per call.
void EnemyControl::PlaySequence(FighterInputRecord& input) {
    if (releaseFrames != 0) {
        --releaseFrames;
        input = FighterInputRecord{};
        return;
    }
    if (keepFrames != 0) {
        --keepFrames;
        input = lastInput;
        return;
    }
    if (currentSequence != kEnemySequenceNone) {
        StepSequence(input);
        // A script that ended in this call leaves no input behind, so the next queued one can
        // start in the same frame without a gap.
        if (currentSequence != kEnemySequenceNone) return;
    }
    // No step left: take the next queued id and run its first step at once.
    const uint32_t id = PopQueuedSequence();
    // An id without a script is dropped and the frame stays empty; the next waiting id is taken on
    // the following call.
    if (id == kEnemySequenceNone || GetEnemySequence(id) == nullptr) {
        currentSequence = kEnemySequenceNone;
        return;
    }
    currentSequence = id;
    sequenceStep = 0;
    StepSequence(input);
}

namespace {
// Bit 0 of a motion's flag bytes in the motion property file marks a motion (a chained attack swing) that a
// script's motion-wait step waits for; a motion the file does not know waits for nothing.
bool MotionHoldsSequence(int32_t motion) {
    const MotionManager* manager = MotionManager::Get();
    const CFileMotionProperty* file = manager != nullptr ? manager->GetPropertyFile() : nullptr;
    const Motion::MotionRecord* record = file != nullptr ? file->GetEntry(motion) : nullptr;
    return record != nullptr && record->has_attributes && (record->attributes[0] & 0x01) != 0;
}
}  // namespace

// Runs steps until one yields an input or has to wait; an end step or a wait that is already met
// costs no frame. PlaySequence reads the cleared currentSequence as "this script is over".
void EnemyControl::StepSequence(FighterInputRecord& input) {
    const EnemySequenceStep* steps = GetEnemySequence(currentSequence);
    if (steps == nullptr || fighter == nullptr) {
        currentSequence = kEnemySequenceNone;
        return;
    }
    // A sequence holds at most a few dozen steps; the bound keeps a malformed one from looping.
    for (int32_t guard = 0; guard < 256; ++guard) {
        const EnemySequenceStep& step = steps[sequenceStep];
        switch (step.op) {
            case kEnemyOpEnd: currentSequence = kEnemySequenceNone; return;
            case kEnemyOpPress: {
                input.held = uint16_t(step.buttons);
                const EnemyStick stick = GetEnemyStick(step.direction);
                input.stickMagnitude = stick.magnitude;
                input.stickAngle = stick.angle;
                ++sequenceStep;
                const uint32_t nextOp = steps[sequenceStep].op;
                // One neutral frame is put in before the release step is reached. That step gives
                // a neutral frame itself and then N more, so a press followed by a release of 3 is
                // followed by 5 neutral frames. Keep steps count the same way.
                if (nextOp == kEnemyOpRelease) releaseFrames = 1;
                if (nextOp == kEnemyOpKeep) keepFrames = 1;
                return;
            }
            case kEnemyOpRelease:
                // Limited before narrowing, since a count of 65536 would otherwise become 0 and
                // the pause would vanish.
                releaseFrames = uint16_t(step.buttons > 0xFFFF ? 0xFFFF : step.buttons);
                input = FighterInputRecord{};
                ++sequenceStep;
                return;
            case kEnemyOpKeep:
                keepFrames = uint16_t(step.buttons > 0xFFFF ? 0xFFFF : step.buttons);
                // Repeats the input of the previous frame, so a keep step holds whatever the step
                // before it produced.
                input = lastInput;
                ++sequenceStep;
                return;
            case kEnemyOpWait: {
                // Only a motion the property file marks as holding scripts is waited for; anything else, the
                // neutral stance included, lets the script go on at once, whether or not it opens with the wait.
                const Fighter::AiMotionView& m = fighter->aiMotion;
                if (m.comboWindowOpen != 0 || m.ended != 0 || !MotionHoldsSequence(m.motionId)) {
                    // Goes straight on to the next step, so the press after the wait falls in the
                    // very frame in which the window opens or the motion ends.
                    ++sequenceStep;
                    continue;
                }
                // The motion still runs: the next press waits for it while the attack can take one, and the
                // script is dropped once the combo has nothing left to chain.
                if (!fighter->HasFollowUpInput()) currentSequence = kEnemySequenceNone;
                return;
            }
            default: return;
        }
    }
    // Reached only when the step bound is used up; dropping the script frees the player for the
    // next queued id.
    currentSequence = kEnemySequenceNone;
}
