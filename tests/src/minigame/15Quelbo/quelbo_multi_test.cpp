/*
 * Plays multi-pick questions through CQuestionSeqTatou frame by frame, and checks its screen
 * CTatou2D and the turn text separately. A sequence test loads and begins a question, sets the
 * cursor and presses confirm to pick, sends button bit 0x8 to decide the turn, then runs frames
 * until a wanted step or the end. Results are read from the sequence's own fields, from the
 * players' records and from the list of sound cues. The app, pads, random generator and cue list
 * are shared by all cases of a looping test, so such loops reset or measure relative to what
 * earlier cases left.
 */
#include <gtest/gtest.h>

#include <set>

#include "src/minigame/15Quelbo/quelbo_score.h"
#include "src/minigame/15Quelbo/quelbo_seq_tatou.h"
#include "src/minigame/15Quelbo/quelbo_sound.h"
#include "src/minigame/15Quelbo/quelbo_tatou_2d.h"
#include "src/minigame/15Quelbo/quelbo_text_indication_2d.h"
#include "tests/src/minigame/15Quelbo/quelbo_multi_fixture.h"

namespace {

using namespace mng_quelbo;

// The question lives in the fixture because the sequence is handed its address; the sequence
// itself is a local of the test and is gone before TearDown deletes the app.
class QuelboMulti : public quelbo_test::QuelboKinds {
protected:
    // Returns with the sequence waiting in StepPicking, so the next press counts as a pick. It
    // returns void because ASSERT_TRUE can only be used in a void function.
    void Start(CQuestionSeqTatou& seq, int32_t right, int32_t wrong) {
        ASSERT_TRUE(Load(seq));
        quelbo_test::BuildQuestion(question, right, wrong);
        seq.SetQuestion(nullptr, &question);
        seq.Begin();
        ASSERT_TRUE(RunUntil(seq, [&] { return seq.Steps.current == &CQuestionSeqTatou::StepPicking; }));
    }
    // Places the cursor directly instead of walking it there, then confirms with the first pad, so
    // it only serves turns of contestant 0. The second frame has no buttons down, which separates
    // this press from the next. On a candidate already picked it takes the pick back.
    void Press(CQuestionSeqTatou& seq, int32_t candidate) {
        seq.Cursor = candidate;
        Frame(seq, Confirm());
        Frame(seq);
    }
    // Gives the candidate of the wanted kind after passing over skip others, or -1 when there are
    // too few. The && lets skip count down on matches only: with right ones at 1, 4 and 6 and skip
    // 2, it passes 1 and 4 and returns 6. Picked or found candidates are not left out, so callers
    // raise skip to get a new one.
    int32_t FirstCandidate(const CQuestionSeqTatou& seq, bool right, int32_t skip = 0) const {
        for (int32_t c = 0; c < kTatouCandidates; ++c)
            if (seq.IsRight(c) == right && skip-- == 0) return c;
        return -1;
    }
    bool RunToEnd(CQuestionSeqTatou& seq) { return RunUntil(seq, [&] { return seq.Finished != 0; }, 30000); }
    CQuizQuestion question;
};

// Three is also the most one turn can hold, so this is the largest board that can be cleared in a
// single turn. Outcome holds the index of the contestant who takes the question, and the 10 points
// are the fixture's PointsRight.
TEST_F(QuelboMulti, FindingEveryRightCandidateInOneTurnTakesTheQuestionBeforeTheOtherPlays) {
    CQuestionSeqTatou seq(0);
    Start(seq, 3, 7);
    EXPECT_EQ(seq.RightLeft, 3);  // the counter agrees with the three right answers on the board
    for (int32_t k = 0; k < 3; ++k) Press(seq, FirstCandidate(seq, true, k));
    EXPECT_EQ(seq.PickCount, 3);
    Frame(seq, 0x8u);
    ASSERT_TRUE(RunToEnd(seq));
    EXPECT_EQ(seq.Outcome, 0);
    EXPECT_EQ(seq.Turn, 0);
    EXPECT_EQ(sound.Count(QuelboCue(862, 18)), 0u);  // the opponent's turn was never announced
    EXPECT_EQ(Score(0), 10);
    // Counter 0 goes up by one for each right pick, not once per question, hence 3 here.
    EXPECT_EQ(CountViewCounter(app->Players[0]->Record.stats, 0), 3);
    EXPECT_EQ(app->Players[0]->Record.stats[2], 1);
    EXPECT_EQ(seq.NextStarter, 1);
}

// No pad is pressed after the refused decision, so the frames of RunToEnd let the time run out.
// Contestant 1 gets the 10 points without having played a turn.
TEST_F(QuelboMulti, ATurnWithoutAPickWhenTheTimeRunsOutGivesTheQuestionAway) {
    CQuestionSeqTatou seq(0);
    Start(seq, 5, 5);
    Frame(seq, 0x8u);  // deciding with nothing picked is refused
    EXPECT_EQ(seq.Decided, 0);
    ASSERT_TRUE(RunToEnd(seq));
    EXPECT_EQ(seq.Outcome, 1);
    EXPECT_EQ(Score(1), 10);
    EXPECT_EQ(sound.Count(QuelboCue(858, 40)), 1u);  // no answer
}

// One wrong pick loses the whole turn even with a right one beside it, but the right pick still
// counts in the player's counter 0.
TEST_F(QuelboMulti, AWrongPickGivesTheQuestionToTheOther) {
    CQuestionSeqTatou seq(0);
    Start(seq, 5, 5);
    Press(seq, FirstCandidate(seq, true));
    Press(seq, FirstCandidate(seq, false));
    Frame(seq, 0x8u);
    ASSERT_TRUE(RunToEnd(seq));
    EXPECT_EQ(seq.Outcome, 1);
    EXPECT_EQ(Score(1), 10);
    EXPECT_EQ(app->Players[0]->Record.stats[3], 1);
    EXPECT_EQ(CountViewCounter(app->Players[0]->Record.stats, 0), 1);
}

// The judgement reacts from the row the confirmed turn played: a three-pick turn is the confident one.
TEST_F(QuelboMulti, TheJudgementReactsFromTheRowOfTheConfirmedTurn) {
    // Where only one motion is acceptable, motion and other hold the same number.
    struct Case {
        int32_t right, wrong;  // picks of each kind
        int32_t motion, other;  // the judgement's motion (either of the two)
    };
    constexpr Case kCases[] = {
        {3, 0, 11, 11},  // all right, three picks: confident row
        {2, 0, 7, 8},    // all right, two picks: ordinary row
        {1, 0, 7, 8},
        {2, 1, 10, 10},  // three picks with a wrong one: the confident wrong motion
        {1, 1, 6, 6},
    };
    for (const Case& c : kCases) {
        CQuestionSeqTatou seq(0);
        Start(seq, 5, 5);
        for (int32_t k = 0; k < c.right; ++k) Press(seq, FirstCandidate(seq, true, k));
        for (int32_t k = 0; k < c.wrong; ++k) Press(seq, FirstCandidate(seq, false, k));
        Frame(seq, 0x8u);
        // Stops as soon as either step is current, without running another frame, so MotionId and
        // Expression are read straight after the judgement.
        ASSERT_TRUE(RunUntil(seq, [&] {
            return seq.Steps.current == &CQuestionSeqTatou::StepCounted ||
                   seq.Steps.current == &CQuestionSeqTatou::StepAward;
        })) << c.right << "/" << c.wrong;
        const int32_t motion = app->Players[0]->MotionId;
        EXPECT_TRUE(motion == c.motion || motion == c.other) << c.right << "/" << c.wrong << ": " << motion;
        // The expression depends on the number of picks and not on their being right: 2 right and
        // 1 wrong give 2, while 1 and 1 give 1.
        EXPECT_EQ(app->Players[0]->Expression, c.right + c.wrong >= 3 ? 2 : 1);
    }
}

// Confirming toggles a pick. A fourth pick and a pick on a found candidate are both refused with
// the same cue, (858, 44), whose count therefore goes from 1 to 2 over the test.
TEST_F(QuelboMulti, PicksCanBeTakenBackButNotPastThreeOrOnAFoundCandidate) {
    app->TwoPlayer = 1;  // the second pad plays the next turn
    CQuestionSeqTatou seq(0);
    Start(seq, 5, 5);
    Press(seq, 0);
    EXPECT_EQ(seq.PickCount, 1);
    Press(seq, 0);
    EXPECT_EQ(seq.PickCount, 0);
    EXPECT_EQ(seq.Found[0], 0);
    EXPECT_EQ(sound.Count(QuelboCue(858, 13)), 1u);
    for (int32_t c : {1, 2, 3}) Press(seq, c);
    Press(seq, 4);
    EXPECT_EQ(seq.PickCount, 3);
    EXPECT_EQ(seq.Picked[4], 0);
    EXPECT_EQ(sound.Count(QuelboCue(858, 44)), 1u);
    // Only one right pick stays: it is found when the turn is confirmed.
    const int32_t right = FirstCandidate(seq, true);
    // Brings the turn down to one right pick wherever it lies. If it is 2, then 1 and 3 are taken
    // back and 2 stays; if it is not among 1 to 3, all three are taken back and the next line
    // picks it.
    for (int32_t c : {1, 2, 3})
        if (c != right) Press(seq, c);
    if (seq.Picked[right] == 0) Press(seq, right);
    ASSERT_EQ(seq.PickCount, 1);
    Frame(seq, 0x8u);
    // The turn is part of the condition because StepPicking is the same step for both contestants.
    ASSERT_TRUE(RunUntil(seq, [&] { return seq.Turn == 1 && seq.Steps.current == &CQuestionSeqTatou::StepPicking; }));
    EXPECT_EQ(seq.Found[right], 1);
    // Press cannot be used here, since it sends the button on the first pad and the second is on
    // turn.
    seq.Cursor = right;
    Frame(seq, 0, Confirm());  // found in the earlier turn: refused
    Frame(seq);
    EXPECT_EQ(seq.Picked[right], 0);
    EXPECT_EQ(seq.PickCount, 0);
    EXPECT_EQ(sound.Count(QuelboCue(858, 44)), 2u);
}

// Outcome 2 means that nobody has the question yet: right picks alone leave it open and pass the
// turn to 1, while a wrong one gives it to contestant 1 at once and the turn stays at 0.
TEST_F(QuelboMulti, ATurnThatRunsOutOfTimeWithPicksIsJudgedLikeAConfirmedOne) {
    struct Case {
        int32_t right, wrong;
        int32_t outcome, nextTurn;
    };
    for (const Case& c : {Case{1, 0, 2, 1}, Case{2, 0, 2, 1}, Case{1, 1, 1, 0}}) {
        app->Players[0]->Record.score = app->Players[1]->Record.score = 0;
        CQuestionSeqTatou seq(0);
        Start(seq, 5, 5);
        const int32_t before = seq.RightLeft;
        // The statistics carry over from case to case, so only the difference is compared.
        const uint16_t picksBefore = CountViewCounter(app->Players[0]->Record.stats, 0);
        for (int32_t k = 0; k < c.right; ++k) Press(seq, FirstCandidate(seq, true, k));
        for (int32_t k = 0; k < c.wrong; ++k) Press(seq, FirstCandidate(seq, false, k));
        ASSERT_TRUE(RunUntil(seq, [&] { return seq.Steps.current == &CQuestionSeqTatou::StepJudge; }, 2000));
        EXPECT_EQ(seq.Decided, 0);  // the time ran out
        EXPECT_EQ(sound.Count(QuelboCue(858, 40)), 0u) << "no answer is not shown";
        EXPECT_EQ(CountViewCounter(app->Players[0]->Record.stats, 0) - picksBefore, c.right);
        // Only an open question goes on to StepPanel, by which time the counter has gone down and
        // the turn has passed. With a wrong pick no further frame is run, so Outcome must already
        // be set when StepJudge becomes current.
        if (c.wrong == 0) {
            ASSERT_TRUE(RunUntil(seq, [&] { return seq.Steps.current == &CQuestionSeqTatou::StepPanel; }));
            EXPECT_EQ(seq.RightLeft, before - c.right);
            // The shown counter takes the new count as a stamp and plays its show animation.
            EXPECT_EQ(quelbo_test::AnimOf(seq.Screen->FrontDigit()), 0);
        }
        EXPECT_EQ(seq.Turn, c.nextTurn);
        EXPECT_EQ(seq.Outcome, c.outcome);
        sound.cues.clear();
    }
}

// Starting with contestant 1 in the one-player game hands the first turn to the computer. RunToEnd
// presses nothing, so if the turn passes to contestant 0 it runs out without a pick and the
// question still finds a taker, hence never Outcome 2.
TEST_F(QuelboMulti, TheOpponentsTurnEndsDecidedOnFreeCandidatesItWalkedTo) {
    for (uint32_t seed : {1u, 2u, 3u, 4u}) {
        random.Seed(seed);
        CQuestionSeqTatou seq(1);
        Start(seq, 5, 5);
        EXPECT_TRUE(seq.IsCpuTurn());
        ASSERT_TRUE(RunUntil(seq, [&] { return seq.Decided != 0; }, 2000)) << seed;
        EXPECT_GE(seq.PickCount, 1) << seed;
        EXPECT_LE(seq.PickCount, 3) << seed;
        EXPECT_EQ(seq.Picked[seq.Cursor], 1) << seed;  // the last pick is where the finger stands
        ASSERT_TRUE(RunToEnd(seq)) << seed;
        EXPECT_NE(seq.Outcome, 2) << seed;
        app->Players[0]->Record.score = app->Players[1]->Record.score = 0;
    }
}

// The opponent's plan by its level: whether it knows its first, second and third pick (a draw of 100 at or
// above base + pick x step), and whether it goes for another pick after each one.
TEST_F(QuelboMulti, TheOpponentPlansWhatItKnowsByLevelAndGoesOnPickingByWhatIsLeft) {
    // The first five fields set up the level and check it; base and step give the thresholds.
    // Level 0 with 60 and 10 knows its picks on draws from 60, 70 and 80 up, so with chances of
    // 40, 30 and 20 in 100.
    struct Level {
        int32_t level, difficulty, weak, strong, lead;
        int32_t base, step;
    };
    constexpr Level kLevels[] = {
        {0, 0, 1, 0, 0, 60, 10}, {1, 4, 0, 0, 0, 50, 10}, {2, 0, 0, 0, 0, 40, 5},
        {3, 0, 0, 1, 0, 30, 5},  {4, 0, 0, 1, 20, 20, 5},
    };
    int32_t plans = 0;
    std::set<int32_t> chances;  // each chance of going on is met
    for (const Level& l : kLevels)
        for (uint32_t seed = 1; seed <= 100; ++seed) {
            random.Seed(seed * 7919u + uint32_t(l.level));
            // All genre bits or none are set, so the level does not hang on the genre of the
            // question.
            app->WeakGenres = l.weak != 0 ? ~0u : 0u;
            app->StrongGenres = l.strong != 0 ? ~0u : 0u;
            app->Players[0]->Record.score = int16_t(l.lead);
            app->Players[1]->Record.score = 0;
            ASSERT_EQ(app->GetCpuLevel(0, l.difficulty), l.level);
            CQuestionSeqTatou seq(1);
            ASSERT_TRUE(Load(seq));
            quelbo_test::BuildQuestion(question, 7, 5);  // up to seven right on the board
            question.Difficulty = l.difficulty;
            seq.SetQuestion(nullptr, &question);
            seq.Begin();
            for (int f = 0; f < 3000 && seq.Decided == 0 && seq.Finished == 0; ++f) {
                auto& cpu = seq.CpuSteps;
                // Foretells, before the frame, whether the computer's pending step will run in it.
                // A pick is followed only with fewer than two picks made, as the third fills the
                // turn and leaves no choice of going on.
                const bool runs = cpu.wait == 0 && cpu.pending != 0 && seq.IsCpuTurn();
                const bool plan = runs && cpu.next == &CQuestionSeqTatou::CpuPlan;
                const bool pick = runs && cpu.next == &CQuestionSeqTatou::CpuPick && seq.PickCount < 2 &&
                                  seq.Found[seq.Cursor] == 0 && seq.Picked[seq.Cursor] == 0;
                // The copy must be taken before the frame: it then yields the same numbers the
                // frame is about to draw, and drawing from it does not disturb the game's
                // generator.
                CMtRandom probe = random;
                Frame(seq);
                if (plan) {
                    bool all = true;
                    // All three numbers are drawn even after a miss, because the plan draws once
                    // per pick and the order must match.
                    for (int32_t i = 0; i < 3; ++i) {
                        const bool knows = int32_t(probe.Next() % 100u) >= l.base + i * l.step;
                        EXPECT_EQ(seq.CpuKnows[i] != 0, knows) << l.level << " " << seed << " pick " << i;
                        all = all && knows;
                    }
                    EXPECT_EQ(seq.CpuKnowsAll != 0, all);
                    ++plans;
                }
                if (pick && seq.CpuSteps.pending != 0) {
                    probe.Next();  // the wait before the next move
                    const int32_t d = int32_t(probe.Next() % 100u);
                    // PickCount already includes the pick just made, so n is what would be left if
                    // all picks were right. With RightLeft 5, the first pick gives 4 and a chance
                    // of 30 if the next pick is known; the second gives 3 and 70 or 50. An unknown
                    // next pick gives 35.
                    const int32_t n = seq.RightLeft - seq.PickCount;
                    int32_t chance = 35;
                    if (seq.CpuKnows[seq.PickCount] != 0) {
                        chance = n == 4 ? 30 : (n >= 5 ? 40 : (seq.CpuKnowsAll != 0 ? 70 : 50));
                    }
                    if (n <= 0) chance = 0;
                    const bool more = seq.CpuSteps.next == &CQuestionSeqTatou::CpuChooseTarget;
                    EXPECT_EQ(more, d < chance) << l.level << " " << seed << " after pick " << seq.PickCount;
                    chances.insert(chance);
                }
            }
            EXPECT_NE(seq.Decided, 0) << l.level << " " << seed;
        }
    // Five levels of 100 seeds, with exactly one plan for each sequence.
    EXPECT_EQ(plans, 500);
    // Equality also shows that no other chance came up; the 0 for nothing left is not reached in
    // these runs.
    EXPECT_EQ(chances, (std::set<int32_t>{30, 35, 40, 50, 70}));
}

TEST_F(QuelboMulti, InTheTwoPlayerGameTheSecondPadPlaysItsTurnAndTheTurnPasses) {
    app->TwoPlayer = 1;
    CQuestionSeqTatou seq(1);
    Start(seq, 3, 7);
    EXPECT_FALSE(seq.IsCpuTurn());
    seq.Cursor = FirstCandidate(seq, true, 0);
    Frame(seq, Confirm(), 0);  // the first pad is not on turn
    EXPECT_EQ(seq.PickCount, 0);
    Frame(seq);
    Frame(seq, 0, Confirm());
    Frame(seq);
    EXPECT_EQ(seq.PickCount, 1);
    Frame(seq, 0, 0x8u);
    ASSERT_TRUE(RunUntil(seq, [&] { return seq.Turn == 0 && seq.Steps.current == &CQuestionSeqTatou::StepPicking; }));
    EXPECT_EQ(seq.RightLeft, 2);
    // Starts at 1 because the right candidate with skip 0 was found by the other contestant, and
    // FirstCandidate still counts it.
    for (int32_t k = 1; k < 3; ++k) {
        seq.Cursor = FirstCandidate(seq, true, k);
        Frame(seq, Confirm(), 0);
        Frame(seq);
    }
    Frame(seq, 0x8u, 0);
    ASSERT_TRUE(RunToEnd(seq));
    EXPECT_EQ(seq.Outcome, 0);  // the last right candidate found takes the question
    EXPECT_EQ(Score(0), 10);
    EXPECT_EQ(Score(1), 0);
}

class QuelboMultiScreen : public quelbo_test::QuelboKinds {
protected:
    void SetUp() override {
        QuelboKinds::SetUp();
        screen = std::make_unique<CTatou2D>();
        ASSERT_TRUE(Load(*screen));
    }
    // The screen goes before the base tears down the app and the library state it was loaded
    // under.
    void TearDown() override {
        screen.reset();
        QuelboKinds::TearDown();
    }
    std::unique_ptr<CTatou2D> screen;
};

// From 5 to 3 there are two flips, 5 to 4 and 4 to 3, and the cue sounds once for each. Steps and
// layout frames are advanced together, up to 1000 times, so a count that never ends fails the
// check after the loop instead of hanging.
TEST_F(QuelboMultiScreen, ACountDownFlipsOneDigitAtATimeAndStopsOnTheTarget) {
    screen->SetCounter(5);
    screen->EnterCounter();
    screen->CountDown(5, 3);
    EXPECT_TRUE(screen->IsCounting());
    for (int i = 0; i < 1000 && screen->IsCounting(); ++i) {
        screen->UpdateSteps();
        zelk_test::CseProjects::Frames(1);
    }
    EXPECT_FALSE(screen->IsCounting());
    EXPECT_EQ(screen->Count, 3);
    EXPECT_EQ(sound.Count(QuelboCue(609, 17)), 2u);
    EXPECT_EQ(quelbo_test::AnimOf(screen->FrontDigit()), 0);  // the last digit plays 0, then 2
    EXPECT_EQ(quelbo_test::QueuedOf(screen->FrontDigit()), 2);
}

// With OverNine set, CountDown starts no count whatever its two numbers are; the front digit only
// plays animation 23.
TEST_F(QuelboMultiScreen, ACounterAboveNineOnlyPlaysItsPicture) {
    screen->EnterCounter();
    screen->SetCounter(10000);
    EXPECT_EQ(screen->OverNine, 1);
    screen->CountDown(7, 4);
    EXPECT_FALSE(screen->IsCounting());
    EXPECT_EQ(quelbo_test::AnimOf(screen->FrontDigit()), 23);
}

TEST_F(QuelboMultiScreen, ADigitSetWhileTheCounterIsHiddenIsOnlyStampedAndEnteringShowsIt) {
    struct Case {
        int32_t value, picture;
    };
    for (const Case& c : {Case{4, 7}, Case{10000, 22}}) {
        // Builds the fixture anew so that the counter is hidden again for this case. The last
        // SetUp is matched by the TearDown the framework calls itself.
        QuelboMultiScreen::TearDown();
        QuelboMultiScreen::SetUp();
        CSEObj* front = screen->FrontDigit();
        const int32_t playing = quelbo_test::AnimOf(front);
        screen->SetCounter(c.value);
        // The thousands of the stamp name the picture, so 7000 to 7999 all give 7. The playing
        // animation must stay as it was until EnterCounter.
        EXPECT_EQ(int(quelbo_test::StampOf(front)) / 1000, c.picture) << c.value;
        EXPECT_EQ(quelbo_test::AnimOf(front), playing) << c.value;
        EXPECT_FALSE(quelbo_test::ShownNow(front)) << c.value;
        screen->EnterCounter();
        EXPECT_TRUE(quelbo_test::ShownNow(front)) << c.value;
        EXPECT_EQ(quelbo_test::AnimOf(front), 0) << c.value;
        EXPECT_EQ(quelbo_test::QueuedOf(front), 2) << c.value;
    }
}

// The finger belongs to the root screen and not to this one, so LeaveAll has to hide it along with
// the screen's own slots, panel, counter and turn text.
TEST_F(QuelboMultiScreen, ThePanelBringsTheFingerAndLeavingTakesEverythingAway) {
    FingerPointer* finger = g_pQuelbo2D->Finger;
    screen->SetAnswerCount(10);
    screen->EnterAnswers();
    for (int32_t i = 0; i < 10; ++i) EXPECT_EQ(screen->Slots[i].Shown, 1) << i;
    screen->EnterPanel();
    EXPECT_EQ(finger->Shown, 1);
    EXPECT_EQ(screen->Decide.Shown, 1);
    screen->EnterCounter();
    screen->ShowOpponentTurn(true);
    screen->LeaveAll();
    EXPECT_EQ(finger->Shown, 0);
    for (int32_t i = 0; i < 10; ++i) EXPECT_EQ(screen->Slots[i].Shown, 0) << i;
    EXPECT_EQ(screen->PanelShown, 0);
    EXPECT_EQ(screen->CounterShown, 0);
    EXPECT_EQ(screen->OpponentTurnShown, 0);
    EXPECT_EQ(quelbo_test::AnimOf(screen->Obj(0)), 1);
    EXPECT_EQ(quelbo_test::AnimOf(screen->Obj(5)), 1);
}

// States 0 and 4 become 1, while 1, 2 and 3 stay as they are.
TEST_F(QuelboMultiScreen, SelectingTakesOpenAndLockedSlotsOnly) {
    struct Case {
        int32_t from, to;
    };
    for (const Case& c : {Case{0, 1}, Case{4, 1}, Case{2, 2}, Case{3, 3}, Case{1, 1}}) {
        screen->Slots[0].State = c.from;
        screen->SelectSlot(0);
        EXPECT_EQ(screen->Slots[0].State, c.to) << c.from;
    }
}

class QuelboTurnText : public quelbo_test::QuelboKinds {};

// The object shown is the contestant's index, plus 2 in the two-player game. A cue of 0 in a case
// stands for silence.
TEST_F(QuelboTurnText, TheTurnTextSpeaksOnlyInTheOnePlayerGame) {
    struct Case {
        uint8_t twoPlayer;
        int32_t contestant, object;
        uint32_t cue;
    };
    for (const Case& c : {Case{0, 0, 0, QuelboCue(862, 17)}, Case{0, 1, 1, QuelboCue(862, 18)}, Case{1, 0, 2, 0},
                          Case{1, 1, 3, 0}}) {
        app->TwoPlayer = c.twoPlayer;
        CTextIndication2D text;
        ASSERT_TRUE(Load(text));
        // The whole cue list is compared below, so it starts empty; this also proves that the
        // early HideTurn makes no sound.
        sound.cues.clear();
        text.HideTurn();  // nothing shown: nothing happens
        text.ShowTurn(c.contestant);
        EXPECT_EQ(text.ShownObject, text.Layout->GetObj(c.object));
        EXPECT_EQ(sound.cues, c.cue != 0 ? std::vector<uint32_t>{c.cue} : std::vector<uint32_t>{});
        EXPECT_EQ(quelbo_test::QueuedOf(text.ShownObject), 2);
        text.HideTurn();
        EXPECT_EQ(text.ShownObject, nullptr);
    }
}

}  // namespace
