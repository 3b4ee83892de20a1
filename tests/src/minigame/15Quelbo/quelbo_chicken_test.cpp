#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <set>
#include <string>
#include <vector>

#include "src/cse/font.h"
#include "src/minigame/15Quelbo/quelbo_chicken_2d.h"
#include "src/minigame/15Quelbo/quelbo_seq_chicken.h"
#include "src/minigame/15Quelbo/quelbo_sound.h"
#include "tests/src/minigame/15Quelbo/quelbo_multi_fixture.h"

namespace {

using namespace mng_quelbo;

TEST(QuelboChickenScale, TheScaleLandsOnTheAnswerAtTheCorrectStep) {
    struct Case {
        const char* text;
        int32_t a, s, b, k, decimals;
    };
    const Case cases[] = {
        {"x,37,10,0,0,0,0", 37, 10, 7, 4, 0},       // R = 7 moves the base down one step
        {"x,100,10,0,0,0,1", 100, 10, 10, 10, 1},   // a multiple of 10 steps ends on the last step
        {"x,50000,10000,,,,2", 50000, 10000, 0, 6, 2},
        {"x,45,10,0,0,0,9", 45, 10, 5, 5, 3},       // decimals clamp to 3
        {"x, +25 ,5", 25, 5, 5, 5, 0},              // blanks and signs; missing fields read 0
        {"x", 0, 1, -9, 10, 0},                     // no fields: the step clamps to 1
    };
    for (const Case& c : cases) {
        const ChickenParams p = ReadChickenScale(c.text);
        EXPECT_EQ(p.AnswerValue, c.a) << c.text;
        EXPECT_EQ(p.StepSize, c.s) << c.text;
        EXPECT_EQ(p.BaseValue, c.b) << c.text;
        EXPECT_EQ(p.CorrectStep, c.k) << c.text;
        EXPECT_EQ(p.Decimals, c.decimals) << c.text;
        // The correct step shows the answer whenever the base is not clamped away.
        if (c.b >= 0) {
            EXPECT_EQ(p.BaseValue + (p.CorrectStep - 1) * p.StepSize, p.AnswerValue) << c.text;
        }
    }
}

TEST(QuelboChickenScale, AScaleTextLongerThanItsBufferIsReadBounded) {
    std::string text = "x,37,10,0,0,0,0,";
    text.append(5000, '9');
    const ChickenParams p = ReadChickenScale(text.c_str());
    EXPECT_EQ(p.CorrectStep, 4);
    EXPECT_EQ(p.BaseValue, 7);
}

TEST(QuelboChickenOpponent, StrongOpponentsLandOnOrJustBelowTheAnswer) {
    struct Case {
        int32_t level, k;
        std::set<uint32_t> allowed;
    };
    const Case cases[] = {
        {4, 1, {1}}, {4, 5, {5}}, {4, 9, {9}},         // the offset is capped at 0: always on K
        {3, 5, {5, 4}}, {3, 1, {1, 2}}, {3, 9, {9, 8}},  // K only by the exact chance, else one below
        {4, 10, {10, 1}}, {3, 10, {10, 1}},             // K = 10 wraps onto step 1
    };
    CMtRandom random;
    CMtRandom* saved = g_pMtRandom;
    g_pMtRandom = &random;
    for (const Case& c : cases) {
        random.Seed(77u);
        std::set<uint32_t> seen;
        for (int i = 0; i < 400; ++i) seen.insert(ChickenOpponentSteps(c.level, c.k));
        EXPECT_EQ(seen, c.allowed) << "level " << c.level << " K " << c.k;
    }
    // Weak opponents have no exact chance and never land on the answer (but for K = 1, where a count of 0
    // becomes step 1).
    for (int32_t level : {-2, 0, 1})
        for (int32_t k = 2; k <= 10; ++k)
            for (int i = 0; i < 50; ++i) {
                const uint32_t t = ChickenOpponentSteps(level, k);
                EXPECT_NE(t, uint32_t(k));
                EXPECT_GE(t, 1u);
                EXPECT_LE(t, 10u);
            }
    g_pMtRandom = saved;
}

class QuelboChicken : public quelbo_test::QuelboKinds {
protected:
    void Start(CQuestionSeqChicken& seq, const char* scale) {
        ASSERT_TRUE(Load(seq));
        quelbo_test::BuildQuestion(question, 1, 0);
        question.Answers[0].SetText(scale);
        seq.SetQuestion(nullptr, &question);
        seq.Begin();
        ASSERT_TRUE(RunUntil(seq, [&] { return seq.Steps.current == &CQuestionSeqChicken::StepInput; }));
    }
    // Presses the step button n times on pad i, with a free frame after each press.
    void Steps(CQuestionSeqChicken& seq, int32_t pad, int n) {
        for (int k = 0; k < n; ++k) {
            Frame(seq, pad == 0 ? Confirm() : 0, pad == 1 ? Confirm() : 0);
            Frame(seq);
        }
    }
    CQuizQuestion question;
};

TEST_F(QuelboChicken, AnExactPlayerTakesTheBonusAndTheQuestionAndTheOpponentLocksIn31FramesLater) {
    CQuestionSeqChicken seq;
    ASSERT_TRUE(Load(seq));
    quelbo_test::BuildQuestion(question, 1, 0);
    question.Answers[0].SetText("x,37,10,0,0,0,0");
    // The opponent's hidden count is the draw that setting the question makes.
    CMtRandom probe = random;
    g_pMtRandom = &probe;
    const uint32_t drawn = ChickenOpponentSteps(app->GetCpuLevel(question.Category, question.Difficulty), 4);
    g_pMtRandom = &random;
    ASSERT_LT(drawn, 4u) << "this seed's opponent stays below the answer";
    seq.SetQuestion(nullptr, &question);
    EXPECT_EQ(seq.Contestants[1].StepCount, drawn);
    seq.Begin();
    ASSERT_TRUE(RunUntil(seq, [&] { return seq.Steps.current == &CQuestionSeqChicken::StepInput; }));
    Steps(seq, 0, 4);
    EXPECT_EQ(seq.Contestants[0].StepCount, 4u);
    EXPECT_EQ(sound.Count(QuelboCue(604, 14)), 1u);  // the fourth step's cue
    Frame(seq, 0x8u);
    ASSERT_EQ(seq.Contestants[0].Decided, 1);
    int frames = 0;
    while (seq.Contestants[1].Decided == 0 && frames < 100) {
        Frame(seq);
        ++frames;
    }
    EXPECT_EQ(frames, 31);
    ASSERT_TRUE(RunUntil(seq, [&] { return seq.Finished != 0; }, 20000));
    EXPECT_EQ(seq.Outcome, 0);
    EXPECT_EQ(seq.Contestants[0].Exact, 1);
    EXPECT_EQ(Score(0), 15);  // 5 bonus, then the question's 10
    EXPECT_EQ(Score(1), 0);
    EXPECT_EQ(app->Players[0]->Record.streak, 1);
    EXPECT_EQ(app->Players[1]->Record.streak, 0);
    // Exact, no bust, one safe climb at distance 0.
    EXPECT_EQ(TotalViewCounter(app->Players[0]->Record.stats, 0), 1);
    EXPECT_EQ(TotalViewCounter(app->Players[0]->Record.stats, 1), 0);
    EXPECT_EQ(TotalViewQuestions(app->Players[0]->Record.stats), 1);
    EXPECT_EQ(TotalViewFrames(app->Players[1]->Record.stats) & 0xFFFFu, 4u - drawn);
}

TEST_F(QuelboChicken, BothExactTakeTheBonusButNobodyTakesTheQuestion) {
    app->TwoPlayer = 1;
    CQuestionSeqChicken seq;
    Start(seq, "x,37,10,0,0,0,0");
    for (int k = 0; k < 4; ++k) {
        Frame(seq, Confirm(), Confirm());
        Frame(seq);
    }
    Frame(seq, 0x8u, 0x8u);
    ASSERT_TRUE(RunUntil(seq, [&] { return seq.Finished != 0; }, 20000));
    EXPECT_EQ(seq.Outcome, 2);
    EXPECT_EQ(Score(0), 5);
    EXPECT_EQ(Score(1), 5);
}

TEST_F(QuelboChicken, EqualClimbsBelowTheAnswerGiveNobodyAnything) {
    app->TwoPlayer = 1;
    CQuestionSeqChicken seq;
    Start(seq, "x,37,10,0,0,0,0");
    for (int k = 0; k < 2; ++k) {
        Frame(seq, Confirm(), Confirm());
        Frame(seq);
    }
    Frame(seq, 0x8u, 0x8u);
    ASSERT_TRUE(RunUntil(seq, [&] { return seq.Finished != 0; }, 20000));
    EXPECT_EQ(seq.Outcome, 2);
    EXPECT_EQ(seq.BonusSteps.IsIdle(), true);
    EXPECT_EQ(Score(0) + Score(1), 0);
    EXPECT_EQ(sound.Count(QuelboCue(858, 19)), 1u);  // nobody took it: the time-over sign
}

TEST_F(QuelboChicken, TimeRunningOutWithNoStepsLeavesBothBustAndShowsTheTimeOver) {
    app->TwoPlayer = 1;
    CQuestionSeqChicken seq;
    Start(seq, "x,37,10,0,0,0,0");
    ASSERT_TRUE(RunUntil(seq, [&] { return seq.Finished != 0; }, 20000));
    EXPECT_EQ(seq.Contestants[0].TimedOut, 1);
    EXPECT_EQ(seq.Contestants[1].TimedOut, 1);
    EXPECT_EQ(seq.Contestants[0].Bust, 1);
    EXPECT_EQ(seq.Outcome, 2);
    EXPECT_EQ(sound.Count(QuelboCue(858, 19)), 1u);  // the time-over sign
    EXPECT_EQ(Score(0) + Score(1), 0);
}

TEST_F(QuelboChicken, ALockInWithoutAStepIsRefused) {
    CQuestionSeqChicken seq;
    Start(seq, "x,37,10,0,0,0,0");
    Frame(seq, 0x8u);
    EXPECT_EQ(seq.Contestants[0].Decided, 0);
    EXPECT_EQ(sound.Count(QuelboCue(858, 44)), 1u);
}

TEST_F(QuelboChicken, EveryStepGivesHalfASecondBackNeverAboveTheStartValue) {
    struct Case {
        int32_t rate, refund;
    };
    for (const Case& c : {Case{60, 30}, Case{30, 15}}) {
        manager.m_framesPerSecond = c.rate;
        manager.m_framesPerSecondF = float(c.rate);
        CQuestionSeqChicken seq;
        Start(seq, "x,370,10,0,0,0,0");
        EXPECT_EQ(seq.TimerTotal, 8 * c.rate);
        Frame(seq, Confirm());
        EXPECT_EQ(seq.TimerFrames, seq.TimerTotal) << c.rate;  // the refund cannot pass the 8 s
        for (int i = 0; i < 100; ++i) Frame(seq);
        const int32_t before = seq.TimerFrames;
        Frame(seq, Confirm());
        EXPECT_EQ(seq.TimerFrames, before - 1 + c.refund) << c.rate;
    }
}

class QuelboChickenScreen : public quelbo_test::QuelboKinds {
protected:
    void SetUp() override {
        QuelboKinds::SetUp();
        screen = std::make_unique<CChicken2D>(0);
        ASSERT_TRUE(Load(*screen));
    }
    void TearDown() override {
        screen.reset();
        QuelboKinds::TearDown();
    }
    void RunScreen(int frames) {
        for (int i = 0; i < frames; ++i) {
            ++manager.m_frameCounter;
            screen->Update();
        }
    }
    std::unique_ptr<CChicken2D> screen;
};

TEST_F(QuelboChickenScreen, RungLabelsCarryFullWidthDigitsWithAGapForTheChangingDigit) {
    struct Case {
        int32_t base, step, decimals, rung;
        const char* label;
        const char* digit;
    };
    const Case cases[] = {
        {10, 10, 0, 0, "\x81\x40  \x82\x4f", "\x81\x40\x82\x50\x81\x40"},      // " 1 0": tens change
        {10, 10, 0, 9, "\x82\x50  \x82\x4f", "\x81\x40\x82\x4f\x81\x40"},      // 100 has three digits
        {5, 5, 1, 0, "\x82\x4f.  ", "\x81\x40 \x82\x54"},                      // 0.5
        {5, 5, 1, 9, "\x82\x54.  ", "\x81\x40 \x82\x4f"},                      // 5.0
    };
    for (const Case& c : cases) {
        screen->SetCorrectRung(1);
        screen->SetRange(c.base, c.step, c.decimals);
        const CChicken2D::CRung& r = screen->Ladders[0]->Rungs[c.rung];
        EXPECT_STREQ(r.Label, c.label) << c.base << "/" << c.step << " rung " << c.rung;
        EXPECT_STREQ(r.DigitText, c.digit) << c.base << "/" << c.step << " rung " << c.rung;
    }
}

TEST_F(QuelboChickenScreen, LongPrefixAndSuffixStayInsideTheLabelOnWholeCharacters) {
    struct Case {
        const char* what;
        std::string text;
        size_t length;  // the prefix's bytes the label keeps
    };
    std::string wide;
    for (int i = 0; i < 100; ++i) wide += "\x82\x60";
    const Case cases[] = {
        {"single-byte", std::string(300, 'A'), size_t(kChickenTextBytes - 1)},
        {"two-byte", wide, size_t(kChickenTextBytes - 2)},  // the 64th character would not fit whole
    };
    for (const Case& c : cases) {
        screen->SetPrefix(c.text.c_str());
        screen->SetSuffix(c.text.c_str());
        screen->SetCorrectRung(1);
        screen->SetRange(10, 10, 0);
        const std::string label = screen->Ladders[0]->Rungs[0].Label;
        EXPECT_LT(label.size(), size_t(kChickenTextBytes)) << c.what;
        EXPECT_EQ(label.substr(0, c.length), c.text.substr(0, c.length)) << c.what;
        // No two-byte character is cut in half.
        for (size_t i = 0; i < label.size(); ++i) {
            const uint8_t b = uint8_t(label[i]);
            if ((b >= 0x81 && b <= 0x9F) || (b >= 0xE0 && b <= 0xFC)) {
                EXPECT_LT(i + 1, label.size()) << c.what << ": a lone lead byte ends the label";
                ++i;
            }
        }
        EXPECT_LT(std::strlen(screen->Ladders[0]->Rungs[0].DigitText), size_t(kChickenTextBytes)) << c.what;
    }
}

TEST_F(QuelboChickenScreen, ElevenStepsLightTenRungsAndStartThePanelOnce) {
    screen->Open();
    screen->StepUp(0);
    EXPECT_EQ(quelbo_test::AnimOf(screen->AnswerPanels[0]), 3);
    screen->AnswerPanels[0]->SetAnim(0, 0);
    for (int i = 0; i < 10; ++i) screen->StepUp(0);
    int lit = 0;
    for (const CChicken2D::CRung& r : screen->Ladders[0]->Rungs) lit += r.Lit;
    EXPECT_EQ(lit, 10);
    EXPECT_EQ(screen->Ladders[0]->Climbed, 10);
    EXPECT_EQ(quelbo_test::AnimOf(screen->AnswerPanels[0]), 0);
}

TEST_F(QuelboChickenScreen, TheRouletteStopsOnTheCorrectRungFromItsMinimumOn) {
    for (int32_t correct : {3, 7}) {
        screen->Open();
        screen->SetCorrectRung(correct);
        screen->BeginReveal();
        for (int i = 0; i < 2000 && screen->AnswerShown == 0; ++i) RunScreen(1);
        ASSERT_EQ(screen->AnswerShown, 1);
        EXPECT_EQ(screen->RouletteCount, correct < 5 ? 32 : 26) << correct;
        EXPECT_EQ(sound.stoppedCues.back(), QuelboCue(604, 28));
        RunScreen(20);
        EXPECT_TRUE(screen->IsRevealed());
        EXPECT_EQ(screen->AnswerScale, 1.0f);
        screen->Close();
    }
}

TEST_F(QuelboChickenScreen, ALadderPastTheAnswerShowsTheCorrectRungAndGoesDarkFromTheTop) {
    screen->Open();
    for (int i = 0; i < 7; ++i) screen->StepUp(0);
    screen->SetCorrectRung(4);
    screen->BeginReveal();
    for (int i = 0; i < 2000 && screen->AnswerShown == 0; ++i) RunScreen(1);
    const CChicken2D::CLadder& l = *screen->Ladders[0];
    EXPECT_EQ(l.Rungs[3].State, 3);
    EXPECT_EQ(l.Rungs[3].Revealed, 1);
    for (int j = 4; j < 7; ++j) EXPECT_EQ(l.Rungs[j].State, 4) << j;
    RunScreen(60);
    for (int j = 0; j < 7; ++j) EXPECT_EQ(l.Rungs[j].Lit, j == 3 ? 1 : 0) << j;
    EXPECT_EQ(l.Climbed, 0);
}

TEST_F(QuelboChickenScreen, ALitRungDrawsItsLabelThenItsDigitInTheirColours) {
    CFont font;
    CFont* saved = g_pFont;
    g_pFont = &font;
    screen->SetCorrectRung(4);
    screen->SetRange(10, 10, 0);
    screen->Open();
    screen->StepUp(0);
    RunScreen(1);
    CChicken2D::CLadder& l = *screen->Ladders[0];
    ASSERT_GT(l.Rungs[0].TextAlpha, 0);
    // Only rung 0 of ladder 0 draws: every other rung's text is made clear.
    for (int j = 1; j < kChickenRungs; ++j) l.Rungs[j].TextAlpha = 0;
    for (CChicken2D::CRung& r : screen->Ladders[1]->Rungs) r.TextAlpha = 0;
    const int32_t before = font.m_prints;
    screen->Draw();
    ASSERT_EQ(font.m_prints - before, 2);
    const CFont::PrintRecord& label = font.m_recent[before % 8];
    const CFont::PrintRecord& digit = font.m_recent[(before + 1) % 8];
    EXPECT_STREQ(label.text, l.Rungs[0].Label);
    EXPECT_STREQ(digit.text, l.Rungs[0].DigitText);
    const uint32_t alpha = 0xCCu * l.Rungs[0].TextAlpha / 255u;
    EXPECT_EQ(label.colour, (0xCC0000CCu & 0x00FFFFFFu) | (alpha << 24));
    EXPECT_EQ(digit.colour, (0xFF58FFFFu & 0x00FFFFFFu) | (alpha << 24));
    g_pFont = saved;
}

TEST_F(QuelboChickenScreen, TheOpponentsHiddenClimbLightsItsRungsOneByOne) {
    screen->Open();
    screen->SetClimbed(3);
    screen->ShowOpponentClimb();
    const CChicken2D::CLadder& l = *screen->Ladders[1];
    for (const CChicken2D::CRung& r : l.Rungs) EXPECT_EQ(r.Shown, 1);
    std::vector<int> litAt;
    for (int f = 0; f < 30; ++f) {
        RunScreen(1);
        int lit = 0;
        for (const CChicken2D::CRung& r : l.Rungs) lit += r.Lit;
        if (litAt.size() < size_t(lit)) litAt.push_back(f);
    }
    ASSERT_EQ(litAt.size(), 3u);
    EXPECT_LT(litAt[0], litAt[1]);
    EXPECT_LT(litAt[1], litAt[2]);
    EXPECT_EQ(l.Rungs[3].Lit, 0);
    EXPECT_TRUE(l.Machine.IsIdle());
}

TEST_F(QuelboChickenScreen, CloseTwiceChangesNothingTheSecondTime) {
    screen->Open();
    screen->StepUp(0);
    screen->Close();
    EXPECT_EQ(screen->IsOpen, 0);
    EXPECT_EQ(screen->Ladders[0]->Rungs[0].Shown, 0);
    screen->Obj(12)->SetAnim(5, 0);
    screen->Close();
    EXPECT_EQ(quelbo_test::AnimOf(screen->Obj(12)), 5);
}

// The ladders' numbers stay on screen while their boards leave and fade with them: at the end of a question
// they go out with the board's node 0, not at once when the ladder closes. In the one-player game the other
// contestant's board stays hidden, and its ladder's numbers with it.
TEST_F(QuelboChickenScreen, TheLadderNumbersFadeOutWithTheirBoard) {
    CFont font;
    CFont* saved = g_pFont;
    g_pFont = &font;
    screen->SetCorrectRung(4);
    screen->SetRange(10, 10, 0);
    screen->Open();
    screen->StepUp(0);
    screen->Close();
    for (const CChicken2D::CRung& r : screen->Ladders[0]->Rungs) ASSERT_EQ(r.Shown, 0);
    struct Case { float boardTime; int alpha; int prints; };
    ASSERT_TRUE(screen->Obj(5)->IsHidden());
    // Two prints (label, digit) for each of the ten rungs of the player's ladder while its board is not clear.
    const Case cases[] = {{0.0f, 255, 20}, {quelbo_test::kLayoutFadeFrames / 2.0f, 127, 20}, {quelbo_test::kLayoutFadeFrames, 0, 0},
                          {quelbo_test::kLayoutFadeFrames + 30.0f, 0, 0}};
    for (const Case& c : cases) {
        for (int board : {0, 5}) screen->Obj(board)->m_time = c.boardTime;
        RunScreen(1);
        for (const CChicken2D::CRung& r : screen->Ladders[0]->Rungs) ASSERT_NEAR(r.TextAlpha, c.alpha, 1) << c.boardTime;
        for (const CChicken2D::CRung& r : screen->Ladders[1]->Rungs) ASSERT_EQ(r.TextAlpha, 0) << c.boardTime;
        const int32_t before = font.m_prints;
        screen->Draw();
        EXPECT_EQ(font.m_prints - before, c.prints) << c.boardTime;
        if (c.prints > 0) {
            // The last print: the player's top rung, white digits at the board's alpha.
            const CFont::PrintRecord& last = font.m_recent[(font.m_prints - 1) % 8];
            EXPECT_NEAR(int(last.colour >> 24), c.alpha, 1) << c.boardTime;
        }
    }
    g_pFont = saved;
}

}  // namespace

