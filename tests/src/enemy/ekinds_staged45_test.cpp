// Kind 45: stages led by the battle's standing fighters, the heat actions they restrict and request, the role
// count in the battle record, and the run for a corner when the orbit is blocked.
#include <gtest/gtest.h>

#include "src/enemy/enemy_kind_common.h"
#include "src/enemy/enemy_kind_think.h"
#include "src/enemy/enemy_kind_think_common.h"
#include "src/mission/scenario_state.h"
#include "tests/src/enemy/kinds_test_support.h"

namespace {

using kinds_test::KindBench;

// Shared by the tests below through the probe, so a test that sets it has to clear it again before
// it ends.
bool g_staged45FrontBlocked = false;
// Only side 0 can be reported blocked, and only while the flag is set; with the flag clear every
// side is open.
bool Staged45Probe(const Fighter& /*f*/, int32_t side) { return !(side == 0 && g_staged45FrontBlocked); }

// Stores -1 in first when there are no offers, so an empty list cannot be mistaken for an id left
// from an earlier call.
int32_t OfferCount(const EnemyControl& c, int32_t* first) {
    int32_t n = 0;
    const int32_t* ids = enemy_kinds::GetHeatOffers(c, &n);
    *first = n > 0 ? ids[0] : -1;
    return n;
}

}  // namespace

TEST(EkindsStaged45, TwoFallenFightersStartTheFirstHeatActionWhichThenLeadsOn) {
    // Assigned before the bench is built, because set-up already writes roleCount into this
    // record: 5 is read below before the first Think.
    ekinds::GetKindBattleRecord() = ekinds::KindBattleRecord{8, 0xFFu, 0};
    KindBench b(45);
    EnemyControl& c = b.C();
    int32_t* w = c.kindScratch;
    EXPECT_EQ(ekinds::GetKindBattleRecord().roleCount, 5);
    b.At(10.0f);
    b.Think();
    EXPECT_EQ(w[1], 1);
    // The first frame keeps the starting count, and losses are measured from it: 8 - 7 = 1 holds
    // stage 1, 8 - 6 = 2 moves on to stage 2.
    EXPECT_EQ(w[5], 8);
    c.kindTimers[2] = -1;
    ekinds::GetKindBattleRecord().enemyCount = 7;
    b.Think();
    EXPECT_EQ(w[1], 1);  // one fallen is not enough
    ekinds::GetKindBattleRecord().enemyCount = 6;
    EXPECT_EQ(b.Think(), 1);
    EXPECT_EQ(w[1], 2);
    EXPECT_EQ(CScenarioState::TestNamedFlag(628, 1), 1);
    int32_t first = 0;
    EXPECT_EQ(OfferCount(c, &first), 1);
    EXPECT_EQ(first, 8370);
    // Pending: pushed; played (class-14 handler): the next stage clears the restriction.
    GetEnemyHeatView().candidatesEnabled = true;
    GetEnemyHeatView().candidateId = 8370;
    GetEnemyHeatView().candidateArchive = 8370;
    EXPECT_EQ(b.Think(), 2);
    EXPECT_EQ(b.Last(), 171u);
    GetEnemyHeatView().playingArchive = 8370;
    // The handler notes the archive that played in w[6]; the stage itself changes only in the next
    // Think.
    c.postureHooks[14](c, b.s);
    EXPECT_EQ(w[6], 8370);
    ekinds::ClearSequence(c);
    EXPECT_EQ(b.Think(), 1);
    EXPECT_EQ(w[1], 3);
    EXPECT_EQ(OfferCount(c, &first), 0);
    // The second argument is the value compared with, so a 1 here means that the flag reads 0
    // again.
    EXPECT_EQ(CScenarioState::TestNamedFlag(628, 0), 1);
    b.Think();
    EXPECT_EQ(w[1], 4);
    EXPECT_EQ(ekinds::GetKindBattleRecord().roleCount, 2);
    // The heat view is global; left filled, its candidate would still be pending for the tests
    // that follow.
    GetEnemyHeatView() = EnemyHeatView{};
}

