// The default think routine's engage phase (group phase 6) and the weapon pick-up it leads to: the rolls near
// the target, the approach ring, and the battle record's limit on picking up.
#include <gtest/gtest.h>

#include "src/enemy/enemy_kind_think_common.h"
#include "tests/src/enemy/enemy_test_support.h"
#include "tests/src/enemy/kinds_test_support.h"

namespace {
namespace ectl_engage_test {

using kinds_test::KindBench;

// The probe stubs ignore both arguments, so whichever side the think routine asks about, it gets
// the same answer. That makes the choice between a sway and its fallback depend on the table row
// alone.
bool AllSidesFree(const Fighter&, int32_t) { return true; }
bool NoSideFree(const Fighter&, int32_t) { return false; }
bool WeaponThere(const Fighter&) { return true; }
bool NoWeapon(const Fighter&) { return false; }

// The side probe, the neighbour view and the battle record are globals that outlive a test.
// Declare this before the bench, so that it is destroyed last and the next row or test starts from
// default values.
struct EngageScope {
    ~EngageScope() {
        SetEnemySideProbe(nullptr);
        GetEnemyNeighbourView() = EnemyNeighbourView{};
        ekinds::GetKindBattleRecord() = ekinds::KindBattleRecord{};
    }
};

// An enemy of kind 1 (the defaults) in the engage phase, its target in front of it.
struct Engage {
    KindBench b{1};
    explicit Engage(uint32_t rangeFlags, uint8_t nearChance, uint8_t swayChance) {
        EnemyControl& c = b.C();
        c.think = &EnemyControl::ThinkDefault;
        c.groupPhase = 6;
        // A busy control lets its queued sequences run and the frame ends there, so this has to be
        // 0 for the engage rolls to be reached.
        c.busy = 0;
        // Starts at 0 so that a 120 found afterwards can only have been set by the think call.
        c.urgeTimer = 0;
        b.s.rangeFlags = rangeFlags;
        // Three metres squared. It stays the same for every row: the range bits are set by hand
        // and do not follow from it.
        b.s.distanceSq = 9.0f;
        // The tests pass only 0 or 100 here, which leaves nothing to chance in a percent roll.
        b.s.chanceNear = nearChance;
        b.s.chanceSway = swayChance;
    }
    EnemyControl& C() { return b.C(); }
};

constexpr uint32_t kRing = kRangeAttackPlus1;                 // within far + 1 m, not within far
// The bits are cumulative: a close target also lies within each wider attack range, so all four
// are set together.
constexpr uint32_t kClose = kRangeClose | kRangeAttackMinus1 | kRangeAttack | kRangeAttackPlus1;
constexpr uint32_t kOff = kRange6_0;                           // 5 m off: neither close nor in the ring

}  // namespace ectl_engage_test
}  // namespace

TEST(EctlEngage, RollsNearTheTargetAndInTheApproachRing) {
    using namespace ectl_engage_test;
    struct Case {
        const char* name;
        uint32_t range;
        uint8_t nearChance, swayChance;
        bool sidesFree;
        uint32_t behaviour;
        // In this table 2 goes with each row that queues a sequence and 0 with each row that walks
        // on.
        int32_t result;
        uint32_t pushed;  // the last sequence queued (244 none; 1000 a sway or sidestep the pickers chose)
        bool paused;      // pause timer 120
    } const cases[] = {
        {"close, near roll: pause and walk in", kClose, 100, 0, true, 0, 0, 244, true},
        {"close, sway with a free side", kClose, 0, 100, true, 0, 2, 1000, false},
        {"close, sway with no side: 132", kClose, 0, 100, false, 0, 2, 132, false},
        {"close, sway with no side, flag 0x1000000: walk", kClose, 0, 100, false, 0x1000000u, 0, 244, false},
        {"close, no roll: walk", kClose, 0, 0, true, 0, 0, 244, false},
        {"ring, near fails, sway: a sidestep", kRing, 0, 100, true, 0, 2, 1000, false},
        {"ring, near and sway: 157", kRing, 100, 100, true, 0, 2, 157, true},
        {"ring, near, flag 0x20000000: 131", kRing, 100, 100, true, 0x20000000u, 2, 131, false},
        {"ring, near, no sway: 131", kRing, 100, 0, true, 0, 2, 131, false},
        {"ring, near, no sway, flag 0x1000000: walk", kRing, 100, 0, true, 0x1000000u, 0, 244, false},
        {"off: walk", kOff, 100, 100, true, 0, 0, 244, false},
    };
    for (const Case& k : cases) {
        EngageScope scope;
        SetEnemySideProbe(k.sidesFree ? &AllSidesFree : &NoSideFree);
        Engage e(k.range, k.nearChance, k.swayChance);
        EnemyControl& c = e.C();
        // Both flags the table varies are cleared first, so a default of the kind cannot leak into
        // a row that expects them off.
        c.behaviourFlags = (c.behaviourFlags & ~0x21000000u) | k.behaviour;
        c.behaviourFlags &= ~0x200u;  // no weapon step here
        EXPECT_EQ(e.b.Think(), k.result) << k.name;
        const uint32_t last = e.b.Last();
        // 1000 is a marker of this table and not a sequence id. The pickers may choose among
        // several ids, so the check is only that something was queued.
        if (k.pushed == 1000) {
            EXPECT_NE(last, kEnemySequenceNone) << k.name;
            EXPECT_NE(c.swayCooldown, 0) << k.name;  // the sway cooldown starts with the roll
        } else {
            EXPECT_EQ(last, k.pushed) << k.name;
        }
        // Comparing two booleans tests both directions: a row with false fails if the timer was
        // set to 120 after all.
        EXPECT_EQ(c.urgeTimer == 120, k.paused) << k.name;
    }
}

