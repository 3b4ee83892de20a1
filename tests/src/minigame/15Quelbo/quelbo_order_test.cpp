#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <iterator>
#include <set>
#include <string>

#include "src/cse/font.h"
#include "src/minigame/15Quelbo/quelbo_app.h"
#include "src/minigame/15Quelbo/quelbo_camera.h"
#include "src/minigame/15Quelbo/quelbo_score.h"
#include "src/minigame/15Quelbo/quelbo_junban_infla_2d.h"
#include "src/minigame/15Quelbo/quelbo_seq_junban_infla.h"
#include "src/minigame/15Quelbo/quelbo_sound.h"
#include "src/sixaxis_slot.h"
#include "tests/src/minigame/15Quelbo/quelbo_multi_fixture.h"

namespace {

using namespace mng_quelbo;

class QuelboOrder : public quelbo_test::QuelboKinds {
protected:
    void Set(CQuestionSeqJunbanInfla& seq) {
        ASSERT_TRUE(Load(seq));
        quelbo_test::BuildQuestion(question, 7, 0);
        seq.SetQuestion(nullptr, &question);
    }
    void Start(CQuestionSeqJunbanInfla& seq) {
        Set(seq);
        seq.Begin();
        ASSERT_TRUE(RunUntil(seq, [&] { return seq.Steps.current == &CQuestionSeqJunbanInfla::StepChoose; }));
    }
    CQuizQuestion question;
};

TEST_F(QuelboOrder, TheCursorMovesOverTheRoundsGapsOnly) {
    CQuestionSeqJunbanInfla seq;
    Start(seq);
    for (int i = 0; i < 3; ++i) {
        Frame(seq, kPadMenuDown);
        Frame(seq);
    }
    EXPECT_EQ(seq.Choice[0], 1);  // round 0 has two gaps
    for (int i = 0; i < 3; ++i) {
        Frame(seq, kPadMenuUp);
        Frame(seq);
    }
    EXPECT_EQ(seq.Choice[0], 0);
}

TEST_F(QuelboOrder, TheRightGapCountsTheTableCardsBelowTheNewOneAndCanBeTheLast) {
    std::set<int32_t> seen;
    for (uint32_t seed = 1; seed <= 40; ++seed) {
        random.Seed(seed);
        CQuestionSeqJunbanInfla seq;
        Set(seq);
        seq.Begin();
        Frame(seq);  // the round's first step places the free card and picks the card to place
        const int32_t c = seq.NextCard();
        ASSERT_GE(c, 1);
        int32_t below = 0;
        for (int32_t r = 1; r < c; ++r) below += seq.Cards[r].Placed;
        EXPECT_EQ(seq.Correct, below) << seed;
        EXPECT_LE(seq.Correct, seq.Round + 1);
        seen.insert(seq.Correct);
        // Cards hold the answers in their true order.
        for (int32_t r = 0; r < kJunbanCards; ++r) EXPECT_EQ(seq.Cards[r].Value, r);
    }
    EXPECT_EQ(seen, (std::set<int32_t>{0, 1}));
}

TEST_F(QuelboOrder, AWrongOpponentNeverLandsOnTheRightGapAndGivesUpByLevelOnlyWhenThePlayerAnswered) {
    CQuestionSeqJunbanInfla seq;
    Set(seq);
    const int32_t base[5] = {60, 50, 40, 20, 15}, perRound[5] = {10, 10, 10, 5, 5}, giveUp[5] = {20, 10, 5, 0, 0};
    int32_t wrongSeen = 0, giveUpSeen = 0;
    for (int32_t round = 0; round < kJunbanRounds; ++round)
        for (int32_t correct = 0; correct <= round + 1; ++correct)
            for (int32_t timedOut : {0, 1})
                for (int32_t level = 0; level <= 4; ++level)
                    for (int i = 0; i < 30; ++i) {
                        seq.Round = round;
                        seq.Correct = correct;
                        seq.TimedOut[0] = timedOut;
                        // The first draw decides whether the opponent is wrong this round.
                        CMtRandom probe = random;
                        const bool wrong = int32_t(probe.Next() % 100u) <= base[level] + perRound[level] * round;
                        // After an answer from the player, the second draw decides whether it gives up.
                        const bool givesUp =
                            timedOut == 0 && int32_t(probe.Next() % 100u) <= giveUp[level];
                        const int32_t choice = seq.CpuChoose(level);
                        EXPECT_EQ(choice == -1, givesUp) << level << " " << round;
                        giveUpSeen += givesUp ? 1 : 0;
                        EXPECT_GE(choice, timedOut != 0 ? 0 : -1);
                        EXPECT_LE(choice, round + 1);
                        if (wrong) {
                            EXPECT_NE(choice, correct);
                            ++wrongSeen;
                        } else if (choice != -1) {
                            EXPECT_EQ(choice, correct);
                        }
                    }
    EXPECT_GT(wrongSeen, 100);
    EXPECT_GT(giveUpSeen, 50);
}

TEST_F(QuelboOrder, TheCursorSpansEachRoundsGapsAndBothRightInTheFourthRoundTakeOnlyTheBonus) {
    // A strong opponent is seldom wrong: some draw lets both place every card right through four rounds.
    app->StrongGenres = ~0u;
    bool played = false;
    for (uint32_t seed = 1; seed <= 80 && !played; ++seed) {
        random.Seed(seed);
        for (CPlayerBase* p : app->Players) {
            p->Record.score = 0;
            std::fill(std::begin(p->Record.stats), std::end(p->Record.stats), uint8_t(0));
        }
        CQuestionSeqJunbanInfla seq;
        Start(seq);
        std::set<int32_t> rounds;
        bool bothRight = true;
        while (seq.Finished == 0) {
            const int32_t round = seq.Round;
            rounds.insert(round);
            // Pressing right past the last gap stops on it: round r offers r + 2 gaps.
            for (int32_t k = 0; k < round + 3; ++k) {
                Frame(seq, kPadMenuDown);
                Frame(seq);
            }
            ASSERT_EQ(seq.Choice[0], round + 1) << seed;
            while (seq.Choice[0] > seq.Correct) {
                Frame(seq, kPadMenuUp);
                Frame(seq);
            }
            Frame(seq, Confirm());
            ASSERT_TRUE(RunUntil(seq, [&] {
                return seq.Finished != 0 || seq.Steps.current == &CQuestionSeqJunbanInfla::StepRoundEnd;
            }, 20000));
            if (seq.Finished != 0) break;
            bothRight = seq.Choice[0] == seq.Correct && seq.Choice[1] == seq.Correct;
            ASSERT_TRUE(RunUntil(seq, [&] {
                return seq.Finished != 0 || seq.Steps.current == &CQuestionSeqJunbanInfla::StepChoose;
            }, 20000));
        }
        if (!bothRight || seq.Round != kJunbanRounds - 1) continue;
        played = true;
        EXPECT_EQ(rounds, (std::set<int32_t>{0, 1, 2, 3}));
        EXPECT_EQ(seq.Outcome, 2);
        EXPECT_EQ(Score(0), 5);  // the fourth round's bonus, and no question points
        EXPECT_EQ(Score(1), 5);
        EXPECT_EQ(TotalViewQuestions(app->Players[0]->Record.stats), 1);
        EXPECT_EQ(TotalViewCounter(app->Players[1]->Record.stats, 0), 4);
    }
    EXPECT_TRUE(played);
}

TEST_F(QuelboOrder, TheSideShotsShowBothViewsAndGlideEachContestantsOwnMoveInTenFrames) {
    struct Glide {
        int32_t move;
        SCamVec from, to;
    };
    for (int32_t rate : {60, 30}) {  // the glide counts frames, not seconds
        manager.m_framesPerSecond = rate;
        manager.m_framesPerSecondF = float(rate);
        delete g_pQuelboCamera;
        CQuelboCamera* camera = new CQuelboCamera;  // the match deletes the last one
        g_pQuelboCamera = camera;
        CQuestionSeqJunbanInfla seq;
        Start(seq);
        Frame(seq, Confirm());
        EXPECT_EQ(camera->TwoViews, 1) << rate;
        EXPECT_NE(manager.m_crossFadeFlags & 0x2u, 0u) << rate;
        EXPECT_EQ(manager.m_crossFadeBlend, 0.5f) << rate;
        EXPECT_EQ(manager.m_crossFadeAlpha, 255) << rate;
        auto check = [&](const Glide& g) {
            const SCameraMove& m = camera->Moves[g.move];
            EXPECT_FLOAT_EQ(m.Target.x, g.from.x) << rate << " move " << g.move;
            EXPECT_FLOAT_EQ(m.Target.z, g.from.z) << rate << " move " << g.move;
            for (int i = 0; i < 9; ++i) camera->Update();
            EXPECT_NE(m.Target.x, g.to.x) << rate << " move " << g.move;
            camera->Update();  // the tenth frame ends on the shot
            EXPECT_FLOAT_EQ(m.Target.x, g.to.x) << rate << " move " << g.move;
            EXPECT_FLOAT_EQ(m.Target.y, g.to.y) << rate << " move " << g.move;
            EXPECT_FLOAT_EQ(m.Target.z, g.to.z) << rate << " move " << g.move;
            EXPECT_EQ(camera->TwoViews, 1) << rate << " move " << g.move;
        };
        check({0, {-1.65f, 1.4f, 0.9f}, {-0.9f, 1.5f, 2.8f}});
        ASSERT_TRUE(RunUntil(seq, [&] { return seq.Steps.current == &CQuestionSeqJunbanInfla::StepShow; }));
        check({1, {1.65f, 1.4f, 0.9f}, {0.9f, 1.5f, 2.8f}});  // mirrored for the opponent
    }
}

TEST_F(QuelboOrder, AnswersOfEqualOrderStillFillEveryCardOnce) {
    CQuestionSeqJunbanInfla seq;
    ASSERT_TRUE(Load(seq));
    quelbo_test::BuildQuestion(question, 7, 0);
    for (int32_t i = 0; i < 7; ++i) question.Answers[i].Order = i < 4 ? 3 : 9;
    seq.SetQuestion(nullptr, &question);
    std::set<int32_t> answers;
    for (int32_t r = 0; r < kJunbanCards; ++r) {
        answers.insert(seq.Cards[r].AnswerIndex);
        EXPECT_EQ(seq.Cards[r].Rank, r);
        if (r > 0) {
            EXPECT_GE(seq.Cards[r].Value, seq.Cards[r - 1].Value) << r;
        }
    }
    EXPECT_EQ(answers.size(), size_t(kJunbanCards));
    EXPECT_EQ(seq.Cards[0].Placed + seq.Cards[6].Placed, 2);
}

TEST_F(QuelboOrder, TheCaptionIsTheAssociationAnswerCopiedBounded) {
    struct Case {
        const char* what;
        std::string association;
        std::string expected;
    };
    const std::string longText(300, 'C');
    const Case cases[] = {
        {"association answer", "CAPTION", "CAPTION"},
        {"none: the first answer", "", "R0"},
        {"cut at 259 bytes", longText, longText.substr(0, kCaptionBytes - 1)},
    };
    for (const Case& c : cases) {
        CQuestionSeqJunbanInfla seq;
        ASSERT_TRUE(Load(seq));
        quelbo_test::BuildQuestion(question, 7, 0);
        if (!c.association.empty()) {
            question.SetAnswerCount(8);
            for (int32_t i = 0; i < 7; ++i) {
                question.Answers[i].SetText(("R" + std::to_string(i)).c_str());
                question.Answers[i].Flags = kAnswerCorrect;
                question.Answers[i].Order = i;
            }
            question.Answers[7].SetText(c.association.c_str());
            question.Answers[7].Flags = uint32_t(kAssociationGroup) << 16;
        }
        seq.SetQuestion(nullptr, &question);
        EXPECT_EQ(std::string(seq.CaptionDrawer()->Caption), c.expected) << c.what;
    }
}

TEST_F(QuelboOrder, AQuestionPlaysToItsEndWhenThePlayerGivesNoAnswer) {
    CQuestionSeqJunbanInfla seq;
    Start(seq);
    ASSERT_TRUE(RunUntil(seq, [&] { return seq.Finished != 0; }, 20000));
    EXPECT_EQ(seq.TimedOut[0], 1);
    EXPECT_EQ(seq.Choice[0], -1);
    EXPECT_NE(seq.Choice[1], -1);  // the opponent never gives up on a player's timeout
    EXPECT_EQ(seq.Outcome, seq.Choice[1] == seq.Correct ? 1 : 2);
    EXPECT_EQ(Score(1), seq.Outcome == 1 ? 10 : 0);
}

TEST_F(QuelboOrder, TheCaptionIsDrawnBelowTheQuestionOnlyWhenItHasAText) {
    CFont font;
    CFont* saved = g_pFont;
    g_pFont = &font;
    for (const char* caption : {"CAPTION", ""}) {
        CQuestionDrawJunbanInfla drawer;
        quelbo_test::BuildQuestion(question, 7, 0);
        question.SetText("QUESTION");
        drawer.Bind(&question);
        drawer.SetCaption(caption);
        drawer.Start();
        drawer.Revealed = 10000.0f;
        const int32_t before = font.m_prints;
        drawer.Draw();
        const bool withCaption = caption[0] != '\0';
        ASSERT_EQ(font.m_prints - before, withCaption ? 2 : 1) << caption;
        EXPECT_STREQ(font.m_recent[before % 8].text, "QUESTION");
        if (withCaption) {
            EXPECT_STREQ(font.m_recent[(before + 1) % 8].text, "CAPTION");
            EXPECT_GT(font.m_recent[(before + 1) % 8].y, font.m_recent[before % 8].y);
        }
        EXPECT_EQ(font.m_gradient, 0);  // the colour set is off again
    }
    g_pFont = saved;
}

class QuelboOrderScreen : public quelbo_test::QuelboKinds {
protected:
    void SetUp() override {
        QuelboKinds::SetUp();
        screen = std::make_unique<CJunbanInfla2D>();
        ASSERT_TRUE(Load(*screen));
    }
    void TearDown() override {
        screen.reset();
        QuelboKinds::TearDown();
    }
    void ShowCards(int32_t n) {
        for (int32_t i = 0; i < n; ++i) {
            screen->SetCardText(i, "A");
            screen->ShowCard(i);
        }
        screen->LayoutCards(n);
        screen->LayoutGaps("B");
    }
    std::unique_ptr<CJunbanInfla2D> screen;
};

TEST_F(QuelboOrderScreen, TheJudgingLayoutPutsEachContestantsRowAfterItsCard) {
    ShowCards(4);
    screen->ShowChoices(0, 2);  // six rows
    const float card0 = screen->Cards[0]->EndY, card2 = screen->Cards[2]->EndY, card3 = screen->Cards[3]->EndY;
    EXPECT_FLOAT_EQ(screen->YouIcon->Object->m_y, card0 + 40.0f);
    EXPECT_FLOAT_EQ(screen->OpponentIcon->Object->m_y, card2 + 40.0f);  // the slot grew from 3 to 4
    EXPECT_FLOAT_EQ(card3, card2 + 80.0f);
    EXPECT_FLOAT_EQ(screen->Gaps[0]->EndY, card0 + 40.0f);
    EXPECT_EQ(screen->OpponentChoice->HideTextOnArrival, 0);
}

TEST_F(QuelboOrderScreen, TheSameGapSharesOneRowAndTheOpponentsTextGoesOnArrival) {
    ShowCards(3);
    screen->ShowChoices(1, 1);
    const float card1 = screen->Cards[1]->EndY, card2 = screen->Cards[2]->EndY;
    EXPECT_FLOAT_EQ(screen->YouIcon->Object->m_y, card1 + 40.0f);
    EXPECT_FLOAT_EQ(screen->OpponentIcon->Object->m_y, card1 + 40.0f);
    EXPECT_FLOAT_EQ(card2, card1 + 80.0f);
    EXPECT_EQ(screen->OpponentChoice->HideTextOnArrival, 1);
    // A glide of ten frames sets eleven positions, the last on the target, then arrives.
    for (int i = 0; i < 11; ++i) screen->OpponentChoice->Machine.Run();
    EXPECT_FLOAT_EQ(screen->OpponentChoice->Object->m_y, screen->OpponentChoice->EndY);
    EXPECT_EQ(screen->OpponentChoice->TextHidden, 0);
    screen->OpponentChoice->Machine.Run();
    EXPECT_EQ(screen->OpponentChoice->TextHidden, 1);
}

TEST_F(QuelboOrderScreen, NoAnswerFromThePlayerLeavesTheGapButtonsWhereTheyAre) {
    ShowCards(3);
    screen->ShowChoices(-1, 1);
    for (int32_t g = 0; g < 2; ++g) EXPECT_TRUE(screen->Gaps[g]->Machine.IsIdle()) << g;
    EXPECT_FLOAT_EQ(screen->OpponentIcon->Object->m_y, screen->Cards[1]->EndY + 40.0f);
}

TEST_F(QuelboOrderScreen, ThreeCardsAreDealtOneByOneAndMoreAllAtOnce) {
    ShowCards(5);
    screen->DealCards();
    EXPECT_EQ(screen->Dealt, 5);
    screen->ClearCards();
    ShowCards(3);
    screen->DealCards();
    EXPECT_EQ(screen->Dealt, 0);
    for (int i = 0; i < 40; ++i) screen->Update();
    EXPECT_EQ(screen->Dealt, 3);
}

}  // namespace
