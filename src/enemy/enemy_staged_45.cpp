// Kind 45: a staged fight led by how many of the battle's fighters are still standing: it restricts its heat
// actions to the archives each stage names and requests them, keeps its role count in the battle record, and
// circles its target or runs for one of five fixed points of the arena.
#include <bit>

#include "engine/system/debug_output.h"
#include "src/action/action_fighter_manager.h"
#include "src/enemy/enemy_kind_think.h"
#include "src/enemy/enemy_kind_think_common.h"
#include "src/fighter/enemy.h"
#include "src/fighter/enemy_manager.h"
#include "src/mission/scenario_state.h"

namespace {
namespace staged45_impl {

// Slots of kindScratch. kSide holds -1 or 1 for circling, 0 for neither and 2 for the run to a
// fixed point; kPlayed holds -1 while a stage waits for a heat action and afterwards the archive
// number that Class14 noted.
constexpr int32_t kSide = 0, kStage = 1, kNear = 2, kSecondRound = 3, kStartCount = 5, kPlayed = 6;
constexpr int32_t kFirstFrames = 7, kPoint = 8;
constexpr int32_t kMaxStagePasses = 16;
// The first four entries are the corners the search in Movement goes through; entry 4, the centre,
// is the fallback when no corner fits.
constexpr float kPoints[5][3] = {{11, 1, 11}, {-11, 1, 11}, {11, 1, -11}, {-11, 1, -11}, {0, 1, 0}};

void SetStoryFlags(int32_t f628, int32_t f629) {
    CScenarioState::SetNamedFlag(628, f628);
    CScenarioState::SetNamedFlag(629, f629);
}

// Asks for one of the archives: pushes the heat action when one of them is pending, else restricts to them.
void Request(EnemyControl& c, const int32_t* archives, int32_t count) {
    ekinds::ClearSequence(c);
    for (int32_t i = 0; i < count; ++i) {
        if (ekinds::HasPendingHActNumbered(c, archives[i])) {
            c.PushSequenceUnique(171);
            return;
        }
    }
    ekinds::RestrictHActs(c, archives, count);
}

// Timer 8, started here and in Class10, makes Movement raise the role count to 7 for as long as it
// runs.
int32_t Class1(EnemyControl& c, const EnemySituation& s) {
    c.kindTimers[8] = 600;
    return EnemyControl::HandleClass1(c, s);
}

int32_t Class10(EnemyControl& c, const EnemySituation& s) {
    c.kindTimers[8] = 600;
    return EnemyControl::HandleClass10(c, s);
}

int32_t Class14(EnemyControl& c, const EnemySituation& /*s*/) {
    // Only the first number after a stage has written -1 is kept, so later calls cannot overwrite
    // it before the stage has compared it.
    if (c.kindScratch[kPlayed] == -1) c.kindScratch[kPlayed] = ekinds::GetHActArchiveNo(c);
    return 0;
}

// Again runs the next stage in the same think, BreakOff ends the stages and lets Movement act, and
// Answer skips Movement.
enum class Flow { Again, BreakOff, Answer };

// The path is 0, 1, 2, 3, 4, 6, then 3, 4, 5 and back to 0. Since kSecondRound stays set, later
// rounds go from 4 straight to 5. Stages 2 and 5 drop out to 8 and 9 when too few fighters are
// left. Here t is the record's enemy count and u the number of bits set in its mask.
Flow RunStage(EnemyControl& c, const EnemySituation& s, int32_t t, int32_t u, int32_t* answer) {
    using namespace ekinds;
    int32_t* w = c.kindScratch;
    KindBattleRecord& record = GetKindBattleRecord();
    static constexpr int32_t k8370[] = {8370};
    static constexpr int32_t k836x[] = {8365, 8366};
    static constexpr int32_t k6310[] = {6310};
    switch (w[kStage]) {
    default:  // 0, 7 and any value outside 1-9
        record.roleCount = 5;
        c.kindTimers[8] = -1;
        for (int32_t f = 1256; f <= 1259; ++f) CScenarioState::SetNamedFlag(f, 0);
        c.kindTimers[2] = 600;
        w[kStage] = 1;
        w[kStartCount] = t;
        return Flow::Again;
    case 1:
        record.roleCount = 5;
        // Two conditions must meet: timer 2 has run out and at least two fighters are gone. With a
        // start count of 8 the stage ends at 6.
        if (Stopped(c, 2) && t <= w[kStartCount] - 2) {
            // Class14 writes only over -1, so this must be reset before the next heat action
            // plays, or the old number would stay.
            w[kPlayed] = -1;
            SetStoryFlags(1, 0);
            RestrictHActs(c, k8370, 1);
            w[kStage] = 2;
            *answer = 1;
            return Flow::Answer;
        }
        return Flow::BreakOff;
    case 2:
        record.roleCount = 5;
        // Checked before the head count, so a heat action that has played moves the fight on even
        // if it left too few fighters for the test below.
        if (w[kPlayed] == 8370) {
            w[kPlayed] = -1;
            SetStoryFlags(0, 0);
            ClearHActRestriction(c);
            w[kStage] = 3;
            *answer = 1;
            return Flow::Answer;
        }
        if (u < 3 || t < 5) {
            w[kStage] = 8;
            return Flow::BreakOff;
        }
        Request(c, k8370, 1);
        *answer = 2;
        return Flow::Answer;
    case 3:
        record.roleCount = 2;
        c.kindTimers[8] = -1;
        SetStoryFlags(0, 0);
        c.kindTimers[2] = 600;
        w[kStage] = 4;
        w[kStartCount] = t;
        *answer = 1;
        return Flow::Answer;
    case 4:
        record.roleCount = 2;
        if (!Stopped(c, 2)) return Flow::BreakOff;
        if (w[kSecondRound] != 0) {
            // The second round also waits for a loss since stage 3, or for this fighter to be in
            // posture 6; the first round needs the timer alone.
            if (t >= w[kStartCount] && s.posture != 6) return Flow::BreakOff;
            w[kPlayed] = -1;
            RestrictHActs(c, k836x, 2);
            w[kStage] = 5;
        } else {
            w[kPlayed] = -1;
            RestrictHActs(c, k6310, 1);
            w[kStage] = 6;
        }
        *answer = 1;
        return Flow::Answer;
    case 5:
        record.roleCount = 5;
        if (w[kPlayed] == 8365 || w[kPlayed] == 8366) {
            w[kPlayed] = -1;
            SetStoryFlags(0, 0);
            ClearHActRestriction(c);
            w[kStage] = 0;
            *answer = 1;
            return Flow::Answer;
        }
        if (u < 3) {
            w[kStage] = 8;
            return Flow::BreakOff;
        }
        Request(c, k836x, 2);
        *answer = 2;
        return Flow::Answer;
    case 6:
        record.roleCount = 2;
        // Stage 6 gives up on 6310 once fewer than six fighters are counted, and that counts as
        // the first round done as well.
        if (w[kPlayed] == 6310 || t < 6) {
            w[kPlayed] = -1;
            SetStoryFlags(0, 0);
            ClearHActRestriction(c);
            w[kSecondRound] = 1;
            w[kStage] = 3;
            *answer = 1;
            return Flow::Answer;
        }
        SetStoryFlags(0, 1);
        Request(c, k6310, 1);
        *answer = 2;
        return Flow::Answer;
    case 8:
        record.roleCount = 2;
        ClearHActRestriction(c);
        w[kStage] = 9;
        return Flow::Again;
    case 9:
        // Stage 9 has no way out, so from here on each think goes to Movement; InstallKind45 sets
        // the stage back to 0.
        record.roleCount = 2;
        return Flow::BreakOff;
    }
}

// Squared distance on the ground plane; the height in a[1] is ignored. The root is not needed, as
// the results are only compared with each other.
float Dist2(const float* a, float bx, float bz) {
    const float dx = a[0] - bx, dz = a[2] - bz;
    return dx * dx + dz * dz;
}

int32_t Movement(EnemyControl& c, const EnemySituation& s, FighterInputRecord& in) {
    using namespace ekinds;
    int32_t* w = c.kindScratch;
    if (s.targetMotionFlag17) {
        if (Has(s, kRange5_0)) {
            c.PushSequenceUnique(PickGuardWalk(c));
            return 2;
        }
        if (Stopped(c, 6)) {
            c.PushSequence(98);
            c.kindTimers[6] = 480;
            return 2;
        }
    }
    // This must come after RunStage, which writes the stage's own role count on each pass and
    // would otherwise replace the 7.
    if (!Stopped(c, 8)) GetKindBattleRecord().roleCount = 7;
    if (!c.IsIdle() || c.IsQueueNonEmpty() || !Stopped(c, 3)) return 2;
    if (Stopped(c, 0)) {
        int32_t side = 0;
        if (Has(s, kRange8_0)) {
            // A set bit means the way is free. Both set gives a random side, 0b1000 alone gives
            // -1, 0b0010 alone gives 1, and none set also gives -1.
            const uint32_t bits = ProbeWalls(c, 0b1010);
            if ((bits & 0b0010u) == 0)
                side = -1;
            else if ((bits & 0b1000u) != 0)
                side = (c.randomA.Next() & 1u) != 0 ? 1 : -1;
            else
                side = 1;
        }
        w[kSide] = side;
        c.kindTimers[0] = 60;
    }
    const int32_t side = w[kSide];
    if (side == 2) {
        // The slot indexes kPoints, so a value outside 0 to 4 is replaced by the centre before it
        // is used.
        if (w[kPoint] < 0 || w[kPoint] > 4) w[kPoint] = 4;
        const float* point = kPoints[w[kPoint]];
        const float root[3] = {c.fighter->m_position.x, c.fighter->m_position.y, c.fighter->m_position.z};
        if (KindSegmentBlocked(root, point, 16))
            SetAnchorToFighter(c, *s.target);
        else
            SetAnchorPoint(c, point);
        Steer(c, s, in, 0, 1.0f, 3);
        // Timer 0 is wound up again as long as the point is more than 2 away and the target is not
        // nearly straight ahead. Otherwise it runs down, and the side choice above ends the run.
        if (c.anchorRadius > 2.0f && Abs16(s.targetBearing) >= 4096) {
            c.kindTimers[0] = 60;
            return 1;
        }
        if (Has(s, kRange5_0) && s.target->GetTargetSlot() == c.fighter->GetSlot()) {
            c.PushSequence(PickSidestep(c));
            c.PushSequenceUnique(61);
            c.kindTimers[3] = 180;
            return 2;
        }
        return 1;
    }
    if (side == 1 || side == -1) {
        Stick(in, 1.0f, OrbitDirection(c, s, side));
        if ((ProbeWalls(c, 0b0001) & 1u) != 0) return 1;
        // Blocked: run for the nearest corner that lies on the enemy's side of the target.
        w[kPoint] = 4;
        // With the enemy at (8, 0) and the target at (0, 0), corner 0 measures 130 against 242 and
        // is taken. Corner 1 measures 482 against 242 and is refused, and corner 2 ties at 130 but
        // is not nearer, so corner 0 stays.
        float best = 100000.0f;
        const float self[3] = {c.fighter->m_position.x, 0.0f, c.fighter->m_position.z};
        for (int32_t i = 0; i < 4; ++i) {
            const float fromSelf = Dist2(kPoints[i], self[0], self[2]);
            const float fromTarget = Dist2(kPoints[i], s.target->m_position.x, s.target->m_position.z);
            if (fromSelf <= fromTarget && fromSelf < best) {
                best = fromSelf;
                w[kPoint] = i;
            }
        }
        c.PushSequence(PickSidestep(c));
        c.PushSequenceUnique(61);
        c.kindTimers[3] = 180;
        w[kSide] = 2;
        c.kindTimers[0] = 300;
        return 1;
    }
    const bool ready = s.targetPosture == 0 || s.targetPosture == 1 || s.targetPosture == 4;
    if (ready && S16(s.targetBearing) < 4096 && c.attackCooldown == 0 && NearRoll(c, s)) {
        SetNearCooldown(c);
        c.PushSequenceUnique(61);
        return 2;
    }
    return EnemyControl::ThinkDefault(c, s, in);
}

}  // namespace staged45_impl
}  // namespace

