// The gang-boss and training-master routines.
#include <gtest/gtest.h>

#include "src/colosseum/fighter_training.h"
#include "src/enemy/enemy_brawler.h"
#include "src/enemy/enemy_gang_bosses.h"
#include "src/enemy/enemy_kind_common.h"
#include "tests/src/enemy/kinds_test_support.h"

namespace {

using kinds_test::KindBench;

// Counts the start entries for one fighter and one aura kind in a log shared by all fighters; stop
// entries are passed over. Fighters are told apart by address only, so a log kept from an earlier
// bench could match a new fighter built at the same place. Clear it before building the bench.
int32_t GangAuraStarts(const Fighter& f, int32_t kind) {
    int32_t n = 0;
    const enemy_kinds::KindAuraRequest* log = enemy_kinds::GetKindAuraRequests(&n);
    int32_t found = 0;
    for (int32_t i = 0; i < n; ++i)
        if (log[i].fighter == &f && log[i].kind == kind && log[i].start) ++found;
    return found;
}

// Restores the training record a test changes.
struct GangTrainingScope {
    // The record is a global that the tests write to directly. Unlike a reset, this scope leaves
    // the present values in place at the start and only puts them back at the end.
    FighterTrainingRecord saved = GetFighterTrainingRecord();
    ~GangTrainingScope() { GetFighterTrainingRecord() = saved; }
};

}  // namespace

TEST(KindsGangInstall, BossesGetMovesetRangesPosturesAndGrabCounts) {
    struct Case {
        uint8_t kind;
        // The held value under which the moveset is looked up. It is 21 for kind 67 and 11 for
        // kind 68, so 0 would not test their entries.
        int32_t held, moveset;
        float attack;
        uint32_t thinkOn;
        int8_t grab;
    } cases[] = {{62, 0, 122, 2.2f, 0x40000000u, 8},  {63, 0, 232, 2.2f, 0x40000000u, 9},
                 {61, 0, 203, 2.2f, 0x60000000u, 8},  {66, 0, 159, 2.2f, 0x20000000u, 10},
                 {67, 21, 160, 2.2f, 0x40000000u, 10}, {68, 11, 117, 7.0f, 0x40000000u, 10},
                 {69, 0, 118, 2.2f, 0x60000000u, 12}};
    for (const Case& c : cases) {
        KindBench b(c.kind);
        EXPECT_EQ(b.C().think, &enemy_gang::ThinkGangBoss) << int(c.kind);
        EXPECT_EQ(b.enemy.GetMovesetForHeld(c.held), c.moveset) << int(c.kind);
        EXPECT_FLOAT_EQ(b.C().attackRange, c.attack) << int(c.kind);
        // The table lists the postures that think, while the mask holds those that do not, so the
        // expected bits are turned round within postures 1 to 3. Kind 62 thinks in posture 1 only:
        // 0x70000000 without 0x40000000 leaves 0x30000000.
        EXPECT_EQ(b.C().thinkOffMask & 0x70000000u, 0x70000000u & ~c.thinkOn) << int(c.kind);
        EXPECT_EQ(b.enemy.GetGrabEscapeCount(), c.grab) << int(c.kind);
    }
}

