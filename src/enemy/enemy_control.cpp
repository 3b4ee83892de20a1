// EnemyControl: the sequence queue and player, the rolls and picks, the situation and the per-frame step.
#include "src/enemy/enemy_control.h"

#include <cmath>

#include "src/action/action_fighter_manager.h"
#include "src/enemy/enemy_sequences.h"
#include "src/fighter/enemy.h"
#include "src/reactive_object/arms_slots.h"
#include "src/wanderer/random15.h"

namespace {
namespace enemy_control_impl {

EnemySideProbeFn g_sideProbe = nullptr;

int16_t Signed16(int32_t angle) { return int16_t(uint16_t(uint32_t(angle) & 0xFFFF)); }

// Squared horizontal distance bounds of the fixed range bits (bit, distance).
struct RangeBound {
    uint32_t bit;
    float distance;
};
constexpr RangeBound kRangeBounds[12] = {
    {kRange1_8, 1.8f}, {kRange2_8, 2.8f}, {kRange2_2, 2.2f}, {kRange3_2, 3.2f}, {kRange2_6, 2.6f}, {kRange3_6, 3.6f},
    {kRange5_0, 5.0f}, {kRange6_0, 6.0f}, {kRange7_0, 7.0f}, {kRange8_0, 8.0f}, {kRange1_4, 1.4f}, {kRange2_0, 2.0f},
};

}  // namespace enemy_control_impl
}  // namespace

// ---- Stand-ins of the neighbours the AI reads ----

void SetEnemySideProbe(EnemySideProbeFn probe) { enemy_control_impl::g_sideProbe = probe; }

bool ProbeEnemySide(const Fighter& f, int32_t side) {
    return enemy_control_impl::g_sideProbe == nullptr ? true : enemy_control_impl::g_sideProbe(f, side);
}

EnemyHeatView& GetEnemyHeatView() {
    static EnemyHeatView view;
    return view;
}

int32_t GetFighterHeldKind(const Fighter& f) {
    const WeaponParamRecord* held = HumanArmsSlots::GetHeldParam(&f.m_arms, 3);
    return held != nullptr ? held->kind : 0;
}

// ---- Construction ----

EnemyControl::EnemyControl(Fighter* owner) : fighter(owner) {
    InstallByKind();
}

EnemyControl::~EnemyControl() = default;

Enemy* EnemyControl::GetEnemy() const {
    return fighter != nullptr && fighter->IsEnemy() + fighter->IsNpc() > 0 ? static_cast<Enemy*>(fighter) : nullptr;
}

int32_t EnemyControl::GetHeldKind() const { return fighter != nullptr ? GetFighterHeldKind(*fighter) : 0; }

// ---- Sequence queue ----

void EnemyControl::ClearHeldInputs() {
    for (uint16_t& w : heldInputs) w = 0;
}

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

uint32_t EnemyControl::PushSequence(uint32_t id) {
    if (id >= kEnemySequenceNone) return id;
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

uint32_t EnemyControl::PushSequenceUnique(uint32_t id) {
    if (IsSequencePending(id)) return kEnemySequenceNone;
    return PushSequence(id);
}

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
    if (list == nullptr || list[0].sequence == kEnemySequenceNone) return kEnemySequenceNone;
    const uint32_t r = randomB.Next() % 100;
    uint32_t sum = 0;
    // Lists hold a few dozen pairs; the bound keeps an unterminated one from running on.
    for (int32_t i = 0; i < 256 && list[i].sequence != kEnemySequenceNone; ++i) {
        sum += list[i].weight & 0xFF;
        if (sum > r) return list[i].sequence;
    }
    return list[0].sequence;
}

