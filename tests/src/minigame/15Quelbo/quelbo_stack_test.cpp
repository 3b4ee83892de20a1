/*
 * Plays the stack question end to end against a simulated opponent, and checks the stack screen by
 * itself. QuelboStack loads a sequence, hands it the fixture's question and runs frames until
 * StepSelect; from there a test selects candidates, decides with input 0x8 and lets the sequence
 * pass through the opponent's bid, the judgement and the leave until Finished is set.
 * QuelboStackScreen leaves the sequence out and lists right and wrong rows directly, so reveals,
 * gauges and verdicts can be checked row by row.
 */
#include <gtest/gtest.h>

#include "src/minigame/15Quelbo/quelbo_score.h"
#include "src/minigame/15Quelbo/quelbo_seq_tatou_stack.h"
#include "src/minigame/15Quelbo/quelbo_sound.h"
#include "src/minigame/15Quelbo/quelbo_tatou_stack_2d.h"
#include "tests/src/minigame/15Quelbo/quelbo_multi_fixture.h"

namespace {

using namespace mng_quelbo;

class QuelboStack : public quelbo_test::QuelboKinds {
protected:
    // Load, SetQuestion, Begin and the wait for StepSelect must come in this order, as Select
    // works on a sequence that is already taking selections. The helper returns void because
    // ASSERT_* needs that; a failed one leaves Start alone, not the calling test.
    void Start(CQuestionSeqTatouStack& seq, int32_t right, int32_t wrong) {
        ASSERT_TRUE(Load(seq));
        quelbo_test::BuildQuestion(question, right, wrong);
        seq.SetQuestion(nullptr, &question);
        seq.Begin();
        ASSERT_TRUE(RunUntil(seq, [&] { return seq.Steps.current == &CQuestionSeqTatouStack::StepSelect; }));
    }
    // Puts the cursor straight on the candidate, so no direction input is needed, and confirms.
    // Confirming is a toggle: the same call on a selected candidate takes it back. The second
    // frame passes no input, which separates this press from the next.
    void Select(CQuestionSeqTatouStack& seq, int32_t candidate) {
        seq.Cursor = candidate;
        Frame(seq, Confirm());
        Frame(seq);
    }
    bool RunToEnd(CQuestionSeqTatouStack& seq) {
        return RunUntil(seq, [&] { return seq.Finished != 0; }, 30000);
    }
    // The sequence is given this object's address, so it lives in the fixture, which outlasts the
    // sequences declared inside the tests.
    CQuizQuestion question;
};

TEST_F(QuelboStack, SelectingEveryRightCandidateEarnsTheBonusAndTheQuestion) {
    CQuestionSeqTatouStack seq;
    Start(seq, 5, 5);
    ASSERT_EQ(seq.RightCount, 5);  // the draw asks for up to seven, the question holds five
    // IsRight finds where the draw placed the right candidates, so the test does not depend on
    // their order.
    for (int32_t k = 0; k < kStackCandidates; ++k)
        if (seq.IsRight(k)) Select(seq, k);
    EXPECT_EQ(seq.SelCount[0], 5);
    Frame(seq, 0x8u);
    EXPECT_EQ(seq.Decided, 1);
    ASSERT_TRUE(RunToEnd(seq));
    EXPECT_EQ(seq.Revealed[0], 5);
    // A perfect opponent would make this a tie with Outcome 2 and no question points, so the
    // checks below hold only past this guard.
    ASSERT_NE(seq.AllRightCount(1), seq.RightCount) << "the opponent made a perfect selection with this seed";
    EXPECT_EQ(seq.Outcome, 0);
    // 15 is the bonus of 5 for a perfect selection, which is paid even in a tie, plus 10 for
    // winning the question.
    EXPECT_EQ(Score(0), 15);
    const uint8_t* stats = app->Players[0]->Record.stats;
    EXPECT_EQ(CountViewCounter(stats, 0), 5);  // selections
    EXPECT_EQ(CountViewCounter(stats, 1), 5);  // all right
    EXPECT_EQ(CountViewCounter(stats, 2), 5);  // the whole stack stood
    EXPECT_EQ(stats[6], 1);
}

// One sequence for the round: the second question starts from empty stacks with the gauges at the bottom,
// and the rows the first one stacked no longer stand above the new cards.
TEST_F(QuelboStack, TheSecondQuestionOfTheRoundStartsFromEmptyStacks) {
    CQuestionSeqTatouStack seq;
    ASSERT_TRUE(Load(seq));
    quelbo_test::BuildQuestion(question, 5, 5);
    seq.SetQuestion(nullptr, &question);
    seq.Begin();
    ASSERT_TRUE(RunUntil(seq, [&] { return seq.Steps.current == &CQuestionSeqTatouStack::StepSelect; }));
    // Read before a row is revealed, so these are the bottom positions the second question must
    // return to.
    const float gaugeY[2] = {seq.Screen->Results[0]->Gauge->m_y, seq.Screen->Results[1]->Gauge->m_y};
    for (int32_t k = 0; k < kStackCandidates; ++k)
        if (seq.IsRight(k)) Select(seq, k);
    Frame(seq, 0x8u);
    ASSERT_TRUE(RunToEnd(seq));
    ASSERT_EQ(seq.Revealed[0], 5);

    // The loaded sequence is used again without a second Load: Clear, then the new question, then
    // Begin.
    seq.Clear();
    // Two right candidates after five: rows 2 to 4 of the first stack would stand above the new
    // one if they were left over.
    quelbo_test::BuildQuestion(question, 2, 8);
    seq.SetQuestion(nullptr, &question);
    seq.Begin();
    ASSERT_TRUE(RunUntil(seq, [&] { return seq.Steps.current == &CQuestionSeqTatouStack::StepSelect; }));
    for (int32_t side = 0; side < 2; ++side) {
        EXPECT_FLOAT_EQ(seq.Screen->Results[side]->Gauge->m_y, gaugeY[side]) << side;
        for (const CTatouStack2DAnswer* card : seq.Screen->Cards[side])
            if (card != nullptr) {
                EXPECT_EQ(card->Revealed, 0) << side;
            }
    }
    for (int32_t k = 0; k < kStackCandidates; ++k)
        if (seq.IsRight(k)) Select(seq, k);
    Frame(seq, 0x8u);
    ASSERT_TRUE(RunToEnd(seq));
    EXPECT_EQ(seq.Revealed[0], 2);
    EXPECT_EQ(seq.Screen->Results[0]->Level, 2);
}

TEST_F(QuelboStack, AnEmptySelectionWhenTheTimeRunsOutCountsNothing) {
    CQuestionSeqTatouStack seq;
    Start(seq, 6, 4);
    Frame(seq, 0x8u);  // deciding with nothing selected is refused
    EXPECT_EQ(seq.Decided, 0);
    // The refused decision is answered by this cue, once.
    EXPECT_EQ(sound.Count(QuelboCue(858, 44)), 1u);
    // Without further input the sequence still has to reach its end by itself.
    ASSERT_TRUE(RunToEnd(seq));
    EXPECT_EQ(seq.SelCount[0], 0);
    EXPECT_EQ(seq.AllRightCount(0), 0);
    EXPECT_EQ(seq.Revealed[0], 0);
    EXPECT_EQ(Score(0), 0);
}

TEST_F(QuelboStack, AllTenCandidatesStackAndTheStackStopsAtItsFirstWrongRow) {
    CQuestionSeqTatouStack seq;
    Start(seq, 5, 5);
    for (int32_t k = 0; k < kStackCandidates; ++k) Select(seq, k);
    Select(seq, 3);  // a second press takes one back
    EXPECT_EQ(seq.SelCount[0], 9);
    Select(seq, 3);
    EXPECT_EQ(seq.SelCount[0], 10);
    Frame(seq, 0x8u);
    ASSERT_TRUE(RunToEnd(seq));
    // AllRightCount drops to 0 as soon as the selection holds a wrong candidate, even though the
    // five right ones are in it too.
    EXPECT_EQ(seq.AllRightCount(0), 0);
    EXPECT_EQ(seq.Revealed[0], 5);  // five right rows stood, the sixth was wrong
    for (int32_t row = 0; row < 5; ++row) EXPECT_EQ(seq.StackRow(0, row), 1) << row;
    EXPECT_EQ(seq.StackRow(0, 5), 0);
    // Ten rows fill 0 to 9, so row 10 lies past the stack and reads 0, the same as a wrong row.
    EXPECT_EQ(seq.StackRow(0, 10), 0);
    // Counts the selection as it stood at the decision, wrong candidates included: twelve presses
    // were made, ten candidates remained.
    EXPECT_EQ(CountViewCounter(app->Players[0]->Record.stats, 0), 10);
}

TEST_F(QuelboStack, EqualSelectionsGiveNobodyTheQuestionButAPerfectOneStillEarnsItsBonus) {
    struct Case {
        const char* what;
        bool perfect;     // the player selects every right candidate, else one wrong one
        bool strong;      // the opponent's genres: strong (with a lead against it) or weak
        int16_t bonus;
        int32_t picture;  // the score's picture as the verdict leaves
    };
    const Case cases[] = {
        {"both perfect", true, true, 5, 16},
        {"both nothing", false, false, 0, 17},
    };
    for (const Case& c : cases) {
        // The masks have either all bits or none set, so the opponent's strength does not depend
        // on the question's genre.
        app->StrongGenres = c.strong ? ~0u : 0u;
        app->WeakGenres = c.strong ? 0u : ~0u;
        const int16_t lead = c.strong ? 15 : 0;  // the opponent plays at its strongest behind
        bool played = false;
        for (uint32_t seed = 1; seed <= 150 && !played; ++seed) {
            // Seeding before the sequence is built makes an attempt repeatable. The scores are set
            // again as well, because the tie that ended the previous case may have paid bonuses.
            random.Seed(seed);
            app->Players[0]->Record.score = lead;
            app->Players[1]->Record.score = 0;
            CQuestionSeqTatouStack seq;
            Start(seq, 5, 5);
            for (int32_t k = 0; k < kStackCandidates; ++k)
                if (seq.IsRight(k) == c.perfect) {
                    // In the perfect case this runs for the five right candidates; otherwise it
                    // takes the first wrong one and stops, which leaves AllRightCount(0) at 0.
                    Select(seq, k);
                    if (!c.perfect) break;
                }
            Frame(seq, 0x8u);
            // The opponent's selection is the sequence's own: some seed makes it equal to the player's.
            ASSERT_TRUE(RunUntil(seq, [&] { return seq.Steps.current == &CQuestionSeqTatouStack::StepOpponentBid; }));
            // Both selections are known at this step. Unequal counts are no tie, so the attempt is
            // dropped and the next seed tried.
            if (seq.AllRightCount(1) != seq.AllRightCount(0)) continue;
            played = true;
            ASSERT_TRUE(RunUntil(seq, [&] { return seq.Steps.current == &CQuestionSeqTatouStack::StepJudge; }));
            // Outcome 2 is the tie. With both perfect the scores become 15 + 5 = 20 and 0 + 5 = 5;
            // with nothing right they stay at 0.
            EXPECT_EQ(seq.Outcome, 2) << c.what;
            EXPECT_EQ(Score(0), lead + c.bonus) << c.what;
            EXPECT_EQ(Score(1), c.bonus) << c.what;
            // Without the layouts' pass the verdict's leaving is what the scores show last.
            for (int i = 0; i < 1000 && seq.Steps.current != &CQuestionSeqTatouStack::StepLeave; ++i) seq.Update();
            for (int32_t side = 0; side < 2; ++side) {
                const CSEObj* score = seq.Screen->Results[side]->Score;
                EXPECT_EQ(quelbo_test::AnimOf(score), 1) << c.what;
                // The stamp packs picture and count into one number: picture 16 with five right
                // candidates gives 16005.
                EXPECT_EQ(int(quelbo_test::StampOf(score)), c.picture * 1000 + seq.RightCount) << c.what;
            }
            ASSERT_TRUE(RunToEnd(seq));
            EXPECT_EQ(Score(0), lead + c.bonus) << c.what;  // nobody takes the question's points
        }
        // Without this, a case for which none of the 150 seeds gave a tie would pass with nothing
        // checked.
        EXPECT_TRUE(played) << c.what;
    }
}

TEST_F(QuelboStack, TheOpponentsPartialSelectionIsAlwaysShortOfThePerfectOne) {
    CQuestionSeqTatouStack seq;
    ASSERT_TRUE(Load(seq));
    quelbo_test::BuildQuestion(question, 7, 3);
    seq.SetQuestion(nullptr, &question);
    // The chance in 100 of a perfect selection, by level.
    constexpr int32_t kPerfect[5] = {0, 0, 1, 5, 10};
    int32_t perfectSeen = 0;
    for (int32_t level = 0; level <= 4; ++level)
        for (int i = 0; i < 200; ++i) {
            // The first draw decides whether this selection is the perfect one.
            CMtRandom probe = random;
            // The copy yields the value SelectForCpu will draw next while `random` itself stays
            // where it was. At level 3 the remainders 0 to 4 mean a perfect selection; at levels 0
            // and 1 no remainder is below 0.
            const bool perfect = int32_t(probe.Next() % 100u) < kPerfect[level];
            seq.SelectForCpu(level);
            int32_t flags = 0;
            for (uint8_t f : seq.Selected[1]) flags += f;
            // The same sequence is selected for again and again without a Clear, so flags left
            // from the previous call would make this sum differ from the count.
            EXPECT_EQ(flags, seq.SelCount[1]);
            const int32_t a = seq.AllRightCount(1);
            if (perfect) {
                EXPECT_EQ(a, seq.RightCount) << level;
                EXPECT_EQ(seq.SelCount[1], seq.RightCount) << level;
                ++perfectSeen;
            } else {
                EXPECT_LT(a, seq.RightCount) << level;
            }
        }
    // Proves the perfect branch was taken. About 200 x (1 + 5 + 10) / 100 = 32 of the 1000
    // selections are expected to be perfect.
    EXPECT_GT(perfectSeen, 0);
}

TEST_F(QuelboStack, AQuestionWithoutRightCandidatesGivesTheOpponentNothingToSelect) {
    CQuestionSeqTatouStack seq;
    ASSERT_TRUE(Load(seq));
    quelbo_test::BuildQuestion(question, 0, 10);
    seq.SetQuestion(nullptr, &question);
    EXPECT_EQ(seq.RightCount, 0);
    for (int32_t level = 0; level <= 4; ++level) {
        seq.SelectForCpu(level);
        // Ten wrong candidates are on offer, yet the opponent takes none of them at any level.
        EXPECT_EQ(seq.SelCount[1], 0) << level;
    }
}

class QuelboStackScreen : public quelbo_test::QuelboKinds {
protected:
    void SetUp() override {
        QuelboKinds::SetUp();
        screen = std::make_unique<CTatouStack2D>();
        ASSERT_TRUE(Load(*screen));
    }
    // Mirrors SetUp: the screen is destroyed while the base fixture is still up. One test below
    // calls the pair itself to get a new screen.
    void TearDown() override {
        screen.reset();
        QuelboKinds::TearDown();
    }
    // Lists a side's cards: rows below `wrongFrom` right, the others wrong.
    void List(int32_t side, int32_t count, int32_t wrongFrom) {
        // With wrongFrom equal to count the whole stack is right, with 0 it is all wrong; List(1,
        // 5, 1) makes row 0 right and rows 1 to 4 wrong. The cards and the count are set before
        // the stack is moved in.
        for (int32_t r = 0; r < count; ++r) screen->SetCard(side, r, "A", r < wrongFrom ? 1 : 0);
        screen->SetBidCount(side, count);
        screen->StackCardsIn(side);
    }
    // The step machines and the animations advance together, since a step can wait for an
    // animation to finish.
    void Run(int frames) {
        for (int i = 0; i < frames; ++i) {
            screen->UpdateSteps();
            zelk_test::CseProjects::Frames(1);
        }
    }
    std::unique_ptr<CTatouStack2D> screen;
};

TEST_F(QuelboStackScreen, RowsPastAStackOrAfterAWrongRowAreNotRevealed) {
    List(0, 3, 3);
    List(1, 5, 1);
    for (int32_t row = 0; row < 5; ++row) screen->RevealRow(row);
    for (int32_t r = 0; r < 3; ++r) EXPECT_EQ(screen->Cards[0][r]->Revealed, 1) << r;
    EXPECT_EQ(screen->Results[0]->Level, 3);
    EXPECT_EQ(screen->Cards[1][0]->Revealed, 1);
    EXPECT_EQ(screen->Cards[1][1]->Revealed, 1);  // the wrong row shows, nothing above it
    EXPECT_EQ(screen->Cards[1][2]->Revealed, 0);
    // StopRow keeps the index of the wrong row that ended the side. Row 0 was right, yet the level
    // is back at 0.
    EXPECT_EQ(screen->StopRow[1], 1);
    EXPECT_EQ(screen->Results[1]->Level, 0);
}

TEST_F(QuelboStackScreen, AWrongFirstRowCollapsesTheStackOnceItsOverlayHasPlayed) {
    List(0, 3, 0);
    screen->RevealRow(0);
    EXPECT_EQ(screen->Results[0]->Level, 0);
    EXPECT_FALSE(screen->SideMachines[0].IsIdle());
    const float y = screen->Cards[0][2]->Card->m_y;
    Run(1000);
    EXPECT_TRUE(screen->SideMachines[0].IsIdle());
    // Screen y grows downwards, so a larger value is lower. Row 2 was not revealed itself but
    // falls with the stack.
    EXPECT_GT(screen->Cards[0][2]->Card->m_y, y);  // it fell
    EXPECT_EQ(quelbo_test::AnimOf(screen->Cards[0][2]->Card), 1);
}

TEST_F(QuelboStackScreen, TheNextQuestionStartsFromEmptyStacksAndGaugesAtTheBottom) {
    const float gaugeY = screen->Results[0]->Gauge->m_y;
    List(0, 5, 5);
    for (int32_t row = 0; row < 5; ++row) screen->RevealRow(row);
    // Five right rows raise the gauge by four steps of 32, that is by 128.
    EXPECT_FLOAT_EQ(screen->Results[0]->Gauge->m_y, gaugeY - 4 * 32.0f);
    screen->ResetCards();
    screen->PlaceResults();
    EXPECT_FLOAT_EQ(screen->Results[0]->Gauge->m_y, gaugeY);
    // Two right cards now; the rows the last question stacked above them no longer count as wrong.
    List(0, 2, 2);
    for (int32_t row = 0; row < 3; ++row) screen->RevealRow(row);
    screen->ShowVerdict(2, 0, 5, 3);
    // Dividing by 1000 drops the count from the stamp and leaves the picture.
    EXPECT_EQ(int(quelbo_test::StampOf(screen->Results[0]->Score)) / 1000, 16);
}

TEST_F(QuelboStackScreen, TheVerdictNamesTheLargerCountAndOnlyACleanStackScoresClean) {
    struct Case {
        int32_t a, b, verdict;
        bool mark0, mark1;
    };
    for (const Case& c : {Case{3, 1, 1, true, false}, Case{0, 2, 0, false, true}, Case{2, 2, 2, false, false}}) {
        // Rebuilds the whole fixture so that a case does not inherit cards, marks or gauges. The
        // last SetUp is matched by the framework's own TearDown.
        QuelboStackScreen::TearDown();
        QuelboStackScreen::SetUp();
        List(0, c.a, c.a);
        List(1, c.b, c.b);
        screen->ShowVerdict(c.a, c.b, 5, 5);
        // The screen's numbering differs from the sequence's Outcome: 1 when side 0 is ahead, 0
        // when side 1 is, 2 for a tie, whereas Outcome is 0 when the player wins.
        EXPECT_EQ(screen->Verdict, c.verdict);
        EXPECT_EQ(quelbo_test::ShownNow(screen->Results[0]->WinMark), c.mark0) << c.a << ":" << c.b;
        EXPECT_EQ(quelbo_test::ShownNow(screen->Results[1]->WinMark), c.mark1) << c.a << ":" << c.b;
        // A side with no right card is never clean: its score takes the other picture.
        EXPECT_EQ(int(quelbo_test::StampOf(screen->Results[0]->Score)) / 1000, c.a > 0 ? 16 : 17);
        Run(10);
        // The result's move is still running after ten frames and ends with the eleventh.
        EXPECT_FALSE(screen->Results[0]->MoveMachine.IsIdle());
        Run(1);
        EXPECT_TRUE(screen->Results[0]->MoveMachine.IsIdle());
        EXPECT_FLOAT_EQ(screen->Results[0]->Gauge->m_y, screen->Results[0]->WinMark->m_y - 13.0f);
    }
}

}  // namespace