// The limit is strict: with 400 at most, 100 is exactly a quarter and does nothing, while 99 sets
// off the rage. The raged mark in scratch then keeps it from happening again, whatever the health
// does.
TEST(KindsGangThink, RageOnceOnTheFirstFrameBelowAQuarter) {
    for (uint8_t kind : {65, 66, 67, 68, 69}) {
        // Each pass builds a new bench that may sit at the same address as the last one, so old
        // log entries have to go before the installer runs.
        enemy_kinds::ClearKindAuraRequests();
        KindBench b(kind);
        // Counted before the first think, so that an aura started by the installer can be told
        // from one started by the rage.
        const int32_t installerAuras = GangAuraStarts(b.enemy, 26);
        b.enemy.status->maxHp = 400;
        b.enemy.status->hp = 100;  // exactly a quarter: not yet
        b.Think();
        EXPECT_EQ(b.C().kindScratch[enemy_gang::kRaged], 0) << int(kind);
        EXPECT_EQ(b.C().behaviourFlags & 0x100u, 0u) << int(kind);
        b.enemy.status->hp = 99;
        b.Think();
        EXPECT_EQ(b.C().kindScratch[enemy_gang::kRaged], 1) << int(kind);
        EXPECT_EQ(b.C().behaviourFlags & 0x100u, 0x100u) << int(kind);
        // The flag is taken away by hand while health stays at 99. If the rage ran again, the next
        // frame would bring the flag back.
        b.C().behaviourFlags &= ~0x100u;
        b.Think();
        EXPECT_EQ(b.C().behaviourFlags & 0x100u, 0u) << int(kind);  // once only
        // Kind 69 starts its aura in the installer; the others when they rage, once.
        EXPECT_EQ(installerAuras, kind == 69 ? 1 : 0) << int(kind);
        // One start in total also holds for kind 69: its rage must not start a second aura on top
        // of the installer's.
        EXPECT_EQ(GangAuraStarts(b.enemy, 26), 1) << int(kind);
    }
    // Kind 62 has no rage rule; in easy mode the flag stays off.
    KindBench plain(62);
    plain.enemy.status->hp = 1;
    plain.enemy.status->maxHp = 100;
    plain.Think();
    EXPECT_EQ(plain.C().kindScratch[enemy_gang::kRaged], 0);
    KindBench easy(65);
    // Easy mode does not stop the rage from being marked as done; it only withholds the behaviour
    // flag. The two have to be checked separately.
    easy.C().easyMode = 1;
    easy.enemy.status->hp = 1;
    easy.enemy.status->maxHp = 100;
    easy.Think();
    EXPECT_EQ(easy.C().kindScratch[enemy_gang::kRaged], 1);
    EXPECT_EQ(easy.C().behaviourFlags & 0x100u, 0u);
}

// Follows the aura on the fighter and not in the request log: -1 means none is showing, 26 appears
// with the rage, and stopping that kind brings back -1.
TEST(KindsGangThink, TheRageAuraShowsOnTheFighterAndStopsWithIt) {
    KindBench b(65);
    EXPECT_EQ(b.enemy.GetVisibleAuraKind(), -1);
    b.enemy.status->maxHp = 400;
    b.enemy.status->hp = 99;
    b.Think();
    EXPECT_EQ(b.enemy.GetVisibleAuraKind(), 26);
    EXPECT_EQ(b.enemy.GetAuraColor(), 4);
    enemy_kinds::KindStopAura(b.enemy, 26, 0);
    EXPECT_EQ(b.enemy.GetVisibleAuraKind(), -1);
}

// At 1.5 a chance of 100 gives kind 62 its heavy counter 80 with a lock of 480, and a chance of 0
// gives guard 91 with 900. Kinds 61 and 67 guard even at 100. At 2.4 it runs in with 133 and the
// lock stays at -1.
TEST(KindsGangThink, CounterHeavyOrGuardInsideReachRunInFromMiddle) {
    struct Case {
        uint8_t kind;
        uint8_t chance;
        float distance;
        uint32_t pushed;
        int32_t lock;
    } cases[] = {{62, 100, 1.5f, 80, 480}, {62, 0, 1.5f, 91, 900}, {61, 100, 1.5f, 91, 900},
                 {67, 100, 1.5f, 91, 900}, {62, 0, 2.4f, 133, -1}, {62, 0, 3.0f, 244, 480}};
    for (const Case& c : cases) {
        KindBench b(c.kind);
        b.s.chanceNear = c.chance;
        b.s.targetMotionFlag17 = 1;
        b.At(c.distance);
        b.Think();
        // In this table 244 switches the check of the pushed sequence off, so the row at 3.0 is
        // judged by its lock of 480 alone.
        if (c.pushed != 244) {
            EXPECT_EQ(b.Last(), c.pushed) << int(c.kind) << " at " << c.distance;
        }
        EXPECT_EQ(b.C().kindTimers[enemy_gang::kCounterLock], c.lock) << int(c.kind) << " at " << c.distance;
    }
}

