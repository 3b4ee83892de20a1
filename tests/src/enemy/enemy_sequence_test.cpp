// The action sequences and the sequence player: frame timing of presses, releases, keeps and waits.
#include <gtest/gtest.h>

#include "tests/src/enemy/enemy_motion_scope.h"
#include "tests/src/enemy/enemy_test_support.h"

using enemy_test::BareControl;
using enemy_test::MotionFlagsScope;

TEST(EnemySequenceTable, EveryIdEndsAndNoneIsNull) {
    for (uint32_t id = 0; id < kEnemySequenceCount; ++id) {
        const EnemySequenceStep* s = GetEnemySequence(id);
        ASSERT_NE(s, nullptr) << id;
        int n = 0;
        while (s[n].op != kEnemyOpEnd) {
            ASSERT_LE(s[n].op, 4u) << id;
            ASSERT_LE(s[n].direction, 20u) << id;
            ASSERT_LT(++n, 64) << id;
        }
        EXPECT_GT(n, 0) << id;
    }
    EXPECT_EQ(GetEnemySequence(244), nullptr);
    EXPECT_EQ(GetEnemySequence(0xFFFFFFFFu), nullptr);
}

TEST(EnemySequenceTable, StickCodes) {
    struct Case {
        uint32_t code;
        float magnitude;
        uint16_t angle;
    } cases[] = {{0, 0.0f, 0},       {1, 1.0f, 0},       {2, 1.0f, 0x4000},  {3, 1.0f, 0xC000}, {4, 1.0f, 0x8000},
                 {5, 0.25001f, 0},   {12, 0.5f, 0x8000}, {13, 0.75f, 0},     {17, 1.0f, 0x2000},
                 {18, 1.0f, 0xE000}, {20, 1.0f, 0xA000}, {21, 0.0f, 0}};
    for (const Case& c : cases) {
        const EnemyStick s = GetEnemyStick(c.code);
        EXPECT_FLOAT_EQ(s.magnitude, c.magnitude) << c.code;
        EXPECT_EQ(s.angle, c.angle) << c.code;
    }
    EXPECT_GT(GetEnemyStick(5).magnitude, 0.25f);  // just above the dead zone, never on it
}

// Frames of a sequence as (held, stick) until the queue is idle, at most `limit` frames.
static std::vector<uint16_t> EnemySeqHeldFrames(BareControl& b, uint32_t id, int limit) {
    b.control.PushSequence(id);
    std::vector<uint16_t> held;
    for (int i = 0; i < limit; ++i) {
        const FighterInputRecord in = b.Frame();
        held.push_back(in.held);
        if (b.control.IsIdle() && !b.control.IsQueueNonEmpty()) break;
    }
    return held;
}

// The frames a sequence plays as runs of (held, stick tilted) until the queue is idle, at most `limit` frames.
struct EnemySeqRun {
    uint16_t held;
    bool stick;
    int frames;
    bool operator==(const EnemySeqRun& o) const { return held == o.held && stick == o.stick && frames == o.frames; }
};
static std::vector<EnemySeqRun> EnemySeqRuns(BareControl& b, uint32_t id, int limit) {
    b.control.PushSequence(id);
    std::vector<EnemySeqRun> runs;
    for (int i = 0; i < limit; ++i) {
        const FighterInputRecord in = b.Frame();
        const bool stick = in.stickMagnitude > 0.0f;
        if (!runs.empty() && runs.back().held == in.held && runs.back().stick == stick)
            ++runs.back().frames;
        else
            runs.push_back({in.held, stick, 1});
        if (b.control.IsIdle() && !b.control.IsQueueNonEmpty()) break;
    }
    return runs;
}

