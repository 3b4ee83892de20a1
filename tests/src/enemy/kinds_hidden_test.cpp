// The hidden boss forms.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

#include "src/action/act_arms_dispose.h"
#include "src/action/action_fighter_manager.h"
#include "src/action/action_manager.h"
#include "src/effect/effect_laser_manager.h"
#include "src/fighter/fighter_sounds.h"
#include "src/ptc/ptc_manager.h"
#include "src/reactive_object/kind_key.h"
#include "src/reactive_object/reactive_object.h"
#include "src/enemy/enemy_hidden_boss.h"
#include "src/enemy/enemy_kind_common.h"
#include "tests/src/enemy/kinds_test_support.h"
#include "tests/support/keyed_object_factory.h"

namespace {
using kinds_test::KindBench;

struct SweepCue {
    uint32_t cue;
    int32_t category;
    float at[3];
};
// The sound sink is a plain function with no object to write to, so the recorder keeps its cues in
// a global list. Tests have to empty it before the part they want to count.
std::vector<SweepCue> g_sweepCues;
// Copies the three coordinates, as the caller's pointer need not outlive the call. The returned
// number counts up from 1.
int32_t RecordSweepCue(uint32_t cue, int32_t category, const float* at) {
    g_sweepCues.push_back({cue, category, {at[0], at[1], at[2]}});
    return int32_t(g_sweepCues.size());
}

// The sweep with the world around it: the particle manager, the world weapons, the player and a cue recorder.
class KindsHiddenSweepWorld : public ::testing::Test {
protected:
    // The global action manager is set before the two actions are created, since they are built to
    // live under it. The previous sound sink is kept for the teardown.
    void SetUp() override {
        g_pActionManager = &actions;
        g_ReactiveObjectFactory = &zelk_test::MakeKeyedObjectWithMode;
        ptc = new CActionPtcMan(kActionIdPtcMan, 21, 0, kActionNoParent);
        arms = new CActArmsDispose(kArmsDisposeActionId, 11, 2, kActionNoParent);
        previousSink = SetFighterSoundSink(&RecordSweepCue);
        g_sweepCues.clear();
    }
    // DestroyAll runs while the global manager and the object factory are still in place; only
    // then are both set to null. The actions are not deleted here one by one, as they go with the
    // manager.
    void TearDown() override {
        SetFighterSoundSink(previousSink);
        actions.DestroyAll();
        g_ReactiveObjectFactory = nullptr;
        g_pActionManager = nullptr;
    }
    // Creates a fighter manager and a player in slot 0, then fills in by hand what a normal spawn
    // would record: both slot masks, the role and the player slot. The health is stored in 16
    // bits, so it must not exceed 65535.
    void PlacePlayer(int32_t maxHp) {
        fighters = new CActionFighterManager(kFighterManagerActionId, 14, 2, kActionNoParent);
        FighterSpawnRecord r{};
        r.role = kRolePlayer;
        r.slot = 0;
        r.baseValueA = uint16_t(maxHp);
        player = new Fighter(r, fighters);
        player->OnSetup();
        fighters->aliveMask |= SlotBit(0);
        fighters->activeMask |= SlotBit(0);
        fighters->roles[0] = kRolePlayer;
        fighters->playerSlot = 0;
    }
    CActionManager actions;
    CActionPtcMan* ptc = nullptr;
    CActArmsDispose* arms = nullptr;
    CActionFighterManager* fighters = nullptr;
    Fighter* player = nullptr;
    FighterSoundSink previousSink = nullptr;
};
}  // namespace

TEST(KindsHiddenInstall, FormsTakeATenthAndTheirGifts) {
    // An ability of -1 means that no gift is checked for that form; only its damage scale of 0.1
    // is.
    struct Case {
        uint8_t kind;
        int32_t ability;
    } cases[] = {{70, -1}, {71, 83}, {72, 84}, {73, 75}};
    for (const Case& c : cases) {
        KindBench b(c.kind);
        EXPECT_FLOAT_EQ(b.enemy.dealtScale, 0.1f) << int(c.kind);
        if (c.ability >= 0) {
            EXPECT_EQ(b.enemy.HasAbility(c.ability), 1) << int(c.kind);
        }
    }
    KindBench k70(70);
    EXPECT_EQ(k70.enemy.GetMovesetForHeld(0), 110);
    EXPECT_EQ(k70.C().postureHooks[3], &enemy_hidden::HookHiddenAttack);
    EXPECT_EQ(k70.C().postureHooks[0], nullptr);
    KindBench k73(73);
    EXPECT_EQ(k73.C().think, &enemy_hidden::ThinkKind73);
    EXPECT_EQ(k73.enemy.GetMovesetForHeld(0), 116);
    EXPECT_EQ(k73.C().kindScratch[enemy_hidden::kForm], 0);
}