namespace ekinds {

void InstallKind45(EnemyControl& c) {
    using namespace staged45_impl;
    EnemyControl::InstallDefault(c);
    SetMotionStyle(c, 25, 278);
    c.think = &ThinkKind45;
    for (int32_t cls : {1, 2, 6, 12}) ThinkInClass(c, cls, true);
    c.postureHooks[1] = &Class1;
    c.postureHooks[10] = &Class10;
    c.postureHooks[14] = &Class14;
    SetChoiceList(c, 95);
    c.behaviourFlags = (c.behaviourFlags & ~0x18000u) | 0xECD01000u;
    SetDistances(c, 17.0f, 18.0f, 17.0f);
    SetGrab(c, 120, 6, 12);
    ClearHActRestriction(c);
    if (c.fighter != nullptr) c.fighter->SetAttackHold(1);
    c.kindScratch[kStage] = 0;
    c.kindScratch[kSecondRound] = 0;
    c.kindScratch[4] = 0;
    // Marks the start count as provisional: ThinkKind45 takes it again when timer 7 stops after
    // 60, well before the 600 of timer 2 lets stage 1 use it.
    c.kindScratch[kFirstFrames] = 1;
    c.kindTimers[7] = 60;
    c.kindScratch[kPoint] = 4;
    c.kindScratch[kNear] = c.chances[0];
    GetKindBattleRecord().roleCount = 5;
    // The group fights as a guarded boss: the guards keep to points around this fighter.
    CActionFighterManager* fighters = GetFighterManager();
    if (fighters != nullptr && fighters->enemyManager != nullptr) fighters->enemyManager->groupMode = 5;
}

int32_t ThinkKind45(EnemyControl& c, const EnemySituation& s, FighterInputRecord& in) {
    using namespace staged45_impl;
    int32_t* w = c.kindScratch;
    // Movement uses both pointers without testing them, so this check must stay ahead of it.
    if (s.target == nullptr || c.fighter == nullptr) return EnemyControl::ThinkDefault(c, s, in);
    const KindBattleRecord& record = GetKindBattleRecord();
    // Both counts are read once, so all stage passes of one think work with the same numbers.
    const int32_t t = record.enemyCount;
    const int32_t u = std::popcount(record.mask);
    if (Stopped(c, 7) && w[kFirstFrames] == 1) {
        w[kStartCount] = t;
        w[kFirstFrames] = 0;
    }
    if (s.posture == 6 || Has(s, kRange2_6)) c.kindTimers[8] = 600;
    int32_t pass = 0;
    for (; pass < kMaxStagePasses; ++pass) {
        int32_t answer = 0;
        const Flow f = RunStage(c, s, t, u, &answer);
        if (f == Flow::Answer) return answer;
        if (f == Flow::BreakOff) break;
    }
    if (pass == kMaxStagePasses) vqd::debug_print("kind 45: stage %d did not settle in one frame\n", w[kStage]);
    return Movement(c, s, in);
}

}  // namespace ekinds