// Other kinds answer running at close distance with 122. Kind 68 must not, even with its chances
// at 100, and must also drop what was already waiting.
TEST(KindsGangThink, KindSixtyEightOnlyClearsItsQueueWhileRunningInsideFive) {
    KindBench b(68);
    b.enemy.state = 0;
    b.enemy.neutralMode = 5;
    b.Chances(100);
    for (float d : {0.5f, 2.0f, 4.9f}) {
        // A sequence is queued beforehand so that the clearing can be seen; with an empty queue
        // the first check would pass without it.
        b.C().PushSequence(61);
        b.C().attackCooldown = 50;  // keeps the shared default from picking
        b.At(d);
        b.Think();
        EXPECT_FALSE(b.C().IsSequencePending(61)) << d;
        EXPECT_FALSE(b.C().IsSequencePending(122)) << d;
    }
}

// The pick is drawn at random from a short list, so thirty rounds are run and each has to land on
// 2, 11 or 16. The queue and scratch entry 1 are reset every round to start from the same state.
TEST(KindsGangThink, StunnedTargetGetsAStunListPick) {
    KindBench b(62);
    b.s.targetState20 = 1;
    b.At(1.0f);
    for (int i = 0; i < 30; ++i) {
        b.C().ClearQueue();
        b.C().kindScratch[1] = 0;
        EXPECT_EQ(b.Think(), 2);
        const uint32_t id = b.Last();
        ASSERT_TRUE(id == 2 || id == 11 || id == 16) << id;
    }
}

TEST(KindsTrainingInstall, MastersTakeTheLessonChances) {
    GangTrainingScope scope;
    // The record has to be filled in before the bench is built, because the masters take their
    // chances from it when they are installed.
    GetFighterTrainingRecord().chances[0] = 77;
    GetFighterTrainingRecord().chances[1] = 11;
    GetFighterTrainingRecord().chances[2] = 22;
    GetFighterTrainingRecord().chances[3] = 33;
    for (uint8_t kind : {162, 163, 164, 165, 166}) {
        KindBench b(kind);
        EXPECT_EQ(b.C().chances[0], 77) << int(kind);
        EXPECT_EQ(b.C().chances[3], 33) << int(kind);
        // Kind 164 differs from the other masters by the top bit alone; the rest of the flag word
        // is the same.
        EXPECT_EQ(b.C().behaviourFlags, kind == 164 ? 0x8041D000u : 0x41D000u);
        EXPECT_EQ(b.C().thinkOffMask & 0x70000000u, 0u) << int(kind);
        EXPECT_EQ(b.C().postureHooks[10] == &enemy_brawler::HookHeldBreakFree, kind == 164 || kind == 166);
    }
}

TEST(KindsTrainingThink, LessonsSevenAndEightGrabOnlyInsideTwo) {
    GangTrainingScope scope;
    struct Case {
        bool lessonRuns;
        int32_t lesson;
        float distance;
        uint32_t pushed;
    } cases[] = {{true, 7, 2.1f, 131}, {true, 7, 1.9f, 168}, {true, 8, 1.0f, 168},
                 {true, 5, 1.0f, 71},  {true, 6, 1.5f, 71}};
    for (const Case& c : cases) {
        GetFighterTrainingRecord().lessonRunning = c.lessonRuns;
        GetFighterTrainingRecord().lesson = c.lesson;
        KindBench b(162);
        b.C().attackRange = 2.5f;  // the stunned target must be in reach
        b.s.targetState20 = 1;
        b.At(c.distance);
        EXPECT_EQ(b.Think(), 2);
        EXPECT_EQ(b.Last(), c.pushed) << c.lesson << " at " << c.distance;
        EXPECT_EQ(b.C().grabCooldown != 0, c.pushed == 168) << c.lesson;
    }
    // Lessons 5 and 6 differ by master.
    GetFighterTrainingRecord().lessonRunning = true;
    GetFighterTrainingRecord().lesson = 5;
    // In lesson 5 kind 163 answers with 28 and kinds 164 and 166 with 70, where kind 162 uses 71
    // in the rows above.
    for (auto [kind, pushed] : {std::pair<uint8_t, uint32_t>{163, 28}, {164, 70}, {166, 70}}) {
        KindBench b(kind);
        b.s.targetState20 = 1;
        b.At(1.0f);
        b.Think();
        EXPECT_EQ(b.Last(), pushed) << int(kind);
    }
}

