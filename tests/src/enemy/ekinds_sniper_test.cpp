// The sharpshooter (kind 29): lock time by difficulty, the volley, the line colour, the sweep offset's
// 64-bit conversion and the guard on X before it divides.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "src/enemy/enemy_kind_common.h"
#include "src/enemy/enemy_kind_think.h"
#include "src/enemy/enemy_kind_think_common.h"
#include "src/enemy/enemy_unique_aim_line.h"
#include "src/reactive_object/reactive_object.h"
#include "src/wanderer/random15.h"
#include "tests/src/enemy/kinds_test_support.h"

namespace {

using kinds_test::KindBench;

bool SniperNeverBlocked(const float*, const float*, uint32_t) { return false; }

// A kind-29 enemy at the origin facing +z with a gun in hand 1.5 up (its aim line leaves the gun along the
// facing), the target at (-5, 0, 5).
struct SniperBench {
    KindBench b{29};
    reactive_object gun;
    WeaponParamRecord gunParam{6, 0};
    EnemyAimLine* line = nullptr;
    SniperBench() {
        ekinds::ResetKindFighterExtras();
        ekinds::SetKindSegmentQuery(&SniperNeverBlocked);
        gun.SetPositionRaw(EntityVec4{0.0f, 1.5f, 0.0f, 1.0f});
        b.enemy.m_arms.Take(&gun, &gunParam, 1, 1, 0, 0);
        line = GetEnemyAimLine(b.enemy);
        b.target.m_position = EntityVec4{-5.0f, 0.0f, 5.0f, 1.0f};
        b.At(7.07f);
    }
    // Turns the enemy to face the target, so that its line runs through it.
    void FaceTarget() { b.enemy.m_angle = 0xE000; }
    ~SniperBench() {
        b.enemy.m_arms.Drop(4, 0);
        DetachEnemyAimLine(b.enemy);
        ekinds::SetKindSegmentQuery(nullptr);
    }
    int32_t* W() { return b.C().kindScratch; }
};

}  // namespace

TEST(EkindsSniper, InstallerSetsStyleRoutineAndClassBits) {
    KindBench b(29);
    EXPECT_EQ(b.C().think, &ekinds::ThinkKind29);
    EXPECT_EQ(b.enemy.GetMovesetForHeld(10), 305);
    EXPECT_EQ(b.C().thinkOffMask & ((0x80000000u >> 3) | (0x80000000u >> 15)), 0u);
}

TEST(EkindsSniper, LockTimeFallsFrom180To30WithTheDifficulty) {
    struct Case {
        uint8_t difficulty;
        int32_t frames;
    } const cases[] = {{0, 180}, {1, 90}, {2, 60}, {3, 30}, {7, 90}};
    for (const Case& c : cases) {
        SniperBench sb;
        sb.b.C().difficulty = c.difficulty;
        sb.W()[0] = 8;
        sb.W()[6] = int32_t(0x80000000u);
        sb.FaceTarget();
        int32_t frames = 0, answer = 1;
        while (answer != 2 && frames < 400) {
            FighterInputRecord in;
            answer = sb.b.Think(&in);
            ++frames;
        }
        EXPECT_EQ(frames, c.frames) << int(c.difficulty);
        EXPECT_EQ(sb.b.Last(), 61u) << int(c.difficulty);  // the shot
        EXPECT_EQ(sb.W()[1], 1) << int(c.difficulty);
    }
}

TEST(EkindsSniper, VolleyGoesOnOnlyAgainstAnArmedMovingTargetAndSpacesShotsByTheGenerator) {
    struct Case {
        uint8_t targetKind;
        int32_t targetPosture;
        int32_t next;
    } const cases[] = {{6, 1, 11}, {6, 0, 12}, {2, 1, 12}, {0, 1, 12}};
    for (const Case& c : cases) {
        SniperBench sb;
        WeaponParamRecord targetGun{c.targetKind, 0};
        if (c.targetKind != 0) sb.b.target.m_arms.m_held[0] = &targetGun;
        sb.b.s.targetPosture = c.targetPosture;
        sb.W()[0] = 10;
        g_Random15State = 6;
        FighterInputRecord in;
        EXPECT_EQ(sb.b.Think(&in), 2);
        EXPECT_EQ(sb.W()[0], c.next) << int(c.targetKind) << " " << c.targetPosture;
        EXPECT_EQ(sb.b.C().kindTimers[1], 12 + 2 * ((6 - 1) & 3));
        sb.b.target.m_arms.m_held[0] = nullptr;
    }
}