// A hit is noticed as a drop from the health remembered in scratch. Falling from 600 to 560 is 40,
// and half of that gives a lockout of 20 frames, during which ability 59 is gone.
TEST(KindsHiddenThink, HitDuringTheBuffLocksItOutForHalfTheDamageInFrames) {
    KindBench b(71);
    b.enemy.status->maxHp = 1000;
    b.enemy.status->hp = 600;
    // The remembered health has to match the present one, or the very first frame would take the
    // difference for a hit and lock the buff at once.
    b.C().kindScratch[enemy_hidden::kLastHp] = 600;
    b.At(4.0f);
    b.Think();
    ASSERT_EQ(b.enemy.HasAbility(59), 1);
    ASSERT_EQ(b.C().kindScratch[enemy_hidden::kPhase], 1);
    b.enemy.status->hp = 560;  // a hit of 40
    b.Tick();
    b.Think();
    EXPECT_EQ(b.C().kindTimers[enemy_hidden::kBuffLock], 20);
    EXPECT_EQ(b.enemy.HasAbility(59), 0);
    // Covers ticks 1 to 19 of the lockout; the twentieth, after the loop, is the first on which
    // the buff may return.
    for (int frame = 1; frame < 20; ++frame) {
        b.Tick();
        b.Think();
        ASSERT_EQ(b.enemy.HasAbility(59), 0) << frame;
    }
    b.Tick();
    b.Think();
    EXPECT_EQ(b.enemy.HasAbility(59), 1);  // the buff returns once the lockout has run down
}

TEST(KindsHiddenThink, WatchFormDashesOnlyAtATargetCloseToItsCancelFrame) {
    // The target's cancel frame comes back with its motion's frame; the watch form dashes in only when the
    // target's swing is within three frames of it.
    struct Case {
        // The motion stands at frame 0, so this is also the distance to the cancel frame. It has
        // to be below 3.0: 2.5 passes and 3.0 itself does not. A cancel frame already behind, such
        // as -1.0, passes too.
        float cancelFrame;
        bool dash;
    } cases[] = {{2.5f, true}, {-1.0f, true}, {3.0f, false}, {12.0f, false}};
    for (const Case& k : cases) {
        KindBench b(70);
        auto* motion = new kinds_test::KindRecordingMotion(&b.target);
        b.target.m_motion = motion;
        b.target.attackOverrideActive = 1;  // swinging: open to a strike
        b.target.cancelFrame = k.cancelFrame;
        // The cancel frame is handed over together with the motion's frame by this call, so the
        // motion has to be attached and the value set before it.
        b.target.ReadMotionBack();
        ASSERT_FLOAT_EQ(b.target.aiMotion.motionTime, 0.0f);
        b.At(1.5f);
        b.enemy.status->maxHp = b.enemy.status->hp = 100;
        FighterInputRecord in;
        const int32_t r = b.Think(&in);
        const uint16_t dash = kEnemyButtonRun | kEnemyButtonAttack;
        // A dash means both buttons held on the same frame and a return value of 1; one of them
        // alone does not count.
        EXPECT_EQ((in.held & dash) == dash && r == 1, k.dash) << k.cancelFrame;
        EXPECT_EQ(b.C().kindScratch[enemy_hidden::kCounterCount], k.dash ? 1 : 0) << k.cancelFrame;
        // The motion belongs to the test. It is taken off the fighter before it is deleted, so the
        // target never holds a dangling pointer.
        b.target.m_motion = nullptr;
        delete motion;
    }
}

// Two things must hold for the chase, phase 2. The windows need at least 8 frames left, counted
// from motion time 20: an end of 28 is enough, 27 leaves 7 and is not, and 17 is already past. The
// counter count must also be above 10, so 11 passes and 10 fails.
TEST(KindsHiddenThink, CounterFormChasesWhenTheTargetsWindowsThreeAndFourAreFarFromTheirEnd) {
    // Window 5 ends late in every case: only the end of windows 3 and 4 decides.
    struct Case {
        int32_t window34End;
        int32_t counters;
        int32_t phase;
    } cases[] = {{30, 11, 2}, {28, 11, 2}, {27, 11, 1}, {17, 11, 1}, {30, 10, 1}};
    for (const Case& k : cases) {
        KindBench b(70);
        b.C().kindScratch[enemy_hidden::kPhase] = 1;
        b.C().kindScratch[enemy_hidden::kCounterCount] = k.counters;
        b.target.aiMotion.motionTime = 20.0f;
        b.target.aiMotion.window5End = 200;
        b.target.aiMotion.window34End = k.window34End;
        b.At(4.0f);
        b.Think();
        EXPECT_EQ(b.C().kindScratch[enemy_hidden::kPhase], k.phase) << k.window34End << " " << k.counters;
    }
}