// Once the reveal shows the other contestant's board, his ladder's numbers come in with it.
TEST_F(QuelboChickenScreen, TheOtherLaddersNumbersComeInWithItsBoardAtTheReveal) {
    screen->SetCorrectRung(4);
    screen->SetRange(10, 10, 0);
    screen->Open();
    RunScreen(1);
    for (const CChicken2D::CRung& r : screen->Ladders[1]->Rungs) ASSERT_EQ(r.TextAlpha, 0);
    screen->PrepareReveal();
    ASSERT_FALSE(screen->Obj(5)->IsHidden());
    RunScreen(1);
    CSENodeState node{};
    screen->Obj(5)->AttachNodeState(0, &node, 1);
    screen->Obj(5)->Evaluate();
    ASSERT_GT(node.alpha, 0);
    for (const CChicken2D::CRung& r : screen->Ladders[1]->Rungs) EXPECT_EQ(r.TextAlpha, node.alpha);
}

namespace {

// What the answer number shows, highest character first: a digit is the frame its picture node is frozen at,
// a point the second picture; '?' for a character that shows neither or both.
std::string AnswerShown(const CChicken2D::CAnswer2D& answer) {
    std::string s;
    for (int32_t i = answer.Count - 1; i >= 0; --i) {
        CSEObj* o = answer.Chars[i]->Object;
        o->Evaluate();
        const std::vector<CSENodeState>& n = o->Nodes();
        if (n.size() < 3) return "no character node";
        if (n[0].visible != 0 && n[1].visible == 0)
            s += char('0' + int(n[2].pattern));
        else if (n[0].visible == 0 && n[1].visible != 0)
            s += '.';
        else
            s += '?';
    }
    return s;
}

TEST_F(QuelboChickenScreen, TheAnswerNumberShowsItsDigitsAndPointFromTheHighestDown) {
    struct Case {
        int32_t base, step, decimals, correct;
        const char* shown;
        float width;  // design units: 52 a digit, 19 the point
    };
    const Case cases[] = {
        {10, 10, 0, 4, "40", 104.0f},
        {10, 10, 0, 10, "100", 156.0f},
        {5, 5, 1, 1, "0.5", 123.0f},    // a leading 0 before the point
        {5, 5, 1, 10, "5.0", 123.0f},   // a trailing 0 after it
        {1, 1, 2, 1, "0.01", 175.0f},   // the decimals are written even where the value has no digits
        {0, 7, 0, 1, "0", 52.0f},
        {10, 10, 0, 4, "40", 104.0f},   // a shorter number after longer ones closes the characters left over
    };
    for (const Case& c : cases) {
        screen->SetCorrectRung(c.correct);
        screen->SetRange(c.base, c.step, c.decimals);
        const CChicken2D::CAnswer2D& a = *screen->Answer;
        EXPECT_EQ(AnswerShown(a), c.shown) << c.shown;
        EXPECT_FLOAT_EQ(a.Total, c.width) << c.shown;
        for (int32_t i = 0; i < 10; ++i) {
            const bool used = i < a.Count;
            EXPECT_EQ(a.Chars[i]->IsOpen, used ? 1 : 0) << c.shown << " character " << i;
            EXPECT_EQ(a.Chars[i]->Object->IsHidden(), !used) << c.shown << " character " << i;
        }
    }
}

// After the reveal the number stands at full size between the question's prefix and suffix, the three centred
// together on the screen: the prefix ends where the number starts and the suffix starts where it ends.
TEST_F(QuelboChickenScreen, TheRevealedNumberStandsBetweenThePrefixAndTheSuffix) {
    CFont font;
    CFont* saved = g_pFont;
    g_pFont = &font;
    screen->SetPrefix("AB");
    screen->SetSuffix("CDEFG");
    screen->SetCorrectRung(4);
    screen->SetRange(5, 5, 1);  // 2.0
    screen->Open();
    screen->BeginReveal();
    for (int i = 0; i < 2000 && !screen->IsRevealed(); ++i) RunScreen(1);
    ASSERT_TRUE(screen->IsRevealed());
    RunScreen(1);
    for (CChicken2D::CLadder* l : screen->Ladders)
        for (CChicken2D::CRung& r : l->Rungs) r.TextAlpha = 0;  // the number's texts alone
    const int32_t before = font.m_prints;
    screen->Draw();
    ASSERT_EQ(font.m_prints - before, 2);
    const CFont::PrintRecord& prefix = font.m_recent[before % 8];
    const CFont::PrintRecord& suffix = font.m_recent[(before + 1) % 8];
    EXPECT_STREQ(prefix.text, "AB");
    EXPECT_STREQ(suffix.text, "CDEFG");
    EXPECT_EQ(prefix.align, kAlignRight);
    EXPECT_EQ(suffix.align, kAlignLeft);
    EXPECT_EQ(prefix.colour, 0xFF80E0FFu);
    EXPECT_EQ(suffix.colour, 0xFF80E0FFu);
    EXPECT_EQ(prefix.y, int32_t(std::floor(DesignToScreenY(250.0f))));
    EXPECT_EQ(suffix.y, prefix.y);

    const CChicken2D::CAnswer2D& a = *screen->Answer;
    ASSERT_EQ(AnswerShown(a), "2.0");
    const CChicken2D::CAnswerNumber2D& first = *a.Chars[a.Count - 1];
    const CChicken2D::CAnswerNumber2D& last = *a.Chars[0];
    EXPECT_NEAR(prefix.x, DesignToScreenX(first.X), 1.0f);
    EXPECT_NEAR(suffix.x, DesignToScreenX(last.X + last.Width), 1.0f);
    // The characters follow each other without a gap, at full size, their middle at y 240.
    for (int32_t i = a.Count - 1; i > 0; --i)
        EXPECT_FLOAT_EQ(a.Chars[i - 1]->X, a.Chars[i]->X + a.Chars[i]->Width) << i;
    for (int32_t i = 0; i < a.Count; ++i) {
        EXPECT_FLOAT_EQ(a.Chars[i]->ScaleX, 1.0f) << i;
        EXPECT_FLOAT_EQ(a.Chars[i]->Y + a.Chars[i]->Height / 2.0f, 240.0f) << i;
        EXPECT_FLOAT_EQ(a.Chars[i]->Object->m_y, DesignToScreenY(240.0f)) << i;
    }
    // Prefix, number and suffix together are centred on the screen's middle.
    font.ResetDrawState();
    FontSetDesignSize(40.0f);
    const float c = font.GetTextWidth("AB") / kDesignScale, e = font.GetTextWidth("CDEFG") / kDesignScale;
    ASSERT_GT(e, c);
    EXPECT_NEAR((first.X - c + last.X + last.Width + e) / 2.0f, 512.0f, 0.01f);
    g_pFont = saved;
}

TEST_F(QuelboChickenScreen, TheMarksAndTheBonusComeInWithTheirStampsAndTheBonusGoesOnce) {
    struct Case {
        const char* what;
        void (*show)(CChicken2D&);
        CSEObj* (*object)(CChicken2D&);
        float stamp;  // the last stamp: 1000 a + frame
        int anim, queued;
    };
    const Case cases[] = {
        {"exact", [](CChicken2D& s) { s.ShowExact(1); }, [](CChicken2D& s) { return s.ExactMarks[1]; }, 1000.0f, 0, 1},
        {"bust", [](CChicken2D& s) { s.ShowBust(0); }, [](CChicken2D& s) { return s.BustMarks[0]; }, 1000.0f, 11, 1},
        {"bonus 5", [](CChicken2D& s) { s.ShowBonus(0, 5); }, [](CChicken2D& s) { return s.BonusNumbers[0]; },
         12005.0f, 0, -1},  // one digit: the ones alone
        {"bonus 15", [](CChicken2D& s) { s.ShowBonus(1, 15); }, [](CChicken2D& s) { return s.BonusNumbers[1]; },
         13001.0f, 0, -1},  // the tens after the ones
    };
    for (const Case& c : cases) {
        CSEObj* o = c.object(*screen);
        ASSERT_TRUE(o->IsHidden()) << c.what;
        c.show(*screen);
        EXPECT_EQ(quelbo_test::StampOf(o), c.stamp) << c.what;
        EXPECT_TRUE(quelbo_test::ShownNow(o)) << c.what;
        EXPECT_EQ(quelbo_test::AnimOf(o), c.anim) << c.what;
        EXPECT_EQ(quelbo_test::QueuedOf(o), c.queued) << c.what;
    }
    // The other contestant's marks stay hidden.
    EXPECT_TRUE(screen->ExactMarks[0]->IsHidden());
    EXPECT_TRUE(screen->BustMarks[1]->IsHidden());
    // A bonus already shown is not stamped again; it goes once, and comes back only after it went.
    CSEObj* bonus = screen->BonusNumbers[0];
    screen->ShowBonus(0, 7);
    EXPECT_EQ(quelbo_test::StampOf(bonus), 12005.0f);
    screen->HideBonus(0);
    EXPECT_EQ(quelbo_test::AnimOf(bonus), 1);
    bonus->SetAnim(4, 0);
    screen->HideBonus(0);
    EXPECT_EQ(quelbo_test::AnimOf(bonus), 4) << "hidden once";
    screen->ShowBonus(0, 7);
    EXPECT_EQ(quelbo_test::StampOf(bonus), 12007.0f);
}

class QuelboChickenTwoPlayerScreen : public QuelboChickenScreen {
protected:
    void SetUp() override {
        QuelboChickenScreen::SetUp();
        screen = std::make_unique<CChicken2D>(1);
        ASSERT_TRUE(Load(*screen));
    }
};

TEST_F(QuelboChickenTwoPlayerScreen, TheBoardsFadeInFromTheRightOverTheirIntro) {
    screen->Open();
    CSEObj* objects[] = {screen->Obj(0), screen->Obj(5), screen->Obj(13)};
    for (CSEObj* o : objects) {
        EXPECT_TRUE(quelbo_test::ShownNow(o));
        EXPECT_EQ(o->m_alpha, 0.0f);
    }
    EXPECT_EQ(quelbo_test::AnimOf(objects[0]), 3);
    EXPECT_EQ(objects[0]->m_time, 45.0f);
    const float rise = QuelboFrameTime() * 6.0f;
    // 60 frames a second: a tenth more each frame, the boards easing in from 50 design units right.
    for (int f = 1; f <= 12; ++f) {
        RunScreen(1);
        const float a = std::min(1.0f, rise * float(f));
        for (CSEObj* o : objects) {
            EXPECT_NEAR(o->m_alpha, a, 1e-5f) << f;
            EXPECT_NEAR(o->m_x, DesignToScreenX((1.0f - a) * (1.0f - a) * 50.0f), 1e-3f) << f;
        }
    }
    EXPECT_TRUE(screen->Machine.IsIdle());
    EXPECT_EQ(objects[0]->m_x, DesignToScreenX(0.0f));
}

// The climbs that win blink through the screen's update: an exact one staggered rung by rung, a winning one
// below the answer all rungs together; the rung of the answer itself blinks only when it was hit exactly.
TEST_F(QuelboChicken, TheExactClimbBlinksRungByRungAndTheWinningOneInUnison) {
    struct Case {
        const char* what;
        int steps0, steps1;
        bool staggered;
        int blinking;  // rungs of contestant 0's ladder that blink
    };
    const Case cases[] = {{"exact", 4, 6, true, 4}, {"winning below the answer", 3, 2, false, 3}};
    for (const Case& c : cases) {
        app->TwoPlayer = 1;
        CQuestionSeqChicken seq;
        Start(seq, "x,37,10,0,0,0,0");  // the answer on step 4
        for (int k = 0; k < std::max(c.steps0, c.steps1); ++k) {
            Frame(seq, k < c.steps0 ? Confirm() : 0, k < c.steps1 ? Confirm() : 0);
            Frame(seq);
        }
        Frame(seq, 0x8u, 0x8u);
        const CChicken2D::CLadder& l = *seq.Screen->Ladders[0];
        ASSERT_TRUE(RunUntil(seq, [&] { return l.Rungs[0].BlinkStaggered != 0 || l.Rungs[0].BlinkUnison != 0; }, 20000))
            << c.what;
        for (int j = 0; j < kChickenRungs; ++j) {
            EXPECT_EQ(l.Rungs[j].BlinkStaggered, c.staggered && j < c.blinking ? 1 : 0) << c.what << " rung " << j;
            EXPECT_EQ(l.Rungs[j].BlinkUnison, !c.staggered && j < c.blinking ? 1 : 0) << c.what << " rung " << j;
        }
        for (const CChicken2D::CRung& r : seq.Screen->Ladders[1]->Rungs)
            EXPECT_EQ(r.BlinkStaggered + r.BlinkUnison, 0) << c.what;
        for (int f = 0; f < 20; ++f) {
            Frame(seq);
            const uint32_t frame = uint32_t(manager.m_frameCounter);
            for (int j = 0; j < c.blinking; ++j) {
                const uint32_t phase = (c.staggered ? uint32_t(j) * 164u : 0u) + frame;
                EXPECT_EQ(l.Rungs[j].Object->m_alpha, phase % 20u > 9u ? 0.4f : 1.0f) << c.what << " rung " << j;
            }
        }
        ASSERT_TRUE(RunUntil(seq, [&] { return seq.Finished != 0; }, 20000)) << c.what;
        for (int i = 0; i < 2; ++i) app->Players[i]->Record.score = 0;
    }
}

}  // namespace