TEST(EkindsSniper, LineColourWarmsWithTheAimAlpha) {
    struct Case {
        int32_t alpha;
        uint32_t colour;
    } const cases[] = {{0, 0xFF00FF00u}, {255, 0xFF0000CCu}, {-40, 0xFF00FF00u}, {999, 0xFF0000CCu}};
    for (const Case& c : cases) {
        SniperBench sb;
        sb.W()[0] = 0;
        sb.W()[12] = c.alpha;
        FighterInputRecord in;
        sb.b.Think(&in);
        EXPECT_EQ(sb.line->colour, c.colour) << c.alpha;
    }
}

TEST(EkindsSniper, SweepOffsetAngleConvertsThroughSixtyFourBits) {
    EXPECT_EQ(ekinds::SniperSweepOffsetAngle(0), 0);
    EXPECT_EQ(ekinds::SniperSweepOffsetAngle(1), 4);
    EXPECT_EQ(ekinds::SniperSweepOffsetAngle(32767), 0);  // 2^32: a 32-bit conversion would overflow
    for (uint32_t draw = 0; draw < 0x8000; ++draw) {
        const int32_t a = ekinds::SniperSweepOffsetAngle(draw);
        ASSERT_GE(a, 0);
        ASSERT_LE(a, 0xFFFF);
    }
}

TEST(EkindsSniper, GunUnderTheAimPointAnswersBeforeItDivides) {
    SniperBench sb;
    kinds_test::KindRecordingMotion* m = sb.b.AttachMotion();
    sb.b.target.m_position = EntityVec4{-4.0f, 0.0f, 0.0f, 1.0f};
    sb.gun.SetPositionRaw(EntityVec4{-4.0f, 1.5f, 0.0f, 1.0f});
    sb.b.enemy.aiMotion.motionId = 6423;
    FighterInputRecord in;
    EXPECT_EQ(sb.b.Think(&in), 1);
    EXPECT_TRUE(m->blends.empty());  // no blend weight from a division by 0
    // With X clear of zero the blend layer plays on the motion.
    sb.b.target.m_position = EntityVec4{-6.0f, 0.0f, 4.0f, 1.0f};
    sb.b.Think(&in);
    ASSERT_EQ(m->blends.size(), 1u);
    EXPECT_EQ(m->blends[0].first, 6422);
    EXPECT_GE(m->blends[0].second, 0.0f);
    EXPECT_LE(m->blends[0].second, 1.0f);
}

TEST(EkindsSniper, TheFirstPhaseSetsTheFacingOnTheFighterAndItsMotion) {
    SniperBench sb;
    kinds_test::KindRecordingMotion* m = sb.b.AttachMotion();
    ASSERT_EQ(sb.W()[0], 0);
    FighterInputRecord in;
    EXPECT_EQ(sb.b.Think(&in), 1);
    EXPECT_EQ(m->transform.heading, -4928);
    EXPECT_EQ(sb.b.enemy.m_angle, -4928 & 0xFFFF);
}

TEST(EkindsSniper, MissingLineGunOrTargetLeavesTheInputEmpty) {
    {
        SniperBench sb;
        DetachEnemyAimLine(sb.b.enemy);
        FighterInputRecord in;
        EXPECT_EQ(sb.b.Think(&in), 1);
        EXPECT_FLOAT_EQ(in.stickMagnitude, 0.0f);
    }
    {
        SniperBench sb;
        sb.b.enemy.m_arms.Drop(4, 0);
        FighterInputRecord in;
        EXPECT_EQ(sb.b.Think(&in), 1);
        EXPECT_EQ(sb.W()[0], 0);
    }
    {
        SniperBench sb;
        sb.b.s.target = nullptr;
        FighterInputRecord in;
        EXPECT_EQ(sb.b.Think(&in), 1);
    }
}

TEST(EkindsSniper, TheSharpshooterCarriesItsLineFromSetUpUntilItGoes) {
    const Fighter* owner = nullptr;
    {
        KindBench b(29);
        owner = &b.enemy;
        ASSERT_NE(GetEnemyAimLine(b.enemy), nullptr);
        KindBench other(4);
        EXPECT_EQ(GetEnemyAimLine(other.enemy), nullptr);
    }
    // Gone with its enemy: all 32 lines are free again for others.
    std::vector<std::unique_ptr<Fighter>> owners;
    int32_t attached = 0;
    for (int32_t i = 0; i < 32; ++i) {
        owners.push_back(std::make_unique<kinds_test::KindTarget>(kinds_test::KindRecord(0)));
        if (AttachEnemyAimLine(*owners.back()) != nullptr) ++attached;
    }
    EXPECT_EQ(attached, 32);
    for (auto& f : owners) DetachEnemyAimLine(*f);
    (void)owner;
}