TEST(KindsHiddenThink, RageFormBelowThirtyPercent) {
    KindBench b(71);
    b.enemy.status->maxHp = 100;
    b.enemy.status->hp = 29;
    // Kept equal to the health so that this frame sees a low health and not a fresh hit.
    b.C().kindScratch[enemy_hidden::kLastHp] = 29;
    b.Think();
    EXPECT_EQ(b.C().kindScratch[enemy_hidden::kPhase], 2);
    EXPECT_EQ(b.enemy.HasAbility(58), 1);
    EXPECT_EQ(b.enemy.GetStepSpeedPercent(), 1100);
    EXPECT_EQ(b.C().behaviourFlags & (1u << 30), 0u);
}

// The revival is recognised by ability 75 being gone and attribute bit 9 being set. It restores
// full health, clears the bit and moves to form 1. As the bit is then clear, a second fall to 1
// stays at 1, even though the ability is still missing.
TEST(KindsHiddenThink, CombinedFormRevivesOncePerSecondWind) {
    KindBench b(73);
    b.enemy.status->maxHp = 500;
    b.enemy.status->hp = 1;
    b.enemy.SetAbility(75, 0);  // the second wind has fired
    b.enemy.attributeFlags |= 1u << 9;
    b.enemy.posture = 9;
    b.Think();
    EXPECT_EQ(b.enemy.status->hp, 500);
    EXPECT_EQ(b.enemy.attributeFlags & (1u << 9), 0u);
    EXPECT_EQ(b.C().kindScratch[enemy_hidden::kForm], 1);
    EXPECT_EQ(b.C().think, &enemy_hidden::ThinkKind73);
    EXPECT_EQ(b.enemy.HasAbility(75), 0);  // the revival does not give the second wind back
    // Knocked down again without a fired second wind: no revival.
    b.enemy.status->hp = 1;
    b.Think();
    EXPECT_EQ(b.enemy.status->hp, 1);
}

// The hooks are called straight from their table, without a think. The queue is cleared after the
// first call, or its 157 would hide that the step hook picks nothing at 3.5. At 2.0 the test asks
// only that something was picked, not what.
TEST(KindsHiddenHook, DownHookStepsForwardAndStepHookPicksInsideThree) {
    KindBench b(70);
    b.C().postureHooks[8](b.C(), b.s);
    EXPECT_EQ(b.Last(), 157u);
    b.C().ClearQueue();
    b.At(3.5f);
    b.C().postureHooks[2](b.C(), b.s);
    EXPECT_EQ(b.Last(), kEnemySequenceNone);
    b.At(2.0f);
    b.C().postureHooks[2](b.C(), b.s);
    EXPECT_NE(b.Last(), kEnemySequenceNone);
}