TEST(KindsTrainingThink, MotionSpeedFollowsPostureAndChance) {
    struct Case {
        int32_t posture;
        uint8_t near, sway;
        float speed;
    } cases[] = {{3, 20, 90, 0.85f}, {3, 90, 0, 1.0f}, {2, 90, 10, 0.8f}, {0, 90, 90, 1.0f}};
    for (const Case& c : cases) {
        KindBench b(162);
        b.enemy.posture = c.posture;
        b.s.chanceNear = c.near;
        b.s.chanceSway = c.sway;
        b.Think();
        EXPECT_NEAR(b.enemy.aiMotion.speedFactor, c.speed, 1e-5f) << c.posture;
    }
}

TEST(KindsTrainingThink, TheBoneHeightComesFromTheTargetsMotion) {
    struct BoneQuery {
        static bool Answer(Motion::HumanMotion*, int32_t bone, float out[4]) {
            if (bone != 10) return false;
            out[0] = out[2] = out[3] = 0.0f;
            out[1] = 0.35f;
            return true;
        }
    };
    const HumanMotionServices saved = g_HumanMotionServices;
    enemy_gang::SetFighterBoneHeightStandIn(1.0f);
    KindBench b(165);
    b.target.m_position.y = 2.0f;
    EXPECT_FLOAT_EQ(enemy_gang::GetFighterBoneHeight(b.target, 10), 3.0f) << "no motion: the stand-in";
    g_HumanMotionServices.boneWorldPosition = &BoneQuery::Answer;
    // The query never looks into the motion here; any motion object stands for one.
    alignas(16) static unsigned char motionStandIn[16];
    b.target.m_motion = reinterpret_cast<Motion::HumanMotion*>(motionStandIn);
    EXPECT_FLOAT_EQ(enemy_gang::GetFighterBoneHeight(b.target, 10), 0.35f);
    EXPECT_FLOAT_EQ(enemy_gang::GetFighterBoneHeight(b.target, 11), 3.0f) << "a bone the motion lacks";
    // The pointer leads to a static buffer and not to a real motion, so it is taken off the
    // fighter before the real services are put back and the bench goes away.
    b.target.m_motion = nullptr;
    g_HumanMotionServices = saved;
}

// A bone at 1.0 gets blow 67. At 1.5 the blow is 38, which also starts a lock of 60 frames, and
// while that lock runs the same height gets 67 again.
TEST(KindsTrainingThink, KindOneSixtyFiveChoosesLowOrHighBlowOnADownedTarget) {
    struct Case {
        float bone;
        bool lockRuns;
        uint32_t blow;
    } cases[] = {{1.0f, false, 67}, {1.5f, false, 38}, {1.5f, true, 67}};
    for (const Case& c : cases) {
        enemy_gang::SetFighterBoneHeightStandIn(c.bone);
        KindBench b(165);
        b.Chances(100);
        b.s.targetPosture = 8;
        b.target.state = 4;
        if (c.lockRuns) b.C().kindTimers[enemy_gang::kLowBoneLock] = 10;
        b.At(3.0f);
        EXPECT_EQ(b.Think(), 2);
        EXPECT_EQ(b.Head(), 157u);  // outside 2.6 it first steps in
        EXPECT_EQ(b.Last(), c.blow) << c.bone;
        if (c.blow == 38) {
            EXPECT_EQ(b.C().kindTimers[enemy_gang::kLowBoneLock], 60);
        }
    }
    enemy_gang::SetFighterBoneHeightStandIn(1.0f);
}
