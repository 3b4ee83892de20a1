// The arena kinds on the shared arena templates, and their posture hooks.
#include <gtest/gtest.h>

#include "src/enemy/enemy_arena_kinds.h"
#include "tests/src/enemy/kinds_test_support.h"

namespace {

using kinds_test::KindBench;

// Shared by the whole file, so a test sets it back to 0 right before the Update calls it wants to
// count.
int32_t g_arenaThinkCalls = 0;
int32_t ArenaCountingThink(EnemyControl&, const EnemySituation&, FighterInputRecord&) {
    ++g_arenaThinkCalls;
    // Code 2 lets the sequence player run after the routine; code 1 would leave the routine's own
    // input standing.
    return 2;
}

// Forces the shared heat view to "candidate" or "no candidate" for one scope. The member
// initializer copies the view before the constructor body writes to it, and the destructor puts
// that copy back, so a scope made inside a loop leaves nothing behind for the next pass.
struct ArenaHeatScope {
    EnemyHeatView saved = GetEnemyHeatView();
    explicit ArenaHeatScope(bool candidate) {
        GetEnemyHeatView().candidatesEnabled = candidate;
        GetEnemyHeatView().candidateId = candidate ? 3 : -1;
    }
    ~ArenaHeatScope() { GetEnemyHeatView() = saved; }
};

}  // namespace

TEST(KindsArenaInstall, StylesPastATemplatesOwnPlayAsTheStyleItNames) {
    // Style 3 of B, D, E and G plays as style 2, of C as style 0; styles 2 and 3 of F play as style 1 (without
    // style 0's behaviour bits 29-31).
    struct Case {
        EnemyInstallFn install;
        int32_t style;
        int32_t moveset;
        // The in-range style that the out-of-range one must behave like. In the row for C, style 3
        // has to give the same list and attack range as style 0.
        int32_t sameListStyle;
    } const cases[] = {
        {&EnemyControl::InstallArenaB, 3, 145, 2}, {&EnemyControl::InstallArenaC, 3, 146, 0},
        {&EnemyControl::InstallArenaD, 3, 148, 2}, {&EnemyControl::InstallArenaE, 3, 151, 2},
        {&EnemyControl::InstallArenaF, 2, 152, 1}, {&EnemyControl::InstallArenaF, 3, 152, 1},
        {&EnemyControl::InstallArenaG, 3, 207, 2},
    };
    // Two rows share an installer and function pointers print badly, so a failure is identified by
    // its row number.
    int row = 0;
    for (const Case& k : cases) {
        KindBench named(4), as(4);
        named.C().arenaStyle = uint8_t(k.sameListStyle);
        k.install(named.C());
        // Starting from zero means that bits 29 to 31, checked below through 0xE0000000, could
        // have been set by this install alone and not by the bench's own setup.
        as.C().behaviourFlags = 0;
        as.C().arenaStyle = uint8_t(k.style);
        k.install(as.C());
        EXPECT_EQ(as.enemy.GetMovesetForHeld(0), k.moveset) << "row " << row;
        EXPECT_EQ(as.C().weightedList, named.C().weightedList) << "row " << row;
        EXPECT_FLOAT_EQ(as.C().attackRange, named.C().attackRange) << "row " << row;
        EXPECT_EQ(as.C().behaviourFlags & 0xE0000000u, 0u) << "row " << row;
        ++row;
    }
}