int32_t EnemyControl::RollEvery(int32_t a, int32_t b, int32_t counter) {
    if (counter < 0 || counter > 1) return 0;
    int32_t& c = rollCounters[counter];
    if (c < 0) return 1;  // fired: fires on every call until reset
    ++c;
    const int32_t quiet = 2 * a - 1;
    if (c <= quiet) return 0;
    const int32_t attempt = c - quiet - 1;     // 0 for the first call that may fire
    const int32_t odds = 2 * b - attempt;      // 1 in 2b, then 1 in 2b - 1, ...
    if (odds <= 1 || randomA.Next() % uint32_t(odds) == 0) {
        c = -1;
        return 1;
    }
    return 0;
}

void EnemyControl::ResetRoll(int32_t counter) {
    if (counter >= 0 && counter <= 1) rollCounters[counter] = 0;
}

int32_t EnemyControl::PercentLerp(int32_t p, int32_t lo, int32_t hi) { return lo + (hi - lo) * (100 - p) / 100; }

bool EnemyControl::RollChance(int32_t chance) { return int32_t(randomA.Next() % 100) < chance; }

uint8_t& EnemyControl::CooldownOf(int32_t which) {
    switch (which) {
        case 1: return grabCooldown;
        case 2: return defenseCooldown;
        case 3: return swayCooldown;
        default: return attackCooldown;
    }
}

bool EnemyControl::CooldownGatedRoll(int32_t which, const EnemySituation& s) {
    uint8_t& cooldown = CooldownOf(which);
    if (cooldown != 0) return false;
    const int32_t k = which >= 0 && which <= 3 ? which : 0;
    cooldown = uint8_t(PercentLerp(chances[k], 1, cooldownCap));
    const uint8_t situationChance[4] = {s.chanceNear, s.chanceFar, s.chanceDefense, s.chanceSway};
    return RollChance(situationChance[k]);
}

// ---- Situation questions ----

bool EnemyControl::IsInFrontOfTarget(const EnemySituation& s) const {
    int32_t bearing = enemy_control_impl::Signed16(s.selfBearing);
    if (s.target != nullptr && s.targetPosture == 3)
        bearing = enemy_control_impl::Signed16(bearing + s.target->GetCancelTurn());
    return std::abs(bearing) < 8192;
}

bool EnemyControl::IsTargetStrikeable(const EnemySituation& s) const {
    if (s.target == nullptr) return false;
    const int32_t phase = s.target->GetAttackPhase();
    return phase == 1 || phase == 2 || (phase == 4 && s.target->aiMotion.window5End < 1000);
}

bool EnemyControl::IsTargetOpenAhead(const EnemySituation& s) const {
    return s.target != nullptr && IsTargetStrikeable(s) && IsInFrontOfTarget(s) && s.distanceSq < 6.25f;
}

bool EnemyControl::IsTargetOpenAheadLate(const EnemySituation& s) const {
    return IsTargetOpenAhead(s) && s.target->aiMotion.keptTime - s.target->aiMotion.motionTime < 4.0f;
}

// ---- Step pickers (minimal for now: side by bearing or preference, probed free at 1.0) ----