// The strike line is drawn at random, so several seeds are tried. Its angle to the player line
// must be between 2048 and 10239 to either side, which keeps it from ever falling on that line.
TEST(KindsHiddenSweep, StrikeLineLiesBesideThePlayerLineAndCrossesHome) {
    for (uint32_t seed : {0u, 1234u, 0x7FFFu}) {
        enemy_kinds::SeedShared15(seed);
        CActionManager actions;
        g_pActionManager = &actions;
        KindBench b(73);
        b.enemy.m_position.x = 0.0f;
        b.enemy.m_position.z = 10.0f;  // straight along +z from the home point (no player: the origin)
        EXPECT_EQ(EnemyControl::StartSweepStrike(b.C(), 30), -1);
        EXPECT_EQ(b.C().kindTimers[enemy_hidden::kSweepLock], 1800);
        EXPECT_EQ(b.C().kindScratch[enemy_hidden::kSweepStarted], 1);
        const int32_t angle = b.C().kindScratch[enemy_hidden::kSweepAngle];
        const int32_t off = enemy_kinds::AbsBearing(angle);
        EXPECT_GE(off, 2048) << seed;
        EXPECT_LE(off, 10239) << seed;
        int32_t steps = 0;
        while (EnemyControl::StepSweepStrike(b.C()) >= -30) ++steps;
        // The loop stops on the step that returns less than -30 without counting it, although that
        // step fired as well. Adding it gives 61, one for each position from 30 down to -30.
        ++steps;
        EXPECT_EQ(steps, 61);
        // Every step fired one beam; the manager lists them newest first.
        std::vector<const LaserBeam*> shots;
        ASSERT_NE(EffectTovrekLaserMngr::GetInstance(), nullptr);
        // Beams come newest first, so each is put at the front of the list. Index 0 is then the
        // first shot and index 30 the one at position 0.
        for (const LaserBeam* beam = EffectTovrekLaserMngr::GetInstance()->beams.next_owner(); beam != nullptr;
             beam = beam->link.next_owner())
            shots.insert(shots.begin(), beam);
        ASSERT_EQ(shots.size(), 61u);
        const LaserBeam& first = *shots[0];
        // The first shot lands 45.0 from the home point at position 30, which makes 1.5 units a
        // step.
        EXPECT_NEAR(std::hypot(first.end[0], first.end[2]), 45.0f, 1e-3f);
        EXPECT_FLOAT_EQ(first.start[1] - first.end[1], 20.0f);
        EXPECT_FLOAT_EQ(first.start[2] - first.end[2], 10.0f);
        EXPECT_GE(first.life, 24.0f);  // (0.8 .. 1.2) x the shot's 30 frames
        EXPECT_LE(first.life, 36.0f);
        const LaserBeam& middle = *shots[30];  // b = 0: the home point
        EXPECT_NEAR(middle.end[0], 0.0f, 1e-4f);
        EXPECT_NEAR(middle.end[2], 0.0f, 1e-4f);
        // The beams live in the manager, so they are destroyed after every seed; otherwise the
        // next pass would count them too.
        actions.DestroyAll();
        g_pActionManager = nullptr;
    }
}

// Each half of eight bytes is stored back to front. WEJUQ000 becomes 000QUJEW, and the second
// half, a 6 followed by zeros, ends with the 6 in the last byte.
TEST(KindsHiddenSweep, ModelKeyIsUpperCasedWithSwappedHalves) {
    uint8_t key[16];
    MakeUpperNameKey16("wejuq0006", key);
    const uint8_t expected[16] = {'0', '0', '0', 'Q', 'U', 'J', 'E', 'W', 0, 0, 0, 0, 0, 0, 0, '6'};
    EXPECT_EQ(std::memcmp(key, expected, 16), 0);
    MakeUpperNameKey16("ABCDEFGHIJKLMNOPQRST", key);  // cut at 15 characters
    EXPECT_EQ(key[8], 0);
    EXPECT_EQ(key[9], 'O');
}

// Runs the whole sweep with a player present, who now marks the home point. The throw's power is
// half the player's maximum health but at least 100: 199 would give about 99 and is raised to 100,
// 200 gives exactly 100, and 400 gives 200.
TEST_F(KindsHiddenSweepWorld, EveryStepShowsItsHitEffectAndThePassOverThePlayerThrowsOneWeapon) {
    struct Case {
        int32_t maxHp;
        float power;
    } const cases[] = {{100, 100.0f}, {199, 100.0f}, {200, 100.0f}, {400, 200.0f}};
    for (const Case& c : cases) {
        KindBench b(73);
        PlacePlayer(c.maxHp);
        ASSERT_EQ(player->GetMaxHealth(), c.maxHp);
        player->SetPosition(EntityVec4{3.0f, 0.0f, -2.0f, 0.0f});
        b.enemy.m_position.x = 3.0f;
        b.enemy.m_position.z = 8.0f;
        EnemyControl::StartSweepStrike(b.C(), 30);
        // Both records are emptied after the start and before the first step, so that only what
        // the steps themselves produce is counted.
        ptc->m_played.clear();
        g_sweepCues.clear();
        while (EnemyControl::StepSweepStrike(b.C()) >= -30) {
        }
        // One effect and one cue a step, half a unit above the strike point.
        int32_t effects = 0;
        for (uint32_t id : ptc->m_played) effects += id == 100360005u ? 1 : 0;
        EXPECT_EQ(effects, 61) << c.maxHp;
        int32_t hitCues = 0;
        for (const SweepCue& cue : g_sweepCues) {
            // The list also holds the cue of the throw, so everything but the hit cue of the steps
            // is skipped here.
            if (cue.cue != 154009601u) continue;
            ++hitCues;
            EXPECT_FLOAT_EQ(cue.at[1], 0.5f);
            EXPECT_EQ(cue.category, 18);
        }
        EXPECT_EQ(hitCues, 61);
        // Only the step at the home point comes within 1.0 of the player: one throw, with the throw's hit cue.
        ASSERT_EQ(arms->GetObjectCount(), 1u) << c.maxHp;
        reactive_object* thrown = arms->GetObject(0);
        uint8_t key[16];
        MakeUpperNameKey16("WEJUQ0006", key);
        EXPECT_EQ(std::memcmp(thrown->params.key, key, 16), 0);
        EXPECT_NE(thrown->state & kObjFlying, 0u);
        EXPECT_FLOAT_EQ(thrown->thrownPower, c.power) << c.maxHp;
        EXPECT_EQ(thrown->HolderFighterSlot(), b.enemy.slot);
        EXPECT_EQ(thrown->request_mode, 0);
        EntityVec4 at;
        thrown->GetPosition(&at);
        EXPECT_FLOAT_EQ(at.x, 3.0f);
        EXPECT_FLOAT_EQ(at.z, -2.0f);
        int32_t throwCues = 0;
        for (const SweepCue& cue : g_sweepCues) throwCues += cue.cue == ((2u << 16) | 72u) ? 1 : 0;
        EXPECT_EQ(throwCues, 1);
        // This also takes the player, the fighter manager and the thrown weapon with it, so the
        // particle and weapon managers are made anew for the next case and for the teardown.
        // PlacePlayer builds the rest.
        actions.DestroyAll();
        ptc = new CActionPtcMan(kActionIdPtcMan, 21, 0, kActionNoParent);
        arms = new CActArmsDispose(kArmsDisposeActionId, 11, 2, kActionNoParent);
    }
}