TEST(KindsArenaInstall, KindsGetTheirTemplateStyleMovesetListAndRanges) {
    struct Case {
        uint8_t kind;
        EnemyThinkFn think;
        int32_t moveset;
        int32_t held13;  // template A's moveset for held kind 13, -1 unchecked
        uint32_t firstSequence;
        float attack, engage;
        uint32_t flags;
        bool thinksInStance;
    } cases[] = {
        {99, &EnemyControl::ThinkProfile1, 134, 135, 61, 1.8f, 3.2f, 0x41D000u, true},
        {117, &EnemyControl::ThinkProfile1, 123, 123, 1, 1.8f, 3.2f, 0x41D000u, true},
        {133, &EnemyControl::ThinkProfile2, 144, -1, 2, 1.8f, 3.2f, 0x41D000u, true},
        {124, &EnemyControl::ThinkProfile3, 323, -1, 61, 1.8f, 3.2f, 0x41D000u, true},
        {146, &EnemyControl::ThinkProfile3, 199, -1, 70, 1.8f, 3.2f, 0x41D000u, true},
        {104, &EnemyControl::ThinkProfile4, 148, -1, 13, 1.8f, 3.2f, 0x41D000u, true},
        {89, &EnemyControl::ThinkProfile5, 150, -1, 2, 2.2f, 3.2f, 0xC1D000u, false},
        {106, &EnemyControl::ThinkProfile7, 153, -1, 1, 2.2f, 3.6f, 0x41D000u, true},
        {107, &EnemyControl::ThinkProfile7, 204, -1, 64, 1.8f, 3.2f, 0x41D000u, true},
    };
    for (const Case& c : cases) {
        KindBench b(c.kind);
        EXPECT_EQ(b.C().think, c.think) << int(c.kind);
        EXPECT_EQ(b.enemy.GetMovesetForHeld(0), c.moveset) << int(c.kind);
        if (c.held13 >= 0) {
            EXPECT_EQ(b.enemy.GetMovesetForHeld(13), c.held13) << int(c.kind);
        }
        ASSERT_NE(b.C().weightedList, nullptr);
        EXPECT_EQ(b.C().weightedList[0].sequence, c.firstSequence) << int(c.kind);
        EXPECT_FLOAT_EQ(b.C().attackRange, c.attack) << int(c.kind);
        EXPECT_FLOAT_EQ(b.C().engageRange, c.engage) << int(c.kind);
        // 0x80 is the defaults' flag for ordinary fighters below difficulty 2.
        EXPECT_EQ(b.C().behaviourFlags & 0xFFFF7Fu, c.flags) << int(c.kind);
        // Posture p owns bit 0x80000000 >> p, and a set bit skips the routine. Posture 1 is
        // therefore 0x40000000, which must be clear for the kinds that think in stance.
        EXPECT_EQ((b.C().thinkOffMask & (0x80000000u >> 1)) == 0, c.thinksInStance) << int(c.kind);
        EXPECT_EQ(b.C().thinkOffMask & (0x80000000u >> 2), 0u) << int(c.kind);  // thinks in posture 2
        EXPECT_EQ(b.enemy.GetGrabHoldTime(), 120);
    }
    // Template E's words.
    KindBench k89(89), k103(103);
    EXPECT_EQ(k89.C().kindScratch[enemy_arena::kArenaWordA], 0);
    EXPECT_EQ(k89.C().kindScratch[enemy_arena::kArenaWordB], 1);
    EXPECT_EQ(k103.C().kindScratch[enemy_arena::kArenaWordA], 1);
}

TEST(KindsArenaInstall, TemplateFFlagsAndAStyleOutsideTheTable) {
    KindBench b(99);
    EnemyControl& c = b.C();
    c.arenaStyle = 0;
    EnemyControl::InstallArenaF(c);
    // Compared with the 0x41D000 set of the table above, template F lacks bits 15 and 16, which
    // leaves 0x405000, and has bit 20 on top.
    EXPECT_EQ(c.behaviourFlags & ((1u << 15) | (1u << 16)), 0u);
    EXPECT_EQ(c.behaviourFlags & (0x405000u | (1u << 20)), 0x405000u | (1u << 20));
    EXPECT_EQ(c.behaviourFlags & (7u << 29), 7u << 29);
    EXPECT_FLOAT_EQ(c.engageRange, 3.6f);
    c.arenaStyle = 1;
    // The style 0 install left bits 29 to 31 set on this same control, so the defaults are laid
    // down again before style 1 is checked for leaving them clear.
    EnemyControl::InstallDefault(c);  // installers run over the defaults
    EnemyControl::InstallArenaF(c);
    EXPECT_EQ(c.behaviourFlags & (7u << 29), 0u);
    // A style outside 0..3 installs style 0 instead of reading past the table.
    for (int32_t style : {-1, 4, 1000}) {
        c.arenaStyle = style;
        EnemyControl::InstallArenaG(c);
        EXPECT_EQ(b.enemy.GetMovesetForHeld(0), 153) << style;
    }
}

TEST(KindsArenaInstall, KindWithoutStanceWordNeverThinksInStance) {
    for (auto [kind, thinks] : {std::pair<uint8_t, bool>{89, false}, {147, false}, {92, true}}) {
        KindBench b(kind);
        b.C().think = &ArenaCountingThink;
        // A running cooldown would also keep the routine from being called, so it is cleared to
        // leave the posture bit as the thing under test.
        b.C().thinkCooldown = 0;
        b.enemy.posture = 1;
        g_arenaThinkCalls = 0;
        FighterInputRecord in;
        b.C().Update(in, nullptr);
        EXPECT_EQ(g_arenaThinkCalls, thinks ? 1 : 0) << int(kind);
    }
}