TEST(EkindsStaged45, TooFewFightersLeftEndTheStagesWithoutRestriction) {
    struct Case {
        uint8_t count;
        // Each case falls short through a different field: the first keeps the count at 8 with
        // only two mask bits set, the second has a full mask with a count of 4.
        uint32_t mask;
    } const cases[] = {{8, 0x3u}, {4, 0xFFu}};
    for (const Case& k : cases) {
        ekinds::GetKindBattleRecord() = ekinds::KindBattleRecord{k.count, k.mask, 0};
        KindBench b(45);
        // Enters directly at the stage that offers 8370 in the test above.
        b.C().kindScratch[1] = 2;
        b.At(10.0f);
        b.Think();
        EXPECT_EQ(b.C().kindScratch[1], 8) << int(k.count);
        b.Think();
        EXPECT_EQ(b.C().kindScratch[1], 9) << int(k.count);
        int32_t first = 0;
        EXPECT_EQ(OfferCount(b.C(), &first), 0);
        EXPECT_EQ(ekinds::GetKindBattleRecord().roleCount, 2);
    }
}

TEST(EkindsStaged45, BlockedOrbitRunsForTheNearestCornerOnItsOwnSide) {
    ekinds::GetKindBattleRecord() = ekinds::KindBattleRecord{8, 0xFFu, 0};
    g_staged45FrontBlocked = true;
    SetEnemySideProbe(&Staged45Probe);
    struct Case {
        float x, z;
        // Negative x adds 1 to the corner index and negative z adds 2, so (-8, -8) gives 3.
        int32_t corner;
    } const cases[] = {{8, 8, 0}, {-8, 8, 1}, {8, -8, 2}, {-8, -8, 3}};
    for (const Case& k : cases) {
        KindBench b(45);
        EnemyControl& c = b.C();
        c.kindScratch[1] = 9;
        c.kindScratch[0] = 1;
        c.kindTimers[0] = 30;
        b.enemy.SetPositionRaw(EntityVec4{k.x, 0.0f, k.z, 1.0f});
        b.target.m_position = EntityVec4{0.0f, 0.0f, 0.0f, 1.0f};
        // Matches the positions set above: the square root of 8 * 8 + 8 * 8 is about 11.3.
        b.At(11.3f);
        FighterInputRecord in;
        EXPECT_EQ(b.Think(&in), 1);
        EXPECT_EQ(c.kindScratch[8], k.corner) << k.x << " " << k.z;
        EXPECT_EQ(c.kindScratch[0], 2);
        EXPECT_EQ(c.kindTimers[0], 300);
        EXPECT_EQ(c.kindTimers[3], 180);
    }
    SetEnemySideProbe(nullptr);
    g_staged45FrontBlocked = false;
}

TEST(EkindsStaged45, SideZeroAttacksATargetOnItsSignedLeftWhileTheNearCooldownRests) {
    ekinds::GetKindBattleRecord() = ekinds::KindBattleRecord{8, 0xFFu, 0};
    SetEnemySideProbe(&Staged45Probe);
    // The direction test is on the signed target direction: any direction to the one side passes.
    struct Case {
        // The bearing limit lies between 0x0FFF, which passes, and 0x1000, which does not; -0x6000
        // passes although its size is far larger. The last two rows differ from the first only in
        // class or cooldown.
        int32_t targetClass, bearing;
        uint8_t cooldown;
        bool attacks;
    } const cases[] = {{0, 0, 0, true},      {1, -0x6000, 0, true}, {4, 0x0FFF, 0, true}, {0, 0x1000, 0, false},
                       {3, 0, 0, false},     {0, 0, 5, false}};
    for (const Case& k : cases) {
        KindBench b(45);
        EnemyControl& c = b.C();
        c.kindScratch[1] = 9;
        c.kindScratch[0] = 0;
        c.kindTimers[0] = 30;
        b.Chances(100);
        c.attackCooldown = k.cooldown;
        b.s.targetPosture = k.targetClass;
        b.s.targetBearing = k.bearing;
        b.At(4.0f);
        const int32_t r = b.Think();
        EXPECT_EQ(r == 2 && b.Last() == 61u, k.attacks) << k.targetClass << " " << k.bearing << " " << int(k.cooldown);
        if (k.attacks) {
            // The attacking cases start with a cooldown of 0, so a nonzero value shows that the
            // attack restarted it.
            EXPECT_NE(c.attackCooldown, 0) << k.bearing;
        }
    }
    SetEnemySideProbe(nullptr);
}