uint32_t EnemyControl::StepToRun(uint32_t id) {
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

namespace {
namespace enemy_control_impl {

// Sides: 1 the 0x4000 side (step 154), 2 the 0xC000 side (155), 3 back (156), 0 front (157).
uint32_t StepForSide(int32_t side, bool twice) {
    static constexpr uint32_t kSingle[4] = {157, 154, 155, 156};
    static constexpr uint32_t kDouble[4] = {163, 160, 161, 162};
    return twice ? kDouble[side] : kSingle[side];
}

}  // namespace enemy_control_impl
}  // namespace

uint32_t EnemyControl::PickStepByBearing(const EnemySituation& s, int32_t /*flag*/) {
    if (fighter == nullptr) return kEnemySequenceNone;
    const bool twice = (behaviourFlags & 1u) != 0;
    // Step away from the side the target is on: a target on the 0x4000 side sends the enemy the other way.
    const int32_t bearing = enemy_control_impl::Signed16(s.targetBearing);
    const int32_t first = bearing > 0 ? 2 : 1;
    const int32_t order[2] = {first, 3 - first};
    for (int32_t side : order)
        if (ProbeEnemySide(*fighter, side)) return enemy_control_impl::StepForSide(side, twice);
    return kEnemySequenceNone;
}

uint32_t EnemyControl::PickStepTriple(const EnemySituation& s) {
    const uint32_t id = PickStepByBearing(s, 0);
    if (id != kEnemySequenceNone || fighter == nullptr) return id;
    return ProbeEnemySide(*fighter, 3) ? enemy_control_impl::StepForSide(3, (behaviourFlags & 1u) != 0)
                                       : kEnemySequenceNone;
}

uint32_t EnemyControl::PickStepSequence(int32_t /*flag*/) {
    if (fighter == nullptr) return kEnemySequenceNone;
    const int32_t order[3] = {1, 2, 3};
    for (int32_t side : order)
        if (ProbeEnemySide(*fighter, side)) return enemy_control_impl::StepForSide(side, (behaviourFlags & 1u) != 0);
    return kEnemySequenceNone;
}

uint32_t EnemyControl::PickRandomStep(int32_t flag) {
    if (fighter == nullptr) return kEnemySequenceNone;
    int32_t free[3];
    int32_t n = 0;
    for (int32_t side = 1; side <= 3; ++side)
        if (ProbeEnemySide(*fighter, side)) free[n++] = side;
    if (n == 0) return kEnemySequenceNone;
    (void)flag;
    const uint32_t x = uint32_t(Random15());
    return enemy_control_impl::StepForSide(free[x % uint32_t(n)], (behaviourFlags & 1u) != 0);
}

uint32_t EnemyControl::PickSideRun() {
    if (fighter == nullptr || (behaviourFlags & (3u << 24)) != 0) return kEnemySequenceNone;
    if (ProbeEnemySide(*fighter, 1)) return (behaviourFlags & (1u << 23)) ? 129 : 136;
    if (ProbeEnemySide(*fighter, 2)) return (behaviourFlags & (1u << 23)) ? 130 : 137;
    return kEnemySequenceNone;
}

uint32_t EnemyControl::PickStepDirection() { return PickStepSequence(0); }

// ---- Goals ----

namespace {
namespace enemy_control_impl {

float HorizontalDistance(const Fighter* f, const float p[4]) {
    if (f == nullptr) return 0.0f;
    const float dx = p[0] - f->m_position.x;
    const float dz = p[2] - f->m_position.z;
    return std::sqrt(dx * dx + dz * dz);
}

}  // namespace enemy_control_impl
}  // namespace

void EnemyControl::SetGoal(const float point[4]) {
    for (int i = 0; i < 4; ++i) goalPoint[i] = finalGoal[i] = point[i];
    goalDistance = enemy_control_impl::HorizontalDistance(fighter, point);
}

void EnemyControl::MoveTo(const float point[4]) {
    // Minimal for now: the path query is not wired, so the way point is the point itself, 1.0 higher.
    for (int i = 0; i < 4; ++i) finalGoal[i] = goalPoint[i] = point[i];
    goalPoint[1] += 1.0f;
    goalDistance = enemy_control_impl::HorizontalDistance(fighter, goalPoint);
}

int32_t EnemyControl::MoveTowardFighter(Fighter* other, int32_t /*pathValue*/, int32_t force) {
    Fighter* to = other != nullptr ? other : GetPlayerFighter();
    if (to == nullptr) return 1;
    const float p[4] = {to->m_position.x, to->m_position.y, to->m_position.z, 0.0f};
    // Minimal for now: the straight way counts as clear (no world segment test is wired).
    if (force == 0) {
        SetGoal(p);
        return 1;
    }
    for (int i = 0; i < 4; ++i) finalGoal[i] = goalPoint[i] = p[i];
    goalPoint[1] += 1.0f;
    return 0;
}

int32_t EnemyControl::MoveToGoal(const EnemySituation& /*s*/, FighterInputRecord& input, int32_t /*mode*/,
                                 float stopDistance, int32_t /*flag*/, int32_t /*extra*/) {
    // Minimal for now: run with the stick toward the goal until within the stop distance.
    if (fighter == nullptr) return 0;
    const float dx = goalPoint[0] - fighter->m_position.x;
    const float dz = goalPoint[2] - fighter->m_position.z;
    if (dx * dx + dz * dz <= stopDistance * stopDistance) return 0;
    const int32_t toGoal = int32_t(std::atan2(dx, dz) * (32768.0 / 3.14159265358979323846)) & 0xFFFF;
    input.stick = 1.0f;
    input.relativeAngle = uint16_t((toGoal - fighter->GetAngle()) & 0xFFFF);
    input.held |= kEnemyButtonRun;
    return 1;
}

// ---- Heat actions (minimal for now: the scripted heat view) ----

int32_t EnemyControl::GetPlayingHeatArchive() const { return GetEnemyHeatView().playingArchive; }

bool EnemyControl::HasHeatCandidate() const {
    const EnemyHeatView& h = GetEnemyHeatView();
    return h.candidatesEnabled && h.candidateId >= 0;
}

bool EnemyControl::IsHeatCandidate(int32_t id) const {
    const EnemyHeatView& h = GetEnemyHeatView();
    return h.candidatesEnabled && h.candidateId >= 0 && h.candidateId == id;
}

// ---- The situation ----

void EnemyControl::BuildSituation(EnemySituation& s, Fighter* target) const {
    s = EnemySituation{};
    if (fighter == nullptr) return;
    s.kind = fighter->GetFighterKind();
    s.posture = fighter->GetPosture();
    s.motion = fighter->aiMotion.motionId;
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
        s.targetBearing = m->GetRelativeDirection(self, other);
        s.selfBearing = m->GetRelativeDirection(other, self);
        s.distanceSq = m->GetHorizontalDistanceSq(self, other);
        s.heightDiff = m->GetHeightDifference(self, other);
    }
    s.targetSight = target->HasLineOfSightToSlot(self, 0) ? 1 : 0;
    if (s.heightDiff < 1.8f) {
        for (const auto& b : enemy_control_impl::kRangeBounds)
            if (s.distanceSq < b.distance * b.distance) s.rangeFlags |= b.bit;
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
    if (s.rangeFlags & kRangeEngage) {
        const int32_t p = s.targetPosture;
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

void Dec8(uint8_t& v) {
    if (v != 0) --v;
}

}  // namespace enemy_control_impl
}  // namespace

void EnemyControl::Update(FighterInputRecord& input, Fighter* target) {
    input = FighterInputRecord{};
    if (fighter == nullptr) return;
    EnemySituation s;
    BuildSituation(s, target);

    // Counters stand still while a heat action plays or is reserved.
    if (!GetEnemyHeatView().activeOrReserved) {
        enemy_control_impl::Dec8(attackCooldown);
        enemy_control_impl::Dec8(grabCooldown);
        enemy_control_impl::Dec8(defenseCooldown);
        enemy_control_impl::Dec8(swayCooldown);
        enemy_control_impl::Dec8(waitTimer);
        if (urgeTimer != 0) --urgeTimer;
        for (int32_t& t : kindTimers)
            if (t >= 0) --t;
    }
    if (orderTimer >= 0) --orderTimer;

    if (s.posture != lastPosture) {
        if (s.posture >= 0 && s.posture < 32 && (clearOnEnterMask & (0x80000000u >> s.posture))) ClearQueue();
        easyCoin = easyMode != 0 && (randomA.Next() & 3) != 0 ? 1 : 0;
        s.easyCoin = easyCoin;
    }

    bool decided = false;
    bool runPlayer = true;
    if (thinkCooldown != 0) {
        thinkCooldown -= s.posture == 0 ? 3 : 1;
        if (thinkCooldown < 0) thinkCooldown = 0;
        decided = true;  // neither think routine nor sequence player this frame
    } else {
        int32_t result = 0;
        const bool off = s.posture >= 0 && s.posture < 32 && (thinkOffMask & (0x80000000u >> s.posture));
        if (!off) {
            EnemyThinkFn fn = (aiFlags & (1u << 30)) ? &EnemyControl::ThinkDefault : think;
            if (fn != nullptr) result = fn(*this, s, input);
        }
        if (result == 1) {
            decided = true;
        } else if (result != 2) {
            EnemyPostureHook hook = s.posture >= 0 && s.posture < kEnemyPostureCount ? postureHooks[s.posture] : nullptr;
            if (hook != nullptr && chances[0] != 0 && releaseFrames == 0 && keepFrames == 0 && hook(*this, s) != 0)
                decided = true;
        }
    }
    if (decided) runPlayer = false;
    if (runPlayer) PlaySequence(input);

    input.pressed = uint16_t(input.held & ~lastInput.held);
    lastInput = input;
    lastPosture = s.posture;
}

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
    // Step the current sequence; when it has ended (or there is none) take the next queued id at once.
    for (int32_t guard = 0; guard < 2 * kEnemyQueueSlots; ++guard) {
        if (currentSequence == kEnemySequenceNone) {
            if (queueRead == queueWrite) return;
            currentSequence = sequenceQueue[queueRead];
            queueRead = uint8_t((queueRead + 1) % kEnemyQueueSlots);
            sequenceStep = 0;
        }
        const EnemySequenceStep* steps = GetEnemySequence(currentSequence);
        if (steps == nullptr) {
            currentSequence = kEnemySequenceNone;
            continue;
        }
        switch (StepSequence(steps, input)) {
            case StepResult::Frame: return;
            case StepResult::Ended: currentSequence = kEnemySequenceNone; break;
        }
    }
}