TEST(KindsArenaHook, HoldHookWaits49FramesAtFarHundred) {
    ArenaHeatScope heat(false);
    KindBench b(106);
    b.s.chanceFar = 100;
    EnemyPostureHook hook = b.C().postureHooks[4];
    ASSERT_EQ(hook, &enemy_arena::HookArenaHoldFinisher);
    for (int frame = 1; frame <= 49; ++frame) {
        EXPECT_EQ(hook(b.C(), b.s), 0);
        ASSERT_EQ(b.Last(), kEnemySequenceNone) << "frame " << frame;
    }
    // The count fits RollEvery(25, 1): 2 * 25 - 1 = 49 quiet calls, then a roll that may miss
    // once. Two calls are made because the push can come on the 50th or on the 51st.
    hook(b.C(), b.s);
    hook(b.C(), b.s);
    EXPECT_EQ(b.Last(), 168u);  // no heat candidate: a grab
    // Nothing while the grab is in its first phase or without a target.
    KindBench busy(106);
    busy.s.chanceFar = 100;
    busy.enemy.aiMotion.grabPhase = 1;
    // 60 calls go past the 51 by which the roll is certain, so an empty queue here is due to the
    // grab phase and not to the wait.
    for (int i = 0; i < 60; ++i) busy.C().postureHooks[4](busy.C(), busy.s);
    EXPECT_EQ(busy.Last(), kEnemySequenceNone);
}

// A heat candidate alone is not enough for 171: a lock of 5 turns it into the grab, 168, and so
// does the special mode for kinds 106 and 107. Kind 150 still gives 171 in the special mode. A
// lock of -1 is a stopped timer.
TEST(KindsArenaHook, FinisherNeedsCandidateStoppedLockAndNoSpecialMode) {
    ArenaHeatScope heat(true);
    struct Case {
        uint8_t kind;
        uint8_t special;
        int32_t lock;
        uint32_t pushed;
    } cases[] = {{106, 0, -1, 171}, {106, 1, -1, 168}, {107, 1, -1, 168},
                 {150, 1, -1, 171}, {106, 0, 5, 168}};
    for (const Case& c : cases) {
        KindBench b(c.kind);
        b.s.chanceFar = 100;
        b.C().arenaSpecial = c.special;
        b.C().kindTimers[enemy_arena::kFinisherLock] = c.lock;
        // The loop has to stop at the first push. Sequence 171 starts the lock at 1800, and a
        // further call with the lock running could put 168 in its place.
        for (int i = 0; i < 51 && b.Last() == kEnemySequenceNone; ++i) b.C().postureHooks[4](b.C(), b.s);
        EXPECT_EQ(b.Last(), c.pushed) << int(c.kind) << " special " << int(c.special);
        if (c.pushed == 171) {
            EXPECT_EQ(b.C().kindTimers[enemy_arena::kFinisherLock], 1800);
        }
    }
}

TEST(KindsArenaHook, KindEightyNineHoldHookInSpecialMode) {
    ArenaHeatScope heat(true);
    KindBench b(89);
    EnemyPostureHook hook = b.C().postureHooks[4];
    hook(b.C(), b.s);  // outside the special mode: the default hold hook, nothing queued
    EXPECT_EQ(b.Last(), kEnemySequenceNone);
    EXPECT_EQ(b.C().kindTimers[enemy_arena::kFinisherLock], -1);
    b.C().ClearChanceSlot(1);  // the default hold handler counts on the same chance slot
    b.C().arenaSpecial = 1;
    int calls = 0;
    // The lock stays negative until the roll fires and starts it at 180. The limit of 40 ends the
    // loop if that doesn't happen; the roll is certain by call 21.
    while (b.C().kindTimers[enemy_arena::kFinisherLock] < 0 && calls < 40) {
        hook(b.C(), b.s);
        ++calls;
    }
    EXPECT_GE(calls, 20);  // RollEvery(10, 1): 19 quiet calls first
    EXPECT_EQ(b.C().kindTimers[enemy_arena::kFinisherLock], 180);
    // The hook is called directly, without the control's Update that counts the timers down, so
    // the test sets the lock by hand to each stage: 100 is too early, 59 gives the finisher, and 0
    // gives the grab even with a candidate present.
    b.C().kindTimers[enemy_arena::kFinisherLock] = 100;
    hook(b.C(), b.s);
    EXPECT_EQ(b.Last(), kEnemySequenceNone);  // not yet below 60
    b.C().kindTimers[enemy_arena::kFinisherLock] = 59;
    hook(b.C(), b.s);
    EXPECT_EQ(b.Last(), 171u);
    b.C().kindTimers[enemy_arena::kFinisherLock] = 0;
    hook(b.C(), b.s);
    EXPECT_EQ(b.Last(), 168u);
}

TEST(KindsArenaHook, KindOneTwentySevenPressesFromTheGround) {
    for (bool candidate : {true, false}) {
        ArenaHeatScope heat(candidate);
        KindBench b(127);
        // Unlike the hold hooks, this one has no quiet calls to get through: a single call must
        // already queue 171 when there is a candidate.
        b.C().postureHooks[8](b.C(), b.s);
        EXPECT_EQ(b.Last() == 171u, candidate);
    }
}