TEST(EnemySequenceTable, RowsPlayTheirStepsFrameByFrame) {
    // A press followed by a keep of n holds n + 3 frames, a release of n after a press leaves n + 2 empty
    // frames and one after a keep n + 1; the end step takes a frame of its own. A motion wait inside a
    // sequence gives way at once to a motion that holds no script.
    struct Case {
        uint32_t id;
        std::vector<EnemySeqRun> runs;
    } const cases[] = {
        // 90: the stick alone for four frames (keep 1), then stance with it for 63.
        {90, {{0, true, 4}, {0x10, true, 63}, {0, false, 1}}},
        // 164: step (0x28), run (0x20), the wait, then the heavy attack on the next frame.
        {164, {{0x28, true, 1}, {0x20, true, 1}, {0x22, true, 1}, {0, false, 1}}},
        // 240: three presses with releases 1 and 10, the third kept 15, a release of 1, the last press.
        {240,
         {{0x801, false, 1}, {0, false, 3}, {0x801, false, 1}, {0, false, 12}, {0x801, false, 18}, {0, false, 2},
          {0x801, false, 1}, {0, false, 1}}},
        // 222: two presses with release 1 between them, then a trailing release of 8.
        {222, {{0x801, false, 1}, {0, false, 3}, {0x801, false, 1}, {0, false, 11}}},
        // 60: a chained press, then three presses after releases 5, 5 and 20.
        {60,
         {{0x201, false, 2}, {0, false, 7}, {0x201, false, 1}, {0, false, 7}, {0x201, false, 1}, {0, false, 22},
          {0x201, false, 1}, {0, false, 1}}},
        // 171: the heat-action press alone.
        {171, {{0x602, false, 1}, {0, false, 1}}},
    };
    for (const Case& c : cases) {
        BareControl b;
        b.fighter.aiMotion.motionId = MotionFlagsScope::kPlain;
        const auto runs = EnemySeqRuns(b, c.id, 200);
        EXPECT_EQ(runs.size(), c.runs.size()) << c.id;
        for (size_t i = 0; i < runs.size() && i < c.runs.size(); ++i) {
            EXPECT_TRUE(runs[i] == c.runs[i]) << c.id << " run " << i << ": held " << std::hex << runs[i].held
                                              << std::dec << " stick " << runs[i].stick << " x" << runs[i].frames;
        }
    }
}

TEST(EnemySequencePlayer, ReleaseLeavesNPlusTwoEmptyFramesAndKeepHoldsNPlusThree) {
    // 199 = 01 rel 35 01: one press, 37 empty frames, the second press.
    {
        BareControl b;
        const auto held = EnemySeqHeldFrames(b, 199, 100);
        ASSERT_GE(held.size(), 39u);
        EXPECT_EQ(held[0], 0x01);
        for (int i = 1; i <= 37; ++i) EXPECT_EQ(held[size_t(i)], 0) << i;
        EXPECT_EQ(held[38], 0x01);
    }
    // 73 = 02 keep 60: the heavy attack held for 63 frames.
    {
        BareControl b;
        const auto held = EnemySeqHeldFrames(b, 73, 200);
        int n = 0;
        while (size_t(n) < held.size() && held[size_t(n)] == 0x02) ++n;
        EXPECT_EQ(n, 63);
    }
}

TEST(EnemySequencePlayer, PressedOnlyOnTheFirstFrameOfAHold) {
    BareControl b;
    b.control.PushSequence(92);  // 40 keep 60
    const FighterInputRecord first = b.Frame();
    const FighterInputRecord second = b.Frame();
    EXPECT_EQ(first.pressed, 0x40);
    EXPECT_EQ(second.held, 0x40);
    EXPECT_EQ(second.pressed, 0);
}

TEST(EnemySequencePlayer, StickFromDirectionCode) {
    BareControl b;
    b.control.PushSequence(129);  // run with d2
    const FighterInputRecord in = b.Frame();
    EXPECT_EQ(in.held, 0x20);
    EXPECT_FLOAT_EQ(in.stickMagnitude, 1.0f);
    EXPECT_EQ(in.stickAngle, 0x4000);
}

class EnemyMotionWait : public ::testing::Test {
protected:
    static constexpr int32_t kSwing = MotionFlagsScope::kSwing, kPlain = MotionFlagsScope::kPlain,
                             kUnknown = MotionFlagsScope::kUnknown;
    void SetUp() override { ASSERT_TRUE(flags.Ready()); }
    MotionFlagsScope flags;
};