EnemyControl::StepResult EnemyControl::StepSequence(const EnemySequenceStep* steps, FighterInputRecord& input) {
    // A sequence holds at most a few dozen steps; the bound keeps a malformed one from looping.
    for (int32_t guard = 0; guard < 256; ++guard) {
        const EnemySequenceStep& step = steps[sequenceStep];
        switch (step.op) {
            case kEnemyOpPress: {
                input.held = uint16_t(step.buttons);
                const EnemyStick stick = GetEnemyStick(step.direction);
                input.stick = stick.magnitude;
                input.relativeAngle = stick.angle;
                ++sequenceStep;
                const uint32_t nextOp = steps[sequenceStep].op;
                if (nextOp == kEnemyOpRelease) releaseFrames = 1;
                if (nextOp == kEnemyOpKeep) keepFrames = 1;
                return StepResult::Frame;
            }
            case kEnemyOpRelease:
                releaseFrames = uint16_t(step.buttons > 0xFFFF ? 0xFFFF : step.buttons);
                input = FighterInputRecord{};
                ++sequenceStep;
                return StepResult::Frame;
            case kEnemyOpKeep:
                keepFrames = uint16_t(step.buttons > 0xFFFF ? 0xFFFF : step.buttons);
                input = lastInput;
                ++sequenceStep;
                return StepResult::Frame;
            case kEnemyOpWait: {
                const Fighter::AiMotionView& m = fighter->aiMotion;
                if (m.comboWindowOpen != 0 || m.ended != 0) {
                    ++sequenceStep;
                    continue;
                }
                // Waiting outside a chain (attack-chain counter 0) drops the sequence.
                if (m.attackChain == 0) return StepResult::Ended;
                return StepResult::Frame;
            }
            default:
                return StepResult::Ended;
        }
    }
    return StepResult::Ended;
}