TEST(KindsHiddenHook, AttackHookChainsItsCombosByMotionDistanceAndCount) {
    // Form 70's posture-3 hook: the combo count S2 decides the finisher 49; the chain's 1 waits for itself.
    struct Case {
        // Motion 4109 at count 4 pushes 1 and counts to 5; at 5 it pushes finisher 49 and starts
        // again from 0. Motion 4572 finishes at count 2 when close, but at 1.5 does nothing and
        // keeps its count. Motion 4097 chains at 2.5 and not at 3.5, leaving the count alone.
        // Motion 4100 is not part of the chain.
        int32_t motion;
        float distance;
        int32_t combo;
        uint32_t pushed;
        int32_t comboAfter;
    } const cases[] = {
        {4097, 2.5f, 3, 1, 3},    {4097, 3.5f, 3, 244, 3},  {4109, 0.5f, 5, 49, 0},  {4109, 0.5f, 4, 1, 5},
        {4110, 2.5f, 0, 1, 1},    {4572, 0.5f, 2, 49, 0},   {4572, 0.5f, 0, 244, 0}, {4572, 1.5f, 2, 244, 2},
        {4100, 0.5f, 2, 244, 2},
    };
    for (const Case& k : cases) {
        KindBench b(70);
        EnemyControl& c = b.C();
        ASSERT_EQ(c.postureHooks[3], &enemy_hidden::HookHiddenAttack);
        c.kindScratch[enemy_hidden::kCombo] = k.combo;
        // Any value other than 0 would do; it lets the reset by motion 4097 be seen at the end.
        c.kindScratch[enemy_hidden::kCounterCount] = 7;
        b.s.motion = k.motion;
        b.s.targetBearing = 0;
        b.s.distanceSq = k.distance * k.distance;
        // A 1-in-60 draw hands the frame to a random step instead: take a seed that does not.
        for (uint32_t seed = 1; seed < 100; ++seed) {
            c.randomA.Seed(seed);
            // The draw is looked at on a copy, so the generator itself still stands at the start
            // of its sequence when the hook makes that same draw.
            CMtRandom copy = c.randomA;
            if (copy.Next() % 60 != 0) break;
        }
        // The hook returns 0 in every row, whether it pushed something or not, so the queue is the
        // only place to see its choice.
        EXPECT_EQ(c.postureHooks[3](c, b.s), 0);
        EXPECT_EQ(b.Last(), k.pushed) << k.motion << " " << k.distance << " " << k.combo;
        EXPECT_EQ(c.kindScratch[enemy_hidden::kCombo], k.comboAfter) << k.motion << " " << k.combo;
        if (k.motion == 4097 && k.pushed == 1) {
            EXPECT_EQ(c.kindScratch[enemy_hidden::kCounterCount], 0);
        }
    }
}