TEST_F(EnemyMotionWait, TheNextPressWaitsForAChainedSwingWhileTheComboTakesOne) {
    // 1 = 01 M 01, then 91 (40) queued behind it. What the second frame gives with the fighter's motion
    // state after the first press.
    enum class Attack { None, Combo, ComboDone };
    struct Case {
        const char* name;
        int32_t motion;
        uint8_t window, ended;
        Attack attack;
        uint16_t held;    // second frame
        bool stillOne;    // sequence 1 still runs after it
    } const cases[] = {
        {"chained swing, combo left: waits", kSwing, 0, 0, Attack::Combo, 0x00, true},
        {"chained swing, window open: presses", kSwing, 1, 0, Attack::Combo, 0x01, true},
        {"chained swing, motion ended: presses", kSwing, 0, 1, Attack::Combo, 0x01, true},
        {"plain motion: presses at once", kPlain, 0, 0, Attack::Combo, 0x01, true},
        {"motion the file lacks: presses at once", kUnknown, 0, 0, Attack::Combo, 0x01, true},
        {"chained swing, not attacking: dropped", kSwing, 0, 0, Attack::None, 0x40, false},
        {"chained swing, combo spent: dropped", kSwing, 0, 0, Attack::ComboDone, 0x40, false},
    };
    for (const Case& k : cases) {
        BareControl b;
        b.control.PushSequence(1);
        b.control.PushSequence(91);
        ASSERT_EQ(b.Frame().held, 0x01) << k.name;
        b.fighter.aiMotion.motionId = k.motion;
        b.fighter.aiMotion.comboWindowOpen = k.window;
        b.fighter.aiMotion.ended = k.ended;
        if (k.attack != Attack::None) b.fighter.RequestAttack(0);
        if (k.attack == Attack::ComboDone) b.fighter.SetComboTable(0);
        EXPECT_EQ(b.Frame().held, k.held) << k.name;
        EXPECT_EQ(b.control.IsSequencePending(1) || b.control.currentSequence == 1u, k.stillOne) << k.name;
    }
    // A wait that holds gives way the frame the combo window opens.
    BareControl b;
    b.control.PushSequence(1);
    b.Frame();
    b.fighter.aiMotion.motionId = kSwing;
    b.fighter.RequestAttack(0);
    EXPECT_EQ(b.Frame().held, 0);
    EXPECT_EQ(b.Frame().held, 0);
    b.fighter.aiMotion.comboWindowOpen = 1;
    EXPECT_EQ(b.Frame().held, 0x01);
}

TEST_F(EnemyMotionWait, AScriptOpeningWithAWaitWaitsOnlyForASwingThatHoldsScripts) {
    // 62 = w 02, w 02 and 63 = w 02, w 02, w 02: the opening wait gives way at once to a motion that does not
    // hold scripts (standing in neutral as in a chain), to an open combo window and to an ended motion; a
    // swing that holds scripts is waited for while the combo can take the press, and the script is given up
    // when it cannot.
    struct Case {
        uint32_t id;
        int32_t motion;
        uint8_t window, ended;
        bool chained;
        uint16_t held;
        bool runs;
    } const cases[] = {
        {62, kPlain, 0, 0, false, 0x02, true},  {63, kPlain, 0, 0, false, 0x02, true},
        {62, kSwing, 0, 0, false, 0x00, false}, {62, kSwing, 1, 0, false, 0x02, true},
        {63, kSwing, 0, 1, false, 0x02, true},  {62, kPlain, 0, 0, true, 0x02, true},
        {63, kPlain, 0, 0, true, 0x02, true},   {62, kSwing, 0, 0, true, 0x00, true},
        {63, kSwing, 1, 0, true, 0x02, true},
    };
    for (const Case& k : cases) {
        BareControl b;
        b.fighter.aiMotion.motionId = k.motion;
        b.fighter.aiMotion.comboWindowOpen = k.window;
        b.fighter.aiMotion.ended = k.ended;
        if (k.chained) b.fighter.RequestAttack(0);
        b.control.PushSequence(k.id);
        const auto why = ::testing::Message() << k.id << " motion " << k.motion << " window " << int(k.window)
                                              << " ended " << int(k.ended) << " chained " << k.chained;
        EXPECT_EQ(b.Frame().held, k.held) << why;
        EXPECT_EQ(b.control.currentSequence == k.id, k.runs) << why;
    }
    // A dropped opener leaves the queue to the next script, which plays on the following frame.
    BareControl b;
    b.fighter.aiMotion.motionId = kSwing;
    b.control.PushSequence(62);
    b.control.PushSequence(91);
    EXPECT_EQ(b.Frame().held, 0x00);
    EXPECT_EQ(b.Frame().held, 0x40);
}