TEST(EctlEngage, NoTargetOrTheFarOffFlagDecideAtOnce) {
    using namespace ectl_engage_test;
    EngageScope scope;
    {
        // Both chances are certain, so an empty queue shows that the missing target is dealt with
        // before any roll.
        Engage e(kClose, 100, 100);
        e.b.s.target = nullptr;
        EXPECT_EQ(e.b.Think(), 1);
        EXPECT_EQ(e.b.Last(), kEnemySequenceNone);
    }
    for (const bool within : {false, true}) {
        Engage e(within ? kClose : kRing, 100, 100);
        e.C().behaviourFlags |= 0x400u;
        // Under flag 0x400 a close target still gives a walk (0), while one in the ring ends the
        // frame (1). The ring row with the same chances queues 157 in the test above.
        EXPECT_EQ(e.b.Think(), within ? 0 : 1) << within;
        EXPECT_EQ(e.b.Last(), kEnemySequenceNone) << within;
    }
}

TEST(EctlEngage, AWeaponWithinReachIsPickedUpWhileTheBattleRecordAllowsIt) {
    using namespace ectl_engage_test;
    struct Case {
        const char* name;
        uint32_t range;
        // The counter must be strictly below the limit: 2 of 3 picks up, 3 of 3 does not. The
        // other rows use 0xFF against 0 to keep the limit out of play.
        uint8_t limit, counter;
        bool allowed, holding, nearby;
        uint16_t idle;
        bool picks;
    } const cases[] = {
        {"within 6 m, outside 3.2: picks up", kOff, 0xFF, 0, true, false, true, 0, true},
        {"counter below the limit", kOff, 3, 2, true, false, true, 0, true},
        {"counter at the limit", kOff, 3, 3, true, false, true, 0, false},
        {"weapons not allowed", kOff, 0xFF, 0, false, false, true, 0, false},
        {"already holding", kOff, 0xFF, 0, true, true, true, 0, false},
        {"nothing within reach", kOff, 0xFF, 0, true, false, false, 0, false},
        {"idle timer running", kOff, 0xFF, 0, true, false, true, 30, false},
        {"target within 3.2 m and standing", kOff | kRange3_2, 0xFF, 0, true, false, true, 0, false},
        {"target beyond 6 m", 0, 0xFF, 0, true, false, true, 0, false},
    };
    for (const Case& k : cases) {
        EngageScope scope;
        SetEnemySideProbe(&AllSidesFree);
        GetEnemyNeighbourView().weaponNearby = k.nearby ? &WeaponThere : &NoWeapon;
        ekinds::KindBattleRecord record;
        record.limit = k.limit;
        record.counter = k.counter;
        ekinds::GetKindBattleRecord() = record;
        Engage e(k.range, 0, 0);
        EnemyControl& c = e.C();
        // Picking up needs 0x200 set and 0x8000000 clear, so an allowed row forces both. For a
        // refused row, clearing 0x200 is enough.
        c.behaviourFlags = k.allowed ? (c.behaviourFlags | 0x200u) & ~0x8000000u : c.behaviourFlags & ~0x200u;
        c.idleTimer = k.idle;
        e.b.Hold(k.holding ? 3 : 0);
        // Cleared before the think call, because the value 600 afterwards is the second sign of a
        // pick-up.
        c.class3Timer = 0;
        const int32_t result = e.b.Think();
        // A pick-up needs both the result 2 and sequence 168, so a refused row may still return 2
        // for another reason.
        EXPECT_EQ(result == 2 && e.b.Last() == 168u, k.picks) << k.name;
        EXPECT_EQ(c.class3Timer == 600, k.picks) << k.name;
    }
}

TEST(EctlEngage, FlagEightMillionKeepsTheHandsOffWeapons) {
    using namespace ectl_engage_test;
    for (uint32_t flags : {0x200u, 0x8000200u}) {
        EngageScope scope;
        SetEnemySideProbe(&AllSidesFree);
        GetEnemyNeighbourView().weaponNearby = &WeaponThere;
        ekinds::KindBattleRecord record;
        record.limit = 0xFF;
        record.counter = 0;
        ekinds::GetKindBattleRecord() = record;
        Engage e(kOff, 0, 0);
        EnemyControl& c = e.C();
        // Both bits are cleared before the row's are added, so the two passes differ in 0x8000000
        // alone.
        c.behaviourFlags = (c.behaviourFlags & ~0x8000200u) | flags;
        c.idleTimer = 0;
        c.class3Timer = 0;
        e.b.Think();
        // The timer alone tells the passes apart: 600 with 0x200 by itself, anything else once
        // 0x8000000 is added.
        EXPECT_EQ(c.class3Timer == 600, flags == 0x200u) << flags;
    }
}