namespace {
bool SniperBlockedBeyondTwo(const float* from, const float* to, uint32_t) {
    const float dx = to[0] - from[0], dz = to[2] - from[2];
    return dx * dx + dz * dz > 4.0f;
}
}  // namespace

TEST(EkindsSniper, TheLineTouchesTheTargetItRunsThroughInTheClear) {
    struct Case {
        const char* name;
        int32_t angle;
        bool wall;  // anything beyond 2 m of the gun is behind a wall
        bool touches;
    } const cases[] = {
        {"facing the target", 0xE000, false, true},
        {"a little off, within the body", 0xE000 + 0x0080, false, true},
        {"facing away", 0x6000, false, false},
        {"facing past it", 0x0000, false, false},
        {"a wall in between", 0xE000, true, false},
    };
    for (const Case& k : cases) {
        SniperBench sb;
        sb.b.enemy.m_angle = k.angle;
        sb.W()[0] = 7;
        if (k.wall) ekinds::SetKindSegmentQuery(&SniperBlockedBeyondTwo);
        FighterInputRecord in;
        sb.b.Think(&in);
        EXPECT_EQ(sb.line->hitSlot == sb.b.target.GetSlot(), k.touches) << k.name;
    }
}

TEST(EkindsSniper, AimLinesAreAFixedTableThatRefusesTheThirtyThird) {
    std::vector<std::unique_ptr<Fighter>> owners;
    int32_t attached = 0;
    for (int32_t i = 0; i < 40; ++i) {
        owners.push_back(std::make_unique<kinds_test::KindTarget>(kinds_test::KindRecord(0)));
        if (AttachEnemyAimLine(*owners.back()) != nullptr) ++attached;
    }
    EXPECT_EQ(attached, 32);
    for (auto& f : owners) DetachEnemyAimLine(*f);
}

namespace {
bool SniperAlwaysBlocked(const float*, const float*, uint32_t) { return true; }
}  // namespace

TEST(EkindsSniper, SweepWithTheTargetOutOfSightRunsItsLengthThenPauses) {
    SniperBench sb;
    ekinds::SetKindSegmentQuery(&SniperAlwaysBlocked);
    sb.W()[0] = 2;
    sb.b.C().kindTimers[0] = 0;
    FighterInputRecord in;
    EXPECT_EQ(sb.b.Think(&in), 1);
    EXPECT_EQ(sb.W()[0], 5);   // 2 -> 3 -> 4 -> 5 in one frame
    EXPECT_EQ(sb.W()[5], 1);   // first sweep since the reset
    EXPECT_EQ(sb.W()[8], 360);
    EXPECT_EQ(sb.W()[7], 1);
    EXPECT_GE(sb.W()[11], 15);  // the half-period pause
    EXPECT_LT(sb.W()[11], 45);
    EXPECT_FALSE(sb.line->visible);
    int32_t frames = 1;
    while (sb.W()[0] == 5 && frames < 2000) {
        sb.b.Think(&in);
        ++frames;
    }
    EXPECT_EQ(sb.W()[0], 6);
    EXPECT_GE(sb.W()[7], 60);  // the pause after a sweep
    EXPECT_LT(sb.W()[7], 120);
    EXPECT_GT(frames, 360);
    // The pause runs down, then the next sweep starts (its period is 240).
    for (int32_t i = 0; i < 130 && sb.W()[0] == 6; ++i) sb.b.Think(&in);
    EXPECT_EQ(sb.W()[0], 5);
    EXPECT_EQ(sb.W()[5], 2);
}

namespace {
// Only the segment to the target's own root (on the floor) is blocked: the aim point raised 0.2 over it is
// in sight.
bool SniperBlockedAtTheFloor(const float*, const float* to, uint32_t) { return to[1] < 0.1f; }
}  // namespace

// At the end of its wait the sharpshooter holds on at once only when the target itself is in view; an aim
// point in sight over a blocked target sends it into a sweep first (whose first frame, with the aim point in
// sight, then turns to the hold).
TEST(EkindsSniper, TheWaitEndsOnTheTargetInViewNotOnTheAimPoint) {
    struct Case {
        bool (*query)(const float*, const float*, uint32_t);
        int32_t sweepsStarted;
    } const cases[] = {{&SniperNeverBlocked, 0}, {&SniperBlockedAtTheFloor, 1}};
    for (const Case& k : cases) {
        SniperBench sb;
        ekinds::SetKindSegmentQuery(k.query);
        sb.W()[0] = 2;
        sb.b.C().kindTimers[0] = 0;
        FighterInputRecord in;
        sb.b.Think(&in);
        EXPECT_EQ(sb.W()[0], 8);
        EXPECT_EQ(sb.W()[9], k.sweepsStarted);
        EXPECT_EQ(sb.W()[5], k.sweepsStarted);
    }
}