TEST_F(EnemyMotionWait, AStepThenHeavyAttackWaitsForTheSwingBeforeItsHeavyPress) {
    // 164 = 28 d2, 20 d2, w, 22 d2: with a chained swing running the heavy press waits until its combo
    // window opens.
    BareControl b;
    b.fighter.aiMotion.motionId = kSwing;
    b.fighter.RequestAttack(0);
    b.control.PushSequence(164);
    EXPECT_EQ(b.Frame().held, 0x28);
    EXPECT_EQ(b.Frame().held, 0x20);
    for (int i = 0; i < 3; ++i) EXPECT_EQ(b.Frame().held, 0) << i;
    EXPECT_EQ(b.control.currentSequence, 164u);
    b.fighter.aiMotion.comboWindowOpen = 1;
    EXPECT_EQ(b.Frame().held, 0x22);
}

TEST(EnemySequencePlayer, QuickstepPressesTheStepButtonOnItsFirstFrame) {
    // 160 = 28 d2, 20 d2, 28 d2, rel 20: the double step presses the quickstep bit twice.
    BareControl b;
    b.control.PushSequence(160);
    std::vector<uint16_t> pressed;
    for (int i = 0; i < 3; ++i) pressed.push_back(b.Frame().pressed);
    EXPECT_EQ(pressed[0], 0x28);
    EXPECT_EQ(pressed[1], 0);
    EXPECT_EQ(pressed[2], 0x08);
}

TEST(EnemySequencePlayer, LongKeepsHoldTheirWholeCount) {
    // 44..47 hold the attack 120, 240, 360 and 480 frames (each + 3): counts past a byte are not cut.
    const uint32_t keeps[4] = {120, 240, 360, 480};
    for (uint32_t i = 0; i < 4; ++i) {
        BareControl b;
        const auto held = EnemySeqHeldFrames(b, 44 + i, 600);
        size_t n = 0;
        while (n < held.size() && held[n] == 0x01) ++n;
        EXPECT_EQ(n, keeps[i] + 3) << 44 + i;
    }
}

TEST(EnemySequenceTable, StickRowsHoldTheirDirectionForTheirWholeCount) {
    // Walks and runs: the stick's magnitude and direction on every frame of the hold (n + 3 frames).
    struct Case {
        uint32_t id;
        uint16_t held;
        float magnitude;
        uint16_t angle;
        int frames;
    } const cases[] = {
        {127, 0, 0.5f, 0, 33},          {129, 0x20, 1.0f, 0x4000, 123}, {130, 0x20, 1.0f, 0xC000, 123},
        {131, 0x20, 1.0f, 0, 63},       {132, 0x20, 1.0f, 0x8000, 63},  {133, 0x20, 1.0f, 0, 18},
        {134, 0x20, 1.0f, 0x6000, 33},  {135, 0x20, 1.0f, 0xA000, 33},
    };
    for (const Case& k : cases) {
        BareControl b;
        b.control.PushSequence(k.id);
        int frames = 0;
        for (int i = 0; i < 200; ++i) {
            const FighterInputRecord in = b.Frame();
            if (in.stickMagnitude == 0.0f) break;
            EXPECT_EQ(in.held, k.held) << k.id << " frame " << i;
            EXPECT_FLOAT_EQ(in.stickMagnitude, k.magnitude) << k.id << " frame " << i;
            EXPECT_EQ(in.stickAngle, k.angle) << k.id << " frame " << i;
            ++frames;
        }
        EXPECT_EQ(frames, k.frames) << k.id;
    }
}
