/*
 * Plays the seven-card ordering question through its step machine with simulated pad input, then
 * checks the question's 2D screen without any sequence. The first fixture loads a sequence, gives
 * it a question and runs frames until a wanted step is current; the tests then read the sequence,
 * camera, font and scores. The second fixture calls the screen's layout methods directly. Random
 * draws come from the fixture's generator, so tests that need a certain course reseed it or copy
 * it. Tests that swap the global font put the old one back at the end, because the replacement is
 * a local object.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <iterator>
#include <set>
#include <string>
#include <cmath>
#include <vector>

#include "src/cse/font.h"
#include "src/minigame/15Quelbo/quelbo_app.h"
#include "src/minigame/15Quelbo/quelbo_camera.h"
#include "src/minigame/15Quelbo/quelbo_score.h"
#include "src/minigame/15Quelbo/quelbo_junban_infla_2d.h"
#include "src/minigame/15Quelbo/quelbo_seq_junban_infla.h"
#include "src/minigame/15Quelbo/quelbo_sound.h"
#include "src/sixaxis_slot.h"
#include "tests/src/minigame/15Quelbo/quelbo_multi_fixture.h"
#include "tests/support/drawn_quads.h"

namespace {

using namespace mng_quelbo;

// Drives a whole sequence. Set must run before Begin, and Start does both.
class QuelboOrder : public quelbo_test::QuelboKinds {
protected:
    // Stops short of Begin, so that a test can call Begin itself or write the round's fields by
    // hand. A failed ASSERT leaves this helper, not the test that called it.
    void Set(CQuestionSeqJunbanInfla& seq) {
        ASSERT_TRUE(Load(seq));
        quelbo_test::BuildQuestion(question, 7, 0);
        seq.SetQuestion(nullptr, &question);
    }
    // Returns with the choosing step current, the point from which the tests move the cursor and
    // confirm.
    void Start(CQuestionSeqJunbanInfla& seq) {
        Set(seq);
        seq.Begin();
        ASSERT_TRUE(RunUntil(seq, [&] { return seq.Steps.current == &CQuestionSeqJunbanInfla::StepChoose; }));
    }
    // The sequence receives this by address. As a fixture member it outlives the sequences, which
    // are locals of the test bodies.
    CQuizQuestion question;
};

// With two gaps, the first of three presses moves the cursor from 0 to 1 and the other two must
// leave it there, with no wrap to 0. A frame without the button separates the presses.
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

// Recounts the right gap from the Placed flags. With cards 0, 3 and 6 on the table, card 5 has one
// counted card below it and belongs in gap 1, while card 2 has none and belongs in gap 0.
TEST_F(QuelboOrder, TheRightGapCountsTheTableCardsBelowTheNewOneAndCanBeTheLast) {
    std::set<int32_t> seen;
    for (uint32_t seed = 1; seed <= 40; ++seed) {
        // The seed is set before Set and Begin, so whatever either of them draws depends on this
        // seed alone.
        random.Seed(seed);
        CQuestionSeqJunbanInfla seq;
        Set(seq);
        seq.Begin();
        Frame(seq);  // the round's first step places the free card and picks the card to place
        const int32_t c = seq.NextCard();
        // Card 0 lies on the table from the start, so the card to place has at least rank 1.
        ASSERT_GE(c, 1);
        int32_t below = 0;
        // The count starts at rank 1 because card 0 stands before the first gap. Counting it would
        // move each result one gap too far.
        for (int32_t r = 1; r < c; ++r) below += seq.Cards[r].Placed;
        EXPECT_EQ(seq.Correct, below) << seed;
        EXPECT_LE(seq.Correct, seq.Round + 1);
        seen.insert(seq.Correct);
        // Cards hold the answers in their true order.
        for (int32_t r = 0; r < kJunbanCards; ++r) EXPECT_EQ(seq.Cards[r].Value, r);
    }
    // Across the forty seeds both gaps of round 0 must turn up, so a choice stuck on one gap fails
    // here.
    EXPECT_EQ(seen, (std::set<int32_t>{0, 1}));
}

// Predicts each call of CpuChoose from a copy of the generator, then compares the choice with the
// prediction. This ties the test to the order of the draws: first wrong or right, then giving up.
TEST_F(QuelboOrder, AWrongOpponentNeverLandsOnTheRightGapAndGivesUpByLevelOnlyWhenThePlayerAnswered) {
    CQuestionSeqJunbanInfla seq;
    Set(seq);
    // Percentages by opponent level, 0 to 4. The chance of being wrong is the base plus a step for
    // each round already played.
    const int32_t base[5] = {60, 50, 40, 20, 15}, perRound[5] = {10, 10, 10, 5, 5}, giveUp[5] = {20, 10, 5, 0, 0};
    int32_t wrongSeen = 0, giveUpSeen = 0;
    // Rounds 0 to 3 have 2 + 3 + 4 + 5 = 14 possible right gaps. With two timeout states, five
    // levels and thirty repeats, that makes 4200 calls.
    for (int32_t round = 0; round < kJunbanRounds; ++round)
        for (int32_t correct = 0; correct <= round + 1; ++correct)
            for (int32_t timedOut : {0, 1})
                for (int32_t level = 0; level <= 4; ++level)
                    for (int i = 0; i < 30; ++i) {
                        // CpuChoose is fed through these fields directly. The sequence has not
                        // begun, so no step overwrites them between calls.
                        seq.Round = round;
                        seq.Correct = correct;
                        seq.TimedOut[0] = timedOut;
                        // The first draw decides whether the opponent is wrong this round.
                        CMtRandom probe = random;
                        // Level 1 in round 2 gives 50 + 10 * 2 = 70, so draws 0 to 70 are wrong,
                        // 71 values out of 100. Because of the <=, a table entry of 0 in giveUp
                        // still lets a draw of 0 through.
                        const bool wrong = int32_t(probe.Next() % 100u) <= base[level] + perRound[level] * round;
                        // After an answer from the player, the second draw decides whether it gives up.
                        const bool givesUp =
                            timedOut == 0 && int32_t(probe.Next() % 100u) <= giveUp[level];
                        // The generator itself has not moved since the copy was taken, so this
                        // call sees the same numbers as the probe.
                        const int32_t choice = seq.CpuChoose(level);
                        EXPECT_EQ(choice == -1, givesUp) << level << " " << round;
                        giveUpSeen += givesUp ? 1 : 0;
                        EXPECT_GE(choice, timedOut != 0 ? 0 : -1);
                        EXPECT_LE(choice, round + 1);
                        // An opponent that is wrong and also gives up returns -1. That differs
                        // from the right gap too, so it passes and is counted.
                        if (wrong) {
                            EXPECT_NE(choice, correct);
                            ++wrongSeen;
                        } else if (choice != -1) {
                            EXPECT_EQ(choice, correct);
                        }
                    }
    // Both totals must be well above zero, or the checks inside the branches might hardly have
    // run.
    EXPECT_GT(wrongSeen, 100);
    EXPECT_GT(giveUpSeen, 50);
}

// Tries seeds until one lets the opponent place each card right through all four rounds, while the
// player is steered to the right gap by reading Correct.
TEST_F(QuelboOrder, TheCursorSpansEachRoundsGapsAndBothRightInTheFourthRoundTakeOnlyTheBonus) {
    // A strong opponent is seldom wrong: some draw lets both place every card right through four rounds.
    app->StrongGenres = ~0u;
    bool played = false;
    for (uint32_t seed = 1; seed <= 80 && !played; ++seed) {
        random.Seed(seed);
        // An earlier seed may have left points and counters behind, and the exact scores below
        // hold only from zero.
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
            // From the last gap the cursor steps back up to the right one. In round 2 with Correct
            // at 1 it goes from 3 to 2 to 1.
            while (seq.Choice[0] > seq.Correct) {
                Frame(seq, kPadMenuUp);
                Frame(seq);
            }
            Frame(seq, Confirm());
            ASSERT_TRUE(RunUntil(seq, [&] {
                return seq.Finished != 0 || seq.Steps.current == &CQuestionSeqJunbanInfla::StepRoundEnd;
            }, 20000));
            if (seq.Finished != 0) break;
            // Taken at the end of the round, because the next round picks a new card with its own
            // right gap.
            bothRight = seq.Choice[0] == seq.Correct && seq.Choice[1] == seq.Correct;
            ASSERT_TRUE(RunUntil(seq, [&] {
                return seq.Finished != 0 || seq.Steps.current == &CQuestionSeqJunbanInfla::StepChoose;
            }, 20000));
        }
        // Rounds count from 0, so the fourth is 3. A seed that stopped earlier, or on a miss, is
        // passed over and the next one is tried.
        if (!bothRight || seq.Round != kJunbanRounds - 1) continue;
        played = true;
        EXPECT_EQ(rounds, (std::set<int32_t>{0, 1, 2, 3}));
        EXPECT_EQ(seq.Outcome, 2);
        EXPECT_EQ(Score(0), 5);  // the fourth round's bonus, and no question points
        EXPECT_EQ(Score(1), 5);
        EXPECT_EQ(TotalViewQuestions(app->Players[0]->Record.stats), 1);
        EXPECT_EQ(TotalViewCounter(app->Players[1]->Record.stats, 0), 4);
    }
    // Fails if none of the eighty seeds gave such a game; otherwise the checks above would be
    // skipped unnoticed.
    EXPECT_TRUE(played);
}

TEST_F(QuelboOrder, TheSideShotsShowBothViewsAndGlideEachContestantsOwnMoveInTenFrames) {
    // One expected camera move: its index in the camera's Moves and the target point at its start
    // and end.
    struct Glide {
        int32_t move;
        SCamVec from, to;
    };
    for (int32_t rate : {60, 30}) {  // the glide counts frames, not seconds
        manager.m_framesPerSecond = rate;
        manager.m_framesPerSecondF = float(rate);
        delete g_pQuelboCamera;
        // A new camera for each rate keeps the moves of the first pass out of the second.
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
            // A reference, not a copy, so the later reads see what each Update has changed.
            const SCameraMove& m = camera->Moves[g.move];
            EXPECT_FLOAT_EQ(m.Target.x, g.from.x) << rate << " move " << g.move;
            EXPECT_FLOAT_EQ(m.Target.z, g.from.z) << rate << " move " << g.move;
            // After nine updates the target must still be short of the end, which pins the length
            // to ten frames at 60 and at 30 frames per second alike.
            for (int i = 0; i < 9; ++i) camera->Update();
            EXPECT_NE(m.Target.x, g.to.x) << rate << " move " << g.move;
            camera->Update();  // the tenth frame ends on the shot
            EXPECT_FLOAT_EQ(m.Target.x, g.to.x) << rate << " move " << g.move;
            EXPECT_FLOAT_EQ(m.Target.y, g.to.y) << rate << " move " << g.move;
            EXPECT_FLOAT_EQ(m.Target.z, g.to.z) << rate << " move " << g.move;
            EXPECT_EQ(camera->TwoViews, 1) << rate << " move " << g.move;
        };
        // Has to come straight after the confirming frame, since the check first expects the
        // target to stand on the starting point.
        check({0, {-1.65f, 1.4f, 0.9f}, {-0.9f, 1.5f, 2.8f}});
        ASSERT_TRUE(RunUntil(seq, [&] { return seq.Steps.current == &CQuestionSeqJunbanInfla::StepShow; }));
        check({1, {1.65f, 1.4f, 0.9f}, {0.9f, 1.5f, 2.8f}});  // mirrored for the opponent
    }
}

TEST_F(QuelboOrder, AnswersOfEqualOrderStillFillEveryCardOnce) {
    CQuestionSeqJunbanInfla seq;
    ASSERT_TRUE(Load(seq));
    quelbo_test::BuildQuestion(question, 7, 0);
    // Makes two groups of ties: answers 0 to 3 share order 3, and answers 4 to 6 share order 9.
    for (int32_t i = 0; i < 7; ++i) question.Answers[i].Order = i < 4 ? 3 : 9;
    seq.SetQuestion(nullptr, &question);
    std::set<int32_t> answers;
    for (int32_t r = 0; r < kJunbanCards; ++r) {
        // The set drops repeats, so an answer used for two cards would leave fewer than seven
        // entries at the end.
        answers.insert(seq.Cards[r].AnswerIndex);
        EXPECT_EQ(seq.Cards[r].Rank, r);
        if (r > 0) {
            // Neighbours inside a tied group may be equal, so the values must not fall but need
            // not rise.
            EXPECT_GE(seq.Cards[r].Value, seq.Cards[r - 1].Value) << r;
        }
    }
    EXPECT_EQ(answers.size(), size_t(kJunbanCards));
    // The lowest and highest cards are already placed once the question is set, before any round
    // begins.
    EXPECT_EQ(seq.Cards[0].Placed + seq.Cards[6].Placed, 2);
}

// Covers an association answer, its absence and an overlong text. The last is 300 bytes long and
// must be cut to leave room for the terminating zero.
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
        // With no association text the built question keeps its seven answers, and the caption
        // falls back to the first of them.
        if (!c.association.empty()) {
            question.SetAnswerCount(8);
            for (int32_t i = 0; i < 7; ++i) {
                question.Answers[i].SetText(("R" + std::to_string(i)).c_str());
                question.Answers[i].Flags = kAnswerCorrect;
                question.Answers[i].Order = i;
            }
            question.Answers[7].SetText(c.association.c_str());
            // The group number sits in the flags from bit 16 up, which is how the eighth answer is
            // told apart from the seven to be ordered.
            question.Answers[7].Flags = uint32_t(kAssociationGroup) << 16;
        }
        seq.SetQuestion(nullptr, &question);
        EXPECT_EQ(std::string(seq.CaptionDrawer()->Caption), c.expected) << c.what;
    }
}

TEST_F(QuelboOrder, AQuestionPlaysToItsEndWhenThePlayerGivesNoAnswer) {
    CQuestionSeqJunbanInfla seq;
    Start(seq);
    // No pad input is given at all, so the question can move on only by running out of time.
    ASSERT_TRUE(RunUntil(seq, [&] { return seq.Finished != 0; }, 20000));
    EXPECT_EQ(seq.TimedOut[0], 1);
    EXPECT_EQ(seq.Choice[0], -1);
    EXPECT_NE(seq.Choice[1], -1);  // the opponent never gives up on a player's timeout
    // Outcome 1 means that the opponent alone was right. Outcome 2 means that neither side wins,
    // here because both missed.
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
        // Set after Start, so that Start cannot overwrite it, and large enough for a single Draw
        // to print the text without frames in between.
        drawer.Revealed = 10000.0f;
        const int32_t before = font.m_prints;
        drawer.Draw();
        const bool withCaption = caption[0] != '\0';
        ASSERT_EQ(font.m_prints - before, withCaption ? 2 : 1) << caption;
        // The font keeps its last eight prints in a ring, so print number n is found at n % 8.
        EXPECT_STREQ(font.m_recent[before % 8].text, "QUESTION");
        if (withCaption) {
            EXPECT_STREQ(font.m_recent[(before + 1) % 8].text, "CAPTION");
            // Screen y grows downwards, so a larger y means lower on the screen.
            EXPECT_GT(font.m_recent[(before + 1) % 8].y, font.m_recent[before % 8].y);
        }
        EXPECT_EQ(font.m_gradient, 0);  // the colour set is off again
    }
    g_pFont = saved;
}

// A node's screen point on a layout object.
void NodeAt(CSEPlayState* o, uint32_t node, float p[2]) {
    // The evaluation follows the attachment, so a caller can read p as soon as this returns.
    o->AttachNodePosition(node, p, 1);
    o->Evaluate();
}

// Written as byte escapes, these texts compare byte for byte whatever encoding the compiler
// assumes for the source.
constexpr const char* kPlaceWhere = "\x82\xaa\x93\xfc\x82\xe9\x88\xca\x92\x75\x82\xf0\x91\x49\x82\xd7";
constexpr const char* kYou = "\x82\xa0\x82\xc8\x82\xbd";
constexpr const char* kOpponent = "\x91\xce\x90\xed\x8e\xd2";

// While the card to place is announced, the info panel shows the instruction in cyan with a drop shadow and,
// below its text box, the card; the table's cards print in black and the gap buttons carry the card in white.
TEST_F(QuelboOrder, TheInfoPanelShowsTheInstructionAndTheCardToPlace) {
    CFont font;
    CFont* saved = g_pFont;
    g_pFont = &font;
    font.UpdatePages();
    zelk_test::ScopedBatchList batch;
    CQuestionSeqJunbanInfla seq;
    Set(seq);
    seq.Begin();
    ASSERT_TRUE(RunUntil(seq, [&] { return seq.Steps.current == &CQuestionSeqJunbanInfla::StepInfo; }));
    CJunbanInfla2D& screen = *seq.Screen;
    ASSERT_NE(screen.Info->Text, nullptr);
    // Drops what the earlier frames batched, so the quads examined below come from this one Draw.
    batch.clear();
    const int32_t before = font.m_prints;
    screen.Draw();
    const int32_t prints = font.m_prints - before;
    // A ninth print would overwrite the first in the ring of eight, and the records copied below
    // would no longer be in drawing order.
    ASSERT_LE(prints, 8);
    std::vector<CFont::PrintRecord> all;
    for (int32_t i = before; i < font.m_prints; ++i) all.push_back(font.m_recent[i % 8]);
    // Three cards on the table, the panel's two texts, the two gap buttons of the first round.
    ASSERT_EQ(prints, 7);
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(all[size_t(i)].colour, 0xFF000000u) << "card " << i;
        EXPECT_EQ(all[size_t(i)].align, kAlignCentre) << "card " << i;
        EXPECT_EQ(all[size_t(i)].text[0], 'R') << "card " << i;
    }
    float panel[2] = {};
    NodeAt(screen.Info->Panel, 0, panel);
    const CFont::PrintRecord& instruction = all[3];
    EXPECT_STREQ(instruction.text, kPlaceWhere);
    EXPECT_EQ(instruction.align, 17);
    EXPECT_EQ(instruction.colour, 0xFF00FFFFu);
    // With the panel point at x 300.5, the instruction prints at 300 and the card at floor(172.5)
    // = 172. For negative points floor differs from a plain cast: -0.5 becomes -1, not 0.
    EXPECT_EQ(instruction.x, int32_t(std::floor(panel[0])));
    EXPECT_EQ(instruction.y, int32_t(std::floor(panel[1])));
    const CFont::PrintRecord& card = all[4];
    EXPECT_STREQ(card.text, screen.Info->Text);
    EXPECT_EQ(card.align, kAlignCentre);
    EXPECT_EQ(card.colour, 0xFFFFFFFFu);
    EXPECT_EQ(card.x, int32_t(std::floor(panel[0] - 128.0f))) << "the text box stands left of the panel's point";
    for (int i = 5; i < 7; ++i) {
        EXPECT_STREQ(all[size_t(i)].text, screen.Info->Text) << "gap " << i - 5;
        EXPECT_EQ(all[size_t(i)].colour, 0xFFFFFFFFu) << "gap " << i - 5;
    }
    // Every glyph of the instruction, in front at 0x9000, has its shadow under it.
    const std::vector<zelk_test::DrawnQuad> quads = zelk_test::batched_quads();
    int cyan = 0;
    for (const zelk_test::DrawnQuad& q : quads) {
        // Cyan picks out the glyphs of the instruction, since the other texts print in black or
        // white.
        if (q.colour[0] != 0xFF00FFFFu) continue;
        ++cyan;
        EXPECT_EQ(q.priority, 0x9000);
        // A glyph at (100, 50) needs a black quad at (102, 52) with the same priority.
        const bool shadowed = std::any_of(quads.begin(), quads.end(), [&](const zelk_test::DrawnQuad& s) {
            return s.colour[0] == 0xFF000000u && s.priority == q.priority && s.left() == q.left() + 2.0f &&
                   s.top() == q.top() + 2.0f;
        });
        EXPECT_TRUE(shadowed) << "glyph " << cyan;
    }
    // Without a single cyan glyph the loop above would pass with nothing checked.
    EXPECT_GT(cyan, 0);
    g_pFont = saved;
}

// At the judging each contestant's icon goes to its own column on its row and prints its name; the right or
// wrong mark stands on the icon, and the contestant's button plays right (6) or wrong (7).
TEST_F(QuelboOrder, TheJudgingPutsEachMarkOnItsIconAndPlaysTheButtons) {
    struct Case {
        const char* what;
        bool right;
    };
    CFont font;
    CFont* saved = g_pFont;
    g_pFont = &font;
    for (const Case& c : {Case{"right", true}, Case{"wrong", false}}) {
        CQuestionSeqJunbanInfla seq;
        Start(seq);
        // For the wrong case this takes gap 1 if gap 0 is right, and gap 0 otherwise. Both exist,
        // since even the first round has two gaps.
        const int32_t want = c.right ? seq.Correct : (seq.Correct == 0 ? 1 : 0);
        while (seq.Choice[0] < want) {
            Frame(seq, kPadMenuDown);
            Frame(seq);
        }
        ASSERT_EQ(seq.Choice[0], want) << c.what;
        Frame(seq, Confirm());
        ASSERT_TRUE(RunUntil(seq, [&] { return seq.Steps.current == &CQuestionSeqJunbanInfla::StepJudge; }, 20000))
            << c.what;
        CJunbanInfla2D& screen = *seq.Screen;
        CJunbanInfla2DIcon* icons[2] = {screen.YouIcon, screen.OpponentIcon};
        for (int32_t i = 0; i < 2; ++i) {
            float column[2] = {};
            NodeAt(screen.Obj(12), i == 0 ? 0x0300u : 0x0400u, column);
            CSEObj* icon = icons[i]->Object;
            EXPECT_EQ(icons[i]->Shown, 1) << c.what << " " << i;
            EXPECT_EQ(icon->m_x, column[0]) << c.what << " " << i;
            const bool right = seq.Choice[i] == seq.Correct;
            // Only the player's result is fixed by the case. The opponent's comes from its own
            // draw and is accepted either way, so its mark is chosen from what it did.
            ASSERT_EQ(right, i == 0 ? c.right : right);
            CSEObj* mark = (right ? screen.RightMarks : screen.WrongMarks)[i];
            CSEObj* other = (right ? screen.WrongMarks : screen.RightMarks)[i];
            EXPECT_TRUE(quelbo_test::ShownNow(mark)) << c.what << " " << i;
            EXPECT_EQ(quelbo_test::AnimOf(mark), 0) << c.what << " " << i;
            EXPECT_EQ(quelbo_test::QueuedOf(mark), 1) << c.what << " " << i;
            EXPECT_EQ(mark->m_x, icon->m_x) << c.what << " " << i;
            EXPECT_EQ(mark->m_y, icon->m_y) << c.what << " " << i;
            EXPECT_TRUE(other->IsHidden()) << c.what << " " << i;
            // The player's answer plays on the gap button he chose, while the opponent has a
            // button of its own.
            CSEObj* button = i == 0 ? screen.Gaps[want]->Object : screen.OpponentChoice->Object;
            EXPECT_EQ(quelbo_test::AnimOf(button), right ? 6 : 7) << c.what << " " << i;
        }
        EXPECT_LT(screen.YouIcon->Object->m_x, screen.OpponentIcon->Object->m_x);
        const int32_t before = font.m_prints;
        screen.Draw();
        std::vector<std::string> names;
        // Starts no earlier than the last eight prints, because older records are gone from the
        // ring. The names are printed last, so they are still there.
        for (int32_t i = std::max(before, font.m_prints - 8); i < font.m_prints; ++i) {
            const CFont::PrintRecord& r = font.m_recent[i % 8];
            if (std::strcmp(r.text, kYou) == 0 || std::strcmp(r.text, kOpponent) == 0) {
                names.emplace_back(r.text);
                EXPECT_EQ(r.colour, 0xFF000000u) << r.text;
                EXPECT_EQ(r.align, kAlignCentre) << r.text;
            }
        }
        EXPECT_EQ(names, (std::vector<std::string>{kYou, kOpponent})) << c.what << ": the icons draw last";
        ASSERT_TRUE(RunUntil(seq, [&] { return seq.Finished != 0; }, 20000));
    }
    g_pFont = saved;
}

// Tests the layout with choices passed in by hand. The screen is made after the base set-up and
// released before the base tear-down, so it lives entirely within what the base provides.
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
    // Sets up n cards with n - 1 gaps between them, gap g lying between cards g and g + 1. The
    // cards are laid out before the gaps.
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

// Rows are 40 apart: card 0, the player, card 1, card 2, the opponent, card 3. The player's row
// pushes the opponent from slot 3 to slot 4, and cards 2 and 3 end two rows apart.
TEST_F(QuelboOrderScreen, TheJudgingLayoutPutsEachContestantsRowAfterItsCard) {
    ShowCards(4);
    screen->ShowChoices(0, 2);  // six rows
    // EndY is where a card's glide will finish, so the rows can be compared without running any
    // frames.
    const float card0 = screen->Cards[0]->EndY, card2 = screen->Cards[2]->EndY, card3 = screen->Cards[3]->EndY;
    EXPECT_FLOAT_EQ(screen->YouIcon->Object->m_y, card0 + 40.0f);
    EXPECT_FLOAT_EQ(screen->OpponentIcon->Object->m_y, card2 + 40.0f);  // the slot grew from 3 to 4
    EXPECT_FLOAT_EQ(card3, card2 + 80.0f);
    EXPECT_FLOAT_EQ(screen->Gaps[0]->EndY, card0 + 40.0f);
    EXPECT_EQ(screen->OpponentChoice->HideTextOnArrival, 0);
}

// Both chose gap 1, so three cards need four rows: card 0, card 1, the shared row, card 2. The
// opponent's button ends on top of the player's, so its text is hidden once it gets there.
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
    // The twelfth run is the arrival. One run earlier the button already stood on its target with
    // its text still showing.
    screen->OpponentChoice->Machine.Run();
    EXPECT_EQ(screen->OpponentChoice->TextHidden, 1);
}

// A choice of -1 adds no row for the player, so the opponent's row directly follows card 1 and
// both gap buttons get no glide.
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
    // The same screen is dealt twice, so the five cards must go before three are shown.
    screen->ClearCards();
    ShowCards(3);
    screen->DealCards();
    EXPECT_EQ(screen->Dealt, 0);
    // Dealing one by one advances in Update; forty updates are enough for all three cards.
    for (int i = 0; i < 40; ++i) screen->Update();
    EXPECT_EQ(screen->Dealt, 3);
}

TEST_F(QuelboOrderScreen, TheBonusMarkShowsItsFrameAndAnIconWithoutAnAnswerStaysClosed) {
    for (int32_t c = 0; c < 2; ++c) {
        CSEObj* mark = screen->BonusMarks[c];
        ASSERT_TRUE(mark->IsHidden()) << c;
        screen->ShowBonus(c);
        EXPECT_EQ(quelbo_test::StampOf(mark), 11005.0f) << c;
        EXPECT_TRUE(quelbo_test::ShownNow(mark)) << c;
        EXPECT_EQ(quelbo_test::AnimOf(mark), 0) << c;
        EXPECT_EQ(quelbo_test::QueuedOf(mark), 1) << c;
        EXPECT_FLOAT_EQ(mark->m_scaleX, 0.8f * kDesignScale) << c;
    }
    // A contestant who gave no answer gets his icon placed, but it does not open.
    ShowCards(3);
    // The second argument marks a missing answer: with 1 the opponent's icon counts as Shown while
    // its object stays hidden, and with 0 the player's icon opens.
    screen->PlaceIcon(1, 1);
    EXPECT_EQ(screen->OpponentIcon->Shown, 1);
    EXPECT_TRUE(screen->OpponentIcon->Object->IsHidden());
    screen->PlaceIcon(0, 0);
    EXPECT_TRUE(quelbo_test::ShownNow(screen->YouIcon->Object));
    EXPECT_EQ(quelbo_test::QueuedOf(screen->YouIcon->Object), 2);
}

}  // namespace
